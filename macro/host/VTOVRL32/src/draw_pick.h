// Point picking (_VtGetLine) and what it shares with the drawings list:
// the main program's click wait, the rubber band kept outside the list,
// and the drags that stretch it to the pointer.
//
// The click wait and the document lookups go through PickIo, so that the
// picking can be driven by scripted clicks as well as by the main program.
#ifndef VTOVRL32_DRAW_PICK_H
#define VTOVRL32_DRAW_PICK_H

#include "draw.h"
#include "vtovrl32.h"

namespace vtovrl {

using PickIo = OverlayPickSource;

// The macro command library's click wait and documents by default.
PickIo& pickIo();
// Null restores the default.
void setPickSource(const PickIo* source);
void endClickWait();

// The rubber band of the running pick (not in the list).
MacroDrawing* pickBand();

// ---- From the drawings list (draw.cpp) ---------------------------------
HWND activeImageWindow();
void toWindow(HWND window, const POINT* image, POINT* out, int count);
void toImage(HWND window, const POINT* windowPoints, POINT* out, int count);
// A drag of the current drawing from an image point (the last position).
void startDrag(HWND window, POINT imagePoint, bool clip);
void endDrag();
void drawNow(const MacroDrawing& d);
// Removes one drawing, repainting its area.
void removeDrawingById(int16_t id);

} // namespace vtovrl

#endif
