// Painting graphs into a 1000 x 600 bitmap through the drawing layer,
// beside the floor of Qt's raster painter drawing the same shapes straight
// into a QImage, timed in turns in the same run:
//   line       1,000,000 points of a line plot (the whole graph: axes,
//              ticks, labels, legend)  vs  one QPainter polyline of the
//              points, already in integer pixels
//   histogram  65,536 bins  vs  QPainter filling the 65,536 bar rectangles
//              (one drawRects call)
// Everything runs on the calling thread (the library paints on its
// caller's thread).
#include "bench_stats.h"
#include "ksgrph32.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kW = 1000;
constexpr int kH = 600;

// An empty x means the values are spread evenly from s to e. The histogram relies on this, while
// the line fills x as well.
struct BenchData {
    std::vector<double> x, y;
    double s = 0, e = 1;
};

// The callback hands out pointers into these vectors, so they are filled before the first paint
// and not resized afterwards.
BenchData g_line, g_hist;

// Serves both graphs: the plot's user data picks the data set, 0 for the line and anything else
// for the histogram. Codes other than the two handled here leave the request untouched.
LONG CALLBACK benchProc(LONG code, HGRPLOT plot, GrPlotRequest* q)
{
    int32_t which = 0;
    GrPlotControl(plot, GRP_USERDATA, 0, 0, &which);
    const BenchData& d = which == 0 ? g_line : g_hist;
    if (code == GRQ_RANGE) {
        // Taking the first and last x as the range is right only because x ascends.
        q->xMin = d.x.empty() ? d.s : d.x.front();
        q->xMax = d.x.empty() ? d.e : d.x.back();
        // Fixed limits, 3.0 units apart; toPixels repeats them as its 1.5 offset and its divisor,
        // so they must change together.
        q->yMin = -1.5;
        q->yMax = 1.5;
        q->y2Min = 0;
        q->y2Max = 1;
    } else if (code == GRQ_DATA) {
        // The count travels in two 16-bit halves: 1,000,000 gives 16,960 here and 15 in countHigh
        // (15 * 65,536 + 16,960), and 65,536 bins give 0 and 1.
        q->count = static_cast<int16_t>(d.y.size() & 0xFFFF);
        q->countHigh = static_cast<uint16_t>(d.y.size() >> 16);
        q->xMin = d.s;
        q->xMax = d.e;
        q->x = GrDataSource {GR_DOUBLE, d.x.empty() ? nullptr : d.x.data(), 0, 8, 0, 0};
        q->y = GrDataSource {GR_DOUBLE, d.y.data(), 0, 8, 0, 0};
    }
    return 0;
}

struct Bitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    Bitmap()
    {
        BITMAPINFO info {};
        // The negative height makes the bitmap top-down, with its first row at the top.
        info.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), kW, -kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(dc, bitmap);
    }
};

HGRGRAPH makeGraph(int type, int which)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, type, 0, nullptr);
    HGRPLOT p = GrPlotCreate(g, nullptr);
    // Must match the test in benchProc, and is set before the callback that reads it.
    GrPlotControl(p, GRP_USERDATA | GRC_SET, 0, which, nullptr);
    GrPlotControl(p, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&benchProc));
    GrPlotControl(p, GRP_MARKERMODE | GRC_SET, GRM_NONE << 16, 0, nullptr);
    GrText name {};
    // The name record is read first, so that writing it back changes just the colour, to the red
    // the floor also uses.
    GrPlotControl(p, GRP_NAME, 0, 0, &name);
    name.colour = RGB(200, 0, 0);
    GrPlotControl(p, GRP_NAME | GRC_SET, 0, 0, &name);
    return g;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;

    // A fixed seed repeats the same noise in each run; the line draws from it first, then the
    // histogram.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    const size_t nLine = 1000000;
    g_line.x.resize(nLine);
    g_line.y.resize(nLine);
    for (size_t i = 0; i < nLine; ++i) {
        g_line.x[i] = static_cast<double>(i);
        // Four full sine periods over the million points.
        g_line.y[i] = std::sin(i * 6.2831853 / 250000.0) + noise(rng);
    }
    g_line.s = 0;
    g_line.e = static_cast<double>(nLine - 1);
    const size_t nBins = 65536;
    g_hist.y.resize(nBins);
    for (size_t i = 0; i < nBins; ++i)
        g_hist.y[i] = std::exp(-std::pow((static_cast<double>(i) - 30000.0) / 9000.0, 2)) + std::fabs(noise(rng));
    g_hist.s = 0;
    g_hist.e = static_cast<double>(nBins);

    Bitmap bm;
    const RECT rect {0, 0, kW, kH};
    HGRGRAPH line = makeGraph(GRT_LINE, 0);
    HGRGRAPH hist = makeGraph(GRT_HISTOGRAM, 1);
    GrGraphPaint(line, bm.dc, &rect, nullptr, 1); // lays out once, so the floor can use the same plot area
    int32_t pr[4];
    GrGraphControl(line, GRC_PLOTRECT, 0, 0, pr);

    // The floor's points: the same values in the same plot area, as pixels.
    auto toPixels = [&](const BenchData& d, bool bins) {
        std::vector<QPoint> pts(d.y.size());
        const double sx = (pr[2] - pr[0] + 1) / (d.e - d.s);
        // With pr[1] above pr[3] this is negative, so larger values go up: for pr[1] = 10 and
        // pr[3] = 310 it is -299 / 3, and the value 0 lands on row 161.
        const double sy = (pr[1] - pr[3] + 1) / 3.0;
        for (size_t i = 0; i < d.y.size(); ++i) {
            // A bin is placed at its centre: with s = 0 and e = 65,536, bin 0 sits at 0.5.
            const double xv = bins ? d.s + (d.e - d.s) * (2.0 * i + 1) / (2.0 * d.y.size()) : d.x[i];
            pts[i] = QPoint(pr[0] + static_cast<int>((xv - d.s) * sx), pr[3] + static_cast<int>((d.y[i] + 1.5) * sy));
        }
        return pts;
    };
    const std::vector<QPoint> linePts = toPixels(g_line, false);
    const std::vector<QPoint> histPts = toPixels(g_hist, true);
    std::vector<QRect> bars(histPts.size());
    for (size_t i = 0; i < histPts.size(); ++i) {
        // Bars meet halfway between neighbouring centres; the first starts at the plot's left
        // edge.
        const int l = i == 0 ? pr[0] : (histPts[i - 1].x() + histPts[i].x()) / 2;
        const int r = i + 1 < histPts.size() ? (histPts[i].x() + histPts[i + 1].x()) / 2 : histPts[i].x() + 1;
        // Many bins share a pixel column, where r - l is 0, so each bar is kept at least one pixel
        // wide.
        bars[i] = QRect(l, histPts[i].y(), std::max(1, r - l), pr[3] + 2 - histPts[i].y());
    }
    QImage image(kW, kH, QImage::Format_RGB32);

    auto paintOurs = [&](HGRGRAPH g) {
        GrGraphPaint(g, bm.dc, &rect, nullptr, 1);
        // Flushing inside the timed call counts any drawing still batched.
        GdiFlush();
    };
    auto floorLine = [&]() {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(QColor(200, 0, 0), 0));
        p.drawPolyline(linePts.data(), static_cast<int>(linePts.size()));
    };
    auto floorHist = [&]() {
        image.fill(Qt::white);
        QPainter p(&image);
        // Without this, each rectangle would also get an outline.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 0, 0));
        p.drawRects(bars.data(), static_cast<int>(bars.size()));
    };
    // The order fixes the indices printed below: f[0] and f[2] are the library, f[1] and f[3]
    // their floors.
    const std::vector<benchstats::Figure> f
        = benchstats::timeInTurn(rounds, {[&] { paintOurs(line); }, floorLine, [&] { paintOurs(hist); }, floorHist});

    std::printf("graph paint into a %d x %d bitmap; threads: 1 (the caller's); times in ms, median (min-max) of %d "
                "warm rounds, cold = first run\n",
        kW, kH, rounds);
    std::printf("%-34s %-24s %9s %-24s %9s %7s\n", "case", "ours", "cold", "floor (QPainter)", "cold", "ratio");
    std::printf("%-34s %-24s %9.2f %-24s %9.2f %7s\n", "line plot, 1,000,000 points", benchstats::show(f[0]).c_str(),
        f[0].cold, benchstats::show(f[1]).c_str(), f[1].cold, benchstats::ratio(f[0], f[1]).c_str());
    std::printf("%-34s %-24s %9.2f %-24s %9.2f %7s\n", "histogram, 65,536 bins", benchstats::show(f[2]).c_str(),
        f[2].cold, benchstats::show(f[3]).c_str(), f[3].cold, benchstats::ratio(f[2], f[3]).c_str());
    GrGraphDestroy(line);
    GrGraphDestroy(hist);
    return 0;
}
