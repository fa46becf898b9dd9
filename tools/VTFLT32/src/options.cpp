// The option dialogs of the filters.
#include "flt.h"

namespace flt {

void ShowFilterOptions(FilterParams&, HWND, FilterToolState&)
{
}

void DestroyFilterOptions(FilterToolState&)
{
}

void ResetObjectWidthMax(FilterToolState&)
{
}

} // namespace flt
