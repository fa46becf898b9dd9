// The measurement tool as a source of the data collector, from BASIC
// macros run headless: the collector takes the features' lengths, their
// number, their mean and their names from the tool's handler; fit points
// are counted among the features but listed only while they are shown.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
