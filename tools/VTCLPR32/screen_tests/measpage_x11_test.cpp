// The caliper's measurement page and input/output page on a real X server
// with a window manager, each made into a plain window of its own over a
// sampler with three detectors and four measurements: the grids show the
// values and statistics with the splitter bar between them, the output
// page its choices.  The pictures are kept as clpr-screens/*.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at.
#include "clpr_screen.h"

#include "clpr.h"
#include "window.h"

#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace clprmeaspagescreen {
namespace {

using namespace toolscreen;

CORIMG pattern()
{
    return greyImage(160, 120, [](int x, int) { return x < 80 ? 40 : 200; });
}

// A plain top-level window that holds one page.
HWND holder(const char* title, int x)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc {};
        wc.lpfnWndProc = DefWindowProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "ClprPageHolder";
        RegisterClass(&wc);
        registered = true;
    }
    RECT outer {0, 0, 480, 330};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    HWND w = CreateWindowEx(0, "ClprPageHolder", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 40,
        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    return w;
}

int pagesOnScreen(const std::string& display)
{
    ToolScreenBase run(display, clprscreen::PictureFolder());
    if (const int code = run.openWith(&pattern, "VTCLPR32", SIZE {300, 240}))
        return code;
    clpr::Tool().dropTask();
    clpr::Tool().Enter(run.frame, nullptr);
    clpr::CaliperTask* task = clpr::Tool().task(true);
    clpr::CaliperImageState* state = task ? task->activeState(true) : nullptr;
    if (!state)
        return 6;
    task->precision = 2;
    task->commaDecimal = false;
    for (const char* name : {"A", "B", "C"}) {
        auto d = std::make_unique<clpr::EdgeDetector>();
        d->name = name;
        d->label = name;
        task->detectors.push_back(std::move(d));
    }
    static int outline = 0;
    auto* object = reinterpret_cast<CkGraphObj*>(&outline);
    clpr::Sampler& s = state->addSampler(nullptr, object, clpr::kToolLine, "L1");
    s.edges = {{3.25, 10.5, 47.125}, {12, 30}, {}};
    s.step = 0.5;
    state->selectedObject = object;
    const clpr::EdgeDetector* a = task->detectors[0].get();
    task->measurements = {{clpr::kDist, a, nullptr}, {clpr::kDist1, a, nullptr},
        {clpr::kDist2, a, task->detectors[1].get()}, {clpr::kDist, task->detectors[2].get(), nullptr}};

    HWND measHolder = holder("測定", 20);
    HWND outHolder = holder("入力/出力", 520);
    std::unique_ptr<clpr::MeasurementPage> meas = clpr::MakeMeasurementPage(*task);
    std::unique_ptr<clpr::OutputPage> out = clpr::MakeOutputPage(*task);
    const RECT area {0, 0, 480, 330};
    if (!meas || !meas->Create(measHolder, area) || !out || !out->Create(outHolder, area))
        return 7;
    out->SetMeasurementPage(meas.get());
    ShowWindow(meas->Window(), SW_SHOW);
    ShowWindow(out->Window(), SW_SHOW);
    vttest::settle(20);

    vttest::XwdPicture pic;
    if (!run.shoot("caliper-pages", pic))
        return run.result();
    // Both grids and the output page show texts.
    const HWND grids[2] = {meas->Grid(false), meas->Grid(true)};
    for (HWND g : grids) {
        const int dark = g ? darkPixels(pic, screenRect(g)) : 0;
        std::fprintf(stderr, "grid: %d dark pixels\n", dark);
        if (dark < 400)
            run.fail("a grid shows no texts");
    }
    if (grids[0] && grids[1] && screenRect(grids[0]).bottom > screenRect(grids[1]).top)
        run.fail("the measurement grid reaches into the statistics grid");
    checkLayout(run, out->Window(), pic, LayoutRules {isGroupBox, false, 0});
    out.reset();
    meas.reset();
    DestroyWindow(measHolder);
    DestroyWindow(outHolder);
    clpr::Tool().dropTask();
    return run.result();
}

TOOL_SCREEN_TEST(CaliperMeasurementPagesOnX11, GridsAndOutputChoicesShow, pagesOnScreen)

} // namespace
} // namespace clprmeaspagescreen
