// The colour cube page of the property sheet (dialog 205), colour images
// only: colours added and subtracted by picks on the image, the
// sensitivity, grow and shrink, the smallest region, three undo steps.
#ifndef VTSEG32_CUBEPAGE_H
#define VTSEG32_CUBEPAGE_H

#include "vtproto/segprop.h"

#include <vtsys/winbase.h>

#include <memory>

namespace appfw {
class PropertyPage;
} // namespace appfw

namespace seg {

// The page's state (in the tool object).
struct CubePageState {
    bool editingName = false;
    RECT pickSquare {}; // drawn on the image window (empty: none)
    HWND pickWindow {};
};

// A new colour cube page for the sheet.
std::unique_ptr<appfw::PropertyPage> NewCubePage();

} // namespace seg

#endif // VTSEG32_CUBEPAGE_H
