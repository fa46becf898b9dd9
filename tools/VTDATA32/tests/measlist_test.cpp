// VtDcMeasList in the program: a list loaded replaces the column list and
// is recorded; a list that is refused (not a list, newer, cut short, not
// there) answers -7, leaves the column list as it was and records nothing;
// measurements no source registered stay as placeholders.  The files are
// written byte by byte from the format's layout.
#include "collector_fixture.h"

#include "model/record.h"

#include <fstream>
#include <unistd.h>

namespace collectortest {
namespace {

// Low byte first whatever the host's byte order: le32(1) is 01 00 00 00.
std::string le32(uint32_t v)
{
    return std::string {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

std::string text8(const std::string& s)
{
    // One length byte, then the characters: "Fake" becomes 04 and four letters, "" a single zero
    // byte. Keep strings below 255 characters, since 0xFF opens the marker of wide() and 256 would
    // wrap to 0.
    return char(s.size()) + s;
}

// A string of UTF-16LE characters (ASCII only here).
std::string wide(const std::string& s)
{
    std::string out = "\xFF\xFE\xFF";
    // The length counts characters, not bytes: "Fake" stores 4, followed by 8 bytes.
    out += char(s.size());
    for (char c : s)
        out += std::string {c, '\0'};
    return out;
}

// A list is this number, the version, the count of entries and the entries. An entry is a 32-bit
// number, the variable name, the source and the measurement.
const std::string kMagic = le32(0x78991499u);

class MeasList : public CollectorInProgram {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up ends this one too, before anything is registered.
        ASSERT_NO_FATAL_FAILURE(CollectorInProgram::SetUp());
        // Must be a writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/vtdata-list-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        FakeSource::the().shape = [](int32_t) { return Shape {}; };
        registerFake({descriptor(1, "A", "Alpha"), descriptor(2, "B", "Beta")});
    }
    void TearDown() override
    {
        // The files go first, since rmdir removes only an empty folder. A test that lets the
        // program write a file must add its path here itself; a path listed twice does no harm, as
        // the second removal just fails.
        for (const std::string& f : files)
            std::remove(f.c_str());
        rmdir(folder.c_str());
        CollectorInProgram::TearDown();
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        files.push_back(path);
        return path;
    }
    // The headers of the columns collected now, joined by "|".
    std::string collectedHeaders()
    {
        // Collects and then empties the table again, so callers lose any rows but keep their
        // columns. EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_EQ(VtDcUpdate(0), 0);
        std::string out;
        for (int c = 0; c < get(101); ++c)
            out += (c ? "|" : "") + header(c);
        EXPECT_EQ(VtDcUpdate(1), 0);
        return out;
    }

    std::string folder;
    std::vector<std::string> files;
};

TEST_F(MeasList, ARefusedListAnswersMinus7AndChangesNothing)
{
    const std::string entryB = le32(0) + text8("") + text8("Fake") + text8("B");
    struct Case {
        const char* name;
        std::string bytes; // empty: no file at all
        const char* said;
    };
    // "cut short" promises two entries and holds one complete one, so a reader that applied
    // entries as it went would show Beta. The string with length 4 has only two characters; its
    // literal is split because F and a would otherwise continue the hex escape.
    const Case cases[] = {
        {"not a list", "hello, world", "not a Data Collector Measurements file"},
        {"newer", kMagic + le32(2) + le32(0), "newer than the program version"},
        {"cut short", kMagic + le32(1) + le32(2) + entryB, "ends before"},
        {"cut in a string",
            kMagic + le32(1) + le32(1) + le32(0) + text8("")
                + "\x04"
                  "Fa",
            "ends before"},
        {"missing", "", "cannot be opened"},
    };
    // Selected once for all cases: each refusal must leave Alpha for the next.
    ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.bytes.empty() ? folder + "/none.dcl" : file("bad.dcl", c.bytes);
        // Drops what the previous round recorded, so the search below sees this call alone.
        ResetStatementBuffer();
        testing::internal::CaptureStderr();
        EXPECT_EQ(VtDcMeasList(0, path.c_str()), -7);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(RecordedText().find("VtDcMeasList"), std::string::npos) << RecordedText();
        EXPECT_EQ(collectedHeaders(), "Alpha");
    }
}

TEST_F(MeasList, AListReplacesTheColumnsAndIsRecorded)
{
    const std::string entryB = le32(0) + text8("") + text8("Fake") + text8("B");
    const std::string wideB = le32(0) + wide("") + wide("Fake") + wide("B");
    const std::string unknown = le32(2) + text8("") + text8("Bar") + text8("Foo");
    struct Case {
        const char* name;
        std::string bytes;
        const char* headers;
    };
    // Versions 0 and 1 are both accepted, and the two string encodings must give the same column.
    const Case cases[] = {
        {"8-bit", kMagic + le32(1) + le32(1) + entryB, "Beta"},
        {"wide", kMagic + le32(1) + le32(1) + wideB, "Beta"},
        {"version 0", kMagic + le32(0) + le32(1) + entryB, "Beta"},
        {"empty", kMagic + le32(1) + le32(0), ""},
        // A measurement no source registered: a placeholder without columns.
        {"unknown", kMagic + le32(1) + le32(2) + unknown + entryB, "Beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with column A, which the list must remove; the unselect at the end of
        // the loop clears whatever was loaded.
        ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
        const std::string path = file("good.dcl", c.bytes);
        ResetStatementBuffer();
        EXPECT_EQ(VtDcMeasList(0, path.c_str()), 0);
        EXPECT_NE(RecordedText().find("VtDcMeasList(DC_LOAD,\"" + path + "\")"), std::string::npos) << RecordedText();
        EXPECT_EQ(collectedHeaders(), c.headers);
        ASSERT_EQ(VtDcUnSelect("<all>", "", 0), 0);
    }
}

TEST_F(MeasList, AListLoadedWhileTheTableHoldsRowsEmptiesTheTableFirst)
{
    ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    // Without rows here, the zero expected after loading would prove nothing.
    ASSERT_GT(get(100, -1), 0);
    const std::string path
        = file("b.dcl", kMagic + le32(1) + le32(1) + le32(0) + text8("") + text8("Fake") + text8("B"));
    EXPECT_EQ(VtDcMeasList(0, path.c_str()), 0);
    EXPECT_EQ(get(100, -1), 0);
    EXPECT_EQ(collectedHeaders(), "Beta");
}

TEST_F(MeasList, TheSavedListReadsBackAsItsLayoutSays)
{
    const std::string empty = folder + "/empty.dcl";
    // Listed before the save, so the file is removed even if an assertion ends the test early.
    files.push_back(empty);
    ASSERT_EQ(VtDcMeasList(1, empty.c_str()), 0);
    std::ifstream in(empty, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, kMagic + le32(1) + le32(0));

    // The number 3 and the name beta3 must both reach the file. Bar was never registered, yet its
    // entry is saved too, with number 0 and an empty name, after Fake as selected.
    ASSERT_EQ(VtDcSelect("Fake", "B", 3), 0);
    ASSERT_EQ(VtDcSetVarName("Fake", "B", 3, "beta3"), 0);
    ASSERT_EQ(VtDcSelect("Bar", "Foo", 0), 0);
    const std::string two = folder + "/two.dcl";
    files.push_back(two);
    ResetStatementBuffer();
    ASSERT_EQ(VtDcMeasList(1, two.c_str()), 0);
    EXPECT_NE(RecordedText().find("VtDcMeasList(DC_SAVE,\"" + two + "\")"), std::string::npos);
    std::ifstream in2(two, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved,
        kMagic + le32(1) + le32(2) + le32(3) + text8("beta3") + text8("Fake") + text8("B") + le32(0) + text8("")
            + text8("Bar") + text8("Foo"));
}

} // namespace
} // namespace collectortest
