// The calibration windows' commands from BASIC macros run headless:
// VtSCalShow with each window code, VtSCalShowEx with each window and
// mode, VtSCalMove; good, too few and wrong arguments.  A window closed by
// a command goes when the program next handles its messages (DoEvents);
// whether a window is open is then asked with VtSCalShowEx(code, 0),
// which answers -10 for a window that is not.  Each case starts the
// program with settings of its own, so that no window comes back from a
// case before.
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace caltest {
namespace {

using macro_cases::Case;

// The cases, each in a Sub of its own on a 64 x 48 image.
template<size_t N> void expectWindowCases(const Case (&cases)[N])
{
    for (const Case& c : cases) {
        const std::string settings = batch_run::dataFolder() + "windows-" + c.name;
        std::filesystem::remove_all(settings);
        std::filesystem::create_directories(settings);
        macro_cases::expectCase(
            c, "", " Dim doc As Long\r\n doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n", {"XDG_CONFIG_HOME=" + settings});
        std::filesystem::remove_all(settings);
    }
}

// Whether each of the four windows is open, asked by closing it.
const std::string kWhichOpen = " DoEvents\r\n Show \"spatial\", VtSCalShowEx(1, 0)\r\n"
                               " Show \"select\", VtSCalShowEx(2, 0)\r\n Show \"wizard\", VtSCalShowEx(5, 0)\r\n"
                               " Show \"system\", VtSCalShowEx(6, 0)\r\n";

TEST(CalibrationWindowsMacro, VtSCalShow)
{
    // clang-format off
    const Case cases[] = {
        {"NothingOpen",
            " Show \"close\", VtSCalShow(0)\r\n Show \"minimise\", VtSCalShow(4)\r\n",
            0, "close 0\nminimise 0\n", ""},
        // Code 0 closes the first open window among the spatial dialog, the
        // select dialog, the wizard and the system window, one a call.
        {"CloseTakesTheFirstOpenWindow",
            " Show \"system\", VtSCalShow(6)\r\n Show \"wizard\", VtSCalShow(5)\r\n"
            " Show \"select\", VtSCalShow(2)\r\n Show \"spatial\", VtSCalShow(1)\r\n"
            " Show \"close\", VtSCalShow(0)\r\n DoEvents\r\n Show \"spatial open\", VtSCalShowEx(1, 4)\r\n"
            " Show \"close\", VtSCalShow(0)\r\n DoEvents\r\n Show \"select open\", VtSCalShowEx(2, 4)\r\n"
            " Show \"close\", VtSCalShow(0)\r\n DoEvents\r\n Show \"wizard open\", VtSCalShowEx(5, 4)\r\n"
            " Show \"close\", VtSCalShow(0)\r\n DoEvents\r\n Show \"system open\", VtSCalShowEx(6, 4)\r\n",
            0, "system 0\nwizard 0\nselect 0\nspatial 0\nclose 0\nspatial open -10\nclose 0\nselect open -10\n"
               "close 0\nwizard open -10\nclose 0\nsystem open -10\n",
            "VtSCalShowEx: the window is not open (-10)"},
        // The windows still open when the macro ends: the run ends all the
        // same.
        {"LeftOpenAtTheEnd",
            " Show \"spatial\", VtSCalShow(1)\r\n Show \"select\", VtSCalShow(2)\r\n"
            " Show \"wizard\", VtSCalShow(5)\r\n Show \"system\", VtSCalShow(6)\r\n",
            0, "spatial 0\nselect 0\nwizard 0\nsystem 0\n", ""},
        {"SpatialDialogShownTwiceIsOneDialog",
            " Show \"a\", VtSCalShow(1)\r\n Show \"b\", VtSCalShow(1)\r\n Show \"minimise\", VtSCalShow(4)\r\n"
            " Show \"close\", VtSCalShow(0)\r\n DoEvents\r\n Show \"open\", VtSCalShowEx(1, 0)\r\n",
            0, "a 0\nb 0\nminimise 0\nclose 0\nopen -10\n", ""},
        // Without a screen the marker dialog, which would hold the macro
        // until the user closes it, is not shown: said, and the macro goes
        // on.
        {"MarkerDialogWithoutAScreen",
            " Show \"made\", VtSCalCreate() > 0\r\n Show \"apply\", VtSCalSetLong(-1, 32, 0)\r\n"
            " Show \"marker\", VtSCalShow(3)\r\n Show \"after\", 1\r\n",
            0, "made -1\napply 0\nmarker 0\nafter 1\n",
            "VtSCalShow: without a screen the marker dialog is not shown"},
        {"NegativeCode", " Show \"r\", VtSCalShow(-1)\r\n Show \"r\", VtSCalShow(-32768)\r\n", 0, "r -7\nr -7\n",
            "VtSCalShow: no calibration window has the code -32768 (-7)"},
        {"UnknownCode", " Show \"r\", VtSCalShow(7)\r\n Show \"r\", VtSCalShow(32767)\r\n", 0, "r -7\nr -7\n",
            "VtSCalShow: no calibration window has the code 7 (-7)"},
        {"TooFew", " Show \"r\", VtSCalShow()\r\n", 3, "", "Argument not optional: 'show' of 'VtSCalShow'"},
        {"TooMany", " Show \"r\", VtSCalShow(1, 2)\r\n", 3, "", "Too many arguments to 'VtSCalShow'"},
        {"NotANumber", " Show \"r\", VtSCalShow(\"one\")\r\n", 3, "", "Type mismatch"},
        {"BeyondAnInteger", " Show \"r\", VtSCalShow(40000)\r\n", 3, "", "Overflow"},
    };
    // clang-format on
    expectWindowCases(cases);
}

TEST(CalibrationWindowsMacro, VtSCalShowEx)
{
    // clang-format off
    const Case cases[] = {
        {"NoneOpen",
            " Show \"min1\", VtSCalShowEx(1, 4)\r\n Show \"min2\", VtSCalShowEx(2, 4)\r\n"
            " Show \"min5\", VtSCalShowEx(5, 4)\r\n Show \"min6\", VtSCalShowEx(6, 4)\r\n",
            0, "min1 -10\nmin2 -10\nmin5 -10\nmin6 -10\n", "VtSCalShowEx: the window is not open (-10)"},
        {"EachWindowShownByMode7",
            " Show \"show1\", VtSCalShowEx(1, 7)\r\n Show \"show2\", VtSCalShowEx(2, 7)\r\n"
            " Show \"show5\", VtSCalShowEx(5, 7)\r\n Show \"show6\", VtSCalShowEx(6, 7)\r\n" + kWhichOpen,
            0, "show1 0\nshow2 0\nshow5 0\nshow6 0\nspatial 0\nselect 0\nwizard 0\nsystem 0\n", ""},
        // Mode 8 closes all four windows, whatever the window code.
        {"CloseAll",
            " Show \"a\", VtSCalShow(1)\r\n Show \"b\", VtSCalShow(2)\r\n Show \"c\", VtSCalShow(5)\r\n"
            " Show \"d\", VtSCalShow(6)\r\n Show \"all\", VtSCalShowEx(9, 8)\r\n" + kWhichOpen,
            0, "a 0\nb 0\nc 0\nd 0\nall 0\nspatial -10\nselect -10\nwizard -10\nsystem -10\n", ""},
        {"CloseAllWithNothingOpen", " Show \"all\", VtSCalShowEx(-1, 8)\r\n", 0, "all 0\n", ""},
        // The spatial dialog minimised and closed; the others stay.
        {"SpatialDialog",
            " Show \"show\", VtSCalShowEx(1, 7)\r\n Show \"wizard\", VtSCalShow(5)\r\n"
            " Show \"min\", VtSCalShowEx(1, 4)\r\n Show \"close\", VtSCalShowEx(1, 0)\r\n" + kWhichOpen,
            0, "show 0\nwizard 0\nmin 0\nclose 0\nspatial -10\nselect -10\nwizard 0\nsystem -10\n", ""},
        {"SystemWindowIsNotMinimised",
            " Show \"show\", VtSCalShow(6)\r\n Show \"min\", VtSCalShowEx(6, 4)\r\n" + kWhichOpen,
            0, "show 0\nmin -7\nspatial -10\nselect -10\nwizard -10\nsystem 0\n",
            "VtSCalShowEx: the system calibration window cannot be minimised (-7)"},
        // An unknown mode answers -7 before the window code is looked at;
        // an unknown window -10 for modes 0, 4 and 7.
        {"UnknownMode",
            " Show \"m3\", VtSCalShowEx(1, 3)\r\n Show \"m-1\", VtSCalShowEx(1, -1)\r\n"
            " Show \"m9 window9\", VtSCalShowEx(9, 9)\r\n",
            0, "m3 -7\nm-1 -7\nm9 window9 -7\n", "VtSCalShowEx: no window mode has the code -1 (-7)"},
        {"UnknownWindow",
            " Show \"w0\", VtSCalShowEx(0, 7)\r\n Show \"w3\", VtSCalShowEx(3, 0)\r\n"
            " Show \"w-1\", VtSCalShowEx(-1, 4)\r\n Show \"w4\", VtSCalShowEx(4, 7)\r\n" + kWhichOpen,
            0, "w0 -10\nw3 -10\nw-1 -10\nw4 -10\nspatial -10\nselect -10\nwizard -10\nsystem -10\n",
            "VtSCalShowEx: no calibration window has the code -1 (-10)"},
        {"TooFew", " Show \"r\", VtSCalShowEx(1)\r\n", 3, "", "Argument not optional: 'mode' of 'VtSCalShowEx'"},
        {"NotANumber", " Show \"r\", VtSCalShowEx(1, \"x\")\r\n", 3, "", "Type mismatch"},
    };
    // clang-format on
    expectWindowCases(cases);
}

TEST(CalibrationWindowsMacro, VtSCalMove)
{
    // clang-format off
    const Case cases[] = {
        {"NothingOpen", " Show \"move\", VtSCalMove(10, 20)\r\n", 0, "move -10\n",
            "VtSCalMove: no calibration window is open (-10)"},
        // The system window is not one of the windows the command moves.
        {"OnlyTheSystemWindowOpen", " Show \"show\", VtSCalShow(6)\r\n Show \"move\", VtSCalMove(10, 20)\r\n",
            0, "show 0\nmove -10\n", "VtSCalMove: no calibration window is open (-10)"},
        {"EachOfTheThreeWindows",
            " Show \"wizard\", VtSCalShow(5)\r\n Show \"move\", VtSCalMove(10, 20)\r\n"
            " Show \"select\", VtSCalShow(2)\r\n Show \"move\", VtSCalMove(-30, 0)\r\n"
            " Show \"spatial\", VtSCalShow(1)\r\n Show \"move\", VtSCalMove(-32768, 32767)\r\n",
            0, "wizard 0\nmove 0\nselect 0\nmove 0\nspatial 0\nmove 0\n", ""},
        // A window closed is no longer moved.
        {"AfterTheClose",
            " Show \"show\", VtSCalShow(1)\r\n Show \"close\", VtSCalShow(0)\r\n DoEvents\r\n"
            " Show \"move\", VtSCalMove(10, 20)\r\n",
            0, "show 0\nclose 0\nmove -10\n", "VtSCalMove: no calibration window is open (-10)"},
        {"TooFew", " Show \"r\", VtSCalMove(10)\r\n", 3, "", "Argument not optional: 'y' of 'VtSCalMove'"},
        {"BeyondAnInteger", " Show \"r\", VtSCalMove(70000, 0)\r\n", 3, "", "Overflow"},
        {"NotANumber", " Show \"r\", VtSCalMove(\"a\", 1)\r\n", 3, "", "Type mismatch"},
    };
    // clang-format on
    expectWindowCases(cases);
}

} // namespace
} // namespace caltest
