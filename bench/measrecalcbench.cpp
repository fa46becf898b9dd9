// measrecalcbench: recomputing 10,000 measurement features after the
// image's calibration changed.
//
// In the same run and on one thread each:
//   - ours: a document of 2,500 lines, 2,500 rectangles, 2,500 circles and
//     2,500 eight-point polygons; each round gives it another spatial
//     calibration (pixel sizes and origin) and recomputes every feature
//     (MeasurementDocument::RecalculateAll) and the statistics;
//   - numpy: the same formulas over arrays of the same points (lengths and
//     angles of the lines, areas and perimeters of the rectangles, of the
//     circles' calibrated ellipses and of the polygons, the centres and the
//     end points), with the same calibrations.
// The figures are per recalculation in milliseconds: the first round
// (cold) beside the median, minimum and maximum of the rounds.  Target:
// under 50 ms and at most 2x numpy.
//
//   measrecalcbench [rounds]   (default 15)
#include "bench_stats.h"

#include "measfeatures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Count per kind, so the four kinds give 4 x 2,500 = 10,000 features. It is also the number of
// rows in the file numpy reads, which keeps both sides on the same amount of work.
constexpr int kEach = 2500;

// Each round number gives a different calibration: round 1 has scales 0.51 and 1.02 and origin (1,
// 2), round 10 has 0.6 and 1.2 and origin (10, 20). The y scale stays twice the x scale, so a
// circle in pixels becomes an ellipse in units. The Python step below repeats these formulas, so a
// change here has to be made there too.
vtmsur::Calibration calibrationOf(int round)
{
    vtmsur::Calibration c;
    c.scaleX = 0.5 + 0.01 * round;
    c.scaleY = 1.0 + 0.02 * round;
    c.originX = round;
    c.originY = 2 * round;
    c.unit = "um";
    return c;
}

} // namespace

// Times the document first, then writes the same points to a scratch file for numpy. A missing
// peer only drops the comparison: the exit code is still 0.
int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 2 rounds.
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 15;
    // The fixed seed makes repeated runs of one build measure the same shapes.
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> coordinate(0, 2000);
    std::uniform_int_distribution<int> size(5, 200);

    vtmsur::MeasurementDocument doc;
    std::vector<std::vector<vtmsur::Point>> lines, rects, circles, polygons;
    for (int i = 0; i < kEach; ++i) {
        lines.push_back({{coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)}});
        const vtmsur::Point a {coordinate(random), coordinate(random)};
        // The sides are 5 to 200 pixels, so no rectangle is empty.
        rects.push_back({a, {a.x + size(random), a.y + size(random)}});
        const int r = size(random);
        const vtmsur::Point c {coordinate(random), coordinate(random)};
        // A circle is held as the corners of its bounding box: centre (100, 100) with radius 5
        // gives (95, 95) and (105, 105). Corners may be negative when the centre lies near 0.
        circles.push_back({{c.x - r, c.y - r}, {c.x + r, c.y + r}});
        std::vector<vtmsur::Point> poly;
        const vtmsur::Point p {coordinate(random), coordinate(random)};
        // The corners go round p in steps of 45 degrees, each at its own radius of 5 to 200. Going
        // round in order keeps the outline from crossing itself, so the cross-product sum in the
        // Python step gives its area.
        for (int k = 0; k < 8; ++k) {
            const double t = k * 2 * 3.14159265358979 / 8;
            const int radius = size(random);
            poly.push_back(
                {p.x + static_cast<int>(radius * std::cos(t)), p.y + static_cast<int>(radius * std::sin(t))});
        }
        polygons.push_back(poly);
    }
    // The kinds are added in turn, so neighbouring features differ in kind. The point vectors stay
    // in use afterwards as the source of numpy's file.
    for (int i = 0; i < kEach; ++i) {
        doc.Add(vtmsur::kKindLine, lines[static_cast<size_t>(i)]);
        doc.Add(vtmsur::kKindRect, rects[static_cast<size_t>(i)]);
        doc.Add(vtmsur::kKindCircle, circles[static_cast<size_t>(i)]);
        doc.Add(vtmsur::kKindPolygon, polygons[static_cast<size_t>(i)], {}, 0, true);
    }

    int round = 0;
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds, {[&] {
        // The counter lives outside the lambda and rises before use, so every call, from 1 on,
        // sets a calibration unlike the one before. It must be set before the recalculation, and
        // the statistics come last because they sum up the recomputed values.
        doc.SetCalibration(calibrationOf(++round));
        doc.RecalculateAll(true);
        doc.ComputeStatistics();
    }});
    // Reading a result into the sink keeps the timed work observable.
    benchstats::g_sink = static_cast<uint64_t>(doc.Statistics().sum[vtmsur::MDATA_LEN] > 0 ? 1 : 0);

    // mkdtemp writes the folder's final name into this array, so it cannot be a string literal. On
    // failure it returns null, peer stays empty and the numpy row says it was not run.
    char folderTemplate[] = "/tmp/measrecalcbench-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    std::string peer;
    if (folder) {
        const std::string file = std::string(folder) + "/features.txt";
        std::ofstream out(file);
        // One row holds 28 numbers: 4 for the line, 4 for the rectangle, 4 for the circle and 16
        // for the polygon. The column slices in the script (0:4, 4:8, 8:12, 12:28) depend on this
        // order.
        for (int i = 0; i < kEach; ++i) {
            for (const auto* group : {&lines, &rects, &circles})
                for (const vtmsur::Point& q : (*group)[static_cast<size_t>(i)])
                    out << q.x << ' ' << q.y << ' ';
            for (const vtmsur::Point& q : polygons[static_cast<size_t>(i)])
                out << q.x << ' ' << q.y << ' ';
            out << '\n';
        }
        // Closing flushes the buffered rows before the Python process opens the file.
        out.close();
        peer = benchstats::pythonTimed(std::string(folder) + "/peer.py",
            "import numpy as np\n"
            "rounds = int(sys.argv[1])\n"
            "d = np.loadtxt(sys.argv[2])\n"
            "L, R, C, P = d[:, 0:4], d[:, 4:8], d[:, 8:12], d[:, 12:28].reshape(-1, 8, 2)\n"
            "state = {'round': 0}\n"
            "def step():\n"
            "    state['round'] += 1\n"
            "    k = state['round']\n"
            "    sx, sy, ox, oy = 0.5 + 0.01 * k, 1.0 + 0.02 * k, k, 2 * k\n"
            "    lx0, ly0, lx1, ly1 = (L[:, 0] - ox) * sx, (L[:, 1] - oy) * sy, (L[:, 2] - ox) * sx, (L[:, 3] - oy) * "
            "sy\n"
            "    length = np.hypot(lx1 - lx0, ly1 - ly0)\n"
            "    angle = np.degrees(np.arctan2(lx1 - lx0, -(ly1 - ly0))) % 360\n"
            "    lcx, lcy = (lx0 + lx1) / 2, (ly0 + ly1) / 2\n"
            "    w, h = np.abs(R[:, 2] - R[:, 0]) * sx, np.abs(R[:, 3] - R[:, 1]) * sy\n"
            "    rarea, rper = w * h, 2 * (w + h)\n"
            "    rcx, rcy = ((R[:, 0] + R[:, 2]) / 2 - ox) * sx, ((R[:, 1] + R[:, 3]) / 2 - oy) * sy\n"
            "    a, b = np.abs(C[:, 2] - C[:, 0]) / 2 * sx, np.abs(C[:, 3] - C[:, 1]) / 2 * sy\n"
            "    carea = np.pi * a * b\n"
            "    hh = ((a - b) / (a + b)) ** 2\n"
            "    cper = np.pi * (a + b) * (1 + 3 * hh / (10 + np.sqrt(4 - 3 * hh)))\n"
            "    px, py = (P[:, :, 0] - ox) * sx, (P[:, :, 1] - oy) * sy\n"
            "    qx, qy = np.roll(px, -1, axis=1), np.roll(py, -1, axis=1)\n"
            "    parea = np.abs(np.sum(px * qy - qx * py, axis=1)) / 2\n"
            "    pper = np.sum(np.hypot(qx - px, qy - py), axis=1)\n"
            "    pcx, pcy = px.mean(axis=1), py.mean(axis=1)\n"
            "    for v in (length, angle, rarea, rper, carea, cper, parea, pper):\n"
            "        v.min(), v.max(), v.mean(), v.std(), v.sum()\n"
            "timed(step, rounds)\n",
            {std::to_string(rounds), file});
        // With an error code, a failed cleanup does not throw and the figures are still printed.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::istringstream words(peer);
    double n[4] = {0, 0, 0, 0};
    // All four numbers must parse, in the order cold, median, minimum, maximum. Empty or partial
    // output counts as no peer.
    const bool peered = static_cast<bool>(words >> n[0] >> n[1] >> n[2] >> n[3]);

    const benchstats::Figure& f = figures[0];
    std::printf("measrecalcbench: %d rounds, one thread each, load %.2f\n", rounds, benchstats::loadAverage());
    std::printf("  %-52s %s\n", "", "ms per recalculation: cold / median (min-max)");
    std::printf("  %-52s %.2f / %.2f (%.2f-%.2f)  (target under 50)\n", "10,000 features after a calibration change",
        f.cold, f.median, f.min, f.max);
    if (peered) {
        std::printf(
            "  %-52s %.2f / %.2f (%.2f-%.2f)\n", "numpy, the same formulas over arrays", n[0], n[1], n[2], n[3]);
        // The lower bound keeps a median of zero from dividing by zero.
        std::printf("  %-52s %.3fx  (at most 2x)\n", "  ours / numpy (medians)", f.median / std::max(1e-12, n[1]));
    } else {
        std::printf("  %-52s %s\n", "numpy", "not run (python3 with numpy is missing)");
    }
    return 0;
}
