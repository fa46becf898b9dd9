// The measurement page offscreen, made into the program's frame: the
// texts of its measurement and statistics grids at every precision with
// and without the decimal comma (against Python's printf and numpy), the
// fixed parts without a sampler or a measurement, the answers of
// GridData, the height of the statistics grid kept in the settings and
// moved with the splitter bar, and the measurement dialog's statements.
#include "measpage_fixture.h"

#include "model/record.h"
#include "vtutil/splitter.h"

#include <vtsys/harness.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using clprtest::CaliperPages;

TEST_F(CaliperPages, GridTextsAreThePrintfFormOfTheValuesAtEveryPrecision)
{
    addMeasurements();
    ASSERT_NO_FATAL_FAILURE(makeMeasurementPage());
    std::vector<std::string> questions;
    for (int comma = 0; comma <= 1; ++comma)
        for (int p = 0; p <= 6; ++p)
            for (const std::vector<double>& v : kValues) {
                questions.push_back(question("fmt", p, comma, v));
                questions.push_back(question("stats", p, comma, v));
            }
    std::string why;
    const auto answers = clprtest::AskTableOracle(questions, why);
    ASSERT_EQ(why, "");
    size_t next = 0;
    for (int comma = 0; comma <= 1; ++comma)
        for (int p = 0; p <= 6; ++p) {
            task->precision = p;
            task->commaDecimal = comma != 0;
            page->RefreshGrids();
            SCOPED_TRACE("precision " + std::to_string(p) + (comma ? " with the decimal comma" : ""));
            EXPECT_EQ(gridData(1, 0, 0), "3"); // the longest column's values
            EXPECT_EQ(gridData(2, 0, 0), "4");
            EXPECT_EQ(gridData(0x801, 0, 0), "7");
            EXPECT_EQ(gridData(0x802, 0, 0), "4");
            for (size_t m = 0; m < kValues.size(); ++m) {
                const int column = static_cast<int>(m) + 1;
                const std::vector<std::string>& values = answers[next++];
                const std::vector<std::string>& stats = answers[next++];
                for (int row = 1; row <= 3; ++row) {
                    // Past its values a column is empty.
                    const std::string expected
                        = static_cast<size_t>(row) <= kValues[m].size() ? values[static_cast<size_t>(row - 1)] : "";
                    EXPECT_EQ(gridData(3, row, column), expected) << "row " << row << " column " << column;
                }
                ASSERT_EQ(stats.size(), 6u);
                for (int row = 1; row <= 6; ++row)
                    EXPECT_EQ(gridData(0x803, row, column), stats[static_cast<size_t>(row - 1)])
                        << "statistic " << row << " column " << column;
            }
        }
}

TEST_F(CaliperPages, TitlesAreRightAlignedAndTheCommaReplacesOnlyTheFirstPoint)
{
    // Detectors named A1 and B1, precision 2: the title "A1 - B1" behind
    // five blanks.
    clpr::EdgeDetector& a = addDetector("A1", "A");
    clpr::EdgeDetector& b = addDetector("B1", "B");
    addSampler("L1", {{10, 30, 50}, {20, 40, 60}});
    task->measurements.push_back({clpr::kDist2, &a, &b});
    task->measurements.push_back({clpr::kPosX, &a, nullptr});
    ASSERT_NO_FATAL_FAILURE(makeMeasurementPage());
    EXPECT_EQ(gridData(3, 0, 1), "     A1 - B1");
    EXPECT_EQ(gridData(3, 1, 1), "       10.00");
    // 1234.5 with the decimal comma: "1234,50", nothing else changed.
    state->current()->edges[0] = {1234.5};
    task->measurements[0] = {clpr::kDist, &a, nullptr};
    task->commaDecimal = true;
    page->RefreshGrids();
    EXPECT_EQ(gridData(3, 1, 1), "     1234,50");
    task->precision = 0;
    page->RefreshGrids();
    EXPECT_EQ(gridData(3, 1, 1), "      1234");
    EXPECT_EQ(gridData(3, 0, 1), "        A1");
}

TEST_F(CaliperPages, WithoutSamplerOrMeasurementOnlyTheFixedPartsShow)
{
    ASSERT_NO_FATAL_FAILURE(makeMeasurementPage());
    // No sampler at all, then a sampler and no measurement.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "a sampler, no measurement" : "no sampler");
        EXPECT_EQ(gridData(1, 0, 0), "0");
        EXPECT_EQ(gridData(2, 0, 0), "0");
        EXPECT_EQ(gridData(0x801, 0, 0), "7");
        EXPECT_EQ(gridData(0x802, 0, 0), "0");
        std::string text;
        EXPECT_EQ(page->GridData(3, 0, 1, text), clpr::kBad);
        addDetector("A", "A");
        addSampler("L1", {{1.0}});
        page->RefreshGrids();
    }
    // The statistics row titles, at least seven bytes as "%-7s" pads
    // them.
    std::string text;
    ASSERT_TRUE(page->TableText(true, text));
    EXPECT_EQ(text, "最小値\r\n最大値\r\n平均 \r\n標準偏差\r\nサンプル数\r\n合計 \r\n");
    ASSERT_TRUE(page->TableText(false, text));
    EXPECT_EQ(text, "       \r\n");
}

TEST_F(CaliperPages, GridDataRefusesCellsOutsideUnknownQuestionsAndMissingGrids)
{
    addMeasurements();
    page = clpr::MakeMeasurementPage(*task);
    ASSERT_NE(page, nullptr);
    std::string text;
    // No window yet: no grid.
    EXPECT_EQ(page->GridData(1, 0, 0, text), clpr::kMissing);
    EXPECT_EQ(page->GridData(0x801, 0, 0, text), clpr::kMissing);
    EXPECT_FALSE(page->TableText(false, text));
    ASSERT_NO_FATAL_FAILURE(makeMeasurementPage());
    const struct {
        int what, row, column;
        LONG result;
    } cases[] = {
        {3, 0, 1, 0},
        {3, 3, 4, 0},
        {3, 4, 1, clpr::kBad},
        {3, -1, 1, clpr::kBad},
        {3, 1, 0, clpr::kBad},
        {3, 1, 5, clpr::kBad},
        {0x803, 6, 4, 0},
        {0x803, 7, 1, clpr::kBad},
        {0x803, 0, 1, 0}, // the hidden title row
        {4, 0, 0, clpr::kUnknown},
        {0, 0, 0, clpr::kUnknown},
        {0x804, 0, 0, clpr::kUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page->GridData(c.what, c.row, c.column, text), c.result)
            << c.what << " (" << c.row << ", " << c.column << ")";
}

TEST_F(CaliperPages, StatisticsHeightIsKeptWithinItsLimitsAndFollowsTheSplitter)
{
    const int b = HIWORD(GetDialogBaseUnits()) * 12 / 8;
    const struct {
        int stored;
        int pageHeight;
        int expected; // -1: what the panel leaves, its height - b - 4
    } cases[] = {{0, 1400, 1}, {5000, 1400, 1000}, {120, 1400, 120}, {1000, 300, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        setSetting("StatisticsHeight", c.stored);
        page.reset();
        ASSERT_NO_FATAL_FAILURE(makeMeasurementPage(RECT {0, 0, 500, c.pageHeight}));
        // The statistics grid starts that height above the panel's bottom
        // (a grid lower than its title, a row and its scroll bar grows
        // downwards by itself).
        HWND panel = GetParent(page->Grid(true));
        RECT client {}, grid {};
        GetClientRect(panel, &client);
        GetWindowRect(page->Grid(true), &grid);
        MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&grid), 2);
        const int expected = c.expected >= 0 ? c.expected : static_cast<int>(client.bottom) - b - 4;
        EXPECT_EQ(client.bottom - grid.top, expected);
        EXPECT_GT(expected, 0);
    }
    // A drag of the bar 30 pixels down: the statistics grid 30 pixels
    // shorter, the measurement grid 30 taller, and the height kept.
    setSetting("StatisticsHeight", 150);
    page.reset();
    ASSERT_NO_FATAL_FAILURE(makeMeasurementPage(RECT {0, 0, 500, 600}));
    HWND bar = GetDlgItem(GetParent(page->Grid(true)), 999);
    ASSERT_NE(bar, nullptr);
    const int upper = height(page->Grid(false)), lower = height(page->Grid(true));
    vtsys::harness::mouseDown(bar, 5, 1);
    vtsys::harness::mouseMove(bar, 5, 31, MK_LBUTTON);
    vtsys::harness::mouseUp(bar, 5, 31);
    vtsys::harness::pumpPending();
    EXPECT_EQ(height(page->Grid(false)), upper + 30);
    EXPECT_EQ(height(page->Grid(true)), lower - 30);
    EXPECT_EQ(setting("StatisticsHeight"), lower - 30);
}

TEST_F(CaliperPages, MeasureButtonRecordsTheListOnOkAndRestoresItOnCancel)
{
    clpr::EdgeDetector& a = addDetector("A", "A");
    clpr::EdgeDetector& b = addDetector("B \"2\"", "B");
    addSampler("L1", {{10, 30}, {20, 40}});
    task->measurements.push_back({clpr::kPosY, &b, nullptr});
    ASSERT_NO_FATAL_FAILURE(makeMeasurementPage());
    ResetStatementBuffer();
    HWND button = GetDlgItem(page->Window(), 1051);
    ASSERT_NE(button, nullptr);

    // OK after adding a spacing A -> B: the list of two recorded again.
    vtsys::harness::setDialogResponder([](HWND dialog) {
        SendDlgItemMessage(dialog, 1008, BM_CLICK, 0, 0); // the kind of the selected one: spacing of two
        SendDlgItemMessage(dialog, 1033, CB_SETCURSEL, 0, 0);
        SendDlgItemMessage(dialog, 1034, CB_SETCURSEL, 1, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1034, CBN_SELCHANGE), 0);
        SendDlgItemMessage(dialog, 1092, BM_CLICK, 0, 0); // back to x, then add one
        SendDlgItemMessage(dialog, 1077, CB_SETCURSEL, 0, 0);
        SendDlgItemMessage(dialog, 1003, BM_CLICK, 0, 0);
        SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
    });
    SendMessage(button, BM_CLICK, 0, 0);
    vtsys::harness::setDialogResponder(nullptr);
    // The first became x of B (its combo kept B), the added one x of A.
    ASSERT_EQ(task->measurements.size(), 2u);
    EXPECT_EQ(task->measurements[0].kind, clpr::kPosX);
    EXPECT_EQ(task->measurements[0].detector1, &b);
    EXPECT_EQ(task->measurements[0].detector2, nullptr);
    EXPECT_EQ(task->measurements[1].kind, clpr::kPosX);
    EXPECT_EQ(task->measurements[1].detector1, &a);
    EXPECT_EQ(statements(),
        (std::vector<std::string> {"VtClprDeleteMeas(-1, \"\", \"\")",
            "VtClprCreateMeas(CLPR_MEAS_POSX, \"B \"\"2\"\"\", \"\")",
            "VtClprCreateMeas(CLPR_MEAS_POSX, \"A\", \"\")"}));
    EXPECT_EQ(gridData(2, 0, 0), "2");

    // Cancel after deleting one and changing the other: the list as it
    // was, in its order, and nothing recorded.
    task->measurements = {{clpr::kDist2, &a, &b}, {clpr::kDist1, &b, nullptr}, {clpr::kPosY, &a, nullptr}};
    vtsys::harness::setDialogResponder([](HWND dialog) {
        SendDlgItemMessage(dialog, 1029, BM_CLICK, 0, 0);
        SendDlgItemMessage(dialog, 1093, BM_CLICK, 0, 0);
        SendDlgItemMessage(dialog, IDCANCEL, BM_CLICK, 0, 0);
    });
    SendMessage(button, BM_CLICK, 0, 0);
    vtsys::harness::setDialogResponder(nullptr);
    ASSERT_EQ(task->measurements.size(), 3u);
    EXPECT_EQ(task->measurements[0].kind, clpr::kDist2);
    EXPECT_EQ(task->measurements[0].detector2, &b);
    EXPECT_EQ(task->measurements[1].kind, clpr::kDist1);
    EXPECT_EQ(task->measurements[1].detector1, &b);
    EXPECT_EQ(task->measurements[2].kind, clpr::kPosY);
    EXPECT_TRUE(statements().empty());

    // Every kind by its constant, a missing second detector as "".
    task->measurements
        = {{clpr::kDist2, &a, &b}, {clpr::kDist, &b, nullptr}, {clpr::kDist1, &a, nullptr}, {clpr::kPosY, &a, nullptr}};
    EXPECT_EQ(clpr::MeasurementListStatements(*task),
        (std::vector<std::string> {"VtClprDeleteMeas(-1, \"\", \"\")",
            "VtClprCreateMeas(CLPR_MEAS_DIST2, \"A\", \"B \"\"2\"\"\")",
            "VtClprCreateMeas(CLPR_MEAS_DIST, \"B \"\"2\"\"\", \"\")", "VtClprCreateMeas(CLPR_MEAS_DIST1, \"A\", \"\")",
            "VtClprCreateMeas(CLPR_MEAS_POSY, \"A\", \"\")"}));
}

} // namespace
