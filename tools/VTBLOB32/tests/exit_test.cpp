// A batch run whose macro leaves a result window of the Count/Size tool
// open (data list, statistics, scattergram, histogram, object window,
// cluster window) ends normally on each way it ends: the macro's end,
// VtAppExit from the macro, a stop signal while the window is open.
#include "batch_run.h"
#include "square_macro.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The square image (Sub Square), counted.
const std::string kCounted = " Dim r As Long\r\n"
                             " Square\r\n"
                             " r = VtBlbSetRange(100, 255)\r\n"
                             " Show \"count\", VtBlbCount()\r\n";

TEST(CountSizeExit, aBatchRunThatLeavesAResultWindowOpenEndsNormally)
{
    const struct {
        const char* window;
        const char* open;
    } windows[] = {
        {"data list", "VtBlbShowData(1)"},
        {"statistics", "VtBlbShowStatistics(1)"},
        {"range statistics", "VtBlbShowStatistics(3)"},
        {"scattergram", "VtBlbShowScattergram(BLBM_AREA, BLBM_CENTRX, 1)"},
        {"histogram", "VtBlbShowHistogram(BLBM_AREA, 10, 1)"},
        {"object window", "VtBlbShowObjectWindow(1)"},
        {"cluster window", "VtBlbShowCluster(1)"},
    };
    const struct {
        const char* name;
        const char* after;
        int signalAfterMs;
    } ends[] = {
        {"end of the macro", "", -1},
        {"VtAppExit", " VtAppExit\r\n", -1},
        {"stop signal",
            " Dim t As Double\r\n t = Timer\r\n Do While Timer - t < 20 And Timer >= t\r\n  DoEvents\r\n Loop\r\n",
            300},
    };
    for (const auto& w : windows)
        for (const auto& e : ends) {
            const std::string script = batch_run::dataFolder() + "ResultWindowAtExit.vtm";
            batch_run::writeText(script,
                "Sub Show(ByVal label As String, ByVal v As Long)\r\n Print label & \" \" & CStr(v)\r\nEnd Sub\r\n"
                    + std::string(kSquareSub) + "Sub Main()\r\n" + kCounted + " Show \"open\", " + w.open + "\r\n"
                    + e.after + "End Sub\r\n");
            const batch_run::Outcome o
                = batch_run::runProgram({"--headless", "-S", script, "-M", "Main"}, e.signalAfterMs, 60000);
            EXPECT_EQ(o.status, 0) << w.window << ", " << e.name << "\n" << o.out << o.err;
            EXPECT_NE(o.out.find("count 1\nopen 0\n"), std::string::npos) << w.window << ", " << e.name << "\n"
                                                                          << o.out << o.err;
        }
}

} // namespace
