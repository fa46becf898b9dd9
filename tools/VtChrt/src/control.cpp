// The chart control: the chart's model (what the library sets and reads)
// and its drawing.
#include "chart.h"

namespace chrt {

struct ChartControl::Impl { };

ChartControl::ChartControl(bool threeD)
    : m_impl(std::make_unique<Impl>())
    , m_threeD(threeD)
{
}
ChartControl::~ChartControl() = default;
void ChartControl::Suspend(bool on)
{
    m_suspended = on;
}
void ChartControl::SetSeriesCount(int)
{
}
int ChartControl::SeriesCount() const
{
    return 0;
}
void ChartControl::SetPointCount(int, int)
{
}
int ChartControl::PointCount(int) const
{
    return 0;
}
void ChartControl::SetX(int, int, double)
{
}
void ChartControl::SetY(int, int, double)
{
}
double ChartControl::X(int, int) const
{
    return CHART_NO_VALUE;
}
double ChartControl::Y(int, int) const
{
    return CHART_NO_VALUE;
}
void ChartControl::SetSeries(int, const double*, const double*, int)
{
}
void ChartControl::Paint(HDC, const RECT&)
{
}
bool ChartControl::CopyToClipboard(HWND, int, int)
{
    return false;
}
bool ChartControl::LoadAppearance(const char*)
{
    return false;
}
bool ChartControl::SaveAppearance(const char*) const
{
    return false;
}

} // namespace chrt
