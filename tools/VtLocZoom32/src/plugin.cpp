// The local zoom: a small window that shows the image under the mouse
// magnified (10 % to 1600 %), with a cross on the pixel under the pointer
// when asked.  The tool object and the task are the kit's; the task follows
// the mouse over every image window, the window keeps the view's state and
// records what the user changes.  Macro commands 10010-10080 come through
// MacroExecFunction1; the report object offers a text and a picture item.
#include "view.h"

#include "kspfx/dialogitems.h"
#include "kspfx/kspfx.h"
#include "kspfx/reportobject.h"
#include "kspfx/taskmenu.h"
#include "kspfx/tool.h"
#include "vtloczoom32_macro.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtrpt32.h"

#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// Shows the image under the mouse enlarged in a popup and lets the menu, macros and a report
// library drive it. Messages of the image windows reach the task's OnTaskMessage, which turns a
// mouse position into an image point and hands it to the window; the window stores it and works
// out the geometry again before it paints. The window lives from the moment the task makes it
// until its own OnDestroy, which saves the settings and clears the task's pointer, so callers ask
// the task for it and expect null. What the user changes is recorded as statements that the
// command handlers can replay, while quiet flags keep sizes and moves made by commands out of the
// record.
PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

namespace loczoom {
namespace {

constexpr const char* kTaskName = "VtLocZoom32";
constexpr const char* kSection = "LocalZoom";
constexpr int kHelpTopic = 145;
constexpr int kZoomAttribute = 100;
constexpr int kCrossAttribute = 101;
constexpr int kExistsAttribute = 102;
// The answer of VtLocZoomSetPos when no image is active, distinct from the codes for bad arguments
// and for a window that cannot be made.
constexpr int kNoActiveImage = -1000;
constexpr int kDefaultEntry = 3; // 100 %

enum : int {
    kDialogId = 10,
    kImageArea = 101,
    kZoomList = 1000,
    kCrossBox = 1001,
};

// Places are in dialog units. In the 124 x 128 template the view ends at 4 + 116 = 120 and 20 +
// 104 = 124, which leaves 4 units at the right and at the bottom; onInitDialog measures these
// margins in pixels and fitImageArea keeps them.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "Zoom:", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 4, 6, 26, 8},
    {kCrossBox, "BUTTON", "Cross", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 84, 5, 36, 10},
    // The view's place: drawn by the window, so the control itself is
    // never shown.
    {kImageArea, "STATIC", "Image", WS_CHILD | SS_LEFT, 0, 4, 20, 116, 104},
    // Last, so that its dropped list lies over the view.
    {kZoomList, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 30, 4, 50, 120},
};

// There is no WS_VISIBLE, so a window made for a command stays hidden until OnShowTaskDlg shows
// it. WS_THICKFRAME lets the user size it, which arrives as WM_SIZE.
const VtDlgTemplate kTemplate
    = {nullptr, kDialogId, "ローカルズーム", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 124, 128, kItems,
        static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

class LocZoomTask;

// Sets a flag for the time of a change the window makes itself, so that
// its notification is not recorded as the user's.
class Quiet {
public:
    explicit Quiet(bool& flag)
        : m_flag(flag)
        , m_was(flag)
    {
        m_flag = true;
    }
    // Puts back the earlier value instead of false, so a Quiet inside another one, or one used
    // before made(), does not end the silence early. It also matters when the size or place did
    // not change: no message comes then to clear the flag, and the user's next change must still
    // be recorded.
    ~Quiet() { m_flag = m_was; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    // A reference to the window's own flag, so a Quiet must not outlive the window.
    bool& m_flag;
    bool m_was;
};

class ZoomWindow : public CkTaskDlg {
public:
    ZoomWindow(LocZoomTask& task, HWND parent);

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    // Enter leaves the window open, while Escape takes the same way as the close box and so is
    // recorded.
    void onOK() override { }
    void onCancel() override { close(); }
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The image of `window` shown centred at image point `centre`.
    void show(HWND window, CORIMG image, POINT centre);
    // The shown image forgotten when it is the one of `window` (or is
    // `image`); the view turns grey.
    void forget(HWND window, CORIMG image);
    // The stored image, or -1 for none. It is not checked against its window here; liveImage does
    // that before the image is read.
    CORIMG image() const { return m_image; }
    POINT centre() const { return m_centre; }
    int percent() const { return m_percent; }
    bool cross() const { return m_cross; }
    // False (nothing changed) for a percentage not in the list.
    bool setPercent(int percent);
    void setCross(bool on);
    void refresh();
    // Outer size and top-left corner as the commands set them, not
    // recorded.
    void resizeTo(int width, int height);
    void moveTo(int x, int y);
    // Records "VtLocZoomShow(0)" and destroys the window.
    void close();
    // The client size (for the report picture).
    SIZE clientSize() const;
    // The window was made: its own moves and sizes are the user's from now.
    void made()
    {
        // The handlers of WM_SIZE and WM_MOVE clear these flags too, but a window that got no such
        // message while it was made would still hold them set, and the user's first change would
        // be lost.
        m_quietSize = false;
        m_quietMove = false;
    }

protected:
    void OnDestroy() override;

private:
    RECT imageArea() const;
    // The shown image, forgotten first when its window no longer shows it.
    CORIMG liveImage();
    // Sets m_geometry from the area, zoom, centre and image size, or to an empty Geometry when
    // there is no readable image.
    void recompute();
    void paint(HDC dc);
    void fitImageArea();

    // The task outlives the window: OnDestroy still calls it for the main window and to clear its
    // pointer.
    LocZoomTask& m_task;
    bool m_cross = false;
    int m_percent = 100;
    // -1 means that no image is shown. It is set and cleared together with m_imageWindow, as
    // liveImage compares the two.
    CORIMG m_image = -1;
    HWND m_imageWindow = nullptr;
    POINT m_centre {};
    Geometry m_geometry;
    // While set, the next WM_SIZE or WM_MOVE is not recorded; both start set because making the
    // window can send these messages.
    bool m_quietSize = true;
    bool m_quietMove = true;
    // Pixels between the view and the client's right and bottom edges, measured once in
    // onInitDialog.
    int m_rightMargin = 0;
    int m_bottomMargin = 0;
};

class LocZoomTask : public CkPluginTask {
public:
    explicit LocZoomTask(HWND mainWindow);
    ~LocZoomTask() override;

    BOOL OnShowTaskDlg(BOOL show) override;
    // The window, made hidden when there is none and `make`; null when it
    // cannot be had.
    ZoomWindow* window(bool make);
    // Called from the window's OnDestroy; without it the task would go on using a window that is
    // gone, and window(true) would never make a new one.
    void windowGone() { m_window = nullptr; }

private:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    ZoomWindow* m_window = nullptr;
};

// The library's tool object: the kit's tool of one task, with the report
// object besides.
class LocZoomTool : public pfx::TaskTool<LocZoomTask> {
public:
    ~LocZoomTool() override;

    int menu(const pfx::MenuCall& call) override;
    // The report object, registered once while the library is loaded.
    void registerReport(HWND mainWindow);

private:
    // 0 until the registration succeeds, then the positive number that the later calls need.
    LONG m_report = 0;
    HWND m_reportWindow = nullptr;
};

LocZoomTool& tool()
{
    return pfx::The<LocZoomTool>();
}

// ---- The window ----

ZoomWindow::ZoomWindow(LocZoomTask& task, HWND parent)
    : CkTaskDlg(&kTemplate, parent, nullptr)
    , m_task(task)
{
    setAutoDelete(true);
}

// The view's rectangle in client coordinates, taken from the hidden Image control; painting and
// geometry both use it, so moving or sizing that control moves or sizes the view.
RECT ZoomWindow::imageArea() const
{
    return pfx::ItemClientRect(m_hwnd, kImageArea);
}

bool ZoomWindow::onInitDialog()
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    const RECT area = imageArea();
    // Taken while the controls still lie as the template placed them, because later sizes of the
    // view are worked out from these margins.
    m_rightMargin = client.right - area.right;
    m_bottomMargin = client.bottom - area.bottom;
    m_quietSize = true;
    m_quietMove = true;
    CkTaskDlg::onInitDialog();
    tool().registerReport(m_task.MainWindow());

    const CkSetting settings(m_task.MainWindow(), kSection);
    const int entry = settings.GetInt("ZoomID", kDefaultEntry);
    m_cross = settings.GetInt("ShowCross", 0) != 0;
    HWND list = item(kZoomList);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (int percent : kPercentages) {
        char text[16];
        std::snprintf(text, sizeof text, "%u%%", static_cast<unsigned>(percent));
        const auto at = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // Each entry carries its percentage as item data, so onCommand can read the zoom from the
        // list without knowing the order of the entries.
        SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(at), percent);
    }
    // The saved value is a place in the list, not a percentage: 5 gives 400 %. OnDestroy saves -1
    // when nothing was selected, and that or a value past the end falls to the other branch, 100 %
    // with no entry selected.
    if (entry >= 0 && entry < static_cast<int>(kPercentages.size())) {
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        m_percent = kPercentages[static_cast<size_t>(entry)];
    } else {
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        m_percent = 100;
    }
    check(kCrossBox, m_cross);
    refresh();
    return true;
}

SIZE ZoomWindow::clientSize() const
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    return SIZE {client.right - client.left, client.bottom - client.top};
}

// Stretches the Image control so that the margins stay as they were, with its top-left corner
// fixed. With a client 260 wide, a left edge at 8 and a right margin of 8 the view gets 260 - 8 -
// 8 = 244 pixels. A client smaller than the margins gives 0, not a negative size.
void ZoomWindow::fitImageArea()
{
    HWND area = item(kImageArea);
    if (!area)
        return;
    const RECT now = imageArea();
    RECT client {};
    GetClientRect(m_hwnd, &client);
    const int width = std::max<LONG>(0, client.right - m_rightMargin - now.left);
    const int height = std::max<LONG>(0, client.bottom - m_bottomMargin - now.top);
    SetWindowPos(area, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the image that may be read now, or -1. A window that has switched to another image is
// dropped, not followed; the next mouse move or activation brings a new image in.
CORIMG ZoomWindow::liveImage()
{
    if (m_image < 0)
        return -1;
    // A window that is gone, or that shows another image now, takes its
    // image from the view: a closed image is never read.
    const auto shown = pfx::WindowImage(PfxMainWindow(), m_imageWindow);
    if (!m_imageWindow || !IsWindow(m_imageWindow) || shown != m_image) {
        m_image = -1;
        m_imageWindow = nullptr;
        m_geometry = Geometry {};
    }
    return m_image;
}

void ZoomWindow::recompute()
{
    if (liveImage() < 0) {
        m_geometry = Geometry {};
        return;
    }
    const RECT area = imageArea();
    RECT bounds {};
    if (CorImgControl(m_image, COR_CTL_RECT, 0, 0, &bounds) != 0) {
        m_geometry = Geometry {};
        return;
    }
    // The bounds include their last row and column, hence the + 1: an image 240 wide reaches from
    // 0 to 239, and 239 - 0 + 1 = 240.
    m_geometry = Recompute(area.right - area.left, area.bottom - area.top, m_percent, m_centre,
        bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1);
}

// Does nothing while the window is hidden. The setters store their values before they call it, so
// nothing is lost: WM_SHOWWINDOW and the next paint work from the stored state.
void ZoomWindow::refresh()
{
    if (!m_hwnd || !IsWindowVisible(m_hwnd))
        return;
    recompute();
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void ZoomWindow::paint(HDC dc)
{
    // Must come before DrawView: it may find that the image is gone and set m_image to -1, and the
    // geometry has to fit the size the view has now.
    recompute();
    DrawView(dc, imageArea(), m_image, m_geometry, m_percent, m_centre, m_cross);
}

// Stores the point as given, without holding it inside the image; near an edge the view then also
// covers ground outside the image.
void ZoomWindow::show(HWND window, CORIMG image, POINT centre)
{
    m_imageWindow = window;
    m_image = image;
    m_centre = centre;
    refresh();
}

void ZoomWindow::forget(HWND window, CORIMG image)
{
    // Either match is enough, as the event may name the window or the image. An `image` of -1
    // cannot match by accident, because m_image is 0 or more at this point.
    if (m_image < 0 || (window != m_imageWindow && image != m_image))
        return;
    m_image = -1;
    m_imageWindow = nullptr;
    m_geometry = Geometry {};
    refresh();
}

bool ZoomWindow::setPercent(int percent)
{
    const int entry = EntryOfPercent(percent);
    if (entry < 0)
        return false;
    // CB_SETCURSEL sends no CBN_SELCHANGE, so onCommand does not run and a zoom set by a command
    // is not recorded as the user's.
    SendMessage(item(kZoomList), CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    m_percent = percent;
    refresh();
    return true;
}

void ZoomWindow::setCross(bool on)
{
    m_cross = on;
    check(kCrossBox, on);
    refresh();
}

void ZoomWindow::resizeTo(int width, int height)
{
    // SetWindowPos sends WM_SIZE before it returns, so the flag has to be set across the call; the
    // handler also refits and redraws the view.
    const Quiet quiet(m_quietSize);
    SetWindowPos(m_hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void ZoomWindow::moveTo(int x, int y)
{
    const Quiet quiet(m_quietMove);
    SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ZoomWindow::close()
{
    PfxRecordFunction("VtLocZoomShow(0)");
    // Ends in OnDestroy, which clears the task's pointer. The callers return at once and use no
    // member after this.
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

bool ZoomWindow::onCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kZoomList) {
        if (code == CBN_SELCHANGE) {
            HWND list = item(kZoomList);
            const auto at = SendMessage(list, CB_GETCURSEL, 0, 0);
            if (at >= 0) {
                // Reads the percentage kept with the entry. The setting is changed before it is
                // recorded, so choosing the sixth entry records "VtLocZoomSet(VT_LZ_ZOOM, 400)".
                m_percent = static_cast<int>(SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
                refresh();
                PfxRecordFunction("VtLocZoomSet(VT_LZ_ZOOM, %d)", m_percent);
            }
        }
        return true;
    }
    if (id == kCrossBox) {
        if (code == BN_CLICKED) {
            m_cross = isChecked(kCrossBox);
            refresh();
            PfxRecordFunction("VtLocZoomSet(VT_LZ_CROSS, %d)", m_cross ? 1 : 0);
        }
        return true;
    }
    return CkTaskDlg::onCommand(wParam, lParam);
}

// Messages that end in `break` go on to the base class. WM_SIZE, WM_MOVE and WM_SHOWWINDOW call it
// first and then do their own work on the result.
LRESULT ZoomWindow::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_ACTIVATE:
        TakeFrontWhenActivated(wParam, m_task.GetClientId());
        break;
    case WM_SIZE: {
        const LRESULT result = CkTaskDlg::windowProc(msg, wParam, lParam);
        // The control is fitted before the refresh, since the geometry is computed from its
        // rectangle.
        fitImageArea();
        refresh();
        // Recorded as the command sets it: the outer size.
        RECT outer {};
        if (!m_quietSize && wParam != SIZE_MINIMIZED && GetWindowRect(m_hwnd, &outer))
            PfxRecordFunction("VtLocZoomSize(%d, %d)", static_cast<int>(outer.right - outer.left),
                static_cast<int>(outer.bottom - outer.top));
        // The flag covers one message. Under a Quiet the destructor then restores the earlier
        // value, so both ways lead back to recording.
        m_quietSize = false;
        return result;
    }
    case WM_MOVE: {
        const LRESULT result = CkTaskDlg::windowProc(msg, wParam, lParam);
        // Recorded as the command sets it: the outer top-left corner.
        RECT outer {};
        // A minimized window is parked at a place far off the screen, which must not be recorded
        // as the user's choice.
        if (!m_quietMove && !IsIconic(m_hwnd) && GetWindowRect(m_hwnd, &outer))
            PfxRecordFunction("VtLocZoomMove(%d, %d)", static_cast<int>(outer.left), static_cast<int>(outer.top));
        m_quietMove = false;
        return result;
    }
    case WM_SHOWWINDOW: {
        const LRESULT result = CkTaskDlg::windowProc(msg, wParam, lParam);
        if (wParam) {
            // Shown now: the refresh checks visibility, so it follows.
            recompute();
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
        return result;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint marks the window as painted, so it and EndPaint run even when there is
        // nothing to draw; otherwise WM_PAINT would come again without end.
        HDC dc = BeginPaint(m_hwnd, &ps);
        if (dc)
            paint(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (wParam)
            paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    default:
        break;
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

void ZoomWindow::OnDestroy()
{
    CkSetting settings(m_task.MainWindow(), kSection);
    // WM_DESTROY reaches a window before its children are destroyed, so the list still answers
    // here. The place of the entry is saved, as onInitDialog expects.
    settings.SetInt("ZoomID", static_cast<int>(SendMessage(item(kZoomList), CB_GETCURSEL, 0, 0)));
    settings.SetInt("ShowCross", m_cross ? 1 : 0);
    PfxSendPluginMessage(REQ_SET_FRONT_WINDOW, 0);
    CkTaskDlg::OnDestroy();
    m_image = -1;
    m_imageWindow = nullptr;
    m_task.windowGone();
}

// ---- The task ----

LocZoomTask::LocZoomTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kTaskName)
{
    RegisterClient(CLIENT_TYPE_FOLLOWS, &Task1ClientProc);
}

LocZoomTask::~LocZoomTask()
{
    // The window ends first, while the task can still answer the calls its OnDestroy makes.
    EndTaskWindow(m_window);
    UnregisterClient();
}

// Making the window goes through MakeTaskWindow with m_window, and made() follows only on success,
// so that recording starts after the window's own first sizes and moves. An allocation that fails
// gives null, not an exception.
ZoomWindow* LocZoomTask::window(bool make)
{
    if (m_window || !make)
        return m_window;
    ZoomWindow* window
        = MakeTaskWindow(m_window, [this] { return new (std::nothrow) ZoomWindow(*this, MainWindow()); });
    if (window)
        window->made();
    return window;
}

// Hiding means closing: the window is destroyed and its settings are saved, and the next show
// makes a new one from them. Hiding with no window counts as success and records nothing.
BOOL LocZoomTask::OnShowTaskDlg(BOOL show)
{
    if (!show) {
        // Closing records "VtLocZoomShow(0)".
        if (m_window)
            SendMessage(m_window->hwnd(), WM_CLOSE, 0, 0);
        return TRUE;
    }
    // Recorded before the window is made, so that the statement stands ahead of the sizes and
    // moves recorded later and a replay has its window first.
    PfxRecordFunction("VtLocZoomShow(%d)", static_cast<int>(show));
    ZoomWindow* w = window(true);
    if (!w)
        return FALSE;
    ShowWindow(w->hwnd(), SW_SHOW);
    SetActiveWindow(w->hwnd());
    return TRUE;
}

LRESULT LocZoomTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    ZoomWindow* w = m_window;
    switch (message) {
    case WM_ENABLE:
        // The popup is a top-level window of its own: disabling the main window does not disable
        // it, so the state is passed on here.
        if (w && IsWindow(w->hwnd()))
            EnableWindow(w->hwnd(), wParam != 0);
        return 0;
    case WM_MOUSEMOVE: {
        if (!w)
            return 0;
        const auto image = pfx::WindowImage(PfxMainWindow(), m_eventWindow);
        if (image < 0)
            return 0;
        // The macros keep the sign, which matters when the mouse is captured and leaves the window
        // to the left or above: -5 stays -5 and does not become 65531.
        const POINT at {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        POINT pixel {};
        // The position is in client coordinates of the image window and becomes an image point;
        // the view stays as it was unless the one point was converted.
        if (PfxClientToVirtual(m_eventWindow, &at, &pixel, 1) == 1)
            w->show(m_eventWindow, image, pixel);
        return 0;
    }
    case WM_MDIACTIVATE:
    case TE_SLOT_BOUND: {
        // Activation of an image window (a following client hears it as
        // its slot bound to the window).
        if (!w || w->image() >= 0)
            return 0;
        // Reached only while the view is empty, so activating a window never replaces an image
        // already shown. The last centre is kept, which is (0, 0) until a point has been set.
        const auto image = pfx::ActiveImage(PfxMainWindow());
        const auto active = pfx::ActiveWindow(PfxMainWindow());
        if (image >= 0 && active)
            w->show(active, image, w->centre());
        return 0;
    }
    case 1027:
    case 1028:
    case TE_FRAME_CHANGED:
    case TE_IMAGE_RELOADED:
        // The image or its place may have changed; the refresh also drops the image when its
        // window now shows another.
        if (w)
            w->refresh();
        return 0;
    case TE_IMAGE_CLOSED:
        if (w)
            w->forget(m_eventWindow, pfx::WindowImage(PfxMainWindow(), m_eventWindow));
        return 0;
    case TE_CLOSE_TOOLS:
        OnShowTaskDlg(FALSE);
        return 0;
    case TE_HELP_CONTEXT:
        if (lParam)
            *reinterpret_cast<int*>(lParam) = kHelpTopic;
        return 0;
    default:
        return 0;
    }
}

// ---- The report object ----

struct ReportDesc {
    LONG itemCount;
    char objectName[80];
    RptItem items[2];
};
static_assert(offsetof(ReportDesc, items) == offsetof(RptObjectDesc, items), "report descriptor layout");

// strncpy writes no end mark when the text fills the space, so the last byte is set by hand: a
// field of 80 holds up to 79 characters. `size` must be 1 or more, since 0 - 1 would wrap.
void copyText(char* to, size_t size, const char* text)
{
    std::strncpy(to, text, size - 1);
    to[size - 1] = '\0';
}

using RegisterFn = decltype(&RegisterRptObject);
using HandlerFn = decltype(&RegisterRptObjectHandler);
using UnregisterFn = decltype(&UnregisterRptObject);

// Null when the library or the entry cannot be had. Registering may load the library;
// unregistering passes false, so that it is not loaded merely to withdraw an object.
void* reportEntry(const char* name, bool load)
{
    HMODULE m = GetModuleHandle("VTRPT32");
    if (!m && load)
        m = LoadLibrary("VTRPT32");
    return m ? reinterpret_cast<void*>(GetProcAddress(m, name)) : nullptr;
}

} // namespace
} // namespace loczoom

VT_EXPORT HGLOBAL RptObjHandler(const RptObjRequest* request, HWND window);

namespace loczoom {
namespace {

// Called each time a window is made. Without the report library it returns quietly and the zoom
// window works as usual.
void LocZoomTool::registerReport(HWND mainWindow)
{
    auto registerObject = reinterpret_cast<RegisterFn>(reportEntry("RegisterRptObject", true));
    auto registerHandler = reinterpret_cast<HandlerFn>(reportEntry("RegisterRptObjectHandler", true));
    if (!registerObject || !registerHandler)
        return;
    if (m_report > 0) {
        // Registered for another main window of the process: the handler
        // asks the new one.
        if (m_reportWindow != mainWindow && registerHandler(m_report, &RptObjHandler, mainWindow, 0, 0) == 0)
            m_reportWindow = mainWindow;
        return;
    }
    ReportDesc desc {};
    desc.itemCount = 2;
    copyText(desc.objectName, sizeof desc.objectName, "VtLocZoom32");
    copyText(desc.items[0].name, sizeof desc.items[0].name, "Text Object");
    copyText(desc.items[0].menuText, sizeof desc.items[0].menuText, "Sub Object 1");
    copyText(desc.items[0].description, sizeof desc.items[0].description, "Sub Object 1");
    desc.items[0].kind = RPT_KIND_TABLE;
    copyText(desc.items[1].name, sizeof desc.items[1].name, "Metafile Object");
    copyText(desc.items[1].menuText, sizeof desc.items[1].menuText, "Sub Object 2");
    copyText(desc.items[1].description, sizeof desc.items[1].description, "Sub Object 2");
    desc.items[1].kind = RPT_KIND_PICTURE;
    const LONG object = registerObject(reinterpret_cast<const RptObjectDesc*>(&desc));
    if (object <= 0)
        return;
    m_report = object;
    m_reportWindow = mainWindow;
    registerHandler(object, &RptObjHandler, mainWindow, 0, 0);
}

LocZoomTool::~LocZoomTool()
{
    // The task and its window end before the object is withdrawn and while this tool's members
    // still exist.
    dropTask();
    if (m_report > 0)
        if (auto drop = reinterpret_cast<UnregisterFn>(reportEntry("UnregisterRptObject", false)))
            drop(m_report);
}

// ---- The entries ----

int LocZoomTool::menu(const pfx::MenuCall& call)
{
    return pfx::ShowTaskFromMenu(*this, call);
}

// ---- Macro commands ----

int16_t argument(const MacroCall& call, int i)
{
    return static_cast<int16_t>(call.request->values[i]);
}

// Whether the request carries `count` arguments; says what is missing.
bool hasArguments(const MacroCall& call, int count, const char* command, const char* names)
{
    if (call.request && call.request->argCount >= count)
        return true;
    pfx::SayRefusal(command, MCR_BAD_ARGUMENT, std::to_string(count) + " arguments are needed (" + names + ")");
    return false;
}

// The window for a command, made hidden when needed; says why not.
ZoomWindow* commandWindow(const char* command)
{
    LocZoomTask* t = tool().task(true);
    ZoomWindow* w = t ? t->window(true) : nullptr;
    if (!w)
        pfx::SayRefusal(command, MACRO_UNKNOWN_COMMAND, "the local zoom window cannot be made");
    return w;
}

} // namespace
} // namespace loczoom

using namespace loczoom;

LONG vtloczoom32::serveVtLocZoomShow(const MacroCall& call)
{
    if (!hasArguments(call, 1, "VtLocZoomShow", "show"))
        return MCR_BAD_ARGUMENT;
    LocZoomTask* t = tool().task(true);
    // Any value but 0 shows the window. Hiding succeeds even when there is no window, so a
    // repeated VtLocZoomShow(0) is no error.
    if (!t || !t->OnShowTaskDlg(argument(call, 0) != 0 ? TRUE : FALSE))
        return pfx::SayRefusal("VtLocZoomShow", MACRO_UNKNOWN_COMMAND, "the local zoom window cannot be made");
    return 0;
}

LONG vtloczoom32::serveVtLocZoomSize(const MacroCall& call)
{
    if (!hasArguments(call, 2, "VtLocZoomSize", "width, height"))
        return MCR_BAD_ARGUMENT;
    const int width = argument(call, 0), height = argument(call, 1);
    // Checked before a window is made for the command. Values above 32767 are refused here too:
    // 40000 arrives as -25536.
    if (width < 1 || height < 1)
        return pfx::SayRefusal("VtLocZoomSize", MCR_BAD_ARGUMENT,
            "width and height must be 1 or more, not " + std::to_string(width) + " x " + std::to_string(height));
    ZoomWindow* w = commandWindow("VtLocZoomSize");
    if (!w)
        return MACRO_UNKNOWN_COMMAND;
    w->resizeTo(width, height);
    return 0;
}

LONG vtloczoom32::serveVtLocZoomMove(const MacroCall& call)
{
    if (!hasArguments(call, 2, "VtLocZoomMove", "x, y"))
        return MCR_BAD_ARGUMENT;
    ZoomWindow* w = commandWindow("VtLocZoomMove");
    if (!w)
        return MACRO_UNKNOWN_COMMAND;
    // Negative places are allowed, as a screen may lie left of or above the main one.
    w->moveTo(argument(call, 0), argument(call, 1));
    return 0;
}

LONG vtloczoom32::serveVtLocZoomSetPos(const MacroCall& call)
{
    if (!hasArguments(call, 2, "VtLocZoomSetPos", "x, y"))
        return MCR_BAD_ARGUMENT;
    ZoomWindow* w = commandWindow("VtLocZoomSetPos");
    if (!w)
        return MACRO_UNKNOWN_COMMAND;
    const auto image = pfx::ActiveImage(PfxMainWindow());
    const auto window = pfx::ActiveWindow(PfxMainWindow());
    if (image < 0 || !window)
        return pfx::SayRefusal("VtLocZoomSetPos", kNoActiveImage, "no image is active");
    // x and y are image points, not window pixels. The next mouse move over an image window takes
    // the view elsewhere.
    w->show(window, image, POINT {argument(call, 0), argument(call, 1)});
    return 0;
}

LONG vtloczoom32::serveVtLocZoomSet(const MacroCall& call)
{
    if (!hasArguments(call, 2, "VtLocZoomSet", "attribute, value"))
        return MCR_BAD_ARGUMENT;
    const int attribute = argument(call, 0), value = argument(call, 1);
    if (attribute != kZoomAttribute && attribute != kCrossAttribute)
        return pfx::SayRefusal("VtLocZoomSet", MCR_BAD_ARGUMENT,
            "attribute " + std::to_string(attribute) + " is neither VT_LZ_ZOOM (100) nor VT_LZ_CROSS (101)");
    // Refused before the window is made; 150, for example, is not in the list. setPercent below
    // therefore finds the entry, and its result needs no check.
    if (attribute == kZoomAttribute && EntryOfPercent(value) < 0)
        return pfx::SayRefusal("VtLocZoomSet", MCR_BAD_ARGUMENT,
            "the zoom must be 10, 25, 50, 100, 200, 400, 800 or 1600 percent, not " + std::to_string(value));
    ZoomWindow* w = commandWindow("VtLocZoomSet");
    if (!w)
        return MACRO_UNKNOWN_COMMAND;
    if (attribute == kZoomAttribute)
        w->setPercent(value);
    else
        w->setCross(value != 0);
    return 0;
}

LONG vtloczoom32::serveVtLocZoomGet(const MacroCall& call)
{
    if (!hasArguments(call, 2, "VtLocZoomGet", "attribute, value"))
        return MCR_BAD_ARGUMENT;
    const int attribute = argument(call, 0);
    auto* out = reinterpret_cast<int16_t*>(call.request->values[1]);
    // The second value is an address here, not a number. It must be given, be marked as an output
    // and have room for the 2 bytes of an int16_t.
    if (!out || (call.request->flags[1] & MACRO_ARG_OUT) == 0 || call.request->sizes[1] < 2)
        return pfx::SayRefusal("VtLocZoomGet", MCR_BAD_ARGUMENT, "no variable is given for the answer");
    // Asked with `false` throughout, so the question does not make the window it asks about.
    if (attribute == kExistsAttribute) {
        LocZoomTask* t = tool().task(false);
        *out = t && t->window(false) ? 1 : 0;
        return 0;
    }
    if (attribute != kZoomAttribute && attribute != kCrossAttribute)
        return pfx::SayRefusal("VtLocZoomGet", MCR_BAD_ARGUMENT,
            "attribute " + std::to_string(attribute) + " is none of VT_LZ_ZOOM (100), VT_LZ_CROSS (101) and 102");
    // Made when needed, because the window reads the saved zoom and cross; the answer is then
    // right even before the first show. The largest zoom, 1600, fits an int16_t.
    ZoomWindow* w = commandWindow("VtLocZoomGet");
    if (!w)
        return MACRO_UNKNOWN_COMMAND;
    *out = static_cast<int16_t>(attribute == kZoomAttribute ? w->percent() : (w->cross() ? 1 : 0));
    return 0;
}

// ---- Exports ----

PFX_INTERFACE_FUNCTION(LocZoomTool)
// The toolbar bitmaps live with the program's resources: code 1 answers
// two null bitmaps (the kit's default).
PFX_RESOURCE_FUNCTION(LocZoomTool)
PFX_MACRO_ENTRY(MacroExecFunction1, LocZoomTool, vtloczoom32::kMacroExecFunction1Handlers)
PFX_CLIENT_PROC(Task1ClientProc, LocZoomTool)

namespace {

// The picture item: a cross over the window's client size.  Without the
// window there is no size, and so no picture.
HGLOBAL crossPicture()
{
    LocZoomTask* t = tool().task(false);
    ZoomWindow* w = t ? t->window(false) : nullptr;
    if (!w || !w->hwnd())
        return nullptr;
    const SIZE size = w->clientSize();
    HDC meta = CreateMetaFile(nullptr);
    if (!meta)
        return nullptr;
    SetWindowOrgEx(meta, 0, 0, nullptr);
    // The drawing is in client pixels with the whole client as its extent: a client of 200 x 160
    // gets its lines at x = 100 and y = 80, and whoever plays the picture can scale it to any
    // size.
    SetWindowExtEx(meta, size.cx, size.cy, nullptr);
    HGDIOBJ old = SelectObject(meta, GetStockObject(BLACK_PEN));
    MoveToEx(meta, size.cx / 2, 0, nullptr);
    LineTo(meta, size.cx / 2, size.cy);
    MoveToEx(meta, 0, size.cy / 2, nullptr);
    LineTo(meta, size.cx, size.cy / 2);
    // The first pen goes back before the metafile is closed, so that none of ours is still
    // selected in it.
    SelectObject(meta, old);
    HMETAFILE metafile = CloseMetaFile(meta);
    if (!metafile)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto* pict = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
    // Covers both a failed allocation and a failed lock. The metafile is not yet held by a block,
    // so it has to be deleted here as well.
    if (!pict) {
        if (block)
            GlobalFree(block);
        DeleteMetaFile(metafile);
        return nullptr;
    }
    // Extents in HIMETRIC (0.01 mm) through the window's resolution.
    HDC dc = GetDC(w->hwnd());
    const int dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96, dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ReleaseDC(w->hwnd(), dc);
    pict->mm = MM_ANISOTROPIC;
    // An inch is 2540 units: 240 pixels at 96 dpi give 240 * 2540 / 96 = 6350, or 63.5 mm. The
    // product is taken in 64 bits so that it cannot overflow, and a resolution of 0 falls back to
    // 96.
    pict->xExt = static_cast<LONG>(int64_t {size.cx} * 2540 / (dpiX > 0 ? dpiX : 96));
    pict->yExt = static_cast<LONG>(int64_t {size.cy} * 2540 / (dpiY > 0 ? dpiY : 96));
    // From here the block refers to the metafile, and the two go to the caller together; freeing
    // the block alone would leave the metafile behind.
    pict->hMF = metafile;
    GlobalUnlock(block);
    return block;
}

} // namespace

// `window`: the main window the object was registered with.
PFX_EXPORT(HGLOBAL, RptObjHandler, (const RptObjRequest* request, HWND window), (request, window), nullptr)
{
    if (!request || !request->itemName || !window || !IsWindow(window))
        return nullptr;
    // Without an active image in that main window nothing is offered, not even the answer that an
    // item exists.
    if (pfx::ActiveImage(window) < 0)
        return nullptr;
    const std::string name = request->itemName;
    const bool text = name == "Text Object", picture = name == "Metafile Object";
    // The answer is the number 1 or 0 in the form of a handle, not a memory block, so it must not
    // be locked or freed.
    if (request->request == RPTREQ_AVAILABLE)
        return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(text || picture ? 1 : 0));
    // Asked for as text, an item gives its own name, the picture item included; this test comes
    // before the ones by item for that reason.
    if (request->format == CF_TEXT)
        return pfx::ReportTextBlock(name);
    if (text)
        return pfx::ReportTextBlock("Text Object");
    // Null when the zoom window does not exist, even though the item was reported as available.
    if (picture)
        return crossPicture();
    return nullptr;
}
