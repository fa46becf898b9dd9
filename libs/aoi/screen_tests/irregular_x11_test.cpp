// The irregular tool tracing an outline over an image window on a real X
// server (the display named by VT_SCREEN_DISPLAY, else an Xvfb of the
// test's own) with a window manager: the window is read back with xwd while
// the left button is still down, so the picture shows the red line of the
// points placed so far.  Kept as aoi-screens/irregular.png under the build's
// bin folder (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped when
// Xvfb, xwd, xwininfo or openbox is not installed.
#include "vtaoi32.h"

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
    switch (wParam) {
    case REQ_REGISTER_CLIENT:
        return 5;
    case REQ_WINDOW_IMAGE:
    case REQ_ACTIVE_IMAGE:
        return g_irregScreenImage;
    case REQ_POINTS_TO_IMAGE:
    case REQ_POINTS_TO_WINDOW: {
        auto* r = reinterpret_cast<PointListRequest*>(lParam);
        for (int i = 0; i < r->count; ++i) {
            if (wParam == REQ_POINTS_TO_IMAGE)
                r->imagePoints[i] = r->windowPoints[i];
            else
                r->windowPoints[i] = r->imagePoints[i];
        }
        return 0;
    }
    default:
        return 0;
    }
}

// The view paints a grey cell on a dark ground, then lets the tool draw.
LRESULT CALLBACK irregScreenView(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT all {0, 0, 400, 300};
        HBRUSH ground = CreateSolidBrush(RGB(40, 40, 40));
        FillRect(dc, &all, ground);
        DeleteObject(ground);
        HBRUSH cell = CreateSolidBrush(RGB(170, 170, 170));
        HGDIOBJ old = SelectObject(dc, cell);
        Ellipse(dc, 110, 70, 290, 230);
        SelectObject(dc, old);
        DeleteObject(cell);
        EndPaint(hwnd, &ps);
        AoiIrregProc(hwnd, 5, 1, msg, wParam, lParam);
        return 0;
    }
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && AoiIrregProc(hwnd, 5, 1, msg, wParam, lParam))
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void irregSettle()
{
    for (int i = 0; i < 10; ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(30ms);
    }
}

class IrregularOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xwd", "xwininfo", "openbox"})
            if (!vttest::onPath(tool))
                GTEST_SKIP() << tool << " is not installed";
        if (const char* given = std::getenv("VT_SCREEN_DISPLAY")) {
            m_display = given;
            return;
        }
        m_display = vttest::startXvfb(m_server, "");
        ASSERT_FALSE(m_display.empty()) << "Xvfb does not answer";
        m_wm.start({"openbox", "--sm-disable"}, vttest::environmentOnDisplay(m_display), "/dev/null");
        std::this_thread::sleep_for(500ms);
    }
    void TearDown() override
    {
        m_wm.stop(SIGTERM);
        m_server.stop(SIGTERM);
    }
    std::string m_display;
    vttest::ChildProcess m_server, m_wm;
};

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
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!vtdisplay::installScreenBackend())
        return 2;
    WNDCLASS wc {};
    wc.lpfnWndProc = irregScreenMain;
    wc.lpszClassName = "IrregScreenMain";
    RegisterClass(&wc);
    wc.lpfnWndProc = irregScreenView;
    wc.lpszClassName = "IrregScreenView";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
    HWND main = CreateWindowEx(0, "IrregScreenMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    RECT frame {0, 0, 400, 300};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND view = CreateWindowEx(0, "IrregScreenView", "Irregular outline", WS_OVERLAPPEDWINDOW, 40, 40,
        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    g_irregScreenImage = CorImgCreate(400, 300, IMC_GRAY, 0);
    std::vector<POINT> points(AOI_OUTLINE_CAPACITY);
    POINT* address = points.data();
    CorImgSetLocalData(g_irregScreenImage, &address, sizeof address, AOI_TAG_OUTLINE_POINTS, -1);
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
    QWidget* w = vtdisplay::widgetOf(view);
    vttest::XwdPicture pic;
    const auto end = std::chrono::steady_clock::now() + 10s;
    do {
        irregSettle();
        const std::string id = vttest::frameOf(display, std::to_string(static_cast<unsigned long>(w->winId())));
        if (vttest::readXwd(vttest::runCommand("xwd -display " + display + " -silent -id " + id + " 2>/dev/null"), pic))
            break;
    } while (std::chrono::steady_clock::now() < end);
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string folder = dir ? std::string(dir) : std::string(VTAOI32_BIN_DIR) + "/aoi-screens";
    mkdir(folder.c_str(), 0755);
    QImage png(pic.width, pic.height, QImage::Format_RGB32);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            png.setPixel(x, y, pic.pixels[static_cast<size_t>(y * pic.width + x)]);
    png.save(QString::fromStdString(folder + "/irregular.png"));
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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(irregScreenRun(m_display)), ::testing::ExitedWithCode(0), "");
}

} // namespace
