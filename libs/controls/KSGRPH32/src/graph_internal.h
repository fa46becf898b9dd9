// Inside KSGRPH32: the handle table, the records behind the handles, the
// paint entry and the library's default font, shared by the control
// functions, painting and the output functions (metafile, clipboard,
// printer), which change a graph's record and the default font for the
// duration of a rendering and put them back.
//
//     GrGraph* g = ksgrph::graphRecord(graph);   // null for a bad handle
//     GrGraph saved = *g;
//     HFONT old = ksgrph::replaceDefaultFont(renderFont);
//     ksgrph::paintGraph(graph, dc, &r, nullptr, 1);
//     ksgrph::replaceDefaultFont(old);
//     *g = saved;
#ifndef KSGRPH32_GRAPH_INTERNAL_H
#define KSGRPH32_GRAPH_INTERNAL_H

#include "ksgrph32.h"

#include <cstdint>

#define KSGRPH_TESTED __attribute__((visibility("default")))

namespace ksgrph {

// A graph behind its handle: the record plus what makes list work cheap.
struct GraphObject {
    GrGraph rec;
    uint32_t tail = 0;  // id of the last plot (0 with an empty list)
    uint32_t plots = 0; // number of plots in the list
    int busy = 0;       // paints, hit tests and range walks in progress: nothing is destroyed then
};

// Marks a graph busy while callbacks run on its behalf.
class BusyGraph {
public:
    explicit BusyGraph(GraphObject& g)
        : m_g(g)
    {
        ++m_g.busy;
    }
    BusyGraph(const BusyGraph&) = delete;
    BusyGraph& operator=(const BusyGraph&) = delete;
    ~BusyGraph() { --m_g.busy; }

private:
    GraphObject& m_g;
};

struct PlotObject {
    GrPlot rec;
    uint32_t id = 0; // its own handle id
};

// Handle ids: index + 1 in the low 20 bits, a generation in the high 12.
// Freed entries are reused oldest first, so a destroyed handle stays
// refused for as long as possible.
GraphObject* findGraph(HGRGRAPH graph);
PlotObject* findPlot(HGRPLOT plot);
PlotObject* findPlotId(uint32_t id);
inline uint32_t idOf(const void* handle)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}
inline HGRPLOT plotHandle(uint32_t id)
{
    return reinterpret_cast<HGRPLOT>(static_cast<uintptr_t>(id));
}
inline HGRGRAPH graphHandle(uint32_t id)
{
    return reinterpret_cast<HGRGRAPH>(static_cast<uintptr_t>(id));
}
uint32_t addObject(void* object, bool isGraph); // 0 when the table is full
void removeObject(uint32_t id);

// The record of a graph handle, null for a bad handle.
KSGRPH_TESTED GrGraph* graphRecord(HGRGRAPH graph);

// The function behind a plot's callback id (null for none or unknown).
GrPlotProc callbackOf(const GrPlot& plot);
uint32_t callbackId(GrPlotProc proc);

// Range recomputation before a paint: plots' automatic ranges, then axes.
void recomputeRanges(GraphObject& graph);
void recomputePlotRanges(PlotObject& plot);

// Value i of a data source; NaN for a value the source cannot give.
KSGRPH_TESTED double sourceValue(const GrDataSource& source, size_t i);

// Regular ticks of [a, b] with k wanted intervals into table (positions,
// then label values); the count (at most GR_MAX_TICKS, increasing values).
KSGRPH_TESTED int regularTicks(double a, double b, int k, double* table);

// GrDrawMarker without the dc check.
LONG drawMarker(HDC dc, LONG shape, int x, int y, int width, int height);

// The paint of GrGraphPaint (no handle check of dc beyond null).
LONG paintGraph(HGRGRAPH graph, HDC dc, const RECT* rect, const RECT* erase, LONG eraseFlag);

// The library's default font (created on first use); replaceDefaultFont
// puts another in its place (null restores the library's own) and returns
// the one it replaced.
HFONT defaultFont();
HFONT replaceDefaultFont(HFONT font);

// Values a callback gave that were not finite, in the last paint or hit
// test (skipped, never drawn).
KSGRPH_TESTED long skippedValues();
void countSkipped(long n);
void resetSkipped();

} // namespace ksgrph

#endif // KSGRPH32_GRAPH_INTERNAL_H
