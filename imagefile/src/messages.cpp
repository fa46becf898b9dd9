// Messages of the library and the statements it records.  The texts are
// the library's own; file-format library codes are shown with the
// operation (open or save), the file and the code behind the text.
#include "stdfile_internal.h"

#include "vtproto/appmsg.h"

#include <cstdio>

namespace stdfile {

HWND libraryWindow(HWND given)
{
    return given ? given : StdFileMainWindow();
}

std::string appCaption(HWND window)
{
    char caption[REQ_TEXT_BUFFER_SIZE] = {};
    if (window && IsWindow(window))
        SendMessage(window, MSG_APP_REQUEST, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
    return caption[0] ? std::string(caption) : std::string("Vistrel");
}

void showError(HWND window, const std::string& text)
{
    // Macros run unattended: their failures come back as results, and the
    // words go to the error output, where a batch run's log keeps them.
    if (window && IsWindow(window) && SendMessage(window, MSG_APP_REQUEST, REQ_MACRO_RUNNING, 0) != 0) {
        std::fprintf(stderr, "%s: %s\n", appCaption(window).c_str(), text.c_str());
        return;
    }
    MessageBox(window, text.c_str(), appCaption(window).c_str(), MB_OK | MB_ICONERROR);
}

void showStatus(HWND window, const std::string& text)
{
    if (window && IsWindow(window))
        SendMessage(window, MSG_APP_REQUEST, REQ_STATUS_TEXT, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string fileLibErrorText(int code, const char* path)
{
    const bool writing = (code & 0x4000) != 0;
    const int c = code & ~0x4000;
    const std::string op = writing ? "save" : "open";
    const std::string file = path ? path : "";
    std::string text;
    switch (c) {
    case 1:
        text = "Cannot " + op + " " + file + ": too many files are open.";
        break;
    case 2:
        text = "Cannot " + op + " " + file + ": invalid parameter.";
        break;
    case 3:
        text = "Cannot " + op + " " + file + ": not supported by this file format.";
        break;
    case 4:
        text = "Cannot " + op + " " + file + ": this kind of image is not supported.";
        break;
    case 5:
        text = "Cannot " + op + " " + file + ": out of memory.";
        break;
    case 6:
        text = file + ": the image data is corrupt.";
        break;
    case 7:
        text = file + ": a header field is damaged.";
        break;
    case 8:
        text = writing ? file + ": the file cannot be created; the disk may be full or write-protected."
                       : file + ": the file cannot be opened.";
        break;
    case 9:
        text = writing ? file + ": the file cannot be completed; the disk may be full." : file + ": close error.";
        break;
    case 10:
        text = file + ": read error.";
        break;
    case 11:
        text = file + ": write error; the disk may be full.";
        break;
    case 12:
        text = file + ": seek error.";
        break;
    case 13:
        text = "Cannot " + op + " " + file + ": the file was not found.";
        break;
    case 14:
        text = "Cannot " + op + " " + file + ": unknown file format.";
        break;
    case 15:
        text = "Cannot " + op + " " + file + ": invalid or unsupported width or height.";
        break;
    case 16:
        text = "Cannot " + op + " " + file + ": LZW compression is not available.";
        break;
    case 17:
        text = "Cannot " + op + " " + file + ": the library for this file format is missing.";
        break;
    case 18:
        text = "Cannot " + op + " " + file + ": the flat-file descriptor file is missing.";
        break;
    default:
        text = "Cannot " + op + " " + file + ": unknown file-format library error.";
        break;
    }
    return text + " (" + std::to_string(c) + ")";
}

void showFileLibError(HWND window, int code, const char* path)
{
    if ((code & ~0x4000) == 0)
        return;
    showError(window, fileLibErrorText(code, path));
}

void recordStatement(HWND window, const std::string& statement)
{
    if (window && IsWindow(window))
        SendMessage(window, MSG_MACRO_RECORD, MACRO_KIND_RESULT, reinterpret_cast<LPARAM>(statement.c_str()));
}

std::string fileNameOnly(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos)
        cut = path.find_last_of(':');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace stdfile
