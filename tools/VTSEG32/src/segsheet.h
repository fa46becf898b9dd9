// The tool window: a modeless property sheet owned by the main window with
// the histogram page and, for colour images, the colour cube page, its
// File, New mask and Apply mask buttons and Close; the load/save dialog;
// the Shift key hook; the settings of section "ColorSegmentation".
#ifndef VTSEG32_SEGSHEET_H
#define VTSEG32_SEGSHEET_H

#include "corimg.h"
#include "vtproto/segprop.h"

#include <vtsys/winbase.h>

#include <memory>

namespace appfw {
class PropertyPage;
class PropertySheet;
} // namespace appfw

namespace seg {

inline constexpr int kIdFile = 500;
inline constexpr int kIdNewMask = 501;
inline constexpr int kIdApplyMask = 502;

// The sheet's own state (in the tool object).
struct SheetState {
    std::unique_ptr<appfw::PropertySheet> sheet;
    std::unique_ptr<appfw::PropertyPage> pages[2];
    HHOOK keyHook {};
    bool placementRestored = false;
};

// Opens the sheet on `prop`'s image; null when it cannot be made.
HWND CreateSegSheet(CSegProp& prop, HINSTANCE module);
// The pages made again for `image` (negative: the active image); page 1
// the histogram page, 2 the colour cube page, 0 leaves the page.
void RebuildSegSheet(HWND sheet, CORIMG image, int page);
// Both pages ask at their initialisation; done once a sheet.
void RestoreSheetPlacement(HWND page);
void InstallShiftHook(HWND mainWindow);
// Writes the settings of the record (when the key opens).
void SavePropSettings(const CSegProp& prop);

} // namespace seg

#endif // VTSEG32_SEGSHEET_H
