// Macro commands that fill a macro's arrays and strings, run from a BASIC
// macro in a headless batch run: a buffer smaller than the data gets -7,
// nothing is written into it and the program runs on; a buffer of the right
// size gets the data.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using batch_run::dataFolder;
using batch_run::Outcome;
using batch_run::runMacro;

// A grey 8-bit image of 100 x 3 pixels travels widened: a row is 200 bytes
// (100 Integers), the whole image 600 bytes (300 Integers).  The pixel
// values are put first (i Mod 200 at place i) and read back.
TEST(MacroBuffers, aTooSmallArrayGetsMinus7AndNothingAndTheRightSizeGetsTheData)
{
    const Outcome o = runMacro("Pixels",
        "Sub Pixels()\r\n"
        " Dim doc As Long, h As Long, i As Integer, rc As Long, same As Long\r\n"
        " Dim rect(0 To 3) As Long\r\n"
        " Dim small(0 To 9) As Integer, row(0 To 99) As Integer, area(0 To 299) As Integer\r\n"
        " Dim back(0 To 299) As Integer, big(0 To 149) As Integer\r\n"
        " doc = VtWsCreate(100, 3, 72, IMC_GRAY)\r\n"
        " rect(0) = 0: rect(1) = 0: rect(2) = 99: rect(3) = 2\r\n"
        " For i = 0 To 299: area(i) = i Mod 200: Next i\r\n"
        " For i = 0 To 9: small(i) = 7: Next i\r\n"
        " Show \"put-small\", VtDocPutArea(doc, rect(0), small(0), 2)\r\n"
        " Show \"put\", VtDocPutArea(doc, rect(0), area(0), 2)\r\n"
        " Show \"area-small\", VtDocGetArea(doc, rect(0), small(0), 1)\r\n"
        " Show \"area-half\", VtDocGetArea(doc, rect(0), big(0), 1)\r\n"
        " Show \"area-late\", VtDocGetArea(doc, rect(0), back(1), 1)\r\n"
        " Show \"area\", VtDocGetArea(doc, rect(0), back(0), 1)\r\n"
        " same = 0\r\n"
        " For i = 0 To 299\r\n"
        "  If back(i) = i Mod 200 Then same = same + 1\r\n"
        " Next i\r\n"
        " Show \"area-same\", same\r\n"
        " Show \"open-shortrect\", VtDocOpenVri(doc, 1, rect(2))\r\n"
        " Show \"area-shortrect\", VtDocGetArea(doc, rect(1), back(0), 1)\r\n"
        " h = VtDocOpenVri(doc, 1, rect(0))\r\n"
        " Show \"line-small\", VtDocGetLine(h, 1, small(0))\r\n"
        " Show \"line-late\", VtDocGetLine(h, 1, row(50))\r\n"
        " Show \"line\", VtDocGetLine(h, 1, row(0))\r\n"
        " same = 0\r\n"
        " For i = 0 To 99\r\n"
        "  If row(i) = (100 + i) Mod 200 Then same = same + 1\r\n"
        " Next i\r\n"
        " Show \"line-same\", same\r\n"
        " Show \"putline-small\", VtDocPutLine(h, 1, small(0), 0)\r\n"
        " rc = VtDocCloseVri(h)\r\n"
        " same = 0\r\n"
        " For i = 0 To 9\r\n"
        "  If small(i) = 7 Then same = same + 1\r\n"
        " Next i\r\n"
        " Show \"small-untouched\", same\r\n"
        " Print \"running\"\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "put-small -7\n"
        "put 0\n"
        "area-small -7\n"
        "area-half -7\n"
        "area-late -7\n"
        "area 0\n"
        "area-same 300\n"
        "open-shortrect -7\n"
        "area-shortrect -7\n"
        "line-small -7\n"
        "line-late -7\n"
        "line 0\n"
        "line-same 100\n"
        "putline-small -7\n"
        "small-untouched 10\n"
        "running\n")
        << o.err;
}

// The point list: four Longs hold two points.  A text of three points is
// refused whole and leaves the array as it was; VtMorePts cannot add past
// the array given to VtListPts either.
TEST(MacroBuffers, thePointListRefusesPointsThatDoNotFitTheArray)
{
    const Outcome o = runMacro("Points",
        "Sub Points()\r\n"
        " Dim p(0 To 3) As Long, q(0 To 9) As Long, i As Integer, kept As Long\r\n"
        " For i = 0 To 3: p(i) = -1: Next i\r\n"
        " Show \"three\", VtListPts(p(0), \"1 2 3 4 5 6\")\r\n"
        " kept = 0\r\n"
        " For i = 0 To 3\r\n"
        "  If p(i) = -1 Then kept = kept + 1\r\n"
        " Next i\r\n"
        " Show \"kept\", kept\r\n"
        " Show \"late\", VtListPts(p(1), \"1 2 3 4\")\r\n"
        " Show \"two\", VtListPts(p(0), \"1 2 3 4\")\r\n"
        " Show \"values\", p(0) * 1000 + p(1) * 100 + p(2) * 10 + p(3)\r\n"
        " Show \"more\", VtMorePts(\"5 6\")\r\n"
        " Show \"pending\", VtListPts(p(0), \"1 2 3 4 9 \")\r\n"
        " Show \"q\", VtListPts(q(0), \"1 2 3 4 5 6\")\r\n"
        " Show \"q-more\", VtMorePts(\"7 8\")\r\n"
        " Show \"q4\", q(6) * 10 + q(7)\r\n"
        " Print \"running\"\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "three -7\n"
        "kept 4\n"
        "late -7\n"
        "two 2\n"
        "values 1234\n"
        "more -7\n"
        "pending -7\n"
        "q 3\n"
        "q-more 4\n"
        "q4 78\n"
        "running\n")
        << o.err;
}

// The recorded form of an outline: VtListPts fills the global Pts records
// from Pts(0) on and VtMorePts extends them in later calls, as the records
// lie one after the other.  A list begun on a local array of a Sub that has
// ended is extended without harm (the array lives on unseen), and one begun
// on a plain variable has no room for more.
TEST(MacroBuffers, thePointListFillsTheRecordsOfPtsAcrossCalls)
{
    const Outcome o = runMacro("Points",
        "Sub Begin()\r\n"
        " Dim gone(0 To 3) As Long\r\n"
        " Show \"local\", VtListPts(gone(0), \"1 2\")\r\n"
        "End Sub\r\n"
        "Sub Points()\r\n"
        " Dim one As Long\r\n"
        " Show \"list\", VtListPts(Pts(0), \"10 20 30 40 \")\r\n"
        " Show \"more\", VtMorePts(\"50 60 70 80\")\r\n"
        " Show \"pts\", Pts(0).x + Pts(1).y + Pts(2).x + Pts(3).y\r\n"
        " Show \"last\", Pts(3).x * 100 + Pts(3).y\r\n"
        " Begin\r\n"
        " Show \"local-more\", VtMorePts(\"3 4\")\r\n"
        " Show \"one\", VtListPts(one, \"1 \")\r\n"
        " Show \"one-more\", VtMorePts(\"2 3 4\")\r\n"
        " Print \"running\"\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "list 2\n"
        "more 4\n"
        "pts 180\n"
        "last 7080\n"
        "local 1\n"
        "local-more 2\n"
        "one 0\n"
        "one-more -7\n"
        "running\n")
        << o.err;
}

// Texts: "img###.tif" and 7 give "img007.tif" (10 characters and a NUL).
// A string holds its length and the terminator behind it: an empty String
// variable, a String of 9 blanks and a String * 9 are too small; 10 blanks
// and a String * 10 hold it.  The same for a text a request brings (the caption), a 16-bit value a
// request brings and a value the library writes itself.
TEST(MacroBuffers, textsAndValuesThatDoNotFitTheVariableGetMinus7)
{
    const Outcome o = runMacro("Texts",
        "Sub Texts()\r\n"
        " Dim s As String, f9 As String * 9, f10 As String * 10, c As String * 255\r\n"
        " Dim b As Byte, n As Integer, doc As Long\r\n"
        " Show \"empty\", VtStAutoName(\"img###.tif\", 7, s)\r\n"
        " Print \"empty-is [\" & s & \"]\"\r\n"
        " s = Space$(9)\r\n"
        " Show \"nine\", VtStAutoName(\"img###.tif\", 7, s)\r\n"
        " Print \"nine-is [\" & s & \"]\"\r\n"
        " Show \"fixed9\", VtStAutoName(\"img###.tif\", 7, f9)\r\n"
        " s = Space$(10)\r\n"
        " Show \"ten\", VtStAutoName(\"img###.tif\", 7, s)\r\n"
        " Print \"ten-is [\" & s & \"]\"\r\n"
        " Show \"fixed10\", VtStAutoName(\"img###.tif\", 7, f10)\r\n"
        " Print \"fixed10-is [\" & f10 & \"]\"\r\n"
        " s = \"\"\r\n"
        " Show \"caption-empty\", VtAppGet(11, 0, s)\r\n"
        " Show \"caption\", VtAppGet(11, 0, c)\r\n"
        " Show \"caption-long\", Abs(Len(RTrim$(Left$(c, InStr(c, Chr$(0)) - 1))) > 0)\r\n"
        " Show \"paste-byte\", VtAppGet(50, 0, b)\r\n"
        " Show \"paste-integer\", VtAppGet(50, 0, n)\r\n"
        " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
        " Show \"docid-byte\", VtDocGet(1, -3, b)\r\n"
        " Show \"docid\", VtDocGet(1, -3, n)\r\n"
        " Show \"docid-same\", Abs(n = doc)\r\n"
        " Print \"running\"\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "empty -7\n"
        "empty-is []\n"
        "nine -7\n"
        "nine-is [         ]\n"
        "fixed9 -7\n"
        "ten 0\n"
        "ten-is [img007.tif]\n"
        "fixed10 0\n"
        "fixed10-is [img007.tif]\n"
        "caption-empty -7\n"
        "caption 0\n"
        "caption-long 1\n"
        "paste-byte -7\n"
        "paste-integer 0\n"
        "docid-byte -7\n"
        "docid 0\n"
        "docid-same 1\n"
        "running\n")
        << o.err;
}

// More commands that write into a variable or array of the macro, each
// with a buffer one size too small (-7, the variable unchanged) and one
// that holds the data.  The prompts answer without a dialog headless: OK
// with the initial value.
TEST(MacroBuffers, everyCommandThatFillsAVariableChecksItsSize)
{
    const std::string folder = dataFolder();
    const Outcome o = runMacro("Variables",
        "Sub Variables()\r\n"
        " Dim b As Byte, n As Integer, l As Long, g As Single, x As Double, doc As Long\r\n"
        " Dim s As String, f3 As String * 3, f32 As String * 32, f260 As String * 260\r\n"
        " Dim two(0 To 1) As Long, four(0 To 3) As Long, box(0 To 3) As Long\r\n"
        " b = 9: n = 9\r\n"
        " Show \"getint-byte\", VtStGetInt(\"p\", b, 5, 0, 10): Show \"b\", b\r\n"
        " Show \"getint\", VtStGetInt(\"p\", n, 5, 0, 10): Show \"n\", n\r\n"
        " n = 9\r\n"
        " Show \"getlong-integer\", VtStGetLong(\"p\", n, 5, 0, 10): Show \"n\", n\r\n"
        " Show \"getlong\", VtStGetLong(\"p\", l, 6, 0, 10): Show \"l\", l\r\n"
        " Show \"getdouble-single\", VtStGetDouble(\"p\", g, 1.5, 0, 10, 1)\r\n"
        " Show \"getdouble\", VtStGetDouble(\"p\", x, 1.5, 0, 10, 1): Show \"x10\", x * 10\r\n"
        " s = Space$(5)\r\n"
        " Show \"getstring-short\", VtStGetString(\"p\", s, 20)\r\n"
        " s = Space$(20)\r\n"
        " Show \"getstring\", VtStGetString(\"p\", s, 20)\r\n"
        " Show \"trackget-two\", VtTrackGet(two(0), 3)\r\n"
        " Show \"trackget\", VtTrackGet(four(0), 3)\r\n"
        " n = 0\r\n"
        " Show \"window-integer\", VtAppGet(4, 0, n): Show \"n\", n\r\n"
        " Show \"window\", VtAppGet(4, 0, l)\r\n"
        " s = \"\"\r\n"
        " Show \"system-empty\", VtAppGet(13, 0, s)\r\n"
        " Show \"system\", VtAppGet(13, 0, f260)\r\n"
        " s = \"\"\r\n"
        " Show \"search-empty\", VtStSearchDir(\""
            + folder
            + "\", \"Variables.vtm\", 0, s)\r\n"
              " Show \"search\", VtStSearchDir(\""
            + folder
            + "\", \"Variables.vtm\", 0, f260)\r\n"
              " Print \"found \" & Right$(Left$(f260, InStr(f260, Chr$(0)) - 1), 13)\r\n"
              " doc = VtWsCreate(20, 10, 72, IMC_GRAY)\r\n"
              " Show \"rename\", VtWsChangeDescription(27, \"alpha\")\r\n"
              " Show \"getid-byte\", VtWsGetId(\"alpha\", b)\r\n"
              " Show \"getid\", VtWsGetId(\"alpha\", n): Show \"same\", Abs(n = doc)\r\n"
              " Show \"title-short\", VtAppWindow(f3, l, 0)\r\n"
              " Show \"title\", VtAppWindow(f32, l, 0)\r\n"
              " Show \"docid-integer\", VtAppWindow(f32, n, 1)\r\n"
              " Show \"setstr\", VtDocSetPropStr(-3, 10, 0, \"hello world\")\r\n"
              " Show \"getstr-short\", VtDocGetPropStr(-3, 10, 0, f3)\r\n"
              " Show \"getstr\", VtDocGetPropStr(-3, 10, 0, f32)\r\n"
              " Print \"[\" & Left$(f32, InStr(f32, Chr$(0)) - 1) & \"]\"\r\n"
              " Show \"setdbl\", VtDocSetPropDbl(-3, 2, 0, 2.5)\r\n"
              " Show \"getdbl-single\", VtDocGetPropDbl(-3, 2, 0, g)\r\n"
              " Show \"getdbl\", VtDocGetPropDbl(-3, 2, 0, x): Show \"x10\", x * 10\r\n"
              " Show \"getlong-integer\", VtDocGetPropLong(-3, 2, 0, n)\r\n"
              " box(0) = 2: box(1) = 3: box(2) = 11: box(3) = 7\r\n"
              " Show \"box-short\", VtAoiCreateBox(two(0))\r\n"
              " Show \"box\", VtAoiCreateBox(box(0))\r\n"
              " two(0) = -1: two(1) = -1\r\n"
              " Show \"aoirect-short\", VtAoiGet(101, 0, two(0)): Show \"two\", two(0) + two(1)\r\n"
              " Show \"aoirect\", VtAoiGet(101, 0, four(0))\r\n"
              " Show \"corner\", four(0) * 100 + four(1)\r\n"
              " Show \"aoicount-byte\", VtAoiGet(100, 0, b)\r\n"
              " Print \"running\"\r\n"
              "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "getint-byte -7\nb 9\n"
        "getint 1\nn 5\n"
        "getlong-integer -7\nn 9\n"
        "getlong 1\nl 6\n"
        "getdouble-single -7\n"
        "getdouble 1\nx10 15\n"
        "getstring-short -7\n"
        "getstring 1\n"
        "trackget-two -7\n"
        "trackget 0\n"
        "window-integer -7\nn 0\n"
        "window 0\n"
        "system-empty -7\n"
        "system 0\n"
        "search-empty -7\n"
        "search 1\n"
        "found Variables.vtm\n"
        "rename 0\n"
        "getid-byte -7\n"
        "getid 0\nsame 1\n"
        "title-short -7\n"
        "title 0\n"
        "docid-integer -7\n"
        "setstr 0\n"
        "getstr-short -7\n"
        "getstr 0\n"
        "[hello world]\n"
        "setdbl 0\n"
        "getdbl-single -7\n"
        "getdbl 0\nx10 25\n"
        "getlong-integer -7\n"
        "box-short -7\n"
        "box 0\n"
        "aoirect-short -7\ntwo -2\n"
        "aoirect 0\n"
        "corner 203\n"
        "aoicount-byte -7\n"
        "running\n")
        << o.err;
}

} // namespace
