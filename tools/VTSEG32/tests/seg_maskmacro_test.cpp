// Masks and previews from BASIC macros run headless through the program:
// good, too-small and wrong arguments of VtSegCreateMask and VtSegPreview,
// and the samples of the masks they leave.  The image's rows are 50, 100,
// 200 and 200 (8 by 4 pixels); the class 150..255 holds rows 2 and 3 only.
#include "macro_cases.h"
#include "seg_test_support.h"

namespace segmasktest {
namespace {

// The image, and the first samples of rows 0 and 2 of the active image.
const std::string kHead = std::string(segsupport::kFourRowsImage)
    + "Sub Rows(ByVal n As Integer)\r\n"
      " Dim hv As Long, whole(0 To 3) As Long, row(0 To 23) As Integer\r\n"
      " whole(2) = 8: whole(3) = 4\r\n"
      " hv = VtDocOpenVri(-3, 1, whole(0))\r\n"
      " r = VtDocGetLine(hv, 0, row(0))\r\n"
      " Print \"row0 \" & CStr(row(0)) & \" \" & CStr(row(n - 1))\r\n"
      " r = VtDocGetLine(hv, 2, row(0))\r\n"
      " Print \"row2 \" & CStr(row(0)) & \" \" & CStr(row(n - 1))\r\n"
      " r = VtDocCloseVri(hv)\r\n"
      "End Sub\r\n";

const char* kPrelude = " Dim m As Long\r\n";

TEST(SegMaskMacro, MasksAndPreviewsWithGoodTooFewAndWrongArguments)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"NewGreyMask",
            " Image IMC_GRAY\r\n r = VtSegSetRange(0, 150, 255)\r\n"
            " m = VtSegCreateMask(4, 0, 0)\r\n Print \"new \" & CStr(m > doc)\r\n Rows 8\r\n",
            0, "new True\nrow0 0 0\nrow2 255 255\n", ""},
        {"GreyMaskInPlace",
            " Image IMC_GRAY\r\n r = VtSegSetRange(0, 150, 255)\r\n"
            " m = VtSegCreateMask(5, 0, 0)\r\n Print \"same \" & CStr(m = doc)\r\n Rows 8\r\n",
            0, "same True\nrow0 0 0\nrow2 255 255\n", ""},
        // A colour image of the grey one in the class colour (slot 0 red) on black.
        {"GreyColourImage",
            " Image IMC_GRAY\r\n r = VtSegSetRange(0, 150, 255)\r\n r = VtSegPreview(ALL_C_B)\r\n"
            " m = VtSegCreateMask(6, 0, 0)\r\n Print \"new \" & CStr(m > doc)\r\n Rows 24\r\n",
            0, "new True\nrow0 0 0\nrow2 255 0\n", ""},
        {"NewColourMask",
            " Image IMC_RGB\r\n r = VtSegSetAttr(SEG_TABPAGE, 0)\r\n r = VtSegSetRange(0, 150, 255): r = VtSegSetRange(1, 0, 255): r = VtSegSetRange(2, 0, 255)\r\n"
            " m = VtSegCreateMask(4, 0, 0)\r\n Print \"new \" & CStr(m > doc)\r\n Rows 24\r\n",
            0, "new True\nrow0 0 0\nrow2 255 255\n", ""},
        {"ColourMaskInPlace",
            " Image IMC_RGB\r\n r = VtSegSetAttr(SEG_TABPAGE, 0)\r\n r = VtSegSetRange(0, 0, 120): r = VtSegSetRange(1, 0, 255): r = VtSegSetRange(2, 0, 255)\r\n"
            " m = VtSegCreateMask(5, 0, 0)\r\n Print \"same \" & CStr(m = doc)\r\n Rows 24\r\n",
            0, "same True\nrow0 255 255\nrow2 0 0\n", ""},
        {"MaskTooFew", " Image IMC_GRAY\r\n Print VtSegCreateMask(4, 0)\r\n", 3, "", "Argument not optional"},
        {"MaskWrongType", " Image IMC_GRAY\r\n Print CStr(VtSegCreateMask(0, 0, 0))\r\n", 0, "-7\n",
            "VtSegCreateMask: the mask type is not 4 (new), 5 (in place) or 6 (colour) (-7)"},
        {"MaskNoImage", " Print CStr(VtSegCreateMask(4, 0, 0))\r\n", 0, "-6\n", "no image window is open (-6)"},
        {"PreviewGood", " Image IMC_RGB\r\n Print CStr(VtSegPreview(CURRENT_W_B)) & CStr(VtSegPreview(ALL_T_W)) & CStr(VtSegPreview(PREVIEW_NONE))\r\n",
            0, "000\n", ""},
        {"PreviewTooFew", " Image IMC_GRAY\r\n Print VtSegPreview()\r\n", 3, "", "Argument not optional"},
        {"PreviewWrong", " Image IMC_GRAY\r\n Print CStr(VtSegPreview(-1))\r\n", 0, "-7\n",
            "VtSegPreview: the preview is not PREVIEW_NONE to ALL_T_B (0 to 16) (-7)"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

} // namespace
} // namespace segmasktest
