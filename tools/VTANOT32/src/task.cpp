// The annotation task: the client procedure's events of every image window.
#include "task.h"

#include "dialog.h"
#include "layer.h"
#include "recording.h"

#include "ksovr50/graphobj.h"
#include "kspfx/tool.h"
#include "vtfile32_docio.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <new>

// Client events come in through ClientProc, which stores the event in the task, answers the right
// button and the edit commands itself and sends the rest through OnTaskMessage to one handler per
// kind. The handlers take the window from the stored event, look up its annotation overlay and
// pass the input or the drawing on to it; a window without an overlay mostly gets 0 back. Mouse
// and key handlers report consumption through m_handled, which ClientProc turns into its answer.
// The tool window is made on first need and may be missing, so the handlers test m_dialog before
// using it.
PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

namespace annot {
namespace {

// The record of tool event 2019, directly or relayed in event 2012: the
// 16-bit event, its wParam, the device context.
struct DrawRecord {
    LONG code;
    LONG wParam;
    HDC dc;
};

// Both ends belong to the range, so 33201 and 33209 themselves are edit commands.
constexpr int kFirstEditCommand = 33201;
constexpr int kLastEditCommand = 33209;

} // namespace

CAnnotTask::CAnnotTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kTaskName)
{
    RegisterClient(CLIENT_TYPE_FOLLOWS, &Task1ClientProc);
}

// The overlays and the dialog are given up while the task is still whole and registered;
// unregistering comes last.
CAnnotTask::~CAnnotTask()
{
    DropAllOverlays(*this);
    EndTaskWindow(m_dialog);
    UnregisterClient();
}

CDlgAnnotation* CAnnotTask::dialog(bool create)
{
    if (m_dialog || !create)
        return m_dialog;
    // The nothrow form makes a failed allocation a null pointer rather than an exception, and
    // OnShowTaskDlg answers a null dialog with FALSE.
    return MakeTaskWindow(m_dialog, [this] { return new (std::nothrow) CDlgAnnotation(*this, MainWindow()); });
}

BOOL CAnnotTask::OnShowTaskDlg(BOOL show)
{
    // Recorded before the dialog is asked for, so the statement is written even if the dialog
    // cannot be made.
    PfxRecordFunction("VtAnShow(%d)", show ? 1 : 0);
    CDlgAnnotation* d = dialog(true);
    if (!d)
        return FALSE;
    if (show) {
        d->show();
        SetActiveWindow(d->hwnd());
        m_helpContext = kHelpTool;
    } else {
        d->hide();
    }
    return TRUE;
}

// An answer of 1 means the event was consumed. WM_RBUTTONUP and WM_COMMAND are settled here and
// never reach OnTaskMessage.
int CAnnotTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // These members describe one event at a time. A call that comes in while a handler is running
    // overwrites them, so a handler that needs the window after such a call must copy it first.
    m_event = CkClientEvent {window, slot, flag, event, wParam, lParam};
    m_eventWindow = window;
    m_handled = false;
    if (event == WM_RBUTTONUP) {
        CDlgAnnotation* d = m_dialog;
        if (FindWindowOverlay(*this, window) && d && CkGraphOverlay::IsToolSelected_Any(d->toolbarId()))
            return AnnotContextMenu(*this, window) != 0 ? 1 : 0;
        return 0;
    }
    if (event == WM_COMMAND) {
        const int command = LOWORD(wParam);
        if (command >= kFirstEditCommand && command <= kLastEditCommand) {
            AnnotEditCommand(*this, command);
            return 1;
        }
        return 0;
    }
    const auto result = static_cast<int>(OnTaskMessage(event, wParam, lParam));
    if (event == TE_APP_EXIT)
        return 0;
    // Consumption outranks the handler's own result: onMouse returns 0, yet the answer is 1 when
    // the overlay took the click. Without it the result passes through, such as the -1 of onPaint.
    return m_handled ? 1 : result;
}

LRESULT CAnnotTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ENABLE:
        return onEnable(wParam != 0);
    case WM_NOTIFY:
        return onNotify(lParam);
    case WM_MDIACTIVATE:
        return onMdiActivate(wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
        return onMouse(message, wParam, lParam);
    // Answered here so that it does not go to DefTaskProc; the context menu belongs to the release
    // of the button, in ClientProc.
    case WM_RBUTTONDOWN:
        return 0;
    case WM_SETCURSOR:
        return onSetCursor(wParam, lParam);
    case WM_KEYDOWN:
        return onKeyDown(wParam);
    case WM_PAINT:
        return onPaint(m_event.flag);
    case TE_IMAGE_CLOSED:
        return onImageClosed();
    case TE_APP_EXIT:
    case TE_QUERY_CLOSE_APP:
        return 0;
    case TE_RELAY_A:
        return onRelay(lParam);
    case TE_DOC_FILE_IO:
        return onFileIo(wParam, lParam);
    case TE_DRAW_OVERLAY:
        return onDrawOverlay(lParam);
    case TE_IMAGE_CHANGED:
        return onImageChanged();
    case TE_CLOSE_TOOLS:
        return onCloseTools();
    case TE_HELP_CONTEXT:
        return onHelpContext(lParam);
    default:
        return DefTaskProc(message, wParam, lParam);
    }
}

int CAnnotTask::onEnable(bool enable)
{
    if (m_dialog && m_dialog->hwnd())
        EnableWindow(m_dialog->hwnd(), enable ? TRUE : FALSE);
    return 0;
}

int CAnnotTask::onNotify(LPARAM record)
{
    if (!record)
        return 0;
    return AnnotOnNotify(*this, *reinterpret_cast<const NMHDR*>(record));
}

int CAnnotTask::onMdiActivate(WPARAM, LPARAM gaining)
{
    const HWND window = m_event.window;
    CkGraphOverlay* overlay = FindWindowOverlay(*this, window);
    // For WM_MDIACTIVATE lParam is the window being activated. The same message tells the losing
    // window, for which the comparison is false.
    const bool activating = reinterpret_cast<HWND>(gaining) == window;
    if (!activating) {
        if (overlay)
            overlay->OnActivateView(FALSE);
        return 0;
    }
    // A window without an overlay is given a second lookup only while a tool of the toolbar is
    // selected; otherwise it stays without one and nothing is activated.
    if (!overlay && m_dialog && CkGraphOverlay::IsToolSelected_Any(m_dialog->toolbarId()))
        overlay = FindActiveOverlay(*this, true);
    if (overlay)
        overlay->OnActivateView(TRUE);
    return 0;
}

int CAnnotTask::onMouse(UINT message, WPARAM keys, LPARAM at)
{
    CkGraphOverlay* overlay = FindWindowOverlay(*this, m_event.window);
    if (!overlay)
        return 0;
    // The macros keep the sign of each 16-bit half: a low word of 0xFFFF is x = -1, where LOWORD
    // would give 65535. Such points occur when the mouse is captured and leaves the window.
    const CPoint point(GET_X_LPARAM(at), GET_Y_LPARAM(at));
    const auto flags = static_cast<UINT>(keys);
    BOOL handled = FALSE;
    switch (message) {
    case WM_LBUTTONDOWN:
        handled = overlay->OnLButtonDown(flags, point);
        break;
    case WM_LBUTTONUP:
        handled = overlay->OnLButtonUp(flags, point);
        if (m_dialog)
            m_dialog->updateToolbar();
        break;
    case WM_MOUSEMOVE:
        handled = overlay->OnMouseMove(flags, point);
        break;
    // OnTaskMessage sends four messages here, so this is the double click. From now on help is
    // about the object, until the tool window is shown again or the context is set anew.
    default:
        handled = overlay->OnLButtonDblClk(flags, point);
        m_helpContext = kHelpObject;
        break;
    }
    m_handled = handled != FALSE;
    return 0;
}

int CAnnotTask::onSetCursor(WPARAM wParam, LPARAM lParam)
{
    CkGraphOverlay* overlay = FindWindowOverlay(*this, m_event.window);
    if (!overlay)
        return 0;
    // The result is returned directly instead of through m_handled; 1 says that the overlay has
    // set the cursor.
    return overlay->OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam)) ? 1 : 0;
}

int CAnnotTask::onKeyDown(WPARAM key)
{
    if (key != VK_DELETE && key != VK_ESCAPE)
        return 0;
    CkGraphOverlay* overlay = FindWindowOverlay(*this, m_event.window);
    if (!overlay)
        return 0;
    // The toolbar is brought up to date afterwards even if the overlay did not use the key.
    m_handled = (key == VK_DELETE ? overlay->OnDelButton() : overlay->OnEscButton()) != FALSE;
    if (m_dialog)
        m_dialog->updateToolbar();
    return 0;
}

int CAnnotTask::onPaint(int flag)
{
    // A zero flag gets -1, distinct from the 0 of the other exits, and nothing is drawn.
    if (flag == 0)
        return -1;
    if (!m_show)
        return 0;
    const HWND window = m_event.window;
    CkGraphOverlay* overlay = FindWindowOverlay(*this, window);
    if (!overlay || !window)
        return 0;
    // GetDC, unlike BeginPaint, leaves the window's update region alone. Each context obtained
    // must be released, so no return may be put between here and ReleaseDC.
    HDC dc = GetDC(window);
    if (!dc)
        return 0;
    overlay->Draw(dc, GOD_WINDOW);
    ReleaseDC(window, dc);
    return 0;
}

int CAnnotTask::onImageClosed()
{
    // Hiding the tool window sends events of its own through the client
    // procedure, which replace the current event's window: the closing
    // window is taken first.
    const HWND closing = m_event.window;
    DropWindowOverlay(*this, closing);
    // The test of m_dialog matters: OnShowTaskDlg would otherwise make a dialog just to hide it.
    // It also records VtAnShow(0).
    if (pfx::ImageWindowCount(MainWindow()) == 1 && m_dialog)
        OnShowTaskDlg(FALSE);
    return 0;
}

int CAnnotTask::onRelay(LPARAM record)
{
    const auto* relay = reinterpret_cast<const DrawRecord*>(record);
    // Only the low 16 bits of the code hold the event, so the upper half is masked off before
    // comparing. The relayed record has the same layout and is handed on as it is.
    if (relay && static_cast<WORD>(relay->code & 0xFFFF) == TE_DRAW_OVERLAY)
        return onDrawOverlay(record);
    return 0;
}

int CAnnotTask::onFileIo(WPARAM kind, LPARAM record)
{
    return FileEvent(*this, kind, reinterpret_cast<DOCFILEIO*>(record));
}

int CAnnotTask::onDrawOverlay(LPARAM record)
{
    const auto* draw = reinterpret_cast<const DrawRecord*>(record);
    if (!draw || !draw->dc)
        return 0;
    CkGraphOverlay* overlay = FindWindowOverlay(*this, m_event.window);
    // Drawing goes to the caller's device context, which is not released here, and in GOD_SCALED
    // mode rather than the GOD_WINDOW of onPaint.
    if (overlay)
        overlay->Draw(draw->dc, GOD_SCALED);
    return 0;
}

int CAnnotTask::onImageChanged()
{
    if (!m_dialog)
        return 0;
    // The overlay's tool is reset before the toolbar is refreshed, so that the refresh comes after
    // the change.
    if (CkGraphOverlay* overlay = FindActiveOverlay(*this, false))
        overlay->SetToolUnknown();
    m_dialog->updateToolbar();
    return 0;
}

int CAnnotTask::onCloseTools()
{
    OnShowTaskDlg(FALSE);
    return 0;
}

int CAnnotTask::onHelpContext(LPARAM out)
{
    if (out)
        *reinterpret_cast<int*>(out) = m_helpContext;
    return 0;
}

} // namespace annot
