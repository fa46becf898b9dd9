// VtMeasSaveData from BASIC macros run headless: each table to a file,
// appended, to the clipboard and the output window, flags that name no
// output, a folder that cannot be written, and the statement the page
// records replayed.
#include "batch_run.h"
#include "macro_cases.h"
#include "measexport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace exportmacro {
namespace {

namespace fs = std::filesystem;

// Handed to every case of this file beside its own body, so each macro starts with a fresh 200 by
// 200 document and the names r, doc, pts and f already declared. A body that declared one of them
// again would clash.
const std::string kPrelude = " Dim r As Long, doc As Long, pts(0 To 15) As Long, f As String\r\n"
                             " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n";
// Two horizontal lines, 100 and 50 px long, features 0 and 1; auto add
// gives each an entry in the measurement table.
const std::string kLines = " pts(0) = 10: pts(1) = 20: pts(2) = 110: pts(3) = 20\r\n r = VtMeasAdd(4, 2, pts(0))\r\n"
                           " pts(0) = 10: pts(1) = 40: pts(2) = 60: pts(3) = 40\r\n r = VtMeasAdd(4, 2, pts(0))\r\n";

// Reads in binary so that CR LF arrives untouched and can be compared byte for byte. A file that
// cannot be opened gives an empty string, just as an empty file does.
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits at CR LF and drops the ends, so "a\r\nb\r\n" gives two entries and no empty third one.
// Empty text gives no entries, and a lone LF stays inside its line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // An unterminated last line still counts as a line but carries a visible mark:
            // "a\r\nb" gives "a" and "b<no CR LF>".
            out.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// Gives each test its own temporary folder and the paths inside it, both plain for the C++ side
// and as BASIC string literals for the macros.
class MeasurementSaveDataMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/savedata-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // The overloads taking an error code do not throw. Tests that never make the folder ro
        // therefore pass through the next call without harm.
        std::error_code ignored;
        // Entries of a folder without write permission cannot be deleted, so the permission has to
        // come back before the folder is removed.
        fs::permissions(folder + "/ro", fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
    std::string file(const std::string& name) const { return folder + "/" + name; }
    // Only puts quotes around the path and doubles none inside it, so the names passed here must
    // not contain a quote.
    std::string quoted(const std::string& name) const { return "\"" + file(name) + "\""; }
    std::string folder;
};

TEST_F(MeasurementSaveDataMacro, EachTableGoesToItsFile)
{
    // Four calls over the same two lines, each to a file of its own. The first sets both S_STATS
    // and S_DATA, where the feature table wins; the last pairs S_STATS with S_DATA2, where the
    // measurement table wins.
    const std::string body = kLines + " Show \"features\", VtMeasSaveData(" + quoted("f.txt")
        + ", S_STATS + S_DATA)\r\n"
          " Show \"zero\", VtMeasSaveData("
        + quoted("z.txt") + ", 0)\r\n Show \"stats\", VtMeasSaveData(" + quoted("s.txt")
        + ", S_STATS)\r\n"
          " Show \"entries\", VtMeasSaveData("
        + quoted("m.txt") + ", S_DATA2 + S_STATS)\r\n";
    macro_cases::expectCase({"EachTable", body, 0, "features 0\nzero 0\nstats 0\nentries 0\n", ""}, "", kPrelude);

    // The feature table: the header and a row per line, 18 cells each.
    const std::vector<std::string> features = lines(read(file("f.txt")));
    ASSERT_EQ(features.size(), 3u);
    EXPECT_EQ(features[0].rfind("\t 図形\t ", 0), 0u) << features[0];
    // Tabs stand between cells and none follows the last one, so 18 cells have 17 tabs.
    EXPECT_EQ(std::count(features[0].begin(), features[0].end(), '\t'), 17);
    EXPECT_EQ(features[1].rfind("1\t", 0), 0u);
    EXPECT_EQ(features[2].rfind("2\t", 0), 0u);
    // Flags 0 write the same table.
    EXPECT_EQ(read(file("z.txt")), read(file("f.txt")));

    // The statistics: the header and the seven statistics; the mean of
    // the lengths 100 and 50 is 75.
    const std::vector<std::string> stats = lines(read(file("s.txt")));
    ASSERT_EQ(stats.size(), 8u);
    EXPECT_EQ(stats[0].rfind("\t 統計\t ", 0), 0u) << stats[0];
    // The statistics run minimum, maximum, range, mean, so the mean is the fourth row below the
    // header.
    EXPECT_EQ(stats[4].rfind("\t平均\t", 0), 0u) << stats[4];
    // The tabs on both sides make this match a whole cell; a cell such as 175 or 75.5 would not be
    // found.
    EXPECT_NE(stats[4].find("\t 75\t"), std::string::npos) << stats[4];

    // The measurement table: the entries auto add made, with tolerances.
    const std::vector<std::string> entries = lines(read(file("m.txt")));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "\t 図形\t 測定項目\t 実測値\t 公称値\t 最小公差\t 最大公差\t 合格/不合格");
    EXPECT_EQ(entries[1].rfind("1\t", 0), 0u);
    // The tab in front matters: the failing verdict 不合格 also ends in 合格, but there 不 and not a tab
    // precedes it.
    EXPECT_NE(entries[1].find("\t合格"), std::string::npos);
}

TEST_F(MeasurementSaveDataMacro, AppendingStartsAFileAndAddsALineBetween)
{
    // The first call finds no a.txt and the second finds the one just made. b.txt, written once
    // without S_APPEND, is the reference for a single table.
    const std::string body = kLines + " Show \"first\", VtMeasSaveData(" + quoted("a.txt")
        + ", S_DATA + S_APPEND)\r\n"
          " Show \"second\", VtMeasSaveData("
        + quoted("a.txt") + ", S_DATA + S_APPEND)\r\n Show \"alone\", VtMeasSaveData(" + quoted("b.txt")
        + ", S_DATA)\r\n";
    macro_cases::expectCase({"Append", body, 0, "first 0\nsecond 0\nalone 0\n", ""}, "", kPrelude);
    const std::string one = read(file("b.txt"));
    ASSERT_FALSE(one.empty());
    // The additional CR LF stands only between the two tables, which also shows that the first
    // append put no blank line at the top.
    EXPECT_EQ(read(file("a.txt")), one + "\r\n" + one);
}

TEST_F(MeasurementSaveDataMacro, GoodSmallAndWrongArguments)
{
    fs::create_directory(file("ro"));
    {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the folder loses its write permission.
        std::ofstream(file("ro/t.txt"), std::ios::binary) << "old\r\n";
    }
    // Read and execute let the folder be listed and its file be opened, but no entry can be
    // created, renamed or deleted in it.
    fs::permissions(file("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    // One macro and what it must give: its printed result and a piece of its error text, which is
    // empty for the rows that succeed.
    struct Row {
        const char* name;
        std::string lines;
        const char* out;
        const char* err;
    };
    // Only NoFeatures leaves out kLines and gets -6; the other refusals give -7. The rows share
    // one folder, and several name the same x.txt, so the checks after the loop cover all of them
    // at once.
    const Row rows[] = {
        {"Flag80", kLines + " Show \"r\", VtMeasSaveData(" + quoted("x.txt") + ", &H80)\r\n", "r -7\n", "0x80"},
        {"Flag40", kLines + " Show \"r\", VtMeasSaveData(" + quoted("x.txt") + ", &H40)\r\n", "r -7\n", "0x40"},
        {"Flag100", kLines + " Show \"r\", VtMeasSaveData(" + quoted("x.txt") + ", &H100)\r\n", "r -7\n", "0x100"},
        {"NoName", kLines + " Show \"r\", VtMeasSaveData(\"\", S_DATA)\r\n", "r -7\n", "no file is named"},
        {"NoFeatures", " Show \"r\", VtMeasSaveData(" + quoted("x.txt") + ", S_DATA)\r\n", "r -6\n", "no measurements"},
        {"ReadOnlyFolder", kLines + " Show \"r\", VtMeasSaveData(" + quoted("ro/t.txt") + ", S_DATA)\r\n", "r -7\n",
            "file error 2"},
        {"ReadOnlyFolderAppend",
            kLines + " Show \"r\", VtMeasSaveData(" + quoted("ro/t.txt") + ", S_DATA + S_APPEND)\r\n", "r -7\n",
            "file error 2"},
        {"MissingFolder", kLines + " Show \"r\", VtMeasSaveData(" + quoted("none/t.txt") + ", S_DATA2)\r\n", "r -7\n",
            "file error 2"},
        {"Clipboard", kLines + " Show \"r\", VtMeasSaveData(\"\", S_DATA + S_CLIPBOARD)\r\n", "r 0\n", ""},
        // Headless the output window's text goes to the standard output:
        // every column as wide as its longest cell (full-width characters
        // two columns) rounded up to a multiple of 8.
        {"OutputWindow", kLines + " Show \"r\", VtMeasSaveData(\"\", S_DATA2 + S_OUTPUT)\r\n",
            "        \t 図形   \t 測定項目       \t 実測値 \t 公称値 \t 最小公差       \t 最大公差       \t "
            "合格/不合格    \n"
            "1       \tL1      \t長さ            \t 100    \t 100    \t -.001          \t .001           \t合格        "
            "    \n"
            "2       \tL2      \t長さ            \t 50     \t 50     \t -.001          \t .001           \t合格        "
            "    \n"
            "\nr 0\n",
            ""},
    };
    for (const Row& row : rows)
        macro_cases::expectCase({row.name, row.lines, 0, row.out, row.err}, "", kPrelude);
    // The three flag rows and NoFeatures named this file. It must not exist even empty, so these
    // calls have to be refused before a file is created.
    EXPECT_FALSE(fs::exists(file("x.txt")));
    EXPECT_EQ(read(file("ro/t.txt")), "old\r\n");
    // One entry means t.txt alone; a temporary file left by either failed output would make it
    // two.
    size_t inReadOnly = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file("ro")))
        ++inReadOnly;
    EXPECT_EQ(inReadOnly, 1u);
}

TEST_F(MeasurementSaveDataMacro, TheRecordedStatementsReplay)
{
    // The statements the page records for an output, run again.
    const std::string append = vtmsur::SaveDataStatement(file("r.txt"), vtmsur::kTableMeasurements, vtmsur::kOutAppend);
    const std::string plain = vtmsur::SaveDataStatement(file("p.txt"), vtmsur::kTableMeasurements, vtmsur::kOutFile);
    const std::string clip = vtmsur::SaveDataStatement("", vtmsur::kTableFeatures, vtmsur::kOutClipboard);
    // Fixes the exact spelling: no spaces around the plus sign, and an empty file name still
    // written as an empty literal.
    ASSERT_EQ(clip, "VtMeasSaveData(\"\", S_DATA+S_CLIPBOARD)");
    // A recorded statement is a bare call, so "r = " is put in front of it to catch the status
    // that Show prints.
    const std::string body = kLines + " r = " + append + ": Show \"append\", r\r\n r = " + plain
        + ": Show \"file\", r\r\n r = " + clip + ": Show \"clip\", r\r\n";
    macro_cases::expectCase({"Replay", body, 0, "append 0\nfile 0\nclip 0\n", ""}, "", kPrelude);
    // r.txt did not exist before the append, so both files must hold one table and nothing else.
    EXPECT_EQ(read(file("r.txt")), read(file("p.txt")));
    EXPECT_EQ(lines(read(file("p.txt"))).size(), 3u);
}

} // namespace
} // namespace exportmacro
