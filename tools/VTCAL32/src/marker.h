// The calibration scale marker: a bar and its text on a calibrated image,
// kept as the image's overlay (tagged data -866) or burned into the
// pixels.  The task hands the marker the image windows' events.
#ifndef VTCAL32_MARKER_H
#define VTCAL32_MARKER_H

#include "vtsys/wintypes.h"

#include <cstdint>

namespace vtcal {

class SpatialCalTask;

// The image core's tag of an image's marker overlay.
inline constexpr LONG kTagMarker = -866;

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
// The image of `window` closed: its marker detached and deleted.
void MarkerImageClosed(SpatialCalTask& task, HWND window, int32_t image);
// A marker setting (set-long codes 10 and 16-19) changed: applied to the
// active image's marker.
void MarkerSettingChanged(SpatialCalTask& task, int code);
// The marker dialog opened by VtSCalShow(3), which holds the running
// macro until it closes; false when it cannot be made.
bool MarkerShowDialogForMacro(SpatialCalTask& task);

} // namespace vtcal

#endif // VTCAL32_MARKER_H
