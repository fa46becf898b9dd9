// The value span kernels compiled for AVX2: the bodies of spanvectors.h
// over 32-byte registers.  Called only after the processor reported AVX2
// (SpanLevels::chosen() chooses).
#include "spankernels.h"
#include "spanlanes.h"
#include "spanvectors.h"

#include "vtbase/simd.h"

namespace corimg {

#if defined(__AVX2__)
namespace {

// Gives the shared span loops their AVX2 operations, all static and without state. Integer
// extremes build up lane by lane from neutral start values; at the end the upper 16-byte half is
// folded onto the lower and spanlanes or minpos finishes the reduction. Floats fold the same way,
// with a separate mask recording NaN. tableOf turns these operations into the function pointers
// that avx2SpanKernels hands out.
struct Avx2 {
    // The raw register the copy moves, and its store past the cache.
    using Raw = __m256i;
    static Raw loadRaw(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    // The address must be a multiple of 32 or the instruction faults; spanvec::copy first copies a
    // plain head up to that boundary.
    static void stream(uint8_t* p, Raw r) { _mm256_stream_si256(reinterpret_cast<__m256i*>(p), r); }
    // Streamed stores are weakly ordered, so the copy issues this after its last one, before it
    // returns.
    static void fence() { _mm_sfence(); }

    struct Bytes {
        using Reg = __m256i;
        static Reg load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
        static Reg of(Raw r) { return r; }
        // All bits set is 255 in each unsigned lane, so the first sample's minimum replaces it;
        // zero does the same for the maximum.
        static Reg lowStart() { return _mm256_set1_epi8(char(-1)); }
        static Reg highStart() { return _mm256_setzero_si256(); }
        static Reg min(Reg a, Reg b) { return _mm256_min_epu8(a, b); }
        static Reg max(Reg a, Reg b) { return _mm256_max_epu8(a, b); }
        static uint32_t lowest(Reg v)
        {
            return spanlanes::bytes<false>(_mm_min_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
        }
        static uint32_t highest(Reg v)
        {
            return spanlanes::bytes<true>(_mm_max_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
        }
    };

    // AVX2 has unsigned word extremes: the samples as they are.
    struct Words {
        using Reg = __m256i;
        static Reg load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
        static Reg of(Raw r) { return r; }
        static Reg lowStart() { return _mm256_set1_epi16(short(-1)); }
        static Reg highStart() { return _mm256_setzero_si256(); }
        static Reg min(Reg a, Reg b) { return _mm256_min_epu16(a, b); }
        static Reg max(Reg a, Reg b) { return _mm256_max_epu16(a, b); }
        static uint32_t lowest(Reg v256)
        {
            // minpos also puts the lane's index above the value, from bit 16 up, which the 0xFFFF
            // mask removes.
            __m128i v = _mm_min_epu16(_mm256_castsi256_si128(v256), _mm256_extracti128_si256(v256, 1));
            // minpos finds the lowest of eight unsigned words.
            return uint32_t(_mm_cvtsi128_si32(_mm_minpos_epu16(v)) & 0xFFFF);
        }
        static uint32_t highest(Reg v256)
        {
            __m128i v = _mm_max_epu16(_mm256_castsi256_si128(v256), _mm256_extracti128_si256(v256, 1));
            // For a highest sample of 0xFFF0 the lowest complement is 0x000F, and complementing
            // that gives 0xFFF0 again.
            const __m128i all = _mm_set1_epi16(short(-1));
            // The highest is the complement of the lowest complement.
            return uint32_t(~_mm_cvtsi128_si32(_mm_minpos_epu16(_mm_xor_si128(v, all))) & 0xFFFF);
        }
    };

    using Float = __m256;
    static Float loadFloats(const float* q) { return _mm256_loadu_ps(q); }
    static Float splat(float f) { return _mm256_set1_ps(f); }
    // Operand order matters: the instruction returns b when either operand is NaN, so callers pass
    // the running extreme second. maxFloat behaves alike.
    static Float minFloat(Float a, Float b) { return _mm256_min_ps(a, b); }
    static Float maxFloat(Float a, Float b) { return _mm256_max_ps(a, b); }
    static Float orFloat(Float a, Float b) { return _mm256_or_ps(a, b); }
    // A lane becomes all ones if either operand is NaN, so one comparison checks two registers of
    // samples.
    static Float unordered(Float a, Float b) { return _mm256_cmp_ps(a, b, _CMP_UNORD_Q); }
    // movemask collects the lanes' sign bits, which an all-ones lane sets.
    static bool anyFloat(Float u) { return _mm256_movemask_ps(u) != 0; }
    static float lowestFloat(Float v)
    {
        return spanlanes::floats<false>(_mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1)));
    }
    static float highestFloat(Float v)
    {
        return spanlanes::floats<true>(_mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1)));
    }
};

constexpr SpanKernels kAvx2 = spanvec::tableOf<Avx2>("avx2");

} // namespace

const SpanKernels* avx2SpanKernels()
{
    return &kAvx2;
}
#else
// Defined in this branch too, because SpanLevels names the function as a template argument.
const SpanKernels* avx2SpanKernels()
{
    return nullptr;
}
#endif

} // namespace corimg
