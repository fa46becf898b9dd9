// VtDrShow, VtDrGet and VtDrSet from BASIC macros run headless through the
// program: good, too-small and wrong arguments on 8-, 12-, 16-bit and
// floating-point images, what each answers, the range it leaves and what it
// says.
#include "macro_cases.h"

namespace {

const char* kHead = "Sub Rng(ByVal label As String)\r\n"
                    " Dim d(1) As Long, r As Long\r\n"
                    " d(0) = -1: d(1) = -1\r\n"
                    " r = VtDrGet(DR_RANGE, 0, d(0))\r\n"
                    " Print label & \" \" & CStr(r) & \" \" & CStr(d(0)) & \" \" & CStr(d(1))\r\n"
                    "End Sub\r\n"
                    "Sub Flt(ByVal label As String, ByVal index As Integer)\r\n"
                    " Dim f(1) As Single, r As Long\r\n"
                    " f(0) = -1: f(1) = -1\r\n"
                    " r = VtDrGet(DR_RANGE_FLOAT, index, f(0))\r\n"
                    " Print label & \" \" & CStr(r) & \" \" & CStr(f(0)) & \" \" & CStr(f(1))\r\n"
                    "End Sub\r\n"
                    "Sub Inv(ByVal label As String)\r\n"
                    " Dim i As Integer, r As Long\r\n"
                    " i = -1\r\n"
                    " r = VtDrGet(DR_INV, 0, i)\r\n"
                    " Print label & \" \" & CStr(r) & \" \" & CStr(i)\r\n"
                    "End Sub\r\n"
                    "Function SetR(ByVal low As Long, ByVal high As Long) As Long\r\n"
                    " Dim d(1) As Long\r\n"
                    " d(0) = low: d(1) = high\r\n"
                    " SetR = VtDrSet(DR_RANGE, 0, d(0))\r\n"
                    "End Function\r\n";
const char* kPrelude = " Dim doc As Long, d(1) As Long, one As Long, f(1) As Single, g As Single\r\n";

// Without an image window every command answers -7, VtDrShow included.
TEST(RangeMacro, withoutAnImageWindow)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"NoWindow",
         " Show \"show1\", VtDrShow(1)\r\n Show \"show0\", VtDrShow(0)\r\n Rng \"get\"\r\n"
         " Show \"set\", SetR(0, 10)\r\n Show \"best\", VtDrSet(DR_BEST, 0, VTNULL)\r\n",
         0, "show1 -7\nshow0 -7\nget -7 -1 -1\nset -7\nbest -7\n", "no image window is open"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

// Ranges refused by the export or the tool answer -7 and leave the range;
// an index the command does not know answers 0 and changes nothing.
TEST(RangeMacro, wrongAndTooSmallArguments)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"Refused16",
         " doc = VtWsCreate(32, 8, 72, IMC_GRAY16)\r\n Show \"good\", SetR(100, 900)\r\n"
         " Show \"equal\", SetR(500, 500)\r\n Show \"reversed\", SetR(2000, 1000)\r\n"
         " Show \"index5\", VtDrSet(DR_RANGE, 5, d(0))\r\n Show \"small\", VtDrSet(DR_RANGE, 0, one)\r\n"
         " Rng \"after\"\r\n",
         0, "good 0\nequal -7\nreversed -7\nindex5 0\nsmall -7\nafter 0 100 900\n",
         "the range is not low < high within the image's levels"},
        {"Selectors",
         " doc = VtWsCreate(32, 8, 72, IMC_GRAY)\r\n Show \"set9\", VtDrSet(9, 0, d(0))\r\n"
         " Show \"set0\", VtDrSet(0, 0, d(0))\r\n Show \"getbest\", VtDrGet(DR_BEST, 0, d(0))\r\n"
         " Show \"getreset\", VtDrGet(DR_RANGE_RESET, 0, d(0))\r\n Show \"high256\", SetR(0, 256)\r\n"
         " Rng \"after\"\r\n",
         0, "set9 -7\nset0 -7\ngetbest -7\ngetreset -7\nhigh256 -7\nafter 0 0 255\n",
         "the selector is not DR_RANGE to DR_RANGE_RESET (1 to 6)"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

// The ranges of the table of edge cases.
TEST(RangeMacro, rangesBestFitInversionAndResets)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        // A white 8-bit image: all pixels in bin 255, the minimum width 2.
        {"WhiteBest8",
         " doc = VtWsCreate(40, 30, 72, IMC_GRAY)\r\n Show \"fill\", VtWsFill(0, 2, 0)\r\n"
         " Show \"best\", VtDrSet(DR_BEST, 0, VTNULL)\r\n Rng \"range\"\r\n",
         0, "fill 0\nbest 0\nrange 0 254 255\n", ""},
        // One white pixel of 16 bits: bin 4095, 32 bins wide, 65535 x 4064
        // div 4095 = 65038.
        {"OnePixelBest16",
         " doc = VtWsCreate(1, 1, 72, IMC_GRAY16)\r\n Show \"fill\", VtWsFill(0, 2, 0)\r\n"
         " Show \"best\", VtDrSet(DR_BEST, 0, VTNULL)\r\n Rng \"range\"\r\n",
         0, "fill 0\nbest 0\nrange 0 65038 65535\n", ""},
        {"InvertTwice",
         " doc = VtWsCreate(16, 16, 72, IMC_GRAY12)\r\n Inv \"start\"\r\n"
         " Show \"toggle1\", VtDrSet(DR_INV, 2, VTNULL)\r\n Inv \"once\"\r\n"
         " Show \"toggle2\", VtDrSet(DR_INV, 2, VTNULL)\r\n Inv \"twice\"\r\n",
         0, "start 0 0\ntoggle1 0\nonce 0 1\ntoggle2 0\ntwice 0 0\n", ""},
        {"TwelveBit",
         " doc = VtWsCreate(16, 16, 72, IMC_GRAY12)\r\n Show \"show\", VtDrShow(1)\r\n Rng \"full\"\r\n"
         " Show \"set\", SetR(0, 255)\r\n Rng \"range\"\r\n Flt \"float0\", 0\r\n Flt \"float1\", 1\r\n"
         " Flt \"float3\", 3\r\n",
         0, "show 0\nfull 0 0 4095\nset 0\nrange 0 0 255\nfloat0 0 0 255\nfloat1 0 0 4095\nfloat3 0 0 0\n", ""},
        // The range set by macro stays exactly as it was set after the image
        // is edited, while the state's markers follow the bins.
        {"ExactAfterEdit16",
         " doc = VtWsCreate(64, 48, 72, IMC_GRAY16)\r\n Show \"show\", VtDrShow(1)\r\n"
         " Show \"set\", SetR(1000, 2000)\r\n Rng \"set\"\r\n Show \"fill\", VtWsFill(0, 3, 50)\r\n"
         " Rng \"edited\"\r\n",
         0, "show 0\nset 0\nset 0 1000 2000\nfill 0\nedited 0 1000 2000\n", ""},
        {"ResetAll",
         " doc = VtWsCreate(16, 16, 72, IMC_GRAY16)\r\n Show \"set\", SetR(1000, 2000)\r\n"
         " Show \"inv\", VtDrSet(DR_INV, 1, VTNULL)\r\n g = 2\r\n Show \"gamma\", VtDrSet(DR_GAMMA, 0, g)\r\n"
         " Show \"all\", VtDrSet(DR_RANGE, -1, VTNULL)\r\n Rng \"range\"\r\n Inv \"inv\"\r\n"
         " Show \"getgamma\", VtDrGet(DR_GAMMA, 0, g)\r\n Print Format$(g, \"0.00\")\r\n",
         0, "set 0\ninv 0\ngamma 0\nall 0\nrange 0 0 65535\ninv 0 0\ngetgamma 0\n1.00\n", ""},
        {"RangeReset",
         " doc = VtWsCreate(16, 16, 72, IMC_GRAY16)\r\n Show \"show\", VtDrShow(1)\r\n"
         " Show \"set\", SetR(10, 20)\r\n Show \"reset\", VtDrSet(DR_RANGE_RESET, -1, VTNULL)\r\n"
         " Rng \"range\"\r\n",
         0, "show 0\nset 0\nreset 0\nrange 0 0 65535\n", ""},
        {"Gamma",
         " doc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n g = 2\r\n Show \"set\", VtDrSet(DR_GAMMA, 0, g)\r\n"
         " g = 0\r\n Show \"get\", VtDrGet(DR_GAMMA, 0, g)\r\n Print Format$(g, \"0.00\")\r\n",
         0, "set 0\nget 0\n2.00\n", ""},
        // A floating-point image: the intensity range by index 1, a single
        // value refused; levels as intensities by index 0.
        {"FloatImage",
         " doc = VtWsCreate(16, 16, 72, IMC_FLOAT)\r\n f(0) = 1: f(1) = 1\r\n"
         " Show \"single\", VtDrSet(DR_RANGE_FLOAT, 1, f(0))\r\n f(0) = -2: f(1) = 8\r\n"
         " Show \"range\", VtDrSet(DR_RANGE_FLOAT, 1, f(0))\r\n Flt \"intensity\", 1\r\n"
         " Flt \"display\", 0\r\n f(0) = 3: f(1) = 8\r\n Show \"set\", VtDrSet(DR_RANGE_FLOAT, 0, f(0))\r\n"
         " Rng \"levels\"\r\n",
         0, "single -7\nrange 0\nintensity 0 -2 8\ndisplay 0 -2 8\nset 0\nlevels 0 32767 65535\n",
         "the intensity range is not low < high"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

} // namespace
