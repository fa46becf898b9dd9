// Windows bitmaps.
//
//   file header, 14 bytes:   "BM", u32 file size, u32 reserved, u32 offset of the pixels
//   info header:             u32 size (12: OS/2 core header with u16 width and height;
//                            40 and the larger V4/V5 headers start alike),
//                            i32 width, i32 height (negative: rows top-down),
//                            u16 planes, u16 bits per pixel (1, 4, 8, 16, 24, 32),
//                            u32 compression (0 none, 1 RLE8, 2 RLE4, 3 bit fields),
//                            u32 image size, i32 x and y pixels per metre,
//                            u32 colours used, u32 colours important
//   [three u32 masks for bit fields after a 40-byte header, before the pixels]
//   colour table:            B,G,R,0 quads (B,G,R triples after a core header)
//   pixels:                  rows bottom-up, each padded to 4 bytes; RLE rows end in 0,0
//
// Written: 1-bit bilevel (entry 0 black), 8-bit grey and palette (RLE8 on
// request), 24-bit colour.
#include "bmp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pxf::bmp {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

int probe(const unsigned char* head, size_t size)
{
    if (size < 18 || head[0] != 'B' || head[1] != 'M')
        return 0;
    const uint32_t header = head[14] | (head[15] << 8) | (head[16] << 16) | (uint32_t(head[17]) << 24);
    return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108
        || header == 124;
}

// A mask's shift and width, for bit-field pixels.
struct Field {
    unsigned shift = 0, bits = 0;
    explicit Field(uint32_t mask)
    {
        if (!mask)
            return;
        while (!(mask & 1))
            mask >>= 1, ++shift;
        while (mask & 1)
            mask >>= 1, ++bits;
    }
    uint8_t get(uint32_t v) const
    {
        if (!bits)
            return 0;
        const uint32_t x = (v >> shift) & ((bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
        if (bits >= 8)
            return uint8_t(x >> (bits - 8));
        // Widen by repeating the bits, so that the top value becomes 255.
        uint32_t out = 0;
        int have = 0;
        while (have < 8) {
            out = (out << bits) | x;
            have += int(bits);
        }
        return uint8_t(out >> (have - 8));
    }
};

// RLE8 and RLE4: a count n > 0 repeats the next byte (RLE4: its two nibbles
// in turn) n pixels; 0 escapes: 0 end of row, 1 end of bitmap, 2 move by the
// next two bytes (x, y), n >= 3 copies n pixels given after it, padded to a
// 16-bit boundary.  Rows count from the bottom.  Pixels off the image are
// dropped; those never given stay 0.
LONG decodeRle(Cursor& in, Raster& r, bool four, bool topDown)
{
    LONG x = 0, y = 0;
    auto put = [&](uint8_t v) {
        if (x < r.width && y < r.height)
            r.row(topDown ? y : r.height - 1 - y)[x] = v;
        ++x;
    };
    while (y < r.height) {
        const uint8_t n = in.u8();
        const uint8_t v = in.u8();
        if (!in.ok())
            return CORFFL_ERR_CORRUPT;
        if (n > 0) {
            for (unsigned i = 0; i < n && x < r.width; ++i)
                put(four ? ((i & 1) ? (v & 0x0F) : (v >> 4)) : v);
            continue;
        }
        if (v == 0) {
            x = 0, ++y;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            const uint8_t dx = in.u8(), dy = in.u8();
            if (!in.ok())
                return CORFFL_ERR_CORRUPT;
            x += dx, y += dy;
        } else {
            const size_t bytes = four ? (size_t(v) + 1) / 2 : v;
            const uint8_t* p = in.take(bytes);
            if (!p)
                return CORFFL_ERR_CORRUPT;
            for (unsigned i = 0; i < v && x < r.width; ++i)
                put(four ? ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) : p[i]);
            if (bytes & 1)
                in.skip(1);
        }
    }
    return 0;
}

LONG decode(const uint8_t* data, size_t size, const char*, Raster& r)
{
    Cursor in(data, size);
    if (in.u8() != 'B' || in.u8() != 'M')
        return CORFFL_ERR_UNKNOWN_FORMAT;
    in.skip(8);
    const uint32_t offset = in.le32();
    const size_t infoStart = in.pos();
    const uint32_t infoSize = in.le32();
    int64_t width = 0, height = 0;
    uint16_t bpp = 0;
    uint32_t compression = kRgb, used = 0;
    int32_t ppmX = 0, ppmY = 0;
    const bool core = infoSize == 12;
    if (core) {
        width = in.le16();
        height = in.le16();
        in.le16();
        bpp = in.le16();
    } else if (infoSize >= 40 && infoSize <= 4096) {
        width = int32_t(in.le32());
        height = int32_t(in.le32());
        in.le16();
        bpp = in.le16();
        compression = in.le32();
        in.le32();
        ppmX = int32_t(in.le32());
        ppmY = int32_t(in.le32());
        used = in.le32();
        in.le32();
    } else {
        return CORFFL_ERR_BAD_HEADER;
    }
    if (!in.ok())
        return CORFFL_ERR_BAD_HEADER;
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > 0x7FFFFFF || height > 0x7FFFFFF)
        return CORFFL_ERR_BAD_SIZE;

    uint32_t masks[3] = {0, 0, 0};
    if (compression == kBitFields) {
        if (bpp != 16 && bpp != 32)
            return CORFFL_ERR_BAD_HEADER;
        // The masks follow the first 40 bytes of the header (inside the
        // larger headers) and must end before the pixels start: masks read
        // from the pixels would make the colours up.
        if (uint64_t(infoStart) + 40 + 12 > offset)
            return CORFFL_ERR_BAD_HEADER;
        Cursor m(data, size, infoStart + 40);
        for (uint32_t& mask : masks)
            mask = m.le32();
        if (!m.ok() || (masks[0] | masks[1] | masks[2]) == 0)
            return CORFFL_ERR_BAD_HEADER;
    } else if (compression == kRle8 ? bpp != 8 : compression == kRle4 ? bpp != 4 : compression != kRgb) {
        return compression > kBitFields ? CORFFL_ERR_UNSUPPORTED : CORFFL_ERR_BAD_HEADER;
    }
    if (bpp == 16 && compression == kRgb) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bpp == 32 && compression == kRgb) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        // A fourth byte that nobody defines is not alpha.
    }

    int entries = 0;
    if (bpp == 1 || bpp == 4 || bpp == 8) {
        const int most = 1 << bpp;
        entries = used == 0 || used > uint32_t(most) ? most : int(used);
        const size_t quad = core ? 3 : 4;
        // The table lies between the headers and the pixels; some writers
        // count more colours than they store there, and entries read from
        // the pixels would make colours up: only what lies before the
        // pixels is taken.
        const size_t room = offset > infoStart + infoSize ? (offset - infoStart - infoSize) / quad : 0;
        entries = int(std::min<size_t>(room, size_t(entries)));
        Cursor t(data, size, infoStart + infoSize);
        const uint8_t* table = t.take(quad * size_t(entries));
        if (!table || entries == 0)
            return CORFFL_ERR_BAD_HEADER;
        for (int i = 0; i < entries; ++i) {
            r.palette[i * 3] = table[i * quad + 2];
            r.palette[i * 3 + 1] = table[i * quad + 1];
            r.palette[i * 3 + 2] = table[i * quad];
        }
        r.model = CORFFL_MODEL_PALETTE;
    } else if (bpp == 16 || bpp == 24 || bpp == 32) {
        r.model = CORFFL_MODEL_RGB;
    } else {
        return CORFFL_ERR_UNSUPPORTED;
    }
    if (offset >= size)
        return CORFFL_ERR_CORRUPT;
    const uint64_t stored = size - offset;
    const bool rle = compression == kRle8 || compression == kRle4;
    // An RLE pair gives at most 255 pixels; a delta skips at most 255 rows.
    // Uncompressed, one stored byte holds at most eight pixels.
    const uint64_t expansion = rle ? 255ull * 255ull : 8;
    if (LONG rc = allocate(r, LONG(width), LONG(height), stored, expansion); rc != 0)
        return rc;
    r.bits = bpp;
    r.compression = rle ? CORFFL_COMP_RLE : CORFFL_COMP_NONE;
    if (ppmX > 0 && ppmY > 0) {
        r.dpiX = LONG(std::lround(ppmX * 0.0254));
        r.dpiY = LONG(std::lround(ppmY * 0.0254));
        if (r.dpiX <= 0 || r.dpiY <= 0)
            r.dpiX = r.dpiY = 0;
    }

    Cursor px(data, size, offset);
    if (rle) {
        if (LONG rc = decodeRle(px, r, compression == kRle4, topDown); rc != 0)
            return rc;
    } else {
        const size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
        if (stored / stride < uint64_t(height))
            return CORFFL_ERR_CORRUPT;
        const Field fr(masks[0]), fg(masks[1]), fb(masks[2]);
        for (LONG y = 0; y < r.height; ++y) {
            const uint8_t* s = px.take(stride);
            uint8_t* d = r.row(topDown ? y : r.height - 1 - y);
            const size_t w = size_t(r.width);
            switch (bpp) {
            case 1:
                for (size_t x = 0; x < w; ++x)
                    d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
                break;
            case 4:
                for (size_t x = 0; x < w; ++x)
                    d[x] = (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4);
                break;
            case 8:
                std::memcpy(d, s, w);
                break;
            case 24:
                for (size_t x = 0; x < w; ++x) {
                    d[x * 3] = s[x * 3 + 2];
                    d[x * 3 + 1] = s[x * 3 + 1];
                    d[x * 3 + 2] = s[x * 3];
                }
                break;
            default:
                for (size_t x = 0; x < w; ++x) {
                    const uint32_t v = bpp == 16 ? uint32_t(s[x * 2] | (s[x * 2 + 1] << 8))
                                                 : uint32_t(s[x * 4]) | (uint32_t(s[x * 4 + 1]) << 8)
                            | (uint32_t(s[x * 4 + 2]) << 16) | (uint32_t(s[x * 4 + 3]) << 24);
                    d[x * 3] = fr.get(v);
                    d[x * 3 + 1] = fg.get(v);
                    d[x * 3 + 2] = fb.get(v);
                }
                break;
            }
        }
    }
    if (r.model == CORFFL_MODEL_PALETTE)
        classifyIndexed(r, bpp, entries);
    return 0;
}

LONG canWrite(const CorFflFile& f)
{
    const bool none = f.compression == CORFFL_COMP_NONE;
    const bool rle = f.compression == CORFFL_COMP_RLE;
    switch (f.colorModel) {
    case CORFFL_MODEL_BILEVEL:
        return none ? 0 : CORFFL_ERR_UNSUPPORTED;
    case CORFFL_MODEL_GREY:
    case CORFFL_MODEL_PALETTE:
        return f.bitsPerSample == 8 && (none || rle) ? 0 : CORFFL_ERR_UNSUPPORTED;
    case CORFFL_MODEL_RGB:
        return f.bitsPerSample == 8 && none ? 0 : CORFFL_ERR_UNSUPPORTED;
    default:
        return CORFFL_ERR_UNSUPPORTED;
    }
}

// One row in RLE8: runs of two or more equal bytes as (count, value),
// stretches of three or more others in absolute mode, then 0,0.
void encodeRle8Row(const uint8_t* p, size_t n, Out& out)
{
    size_t i = 0;
    while (i < n) {
        const size_t run = runLength(p, i, n, 255);
        if (run >= 2) {
            out.u8(unsigned(run)), out.u8(p[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        while (i + lit < n && lit < 255 && !(i + lit + 1 < n && p[i + lit] == p[i + lit + 1]))
            ++lit;
        if (lit < 3) {
            for (size_t k = 0; k < lit; ++k)
                out.u8(1), out.u8(p[i + k]);
        } else {
            out.u8(0), out.u8(unsigned(lit));
            out.put(p + i, lit);
            if (lit & 1)
                out.u8(0);
        }
        i += lit;
    }
    out.u8(0), out.u8(0);
}

LONG encode(const Raster& r, const char*, Out& out)
{
    const size_t w = size_t(r.width);
    const int bpp = r.model == CORFFL_MODEL_BILEVEL ? 1 : r.model == CORFFL_MODEL_RGB ? 24 : 8;
    const int entries = bpp == 1 ? 2 : bpp == 8 ? 256 : 0;
    const bool rle = bpp == 8 && r.compression == CORFFL_COMP_RLE;
    const size_t stride = ((w * size_t(bpp) + 31) / 32) * 4;
    Out pixels;
    std::vector<uint8_t> line(stride);
    for (LONG y = r.height - 1; y >= 0; --y) {
        const uint8_t* s = r.row(y);
        if (rle) {
            encodeRle8Row(s, w, pixels);
            continue;
        }
        std::fill(line.begin(), line.end(), 0);
        if (bpp == 1) {
            for (size_t x = 0; x < w; ++x)
                if (s[x])
                    line[x >> 3] |= uint8_t(0x80 >> (x & 7));
        } else if (bpp == 8) {
            std::memcpy(line.data(), s, w);
        } else {
            for (size_t x = 0; x < w; ++x) {
                line[x * 3] = s[x * 3 + 2];
                line[x * 3 + 1] = s[x * 3 + 1];
                line[x * 3 + 2] = s[x * 3];
            }
        }
        pixels.put(line.data(), stride);
    }
    if (rle) {
        // The last row's end of line becomes the end of the bitmap.
        pixels.bytes[pixels.size() - 1] = 1;
    }
    const uint64_t offset = 14 + 40 + uint64_t(entries) * 4;
    const uint64_t total = offset + pixels.size();
    if (total > 0xFFFFFFFFu)
        return CORFFL_ERR_BAD_SIZE;
    out.u8('B'), out.u8('M');
    out.le32(uint32_t(total));
    out.le32(0);
    out.le32(uint32_t(offset));
    out.le32(40);
    out.le32(uint32_t(r.width));
    out.le32(uint32_t(r.height));
    out.le16(1);
    out.le16(unsigned(bpp));
    out.le32(rle ? kRle8 : kRgb);
    out.le32(uint32_t(pixels.size()));
    const auto ppm = [](LONG dpi) { return dpi > 0 ? uint32_t(std::lround(dpi / 0.0254)) : 0u; };
    out.le32(ppm(r.dpiX));
    out.le32(ppm(r.dpiY));
    out.le32(uint32_t(entries));
    out.le32(0);
    for (int i = 0; i < entries; ++i) {
        if (bpp == 1) {
            const unsigned v = i ? 255 : 0;
            out.u8(v), out.u8(v), out.u8(v);
        } else if (r.model == CORFFL_MODEL_GREY) {
            out.u8(unsigned(i)), out.u8(unsigned(i)), out.u8(unsigned(i));
        } else {
            out.u8(r.palette[i * 3 + 2]), out.u8(r.palette[i * 3 + 1]), out.u8(r.palette[i * 3]);
        }
        out.u8(0);
    }
    out.put(pixels.bytes.data(), pixels.size());
    return 0;
}

} // namespace

const Format kFormat = {probe, decode, canWrite, encode, true};

} // namespace pxf::bmp

PXF_MODULE_ENTRY(pxf::bmp::kFormat)
