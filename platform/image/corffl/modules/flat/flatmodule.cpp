// The flat (raw) format module of CORFFL32: image files without a header
// of their own, laid out by a descriptor file.
//
// A descriptor holds one or more blocks, one per layout:
//
//   # Kestrane Systems Flat File Descriptor
//   PXFCL_GRAY {                 class: PXFCL_BILEVEL, _GRAY, _PALETTE, _RGB
//       bits: 16                 bits per sample
//       width: @4=ishort         a fixed value ("width: 512"), or a value
//       height: 512              read at a byte offset as byte, sshort,
//       start_offset: 1024       slong (most significant byte first),
//       datatype: lsb_msb        ishort or ilong (least first)
//       line_offset: width*2     bytes of one row: + - * / ( ) on width
//       bit_offset: 3            first bit of each bilevel row
//       palette: 256             offset of 768 bytes of R,G,B (palette class)
//   }
//
// Samples above 8 bits are in the byte order of "datatype" (msb_lsb when
// absent); 12-bit samples are 16-bit words unless the row is too short for
// them, then packed two in three bytes.  32-bit grey samples are IEEE
// floats.  Reading takes the first block whose layout fills the file
// exactly, else the first that fits in it; writing takes the block of the
// record's class and bits.  Every value read from a file is checked
// against the file's length before it is used.
#include "corffl_module.h"
#include "../kit/pxflimit.h"

#include "corimg.h"
#include "vtbase/file.h"
#include "vtbase/text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A descriptor holds a few lines per layout: 1 MB is far more than any.
constexpr size_t kMaxDescriptorBytes = 1 << 20;

using pxf::byteLimit;
using vtbase::trim;

enum class Cls { Bilevel, Grey, Palette, Rgb };

// One item: a fixed value, or a value read from the file.
struct Item {
    bool present = false;
    bool fromFile = false;
    int64_t value = 0;
    int64_t offset = 0;
    int width = 2;         // bytes read from the file
    bool bigEndian = true; // sshort, slong
};

struct Block {
    Cls cls = Cls::Grey;
    int bits = 8;
    Item width, height, startOffset, bitOffset, palette;
    bool lsbFirst = false;
    std::string lineOffset; // formula on width; empty: the class's natural row
};

bool parseItem(const std::string& text, Item& item)
{
    const std::string t = trim(text);
    if (t.empty())
        return false;
    item.present = true;
    if (t[0] != '@') {
        char* end = nullptr;
        item.value = std::strtoll(t.c_str(), &end, 10);
        return end && trim(end).empty();
    }
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    item.fromFile = true;
    char* end = nullptr;
    item.offset = std::strtoll(t.c_str() + 1, &end, 10);
    if (item.offset < 0)
        return false;
    const std::string type = trim(t.substr(eq + 1));
    if (type == "byte")
        item.width = 1;
    else if (type == "sshort" || type == "ishort")
        item.width = 2;
    else if (type == "slong" || type == "ilong")
        item.width = 4;
    else
        return false;
    item.bigEndian = type[0] == 's';
    return true;
}

// The blocks of a descriptor text; empty when it holds none that parse.
std::vector<Block> parseDescriptor(const std::string& text)
{
    std::vector<Block> blocks;
    std::istringstream in(text);
    std::string line;
    std::optional<Block> open;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        if (!open) {
            const size_t brace = t.find('{');
            if (brace == std::string::npos)
                continue;
            const std::string name = trim(t.substr(0, brace));
            Block b;
            if (name == "PXFCL_BILEVEL") {
                b.cls = Cls::Bilevel;
                b.bits = 1;
            } else if (name == "PXFCL_GRAY") {
                b.cls = Cls::Grey;
            } else if (name == "PXFCL_PALETTE") {
                b.cls = Cls::Palette;
            } else if (name == "PXFCL_RGB") {
                b.cls = Cls::Rgb;
            } else {
                continue;
            }
            open = b;
            continue;
        }
        if (t[0] == '}') {
            blocks.push_back(*open);
            open.reset();
            continue;
        }
        const size_t colon = t.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = trim(t.substr(0, colon)), value = t.substr(colon + 1);
        Block& b = *open;
        bool ok = true;
        if (key == "bits")
            ok = (b.bits = std::atoi(trim(value).c_str())) > 0;
        else if (key == "width")
            ok = parseItem(value, b.width);
        else if (key == "height")
            ok = parseItem(value, b.height);
        else if (key == "start_offset")
            ok = parseItem(value, b.startOffset);
        else if (key == "bit_offset")
            ok = parseItem(value, b.bitOffset);
        else if (key == "palette")
            ok = parseItem(value, b.palette);
        else if (key == "datatype")
            b.lsbFirst = trim(value) == "lsb_msb";
        else if (key == "line_offset")
            b.lineOffset = trim(value);
        if (!ok) {
            open.reset(); // a block with a broken item is not used
            continue;
        }
    }
    return blocks;
}

// ---- row-length formulas: expr -> term {(+|-) term}; term -> factor
// {(*|/) factor}; factor -> number | "width" | ( expr ).  Any overflow,
// division by zero or stray character makes the formula invalid.
struct Formula {
    const std::string& s;
    size_t pos;
    int64_t width;
    bool ok;

    void skip()
    {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
            ++pos;
    }
    int64_t factor(int depth)
    {
        skip();
        if (depth > 32 || pos >= s.size()) {
            ok = false;
            return 0;
        }
        if (s[pos] == '(') {
            ++pos;
            const int64_t v = expr(depth + 1);
            skip();
            if (pos >= s.size() || s[pos] != ')')
                ok = false;
            ++pos;
            return v;
        }
        if (s.compare(pos, 5, "width") == 0) {
            pos += 5;
            return width;
        }
        if (!std::isdigit(static_cast<unsigned char>(s[pos]))) {
            ok = false;
            return 0;
        }
        int64_t v = 0;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
            v = v * 10 + (s[pos++] - '0');
            if (v > (int64_t(1) << 40)) {
                ok = false;
                return 0;
            }
        }
        return v;
    }
    // The operands `next` reads, joined left to right by the operators a
    // and b: join(v, op, r) makes v of v op r.
    template<class Next, class Join> int64_t chain(char a, char b, Next next, Join join)
    {
        int64_t v = next();
        for (;;) {
            skip();
            if (!ok || pos >= s.size() || (s[pos] != a && s[pos] != b))
                return v;
            const char op = s[pos++];
            const int64_t r = next();
            join(v, op, r);
        }
    }
    int64_t term(int depth)
    {
        return chain(
            '*', '/', [&] { return factor(depth); },
            [&](int64_t& v, char op, int64_t r) {
                if (op == '*') {
                    if (__builtin_mul_overflow(v, r, &v) || v > (int64_t(1) << 40))
                        ok = false;
                } else if (r == 0) {
                    ok = false;
                } else {
                    v /= r;
                }
            });
    }
    int64_t expr(int depth)
    {
        return chain(
            '+', '-', [&] { return term(depth); },
            [](int64_t& v, char op, int64_t r) { v = op == '+' ? v + r : v - r; });
    }
};

// Bytes of one row, or -1 when the formula is invalid.
int64_t rowLength(const Block& b, int64_t width)
{
    if (b.lineOffset.empty()) {
        switch (b.cls) {
        case Cls::Bilevel:
            return (width + 7) / 8;
        case Cls::Rgb:
            return width * 3 * (b.bits > 8 ? 2 : 1);
        default:
            return width * (b.bits <= 8 ? 1 : b.bits <= 16 ? 2 : 4);
        }
    }
    Formula f {b.lineOffset, 0, width, true};
    const int64_t v = f.expr(0);
    f.skip();
    return f.ok && f.pos == b.lineOffset.size() && v > 0 ? v : -1;
}

struct FlatFile {
    bool writing = false;
    FILE* fp = nullptr;
    uint64_t fileSize = 0;
    Block block;
    int64_t width = 0, height = 0, start = 0, line = 0;
    int bitOffset = 0;
    bool packed12 = false;
    size_t rowBytes = 0; // delivered or taken
    int64_t nextRow = 0;
    std::vector<uint8_t> row;
    std::vector<uint8_t> palette; // 768 bytes when read or given
    // writing
    int64_t rowsWritten = 0;
    bool headerWritten = false;
    bool bilevelBytes = false; // rows handed in one byte a pixel

    ~FlatFile()
    {
        if (fp)
            std::fclose(fp);
    }
};

bool readAt(FlatFile& f, uint64_t offset, void* out, size_t n)
{
    if (offset > f.fileSize || n > f.fileSize - offset)
        return false;
    return fseeko(f.fp, off_t(offset), SEEK_SET) == 0 && std::fread(out, 1, n, f.fp) == n;
}

bool itemValue(FlatFile& f, const Item& item, int64_t fallback, int64_t& out)
{
    if (!item.present) {
        out = fallback;
        return true;
    }
    if (!item.fromFile) {
        out = item.value;
        return true;
    }
    uint8_t b[4] = {};
    if (!readAt(f, uint64_t(item.offset), b, size_t(item.width)))
        return false;
    uint64_t v = 0;
    for (int i = 0; i < item.width; ++i)
        v |= uint64_t(b[item.bigEndian ? i : item.width - 1 - i]) << (8 * (item.width - 1 - i));
    out = int64_t(v);
    return true;
}

size_t deliveredBytes(const Block& b, int64_t width)
{
    switch (b.cls) {
    case Cls::Bilevel:
    case Cls::Palette:
        return size_t(width);
    case Cls::Rgb:
        return size_t(width) * 3 * (b.bits > 8 ? 2 : 1);
    default:
        return size_t(width) * (b.bits <= 8 ? 1 : b.bits <= 16 ? 2 : 4);
    }
}

// The stored bytes one row needs at least for its class and bits.
int64_t minimumRow(const Block& b, int64_t width, int64_t bitOffset)
{
    switch (b.cls) {
    case Cls::Bilevel:
        return (width + bitOffset + 7) / 8;
    case Cls::Palette:
        return width;
    case Cls::Rgb:
        return width * 3 * (b.bits > 8 ? 2 : 1);
    default:
        if (b.bits == 12) {
            return width * 2;
        }
        return width * (b.bits <= 8 ? 1 : b.bits <= 16 ? 2 : 4);
    }
}

bool supported(const Block& b)
{
    switch (b.cls) {
    case Cls::Bilevel:
        return b.bits == 1;
    case Cls::Palette:
        return b.bits == 8;
    case Cls::Rgb:
        return b.bits == 8 || b.bits == 16;
    default:
        return b.bits == 8 || b.bits == 12 || b.bits == 16 || b.bits == 32;
    }
}

// Applies block b to the open file; 0 or a CORFFL_ERR_ code.
LONG layOut(FlatFile& f, const Block& b)
{
    if (!supported(b))
        return CORFFL_ERR_UNSUPPORTED;
    int64_t w = 0, h = 0, s = 0, bo = 0;
    if (!itemValue(f, b.width, 0, w) || !itemValue(f, b.height, 0, h) || !itemValue(f, b.startOffset, 0, s)
        || !itemValue(f, b.bitOffset, 0, bo))
        return CORFFL_ERR_BAD_HEADER;
    if (w < 1 || h < 1 || w > 65535 || h > 65535)
        return CORFFL_ERR_BAD_SIZE;
    if (s < 0 || bo < 0 || bo > 31)
        return CORFFL_ERR_BAD_HEADER;
    const int64_t line = rowLength(b, w);
    if (line < 0)
        return CORFFL_ERR_BAD_HEADER;
    bool packed = false;
    int64_t need = minimumRow(b, w, bo);
    if (b.cls == Cls::Grey && b.bits == 12 && line < w * 2) {
        packed = true;
        need = (w * 12 + 7) / 8;
    }
    if (line < need)
        return CORFFL_ERR_BAD_HEADER;
    const size_t delivered = deliveredBytes(b, w);
    if (uint64_t(delivered) * uint64_t(h) > byteLimit() || uint64_t(line) > byteLimit())
        return CORFFL_ERR_BAD_SIZE;
    f.block = b;
    f.width = w;
    f.height = h;
    f.start = s;
    f.line = line;
    f.bitOffset = int(bo);
    f.packed12 = packed;
    f.rowBytes = delivered;
    return 0;
}

// Whether the parts a written file holds keep apart: the rows, the colour
// table, and each value the descriptor reads from the file (written where
// it is read).  A value inside the rows or on another part would be
// overwritten, and the file would not read back to the image.
bool partsApart(const FlatFile& f, const Block& places)
{
    struct Part {
        uint64_t from, to;
    };
    std::vector<Part> parts;
    const uint64_t rowsEnd = uint64_t(f.start) + uint64_t(f.line) * uint64_t(f.height);
    parts.push_back({uint64_t(f.start), rowsEnd});
    for (const Item* item : {&places.width, &places.height, &places.startOffset, &places.bitOffset, &places.palette})
        if (item->present && item->fromFile && (item != &places.palette || places.cls == Cls::Palette))
            parts.push_back({uint64_t(item->offset), uint64_t(item->offset) + uint64_t(item->width)});
    if (places.cls == Cls::Palette && places.palette.present) {
        if (!places.palette.fromFile && places.palette.value < 0)
            return false;
        const uint64_t at = places.palette.fromFile ? rowsEnd : uint64_t(places.palette.value);
        parts.push_back({at, at + 768});
    }
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.from < b.from; });
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i].from < parts[i - 1].to)
            return false;
    return true;
}

LONG readDescriptor(const char* descriptor, std::vector<Block>& blocks)
{
    std::string text;
    if (vtbase::readRegularFile(descriptor ? descriptor : "", text, kMaxDescriptorBytes) != 0)
        return CORFFL_ERR_NO_DESCRIPTOR;
    blocks = parseDescriptor(text);
    return blocks.empty() ? CORFFL_ERR_BAD_HEADER : 0;
}

void fillRecord(const FlatFile& f, CorFflFile* r)
{
    r->width = LONG(f.width);
    r->height = LONG(f.height);
    switch (f.block.cls) {
    case Cls::Bilevel:
        r->colorModel = CORFFL_MODEL_BILEVEL;
        break;
    case Cls::Palette:
        r->colorModel = CORFFL_MODEL_PALETTE;
        break;
    case Cls::Rgb:
        r->colorModel = CORFFL_MODEL_RGB;
        break;
    default:
        r->colorModel = CORFFL_MODEL_GREY;
    }
    r->bitsPerSample = f.block.cls == Cls::Rgb ? f.block.bits : f.block.bits;
    r->compression = CORFFL_COMP_NONE;
    r->rowOrder = 0;
    r->option = 0;
    r->samplesPerPixel = f.block.cls == Cls::Rgb ? 3 : 1;
}

bool hostLittle()
{
    const uint16_t one = 1;
    uint8_t b = 0;
    std::memcpy(&b, &one, 1);
    return b == 1;
}

// The row's bytes from src into dst, each sample turned around where the
// file's byte order is not the host's (a turn undoes itself: it serves
// reading and writing).
void copyInHostOrder(const FlatFile& f, uint8_t* dst, const uint8_t* src)
{
    const Block& b = f.block;
    std::memcpy(dst, src, f.rowBytes);
    const int sample = b.bits <= 8 ? 1 : b.bits <= 16 ? 2 : 4;
    if (sample > 1 && b.lsbFirst != hostLittle())
        for (size_t i = 0; i + size_t(sample) <= f.rowBytes; i += size_t(sample))
            std::reverse(dst + i, dst + i + sample);
}

// One stored row into the delivered layout.
void deliverRow(const FlatFile& f, const uint8_t* src, uint8_t* dst)
{
    const Block& b = f.block;
    if (b.cls == Cls::Bilevel) {
        for (int64_t x = 0; x < f.width; ++x) {
            const int64_t bit = x + f.bitOffset;
            dst[x] = (src[bit >> 3] & (0x80 >> (bit & 7))) ? 255 : 0;
        }
        return;
    }
    if (f.packed12) {
        auto* out = reinterpret_cast<uint16_t*>(dst);
        for (int64_t i = 0; i < f.width; ++i) {
            const size_t k = size_t(i * 12) >> 3;
            out[i]
                = (i & 1) ? uint16_t(((src[k] & 0x0F) << 8) | src[k + 1]) : uint16_t((src[k] << 4) | (src[k + 1] >> 4));
        }
        return;
    }
    copyInHostOrder(f, dst, src);
}

// One delivered row into the stored layout (f.row, line bytes).
void storeRow(FlatFile& f, const uint8_t* src)
{
    const Block& b = f.block;
    std::fill(f.row.begin(), f.row.end(), uint8_t(0));
    uint8_t* dst = f.row.data();
    if (b.cls == Cls::Bilevel) {
        for (int64_t x = 0; x < f.width; ++x) {
            const bool on = f.bilevelBytes ? src[x] != 0 : (src[x >> 3] & (0x80 >> (x & 7))) != 0;
            const int64_t bit = x + f.bitOffset;
            if (on)
                dst[bit >> 3] |= uint8_t(0x80 >> (bit & 7));
        }
        return;
    }
    if (f.packed12) {
        const auto* in = reinterpret_cast<const uint16_t*>(src);
        for (int64_t i = 0; i < f.width; i += 2) {
            const uint16_t a = std::min<uint16_t>(in[i], 4095);
            const uint16_t c = i + 1 < f.width ? std::min<uint16_t>(in[i + 1], 4095) : 0;
            uint8_t* o = dst + size_t(i / 2) * 3;
            o[0] = uint8_t(a >> 4);
            o[1] = uint8_t(((a & 0x0F) << 4) | (c >> 8));
            if (i + 1 < f.width)
                o[2] = uint8_t(c & 0xFF);
        }
        return;
    }
    copyInHostOrder(f, dst, src);
}

size_t inputBytes(const FlatFile& f)
{
    if (f.block.cls == Cls::Bilevel && !f.bilevelBytes)
        return size_t((f.width + 7) / 8);
    return f.rowBytes;
}

bool writeAt(FlatFile& f, uint64_t offset, const void* data, size_t n)
{
    return fseeko(f.fp, off_t(offset), SEEK_SET) == 0 && std::fwrite(data, 1, n, f.fp) == n;
}

bool putItem(FlatFile& f, const Item& item, int64_t value)
{
    if (!item.present || !item.fromFile)
        return true;
    if (value >= (int64_t(1) << (8 * item.width)))
        return false;
    uint8_t b[4] = {};
    for (int i = 0; i < item.width; ++i)
        b[item.bigEndian ? i : item.width - 1 - i] = uint8_t(uint64_t(value) >> (8 * (item.width - 1 - i)));
    return writeAt(f, uint64_t(item.offset), b, size_t(item.width));
}

LONG writeHeader(FlatFile& f)
{
    f.headerWritten = true;
    if (f.start > 0) {
        std::vector<uint8_t> zeros(size_t(f.start), 0);
        if (!writeAt(f, 0, zeros.data(), zeros.size()))
            return CORFFL_ERR_WRITE;
    }
    if (!putItem(f, f.block.width, f.width) || !putItem(f, f.block.height, f.height)
        || !putItem(f, f.block.startOffset, f.start) || !putItem(f, f.block.bitOffset, f.bitOffset))
        return CORFFL_ERR_WRITE;
    if (f.block.cls == Cls::Palette && f.block.palette.present) {
        int64_t at = f.block.palette.value;
        if (f.block.palette.fromFile) {
            at = f.start + f.line * f.height; // after the rows, its place stored at the item's offset
            if (!putItem(f, f.block.palette, at))
                return CORFFL_ERR_WRITE;
        }
        if (f.palette.size() != 768)
            f.palette.assign(768, 0);
        if (!writeAt(f, uint64_t(at), f.palette.data(), 768))
            return CORFFL_ERR_WRITE;
    }
    return 0;
}

// ---------------------------------------------------------------- entry

LONG openDescribed(CorFflFile* record, const char* path, LONG mode, const char* descriptor, void** state)
{
    std::vector<Block> blocks;
    if (LONG rc = readDescriptor(descriptor, blocks); rc != 0)
        return rc;
    auto f = std::make_unique<FlatFile>();
    f->writing = mode == CORFFL_WRITE;
    if (f->writing) {
        const CorFflFile& r = *record;
        const Block* chosen = nullptr;
        for (const Block& b : blocks) {
            const bool match = (r.colorModel == CORFFL_MODEL_BILEVEL && b.cls == Cls::Bilevel)
                || (r.colorModel == CORFFL_MODEL_PALETTE && b.cls == Cls::Palette && b.bits == 8)
                || (r.colorModel == CORFFL_MODEL_GREY && b.cls == Cls::Grey && b.bits == r.bitsPerSample)
                || (r.colorModel == CORFFL_MODEL_RGB && b.cls == Cls::Rgb && b.bits == r.bitsPerSample);
            if (match) {
                chosen = &b;
                break;
            }
        }
        if (!chosen)
            return CORFFL_ERR_UNSUPPORTED; // the descriptor has no layout for this class
        if (!chosen->width.present || !chosen->height.present)
            return CORFFL_ERR_UNSUPPORTED; // a file without its size could not be read again
        if ((chosen->width.present && !chosen->width.fromFile && chosen->width.value != r.width)
            || (chosen->height.present && !chosen->height.fromFile && chosen->height.value != r.height))
            return CORFFL_ERR_BAD_SIZE; // a fixed size is the only size this format holds
        Block b = *chosen;
        // The values the file will hold are the record's.
        b.width = Item {true, false, r.width};
        b.height = Item {true, false, r.height};
        if (b.startOffset.fromFile)
            return CORFFL_ERR_UNSUPPORTED; // the header's size must be known to write it
        if (b.bitOffset.fromFile)
            b.bitOffset = Item {true, false, 0};
        if (LONG rc = layOut(*f, b); rc != 0)
            return rc;
        if (!partsApart(*f, *chosen))
            return CORFFL_ERR_UNSUPPORTED; // its values would overwrite each other or the rows
        f->block = *chosen;                // keep the items' places for the header
        f->fp = std::fopen(path, "wb");
        if (!f->fp)
            return CORFFL_ERR_OPEN;
        f->row.assign(size_t(f->line), 0);
        record->rowOrder = 0;
        *state = f.release();
        return 0;
    }
    f->fp = std::fopen(path, "rb");
    if (!f->fp)
        return CORFFL_ERR_OPEN;
    struct stat st { };
    if (fstat(fileno(f->fp), &st) != 0)
        return CORFFL_ERR_OPEN;
    f->fileSize = uint64_t(st.st_size);
    // The first block that fills the file exactly, else the first that fits.
    const Block* fits = nullptr;
    const Block* exact = nullptr;
    LONG firstError = CORFFL_ERR_BAD_HEADER;
    for (const Block& b : blocks) {
        const LONG rc = layOut(*f, b);
        if (rc != 0) {
            if (firstError == CORFFL_ERR_BAD_HEADER)
                firstError = rc;
            continue;
        }
        const uint64_t end = uint64_t(f->start) + uint64_t(f->line) * uint64_t(f->height);
        if (end > f->fileSize) {
            firstError = CORFFL_ERR_CORRUPT;
            continue;
        }
        if (!fits)
            fits = &b;
        if (end == f->fileSize || (b.cls == Cls::Palette && end + 768 == f->fileSize)) {
            exact = &b;
            break;
        }
    }
    const Block* chosen = exact ? exact : fits;
    if (!chosen)
        return firstError;
    layOut(*f, *chosen);
    if (f->block.cls == Cls::Palette && f->block.palette.present) {
        int64_t at = 0;
        f->palette.assign(768, 0);
        if (!itemValue(*f, f->block.palette, 0, at) || at < 0 || !readAt(*f, uint64_t(at), f->palette.data(), 768))
            return CORFFL_ERR_BAD_HEADER;
    }
    f->row.assign(size_t(f->line), 0);
    fillRecord(*f, record);
    *state = f.release();
    return 0;
}

LONG openPlain(CorFflFile*, const char*, LONG, void**)
{
    return CORFFL_ERR_NO_DESCRIPTOR; // flat files are opened with their descriptor
}

LONG closeFile(void* state, int discard)
{
    std::unique_ptr<FlatFile> f(static_cast<FlatFile*>(state));
    if (!f)
        return CORFFL_ERR_PARAMETER;
    LONG rc = 0;
    if (f->writing && !discard) {
        if (!f->headerWritten)
            rc = writeHeader(*f);
        if (rc == 0 && f->rowsWritten != f->height)
            rc = CORFFL_ERR_WRITE;
        if (rc == 0 && std::fflush(f->fp) != 0)
            rc = CORFFL_ERR_WRITE;
    }
    if (f->fp && std::fclose(f->fp) != 0 && f->writing && !discard && rc == 0)
        rc = CORFFL_ERR_CLOSE;
    f->fp = nullptr;
    return rc;
}

LONG readRows(void* state, CorFflFile*, void* buffer, LONG rows)
{
    auto& f = *static_cast<FlatFile*>(state);
    if (f.writing)
        return CORFFL_ERR_PARAMETER;
    if (f.nextRow + rows > f.height)
        return CORFFL_ERR_READ;
    auto* out = static_cast<uint8_t*>(buffer);
    for (LONG r = 0; r < rows; ++r) {
        if (!readAt(f, uint64_t(f.start) + uint64_t(f.nextRow) * uint64_t(f.line), f.row.data(), f.row.size()))
            return CORFFL_ERR_READ;
        deliverRow(f, f.row.data(), out);
        out += f.rowBytes;
        ++f.nextRow;
    }
    return 0;
}

LONG writeRows(void* state, CorFflFile*, const void* buffer, LONG rows)
{
    auto& f = *static_cast<FlatFile*>(state);
    if (!f.writing)
        return CORFFL_ERR_PARAMETER;
    if (!f.headerWritten)
        if (LONG rc = writeHeader(f); rc != 0)
            return rc;
    if (f.rowsWritten + rows > f.height)
        return CORFFL_ERR_PARAMETER;
    const auto* in = static_cast<const uint8_t*>(buffer);
    for (LONG r = 0; r < rows; ++r) {
        storeRow(f, in);
        if (!writeAt(f, uint64_t(f.start) + uint64_t(f.rowsWritten) * uint64_t(f.line), f.row.data(), f.row.size()))
            return CORFFL_ERR_WRITE;
        in += inputBytes(f);
        ++f.rowsWritten;
    }
    return 0;
}

LONG seekRow(void* state, CorFflFile*, LONG row)
{
    auto& f = *static_cast<FlatFile*>(state);
    if (f.writing || row < 0 || row >= f.height)
        return CORFFL_ERR_SEEK;
    f.nextRow = row;
    return 0;
}

LONG control(void* state, CorFflFile*, LONG code, LONG index, LONG parameter, void* data)
{
    auto& f = *static_cast<FlatFile*>(state);
    switch (code) {
    case CORFFL_CTL_ROW_BYTES:
        return CorFflAnswerLong(data, LONG(f.writing ? inputBytes(f) : f.rowBytes));
    case CORFFL_CTL_LAYOUT:
        if (index < CORFFL_LAYOUT_FLOAT || index > CORFFL_LAYOUT_BILEVEL_BYTES)
            return CORFFL_ERR_PARAMETER;
        if (f.writing)
            f.bilevelBytes = index == CORFFL_LAYOUT_BILEVEL_BYTES;
        return 0;
    case CORFFL_CTL_PALETTE:
        if (!data)
            return CORFFL_ERR_PARAMETER;
        if (f.block.cls != Cls::Palette)
            return CORFFL_ERR_UNSUPPORTED;
        if (f.writing) {
            if (f.headerWritten)
                return CORFFL_ERR_PARAMETER;
            f.palette.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + 768);
            return 0;
        }
        if (f.palette.size() != 768)
            return CORFFL_ERR_UNSUPPORTED;
        std::memcpy(data, f.palette.data(), 768);
        return 0;
    case CORFFL_CTL_IMAGE_COUNT:
    case CORFFL_CTL_SELECT_IMAGE:
        return CorFflOneImageControl(code, f.writing, index, parameter, data);
    case CORFFL_CTL_FLOAT_SAMPLES:
        if (f.writing)
            return index == 1 ? 0 : CORFFL_ERR_PARAMETER; // 32-bit samples are floats
        return CorFflAnswerLong(data, f.block.cls == Cls::Grey && f.block.bits == 32 ? 1 : 0);
    case CORFFL_CTL_BIG_ENDIAN:
        return CorFflAnswerLong(data, f.block.lsbFirst ? 0 : 1);
    case CORFFL_CTL_SYSTEM_HANDLE:
        return CorFflAnswerLong(data, fileno(f.fp));
    default:
        return CORFFL_ERR_UNSUPPORTED;
    }
}

int probe(const unsigned char*, size_t)
{
    return 0; // raw files carry no signature
}

} // namespace

CORFFL_DEFINE_MODULE_ENTRY(probe, openPlain, closeFile, readRows, writeRows, seekRow, control)

VT_EXPORT LONG CorFflModuleOpenDescribed(
    CorFflFile* file, const char* path, LONG mode, const char* descriptor, void** state)
{
    try {
        return openDescribed(file, path, mode, descriptor, state);
    } catch (...) {
        return CORFFL_ERR_NO_MEMORY;
    }
}
