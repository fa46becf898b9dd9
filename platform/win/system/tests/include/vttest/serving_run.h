// Runs another program of the tests while this process serves its windows:
// the program may send messages to them and wait for the answers, so the
// output is read without blocking and the thread's messages are dispatched
// in between.
#pragma once

#include <vtsys/winuser.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vttest {

// The program's standard output, or what it printed before `seconds`
// passed; its exit status in *status (-1 when it did not exit normally).
inline std::string runServing(const std::string& command, int seconds, int* status = nullptr)
{
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    const int fd = fileno(pipe);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n > 0)
            out.append(buffer, static_cast<size_t>(n));
        else
            usleep(1000);
    }
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

} // namespace vttest
