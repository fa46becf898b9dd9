// Row kernels of the image core: the per-type loops behind CorImgReadRow and
// CorImgWriteRow.  The caller picks one kernel per call by pixel type.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corimg {

// Copies n bits from src (starting at bit srcBit of its first byte, counting
// from the most significant bit) to dst at dstBit; other bits of dst stay.
void copyBits(uint8_t* dst, int dstBit, const uint8_t* src, int srcBit, int64_t n);

// Native row -> 8 bits a channel.  `lo`/`hi` are the float intensity range.
using ToBytesKernel = void (*)(uint8_t* dst, const uint8_t* src, int srcBit, int n, double lo, double hi);
// 8 bits a channel -> native row (bilevel: non-zero sets the pixel).
using FromBytesKernel = void (*)(uint8_t* dst, int dstBit, const uint8_t* src, int n, double lo, double hi);

ToBytesKernel toBytesKernel(int type);
FromBytesKernel fromBytesKernel(int type);

} // namespace corimg
