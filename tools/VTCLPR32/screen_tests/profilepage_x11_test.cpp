// The caliper's profile page and options page on a real X server with a
// window manager, each made in a window of its own: the profile of a line
// sampler across a stepped image with the labels of its rising edges in
// the detector's colour, and the options page's controls.  The pictures
// are kept as clpr-screens/profile-page.png and options-page.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at.
// Skipped without Xvfb, xwd, xwininfo, openbox or xdotool.
#include "clpr_screen.h"

#include "clpr.h"
#include "profilechart.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace clprprofilescreen {
namespace {

using namespace toolscreen;

constexpr uint32_t kLabelColour = 0xFF0000; // red, as the screen reads it
constexpr COLORREF kDetectorColour = RGB(255, 0, 0);

// Three steps up along x: 40, 120, 200 and 250.
CORIMG steps()
{
    return greyImage(200, 120, [](int x, int) { return x < 50 ? 40 : x < 100 ? 120 : x < 150 ? 200 : 250; });
}

int drawLine(HWND frame)
{
    const int32_t points[4] = {10, 60, 190, 60};
    MacroRequest r = clprtest::LineSamplerRequest("L1", points);
    ProgressCallback progress = nullptr;
    return MacroExecFunction(frame, clprtest::kCreateSamplerCommand, &r, &progress);
}

HWND host(const char* caption, int x, int y)
{
    const HWND w = CreateWindowEx(
        0, "STATIC", caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 520, 360, nullptr, nullptr, nullptr, nullptr);
    vttest::settle(5);
    return w;
}

int pagesOnScreen(const std::string& display)
{
    ToolScreenBase run(display, clprscreen::PictureFolder());
    if (const int code = run.openWith(&steps, "VTCLPR32", SIZE {300, 220}))
        return code;
    clpr::Tool().Enter(run.frame, nullptr);
    clpr::CaliperTask* task = clpr::Tool().task(true);
    if (!task || drawLine(run.frame) < 0) {
        run.fail("no line sampler");
        return run.result();
    }
    auto rising = std::make_unique<clpr::EdgeDetector>();
    rising->name = "rise";
    rising->label = "A";
    rising->kind = clpr::kDerivative;
    rising->styleOrLevel = clpr::kRising;
    rising->sensitivity = 10;
    rising->color = kDetectorColour;
    task->detectors.push_back(std::move(rising));
    task->showNumber = 1;

    const HWND profileHost = host("輝度プロファイル", 320, 0);
    auto profile = clpr::MakeProfilePage(*task);
    RECT client {};
    GetClientRect(profileHost, &client);
    const HWND page = profile->Create(profileHost, client);
    if (!page) {
        run.fail("the profile page was not made");
        return run.result();
    }
    ShowWindow(page, SW_SHOW);
    profile->RecomputeProfiles(false);
    vttest::settle(10);
    const clpr::ProfileChart& chart = clpr::ShownProfileChart(*profile);
    if (chart.series.size() != 1 || chart.labels.size() != 3)
        run.fail(("the chart holds " + std::to_string(chart.series.size()) + " series and "
            + std::to_string(chart.labels.size()) + " labels, not 1 and 3")
                     .c_str());
    vttest::XwdPicture pic;
    const RECT area = clientOnScreen(GetDlgItem(page, 1031));
    if (run.shoot("profile-page", pic)) {
        if (darkPixels(pic, area) < 200)
            run.fail("the profile chart is not drawn");
        if (countNear(pic, area, kLabelColour, 60) < 20)
            run.fail("no edge label in the detector's colour");
    }

    const HWND optionsHost = host("オプション", 320, 380);
    auto options = clpr::MakeOptionsPage(*task);
    GetClientRect(optionsHost, &client);
    const HWND optionsPage = options->Create(optionsHost, client);
    if (!optionsPage) {
        run.fail("the options page was not made");
        return run.result();
    }
    ShowWindow(optionsPage, SW_SHOW);
    vttest::settle(10);
    if (run.shoot("options-page", pic) && darkPixels(pic, clientOnScreen(optionsPage)) < 300)
        run.fail("the options page shows no controls");
    options.reset();
    profile.reset();
    DestroyWindow(optionsHost);
    DestroyWindow(profileHost);
    clpr::Tool().dropTask();
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(CaliperProfilePagesOnX11, ProfileAndOptions, pagesOnScreen)

} // namespace clprprofilescreen
