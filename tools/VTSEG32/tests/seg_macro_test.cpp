// The colour segmentation commands from BASIC macros run headless through
// the program: good, too-small and wrong arguments, what each answers and
// what it says on the error output.  The expected answers are the
// command table's; the grey image's automatic threshold is 100 (a quarter
// of its samples 50, a quarter 100, half 200: Otsu's between-class
// variance 4.0e6 for {50, 100} | {200} against 2.61e6 for {50} | {100,
// 200}), so its first class is [0, 100] and a new class takes 101..255.
#include "macro_cases.h"
#include "seg_test_support.h"

namespace segtest {
namespace {

const std::string kHead = segsupport::kFourRowsImage;

const char* kPrelude = " Dim i As Integer\r\n";

TEST(SegMacro, EveryCommandWithGoodAndWrongArguments)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"NoImage",
            " Show \"new\", VtSegNew(\"a\")\r\n Show \"range\", VtSegSetRange(0, 0, 10)\r\n"
            " Show \"show\", VtSegShow(0)\r\n Show \"attr\", VtSegSetAttr(SETCURSEL, 0)\r\n"
            " Show \"mask\", VtSegCreateMask(4, 0, 0)\r\n Show \"reset\", VtSegReset()\r\n",
            0, "new -6\nrange -6\nshow -6\nattr -6\nmask -6\nreset -6\n", "VtSegNew: no image window is open (-6)"},
        // Bounds are exchanged when high is below low; 256 is past the
        // levels of an 8-bit image; a grey image has channel 0 only.
        {"GreyRanges",
            " Image IMC_GRAY\r\n"
            " Show \"swapped\", VtSegSetRange(0, 200, 100)\r\n"
            " Show \"past\", VtSegSetRange(0, 100, 256)\r\n"
            " Show \"below\", VtSegSetRange(0, -1, 100)\r\n"
            " Show \"channel1\", VtSegSetRange(1, 0, 10)\r\n"
            " Show \"channel-2\", VtSegSetRange(-2, 0, 10)\r\n"
            " Show \"reset\", VtSegSetRange(-1, 0, 0)\r\n",
            0, "swapped 0\npast -7\nbelow -7\nchannel1 -7\nchannel-2 -7\nreset 0\n",
            "VtSegSetRange: the range lies outside the levels of the image (-7)"},
        // A range that overlaps another class's is refused with -7 and not
        // stored; a range that only touches it is taken.
        {"OverlappingGreyRange",
            " Image IMC_GRAY\r\n"
            " Show \"new\", VtSegNew(\"Bright\")\r\n"
            " Show \"overlap\", VtSegSetRange(0, 50, 150)\r\n"
            " Show \"touch\", VtSegSetRange(0, 100, 200)\r\n"
            " Show \"inside\", VtSegSetRange(0, 20, 30)\r\n",
            0, "new 0\noverlap -7\ntouch 0\ninside -7\n",
            "VtSegSetRange: the range overlaps the range of another class (-7)"},
        // The grey scale is taken whole by two classes: a third cannot be added.
        {"NoFreeGreyLevels",
            " Image IMC_GRAY\r\n Show \"second\", VtSegNew(\"\")\r\n Show \"third\", VtSegNew(\"\")\r\n",
            0, "second 0\nthird -5\n", "VtSegNew: no class can be added: every grey level belongs to a class already (-5)"},
        {"SixteenClasses",
            " Image IMC_RGB\r\n For i = 2 To 16: r = VtSegNew(\"\"): If r <> 0 Then Show \"failed\", i\r\n Next i\r\n"
            " Show \"seventeenth\", VtSegNew(\"more\")\r\n Show \"select15\", VtSegSetAttr(SETCURSEL, 15)\r\n"
            " Show \"select16\", VtSegSetAttr(SETCURSEL, 16)\r\n",
            0, "seventeenth -5\nselect15 0\nselect16 -7\n",
            "VtSegNew: no class can be added: the table holds 16 classes already (-5)"},
        // Names: 15 characters kept, found again without regard to case.
        {"RenameAndDelete",
            " Image IMC_RGB\r\n"
            " Show \"new\", VtSegNew(\"\")\r\n"
            " Show \"rename-past\", VtSegRename(2, \"x\")\r\n"
            " Show \"rename-neg\", VtSegRename(-1, \"x\")\r\n"
            " Show \"rename-empty\", VtSegRename(0, \"\")\r\n"
            " Show \"rename\", VtSegRename(1, \"abcdefghijklmnopqrst\")\r\n"
            " Show \"delete-long\", VtSegDelete(\"abcdefghijklmnopqrst\", 0)\r\n"
            " Show \"delete-none\", VtSegDelete(\"nosuch\", 0)\r\n"
            " Show \"delete-index\", VtSegDelete(\"\", 5)\r\n"
            " Show \"delete\", VtSegDelete(\"ABCDEFGHIJKLMNO\", 0)\r\n"
            " Show \"delete-last\", VtSegDelete(\"\", 0)\r\n",
            0,
            "new 0\nrename-past -7\nrename-neg -7\nrename-empty -7\nrename 0\ndelete-long -7\ndelete-none -7\n"
            "delete-index -7\ndelete 0\ndelete-last -5\n",
            "VtSegDelete: the only class cannot be deleted (-5)"},
        // The attribute table's checks; unknown attributes change nothing.
        {"Attributes",
            " Image IMC_GRAY\r\n"
            " Show \"threshold0\", VtSegSetAttr(THRESHOLD, 0)\r\n"
            " Show \"threshold101\", VtSegSetAttr(THRESHOLD, 101)\r\n"
            " Show \"threshold100\", VtSegSetAttr(THRESHOLD, 100)\r\n"
            " Show \"degree11\", VtSegSetAttr(DEGREE, 11)\r\n"
            " Show \"degree10\", VtSegSetAttr(DEGREE, 10)\r\n"
            " Show \"unknown\", VtSegSetAttr(99, 1)\r\n"
            " Show \"model-grey\", VtSegSetAttr(COLORMODEL, 5)\r\n"
            " Show \"page1-grey\", VtSegSetAttr(SEG_TABPAGE, 1)\r\n"
            " Show \"page2\", VtSegSetAttr(SEG_TABPAGE, 2)\r\n"
            " Show \"page0\", VtSegSetAttr(SEG_TABPAGE, 0)\r\n"
            " Show \"cursel1\", VtSegSetAttr(SETCURSEL, 1)\r\n"
            " Show \"invert-neg\", VtSegSetAttr(INVERT, -1)\r\n"
            " Show \"invert\", VtSegSetAttr(INVERT, 6)\r\n"
            " Show \"sens0\", VtSegSetAttr(SEG_SENSITIVITY, 0)\r\n"
            " Show \"sens6\", VtSegSetAttr(SEG_SENSITIVITY, 6)\r\n"
            " Show \"sens5\", VtSegSetAttr(SEG_SENSITIVITY, 5)\r\n"
            " Show \"red\", VtSegSetAttr(SEGCLR_RED, 300)\r\n"
            " Show \"cursor\", VtSegSetAttr(CURSORSIZE, 7)\r\n",
            0,
            "threshold0 -7\nthreshold101 -7\nthreshold100 0\ndegree11 -7\ndegree10 0\nunknown 0\nmodel-grey 0\n"
            "page1-grey -7\npage2 -7\npage0 0\ncursel1 -7\ninvert-neg -7\ninvert 0\nsens0 -7\nsens6 -7\nsens5 0\n"
            "red 0\ncursor 0\n",
            "VtSegSetAttr: a grey image has no colour cube page (-7)"},
        {"ColourAttributes",
            " Image IMC_RGB\r\n"
            " Show \"model7\", VtSegSetAttr(COLORMODEL, 7)\r\n"
            " Show \"hsi\", VtSegSetAttr(COLORMODEL, CM_HSI)\r\n"
            " Show \"rgb\", VtSegSetAttr(COLORMODEL, CM_RGB)\r\n"
            " Show \"channel6\", VtSegSetAttr(CHANNEL, 6)\r\n"
            " Show \"channel2\", VtSegSetAttr(CHANNEL, 2)\r\n"
            " Show \"channel-range\", VtSegSetRange(2, 10, 20)\r\n"
            " Show \"page1\", VtSegSetAttr(SEG_TABPAGE, 1)\r\n",
            0, "model7 -7\nhsi 0\nrgb 0\nchannel6 -7\nchannel2 0\nchannel-range 0\npage1 0\n",
            "VtSegSetAttr: the colour model is neither CM_RGB (0) nor CM_HSI (1) (-7)"},
        {"Preview",
            " Image IMC_GRAY\r\n"
            " Show \"p17\", VtSegPreview(17)\r\n Show \"none\", VtSegPreview(PREVIEW_NONE)\r\n"
            " Show \"all\", VtSegPreview(ALL_T_B)\r\n Show \"current\", VtSegPreview(CURRENT_C_T)\r\n",
            0, "p17 -7\nnone 0\nall 0\ncurrent 0\n", "VtSegPreview: the preview is not PREVIEW_NONE to ALL_T_B (0 to 16) (-7)"},
        // Colours are picked only on colour images; the pick mode, the
        // sensitivity and the pick square are checked first.
        {"SelectOnGreyAndWrongPicks",
            " Image IMC_GRAY\r\n"
            " Show \"grey\", VtSegSelect(SEG_SELADD, 4)\r\n"
            " Show \"grey-area\", VtSegSelectArea(SEG_SELADD, 4, 1, 1, 3)\r\n"
            " Image IMC_RGB\r\n"
            " Show \"mode3\", VtSegSelect(3, 4)\r\n"
            " Show \"sens0\", VtSegSelect(SEG_SELSUBTRACT, 0)\r\n"
            " Show \"square4\", VtSegSelectArea(SEG_SELADD, 4, 1, 1, 4)\r\n",
            0, "grey -5\ngrey-area -5\nmode3 -7\nsens0 -7\nsquare4 -7\n",
            "VtSegSelect: colours are selected only on colour images (-5)"},
        // Show: 0 publishes the record, 1 and 2 open the tool (no sheet in
        // a run without a screen: said once), other values do nothing.
        {"ShowCommand",
            " Image IMC_GRAY\r\n"
            " Show \"close\", VtSegShow(0)\r\n Show \"open\", VtSegShow(1)\r\n Show \"cube\", VtSegShow(2)\r\n"
            " Show \"other\", VtSegShow(9)\r\n Show \"reset\", VtSegReset()\r\n",
            0, "close 0\nopen 0\ncube 0\nother 0\nreset 0\n", "the property sheet is not available"},
        // Arguments the commands check before any file or mask is touched.
        {"FilesAndMasksArguments",
            " Image IMC_GRAY\r\n"
            " Show \"load\", VtSegLoad(\"\")\r\n Show \"merge\", VtSegMerge(\"\")\r\n"
            " Show \"save\", VtSegSave(\"\", 0)\r\n"
            " Show \"mask3\", VtSegCreateMask(3, 0, 0)\r\n Show \"mask7\", VtSegCreateMask(7, 0, 0)\r\n",
            0, "load -7\nmerge -7\nsave -7\nmask3 -7\nmask7 -7\n",
            "VtSegCreateMask: the mask type is not 4 (new), 5 (in place) or 6 (colour) (-7)"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

// Two red squares and one green one on black (16 x 8), with the classes
// red 200..255 (green and blue 0..50) and green 200..255 on the histogram
// page, and the Count/Size tool set to keep every object, 4-connected.
const char* kSquares
    = "Sub Squares()\r\n"
      " Dim hv As Long, x As Integer, y As Integer, whole(0 To 3) As Long, row(0 To 47) As Integer\r\n"
      " doc = VtWsCreate(16, 8, 72, IMC_RGB)\r\n"
      " whole(2) = 16: whole(3) = 8\r\n"
      " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
      " For y = 0 To 7\r\n"
      "  For x = 0 To 47: row(x) = 10: Next x\r\n"
      "  For x = 0 To 15\r\n"
      "   If y >= 1 And y <= 3 And ((x >= 1 And x <= 3) Or (x >= 6 And x <= 8)) Then row(3 * x) = 230\r\n"
      "   If y >= 4 And y <= 6 And x >= 11 And x <= 14 Then row(3 * x + 1) = 230\r\n"
      "  Next x\r\n"
      "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(hv)\r\n"
      "End Sub\r\n"
      "Sub Classes()\r\n"
      " r = VtSegSetAttr(SEG_TABPAGE, 0)\r\n"
      " r = VtSegSetRange(0, 200, 255): r = VtSegSetRange(1, 0, 50): r = VtSegSetRange(2, 0, 50)\r\n"
      " Show \"new\", VtSegNew(\"Green\")\r\n"
      " r = VtSegSetRange(0, 0, 50): r = VtSegSetRange(1, 200, 255): r = VtSegSetRange(2, 0, 50)\r\n"
      "End Sub\r\n"
      "Sub Counting()\r\n"
      " r = VtBlbSetAttr(BLOB_MINAREA, 0): r = VtBlbSetAttr(BLOB_FILLHOLES, 0)\r\n"
      " r = VtBlbSetAttr(BLOB_SMOOTHING, 0): r = VtBlbSetAttr(BLOB_CLEANBORDER, 0)\r\n"
      " r = VtBlbSetAttr(BLOB_CONVEX, 0): r = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
      " r = VtBlbSetAttr(BLOB_8CONNECT, 0): r = VtBlbSetAttr(BLOB_ADDCOUNT, 1)\r\n"
      " r = VtBlbSetAttr(BLOB_BRIGHTOBJ, 1): r = VtBlbSetAttr(BLOB_AUTORANGE, 0)\r\n"
      "End Sub\r\n";

// Without a screen the tool has no sheet to open: the first VtSegShow
// that asks for one says so, the others answer the same without a word.
TEST(SegMacro, TheMissingSheetIsSaidOnce)
{
    const batch_run::Outcome o = batch_run::runMacro("Once",
        "Sub Once()\r\n"
        " Dim doc As Long\r\n"
        " doc = VtWsCreate(8, 4, 72, IMC_GRAY)\r\n"
        " Show \"histogram\", VtSegShow(1)\r\n Show \"cube\", VtSegShow(2)\r\n Show \"again\", VtSegShow(1)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "histogram 0\ncube 0\nagain 0\n") << o.err;
    EXPECT_EQ(batch_run::occurrences(o.err, "the property sheet is not available"), 1u) << o.err;
}

// A macro defines the classes and hands their label image to the
// Count/Size tool without any window: three objects.
TEST(SegMacro, ClassesDefinedByAMacroAreCountedByVtBlbCount)
{
    const std::string body = std::string(kSquares)
        + "Sub Main()\r\n"
          " Squares\r\n Classes\r\n Counting\r\n"
          " Show \"show\", VtSegShow(0)\r\n"
          " Show \"count\", VtBlbCount()\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", kHead + body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "new 0\nshow 0\ncount 3\n") << o.err;
}

// A grey image's class made into a new mask (8-bit, the class white, the
// rest black): the mask's window is the active one and the Count/Size tool
// counts its white objects, the three squares the class holds; the 100 of
// the darker square stay out.
TEST(SegMacro, AMaskOfAGreyClassIsCountedByVtBlbCount)
{
    const std::string body = std::string(kSquares)
        + "Sub Main()\r\n"
          " Dim grey As Long, mask As Long, hv As Long, x As Integer, y As Integer, whole(0 To 3) As Long\r\n"
          " Dim row(0 To 15) As Integer, info(11) As Integer\r\n"
          " grey = VtWsCreate(16, 8, 72, IMC_GRAY)\r\n"
          " whole(2) = 16: whole(3) = 8\r\n"
          " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " For y = 0 To 7\r\n"
          "  For x = 0 To 15\r\n"
          "   row(x) = 10\r\n"
          "   If y >= 1 And y <= 3 And ((x >= 1 And x <= 3) Or (x >= 6 And x <= 8)) Then row(x) = 230\r\n"
          "   If y >= 4 And y <= 6 And x >= 11 And x <= 14 Then row(x) = 210\r\n"
          "   If y = 6 And x <= 4 Then row(x) = 100\r\n"
          "  Next x\r\n"
          "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(hv)\r\n"
          " Counting\r\n"
          " Show \"range\", VtSegSetRange(0, 200, 255)\r\n"
          " mask = VtSegCreateMask(4, 0, 0)\r\n"
          " Show \"another window\", Abs(mask <> grey)\r\n"
          " r = VtDocGet(7, -3, info(0))\r\n"
          " Show \"mask type\", info(2)\r\n"
          " Show \"count range\", VtBlbSetRange(128, 255)\r\n"
          " Show \"objects\", VtBlbCount()\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", kHead + body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "range 0\nanother window 1\nmask type 1\ncount range 0\nobjects 3\n") << o.err;
}

} // namespace
} // namespace segtest
