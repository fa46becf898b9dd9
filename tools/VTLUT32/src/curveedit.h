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

// ---- What the dialog hands the editor ----

// The pens the editor draws with: the channels' (window text, red, green,
// blue) and the grey of the grid and of the point being dragged.
struct CurvePens {
    HPEN channel[4] = {nullptr, nullptr, nullptr, nullptr};
    HPEN grey = nullptr;
};

// The editor (control 1003) painted into the dialog's `dc`: the frame, the
// grid when on, the other channels' curves and then the current one with
// its points; a blank frame while no image is bound or `enabled` is false.
void PaintCurveEditor(ContrastToolState& state, HDC dc, const CurvePens& pens, bool enabled);
// The response graph (control 1041): every channel's table, the current
// channel last, on `background`.
void PaintResponseGraph(ContrastToolState& state, HDC dc, const CurvePens& pens, COLORREF background);

// The mouse over the dialog (client coordinates).  Button down picks the
// point (or free-form column) under it and starts dragging it; moves show
// the cursor's levels and drag; button up records the curve.  Whether the
// event was the editor's.
bool CurveEditorButtonDown(ContrastToolState& state, POINT at);
bool CurveEditorMouseMove(ContrastToolState& state, POINT at);
bool CurveEditorButtonUp(ContrastToolState& state, POINT at);
// Whether a point is being dragged.
bool CurveEditorDragging(const ContrastToolState& state);
// Dragging stopped without recording (the dialog goes).
void CurveEditorCancelDrag(ContrastToolState& state);

// The X or Y field (`y`) committed with the level typed into it: a level
// over 255 shows the message that asks for 0 to 255 and leaves the curve;
// otherwise the selected point (or the free-form column in X) takes it and
// the curve is recorded.  Whether the curve changed.
bool CurveEditorCommitField(ContrastToolState& state, bool y);

} // namespace vtlut

#endif // VTLUT32_CURVEEDIT_H
