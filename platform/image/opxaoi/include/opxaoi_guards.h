// The owner of an area opened through this library (clipped to a shape):
// closed with OpxAoiCloseArea, which also lets go of the area's mask.
#pragma once

#include "opxaoi.h"
#include "vtimg/owner.h"

namespace opxaoi {

struct CloseAoiArea {
    static constexpr CORAREA none = nullptr;
    static bool valid(CORAREA area) { return area != nullptr; }
    static void close(CORAREA area) { OpxAoiCloseArea(area); }
};

using AreaOwner = vtimg::Owner<CORAREA, CloseAoiArea>;

} // namespace opxaoi
