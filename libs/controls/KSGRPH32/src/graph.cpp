// Graphs and plots: creation from the templates, the plot list, the two
// control functions, range recomputation and reading a data source.
#include "graph_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace ksgrph {
namespace {

// RGB() leaves the top byte zero, so no colour made with it can equal this value.
constexpr COLORREF kSystemColour = 0xFFFFFFFF;

// The block starts zeroed and at most size - 1 characters are copied, so a text that is too long
// is cut and still ends in a zero.
GrText textBlock(const char* text)
{
    GrText t {};
    std::strncpy(t.text, text, sizeof t.text - 1);
    t.colour = kSystemColour;
    return t;
}

// Whatever is not set here stays zero, including headPlot, which means an empty plot list. Each
// axis starts with the range 0 to 1 and the view with the full extent 0 to 1.
GrGraph graphTemplate()
{
    GrGraph g {};
    g.title = textBlock("Graph");
    g.xLabel = textBlock("X-Axis");
    g.yLabel = textBlock("Y-Axis");
    g.y2Label = textBlock("Z-Axis");
    g.legend = textBlock("Legend");
    g.type = GRT_LINE;
    g.style = 0x00FF;
    g.background = kSystemColour;
    for (GrAxis& a : g.axis) {
        a.mode = GRA_UNION;
        a.range[0] = 0.0;
        a.range[1] = 1.0;
        a.ticks = 7;
        a.fraction = 1;
        a.labelFormat = 8;
    }
    for (auto& v : g.view) {
        v[0] = 0.0;
        v[1] = 1.0;
    }
    for (int16_t& l : g.labelLines)
        l = 1;
    return g;
}

// All three axes start on automatic with the empty range 1 to 1. If the plot's callback leaves the
// range request untouched, recomputePlotRanges sees two equal ends and widens them to -4 and 6.
GrPlot plotTemplate()
{
    GrPlot p {};
    p.name = textBlock("Plot");
    p.name.colour = kSystemColour;
    p.marker = GR_MARKER_SQUARE;
    p.markerMode = GRM_ALL;
    p.autoX = p.autoY = p.autoY2 = 1;
    p.rangeX[0] = p.rangeX[1] = 1.0;
    p.rangeY[0] = p.rangeY[1] = 1.0;
    p.rangeY2[0] = p.rangeY2[1] = 1.0;
    p.enabled = 1;
    p.visible = 1;
    return p;
}

// Any axis other than 0 or 1 yields the Y2 range, so callers check the index or loop over 0 to 2
// themselves.
double* plotRange(GrPlot& p, int axis)
{
    return axis == 0 ? p.rangeX : axis == 1 ? p.rangeY : p.rangeY2;
}

int32_t& plotAuto(GrPlot& p, int axis)
{
    return axis == 0 ? p.autoX : axis == 1 ? p.autoY : p.autoY2;
}

// A range (first, last) set from the caller's two numbers: refused unless
// both are finite.
LONG setRange(double* range, const void* buffer)
{
    // The pair is copied out before it is tested, so a refused pair leaves the old range in place
    // and the caller's buffer needs no alignment. The order is not tested: 5 and 2 are stored as
    // given.
    double v[2];
    std::memcpy(v, buffer, sizeof v);
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]))
        return GRE_BADARG;
    std::memcpy(range, v, sizeof v);
    return GRE_OK;
}

// The slot words 0-16 lie one after the other from the caller's slots on.
int32_t* slotWord(GrGraph& g, int n)
{
    // The offset is counted in 32-bit words, so word 8 lies 32 bytes after the start of slot.
    // There is no bounds check here; GRC_SLOT makes it before calling.
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&g) + offsetof(GrGraph, slot)) + n;
}

// The plot before `id` in the graph's list (0 when id is the head); false
// when the plot is not in the list.
bool findPredecessor(GraphObject& g, uint32_t id, uint32_t& before)
{
    // The list is linked by ids, not pointers, so each step is a lookup, and an id that no longer
    // resolves ends the search with false. `before` has a meaning only when the result is true.
    before = 0;
    for (uint32_t cur = g.rec.headPlot; cur != 0;) {
        if (cur == id)
            return true;
        PlotObject* p = findPlotId(cur);
        if (p == nullptr)
            return false;
        before = cur;
        cur = p->rec.next;
    }
    return false;
}

// `before` must come from findPredecessor for the same id. The plot must still be registered,
// since its next id is read through the lookup; otherwise the rest of the list would be cut off.
void unlinkPlot(GraphObject& g, uint32_t id, uint32_t before)
{
    PlotObject* p = findPlotId(id);
    const uint32_t next = p ? p->rec.next : 0;
    if (before == 0)
        g.rec.headPlot = next;
    else if (PlotObject* b = findPlotId(before))
        b->rec.next = next;
    // When the last plot goes, its predecessor becomes the tail. For the only plot that is 0,
    // which GrPlotCreate takes as an empty list.
    if (g.tail == id)
        g.tail = before;
    --g.plots;
}

// Frees the plot without touching the graph's list: the caller has unlinked it or is discarding
// the whole list. The id is removed before the delete, so no lookup can return a freed object.
void destroyPlotObject(uint32_t id)
{
    PlotObject* p = findPlotId(id);
    removeObject(id);
    delete p;
}

// Texts copied in from a caller's record end within their blocks.
void terminateTexts(GrGraph& g)
{
    for (GrText* t : {&g.title, &g.xLabel, &g.yLabel, &g.y2Label, &g.legend})
        t->text[sizeof t->text - 1] = '\0';
}

// The queries that go through here get their null check from it, and the buffer must have room for
// n bytes.
LONG copyOut(void* buffer, const void* from, size_t n)
{
    if (buffer == nullptr)
        return GRE_BADARG;
    std::memcpy(buffer, from, n);
    return GRE_OK;
}

// Writes exactly two bytes whatever the width of the field, and keeps only the low 16 bits of the
// value.
LONG writeShort(void* buffer, int value)
{
    const auto s = static_cast<int16_t>(value);
    return copyOut(buffer, &s, sizeof s);
}

// A field asked for as a 16-bit number, set from the call's number.
template<typename T> LONG shortFieldControl(T& field, bool set, void* buffer, LONG_PTR value)
{
    if (!set)
        return writeShort(buffer, field);
    field = static_cast<T>(value);
    return GRE_OK;
}

// A field asked for whole, set from the call's number.
template<typename T> LONG fieldControl(T& field, bool set, void* buffer, LONG_PTR value)
{
    if (!set)
        return copyOut(buffer, &field, sizeof field);
    field = static_cast<T>(value);
    return GRE_OK;
}

// The whole block travels in both directions, colour included, so a caller who wants to change
// only the text should read the block first. The last character is forced to zero after a set,
// because the caller's text may fill the block.
LONG textBlockControl(GrText& block, bool set, void* buffer)
{
    if (buffer == nullptr)
        return GRE_BADARG;
    if (!set)
        return copyOut(buffer, &block, sizeof block);
    std::memcpy(&block, buffer, sizeof block);
    block.text[sizeof block.text - 1] = '\0';
    return GRE_OK;
}

LONG graphControl(GraphObject& g, int code, bool set, LONG axis, LONG_PTR value, void* buffer)
{
    GrGraph& r = g.rec;
    // These codes use axis as an index into arrays of three, so it is checked once before the
    // switch. A new code that indexes by axis needs to be added to this list or to check for
    // itself.
    const bool perAxis
        = code == 8 || code == 9 || code == 10 || code == 13 || code == 19 || code == 20 || code == 22 || code == 23;
    if (perAxis && (axis < 0 || axis > 2))
        return GRE_BADARG;
    switch (code) {
    case GRC_TITLE:
    case GRC_XLABEL:
    case GRC_YLABEL:
    case GRC_Y2LABEL:
    case GRC_LEGEND:
        // Indexes from title with the code itself, so the five text blocks must lie one after the
        // other in the record, in the order of their codes.
        return textBlockControl((&r.title)[code], set, buffer);
    case GRC_TYPE:
        if (!set)
            return writeShort(buffer, r.type);
        // Type and style are set from the axis argument, not from value.
        if (axis < GRT_LINE || axis > GRT_BARS)
            return GRE_BADARG;
        r.type = axis;
        return GRE_OK;
    case GRC_STYLE:
        return shortFieldControl(r.style, set, buffer, axis);
    case GRC_BACKGROUND:
        return fieldControl(r.background, set, buffer, value);
    case GRC_AXISMODE:
        // Only the low 16 bits are the mode's.
        return shortFieldControl(r.axis[axis].mode, set, buffer, value & 0xFFFF);
    case GRC_AXISRANGE: {
        if (buffer == nullptr)
            return GRE_BADARG;
        if (!set) {
            // Recomputing runs the plots' callbacks. While the graph is marked busy,
            // GrGraphDestroy and GrPlotDestroy refuse, so a callback cannot free what the loop is
            // still walking.
            BusyGraph busy(g);
            recomputeRanges(g);
            return copyOut(buffer, r.axis[axis].range, sizeof r.axis[axis].range);
        }
        return setRange(r.axis[axis].range, buffer);
    }
    case GRC_TICKS:
        return shortFieldControl(r.axis[axis].ticks, set, buffer, value);
    case GRC_HLINE:
    case GRC_VLINE: {
        double& d = code == GRC_HLINE ? r.hLine : r.vLine;
        if (!set)
            return copyOut(buffer, &d, sizeof d);
        if (buffer == nullptr)
            return GRE_BADARG;
        double v;
        std::memcpy(&v, buffer, sizeof v);
        if (!std::isfinite(v))
            return GRE_BADARG;
        d = v;
        return GRE_OK;
    }
    case GRC_VIEW: {
        if (!set)
            return copyOut(buffer, r.view[axis], sizeof r.view[axis]);
        if (buffer == nullptr)
            return GRE_BADARG;
        double v[2];
        std::memcpy(v, buffer, sizeof v);
        // Written as a negated acceptance test so that a NaN, which fails every comparison, is
        // refused too. 0.25 and 0.75 pass; 0.5 and 0.5 do not, as the view would have no extent.
        if (!(v[0] >= 0.0 && v[0] < 1.0 && v[1] > 0.0 && v[1] <= 1.0 && v[0] < v[1]))
            return GRE_BADARG;
        std::memcpy(r.view[axis], v, sizeof v);
        return GRE_OK;
    }
    case GRC_SLOT:
        if (axis < 0 || axis >= GR_SLOT_COUNT)
            return GRE_BADARG;
        if (!set)
            return copyOut(buffer, slotWord(r, axis), sizeof(int32_t));
        // Overwriting the head id would detach the graph's plots from its list and leave tail and
        // the count wrong, so this word can be read but not set.
        if (axis == 8) // the plot list is the library's
            return GRE_BADARG;
        *slotWord(r, axis) = static_cast<int32_t>(value);
        return GRE_OK;
    case GRC_TOPPLOT: {
        if (!set) {
            const HGRPLOT head = plotHandle(r.headPlot);
            return copyOut(buffer, &head, sizeof head);
        }
        if (r.headPlot == 0)
            return GRE_NOPLOT;
        // Here axis carries a plot id. With the list 1, 2, 3 and id 3, the predecessor is 2;
        // unlinking leaves 1, 2 with 2 as the tail, and relinking gives 3, 1, 2. A plot already at
        // the head is left alone.
        const auto id = static_cast<uint32_t>(axis);
        uint32_t before = 0;
        if (!findPredecessor(g, id, before))
            return GRE_NOPLOT;
        if (before == 0)
            return GRE_OK;
        unlinkPlot(g, id, before);
        PlotObject* p = findPlotId(id);
        p->rec.next = r.headPlot;
        r.headPlot = id;
        // Makes up for the decrement in unlinkPlot; the plot has only moved.
        ++g.plots;
        if (g.tail == 0)
            g.tail = id;
        return GRE_OK;
    }
    case GRC_ENUMPLOTS: {
        // The buffer argument is the function itself, and axis and value are passed on to it
        // unchanged. A return of 0 stops the walk with GRE_STOPPED.
        auto fn = reinterpret_cast<GrEnumPlotsProc>(buffer);
        if (fn == nullptr)
            return GRE_BADARG;
        for (uint32_t cur = r.headPlot; cur != 0;) {
            PlotObject* p = findPlotId(cur);
            // If the function destroyed the plot that was due next, its id no longer resolves and
            // the walk ends early with GRE_OK.
            if (p == nullptr)
                break;
            const uint32_t next = p->rec.next; // the function may destroy this plot
            if (fn(plotHandle(cur), axis, value) == 0)
                return GRE_STOPPED;
            cur = next;
        }
        return GRE_OK;
    }
    case GRC_RECORD: {
        // The record's address comes in value, not in buffer. A null address does nothing and
        // still counts as success.
        auto* address = reinterpret_cast<void*>(value);
        if (address == nullptr)
            return GRE_OK;
        if (set) {
            std::memcpy(&r, address, GR_GRAPH_COPY);
            terminateTexts(r);
        } else {
            std::memcpy(address, &r, GR_GRAPH_COPY);
        }
        return GRE_OK;
    }
    case GRC_NEXTPLOT: {
        // Axis 0 asks for the first plot, any other number for the one after that plot id. The id
        // must be in this graph's list, which also guarantees that the lookup below finds it.
        // After the last plot the handle is made from id 0.
        uint32_t next = r.headPlot;
        if (axis != 0) {
            uint32_t before = 0;
            if (!findPredecessor(g, static_cast<uint32_t>(axis), before))
                return GRE_NOPLOT;
            next = findPlotId(static_cast<uint32_t>(axis))->rec.next;
        }
        const HGRPLOT h = plotHandle(next);
        return copyOut(buffer, &h, sizeof h);
    }
    case GRC_LABELFRACTION:
        return shortFieldControl(r.axis[axis].fraction, set, buffer, value & 0xFFFF);
    case GRC_LABELFORMAT:
        return shortFieldControl(r.axis[axis].labelFormat, set, buffer, value);
    case GRC_PLOTRECT:
        // The set flag is not looked at: the rectangle can only be read.
        return copyOut(buffer, r.plotRect, sizeof r.plotRect);
    case GRC_PIXELTOVIEW:
    case GRC_VIEWTOPIXEL: {
        if (buffer == nullptr)
            return GRE_BADARG;
        // The buffer is both input and output. With a view of 0 to 1 and a plot rectangle 400
        // wide, pixel 100 gives 0.25, and 0.25 gives 100 again. Pixels count from the rectangle's
        // edge, not the picture's. Axis 2 has no pixel extent and gives 0.
        double v;
        std::memcpy(&v, buffer, sizeof v);
        double out = 0.0;
        if (axis < 2) {
            const double first = r.view[axis][0], last = r.view[axis][1];
            // An empty rectangle would divide by zero below, so it yields the start of the view
            // instead.
            const double extent
                = axis == 0 ? r.plotRect[2] - r.plotRect[0] : static_cast<double>(r.plotRect[3] - r.plotRect[1]);
            if (code == GRC_PIXELTOVIEW)
                out = extent > 0 ? first + v * (last - first) / extent : first;
            else
                out = last > first ? extent * (v - first) / (last - first) : 0.0;
        }
        std::memcpy(buffer, &out, sizeof out);
        return GRE_OK;
    }
    case GRC_LABELLINES:
        // An axis outside 0 to 2 is not an error here; the call succeeds and leaves the buffer as
        // it was.
        if (axis < 0 || axis > 2)
            return GRE_OK;
        return shortFieldControl(r.labelLines[axis], set, buffer, value);
    default:
        return GRE_BADCODE;
    }
}

LONG plotControl(PlotObject& p, int code, bool set, LONG index, LONG_PTR value, void* buffer)
{
    GrPlot& r = p.rec;
    switch (code) {
    case GRP_NAME:
        return textBlockControl(r.name, set, buffer);
    // Line style, enabled and visible are set from index; marker, user data and automatic ranging
    // are set from value.
    case GRP_LINESTYLE:
        return shortFieldControl(r.lineStyle, set, buffer, index);
    case GRP_MARKER:
        return fieldControl(r.marker, set, buffer, value);
    case GRP_MARKERMODE: {
        if (!set) {
            // The point sits in the low 16 bits and the mode in the high 16, and a set unpacks
            // index the same way: 0x00020005 splits into mode 2 and point 5. The point goes
            // through uint16_t so that a negative one does not spill its sign bits into the mode.
            const uint32_t w = static_cast<uint16_t>(r.markerPoint) | (static_cast<uint32_t>(r.markerMode) << 16);
            return copyOut(buffer, &w, sizeof w);
        }
        const auto mode = static_cast<int16_t>(static_cast<uint32_t>(index) >> 16);
        if (mode < GRM_NONE || mode > GRM_UPTO)
            return GRE_BADARG;
        r.markerPoint = static_cast<int16_t>(index & 0xFFFF);
        r.markerMode = mode;
        return GRE_OK;
    }
    case GRP_USERDATA:
        if (index < 0 || index >= GR_USERDATA_COUNT)
            return GRE_BADARG;
        return fieldControl(r.userData[index], set, buffer, value);
    case GRP_AUTORANGE:
        if (index < 0 || index > 2)
            return GRE_BADARG;
        return fieldControl(plotAuto(r, index), set, buffer, value & 0xFFFF);
    case GRP_RANGE: {
        if (index < 0 || index > 2 || buffer == nullptr)
            return GRE_BADARG;
        if (!set) {
            // Reading a range may call the plot's callback, so the owning graph is marked busy for
            // that time. A plot whose graph can no longer be found is recomputed without the mark.
            if (GraphObject* owner = findGraph(graphHandle(r.graph))) {
                BusyGraph busy(*owner);
                recomputePlotRanges(p);
            } else {
                recomputePlotRanges(p);
            }
            return copyOut(buffer, plotRange(r, index), 2 * sizeof(double));
        }
        return setRange(plotRange(r, index), buffer);
    }
    case GRP_ENABLED:
        return fieldControl(r.enabled, set, buffer, index);
    case GRP_VISIBLE:
        return fieldControl(r.visible, set, buffer, index);
    case GRP_CALLBACK:
        // The record holds an id for the callback; recomputePlotRanges gets the function back
        // through callbackOf.
        r.callback = callbackId(reinterpret_cast<GrPlotProc>(buffer));
        return GRE_OK;
    case GRP_RECORD: {
        auto* address = reinterpret_cast<void*>(value);
        if (address == nullptr)
            return GRE_OK;
        if (!set) {
            std::memcpy(address, &r, GR_PLOT_COPY);
            return GRE_OK;
        }
        const uint32_t owner = r.graph; // the plot stays in its graph
        std::memcpy(&r, address, GR_PLOT_COPY);
        r.graph = owner;
        r.name.text[sizeof r.name.text - 1] = '\0';
        return GRE_OK;
    }
    case GRP_GRAPH: {
        const HGRGRAPH h = graphHandle(r.graph);
        return copyOut(buffer, &h, sizeof h);
    }
    default:
        return GRE_BADCODE;
    }
}

} // namespace

// Asks the plot's callback once for all three axes, then stores the answer only on the axes set to
// automatic. With no automatic axis the callback is not called at all.
void recomputePlotRanges(PlotObject& p)
{
    GrPlot& r = p.rec;
    if (!r.autoX && !r.autoY && !r.autoY2)
        return;
    const GrPlotProc proc = callbackOf(r);
    if (proc == nullptr) {
        for (int a = 0; a < 3; ++a) {
            plotRange(r, a)[0] = 0.0;
            plotRange(r, a)[1] = 1.0;
        }
        return;
    }
    GrPlotRequest q {};
    // The request starts from the present ranges, so an axis the callback does not fill in keeps
    // its values.
    q.xMin = r.rangeX[0];
    q.xMax = r.rangeX[1];
    q.yMin = r.rangeY[0];
    q.yMax = r.rangeY[1];
    q.y2Min = r.rangeY2[0];
    q.y2Max = r.rangeY2[1];
    proc(GRQ_RANGE, plotHandle(p.id), &q);
    const double got[3][2] = {{q.xMin, q.xMax}, {q.yMin, q.yMax}, {q.y2Min, q.y2Max}};
    for (int a = 0; a < 3; ++a) {
        if (!plotAuto(r, a))
            continue;
        double lo = got[a][0], hi = got[a][1];
        if (!std::isfinite(lo) || !std::isfinite(hi)) {
            countSkipped(1);
            continue; // the plot keeps its range on this axis
        }
        // Equal ends would give an axis without extent; a constant 3 becomes -2 to 8.
        if (lo == hi) {
            lo -= 5.0;
            hi += 5.0;
        }
        plotRange(r, a)[0] = lo;
        plotRange(r, a)[1] = hi;
    }
}

// Works in two passes: first each enabled plot refreshes its own ranges, then each axis is
// combined from them. Disabled plots take no part in either pass, and a fixed axis keeps its
// range.
void recomputeRanges(GraphObject& g)
{
    PlotObject* first = nullptr;
    for (uint32_t cur = g.rec.headPlot; cur != 0;) {
        PlotObject* p = findPlotId(cur);
        if (p == nullptr)
            break;
        if (p->rec.enabled) {
            recomputePlotRanges(*p);
            if (first == nullptr)
                first = p;
        }
        cur = p->rec.next;
    }
    for (int a = 0; a < 3; ++a) {
        GrAxis& axis = g.rec.axis[a];
        // Only the low byte selects how the axis is combined, so higher bits of the mode do not
        // affect the choice.
        const int mode = static_cast<int>(axis.mode & 0xFF);
        if (mode == GRA_FIXED)
            continue;
        if (first == nullptr) {
            axis.range[0] = 0.0;
            axis.range[1] = 1.0;
            continue;
        }
        // The first enabled plot seeds the range, and in the first-plot and per-plot modes that is
        // the result. Otherwise the rest widen it: 0 to 3 joined with -1 to 2 gives -1 to 3.
        axis.range[0] = plotRange(first->rec, a)[0];
        axis.range[1] = plotRange(first->rec, a)[1];
        if (mode == GRA_FIRST || mode == GRA_PERPLOT)
            continue;
        for (uint32_t cur = first->rec.next; cur != 0;) {
            PlotObject* p = findPlotId(cur);
            if (p == nullptr)
                break;
            if (p->rec.enabled) {
                axis.range[0] = std::fmin(axis.range[0], plotRange(p->rec, a)[0]);
                axis.range[1] = std::fmax(axis.range[1], plotRange(p->rec, a)[1]);
            }
            cur = p->rec.next;
        }
    }
}

// The sample of type T stored at `at` (no alignment needed).
template<typename T> double sampleAt(const char* at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return static_cast<double>(v);
}

// Returns sample i as a double, either calculated as start + i * step or read from memory. An
// unknown type gives 0. The index is not checked against a count, so that is up to the caller.
double sourceValue(const GrDataSource& s, size_t i)
{
    const uint32_t type = s.type & 0x7FFF;
    if (s.type & GR_COMPUTED) {
        if (type == GR_SHORT || type == GR_LONG || type == GR_ULONG || type == GR_USHORT) {
            // 32-bit integer arithmetic, wrapping as the stored words would.
            const auto step = static_cast<uint32_t>(
                static_cast<int32_t>(std::trunc(std::fmax(-2147483648.0, std::fmin(2147483647.0, s.step)))));
            const auto start = static_cast<uint32_t>(
                static_cast<int32_t>(std::trunc(std::fmax(-2147483648.0, std::fmin(2147483647.0, s.start)))));
            // Fractions are dropped before multiplying: start 10 and step 2.9 give 16 at i = 3.
            // Past the top the sum wraps: start 2147483647 and step 1 at i = 1 read as -2147483648
            // for GR_LONG and 2147483648 for GR_ULONG.
            const uint32_t v = static_cast<uint32_t>(i) * step + start;
            return (type == GR_SHORT || type == GR_LONG) ? static_cast<double>(static_cast<int32_t>(v))
                                                         : static_cast<double>(v);
        }
        if (type == GR_FLOAT || type == GR_DOUBLE)
            return s.start + i * s.step;
        return 0.0;
    }
    // A null base with a non-zero offset is not refused: the offset then serves as the address.
    if (s.base == nullptr && s.offset == 0)
        return 0.0;
    // With offset 16 and stride 24, sample 2 is read 64 bytes after base. The stride may exceed
    // the sample's size, so a column inside an array of records can be read in place.
    const char* at = static_cast<const char*>(s.base) + s.offset + static_cast<ptrdiff_t>(i) * s.stride;
    switch (type) {
    case GR_SHORT:
        return sampleAt<int16_t>(at);
    case GR_USHORT:
        return sampleAt<uint16_t>(at);
    case GR_LONG:
        return sampleAt<int32_t>(at);
    case GR_ULONG:
        return sampleAt<uint32_t>(at);
    case GR_FLOAT:
        return sampleAt<float>(at);
    case GR_DOUBLE:
        return sampleAt<double>(at);
    default:
        return 0.0;
    }
}

} // namespace ksgrph

using namespace ksgrph;

// Fills only the first GR_GRAPH_COPY bytes, the part of the record that callers exchange with the
// library.
VT_EXPORT LONG GrGraphTemplate(GrGraph* record)
{
    if (record == nullptr)
        return GRE_BADARG;
    const GrGraph t = graphTemplate();
    std::memcpy(record, &t, GR_GRAPH_COPY);
    return GRE_OK;
}

VT_EXPORT HGRGRAPH GrGraphCreate(const GrGraph* record)
{
    try {
        auto* g = new (std::nothrow) GraphObject;
        if (g == nullptr)
            return nullptr;
        g->rec = graphTemplate();
        if (record != nullptr) {
            std::memcpy(&g->rec, record, GR_GRAPH_COPY);
            terminateTexts(g->rec);
        }
        // A record copied from another graph may carry that graph's list head; a new graph starts
        // without plots.
        g->rec.headPlot = 0;
        const uint32_t id = addObject(g, true);
        if (id == 0) {
            delete g;
            return nullptr;
        }
        // From here on the caller holds only a handle, and GrGraphDestroy is what frees the
        // object.
        return graphHandle(id);
    } catch (...) {
        return nullptr;
    }
}

VT_EXPORT LONG GrGraphDestroy(HGRGRAPH graph)
{
    GraphObject* g = findGraph(graph);
    if (g == nullptr)
        return GRE_NOGRAPH;
    if (g->busy) { // a callback of this graph's paint: the paint still uses it
        std::fprintf(stderr, "KSGRPH32: a graph cannot be destroyed while it is painted (from its own callback)\n");
        return GRE_BADARG;
    }
    removeObject(idOf(graph)); // callbacks run below can no longer reach it
    for (uint32_t cur = g->rec.headPlot; cur != 0;) {
        PlotObject* p = findPlotId(cur);
        if (p == nullptr)
            break;
        // Read before the plot is freed. The plots are not unlinked one by one, as the list
        // disappears with the graph.
        const uint32_t next = p->rec.next;
        destroyPlotObject(cur);
        cur = next;
    }
    delete g;
    return GRE_OK;
}

VT_EXPORT HGRPLOT GrPlotCreate(HGRGRAPH graph, const GrPlot* record)
{
    try {
        GraphObject* g = findGraph(graph);
        if (g == nullptr)
            return nullptr;
        auto* p = new (std::nothrow) PlotObject;
        if (p == nullptr)
            return nullptr;
        p->rec = plotTemplate();
        if (record != nullptr)
            std::memcpy(&p->rec, record, GR_PLOT_COPY);
        // The caller's record may hold a name without an end, and graph and next belong to the
        // library, so these are set after the copy.
        p->rec.name.text[sizeof p->rec.name.text - 1] = '\0';
        p->rec.graph = idOf(graph);
        p->rec.next = 0;
        const uint32_t id = addObject(p, false);
        if (id == 0) {
            delete p;
            return nullptr;
        }
        // recomputePlotRanges needs the id to hand the callback its plot handle.
        p->id = id;
        // New plots go to the end, so the list keeps the order of creation until GRC_TOPPLOT
        // changes it. The tail id saves walking the list.
        if (g->tail == 0)
            g->rec.headPlot = id;
        else
            findPlotId(g->tail)->rec.next = id;
        g->tail = id;
        ++g->plots;
        return plotHandle(id);
    } catch (...) {
        return nullptr;
    }
}

VT_EXPORT LONG GrPlotDestroy(HGRPLOT plot)
{
    PlotObject* p = findPlot(plot);
    if (p == nullptr)
        return GRE_NOPLOT;
    if (GraphObject* g = findGraph(graphHandle(p->rec.graph))) {
        if (g->busy) { // a callback of this graph's paint: the paint still uses the plot
            std::fprintf(stderr, "KSGRPH32: a plot cannot be destroyed while its graph is painted\n");
            return GRE_BADARG;
        }
        uint32_t before = 0;
        // Unlinking comes before the object is freed, because unlinkPlot still reads the plot's
        // next id.
        if (findPredecessor(*g, idOf(plot), before))
            unlinkPlot(*g, idOf(plot), before);
    }
    destroyPlotObject(idOf(plot));
    return GRE_OK;
}

// The low 15 bits select the function and GRC_SET tells a set from a query. Exceptions are turned
// into GRE_BADARG so that none crosses the exported boundary.
VT_EXPORT LONG GrGraphControl(HGRGRAPH graph, LONG code, LONG axis, LONG_PTR value, void* buffer)
{
    GraphObject* g = findGraph(graph);
    if (g == nullptr)
        return GRE_NOGRAPH;
    try {
        return graphControl(*g, code & 0x7FFF, (code & GRC_SET) != 0, axis, value, buffer);
    } catch (...) {
        return GRE_BADARG;
    }
}

VT_EXPORT LONG GrPlotControl(HGRPLOT plot, LONG code, LONG index, LONG_PTR value, void* buffer)
{
    PlotObject* p = findPlot(plot);
    if (p == nullptr)
        return GRE_NOPLOT;
    try {
        return plotControl(*p, code & 0x7FFF, (code & GRC_SET) != 0, index, value, buffer);
    } catch (...) {
        return GRE_BADARG;
    }
}
