// The profile's graph and data table in the window's graph area: one live
// and one frozen curve per channel drawn by the graph library from the
// record's values, the data table of the grid library in its place, the
// range cursors X1 and X2 dragged on the graph, the curve order dialog and
// the curve names of the colour models.
#ifndef VTPROF32_GRAPH_H
#define VTPROF32_GRAPH_H

#include <vtsys/windows.h>

#include <cstdint>
#include <string>

namespace vtprof {

struct ProfileWindow;

// What the graph keeps beside the record.
struct GraphView {
    uint32_t graph = 0; // the graph library's handle; 0 none
};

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
// The data table shown or hidden in the graph area; false when it was to be
// shown and could not be built.
bool ShowProfileTable(ProfileWindow& record, bool on);
// The table filled again from the values (while it is shown).
bool BuildProfileTable(ProfileWindow& record);
// Paints the graph into `rect` of `dc`, and the cursor marks in display
// mode 2.
void PaintProfileGraph(ProfileWindow& record, HDC dc, const RECT& rect);
// The range cursors dragged on the graph: mouse messages of the profile
// window in its client coordinates; 1 when consumed.
int GraphCursorMouse(ProfileWindow& record, UINT message, POINT client);
// A cursor is under the mouse or being dragged (the sizing cursor shows).
bool GraphCursorHovered(const ProfileWindow& record);
// The graph copied to the clipboard as a picture; false when it could not.
bool CopyGraphToClipboard(ProfileWindow& record);

} // namespace vtprof

#endif // VTPROF32_GRAPH_H
