// The macro editor's frame, its menu and status bar, and the dialog that
// lists declaration files that did not load.
#include "editor.h"

#include "vtutil/placement.h"

#include <cstdio>
#include <cstring>
#include <iterator>

extern "C" int vtsysIsHeadless(void);

namespace vtbas {
namespace {

constexpr const char* kFrameClass = "VtBasicFrameWClass32";
constexpr const char* kCaption = "Basic Editor";
constexpr const char* kPlacementKey = "Vistrel Prime";
constexpr const char* kPlacementValue = "MacroEditorWinPos";
constexpr int kEditId = 1;
constexpr int kStatusId = 0xE801;
constexpr int kStatusHeight = 20;
constexpr UINT kSheetFirst = 32840;   // first item of the Sheet menu
constexpr UINT kCloseAllItem = 32841; // module i is 32841 + i
constexpr UINT kExit = 57665;
constexpr int kMostSheetModules = 9;

struct MenuCommand {
    UINT id;
    int code;
};
// The frame's menu items and the editor codes they stand for.
constexpr MenuCommand kCommands[] = {
    {32773, kCodeOpen},
    {32774, kCodeClose},
    {32775, kCodeSave},
    {32776, kCodeSaveAs},
    {32777, kCodeSaveAll},
    {57666, kCodeSaveEncoded},
    {32789, kCodeUndo},
    {32791, kCodeCut},
    {32792, kCodeCopy},
    {32793, kCodePaste},
    {32794, kCodeDelete},
    {32795, kCodeSelectAll},
    {32825, kCodeRun},
    {32826, kCodePause},
    {32827, kCodeUnload},
    {kCloseAllItem, kCodeCloseAll},
    {57667, kCodeLanguageHelp},
};

int codeOf(UINT id)
{
    for (const MenuCommand& c : kCommands)
        if (c.id == id)
            return c.code;
    if (id > kCloseAllItem && id <= kCloseAllItem + kMostSheetModules)
        return kCodeFirstModule + static_cast<int>(id - kCloseAllItem - 1);
    return -1;
}

// The editor's keys (what the menu texts show): the command of a key with
// or without Ctrl, 0 for a key the text control keeps.
UINT acceleratorOf(UINT key, bool ctrl, bool shift)
{
    if (ctrl && !shift) {
        if (key >= '1' && key <= '9')
            return kCloseAllItem + 1 + (key - '1');
        switch (key) {
        case 'O':
            return 32773;
        case 'S':
            return 32775;
        default:
            return 0;
        }
    }
    if (!ctrl && !shift) {
        switch (key) {
        case VK_F5:
            return 32825;
        case VK_ESCAPE:
            return 32826;
        default:
            return 0;
        }
    }
    return 0;
}

HMENU buildMenu()
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 32773, "&Open...\tCtrl+O");
    AppendMenu(file, MF_STRING, 32774, "&Close");
    AppendMenu(file, MF_STRING, 32775, "&Save\tCtrl+S");
    AppendMenu(file, MF_STRING, 32776, "Save &As...");
    AppendMenu(file, MF_STRING, 32777, "Save A&ll");
    AppendMenu(file, MF_STRING, 57666, "Save &Encoded...");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, kExit, "E&xit");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, 32789, "&Undo\tCtrl+Z");
    AppendMenu(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenu(edit, MF_STRING, 32791, "Cu&t\tCtrl+X");
    AppendMenu(edit, MF_STRING, 32792, "&Copy\tCtrl+C");
    AppendMenu(edit, MF_STRING, 32793, "&Paste\tCtrl+V");
    AppendMenu(edit, MF_STRING, 32794, "&Delete\tDel");
    AppendMenu(edit, MF_STRING, 32795, "Select &All");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    HMENU macro = CreatePopupMenu();
    AppendMenu(macro, MF_STRING, 32825, "&Load\tF5");
    AppendMenu(macro, MF_STRING, 32826, "&Pause\tEsc");
    AppendMenu(macro, MF_STRING, 32827, "&Unload");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(macro), "&Macro");
    HMENU sheet = CreatePopupMenu();
    AppendMenu(sheet, MF_STRING | MF_GRAYED, kSheetFirst, "Open &Uses");
    AppendMenu(sheet, MF_STRING, 32774, "&Close");
    AppendMenu(sheet, MF_STRING, kCloseAllItem, "Close A&ll");
    AppendMenu(sheet, MF_SEPARATOR, 0, nullptr);
    AppendMenu(sheet, MF_SEPARATOR, 0, nullptr);
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sheet), "&Sheet");
    HMENU help = CreatePopupMenu();
    AppendMenu(help, MF_STRING, 57667, "&Macro Language Help");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    return bar;
}

void registerFrameClass()
{
    static bool done = false;
    if (done)
        return;
    WNDCLASS wc {};
    wc.lpfnWndProc = &DefWindowProc; // replaced per window below
    wc.lpszClassName = kFrameClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClass(&wc);
    done = true;
}

} // namespace

EditorFrame& editorFrame()
{
    static EditorFrame frame;
    return frame;
}

bool EditorFrame::create(HWND owner, EditorEvents events)
{
    if (m_frame)
        return true;
    registerFrameClass();
    m_owner = owner;
    m_events = std::move(events);
    m_frame = CreateWindowEx(0, kFrameClass, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480,
        owner, buildMenu(), nullptr, nullptr);
    if (!m_frame)
        return false;
    SetWindowLongPtr(m_frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&frameProc));
    m_edit = CreateWindowEx(WS_EX_CLIENTEDGE, WC_CODEEDIT, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10,
        m_frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
    m_status = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_RIGHT, 0, 0, 10, 10, m_frame,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), nullptr, nullptr);
    if (!m_edit || !m_status) {
        destroy();
        return false;
    }
    m_editProc
        = reinterpret_cast<WNDPROC>(SetWindowLongPtr(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&editSubclass)));
    layout();
    showCaret();
    return true;
}

void EditorFrame::destroy()
{
    if (m_frame)
        DestroyWindow(m_frame);
    m_frame = m_edit = m_status = nullptr;
}

bool EditorFrame::visible() const
{
    return m_frame && IsWindowVisible(m_frame);
}

void EditorFrame::show()
{
    if (!m_frame)
        return;
    RestoreWindowPlacement(m_frame, m_owner, kPlacementKey, kPlacementValue);
    ShowWindow(m_frame, SW_SHOWNORMAL);
    UpdateWindow(m_frame);
}

void EditorFrame::hide()
{
    if (!m_frame)
        return;
    if (IsWindowVisible(m_frame))
        SaveWindowPlacement(m_frame, m_owner, kPlacementKey, kPlacementValue);
    if (m_owner)
        BringWindowToTop(m_owner);
    ShowWindow(m_frame, SW_HIDE);
}

void EditorFrame::setText(const std::string& text)
{
    // The same text again (a file read back after a save) keeps the caret
    // and the scroll position where the user left them.
    if (!m_edit || text == this->text())
        return;
    m_settingText = true;
    SetWindowText(m_edit, text.c_str());
    SendMessage(m_edit, EM_SETMODIFY, FALSE, 0);
    SendMessage(m_edit, EM_EMPTYUNDOBUFFER, 0, 0);
    m_settingText = false;
    showCaret();
}

std::string EditorFrame::text() const
{
    if (!m_edit)
        return {};
    const int length = GetWindowTextLength(m_edit);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(m_edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

void EditorFrame::setTitle(const std::string& title)
{
    if (m_frame)
        SetWindowText(m_frame, title.c_str());
}

void EditorFrame::showCaret()
{
    if (!m_edit || !m_status)
        return;
    DWORD start = 0, end = 0;
    SendMessage(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const int line = static_cast<int>(SendMessage(m_edit, EM_LINEFROMCHAR, start, 0));
    const int column = static_cast<int>(start) - static_cast<int>(SendMessage(m_edit, EM_LINEINDEX, line, 0)) + 1;
    // Padded so that the numbers' end stays in place as they grow.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%d%d", line + 1, column);
    const int pad = 7 - static_cast<int>(std::strlen(digits));
    char text[64];
    std::snprintf(text, sizeof text, "%sLn %d, Col %d", std::string(pad > 0 ? pad : 0, ' ').c_str(), line + 1, column);
    SetWindowText(m_status, text);
}

std::string EditorFrame::statusText() const
{
    char text[64] = {};
    if (m_status)
        GetWindowText(m_status, text, sizeof text);
    return text;
}

void EditorFrame::selectLine(int line)
{
    if (!m_edit || line < 1)
        return;
    const LRESULT from = SendMessage(m_edit, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0);
    LRESULT to = SendMessage(m_edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    if (to < 0)
        to = GetWindowTextLength(m_edit);
    SendMessage(m_edit, EM_SETSEL, static_cast<WPARAM>(from), to);
    SendMessage(m_edit, EM_SCROLLCARET, 0, 0);
    SetFocus(m_edit);
    showCaret();
}

void EditorFrame::scrollToEnd()
{
    if (!m_edit)
        return;
    const LRESULT n = SendMessage(m_edit, EM_GETLINECOUNT, 0, 0);
    const LRESULT s = SendMessage(m_edit, EM_LINEINDEX, static_cast<WPARAM>(n - 1), 0);
    SendMessage(m_edit, EM_SETSEL, static_cast<WPARAM>(s), s);
    SendMessage(m_edit, EM_SCROLLCARET, 0, 0);
    showCaret();
}

void EditorFrame::command(UINT id)
{
    if (m_frame)
        SendMessage(m_frame, WM_COMMAND, id, 0);
}

void EditorFrame::layout()
{
    RECT rc {};
    GetClientRect(m_frame, &rc);
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    MoveWindow(m_edit, 0, 0, width, std::max(0, height - kStatusHeight), TRUE);
    MoveWindow(m_status, 0, std::max(0, height - kStatusHeight), width, kStatusHeight, TRUE);
}

void EditorFrame::fillSheetMenu(HMENU sheet)
{
    // Everything after the fixed items goes; the modules come again.
    constexpr int kFixed = 5;
    while (GetMenuItemCount(sheet) > kFixed)
        DeleteMenu(sheet, static_cast<UINT>(kFixed), MF_BYPOSITION);
    if (!m_events.modules)
        return;
    const auto modules = m_events.modules();
    for (int i = 1; i <= static_cast<int>(modules.size()) && i <= kMostSheetModules; ++i) {
        const auto& [name, modified] = modules[static_cast<size_t>(i - 1)];
        const std::string text
            = "&" + std::to_string(i) + " " + name + (modified ? " *" : "") + "\tCtrl+" + std::to_string(i);
        AppendMenu(sheet, MF_STRING, kCloseAllItem + static_cast<UINT>(i), text.c_str());
    }
}

void EditorFrame::carryOut(int code)
{
    switch (code) {
    case kCodeUndo:
        SendMessage(m_edit, WM_UNDO, 0, 0);
        break;
    case kCodeCut:
        SendMessage(m_edit, WM_CUT, 0, 0);
        break;
    case kCodeCopy:
        SendMessage(m_edit, WM_COPY, 0, 0);
        break;
    case kCodePaste:
        SendMessage(m_edit, WM_PASTE, 0, 0);
        break;
    case kCodeDelete:
        SendMessage(m_edit, WM_CLEAR, 0, 0);
        break;
    case kCodeSelectAll:
        SendMessage(m_edit, EM_SETSEL, 0, -1);
        break;
    default:
        return;
    }
    showCaret();
}

LRESULT CALLBACK EditorFrame::frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return editorFrame().handle(window, message, wParam, lParam);
}

LRESULT CALLBACK EditorFrame::editSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditorFrame& f = editorFrame();
    if (message == WM_KEYDOWN) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        if (const UINT id = acceleratorOf(static_cast<UINT>(wParam), ctrl, shift)) {
            // The character the key may also make is not typed.
            f.m_swallowChar = true;
            f.command(id);
            return 0;
        }
        f.m_swallowChar = false;
    }
    if (message == WM_CHAR && f.m_swallowChar) {
        f.m_swallowChar = false;
        return 0;
    }
    const LRESULT result = CallWindowProc(f.m_editProc, window, message, wParam, lParam);
    // The caret's place after the key or click has moved it.
    if (message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_CHAR)
        f.showCaret();
    return result;
}

LRESULT EditorFrame::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window != m_frame)
        return DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
        if (m_edit && m_status)
            layout();
        return 0;
    case WM_SETFOCUS:
        if (m_edit)
            SetFocus(m_edit);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE && IsWindowVisible(window))
            SaveWindowPlacement(window, m_owner, kPlacementKey, kPlacementValue);
        break;
    case WM_INITMENUPOPUP: {
        HMENU popup = reinterpret_cast<HMENU>(wParam);
        if (GetMenuItemID(popup, 0) == kSheetFirst)
            fillSheetMenu(popup);
        break;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            if (!m_events.hideRequested || m_events.hideRequested())
                hide();
            return 0;
        }
        break;
    case WM_CLOSE:
        // Closing only hides: the editor lives as long as the host.
        if (!m_events.hideRequested || m_events.hideRequested())
            hide();
        return 0;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        if (reinterpret_cast<HWND>(lParam) == m_edit && id == kEditId) {
            if (HIWORD(wParam) == EN_CHANGE && !m_settingText && m_events.edited)
                m_events.edited();
            return 0;
        }
        if (id == kExit || id == IDCANCEL) {
            if (!m_events.hideRequested || m_events.hideRequested())
                hide();
            return 0;
        }
        const int code = codeOf(id);
        if (code < 0)
            return 0;
        if (!m_events.command || !m_events.command(code))
            carryOut(code);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// ---- the load-error dialog

namespace {

constexpr int kLoadErrorsDialog = 101;
constexpr int kLoadErrorsList = 1000;
constexpr const char* kLoadErrorsText = "The following Basic modules failed to load:";

const VtDlgItem kLoadErrorItems[] = {
    {-1, "STATIC", kLoadErrorsText, WS_VISIBLE | SS_LEFT, 0, 7, 7, 246, 10},
    {kLoadErrorsList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, 0, 7, 20, 246, 90},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 105, 116, 50, 14},
};
const VtDlgTemplate kLoadErrorsTemplate
    = {nullptr, kLoadErrorsDialog, kCaption, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 260, 137,
        kLoadErrorItems, static_cast<int>(std::size(kLoadErrorItems)), "MS Sans Serif", 8};

INT_PTR CALLBACK loadErrorsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto* files = reinterpret_cast<const std::vector<std::string>*>(lParam);
        HWND list = GetDlgItem(dialog, kLoadErrorsList);
        if (files)
            for (const std::string& file : *files)
                SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(file.c_str()));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void showLoadErrors(const std::vector<std::string>& files)
{
    if (vtsysIsHeadless()) {
        std::fprintf(stderr, "%s: %s\n", kCaption, kLoadErrorsText);
        for (const std::string& file : files)
            std::fprintf(stderr, "  %s\n", file.c_str());
    }
    // No owner: it comes up over whatever window is in front.
    DialogBoxIndirectParam(nullptr, &kLoadErrorsTemplate, nullptr, &loadErrorsProc, reinterpret_cast<LPARAM>(&files));
}

} // namespace vtbas
