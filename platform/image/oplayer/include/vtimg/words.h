// 64-bit words at any byte address, in the host's order: eight samples of a
// row moved or taken apart as one number.  Always inlined, so a kernel file
// compiled for a wider instruction set never lends the baseline its copy.
#pragma once

#include <cstdint>
#include <cstring>

namespace vtimg {

__attribute__((always_inline)) inline uint64_t load64(const void* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

__attribute__((always_inline)) inline void store64(void* p, uint64_t v)
{
    std::memcpy(p, &v, 8);
}

} // namespace vtimg
