// The contrast tool's commands from BASIC macros run headless through the
// program: good, too-small and wrong arguments, with and without an
// image, what each answers, what it says on the error output and the
// display table it leaves.  The tables a curve gives are worked out by
// numpy (numpy.interp through the curve's points, rounded half up).
#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace luttest {
namespace {

const char* kHelpers = "Sub Table()\r\n"
                       " Dim t(0 To 383) As Integer, r As Long, i As Integer, s As String, v As Long\r\n"
                       " r = VtLutData(1, t(0))\r\n"
                       " s = \"table \" & CStr(r) & \":\"\r\n"
                       " For i = 0 To 127\r\n"
                       "  v = CLng(t(i)) And 65535\r\n"
                       "  s = s & \" \" & CStr(v Mod 256) & \" \" & CStr(v \\ 256)\r\n"
                       " Next i\r\n"
                       " Print s\r\n"
                       "End Sub\r\n"
                       "Sub Say(ByVal label As String, ByVal r As Long)\r\n"
                       " Print label & \" \" & CStr(r)\r\n"
                       "End Sub\r\n"
                       "Sub Img(ByVal t As Integer)\r\n"
                       " Dim doc As Long\r\n"
                       " doc = VtWsCreate(16, 12, 72, t)\r\n"
                       "End Sub\r\n";

// Gives what a numpy program prints, without its line end, so that a caller can set it inside an
// expected line and add its own "\n".
std::string numpyLine(const std::string& program)
{
    // The process id keeps test processes that run at the same time from overwriting each other's
    // script.
    const std::string path = "/tmp/lut_macro_oracle_" + std::to_string(getpid()) + ".py";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python opens it.
    std::ofstream(path) << "import numpy as np\n" << program;
    int status = 0;
    // Python's error output is dropped, so a warning cannot get into the expected text.
    std::string out = batch_run::capture("/usr/bin/python3 " + path + " 2>/dev/null", status);
    std::remove(path.c_str());
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Tries the same interpreter path as numpyLine, so a yes here holds for the scripts run there. A
// missing python3 and a missing numpy both give a status other than 0.
bool haveNumpy()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

// "table 0: ..." for the 256 levels numpy prints.
std::string tableLine(const std::string& levelsProgram)
{
    // The program must leave the 256 levels in t and end with a line break, because the print is
    // appended as the next line. The int(v) turns numpy's 100.0 into 100, the form CStr prints.
    // The 0 in the prefix is VtLutData's answer, so a table that could not be fetched fails the
    // comparison too.
    return "table 0: " + numpyLine(levelsProgram + "print(' '.join(str(int(v)) for v in t))\n");
}

// One macro run and what it must give. The lines go into the body of Main, so each must end in
// \r\n. They may use r and i, which Main declares, but not declare them again.
struct Case {
    const char* name;
    std::string lines;
    std::string out; // the whole output, a line each
    const char* err; // a part of the error output, or ""
};

// Runs each case as a macro of its own. The checks are EXPECTs, so one failing case does not stop
// those after it, and the trace names the case that failed.
void expectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const batch_run::Outcome o = batch_run::runMacro("Main",
            std::string(kHelpers) + "Sub Main()\r\n" + " Dim r As Long, i As Integer\r\n" + c.lines + "End Sub\r\n");
        // A command that refuses its arguments still leaves status 0: the refusal is an answer
        // such as -7 that the macro prints, not a failure of the macro.
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.out) << o.err;
        // An empty err is found in any text, so such a case says nothing about the error output;
        // it does not require it to be empty.
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
}

// The line break at the end is needed, as tableLine appends its print straight after it.
const char* kIdentity = "t = np.arange(256)\n";

// Without an image the commands that change, load, save or apply answer -5, VtLutData answers -6,
// and VtLutShow still answers 0 for both showing and hiding.
TEST(LutMacro, EveryCommandButShowNeedsAnImage)
{
    expectCases({
        {"VtLutApply", " Say \"r\", VtLutApply()\r\n", "r -5\n", "VtLutApply: no image window is open (-5)"},
        {"VtLutSetAttr", " Say \"r\", VtLutSetAttr(LUT_CONTRAST, 50)\r\n", "r -5\n", "VtLutSetAttr: no image"},
        {"VtLutSetControl", " Lut(0) = 10\r\n Say \"r\", VtLutSetControl(LUT_HISHAD, Lut(0), 1)\r\n", "r -5\n",
            "VtLutSetControl: no image"},
        {"VtLutReset", " Say \"r\", VtLutReset(4, 7)\r\n", "r -5\n", "VtLutReset: no image"},
        {"VtLutLoad", " Say \"r\", VtLutLoad(\"/tmp/none.lut\")\r\n", "r -5\n", "VtLutLoad: no image"},
        {"VtLutSave", " Say \"r\", VtLutSave(\"/tmp/none.lut\", \"\")\r\n", "r -5\n", "VtLutSave: no image"},
        {"VtLutData item 4 (the library finds no table)", " Say \"r\", VtLutData(4, 0)\r\n", "r -6\n",
            "VtLutData: no image"},
        {"VtLutData item 0 (answered by the library)", " Say \"r\", VtLutData(0, 0)\r\n", "r -6\n", ""},
        {"VtLutShow", " Say \"r\", VtLutShow(1)\r\n Say \"r\", VtLutShow(0)\r\n", "r 0\nr 0\n", ""},
    });
}

// Values are read back through VtLutData: item 3 is the brightness, 4 the contrast, 5 the gamma
// index. The contrast is stored as nine tenths of what is given, 100 as 90. A value out of range
// answers -7, an attribute the tool does not know -5.
TEST(LutMacro, SetAttrWithGoodTooSmallAndWrongValues)
{
    // After a refused contrast of 101 the read-back is 45, the starting value, and not the -6 of a
    // tool that holds no record: the refused call has fetched the record but not changed it.
    expectCases({
        {"contrast 100 stores 90",
            " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(LUT_CONTRAST, 100)\r\n"
            " Say \"c\", VtLutData(4, 0)\r\n",
            "r 0\nc 90\n", ""},
        {"contrast 50 stores 45",
            " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(LUT_CONTRAST, 50)\r\n"
            " Say \"c\", VtLutData(4, 0)\r\n",
            "r 0\nc 45\n", ""},
        {"contrast 101 is refused",
            " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(LUT_CONTRAST, 101)\r\n"
            " Say \"c\", VtLutData(4, 0)\r\n",
            "r -7\nc 45\n", "the contrast must be 0 to 100"},
        {"contrast -3 is refused", " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(LUT_CONTRAST, -3)\r\n", "r -7\n",
            "the contrast must be 0 to 100"},
        {"brightness 70",
            " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(LUT_BRIGHTNESS, 70)\r\n"
            " Say \"b\", VtLutData(3, 0)\r\n",
            "r 0\nb 70\n", ""},
        {"brightness 101 is refused",
            " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(LUT_BRIGHTNESS, 101)\r\n"
            " Say \"b\", VtLutData(3, 0)\r\n",
            "r -7\nb 50\n", "the brightness must be 0 to 100"},
        // Gamma 1 (100) is the table's middle, its neutral index.
        {"gamma 100 stores the middle index",
            " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(LUT_GAMMA, 100)\r\n"
            " Say \"g\", VtLutData(5, 0)\r\n",
            "r 0\ng 50\n", ""},
        {"gamma 0 is refused", " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(LUT_GAMMA, 0)\r\n", "r -7\n",
            "the gamma must be"},
        {"curve 7 is refused, the curve kept",
            " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(CURVE, 7)\r\n"
            " Say \"r\", VtLutSetAttr(CURVE, 2)\r\n"
            " Say \"r\", VtLutSetAttr(CURVE, LUT_FREEFORM)\r\n",
            "r -7\nr -7\nr 0\n", "the curve must be LUT_HISHAD"},
        {"attributes 100 and 117",
            " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(100, 1)\r\n"
            " Say \"r\", VtLutSetAttr(117, 1)\r\n",
            "r -7\nr -7\n", "cannot be set by a macro"},
        {"an attribute the tool does not know", " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(9, 1)\r\n", "r -5\n",
            "not one the tool knows"},
        {"channel 2 of a grey image", " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(CHANNEL, 2)\r\n", "r -7\n",
            "channel 0 alone"},
        {"channel 2 of a colour image, then channel 4",
            " Img IMC_RGB\r\n Say \"r\", VtLutSetAttr(CHANNEL, 2)\r\n"
            " Say \"r\", VtLutSetAttr(LUT_BRIGHTNESS, 30)\r\n"
            " Say \"b\", VtLutData(3, 0)\r\n"
            " Say \"r\", VtLutSetAttr(CHANNEL, 4)\r\n",
            "r 0\nr 0\nb 30\nr -7\n", "the channel must be 0 to 3"},
        {"grid", " Img IMC_GRAY\r\n Say \"r\", VtLutSetAttr(GRID, 1)\r\n", "r 0\n", ""},
        {"item 6", " Img IMC_GRAY\r\n Say \"d\", VtLutData(6, 0)\r\n", "d -5\n", "VtLutData"},
    });
}

// The size in item 0 follows the number of colours, not the depth: 256 bytes for grey and 3 x 256
// = 768 for colour, at 8 and at 16 bits a sample. It can be asked at once, while item 3 needs a
// record that an earlier command fetched.
TEST(LutMacro, DataSizesAndTheRecordTheToolHolds)
{
    // In the colour case channel 2 stays the current one, so the second read shows that the reset
    // with channel 4 reached it: 30 goes back to 50.
    expectCases({
        {"grey", " Img IMC_GRAY\r\n Say \"n\", VtLutData(0, 0)\r\n", "n 256\n", ""},
        {"16-bit grey", " Img IMC_GRAY16\r\n Say \"n\", VtLutData(0, 0)\r\n", "n 256\n", ""},
        {"24-bit colour", " Img IMC_RGB\r\n Say \"n\", VtLutData(0, 0)\r\n", "n 768\n", ""},
        {"48-bit colour", " Img IMC_RGB48\r\n Say \"n\", VtLutData(0, 0)\r\n", "n 768\n", ""},
        // Before anything fetched a record, the tool holds none: -6.
        {"no record held yet", " Img IMC_GRAY\r\n Say \"b\", VtLutData(3, 0)\r\n", "b -6\n", "no display record"},
        {"a reset of every channel and kind on a colour image reaches the colour channels",
            " Img IMC_RGB\r\n r = VtLutSetAttr(CHANNEL, 2)\r\n r = VtLutSetAttr(LUT_BRIGHTNESS, 30)\r\n"
            " Say \"b\", VtLutData(3, 0)\r\n Say \"r\", VtLutReset(4, LUT_ALL)\r\n Say \"b\", VtLutData(3, 0)\r\n",
            "b 30\nr 0\nb 50\n", ""},
        {"a reset fetches it",
            " Img IMC_GRAY\r\n Say \"r\", VtLutReset(0, LUT_BRIGHTNESS)\r\n"
            " Say \"b\", VtLutData(3, 0)\r\n",
            "r 0\nb 50\n", ""},
    });
}

// Table is called right after the set or reset with no VtLutApply between them, so the display
// table must already follow the curve by then.
TEST(LutMacro, SetControlAndResetGiveTheCurvesTable)
{
    // This must come before the expected tables are built, since without numpy they would hold no
    // levels and the cases would fail instead of being skipped.
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    // The second point is raised from 63 to 100. Level 95 lies halfway between 63 and 127, so it
    // becomes 100 + 27 / 2 = 113.5, and floor(v + 0.5) makes it 114.
    const std::string fourTones
        = tableLine("t = np.floor(np.interp(np.arange(256), [0, 63, 127, 191, 255], [0, 100, 127, 191, 255]) + 0.5)\n");
    // Levels up to 40 become 0 and levels from 200 up become 255, with a straight line between:
    // level 120 gives 80 * 255 / 160 = 127.5, rounded to 128.
    const std::string hiShad
        = tableLine("t = np.floor(np.clip((np.arange(256) - 40) * 255.0 / (200 - 40), 0, 255) + 0.5)\n");
    // Only the point at 127 moves, to 200, so the curve rises steeply and then falls: level 111
    // gives 147.5, rounded to 148, and level 143 gives 179.5, rounded to 180.
    const std::string eightTones = tableLine("t = np.floor(np.interp(np.arange(256), [0, 31, 63, 95, 127, 159, 191, "
                                             "223, 255], [0, 31, 63, 95, 200, 159, 191, 223, 255]) + 0.5)\n");
    // A free form has an entry for each level, so nothing is interpolated: levels 9 and 11 keep
    // their values beside the 255 at level 10.
    const std::string freeForm = tableLine("t = np.arange(256)\nt[10] = 255\nt[20] = 0\nt[30] = 77\n");
    const std::string identity = tableLine(kIdentity);
    // Elements 5 to 11 keep the filler 7. If a count of 12 made the command read past the five
    // points, those 7s would show up in the table.
    const std::string levels4 = " For i = 0 To 11\r\n  Lut(i) = 7\r\n Next i\r\n"
                                " Lut(0) = 0: Lut(1) = 100: Lut(2) = 127: Lut(3) = 191: Lut(4) = 255\r\n";
    // Must match freeForm above: 300 is expected as 255 and -4 as 0.
    const std::string freeLevels = " For i = 0 To 255\r\n  Lut(i) = i\r\n Next i\r\n"
                                   " Lut(10) = 300: Lut(20) = -4: Lut(30) = 77\r\n";
    expectCases({
        {"four tones with a count of 12 change the five points only",
            " Img IMC_GRAY\r\n" + levels4 + " Say \"r\", VtLutSetControl(LUT_4TONES, Lut(0), 12)\r\n Table\r\n",
            "r 0\n" + fourTones + "\n", ""},
        {"highlight and shadow at 40 and 200",
            " Img IMC_GRAY\r\n Lut(0) = 40: Lut(1) = 200\r\n Say \"r\", VtLutSetControl(LUT_HISHAD, Lut(0), 2)\r\n"
            " Table\r\n",
            "r 0\n" + hiShad + "\n", ""},
        {"eight tones: the middle point up",
            " Img IMC_GRAY\r\n For i = 0 To 8\r\n  Lut(i) = i * 32 - 1\r\n Next i\r\n"
            " Lut(0) = 0: Lut(8) = 255: Lut(4) = 200\r\n Say \"r\", VtLutSetControl(LUT_8TONES, Lut(0), 9)\r\n"
            " Table\r\n",
            "r 0\n" + eightTones + "\n", ""},
        {"free form: 300 and -4 are clamped to 255 and 0",
            " Img IMC_GRAY\r\n" + freeLevels + " Say \"r\", VtLutSetControl(LUT_FREEFORM, Lut(0), 256)\r\n Table\r\n",
            "r 0\n" + freeForm + "\n", ""},
        {"a reset of every channel and kind gives the identity again",
            " Img IMC_GRAY\r\n" + levels4
                + " r = VtLutSetControl(LUT_4TONES, Lut(0), 5)\r\n r = VtLutSetAttr(LUT_CONTRAST, 80)\r\n"
                  " Say \"r\", VtLutReset(4, LUT_ALL)\r\n Table\r\n",
            "r 0\n" + identity + "\n", ""},
        {"a reset of the four tones alone keeps the contrast",
            " Img IMC_GRAY\r\n" + levels4
                + " r = VtLutSetControl(LUT_4TONES, Lut(0), 5)\r\n"
                  " Say \"r\", VtLutReset(0, LUT_4TONES)\r\n Table\r\n",
            "r 0\n" + identity + "\n", ""},
        {"curve kind 2 is refused", " Img IMC_GRAY\r\n Lut(0) = 3\r\n Say \"r\", VtLutSetControl(2, Lut(0), 1)\r\n",
            "r -7\n", "the curve must be"},
        {"a count of 0", " Img IMC_GRAY\r\n Lut(0) = 3\r\n Say \"r\", VtLutSetControl(LUT_HISHAD, Lut(0), 0)\r\n",
            "r -7\n", "the levels are missing"},
        {"reset of channel 5", " Img IMC_GRAY\r\n Say \"r\", VtLutReset(5, LUT_ALL)\r\n", "r -7\n",
            "the channel must be"},
        {"reset of kind 8", " Img IMC_GRAY\r\n Say \"r\", VtLutReset(0, 8)\r\n", "r -7\n", "the kind must be 0 to 7"},
    });
}

TEST(LutMacro, ApplyAndThePseudoColourCommands)
{
    expectCases({
        {"apply of the identity", " Img IMC_GRAY\r\n Say \"r\", VtLutApply()\r\n Table\r\n",
            "r 0\n" + tableLine(kIdentity) + "\n", ""},
        {"pseudo-colour is served", " Img IMC_GRAY\r\n Say \"r\", VtPcShow(1)\r\n", "r 0\n", ""},
    });
}

} // namespace
} // namespace luttest

namespace luttest {
namespace {

// The free form of the shared channel turned upside down (levels 255 - i),
// burnt into a 9 x 7 deep image from a macro: a 16-bit level v becomes
// 65535 - v, a 12-bit level (bits above bit 11 set too) 4095 - (v AND 4095).
TEST(LutMacro, ApplyBurnsTheInvertedFreeFormIntoDeepPixels)
{
    // TYPE is a placeholder, replaced before each run. The Mod 30000 keeps each level within a
    // signed Integer, and CLng keeps the product from overflowing one on the way: 8 * 6 * 700 is
    // already 33600. The writing area is closed before the curve is set, and the pixels are read
    // through a new one opened after VtLutApply. And 65535 then prints levels above 32767 without
    // a sign.
    const char* make = " Dim doc As Long, h As Long, x As Integer, y As Integer, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 8) As Integer, s As String\r\n"
                       " doc = VtWsCreate(9, 7, 72, TYPE)\r\n"
                       " whole(2) = 9: whole(3) = 7\r\n"
                       " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                       " For y = 0 To 6\r\n"
                       "  For x = 0 To 8\r\n"
                       "   row(x) = (CLng(x) * 2900 + CLng(y) * 5300 + CLng(x) * y * 700) Mod 30000\r\n"
                       "  Next x\r\n"
                       "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(h)\r\n"
                       " For i = 0 To 255\r\n"
                       "  Lut(i) = 255 - i\r\n"
                       " Next i\r\n"
                       " Say \"c\", VtLutSetControl(LUT_FREEFORM, Lut(0), 256)\r\n"
                       " Say \"a\", VtLutApply()\r\n"
                       " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
                       " s = \"px\"\r\n"
                       " For y = 0 To 6\r\n"
                       "  r = VtDocGetLine(h, y, row(0))\r\n"
                       "  For x = 0 To 8\r\n"
                       "   s = s & \" \" & CStr(CLng(row(x)) And 65535)\r\n"
                       "  Next x\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(h)\r\n"
                       " Print s\r\n";
    for (const bool twelve : {false, true}) {
        SCOPED_TRACE(twelve ? "12-bit" : "16-bit");
        std::string lines = make;
        // The replacement is made in a copy, so the placeholder is still there for the second
        // depth.
        lines.replace(lines.find("TYPE"), 4, twelve ? "IMC_GRAY12" : "IMC_GRAY16");
        std::string want = "c 0\na 0\npx";
        // Rows outside, columns inside: the order in which the macro appends the pixels to its
        // line.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                // Must stay the same formula as in the macro. At x = 8, y = 6 the sum is 88600, so
                // v is 28600.
                const int v = (x * 2900 + y * 5300 + x * y * 700) % 30000;
                // For v = 28600 the 16-bit result is 36935. At 12 bits v AND 4095 is 4024, so the
                // result is 71. The exact 65535 - v also means that levels between two of the 256
                // curve entries must come out distinct, not in steps.
                want += " " + std::to_string(twelve ? 4095 - (v & 4095) : 65535 - v);
            }
        expectCases({{"inverted free form", lines, want + "\n", ""}});
    }
}

} // namespace
} // namespace luttest
