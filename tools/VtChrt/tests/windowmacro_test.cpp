// The macro attributes that reach the 2D chart window's own fields, from
// BASIC macros run headless: the choices of the two measurement boxes,
// the bin count, and the chart's template by file name; good, too small
// and wrong arguments, each case a Sub of its own.
#include "chart_fixture.h"
#include "macro_cases.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using macro_cases::Case;

// Handed to expectCases with the cases, whose macros use these variables without declaring them:
// id for the chart, r for a call's result and v for a value read back. The cases set an attribute,
// read it again and show both, so the expected output tells a refused value from one that was
// accepted but changed.
const std::string kWindowPrelude = " Dim id As Long, r As Long, v As Double\r\n";

// A graph with three series of its own, its boxes filled.
const std::string kMade = " id = VtChrt2DCreate(\"T\", CHRT_TYPE_GRAPH)\r\n"
                          " r = VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, 3)\r\n";

TEST(ChartWindowCommands, BoxChoicesBinsAndTemplatesWithGoodTooSmallAndWrongArguments)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    const std::string dir = (fs::temp_directory_path() / ("vtchrt-windowmacro-" + std::to_string(::getpid()))).string();
    std::error_code e;
    // Clears what an earlier process with the same id may have left; the error code keeps this
    // call from throwing.
    fs::remove_all(dir, e);
    fs::create_directories(dir);
    const std::string look = dir + "/look.oc2";
    // A named string, because its case takes a pointer to the text; it must live until expectCases
    // returns.
    const std::string missing = "cannot read a chart appearance from " + dir + "/none.oc2";
    // With three series, numbered 0 to 2, choosing 3 or -9 for the value box still gives 0 and -3
    // is read back. Bin counts are strict: 1 and 1000 pass, while 0, 1001 and -5 give -7 and leave
    // the 1 set before. For attribute 21 the third argument 1 saves and 0 loads: the look is saved
    // as a bar chart, the chart becomes a plot, and loading brings type 2 back. An unreadable
    // file, an unwritable folder and an empty name each give -7.
    const std::vector<Case> cases = {
        {"ValueBoxChoices",
            kMade
                + " Show \"r\", VtChrt2DSet(id, CHRT_DSPL_MEAS, 0, 2)\r\n"
                  " r = VtChrt2DGet(id, CHRT_DSPL_MEAS, 0, v)\r\n Show \"v\", CLng(v)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_DSPL_MEAS_X, 0, CHDSP_MEAS_ALL)\r\n"
                  " r = VtChrt2DGet(id, CHRT_DSPL_MEAS_X, 0, v)\r\n Show \"v\", CLng(v)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_DSPL_MEAS, 0, 3)\r\n"
                  " r = VtChrt2DGet(id, CHRT_DSPL_MEAS, 0, v)\r\n Show \"v\", CLng(v)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_DSPL_MEAS, 0, -9)\r\n"
                  " r = VtChrt2DGet(id, CHRT_DSPL_MEAS, 0, v)\r\n Show \"v\", CLng(v)\r\n",
            0, "r 0\nv 2\nr 0\nv -3\nr 0\nv -3\nr 0\nv -3\n", ""},
        {"LabelBoxChoices",
            kMade
                + " Show \"r\", VtChrt2DSet(id, CHRT_DSPL_LABEL, 0, 1)\r\n"
                  " r = VtChrt2DGet(id, CHRT_DSPL_LABEL, 0, v)\r\n Show \"v\", CLng(v)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_DSPL_MEAS_Y, 0, CHDSP_LABEL_OBJ)\r\n"
                  " r = VtChrt2DGet(id, CHRT_DSPL_MEAS_Y, 0, v)\r\n Show \"v\", CLng(v)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_DSPL_LABEL, 0, 5)\r\n"
                  " r = VtChrt2DGet(id, CHRT_DSPL_LABEL, 0, v)\r\n Show \"v\", CLng(v)\r\n"
                  " Show \"r\", VtChrt2DSet(id + 1, CHRT_DSPL_LABEL, 0, 1)\r\n",
            0, "r 0\nv 1\nr 0\nv -2\nr 0\nv -2\nr -7\n", "no 2D chart has the id 2"},
        {"BinCounts",
            kMade
                + " Show \"r\", VtChrt2DSet(id, CHRT_HIST_BINS, 0, 1000)\r\n"
                  " r = VtChrt2DGet(id, CHRT_HIST_BINS, 0, v)\r\n Show \"v\", CLng(v)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_HIST_BINS, 0, 1)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_HIST_BINS, 0, 0)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_HIST_BINS, 0, 1001)\r\n"
                  " Show \"r\", VtChrt2DSet(id, CHRT_HIST_BINS, 0, -5)\r\n"
                  " r = VtChrt2DGet(id, CHRT_HIST_BINS, 0, v)\r\n Show \"v\", CLng(v)\r\n",
            0, "r 0\nv 1000\nr 0\nr -7\nr -7\nr -7\nv 1\n", "the number of bins must lie in 1-1000, not 1001"},
        {"TemplateByFile",
            kMade + " r = VtChrt2DSet(id, CHRT_PREDEF_TYPE, 0, CHARTTYPE_BAR2D)\r\n"
                + " Show \"save\", VtChrt2DSetStr(id, 21, 1, \"" + look + "\")\r\n"
                + " r = VtChrt2DSet(id, CHRT_PREDEF_TYPE, 0, CHARTTYPE_PLOT2D)\r\n"
                + " Show \"load\", VtChrt2DSetStr(id, 21, 0, \"" + look + "\")\r\n"
                + " r = VtChrt2DGet(id, 18, 0, v)\r\n Show \"type\", CLng(v)\r\n",
            0, "save 0\nload 0\ntype 2\n", ""},
        {"TemplateMissingOrUnwritable",
            kMade + " Show \"load\", VtChrt2DSetStr(id, 21, 0, \"" + dir + "/none.oc2\")\r\n"
                + " Show \"save\", VtChrt2DSetStr(id, 21, 1, \"" + dir + "/no/such/folder/x.oc2\")\r\n"
                + " Show \"load\", VtChrt2DSetStr(id, 21, 0, \"\")\r\n",
            0, "load -7\nsave -7\nload -7\n", missing.c_str()},
    };
    macro_cases::expectCases(cases, macro_cases::kShowHelpers, kWindowPrelude);
    // After the cases have run, since the template ones write and read files in this folder.
    fs::remove_all(dir, e);
}

} // namespace
