// Timing shared by the benchmarks.  A figure is the median of several
// rounds with the fastest and the slowest round beside it.  An operation is
// set beside a floor, the plain memory work it must at least do, timed in
// the same run and in the same rounds (the operation and its floors take
// turns), so that a busy machine slows both alike and their ratio holds.
// The figures are what was measured; no benchmark judges them against a
// fixed target.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace benchstats {

using Clock = std::chrono::steady_clock;

struct Figure {
    double median = 0, min = 0, max = 0; // ms
    double cold = 0;                     // ms of the first run (timeInTurn): caches, pages and threads not yet warm
    size_t n = 0;                        // rounds the figure is made of
};

// The one-minute load average beside a bench's figures; 0 where it cannot
// be read.
inline double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

inline Figure figureOf(std::vector<double> t)
{
    Figure f;
    if (t.empty())
        return f;
    std::sort(t.begin(), t.end());
    f.median = t[t.size() / 2];
    f.min = t.front();
    f.max = t.back();
    f.n = t.size();
    return f;
}

inline double msOf(const std::function<void()>& body)
{
    const auto a = Clock::now();
    body();
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

// Each body once to warm the caches and page in its buffers (that first
// run's time is kept as the figure's `cold`), then `rounds` rounds in which
// every body runs once, in turn.  `prepare[i]`, when given, runs untimed
// before each run of body i.
inline std::vector<Figure> timeInTurn(int rounds, const std::vector<std::function<void()>>& bodies,
    const std::vector<std::function<void()>>& prepare = {})
{
    auto ready = [&](size_t i) {
        if (i < prepare.size() && prepare[i])
            prepare[i]();
    };
    std::vector<double> cold(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        ready(i);
        cold[i] = msOf(bodies[i]);
    }
    std::vector<std::vector<double>> t(bodies.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < bodies.size(); ++i) {
            ready(i);
            t[i].push_back(msOf(bodies[i]));
        }
    std::vector<Figure> out;
    for (size_t i = 0; i < t.size(); ++i) {
        out.push_back(figureOf(std::move(t[i])));
        out.back().cold = cold[i];
    }
    return out;
}

// "median (min-max)" with `decimals` places.
inline std::string show(const Figure& f, int decimals = 2)
{
    char s[80];
    std::snprintf(s, sizeof s, "%.*f (%.*f-%.*f)", decimals, f.median, decimals, f.min, decimals, f.max);
    return s;
}

// One line of a bench's table: the operation in `width` columns, the
// threads it ran on, its figure, its first run and what else the bench
// says of it.
inline void printRow(int width, const char* name, const char* threads, const Figure& f, const std::string& extra = {})
{
    std::printf("  %-*s %-8s %-26s cold %8.2f  %s\n", width, name, threads, show(f).c_str(), f.cold, extra.c_str());
}

// Ratio of the medians, "1.23x"; "-" without a floor.
inline std::string ratio(const Figure& ours, const Figure& floor)
{
    if (floor.median <= 0)
        return "-";
    char s[32];
    std::snprintf(s, sizeof s, "%.2fx", ours.median / floor.median);
    return s;
}

// Where floors leave a value that depends on what they read, so that the
// compiler keeps the reads.
inline volatile uint64_t g_sink = 0;

// The least memory work of an operation that reads `inBytes` and writes
// `outBytes`: the common part copied from `in` to `out`, the rest of the
// input read (summed into g_sink), or the rest of the output written.
inline void readWriteFloor(const uint8_t* in, size_t inBytes, uint8_t* out, size_t outBytes)
{
    const size_t both = std::min(inBytes, outBytes);
    std::memcpy(out, in, both);
    uint64_t rest = 0;
    size_t i = both;
#if defined(__SSE2__)
    // Four running sums of 16 bytes: reading runs at the load ports' speed.
    __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
    for (; i + 64 <= inBytes; i += 64) {
        s0 = _mm_add_epi64(s0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
        s1 = _mm_add_epi64(s1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16)));
        s2 = _mm_add_epi64(s2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 32)));
        s3 = _mm_add_epi64(s3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 48)));
    }
    const __m128i s = _mm_add_epi64(_mm_add_epi64(s0, s1), _mm_add_epi64(s2, s3));
    rest = uint64_t(_mm_cvtsi128_si64(s)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
#endif
    for (; i < inBytes; ++i)
        rest += in[i];
    if (outBytes > both)
        std::memset(out + both, int(rest & 1), outBytes - both);
    g_sink = g_sink + rest;
}

// A cold first use: the file's pages written out and dropped from the page
// cache, so the next read comes from the disk.
inline void dropFromCache(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// A child's wall time, processor time (user + system), peak resident size,
// exit status (-1 when it did not exit) and standard output.
struct Run {
    double wallMs = -1, cpuMs = -1;
    long maxRssKb = 0;
    int status = -1;
    std::string out;
    std::vector<double> lineMs; // when each line of out arrived, ms after the start
};

// Runs argv with `env` added to this process's environment (NAME=value,
// replacing the same names), its output captured (each line stamped with
// the time it arrived) and its standard error dropped.
inline Run runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    Run r;
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        bool replaced = false;
        for (const std::string& n : env)
            replaced = replaced || s.compare(0, n.find('=') + 1, n, 0, n.find('=') + 1) == 0;
        if (!replaced)
            envs.push_back(s);
    }
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> ce, ca;
    for (std::string& s : envs)
        ce.push_back(s.data());
    ce.push_back(nullptr);
    std::vector<std::string> args = argv;
    for (std::string& s : args)
        ca.push_back(s.data());
    ca.push_back(nullptr);
    int pipefd[2];
    if (::pipe(pipefd) != 0)
        return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    // The child keeps only its standard output as the pipe's write end, so
    // the read below ends when the child (and what it starts) closes that.
    if (pipefd[1] != 1)
        posix_spawn_file_actions_addclose(&fa, pipefd[1]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto start = Clock::now();
    const int err = ::posix_spawn(&pid, ca[0], &fa, nullptr, ca.data(), ce.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(pipefd[1]);
    if (err != 0) {
        ::close(pipefd[0]);
        return r;
    }
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) {
        const double at = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        for (ssize_t i = 0; i < n; ++i)
            if (buf[i] == '\n')
                r.lineMs.push_back(at);
        r.out.append(buf, size_t(n));
    }
    ::close(pipefd[0]);
    int status = 0;
    struct rusage use { };
    while (::wait4(pid, &status, 0, &use) < 0 && errno == EINTR) { }
    r.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    r.cpuMs = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
    r.maxRssKb = use.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Runs a Python peer (`python3` and `args`) with its BLAS and OpenMP pools
// at one thread: what it printed, or empty when it failed.
inline std::string pythonOnOneThread(std::vector<std::string> args)
{
    args.insert(args.begin(), "/usr/bin/python3");
    const Run run = runChild(args, {"OPENBLAS_NUM_THREADS=1", "OMP_NUM_THREADS=1"});
    return run.status == 0 ? run.out : std::string();
}

// The start of a Python peer's timing script: `timed(step, rounds)` runs
// `step` (a function of no arguments) once cold and then `rounds` times, and
// prints "cold median min max" in ms: the first run's time, then the
// median, minimum and maximum of the runs after it.
inline constexpr const char* kPythonTiming = "import sys, time\n"
                                             "def timed(step, rounds):\n"
                                             "    t = []\n"
                                             "    for _ in range(rounds + 1):\n"
                                             "        s = time.perf_counter()\n"
                                             "        step()\n"
                                             "        t.append((time.perf_counter() - s) * 1000)\n"
                                             "    cold = t[0]\n"
                                             "    t = sorted(t[1:])\n"
                                             "    print(cold, t[len(t) // 2], t[0], t[-1])\n";

// Writes `script` after kPythonTiming to `path` and runs it as
// pythonOnOneThread does, with `args` after it: what it printed, or empty
// when it failed.
inline std::string pythonTimed(const std::string& path, const std::string& script, std::vector<std::string> args)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return std::string();
    const bool written = std::fputs(kPythonTiming, f) >= 0 && std::fputs(script.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !written)
        return std::string();
    args.insert(args.begin(), path);
    return pythonOnOneThread(std::move(args));
}

// The standard output of a shell command; `status` its exit status (-1 when
// it did not run or exit).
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

// The numbers after `key ` on the first line of `text` that starts with it
// (a peer's or a macro's printed timing), a decimal comma read as a point.
inline std::vector<double> numbersAfter(const std::string& text, const std::string& key)
{
    std::vector<double> v;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + " ", 0) != 0)
            continue;
        std::istringstream l(line.substr(key.size()));
        std::string w;
        while (l >> w) {
            for (char& c : w)
                if (c == ',')
                    c = '.';
            v.push_back(std::strtod(w.c_str(), nullptr));
        }
        break;
    }
    return v;
}

// The folder of this program (with its closing slash), where the program
// and its libraries were built.
inline std::string programFolder()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string s(path, n > 0 ? size_t(n) : 0);
    return s.substr(0, s.find_last_of('/') + 1);
}

// This process's environment without the entries that start with one of
// `dropped` (the user's own folders), `added` after it.
inline std::vector<std::string> environmentWith(
    const std::vector<std::string>& dropped, const std::vector<std::string>& added)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool drop = false;
        for (const std::string& d : dropped)
            drop = drop || entry.rfind(d, 0) == 0;
        if (!drop)
            env.push_back(entry);
    }
    env.insert(env.end(), added.begin(), added.end());
    return env;
}

// Runs argv with exactly the environment `env`, its standard output into the
// file `outPath` and its standard error dropped: wall and processor time and
// the exit status (128 + the signal when one ended it); status -1 and no
// times when it did not start.
inline Run runQuiet(
    const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& outPath = "/dev/null")
{
    Run r;
    std::vector<std::string> envs = env, args = argv;
    std::vector<char*> ce, ca;
    for (std::string& s : envs)
        ce.push_back(s.data());
    ce.push_back(nullptr);
    for (std::string& s : args)
        ca.push_back(s.data());
    ca.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, ca[0], &actions, nullptr, ca.data(), ce.data()) == 0) {
        int status = 0;
        struct rusage use { };
        if (wait4(pid, &status, 0, &use) == pid) {
            r.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            r.cpuMs = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3
                + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
            r.maxRssKb = use.ru_maxrss;
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

} // namespace benchstats
