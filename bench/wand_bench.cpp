// The magic wand on a 4096 x 4096 8-bit image whose region (the noisy left
// half, 97..103) covers half the image, beside OpenCV's floodFill with the
// same 4-connectivity and the same fixed range (seed value +- the wand's half
// range; the seed's 3 x 3 neighbourhood is flat, so the wand's mean is the
// seed value).  Both write a mask; both pixel counts are checked equal.
// The floor is the least work any wand must do: every pixel compared with
// the range once and the mask written (no connectivity at all).
// One thread; the first (cold) run is shown apart from the warm rounds.
#include "bench_stats.h"

#include "corimg.h"
#include "vtaoi32.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <vector>

// The floor's row: 1 where the pixel lies in [low, low + span], else 0.
void floorRow(const uint8_t* __restrict in, BYTE* __restrict out, int n, uint8_t low, uint8_t span)
{
    for (int x = 0; x < n; ++x)
        out[x] = static_cast<uint8_t>(in[x] - low) <= span ? 1 : 0;
}

int main()
{
    constexpr int kSize = 4096;
    cv::setNumThreads(1);
    cv::Mat image(kSize, kSize, CV_8UC1);
    unsigned seed = 1;
    for (int y = 0; y < kSize; ++y) {
        auto* row = image.ptr<uint8_t>(y);
        for (int x = 0; x < kSize; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = x < kSize / 2 ? static_cast<uint8_t>(97 + (seed >> 16) % 7) : 200;
        }
    }
    const int sx = 1000;
    const int sy = 2000;
    for (int y = sy - 1; y <= sy + 1; ++y)
        for (int x = sx - 1; x <= sx + 1; ++x)
            image.at<uint8_t>(y, x) = 100;

    const CORIMG ours = CorImgCreate(kSize, kSize, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(ours, 2, nullptr);
    for (int y = 0; y < kSize; ++y)
        std::memcpy(CorImgGetRowPtr(area, y), image.ptr<uint8_t>(y), kSize);
    CorImgCloseArea(area);
    double span[2] = {0, 255};
    CorImgControl(ours, COR_CTL_SET_INTENSITY_RANGE, 0, 0, span);
    const LONG wandRange = 2000; // half range 255 x 0.02 = 5.1: 95 .. 105
    const int diff = 5;

    std::vector<BYTE> mask(static_cast<size_t>(kSize) * kSize);
    cv::Mat cvMask(kSize + 2, kSize + 2, CV_8UC1);
    std::vector<BYTE> floorMask(mask.size());
    LONG oursCount = 0;
    int cvCount = 0;
    long floorCount = 0;
    const auto figures = benchstats::timeInTurn(9,
        {[&] { oursCount = AoiWandRegion(ours, sx, sy, wandRange, mask.data()); },
            [&] {
                cvMask.setTo(0);
                cvCount = cv::floodFill(image, cvMask, cv::Point(sx, sy), cv::Scalar(255), nullptr, cv::Scalar(diff),
                    cv::Scalar(diff), 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (1 << 8));
            },
            [&] {
                for (int y = 0; y < kSize; ++y)
                    floorRow(image.ptr<uint8_t>(y), floorMask.data() + static_cast<size_t>(y) * kSize, kSize,
                        static_cast<uint8_t>(100 - diff), static_cast<uint8_t>(2 * diff));
            }});
    std::printf("wand_bench: 4096 x 4096 8-bit, region %ld pixels (OpenCV %d), 1 thread, 9 warm rounds\n",
        static_cast<long>(oursCount), cvCount);
    if (oursCount != cvCount) {
        std::printf("pixel counts differ\n");
        return 1;
    }
    std::printf("  AoiWandRegion     cold %8.2f ms   warm median (min-max) %s ms\n", figures[0].cold,
        benchstats::show(figures[0]).c_str());
    std::printf("  cv::floodFill     cold %8.2f ms   warm median (min-max) %s ms\n", figures[1].cold,
        benchstats::show(figures[1]).c_str());
    for (const BYTE b : floorMask)
        floorCount += b;
    std::printf("  floor (one pass)  cold %8.2f ms   warm median (min-max) %s ms   (%ld pixels in range)\n",
        figures[2].cold, benchstats::show(figures[2]).c_str(), floorCount);
    std::printf("  ratio ours / OpenCV (warm medians) %s\n", benchstats::ratio(figures[0], figures[1]).c_str());
    std::printf("  ratio ours / floor  (warm medians) %s\n", benchstats::ratio(figures[0], figures[2]).c_str());
    CorImgFree(ours);
    return 0;
}
