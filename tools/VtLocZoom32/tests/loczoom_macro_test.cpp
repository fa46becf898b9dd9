// The local zoom's macro commands from BASIC macros run headless through
// the program: good, too-small and wrong arguments, with and without an
// image, and what each answers and says.
#include "macro_cases.h"

namespace loczoomtest {
namespace {

// Goes before the statements of a case, which use r, n and doc without declaring them. The -9 in n
// is a mark that no good answer in the table gives: GetWrongAttribute expects "-7 -9", so a
// refused VtLocZoomGet must leave the caller's variable untouched. Starting n at 0 would hide a
// wrongly written 0.
const char* kPrelude = " Dim r As Long, n As Integer, doc As Long\r\n n = -9\r\n";
// Prints one line per call, the command's answer first and then a value, so "0 400" is success
// with 400 read back. Commands that hand back no value pass a literal 0, and the second number
// then tells nothing. ByVal lets the literal 0 and the Byte of GetIntoAByte go in as an Integer.
const char* kHead = "Sub Say(ByVal r As Long, ByVal n As Integer)\r\n"
                    " Print CStr(r) & \" \" & CStr(n)\r\n"
                    "End Sub\r\n";

// Each row gives a name, the statements, the status the run ends with, the printed lines and text
// expected among the messages, which may be just a fragment such as "not 5". A refused command is
// an ordinary answer: the macro goes on and ends with 0, while a missing argument stops it with 3
// before Say prints. Zoom300NotInTheList sets 400 first, so reading 400 after the -7 shows that a
// refused zoom keeps the former one. A position needs an active image, else -1000, but need not
// lie on it: (-500, 900) on 64 x 48 answers 0.
TEST(LocZoomMacro, CommandsWithGoodTooSmallAndWrongArguments)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        // Asking makes no window: the second answer is 0 too.
        {"NoWindowYet", " r = VtLocZoomGet(102, n)\r\n Say r, n\r\n r = VtLocZoomGet(102, n)\r\n Say r, n\r\n", 0,
         "0 0\n0 0\n", ""},
        {"SetWithoutItsValue", " Say VtLocZoomSet(VT_LZ_ZOOM), 0\r\n", 3, "", "Argument not optional: 'value'"},
        {"GetWithoutItsVariable", " Say VtLocZoomGet(VT_LZ_ZOOM), 0\r\n", 3, "", "Argument not optional: 'value'"},
        {"ShownThenClosed",
         " Say VtLocZoomShow(1), 0\r\n r = VtLocZoomGet(102, n)\r\n Say r, n\r\n"
         " Say VtLocZoomShow(0), 0\r\n r = VtLocZoomGet(102, n)\r\n Say r, n\r\n",
         0, "0 0\n0 1\n0 0\n0 0\n", ""},
        {"CloseWithoutWindow", " Say VtLocZoomShow(0), 0\r\n r = VtLocZoomGet(102, n)\r\n Say r, n\r\n", 0,
         "0 0\n0 0\n", ""},
        {"DefaultZoomIs100", " r = VtLocZoomGet(VT_LZ_ZOOM, n)\r\n Say r, n\r\n", 0, "0 100\n", ""},
        {"Zoom400", " Say VtLocZoomSet(VT_LZ_ZOOM, 400), 0\r\n r = VtLocZoomGet(VT_LZ_ZOOM, n)\r\n Say r, n\r\n", 0,
         "0 0\n0 400\n", ""},
        {"SmallestAndLargestZoom",
         " Say VtLocZoomSet(VT_LZ_ZOOM, 10), 0\r\n r = VtLocZoomGet(VT_LZ_ZOOM, n)\r\n Say r, n\r\n"
         " Say VtLocZoomSet(VT_LZ_ZOOM, 1600), 0\r\n r = VtLocZoomGet(VT_LZ_ZOOM, n)\r\n Say r, n\r\n",
         0, "0 0\n0 10\n0 0\n0 1600\n", ""},
        {"Zoom300NotInTheList",
         " Say VtLocZoomSet(VT_LZ_ZOOM, 400), 0\r\n Say VtLocZoomSet(VT_LZ_ZOOM, 300), 0\r\n"
         " r = VtLocZoomGet(VT_LZ_ZOOM, n)\r\n Say r, n\r\n",
         0, "0 0\n-7 0\n0 400\n",
         "Vistrel Prime: VtLocZoomSet: the zoom must be 10, 25, 50, 100, 200, 400, 800 or 1600 percent, not 300 (-7)\n"},
        {"ZoomTooSmall", " Say VtLocZoomSet(VT_LZ_ZOOM, 5), 0\r\n", 0, "-7 0\n", "not 5"},
        {"ZoomTooLarge", " Say VtLocZoomSet(VT_LZ_ZOOM, 3200), 0\r\n", 0, "-7 0\n", "not 3200"},
        {"CrossOnAndOff",
         " Say VtLocZoomSet(VT_LZ_CROSS, 1), 0\r\n r = VtLocZoomGet(VT_LZ_CROSS, n)\r\n Say r, n\r\n"
         " Say VtLocZoomSet(VT_LZ_CROSS, 0), 0\r\n r = VtLocZoomGet(VT_LZ_CROSS, n)\r\n Say r, n\r\n",
         0, "0 0\n0 1\n0 0\n0 0\n", ""},
        {"SetWrongAttribute", " Say VtLocZoomSet(102, 1), 0\r\n", 0, "-7 0\n", "attribute 102"},
        // A variable smaller than the 16-bit answer gets -7 and keeps its value.
        {"GetIntoAByte", " Dim b As Byte\r\n b = 3\r\n r = VtLocZoomGet(VT_LZ_ZOOM, b)\r\n Say r, b\r\n", 0, "-7 3\n",
         "too small"},
        {"GetWrongAttribute", " r = VtLocZoomGet(7, n)\r\n Say r, n\r\n", 0, "-7 -9\n", "Vistrel Prime: VtLocZoomGet: attribute 7 is none of"},
        {"SetPosWithoutImage", " Say VtLocZoomSetPos(3, 4), 0\r\n", 0, "-1000 0\n", "Vistrel Prime: VtLocZoomSetPos: no image is active (-1000)\n"},
        {"SetPosOnAnImage", " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n Say VtLocZoomSetPos(3, 4), 0\r\n", 0,
         "0 0\n", ""},
        {"SetPosOutsideTheImage", " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n Say VtLocZoomSetPos(-500, 900), 0\r\n",
         0, "0 0\n", ""},
        {"SizeAndMove", " Say VtLocZoomSize(240, 200), 0\r\n Say VtLocZoomMove(50, 60), 0\r\n", 0, "0 0\n0 0\n", ""},
        {"SizeZero", " Say VtLocZoomSize(0, 200), 0\r\n", 0, "-7 0\n", "Vistrel Prime: VtLocZoomSize: width and height must be 1 or more, not 0 x 200 (-7)\n"},
        {"SizeNegative", " Say VtLocZoomSize(240, -3), 0\r\n", 0, "-7 0\n", "not 240 x -3"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

} // namespace
} // namespace loczoomtest
