#include "histpage.h"

#include "seg.h"

#include "appfw/dialog.h"

namespace seg {

std::unique_ptr<appfw::PropertyPage> NewHistogramPage()
{
    return nullptr;
}
int RangeMarkerHit(const CSegProp&, const HistGeometry&, int, int)
{
    return 0;
}
bool DragRangeCursors(CSegProp&, POINT, POINT&, int)
{
    return false;
}
bool AvoidOtherClasses(CSegProp&)
{
    return true;
}
int ZoomHistogram(CSegProp& prop, const HistGeometry&, bool, int)
{
    return prop.histogramZoom;
}
bool PickRangeFromImage(CSegProp&, POINT)
{
    return false;
}

} // namespace seg
