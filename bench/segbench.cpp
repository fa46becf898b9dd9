// segbench: separation and thinning of objects by the filter library beside
// OpenCV, on a 2048 x 2048 field of touching disc pairs (radii 6 to 20).
//
//   watershed      OpxFltWatershed (Euclidean distance, seeds at its regional
//                  maxima, flooding, lines)  | floor: cv::distanceTransform
//                  DIST_L2 precise, the exact distance map alone
//   thinning       OpxFltThin (Zhang-Suen, each marked pixel removed only
//                  while the object keeps its shape)
//                                            | cv::ximgproc::thinning
//                                              THINNING_ZHANGSUEN
//
// Neither operation of ours uses more than one thread, so both sides run on
// one (OpenCV: cv::setNumThreads(1)).  The cold row is the first call of
// each in the process; then rounds in turn, median (min-max).
//
//   segbench [rounds]   (default 7)
#include "bench_stats.h"
#include "corimg.h"
#include "opxflt.h"
#include "vtimg/threadpool.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kW = 2048;
constexpr int kH = 2048;

void row(const char* name, const benchstats::Figure& cold, const benchstats::Figure& ours, const char* refName,
    const benchstats::Figure& refCold, const benchstats::Figure& ref)
{
    std::printf("  %-22s cold %8.1f  warm %-24s | %-26s cold %8.1f  warm %-24s ratio %s\n", name, cold.median,
        benchstats::show(ours, 1).c_str(), refName, refCold.median, benchstats::show(ref, 1).c_str(),
        benchstats::ratio(ours, ref).c_str());
}

benchstats::Figure once(const std::function<void()>& f)
{
    const double ms = benchstats::msOf(f);
    return {ms, ms, ms};
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    cv::setNumThreads(1);
    vtimg::setPoolThreads(1);
    std::mt19937 rng(7);
    std::vector<uint8_t> src(size_t(kW) * kH, 0);
    int pairs = 0;
    for (int cy = 30; cy + 30 < kH; cy += 60)
        for (int cx = 30; cx + 70 < kW; cx += 90) {
            const int r1 = 6 + int(rng() % 15), r2 = 6 + int(rng() % 15);
            const int d = (r1 + r2) * (60 + int(rng() % 30)) / 100; // overlapping
            for (auto [ox, r] : {std::pair {0, r1}, {d, r2}})
                for (int y = -r; y <= r; ++y)
                    for (int x = -r; x <= r; ++x)
                        if (x * x + y * y <= r * r && cx + ox + x < kW)
                            src[size_t(cy + y) * kW + size_t(cx + ox + x)] = 255;
            ++pairs;
        }
    const CORIMG img = CorImgCreate(kW, kH, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    auto* data = static_cast<uint8_t*>(CorImgGetDataPtr(area));
    auto reset = [&] { std::memcpy(data, src.data(), src.size()); };
    reset();
    cv::Mat in(kH, kW, CV_8U, src.data()), dist, thin;
    std::printf("segbench %dx%d, %d overlapping disc pairs, %d rounds, threads: ours %d, OpenCV %d; ms\n", kW, kH,
        pairs, rounds, vtimg::poolThreads(), cv::getNumThreads());

    auto watershed = [&] {
        const CORIMG sep = OpxFltWatershed(area, 50, 4, nullptr);
        if (sep >= 0)
            CorImgFree(sep);
    };
    auto distance = [&] { cv::distanceTransform(in, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F); };
    const auto wCold = once(watershed), dCold = once(distance);
    const auto w = benchstats::timeInTurn(rounds, {watershed, distance});
    row("OpxFltWatershed", wCold, w[0], "floor cv::distanceTransform", dCold, w[1]);

    auto ours = [&] { OpxFltThin(area, 50.0, 0, 65535, nullptr); };
    auto cvThin = [&] { cv::ximgproc::thinning(in, thin, cv::ximgproc::THINNING_ZHANGSUEN); };
    const auto tCold = once([&] {
        reset();
        ours();
    }),
               cCold = once(cvThin);
    const auto t = benchstats::timeInTurn(rounds, {ours, cvThin}, {reset, nullptr});
    row("OpxFltThin", tCold, t[0], "cv::ximgproc::thinning", cCold, t[1]);

    size_t oursOn = 0, cvOn = 0;
    for (size_t i = 0; i < src.size(); ++i) {
        oursOn += data[i] != 0;
        cvOn += thin.data[i] != 0;
    }
    std::printf("  skeleton pixels: ours %zu, OpenCV %zu\n", oursOn, cvOn);
    CorImgCloseArea(area);
    CorImgFree(img);
    return 0;
}
