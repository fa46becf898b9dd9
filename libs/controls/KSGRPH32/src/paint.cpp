// Painting a graph and finding the part of its layout under a point.
#include "graph_internal.h"

namespace ksgrph {

LONG paintGraph(HGRGRAPH graph, HDC dc, const RECT* rect, const RECT* erase, LONG eraseFlag)
{
    (void)graph;
    (void)dc;
    (void)rect;
    (void)erase;
    (void)eraseFlag;
    return GRE_OK;
}

} // namespace ksgrph

VT_EXPORT LONG GrGraphPaint(HGRGRAPH graph, HDC dc, const RECT* rect, const RECT* erase, LONG eraseFlag)
{
    if (ksgrph::findGraph(graph) == nullptr)
        return GRE_NOGRAPH;
    if (dc == nullptr || rect == nullptr)
        return GRE_BADARG;
    return ksgrph::paintGraph(graph, dc, rect, erase, eraseFlag);
}

VT_EXPORT LONG GrGraphPointHit(HGRGRAPH graph, HDC dc, const RECT* rect, POINT point, LONG* region)
{
    (void)point;
    if (ksgrph::findGraph(graph) == nullptr)
        return GRE_NOGRAPH;
    if (dc == nullptr || rect == nullptr || region == nullptr)
        return GRE_BADARG;
    *region = GRH_NONE;
    return GRE_OK;
}
