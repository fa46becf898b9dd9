// The display range dialog as the rest of the tool sees it: shown and
// closed, the state it shows, and what it redraws when the state changes.
// The dialog itself (histogram graph, markers, edits, buttons) lives in
// rngedlg.cpp.
#ifndef VTRNGE32_RNGEDLG_H
#define VTRNGE32_RNGEDLG_H

#include "rangestate.h"

namespace rnge {

// Opens the modeless dialog over `mainWindow` on `state` (nothing when it is
// open already); whether it is open afterwards.
bool DialogOpen(HWND mainWindow, RangeState* state);
// Destroys the dialog when it is open (its placement and settings saved,
// "VtDrShow(0)" recorded).
void DialogClose();
bool DialogIsOpen();
HWND DialogWindow();
// The state the dialog shows (null: none, after its image window closed).
void DialogShowState(RangeState* state);
RangeState* DialogState();
// The caption, the two edits, the area and the percentage from the state.
void DialogRefreshTexts();
// The graph (histogram, curves, markers) painted again.
void DialogRepaint();
// The graph zoomed out to all bins.
void DialogZoomOut();
// The markers moved by the tool (a spot sampled): the graph zoomed to them
// when the zoom window widened, else the two markers redrawn.
void DialogMarkersMoved(bool zoomWidened);
// Enabled or disabled with the main program's windows.
void DialogEnable(bool enable);
// The system colours changed: passed to the numeric edits.
void DialogSysColorChange();
// The histogram channel the statistics follow (the graph's blue plot for
// colour images, 0 otherwise).
int DialogStatisticsChannel();

// The show-curves setting: read once from the settings when the tool
// starts, saved and switched off when the dialog is destroyed.
bool ShowCurves();
void SetShowCurves(bool show);
void LoadShowCurves(HWND mainWindow);

} // namespace rnge

#endif // VTRNGE32_RNGEDLG_H
