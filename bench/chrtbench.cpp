// chrtbench: a 2D chart of 10 series x 100,000 points drawn as lines into
// an 800 x 600 picture offscreen.
//
// On the user's path first, in the program's frame in this process, with
// the macro commands travelling as a macro's do (the client stubs, the
// frame's macro channel and dispatcher, the library loaded by name):
// VtChrt2DCreate, VtChrt2DSize and VtChrt2DSet(CHRT_SERIES_COUNT) once,
// then each round VtChrt2DSetArr(CHRT_DOUBLE) of the ten series,
// VtChrt2DUpdate (the chart reads its own data set through the data source
// protocol into its control) and VtChrt2DGraphToClipboard (the picture
// painted offscreen and put on the clipboard).  The first round is the
// process's first use of the charts.
//
// Then the chart control alone: the series handed to it as a rebuild hands
// them, then painted (KSGRPH32, each series reduced per pixel column); and
// the paint alone.  Floor: one min/max pass over the million values, the
// least any drawing must read.  Peers: Qt Charts (chrtbench_qtcharts, a
// QChart of 10 QLineSeries rendered by QGraphicsScene::render into a
// QImage) and matplotlib's Agg backend on the same data.  One thread
// throughout.
//
//   chrtbench [rounds]   (default 9)
#include "bench_setup.h"
#include "bench_stats.h"
#include "chart.h"
#include "vtmcall32_commands.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSeries = 10, kPoints = 100000, kWidth = 800, kHeight = 600;

// The same data in every program: series s, point i.
double valueOf(int s, int i)
{
    return std::sin(i * 0.001 * (s + 1)) * 100.0 + s * 10.0 + ((i * 7919 + s * 104729) % 1000) * 0.01;
}

// The picture on the clipboard: its size and the pixels that are not
// white, or false when there is none.
bool clipboardPicture(HWND owner, int& width, int& height, long& inked)
{
    if (!OpenClipboard(owner))
        return false;
    bool ok = false;
    if (HANDLE block = GetClipboardData(CF_DIB)) {
        const size_t size = GlobalSize(block);
        if (const auto* p = static_cast<const unsigned char*>(GlobalLock(block))) {
            BITMAPINFOHEADER h {};
            if (size >= sizeof h) {
                std::memcpy(&h, p, sizeof h);
                width = h.biWidth;
                height = std::abs(h.biHeight);
                const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
                if (h.biBitCount == 32 && size >= sizeof h + pixels * 4) {
                    inked = 0;
                    for (size_t i = 0; i < pixels; ++i) {
                        uint32_t v;
                        std::memcpy(&v, p + sizeof h + i * 4, 4);
                        inked += (v & 0xFFFFFF) != 0xFFFFFF;
                    }
                    ok = true;
                }
            }
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    std::vector<std::vector<double>> ys(kSeries, std::vector<double>(kPoints));
    std::vector<double> xs(kPoints);
    for (int i = 0; i < kPoints; ++i)
        xs[static_cast<size_t>(i)] = i + 1;
    for (int s = 0; s < kSeries; ++s)
        for (int i = 0; i < kPoints; ++i)
            ys[static_cast<size_t>(s)][static_cast<size_t>(i)] = valueOf(s, i);

    // The user's path, first in this process.
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("chrtbench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    const LONG id = VtChrt2DCreate("chrtbench", 0);
    if (id <= 0 || VtChrt2DSize(id, kWidth, kHeight) != 0 || VtChrt2DSet(id, 0, 0, kSeries) != 0) {
        std::fprintf(stderr, "chrtbench: no chart by macro (VtChrt2DCreate answered %ld)\n", static_cast<long>(id));
        return 1;
    }
    std::vector<double> setMs, updateMs, copyMs, wholeMs;
    bool answered = true;
    for (int r = 0; r <= rounds; ++r) {
        const auto a = benchstats::Clock::now();
        for (int s = 0; s < kSeries; ++s)
            answered = VtChrt2DSetArr(id, 0, s, kPoints, ys[static_cast<size_t>(s)].data()) == 0 && answered;
        const auto b = benchstats::Clock::now();
        answered = VtChrt2DUpdate(id) == 0 && answered;
        const auto c = benchstats::Clock::now();
        answered = VtChrt2DGraphToClipboard(id) == 0 && answered;
        const auto d = benchstats::Clock::now();
        auto ms = [](benchstats::Clock::time_point from, benchstats::Clock::time_point to) {
            return std::chrono::duration<double, std::milli>(to - from).count();
        };
        setMs.push_back(ms(a, b));
        updateMs.push_back(ms(b, c));
        copyMs.push_back(ms(c, d));
        wholeMs.push_back(ms(a, d));
    }
    auto coldAndWarm = [](std::vector<double> t) {
        const double cold = t.front();
        t.erase(t.begin());
        benchstats::Figure f = benchstats::figureOf(std::move(t));
        f.cold = cold;
        return f;
    };
    const benchstats::Figure user = coldAndWarm(wholeMs), userSet = coldAndWarm(setMs),
                             userUpdate = coldAndWarm(updateMs), userCopy = coldAndWarm(copyMs);
    int pictureW = 0, pictureH = 0;
    long inked = -1;
    const bool picture = clipboardPicture(frame, pictureW, pictureH, inked);

    HDC dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = vtsysTopDown32(kWidth, kHeight);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap) {
        std::fprintf(stderr, "chrtbench: no offscreen picture of %d x %d\n", kWidth, kHeight);
        return 1;
    }
    SelectObject(dc, bitmap);
    const RECT rect {0, 0, kWidth, kHeight};

    chrt::ChartControl control(false);
    auto fill = [&]() {
        control.Suspend(true);
        control.SetSeriesCount(kSeries);
        for (int s = 0; s < kSeries; ++s) {
            control.SetSeries(s, xs.data(), ys[static_cast<size_t>(s)].data(), kPoints);
            control.seriesLabels[static_cast<size_t>(s)] = "Measurement " + std::to_string(s + 1);
        }
        control.Suspend(false);
    };
    auto paint = [&]() {
        FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        control.Paint(dc, rect);
        GdiFlush();
    };
    fill();
    auto floor = [&]() {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (const std::vector<double>& y : ys)
            for (double v : y) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        benchstats::g_sink = benchstats::g_sink + static_cast<uint64_t>(hi - lo);
    };
    const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds,
        {[&]() {
             fill();
             paint();
         },
            paint, floor});

    std::printf("chrtbench: %d series x %d points as lines into %d x %d offscreen, %d rounds, one thread, load "
                "%.2f\n",
        kSeries, kPoints, kWidth, kHeight, rounds, benchstats::loadAverage());
    std::printf("  %-44s %-8s %-26s\n", "", "threads", "ms median (min-max), first run as cold");
    if (!answered || !picture) {
        std::printf("  the user's path failed: a command did not answer 0 or no picture reached the clipboard\n");
        DestroyFrameAndTools(frame);
        return 1;
    }
    std::printf("  on the user's path, by macro commands; the clipboard's picture %d x %d, %ld pixels inked\n",
        pictureW, pictureH, inked);
    benchstats::printRow(
        44, "user: SetArr x10 + Update + ToClipboard", "1", user, benchstats::ratio(user, f[2]) + " of floor");
    benchstats::printRow(44, "  VtChrt2DSetArr of the 10 series", "1", userSet);
    benchstats::printRow(44, "  VtChrt2DUpdate (own data read, rebuilt)", "1", userUpdate);
    benchstats::printRow(44, "  VtChrt2DGraphToClipboard (painted)", "1", userCopy);
    std::printf("  the chart control alone\n");
    benchstats::printRow(44, "ours: series set + painted", "1", f[0], benchstats::ratio(f[0], f[2]) + " of floor");
    benchstats::printRow(44, "ours: painted alone", "1", f[1], benchstats::ratio(f[1], f[2]) + " of floor");
    benchstats::printRow(44, "floor: min/max pass over the 1M values", "1", f[2]);

    // Qt Charts, in its own process (it needs a QApplication of its own).
    benchstats::Run qt = benchstats::runChild(
        {benchstats::programFolder() + "chrtbench_qtcharts", std::to_string(rounds), "-platform", "offscreen"},
        {"QT_QPA_PLATFORM=offscreen"});
    const std::vector<double> q = benchstats::numbersAfter(qt.out, "qtcharts");
    if (qt.status == 0 && q.size() == 4) {
        benchstats::Figure p {q[1], q[2], q[3], q[0], static_cast<size_t>(rounds)};
        benchstats::printRow(44, "Qt Charts: QChart rendered to a QImage", "1", p,
            "user's path " + benchstats::ratio(user, p) + " of it");
    } else {
        std::printf("  Qt Charts: not run (chrtbench_qtcharts missing or failed)\n");
    }

    // matplotlib's Agg backend on the same data.
    const std::string script
        = "import math\n"
          "import matplotlib\n"
          "matplotlib.use('Agg')\n"
          "import matplotlib.pyplot as plt\n"
          "import numpy as np\n"
          "S, N = 10, 100000\n"
          "i = np.arange(N)\n"
          "x = i + 1.0\n"
          "ys = [np.sin(i * 0.001 * (s + 1)) * 100.0 + s * 10.0 + ((i * 7919 + s * 104729) % 1000) "
          "* 0.01 for s in range(S)]\n"
          "def step():\n"
          "    fig = plt.figure(figsize=(8, 6), dpi=100)\n"
          "    ax = fig.add_subplot(111)\n"
          "    for s in range(S):\n"
          "        ax.plot(x, ys[s], linewidth=1)\n"
          "    fig.canvas.draw()\n"
          "    plt.close(fig)\n"
          "print('matplotlib', end=' ')\n"
          "timed(step, int(sys.argv[1]))\n";
    const std::string out = benchstats::pythonTimed("/tmp/chrtbench_matplotlib.py", script, {std::to_string(rounds)});
    const std::vector<double> m = benchstats::numbersAfter(out, "matplotlib");
    if (m.size() == 4) {
        benchstats::Figure p {m[1], m[2], m[3], m[0], static_cast<size_t>(rounds)};
        benchstats::printRow(
            44, "matplotlib Agg: 10 lines drawn", "1", p, "user's path " + benchstats::ratio(user, p) + " of it");
    } else {
        std::printf("  matplotlib: not run (python3 with matplotlib missing or failed)\n");
    }
    DeleteDC(dc);
    DeleteObject(bitmap);
    // The program's end: the tools told and unloaded with the frame.
    std::fflush(stdout);
    DestroyFrameAndTools(frame);
    return 0;
}
