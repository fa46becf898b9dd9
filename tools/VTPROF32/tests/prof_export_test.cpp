// Profiles saved from BASIC macros run headless: data and statistics files
// read back by a Python reader of the layout equal what VtProfGet gives,
// appends, saves that cannot be written (-992, the old file kept, no new
// file), and the data transfer's sheet.
#include "prof_test_kit.h"
#include "small_disk.h"

#include <cstdlib>
#include <filesystem>
#include <numeric>

namespace proftest::files {
namespace {

// Runs generated BASIC macros in a separate batch run and checks the profile files they save. A
// test joins a shared kit of macro helpers, declarations and its own Sub into one source, so the
// printed "label value" lines and the files on disk come from the same run and the same profile.
// The printed numbers are what VtProfGet or the save answered, the files are read back from disk,
// and where a third opinion is needed the values come from the image formula or from the Python
// oracle. Tests work in fresh folders, so nothing left by an earlier run can satisfy a check.
const std::string kPrelude = " Dim r As Long, n As Integer, rg(0 To 7) As Single, st(0 To 4) As Single\r\n";

// "label a b c ..." of Singles printed by the macro.
std::string printSingles(const char* label, const char* array, int count)
{
    // The macro line is built as one Print with the pieces joined by &, so the label and its
    // numbers land on one output line, which is what shownValues looks up. With "st" and 2 it
    // gives Print "five" & " " & CStr(st(0)) & " " & CStr(st(1)). The count must stay within the
    // array bounds declared in kPrelude: 8 for rg and 5 for st.
    std::string s = " Print \"" + std::string(label) + "\"";
    for (int i = 0; i < count; ++i)
        s += " & \" \" & CStr(" + std::string(array) + "(" + std::to_string(i) + "))";
    return s + "\r\n";
}

// Makes a path into a BASIC string literal. It does no escaping, so the path must not hold a
// double quote itself.
std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// Fixture for the tests that need a folder of their own, and for some of them the oracle too. A
// skip in SetUp keeps the test body from running, so the tests may call expectedValues without
// asking again.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!numpyPresent())
            GTEST_SKIP() << "numpy and scikit-image are needed for the oracle";
        // The trailing slash lets the tests append a bare file name. The folder is made after the
        // skip, so a skipped test touches nothing on disk.
        folder = batch_run::freshFolder("profile-files") + "/";
    }
    std::string folder;
};

TEST_F(ProfileFiles, DataAndStatisticsFilesEqualWhatVtProfGetGives)
{
    const std::string data = folder + "line.hst", stats = folder + "stats.hst", range = folder + "range.hst";
    // The order of the calls matters. The values are printed before the first save, and the
    // STATISTICS attribute is set before the save and the VtProfGet that depend on it: 1 for the
    // statistics, then 2 for the range. The line does not move in between, so the three files and
    // the printed numbers describe the same samples.
    const batch_run::Outcome o = batch_run::runMacro("Files",
        kMacroKit + "Sub Files()\r\n" + kPrelude + " Make 64, 48\r\n r = VtProfCreate()\r\n"
            + " r = VtProfLineMove(40, 5, 12, 33)\r\n Values \"values\"\r\n" + " Show \"data\", VtProfSave("
            + quoted(data) + ", S_HEADER + S_LEGEND + S_X_AXIS + S_COORDS)\r\n"
            + " r = VtProfSetAttr(STATISTICS, 1)\r\n" + " Show \"stats\", VtProfSave(" + quoted(stats)
            + ", S_STATS + S_HEADER + S_LEGEND)\r\n" + " r = VtProfGet(PROFGET_STATS, 0, st(0))\r\n"
            + printSingles("five", "st", 5) + " r = VtProfSetAttr(STATISTICS, 2)\r\n" + " Show \"range\", VtProfSave("
            + quoted(range) + ", S_STATS + S_LEGEND)\r\n" + " r = VtProfGet(PROFGET_RANGE, 0, rg(0))\r\n"
            + printSingles("eight", "rg", 8) + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    // Nothing is printed between the first two saves, so their answers stand on neighbouring
    // lines. The "five" line comes before the third save, which is why that one is looked for
    // separately.
    EXPECT_NE(o.out.find("data 0\nstats 0\n"), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.out.find("range 0\n"), std::string::npos) << o.out << o.err;
    std::vector<double> values = shownValues(o.out, "values");
    ASSERT_GE(values.size(), 2u) << o.out;
    // Two numbers stand ahead of the samples on the "values" line. The check above guarantees that
    // they exist, since erasing past the end would be undefined.
    values.erase(values.begin(), values.begin() + 2);

    // The data file: index, x, y, distance, value per sample.  The
    // positions are scikit-image's walk from the line's left end; the line
    // of 29 pixels from (12, 33) to (40, 5) is sqrt(29² + 28²) long
    // (dx = -28 - 1 away from zero), sampled at 29 steps.
    const DataFile file = readDataFile(data);
    ASSERT_TRUE(file.read);
    EXPECT_TRUE(file.crlf);
    ASSERT_EQ(file.rows.size(), values.size());
    const auto expected = expectedValues({R"({"kind": "line", "p": [40, 5, 12, 33]})"});
    ASSERT_EQ(expected.size(), 1u);
    expectNear(values, expected[0], "VtProfGet");
    // sqrt(841 + 784) = 40.311, divided by 29 gives 1.39004 per sample. The last of the 29
    // samples, i = 28, therefore stands at 38.921 and not at the full length.
    const double step = std::sqrt(29.0 * 29.0 + 28.0 * 28.0) / 29.0;
    for (size_t i = 0; i < file.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<double>& row = file.rows[i];
        ASSERT_EQ(row.size(), 5u);
        // The sample number in the file counts from 1, while i counts from 0.
        EXPECT_EQ(row[0], static_cast<double>(i + 1));
        EXPECT_EQ(row[1], 12.0 + static_cast<double>(i)) << "x";
        // The macro gives the right end (40, 5) first, yet the rows begin at (12, 33). So x rises
        // and y falls by one per row, down to (40, 5) at i = 28.
        EXPECT_EQ(row[2], 33.0 - static_cast<double>(i)) << "y";
        EXPECT_NEAR(row[3], step * static_cast<double>(i), 1e-5) << "distance";
        EXPECT_NEAR(row[4], values[i], 1e-4) << "value";
    }

    // The statistics file: mean, minimum, maximum, SD, sum, as VtProfGet
    // gives them (mean, SD, sum, minimum, maximum) and as the values give.
    const DataFile statsFile = readDataFile(stats);
    ASSERT_TRUE(statsFile.read);
    ASSERT_EQ(statsFile.rows.size(), 1u);
    const std::vector<double> five = shownValues(o.out, "five");
    ASSERT_EQ(five.size(), 5u) << o.out;
    const std::vector<double>& s = statsFile.rows[0];
    ASSERT_EQ(s.size(), 5u);
    const std::vector<double> asGot = {five[0], five[3], five[4], five[1], five[2]};
    expectNear(s, asGot, "statistics file against VtProfGet");
    const double sum = std::accumulate(expected[0].begin(), expected[0].end(), 0.0);
    const double mean = sum / static_cast<double>(expected[0].size());
    double squares = 0;
    for (double v : expected[0])
        squares += (v - mean) * (v - mean);
    // The deviation is that of the whole population: the squares are divided by N and not by N -
    // 1.
    const double sd = std::sqrt(squares / static_cast<double>(expected[0].size()));
    EXPECT_NEAR(s[0], mean, 1e-4);
    // The minimum and maximum are samples picked out, not computed, so they are compared exactly.
    // Mean, deviation and sum carry rounding and get a tolerance.
    EXPECT_EQ(s[1], *std::min_element(expected[0].begin(), expected[0].end()));
    EXPECT_EQ(s[2], *std::max_element(expected[0].begin(), expected[0].end()));
    EXPECT_NEAR(s[3], sd, 1e-4);
    EXPECT_NEAR(s[4], sum, 1e-4);

    // Range mode: the distance and value at each cursor, the area between
    // them and its percent, as VtProfGet gives them.
    const DataFile rangeFile = readDataFile(range);
    ASSERT_TRUE(rangeFile.read);
    ASSERT_EQ(rangeFile.rows.size(), 1u);
    const std::vector<double> eight = shownValues(o.out, "eight");
    ASSERT_EQ(eight.size(), 8u) << o.out;
    // VtProfGet groups its eight numbers by kind: two distances, area, percent, two values, two
    // sample indices. The file goes cursor by cursor: distance and value of the first, distance
    // and value of the second, then area and percent. The two indices are not in the file.
    const std::vector<double> rangeAsGot = {eight[0], eight[4], eight[1], eight[5], eight[2], eight[3]};
    expectNear(rangeFile.rows[0], rangeAsGot, "range file against VtProfGet");
    // The cursors stay where the first path put them while they fit the
    // new one; the area is the sum of the values between them.
    const auto lo = static_cast<size_t>(eight[6]), hi = static_cast<size_t>(eight[7]);
    // These two checks guard the indexing below: with lo < hi < N, both cursor samples and the
    // stretch between them lie inside the oracle's values.
    ASSERT_LT(lo, hi);
    ASSERT_LT(hi, expected[0].size());
    EXPECT_NEAR(eight[0], step * static_cast<double>(lo), 1e-4);
    EXPECT_NEAR(eight[1], step * static_cast<double>(hi), 1e-4);
    EXPECT_EQ(eight[4], expected[0][lo]);
    EXPECT_EQ(eight[5], expected[0][hi]);
    const auto begin = expected[0].begin() + static_cast<std::ptrdiff_t>(lo);
    // Both cursor samples belong to the area, hence the + 1: cursors at 3 and 5 add up three
    // samples. The start value 0.0 keeps the sum in double.
    const double inside = std::accumulate(begin, begin + static_cast<std::ptrdiff_t>(hi - lo + 1), 0.0);
    EXPECT_NEAR(eight[2], inside, 1e-3);
    EXPECT_NEAR(eight[3], inside / sum * 100, 1e-3);
}

// The positions are taken from the saved file and handed to the oracle, which answers the image
// value at each. This proves that values and positions belong together. The shape of the path
// itself is checked only by its bounding box and by a lower limit on the number of samples.
TEST_F(ProfileFiles, ACircleHoldsTheImageValuesAtItsSamplePositions)
{
    const std::string data = folder + "circle.hst";
    const batch_run::Outcome o = batch_run::runMacro("Circle",
        kMacroKit + "Sub Circle()\r\n" + kPrelude + " Make 64, 48\r\n r = VtProfCreate()\r\n"
            + " r = VtProfSetAttr(LINEGEOMETRY, PROFTYPE_CIRCLE)\r\n r = VtProfLineMove(10, 8, 40, 38)\r\n"
            + " Values \"values\"\r\n Show \"data\", VtProfSave(" + quoted(data) + ", S_COORDS)\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    std::vector<double> values = shownValues(o.out, "values");
    ASSERT_GE(values.size(), 2u) << o.out << o.err;
    values.erase(values.begin(), values.begin() + 2);
    ASSERT_GT(values.size(), 60u) << "a circle of diameter 31 has about 90 outline pixels";
    const DataFile file = readDataFile(data);
    ASSERT_TRUE(file.read);
    ASSERT_EQ(file.rows.size(), values.size());
    // The request is JSON put together by hand. The first point gets no comma in front and the
    // closing brackets follow after the loop, so (25, 8) and (26, 8) would give "pts": [[25, 8],
    // [26, 8]].
    std::string points = R"({"kind": "at", "pts": [)";
    for (size_t i = 0; i < file.rows.size(); ++i) {
        // With S_COORDS alone a row holds x, y and value. The sample number and the distance seen
        // in the line test are absent.
        ASSERT_EQ(file.rows[i].size(), 3u);
        const double x = file.rows[i][0], y = file.rows[i][1];
        EXPECT_TRUE(x >= 10 && x <= 40 && y >= 8 && y <= 38) << x << ", " << y;
        points += (i ? ", [" : "[") + std::to_string(static_cast<int>(x)) + ", " + std::to_string(static_cast<int>(y))
            + "]";
        EXPECT_NEAR(file.rows[i][2], values[i], 1e-4);
    }
    const auto expected = expectedValues({points + "]}"});
    ASSERT_EQ(expected.size(), 1u);
    expectNear(values, expected[0], "values at the sample positions");
}

TEST_F(ProfileFiles, AnAppendCreatesAMissingFileAndSeparatesTheNextBlock)
{
    const std::string data = folder + "appended.hst";
    const std::string first = folder + "first.hst", second = folder + "second.hst";
    // Each block is saved twice, once appended to the common file and once to a file of its own,
    // so the common file can be compared byte for byte with the two parts. The first line has 8
    // samples (x 5 to 12) and the second 6 (x 5 to 10).
    const batch_run::Outcome o = batch_run::runMacro("Append",
        kMacroKit + "Sub Append()\r\n" + kPrelude + " Make 64, 48\r\n r = VtProfCreate()\r\n"
            + " r = VtProfLineMove(5, 7, 12, 7)\r\n Show \"a1\", VtProfSave(" + quoted(data) + ", S_APPEND)\r\n"
            + " r = VtProfSave(" + quoted(first) + ", 0)\r\n r = VtProfLineMove(5, 9, 10, 9)\r\n"
            + " Show \"a2\", VtProfSave(" + quoted(data) + ", S_APPEND + S_DATA)\r\n" + " r = VtProfSave("
            + quoted(second) + ", S_DATA)\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "a1 0\na2 0\n") << o.err;
    const std::string a = batch_run::readBytes(first), b = batch_run::readBytes(second);
    // A grey profile without header, legend, axis or coordinates: one
    // value right-aligned in 11 characters per line.
    EXPECT_EQ(a.size(), 8u * 13u) << a;
    // Pixel (5, 7) is 7 * 5 + 13 * 7 + (35 mod 17) = 35 + 91 + 1 = 127, padded with eight blanks
    // to 11 characters. With CR and LF a line takes 13 bytes.
    EXPECT_EQ(a.substr(0, 13), "        127\r\n");
    // The first block already ends its last line, so the two further line ends make two empty
    // lines between the blocks. The file starts directly with the first block: creating it by an
    // append puts no separator in front.
    EXPECT_EQ(batch_run::readBytes(data), a + "\r\n\r\n" + b);
    const DataFile file = readDataFile(data);
    EXPECT_EQ(file.blankBefore, 0);
    EXPECT_EQ(file.rows.size(), 8u + 6u);
}

TEST_F(ProfileFiles, ASaveThatCannotBeWrittenAnswers992AndKeepsTheOldFile)
{
    const std::string disk = folder + "disk";
    std::filesystem::create_directories(disk);
    // The helper gets the folder, the old file's name and content, and a function that attempts
    // the save to a path it is given. The folder must exist beforehand, so that the refusal comes
    // from the write and not from a missing folder.
    batch_run::expectFailedSavesKeepTheOldFile(disk, "kept.hst", "old profile\r\n", [&](const std::string& path) {
        // Plain data, statistics and append are tried in turn, because an append also has to leave
        // the old content alone when it fails.
        for (const char* flags : {"S_DATA", "S_STATS + S_HEADER", "S_APPEND + S_DATA"}) {
            SCOPED_TRACE(flags);
            const batch_run::Outcome o = batch_run::runMacro("Refused",
                kMacroKit + "Sub Refused()\r\n" + kPrelude + " Make 64, 48\r\n r = VtProfCreate()\r\n"
                    + " Show \"r\", VtProfSave(" + quoted(path) + ", " + flags + ")\r\n" + " Show \"new\", VtProfSave("
                    + quoted(disk + "/new.hst") + ", " + flags + ")\r\nEnd Sub\r\n");
            // The same run tries the old file and a name not yet in use, and both must be refused.
            EXPECT_EQ(o.out, "r -992\nnew -992\n") << o.err;
            EXPECT_NE(o.err.find("cannot be written"), std::string::npos) << o.err;
        }
    });
    // Nor a file in a folder that is not there.
    const batch_run::Outcome o = batch_run::runMacro("NoFolder",
        kMacroKit + "Sub NoFolder()\r\n" + kPrelude + " Make 64, 48\r\n r = VtProfCreate()\r\n"
            + " Show \"r\", VtProfSave(" + quoted(folder + "none/x.hst") + ", S_DATA)\r\nEnd Sub\r\n");
    EXPECT_EQ(o.out, "r -992\n") << o.err;
    // The failed save must not create the missing folder on its way.
    EXPECT_FALSE(std::filesystem::exists(folder + "none"));
}

TEST_F(ProfileFiles, TheDataTransferPutsTheValuesIntoTheSheetAndSaysNoProgramTookThem)
{
    const char* base = std::getenv("XDG_DATA_HOME");
    // Without a data folder set for the tests the sheet's path could not be known, and the macro
    // would write into some other place.
    ASSERT_TRUE(base && *base) << "the tests run with a data folder of their own";
    const std::string sheet = std::string(base) + "/VistrelPrime/Transfer/Sheet1.csv";
    // A sheet left by an earlier run would satisfy the checks below. Removing a file that is not
    // there is no error.
    std::filesystem::remove(sheet);
    const batch_run::Outcome o = batch_run::runMacro("Transfer",
        kMacroKit + "Sub Transfer()\r\n" + kPrelude + " Make 64, 48\r\n r = VtProfCreate()\r\n"
            + " r = VtProfLineMove(5, 7, 12, 7)\r\n Show \"r\", VtProfSave(\"\", S_DDE)\r\nEnd Sub\r\n");
    // The answer is -1 because no program took the data, yet the sheet is written all the same and
    // is read back next.
    EXPECT_EQ(o.out, "r -1\n") << o.err;
    EXPECT_NE(o.err.find("no program takes the data"), std::string::npos) << o.err;
    const std::string cells = batch_run::readBytes(sheet);
    // The values of (5..12, 7): 7x + 91 + (7x mod 17), mod 251.
    for (const char* v : {"127", "141", "155", "152", "166", "163", "177", "191"})
        EXPECT_NE(cells.find(v), std::string::npos) << v << "\n" << cells;
}

} // namespace
} // namespace proftest::files

namespace proftest::colour {
namespace {

// An RGB image: red the test formula, green 255 - red, blue (x * y) mod 256.
const std::string kMakeRgb = "Sub MakeRgb(ByVal w As Integer, ByVal h As Integer)\r\n"
                             " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                             " Dim row(0 To 1535) As Integer, doc As Long, red As Integer\r\n"
                             " doc = VtWsCreate(w, h, 72, IMC_RGB)\r\n"
                             " whole(2) = w: whole(3) = h\r\n"
                             " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
                             " For y = 0 To h - 1\r\n"
                             "  For x = 0 To w - 1\r\n"
                             "   red = (7 * x + 13 * y + ((x * y) Mod 17)) Mod 251\r\n"
                             "   row(3 * x) = red: row(3 * x + 1) = 255 - red: row(3 * x + 2) = (x * y) Mod 256\r\n"
                             "  Next x\r\n"
                             "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
                             " Next y\r\n"
                             " r = VtDocCloseVri(hv)\r\n"
                             "End Sub\r\n";

// The macro's red formula repeated in C++; the two must be changed together. For y = 6 the pixels
// x = 20, 21, 22 give 219, 232 and 245.
int red(int x, int y)
{
    return (7 * x + 13 * y + (x * y) % 17) % 251;
}

// Follows three pixels of an RGB image through VtProfGet, the statistics and the file. The image
// comes from kMakeRgb, so the expected numbers need no oracle and the test runs without numpy.
TEST(ProfileColour, AColourProfileHoldsItsChannelsOneAfterTheOther)
{
    const std::string data = batch_run::freshFolder("profile-colour") + "/rgb.hst";
    // VtProfGet is asked for 5 values while v has room for 10, and six are printed, so a call that
    // wrote too much would show in the sixth. From the statistics, elements 0, 3 and 4 are
    // printed: mean, minimum and maximum.
    const batch_run::Outcome o = batch_run::runMacro("Rgb",
        kMacroKit + kMakeRgb
            + "Sub Rgb()\r\n Dim r As Long, n As Integer, v(0 To 9) As Single, st(0 To 4) As Single\r\n"
              " MakeRgb 64, 48\r\n r = VtProfCreate()\r\n r = VtProfLineMove(20, 6, 22, 6)\r\n"
              " r = VtProfGet(PROFGET_CHANNELS, 0, n): Show \"channels\", n\r\n Values \"all\"\r\n"
              " r = VtProfGet(PROFGET_VALUES, 5, v(0)): Print \"five \" & CStr(v(0)) & \" \" & CStr(v(1)) & \" \" & "
              "CStr(v(2)) & \" \" & CStr(v(3)) & \" \" & CStr(v(4)) & \" \" & CStr(v(5))\r\n"
              " r = VtProfGet(PROFGET_STATS, 1, st(0)): Print \"green \" & CStr(st(0)) & \" \" & CStr(st(3)) & \" \" & "
              "CStr(st(4))\r\n"
              " Show \"saved\", VtProfSave(\""
            + data + "\", S_HEADER)\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("channels 3\n"), std::string::npos) << o.out << o.err;
    std::vector<double> expected;
    // The channel is the outer loop, so the nine values stand channel by channel: red 219, 232,
    // 245, green 36, 23, 10, blue 120, 126, 132.
    for (int c = 0; c < 3; ++c)
        for (int x = 20; x <= 22; ++x)
            expected.push_back(c == 0 ? red(x, 6) : c == 1 ? 255 - red(x, 6) : (x * 6) % 256);
    std::vector<double> all = shownValues(o.out, "all");
    ASSERT_EQ(all.size(), 2u + 9u) << o.out;
    all.erase(all.begin(), all.begin() + 2);
    // Whole numbers this small pass through Single and CStr unchanged, so exact equality is right
    // here.
    EXPECT_EQ(all, expected);
    // The first five of the channels one after the other; the sixth
    // Single stays as it was.
    const std::vector<double> five = shownValues(o.out, "five");
    // Five values reach across the channel border: three of red and two of green. The 0 is what
    // BASIC puts into a new array.
    EXPECT_EQ(five, (std::vector<double> {expected[0], expected[1], expected[2], expected[3], expected[4], 0}));
    // Channel 1's statistics: mean, minimum, maximum.
    const std::vector<double> green = shownValues(o.out, "green");
    ASSERT_EQ(green.size(), 3u) << o.out;
    // Green's 36, 23 and 10 have the mean 23, the minimum 10 and the maximum 36.
    EXPECT_NEAR(green[0], (expected[3] + expected[4] + expected[5]) / 3, 1e-4);
    EXPECT_EQ(green[1], std::min({expected[3], expected[4], expected[5]}));
    EXPECT_EQ(green[2], std::max({expected[3], expected[4], expected[5]}));
    // The data file: three value columns in channel order, the channels
    // named in the header.
    EXPECT_NE(o.out.find("saved 0\n"), std::string::npos) << o.out;
    const DataFile file = readDataFile(data);
    ASSERT_TRUE(file.read);
    ASSERT_EQ(file.rows.size(), 3u);
    // A row of the file takes one sample from each channel, so the flat list is read with a stride
    // of 3: row 0 is 219, 36, 120.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(file.rows[i], (std::vector<double> {expected[i], expected[3 + i], expected[6 + i]})) << i;
    EXPECT_NE(batch_run::readBytes(data).find("# ﾁｬﾝﾈﾙ: Red Green Blue\r\n"), std::string::npos);
}

// Each colour model gets a macro run and a file of its own, so a header can't come from the model
// before it. The comparison includes the line end, which means a name with anything after it would
// fail.
TEST(ProfileColour, TheHeaderNamesTheChannelsOfTheColourModel)
{
    struct Case {
        const char* model;
        const char* channels;
    };
    const std::string folder = batch_run::freshFolder("profile-models") + "/";
    for (const Case& c : {Case {"CM_RGB", "Red Green Blue"}, Case {"CM_HSI", "Hue Saturation Intensity"},
             Case {"CM_HSV", "Hue Saturation Value"}, Case {"CM_YIQ", "Y I Q"}}) {
        SCOPED_TRACE(c.model);
        const std::string data = folder + c.model + ".hst";
        const batch_run::Outcome o = batch_run::runMacro("Model",
            kMacroKit + kMakeRgb
                + "Sub Model()\r\n Dim r As Long\r\n MakeRgb 32, 16\r\n r = VtProfCreate()\r\n"
                  " r = VtProfLineMove(2, 6, 20, 6)\r\n Show \"model\", VtProfSetAttr(COLORMODEL, "
                + c.model + ")\r\n Show \"saved\", VtProfSave(\"" + data + "\", S_HEADER)\r\nEnd Sub\r\n");
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("model 0\nsaved 0\n"), std::string::npos) << o.out << o.err;
        EXPECT_NE(batch_run::readBytes(data).find(std::string("# ﾁｬﾝﾈﾙ: ") + c.channels + "\r\n"), std::string::npos);
    }
}

} // namespace
} // namespace proftest::colour
