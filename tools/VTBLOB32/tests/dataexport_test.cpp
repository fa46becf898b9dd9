// Data files of the Count/Size tool, the clipboard copy of the data, the
// saving and copying of a table's grid, the file dialog and its options
// hook, the recorded save statement, and VtBlbSaveData from BASIC macros
// run headless.  Expected bytes are built in the tests from the file's
// layout: "%5d"/"%5d (%2d)" labels, "%9s" names and values, CR LF ends,
// the values of drawn rectangles (area w * h, centroid the box's middle).
#include "batch_run.h"
#include "shown_lines.h"
#include "dataexport.h"
#include "engine_fixture.h"
#include "ksgrid32.h"
#include "ksgrid_grid.h"
#include "vtutil/settings.h"

#include "vtutil/placement.h"
#include "square_macro.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>
#include <vtsys/winreg.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using enginetest::Box;
using enginetest::boxes;

// Display names of the three measurements the tests enable (the
// measurement catalogue's texts), as the title line carries them.
constexpr const char* kExportAreaName = "面積";
constexpr const char* kExportCentreXName = "重心X座標";
constexpr const char* kExportCentreYName = "重心Y座標";

// Binary mode keeps the CR LF pairs as they are on disk. A file that can't be opened reads as an
// empty string, so a test that needs to know whether a file exists looks at exportEntries instead.
std::string exportFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The width of "%9s" counts bytes, not characters. "100" gets six leading spaces; in UTF-8 the
// area name is 6 bytes and gets three, while the centre names are 13 bytes and stay unpadded.
// Longer text isn't cut at 9, only by the buffer at 63 bytes.
std::string exportPad9(const std::string& s)
{
    char b[64];
    std::snprintf(b, sizeof b, "%9s", s.c_str());
    return b;
}

// One object line: the label, then the values right-aligned in 9.
std::string exportLine(const std::string& label, const std::vector<std::string>& values, char sep = '\t')
{
    // An empty label drops its separator too, so an unlabelled line starts directly with the
    // padded first value. Label "    1" with the value 100 gives "    1", a tab, "      100" and
    // CR LF.
    std::string line = label.empty() ? std::string() : label + sep;
    for (size_t i = 0; i < values.size(); ++i)
        line += (i ? std::string(1, sep) : std::string()) + exportPad9(values[i]);
    return line + "\r\n";
}

// Range 0 stands for a count with one range, whose labels carry the object number alone.
// exportLabel(3, 2) gives "    3 ( 2)", exportLabel(3) gives "    3".
std::string exportLabel(int object, int range = 0)
{
    char b[32];
    if (range)
        std::snprintf(b, sizeof b, "%5d (%2d)", object, range);
    else
        std::snprintf(b, sizeof b, "%5d", object);
    return b;
}

// The total line and the title line are each followed by an empty line. The ranges argument has an
// effect only together with labels, because it just selects the text above the label column.
std::string exportHeader(int total, bool labels, bool ranges, char sep = '\t')
{
    std::string h = "#Total Count:" + std::string(1, sep) + std::to_string(total) + "\r\n\r\n";
    if (labels)
        h += std::string(ranges ? " Obj# (Rge)" : " Obj#") + sep;
    h += exportPad9(kExportAreaName) + sep + exportPad9(kExportCentreXName) + sep + exportPad9(kExportCentreYName)
        + "\r\n\r\n";
    return h;
}

// A set makes the comparison independent of the order in which readdir returns the names. A folder
// that can't be opened gives an empty set, the same as a folder without entries.
std::set<std::string> exportEntries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// A clipboard that can't be opened gives a marker text, so a failed comparison shows it apart from
// a clipboard that holds no text, which gives an empty string.
std::string exportClipboard(HWND owner)
{
    std::string text;
    if (!OpenClipboard(owner))
        return "<no clipboard>";
    // The handle belongs to the clipboard, so it is unlocked but not freed, and the text is copied
    // out before CloseClipboard. The handles from GridToHandle further down are the caller's to
    // free.
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

// Fixture for the tests that run inside the tool's process. It reaches the export functions
// through a table the module exports, gives each test a folder of its own, and puts the shared
// state a test may change (data options, decimal comma, stored settings) back to a known start.
class DataExport : public enginetest::CountTool {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: module, frame and e are used right after it and are
        // not members of this class.
        enginetest::CountTool::SetUp();
        auto table
            = reinterpret_cast<const blob::DataExportEntries* (*)()>(GetProcAddress(module, "BlobDataExportEntries"));
        ASSERT_NE(table, nullptr);
        x = table();
        folder = freshFolder("export");
        ASSERT_FALSE(folder.empty());
        // dataOutputFlags() gives a reference to a value that outlives the test. It is kept here
        // before a test can assign to it, and TearDown writes it back.
        savedFlags = x->dataOutputFlags();
        // The dialog's folder comes from the data path unless one was stored.
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "Count/Size");
            CloseRootKey(root);
        }
        // With density off three measurements remain, which is why the expected lines hold three
        // values and exportHeader three names. Another enabled measurement would add a column and
        // break the comparisons.
        defaults().measEnabled[OPXBLB_M_DENSITY] = 0; // AREA, CENTRX, CENTRY
        e->tool().decimalComma = 0;
    }

    // Runs even when an ASSERT in SetUp has failed, so x and e are tested for null before they are
    // used.
    void TearDown() override
    {
        // The responders capture local variables of the test body by reference. Those are gone by
        // now, so the responder is removed before anything else happens.
        vtsys::harness::setFileDialogResponder(nullptr);
        if (x)
            x->dataOutputFlags() = savedFlags;
        if (e)
            e->tool().decimalComma = 0;
        // std::remove also deletes an empty directory on this platform, so a folder such as "sub"
        // made by a test goes here too. The rmdir that follows works only once nothing is left
        // inside.
        for (const std::string& name : exportEntries(folder))
            std::remove((folder + "/" + name).c_str());
        ::rmdir(folder.c_str());
        // A macro command registers the tool's client with this frame: the
        // program's exit takes it off again, and the settings it writes are
        // not the next test's.
        if (e) {
            e->tool().progress = nullptr;
            BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        }
        // Comes after the exit event, because the tool writes its settings while handling it.
        // Deleting the keys earlier would leave those settings for the next test.
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "Count/Size");
            RegDeleteTree(root, "ObjectCounting");
            CloseRootKey(root);
        }
        enginetest::CountTool::TearDown();
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    // Three rectangles of 200: 10 x 10 at (2, 2), 5 x 5 at (20, 5), 4 x 2 at
    // (40, 20), in this scan order.
    void countOneRange()
    {
        // Box corners are inclusive: 2 to 11 is ten pixels, so the area is 10 * 10 = 100 and the
        // centre (2 + 11) / 2 = 6.5. In the same way 20 to 24 has its centre at 22, and 40 to 43
        // at 41.5.
        openImage(64, 64, IMC_GRAY, boxes({{2, 2, 11, 11, 200}, {20, 5, 24, 9, 200}, {40, 20, 43, 21, 200}}));
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(0), 3);
    }
    // The lines countOneRange's objects must give, in the order they are counted. The decimal sign
    // is a parameter; whole numbers are written without one.
    std::string oneRangeLines(bool labels, const char* point = ".") const
    {
        // Joins the whole part and the fraction with the decimal sign: v("41", "5") gives "41.5"
        // with the default point. An empty fraction gives the whole part alone.
        const auto v = [&](const char* whole, const char* fraction) {
            return std::string(whole) + (fraction[0] ? point + std::string(fraction) : "");
        };
        return exportLine(labels ? exportLabel(1) : "", {"100", v("6", "5"), v("6", "5")})
            + exportLine(labels ? exportLabel(2) : "", {"25", "22", "7"})
            + exportLine(labels ? exportLabel(3) : "", {"8", v("41", "5"), v("20", "5")});
    }

    // Range 1 (128-255): the rectangles of 200 at (2, 2) and (20, 5); range
    // 2 (50-100): 3 x 3 at (2, 30), 4 x 4 at (10, 34), 10 x 10 at (20, 40).
    void countTwoRanges()
    {
        // A second range of 50 to 100 catches the rectangles of value 80, while those of 200 stay
        // in the first. The two sets end up with different sizes, 2 and 3, so mixing them up would
        // show.
        defaults().rangeCount = 2;
        defaults().ranges[1].low[0] = 50;
        defaults().ranges[1].high[0] = 100;
        // The centres expected for the second range follow from these inclusive corners: (2 + 4) /
        // 2 = 3 and (30 + 32) / 2 = 31, then 11.5 and 35.5, then 24.5 and 44.5.
        openImage(64, 64, IMC_GRAY,
            boxes({{2, 2, 11, 11, 200}, {20, 5, 24, 9, 200}, {2, 30, 4, 32, 80}, {10, 34, 13, 37, 80},
                {20, 40, 29, 49, 80}}));
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(0), 2);
        ASSERT_EQ(objects(1), 3);
    }

    // Filled by SetUp from the module's exported entry. It stays null if that entry is not found,
    // which TearDown allows for.
    const blob::DataExportEntries* x = nullptr;
    std::string folder;
    LONG savedFlags = 0;
};

// S_HEADER and S_Y_AXIS act independently: the first adds the total and title lines, the second
// the label column. The four combinations are compared byte for byte.
TEST_F(DataExport, OneRangeFileHoldsHeaderTitleAndObjectLines)
{
    countOneRange();
    struct Case {
        LONG flags;
        std::string expected;
    };
    // The title line loses its " Obj#" column together with the lines' labels when S_Y_AXIS is
    // absent, so that titles and values stay in the same columns.
    const Case cases[] = {
        {S_HEADER | S_Y_AXIS, exportHeader(3, true, false) + oneRangeLines(true)},
        {S_HEADER, exportHeader(3, false, false) + oneRangeLines(false)},
        {S_Y_AXIS, oneRangeLines(true)},
        {0, oneRangeLines(false)},
    };
    for (const Case& c : cases) {
        // The same name is used for each case. Without S_APPEND a write replaces the file, so
        // nothing of the previous case may remain.
        const std::string file = path("one.cnt");
        ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), c.flags), 0) << c.flags;
        EXPECT_EQ(exportFileBytes(file), c.expected) << "flags " << c.flags;
    }
}

TEST_F(DataExport, TwoRangesLabelObjectsWithTheirRange)
{
    // Object numbers start again at 1 in each range, so the number alone would be ambiguous and
    // the label adds the range. The total in the header is the sum over both ranges, 2 + 3 = 5.
    countTwoRanges();
    const std::string file = path("two.txt");
    ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), S_HEADER | S_Y_AXIS), 0);
    const std::string expected = exportHeader(5, true, true) + exportLine(exportLabel(1, 1), {"100", "6.5", "6.5"})
        + exportLine(exportLabel(2, 1), {"25", "22", "7"}) + exportLine(exportLabel(1, 2), {"9", "3", "31"})
        + exportLine(exportLabel(2, 2), {"16", "11.5", "35.5"})
        + exportLine(exportLabel(3, 2), {"100", "24.5", "44.5"});
    const std::string bytes = exportFileBytes(file);
    EXPECT_EQ(bytes, expected);
    // These two searches spell out the label texts literally, independently of the helpers that
    // built the expected text.
    EXPECT_NE(bytes.find("\r\n\r\n Obj# (Rge)\t"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n    3 ( 2)\t"), std::string::npos);
}

// 40000 objects, far more than one band of lines: every line in set
// order (the pixels' scan order), whatever the threads that formatted them.
TEST_F(DataExport, ManyObjectsKeepTheirOrder)
{
    // Pixels with both coordinates even are lit, so no two touch, not even diagonally. That makes
    // 200 * 200 = 40000 objects of one pixel, each with area 1 and its own coordinates as the
    // centre.
    openImage(400, 400, IMC_GRAY, [](int px, int py) { return px % 2 == 0 && py % 2 == 0 ? 255.0 : 0.0; });
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(0), 40000);
    std::string expected = "#Total Count:\t40000\r\n\r\n Obj#\t" + exportPad9(kExportAreaName) + "\t"
        + exportPad9(kExportCentreXName) + "\t" + exportPad9(kExportCentreYName) + "\r\n\r\n";
    int n = 0;
    // Rows in the outer loop and columns in the inner one reproduce the scan order, and n numbers
    // the objects along the way. The last label, 40000, just fills the five digits of the label.
    for (int py = 0; py < 400; py += 2)
        for (int px = 0; px < 400; px += 2)
            expected += exportLine(exportLabel(++n), {"1", std::to_string(px), std::to_string(py)});
    std::string text;
    ASSERT_EQ(x->dataText(-1, "", record(), S_HEADER | S_Y_AXIS, text), 0);
    // Compared as a bool with the sizes printed, because EXPECT_EQ would dump two very large texts
    // on a mismatch.
    EXPECT_TRUE(text == expected) << "sizes " << text.size() << " and " << expected.size();
    const std::string file = path("many.cnt");
    ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), S_HEADER | S_Y_AXIS), 0);
    EXPECT_TRUE(exportFileBytes(file) == expected);
}

// An object left out is skipped without renumbering the others. When no object remains, or there
// is no record at all, the result is -985 and no file comes into being.
TEST_F(DataExport, ObjectsOutOfRangeAreLeftOutAndNoneGivesMinus985)
{
    countOneRange();
    const LONG set = record()->sets[0];
    // Object indices count from 0 here while labels count from 1, so index 1 is the object
    // labelled 2. The file below therefore holds labels 1 and 3.
    OpxBlbObjectAttr(set, 16, 1, OPXBLB_FLAG_OUT, nullptr); // the 5 x 5 rectangle
    const std::string file = path("some.cnt");
    ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), S_Y_AXIS), 0);
    EXPECT_EQ(exportFileBytes(file),
        exportLine(exportLabel(1), {"100", "6.5", "6.5"}) + exportLine(exportLabel(3), {"8", "41.5", "20.5"}));
    // Object 0 gets the bit 0x0100 and object 2 the bit 0x0200, so two different bits of the mask
    // are tried. With object 1 already out, none of the three is left.
    for (LONG o : {0, 2})
        OpxBlbObjectAttr(set, 16, o, 0x0100 << (o / 2), nullptr); // any bit of 0xFF00 leaves it out
    const std::string none = path("none.cnt");
    EXPECT_EQ(x->writeDataFile(-1, none.c_str(), record(), S_HEADER | S_Y_AXIS), -985);
    EXPECT_EQ(x->writeDataFile(-1, none.c_str(), nullptr, S_HEADER), -985);
    std::string text = "unchanged";
    // Building the text in memory reports the same code as writing the file. Only the result is
    // checked here, not what the string holds afterwards.
    EXPECT_EQ(x->dataText(-1, "", record(), S_HEADER, text), -985);
    EXPECT_EQ(exportEntries(folder), std::set<std::string>({"some.cnt"})) << "nothing written for -985";
}

// Follows one file through four writes: created by an append, appended to with the header,
// appended to without it, and finally replaced.
TEST_F(DataExport, AppendAddsAfterTwoLineEndsAndAMissingFileIsCreatedPlain)
{
    countOneRange();
    const std::string file = path("append.cnt");
    const std::string first = exportHeader(3, true, false) + oneRangeLines(true);
    ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), S_APPEND | S_HEADER | S_Y_AXIS), 0);
    EXPECT_EQ(exportFileBytes(file), first) << "no leading empty lines in a new file";
    ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), S_APPEND | S_HEADER | S_Y_AXIS), 0);
    // The separating line ends come between the two blocks, not after the last one, so the file
    // still ends with a single CR LF.
    EXPECT_EQ(exportFileBytes(file), first + "\r\n\r\n" + first);
    // Without the header no line ends come first.
    ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), S_APPEND), 0);
    EXPECT_EQ(exportFileBytes(file), first + "\r\n\r\n" + first + oneRangeLines(false));
    // Without S_APPEND the file is replaced.
    ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), 0), 0);
    EXPECT_EQ(exportFileBytes(file), oneRangeLines(false));
    // One entry in the folder also shows that each write put its result under the given name and
    // left no helper file beside it.
    EXPECT_EQ(exportEntries(folder).size(), 1u) << "no temporary file left";
}

TEST_F(DataExport, SeparatorFollowsTheModeAndTheName)
{
    countOneRange();
    struct Case {
        int mode;
        const char* name;
        char sep;
    };
    // Mode -1 lets the name decide: an ending of ".csv" in upper or lower case gives commas, while
    // a bare "csv" without a dot or a longer ending such as ".csvx" gives tabs. Modes 0 and 1 give
    // commas and mode 2 tabs, whatever the name says.
    const Case cases[] = {
        {-1, "a.csv", ','},
        {-1, "b.CSV", ','},
        {-1, "c.Csv", ','},
        {-1, "d.txt", '\t'},
        {-1, "csv", '\t'},
        {-1, "e.csvx", '\t'},
        {2, "f.csv", '\t'},
        {0, "g.txt", ','},
        {1, "h.cnt", ','},
    };
    for (const Case& c : cases) {
        const std::string file = path(c.name);
        ASSERT_EQ(x->writeDataFile(c.mode, file.c_str(), record(), S_HEADER | S_Y_AXIS), 0) << c.name;
        // The separator applies to the total line, the title line and the object lines alike. The
        // padding to nine stays the same in comma files.
        const std::string expected = exportHeader(3, true, false, c.sep)
            + exportLine(exportLabel(1), {"100", "6.5", "6.5"}, c.sep)
            + exportLine(exportLabel(2), {"25", "22", "7"}, c.sep)
            + exportLine(exportLabel(3), {"8", "41.5", "20.5"}, c.sep);
        EXPECT_EQ(exportFileBytes(file), expected) << c.name << " mode " << c.mode;
    }
}

TEST_F(DataExport, DecimalCommaIsUsedInValuesAlsoInCsvFiles)
{
    countOneRange();
    // A non-zero value switches the decimal sign of the values; SetUp and TearDown set it back to
    // 0.
    e->tool().decimalComma = 2048;
    const std::string file = path("comma.CSV");
    ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), S_Y_AXIS), 0);
    // With a .csv name the comma is both separator and decimal sign, and the values are not
    // quoted: object 1 ends in "      6,5,      6,5". Whole numbers such as 25 stay unchanged.
    EXPECT_EQ(exportFileBytes(file),
        exportLine(exportLabel(1), {"100", "6,5", "6,5"}, ',') + exportLine(exportLabel(2), {"25", "22", "7"}, ',')
            + exportLine(exportLabel(3), {"8", "41,5", "20,5"}, ','));
}

TEST_F(DataExport, UnwritableTargetsGiveMinus992AndLeaveNothing)
{
    countOneRange();
    // An existing folder given as the target must be refused like a path whose folder doesn't
    // exist, and must stay empty.
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0700), 0);
    const std::string kept = path("kept.cnt");
    ASSERT_EQ(x->writeDataFile(-1, kept.c_str(), record(), 0), 0);
    // An unrelated file written earlier is compared again at the end, to show that the refused
    // writes touch nothing else in the folder.
    const std::string before = exportFileBytes(kept);
    // Three targets that can't be written: a path below a folder that doesn't exist, a folder
    // itself, and an empty name. Each is tried with and without S_APPEND, since appending has to
    // look at an existing file first.
    for (const std::string& target : {path("missing/data.cnt"), path("sub"), std::string()}) {
        EXPECT_EQ(x->writeDataFile(-1, target.c_str(), record(), S_HEADER), -992) << target;
        EXPECT_EQ(x->writeDataFile(-1, target.c_str(), record(), S_HEADER | S_APPEND), -992) << target;
    }
    EXPECT_EQ(x->writeDataFile(-1, nullptr, record(), S_HEADER), -992);
    EXPECT_EQ(exportEntries(folder), std::set<std::string>({"kept.cnt", "sub"}));
    EXPECT_TRUE(exportEntries(path("sub")).empty());
    EXPECT_EQ(exportFileBytes(kept), before);
}

// A write that fails midway (the file size limit of the process, which
// holds for every user) reports -992 and leaves the old file whole and no
// temporary file.
TEST_F(DataExport, AWriteErrorKeepsTheOldFileWhole)
{
    countOneRange();
    const std::string file = path("limited.cnt");
    ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), 0), 0);
    const std::string before = exportFileBytes(file);
    ASSERT_EQ(before, oneRangeLines(false));
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, whose default action ends the process. With
    // the signal ignored the write fails with an error instead, which is the case to be tested.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The old file is three lines of 31 bytes, 93 in all, so the limit is 133. The new text has
    // three labelled lines of 37 bytes, 111, plus a header that takes it past 133. Both the
    // replacing and the appending write thus fail partway. Only the soft limit is lowered, so it
    // can be raised again.
    small.rlim_cur = before.size() + 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int appended = x->writeDataFile(-1, file.c_str(), record(), S_HEADER | S_Y_AXIS | S_APPEND);
    const int replaced = x->writeDataFile(-1, file.c_str(), record(), S_HEADER | S_Y_AXIS);
    // The limit and the signal handler are restored before the results are checked. The limit
    // holds for the whole process, so files written while reporting a failure would be hit by it
    // as well.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(appended, -992);
    EXPECT_EQ(replaced, -992);
    EXPECT_EQ(exportFileBytes(file), before);
    EXPECT_EQ(exportEntries(folder), std::set<std::string>({"limited.cnt"}));
}

TEST_F(DataExport, ClipboardCopyIsTheFileTextBuiltInMemory)
{
    countTwoRanges();
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The current folder is listed before and after copying, because a text built through a
    // temporary file with a relative name would show up there.
    const std::set<std::string> before = exportEntries(cwd);
    ResetStatementBuffer();
    for (LONG flags : {LONG(S_HEADER | S_Y_AXIS), LONG(S_Y_AXIS), LONG(0)}) {
        const std::string file = path("same.cnt");
        ASSERT_EQ(x->writeDataFile(-1, file.c_str(), record(), flags), 0);
        ASSERT_EQ(x->copyData(record(), flags), 0);
        // The file written with the same flags serves as the reference, so clipboard and file
        // can't drift apart in format.
        EXPECT_EQ(exportClipboard(frame), exportFileBytes(file)) << flags;
    }
    EXPECT_EQ(exportEntries(cwd), before) << "no temporary file in the current folder";
    // The statement recorded for a copy is the same for the three flag sets, including 0: it names
    // the header and the labels whatever flags copyData was given. writeDataFile records nothing,
    // so three statements are expected.
    const std::string copied = statement("VtBlbSaveData(\"\",  S_CLIPBOARD+S_HEADER+S_Y_AXIS)");
    EXPECT_EQ(RecordedText(), copied + copied + copied);
    // A state without any counted objects gives -985, as it does for a file.
    blob::CountState empty {};
    EXPECT_EQ(x->copyData(&empty, S_HEADER), -985);
}

TEST_F(DataExport, FlagNamesOfTheSaveStatement)
{
    struct Case {
        const char* file;
        LONG flags;
        const char* recorded;
    };
    // Names are joined with "+" in a fixed order. Two spaces follow the comma when there are
    // names, one when the flags come out as a plain 0. A null file name is recorded as an empty
    // one. 0x7FFF sets fifteen bits but yields eleven names, so bits without a name are dropped
    // silently.
    const Case cases[] = {
        {"", 0, "VtBlbSaveData(\"\", 0)"}, {nullptr, 0, "VtBlbSaveData(\"\", 0)"},
        {"/tmp/a.cnt", S_DATA | S_HEADER | S_Y_AXIS, "VtBlbSaveData(\"/tmp/a.cnt\",  S_DATA+S_HEADER+S_Y_AXIS)"},
        {"", S_PRINTER, "VtBlbSaveData(\"\",  S_PRINTER)"},
        {"f", 0x7FFF,
            "VtBlbSaveData(\"f\",  S_APPEND+S_STATS+S_DATA+S_RANGE+S_CLIPBOARD+S_HEADER+S_LEGEND+S_X_AXIS+S_Y_AXIS+"
            "S_DDE+S_PRINTER)"},
        {"g", 0x8000 | 0x2000 | 0x40, "VtBlbSaveData(\"g\", 0)"}, // bits without names
    };
    for (const Case& c : cases) {
        ResetStatementBuffer();
        x->recordSaveData(c.file, c.flags);
        EXPECT_EQ(RecordedText(), statement(c.recorded)) << c.flags;
    }
}

TEST_F(DataExport, GridOptionsFromOutputFlags)
{
    struct Case {
        LONG flags, options;
    };
    // Without flags the options are 0x0B, and flags take bits away: S_HEADER clears 8, S_X_AXIS
    // clears 1, S_Y_AXIS clears 2, and S_LEGEND clears all of them. So S_HEADER with S_Y_AXIS
    // gives 0x0B - 8 - 2 = 0x01. Other flags change nothing.
    const Case cases[] = {
        {0, 0x0B},
        {S_HEADER, 0x03},
        {S_X_AXIS, 0x0A},
        {S_Y_AXIS, 0x09},
        {S_HEADER | S_X_AXIS, 0x02},
        {S_HEADER | S_Y_AXIS, 0x01},
        {S_LEGEND, 0x00},
        {S_LEGEND | S_HEADER | S_X_AXIS | S_Y_AXIS | S_APPEND, 0x00},
        {S_X_AXIS | S_Y_AXIS, 0x08},
        {S_APPEND | S_STATS | S_DDE | S_PRINTER, 0x0B},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x->gridOptionsFromOutputFlags(c.flags), c.options) << std::hex << c.flags;
    // The value the tool starts with. It holds here only because each test of this fixture puts
    // back what it changed; the menu tests rely on it for the header and the labels.
    EXPECT_EQ(x->dataOutputFlags(), 0x8900);
}

// A table window of the tool's kind: a dialog whose item 1068 is a grid of
// 2 x 2 values.
class ExportTableWindow {
public:
    ExportTableWindow()
    {
        // Static, because the template keeps a pointer to the items and is itself static.
        static const VtDlgItem items[] = {{1068, "STATIC", "", WS_VISIBLE, 0, 4, 4, 200, 100}};
        static const VtDlgTemplate dialogTemplate
            = {nullptr, 2999, "Table", WS_POPUP | WS_CAPTION, 0, 0, 220, 120, items, 1, "MS Sans Serif", 8};
        dialog = CreateDialogIndirectParam(nullptr, &dialogTemplate, nullptr, &proc, 0);
        GridDesc d {};
        d.columns = 2;
        d.rows = 2;
        d.cellWidth = 8;
        d.rowTitleWidth = 6;
        // The descriptor points at member arrays. Their initialisers have run before the
        // constructor's body, so the contents are ready even though they are declared at the end
        // of the class.
        d.values = values;
        d.columnTitles = columns;
        d.rowTitles = rows;
        d.caption = "Corner";
        // Stays null when the dialog could not be created; the test asserts on it before using the
        // window.
        item = dialog ? GridCreate(dialog, 1068, &d) : nullptr;
    }
    // The grid goes before the dialog that contains it, and each is skipped if it was never
    // created.
    ~ExportTableWindow()
    {
        if (item)
            GridDestroy(item);
        if (dialog)
            DestroyWindow(dialog);
    }
    // The text the grid itself produces for these options, used as the reference for saved and
    // copied tables. The returned handle is the caller's, so it is freed here. No handle gives an
    // empty string.
    std::string gridText(LONG options) const
    {
        std::string text;
        if (HGLOBAL h = GridToHandle(item, options)) {
            if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                text = p;
                GlobalUnlock(h);
            }
            GlobalFree(h);
        }
        return text;
    }
    // Answers TRUE to WM_INITDIALOG and leaves other messages to the default handling. The test of
    // the options hook uses it for its dialog too.
    static INT_PTR CALLBACK proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

    HWND dialog = nullptr;
    HWND item = nullptr;
    // 30.25 is there for the decimal sign: it must appear as "30,25" once the decimal comma is on.
    const float values[4] = {1.5f, 2.0f, 30.25f, 4.0f};
    const char* const columns[2] = {"Mean", "Max"};
    const char* const rows[2] = {"Area", "Length"};
};

TEST_F(DataExport, TablesAreSavedAndCopiedThroughTheGridSafely)
{
    ExportTableWindow table;
    ASSERT_NE(table.item, nullptr);
    struct Case {
        LONG flags;
        LONG options; // the grid's save options these flags give
    };
    // Pairs of output flags and the grid options they turn into, the same mapping
    // GridOptionsFromOutputFlags checks. The expected text is asked from the grid with the
    // options, the saved one is made from the flags.
    const Case cases[] = {{S_HEADER | S_Y_AXIS, 0x01}, {S_LEGEND, 0x00}, {0, 0x0B}, {S_X_AXIS, 0x0A}};
    for (const Case& c : cases) {
        const std::string file = path("table.cnt");
        ASSERT_EQ(x->saveTable(table.dialog, file.c_str(), c.flags), 0);
        const std::string expected = table.gridText(c.options);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(exportFileBytes(file), expected) << c.flags;
        // Unlike a data file, an appended table is preceded by the two line ends even without
        // S_HEADER; the case with flags 0 covers that.
        ASSERT_EQ(x->saveTable(table.dialog, file.c_str(), c.flags | S_APPEND), 0);
        EXPECT_EQ(exportFileBytes(file), expected + "\r\n\r\n" + expected) << c.flags;
        ASSERT_EQ(x->copyTable(table.dialog, 1068, c.flags), 0);
        EXPECT_EQ(exportClipboard(frame), expected);
        // The next case must start without a file, and the folder has to be empty for the last
        // check of this test.
        std::remove(file.c_str());
    }
    e->tool().decimalComma = 2048;
    ASSERT_EQ(x->saveTable(table.dialog, path("comma.cnt").c_str(), S_LEGEND), 0);
    // S_LEGEND alone maps to options 0, so the decimal comma bit is the one option left for the
    // reference text.
    EXPECT_EQ(exportFileBytes(path("comma.cnt")), table.gridText(GRID_SAVE_DECIMAL_COMMA));
    EXPECT_NE(exportFileBytes(path("comma.cnt")).find("30,25"), std::string::npos);
    std::remove(path("comma.cnt").c_str());
    // No grid, or no folder: -992 and nothing written.
    EXPECT_EQ(x->saveTable(frame, path("nogrid.cnt").c_str(), 0), -992);
    EXPECT_EQ(x->saveTable(table.dialog, path("missing/t.cnt").c_str(), 0), -992);
    // The dialog has no item 1069, so there is no grid to copy from.
    EXPECT_EQ(x->copyTable(table.dialog, 1069, 0), -992);
    EXPECT_TRUE(exportEntries(folder).empty());
}

TEST_F(DataExport, FileDialogFiltersFolderNameAndOwner)
{
    char dataPath[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(dataPath));
    // Starts as true so that the check below proves the responder ran and found the owner
    // disabled.
    bool ownerEnabled = true;
    std::string answer = path("first.csv");
    vtsys::harness::clearShownFileDialogs();
    // Called in place of showing the dialog, so it sees the state in which the user would choose.
    // An empty answer returns no names, which counts as Cancel. The capture is by reference, so
    // changing answer later changes what the following dialogs return.
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        ownerEnabled = IsWindowEnabled(frame) != 0;
        return answer.empty() ? std::vector<std::string>() : std::vector<std::string> {answer};
    });
    std::string name;
    // Starts with a value the call would not give, so that -1 below shows it was written. Passed
    // on to writeDataFile, -1 leaves the separator to the file name.
    int mode = 5;
    ASSERT_TRUE(x->chooseDataFile(frame, name, 20027, 0x8000, &mode));
    EXPECT_EQ(name, answer);
    EXPECT_EQ(mode, -1);
    EXPECT_TRUE(IsWindowEnabled(frame)) << "the owner enabled again";
    EXPECT_FALSE(ownerEnabled) << "the owner disabled while the dialog runs";
    ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
    {
        const auto& d = vtsys::harness::shownFileDialogs()[0];
        EXPECT_TRUE(d.save);
        EXPECT_EQ(d.title, "データを保存");
        EXPECT_EQ(d.initialDir, std::string(dataPath));
        // Filters come as a flat list of a description and its pattern in turn, so two filters
        // make four strings.
        ASSERT_EQ(d.filter.size(), 4u);
        EXPECT_NE(d.filter[0].find("(*.cnt;*.txt)"), std::string::npos);
        EXPECT_EQ(d.filter[1], "*.cnt;*.txt");
        EXPECT_NE(d.filter[2].find("(*.csv)"), std::string::npos);
        EXPECT_EQ(d.filter[3], "*.csv");
        EXPECT_TRUE(d.flags & OFN_OVERWRITEPROMPT);
        EXPECT_TRUE(d.flags & OFN_ENABLEHOOK);
    }
    // The next dialog starts in the chosen folder with the chosen name.
    struct Case {
        UINT title;
        UINT flags;
        std::vector<std::string> patterns;
        bool save, overwrite;
    };
    // In these cases bit 1 of the flags goes with an open dialog that demands an existing file,
    // bit 2 with a save dialog that doesn't ask before overwriting, 0 with one that asks, and
    // 0x8000 with the options hook. The title selects the patterns.
    const Case cases[] = {
        {20028, 0x8002, {"*.cnt;*.txt", "*.csv"}, true, false},
        {20029, 1, {"*.scl", "*.out", "*.*"}, false, false},
        {20033, 1, {"*.scl", "*.out"}, false, false},
        {20030, 0, {"*.scl", "*.out", "*.txt"}, true, true},
        {20031, 0, {"*.env"}, true, true},
        {20032, 1, {"*.env"}, false, false},
        {20034, 0, {"*.cnt"}, true, true},
        {20035, 2, {"*.cnt"}, true, false},
        {20036, 0, {"*.cnt"}, true, true},
        {20037, 2, {"*.cnt"}, true, false},
        {20038, 0, {"*.cnt"}, true, true},
        {20185, 2, {"*.cnt"}, true, false},
        {20186, 0, {"*.cnt"}, true, true},
    };
    // The first case still proposes "first", from the dialog before the loop; the others propose
    // "second", because each accepted dialog stores its name for the next.
    answer = path("second.cnt");
    for (const Case& c : cases) {
        vtsys::harness::clearShownFileDialogs();
        ASSERT_TRUE(x->chooseDataFile(frame, name, c.title, c.flags, nullptr)) << c.title;
        ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
        const auto& d = vtsys::harness::shownFileDialogs()[0];
        EXPECT_EQ(d.save, c.save) << c.title;
        EXPECT_EQ((d.flags & OFN_OVERWRITEPROMPT) != 0, c.overwrite) << c.title;
        EXPECT_EQ((d.flags & OFN_FILEMUSTEXIST) != 0, (c.flags & 1) != 0) << c.title;
        EXPECT_EQ((d.flags & OFN_ENABLEHOOK) != 0, (c.flags & 0x8000) != 0) << c.title;
        EXPECT_EQ(d.initialDir, folder) << "the folder chosen last";
        EXPECT_EQ(d.fileName, c.title == cases[0].title ? "first" : "second");
        // Two strings for each pattern, description first, hence the index 2 * i + 1 for the
        // pattern.
        ASSERT_EQ(d.filter.size(), 2 * c.patterns.size()) << c.title;
        for (size_t i = 0; i < c.patterns.size(); ++i)
            EXPECT_EQ(d.filter[2 * i + 1], c.patterns[i]) << c.title;
    }
    EXPECT_EQ(vtsys::harness::shownFileDialogs()[0].fileName, "second") << "the name chosen last, no extension";
    // Other titles open no dialog; Cancel gives false and leaves the name.
    vtsys::harness::clearShownFileDialogs();
    // 20039 is a title the function doesn't know: it returns false before any dialog is shown.
    EXPECT_FALSE(x->chooseDataFile(frame, name, 20039, 0, nullptr));
    EXPECT_TRUE(vtsys::harness::shownFileDialogs().empty());
    answer.clear();
    name = "kept";
    EXPECT_FALSE(x->chooseDataFile(frame, name, 20027, 0, nullptr));
    EXPECT_EQ(name, "kept");
}

// The hook of the file dialog on a dialog with OK and Cancel: the boxes
// show the data options and a click toggles its bit.
TEST_F(DataExport, OptionsHookAddsHeaderAndLegendBoxes)
{
    static const VtDlgItem items[] = {{IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 150, 10, 50, 14},
        {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE, 0, 150, 28, 50, 14}};
    static const VtDlgTemplate dialogTemplate
        = {nullptr, 2998, "Open", WS_POPUP | WS_CAPTION, 0, 0, 210, 60, items, 2, "MS Sans Serif", 8};
    struct Case {
        LONG flags;
        bool header, legend;
    };
    using Hook = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
    // The hook is looked up by its exported name and called directly with the messages a file
    // dialog would send it, so no real file dialog is needed.
    const auto hook = reinterpret_cast<Hook>(GetProcAddress(module, "dlgFileOptions"));
    ASSERT_NE(hook, nullptr);
    for (const Case c :
        {Case {0x8900, true, true}, Case {0x8100, true, false}, Case {0x0800, false, true}, Case {0, false, false}}) {
        // Must be set before the hook creates the boxes, since their first check marks are taken
        // from these flags.
        x->dataOutputFlags() = c.flags;
        HWND dialog = CreateDialogIndirectParam(nullptr, &dialogTemplate, nullptr, &ExportTableWindow::proc, 0);
        ASSERT_NE(dialog, nullptr);
        HWND host = dialog;
        HWND child = nullptr;
        // The two GUI styles prepare the hook differently: the Explorer style passes a child
        // window and a notification, the older style passes the dialog itself with WM_INITDIALOG.
        const bool explorer = GetGuiStyle() == 1;
        if (explorer) {
            // The Explorer-style hook is a child dialog told when its parent is ready.
            child = CreateWindowEx(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, dialog, nullptr, nullptr, nullptr);
            NMHDR n {dialog, 0, static_cast<UINT>(-601)};
            hook(child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
        } else {
            hook(dialog, WM_INITDIALOG, 0, 0);
        }
        // In both styles the boxes are looked up on the dialog itself, not on the hook's child
        // window.
        HWND header = GetDlgItem(host, 1234);
        HWND legend = GetDlgItem(host, 1235);
        ASSERT_NE(header, nullptr);
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(SendMessage(header, BM_GETCHECK, 0, 0) == BST_CHECKED, c.header) << c.flags;
        EXPECT_EQ(SendMessage(legend, BM_GETCHECK, 0, 0) == BST_CHECKED, c.legend) << c.flags;
        // Despite its name, ok receives the rectangle of Cancel, the lower of the two buttons, so
        // a box below it is clear of both.
        RECT ok {}, box {};
        GetWindowRect(GetDlgItem(host, IDCANCEL), &ok);
        GetWindowRect(header, &box);
        EXPECT_GE(box.top, ok.bottom) << "below the buttons";
        // A click on each toggles its bit.
        hook(child ? child : dialog, WM_COMMAND, MAKEWPARAM(1234, BN_CLICKED), reinterpret_cast<LPARAM>(header));
        EXPECT_EQ(x->dataOutputFlags(), c.flags ^ S_HEADER);
        hook(child ? child : dialog, WM_COMMAND, MAKEWPARAM(1235, BN_CLICKED), reinterpret_cast<LPARAM>(legend));
        // The box with id 1235 stands for S_Y_AXIS, not S_LEGEND. After both clicks the two bits
        // are the inverse of what the case started with.
        EXPECT_EQ(x->dataOutputFlags(), c.flags ^ S_HEADER ^ S_Y_AXIS);
        if (explorer) {
            // The boxes' states as the user leaves them count when the name is confirmed.
            SendMessage(header, BM_SETCHECK, c.header ? BST_CHECKED : BST_UNCHECKED, 0);
            // The header box is put back to its first state and the legend box to the opposite of
            // its own, without any click message. On confirming, the flags must come from the
            // boxes, so the header toggle from the click above is undone and just S_Y_AXIS differs
            // from the start.
            SendMessage(legend, BM_SETCHECK, c.legend ? BST_UNCHECKED : BST_CHECKED, 0);
            NMHDR n {dialog, 0, static_cast<UINT>(-606)};
            hook(child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
            EXPECT_EQ(x->dataOutputFlags(), c.flags ^ S_Y_AXIS);
        }
        DestroyWindow(dialog);
    }
}

// Menu 2000: the file dialog, the file written with the data options and
// the statement recorded; the statement replayed by a macro run headless
// writes the same bytes.
// Macro lines that count the active image's objects above 127, measuring
// their centres alone, and print the count.
const std::string kCountCentres = " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
                                  " r = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
                                  " r = VtBlbEnableMeas(BLBM_ALL, 0)\r\n"
                                  " r = VtBlbEnableMeas(BLBM_CENTRX, 1)\r\n"
                                  " r = VtBlbEnableMeas(BLBM_CENTRY, 1)\r\n"
                                  " r = VtBlbSetRange(128, 255)\r\n"
                                  " Show \"count\", VtBlbCount()\r\n";

// Checks the round trip of recording: the statement the menu command records is pasted unchanged
// into a macro, and running that must give the same file.
TEST_F(DataExport, MenuSaveReplaysHeadlessToIdenticalBytes)
{
    openImage(64, 64, IMC_GRAY, boxes({{20, 20, 29, 29, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const std::string file = path("menu.cnt");
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {file}; });
    ResetStatementBuffer();
    // Runs the whole menu command: the responder supplies the file name and the tool's data
    // options, at their start value, supply header and labels.
    x->dataCommand(frame, 2000);
    const std::string saved = exportFileBytes(file);
    EXPECT_EQ(saved, exportHeader(1, true, false) + exportLine(exportLabel(1), {"100", "24.5", "24.5"}));
    const std::string recorded = RecordedText();
    EXPECT_EQ(recorded, statement("VtBlbSaveData(\"" + file + "\",  S_DATA+S_HEADER+S_Y_AXIS)"));
    // Menu 2005 appends.
    x->dataCommand(frame, 2005);
    EXPECT_EQ(exportFileBytes(file), saved + "\r\n\r\n" + saved);
    // Removed so that the file compared at the end can only be the one the macro wrote.
    std::remove(file.c_str());

    std::string script = std::string(kSquareSub)
        + "Sub Main()\r\n Dim r As Long\r\n"
          " Square\r\n"
        + kCountCentres + recorded + " Show \"saved\", ret\r\nEnd Sub\r\n";
    // The script shows ret right after the recorded statement, so the variable is declared before
    // the other one in Main. The search must find its text, as insert throws on a position past
    // the end.
    script.insert(script.find(" Dim r As Long"), " Dim ret As Long\r\n");
    const batch_run::Outcome o = batch_run::runMacro("Main", script);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("saved 0"), std::string::npos) << o.out << o.err;
    // The bytes match although the macro enables the two centres alone: the area column is in the
    // file all the same.
    EXPECT_EQ(exportFileBytes(file), saved) << o.out << o.err;
}

TEST_F(DataExport, MenuCopyAndFailedSave)
{
    countOneRange();
    ResetStatementBuffer();
    // Menu 2006 copies the data with the tool's own data options, without a file dialog.
    x->dataCommand(frame, 2006);
    EXPECT_EQ(exportClipboard(frame), exportHeader(3, true, false) + oneRangeLines(true));
    EXPECT_EQ(RecordedText(), statement("VtBlbSaveData(\"\",  S_CLIPBOARD+S_HEADER+S_Y_AXIS)"));
    // A folder that does not exist: a message, no statement, no file.
    const std::string file = path("missing/x.cnt");
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {file}; });
    vtsys::harness::clearShownMessageBoxes();
    ResetStatementBuffer();
    x->dataCommand(frame, 2000);
    // A statement is recorded only after a save that worked, so a replayed macro doesn't repeat
    // the failure. The user gets one message that names the file.
    EXPECT_EQ(RecordedText(), "");
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find(file), std::string::npos);
    EXPECT_TRUE(exportEntries(folder).empty());
}

// Menu 117 and VtBlbSaveData with S_PRINTER: the in-range objects printed
// through a grid (one page of the PDF printer here) and the print statement.
TEST_F(DataExport, PrintingTheDataMakesOnePrintAndRecordsIt)
{
    // The prints go to a folder of their own, so that counting its entries counts the prints.
    const std::string prints = path("prints");
    ASSERT_EQ(::mkdir(prints.c_str(), 0700), 0);
    // The printer and its output folder are chosen through the environment. Both variables are
    // removed again at the end, because they would hold for later tests in this process.
    setenv("VISTREL_PRINTER", VTSYS_PDF_PRINTER_NAME, 1);
    setenv("VISTREL_PRINT_DIR", prints.c_str(), 1);
    // Issued before anything is counted, to show that the command then makes no print.
    x->dataCommand(frame, 117);
    EXPECT_TRUE(exportEntries(prints).empty()) << "nothing counted, nothing printed";
    countTwoRanges();
    ResetStatementBuffer();
    x->dataCommand(frame, 117);
    EXPECT_EQ(RecordedText(), statement("VtBlbSaveData(\"\",  S_PRINTER)"));
    const std::set<std::string> printed = exportEntries(prints);
    // The objects of both ranges go into a single print, not one for each range.
    ASSERT_EQ(printed.size(), 1u);
    const std::string pdf = exportFileBytes(prints + "/" + *printed.begin());
    // rfind with position 0 tests whether the text starts with "%PDF".
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    for (const std::string& name : printed)
        std::remove((prints + "/" + name).c_str());
    unsetenv("VISTREL_PRINTER");
    unsetenv("VISTREL_PRINT_DIR");
    ::rmdir(prints.c_str());
}

// VtBlbSaveData in the program's process: the target window by the flags,
// a closed statistics list or range table opened for the command and closed
// after it, the data list left open, the files those windows' grids give.
TEST_F(DataExport, SaveDataCommandServesEachTargetWindow)
{
    countTwoRanges();
    const MacroExecFunctionProc exec = macro;
    // Calls a tool command the way the macro engine does: an optional text argument first, then a
    // number. The argument count is raised in the last statement for each argument, because the
    // earlier ones use it as the index.
    const auto command = [&](int number, const std::string* file, LONG value) {
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        if (file) {
            request.values[request.argCount] = reinterpret_cast<LONG_PTR>(file->c_str());
            request.flags[request.argCount] = MACRO_ARG_IN_TEXT;
            request.sizes[request.argCount++] = -1;
        }
        request.values[request.argCount++] = value;
        ProgressCallback progress = nullptr;
        return exec(frame, number, &request, &progress);
    };
    // The text of the grid in one of the tool's own windows. A null window, or one without item
    // 1068, gives an empty string, and the handle is freed here.
    const auto gridText = [](HWND window, LONG options) {
        std::string text;
        HWND item = window ? GetDlgItem(window, 1068) : nullptr;
        if (HGLOBAL h = item ? GridToHandle(item, options) : nullptr) {
            if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                text = p;
                GlobalUnlock(h);
            }
            GlobalFree(h);
        }
        return text;
    };
    blob::Tool& t = e->tool();
    const std::string stats = path("stats.cnt");
    const LONG statsFlags = S_STATS | S_HEADER | S_Y_AXIS;

    // The statistics list open: its grid written, the window kept.
    ASSERT_EQ(command(4100, nullptr, 1), 0);
    ASSERT_NE(t.statistics, nullptr);
    // Taken while the list is open, since the later comparisons run after it has been closed. 0x01
    // is what S_HEADER with S_Y_AXIS gives as grid options.
    const std::string shown = gridText(t.statistics, 0x01);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(command(4230, &stats, statsFlags), 0);
    EXPECT_EQ(exportFileBytes(stats), shown);
    EXPECT_NE(t.statistics, nullptr) << "an open target stays open";
    // Closed: opened for the command and closed after it.
    ASSERT_EQ(command(4100, nullptr, 0), 0);
    ASSERT_EQ(t.statistics, nullptr);
    EXPECT_EQ(command(4230, &stats, statsFlags | S_APPEND), 0);
    EXPECT_EQ(exportFileBytes(stats), shown + "\r\n\r\n" + shown);
    EXPECT_EQ(t.statistics, nullptr) << "a target opened for the command is closed after it";
    // Copied to the clipboard with the same options.
    const std::string none;
    // An empty file name is accepted here because S_CLIPBOARD sends the text to the clipboard.
    EXPECT_EQ(command(4230, &none, statsFlags | S_CLIPBOARD), 0);
    EXPECT_EQ(exportClipboard(frame), shown);
    EXPECT_EQ(t.statistics, nullptr);

    // The range table, closed: a file of its grid, closed again after.
    const std::string ranges = path("ranges.cnt");
    // The table is already closed when the command returns, so there is no grid left to compare
    // with and the test settles for a file that is not empty.
    EXPECT_EQ(command(4230, &ranges, S_RANGE | S_LEGEND), 0);
    EXPECT_FALSE(exportFileBytes(ranges).empty());
    EXPECT_EQ(t.rangeStatistics, nullptr);

    // The data list: the data file written, the list opened and left open.
    const std::string data = path("data.csv");
    // Without S_STATS or S_RANGE the command is about the data list, which stays open afterwards,
    // unlike the other two windows.
    EXPECT_EQ(command(4230, &data, S_HEADER | S_Y_AXIS), 0);
    std::string expected;
    ASSERT_EQ(x->dataText(-1, data.c_str(), record(), S_HEADER | S_Y_AXIS, expected), 0);
    EXPECT_EQ(exportFileBytes(data), expected);
    EXPECT_NE(expected.find(','), std::string::npos) << "a .csv name gives commas";
    EXPECT_NE(t.dataList, nullptr);
    // The list left open by the command is closed here, so that it isn't still there during
    // TearDown.
    if (t.dataList)
        SendMessage(t.dataList, WM_CLOSE, 0, 0);
}

// VtBlbSaveData from BASIC macros run headless: good, empty and bad paths
// and flags; the results and the files they leave.
TEST(DataExportMacro, SaveDataWithGoodEmptyAndBadArguments)
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    // The test doesn't use the fixture and makes and removes its own folder.
    char pattern[] = "/tmp/vtblob-exportm-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string good = dir + "/m.cnt", csv = dir + "/m.CSV", missing = dir + "/none/m.cnt";
    ::mkdir((dir + "/sub").c_str(), 0700);
    const std::string q = "\"";
    // The macro calls VtBlbSaveData before there is an image, then before a count, and then draws
    // two rectangles line by line: 10 x 10 at (20, 20) and 4 x 2 at (40, 40). After counting, it
    // saves to usable and unusable targets and shows each result.
    const std::string script = "Sub Main()\r\n Dim doc As Long, h As Long, y As Integer, x As Integer, r As Long\r\n"
                               " Dim whole(0 To 3) As Long, row(0 To 63) As Integer\r\n"
                               " Show \"no image\", VtBlbSaveData(\""
        + good
        + "\", S_HEADER)\r\n"
          " doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
          " Show \"no objects\", VtBlbSaveData(\""
        + good
        + "\", S_HEADER)\r\n"
          " whole(2) = 64: whole(3) = 64\r\n"
          " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " For y = 0 To 63\r\n  For x = 0 To 63\r\n   row(x) = 0\r\n"
          "   If x >= 20 And x <= 29 And y >= 20 And y <= 29 Then row(x) = 200\r\n"
          "   If x >= 40 And x <= 43 And y >= 40 And y <= 41 Then row(x) = 200\r\n"
          "  Next x\r\n  r = VtDocPutLine(h, y, row(0), 0)\r\n Next y\r\n"
          " r = VtDocCloseVri(h)\r\n"
        + kCountCentres + " Show \"good\", VtBlbSaveData(\"" + good
        + "\", S_HEADER + S_Y_AXIS)\r\n"
          " Show \"append\", VtBlbSaveData(\""
        + good
        + "\", S_APPEND + S_Y_AXIS)\r\n"
          " Show \"csv\", VtBlbSaveData(\""
        + csv
        + "\", 0)\r\n"
          " Show \"empty\", VtBlbSaveData(\"\", S_HEADER)\r\n"
          " Show \"missing folder\", VtBlbSaveData(\""
        + missing
        + "\", S_HEADER)\r\n"
          " Show \"folder\", VtBlbSaveData(\""
        + dir
        + "/sub\", 0)\r\n"
          " Show \"clipboard\", VtBlbSaveData(\"\", S_CLIPBOARD + S_HEADER)\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", script);
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string shown = blobtest::shownLines(o.out);
    // The command has result codes of its own: -6 without an image, -10 without counted objects,
    // and -7 for an empty name, a folder that doesn't exist and a folder as target, where
    // writeDataFile gives -992. An empty name is fine with S_CLIPBOARD.
    EXPECT_EQ(shown,
        "no image -6\nno objects -10\ncount 2\ngood 0\nappend 0\ncsv 0\nempty -7\nmissing folder -7\nfolder "
        "-7\nclipboard 0\n")
        << o.err;
    // The second rectangle covers 40 to 43 by 40 to 41, so its area is 8 and its centre 41.5,
    // 40.5.
    const std::string lines
        = exportLine(exportLabel(1), {"100", "24.5", "24.5"}) + exportLine(exportLabel(2), {"8", "41.5", "40.5"});
    std::string h = "#Total Count:\t2\r\n\r\n Obj#\t" + exportPad9(kExportAreaName) + "\t"
        + exportPad9(kExportCentreXName) + "\t" + exportPad9(kExportCentreYName) + "\r\n\r\n";
    // The append was made without S_HEADER, so the second block of lines follows directly, with no
    // empty lines between.
    EXPECT_EQ(exportFileBytes(good), h + lines + lines);
    // Flags 0 leave out header and labels, and the upper-case .CSV ending gives commas.
    EXPECT_EQ(exportFileBytes(csv),
        exportLine("", {"100", "24.5", "24.5"}, ',') + exportLine("", {"8", "41.5", "40.5"}, ','));
    EXPECT_NE(o.err.find(missing), std::string::npos) << "the failure said on standard error";
    // The refused saves left nothing behind, neither beside the two files nor a folder named
    // "none".
    EXPECT_EQ(exportEntries(dir), std::set<std::string>({"m.cnt", "m.CSV", "sub"}));
    // The files go first, as rmdir removes only empty folders.
    std::remove(good.c_str());
    std::remove(csv.c_str());
    ::rmdir((dir + "/sub").c_str());
    ::rmdir(dir.c_str());
}

} // namespace
