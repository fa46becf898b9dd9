// The on-image reference dialogs.
#include "caldialogs.h"

namespace vtcal {

HWND OpenOnImageDialog(SpatialCalTask&, HWND, OnImageKind)
{
    return nullptr;
}

} // namespace vtcal
