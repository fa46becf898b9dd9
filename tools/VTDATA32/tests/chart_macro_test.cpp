// VtDcCreateChart from BASIC macros run headless: charts of every type
// made over a table of user columns, read back through the chart
// library's own commands, and the types it refuses.
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace dcchartmacrotest {
namespace {

// Table2 (called with Call: a name that starts a line followed by a colon
// is a label): user columns "c1" (1.5, 2.5, 4) and "c2" (10, 20, 30) in one
// block.
const std::string kHead = macro_cases::kShowHelpers
    + "Sub Table2()\r\n"
      " Dim a As Long, b As Long, r As Long, v(0 To 2) As Single, w(0 To 2) As Single\r\n"
      " a = VtDcAddCol(\"c1\"): b = VtDcAddCol(\"c2\")\r\n"
      " v(0) = 1.5: v(1) = 2.5: v(2) = 4\r\n"
      " w(0) = 10: w(1) = 20: w(2) = 30\r\n"
      " r = VtDcAddSng(a, 1, 3, v(0))\r\n"
      " r = VtDcAddSng(b, 0, 3, w(0))\r\n"
      "End Sub\r\n"
      "Sub ShowSeries(ByVal id As Long)\r\n"
      " Dim d As Double, r As Long\r\n"
      " d = -1: r = VtChrt2DGet(id, CHRT_SERIES_COUNT, 0, d)\r\n"
      " Show \"series\", CLng(d)\r\n"
      "End Sub\r\n"
      // A chart draws its first measurement until told to draw them all.
      "Sub DrawAll(ByVal id As Long)\r\n"
      " Dim r As Long\r\n"
      " r = VtChrt2DSet(id, CHRT_DSPL_MEAS, 0, CHDSP_MEAS_ALL): r = VtChrt2DUpdate(id)\r\n"
      "End Sub\r\n";

const std::string kPrelude = " Dim id As Long, id2 As Long\r\n";

TEST(DcChartMacro, ChartsOfEveryTypeAndTheTypesRefused)
{
    const macro_cases::Case cases[] = {
        {"GraphOfATable",
            " Call Table2: id = VtDcCreateChart(CHRT_TYPE_GRAPH): Show \"made\", Abs(id >= 0): ShowSeries id\r\n"
            " DrawAll id: ShowSeries id\r\n",
            0, "made 1\nseries 1\nseries 2\n", ""},
        {"HistogramAndScatter",
            " Call Table2: id = VtDcCreateChart(CHRT_TYPE_HIST): id2 = VtDcCreateChart(CHRT_TYPE_SCAT)\r\n"
            " Show \"made\", Abs(id >= 0 And id2 >= 0 And id <> id2): DrawAll id: ShowSeries id: ShowSeries id2\r\n",
            0, "made 1\nseries 2\nseries 1\n", ""},
        // A chart made over an empty table learns of the rows added later
        // (an empty chart keeps one series of no points).
        {"ChartBeforeTheRows",
            " id = VtDcCreateChart(CHRT_TYPE_GRAPH): DrawAll id: ShowSeries id: Call Table2: ShowSeries id\r\n"
            " Show \"reset\", VtDcUpdate(DC_RESET): ShowSeries id\r\n",
            0, "series 1\nseries 2\nreset 0\nseries 1\n", ""},
        {"Type3", " Show \"r\", VtDcCreateChart(3)\r\n", 0, "r -7\n", "type 3 is none of"},
        {"TypeMinus1", " Call Table2: Show \"r\", VtDcCreateChart(-1)\r\n", 0, "r -7\n", "type -1 is none of"},
        {"Type100", " Show \"r\", VtDcCreateChart(100)\r\n", 0, "r -7\n", "type 100"},
    };
    macro_cases::expectCases(cases, kHead, kPrelude);
}

// The points the chart draws, as its data export writes them: the point's
// number from 1, then the X and the Y value of each pair.
TEST(DcChartMacro, TheChartsPointsAreTheTablesValues)
{
    char folder[] = "/tmp/vtdata-chart-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string csv = std::string(folder) + "/points.csv";
    const batch_run::Outcome o = batch_run::runMacro("Main",
        kHead
            + "Sub Main()\r\n Dim id As Long, r As Long\r\n Table2\r\n id = VtDcCreateChart(CHRT_TYPE_SCAT)\r\n"
              " r = VtChrt2DSet(id, CHRT_DSPL_MEAS_X, 0, 0): r = VtChrt2DSet(id, CHRT_DSPL_MEAS_Y, 0, 1)\r\n"
              " r = VtChrt2DUpdate(id)\r\n"
              " Show \"export\", VtChrt2DSetStr(id, CHRT_EXPORT_DATA, CHRT_FILE_CSV, \""
            + csv + "\")\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "export 0\n") << o.err;
    std::ifstream in(csv);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
    ASSERT_EQ(lines.size(), 4u) << text.str();
    const char* const rows[] = {"1,1.5,10", "2,2.5,20", "3,4,30"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[static_cast<size_t>(i) + 1], rows[i]) << text.str();
    std::remove(csv.c_str());
    rmdir(folder);
}

} // namespace
} // namespace dcchartmacrotest
