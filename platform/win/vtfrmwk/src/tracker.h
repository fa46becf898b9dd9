// State of one window's outline tracker and the mapping between image and
// window coordinates it works with.
#ifndef VTFRMWK_TRACKER_H
#define VTFRMWK_TRACKER_H

#include "vtfrmwk.h"

namespace vtfrmwk {

// window = (image - origin) * mul / div + display left (and likewise in y).
struct ViewMapping {
    RECT display {0, 0, -1, -1}; // window pixels showing the image, inclusive
    LONG originX = 0;
    LONG originY = 0;
    LONG mul = 1;
    LONG div = 1;

    LONG toWindowX(LONG x) const { return scale(x - originX) + display.left; }
    LONG toWindowY(LONG y) const { return scale(y - originY) + display.top; }
    LONG toImageX(LONG x) const { return unscale(x - display.left) + originX; }
    LONG toImageY(LONG y) const { return unscale(y - display.top) + originY; }
    // Window pixels covered by the inclusive image rectangle.
    RECT toWindow(const RECT& r) const;

private:
    LONG scale(LONG v) const;
    LONG unscale(LONG v) const;
};

enum class Drag { None, Move, Resize, Create };

struct Tracker {
    HWND window = nullptr;
    RECT imageRect {0, 0, -1, -1};
    ViewMapping map;
    RECT rect {0, 0, -1, -1}; // image coordinates, inclusive
    bool hasRect = false;
    int mode = FRM_MODE_NORMAL;
    int kind = FRM_KIND_RECT;
    bool visible = false;
    RECT drawn {}; // window rectangle of the outline on the screen
    int drawnKind = 0;
    Drag drag = Drag::None;
    int handle = 0;  // 1..8 clockwise from the top-left while resizing
    POINT anchor {}; // image point where the drag started
    RECT startRect {};
    bool startHadRect = false;
};

// Drawing: inverting, so drawing the same outline twice restores the window.
void drawOutline(HWND window, const RECT& windowRect, int kind, const RECT& clip);

// Geometry helpers shared by tracking and tests.
RECT normalised(const RECT& r);
int hitHandle(const RECT& windowRect, POINT p); // 0 none, 1..8
RECT handleBox(const RECT& windowRect, int handle);

} // namespace vtfrmwk

#endif
