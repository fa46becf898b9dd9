// Blits: DIB rows to devices (SetDIBitsToDevice, StretchDIBits), context to
// context (BitBlt, StretchBlt) and pattern fills (PatBlt).
//
// Every blit runs the same way: per destination row, the source row is
// fetched already converted to the destination's stored format for the
// destination columns in view (nearest-pixel stretching), then written with
// the raster operation.  Copies into 32-bit surfaces fetch straight into
// the destination scanline; colour tables become a look-up table of stored
// values once per call.
#include "gdi_fastblit.h"
#include "gdi_internal.h"
#include "vtbase/dib.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vtsys::gdi {

// Bytes from the start of info to the pixels of a packed DIB: header, then colour table or masks.
// StretchDIBits copies this much of info when it records, so it has to cover everything parseDib
// reads there.
size_t dibHeaderSize(const BITMAPINFO* info, UINT usage)
{
    const BITMAPINFOHEADER& h = info->bmiHeader;
    size_t colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (size_t(1) << h.biBitCount) : 0);
    if (h.biBitCount > 8 && !h.biClrUsed)
        colours = 0;
    // Palette indices take 2 bytes, RGBQUADs 4. An 8-bit DIB with a 40-byte header and biClrUsed 0
    // gives 40 + 256 * 4 = 1064, or 552 with DIB_PAL_COLORS. Three masks after a plain header add
    // 12.
    size_t size = h.biSize + colours * (usage == DIB_PAL_COLORS ? 2 : 4);
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER))
        size += 12;
    return size;
}

// Turns a caller's DIB description into a DibSource with positive sizes, a row order flag, usable
// masks and a complete colour table. The pixels are not read, so bits may be null. On false, out
// may be partly filled and must not be used.
bool parseDib(DeviceContext* dc, const BITMAPINFO* info, UINT usage, const void* bits, DibSource& out)
{
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Bounds both sides to 2^24. A row of 32-bit pixels is then at most 2^26 bytes, so the stride
    // fits an int.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 1 << 24 || std::abs(h.biHeight) > 1 << 24)
        return false;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return false;
    if (!vtbase::isDibBitCount(h.biBitCount))
        return false;
    out.width = h.biWidth;
    out.height = std::abs(h.biHeight);
    out.topDown = h.biHeight < 0;
    out.bpp = h.biBitCount;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
    // 16 bytes.
    out.stride = static_cast<int>(((int64_t(out.width) * out.bpp + 31) / 32) * 4);
    out.bits = static_cast<const uint8_t*>(bits);
    const uint8_t* after = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (out.bpp == 16 || out.bpp == 32) {
        if (h.biCompression == BI_BITFIELDS) {
            std::memcpy(out.masks, after, sizeof out.masks);
            // A zero mask would leave a channel without bits, so such a DIB is refused.
            if (!out.masks[0] || !out.masks[1] || !out.masks[2])
                return false;
        } else if (out.bpp == 16) {
            out.masks[0] = 0x7C00, out.masks[1] = 0x03E0, out.masks[2] = 0x001F;
        } else {
            out.masks[0] = 0xFF0000, out.masks[1] = 0x00FF00, out.masks[2] = 0x0000FF;
        }
    }
    if (out.bpp <= 8) {
        // A declared count may be smaller than the depth allows but is cut to 2^bpp when larger.
        // An 8-bit DIB with biClrUsed 20 reads 20 entries, one with 1000 reads 256.
        const size_t n = std::min<size_t>(h.biClrUsed ? h.biClrUsed : (size_t(1) << out.bpp), size_t(1) << out.bpp);
        // Sized for every value a pixel can hold, unused entries black, so the fetchers can index
        // it with raw pixel values and need no range check. indices holds just the n entries read.
        out.colors.assign(size_t(1) << out.bpp, 0);
        if (usage == DIB_PAL_COLORS) {
            const auto* idx = reinterpret_cast<const uint16_t*>(after);
            out.indices.assign(idx, idx + n);
            PaletteObject* pal = dc ? &paletteOf(*dc) : findPalette(defaultPalette());
            for (size_t i = 0; i < n; ++i) {
                const size_t k = idx[i];
                if (k < pal->entries.size())
                    out.colors[i] = RGB(pal->entries[k].peRed, pal->entries[k].peGreen, pal->entries[k].peBlue);
            }
        } else {
            const auto* q = reinterpret_cast<const RGBQUAD*>(after);
            for (size_t i = 0; i < n; ++i)
                out.colors[i] = RGB(q[i].rgbRed, q[i].rgbGreen, q[i].rgbBlue);
        }
    }
    return true;
}

// A target has either a surface or a painter. The painter is asked for only when there is no
// surface, and both may be null, which the callers that draw DIBs or surfaces test before going
// on.
Target targetOf(DeviceContext& dc)
{
    Target t;
    t.surface = dc.surface();
    if (!t.surface)
        t.painter = dc.painter();
    t.clip = dc.effectiveClip();
    return t;
}

// Resolves the brush once into stored values of the target, so that at() does no colour work per
// pixel. Text colour, background, background mode and origin are read now; later changes to the
// context don't reach this fill.
BrushFill::BrushFill(DeviceContext& dc, BrushObject& b, const Surface* fmt)
{
    auto raw = [&](COLORREF c) -> uint32_t {
        // A high byte of 1 marks a PALETTEINDEX colour. On a system palette surface it is mapped
        // by its index, the low 16 bits, instead of by matching its RGB value.
        if (fmt && fmt->systemPalette && (c >> 24) == 0x01)
            return systemIndexOf(paletteOf(dc), static_cast<int>(c & 0xFFFF));
        const COLORREF rgb = dc.resolveColor(c);
        return fmt ? fmt->rawOf(rgb) : rgb;
    };
    style = static_cast<int>(b.brush.lbStyle);
    org = dc.brushOrg;
    switch (style) {
    case BS_NULL:
        none = true;
        break;
    case BS_SOLID:
        solid = raw(b.brush.lbColor);
        break;
    case BS_HATCHED:
        solid = raw(b.brush.lbColor);
        background = raw(dc.bkColor);
        opaque = dc.bkMode == OPAQUE;
        hatch = static_cast<int>(b.brush.lbHatch);
        break;
    default: {
        pw = b.patternWidth;
        ph = b.patternHeight;
        // An empty pattern becomes a brush that paints nothing, which also keeps at() from taking
        // a remainder by zero.
        if (pw <= 0 || ph <= 0) {
            none = true;
            break;
        }
        const uint32_t fore = raw(dc.textColor), back = raw(dc.bkColor);
        pattern.reserve(b.pattern.size());
        // In a monochrome pattern 0 takes the text colour and everything else the background, the
        // same rule as for monochrome sources in SurfaceFetcher.
        for (COLORREF c : b.pattern)
            pattern.push_back(b.monoPattern ? (c ? back : fore) : raw(c));
        break;
    }
    }
}

// False means that the brush leaves this pixel alone, as with a null brush or the gaps of a
// transparent hatch. out is then not written, so callers set it beforehand.
bool BrushFill::at(int x, int y, uint32_t& out) const
{
    if (none)
        return false;
    if (style == BS_SOLID) {
        out = solid;
        return true;
    }
    const int px = x - org.x, py = y - org.y;
    if (style == BS_HATCHED) {
        // Hatches repeat every 8 pixels from the brush origin. The mask also works left of and
        // above it: -1 & 7 is 7, so the pattern runs on without a seam.
        const int hx = px & 7, hy = py & 7;
        bool on = false;
        switch (hatch) {
        case HS_HORIZONTAL:
            on = hy == 4;
            break;
        case HS_VERTICAL:
            on = hx == 4;
            break;
        case HS_FDIAGONAL:
            on = hx == hy;
            break;
        case HS_BDIAGONAL:
            on = hx == 7 - hy;
            break;
        case HS_CROSS:
            on = hx == 4 || hy == 4;
            break;
        default:
            on = hx == hy || hx == 7 - hy;
            break;
        }
        if (on) {
            out = solid;
            return true;
        }
        if (!opaque)
            return false;
        out = background;
        return true;
    }
    // The C++ remainder keeps the sign of a negative offset, so the width is added and the
    // remainder taken again: for px -3 and pw 8, -3 + 8 gives column 5.
    const int ix = ((px % pw) + pw) % pw, iy = ((py % ph) + ph) % ph;
    out = pattern[static_cast<size_t>(iy) * pw + ix];
    return true;
}

namespace {

// The stored-value format of a painter target: 0x00RRGGBB.
const Surface& rgbFormat()
{
    // Built once and has no storage; it serves as a format for rawOf and the fetchers. It passes
    // isPlain32, so painter targets get the short conversion too.
    static const Surface s = [] {
        Surface f;
        f.bpp = 32;
        f.masks[0] = 0xFF0000, f.masks[1] = 0x00FF00, f.masks[2] = 0x0000FF;
        return f;
    }();
    return s;
}

// True when a stored value is simply 0x00RRGGBB, so colours can be packed by shifting. The direct
// DIB path depends on this as well, since its kernels write such values.
bool isPlain32(const Surface& s)
{
    return s.bpp == 32 && !s.systemPalette && !s.sixteenColours && s.masks[0] == 0xFF0000 && s.masks[1] == 0xFF00
        && s.masks[2] == 0xFF;
}

// Fetches source row `sy` (from the top) for the given source columns into
// stored values of the destination format.
struct DibFetcher {
    // Prepares what one call needs: a table of destination values for sources up to 8 bits, the
    // source masks for 16 and 32 bits. The source and the destination format are held by
    // reference, so both have to outlive the fetcher.
    DibFetcher(DeviceContext* dc, const DibSource& s, const Surface& dst)
        : src(s)
        , fmt(dst)
    {
        plain = isPlain32(dst);
        if (src.bpp <= 8) {
            // Built on every call (a band of rows), so plain surfaces skip
            // the general colour matching.
            lut.resize(size_t(1) << src.bpp);
            // On a system palette surface a DIB given by palette indices is mapped index by index,
            // which keeps entries apart that share a colour. Entries past the indices read fall
            // back to colour matching.
            for (size_t i = 0; i < lut.size(); ++i) {
                if (plain)
                    lut[i] = fromRgb(src.colors[i]);
                else if (dst.systemPalette && dc && i < src.indices.size())
                    lut[i] = systemIndexOf(paletteOf(*dc), src.indices[i]);
                else
                    lut[i] = dst.rawOf(src.colors[i]);
            }
        }
        // Deep colour sources can't use a table per pixel value, so they go through a ready
        // inverse table instead of a palette search for each pixel.
        if (dst.systemPalette && src.bpp > 8)
            inverse = systemInverseTable();
        if (src.bpp == 16 || src.bpp == 32) {
            Surface f;
            f.bpp = src.bpp;
            std::memcpy(f.masks, src.masks, sizeof f.masks);
            srcFormat = f;
        }
    }

    uint32_t fromRgb(COLORREF c) const
    {
        if (plain)
            return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        // Five bits per channel form a 15-bit index: RGB(255, 128, 8) gives 31 << 10 | 16 << 5 | 1
        // = 32257.
        if (inverse)
            return inverse[((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3)];
        return fmt.rawOf(c);
    }

    // Writes n values for the columns listed in cols, which may repeat or run backwards. Neither
    // sy nor the columns are checked, so the caller must have cut them to the source.
    void operator()(int sy, const int* cols, int n, uint32_t* out) const
    {
        const uint8_t* row = src.rowFromTop(sy);
        switch (src.bpp) {
        case 1:
            // The leftmost pixel is the highest bit of its byte: column 10 is in byte 1, shifted
            // down by 5.
            for (int i = 0; i < n; ++i)
                out[i] = lut[(row[cols[i] >> 3] >> (7 - (cols[i] & 7))) & 1];
            break;
        case 4:
            for (int i = 0; i < n; ++i) {
                const uint8_t b = row[cols[i] >> 1];
                out[i] = lut[(cols[i] & 1) ? (b & 0x0F) : (b >> 4)];
            }
            break;
        case 8:
            for (int i = 0; i < n; ++i)
                out[i] = lut[row[cols[i]]];
            break;
        case 24:
            if (plain) {
                for (int i = 0; i < n; ++i) {
                    const uint8_t* p = row + 3 * cols[i];
                    out[i] = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
                }
            } else {
                for (int i = 0; i < n; ++i) {
                    const uint8_t* p = row + 3 * cols[i];
                    out[i] = fromRgb(RGB(p[2], p[1], p[0]));
                }
            }
            break;
        case 16:
            for (int i = 0; i < n; ++i) {
                const uint8_t* p = row + 2 * cols[i];
                out[i] = fromRgb(srcFormat.colorOf(p[0] | (uint32_t(p[1]) << 8)));
            }
            break;
        default: {
            const auto* px = reinterpret_cast<const uint32_t*>(row);
            // With the usual masks the pixel already is the stored value once its top byte is
            // cleared. Other masks take the way through a COLORREF.
            if (plain && src.masks[0] == 0xFF0000 && src.masks[1] == 0xFF00 && src.masks[2] == 0xFF) {
                for (int i = 0; i < n; ++i)
                    out[i] = px[cols[i]] & 0x00FFFFFF;
            } else {
                for (int i = 0; i < n; ++i)
                    out[i] = fromRgb(srcFormat.colorOf(px[cols[i]]));
            }
            break;
        }
        }
    }

    const DibSource& src;
    const Surface& fmt;
    std::vector<uint32_t> lut;
    bool plain = false;
    const uint8_t* inverse = nullptr;
    Surface srcFormat;
};

// The direct path of DIB copies: SRCCOPY onto a plain 32-bit surface, one
// clip rectangle, no mirroring.  Columns are mapped once per call, each
// destination row is one kernel call, and rows that repeat a source row
// (enlarging) copy the row drawn before.  Gives the general path's pixels;
// false when the call is not one of these, and the general path draws.
bool directDibBlit(Target& t, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, int srcLimitW,
    int srcLimitH, const DibFetcher& fetch, DWORD rop, const QRect& limit)
{
    using fastblit::Format;
    // False promises that nothing was drawn, so the caller may run stretchInto for the same blit.
    // True also covers the cases where nothing is visible.
    if (rop != SRCCOPY || !t.surface || !fetch.plain || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return false;
    const DibSource& src = fetch.src;
    Format format;
    switch (src.bpp) {
    case 1:
        format = Format::Bits1;
        break;
    case 4:
        format = Format::Bits4;
        break;
    case 8:
        // lut is already in destination values here, so this tests the colours as they will be
        // drawn, not the raw table of the DIB.
        format = fastblit::isGreyRamp(fetch.lut.data()) ? Format::GreyRamp : Format::Bits8;
        break;
    case 24:
        format = Format::Bgr;
        break;
    case 32:
        if (src.masks[0] != 0xFF0000 || src.masks[1] != 0xFF00 || src.masks[2] != 0xFF)
            return false;
        format = Format::Xrgb;
        break;
    default:
        return false;
    }
    // Copying the row drawn before needs every row to have the same columns, which holds for a
    // single clip rectangle but not for a region of several.
    if (t.clip.rectCount() > 1)
        return false;
    // limit may be smaller than the drawn rectangle: SetDIBitsToDevice passes the caller's width
    // and height, so rows of the band outside them are cut here without changing the mapping.
    const QRect r = t.clip.boundingRect() & QRect(dx, dy, dw, dh) & limit;
    if (r.isEmpty())
        return true;
    Surface& s = *t.surface;
    const uint32_t* lut = fetch.lut.empty() ? nullptr : fetch.lut.data();

    // Destination columns [xa, xb) whose source column lies in the source.
    int xa = r.left(), xb = r.right() + 1;
    std::vector<int> cols;
    int firstCol = 0; // source column of xa when copying one to one
    if (sw == dw) {
        // One to one, column x reads sx + (x - dx), so the bounds follow directly. With dx 100, sx
        // -5 and a source 20 wide, xa is at least 105 and xb at most 125, and firstCol becomes 0.
        // The 64-bit sums avoid overflow.
        xa = static_cast<int>(std::max<int64_t>(xa, int64_t(dx) - sx));
        xb = static_cast<int>(std::min<int64_t>(xb, int64_t(dx) - sx + srcLimitW));
        firstCol = sx + (xa - dx);
    } else {
        // Nearest column to the left, with a 64-bit product. With sx -2, sw 4 and dw 8, the first
        // four columns map to -2, -2, -1, -1 and are trimmed. The mapping never runs backwards, so
        // trimming at the two ends is enough.
        auto col = [&](int x) { return static_cast<int>(sx + int64_t(x - dx) * sw / dw); };
        while (xa < xb && (col(xa) < 0 || col(xa) >= srcLimitW))
            ++xa;
        while (xb > xa && (col(xb - 1) < 0 || col(xb - 1) >= srcLimitW))
            --xb;
        cols.resize(static_cast<size_t>(std::max(0, xb - xa)));
        for (int x = xa; x < xb; ++x)
            cols[static_cast<size_t>(x - xa)] = col(x);
    }
    const int n = xb - xa;
    if (n <= 0)
        return true;
    const fastblit::RowKernel rowKernel = fastblit::rowKernel(format);
    const fastblit::MappedKernel mappedKernel = fastblit::mappedKernel(format);

    const uint32_t* previous = nullptr;
    int previousRow = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const int row = static_cast<int>(sy + int64_t(y - dy) * sh / dh);
        if (row < 0 || row >= srcLimitH)
            continue;
        uint32_t* out = reinterpret_cast<uint32_t*>(s.row(y)) + xa;
        // Enlarging 10 rows to 30 converts each source row once and copies it twice. previous
        // points into the surface itself and stays valid, as nothing reallocates it during the
        // loop.
        if (previous && row == previousRow)
            std::memcpy(out, previous, static_cast<size_t>(n) * 4);
        else if (cols.empty())
            rowKernel(out, src.rowFromTop(row), firstCol, n, lut);
        else
            mappedKernel(out, src.rowFromTop(row), cols.data(), n, lut);
        previous = out;
        previousRow = row;
    }
    return true;
}

// Fetches rows of a surface (another context's) for a destination format.
struct SurfaceFetcher {
    // Chooses one of four ways to convert, in order of precedence: equal formats, monochrome to
    // colour, colour to monochrome, then a table or per-pixel matching. Both surfaces are held by
    // reference and must stay alive and unmoved while rows are fetched.
    SurfaceFetcher(const Surface& s, const Surface& dst, DeviceContext& destDc, DeviceContext& srcDc)
        : src(s)
        , fmt(dst)
    {
        // Equal depth isn't enough: masks, palette kind and colour tables must agree too, or the
        // same stored value would stand for different colours. When they do, values are copied as
        // they are and nothing below is needed.
        same = (src.bpp == dst.bpp && src.systemPalette == dst.systemPalette && src.mono == dst.mono
            && std::memcmp(src.masks, dst.masks, sizeof src.masks) == 0 && src.colors.size() == dst.colors.size()
            && (src.colors.empty()
                || std::memcmp(src.colors.data(), dst.colors.data(), src.colors.size() * sizeof(RGBQUAD)) == 0));
        if (same)
            return;
        if (src.mono && !dst.mono) {
            // Monochrome to colour: 0 takes the text colour, 1 the background.
            lut = {destDc.rawColor(destDc.textColor), destDc.rawColor(destDc.bkColor)};
        } else if (dst.mono && !src.mono) {
            // Colour to monochrome: the source's background colour gives 1.
            toMono = true;
            // Taken from the source context, not the destination, because it is compared with
            // stored values of the source.
            monoBk = srcDc.rawColor(srcDc.bkColor);
        } else if (src.bpp <= 8) {
            const std::vector<COLORREF> t = src.colorTable();
            lut.resize(size_t(1) << src.bpp);
            for (size_t i = 0; i < lut.size(); ++i)
                lut[i] = dst.rawOf(i < t.size() ? t[i] : 0);
        }
    }

    void operator()(int sy, const int* cols, int n, uint32_t* out) const
    {
        if (same) {
            if (src.bpp == 32) {
                const auto* px = reinterpret_cast<const uint32_t*>(src.row(sy));
                for (int i = 0; i < n; ++i)
                    out[i] = px[cols[i]];
            } else {
                for (int i = 0; i < n; ++i)
                    out[i] = src.get(cols[i], sy);
            }
        } else if (toMono) {
            for (int i = 0; i < n; ++i)
                out[i] = src.get(cols[i], sy) == monoBk ? 1u : 0u;
        } else if (!lut.empty()) {
            // The table has 2 or 2^bpp entries, so its size less one is a bit mask that keeps the
            // index inside it.
            for (int i = 0; i < n; ++i)
                out[i] = lut[src.get(cols[i], sy) & (lut.size() - 1)];
        } else {
            for (int i = 0; i < n; ++i)
                out[i] = fmt.rawOf(src.colorOf(src.get(cols[i], sy)));
        }
    }

    const Surface& src;
    const Surface& fmt;
    bool same = false;
    bool toMono = false;
    uint32_t monoBk = 0;
    std::vector<uint32_t> lut;
};

// Draws a source of sw x sh pixels (source origin sx, sy from the top) into
// the device rectangle (dx, dy, dw, dh); negative sizes mirror.
template<typename Fetch>
bool stretchInto(Target& t, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, int srcLimitW,
    int srcLimitH, const Fetch& fetch, DWORD rop, const BrushFill* brush)
{
    // A zero size is a failure, and it also protects the divisions by dw and dh below. An empty
    // clip, in contrast, counts as success.
    if (!dw || !dh || !sw || !sh)
        return false;
    // Taken before the sizes are made positive. Two negative sizes in one direction cancel out: a
    // source and a destination both given right to left draw unmirrored.
    const bool mirrorX = (dw < 0) != (sw < 0);
    const bool mirrorY = (dh < 0) != (sh < 0);
    if (dw < 0) {
        // A negative width counts leftwards from dx and includes it: dx 50 with dw -10 becomes dx
        // 41 with dw 10, the columns 41 to 50.
        dx += dw + 1;
        dw = -dw;
    }
    if (dh < 0) {
        dy += dh + 1;
        dh = -dh;
    }
    if (sw < 0) {
        sx += sw + 1;
        sw = -sw;
    }
    if (sh < 0) {
        sy += sh + 1;
        sh = -sh;
    }
    const QRect dest(dx, dy, dw, dh);
    const QRegion region = t.clip & QRegion(dest);
    if (region.isEmpty())
        return true;
    auto srcCol = [&](int x) {
        const int i = x - dx;
        // With sw 10 and dw 30, the first three destination columns read source column 0, or
        // column 9 when mirrored. The product is formed in 64 bits, as large sizes would overflow
        // an int.
        const int k = static_cast<int>(int64_t(i) * sw / dw);
        return sx + (mirrorX ? sw - 1 - k : k);
    };
    auto srcRow = [&](int y) {
        const int i = y - dy;
        const int k = static_cast<int>(int64_t(i) * sh / dh);
        return sy + (mirrorY ? sh - 1 - k : k);
    };
    const bool copy = (rop == SRCCOPY);
    std::vector<int> cols;
    std::vector<uint32_t> buf;
    QImage image;
    if (t.painter) {
        // A painter has no rows to write into, so its pixels are gathered in an image the size of
        // the destination and drawn once after the loop.
        image = QImage(dest.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    for (const QRect& r : region) {
        const int x0 = r.left(), x1 = r.right() + 1;
        cols.clear();
        // first and last bound the usable part of cols. The mapping runs in one direction even
        // when mirrored, so columns outside the source lie only at the two ends.
        int first = 0, last = x1 - x0;
        for (int x = x0; x < x1; ++x)
            cols.push_back(srcCol(x));
        // Columns outside the source are left alone.
        while (first < last && (cols[first] < 0 || cols[first] >= srcLimitW))
            ++first;
        while (last > first && (cols[last - 1] < 0 || cols[last - 1] >= srcLimitW))
            --last;
        if (first >= last)
            continue;
        const int n = last - first;
        buf.resize(static_cast<size_t>(n));
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int syRow = srcRow(y);
            if (syRow < 0 || syRow >= srcLimitH)
                continue;
            const int xs = x0 + first;
            if (t.painter) {
                fetch(syRow, cols.data() + first, n, reinterpret_cast<uint32_t*>(image.scanLine(y - dy)) + (xs - dx));
                continue;
            }
            Surface& s = *t.surface;
            // fetch writes into the scanline with no buffer between, so the source must not be
            // this same surface. StretchBlt sees to that by reading from a snapshot.
            if (copy && s.bpp == 32) {
                fetch(syRow, cols.data() + first, n, reinterpret_cast<uint32_t*>(s.row(y)) + xs);
                continue;
            }
            fetch(syRow, cols.data() + first, n, buf.data());
            if (copy && s.bpp == 8) {
                uint8_t* row = s.row(y) + xs;
                for (int i = 0; i < n; ++i)
                    row[i] = static_cast<uint8_t>(buf[static_cast<size_t>(i)]);
                continue;
            }
            // The general way, pixel by pixel, for raster operations other than SRCCOPY and for
            // depths without a row copy. The operation works on stored values, and the mask drops
            // bits that the depth can't hold.
            const uint32_t mask = s.rawMask();
            for (int i = 0; i < n; ++i) {
                const int x = xs + i;
                uint32_t v = buf[static_cast<size_t>(i)];
                if (!copy) {
                    // Where the brush paints nothing, at() leaves p at 0, and the operation runs
                    // with that as its pattern.
                    uint32_t p = 0;
                    if (brush)
                        brush->at(x, y, p);
                    v = applyRop3(rop, p, v, s.get(x, y));
                }
                s.set(x, y, v & mask);
            }
        }
    }
    if (t.painter) {
        for (int y = 0; y < image.height(); ++y) {
            // Format_RGB32 expects 0xFF in the top byte, which the fetched values need not have.
            auto* px = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                px[x] |= 0xFF000000u;
        }
        t.painter->save();
        // The image covers the whole destination rectangle, so the clip is what keeps it out of
        // hidden parts. save and restore return the painter as it was found.
        t.painter->setClipRegion(region);
        t.painter->drawImage(dest.topLeft(), image);
        t.painter->restore();
    }
    return true;
}

// Pattern-and-destination operations over a device rectangle.
void patternFill(Target& t, const QRect& dest, DWORD rop, const BrushFill& brush)
{
    // Rows are written below without a bounds check, so t.clip has to lie within the surface.
    const QRegion region = t.clip & QRegion(dest);
    if (region.isEmpty())
        return;
    if (!t.surface) {
        if (!t.painter)
            return;
        // A painter has no destination to read: copy the pattern, or black
        // and white for the constant operations.
        for (const QRect& r : region)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    uint32_t p = 0;
                    brush.at(x, y, p);
                    const uint32_t v = applyRop3(rop, p, 0, 0xFFFFFF) & 0xFFFFFF;
                    t.painter->setPen(QColor(QRgb(v)));
                    t.painter->drawPoint(x, y);
                }
        return;
    }
    Surface& s = *t.surface;
    const uint32_t mask = s.rawMask();
    // PATCOPY with a solid brush needs neither the old pixels nor at() per pixel, so whole rows
    // are set at once. Other depths pack pixels differently and take the loop at the end.
    if (rop == PATCOPY && brush.style == BS_SOLID && !brush.none && (s.bpp == 32 || s.bpp == 8)) {
        // Solid fills (window backgrounds) as row fills.
        for (const QRect& r : region)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                if (s.bpp == 32) {
                    uint32_t* row = reinterpret_cast<uint32_t*>(s.row(y));
                    std::fill(row + r.left(), row + r.right() + 1, brush.solid & mask);
                } else {
                    std::memset(
                        s.row(y) + r.left(), static_cast<int>(brush.solid & mask), static_cast<size_t>(r.width()));
                }
            }
        return;
    }
    for (const QRect& r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                uint32_t p = 0;
                // Skipped only when the operation needs the pattern. A transparent hatch with
                // PATCOPY keeps the pixels in its gaps, while DSTINVERT inverts every pixel even
                // under a null brush.
                if (!brush.at(x, y, p) && ropUsesPattern(rop))
                    continue;
                s.set(x, y, applyRop3(rop, p, 0, s.get(x, y)) & mask);
            }
}

QRect deviceRect(DeviceContext& dc, int x, int y, int w, int h)
{
    const QPoint a = dc.toDevice(x, y);
    const QPoint b = dc.toDevice(x + w, y + h);
    return QRect(a, b - QPoint(1, 1)).normalized().adjusted(0, 0, 0, 0);
}

} // namespace

} // namespace vtsys::gdi

using namespace vtsys::gdi;

// Validates the DIB, then records it or draws it. Drawing tries directDibBlit and falls back to
// stretchInto with the same mapped rectangles. Returns srcHeight when the call was carried out,
// even if clipping left nothing visible, and 0 when it was refused.
VT_EXPORT int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
    int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    DeviceContext* dc = findDc(hdc);
    DibSource src;
    if (!dc || !bits || !parseDib(dc, info, usage, bits, src))
        return 0;
    // Recorded before any mapping, in logical units, with header and pixels joined into one packed
    // DIB. The caller's memory is copied because it need not outlive the call, and all rows are
    // kept whatever part is drawn.
    if (dc->recording()) {
        const size_t header = dibHeaderSize(info, usage);
        const size_t pixels = static_cast<size_t>(src.stride) * src.height;
        std::vector<uint8_t> bytes(header + pixels);
        std::memcpy(bytes.data(), info, header);
        std::memcpy(bytes.data() + header, bits, pixels);
        record(*dc, MetaOp::StretchDib,
            {xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, static_cast<int32_t>(usage),
                static_cast<int32_t>(rop)},
            std::move(bytes));
        return srcHeight;
    }
    Target t = targetOf(*dc);
    if (!t.surface && !t.painter)
        return 0;
    // Rectangles that no int can describe (a damaged picture replayed) draw
    // nothing.
    const auto fitsInt = [](long long v) { return v >= INT_MIN && v <= INT_MAX; };
    // Tested in 64 bits ahead of the int additions that follow, whose overflow would be undefined,
    // and ahead of the narrowing of topRow.
    if (!fitsInt(static_cast<long long>(xDest) + destWidth) || !fitsInt(static_cast<long long>(yDest) + destHeight)
        || !fitsInt(static_cast<long long>(src.height) - ySrc - srcHeight))
        return 0;
    // The source rectangle of a bottom-up DIB is given from its lowest row.
    const int topRow = src.topDown ? ySrc : static_cast<int>(static_cast<long long>(src.height) - ySrc - srcHeight);
    // Both corners are mapped and the size is taken from their difference, so scaling and flipped
    // axes are included. A negative difference reaches stretchInto as mirroring; directDibBlit
    // turns it down.
    const QPoint a = dc->toDevice(xDest, yDest);
    const QPoint b = dc->toDevice(xDest + destWidth, yDest + destHeight);
    const Surface& fmt = t.surface ? *t.surface : rgbFormat();
    DibFetcher fetch(dc, src, fmt);
    std::optional<BrushFill> brush;
    // Built only for operations that read the pattern; for the others stretchInto gets a null
    // brush.
    if (ropUsesPattern(rop))
        brush.emplace(*dc, brushOf(*dc), t.surface);
    if (!directDibBlit(t, a.x(), a.y(), b.x() - a.x(), b.y() - a.y(), xSrc, topRow, srcWidth, srcHeight, src.width,
            src.height, fetch, rop, QRect(a.x(), a.y(), b.x() - a.x(), b.y() - a.y())))
        stretchInto(t, a.x(), a.y(), b.x() - a.x(), b.y() - a.y(), xSrc, topRow, srcWidth, srcHeight, src.width,
            src.height, fetch, rop, brush ? &*brush : nullptr);
    return srcHeight;
}

// Draws a band of a DIB one to one. It finds where the band's top row falls, then treats the band
// as a small DIB of its own and clips it to the caller's rectangle. Returns the number of rows
// taken from bits, whether or not they are visible.
VT_EXPORT int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
    UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    DeviceContext* dc = findDc(hdc);
    DibSource src;
    if (!dc || !bits || !parseDib(dc, info, usage, bits, src) || lines == 0)
        return 0;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (w <= 0 || h <= 0)
        return 0;
    // The bits hold `lines` rows starting at DIB row `startScan` (counted
    // from the first stored row).  A bottom-up DIB's row r shows at
    // yDest + (ySrc + h - 1 - r); a top-down one's at yDest + (r - ySrc).
    const int stored = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(src.height)));
    // The band's top row on the screen, in logical units.
    const int first = static_cast<int>(startScan);
    const long long top64 = src.topDown ? static_cast<long long>(yDest) + first - ySrc
                                        : static_cast<long long>(yDest) + ySrc + h - first - stored;
    if (top64 < INT_MIN || top64 > INT_MAX || static_cast<long long>(xDest) + w > INT_MAX
        || static_cast<long long>(yDest) + h > INT_MAX)
        return 0;
    const int bandTop = static_cast<int>(top64);
    if (dc->recording()) {
        // Recorded as the stretch of the rows given, one to one.
        const size_t header = dibHeaderSize(info, usage);
        std::vector<uint8_t> hdr(header);
        std::memcpy(hdr.data(), info, header);
        auto* copy = reinterpret_cast<BITMAPINFO*>(hdr.data());
        // The copied header must describe just the rows given. StretchDIBits derives both the
        // recorded byte count and the row order from it, and the full height would make it read
        // past the band.
        copy->bmiHeader.biHeight = src.topDown ? -stored : stored;
        StretchDIBits(hdc, xDest, bandTop, w, stored, xSrc, 0, w, stored, bits, copy, usage, SRCCOPY);
        return stored;
    }
    Target t = targetOf(*dc);
    if (!t.surface && !t.painter)
        return 0;
    // Stored row k is DIB row startScan + k; a bottom-up band shows its
    // last stored row on top.
    DibSource band = src;
    // With the height cut to the band, rowFromTop counts within the rows given, so row 0 is the
    // band's top row in either order. fetch refers to band, which therefore has to stay in scope
    // until the drawing is done.
    band.height = stored;
    const Surface& fmt = t.surface ? *t.surface : rgbFormat();
    DibFetcher fetch(dc, band, fmt);
    // Only positions go through the mapping; w, h and stored are used as device pixels, so the
    // band is never scaled.
    const QPoint origin = dc->toDevice(xDest, yDest);
    const QPoint top = dc->toDevice(xDest, bandTop);
    const QRect limit(origin.x(), origin.y(), w, h);
    if (directDibBlit(t, top.x(), top.y(), w, stored, xSrc, 0, w, stored, src.width, stored, fetch, SRCCOPY, limit))
        return stored;
    // stretchInto has no limit argument, so the caller's rectangle is applied through the clip. t
    // is a local target, and the context's own clip isn't changed.
    t.clip &= QRegion(limit);
    stretchInto(t, top.x(), top.y(), w, stored, xSrc, 0, w, stored, src.width, stored, fetch, SRCCOPY, nullptr);
    return stored;
}

// Copies between two contexts, converting through SurfaceFetcher. The source must have a surface;
// the destination may also be a painter or a recording.
VT_EXPORT BOOL StretchBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int srcWidth,
    int srcHeight, DWORD rop)
{
    DeviceContext* dc = findDc(hdest);
    if (!dc)
        return FALSE;
    // Tested before the source is looked up, so operations such as PATCOPY or BLACKNESS work with
    // a null source handle.
    if (!ropUsesSource(rop))
        return PatBlt(hdest, x, y, width, height, rop);
    DeviceContext* sdc = findDc(hsrc);
    if (!sdc || !sdc->surface())
        return FALSE;
    Surface& src = *sdc->surface();
    if (dc->recording()) {
        // Recorded as a 32-bit DIB of the source rectangle.
        const QPoint sa = sdc->toDevice(xSrc, ySrc);
        const QPoint sb = sdc->toDevice(xSrc + srcWidth, ySrc + srcHeight);
        const QRect r = QRect(sa, sb - QPoint(1, 1)).normalized() & QRect(0, 0, src.width, src.height);
        if (r.isEmpty())
            return TRUE;
        BITMAPINFO bi {};
        // The negative height makes the DIB top-down, matching px, which is filled from the top
        // row. Rows of 32-bit pixels are already aligned to 4 bytes and need no padding.
        bi.bmiHeader
            = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), r.width(), -r.height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<uint32_t> px(static_cast<size_t>(r.width()) * r.height());
        for (int yy = 0; yy < r.height(); ++yy)
            for (int xx = 0; xx < r.width(); ++xx) {
                const COLORREF c = src.colorOf(src.get(r.left() + xx, r.top() + yy));
                px[static_cast<size_t>(yy) * r.width() + xx]
                    = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            }
        return StretchDIBits(
                   hdest, x, y, width, height, 0, 0, r.width(), r.height(), px.data(), &bi, DIB_RGB_COLORS, rop)
            != 0;
    }
    Target t = targetOf(*dc);
    if (!t.surface && !t.painter)
        return FALSE;
    const QPoint a = dc->toDevice(x, y), b = dc->toDevice(x + width, y + height);
    const QPoint sa = sdc->toDevice(xSrc, ySrc), sb = sdc->toDevice(xSrc + srcWidth, ySrc + srcHeight);
    const Surface& fmt = t.surface ? *t.surface : rgbFormat();
    std::optional<BrushFill> brush;
    if (ropUsesPattern(rop))
        brush.emplace(*dc, brushOf(*dc), t.surface);
    // Row by row copying would read pixels already overwritten, as when scrolling down by one
    // line. The test is on the surface, not the context, and fetch keeps a reference to the
    // snapshot, which must live until stretchInto returns.
    if (t.surface == &src) {
        // Overlapping copy within one surface: read from a snapshot.
        Surface snapshot = src;
        SurfaceFetcher fetch(snapshot, fmt, *dc, *sdc);
        return stretchInto(t, a.x(), a.y(), b.x() - a.x(), b.y() - a.y(), sa.x(), sa.y(), sb.x() - sa.x(),
            sb.y() - sa.y(), snapshot.width, snapshot.height, fetch, rop, brush ? &*brush : nullptr);
    }
    SurfaceFetcher fetch(src, fmt, *dc, *sdc);
    return stretchInto(t, a.x(), a.y(), b.x() - a.x(), b.y() - a.y(), sa.x(), sa.y(), sb.x() - sa.x(), sb.y() - sa.y(),
        src.width, src.height, fetch, rop, brush ? &*brush : nullptr);
}

// Equal logical sizes don't promise a one to one copy: if the two contexts map units differently,
// the device sizes differ and the pixels are stretched.
VT_EXPORT BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

VT_EXPORT BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    // A true result means the call went into a recording, so nothing is drawn.
    if (record(*dc, MetaOp::PatBlt, {x, y, width, height, static_cast<int32_t>(rop)}))
        return TRUE;
    Target t = targetOf(*dc);
    // Built for every operation, also those that ignore the pattern, because patternFill decides
    // per pixel whether the brush matters.
    BrushFill brush(*dc, brushOf(*dc), t.surface);
    const QPoint a = dc->toDevice(x, y), b = dc->toDevice(x + width, y + height);
    // The mapped far corner is exclusive: from 10 with width 5 the last column is 14. normalized()
    // puts the corners in order when a size is negative or an axis flipped.
    const QRect r = QRect(a, b - QPoint(1, 1)).normalized();
    (void)deviceRect;
    patternFill(t, r, rop, brush);
    return TRUE;
}

VT_EXPORT int SetStretchBltMode(HDC hdc, int mode)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    // The result is ignored on purpose of state: unlike drawing calls, the mode is also changed on
    // a recording context, so that GetStretchBltMode reports it there.
    record(*dc, MetaOp::SetStretchMode, {mode});
    const int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

// An unknown context gives 0, which can't be confused with a mode, as SetStretchBltMode accepts
// none below BLACKONWHITE.
VT_EXPORT int GetStretchBltMode(HDC hdc)
{
    DeviceContext* dc = findDc(hdc);
    return dc ? dc->stretchMode : 0;
}
