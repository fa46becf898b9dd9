// Loading a long macro file: the engine alone (compiling the module in this
// process) and the whole program (VTWIN32 --headless -S FILE -M Main in a
// fresh process, reading the file into its script buffer, then compiling
// it), at 25,000 to 200,000 lines, so that the time per line shows whether
// loading is linear; beside them the cost of creating an engine and running
// an empty Main in it.  One thread throughout (the engine and the program
// load on one thread).
//
//   macroloadbench [rounds]    (VTWIN32 is looked for beside this program)
#include "bapi.h"
#include "bench_stats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A recorded-looking macro file of about `lines` lines: Subs with a hot key,
// a description, typed locals, statements, an If block and a call.
std::string macroText(int lines)
{
    std::string t = "Option Explicit\r\n";
    int n = 1;
    for (int sub = 0; n < lines - 3; ++sub) {
        t += "Sub Macro" + std::to_string(sub) + "()\r\n' <c>F5\r\n' recorded on the bench\r\n";
        t += "\tDim x As Long, s As String\r\n";
        t += "\tx = " + std::to_string(sub) + " * 2 + 1\r\n";
        t += "\ts = \"image\" & x & \".tif\"\r\n";
        t += "\tIf x > 3 Then\r\n\t\tx = x - 1\r\n\tEnd If\r\n";
        t += "\tHelper" + std::to_string(sub) + " x\r\nEnd Sub\r\n";
        t += "Sub Helper" + std::to_string(sub) + "(ByVal y As Long)\r\n\ty = y \\ 2\r\nEnd Sub\r\n";
        n += 15;
    }
    t += "Sub Main()\r\nEnd Sub\r\n";
    return t;
}

struct Figure {
    double median, min, max;
};

Figure figureOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

double msOf(const std::function<void()>& body)
{
    const auto a = Clock::now();
    body();
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

using benchstats::programFolder;

// One headless run of the program on `script` with fresh user folders below
// `root`; its wall time in ms, or -1 when it failed.
double programRun(const std::string& root, const std::string& script)
{
    std::filesystem::remove_all(root + "/home");
    std::filesystem::create_directories(root + "/home");
    const std::vector<std::string> env = benchstats::environmentWith(
        {"HOME=", "XDG_"}, {"HOME=" + root + "/home", "XDG_RUNTIME_DIR=" + root + "/runtime"});
    const benchstats::Run run
        = benchstats::runQuiet({programFolder() + "VTWIN32", "--headless", "-S", script, "-M", "Main"}, env);
    return run.status == 0 ? run.wallMs : -1;
}

void row(const char* what, int lines, double cold, const Figure& f)
{
    std::printf("  %-34s %7d lines  cold %8.1f ms  median %8.1f ms  min %8.1f  max %8.1f  %6.2f us/line\n", what, lines,
        cold, f.median, f.min, f.max, lines ? f.median * 1000.0 / lines : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    double load[3] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(f);
    }
    std::printf(
        "macroloadbench: 1 thread; %d rounds; machine of %ld threads, load average %.2f\n", rounds, cpus, load[0]);

    // creating an engine and running an empty Main in it, then ending it
    {
        std::vector<double> t;
        double cold = 0;
        for (int i = 0; i <= rounds * 4; ++i) {
            double ms = msOf([] {
                vtbeng::Engine e;
                if (e.loadModule("m.bas", "Sub Main()\nEnd Sub\n") != vtbeng::Status::Ok
                    || e.run("Main") != vtbeng::Status::Ok)
                    std::fprintf(stderr, "macroloadbench: the empty Main failed\n");
            });
            if (i == 0)
                cold = ms;
            else
                t.push_back(ms);
        }
        std::printf("engine created, empty Main run, engine ended:\n");
        row("engine life", 0, cold, figureOf(t));
    }

    const int sizes[] = {25000, 50000, 100000, 200000};
    std::printf("engine alone: loadModule of the generated text:\n");
    for (int lines : sizes) {
        const std::string text = macroText(lines);
        std::vector<double> t;
        double cold = 0;
        for (int i = 0; i <= rounds; ++i) {
            vtbeng::Engine e;
            double ms = msOf([&] {
                if (e.loadModule("big.vtm", text) != vtbeng::Status::Ok)
                    std::fprintf(stderr, "macroloadbench: %s\n", e.lastError().text().c_str());
            });
            if (i == 0)
                cold = ms;
            else
                t.push_back(ms);
        }
        row("vtbeng loadModule", lines, cold, figureOf(t));
    }

    char tmpl[] = "/tmp/macroloadbench-XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const std::string root = tmpl;
    std::filesystem::create_directories(root + "/runtime");
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    std::printf(
        "the program: VTWIN32 --headless -S FILE -M Main, a process each (the file read, compiled, Main run):\n");
    int status = 0;
    for (int lines : {2, 25000, 50000, 100000, 200000}) {
        const std::string script = root + "/m" + std::to_string(lines) + ".vtm";
        const std::string text = lines == 2 ? std::string("Sub Main()\r\nEnd Sub\r\n") : macroText(lines);
        std::vector<double> t;
        double cold = 0;
        for (int i = 0; i <= rounds; ++i) {
            std::ofstream(script, std::ios::binary | std::ios::trunc) << text; // the program may rewrite it
            double ms = programRun(root, script);
            if (ms < 0) {
                std::fprintf(stderr, "macroloadbench: VTWIN32 failed on %d lines\n", lines);
                status = 1;
                break;
            }
            if (i == 0)
                cold = ms;
            else
                t.push_back(ms);
        }
        if (!t.empty())
            row(lines == 2 ? "VTWIN32 (empty file: start alone)" : "VTWIN32 headless load and run", lines, cold,
                figureOf(t));
    }
    std::filesystem::remove_all(root);
    return status;
}
