// Apple PICT, version 2: the first pixel map of the picture.
//
//   [512-byte application header]
//   u16 picture size, rect frame (i16 top, left, bottom, right)
//   0x0011 0x02FF (version 2), then opcodes of 16 bits, each followed by its
//   data and padded to an even offset; 0x00FF ends the picture.
//   PackBitsRect 0x98 / PackBitsRgn 0x99 / BitsRect 0x90 / BitsRgn 0x91:
//     u16 row bytes (bit 15: a pixel map follows, else a 1-bit bitmap),
//     rect bounds, [pixel map: u16 version, u16 pack type, u32 pack size,
//     fixed h and v resolution, u16 pixel type, u16 pixel size, u16 component
//     count, u16 component size, u32 plane bytes, u32 table, u32 reserved;
//     colour table: u32 seed, u16 flags, u16 entries - 1, then u16 value and
//     u16 R, G, B per entry], rect source, rect destination, u16 mode,
//     [region: u16 size and its data], rows
//   DirectBitsRect 0x9A / DirectBitsRgn 0x9B: u32 base address, then as above
//     without a colour table; 16- or 32-bit pixels.
//   Rows: shorter than 8 bytes, or of the Bits opcodes, as they are; else a
//   byte count (one byte when row bytes <= 250, else two) and PackBits data:
//   of bytes for indexed pixels, of 16-bit words for 16-bit pixels (pack
//   type 3), of the R, G, B planes one after the other for 32-bit pixels
//   (pack type 4, an alpha plane first when there are four components);
//   pack type 1 stores 32-bit rows as they are, 2 as R,G,B triples.
//
// Bitmaps draw 1 as black; colour tables of 16-bit components are reduced to
// 8 bits.  Written: bilevel, grey and palette as PackBitsRect (grey and
// bilevel with their tables), colour as DirectBitsRect of 32-bit pixels in
// R, G, B planes (pack type 4), packed whenever a row holds 8 bytes or more:
// other readers take every such row as packed.  Rows of pack type 4 shorter
// than 8 bytes hold the planes as they are.
#include "pict.h"

#include <algorithm>
#include <cstring>

namespace pxf::pict {
namespace {

bool versionTwoAt(const uint8_t* p, size_t size, size_t base)
{
    return size >= base + 14 && p[base + 10] == 0x00 && p[base + 11] == 0x11 && p[base + 12] == 0x02
        && p[base + 13] == 0xFF;
}

int probe(const unsigned char* head, size_t size)
{
    return versionTwoAt(head, size, 512) || versionTwoAt(head, size, 0);
}

// The data length of an opcode that is not an image, from the table of
// QuickDraw opcodes; -1 when its data is counted by a prefix (prefixBytes
// set), -2 when it cannot be skipped.
long fixedLength(uint16_t op, int& prefixBytes)
{
    prefixBytes = 0;
    if (op >= 0x0100 && op <= 0x7FFF)
        return (op >> 8) * 2;
    if (op >= 0x8000 && op <= 0x80FF)
        return 0;
    if (op >= 0x8100 || (op >= 0xD0 && op <= 0xFE)) {
        prefixBytes = 4;
        return -1;
    }
    switch (op) {
    case 0x00:
    case 0x1C:
    case 0x1E:
    case 0x17:
    case 0x18:
    case 0x19:
        return 0;
    case 0x04:
        return 1;
    case 0x03:
    case 0x05:
    case 0x08:
    case 0x0D:
    case 0x11:
    case 0x15:
    case 0x16:
    case 0x23:
    case 0xA0:
        return 2;
    case 0x06:
    case 0x07:
    case 0x0B:
    case 0x0C:
    case 0x0E:
    case 0x0F:
    case 0x21:
        return 4;
    case 0x1A:
    case 0x1B:
    case 0x1D:
    case 0x1F:
    case 0x22:
        return 6;
    case 0x02:
    case 0x09:
    case 0x0A:
    case 0x10:
    case 0x20:
        return 8;
    default:
        break;
    }
    if ((op >= 0x30 && op <= 0x37) || (op >= 0x40 && op <= 0x47) || (op >= 0x50 && op <= 0x57))
        return 8;
    if ((op >= 0x38 && op <= 0x3F) || (op >= 0x48 && op <= 0x4F) || (op >= 0x58 && op <= 0x5F)
        || (op >= 0x78 && op <= 0x7F) || (op >= 0x88 && op <= 0x8F) || (op >= 0xB0 && op <= 0xCF))
        return 0;
    if (op >= 0x60 && op <= 0x67)
        return 12;
    if (op >= 0x68 && op <= 0x6F)
        return 4;
    if (op == 0x01 || (op >= 0x70 && op <= 0x77) || (op >= 0x80 && op <= 0x87)) {
        prefixBytes = -2; // a region or polygon: u16 size that counts itself
        return -1;
    }
    if ((op >= 0x24 && op <= 0x2F) || (op >= 0x92 && op <= 0x97) || (op >= 0x9C && op <= 0x9F)
        || (op >= 0xA2 && op <= 0xAF)) {
        prefixBytes = 2;
        return -1;
    }
    return -2; // texts, pixel patterns and the rest: not met before a pixel map
}

bool skipOpcode(Cursor& in, uint16_t op)
{
    if (op == 0xA1) { // long comment: u16 kind, u16 size, data
        in.be16();
        return in.skip(in.be16());
    }
    int prefix = 0;
    const long n = fixedLength(op, prefix);
    if (n >= 0)
        return in.skip(size_t(n));
    if (n == -2)
        return false;
    if (prefix == -2) {
        const uint16_t size = in.be16();
        return size >= 2 && in.skip(size - 2u);
    }
    const size_t length = prefix == 4 ? in.be32() : in.be16();
    return in.ok() && in.skip(length);
}

// PackBits over 16-bit words.
bool unpackWords(Cursor& in, uint8_t* out, size_t words)
{
    size_t done = 0;
    while (done < words) {
        const uint8_t c = in.u8();
        if (!in.ok())
            return false;
        if (c < 128) {
            const size_t n = size_t(c) + 1;
            const uint8_t* src = in.take(n * 2);
            if (!src)
                return false;
            const size_t use = std::min(n, words - done);
            std::memcpy(out + done * 2, src, use * 2);
            done += use;
        } else if (c > 128) {
            const size_t n = 257 - size_t(c);
            const uint8_t* src = in.take(2);
            if (!src)
                return false;
            for (size_t i = 0; i < n && done < words; ++i, ++done)
                out[done * 2] = src[0], out[done * 2 + 1] = src[1];
        }
    }
    return true;
}

LONG decodePixmap(Cursor& in, uint16_t op, Raster& r)
{
    const bool direct = op == 0x9A || op == 0x9B;
    const bool packed = op != 0x90 && op != 0x91;
    const bool region = op & 1;
    if (direct)
        in.be32();
    const uint16_t rowField = in.be16();
    const bool pixmap = (rowField & 0x8000) != 0;
    const size_t rowBytes = rowField & 0x3FFF;
    const int16_t top = int16_t(in.be16()), left = int16_t(in.be16());
    const int16_t bottom = int16_t(in.be16()), right = int16_t(in.be16());
    uint16_t packType = 0, pixelSize = 1, cmpCount = 1;
    uint32_t hRes = 0, vRes = 0;
    if (pixmap) {
        in.be16();
        packType = in.be16();
        in.be32();
        hRes = in.be32(), vRes = in.be32();
        in.be16();
        pixelSize = in.be16(), cmpCount = in.be16();
        in.be16();
        in.skip(12);
    } else if (direct) {
        return CORFFL_ERR_BAD_HEADER;
    }
    if (!in.ok())
        return CORFFL_ERR_BAD_HEADER;
    const long width = long(right) - left, height = long(bottom) - top;
    if (width <= 0 || height <= 0)
        return CORFFL_ERR_BAD_SIZE;
    const bool indexed = !direct;
    if (indexed ? !(pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8)
                : !((pixelSize == 16 && cmpCount == 3) || (pixelSize == 32 && (cmpCount == 3 || cmpCount == 4))))
        return CORFFL_ERR_UNSUPPORTED;
    // Rows of R,G,B triples (pack type 2) hold less than the row bytes say;
    // every other row must hold its pixels.
    const bool tripleRows = direct && pixelSize == 32 && packType == 2 && rowBytes >= 8;
    if (rowBytes * 8 < size_t(width) * pixelSize && !tripleRows)
        return CORFFL_ERR_BAD_HEADER;

    int entries = 0;
    if (indexed && pixmap) {
        in.be32();
        const uint16_t flags = in.be16();
        const unsigned count = unsigned(in.be16()) + 1;
        if (!in.ok() || count > 256)
            return CORFFL_ERR_BAD_HEADER;
        for (unsigned i = 0; i < count; ++i) {
            const unsigned value = in.be16();
            const unsigned index = (flags & 0x8000) ? i : value & 0xFF;
            for (int c = 0; c < 3; ++c)
                r.palette[index * 3 + c] = uint8_t(in.be16() >> 8);
        }
        entries = int(count);
    } else if (indexed) {
        // A bitmap: 0 white, 1 black.
        std::memset(r.palette, 255, 3);
        entries = 2;
    }
    in.skip(18); // source and destination rectangles, transfer mode
    if (region) {
        const uint16_t size = in.be16();
        if (size < 2 || !in.skip(size - 2u))
            return CORFFL_ERR_BAD_HEADER;
    }
    if (!in.ok())
        return CORFFL_ERR_BAD_HEADER;
    r.model = indexed ? CORFFL_MODEL_PALETTE : CORFFL_MODEL_RGB;
    // A packed row of n bytes costs at least 2 bytes per 128.
    if (LONG rc = allocate(r, LONG(width), LONG(height), in.left(), 64 * 8); rc != 0)
        return rc;
    r.bits = pixelSize;
    r.bigEndian = true;
    if (hRes >> 16 && vRes >> 16)
        r.dpiX = LONG(hRes >> 16), r.dpiY = LONG(vRes >> 16);

    const bool raw = !packed || rowBytes < 8 || (direct && pixelSize == 32 && packType == 1);
    const bool triples = tripleRows;
    r.compression = raw || triples ? CORFFL_COMP_NONE : CORFFL_COMP_RLE;
    const size_t w = size_t(width);
    const size_t planes = cmpCount == 4 ? 4 : 3;
    // Component planes (pack type 4) short enough to be stored as they are.
    const bool rawPlanes = raw && packed && direct && pixelSize == 32 && packType == 4 && w * planes <= rowBytes;
    const size_t lineBytes = triples ? w * 3 : (direct && pixelSize == 32 && !raw) ? w * planes : rowBytes;
    std::vector<uint8_t> line(std::max(lineBytes, rowBytes));
    for (LONG y = 0; y < r.height; ++y) {
        if (raw || triples) {
            const uint8_t* src = in.take(lineBytes);
            if (!src)
                return CORFFL_ERR_CORRUPT;
            std::memcpy(line.data(), src, lineBytes);
        } else {
            const size_t count = rowBytes > 250 ? in.be16() : in.u8();
            const uint8_t* src = in.take(count);
            if (!src)
                return CORFFL_ERR_CORRUPT;
            Cursor row(src, count);
            const bool ok = direct && pixelSize == 16 ? unpackWords(row, line.data(), w)
                                                      : unpackBits(row, line.data(), lineBytes);
            if (!ok)
                return CORFFL_ERR_CORRUPT;
        }
        uint8_t* d = r.row(y);
        if (indexed) {
            const unsigned perByte = 8 / pixelSize, mask = (1u << pixelSize) - 1;
            for (size_t x = 0; x < w; ++x)
                d[x] = uint8_t((line[x / perByte] >> ((perByte - 1 - x % perByte) * pixelSize)) & mask);
        } else if (pixelSize == 16) {
            for (size_t x = 0; x < w; ++x) {
                const unsigned v = unsigned(line[x * 2] << 8) | line[x * 2 + 1];
                const unsigned c[3] = {(v >> 10) & 31, (v >> 5) & 31, v & 31};
                for (int k = 0; k < 3; ++k)
                    d[x * 3 + k] = uint8_t((c[k] << 3) | (c[k] >> 2));
            }
        } else if (triples) {
            std::memcpy(d, line.data(), w * 3);
        } else if (raw && !rawPlanes) {
            for (size_t x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    d[x * 3 + k] = line[x * 4 + 1 + k];
        } else {
            const size_t first = planes - 3; // the alpha plane comes first
            for (size_t x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    d[x * 3 + k] = line[(first + k) * w + x];
        }
    }
    if (indexed)
        classifyIndexed(r, pixelSize, entries);
    if (direct && cmpCount == 4)
        r.storedForm = CORFFL_FORM_ALPHA;
    return 0;
}

LONG decode(const uint8_t* data, size_t size, const char*, Raster& r)
{
    size_t base = 0;
    if (versionTwoAt(data, size, 512))
        base = 512;
    else if (!versionTwoAt(data, size, 0))
        return size >= 12 && (data[10] == 0x11 || (size >= 524 && data[522] == 0x11)) ? CORFFL_ERR_UNSUPPORTED
                                                                                      : CORFFL_ERR_UNKNOWN_FORMAT;
    Cursor in(data, size, base + 14);
    while (in.ok()) {
        // Opcodes start at even offsets from the picture's start.
        if ((in.pos() - base) & 1)
            in.skip(1);
        const uint16_t op = in.be16();
        if (!in.ok())
            break;
        if (op == 0x00FF)
            return CORFFL_ERR_UNSUPPORTED; // a picture without pixels
        if (op == 0x90 || op == 0x91 || op == 0x98 || op == 0x99 || op == 0x9A || op == 0x9B)
            return decodePixmap(in, op, r);
        if (!skipOpcode(in, op))
            return in.ok() ? CORFFL_ERR_UNSUPPORTED : CORFFL_ERR_CORRUPT;
    }
    return CORFFL_ERR_CORRUPT;
}

LONG canWrite(const CorFflFile& f)
{
    // Indexed pixel maps are always packed: no compression asked means it.
    const bool packed = f.compression == CORFFL_COMP_RLE || f.compression == CORFFL_COMP_NONE;
    switch (f.colorModel) {
    case CORFFL_MODEL_BILEVEL:
        return packed ? 0 : CORFFL_ERR_UNSUPPORTED;
    case CORFFL_MODEL_GREY:
    case CORFFL_MODEL_PALETTE:
    case CORFFL_MODEL_RGB:
        return f.bitsPerSample == 8 && packed ? 0 : CORFFL_ERR_UNSUPPORTED;
    default:
        return CORFFL_ERR_UNSUPPORTED;
    }
}

void rect(Out& out, LONG w, LONG h)
{
    out.be16(0), out.be16(0), out.be16(unsigned(h)), out.be16(unsigned(w));
}

void packedRow(const uint8_t* p, size_t n, size_t rowBytes, Out& out)
{
    if (rowBytes < 8) {
        out.put(p, n);
        return;
    }
    Out row;
    packBits(p, n, row);
    if (rowBytes > 250)
        out.be16(unsigned(row.size()));
    else
        out.u8(unsigned(row.size()));
    out.put(row.bytes.data(), row.size());
}

LONG encode(const Raster& r, const char*, Out& out)
{
    if (r.width > 0x3FFF / 4 && r.model == CORFFL_MODEL_RGB)
        return CORFFL_ERR_BAD_SIZE; // row bytes are 14 bits
    if (r.width > 0x3FFE || r.height > 0x7FFF)
        return CORFFL_ERR_BAD_SIZE;
    const uint32_t hRes = uint32_t(r.dpiX > 0 && r.dpiX < 0x8000 ? r.dpiX : 72) << 16;
    const uint32_t vRes = uint32_t(r.dpiY > 0 && r.dpiY < 0x8000 ? r.dpiY : 72) << 16;
    for (int i = 0; i < 512; ++i)
        out.u8(0);
    out.be16(0); // picture size, set below
    rect(out, r.width, r.height);
    out.be16(0x0011), out.be16(0x02FF);
    out.be16(0x0C00);
    out.be16(0xFFFE), out.be16(0), out.be32(hRes), out.be32(vRes);
    rect(out, r.width, r.height);
    out.be32(0);
    out.be16(0x001E);
    out.be16(0x0001), out.be16(10), rect(out, r.width, r.height);

    const size_t w = size_t(r.width);
    const bool direct = r.model == CORFFL_MODEL_RGB;
    const bool bilevel = r.model == CORFFL_MODEL_BILEVEL;
    size_t rowBytes = direct ? w * 4 : bilevel ? (w + 7) / 8 : w;
    rowBytes += rowBytes & 1;
    // Colour is always written as component planes (pack type 4), packed
    // unless a row is shorter than 8 bytes: readers of other programs take
    // any longer row as packed, whatever the pack type says.
    out.be16(direct ? 0x9A : 0x98);
    if (direct)
        out.be32(0xFF);
    out.be16(unsigned(rowBytes | 0x8000));
    rect(out, r.width, r.height);
    out.be16(0);
    out.be16(direct ? 4 : 0);
    out.be32(0);
    out.be32(hRes), out.be32(vRes);
    out.be16(direct ? 16 : 0);
    out.be16(direct ? 32 : bilevel ? 1 : 8);
    out.be16(direct ? 3 : 1);
    out.be16(direct || !bilevel ? 8 : 1);
    out.be32(0), out.be32(0), out.be32(0);
    if (!direct) {
        const unsigned entries = bilevel ? 2 : 256;
        out.be32(0), out.be16(0), out.be16(entries - 1);
        for (unsigned i = 0; i < entries; ++i) {
            out.be16(i);
            for (int c = 0; c < 3; ++c) {
                const unsigned v = bilevel ? (i ? 0 : 255) : r.model == CORFFL_MODEL_GREY ? i : r.palette[i * 3 + c];
                out.be16(v * 257);
            }
        }
    }
    rect(out, r.width, r.height);
    rect(out, r.width, r.height);
    out.be16(0); // source copy
    std::vector<uint8_t> line(std::max(rowBytes, w * 3));
    for (LONG y = 0; y < r.height; ++y) {
        const uint8_t* s = r.row(y);
        std::fill(line.begin(), line.end(), 0);
        if (bilevel) {
            for (size_t x = 0; x < w; ++x)
                if (!s[x])
                    line[x >> 3] |= uint8_t(0x80 >> (x & 7)); // 1 is black
            packedRow(line.data(), rowBytes, rowBytes, out);
        } else if (!direct) {
            std::memcpy(line.data(), s, w);
            packedRow(line.data(), rowBytes, rowBytes, out);
        } else {
            for (size_t x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    line[k * w + x] = s[x * 3 + k];
            if (rowBytes >= 8)
                packedRow(line.data(), w * 3, rowBytes, out);
            else
                out.put(line.data(), rowBytes);
        }
    }
    if ((out.size() - 512) & 1)
        out.u8(0);
    out.be16(0x00FF);
    const size_t picture = out.size() - 512;
    out.bytes[512] = uint8_t((picture >> 8) & 0xFF);
    out.bytes[513] = uint8_t(picture & 0xFF);
    return 0;
}

} // namespace

const Format kFormat = {probe, decode, canWrite, encode, true};

} // namespace pxf::pict

PXF_MODULE_ENTRY(pxf::pict::kFormat)
