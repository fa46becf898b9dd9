// Measurement files as bytes: the layout written for a document (built
// here field by field from the layout), the versions read and refused,
// every cut of a file refused as a read error, the string forms, the data
// code a loaded record takes, and counts beyond the file refused before
// anything is made of them.
#include "msrfile.h"
#include "msrfile_oracle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vtmsur::msrfile;

// The file's bytes as the layout gives them, appended field by field.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    // Low byte first, and u32 builds on this, so 0x04050000 is stored as 00 00 05 04: the minor
    // version in the third byte, the major in the fourth.
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& f64(double v)
    {
        // The bits are copied, not converted, and the low word goes first, so 100.0
        // (0x4059000000000000) ends in the bytes 59 40.
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        return u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
    }
    Bytes& text(const std::string& s)
    {
        for (char c : s)
            u8(static_cast<uint8_t>(c));
        return *this;
    }
    // Holds for texts of up to 254 bytes: a length byte of 0xFF announces the longer forms, which
    // the string test writes by hand.
    Bytes& shortString(const std::string& s) { return u8(static_cast<uint8_t>(s.size())).text(s); }
    // Takes 32 bytes: 4 of magic, 1 + 15 of identifier, then version, width and height at 20, 24
    // and 28. The feature count follows at 32.
    Bytes& head(uint32_t version, uint32_t width = 0, uint32_t height = 0)
    {
        return u32(0x53550052).shortString("MeasurementsDoc").u32(version).u32(width).u32(height);
    }
};

// A line (kind 1) named "L1", id 1, data code 3, from (10, 20) to (110, 20).
Bytes& line(Bytes& b, uint32_t code = 3)
{
    // After the code come the point count 2, the four coordinates and a source count of 0. Nothing
    // marks the end of a record, so a wrong count here would shift whatever is read next.
    return b.u32(1).u32(1).shortString("L1").u32(code).u32(2).u32(10).u32(20).u32(110).u32(20).u32(0);
}

// Records of different shapes for the tests that need a long, varied file: points alone, sources
// alone (kind 9), outlines whose sizes 3 and 4 add up to the 7 points given (kind 19), a
// 300-character name and one outside ASCII.
Contents everyKind()
{
    Contents c;
    c.width = 640;
    c.height = 480;
    // Except for kind 19, each code must be the one the kind takes on loading, such as 3 for the
    // line and 11 for kind 9. Another code would be replaced by Decode, and the read-back
    // comparison would fail.
    c.features = {
        msrtest::Record(0, 1, "P1", 0, {5, 6}),
        msrtest::Record(1, 2, "L1", 3, {-4, 7, 300, 200}),
        msrtest::Record(2, 3, "R1", 2, {1, 2, 9, 2, 9, 8, 1, 8}),
        msrtest::Record(5, 4, std::string(300, 'a'), 2, {0, 0, 10, 0, 10, 10}),
        msrtest::Record(9, 7, "距離", 11, {}, {1, 2}),
        msrtest::Record(19, 8, "SC1", 15, {0, 0, 4, 0, 4, 4, 10, 10, 12, 10, 12, 12, 10, 12}, {}, {3, 4}),
    };
    c.entries = {{2, 3, 1, 100.5, 0.25, 0.5}, {7, 11, 0, -1, 0, 1e300}};
    c.valueDisplay = {7, 0xFFFFFFFF, 3};
    return c;
}

TEST(MeasurementFileBytes, AnEmptyDocumentIsTheHeadAndThreeZeroCounts)
{
    Contents empty;
    const std::vector<uint8_t> bytes = Encode(empty);
    Bytes want;
    want.head(0x04050000).u32(0).u32(0).u32(0);
    EXPECT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes, want.b);
}

TEST(MeasurementFileBytes, TheWriterLaysOutPlainAndSpotCountRecordsEntriesAndValues)
{
    Contents c;
    c.width = 200;
    c.height = 150;
    c.features = {msrtest::Record(1, 1, "L1", 3, {10, 20, 110, 20}),
        msrtest::Record(19, 2, "S", 15, {1, 2, 3, 4, 5, 6, -7, -8, 9, 10}, {}, {3, 2}),
        msrtest::Record(9, 3, "D", 11, {}, {2, 1})};
    c.entries = {{1, 3, 1, 100.0, 0.5, 0.25}};
    c.valueDisplay = {42};
    Bytes want;
    want.head(0x04050000, 200, 150).u32(3);
    line(want);
    // A spot count has its own layout after the code: the number of outlines (2), the number of
    // points over all of them (5), each outline's size (3, 2), then the points. It has no source
    // count.
    want.u32(19).u32(2).shortString("S").u32(15).u32(2).u32(5).u32(3).u32(2);
    for (int v : {1, 2, 3, 4, 5, 6, -7, -8, 9, 10})
        want.u32(static_cast<uint32_t>(v));
    want.u32(9).u32(3).shortString("D").u32(11).u32(0).u32(2).u32(2).u32(1);
    want.u32(1).u32(1).u32(3).u32(1).f64(100.0).f64(0.5).f64(0.25);
    want.u32(1).u32(42);
    EXPECT_EQ(Encode(c), want.b);
}

TEST(MeasurementFileBytes, EveryKindReadsBackAsItWasWritten)
{
    const Contents c = everyKind();
    const std::vector<uint8_t> bytes = Encode(c);
    Contents back;
    std::string why;
    ASSERT_EQ(Decode(bytes.data(), bytes.size(), back, why), kFileOk) << why;
    EXPECT_EQ(back, c);
    EXPECT_TRUE(Probe(bytes.data(), bytes.size()));
}

TEST(MeasurementFileBytes, VersionsAndSignatures)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int error;
        bool probe;
        size_t values; // value-display values read
    };
    // Holds one line record and no entries. The version does not change what is built, so the
    // caller has to leave out the values for 4.4 and below if the file is to end with its entries.
    const auto file = [](uint32_t version, bool withValues) {
        Bytes b;
        b.head(version).u32(1);
        line(b);
        b.u32(0);
        if (withValues)
            b.u32(2).u32(5).u32(6);
        return b.b;
    };
    // Both files are complete empty 4.5 documents except for one changed bit of the magic or one
    // changed letter of the identifier, so nothing else can cause the refusal.
    Bytes badMagic;
    badMagic.u32(0x53550053).shortString("MeasurementsDoc").u32(0x04050000).u32(0).u32(0).u32(0).u32(0).u32(0);
    Bytes badName;
    badName.u32(0x53550052).shortString("MeasurementsDok").u32(0x04050000).u32(0).u32(0).u32(0).u32(0).u32(0);
    // There are two refusals: below 4.0 is a wrong format, above 4.5 a wrong version. 0x0405FFFF
    // must still pass as 4.5, so comparing the whole number with 0x04050000 would refuse too much.
    const Case cases[] = {
        {"4.5 with its values", file(0x04050000, true), kFileOk, true, 2},
        // Minor 4 has no value-display list: the file ends after the entries.
        {"4.4 without a list", file(0x04040000, false), kFileOk, true, 0},
        {"4.0", file(0x04000000, false), kFileOk, true, 0},
        {"4.5 with low bits", file(0x0405FFFF, true), kFileOk, true, 2},
        {"4.6", file(0x04060000, true), kFileWrongVersion, false, 0},
        {"4.255", file(0x04FF0000, true), kFileWrongVersion, false, 0},
        {"5.0", file(0x05000000, true), kFileWrongVersion, false, 0},
        {"3.5", file(0x03050000, true), kFileWrongFormat, false, 0},
        {"3.255 just below 4", file(0x03FFFFFF, true), kFileWrongFormat, false, 0},
        {"another magic", badMagic.b, kFileWrongFormat, false, 0},
        {"another identifier", badName.b, kFileWrongFormat, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Contents out;
        std::string why;
        EXPECT_EQ(Decode(c.bytes.data(), c.bytes.size(), out, why), c.error);
        // Probe has to agree with Decode: true just where Decode answers kFileOk.
        EXPECT_EQ(Probe(c.bytes.data(), c.bytes.size()), c.probe);
        if (c.error == kFileOk) {
            ASSERT_EQ(out.features.size(), 1u);
            EXPECT_EQ(out.features[0].points, (std::vector<int32_t> {10, 20, 110, 20}));
            EXPECT_EQ(out.valueDisplay.size(), c.values);
        } else {
            EXPECT_FALSE(why.empty());
            EXPECT_TRUE(out.features.empty());
        }
    }
}

TEST(MeasurementFileBytes, AFileCutAtAnyByteIsAReadErrorWithNothingRead)
{
    const std::vector<uint8_t> bytes = Encode(everyKind());
    // Runs from the empty file to one byte short of the whole. A cut inside the magic or the
    // version must also be a read error, so the reader has to tell missing bytes from wrong ones.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        Contents out;
        // Stands for a record left from earlier use: Decode has to clear it, or the comparison
        // with an empty Contents fails.
        out.features.resize(1);
        std::string why;
        ASSERT_EQ(Decode(bytes.data(), cut, out, why), kFileCannotRead);
        EXPECT_EQ(out, Contents {});
        EXPECT_FALSE(why.empty());
    }
}

TEST(MeasurementFileBytes, CountsBeyondTheFileAreRefusedBeforeAnythingIsMade)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases(6);
    cases[0].name = "features";
    cases[0].bytes.head(0x04050000).u32(0xFFFFFFFF);
    cases[1].name = "points";
    // At 8 bytes a point, 0x7FFFFFFF points need more than 32 bits for their size, so a check
    // worked out in 32 bits would get a wrong number.
    cases[1].bytes.head(0x04050000).u32(1).u32(4).u32(1).shortString("T").u32(3).u32(0x7FFFFFFF);
    cases[2].name = "sources";
    cases[2].bytes.head(0x04050000).u32(1).u32(9).u32(1).shortString("D").u32(11).u32(0).u32(0xFFFFFFF0);
    cases[3].name = "spot outlines";
    cases[3].bytes.head(0x04050000).u32(1).u32(19).u32(1).shortString("S").u32(15).u32(0xFFFFFFFF).u32(0);
    cases[4].name = "spot points";
    cases[4].bytes.head(0x04050000).u32(1).u32(19).u32(1).shortString("S").u32(15).u32(1).u32(0xFFFFFFFF).u32(3);
    cases[5].name = "entries";
    cases[5].bytes.head(0x04050000).u32(0).u32(0x10000000);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.bytes.u32(0).u32(0).u32(0); // a few bytes more, far too few
        Contents out;
        std::string why;
        EXPECT_EQ(Decode(c.bytes.b.data(), c.bytes.b.size(), out, why), kFileCannotRead);
        // Cut files give the same error code, so the reason is checked as well.
        EXPECT_NE(why.find("holds"), std::string::npos) << why;
    }
}

TEST(MeasurementFileBytes, NamesInEveryStringForm)
{
    // One-byte length; 0xFF and a 16-bit length; 0xFF 0xFFFF and a 32-bit
    // length; 0xFF 0xFFFE and UTF-16 units, read into UTF-8.
    const std::string long1(254, 'x'), long2(300, 'y');
    struct Case {
        const char* name;
        std::vector<uint8_t> stored;
        std::string read;
    };
    const auto bytesOf = [](std::initializer_list<uint8_t> head, const std::string& text) {
        std::vector<uint8_t> v(head);
        v.insert(v.end(), text.begin(), text.end());
        return v;
    };
    // The 16-bit length is low byte first: 0x2C 0x01 is 300. The longer form is accepted even
    // where a shorter would do, as with 300 in 32 bits. The UTF-16 length counts units, 3 here for
    // 6 bytes.
    const Case cases[] = {
        {"empty", {0}, ""},
        {"254 in a byte", bytesOf({254}, long1), long1},
        {"255 in 16 bits", bytesOf({0xFF, 0xFF, 0x00}, std::string(255, 'z')), std::string(255, 'z')},
        {"300 in 16 bits", bytesOf({0xFF, 0x2C, 0x01}, long2), long2},
        {"300 in 32 bits", bytesOf({0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0}, long2), long2},
        // "距離A": U+8DDD U+96E2 U+0041.
        {"UTF-16", {0xFF, 0xFE, 0xFF, 3, 0xDD, 0x8D, 0xE2, 0x96, 0x41, 0x00}, "距離A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        b.head(0x04050000).u32(1).u32(0).u32(5);
        b.b.insert(b.b.end(), c.stored.begin(), c.stored.end());
        // Code 0, one point (7, 8), then no sources, entries or values. A name read too long or
        // too short would shift these fields and spoil the point checked below.
        b.u32(0).u32(1).u32(7).u32(8).u32(0).u32(0).u32(0);
        Contents out;
        std::string why;
        ASSERT_EQ(Decode(b.b.data(), b.b.size(), out, why), kFileOk) << why;
        ASSERT_EQ(out.features.size(), 1u);
        EXPECT_EQ(out.features[0].name, c.read);
        EXPECT_EQ(out.features[0].points, (std::vector<int32_t> {7, 8}));
    }
    // The writer uses the 16-bit form from 255 characters on.
    Contents c;
    c.features = {msrtest::Record(0, 1, long2, 0, {0, 0})};
    const std::vector<uint8_t> bytes = Encode(c);
    // The name starts at byte 44: head 32, feature count 4, kind 4, id 4. The size is checked
    // first so that the three reads stay inside the vector.
    ASSERT_GT(bytes.size(), 47u);
    EXPECT_EQ(bytes[44], 0xFF);
    EXPECT_EQ(bytes[45], 0x2C);
    EXPECT_EQ(bytes[46], 0x01);
}

TEST(MeasurementFileBytes, ALoadedRecordTakesItsKindsOwnDataCodeButASpotCountKeepsItsOwn)
{
    struct Case {
        uint32_t kind;
        uint32_t stored;
        int32_t loaded;
    };
    const Case cases[] = {
        {1, 9, 3},                        // a line stored with the angle (9) shows its length (3)
        {1, 3, 3}, {19, 7, 7},            // a spot count keeps what it stored
        {19, 0, 0}, {19, 0xFFFFFFFF, -1}, // a negative one is left unset
        {42, 3, -1},                      // a kind no tool has: no primary value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.stored));
        Bytes b;
        b.head(0x04050000).u32(1).u32(c.kind).u32(1).shortString("F").u32(c.stored);
        // Two zero counts: a spot count's outlines and points, or another
        // kind's points and sources; then no entries and no values.
        b.u32(0).u32(0).u32(0).u32(0);
        Contents out;
        std::string why;
        ASSERT_EQ(Decode(b.b.data(), b.b.size(), out, why), kFileOk) << why;
        EXPECT_EQ(out.features[0].dataCode, c.loaded);
        // The code from the file is kept beside the one in use: for {1, 9, 3} dataCode becomes 3
        // while storedDataCode is still 9.
        EXPECT_EQ(out.features[0].storedDataCode, static_cast<int32_t>(c.stored));
    }
}

} // namespace
