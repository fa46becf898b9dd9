// The display properties dialogs: the features' label font and line
// width, and the distance features' font, colour, width, digits and name.
#include "measwindow.h"

namespace vtmsur {

INT_PTR ShowDisplayPropertiesDialog(HWND, DisplayProperties&, const std::function<bool(const DisplayProperties&)>&)
{
    return IDCANCEL;
}

INT_PTR ShowDistancePropertiesDialog(HWND, DistanceProperties&, const std::function<bool(const DistanceProperties&)>&)
{
    return IDCANCEL;
}

} // namespace vtmsur
