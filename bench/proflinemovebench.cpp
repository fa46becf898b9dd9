// proflinemovebench: the line profile's VtProfLineMove on a 4096 x 4096
// 16-bit image of random levels, for a line of 4096 samples across the
// middle row and for a band of 11 rows of the same width (THICKHORZ,
// averaged), beside what it costs at least and beside scikit-image.
//
// Rows (ms, median of the rounds with min and max; the first run, cold,
// beside it):
//   histogram library alone   the OPXHST32 calls the profile makes, in this
//                             process: the length and the samples of the
//                             line (OpxHstLineProfileLength and
//                             OpxHstLineProfile on an area of the path's
//                             rectangle), for the band one line per row
//                             and their mean; then OpxHstArrayStats
//   tool in-process           the tool's macro entry (VTPROF32, command
//                             18020) on an image window of the program in
//                             this process: path, samples, distances and
//                             statistics
//   tool by macro             the command in a BASIC macro run headless by
//                             the program (a process of its own), by the
//                             macro's Timer over a block of commands
//   scikit-image              skimage.measure.profile_line(order=0,
//                             linewidth 1 or 11, reduce_func mean) on the
//                             same samples, one thread
// Targets: at most 1.3x the library alone and at most 1x scikit-image.
//
//   proflinemovebench [rounds]   rounds per row (default 9)
#include "bench_setup.h"
#include "bench_stats.h"

#include "opxhst.h"
#include "vtimg/threadpool.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using benchstats::Figure;

constexpr int kSize = benchkit::kW;
constexpr int kRow = kSize / 2;
constexpr int kBandRows = 11;
constexpr int kLineMove = 18020;
constexpr int kSetAttr = 18120;
constexpr int kLineType = 106;

char g_threads[16];

void row(const char* name, const Figure& f, const std::string& extra = {})
{
    std::printf(
        "  %-40s %-7s %-26s cold %7.2f  %s\n", name, g_threads, benchstats::show(f).c_str(), f.cold, extra.c_str());
}

// The samples of a rectangle's rows (a single row: the line), averaged.
double libraryProfile(CORIMG image, int top, int rows, std::vector<double>& values, std::vector<double>& sums)
{
    RECT whole {0, top, kSize - 1, top + rows - 1};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &whole);
    if (!area)
        return -1;
    const RECT first {0, 0, kSize - 1, 0};
    const int n = OpxHstLineProfileLength(area, &first);
    values.assign(size_t(n), 0.0);
    sums.assign(size_t(n), 0.0);
    for (int y = 0; y < rows; ++y) {
        const RECT line {0, y, kSize - 1, y};
        OpxHstLineProfile(area, &line, values.data(), 0);
        if (rows > 1)
            for (size_t i = 0; i < values.size(); ++i)
                sums[i] += values[i];
    }
    if (rows > 1)
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = sums[i] / rows;
    double five[5] = {};
    OpxHstArrayStats(values.data(), n, five);
    CorImgCloseArea(area);
    return five[4];
}

std::string macroText(const std::string& tiff, bool band, int commands)
{
    std::ostringstream m;
    m << "Sub Main()\r\n Dim doc As Long, r As Long, k As Integer, t As Single, s As String\r\n"
      << " doc = VtWsLoad(\"" << tiff << "\", \"tif\")\r\n r = VtProfCreate()\r\n";
    if (band)
        m << " r = VtProfSetAttr(LINETYPE, THICKHORZ)\r\n";
    const int top = band ? kRow - kBandRows / 2 : kRow, bottom = band ? kRow + kBandRows / 2 : kRow;
    // Two paths in turn, so that every command samples anew.
    m << " s = \"times\"\r\n t = Timer\r\n For k = 1 To " << commands << "\r\n"
      << "  r = VtProfLineMove(0, " << top << ", " << kSize - 1 << ", " << bottom << ")\r\n"
      << "  r = VtProfLineMove(0, " << top - 1 << ", " << kSize - 1 << ", " << bottom - 1 << ")\r\n"
      << " Next\r\n s = s & \" \" & CStr(CLng((Timer - t) * 1000000 / " << 2 * commands << ") / 1000)\r\n"
      << " Print s\r\n Print \"result \" & CStr(r)\r\nEnd Sub\r\n";
    return m.str();
}

std::string pythonScript()
{
    return "import numpy as np\n"
           "from skimage import measure\n"
           "side, width = int(sys.argv[2]), int(sys.argv[3])\n"
           "img = np.fromfile(sys.argv[1], dtype=np.uint16).reshape(side, side)\n"
           "row = side // 2\n"
           "step = lambda: measure.profile_line(img, (row, 0), (row, side - 1), order=0, linewidth=width,\n"
           "    mode='constant', reduce_func=np.mean)\n"
           "timed(step, int(sys.argv[4]))\n";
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
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("proflinemovebench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    std::snprintf(g_threads, sizeof g_threads, "%d", vtimg::poolThreads());
    std::printf("proflinemovebench: %d x %d 16-bit, %d rounds, threads %s\n", kSize, kSize, rounds, g_threads);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    benchkit::ToolImage image;
    if (!benchkit::openToolImage("proflinemovebench", "VTPROF32", kSize, root, "profile", image))
        return 1;
    const CORIMG own = image.own;
    const std::string &folder = image.folder, &tiff = image.tiff, &raw = image.raw;
    const MacroExecFunctionProc entry = image.entry;
    ProgressCallback none = nullptr;
    benchkit::Request create({});
    if (entry(frame, 18000, &create.r, &none) < 0) {
        std::fprintf(stderr, "proflinemovebench: VtProfCreate failed\n");
        return 1;
    }
    const std::string program = benchkit::programFolder() + "VTWIN32";

    for (const bool band : {false, true}) {
        const int rows = band ? kBandRows : 1;
        const int top = band ? kRow - kBandRows / 2 : kRow;
        std::printf("%s\n", band ? "band of 11 rows, 4096 samples (THICKHORZ, THICKAVG)" : "line of 4096 samples");
        benchkit::Request type({kLineType, band ? 1 : 0});
        entry(frame, kSetAttr, &type.r, &none);
        std::vector<double> values, sums;
        int turn = 0;
        auto library = [&] { libraryProfile(own, top - (turn++ & 1), rows, values, sums); };
        int result = 0, toolTurn = 0;
        auto tool = [&] {
            const int shift = toolTurn++ & 1;
            benchkit::Request move({0, top - shift, kSize - 1, top + rows - 1 - shift});
            result = entry(frame, kLineMove, &move.r, &none);
            ResetStatementBuffer();
        };
        const auto t = benchstats::timeInTurn(rounds, {library, tool});
        row("histogram library alone", t[0]);
        row("tool in-process (macro entry)", t[1],
            (result < 0 ? "(failed " + std::to_string(result) + ") " : std::string()) + benchstats::ratio(t[1], t[0])
                + " of the library (target: at most 1.3x, " + verdict(t[1], t[0], 1.3) + ")");

        const std::string script = folder + "/linemove.vtm";
        std::ofstream(script, std::ios::binary) << macroText(tiff, band, band ? 50 : 500);
        std::vector<double> warm;
        std::string out;
        for (int r = 0; r < std::max(3, rounds / 2); ++r) {
            if (benchkit::headlessMacroMs(program, script, out) < 0) {
                std::fprintf(stderr, "proflinemovebench: the macro run failed\n%s", out.c_str());
                break;
            }
            const std::vector<double> times = benchstats::numbersAfter(out, "times");
            if (!times.empty())
                warm.push_back(times[0]);
        }
        Figure byMacro = benchstats::figureOf(warm);
        const std::vector<double> answer = benchstats::numbersAfter(out, "result");
        row("tool by macro (Timer, a block of commands)", byMacro,
            "result " + std::to_string(answer.empty() ? -99 : int(answer[0])) + ", " + benchstats::ratio(byMacro, t[0])
                + " of the library");

        const std::string peer = benchstats::pythonTimed(folder + "/profile_line.py", pythonScript(),
            {raw, std::to_string(kSize), std::to_string(rows), std::to_string(rounds)});
        std::istringstream p(peer);
        Figure sk {};
        if (p >> sk.cold >> sk.median >> sk.min >> sk.max) {
            row("scikit-image profile_line (one thread)", sk);
            std::printf("  %-40s %-7s %s of scikit-image in-process, %s by macro (target: at most 1x: %s, %s)\n",
                "ratio tool / scikit-image", "", benchstats::ratio(t[1], sk).c_str(),
                benchstats::ratio(byMacro, sk).c_str(), verdict(t[1], sk, 1.0).c_str(),
                verdict(byMacro, sk, 1.0).c_str());
        } else {
            std::printf("  scikit-image: not run (%s)\n", peer.empty() ? "no numpy or scikit-image" : peer.c_str());
        }
    }
    CloseAllImages();
    benchkit::pump();
    CorImgFree(own);
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
