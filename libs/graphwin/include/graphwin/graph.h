// The graph library's handles behind a graph window's graph: the graph a
// record owns, the record found again from the graph (the curves' data
// callback gets only a curve), the curves' names, user values and plot
// list, the channels' curves shown or hidden, the plot rectangle, the picture's rectangle, and the graph's ways
// out (clipboard, printer) and its empty area.
#ifndef GRAPHWIN_GRAPH_H
#define GRAPHWIN_GRAPH_H

#include "ksgrph32.h"

#include <vtsys/windows.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace graphwin {

// What a record keeps of its graph.  The graph goes with it.
struct GraphState {
    GraphState() = default;
    GraphState(const GraphState&) = delete;
    GraphState& operator=(const GraphState&) = delete;
    ~GraphState();

    uint32_t graph = 0;    // the graph library's handle; 0 none
    int hovered = 0;       // the range cursor under the mouse: 0 none, 1 X1, 2 X2
    bool dragging = false; // a range cursor is being dragged
};

// The handles kept as 32-bit numbers, and back.
HGRGRAPH GraphOf(uint32_t id);
HGRPLOT PlotOf(uint32_t id);
uint32_t IdOf(const void* handle);

// The record kept in the graph's first two slot words (its address is
// wider than one word), so that the data callback finds it from the curve.
void StoreRecord(HGRGRAPH graph, void* record);
void* StoredRecord(HGRGRAPH graph);

// The record of the data callback's `curve`: null for a request it does
// not serve (not a range, data or release request, or no answer block), or
// where the curve's graph is not the record's (record.graph.graph).
template<typename Record> Record* RecordOfRequest(LONG code, HGRPLOT curve, const GrPlotRequest* out)
{
    if (!out || (code != GRQ_RANGE && code != GRQ_DATA && code != GRQ_RELEASE))
        return nullptr;
    HGRGRAPH graph = nullptr;
    if (GrPlotControl(curve, GRP_GRAPH, 0, 0, &graph) != GRE_OK)
        return nullptr;
    auto* record = static_cast<Record*>(StoredRecord(graph));
    return record && record->graph.graph == IdOf(graph) ? record : nullptr;
}

// A graph of the four texts (its type the template's unless given), the
// record kept in it; null without memory.
HGRGRAPH CreateGraph(void* record, const char* title, const char* xLabel, const char* yLabel, const char* legend,
    std::optional<LONG> type = std::nullopt);
// A curve of `graph` drawn from `data`: solid, without markers (the
// legend shows its colour in a square), on axes that follow its values,
// enabled, named `name` in `colour`, `user` its first user word; the
// record it was given in `made`.  Null without memory.
HGRPLOT AddCurve(HGRGRAPH graph, const char* name, COLORREF colour, int32_t user, bool visible, GrPlotProc data,
    GrPlot* made = nullptr);
// A curve of `graph` with the record `record`, drawn from `data`.
HGRPLOT AddCurveFrom(HGRGRAPH graph, const GrPlot& record, GrPlotProc data);

void SetCurveName(uint32_t curve, const char* name);
std::string CurveName(HGRPLOT curve);
// The curve's first user word (its channel, or the tool's own mark).
int32_t CurveUserValue(HGRPLOT curve);

// The curves of the graph's plot list, head first, at most `most`.
std::vector<HGRPLOT> PlotList(HGRGRAPH graph, size_t most);
void MoveToHead(HGRGRAPH graph, HGRPLOT curve);
// The first user word of each curve of the plot list, head first.
std::vector<int> PlotOrder(HGRGRAPH graph, size_t most);
// The curve drawn in front (the third of the list) goes to the head of the
// list, behind the others; false (nothing moved) with fewer than three.
bool RotateCurves(HGRGRAPH graph, size_t most);
// The curve (0: none) shown or hidden.
void ShowCurve(uint32_t curve, bool shown);

// A window's curves of channels 0, 1 and 2 (0: none) and the marks of the
// channels shown.  Channel `channel`'s mark set and its curve shown or
// hidden; nothing for a channel outside 0 to 2.
void ShowChannelCurve(std::array<bool, 3>& shown, const std::array<uint32_t, 3>& curves, int channel, bool on);
// The channel's mark; false outside 0 to 2.
bool ChannelCurveShown(const std::array<bool, 3>& shown, int channel);
// The name of the channel's curve; empty outside 0 to 2 or without one.
std::string ChannelCurveName(const std::array<uint32_t, 3>& curves, int channel);

// The plot rectangle of the graph's last paint (empty without a graph).
RECT PlotRect(uint32_t graph);
// The graph's picture as big as `area`'s client area, 480 x 320 where there
// is no area to measure (headless).
RECT PictureRect(HWND area);
// `item`'s top-left corner in `dialog`'s client coordinates.
POINT ItemOrigin(HWND dialog, HWND item);
// The area without a graph: white, with an etched frame.
void PaintEmptyArea(HDC dc, const RECT& rect);
// The printer's dialog asked first (`ask`), or the default printer.
void PrintGraph(uint32_t graph, HWND owner, bool ask);

// A range cursor's drag: the mouse confined to the plot (in `area`'s
// client coordinates) while the window holds the capture; the end lets
// both go (the capture only where the button came up: another window that
// took it keeps it).
void BeginCursorDrag(HWND dialog, HWND area, const RECT& plot, GraphState& graph);
void EndCursorDrag(GraphState& graph, bool buttonUp);

// The mouse on the range cursors of a graph painted into `area`'s place in
// `dialog` (in the area's pixels; the plot rectangle `plot` there): a
// cursor's mark is hovered within 5 pixels, dragged with the button held,
// the mouse confined to the plot meanwhile.  1 when the message was the
// cursors', else 0.  `cursors` gives
//   bool hoverable() const;       the marks can be found at all
//   int markX(int j) const;       cursor j's mark, x from the plot's left
//   void draw(HDC dc, int j);     cursor j's mark drawn (XOR), area pixels
//   void moveTo(int j, int x);    cursor j to x from the plot's left
//   void moved();                 after a move: statistics and panel
//   void grabbed(int j);          the drag of cursor j began
//   void released();              the drag ended
template<typename Cursors>
int CursorMouse(HWND dialog, HWND area, const RECT& plot, GraphState& v, UINT message, POINT client, Cursors& cursors)
{
    const POINT origin = ItemOrigin(dialog, area);
    switch (message) {
    case WM_MOUSEMOVE:
        if (!v.dragging) {
            v.hovered = 0;
            if (cursors.hoverable() && client.y >= plot.top + origin.y && client.y <= plot.bottom + origin.y)
                for (int j = 0; j < 2 && !v.hovered; ++j)
                    if (std::abs(client.x - (cursors.markX(j) + plot.left + origin.x)) <= 5)
                        v.hovered = j + 1;
            if (!v.hovered)
                return 0;
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            return 1;
        }
        {
            const int j = v.hovered - 1;
            // The window paints the graph into the area's place (the area
            // itself shows only as the data table): the mark is moved
            // there, in the area's pixels.
            HDC dc = GetDC(dialog);
            SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
            cursors.draw(dc, j);
            cursors.moveTo(j, client.x - plot.left - origin.x);
            cursors.draw(dc, j);
            ReleaseDC(dialog, dc);
            cursors.moved();
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        }
        return 1;
    case WM_LBUTTONDOWN:
        if (!v.hovered)
            return 0;
        BeginCursorDrag(dialog, area, plot, v);
        cursors.grabbed(v.hovered - 1);
        return 1;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // A drag whose capture another window took ends where it is, so
        // that the next move without the button does not drag on.
        if (!v.dragging)
            return 0;
        v.dragging = false;
        cursors.released();
        EndCursorDrag(v, message == WM_LBUTTONUP);
        return 1;
    default:
        return 0;
    }
}

} // namespace graphwin

#endif // GRAPHWIN_GRAPH_H
