// clprbench: the caliper's evaluation of many samplers.
//
// 1,000 line samplers of 500 pixels at random places and angles on a
// 4096 x 4096 16-bit image, in the same run and on one thread each:
//   - the caliper: each sampler's path built, its profile read, smoothed
//     (39 taps), differentiated twice and its rising edges found
//     (BuildPath, ReadProfile, FindEdges);
//   - the reading step alone: the same paths' pixels read at their
//     truncated points into profiles, nothing else (the floor);
//   - numpy/scipy (python3, one thread), vectorised over the samplers: the
//     points, the readings by fancy indexing, scipy.ndimage.correlate1d
//     with the same taps (mirrored ends), the two derivatives by slicing
//     and the rising edges' zero crossings by masks.
// The first run (cold) beside the median, minimum and maximum of the rounds.
//
//   clprbench [rounds]   (default 9)
#include "bench_stats.h"

#include "caliper.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kSize = 4096;
constexpr int kSamplers = 1000;
constexpr float kLength = 500;

struct Line {
    clpr::PointF a, b;
};

// numpy's line "cold median min max" in ms, or empty.
std::string numpyEvaluation(const std::string& folder, const std::string& image, const std::string& lines, int rounds)
{
    return benchstats::pythonTimed(folder + "/caliper.py",
        "import numpy as np\n"
        "from scipy.ndimage import correlate1d\n"
        "img = np.fromfile(sys.argv[1], dtype=np.uint16).reshape(4096, 4096)\n"
        "lines = np.fromfile(sys.argv[2], dtype=np.float32).reshape(-1, 4)\n"
        "rounds = int(sys.argv[3])\n"
        "taps = 39\n"
        "h = taps // 2\n"
        "k = np.exp(-((2.0 * np.abs(np.arange(taps) - h) / (h + 1)) ** 2))\n"
        "k /= k.sum()\n"
        "a = lines[:, 0:2].astype(np.float64)\n"
        "d = (lines[:, 2:4] - lines[:, 0:2]).astype(np.float64)\n"
        "length = np.sqrt((d * d).sum(1))\n"
        "count = int(length.min()) + 1\n"
        "u = d / length[:, None]\n"
        "steps = np.arange(count, dtype=np.float64)\n"
        "def evaluate():\n"
        "    xs = (a[:, 0:1] + u[:, 0:1] * steps).astype(np.float32)\n"
        "    ys = (a[:, 1:2] + u[:, 1:2] * steps).astype(np.float32)\n"
        "    inside = (xs >= 0) & (ys >= 0) & (xs < 4096) & (ys < 4096)\n"
        "    xi = np.where(inside, xs, 0).astype(np.intp)\n"
        "    yi = np.where(inside, ys, 0).astype(np.intp)\n"
        "    p = np.where(inside, img[yi, xi], 0).astype(np.float64)\n"
        "    p = correlate1d(p, k, axis=1, mode='mirror')\n"
        "    d1 = np.empty_like(p); d1[:, 1:-1] = (p[:, 2:] - p[:, :-2]) / 3.0\n"
        "    d1[:, 0] = d1[:, 1]; d1[:, -1] = d1[:, -2]\n"
        "    d2 = np.empty_like(d1); d2[:, 1:-1] = (d1[:, 2:] - d1[:, :-2]) / 3.0\n"
        "    d2[:, 0] = d2[:, 1]; d2[:, -1] = d2[:, -2]\n"
        "    s = np.sign(d2)\n"
        "    cross = (s[:, :-1] != s[:, 1:]) & (s[:, 1:] != 0)\n"
        "    r, i = np.nonzero(cross)\n"
        "    v0 = np.abs(d2[r, i]); v1 = np.abs(d2[r, i + 1])\n"
        "    pos = i + v0 / (v0 + v1)\n"
        "    lo = pos.astype(np.intp)\n"
        "    slope = d1[r, lo] + (d1[r, np.minimum(lo + 1, count - 1)] - d1[r, lo]) * (pos - lo)\n"
        "    keep = slope > 65535 / 255\n"
        "    return r[keep], pos[keep]\n"
        "timed(evaluate, rounds)\n",
        {image, lines, std::to_string(rounds)});
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;

    // The image: broad smooth bands with noise, so that edges exist.
    std::mt19937_64 random(20260511);
    std::normal_distribution<double> noise(0, 400);
    std::vector<uint16_t> pixels(static_cast<size_t>(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double v = 30000 + 20000 * std::sin(x / 37.0) * std::cos(y / 53.0) + noise(random);
            pixels[static_cast<size_t>(y) * kSize + x] = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
        }
    std::uniform_real_distribution<float> place(0, kSize - 1), turn(0, 6.2831853f);
    std::vector<Line> lines;
    while (static_cast<int>(lines.size()) < kSamplers) {
        const clpr::PointF a {std::floor(place(random)), std::floor(place(random))};
        const float angle = turn(random);
        const clpr::PointF b {std::floor(a.x + kLength * std::cos(angle)), std::floor(a.y + kLength * std::sin(angle))};
        if (b.x >= 0 && b.y >= 0 && b.x < kSize && b.y < kSize && std::hypot(b.x - a.x, b.y - a.y) >= kLength)
            lines.push_back({a, b});
    }

    clpr::ImageView view;
    view.width = view.height = kSize;
    view.pixels = pixels.data();
    view.type = 6;
    view.rowBytes = kSize * 2;
    view.range = {0, 65535};
    clpr::CaliperTaskData task;
    task.smoothing = 39;
    clpr::EdgeDetector rising;
    rising.kind = clpr::kDerivative;
    rising.styleOrLevel = clpr::kRising;
    clpr::CaliperImageState state;
    std::vector<clpr::Sampler*> samplers;
    for (size_t i = 0; i < lines.size(); ++i)
        samplers.push_back(&state.addSampler(nullptr, nullptr, clpr::kToolLine, "L"));

    size_t edges = 0;
    std::vector<std::vector<double>> floorProfiles(lines.size());
    const std::vector<std::function<void()>> bodies {
        [&] {
            edges = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                clpr::Sampler& s = *samplers[i];
                clpr::BuildPath(s, {lines[i].a, lines[i].b}, false);
                clpr::ReadProfile(s, view, task);
                edges += clpr::FindEdges(s, rising, 0).size();
            }
        },
        [&] {
            // The same readings straight from the pixels along the paths.
            uint64_t sum = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::vector<clpr::PointF>& path = samplers[i]->path;
                std::vector<double>& p = floorProfiles[i];
                p.resize(path.size());
                for (size_t v = 0; v < path.size(); ++v) {
                    const float x = path[v].x, y = path[v].y;
                    p[v] = (x >= 0 && y >= 0 && x < kSize && y < kSize)
                        ? pixels[static_cast<size_t>(static_cast<int>(y)) * kSize + static_cast<size_t>(x)]
                        : 0.0;
                }
                sum += static_cast<uint64_t>(p.back());
            }
            benchstats::g_sink = sum;
        },
    };
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds, bodies);

    // numpy on the same image and lines.
    char folderName[] = "/tmp/clprbench-XXXXXX";
    std::string peer;
    if (const char* folder = mkdtemp(folderName)) {
        const std::string image = std::string(folder) + "/image.u16", coords = std::string(folder) + "/lines.f32";
        std::FILE* out = std::fopen(image.c_str(), "wb");
        bool written = out && std::fwrite(pixels.data(), 2, pixels.size(), out) == pixels.size();
        if (out)
            written = std::fclose(out) == 0 && written;
        std::FILE* out2 = std::fopen(coords.c_str(), "wb");
        for (const Line& l : lines) {
            const float v[4] = {l.a.x, l.a.y, l.b.x, l.b.y};
            written = out2 && std::fwrite(v, sizeof v, 1, out2) == 1 && written;
        }
        if (out2)
            written = std::fclose(out2) == 0 && written;
        if (written)
            peer = numpyEvaluation(folder, image, coords, rounds);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::printf("clprbench: %d line samplers of %.0f px on a %d x %d 16-bit image, 39 taps, %d rounds, one thread "
                "each, load %.2f, %zu rising edges\n",
        kSamplers, kLength, kSize, kSize, rounds, benchstats::loadAverage(), edges);
    std::printf("  %-58s %s\n", "", "ms cold / median (min-max)");
    std::printf("  %-58s %.2f / %s\n", "caliper: path, profile, smoothing, derivatives, edges", figures[0].cold,
        benchstats::show(figures[0]).c_str());
    std::printf("  %-58s %.2f / %s\n", "reading step alone: pixels at the paths' points", figures[1].cold,
        benchstats::show(figures[1]).c_str());
    std::printf("  %-58s %s  (at most 1.3x)\n", "  caliper / reading step (medians)",
        benchstats::ratio(figures[0], figures[1]).c_str());
    std::istringstream words(peer);
    std::vector<double> n(4);
    if (words >> n[0] >> n[1] >> n[2] >> n[3]) {
        std::printf("  %-58s %.2f / %.2f (%.2f-%.2f)\n", "numpy/scipy, vectorised over the samplers (same steps)", n[0],
            n[1], n[2], n[3]);
        std::printf(
            "  %-58s %.2fx  (at most 1x)\n", "  caliper / numpy (medians)", figures[0].median / std::max(1e-9, n[1]));
    } else {
        std::printf("  %-58s %s\n", "numpy/scipy", "not run (python3 with numpy and scipy is missing)");
    }
    return 0;
}
