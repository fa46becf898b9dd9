// clprdragbench: the caliper window following a drag of one sampler.
//
// 100 line samplers of 500 pixels and 5 detectors on a 2048 x 2048 8-bit
// image, the caliper's window made (offscreen), in the same run and on one
// thread each:
//   - the drag: one end of the current sampler moved by a pixel, then the
//     window's refresh of the current sampler (its profile read and its
//     edges found again, the pages shown again), which is what the end of a
//     handle drag does;
//   - the floor: the same move with the caliper's recomputation of that one
//     sampler alone (path, profile and edges, no window).
// Target: the drag under 30 ms, and at most 1.5x the floor.  The figures
// are in milliseconds: the first round (cold) beside the median, minimum
// and maximum of the rounds.
//
//   clprdragbench [rounds]   (default 15)
#include "bench_setup.h"
#include "bench_stats.h"

#include "clpr.h"
#include "vtclpr32_macro.h"
#include "window.h"

#include <ksovr50.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 2048;
constexpr int kSamplers = 100;
constexpr int kDetectors = 5;
constexpr double kLength = 500;

// Broad bands with noise, so that every detector finds edges.
bool paint(CORIMG image)
{
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return false;
    std::mt19937 random(20270101);
    std::normal_distribution<double> noise(0, 6);
    for (int y = 0; y < kSize; ++y) {
        auto* row = static_cast<unsigned char*>(CorImgGetRowPtr(area, y));
        for (int x = 0; row && x < kSize; ++x)
            row[x] = static_cast<unsigned char>(
                std::clamp(128 + 90 * std::sin(x / 23.0) * std::cos(y / 31.0) + noise(random), 0.0, 255.0));
    }
    CorImgCloseArea(area);
    return true;
}

LONG createLine(HWND frame, const std::string& name, const int32_t (&points)[4])
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = 10020;
    r.argCount = 4;
    r.values[1] = reinterpret_cast<LONG_PTR>(name.c_str());
    r.flags[1] = MACRO_ARG_IN_TEXT;
    r.sizes[1] = -1;
    r.values[2] = reinterpret_cast<LONG_PTR>(points);
    r.flags[2] = MACRO_ARG_IN;
    r.sizes[2] = sizeof points;
    r.values[3] = 2;
    ProgressCallback progress = nullptr;
    return clpr::Tool().serve(vtclpr32::kMacroExecFunctionHandlers, frame, 10020, &r, &progress);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 15;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("clprdragbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const CORIMG image = CorImgCreateEx(kSize, kSize, 1, IMC_GRAY, 0);
    HWND view = image >= 0 && paint(image) ? OpenImageWindow(nullptr, image, nullptr, 0) : nullptr;
    clpr::Tool().Enter(frame, nullptr);
    clpr::CaliperTask* task = clpr::Tool().task(true);
    HWND window = task ? clpr::WindowOf(*task, true) : nullptr;
    if (!view || !window) {
        std::fprintf(stderr, "clprdragbench: no image window or no caliper window\n");
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    task->smoothing = 39;
    for (int d = 0; d < kDetectors; ++d) {
        auto detector = std::make_unique<clpr::EdgeDetector>();
        detector->name = "d" + std::to_string(d);
        detector->label = std::string(1, static_cast<char>('A' + d));
        detector->kind = clpr::kDerivative;
        detector->styleOrLevel = d % 4;
        task->detectors.push_back(std::move(detector));
    }
    // Measurements on the page: the positions of the first detector's
    // edges, their distances, and the distances to the second detector's.
    task->measurements.push_back({clpr::kPosX, task->detectors[0].get(), nullptr});
    task->measurements.push_back({clpr::kDist, task->detectors[0].get(), nullptr});
    task->measurements.push_back({clpr::kDist2, task->detectors[0].get(), task->detectors[1].get()});
    std::mt19937 random(20270102);
    std::uniform_real_distribution<double> place(0, kSize - 1), turn(0, 6.2831853);
    int made = 0;
    while (made < kSamplers) {
        const double x = place(random), y = place(random), a = turn(random);
        const int32_t points[4] = {static_cast<int32_t>(x), static_cast<int32_t>(y),
            static_cast<int32_t>(x + kLength * std::cos(a)), static_cast<int32_t>(y + kLength * std::sin(a))};
        if (points[2] < 0 || points[3] < 0 || points[2] >= kSize || points[3] >= kSize)
            continue;
        if (createLine(frame, "L" + std::to_string(made + 1), points) < 0) {
            std::fprintf(stderr, "clprdragbench: sampler %d not made\n", made + 1);
            return 1;
        }
        ++made;
    }
    clpr::CaliperImageState* state = task->activeState(false);
    clpr::Sampler* dragged = state ? state->current() : nullptr;
    if (!dragged || !dragged->outline) {
        std::fprintf(stderr, "clprdragbench: no current sampler\n");
        return 1;
    }
    clpr::WindowRefreshAll(*task, false);
    size_t edges = 0;
    for (const auto& list : dragged->edges)
        edges += list.size();

    int step = 0;
    auto move = [&] {
        const CPoint end = dragged->outline->GetHandlePoint(2);
        const int d = (step++ % 2) ? -1 : 1;
        dragged->outline->MoveHandleTo(2, CPoint(end.x + d, end.y), FALSE, FALSE);
    };
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] {
             move();
             clpr::WindowRefreshAll(*task, true);
         },
            [&] {
                move();
                task->refreshAll(true);
            }});

    std::printf(
        "clprdragbench: %d line samplers of %.0f px and %d detectors on a %d x %d 8-bit image, 39 taps, "
        "%zu measurements, the window made, %d rounds, one thread, load %.2f, %zu edges on the dragged sampler\n",
        kSamplers, kLength, kDetectors, kSize, kSize, task->measurements.size(), rounds, benchstats::loadAverage(),
        edges);
    std::printf("  %-52s %-8s %s\n", "", "threads", "ms median (min-max)");
    benchstats::printRow(52, "drag: handle moved, window refreshes the sampler", "1", figures[0],
        benchstats::ratio(figures[0], figures[1]) + " of the floor (target 1.5x, under 30 ms)");
    benchstats::printRow(52, "floor: handle moved, the sampler recomputed alone", "1", figures[1]);

    CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    clpr::Tool().dropTask();
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    SetMainWindow(nullptr);
    return 0;
}
