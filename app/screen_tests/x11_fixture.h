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
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

inline bool onPath(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && access((d + "/" + tool).c_str(), X_OK) == 0)
            return true;
    return false;
}

// A child process with an environment of its own; output to a file.
struct Child {
    pid_t pid = -1;
    ~Child() { stop(); }
    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    // Waits up to `limit` for the end: the wait status, or -1.
    int wait(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
};

inline void spawn(Child& child, const std::vector<std::string>& args, const std::vector<std::string>& env,
    const std::string& output, int keepFd = -1)
{
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    child.pid = fork();
    if (child.pid == 0) {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd)
                close(fd);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

// Output of a command (stdout), run through the shell.
inline std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A window read back from the X server.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB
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

// Reads an xwd dump of 24/32-bit ZPixmap form (what Xvfb -screen WxHx24
// gives): a header of 25 big-endian words, the window name, the colour
// table (12 bytes an entry), then rows of bytes_per_line.
inline bool readXwd(const std::string& data, Picture& pic)
{
    if (data.size() < 100)
        return false;
    auto word = [&](size_t i) {
        const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + 4 * i;
        return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    };
    const uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5);
    const uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    if (format != 2 || bitsPerPixel != 32)
        return false;
    const size_t offset = headerSize + static_cast<size_t>(colours) * 12;
    if (data.size() < offset + static_cast<size_t>(bytesPerLine) * height)
        return false;
    pic.width = static_cast<int>(width);
    pic.height = static_cast<int>(height);
    pic.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + offset + y * bytesPerLine + x * 4;
            pic.pixels[y * width + x]
                = byteOrder == 0 ? (p[2] << 16 | p[1] << 8 | p[0]) : (p[1] << 16 | p[2] << 8 | p[3]);
        }
    return true;
}

class X11Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onPath("Xvfb") || !onPath("xwd") || !onPath("xwininfo"))
            GTEST_SKIP() << "Xvfb, xwd or xwininfo is not installed";
        char folder[] = "/tmp/vtx11-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The server picks a free display number and writes it to the pipe.
        // -noreset: an X server resets when its last client leaves, and a
        // client connecting during the reset is refused (the check below
        // and the program's own display probe are such last clients).
        spawn(m_server,
            {"/usr/bin/env", "Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-screen", "0", "1024x768x24",
                "-nolisten", "tcp"},
            {"PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")},
            m_folder + "/xvfb.log", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p {fds[0], POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c[16];
            const ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0)
                break;
            number.append(c, static_cast<size_t>(n));
        }
        close(fds[0]);
        ASSERT_NE(number.find('\n'), std::string::npos) << readFile(m_folder + "/xvfb.log");
        m_display = ":" + number.substr(0, number.find('\n'));
        // The server takes clients once it answers a query of its own.
        bool answers = false;
        for (int i = 0; i < 50 && !answers; ++i) {
            answers
                = run("xwininfo -display " + m_display + " -root 2>/dev/null").find("Window id") != std::string::npos;
            if (!answers)
                std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(answers) << "Xvfb on " << m_display << " does not answer\n" << readFile(m_folder + "/xvfb.log");
    }

    void TearDown() override
    {
        m_program.stop();
        m_server.stop();
        if (!m_folder.empty())
            run("rm -rf '" + m_folder + "'");
    }

    // A user who chose the full menu once (so that no chooser comes up):
    // written by a child process that sees the user's folders.
    void rememberMenuOfUser()
    {
        for (const char* sub : {"/config", "/data", "/runtime"})
            mkdir((m_folder + sub).c_str(), 0700);
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
            setenv("VISTREL_RUNTIME_DIR", (m_folder + "/runtime").c_str(), 1);
            setenv("VISTREL_MACHINE_CONFIG", (m_folder + "/machine").c_str(), 1);
            setenv("VISTREL_BACKEND", "headless", 1);
            rememberCompleteMenu();
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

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
            setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
            setenv("VISTREL_RUNTIME_DIR", (m_folder + "/runtime").c_str(), 1);
            setenv("VISTREL_MACHINE_CONFIG", (m_folder + "/machine").c_str(), 1);
            setenv("VISTREL_BACKEND", "headless", 1);
            ResolveProgramPaths(testBinaryFolder());
            ReadStartupSettings();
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
        std::vector<std::string> env {"DISPLAY=" + display, "HOME=" + m_folder,
            "XDG_CONFIG_HOME=" + m_folder + "/config", "XDG_DATA_HOME=" + m_folder + "/data",
            "XDG_RUNTIME_DIR=" + m_folder + "/runtime", "VISTREL_RUNTIME_DIR=" + m_folder + "/runtime",
            "VISTREL_MACHINE_CONFIG=" + m_folder + "/machine", "PATH=/usr/bin:/bin"};
        // A sanitizer build's settings (leak suppressions) reach the program.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = getenv(name))
                env.push_back(std::string(name) + "=" + value);
        spawn(m_program, args, env, m_folder + "/program.log");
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

    // The xwininfo tree line of the main frame: the largest window titled
    // "Vistrel Prime" (message boxes share the title; the sign-on window
    // shares the class), "" when none is mapped within the time.
    std::string mainFrameLine()
    {
        const std::regex titled(R"("Vistrel Prime": \(.*\s(\d+)x(\d+)[+-])");
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < end) {
            std::stringstream tree(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
            std::string best;
            long bestArea = 400 * 300;
            std::smatch m;
            for (std::string line; std::getline(tree, line);)
                if (std::regex_search(line, m, titled) && std::stol(m[1]) * std::stol(m[2]) > bestArea) {
                    bestArea = std::stol(m[1]) * std::stol(m[2]);
                    best = line;
                }
            if (!best.empty())
                return best;
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    Picture grab(const std::string& id)
    {
        Picture pic;
        readXwd(run("xwd -display " + m_display + " -silent -id " + id), pic);
        return pic;
    }

    std::string m_folder;
    std::string m_display;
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
