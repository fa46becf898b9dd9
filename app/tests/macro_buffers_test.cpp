// Macro commands that fill a macro's arrays and strings, run from a BASIC
// macro in a headless batch run: a buffer smaller than the data gets -7,
// nothing is written into it and the program runs on; a buffer of the right
// size gets the data.  And the commands of image documents and settings
// that answer with names, frame ranges and the paste options.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using batch_run::dataFolder;
using batch_run::Outcome;
using batch_run::runProgram;
using batch_run::writeText;

// Each line of the macro's output is "label value".
constexpr const char* kHelpers = "Sub Show(ByVal label As String, ByVal v As Long)\r\n"
                                 " Print label & \" \" & CStr(v)\r\n"
                                 "End Sub\r\n";

Outcome runMacro(const std::string& name, const std::string& body)
{
    const std::string script = dataFolder() + name + ".vtm";
    writeText(script, std::string(kHelpers) + body);
    return runProgram({"--headless", "-S", script, "-M", name});
}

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
        " Show \"search-empty\", VtStSearchDir(\"" + folder + "\", \"Variables.vtm\", 0, s)\r\n"
        " Show \"search\", VtStSearchDir(\"" + folder + "\", \"Variables.vtm\", 0, f260)\r\n"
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

// The paste options: 50 blend preview, 51 blend apply, 52 apply type (0 to
// 2), 53 source percent (0 to 100); a value outside its range is refused
// with -7 and changes nothing; other attributes are unknown (-5).
TEST(MacroSettings, thePasteOptionsAreSetAndReadBack)
{
    const Outcome o = runMacro("Paste",
        "Sub Paste()\r\n"
        " Dim v As Integer\r\n"
        " Show \"set50\", VtAppSet(50, 0)\r\n"
        " Show \"set51\", VtAppSet(51, 0)\r\n"
        " Show \"set52\", VtAppSet(52, 2)\r\n"
        " Show \"set53\", VtAppSet(53, 40)\r\n"
        " Show \"get50\", VtAppGet(50, 0, v): Show \"v50\", v\r\n"
        " Show \"get51\", VtAppGet(51, 0, v): Show \"v51\", v\r\n"
        " Show \"get52\", VtAppGet(52, 0, v): Show \"v52\", v\r\n"
        " Show \"get53\", VtAppGet(53, 0, v): Show \"v53\", v\r\n"
        " Show \"set52-3\", VtAppSet(52, 3)\r\n"
        " Show \"set53-101\", VtAppSet(53, 101)\r\n"
        " Show \"set53-neg\", VtAppSet(53, -1)\r\n"
        " Show \"get52\", VtAppGet(52, 0, v): Show \"v52\", v\r\n"
        " Show \"get53\", VtAppGet(53, 0, v): Show \"v53\", v\r\n"
        " Show \"set50-1\", VtAppSet(50, 1)\r\n"
        " Show \"get50\", VtAppGet(50, 0, v): Show \"v50\", v\r\n"
        " Show \"set49\", VtAppSet(49, 0)\r\n"
        " Show \"set58\", VtAppSet(58, 0)\r\n"
        " Show \"get58\", VtAppGet(58, 0, v)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "set50 0\nset51 0\nset52 0\nset53 0\n"
        "get50 0\nv50 0\nget51 0\nv51 0\nget52 0\nv52 2\nget53 0\nv53 40\n"
        "set52-3 -7\nset53-101 -7\nset53-neg -7\n"
        "get52 0\nv52 2\nget53 0\nv53 40\n"
        "set50-1 0\nget50 0\nv50 1\n"
        "set49 -5\nset58 -5\nget58 -5\n")
        << o.err;
}

// VtWsGetName: mode 0 the window's name (as VtWsChangeDescription 27 set
// it), of a document id or of the active window (-3); a buffer too small
// for it gets -7; an unknown document -6, an unknown mode -7.  VtWsGetId
// finds the id by the name.
TEST(MacroWorkspace, getNameAnswersTheWindowsName)
{
    const Outcome o = runMacro("Names",
        "Sub Names()\r\n"
        " Dim doc As Long, other As Long, s As String * 64, t As String * 3, id As Integer\r\n"
        " Show \"noimage\", VtWsGetName(-3, s, 0)\r\n"
        " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
        " Show \"rename\", VtWsChangeDescription(27, \"alpha\")\r\n"
        " other = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
        " Show \"rename2\", VtWsChangeDescription(27, \"beta gamma\")\r\n"
        " Show \"byid\", VtWsGetName(doc, s, 0)\r\n"
        " Print \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
        " Show \"active\", VtWsGetName(-3, s, 0)\r\n"
        " Print \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
        " Show \"small\", VtWsGetName(doc, t, 0)\r\n"
        " Show \"unknown\", VtWsGetName(999, s, 0)\r\n"
        " Show \"badmode\", VtWsGetName(doc, s, 7)\r\n"
        " Show \"file\", VtWsGetName(doc, s, 1)\r\n"
        " Print \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
        " Show \"getid\", VtWsGetId(\"beta gamma\", id)\r\n"
        " Show \"idsame\", Abs(id = other)\r\n"
        " Show \"getid-none\", VtWsGetId(\"delta\", id)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "noimage -6\n"
        "rename 0\nrename2 0\n"
        "byid 0\n[alpha]\n"
        "active 0\n[beta gamma]\n"
        "small -7\nunknown -6\nbadmode -7\n"
        "file 0\n[]\n"
        "getid 0\nidsame 1\ngetid-none -6\n")
        << o.err;
}

// VtWsSelectFrames sets the working frame range of the active sequence:
// a property written to the range (frame selector -2) reaches frames 1 and
// 2 only.  Ranges outside the five frames are refused with -8, without an
// image -6; first -1 switches the range off.
TEST(MacroWorkspace, selectFramesSetsTheWorkingRange)
{
    const Outcome o = runMacro("Frames",
        "Sub Frames()\r\n"
        " Dim doc As Long, f As Long, z As Double, marks As String\r\n"
        " Show \"noimage\", VtWsSelectFrames(0, 1)\r\n"
        " doc = VtWsCreateEx(8, 8, 72, IMC_GRAY, 5)\r\n"
        " Show \"select\", VtWsSelectFrames(1, 2)\r\n"
        " Show \"beyond\", VtWsSelectFrames(4, 3)\r\n"
        " Show \"outside\", VtWsSelectFrames(5, 1)\r\n"
        " Show \"negative\", VtWsSelectFrames(-2, 1)\r\n"
        " Show \"empty\", VtWsSelectFrames(0, 0)\r\n"
        " Show \"write\", VtDocSetPropDbl(-3, DOCPROP_ZPOSITION, -2, 2.5)\r\n"
        " marks = \"\"\r\n"
        " For f = 0 To 4\r\n"
        "  z = 0\r\n"
        "  If VtDocGetPropDbl(-3, DOCPROP_ZPOSITION, f, z) = 0 And z = 2.5 Then marks = marks & \"x\" Else marks = marks & \"-\"\r\n"
        " Next f\r\n"
        " Print \"range \" & marks\r\n"
        " Show \"tolast\", VtWsSelectFrames(3, -1)\r\n"
        " Show \"write\", VtDocSetPropDbl(-3, DOCPROP_ZPOSITION, -2, 7.5)\r\n"
        " marks = \"\"\r\n"
        " For f = 0 To 4\r\n"
        "  z = 0\r\n"
        "  If VtDocGetPropDbl(-3, DOCPROP_ZPOSITION, f, z) = 0 And z = 7.5 Then marks = marks & \"x\" Else marks = marks & \"-\"\r\n"
        " Next f\r\n"
        " Print \"range \" & marks\r\n"
        " Show \"off\", VtWsSelectFrames(-1, 0)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "noimage -6\n"
        "select 0\nbeyond -8\noutside -8\nnegative -8\nempty -8\n"
        "write 0\nrange -xx--\n"
        "tolast 0\nwrite 0\nrange ---xx\n"
        "off 0\n")
        << o.err;
}

// Frame editing of a sequence of five frames whose Z positions are 0, 10,
// 20, 30, 40: a frame that is no longer there has no position ("-").
constexpr const char* kFrameMarks = "Function Marks() As String\r\n"
                                    " Dim f As Long, z As Double, m As String\r\n"
                                    " For f = 0 To 5\r\n"
                                    "  z = -1\r\n"
                                    "  If VtDocGetPropDbl(-3, DOCPROP_ZPOSITION, f, z) = 0 Then m = m & CStr(z) & \" \" Else m = m & \"- \"\r\n"
                                    " Next f\r\n"
                                    " Marks = m\r\n"
                                    "End Function\r\n"
                                    "Sub Five()\r\n"
                                    " Dim doc As Long, f As Long, rc As Long\r\n"
                                    " doc = VtWsCreateEx(8, 8, 72, IMC_GRAY, 5)\r\n"
                                    " For f = 0 To 4\r\n"
                                    "  rc = VtDocSetPropDbl(-3, DOCPROP_ZPOSITION, f, f * 10)\r\n"
                                    " Next f\r\n"
                                    "End Sub\r\n";

// VtWsDeleteFrames takes frames out of the sequence (count -1: to the
// last) and the undo puts them back; frames outside it are refused with
// -8, without an image -6.
TEST(MacroWorkspace, deleteFramesTakesFramesOut)
{
    std::string macro = kFrameMarks;
    macro.append("Sub Deleting()\r\n"
              " Show \"noimage\", VtWsDeleteFrames(0, 1)\r\n"
              " Five\r\n"
              " Print Marks()\r\n"
              " Show \"outside\", VtWsDeleteFrames(5, 1)\r\n"
              " Show \"toomany\", VtWsDeleteFrames(3, 3)\r\n"
              " Show \"negative\", VtWsDeleteFrames(-2, 1)\r\n"
              " Show \"none\", VtWsDeleteFrames(1, 0)\r\n"
              " Print Marks()\r\n"
              " Show \"delete\", VtWsDeleteFrames(1, 2)\r\n"
              " Print Marks()\r\n"
              " Show \"undo\", VtWsUndo(0)\r\n"
              " Print Marks()\r\n"
              " Show \"again\", VtWsDeleteFrames(1, 2)\r\n"
              " Print Marks()\r\n"
              " Show \"tolast\", VtWsDeleteFrames(1, -1)\r\n"
              " Print Marks()\r\n"
              "End Sub\r\n");
    const Outcome o = runMacro("Deleting", macro);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "noimage -6\n"
        "0 10 20 30 40 - \n"
        "outside -8\ntoomany -8\nnegative -8\nnone -8\n"
        "0 10 20 30 40 - \n"
        "delete 0\n"
        "0 30 40 - - - \n"
        "undo 0\n"
        "0 10 20 30 40 - \n"
        "again 0\n"
        "0 30 40 - - - \n"
        "tolast 0\n"
        "0 - - - - - \n")
        << o.err;
}

// VtWsSubSampleFrames opens a new window with every interval-th frame of
// the working range from its frame start on; a start outside the range or
// an interval below 2 is refused with -8.
TEST(MacroWorkspace, subSampleFramesMakesANewSequence)
{
    std::string macro = kFrameMarks;
    macro.append("Sub Sampling()\r\n"
              " Dim doc As Long, id As Integer\r\n"
              " Show \"noimage\", VtWsSubSampleFrames(0, 2)\r\n"
              " Five\r\n"
              " Show \"interval1\", VtWsSubSampleFrames(0, 1)\r\n"
              " Show \"startout\", VtWsSubSampleFrames(5, 2)\r\n"
              " Show \"all\", VtWsSubSampleFrames(0, 2)\r\n"
              " Print Marks()\r\n"
              " Show \"back\", VtAppSelectDoc(DOCSEL_PREVID) >= 0\r\n"
              " Print Marks()\r\n"
              " Show \"range\", VtWsSelectFrames(1, 4)\r\n"
              " Show \"ranged\", VtWsSubSampleFrames(1, 2)\r\n"
              " Print Marks()\r\n"
              "End Sub\r\n");
    const Outcome o = runMacro("Sampling", macro);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "noimage -6\n"
        "interval1 -8\nstartout -8\n"
        "all 0\n"
        "0 20 40 - - - \n"
        "back -1\n"
        "0 10 20 30 40 - \n"
        "range 0\n"
        "ranged 0\n"
        "20 40 - - - - \n")
        << o.err;
}

// The ruler statements the view records replay: shown or hidden, units 0
// (cm), 1 (inch) or 2 (pixels); other units -7, no image -6.
TEST(MacroWorkspace, rulerStatementsReplay)
{
    const Outcome o = runMacro("Rulers",
        "Sub Rulers()\r\n"
        " Dim doc As Long\r\n"
        " Show \"noimage\", VtWsRulerShow(1)\r\n"
        " Show \"noimage-type\", VtWsRulerType(1)\r\n"
        " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
        " Show \"show\", VtWsRulerShow(1)\r\n"
        " Show \"pixels\", VtWsRulerType(2)\r\n"
        " Show \"three\", VtWsRulerType(3)\r\n"
        " Show \"negative\", VtWsRulerType(-1)\r\n"
        " Show \"hide\", VtWsRulerShow(0)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "noimage -6\nnoimage-type -6\nshow 0\npixels 0\nthree -7\nnegative -7\nhide 0\n") << o.err;
}

} // namespace
