// The profile's path drawn over its image window: the current path white
// with black borders and its handles, the reference path dashed, the frozen
// path dotted, and in range mode the range cursors as green ticks across
// the path.
#ifndef VTPROF32_OVERLAY_H
#define VTPROF32_OVERLAY_H

#include <vtsys/windows.h>

namespace vtprof {

struct ProfileWindow;

// What the drawing keeps beside the record.
struct OverlayView {
    bool suppressed = false;  // nothing drawn (a drag shows its own outline)
    HDC externalDc = nullptr; // set while the program has the overlay drawn into its device context
    double penWidth = 1.0;
    bool bufferFaultSaid = false; // a buffer that could not be had was said once
};

// All paths and, in display mode 2, the range cursors.
void DrawProfileOverlay(ProfileWindow& record);
void DrawRangeCursors(ProfileWindow& record);
// Removes the cursors asked for (bit 1 X1, bit 2 X2) from the image.
void InvalidateRangeCursors(ProfileWindow& record, int bits);
// Removes the paths and the cursors from the image (the image window then
// paints them again where they are).
void InvalidateProfileOverlay(ProfileWindow& record);
// The overlay into a device context the program gives (image coordinates).
void DrawProfileOverlayInto(ProfileWindow& record, HDC dc);

// Around a change of the path that is not an edit on the image (a command,
// a menu item): before it the marks are taken off the image, after it they
// are drawn where the path is now.
void BeginOverlayChange(ProfileWindow& record);
void EndOverlayChange(ProfileWindow& record);

// ---- While the path is edited on the image window ----

// Before a drag: the current path and the cursors taken off the image, the
// image window repainted, the reference and frozen paths drawn again.
void PrepareOverlayDrag(ProfileWindow& record);
// The inverted outline of `edit` (image coordinates) in the geometry of the
// record: drawn twice it is gone.
void DrawDragOutline(ProfileWindow& record, const RECT& edit);
// A segment of a free-form path being drawn, image coordinates: solid red,
// or inverted (the rubber band to the mouse, gone when drawn twice).
void DrawFreeFormSegment(ProfileWindow& record, POINT from, POINT to, bool rubber);
// The area of the current path (its segments or edges widened by 8, the
// handles included) invalidated without erasing.
void InvalidateCurrentPath(ProfileWindow& record);

} // namespace vtprof

#endif // VTPROF32_OVERLAY_H
