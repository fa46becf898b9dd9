// The stored overlay of a workspace stream or file tag under the fuzzer:
// any bytes either give one overlay, which is deleted, or fail with a
// reason; nothing may crash or leak.
#include "storage_internal.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CObject* object = nullptr;
    std::string why;
    if (ksovr::readArchivedObject(data, size, CkGraphOverlay::RuntimeClassOf(), object, why))
        delete object;
    else if (object || why.empty())
        __builtin_trap();
    return 0;
}
