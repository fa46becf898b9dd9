// What the tools' data sets share as sources of the data collector
// (VTDATA32): the description of one item they register, and the status
// of a value they answer.  Header only.
//
//     const DataCollectorMeasDesc count = pfx::collectorItem(0, 0, "図形の個数", "Feature_Count");
//     pfx::setValueStatus(request, i, value is missing);
#ifndef KSPFX_COLLECTORSOURCE_H
#define KSPFX_COLLECTORSOURCE_H

#include "kspfx/fieldtext.h"
#include "vtproto/datacollector.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pfx {

// An item of request code `code` and the source's second number `param`,
// its label and name cut to their fields; `subLabels` (or null) the
// variants' labels, each ended by a zero, the list by an empty one.
inline DataCollectorMeasDesc collectorItem(
    int32_t code, int32_t param, std::string_view label, std::string_view name, const char* subLabels = nullptr)
{
    DataCollectorMeasDesc d {};
    d.code = code;
    d.param = param;
    copyField(d.label, sizeof d.label, label);
    copyField(d.name, sizeof d.name, name);
    d.subLabels = subLabels;
    return d;
}

// Value `i` valid or missing, where the collector asks for the status.
inline void setValueStatus(const DataCollectorRequest& r, size_t i, bool missing)
{
    if (r.status)
        r.status[i] = missing ? ValueMissing : ValueValid;
}

} // namespace pfx

#endif
