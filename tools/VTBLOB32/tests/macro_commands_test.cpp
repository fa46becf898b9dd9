// The Count/Size tool's macro commands from BASIC macros run headless, as a
// user's macro calls them: each command with good, too-small and wrong
// arguments, the result it answers and the state it leaves (read back
// through VtBlbGet and VtBlbData).  The images are made by the macro
// itself: a 64 x 64 grey image holding one 10 x 10 square of 200 on 0, and
// a 400 x 400 image of 40000 isolated pixels.
#include "batch_run.h"
#include "shown_lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Sub Square: a new 64 x 64 grey image, 0 but for columns and rows 20..29,
// which hold 200.  Sub Dots: a new 400 x 400 grey image whose pixels with
// even column and even row hold 255: (400 / 2)^2 = 40000 objects that
// touch no other, 4- or 8-connected.  Sub CountSquare: the square counted
// in the range 100..255 with every measurement on.
constexpr const char* kBlobHelpers
    = "Sub Rows(ByVal size As Integer, ByVal kind As Integer)\r\n"
      " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
      " Dim row(0 To 399) As Integer\r\n"
      " whole(2) = size: whole(3) = size\r\n"
      " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
      " For y = 0 To size - 1\r\n"
      "  For x = 0 To size - 1\r\n"
      "   row(x) = 0\r\n"
      "   If kind = 0 And x >= 20 And x <= 29 And y >= 20 And y <= 29 Then row(x) = 200\r\n"
      "   If kind = 1 And x Mod 2 = 0 And y Mod 2 = 0 Then row(x) = 255\r\n"
      "  Next x\r\n"
      "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(h)\r\n"
      "End Sub\r\n"
      "Sub Square()\r\n"
      " Dim doc As Long\r\n"
      " doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
      " Rows 64, 0\r\n"
      "End Sub\r\n"
      "Sub Dots()\r\n"
      " Dim doc As Long\r\n"
      " doc = VtWsCreate(400, 400, 72, IMC_GRAY)\r\n"
      " Rows 400, 1\r\n"
      "End Sub\r\n"
      "Sub CountSquare()\r\n"
      " Dim r As Long\r\n"
      " Square\r\n"
      " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
      " r = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
      " r = VtBlbEnableMeas(BLBM_ALL, 1)\r\n"
      " r = VtBlbSetRange(100, 255)\r\n"
      " Show \"count\", VtBlbCount()\r\n"
      "End Sub\r\n";

struct BlobMacroCase {
    const char* name;
    std::string body; // statements of the case's Sub
    std::string out;  // what it prints
};

// Runs every case in a Sub of its own, in order, in one headless run (the
// tool's default record carries over from case to case, as in one macro),
// and compares each case's output (without the tool's warning lines,
// which reach standard output too); returns the whole outcome.
batch_run::Outcome blobMacroRun(const std::vector<BlobMacroCase>& cases)
{
    std::string script = kBlobHelpers;
    std::string main = "Sub Main()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub
            + "()\r\n Dim n As Integer, l As Long, g As Single, r As Long\r\n"
              " Dim v(0 To 3) As Single, b(0 To 3) As Long, e(0 To 7) As Integer\r\n";
        script += " Print \"[" + std::string(cases[i].name) + "]\"\r\n";
        script += cases[i].body + "End Sub\r\n";
        main += " " + sub + "\r\n";
    }
    batch_run::Outcome o = batch_run::runMacro("Main", script + main + "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        const BlobMacroCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string head = "[" + std::string(c.name) + "]\n";
        const size_t from = o.out.find(head);
        if (from == std::string::npos) {
            ADD_FAILURE() << "no output of the case\n" << o.out << o.err;
            continue;
        }
        const size_t next
            = i + 1 < cases.size() ? o.out.find("[" + std::string(cases[i + 1].name) + "]\n", from) : std::string::npos;
        const size_t to = next == std::string::npos ? o.out.size() : next;
        const std::string part = o.out.substr(from + head.size(), to - from - head.size());
        EXPECT_EQ(blobtest::shownLines(part), c.out) << o.err;
    }
    return o;
}

TEST(BlobMacroCommands, attributesRangesAndResultsOfEveryCommand)
{
    const std::vector<BlobMacroCase> cases = {
        // Before any image and before the tool window was ever opened the
        // commands work on the default record, which holds no stored
        // settings (the stored outline mode and label colour would be 1).
        {"no image: the default record",
            " Show \"labelmode\", VtBlbSetAttr(BLOB_LABELMODE, 2)\r\n"
            " Show \"count\", VtBlbCount()\r\n"
            " Show \"get\", VtBlbGet(1002, 0, 0, n)\r\n"
            " Show \"data\", VtBlbData(BLBM_AREA, 0, 0, v(0))\r\n"
            " Show \"delete\", VtBlbDelete()\r\n"
            " Show \"measure\", VtBlbMeasure()\r\n"
            " Show \"hit\", VtBlbHitTest(1, 1)\r\n"
            " Show \"mask\", VtBlbCreateMask()\r\n"
            " Show \"from aoi\", VtBlbFromAoi(1)\r\n",
            "labelmode 0\ncount -6\nget -6\ndata -6\ndelete -6\nmeasure -6\nhit -6\nmask -6\nfrom aoi -6\n"},
        {"attribute codes",
            " Show \"seven\", VtBlbSetAttr(7, 1)\r\n"
            " Show \"twenty\", VtBlbSetAttr(20, 1)\r\n"
            " Show \"negative\", VtBlbSetAttr(-1, 1)\r\n"
            " Show \"colour 40\", VtBlbSetAttr(BLOB_RANGECOLOR, 40)\r\n"
            " Show \"colour 39\", VtBlbSetAttr(BLOB_RANGECOLOR, 39)\r\n"
            " Show \"label meas off\", VtBlbSetAttr(BLOB_LABELMEAS, BLBM_CENTRX)\r\n"
            " Show \"enable\", VtBlbEnableMeas(BLBM_CENTRX, 1)\r\n"
            " Show \"label meas on\", VtBlbSetAttr(BLOB_LABELMEAS, BLBM_CENTRX)\r\n"
            " Show \"label meas 56\", VtBlbSetAttr(BLOB_LABELMEAS, 56)\r\n"
            " Show \"class bits 512\", VtBlbSetAttr(BLOB_CLASS_DISPLAY, 512)\r\n"
            " Show \"class bits 511\", VtBlbSetAttr(BLOB_CLASS_DISPLAY, 511)\r\n"
            // -1 arrives as 65535 (zero-extended), above 511
            " Show \"range bits -1\", VtBlbSetAttr(BLOB_RANGE_DISPLAY, -1)\r\n"
            " Show \"enable 56\", VtBlbEnableMeas(56, 1)\r\n"
            " Show \"enable -2\", VtBlbEnableMeas(-2, 1)\r\n",
            "seven -7\ntwenty -7\nnegative -7\ncolour 40 -7\ncolour 39 0\nlabel meas off -7\nenable 0\n"
            "label meas on 0\nlabel meas 56 -7\nclass bits 512 -7\nclass bits 511 0\nrange bits -1 -7\n"
            "enable 56 -7\nenable -2 -7\n"},
        {"range commands",
            " Dim bounds(0 To 39) As Single\r\n"
            " Show \"range 16\", VtBlbRange(16)\r\n"
            " Show \"range -1\", VtBlbRange(-1)\r\n"
            " Show \"range 15\", VtBlbRange(15)\r\n"
            " Show \"range 0\", VtBlbRange(0)\r\n"
            " Show \"multi 17\", VtBlbMultiRanges(bounds(0), 17)\r\n"
            " Show \"multi 0\", VtBlbMultiRanges(bounds(0), 0)\r\n"
            " Show \"multi -1\", VtBlbMultiRanges(bounds(0), -1)\r\n"
            " Show \"multi short\", VtBlbMultiRanges(v(0), 3)\r\n",
            "range 16 -7\nrange -1 -7\nrange 15 0\nrange 0 0\nmulti 17 -7\nmulti 0 -7\nmulti -1 -7\n"
            "multi short -7\n"},
        // An image that was never counted has no set: even the attributes,
        // which the default record holds, give -10.
        {"never counted",
            " Square\r\n"
            " Show \"attribute\", VtBlbGet(1000, 0, 0, n)\r\n"
            " Show \"count\", VtBlbGet(1, 0, 0, n)\r\n"
            " Show \"data\", VtBlbData(BLBM_AREA, 0, 0, v(0))\r\n"
            " Show \"delete\", VtBlbDelete()\r\n"
            " Show \"holes\", VtBlbRemoveHoles()\r\n"
            " Show \"split\", VtBlbSplitObjects(0)\r\n"
            " Show \"update\", VtBlbUpdate(0)\r\n"
            " Show \"filter\", VtBlbFilter()\r\n"
            " Show \"hide\", VtBlbHideObject(0, 0, 0)\r\n"
            " Show \"mask\", VtBlbCreateMask()\r\n"
            " Show \"measure\", VtBlbMeasure()\r\n"
            " Show \"hit\", VtBlbHitTest(25, 25)\r\n"
            " Show \"smooth\", VtBlbSmoothObjects(1)\r\n"
            " Show \"object window\", VtBlbShowObjectWindow(1)\r\n",
            "attribute -10\ncount -10\ndata -10\ndelete -10\nholes -10\nsplit -10\nupdate -10\nfilter -10\n"
            "hide -10\nmask -10\nmeasure -10\nhit -10\nsmooth 0\nobject window -10\n"},
        // The square: one object of 100 pixels centred on (24.5, 24.5),
        // every pixel 200 (the library's pixel-centre convention).
        {"the square",
            " CountSquare\r\n"
            " Show \"objects\", VtBlbGet(1, 0, 0, n): Show \"n\", n\r\n"
            " Show \"ranges\", VtBlbGet(4, 0, 0, n): Show \"n\", n\r\n"
            " Show \"area\", VtBlbData(BLBM_AREA, 0, 0, v(0))\r\n"
            " Print \"area \" & v(0)\r\n"
            " r = VtBlbData(BLBM_CENTRX, 0, 0, v(0)): r = VtBlbData(BLBM_CENTRY, 0, 0, v(1))\r\n"
            " Print \"centroid \" & v(0) & \" \" & v(1)\r\n"
            " r = VtBlbData(BLBM_DENSITY, 0, 0, v(0))\r\n"
            " Print \"mean \" & v(0)\r\n"
            " Show \"box\", VtBlbGet(101, 0, 0, b(0))\r\n"
            " Print \"box \" & b(0) & \",\" & b(1) & \",\" & b(2) & \",\" & b(3)\r\n"
            " Show \"bounds\", VtBlbGet(105, 0, 0, v(0))\r\n"
            " Print \"bounds \" & v(0) & \" \" & v(1)\r\n"
            " Show \"colour bounds on grey\", VtBlbGet(105, 0, -1, v(0))\r\n"
            " Show \"range 16 bounds\", VtBlbGet(105, 16, 0, v(0))\r\n"
            " Show \"area data\", VtBlbData(1000, 0, 0, b(0)): Show \"b\", b(0)\r\n"
            " Show \"hit inside\", VtBlbHitTest(25, 25)\r\n"
            " Show \"hit outside\", Abs(VtBlbHitTest(5, 5) < 0)\r\n"
            " Show \"class\", VtBlbGet(107, 0, 0, n): Show \"n\", n\r\n"
            " Show \"class of none\", VtBlbGet(107, 1, 0, n)\r\n"
            " Show \"enabled\", VtBlbGet(8, 0, 3, e(0)): Show \"e\", e(0) + e(1) + e(2)\r\n"
            " Show \"set\", VtBlbGet(2, 0, 0, l): Show \"positive\", Abs(l > 0)\r\n"
            " Show \"threshold\", VtBlbGet(3, 0, 0, g): Show \"between\", Abs(g >= 0 And g < 200)\r\n"
            " Show \"code 0\", VtBlbGet(0, 0, 0, n)\r\n"
            " Show \"code 1020\", VtBlbGet(1020, 0, 0, n)\r\n"
            " Show \"code 1007\", VtBlbGet(1007, 0, 0, n)\r\n",
            "count 1\nobjects 0\nn 1\nranges 0\nn 1\narea 0\narea 100\ncentroid 24.5 24.5\nmean 200\n"
            "box 0\nbox 20,20,29,29\nbounds 0\nbounds 100 255\ncolour bounds on grey -7\nrange 16 bounds -7\n"
            "area data 1\nb 100\nhit inside 0\nhit outside 1\nclass 0\nn 0\nclass of none -7\nenabled 0\ne 3\n"
            "set 0\npositive 1\nthreshold 0\nbetween 1\ncode 0 -5\ncode 1020 -7\ncode 1007 -7\n"},
        // The square's outline: the centres of its 4 x 10 - 4 boundary
        // pixels from the first in scan order; the run statistics of range
        // 1: 100 pixels in 10 runs; the population density window is closed.
        {"outlines, names and set values",
            " Show \"outline count\", VtBlbGet(100, 0, 0, n): Show \"n\", n\r\n"
            " Show \"outline\", VtBlbGet(102, 0, 36, Pts(0))\r\n"
            " Print \"first \" & Pts(0).x & \",\" & Pts(0).y\r\n"
            " Show \"four points\", VtBlbGet(102, 0, 4, Pts(0))\r\n"
            " Show \"no points\", VtBlbGet(102, 0, 0, Pts(0))\r\n"
            " Show \"name 56\", VtBlbGet(108, 0, 56, vtStrFixed)\r\n"
            " Show \"total area\", VtBlbGet(112, 0, 1000, n): Show \"n\", n\r\n"
            " Show \"runs\", VtBlbGet(112, 0, 1001, n): Show \"n\", n\r\n"
            " Show \"in range\", VtBlbGet(112, 0, 1002, n): Show \"n\", n\r\n"
            " Show \"other\", VtBlbGet(112, 0, 5, n): Show \"n\", n\r\n"
            " Show \"sites\", VtBlbGet(5, 0, 0, n): Show \"n\", n\r\n"
            " Show \"density summary\", VtBlbGet(6, 0, 2000, v(0))\r\n"
            " Show \"density 1999\", VtBlbGet(6, 0, 1999, v(0))\r\n"
            " Show \"density rows\", VtBlbData(2000, 0, 1, b(0))\r\n",
            "outline count 0\nn 37\noutline 36\nfirst 20,20\nfour points 4\nno points -7\nname 56 -7\n"
            "total area 0\nn 100\nruns 0\nn 10\nin range 0\nn 1\nother 0\nn 0\nsites -6\nn 0\n"
            "density summary -1000\ndensity 1999 -7\ndensity rows -1000\n"},
        // The record took over the attributes that the cases above set in
        // the default record before there was an image.
        {"attributes of the counted image",
            " Show \"label mode\", VtBlbGet(1002, 0, 0, n): Show \"n\", n\r\n"
            " Show \"palette\", VtBlbGet(1001, 0, 0, n): Show \"n\", n\r\n"
            " Show \"label meas\", VtBlbGet(1017, 0, 0, n): Show \"n\", n\r\n"
            " Show \"class bits\", VtBlbGet(1018, 0, 0, n): Show \"n\", n\r\n"
            " Show \"auto\", VtBlbGet(1009, 0, 0, n): Show \"n\", n\r\n",
            "label mode 0\nn 2\npalette 0\nn 39\nlabel meas 0\nn 4\n"
            "class bits 0\nn 511\nauto 0\nn 0\n"},
        {"too small buffers",
            " Show \"handle in an Integer\", VtBlbGet(2, 0, 0, n)\r\n"
            " Show \"full count in an Integer\", VtBlbGet(1, 0, 4, n)\r\n"
            " Show \"full count\", VtBlbGet(1, 0, 4, l): Show \"l\", l\r\n"
            " Show \"box in a Single\", VtBlbGet(101, 0, 0, g)\r\n"
            " Show \"three channels in four\", VtBlbGet(105, 0, -1, v(0))\r\n"
            " Show \"two values in one\", VtBlbData(BLBM_AREA, 0, 1, g)\r\n"
            " Show \"last below first\", VtBlbData(BLBM_AREA, 1, 0, v(0))\r\n"
            " Show \"negative first\", VtBlbData(BLBM_AREA, -1, 0, v(0))\r\n"
            " Show \"object data past 32000\", VtBlbData(1000, 31999, 32001, v(0))\r\n"
            " Show \"code 57\", VtBlbData(57, 0, 0, v(0))\r\n"
            " Show \"estimate in four\", VtBlbData(3005, 0, 0, v(0))\r\n"
            " Dim six(0 To 5) As Single\r\n"
            " Show \"no estimate\", VtBlbData(3005, 0, 0, six(0))\r\n",
            "handle in an Integer -7\nfull count in an Integer -7\nfull count 0\nl 1\nbox in a Single -7\n"
            "three channels in four -7\ntwo values in one -7\nlast below first -7\nnegative first -7\n"
            "object data past 32000 -7\ncode 57 -7\n"
            "estimate in four -7\nno estimate -10\n"},
        {"appending ranges",
            " Show \"append\", VtBlbSetRangeEx(1, 50.5, 60.25)\r\n"
            " Show \"ranges\", VtBlbGet(4, 0, 0, n): Show \"n\", n\r\n"
            " r = VtBlbGet(105, 1, 0, v(0))\r\n"
            " Print \"bounds \" & v(0) & \" \" & v(1)\r\n"
            " Show \"past the end\", VtBlbSetRangeEx(3, 1, 2)\r\n"
            " Show \"16\", VtBlbSetRangeEx(16, 1, 2)\r\n"
            " Show \"negative\", VtBlbSetRangeEx(-1, 1, 2)\r\n"
            " Show \"replace first\", VtBlbSetRangeEx(0, 120, 250)\r\n"
            " r = VtBlbGet(105, 0, 0, v(0))\r\n"
            " Print \"bounds \" & v(0) & \" \" & v(1)\r\n"
            " Show \"ranges\", VtBlbGet(4, 0, 0, n): Show \"n\", n\r\n",
            "append 0\nranges 0\nn 2\nbounds 50.5 60.25\npast the end -7\n16 -7\nnegative -7\nreplace first 0\n"
            "bounds 120 250\nranges 0\nn 2\n"},
        // The bounds of VtBlbSetRange are 16-bit unsigned: the Integer
        // -25536 is 40000.
        {"unsigned range bounds",
            " Show \"set\", VtBlbSetRange(1000, -25536)\r\n"
            " r = VtBlbGet(105, 0, 0, v(0))\r\n"
            " Print \"bounds \" & v(0) & \" \" & v(1)\r\n"
            " Show \"ranges\", VtBlbGet(4, 0, 0, n): Show \"n\", n\r\n"
            " Show \"auto\", VtBlbGet(1009, 0, 0, n): Show \"n\", n\r\n",
            "set 0\nbounds 1000 40000\nranges 0\nn 1\nauto 0\nn 0\n"},
        // Single-precision bounds: a pair passed as 32-bit integers would
        // not keep the object out.
        {"filter ranges",
            " Show \"id 56\", VtBlbSetFilterRange(56, 0, 1)\r\n"
            " Show \"area\", VtBlbSetFilterRange(BLBM_AREA, 150.5, 1000)\r\n"
            " Show \"filter\", VtBlbFilter()\r\n"
            " Show \"in range\", VtBlbGet(1, 0, 1, n): Show \"n\", n\r\n"
            " Show \"all\", VtBlbGet(1, 0, 0, n): Show \"n\", n\r\n"
            " Show \"area again\", VtBlbSetFilterRange(BLBM_AREA, 99.5, 100.5)\r\n"
            " Show \"filter\", VtBlbFilter()\r\n"
            " Show \"in range\", VtBlbGet(1, 0, 1, n): Show \"n\", n\r\n",
            "id 56 -7\narea 0\nfilter 0\nin range 0\nn 0\nall 0\nn 1\narea again 0\nfilter 0\nin range 0\nn 1\n"},
        {"excluding the object",
            " Show \"exclude\", VtBlbHideObject(0, 0, 0)\r\n"
            " Show \"in range\", VtBlbGet(1, 0, 1, n): Show \"n\", n\r\n"
            " Show \"class\", VtBlbGet(107, 0, 0, n): Show \"n\", n\r\n"
            " Show \"restore\", VtBlbHideObject(0, 0, 1)\r\n"
            " Show \"in range\", VtBlbGet(1, 0, 1, n): Show \"n\", n\r\n"
            " Show \"object 1\", VtBlbHideObject(1, 0, 0)\r\n"
            " Show \"range 1\", VtBlbHideObject(0, 1, 0)\r\n"
            " Show \"range 16\", VtBlbHideObject(0, 16, 0)\r\n"
            " Show \"mode 4\", VtBlbHideObject(0, 0, 4)\r\n",
            "exclude 0\nin range 0\nn 0\nclass 0\nn -1\nrestore 0\nin range 0\nn 1\nobject 1 -7\nrange 1 -7\n"
            "range 16 -7\nmode 4 -7\n"},
        // Editing a square that has no holes, touches nothing and is
        // excluded by no one leaves it as it is; the AOI becomes a second
        // object of range 1 (a box covers its right and bottom edges), and
        // with flag 1 the AOI is hidden, so that later counts are not
        // clipped to it.
        {"editing",
            " Show \"holes\", VtBlbRemoveHoles()\r\n"
            " Show \"smooth\", VtBlbSmoothObjects(0)\r\n"
            " Show \"split\", VtBlbSplitObjects(0)\r\n"
            " Show \"split 200\", VtBlbSplitObjects(200)\r\n"
            " Show \"update 0\", VtBlbUpdate(0)\r\n"
            " Show \"update 1\", VtBlbUpdate(1)\r\n"
            " Show \"update 4\", VtBlbUpdate(4)\r\n"
            " Show \"update 9\", VtBlbUpdate(9)\r\n"
            " Show \"measure\", VtBlbMeasure()\r\n"
            " Show \"objects\", VtBlbGet(1, 0, 0, n): Show \"n\", n\r\n"
            " r = VtBlbData(BLBM_AREA, 0, 0, v(0))\r\n"
            " Print \"area \" & v(0)\r\n"
            " b(0) = 40: b(1) = 40: b(2) = 49: b(3) = 49\r\n"
            " r = VtAoiCreateBox(b(0))\r\n"
            " Show \"from aoi\", VtBlbFromAoi(1)\r\n"
            " Show \"objects\", VtBlbGet(1, 0, 0, n): Show \"n\", n\r\n"
            " r = VtBlbData(BLBM_AREA, 0, 1, v(0))\r\n"
            " Print \"areas \" & v(0) & \" \" & v(1)\r\n"
            " r = VtDocGet(1, 0, n)\r\n"
            " Show \"mask\", Abs(VtBlbCreateMask() >= 0)\r\n"
            " Show \"back\", Abs(VtAppSelectDoc(n) >= 0)\r\n",
            "holes 0\nsmooth 0\nsplit 0\nsplit 200 0\nupdate 0 0\nupdate 1 0\nupdate 4 0\nupdate 9 0\nmeasure 0\n"
            "objects 0\nn 1\narea 100\nfrom aoi 0\nobjects 0\nn 2\nareas 100 100\nmask 1\nback 1\n"},
        // Deleting leaves the record without sets.
        {"deleting",
            " Show \"delete\", VtBlbDelete()\r\n"
            " Show \"count\", VtBlbGet(1, 0, 0, n)\r\n"
            " Show \"again\", VtBlbDelete()\r\n",
            "delete 0\ncount -10\nagain -10\n"},
        // Two ranges: the square and the background (64^2 - 100 pixels).
        // With BLOB_ADDCOUNT 0 a second count adds its objects to the
        // first's, with 1 it replaces them.
        {"several ranges",
            " Dim bounds(0 To 3) As Single\r\n"
            " bounds(0) = 100: bounds(1) = 255: bounds(2) = 0: bounds(3) = 50\r\n"
            " Show \"multi\", VtBlbMultiRanges(bounds(0), 2)\r\n"
            " r = VtBlbSetAttr(BLOB_ADDCOUNT, 1)\r\n"
            " Show \"count\", VtBlbCount()\r\n"
            " Show \"ranges\", VtBlbGet(4, 0, 0, n): Show \"n\", n\r\n"
            " r = VtBlbGet(105, 1, 0, v(0))\r\n"
            " Print \"bounds \" & v(0) & \" \" & v(1)\r\n"
            " r = VtBlbRange(1)\r\n"
            " r = VtBlbData(BLBM_AREA, 0, 0, v(0))\r\n"
            " Print \"background \" & v(0)\r\n"
            " Show \"range 1 only\", VtBlbGet(7, 0, 2, l): Show \"l\", l\r\n"
            " Show \"hit\", VtBlbHitTest(5, 5)\r\n"
            " r = VtBlbRange(0)\r\n"
            " r = VtBlbSetAttr(BLOB_ADDCOUNT, 0)\r\n"
            " Show \"adding\", VtBlbCount()\r\n"
            " r = VtBlbSetAttr(BLOB_ADDCOUNT, 1)\r\n"
            " Show \"replacing\", VtBlbCount()\r\n",
            "multi 0\ncount 2\nranges 0\nn 2\nbounds 0 50\nbackground 3996\nrange 1 only 0\nl 1\nhit 0\n"
            "adding 4\nreplacing 2\n"},
        // A colour image without a colour selection cannot be counted by
        // ranges; the automatic range counts it.
        {"colour image without a selection",
            " Dim doc As Long\r\n"
            " doc = VtWsCreate(32, 32, 72, IMC_RGB)\r\n"
            " Show \"by ranges\", VtBlbCount()\r\n"
            " r = VtBlbSetAttr(BLOB_AUTORANGE, 1)\r\n"
            " Show \"automatic\", Abs(VtBlbCount() >= 0)\r\n"
            " r = VtBlbSetAttr(BLOB_AUTORANGE, 0)\r\n",
            "by ranges -8\nautomatic 1\n"},
        // The tool window opened, minimised, restored and closed by a macro;
        // the counting state stays.
        {"tool window",
            " Show \"close closed\", VtBlbShow(0)\r\n"
            " Show \"open\", VtBlbShow(1)\r\n"
            " Show \"minimise\", VtBlbShow(2)\r\n"
            " Show \"restore\", VtBlbShow(5)\r\n"
            " Show \"other\", VtBlbShow(7)\r\n"
            " Show \"close\", VtBlbShow(0)\r\n"
            " Show \"object window\", VtBlbShowObjectWindow(0)\r\n",
            "close closed 0\nopen 0\nminimise 0\nrestore 0\nother 0\nclose 0\nobject window 0\n"},
    };
    const batch_run::Outcome o = blobMacroRun(cases);
    EXPECT_NE(o.err.find("Count/Size: 先に色を選択して下さい"), std::string::npos) << o.err;
}

// VtBlbGet 108: the display name of a measurement, as the tool's lists
// show it (AREA is "面積").
TEST(BlobMacroCommands, measurementNamesAreTheDisplayNames)
{
    const std::vector<BlobMacroCase> cases = {
        {"names",
            " CountSquare\r\n"
            " Show \"name\", VtBlbGet(108, 0, BLBM_AREA, vtStrFixed)\r\n"
            " Print \"[\" & Left$(vtStrFixed, InStr(vtStrFixed, Chr$(0)) - 1) & \"]\"\r\n"
            " Show \"short\", VtBlbGet(108, 0, BLBM_AREA, n)\r\n",
            "count 1\nname 0\n[面積]\nshort -7\n"},
    };
    blobMacroRun(cases);
}

// 40000 objects: a 16-bit count gives 32767 and the output window says so
// once; bit 2 of the third argument and code 7 give the full count.
TEST(BlobMacroCommands, RegressionCountAbove16BitsSaturates)
{
    const std::vector<BlobMacroCase> cases = {
        {"forty thousand dots",
            " Dots\r\n"
            " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 0)\r\n"
            " r = VtBlbSetRange(128, 255)\r\n"
            " Show \"count\", VtBlbCount()\r\n"
            " Show \"16 bits\", VtBlbGet(1, 0, 0, n): Show \"n\", n\r\n"
            " Show \"again\", VtBlbGet(1, 0, 0, n): Show \"n\", n\r\n"
            " Show \"in range\", VtBlbGet(1, 0, 1, n): Show \"n\", n\r\n"
            " Show \"full\", VtBlbGet(1, 0, 4, l): Show \"l\", l\r\n"
            " Show \"code 7\", VtBlbGet(7, 0, 0, l): Show \"l\", l\r\n"
            " Show \"macro range only\", VtBlbGet(7, 0, 2, l): Show \"l\", l\r\n",
            "count 40000\n16 bits 0\nn 32767\nagain 0\nn 32767\nin range 0\nn 32767\nfull 0\nl 40000\n"
            "code 7 0\nl 40000\nmacro range only 0\nl 40000\n"},
    };
    const batch_run::Outcome whole = blobMacroRun(cases);
    // The warning line lands in the output (standard output headless)
    // after the first saturated answer, and only once.
    EXPECT_EQ(batch_run::occurrences(whole.out, "VtBlbGet: 40000 objects"), 1u) << whole.out;
}

// A command that finds no image window says so on the error output, once,
// whether its own code or the tool's common answer found it.
TEST(BlobMacroCommands, CommandsWithoutAnImageSayWhyOnce)
{
    const char* commands[][2] = {
        {"VtBlbCount", "VtBlbCount()"},
        {"VtBlbGet", "VtBlbGet(1002, 0, 0, n)"},
        {"VtBlbData", "VtBlbData(BLBM_AREA, 0, 0, v(0))"},
        {"VtBlbDelete", "VtBlbDelete()"},
        {"VtBlbMeasure", "VtBlbMeasure()"},
        {"VtBlbHitTest", "VtBlbHitTest(1, 1)"},
        {"VtBlbCreateMask", "VtBlbCreateMask()"},
        {"VtBlbFromAoi", "VtBlbFromAoi(1)"},
    };
    std::string body, shown;
    for (const auto& [name, call] : commands) {
        body += std::string(" Show \"") + name + "\", " + call + "\r\n";
        shown += std::string(name) + " -6\n";
    }
    const batch_run::Outcome o = blobMacroRun({{"no image", body, shown}});
    for (const auto& [name, call] : commands) {
        const std::string words = std::string("Count/Size: ") + name + ": no image window is active (-6)\n";
        EXPECT_EQ(batch_run::occurrences(o.err + o.out, words), 1u) << words << "\n" << o.err;
    }
}

// Saving data and outlines without objects to save, and classes of a
// negative number, with good, empty and wrong names: the answer of each and
// its reason, said once on the error output.
TEST(BlobMacroCommands, savesWithoutObjectsAndNegativeClassCountsSayWhy)
{
    const std::string dir = batch_run::dataFolder() + "blobsaves/";
    mkdir(dir.c_str(), 0700);
    const std::string data = dir + "data.txt", outline = dir + "objects.out", missing = dir + "no/such/folder/";
    for (const std::string& f : {data, outline})
        std::remove(f.c_str());
    const std::string saves = " Show \"data\", VtBlbSaveData(\"" + data + "\", 0)\r\n"
        + " Show \"outline\", VtBlbSaveOutline(\"" + outline + "\")\r\n";
    const std::string bins = " Dim bins(0 To 16) As Single\r\n bins(0) = 0: bins(1) = 50: bins(2) = 200\r\n";
    const std::vector<BlobMacroCase> cases = {
        {"no image", saves + bins + " Show \"classes -1\", VtBlbShowSingleClass(BLBM_AREA, bins(0), -1, 1)\r\n",
            "data -6\noutline -6\nclasses -1 -7\n"},
        {"not counted", " Square\r\n" + saves, "data -10\noutline -10\n"},
        {"every object excluded", " CountSquare\r\n Show \"hide\", VtBlbHideObject(0, 0, 0)\r\n" + saves,
            "count 1\nhide 0\ndata -10\noutline -10\n"},
        {"counted",
            " Show \"restore\", VtBlbHideObject(0, 0, 1)\r\n" + saves
                + " Show \"data, no name\", VtBlbSaveData(\"\", 0)\r\n"
                + " Show \"outline, no name\", VtBlbSaveOutline(\"\")\r\n"
                + " Show \"data, no folder\", VtBlbSaveData(\"" + missing + "d.txt\", 0)\r\n"
                + " Show \"outline, no folder\", VtBlbSaveOutline(\"" + missing + "o.out\")\r\n",
            "restore 0\ndata 0\noutline 0\ndata, no name -7\noutline, no name -7\ndata, no folder -7\n"
            "outline, no folder -7\n"},
        {"class counts",
            bins + " Show \"2 classes\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 2, 1)\r\n"
                + " Show \"0 classes\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 0, 0)\r\n"
                + " Show \"-1 classes\", VtBlbShowSingleClass(BLBM_AREA, bins(0), -1, 1)\r\n"
                + " Show \"-32768 classes\", VtBlbShowSingleClass(BLBM_AREA, bins(0), -32768, 2)\r\n",
            "2 classes 0\n0 classes 0\n-1 classes -7\n-32768 classes -7\n"},
    };
    const batch_run::Outcome o = blobMacroRun(cases);
    const std::pair<std::string, size_t> said[] = {
        {"Count/Size: VtBlbSaveData: no image window is active (-6)\n", 1},
        {"Count/Size: VtBlbSaveOutline: no image window is active (-6)\n", 1},
        {"Count/Size: VtBlbSaveData: no objects are counted on the active image (-10)\n", 1},
        {"Count/Size: VtBlbSaveOutline: no objects are counted on the active image (-10)\n", 1},
        {"Count/Size: VtBlbSaveData: no counted object is in range; nothing was written (-10)\n", 1},
        {"Count/Size: VtBlbSaveOutline: no counted object is in range; nothing was written (-10)\n", 1},
        {"Count/Size: VtBlbSaveData: no file name is given (-7)\n", 1},
        {"Count/Size: VtBlbSaveOutline: the file name is empty or too long (-7)\n", 1},
        {"Count/Size: VtBlbSaveOutline: the file cannot be written: " + missing + "o.out (-7)\n", 1},
        {missing + "d.txt\n", 1}, // the tool's message of a data file it cannot write
        {"Vistrel Prime: VtBlbShowSingleClass: the number of classes is negative (-7)\n", 3},
        {"VtBlbShowSingleClass:", 3},
    };
    for (const auto& [words, times] : said)
        EXPECT_EQ(batch_run::occurrences(o.err + o.out, words), times) << words << "\n" << o.err;
    // The good saves wrote their files; the failed ones nothing.
    struct stat st { };
    EXPECT_EQ(stat(data.c_str(), &st), 0);
    EXPECT_EQ(stat(outline.c_str(), &st), 0);
}

} // namespace
