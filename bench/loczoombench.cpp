// loczoombench: the local zoom window following the mouse over a 4096 x
// 4096 16-bit grey image window at 1600 %, in the headless backend: 100
// mouse moves spread over the whole image (the image window at 25 %, so
// that its client area reaches every part), each the tool's mouse event
// and the zoom window's repaint.  The first move is given on its own
// (cold: the window's first drawing, tables and buffers not yet made),
// beside the median, min and max of the other 99 and how many took 5 ms or
// more.  The floor: the same view area drawn straight through the
// display library into a memory bitmap, at the same places.
//
//   loczoombench [moves]   (default 100)
#include "bench_setup.h"
#include "bench_stats.h"
#include "vtimg/threadpool.h"
#include "vtmcall32_commands.h"
#include "vtproto/apprequest.h"
#include "vtutil/display.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using benchkit::kH;
using benchkit::kW;
using benchstats::Clock;

double msOf(Clock::time_point a)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

std::string shown(const std::vector<double>& t)
{
    const benchstats::Figure f = benchstats::figureOf(t);
    char s[96];
    std::snprintf(s, sizeof s, "%.3f (%.3f-%.3f)", f.median, f.min, f.max);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const int moves = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("loczoombench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    const CORIMG image = benchkit::makeImage();
    HWND view = image >= 0 ? OpenImageWindow(nullptr, image, nullptr, 0) : nullptr;
    if (!view) {
        std::fprintf(stderr, "loczoombench: no image window\n");
        return 1;
    }
    SetZoomFactor(view, -4);
    HMODULE tool = LoadLibrary("VtLocZoom32");
    auto entry = tool ? reinterpret_cast<InterfaceFunctionProc>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    auto client = tool ? reinterpret_cast<ToolClientProc>(GetProcAddress(tool, "_Task1ClientProc@24")) : nullptr;
    if (!entry || !client || entry(nullptr, frame, 0, 0, 0, 1, nullptr) != 0 || VtLocZoomSet(100, 1600) != 0) {
        std::fprintf(stderr, "loczoombench: the local zoom cannot be opened\n");
        return 1;
    }
    HWND zoom = FindWindow(nullptr, "ローカルズーム");
    VtLocZoomSize(360, 380);
    benchkit::pump();
    RECT area {};
    GetWindowRect(GetDlgItem(zoom, 101), &area);
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    RECT viewClient {};
    GetClientRect(view, &viewClient);

    // The mouse's places: spread over the window's client area, far from
    // each other, each reaching another part of the image.
    std::vector<POINT> places;
    std::mt19937 rng(3);
    for (int i = 0; i < moves; ++i)
        places.push_back(POINT {static_cast<LONG>(rng() % static_cast<unsigned>(std::max<LONG>(viewClient.right, 1))),
            static_cast<LONG>(rng() % static_cast<unsigned>(std::max<LONG>(viewClient.bottom, 1)))});

    const double load = benchstats::loadAverage();
    std::printf("loczoombench: %d x %d 16-bit at 1600 %%, view %d x %d, %d moves, threads %d, load %.2f\n", kW, kH, aw,
        ah, moves, vtimg::poolThreads(), load);

    std::vector<double> follow;
    int unpainted = 0;
    for (const POINT& p : places) {
        const auto a = Clock::now();
        client(view, 0, 1, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        UpdateWindow(zoom);
        follow.push_back(msOf(a));
        // Each move leaves the window painted (nothing left to update).
        RECT left {};
        unpainted += GetUpdateRect(zoom, &left, FALSE) ? 1 : 0;
    }
    if (!IsWindowVisible(zoom) || unpainted > 0) {
        std::fprintf(stderr, "loczoombench: the window was not painted after %d moves\n", unpainted);
        return 1;
    }

    // The floor: the 1600 % area of each place drawn alone.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, aw, ah);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<double> floorTimes;
    const int n = (aw - 1) / 16;
    for (const POINT& p : places) {
        POINT pixel {}, at = p;
        PointListRequest request {view, &pixel, &at, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_IMAGE, reinterpret_cast<LPARAM>(&request));
        const RECT r {std::clamp<LONG>(pixel.x - n / 2, 0, kW - n), std::clamp<LONG>(pixel.y - n / 2, 0, kH - n),
            std::clamp<LONG>(pixel.x - n / 2, 0, kW - n) + n - 1, std::clamp<LONG>(pixel.y - n / 2, 0, kH - n) + n - 1};
        const auto a = Clock::now();
        if (CORAREA read = CorImgOpenArea(image, COR_ACCESS_READ, &r)) {
            DisplayInstFactor(dc, 0, 0, aw - 1, ah - 1, read, 16, 0, 0);
            CorImgCloseArea(read);
        }
        floorTimes.push_back(msOf(a));
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    const std::vector<double> warm(follow.begin() + 1, follow.end());
    int slow = 0;
    for (double t : warm)
        slow += t >= 5.0 ? 1 : 0;
    std::printf("  %-40s %s\n", "", "ms median (min-max)");
    std::printf("  %-40s cold %.3f\n", "first move (mouse event + repaint)", follow.front());
    std::printf("  %-40s %s, %d of %zu at 5 ms or more\n", "next moves", shown(warm).c_str(), slow, warm.size());
    std::printf("  %-40s %s\n", "floor: the area drawn alone", shown(floorTimes).c_str());
    std::printf("  %-40s %.2f\n", "next moves / floor (medians)",
        benchstats::figureOf(warm).median / std::max(1e-9, benchstats::figureOf(floorTimes).median));

    VtLocZoomShow(0);
    VtDocClose(view);
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    SetMainWindow(nullptr);
    return slow == 0 && follow.front() < 5.0 ? 0 : 2;
}
