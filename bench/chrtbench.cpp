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
// Then a scatter plot of 10^6 points into 800 x 600: on the window's path
// (a scatter chart's own data set filled by macro, its picture painted
// offscreen by VtChrt2DGraphToClipboard) and by the chart control alone
// (the points reduced to the markers that paint a pixel of their own,
// then handed to KSGRPH32), beside a floor that touches each point once
// and matplotlib's Agg backend drawing the same points as markers.
//
// Last a histogram of 10^7 values in 1000 bins: the bin rule alone (the
// range, then the counts), and a histogram chart's rebuild from its own
// data set (VtChrt2DUpdate: range, bins with their value lists, the
// selection), beside one pass over the values and numpy.histogram.
//
//   chrtbench [rounds]   (default 9)
#include "bench_setup.h"
#include "bench_stats.h"
#include "chart.h"
#include "model/histogram.h"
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
    // CHRT_SERIES_COUNT, then CHRT_DSPL_MEAS: all measurements drawn.
    if (id <= 0 || VtChrt2DSize(id, kWidth, kHeight) != 0 || VtChrt2DSet(id, 0, 0, kSeries) != 0
        || VtChrt2DSet(id, 6, 0, -3) != 0) {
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

    // ---- A scatter plot of 10^6 points ----
    constexpr int kScatter = 1000000;
    std::vector<double> sx(kScatter), sy(kScatter);
    for (int i = 0; i < kScatter; ++i) {
        sx[static_cast<size_t>(i)]
            = static_cast<uint32_t>(static_cast<uint32_t>(i) * 2654435761u) / 4294967296.0 * 100.0;
        sy[static_cast<size_t>(i)] = std::sin(i * 0.001) * 50.0 + ((static_cast<long long>(i) * 7919) % 1000) * 0.05;
    }
    // The window's path: a scatter chart (type 2) of its own X and Y
    // series (CHRT_DSPL_MEAS_X 0, CHRT_DSPL_MEAS_Y 1).
    const LONG sid = VtChrt2DCreate("chrtbench scatter", 2);
    bool scatterAnswered = sid > 0 && VtChrt2DSize(sid, kWidth, kHeight) == 0 && VtChrt2DSet(sid, 0, 0, 2) == 0
        && VtChrt2DSet(sid, 7, 0, 0) == 0 && VtChrt2DSet(sid, 8, 0, 1) == 0
        && VtChrt2DSetArr(sid, 0, 0, kScatter, sx.data()) == 0 && VtChrt2DSetArr(sid, 0, 1, kScatter, sy.data()) == 0
        && VtChrt2DUpdate(sid) == 0;
    std::vector<double> windowMs;
    for (int r = 0; r <= rounds && scatterAnswered; ++r) {
        const auto a = benchstats::Clock::now();
        scatterAnswered = VtChrt2DGraphToClipboard(sid) == 0;
        windowMs.push_back(std::chrono::duration<double, std::milli>(benchstats::Clock::now() - a).count());
    }
    long scatterInked = -1;
    int sw = 0, sh = 0;
    const bool scatterPicture = scatterAnswered && clipboardPicture(frame, sw, sh, scatterInked);

    chrt::ChartControl scatter(false);
    scatter.scatter = true;
    scatter.dataLayout = 2;
    scatter.legendShown = false;
    scatter.SetSeriesCount(1);
    scatter.SetSeries(0, sx.data(), sy.data(), kScatter);
    auto scatterFloor = [&]() {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (int i = 0; i < kScatter; ++i) {
            lo = std::min({lo, sx[static_cast<size_t>(i)], sy[static_cast<size_t>(i)]});
            hi = std::max({hi, sx[static_cast<size_t>(i)], sy[static_cast<size_t>(i)]});
        }
        benchstats::g_sink = benchstats::g_sink + static_cast<uint64_t>(hi - lo);
    };
    const std::vector<benchstats::Figure> sf = benchstats::timeInTurn(rounds,
        {[&]() {
             FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
             scatter.Paint(dc, rect);
             GdiFlush();
         },
            scatterFloor});
    std::printf("\nchrtbench: a scatter plot of %d points into %d x %d offscreen, %d rounds, one thread\n", kScatter,
        kWidth, kHeight, rounds);
    if (scatterPicture) {
        const benchstats::Figure w = coldAndWarm(windowMs);
        benchstats::printRow(44, "window: VtChrt2DGraphToClipboard", "1", w,
            benchstats::ratio(w, sf[1]) + " of floor; " + std::to_string(scatterInked) + " pixels inked");
    } else {
        std::printf("  the window's path failed: a command did not answer 0 or no picture reached the clipboard\n");
    }
    benchstats::printRow(
        44, "ours: the control painted (reduced)", "1", sf[0], benchstats::ratio(sf[0], sf[1]) + " of floor");
    benchstats::printRow(44, "floor: one min/max pass over the points", "1", sf[1]);
    const std::string scatterScript
        = "import matplotlib\n"
          "matplotlib.use('Agg')\n"
          "import matplotlib.pyplot as plt\n"
          "import numpy as np\n"
          "N = 1000000\n"
          "i = np.arange(N, dtype=np.uint64)\n"
          "x = ((i * np.uint64(2654435761)) % np.uint64(2**32)).astype(np.float64) / 4294967296.0 * 100.0\n"
          "k = np.arange(N)\n"
          "y = np.sin(k * 0.001) * 50.0 + ((k * 7919) % 1000) * 0.05\n"
          "def step():\n"
          "    fig = plt.figure(figsize=(8, 6), dpi=100)\n"
          "    ax = fig.add_subplot(111)\n"
          "    ax.plot(x, y, linestyle='none', marker='s', markersize=3, markerfacecolor='none')\n"
          "    fig.canvas.draw()\n"
          "    plt.close(fig)\n"
          "print('matplotlib', end=' ')\n"
          "timed(step, int(sys.argv[1]))\n";
    const std::vector<double> ms = benchstats::numbersAfter(
        benchstats::pythonTimed("/tmp/chrtbench_scatter.py", scatterScript, {std::to_string(rounds)}), "matplotlib");
    if (ms.size() == 4) {
        benchstats::Figure p {ms[1], ms[2], ms[3], ms[0], static_cast<size_t>(rounds)};
        benchstats::printRow(
            44, "matplotlib Agg: the points as markers", "1", p, "ours " + benchstats::ratio(sf[0], p) + " of it");
    } else {
        std::printf("  matplotlib: not run (python3 with matplotlib missing or failed)\n");
    }

    // ---- A histogram of 10^7 values in 1000 bins ----
    constexpr int kValues = 10000000, kBins = 1000;
    std::vector<double> hv(kValues);
    for (int i = 0; i < kValues; ++i)
        hv[static_cast<size_t>(i)] = std::sin(i * 0.0001) * 100.0 + ((static_cast<long long>(i) * 7919) % 1000) * 0.01;
    std::vector<int64_t> counts(kBins);
    auto binRule = [&]() {
        double lo = 1e32, hi = -1e32;
        chrt::WidenRange(hv.data(), hv.size(), lo, hi);
        std::fill(counts.begin(), counts.end(), 0);
        chrt::CountIntoBins(chrt::MakeBinRule(lo, hi, kBins), hv.data(), hv.size(), counts.data());
        benchstats::g_sink = benchstats::g_sink + static_cast<uint64_t>(counts[kBins / 2]);
    };
    auto histFloor = [&]() {
        double sum = 0;
        for (double v : hv)
            sum += v;
        benchstats::g_sink = benchstats::g_sink + static_cast<uint64_t>(sum);
    };
    // A histogram chart (type 1) of its own data set, CHRT_HIST_BINS 1000.
    const LONG hid = VtChrt2DCreate("chrtbench histogram", 1);
    bool histAnswered = hid > 0 && VtChrt2DSize(hid, kWidth, kHeight) == 0 && VtChrt2DSet(hid, 0, 0, 1) == 0
        && VtChrt2DSet(hid, 12, 0, kBins) == 0 && VtChrt2DSetArr(hid, 0, 0, kValues, hv.data()) == 0;
    const std::vector<benchstats::Figure> hf = benchstats::timeInTurn(
        rounds, {binRule, [&]() { histAnswered = VtChrt2DUpdate(hid) == 0 && histAnswered; }, histFloor});
    std::printf("\nchrtbench: a histogram of %d values in %d bins, %d rounds, one thread\n", kValues, kBins, rounds);
    benchstats::printRow(
        44, "ours: bin rule (range + counts)", "1", hf[0], benchstats::ratio(hf[0], hf[2]) + " of floor");
    if (histAnswered)
        benchstats::printRow(
            44, "ours: VtChrt2DUpdate of a histogram chart", "1", hf[1], benchstats::ratio(hf[1], hf[2]) + " of floor");
    else
        std::printf("  the histogram chart's path failed: a command did not answer 0\n");
    benchstats::printRow(44, "floor: one pass over the values", "1", hf[2]);
    const std::string histScript = "import numpy as np\n"
                                   "N = 10000000\n"
                                   "i = np.arange(N)\n"
                                   "v = np.sin(i * 0.0001) * 100.0 + ((i * 7919) % 1000) * 0.01\n"
                                   "def step():\n"
                                   "    np.histogram(v, bins=1000)\n"
                                   "print('numpy', end=' ')\n"
                                   "timed(step, int(sys.argv[1]))\n";
    const std::vector<double> hn = benchstats::numbersAfter(
        benchstats::pythonTimed("/tmp/chrtbench_histogram.py", histScript, {std::to_string(rounds)}), "numpy");
    if (hn.size() == 4) {
        benchstats::Figure p {hn[1], hn[2], hn[3], hn[0], static_cast<size_t>(rounds)};
        benchstats::printRow(44, "numpy.histogram(v, bins=1000)", "1", p,
            "bin rule " + benchstats::ratio(hf[0], p) + ", chart " + benchstats::ratio(hf[1], p) + " of it");
    } else {
        std::printf("  numpy: not run (python3 with numpy missing or failed)\n");
    }

    DeleteDC(dc);
    DeleteObject(bitmap);
    // The program's end: the tools told and unloaded with the frame.
    std::fflush(stdout);
    DestroyFrameAndTools(frame);
    return 0;
}
