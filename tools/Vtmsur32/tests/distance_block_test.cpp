// The block of distances kept with image files, against bytes laid out by
// hand from its layout (header, font, records), blocks of the earlier
// layout, and blocks that are not ours; and the read rules of the tool's
// settings.
#include "distance.h"
#include "distanceblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace distanceblock {
namespace {

using vtmsur::DecodeDistanceBlock;
using vtmsur::DistanceBlock;
using vtmsur::DistanceLine;

// Writes the lowest byte first, whatever the machine's byte order: 0x10208040 becomes 40 80 20 10.
// The vector grows if the four bytes do not fit and is never shortened.
void put(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A block of `size` bytes with the header fields given.
std::vector<uint8_t> header(size_t size, uint32_t magic, uint32_t version, uint32_t count, uint32_t colour)
{
    std::vector<uint8_t> b(size);
    put(b, 0, magic);
    put(b, 4, version);
    put(b, 8, count);
    put(b, 12, colour);
    // Cuts the block back to the size asked for, should one of the puts have made it longer; the
    // refusal tests depend on exact sizes.
    b.resize(size);
    return b;
}

TEST(DistanceBlock, WrittenAsItsLayoutSays)
{
    DistanceBlock block;
    block.colour = 0x00FF00;
    block.font.lfHeight = -16;
    block.font.lfWeight = 700;
    block.font.lfItalic = 1;
    block.font.lfPitchAndFamily = 0x22;
    std::strcpy(block.font.lfFaceName, "Arial");
    // The negative coordinates show that the sign survives the way through unsigned bytes and
    // back.
    block.lines = {{{10, 20}, {110, -5}}, {{-3, 4}, {5, 6}}};
    const std::vector<uint8_t> bytes = vtmsur::EncodeDistanceBlock(block);

    // 108 bytes: 16 of header, 60 of font and two lines of 16. The font starts at 16, so the
    // offsets below are 16 plus the field's place in LOGFONT: weight 16 + 16 = 32, italic 16 + 20
    // = 36, face name 16 + 28 = 44.
    std::vector<uint8_t> want = header(76 + 32, 0x10208040, 0x50000, 2, 0x00FF00);
    put(want, 16, static_cast<uint32_t>(-16));
    put(want, 32, 700);
    want[36] = 1;
    want[43] = 0x22;
    // Copies five letters without the terminator; the zeros the vector was filled with end the
    // name.
    std::memcpy(&want[44], "Arial", 5);
    const int32_t records[] = {10, 20, 110, -5, -3, 4, 5, 6};
    for (size_t i = 0; i < 8; ++i)
        put(want, 76 + 4 * i, static_cast<uint32_t>(records[i]));
    EXPECT_EQ(bytes, want);

    DistanceBlock back;
    std::string why;
    ASSERT_TRUE(DecodeDistanceBlock(bytes.data(), bytes.size(), back, why)) << why;
    EXPECT_EQ(back.colour, 0x00FF00u);
    EXPECT_TRUE(back.hasFont);
    EXPECT_EQ(back.font.lfHeight, -16);
    EXPECT_EQ(back.font.lfWeight, 700);
    EXPECT_EQ(back.font.lfItalic, 1);
    EXPECT_STREQ(back.font.lfFaceName, "Arial");
    EXPECT_EQ(back.lines, block.lines);
}

// Blocks of the earlier layout: 76 + 8 n bytes, the distances at 16 + 16 i,
// only those wholly inside the block taken, and no font.
TEST(DistanceBlock, EarlierLayoutGivesTheDistancesInsideIt)
{
    struct Case {
        uint32_t count;
        size_t present; // (76 + 8 n - 16) / 16 distances lie inside
    };
    // The number taken is the smaller of the count and what fits. For 8 the block has 140 bytes,
    // and (140 - 16) / 16 gives 7 whole distances; for 1 it has 84 bytes with room for 4, but only
    // 1 is counted.
    const Case cases[] = {{1, 1}, {2, 2}, {7, 7}, {8, 7}, {9, 8}, {20, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const size_t size = 76 + 8 * static_cast<size_t>(c.count);
        std::vector<uint8_t> b = header(size, 0x10208040, 0x50000, c.count, 0xFF);
        // Fills every place that fits, also those beyond the count, so a decoder that ignored the
        // count would be noticed. Distance 2 holds 200 to 203, which makes a wrong offset show in
        // the values.
        for (size_t i = 0; 16 + 16 * (i + 1) <= size; ++i)
            for (int k = 0; k < 4; ++k)
                put(b, 16 + 16 * i + 4 * static_cast<size_t>(k), static_cast<uint32_t>(100 * i + k));
        b.resize(size);
        DistanceBlock block;
        std::string why;
        ASSERT_TRUE(DecodeDistanceBlock(b.data(), b.size(), block, why)) << why;
        EXPECT_FALSE(block.hasFont);
        // An ASSERT and not an EXPECT, as the loop below indexes the lines up to this number.
        ASSERT_EQ(block.lines.size(), c.present);
        for (size_t i = 0; i < c.present; ++i) {
            const int base = static_cast<int>(100 * i);
            EXPECT_EQ(block.lines[i], (DistanceLine {{base, base + 1}, {base + 2, base + 3}})) << i;
        }
    }
}

TEST(DistanceBlock, BlocksNotOursAreRefusedWithTheirReason)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason; // a part of the reason
    };
    // Each block breaks one rule. Three distances need 76 + 48 = 124 bytes, or 100 in the earlier
    // layout, but 92 are given. One distance needs 92 or 84, and 93 is neither. With the count
    // 0xFFFFFFFF, 76 + 16 n in 32 bits would wrap round to 60 and seem to fit.
    const Case cases[] = {
        {"empty", {}, "fewer than"},
        {"short header", header(40, 0x10208040, 0x50000, 0, 0), "fewer than"},
        {"another magic", header(76, 0x10204080, 0x50000, 0, 0), "mark"},
        {"version 0x40000", header(76, 0x10208040, 0x40000, 0, 0), "version"},
        {"count beyond the block", header(76 + 16, 0x10208040, 0x50000, 3, 0), "cannot hold"},
        {"count that wraps", header(76, 0x10208040, 0x50000, 0xFFFFFFFF, 0), "counts"},
        {"a byte too many", header(76 + 17, 0x10208040, 0x50000, 1, 0), "cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DistanceBlock block;
        std::string why;
        EXPECT_FALSE(DecodeDistanceBlock(c.bytes.data(), c.bytes.size(), block, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // A refused block must leave no lines behind, not even those that could have been read.
        EXPECT_TRUE(block.lines.empty());
    }
}

TEST(DistanceSettings, ValuesOutsideTheirRangeReadAsTheDefault)
{
    struct Case {
        const char* key;
        int stored;
        int color, lineEnds, digits, lineWidth;
    };
    // Values just inside and just outside each range. One outside gives the default and not the
    // nearest limit: a line width of 100 reads as 1, not 99, and 21 digits as 7, not 20.
    const Case cases[] = {
        {"DistanceColor", 0x1000000, 0xFFFF, 6, 7, 1},
        {"DistanceColor", 0xFFFFFF, 0xFFFFFF, 6, 7, 1},
        {"DistanceColor", 0, 0, 6, 7, 1},
        {"DistanceLineEnds", 8, 0xFFFF, 6, 7, 1},
        {"DistanceLineEnds", -1, 0xFFFF, 6, 7, 1},
        {"DistanceLineEnds", 0, 0xFFFF, 0, 7, 1},
        {"DistanceLineEnds", 7, 0xFFFF, 7, 7, 1},
        {"DistanceSignificantDigits", 21, 0xFFFF, 6, 7, 1},
        {"DistanceSignificantDigits", 2, 0xFFFF, 6, 7, 1},
        {"DistanceSignificantDigits", 20, 0xFFFF, 6, 20, 1},
        {"DistanceLineWidth", 0, 0xFFFF, 6, 7, 1},
        {"DistanceLineWidth", 100, 0xFFFF, 6, 7, 1},
        {"DistanceLineWidth", 99, 0xFFFF, 6, 7, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        // Only one key is stored, so every other setting takes the fallback that
        // ReadDistanceSettings passes in. The defaults compared below therefore come from the code
        // under test and not from the reader.
        const std::map<std::string, int> store = {{c.key, c.stored}};
        const vtmsur::DistanceSettings s = vtmsur::ReadDistanceSettings(
            [&](const char* key, int fallback) {
                const auto it = store.find(key);
                return it != store.end() ? it->second : fallback;
            },
            [](LOGFONT&) { return false; });
        EXPECT_EQ(s.color, static_cast<COLORREF>(c.color));
        EXPECT_EQ(s.lineEnds, c.lineEnds);
        EXPECT_EQ(s.digits, c.digits);
        EXPECT_EQ(s.lineWidth, c.lineWidth);
        EXPECT_TRUE(s.showName);
        EXPECT_TRUE(s.showUnits);
        // The font reader above returns false, so these are the values of the default label font.
        EXPECT_EQ(s.labelFont.lfHeight, 16);
        EXPECT_EQ(s.labelFont.lfWeight, 700);
    }
}

} // namespace

} // namespace distanceblock
