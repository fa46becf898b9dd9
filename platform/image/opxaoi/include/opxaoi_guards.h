// The owner of an area opened through this library (clipped to a shape):
// closed with OpxAoiCloseArea, which also lets go of the area's mask.
#pragma once

#include "opxaoi.h"
#include "vtimg/owner.h"

namespace opxaoi {

using AreaOwner = vtimg::Owner<CORAREA, vtimg::CloseNonNull<CORAREA, OpxAoiCloseArea>>;

} // namespace opxaoi
