// The contrast dialog: value controls for brightness, contrast and gamma
// of the current display channel, the channel buttons, the curve list and
// editor, the before/after view and the pixel readout.  Every function
// does nothing while the state holds no dialog.
#ifndef VTLUT32_LUTDLG_H
#define VTLUT32_LUTDLG_H

#include "tool.h"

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

} // namespace vtlut

#endif // VTLUT32_LUTDLG_H
