// The stored settings of the filter sheet (section "Filter").
#include "flt.h"

namespace flt {

void ReadFilterSettings(FilterToolState&, FilterParams&, HWND)
{
}

void WriteFilterSettings(HWND, const FilterParams&, FilterToolState&)
{
}

} // namespace flt
