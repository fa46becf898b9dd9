// The scale marker's operations for the in-process tests (markerentries.h).
#include "markerentries.h"

#include "marker.h"
#include "tool.h"

#include "kspfx/export.h"

namespace vtcal {
namespace {

int create()
{
    // Without a task the answer is -8, the code the table also gives when the marker cannot be
    // made.
    SpatialCalTask* task = tool().spatial(true);
    return task ? MarkerCreate(*task) : -8;
}

void remove()
{
    // Without a task there is no marker to take off, so the call does nothing.
    if (SpatialCalTask* task = tool().spatial(false))
        MarkerRemoveObjects(*task);
}

bool hasLines()
{
    SpatialCalTask* task = tool().spatial(false);
    return task && MarkerHasLines(*task);
}

const MarkerEntries kEntries = {&create, &remove, &hasLines};

} // namespace
} // namespace vtcal

PFX_TABLE_EXPORT(vtcal::MarkerEntries, CalMarkerEntries, vtcal::kEntries)
