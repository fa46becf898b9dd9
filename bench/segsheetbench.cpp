// segsheetbench: one step of dragging a range cursor over the histogram of
// the segmentation sheet's histogram page, headless, for a 2048 x 2048
// 24-bit window (the preview the window shows is made of the whole image)
// and then for a 4096 x 4096 one:
//   - the drag step as the page makes it: the cursor lines erased by
//     exclusive-or, the cursor one level on and the class's bound with it,
//     the class strip and the cursor lines drawn (DrawRangeCursors twice,
//     DrawClassStrip, into a page-sized picture) and the window's preview
//     updated (UpdatePreview);
//   - the preview update alone, its bound moved the same way (the floor).
// Both on the same pool of threads (printed), in turn, the same rounds.
// The 2048 x 2048 step must take less than 40 ms and at most 1.5 times
// the preview alone.  The first round (first use) beside the median of the
// warm rounds, with the fastest and the slowest.
//
//   segsheetbench [rounds]   (default 9)
#include "bench_setup.h"
#include "bench_stats.h"

#include "appfw/frame.h"

#include "corimg.h"
#include "vtimg/threadpool.h"
#include "vtmcall32_commands.h"
#include "vtproto/segprop.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The histogram frame of the page (its static control 1008).
constexpr int kFrameWidth = 300, kFrameHeight = 160;
constexpr int kStrip = 4, kCursors = 8, kCursorsAgain = 16;

CORIMG randomImage(int side)
{
    const CORIMG image = CorImgCreate(side, side, IMC_RGB, 0);
    if (image < 0)
        return image;
    std::mt19937 rng(7);
    const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < side; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int i = 0; i < side * 3; ++i)
            row[i] = uint8_t(rng());
    }
    CorImgCloseArea(area);
    return image;
}

struct Entries {
    CSegProp* (*getProp)(CORIMG) = nullptr;
    int (*draw)(CORIMG, int, int, int, int, int, uint32_t*) = nullptr;
    int (*preview)() = nullptr;
};

// Times the drag step and the preview alone on a new window of `side`;
// false when something failed.
bool measure(const Entries& e, int side, int rounds, benchstats::Figure& step, benchstats::Figure& alone)
{
    const CORIMG image = randomImage(side);
    if (image < 0 || !OpenImageWindow(nullptr, image, nullptr, 0)) {
        std::fprintf(stderr, "segsheetbench: no %d x %d window\n", side, side);
        return false;
    }
    VtSegSetAttr(125, 0); // the histogram page in use
    VtSegSetRange(0, 40.0f, 120.0f);
    VtSegSetRange(1, 0.0f, 255.0f);
    VtSegSetRange(2, 0.0f, 255.0f);
    VtSegPreview(1); // CURRENT_C_T: the current class's colour over the image
    CSegProp* prop = e.getProp(image);
    if (!prop)
        return false;
    prop->viewFirst = 0;
    prop->viewLast = prop->levels - 1;
    prop->currentChannel = 0;
    prop->cursorLow = 40;
    prop->cursorHigh = 120;
    std::vector<uint32_t> pixels(size_t(kFrameWidth) * kFrameHeight);
    bool failed = false;
    // The high cursor walks up and back so that every round moves it.
    auto move = [&] {
        prop->cursorHigh = prop->cursorHigh >= 250 ? 121 : prop->cursorHigh + 1;
        prop->classes[prop->currentClass].high[0] = float(prop->cursorHigh);
        prop->classes[prop->currentClass].defined = 1;
    };
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] {
             // Erase the lines, move, draw the strip and the lines again, preview.
             failed = failed || e.draw(image, kCursors, -1, -1, kFrameWidth, kFrameHeight, pixels.data()) < 0;
             move();
             failed = failed
                 || e.draw(image, kStrip | kCursorsAgain, -1, -1, kFrameWidth, kFrameHeight, pixels.data()) < 0;
             failed = failed || e.preview() != 1;
         },
            [&] {
                move();
                failed = failed || e.preview() != 1;
            }});
    if (failed) {
        std::fprintf(stderr, "segsheetbench: a drawing or a preview failed\n");
        return false;
    }
    step = figures[0];
    alone = figures[1];
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("segsheetbench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    HMODULE tool = benchkit::loadTool("segsheetbench", "VTSEG32", "the colour segmentation tool");
    if (!tool)
        return 1;
    Entries e;
    e.getProp = reinterpret_cast<CSegProp* (*)(CORIMG)>(GetProcAddress(tool, "CSegGetProp"));
    e.draw = reinterpret_cast<int (*)(CORIMG, int, int, int, int, int, uint32_t*)>(
        GetProcAddress(tool, "SegHistDrawForTest"));
    e.preview = reinterpret_cast<int (*)()>(GetProcAddress(tool, "SegUpdatePreviewForTest"));
    if (!e.getProp || !e.draw || !e.preview) {
        std::fprintf(stderr, "segsheetbench: the tool's drawing or preview entry is missing\n");
        return 1;
    }
    std::printf("segsheetbench: a range cursor dragged on the histogram page, %d rounds, %d threads each\n", rounds,
        vtimg::poolThreads());
    std::printf("  %-56s %s\n", "", "ms first / median (min-max)");
    bool ok = true;
    for (const int side : {2048, 4096}) {
        benchstats::Figure step, alone;
        if (!measure(e, side, rounds, step, alone)) {
            ok = false;
            break;
        }
        char what[96];
        std::snprintf(what, sizeof what, "%d x %d: cursors, class strip and preview", side, side);
        std::printf("  %-56s %.2f / %s%s\n", what, step.cold, benchstats::show(step).c_str(),
            side == 2048 ? "  (under 40)" : "");
        std::snprintf(what, sizeof what, "%d x %d: the preview alone", side, side);
        std::printf("  %-56s %.2f / %s\n", what, alone.cold, benchstats::show(alone).c_str());
        std::printf("  %-56s %s%s\n", "drag step / preview alone (medians)", benchstats::ratio(step, alone).c_str(),
            side == 2048 ? "  (at most 1.5)" : "");
    }
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    return ok ? 0 : 1;
}
