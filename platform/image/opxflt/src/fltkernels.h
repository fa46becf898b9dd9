// The filter library's dispatch table: its row and band kernels for each
// sample type, compiled once for the x86-64 baseline (fltkernels.cpp) and
// again for each wider instruction set in the kernel files of that set
// (fltkernels_avx2.cpp, fltkernels_avx512.cpp), from the same bodies
// (fltkernelset.h).  The table is filled on first use from the baseline
// and then from each level the processor has and VISTREL_CPU_MAX allows;
// the filters call through it and never ask the processor.
#pragma once

#include "fltcore.h"

#include <mutex>

namespace opxflt {

// A kernel of weights: its size, anchor and non-zero weights, the divisor
// that normalises its sums, the boost and the strength of the blend.
struct KernelPlan {
    int width = 1, height = 1, ax = 0, ay = 0;
    std::vector<int> weights; // width x height
    double divisor = 1;
    double boost = 0;
    double strength = 1; // fraction of the filtered value in the result
    long sumAbs = 0;
};

// One-dimensional kernels (a row or a column of weights) over 8- and 16-bit
// samples with exact integer sums, as the AVX2 kernels take them.
struct Taps1D {
    std::vector<int> offsets;  // kernel cells with a non-zero weight
    std::vector<int> offsets2; // 8-bit: the mirrored cell of the same weight, or -1
    std::vector<int> weights;
    int32_t bias = 0; // added to every sum (16-bit samples)
    // The quotient may be rounded from one fused multiply-add (see below).
    bool directRound = false;
};

// 16-bit column kernels over rows kept interleaved with the row above them
// (sample x of row v - 1, then sample x of row v): the kernel's weights by
// cell, two neighbouring cells a term, so that the sums take pairs of rows
// with no shuffle per tap.  The term of cell c reads the interleaved row of
// cell c: cells c - 1 and c.  Empty when a cell's weight does not fit 16
// bits.  (Arrays, not vectors: the kernels of every level make them.)
struct PairTerms {
    // (kh - 1) / 2 pairs and an odd cell left over
    static constexpr int kMax = OPXFLT_MAX_KERNEL / 2 + 1;
    int count = 0;
    int cell[kMax];
    int32_t weights[kMax];
    bool empty() const { return count == 0; }
};

PairTerms pairTerms(const Taps1D& taps, int kh);

struct FloatTap {
    int slot1, off1; // kernel row slot and column offset of the tap
    int slot2, off2; // the mirrored tap of the same weight, slot2 < 0: none
    float w;
};

// Source rows of a band that runs in place: rows outside the band come from
// copies made before any band wrote (rows of the band itself are read from
// the image before the band overwrites them).
template<typename T> struct BandRows {
    int y0 = 0, y1 = 0;
    std::vector<std::pair<int, std::vector<T>>> outside;
    OPXFLT_INLINE const T* row(const Plane<T>& p, int r) const
    {
        if (r >= y0 && r < y1)
            return p.row(r);
        for (const auto *o = outside.data(), *e = o + outside.size(); o != e; ++o)
            if (o->first == r)
                return o->second.data();
        return p.row(r);
    }
};

// Histogram blocks are large and must start zeroed; each band leaves its
// block zeroed again (it takes away every sample it added), so the next band
// of the same call takes it instead of clearing or faulting in a fresh one.
// The blocks live as long as the call (a band that failed half way cannot
// hand on a block that is not clean).
class HistogramBlocks {
public:
    HistogramBlocks() = default;
    HistogramBlocks(const HistogramBlocks&) = delete;
    HistogramBlocks& operator=(const HistogramBlocks&) = delete;
    ~HistogramBlocks();
    uint8_t* take(size_t n);
    // Hands a block back: a clean one waits for the next band, one that is
    // not (its band failed half way) is freed.  (Called by destructors.)
    void give(uint8_t* p, bool clean) noexcept;

private:
    std::mutex m_mutex;
    std::vector<uint8_t*> m_free; // all of one size: one call, one strip width
};

// The morphology passes over bands of rows.
enum class MorphPass { Row, Column, Cross, Square3 };

// The kernels of one sample type (uint8_t, uint16_t or float).  Entries a
// type or a level has no kernel for are null.
template<typename T> struct TypeKernels {
    // 8-bit sums and floats are exact in single precision; deeper sums need
    // the double's 53 bits for the division to round exactly.
    using Real = std::conditional_t<sizeof(T) == 1 || std::is_floating_point_v<T>, float, double>;
    // The accumulators of the general convolution: 32 and 64 bits (floats:
    // float both).
    using Narrow = std::conditional_t<std::is_floating_point_v<T>, float, int32_t>;
    using Wide = std::conditional_t<std::is_floating_point_v<T>, float, int64_t>;
    template<typename Acc>
    using ConvolveBand = void (*)(const Plane<T>& src, const Plane<T>& p, Plane<T>& out, const KernelPlan& k,
        const std::vector<std::pair<int, int>>& pairs, int y0, int y1, Real inv, Real boost, Real strength, Real top,
        bool blend);
    using RowColumnBand = void (*)(const Plane<T>& p, Plane<T>& out, int kw, int ax, const Taps1D& rowTaps,
        int32_t rowDiv, int32_t rowBoost, int kh, int ay, const Taps1D& colTaps, int32_t colDiv, int32_t colBoost,
        int32_t top, int y0, int y1, const BandRows<T>* band);

    // Convolution of rows widened by the kernel's margins, by accumulator.
    ConvolveBand<Narrow> convolve32;
    ConvolveBand<Wide> convolve64;
    // Convolution with single-precision sums (convolvefloat.h).
    void (*convolveFloat)(const Plane<T>& p, Plane<T>& out, const KernelPlan& k, const std::vector<FloatTap>& taps,
        int y0, int y1, double top, const BandRows<T>* band);
    // The one-dimensional integer path (convolve1d.h; integer samples, from
    // AVX2 on): one kernel, and a row kernel then a column kernel in one pass.
    void (*convolve1D)(const Plane<T>& p, Plane<T>& out, int kw, int kh, int ax, int ay, const Taps1D& taps, int y0,
        int y1, int32_t div, int32_t boost, int32_t top, const BandRows<T>* band);
    RowColumnBand rowColumn;
    // rowColumn for 16-bit samples whose column kernel has pair terms, 64
    // pixels a step (AVX-512).
    RowColumnBand rowColumnPaired;
    // Morphology by kind of pass, and the 3 x 3 square of one row from its
    // three source rows: [0] the minimum, [1] the maximum.
    void (*morphPass[2])(MorphPass kind, const Plane<T>& p, Plane<T>& out, int y0, int y1, int n, int a);
    void (*square3Line[2])(const T* a, const T* b, const T* c, T* o, int w);
    // The 3 x 3 rank K of a row (floating point: the median, [4], only).
    void (*rank3[9])(const T* r0, const T* r1, const T* r2, T* out, int n);
    // The 5 x 5 median of a row (integer samples).
    void (*median5)(const T* const* rows, T* out, int n);
    // Rows y0..y1 of the rank filter through column histograms, `src`
    // widened by the window's margins (integer samples; 8-bit ones take no
    // blocks).
    void (*rankBand)(const Plane<T>& src, Plane<T>& out, int size, int k, int y0, int y1, HistogramBlocks& blocks);
    // 16-bit samples at a level with a faster way for some windows and
    // samples than rankBand's (AVX-512: the low bytes of the two passes
    // over noise from registers of keys, rankwords.h): the band as rankBand
    // makes it, or false where that level's way does not apply (rankBand
    // then).  Null elsewhere.
    bool (*rankKeysBand)(const Plane<T>& src, Plane<T>& out, int size, int k, int y0, int y1, HistogramBlocks& blocks);
};

struct FltKernels {
    TypeKernels<uint8_t> u8;
    TypeKernels<uint16_t> u16;
    TypeKernels<float> f32;
};

// The table for this processor (filled on first use; VISTREL_CPU_MAX caps
// it), and its kernels of one sample type.
const FltKernels& fltKernels();
template<typename T> const TypeKernels<T>& kernelsFor()
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return fltKernels().u8;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return fltKernels().u16;
    else
        return fltKernels().f32;
}

// Each level sets the entries it has (nothing when built for another
// processor).
void addAvx2FltKernels(FltKernels& k);
void addAvx512FltKernels(FltKernels& k);

} // namespace opxflt
