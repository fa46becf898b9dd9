// Row kernels of the direct DIB blits: source rows of a DIB turned into
// 32-bit stored values (0x00RRGGBB) of a plain 32-bit surface.  The blit
// code picks one kernel per call; the kernels are plain row loops.
#pragma once

#include <cstdint>

namespace vtsys::gdi::fastblit {

// n pixels starting at source column x0 of `row` into `out`.  `lut` holds
// the stored value of each colour index (1, 4 and 8 bits per pixel).
using RowKernel = void (*)(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t* lut);
// The same for the source columns listed in `cols` (stretching).
using MappedKernel = void (*)(uint32_t* out, const uint8_t* row, const int* cols, int n, const uint32_t* lut);

// Source formats the kernels read.  Bgr is 24-bit blue-green-red, Xrgb
// 32-bit with the standard masks; GreyRamp is 8 bits whose table is the
// plain grey ramp (index i -> i, i, i).
enum class Format { Bits1, Bits4, Bits8, GreyRamp, Bgr, Xrgb };

// Null when the format has no kernel.
RowKernel rowKernel(Format format);
MappedKernel mappedKernel(Format format);

// True when the 256 entries are the grey ramp in 0x00RRGGBB form.
bool isGreyRamp(const uint32_t* lut);

} // namespace vtsys::gdi::fastblit
