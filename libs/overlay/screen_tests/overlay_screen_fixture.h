// What the overlay's screen tests share: a real X server (the display named
// by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager, an image window (a frame holding a view that shows a small grey
// image enlarged by the zoom), windows read back with xwd and kept as
// pictures under overlay-screens/ of the build's bin folder (or of
// VT_SCREENSHOT_DIR).
#pragma once

#include "ksovr50.h"
#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace ovrscreen {

using XServerTest = vttest::ManagedScreenTest;

// The image every view shows: 160 x 100 grey pixels, a gradient from left
// to right with a bright band across most of it and a dark square.
constexpr int kImageWidth = 160;
constexpr int kImageHeight = 100;

inline int imageGrey(int x, int y)
{
    if (y >= 44 && y <= 47 && x >= 16 && x <= 143)
        return 215;
    if (x >= 84 && x <= 96 && y >= 56 && y <= 68)
        return 25;
    return 60 + x * 120 / (kImageWidth - 1);
}

// The image's colour (0xRRGGBB) under the view pixel (x, y) at `zoom`
// percent: enlarged, every image pixel a square of zoom / 100 view pixels
// (zoom a multiple of 100); reduced, every view pixel the image pixel at
// x * 100 / zoom.
inline uint32_t imageColourAt(int x, int y, int zoom)
{
    const int g = imageGrey(x * 100 / zoom, y * 100 / zoom);
    return static_cast<uint32_t>(g << 16 | g << 8 | g);
}

using vttest::settle;

// In the child process: the screen backend on the display once the window
// manager has finished starting.  openbox makes its own window (what the
// fixture waits for) early in its start; a window the program maps before
// openbox has set up the desktops is often left unmapped on a loaded
// machine.  The desktops' work area and the client lists on the root
// window come at the end of the start.  False when the backend cannot start or the manager does not
// finish within 60 s.
inline bool installOn(const std::string& display)
{
    bool started = false;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !started && std::chrono::steady_clock::now() < end;) {
        const std::string root = vttest::runCommand("xprop -display " + display + " -root 2>/dev/null");
        started = root.find("_NET_WORKAREA") != std::string::npos
            && root.find("_NET_CLIENT_LIST_STACKING") != std::string::npos;
        if (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!started)
        std::fprintf(stderr, "the window manager on %s did not finish starting\n", display.c_str());
    return started && vttest::installOn(display);
}

// Paints the image enlarged `zoom` / 100 times at the view's origin, each
// image pixel repeated (no smoothing), so that every view pixel has the
// colour imageColourAt gives.
inline void paintImage(HDC dc, int zoom)
{
    const int w = kImageWidth * zoom / 100, h = kImageHeight * zoom / 100;
    std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[static_cast<size_t>(y) * w + x] = imageColourAt(x, y, zoom);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
        rows.data(), &info, DIB_RGB_COLORS);
}

// What the view of a screen test shows: the zoom (percent) the image and
// the overlay's objects are drawn at, and the overlay.
struct ShownView {
    int zoom = 100;
    CkGraphOverlay* overlay = nullptr;
};
inline ShownView& shownView()
{
    static ShownView view;
    return view;
}

// The overlay's point conversion at the shown zoom (image to view
// coordinates and back), for drawing on the window only.
inline void convertPoints(HWND, POINT* points, int count, BOOL toWindow, UINT flags)
{
    if ((flags & ~0x3000u) != GOD_WINDOW)
        return;
    const int zoom = shownView().zoom;
    for (int i = 0; i < count; ++i) {
        if (toWindow) {
            points[i].x = points[i].x * zoom / 100;
            points[i].y = points[i].y * zoom / 100;
        } else {
            points[i].x = static_cast<LONG>(std::floor(points[i].x * 100.0 / zoom));
            points[i].y = static_cast<LONG>(std::floor(points[i].y * 100.0 / zoom));
        }
    }
}

// The view's paint: the image at the shown zoom, then the overlay.
inline void paintView(HWND view)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(view, &ps);
    paintImage(dc, shownView().zoom);
    if (shownView().overlay != nullptr)
        shownView().overlay->Draw(dc, GOD_WINDOW);
    EndPaint(view, &ps);
}

// A view procedure that paints and does nothing else.
inline LRESULT CALLBACK paintingViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND)
        return 1;
    if (msg == WM_PAINT) {
        paintView(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The program's side of a screen test: an image window (a frame holding
// the view) and its overlay, their classes and the overlay named after
// `name`.  A zoom above 0 is the shown zoom from the start; else setZoom
// gives it.  show() puts the window on the screen.
class ImageWindow {
public:
    static constexpr int kMargin = 8; // the frame's margin around the view

    ImageWindow(const std::string& name, const char* title, int zoom, RECT frameAt, RECT viewAt,
        WNDPROC viewProc = paintingViewProc, UINT viewStyle = 0)
    {
        _InitKsOvrDLL();
        const std::string frameClass = name + "Frame", viewClass = name + "View";
        WNDCLASS wc {};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = frameClass.c_str();
        RegisterClass(&wc);
        wc.style = viewStyle;
        wc.lpfnWndProc = viewProc;
        wc.hbrBackground = nullptr;
        wc.lpszClassName = viewClass.c_str();
        RegisterClass(&wc);
        frame = CreateWindowEx(0, frameClass.c_str(), title, WS_OVERLAPPEDWINDOW, frameAt.left, frameAt.top,
            frameAt.right - frameAt.left, frameAt.bottom - frameAt.top, nullptr, nullptr, nullptr, nullptr);
        view = CreateWindowEx(0, viewClass.c_str(), "", WS_CHILD | WS_VISIBLE, viewAt.left, viewAt.top,
            viewAt.right - viewAt.left, viewAt.bottom - viewAt.top, frame, nullptr, nullptr, nullptr);
        overlay = std::make_unique<CkGraphOverlay>((name + "Test").c_str(), nullptr);
        shownView().overlay = overlay.get();
        if (zoom > 0)
            shownView().zoom = zoom;
        overlay->OnInitialUpdate(view, &convertPoints);
        if (zoom > 0)
            overlay->SetZoom(zoom, TRUE);
    }
    ~ImageWindow()
    {
        shownView().overlay = nullptr;
        overlay.reset();
        DestroyWindow(frame);
    }
    ImageWindow(const ImageWindow&) = delete;
    ImageWindow& operator=(const ImageWindow&) = delete;

    void show()
    {
        ShowWindow(frame, SW_SHOW);
        UpdateWindow(frame);
    }

    // Shows the image at `zoom` percent: the overlay's zoom, the view and
    // the frame sized to the enlarged image.
    void setZoom(int zoom)
    {
        shownView().zoom = zoom;
        overlay->SetZoom(zoom, TRUE);
        const int w = kImageWidth * zoom / 100, h = kImageHeight * zoom / 100;
        RECT outer {0, 0, w + 2 * kMargin, h + 2 * kMargin};
        AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos(
            frame, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
        MoveWindow(view, kMargin, kMargin, w, h, TRUE);
        redraw();
    }
    void redraw()
    {
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
    }

    HWND frame = nullptr;
    HWND view = nullptr;
    std::unique_ptr<CkGraphOverlay> overlay;
};

// A window read back from the server.
struct Shot {
    vttest::XwdPicture window; // the top-level window as the program shows it
    QPoint viewAt;             // where the view's client area lies in it
    bool read = false;

    // The colour of the view pixel (x, y), or 0xFF000000 outside the picture.
    uint32_t at(int x, int y) const
    {
        const int px = viewAt.x() + x, py = viewAt.y() + y;
        if (px < 0 || py < 0 || px >= window.width || py >= window.height)
            return 0xFF000000u;
        return window.pixels[static_cast<size_t>(py) * window.width + px];
    }
    // Whether some view pixel within `radius` of (x, y) has `colour`.
    bool anyNear(int x, int y, int radius, uint32_t colour) const
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (at(x + dx, y + dy) == colour)
                    return true;
        return false;
    }
    // How many view pixels of the rectangle have all three channels below `limit`.
    int darkIn(const RECT& r, int limit) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = at(x, y);
                if (p < 0x1000000u && (p >> 16 & 0xFF) < uint32_t(limit) && (p >> 8 & 0xFF) < uint32_t(limit)
                    && (p & 0xFF) < uint32_t(limit))
                    ++n;
            }
        return n;
    }
};

inline bool readXwdOf(const std::string& display, const std::string& id, vttest::XwdPicture& pic)
{
    return vttest::readXwd(vttest::runCommand("xwd -display " + display + " -silent -id " + id + " 2>/dev/null"), pic);
}

// The picture kept as overlay-screens/`name`.png for a person to look at.
inline bool savePicture(const vttest::XwdPicture& pic, const std::string& name)
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string root = dir ? std::string(dir) : std::string(KSOVR50_BIN_DIR);
    mkdir(root.c_str(), 0755);
    const std::string folder = root + "/overlay-screens";
    mkdir(folder.c_str(), 0755);
    QImage png(pic.width, pic.height, QImage::Format_RGB32);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            png.setPixel(x, y, pic.pixels[static_cast<size_t>(y * pic.width + x)]);
    return png.save(QString::fromStdString(folder + "/" + name + ".png"));
}

// Whether `pic` holds the whole client area of `view` from `at` on.
inline bool holdsView(const vttest::XwdPicture& pic, HWND view, QPoint at)
{
    RECT client {};
    GetClientRect(view, &client);
    return at.x() >= 0 && at.y() >= 0 && at.x() + client.right <= pic.width && at.y() + client.bottom <= pic.height;
}

// Whether the server has window `id` mapped.
inline bool isViewable(const std::string& display, const std::string& id)
{
    return vttest::runCommand("xwininfo -display " + display + " -id " + id + " 2>/dev/null").find("IsViewable")
        != std::string::npos;
}

// The top-level window `frame` read back while the messages run, with the
// window manager's frame and caption (kept as `name`.png) and without (for
// the pixel checks, with the view's place in it), once the server shows
// what the program painted: the window mapped and framed, as large as the
// view it holds, and the same picture read twice over the messages run in
// between (a paint or resize on its way gives a different one).  On a
// loaded machine that takes as long as it takes; a window that never gets
// there fails after 30 s.  The window manager now and then leaves the
// program's first window unmapped for good on a loaded machine, though the
// program and Qt have it shown: a window shown but unmapped for 5 s is
// shown again.
inline Shot takeShot(const std::string& display, HWND frame, HWND view, const std::string& name)
{
    Shot shot;
    QWidget* w = vtdisplay::widgetOf(frame);
    if (!w)
        return shot;
    vttest::XwdPicture framed, previous;
    bool havePrevious = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto mappedOrShown = std::chrono::steady_clock::now();
    do {
        settle(8);
        const std::string inner = std::to_string(static_cast<unsigned long>(w->winId()));
        const auto now = std::chrono::steady_clock::now();
        if (isViewable(display, inner) || !IsWindowVisible(frame)) {
            mappedOrShown = now;
        } else if (now - mappedOrShown > std::chrono::seconds(5)) {
            std::fprintf(stderr, "%s: shown but not mapped for 5 s, shown again\n", name.c_str());
            ShowWindow(frame, SW_HIDE);
            settle(2);
            ShowWindow(frame, SW_SHOW);
            mappedOrShown = std::chrono::steady_clock::now();
            havePrevious = false;
            continue;
        }
        shot.viewAt = vtdisplay::clientOffsetIn(frame, view);
        const bool read
            = readXwdOf(display, inner, shot.window) && readXwdOf(display, vttest::frameOf(display, inner), framed);
        const bool whole = read && holdsView(shot.window, view, shot.viewAt);
        shot.read = whole && havePrevious && previous.width == shot.window.width
            && previous.height == shot.window.height && previous.pixels == shot.window.pixels;
        havePrevious = whole;
        if (whole)
            previous = shot.window;
    } while (!shot.read && std::chrono::steady_clock::now() < end);
    if (shot.read)
        savePicture(framed, name);
    std::fprintf(stderr, "%s: window %dx%d, framed %dx%d, view at (%d, %d)\n", name.c_str(), shot.window.width,
        shot.window.height, framed.width, framed.height, shot.viewAt.x(), shot.viewAt.y());
    return shot;
}

// The checks of a run in the child process: each failure said on stderr.
struct Checks {
    int failures = 0;
    void operator()(bool ok, const std::string& what)
    {
        if (!ok) {
            std::fprintf(stderr, "FAILED: %s\n", what.c_str());
            ++failures;
        }
    }
};

inline std::string hex(uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

} // namespace ovrscreen
