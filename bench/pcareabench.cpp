// pcareabench: the pseudo-colour area table, headless.
//
// A 4096 x 4096 16-bit image of random values with 256 pseudo-colour
// divisions over 0..255 (each display level its own division), its area
// table made three ways in the same run and the same rounds, each on one
// thread:
//   - through the command VtPcSaveData, from its stub through the program's
//     macro channel to the tool: last.psc read and shown on the image, the
//     areas measured, the table (titles, division numbers, statistics)
//     written to a file through a temporary file, the statement recorded;
//   - the histogram library's area histogram alone (OpxHstAreaHistogram,
//     256 bins of the image's area): the floor; and beside it that
//     histogram with the table's bytes written as every file is (a
//     temporary file flushed to the disk and renamed);
//   - numpy.digitize of the same pixels over the division edges and
//     numpy.bincount of the result (python3, one thread): the peer.
// The first round (cold: pages and caches not yet warm) beside the median,
// minimum and maximum of the rounds.
//
//   pcareabench [rounds]   (default 9)
#include "bench_setup.h"
#include "bench_stats.h"

#include "corimg.h"
#include "opxaoi.h"
#include "opxhst.h"
#include "vtimg/threadpool.h"
#include "vtmcall32_commands.h"
#include "vtbase/safefile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr LONG kTableFlags = 0x0100 | 0x0400 | 0x0002; // S_HEADER + S_X_AXIS + S_STATS

// numpy's figures "cold median min max" in ms and the counts' sum, or empty.
std::string numpyAreas(const std::string& pixels, int rounds, const std::string& folder)
{
    const std::string script = folder + "areas.py";
    std::ofstream(script) << "import sys, time, numpy as np\n"
                             "p = np.fromfile(sys.argv[1], dtype=np.uint16)\n"
                             "edges = np.arange(1, 256) * 256\n"
                             "t = []\n"
                             "for _ in range(int(sys.argv[2]) + 1):\n"
                             "    s = time.perf_counter()\n"
                             "    c = np.bincount(np.digitize(p, edges), minlength=256)\n"
                             "    t.append((time.perf_counter() - s) * 1000)\n"
                             "cold = t[0]\n"
                             "t = sorted(t[1:])\n"
                             "print(cold, t[len(t) // 2], t[0], t[-1], int(c.sum()))\n";
    return benchstats::pythonOnOneThread({script, pixels, std::to_string(rounds)});
}

} // namespace

int main(int argc, char** argv)
{
    // One thread for the image libraries, as for the peer.
    setenv("VISTREL_THREADS", "1", 1);
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("pcareabench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    if (!benchkit::loadTool("pcareabench", "VTLUT32", "the contrast tool"))
        return 1;
    std::vector<uint16_t> pixels;
    const CORIMG image = benchkit::randomImage16(kSide, 11, pixels);
    if (image < 0)
        return 1;
    if (!OpenImageWindow(nullptr, image, "areas", 0))
        return 1;
    benchkit::pump();
    if (VtPcSetDivisions(256) != 0) {
        std::fprintf(stderr, "pcareabench: the divisions cannot be set\n");
        return 1;
    }
    benchkit::pump();
    const std::string table = root.root + "/areas.pc";
    std::vector<double> bins(256);
    bool good = VtPcSaveData(table.c_str(), kTableFlags) == 0;
    std::string tableBytes;
    {
        std::ifstream in(table, std::ios::binary);
        tableBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto histogram = [&] {
        CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READ, nullptr);
        good = good && area && OpxHstAreaHistogram(area, bins.data(), 256, 0) == 0;
        if (area)
            OpxAoiCloseArea(area);
    };
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] { good = good && VtPcSaveData(table.c_str(), kTableFlags) == 0; }, histogram,
            [&] {
                histogram();
                vtbase::SafeFile out;
                good = good && out.open(table + ".floor") == 0 && out.write(tableBytes.data(), tableBytes.size())
                    && out.commit() == 0;
            }},
        {[&] { benchkit::pump(); }, {}, {}});
    if (!good) {
        std::fprintf(stderr, "pcareabench: a table or a histogram failed\n");
        return 1;
    }
    double counted = 0;
    for (double b : bins)
        counted += b;
    const std::string data = root.root + "/pixels16.bin";
    benchkit::writeSamples(data, pixels);
    const std::string peer = numpyAreas(data, rounds, root.root + "/");

    const double load = benchstats::loadAverage();
    std::printf("pcareabench: 4096 x 4096 16-bit, 256 divisions, %d rounds, one thread each (pool threads %d), load "
                "%.2f\n",
        rounds, vtimg::poolThreads(), load);
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");
    std::printf("  %-52s %.2f / %s\n", "VtPcSaveData (shown, measured, written, recorded)", figures[0].cold,
        benchstats::show(figures[0]).c_str());
    std::printf("  %-52s %.2f / %s\n", "OpxHstAreaHistogram alone (256 bins)", figures[1].cold,
        benchstats::show(figures[1]).c_str());
    std::printf("  %-52s %s  (at most 1.2x)\n", "command / histogram (medians)",
        benchstats::ratio(figures[0], figures[1]).c_str());
    std::printf("  %-52s %.2f / %s\n", "histogram + the table's bytes written safely", figures[2].cold,
        benchstats::show(figures[2]).c_str());
    std::printf("  %-52s %s\n", "command / histogram and safe write (medians)",
        benchstats::ratio(figures[0], figures[2]).c_str());
    double n[5] = {};
    if (std::sscanf(peer.c_str(), "%lf %lf %lf %lf %lf", &n[0], &n[1], &n[2], &n[3], &n[4]) == 5) {
        std::printf("  %-52s %.2f / %.2f (%.2f-%.2f)\n", "numpy.digitize + numpy.bincount", n[0], n[1], n[2], n[3]);
        std::printf(
            "  %-52s %.2fx  (at most 1x)\n", "command / numpy (medians)", figures[0].median / std::max(1e-9, n[1]));
        if (n[4] != counted)
            std::printf("  the counts differ: %.0f here, %.0f by numpy\n", counted, n[4]);
    } else {
        std::printf("  %-52s %s\n", "numpy", "not run (python3 with numpy is missing)");
    }
    return 0;
}
