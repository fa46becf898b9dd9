// The LUT file format in memory: what the writer puts in a file is read
// back by Python's struct module from the file's layout (header, blocks,
// directory of 12-byte entries), and the reader is given files built here
// byte by byte from that layout, good and damaged.
#include "lut_python.h"
#include "lutformat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vtlut;
using lutpython::havePython;
using lutpython::Parsed;
using lutpython::parseWithPython;

// Settings unlike the identity in every field, channel `c` apart from the others.
LutChannelSettings sample(int c)
{
    LutChannelSettings s;
    // These three stay inside the ranges that loading enforces further down (brightness up to 100,
    // contrast up to 90, gamma below the number of gammas), so a file written from them loads back
    // unchanged.
    s.brightness = static_cast<uint16_t>(60 + c);
    s.contrast = static_cast<uint16_t>(70 + c);
    s.gamma = static_cast<uint16_t>(12 + c);
    s.highShadow = {{{10 + c, 0}, {240 - c, 255}}};
    // The extra 3 on the last point makes the inputs end at 255: 0, 63, 126, 189, 255.
    for (int i = 0; i < 5; ++i)
        s.fourTones[static_cast<size_t>(i)] = {i * 63 + (i == 4 ? 3 : 0), i * 50 + c};
    // The inputs are multiples of 31 up to 217, then 248 + 7 = 255. The outputs fall by 30 a point
    // from 255 - c to 15 - c, so they stay above 0 for c up to 3.
    for (int i = 0; i < 9; ++i)
        s.eightTones[static_cast<size_t>(i)] = {i * 31 + (i == 8 ? 7 : 0), 255 - i * 30 - c};
    // Offsets from the index, not levels. Index plus offset must stay within 0 to 255, or loading
    // would change the entry and the comparisons of whole arrays would fail. The first 8 are 0 for
    // that reason: at index 0 with c = 3 the middle formula would give level -3. From index 8 on
    // the lowest offset is -4, and at 255 it is 0.
    for (int i = 0; i < 256; ++i)
        s.freeForm[static_cast<size_t>(i)] = static_cast<int16_t>(i < 8 ? 0 : i < 128 ? (i % 7) - c : -(i % 5));
    return s;
}

// File contents in memory for the writer. The description goes in as given, with no limit on its
// length here.
LutFileContents contents(uint16_t channels, const std::string& description)
{
    LutFileContents f;
    f.description = description;
    f.channels = channels;
    // All four channels are filled whatever `channels` says, so a one-channel file also shows that
    // the writer leaves out channels 1 to 3.
    for (int c = 0; c < 4; ++c) {
        f.channel[static_cast<size_t>(c)] = sample(c);
        // The factor c + 3 gives each channel a table of its own, so tables written under the
        // wrong tag show up. At i = 100 channel 0 holds 300 & 0xFF = 44 and channel 1 holds 400 &
        // 0xFF = 144.
        for (int i = 0; i < 256; ++i)
            f.table[static_cast<size_t>(c)][static_cast<size_t>(i)] = static_cast<uint8_t>((i * (c + 3)) & 0xFF);
    }
    return f;
}

// The numbers the Python parser should give for one settings block, in file order. `base` is the
// tag that channel 0 uses for that block; channel c uses base + c, which the caller adds when it
// looks up the tag.
std::vector<long> expectedBlock(const LutChannelSettings& s, unsigned base)
{
    std::vector<long> v;
    // Points are stored as input, output, input, output, so two points become four numbers.
    const auto points = [&v](const auto& pts) {
        for (const LutPoint& p : pts) {
            v.push_back(p.in);
            v.push_back(p.out);
        }
    };
    if (base == kTagValues)
        v = {s.brightness, s.contrast, s.gamma};
    else if (base == kTagHighShadow)
        points(s.highShadow);
    else if (base == kTagFourTones)
        points(s.fourTones);
    else if (base == kTagEightTones)
        points(s.eightTones);
    else
        v.assign(s.freeForm.begin(), s.freeForm.end());
    return v;
}

// One image kind for the layout test: `tags` lists the expected directory entries in their exact
// order, not just as a set.
struct LayoutCase {
    const char* name;
    uint16_t channels;
    std::vector<unsigned> tags;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of LayoutCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class LutFileLayout : public ::testing::TestWithParam<LayoutCase> { };

// Walks the directory once with a running offset to check order, sizes and placement, then checks
// the values tag by tag. For grey the blocks take 10 + 6 + 16 + 40 + 72 + 512 + 256 bytes after
// the 8 of the header, so the directory is at 920 and the file is 920 + 2 + 96 + 4 = 1022 bytes.
TEST_P(LutFileLayout, EntriesBlocksAndValuesAsTheLayoutSays)
{
    if (!havePython())
        GTEST_SKIP() << "no python3";
    const LayoutCase& c = GetParam();
    const LutFileContents f = contents(c.channels, "Scanner A");
    const Parsed p = parseWithPython(EncodeLutFile(f), c.name);
    EXPECT_EQ(p.mark, 0x4949u);
    EXPECT_EQ(p.version, 512u);
    EXPECT_EQ(p.next, 0u);
    // Must stop the test on a mismatch, because the loop below indexes the parsed entries by the
    // expected tags.
    ASSERT_EQ(p.entries.size(), c.tags.size());
    // Blocks follow the header in the order of their entries, no gaps, then
    // the directory (2 + 12 N + 4 bytes) ends the file.
    unsigned at = 8;
    for (size_t i = 0; i < c.tags.size(); ++i) {
        const auto& e = p.entries[i];
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(e.tag, c.tags[i]);
        const unsigned tag = e.tag;
        // Sizes in bytes: the text with its closing 0, one 16-bit channel count, three 16-bit
        // values, then 2, 5 and 9 points of two 32-bit numbers each, 256 16-bit offsets, and 256
        // table bytes.
        const unsigned expectedCount = tag == 0 ? 10
            : tag == 29                         ? 2
            : tag <= 4                          ? 6
            : tag <= 8                          ? 16
            : tag <= 12                         ? 40
            : tag <= 16                         ? 72
            : tag <= 24                         ? 512
                                                : 256;
        EXPECT_EQ(e.count, expectedCount);
        EXPECT_EQ(e.type, tag == 29 ? 3u : 2u);
        // Data of up to 4 bytes sits in the value field of the entry and takes no room among the
        // blocks, so the running offset moves only for larger data.
        if (e.count > 4) {
            EXPECT_EQ(e.where, std::to_string(at));
            at += e.count;
        } else {
            EXPECT_EQ(e.where, "inline");
        }
    }
    EXPECT_EQ(p.directory, at);
    EXPECT_EQ(p.size, at + 2 + 12 * c.tags.size() + 4);

    ASSERT_NE(p.value(29), nullptr);
    EXPECT_EQ(*p.value(29), std::vector<long>({c.channels}));
    const std::string text = "Scanner A";
    std::vector<long> textBytes(text.begin(), text.end());
    // The stored text includes its terminating 0, which is why its count is 10 for 9 characters.
    textBytes.push_back(0);
    ASSERT_NE(p.value(0), nullptr);
    EXPECT_EQ(*p.value(0), textBytes);
    for (unsigned ch = 0; ch < c.channels; ++ch)
        for (unsigned base : {1u, 5u, 9u, 13u, 21u}) {
            SCOPED_TRACE("tag " + std::to_string(base + ch));
            ASSERT_NE(p.value(base + ch), nullptr);
            EXPECT_EQ(*p.value(base + ch), expectedBlock(f.channel[ch], base));
        }
    for (unsigned tag = 25; tag <= 28; ++tag) {
        // A one-channel file has its table under tag 25. A four-channel file has tables for
        // channels 1 to 3 only, under 26 to 28, and nothing under 25. In both cases tag - 25 is
        // the index of the channel.
        const bool present = c.channels == 1 ? tag == 25 : tag != 25;
        ASSERT_EQ(p.value(tag) != nullptr, present) << "tag " << tag;
        if (present) {
            const LutTable& t = f.table[tag - 25];
            EXPECT_EQ(*p.value(tag), std::vector<long>(t.begin(), t.end())) << "tag " << tag;
        }
    }
}

// Entries go channel by channel, each with its five settings blocks and then its table. Channel 0
// of the colour file has no table, so its run goes straight from 21 to 2.
INSTANTIATE_TEST_SUITE_P(Channels, LutFileLayout,
    ::testing::Values(LayoutCase {"grey", 1, {0, 29, 1, 5, 9, 13, 21, 25}},
        LayoutCase {
            "colour", 4, {0, 29, 1, 5, 9, 13, 21, 2, 6, 10, 14, 22, 26, 3, 7, 11, 15, 23, 27, 4, 8, 12, 16, 24, 28}}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

TEST(LutFileLayout, DescriptionsOfUpToThreeCharactersLieInTheirEntry)
{
    if (!havePython())
        GTEST_SKIP() << "no python3";
    struct Case {
        std::string text;
        unsigned count;
        bool inlined;
    };
    // 3 and 4 characters lie on both sides of the limit: with the closing 0 they need 4 and 5
    // bytes, and the value field holds 4. The 300-character text is written whole and cut only on
    // reading.
    for (const Case& c : {Case {"", 1, true}, Case {"abc", 4, true}, Case {"abcd", 5, false},
             Case {std::string(300, 'x'), 301, false}}) {
        SCOPED_TRACE("description of " + std::to_string(c.text.size()));
        const Parsed p = parseWithPython(EncodeLutFile(contents(1, c.text)), "text");
        ASSERT_FALSE(p.entries.empty());
        EXPECT_EQ(p.entries[0].tag, 0u);
        EXPECT_EQ(p.entries[0].count, c.count);
        EXPECT_EQ(p.entries[0].where == "inline", c.inlined);
        std::vector<long> bytes(c.text.begin(), c.text.end());
        bytes.push_back(0);
        ASSERT_NE(p.value(0), nullptr);
        EXPECT_EQ(*p.value(0), bytes);
        // Read back: at most 255 characters are kept.
        const std::vector<uint8_t> file = EncodeLutFile(contents(1, c.text));
        const LutDirectory dir(file.data(), file.size());
        ASSERT_TRUE(dir.ok());
        EXPECT_EQ(dir.description(), c.text.substr(0, 255));
    }
}

// Files built byte by byte from the layout.
class Bytes {
public:
    // Writes the 8-byte header. The directory offset is 0 for now, since it is known only after
    // the blocks are added; finish() fills it in.
    Bytes(uint16_t mark = 0x4949, uint16_t version = 512)
    {
        u16(mark);
        u16(version);
        u32(0);
    }
    Bytes& u16(uint16_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    // Low half first, so the four bytes come out in little-endian order.
    Bytes& u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        return u16(static_cast<uint16_t>(v >> 16));
    }
    // A block; its offset.
    uint32_t block(const std::vector<uint8_t>& data)
    {
        // Taken before the insert, so it is the position of the first byte of the block; the first
        // block of a file gets 8. The caller puts it in the value of an entry.
        const auto at = static_cast<uint32_t>(b.size());
        b.insert(b.end(), data.begin(), data.end());
        return at;
    }
    // A directory entry, 12 bytes in the file. `count` is in bytes. `value` is the offset of a
    // block, or the data itself when that is 4 bytes or fewer. Nothing here checks the offset, so
    // tests can build entries that point outside the file.
    struct E {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // Call it once, after the last block: it appends the directory to the buffer, and a second
    // call would append another.
    std::vector<uint8_t> finish(const std::vector<E>& entries)
    {
        const auto directory = static_cast<uint32_t>(b.size());
        u16(static_cast<uint16_t>(entries.size()));
        for (const E& e : entries) {
            u16(e.tag);
            u16(e.type);
            u32(e.count);
            u32(e.value);
        }
        // The word after the entries, which the layout test reads as `next`.
        u32(0);
        // Overwrites the 0 left by the constructor at bytes 4 to 7, low byte first. A directory at
        // 310 (0x136) becomes 36 01 00 00.
        for (int i = 0; i < 4; ++i)
            b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(directory >> (8 * i));
        return b;
    }
    std::vector<uint8_t> b;
};

std::vector<uint8_t> le16s(const std::vector<int>& values)
{
    // Negative numbers come out in two's complement: -4 becomes FC FF.
    std::vector<uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

std::vector<uint8_t> le32s(const std::vector<int>& values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
}

// A one-channel file with values (brightness 70, contrast 80, gamma 9),
// four-tone outputs 5, 60, 120, 200, 250, tables of 255 - i.
std::vector<uint8_t> oneChannelFile(uint16_t version = 512, uint16_t mark = 0x4949)
{
    Bytes f(mark, version);
    // Blocks start at 8, 14 and 54, the directory at 310, and the file has 376 bytes. There are no
    // entries with tags 5, 13 or 21, which the test of partly filled files relies on.
    const uint32_t values = f.block(le16s({70, 80, 9}));
    const uint32_t tones = f.block(le32s({0, 5, 63, 60, 127, 120, 191, 200, 255, 250}));
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    const uint32_t t = f.block(table);
    return f.finish(
        {{0, 2, 3, 'h' | ('i' << 8)}, {29, 3, 2, 1}, {1, 2, 6, values}, {9, 2, 40, tones}, {25, 2, 256, t}});
}

TEST(LutFileReader, HeaderAndDirectoryChecks)
{
    const std::vector<uint8_t> good = oneChannelFile();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        LutReadError error;
    };
    // The versions 0, 512 and 513 place the limit. 0xFFFF is there because it would be -1 as a
    // signed 16-bit number and so pass a check for at most 512. Cutting 20 bytes leaves 356,
    // inside the entries, and cutting 64 leaves 312, just the entry count at 310.
    std::vector<Case> cases = {
        {"version 512", good, LutReadError::None},
        {"version 0", oneChannelFile(0), LutReadError::None},
        {"version 513", oneChannelFile(513), LutReadError::NotLutFile},
        {"version 0xFFFF", oneChannelFile(0xFFFF), LutReadError::NotLutFile},
        {"mark MM", oneChannelFile(512, 0x4D4D), LutReadError::NotLutFile},
        {"empty", {}, LutReadError::NotLutFile},
        {"three bytes", std::vector<uint8_t>(good.begin(), good.begin() + 3), LutReadError::Truncated},
        {"one byte", std::vector<uint8_t>(good.begin(), good.begin() + 1), LutReadError::NotLutFile},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8), LutReadError::Truncated},
        {"directory cut", std::vector<uint8_t>(good.begin(), good.end() - 20), LutReadError::Truncated},
        {"count only", std::vector<uint8_t>(good.begin(), good.end() - 64), LutReadError::Truncated},
        {"no channel count", Bytes().finish({{0, 2, 1, 0}}), LutReadError::NoChannelCount},
        {"no entries", Bytes().finish({}), LutReadError::NoChannelCount},
    };
    // Every cut of the good file short of its last four bytes (the word
    // after the entries, which the reader does not need) loses entries.
    for (size_t cut = 9; cut + 4 < good.size(); cut += 37)
        cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)),
            cut < 8 ? LutReadError::NotLutFile : LutReadError::Truncated});
    // The cuts made by the loop above run from 9 to 342 bytes and share one name, so the size in
    // the trace tells which one failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        const LutDirectory dir(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(dir.error(), c.error);
    }
}

TEST(LutFileReader, PresentBlocksReplaceTheirPartsOnly)
{
    const std::vector<uint8_t> file = oneChannelFile();
    const LutDirectory dir(file.data(), file.size());
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(dir.description(), "hi");
    std::array<LutChannelSettings, 4> records {};
    // Starting from settings that differ from both the file and the defaults shows whether a part
    // was replaced, kept or reset.
    records[0] = sample(0);
    const LutChannelSettings before = records[0];
    EXPECT_EQ(LoadLutChannels(dir, 1, records.data(), 100), 1);
    EXPECT_EQ(records[0].brightness, 70);
    EXPECT_EQ(records[0].contrast, 80);
    EXPECT_EQ(records[0].gamma, 9);
    const int outs[5] = {5, 60, 120, 200, 250};
    const int ins[5] = {0, 63, 127, 191, 255};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(records[0].fourTones[i].in, ins[i]);
        EXPECT_EQ(records[0].fourTones[i].out, outs[i]);
    }
    // No tags 5, 13 or 21: those parts as they were.
    EXPECT_EQ(records[0].highShadow[1].in, before.highShadow[1].in);
    EXPECT_EQ(records[0].eightTones[4].out, before.eightTones[4].out);
    EXPECT_EQ(records[0].freeForm, before.freeForm);
}

TEST(LutFileReader, ChannelsLoadedAreTheFewerOfFileAndImage)
{
    const LutFileContents colour = contents(4, "colour");
    const LutFileContents grey = contents(1, "grey");
    struct Case {
        const char* name;
        const LutFileContents* file;
        int imageChannels;
        int loaded;
    };
    for (const Case& c : {Case {"four into grey", &colour, 1, 1}, Case {"one into colour", &grey, 4, 1},
             Case {"four into colour", &colour, 4, 4}, Case {"one into grey", &grey, 1, 1}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = EncodeLutFile(*c.file);
        const LutDirectory dir(bytes.data(), bytes.size());
        ASSERT_TRUE(dir.ok());
        std::array<LutChannelSettings, 4> records {}; // identity-like defaults
        EXPECT_EQ(LoadLutChannels(dir, c.imageChannels, records.data(), 100), c.loaded);
        for (int ch = 0; ch < 4; ++ch) {
            const LutChannelSettings& r = records[static_cast<size_t>(ch)];
            // Channels past the loaded ones must still equal a fresh record. For one channel into
            // colour, channel 1 must not show the brightness 61 that the contents hold in memory.
            const LutChannelSettings want
                = ch < c.loaded ? c.file->channel[static_cast<size_t>(ch)] : LutChannelSettings {};
            EXPECT_EQ(r.brightness, want.brightness) << "channel " << ch;
            EXPECT_EQ(r.contrast, want.contrast) << "channel " << ch;
            EXPECT_EQ(r.gamma, want.gamma) << "channel " << ch;
            for (size_t i = 0; i < 9; ++i)
                EXPECT_EQ(r.eightTones[i].out, want.eightTones[i].out) << "channel " << ch;
            EXPECT_EQ(r.freeForm, want.freeForm) << "channel " << ch;
        }
    }
}

TEST(LutFileReader, ValuesOutsideTheRecordsRangesAreBroughtIntoThem)
{
    Bytes f;
    // Brightness is brought to 100, contrast to 90 and gamma to 63, the last index for the count
    // of 64 passed to the load below.
    const uint32_t values = f.block(le16s({500, 200, 4000}));
    const uint32_t hs = f.block(le32s({-20, 0, 9999, 255}));
    std::vector<int> offsets(256, 0);
    offsets[0] = -4;    // level -4
    offsets[255] = 300; // level 555
    offsets[10] = 100;  // level 110, kept
    const uint32_t free = f.block(le16s(offsets));
    const std::vector<uint8_t> bytes = f.finish({{29, 3, 2, 1}, {1, 2, 6, values}, {5, 2, 16, hs}, {21, 2, 512, free}});
    const LutDirectory dir(bytes.data(), bytes.size());
    ASSERT_TRUE(dir.ok());
    std::array<LutChannelSettings, 4> records {};
    EXPECT_EQ(LoadLutChannels(dir, 1, records.data(), 64), 1);
    EXPECT_EQ(records[0].brightness, 100);
    EXPECT_EQ(records[0].contrast, 90);
    EXPECT_EQ(records[0].gamma, 63);
    EXPECT_EQ(records[0].highShadow[0].in, 0);
    EXPECT_EQ(records[0].highShadow[1].in, 255);
    EXPECT_EQ(records[0].freeForm[0], 0);
    // Offset 0 at index 255 is level 255, the nearest level in range to 555. In the same way -4 at
    // index 0 becomes level 0.
    EXPECT_EQ(records[0].freeForm[255], 0);
    EXPECT_EQ(records[0].freeForm[10], 100);
}

TEST(LutFileReader, ABlockOutsideTheFileCountsAsMissing)
{
    Bytes f;
    const uint32_t values = f.block(le16s({70, 80, 9}));
    // The last entry tests the range check for overflow: 0xFFFFFFF0 + 20 wraps to 4 in 32 bits and
    // would look as if it ended inside the file. The directory itself is whole, so the file still
    // opens and its good entries count.
    const std::vector<uint8_t> bytes = f.finish({{29, 3, 2, 1}, {1, 2, 6, values}, {9, 2, 40, 100000},
        {13, 2, 72, 60}, // runs past the end of the file (80 bytes)
        {0, 2, 20, 0xFFFFFFF0u}});
    const LutDirectory dir(bytes.data(), bytes.size());
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(dir.description(), "");
    std::array<LutChannelSettings, 4> records {};
    records[0] = sample(0);
    const LutChannelSettings before = records[0];
    EXPECT_EQ(LoadLutChannels(dir, 1, records.data(), 100), 1);
    EXPECT_EQ(records[0].brightness, 70);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(records[0].fourTones[i].out, before.fourTones[i].out);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(records[0].eightTones[i].out, before.eightTones[i].out);
}

TEST(LutFileResponse, TablesByChannelsAndCount)
{
    const LutFileContents colour = contents(4, "");
    const LutFileContents grey = contents(1, "");
    const std::vector<uint8_t> colourBytes = EncodeLutFile(colour), greyBytes = EncodeLutFile(grey);
    const LutDirectory colourFile(colourBytes.data(), colourBytes.size()), greyFile(greyBytes.data(), greyBytes.size());
    // Room for three tables of 256. It is used again by each call below, and every call expects
    // other contents than the one before left there.
    std::vector<uint8_t> tables(768);

    // n = 3 on a one-channel file: three copies of its table.
    EXPECT_EQ(LutResponse(greyFile, tables.data(), 3), 3);
    for (size_t t = 0; t < 3; ++t)
        for (size_t i = 0; i < 256; ++i)
            ASSERT_EQ(tables[t * 256 + i], grey.table[0][i]);
    // n = 1 on a four-channel file: the luminance, (77 R + 151 G + 28 B + 128) / 256.
    EXPECT_EQ(LutResponse(colourFile, tables.data(), 1), 1);
    for (size_t i = 0; i < 256; ++i) {
        // Table 0 takes no part, as the file does not hold it. The weights add up to 256 and the
        // 128 rounds to nearest: at i = 2 the levels 8, 10, 12 sum to 2462, which gives 10 and not
        // 9.
        const int r = colour.table[1][i], g = colour.table[2][i], b = colour.table[3][i];
        ASSERT_EQ(tables[i], (77 * r + 151 * g + 28 * b + 128) / 256) << i;
    }
    // n = 3 on a four-channel file: red, green, blue.
    EXPECT_EQ(LutResponse(colourFile, tables.data(), 3), 3);
    for (size_t t = 0; t < 3; ++t)
        for (size_t i = 0; i < 256; ++i)
            ASSERT_EQ(tables[t * 256 + i], colour.table[t + 1][i]);
    // n = 1 on a one-channel file.
    EXPECT_EQ(LutResponse(greyFile, tables.data(), 1), 1);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(tables[i], grey.table[0][i]);
}

TEST(LutFileResponse, FailuresLeaveIdentityTables)
{
    Bytes noTable;
    const std::vector<uint8_t> missing = noTable.finish({{29, 3, 2, 1}});
    Bytes noBlue;
    // Filled with 7 so that a red or green table copied before blue is found missing cannot pass
    // for the identity.
    std::vector<uint8_t> t(256, 7);
    const uint32_t red = noBlue.block(t), green = noBlue.block(t);
    const std::vector<uint8_t> partial = noBlue.finish({{29, 3, 2, 4}, {26, 2, 256, red}, {27, 2, 256, green}});
    const std::vector<uint8_t> version = oneChannelFile(513);
    const std::vector<uint8_t> good = oneChannelFile();
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        int n;
    };
    for (const Case& c : {Case {"no table", &missing, 3}, Case {"no blue table", &partial, 3},
             Case {"version 513", &version, 1}, Case {"n of 2", &good, 2}}) {
        SCOPED_TRACE(c.name);
        const LutDirectory dir(c.bytes->data(), c.bytes->size());
        // 99 in every byte makes entries that the call did not write stand out.
        std::vector<uint8_t> tables(768, 99);
        EXPECT_EQ(LutResponse(dir, tables.data(), c.n), 0);
        // For a count of 2 only the answer 0 is checked, not what the buffer holds. For 3 the
        // remainder below makes each table start again at 0.
        if (c.n == 1 || c.n == 3) {
            for (int i = 0; i < 256 * c.n; ++i)
                ASSERT_EQ(tables[static_cast<size_t>(i)], i % 256) << i;
        }
    }
}

} // namespace
