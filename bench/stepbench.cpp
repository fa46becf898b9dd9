// stepbench: locating a step tablet, the work behind the step tablet
// dialog's Locate button once the line is drawn.
//
// A 2048 x 2048 8-bit image holding a tablet of 21 steps (80 x 300 pixels
// each, levels 20 to 220, noise sigma 2) with a line from the middle of its
// first step to the middle of its last:
//   - the whole location: the image read as 8-bit rows from the core, the
//     band across the tablet walked, the steps detected and fitted;
//   - the location on the 8-bit rows already read (the walk and the
//     detection alone).
// The first run (cold: pages not yet touched) beside the median of the
// rounds.  The location runs on the calling thread; the target is 50 ms.
//
//   stepbench [rounds]   (default 9)
#include "bench_stats.h"
#include "stepdetect.h"
#include "tabletgen.h"

#include "corimg.h"
#include "vtimg/threadpool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;
    tabletgen::Tablet t;
    t.imageWidth = 2048;
    t.imageHeight = 2048;
    t.steps = 21;
    t.stepLength = 80;
    t.thickness = 300;
    const std::vector<uint8_t> pixels = tabletgen::Render(t);
    const CORIMG image = CorImgCreate(t.imageWidth, t.imageHeight, IMC_GRAY, 0);
    const RECT all {0, 0, t.imageWidth - 1, t.imageHeight - 1};
    CORAREA area = image >= 0 ? CorImgOpenArea(image, COR_ACCESS_READWRITE, &all) : nullptr;
    if (!area) {
        std::fprintf(stderr, "stepbench: no image can be made\n");
        return 1;
    }
    for (int y = 0; y < t.imageHeight; ++y)
        std::memcpy(CorImgGetRowPtr(area, y), pixels.data() + static_cast<size_t>(y) * t.imageWidth,
            static_cast<size_t>(t.imageWidth));
    CorImgCloseArea(area);
    int x0, y0, x1, y1;
    tabletgen::LineAlong(t, t.stepLength / 2.0, x0, y0, x1, y1);

    vtcal::TabletLocation whole, alone;
    int wholeResult = -1, aloneResult = -1;
    std::vector<uint8_t> store;
    const vtcal::TabletImage rows = vtcal::TabletImageOf(pixels.data(), t.imageWidth, t.imageHeight, t.imageWidth);
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] {
             vtcal::TabletImage read;
             wholeResult
                 = vtcal::TabletImageOfCore(image, store, read) ? vtcal::LocateTablet(read, x0, y0, x1, y1, whole) : -2;
         },
            [&] { aloneResult = vtcal::LocateTablet(rows, x0, y0, x1, y1, alone); }});
    if (wholeResult != 0 || aloneResult != 0 || whole.count != 21 || alone.count != 21) {
        std::fprintf(stderr, "stepbench: the tablet was not located (%d, %d steps; %d, %d steps)\n", wholeResult,
            whole.count, aloneResult, alone.count);
        return 1;
    }
    const double load = benchstats::loadAverage();
    std::printf(
        "stepbench: 21-step tablet on %d x %d, %d rounds, location on one thread (pool threads %d), load %.2f\n",
        t.imageWidth, t.imageHeight, rounds, vtimg::poolThreads(), load);
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");
    std::printf("  %-52s %.2f / %s%s\n", "locate: core rows read as 8-bit, band, steps", figures[0].cold,
        benchstats::show(figures[0]).c_str(), figures[0].median < 50 ? "" : "  (over 50 ms)");
    std::printf("  %-52s %.2f / %s\n", "locate on rows already read (band, steps)", figures[1].cold,
        benchstats::show(figures[1]).c_str());
    std::printf("  %-52s %d steps, width %d, band %d + %d\n", "found", whole.count, whole.stepWidth, whole.bandStart,
        whole.bandThickness);
    CorImgFree(image);
    return 0;
}
