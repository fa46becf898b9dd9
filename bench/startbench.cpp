// The whole process of an empty macro run headless: VTWIN32 --headless -S
// empty.vtm -M Main with "Sub Main: End Sub", started N times (default 10),
// each with a fresh home, configuration, data and runtime folder as a
// first start on a user's account has, one run at a time.  Prints the
// first (cold) run, then the median, minimum and maximum of the warm runs
// after it, for the wall-clock time and for the processor time (user +
// system) the program used; beside it the same for "VTWIN32 --version",
// the cost of loading the program and its libraries alone.
//
//   startbench [runs]          (run from anywhere: VTWIN32 is looked for
//                               beside this program)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    int status = -1;
};

std::string programFolder()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string s(path, n > 0 ? static_cast<size_t>(n) : 0);
    return s.substr(0, s.find_last_of('/') + 1);
}

// One run of VTWIN32 with `args` in a fresh set of user folders below a new
// temporary root, removed afterwards.  Output goes to /dev/null.
Sample runOnce(const std::vector<std::string>& args)
{
    Sample sample;
    std::string tmpl = (std::filesystem::temp_directory_path() / "vtstart-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return sample;
    const std::string root = tmpl;
    for (const char* sub : {"home", "runtime"})
        std::filesystem::create_directories(root + "/" + sub);
    chmod((root + "/runtime").c_str(), 0700);
    const std::string script = root + "/empty.vtm";
    std::ofstream(script, std::ios::binary) << "Sub Main\r\nEnd Sub\r\n";

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The user's own folders are replaced by the fresh ones.
        static const char* const kReplaced[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
            "XDG_RUNTIME_DIR=", "VISTREL_RUNTIME_DIR=", "VISTREL_MACHINE_CONFIG="};
        if (std::none_of(
                std::begin(kReplaced), std::end(kReplaced), [&](const char* p) { return entry.rfind(p, 0) == 0; }))
            env.push_back(entry);
    }
    env.push_back("HOME=" + root + "/home");
    env.push_back("XDG_RUNTIME_DIR=" + root + "/runtime");
    env.push_back("VISTREL_RUNTIME_DIR=" + root + "/runtime");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string program = programFolder() + "VTWIN32";
    std::vector<std::string> words {program};
    for (const std::string& a : args)
        words.push_back(a == "@script" ? script : a);
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        rusage usage {};
        if (wait4(pid, &status, 0, &usage) == pid) {
            sample.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            sample.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
            sample.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return sample;
}

void report(const char* what, double cold, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("  %-22s cold %7.1f ms   median %7.1f ms   min %7.1f ms   max %7.1f ms\n", what, cold, median,
        values.front(), values.back());
}

bool measure(const char* title, const std::vector<std::string>& args, int runs)
{
    std::vector<double> wall, cpu;
    // The first run finds the disk cache cold; the warm runs after it give
    // the figures the target is judged by.
    const Sample cold = runOnce(args);
    if (cold.status != 0) {
        std::fprintf(stderr, "startbench: %s ended with status %d\n", title, cold.status);
        return false;
    }
    for (int i = 0; i < runs; ++i) {
        const Sample s = runOnce(args);
        if (s.status != 0) {
            std::fprintf(stderr, "startbench: %s ended with status %d\n", title, s.status);
            return false;
        }
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
    }
    std::printf("%s (1 cold and %d warm runs, one process at a time)\n", title, runs);
    report("wall clock", cold.wallMs, wall);
    report("user + system", cold.cpuMs, cpu);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (!measure("VTWIN32 --headless -S empty.vtm -M Main", {"--headless", "-S", "@script", "-M", "Main"}, runs))
        return 1;
    if (!measure("VTWIN32 --version (loading alone)", {"--version"}, runs))
        return 1;
    std::printf("target: an empty macro run under 300 ms of wall-clock time on an idle machine\n");
    return 0;
}
