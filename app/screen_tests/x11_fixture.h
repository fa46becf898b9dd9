// A real X server for the tests of the program on the screen: an Xvfb of
// the test's own (a free display number chosen by the server, so that
// parallel tests never meet), the program started as a child with a fresh
// user, its windows read back from the server one by one with xwd (a dump
// of the root window misses windows mapped after the server started).
// Tests are skipped when Xvfb or xwd is not installed.
#pragma once
#include "file_text.h"
#include "screen_fixture.h"
#include "test_paths.h"
#include "vttest/x11.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

using vttest::onPath;
using Child = vttest::ChildProcess;

inline void spawn(Child& child, const std::vector<std::string>& args, const std::vector<std::string>& env,
    const std::string& output, int keepFd = -1)
{
    child.start(args, env, output, keepFd);
}

inline std::string run(const std::string& command)
{
    return vttest::runCommand(command);
}

// A window read back from the X server.
struct Picture : vttest::XwdPicture {
    // Pixels darker than mid grey (text, borders, check boxes), in the
    // whole picture or in the rectangle [x0, x1) x [y0, y1).
    int darkCount(int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const
    {
        if (x1 < 0)
            x1 = width;
        if (y1 < 0)
            y1 = height;
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(y1, height); ++y)
            for (int x = std::max(0, x0); x < std::min(x1, width); ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128)
                    ++n;
            }
        return n;
    }
};

using vttest::readXwd;

// A user in `folder` who chose the full menu once (so that no chooser
// comes up): written by a child process that sees the user's folders.
// In a child process: this process made the user of `folder` (that user's
// settings and runtime folders, the headless backend).
inline void becomeUserOf(const std::string& folder)
{
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("VISTREL_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    setenv("VISTREL_MACHINE_CONFIG", (folder + "/machine").c_str(), 1);
    setenv("VISTREL_BACKEND", "headless", 1);
}

// The same with the program's paths and start-up settings read, as the
// program reads them before it opens the user's registry.
inline void readSettingsAsUserOf(const std::string& folder)
{
    becomeUserOf(folder);
    ResolveProgramPaths(testBinaryFolder());
    ReadStartupSettings();
}

// Runs `body` in a child process as the user of `folder` and expects it to
// succeed (true) and exit.
inline void asUserInChild(const std::string& folder, const std::function<bool()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        becomeUserOf(folder);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

inline void rememberMenuOfUserIn(const std::string& folder)
{
    for (const char* sub : {"/config", "/data", "/runtime"})
        mkdir((folder + sub).c_str(), 0700);
    asUserInChild(folder, [] {
        rememberCompleteMenu();
        return !::testing::Test::HasFailure();
    });
}

// The environment of the program started as a user of `folder` on the
// display, with nothing of the test's own but a sanitizer build's settings
// (leak suppressions).
inline std::vector<std::string> programEnvironment(
    const std::string& display, const std::string& folder, const std::string& path = "/usr/bin:/bin")
{
    std::vector<std::string> env {"DISPLAY=" + display, "HOME=" + folder, "XDG_CONFIG_HOME=" + folder + "/config",
        "XDG_DATA_HOME=" + folder + "/data", "XDG_RUNTIME_DIR=" + folder + "/runtime",
        "VISTREL_RUNTIME_DIR=" + folder + "/runtime", "VISTREL_MACHINE_CONFIG=" + folder + "/machine", "PATH=" + path};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = getenv(name))
            env.push_back(std::string(name) + "=" + value);
    return env;
}

// Hands the macro file `path` over to the program running on `display`
// with a second start (-S path -M Main) and waits, up to 20 s, for what
// its macro writes to `out` to end in "end"; what the file holds then.
inline std::string handOverMain(
    const std::string& display, const std::string& folder, const std::string& path, const std::string& out)
{
    using namespace std::chrono_literals;
    Child second;
    spawn(second, {testBinaryFolder() + "VTWIN32", "-S", path, "-M", "Main"}, programEnvironment(display, folder),
        folder + "/second.log");
    second.wait(20s);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (readFile(out).find("end\n") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
    return readFile(out);
}

// A top-level window as xwininfo lists it, with its place on the screen.
struct TopWindow {
    std::string id;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
};

class X11Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onPath("Xvfb") || !onPath("xwd") || !onPath("xwininfo"))
            GTEST_SKIP() << "Xvfb, xwd or xwininfo is not installed";
        char folder[] = "/tmp/vtx11-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_display = vttest::startXvfb(m_server, m_folder);
        ASSERT_FALSE(m_display.empty()) << "Xvfb does not answer\n" << readFile(m_folder + "/xvfb.log");
    }

    void TearDown() override
    {
        m_program.stop();
        m_server.stop();
        if (!m_folder.empty())
            run("rm -rf '" + m_folder + "'");
    }

    void rememberMenuOfUser() { rememberMenuOfUserIn(m_folder); }

    // The main window placement the program saved for the user ("" when
    // none), read by a child process that sees the user's folders.
    std::string placementOfUser()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            readSettingsAsUserOf(m_folder);
            HKEY root = nullptr;
            char placement[200] = "";
            if (RegOpenKeyEx(HKEY_CURRENT_USER, GetRegistrySubKey().c_str(), 0, KEY_READ, &root) == ERROR_SUCCESS) {
                GetRegistryString(PREFERENCES_SECTION, "AppWinPos", "", placement, sizeof placement, root);
                RegCloseKey(root);
            }
            const ssize_t n = write(fds[1], placement, std::strlen(placement));
            _exit(n >= 0 ? 0 : 1);
        }
        close(fds[1]);
        std::string out;
        char buf[256];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        return out;
    }

    // The program as a user starts it on the display.
    void startProgram(const std::string& display, const std::vector<std::string>& options = {})
    {
        for (const char* sub : {"/config", "/data", "/runtime"})
            mkdir((m_folder + sub).c_str(), 0700);
        std::vector<std::string> args {testBinaryFolder() + "VTWIN32"};
        args.insert(args.end(), options.begin(), options.end());
        spawn(m_program, args, programEnvironment(display, m_folder), m_folder + "/program.log");
    }

    // The X window id of the top-level window titled `title`, 0 when none
    // within the time.
    std::string findWindow(const std::string& title, std::chrono::milliseconds limit = 15s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::stringstream tree(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
            for (std::string line; std::getline(tree, line);)
                if (line.find("\"" + title + "\"") != std::string::npos) {
                    std::stringstream words(line);
                    std::string id;
                    words >> id;
                    return id;
                }
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    // The window id that begins an xwininfo tree line.
    static std::string idOf(const std::string& treeLine)
    {
        std::stringstream words(treeLine);
        std::string id;
        words >> id;
        return id;
    }

    // The xwininfo tree line of the main frame: the largest viewable window
    // titled "Vistrel Prime", or "Vistrel Prime - " and the active image's
    // name (message boxes share the title; the sign-on window shares the
    // class; a window made but not yet mapped has its place in the tree
    // too; a window manager slow on a loaded machine maps the frame after
    // its macro has opened an image), "" when none is mapped within the
    // time.
    std::string mainFrameLine()
    {
        const std::regex titled(R"("Vistrel Prime(?: - [^"]*)?": \(.*\s(\d+)x(\d+)[+-])");
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < end) {
            std::stringstream tree(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
            std::string best;
            long bestArea = 400 * 300;
            std::smatch m;
            for (std::string line; std::getline(tree, line);)
                if (std::regex_search(line, m, titled) && std::stol(m[1]) * std::stol(m[2]) > bestArea
                    && isViewable(idOf(line))) {
                    bestArea = std::stol(m[1]) * std::stol(m[2]);
                    best = line;
                }
            if (!best.empty())
                return best;
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    // The window is on the screen: a window closed or not yet mapped may
    // keep its place in the tree.
    bool isViewable(const std::string& id)
    {
        return run("xwininfo -display " + m_display + " -id " + id + " 2>/dev/null").find("IsViewable")
            != std::string::npos;
    }

    // The viewable top-level windows.
    std::vector<TopWindow> windows()
    {
        std::vector<TopWindow> out;
        const std::regex line(
            R"re(^\s*(0x[0-9a-f]+) "([^"]*)": \(.*\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))re");
        std::stringstream tree(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
        std::smatch m;
        for (std::string l; std::getline(tree, l);) {
            if (!std::regex_search(l, m, line))
                continue;
            TopWindow w {m[1], m[2], std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[3]), std::stoi(m[4])};
            if (isViewable(w.id))
                out.push_back(w);
        }
        return out;
    }

    // The first viewable window that `pred` takes, once one is there within
    // the time (an empty one when none).
    template<typename Pred> TopWindow waitFor(Pred pred, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            for (const TopWindow& w : windows())
                if (pred(w))
                    return w;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return {};
    }

    // The viewable window titled `title`, once it is there within the time.
    TopWindow waitForTitle(const std::string& title, std::chrono::milliseconds limit = 10s)
    {
        return waitFor([&](const TopWindow& w) { return w.title == title; }, limit);
    }

    // No viewable window is titled `title` any more, within the time.
    bool waitGone(const std::string& title, std::chrono::milliseconds limit = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            bool found = false;
            for (const TopWindow& w : windows())
                found = found || w.title == title;
            if (!found)
                return true;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // The window is mapped and lies wholly on the screen: the server reads
    // back only such a window (of any other, xwd gets BadMatch).
    bool isOnScreen(const std::string& id)
    {
        const std::string info = run("xwininfo -display " + m_display + " -id " + id + " 2>/dev/null");
        if (info.find("IsViewable") == std::string::npos)
            return false;
        auto field = [&](const std::string& text, const char* name) {
            const size_t at = text.find(name);
            return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + std::strlen(name));
        };
        if (m_screenWidth <= 0) {
            const std::string root = run("xwininfo -display " + m_display + " -root 2>/dev/null");
            m_screenWidth = field(root, "Width:");
            m_screenHeight = field(root, "Height:");
        }
        const int x = field(info, "Absolute upper-left X:"), y = field(info, "Absolute upper-left Y:");
        const int w = field(info, "Width:"), h = field(info, "Height:");
        return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= m_screenWidth && y + h <= m_screenHeight;
    }

    // The window once it is mapped and wholly on the screen, within the time.
    bool waitOnScreen(const std::string& id, std::chrono::milliseconds limit = 10s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!isOnScreen(id)) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    // The window read back from the server, once it is mapped and on the
    // screen (a window manager on a loaded machine maps it a moment after
    // the program asks); an empty picture when it is not within 5 s.
    Picture grab(const std::string& id)
    {
        Picture pic;
        if (!waitOnScreen(id, 5s)) {
            std::fprintf(stderr, "window %s is not on the screen: no picture of it\n", id.c_str());
            return pic;
        }
        readXwd(run("xwd -display " + m_display + " -silent -id " + id), pic);
        return pic;
    }

    std::string m_folder;
    std::string m_display;
    int m_screenWidth = 0, m_screenHeight = 0;
    Child m_server;
    Child m_program;
};

// Geometry of a top-level window (xwininfo's "WxH+X+Y").
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

inline Geometry geometryOf(const std::string& treeLine)
{
    Geometry g;
    const auto at = treeLine.rfind(')');
    if (at != std::string::npos)
        std::sscanf(treeLine.c_str() + at + 1, " %dx%d+%d+%d", &g.width, &g.height, &g.x, &g.y);
    return g;
}

// The screen with a window manager (openbox) running on it, as a user's
// desktop has one: placement, stacking and focus go through the manager.
class X11ScreenWithManager : public X11Screen {
protected:
    void SetUp() override
    {
        X11Screen::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!onPath("openbox"))
            GTEST_SKIP() << "openbox is not installed";
        spawn(m_manager, {"/usr/bin/env", "openbox"},
            {"DISPLAY=" + m_display, "HOME=" + m_folder, "PATH=/usr/bin:/bin"}, m_folder + "/openbox.log");
        // The manager runs once it has made its own window.
        bool running = false;
        for (int i = 0; i < 100 && !running; ++i) {
            running = run("xwininfo -display " + m_display + " -root -tree 2>/dev/null").find("\"Openbox\"")
                != std::string::npos;
            if (!running)
                std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(running) << readFile(m_folder + "/openbox.log");
    }
    void TearDown() override
    {
        m_program.stop();
        m_manager.stop();
        X11Screen::TearDown();
    }

    // The main frame's window id once its title contains `text` and it is
    // mapped ("" when not within the time): the title, not the class, which
    // the sign-on window shares (it is mapped a moment and then unmapped).
    std::string frameTitled(const std::string& text, std::chrono::milliseconds limit = 20s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::stringstream tree(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
            const std::regex titled(R"re(^\s*(0x[0-9a-f]+) "(Vistrel Prime[^"]*)":)re");
            std::smatch m;
            for (std::string line; std::getline(tree, line);)
                if (std::regex_search(line, m, titled) && m[2].str().find(text) != std::string::npos
                    && geometryOf(line).width > 400 && isViewable(m[1]))
                    return m[1];
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    // The window `id` (xwininfo's hexadecimal) has the keys, within the
    // time (xdotool's own --sync waits 15 s for a change when it has them
    // already).
    bool waitActiveWindow(const std::string& id, std::chrono::milliseconds limit = 10s)
    {
        const unsigned long want = std::strtoul(id.c_str(), nullptr, 16);
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            const std::string active = run("DISPLAY=" + m_display + " xdotool getactivewindow 2>/dev/null");
            if (!active.empty() && std::strtoul(active.c_str(), nullptr, 10) == want)
                return true;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    Child m_manager;
};

// The screen with a window manager, driven as a user drives it: the mouse
// and the keys through xdotool.
class X11DrivenScreen : public X11ScreenWithManager {
protected:
    void SetUp() override
    {
        X11ScreenWithManager::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!onPath("xdotool"))
            GTEST_SKIP() << "xdotool is not installed";
    }

    void xdo(const std::string& args)
    {
        ASSERT_EQ(std::system(("DISPLAY=" + m_display + " xdotool " + args).c_str()), 0) << args;
    }

    // The title of the window that has the keys.
    std::string activeTitle()
    {
        std::string t = run("DISPLAY=" + m_display + " xdotool getactivewindow getwindowname 2>/dev/null");
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
            t.pop_back();
        return t;
    }

    // The window titled `title` has the keys within the time (a window
    // manager on a loaded machine gives them a moment after mapping).
    bool waitActive(const std::string& title, std::chrono::milliseconds limit = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            if (activeTitle() == title && keysReachActiveWindow())
                return true;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // The window manager names the active window before the server moves
    // the input focus to it: keys typed in between go to the window before.
    bool keysReachActiveWindow()
    {
        const std::string active = run("DISPLAY=" + m_display + " xdotool getactivewindow 2>/dev/null");
        const std::string focus = run("DISPLAY=" + m_display + " xdotool getwindowfocus -f 2>/dev/null");
        return !active.empty() && std::strtoul(active.c_str(), nullptr, 10) == std::strtoul(focus.c_str(), nullptr, 10);
    }

    // The window once it shows at least `dark` dark pixels (it is mapped
    // before it is painted), or its last picture after the time.
    Picture grabPainted(const std::string& id, int dark)
    {
        Picture pic;
        const auto end = std::chrono::steady_clock::now() + 8s;
        do {
            pic = grab(id);
        } while (pic.darkCount() < dark && std::chrono::steady_clock::now() < end);
        return pic;
    }

    // Keeps the server's picture of the window as name.png in
    // VT_SCREENSHOT_DIR when asked to (and ImageMagick's convert is
    // installed).
    void keepScreenshot(const std::string& id, const std::string& name)
    {
        const char* dir = std::getenv("VT_SCREENSHOT_DIR");
        if (!dir || !*dir || !onPath("convert") || !waitOnScreen(id, 5s))
            return;
        run("xwd -display " + m_display + " -silent -id " + id + " | convert xwd:- '" + dir + "/" + name + ".png'");
    }
};
