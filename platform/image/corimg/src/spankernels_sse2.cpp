// The value span kernels for the x86-64 baseline (SSE2): the bodies of
// spanvectors.h over 16-byte registers.  SSE2 has no unsigned 16-bit
// minimum: the samples are compared as signed after their top bit is
// flipped.
#include "spankernels.h"
#include "spanlanes.h"
#include "spanvectors.h"

#include "vtbase/simd.h"

namespace corimg {

namespace {

#if defined(__SSE2__)

struct Sse2 {
    // The raw register the copy moves, and its store past the cache.
    using Raw = __m128i;
    static Raw loadRaw(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void stream(uint8_t* p, Raw r) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), r); }
    static void fence() { _mm_sfence(); }

    struct Bytes {
        using Reg = __m128i;
        static Reg load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
        static Reg of(Raw r) { return r; }
        static Reg lowStart() { return _mm_set1_epi8(char(-1)); }
        static Reg highStart() { return _mm_setzero_si128(); }
        static Reg min(Reg a, Reg b) { return _mm_min_epu8(a, b); }
        static Reg max(Reg a, Reg b) { return _mm_max_epu8(a, b); }
        static uint32_t lowest(Reg v) { return spanlanes::bytes<false>(v); }
        static uint32_t highest(Reg v) { return spanlanes::bytes<true>(v); }
    };

    // Words with their top bit flipped, compared as signed.
    struct Words {
        using Reg = __m128i;
        static Reg of(Raw r) { return _mm_xor_si128(r, _mm_set1_epi16(short(-32768))); }
        static Reg load(const uint8_t* p) { return of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }
        static Reg lowStart() { return _mm_set1_epi16(32767); }
        static Reg highStart() { return _mm_set1_epi16(short(-32768)); }
        static Reg min(Reg a, Reg b) { return _mm_min_epi16(a, b); }
        static Reg max(Reg a, Reg b) { return _mm_max_epi16(a, b); }
        // Signed lanes of flipped samples back to the unsigned extreme.
        static uint32_t lowest(Reg v) { return uint32_t((spanlanes::words<false>(v) ^ 0x8000) & 0xFFFF); }
        static uint32_t highest(Reg v) { return uint32_t((spanlanes::words<true>(v) ^ 0x8000) & 0xFFFF); }
    };

    using Float = __m128;
    static Float loadFloats(const float* q) { return _mm_loadu_ps(q); }
    static Float splat(float f) { return _mm_set1_ps(f); }
    static Float minFloat(Float a, Float b) { return _mm_min_ps(a, b); }
    static Float maxFloat(Float a, Float b) { return _mm_max_ps(a, b); }
    static Float orFloat(Float a, Float b) { return _mm_or_ps(a, b); }
    static Float unordered(Float a, Float b) { return _mm_cmpunord_ps(a, b); }
    static bool anyFloat(Float u) { return _mm_movemask_ps(u) != 0; }
    static float lowestFloat(Float v) { return spanlanes::floats<false>(v); }
    static float highestFloat(Float v) { return spanlanes::floats<true>(v); }
};

constexpr SpanKernels kSse2 = spanvec::tableOf<Sse2>("sse2");

#else

void u8Plain(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    spans::u8(p, n, lo, hi);
}
void u16Plain(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    spans::u16(p, n, lo, hi);
}
void f32Plain(const uint8_t* p, size_t n, float& lo, float& hi, bool& nan)
{
    spans::f32(p, n, lo, hi, nan);
}
void copyPlain(uint8_t* dst, const uint8_t* src, size_t n, int sample, uint32_t& lo, uint32_t& hi)
{
    spans::copy(dst, src, n, sample, lo, hi);
}

const SpanKernels kSse2 = {u8Plain, u16Plain, f32Plain, copyPlain, "plain"};

#endif

} // namespace

const SpanKernels* sse2SpanKernels()
{
    return &kSse2;
}

} // namespace corimg
