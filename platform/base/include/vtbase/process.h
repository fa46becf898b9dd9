// Starting and reaping child processes.
#pragma once

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace vtbase {

// Starts argv[0] with the arguments argv (argv[0] included) and this
// process's environment; searchPath looks a bare name up on PATH.  The
// child's pid, or -1 when it could not start.
inline pid_t spawnProcess(const std::vector<std::string>& argv, bool searchPath = false,
    const posix_spawn_file_actions_t* actions = nullptr, char* const* envp = nullptr)
{
    if (argv.empty() || argv[0].empty())
        return -1;
    std::vector<char*> cargv;
    for (const std::string& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    pid_t pid = -1;
    const int err = searchPath ? posix_spawnp(&pid, cargv[0], actions, nullptr, cargv.data(), envp ? envp : environ)
                               : posix_spawn(&pid, cargv[0], actions, nullptr, cargv.data(), envp ? envp : environ);
    return err == 0 ? pid : -1;
}

// waitpid that goes on when a signal interrupts it: pid as waitpid returns
// it (0 with WNOHANG while the child runs, -1 on error), status filled.
inline pid_t reapProcess(pid_t pid, int* status = nullptr, int options = 0)
{
    int s = 0;
    pid_t r;
    while ((r = ::waitpid(pid, &s, options)) < 0 && errno == EINTR) { }
    if (status)
        *status = s;
    return r;
}

} // namespace vtbase
