// Scroll bars of image windows, the pan gesture they record and
// synchronised viewing.
#include "ui/zoom.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "ui/imagewin.h"
#include "model/record.h"
#include "ui/toolbar.h"
#include "model/toolevent.h"

#include <vtfrmwk.h>

#include <algorithm>

namespace {

// Handing out a reference lets the handlers below change the shared state in place.
ImageWindowUiContext& views()
{
    return Ui().imageWindows;
}

// Serves both axes: tools hear of the message before (0) and after (1) the view moves, and in
// between the new position is worked out, the pixels are shifted and the origin is stored.
void onScroll(HWND view, int code, int thumb, HWND scrollBar, bool horizontal)
{
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    // The outline comes off before the pixels are shifted, or ScrollWindow would drag its image
    // along; it returns once it has been passed the new geometry.
    const bool outline = VtFrmIsVisible(view) != 0;
    if (outline)
        VtFrmHide(view);
    PanGesture& gesture = views().gesture[horizontal ? 0 : 1];
    int32_t& origin = horizontal ? record->originX : record->originY;
    const int largest = horizontal ? record->maxOriginX : record->maxOriginY;
    const int bar = horizontal ? SB_HORZ : SB_VERT;
    const UINT message = horizontal ? WM_HSCROLL : WM_VSCROLL;
    // A final code that finds no open gesture neither opens one nor records a pan.
    if (code != SB_THUMBPOSITION && code != SB_ENDSCROLL && !gesture.open) {
        gesture.open = true;
        gesture.startOrigin = origin;
    }
    const WPARAM wParam = static_cast<WORD>(code) | (static_cast<WPARAM>(static_cast<WORD>(thumb)) << 16);
    BroadcastToolEvent(view, 0, message, wParam, reinterpret_cast<LPARAM>(scrollBar));

    // ScrollStep holds the lower end at 0 and this holds the upper: at zoom -4 a line down from 10
    // gives 14, cut to 12 when largest is 12.
    const int position = std::min(ScrollStep(GetScrollPos(view, bar), code, record->zoom, thumb), largest);
    if (position != origin) {
        // The ruler band along the scrolled axis moves with the image.
        RECT moved = record->displayRect;
        if (horizontal)
            moved.top = 0;
        else
            moved.left = 0;
        // Scrolling forward gives a negative shift: from origin 10 to 14 the difference is -4, so
        // the image moves left or up.
        const int pixels = ZoomScale(origin - position, record->zoom);
        ScrollWindow(view, horizontal ? pixels : 0, horizontal ? 0 : pixels, &moved, &moved);
        // Stored before UpdateWindow, which paints at once, so that painting sees the new origin.
        origin = position;
        UpdateWindow(view);
    }
    PassGeometryToOutline(view, record);
    BroadcastToolEvent(view, 1, message, wParam, reinterpret_cast<LPARAM>(scrollBar));
    SetScrollPos(view, bar, position, code != SB_THUMBTRACK);
    if (outline)
        VtFrmShow(view);

    // Comes after the origin is stored, so the change covers the whole gesture: opened at 40 and
    // ended at 100, it records VtWsPan(60, 0).
    if ((code == SB_ENDSCROLL || code == SB_THUMBPOSITION) && gesture.open) {
        gesture.open = false;
        const int change = origin - gesture.startOrigin;
        // While the window is opening the gesture still closes, only without a statement.
        if (!record->opening) {
            if (horizontal)
                RecordStatement("VtWsPan(%d, 0)", change);
            else
                RecordStatement("VtWsPan(0, %d)", change);
        }
    }
    if (views().syncView)
        for (HWND other : ImageViewsInOrder())
            if (other != view)
                ScrollImageWindow(other, record->originX, record->originY, 1);
}

} // namespace

int ScrollStep(int position, int code, int zoom, int thumb)
{
    // A zoom of -4 steps 4 at a time; zero and positive zooms step 1.
    const int step = zoom < 0 ? -zoom : 1;
    switch (code) {
    case SB_LINEUP:
        position -= step;
        break;
    case SB_LINEDOWN:
        position += step;
        break;
    case SB_PAGEUP:
        position -= 16 * step;
        break;
    case SB_PAGEDOWN:
        position += 16 * step;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        const int value = static_cast<WORD>(thumb);
        // Rounds down to a whole step: thumb 103 at zoom -4 becomes 100.
        position = value - value % step;
        break;
    }
    default:
        break;
    }
    return position < 0 ? 0 : position;
}

void OnHorzScroll(HWND view, int code, int thumb, HWND scrollBar)
{
    onScroll(view, code, thumb, scrollBar, true);
}

void OnVertScroll(HWND view, int code, int thumb, HWND scrollBar)
{
    onScroll(view, code, thumb, scrollBar, false);
}

int IsSyncViewOn()
{
    return views().syncView ? 1 : 0;
}

void ToggleSyncView()
{
    views().syncView = !views().syncView;
    if (HWND toolbar = GetAoiToolbar())
        SendMessage(toolbar, TOOLBAR_MSG_SYNC_STATE, views().syncView ? 1 : 0, 0);
    if (!views().syncView)
        return;
    HWND active = GetActiveImageWindow();
    // With no active image window the mode stays on, but no window is aligned.
    const ImageWindowRecord* record = active ? GetImageWindowRecord(active) : nullptr;
    if (!record)
        return;
    HWND activeFrame = GetParent(active);
    RECT size {};
    if (activeFrame)
        GetWindowRect(activeFrame, &size);
    // The size before the origin: a larger window scrolls less far, and
    // would keep an origin cut to its own range.
    for (HWND other : ImageViewsInOrder()) {
        if (other == active)
            continue;
        SetZoomFactor(other, record->zoom);
        if (HWND frame = GetParent(other); frame && activeFrame)
            SetWindowPos(frame, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ScrollImageWindow(other, record->originX, record->originY, 1);
    }
}
