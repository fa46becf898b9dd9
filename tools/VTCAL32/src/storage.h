// The spatial calibration stored with images: the stream "CalSpatial" of
// workspaces and the private TIFF tag 40106, written and read on tool
// event 2018.
#ifndef VTCAL32_STORAGE_H
#define VTCAL32_STORAGE_H

#include "vtsys/wintypes.h"

#include <cstdint>

namespace vtcal {

class SpatialCalTask;

// Tool event 2018 for the image window `window`: `kind` and `record` as
// the image file library sends them (vtfile32_docio.h).  The event's
// answer.
int SpatialFileEvent(SpatialCalTask& task, HWND window, WPARAM kind, LPARAM record);
// An activation of the window of an image read from a file: what
// was dropped of its stored calibration is said with the window's name.
void StorageWindowOpened(SpatialCalTask& task, HWND window, int32_t image);

} // namespace vtcal

#endif // VTCAL32_STORAGE_H
