// The calibration scale marker: a bar and its text on a calibrated image,
// kept as the image's overlay (tagged data -866) or burned into the
// pixels.  The task hands the marker the image windows' events.
//
//   task.marker().style = 4;           // a bar with its text above it
//   task.marker().length = 1.0;        // in the calibration's units
//   int r = MarkerCreate(task);        // 0, -6 uncalibrated, -7 too long
//
// Why it looks like this: the placement of the bars and of the text, and
// the layout of the burned-in bitmap, are plain arithmetic on the image
// size and the bar length (MarkerPlace, MarkerBurnLayout), so they are
// testable without a window; the rest works on the overlay library's
// objects of the image's MarkerOverlay.
#ifndef VTCAL32_MARKER_H
#define VTCAL32_MARKER_H

#include "vtsys/wingdi.h"
#include "vtsys/wintypes.h"

#include <cstdint>
#include <string>

class CkGraphOverlay;
class CkGraphObj;

namespace vtcal {

class SpatialCalTask;

// The image core's tag of an image's marker overlay.
inline constexpr LONG kTagMarker = -866;
// The overlay kind of the marker overlay.
inline constexpr int kMarkerOverlayKind = -866;
// The overlay shapes of the marker's objects: its bars and its text.
inline constexpr int kShapeMarkerLine = 4;
inline constexpr int kShapeMarkerLabel = 5;
// Style bits a marker object has cleared: not resizable, no property
// pages of its own, not deleted by the Delete key.
inline constexpr DWORD kMarkerFixedStyle = 0x2C00;

// ---- Placement (no window needed) ----

// The bars of a non-destructive marker (styles 4-6) on a W x H image.
struct MarkerPlacement {
    int barX = 0, barY = 0;  // L and Lv: bar lengths in pixels
    int mx = 0, my = 0;      // margins to the right and bottom edges
    int x0 = 0, y0 = 0;      // left end of the horizontal bar, top of the vertical one
    bool horizontal = false; // styles 4 and 5
    bool vertical = false;   // styles 5 and 6
    POINT hFrom {}, hTo {};  // the horizontal bar
    POINT vFrom {}, vTo {};  // the vertical bar
};
// The bars of `style` with lengths L (x) and Lv (y) on a W x H image.
MarkerPlacement MarkerPlace(int style, int width, int height, int L, int Lv);
// The position of a text tw x th beside the bars of `place`.
POINT MarkerPlaceLabel(int style, const MarkerPlacement& place, int width, int height, int tw, int th);

// The style whose look a marker of `style` takes: 0-6 their own; 7, which
// the marker dialog's kind switch gives for style 3 (the overlay kind has
// no black box), the horizontal bar of 4; -1 for any other number.
int MarkerMadeStyle(int style);

// The bar length in pixels: `length` (calibrated units) over the size of
// one pixel in those units, truncated.
int MarkerBarPixels(double length, double unitsPerPixel);
// The text of the marker: the length with six significant digits, a blank
// and the unit name.
std::string MarkerLabelText(double length, const std::string& unit);

// The burned-in bitmap of a bar L pixels long (styles 0-3).
struct MarkerBurnLayout {
    int top = 0;        // T: margin above the text
    int below = 3;      // B: gap below the bar
    int gap = 0;        // G: between the text and the bar
    int side = 0;       // P: left and right margins
    int tick = 0;       // K: height of the end ticks
    int fontHeight = 0; // of the text
};
MarkerBurnLayout MarkerBurnMetrics(int L);
// The bitmap's size for a text tw x th, and where the text and the bar go.
struct MarkerBurnPlan {
    MarkerBurnLayout m;
    int width = 0, height = 0;
    int textX = 0, textY = 0;
    int barX = 0, barY = 0, halfTick = 0;
};
MarkerBurnPlan MarkerBurnPlanFor(int L, int tw, int th);
// A monochrome bitmap of the burned-in marker of `style` (0-3) with the
// text in the system font; null when it cannot be made.
HBITMAP MarkerBurnBitmap(int style, int L, const std::string& text);

// ---- The marker of an image ----

// The marker overlay kept with `image`, null when it has none.
CkGraphOverlay* MarkerOfImage(int32_t image);
// The marker of `window` (null: the active image window) with the
// window's zoom; null when the image has none.
CkGraphOverlay* MarkerOfWindow(SpatialCalTask& task, HWND window);
// The marker of `image` (negative: the active image), made when there is
// none: connected to the active window when it shows that image, with the
// default objects of the marker.  Null when it cannot be made.
CkGraphOverlay* MarkerMakeOverlay(SpatialCalTask& task, int32_t image);
// The marker's defaults (pen colour, line ends and width, font) taken
// from the task's settings.
void MarkerSetDefaults(SpatialCalTask& task, CkGraphOverlay& overlay);
// A bar from `from` to `to` added to `overlay`, fixed in size; its object.
CkGraphObj* MarkerAddLine(SpatialCalTask& task, CkGraphOverlay& overlay, POINT from, POINT to);
// The text added at `at`, with `font` (null: the task's marker font).
CkGraphObj* MarkerAddLabel(
    SpatialCalTask& task, CkGraphOverlay& overlay, POINT at, const std::string& text, const LOGFONT* font);
// The bars and the text of the active image's marker removed.
void MarkerRemoveObjects(SpatialCalTask& task);
// Whether the active image's marker has a bar.
bool MarkerHasLines(SpatialCalTask& task);
// The marker's logical font from the task's settings.
LOGFONT MarkerFont(const SpatialCalTask& task);

// Creates the marker of the task's style and length on the active image:
// 0; -6 without a current calibration or an active image; -7 when the bar
// does not fit the image or the style is none of 0-7 (nothing drawn).
int MarkerCreate(SpatialCalTask& task);
// Marker editing with the mouse on or off.
void MarkerSetEditMode(SpatialCalTask& task, bool on);
// Settings applied to the active image's marker: 1 colour, 2 line width,
// 3 line ends, 4 font, -1 all.
void MarkerApplySettings(SpatialCalTask& task, int part);

// ---- Events ----

// Mouse and cursor events (0x200, 0x201, 0x202, 0x20) of `window` while
// the marker is edited; the event's answer (0: not the marker's).
int MarkerMouse(SpatialCalTask& task, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A double click (0x203): the marker's properties.
int MarkerDoubleClick(SpatialCalTask& task, HWND window, WPARAM wParam, LPARAM lParam);
// Paint (15, `flag` 0 before and 1 after the image is drawn).
int MarkerPaint(SpatialCalTask& task, HWND window, int flag);
// Overlays drawn into a device context (event 2019, or relayed in 2012).
int MarkerDrawOverlay(SpatialCalTask& task, HWND window, LPARAM record);
int MarkerRelayedDraw(SpatialCalTask& task, HWND window, LPARAM record);
// The image of `window` was activated for the first time: its marker, if
// any, is connected to the window.
void MarkerConnect(SpatialCalTask& task, HWND window, int32_t image);
// The marker of `window`, when its image has one, activated (it takes the
// overlay tools' input) or deactivated.
void MarkerActivate(SpatialCalTask& task, HWND window, bool on);
// The image of `window` closed: its marker detached and deleted.
void MarkerImageClosed(SpatialCalTask& task, HWND window, int32_t image);
// A marker setting (set-long codes 10 and 16-19) changed: applied to the
// active image's marker.
void MarkerSettingChanged(SpatialCalTask& task, int code);
// The marker dialog opened by VtSCalShow(3), which holds the running
// macro until it closes; false when it cannot be made.  A marker dialog
// already open is brought forward instead, and the macro goes on; without
// a screen none is made (said on the error output) and the macro goes on.
bool MarkerShowDialogForMacro(SpatialCalTask& task);

} // namespace vtcal

#endif // VTCAL32_MARKER_H
