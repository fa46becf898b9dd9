// Starts the registry peer program beside the test binary and waits for it
// a bounded time.
#pragma once

#include "test_support.h"
#include "vtbase/process.h"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vtsystest {

inline std::string peerProgram()
{
    return vtsys::test::programBesideTest("vtsys_peer_registry");
}

// -1 when it could not start.
inline pid_t startPeer(const std::vector<std::string>& args)
{
    std::vector<std::string> argv {peerProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    return vtbase::spawnProcess(argv);
}

// The exit status, or -1 when the peer did not end in time (it is killed).
inline int waitPeer(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(180))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t r = vtbase::reapProcess(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    vtbase::reapProcess(pid);
    return -1;
}

// Starts one peer per argument list, all at once, and waits for each: their
// exit statuses in the same order, -1 for one that did not start or end.
inline std::vector<int> runPeersAtOnce(const std::vector<std::vector<std::string>>& runs)
{
    std::vector<pid_t> pids;
    for (const auto& args : runs)
        pids.push_back(startPeer(args));
    std::vector<int> statuses;
    for (pid_t pid : pids)
        statuses.push_back(pid > 0 ? waitPeer(pid) : -1);
    return statuses;
}

} // namespace vtsystest
