// Resampling of areas into new images of a given size.
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "corcnv.h"
#include "corimg_guards.h"
#include "corimg_unfilled.h"
#include "corxfm.h"
#include "resizekernels.h"
#include "vtimg/areaview.h"
#include "vtimg/exportguard.h"
#include "vtimg/kernellevels.h"
#include "vtimg/pixeltraits.h"
#include "vtimg/threadpool.h"
#include "halvekernels.h"

namespace corxfm {

// The widest halving kernels the processor has and VISTREL_CPU_MAX allows,
// chosen on first use.
const HalveKernels& halveKernels()
{
    static const HalveKernels table
        = vtimg::levelTable<HalveKernels>(nullptr, {{VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2, addAvx2HalveKernels}});
    return table;
}

} // namespace corxfm

using namespace corxfm;

namespace {

using corimg::AreaOwner;
using corimg::ImageOwner;

int channelsOf(int t)
{
    return vtimg::visitPixelType(t, [](auto px) { return decltype(px)::channels; });
}

using LoadFn = void (*)(float*, const void*, int);
using StoreFn = void (*)(void*, const float*, int, float);

struct Codec {
    LoadFn load;
    StoreFn store;
    float top;
};

// Samples go through float rows; integer samples are clamped to their
// type's top value on the way back.  An unknown type has no codec.
Codec codecFor(int t)
{
    return vtimg::visitPixelType(t, [](auto px) -> Codec {
        using P = decltype(px);
        if constexpr (P::packedBits)
            return {loadBits, storeBits, 1.f};
        else if constexpr (P::isFloat)
            return {loadSamples<float>, storeFloat, 0.f};
        else
            return {loadSamples<typename P::Sample>, storeSamples<typename P::Sample>, float(P::maxValue)};
    });
}

// Source row pointer aligned to bit 0 for bilevel areas.
const void* sourceRow(const vtimg::AreaView& a, int y, std::vector<BYTE>& aligned)
{
    const BYTE* s = a.row<const BYTE>(y);
    const int bitOffset = a.bitOffset & 7;
    if (a.type != IMC_BILEVEL || bitOffset == 0)
        return s;
    CorCnvRowCopyBits(aligned.data(), s, a.width, bitOffset, 0);
    return aligned.data();
}

int resizeNearest(const vtimg::AreaView& src, CORAREA dst, int w, int h)
{
    const int W = src.width, H = src.height;
    std::vector<BYTE> aligned(size_t(W) / 8 + 2);
    for (int y = 0; y < h; ++y) {
        int sy = int(int64_t(y) * H / h);
        const void* s = sourceRow(src, sy, aligned);
        void* d = CorImgGetRowPtr(dst, y);
        if (!d)
            return COR_ERR_BAD_LINE;
        if (CorXfmScaleRow(d, s, w, W, src.type) != 0)
            return COR_ERR_BAD_PARAMETER;
    }
    return 0;
}

// Whole reductions by powers of two: each output sample is the mean of a
// block of fx x fy source samples, summed in integers.  The float path's
// weights (1 / fx, 1 / fy) and partial sums are exact while a block's sum
// stays below 2^24, so this gives its result sample for sample, rounded
// the same way ((sum + n / 2) / n, n = fx x fy).
using BlockFn = int (*)(const vtimg::AreaView&, CORAREA, int, int, int, int);

// Rows y0..y1 of the output; plain values in, so that nothing the loops
// write can alias them.
template<typename T, int C>
void blockRows(const vtimg::AreaView& src, T* const* out, int y0, int y1, int w, int fx, int fy)
{
    if constexpr (std::is_same_v<T, uint8_t> && C == 1) {
        // 8-bit halving, the common case: a wider kernel where there is one,
        // the loops below for the rest of each row.
        if (const HalveRow8 halve = halveKernels().gray8; halve && fx == 2 && fy == 2) {
            for (int y = y0; y < y1; ++y) {
                const T* a = src.row<const T>(2 * y);
                const T* b = src.row<const T>(2 * y + 1);
                T* d = out[y];
                for (int x = halve(d, a, b, w); x < w; ++x)
                    d[x] = T((uint32_t(a[2 * x]) + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
            }
            return;
        }
    }
    const int shift = std::countr_zero(unsigned(fx * fy));
    const uint32_t half = uint32_t(fx * fy) >> 1;
    const size_t n = size_t(w) * C;
    std::vector<uint32_t> sums(n);
    uint32_t* acc = sums.data();
    for (int y = y0; y < y1; ++y) {
        std::fill(acc, acc + n, 0u);
        for (int j = 0; j < fy; ++j) {
            const T* s = src.row<const T>(y * fy + j);
            if (fx == 2) {
                for (size_t x = 0; x < size_t(w); ++x)
                    for (size_t c = 0; c < C; ++c)
                        acc[x * C + c] += uint32_t(s[2 * x * C + c]) + s[(2 * x + 1) * C + c];
            } else {
                for (size_t x = 0; x < size_t(w); ++x)
                    for (size_t k = 0; k < size_t(fx); ++k)
                        for (size_t c = 0; c < C; ++c)
                            acc[x * C + c] += s[(x * size_t(fx) + k) * C + c];
            }
        }
        T* d = out[y];
        for (size_t i = 0; i < n; ++i)
            d[i] = T((acc[i] + half) >> shift);
    }
}

template<typename T, int C> int blockMean(const vtimg::AreaView& src, CORAREA dst, int w, int h, int fx, int fy)
{
    // Output rows are independent: their pointers are taken first, then
    // the bands run on the pool.
    std::vector<T*> out(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        if (!(out[size_t(y)] = static_cast<T*>(CorImgGetRowPtr(dst, y))))
            return COR_ERR_BAD_LINE;
    const int64_t work = int64_t(src.width) * fy * C * int64_t(sizeof(T));
    T* const* rows = out.data();
    vtimg::forEachBand(h, vtimg::bandRows(h, work),
        [&src, rows, w, fx, fy](int, int y0, int y1) { blockRows<T, C>(src, rows, y0, y1, w, fx, fy); });
    return 0;
}

// The block kernel of the area's type when the reduction is by powers of
// two on both axes and a block's sum fits; null otherwise.
BlockFn blockKernel(const vtimg::AreaView& src, int w, int h)
{
    const int W = src.width, H = src.height;
    if (W % w != 0 || H % h != 0)
        return nullptr;
    const int fx = W / w, fy = H / h;
    if (!std::has_single_bit(unsigned(fx)) || !std::has_single_bit(unsigned(fy)) || fx * fy < 2)
        return nullptr;
    return vtimg::visitPixelType(src.type, [&](auto px) -> BlockFn {
        using P = decltype(px);
        if constexpr (P::packedBits || P::isFloat || P::type == IMC_PALETTE)
            return nullptr;
        else {
            if (P::maxValue * double(fx) * double(fy) >= double(1 << 24))
                return nullptr;
            return blockMean<typename P::Sample, P::channels>;
        }
    });
}

int resizeSmooth(const vtimg::AreaView& src, CORAREA dst, int w, int h)
{
    if (const BlockFn block = blockKernel(src, w, h))
        return block(src, dst, w, h, src.width / w, src.height / h);

    const int W = src.width, H = src.height;
    const int c = channelsOf(src.type);
    const Codec codec = codecFor(src.type);
    if (!codec.load)
        return COR_ERR_BAD_TYPE;
    const Taps tx = makeTaps(W, w), ty = makeTaps(H, h);
    std::vector<BYTE> aligned(size_t(W) / 8 + 2);
    std::vector<float> in(size_t(W) * size_t(c)), row(size_t(w) * size_t(c)), acc(size_t(w) * size_t(c));
    const size_t n = acc.size();
    for (int y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), 0.f);
        const int f = ty.first[size_t(y)], k = ty.count[size_t(y)];
        for (int j = 0; j < k; ++j) {
            const void* s = sourceRow(src, ty.index[size_t(f + j)], aligned);
            codec.load(in.data(), s, W * c);
            resampleRow(row.data(), in.data(), tx, w, c);
            const float wgt = ty.weight[size_t(f + j)];
            for (size_t i = 0; i < n; ++i)
                acc[i] += wgt * row[i];
        }
        void* d = CorImgGetRowPtr(dst, y);
        if (!d)
            return COR_ERR_BAD_LINE;
        codec.store(d, acc.data(), int(n), codec.top);
    }
    return 0;
}

CORIMG resize(CORAREA area, int width, int height, int smooth)
{
    if (!area || width < 1 || height < 1 || width > 65535 || height > 65535)
        return COR_ERR_BAD_PARAMETER;
    vtimg::AreaView src;
    if (vtimg::Status s = vtimg::describeArea(area, src); !s)
        return s.code() == COR_ERR_BAD_SIZE ? COR_ERR_BAD_RECT : s.code();
    const int type = src.type;

    // A block mean writes every sample of the new image: it need not be
    // zero-filled first.
    const bool everySample = smooth && type != IMC_PALETTE && blockKernel(src, width, height) != nullptr;
    const CORIMG created
        = everySample ? CorImgCreateUnfilled(width, height, 1, type) : CorImgCreate(width, height, type, 0);
    if (created < 0)
        return created;
    ImageOwner out(created);
    AreaOwner dst(CorImgOpenArea(out.get(), COR_ACCESS_READWRITE, nullptr));
    if (!dst)
        return COR_ERR_BAD_IMAGE;

    // Palette indices cannot be mixed: they always take the nearest pixel.
    int rc = (smooth && type != IMC_PALETTE) ? resizeSmooth(src, dst.get(), width, height)
                                             : resizeNearest(src, dst.get(), width, height);
    if (rc)
        return rc;

    // What tells how to read the pixels goes with them.
    const CORIMG srcImage = CorImgAreaImage(area);
    if (type == IMC_PALETTE) {
        BYTE pal[768];
        if (CorImgControl(srcImage, COR_CTL_PALETTE, 0, 0, pal) == 0)
            CorImgControl(out.get(), COR_CTL_SET_PALETTE, 0, 0, pal);
    }
    if (type == IMC_FLOAT) {
        double r[2];
        if (CorImgControl(srcImage, COR_CTL_INTENSITY_RANGE, 0, 0, r) == 0)
            CorImgControl(out.get(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, r);
    }
    LONG bytes = 0;
    if (CorImgControl(srcImage, COR_CTL_TABLE_BYTES, 0, 0, &bytes) == 0 && bytes > 0) {
        std::vector<BYTE> table(static_cast<size_t>(bytes));
        if (CorImgControl(srcImage, COR_CTL_DISPLAY_TABLE, 0, 0, table.data()) == 0)
            CorImgControl(out.get(), COR_CTL_SET_DISPLAY_TABLE, 0, 0, table.data());
    }
    return out.release();
}

} // namespace

VT_EXPORT CORIMG CorXfmResize(CORAREA area, int width, int height, int smooth, void* progress)
try {
    (void)progress;
    return resize(area, width, height, smooth);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
