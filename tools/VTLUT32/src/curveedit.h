// The curve editor of the contrast dialog: the current channel's curve of
// the state's curve kind, edited by mouse and through the X and Y fields.
#ifndef VTLUT32_CURVEEDIT_H
#define VTLUT32_CURVEEDIT_H

#include "tool.h"

namespace vtlut {

// The editor redrawn from the current record (nothing without a dialog).
void CurveEditorRedraw(ContrastToolState& state);
// The response graph (before/after) redrawn.
void ResponseGraphRedraw(ContrastToolState& state);

} // namespace vtlut

#endif // VTLUT32_CURVEEDIT_H
