// Runs the program as a batch runner of macros (VTWIN32 --headless -S FILE
// -M NAME) in a process of its own and collects what it prints.
#pragma once

#include "test_paths.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace batch_run {

struct Outcome {
    int status = -1; // exit status; -1 when it had to be killed
    std::string out, err;
};

// Runs VTWIN32 with the arguments; signalAfterMs >= 0 sends SIGTERM then.
inline Outcome runProgram(std::vector<std::string> args, int signalAfterMs = -1, int boundMs = 30000)
{
    Outcome o;
    const std::string path = testBinaryFolder() + "VTWIN32";
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return o;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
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
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        o.status = WEXITSTATUS(status);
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
// Show(label, value) that prints "label value") and runs its Sub `name`.
inline Outcome runMacro(const std::string& name, const std::string& body)
{
    const std::string script = dataFolder() + name + ".vtm";
    std::string text = "Sub Show(ByVal label As String, ByVal v As Long)\r\n"
                       " Print label & \" \" & CStr(v)\r\n"
                       "End Sub\r\n";
    text += body;
    writeText(script, text);
    return runProgram({"--headless", "-S", script, "-M", name});
}

} // namespace batch_run
