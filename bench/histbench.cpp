// histbench: the histogram tool's VtHstUpdate on a 4096 x 4096 16-bit image
// of random levels, 65536 bins, beside what it costs at least and beside
// numpy, all on one thread.
//
// Rows (ms, median of the rounds with min and max; the first run, cold,
// beside it):
//   histogram library alone   OpxHstComputeDouble over the whole image with
//                             65536 bins, in this process
//   tool in-process           the tool's macro entry (VTHIST32, command
//                             12150) on an image window of the program in
//                             this process: bin values, counts, statistics
//   tool by macro             the command in a BASIC macro run headless by
//                             the program (a process of its own), by the
//                             macro's Timer over a block of commands
//   numpy.bincount            numpy.bincount(minlength=65536) of the same
//                             samples
// Targets: at most 1.2x the library alone and at most 1x numpy.
//
//   histbench [rounds]   rounds per row (default 9)
#include "bench_setup.h"
#include "bench_stats.h"

#include "opxhst.h"
#include "vtimg/threadpool.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using benchstats::Figure;

constexpr int kSize = benchkit::kW;
constexpr int kBins = 65536;
constexpr int kCreate = 12010;
constexpr int kUpdate = 12150;

void row(const char* name, const Figure& f, const std::string& extra = {})
{
    std::printf("  %-40s %-26s cold %7.2f  %s\n", name, benchstats::show(f).c_str(), f.cold, extra.c_str());
}

double libraryCounts(CORIMG image, std::vector<double>& counts)
{
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return -1;
    counts.assign(kBins, 0.0);
    const int r = OpxHstComputeDouble(area, counts.data(), kBins, 0);
    CorImgCloseArea(area);
    return r;
}

std::string macroText(const std::string& tiff, int commands)
{
    std::ostringstream m;
    m << "Sub Main()\r\n Dim doc As Long, r As Long, k As Integer, t As Single, s As String\r\n"
      << " doc = VtWsLoad(\"" << tiff << "\", \"tif\")\r\n r = VtHstCreate()\r\n"
      << " s = \"times\"\r\n t = Timer\r\n For k = 1 To " << commands << "\r\n  r = VtHstUpdate()\r\n"
      << " Next\r\n s = s & \" \" & CStr(CLng((Timer - t) * 1000000 / " << commands << ") / 1000)\r\n"
      << " Print s\r\n Print \"result \" & CStr(r)\r\nEnd Sub\r\n";
    return m.str();
}

std::string pythonScript()
{
    return "import numpy as np\n"
           "side = int(sys.argv[2])\n"
           "img = np.fromfile(sys.argv[1], dtype=np.uint16).reshape(side, side)\n"
           "step = lambda: np.bincount(img.ravel(), minlength=65536)\n"
           "timed(step, int(sys.argv[3]))\n";
}

std::string verdict(const Figure& ours, const Figure& other, double target)
{
    if (other.median <= 0)
        return "-";
    return ours.median / other.median <= target ? "met" : "missed";
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // One thread here and in the program the macro runs in.
    setenv("VISTREL_THREADS", "1", 1);
    vtimg::setPoolThreads(1);
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("histbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    std::printf("histbench: %d x %d 16-bit, %d bins, %d rounds, threads %d\n", kSize, kSize, kBins, rounds,
        vtimg::poolThreads());
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    benchkit::ToolImage image;
    if (!benchkit::openToolImage("histbench", "VTHIST32", kSize, root, "histogram", image))
        return 1;
    const CORIMG own = image.own;
    const std::string &folder = image.folder, &tiff = image.tiff, &raw = image.raw;
    const MacroExecFunctionProc entry = image.entry;
    ProgressCallback none = nullptr;
    benchkit::Request create({});
    if (entry(frame, kCreate, &create.r, &none) < 0) {
        std::fprintf(stderr, "histbench: VtHstCreate failed\n");
        return 1;
    }
    const std::string program = benchkit::programFolder() + "VTWIN32";

    std::vector<double> counts;
    auto library = [&] { libraryCounts(own, counts); };
    int result = 0;
    auto tool = [&] {
        benchkit::Request update({});
        result = entry(frame, kUpdate, &update.r, &none);
    };
    const auto t = benchstats::timeInTurn(rounds, {library, tool});
    row("histogram library alone", t[0]);
    row("tool in-process (macro entry)", t[1],
        (result < 0 ? "(failed " + std::to_string(result) + ") " : std::string()) + benchstats::ratio(t[1], t[0])
            + " of the library (target: at most 1.2x, " + verdict(t[1], t[0], 1.2) + ")");

    const std::string script = folder + "/update.vtm";
    // 200 commands: the macro's Timer (a Single of the seconds since
    // midnight) resolves some milliseconds only.
    std::ofstream(script, std::ios::binary) << macroText(tiff, 200);
    std::vector<double> warm;
    std::string out;
    for (int r = 0; r < std::max(3, rounds / 2); ++r) {
        if (benchkit::headlessMacroMs(program, script, out) < 0) {
            std::fprintf(stderr, "histbench: the macro run failed\n%s", out.c_str());
            break;
        }
        const std::vector<double> times = benchstats::numbersAfter(out, "times");
        if (!times.empty())
            warm.push_back(times[0]);
    }
    const Figure byMacro = benchstats::figureOf(warm);
    const std::vector<double> answer = benchstats::numbersAfter(out, "result");
    row("tool by macro (Timer, a block of commands)", byMacro,
        "result " + std::to_string(answer.empty() ? -99 : int(answer[0])) + ", " + benchstats::ratio(byMacro, t[0])
            + " of the library (target: at most 1.2x, " + verdict(byMacro, t[0], 1.2) + ")");

    const std::string peer = benchstats::pythonTimed(
        folder + "/bincount.py", pythonScript(), {raw, std::to_string(kSize), std::to_string(rounds)});
    std::istringstream p(peer);
    Figure np {};
    if (p >> np.cold >> np.median >> np.min >> np.max) {
        row("numpy.bincount (one thread)", np);
        std::printf("  %-40s %s of numpy in-process, %s by macro (target: at most 1x: %s, %s)\n", "ratio tool / numpy",
            benchstats::ratio(t[1], np).c_str(), benchstats::ratio(byMacro, np).c_str(), verdict(t[1], np, 1.0).c_str(),
            verdict(byMacro, np, 1.0).c_str());
    } else {
        std::printf("  numpy: not run (%s)\n", peer.empty() ? "no numpy" : peer.c_str());
    }
    CloseAllImages();
    benchkit::pump();
    CorImgFree(own);
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
