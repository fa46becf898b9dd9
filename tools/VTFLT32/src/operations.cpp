// One filter's operation on an open area.
#include "flt.h"

namespace flt {

int RunFilterOperation(
    CORAREA, FilterParams&, FilterToolState&, const OPXPROGRESS*, CORIMG* newImage, const RunOptions&)
{
    if (newImage)
        *newImage = -1;
    return -1;
}

int ConvolveKernelFile(CORAREA, const char*, const FilterParams&, ProgressCallback, FilterToolState&)
{
    return -1;
}

std::vector<int> GaussWeights(int)
{
    return {};
}

} // namespace flt
