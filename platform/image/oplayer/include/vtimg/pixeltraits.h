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
//
// The type codes are the image core's (IMC_... of corimg.h), held here under
// names of their own so that this layer, which the core is built on,
// includes nothing of it; vtimg/areaview.h, which sees both, checks that
// they agree.
#pragma once

#include <cstdint>
#include <type_traits>

namespace vtimg {

namespace pixel {
inline constexpr int bilevel = 0;
inline constexpr int gray = 1;
inline constexpr int palette = 2;
inline constexpr int rgb = 3;
inline constexpr int gray12 = 4;
inline constexpr int floating = 5;
inline constexpr int gray16 = 6;
inline constexpr int rgb36 = 8;
inline constexpr int rgb48 = 9;
} // namespace pixel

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
VTIMG_PIXEL(pixel::bilevel, uint8_t, 1, 1, int32_t, 1);
VTIMG_PIXEL(pixel::gray, uint8_t, 1, 8, int32_t, 255);
VTIMG_PIXEL(pixel::palette, uint8_t, 1, 8, int32_t, 255);
VTIMG_PIXEL(pixel::rgb, uint8_t, 3, 8, int32_t, 255);
VTIMG_PIXEL(pixel::gray12, uint16_t, 1, 12, int32_t, 4095);
VTIMG_PIXEL(pixel::floating, float, 1, 32, double, 0);
VTIMG_PIXEL(pixel::gray16, uint16_t, 1, 16, int64_t, 65535);
VTIMG_PIXEL(pixel::rgb36, uint16_t, 3, 12, int32_t, 4095);
VTIMG_PIXEL(pixel::rgb48, uint16_t, 3, 16, int64_t, 65535);
#undef VTIMG_PIXEL

// Bytes of one pixel, 0 for one bit a pixel.
template<typename P> constexpr int pixelBytes = P::packedBits ? 0 : int(sizeof(typename P::Sample)) * P::channels;

// Samples of one pixel: 3 for the colour types, 1 for every other.
constexpr int channelsOf(int type)
{
    return type == pixel::rgb || type == pixel::rgb36 || type == pixel::rgb48 ? 3 : 1;
}

constexpr bool isPixelType(int type)
{
    switch (type) {
    case pixel::bilevel:
    case pixel::gray:
    case pixel::palette:
    case pixel::rgb:
    case pixel::gray12:
    case pixel::floating:
    case pixel::gray16:
    case pixel::rgb36:
    case pixel::rgb48:
        return true;
    default:
        return false;
    }
}

// Calls f(PixelTraits<type>{}) and returns what it returns.  The caller has
// checked the type: an unknown one calls nothing and yields a
// value-initialised result (a null kernel pointer, false, 0).
template<typename F> constexpr auto visitPixelType(int type, F&& f) -> decltype(f(PixelTraits<pixel::gray> {}))
{
    using R = decltype(f(PixelTraits<pixel::gray> {}));
    switch (type) {
    case pixel::bilevel:
        return f(PixelTraits<pixel::bilevel> {});
    case pixel::gray:
        return f(PixelTraits<pixel::gray> {});
    case pixel::palette:
        return f(PixelTraits<pixel::palette> {});
    case pixel::rgb:
        return f(PixelTraits<pixel::rgb> {});
    case pixel::gray12:
        return f(PixelTraits<pixel::gray12> {});
    case pixel::floating:
        return f(PixelTraits<pixel::floating> {});
    case pixel::gray16:
        return f(PixelTraits<pixel::gray16> {});
    case pixel::rgb36:
        return f(PixelTraits<pixel::rgb36> {});
    case pixel::rgb48:
        return f(PixelTraits<pixel::rgb48> {});
    default:
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R {};
    }
}

} // namespace vtimg
