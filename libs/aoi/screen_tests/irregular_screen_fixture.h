// What the irregular tool's screen tests share: a real X server (the display
// named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager, the messages of both toolkits let run, an image window framed by
// the window manager, and a window read back with xwd and kept as a picture
// under aoi-screens/ of the build's bin folder (or VT_SCREENSHOT_DIR).
#pragma once

#include "vtaoi32.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace irregscreen {

using XServerTest = vttest::ManagedScreenTest;

// In the child process: the screen backend on the display, and the event
// loop run for a while.
using vttest::installOn;
using vttest::settle;

// An image view's window procedure: paints a dark ground of width x
// height, then `paint` over it, then lets the tool draw; the mouse goes to
// the tool first.
inline LRESULT imageView(
    HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int width, int height, void (*paint)(HDC) = nullptr)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT all {0, 0, width, height};
        HBRUSH ground = CreateSolidBrush(RGB(40, 40, 40));
        FillRect(dc, &all, ground);
        DeleteObject(ground);
        if (paint)
            paint(dc);
        EndPaint(hwnd, &ps);
        AoiIrregProc(hwnd, 5, 1, msg, wParam, lParam);
        return 0;
    }
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && AoiIrregProc(hwnd, 5, 1, msg, wParam, lParam))
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// An image window of the class `viewClass` with a client area of
// width x height at (x, y).
inline HWND makeImageWindow(const char* viewClass, const char* title, int x, int y, int width, int height)
{
    RECT frame {0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowEx(0, viewClass, title, WS_OVERLAPPEDWINDOW, x, y, frame.right - frame.left,
        frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
}

// The window with its frame read back from the server, trying for up to
// 10 s while the messages run (settle(rounds) between tries).
inline bool readWindow(const std::string& display, HWND window, vttest::XwdPicture& pic, int rounds)
{
    QWidget* w = vtdisplay::widgetOf(window);
    if (!w)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool read = false;
    do {
        settle(rounds);
        const std::string id = vttest::frameOf(display, std::to_string(static_cast<unsigned long>(w->winId())));
        read = vttest::readXwd(
            vttest::runCommand("xwd -display " + display + " -silent -id " + id + " 2>/dev/null"), pic);
    } while (!read && std::chrono::steady_clock::now() < end);
    return read;
}

// The picture kept as aoi-screens/`name`.png for a person to look at.
inline bool savePicture(const vttest::XwdPicture& pic, const std::string& name)
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string folder = dir ? std::string(dir) : std::string(VTAOI32_BIN_DIR) + "/aoi-screens";
    mkdir(folder.c_str(), 0755);
    QImage png(pic.width, pic.height, QImage::Format_RGB32);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            png.setPixel(x, y, pic.pixels[static_cast<size_t>(y * pic.width + x)]);
    return png.save(QString::fromStdString(folder + "/" + name + ".png"));
}

} // namespace irregscreen
