// Kernel file text through the reader: any input is refused or gives a
// kernel whose values lie within its size.
#include "opxflt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OpxFltKernel* k = OpxFltParseKernel(reinterpret_cast<const char*>(data), LONG(size));
    if (k) {
        if (k->width < 1 || k->height < 1 || k->xOffset < 0 || k->xOffset >= k->width || k->yOffset < 0
            || k->yOffset >= k->height)
            std::abort();
        long sum = 0;
        for (int i = 0; i < k->width * k->height; ++i)
            sum += k->values[i];
        (void)sum;
        OpxFltFreeKernel(k);
    }
    return 0;
}
