// lutbench: burning the display table into the pixels, headless.
//
// A 4096 x 4096 16-bit image of random levels with a contrast and gamma
// set, its display table written into its pixels three ways in the same
// run and the same rounds, each on one thread:
//   - through the contrast tool's command VtLutApply, from its stub through
//     the program's macro channel to the tool (the undo state taken first,
//     the statement recorded, the display settings reset afterwards);
//   - the conversion library's deep row mapping alone (CorCnvRowMapDeep,
//     one call a row through the display table, in place): the floor;
//   - numpy.take of the image's deep table on the same pixels (python3, one
//     thread): the peer.
// The pixels are put back and the settings set again before each round
// (untimed).  The first round (cold: pages and caches not yet warm) beside
// the median, minimum and maximum of the rounds.
//
//   lutbench [rounds]   (default 9)
#include "bench_setup.h"
#include "bench_stats.h"

#include "corcnv.h"
#include "corimg.h"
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

// numpy.take's figures "cold median min max" in ms, or empty.
std::string numpyTake(const std::string& pixels, const std::string& table, int rounds, const std::string& folder)
{
    return benchstats::pythonTimed(folder + "take.py",
        "import numpy as np\n"
        "p = np.fromfile(sys.argv[1], dtype=np.uint16)\n"
        "tb = np.fromfile(sys.argv[2], dtype=np.uint16)\n"
        "timed(lambda: np.take(tb, p), int(sys.argv[3]))\n",
        {pixels, table, std::to_string(rounds)});
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("lutbench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    if (!benchkit::loadTool("lutbench", "VTLUT32", "the contrast tool"))
        return 1;
    std::vector<uint16_t> pixels;
    const CORIMG image = benchkit::randomImage16(kSide, 5, pixels);
    if (image < 0)
        return 1;
    auto putBack = [&] { benchkit::putRows(image, pixels.data(), kSide * sizeof(uint16_t)); };
    if (!OpenImageWindow(nullptr, image, "contrast", 0))
        return 1;
    auto look = [&] {
        // No range in force: the whole level range is shown.
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, nullptr);
        VtLutSetAttr(1, 70);
        VtLutSetAttr(2, 140);
    };
    look();
    std::vector<BYTE> display(65536);
    std::vector<uint16_t> deep(65536);
    CorImgControl(image, COR_CTL_DISPLAY_TABLE, 0, 0, display.data());
    CorImgControl(image, COR_CTL_DEEP_TABLE, 0, 0, deep.data());
    std::vector<uint16_t> copy(pixels.size());
    bool good = true;
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] { good = good && VtLutApply() == 0; },
            [&] {
                for (size_t y = 0; y < kSide; ++y)
                    good = good && CorCnvRowMapDeep(IMC_GRAY16, &copy[y * kSide], display.data(), kSide, nullptr) == 0;
            }},
        {[&] {
             putBack();
             look();
         },
            [&] { copy = pixels; }});
    if (!good) {
        std::fprintf(stderr, "lutbench: applying failed\n");
        return 1;
    }
    const std::string data = root.root + "/pixels16.bin", table = root.root + "/deep16.bin";
    benchkit::writeSamples(data, pixels);
    benchkit::writeSamples(table, deep);
    const std::string peer = numpyTake(data, table, rounds, root.root + "/");

    const double load = benchstats::loadAverage();
    std::printf("lutbench: 4096 x 4096 16-bit, %d rounds, one thread each (pool threads %d), load %.2f\n", rounds,
        vtimg::poolThreads(), load);
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");
    std::printf("  %-52s %.2f / %s\n", "VtLutApply (undo state, recording, reset)", figures[0].cold,
        benchstats::show(figures[0]).c_str());
    std::printf("  %-52s %.2f / %s\n", "CorCnvRowMapDeep alone (4096 rows in place)", figures[1].cold,
        benchstats::show(figures[1]).c_str());
    std::printf("  %-52s %s  (at most 1.3x)\n", "command / row mapping (medians)",
        benchstats::ratio(figures[0], figures[1]).c_str());
    double n[4] = {};
    if (std::sscanf(peer.c_str(), "%lf %lf %lf %lf", &n[0], &n[1], &n[2], &n[3]) == 4) {
        std::printf("  %-52s %.2f / %.2f (%.2f-%.2f)\n", "numpy.take of the deep table", n[0], n[1], n[2], n[3]);
        std::printf(
            "  %-52s %.2fx  (at most 1x)\n", "command / numpy (medians)", figures[0].median / std::max(1e-9, n[1]));
    } else {
        std::printf("  %-52s %s\n", "numpy.take", "not run (python3 with numpy is missing)");
    }
    return 0;
}
