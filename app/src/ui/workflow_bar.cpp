// The floating workflow toolbar window: run mode for the user, edit mode as
// the toolbar editor's live preview.
#include "ui/workflow_bar.h"
#include "ui/dialog_items.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "model/workflow_script.h"
#include "vtbas32.h"
#include "vtsys/winctrl.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr const char* kPlacementName = "ToolbarWindowPos";
constexpr const char* kTemplateCaption = "MyToolbar";
constexpr UINT kScriptCannotLoadText = 13984; // the workflow toolbar script cannot be loaded
constexpr UINT kDragFrameTip = 14003;         // drag the blue frame around the selected button
constexpr UINT kReleaseButton = 0x401;        // a bitmap button's message: 0 releases it
constexpr int kMargin = 10;                   // around and between the buttons
constexpr int kFrameOutset = 6;               // the blue frame around the selected button

const VtDlgTemplate kToolbarTemplate = {nullptr, IDD_WORKFLOW_TOOLBAR, kTemplateCaption,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 60, 30, nullptr, 0, "MS Sans Serif", 8};

LONG hostOpen(const char* path)
{
    return VtBasicOpenToolbarScript(path);
}
LONG hostRun(const char* sub)
{
    return VtBasicRunToolbar(sub);
}
void hostClose()
{
    VtBasicCloseToolbarScript();
}
// The default host, which passes the script to the VtBasic functions.
const WorkflowScriptHost kMacroHost = {&hostOpen, &hostRun, &hostClose};

// Looked up anew at each call, so a host set by SetWorkflowScriptHost counts from the next open,
// run or close.
const WorkflowScriptHost& host()
{
    return Ui().workflowHost ? *Ui().workflowHost : kMacroHost;
}

// Clearing the path makes a second call do nothing, so every clean-up route may call this. A
// failing unlink is ignored.
void removeFile(std::string& path)
{
    if (!path.empty())
        ::unlink(path.c_str());
    path.clear();
}

} // namespace

// Null brings back the default host. Only the pointer is kept, so the host must live as long as it
// is set.
void SetWorkflowScriptHost(const WorkflowScriptHost* host)
{
    Ui().workflowHost = host;
}

CDlgToolbar::CDlgToolbar(HWND owner)
    : m_owner(owner)
{
}

// Destroying the window already removes the file through destroyed(). The second removal covers a
// script that was written but whose window never came up.
CDlgToolbar::~CDlgToolbar()
{
    Destroy();
    removeFile(scriptPath);
}

// Null for an index out of range, so a selection of -1 can be passed in without a test.
HWND CDlgToolbar::buttonWindow(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<size_t>(index)]->hwnd();
}

// Loads the definition, writes its buttons' code to a script file and opens the window on it.
// Returns 1 only if the window is still there at the end.
int CDlgToolbar::CreateWorkflowToolbarWindow(HWND parent)
{
    editMode = false;
    // A window shown before goes first (with its generated file).
    Destroy();
    // A definition is still here when an earlier call returned before making a window; otherwise
    // destroyed() has dropped it.
    if (m_owned) {
        m_owned->Reset();
        removeFile(scriptPath);
    } else {
        m_owned = std::make_unique<WorkflowToolbarDef>();
    }
    m_definition = m_owned.get();
    // Without a path the definition would ask for a file: nothing to show.
    if (toolbarPath.empty() || !m_owned->LoadWorkflowToolbar(parent, toolbarPath.c_str()))
        return 0;

    std::vector<WorkflowSub> subs;
    int n = 0;
    for (const auto& button : m_owned->buttons) {
        // The name given to the sub in the script is kept in the button, since command() later
        // runs the sub by that name. The number counts from 1.
        button->runName = WorkflowSubName(button->functionName, ++n);
        // An old-version definition supplies its stored code as it is; otherwise the button makes
        // the sub's text under the given name.
        if (m_owned->oldVersion)
            subs.push_back({button->runName, std::string(button->functionCode.begin(), button->functionCode.end())});
        else
            subs.push_back({button->runName, button->GetFunctionText(button->runName)});
    }
    std::string error;
    scriptPath = WriteWorkflowScript(toolbarPath, WorkflowScriptText(subs, m_owned->oldVersion), &error);
    // A failed write does not stop here: with an empty scriptPath, initDialog tells the user and
    // destroys the window.
    if (scriptPath.empty())
        std::fprintf(stderr, "%s: %s\n", GetAppName().c_str(), error.c_str());

    m_owner = parent;
    CreateDialogIndirectParam(AppInstance(), &kToolbarTemplate, parent,
        &ObjectDialogProc<CDlgToolbar, &CDlgToolbar::dialogProc>, reinterpret_cast<LPARAM>(this));
    // m_window, not the result of the creation call, tells whether it worked: initDialog sets it
    // and destroyed() clears it again when the script cannot be loaded. The template has no
    // WS_VISIBLE, so the window first appears here, already laid out.
    if (m_window && IsWindow(m_window))
        ShowWindow(m_window, SW_SHOW);
    return m_window && IsWindow(m_window) ? 1 : 0;
}

// Shows the caller's definition without loading or running a script. The definition is not owned
// here and must outlive its use by this object.
bool CDlgToolbar::CreateEditWindow(HWND parent, WorkflowToolbarDef* definition)
{
    // Runs while editMode still has its old value, so that a run-mode window has its placement
    // saved and its script closed by destroyed().
    Destroy();
    m_owned.reset();
    m_definition = definition;
    editMode = true;
    m_owner = parent;
    CreateDialogIndirectParam(AppInstance(), &kToolbarTemplate, parent,
        &ObjectDialogProc<CDlgToolbar, &CDlgToolbar::dialogProc>, reinterpret_cast<LPARAM>(this));
    if (m_window && IsWindow(m_window))
        ShowWindow(m_window, SW_SHOW);
    return m_window && IsWindow(m_window);
}

bool CDlgToolbar::initDialog(HWND dialog)
{
    // Set before anything else, as the layout works on m_window and WM_DESTROY is acted on only
    // for the window stored here.
    m_window = dialog;
    m_tooltip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
    // Edit mode never opens a script, and an empty path fails without asking the host.
    m_scriptLoaded = !editMode && !scriptPath.empty() && host().open(scriptPath.c_str()) != 0;
    if (!editMode && !m_scriptLoaded) {
        char caption[256] = {};
        GetWindowText(dialog, caption, sizeof caption);
        MessageBox(dialog, LoadText(kScriptCannotLoadText), caption, MB_OK | MB_ICONWARNING);
        // DestroyWindow runs destroyed() before it returns, so m_window is null again and
        // CreateWorkflowToolbarWindow reports 0.
        DestroyWindow(dialog);
        return false;
    }
    LayoutToolbarWindow();
    if (!editMode)
        RestoreWindowPlacement(dialog, GetMainWindow(), PREFERENCES_SECTION, kPlacementName);
    return true;
}

// Rebuilds all buttons, tips and the window size from the definition. It serves both the first
// showing and every change of order, so it first removes what an earlier layout left.
void CDlgToolbar::LayoutToolbarWindow()
{
    if (!m_window || !m_definition)
        return;
    if (!m_definition->title.empty())
        SetWindowText(m_window, m_definition->title.c_str());
    if (m_tooltip) {
        // The tools are identified by button handles, so they must be deleted while m_buttons
        // still holds those handles.
        for (const auto& button : m_buttons) {
            TOOLINFO ti {};
            ti.cbSize = sizeof ti;
            ti.hwnd = m_window;
            ti.uId = reinterpret_cast<UINT_PTR>(button->hwnd());
            SendMessage(m_tooltip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
        }
        TOOLINFO whole {};
        whole.cbSize = sizeof whole;
        whole.hwnd = m_window;
        whole.uId = reinterpret_cast<UINT_PTR>(m_window);
        SendMessage(m_tooltip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&whole));
    }
    m_buttons.clear();
    // Sized once before the loop, so no string moves after its buffer has been passed to
    // AddWindowTip.
    m_tips.assign(m_definition->buttons.size(), std::string());

    int y = kMargin, widest = 0, total = 0;
    for (size_t i = 0; i < m_definition->buttons.size(); ++i) {
        const CKsToolbarBtnDef& definition = *m_definition->buttons[i];
        auto button = std::make_unique<WorkflowButtonWindow>();
        button->Prepare(definition);
        button->tooltip = m_tooltip;
        if (!button->Create(m_window, kMargin, y, kWorkflowFirstButton + static_cast<int>(i)))
            continue;
        RECT r {};
        GetWindowRect(button->hwnd(), &r);
        // A bitmap button keeps the size its window was created with. Any other takes the
        // definition's size, raised to at least 1 by 1, and is resized to it.
        const int w = button->isBitmapButton() ? r.right - r.left : std::max(1, definition.width);
        const int h = button->isBitmapButton() ? r.bottom - r.top : std::max(1, definition.height);
        if (!button->isBitmapButton())
            MoveWindow(button->hwnd(), kMargin, y, w, h, TRUE);
        if (m_tooltip) {
            m_tips[i] = definition.description;
            AddWindowTip(m_tooltip, m_window, button->hwnd(), m_tips[i].data());
        }
        widest = std::max(widest, w);
        total += h;
        y += h + kMargin;
        m_buttons.push_back(std::move(button));
    }
    // In edit mode the window itself is a tool too, carrying the hint about dragging the blue
    // frame.
    if (editMode && m_tooltip) {
        m_editTip = LoadText(kDragFrameTip);
        AddWindowTip(m_tooltip, m_window, m_window, m_editTip.data());
    }
    if (m_tooltip)
        SendMessage(m_tooltip, TTM_ACTIVATE, TRUE, 0);

    const int count = static_cast<int>(m_buttons.size());
    // Buttons of 80 by 24 and 60 by 30 start at y 10 and 44. The width is then 80 + 20 plus two
    // dialog frames, the height 54 + 20 + 20 plus the caption and one frame.
    const int width = widest + 2 * GetSystemMetrics(SM_CXDLGFRAME) + 2 * kMargin;
    const int height
        = total + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME) + kMargin * count + 2 * kMargin;
    SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Both values refer to the buttons just replaced, so a caller that wants a selection must set
    // it again after the layout.
    pressedId = 0;
    selected = -1;
    if (editMode)
        InvalidateRect(m_window, nullptr, TRUE);
    else
        RefreshToolbarButtons();
}

// Enabling follows the program's state in run mode only; edit mode leaves the buttons as they were
// created.
void CDlgToolbar::RefreshToolbarButtons()
{
    if (editMode)
        return;
    for (const auto& button : m_buttons)
        button->UpdateEnable();
}

void CDlgToolbar::SelectToolbarButton(int index)
{
    if (!editMode)
        return;
    // An index out of range clears the selection: with three buttons, both 3 and -1 give -1. The
    // blue frame itself is worked out in paint().
    selected = index >= 0 && index < static_cast<int>(m_buttons.size()) ? index : -1;
    if (m_window)
        InvalidateRect(m_window, nullptr, TRUE);
}

// The clean-up is in destroyed(), which WM_DESTROY reaches before DestroyWindow returns. Calling
// this without a window does nothing.
void CDlgToolbar::Destroy()
{
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    m_window = nullptr;
}

void CDlgToolbar::destroyed()
{
    if (!editMode) {
        // The window still exists during WM_DESTROY, so its placement can be read here. The host
        // closes the script before its file is removed further down.
        SaveWindowPlacement(m_window, GetMainWindow(), PREFERENCES_SECTION, kPlacementName);
        if (m_scriptLoaded)
            host().close();
        m_scriptLoaded = false;
    }
    if (dragging && GetCapture() == m_window)
        ReleaseCapture();
    dragging = false;
    dropZones.clear();
    dropZone = -1;
    removeFile(scriptPath);
    m_buttons.clear();
    // The definition is dropped only in run mode, where it is our own; in edit mode the pointer to
    // the caller's definition stays.
    if (!editMode) {
        m_owned.reset();
        m_definition = nullptr;
    }
    m_tooltip = nullptr; // owned by the window: destroyed with it
    m_window = nullptr;
}

// In the client coordinates of the toolbar, as painting and mouse tests need them; an empty
// rectangle if there is no such button.
RECT CDlgToolbar::buttonRect(int index) const
{
    RECT r {};
    if (HWND button = buttonWindow(index)) {
        GetWindowRect(button, &r);
        MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

void CDlgToolbar::command(int id)
{
    const int index = id - kWorkflowFirstButton;
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return;
    WorkflowButtonWindow& button = *m_buttons[static_cast<size_t>(index)];
    if (button.mode >= 0)
        return; // only macro buttons act
    // The two kinds of button are released by different messages; BM_SETSTATE with 0 lifts a
    // standard button.
    auto release = [](WorkflowButtonWindow& b) {
        SendMessage(b.hwnd(), b.isBitmapButton() ? kReleaseButton : BM_SETSTATE, 0, 0);
    };
    // Edit mode runs nothing: the button pressed before is released, the owner is told by a posted
    // WM_COMMAND with the button's id, and the id is remembered for the next press.
    if (editMode) {
        const int previous = pressedId - kWorkflowFirstButton;
        if (pressedId && previous >= 0 && previous < static_cast<int>(m_buttons.size()))
            release(*m_buttons[static_cast<size_t>(previous)]);
        if (HWND parent = m_owner ? m_owner : GetParent(m_window))
            PostMessage(parent, WM_COMMAND, static_cast<WPARAM>(id), 0);
        pressedId = id;
        return;
    }
    // The run may close this window (a macro that hides the toolbar): the
    // button is released only when it is still there.
    const std::string sub = button.runName;
    // Name and handle are copied out first, since `button` may refer to a destroyed object once
    // the run returns.
    HWND window = button.hwnd();
    host().run(sub.c_str());
    // A macro may also have rebuilt the toolbar, so the index must still lead to the same window
    // before the button is touched.
    if (IsWindow(window) && index < static_cast<int>(m_buttons.size())
        && m_buttons[static_cast<size_t>(index)]->hwnd() == window)
        release(*m_buttons[static_cast<size_t>(index)]);
}

void CDlgToolbar::paint(HDC dc)
{
    if (!editMode)
        return;
    // The frame is worked out again at each paint and kept, because beginDrag uses it as the area
    // where a drag can start. It stays empty without a selection.
    SetRectEmpty(&selectionFrame);
    if (buttonWindow(selected)) {
        selectionFrame = buttonRect(selected);
        // A button from (10, 10) to (90, 34) gets a frame from (4, 4) to (96, 40); the button
        // covers the middle, so a blue border remains.
        InflateRect(&selectionFrame, kFrameOutset, kFrameOutset);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &selectionFrame, blue);
        DeleteObject(blue);
    }
    if (dropZone >= 0 && dropZone < static_cast<int>(dropZones.size())) {
        const RECT& z = dropZones[static_cast<size_t>(dropZone)];
        // Marks the drop place by a line with an arrowhead at each end, halfway down the gap: a
        // zone from 34 to 44 has it at 39.
        const int mid = (z.top + z.bottom) / 2;
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        MoveToEx(dc, z.left + 4, mid, nullptr);
        LineTo(dc, z.right - 6, mid);
        const POINT left[3] = {{z.left + 4, mid - 3}, {z.left + 4, mid + 3}, {z.left + 9, mid}};
        const POINT right[3] = {{z.right - 4, mid - 3}, {z.right - 4, mid + 3}, {z.right - 9, mid}};
        Polygon(dc, left, 3);
        Polygon(dc, right, 3);
        // The old objects go back first, as a pen must not be deleted while it is selected into a
        // device context.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

void CDlgToolbar::beginDrag(POINT at)
{
    const int count = static_cast<int>(m_buttons.size());
    // A drag needs edit mode, a second button to change places with, a selection, and a press
    // inside the frame last painted.
    if (!editMode || count <= 1 || selected < 0 || !PtInRect(&selectionFrame, at))
        return;
    dragging = true;
    SetCursor(LoadCursor(nullptr, IDC_SIZENS));
    // With the capture, moves and the button's release still arrive when the mouse leaves the
    // window.
    SetCapture(m_window);
    RECT client {};
    GetClientRect(m_window, &client);
    dropZones.clear();
    if (selected != 0)
        dropZones.push_back({client.left, client.top, client.right, buttonRect(0).top});
    for (int i = 0; i < count; ++i) {
        // The gaps right above and below the selection get no zone, since a drop there would move
        // nothing. With four buttons and button 1 selected, the zones are above 0, below 2 and
        // below 3.
        if (i == selected || i == selected - 1)
            continue;
        const int top = buttonRect(i).bottom;
        const int bottom = i + 1 < count ? buttonRect(i + 1).top : client.bottom;
        dropZones.push_back({client.left, top, client.right, bottom});
    }
    dropZone = -1;
}

void CDlgToolbar::dragTo(POINT at)
{
    int over = -1;
    for (size_t i = 0; i < dropZones.size(); ++i)
        if (PtInRect(&dropZones[i], at))
            over = static_cast<int>(i);
    // Moving within one zone repaints nothing. On a change both the old and the new zone are
    // invalidated, so that the mark vanishes from one and appears in the other.
    if (over == dropZone)
        return;
    if (dropZone >= 0)
        InvalidateRect(m_window, &dropZones[static_cast<size_t>(dropZone)], TRUE);
    dropZone = over;
    if (dropZone >= 0)
        InvalidateRect(m_window, &dropZones[static_cast<size_t>(dropZone)], TRUE);
}

void CDlgToolbar::drop()
{
    ReleaseCapture();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (dropZone >= 0 && m_definition) {
        // The zones are counted from the top; one below the selection
        // leaves the selection's own place empty above it.
        const RECT zone = dropZones[static_cast<size_t>(dropZone)];
        // `to` is the button's index after the move. With four buttons and button 1 selected,
        // zones 0, 1 and 2 give 0, 2 and 3, because the two lower zones skip the selection's own
        // place.
        const int to = dropZone + (zone.top >= buttonRect(selected).bottom ? 1 : 0);
        m_definition->MoveButton(selected, to);
        dragging = false;
        dropZones.clear();
        dropZone = -1; // the zones belong to the layout that goes
        // The definition already has the new order, so the layout just follows it. The layout
        // clears the selection, which is why the moved button is selected again afterwards.
        LayoutToolbarWindow();
        SelectToolbarButton(to);
    }
    dragging = false;
    dropZones.clear();
    dropZone = -1;
    InvalidateRect(m_window, nullptr, TRUE);
}

INT_PTR CDlgToolbar::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tool-tip control hears the mouse (not the double clicks of the
    // left and right buttons) before the dialog handles it.
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK && message != WM_LBUTTONDBLCLK
        && message != WM_RBUTTONDBLCLK && m_tooltip) {
        RelayToTooltip(m_tooltip, dialog, message, wParam, lParam);
    }
    // The cast to a signed type matters during a drag: with the capture held, a point left of or
    // above the client area has negative coordinates, such as 0xFFFB for -5.
    const POINT at {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    switch (message) {
    case WM_INITDIALOG:
        initDialog(dialog);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDCANCEL) {
            DestroyWindow(dialog);
            return TRUE;
        }
        if (id >= kWorkflowFirstButton)
            command(id);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_PAINT: {
        // BeginPaint and EndPaint are needed in run mode too, where paint() draws nothing: they
        // validate the window, which would otherwise keep getting WM_PAINT.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        paint(dc);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_LBUTTONDOWN:
        beginDrag(at);
        return TRUE;
    case WM_MOUSEMOVE:
        if (dragging)
            dragTo(at);
        return TRUE;
    case WM_LBUTTONUP:
        if (dragging)
            drop();
        return TRUE;
    case WM_DESTROY:
        // Only the window this object currently holds may reset its state.
        if (dialog == m_window)
            destroyed();
        return FALSE;
    default:
        return FALSE;
    }
}

CDlgToolbar& MainFloatingToolbar()
{
    // Lives as long as the program: its window goes with the main window,
    // and with it the generated file.
    static CDlgToolbar* bar = new CDlgToolbar;
    return *bar;
}

// Asking creates the toolbar object if need be, but no window.
bool FloatingToolbarExists()
{
    HWND window = MainFloatingToolbar().hwnd();
    return window && IsWindow(window);
}

void ShowFloatingToolbar(HWND mainWindow, int show)
{
    CDlgToolbar& bar = MainFloatingToolbar();
    if (show) {
        // The path must be set first, as CreateWorkflowToolbarWindow reads it from the object. The
        // statement below is recorded whether or not a window came up, with any nonzero `show`
        // written as 1.
        bar.toolbarPath = programSettings().currentToolbar;
        bar.CreateWorkflowToolbarWindow(mainWindow);
    } else {
        bar.Destroy();
    }
    RecordStatement("VtToolbarShow(%d)", show ? 1 : 0);
}
