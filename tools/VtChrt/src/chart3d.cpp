// The 3D chart window.
#include "chart.h"

namespace chrt {

DChart3D::DChart3D(ChartTask& task)
    : DChartBase(nullptr, "CHART_3D", task, 0, true)
{
}

} // namespace chrt
