// pcbench: pseudo-colour of 256 divisions, headless.
//
// A 4096 x 4096 16-bit image of random levels in an image window whose view
// shows 2048 x 2048 of it at zoom 1; timed in the same run and the same
// rounds, on one thread each:
//   - VtPcSetDivisions(256) from its stub through the program's macro
//     channel to the tool: "last.psc" read, 256 divisions spread along the
//     hue circle, the table built on the image, "last.psc" written;
//   - VtPcShow(1) the same way: "last.psc" read and the table built;
//   - VtPcShow(1) and the view repainted through the pseudo-colour table;
//   - the view repainted in grey (no table): the floor of the repaint;
//   - numpy.digitize of the view's display levels into the 256 divisions
//     and numpy.take of their colours (python3, one thread): the peer of
//     the repaint.
// The first round (cold) beside the median, minimum and maximum.
//
//   pcbench [rounds]   (default 9; VISTREL_THREADS=1 keeps the repaint on
//                       one thread like the peer)
#include "bench_setup.h"
#include "bench_stats.h"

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
constexpr int kView = 2048;

// numpy's figures "cold median min max" in ms, or empty.
std::string numpyColours(const std::string& pixels, int rounds, const std::string& folder)
{
    const std::string script = folder + "colours.py";
    std::ofstream(script) << "import sys, time, numpy as np\n"
                             "p = np.fromfile(sys.argv[1], dtype=np.uint16).reshape(4096, 4096)[:2048, :2048]\n"
                             "b = (np.arange(256) + 1) * 255 // 256\n"
                             "c = np.random.default_rng(1).integers(0, 256, (256, 3), dtype=np.uint8)\n"
                             "t = []\n"
                             "for _ in range(int(sys.argv[2]) + 1):\n"
                             "    s = time.perf_counter()\n"
                             "    out = np.take(c, np.digitize(p >> 8, b, right=True), axis=0)\n"
                             "    t.append((time.perf_counter() - s) * 1000)\n"
                             "cold = t[0]\n"
                             "t = sorted(t[1:])\n"
                             "print(cold, t[len(t) // 2], t[0], t[-1])\n";
    return benchstats::pythonOnOneThread({script, pixels, std::to_string(rounds)});
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("pcbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    if (!benchkit::loadTool("pcbench", "VTLUT32", "the contrast tool"))
        return 1;
    std::vector<uint16_t> pixels;
    const CORIMG image = benchkit::randomImage16(kSide, 5, pixels);
    if (image < 0)
        return 1;
    HWND view = OpenImageWindow(nullptr, image, "pseudo-colour", 0);
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return 1;
    ShowWindow(GetParent(view), SW_SHOW);
    benchkit::sizeViewTo(view, *record, 1, kView, kView);
    ScrollImageWindow(view, 0, 0, 1);
    const RECT& shown = record->displayRect;
    auto repaint = [&] {
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
    };
    bool good = VtPcSetDivisions(256) == 0;
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] { good = good && VtPcSetDivisions(256) == 0; }, [&] { good = good && VtPcShow(1) == 0; },
            [&] {
                good = good && VtPcShow(1) == 0;
                repaint();
            },
            [&] { repaint(); }},
        {[] {}, [] {}, [&] { VtPcShow(0); }, [&] { VtPcShow(0); }});
    if (!good) {
        std::fprintf(stderr, "pcbench: a command failed\n");
        return 1;
    }
    const std::string data = root.root + "/pixels16.bin";
    benchkit::writeSamples(data, pixels);
    const std::string peer = numpyColours(data, rounds, root.root + "/");

    const double load = benchstats::loadAverage();
    std::printf("pcbench: 4096 x 4096 16-bit, 256 divisions, view %ld x %ld, %d rounds, one thread each (pool "
                "threads %d), load %.2f\n",
        static_cast<long>(shown.right - shown.left), static_cast<long>(shown.bottom - shown.top), rounds,
        vtimg::poolThreads(), load);
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");
    const char* names[] = {"VtPcSetDivisions(256) (spread, table, last.psc)", "VtPcShow(1) (last.psc, table)",
        "VtPcShow(1) and the view repainted", "the view repainted in grey"};
    for (size_t i = 0; i < figures.size(); ++i)
        std::printf("  %-52s %.2f / %s\n", names[i], figures[i].cold, benchstats::show(figures[i]).c_str());
    std::printf("  %-52s %s\n", "pseudo-colour repaint / grey repaint (medians)",
        benchstats::ratio(figures[2], figures[3]).c_str());
    double n[4] = {};
    if (std::sscanf(peer.c_str(), "%lf %lf %lf %lf", &n[0], &n[1], &n[2], &n[3]) == 4) {
        std::printf(
            "  %-52s %.2f / %.2f (%.2f-%.2f)\n", "numpy.digitize + take of the view's levels", n[0], n[1], n[2], n[3]);
        std::printf("  %-52s %.2fx  (at most 1x)\n", "VtPcShow + repaint / numpy (medians)",
            figures[2].median / std::max(1e-9, n[1]));
    } else {
        std::printf("  %-52s %s\n", "numpy.digitize", "not run (python3 with numpy is missing)");
    }
    return 0;
}
