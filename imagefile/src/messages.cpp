// Messages of the library and the statements it records.  The texts are
// the library's own; file-format library codes are shown with the
// operation (open or save), the file and the code behind the text.
#include "stdfile_internal.h"

#include "vtproto/appmsg.h"

#include <cstdio>
#include <iterator>

namespace stdfile {

// A null handle stands for the program's main window; the result is not tested here, as the
// functions below check their window themselves.
HWND libraryWindow(HWND given)
{
    return given ? given : StdFileMainWindow();
}

// Asks the window for the program's caption and falls back to a fixed name, so the result is never
// empty.
std::string appCaption(HWND window)
{
    // Zero-filled so that a window that is missing or leaves the request unanswered reads as an
    // empty caption below. The request carries no size, so the receiver has to keep to
    // REQ_TEXT_BUFFER_SIZE.
    char caption[REQ_TEXT_BUFFER_SIZE] = {};
    if (window && IsWindow(window))
        SendMessage(window, MSG_APP_REQUEST, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
    return caption[0] ? std::string(caption) : std::string("Vistrel");
}

// Whether a macro runs can only be asked of a live window; with a null one the message box appears
// without an owner.
void showError(HWND window, const std::string& text)
{
    // Macros run unattended: their failures come back as results, and the
    // words go to the error output, where a batch run's log keeps them.
    if (window && IsWindow(window) && SendMessage(window, MSG_APP_REQUEST, REQ_MACRO_RUNNING, 0) != 0) {
        // The text goes in as an argument, not as the format, so a '%' in a file name prints as it
        // is.
        std::fprintf(stderr, "%s: %s\n", appCaption(window).c_str(), text.c_str());
        return;
    }
    // Modal: the caller goes on only once the user has closed the box.
    MessageBox(window, text.c_str(), appCaption(window).c_str(), MB_OK | MB_ICONERROR);
}

// Without a live window the text is dropped. SendMessage returns after the message is handled, so
// the pointer into `text` holds for the whole call.
void showStatus(HWND window, const std::string& text)
{
    if (window && IsWindow(window))
        SendMessage(window, MSG_APP_REQUEST, REQ_STATUS_TEXT, reinterpret_cast<LPARAM>(text.c_str()));
}

namespace {

// How a file-format library code reads: "Cannot open FILE: reason." or
// "FILE: reason.", with other words where a save failed.
struct CodeText {
    bool namesOperation; // "Cannot open/save FILE: ..." rather than "FILE: ..."
    const char* reason;
    const char* savingReason; // nullptr: the same as `reason`
};

// Indexed by code - 1, so the order is fixed: code 13 reads entry 12, "the file was not found."
constexpr CodeText kCodeTexts[] = {
    {true, "too many files are open.", nullptr},                                                                   // 1
    {true, "invalid parameter.", nullptr},                                                                         // 2
    {true, "not supported by this file format.", nullptr},                                                         // 3
    {true, "this kind of image is not supported.", nullptr},                                                       // 4
    {true, "out of memory.", nullptr},                                                                             // 5
    {false, "the image data is corrupt.", nullptr},                                                                // 6
    {false, "a header field is damaged.", nullptr},                                                                // 7
    {false, "the file cannot be opened.", "the file cannot be created; the disk may be full or write-protected."}, // 8
    {false, "close error.", "the file cannot be completed; the disk may be full."},                                // 9
    {false, "read error.", nullptr},                                                                               // 10
    {false, "write error; the disk may be full.", nullptr},                                                        // 11
    {false, "seek error.", nullptr},                                                                               // 12
    {true, "the file was not found.", nullptr},                                                                    // 13
    {true, "unknown file format.", nullptr},                                                                       // 14
    {true, "invalid or unsupported width or height.", nullptr},                                                    // 15
    {true, "LZW compression is not available.", nullptr},                                                          // 16
    {true, "the library for this file format is missing.", nullptr},                                               // 17
    {true, "the flat-file descriptor file is missing.", nullptr},                                                  // 18
};

constexpr CodeText kUnknownCode {true, "unknown file-format library error.", nullptr};

} // namespace

// Bit 0x4000 marks a save and the rest is the code. With "a.tif", 5 gives "Cannot open a.tif: out
// of memory. (5)", and 0x4008 gives "a.tif: the file cannot be created; the disk may be full or
// write-protected. (8)".
std::string fileLibErrorText(int code, const char* path)
{
    const bool writing = (code & 0x4000) != 0;
    const int c = code & ~0x4000;
    // A std::string must not be built from a null pointer, so a null path becomes an empty name.
    const std::string file = path ? path : "";
    constexpr int kCodes = static_cast<int>(std::size(kCodeTexts));
    // Zero, negative codes and those above 18 take kUnknownCode; the number added at the end still
    // tells them apart.
    const CodeText& entry = c >= 1 && c <= kCodes ? kCodeTexts[c - 1] : kUnknownCode;
    const char* reason = writing && entry.savingReason ? entry.savingReason : entry.reason;
    const std::string text = entry.namesOperation
        ? "Cannot " + std::string(writing ? "save" : "open") + " " + file + ": " + reason
        : file + ": " + reason;
    return text + " (" + std::to_string(c) + ")";
}

void showFileLibError(HWND window, int code, const char* path)
{
    // Code 0 reports nothing, with or without the save bit.
    if ((code & ~0x4000) == 0)
        return;
    showError(window, fileLibErrorText(code, path));
}

void recordStatement(HWND window, const std::string& statement)
{
    if (window && IsWindow(window))
        SendMessage(window, MSG_MACRO_RECORD, MACRO_KIND_RESULT, reinterpret_cast<LPARAM>(statement.c_str()));
}

// Cuts after the last slash of either kind: "C:\data\a.tif" gives "a.tif", and a path ending in a
// slash gives an empty string.
std::string fileNameOnly(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    // The colon counts only where there is no slash, as in "C:a.tif"; "dir/a:b.tif" keeps
    // "a:b.tif".
    if (cut == std::string::npos)
        cut = path.find_last_of(':');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace stdfile
