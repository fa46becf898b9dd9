// Histograms saved from BASIC macros run headless: data and statistics
// files read back by a Python reader equal what VtHstGet gives, saves that
// cannot be written (-992, the old file kept), and the data transfer's
// sheet.
#include "hist_test_kit.h"
#include "small_disk.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace histtest::files {
namespace {

// Wraps the path as a BASIC string literal for the macro text. A double quote inside the path is
// not doubled, so the path must hold none, or the literal would end early.
std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// Gives each test its own output folder. The macros run through batch_run, and the tests compare
// what they print with the files they leave behind.
class HistogramFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test sees the folder still
        // empty.
        if (!numpyPresent())
            GTEST_SKIP() << "numpy is needed for the oracle";
        // The closing slash is part of the value, because the tests append bare file names to it.
        folder = batch_run::freshFolder("histogram-files") + "/";
    }
    std::string folder;
};

// One macro run makes all the files, so the printed counts and the saved rows come from the same
// histogram. The printed counts are first checked against numpy and then serve as the reference
// for each file.
TEST_F(HistogramFiles, TheDataFileOfAGreyImageEqualsVtHstGet)
{
    const std::string full = folder + "full.hst", bare = folder + "bare.hst", append = folder + "append.hst";
    // The S_APPEND save runs twice on one path: the first call has to create the file, the second
    // to extend it.
    const batch_run::Outcome o = batch_run::runMacro("Save",
        kMacroKit + "Sub Save()\r\n Dim r As Long\r\n Make 64, 48\r\n r = VtHstCreate()\r\n Counts \"counts\"\r\n"
            + " Show \"full\", VtHstSave(" + quoted(full) + ", S_DATA + S_HEADER + S_LEGEND + S_X_AXIS)\r\n"
            + " Show \"bare\", VtHstSave(" + quoted(bare) + ", S_LEGEND)\r\n" + " Show \"append\", VtHstSave("
            + quoted(append) + ", S_APPEND)\r\n Show \"again\", VtHstSave(" + quoted(append)
            + ", S_APPEND)\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("full 0\nbare 0\nappend 0\nagain 0\n"), std::string::npos) << o.out << o.err;
    // The line holds 257 numbers. The first is not a count and is dropped below, which leaves one
    // number for each of the 256 bins.
    const std::vector<double> shown = shownValues(o.out, "counts");
    ASSERT_EQ(shown.size(), 257u) << o.out;
    const std::vector<double> counts(shown.begin() + 1, shown.end());
    EXPECT_EQ(counts, numpyCounts("grey"));

    // Header, legend with the X label, then bin value and count per row.
    const HistFile f = readHistFile(full);
    EXPECT_FALSE(f.bareLineFeed);
    for (const char* h : {"Number Of Channels=1", "Number Of Samples=256"})
        EXPECT_NE(std::find(f.headers.begin(), f.headers.end(), h), f.headers.end()) << h;
    ASSERT_FALSE(f.legends.empty());
    EXPECT_EQ(f.legends.back(), "グレイレベル|ピクセル");
    ASSERT_EQ(f.rows.size(), 256u);
    for (size_t i = 0; i < f.rows.size(); ++i) {
        ASSERT_EQ(f.rows[i].size(), 2u) << i;
        // With 256 bins over the grey levels each bin is one level wide, so the centre of bin i is
        // exactly i and needs no tolerance.
        EXPECT_EQ(f.rows[i][0], static_cast<double>(i)) << "the centre of bin " << i;
        EXPECT_EQ(f.rows[i][1], counts[i]) << i;
    }

    // Without S_X_AXIS the legend has no "#" (the label, 12 bytes, fills
    // its 11 places) and the rows only the counts.
    const std::string bareText = batch_run::readBytes(bare);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // the label must be the very first text of the file.
    EXPECT_EQ(bareText.rfind("ピクセル\r\n", 0), 0u) << bareText.substr(0, 40);
    const HistFile b = readHistFile(bare);
    ASSERT_EQ(b.rows.size(), 256u);
    for (size_t i = 0; i < b.rows.size(); ++i)
        EXPECT_EQ(b.rows[i], std::vector<double> {counts[i]}) << i;

    // An append creates the missing file without the separating blank
    // lines, then separates the next block by them.
    const std::string appended = batch_run::readBytes(append);
    EXPECT_NE(appended.substr(0, 2), "\r\n");
    // Of the three line ends in a row the first closes the last row and the other two are the
    // blank lines.
    const size_t gap = appended.find("\r\n\r\n\r\n");
    ASSERT_NE(gap, std::string::npos);
    // The first block runs up to and including its own line end (gap + 2), and the second starts
    // behind all three line ends, 6 bytes after gap. Both saves wrote the same histogram, so the
    // blocks must agree byte for byte; a third block or a missing row would show here.
    EXPECT_EQ(appended.substr(0, gap + 2), appended.substr(gap + 6));
}

// Runs once for each display mode, since the mode decides which numbers S_STATS writes. The macro
// prints both sets every time, and the test picks the lines that belong to the mode.
TEST_F(HistogramFiles, TheStatisticsFileOfAnRgbImageHoldsARowPerChannel)
{
    struct Case {
        const char* mode;
        size_t numbers;
    };
    // Range mode (the default): X1, X2, area, percent; statistics: mean,
    // minimum, maximum, standard deviation, sum.
    for (const Case& c : {Case {"2", 4}, Case {"1", 5}}) {
        SCOPED_TRACE(c.mode);
        // The mode is part of the file name, so the second run cannot pass by reading the first
        // run's file.
        const std::string file = folder + "stats" + c.mode + ".hst";
        // The array elements are printed in the order 0, 3, 4, 1, 2 to match the file's columns:
        // the array holds the deviation and the sum before the minimum and maximum, the file holds
        // them last. Of the eight range values only the first four have a column.
        const batch_run::Outcome o = batch_run::runMacro("Stats",
            kMacroKit + "Sub Stats()\r\n Dim r As Long, i As Integer, st(0 To 4) As Single, rg(0 To 7) As Single\r\n"
                + " MakeRgb 64, 48\r\n r = VtHstCreate()\r\n r = VtHstSetAttr(STATISTICS, " + c.mode + ")\r\n"
                + " Show \"r\", VtHstSave(" + quoted(file) + ", S_STATS + S_HEADER + S_LEGEND)\r\n"
                + " For i = 0 To 2\r\n  r = VtHstGet(HSTGET_STATS, i, st(0)): r = VtHstGet(HSTGET_RANGE, i, rg(0))\r\n"
                + "  Print \"stats \" & CStr(st(0)) & \" \" & CStr(st(3)) & \" \" & CStr(st(4)) & \" \" & CStr(st(1))"
                + " & \" \" & CStr(st(2))\r\n"
                + "  Print \"range \" & CStr(rg(0)) & \" \" & CStr(rg(1)) & \" \" & CStr(rg(2)) & \" \" & "
                  "CStr(rg(3))\r\n"
                + " Next i\r\nEnd Sub\r\n");
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out.rfind("r 0\n", 0), 0u) << o.out << o.err;
        const HistFile f = readHistFile(file);
        EXPECT_NE(std::find(f.headers.begin(), f.headers.end(), "Channels=Red Green Blue"), f.headers.end());
        EXPECT_NE(std::find(f.headers.begin(), f.headers.end(), "Number Of Channels=3"), f.headers.end());
        ASSERT_EQ(f.rows.size(), 3u);
        std::vector<std::vector<double>> expected;
        std::istringstream in(o.out);
        // Both prefixes are six characters long, so the same cut at 6 leaves just the numbers. The
        // lines come in channel order, which makes expected[ch] the partner of row ch.
        for (std::string line; std::getline(in, line);)
            if (line.rfind(c.numbers == 5 ? "stats " : "range ", 0) == 0)
                expected.push_back(numbersOf(line.substr(6)));
        ASSERT_EQ(expected.size(), 3u) << o.out;
        for (size_t ch = 0; ch < 3; ++ch) {
            ASSERT_EQ(f.rows[ch].size(), c.numbers) << ch;
            // The tolerance is relative above 1 and absolute below it: an expected 3072 may differ
            // by 0.3072, an expected 0.2 by 0.0001. Without the floor of 1 a value of zero would
            // have to match exactly.
            for (size_t k = 0; k < c.numbers; ++k)
                EXPECT_NEAR(f.rows[ch][k], expected[ch][k], 1e-4 * std::max(1.0, std::abs(expected[ch][k])))
                    << ch << " " << k;
        }
        // The sum is the fifth column and exists only in statistics mode. It is a whole number, 64
        // x 48, so it is also checked without the tolerance.
        if (c.numbers == 5) {
            // Every channel counts all 3072 pixels.
            for (size_t ch = 0; ch < 3; ++ch)
                EXPECT_EQ(f.rows[ch][4], 3072.0) << ch;
        }
    }
}

// The whole header line is compared, so the full stop after the HSI names must be there and the
// other models must have none.
TEST_F(HistogramFiles, TheHeaderNamesTheChannelsOfTheColourModel)
{
    struct Case {
        const char* model;
        const char* channels;
    };
    // The histogram's files end the HSI channels' names with a full stop.
    for (const Case& c : {Case {"CM_RGB", "Red Green Blue"}, Case {"CM_HSI", "Hue Saturation Intensity."},
             Case {"CM_HSV", "Hue Saturation Value"}, Case {"CM_YIQ", "Y I Q"}}) {
        SCOPED_TRACE(c.model);
        const std::string file = folder + c.model + ".hst";
        const batch_run::Outcome o = batch_run::runMacro("Model",
            kMacroKit + "Sub Model()\r\n Dim r As Long\r\n MakeRgb 16, 8\r\n r = VtHstCreate()\r\n"
                + " Show \"model\", VtHstSetAttr(COLORMODEL, " + c.model + ")\r\n" + " Show \"saved\", VtHstSave("
                + quoted(file) + ", S_STATS + S_HEADER)\r\nEnd Sub\r\n");
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("model 0\nsaved 0\n"), std::string::npos) << o.out << o.err;
        const HistFile f = readHistFile(file);
        EXPECT_NE(
            std::find(f.headers.begin(), f.headers.end(), std::string("Channels=") + c.channels), f.headers.end());
    }
}

// Each macro tries the path of an existing file and a new name in the same folder, so overwriting
// and creating are both refused.
TEST_F(HistogramFiles, ASaveThatCannotBeWrittenAnswers992AndKeepsTheOldFile)
{
    const std::string disk = folder + "disk";
    // The folder must exist before the helper is called with it; the separate case of a missing
    // folder follows at the end of the test.
    std::filesystem::create_directories(disk);
    batch_run::expectFailedSavesKeepTheOldFile(disk, "kept.hst", "old histogram\r\n", [&](const std::string& path) {
        for (const char* flags : {"S_DATA", "S_STATS + S_HEADER", "S_APPEND + S_DATA"}) {
            SCOPED_TRACE(flags);
            const batch_run::Outcome o = batch_run::runMacro("Refused",
                kMacroKit + "Sub Refused()\r\n Dim r As Long\r\n Make 64, 48\r\n r = VtHstCreate()\r\n"
                    + " Show \"r\", VtHstSave(" + quoted(path) + ", " + flags + ")\r\n" + " Show \"new\", VtHstSave("
                    + quoted(disk + "/new.hst") + ", " + flags + ")\r\nEnd Sub\r\n");
            // The whole output is compared, so the macro must go on after the first refusal and
            // reach the second save.
            EXPECT_EQ(o.out, "r -992\nnew -992\n") << o.err;
            EXPECT_NE(o.err.find("cannot be written"), std::string::npos) << o.err;
        }
    });
    // Here the parent folder is missing. The save must answer the same code and must not create
    // the folder on its way.
    const batch_run::Outcome o = batch_run::runMacro("NoFolder",
        kMacroKit + "Sub NoFolder()\r\n Dim r As Long\r\n Make 64, 48\r\n r = VtHstCreate()\r\n"
            + " Show \"r\", VtHstSave(" + quoted(folder + "none/x.hst") + ", S_DATA)\r\nEnd Sub\r\n");
    EXPECT_EQ(o.out, "r -992\n") << o.err;
    EXPECT_FALSE(std::filesystem::exists(folder + "none"));
}

// The transfer answers -6 although the sheet is written, so the test checks the answer and the
// file separately.
TEST_F(HistogramFiles, TheDataTransferPutsTheCountsIntoTheSheetAndSaysNoProgramTookThem)
{
    const char* base = std::getenv("XDG_DATA_HOME");
    // This stops the test before the removal below when the variable is unset or empty, so the
    // path never starts at the root folder.
    ASSERT_TRUE(base && *base) << "the tests run with a data folder of their own";
    const std::string sheet = std::string(base) + "/VistrelPrime/Transfer/Sheet1.csv";
    // A sheet left by an earlier run would satisfy the checks at the end. Removing a file that
    // does not exist is no error.
    std::filesystem::remove(sheet);
    const batch_run::Outcome o = batch_run::runMacro("Transfer",
        kMacroKit
            + "Sub Transfer()\r\n Dim r As Long\r\n Blank 8, 4, IMC_GRAY\r\n r = VtHstCreate()\r\n"
              " Show \"r\", VtHstSave(\"\", S_DDE + S_X_AXIS)\r\nEnd Sub\r\n");
    EXPECT_EQ(o.out, "r -6\n") << o.err;
    EXPECT_NE(o.err.find("no program takes the data"), std::string::npos) << o.err;
    // A white 8 x 4 image: 32 pixels in the last bin.
    const std::string cells = batch_run::readBytes(sheet);
    EXPECT_NE(cells.find("255"), std::string::npos) << cells;
    EXPECT_NE(cells.find("32"), std::string::npos) << cells;
}

} // namespace
} // namespace histtest::files
