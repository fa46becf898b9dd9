// The 2D chart window.
#include "chart.h"

namespace chrt {

DChart2D::DChart2D(ChartTask& task, int type)
    : DChartBase(nullptr, "CHART_2D", task, type, false)
{
}
void DChart2D::OnUpdate(int)
{
}
void DChart2D::RebuildChart()
{
}

} // namespace chrt
