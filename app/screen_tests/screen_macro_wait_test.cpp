// VtMacroWait on a real X server with a window manager (openbox), from a
// macro the program runs as a user starts it: the argument counts tenths of
// a second, and the wait lasts that long on the screen as it does headless.
// Skipped when Xvfb, xwd or openbox is not installed.
#include "batch_run.h"
#include "x11_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Wait {
    int tenths;
    double seconds; // what the wait lasts
};
// 0 serves the waiting messages and returns at once.
const Wait kWaits[] = {{0, 0.0}, {10, 1.0}, {25, 2.5}};
// A loaded machine may start a wait late, never end it early.
constexpr double kEarly = 0.05, kLate = 0.6;

// A macro that times each wait of the table with Timer and writes the
// elapsed seconds, one a line, into `out`; then the program ends.
std::string timingMacro(const std::string& out)
{
    std::string text = "Sub Main()\r\n"
                       "    Dim t As Single, r As Long\r\n    r = VtWsCreateEx(64, 48, 72, IMC_GRAY, 1)\r\n"
                       "    Open \""
        + out + "\" For Output As #1\r\n";
    for (const Wait& w : kWaits)
        text += "    t = Timer\r\n    r = VtMacroWait(" + std::to_string(w.tenths)
            + ")\r\n    Print #1, Format(Timer - t, \"0.000\")\r\n";
    text += "    Close #1\r\n    VtAppExit\r\nEnd Sub\r\n";
    return text;
}

void expectWaits(const std::string& written, const std::string& log)
{
    std::istringstream lines(written);
    for (const Wait& w : kWaits) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << "no time for VtMacroWait(" << w.tenths << ")\n" << log;
        const double took = std::atof(line.c_str());
        EXPECT_GE(took, w.seconds - kEarly) << "VtMacroWait(" << w.tenths << ")";
        EXPECT_LE(took, w.seconds + kLate) << "VtMacroWait(" << w.tenths << ")";
    }
}

class MacroWaitOnScreen : public X11ScreenWithManager { };

TEST_F(MacroWaitOnScreen, WaitsItsTenthsOfASecond)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string macro = m_folder + "/wait.vtm", out = m_folder + "/waited.txt";
    std::ofstream(macro, std::ios::binary) << timingMacro(out);
    startProgram(m_display, {"-S", macro, "-M", "Main"});
    const int status = m_program.wait(60s);
    const std::string log = readFile(m_folder + "/program.log");
    ASSERT_NE(status, -1) << "the program did not end\n" << log;
    expectWaits(readFile(out), log);
}

// Headless the same macro waits the same times.
TEST(MacroWaitHeadless, WaitsItsTenthsOfASecond)
{
    const std::string out = batch_run::dataFolder() + "waited-headless.txt";
    const std::string macro = batch_run::dataFolder() + "wait.vtm";
    batch_run::writeText(macro, timingMacro(out));
    const batch_run::Outcome o = batch_run::runProgram({"--headless", "-S", macro, "-M", "Main"});
    EXPECT_EQ(o.status, 0) << o.err;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    expectWaits(text.str(), o.err);
}

} // namespace
