// blbbench: counting a 4096 x 4096 8-bit image with about 18,000 objects
// into an object set (threshold, 8-connected labelling, area and box of
// every object) beside OpenCV's connectedComponentsWithStats on the
// thresholded image (labels, area, box, centroid), and all 56 measurements
// of those objects; for information, filling holes, splitting and
// smoothing those objects (each after a fresh count).  The benchmark checks
// that both labellings find the same number of objects with the same areas
// before it times anything.
//
// Every figure is given at one thread and at the machine's threads (the
// image libraries' pool and OpenCV set to the same count).  Warm rows count
// and measure into a set that held the same objects before; cold rows into
// a new set made (untimed) before each round; the first count and the first
// measurement of the process are shown once, as they ran.  The pool wakes
// helpers only for idle processors; one more row measures with every helper
// woken whatever the machine's load.
//
//   blbbench [rounds]   median, min and max of `rounds` (default 9)
#include "bench_stats.h"
#include "blob_bench_image.h"
#include "opxblb.h"
#include "vtimg/threadpool.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using blobbench::kSize;

// The shared image, and the same pixels thresholded at 128 for OpenCV.
CORIMG makeImage(cv::Mat& binary)
{
    const std::vector<uint8_t> px = blobbench::ellipsePixels();
    binary.create(kSize, kSize, CV_8U);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            binary.at<uint8_t>(y, x) = px[size_t(y) * kSize + size_t(x)] >= 128 ? 255 : 0;
    return blobbench::imageOf(px);
}

// A set counting `range` with 8-connectivity.
OpxBlbSet newSet()
{
    const OpxBlbSet set = OpxBlbCreateSet();
    double range[2] = {128, 255};
    OpxBlbParam(set, 13, 0, 0, range);
    OpxBlbParam(set, 21, 1, 0, nullptr);
    WORD all[OPXBLB_MEAS_COUNT];
    for (auto& f : all)
        f = 1;
    OpxBlbParam(set, 1, -1, 0, all);
    return set;
}

void row(const char* name, int threads, const benchstats::Figure& f)
{
    std::printf("  %-46s %2d  %s\n", name, threads, benchstats::show(f).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int machine = vtimg::poolThreads();
    cv::Mat binary;
    const CORIMG img = makeImage(binary);
    CORAREA area = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);

    // The first count and measurement of the process, into a new set.
    const OpxBlbSet set = newSet();
    const double firstCount = benchstats::msOf([&] { OpxBlbCount(area, set, 0); });
    const double firstMeasure = benchstats::msOf([&] { OpxBlbAttachImage(set, img, nullptr); });

    // Same objects.
    cv::Mat labels, stats, centroids;
    const int theirs = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S) - 1;
    const LONG ours = OpxBlbObjectCount(set);
    if (ours <= 0) {
        std::fprintf(stderr, "blbbench: the count failed\n");
        return 1;
    }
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

    std::printf("4096 x 4096, %ld objects, %d rounds; machine's threads %d; ms median (min-max)\n", long(ours), rounds,
        machine);
    std::printf("  %-46s %s\n", "first count of the process (new set)",
        benchstats::show({firstCount, firstCount, firstCount}).c_str());
    std::printf("  %-46s %s\n", "first 56 measurements of the process",
        benchstats::show({firstMeasure, firstMeasure, firstMeasure}).c_str());
    std::printf("  %-46s %s  %s\n", "", "threads", "");

    OpxBlbSet fresh = -1;
    auto renew = [&] {
        if (fresh > 0)
            OpxBlbFreeSet(fresh);
        fresh = newSet();
    };
    auto renewCounted = [&] {
        renew();
        OpxBlbCount(area, fresh, 0);
    };
    for (int threads : {1, machine}) {
        vtimg::setPoolThreads(threads);
        cv::setNumThreads(threads);
        const auto f = benchstats::timeInTurn(rounds,
            {[&] { OpxBlbCount(area, set, 0); }, [&] { OpxBlbCount(area, fresh, 0); },
                [&] { cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S); },
                [&] { OpxBlbAttachImage(set, img, nullptr); }, [&] { OpxBlbAttachImage(fresh, img, nullptr); }},
            {nullptr, renew, nullptr, nullptr, renewCounted});
        row("OpxBlbCount, warm (reused set)", threads, f[0]);
        row("OpxBlbCount, cold (new set)", threads, f[1]);
        row("cv::connectedComponentsWithStats (binary)", cv::getNumThreads(), f[2]);
        std::printf("  %-46s     %s (warm), %s (cold)\n", "  ratio ours / OpenCV",
            benchstats::ratio(f[0], f[2]).c_str(), benchstats::ratio(f[1], f[2]).c_str());
        row("all 56 measurements, warm (reused set)", threads, f[3]);
        row("all 56 measurements, cold (new set)", threads, f[4]);
        if (threads == machine)
            std::printf("  %-46s     %s (target: under 50 ms)\n", "  cold 56 measurements at the machine's threads",
                f[4].median < 50 ? "met" : "missed");
        if (machine == 1)
            break;
    }
    // The pool wakes no more helpers than the machine has idle processors, so
    // on a busy machine the row above may run on fewer threads than it names:
    // the same cold measurement with every helper woken shows what the
    // measurement itself gains from the threads.
    if (machine > 1) {
        vtimg::setPoolAlwaysShares(true);
        const auto f
            = benchstats::timeInTurn(rounds, {[&] { OpxBlbAttachImage(fresh, img, nullptr); }}, {renewCounted});
        vtimg::setPoolAlwaysShares(false);
        row("all 56 measurements, cold, helpers always woken", machine, f[0]);
    }
    // Editing, for information, at the machine's threads.
    const auto e = benchstats::timeInTurn(rounds,
        {[&] { OpxBlbFillHoles(set); }, [&] { OpxBlbAutoSplit(set, nullptr); }, [&] { OpxBlbSmooth(set, 1); }},
        {[&] { OpxBlbCount(area, set, 0); }, [&] { OpxBlbCount(area, set, 0); }, [&] { OpxBlbCount(area, set, 0); }});
    row("OpxBlbFillHoles", machine, e[0]);
    row("OpxBlbAutoSplit", machine, e[1]);
    row("OpxBlbSmooth 1", machine, e[2]);
    if (fresh > 0)
        OpxBlbFreeSet(fresh);
    OpxBlbFreeSet(set);
    CorImgCloseArea(area);
    CorImgFree(img);
    return 0;
}
