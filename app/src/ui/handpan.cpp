// Moving an image window's origin (relative or absolute) by scrolling its
// contents, and the hand tool that drags the image.
#include "ui/zoom.h"
#include "ui/cursors.h"
#include "ui/state.h"

#include "model/aoistate.h"
#include "model/programinfo.h"
#include "ui/imagewin.h"
#include "model/record.h"
#include "ui/statusbar.h"
#include "model/strings_app.h"
#include "model/toolevent.h"

#include <vtfrmwk.h>

#include <algorithm>
#include <vector>

namespace {

constexpr UINT IDS_HAND_TOOL_HELP = 30169;

ImageWindowUiContext& hand()
{
    return Ui().imageWindows;
}

void stopDragging()
{
    if (hand().drag.dragging)
        ReleaseCapture();
    hand().drag.dragging = false;
    hand().drag.window = nullptr;
}

} // namespace

void ScrollImageWindow(HWND window, int x, int y, int absolute)
{
    ImageWindowRecord* record = GetImageWindowRecord(window);
    if (!record)
        return;
    x = static_cast<int16_t>(x);
    y = static_cast<int16_t>(y);
    const int oldX = record->originX, oldY = record->originY;
    int newX = absolute ? x : oldX - x;
    int newY = absolute ? y : oldY - y;
    newX = std::clamp(newX, 0, std::max(record->maxOriginX, 0));
    newY = std::clamp(newY, 0, std::max(record->maxOriginY, 0));
    if (newX == oldX && newY == oldY)
        return;
    const int z = record->zoom;
    const int dx = ZoomScale(oldX - newX, z);
    const int dy = ZoomScale(oldY - newY, z);
    const bool rulers = record->rulerWidth != 0 && record->rulerHeight != 0;
    const RECT& image = record->displayRect;
    // A diagonal step that keeps part of the picture uncovers an L.  The
    // window keeps one update rectangle, the box around all that is
    // invalid, which for the L is the whole picture: what was invalid
    // before and the ruler bands are painted first, then the picture moves
    // once and the L is painted as its two strips, each pixel once.
    RECT shifted = image, kept {};
    OffsetRect(&shifted, dx, dy);
    const bool diagonal = dx && dy && IntersectRect(&kept, &shifted, &image);
    if (diagonal)
        UpdateWindow(window);

    if (newX != oldX) {
        record->originX = newX;
        SetScrollPos(window, SB_HORZ, newX, TRUE);
        if (rulers && dx) {
            ScrollWindow(window, dx, 0, &record->horzRulerRect, &record->horzRulerRect);
            if (diagonal)
                UpdateWindow(window);
        }
    }
    if (newY != oldY) {
        record->originY = newY;
        SetScrollPos(window, SB_VERT, newY, TRUE);
        if (rulers && dy) {
            ScrollWindow(window, 0, dy, &record->vertRulerRect, &record->vertRulerRect);
            if (diagonal)
                UpdateWindow(window);
        }
    }
    // Both amounts in one move of the picture (a step larger than the view
    // leaves nothing to move and repaints it all).
    if (dx || dy)
        ScrollWindow(window, dx, dy, &image, &image);
    if (diagonal) {
        RECT column = kept, rows = image;
        if (dx > 0) {
            column.left = image.left;
            column.right = kept.left;
        } else {
            column.left = kept.right;
            column.right = image.right;
        }
        if (dy > 0)
            rows.bottom = kept.top;
        else
            rows.top = kept.bottom;
        ValidateRect(window, &image);
        InvalidateRect(window, &column, TRUE);
        UpdateWindow(window);
        InvalidateRect(window, &rows, TRUE);
    }
    UpdateWindow(window);
    PassGeometryToOutline(window, record);
}

void SyncScrollAllWindows(HWND window, int x, int y, int absolute)
{
    ScrollImageWindow(window, x, y, absolute);
    if (!IsSyncViewOn())
        return;
    const ImageWindowRecord* record = GetImageWindowRecord(window);
    if (!record)
        return;
    std::vector<HWND> views = ImageViewsInOrder();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (*it != window)
            ScrollImageWindow(*it, record->originX, record->originY, 1);
}

int StartHandTool()
{
    HWND active = GetActiveImageWindow();
    BroadcastToolEvent(active, 1, TE_IMAGE_CHANGED, 0, 0);
    return RegisterToolClient(active, CLIENT_TYPE_BOUND, HandPanClientProc);
}

void UnregisterActiveWindowClient(int slot)
{
    UnregisterToolClient(GetActiveImageWindow(), slot);
}

int WINAPI HandPanClientProc(HWND window, int slot, int, UINT event, WPARAM wParam, LPARAM lParam)
{
    switch (event) {
    case WM_CANCELMODE:
        stopDragging();
        return 0;
    case WM_SETCURSOR: {
        const int over = CursorOverImage(window);
        if (over > 0) {
            SetCursor(AppCursor("HANDCURSOR"));
            return 1;
        }
        if (over == 0)
            hand().drag.dragging = false;
        return 0;
    }
    case WM_LBUTTONDOWN: {
        ImageWindowRecord* record = GetImageWindowRecord(window);
        if (!record)
            return 0;
        record->panLastX = static_cast<WORD>(LOWORD(lParam));
        record->panLastY = static_cast<int16_t>(HIWORD(lParam));
        hand().drag.dragging = true;
        hand().drag.window = window;
        hand().drag.startOrigin = POINT {record->originX, record->originY};
        SetCapture(window);
        SetStatusText(0, LoadText(IDS_HAND_TOOL_HELP));
        return 0;
    }
    case WM_MOUSEMOVE: {
        ImageWindowRecord* record = GetImageWindowRecord(window);
        if (!hand().drag.dragging || !record)
            return 0;
        SetStatusText(0, LoadText(IDS_HAND_TOOL_HELP));
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x != record->panLastX || y != record->panLastY) {
            const int z = record->zoom;
            const int dx = ZoomUnscale(x - record->panLastX, z), dy = ZoomUnscale(y - record->panLastY, z);
            // The anchor moves only by the whole image pixels taken: at a
            // high zoom, mouse steps smaller than a pixel add up instead of
            // being dropped one by one, and a slow drag moves the image.
            record->panLastX = z > 1 ? record->panLastX + dx * z : x;
            record->panLastY = z > 1 ? record->panLastY + dy * z : y;
            if (dx || dy)
                SyncScrollAllWindows(window, dx, dy, 0);
        }
        return 1;
    }
    case WM_LBUTTONUP: {
        if (!hand().drag.dragging)
            return 0;
        const POINT start = hand().drag.startOrigin;
        stopDragging();
        // The statement is the move of the origin over the whole drag, the
        // amount VtWsPan moves it again on replay.
        const ImageWindowRecord* record = GetImageWindowRecord(window);
        if (record && !record->opening)
            RecordStatement("VtWsPan(%d, %d)", int(record->originX - start.x), int(record->originY - start.y));
        return 0;
    }
    case TE_CLIENT_REGISTERING:
    case TE_IMAGE_CLOSED:
    case TE_SLOT_FREED:
        // Losing the window or the slot ends a drag after the common handling.
        BoundToolEvent(window, slot, event, wParam, lParam);
        if (event != TE_CLIENT_REGISTERING || wParam != 1)
            stopDragging();
        return 0;
    case TE_SLOT_BOUND:
        stopDragging();
        return BoundToolEvent(window, slot, event, wParam, lParam);
    default:
        return BoundToolEvent(window, slot, event, wParam, lParam);
    }
}
