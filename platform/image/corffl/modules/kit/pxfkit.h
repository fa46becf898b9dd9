// The shared frame of the small format modules of CORFFL32 (BMP, TGA, PCX,
// PICT, CUT, PCD, EPS, GIF).
//
// These formats are small and mostly compressed by rows that cannot be
// found without decoding what comes before them, so a module reads the
// whole file into memory on open and decodes the whole image into the
// delivered layout (a `Raster`) at once; rows are then handed out from it,
// top-down.  Writing collects the rows handed in and encodes the file on
// close.  A format supplies only its probe, its decoder and its encoder;
// the frame does the module's entry points, the controls and the limits.
//
// Limits: no file larger than the image memory limit is read, and no image
// is decoded whose delivered bytes exceed that limit, 2 GiB, or what the
// file's bytes can expand to under the format's compression.
#ifndef PXFKIT_H
#define PXFKIT_H

#include "corffl_module.h"
#include "pxflimit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pxf {

// One image in the delivered layout: one byte a sample (bilevel 0 or 255,
// grey, palette indices), colour as R,G,B triples; rows top-down.
struct Raster {
    LONG width = 0;
    LONG height = 0;
    LONG model = CORFFL_MODEL_GREY; // CORFFL_MODEL_BILEVEL, _GREY, _PALETTE or _RGB
    LONG bits = 8;                  // bits per sample as stored in the file
    LONG compression = CORFFL_COMP_NONE;
    LONG dpiX = 0, dpiY = 0; // 0: the file holds no resolution
    LONG storedForm = 0;     // CORFFL_FORM_ bits the delivered rows leave out
    bool bigEndian = false;
    uint8_t palette[768] = {};
    std::vector<uint8_t> pixels;

    int samples() const { return model == CORFFL_MODEL_RGB ? 3 : 1; }
    size_t rowBytes() const { return size_t(width) * size_t(samples()); }
    uint8_t* row(LONG y) { return pixels.data() + size_t(y) * rowBytes(); }
    const uint8_t* row(LONG y) const { return pixels.data() + size_t(y) * rowBytes(); }
};

// Sizes the raster's pixels for width x height of its model, after
// checking the size against the limits and against `storedBytes` (what the
// file holds for the pixels) times `maxExpansion` (the most bytes one stored
// byte can decode to; 0: no such bound).  CORFFL_ERR_BAD_SIZE or
// CORFFL_ERR_CORRUPT when refused.
LONG allocate(Raster& r, LONG width, LONG height, uint64_t storedBytes, uint64_t maxExpansion);

// After an indexed image has been decoded with its palette set: a palette
// that is the full grey ramp of `bits` (or, at one bit, black and white in
// either order) makes the image grey (or bilevel) with its indices replaced
// by their grey values; otherwise it stays a palette image.
void classifyIndexed(Raster& r, int bits, int entries);

// A grey ramp palette of 256 entries.
void greyRamp(uint8_t palette[768]);

// Bounded reading of a byte buffer: every read checks the length, and a
// failed read leaves `ok` false for good.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size, size_t pos = 0)
        : m_data(data)
        , m_size(size)
        , m_pos(pos)
    {
    }
    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t left() const { return m_pos <= m_size ? m_size - m_pos : 0; }
    const uint8_t* here() const { return m_data + m_pos; }
    bool seek(size_t pos);
    bool skip(size_t n);
    uint8_t u8();
    uint16_t le16();
    uint32_t le32();
    uint16_t be16();
    uint32_t be32();
    // The next n bytes, or null (and not ok) when fewer are left.
    const uint8_t* take(size_t n);

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos;
    bool m_ok = true;
};

// Appending little- and big-endian values to an output buffer.
struct Out {
    std::vector<uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(uint8_t(v)); }
    void le16(unsigned v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); }
    void le32(uint32_t v) { le16(v & 0xFFFF), le16(v >> 16); }
    void be16(unsigned v) { u8((v >> 8) & 0xFF), u8(v & 0xFF); }
    void be32(uint32_t v) { be16(v >> 16), be16(v & 0xFFFF); }
    void put(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void text(const std::string& s) { put(s.data(), s.size()); }
    size_t size() const { return bytes.size(); }
};

// PackBits (Apple, TIFF): decodes into exactly `n` bytes from the cursor;
// false when the data end first.  A run that overshoots the row is cut at
// its end.
bool unpackBits(Cursor& in, uint8_t* out, size_t n);
// Encodes n bytes into at most n + (n + 127) / 128.
void packBits(const uint8_t* in, size_t n, Out& out);
// How many bytes from p[i] on equal it (at least 1), at most `limit` and
// none at n or beyond: the run a run-length encoder writes next.
inline size_t runLength(const uint8_t* p, size_t i, size_t n, size_t limit)
{
    size_t run = 1;
    while (i + run < n && run < limit && p[i + run] == p[i])
        ++run;
    return run;
}

// What a format module supplies.
struct Format {
    // Non-zero when the first bytes of a file belong to the format.
    int (*probe)(const unsigned char* head, size_t size);
    // Decodes a whole file; `path` names it, for formats with companion
    // files.  Null when the format cannot be read.
    LONG (*decode)(const uint8_t* data, size_t size, const char* path, Raster& out);
    // Whether the record's model, bits and compression can be written:
    // 0 or CORFFL_ERR_UNSUPPORTED.  Null when the format cannot be written.
    LONG (*canWrite)(const CorFflFile& record);
    // Encodes a raster whose pixels are all given; `path` is the file being
    // written (the library's temporary file).
    LONG (*encode)(const Raster& in, const char* path, Out& out);
    bool keepsResolution; // the files store a resolution
};

// Whether the record's model is one of 8 bits a sample the format writes:
// bilevel, grey, palette and, with `colour`, RGB.  0 or
// CORFFL_ERR_UNSUPPORTED.
LONG eightBitModel(const CorFflFile& record, bool colour);
// A writer's first checks: the compression asked is `compression` or none
// (a format that always compresses takes none to mean its own), and, when
// `largestSide` is above 0, neither side is larger: 0,
// CORFFL_ERR_UNSUPPORTED or CORFFL_ERR_BAD_SIZE.
inline LONG checkCompression(const CorFflFile& record, LONG compression, LONG largestSide = 0)
{
    if (record.compression != compression && record.compression != CORFFL_COMP_NONE)
        return CORFFL_ERR_UNSUPPORTED;
    if (largestSide > 0 && (record.width > largestSide || record.height > largestSide))
        return CORFFL_ERR_BAD_SIZE;
    return 0;
}

// The module entry points on a format.
LONG openFile(const Format& format, CorFflFile* file, const char* path, LONG mode, void** state);
const CorFflModuleApi* moduleApi(const Format& format, LONG (*open)(CorFflFile*, const char*, LONG, void**));

// Reads a whole file into memory, within the limit.
LONG readWholeFile(const char* path, std::vector<uint8_t>& out);
// Writes bytes to a path atomically: a temporary file beside it renamed
// over it.  For companion files; the image file itself is written by the
// library's own temporary file.
LONG writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
// The file a temporary name of the library's atomic write stands for
// (".<name>.<pid>.<token>.part" beside it), or the path itself.
std::string targetOfTemporary(const std::string& path);

} // namespace pxf

// Defines CorFflModuleEntry for a module whose format is `format`.
#define PXF_MODULE_ENTRY(format)                                                                                       \
    namespace {                                                                                                        \
    LONG pxfOpenEntry(CorFflFile* file, const char* path, LONG mode, void** state)                                     \
    {                                                                                                                  \
        return pxf::openFile(format, file, path, mode, state);                                                         \
    }                                                                                                                  \
    }                                                                                                                  \
    VT_EXPORT const CorFflModuleApi* CorFflModuleEntry(void)                                                           \
    {                                                                                                                  \
        return pxf::moduleApi(format, pxfOpenEntry);                                                                   \
    }

#endif
