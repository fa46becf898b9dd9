// ZSoft PCX.
//
//   header, 128 bytes: u8 0x0A, u8 version (0, 2, 3, 4, 5), u8 encoding (1
//     run-length), u8 bits per pixel per plane, u16 xmin, ymin, xmax, ymax,
//     u16 horizontal and vertical dpi, 48-byte palette of 16 R,G,B entries,
//     u8 reserved, u8 planes, u16 bytes per line per plane (even),
//     u16 palette info, u16 screen size x and y, 54 bytes filler
//   rows: each of planes x bytes-per-line bytes, the planes one after the
//     other (R, G, B for colour); a byte of the form 11nnnnnn repeats the next
//     byte n times, any other byte stands for itself; runs may cross planes
//     and rows.
//   256-colour palette: the byte 12 and 768 bytes R,G,B at the end of the file.
//
// Read: 1 bit x 1 plane (bilevel, 1 = white), 1 bit x 2..4 planes and
// 2 or 4 bits x 1 plane (16-colour header palette), 8 bits x 1 plane (the
// trailing palette, grey without one), 8 bits x 3 or 4 planes (colour; a
// fourth plane is dropped).  Written: version 5, bilevel, grey and palette
// with a trailing palette, colour in three planes.
#include "pcx.h"

#include <algorithm>
#include <cstring>

namespace pxf::pcx {
namespace {

int probe(const unsigned char* head, size_t size)
{
    if (size < 128 || head[0] != 0x0A || head[2] != 1)
        return 0;
    const uint8_t version = head[1], bits = head[3], planes = head[65];
    return (version <= 5 && version != 1) && (bits == 1 || bits == 2 || bits == 4 || bits == 8) && planes >= 1
        && planes <= 4;
}

LONG decode(const uint8_t* data, size_t size, const char*, Raster& r)
{
    if (size < 128 || data[0] != 0x0A)
        return CORFFL_ERR_UNKNOWN_FORMAT;
    Cursor in(data, size, 1);
    const uint8_t version = in.u8(), encoding = in.u8(), bits = in.u8();
    const uint16_t xmin = in.le16(), ymin = in.le16(), xmax = in.le16(), ymax = in.le16();
    const uint16_t hdpi = in.le16(), vdpi = in.le16();
    const uint8_t* egaPalette = in.take(48);
    in.u8();
    const uint8_t planes = in.u8();
    const uint16_t bytesPerLine = in.le16();
    if (!in.ok() || encoding > 1 || version > 5 || planes == 0)
        return CORFFL_ERR_BAD_HEADER;
    if (xmax < xmin || ymax < ymin)
        return CORFFL_ERR_BAD_SIZE;
    const LONG width = LONG(xmax) - xmin + 1, height = LONG(ymax) - ymin + 1;
    if (uint64_t(bytesPerLine) * 8 < uint64_t(width) * bits)
        return CORFFL_ERR_BAD_HEADER;

    int indexBits = 0; // bits of a palette index; 0 for colour
    if (bits == 8 && (planes == 3 || planes == 4)) {
        r.model = CORFFL_MODEL_RGB;
    } else if (bits == 8 && planes == 1) {
        indexBits = 8;
    } else if (bits == 1 && planes <= 4) {
        indexBits = planes;
    } else if ((bits == 2 || bits == 4) && planes == 1) {
        indexBits = bits;
    } else {
        return CORFFL_ERR_UNSUPPORTED;
    }
    const size_t lineBytes = size_t(planes) * bytesPerLine;
    const uint64_t stored = size - 128;
    if (LONG rc = allocate(r, width, height, stored, encoding ? 63 * 8 : 8); rc != 0)
        return rc;
    r.bits = indexBits ? indexBits : 8;
    r.compression = encoding ? CORFFL_COMP_RLE : CORFFL_COMP_NONE;
    if (hdpi > 0 && vdpi > 0 && hdpi < 10000 && vdpi < 10000)
        r.dpiX = hdpi, r.dpiY = vdpi;

    // The 256-colour palette trails the pixels: the decoder must stop
    // before it.
    bool trailing = false;
    size_t end = size;
    if (indexBits == 8 && size >= 128 + 769 && data[size - 769] == 12 && version >= 5) {
        trailing = true;
        end = size - 769;
    }
    Cursor px(data, end, 128);
    std::vector<uint8_t> line(lineBytes);
    uint8_t repeat = 0;
    size_t pending = 0; // repeats of a run left over from the last row
    for (LONG y = 0; y < height; ++y) {
        size_t i = 0;
        while (i < lineBytes) {
            if (pending) {
                const size_t n = std::min(pending, lineBytes - i);
                std::memset(&line[i], repeat, n);
                i += n, pending -= n;
                continue;
            }
            const uint8_t b = px.u8();
            if (!px.ok())
                return CORFFL_ERR_CORRUPT;
            if (encoding && (b & 0xC0) == 0xC0) {
                pending = b & 0x3F;
                repeat = px.u8();
                if (!px.ok())
                    return CORFFL_ERR_CORRUPT;
            } else {
                line[i++] = b;
            }
        }
        uint8_t* d = r.row(y);
        const size_t w = size_t(width);
        if (!indexBits) {
            for (size_t x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    d[x * 3 + c] = line[c * bytesPerLine + x];
        } else if (bits == 8) {
            std::memcpy(d, line.data(), w);
        } else if (bits == 1) {
            // One bit of the index in each plane, plane 0 the lowest.
            for (size_t x = 0; x < w; ++x) {
                uint8_t v = 0;
                for (int p = 0; p < planes; ++p)
                    v |= uint8_t(((line[p * bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1) << p);
                d[x] = v;
            }
        } else {
            const unsigned perByte = 8 / bits, mask = (1u << bits) - 1;
            for (size_t x = 0; x < w; ++x)
                d[x] = uint8_t((line[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & mask);
        }
    }
    if (!indexBits)
        return 0;
    if (indexBits == 1) {
        // Monochrome files are black and white whatever their header
        // palette holds.
        for (uint8_t& v : r.pixels)
            v = v ? 255 : 0;
        r.model = CORFFL_MODEL_BILEVEL;
        return 0;
    }
    int entries = 1 << indexBits;
    if (indexBits == 8) {
        if (trailing) {
            std::memcpy(r.palette, data + size - 768, 768);
        } else {
            greyRamp(r.palette);
        }
    } else {
        std::memcpy(r.palette, egaPalette, 48);
        entries = 1 << indexBits;
    }
    classifyIndexed(r, indexBits, entries);
    return 0;
}

LONG canWrite(const CorFflFile& f)
{
    // PCX files are always run-length encoded: no compression asked means it.
    if (const LONG status = checkCompression(f, CORFFL_COMP_RLE))
        return status;
    return eightBitModel(f, true);
}

// One plane of a row: runs of up to 63, and single bytes of the run form
// (0xC0 and above) as runs of one.
void encodeLine(const uint8_t* p, size_t n, Out& out)
{
    size_t i = 0;
    while (i < n) {
        const size_t run = runLength(p, i, n, 63);
        if (run > 1 || p[i] >= 0xC0)
            out.u8(unsigned(0xC0 | run));
        out.u8(p[i]);
        i += run;
    }
}

LONG encode(const Raster& r, const char*, Out& out)
{
    if (r.width > 0xFFFF || r.height > 0xFFFF)
        return CORFFL_ERR_BAD_SIZE;
    const bool bilevel = r.model == CORFFL_MODEL_BILEVEL, colour = r.model == CORFFL_MODEL_RGB;
    const unsigned planes = colour ? 3 : 1, bits = bilevel ? 1 : 8;
    size_t bpl = bilevel ? (size_t(r.width) + 7) / 8 : size_t(r.width);
    bpl += bpl & 1;
    if (bpl > 0xFFFF)
        return CORFFL_ERR_BAD_SIZE;
    out.u8(0x0A), out.u8(5), out.u8(1), out.u8(bits);
    out.le16(0), out.le16(0), out.le16(unsigned(r.width - 1)), out.le16(unsigned(r.height - 1));
    out.le16(unsigned(r.dpiX > 0 && r.dpiX <= 0xFFFF ? r.dpiX : 72));
    out.le16(unsigned(r.dpiY > 0 && r.dpiY <= 0xFFFF ? r.dpiY : 72));
    uint8_t ega[48] = {};
    if (bilevel)
        std::memset(ega + 3, 255, 3); // entry 0 black, entry 1 white
    out.put(ega, 48);
    out.u8(0), out.u8(planes), out.le16(unsigned(bpl));
    out.le16(r.model == CORFFL_MODEL_GREY ? 2 : 1);
    out.le16(0), out.le16(0);
    for (int i = 0; i < 54; ++i)
        out.u8(0);
    std::vector<uint8_t> line(bpl);
    for (LONG y = 0; y < r.height; ++y) {
        const uint8_t* s = r.row(y);
        for (unsigned p = 0; p < planes; ++p) {
            std::fill(line.begin(), line.end(), 0);
            for (LONG x = 0; x < r.width; ++x) {
                if (bilevel) {
                    if (s[x])
                        line[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
                } else {
                    line[size_t(x)] = s[size_t(x) * planes + p];
                }
            }
            encodeLine(line.data(), bpl, out);
        }
    }
    if (!bilevel && !colour) {
        out.u8(12);
        if (r.model == CORFFL_MODEL_GREY) {
            uint8_t ramp[768];
            greyRamp(ramp);
            out.put(ramp, 768);
        } else {
            out.put(r.palette, 768);
        }
    }
    return 0;
}

} // namespace

const Format kFormat = {probe, decode, canWrite, encode, true};

} // namespace pxf::pcx

PXF_MODULE_ENTRY(pxf::pcx::kFormat)
