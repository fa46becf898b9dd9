// planegeombench: the measurement tool's best-fit line and circle.
//
// In the same run and on one thread each:
//   - FitLine of 1,000 noisy points beside numpy's polyfit of degree 1 on
//     the same points (python3, one thread);
//   - FitCircle of 20 noisy points (the weighted mean of the circles of the
//     better half of its 1,140 point triples) and of 1,000 points (the
//     algebraic fit refined by Gauss-Newton steps), beside scikit-image's
//     CircleModel.estimate (the algebraic fit alone) on the same points.
// Each round makes `calls` fits; the figures are per fit in microseconds:
// the first round (cold) beside the median, minimum and maximum of the
// rounds, and for ours the very first call alone.
//
//   planegeombench [rounds]   (default 15)
#include "bench_stats.h"

#include "planegeom.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Job {
    const char* what;
    const char* peerWhat;
    std::vector<vtmsur::Point> points;
    int calls;
    bool line;
};

std::vector<vtmsur::Point> NoisyLine(int n, std::mt19937& random)
{
    std::normal_distribution<double> noise(0.0, 2.0);
    std::vector<vtmsur::Point> pts;
    for (int i = 0; i < n; ++i) {
        const double x = 800.0 * i / n;
        pts.push_back({vtmsur::RoundNearest(x + noise(random)), vtmsur::RoundNearest(100 + 0.6 * x + noise(random))});
    }
    return pts;
}

std::vector<vtmsur::Point> NoisyCircle(int n, std::mt19937& random)
{
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<vtmsur::Point> pts;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        pts.push_back({vtmsur::RoundNearest(512 + 200 * std::cos(t) + noise(random)),
            vtmsur::RoundNearest(384 + 200 * std::sin(t) + noise(random))});
    }
    return pts;
}

// The peers' lines "cold median min max" (ms per round), one per job.
std::string Peers(const std::string& folder, const std::vector<Job>& jobs, int rounds)
{
    std::vector<std::string> args = {std::to_string(rounds)};
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::string file = folder + "/points" + std::to_string(i) + ".txt";
        std::ofstream out(file);
        for (const vtmsur::Point& p : jobs[i].points)
            out << p.x << ' ' << p.y << '\n';
        if (!out)
            return std::string();
        args.push_back(file);
        args.push_back(std::to_string(jobs[i].calls));
        args.push_back(jobs[i].line ? "line" : "circle");
    }
    return benchstats::pythonTimed(folder + "/peers.py",
        "import numpy as np\n"
        "from skimage.measure import CircleModel\n"
        "rounds = int(sys.argv[1])\n"
        "for i in range(2, len(sys.argv), 3):\n"
        "    p = np.loadtxt(sys.argv[i])\n"
        "    calls = int(sys.argv[i + 1])\n"
        "    x, y = p[:, 0].copy(), p[:, 1].copy()\n"
        "    if sys.argv[i + 2] == 'line':\n"
        "        def step():\n"
        "            for _ in range(calls):\n"
        "                np.polyfit(x, y, 1)\n"
        "    else:\n"
        "        def step():\n"
        "            for _ in range(calls):\n"
        "                CircleModel().estimate(p)\n"
        "    timed(step, rounds)\n",
        args);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 15;
    std::mt19937 random(20261231);
    std::vector<Job> jobs = {
        {"FitLine, 1,000 points", "numpy polyfit(x, y, 1), same points", NoisyLine(1000, random), 2000, true},
        {"FitCircle, 20 points (1,140 triples)", "scikit-image CircleModel.estimate, same points",
            NoisyCircle(20, random), 200, false},
        {"FitCircle, 1,000 points (least squares)", "scikit-image CircleModel.estimate, same points",
            NoisyCircle(1000, random), 200, false},
    };

    // One fit of a job; the sum of what it found keeps it from being dropped.
    const auto fit = [](const Job& job) {
        double a = 0, b = 0, r = 0;
        if (job.line)
            vtmsur::FitLine(job.points, a, b);
        else
            vtmsur::FitCircle(job.points, a, b, r);
        return a + b + r;
    };
    // The very first call of each, before anything else warmed the caches.
    double sink = 0;
    std::vector<double> first;
    for (const Job& job : jobs)
        first.push_back(benchstats::msOf([&] { sink += fit(job); }));
    std::vector<std::function<void()>> bodies;
    for (const Job& job : jobs)
        bodies.push_back([&sink, &job, &fit] {
            for (int c = 0; c < job.calls; ++c)
                sink += fit(job);
        });
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds, bodies);
    benchstats::g_sink = static_cast<uint64_t>(std::isfinite(sink) ? 1 : 0);

    char folderTemplate[] = "/tmp/planegeombench-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    std::string peer;
    if (folder) {
        peer = Peers(folder, jobs, rounds);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::istringstream lines(peer);
    std::vector<std::vector<double>> peers;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<double> n(4);
        if (words >> n[0] >> n[1] >> n[2] >> n[3])
            peers.push_back(n);
    }

    std::printf("planegeombench: %d rounds, one thread each, load %.2f\n", rounds, benchstats::loadAverage());
    std::printf("  %-50s %s\n", "", "us per fit: cold / median (min-max)");
    for (size_t i = 0; i < jobs.size(); ++i) {
        const double per = 1000.0 / jobs[i].calls;
        const benchstats::Figure& f = figures[i];
        std::printf("  %-50s %.2f / %.2f (%.2f-%.2f), first call %.2f\n", jobs[i].what, f.cold * per, f.median * per,
            f.min * per, f.max * per, first[i] * 1000);
        if (peers.size() == jobs.size()) {
            const std::vector<double>& n = peers[i];
            std::printf(
                "  %-50s %.2f / %.2f (%.2f-%.2f)\n", jobs[i].peerWhat, n[0] * per, n[1] * per, n[2] * per, n[3] * per);
            std::printf("  %-50s %.3fx%s\n", "  ours / that (medians)", f.median / std::max(1e-12, n[1]),
                jobs[i].line ? "  (at most 1x)" : "");
        }
    }
    if (peers.size() != jobs.size())
        std::printf("  %-50s %s\n", "numpy / scikit-image", "not run (python3 with numpy and scikit-image is missing)");
    return 0;
}
