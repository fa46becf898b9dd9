// The screen fixture on a loaded machine: a window manager that answers
// late (here: stopped while the program starts, as a starved one is) maps
// the main frame only after the program's start-up macro has opened an
// image and the sign-on window has come and gone.  The fixture still finds
// the main frame (not the sign-on window, whose class it shares, nor the
// frame before it is mapped) and reads it back only once it is on the
// screen.  Skipped when Xvfb, xwd or openbox is not installed.
#include "x11_fixture.h"

#include <csignal>
#include <fstream>
#include <thread>

namespace {

class LateFrameOnX11 : public X11ScreenWithManager { };

TEST_F(LateFrameOnX11, TheFrameMappedLateIsFoundByItsTitleAndReadBackOnceOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string path = m_folder + "/start.vtm";
    std::ofstream(path) << "Sub Main()\r\n VtWsCreateEx(64, 48, 72, IMC_GRAY, 1)\r\nEnd Sub\r\n";
    // The manager stopped for the first seconds of the start, then going on.
    ASSERT_EQ(kill(m_manager.pid, SIGSTOP), 0);
    std::thread resume([pid = m_manager.pid] {
        std::this_thread::sleep_for(4s);
        kill(pid, SIGCONT);
    });
    startProgram(m_display, {"-S", path, "-M", "Main"});

    // Asked at once, while the manager is stopped: the frame is found once
    // it is mapped, already titled with the image the macro opened.
    const std::string line = mainFrameLine();
    const std::string titled = frameTitled("");
    resume.join();
    ASSERT_FALSE(line.empty()) << "no main frame found\n" << readFile(m_folder + "/program.log");
    std::string id;
    std::stringstream(line) >> id;
    EXPECT_NE(line.find("\"Vistrel Prime - New000"), std::string::npos) << line;
    EXPECT_TRUE(isViewable(id)) << line;
    EXPECT_EQ(titled, id) << "frameTitled found another window than the main frame";
    const Picture frame = grab(id);
    EXPECT_GT(frame.width, 400) << "the frame was not read back";
    EXPECT_GT(frame.height, 300);
}

} // namespace
