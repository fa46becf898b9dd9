// Warps: an area mapped through a plane transformation fitted to point
// pairs, into a new image.  The transformation from output pixels back to
// the source is fitted directly (not inverted), so each output pixel is
// one evaluation and a bilinear (or nearest) sample of the source
// (warpmap.h: affine maps walk their rows without the division).
#include "corimg_guards.h"
#include "corimg_unfilled.h"
#include "driver.h"
#include "warpmap.h"
#include "vtimg/exportguard.h"

namespace opxop {
namespace {

// The output tiles of the threaded warp: rows a band (fewer where the
// image would have fewer than about 32 bands to share), bytes of a row.
constexpr int kTileRows = 64;
constexpr int kTileBytes = 1024;

// A new image of outW x outH; output pixel (X, Y) samples the source at
// back(X + offX, Y + offY).
CORIMG warpArea(
    const AreaView& s, const Transform& back, int outW, int outH, double offX, double offY, bool smooth, void* progress)
{
    if (outW < 1 || outH < 1 || outW > 32767 || outH > 32767)
        return COR_ERR_BAD_SIZE;
    // Every pixel is written below (bits keep a row's unused ones, which
    // start at 0); leaving early frees the image.
    corimg::ImageOwner image(
        s.type == IMC_BILEVEL ? CorImgCreate(outW, outH, s.type, 0) : CorImgCreateUnfilled(outW, outH, 1, s.type));
    if (!image)
        return image.get() < 0 ? image.get() : COR_ERR_NO_MEMORY;
    if (s.type == IMC_PALETTE) {
        BYTE palette[768];
        if (CorImgControl(s.image, COR_CTL_PALETTE, 0, 0, palette) == 0)
            CorImgControl(image.get(), COR_CTL_SET_PALETTE, 0, 0, palette);
        smooth = false;
    }
    if (s.type == IMC_FLOAT) {
        double range[2];
        if (CorImgControl(s.image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0)
            CorImgControl(image.get(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    }
    corimg::AreaOwner out(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
    if (!out)
        return COR_ERR_NO_MEMORY;
    const WarpMap map = WarpMap::of(back, outW, outH, offX, offY);
    if (s.type == IMC_BILEVEL) {
        // Bits: the nearest source pixel, through bit addresses.
        std::vector<uint8_t> row(size_t(CorImgLineBytes(outW, IMC_BILEVEL)));
        for (int Y = 0; Y < outH; ++Y) {
            std::fill(row.begin(), row.end(), 0);
            const WarpMap::Row r = map.row(Y);
            for (int X = 0; X < outW; ++X) {
                double x, y;
                r.at(X, x, y);
                const int xi = int(std::floor(x + 0.5)), yi = int(std::floor(y + 0.5));
                if (xi < 0 || yi < 0 || xi >= s.width || yi >= s.height)
                    continue;
                const int bit = s.bitOffset + xi;
                if ((s.base[ptrdiff_t(yi) * s.stride + (bit >> 3)] >> (7 - (bit & 7))) & 1)
                    row[size_t(X >> 3)] |= uint8_t(0x80u >> (X & 7));
            }
            if (const int rc = CorImgWriteRow(out.get(), Y, row.data(), 0); rc != 0)
                return rc;
        }
        out.reset();
        return image.release();
    }
    auto* base = static_cast<uint8_t*>(CorImgGetRowPtr(out.get(), 0));
    const ptrdiff_t stride = CorImgLineBytes(outW, s.type);
    vtimg::RowProgress report(progress, outH);
    const bool done = vtimg::visitPixelType(s.type, [&](auto px) {
        using P = decltype(px);
        using T = typename P::Sample;
        const Sampler<P> sampler {s, smooth};
        const auto span = spanKernel<P>(WarpLevels::chosen());
        // Bands of several rows walked in column tiles: a turned row reads
        // the source along a slant over hundreds of rows (as many pages),
        // while a tile's rows read a small patch of it again and again, so
        // each thread works from its own cache.  A tile is 64 KB of output
        // and reads about as much of the source: well inside a core's L2.
        const int tileW = std::max(16, kTileBytes / int(sizeof(T) * P::channels));
        return vtimg::forEachBand(
            outH, std::max(vtimg::bandRows(outH, int64_t(outW) * 64), std::clamp(outH / 32, 1, kTileRows)),
            [&](int, int y0, int y1) {
                for (int x0 = 0; x0 < outW; x0 += tileW) {
                    const int x1 = std::min(outW, x0 + tileW);
                    for (int Y = y0; Y < y1; ++Y) {
                        const WarpMap::Row r = map.row(Y);
                        int lo, hi;
                        spanOfRow(sampler, r, outW, lo, hi);
                        warpRowPart<P>(sampler, r, lo, hi, x0, x1, reinterpret_cast<T*>(base + Y * stride), span);
                    }
                }
            },
            &report);
    });
    if (!done)
        return COR_ERR_CANCELLED;
    out.reset();
    return image.release();
}

} // namespace
} // namespace opxop

using namespace opxop;

VT_EXPORT CORIMG OpxOpWarp(CORAREA area, const POINT* from, const POINT* to, int count, int mode, void* progress)
try {
    AreaView s;
    if (vtimg::Status st = vtimg::describeArea(area, s); !st)
        return st.code();
    if (!from || !to || count < 3)
        return COR_ERR_BAD_PARAMETER;
    const Kind kind = count >= 4 ? Kind::Projective : Kind::Affine;
    Transform forward, back;
    if (!fit(from, to, count, kind, forward) || !fit(to, from, count, kind, back))
        return COR_ERR_BAD_PARAMETER;
    double offX = 0, offY = 0;
    int w = s.width, h = s.height;
    if (mode & OPX_WARP_GROW)
        boundsOf(s, forward, offX, offY, w, h);
    return warpArea(s, back, w, h, offX, offY, (mode & OPX_WARP_SMOOTH) != 0, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxOpWarpByPoints(
    CORAREA area, const POINT* target, const POINT* reference, int count, int flags, void* progress)
try {
    AreaView s;
    if (vtimg::Status st = vtimg::describeArea(area, s); !st)
        return st.code();
    count &= 0xFFFF;
    if (!target || !reference || count < 2)
        return COR_ERR_BAD_PARAMETER;
    const Kind kind = (flags & OPX_AFF_NOSCALE) ? Kind::Rigid
        : (flags & OPX_AFF_NOTILT) || count < 4 ? Kind::Affine
                                                : Kind::Projective;
    if (kind == Kind::Affine && count < 3)
        return COR_ERR_BAD_PARAMETER;
    Transform forward, back;
    if (!fit(target, reference, count, kind, forward) || !fit(reference, target, count, kind, back))
        return COR_ERR_BAD_PARAMETER;
    double offX = 0, offY = 0;
    int w = s.width, h = s.height;
    if (!(flags & OPX_AFF_CLIP))
        boundsOf(s, forward, offX, offY, w, h);
    return warpArea(s, back, w, h, offX, offY, true, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
