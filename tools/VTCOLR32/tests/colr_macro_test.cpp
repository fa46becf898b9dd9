// The colour channel commands from BASIC macros run headless through the
// program: good, too-small and wrong arguments, what each answers, the
// images it leaves and what it says.  Expected samples are the pixels the
// macro wrote (RGB channels are those samples; merged channels become
// them), the models' values are checked against colorsys and scikit-image
// in OPXOP32's tests.
#include "macro_cases.h"

namespace colrtest {
namespace {

// Helpers: Rgb makes a 4 x 2 24-bit image whose samples are 20 apart
// (pixel x of either row: R = 60x, G = 60x + 20, B = 60x + 40); Grey makes
// a grey image of a type filled with one value; Row prints the first row
// of the active image; Info its width, height and type; Title a window's.
const char* kHead = "Dim doc As Long, r As Long, s As String\r\n"
                    "Sub Rgb()\r\n"
                    " Dim hv As Long, i As Integer, whole(0 To 3) As Long, row(0 To 11) As Integer\r\n"
                    " doc = VtWsCreate(4, 2, 72, IMC_RGB)\r\n"
                    " whole(2) = 4: whole(3) = 2\r\n"
                    " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
                    " For i = 0 To 11: row(i) = i * 20: Next i\r\n"
                    " r = VtDocPutLine(hv, 0, row(0), 0)\r\n"
                    " r = VtDocPutLine(hv, 1, row(0), 0)\r\n"
                    " r = VtDocCloseVri(hv)\r\n"
                    "End Sub\r\n"
                    "Function Grey(ByVal w As Integer, ByVal t As Integer, ByVal v As Integer) As Long\r\n"
                    " Dim hv As Long, i As Integer, whole(0 To 3) As Long, row(0 To 15) As Integer\r\n"
                    " Grey = VtWsCreate(w, 2, 72, t)\r\n"
                    " whole(2) = w: whole(3) = 2\r\n"
                    " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
                    " For i = 0 To 15: row(i) = v: Next i\r\n"
                    " r = VtDocPutLine(hv, 0, row(0), 0)\r\n"
                    " r = VtDocPutLine(hv, 1, row(0), 0)\r\n"
                    " r = VtDocCloseVri(hv)\r\n"
                    "End Function\r\n"
                    "Sub Row(ByVal n As Integer)\r\n"
                    " Dim hv As Long, i As Integer, whole(0 To 3) As Long, row(0 To 15) As Integer, t As String\r\n"
                    " whole(2) = 4: whole(3) = 2\r\n"
                    " hv = VtDocOpenVri(-3, 1, whole(0))\r\n"
                    " r = VtDocGetLine(hv, 0, row(0))\r\n"
                    " r = VtDocCloseVri(hv)\r\n"
                    " t = \"row\"\r\n"
                    " For i = 0 To n - 1: t = t & \" \" & CStr(row(i)): Next i\r\n"
                    " Print t\r\n"
                    "End Sub\r\n"
                    // Whether the first row is the Rgb pattern within one level.
                    "Sub Near()\r\n"
                    " Dim hv As Long, i As Integer, whole(0 To 3) As Long, row(0 To 15) As Integer, ok As Integer\r\n"
                    " whole(2) = 4: whole(3) = 2\r\n"
                    " hv = VtDocOpenVri(-3, 1, whole(0))\r\n"
                    " r = VtDocGetLine(hv, 0, row(0))\r\n"
                    " r = VtDocCloseVri(hv)\r\n"
                    " ok = 1\r\n"
                    " For i = 0 To 11: If Abs(row(i) - i * 20) > 1 Then ok = 0\r\n Next i\r\n"
                    " Print \"near \" & CStr(ok)\r\n"
                    "End Sub\r\n"
                    "Sub Info()\r\n"
                    " Dim info(11) As Integer\r\n"
                    " r = VtDocGet(7, -3, info(0))\r\n"
                    " Print \"info \" & CStr(info(0)) & \" \" & CStr(info(1)) & \" \" & CStr(info(2))\r\n"
                    "End Sub\r\n"
                    "Sub Title(ByVal d As Long)\r\n"
                    " s = Space$(100)\r\n"
                    " r = VtDocGet(27, d, s)\r\n"
                    " Print \"title \" & RTrim$(Left$(s, InStr(s & Chr$(0), Chr$(0)) - 1))\r\n"
                    "End Sub\r\n";

const char* kPrelude = " Dim a As Long, b As Long, c As Long, d As Long\r\n";

TEST(ColrMacro, ChannelCommands)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"NoImage",
            " Show \"extract\", VtCmChannelExtract(CM_RGB, CM_RGB, 0)\r\n"
            " Show \"merge\", VtCmChannelMerge(1, CM_RGB, 0)\r\n"
            " Show \"transform\", VtCmTransform(CM_HSV, CM_RGB, 1)\r\n"
            " Show \"merge3\", VtCmChannelMerge3(0, 1, 2, 3, CM_RGB, 1)\r\n",
            0, "extract -2\nmerge -2\ntransform -2\nmerge3 -2\n", "VtCmChannelExtract: no active image window (-2)"},
        // Channel 15 (8 plus channels 1, 2 and 3) opens Red, Green and Blue
        // and answers the third, which is active.
        {"ExtractAllThree",
            " Rgb\r\n a = VtCmChannelExtract(CM_RGB, CM_RGB, 15)\r\n"
            " Title a\r\n Title a - 1\r\n Title a - 2\r\n Row 4\r\n Info\r\n",
            0, "title Blue\ntitle Green\ntitle Red\nrow 40 100 160 220\ninfo 4 2 1\n", ""},
        {"ExtractOne",
            " Rgb\r\n a = VtCmChannelExtract(CM_RGB, CM_RGB, 1)\r\n Title a\r\n Row 4\r\n",
            0, "title Green\nrow 20 80 140 200\n", ""},
        // Two channels: 8 plus their mask; HSV names.
        {"ExtractTwoOfHsv",
            " Rgb\r\n a = VtCmChannelExtract(CM_RGB, CM_HSV, 11)\r\n Title a\r\n Title a - 1\r\n",
            0, "title Sat\ntitle Hue\n", ""},
        {"ExtractFromGrey",
            " a = Grey(4, IMC_GRAY, 7)\r\n Show \"r\", VtCmChannelExtract(CM_RGB, CM_RGB, 0)\r\n",
            0, "r -2\n", "VtCmChannelExtract: the active image is not a colour image (-2)"},
        {"ExtractWrongArguments",
            " Rgb\r\n Show \"ch3\", VtCmChannelExtract(CM_RGB, CM_RGB, 3)\r\n"
            " Show \"ch8\", VtCmChannelExtract(CM_RGB, CM_RGB, 8)\r\n"
            " Show \"ch16\", VtCmChannelExtract(CM_RGB, CM_RGB, 16)\r\n"
            " Show \"chneg\", VtCmChannelExtract(CM_RGB, CM_RGB, -1)\r\n"
            " Show \"model4\", VtCmChannelExtract(4, CM_RGB, 0)\r\n"
            " Show \"modelneg\", VtCmChannelExtract(CM_RGB, -1, 0)\r\n",
            0, "ch3 -7\nch8 -7\nch16 -7\nchneg -7\nmodel4 -7\nmodelneg -7\n",
            "VtCmChannelExtract: the channel 3 is neither 0-2 nor 8 plus a mask of channels (9-15) (-7)"},
        // Merge: the active grey image as a channel of the destination.
        {"MergeIntoExisting",
            " Rgb\r\n a = doc\r\n b = Grey(4, IMC_GRAY, 7)\r\n"
            " Show \"r\", VtCmChannelMerge(a, CM_RGB, 2)\r\n VtAppSelectDoc a\r\n Row 12\r\n",
            0, "r 0\nrow 0 20 7 60 80 7 120 140 7 180 200 7\n", ""},
        {"MergeOfAColourImage",
            " Rgb\r\n a = doc\r\n Rgb\r\n Show \"r\", VtCmChannelMerge(a, CM_RGB, 0)\r\n",
            0, "r -7\n", "VtCmChannelMerge: the active image is not a grey image (-7)"},
        {"MergeWithoutDestination",
            " a = Grey(4, IMC_GRAY, 7)\r\n Show \"none\", VtCmChannelMerge(-1, CM_RGB, 0)\r\n"
            " Show \"gone\", VtCmChannelMerge(999, CM_RGB, 0)\r\n"
            " b = Grey(4, IMC_GRAY, 9)\r\n Show \"grey\", VtCmChannelMerge(a, CM_RGB, 0)\r\n",
            0, "none -6\ngone -6\ngrey -6\n", "VtCmChannelMerge: there is no image window of the document 999 (-6)"},
        {"MergeWrongChannel",
            " Rgb\r\n a = doc\r\n b = Grey(4, IMC_GRAY, 7)\r\n Show \"ch3\", VtCmChannelMerge(a, CM_RGB, 3)\r\n"
            " Show \"model\", VtCmChannelMerge(a, 9, 0)\r\n",
            0, "ch3 -7\nmodel -7\n", "VtCmChannelMerge: the model or the channel (0-2) is out of range (-7)"},
        // Merge3 into a new image: 8-bit with 16-bit makes 48-bit colour,
        // the 8-bit samples scaled by 65535 / 255; the answer is its window.
        {"Merge3NewOfMixedDepths",
            " a = Grey(4, IMC_GRAY, 255)\r\n b = Grey(4, IMC_GRAY16, 1000)\r\n"
            " c = VtCmChannelMerge3(0, a, b, -1, CM_RGB, 1)\r\n Show \"new\", Abs(c > b)\r\n Info\r\n Row 6\r\n",
            0, "new 1\ninfo 4 2 9\nrow -1 1000 0 -1 1000 0\n", ""},
        {"Merge3NewOfTwelveBits",
            " a = Grey(4, IMC_GRAY12, 4095)\r\n b = Grey(4, IMC_GRAY12, 100)\r\n c = Grey(4, IMC_GRAY12, 0)\r\n"
            " d = VtCmChannelMerge3(0, a, b, c, CM_RGB, 1)\r\n Info\r\n Row 3\r\n",
            0, "info 4 2 8\nrow 4095 100 0\n", ""},
        // Different sizes: the new image takes the first's size; the others
        // cover what they overlap.
        {"Merge3NewOfDifferentSizes",
            " a = Grey(4, IMC_GRAY, 10)\r\n b = Grey(2, IMC_GRAY, 20)\r\n"
            " d = VtCmChannelMerge3(0, a, b, -1, CM_RGB, 1)\r\n Info\r\n Row 12\r\n",
            0, "info 4 2 3\nrow 10 20 0 10 20 0 10 0 0 10 0 0\n", ""},
        // HSV channels extracted and merged again as HSV (the three
        // together are converted back to RGB) give the image again.
        {"Merge3OfHsvChannels",
            " Rgb\r\n a = VtCmChannelExtract(CM_RGB, CM_HSV, 15)\r\n"
            " d = VtCmChannelMerge3(0, a - 2, a - 1, a, CM_HSV, 1)\r\n Info\r\n Near\r\n",
            0, "info 4 2 3\nnear 1\n", ""},
        {"Merge3IntoExisting",
            " Rgb\r\n a = doc\r\n b = Grey(4, IMC_GRAY, 5)\r\n"
            " Show \"same\", Abs(VtCmChannelMerge3(a, -1, b, -1, CM_RGB, 0) = a)\r\n VtAppSelectDoc a\r\n Row 6\r\n",
            0, "same 1\nrow 0 5 40 60 5 100\n", ""},
        {"Merge3WithoutDestination",
            " a = Grey(4, IMC_GRAY, 5)\r\n Show \"gone\", VtCmChannelMerge3(999, a, -1, -1, CM_RGB, 0)\r\n"
            " Show \"nothing\", VtCmChannelMerge3(0, -1, -1, -1, CM_RGB, 1)\r\n"
            " Show \"model\", VtCmChannelMerge3(0, a, -1, -1, 5, 1)\r\n",
            0, "gone -8\nnothing -8\nmodel -7\n", "VtCmChannelMerge3: there is no image window of the document 999 (-8)"},
        // Transform: into a new image (its window answered) or in place (the
        // active window answered).  colorsys.rgb_to_hsv(0, 20/255, 40/255)
        // is (0.5833, 1, 0.1569): 149, 255 and 40 in 0..255.
        {"TransformNew",
            " Rgb\r\n a = doc\r\n b = VtCmTransform(CM_HSV, CM_RGB, 1)\r\n Show \"new\", Abs(b > a)\r\n Row 3\r\n",
            0, "new 1\nrow 149 255 40\n", ""},
        {"TransformInPlaceAndBack",
            " Rgb\r\n a = doc\r\n Show \"same\", Abs(VtCmTransform(CM_YIQ, CM_RGB, 0) = a)\r\n"
            " Show \"back\", Abs(VtCmTransform(CM_RGB, CM_YIQ, 0) = a)\r\n Near\r\n",
            0, "same 1\nback 1\nnear 1\n", ""},
        {"TransformOfGreyAndWrongModel",
            " a = Grey(4, IMC_GRAY, 5)\r\n Show \"grey\", VtCmTransform(CM_HSV, CM_RGB, 1)\r\n"
            " Rgb\r\n Show \"model\", VtCmTransform(7, CM_RGB, 1)\r\n",
            0, "grey -2\nmodel -7\n", "VtCmTransform: the active image is not a colour image (-2)"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

} // namespace
} // namespace colrtest
