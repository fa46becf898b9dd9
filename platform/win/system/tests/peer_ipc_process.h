// A second process for the cross-process tests: one of the vtsys_peer_ipc*
// helper programs beside the test binary, started with posix_spawn (the
// environment, and with it the session folder, is inherited).  Its standard
// input and output are pipes: the peer reports progress as lines and waits
// for its input to close where the test decides when it ends.
#pragma once

#include "test_support.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class PeerProcess {
public:
    PeerProcess(const std::string& program, std::initializer_list<std::string> args)
    {
        const std::string path = vtsys::test::programBesideTest(program);

        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> argv {path};
        argv.insert(argv.end(), args);
        std::vector<char*> cargv;
        for (auto& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, cargv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~PeerProcess()
    {
        closeInput();
        if (m_out >= 0)
            close(m_out);
        if (m_pid > 0 && m_status < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // The next line the peer writes; empty when it ends first.  The bound
    // only keeps a broken peer from hanging the test run.
    std::string readLine(int boundMs = 20000)
    {
        std::string line;
        char c;
        while (true) {
            pollfd p {m_out, POLLIN, 0};
            if (poll(&p, 1, boundMs) <= 0)
                return line;
            if (read(m_out, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }
    void closeInput()
    {
        if (m_in >= 0) {
            close(m_in);
            m_in = -1;
        }
    }
    void kill9()
    {
        if (m_pid > 0)
            kill(m_pid, SIGKILL);
    }
    // The exit code; 128 + signal when killed; -1 when it cannot be told.
    int wait()
    {
        closeInput();
        if (m_status < 0 && m_pid > 0) {
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_status = -1;
};
