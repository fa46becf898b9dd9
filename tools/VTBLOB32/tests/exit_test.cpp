// A batch run whose macro leaves a result window of the Count/Size tool
// open (data list, statistics, scattergram, histogram, object window,
// cluster window) ends normally on each way it ends: the macro's end,
// VtAppExit from the macro, a stop signal while the window is open.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 64 x 64 image with one 10 x 10 square of 200, counted.
const std::string kCounted = " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                             " Dim row(0 To 63) As Integer\r\n"
                             " whole(2) = 64: whole(3) = 64\r\n"
                             " r = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
                             " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                             " For y = 0 To 63\r\n"
                             "  For x = 0 To 63\r\n"
                             "   row(x) = 0\r\n"
                             "   If x >= 20 And x <= 29 And y >= 20 And y <= 29 Then row(x) = 200\r\n"
                             "  Next x\r\n"
                             "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                             " Next y\r\n"
                             " r = VtDocCloseVri(h)\r\n"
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
                "Sub Main()\r\n"
                    + kCounted + " Show \"open\", " + w.open + "\r\n" + e.after + "End Sub\r\n");
            const batch_run::Outcome o
                = batch_run::runProgram({"--headless", "-S", script, "-M", "Main"}, e.signalAfterMs, 60000);
            EXPECT_EQ(o.status, 0) << w.window << ", " << e.name << "\n" << o.out << o.err;
            EXPECT_NE(o.out.find("count 1\nopen 0\n"), std::string::npos) << w.window << ", " << e.name << "\n"
                                                                          << o.out << o.err;
        }
}

} // namespace
