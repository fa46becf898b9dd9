// The histogram page of the property sheet (dialog 203): ranges typed,
// dragged on the histogram, zoomed and picked from the image; the class
// list, the preview lists and the masks.
#ifndef VTSEG32_HISTPAGE_H
#define VTSEG32_HISTPAGE_H

#include "histdraw.h"
#include "vtproto/segprop.h"

#include <vtsys/winbase.h>

#include <memory>

namespace appfw {
class PropertyPage;
} // namespace appfw

namespace seg {

// The page's interaction state (in the tool object).
struct HistPageState {
    HistGeometry geometry;
    int grip = 0; // 0 none, 1 low cursor, 2 high cursor, 3 the whole range
    bool dragging = false;
    POINT dragStart {};
    int zoomThird = 0; // 0 outside the plot, 1 left, 2 middle, 3 right
    bool editingName = false;
    RECT pickSquare {}; // drawn on the image window (empty: none)
    HWND pickWindow {};
};

// A new histogram page for the sheet.
std::unique_ptr<appfw::PropertyPage> NewHistogramPage();

// The grip under a point of the page (0 none, 1 low, 2 high, 3 whole).
int RangeMarkerHit(const CSegProp& prop, const HistGeometry& g, int x, int y);
// Moves the cursors by a pointer move from `start`; true when they moved.
bool DragRangeCursors(CSegProp& prop, POINT pointer, POINT& start, int grip);
// Grey ranges kept clear of the other classes; false (cursors restored)
// when the range lies inside another class.
bool AvoidOtherClasses(CSegProp& prop);
// Zooms in or out at page x; answers the new zoom factor.
int ZoomHistogram(CSegProp& prop, const HistGeometry& g, bool in, int x);
// The pick square at an image point (image coordinates) taken into the
// current class; true when the class changed.
bool PickRangeFromImage(CSegProp& prop, POINT imagePoint);

} // namespace seg

#endif // VTSEG32_HISTPAGE_H
