// The tables as text: what VtMeasSaveData's flags choose, the statement an
// output records, the output window's layout, and the text files written
// and appended whole or not at all.
#include "measexport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace vtmsur;
namespace fs = std::filesystem;

// DecodeSaveDataFlags picks a table and a destination independently. In these cases no table bit
// means the feature table and no destination bit means a file, which is why 0 is a valid request.
TEST(MeasurementExportFlags, TheFlagsChooseTableAndDestination)
{
    // For a case with valid false the last two fields are placeholders and are not compared.
    struct Case {
        const char* name;
        int32_t flags;
        bool valid;
        int kind;
        int destination;
    };
    // The bits are written as numbers beside the names the macros use. Note the refusals: 0x80 is
    // refused even with a table and a destination, while 0x40 is refused alone or with a table but
    // accepted together with 0x10.
    const Case cases[] = {
        {"S_STATS + S_DATA: the feature table wins", 0x2 | 0x4, true, kTableFeatures, kOutFile},
        {"S_DATA2 + S_STATS: the measurement table", 0x8 | 0x2, true, kTableMeasurements, kOutFile},
        {"0: the feature table to a file", 0, true, kTableFeatures, kOutFile},
        {"S_STATS alone", 0x2, true, kTableStatistics, kOutFile},
        {"S_DATA + S_CLIPBOARD", 0x4 | 0x10, true, kTableFeatures, kOutClipboard},
        {"S_STATS + S_APPEND", 0x2 | 0x1, true, kTableStatistics, kOutAppend},
        {"S_DATA2 + S_OUTPUT", 0x8 | 0x20, true, kTableMeasurements, kOutWindow},
        {"S_DDE", 0x1000, true, kTableFeatures, kOutTransfer},
        {"S_PRINTER", 0x4000, true, kTableFeatures, kOutPrinter},
        // Tested in the order clipboard, transfer, printer, output window, append.
        {"S_CLIPBOARD before S_APPEND", 0x10 | 0x1, true, kTableFeatures, kOutClipboard},
        {"S_DDE before S_PRINTER", 0x1000 | 0x4000, true, kTableFeatures, kOutTransfer},
        {"S_PRINTER before S_OUTPUT", 0x4000 | 0x20, true, kTableFeatures, kOutPrinter},
        {"S_OUTPUT before S_APPEND", 0x20 | 0x1, true, kTableFeatures, kOutWindow},
        {"0x80 alone", 0x80, false, 0, 0},
        {"0x40 alone", 0x40, false, 0, 0},
        {"0x100 alone", 0x100, false, 0, 0},
        {"0x80 with a destination", 0x80 | 0x10 | 0x4, false, 0, 0},
        {"0x40 with a table", 0x40 | 0x8, false, 0, 0},
        {"0x40 with a destination", 0x40 | 0x10, true, kTableFeatures, kOutClipboard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveDataChoice got = DecodeSaveDataFlags(c.flags);
        EXPECT_EQ(got.valid, c.valid);
        if (!c.valid) {
            // A refused value must come with a reason; the macro error texts such as "0x80" depend
            // on there being one.
            EXPECT_FALSE(got.why.empty());
            continue;
        }
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.destination, c.destination);
    }
}

// SaveDataStatement turns an output back into the BASIC call that repeats it. The table is named
// first, then the destination after a plus sign; a plain file output adds no destination at all.
TEST(MeasurementExportFlags, TheStatementNamesTableAndDestination)
{
    struct Case {
        const char* path;
        int kind;
        int destination;
        const char* statement;
    };
    // An empty result means that nothing is to be recorded. That is the answer for a table kind of
    // 3 and a destination of 6 too, not a statement with a part left out.
    const Case cases[] = {
        {"/tmp/a.txt", kTableMeasurements, kOutAppend, "VtMeasSaveData(\"/tmp/a.txt\", S_DATA2+S_APPEND)"},
        {"/tmp/a.txt", kTableFeatures, kOutFile, "VtMeasSaveData(\"/tmp/a.txt\", S_DATA)"},
        {"", kTableFeatures, kOutClipboard, "VtMeasSaveData(\"\", S_DATA+S_CLIPBOARD)"},
        {"", kTableStatistics, kOutTransfer, "VtMeasSaveData(\"\", S_STATS+S_DDE)"},
        {"", kTableStatistics, kOutPrinter, "VtMeasSaveData(\"\", S_STATS+S_PRINTER)"},
        {"", kTableMeasurements, kOutWindow, "VtMeasSaveData(\"\", S_DATA2+S_OUTPUT)"},
        // A quote in the name cannot end the literal.
        {"/tmp/a\"b.txt", kTableFeatures, kOutFile, "VtMeasSaveData(\"/tmp/a\"\"b.txt\", S_DATA)"},
        // The text handed to the caller is not recorded; unknown ones neither.
        {"", kTableFeatures, kOutMemory, ""},
        {"", 3, kOutFile, ""},
        {"", kTableFeatures, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(SaveDataStatement(c.path, c.kind, c.destination), c.statement);
    }
}

// TableText joins cells with tabs and ends every row, the last included, with CR LF. An empty
// first cell still gets its tab, so {"", " a"} begins with one, and leading spaces are kept.
TEST(MeasurementExportText, RowsAreTabSeparatedWithCrLf)
{
    EXPECT_EQ(TableText({{"", " a"}, {"1", "x", "y"}}), "\t a\r\n1\tx\ty\r\n");
    EXPECT_EQ(TableText({}), "");
    // Every CR gets its LF once; a last line without an end gets CR LF.
    EXPECT_EQ(WithLineEnds("a\rb\r\nc"), "a\r\nb\r\nc\r\n");
    // Empty text stays empty: the closing CR LF is added only where there is an unfinished line.
    EXPECT_EQ(WithLineEnds(""), "");
}

// Checks the widths and the padded text separately, from the same input. A width is the longest
// cell rounded up to a multiple of 8, so 8 stays 8 and 9 becomes 16.
TEST(MeasurementExportText, OutputWindowColumnsAreMultiplesOfEight)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> widths;
        std::string laidOut;
    };
    // Padding goes before the tab, and before the CR LF for the last column, so that column is
    // filled as well. One more CR LF then closes the whole text as a blank line.
    const Case cases[] = {
        // A cell of 9 characters makes its column 16 wide; every column at
        // least 8.  The LF after a CR belongs to no cell's length.
        {"nine characters", "abc\tdefghijkl\r\n1\t2\r\n", {8, 16},
            "abc     \tdefghijkl       \r\n1       \t2               \r\n\r\n"},
        {"exactly eight", "abcdefgh\r\n", {8}, "abcdefgh\r\n\r\n"},
        {"empty cells", "\t\r\n", {8, 8}, "        \t        \r\n\r\n"},
        // Full-width characters take two columns: " 図形" is 5 wide.
        {"full width", "\t 図形\r\n1\tab\r\n", {8, 8}, "        \t 図形   \r\n1       \tab      \r\n\r\n"},
        // Half-width katakana one column each: 5 + 4 = 9 columns.
        {"half width", "ﾏﾆｭｱﾙ測定\r\n", {16}, "ﾏﾆｭｱﾙ測定       \r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutputColumnWidths(c.text), c.widths);
        EXPECT_EQ(OutputWindowText(c.text), c.laidOut);
    }
}

// Builds one row of 32 one-character cells, two more than the layout handles.
TEST(MeasurementExportText, OnlyThirtyColumnsArePadded)
{
    std::string line;
    // The first cell gets no tab, so 32 cells are joined by 31 tabs.
    for (int c = 0; c < 32; ++c)
        line += std::string(c == 0 ? "" : "\t") + "x";
    line += "\r\n";
    EXPECT_EQ(OutputColumnWidths(line).size(), 30u);
    std::string expected;
    // Each of the first 30 cells is "x" and seven spaces, the minimum width of 8.
    for (int c = 0; c < 30; ++c)
        expected += std::string(c == 0 ? "" : "\t") + "x       ";
    // Cells 31 and 32 are not dropped; they follow with their tabs but without padding, and the
    // row end and the closing blank line come after them as usual.
    expected += "\tx\tx\r\n\r\n";
    EXPECT_EQ(OutputWindowText(line), expected);
}

// A temporary folder for each test, with helpers that read, write and count what is in it, so that
// a test can show both the bytes of a file and that nothing else was left beside it.
class MeasurementExportFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be a writable array, because mkdtemp replaces the X characters in it with the name
        // it made.
        char pattern[] = "/tmp/measexport-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
    // Binary, so line ends are compared as stored. A file that cannot be opened reads as empty.
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces what the file held. The stream is a temporary, so it is flushed and closed before
    // the function returns.
    static void write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Nothing but the named files: no temporary file left behind.
    size_t files() const
    {
        // Counts direct entries only: a subfolder counts as one, whatever it holds.
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
            ++n;
        return n;
    }
    std::string folder;
};

// The three writes build on each other: the same path is first missing, then appended to, then
// replaced, so their order cannot be changed.
TEST_F(MeasurementExportFile, NewReplacedAndAppended)
{
    const std::string path = folder + "/t.txt";
    // Appending to a missing file starts it without a blank line.
    ASSERT_TRUE(WriteTableFile(path, "a\tb\r\n", true).ok());
    EXPECT_EQ(read(path), "a\tb\r\n");
    // Appending to an existing one puts CR LF between.
    ASSERT_TRUE(WriteTableFile(path, "c\r\n", true).ok());
    EXPECT_EQ(read(path), "a\tb\r\n\r\nc\r\n");
    // A file output replaces it.
    ASSERT_TRUE(WriteTableFile(path, "d\r\n", false).ok());
    EXPECT_EQ(read(path), "d\r\n");
    EXPECT_EQ(files(), 1u);
}

// Sets up each way a target can refuse to be opened, tries them all, and then checks that the old
// bytes and the folder contents are as before.
TEST_F(MeasurementExportFile, FailuresKeepTheOldFileWhole)
{
    const std::string old = "old\r\n";
    const std::string readOnly = folder + "/ro";
    fs::create_directory(readOnly);
    // The file has to be written first, since the next step takes away the right to create
    // anything in this folder.
    write(readOnly + "/t.txt", old);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    write(folder + "/locked.txt", old);
    // Here the folder is writable and only the file is not. Renaming a new file over an old one
    // needs rights on the folder alone, so this case holds only if WriteTableFile heeds the mode
    // of the file itself.
    fs::permissions(folder + "/locked.txt", fs::perms::owner_read);
    // A path that exists but is a folder, which can be opened neither for replacing nor for
    // appending.
    fs::create_directory(folder + "/dir");

    struct Case {
        const char* name;
        std::string path;
        bool append;
        int code;
    };
    const Case cases[] = {
        {"read-only folder", readOnly + "/t.txt", false, kFileErrorOpen},
        {"read-only folder, append", readOnly + "/t.txt", true, kFileErrorOpen},
        {"read-only file", folder + "/locked.txt", false, kFileErrorOpen},
        {"read-only file, append", folder + "/locked.txt", true, kFileErrorOpen},
        {"missing folder", folder + "/none/t.txt", false, kFileErrorOpen},
        {"a folder named", folder + "/dir", false, kFileErrorOpen},
        {"no name", "", false, kFileErrorOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileResult r = WriteTableFile(c.path, "new\r\n", c.append);
        EXPECT_EQ(r.code, c.code);
        // Besides the code, the result has to carry a nonzero error number and a text to show.
        EXPECT_NE(r.error, 0);
        EXPECT_FALSE(r.why.empty());
    }
    EXPECT_EQ(read(readOnly + "/t.txt"), old);
    EXPECT_EQ(read(folder + "/locked.txt"), old);
    // The entries are ro, locked.txt and dir. A temporary file, or a folder "none" created on the
    // way, would raise the count.
    EXPECT_EQ(files(), 3u);
    size_t inReadOnly = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(readOnly))
        ++inReadOnly;
    EXPECT_EQ(inReadOnly, 1u);
}

// Unlike the cases above, the file can be opened here and the failure comes while writing. The
// process limit on file size stands in for a full disk.
TEST_F(MeasurementExportFile, AWriteThatFailsMidwayKeepsTheOldFile)
{
    // Files may grow to 64 bytes here: the 4096-byte text cannot be written.
    const std::string path = folder + "/t.txt";
    const std::string old = "old\r\n";
    write(path, old);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, the write
    // call fails with an error instead, and WriteTableFile can report it.
    void (*was)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, because a process without privileges
    // could not raise it again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileResult replaced = WriteTableFile(path, std::string(4096, 'x'), false);
    const FileResult appended = WriteTableFile(path, std::string(4096, 'x'), true);
    // The limit and the signal handler belong to the whole process, so both are put back before
    // the checks, whose own output may go to a file, and before later tests run.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, was);
    // The write code and not the open code: the caller can tell a full target from one that could
    // not be opened.
    EXPECT_EQ(replaced.code, kFileErrorWrite);
    EXPECT_EQ(appended.code, kFileErrorWrite);
    // Neither attempt may show, not even the first 64 bytes that the limit would have let through.
    EXPECT_EQ(read(path), old);
    EXPECT_EQ(files(), 1u);
}

// ---- The tables of a document ----

TEST(MeasurementExportTables, FeatureAndStatisticsTables)
{
    MeasurementDocument doc;
    MeasurementFeature* a = doc.Add(kKindLine, {{0, 0}, {100, 0}});
    // Placed between the two lines on purpose of numbering: L2 is the third feature of the
    // document and still gets row number 2, because rows and not features are counted.
    doc.Add(kKindBestFitPoint, {{5, 5}});
    MeasurementFeature* b = doc.Add(kKindLine, {{0, 0}, {50, 0}});
    ASSERT_TRUE(a && b);
    // a is used after two further calls of Add, so the document must not move its features when it
    // grows.
    a->name = "L1";
    b->name = "L2";

    const TableCells cells = FeatureTableCells(doc, false);
    ASSERT_EQ(cells.size(), 3u); // the fit point has no row
    ASSERT_EQ(cells[0].size(), 18u);
    EXPECT_EQ(cells[0][0], "");
    EXPECT_EQ(cells[0][1], " 図形");
    EXPECT_EQ(cells[1][0], "1");
    EXPECT_EQ(cells[1][1], "L1");
    EXPECT_EQ(cells[2][0], "2");
    EXPECT_EQ(cells[2][1], "L2");
    // With true the fit point gets its row as well: the header and three features.
    EXPECT_EQ(FeatureTableCells(doc, true).size(), 4u);

    doc.ComputeStatistics();
    const TableCells stats = StatisticsTableCells(doc);
    ASSERT_EQ(stats.size(), 8u);
    EXPECT_EQ(stats[0][1], " 統計");
    // These row headings carry no leading space, while the column headings such as " 統計" do.
    const char* headings[] = {"最小値", "最大値", "レンジ", "平均", "標準偏差", "合計", "サンプル数"};
    // Row 0 is the header, so row 1 goes with headings[0].
    for (int row = 1; row <= 7; ++row)
        EXPECT_EQ(stats[static_cast<size_t>(row)][1], headings[row - 1]) << row;
    // The lengths 100 and 50 (column 2 + MDATA_LEN).
    const size_t len = static_cast<size_t>(2 + MDATA_LEN);
    // From 100 and 50: minimum 50, maximum 100, mean 150 / 2 = 75. The sample count is 2, so the
    // fit point does not count as a length.
    EXPECT_EQ(stats[1][len], " 50");
    EXPECT_EQ(stats[2][len], " 100");
    EXPECT_EQ(stats[4][len], " 75");
    EXPECT_EQ(stats[7][len], " 2");
}

// MeasurementTableCells has to judge each entry against the present length of its feature. The
// stored pass values are set to the opposite of the right answer, so copying them would fail the
// test.
TEST(MeasurementExportTables, MeasurementTableTestsEachEntryNow)
{
    MeasurementDocument doc;
    MeasurementFeature* f = doc.Add(kKindLine, {{0, 0}, {100, 0}});
    ASSERT_NE(f, nullptr);
    f->name = "L1";
    MeasurementEntry near;
    near.nominal = 99;
    near.lower = 0;
    near.upper = 2;
    near.pass = false; // stale: 97 <= 100 <= 101 passes
    // Copies the tolerances too, so only the nominal and the stored verdict differ. With a nominal
    // of 50 the upper limit is 50 + 2 = 52, well under the measured 100.
    MeasurementEntry far = near;
    far.nominal = 50;
    far.pass = true; // stale: fails
    // The same feature appears twice with different entries; the middle entry has no feature.
    const std::vector<TableEntryRef> entries = {{f, MDATA_LEN, near}, {nullptr, MDATA_LEN, near}, {f, MDATA_LEN, far}};

    const TableCells tol = MeasurementTableCells(entries, MPF_TOLERANCES);
    ASSERT_EQ(tol.size(), 3u); // the entry whose feature went has no row
    ASSERT_EQ(tol[0].size(), 8u);
    EXPECT_EQ(tol[0][1], " 図形");
    EXPECT_EQ(tol[0][2], " 測定項目");
    EXPECT_EQ(tol[0][3], " 実測値");
    EXPECT_EQ(tol[0][7], " 合格/不合格");
    EXPECT_EQ(tol[1][0], "1");
    EXPECT_EQ(tol[1][1], "L1");
    EXPECT_EQ(tol[1][7], "合格");
    // The skipped entry leaves no gap in the numbering: the third entry becomes row 2.
    EXPECT_EQ(tol[2][0], "2");
    EXPECT_EQ(tol[2][7], "不合格");

    // Four columns are common to all forms: number, figure, item and measured value. Tolerances
    // add nominal, two limits and the verdict for 8; the minimum and maximum form adds two limits
    // and the verdict for 7.
    EXPECT_EQ(MeasurementTableCells(entries, MPF_NONE)[0].size(), 4u);
    const TableCells minmax = MeasurementTableCells(entries, MPF_MINMAX);
    ASSERT_EQ(minmax[0].size(), 7u);
    EXPECT_EQ(minmax[0][4], " 最小値");
    // The verdict moves to column 6 in this form and is worked out anew here as well.
    EXPECT_EQ(minmax[1][6], "合格");
}

} // namespace
