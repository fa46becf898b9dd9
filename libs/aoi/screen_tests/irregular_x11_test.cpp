// The irregular tool tracing an outline over an image window on a real X
// server (the display named by VT_SCREEN_DISPLAY, else an Xvfb of the
// test's own) with a window manager: the window is read back with xwd while
// the left button is still down, so the picture shows the red line of the
// points placed so far.  Kept as aoi-screens/irregular.png under the build's
// bin folder (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped when
// Xvfb, xwd, xwininfo or openbox is not installed.
#include "vtaoi32.h"

#include "irregular_fake_app.h"
#include "irregular_screen_fixture.h"

#include "corimg.h"
#include "vtdisplay/display.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"
#include "vttest/x11.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

CORIMG g_irregScreenImage = -1;

LRESULT CALLBACK irregScreenMain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != MSG_APP_REQUEST)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    return irregfake::answerRequest(wParam, lParam, g_irregScreenImage);
}

// The view paints a grey cell on a dark ground, then lets the tool draw.
LRESULT CALLBACK irregScreenView(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return irregscreen::imageView(hwnd, msg, wParam, lParam, 400, 300, [](HDC dc) {
        HBRUSH cell = CreateSolidBrush(RGB(170, 170, 170));
        HGDIOBJ old = SelectObject(dc, cell);
        Ellipse(dc, 110, 70, 290, 230);
        SelectObject(dc, old);
        DeleteObject(cell);
    });
}

void irregSettle()
{
    irregscreen::settle(10);
}

class IrregularOnX11 : public irregscreen::XServerTest { };

int irregRedPixels(const vttest::XwdPicture& pic)
{
    int n = 0;
    for (uint32_t p : pic.pixels)
        if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60)
            ++n;
    return n;
}

// Runs in the child process: 0 when the traced line shows.
int irregScreenRun(const std::string& display)
{
    if (!irregscreen::installOn(display))
        return 2;
    HWND main = irregfake::makeMainWindow(
        "IrregScreenMain", irregScreenMain, "IrregScreenView", irregScreenView, LoadCursor(nullptr, IDC_ARROW));
    HWND view = irregscreen::makeImageWindow("IrregScreenView", "Irregular outline", 40, 40, 400, 300);
    g_irregScreenImage = CorImgCreate(400, 300, IMC_GRAY, 0);
    std::vector<POINT> points(AOI_OUTLINE_CAPACITY);
    irregfake::attachOutline(g_irregScreenImage, points);
    LONG zero = 0;
    CorImgSetData(g_irregScreenImage, &zero, sizeof zero, AOI_TAG_OUTLINE_COUNT);
    AoiInit(main, nullptr);
    AoiIrregularSettings(0, 10000, 0);
    AoiIrregular(main, main, AOI_CMD_START, nullptr);
    ShowWindow(view, SW_SHOW);
    UpdateWindow(view);
    irregSettle();
    // A few corner clicks, then free hand round the rest of the cell,
    // the button still down when the picture is taken.
    namespace h = vtsys::harness;
    const POINT clicks[] = {{200, 72}, {260, 95}, {288, 150}};
    for (const POINT& p : clicks) {
        h::mouseDown(view, p.x, p.y);
        irregSettle();
        h::mouseUp(view, p.x, p.y);
        irregSettle();
    }
    h::mouseDown(view, 286, 160);
    for (int a = 10; a <= 150; a += 4) {
        const double t = a * 3.14159265 / 180.0;
        h::mouseMove(
            view, static_cast<int>(200 + 88 * std::cos(t)), static_cast<int>(150 + 78 * std::sin(t)), MK_LBUTTON);
        h::pumpPending();
    }
    irregSettle();
    vttest::XwdPicture pic;
    irregscreen::readWindow(display, view, pic, 10);
    irregscreen::savePicture(pic, "irregular");
    LONG count = 0;
    CorImgGetData(g_irregScreenImage, AOI_TAG_OUTLINE_COUNT, &count);
    std::fprintf(stderr, "picture %dx%d, red %d, points %ld\n", pic.width, pic.height, irregRedPixels(pic),
        static_cast<long>(count));
    std::fflush(stderr);
    // Every point joined by the red line: at least one red pixel per
    // point placed.
    return (pic.width >= 400 && count > 30 && irregRedPixels(pic) > count ? 0 : 1);
}

TEST_F(IrregularOnX11, OutlineBeingTracedShowsInRed)
{
    runInOwnProcess(irregScreenRun);
}

} // namespace
