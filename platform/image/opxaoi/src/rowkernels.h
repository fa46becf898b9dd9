// Row kernels of masked writes: copy the covered runs of one row from the
// caller's buffer into the row being written.  One kernel per pixel size,
// chosen once per call; runs are in pixels relative to the row's start.
#ifndef OPXAOI_ROWKERNELS_H
#define OPXAOI_ROWKERNELS_H

#include "mask.h"

#include <cstdint>
#include <span>

namespace opxaoi {

using SpanCopyKernel = void (*)(uint8_t* dst, const uint8_t* src, std::span<const Span> runs);

// Bytes per pixel 1, 2, 3, 4 or 6; 0 for one bit a pixel (most significant
// bit first, both rows starting at bit 7 of their first byte).  Null for any
// other size.
SpanCopyKernel spanCopyKernel(int bytesPerPixel);

} // namespace opxaoi

#endif
