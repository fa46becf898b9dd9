// The main program on a real X server: an Xvfb of the test's own (a free
// display number chosen by the server, so that parallel tests never meet),
// the program started as a child with a fresh user, its windows read back
// from the server one by one with xwd (a dump of the root window misses
// windows mapped after the server started).  Skipped when Xvfb or xwd is
// not installed.
#include "x11_fixture.h"

namespace {

// The menu chooser of a first start is a modal dialog opened after
// start-up: its texts, list and buttons must reach the screen, not only a
// blank box.
TEST_F(X11Screen, ModalDialogOpenedAfterStartShowsItsControls)
{
    startProgram(m_display);
    const std::string id = findWindow("Select Menu");
    ASSERT_FALSE(id.empty()) << readFile(m_folder + "/program.log");
    // Painting follows the mapping: give it a moment, then read back.
    Picture pic;
    const auto end = std::chrono::steady_clock::now() + 5s;
    do {
        std::this_thread::sleep_for(200ms);
        pic = grab(id);
    } while (pic.darkCount() < 200 && std::chrono::steady_clock::now() < end);
    ASSERT_GT(pic.width, 100);
    EXPECT_GE(pic.darkCount(), 200) << "the dialog shows no text or borders";
}

// Input reaches a modal dialog opened after start-up, with no window
// manager to give it the focus: a click on Cancel, or Escape, answers the
// menu chooser and the program goes on to show its main window.
TEST_F(X11Screen, ClickAndKeyReachAModalDialog)
{
    if (!onPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    for (const std::string way : {"click", "key"}) {
        SCOPED_TRACE(way);
        startProgram(m_display);
        const std::string id = findWindow("Select Menu");
        ASSERT_FALSE(id.empty()) << readFile(m_folder + "/program.log");
        std::string line;
        std::stringstream tree(run("xwininfo -display " + m_display + " -root -tree"));
        for (std::string l; std::getline(tree, l);)
            if (l.find("\"Select Menu\"") != std::string::npos)
                line = l;
        const Geometry g = geometryOf(line);
        ASSERT_GT(g.width, 100) << line;
        // Cancel is the last button of the bottom row.
        const int x = g.x + g.width - 40, y = g.y + g.height - 20;
        const std::string xdo = "DISPLAY=" + m_display + " xdotool mousemove " + std::to_string(x) + " "
            + std::to_string(y) + (way == "click" ? " click 1" : " key Escape");
        // The main window comes up once the chooser is answered.  A dialog
        // just mapped on a loaded machine may not take the first event yet,
        // so the input is sent again while the frame has not come.
        bool frameShown = false;
        for (int attempt = 0; attempt < 5 && !frameShown; ++attempt) {
            std::this_thread::sleep_for(300ms);
            ASSERT_EQ(std::system(xdo.c_str()), 0);
            const auto end = std::chrono::steady_clock::now() + 3s;
            while (!frameShown && std::chrono::steady_clock::now() < end) {
                std::stringstream t(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
                for (std::string l; std::getline(t, l);)
                    if (l.find("\"Vistrel Prime\": (") != std::string::npos && geometryOf(l).width > 400)
                        frameShown = true;
                std::this_thread::sleep_for(100ms);
            }
        }
        EXPECT_TRUE(frameShown) << "the " << way << " did not reach the dialog\n"
                                << readFile(m_folder + "/program.log");
        m_program.stop();
        run("rm -rf '" + m_folder + "/config' '" + m_folder + "/runtime'");
    }
}

// A menu of the frame's menu bar opens as a popup window of its own that
// paints its items.
TEST_F(X11Screen, MenuPopupPaintsItsItems)
{
    if (!onPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    startProgram(m_display);
    // The frame mapped (a window made but not yet mapped keeps its place in
    // the tree).
    const std::string frameLine = mainFrameLine();
    ASSERT_FALSE(frameLine.empty()) << readFile(m_folder + "/program.log");
    const Geometry frame = geometryOf(frameLine);
    ASSERT_GT(frame.width, 400) << frameLine;
    // "File", the first title of the menu bar: a frame still settling on a
    // loaded machine may miss the first click, as a user's; the user clicks
    // again.
    const std::string xdo = "DISPLAY=" + m_display + " xdotool mousemove " + std::to_string(frame.x + 16) + " "
        + std::to_string(frame.y + 10) + " click 1";
    std::string popup;
    for (int attempt = 0; attempt < 3 && popup.empty(); ++attempt) {
        ASSERT_EQ(std::system(xdo.c_str()), 0);
        const auto end2 = std::chrono::steady_clock::now() + 5s;
        while (popup.empty() && std::chrono::steady_clock::now() < end2) {
            std::stringstream t(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
            for (std::string l; std::getline(t, l);) {
                const Geometry g = geometryOf(l);
                if (l.find("\"Vistrel Prime\": (") != std::string::npos && g.width > 50 && g.width < 400
                    && g.height > 50) {
                    std::string id;
                    std::stringstream(l) >> id;
                    if (isViewable(id))
                        popup = id;
                }
            }
            std::this_thread::sleep_for(100ms);
        }
    }
    ASSERT_FALSE(popup.empty()) << "no popup opened";
    Picture pic;
    const auto end3 = std::chrono::steady_clock::now() + 8s;
    do {
        std::this_thread::sleep_for(200ms);
        pic = grab(popup);
    } while (pic.darkCount() < 200 && std::chrono::steady_clock::now() < end3);
    EXPECT_GE(pic.darkCount(), 200) << "the popup shows no items";
}

// SIGTERM on a real display closes the program in order, with the screen
// chosen on the command line (which starts Qt's threads before anything
// else): the main window is closed as the user would, and the program
// ends with its own exit code, not by the signal.
TEST_F(X11Screen, SigtermClosesTheProgramInOrder)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    startProgram(m_display, {"--screen"});
    const std::string frame = mainFrameLine();
    ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(placementOfUser().empty()) << "the placement is written only on closing";
    kill(m_program.pid, SIGTERM);
    const int status = m_program.wait(20s);
    const std::string log = readFile(m_folder + "/program.log");
    ASSERT_NE(status, -1) << "the program did not end\n" << log;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    // The settings were written on the way out: the window placement is
    // among them.
    EXPECT_FALSE(placementOfUser().empty()) << log;
}

// A first start sizes the main window to the display's work area: the
// whole frame, status bar included, lies on the 1024 x 768 screen.
TEST_F(X11Screen, AFirstStartFitsTheMainWindowOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    startProgram(m_display);
    // The frame can be mapped before it takes its first size: its geometry
    // is read once it has stayed the same for half a second.
    std::string frame = mainFrameLine();
    ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");
    const auto settle = std::chrono::steady_clock::now() + 15s;
    for (std::string again; std::chrono::steady_clock::now() < settle; frame = again) {
        std::this_thread::sleep_for(500ms);
        again = mainFrameLine();
        if (again == frame)
            break;
    }
    // "WxH+x+y  +absX+absY"
    std::smatch m;
    ASSERT_TRUE(std::regex_search(frame, m, std::regex(R"((\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))")))
        << frame;
    const int width = std::stoi(m[1]), height = std::stoi(m[2]), x = std::stoi(m[3]), y = std::stoi(m[4]);
    EXPECT_GE(x, 0) << frame;
    EXPECT_GE(y, 0) << frame;
    EXPECT_LE(x + width, 1024) << frame;
    EXPECT_LE(y + height, 768) << frame;
    EXPECT_GT(height, 400) << frame;
}

// A DISPLAY that names no server: the program works headless instead of
// letting Qt end it, and a signal still closes it in order.
TEST_F(X11Screen, DisplayThatDoesNotAnswerFallsBackToHeadless)
{
    // A display number far past the test's own server, with no socket (a
    // server that another test starts meanwhile takes the lowest free
    // number, which one past the test's own may be).
    int number = std::atoi(m_display.c_str() + 1) + 5000;
    while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
        ++number;
    startProgram(":" + std::to_string(number));
    // The signal comes once the program said how it runs (a sanitizer
    // build on a loaded machine takes a while to get there).
    for (const auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end
         && readFile(m_folder + "/program.log").find("running headless") == std::string::npos;)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(300ms);
    kill(m_program.pid, SIGTERM);
    const int status = m_program.wait(20s);
    const std::string log = readFile(m_folder + "/program.log");
    ASSERT_NE(status, -1) << log;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << log;
    EXPECT_NE(log.find("running headless"), std::string::npos) << log;
}

} // namespace
