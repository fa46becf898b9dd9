// Dr. Halo CUT, with its palette file.
//
//   CUT: u16 width, u16 height, u16 reserved (0), then per row a u16 count
//     of the row's bytes and the row: packets of a byte n, n = 0 ends the
//     row, bit 7 set: the next byte repeated n & 127 times, else n bytes as
//     they are.  Pixels are 8-bit indices.
//   PAL (same name, extension .pal, beside the CUT): a 40-byte header
//     ("AH", u16 version, u16 size, u8 file type 10, u8 sub-type 0,
//     u16 board, u16 graphics mode, u16 highest index, u16 highest R, G and
//     B value, 20-byte name), then R, G, B entries of u16 each, scaled to the
//     highest values, in 512-byte blocks that no entry straddles.
//
// Without a palette file the indices are grey levels.  Written: grey (no
// palette file) and palette (with one, beside the target).
#include "cut.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pxf::cut {
namespace {

// No signature: nothing to probe by.
int probe(const unsigned char*, size_t)
{
    return 0;
}

// A path without its extension: the palette file beside a CUT file has
// the extension .pal in any case.
std::string stemOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const std::string stem
        = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
    return stem;
}

bool readPalette(const std::string& cutPath, uint8_t palette[768], int& entries)
{
    const std::string stem = stemOf(cutPath);
    for (const char* ext : {".pal", ".PAL", ".Pal"}) {
        std::vector<uint8_t> bytes;
        struct stat st { };
        const std::string path = stem + ext;
        if (::stat(path.c_str(), &st) != 0 || st.st_size > 64 * 1024)
            continue;
        if (readWholeFile(path.c_str(), bytes) != 0)
            continue;
        Cursor in(bytes.data(), bytes.size());
        if (in.u8() != 'A' || in.u8() != 'H')
            return false;
        in.skip(4);
        const uint8_t type = in.u8();
        in.skip(5);
        const unsigned highest = in.le16();
        unsigned maxima[3] = {in.le16(), in.le16(), in.le16()};
        if (!in.ok() || type != 10 || highest > 255)
            return false;
        in.seek(40);
        std::memset(palette, 0, 768);
        entries = int(highest) + 1;
        for (int i = 0; i < entries; ++i) {
            if ((in.pos() % 512) + 6 > 512)
                in.seek((in.pos() / 512 + 1) * 512);
            for (int c = 0; c < 3; ++c) {
                const unsigned v = in.le16();
                const unsigned most = maxima[c] ? maxima[c] : 255;
                palette[i * 3 + c] = uint8_t(std::min(v, most) * 255 / most);
            }
            if (!in.ok())
                return false;
        }
        return true;
    }
    return false;
}

LONG decode(const uint8_t* data, size_t size, const char* path, Raster& r)
{
    Cursor in(data, size);
    const uint16_t width = in.le16(), height = in.le16();
    in.le16();
    if (!in.ok())
        return CORFFL_ERR_BAD_HEADER;
    r.model = CORFFL_MODEL_GREY;
    // A packet of two bytes gives at most 127 pixels; each row costs two
    // bytes of count at least.
    if (LONG rc = allocate(r, width, height, in.left(), 127); rc != 0)
        return rc;
    r.compression = CORFFL_COMP_RLE;
    for (LONG y = 0; y < r.height; ++y) {
        const uint16_t count = in.le16();
        const uint8_t* bytes = in.take(count);
        if (!bytes)
            return CORFFL_ERR_CORRUPT;
        Cursor row(bytes, count);
        uint8_t* d = r.row(y);
        LONG x = 0;
        while (row.left() > 0) {
            const uint8_t n = row.u8();
            if (n == 0)
                break;
            const unsigned len = n & 0x7F;
            if (n & 0x80) {
                const uint8_t v = row.u8();
                for (unsigned i = 0; i < len && x < r.width; ++i)
                    d[x++] = v;
            } else {
                const uint8_t* src = row.take(len);
                if (!src)
                    return CORFFL_ERR_CORRUPT;
                for (unsigned i = 0; i < len && x < r.width; ++i)
                    d[x++] = src[i];
            }
            if (!row.ok())
                return CORFFL_ERR_CORRUPT;
        }
    }
    int entries = 0;
    if (path && readPalette(path, r.palette, entries))
        classifyIndexed(r, 8, entries);
    return 0;
}

LONG canWrite(const CorFflFile& f)
{
    // CUT rows are always run-length encoded: no compression asked means it.
    if (const LONG status = checkCompression(f, CORFFL_COMP_RLE, 0xFFFF))
        return status;
    return (f.colorModel == CORFFL_MODEL_GREY || f.colorModel == CORFFL_MODEL_PALETTE) && f.bitsPerSample == 8
        ? 0
        : CORFFL_ERR_UNSUPPORTED;
}

std::vector<uint8_t> paletteFile(const uint8_t palette[768])
{
    Out out;
    out.u8('A'), out.u8('H');
    out.le16(0xE3), out.le16(0);
    out.u8(10), out.u8(0);
    out.le16(0), out.le16(0);
    out.le16(255);
    out.le16(255), out.le16(255), out.le16(255);
    char name[20] = "Dr. Halo";
    out.put(name, sizeof name);
    for (int i = 0; i < 256; ++i) {
        if ((out.size() % 512) + 6 > 512)
            while (out.size() % 512)
                out.u8(0);
        for (int c = 0; c < 3; ++c)
            out.le16(palette[i * 3 + c]);
    }
    while (out.size() % 512)
        out.u8(0);
    return out.bytes;
}

LONG encode(const Raster& r, const char* path, Out& out)
{
    out.le16(unsigned(r.width)), out.le16(unsigned(r.height)), out.le16(0);
    const size_t w = size_t(r.width);
    for (LONG y = 0; y < r.height; ++y) {
        const uint8_t* p = r.row(y);
        Out row;
        size_t i = 0;
        while (i < w) {
            const size_t run = runLength(p, i, w, 127);
            if (run >= 3) {
                row.u8(unsigned(0x80 | run)), row.u8(p[i]);
                i += run;
                continue;
            }
            size_t lit = 1;
            while (i + lit < w && lit < 127
                && !(i + lit + 2 < w && p[i + lit] == p[i + lit + 1] && p[i + lit] == p[i + lit + 2]))
                ++lit;
            row.u8(unsigned(lit));
            row.put(p + i, lit);
            i += lit;
        }
        row.u8(0);
        if (row.size() > 0xFFFF)
            return CORFFL_ERR_BAD_SIZE;
        out.le16(unsigned(row.size()));
        out.put(row.bytes.data(), row.size());
    }
    if (path) {
        // The palette file goes beside the file this write will become; a
        // grey file must not keep the palette of the file it replaces, or
        // it would read back in that palette's colours.
        const std::string stem = stemOf(targetOfTemporary(path));
        if (r.model == CORFFL_MODEL_PALETTE) {
            if (LONG rc = writeFileAtomically(stem + ".pal", paletteFile(r.palette)); rc != 0)
                return rc;
        } else {
            for (const char* ext : {".pal", ".PAL", ".Pal"})
                ::unlink((stem + ext).c_str());
        }
    }
    return 0;
}

} // namespace

const Format kFormat = {probe, decode, canWrite, encode, false};

} // namespace pxf::cut

PXF_MODULE_ENTRY(pxf::cut::kFormat)
