// profbench: a line profile and an 11-row band profile of a 4096 x 4096
// 16-bit image of random levels, three ways in the same run, each on one
// thread:
//   - the profile's computation (ComputeProfile, then ComputeProfileStats:
//     area, sampling, positions, statistics and range statistics);
//   - the histogram library's calls alone on the same path (the area opened,
//     OpxHstLineProfile once or once a row, the rows summed, OpxHstArrayStats,
//     the area closed): the floor;
//   - scikit-image's measure.profile_line (order 0, the same width; python3,
//     one thread) on the same image: the peer.
// Cases: a horizontal line of 4096 samples, a horizontal band of 11 rows
// and 4096 samples (both the same pixels for all three), and a diagonal
// line from (0, 0) to (4095, 4095), where profile_line takes 5793 samples
// at unit steps along the line for our 4096 pixels.  The first run (cold:
// pages and caches not yet warm) beside the median, minimum and maximum of
// the rounds.
//
//   profbench [rounds]   (default 21)
#include "bench_setup.h"
#include "bench_stats.h"

#include "corimg.h"
#include "opxhst.h"
#include "profile.h"
#include "vtimg/threadpool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 4096;

struct Case {
    const char* name;
    RECT path;
    vtprof::ThickType thick;
    int width; // rows of the band, 1 for a line
};

const Case kCases[] = {
    {"line of 4096 samples", {0, 2048, 4095, 2048}, vtprof::ThickType::Normal, 1},
    {"band of 11 rows, 4096 samples", {0, 2043, 4095, 2053}, vtprof::ThickType::Horizontal, 11},
    {"diagonal line (0,0)-(4095,4095)", {0, 0, 4095, 4095}, vtprof::ThickType::Normal, 1},
};

// The histogram library alone on the case's path: what the computation
// must at least call.
struct Floor {
    CORIMG image;
    const Case& c;
    std::vector<double> values, sums;
    double five[5] = {};

    bool run()
    {
        const RECT r {std::min(c.path.left, c.path.right), std::min(c.path.top, c.path.bottom),
            std::max(c.path.left, c.path.right), std::max(c.path.top, c.path.bottom)};
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &r);
        if (!area)
            return false;
        bool good = true;
        if (c.width == 1) {
            const RECT line {c.path.left - r.left, c.path.top - r.top, c.path.right - r.left, c.path.bottom - r.top};
            const int n = OpxHstLineProfileLength(area, &line);
            values.resize(size_t(n));
            good = OpxHstLineProfile(area, &line, values.data(), 0) == 0;
        } else {
            const int n = r.right - r.left + 1;
            values.resize(size_t(n));
            sums.assign(size_t(n), 0.0);
            for (LONG y = 0; y <= r.bottom - r.top && good; ++y) {
                const RECT row {0, y, r.right - r.left, y};
                good = OpxHstLineProfile(area, &row, values.data(), 0) == 0;
                for (size_t i = 0; i < values.size(); ++i)
                    sums[i] += values[i];
            }
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = sums[i] / c.width;
        }
        OpxHstArrayStats(values.data(), int(values.size()), five);
        CorImgCloseArea(area);
        benchstats::g_sink = benchstats::g_sink + uint64_t(five[0]);
        return good;
    }
};

// profile_line's figures "cold median min max" in ms, or empty.
std::string profileLine(const std::string& pixels, const Case& c, int rounds, const std::string& folder)
{
    return benchstats::pythonTimed(folder + "profile_line.py",
        "import numpy as np\n"
        "from skimage import measure\n"
        "side = int(sys.argv[2])\n"
        "img = np.fromfile(sys.argv[1], dtype=np.uint16).reshape(side, side)\n"
        "src = (int(sys.argv[4]), int(sys.argv[3]))\n"
        "dst = (int(sys.argv[6]), int(sys.argv[5]))\n"
        "w = int(sys.argv[7])\n"
        "timed(lambda: measure.profile_line(img, src, dst, linewidth=w, order=0, mode='constant'), "
        "int(sys.argv[8]))\n",
        {pixels, std::to_string(kSide), std::to_string(c.path.left), std::to_string(c.path.top),
            std::to_string(c.path.right), std::to_string(c.path.bottom), std::to_string(c.width),
            std::to_string(rounds)});
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 21;
    vtimg::setPoolThreads(1);
    benchkit::PrivateRoot root;
    if (root.root.empty()) {
        std::fprintf(stderr, "profbench: no private folder\n");
        return 1;
    }
    std::vector<uint16_t> pixels;
    const CORIMG image = benchkit::randomImage16(kSide, 27, pixels);
    if (image < 0) {
        std::fprintf(stderr, "profbench: no image\n");
        return 1;
    }
    const std::string data = root.root + "/pixels16.bin";
    benchkit::writeSamples(data, pixels);

    const double load = benchstats::loadAverage();
    std::printf("profbench: 4096 x 4096 16-bit, %d rounds, one thread each (pool threads %d), load %.2f\n", rounds,
        vtimg::poolThreads(), load);
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");
    for (const Case& c : kCases) {
        vtprof::ProfileRecord rec;
        rec.thickType = c.thick;
        RECT path = c.path;
        if (vtprof::SetProfileImage(rec, image) != vtprof::ProfileFault::None
            || vtprof::SetProfilePath(rec, path) != vtprof::ProfileFault::None) {
            std::fprintf(stderr, "profbench: the path of the %s is refused\n", c.name);
            return 1;
        }
        Floor floor {image, c, {}, {}};
        bool good = true;
        const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
            {[&] {
                 good = good && vtprof::ComputeProfile(rec) == vtprof::ProfileFault::None;
                 vtprof::ComputeProfileStats(rec);
             },
                [&] { good = good && floor.run(); }});
        if (!good) {
            std::fprintf(stderr, "profbench: sampling the %s failed\n", c.name);
            return 1;
        }
        std::printf("%s (%d samples)\n", c.name, rec.sampleCount);
        std::printf("  %-52s %.3f / %s\n", "ComputeProfile + ComputeProfileStats", figures[0].cold,
            benchstats::show(figures[0], 3).c_str());
        std::printf(
            "  %-52s %.3f / %s\n", "OPXHST32 calls alone", figures[1].cold, benchstats::show(figures[1], 3).c_str());
        std::printf("  %-52s %s  (at most 1.3x)\n", "profile / OPXHST32 calls (medians)",
            benchstats::ratio(figures[0], figures[1]).c_str());
        const std::string peer = profileLine(data, c, rounds, root.root + "/");
        double n[4] = {};
        if (std::sscanf(peer.c_str(), "%lf %lf %lf %lf", &n[0], &n[1], &n[2], &n[3]) == 4) {
            std::printf(
                "  %-52s %.3f / %.3f (%.3f-%.3f)\n", "skimage measure.profile_line (order 0)", n[0], n[1], n[2], n[3]);
            std::printf("  %-52s %.4fx  (at most 1x)\n", "profile / scikit-image (medians)",
                figures[0].median / std::max(1e-9, n[1]));
        } else {
            std::printf(
                "  %-52s %s\n", "skimage measure.profile_line", "not run (python3 with scikit-image is missing)");
        }
    }
    CorImgFree(image);
    return 0;
}
