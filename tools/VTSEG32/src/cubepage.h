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
class PropertySheet;
} // namespace appfw

namespace seg {

// Control ids of the page's own (the shared ones are in segctl.h).
inline constexpr int kIdCubeTemplate = 205;
inline constexpr int kIdSensitivity = 110;
inline constexpr int kIdGrowShrink = 112;
inline constexpr int kIdDegree = 122;
inline constexpr int kIdThreshold = 126;

// The page's state (in the tool object).
struct CubePageState {
    bool editingName = false;
    RECT pickSquare {}; // drawn on the image window (empty: none)
    HWND pickWindow {};
    // A sheet of this page alone, made by the in-process tests' hook while
    // no other sheet is open.
    std::unique_ptr<appfw::PropertySheet> testSheet;
    std::unique_ptr<appfw::PropertyPage> testPage;
};

// A new colour cube page for the sheet.
std::unique_ptr<appfw::PropertyPage> NewCubePage();

} // namespace seg

#endif // VTSEG32_CUBEPAGE_H
