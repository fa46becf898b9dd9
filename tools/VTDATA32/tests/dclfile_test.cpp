// The measurement list file: its bytes, its strings in both widths, files
// cut anywhere, and a Python reader and writer made from the layout alone
// (tests/oracle/dclread.py) reading ours and writing ones we read.
#include "dclfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vtdatatest {
namespace {

using vtdata::DclEntry;
using vtdata::DclStatus;

// Takes int values because a char list would reject 0x99 as narrowing where char is signed. Zero
// bytes are kept, which a string made from a plain literal would lose.
std::string bytesOf(std::initializer_list<int> bytes)
{
    std::string out;
    // The cast keeps the low eight bits, so 0x99 becomes the byte 99 whatever the sign of char.
    for (const int b : bytes)
        out += static_cast<char>(b);
    return out;
}

// Twelve bytes, each number 32 bits with the low byte first: the magic 0x78991499, version 1 and a
// count of one entry. The count starts at offset 8, where RefusedFiles cuts it off to put in
// another.
const std::string kHeaderOne = bytesOf({0x99, 0x14, 0x99, 0x78, 1, 0, 0, 0, 1, 0, 0, 0});

// The bytes a string takes by the layout's rule.
size_t stringBytes(const std::string& s)
{
    // The length takes 1 byte, or the mark FF and 2 bytes, or FF FF FF and 4 bytes. So 254
    // characters need 255 bytes, 255 need 258, and 65534 need 65541.
    const size_t prefix = s.size() < 255 ? 1 : s.size() < 65534 ? 3 : 7;
    return prefix + s.size();
}

// Computed apart from the writer, so that the cut test has entry ends that do not come from the
// code it checks.
size_t entryBytes(const DclEntry& e)
{
    // The 4 is the 32-bit subIndex. The entry with "v", "Image" and "Name" below takes 4 + 2 + 6 +
    // 5 = 17 bytes.
    size_t n = 4 + stringBytes(e.varName) + stringBytes(e.dataSet) + stringBytes(e.name);
    // The data set's name decides whether the two further strings are in the file; for other
    // entries not even empty strings are written.
    if (e.dataSet == "UserDefModuleID")
        n += stringBytes(e.userName) + stringBytes(e.expression);
    return n;
}

// 40 measurements of several sources, some with variable names, two of
// them user-defined.
std::vector<DclEntry> fortyEntries()
{
    std::vector<DclEntry> entries;
    const char* sets[] = {"Count_Size", "Measurements", "Image", "Caliper", "Histogram"};
    // The three cycles of 4, 5 and 3 differ, so sub-indexes, data sets and variable names meet in
    // changing combinations. Multiples of 3 get a variable name; the others keep an empty one,
    // which still takes a length byte.
    for (int i = 0; i < 38; ++i) {
        DclEntry e;
        e.subIndex = i % 4;
        e.dataSet = sets[i % 5];
        e.name = "Measure" + std::to_string(i);
        if (i % 3 == 0)
            e.varName = "Var_" + std::to_string(i);
        entries.push_back(e);
    }
    DclEntry user;
    user.dataSet = "UserDefModuleID";
    user.name = "Ratio_of_areas";
    user.userName = "Ratio of areas";
    user.expression = "Area / AreaPolygon_Mean";
    user.varName = "ratio";
    // Putting a user entry in the middle makes a reader that misses its two extra strings go wrong
    // in the entries that follow. The entries from 5 on move up by one.
    entries.insert(entries.begin() + 5, user);
    user.name = "Fläche_2";
    user.userName = "Fläche 2";
    user.expression = "2 * Area";
    // The object is used again after it was copied in, so "ratio" would otherwise stay in the
    // second user entry.
    user.varName.clear();
    user.subIndex = 3;
    entries.push_back(user);
    // After the insertion this is the entry made as Measure6. Its 10 characters take 12 bytes, so
    // a length counted in characters would be wrong.
    entries[7].name = "Länge (µm)"; // 8-bit text is the program's UTF-8
    return entries;
}

TEST(DclFile, EmptyListIsTwelveBytes)
{
    EXPECT_EQ(vtdata::writeDcl({}), bytesOf({0x99, 0x14, 0x99, 0x78, 1, 0, 0, 0, 0, 0, 0, 0}));
    // A count of zero with nothing behind it is a complete file, hence Ok and not Truncated.
    const vtdata::DclRead read = vtdata::readDcl(vtdata::writeDcl({}));
    EXPECT_EQ(read.status, DclStatus::Ok);
    EXPECT_TRUE(read.entries.empty());
}

TEST(DclFile, EntryBytesAsTheLayoutSays)
{
    DclEntry plain;
    // A negative value shows that the number is signed: -2 is stored as FE FF FF FF.
    plain.subIndex = -2;
    plain.varName = "v";
    plain.dataSet = "Image";
    plain.name = "Name";
    // A user entry carries its name and expression.
    DclEntry user;
    user.subIndex = 1;
    user.dataSet = "UserDefModuleID";
    user.name = "U";
    user.userName = "u";
    user.expression = "1+2";
    const std::vector<DclEntry> entries {plain, user};
    const std::string expected = bytesOf({0x99, 0x14, 0x99, 0x78, 1, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1,
                                     'v', 5, 'I', 'm', 'a', 'g', 'e', 4, 'N', 'a', 'm', 'e', 1, 0, 0, 0, 0, 15})
        + "UserDefModuleID" + bytesOf({1, 'U', 1, 'u', 3, '1', '+', '2'});
    // The bytes are written by hand, because a round trip alone would pass if writer and reader
    // shared the same mistake.
    EXPECT_EQ(vtdata::writeDcl(entries), expected);
    const vtdata::DclRead read = vtdata::readDcl(expected);
    EXPECT_EQ(read.status, DclStatus::Ok);
    EXPECT_EQ(read.entries, entries);
}

TEST(DclFile, FortyEntriesRoundTrip)
{
    const std::vector<DclEntry> entries = fortyEntries();
    // Keeps the helper at 38 + 2 entries, the number that the test promises.
    ASSERT_EQ(entries.size(), 40u);
    const vtdata::DclRead read = vtdata::readDcl(vtdata::writeDcl(entries));
    EXPECT_EQ(read.status, DclStatus::Ok);
    EXPECT_EQ(read.entries, entries);
}

TEST(DclFile, LengthPrefixes)
{
    // The lengths stand on both sides of each change of form, 254 and 255, 65533 and 65534. The
    // low byte comes first: 65533 is 0xFFFD and gives FD FF, and 70000 is 0x00011170 and gives 70
    // 11 01 00.
    const struct {
        size_t length;
        std::string prefix;
    } cases[] = {
        {0, bytesOf({0})},
        {254, bytesOf({0xFE})},
        {255, bytesOf({0xFF, 0xFF, 0x00})},
        {65533, bytesOf({0xFF, 0xFD, 0xFF})},
        {65534, bytesOf({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})}, // 0xFFFE would mark a wide string
        {70000, bytesOf({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        DclEntry e;
        e.name = std::string(c.length, 'n');
        e.dataSet = "S";
        const std::string bytes = vtdata::writeDcl(std::vector<DclEntry> {e});
        // subIndex, the empty varName, "S", then the name's length.
        const std::string expected = kHeaderOne + bytesOf({0, 0, 0, 0, 0, 1, 'S'}) + c.prefix + e.name;
        EXPECT_EQ(bytes, expected);
        const vtdata::DclRead read = vtdata::readDcl(bytes);
        EXPECT_EQ(read.status, DclStatus::Ok);
        ASSERT_EQ(read.entries.size(), 1u);
        // Comparing the size first makes a misread length show as two plain numbers.
        EXPECT_EQ(read.entries[0].name.size(), c.length);
        EXPECT_EQ(read.entries[0], e);
    }
}

// An entry of one data set "S" whose name is given by `name`'s bytes.
std::string oneEntry(const std::string& name)
{
    // The caller supplies the length prefix along with the text, so wide, overlong and cut strings
    // can be tried. "S" is no user-defined set, so the entry ends with its name.
    return kHeaderOne + bytesOf({0, 0, 0, 0, 0, 1, 'S'}) + name;
}

TEST(DclFile, WideStringsReadAsTheirText)
{
    // After the mark FF FE FF the length counts 16-bit units, and each unit has its low byte
    // first. The surrogate pair therefore has length 2: D835 and DF9B join to U+1D79B, four bytes
    // in UTF-8. A surrogate without its partner becomes the replacement character U+FFFD and does
    // not make the file fail.
    const struct {
        const char* what;
        std::string bytes;
        std::string text; // UTF-8
    } cases[] = {
        {"ascii", bytesOf({0xFF, 0xFE, 0xFF, 3, 'A', 0, 'r', 0, 'e', 0}), "Are"},
        {"umlaut", bytesOf({0xFF, 0xFE, 0xFF, 2, 0xE4, 0, 0x6D, 0x95}), "\u00E4\u956D"},
        {"empty", bytesOf({0xFF, 0xFE, 0xFF, 0}), ""},
        {"surrogate pair", bytesOf({0xFF, 0xFE, 0xFF, 2, 0x35, 0xD8, 0x9B, 0xDF}), "\xF0\x9D\x9E\x9B"},
        {"lone surrogate", bytesOf({0xFF, 0xFE, 0xFF, 1, 0x35, 0xD8}), "\xEF\xBF\xBD"},
        {"16-bit length", bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00, 'x', 0}), "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const vtdata::DclRead read = vtdata::readDcl(oneEntry(c.bytes));
        EXPECT_EQ(read.status, DclStatus::Ok);
        ASSERT_EQ(read.entries.size(), 1u);
        EXPECT_EQ(read.entries[0].name, c.text);
    }
    // 300 wide characters: the length in the 16-bit form.
    std::string wide = bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01});
    // The length 2C 01 is 0x012C, or 300 units, so 600 bytes must follow.
    for (int i = 0; i < 300; ++i)
        wide += bytesOf({'w', 0});
    const vtdata::DclRead read = vtdata::readDcl(oneEntry(wide));
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].name, std::string(300, 'w'));
}

TEST(DclFile, RefusedFiles)
{
    std::string newer = vtdata::writeDcl({});
    // Offset 4 is the low byte of the version, which makes it 2.
    newer[4] = 2;
    std::string older = vtdata::writeDcl({});
    older[4] = 0;
    std::string negative = vtdata::writeDcl({});
    // All four bytes are set, so the version reads as -1. It must be compared as a signed number;
    // unsigned it would be huge and count as newer.
    negative.replace(4, 4, bytesOf({0xFF, 0xFF, 0xFF, 0xFF}));
    std::string wrongMagic = vtdata::writeDcl({});
    // One wrong byte in the magic is enough for a refusal.
    wrongMagic[0] = 0x98;
    const struct {
        const char* what;
        std::string bytes;
        DclStatus status;
    } cases[] = {
        {"empty file", "", DclStatus::NotAList},
        {"wrong magic", wrongMagic, DclStatus::NotAList},
        {"text file", "Count_Size:Area\n", DclStatus::NotAList},
        {"version 2", newer, DclStatus::Newer},
        {"version 0", older, DclStatus::Ok},
        {"version -1", negative, DclStatus::Ok},
        // Counts and lengths beyond the bytes that are there: nothing is
        // reserved or allocated for them.
        {"count without entries", kHeaderOne.substr(0, 8) + bytesOf({0xFF, 0xFF, 0xFF, 0xFF}), DclStatus::Truncated},
        {"32-bit length", oneEntry(bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'x'})), DclStatus::Truncated},
        {"wide 32-bit length", oneEntry(bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'x', 0})),
            DclStatus::Truncated},
        {"wide odd byte", oneEntry(bytesOf({0xFF, 0xFE, 0xFF, 1, 'x'})), DclStatus::Truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const vtdata::DclRead read = vtdata::readDcl(c.bytes);
        EXPECT_EQ(read.status, c.status);
        // This holds for the Ok rows as well, whose count is 0, and for the truncated ones,
        // because their first entry is never complete.
        EXPECT_TRUE(read.entries.empty());
    }
    EXPECT_STREQ(vtdata::dclStatusText(DclStatus::NotAList), "This is not a Data Collector Measurements file.");
    EXPECT_STREQ(vtdata::dclStatusText(DclStatus::Newer),
        "The Data Collector Measurements file is newer than the program version. Please update the program to the "
        "latest version.");
}

TEST(DclFile, CutAtEveryByteKeepsTheWholeEntriesBeforeTheCut)
{
    std::vector<DclEntry> entries = fortyEntries();
    // With 300 characters the length takes three bytes, so some cuts fall between the mark and the
    // two length bytes.
    entries[2].name = std::string(300, 'L'); // a 16-bit length to cut through
    const std::string bytes = vtdata::writeDcl(entries);
    // Where each entry ends, by the layout.
    std::vector<size_t> ends;
    // The entries start after the twelve bytes of the header.
    size_t at = 12;
    for (const DclEntry& e : entries)
        ends.push_back(at += entryBytes(e));
    // If the computed ends did not meet the size of the written file, the expectations in the loop
    // would be wrong, so the test stops here.
    ASSERT_EQ(ends.back(), bytes.size());
    size_t whole = 0;
    // The full length is left out, since the uncut file is Ok and not Truncated.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // The ends ascend and the cut only grows, so the counter never has to go back. The first
        // entry takes 30 bytes and ends at 42: a cut at 41 leaves no whole entry, a cut at 42
        // leaves one.
        while (whole < ends.size() && ends[whole] <= cut)
            ++whole;
        const vtdata::DclRead read = vtdata::readDcl(std::string_view(bytes).substr(0, cut));
        // Below four bytes the magic is incomplete and the file is not recognised. From 4 to 11
        // the magic is there but the header is not, which counts as truncated with no entries.
        if (cut < 4) {
            ASSERT_EQ(read.status, DclStatus::NotAList) << cut;
            continue;
        }
        ASSERT_EQ(read.status, DclStatus::Truncated) << cut;
        ASSERT_EQ(read.entries.size(), whole) << cut;
        for (size_t i = 0; i < whole; ++i)
            ASSERT_EQ(read.entries[i], entries[i]) << cut << " " << i;
    }
}

// ---- Files and the Python reader -----------------------------------------

class DclFiles : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vtdata32_dcl_XXXXXX";
        // After a fatal failure in SetUp the test body is not run, so no test works with an empty
        // folder name.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // Runs after a failed assertion too and takes the folder with whatever files the test left in
    // it.
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // What the Python peer printed, or empty when it failed.
    std::string python(const std::string& args)
    {
        // std::system returns a status but no text, so the output goes through a file. Error
        // output goes there as well, to be shown when the command fails.
        const std::string out = folder + "/python.txt";
        const std::string command = "/usr/bin/python3 '" + std::string(VTDATA32_ORACLE_DIR) + "/dclread.py' " + args
            + " > '" + out + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        // ASSERT_EQ cannot be used in a function that returns a value, so the failure is recorded
        // and an empty string goes back.
        EXPECT_EQ(status, 0) << text.str();
        return status == 0 ? text.str() : std::string();
    }

    static std::string hexed(const std::string& s)
    {
        // The fields are separated by blanks, so an empty string needs a sign of its own or the
        // later fields would move up.
        if (s.empty())
            return "-";
        static const char digits[] = "0123456789abcdef";
        std::string out;
        // The bytes must be unsigned: a negative char shifted right would index before the digits.
        // The byte C3 gives "c" and "3".
        for (const unsigned char c : s) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    }

    // The entries in the peer's lines, after the status line.
    static std::string linesOf(const std::string& status, const std::vector<DclEntry>& entries)
    {
        // The same lines serve as the expected output of the reader and as the input of the
        // writer. Hex keeps blanks and line breaks in a name from breaking up a line.
        std::string out = "status " + status + "\n";
        for (const DclEntry& e : entries)
            out += "entry " + std::to_string(e.subIndex) + " " + hexed(e.varName) + " " + hexed(e.dataSet) + " "
                + hexed(e.name) + " " + hexed(e.userName) + " " + hexed(e.expression) + "\n";
        return out;
    }

    std::string folder;
};

TEST_F(DclFiles, PythonReaderReadsOurFile)
{
    std::vector<DclEntry> entries = fortyEntries();
    // These lengths bring in the longer prefixes: 70000 and 65534 take the 32-bit form and 255 the
    // 16-bit form.
    entries[0].name = std::string(70000, 'x');
    entries[1].varName = std::string(255, 'v');
    entries[3].dataSet = std::string(65534, 'd');
    const std::string path = folder + "/ours.dcl";
    ASSERT_EQ(vtdata::saveDcl(path, entries), 0);
    EXPECT_EQ(python("read '" + path + "'"), linesOf("ok", entries));
    // Saving an empty list over the large file must leave nothing of the old entries behind.
    ASSERT_EQ(vtdata::saveDcl(path, {}), 0);
    EXPECT_EQ(python("read '" + path + "'"), linesOf("ok", {}));
}

TEST_F(DclFiles, WeReadThePythonWritersFilesInBothWidths)
{
    std::vector<DclEntry> entries = fortyEntries();
    entries[4].name = std::string(70000, 'y');
    entries[6].varName = "Größe_µm²";
    const std::string lines = folder + "/entries.txt";
    {
        // The inner block closes the stream, so the lines are on disk before Python reads them.
        std::ofstream out(lines);
        out << linesOf("ok", entries);
    }
    const std::string narrow = folder + "/narrow.dcl", wide = folder + "/wide.dcl";
    // The printed text is not needed here; a failing command is reported inside python().
    python("write '" + lines + "' '" + narrow + "'");
    python("write '" + lines + "' '" + wide + "' --wide");
    const vtdata::DclRead fromNarrow = vtdata::loadDcl(narrow);
    const vtdata::DclRead fromWide = vtdata::loadDcl(wide);
    EXPECT_EQ(fromNarrow.status, DclStatus::Ok);
    EXPECT_EQ(fromWide.status, DclStatus::Ok);
    EXPECT_EQ(fromNarrow.entries, entries);
    // The wide strings must come back as the same UTF-8 text, including the names with umlauts.
    EXPECT_EQ(fromWide.entries, entries);
    // The narrow file is byte for byte what we write.
    std::ifstream in(narrow, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), vtdata::writeDcl(entries));
}

TEST_F(DclFiles, SaveReplacesTheFileWholeAndLoadSaysWhenItCannotOpen)
{
    const std::string path = folder + "/list.dcl";
    const std::vector<DclEntry> entries = fortyEntries();
    ASSERT_EQ(vtdata::saveDcl(path, entries), 0);
    // The second list is shorter, so a save that wrote over the old bytes without cutting the file
    // would leave a tail.
    ASSERT_EQ(vtdata::saveDcl(path, std::vector<DclEntry>(entries.begin(), entries.begin() + 3)), 0);
    vtdata::DclRead read = vtdata::loadDcl(path);
    EXPECT_EQ(read.status, DclStatus::Ok);
    EXPECT_EQ(read.entries.size(), 3u);

    EXPECT_EQ(vtdata::loadDcl(folder + "/missing.dcl").status, DclStatus::CannotOpen);
    EXPECT_EQ(vtdata::loadDcl(folder).status, DclStatus::CannotOpen); // a folder
    EXPECT_NE(vtdata::saveDcl(folder + "/no/such/folder/list.dcl", entries), 0);
    // A save that fails leaves the old file as it was (a folder the user
    // may not write to; the superuser may).
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    if (geteuid() != 0) {
        EXPECT_NE(vtdata::saveDcl(path, entries), 0);
        read = vtdata::loadDcl(path);
        EXPECT_EQ(read.entries.size(), 3u);
    }
    // Gives the write permission back, because TearDown could not delete the files without it.
    chmod(folder.c_str(), 0700);
}

} // namespace
} // namespace vtdatatest
