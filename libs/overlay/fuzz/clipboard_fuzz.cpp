// The clipboard's object list under the fuzzer: any bytes either give
// objects, each once, or fail with a reason and nothing left over.
#include "storage_internal.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<CkGraphObj*> objects;
    std::string why;
    if (ksovr::readClipboardBlock(data, size, objects, why)) {
        for (CkGraphObj* obj : objects)
            delete obj;
    } else if (!objects.empty() || why.empty()) {
        __builtin_trap();
    }
    return 0;
}
