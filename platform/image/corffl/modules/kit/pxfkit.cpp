// The shared frame of the small format modules: whole-file reading, the
// raster, the entry points and the controls.
#include "pxfkit.h"

#include "corimg.h"
#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace pxf {

// Sizes the raster for a decoder and clears it. The model must be set before the call, because it
// decides between 3 bytes a pixel and 1. On an error the raster is left as it was.
LONG allocate(Raster& r, LONG width, LONG height, uint64_t storedBytes, uint64_t maxExpansion)
{
    if (width <= 0 || height <= 0)
        return CORFFL_ERR_BAD_SIZE;
    // The 64-bit factors matter: two 31-bit sizes times 3 still stay below 2^64, so the limit
    // check sees the true product.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(r.model == CORFFL_MODEL_RGB ? 3 : 1);
    if (bytes > byteLimit())
        return CORFFL_ERR_BAD_SIZE;
    // A header that declares more pixels than its data can hold is damaged:
    // refuse it before the memory is taken.
    if (maxExpansion && bytes / maxExpansion > storedBytes)
        return CORFFL_ERR_CORRUPT;
    r.width = width;
    r.height = height;
    r.pixels.assign(size_t(bytes), 0);
    return 0;
}

void greyRamp(uint8_t palette[768])
{
    for (int i = 0; i < 256; ++i)
        palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = uint8_t(i);
}

// Turns an indexed raster into grey or bilevel when its palette allows it, replacing each index by
// its grey value. Otherwise the raster stays a palette image with its indices untouched. It must
// run after the pixels and palette are filled.
void classifyIndexed(Raster& r, int bits, int entries)
{
    r.model = CORFFL_MODEL_PALETTE;
    if (bits < 1 || bits > 8)
        return;
    // A palette with fewer or more entries than the bit depth can index stays a palette, even if
    // all its entries are grey.
    const int levels = 1 << bits;
    if (entries != levels)
        return;
    const uint8_t* p = r.palette;
    for (int i = 0; i < levels; ++i)
        if (p[i * 3] != p[i * 3 + 1] || p[i * 3] != p[i * 3 + 2])
            return;
    bool ramp = true;
    // The ramp must spread evenly from 0 to 255: for 2 bits that is 0, 85, 170, 255. Other grey
    // palettes keep their indices, since turning them into grey would lose the palette's order.
    for (int i = 0; i < levels && ramp; ++i)
        ramp = p[i * 3] == uint8_t(i * 255 / (levels - 1));
    // One-bit images may also run from white to black; the lookup below then swaps the values, so
    // 255 still means white in the raster.
    const bool blackWhite = bits == 1 && ((p[0] == 0 && p[3] == 255) || (p[0] == 255 && p[3] == 0));
    if (!ramp && !blackWhite)
        return;
    for (uint8_t& v : r.pixels)
        v = p[v * 3];
    r.model = bits == 1 ? CORFFL_MODEL_BILEVEL : CORFFL_MODEL_GREY;
    std::memset(r.palette, 0, sizeof r.palette);
}

// ---------------------------------------------------------------- cursor

bool Cursor::seek(size_t pos)
{
    if (pos > m_size) {
        m_ok = false;
        return false;
    }
    m_pos = pos;
    return m_ok;
}

bool Cursor::skip(size_t n)
{
    // Comparing with what is left, instead of adding n to the position, keeps a huge n from
    // wrapping around.
    if (n > left()) {
        m_ok = false;
        m_pos = m_size;
        return false;
    }
    m_pos += n;
    return m_ok;
}

// Hands out a pointer into the input without copying, so it lives only as long as that buffer. The
// number readers below all go through here: after one failure they return 0, so a decoder can read
// several fields and check ok() once.
const uint8_t* Cursor::take(size_t n)
{
    if (!m_ok || n > left()) {
        m_ok = false;
        m_pos = m_size;
        return nullptr;
    }
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
}

uint8_t Cursor::u8()
{
    const uint8_t* p = take(1);
    return p ? p[0] : 0;
}

uint16_t Cursor::le16()
{
    const uint8_t* p = take(2);
    return p ? uint16_t(p[0] | (p[1] << 8)) : 0;
}

uint32_t Cursor::le32()
{
    const uint8_t* p = take(4);
    // Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return p ? uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24) : 0;
}

uint16_t Cursor::be16()
{
    const uint8_t* p = take(2);
    return p ? uint16_t((p[0] << 8) | p[1]) : 0;
}

uint32_t Cursor::be32()
{
    const uint8_t* p = take(4);
    return p ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]) : 0;
}

// ---------------------------------------------------------------- PackBits

// A count byte n: 0..127 copies the next n + 1 bytes, 129..255 repeats the
// next byte 257 - n times, 128 is nothing.
bool unpackBits(Cursor& in, uint8_t* out, size_t n)
{
    // Fills exactly n bytes or returns false when the input runs out, with the output then partly
    // written. For example FE 07 gives three bytes of 7, as 257 - 254 = 3.
    size_t done = 0;
    while (done < n) {
        const uint8_t c = in.u8();
        if (!in.ok())
            return false;
        if (c < 128) {
            const size_t count = size_t(c) + 1;
            const uint8_t* src = in.take(count);
            if (!src)
                return false;
            // A count that reaches past n is cut for the output, but its source bytes are all
            // consumed, so the cursor stands at the next count byte.
            const size_t use = std::min(count, n - done);
            std::memcpy(out + done, src, use);
            done += use;
        } else if (c > 128) {
            const size_t count = 257 - size_t(c);
            const uint8_t v = in.u8();
            if (!in.ok())
                return false;
            const size_t use = std::min(count, n - done);
            std::memset(out + done, v, use);
            done += use;
        }
    }
    return true;
}

// Only runs of three or more are repeated: a pair costs as much either way,
// and breaking literals at pairs would let a row grow past n + n / 128,
// which formats that count a row's bytes in one byte rely on.
void packBits(const uint8_t* in, size_t n, Out& out)
{
    // Capping runs at 128 keeps the count byte at 129 or above; a run of 200 goes out as 128 and
    // then 72. The input 5 5 5 9 9 becomes FE 05 01 09 09: a run of three, then a literal of two.
    auto runAt = [&](size_t i) { return runLength(in, i, n, 128); };
    size_t i = 0;
    while (i < n) {
        const size_t run = runAt(i);
        if (run >= 3) {
            out.u8(unsigned(257 - run));
            out.u8(in[i]);
            i += run;
            continue;
        }
        // A literal stretch up to the next run of three.
        size_t lit = 1;
        while (i + lit < n && lit < 128 && runAt(i + lit) < 3)
            ++lit;
        out.u8(lit - 1);
        out.put(in + i, lit);
        i += lit;
    }
}

// ---------------------------------------------------------------- files

LONG eightBitModel(const CorFflFile& record, bool colour)
{
    switch (record.colorModel) {
    case CORFFL_MODEL_BILEVEL:
        return 0;
    case CORFFL_MODEL_RGB:
        if (!colour)
            return CORFFL_ERR_UNSUPPORTED;
        [[fallthrough]];
    case CORFFL_MODEL_GREY:
    case CORFFL_MODEL_PALETTE:
        return record.bitsPerSample == 8 ? 0 : CORFFL_ERR_UNSUPPORTED;
    default:
        return CORFFL_ERR_UNSUPPORTED;
    }
}

LONG readWholeFile(const char* path, std::vector<uint8_t>& out)
{
    // The byte limit applies to the file as well as to the raster, so an oversized file is refused
    // as a bad size. A null path is treated as an empty one.
    std::string bytes;
    switch (vtbase::readRegularFile(path ? path : "", bytes, byteLimit())) {
    case 0:
        break;
    case ENOENT:
        return CORFFL_ERR_NOT_FOUND;
    case vtbase::kFileTooLarge:
        return CORFFL_ERR_BAD_SIZE;
    case EIO:
        return CORFFL_ERR_READ;
    default: // a folder, a device or a pipe among them
        return CORFFL_ERR_OPEN;
    }
    out.assign(bytes.begin(), bytes.end());
    return 0;
}

LONG writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    vtbase::SafeFile out;
    if (out.open(path) != 0)
        return CORFFL_ERR_OPEN;
    out.write(bytes.data(), bytes.size());
    return out.commit() == 0 ? 0 : CORFFL_ERR_WRITE;
}

// Recovers the final name from a temporary one: "/a/.pic.gif.x1.77.part" gives "/a/pic.gif". A
// path that does not have this shape comes back unchanged, so ordinary paths can be passed too.
std::string targetOfTemporary(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string suffix = ".part";
    if (name.size() < 2 + suffix.size() || name[0] != '.'
        || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return path;
    name = name.substr(1, name.size() - 1 - suffix.size());
    // Drop ".<token>" and ".<pid>".
    for (int i = 0; i < 2; ++i) {
        // A missing dot, or one at the very start, means there is no name left in front of the
        // parts to drop, as in ".pic.gif.part".
        const size_t dot = name.find_last_of('.');
        if (dot == std::string::npos || dot == 0)
            return path;
        name.resize(dot);
    }
    return folder + name;
}

// ---------------------------------------------------------------- module

namespace {

// One open image. When reading, the raster is complete from the moment of opening; when writing,
// it gathers rows and is encoded at close. nextRow counts the rows delivered or taken so far.
struct FileState {
    const Format* format = nullptr;
    bool writing = false;
    Raster raster;
    LONG nextRow = 0;
    std::string path;
    // Stays -1 until the caller picks a layout; bilevel rows are then expected as packed bits.
    LONG writeLayout = -1;
    bool paletteGiven = false;
};

FileState* stateOf(void* state)
{
    return static_cast<FileState*>(state);
}

// Bytes of one row as the caller hands it when writing.
size_t inputRowBytes(const FileState& f)
{
    const Raster& r = f.raster;
    // A bilevel row 10 pixels wide is 2 bytes packed, but 10 bytes in the byte layout.
    if (r.model == CORFFL_MODEL_BILEVEL && f.writeLayout != CORFFL_LAYOUT_BILEVEL_BYTES)
        return (size_t(r.width) + 7) / 8;
    return r.rowBytes();
}

LONG closeEntry(void* state, int discard)
{
    // Takes ownership back from the handle, so the state is freed on every way out, errors
    // included.
    std::unique_ptr<FileState> f(stateOf(state));
    if (!f)
        return CORFFL_ERR_PARAMETER;
    if (!f->writing || discard)
        return 0;
    if (f->nextRow != f->raster.height)
        return CORFFL_ERR_WRITE; // a file with rows missing is not written
    Out out;
    if (LONG rc = f->format->encode(f->raster, f->path.c_str(), out); rc != 0)
        return rc;
    std::FILE* file = std::fopen(f->path.c_str(), "wb");
    if (!file)
        return CORFFL_ERR_OPEN;
    const bool ok = std::fwrite(out.bytes.data(), 1, out.bytes.size(), file) == out.bytes.size();
    if (std::fclose(file) != 0 || !ok)
        return CORFFL_ERR_WRITE;
    return 0;
}

LONG readRowsEntry(void* state, CorFflFile*, void* buffer, LONG rows)
{
    FileState* f = stateOf(state);
    if (f->writing)
        return CORFFL_ERR_PARAMETER;
    // The sum is made in 64 bits so that it cannot overflow. A request past the end delivers
    // nothing: at row 8 of 10, asking for 3 rows fails and the position stays at 8.
    if (int64_t(f->nextRow) + rows > f->raster.height)
        return CORFFL_ERR_READ;
    const size_t bytes = f->raster.rowBytes() * size_t(rows);
    std::memcpy(buffer, f->raster.row(f->nextRow), bytes);
    f->nextRow += rows;
    return 0;
}

LONG writeRowsEntry(void* state, CorFflFile*, const void* buffer, LONG rows)
{
    FileState* f = stateOf(state);
    if (!f->writing)
        return CORFFL_ERR_PARAMETER;
    Raster& r = f->raster;
    if (int64_t(f->nextRow) + rows > r.height)
        return CORFFL_ERR_PARAMETER;
    // The pixels are only allocated with the first rows, so opening for writing costs no image
    // memory.
    if (r.pixels.empty())
        r.pixels.assign(r.rowBytes() * size_t(r.height), 0);
    const auto* in = static_cast<const uint8_t*>(buffer);
    const size_t inBytes = inputRowBytes(*f);
    // The caller's rows and the raster's rows can differ in length, so each pointer advances by
    // its own row size. Bilevel pixels are widened to a byte each, 0 or 255, the form reading
    // delivers as well.
    for (LONG i = 0; i < rows; ++i, in += inBytes) {
        uint8_t* dst = r.row(f->nextRow++);
        if (r.model != CORFFL_MODEL_BILEVEL) {
            std::memcpy(dst, in, inBytes);
        } else if (f->writeLayout == CORFFL_LAYOUT_BILEVEL_BYTES) {
            for (LONG x = 0; x < r.width; ++x)
                dst[x] = in[x] ? 255 : 0;
        } else {
            // Packed bits, most significant first, 1 = white.
            for (LONG x = 0; x < r.width; ++x)
                dst[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return 0;
}

LONG seekRowEntry(void* state, CorFflFile*, LONG row)
{
    FileState* f = stateOf(state);
    if (f->writing || row >= f->raster.height)
        return CORFFL_ERR_SEEK;
    f->nextRow = row;
    return 0;
}

LONG controlEntry(void* state, CorFflFile*, LONG code, LONG index, LONG parameter, void* data)
{
    FileState* f = stateOf(state);
    Raster& r = f->raster;
    switch (code) {
    case CORFFL_CTL_ROW_BYTES:
        // When writing a bilevel image the answer depends on the layout, so it changes once a
        // layout is chosen.
        return CorFflAnswerLong(data, static_cast<LONG>(f->writing ? inputRowBytes(*f) : r.rowBytes()));
    case CORFFL_CTL_PALETTE:
        if (!data)
            return CORFFL_ERR_PARAMETER;
        if (r.model != CORFFL_MODEL_PALETTE)
            return CORFFL_ERR_UNSUPPORTED;
        // The palette is 256 RGB triples in either direction. The encoder runs at close, so a
        // palette given after the rows still counts.
        if (f->writing)
            std::memcpy(r.palette, data, 768);
        else
            std::memcpy(data, r.palette, 768);
        return 0;
    case CORFFL_CTL_LAYOUT:
        if (index < CORFFL_LAYOUT_FLOAT || index > CORFFL_LAYOUT_BILEVEL_BYTES)
            return CORFFL_ERR_PARAMETER;
        // For reading the layout is only checked for range and not stored; the rows keep the
        // raster's own form.
        if (f->writing) {
            if (f->nextRow > 0)
                return CORFFL_ERR_PARAMETER; // the rows already taken had another layout
            f->writeLayout = index;
        }
        return 0;
    case CORFFL_CTL_RESOLUTION: {
        if (!data || (index != 1 && index != 2))
            return CORFFL_ERR_PARAMETER;
        // Index 1 is horizontal and 2 vertical. The reference goes into the raster itself, which
        // is how a value set here reaches the encoder.
        LONG& dpi = index == 1 ? r.dpiX : r.dpiY;
        if (f->writing) {
            if (!f->format->keepsResolution)
                return CORFFL_ERR_UNSUPPORTED;
            const LONG value = *static_cast<const LONG*>(data);
            if (value <= 0)
                return CORFFL_ERR_PARAMETER;
            dpi = value;
            return 0;
        }
        // A value of zero or less means the decoder found no resolution to report.
        if (dpi <= 0)
            return CORFFL_ERR_UNSUPPORTED;
        *static_cast<LONG*>(data) = dpi;
        return 0;
    }
    case CORFFL_CTL_IMAGE_COUNT:
    case CORFFL_CTL_SELECT_IMAGE:
        return CorFflOneImageControl(code, f->writing, index, parameter, data);
    case CORFFL_CTL_STORED_FORM:
        if (!data)
            return CORFFL_ERR_PARAMETER;
        if (f->writing)
            return CORFFL_ERR_UNSUPPORTED;
        *static_cast<LONG*>(data) = r.storedForm;
        return 0;
    case CORFFL_CTL_FLOAT_SAMPLES:
        if (f->writing)
            return CORFFL_ERR_UNSUPPORTED;
        return CorFflAnswerLong(data, 0);
    case CORFFL_CTL_BIG_ENDIAN:
        return CorFflAnswerLong(data, r.bigEndian ? 1 : 0);
    default:
        return CORFFL_ERR_UNSUPPORTED;
    }
}

} // namespace

// Reading decodes the whole file here, and writing only checks and records the request, leaving
// the output for closeEntry. The state passes to the caller on success alone; on an error the
// unique_ptr frees it.
LONG openFile(const Format& format, CorFflFile* file, const char* path, LONG mode, void** state)
{
    auto f = std::make_unique<FileState>();
    // Only the address is kept, so the format must outlive every open file; a namespace-level
    // constant does.
    f->format = &format;
    f->writing = mode == CORFFL_WRITE;
    f->path = path;
    Raster& r = f->raster;
    if (f->writing) {
        if (!format.encode || !format.canWrite)
            return CORFFL_ERR_UNSUPPORTED;
        if (file->width <= 0 || file->height <= 0)
            return CORFFL_ERR_BAD_SIZE;
        if (LONG rc = format.canWrite(*file); rc != 0)
            return rc;
        r.model = file->colorModel;
        r.bits = file->bitsPerSample;
        r.compression = file->compression;
        // The model must already be set, as samples() depends on it. Bilevel is counted at its
        // unpacked size, a byte a pixel, because that is what the raster will hold.
        const uint64_t bytes = uint64_t(file->width) * uint64_t(file->height) * uint64_t(r.samples());
        if (bytes > byteLimit())
            return CORFFL_ERR_BAD_SIZE;
        r.width = file->width;
        r.height = file->height;
        if (r.model == CORFFL_MODEL_PALETTE)
            greyRamp(r.palette); // until the caller gives the palette
        file->rowOrder = 0;
        *state = f.release();
        return 0;
    }
    if (!format.decode)
        return CORFFL_ERR_UNSUPPORTED;
    std::vector<uint8_t> bytes;
    if (LONG rc = readWholeFile(path, bytes); rc != 0)
        return rc;
    if (LONG rc = format.decode(bytes.data(), bytes.size(), path, r); rc != 0)
        return rc;
    file->width = r.width;
    file->height = r.height;
    file->colorModel = r.model;
    // Bilevel is reported as 1 bit a sample although its rows are delivered as a byte a pixel, so
    // callers should size buffers by the row-bytes control.
    file->bitsPerSample = r.model == CORFFL_MODEL_BILEVEL ? 1 : 8;
    file->compression = r.compression;
    file->option = r.compression;
    file->rowOrder = 0;
    file->samplesPerPixel = r.samples();
    *state = f.release();
    return 0;
}

const CorFflModuleApi* moduleApi(const Format& format, LONG (*open)(CorFflFile*, const char*, LONG, void**))
{
    // The table is filled on the first call and stays valid for the life of the module. Only probe
    // and open differ between formats; the other entries find theirs through the file state.
    static const CorFflModuleApi api = {
        CORFFL_MODULE_VERSION,
        format.probe,
        open,
        closeEntry,
        readRowsEntry,
        writeRowsEntry,
        seekRowEntry,
        controlEntry,
    };
    return &api;
}

} // namespace pxf
