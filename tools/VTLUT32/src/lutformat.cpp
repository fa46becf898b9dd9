// LUT files in memory: the writer builds the whole file, the reader walks
// its directory with every offset and count checked against the file's
// size.  Little-endian whatever the host.
#include "lutformat.h"

#include <algorithm>
#include <cstring>

namespace vtlut {
namespace {

// Low byte first by shifting, so the bytes come out the same on a host of either byte order.
void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    // 3360 (0x0D20) is appended as 20 0D 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// Overwrites four bytes already present instead of appending; `at` + 4 must not exceed the
// vector's size.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t get32(const uint8_t* p)
{
    // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 128
    // or more would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

// Collects blocks through add() and closes the file with finish(). Blocks go straight into the
// output while entries wait in a list, because the directory follows the last block. finish()
// moves the bytes out, so a Writer serves for one file.
class Writer {
public:
    // The header's space is taken first, so offsets count from the start of the file and the first
    // block lands at 8.
    Writer() { m_bytes.resize(kLutHeaderBytes); }

    // A value of 4 bytes or less goes into its entry; a longer one is
    // written here first and its entry takes the offset.
    void add(uint16_t tag, uint16_t type, const std::vector<uint8_t>& value)
    {
        // The count is in bytes for every type, not in elements: 256 free-form offsets give 512.
        LutEntry e {tag, type, static_cast<uint32_t>(value.size()), 0};
        if (value.size() <= 4) {
            // Packed low byte first, so that put32 later writes the bytes in their original order:
            // "abc" with its zero becomes 0x00636261 and is stored as 61 62 63 00.
            for (size_t i = 0; i < value.size(); ++i)
                e.value |= static_cast<uint32_t>(value[i]) << (8 * i);
        } else {
            e.value = static_cast<uint32_t>(m_bytes.size());
            m_bytes.insert(m_bytes.end(), value.begin(), value.end());
        }
        m_entries.push_back(e);
    }

    std::vector<uint8_t> finish()
    {
        // Taken before the entry count is appended, so it points at that count. A grey file with a
        // description of at most three bytes has 8 + 6 + 16 + 40 + 72 + 512 + 256 = 910 bytes
        // here, and 1012 after the directory.
        const auto directory = static_cast<uint32_t>(m_bytes.size());
        put16(m_bytes, static_cast<uint16_t>(m_entries.size()));
        for (const LutEntry& e : m_entries) {
            put16(m_bytes, e.tag);
            put16(m_bytes, e.type);
            put32(m_bytes, e.count);
            put32(m_bytes, e.value);
        }
        put32(m_bytes, 0);
        // The header is filled in last, since the directory's offset is known only once every
        // block is in place.
        m_bytes[0] = static_cast<uint8_t>(kLutByteOrderMark);
        m_bytes[1] = static_cast<uint8_t>(kLutByteOrderMark >> 8);
        m_bytes[2] = static_cast<uint8_t>(kLutVersion);
        m_bytes[3] = static_cast<uint8_t>(kLutVersion >> 8);
        set32(m_bytes, 4, directory);
        return std::move(m_bytes);
    }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<LutEntry> m_entries;
};

// Eight bytes a point, input level before output level: the nine points of the eight tones take 72
// bytes.
template<size_t N> std::vector<uint8_t> pointBytes(const std::array<LutPoint, N>& points)
{
    std::vector<uint8_t> out;
    for (const LutPoint& p : points) {
        put32(out, static_cast<uint32_t>(p.in));
        put32(out, static_cast<uint32_t>(p.out));
    }
    return out;
}

template<size_t N> void readPoints(const uint8_t* bytes, size_t length, std::array<LutPoint, N>& points)
{
    // A shorter block changes the values it holds whole.
    for (size_t i = 0; i < N; ++i) {
        // The two halves of a point are tested apart: with 12 bytes, point 0 is replaced whole and
        // point 1 only in its input level. The value is read as signed before the clamp, so
        // 0xFFFFFFFF is -1 and becomes 0, not 255.
        if ((i * 8) + 4 <= length)
            points[i].in = std::clamp(static_cast<int32_t>(get32(bytes + (i * 8))), 0, 255);
        if ((i * 8) + 8 <= length)
            points[i].out = std::clamp(static_cast<int32_t>(get32(bytes + (i * 8) + 4)), 0, 255);
    }
}

// The bytes of a block that were found (at most `capacity`).
size_t foundBytes(const LutEntry& e, size_t capacity)
{
    // A count above 4 means a block, and the type plays no part. At 4 or less the integer types
    // give their own width whatever the count says, so a type 3 entry with count 1 still yields
    // two bytes.
    if (e.count > 4)
        return std::min<size_t>(e.count, capacity);
    switch (e.type) {
    case kTypeByte:
        return std::min<size_t>(1, capacity);
    case kTypeShort:
        return std::min<size_t>(2, capacity);
    case kTypeLong:
        return std::min<size_t>(4, capacity);
    default:
        return std::min<size_t>(e.count, capacity);
    }
}

} // namespace

std::vector<uint8_t> EncodeLutFile(const LutFileContents& contents)
{
    Writer w;
    std::vector<uint8_t> text(contents.description.begin(), contents.description.end());
    text.push_back(0);
    w.add(kTagDescription, kTypeBytes, text);
    // Any count but 4 is written as a single-channel file, which keeps the loop within the four
    // channels and the tags within their ranges.
    const uint16_t channels = contents.channels == 4 ? 4 : 1;
    w.add(kTagChannelCount, kTypeShort, {static_cast<uint8_t>(channels), static_cast<uint8_t>(channels >> 8)});
    for (uint16_t c = 0; c < channels; ++c) {
        const LutChannelSettings& s = contents.channel[c];
        std::vector<uint8_t> values;
        put16(values, s.brightness);
        put16(values, s.contrast);
        put16(values, s.gamma);
        w.add(static_cast<uint16_t>(kTagValues + c), kTypeBytes, values);
        w.add(static_cast<uint16_t>(kTagHighShadow + c), kTypeBytes, pointBytes(s.highShadow));
        w.add(static_cast<uint16_t>(kTagFourTones + c), kTypeBytes, pointBytes(s.fourTones));
        w.add(static_cast<uint16_t>(kTagEightTones + c), kTypeBytes, pointBytes(s.eightTones));
        std::vector<uint8_t> free;
        for (int16_t offset : s.freeForm)
            put16(free, static_cast<uint16_t>(offset));
        w.add(static_cast<uint16_t>(kTagFreeForm + c), kTypeBytes, free);
        // Channel 0 of four has no table entry, so tag 25 occurs only in single-channel files.
        if (channels == 1 || c > 0) {
            const LutTable& t = contents.table[c];
            w.add(static_cast<uint16_t>(kTagTable + c), kTypeBytes, std::vector<uint8_t>(t.begin(), t.end()));
        }
    }
    return w.finish();
}

// Checks run from the header outwards, and each failure returns before anything beyond it is read.
// A null pointer counts as size 0.
LutDirectory::LutDirectory(const uint8_t* data, size_t size)
    : m_data(data)
    , m_size(data ? size : 0)
{
    // With fewer than 8 bytes the mark decides the error: two to seven bytes starting with "II"
    // are a truncated LUT file, anything else is no LUT file.
    if (m_size < kLutHeaderBytes || get16(m_data) != kLutByteOrderMark) {
        m_error = m_size < kLutHeaderBytes && m_size >= 2 && get16(m_data) == kLutByteOrderMark
            ? LutReadError::Truncated
            : LutReadError::NotLutFile;
        return;
    }
    m_version = get16(m_data + 2);
    if (m_version > kLutVersion) {
        m_error = LutReadError::NotLutFile;
        return;
    }
    const uint32_t directory = get32(m_data + 4);
    // The offset is compared before the subtraction, which would otherwise wrap round to a huge
    // unsigned size.
    if (directory > m_size || m_size - directory < 2) {
        m_error = LutReadError::Truncated;
        return;
    }
    const size_t count = get16(m_data + directory);
    // Dividing the space left avoids multiplying an unchecked count. For 1012 bytes with the
    // directory at 910, 100 / 12 gives room for 8 entries; the closing zero is not required.
    if ((m_size - directory - 2) / kLutEntryBytes < count) {
        m_error = LutReadError::Truncated;
        return;
    }
    m_entries.reserve(count);
    const uint8_t* p = m_data + directory + 2;
    for (size_t i = 0; i < count; ++i, p += kLutEntryBytes)
        m_entries.push_back({get16(p), get16(p + 2), get32(p + 4), get32(p + 8)});
    // Needs the entries filled above. On NoChannelCount they stay in place, so find() and
    // description() still work on such a file.
    uint16_t channels = 0;
    if (!channelCount(channels))
        m_error = LutReadError::NoChannelCount;
}

const LutEntry* LutDirectory::entry(uint16_t tag) const
{
    // With duplicate tags the first in directory order wins.
    for (const LutEntry& e : m_entries)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

bool LutDirectory::find(uint16_t tag, void* destination, size_t length) const
{
    const LutEntry* e = entry(tag);
    if (!e)
        return false;
    // Only the bytes to be copied must lie inside the file: a block with count 1000 asked for 256
    // bytes is accepted when 256 remain after its offset.
    const size_t n = foundBytes(*e, length);
    if (e->count > 4) {
        if (e->value > m_size || m_size - e->value < n)
            return false;
        std::memcpy(destination, m_data + e->value, n);
        return true;
    }
    // Unpacks the value into the order it had in the file, whatever the host; `n` is at most 4 on
    // this path.
    uint8_t value[4];
    for (int i = 0; i < 4; ++i)
        value[i] = static_cast<uint8_t>(e->value >> (8 * i));
    std::memcpy(destination, value, n);
    return true;
}

std::string LutDirectory::description(size_t capacity) const
{
    if (capacity == 0)
        return {};
    // One byte more than find() may fill, so the text stays terminated: with capacity 256, a block
    // of 300 bytes gives at most 255 characters.
    std::vector<char> text(capacity, '\0');
    if (!find(kTagDescription, text.data(), capacity - 1))
        return {};
    return std::string(text.data(), strnlen(text.data(), capacity - 1));
}

bool LutDirectory::channelCount(uint16_t& count) const
{
    uint8_t bytes[2] = {};
    if (!find(kTagChannelCount, bytes, sizeof bytes))
        return false;
    // A one-byte value (type 1) leaves the high byte zero.
    count = get16(bytes);
    return true;
}

int LoadLutChannels(const LutDirectory& file, int imageChannels, LutChannelSettings* records, int gammaSteps)
{
    uint16_t fileChannels = 0;
    if (!file.channelCount(fileChannels))
        return -1;
    // The smaller count rules, so a four-channel file on a grey image loads channel 0 alone. The
    // clamp keeps the index within four records.
    const int channels = std::clamp(std::min<int>(fileChannels, imageChannels), 0, 4);
    // Without a positive step count the gamma index is left uncapped.
    const int gammaTop = gammaSteps > 0 ? gammaSteps - 1 : 0xFFFF;
    for (int c = 0; c < channels; ++c) {
        LutChannelSettings& r = records[c];
        const auto tag = [c](int base) { return static_cast<uint16_t>(base + c); };
        uint8_t block[512] = {};
        if (const LutEntry* e = file.entry(tag(kTagValues)); e && file.find(tag(kTagValues), block, 6)) {
            // Each field is replaced only when its bytes were found: a four-byte block sets
            // brightness and contrast and keeps the gamma index.
            const size_t n = foundBytes(*e, 6);
            if (n >= 2)
                r.brightness = std::min<uint16_t>(get16(block), 100);
            if (n >= 4)
                r.contrast = std::min<uint16_t>(get16(block + 2), 90);
            if (n >= 6)
                r.gamma = static_cast<uint16_t>(std::min<int>(get16(block + 4), gammaTop));
        }
        const auto points = [&](int base, auto& target) {
            const size_t bytes = target.size() * 8;
            // `block` is reused and may still hold bytes of an earlier tag, so readPoints gets the
            // length actually found and never looks past it.
            if (const LutEntry* e = file.entry(tag(base)); e && file.find(tag(base), block, bytes))
                readPoints(block, foundBytes(*e, bytes), target);
        };
        points(kTagHighShadow, r.highShadow);
        points(kTagFourTones, r.fourTones);
        points(kTagEightTones, r.eightTones);
        if (const LutEntry* e = file.entry(tag(kTagFreeForm)); e && file.find(tag(kTagFreeForm), block, 512)) {
            const size_t n = foundBytes(*e, 512) / 2;
            for (size_t i = 0; i < n; ++i) {
                const int offset = static_cast<int16_t>(get16(block + (2 * i)));
                // The level, not the offset, is what has to stay in range. At entry 200 an offset
                // of 100 gives 300, is cut to 255 and is stored as 55. An odd last byte was
                // dropped by the halving above.
                const int level = std::clamp(static_cast<int>(i) + offset, 0, 255);
                r.freeForm[i] = static_cast<int16_t>(level - static_cast<int>(i));
            }
        }
    }
    return channels;
}

int LutResponse(const LutDirectory& file, uint8_t* tables, int n)
{
    if (n != 1 && n != 3)
        return 0;
    // Done before the file is looked at, so a return of 0 from here on leaves identity tables
    // behind.
    for (int t = 0; t < n; ++t)
        for (int i = 0; i < 256; ++i)
            tables[(t * 256) + i] = static_cast<uint8_t>(i);
    uint16_t channels = 0;
    if (!file.ok() || !file.channelCount(channels))
        return 0;
    // A block shorter than a table replaces the entries it holds.
    std::array<LutTable, 3> read;
    for (LutTable& t : read)
        for (int i = 0; i < 256; ++i)
            t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    if (channels != 4) {
        if (!file.find(kTagTable, read[0].data(), 256))
            return 0;
        for (int t = 0; t < n; ++t)
            std::memcpy(tables + (t * 256), read[0].data(), 256);
        return n;
    }
    // All three tables are gathered in `read` first; if blue is missing, the caller does not end
    // up with only red and green replaced.
    for (size_t c = 0; c < 3; ++c)
        if (!file.find(static_cast<uint16_t>(kTagTable + 1 + c), read[c].data(), 256))
            return 0;
    if (n == 3) {
        for (size_t c = 0; c < 3; ++c)
            std::memcpy(tables + (c * 256), read[c].data(), 256);
    } else {
        // The weights add up to 256, so three equal tables come out unchanged: for 200, (51200 +
        // 128) / 256 is 200.
        for (size_t i = 0; i < 256; ++i)
            tables[i] = LumaOf(read[0][i], read[1][i], read[2][i]);
    }
    return n;
}

} // namespace vtlut
