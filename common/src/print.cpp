// Printing of plain text files on the default printer, with a cancel
// window, and the printer context helper.
//
// One print runs at a time per process: the cancel flag and the cancel
// window are shared by PrintTextFile, AbortProc and PrintDlgProc.
#include "vtutil/files.h"
#include "vtutil/timeprint.h"
#include "vtutil/errors.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Sends a text file line by line to a printer device context while a modeless window offers to
// stop the job. PrintTextFile drives the whole run: it gets the context, prepares the font,
// disables the owner, opens the cancel window, prints, and then undoes these steps. The thread
// that prints also pumps messages through AbortProc, and that is how a click on Cancel reaches
// PrintDlgProc during printing. PrintDlgProc merely sets the shared flag; the printing loop sees
// it and backs out, so cleanup stays in one place.
std::atomic<bool> g_cancelled {false};
HWND g_cancelWindow = nullptr;
DWORD g_lastPrintDialogError = 0;

// Longest part of a line that is printed; the rest is cut.
constexpr size_t kMaxLineBytes = 253;

HINSTANCE ownModule()
{
    // Looks the module up by the address of one of its own functions, so strings and dialogs are
    // found here even when the code runs inside a library and not in the main executable.
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&PrintTextFile));
}

const VtDlgItem kCancelItems[] = {
    {IDC_PRINT_TEXT, "STATIC", "", WS_VISIBLE | SS_CENTER, 0, 8, 8, 144, 24},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 55, 38, 50, 14},
};

const VtDlgTemplate kCancelTemplate = {
    nullptr,
    IDD_PRINT_CANCEL,
    "Print",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME,
    0,
    0,
    160,
    58,
    kCancelItems,
    static_cast<int>(sizeof kCancelItems / sizeof kCancelItems[0]),
    "MS Sans Serif",
    8,
};

void registerTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] { vtsysRegisterDialogTemplate(ownModule(), &kCancelTemplate); });
}

std::string loadText(UINT id)
{
    char buf[256] = "";
    LoadString(ownModule(), id, buf, sizeof buf);
    return buf;
}

// Cuts a line to at most `limit` bytes without splitting a UTF-8 character.
size_t cutLength(const std::string& line, size_t limit)
{
    if (line.size() <= limit)
        return line.size();
    size_t n = limit;
    // The first byte cut off must not be a continuation byte (10xxxxxx). With limit 253 and a
    // three-byte character at bytes 252 to 254, line[253] is a continuation, so n steps back to
    // 252 and the whole character is dropped.
    while (n > 0 && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

bool readWholeFile(LPCSTR path, std::string& text)
{
    const HFILE file = KsOpenFile(path, nullptr, OF_READ | OF_SHARE_DENY_NONE);
    if (file == HFILE_ERROR)
        return false;
    char chunk[65536];
    LONG n;
    while ((n = KsReadFile(file, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    KsCloseFile(file);
    // A count of 0 is the end of the file; a negative count is a read error and gives false,
    // although `text` may already hold the chunks read before it.
    return n == 0;
}

// Prints the lines of `text`; false when the print was cancelled or a page
// could not be ended.
bool printLines(HDC dc, const std::string& text)
{
    SIZE cell {};
    GetTextExtentPoint32(dc, "CC", 2, &cell);
    const int lineHeight = cell.cy > 0 ? cell.cy : 1;
    const int pageHeight = GetDeviceCaps(dc, VERTRES);
    int y = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line;
        line.reserve(end - pos);
        for (size_t i = pos; i < end; ++i)
            if (text[i] != '\r')
                line += text[i];
        // Steps past the newline. For a last line without one, this passes the end of the text and
        // stops the loop; a final newline adds no empty line.
        pos = end + 1;

        // Pumping once per line keeps the cancel window responsive.
        if (!AbortProc(dc, 0))
            return false;
        // With a page height of 250 and a line height of 100, lines go to y = 0 and 100, and the
        // third starts a new page because 300 exceeds 250. The test y > 0 keeps a line taller than
        // the page from ejecting a blank page first.
        if (y + lineHeight > pageHeight && y > 0) {
            if (EndPage(dc) <= 0 || StartPage(dc) <= 0)
                return false;
            y = 0;
        }
        TabbedTextOut(dc, 0, y, line.c_str(), static_cast<int>(cutLength(line, kMaxLineBytes)), 0, nullptr, 0);
        y += lineHeight;
    }
    return !g_cancelled;
}

} // namespace

// The caller owns the returned context and must release it with DeleteDC. Null covers a dialog the
// user closed as well as an error.
VT_EXPORT HDC GetPrinterDC(HWND owner, BOOL ask)
{
    PRINTDLG pd {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_NONETWORKBUTTON;
    // With this flag PrintDlg shows no dialog and answers for the default printer.
    if (!ask)
        pd.Flags |= PD_RETURNDEFAULT;
    pd.nCopies = 1;
    if (!PrintDlg(&pd)) {
        g_lastPrintDialogError = CommDlgExtendedError();
        return nullptr;
    }
    HDC dc = pd.hDC;
    // When the call succeeds without a context, one is built from the device names. The offsets in
    // DEVNAMES count characters from the start of the structure, hence the char pointer as base.
    if (!dc && pd.hDevNames) {
        if (const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames))) {
            const char* base = reinterpret_cast<const char*>(names);
            const auto* mode = pd.hDevMode ? static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode)) : nullptr;
            dc = CreateDC(base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset, mode);
            if (pd.hDevMode)
                GlobalUnlock(pd.hDevMode);
            GlobalUnlock(pd.hDevNames);
        }
    }
    // PrintDlg leaves both memory blocks to its caller, so they are freed whether or not a context
    // came out.
    if (pd.hDevMode)
        GlobalFree(pd.hDevMode);
    if (pd.hDevNames)
        GlobalFree(pd.hDevNames);
    return dc;
}

VT_EXPORT BOOL CALLBACK AbortProc(HDC, int)
{
    MSG msg;
    while (!g_cancelled && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // IsDialogMessage gives the modeless window its keyboard handling, such as Escape for
        // Cancel; a message it has handled must not be dispatched again.
        if (!g_cancelWindow || !IsDialogMessage(g_cancelWindow, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return g_cancelled ? FALSE : TRUE;
}

VT_EXPORT INT_PTR CALLBACK PrintDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            g_cancelled = true;
            // The window is disabled, not destroyed, because PrintTextFile still holds its handle
            // and destroys it at the end.
            EnableWindow(dialog, FALSE);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

VT_EXPORT void PrintTextFile(HWND owner, LPCSTR path, LPCSTR docName, HFONT font)
{
    HDC dc = GetPrinterDC(owner, FALSE);
    if (!dc)
        return;

    HFONT ownFont = nullptr;
    if (!font) {
        // Converts 10 points to device pixels: at 600 dpi, 10 * 600 / 72 gives 83. The minus sign
        // below asks for character height, not cell height.
        const int height = 10 * GetDeviceCaps(dc, LOGPIXELSY) / 72;
        ownFont = CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, static_cast<DWORD>(GetSystemCharset()),
            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier");
        font = ownFont;
    }
    HGDIOBJ previousFont = SelectObject(dc, font);

    // Reset before the window exists, or a cancel left from the previous print would stop this one
    // at once.
    g_cancelled = false;
    registerTemplate();
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner)
        EnableWindow(owner, FALSE);
    g_cancelWindow = CreateDialog(ownModule(), MAKEINTRESOURCE(IDD_PRINT_CANCEL), owner, PrintDlgProc);
    if (g_cancelWindow) {
        const std::string status = loadText(IDS_PRINTING) + "\n" + (docName ? docName : "");
        SetDlgItemText(g_cancelWindow, IDC_PRINT_TEXT, status.c_str());
    }
    SetAbortProc(dc, AbortProc);

    bool ok = false;
    DOCINFO info {};
    info.cbSize = sizeof info;
    info.lpszDocName = docName ? docName : "";
    info.lpszDatatype = "Text";
    if (StartDoc(dc, &info) > 0) {
        std::string text;
        // The order matters: each step runs only if the one before succeeded. An empty file counts
        // as not printed and takes the AbortDoc path.
        bool printed = StartPage(dc) > 0 && readWholeFile(path, text) && !text.empty() && printLines(dc, text);
        if (printed)
            printed = EndPage(dc) > 0 && EndDoc(dc) > 0;
        else
            AbortDoc(dc);
        ok = printed;
    }

    // Enabled again before the cancel window goes, so that Windows can hand activation back to the
    // owner. An owner that was disabled beforehand stays so.
    if (owner && ownerWasEnabled)
        EnableWindow(owner, TRUE);
    if (g_cancelWindow) {
        DestroyWindow(g_cancelWindow);
        g_cancelWindow = nullptr;
    }
    // The own font must be out of the context before it is deleted.
    SelectObject(dc, previousFont);
    if (ownFont)
        DeleteObject(ownFont);
    DeleteDC(dc);

    if (!ok) {
        const std::string message = loadText(IDS_PRINTER_ERROR);
        MessageBox(owner, message.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
}
