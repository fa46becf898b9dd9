// Runs macromsg_peer, the other process of the tests that send messages to
// this process's windows as a separate program would.
#pragma once

#include "test_paths.h"

#include <vtsys/winuser.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs the peer with the arguments, serving this process's windows meanwhile
// (the peer waits for our answer); its output, or "" after the bound.
inline std::string runPeer(const std::string& arguments, int* status)
{
    const std::string command = "'" + testBinaryFolder() + "macromsg_peer' " + arguments;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    const int fd = fileno(pipe);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
            usleep(2000);
    }
    const int result = pclose(pipe);
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}
