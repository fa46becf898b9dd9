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
class PropertySheet;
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
    HWND page {}; // the page's window while it exists
    // A sheet of the histogram page alone, opened by the in-process tests
    // while the tool's own sheet is closed.
    std::unique_ptr<appfw::PropertySheet> testSheet;
    std::unique_ptr<appfw::PropertyPage> testPage;
};

// Controls of the page (dialog 203) besides those of segctl.h.
inline constexpr int kIdColorModel = 1001;
inline constexpr int kIdChannel0 = 1002; // 1003, 1004: channels 1 and 2
inline constexpr int kIdLowEdit = 1011;
inline constexpr int kIdHighEdit = 1012;
inline constexpr int kIdShowAllChannels = 1076;
inline constexpr int kIdRangeStatus = 1090; // why the last range edit was refused
inline constexpr int kHistogramTemplate = 203;

// The levels the grip of a drag may reach: [lower, upper].
struct DragRange {
    int lower = 0, upper = 0;
};

// A new histogram page for the sheet.
std::unique_ptr<appfw::PropertyPage> NewHistogramPage();

// The grip under a point of the page (0 none, 1 low, 2 high, 3 whole).
int RangeMarkerHit(const CSegProp& prop, const HistGeometry& g, int x, int y);
// Moves the cursors by a pointer move from `start`; true when they moved.
bool DragRangeCursors(CSegProp& prop, POINT pointer, POINT& start, int grip);
// Grey images with two classes or more: the window cut at the nearest
// other classes below and above the current class; else the window.
DragRange DragLimits(const CSegProp& prop);
// The screen rectangle the mouse cursor is confined to while `grip` is
// dragged from screen point `start` (`frame`: control 1008 on the screen).
RECT ClipDragRect(const CSegProp& prop, int grip, POINT start, const RECT& frame);
// Confines the mouse cursor for a drag (grip 0: frees it).
void ClipDragCursor(HWND page, const CSegProp& prop, int grip, POINT start);
// Grey ranges kept clear of the other classes; false (cursors restored)
// when the range lies inside another class.
bool AvoidOtherClasses(CSegProp& prop);
// Zooms in or out at page x; answers the new zoom factor.
int ZoomHistogram(CSegProp& prop, const HistGeometry& g, bool in, int x);
// The third of the plot's width under page point (x, y): 1, 2, 3; 0 outside.
int ZoomThird(const HistGeometry& g, int x, int y);
// The grey class whose levels hold the level under page point (x, y)
// strictly inside, -1 for none (or the current class).
int ClassAtPoint(const CSegProp& prop, const HistGeometry& g, int x, int y);
// The channel band of the colour bar under page point (x, y), -1 for none
// (or the current channel).
int ChannelAtPoint(const CSegProp& prop, const HistGeometry& g, int x, int y);
// A click on the page outside the plot: a class or channel selected.
void HistogramClick(HWND page, CSegProp& prop, int x, int y);
// Makes `index` the current class with its undo snapshot (page: the undo
// button disabled).
void SelectHistogramClass(int index, CSegProp& prop, HWND page);
// Makes `channel` current, the cursors kept as the old channel's bounds;
// recorded.
void SelectHistogramChannel(CSegProp& prop, int channel, HWND page);
// The cursors stored into the current class (model's ApplyCursorsToClass)
// and shown in the two edits; false when refused (grey overlap).
bool ApplyCursorsOnPage(HWND page, CSegProp& prop);
// The last range edit undone; false when there is none.
bool UndoRangeEdit(HWND page, CSegProp& prop);
// The pick square at an image point (image coordinates) taken into the
// current class; true when the class changed.  *refusedOverlap: whether
// the range taken would have overlapped another grey class.
bool PickRangeFromImage(CSegProp& prop, POINT imagePoint, bool* refusedOverlap = nullptr);

} // namespace seg

#endif // VTSEG32_HISTPAGE_H
