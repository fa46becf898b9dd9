// The sizes and values a kernel may hold.
#include "flt.h"

namespace flt {

int CheckKernelValues(const OpxFltKernel&, bool)
{
    return 0;
}

} // namespace flt
