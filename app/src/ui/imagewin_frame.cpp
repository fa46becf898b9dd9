// The image window's MDI child frame: recorded moves, minimise / maximise /
// restore, its size limits and the activation of image windows.
#include "ui/imagewin_classes.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "vtproto/appmsg.h"
#include "corimg.h"
#include "ui/fileopen.h"
#include "model/record.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "ui/undo_menu.h"
#include "model/toolevent.h"
#include "vtproto/toolproto.h"
#include "model/undo.h"
#include "vtutil32.h"
#include "ui/zoom.h"

#include <algorithm>
#include <climits>

namespace {

// Turns the messages of an image window's child frame into macro statements, tool events and size
// limits. Each handler takes the frame's first child as the view and gets the record through it,
// so either can be missing while a window is built or torn down. A one-shot flag, shared with the
// window management, keeps moves that the program makes itself out of the recorded macro.
ImageWindowUiContext& frames()
{
    return Ui().imageWindows;
}

HWND viewOfFrame(HWND frame)
{
    return frame ? GetWindow(frame, GW_CHILD) : nullptr;
}

} // namespace

void SetSkipNextFrameMove(bool skip)
{
    frames().skipNextMove = skip;
}

bool TakeSkipNextFrameMove()
{
    // Reading also clears, so one set flag swallows at most one move.
    const bool was = frames().skipNextMove;
    frames().skipNextMove = false;
    return was;
}

CVtMDIChildWnd::CVtMDIChildWnd() = default;

void CVtMDIChildWnd::onUpdateFrameMenu(bool activate, HWND activateWnd, HMENU menuAlt)
{
    if (!activate)
        return;
    appfw::MdiChildWnd::onUpdateFrameMenu(activate, activateWnd, menuAlt);
}

void CVtMDIChildWnd::onMdiActivate(HWND deactivated, HWND activated)
{
    HWND self = m_hwnd;
    HWND view = viewOfFrame(self);
    ImageWindowRecord* record = GetImageWindowRecord(view);
    HWND main = GetMainWindow();
    if (activated == self && record) {
        // A window whose activation is pending does not become the active image. The request to
        // activate another one is posted, not sent, so it is handled after the MDI client has
        // finished this activation.
        if (record->activationPending) {
            PostMessage(view, VIEW_ACTIVATE_OTHER, 0, 0);
            return;
        }
        SetActiveImageWindow(view);
        if (!record->opening)
            RecordStatement("VtAppSelectDoc(%d)", record->docId);
        LONG type = 0;
        CorImgControl(record->image, COR_CTL_TYPE, 0, 0, &type);
        if (DisplaySetWindowPalette(view, type, FALSE, record->image))
            PostMessage(view, WM_COMMAND, 123, 0);
        BuildUndoMenu(record);
        if (record->aoiType)
            SelectAoiTool(-1, 1);
        HWND oldView = viewOfFrame(deactivated);
        BroadcastToolEvent(view, 1, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(oldView), reinterpret_cast<LPARAM>(view));
        if (!IsOpeningFileBatch())
            ShowCalibrationStatus(view);
        UpdateStatusControls();
    } else if (deactivated == self && record) {
        if (main)
            SendMessage(main, MSG_APP_REQUEST, REQ_GET_AOI, 0);
        BroadcastToolEvent(
            view, 1, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view), reinterpret_cast<LPARAM>(viewOfFrame(activated)));
        // Cleared only while it still names this view, so an image window that became active in
        // the meantime keeps its place.
        if (GetActiveImageWindow() == view)
            SetActiveImageWindow(nullptr);
        BuildUndoMenu(nullptr);
        SetStatusText(0, "");
    }
    UpdateAoiToolbar();
}

LRESULT CVtMDIChildWnd::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND self = m_hwnd;
    HWND view = viewOfFrame(self);
    switch (msg) {
    case WM_MOVE: {
        ImageWindowRecord* record = GetImageWindowRecord(view);
        // A move during opening uses up the flag as well, so it cannot linger and swallow the
        // user's first real move.
        if (!record || record->opening) {
            TakeSkipNextFrameMove();
        } else if (!TakeSkipNextFrameMove() && !IsIconic(self)) {
            RECT r {};
            GetWindowRect(self, &r);
            // GetWindowRect gives screen coordinates, while the statement holds the position
            // relative to the MDI client.
            MapWindowPoints(nullptr, GetParent(self), reinterpret_cast<POINT*>(&r), 2);
            RecordStatement("VtDocMove(%d, %d)", static_cast<int>(r.left), static_cast<int>(r.top));
        }
        break;
    }
    case WM_PAINT:
        if (IsIconic(self)) {
            if (ImageWindowRecord* record = GetImageWindowRecord(view)) {
                PAINTSTRUCT ps {};
                // BeginPaint empties the update region, so the base class, which still gets the
                // message afterwards, finds nothing left to paint.
                HDC dc = BeginPaint(self, &ps);
                CORAREA area = CorImgOpenArea(record->image, COR_ACCESS_READ, nullptr);
                if (area) {
                    DisplayInst(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom, area);
                    CorImgCloseArea(area);
                }
                EndPaint(self, &ps);
            }
        }
        break;
    case WM_GETMINMAXINFO: {
        ImageWindowRecord* record = GetImageWindowRecord(view);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (!record || !info)
            break;
        // The origin is set to 0 for the conversion, so the image's lower right corner maps to its
        // full size at the current zoom, not to what a scrolled view leaves of it. It must be put
        // back before anything else reads the record.
        const int keepX = record->originX, keepY = record->originY;
        record->originX = record->originY = 0;
        WORD dims[2] = {0, 0};
        CorImgControl(record->image, COR_CTL_SIZE, 0, 0, dims);
        POINT in {dims[0], dims[1]}, out {};
        ImageToWindowPoint(record, &in, &out);
        record->originX = keepX;
        record->originY = keepY;
        const int less = GetGuiStyle() == 1 ? 0 : 1;
        const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
        // At its largest the frame shows the whole image, with a scroll bar
        // only where it is still larger than the MDI client.
        const int barW = GetSystemMetrics(SM_CXVSCROLL), barH = GetSystemMetrics(SM_CYHSCROLL);
        int w = out.x + 2 * fx - less;
        int h = out.y + 2 * fy + GetSystemMetrics(SM_CYCAPTION) + 1 - less;
        RECT room {0, 0, INT_MAX / 2, INT_MAX / 2};
        if (HWND client = GetParent(self))
            GetClientRect(client, &room);
        // The frame is measured without scroll bars first. A vertical bar then adds to the width
        // and a horizontal one to the height: a frame 500 wide that needs a vertical bar of 17
        // becomes 517.
        const ScrollBarNeed need = ScrollBarsNeeded(w, h, room.right, room.bottom, barW, barH);
        w = std::max(w + (need.vertical ? barW : 0), MinimumImageFrameWidth());
        h += need.horizontal ? barH : 0;
        info->ptMaxTrackSize = POINT {w, h};
        info->ptMaxSize = POINT {w, h};
        // The smallest height keeps up to 32 pixels of the picture: an image 20 high counts as 20,
        // one 500 high as 32.
        info->ptMinTrackSize.y
            = std::min<LONG>(out.y, 32) + 2 * fy + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYHSCROLL) + 1;
        // The base class is skipped, because the default MDI child handling computes a maximum
        // size of its own.
        return 0;
    }
    case WM_NCACTIVATE:
        if (GetImageWindowRecord(view))
            BroadcastToolEvent(view, 1, msg, wParam, lParam);
        break;
    case WM_NCMOUSEMOVE:
        if (wParam == HTCAPTION)
            ShowImageSummary(view);
        break;
    case WM_QUERYDRAGICON:
        return 0;
    case WM_SYSCOMMAND: {
        ImageWindowRecord* record = GetImageWindowRecord(view);
        // Windows uses the low four bits of wParam itself, so they are masked off before the
        // comparison.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            BroadcastToolEvent(view, 1, msg, wParam, lParam);
            RecordStatement("VtDocMinimize()");
            // Minimising moves the frame, and that move would follow as a VtDocMove. The flag is
            // set only while recording, so it does not wait around for a later move.
            if (GetRecordingFlag())
                SetSkipNextFrameMove(true);
            break;
        case SC_MAXIMIZE:
            RecordStatement("VtDocMaximize()");
            if (IsIconic(self)) {
                // Both commands are posted, so the maximise arrives when the frame is no longer an
                // icon and takes the fit below.
                PostMessage(self, WM_SYSCOMMAND, SC_RESTORE, 0);
                PostMessage(self, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
                return 0;
            }
            if (!IsZoomed(self) && record) {
                // Maximising is replaced by fitting the frame to its image. The tools hear of it
                // before the size changes, and returning 0 keeps the base class from really
                // maximising.
                BroadcastToolEvent(view, 0, msg, wParam, lParam);
                FitFrameToImage(view, record);
                return 0;
            }
            break;
        case SC_NEXTWINDOW:
            ActivateOtherImageWindow(view);
            return 0;
        case SC_RESTORE:
            RecordStatement("VtDocRestore()");
            break;
        default:
            break;
        }
        break;
    }
    case WM_MDIACTIVATE: {
        onMdiActivate(reinterpret_cast<HWND>(wParam), reinterpret_cast<HWND>(lParam));
        break;
    }
    default:
        break;
    }
    return appfw::MdiChildWnd::windowProc(msg, wParam, lParam);
}
