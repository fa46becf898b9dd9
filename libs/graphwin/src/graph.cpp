// The graph library's handles behind a graph window's graph.
#include "graphwin/graph.h"

#include "kspfx/fieldtext.h"
#include "kspfx/tabsheet.h"
#include "vtutil/errors.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>

namespace graphwin {

// Wraps the graph library's handles, which graph windows keep as 32-bit ids with 0 for none.
// CreateGraph starts from the library's template and ties a record to the graph, AddCurve and
// AddCurveFrom hang curves with their callback on it, and the other functions read or change graph
// and curves through control codes. A GraphState owns its graph and destroys it at its own end, so
// ids taken from that graph must not be used afterwards.
GraphState::~GraphState()
{
    if (graph)
        GrGraphDestroy(GraphOf(graph));
}

HGRGRAPH GraphOf(uint32_t id)
{
    return reinterpret_cast<HGRGRAPH>(static_cast<uintptr_t>(id));
}

HGRPLOT PlotOf(uint32_t id)
{
    return reinterpret_cast<HGRPLOT>(static_cast<uintptr_t>(id));
}

// Keeps the low 32 bits only; GraphOf and PlotOf widen them again with zeros, so a handle survives
// the round trip only while its value fits in 32 bits.
uint32_t IdOf(const void* handle)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

void StoreRecord(HGRGRAPH g, void* record)
{
    // A pointer may be wider than the 32-bit slots, so it is split over two: 0x180000000 goes as
    // 0x80000000 in slot 0 and 1 in slot 1.
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record));
    GrGraphControl(g, GRC_SLOT | GRC_SET, 0, static_cast<LONG_PTR>(static_cast<int32_t>(bits & 0xFFFFFFFFu)), nullptr);
    GrGraphControl(g, GRC_SLOT | GRC_SET, 1, static_cast<LONG_PTR>(static_cast<int32_t>(bits >> 32)), nullptr);
}

void* StoredRecord(HGRGRAPH g)
{
    int32_t low = 0, high = 0;
    if (GrGraphControl(g, GRC_SLOT, 0, 0, &low) != GRE_OK || GrGraphControl(g, GRC_SLOT, 1, 0, &high) != GRE_OK)
        return nullptr;
    // Each half passes through uint32_t first. Widened directly, a low half of 0x80000000 would be
    // sign-extended and its ones would overwrite the high half.
    const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(low))
        | (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
}

HGRGRAPH CreateGraph(void* record, const char* title, const char* xLabel, const char* yLabel, const char* legend,
    std::optional<LONG> type)
{
    // The template fills the whole structure first, so whatever is not overwritten below keeps the
    // library's default, the type included when none is given.
    GrGraph tmpl {};
    GrGraphTemplate(&tmpl);
    pfx::copyField(tmpl.title.text, sizeof tmpl.title.text, title);
    pfx::copyField(tmpl.xLabel.text, sizeof tmpl.xLabel.text, xLabel);
    pfx::copyField(tmpl.yLabel.text, sizeof tmpl.yLabel.text, yLabel);
    pfx::copyField(tmpl.legend.text, sizeof tmpl.legend.text, legend);
    if (type)
        tmpl.type = *type;
    const HGRGRAPH g = GrGraphCreate(&tmpl);
    if (g)
        StoreRecord(g, record);
    return g;
}

HGRPLOT AddCurve(
    HGRGRAPH graph, const char* name, COLORREF colour, int32_t user, bool visible, GrPlotProc data, GrPlot* made)
{
    const HGRPLOT p = GrPlotCreate(graph, nullptr);
    if (!p)
        return nullptr;
    // The new curve's record is read before it is changed and written back whole, so the fields
    // not set here keep the library's values.
    GrPlot rec {};
    GrPlotControl(p, GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr);
    pfx::copyField(rec.name.text, sizeof rec.name.text, name);
    rec.name.colour = colour;
    rec.lineStyle = PS_SOLID;
    rec.marker = GR_MARKER_SQUARE;
    rec.markerMode = GRM_NONE;
    rec.autoX = rec.autoY = 1;
    // The value CurveUserValue reads back, by which PlotOrder tells the curves apart.
    rec.userData[0] = user;
    rec.enabled = 1;
    rec.visible = visible ? 1 : 0;
    GrPlotControl(p, GRP_RECORD | GRC_SET, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr);
    GrPlotControl(p, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(data));
    if (made)
        *made = rec;
    return p;
}

HGRPLOT AddCurveFrom(HGRGRAPH graph, const GrPlot& record, GrPlotProc data)
{
    const HGRPLOT p = GrPlotCreate(graph, nullptr);
    if (!p)
        return nullptr;
    GrPlot rec = record;
    GrPlotControl(p, GRP_RECORD | GRC_SET, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr);
    GrPlotControl(p, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(data));
    return p;
}

void SetCurveName(uint32_t curve, const char* name)
{
    // The block is read first so that a new name leaves its other members, such as the colour, as
    // they were.
    GrText block {};
    if (GrPlotControl(PlotOf(curve), GRP_NAME, 0, 0, &block) != GRE_OK)
        return;
    pfx::copyField(block.text, sizeof block.text, name);
    GrPlotControl(PlotOf(curve), GRP_NAME | GRC_SET, 0, 0, &block);
}

std::string CurveName(HGRPLOT curve)
{
    GrText block {};
    if (GrPlotControl(curve, GRP_NAME, 0, 0, &block) != GRE_OK)
        return {};
    block.text[sizeof block.text - 1] = '\0';
    return block.text;
}

int32_t CurveUserValue(HGRPLOT curve)
{
    int32_t v = 0;
    GrPlotControl(curve, GRP_USERDATA, 0, 0, &v);
    return v;
}

// Follows the library's chain: a null handle asks for the first curve, each curve for the one
// after it. `most` bounds the walk, so a graph with more curves gives only its first `most`.
std::vector<HGRPLOT> PlotList(HGRGRAPH g, size_t most)
{
    std::vector<HGRPLOT> list;
    if (!g)
        return list;
    HGRPLOT cur = nullptr;
    for (size_t guard = 0; guard < most; ++guard) {
        HGRPLOT next = nullptr;
        if (GrGraphControl(g, GRC_NEXTPLOT, static_cast<LONG>(IdOf(cur)), 0, &next) != GRE_OK || !next)
            break;
        list.push_back(next);
        cur = next;
    }
    return list;
}

void MoveToHead(HGRGRAPH g, HGRPLOT curve)
{
    GrGraphControl(g, GRC_TOPPLOT | GRC_SET, static_cast<LONG>(IdOf(curve)), 0, nullptr);
}

std::vector<int> PlotOrder(HGRGRAPH g, size_t most)
{
    std::vector<int> order;
    for (HGRPLOT curve : PlotList(g, most))
        order.push_back(CurveUserValue(curve));
    return order;
}

bool RotateCurves(HGRGRAPH g, size_t most)
{
    const std::vector<HGRPLOT> list = PlotList(g, most);
    // The third curve goes to the head, so the order 0, 1, 2 becomes 2, 0, 1. With fewer than
    // three, or `most` below 3, nothing moves.
    if (list.size() < 3)
        return false;
    MoveToHead(g, list[2]);
    return true;
}

void ShowCurve(uint32_t curve, bool shown)
{
    if (curve)
        GrPlotControl(PlotOf(curve), GRP_VISIBLE | GRC_SET, shown ? 1 : 0, 0, nullptr);
}

void ShowChannelCurve(std::array<bool, 3>& shown, const std::array<uint32_t, 3>& curves, int channel, bool on)
{
    if (channel < 0 || channel > 2)
        return;
    // The flag is kept even when the channel has no curve yet (id 0); ChannelCurveShown answers
    // from it without asking the library.
    shown[static_cast<size_t>(channel)] = on;
    ShowCurve(curves[static_cast<size_t>(channel)], on);
}

bool ChannelCurveShown(const std::array<bool, 3>& shown, int channel)
{
    return channel >= 0 && channel <= 2 && shown[static_cast<size_t>(channel)];
}

std::string ChannelCurveName(const std::array<uint32_t, 3>& curves, int channel)
{
    if (channel < 0 || channel > 2 || !curves[static_cast<size_t>(channel)])
        return {};
    return CurveName(PlotOf(curves[static_cast<size_t>(channel)]));
}

RECT PlotRect(uint32_t graph)
{
    int32_t r[4] = {};
    if (!graph || GrGraphControl(GraphOf(graph), GRC_PLOTRECT, 0, 0, r) != GRE_OK)
        return {};
    return RECT {r[0], r[1], r[2], r[3]};
}

RECT PictureRect(HWND area)
{
    // Stands in when there is no area or its client rectangle is empty, so the picture always has
    // a size.
    RECT r {0, 0, 480, 320};
    if (area) {
        RECT client {};
        if (GetClientRect(area, &client) && client.right > client.left && client.bottom > client.top)
            r = client;
    }
    return r;
}

POINT ItemOrigin(HWND dialog, HWND item)
{
    const RECT r = pfx::childRect(dialog, item);
    return {r.left, r.top};
}

void PaintEmptyArea(HDC dc, const RECT& rect)
{
    // A copy, since the drawing calls take a pointer to a rectangle they may change. The edge
    // comes after the fill, which would otherwise cover it.
    RECT r = rect;
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    KsDrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
}

void PrintGraph(uint32_t graph, HWND owner, bool ask)
{
    if (ask)
        gpmPrintGraph(owner, GraphOf(graph));
    else
        gpmPrintGraphEx(owner, GraphOf(graph), 0);
}

void BeginCursorDrag(HWND dialog, HWND area, const RECT& plot, GraphState& graph)
{
    SetCapture(dialog);
    // The right side of a clip rectangle is exclusive, so one is added: a plot ending at 200 lets
    // the cursor reach 200. The corners then become screen coordinates, in which the cursor is
    // confined.
    POINT corner[2] = {{plot.left, plot.top}, {plot.right + 1, plot.bottom}};
    ClientToScreen(area, &corner[0]);
    ClientToScreen(area, &corner[1]);
    const RECT confine {corner[0].x, corner[0].y, corner[1].x, corner[1].y};
    KsClipCursor(&confine);
    graph.dragging = true;
}

void EndCursorDrag(GraphState& graph, bool buttonUp)
{
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
    // once and its handler must already find the drag over. Without `buttonUp` the capture is left
    // alone and only the cursor is freed.
    graph.dragging = false;
    if (buttonUp)
        ReleaseCapture();
    KsClipCursor(nullptr);
}

} // namespace graphwin
