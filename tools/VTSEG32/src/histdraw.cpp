#include "histdraw.h"

#include "seg.h"

namespace seg {

HistGeometry GeometryOf(const RECT& frame)
{
    HistGeometry g;
    g.frame = frame;
    g.x0 = int(frame.left) + (int(frame.right - frame.left) - 256) / 2;
    return g;
}
uint32_t HistogramPeak(const CSegProp&)
{
    return 0;
}
void DrawHistogram(HDC, HWND, CSegProp&, const HistGeometry&)
{
}
void BuildColorBar(HDC, const CSegProp&)
{
}
void DrawColorBarAndMarkers(HDC, const CSegProp&, const HistGeometry&, const POINT*)
{
}
void DrawClassStrip(HDC, const CSegProp&, const HistGeometry&)
{
}
void DrawRangeCursors(HDC, const CSegProp&, const HistGeometry&)
{
}
void DrawChannelFrames(HDC, HWND, const CSegProp&)
{
}
void PaintHistogramPage(HWND, CSegProp&, const HistGeometry&)
{
}
void DropColorBar()
{
}
void InvalidateColorBar()
{
}

} // namespace seg
