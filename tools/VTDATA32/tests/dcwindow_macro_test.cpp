// VtDcShow and VtDcSet(DC_AUTO, ...) from BASIC macros run headless: good,
// too small, too large and wrong arguments, each case a macro of its own.
// Automatic collection is seen through Count/Size, whose every count hands
// its one object to the collector while automatic collection is on.
#include "count_macro.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

namespace dcwindowmacro {
namespace {

// CountNew: a new 16 x 16 image with one object of 4 x 4 pixels, counted.
// CountAgain: the active image counted again.  Rows: the table's rows.
const std::string kHead = collectortest::kCountAboveHundred
    + "Sub CountAgain()\r\n"
      " Dim r As Long\r\n"
      " r = CountAboveHundred()\r\n"
      "End Sub\r\n"
      "Sub CountNew()\r\n"
      " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
      " Dim row(0 To 15) As Integer, doc As Long\r\n"
      " doc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
      " whole(2) = 16: whole(3) = 16\r\n"
      " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
      " For y = 0 To 15\r\n"
      "  For x = 0 To 15\r\n"
      "   row(x) = 0\r\n"
      "   If x > 3 And x < 8 And y > 3 And y < 8 Then row(x) = 200\r\n"
      "  Next x\r\n"
      "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(h)\r\n"
      " CountAgain\r\n"
      "End Sub\r\n"
      "Function Rows() As Long\r\n"
      " Dim n As Long, r As Long\r\n"
      " r = VtDcGet(100, -1, n)\r\n"
      " Rows = n\r\n"
      "End Function\r\n";

// The area of Count/Size as the one column.
const std::string kPrelude = " Dim r As Long\r\n"
                             " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
                             " r = VtDcSelect(\"Count_Size\", \"BLBM_AREA\", 0)\r\n";

TEST(DcWindowMacro, ShowAndAutomaticCollectionWithGoodTooSmallAndWrongArguments)
{
    const macro_cases::Case cases[] = {
        // VtDcShow: without a screen there is no window; every page answers
        // 0 and the collector works on.
        {"ShowPages",
            " Print \"r \" & VtDcShow(1): Print \"r \" & VtDcShow(3): Print \"r \" & VtDcShow(5)\r\n"
            " Print \"r \" & VtDcShow(0): Print \"r \" & VtDcShow(9): Print \"r \" & VtDcShow(-1)\r\n"
            " Print \"r \" & VtDcShow(32767)\r\n"
            " r = VtDcSet(DC_AUTO, 1): Call CountNew: Print \"rows \" & Rows()\r\n",
            0, "r 0\nr 0\nr 0\nr 0\nr 0\nr 0\nr 0\nrows 1\n", ""},
        {"ShowText", " Print \"r \" & VtDcShow(\"x\")\r\n", 3, "", "Type mismatch"},
        {"ShowNoPage", " Print \"r \" & VtDcShow()\r\n", 3, "", "Argument not optional"},
        // DC_AUTO 1: every count appends a block.
        {"AutoAppends",
            " Print \"r \" & VtDcSet(DC_AUTO, 1): Call CountNew: Call CountAgain: Print \"rows \" & Rows()\r\n"
            " Call CountNew: Print \"rows \" & Rows()\r\n",
            0, "r 0\nrows 2\nrows 3\n", ""},
        // DC_AUTO 2: conditional update; the same block again from the same
        // image is dropped, another image's is kept.
        {"AutoConditional",
            " Print \"r \" & VtDcSet(DC_AUTO, 2): Call CountNew: Call CountAgain: Print \"rows \" & Rows()\r\n"
            " Call CountNew: Print \"rows \" & Rows()\r\n",
            0, "r 0\nrows 1\nrows 2\n", ""},
        // Off, and every value other than 1 and 2 is off.
        {"AutoOff", " Print \"r \" & VtDcSet(DC_AUTO, 0): Call CountNew: Print \"rows \" & Rows()\r\n", 0,
            "r 0\nrows 0\n", ""},
        {"AutoOnThenOff",
            " r = VtDcSet(DC_AUTO, 1): Call CountNew: Print \"r \" & VtDcSet(DC_AUTO, 0): Call CountNew: Print \"rows "
            "\" & "
            "Rows()\r\n",
            0, "r 0\nrows 1\n", ""},
        {"AutoBelow",
            " r = VtDcSet(DC_AUTO, 1): Print \"r \" & VtDcSet(DC_AUTO, -1): Call CountNew: Print \"rows \" & "
            "Rows()\r\n",
            0, "r 0\nrows 0\n", ""},
        {"AutoAbove",
            " r = VtDcSet(DC_AUTO, 1): Print \"r \" & VtDcSet(DC_AUTO, 3): Call CountNew: Print \"rows \" & Rows()\r\n",
            0, "r 0\nrows 0\n", ""},
        // The collect mode stays when automatic collection goes off: on
        // again with 1 it appends.
        {"AutoModeAfterOff",
            " r = VtDcSet(DC_AUTO, 2): r = VtDcSet(DC_AUTO, 0): r = VtDcSet(DC_AUTO, 1)\r\n"
            " Call CountNew: Call CountAgain: Print \"rows \" & Rows()\r\n",
            0, "rows 2\n", ""},
        {"AutoNoValue", " Print \"r \" & VtDcSet(DC_AUTO)\r\n", 3, "", "Argument not optional"},
        {"AutoText", " Print \"r \" & VtDcSet(DC_AUTO, \"on\")\r\n", 3, "", "Type mismatch"},
    };
    macro_cases::expectCases(cases, kHead, kPrelude);
}

} // namespace
} // namespace dcwindowmacro
