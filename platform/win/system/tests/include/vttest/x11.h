// What the tests on a real X server share: tools found on PATH, a shell
// command's output, child processes with an environment of their own, an
// Xvfb of the test's own on a free display, and a window read back with
// xwd into pixels.  Plain POSIX, so that any test binary can use it.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vttest {

// The full path of `tool` in a folder of PATH, "" when none has it.
inline std::string findOnPath(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && access((d + "/" + tool).c_str(), X_OK) == 0)
            return d + "/" + tool;
    return {};
}

inline bool onPath(const std::string& tool)
{
    return !findOnPath(tool).empty();
}

// Output of a command (stdout), run through the shell.
inline std::string runCommand(const std::string& command)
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

// The whole file, "" when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// This process's environment with DISPLAY set to `display`.
inline std::vector<std::string> environmentOnDisplay(const std::string& display)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0)
            env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    return env;
}

// A child process with the environment it is given (nothing inherited),
// its output to a log file.  Stopped when it goes out of scope.
struct ChildProcess {
    pid_t pid = -1;

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    // args[0] without a '/' is looked up on this process's PATH.  The
    // descriptor keepFd stays open in the child (Xvfb's -displayfd).
    void start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log,
        int keepFd = -1)
    {
        if (args.empty())
            return;
        // Everything is made before the fork: between fork and exec a child
        // of a threaded process may only make plain system calls.
        const std::string found = args[0].find('/') == std::string::npos ? findOnPath(args[0]) : std::string();
        const std::string& program = found.empty() ? args[0] : found;
        std::vector<char*> argv, envp;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (size_t i = 1; i < args.size(); ++i)
            argv.push_back(const_cast<char*>(args[i].c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            // The server and the window manager end with the process that
            // started them, also when it ends without stopping them (the
            // child process of a death test).
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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

    void stop(int signal = SIGKILL)
    {
        if (pid > 0) {
            kill(pid, signal);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    // Waits up to `limit` for the end: the raw wait status, or -1.
    int wait(std::chrono::milliseconds limit)
    {
        for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
};

// Starts an Xvfb on a display number the server picks itself (so that
// parallel tests never meet), its log in folder/xvfb.log (none when
// `folder` is "").  The display
// (":N") once the server answers a query (xwininfo), "" when it does not.
// -noreset: an X server resets when its last client leaves, and a client
// connecting during the reset is refused (the query here and a program's
// own display probe are such last clients).
inline std::string startXvfb(ChildProcess& server, const std::string& folder, const std::string& screen = "1024x768x24")
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const char* path = std::getenv("PATH");
    server.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-screen", "0", screen, "-nolisten", "tcp"},
        {"PATH=" + std::string(path ? path : "/usr/bin:/bin")}, folder.empty() ? "/dev/null" : folder + "/xvfb.log",
        fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p {fds[0], POLLIN, 0};
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos;) {
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c[16];
        const ssize_t n = read(fds[0], c, sizeof c);
        if (n <= 0)
            break;
        number.append(c, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        return {};
    const std::string display = ":" + number.substr(0, number.find('\n'));
    for (int i = 0; i < 50; ++i) {
        if (runCommand("xwininfo -display " + display + " -root 2>/dev/null").find("Window id") != std::string::npos)
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// The window manager's frame around the window `id` on the display: its
// ancestor that is a child of the root window (`id` itself when none).
inline std::string frameOf(const std::string& display, std::string id)
{
    const std::string root = runCommand("xwininfo -display " + display + " -root 2>/dev/null");
    for (int up = 0; up < 6; ++up) {
        const std::string tree = runCommand("xwininfo -display " + display + " -tree -id " + id + " 2>/dev/null");
        const auto at = tree.find("Parent window id: ");
        if (at == std::string::npos)
            break;
        std::stringstream words(tree.substr(at + 18));
        std::string parent;
        words >> parent;
        if (parent.empty() || root.find("Window id: " + parent) != std::string::npos)
            break;
        id = parent;
    }
    return id;
}

// A window read back from the X server.
struct XwdPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row after row
};

// Reads an xwd dump of ZPixmap form with 24 or 32 bits a pixel (Xvfb
// -screen WxHx24 gives 32): a header of 25 big-endian words, the window
// name, the colour table (12 bytes an entry), then rows of bytes_per_line.
inline bool readXwd(const std::string& data, XwdPicture& pic)
{
    if (data.size() < 100)
        return false;
    auto word = [&](size_t i) {
        const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + 4 * i;
        return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    };
    const uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5);
    const uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24))
        return false;
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    if (bytesPerLine / bytesPerPixel < width)
        return false;
    const size_t offset = headerSize + static_cast<size_t>(colours) * 12;
    if (data.size() < offset + static_cast<size_t>(bytesPerLine) * height)
        return false;
    pic.width = static_cast<int>(width);
    pic.height = static_cast<int>(height);
    pic.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p
                = reinterpret_cast<const unsigned char*>(data.data()) + offset + y * bytesPerLine + x * bytesPerPixel;
            pic.pixels[y * width + x] = byteOrder == 0
                ? (p[2] << 16 | p[1] << 8 | p[0])
                : (bytesPerPixel == 4 ? (p[1] << 16 | p[2] << 8 | p[3]) : (p[0] << 16 | p[1] << 8 | p[2]));
        }
    return true;
}

} // namespace vttest
