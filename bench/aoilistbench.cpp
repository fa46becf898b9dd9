// Building, saving and loading the AOI manager's list through the macro
// path: a headless run of the program (VTWIN32 --headless -S FILE -M Main)
// whose macro adds N boxes one by one with VtAoiManager(AOIADD, name), saves
// the list, empties it, loads it back, and adds N boxes again with the
// manager's dialog open, at N = 10,000 and 100,000; the macro times each
// stretch with Timer (steps of 1/256 s).  Ten times the boxes taking about
// ten times as long shows that adding, saving and loading are linear.
//
//   aoilistbench [rounds]    (VTWIN32 is looked for beside this program)
#include "bench_stats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kStretches[] = {"add", "save", "load", "add-dialog"};

using benchstats::programFolder;

std::string macroText(long boxes, const std::string& list)
{
    // The boxes added one by one, timed under `label`.
    const auto adds = [&](const std::string& label) {
        return " t = Timer\r\n For i = 1 To " + std::to_string(boxes)
            + "\r\n  k = VtAoiManager(AOIADD, \"b\" & CStr(i))\r\n Next i\r\n Print \"" + label
            + " \" & CStr(Timer - t)\r\n";
    };
    return "Sub Main()\r\n"
           " Dim doc As Long, k As Long, i As Long, r(0 To 3) As Long, t As Double\r\n"
           " doc = VtWsCreate(200, 100, 72, IMC_GRAY)\r\n"
           " r(0) = 1: r(1) = 2: r(2) = 50: r(3) = 60\r\n"
           " k = VtAoiCreateBox(r(0))\r\n"
        + adds("add") + " t = Timer: k = VtAoiManager(AOISAVE, \"" + list
        + "\"): Print \"save \" & CStr(Timer - t)\r\n"
          " k = VtAoiManager(AOIDELETE, \"\")\r\n"
          " t = Timer: k = VtAoiManager(AOILOAD, \""
        + list
        + "\"): Print \"load \" & CStr(Timer - t)\r\n"
          " k = VtAoiGet(201, 0, i): Print \"count \" & CStr(i)\r\n"
          " k = VtAoiManager(AOIDELETE, \"\")\r\n"
          " k = VtAoiManager(AOISHOWDLG, \"\")\r\n"
        + adds("add-dialog")
        + " k = VtAoiManager(AOIHIDEDLG, \"\")\r\n"
          " k = VtAoiManager(AOIDELETE, \"\")\r\n"
          "End Sub\r\n";
}

// One headless run with fresh user folders below root: the stretches' ms
// from its output, empty when it failed.
std::map<std::string, double> programRun(const std::string& root, const std::string& script, long boxes)
{
    std::filesystem::remove_all(root + "/home");
    std::filesystem::create_directories(root + "/home");
    const std::vector<std::string> env = benchstats::environmentWith(
        {"HOME=", "XDG_"}, {"HOME=" + root + "/home", "XDG_RUNTIME_DIR=" + root + "/runtime"});
    const std::string out = root + "/out.txt";
    const std::string program = programFolder() + "VTWIN32";
    if (benchstats::runQuiet({program, "--headless", "-S", script, "-M", "Main"}, env, out).status != 0)
        return {};
    std::map<std::string, double> ms;
    std::ifstream in(out);
    std::string word;
    double value = 0;
    long count = -1;
    while (in >> word >> value) {
        if (word == "count")
            count = static_cast<long>(value);
        else
            ms[word] = value * 1000.0;
    }
    if (count != boxes || ms.size() != std::size(kStretches))
        return {};
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    std::printf("aoilistbench: 1 thread; %d rounds; machine of %ld threads, load average %.2f\n", rounds,
        sysconf(_SC_NPROCESSORS_ONLN), load);
    char tmpl[] = "/tmp/aoilistbench-XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const std::string root = tmpl;
    std::filesystem::create_directories(root + "/runtime");
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    std::printf("VtAoiManager through a headless macro; Timer steps are 3.9 ms:\n");
    int status = 0;
    for (long boxes : {10000L, 100000L}) {
        const std::string script = root + "/aoi" + std::to_string(boxes) + ".vtm";
        std::ofstream(script, std::ios::binary | std::ios::trunc) << macroText(boxes, root + "/list.aoi");
        std::map<std::string, std::vector<double>> times;
        for (int i = 0; i < rounds; ++i) {
            const auto ms = programRun(root, script, boxes);
            if (ms.empty()) {
                std::fprintf(stderr, "aoilistbench: VTWIN32 failed with %ld boxes\n", boxes);
                status = 1;
                break;
            }
            for (const auto& [what, t] : ms)
                times[what].push_back(t);
        }
        for (const char* what : kStretches) {
            if (times[what].empty())
                continue;
            const benchstats::Figure f = benchstats::figureOf(times[what]);
            std::printf("  %-11s %7ld boxes  median %8.1f ms  min %8.1f  max %8.1f  %6.2f us/box\n", what, boxes,
                f.median, f.min, f.max, f.median * 1000.0 / static_cast<double>(boxes));
        }
    }
    std::filesystem::remove_all(root);
    return status;
}
