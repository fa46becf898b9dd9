// The block of distances kept with image files (distanceblock.h).
#include "distanceblock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vtmsur {

namespace {

// Writes a DistanceBlock as a flat byte string and reads one back. Both directions go through the
// small helpers below, one byte at a time, so neither the host's byte order nor the padding of
// LOGFONT reaches the stored form. The encoder writes the current layout; the decoder checks mark,
// version and count, then tells the two layouts apart by the block's length, since both pass the
// same version check. The order of the writes in the encoder and the offsets in the decoder have
// to be changed together.
constexpr size_t kFontAt = 16;
constexpr size_t kFaceBytes = 32;
// The earlier layout: distances at 16 + 16 i, block 76 + 8 n bytes.
constexpr size_t kOldRecordsAt = 16;
constexpr size_t kOldRecordStep = 8;

// Appends the least significant byte first: 0x50000 goes out as 00 00 05 00.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller must have checked that four bytes are there. Each byte is widened to unsigned before
// its shift, because a byte of 0x80 or more shifted by 24 as an int would run into the sign bit.
uint32_t get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

int32_t getSigned(const uint8_t* p)
{
    return static_cast<int32_t>(get32(p));
}

DistanceLine lineAt(const uint8_t* p)
{
    return {{getSigned(p), getSigned(p + 4)}, {getSigned(p + 8), getSigned(p + 12)}};
}

std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

} // namespace

std::vector<uint8_t> EncodeDistanceBlock(const DistanceBlock& block)
{
    std::vector<uint8_t> out;
    out.reserve(kDistanceBlockHeader + kDistanceRecordSize * block.lines.size());
    put32(out, kDistanceBlockMagic);
    put32(out, kDistanceBlockVersion);
    put32(out, static_cast<uint32_t>(block.lines.size()));
    put32(out, block.colour);
    const LOGFONT& f = block.font;
    // The font takes 5 x 4 + 8 + 32 = 60 bytes, which after the four leading values ends exactly
    // at the header's 76.
    for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
        put32(out, static_cast<uint32_t>(v));
    for (BYTE b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
             f.lfQuality, f.lfPitchAndFamily})
        out.push_back(b);
    // The face is padded with zeros and its last byte forced to zero, so equal fonts give equal
    // bytes and the stored name is terminated.
    char face[kFaceBytes] = {};
    std::memcpy(face, f.lfFaceName, std::min(sizeof face, sizeof f.lfFaceName));
    face[kFaceBytes - 1] = '\0';
    out.insert(out.end(), face, face + kFaceBytes);
    for (const DistanceLine& l : block.lines) {
        put32(out, static_cast<uint32_t>(l.start.x));
        put32(out, static_cast<uint32_t>(l.start.y));
        put32(out, static_cast<uint32_t>(l.end.x));
        put32(out, static_cast<uint32_t>(l.end.y));
    }
    return out;
}

bool DecodeDistanceBlock(const uint8_t* data, size_t size, DistanceBlock& block, std::string& why)
{
    // Reset before the first check, so a refused block leaves no lines of an earlier read behind.
    block = DistanceBlock {};
    if (!data || size < kDistanceBlockHeader) {
        why = "the block holds " + std::to_string(size) + " bytes, fewer than its header's "
            + std::to_string(kDistanceBlockHeader);
        return false;
    }
    const uint32_t magic = get32(data);
    const uint32_t version = get32(data + 4);
    if (magic != kDistanceBlockMagic) {
        why = "the block's mark is " + hex(magic) + ", not " + hex(kDistanceBlockMagic);
        return false;
    }
    if (version != kDistanceBlockVersion) {
        why = "the block's version is " + hex(version) + ", not " + hex(kDistanceBlockVersion);
        return false;
    }
    const uint32_t count = get32(data + 8);
    // Checked before the multiplications below, which at the limit stay far inside even a 32-bit
    // size_t.
    if (count > kDistanceBlockMaxCount) {
        why = "the block counts " + std::to_string(count) + " distances";
        return false;
    }
    const size_t n = count;
    // Three distances make 124 bytes in the current layout and 100 in the earlier one. With none,
    // both lengths are 76 and the current layout wins, so the font is read.
    const bool current = size == kDistanceBlockHeader + kDistanceRecordSize * n;
    const bool earlier = size == kDistanceBlockHeader + kOldRecordStep * n;
    if (!current && !earlier) {
        why = "the block of " + std::to_string(size) + " bytes cannot hold its " + std::to_string(count) + " distances";
        return false;
    }
    block.colour = get32(data + 12);
    block.lines.reserve(n);
    if (current) {
        const uint8_t* f = data + kFontAt;
        block.font.lfHeight = getSigned(f);
        block.font.lfWidth = getSigned(f + 4);
        block.font.lfEscapement = getSigned(f + 8);
        block.font.lfOrientation = getSigned(f + 12);
        block.font.lfWeight = getSigned(f + 16);
        block.font.lfItalic = f[20];
        block.font.lfUnderline = f[21];
        block.font.lfStrikeOut = f[22];
        block.font.lfCharSet = f[23];
        block.font.lfOutPrecision = f[24];
        block.font.lfClipPrecision = f[25];
        block.font.lfQuality = f[26];
        block.font.lfPitchAndFamily = f[27];
        const size_t room = std::min(sizeof block.font.lfFaceName, kFaceBytes) - 1;
        std::memcpy(block.font.lfFaceName, f + 28, room);
        block.font.lfFaceName[room] = '\0';
        for (size_t i = 0; i < n; ++i)
            block.lines.push_back(lineAt(data + kDistanceBlockHeader + kDistanceRecordSize * i));
        return true;
    }
    // The earlier layout: its font is overlaid by the distances and is
    // not taken; the distances that lie wholly inside the block are.
    block.hasFont = false;
    // Seven distances or fewer are all recovered; above that the tail is lost. Ten give a block of
    // 156 bytes, where the eighth ends at 144 and the ninth would end at 160, so eight are kept.
    for (size_t i = 0; i < n && kOldRecordsAt + kDistanceRecordSize * (i + 1) <= size; ++i)
        block.lines.push_back(lineAt(data + kOldRecordsAt + kDistanceRecordSize * i));
    return true;
}

} // namespace vtmsur
