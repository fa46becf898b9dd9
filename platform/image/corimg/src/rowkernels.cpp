// Row kernels: plain loops per sample type, chosen once per call.
#include "rowkernels.h"

#include "corimg.h"
#include "vtimg/pixeltraits.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corimg {

// Converts pixel rows between their native layout and 8 bits a channel, and copies bit runs that
// may start inside a byte. toBytesKernel and fromBytesKernel turn a run-time pixel type into a
// plain function pointer through byteKernels, so the type is examined once and the loops hold no
// type switch. Kernels of one direction share a signature, so each leaves unnamed the parameters
// it has no use for, such as the bit offset of whole-byte samples. No state is kept between calls.
void copyBits(uint8_t* dst, int dstBit, const uint8_t* src, int srcBit, int64_t n)
{
    if (n <= 0)
        return;
    if (dstBit == 0 && srcBit == 0) {
        const int64_t whole = n / 8;
        std::memcpy(dst, src, static_cast<size_t>(whole));
        const int rest = static_cast<int>(n % 8);
        if (rest) {
            // Selects the top `rest` bits: for 3, 0xff00 >> 3 is 0x1fe0, cut to 0xe0, so three
            // bits come from src and the low five of dst stay.
            const uint8_t mask = static_cast<uint8_t>(0xff00u >> rest);
            dst[whole] = static_cast<uint8_t>((dst[whole] & ~mask) | (src[whole] & mask));
        }
        return;
    }
    for (int64_t i = 0; i < n; ++i) {
        const int64_t s = srcBit + i;
        const int64_t d = dstBit + i;
        // Bit 0 is the most significant: s = 10 reads byte 1 and shifts it right by 5.
        const bool bit = (src[s >> 3] >> (7 - (s & 7))) & 1;
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (d & 7));
        dst[d >> 3] = bit ? static_cast<uint8_t>(dst[d >> 3] | mask) : static_cast<uint8_t>(dst[d >> 3] & ~mask);
    }
}

namespace {

void bitsToBytes(uint8_t* dst, const uint8_t* src, int srcBit, int n, double, double)
{
    for (int i = 0; i < n; ++i) {
        const int s = srcBit + i;
        dst[i] = ((src[s >> 3] >> (7 - (s & 7))) & 1) ? 255 : 0;
    }
}

void bytesToBits(uint8_t* dst, int dstBit, const uint8_t* src, int n, double, double)
{
    for (int i = 0; i < n; ++i) {
        const int d = dstBit + i;
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (d & 7));
        dst[d >> 3] = src[i] ? static_cast<uint8_t>(dst[d >> 3] | mask) : static_cast<uint8_t>(dst[d >> 3] & ~mask);
    }
}

template<int Channels> void copyBytes(uint8_t* dst, const uint8_t* src, int, int n, double, double)
{
    std::memcpy(dst, src, static_cast<size_t>(n) * Channels);
}

template<int Channels> void copyBytesIn(uint8_t* dst, int, const uint8_t* src, int n, double, double)
{
    std::memcpy(dst, src, static_cast<size_t>(n) * Channels);
}

// 12- and 16-bit samples keep their top 8 bits.
template<int Channels, int Shift> void wordsToBytes(uint8_t* dst, const uint8_t* src, int, int n, double, double)
{
    const int count = n * Channels;
    for (int i = 0; i < count; ++i) {
        uint16_t v;
        // memcpy reads the sample without requiring src to be aligned for 16-bit access.
        std::memcpy(&v, src + 2 * i, 2);
        dst[i] = static_cast<uint8_t>(v >> Shift);
    }
}

// Bytes widen so that 255 becomes the type's full scale.
template<int Channels, int Bits> void bytesToWords(uint8_t* dst, int, const uint8_t* src, int n, double, double)
{
    const int count = n * Channels;
    for (int i = 0; i < count; ++i) {
        // Adding 127 rounds to nearest: with 12 bits, 128 gives (128 * 4095 + 127) / 255 = 2056,
        // which wordsToBytes shifts back to 128.
        const uint16_t v = static_cast<uint16_t>((src[i] * ((1u << Bits) - 1) + 127) / 255);
        std::memcpy(dst + 2 * i, &v, 2);
    }
}

void floatsToBytes(uint8_t* dst, const uint8_t* src, int, int n, double lo, double hi)
{
    // An empty or inverted range takes scale 0 instead of dividing by zero; finite samples then
    // all become 0.
    const double scale = hi > lo ? 255.0 / (hi - lo) : 0.0;
    for (int i = 0; i < n; ++i) {
        float v;
        std::memcpy(&v, src + 4 * i, 4);
        const double s = (static_cast<double>(v) - lo) * scale + 0.5;
        // The clamp precedes the cast because converting an out-of-range double to uint8_t is
        // undefined. With range 0 to 1, 0.5 gives 128.
        dst[i] = static_cast<uint8_t>(std::clamp(s, 0.0, 255.0));
    }
}

void bytesToFloats(uint8_t* dst, int, const uint8_t* src, int n, double lo, double hi)
{
    const double step = (hi - lo) / 255.0;
    for (int i = 0; i < n; ++i) {
        const float v = static_cast<float>(lo + src[i] * step);
        std::memcpy(dst + 4 * i, &v, 4);
    }
}

// The kernels of pixel type P (traits of vtimg/pixeltraits.h): its rows
// into 8 bits a channel and back.
template<typename P> constexpr std::pair<ToBytesKernel, FromBytesKernel> byteKernels()
{
    // Packed bits are tested first, so a bilevel type never reaches the choice by sample size,
    // whose kernels work in whole bytes.
    if constexpr (P::packedBits)
        return {bitsToBytes, bytesToBits};
    else if constexpr (P::isFloat)
        return {floatsToBytes, bytesToFloats};
    else if constexpr (sizeof(typename P::Sample) == 1)
        return {copyBytes<P::channels>, copyBytesIn<P::channels>};
    else
        return {wordsToBytes<P::channels, P::bitsPerSample - 8>, bytesToWords<P::channels, P::bitsPerSample>};
}

} // namespace

ToBytesKernel toBytesKernel(int type)
{
    // Only the type of `px` matters: it selects the byteKernels instantiation.
    return vtimg::visitPixelType(type, [](auto px) { return byteKernels<decltype(px)>().first; });
}

FromBytesKernel fromBytesKernel(int type)
{
    return vtimg::visitPixelType(type, [](auto px) { return byteKernels<decltype(px)>().second; });
}

} // namespace corimg
