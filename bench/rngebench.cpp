// rngebench: the best-fit display range of a deep image, headless.
//
// A 4096 x 4096 16-bit image of random levels in an image window; its
// histogram into 4096 bins and the best fit timed three ways in the same
// run and the same rounds, on one thread each:
//   - through the display range tool's command VtDrSet(DR_BEST, 0, VTNULL),
//     from its stub through the program's macro channel to the tool (the
//     area of interest opened, the histogram counted, the best fit, the
//     statistics and the range written to the image);
//   - the histogram library's call alone (OpxHstAreaHistogram into 4096
//     bins of the image's area: the floor);
//   - numpy.bincount of the same levels shifted onto 4096 bins (python3,
//     one thread: the peer).
// The first round (cold) beside the median, minimum and maximum of the
// rounds.
//
//   rngebench [rounds]   (default 9)
#include "bench_setup.h"
#include "bench_stats.h"

#include "corimg.h"
#include "opxaoi.h"
#include "opxhst.h"
#include "vtimg/threadpool.h"
#include "vtmcall32_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kBins = 4096;

// numpy's figures "cold median min max" in ms, or empty.
std::string numpyBincount(const std::string& data, int rounds, const std::string& folder)
{
    return benchstats::pythonTimed(folder + "bincount.py",
        "import numpy as np\n"
        "p = np.fromfile(sys.argv[1], dtype=np.uint16)\n"
        "timed(lambda: np.bincount(p >> 4, minlength=4096), int(sys.argv[2]))\n",
        {data, std::to_string(rounds)});
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;
    vtimg::setPoolThreads(1);
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("rngebench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    const auto entry = benchkit::loadToolEntry("rngebench", "VTRNGE32", "the display range tool").entry;
    if (!entry)
        return 1;
    entry(nullptr, frame, 0, 0, 0, -1, nullptr);
    const CORIMG image = CorImgCreate(kSide, kSide, IMC_GRAY16, 0);
    if (image < 0)
        return 1;
    std::vector<uint16_t> pixels(static_cast<size_t>(kSide) * kSide);
    std::mt19937 rng(5);
    // Levels gathered around the middle, so that the best fit cuts both ends.
    std::normal_distribution<double> level(32768.0, 9000.0);
    for (uint16_t& p : pixels)
        p = static_cast<uint16_t>(std::clamp(level(rng), 0.0, 65535.0));
    benchkit::putRows(image, pixels.data(), kSide * sizeof(uint16_t));
    if (!OpenImageWindow(nullptr, image, "range", 0))
        return 1;
    std::vector<double> counts(kBins);
    bool good = true;
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] {
             const LONG r = VtDrSet(4, 0, nullptr);
             if (r != 0)
                 std::fprintf(stderr, "rngebench: VtDrSet(DR_BEST) answers %ld\n", static_cast<long>(r));
             good = good && r == 0;
         },
            [&] {
                CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READ, nullptr);
                good = good && area && OpxHstAreaHistogram(area, counts.data(), kBins, 0) == 0;
                OpxAoiCloseArea(area);
            }});
    LONG range[2] = {0, 0};
    if (!good || VtDrGet(1, 0, range) != 0 || range[0] <= 0 || range[1] >= 65535) {
        std::fprintf(stderr, "rngebench: the best fit failed (%ld..%ld)\n", static_cast<long>(range[0]),
            static_cast<long>(range[1]));
        return 1;
    }
    const std::string data = root.root + "/pixels16.bin";
    benchkit::writeSamples(data, pixels);
    const std::string peer = numpyBincount(data, rounds, root.root + "/");

    const double load = benchstats::loadAverage();
    std::printf("rngebench: 4096 x 4096 16-bit into 4096 bins, %d rounds, threads %d, load %.2f\n", rounds,
        vtimg::poolThreads(), load);
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");
    char label[96];
    std::snprintf(label, sizeof label, "VtDrSet(DR_BEST) (best fit %ld..%ld)", static_cast<long>(range[0]),
        static_cast<long>(range[1]));
    std::printf("  %-52s %.2f / %s\n", label, figures[0].cold, benchstats::show(figures[0]).c_str());
    std::printf(
        "  %-52s %.2f / %s\n", "OpxHstAreaHistogram alone", figures[1].cold, benchstats::show(figures[1]).c_str());
    std::printf("  %-52s %.2f  (at most 1.2)\n", "command / library (medians)",
        figures[0].median / std::max(1e-9, figures[1].median));
    double n[4] = {};
    if (std::sscanf(peer.c_str(), "%lf %lf %lf %lf", &n[0], &n[1], &n[2], &n[3]) == 4) {
        std::printf(
            "  %-52s %.2f / %.2f (%.2f-%.2f)\n", "numpy.bincount(p >> 4) of the same levels", n[0], n[1], n[2], n[3]);
        std::printf(
            "  %-52s %.2f  (at most 1)\n", "command / numpy (medians)", figures[0].median / std::max(1e-9, n[1]));
    } else {
        std::printf("  %-52s %s\n", "numpy.bincount", "not run (python3 with numpy is missing)");
    }
    return 0;
}
