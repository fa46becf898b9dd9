// Flips, quarter turns and transposition of areas into new images.  Flips
// move whole rows (or reverse them); the turns read the source in square
// tiles so that both the rows read and the rows written stay in the cache.
// Output rows are shared out in bands on the pool.
#include "corimg_guards.h"
#include "corxfm.h"
#include "vtimg/areaview.h"
#include "vtimg/exportguard.h"
#include "vtimg/pixeltraits.h"
#include "vtimg/progress.h"
#include "vtimg/threadpool.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using corimg::ImageOwner;

template<int N> struct Pixel {
    uint8_t b[N];
};

// Where output pixel (X, Y) comes from, for a source of w x h.
struct Map {
    int code, w, h;
    bool swapsAxes() const { return code == CORXFM_TRANSPOSE || code == CORXFM_ROTATE_LEFT || code == CORXFM_ROTATE_RIGHT; }
    int srcX(int X, int Y) const
    {
        switch (code) {
        case CORXFM_FLIP_LEFT_RIGHT:
        case CORXFM_ROTATE_180:
            return w - 1 - X;
        case CORXFM_TRANSPOSE:
        case CORXFM_ROTATE_RIGHT:
            return Y;
        case CORXFM_ROTATE_LEFT:
            return w - 1 - Y;
        default:
            return X;
        }
    }
    int srcY(int X, int Y) const
    {
        switch (code) {
        case CORXFM_FLIP_UP_DOWN:
        case CORXFM_ROTATE_180:
            return h - 1 - Y;
        case CORXFM_TRANSPOSE:
        case CORXFM_ROTATE_LEFT:
            return X;
        case CORXFM_ROTATE_RIGHT:
            return h - 1 - X;
        default:
            return Y;
        }
    }
};

template<int N>
void flipRows(const vtimg::AreaView& s, uint8_t* out, ptrdiff_t outStride, const Map& m, int y0, int y1)
{
    using Px = Pixel<N>;
    for (int Y = y0; Y < y1; ++Y) {
        const Px* in = s.row<const Px>(m.srcY(0, Y));
        Px* o = reinterpret_cast<Px*>(out + Y * outStride);
        if (m.code == CORXFM_FLIP_UP_DOWN)
            std::memcpy(o, in, size_t(m.w) * N);
        else
            for (int X = 0, last = m.w - 1; X < m.w; ++X)
                o[X] = in[last - X];
    }
}

// Quarter turns and transposition: output rows y0..y1 in tiles of
// kTile x kTile pixels.
template<int N>
void turnRows(const vtimg::AreaView& s, uint8_t* out, ptrdiff_t outStride, int outW, const Map& m, int y0, int y1)
{
    using Px = Pixel<N>;
    constexpr int kTile = 64;
    // Output row Y reads source column c(Y); output column X reads source
    // row r(X), which steps by +1 or -1.
    for (int X0 = 0; X0 < outW; X0 += kTile) {
        const int X1 = std::min(outW, X0 + kTile);
        for (int Y = y0; Y < y1; ++Y) {
            Px* o = reinterpret_cast<Px*>(out + Y * outStride);
            const int sx = m.srcX(0, Y);
            const int sy0 = m.srcY(X0, Y);
            const ptrdiff_t step = m.code == CORXFM_ROTATE_RIGHT ? -s.stride : s.stride;
            const uint8_t* p = s.base + sy0 * s.stride + ptrdiff_t(sx) * N;
            for (int X = X0; X < X1; ++X, p += step)
                std::memcpy(&o[X], p, N);
        }
    }
}

int bytesOf(int type)
{
    return vtimg::visitPixelType(type, [](auto px) { return vtimg::pixelBytes<decltype(px)>; });
}

template<typename F> auto withPixelSize(int bytes, F&& f)
{
    switch (bytes) {
    case 1:
        return f(std::integral_constant<int, 1> {});
    case 2:
        return f(std::integral_constant<int, 2> {});
    case 3:
        return f(std::integral_constant<int, 3> {});
    case 4:
        return f(std::integral_constant<int, 4> {});
    default:
        return f(std::integral_constant<int, 6> {});
    }
}

// Carries what a new image needs to show the same values: the palette and
// the intensity range.
void copyLook(CORIMG from, CORIMG to, int type)
{
    if (type == IMC_PALETTE) {
        BYTE palette[768];
        if (CorImgControl(from, COR_CTL_PALETTE, 0, 0, palette) == 0)
            CorImgControl(to, COR_CTL_SET_PALETTE, 0, 0, palette);
    }
    if (type == IMC_FLOAT) {
        double range[2];
        if (CorImgControl(from, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0)
            CorImgControl(to, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    }
}

// Bilevel: pixel by pixel through bit addresses (the area may start inside
// a byte).
int turnBits(const vtimg::AreaView& s, CORAREA dst, const Map& m, int outW, int outH)
{
    std::vector<uint8_t> row(size_t(CorImgLineBytes(outW, IMC_BILEVEL)));
    for (int Y = 0; Y < outH; ++Y) {
        std::fill(row.begin(), row.end(), 0);
        for (int X = 0; X < outW; ++X) {
            const int bit = s.bitOffset + m.srcX(X, Y);
            const uint8_t* in = s.base + ptrdiff_t(m.srcY(X, Y)) * s.stride;
            if ((in[bit >> 3] >> (7 - (bit & 7))) & 1)
                row[size_t(X >> 3)] |= uint8_t(0x80u >> (X & 7));
        }
        if (const int rc = CorImgWriteRow(dst, Y, row.data(), 0); rc != 0)
            return rc;
    }
    return 0;
}

} // namespace

VT_EXPORT CORIMG CorXfmRotateFlip(CORAREA area, int code, void* progress)
try {
    vtimg::AreaView s;
    if (vtimg::Status st = vtimg::describeArea(area, s); !st)
        return st.code();
    if (code < CORXFM_FLIP_LEFT_RIGHT || code > CORXFM_ROTATE_180)
        return COR_ERR_BAD_PARAMETER;
    const Map m {code, s.width, s.height};
    const int outW = m.swapsAxes() ? s.height : s.width;
    const int outH = m.swapsAxes() ? s.width : s.height;
    ImageOwner image(CorImgCreate(outW, outH, s.type, 0));
    if (!image)
        return image.get() < 0 ? image.get() : COR_ERR_NO_MEMORY;
    copyLook(s.image, image.get(), s.type);
    corimg::AreaOwner dst(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
    if (!dst)
        return COR_ERR_NO_MEMORY;
    if (s.type == IMC_BILEVEL) {
        if (const int rc = turnBits(s, dst.get(), m, outW, outH); rc != 0)
            return rc;
        dst.reset();
        return image.release();
    }
    auto* out = static_cast<uint8_t*>(CorImgGetRowPtr(dst.get(), 0));
    const ptrdiff_t outStride = CorImgLineBytes(outW, s.type);
    const int bytes = bytesOf(s.type);
    vtimg::RowProgress report(progress, outH);
    // Turns read a tile column of 64 rows per output band: bands of whole
    // tiles keep the reads within the cache.
    const int band = m.swapsAxes() ? std::max(64, vtimg::bandRows(outH, int64_t(outW) * bytes * 2) / 64 * 64)
                                   : vtimg::bandRows(outH, int64_t(outW) * bytes * 2);
    const bool done = withPixelSize(bytes, [&](auto n) {
        constexpr int N = decltype(n)::value;
        return vtimg::forEachBand(
            outH, band,
            [&](int, int y0, int y1) {
                if (m.swapsAxes())
                    turnRows<N>(s, out, outStride, outW, m, y0, y1);
                else
                    flipRows<N>(s, out, outStride, m, y0, y1);
            },
            &report);
    });
    if (!done)
        return COR_ERR_CANCELLED;
    dst.reset();
    return image.release();
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
