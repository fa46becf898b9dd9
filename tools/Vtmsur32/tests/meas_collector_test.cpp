// The measurement tool as a source of the data collector, from BASIC
// macros run headless: the collector takes the features' lengths, their
// number, their mean and their names from the tool's handler; fit points
// are counted among the features but listed only while they are shown;
// the statistics of the areas; the frame of an emptied set; and, asked of
// the handler in the program, the outlines of the features.
#include "batch_run.h"
#include "meas_tools_fixture.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Prints "col<i> <values read> v0 v1 ..." for columns 0 .. cols-1 (up to
// four values each) and the name of the first row of column `names`.
const std::string kReadBack = "Sub ReadBack(ByVal cols As Integer)\r\n"
                              " Dim r As Long, n As Long, i As Integer, s As String, v(0 To 20) As Single\r\n"
                              " r = VtDcGet(100, -1, n): Show \"rows\", n\r\n"
                              " For i = 0 To cols - 1\r\n"
                              "  r = VtDcSet(50, i): r = VtDcSet(51, 0): r = VtDcGet(107, 4, v(0))\r\n"
                              "  s = \"col\" & CStr(i) & \" \" & CStr(r)\r\n"
                              "  For n = 0 To r - 1: s = s & \" \" & CStr(v(n)): Next n\r\n"
                              "  Print s\r\n"
                              " Next i\r\n"
                              "End Sub\r\n";

TEST(MeasurementCollector, TheCollectorTakesLengthsCountMeanAndNames)
{
    // Lines of 10, 20 and 50 px (the last a 30-40-50 triangle's side) and
    // a point, which has no length: its cell stays empty.
    const std::string body = kReadBack
        + "Sub Main()\r\n"
          " Dim r As Long, doc As Long, t As String, pts(0 To 7) As Long\r\n"
          " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n"
          " pts(0) = 10: pts(1) = 10: pts(2) = 20: pts(3) = 10: r = VtMeasAdd(4, 2, pts(0))\r\n"
          " pts(0) = 10: pts(1) = 30: pts(2) = 10: pts(3) = 50: r = VtMeasAdd(4, 2, pts(0))\r\n"
          " pts(0) = 50: pts(1) = 50: r = VtMeasAdd(20, 1, pts(0))\r\n"
          " pts(0) = 0: pts(1) = 100: pts(2) = 30: pts(3) = 140: r = VtMeasAdd(4, 2, pts(0))\r\n"
          " Show \"sel\", VtDcSelect(\"Measurements\", \"MDATA_LEN\", 0)\r\n"
          " Show \"sel\", VtDcSelect(\"Measurements\", \"Feature_Count\", 0)\r\n"
          " Show \"sel\", VtDcSelect(\"Measurements\", \"MDATA_LEN\", 4)\r\n"
          " Show \"sel\", VtDcSelect(\"Measurements\", \"MDATA_LEN\", 7)\r\n"
          " Show \"sel\", VtDcSelect(\"Measurements\", \"Feature_Names\", 0)\r\n"
          " Show \"fetch\", VtDcUpdate(DC_FETCH)\r\n"
          " ReadBack 4\r\n"
          " t = Space(200): r = VtDcSet(50, 4): r = VtDcSet(51, 2): r = VtDcGetStr(200, 200, t)\r\n"
          " If InStr(t, Chr(0)) > 0 Then t = Left(t, InStr(t, Chr(0)) - 1)\r\n"
          " Print \"name [\" & t & \"]\"\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", body);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "sel 0\nsel 0\nsel 0\nsel 0\nsel 0\nfetch 0\nrows 4\ncol0 3 10 20 50\ncol1 1 4\ncol2 1 26.66667\n"
        "col3 1 3\nname [P1]\n")
        << o.err;
}

TEST(MeasurementCollector, FitPointsCountAsFeaturesButAreListedOnlyWhenShown)
{
    // A best-fit line of three points: four features, one listed row of
    // lengths while fit points are hidden, four when they are shown.
    const std::string body = kReadBack
        + "Sub Main()\r\n"
          " Dim r As Long, doc As Long, pts(0 To 7) As Long\r\n"
          " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n"
          // The settings are the program's, kept between runs: fit points
          // hidden to begin with, and hidden again at the end.
          " r = VtMeasAttr(44, 0)\r\n"
          " pts(0) = 0: pts(1) = 50: pts(2) = 10: pts(3) = 50: pts(4) = 20: pts(5) = 50\r\n"
          " Show \"fit\", VtMeasAdd(23, 3, pts(0))\r\n"
          " r = VtDcSelect(\"Measurements\", \"Feature_Count\", 0)\r\n"
          " r = VtDcSelect(\"Measurements\", \"Feature_Names\", 0)\r\n"
          " r = VtDcUpdate(DC_FETCH)\r\n"
          " ReadBack 1\r\n"
          " r = VtMeasAttr(44, 1)\r\n"
          " r = VtDcUpdate(DC_FETCH)\r\n"
          " ReadBack 1\r\n"
          " r = VtMeasAttr(44, 0)\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", body);
    ASSERT_EQ(o.status, 0) << o.err;
    // The fit points go through the collecting tool's rule.
    EXPECT_EQ(o.out, "fit 3\nrows 1\ncol0 1 4\nrows 5\ncol0 2 4 4\n") << o.err;
}

TEST(MeasurementCollector, TheAreaStatisticsCountTheFeaturesThatHaveAnArea)
{
    // Rectangles of 10 x 20 and 30 x 40 px and a line: three features, two
    // areas, whose sum is 1400 and whose mean is 700.
    const std::string body = kReadBack
        + "Sub Main()\r\n"
          " Dim r As Long, doc As Long, pts(0 To 7) As Long\r\n"
          " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n"
          " pts(0) = 10: pts(1) = 10: pts(2) = 20: pts(3) = 30: r = VtMeasAdd(MEAS_RECT, 2, pts(0))\r\n"
          " pts(0) = 0: pts(1) = 0: pts(2) = 30: pts(3) = 40: r = VtMeasAdd(MEAS_RECT, 2, pts(0))\r\n"
          " pts(0) = 0: pts(1) = 100: pts(2) = 50: pts(3) = 100: r = VtMeasAdd(MEAS_LENGTH, 2, pts(0))\r\n"
          " r = VtDcSelect(\"Measurements\", \"MDATA_AREA\", 7)\r\n"
          " r = VtDcSelect(\"Measurements\", \"MDATA_AREA\", 6)\r\n"
          " r = VtDcSelect(\"Measurements\", \"MDATA_AREA\", 4)\r\n"
          " r = VtDcSelect(\"Measurements\", \"Feature_Count\", 0)\r\n"
          " r = VtDcUpdate(DC_FETCH)\r\n"
          " ReadBack 4\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", body);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "rows 1\ncol0 1 2\ncol1 1 1400\ncol2 1 700\ncol3 1 3\n") << o.err;
}

TEST(MeasurementCollector, AnEmptiedSetHasNoMeasurementFrame)
{
    // The set of the image is there, its only feature deleted.
    const std::string body = kReadBack
        + "Sub Main()\r\n"
          " Dim r As Long, doc As Long, pts(0 To 7) As Long\r\n"
          " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n"
          " pts(0) = 10: pts(1) = 10: pts(2) = 20: pts(3) = 30: r = VtMeasAdd(MEAS_RECT, 2, pts(0))\r\n"
          " Show \"deleted\", VtMeasDelete(0)\r\n"
          " r = VtDcSelect(\"Measurements\", \"Measurement_Frame\", 0)\r\n"
          " r = VtDcUpdate(DC_FETCH)\r\n"
          " ReadBack 0\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", body);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "deleted 0\nrows 0\n") << o.err;
}

// ---- The handler in the program ----

class CollectorHandler : public meastest::MeasTools {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MeasTools::SetUp());
        vtmsur::tool().Enter(frame, nullptr);
        vtsys::harness::pumpPending();
        ASSERT_EQ(pfx::ActiveImage(frame), image) << "the handler answers for the active image";
    }
    static constexpr int32_t kOutline = static_cast<int32_t>(0xEE645F74u);

    // The outline of listed feature `index` as pairs, with the rows the
    // Sizes request gives for it.
    std::vector<int32_t> outline(int index, LONG* answer = nullptr)
    {
        DataCollectorRequest r {};
        r.code = kOutline;
        r.param = index;
        std::vector<int32_t> points(2 * 32001 + 2, -7);
        r.data = points.data();
        r.valueType = DataCollectorInt32;
        r.rows = 0xFFFF;
        const LONG result = vtmsur::AnswerDataCollector(DataCollectorValues, &r);
        if (answer)
            *answer = result;
        points.resize(r.columns == 2 ? 2u * r.rows : 0u);
        return points;
    }
    LONG values(int32_t code, int16_t subIndex, int32_t param, float* out, uint16_t rows)
    {
        DataCollectorRequest r {};
        r.code = code;
        r.subIndex = subIndex;
        r.param = param;
        r.data = out;
        r.rows = rows;
        r.valueType = DataCollectorSingle;
        return vtmsur::AnswerDataCollector(DataCollectorValues, &r);
    }
};

TEST_F(CollectorHandler, OutlinesOfRectanglesEndWithTheirFirstCornerAndLinesDoNot)
{
    document().Add(vtmsur::kKindRect, {{10, 20}, {50, 80}});
    document().Add(vtmsur::kKindLine, {{1, 2}, {30, 40}});
    EXPECT_EQ(outline(0), (std::vector<int32_t> {10, 20, 50, 20, 50, 80, 10, 80, 10, 20}));
    EXPECT_EQ(outline(1), (std::vector<int32_t> {1, 2, 30, 40}));
    // No such feature: answered, with no points.
    LONG answer = 0;
    EXPECT_TRUE(outline(2, &answer).empty());
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(outline(-1).empty());
}

TEST_F(CollectorHandler, ACircleOutlineHasTwicePointsItsWidthOnTheCircle)
{
    // A circle in the box (100, 100) - (140, 140): 80 points of radius 20
    // around (120, 120), the first again at the end.
    document().Add(vtmsur::kKindCircle, {{100, 100}, {140, 140}});
    const std::vector<int32_t> p = outline(0);
    ASSERT_EQ(p.size(), 2u * 81u);
    EXPECT_EQ(p[0], p[160]);
    EXPECT_EQ(p[1], p[161]);
    for (size_t i = 0; i < p.size(); i += 2) {
        const double dx = p[i] - 120.0, dy = p[i + 1] - 120.0;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 20.0, 0.75) << i / 2;
    }
}

TEST_F(CollectorHandler, ASubIndexPastTheStatisticsIsRefused)
{
    document().Add(vtmsur::kKindLine, {{0, 0}, {30, 40}});
    float v[4] = {-1, -1, -1, -1};
    EXPECT_EQ(values(1, 7, vtmsur::MDATA_LEN, v, 1), 1);
    EXPECT_EQ(v[0], 1.0f) << "one length counted";
    EXPECT_EQ(values(1, 0, vtmsur::MDATA_LEN, v, 1), 1);
    EXPECT_EQ(v[0], 50.0f);
    v[0] = -1;
    EXPECT_EQ(values(1, 8, vtmsur::MDATA_LEN, v, 1), 0);
    EXPECT_EQ(values(1, -1, vtmsur::MDATA_LEN, v, 1), 0);
    EXPECT_EQ(v[0], -1.0f) << "nothing written";
}

} // namespace
