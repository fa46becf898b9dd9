// The histogram's graph in the window's graph area: one curve (line or
// bars) per channel drawn by the graph library from the record's counts,
// the range cursors X1 and X2 dragged on the graph, zoom and reset, the
// option dialogs (bins, scaling, curve order) and the graph's ways out
// (clipboard, printer, the report object's picture).
//
// The graph library keeps the curves in a plot list whose last curve is
// drawn in front; that curve's channel is the statistics channel, so every
// change of the list is copied into HistogramRecord::statsChannel at once.
#ifndef VTHIST32_GRAPH_H
#define VTHIST32_GRAPH_H

#include "graphwin/graph.h"
#include "histo.h"

#include <vtsys/windows.h>
#include <vtsys/winctrl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vthist {

struct HistoWindow;

// What the graph keeps beside the record.  The graph goes with it.
struct GraphView : graphwin::GraphState {
    std::array<uint32_t, 3> curve {}; // the curves of channels 0, 1, 2 (one for one-channel images)
    // The reduced points of the curve being drawn (between its data and
    // release requests).
    std::vector<double> pointsX, pointsY;
};

// The graph area is the window's control kGraphArea (window.h).
// The option dialogs and their controls.
inline constexpr int kBinsDialog = 200;
inline constexpr int kBinsEdit = 201;
inline constexpr int kBinsCentre = 203;
inline constexpr int kBinsLeft = 204;
inline constexpr int kOrderDialog = 400;
inline constexpr int kOrderList = 401;
inline constexpr int kOrderForward = 1001;
inline constexpr int kOrderBack = 1002;
inline constexpr int kScalingDialog = 500;
inline constexpr int kScaleXLow = 501;
inline constexpr int kScaleXHigh = 502;
inline constexpr int kScaleYLow = 503;
inline constexpr int kScaleYHigh = 504;
inline constexpr int kScaleXAuto = 509;
inline constexpr int kScaleYAuto = 510;

// The graph and its curves, unless the record has one; false when they
// cannot be made (the record stays, without a graph).
bool CreateHistoGraph(HistoWindow& record);
void DestroyHistoGraph(HistoWindow& record);
bool HasHistoGraph(const HistoWindow& record);

// The curves named for the record's colour model ("R:赤", "H:色相", ...).
void NameHistogramCurves(HistoWindow& record);
// The name of the curve of `channel`; empty when there is none.
std::string HistoCurveName(const HistoWindow& record, int channel);
// Line graph (false) or bars (true).
void SetHistoGraphBars(HistoWindow& record, bool bars);
// The curve of `channel` shown or hidden.
void SetHistoCurveShown(HistoWindow& record, int channel, bool shown);
bool HistoCurveShown(const HistoWindow& record, int channel);
// Fractional (true) or integer tick labels of axis 0 (X) or 1 (Y).
void SetHistoAxisLabels(HistoWindow& record, int axis, bool fractional);
// The channel button: the third curve of the plot list moves to its head,
// so the front curve goes to the back and the one behind it comes to the
// front.  The statistics channel follows.
void RotateHistoCurves(HistoWindow& record);
// The statistics channel taken again from the plot list (after it was
// reordered).
void FollowHistoPlotOrder(HistoWindow& record);
// The channels of the curves in plot order (the last one drawn in front).
std::vector<int> HistoCurveOrder(const HistoWindow& record);

// The ranges the graph is drawn with for `channel`: the manual X range
// when it is on and sensible, else the bin values' range (which then also
// becomes the stored range when that is empty); Y the same with 0 up to
// the channel's largest displayed count.
struct HistoGraphRange {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
HistoGraphRange HistoGraphRangeOf(HistogramRecord& record, int channel);

// The points of `channel` drawn in the X range (xMin, xMax): every bin up
// to 256 bins; else the bins in that range, and when more than 256 of
// them, exactly 256 points whose Y is the largest count of their segment
// (so that a one-bin peak stays visible).  `xs` and `ys` receive the
// points; the count is returned.
int DecimateForGraph(const HistogramRecord& record, int channel, double xMin, double xMax, std::vector<double>& xs,
    std::vector<double>& ys);

// Paints the graph into `rect` of `dc`, which draws in the graph area's
// own pixels, and the range cursors in range mode; without a graph a white
// area with an etched frame; nothing while the data table is shown.
void PaintHistoGraph(HistoWindow& record, HDC dc, const RECT& rect);
// The plot rectangle of the last paint, in the graph area's pixels; empty
// before the first paint.
RECT HistoPlotRect(const HistoWindow& record);
// The x of range cursor `cursor` (0 X1, 1 X2) on bin `bin` of the visible
// bins first ... last in `plot`: even for X2, odd for X1.
int RangeCursorX(const RECT& plot, int bin, int first, int last, int cursor);
// The mark of range cursor `cursor` drawn inverted into `dc` (graph-area
// pixels); drawing it again removes it.  Nothing while first = last.
void DrawRangeCursor(HistoWindow& record, HDC dc, int cursor);
// The range cursors dragged on the graph: mouse messages of the histogram
// window in its client coordinates (moves, left button down and up, and
// WM_CAPTURECHANGED, which ends a drag); 1 when consumed.  Dragging records
// nothing; the panel follows.
int HistoCursorMouse(HistoWindow& record, UINT message, POINT client);
// A cursor is under the mouse or being dragged (the sizing cursor shows).
bool HistoCursorHovered(const HistoWindow& record);

// Zoom: the X range from X1 to X2 and the Y range of the statistics
// channel's counts there, both manual.  Reset: the full X range and the
// counts' range, both automatic.  Then the scale is validated and the
// graph area repainted; recording is the caller's.
void ZoomHistoToCursors(HistoWindow& record);
void ResetHistoZoom(HistoWindow& record);
// The graph area repainted (when the window is there).
void InvalidateHistoGraph(HistoWindow& record);

// The bin-count dialog with `bins` and `position`; true after OK, which
// leaves the dialog's values there (the record is not touched).
bool ShowBinsDialog(HistoWindow& record, uint32_t& bins, LabelPosition& position);
// The largest bin count the dialog offers for `imageType` (the least is 2).
uint32_t BinsDialogMaximum(LONG imageType);
// The scaling dialog: what is typed goes into the record's axis ranges at
// once; it ends only with OK.
void ShowScalingDialog(HistoWindow& record);
// The curve-order dialog; true after OK (the plot list is reordered).
bool ShowOrderDialog(HistoWindow& record);
// The dialogs' templates (parameter of WM_INITDIALOG: a BinsDialogData for
// the bins, the record for the others).
struct BinsDialogData {
    HistoWindow* record = nullptr;
    uint32_t bins = 0;
    LabelPosition position = LabelPosition::Centre;
};
const VtDlgTemplate& BinsDialogTemplate();
const VtDlgTemplate& ScalingDialogTemplate();
const VtDlgTemplate& OrderDialogTemplate();

// The data table in the graph area (on) or the graph again (off): one
// row per bin (65535 for 65536 bins) with the bin value and the displayed
// count of each channel; false when the table cannot be made.
bool ShowHistoTable(HistoWindow& record, bool on);
// The shown table laid out again for the graph area's size.
void LayoutHistoTable(HistoWindow& record);
// Prints the shown table (`ask`: with the print dialog); false without one.
bool PrintHistoTable(HistoWindow& record, bool ask);

// The graph onto the clipboard as a picture; false when it could not.
bool CopyHistoGraph(HistoWindow& record);
// Prints the graph (`ask`: with the print dialog, else as a macro plays
// it); false without a graph.
bool PrintHistoGraph(HistoWindow& record, bool ask);
// The graph as a metafile picture of the graph area's size or, without a
// window, 480 x 320; null without a graph.
HGLOBAL HistoGraphPicture(HistoWindow& record);

} // namespace vthist

// The dialogs' procedures: OK ends with 1, cancel with 0.
VT_EXPORT INT_PTR WINAPI HistoNumDivsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR WINAPI HistoScalingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR WINAPI HistoOrderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif // VTHIST32_GRAPH_H
