// The area-of-interest commands of the main program from BASIC macros run
// headless: VtAoiCreateIrregular fed by VtListPts and VtMorePts,
// VtAoiCreateBox and VtAoiCreateEllipse, VtAoiMove, VtAoiValidate,
// VtAoiGet 100-106, VtAoiMultAppend and VtAoiMultShow, each with good,
// too-small and wrong arguments.  A masked fill counts the pixels an AOI
// covers.
#include "aoi_macro_helpers.h"
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Helpers of every case's macro besides Fill: Area prints the AOI's kind,
// point count and bounds; Box and Ellipse make those AOIs.
constexpr const char* kAoiCmdHelpers
    = "Sub Area()\r\n"
      " Dim k As Integer, n As Integer, b(0 To 3) As Long, r As Long\r\n"
      " r = VtAoiGet(106, 0, k)\r\n"
      " Print \"kind \" & r & \" \" & k\r\n"
      " r = VtAoiGet(100, 0, n)\r\n"
      " r = VtAoiGet(101, 0, b(0))\r\n"
      " Print \"points \" & n & \" bounds \" & b(0) & \",\" & b(1) & \",\" & b(2) & \",\" "
      "& b(3)\r\n"
      "End Sub\r\n"
      "Sub Box(ByVal l As Long, ByVal t As Long, ByVal r As Long, ByVal b As Long)\r\n"
      " Dim v(0 To 3) As Long\r\n"
      " v(0) = l: v(1) = t: v(2) = r: v(3) = b\r\n"
      " Show \"box\", VtAoiCreateBox(v(0))\r\n"
      "End Sub\r\n"
      "Sub Ellipse(ByVal l As Long, ByVal t As Long, ByVal r As Long, ByVal b As Long)\r\n"
      " Dim v(0 To 3) As Long\r\n"
      " v(0) = l: v(1) = t: v(2) = r: v(3) = b\r\n"
      " Show \"ellipse\", VtAoiCreateEllipse(v(0))\r\n"
      "End Sub\r\n";

// One row of a test's table. aoiCmdRun wraps body in a Sub and compares what it prints with out
// exactly, while a text in said only has to occur somewhere in the error output. The rows fill the
// fields by position, so a new field put anywhere but at the end shifts the values in the tables.
struct AoiCmdCase {
    // Printed in square brackets ahead of the case's output and searched for there, so it must be
    // unique within a table. It also lands inside a BASIC string literal, where a double quote
    // would end the text early.
    const char* name;
    // When false the Sub creates nothing, and the script closes no image an earlier case made. The
    // "no image" rows therefore stand first in their tables.
    bool image;                    // the case starts on a fresh 160 x 120 image
    // Must end with a line break, because "End Sub" is appended directly behind it. It may use
    // doc, n, q and r, which the runner declares in front of it.
    std::string body;              // statements of the case's Sub
    // Lines end in a bare \n here, unlike the \r\n of the macro text, and the last line needs its
    // \n too.
    std::string out;               // what it prints
    // Given without the "Vistrel Prime: " in front, which the check adds. An empty list checks
    // nothing about the error output.
    std::vector<std::string> said; // on the error output
};

// Runs every case in a Sub of its own, in order, in one headless run; the
// output of each is told apart by its name.
void aoiCmdRun(const std::vector<AoiCmdCase>& cases)
{
    // Two texts grow side by side: script collects the helper Subs and the case Subs, main
    // collects the calls. They are joined only at the end, since Main's body cannot be finished
    // until the last case is known.
    std::string script = std::string(aoimacro::kFillSub) + kAoiCmdHelpers;
    std::string main = "Sub Main()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        // Named by index, not by the case's name, because the names contain blanks and a Sub's
        // name cannot.
        const std::string sub = "Case" + std::to_string(i);
        // The array q has exactly four points, 0 to 3. The cases about arrays that are too small
        // depend on that size: four points fit and a fifth does not.
        script += "Sub " + sub + "()\r\n Dim doc As Long, n As Long, q(0 To 3) As VtPoint, r As Long\r\n";
        script += " Print \"[" + std::string(cases[i].name) + "]\"\r\n";
        // The size has to stay 160 x 120, as Fill reads rows of 160 values and loops over 120
        // lines.
        if (cases[i].image)
            script += " doc = VtWsCreate(160, 120, 72, IMC_GRAY)\r\n";
        script += cases[i].body + "End Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("Main", script + main + "End Sub\r\n");
    // A fatal failure leaves this function at once, so a macro that did not run to its end is
    // reported once with its error output and not again for each case.
    ASSERT_EQ(o.status, 0) << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        const AoiCmdCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string head = "[" + std::string(c.name) + "]\n";
        // The heading is matched with its line break, so a case that prints the bare name does not
        // count as the start of a section.
        const size_t from = o.out.find(head);
        ASSERT_NE(from, std::string::npos) << o.out;
        // A section ends where the next case's heading begins, and the last one ends with the
        // output. If the next heading is missing, the end is npos and substr cuts the length to
        // what is left, so the comparison shows the remaining output.
        const size_t to
            = i + 1 < cases.size() ? o.out.find("[" + std::string(cases[i + 1].name) + "]\n", from) : o.out.size();
        // With "[a]\nshow 0\n[b]\n" the section of a starts at 0, its heading is 4 long and the
        // next heading is at 11, so 7 characters from position 4 are compared: "show 0\n".
        EXPECT_EQ(o.out.substr(from + head.size(), to - from - head.size()), c.out) << o.err;
        // The error output is not divided by case: each text is searched for in that of the whole
        // run.
        for (const std::string& s : c.said)
            EXPECT_NE(o.err.find("Vistrel Prime: " + s), std::string::npos) << o.err;
    }
}

// In the expected texts "kind 0 5" is the return value 0 followed by kind 5, the outline. Creating
// returns -6 without an image and -7 for a bad count or too small an array; "kind -2 0" means
// there is no AOI to ask about.
TEST(AoiMacroCommands, IrregularOutlinesFromPointLists)
{
    // Pixel counts: an AOI covers its outline, as a box covers its right
    // and bottom edges, so the rectangle (10, 10)-(40, 30) covers 31 x 21.
    const std::string rectangle = " Show \"list\", VtListPts(Pts(0), \"10 10 40 10 40 30 10 30\")\r\n";
    // Ten points whose y alternates between 10 and 12, so the top edge of the outline is a zigzag.
    std::string twelve = " Show \"list\", VtListPts(Pts(0), \"10 10 20 12 30 10 40 12 50 10 60 12 70 10 80 12 90 10 "
                         "100 12\")\r\n";
    // VtMorePts goes on behind the last point of the list and returns the total, 12, not the 2 it
    // added. Read back from Pts(20) on, the twelfth point is Pts(31), which holds 10 50.
    twelve += " Show \"more\", VtMorePts(\"100 50 10 50\")\r\n";
    const std::vector<AoiCmdCase> cases = {
        {"no image", false, rectangle + " Show \"create\", VtAoiCreateIrregular(Pts(0), 4)\r\n", "list 4\ncreate -6\n",
            {"VtAoiCreateIrregular: no image for it"}},
        {"four corners", true, rectangle + " Show \"create\", VtAoiCreateIrregular(Pts(0), 4)\r\n Area\r\n Fill\r\n",
            "list 4\ncreate 0\nkind 0 5\npoints 4 bounds 10,10,40,30\nfilled 651\n", {}},
        {"the same corners as a box", true, " Box 10, 10, 40, 30\r\n Fill\r\n", "box 0\nfilled 651\n", {}},
        {"twelve points over two texts", true,
            twelve
                + " Show \"create\", VtAoiCreateIrregular(Pts(0), 12)\r\n Area\r\n"
                  " Show \"read\", VtAoiGet(102, 0, Pts(20))\r\n"
                  " Print Pts(20).x & \" \" & Pts(20).y & \" \" & Pts(31).x & \" \" & Pts(31).y\r\n",
            "list 10\nmore 12\ncreate 0\nkind 0 5\npoints 12 bounds 10,10,100,50\nread 12\n10 10 10 50\n", {}},
        {"fewer than three points leave the AOI as it was", true,
            rectangle
                + " Show \"create\", VtAoiCreateIrregular(Pts(0), 4)\r\n"
                  " Show \"two\", VtAoiCreateIrregular(Pts(0), 2)\r\n"
                  " Show \"one\", VtAoiCreateIrregular(Pts(0), 1)\r\n"
                  " Show \"none\", VtAoiCreateIrregular(Pts(0), 0)\r\n"
                  " Show \"negative\", VtAoiCreateIrregular(Pts(0), -3)\r\n Area\r\n",
            "list 4\ncreate 0\ntwo -7\none -7\nnone -7\nnegative -7\nkind 0 5\npoints 4 bounds 10,10,40,30\n",
            {"VtAoiCreateIrregular: an argument is out of range"}},
        {"a count beyond the array", true,
            " Show \"list\", VtListPts(q(0), \"10 10 40 10 40 30 10 30\")\r\n"
            " Show \"short\", VtAoiCreateIrregular(q(0), 5)\r\n"
            " Show \"past Pts\", VtAoiCreateIrregular(Pts(0), 32001)\r\n Area\r\n",
            "list 4\nshort -7\npast Pts -7\nkind -2 0\npoints 0 bounds 0,0,0,0\n",
            {"VtAoiCreateIrregular: a buffer the macro passed is too small"}},
        // A free-hand outline may hold up to 32,000 points, and Pts all of them.
        {"an outline of 9000 points", true,
            " Dim k As Long, s As String\r\n"
            " Show \"list\", VtListPts(Pts(0), \"\")\r\n"
            " For k = 0 To 8999\r\n"
            "  s = s & CStr(10 + (k Mod 100)) & \" \" & CStr(10 + (k \\ 100)) & \" \"\r\n"
            "  If (k + 1) Mod 10 = 0 Then n = VtMorePts(s): s = \"\"\r\n"
            " Next k\r\n"
            " Show \"more\", n\r\n"
            " Show \"create\", VtAoiCreateIrregular(Pts(0), 9000)\r\n Area\r\n",
            "list 0\nmore 9000\ncreate 0\nkind 0 5\npoints 9000 bounds 10,10,109,99\n", {}},
        {"a point list past its array", true,
            " Show \"list\", VtListPts(q(0), \"1 1 2 2 3 3 4 4 5 5\")\r\n"
            " Show \"list\", VtListPts(q(0), \"1 1 2 2 3 3\")\r\n"
            " Show \"more\", VtMorePts(\"4 4 5 5\")\r\n",
            "list -7\nlist 3\nmore -7\n", {"VtListPts: ", "VtMorePts: "}},
        {"reading the points into too small an array", true,
            rectangle
                + " Show \"create\", VtAoiCreateIrregular(Pts(0), 4)\r\n"
                  " Dim two(0 To 1) As VtPoint\r\n"
                  " Show \"read\", VtAoiGet(102, 0, two(0))\r\n"
                  " Show \"kept\", two(0).x + two(1).y\r\n",
            "list 4\ncreate 0\nread -7\nkept 0\n", {"VtAoiGet: a buffer the macro passed is too small"}},
        {"no AOI to read", true, " Area\r\n", "kind -2 0\npoints 0 bounds 0,0,0,0\n",
            {"VtAoiGet: the image window has no area of interest"}},
    };
    aoiCmdRun(cases);
}

TEST(AoiMacroCommands, MovesAndValidation)
{
    // Offsets are signed and move all edges alike: the box 10,10,20,15 moved by 5,-3 becomes
    // 15,7,25,12 and still covers 11 x 6 = 66 pixels. The outline keeps its four points and its
    // 651 pixels.
    const std::vector<AoiCmdCase> cases = {
        {"no image", false, " Show \"move\", VtAoiMove(1, 1)\r\n Show \"validate\", VtAoiValidate()\r\n",
            "move -6\nvalidate -6\n", {"VtAoiMove: no image for it", "VtAoiValidate: no image for it"}},
        {"a box moved", true, " Box 10, 10, 20, 15\r\n Show \"move\", VtAoiMove(5, -3)\r\n Area\r\n Fill\r\n",
            "box 0\nmove 0\nkind 0 1\npoints 0 bounds 15,7,25,12\nfilled 66\n", {}},
        {"an outline moved", true,
            " Show \"list\", VtListPts(Pts(0), \"10 10 40 10 40 30 10 30\")\r\n"
            " Show \"create\", VtAoiCreateIrregular(Pts(0), 4)\r\n"
            " Show \"move\", VtAoiMove(-5, 20)\r\n Area\r\n Fill\r\n",
            "list 4\ncreate 0\nmove 0\nkind 0 5\npoints 4 bounds 5,30,35,50\nfilled 651\n", {}},
        {"validated", true, " Ellipse 50, 50, 60, 70\r\n Show \"validate\", VtAoiValidate()\r\n Fill\r\n",
            // skimage.draw.ellipse(60, 55, 10.5, 5.5): the pixels of the
            // 11 x 21 box whose centres lie inside.
            "ellipse 0\nvalidate 0\nfilled 183\n", {}},
    };
    aoiCmdRun(cases);
}

TEST(AoiMacroCommands, ShowingTheAreaOfEachTool)
{
    // Each tool keeps its own shape: showing a tool's frame makes its shape
    // the AOI again.
    const std::string both = " Ellipse 50, 50, 60, 70\r\n Box 10, 10, 20, 20\r\n";
    // The box is made last, so it is the AOI until a frame is shown. A tool without a shape
    // returns 0 and leaves the box in place, whereas FRAME_NONE takes the AOI away and Fill then
    // reaches all 160 x 120 = 19200 pixels.
    const std::vector<AoiCmdCase> cases = {
        {"no image", false, " Show \"show\", VtAoiShow(FRAME_ELLIPSE)\r\n", "show -6\n",
            {"VtAoiShow: no image for it"}},
        {"the ellipse again", true, both + " Show \"show\", VtAoiShow(FRAME_ELLIPSE)\r\n Area\r\n Fill\r\n",
            "ellipse 0\nbox 0\nshow 0\nkind 0 3\npoints 0 bounds 50,50,60,70\nfilled 183\n", {}},
        {"the box again", true,
            both
                + " Show \"show\", VtAoiShow(FRAME_ELLIPSE)\r\n Show \"show\", VtAoiShow(FRAME_RECTANGLE)\r\n"
                  " Area\r\n Fill\r\n",
            "ellipse 0\nbox 0\nshow 0\nshow 0\nkind 0 1\npoints 0 bounds 10,10,20,20\nfilled 121\n", {}},
        {"no outline to show", true, both + " Show \"show\", VtAoiShow(FRAME_IRREGULAR)\r\n Area\r\n",
            "ellipse 0\nbox 0\nshow 0\nkind 0 1\npoints 0 bounds 10,10,20,20\n", {}},
        {"none", true, both + " Show \"show\", VtAoiShow(FRAME_NONE)\r\n Area\r\n Fill\r\n",
            "ellipse 0\nbox 0\nshow 0\nkind -2 0\npoints 0 bounds 0,0,0,0\nfilled 19200\n", {}},
        {"an unknown frame", true,
            both + " Show \"four\", VtAoiShow(4)\r\n Show \"minus two\", VtAoiShow(-2)\r\n Area\r\n",
            "ellipse 0\nbox 0\nfour -7\nminus two -7\nkind 0 1\npoints 0 bounds 10,10,20,20\n",
            {"VtAoiShow: an argument is out of range"}},
    };
    aoiCmdRun(cases);
}

// The pieces lie apart from one another, so the pixels of a shown set are the plain sum: 121 + 183
// + 66 = 370. The last box is both in the set and the current AOI, yet is counted once.
TEST(AoiMacroCommands, TheAoiSetOfAnImage)
{
    // Pieces: a box of 11 x 11, the ellipse of 183 pixels (see above) and
    // a box of 11 x 6.
    const std::string three = " Show \"show\", VtAoiMultShow(1)\r\n Box 10, 10, 20, 20\r\n"
                              " Show \"append\", VtAoiMultAppend(1)\r\n Ellipse 50, 50, 60, 70\r\n"
                              " Show \"append\", VtAoiMultAppend(1)\r\n Box 100, 10, 110, 15\r\n"
                              " Show \"append\", VtAoiMultAppend(1)\r\n";
    // One line for each Show in three, in the same order; a statement added there needs its line
    // here.
    const std::string threeOut = "show 0\nbox 0\nappend 0\nellipse 0\nappend 0\nbox 0\nappend 0\n";
    // Hiding keeps the set, so showing it again gives 370, while in between only the current box
    // with its 66 pixels is filled. Appending with no AOI returns 0 and adds nothing, leaving 121
    // for the later box. The outline and the small box make 651 + 66 = 717.
    const std::vector<AoiCmdCase> cases = {
        {"no image", false, " Show \"append\", VtAoiMultAppend(1)\r\n Show \"show\", VtAoiMultShow(1)\r\n",
            "append -6\nshow -6\n", {"VtAoiMultAppend: no image for it", "VtAoiMultShow: no image for it"}},
        {"three shown", true, three + " Fill\r\n", threeOut + "filled 370\n", {}},
        {"hidden, then shown again", true,
            three + " Show \"hide\", VtAoiMultShow(0)\r\n Fill\r\n Show \"show\", VtAoiMultShow(1)\r\n Fill\r\n",
            threeOut + "hide 0\nfilled 66\nshow 0\nfilled 370\n", {}},
        {"reset", true, three + " Show \"reset\", VtAoiMultAppend(0)\r\n Fill\r\n", threeOut + "reset 0\nfilled 66\n",
            {}},
        {"nothing to append", true,
            " Show \"show\", VtAoiMultShow(1)\r\n Show \"append\", VtAoiMultAppend(1)\r\n Box 10, 10, 20, 20\r\n"
            " Fill\r\n",
            "show 0\nappend 0\nbox 0\nfilled 121\n", {}},
        {"an irregular outline joins the set", true,
            " Show \"show\", VtAoiMultShow(1)\r\n Box 100, 10, 110, 15\r\n"
            " Show \"append\", VtAoiMultAppend(1)\r\n"
            " Show \"list\", VtListPts(Pts(0), \"10 10 40 10 40 30 10 30\")\r\n"
            " Show \"create\", VtAoiCreateIrregular(Pts(0), 4)\r\n"
            " Show \"append\", VtAoiMultAppend(1)\r\n Fill\r\n",
            "show 0\nbox 0\nappend 0\nlist 4\ncreate 0\nappend 0\nfilled 717\n", {}},
    };
    aoiCmdRun(cases);
}

} // namespace
