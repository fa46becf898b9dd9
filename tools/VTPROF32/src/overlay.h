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

} // namespace vtprof

#endif // VTPROF32_OVERLAY_H
