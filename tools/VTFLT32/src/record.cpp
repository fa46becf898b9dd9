// The statements the filters record.
#include "flt.h"

namespace flt {

void RecordFilterStatement(const FilterParams&, HWND, const char*, const FilterToolState&)
{
}

} // namespace flt
