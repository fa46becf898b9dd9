// The caliper window's macro operations from BASIC macros: each case run
// headless (no window is made) and again in the program with the caliper's
// window shown, with the same answers: the pages of VtClprShow, the
// measurements VtClprDeleteMeas deletes, VtClprSet re-evaluating at once
// with automatic refresh (but not for the template option), and
// VtClprGetDataEx into too small an output.
#include "batch_run.h"
#include "macro_cases.h"
#include "own_process.h"
#include "tool_in_program.h"

#include "model/script.h"
#include "ui/output.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace caliper_window_macro {
namespace {

const std::string kPrelude
    = " Dim r As Long, n As Integer, doc As Long, v As Single\r\n"
      " Dim h As Long, x As Integer, y As Integer, whole(0 To 3) As Long, row(0 To 127) As Integer\r\n"
      " Dim pts(0 To 3) As Long, vals(0 To 255) As Single\r\n"
      " doc = VtWsCreate(128, 48, 72, IMC_GRAY)\r\n"
      " whole(2) = 128: whole(3) = 48\r\n"
      " pts(0) = 4: pts(1) = 10: pts(2) = 124: pts(3) = 10\r\n"
      // What a case before it left in the same program.
      " r = VtClprSet(200, 0): r = VtClprSet(CLPRO_LOAD_AS_TEMPLATE, 0)\r\n"
      " r = VtClprSelectEdge(\"e\"): r = VtClprDeleteEdge()\r\n";

// Every row of the image `value`, or 200 on the columns where
// (x \ 12) Mod 2 is 1: rising steps between x = 11 and 12, 35 and 36, 59
// and 60, 83 and 84, 107 and 108.
std::string paint(const std::string& value)
{
    return " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
           " For y = 0 To 47\r\n"
           "  For x = 0 To 127\r\n"
           "   row(x) = "
        + value
        + "\r\n"
          "  Next x\r\n"
          "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(h)\r\n";
}
const std::string kStripes = paint("50 - 150 * ((x \\ 12) Mod 2 = 1)");

std::string line(const std::string& label, const std::string& call)
{
    return " Show \"" + label + "\", " + call + "\r\n";
}

std::string count(const std::string& label)
{
    return " r = VtClprGetIntEx(403, 0, n): Show \"" + label + "\", n\r\n";
}

// The cases, each with what it prints.
const std::vector<macro_cases::Case>& cases()
{
    static const std::vector<macro_cases::Case> all = {
        {"ShowPages",
            line("hide", "VtClprShow(0)") + line("page1", "VtClprShow(1)") + line("page2", "VtClprShow(2)")
                + line("page3", "VtClprShow(3)") + line("page4", "VtClprShow(4)") + line("five", "VtClprShow(5)"),
            0, "hide 0\npage1 0\npage2 0\npage3 0\npage4 0\nfive -5\n", "VtClprShow: show must be"},
        // The measurement list emptied without a name (kind -1), refused
        // without one for another kind, emptied with one; the last one
        // deleted by kind and names.
        {"DeleteMeas",
            line("nostate", "VtClprDeleteMeas(-1, \"\", \"\")")
                + line("sampler", "VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)")
                + line("edge", "VtClprCreateDerivativeEdge(\"e\", \"E\", 255, 0, CLPR_RISING)")
                + line("posx", "VtClprCreateMeas(CLPR_MEAS_POSX, \"e\", \"\")")
                + line("dist", "VtClprCreateMeas(CLPR_MEAS_DIST, \"e\", \"\")") + count("made")
                + line("all", "VtClprDeleteMeas(-1, \"\", \"\")") + count("left")
                + line("posx", "VtClprCreateMeas(CLPR_MEAS_POSX, \"e\", \"\")")
                + line("dist", "VtClprCreateMeas(CLPR_MEAS_DIST, \"e\", \"\")")
                + line("sevenunnamed", "VtClprDeleteMeas(7, \"\", \"\")") + count("kept")
                + line("sevennamed", "VtClprDeleteMeas(7, \"e\", \"\")") + count("left")
                + line("posx", "VtClprCreateMeas(CLPR_MEAS_POSX, \"e\", \"\")")
                + line("bykind", "VtClprDeleteMeas(CLPR_MEAS_POSX, \"e\", \"\")") + count("left")
                + line("none", "VtClprDeleteMeas(CLPR_MEAS_POSX, \"e\", \"\")"),
            0,
            "nostate -6\nsampler 0\nedge 0\nposx 0\ndist 0\nmade 2\nall 0\nleft 0\nposx 0\ndist 0\n"
            "sevenunnamed -7\nkept 2\nsevennamed 0\nleft 0\nposx 0\nbykind 0\nleft 0\nnone -7\n",
            "VtClprDeleteMeas: the image has no samplers"},
        // The sampler queries refused before the image has samplers, for a
        // sampler index it does not have, then for a detector or an
        // attribute the sampler does not have; the profile read once all
        // is there.
        {"SamplerQueriesRefused",
            line("nostate", "VtClprDetGetInt(700, 0, 0, n)")
                + line("sampler", "VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)")
                + line("edge", "VtClprCreateDerivativeEdge(\"e\", \"E\", 255, 0, CLPR_RISING)")
                + line("second", "VtClprDetGetInt(700, 1, 0, n)")
                + line("negative", "VtClprDetGetSng(800, -1, 0, 0, v)") + line("count", "VtClprDetGetInt(700, 3, 0, n)")
                + line("detector", "VtClprDetGetSng(800, 0, 5, 0, v)")
                + line("attribute", "VtClprGetSngEx(601, 0, vals(0))")
                + line("profile", "VtClprGetSngEx(600, 0, vals(0))"),
            0,
            "nostate -10\nsampler 0\nedge 0\nsecond -7\nnegative -7\ncount -7\ndetector -7\nattribute -7\n"
            "profile 0\n",
            "VtClprDetGetInt: the image has no samplers"},
        // The profile at x = 11 (sample 7) read on the stripes, then on a
        // row repainted all 200: the template option leaves the profile as
        // it was read, the smoothing reads it again.
        {"AutoRefresh",
            kStripes + line("smooth", "VtClprSet(CLPRO_SMOOTHING, 0)")
                + line("sampler", "VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)")
                + " r = VtClprGetSngEx(600, 0, vals(0)): Show \"read\", vals(7)\r\n" + line("auto", "VtClprSet(200, 1)")
                + paint("200") + line("template", "VtClprSet(CLPRO_LOAD_AS_TEMPLATE, 1)")
                + " r = VtClprGetSngEx(600, 0, vals(0)): Show \"kept\", vals(7)\r\n"
                + line("smoothing", "VtClprSet(CLPRO_SMOOTHING, 5)")
                + " r = VtClprGetSngEx(600, 0, vals(0)): Show \"again\", vals(7)\r\n"
                + " r = VtClprGet(CLPRO_SMOOTHING, v): Show \"taps\", v\r\n",
            0, "smooth 0\nsampler 0\nread 50\nauto 0\ntemplate 0\nkept 50\nsmoothing 0\nagain 200\ntaps 5\n", ""},
        // Five rising steps, their x positions into room for three.
        {"DataExTooSmall",
            kStripes + line("smooth", "VtClprSet(CLPRO_SMOOTHING, 0)")
                + line("sampler", "VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)")
                + line("edge", "VtClprCreateDerivativeEdge(\"e\", \"E\", 255, 0, CLPR_RISING)")
                + line("posx", "VtClprCreateMeas(CLPR_MEAS_POSX, \"e\", \"\")")
                + " r = VtClprGetIntEx(404, 0, n): Show \"values\", n\r\n vals(3) = -1\r\n"
                + line("three", "VtClprGetDataEx(0, 3, vals(0))")
                + " ShowMilli \"x\", vals(0): ShowMilli \"x\", vals(1): ShowMilli \"x\", vals(2)\r\n"
                + " ShowMilli \"untouched\", vals(3)\r\n" + line("five", "VtClprGetDataEx(0, 5, vals(0))")
                + " ShowMilli \"x\", vals(4)\r\n",
            0,
            "smooth 0\nsampler 0\nedge 0\nposx 0\nvalues 5\nthree -11\nx 11500\nx 35500\nx 59500\nuntouched -1000\n"
            "five 0\nx 107500\n",
            "VtClprGetDataEx: the measurement has 5 values"},
    };
    return all;
}

TEST(CaliperWindowMacro, HeadlessTheCommandsWorkWithoutAWindow)
{
    macro_cases::expectCases(cases(), macro_cases::kShowHelpers, kPrelude);
}

// The same macros in the program with the caliper shown from its menu, on
// a screen of the test's: the commands act on the window.
class CaliperWindowMacroShown : public ToolInProgram {
protected:
    CaliperWindowMacroShown()
        : ToolInProgram("VTCLPR32")
    {
    }
};

// The output window's text as the headless run prints it.
std::string printed()
{
    std::string out;
    for (char c : OutputText())
        if (c != '\r')
            out += c;
    return out;
}

TEST_F(CaliperWindowMacroShown, TheAnswersAreTheHeadlessOnes)
{
    inOwnProcess([&] {
        ASSERT_NO_FATAL_FAILURE(openTool("Caliper"));
        InitScripts(frame);
        const auto show = tool<InterfaceFunctionProc>(TOOL_EXPORT_INTERFACE);
        ASSERT_NE(show, nullptr);
        ASSERT_EQ(show(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
        vtsys::harness::pumpPending();
        const HWND window = FindWindow(nullptr, "キャリパー");
        ASSERT_NE(window, nullptr);
        for (const macro_cases::Case& c : cases()) {
            SCOPED_TRACE(c.name);
            const std::string path = batch_run::dataFolder() + c.name + "-shown.vtm";
            batch_run::writeText(path,
                "Sub Show(ByVal label As String, ByVal v As Long)\r\n Print label & \" \" & CStr(v)\r\nEnd Sub\r\n"
                    + macro_cases::kShowHelpers + "Sub " + c.name + "()\r\n" + kPrelude + c.lines + "End Sub\r\n");
            ASSERT_EQ(LoadScript(path, true), 1);
            ClearOutput();
            RunMacroByName(c.name);
            vtsys::harness::pumpPending();
            EXPECT_EQ(printed(), c.out);
            if (printed() != c.out)
                std::fprintf(stderr, "%s printed:\n%s\n", c.name, printed().c_str());
            EXPECT_TRUE(IsWindow(window)) << "the same window all along";
            // The pages shown last leave the window shown; the last image
            // closing hides it.
            if (std::string(c.name) == "ShowPages") {
                EXPECT_TRUE(IsWindowVisible(window));
            }
            closeImagesUnsaved();
            EXPECT_FALSE(IsWindowVisible(window));
        }
        closeTool();
    });
}

} // namespace
} // namespace caliper_window_macro
