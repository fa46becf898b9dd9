// The spatial calibration stored with images: nothing is written or read
// yet.
#include "storage.h"

namespace vtcal {

int SpatialFileEvent(SpatialCalTask&, HWND, WPARAM, LPARAM)
{
    return 0;
}

} // namespace vtcal
