// Test helpers for the graph library: a bitmap to paint into, and plots
// whose callback hands out the arrays of a GraphData.
#ifndef KSGRPH32_GRAPH_TEST_SUPPORT_H
#define KSGRPH32_GRAPH_TEST_SUPPORT_H

#include "ksgrph32.h"
#include "vttest/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace grtest {

using Canvas = vttest::Canvas;

// The data of one plot.  Without x values the points are bin centres of
// the extent [s, e].
struct GraphData {
    std::vector<double> x, y;
    // dataProc counts the requests it answers here, so that a test can check how often the library
    // asked.
    double s = 0, e = 0;
    int dataCalls = 0, releases = 0, rangeCalls = 0;
    std::function<void(LONG, GrPlotRequest*)> extra; // codes 3-6
};

// Being static in an inline function, the list is one and the same for all sources that include
// this header. It holds borrowed pointers that are never removed, so a GraphData must outlive the
// plots that use it.
inline std::vector<GraphData*>& registry()
{
    static std::vector<GraphData*> r;
    return r;
}

inline LONG CALLBACK dataProc(LONG code, HGRPLOT plot, GrPlotRequest* q)
{
    int32_t index = -1;
    GrPlotControl(plot, GRP_USERDATA, 0, 0, &index);
    if (index < 0 || index >= static_cast<int32_t>(registry().size()))
        return 0;
    GraphData& d = *registry()[index];
    // Skips NaN and infinite values. Without any finite value lo stays +HUGE_VAL and hi -HUGE_VAL,
    // an inverted range.
    auto minMax = [](const std::vector<double>& v, double& lo, double& hi) {
        lo = HUGE_VAL;
        hi = -HUGE_VAL;
        for (double a : v)
            if (std::isfinite(a)) {
                lo = std::min(lo, a);
                hi = std::max(hi, a);
            }
    };
    switch (code) {
    case GRQ_RANGE:
        ++d.rangeCalls;
        if (d.x.empty()) {
            q->xMin = d.s;
            q->xMax = d.e;
        } else {
            minMax(d.x, q->xMin, q->xMax);
        }
        minMax(d.y, q->yMin, q->yMax);
        q->y2Min = 0;
        q->y2Max = 1;
        break;
    case GRQ_DATA:
        ++d.dataCalls;
        // The count is split into 16-bit halves: 70000 points give 4464 here and 1 in countHigh.
        // From 32768 on the low half reads as negative, so it has to be taken as unsigned when the
        // two are joined.
        q->count = static_cast<int16_t>(d.y.size() & 0xFFFF);
        q->countHigh = static_cast<uint16_t>(d.y.size() >> 16);
        q->xMin = d.s;
        q->xMax = d.e;
        q->x = GrDataSource {GR_DOUBLE, d.x.empty() ? nullptr : d.x.data(), 0, 8, 0, 0};
        q->y = GrDataSource {GR_DOUBLE, d.y.data(), 0, 8, 0, 0};
        break;
    case GRQ_RELEASE:
        ++d.releases;
        break;
    default:
        if (d.extra)
            d.extra(code, q);
        break;
    }
    return 0;
}

// A plot of g that draws d in the given colour.
inline HGRPLOT addPlot(HGRGRAPH g, GraphData& d, COLORREF colour = RGB(255, 0, 0))
{
    HGRPLOT p = GrPlotCreate(g, nullptr);
    registry().push_back(&d);
    GrPlotControl(p, GRP_USERDATA | GRC_SET, 0, static_cast<LONG_PTR>(registry().size() - 1), nullptr);
    GrPlotControl(p, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&dataProc));
    GrText name {};
    // Fetches the plot's name block first so that setting the colour keeps its text and font.
    GrPlotControl(p, GRP_NAME, 0, 0, &name);
    name.colour = colour;
    GrPlotControl(p, GRP_NAME | GRC_SET, 0, 0, &name);
    return p;
}

inline RECT plotRect(HGRGRAPH g)
{
    // Stays all zero if the call writes nothing.
    int32_t r[4] = {};
    GrGraphControl(g, GRC_PLOTRECT, 0, 0, r);
    return RECT {r[0], r[1], r[2], r[3]};
}

// Fixes the axis to [lo, hi], so that the ranges dataProc reports no longer decide it.
inline void setRange(HGRGRAPH g, int axis, double lo, double hi)
{
    const double v[2] = {lo, hi};
    GrGraphControl(g, GRC_AXISMODE | GRC_SET, axis, GRA_FIXED, nullptr);
    GrGraphControl(g, GRC_AXISRANGE | GRC_SET, axis, 0, const_cast<double*>(v));
}

} // namespace grtest

#endif // KSGRPH32_GRAPH_TEST_SUPPORT_H
