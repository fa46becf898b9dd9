// The 2D chart window's dialogs: graph options and measurement selection.
#include "chart.h"

namespace chrt {

bool DChart2D::SelectMeasurements()
{
    return false;
}

} // namespace chrt
