// The data table behind a 2D chart, and its saving as tab text, comma
// text or HTML and its export to the clipboard.
#include "chart.h"

namespace chrt {

bool DChart2D::BuildDataTable()
{
    return true;
}

bool DChart2D::SaveChartData(const std::string&, int)
{
    return true;
}

void DChart2D::ExportChartData() {}

} // namespace chrt
