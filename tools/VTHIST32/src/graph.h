// The histogram's graph in the window's graph area: one curve (line or
// bars) per channel drawn by the graph library from the record's counts,
// the range cursors X1 and X2 dragged on the graph, and the option dialogs
// (bins, scaling, curve order).
#ifndef VTHIST32_GRAPH_H
#define VTHIST32_GRAPH_H

#include <vtsys/windows.h>

#include <cstdint>

namespace vthist {

struct HistoWindow;

// What the graph keeps beside the record.
struct GraphView {
    uint32_t graph = 0; // the graph library's handle; 0 none
};

// The graph and its curves, unless the record has one; false when they
// cannot be made.
bool CreateHistoGraph(HistoWindow& record);
void DestroyHistoGraph(HistoWindow& record);
bool HasHistoGraph(const HistoWindow& record);
// Paints the graph into `rect` of `dc`, and the range cursors in range mode.
void PaintHistoGraph(HistoWindow& record, HDC dc, const RECT& rect);
// The range cursors dragged on the graph: mouse messages of the histogram
// window in its client coordinates; 1 when consumed.
int HistoCursorMouse(HistoWindow& record, UINT message, POINT client);
// A cursor is under the mouse or being dragged (the sizing cursor shows).
bool HistoCursorHovered(const HistoWindow& record);

} // namespace vthist

#endif // VTHIST32_GRAPH_H
