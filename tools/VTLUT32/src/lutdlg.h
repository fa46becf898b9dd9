// The contrast dialog: value controls for brightness, contrast and gamma
// of the current display channel, the channel buttons, the curve list and
// editor, the before/after view and the pixel readout.  Every function
// does nothing while the state holds no dialog.
#ifndef VTLUT32_LUTDLG_H
#define VTLUT32_LUTDLG_H

#include "tool.h"

#include <string>

namespace vtlut {

// Shows the dialog of the state (made modeless, owned by the main window,
// when there is none) and gives it the focus.
void ShowLutDialog(ContrastToolState& state);
// Destroys the dialog (the state's dialog becomes null).
void CloseLutDialog(ContrastToolState& state);

// The brightness, contrast and gamma controls and their texts follow the
// current channel's record.
void LutDialogValuesFromRecord(ContrastToolState& state);
// Every control enabled or disabled (no image bound).
void LutDialogEnable(ContrastToolState& state, bool enable);
// The grid check box follows the state.
void LutDialogGridBox(ContrastToolState& state);
// The curve list shows the state's curve kind.
void LutDialogCurveList(ContrastToolState& state);
// The X and Y fields show the selected point of the curve.
void LutDialogPointFields(ContrastToolState& state);
// The pixel readout of the cursor position; `clear` empties the six
// readouts.
void LutDialogPixelReadout(ContrastToolState& state, bool clear = false);
// The grid box cleared (unbound).
void LutDialogClearGrid(ContrastToolState& state);
// The dialog's size and place as the state's full-size flag says.
void LutDialogFullSize(ContrastToolState& state);

// The dialog's controls.
enum LutDialogControl : int {
    kLutCurveList = 1000,
    kLutEditor = 1003,
    kLutGrid = 1004,
    kLutFieldX = 1008,
    kLutFieldY = 1009,
    kLutBrightness = 1013,
    kLutContrast = 1014,
    kLutGamma = 1015,
    kLutBeforeFirst = 1017, // 1017 to 1019: red, green, blue before
    kLutAfterFirst = 1020,  // 1020 to 1022: after
    kLutApply = 1023,
    kLutReset = 1024,
    kLutBeforeAfter = 1025,
    kLutDisplayRange = 1026,
    kLutResetAll = 1027,
    kLutBrightnessIcon = 1029,
    kLutContrastIcon = 1030,
    kLutGammaIcon = 1031,
    kLutSize = 1032,
    kLutChannelFirst = 1033, // 1033 to 1036: all, red, green, blue
    kLutSave = 1037,
    kLutLoad = 1038,
    kLutInvert = 1040,
    kLutResponse = 1041,
    kLutCursorX = 1044,
    kLutCursorY = 1045,
};
// The before/after dialog's buttons.
inline constexpr int kShowModeBefore = 1026;
inline constexpr int kShowModeAfter = 1027;

// ---- Shared by the dialog and its curve editor ----

// The dialog's caption at full size, and the message of a level over 255.
inline constexpr const char* kLutCaption = "コントラスト強調";
inline constexpr const char* kLevelRangeMessage = "0 ～255の範囲の値にして下さい";

// Control `id` of the state's dialog in the dialog's client coordinates
// (empty without a dialog).
RECT LutDialogControlRect(const ContrastToolState& state, int id);
// The X and Y fields enabled as the curve kind and selection allow.
void LutDialogEnableFields(ContrastToolState& state);
// The cursor's levels shown in the cursor readout (1044, 1045).
void LutDialogCursorLevels(ContrastToolState& state, int x, int y);
// The fields X and Y set to these levels.
void LutDialogSetFields(ContrastToolState& state, int x, int y);
// The level typed into X or Y (`y`) and whether there is one.
bool LutDialogFieldText(ContrastToolState& state, bool y, std::string* text);

} // namespace vtlut

#endif // VTLUT32_LUTDLG_H
