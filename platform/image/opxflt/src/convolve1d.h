// One-dimensional kernels (a row or a column of weights) over 8- and 16-bit
// samples with exact integer sums, in AVX2: samples are held as signed
// 16-bit values (16-bit samples less 32768, the difference added back as
// 32768 times the sum of the weights), two taps are multiplied and added in
// one instruction into 32-bit sums, and the quotient is rounded exactly as
// the scalar paths round it.  Each band keeps its source rows in a ring of
// such rows (a row kernel: the one row, widened by the kernel's margins with
// the edge rule), so a band can write its output over its own rows.
#pragma once

#include "convolvefloat.h"
#include "fltcore.h"

#include <immintrin.h>

#include <cstring>

namespace opxflt {

struct Taps1D {
    std::vector<int> offsets;  // kernel cells with a non-zero weight
    std::vector<int> offsets2; // 8-bit: the mirrored cell of the same weight, or -1
    std::vector<int> weights;
    int32_t bias = 0; // added to every sum (16-bit samples)
    // The quotient may be rounded from one fused multiply-add (see below).
    bool directRound = false;
};

// Output rows y0..y1 of the kernel `kw` x `kh` (one of them 1) centred at
// (ax, ay).  `div` the divisor, `boost` and `top` as the scalar paths take
// them.  With `band` the output may be the source plane itself.
template<typename T>
__attribute__((target("avx2,fma"))) void convolve1DBand(const Plane<T>& p, Plane<T>& out, int kw, int kh, int ax,
    int ay, const Taps1D& taps, int y0, int y1, int32_t div, int32_t boost, int32_t top, const BandRows<T>* band)
{
    static_assert(sizeof(T) <= 2);
    constexpr bool kMirror = sizeof(T) == 1;
    constexpr int kBlock = 32; // pixels a step: four registers of sums
    // A column kernel works on strips of columns, so that its ring of rows
    // stays in the first-level cache.
    const int chunk = kh > 1 ? std::min(p.width, 1024) : p.width;
    const int W = chunk + kw - 1;
    // Rows are padded so that the last block reads in bounds.
    const int stride = ((W + kBlock - 1) / kBlock + 1) * kBlock;
    const int rows = kh; // ring rows (a row kernel: one)
    std::vector<int16_t> ring(size_t(stride) * size_t(rows + 1), 0); // the last row stays zero
    const int16_t* zeros = ring.data() + size_t(rows) * size_t(stride);
    std::vector<long> held(size_t(rows), long(-1) << 40);
    std::vector<uint16_t> res(static_cast<size_t>(kBlock));
    const size_t n = taps.weights.size();
    const size_t pairs = (n + 1) / 2;
    std::vector<int32_t> wv(pairs); // two weights, one a 16-bit half
    for (size_t i = 0; i < pairs; ++i) {
        const int lo = taps.weights[2 * i];
        const int hi = 2 * i + 1 < n ? taps.weights[2 * i + 1] : 0;
        wv[i] = int32_t((uint32_t(uint16_t(int16_t(hi))) << 16) | uint16_t(int16_t(lo)));
    }
    // Per pair of taps: its two rows, and (8-bit) the two mirrored rows
    // added to them (the zero row where a tap has no mirror).
    std::vector<const int16_t*> ptr(4 * pairs);
    const __m256i biasV = _mm256_set1_epi32(taps.bias);
    const __m256 inv = _mm256_set1_ps(float(1.0 / double(div)));
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 halfUp = _mm256_set1_ps(float(0.5 + 0.25 / double(div)));
    const __m256i dV = _mm256_set1_epi32(div), dm1 = _mm256_set1_epi32(div - 1), negD = _mm256_set1_epi32(-div);
    const __m256i bV = _mm256_set1_epi32(boost), topV = _mm256_set1_epi32(top), zero = _mm256_setzero_si256();
    for (int xs = 0; xs < p.width; xs += chunk) {
    const int w = std::min(chunk, p.width - xs);
    std::fill(held.begin(), held.end(), long(-1) << 40);
    for (int y = y0; y < y1; ++y) {
        for (int j = 0; j < rows; ++j) {
            const long v = kh > 1 ? long(y) + j - ay : long(y);
            const int s = int(((v % rows) + rows) % rows);
            if (held[size_t(s)] == v)
                continue;
            held[size_t(s)] = v;
            int16_t* d = ring.data() + size_t(s) * size_t(stride);
            const int r = std::clamp(int(v), 0, p.height - 1);
            const T* src = (band ? band->row(p, r) : p.row(r)) + xs;
            // (Plain loops: a lambda would not share this function's
            // instruction set and be called per sample.)
            constexpr unsigned flip = sizeof(T) == 2 ? 0x8000u : 0u;
            const int left = kh > 1 ? 0 : ax;
            for (int i = 0; i < left; ++i)
                d[i] = int16_t(unsigned(src[0]) ^ flip);
            for (int x = 0; x < w; ++x)
                d[left + x] = int16_t(unsigned(src[x]) ^ flip);
            for (int i = left + w; i < (kh > 1 ? w : W); ++i)
                d[i] = int16_t(unsigned(src[w - 1]) ^ flip);
            if (kh > 1) {
                // A strip's rows lie a page or more apart, which the
                // processor's own prefetch does not follow: fetch the row
                // needed a few rows on.
                const char* ahead = reinterpret_cast<const char*>(p.row(std::min(r + 4, p.height - 1)) + xs);
                for (size_t b = 0; b < sizeof(T) * size_t(w); b += 64)
                    __builtin_prefetch(ahead + b);
            }
        }
        auto rowOf = [&](int cell) -> const int16_t* {
            if (cell < 0)
                return zeros;
            if (kh == 1)
                return ring.data() + cell;
            const long v = long(y) + cell - ay;
            return ring.data() + size_t(((v % rows) + rows) % rows) * size_t(stride);
        };
        for (size_t t = 0; t < 2 * pairs; ++t) {
            const bool real = t < n;
            ptr[2 * t] = real ? rowOf(taps.offsets[t]) : zeros;
            ptr[2 * t + 1] = real ? rowOf(taps.offsets2[t]) : zeros;
        }
        T* o = out.row(y) + xs;
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            __m256i lo0 = zero, hi0 = zero, lo1 = zero, hi1 = zero;
            const int16_t* const* pp = ptr.data();
            for (size_t i = 0; i < pairs; ++i, pp += 4) {
                const __m256i wi = _mm256_set1_epi32(wv[i]);
                const int16_t* pa = pp[0] + x0;
                const int16_t* pb = pp[2] + x0;
                __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa));
                __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa + 16));
                __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb));
                __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb + 16));
                if constexpr (kMirror) {
                    // The sum of two 8-bit samples fits 16 bits.
                    const int16_t* ma = pp[1] + x0;
                    const int16_t* mb = pp[3] + x0;
                    a0 = _mm256_add_epi16(a0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ma)));
                    a1 = _mm256_add_epi16(a1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ma + 16)));
                    b0 = _mm256_add_epi16(b0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mb)));
                    b1 = _mm256_add_epi16(b1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mb + 16)));
                }
                lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), wi));
                hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), wi));
                lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), wi));
                hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), wi));
            }
            __m256i q[4] = {lo0, hi0, lo1, hi1};
            if (taps.directRound) {
                // sum / d + 1/2 is a multiple of 1/(2d): an error below 1/(4d)
                // (what the caller checked the sums allow) and a nudge of
                // 1/(4d) up make its floor exact, halves included.
                for (int h = 0; h < 4; ++h) {
                    const __m256 x = _mm256_fmadd_ps(_mm256_cvtepi32_ps(q[h]), inv, halfUp);
                    __m256i e = _mm256_cvttps_epi32(_mm256_floor_ps(x));
                    e = _mm256_add_epi32(e, bV);
                    q[h] = _mm256_min_epi32(_mm256_max_epi32(e, zero), topV);
                }
            } else for (int h = 0; h < 4; ++h) {
                const __m256i acc = _mm256_add_epi32(q[h], biasV);
                __m256i e = _mm256_cvttps_epi32(_mm256_fmadd_ps(_mm256_cvtepi32_ps(acc), inv, half));
                const __m256i rem2 = _mm256_slli_epi32(_mm256_sub_epi32(acc, _mm256_mullo_epi32(e, dV)), 1);
                e = _mm256_sub_epi32(e, _mm256_cmpgt_epi32(rem2, dm1)); // 2 rem >= d: one more
                e = _mm256_add_epi32(e, _mm256_cmpgt_epi32(negD, rem2)); // 2 rem < -d: one less
                e = _mm256_add_epi32(e, bV);
                q[h] = _mm256_min_epi32(_mm256_max_epi32(e, zero), topV);
            }
            // The unpacking paired pixels 0-3 and 8-11 in `lo`, 4-7 and
            // 12-15 in `hi`; packing puts them back in order.
            const __m256i r0 = _mm256_packus_epi32(q[0], q[1]);
            const __m256i r1 = _mm256_packus_epi32(q[2], q[3]);
            // Whole blocks go straight to the output row (the source rows
            // are in the ring, so the row may be its own output).
            T* dst = x0 + kBlock <= w ? o + x0 : reinterpret_cast<T*>(res.data());
            if constexpr (sizeof(T) == 2) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), r0);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16), r1);
            } else {
                const __m256i b8 = _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1), 0xD8);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), b8);
            }
            if (x0 + kBlock > w)
                std::memcpy(o + x0, res.data(), sizeof(T) * size_t(w - x0));
        }
    }
    }
}

} // namespace opxflt
