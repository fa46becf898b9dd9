// Colour selection into the colour cube from BASIC macros run headless:
// VtSegSelect and VtSegSelectArea with good, too-small and wrong
// arguments on colour and grey images, with and without an area of
// interest.  The answers are the command table's: 0 done, -7 an argument
// out of range, -5 an image that is not a colour image.
#include "macro_cases.h"
#include "seg_test_support.h"

namespace segcubemacro {
namespace {

// The image of Sub Image, and Sub Box: a box area of interest.
const std::string kHead = std::string(segsupport::kFourRowsImage)
    + "Sub Box(ByVal x0 As Long, ByVal y0 As Long, ByVal x1 As Long, ByVal y1 As Long)\r\n"
      " Dim b(0 To 3) As Long\r\n"
      " b(0) = x0: b(1) = y0: b(2) = x1: b(3) = y1\r\n"
      " r = VtAoiCreateBox(b(0))\r\n"
      "End Sub\r\n";

TEST(SegCubeMacro, SelectAndSelectAreaWithGoodTooSmallAndWrongArguments)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        // Adding and subtracting the area's colours, at the sensitivity in
        // use and at another one (the cube is made again); a pick square
        // of each size.
        {"SelectGood",
            " Image IMC_RGB\r\n Box 0, 0, 7, 3\r\n"
            " Show \"add\", VtSegSelect(SEG_SELADD, 4)\r\n"
            " Show \"subtract\", VtSegSelect(SEG_SELSUBTRACT, 4)\r\n"
            " Show \"coarser\", VtSegSelect(SEG_SELADD, 1)\r\n"
            " Show \"finest\", VtSegSelect(SEG_SELADD, 5)\r\n"
            " Show \"area1\", VtSegSelectArea(SEG_SELADD, 5, 0, 0, 1)\r\n"
            " Show \"area7\", VtSegSelectArea(SEG_SELSUBTRACT, 5, 7, 3, 7)\r\n"
            " Show \"area-outside\", VtSegSelectArea(SEG_SELADD, 5, 300, 300, 3)\r\n",
            0, "add 0\nsubtract 0\ncoarser 0\nfinest 0\narea1 0\narea7 0\narea-outside 0\n", ""},
        // Without an area of interest there is nothing to select: done,
        // nothing picked.
        {"SelectWithoutAreaOfInterest",
            " Image IMC_RGB\r\n Show \"add\", VtSegSelect(SEG_SELADD, 4)\r\n", 0, "add 0\n", ""},
        // Arguments below their range, and above it.
        {"SelectTooSmall",
            " Image IMC_RGB\r\n Box 0, 0, 7, 3\r\n"
            " Show \"mode0\", VtSegSelect(0, 4)\r\n"
            " Show \"mode-1\", VtSegSelect(-1, 4)\r\n"
            " Show \"sens0\", VtSegSelect(SEG_SELADD, 0)\r\n"
            " Show \"sens-3\", VtSegSelect(SEG_SELADD, -3)\r\n"
            " Show \"area-mode0\", VtSegSelectArea(0, 4, 1, 1, 3)\r\n"
            " Show \"area-sens0\", VtSegSelectArea(SEG_SELADD, 0, 1, 1, 3)\r\n"
            " Show \"square0\", VtSegSelectArea(SEG_SELADD, 4, 1, 1, 0)\r\n"
            " Show \"square-1\", VtSegSelectArea(SEG_SELADD, 4, 1, 1, -1)\r\n",
            0, "mode0 -7\nmode-1 -7\nsens0 -7\nsens-3 -7\narea-mode0 -7\narea-sens0 -7\nsquare0 -7\nsquare-1 -7\n",
            "VtSegSelect: the sensitivity is not 1 to 5 (-7)"},
        {"SelectTooLarge",
            " Image IMC_RGB\r\n Box 0, 0, 7, 3\r\n"
            " Show \"mode3\", VtSegSelect(3, 4)\r\n"
            " Show \"sens6\", VtSegSelect(SEG_SELADD, 6)\r\n"
            " Show \"square9\", VtSegSelectArea(SEG_SELADD, 4, 1, 1, 9)\r\n"
            " Show \"square2\", VtSegSelectArea(SEG_SELADD, 4, 1, 1, 2)\r\n",
            0, "mode3 -7\nsens6 -7\nsquare9 -7\nsquare2 -7\n",
            "VtSegSelectArea: the pick square is not 1, 3, 5 or 7 pixels (-7)"},
        // Grey images of every depth have no colour cube.
        {"SelectOnGreyImages",
            " Image IMC_GRAY\r\n Box 0, 0, 7, 3\r\n Show \"gray8\", VtSegSelect(SEG_SELADD, 4)\r\n"
            " Image IMC_GRAY16\r\n Box 0, 0, 7, 3\r\n Show \"gray16\", VtSegSelect(SEG_SELADD, 4)\r\n"
            " Show \"gray16-area\", VtSegSelectArea(SEG_SELADD, 4, 1, 1, 3)\r\n"
            " Image IMC_GRAY12\r\n Show \"gray12\", VtSegSelect(SEG_SELSUBTRACT, 2)\r\n",
            0, "gray8 -5\ngray16 -5\ngray16-area -5\ngray12 -5\n",
            "VtSegSelect: colours are selected only on colour images (-5)"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead);
}

} // namespace
} // namespace segcubemacro
