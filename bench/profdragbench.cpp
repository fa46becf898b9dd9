// profdragbench: the line profile's path dragged on a 4096 x 4096 16-bit
// image window of random levels: a line of 2000 samples moved by one
// window pixel per step, through the image window's own mouse messages.
//
// Rows (ms, median of the rounds with min and max; the first run, cold,
// beside it):
//   histogram library alone   the OPXHST32 calls a new path costs: the
//                             length and the samples of the line on an
//                             area of its rectangle (OpxHstLineProfileLength,
//                             OpxHstLineProfile), then OpxHstArrayStats
//   drag step                 the button pressed on the line, the mouse
//                             moved, the button let go, and the messages
//                             pending after it: the inverted outline, the
//                             path set and sampled again, the profile
//                             window refreshed (graph or table and the
//                             statistics), the image window repainted where
//                             the path was and the path drawn where it is
// Targets: a step under 20 ms, at most 1.5x the library alone.
//
//   profdragbench [rounds]   rounds per row (default 15)
#include "bench_setup.h"
#include "bench_stats.h"

#include "opxhst.h"
#include "vtimg/threadpool.h"
#include "vtproto/apprequest.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using benchstats::Figure;

constexpr int kSize = benchkit::kW;
constexpr int kCreate = 18000, kLineMove = 18020;
// The line: 2000 samples along x, rising 150 rows.
constexpr RECT kLine {200, 400, 2199, 550};
constexpr int kZoom = -2; // a reduced view: the line shows 1000 window pixels long

char g_threads[16];

void row(const char* name, const Figure& f, const std::string& extra = {})
{
    std::printf(
        "  %-28s %-7s %-26s cold %7.2f  %s\n", name, g_threads, benchstats::show(f).c_str(), f.cold, extra.c_str());
}

double libraryProfile(CORIMG image, int shift, std::vector<double>& values)
{
    const RECT path {kLine.left, kLine.top + shift, kLine.right, kLine.bottom + shift};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &path);
    if (!area)
        return -1;
    const RECT relative {0, 0, path.right - path.left, path.bottom - path.top};
    const int n = OpxHstLineProfileLength(area, &relative);
    values.assign(size_t(std::max(n, 0)), 0.0);
    OpxHstLineProfile(area, &relative, values.data(), 0);
    double five[5] = {};
    OpxHstArrayStats(values.data(), n, five);
    CorImgCloseArea(area);
    return five[4];
}

POINT toWindow(HWND frame, HWND view, POINT image)
{
    POINT window {};
    PointListRequest r {view, &image, &window, 1};
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&r));
    return window;
}

LPARAM at(POINT p)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("profdragbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    std::snprintf(g_threads, sizeof g_threads, "%d", vtimg::poolThreads());
    std::printf("profdragbench: %d x %d 16-bit, a line of %ld samples, zoom %d, %d rounds, threads %s\n", kSize, kSize,
        static_cast<long>(kLine.right - kLine.left + 1), kZoom, rounds, g_threads);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    std::vector<uint16_t> samples, same;
    const CORIMG own = benchkit::randomImage16(kSize, 7, samples);
    const HWND view = OpenImageWindow(nullptr, benchkit::randomImage16(kSize, 7, same), "image", 0);
    const MacroExecFunctionProc entry = benchkit::toolMacroEntry("profdragbench", "VTPROF32", "MacroExecFunction");
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (own < 0 || !view || !entry || !record)
        return 1;
    benchkit::sizeView(view, *record, kZoom);
    benchkit::pump();
    ProgressCallback none = nullptr;
    benchkit::Request create({});
    benchkit::Request line({kLine.left, kLine.top, kLine.right, kLine.bottom});
    if (entry(frame, kCreate, &create.r, &none) < 0 || entry(frame, kLineMove, &line.r, &none) < 0) {
        std::fprintf(stderr, "profdragbench: the profile could not be made\n");
        return 1;
    }
    benchkit::pump();

    std::vector<double> values;
    int turn = 0;
    auto library = [&] { libraryProfile(own, turn++ & 1, values); };
    // The line's middle, held and moved one window pixel down, then back
    // up on the next step.
    const POINT middle = toWindow(frame, view, {(kLine.left + kLine.right) / 2, (kLine.top + kLine.bottom) / 2});
    int step = 0;
    auto drag = [&] {
        const POINT from {middle.x, middle.y + (step & 1)};
        const POINT to {middle.x, middle.y + 1 - (step & 1)};
        ++step;
        SendMessage(view, WM_MOUSEMOVE, 0, at(from));
        SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
        SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, at(to));
        SendMessage(view, WM_LBUTTONUP, 0, at(to));
        benchkit::pump();
        ResetStatementBuffer();
    };
    const auto t = benchstats::timeInTurn(rounds, {library, drag});
    const size_t recorded = step;
    row("histogram library alone", t[0]);
    row("drag step", t[1],
        benchstats::ratio(t[1], t[0]) + " of the library (targets: under 20 ms " + (t[1].median < 20 ? "met" : "missed")
            + ", at most 1.5x " + (t[1].median <= 1.5 * t[0].median ? "met" : "missed") + ")");
    // One step more: the line is where the drag left it, a step apart.
    drag();
    int32_t ends[4] = {-1, -1, -1, -1};
    benchkit::Request get({102, 0});
    get.r.values[2] = reinterpret_cast<LONG_PTR>(ends);
    get.r.flags[2] = MACRO_ARG_OUT;
    get.r.sizes[2] = sizeof ends;
    get.r.argCount = 3;
    entry(frame, 18160, &get.r, &none);
    std::printf("  %zu steps, %zu samples; the line after one step more: (%d, %d)-(%d, %d)\n", recorded + 1,
        values.size(), ends[0], ends[1], ends[2], ends[3]);
    CloseAllImages();
    benchkit::pump();
    CorImgFree(own);
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
