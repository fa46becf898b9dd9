// Pixel traits of the image core's types and the one dispatch on them.
//
// An operation checks its arguments, then chooses its row kernel once per
// call by pixel type:
//
//     auto kernel = vtimg::visitPixelType(type, [](auto px) -> RowFn {
//         using P = decltype(px);
//         return scaleRow<typename P::Sample, P::channels>;
//     });
//
// and runs plain row loops with it.  `f` sees the traits as a type, so each
// pixel type gets its own instantiation; nothing is decided per pixel.
#pragma once

#include "corimg.h"

#include <cstdint>
#include <type_traits>

namespace vtimg {

// Sample: the stored type of one channel (bilevel: the byte holding 8
// pixels).  Accum: what sums of samples over a row or a kernel are kept in.
// maxValue: the largest value a sample takes (0 for float: no fixed top).
template<int Type> struct PixelTraits;

#define VTIMG_PIXEL(TYPE, SAMPLE, CHANNELS, BITS, ACCUM, MAXVALUE)                                                     \
    template<> struct PixelTraits<TYPE> {                                                                              \
        static constexpr int type = TYPE;                                                                              \
        using Sample = SAMPLE;                                                                                         \
        using Accum = ACCUM;                                                                                           \
        static constexpr int channels = CHANNELS;                                                                      \
        static constexpr int bitsPerSample = BITS;                                                                     \
        static constexpr int bitsPerPixel = BITS * CHANNELS;                                                           \
        static constexpr double maxValue = MAXVALUE;                                                                   \
        static constexpr bool packedBits = BITS == 1;                                                                  \
        static constexpr bool isFloat = std::is_floating_point_v<SAMPLE>;                                              \
    }

// VTIMG_PIXEL(type, sample, channels, bits a sample, accumulator, maxValue)
VTIMG_PIXEL(IMC_BILEVEL, uint8_t, 1, 1, int32_t, 1);
VTIMG_PIXEL(IMC_GRAY, uint8_t, 1, 8, int32_t, 255);
VTIMG_PIXEL(IMC_PALETTE, uint8_t, 1, 8, int32_t, 255);
VTIMG_PIXEL(IMC_RGB, uint8_t, 3, 8, int32_t, 255);
VTIMG_PIXEL(IMC_GRAY12, uint16_t, 1, 12, int32_t, 4095);
VTIMG_PIXEL(IMC_FLOAT, float, 1, 32, double, 0);
VTIMG_PIXEL(IMC_GRAY16, uint16_t, 1, 16, int64_t, 65535);
VTIMG_PIXEL(IMC_RGB36, uint16_t, 3, 12, int32_t, 4095);
VTIMG_PIXEL(IMC_RGB48, uint16_t, 3, 16, int64_t, 65535);
#undef VTIMG_PIXEL

// Bytes of one pixel, 0 for one bit a pixel.
template<typename P> constexpr int pixelBytes = P::packedBits ? 0 : int(sizeof(typename P::Sample)) * P::channels;

// Samples of one pixel: 3 for the colour types, 1 for every other.
constexpr int channelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

constexpr bool isPixelType(int type)
{
    switch (type) {
    case IMC_BILEVEL:
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_RGB:
    case IMC_GRAY12:
    case IMC_FLOAT:
    case IMC_GRAY16:
    case IMC_RGB36:
    case IMC_RGB48:
        return true;
    default:
        return false;
    }
}

// Calls f(PixelTraits<type>{}) and returns what it returns.  The caller has
// checked the type: an unknown one calls nothing and yields a
// value-initialised result (a null kernel pointer, false, 0).
template<typename F> constexpr auto visitPixelType(int type, F&& f) -> decltype(f(PixelTraits<IMC_GRAY> {}))
{
    using R = decltype(f(PixelTraits<IMC_GRAY> {}));
    switch (type) {
    case IMC_BILEVEL:
        return f(PixelTraits<IMC_BILEVEL> {});
    case IMC_GRAY:
        return f(PixelTraits<IMC_GRAY> {});
    case IMC_PALETTE:
        return f(PixelTraits<IMC_PALETTE> {});
    case IMC_RGB:
        return f(PixelTraits<IMC_RGB> {});
    case IMC_GRAY12:
        return f(PixelTraits<IMC_GRAY12> {});
    case IMC_FLOAT:
        return f(PixelTraits<IMC_FLOAT> {});
    case IMC_GRAY16:
        return f(PixelTraits<IMC_GRAY16> {});
    case IMC_RGB36:
        return f(PixelTraits<IMC_RGB36> {});
    case IMC_RGB48:
        return f(PixelTraits<IMC_RGB48> {});
    default:
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R {};
    }
}

} // namespace vtimg
