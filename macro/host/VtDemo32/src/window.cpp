// The macro player's windows: the player window with its macro list and its
// tip, the Playing window, and the choice of one overview page.
#include "player.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <cstdio>
#include <utility>

// Turns clicks in the player's dialogs into calls on the task and shows the task's state in
// return. The windows keep almost nothing themselves: filter, options and macro entries belong to
// DemoTask, and list rows and filter rows carry their entry index or category number as item data.
// A new folder or filter therefore needs the boxes filled first and refresh() after, since
// refresh() reads the selection and looks up the filter by that item data. Playing goes back to
// the task, which shows the small halt window and asks it before each macro whether to stop.
VT_EXPORT LONG VtAppSet(LONG attribute, LONG value);

namespace vtdemo {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Some styles here are relied on by the code below. LBS_NOTIFY brings the selection and
// double-click messages, LBS_EXTENDEDSEL lets LB_GETSELCOUNT and LB_GETSELITEMS work, and without
// LBS_SORT the rows keep the order of the task's entries. Items with id -1 are never addressed
// again.
const VtDlgItem kPlayerItems[] = {
    {-1, "STATIC", "Macros:", kChild | SS_LEFT, 0, 7, 6, 100, 9},
    {kMacroList, "LISTBOX", "",
        kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT, 0, 7, 16,
        130, 118},
    {-1, "STATIC", "Description:", kChild | SS_LEFT, 0, 145, 6, 100, 9},
    {kDescriptionBox, "EDIT", "", kChild | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 145,
        16, 150, 78},
    {kMacroFileText, "STATIC", "", kChild | SS_LEFT, 0, 145, 97, 150, 9},
    {kLoopCheck, "BUTTON", "Loop Macros", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 145, 110, 150, 10},
    {kWaitCheck, "BUTTON", "Stop for user response", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 145, 122, 150, 10},
    {kStartupCheck, "BUTTON", "Show on Startup", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 145, 134, 150, 10},
    {kShowOverviewButton, "BUTTON", "Show Overview", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 158, 62, 14},
    {kBrowseButton, "BUTTON", "Browse...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 75, 158, 62, 14},
    {kPlayButton, "BUTTON", "Play", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 180, 158, 55, 14},
    {kDoneButton, "BUTTON", "Done", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 240, 158, 55, 14},
    // Last, so that the room its list takes below its field lies over the
    // controls under it.
    {kFilterBox, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 7, 138, 130, 90},
};

// The style has no WS_VISIBLE, so the window stays hidden until it is shown explicitly. The size
// follows from the items: Done ends at 240 + 55 = 295 across and 158 + 14 = 172 down, and a margin
// of 7 gives 302 by 179.
const VtDlgTemplate kPlayerTemplate
    = {nullptr, kPlayerDialog, "Macro Player", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 302, 179,
        kPlayerItems, static_cast<int>(sizeof kPlayerItems / sizeof kPlayerItems[0]), "MS Sans Serif", 8};

const VtDlgItem kPlayingItems[] = {
    {-1, "STATIC", "Playing:", kChild | SS_LEFT, 0, 7, 7, 40, 9},
    {kPlayingText, "STATIC", "", kChild | SS_LEFT, 0, 7, 18, 180, 9},
    {kHaltButton, "BUTTON", "Halt Macros...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 62, 32, 70, 14},
};

// Without WS_SYSMENU there is no close box, and the class leaves onOK and onCancel empty, so for
// the user the Halt button is the one way to dismiss this window.
const VtDlgTemplate kPlayingTemplate = {nullptr, kPlayingDialog, "Macro Player", WS_POPUP | WS_CAPTION, 0, 0, 194, 53,
    kPlayingItems, static_cast<int>(sizeof kPlayingItems / sizeof kPlayingItems[0]), "MS Sans Serif", 8};

const VtDlgItem kSelectItems[] = {
    {kOverviewPrompt, "STATIC", "", kChild | SS_LEFT, 0, 7, 7, 200, 28},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 100, 58, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 157, 58, 50, 14},
    {kOverviewChoice, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 7, 38, 200, 80},
};

const VtDlgTemplate kSelectTemplate
    = {nullptr, kSelectOverviewDialog, "Select overview", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 214,
        79, kSelectItems, static_cast<int>(sizeof kSelectItems / sizeof kSelectItems[0]), "MS Sans Serif", 8};

// The macro list hands its mouse to its tip, whose text names the item
// under the pointer.
struct TipList {
    // The list box's own procedure, which gets every message after the tip has had its share.
    WNDPROC previous = nullptr;
    // Not owned here: the player window creates the tip as its own popup, and the two go together.
    HWND tip = nullptr;
    // The text last given to the tip. It spares an update while the pointer stays on one row, and
    // its buffer is what the update message points to.
    std::string shown;
};

// Replaces the list box's procedure, finding its TipList in the window's user data. It adds to the
// list's behaviour and swallows nothing while that record is there.
LRESULT CALLBACK tipListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* tipList = reinterpret_cast<TipList*>(GetWindowLongPtr(list, GWLP_USERDATA));
    if (!tipList)
        return DefWindowProc(list, msg, wParam, lParam);
    const WNDPROC previous = tipList->previous;
    // The tool is registered without TTF_SUBCLASS, so the tip sees no mouse traffic unless it is
    // relayed. The range runs from mouse move to middle button up; left and right double clicks
    // within it are left out.
    if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONUP && msg != WM_LBUTTONDBLCLK && msg != WM_RBUTTONDBLCLK
        && tipList->tip) {
        MSG relayed {list, msg, wParam, lParam, 0, {}};
        SendMessage(tipList->tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
        if (msg == WM_MOUSEMOVE) {
            // The lParam of a mouse move already holds client coordinates packed as this message
            // wants them. The answer has the nearest row in its low word and a nonzero high word
            // when the point lies outside the client area, in which case the general text stays.
            const LRESULT at = SendMessage(list, LB_ITEMFROMPOINT, 0, lParam);
            std::string text = DemoText(1015);
            const int index = LOWORD(at);
            if (HIWORD(at) == 0 && index >= 0) {
                char item[kPathCapacity] = {};
                const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
                // LB_GETTEXT writes without a limit, so the length is tested first: 259 bytes fit
                // with their terminator, 260 do not and leave the general text. An invalid row, as
                // in an empty list, answers -1 and is turned away here too.
                if (length >= 0 && static_cast<size_t>(length) < sizeof item) {
                    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item));
                    text = item;
                }
            }
            if (text != tipList->shown) {
                tipList->shown = text;
                // The window and id must equal those given with TTM_ADDTOOL in onInitDialog, as
                // together they identify the tool whose text changes.
                TOOLINFO info {};
                info.cbSize = TTTOOLINFOA_V1_SIZE;
                info.hwnd = list;
                info.uId = kMacroList;
                info.lpszText = tipList->shown.data();
                SendMessage(tipList->tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
            }
        }
    }
    // This is the last message a window gets, so the record is freed here. The old procedure and
    // empty user data go back first, and the call below uses the local copy of the procedure
    // because tipList no longer exists by then.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtr(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        SetWindowLongPtr(list, GWLP_USERDATA, 0);
        delete tipList;
    }
    return CallWindowProc(previous, list, msg, wParam, lParam);
}

// The player's check boxes and the task's settings they show.
constexpr std::pair<int, int DemoTask::*> kCheckBoxes[] = {
    {kLoopCheck, &DemoTask::loop},
    {kWaitCheck, &DemoTask::wait},
    {kStartupCheck, &DemoTask::showOnStartup},
};

} // namespace

// ---- The player window ----

PlayerWindow::PlayerWindow(DemoTask& task, HWND parent)
    : CkTaskDlg(&kPlayerTemplate, parent, nullptr)
    , m_task(task)
{
    // OnShowTaskDlg makes this object with new and the task only destroys its window, so the
    // object has to delete itself when the window goes.
    setAutoDelete(true);
}

// Prepares the tip once, then fills the controls. Both fills come before refresh(), which selects
// the filter row by searching what fillFilter() has put there.
bool PlayerWindow::onInitDialog()
{
    CkTaskDlg::onInitDialog();
    HWND list = item(kMacroList);
    if (!m_tip) {
        m_tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
            0, m_hwnd, nullptr, nullptr, nullptr);
        if (m_tip && list) {
            TOOLINFO info {};
            info.cbSize = TTTOOLINFOA_V1_SIZE;
            info.hwnd = list;
            info.uId = kMacroList;
            // The tip's area is taken once; the window has no sizing border, so the list keeps its
            // size.
            GetClientRect(list, &info.rect);
            info.lpszText = const_cast<char*>(DemoText(1015));
            SendMessage(m_tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
            SendMessage(m_tip, TTM_ACTIVATE, TRUE, 0);
            auto* tipList = new TipList;
            tipList->tip = m_tip;
            tipList->shown = DemoText(1015);
            // The record goes in before the procedure is exchanged, so that tipListProc finds it
            // from its first message on. The exchange returns the former procedure, which is kept
            // for forwarding and for the final restore.
            SetWindowLongPtr(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tipList));
            tipList->previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&tipListProc)));
        }
    }
    EnableWindow(item(kShowOverviewButton), m_task.hasOverviewPage());
    fillList();
    fillFilter();
    refresh();
    return true;
}

// Rebuilds the list from the entries that match the filter, which also drops the selection. The
// demos filter takes every category but the macro tools; other filters need an exact match. Each
// row stores its entry index: with entries of display, tools, display under the demos filter, rows
// 0 and 1 carry 0 and 2.
void PlayerWindow::fillList()
{
    HWND list = item(kMacroList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    const auto& entries = m_task.lists.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t category = entries[i].category;
        if (category != m_task.filter && !(m_task.filter == kCategoryDemos && category != kCategoryMacroTools))
            continue;
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entries[i].macroName.c_str()));
        if (at >= 0)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
}

// Rebuilds the filter choices, each with its category number as item data. The lists' own
// categories are numbered downwards from -1 (the first is -1, the second -2), which keeps them
// apart from the built-in numbers and is the form userCategory() takes in refresh().
void PlayerWindow::fillFilter()
{
    HWND box = item(kFilterBox);
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    const auto add = [box](const char* text, int data) {
        const LRESULT at = SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at >= 0)
            SendMessage(box, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
    };
    add(DemoText(1012), kCategoryDemos);
    add(DemoText(1009), kCategoryBiological);
    add(DemoText(1010), kCategoryIndustrial);
    add(DemoText(1011), kCategoryDisplay);
    const auto& categories = m_task.lists.categories;
    for (size_t i = 0; i < categories.size(); ++i)
        add(categories[i].name.c_str(), -static_cast<int>(i + 1));
    add(DemoText(1013), kCategoryMacroTools);
    AdjustComboBoxSize(box);
}

// Translates selected rows into entry indices through the item data, since a row number differs
// from an entry index once the filter hides something. No selection, or an error answer below
// zero, gives an empty vector.
std::vector<int> PlayerWindow::selectedEntries() const
{
    HWND list = item(kMacroList);
    const LRESULT count = SendMessage(list, LB_GETSELCOUNT, 0, 0);
    std::vector<int> out;
    if (count <= 0)
        return out;
    std::vector<int> items(static_cast<size_t>(count));
    const LRESULT got
        = SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(items.data()));
    // Reads no further than both the count asked for and the number really delivered.
    for (LRESULT i = 0; i < got && i < count; ++i)
        out.push_back(
            static_cast<int>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(items[static_cast<size_t>(i)]), 0)));
    return out;
}

// Brings the controls in line with the selection and the task's settings. One selected macro shows
// its own description and file; none or several show the text of the current filter. It changes no
// setting, so it may be called after any change.
void PlayerWindow::refresh()
{
    const std::vector<int> selected = selectedEntries();
    const auto& entries = m_task.lists.entries;
    // The item data is a plain number and the entries can be reloaded, so the index is checked
    // before use.
    if (selected.size() == 1 && selected[0] >= 0 && static_cast<size_t>(selected[0]) < entries.size()) {
        const MacroPlayEntry& e = entries[static_cast<size_t>(selected[0])];
        setItemText(kDescriptionBox, e.description);
        // The eight extra bytes make room for the "In: " prefix: a name of 259 bytes needs 4 + 259
        // + 1 = 264 of the 268. Anything longer is cut by snprintf.
        char text[kPathCapacity + 8];
        std::snprintf(text, sizeof text, DemoText(1016), e.macroFile.c_str());
        setItemText(kMacroFileText, text);
    } else {
        std::string description;
        const int f = m_task.filter;
        // Indexed by the filter number from 0 to 4; filter 3, for instance, gives text 1007,
        // "Demonstration macros". A change to the category numbers must be followed here.
        static constexpr int kFilterTexts[] = {1004, 1005, 1006, 1007, 1014};
        if (f >= 0 && f <= 4) {
            description = DemoText(kFilterTexts[f]);
        } else if (f < 0) {
            const MacroCategory* c = m_task.lists.userCategory(f);
            description = c ? c->text : DemoText(1019);
        } else {
            // A filter of a number beyond the built-in ones has no text of
            // its own.
            description = DemoText(1019);
        }
        setItemText(kDescriptionBox, description);
        setItemText(kMacroFileText, "");
    }
    EnableWindow(item(kPlayButton), !selected.empty());
    for (const auto& [id, setting] : kCheckBoxes)
        check(id, m_task.*setting != 0);
    HWND box = item(kFilterBox);
    const LRESULT count = SendMessage(box, CB_GETCOUNT, 0, 0);
    // Stays -1 when no row carries the filter, as can happen with a saved filter whose category is
    // not in the current lists. CB_SETCURSEL with -1 then leaves the box without a choice.
    LRESULT chosen = -1;
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<int>(SendMessage(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == m_task.filter)
            chosen = i;
    SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    EnableWindow(item(kShowOverviewButton), m_task.hasOverviewPage());
}

// Routes the controls' notifications to the task. Commands not handled here go on to the base
// class.
bool PlayerWindow::onCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kMacroList:
        if (code == LBN_SELCHANGE)
            refresh();
        else if (code == LBN_DBLCLK)
            m_task.playSelection();
        return true;
    case kLoopCheck:
    case kWaitCheck:
    case kStartupCheck:
        // The boxes are automatic, so the mark has already changed when the click arrives and only
        // needs copying into the matching setting. The settings file is written later, by the
        // task's destructor.
        for (const auto& [box, setting] : kCheckBoxes)
            if (box == id)
                m_task.*setting = isChecked(id) ? 1 : 0;
        refresh();
        return true;
    case kFilterBox:
        if (code == CBN_SELCHANGE) {
            HWND box = item(kFilterBox);
            const LRESULT at = SendMessage(box, CB_GETCURSEL, 0, 0);
            if (at >= 0)
                m_task.filter = static_cast<int>(SendMessage(box, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
            // Refilling drops the old selection, so the refresh that follows shows the category's
            // text and disables Play.
            fillList();
            refresh();
        }
        return true;
    case kBrowseButton:
        // No text means the user picks the folder in the file dialog. The task then calls back to
        // refill and refresh this window.
        m_task.setListFolder(nullptr);
        return true;
    case kShowOverviewButton:
        m_task.showOverview();
        return true;
    case kPlayButton:
        m_task.playSelection();
        return true;
    case kDoneButton:
        // The player goes as a macro would make it go (and records so).
        VtAppSet(54, 0);
        VtDemoShow(0);
        cleanUp();
        return true;
    case IDCANCEL:
        PfxRecordFunction("VtDemoShow(0)");
        // Hiding instead of ending the dialog keeps the window, its lists and its selection for
        // the next show. The line recorded above stands in for the command, which is not called on
        // this path.
        ShowWindow(m_hwnd, SW_HIDE);
        return true;
    default:
        return CkTaskDlg::onCommand(wParam, lParam);
    }
}

LRESULT PlayerWindow::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ACTIVATE)
        TakeFrontWhenActivated(wParam, m_task.GetClientId());
    // Answered without the default handling, which would destroy the window; the close box only
    // hides it.
    if (msg == WM_CLOSE) {
        PfxRecordFunction("VtDemoShow(0)");
        ShowWindow(m_hwnd, SW_HIDE);
        return 0;
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

// Runs after Done and again when the window is destroyed, so it must bear being repeated.
void PlayerWindow::cleanUp()
{
    PfxSendPluginMessage(REQ_SET_FRONT_WINDOW, 0);
    PfxSendPluginMessage(REQ_SET_ACTIVE_SLOT, static_cast<LPARAM>(-1));
    VtAppSet(54, 0);
}

// The task's pointer is cleared here because the object deletes itself after its window; later
// code tests that pointer before using it. The task must still exist at this point, which its
// destructor ensures by destroying the window first.
void PlayerWindow::OnDestroy()
{
    CkTaskDlg::OnDestroy();
    cleanUp();
    m_task.windowGone();
}

// ---- The Playing window ----

PlayingWindow::PlayingWindow(HWND parent)
    : appfw::Dialog(&kPlayingTemplate, parent, nullptr)
    , m_mainWindow(PfxMainWindow())
{
}

// The stored position is applied while the window is still hidden, so it does not jump on screen.
void PlayingWindow::showPlaying()
{
    RestoreWindowPlacement(m_hwnd, m_mainWindow, kSection, "HaltWindow");
    ShowWindow(m_hwnd, SW_SHOW);
}

// Saves the position and hides, but only from the visible state. After a halt the window is
// already hidden, so the call at the end of the run does nothing and the position is saved once.
void PlayingWindow::hidePlaying()
{
    if (!m_hwnd || !IsWindowVisible(m_hwnd))
        return;
    SaveWindowPlacement(m_hwnd, m_mainWindow, kSection, "HaltWindow");
    ShowWindow(m_hwnd, SW_HIDE);
}

bool PlayingWindow::onCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kHaltButton) {
        // Only a mark: the running macro goes on to its end, and playSelection() looks at the mark
        // before it starts the next. It is never reset, as each run makes a new window object.
        m_halted = true;
        hidePlaying();
        return true;
    }
    return appfw::Dialog::onCommand(wParam, lParam);
}

// ---- The choice of one overview ----

namespace {

// Asks for one title from a list. The box is not sorted, so a row's position is also the index in
// the titles passed in.
class SelectOverviewDialog : public appfw::Dialog {
public:
    SelectOverviewDialog(HWND owner, const std::string& caption, const std::vector<std::string>& titles)
        : appfw::Dialog(&kSelectTemplate, owner, nullptr)
        , m_caption(caption)
        , m_titles(titles)
    {
    }
    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        char text[512];
        // A very long caption cuts the end of the prompt and cannot overrun the buffer.
        std::snprintf(text, sizeof text,
            "%s is unable to create an HTML page combining the overviews installed. Please select an overview to "
            "view:",
            m_caption.c_str());
        setItemText(kOverviewPrompt, text);
        HWND box = item(kOverviewChoice);
        for (const std::string& t : m_titles)
            SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        AdjustComboBoxSize(box);
        SendMessage(box, CB_SETCURSEL, 0, 0);
        return true;
    }
    void onOK() override
    {
        // The choice is read before the base class ends the dialog, while the box can still
        // answer.
        selected = static_cast<int>(SendMessage(item(kOverviewChoice), CB_GETCURSEL, 0, 0));
        appfw::Dialog::onOK();
    }
    int selected = -1;

private:
    std::string m_caption;
    std::vector<std::string> m_titles;
};

} // namespace

// Runs the dialog to its end and returns an index into titles. With no titles at all, OK also
// gives -1, because the box then reports no selection.
int ChooseOverview(HWND owner, const std::string& caption, const std::vector<std::string>& titles)
{
    SelectOverviewDialog dialog(owner, caption, titles);
    if (dialog.doModal() != IDOK)
        return -1;
    return dialog.selected;
}

} // namespace vtdemo
