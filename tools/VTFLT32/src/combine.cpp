// CombineAreas: one area combined into another.
#include "flt.h"

namespace flt {

int CombineAreas(CORAREA, CORAREA, const double*, int, void*)
{
    return -1;
}

} // namespace flt
