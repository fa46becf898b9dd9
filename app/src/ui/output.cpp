// The output window and its closed-window buffer.
#include "ui/output.h"
#include "vtutil/menurows.h"
#include "vtbase/safefile.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "ui/macromsg.h"
#include "model/record.h"
#include "model/settings.h"
#include "ksgrid32.h"
#include "model/strings_app.h"
#include "vtfile32.h"
#include "vtproto/appmsg.h"
#include "vtrpt32.h"
#include "vtutil/basicstr.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kOutputDialog = 1998;
constexpr int kOutputText = 211;
constexpr UINT kOutputMenuItem = 754;
constexpr int kSaveMode = 0, kAppendMode = 1, kClipboardMode = 16, kDdeMode = 4096;
constexpr const char* kPlacementName = "MacroDbgWinPos";
constexpr const char* kSaveTitle = "Save Output";
constexpr const char* kClearQuestion = "Clear all output text?";
constexpr const char* kClearCaption = "Output";
constexpr const char* kReportName = "Output Text";
enum : UINT {
    kCmdClose = 2,
    kCmdSave = 104,
    kCmdAppend = 113,
    kCmdClipboard = 114,
    kCmdDde = 115,
    kCmdDdeOptions = 116,
    kCmdPrint = 117,
    kCmdUndo = 2001,
    kCmdCut = 3000,
    kCmdCopy = 3001,
    kCmdPaste = 3002,
    kCmdClearAsk = 3007,
    kCmdClear = 1000
};

// The shared state of the output window. While window is set, the text lives in its control; while
// it is null, the text collects in buffer.
OutputWindowContext& output()
{
    return Ui().output;
}

// The buffer keeps the newest whole lines: what goes is cut at the end of
// a line, so no line is left half.
void appendToBuffer(std::string& buffer, const char* text, size_t length)
{
    constexpr size_t keep = kOutputLimit - 1; // plus its terminator
    if (length >= keep) {
        // One text longer than the buffer: its newest part.
        buffer.assign(text + (length - keep), keep);
        return;
    }
    // skip starts as the least that must go and then moves past the next line end. If keep were
    // 99, with 90 characters held and 20 coming, skip is 11; a line end at 15 makes it 16, which
    // leaves 74, and 94 after the append. With no further line end the whole buffer goes. The sum
    // is at least keep here, so the subtraction cannot fall below zero.
    if (buffer.size() + length > keep - 1) {
        size_t skip = buffer.size() + length - keep;
        const size_t lineEnd = buffer.find('\n', skip);
        skip = lineEnd == std::string::npos ? buffer.size() : lineEnd + 1;
        buffer.erase(0, skip);
    }
    buffer.append(text, length);
}

// Each CR LF pair becomes a single LF; a CR without an LF after it in the same text is kept.
// Writing by length lets NUL characters through, and the flush brings the text out at once even
// when the output is a pipe or a file.
void writeStdout(const char* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
        if (!(text[i] == '\r' && i + 1 < length && text[i + 1] == '\n'))
            out += text[i];
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

// Null while the window is closed, which tells the callers to turn to the buffer instead.
HWND textControl()
{
    return output().window ? GetDlgItem(output().window, kOutputText) : nullptr;
}

void setMenuCheck(bool on)
{
    if (HWND main = GetMainWindow())
        CheckMenuItem(GetMenu(main), kOutputMenuItem, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// The window's own menu: the file commands on the text and the editing
// commands of the text control.
constexpr MenuRow kFileItems[] = {
    {kCmdSave, "&Save..."},
    {kCmdAppend, "&Append to File..."},
    {0, nullptr},
    {kCmdClipboard, "Copy to &Clipboard"},
    {kCmdDde, "Send to Spreads&heet"},
    {kCmdDdeOptions, "Spreadsheet &Options..."},
    {0, nullptr},
    {kCmdPrint, "&Print"},
    {0, nullptr},
    {kCmdClose, "&Close"},
};
constexpr MenuRow kEditItems[] = {
    {kCmdUndo, "&Undo\tCtrl+Z"},
    {0, nullptr},
    {kCmdCut, "Cu&t\tCtrl+X"},
    {kCmdCopy, "&Copy\tCtrl+C"},
    {kCmdPaste, "&Paste\tCtrl+V"},
    {0, nullptr},
    {kCmdClearAsk, "Clear &All..."},
};

// The popups belong to the bar once appended, and the bar belongs to the window after SetMenu, so
// destroying the window frees all three.
HMENU createOutputMenu()
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuRows(file, kFileItems);
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    HMENU edit = CreatePopupMenu();
    AppendMenuRows(edit, kEditItems);
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    return bar;
}

// Undo only when the control can undo, Paste only with text on the
// clipboard, Cut and Copy only with a selection.
void updateOutputMenu(HMENU popup)
{
    HWND edit = textControl();
    auto enable = [&](UINT id, bool on) { EnableMenuItem(popup, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    // Without a selection EM_GETSEL gives the caret position twice, and without a control both
    // stay 0. Equal values therefore gray Cut and Copy in either case.
    DWORD start = 0, end = 0;
    if (edit)
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    enable(kCmdUndo, edit && SendMessage(edit, EM_CANUNDO, 0, 0));
    enable(kCmdPaste, edit && IsClipboardFormatAvailable(CF_TEXT));
    enable(kCmdCut, start != end);
    enable(kCmdCopy, start != end);
}

// The block is zero-filled and two bytes longer than the text, so the copy is terminated without
// writing the end explicitly. It passes to the caller, who gets null when the allocation fails.
HGLOBAL sharedText(const char* text, size_t length)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, length + 2);
    if (void* p = block ? GlobalLock(block) : nullptr) {
        std::memcpy(p, text, length);
        GlobalUnlock(block);
    }
    return block;
}

// The report generator asks for the object's name (CF_TEXT) or its data:
// the whole text of the window.
HGLOBAL outputReportHandler(const RptObjRequest* request, HWND)
{
    if (!request || !output().window)
        return nullptr;
    // A CF_TEXT request gets the name unless it is RPTREQ_AVAILABLE; whatever else is asked gets
    // the window's text.
    if (request->request != RPTREQ_AVAILABLE && request->format == CF_TEXT)
        return sharedText(kReportName, std::strlen(kReportName));
    const std::string text = OutputText();
    return sharedText(text.data(), text.size());
}

void registerReportObject()
{
    // The vector starts out zeroed, so fields of the description that are not set below are 0.
    std::vector<BYTE> block(sizeof(RptObjectDesc));
    auto* desc = reinterpret_cast<RptObjectDesc*>(block.data());
    desc->itemCount = 1;
    RptItem& item = desc->items[0];
    std::snprintf(item.name, sizeof item.name, "%s", kReportName);
    std::snprintf(item.menuText, sizeof item.menuText, "%s", LoadText(30120));
    std::snprintf(item.description, sizeof item.description, "%s", LoadText(30121));
    item.kind = RPT_KIND_TABLE;
    const LONG object = RegisterRptObject(desc);
    // After a failed registration reportObject keeps its value of 0, and unregisterReportObject
    // has nothing to do.
    if (object <= 0)
        return;
    output().reportObject = object;
    RegisterRptObjectHandler(object, outputReportHandler, nullptr, 0, 0);
}

// The handler is detached before its object goes away. Setting the number back to 0 makes a
// further call do nothing.
void unregisterReportObject()
{
    OutputWindowContext& o = output();
    if (o.reportObject <= 0)
        return;
    RegisterRptObjectHandler(o.reportObject, nullptr, nullptr, 0, 0);
    UnregisterRptObject(o.reportObject);
    o.reportObject = 0;
}

// The template lists no controls; ShowOutputWindow creates the text control itself through
// OutputCreate.
const VtDlgTemplate kOutputTemplate = {nullptr, kOutputDialog, "Output",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 260, 160, nullptr, 0, "MS Sans Serif", 8};

// Must run while the window still exists: its rectangle, its placement and above all its text are
// read from it. The window pointer is cleared last, since OutputText and textControl depend on it;
// from then on new text goes to the buffer.
void closeWindowState(HWND window)
{
    OutputWindowContext& o = output();
    RecordStatement("VtOutputShow(0)");
    GetWindowRect(window, &o.lastRect);
    setMenuCheck(false);
    unregisterReportObject();
    o.buffer = OutputText();
    // The cut is made at the front, so the newest text is what remains.
    if (o.buffer.size() > kOutputLimit)
        o.buffer.erase(0, o.buffer.size() - kOutputLimit);
    SaveWindowPlacement(window, GetMainWindow(), PREFERENCES_SECTION, kPlacementName);
    if (HWND main = GetMainWindow())
        SendMessage(main, MSG_APP_REQUEST, REQ_SET_FRONT_WINDOW, 0);
    o.window = nullptr;
}

INT_PTR CALLBACK outputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_SIZE: {
        RECT client {};
        GetClientRect(dialog, &client);
        // The control may not exist yet, as the dialog can get its first WM_SIZE before
        // ShowOutputWindow has created it.
        if (HWND edit = GetDlgItem(dialog, kOutputText))
            MoveWindow(edit, 0, 0, client.right, client.bottom, TRUE);
        return TRUE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            if (HWND main = GetMainWindow())
                SendMessage(main, MSG_APP_REQUEST, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(dialog));
        return FALSE;
    case WM_INITMENUPOPUP:
        updateOutputMenu(reinterpret_cast<HMENU>(wParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // kCmdClose has the value 2, the same as IDCANCEL, so Close in the File menu and Escape
        // both end here.
        case IDOK:
        case IDCANCEL:
            CloseOutputWindow();
            return TRUE;
        case kCmdDdeOptions:
            DDEoptions(dialog);
            return TRUE;
        case kCmdPrint:
            OutputPrint(textControl());
            return TRUE;
        case kCmdUndo:
            SendMessage(textControl(), EM_UNDO, 0, 0);
            return TRUE;
        case kCmdCut:
            SendMessage(textControl(), WM_CUT, 0, 0);
            return TRUE;
        case kCmdCopy:
            SendMessage(textControl(), WM_COPY, 0, 0);
            return TRUE;
        case kCmdPaste:
            // What is pasted counts against the window's limit too.
            SendMessage(textControl(), WM_PASTE, 0, 0);
            OutputControl(textControl(), OUTPUT_LIMIT, static_cast<LONG>(kOutputLimit), nullptr);
            return TRUE;
        case kCmdSave:
            // With a null file name SaveOutput asks for one and records the statement itself, so
            // nothing is recorded here.
            SaveOutput(nullptr, false);
            return TRUE;
        case kCmdAppend:
            SaveOutput(nullptr, true);
            return TRUE;
        case kCmdClipboard:
            CopyOutputToClipboard();
            // Recorded here because CopyOutputToClipboard records nothing; OutputMacroCommand
            // calls it as well.
            RecordStatement("VtOutputSave(\"\", S_CLIPBOARD)");
            return TRUE;
        case kCmdDde:
            CopyOutputToClipboard();
            DDEclipboard();
            RecordStatement("VtOutputSave(\"\", S_DDE)");
            return TRUE;
        case kCmdClearAsk:
            if (MessageBox(dialog, kClearQuestion, kClearCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                ClearOutput();
                RecordStatement("VtOutputClear()");
            }
            return TRUE;
        // Unlike Clear All in the menu, this command clears without asking.
        case kCmdClear:
            OutputControl(textControl(), OUTPUT_CLEAR, 0, nullptr);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        // The dialog is modeless, so it ends through DestroyWindow and not EndDialog;
        // CloseOutputWindow keeps the text before that.
        CloseOutputWindow();
        return TRUE;
    }
    return FALSE;
}

} // namespace

void SetOutputToStdout(bool on)
{
    output().toStdout = on;
}

void AddOutputText(const char* text)
{
    if (text)
        AddOutputText(text, std::strlen(text));
}

// Sends text to the control while the window is open and to the buffer otherwise, and in both
// cases to standard output too when that is switched on. The text may contain NUL characters and
// needs no terminator.
void AddOutputText(const char* text, size_t length)
{
    if (!text || length == 0)
        return;
    // The length is the text's whole length: a text of more than 32767
    // characters is no shorter (nor negative) for the window.
    OutputWindowContext& o = output();
    if (o.toStdout)
        writeStdout(text, length);
    if (HWND edit = textControl()) {
        // the control holds no NUL: the pieces between them
        std::string piece;
        // For five characters made of ab, a NUL and cd, the first round finds the NUL at 2,
        // appends ab and goes on at 3; the second appends cd. Two NULs in a row give an empty
        // piece, which is passed over. Copying to piece also supplies the terminator that the text
        // itself may lack.
        for (size_t start = 0; start < length;) {
            const char* nul = static_cast<const char*>(std::memchr(text + start, '\0', length - start));
            const size_t end = nul ? static_cast<size_t>(nul - text) : length;
            if (end > start) {
                piece.assign(text + start, end - start);
                OutputControl(edit, OUTPUT_APPEND, static_cast<LONG>(kOutputLimit), piece.data());
            }
            start = end + 1;
        }
        return;
    }
    appendToBuffer(o.buffer, text, length);
}

std::string OutputText()
{
    HWND edit = textControl();
    if (!edit)
        return output().buffer;
    // GetWindowText counts the terminator in the size it is given, hence the extra character; the
    // resize removes it again. A failed read gives an empty text.
    const int length = GetWindowTextLength(edit);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int n = GetWindowText(edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

HWND GetOutputWindow()
{
    return output().window;
}

void ShowOutputWindow(HWND owner)
{
    OutputWindowContext& o = output();
    if (o.window)
        return;
    HWND window = CreateDialogIndirectParam(AppInstance(), &kOutputTemplate, owner, &outputProc, 0);
    // Up to here nothing has changed, so after a failure the buffer goes on collecting the text.
    if (!window)
        return;
    // the control holds no NUL: the kept text without them
    std::string shown = o.buffer;
    shown.erase(std::remove(shown.begin(), shown.end(), '\0'), shown.end());
    HWND edit = OutputCreate(window, kOutputText, shown.c_str());
    // Stops set while the window was closed were just remembered by OutputMacroCommand; this is
    // where they reach the control.
    if (!o.tabStops.empty())
        OutputControl(edit, OUTPUT_TABSTOPS, static_cast<LONG>(o.tabStops.size()), o.tabStops.data());
    // The control now holds the text alone, until closeWindowState copies it back. The window is
    // set only after OutputCreate, because textControl looks the control up in it.
    o.buffer.clear();
    o.window = window;
    SetMenu(window, createOutputMenu());
    setMenuCheck(true);
    RecordStatement("VtOutputShow(1)");
    // A left edge of -1 counts as no remembered rectangle. The saved placement is restored after
    // this move, so it can still override it.
    if (o.lastRect.left != -1)
        MoveWindow(window, o.lastRect.left, o.lastRect.top, o.lastRect.right - o.lastRect.left,
            o.lastRect.bottom - o.lastRect.top, FALSE);
    RestoreWindowPlacement(window, GetMainWindow(), PREFERENCES_SECTION, kPlacementName);
    // The client size is read once the menu and the placement are in effect; an earlier size would
    // not match the window as it is shown.
    RECT client {};
    GetClientRect(window, &client);
    MoveWindow(edit, 0, 0, client.right, client.bottom, FALSE);
    registerReportObject();
    ShowWindow(window, SW_SHOW);
}

void CloseOutputWindow()
{
    HWND window = output().window;
    if (!window)
        return;
    closeWindowState(window);
    DestroyWindow(window);
}

void ClearOutput()
{
    if (HWND edit = textControl())
        OutputControl(edit, OUTPUT_CLEAR, 0, nullptr);
    output().buffer.clear();
}

void CopyOutputToClipboard()
{
    CopyTextToClipboard(OutputText());
}

void CopyTextToClipboard(const std::string& text)
{
    // Opening fails while another program holds the clipboard; the old contents then stay.
    if (!OpenClipboard(GetMainWindow()))
        return;
    EmptyClipboard();
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1)) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
            // Once the clipboard has accepted the block the system owns it, so it is not freed
            // here. It has to be unlocked before it is handed over.
            SetClipboardData(CF_TEXT, block);
        }
    }
    CloseClipboard();
}

// Answers 0 once the text is written, -1 when there is no text or no file was chosen, and -992
// when writing failed. A statement is recorded only when the user was asked for the file; a path
// passed in is not recorded again.
int SaveOutput(const char* fileName, bool append)
{
    const std::string text = OutputText();
    if (text.empty())
        return -1;
    std::string path = fileName ? fileName : "";
    if (path.empty()) {
        char folder[MAX_PATH] = {};
        GetPrivateProfileString(
            PREFERENCES_SECTION, "DataPath", ".\\", folder, sizeof folder, GetProfilePath().c_str());
        char name[MAX_PATH] = {};
        if (FileDlg(GetMainWindow(), folder, name, kSaveTitle, "*.TXT", append ? 2 : 0) <= 0 || !name[0])
            return -1;
        WritePrivateProfileString(PREFERENCES_SECTION, "DataPath", folder, GetProfilePath().c_str());
        path = std::string(folder);
        // The folder may come back without a separator: data and out.txt become data/out.txt.
        // Windows takes the forward slash as well as the backslash.
        if (!path.empty() && path.back() != '/' && path.back() != '\\')
            path += '/';
        path += name;
        RecordStatement("VtOutputSave(%s, %s)", KsBasicQuote(path).c_str(), append ? "S_APPEND" : "0");
    }
    int err = 0;
    // Binary mode keeps the line ends of the text as they are. A file that cannot be opened for
    // appending leaves file null, and the text is then written as a new file.
    std::FILE* file = append ? std::fopen(path.c_str(), "ab") : nullptr;
    if (file) {
        // Both calls are checked because buffered data may reach the disk only in fclose, so a
        // full disk can show there first. The earlier error is the one kept.
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size())
            err = errno ? errno : EIO;
        if (std::fclose(file) != 0 && !err)
            err = errno ? errno : EIO;
    } else {
        // A new file is written beside the old one and takes its place only
        // once it is whole: a failed write leaves the old file as it was.
        err = vtbase::writeFileSafely(path, text);
    }
    if (!err)
        return 0;
    // The macro command answers 0 whatever happened: headless, the failure
    // is said on the error output.
    if (IsHeadless())
        std::fprintf(stderr, "%s: the output text could not be saved to %s: %s\n", GetAppName().c_str(), path.c_str(),
            std::strerror(err));
    return -992;
}

LRESULT OutputMacroCommand(HWND mainWindow, UINT command, const LONG_PTR* values, int count)
{
    // An argument that was not passed reads as 0, or as a null pointer through text, so the cases
    // below need no count of their own.
    auto value = [&](int i) -> LONG_PTR { return i < count ? values[i] : 0; };
    auto text = [&](int i) { return reinterpret_cast<const char*>(value(i)); };
    switch (command) {
    case 26200:
        // Only the low 16 bits decide: 1 opens the window and 0 closes it, as does a missing
        // argument, while other values do nothing.
        if (static_cast<int16_t>(value(0)) == 1)
            ShowOutputWindow(mainWindow);
        else if (static_cast<int16_t>(value(0)) == 0)
            CloseOutputWindow();
        return 0;
    case 26210: {
        const int mode = static_cast<int16_t>(value(1));
        if (mode == kClipboardMode || mode == kDdeMode) {
            CopyOutputToClipboard();
            if (mode == kDdeMode)
                DDEclipboard();
            return 0;
        }
        // In template mode the macro's own file name is dropped, and the null makes SaveOutput ask
        // the user.
        SaveOutput(GetTemplateMode() ? nullptr : text(0), mode == kAppendMode);
        return 0;
    }
    case 26220:
        ClearOutput();
        return 0;
    case 26230:
        // a length from the macro library; -1 (or none): up to the NUL
        if (count >= 2 && value(1) >= 0)
            AddOutputText(text(0), static_cast<size_t>(value(1)));
        else
            AddOutputText(text(0));
        return 0;
    case 26240: {
        // First arguments other than 126 are refused with -2. A count outside 1 to 100 or a null
        // list is ignored with 0.
        if (static_cast<int16_t>(value(0)) != 126)
            return -2;
        const int n = static_cast<int16_t>(value(1));
        const auto* stops = reinterpret_cast<const WORD*>(value(2));
        if (n < 1 || n > 100 || !stops)
            return 0;
        // The stops are copied, so a window opened later can use them after the macro's array is
        // gone.
        output().tabStops.assign(stops, stops + n);
        if (HWND edit = textControl())
            OutputControl(edit, OUTPUT_TABSTOPS, n, const_cast<WORD*>(stops));
        return 0;
    }
    default:
        (void)kSaveMode;
        return 0;
    }
}

// Drops the window and the text without keeping either: no statement is recorded and no placement
// saved, unlike in CloseOutputWindow. The pointer is cleared before DestroyWindow, so messages
// that arrive during the destruction find no output window.
void ResetOutput()
{
    unregisterReportObject();
    if (HWND window = output().window) {
        output().window = nullptr;
        DestroyWindow(window);
    }
    output().buffer.clear();
    // clear alone keeps the string's memory; this asks for it to be given back.
    output().buffer.shrink_to_fit();
}
