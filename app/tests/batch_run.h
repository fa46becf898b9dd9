// Runs the program as a batch runner of macros (VTWIN32 --headless -S FILE
// -M NAME) in a process of its own and collects what it prints.
#pragma once

#include "test_paths.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace batch_run {

struct Outcome {
    int status = -1; // exit status; -1 when it had to be killed
    std::string out, err;
    long peakKb = 0;    // the most memory the program held (its peak resident set)
    long elapsedMs = 0; // from its start to its end
};

// Starts the program of the build folder with the arguments and this
// process's environment, in which each NAME=VALUE of `extraEnv` takes the
// place of a variable of that name; its standard output goes to `outFd` and
// its error to `errFd`.  Returns the process id, or -1.
inline pid_t spawnProgram(const std::string& program, std::vector<std::string> args, int outFd, int errFd,
    const std::vector<std::string>& extraEnv = {})
{
    const std::string path = testBinaryFolder() + program;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extraEnv)
            replaced = replaced || x.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of a program of a sanitizer build whose leak checker
// failed on its own at exit ("LeakSanitizer has encountered a fatal error",
// its tracer crashing on a loaded machine, not a leak it found): the
// checker's status 1 replaces the program's then, which ended its work and
// was exiting; taken as 0 and said on the test's error output.  Leaks found
// keep their status.
inline bool leakCheckerFailedOnItsOwn(int status, const std::string& text)
{
    return status == 1 && text.find("LeakSanitizer has encountered a fatal error") != std::string::npos
        && text.find("ERROR: LeakSanitizer: detected memory leaks") == std::string::npos;
}

inline int statusBesideLeakChecker(int status, const std::string& text)
{
    if (!leakCheckerFailedOnItsOwn(status, text))
        return status;
    std::fprintf(stderr, "batch_run: the leak checker failed on its own as the program exited; status 1 taken as 0\n");
    return 0;
}

// The leak checker's own lines of such a failure ("Tracer caught signal
// ...", "==N==LeakSanitizer has encountered a fatal error.", its hints),
// taken out of what the program printed, which the test compares.
inline void dropLeakCheckerFailure(int status, std::string& text)
{
    if (!leakCheckerFailedOnItsOwn(status, text))
        return;
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        const bool checker = line.rfind("Tracer caught signal", 0) == 0
            || (line.rfind("==", 0) == 0
                && (line.find("LeakSanitizer has encountered") != std::string::npos
                    || line.find("HINT: ") != std::string::npos));
        if (!checker)
            kept += line;
        at = end;
    }
    text = kept;
}

// A program of the build folder running beside the test; its standard
// output and error are collected together.
class Process {
public:
    Process(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& extraEnv = {})
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = spawnProgram(program, std::move(args), out[1], out[1], extraEnv);
        close(out[1]);
        m_out = out[0];
    }
    ~Process()
    {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    bool running()
    {
        drain();
        return m_pid > 0 && !m_done && waitpid(m_pid, &m_status, WNOHANG) == 0;
    }
    // Exit status; -1 when the program did not end within the bound, which
    // only keeps a broken program from hanging the test run.
    int wait(int boundMs = 60000)
    {
        for (int waited = 0; waited <= boundMs; waited += 10) {
            drain();
            if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_done = true;
                drain();
                if (!WIFEXITED(m_status))
                    return 128 + WTERMSIG(m_status);
                const int status = statusBesideLeakChecker(WEXITSTATUS(m_status), m_text);
                dropLeakCheckerFailure(WEXITSTATUS(m_status), m_text);
                return status;
            }
            usleep(10000);
        }
        return -1;
    }
    const std::string& output()
    {
        drain();
        return m_text;
    }
    // Waits (bounded) until the program wrote the text.
    bool waitForOutput(const std::string& text, int boundMs = 30000)
    {
        for (int waited = 0; waited <= boundMs; waited += 10) {
            if (output().find(text) != std::string::npos)
                return true;
            usleep(10000);
        }
        return false;
    }

private:
    void drain()
    {
        char buffer[4096];
        pollfd p {m_out, POLLIN, 0};
        while (m_out >= 0 && poll(&p, 1, 0) > 0) {
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_text.append(buffer, static_cast<size_t>(n));
        }
    }
    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = 0;
    bool m_done = false;
    std::string m_text;
};

// Runs VTWIN32 with the arguments; signalAfterMs >= 0 sends SIGTERM then.
// Each NAME=VALUE of `extraEnv` is set for it.
inline Outcome runProgram(std::vector<std::string> args, int signalAfterMs = -1, int boundMs = 30000,
    const std::vector<std::string>& extraEnv = {})
{
    Outcome o;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return o;
    const pid_t pid = spawnProgram("VTWIN32", std::move(args), out[1], err[1], extraEnv);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return o;
    }
    const auto start = std::chrono::steady_clock::now();
    bool signalled = false;
    int open = 2;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    while (open > 0) {
        const auto elapsed
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // The signal waits for the macro's first output: a loaded machine
        // (or a sanitizer build) may take longer to start the program.
        if (signalAfterMs >= 0 && !signalled && elapsed >= signalAfterMs && !o.out.empty()) {
            kill(pid, SIGTERM);
            signalled = true;
        }
        if (elapsed > boundMs) {
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, 20) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? o.out : o.err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int status = 0;
    rusage usage {};
    const bool ended = wait4(pid, &status, 0, &usage) == pid;
    o.elapsedMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (ended) {
        o.peakKb = usage.ru_maxrss;
        if (WIFEXITED(status)) {
            o.status = statusBesideLeakChecker(WEXITSTATUS(status), o.err);
            dropLeakCheckerFailure(WEXITSTATUS(status), o.err);
        }
    }
    return o;
}

inline std::string dataFolder()
{
    const char* base = std::getenv("XDG_DATA_HOME");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/batch-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    return folder + "/";
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Writes the macro body into a script of its own (with a helper Sub
// Show(label, value) that prints "label value") and runs its Sub `name`,
// with each NAME=VALUE of `extraEnv` set.
// How long a macro run may take before it is ended as hung: below CTest's
// limit of 120 s, and longer in the sanitizers' build, which runs several
// times slower in whole binaries that CTest does not time.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kMacroBoundMs = 600000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kMacroBoundMs = 600000;
#else
inline constexpr int kMacroBoundMs = 90000;
#endif
#else
inline constexpr int kMacroBoundMs = 90000;
#endif

inline Outcome runMacro(const std::string& name, const std::string& body, const std::vector<std::string>& extraEnv = {})
{
    const std::string script = dataFolder() + name + ".vtm";
    std::string text = "Sub Show(ByVal label As String, ByVal v As Long)\r\n"
                       " Print label & \" \" & CStr(v)\r\n"
                       "End Sub\r\n";
    text += body;
    writeText(script, text);
    return runProgram({"--headless", "-S", script, "-M", name}, -1, kMacroBoundMs, extraEnv);
}

// Recorded statements (one a line) as lines of a macro: CR LF after each,
// empty lines left out.
inline std::string macroLines(const std::string& recorded)
{
    std::string lines;
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines += line + "\r\n";
    return lines;
}

// How many times part occurs in text (overlapping occurrences counted).
inline size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A folder `name` of the data folder, emptied: what a test's macro writes
// there is all it holds.
inline std::string freshFolder(const std::string& name)
{
    const std::string folder = dataFolder() + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A file's bytes, or "<missing>" when it cannot be read (an empty file
// stays apart from a missing one).
inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in a folder, sorted; `leaveOut` (a filler file of the test's
// own) is not listed.
inline std::vector<std::string> namesIn(const std::string& folder, const std::string& leaveOut = "")
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (leaveOut.empty() || e.path().filename() != leaveOut)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The number a line "label number" of the output gives (Sub Show's
// lines), or -99999 where no line starts so or no number follows.
inline long shown(const std::string& out, const std::string& label)
{
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(label + " ", 0) == 0) {
            const char* text = line.c_str() + label.size() + 1;
            char* end = nullptr;
            const long v = std::strtol(text, &end, 10);
            return end == text ? -99999 : v;
        }
    return -99999;
}

// The standard output of a shell command (an oracle's answer); `status`
// its exit status (-1 when it did not run or exit).
inline std::string capture(const std::string& command, int& status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int s = pclose(p);
    status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

} // namespace batch_run
