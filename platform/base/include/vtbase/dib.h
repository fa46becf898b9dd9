// Packed device-independent bitmaps (a bitmap file without its 14-byte file
// header, as the clipboard and resources hold them): a BITMAPINFOHEADER of
// 40 bytes or one of its larger versions (52, 56, 108, 124 bytes, the same
// first 40 bytes), then for BI_BITFIELDS with the 40-byte header three
// 32-bit masks, then the colour table of 4-byte entries, then the rows,
// each padded to 4 bytes.  Read from untrusted bytes: every size is checked
// against the data.
#pragma once

#include "vtbase/bytes.h"

#include <cstddef>
#include <cstdint>

namespace vtbase {

inline constexpr uint32_t kDibRgb = 0;       // BI_RGB
inline constexpr uint32_t kDibBitfields = 3; // BI_BITFIELDS

// Whether a bitmap of bitCount bits a pixel can be held: 1, 4, 8, 16, 24
// or 32.
inline constexpr bool isDibBitCount(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// What checkPackedDib found.
struct PackedDib {
    int width = 0;
    int height = 0; // absolute value; bottom-up when the header's is positive
    bool topDown = false;
    int bitCount = 0;
    int colours = 0; // entries of the colour table
    uint32_t headerSize = 0;
    uint32_t compression = 0;
    size_t pixelOffset = 0; // from the start of the packed data
    size_t stride = 0;      // bytes of a row
};

// True when data holds a whole uncompressed packed DIB (1, 4, 8, 16, 24 or
// 32 bits; bit fields for 16 and 32) no wider or taller than maxSide, whose
// colour table and rows fit its size bytes; out (when given) describes it.
inline bool checkPackedDib(const void* data, size_t size, int maxSide, PackedDib* out)
{
    if (!data || size < 40)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    const uint32_t headerSize = getLE32(p);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return false;
    if (headerSize > size)
        return false;
    const auto width = static_cast<int32_t>(getLE32(p + 4));
    const auto height = static_cast<int32_t>(getLE32(p + 8));
    const uint16_t planes = getLE16(p + 12);
    const uint16_t bitCount = getLE16(p + 14);
    const uint32_t compression = getLE32(p + 16);
    const uint32_t coloursUsed = getLE32(p + 32);
    if (planes != 1 || width <= 0 || width > maxSide || height == 0 || height < -maxSide || height > maxSide)
        return false;
    if (!isDibBitCount(bitCount))
        return false;
    if (compression != kDibRgb && !(compression == kDibBitfields && (bitCount == 16 || bitCount == 32)))
        return false;
    uint64_t colours = bitCount <= 8 ? (1u << bitCount) : 0;
    if (coloursUsed != 0) {
        if ((bitCount <= 8 && coloursUsed > colours) || coloursUsed > 256)
            return false;
        colours = coloursUsed;
    }
    const uint64_t masks = compression == kDibBitfields && headerSize == 40 ? 12 : 0;
    const uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    const uint64_t rows = height < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(height)) : height;
    const uint64_t pixelOffset = headerSize + masks + 4 * colours;
    if (pixelOffset > size || stride * rows > size - pixelOffset)
        return false;
    if (out) {
        out->width = width;
        out->height = static_cast<int>(rows);
        out->topDown = height < 0;
        out->bitCount = bitCount;
        out->colours = static_cast<int>(colours);
        out->headerSize = headerSize;
        out->compression = compression;
        out->pixelOffset = static_cast<size_t>(pixelOffset);
        out->stride = static_cast<size_t>(stride);
    }
    return true;
}

} // namespace vtbase
