// The row kernels of the shape drawing and their dispatch (gdi_rowkernels.h).
#include "gdi_rowkernels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <utility>

namespace vtsys::gdi {

namespace {

std::atomic<bool> g_shapeFastPaths {true};

template<class Px, int Rop> void spanRow(uint8_t* row, int x0, int x1, uint32_t raw)
{
    for (int x = x0; x < x1; ++x)
        Px::store(row, x, applyRop2(Rop, raw, Px::load(row, x)));
}

// Copies need not read what they cover.
template<> void spanRow<rowpx::Px8, R2_COPYPEN>(uint8_t* row, int x0, int x1, uint32_t raw)
{
    if (x1 > x0)
        std::memset(row + x0, static_cast<uint8_t>(raw), static_cast<size_t>(x1 - x0));
}
template<> void spanRow<rowpx::Px32, R2_COPYPEN>(uint8_t* row, int x0, int x1, uint32_t raw)
{
    // Rows start on 4-byte boundaries (Surface::allocate).
    auto* px = reinterpret_cast<uint32_t*>(row);
    if (x1 > x0)
        std::fill(px + x0, px + x1, raw);
}

// A mask row is runs of one kind (the inside of a fill, a stretch of
// frame, the empty corners): each run is found with one compare per pixel
// and combined as one span.
template<class Px, int Rop> void maskRow(uint8_t* row, int x0, const QRgb* m, int n, const MaskColours& c)
{
    int i = 0;
    while (i < n) {
        const QRgb q = m[i];
        int j = i + 1;
        while (j < n && m[j] == q)
            ++j;
        if (q == Mask::kPen)
            spanRow<Px, Rop>(row, x0 + i, x0 + j, c.pen);
        else if (q == Mask::kGap)
            spanRow<Px, Rop>(row, x0 + i, x0 + j, c.gap);
        else if (q == Mask::kFill && c.hasFill)
            spanRow<Px, Rop>(row, x0 + i, x0 + j, c.fill);
        i = j;
    }
}

// One kernel per raster operation R2_BLACK (1) .. R2_WHITE (16).
template<class Px, int... R> constexpr std::array<MaskRowKernel, 16> maskTable(std::integer_sequence<int, R...>)
{
    return {&maskRow<Px, R + 1>...};
}
template<class Px, int... R> constexpr std::array<SpanKernel, 16> spanTable(std::integer_sequence<int, R...>)
{
    return {&spanRow<Px, R + 1>...};
}

// applyRop2 copies the pen for any code outside 1..16.
int ropIndex(int rop2)
{
    return rop2 >= R2_BLACK && rop2 <= R2_WHITE ? rop2 - 1 : R2_COPYPEN - 1;
}

template<class Px> MaskRowKernel maskKernelOf(int rop2)
{
    static constexpr std::array<MaskRowKernel, 16> table = maskTable<Px>(std::make_integer_sequence<int, 16> {});
    return table[static_cast<size_t>(ropIndex(rop2))];
}

template<class Px> SpanKernel spanKernelOf(int rop2)
{
    static constexpr std::array<SpanKernel, 16> table = spanTable<Px>(std::make_integer_sequence<int, 16> {});
    return table[static_cast<size_t>(ropIndex(rop2))];
}

} // namespace

MaskRowKernel maskRowKernel(int bpp, int rop2)
{
    switch (bpp) {
    case 8:
        return maskKernelOf<rowpx::Px8>(rop2);
    case 16:
        return maskKernelOf<rowpx::Px16>(rop2);
    case 24:
        return maskKernelOf<rowpx::Px24>(rop2);
    case 32:
        return maskKernelOf<rowpx::Px32>(rop2);
    default:
        return nullptr;
    }
}

SpanKernel spanKernel(int bpp, int rop2)
{
    switch (bpp) {
    case 8:
        return spanKernelOf<rowpx::Px8>(rop2);
    case 16:
        return spanKernelOf<rowpx::Px16>(rop2);
    case 24:
        return spanKernelOf<rowpx::Px24>(rop2);
    case 32:
        return spanKernelOf<rowpx::Px32>(rop2);
    default:
        return nullptr;
    }
}

bool shapeFastPaths()
{
    return g_shapeFastPaths.load(std::memory_order_relaxed);
}

void setShapeFastPaths(bool on)
{
    g_shapeFastPaths.store(on, std::memory_order_relaxed);
}

} // namespace vtsys::gdi
