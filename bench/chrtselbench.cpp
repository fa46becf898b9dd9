// chrtselbench: selecting with the mouse on a scatter chart of 10^6 points
// in an 800 x 600 chart window offscreen.
//
// On the user's path, in the program's frame in this process (the chart
// library's sources built in): a 2D chart window bound to a source of one
// X and one Y series, its control holding the million pairs and painted
// once; then each round a lasso of 64 vertices drawn with the window's
// mouse messages (Shift and left presses for the vertices, a right press
// closing it), which selects about 10^5 of the points and sends them to
// the source; and 1000 hovers (mouse moves without a button) each naming
// the nearest point in the tooltip.  The first hover after a paint builds
// the nearest-point index: it is timed apart.
//
// Floor of the lasso: the classic crossing test once per point against the
// polygon, the points' pixels worked out beforehand.  Peer:
// matplotlib.path.Path.contains_points on the same pixels and polygon.
// Beside the hovers: a plain scan of all the points' pixels per hover.
// One thread throughout.
//
//   chrtselbench [rounds]   (default 7)
#include "bench_setup.h"
#include "bench_stats.h"
#include "chart.h"

#include <vtsys/harness.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

VT_EXPORT int WINAPI InterfaceFunction(
    HINSTANCE instance, HWND mainWindow, UINT menuCommand, LPARAM area, LPARAM reserved, int code, ProgressCallback);

namespace {

constexpr int kPoints = 1000000, kWidth = 800, kHeight = 600, kVertices = 64, kHovers = 1000;

std::vector<double> g_x, g_y;
size_t g_selected = 0;

// The bench's source: two series (X handle 1, Y handle 2) of kPoints
// values; a selection is counted.
int BenchSource(int code, ChartDataRequest* r)
{
    switch (code) {
    case CDS_POINT_COUNT:
        r->series = r->series == 1 || r->series == 2 ? kPoints : 0;
        return 1;
    case CDS_VALUE:
        if (r->point >= 0 && r->point < kPoints)
            r->value = (r->series == 1 ? g_x : g_y)[static_cast<size_t>(r->point)];
        return 1;
    case CDS_TOGGLE_SELECTION:
        if (const ChartIntList* list = ChartRequestList(r))
            g_selected = static_cast<size_t>(list->Count());
        return 1;
    case CDS_DETACH:
        return 1;
    default:
        return 0;
    }
}

bool crossingTest(const std::vector<POINT>& poly, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
    // The points, sorted by X (the control draws the pairs as a line
    // until scatters are drawn as dots; sorted, a line of a million points
    // reduces to a few per pixel column).
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    g_x.resize(kPoints);
    g_y.resize(kPoints);
    for (int i = 0; i < kPoints; ++i)
        g_x[static_cast<size_t>(i)] = unit(random);
    std::sort(g_x.begin(), g_x.end());
    for (int i = 0; i < kPoints; ++i)
        g_y[static_cast<size_t>(i)] = unit(random);

    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("chrtselbench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    chrt::DropTask();
    if (InterfaceFunction(nullptr, frame, 0, 0, 0, 1, nullptr) != 0 || !chrt::Task(false)) {
        std::fprintf(stderr, "chrtselbench: the chart library made no task\n");
        return 1;
    }
    chrt::ChartTask& task = *chrt::Task(false);
    const int id = task.Create2D("chrtselbench", chrt::CHRT_TYPE_SCAT);
    chrt::DChart2D* chart = id > 0 ? task.Find2D(id) : nullptr;
    if (!chart) {
        std::fprintf(stderr, "chrtselbench: no chart window\n");
        return 1;
    }
    Chrt2DSetDataSource(id, BenchSource);
    chart->SizeTo(kWidth, kHeight);
    ShowWindow(chart->hwnd(), SW_SHOW);
    chrt::ChartControl& c = chart->control();
    c.SetSeriesCount(1);
    c.dataLayout = 2;
    c.SetSeries(0, g_x.data(), g_y.data(), kPoints);
    chart->effX = {{1, -1, -1}};
    chart->effY = {{2, -1, -1}};
    auto paint = [&]() {
        InvalidateRect(chart->hwnd(), nullptr, FALSE);
        UpdateWindow(chart->hwnd());
    };
    const double paintMs = benchstats::msOf(paint);
    const chrt::ChartControl::Geometry geo = c.geometry();
    if (!geo.valid) {
        std::fprintf(stderr, "chrtselbench: the chart was not painted\n");
        return 1;
    }

    // The lasso: a circle over a tenth of the plot's area, in control
    // coordinates.
    const double cx = (geo.plot.left + geo.plot.right) / 2.0, cy = (geo.plot.top + geo.plot.bottom) / 2.0;
    const double w = geo.plot.right - geo.plot.left + 1, h = geo.plot.bottom - geo.plot.top + 1;
    const double radius = std::sqrt(0.1 / M_PI);
    std::vector<POINT> polygon;
    for (int k = 0; k < kVertices; ++k) {
        const double a = 2 * M_PI * k / kVertices;
        polygon.push_back(POINT {static_cast<LONG>(std::lround(cx + radius * w * std::cos(a))),
            static_cast<LONG>(std::lround(cy + radius * h * std::sin(a)))});
    }
    const RECT area = chart->ChartRect();
    auto send = [&](UINT msg, POINT p, WPARAM keys) {
        SendMessage(chart->hwnd(), msg, keys, MAKELPARAM(p.x + area.left, p.y + area.top));
    };
    auto lasso = [&]() {
        vtsys::harness::keyDown(VK_SHIFT);
        vtsys::harness::pumpPending(); // the keyboard's state follows the key's message
        send(WM_LBUTTONDOWN, polygon[0], MK_LBUTTON | MK_SHIFT);
        send(WM_LBUTTONUP, polygon[0], MK_SHIFT);
        vtsys::harness::keyUp(VK_SHIFT);
        vtsys::harness::pumpPending();
        for (size_t k = 1; k + 1 < polygon.size(); ++k) {
            send(WM_MOUSEMOVE, polygon[k], 0);
            send(WM_LBUTTONDOWN, polygon[k], MK_LBUTTON);
            send(WM_LBUTTONUP, polygon[k], 0);
        }
        send(WM_MOUSEMOVE, polygon.back(), 0);
        send(WM_RBUTTONDOWN, polygon.back(), MK_RBUTTON);
        send(WM_RBUTTONUP, polygon.back(), 0);
    };

    // The pixels of the points, for the floor, the scan and the peer.
    std::vector<int> px(kPoints), py(kPoints);
    for (int i = 0; i < kPoints; ++i)
        c.DataToPixel(g_x[static_cast<size_t>(i)], g_y[static_cast<size_t>(i)], px[static_cast<size_t>(i)],
            py[static_cast<size_t>(i)]);
    size_t floorCount = 0;
    auto floor = [&]() {
        size_t n = 0;
        for (int i = 0; i < kPoints; ++i)
            n += crossingTest(polygon, px[static_cast<size_t>(i)], py[static_cast<size_t>(i)]);
        floorCount = n;
    };

    // Hovers: points spread over the plot.
    std::vector<POINT> hovers;
    std::uniform_int_distribution<int> hx(geo.plot.left, geo.plot.right), hy(geo.plot.top, geo.plot.bottom);
    for (int k = 0; k < kHovers; ++k)
        hovers.push_back(POINT {hx(random), hy(random)});
    auto hover = [&]() {
        for (const POINT& p : hovers)
            send(WM_MOUSEMOVE, p, 0);
    };
    int scanAgree = 0;
    auto scan = [&]() {
        scanAgree = 0;
        for (const POINT& p : hovers) {
            double best = HUGE_VAL;
            for (int i = 0; i < kPoints; ++i) {
                const double dx = px[static_cast<size_t>(i)] - p.x, dy = py[static_cast<size_t>(i)] - p.y;
                best = std::min(best, dx * dx + dy * dy);
            }
            int s = 0, point = 0;
            double d = 0;
            c.NearestPoint(p.x, p.y, s, point, d);
            scanAgree += std::fabs(d * d - best) < 1e-6;
        }
    };
    // The first hover after a paint: the index is made.
    std::vector<double> firstHoverMs;
    auto firstHover = [&]() {
        c.ForgetPointIndex();
        firstHoverMs.push_back(benchstats::msOf([&]() { send(WM_MOUSEMOVE, hovers[0], 0); }));
    };

    const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds, {lasso, floor, hover},
        {[&]() { g_selected = 0; }, nullptr, [&]() { send(WM_MOUSEMOVE, hovers[0], 0); }});
    for (int r = 0; r <= rounds; ++r)
        firstHover();
    const double coldIndex = firstHoverMs.front();
    firstHoverMs.erase(firstHoverMs.begin());
    benchstats::Figure index = benchstats::figureOf(firstHoverMs);
    index.cold = coldIndex;
    const std::vector<benchstats::Figure> s = benchstats::timeInTurn(1, {scan});

    std::printf("chrtselbench: a scatter of %d points in an %d x %d chart window offscreen (painted once in %.0f "
                "ms), %d rounds, one thread, load %.2f\n",
        kPoints, kWidth, kHeight, paintMs, rounds, benchstats::loadAverage());
    std::printf("  %-52s %-8s %-26s\n", "", "threads", "ms median (min-max), first run as cold");
    std::printf("  a lasso of %d vertices: %zu points selected, %zu inside by the crossing test\n", kVertices,
        g_selected, floorCount);
    benchstats::printRow(
        52, "ours: lasso by mouse messages, selection sent", "1", f[0], benchstats::ratio(f[0], f[1]) + " of floor");
    benchstats::printRow(52, "floor: crossing test per point (pixels known)", "1", f[1]);

    // matplotlib's Path.contains_points on the same pixels and polygon.
    const std::string points = "/tmp/chrtselbench_points.bin", poly = "/tmp/chrtselbench_polygon.bin";
    bool written = false;
    if (std::FILE* out = std::fopen(points.c_str(), "wb")) {
        std::vector<double> xy(2 * static_cast<size_t>(kPoints));
        for (size_t i = 0; i < static_cast<size_t>(kPoints); ++i) {
            xy[2 * i] = px[i];
            xy[2 * i + 1] = py[i];
        }
        written = std::fwrite(xy.data(), sizeof(double), xy.size(), out) == xy.size();
        written = std::fclose(out) == 0 && written;
    }
    if (std::FILE* out = std::fopen(poly.c_str(), "wb")) {
        std::vector<double> xy;
        for (const POINT& p : polygon) {
            xy.push_back(p.x);
            xy.push_back(p.y);
        }
        written = std::fwrite(xy.data(), sizeof(double), xy.size(), out) == xy.size() && written;
        written = std::fclose(out) == 0 && written;
    }
    const std::string script = "import numpy as np\n"
                               "from matplotlib.path import Path\n"
                               "pts = np.fromfile(sys.argv[2]).reshape(-1, 2)\n"
                               "path = Path(np.fromfile(sys.argv[3]).reshape(-1, 2), closed=False)\n"
                               "inside = path.contains_points(pts)\n"
                               "print('matplotlib', int(inside.sum()), end=' ')\n"
                               "timed(lambda: path.contains_points(pts), int(sys.argv[1]))\n";
    const std::string out = written
        ? benchstats::pythonTimed("/tmp/chrtselbench_matplotlib.py", script, {std::to_string(rounds), points, poly})
        : std::string();
    const std::vector<double> m = benchstats::numbersAfter(out, "matplotlib");
    if (m.size() == 5) {
        benchstats::Figure p {m[2], m[3], m[4], m[1], static_cast<size_t>(rounds)};
        benchstats::printRow(52, "matplotlib Path.contains_points (same pixels)", "1", p,
            "ours " + benchstats::ratio(f[0], p) + " of it; " + std::to_string(static_cast<long>(m[0])) + " inside");
    } else {
        std::printf("  matplotlib: not run (python3 with matplotlib missing or failed)\n");
    }

    std::printf("  %d hovers, each naming the nearest point in the tooltip\n", kHovers);
    benchstats::printRow(52, "ours: 1000 mouse moves, nearest point + tooltip", "1", f[2]);
    benchstats::printRow(52, "ours: first hover after a paint (index made)", "1", index);
    benchstats::printRow(52, "plain scan of all pixels per hover, 1000 hovers", "1", s[0],
        "ours " + benchstats::ratio(f[2], s[0]) + " of it; nearest agrees " + std::to_string(scanAgree) + "/"
            + std::to_string(kHovers));
    std::fflush(stdout);
    task.PurgeCharts(true);
    chrt::DropTask();
    DestroyFrameAndTools(frame);
    return 0;
}
