// The macro editor's frame, its menu and status bar, and the dialog that
// lists declaration files that did not load.
#include "editor.h"

#include "vtutil/menurows.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cctype>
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
// Nine, because the modules are reached with Ctrl+1 to Ctrl+9; fillSheetMenu, codeOf and
// acceleratorOf all keep to this range.
constexpr int kMostSheetModules = 9;
constexpr int kCaptionHeight = 16;
// The panes' controls; the immediate window is child 102 of the editor.
constexpr int kPaneIds[kPaneCount] = {102, 103, 104, 105};
constexpr const char* kPaneCaptions[kPaneCount] = {"Immediate", "Watch", "Call Stack", "Loaded Modules"};

// Pairs a menu item's id with the code given to the command handler. Several ids occur in more
// than one menu or as a key, and they share one row here.
struct MenuCommand {
    UINT id;
    int code;
};
// The frame's menu items and the editor codes they stand for.
constexpr MenuCommand kCommands[] = {
    {32769, kCodeNew},
    {32773, kCodeOpen},
    {32774, kCodeClose},
    {32775, kCodeSave},
    {32776, kCodeSaveAs},
    {32777, kCodeSaveAll},
    {57666, kCodeSaveEncoded},
    {32778, kCodePrint},
    {32789, kCodeUndo},
    {32790, kCodeRedo},
    {32791, kCodeCut},
    {32792, kCodeCopy},
    {32793, kCodePaste},
    {32794, kCodeDelete},
    {32795, kCodeSelectAll},
    {32796, kCodeIndent},
    {32797, kCodeOutdent},
    {32799, kCodeFind},
    {32800, kCodeReplace},
    {32801, kCodeFindNext},
    {32808, kCodeViewImmediate},
    {32809, kCodeViewWatch},
    {32810, kCodeViewStack},
    {32811, kCodeViewLoaded},
    {32816, kCodeFont},
    {32825, kCodeRun},
    {32826, kCodePause},
    {32827, kCodeUnload},
    {32829, kCodeStepInto},
    {32830, kCodeStepOver},
    {32831, kCodeStepOut},
    {32832, kCodeRunToCursor},
    {32833, kCodeToggleBreakpoint},
    {32834, kCodeClearBreakpoints},
    {32835, kCodeQuickWatch},
    {32836, kCodeAddWatch},
    {32838, kCodeSetNextStatement},
    {32839, kCodeShowNextStatement},
    {kCloseAllItem, kCodeCloseAll},
    {57667, kCodeLanguageHelp},
};
// The next id, 32825, is already the run command, so the range cannot grow past eight widths
// without renumbering.
constexpr UINT kFirstTabWidthItem = 32817; // tab widths 1-8: 32817-32824
constexpr UINT kRedoItem = 32790;

// Turns a menu id into an editor code, or -1 for an id that stands for no command. The two
// computed ranges follow the table: 32843 is the second module, kCodeFirstModule + 1, and 32819 is
// tab width 3, kCodeFirstTabWidth + 2.
int codeOf(UINT id)
{
    for (const MenuCommand& c : kCommands)
        if (c.id == id)
            return c.code;
    if (id > kCloseAllItem && id <= kCloseAllItem + kMostSheetModules)
        return kCodeFirstModule + static_cast<int>(id - kCloseAllItem - 1);
    if (id >= kFirstTabWidthItem && id < kFirstTabWidthItem + 8)
        return kCodeFirstTabWidth + static_cast<int>(id - kFirstTabWidthItem);
    return -1;
}

// The editor's keys (what the menu texts show): the command of a key with
// or without Ctrl, 0 for a key the text control keeps.
UINT acceleratorOf(UINT key, bool ctrl, bool shift)
{
    if (ctrl && !shift) {
        // Ctrl+3 gives 32841 + 1 + 2 = 32844, the id fillSheetMenu gives the third module. The key
        // code of a digit is its character, which makes the subtraction work.
        if (key >= '1' && key <= '9')
            return kCloseAllItem + 1 + (key - '1');
        switch (key) {
        case 'E':
            return 32808;
        case 'F':
            return 32799;
        case 'L':
            return 32811;
        case 'N':
            return 32769;
        case 'O':
            return 32773;
        case 'P':
            return 32778;
        case 'R':
            return 32800;
        case 'S':
            return 32775;
        case 'T':
            return 32810;
        case 'W':
            return 32809;
        case 'Y':
            return 32790;
        case VK_F8:
            return 32831;
        case VK_F9:
            return 32836;
        // Ctrl+Z, Ctrl+X, Ctrl+C and Ctrl+V end here although the Edit menu shows them: the text
        // control and the panes handle those keys themselves.
        default:
            return 0;
        }
    }
    if (!ctrl && !shift) {
        switch (key) {
        case VK_F3:
            return 32801;
        case VK_F5:
            return 32825;
        case VK_F7:
            return 32832;
        case VK_F8:
            return 32829;
        case VK_F9:
            return 32833;
        case VK_ESCAPE:
            return 32826;
        default:
            return 0;
        }
    }
    if (shift && !ctrl) {
        switch (key) {
        case VK_F8:
            return 32830;
        case VK_F9:
            return 32835;
        default:
            return 0;
        }
    }
    // Ctrl+Shift
    switch (key) {
    case VK_F8:
        return 32831;
    case VK_F9:
        return 32834;
    default:
        return 0;
    }
}

// The text after the tab character is just a label for the key. The key itself works through
// acceleratorOf, so a change of key must be made in both places.
const MenuRow kFileItems[] = {
    {32769, "&New\tCtrl+N"},
    {32773, "&Open...\tCtrl+O"},
    {32774, "&Close"},
    {32775, "&Save\tCtrl+S"},
    {32776, "Save &As..."},
    {32777, "Save A&ll"},
    {57666, "Save &Encoded..."},
    {0, nullptr},
    {32778, "&Print...\tCtrl+P"},
    {0, nullptr},
    {kExit, "E&xit"},
};
const MenuRow kEditItems[] = {
    {32789, "&Undo\tCtrl+Z"},
    {32790, "&Redo\tCtrl+Y"},
    {0, nullptr},
    {32791, "Cu&t\tCtrl+X"},
    {32792, "&Copy\tCtrl+C"},
    {32793, "&Paste\tCtrl+V"},
    {32794, "&Delete\tDel"},
    {32795, "Select &All"},
    {0, nullptr},
    {32796, "&Indent\tTab"},
    {32797, "&Outdent\tShift+Tab"},
    {0, nullptr},
    {32799, "&Find...\tCtrl+F"},
    {32800, "R&eplace...\tCtrl+R"},
    {32801, "Find &Next\tF3"},
};
const MenuRow kViewItems[] = {
    {32808, "&Immediate\tCtrl+E"},
    {32809, "&Watch\tCtrl+W"},
    {32810, "Call &Stack\tCtrl+T"},
    {32811, "&Loaded Modules\tCtrl+L"},
    {0, nullptr},
    {32816, "&Font..."},
};
const MenuRow kMacroItems[] = {
    {32825, "&Load\tF5"},
    {32826, "&Pause\tEsc"},
    {32827, "&Unload"},
};
const MenuRow kDebugItems[] = {
    {32829, "Step &Into\tF8"},
    {32830, "Step &Over\tShift+F8"},
    {32831, "Step O&ut\tCtrl+F8"},
    {32832, "&Run to Cursor\tF7"},
    {0, nullptr},
    {32833, "Toggle &Breakpoint\tF9"},
    {32834, "&Clear All Breakpoints\tShift+Ctrl+F9"},
    {0, nullptr},
    {32835, "&Quick Watch\tShift+F9"},
    {32836, "&Add Watch\tCtrl+F9"},
    {0, nullptr},
    {32838, "Set &Next Statement"},
    {32839, "Show Ne&xt Statement"},
};
// The Sheet menu after its first item ("Open Uses", which starts greyed).
const MenuRow kSheetItems[] = {
    {32774, "&Close"},
    {kCloseAllItem, "Close A&ll"},
    {0, nullptr},
    {0, nullptr},
};
const MenuRow kHelpItems[] = {
    {57667, "&Macro Language Help"},
};

// Builds the menu bar the frame is created with. View and Sheet are put together by hand, since
// View ends in a submenu and Sheet begins with a greyed item that the row tables do not express.
HMENU buildMenu()
{
    HMENU bar = CreateMenu();
    AppendMenuPopup(bar, "&File", kFileItems);
    AppendMenuPopup(bar, "&Edit", kEditItems);
    HMENU view = CreatePopupMenu();
    AppendMenuRows(view, kViewItems);
    HMENU tabs = CreatePopupMenu();
    // Item i is labelled i + 1, so the id's offset from the first item is the width less one.
    for (UINT i = 0; i < 8; ++i)
        AppendMenu(tabs, MF_STRING, kFirstTabWidthItem + i, std::to_string(i + 1).c_str());
    AppendMenu(view, MF_POPUP, reinterpret_cast<UINT_PTR>(tabs), "&Tab Width");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    AppendMenuPopup(bar, "&Macro", kMacroItems);
    AppendMenuPopup(bar, "&Debug", kDebugItems);
    HMENU sheet = CreatePopupMenu();
    // This id in first place is how the frame recognises the Sheet menu when it opens. With the
    // four rows after it, it makes up the five fixed items that fillSheetMenu leaves alone.
    AppendMenu(sheet, MF_STRING | MF_GRAYED, kSheetFirst, "Open &Uses");
    AppendMenuRows(sheet, kSheetItems);
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sheet), "&Sheet");
    AppendMenuPopup(bar, "&Help", kHelpItems);
    return bar;
}

void registerFrameClass()
{
    // Registering the same class name twice would fail, so a frame created again after destroy()
    // uses the first registration.
    static bool done = false;
    if (done)
        return;
    WNDCLASS wc {};
    // The messages sent while CreateWindowEx runs go to the default procedure, as m_frame is not
    // set until it returns.
    wc.lpfnWndProc = &DefWindowProc; // replaced per window below
    wc.lpszClassName = kFrameClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClass(&wc);
    done = true;
}

} // namespace

// The one frame of the process. The window procedures are static and find their object through
// this function, so a second EditorFrame would get no messages.
EditorFrame& editorFrame()
{
    static EditorFrame frame;
    return frame;
}

// Builds the window, the text control, the status line and the four hidden panes. A second call on
// a live frame returns true and ignores the new owner and events. If a control cannot be created,
// destroy() clears away what exists and false is returned.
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
    // From here on messages reach handle() while the children are still missing, which is why it
    // checks m_edit and m_status before it lays them out.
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
    for (int k = 0; k < kPaneCount; ++k) {
        m_captions[k] = CreateWindowEx(
            0, "STATIC", kPaneCaptions[k], WS_CHILD | SS_LEFT, 0, 0, 10, 10, m_frame, nullptr, nullptr, nullptr);
        // The immediate window is a multi-line edit control and the other panes are list boxes;
        // the methods that read or fill panes depend on that difference.
        const bool text = k == kPaneImmediate;
        m_panes[k] = CreateWindowEx(WS_EX_CLIENTEDGE, text ? "EDIT" : "LISTBOX", "",
            WS_CHILD | WS_VSCROLL | WS_TABSTOP
                | (text ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN : LBS_NOTIFY | LBS_NOINTEGRALHEIGHT),
            0, 0, 10, 10, m_frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPaneIds[k])), nullptr, nullptr);
        if (!m_captions[k] || !m_panes[k]) {
            destroy();
            return false;
        }
        // m_panes[k] is set before the procedure is replaced because paneSubclass finds its pane
        // by comparing window handles.
        m_paneProc[k] = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(m_panes[k], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&paneSubclass)));
    }
    // The children were made at a token size of 10 by 10; this gives them their real places.
    layout();
    showCaret();
    return true;
}

// Also used to clean up after a failed create(), so it must cope with a partly built frame.
// Afterwards create() can be called again, with the panes hidden.
void EditorFrame::destroy()
{
    if (m_frame)
        DestroyWindow(m_frame);
    // Cleared after DestroyWindow, not before: the children still get messages while they are
    // destroyed, and the subclass procedures need the handles to pass them on.
    m_frame = m_edit = m_status = nullptr;
    for (int k = 0; k < kPaneCount; ++k) {
        m_panes[k] = m_captions[k] = nullptr;
        m_shown[k] = false;
    }
}

bool EditorFrame::visible() const
{
    return m_frame && IsWindowVisible(m_frame);
}

// The saved placement is restored before the window appears, so it does not jump after it is
// shown.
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
    // A frame already hidden has nothing new to save. This must precede SW_HIDE, after which the
    // window no longer counts as visible.
    if (IsWindowVisible(m_frame))
        SaveWindowPlacement(m_frame, m_owner, kPlacementKey, kPlacementValue);
    // The owner comes forward first, so that hiding the active editor does not bring another
    // program's window to the front.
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
    // While this is set, handle() does not pass the control's change notification on as an edit,
    // so loading a file does not count as the user changing it.
    m_settingText = true;
    SetWindowText(m_edit, text.c_str());
    SendMessage(m_edit, EM_SETMODIFY, FALSE, 0);
    // Without this, Undo could bring back the text of the module shown before.
    SendMessage(m_edit, EM_EMPTYUNDOBUFFER, 0, 0);
    m_settingText = false;
    showCaret();
}

std::string EditorFrame::text() const
{
    if (!m_edit)
        return {};
    const int length = GetWindowTextLength(m_edit);
    // One character more than the length, because GetWindowText writes a terminating zero; the
    // resize below takes it off again.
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

// Writes the caret's line and column to the status line. Moving the selection by message does not
// do this, so methods that move it call here afterwards. With text selected, the place shown is
// where the selection starts.
void EditorFrame::showCaret()
{
    if (!m_edit || !m_status)
        return;
    DWORD start = 0, end = 0;
    SendMessage(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const int line = static_cast<int>(SendMessage(m_edit, EM_LINEFROMCHAR, start, 0));
    // The control counts characters from the start of the whole text; taking off the index of the
    // line's first character gives the place in the line, counted from 1.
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

// Selects a whole line, counted from 1, with its line break, scrolls it into view and moves the
// focus to the text.
void EditorFrame::selectLine(int line)
{
    if (!m_edit || line < 1)
        return;
    const LRESULT from = SendMessage(m_edit, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0);
    LRESULT to = SendMessage(m_edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    // The control answers -1 for the line after the last one, so the last line is selected up to
    // the end of the text.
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
    // The control has at least one line even when empty, so n - 1 is a valid line. The caret goes
    // to the start of that last line, not to its end.
    const LRESULT n = SendMessage(m_edit, EM_GETLINECOUNT, 0, 0);
    const LRESULT s = SendMessage(m_edit, EM_LINEINDEX, static_cast<WPARAM>(n - 1), 0);
    SendMessage(m_edit, EM_SETSEL, static_cast<WPARAM>(s), s);
    SendMessage(m_edit, EM_SCROLLCARET, 0, 0);
    showCaret();
}

// Carries out a menu command as if it had been chosen. The zero lParam matters: handle() takes a
// WM_COMMAND with a window in it for a control's notification. SendMessage returns when the
// command is done.
void EditorFrame::command(UINT id)
{
    if (m_frame)
        SendMessage(m_frame, WM_COMMAND, id, 0);
}

// Places the text, the shown panes and the status line from the top down. m_frame must exist. The
// larger-than-zero clamps keep a very small window from giving a control a negative size.
void EditorFrame::layout()
{
    RECT rc {};
    GetClientRect(m_frame, &rc);
    const int width = rc.right - rc.left, height = std::max(0, static_cast<int>(rc.bottom - rc.top) - kStatusHeight);
    int shown = 0;
    for (bool on : m_shown)
        shown += on ? 1 : 0;
    // The panes share a row under the text, a third of the height.
    const int paneHeight = shown ? std::max(80, height / 3) : 0;
    const int textHeight = std::max(0, height - paneHeight);
    MoveWindow(m_edit, 0, 0, width, textHeight, TRUE);
    int x = 0, k = 0;
    for (int p = 0; p < kPaneCount; ++p) {
        // Panes may still be missing when a size message arrives during create().
        if (!m_panes[p])
            continue;
        ShowWindow(m_captions[p], m_shown[p] ? SW_SHOW : SW_HIDE);
        ShowWindow(m_panes[p], m_shown[p] ? SW_SHOW : SW_HIDE);
        if (!m_shown[p])
            continue;
        ++k;
        // The last pane ends at the full width, so rounding leaves no gap. Three panes in 640 end
        // at 213, 426 and 640.
        const int right = k == shown ? width : width * k / shown;
        MoveWindow(m_captions[p], x + 4, textHeight + 2, right - x - 4, kCaptionHeight - 2, TRUE);
        MoveWindow(
            m_panes[p], x, textHeight + kCaptionHeight, right - x, std::max(0, paneHeight - kCaptionHeight), TRUE);
        x = right;
    }
    MoveWindow(m_status, 0, height, width, kStatusHeight, TRUE);
}

// A pane number out of range, or a frame not yet created, is ignored. The whole frame is repainted
// because moving the children uncovers parts of its background.
void EditorFrame::showPane(int pane, bool shown)
{
    if (pane < 0 || pane >= kPaneCount || !m_frame)
        return;
    m_shown[pane] = shown;
    layout();
    InvalidateRect(m_frame, nullptr, TRUE);
}

bool EditorFrame::paneShown(int pane) const
{
    return pane >= 0 && pane < kPaneCount && m_shown[pane];
}

HWND EditorFrame::pane(int pane) const
{
    return pane >= 0 && pane < kPaneCount ? m_panes[pane] : nullptr;
}

void EditorFrame::setPaneLines(int pane, const std::vector<std::string>& lines)
{
    HWND list = this->pane(pane);
    if (!list || pane == kPaneImmediate)
        return;
    // Emptying the list also drops its selection. The row number is kept and set again if it still
    // exists, so refreshing during a step does not lose the user's place; the text in that row may
    // be different.
    const int selected = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : lines)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (selected >= 0 && selected < static_cast<int>(lines.size()))
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Returns the pane's content as lines, whichever kind of control it is. The immediate text is cut
// at its line breaks, and text ending in one gives a final empty line: "a\r\nb\r\n" becomes "a",
// "b" and "".
std::vector<std::string> EditorFrame::paneLines(int pane) const
{
    std::vector<std::string> lines;
    HWND list = this->pane(pane);
    if (!list)
        return lines;
    if (pane == kPaneImmediate) {
        const int length = GetWindowTextLength(list);
        std::string text(static_cast<size_t>(length) + 1, '\0');
        GetWindowText(list, text.data(), length + 1);
        text.resize(static_cast<size_t>(length));
        size_t at = 0;
        // Less-or-equal is needed so that the empty piece after a last line break, or of an empty
        // text, is still returned.
        while (at <= text.size()) {
            const size_t end = text.find('\n', at);
            std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        return lines;
    }
    const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        const int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
        // The list reports an error as -1; that is taken as length 0, and the extra character
        // leaves room for the terminating zero.
        std::string line(static_cast<size_t>(std::max(0, length)) + 1, '\0');
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data()));
        line.resize(static_cast<size_t>(std::max(0, length)));
        lines.push_back(line);
    }
    return lines;
}

void EditorFrame::appendImmediate(const std::string& text)
{
    HWND edit = m_panes[kPaneImmediate];
    if (!edit)
        return;
    const int length = GetWindowTextLength(edit);
    // An empty selection at the end makes the replacement below an append, wherever the user's
    // caret was. The caret ends up after the new text.
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(edit, nullptr, TRUE);
}

// Lines count from 1 here and from 0 in the control. The low word names the marks meant and the
// high word their new state, so the running mark and the breakpoint mark on one line can be
// changed apart.
void EditorFrame::markLine(int line, unsigned mask, bool on)
{
    if (m_edit && line >= 1)
        SendMessage(m_edit, CEM_SETLINEMARK, static_cast<WPARAM>(line - 1), MAKELPARAM(mask, on ? mask : 0));
}

unsigned EditorFrame::lineMarks(int line) const
{
    return m_edit && line >= 1
        ? static_cast<unsigned>(SendMessage(m_edit, CEM_GETLINEMARK, static_cast<WPARAM>(line - 1), 0))
        : 0;
}

void EditorFrame::clearMarks(unsigned mask)
{
    if (m_edit)
        SendMessage(m_edit, CEM_CLEARMARKS, mask, 0);
}

// The line the selection starts on, counted from 1. Without a control it is 0, which is not a
// valid line.
int EditorFrame::caretLine() const
{
    if (!m_edit)
        return 0;
    DWORD start = 0, end = 0;
    SendMessage(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(SendMessage(m_edit, EM_LINEFROMCHAR, start, 0)) + 1;
}

// Gives the selected text or, with nothing selected, the word around the caret. In "x = count1" a
// caret at position 6 widens to 4 and 10 and gives "count1". A caret right behind a word still
// finds it; one between blanks gives an empty string.
std::string EditorFrame::selectionOrWord() const
{
    if (!m_edit)
        return {};
    DWORD start = 0, end = 0;
    SendMessage(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::string all = text();
    if (end > start && end <= all.size())
        return all.substr(start, end - start);
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // above 127 can have.
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    size_t from = std::min<size_t>(start, all.size()), to = from;
    while (from > 0 && isWord(all[from - 1]))
        --from;
    while (to < all.size() && isWord(all[to]))
        ++to;
    return all.substr(from, to - from);
}

void EditorFrame::fillSheetMenu(HMENU sheet)
{
    // Everything after the fixed items goes; the modules come again.
    constexpr int kFixed = 5;
    // Deleting at the same position repeatedly works because the items behind it move up. The
    // count of fixed items must match what buildMenu puts into this menu.
    while (GetMenuItemCount(sheet) > kFixed)
        DeleteMenu(sheet, static_cast<UINT>(kFixed), MF_BYPOSITION);
    if (!m_events.modules)
        return;
    const auto modules = m_events.modules();
    for (int i = 1; i <= static_cast<int>(modules.size()) && i <= kMostSheetModules; ++i) {
        const auto& [name, modified] = modules[static_cast<size_t>(i - 1)];
        // The second module, changed and named "calc", reads "&2 calc *" with Ctrl+2 at the right
        // edge. Modules after the ninth are not listed.
        const std::string text
            = "&" + std::to_string(i) + " " + name + (modified ? " *" : "") + "\tCtrl+" + std::to_string(i);
        AppendMenu(sheet, MF_STRING, kCloseAllItem + static_cast<UINT>(i), text.c_str());
    }
}

// The editor's own way of doing a command, reached when the command event is not set or did not
// take the code. Cases that may move the caret leave by break, to update the status line; the
// others return.
void EditorFrame::carryOut(int code)
{
    switch (code) {
    case kCodeUndo:
        SendMessage(m_edit, WM_UNDO, 0, 0);
        m_canRedo = true;
        break;
    case kCodeRedo:
        // The text control keeps one level: undoing the undo redoes it.
        if (!m_canRedo)
            return;
        // Clearing the flag afterwards keeps a second Redo in a row from undoing what this one
        // restored.
        SendMessage(m_edit, WM_UNDO, 0, 0);
        m_canRedo = false;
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
        // For the control, 0 to -1 means the whole text.
        SendMessage(m_edit, EM_SETSEL, 0, -1);
        break;
    case kCodeIndent:
    case kCodeOutdent:
        indent(code == kCodeIndent);
        break;
    case kCodeFind:
        if (!askText("Find", "Find what:", m_find) || m_find.empty())
            return;
        findNext(false);
        break;
    case kCodeReplace:
        // The empty check is more than a courtesy: an empty search text matches at the caret again
        // and again, and the loop below would not end.
        if (!askText("Replace", "Find what:", m_find, "Replace with:", &m_replace) || m_find.empty())
            return;
        // Every occurrence from the caret on, each replaced once.
        while (findNext(true)) { }
        break;
    case kCodeFindNext:
        if (m_find.empty())
            return carryOut(kCodeFind);
        findNext(false);
        break;
    case kCodeViewImmediate:
    case kCodeViewWatch:
    case kCodeViewStack:
    case kCodeViewLoaded: {
        // Relies on the four view codes being consecutive and in the order of the pane numbers.
        const int pane = code - kCodeViewImmediate;
        showPane(pane, !paneShown(pane));
        if (paneShown(pane))
            SetFocus(m_panes[pane]);
        return;
    }
    default:
        return;
    }
    showCaret();
}

// Tab before every selected line, or one tab (or up to a tab's width of
// blanks) taken from its start; the lines stay selected.
void EditorFrame::indent(bool in)
{
    DWORD start = 0, end = 0;
    SendMessage(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const int first = static_cast<int>(SendMessage(m_edit, EM_LINEFROMCHAR, start, 0));
    int last = static_cast<int>(SendMessage(m_edit, EM_LINEFROMCHAR, end, 0));
    // A selection that ends at the start of a line leaves that line alone.
    if (last > first && static_cast<LRESULT>(end) == SendMessage(m_edit, EM_LINEINDEX, static_cast<WPARAM>(last), 0))
        --last;
    // The width set in the control limits how many blanks one Outdent removes. At width 4, a line
    // starting with six blanks keeps two.
    const int tab = static_cast<int>(SendMessage(m_edit, CEM_GETTABWIDTH, 0, 0));
    std::string all = text();
    const size_t from = static_cast<size_t>(SendMessage(m_edit, EM_LINEINDEX, static_cast<WPARAM>(first), 0));
    LRESULT next = SendMessage(m_edit, EM_LINEINDEX, static_cast<WPARAM>(last + 1), 0);
    // There is no line after the last one, so the control answers with a negative index and the
    // block runs to the end of the text.
    const size_t to = next < 0 ? all.size() : static_cast<size_t>(next);
    std::string block = all.substr(from, to - from), out;
    size_t at = 0;
    while (at < block.size()) {
        size_t end = block.find('\n', at);
        // The line break stays with its line, so joining the pieces gives the block back with its
        // breaks unchanged.
        end = end == std::string::npos ? block.size() : end + 1;
        std::string line = block.substr(at, end - at);
        if (in) {
            // Empty lines get no tab, so indenting does not leave lines of nothing but white
            // space.
            if (line != "\n" && line != "\r\n")
                line.insert(line.begin(), '\t');
        } else if (!line.empty() && line[0] == '\t') {
            line.erase(0, 1);
        } else {
            size_t blanks = 0;
            while (blanks < line.size() && blanks < static_cast<size_t>(tab) && line[blanks] == ' ')
                ++blanks;
            line.erase(0, blanks);
        }
        out += line;
        at = end;
    }
    // With nothing to take away, the control is left alone, and no change is reported and no undo
    // step is made.
    if (out == block)
        return;
    SendMessage(m_edit, EM_SETSEL, from, static_cast<LPARAM>(to));
    // The block is replaced in one piece, so one Undo takes back the whole indent. The new length
    // is then selected, ready for the command to be repeated.
    SendMessage(m_edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(out.c_str()));
    SendMessage(m_edit, EM_SETSEL, from, static_cast<LPARAM>(from + out.size()));
}

// Selects the next occurrence of the find text after the caret (from the
// start again when there is none after it), without regard to case; with
// replace, a selected occurrence is replaced first.  False when there is
// nothing (more) to do.
bool EditorFrame::findNext(bool replace)
{
    auto lower = [](std::string t) {
        for (char& c : t)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    DWORD start = 0, end = 0;
    SendMessage(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Lowering works byte by byte and keeps the length, so a position found in the copy is also
    // the position in the control.
    std::string all = lower(text());
    const std::string what = lower(m_find);
    size_t from = end;
    if (replace) {
        // From where the replace began: no wrap, so every occurrence is
        // replaced once even when the new text holds the old one.
        size_t at = all.find(what, start);
        if (at == std::string::npos)
            return false;
        SendMessage(m_edit, EM_SETSEL, at, static_cast<LPARAM>(at + m_find.size()));
        SendMessage(m_edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(m_replace.c_str()));
        // The caret is put behind the new text, and the next call searches from there. Replacing
        // "a" with "aa" in "a b a" makes replacements at 0 and then at 5, and the third call finds
        // nothing and ends the loop.
        const size_t after = at + m_replace.size();
        SendMessage(m_edit, EM_SETSEL, after, static_cast<LPARAM>(after));
        return true;
    }
    // The search begins at the end of the selection, so the occurrence just found is not found
    // again. The second search from the top finds it once more if it is the only one.
    size_t at = all.find(what, from);
    if (at == std::string::npos)
        at = all.find(what);
    if (at == std::string::npos) {
        MessageBeep(MB_ICONINFORMATION);
        return false;
    }
    SendMessage(m_edit, EM_SETSEL, at, static_cast<LPARAM>(at + what.size()));
    SendMessage(m_edit, EM_SCROLLCARET, 0, 0);
    return true;
}

namespace {

constexpr int kAskLabel = 1001, kAskValue = 1002, kAskLabel2 = 1003, kAskValue2 = 1004;

// What askText hands to its dialog. The strings belong to the caller and are written through these
// pointers. The second label and value must be given together or both be null.
struct Ask {
    const char* label;
    std::string* value;
    const char* label2;
    std::string* value2;
};

std::string itemText(HWND dialog, int id)
{
    // The fixed buffer cuts an entry at 1023 characters.
    char buffer[1024] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// Runs the dialog with one or two fields. The fields are filled from the caller's strings at the
// start, and the strings are written back on OK alone, so Cancel and closing the window leave them
// unchanged.
INT_PTR CALLBACK askProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* ask = reinterpret_cast<Ask*>(lParam);
        // lParam carries the pointer in this one message, so it is kept in the dialog for the OK
        // button.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        SetDlgItemText(dialog, kAskLabel, ask->label);
        SetDlgItemText(dialog, kAskValue, ask->value->c_str());
        if (ask->label2) {
            SetDlgItemText(dialog, kAskLabel2, ask->label2);
            SetDlgItemText(dialog, kAskValue2, ask->value2->c_str());
        } else {
            // The template has both rows; for a single question the second one is hidden, and the
            // dialog keeps its size.
            ShowWindow(GetDlgItem(dialog, kAskLabel2), SW_HIDE);
            ShowWindow(GetDlgItem(dialog, kAskValue2), SW_HIDE);
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto* ask = reinterpret_cast<Ask*>(GetWindowLongPtr(dialog, DWLP_USER));
            *ask->value = itemText(dialog, kAskValue);
            if (ask->value2)
                *ask->value2 = itemText(dialog, kAskValue2);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

// Positions and sizes are in dialog units. The order of the rows is also the order in which Tab
// goes through the fields and buttons.
const VtDlgItem kAskItems[] = {
    {kAskLabel, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 9, 60, 10},
    {kAskValue, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 70, 7, 170, 12},
    {kAskLabel2, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 27, 60, 10},
    {kAskValue2, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 70, 25, 170, 12},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 136, 46, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 190, 46, 50, 14},
};

} // namespace

bool EditorFrame::askText(
    const char* title, const char* label, std::string& value, const char* label2, std::string* value2)
{
    VtDlgTemplate dialog = {nullptr, 0, title, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 247, 67,
        kAskItems, static_cast<int>(std::size(kAskItems)), "MS Sans Serif", 8};
    // A local is enough, because the call below does not return until the dialog has closed.
    Ask ask {label, &value, label2, value2};
    return DialogBoxIndirectParam(nullptr, &dialog, m_frame, &askProc, reinterpret_cast<LPARAM>(&ask)) == IDOK;
}

// Sees a pane's messages before its control does. It gives Return and Delete their meaning in the
// immediate and watch panes, offers other keys to the editor's commands, and passes the rest to
// the control's own procedure.
LRESULT CALLBACK EditorFrame::paneSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditorFrame& f = editorFrame();
    int pane = 0;
    while (pane < kPaneCount && f.m_panes[pane] != window)
        ++pane;
    // A window not among the panes has no saved procedure to call.
    if (pane == kPaneCount)
        return DefWindowProc(window, message, wParam, lParam);
    if (message == WM_KEYDOWN && pane == kPaneImmediate && wParam == VK_RETURN) {
        // The line of the caret is run; what it answers goes under it.
        DWORD start = 0, end = 0;
        CallWindowProc(
            f.m_paneProc[pane], window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const std::vector<std::string> lines = f.paneLines(kPaneImmediate);
        const int line = static_cast<int>(CallWindowProc(f.m_paneProc[pane], window, EM_LINEFROMCHAR, start, 0));
        const std::string entered
            = line >= 0 && line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)] : "";
        // To the end of that line, then a new line.
        const LRESULT lineStart
            = CallWindowProc(f.m_paneProc[pane], window, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
        // The end is worked out from the line's own text, so the answer goes under the line that
        // was run, even when the caret was in its middle or more lines follow.
        const LRESULT lineEnd = lineStart + static_cast<LRESULT>(entered.size());
        CallWindowProc(f.m_paneProc[pane], window, EM_SETSEL, static_cast<WPARAM>(lineEnd), lineEnd);
        // An empty line is not sent to the event; Return then just adds a line break.
        std::string answer = f.m_events.immediate && !entered.empty() ? f.m_events.immediate(entered) : std::string();
        std::string insert = "\r\n";
        // Running "? 1 + 2" inserts a line break, "3" and another line break, which leaves the
        // caret on a fresh line. A statement without an answer gets just the first break.
        if (!answer.empty())
            insert += answer + "\r\n";
        CallWindowProc(f.m_paneProc[pane], window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(insert.c_str()));
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    // The key press was handled above; its character would add a second line break.
    if (message == WM_CHAR && pane == kPaneImmediate && (wParam == '\r' || wParam == '\n'))
        return 0;
    // Delete removes the selected watch and Return opens it for editing. Both keys are used up
    // even when no row is selected.
    if (message == WM_KEYDOWN && pane == kPaneWatch && (wParam == VK_DELETE || wParam == VK_RETURN)) {
        const int selected = static_cast<int>(CallWindowProc(f.m_paneProc[pane], window, LB_GETCURSEL, 0, 0));
        if (selected >= 0 && f.m_events.watchChosen)
            f.m_events.watchChosen(selected, wParam == VK_DELETE);
        return 0;
    }
    if (message == WM_KEYDOWN) {
        // The editor's keys work in its panes as in its text (F8 steps on
        // from the Immediate window); Redo stays the pane's own, as do the
        // editing keys the text control keeps.
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        const UINT id = acceleratorOf(static_cast<UINT>(wParam), ctrl, shift);
        // Set anew at each key that gets this far, so a command key that makes no character cannot
        // cause a later, ordinary one to be lost.
        f.m_swallowChar = id != 0 && id != kRedoItem;
        if (f.m_swallowChar) {
            f.command(id);
            return 0;
        }
    }
    if (message == WM_CHAR && f.m_swallowChar) {
        f.m_swallowChar = false;
        return 0;
    }
    return CallWindowProc(f.m_paneProc[pane], window, message, wParam, lParam);
}

// Windows calls a plain function without an object; this hands the message on to the single frame.
LRESULT CALLBACK EditorFrame::frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return editorFrame().handle(window, message, wParam, lParam);
}

// Sees the text control's messages first: command keys become menu commands, and the rest goes to
// the control's own procedure, after which the caret's place is shown again.
LRESULT CALLBACK EditorFrame::editSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditorFrame& f = editorFrame();
    if (message == WM_KEYDOWN) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        // Ctrl+Tab is left out. A plain Tab within one line finds no command further down either
        // and reaches the control, which types it.
        if (wParam == VK_TAB && !ctrl) {
            DWORD start = 0, end = 0;
            SendMessage(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            // A selection over lines, or Shift+Tab, indents; a plain Tab types one.
            if (shift
                || SendMessage(window, EM_LINEFROMCHAR, start, 0) != SendMessage(window, EM_LINEFROMCHAR, end, 0)) {
                f.m_swallowChar = true;
                f.command(shift ? 32797 : 32796);
                return 0;
            }
        }
        if (const UINT id = acceleratorOf(static_cast<UINT>(wParam), ctrl, shift)) {
            // The character the key may also make is not typed.
            f.m_swallowChar = true;
            // The flag has to be set before this call: a command may run a message loop of its
            // own, such as a dialog or a debugger stop, and the key's character can arrive inside
            // it.
            f.command(id);
            return 0;
        }
        // An ordinary key: its character must get through, even if an earlier command key left the
        // flag set.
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

// The frame's message handler. Menu choices, keys turned into commands and calls of command() all
// meet in its WM_COMMAND case, where the event gets the first chance and carryOut() the second.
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
        // The frame itself takes no typing, so the focus goes on to the text.
        if (m_edit)
            SetFocus(m_edit);
        return 0;
    case WM_ACTIVATE:
        // The placement is also saved when the user moves to another window, not just on hiding,
        // so it is kept if the program ends with the editor open.
        if (LOWORD(wParam) == WA_INACTIVE && IsWindowVisible(window))
            SaveWindowPlacement(window, m_owner, kPlacementKey, kPlacementValue);
        break;
    case WM_INITMENUPOPUP: {
        HMENU popup = reinterpret_cast<HMENU>(wParam);
        // The menu is recognised by its first item; the other popups need no refilling.
        if (GetMenuItemID(popup, 0) == kSheetFirst)
            fillSheetMenu(popup);
        break;
    }
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by Windows itself and must be masked off
        // before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            // The event can refuse by returning false; without one, the editor just hides. If a
            // macro is stopped in the debugger, the wait in onStep notices the hidden frame and
            // lets the macro go on.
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
        // Notifications from the text control carry its window in lParam; this sets them apart
        // from a menu item with the same id.
        if (reinterpret_cast<HWND>(lParam) == m_edit && id == kEditId) {
            if (HIWORD(wParam) == EN_CHANGE && !m_settingText && m_events.edited)
                m_events.edited();
            return 0;
        }
        if (lParam && reinterpret_cast<HWND>(lParam) == m_panes[kPaneWatch]) {
            const int selected = static_cast<int>(SendMessage(m_panes[kPaneWatch], LB_GETCURSEL, 0, 0));
            // A double-click edits a watch, as Return does in paneSubclass; the false means it is
            // not to be removed.
            if (HIWORD(wParam) == LBN_DBLCLK && selected >= 0 && m_events.watchChosen)
                m_events.watchChosen(selected, false);
            return 0;
        }
        if (lParam)
            return 0; // the other panes' notifications
        if (id == kExit || id == IDCANCEL) {
            if (!m_events.hideRequested || m_events.hideRequested())
                hide();
            return 0;
        }
        const int code = codeOf(id);
        // Ids without a code are used up here without any effect.
        if (code < 0)
            return 0;
        // The event returns true when it has dealt with the code. The debugger and file commands
        // have no case in carryOut(), so without an event that takes them they do nothing.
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

// Fills the list once from the vector passed in lParam, which has to live while the dialog starts.
// OK, Cancel and closing the window all end it the same way, as there is nothing to choose.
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
