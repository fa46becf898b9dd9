// The chart library's string table.
#include "chart.h"

namespace chrt {

std::string Text(int id)
{
    switch (id) {
    case IDS_MEASUREMENT:
        return "Measurement";
    default:
        return {};
    }
}

} // namespace chrt
