// The VtClpr commands from BASIC macros run headless through the program:
// every command reaches the caliper (none is refused as unknown), answers
// -6 while no image window is open, and VtClprShow checks its page.
#include "batch_run.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The string gets its 256 characters up front because the commands that return text are handed it
// to fill.
const std::string kPrelude = " Dim r As Long, n As Integer, doc As Long, v As Single, t As String\r\n"
                             " Dim pts(0 To 15) As Long, vals(0 To 1023) As Single\r\n"
                             " t = String(256, \" \")\r\n";

// Kept apart from the command list so that the same calls can run with an image and without one.
const std::string kImage = " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n";

// One call per command, each printing its answer.
const std::string kEveryCommand
    = " Show \"create\", VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)\r\n"
      " Show \"edit\", VtClprEditSampler(0, 5, 5)\r\n"
      " Show \"select\", VtClprSelectSampler(0)\r\n"
      " Show \"delete\", VtClprDeleteSampler()\r\n"
      " Show \"clipboard\", VtClprClipboard(CLPR_COPY)\r\n"
      " Show \"derivative\", VtClprCreateDerivativeEdge(\"e\", \"A\", 255, 0, CLPR_PEAK)\r\n"
      " Show \"pattern\", VtClprCreatePatternMatchEdge(\"p\", \"B\", 255, 0, 50, vals(0), 4)\r\n"
      " Show \"selectedge\", VtClprSelectEdge(\"e\")\r\n"
      " Show \"deleteedge\", VtClprDeleteEdge()\r\n"
      " Show \"createmeas\", VtClprCreateMeas(CLPR_MEAS_DIST, \"e\", \"\")\r\n"
      " Show \"deletemeas\", VtClprDeleteMeas(-1, \"\", \"\")\r\n"
      " Show \"toggle\", VtClprToggleMarker(3, 4)\r\n"
      " Show \"set\", VtClprSet(CLPRO_SMOOTHING, 11)\r\n"
      " Show \"get\", VtClprGet(CLPRO_SMOOTHING, v)\r\n"
      " Show \"setstr\", VtClprSetStr(CLPRE_NAME, \"x\")\r\n"
      " Show \"getstr\", VtClprGetStr(CLPRE_NAME, t)\r\n"
      " Show \"settings\", VtClprSettings(\"x.cps\", 0)\r\n"
      " Show \"save\", VtClprSave(\"x.cpm\", S_DATA1)\r\n"
      " Show \"getdata\", VtClprGetData(1, 0, 0, t)\r\n"
      " Show \"getintex\", VtClprGetIntEx(400, 0, n)\r\n"
      " Show \"getstrex\", VtClprGetStrEx(500, 0, t)\r\n"
      " Show \"getsngex\", VtClprGetSngEx(600, 0, vals(0))\r\n"
      " Show \"detgetint\", VtClprDetGetInt(700, 0, 0, n)\r\n"
      " Show \"detgetsng\", VtClprDetGetSng(800, 0, 0, 0, v)\r\n"
      " Show \"getdataex\", VtClprGetDataEx(0, 4, vals(0))\r\n"
      " Show \"setintex\", VtClprSetIntEx(450, 0)\r\n"
      " Show \"tool\", VtClprTool(2)\r\n"
      " Show \"show\", VtClprShow(1)\r\n";

// The names printed by kEveryCommand, in order, each followed by `code`.
std::string answers(const std::string& code)
{
    // The result is compared with the macro's whole printout, so a command added to kEveryCommand
    // needs its name at the same place here and its own answer in the handler test. With "-6" the
    // text starts "create -6", "edit -6".
    std::string out;
    for (const char* name :
        {"create", "edit", "select", "delete", "clipboard", "derivative", "pattern", "selectedge", "deleteedge",
            "createmeas", "deletemeas", "toggle", "set", "get", "setstr", "getstr", "settings", "save", "getdata",
            "getintex", "getstrex", "getsngex", "detgetint", "detgetsng", "getdataex", "setintex", "tool", "show"})
        out += std::string(name) + " " + code + "\n";
    return out;
}

TEST(CaliperMacro, EveryCommandWithoutAnImageWindowAnswersMinus6)
{
    // A named string, so that the pointer from c_str() stays valid until expectCase has returned.
    const std::string out = answers("-6");
    const macro_cases::Case c {"NoImageWindow", kEveryCommand, 0, out.c_str(), "no image window is open"};
    macro_cases::expectCase(c, "", kPrelude);
}

// The calls share one state, so their order decides the answers. The only sampler is deleted
// before the clipboard call, which then answers -7, as do the detgetint and detgetsng queries on
// sampler 0. Edge "e" is selected and deleted before createmeas names it, hence another -7, while
// deletemeas answers 0 although no measurement was made. Moving a line in kEveryCommand can change
// several of these codes.
TEST(CaliperMacro, EveryCommandReachesItsHandler)
{
    // On a new image, in this order: none is unknown to the caliper (-5)
    // or lost on the way (-6 from the entry).
    const char* out = "create 0\nedit 0\nselect 0\ndelete 0\nclipboard -7\nderivative 0\npattern 0\n"
                      "selectedge 0\ndeleteedge 0\ncreatemeas -7\ndeletemeas 0\ntoggle -6\nset 0\nget 0\n"
                      "setstr -10\ngetstr -10\nsettings -7\nsave 0\ngetdata -10\ngetintex 0\ngetstrex -7\n"
                      "getsngex -7\ndetgetint -7\ndetgetsng -7\ngetdataex -7\nsetintex -7\ntool 0\nshow 0\n";
    // The message belongs to the copy attempted after the sampler was deleted.
    const macro_cases::Case c {"Handlers", kImage + kEveryCommand, 0, out, "VtClprClipboard: no sampler is current"};
    macro_cases::expectCase(c, "", kPrelude);
}

// The command counts pages from 1 and takes 0 as hide, while PageNumber counts from 0 and
// ShowWindowPage hides on -1. A macro's -1 is therefore refused with -5, like 5, the first number
// past the four pages.
TEST(CaliperMacro, ShowTakesHideOrAPage)
{
    // Each case creates an image first, since without an image window VtClprShow answers -6, as
    // the first test shows.
    const macro_cases::Case cases[] = {
        {"ShowPages",
            kImage
                + " Show \"hide\", VtClprShow(0)\r\n Show \"first\", VtClprShow(1)\r\n"
                  " Show \"third\", VtClprShow(3)\r\n Show \"fourth\", VtClprShow(4)\r\n",
            0, "hide 0\nfirst 0\nthird 0\nfourth 0\n", ""},
        {"ShowFive", kImage + " Show \"five\", VtClprShow(5)\r\n", 0, "five -5\n", "VtClprShow: show must be"},
        {"ShowNegative", kImage + " Show \"negative\", VtClprShow(-1)\r\n", 0, "negative -5\n", "VtClprShow"},
    };
    macro_cases::expectCases(cases, "", kPrelude);
}

} // namespace
