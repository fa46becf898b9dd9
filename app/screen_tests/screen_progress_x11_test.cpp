// A long command's progress on the screen (Xvfb, openbox, the mouse
// through xdotool): while a macro's median filter works through a
// sequence, the status bar shows the operation's text, a strip that grows
// and the Cancel button in place of the embedded controls; every command
// shows the button again, a click on it ends the command before its frames
// are done, and afterwards the controls are back.  With
// VT_SCREENSHOT_DIR set the frame is kept as progress-first.png,
// progress-second.png and progress-idle.png.  Skipped when
// Xvfb, openbox, xdotool or xwd is not installed.
#include "x11_fixture.h"

#include <cstdlib>
#include <fstream>

namespace {

// Frames enough that one median takes seconds, long enough to be seen; the
// sanitizers' build runs it many times slower and takes a tenth of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kFrames = 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kFrames = 20;
#else
constexpr int kFrames = 200;
#endif
#else
constexpr int kFrames = 200;
#endif

// What the status bar along the bottom of the main frame's picture shows:
// dark pixels of the leftmost 80 columns (the Cancel caption; the embedded
// controls there are light), near-black pixels of the message pane beside
// them (the welcome text while idle, the operation's text during an
// operation and the strip drawn inverted over it: the count grows with the
// strip).
struct Look {
    int button = 0;
    int message = 0;
    bool cancelShown() const { return button > 0; }
};

int blackCount(const Picture& p, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(y1, p.height); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, p.width); ++x) {
            const uint32_t c = p.pixels[static_cast<size_t>(y) * p.width + x];
            n += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 60;
        }
    return n;
}

Look lookOf(const Picture& p)
{
    Look look;
    const int top = p.height - 22;
    look.button = p.darkCount(0, top, 80, p.height);
    look.message = blackCount(p, 84, top, 280, p.height);
    return look;
}

// The milliseconds the macro noted for its command `k` ("after k r ms t").
int msOf(const std::string& text, int k)
{
    const std::string key = "after " + std::to_string(k) + " ";
    const size_t at = text.find(key);
    const size_t ms = at == std::string::npos ? at : text.find(" ms ", at);
    return ms == std::string::npos ? -1 : std::atoi(text.c_str() + ms + 4);
}

class ProgressScreen : public X11DrivenScreen {
protected:
    void startWithMacro(const std::string& path)
    {
        for (const char* sub : {"/config", "/data", "/runtime"})
            mkdir((m_folder + sub).c_str(), 0700);
        std::vector<std::string> env = programEnvironment(m_display, m_folder);
        // One thread: the filter takes seconds, long enough to be seen.
        env.push_back("VISTREL_THREADS=1");
        spawn(m_program, {testBinaryFolder() + "VTWIN32", "--screen", "-S", path, "-M", "Main"}, env,
            m_folder + "/program.log");
    }
    std::string out() { return readFile(m_folder + "/out.txt"); }
    bool waitForOut(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (out().find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        return out().find(text) != std::string::npos;
    }
};

TEST_F(ProgressScreen, TheBarShowsTheProgressAndItsCancelButtonCancelsTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string path = m_folder + "/long.vtm";
    const std::string file = m_folder + "/out.txt";
    // The macro starts its commands once the test has seen the frame on
    // the screen and made this file (a loaded machine maps the frame a
    // while after the macro starts: a command could end unseen).
    const std::string go = m_folder + "/go";
    std::ofstream(path)
        << "Sub Main()\r\n"
           " Dim doc As Long, r As Long, k As Integer, t As Single\r\n"
           " doc = VtWsCreateEx(512, 512, 72, IMC_GRAY16, "
        << kFrames << ")\r\n r = VtWsSelectFrames(0, " << kFrames
        << ")\r\n"
           " Open \""
        << file
        << "\" For Output As #1\r\n"
           " Print #1, \"before\"\r\n"
           " Close #1\r\n"
           " t = Timer\r\n"
           " Do While Dir(\""
        << go
        << "\") = \"\" And Timer - t < 60 And Timer >= t\r\n"
           "  DoEvents\r\n"
           " Loop\r\n"
           " For k = 1 To 4\r\n"
           "  t = Timer\r\n"
           "  r = VtFltMedian(31, 1)\r\n"
           "  Open \""
        << file
        << "\" For Append As #1\r\n"
           "  Print #1, \"after \" & CStr(k) & \" \" & CStr(r) & \" ms \" & CStr(CLng((Timer - t) * 1000))\r\n"
           "  Close #1\r\n"
           " Next\r\n"
           "End Sub\r\n";
    startWithMacro(path);
    const std::string line = mainFrameLine();
    ASSERT_FALSE(line.empty()) << readFile(m_folder + "/program.log");
    std::string frame;
    std::stringstream(line) >> frame;
    ASSERT_TRUE(waitForOut("before", 20s)) << readFile(m_folder + "/program.log");
    // The frame on the screen and painted (its menu bar and controls).
    ASSERT_TRUE(waitOnScreen(frame, 20s)) << run("xwininfo -display " + m_display + " -id " + frame);
    const Picture painted = grabPainted(frame, 200);
    ASSERT_GT(painted.darkCount(), 200) << "the frame is not painted";
    const Look before = lookOf(painted);
    EXPECT_FALSE(before.cancelShown()) << "no command runs yet";
    std::ofstream(go) << "go\n";

    // The first command: the display comes up with its Cancel button, and
    // the strip grows as the frames are done.
    const auto started = std::chrono::steady_clock::now();
    Look first {};
    int leastStrip = -1, mostStrip = -1, shots = 0;
    while (out().find("after 1") == std::string::npos && std::chrono::steady_clock::now() < started + 60s) {
        const Look look = lookOf(grab(frame));
        if (look.cancelShown()) {
            if (shots++ == 0) {
                first = look;
                keepScreenshot(frame, "progress-first");
            }
            leastStrip = leastStrip < 0 ? look.message : std::min(leastStrip, look.message);
            mostStrip = std::max(mostStrip, look.message);
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_GT(shots, 0) << "the progress never showed\n" << out();
    EXPECT_GT(first.message, 0) << "the operation's text shows";
    EXPECT_GT(mostStrip, leastStrip + 50) << "the strip grows";

    // The second command shows the button again, and a click on it
    // cancels the command: it ends long before its frames are done.
    Look second {};
    for (const auto end = std::chrono::steady_clock::now() + 30s;
         !second.cancelShown() && std::chrono::steady_clock::now() < end;)
        second = lookOf(grab(frame));
    ASSERT_TRUE(second.cancelShown()) << out();
    EXPECT_GT(second.message, 0);
    keepScreenshot(frame, "progress-second");
    const Picture shown = grab(frame);
    xdo("mousemove --window " + frame + " 30 " + std::to_string(shown.height - 12) + " click 1");
    ASSERT_TRUE(waitForOut("after 4", 60s)) << out();
    const int whole = msOf(out(), 1), cancelled = msOf(out(), 2), next = msOf(out(), 3);
    EXPECT_LT(cancelled, whole / 2) << out();
    EXPECT_GT(next, cancelled) << "the next command runs through\n" << out();

    // Idle again: the display is gone, the embedded controls are back.
    Look idle = lookOf(grab(frame));
    for (const auto end = std::chrono::steady_clock::now() + 10s;
         idle.cancelShown() && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(100ms);
        idle = lookOf(grab(frame));
    }
    keepScreenshot(frame, "progress-idle");
    EXPECT_FALSE(idle.cancelShown()) << "the Cancel button has given way to the controls";
    EXPECT_EQ(idle.button, before.button) << "the controls are back as before the commands";
    EXPECT_EQ(idle.message, 0) << "the operation's text is gone";
}

} // namespace
