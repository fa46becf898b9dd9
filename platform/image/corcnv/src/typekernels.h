// Row kernels of the whole-area conversions.  A row is decoded from the
// source type into float samples (one or three channels, in the source's own
// units), then encoded into the target type with one linear transform
// (out = floor(v * a + b), clamped to the target's levels).  Decoder and
// encoder are chosen once per conversion; the loops carry no type switch.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corcnv {

struct Transform {
    float a = 1.f;
    float b = 0.f;
    float top = 255.f; // largest output level
};

// ---- decoders: (float out, source row, width, bit offset, palette) -----------

using DecodeFn = void (*)(float* out, const void* src, int w, int bitOffset, const uint8_t* palette);

inline void decodeBits(float* out, const void* src, int w, int bitOffset, const uint8_t*)
{
    auto* s = static_cast<const uint8_t*>(src);
    for (int i = 0; i < w; ++i) {
        int k = i + bitOffset;
        out[i] = ((s[k >> 3] >> (7 - (k & 7))) & 1) ? 255.f : 0.f;
    }
}

template<typename T, int Channels> inline void decodeSamples(float* out, const void* src, int w, int, const uint8_t*)
{
    auto* s = static_cast<const T*>(src);
    for (int i = 0; i < w * Channels; ++i)
        out[i] = float(s[i]);
}

inline void decodePalette(float* out, const void* src, int w, int, const uint8_t* pal)
{
    auto* s = static_cast<const uint8_t*>(src);
    for (int i = 0; i < w; ++i) {
        const uint8_t* e = pal + 3 * s[i];
        out[3 * i] = e[0];
        out[3 * i + 1] = e[1];
        out[3 * i + 2] = e[2];
    }
}

// Colour to grey in place (same luminance weights as the row converters).
inline void toLuminance(float* buf, int w)
{
    for (int i = 0; i < w; ++i)
        buf[i] = (77.f * buf[3 * i] + 150.f * buf[3 * i + 1] + 29.f * buf[3 * i + 2]) * (1.f / 256.f);
}

// Grey to colour in place, back to front.
inline void toColour(float* buf, int w)
{
    for (int i = w - 1; i >= 0; --i) {
        float v = buf[i];
        buf[3 * i] = v;
        buf[3 * i + 1] = v;
        buf[3 * i + 2] = v;
    }
}

inline float level(float v, const Transform& t)
{
    // Selects rather than branches, so the loops vectorise: NaN fails
    // x > 0 and lands on 0; above 0 truncation is the floor.
    float x = v * t.a + t.b;
    x = x > 0.f ? x : 0.f;
    x = x < t.top ? x : t.top;
    return float(int(x));
}

// ---- encoders: (target row, samples, samples count, transform, bit offset) ---

using EncodeFn = void (*)(void* dst, const float* in, int n, const Transform& t);

template<typename T> inline void encodeSamples(void* dst, const float* in, int n, const Transform& transform)
{
    // A local copy: byte stores could alias the caller's record.
    const Transform t = transform;
    auto* d = static_cast<T*>(dst);
    for (int i = 0; i < n; ++i)
        d[i] = T(level(in[i], t));
}

inline void encodeFloat(void* dst, const float* in, int n, const Transform& t)
{
    auto* d = static_cast<float*>(dst);
    for (int i = 0; i < n; ++i)
        d[i] = in[i] * t.a + t.b;
}

// Bilevel target: levels 0 and 1 (t.top is 1); the row starts at bit 0.
inline void encodeBits(void* dst, const float* in, int n, const Transform& t)
{
    auto* d = static_cast<uint8_t*>(dst);
    std::memset(d, 0, size_t(n + 7) / 8);
    for (int i = 0; i < n; ++i)
        if (level(in[i], t) >= 1.f)
            d[i >> 3] |= uint8_t(0x80u >> (i & 7));
}

// Colour (three 8-bit levels per pixel, n counts samples) to 3-3-2 indices.
inline void encode332(void* dst, const float* in, int n, const Transform& t)
{
    auto* d = static_cast<uint8_t*>(dst);
    for (int i = 0; i < n / 3; ++i) {
        int r = int(level(in[3 * i], t)), g = int(level(in[3 * i + 1], t)), b = int(level(in[3 * i + 2], t));
        d[i] = uint8_t(((r * 7 + 127) / 255) << 5 | ((g * 7 + 127) / 255) << 2 | ((b * 3 + 127) / 255));
    }
}

} // namespace corcnv
