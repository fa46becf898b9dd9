// Records of the workspace file and their bounded readers.
#include "workspace_format.h"
#include "vtbase/bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace stdfile::ws {
namespace {

// Stores the low byte first whatever the host's byte order, so 0x1234 becomes 34 12. The vector
// must already reach at + 2 bytes, because nothing here grows it.
void putU16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The version text up to its first '%' is what a reader looks for.
constexpr char kVersionFormat[] = "VTW Version %03d.%03d";
// Stops before the digits, so the reader accepts any version number after this text.
constexpr char kVersionPrefix[] = "VTW Version ";

} // namespace

// A count of 0 is written just like 1: 38 bytes with the flag clear.
std::vector<uint8_t> buildContents(uint32_t frames)
{
    // A workspace of exactly one frame is written without the count.
    const bool sequence = frames > 1;
    // The zero fill supplies the unused word at offset 4, which no later line writes.
    std::vector<uint8_t> out(sequence ? kContentsSizeWithCount : kContentsSize, 0);
    putU16(out, 0, 1);
    putU16(out, 2, sequence ? 1 : 0);
    // One byte longer than the stored field, leaving room for snprintf's terminator. The text
    // takes 19 characters, so 13 zero bytes pad the 32 that are copied.
    char text[33] = {};
    std::snprintf(text, sizeof text, kVersionFormat, 1, 1);
    std::memcpy(out.data() + 6, text, 32);
    if (sequence)
        putU32(out, 38, frames);
    return out;
}

// Whenever this returns false, out holds its defaults, since its fields are set only after the
// last check.
bool parseContents(const std::vector<uint8_t>& bytes, Contents& out)
{
    out = Contents {};
    // The size test must come first: it covers the fixed reads up to offset 37.
    if (bytes.size() < kContentsSize || vtbase::getLE16(bytes.data()) != 1)
        return false;
    const uint16_t flag = vtbase::getLE16(bytes.data() + 2);
    if (flag > 1)
        return false;
    // The text is searched for the prefix within its 32 bytes only.
    const std::string text(reinterpret_cast<const char*>(bytes.data() + 6), 32);
    if (text.find(kVersionPrefix) == std::string::npos)
        return false;
    if (flag == 1) {
        if (bytes.size() < kContentsSizeWithCount)
            return false;
        out.sequence = true;
        // The count is taken as stored, without a range check.
        out.frames = vtbase::getLE32(bytes.data() + 38);
    }
    return true;
}

// Texts longer than kMaxText are cut without notice, which keeps the result readable by
// parseImageInfo. A three-character title puts its length at 16, its characters at 20 and the next
// length at 23.
std::vector<uint8_t> buildImageInfo(const ImageHead& head, const std::string texts[4])
{
    std::vector<uint8_t> out(16, 0);
    putU16(out, 0, head.width);
    putU16(out, 2, head.height);
    putU16(out, 4, head.imageClass);
    putU16(out, 6, head.bits);
    putU32(out, 8, head.dpiX);
    putU32(out, 12, head.dpiY);
    for (int i = 0; i < 4; ++i) {
        const size_t n = std::min(texts[i].size(), kMaxText);
        const size_t at = out.size();
        // Grow before taking data(), as resizing may move the buffer.
        out.resize(at + 4 + n);
        putU32(out, at, uint32_t(n));
        std::memcpy(out.data() + at + 4, texts[i].data(), n);
    }
    return out;
}

// On failure, head and the earlier texts may already be overwritten. Bytes after the fourth text
// are ignored.
bool parseImageInfo(const std::vector<uint8_t>& bytes, ImageHead& head, std::string texts[4])
{
    if (bytes.size() < 16)
        return false;
    const uint8_t* p = bytes.data();
    head.width = vtbase::getLE16(p);
    head.height = vtbase::getLE16(p + 2);
    head.imageClass = vtbase::getLE16(p + 4);
    head.bits = vtbase::getLE16(p + 6);
    head.dpiX = vtbase::getLE32(p + 8);
    head.dpiY = vtbase::getLE32(p + 12);
    size_t at = 16;
    for (int i = 0; i < 4; ++i) {
        // at never passes the end, so this unsigned subtraction cannot wrap.
        if (bytes.size() - at < 4)
            return false;
        const uint32_t n = vtbase::getLE32(p + at);
        at += 4;
        // Comparing with the bytes left avoids a sum that could overflow.
        if (n > kMaxText || n > bytes.size() - at)
            return false;
        texts[i].assign(reinterpret_cast<const char*>(p + at), n);
        at += n;
    }
    return true;
}

// Rows follow file order without gaps: each value starts 4 bytes after its presence word, and
// value plus size gives the next presence word. For example, 40 + 256 = 296, and the last row ends
// at 2092 + 512 = 2604, which is kFramePropertiesSize.
const std::vector<FramePropertySlot>& framePropertySlots()
{
    // presence, value, size, frame data block, text.  Stage X and Y (-882,
    // -881) share the presence word at 4 and are present only together; they
    // are handled apart from this table.
    static const std::vector<FramePropertySlot> slots = {
        {24, 28, 8, -880, false},
        {36, 40, 256, -878, true},
        {296, 300, 8, -879, false},
        {308, 312, 8, -864, false},
        {320, 324, 8, -877, false},
        {332, 336, 8, -876, false},
        {344, 348, 8, -863, false},
        {356, 360, 768, -926, false},
        {1128, 1132, 8, -862, false},
        {1140, 1144, 4, -894, false},
        {1148, 1152, 260, -875, true},
        {1412, 1416, 8, -854, false},
        {1424, 1428, 8, -853, false},
        {1436, 1440, 8, -851, false},
        {1448, 1452, 8, -852, false},
        {1460, 1464, 24, -850, false},
        {1488, 1492, 16, -848, false},
        {1508, 1512, 16, -849, false},
        {1528, 1532, 256, -844, true},
        {1788, 1792, 32, -843, true},
        {1824, 1828, 128, -842, true},
        {1956, 1960, 128, -841, true},
        {2088, 2092, 512, -840, true},
    };
    return slots;
}

} // namespace stdfile::ws
