// The profile's graph and data table in the window's graph area: one live
// and one frozen curve per channel drawn by the graph library from the
// record's values, the data table of the grid library in its place, the
// range cursors X1 and X2 dragged on the graph, the curve order dialog and
// the curve names of the colour models.
#ifndef VTPROF32_GRAPH_H
#define VTPROF32_GRAPH_H

#include "graphwin/graph.h"

#include <vtsys/windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vtprof {

struct ProfileWindow;

// What the graph keeps beside the record.  The graph goes with it.
struct GraphView : graphwin::GraphState {
    std::array<uint32_t, 3> live {};   // the live curves of channels 0, 1, 2 (one for grey images)
    std::array<uint32_t, 3> frozen {}; // the frozen curves
    bool tableFailed = false;          // the data table could not be built: its area says so
};

// The graph control of the profile window, which also hosts the table.
inline constexpr int kGraphControl = 101;
// The curve order dialog and its controls.
inline constexpr int kOrderDialog = 200;
inline constexpr int kOrderList = 201;
inline constexpr int kOrderForward = 1001;
inline constexpr int kOrderBack = 1002;

// The tool's interface texts by their string numbers ("R:赤", "ﾋﾟｸｾﾙ", ...);
// an empty text for a number the tool does not have.
const char* ProfileString(int id);
// The name of `channel` in `model` (10110 + 3 x (model - 1) + channel;
// models below 1 count as RGB): the channel button's caption.
const char* ChannelName(int model, int channel);
// What the table area says when the table could not be built.
extern const char* const kTableNoMemory;

// The graph and its curves, unless the record has one; false when they
// cannot be made (the record stays, without a graph).
bool CreateProfileGraph(ProfileWindow& record);
void DestroyProfileGraph(ProfileWindow& record);
bool HasProfileGraph(const ProfileWindow& record);
// The curves named for the record's colour model.
void NameCurves(ProfileWindow& record);
// The name of the live curve of `channel` and whether it is shown.
std::string LiveCurveName(const ProfileWindow& record, int channel);
bool LiveCurveShown(const ProfileWindow& record, int channel);
void SetLiveCurveShown(ProfileWindow& record, int channel, bool shown);
// The frozen curves shown or hidden (the freeze on or off).
void SetFrozenCurvesShown(ProfileWindow& record, bool shown);
// The calibrated look of the distance axis (axis 0, with its title) or the
// value axis (axis 1).
void SetCalibratedAxis(ProfileWindow& record, int axis, bool on);
// The third curve of the plot list moved to its head (the channel button).
void RotateCurves(ProfileWindow& record);
// The curve order dialog; true after OK.
bool ShowCurveOrderDialog(ProfileWindow& record);
// The curve order dialog's template (its procedure is ProfileOrderDlgProc,
// its parameter the record).
const VtDlgTemplate& CurveOrderTemplate();
// The data table shown or hidden in the graph area; false when it was to be
// shown and could not be built (the area then says so).
bool ShowProfileTable(ProfileWindow& record, bool on);
// The table laid out again after the graph area changed size (while it is
// shown).
void LayoutProfileTable(ProfileWindow& record);
// The table filled again from the values (while it is shown); false
// without memory for its cells (the area then says so instead of showing
// an older table).
bool BuildProfileTable(ProfileWindow& record);
// What the data table shows: its column titles, the corner caption and the
// cells row after row (4 columns for grey images, 6 for colour).
struct ProfileTableContent {
    int columns = 0;
    int rows = 0;
    std::vector<std::string> titles;
    std::vector<float> cells;
};
ProfileTableContent ProfileTableOf(const ProfileWindow& record);
// Paints the graph into `rect` of `dc`, and the cursor marks in display
// mode 2; without a graph a white area with an etched frame; while the
// table is shown nothing, or the words of a table that could not be built.
void PaintProfileGraph(ProfileWindow& record, HDC dc, const RECT& rect);
// The x of range cursor `cursor` (0 X1, 1 X2) at sample `index` of `count`
// in the plot rectangle of the last paint: odd for X1, even for X2.  With
// one sample both cursors stand at the plot's left edge.
int CursorMarkX(const RECT& plot, int index, int count, int cursor);
// The mark of range cursor `cursor` drawn inverted into `dc` (drawing it
// again removes it).
void DrawCursorMark(ProfileWindow& record, HDC dc, int cursor);
// The plot rectangle of the last paint, in the graph control's pixels;
// empty before the first paint.
RECT ProfilePlotRect(const ProfileWindow& record);
// The range cursors dragged on the graph: mouse messages of the profile
// window in its client coordinates (moves, left button down and up, and
// WM_CAPTURECHANGED, which ends a drag); 1 when consumed.
int GraphCursorMouse(ProfileWindow& record, UINT message, POINT client);
// A cursor is under the mouse or being dragged (the sizing cursor shows).
bool GraphCursorHovered(const ProfileWindow& record);
// The graph copied to the clipboard as a picture; false when it could not.
bool CopyGraphToClipboard(ProfileWindow& record);
// The graph as a metafile picture (the report object's picture), of the
// graph control's size or, without a window, 480 x 320; null without graph.
HGLOBAL ProfileGraphPicture(ProfileWindow& record);
// Prints the table when it is shown, else the graph (`ask`: with the print
// dialog, else as a macro plays it); false when there is nothing to print.
bool PrintProfile(ProfileWindow& record, bool ask);
// Prints the data table (`table`; only while it is shown) or the graph;
// false when there is none to print or the table's job failed.
bool PrintProfileAs(ProfileWindow& record, bool table, bool ask);
// The channels of the curves in plot order (0x8000 added for frozen ones).
std::vector<int> CurvePlotOrder(const ProfileWindow& record);

} // namespace vtprof

// The curve order dialog's procedure (parameter of WM_INITDIALOG: the
// record); it ends with 1 after OK, 0 after cancel.
VT_EXPORT INT_PTR WINAPI ProfileOrderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif // VTPROF32_GRAPH_H
