// Little-endian numbers in byte buffers (file headers, records, clipboard
// data), read and written byte by byte whatever the host's order or the
// buffer's alignment.  The caller checks the bounds.
#pragma once

#include <cstdint>

namespace vtbase {

inline uint16_t getLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t getLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t getLE64(const uint8_t* p)
{
    return uint64_t(getLE32(p)) | uint64_t(getLE32(p + 4)) << 32;
}

inline void putLE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void putLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace vtbase
