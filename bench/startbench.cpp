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
#include "bench_stats.h"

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

using benchstats::programFolder;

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

    // The user's own folders are replaced by the fresh ones.
    const std::vector<std::string> env = benchstats::environmentWith(
        {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=", "VISTREL_RUNTIME_DIR=",
            "VISTREL_MACHINE_CONFIG="},
        {"HOME=" + root + "/home", "XDG_RUNTIME_DIR=" + root + "/runtime", "VISTREL_RUNTIME_DIR=" + root + "/runtime"});
    std::vector<std::string> words {programFolder() + "VTWIN32"};
    for (const std::string& a : args)
        words.push_back(a == "@script" ? script : a);
    const benchstats::Run run = benchstats::runQuiet(words, env);
    if (run.wallMs >= 0) {
        sample.wallMs = run.wallMs;
        sample.cpuMs = run.cpuMs;
        sample.status = run.status;
    }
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
