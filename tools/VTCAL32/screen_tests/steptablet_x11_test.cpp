// The step tablet dialog on a real X server (Xvfb with openbox): the user
// clicks Locate, then the first and the last step of a generated 11-step
// tablet on the image; the steps are marked on the image with red outlines
// and numbers, their fields are enabled; the densities typed and OK give
// the image a calibration through the steps' levels.  A line too short
// says so in its own words.  Pictures of the dialog and of the marked image
// are kept under cal-screens/ in the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "tabletgen.h"
#include "tool_screen.h"

#include "cal_screens.h"

#include "opxcal.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace calscreen {
namespace {

using namespace toolscreen;

constexpr const char* kDialogCaption = "ステップタブレット較正";
constexpr int kLocate = 1601, kFirstValue = 1631;
using ShowProc = HWND(WINAPI*)(HWND);

tabletgen::Tablet screenTablet()
{
    tabletgen::Tablet t;
    t.imageWidth = 520;
    t.imageHeight = 180;
    t.steps = 11;
    t.stepLength = 40;
    t.thickness = 90;
    return t;
}

CORIMG tabletImage()
{
    const tabletgen::Tablet t = screenTablet();
    const std::vector<uint8_t> pixels = tabletgen::Render(t);
    return greyImage(t.imageWidth, t.imageHeight,
        [&](int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(t.imageWidth) + x]; });
}

// Where image point `at` of `view` is on the screen.
POINT onScreen(HWND frame, HWND view, POINT at)
{
    POINT client {};
    PointListRequest request {view, &at, &client, 1};
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
    ClientToScreen(view, &client);
    return client;
}

// Locate pressed, then the two ends clicked by the pointer (from a process
// of its own: the line input holds this thread in its wait for clicks).
void locateByClicks(const std::string& display, HWND frame, HWND view, HWND dialog, POINT a, POINT b)
{
    const POINT p = onScreen(frame, view, a), q = onScreen(frame, view, b);
    vttest::runCommand("(sleep 1; DISPLAY=" + display + " xdotool mousemove " + std::to_string(p.x) + " "
        + std::to_string(p.y) + " click 1 sleep 0.6 mousemove " + std::to_string(q.x) + " " + std::to_string(q.y)
        + " click 1) >/dev/null 2>&1 &");
    SendMessage(
        dialog, WM_COMMAND, MAKEWPARAM(kLocate, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kLocate)));
    vttest::settle(10);
}

using calscreens::keepWindow;

int enabledFields(HWND dialog)
{
    int n = 0;
    for (int i = 0; i < 28; ++i)
        n += IsWindowEnabled(GetDlgItem(dialog, kFirstValue + i)) ? 1 : 0;
    return n;
}

std::string frameTitle(HWND frame)
{
    char title[256] = "";
    GetWindowText(frame, title, sizeof title);
    return title;
}

int tabletOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/cal-screens");
    if (const int code = run.openWith(&tabletImage, "VTCAL32", SIZE {640, 330}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, -1, nullptr) != 0)
        return 6;
    const auto show = run.lookUp<ShowProc>("StepTabletShow");
    if (!show)
        return 6;
    vttest::settle(8);
    HWND dialog = show(run.frame);
    vttest::settle(8);
    if (!dialog || FindWindow(nullptr, kDialogCaption) != dialog)
        return 7;
    moveTo(dialog, 650, 10);
    vttest::settle(8);
    if (enabledFields(dialog) != 0)
        run.fail("fields are enabled before a tablet is located");

    const tabletgen::Tablet t = screenTablet();
    int x0, y0, x1, y1;
    // A line too short first: said in a message box (answered by the
    // pointer's process with Return), nothing marked.
    {
        static ToolScreenBase* shooter;
        shooter = &run;
        SetTimer(nullptr, 0, 2200, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            if (!keepWindow(*shooter, "ステップタブレット", "cal-steptablet-short-line"))
                std::fprintf(stderr, "the message's picture could not be kept\n");
        });
        const POINT p = onScreen(run.frame, run.view, {100, 90}), q = onScreen(run.frame, run.view, {120, 95});
        vttest::runCommand("(sleep 1; DISPLAY=" + display + " xdotool mousemove " + std::to_string(p.x) + " "
            + std::to_string(p.y) + " click 1 sleep 0.6 mousemove " + std::to_string(q.x) + " " + std::to_string(q.y)
            + " click 1 sleep 3 key Return) >/dev/null 2>&1 &");
        SendMessage(
            dialog, WM_COMMAND, MAKEWPARAM(kLocate, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kLocate)));
        vttest::settle(10);
    }
    if (enabledFields(dialog) != 0 || !IsWindowVisible(dialog))
        run.fail("the short line left fields enabled or the dialog hidden");

    // The line from the first step's middle to the last one's.
    tabletgen::LineAlong(t, t.stepLength / 2.0, x0, y0, x1, y1);
    locateByClicks(display, run.frame, run.view, dialog, {x0, y0}, {x1, y1});
    const int found = enabledFields(dialog);
    std::fprintf(stderr, "steps found: %d\n", found);
    if (found != t.steps)
        run.fail("the tablet's 11 steps are not found");
    for (int i = 0; i < t.steps; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", 0.2 * (t.steps - 1 - i));
        SetDlgItemText(dialog, kFirstValue + i, text);
    }
    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    {
        vttest::XwdPicture pic;
        const int red = grab(display, pic) ? countColour(pic, clientOnScreen(run.view), 0xFF0000) : -1;
        std::fprintf(stderr, "marker red pixels over the image: %d\n", red);
        // 11 outlines around rectangles of about 10 x 60 pixels.
        if (red < 11 * 100)
            run.fail("the steps are not marked on the image");
    }
    // Step 6's outline dragged 6 pixels to the right by its left edge: the
    // step's position follows it.
    std::vector<POINT> lefts;
    for (LONG id = 0; id < 400; ++id) {
        SHORT n = 0;
        POINT outline[5] = {};
        if (VtDrawGet(100, id, &n) == 0 && n == 5 && VtDrawGet(102, id, outline) == 0)
            lefts.push_back({std::min(outline[0].x, outline[1].x), (outline[0].y + outline[2].y) / 2});
    }
    std::sort(lefts.begin(), lefts.end(), [](const POINT& a, const POINT& b) { return a.x < b.x; });
    LONG dragged = -1;
    if (lefts.size() == static_cast<size_t>(t.steps)) {
        const POINT from = onScreen(run.frame, run.view, lefts[5]);
        xdo(display, "mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) + " mousedown 1");
        xdo(display, "mousemove " + std::to_string(from.x + 3) + " " + std::to_string(from.y));
        xdo(display, "mousemove " + std::to_string(from.x + 6) + " " + std::to_string(from.y + 4));
        xdo(display, "mouseup 1");
        dragged = lefts[5].x + 6;
    } else {
        run.fail("the markers are not 11 outlines");
    }
    if (!keepWindow(run, kDialogCaption, "cal-steptablet-dialog"))
        run.fail("the dialog's picture could not be kept");
    if (!keepWindow(run, frameTitle(run.frame), "cal-steptablet-on-image"))
        run.fail("the marked image's picture could not be kept");

    // OK: the image's calibration through the 11 steps.
    const RECT okRect = screenRect(GetDlgItem(dialog, IDOK));
    xdo(display,
        "mousemove " + std::to_string((okRect.left + okRect.right) / 2) + " "
            + std::to_string((okRect.top + okRect.bottom) / 2) + " click 1");
    vttest::settle(10);
    if (FindWindow(nullptr, kDialogCaption))
        run.fail("OK left the dialog open");
    {
        LONG size = 0;
        std::vector<char> block;
        if (CorImgGetDataSize(run.image, -905, &size) == 0 && size > 12 + 28 * 2) {
            block.resize(static_cast<size_t>(size));
            CorImgGetData(run.image, -905, block.data());
        }
        int16_t position = -1;
        if (!block.empty())
            std::memcpy(&position, block.data() + 12 + 5 * 2, sizeof position);
        std::fprintf(stderr, "step 6 dragged to %ld, kept at %d\n", static_cast<long>(dragged), position);
        if (block.empty() || position != dragged)
            run.fail("the dragged step's position is not kept");
    }
    const OPXCAL cal = OpxCalGetIntensity(run.image);
    SHORT n = 0;
    if (!cal || OpxCalIntensityAttr(cal, OPXCAL_IN_POINT_COUNT, 0, 0, &n) != 0 || n != t.steps)
        run.fail("the image has no calibration through the 11 steps");
    else {
        std::vector<double> levels, density(static_cast<size_t>(t.steps));
        for (int i = 0; i < t.steps; ++i)
            levels.push_back(tabletgen::StepLevel(t, i));
        OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, levels.data(), t.steps, density.data());
        for (int i = 0; i < t.steps; ++i) {
            std::fprintf(stderr, "step %d: level %.0f density %.4f\n", i + 1, levels[static_cast<size_t>(i)],
                density[static_cast<size_t>(i)]);
            if (std::fabs(density[static_cast<size_t>(i)] - 0.2 * (t.steps - 1 - i)) > 0.2 / 20 / 2 + 1e-9)
                run.fail("the calibration does not give the step's density");
        }
    }
    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    {
        vttest::XwdPicture pic;
        const int red = grab(display, pic) ? countColour(pic, clientOnScreen(run.view), 0xFF0000) : -1;
        if (red != 0)
            run.fail("the markers stay on the image after the dialog closed");
    }
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(StepTabletOnX11, LocatedMarkedAndCalibrated, tabletOnScreen)

} // namespace calscreen
