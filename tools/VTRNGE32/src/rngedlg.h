// The display range dialog as the rest of the tool sees it: shown and
// closed, the state it shows, and what it redraws when the state changes.
// The dialog itself (histogram graph, markers, edits, buttons) lives in
// rngedlg.cpp.
#ifndef VTRNGE32_RNGEDLG_H
#define VTRNGE32_RNGEDLG_H

#include "rangestate.h"

#include <cstdint>

namespace rnge {

// The dialog's controls.
inline constexpr int kDrGraph = 101;
inline constexpr int kDrLow = 104;
inline constexpr int kDrHigh = 106;
inline constexpr int kDrAreaLabel = 107;
inline constexpr int kDrArea = 108;
inline constexpr int kDrPercentLabel = 109;
inline constexpr int kDrPercent = 110;
inline constexpr int kDrHiddenA = 113;
inline constexpr int kDrZoomIn = 114;
inline constexpr int kDrZoomOut = 115;
inline constexpr int kDrReset = 116;
inline constexpr int kDrBestFit = 117;
inline constexpr int kDrInvert = 118;
inline constexpr int kDrContrast = 119;
inline constexpr int kDrApply = 120;
inline constexpr int kDrResetAll = 121;
inline constexpr int kDrHiddenB = 1315;
inline constexpr int kDrUpdate = 1316;
inline constexpr int kDrShowCurves = 1317;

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
// The histogram plots the graph shows: three for colour images, one
// otherwise, none without a graph or a dialog.
int DialogVisiblePlots();

// The show-curves setting: read once from the settings when the tool
// starts, saved and switched off when the dialog is destroyed.
bool ShowCurves();
void SetShowCurves(bool show);
void LoadShowCurves(HWND mainWindow);

} // namespace rnge

// The in-process tests' view of the open dialog: the state it shows (its
// bins, markers and zoom window), the plot rectangle of the last paint in
// the dialog's client pixels, and the histogram plots shown.  0 with the
// record filled; -1 when no dialog is open (the record cleared).
struct RngeDialogProbe {
    int32_t hasState;
    int32_t bins;
    int32_t lowMarker, highMarker;
    int32_t zoomLow, zoomHigh;
    int32_t plotLeft, plotTop, plotRight, plotBottom;
    int32_t hasGraph;
    int32_t visiblePlots;
};
VT_EXPORT int RngeDialogProbeForTest(RngeDialogProbe* probe);

#endif // VTRNGE32_RNGEDLG_H
