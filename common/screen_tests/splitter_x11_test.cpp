// The splitter bar between a red and a blue pane on a real X server (an
// Xvfb of the test's own with openbox), dragged with the pointer through
// xdotool.  The pictures during and after the drag are kept in
// splitter-screens/ beside the test binary (or in VT_SCREENSHOT_DIR) for a
// person to look at.  Skipped when Xvfb, xwd, xwininfo, openbox or xdotool
// is not installed.
#include "vtutil/splitter.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 400;
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Blue as the halftone feedback inverts it.
constexpr uint32_t kInvertedBlue = 0xFFFF00;

LRESULT CALLBACK screenParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == vtutil::kSplitterMoved) {
        SetWindowLongPtr(hwnd, GWLP_USERDATA, GetWindowLongPtr(hwnd, GWLP_USERDATA) + 1);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerScreenClass(const char* name, WNDPROC proc, HBRUSH background)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

void xdo(const std::string& display, const std::string& args)
{
    vttest::runCommand("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1");
    vttest::settle(10);
}

int countNear(const vttest::XwdPicture& pic, uint32_t c, int tolerance = 40)
{
    int n = 0;
    for (uint32_t p : pic.pixels) {
        const int dr = int((p >> 16) & 0xFF) - int((c >> 16) & 0xFF);
        const int dg = int((p >> 8) & 0xFF) - int((c >> 8) & 0xFF);
        const int db = int(p & 0xFF) - int(c & 0xFF);
        if (dr * dr + dg * dg + db * db < tolerance * tolerance)
            ++n;
    }
    return n;
}

uint32_t rgbOf(COLORREF c)
{
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// The parent's client area as the server shows it, kept as `name`.png.
vttest::XwdPicture shot(const std::string& display, HWND parent, const char* name)
{
    vttest::XwdPicture pic;
    QWidget* w = vtdisplay::widgetOf(parent);
    if (!w)
        return pic;
    const std::string id = std::to_string(static_cast<unsigned long>(w->winId()));
    vttest::settle(4);
    vttest::readXwd(vttest::runCommand("xwd -display " + display + " -silent -id " + id + " 2>/dev/null"), pic);
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string folder = dir ? std::string(dir) : std::string(VTUTIL32_BIN_DIR) + "/splitter-screens";
    mkdir(folder.c_str(), 0755);
    QImage png(pic.width, pic.height, QImage::Format_RGB32);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            png.setPixel(x, y, pic.pixels[static_cast<size_t>(y * pic.width + x)]);
    png.save(QString::fromStdString(folder + "/" + name + ".png"));
    return pic;
}

int paneHeight(HWND pane)
{
    RECT r {};
    GetWindowRect(pane, &r);
    return r.bottom - r.top;
}

int splitterScreenRun(const std::string& display)
{
    if (!vttest::installOn(display))
        return 2;
    registerScreenClass("SplitScreenParent", screenParentProc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    registerScreenClass("SplitScreenRed", DefWindowProc, CreateSolidBrush(kRed));
    registerScreenClass("SplitScreenBlue", DefWindowProc, CreateSolidBrush(kBlue));
    RECT outer {0, 0, kWidth, kHeight};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    HWND parent = CreateWindowEx(0, "SplitScreenParent", "Splitter", WS_OVERLAPPEDWINDOW, 60, 60,
        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    if (!parent)
        return 3;
    HWND upper = CreateWindowEx(
        0, "SplitScreenRed", "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, 200, parent, nullptr, nullptr, nullptr);
    HWND lower = CreateWindowEx(
        0, "SplitScreenBlue", "", WS_CHILD | WS_VISIBLE, 0, 200, kWidth, 200, parent, nullptr, nullptr, nullptr);
    vtutil::SplitterBar bar;
    if (!bar.Create(WS_CHILD | WS_VISIBLE, RECT {0, 0, kWidth, 4}, parent, 999))
        return 4;
    bar.SetMinimumDistances(40, 40);
    bar.Attach(upper, lower);
    ShowWindow(parent, SW_SHOW);
    UpdateWindow(parent);
    vttest::settle(15);

    const int upperBefore = paneHeight(upper), lowerBefore = paneHeight(lower);
    POINT grab {kWidth / 2, 1};
    ClientToScreen(bar.Window(), &grab);
    const std::string x = std::to_string(grab.x);
    xdo(display, "mousemove " + x + " " + std::to_string(grab.y) + " mousedown 1");
    xdo(display, "mousemove " + x + " " + std::to_string(grab.y + 15));
    xdo(display, "mousemove " + x + " " + std::to_string(grab.y + 30));
    const vttest::XwdPicture during = shot(display, parent, "dragging");
    const bool dragging = bar.Dragging();
    xdo(display, "mouseup 1");
    vttest::settle(10);
    const vttest::XwdPicture after = shot(display, parent, "dragged");

    const int upperAfter = paneHeight(upper), lowerAfter = paneHeight(lower);
    const LONG_PTR moved = GetWindowLongPtr(parent, GWLP_USERDATA);
    const int feedbackDuring = countNear(during, kInvertedBlue), feedbackAfter = countNear(after, kInvertedBlue);
    const int red = countNear(after, rgbOf(kRed));
    std::fprintf(stderr,
        "dragging %d, upper %d -> %d, lower %d -> %d, moved %ld, feedback %d then %d, red %d (picture %dx%d)\n",
        dragging, upperBefore, upperAfter, lowerBefore, lowerAfter, static_cast<long>(moved), feedbackDuring,
        feedbackAfter, red, after.width, after.height);
    int failures = 0;
    failures += !dragging;
    failures += upperAfter != upperBefore + 30;
    failures += lowerAfter != lowerBefore - 30;
    failures += moved != 1;
    // The halftone outline shows over the blue pane: half of its four rows.
    failures += feedbackDuring < kWidth;
    failures += feedbackAfter != 0;
    // The red pane now fills its 30 more rows on the screen.
    failures += red < (upperAfter - 2) * (kWidth - 2);
    DestroyWindow(parent);
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

class SplitterOnX11 : public vttest::DrivenScreenTest { };

// The process keeps one connection to its X server, so the test runs in a
// process of its own that ends before the server stops.
TEST_F(SplitterOnX11, DraggedBarSharesTheHeightAnew)
{
    runInOwnProcess(splitterScreenRun);
}

} // namespace
