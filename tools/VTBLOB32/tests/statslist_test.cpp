// The statistics of a measurement over the counted objects and the
// statistics list window: the combined statistics of several ranges against
// the textbook formulas and numpy, the list's nine rows and its columns,
// locating the minimum and maximum objects from their cells, and the
// window's macro command and statements.
#include "statslist_fixture.h"

#include "batch_run.h"
#include "shown_lines.h"

#include "model/record.h"
#include "oracle_fixture.h"
#include "square_macro.h"

#include <vtsys/commdlg.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace statslisttest {

// The answers of the macro commands.
constexpr LONG kNoWindow = -6;
constexpr LONG kBadArgument = -7;
constexpr LONG kNoSet = -10;

using tabletest::barsOf;

constexpr int kArea = OPXBLB_M_AREA;

// Population statistics written out independently of the tool.
struct Expected {
    double min, max, sum, mean, sd;
    int count;
};

Expected textbook(const std::vector<int>& v)
{
    Expected x {1e300, -1e300, 0, 0, 0, int(v.size())};
    for (int a : v) {
        x.min = std::min<double>(x.min, a);
        x.max = std::max<double>(x.max, a);
        x.sum += a;
    }
    x.mean = x.sum / double(v.size());
    double sq = 0;
    for (int a : v)
        sq += (a - x.mean) * (a - x.mean);
    x.sd = std::sqrt(sq / double(v.size()));
    return x;
}

class StatisticsListWindow : public tabletest::TableWindows {
protected:
    HWND openList()
    {
        EXPECT_EQ(macro(4100, {1}), 0);
        return e->tool().statistics;
    }

    // The column of measurement `id` in the list: its place among the
    // measurements the first range's set reports as measured.
    int columnOf(int id)
    {
        LONG ids[OPXBLB_MEAS_COUNT] = {};
        const LONG n = OpxBlbParam(record()->sets[0], 11, 0, 0, ids);
        for (LONG i = 0; i < n; ++i)
            if (ids[i] == id)
                return int(i);
        return -1;
    }

    struct Located {
        LONG object, range;
        int go, locate, scroll, sites;
    };
    static std::vector<Located>& located()
    {
        static std::vector<Located> calls;
        return calls;
    }
    static int locator(LONG object, LONG range, int go, int locate, int scroll, int sites)
    {
        located().push_back({object, range, go, locate, scroll, sites});
        return 1;
    }

    // A cell (de)selected in the list, as the grid tells its owner.
    void selectCell(HWND window, int row, int column, bool selected, double value)
    {
        GridRequest r {};
        r.code = GRQ_CELL_SELECTION;
        r.row = row;
        r.column = column;
        r.state = selected ? GRID_STATE_SELECTED : 0;
        r.value = value;
        r.hasValue = 1;
        SendMessage(window, WM_COMMAND, blob::kTableGridId, reinterpret_cast<LPARAM>(&r));
    }
};

// {1, 2} in the first range and {3, 4} in the second.
TEST_F(StatisticsListWindow, TwoRangesCombineIntoOnePopulation)
{
    countBars(barsOf({1, 2, 3, 4}, {150, 150, 250, 250}), {{100, 199}, {200, 255}});
    ASSERT_EQ(objects(0), 2);
    ASSERT_EQ(objects(1), 2);
    struct Case {
        int p1;
        Expected x;
        LONG minIndex, maxIndex;
    };
    const Case cases[] = {
        // All ranges: the minimum is object 0 of the first range, the
        // maximum object 1 of the second; sqrt(mean of squares - mean^2) =
        // sqrt(7.5 - 6.25).
        {0, {1, 4, 10, 2.5, std::sqrt(1.25), 4}, 0, 1},
        {1, {1, 2, 3, 1.5, 0.5, 2}, 0, 1},
        {2, {3, 4, 7, 3.5, 0.5, 2}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p1);
        OPXBLB_STATS s {};
        ASSERT_EQ(statsOf(c.p1, kArea, s), 0);
        EXPECT_FLOAT_EQ(s.min, float(c.x.min));
        EXPECT_FLOAT_EQ(s.max, float(c.x.max));
        EXPECT_FLOAT_EQ(s.range, float(c.x.max - c.x.min));
        EXPECT_FLOAT_EQ(s.sum, float(c.x.sum));
        EXPECT_FLOAT_EQ(s.mean, float(c.x.mean));
        EXPECT_NEAR(s.stddev, c.x.sd, 1e-5);
        EXPECT_EQ(s.count, c.x.count);
        EXPECT_EQ(s.minIndex, c.minIndex);
        EXPECT_EQ(s.maxIndex, c.maxIndex);
    }
    OPXBLB_STATS s {};
    EXPECT_EQ(statsOf(3, kArea, s), kBadArgument) << "range 3 holds no set";
    EXPECT_EQ(macro(4180, {115, 0, kArea}, &s, sizeof s - 1), kBadArgument) << "an output block too small";
}

// 1,000 random areas over two ranges, against numpy's min, max, sum, mean
// and std (ddof = 0) of the same values.
TEST_F(StatisticsListWindow, StatisticsAgreeWithNumpyOnAThousandObjects)
{
    const std::string py = "/usr/bin/python3";
    if (std::system((py + " -c 'import numpy' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "no python3 with numpy";
    std::mt19937 rng(20261219);
    std::vector<int> areas(1000);
    std::vector<double> greys(1000);
    for (size_t i = 0; i < areas.size(); ++i) {
        areas[i] = 1 + int(rng() % 50);
        greys[i] = i < 500 ? 150 : 250;
    }
    const std::string file = ::testing::TempDir() + "statslist_values.txt";
    {
        std::ofstream out(file);
        for (int a : areas)
            out << a << "\n";
    }
    const std::string script = "import numpy as np\n"
                               "v = np.loadtxt('"
        + file
        + "')\n"
          "for part in (v, v[:500], v[500:]):\n"
          "    print('%.9g %.9g %.9g %.9g %.9g %d' % (part.min(), part.max(), part.sum(), part.mean(), "
          "part.std(ddof=0), part.size))\n";
    const std::string scriptFile = ::testing::TempDir() + "statslist_numpy.py";
    std::ofstream(scriptFile) << script;
    int status = -1;
    const std::string answer = oracle::capture(py + " " + scriptFile, status);
    ASSERT_EQ(status, 0) << answer;
    std::istringstream in(answer);
    std::vector<Expected> oracle(3);
    for (Expected& x : oracle)
        in >> x.min >> x.max >> x.sum >> x.mean >> x.sd >> x.count;
    ASSERT_TRUE(bool(in)) << answer;

    countBars(barsOf(areas, greys), {{100, 199}, {200, 255}});
    ASSERT_EQ(objects(0), 500);
    ASSERT_EQ(objects(1), 500);
    for (int p1 = 0; p1 < 3; ++p1) {
        SCOPED_TRACE(p1);
        const Expected& x = oracle[size_t(p1)];
        OPXBLB_STATS s {};
        ASSERT_EQ(statsOf(p1, kArea, s), 0);
        EXPECT_EQ(s.min, x.min);
        EXPECT_EQ(s.max, x.max);
        EXPECT_EQ(s.range, x.max - x.min);
        EXPECT_NEAR(s.sum, x.sum, 1e-6 * x.sum);
        EXPECT_NEAR(s.mean, x.mean, 1e-5 * x.mean);
        EXPECT_NEAR(s.stddev, x.sd, 1e-4 * x.sd);
        EXPECT_EQ(s.count, x.count);
        // Within one range the indices name objects holding the extremes.
        if (p1 > 0) {
            const size_t first = p1 == 2 ? 500 : 0;
            EXPECT_EQ(areas[first + size_t(s.minIndex)], x.min);
            EXPECT_EQ(areas[first + size_t(s.maxIndex)], x.max);
        }
    }

    // The list shows the first range's statistics in the AREA column.
    HWND window = openList();
    ASSERT_NE(window, nullptr);
    const auto fields = gridFields(window);
    const int column = columnOf(kArea);
    ASSERT_GE(column, 0);
    ASSERT_EQ(fields.size(), 10u);
    const Expected& x = oracle[1];
    const double shown[9] = {x.min, -1, x.max, -1, x.max - x.min, x.mean, x.sd, x.sum, double(x.count)};
    for (int row = 0; row < 9; ++row) {
        if (shown[row] < 0)
            continue;
        SCOPED_TRACE(row);
        ASSERT_GT(fields[size_t(row + 1)].size(), size_t(column + 1));
        EXPECT_NEAR(std::strtod(fields[size_t(row + 1)][size_t(column + 1)].c_str(), nullptr), shown[row],
            1e-4 * std::fabs(shown[row]));
    }
    const int minObject = std::atoi(fields[2][size_t(column + 1)].c_str());
    const int maxObject = std::atoi(fields[4][size_t(column + 1)].c_str());
    ASSERT_GE(minObject, 1);
    ASSERT_GE(maxObject, 1);
    EXPECT_EQ(areas[size_t(minObject - 1)], x.min) << "the minimum's object number counts from 1";
    EXPECT_EQ(areas[size_t(maxObject - 1)], x.max);
}

// Three objects of areas 25, 9 and 4, top to bottom: the nine rows of the
// AREA column, their titles, and one column per measured measurement.
TEST_F(StatisticsListWindow, RowsTitlesAndColumns)
{
    openImage(40, 30, IMC_GRAY, enginetest::boxes({{2, 2, 6, 6, 200}, {10, 10, 12, 12, 200}, {20, 20, 21, 21, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(0), 3);
    HWND window = openList();
    ASSERT_NE(window, nullptr);
    const auto fields = gridFields(window);
    ASSERT_EQ(fields.size(), 10u) << "a title line and nine rows";

    LONG ids[OPXBLB_MEAS_COUNT] = {};
    const LONG measured = OpxBlbParam(record()->sets[0], 11, 0, 0, ids);
    ASSERT_EQ(measured, 4) << "AREA, CENTRX, CENTRY and DENSITY are enabled";
    ASSERT_EQ(fields[0].size(), size_t(measured + 1)) << "the corner caption and one column a measurement";
    EXPECT_EQ(fields[0][0], loadString(20108));
    for (LONG i = 0; i < measured; ++i) {
        char name[64] = {};
        EXPECT_EQ(macro(4180, {108, 0, ids[i]}, name, sizeof name), 0);
        EXPECT_EQ(fields[0][size_t(i + 1)], name) << "the display name of measurement " << ids[i];
    }
    for (int row = 0; row < 9; ++row) {
        EXPECT_FALSE(loadString(20234 + UINT(row)).empty());
        EXPECT_EQ(fields[size_t(row + 1)][0], loadString(20234 + UINT(row))) << "row " << row;
    }
    const Expected x = textbook({25, 9, 4});
    const int c = columnOf(kArea) + 1;
    const double want[9] = {x.min, 3, x.max, 1, x.max - x.min, x.mean, x.sd, x.sum, 3};
    for (int row = 0; row < 9; ++row)
        EXPECT_NEAR(std::strtod(fields[size_t(row + 1)][size_t(c)].c_str(), nullptr), want[row], 1e-4 * want[row])
            << "row " << row;
}

// A newly selected cell of row 3 locates the maximum's object (row 1 the
// minimum's) in its range; other rows and deselecting do nothing.  Find
// and Scroll come from the two check boxes.
TEST_F(StatisticsListWindow, CellsOfTheObjectNumbersLocateTheirObjects)
{
    openImage(40, 30, IMC_GRAY, enginetest::boxes({{2, 2, 6, 6, 200}, {10, 10, 12, 12, 200}, {20, 20, 21, 21, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    HWND window = openList();
    ASSERT_NE(window, nullptr);
    windows->setLocator(&locator);
    located().clear();
    const int c = columnOf(kArea);
    EXPECT_EQ(IsDlgButtonChecked(window, 3030), BST_CHECKED) << "Find starts checked";

    struct Case {
        int row;
        bool selected;
        bool locates;
        LONG object;
    };
    const Case cases[] = {
        {3, true, true, 0},   // the maximum, 25, is object 1
        {1, true, true, 2},   // the minimum, 4, is object 3
        {3, false, false, 0}, // deselected
        {0, true, false, 0},
        {2, true, false, 0},
        {4, true, false, 0},
        {8, true, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        located().clear();
        selectCell(window, k.row, c, k.selected, double(k.object + 1));
        ASSERT_EQ(located().size(), k.locates ? 1u : 0u);
        if (k.locates) {
            const Located& l = located()[0];
            EXPECT_EQ(l.object, k.object);
            EXPECT_EQ(l.range, 0);
            EXPECT_EQ(l.go, 1);
            EXPECT_EQ(l.locate, 1);
            EXPECT_EQ(l.scroll, 0);
            EXPECT_EQ(l.sites, 0);
        }
    }

    // Scroll only counts while Find is checked; the check boxes say so.
    SendDlgItemMessage(window, 3031, BM_SETCHECK, BST_CHECKED, 0);
    located().clear();
    selectCell(window, 3, c, true, 1);
    ASSERT_EQ(located().size(), 1u);
    EXPECT_EQ(located()[0].scroll, 1);
    CheckDlgButton(window, 3030, BST_UNCHECKED);
    SendMessage(window, WM_COMMAND, MAKEWPARAM(3030, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 3031)));
    located().clear();
    selectCell(window, 3, c, true, 1);
    ASSERT_EQ(located().size(), 1u);
    EXPECT_EQ(located()[0].locate, 0);
    CheckDlgButton(window, 3030, BST_CHECKED);
    SendMessage(window, WM_COMMAND, MAKEWPARAM(3030, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 3031)));

    // A column beyond the table locates nothing.
    located().clear();
    selectCell(window, 3, 99, true, 1);
    EXPECT_TRUE(located().empty());
}

// Objects that the filter ranges all reject leave no statistics: the
// sample count is 0 and the object number cells locate nothing.
TEST_F(StatisticsListWindow, ObjectsAllFilteredOutLocateNothing)
{
    openImage(40, 30, IMC_GRAY, enginetest::boxes({{2, 2, 6, 6, 200}, {10, 10, 12, 12, 200}}));
    defaults().filterObjects = 1;
    defaults().filterRange[kArea][0] = 1000.0f;
    defaults().filterRange[kArea][1] = 2000.0f;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(0), 2);
    ASSERT_EQ(e->countInRange(record(), OPXBLB_FLAG_OUT), 0);
    HWND window = openList();
    ASSERT_NE(window, nullptr);
    const auto fields = gridFields(window);
    const int c = columnOf(kArea);
    ASSERT_EQ(fields.size(), 10u);
    EXPECT_EQ(std::strtod(fields[9][size_t(c + 1)].c_str(), nullptr), 0.0) << "no samples";
    windows->setLocator(&locator);
    located().clear();
    for (int row : {1, 3})
        selectCell(window, row, c, true, 1);
    EXPECT_TRUE(located().empty());
}

// The list follows the counts: a refresh after the objects are gone leaves
// an empty area; a new count fills it again.
TEST_F(StatisticsListWindow, RefreshFollowsTheCount)
{
    openImage(40, 30, IMC_GRAY, enginetest::boxes({{2, 2, 6, 6, 200}, {10, 10, 12, 12, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    HWND window = openList();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(gridFields(window).size(), 10u);
    e->deleteAllObjects(nullptr);
    EXPECT_TRUE(gridFields(window).empty()) << "no objects, no table";
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const auto fields = gridFields(window);
    ASSERT_EQ(fields.size(), 10u);
    EXPECT_NEAR(std::strtod(fields[8][size_t(columnOf(kArea) + 1)].c_str(), nullptr), 34.0, 1e-6) << "the sum";
}

// VtBlbShowStatistics opens and closes the list and records what the user's
// opening and closing would; a closed list answers 0 to closing again.
TEST_F(StatisticsListWindow, MacroCommandOpensAndClosesTheList)
{
    EXPECT_EQ(macro(4100, {1}), kNoWindow) << "no image window";
    openImage(40, 30, IMC_GRAY, enginetest::boxes({{2, 2, 6, 6, 200}}));
    EXPECT_EQ(macro(4100, {1}), kNoSet) << "nothing counted";
    EXPECT_EQ(macro(4100, {3}), kNoSet);
    EXPECT_EQ(e->tool().statistics, nullptr);
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ResetStatementBuffer();
    ASSERT_EQ(macro(4100, {1}), 0);
    HWND window = e->tool().statistics;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowStatistics(1)"));
    ResetStatementBuffer();
    EXPECT_EQ(macro(4100, {1}), 0) << "activates the open list";
    EXPECT_EQ(e->tool().statistics, window);
    EXPECT_EQ(RecordedText(), "");
    for (LONG other : {2, 7, -1}) {
        EXPECT_EQ(macro(4100, {other}), 0) << other;
        EXPECT_EQ(e->tool().statistics, window) << other << " leaves the list open";
    }
    ResetStatementBuffer();
    EXPECT_EQ(macro(4100, {0}), 0);
    EXPECT_EQ(e->tool().statistics, nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(RecordedText(), statement("VtBlbShowStatistics(0)"));
    EXPECT_EQ(macro(4100, {0}), 0);
}

// The menu closes the list through its own commands, OK and Cancel too.
TEST_F(StatisticsListWindow, CloseCommandsCloseTheList)
{
    openImage(40, 30, IMC_GRAY, enginetest::boxes({{2, 2, 6, 6, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    for (WPARAM id : {WPARAM(9999), WPARAM(IDOK), WPARAM(IDCANCEL)}) {
        HWND window = openList();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(GetMenu(window), nullptr);
        SendMessage(window, WM_COMMAND, id, 0);
        EXPECT_FALSE(IsWindow(window)) << id;
        EXPECT_EQ(e->tool().statistics, nullptr) << id;
    }
}

// Saving, appending and copying the list: the file dialog of the statistics
// titles with the options hook, the grid written with header, column and
// row titles, the macro's flags taking the menu's place, and the save-data
// statement with S_STATS; a cancelled dialog and a failed write record
// nothing, the failure is said.
TEST_F(StatisticsListWindow, MenuSavesAppendsAndCopiesTheTable)
{
    openImage(40, 30, IMC_GRAY, enginetest::boxes({{2, 2, 6, 6, 200}, {10, 10, 12, 12, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    HWND window = openList();
    ASSERT_NE(window, nullptr);
    const std::string folder = freshFolder();
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "/stats.cnt";
    std::string chosen = file;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        return chosen.empty() ? std::vector<std::string> {} : std::vector<std::string> {chosen};
    });
    // Header, X axis and Y axis (or the legend) give grid save flags 0.
    const std::string table = gridText(window, 0);
    ASSERT_FALSE(table.empty());
    const std::string noTitles = gridText(window, 0x0B);

    struct Case {
        const char* name;
        UINT command;
        LPARAM flags;
        UINT title;
        bool appendDialog;
        std::string contents;
        const char* recorded;
    };
    const Case cases[] = {
        {"save", 7000, 0, 20034, false, table, "VtBlbSaveData(\"%s\",  S_STATS+S_HEADER+S_X_AXIS+S_Y_AXIS)"},
        {"append", 7001, 0, 20035, true, table + "\r\n\r\n" + table,
            "VtBlbSaveData(\"%s\",  S_APPEND+S_STATS+S_HEADER+S_X_AXIS+S_Y_AXIS)"},
        // A macro's S_APPEND appends although the dialog was for saving.
        {"macro append", 7000, 0x1, 20034, false, table + "\r\n\r\n" + table + "\r\n\r\n" + table,
            "VtBlbSaveData(\"%s\",  S_APPEND+S_STATS+S_HEADER+S_X_AXIS+S_Y_AXIS)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtsys::harness::clearShownFileDialogs();
        ResetStatementBuffer();
        SendMessage(window, WM_COMMAND, c.command, c.flags);
        ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
        const auto& d = vtsys::harness::shownFileDialogs()[0];
        EXPECT_EQ(d.title, loadString(c.title));
        EXPECT_TRUE(d.save);
        EXPECT_NE(d.flags & OFN_ENABLEHOOK, 0u) << "the header and legend options";
        EXPECT_EQ((d.flags & OFN_OVERWRITEPROMPT) == 0, c.appendDialog);
        EXPECT_EQ(fileText(file), c.contents);
        char statement[512];
        std::snprintf(statement, sizeof statement, c.recorded, file.c_str());
        EXPECT_EQ(RecordedText(), this->statement(statement));
    }

    // Cancel: nothing written, nothing recorded.
    chosen.clear();
    ResetStatementBuffer();
    const std::string before = fileText(file);
    SendMessage(window, WM_COMMAND, 7000, 0);
    EXPECT_EQ(fileText(file), before);
    EXPECT_EQ(RecordedText(), "");

    // A file that cannot be written is said, and not recorded.
    chosen = folder + "/missing/stats.cnt";
    vtsys::harness::clearShownMessageBoxes();
    ResetStatementBuffer();
    SendMessage(window, WM_COMMAND, 7000, 0);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedText(), "");

    // Copying: everything from the menu, the macro's flags from a macro.
    ResetStatementBuffer();
    SendMessage(window, WM_COMMAND, 7004, 0);
    EXPECT_EQ(clipboardText(), table);
    EXPECT_EQ(RecordedText(), statement("VtBlbSaveData(\"\",  S_STATS+S_CLIPBOARD+S_LEGEND)"));
    SendMessage(window, WM_COMMAND, 7004, 0x2 | 0x10);
    EXPECT_EQ(clipboardText(), noTitles);

    expectPictureAndPrint(window, "VtBlbSaveData(\"\",  S_STATS+S_PRINTER)");

    std::remove(file.c_str());
    rmdir(folder.c_str());
}

// VtBlbShowStatistics, VtBlbShowCluster and VtBlbGet 115 from a BASIC macro
// run headless, as a user's macro calls them: before any image, on an image
// without objects, and on the counted 10 x 10 square (area 100), with good,
// too-small and other arguments.
TEST(TableWindowMacros, CommandsAnswerFromABasicMacro)
{
    const std::string helpers = kSquareSub;
    const std::string main = "Sub Main()\r\n"
                             " Dim r As Long, st(0 To 8) As Single, small(0 To 3) As Single\r\n"
                             " Print \"[no image]\"\r\n"
                             " Show \"stats 1\", VtBlbShowStatistics(1)\r\n"
                             " Show \"stats 3\", VtBlbShowStatistics(3)\r\n"
                             " Show \"stats 0\", VtBlbShowStatistics(0)\r\n"
                             " Show \"stats 2\", VtBlbShowStatistics(2)\r\n"
                             " Show \"cluster 1\", VtBlbShowCluster(1)\r\n"
                             " Show \"cluster 0\", VtBlbShowCluster(0)\r\n"
                             " Print \"[not counted]\"\r\n"
                             " Square\r\n"
                             " Show \"stats 1\", VtBlbShowStatistics(1)\r\n"
                             " Show \"stats 3\", VtBlbShowStatistics(3)\r\n"
                             " Show \"cluster 1\", VtBlbShowCluster(1)\r\n"
                             " Show \"cluster 0\", VtBlbShowCluster(0)\r\n"
                             " Print \"[counted]\"\r\n"
                             " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
                             " r = VtBlbEnableMeas(BLBM_AREA, 1)\r\n"
                             " r = VtBlbSetRange(100, 255)\r\n"
                             " Show \"count\", VtBlbCount()\r\n"
                             " Show \"stats 1\", VtBlbShowStatistics(1)\r\n"
                             " Show \"stats 1 again\", VtBlbShowStatistics(1)\r\n"
                             " Show \"stats -1\", VtBlbShowStatistics(-1)\r\n"
                             " Show \"stats 4\", VtBlbShowStatistics(4)\r\n"
                             " Show \"stats 2\", VtBlbShowStatistics(2)\r\n"
                             " Show \"stats 0\", VtBlbShowStatistics(0)\r\n"
                             " Show \"stats 0 again\", VtBlbShowStatistics(0)\r\n"
                             " Show \"cluster 1\", VtBlbShowCluster(1)\r\n"
                             " Show \"cluster 1 again\", VtBlbShowCluster(1)\r\n"
                             " Show \"cluster -1\", VtBlbShowCluster(-1)\r\n"
                             " Show \"cluster 0\", VtBlbShowCluster(0)\r\n"
                             " Show \"all ranges\", VtBlbGet(115, 0, BLBM_AREA, st(0))\r\n"
                             " Show \"min\", CLng(st(0))\r\n"
                             " Show \"max\", CLng(st(1))\r\n"
                             " Show \"sum\", CLng(st(3))\r\n"
                             " Show \"sd\", CLng(st(5))\r\n"
                             " st(0) = 0\r\n"
                             " Show \"first range\", VtBlbGet(115, 1, BLBM_AREA, st(0))\r\n"
                             " Show \"mean\", CLng(st(4))\r\n"
                             " Show \"second range\", VtBlbGet(115, 2, BLBM_AREA, st(0))\r\n"
                             " Show \"small block\", VtBlbGet(115, 0, BLBM_AREA, small(0))\r\n"
                             "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", helpers + main);
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string shown = blobtest::shownLines(o.out);
    EXPECT_EQ(shown,
        "[no image]\nstats 1 -6\nstats 3 -6\nstats 0 0\nstats 2 0\ncluster 1 -6\ncluster 0 0\n"
        "[not counted]\nstats 1 -10\nstats 3 -10\ncluster 1 -10\ncluster 0 0\n"
        "[counted]\ncount 1\nstats 1 0\nstats 1 again 0\nstats -1 0\nstats 4 0\nstats 2 0\nstats 0 0\n"
        "stats 0 again 0\ncluster 1 0\ncluster 1 again 0\ncluster -1 0\ncluster 0 0\n"
        "all ranges 0\nmin 100\nmax 100\nsum 100\nsd 0\nfirst range 0\nmean 100\nsecond range -7\n"
        "small block -7\n")
        << o.err;
}

} // namespace statslisttest
