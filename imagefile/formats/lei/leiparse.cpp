// The ".lei" block file.  All numbers are little-endian 32-bit; texts are
// UTF-16, either counted (a 32-bit character count first) or fixed (a known
// character count).
//
// Header (16 bytes): 0 unused, 4 marker 0x016033F0, 8 version
// (0x20000000 .. 0x26000000 in steps of 0x01000000), 12 offset of the first
// block list.
// Block list: a count, then (tag, offset) pairs; tag 0 gives the offset of
// the next list (0: none) and ends the list.  Every block starts with a
// 16-byte header whose first value repeats its tag.
//   10: 12 bytes (the third is the frame-name length L), counted extension
//   15: count, width, height, bits, samples, then count fixed names of L
//   20: 16 bytes, three counted texts, 8 bytes (the second: dimension
//       count), per dimension code, size, unused, counted extent, counted
//       origin; then two counted texts
//   30/50: 24 bytes (second: entry stride, fifth: entry count); entry i at
//       block offset 40 + i x stride: fixed 64 name, 32 description, 32
//       value, a 32-bit type, 4 unused bytes, a double
//   40: n, 4 bytes, n x 12 bytes, a count, per stamp a fixed text of 32
//   60: 8 bytes and four counted texts; 70: count x 40 bytes; 80: count,
//       4 bytes, per entry 4 bytes, three counted texts and 8 bytes
#include "lei_internal.h"

#include "docio_internal.h"
#include "vtbase/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace lei {

using vtfmt::le16;
using vtfmt::le32;

namespace {

constexpr uint32_t kMarker = 0x016033F0;
constexpr uint32_t kLongestText = 512;
// Checked against the size of the opened file and passed again as the limit of the read, so a
// series description of more than 256 MiB is never loaded into memory.
constexpr uint64_t kLongestFile = 256ull << 20;
// A frame name is a file name: longer ones are not names but damage.
constexpr uint32_t kLongestName = 1024;
// An attribute entry is 64 + 32 + 32 characters, a type, 4 bytes and a
// double: 272 bytes.  A stride below that would overlap entries; one far
// above it is not a stride.
constexpr uint32_t kEntryBytes = 272;
// Together with kEntryBytes this is the accepted range of a stride: attributes() refuses 271 and
// 65537 but takes 272 and 65536.
constexpr uint32_t kLongestStride = 64 * 1024;

// UTF-16 characters to the program's text; a text ends at its first NUL,
// a lone surrogate becomes '?'.
std::string fromUtf16(const uint8_t* p, size_t characters)
{
    // Example of a pair: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one
    // character from two units. The caller guarantees that 2 x `characters` bytes are readable at
    // `p`.
    std::string out;
    for (size_t i = 0; i < characters; ++i) {
        uint32_t c = le16(p + 2 * i);
        if (c == 0)
            break;
        // The test on i + 1 keeps the look-ahead inside the text. A high surrogate in the last
        // place, for instance where countedText() cuts at 512 units, falls to the branch below and
        // becomes '?'.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < characters) {
            const uint32_t low = le16(p + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                // The low half was consumed with the high one; without this step it would be seen
                // again as a lone surrogate and add a '?'.
                ++i;
            } else {
                c = '?';
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = '?';
        }
        vtbase::appendUtf8(out, c);
    }
    return out;
}

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which the bytes of non-ASCII UTF-8 text are where char is signed.
std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Bounded reading of the file's bytes: every read checked against what
// remains.
class Cursor {
public:
    Cursor(const uint8_t* bytes, size_t size)
        : m_bytes(bytes)
        , m_size(size)
    {
    }
    // A refused seek leaves the position as it was. Seeking exactly to the end is allowed; the
    // next read then fails, since nothing remains.
    bool seek(uint64_t at)
    {
        if (at > m_size)
            return false;
        m_at = static_cast<size_t>(at);
        return true;
    }
    size_t position() const { return m_at; }
    uint64_t remaining() const { return m_size - m_at; }
    // The count is 64-bit so that callers can pass products such as n x 12 without a wrap, and it
    // is compared before it is narrowed and added.
    bool skip(uint64_t count)
    {
        if (count > remaining())
            return false;
        m_at += static_cast<size_t>(count);
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (remaining() < 4)
            return false;
        v = le32(m_bytes + m_at);
        m_at += 4;
        return true;
    }
    bool f64(double& v)
    {
        if (remaining() < 8)
            return false;
        // Copied instead of read through a double pointer, because a value may start at any byte
        // offset and need not be aligned.
        std::memcpy(&v, m_bytes + m_at, 8);
        m_at += 8;
        return true;
    }
    bool fixedText(uint64_t characters, std::string& out)
    {
        // Dividing what remains instead of doubling the count keeps the comparison free of
        // overflow for any count. With 7 bytes left, 3 characters pass and 4 do not.
        if (characters > remaining() / 2)
            return false;
        out = fromUtf16(m_bytes + m_at, static_cast<size_t>(characters));
        m_at += static_cast<size_t>(characters * 2);
        return true;
    }
    // A counted text; of a longer one the first 512 characters are kept.
    bool countedText(std::string& out)
    {
        uint32_t count = 0;
        if (!u32(count) || count > remaining() / 2)
            return false;
        out = fromUtf16(m_bytes + m_at, std::min<uint32_t>(count, kLongestText));
        // Moves past the whole text and not just the part kept: for a count of 600, 512 characters
        // are converted but 1200 bytes skipped. Otherwise the next field would be read from the
        // middle of this text.
        m_at += static_cast<size_t>(count) * 2;
        return true;
    }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    // Never greater than m_size: seek() and skip() check before they move and the reads check what
    // remains. remaining() relies on this, as its unsigned subtraction would wrap to a huge value.
    size_t m_at = 0;
};

// A block handler's result: 0 or a status with the field named.
struct Fault {
    LONG status = 0;
    std::string why;
};

// Damaged stands for contents that contradict the format, shortRead() for a block the file cuts
// off. parseErrorText() later turns the first into the ending (1066) and the second into (1069).
Fault damaged(std::string why)
{
    return {vtfmt::kStatusDamaged, std::move(why)};
}
Fault shortRead(std::string why)
{
    return {vtfmt::kStatusReadError, std::move(why)};
}

// "12.5 um" split at the last space into 12.5 and "um".
void splitValue(const std::string& text, double& value, std::string& unit)
{
    // The last space is used, so a text with several spaces keeps only its final word as the unit.
    // Without a space the whole text is taken as the number and the unit is empty.
    const size_t space = text.find_last_of(' ');
    const std::string number = space == std::string::npos ? text : text.substr(0, space);
    unit = space == std::string::npos ? std::string() : text.substr(space + 1);
    char* end = nullptr;
    value = std::strtod(number.c_str(), &end);
    // Text that does not start with a number, and an infinite or NaN result, count as 0.
    // dimension() then sets no pixel size for X and Y, and a zero step for Z and time.
    if (end == number.c_str() || !std::isfinite(value))
        value = 0.0;
}

// Walks the block lists and writes straight into the caller's LeiSeries, so after a fault the
// fields read up to that point stay set. One cursor is shared by the list walk and all block
// handlers, which is why run() restores its position after each block.
class Parser {
public:
    Parser(const uint8_t* bytes, size_t size, LeiSeries& out, ParseMode mode)
        : m_cursor(bytes, size)
        , m_s(out)
        , m_mode(mode)
    {
    }
    Fault run();

private:
    Fault block(uint32_t tag, uint32_t offset);
    Fault fileInformation();
    Fault imageInformation();
    Fault dimensions();
    Fault attributes(size_t blockStart);
    Fault timeStamps();
    Fault ignoredTexts();
    Fault ignoredRecords();
    Fault ignoredEntries();
    void dimension(
        uint32_t code, LONG size, const std::string& extent, const std::string& origin, size_t index, size_t count);

    Cursor m_cursor;
    LeiSeries& m_s;
    ParseMode m_mode;
    // Set once fileInformation() has accepted a name length of at least 1. imageInformation()
    // tests it before dividing by the bytes of a name.
    bool m_sawFileInformation = false;
};

Fault Parser::run()
{
    // The cursor starts at 0, so these four reads take the header in order: unused, marker,
    // version, first list offset.
    uint32_t header[4] = {};
    for (uint32_t& v : header)
        if (!m_cursor.u32(v))
            return damaged("the file is shorter than its 16-byte header");
    if (header[1] != kMarker)
        return damaged("the header's marker is not that of a Leica series");
    const uint32_t version = header[2];
    // The low 24 bits must be zero and the top byte between 0x20 and 0x26: 0x25000000 is accepted,
    // 0x25000001 and 0x27000000 are refused.
    if ((version & 0x00FFFFFF) != 0 || version < 0x20000000 || version > 0x26000000) {
        char text[96];
        std::snprintf(text, sizeof text, "the header's version 0x%08X is not one this program reads", version);
        return damaged(text);
    }
    std::set<uint32_t> visited;
    // An offset of 0 means no list. A header with 0 here skips the loop and ends at the missing
    // image information fault.
    uint32_t list = header[3];
    bool chained = false;
    while (list != 0) {
        // A list reached twice would be walked for ever.
        if (!visited.insert(list).second)
            return damaged("the block lists form a cycle at offset " + std::to_string(list));
        uint32_t count = 0;
        if (!m_cursor.seek(list) || !m_cursor.u32(count))
            return damaged("the block list offset " + std::to_string(list) + " lies beyond the file");
        // Each entry takes 8 bytes. Once this holds, the two reads at the top of the entry loop
        // cannot fail, so their results are not tested.
        if (count > m_cursor.remaining() / 8)
            return damaged("the block list at " + std::to_string(list) + " gives " + std::to_string(count)
                + " entries, more than the file holds");
        uint32_t next = 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t tag = 0, offset = 0;
            m_cursor.u32(tag);
            m_cursor.u32(offset);
            if (tag == 0) {
                next = offset;
                break;
            }
            // In every list after the first, only entries with tag 60 are followed; blocks of
            // other kinds count only when the first list names them.
            if (chained && tag != 60)
                continue;
            // block() moves the shared cursor to the block's own offset. This position, just
            // behind the current pair, is where the next pair is read.
            const size_t back = m_cursor.position();
            Fault f = block(tag, offset);
            // A fault in an attribute block (30, 50) or in block 80 does not stop the parse; what
            // an attribute block stored before its fault is kept. A fault in any other block ends
            // the parse with its status.
            if (f.status != 0 && tag != 30 && tag != 50 && tag != 80)
                return f;
            m_cursor.seek(back);
        }
        list = next;
        chained = true;
    }
    // Checked only after all lists are walked, because block 15 may stand anywhere in the first
    // list. In the Sizes mode it may even come before block 10.
    if (!m_s.sawInformation)
        return damaged("the image information block is missing");
    return {};
}

Fault Parser::block(uint32_t tag, uint32_t offset)
{
    // Blocks 10 and 15 are read in every mode, the others only for Everything. The skip comes
    // before the offset is looked at, so a bad offset of block 20 cannot fail a Sizes or Names
    // parse. Unknown tags are passed over in the same way.
    const bool everything = m_mode == ParseMode::Everything;
    switch (tag) {
    case 10:
    case 15:
        break;
    case 20:
    case 30:
    case 40:
    case 50:
    case 60:
    case 70:
    case 80:
        if (!everything)
            return {};
        break;
    default:
        return {};
    }
    uint32_t repeated = 0;
    // The tag and 12 more bytes make up the 16-byte block header, so each handler starts with the
    // cursor on the first byte behind it.
    if (!m_cursor.seek(offset) || !m_cursor.u32(repeated) || !m_cursor.skip(12))
        return damaged(
            "block " + std::to_string(tag) + " at offset " + std::to_string(offset) + " lies beyond the file");
    // The two attribute tags may stand for each other: a list entry 30 that leads to a block
    // starting with 50 is accepted, since both have the same layout and handler.
    const bool attribute = tag == 30 || tag == 50;
    if (repeated != tag && !(attribute && (repeated == 30 || repeated == 50)))
        return damaged("block " + std::to_string(tag) + " at offset " + std::to_string(offset) + " begins with tag "
            + std::to_string(repeated));
    switch (tag) {
    case 10:
        return fileInformation();
    case 15:
        return imageInformation();
    case 20:
        return dimensions();
    case 30:
    case 50:
        // The block's start is handed on because entries are placed relative to it, while the
        // cursor is already 16 bytes further.
        return attributes(offset);
    case 40:
        return timeStamps();
    case 60:
        return ignoredTexts();
    case 70:
        return ignoredRecords();
    default:
        return ignoredEntries();
    }
}

Fault Parser::fileInformation()
{
    uint32_t values[3] = {};
    for (uint32_t& v : values)
        if (!m_cursor.u32(v))
            return shortRead("the file information block ends early");
    uint32_t count = 0;
    if (!m_cursor.u32(count))
        return shortRead("the file information block ends early");
    if (count > 20)
        return damaged("the frame-file extension is " + std::to_string(count) + " characters long");
    std::string extension;
    if (!m_cursor.fixedText(count, extension))
        return shortRead("the frame-file extension ends early");
    // The extension is compared without regard to case and with or without its dot: "TIF" and
    // ".tif" both become ".tif". An empty one becomes "." and is refused just below.
    std::string dotted = lower(extension);
    if (dotted.empty() || dotted[0] != '.')
        dotted.insert(0, 1, '.');
    if (dotted != ".tif" && dotted != ".raw")
        return damaged("the frame-file extension \"" + extension + "\" is neither tif nor raw");
    // The length is in UTF-16 characters, NUL padding included. Zero must be refused, as the check
    // of the image count in imageInformation() divides by the name size.
    if (values[2] == 0 || values[2] > kLongestName)
        return damaged("the frame-file name length " + std::to_string(values[2]) + " is not a name length");
    m_s.extension = dotted;
    m_s.raw = dotted == ".raw";
    m_s.nameLength = values[2];
    m_sawFileInformation = true;
    return {};
}

Fault Parser::imageInformation()
{
    uint32_t v[5] = {};
    for (uint32_t& x : v)
        if (!m_cursor.u32(x))
            return shortRead("the image information block ends early");
    // Taken as signed so that a value with the top bit set shows up as negative and is refused.
    // Zero is accepted and gives an empty list of names.
    const int32_t count = static_cast<int32_t>(v[0]);
    m_s.width = static_cast<int32_t>(v[1]);
    m_s.height = static_cast<int32_t>(v[2]);
    const uint32_t bits = v[3], samples = v[4];
    if (count < 0)
        return damaged("the image count " + std::to_string(count) + " is negative");
    if (samples != 1 && samples != 3)
        return damaged("the samples per pixel " + std::to_string(samples) + " are neither 1 nor 3");
    // Bits and samples together choose the image type: 12 bits with 1 sample give IMC_GRAY12, with
    // 3 samples IMC_RGB36. 32 bits are accepted for a single sample only, as IMC_FLOAT.
    const bool rgb = samples == 3;
    switch (bits) {
    case 8:
        m_s.imageType = rgb ? IMC_RGB : IMC_GRAY;
        break;
    case 12:
        m_s.imageType = rgb ? IMC_RGB36 : IMC_GRAY12;
        break;
    case 16:
        m_s.imageType = rgb ? IMC_RGB48 : IMC_GRAY16;
        break;
    case 32:
        if (rgb)
            return damaged("32 bits per sample with 3 samples per pixel are not read");
        m_s.imageType = IMC_FLOAT;
        break;
    default:
        return damaged("the bits per sample " + std::to_string(bits) + " are not 8, 12, 16 or 32");
    }
    m_s.bitsPerSample = static_cast<int>(bits);
    m_s.imageCount = count;
    m_s.sawInformation = true;
    // The Sizes mode stops before the names, so it needs neither the file information block nor a
    // complete name table.
    if (m_mode == ParseMode::Sizes)
        return {};
    if (!m_sawFileInformation)
        return damaged("the image information block comes before the file information block");
    const uint64_t nameBytes = static_cast<uint64_t>(m_s.nameLength) * 2;
    // Tested before the reserve, so a huge count in a small file cannot cause a huge allocation.
    // With names of 32 characters, 640 remaining bytes hold 10 names; a count of 11 is a short
    // read. It also means the reads in the loop below cannot fail.
    if (static_cast<uint64_t>(count) > m_cursor.remaining() / nameBytes)
        return shortRead("the image count " + std::to_string(count) + " needs more frame names than the file holds");
    m_s.fileNames.clear();
    m_s.fileNames.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        m_cursor.fixedText(m_s.nameLength, name);
        m_s.fileNames.push_back(std::move(name));
    }
    return {};
}

// Stores what one dimension says, with `index` as its place among `count` dimensions. The order
// matters: Z takes its scale from the calibration that an earlier X or Y created.
void Parser::dimension(
    uint32_t code, LONG size, const std::string& extent, const std::string& origin, size_t index, size_t count)
{
    double extentValue = 0, originValue = 0;
    std::string unit, originUnit;
    splitValue(extent, extentValue, unit);
    splitValue(origin, originValue, originUnit);
    switch (code) {
    case kDimX:
    case kDimY: {
        // Whichever of X and Y comes first creates the calibration and gives it the series name
        // and its unit; the second only adds its pixel size. If creation fails, the parse goes on
        // without a calibration.
        if (!m_s.calibration) {
            m_s.calibration = OpxCalCreateSpatial();
            if (!m_s.calibration)
                return;
            char text[OPXCAL_TEXT_SIZE] = {};
            std::snprintf(text, sizeof text, "%s", m_s.seriesName.c_str());
            OpxCalSpatialAttr(m_s.calibration, OPXCAL_SP_SET_NAME, 0, 0, text);
            std::snprintf(text, sizeof text, "%s", unit.c_str());
            OpxCalSpatialAttr(m_s.calibration, OPXCAL_SP_SET_UNIT, 0, 0, text);
        }
        // The extent covers the whole axis, so an extent of 256 over 512 pixels gives a pixel size
        // of 0.5. Zero, negative and non-finite results are not passed on.
        double pixel = size > 0 ? extentValue / size : 0.0;
        if (std::isfinite(pixel) && pixel > 0)
            OpxCalSpatialAttr(m_s.calibration, OPXCAL_SP_SET_PIXEL_SIZE, code == kDimX ? 0 : 1, 0, &pixel);
        break;
    }
    case kDimZ: {
        m_s.zCount = size;
        // Stays 1, leaving step and origin in the file's own numbers, when no X or Y came before
        // or when the calibration's unit gives no positive value.
        double f = 1.0;
        if (m_s.calibration) {
            char text[OPXCAL_TEXT_SIZE] = {};
            OpxCalSpatialAttr(m_s.calibration, OPXCAL_SP_UNIT, 0, 0, text);
            const double mm = stdfile::unitToMillimetres(text);
            if (mm > 0)
                f = 1000000.0 / mm;
        }
        m_s.zStep = size > 0 ? extentValue * f / size : 0.0;
        m_s.zOrigin = originValue * f;
        break;
    }
    case kDimT:
        m_s.timeCount = size;
        m_s.timeStep = size > 0 ? extentValue / size : 0.0;
        m_s.timeOrigin = originValue;
        break;
    case kDimChannel:
        m_s.channelCount = size;
        m_s.channelNames.clear();
        // The limit of 4096 bounds the memory a large size in the file could claim. channelNames
        // can therefore be shorter than channelCount, and code that indexes it must go by its own
        // size.
        for (LONG c = 0; c < size && c < 4096; ++c)
            m_s.channelNames.push_back("Channel " + std::to_string(c));
        // For the order x, y, channel, z the channel has index 2 of 4, so frames of different
        // channels alternate in the file and regroupedIndex() has to reorder them. For x, y, z,
        // channel the flag stays false.
        if (index + 1 < count) {
            m_s.channelNotLast = true;
            m_s.channelPosition = index;
        }
        break;
    default:
        break;
    }
}

Fault Parser::dimensions()
{
    std::string maximum, second, third;
    if (!m_cursor.skip(16) || !m_cursor.countedText(maximum) || !m_cursor.countedText(second)
        || !m_cursor.countedText(third))
        return shortRead("the dimensions block ends early");
    // atof gives 0 for a text that is not a number, so a missing maximum and an unreadable one
    // both end up as 0.
    m_s.maximumValue = std::atof(maximum.c_str());
    if (!std::isfinite(m_s.maximumValue))
        m_s.maximumValue = 0;
    uint32_t unused = 0, count = 0;
    if (!m_cursor.u32(unused) || !m_cursor.u32(count))
        return shortRead("the dimensions block ends early");
    // Each dimension takes at least 20 bytes.
    if (count > m_cursor.remaining() / 20)
        return damaged("the dimension count " + std::to_string(count) + " is more than the block holds");
    m_s.dimensions.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t code = 0, size = 0;
        std::string extent, origin;
        if (!m_cursor.u32(code) || !m_cursor.u32(size) || !m_cursor.skip(4) || !m_cursor.countedText(extent)
            || !m_cursor.countedText(origin))
            return shortRead("dimension " + std::to_string(i) + " ends early");
        // Besides fitting a LONG, the size must not be 0, because placeOf() divides by the size of
        // the third dimension without a test of its own.
        if (size == 0 || size > 0x7FFFFFFF)
            return damaged("dimension " + std::to_string(i) + " has the size " + std::to_string(size));
        m_s.dimensions.push_back({code, static_cast<LONG>(size)});
        dimension(code, static_cast<LONG>(size), extent, origin, i, count);
    }
    std::string tail;
    // The two closing texts are not kept; they are read to make sure that the block is complete.
    if (!m_cursor.countedText(tail) || !m_cursor.countedText(tail))
        return shortRead("the dimensions block ends early");
    return {};
}

// Reads numerical aperture, refractive index, wavelengths and stain names from the fixed-size
// entries. Block 20 has to be read before this one: its channel count limits the wavelengths, and
// its channel names are the ones the stains replace.
Fault Parser::attributes(size_t blockStart)
{
    uint32_t v[6] = {};
    for (uint32_t& x : v)
        if (!m_cursor.u32(x))
            return shortRead("the attributes block ends early");
    const uint32_t stride = v[1], count = v[4];
    if (count == 0)
        return {};
    if (stride < kEntryBytes || stride > kLongestStride)
        return damaged("the attribute stride " + std::to_string(stride) + " is not an entry size");
    // 16 bytes of block header and the 24 bytes just read put the first entry at 40.
    const uint64_t first = static_cast<uint64_t>(blockStart) + 40;
    // The last entry must end inside the file.
    if (!m_cursor.seek(first) || m_cursor.remaining() < kEntryBytes
        || static_cast<uint64_t>(count - 1) > (m_cursor.remaining() - kEntryBytes) / stride)
        return shortRead("the attribute count " + std::to_string(count) + " needs more entries than the file holds");
    // Places filled so far by this block. Entries carry no channel number that is used here, so
    // the order of the entries decides which channel a wavelength or name goes to.
    size_t emitted = 0, excited = 0, named = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Each entry is sought from the start of the table, so bytes between the 272 read and the
        // stride are passed over. The check above guarantees that the reads of an entry succeed:
        // with 1000 bytes left and a stride of 300, (1000 - 272) / 300 = 2 allows three entries,
        // the last ending at 872.
        m_cursor.seek(first + static_cast<uint64_t>(i) * stride);
        std::string name, description, value;
        uint32_t type = 0;
        double number = 0;
        m_cursor.fixedText(64, name);
        m_cursor.fixedText(32, description);
        m_cursor.fixedText(32, value);
        m_cursor.u32(type);
        m_cursor.skip(4);
        m_cursor.f64(number);
        // Lowered so that the searches below, all written in lower case, find a description
        // whatever its case.
        description = lower(description);
        const bool mirror = description.find("sp mirror") != std::string::npos;
        // Type 5 entries are used for their double, type 8 entries for their text value. Entries
        // of other types are ignored.
        if (type == 5) {
            if (description.find("numerical aperture") != std::string::npos)
                m_s.aperture = number;
            else if (description.find("refraction index") != std::string::npos)
                m_s.refractiveIndex = number;
            else if (mirror && description.find("(right)") != std::string::npos) {
                // At most one value per channel is taken from a block, and one in all when the
                // channel count is unknown (0). Further mirror entries are dropped.
                if (emitted < static_cast<size_t>(std::max<LONG>(m_s.channelCount, 1)))
                    m_s.emission.push_back(number), ++emitted;
            } else if (mirror && description.find("(left)") != std::string::npos) {
                if (excited < static_cast<size_t>(std::max<LONG>(m_s.channelCount, 1)))
                    m_s.excitation.push_back(number), ++excited;
            }
        } else if (type == 8 && !value.empty() && mirror && description.find("stain") != std::string::npos) {
            // Replaces the "Channel n" names made by dimension() from the first on. Channels
            // without a stain entry keep their made-up name, and surplus stains are ignored.
            if (named < m_s.channelNames.size())
                m_s.channelNames[named++] = value.substr(0, 63);
        }
    }
    return {};
}

Fault Parser::timeStamps()
{
    uint32_t n = 0, unused = 0, count = 0;
    if (!m_cursor.u32(n) || !m_cursor.u32(unused) || !m_cursor.skip(static_cast<uint64_t>(n) * 12)
        || !m_cursor.u32(count))
        return shortRead("the time stamps block ends early");
    // A stamp is 32 characters or 64 bytes, so after this check the loop's reads cannot run out of
    // data.
    if (count > m_cursor.remaining() / 64)
        return shortRead("the time stamp count " + std::to_string(count) + " is more than the file holds");
    m_s.timeStamps.clear();
    for (uint32_t i = 0; i < count; ++i) {
        std::string stamp;
        // Stamps are converted as they are read, so timeStamps holds the display form of
        // stampText() and not the file's own text.
        m_cursor.fixedText(32, stamp);
        m_s.timeStamps.push_back(stampText(stamp));
    }
    return {};
}

// Nothing is kept from this block, but it must be complete: run() treats a fault here as the end
// of the parse, in the first list and in chained ones.
Fault Parser::ignoredTexts()
{
    std::string text;
    if (!m_cursor.skip(8))
        return shortRead("block 60 ends early");
    for (int i = 0; i < 4; ++i)
        if (!m_cursor.countedText(text))
            return shortRead("block 60 ends early");
    return {};
}

// Only checks that the records fit. The product is formed in 64 bits, so a large count cannot wrap
// to a small skip.
Fault Parser::ignoredRecords()
{
    uint32_t count = 0;
    if (!m_cursor.u32(count) || !m_cursor.skip(static_cast<uint64_t>(count) * 40))
        return shortRead("block 70 ends early");
    return {};
}

// Keeps nothing, and run() drops its fault, so a broken block 80 does not affect the result. A
// false count ends the loop soon, since each entry uses at least 24 bytes of the file.
Fault Parser::ignoredEntries()
{
    uint32_t count = 0;
    if (!m_cursor.u32(count) || !m_cursor.skip(4))
        return shortRead("block 80 ends early");
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
        if (!m_cursor.skip(4) || !m_cursor.countedText(text) || !m_cursor.countedText(text)
            || !m_cursor.countedText(text) || !m_cursor.skip(8))
            return shortRead("block 80 ends early");
    return {};
}

} // namespace

// The series owns its calibration handle. The deleted copy operations in the header keep two
// objects from freeing the same one.
LeiSeries::~LeiSeries()
{
    if (calibration)
        OpxCalFreeSpatial(calibration);
}

// The path is not opened; it only supplies the series name and folder, and null counts as empty.
// `out` should be a fresh object: its sawInformation flag, wavelengths and calibration are not
// reset, so values from an earlier parse would carry over.
LONG parseLeiBytes(
    const uint8_t* bytes, size_t size, const char* path, LeiSeries& out, ParseMode mode, std::string& why)
{
    const std::string p = path ? path : "";
    out.seriesName = vtfmt::baseNameOf(p.c_str(), 127);
    const std::string name = vtfmt::fileNameOf(p.c_str());
    // Cuts as many characters as the file name has off the end of the path, which leaves the
    // folder with its separator, ready to have a frame name appended.
    out.folder = p.substr(0, p.size() - name.size());
    Parser parser(bytes, size, out, mode);
    const Fault f = parser.run();
    why = f.why;
    return f.status;
}

LONG parseLeiSeries(const char* path, LeiSeries& out, ParseMode mode, std::string& why)
{
    vtfmt::BinaryFile file;
    if (!path || !file.open(path)) {
        why = "the file cannot be opened";
        return vtfmt::kStatusDamaged;
    }
    // The size is tested first so that an oversized file gets its own message and is not read at
    // all.
    if (file.size() > kLongestFile) {
        why = "the file is too large for a series description";
        return vtfmt::kStatusDamaged;
    }
    std::string bytes;
    if (!file.readAll(bytes, kLongestFile)) {
        why = "the file cannot be read";
        return vtfmt::kStatusReadError;
    }
    return parseLeiBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, out, mode, why);
}

// Only the shortage of memory uses the common wording of readErrorText(), where `why` has no part.
// Any status other than that and the read error gets the ending (1066).
std::string parseErrorText(LONG status, const std::string& why, const char* path)
{
    const std::string file = path ? path : "";
    switch (status) {
    case vtfmt::kStatusNoMemory:
        return vtfmt::readErrorText(status, path);
    case vtfmt::kStatusReadError:
        return file + ": " + why + ". (1069)";
    default:
        return file + ": " + why + ". (1066)";
    }
}

// Picks characters by position: "2004-03-15 14:05:09:123" gives "03/15/2004 14:05:09.123 EDT".
// Places beyond the end of a short stamp read as blanks, so the result keeps its layout. " EDT" is
// a fixed ending; no time zone is converted.
std::string stampText(const std::string& stamp)
{
    auto at = [&](size_t i) { return i < stamp.size() ? stamp[i] : ' '; };
    auto digits = [&](size_t from, size_t count) {
        std::string s;
        for (size_t i = from; i < from + count; ++i)
            s += at(i);
        return s;
    };
    std::string ms;
    for (size_t i = 20; i < 23; ++i) {
        const char c = at(i);
        // Only the milliseconds are tested for digits; anything else there becomes a blank, while
        // the date and time are copied as they stand.
        ms += std::isdigit(static_cast<unsigned char>(c)) ? c : ' ';
    }
    return digits(5, 2) + "/" + digits(8, 2) + "/" + digits(0, 4) + " " + digits(11, 8) + "." + ms + " EDT";
}

bool secondsToFileTime(double seconds, FILETIME& out)
{
    // The upper limit keeps the tick count inside 64 bits: 1e12 seconds are 1e19 ticks, below the
    // largest value of about 1.8e19.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e12)
        return false;
    const double whole = std::floor(seconds);
    const uint64_t s = static_cast<uint64_t>(whole);
    // Rounded to the nearest millisecond but held at 999, so 0.9996 s gives 999 and does not carry
    // into the next second. Example: 1.25 s gives (1000 + 250) x 10000 = 12500000 ticks.
    const uint64_t ms = static_cast<uint64_t>(std::min(999.0, std::floor((seconds - whole) * 1000.0 + 0.5)));
    const uint64_t ticks = (s * 1000 + ms) * 10000;
    out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return true;
}

// Turns an index that runs through z, then time, then channel into the file's index, where the
// channel runs fastest. With 3 z, 2 times and 2 channels, index 10 is c = 1, r = 4, so ti = 1, zi
// = 1 and the file index is 1 + 2 x (1 + 1 x 3) = 9.
LONG regroupedIndex(const LeiSeries& s, LONG index)
{
    if (!s.channelNotLast)
        return index;
    // Missing dimensions count as 1 so that the divisions are defined. The products are formed in
    // 64 bits, as two LONG sizes can exceed 32.
    const int64_t z = std::max<LONG>(s.zCount, 1), t = std::max<LONG>(s.timeCount, 1);
    const int64_t c = index / (z * t), r = index % (z * t);
    const int64_t ti = s.zCount > 0 ? r / s.zCount : r;
    const int64_t zi = s.zCount > 0 ? r % s.zCount : 0;
    const int64_t f = c + static_cast<int64_t>(s.channelCount) * (zi + ti * z);
    // -1 marks a file index that does not fit a LONG; the caller has to test for it before using
    // the value to pick a name.
    return f > 0x7FFFFFFF ? -1 : static_cast<LONG>(f);
}

// Works from the order of the dimensions in the file, where the third varies fastest. What cannot
// be placed stays 0, as with fewer than three dimensions.
FramePlace placeOf(const LeiSeries& s, LONG index)
{
    FramePlace p;
    const size_t n = s.dimensions.size();
    if (n < 3)
        return p;
    int64_t f = index;
    // With five or more dimensions, time is taken as the slowest. For 5 z and 2 channels a block
    // is 10 frames: index 17 is time 1 with 7 left over, which the code below splits into z 2 and
    // channel 1 if z is the third dimension.
    if (n >= 5) {
        const int64_t block = std::max<int64_t>(
            1, static_cast<int64_t>(std::max<LONG>(s.zCount, 1)) * std::max<LONG>(s.channelCount, 1));
        p.time = static_cast<LONG>(f / block);
        f %= block;
    }
    const LeiDimension& third = s.dimensions[2];
    if (n == 3) {
        if (third.code == kDimZ)
            p.z = static_cast<LONG>(f);
        else if (third.code == kDimChannel)
            p.channel = static_cast<LONG>(f);
        return p;
    }
    const LeiDimension& fourth = s.dimensions[3];
    // The third dimension takes the remainder and the fourth the quotient. The fourth counts only
    // if it is the other one of z and channel.
    if (third.code == kDimZ) {
        p.z = static_cast<LONG>(f % third.size);
        if (fourth.code == kDimChannel)
            p.channel = static_cast<LONG>(f / third.size);
    } else if (third.code == kDimChannel) {
        p.channel = static_cast<LONG>(f % third.size);
        if (fourth.code == kDimZ)
            p.z = static_cast<LONG>(f / third.size);
    }
    return p;
}

} // namespace lei
