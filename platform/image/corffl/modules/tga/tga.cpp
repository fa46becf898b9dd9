// TrueVision TGA.
//
//   header, 18 bytes: u8 id length, u8 colour map type (0 none, 1 present),
//     u8 image type (1 colour-mapped, 2 true colour, 3 grey; 9, 10, 11 the
//     same run-length encoded), u16 first map entry, u16 map length,
//     u8 map entry bits (15, 16, 24, 32), u16 x and y origin, u16 width,
//     u16 height, u8 pixel bits, u8 descriptor (bits 0-3 alpha bits, bit 4
//     right-to-left, bit 5 top-to-bottom)
//   image id, colour map (B,G,R[,A] or 16-bit A1R5G5B5 entries), pixels
//   (little-endian; bottom-up unless bit 5).  Run-length packets: a byte n,
//   bit 7 set: one pixel repeated (n & 127) + 1 times, else (n & 127) + 1
//   pixels as they are; packets may run on into the next row.
//
// Written: grey (type 3/11), palette (1/9, 24-bit map of 256 entries),
// colour (2/10, 24 bits), bottom-up, packets kept within rows.
#include "tga.h"

#include <cstring>

namespace pxf::tga {
namespace {

struct Header {
    uint8_t idLength, mapType, type;
    uint16_t mapFirst, mapLength;
    uint8_t mapBits;
    uint16_t width, height;
    uint8_t bits, descriptor;
};

Header parse(const uint8_t* h)
{
    Header t {};
    t.idLength = h[0], t.mapType = h[1], t.type = h[2];
    t.mapFirst = uint16_t(h[3] | (h[4] << 8));
    t.mapLength = uint16_t(h[5] | (h[6] << 8));
    t.mapBits = h[7];
    t.width = uint16_t(h[12] | (h[13] << 8));
    t.height = uint16_t(h[14] | (h[15] << 8));
    t.bits = h[16], t.descriptor = h[17];
    return t;
}

bool plausible(const Header& t)
{
    const uint8_t base = t.type & 7;
    if (!(base >= 1 && base <= 3) || (t.type & ~0x0B) != 0 || t.mapType > 1)
        return false;
    if (base == 1 && t.mapType != 1)
        return false;
    if (t.mapType == 1 && t.mapBits != 15 && t.mapBits != 16 && t.mapBits != 24 && t.mapBits != 32)
        return false;
    if (base == 1 && t.bits != 8)
        return false;
    if (base == 2 && t.bits != 15 && t.bits != 16 && t.bits != 24 && t.bits != 32)
        return false;
    if (base == 3 && t.bits != 8 && t.bits != 16)
        return false;
    return t.width > 0 && t.height > 0 && (t.descriptor & 0xC0) == 0;
}

// TGA has no signature: a header whose every field is one the format
// allows is taken for one.
int probe(const unsigned char* head, size_t size)
{
    return size >= 18 && plausible(parse(head));
}

// A 16-bit A1R5G5B5 value to R,G,B, each 5 bits widened to 8.
void rgb16(unsigned v, uint8_t* out)
{
    const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    out[0] = uint8_t((r << 3) | (r >> 2));
    out[1] = uint8_t((g << 3) | (g >> 2));
    out[2] = uint8_t((b << 3) | (b >> 2));
}

LONG decode(const uint8_t* data, size_t size, const char*, Raster& r)
{
    if (size < 18)
        return CORFFL_ERR_UNKNOWN_FORMAT;
    const Header t = parse(data);
    if (!plausible(t))
        return t.width == 0 || t.height == 0 ? CORFFL_ERR_BAD_SIZE : CORFFL_ERR_BAD_HEADER;
    Cursor in(data, size, 18);
    in.skip(t.idLength);
    const uint8_t base = t.type & 7;
    const bool rle = (t.type & 8) != 0;
    int entries = 0;
    if (t.mapType == 1) {
        const size_t entryBytes = (t.mapBits + 7) / 8;
        const uint8_t* map = in.take(entryBytes * t.mapLength);
        if (!map)
            return CORFFL_ERR_BAD_HEADER;
        // Index i names map entry i - first; indices off the map are black.
        if (base == 1) {
            for (unsigned i = 0; i < t.mapLength && t.mapFirst + i < 256; ++i) {
                const uint8_t* e = map + i * entryBytes;
                uint8_t* p = r.palette + (t.mapFirst + i) * 3;
                if (entryBytes == 2) {
                    rgb16(unsigned(e[0] | (e[1] << 8)), p);
                } else {
                    p[0] = e[2], p[1] = e[1], p[2] = e[0];
                }
            }
            entries = t.mapFirst + t.mapLength >= 256 && t.mapFirst == 0 ? 256 : 0;
        }
    }
    if (!in.ok())
        return CORFFL_ERR_BAD_HEADER;
    r.model = base == 1 ? CORFFL_MODEL_PALETTE : base == 2 ? CORFFL_MODEL_RGB : CORFFL_MODEL_GREY;
    const size_t pixelBytes = (t.bits + 7) / 8;
    // A packet of two bytes or more gives at most 128 pixels.
    if (LONG rc = allocate(r, t.width, t.height, in.left(), rle ? 128 * 3 : 3); rc != 0)
        return rc;
    r.bits = t.bits;
    r.compression = rle ? CORFFL_COMP_RLE : CORFFL_COMP_NONE;
    if (base == 2 && t.bits == 32 && (t.descriptor & 0x0F) != 0)
        r.storedForm = CORFFL_FORM_ALPHA;

    const bool topDown = (t.descriptor & 0x20) != 0, rightToLeft = (t.descriptor & 0x10) != 0;
    const size_t total = size_t(t.width) * t.height;
    const int samples = r.samples();
    auto store = [&](size_t n, const uint8_t* px) {
        const size_t y = n / t.width, x = n % t.width;
        const size_t row = topDown ? y : t.height - 1 - y;
        const size_t col = rightToLeft ? t.width - 1 - x : x;
        uint8_t* d = r.row(LONG(row)) + col * samples;
        if (base == 2) {
            if (pixelBytes == 2)
                rgb16(unsigned(px[0] | (px[1] << 8)), d);
            else
                d[0] = px[2], d[1] = px[1], d[2] = px[0];
        } else {
            d[0] = px[0]; // grey with alpha keeps its grey byte
        }
    };
    size_t n = 0;
    while (n < total) {
        if (!rle) {
            const uint8_t* px = in.take(pixelBytes);
            if (!px)
                return CORFFL_ERR_CORRUPT;
            store(n++, px);
            continue;
        }
        const uint8_t head = in.u8();
        if (!in.ok())
            return CORFFL_ERR_CORRUPT;
        const size_t count = size_t(head & 0x7F) + 1;
        if (count > total - n)
            return CORFFL_ERR_CORRUPT; // a packet past the last pixel
        if (head & 0x80) {
            const uint8_t* px = in.take(pixelBytes);
            if (!px)
                return CORFFL_ERR_CORRUPT;
            for (size_t i = 0; i < count; ++i)
                store(n++, px);
        } else {
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* px = in.take(pixelBytes);
                if (!px)
                    return CORFFL_ERR_CORRUPT;
                store(n++, px);
            }
        }
    }
    if (base == 1)
        classifyIndexed(r, 8, entries);
    return 0;
}

LONG canWrite(const CorFflFile& f)
{
    if (const LONG status = checkCompression(f, CORFFL_COMP_RLE))
        return status;
    if (f.bitsPerSample != 8)
        return CORFFL_ERR_UNSUPPORTED;
    return f.colorModel == CORFFL_MODEL_GREY || f.colorModel == CORFFL_MODEL_PALETTE || f.colorModel == CORFFL_MODEL_RGB
        ? 0
        : CORFFL_ERR_UNSUPPORTED;
}

LONG encode(const Raster& r, const char*, Out& out)
{
    if (r.width > 0xFFFF || r.height > 0xFFFF)
        return CORFFL_ERR_BAD_SIZE;
    const bool rle = r.compression == CORFFL_COMP_RLE;
    const bool mapped = r.model == CORFFL_MODEL_PALETTE;
    const size_t px = r.model == CORFFL_MODEL_RGB ? 3 : 1;
    out.u8(0);
    out.u8(mapped ? 1 : 0);
    out.u8((mapped ? 1 : r.model == CORFFL_MODEL_RGB ? 2 : 3) | (rle ? 8 : 0));
    out.le16(0);
    out.le16(mapped ? 256 : 0);
    out.u8(mapped ? 24 : 0);
    out.le16(0), out.le16(0);
    out.le16(unsigned(r.width)), out.le16(unsigned(r.height));
    out.u8(unsigned(px * 8));
    out.u8(0);
    if (mapped)
        for (int i = 0; i < 256; ++i)
            out.u8(r.palette[i * 3 + 2]), out.u8(r.palette[i * 3 + 1]), out.u8(r.palette[i * 3]);
    std::vector<uint8_t> line(size_t(r.width) * px);
    for (LONG y = r.height - 1; y >= 0; --y) {
        const uint8_t* s = r.row(y);
        for (LONG x = 0; x < r.width; ++x) {
            if (px == 3) {
                line[x * 3] = s[x * 3 + 2], line[x * 3 + 1] = s[x * 3 + 1], line[x * 3 + 2] = s[x * 3];
            } else {
                line[x] = s[x];
            }
        }
        if (!rle) {
            out.put(line.data(), line.size());
            continue;
        }
        const size_t w = size_t(r.width);
        auto same = [&](size_t a, size_t b) { return std::memcmp(&line[a * px], &line[b * px], px) == 0; };
        size_t i = 0;
        while (i < w) {
            size_t run = 1;
            while (i + run < w && run < 128 && same(i, i + run))
                ++run;
            if (run >= 2) {
                out.u8(unsigned(0x80 | (run - 1)));
                out.put(&line[i * px], px);
                i += run;
                continue;
            }
            size_t lit = 1;
            while (i + lit < w && lit < 128 && !(i + lit + 1 < w && same(i + lit, i + lit + 1)))
                ++lit;
            out.u8(unsigned(lit - 1));
            out.put(&line[i * px], lit * px);
            i += lit;
        }
    }
    return 0;
}

} // namespace

const Format kFormat = {probe, decode, canWrite, encode, false};

} // namespace pxf::tga

PXF_MODULE_ENTRY(pxf::tga::kFormat)
