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
#include <vector>

namespace appfw {
class PropertyPage;
class PropertySheet;
} // namespace appfw

namespace seg {

inline constexpr int kIdFile = 500;
inline constexpr int kIdNewMask = 501;
inline constexpr int kIdApplyMask = 502;
// The load/save dialog (template 243) and its buttons.
inline constexpr int kLoadSaveTemplate = 243;
inline constexpr int kIdLoad = 1081;
inline constexpr int kIdSave = 1080;

// Makes a page of kind 0 (histogram) or 1 (colour cube) where the tool's
// own page cannot be had; null: none.
using PageMaker = appfw::PropertyPage* (*)(int kind);

// The sheet's own state (in the tool object).  The pages are declared
// before the sheet: the sheet object, which points at its pages, goes first.
struct SheetState {
    std::unique_ptr<appfw::PropertyPage> pages[2];
    // Pages taken out of the sheet by the last rebuild (their windows are
    // gone; the objects wait until no message of theirs can be running).
    std::vector<std::unique_ptr<appfw::PropertyPage>> retired;
    std::unique_ptr<appfw::PropertySheet> sheet;
    HHOOK keyHook {};
    bool placementRestored = false;
    int placementRestores = 0;  // placements restored since the library loaded
    bool withoutScreen = false; // a sheet is made on the headless backend too
    bool disabled = false;      // the page area is off: the active image cannot be segmented
    PageMaker standInPages = nullptr;
    bool standInShown = false; // a page of the sheet is a stand-in
};

// Opens the sheet on `prop`'s image; null when it cannot be made.
HWND CreateSegSheet(CSegProp& prop, HINSTANCE module);
// The pages made again for `image` (negative: the active image); page 1
// the histogram page, 2 the colour cube page, 0 leaves the page.
void RebuildSegSheet(HWND sheet, CORIMG image, int page);
// Both pages ask at their initialisation; done once a sheet.
void RestoreSheetPlacement(HWND page);
void InstallShiftHook(HWND mainWindow);
// The hook: Shift pressed or released sends WM_SETCURSOR to the current
// page (the histogram page shows its zoom-out or zoom-in cursor).
LRESULT CALLBACK KeyDown(int code, WPARAM wParam, LPARAM lParam);
// Writes the settings of the record (when the key opens).
void SavePropSettings(const CSegProp& prop);
// Whether a sheet can be shown: a screen, or a test that asked for the
// sheet on the headless backend.
bool SheetCanBeShown();
// The sheet destroyed without applying anything (the host's exit events,
// the last image window closing).
void DestroySegSheet();

} // namespace seg

#endif // VTSEG32_SEGSHEET_H
