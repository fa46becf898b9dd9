// blbbench: counting a 4096 x 4096 8-bit image with about 18,000 objects
// into an object set (threshold, 8-connected labelling, area and box of
// every object) beside OpenCV's connectedComponentsWithStats on the
// thresholded image (labels, area, box, centroid), and all 56 measurements
// of those objects; for information, filling holes, splitting and
// smoothing those objects (each after a fresh count).  Both labellings run with their default threads; the
// benchmark checks that they find the same number of objects with the same
// areas before it times anything.
//
//   blbbench [rounds]   median, min and max of `rounds` (default 9)
#include "bench_stats.h"
#include "opxblb.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kSize = 4096;
constexpr int kCell = 30; // one object a cell: 136 x 136 = 18,496 cells

// Ellipses of radius 3..12 and aspect up to 1.6, one in each cell, on a noisy
// background below the range.
CORIMG makeImage(cv::Mat& binary)
{
    const CORIMG img = CorImgCreate(kSize, kSize, IMC_GRAY, 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    std::mt19937 rng(5);
    for (int y = 0; y < kSize; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(a, y));
        for (int x = 0; x < kSize; ++x)
            row[x] = uint8_t(rng() % 100);
    }
    const int cells = kSize / kCell;
    for (int cy = 0; cy < cells; ++cy)
        for (int cx = 0; cx < cells; ++cx) {
            const double r = 3 + rng() % 10;
            const double ox = cx * kCell + 14 + int(rng() % 3) - 1, oy = cy * kCell + 14 + int(rng() % 3) - 1;
            const double ax = 0.7 + (rng() % 60) / 100.0;
            for (int y = int(oy - r - 1); y <= int(oy + r + 1); ++y) {
                auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(a, y));
                for (int x = int(ox - r - 1); x <= int(ox + r + 1); ++x) {
                    const double dx = (x - ox) * ax, dy = y - oy;
                    if (dx * dx + dy * dy <= r * r)
                        row[x] = uint8_t(150 + rng() % 100);
                }
            }
        }
    binary.create(kSize, kSize, CV_8U);
    for (int y = 0; y < kSize; ++y) {
        const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(a, y));
        for (int x = 0; x < kSize; ++x)
            binary.at<uint8_t>(y, x) = row[x] >= 128 ? 255 : 0;
    }
    CorImgCloseArea(a);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    cv::Mat binary;
    const CORIMG img = makeImage(binary);
    CORAREA area = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const OpxBlbSet set = OpxBlbCreateSet();
    double range[2] = {128, 255};
    OpxBlbParam(set, 13, 0, 0, range);
    OpxBlbParam(set, 21, 1, 0, nullptr);

    // Same objects first.
    cv::Mat labels, stats, centroids;
    const int theirs = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S) - 1;
    if (OpxBlbCount(area, set, 0) != 0) {
        std::fprintf(stderr, "blbbench: the count failed\n");
        return 1;
    }
    const LONG ours = OpxBlbObjectCount(set);
    std::vector<LONG> a(static_cast<size_t>(ours));
    OpxBlbGetObjectData(set, 0, 0, ours - 1, a.data());
    std::vector<int> oursAreas(a.begin(), a.end()), theirAreas;
    for (int i = 1; i <= theirs; ++i)
        theirAreas.push_back(stats.at<int>(i, cv::CC_STAT_AREA));
    std::sort(oursAreas.begin(), oursAreas.end());
    std::sort(theirAreas.begin(), theirAreas.end());
    const bool same = ours == theirs && oursAreas == theirAreas;
    std::printf("objects: ours %ld, OpenCV %d; same count and areas: %s\n", long(ours), theirs, same ? "yes" : "NO");
    if (!same)
        return 1;

    WORD all[OPXBLB_MEAS_COUNT];
    for (auto& f : all)
        f = 1;
    OpxBlbParam(set, 1, -1, 0, all);
    const auto f = benchstats::timeInTurn(rounds,
        {[&] { OpxBlbCount(area, set, 0); },
            [&] { cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S); },
            [&] { OpxBlbAttachImage(set, img, nullptr); }, [&] { OpxBlbFillHoles(set); },
            [&] { OpxBlbAutoSplit(set, nullptr); }, [&] { OpxBlbSmooth(set, 1); }},
        {nullptr, nullptr, nullptr, [&] { OpxBlbCount(area, set, 0); }, [&] { OpxBlbCount(area, set, 0); },
            [&] { OpxBlbCount(area, set, 0); }});
    std::printf("4096 x 4096, %ld objects, %d rounds, %d threads (cv %d); ms median (min-max)\n", long(ours), rounds,
        std::max(1, int(std::thread::hardware_concurrency() > 8 ? 8 : std::thread::hardware_concurrency())),
        cv::getNumThreads());
    std::printf("  %-44s %s\n", "OpxBlbCount (threshold + label + area/box)", benchstats::show(f[0]).c_str());
    std::printf("  %-44s %s\n", "cv::connectedComponentsWithStats (binary)", benchstats::show(f[1]).c_str());
    std::printf("  %-44s %s\n", "  ratio ours / OpenCV", benchstats::ratio(f[0], f[1]).c_str());
    std::printf("  %-44s %s\n", "OpxBlbAttachImage, all 56 measurements", benchstats::show(f[2]).c_str());
    std::printf("  %-44s %s\n", "OpxBlbFillHoles", benchstats::show(f[3]).c_str());
    std::printf("  %-44s %s\n", "OpxBlbAutoSplit", benchstats::show(f[4]).c_str());
    std::printf("  %-44s %s\n", "OpxBlbSmooth 1", benchstats::show(f[5]).c_str());
    OpxBlbFreeSet(set);
    CorImgCloseArea(area);
    CorImgFree(img);
    return 0;
}
