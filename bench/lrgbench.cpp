// lrgbench: the large filters' box engine on a 4096 x 4096 8-bit image, a
// low pass of 3 x 3, 101 x 101 and 4001 x 4001 (the largest size), beside
// cv::blur of the same size with BORDER_REFLECT_101 (the engine's mirror
// rule) and a floor, a plain copy of the image's bytes split over the same
// threads, the least work any filter of the image does.
//
// Every comparison runs at one thread and at the machine's threads (ours:
// the image libraries' pool; OpenCV: cv::setNumThreads).  The engine works
// in place, so the image is reset from the source, untimed, before each of
// its runs.  "cold" is the first call at that thread count, the warm
// figure the median of the rounds with the fastest and slowest.  Printed
// last: the cost of the 4001 low pass against the 3 x 3 one, and ours
// against OpenCV's; then the same cost with ours alone in the rounds, whole
// and by pass.  The largest difference from OpenCV is shown for the
// record: the engine rounds after the row pass and again after the column
// pass, OpenCV once, so up to a level or so apart.
//
//   lrgbench [rounds]   (default 7)
#include "bench_stats.h"
#include "corimg.h"
#include "lrg.h"
#include "vtimg/threadpool.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 4096;
constexpr int kH = 4096;

std::string ms(double v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.1f", v);
    return s;
}

void copyFloor(const uint8_t* in, uint8_t* out, size_t bytes, int threads)
{
    const int pieces = std::max(1, threads) * 4;
    const size_t piece = (bytes + size_t(pieces) - 1) / size_t(pieces);
    vtimg::forEachBand(pieces, 1, [&](int, int p0, int p1) {
        for (int p = p0; p < p1; ++p) {
            const size_t at = size_t(p) * piece;
            if (at < bytes)
                std::memcpy(out + at, in + at, std::min(piece, bytes - at));
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    vtimg::setPoolThreads(0);
    const int machine = vtimg::poolThreads();
    const CORIMG image = CorImgCreate(kW, kH, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    auto* pixels = static_cast<uint8_t*>(CorImgGetDataPtr(area));
    CorImgCloseArea(area);
    std::vector<uint8_t> source(size_t(kW) * kH), floorOut(source.size());
    std::mt19937 rng(1);
    for (auto& v : source)
        v = uint8_t(rng());
    const cv::Mat in(kH, kW, CV_8U, source.data());
    cv::Mat out(kH, kW, CV_8U);
    const auto reset = [&] { std::memcpy(pixels, source.data(), source.size()); };

    std::printf("lrgbench %dx%d 8-bit low pass, %d rounds, machine threads %d (hardware %u); ms: cold, then warm "
                "median (min-max)\n",
        kW, kH, rounds, machine, std::thread::hardware_concurrency());
    std::vector<std::string> summary;
    for (const int threads : {1, machine}) {
        vtimg::setPoolThreads(threads);
        cv::setNumThreads(threads);
        std::printf("\n-- %d thread%s each: ours (pool %d), OpenCV (cv::getNumThreads %d), floor = copy of the image "
                    "on %d\n",
            threads, threads == 1 ? "" : "s", vtimg::poolThreads(), cv::getNumThreads(), threads);
        std::printf("%-12s %-28s %-28s %-26s %-8s %-8s %s\n", "size", "ours", "cv::blur", "floor", "/OpenCV", "/floor",
            "max|ours-OpenCV|");
        benchstats::Figure ours3, ours4001, cv4001;
        for (const int size : {3, 101, 4001}) {
            const auto ours = [&] { lrg::Engine(image, lrg::kLowPass, size, size, 1, 1, false, nullptr); };
            const auto ref
                = [&] { cv::blur(in, out, cv::Size(size, size), cv::Point(-1, -1), cv::BORDER_REFLECT_101); };
            const auto floor = [&] { copyFloor(source.data(), floorOut.data(), source.size(), threads); };
            reset();
            const double coldOurs = benchstats::msOf(ours);
            const double coldRef = benchstats::msOf(ref);
            const double coldFloor = benchstats::msOf(floor);
            const auto f = benchstats::timeInTurn(rounds, {ours, ref, floor}, {reset, nullptr, nullptr});
            int most = 0;
            for (size_t i = 0; i < source.size(); ++i)
                most = std::max(most, std::abs(int(pixels[i]) - int(out.data[i])));
            const std::string name = std::to_string(size) + "x" + std::to_string(size);
            std::printf("%-12s %-28s %-28s %-26s %-8s %-8s %d\n", name.c_str(),
                (ms(coldOurs) + ", " + benchstats::show(f[0], 1)).c_str(),
                (ms(coldRef) + ", " + benchstats::show(f[1], 1)).c_str(),
                (ms(coldFloor) + ", " + benchstats::show(f[2], 1)).c_str(), benchstats::ratio(f[0], f[1]).c_str(),
                benchstats::ratio(f[0], f[2]).c_str(), most);
            if (size == 3)
                ours3 = f[0];
            if (size == 4001) {
                ours4001 = f[0];
                cv4001 = f[1];
            }
        }
        summary.push_back(std::to_string(threads) + " thread(s): 4001 / 3 " + benchstats::ratio(ours4001, ours3)
            + ", ours / OpenCV at 4001 " + benchstats::ratio(ours4001, cv4001));
    }
    // Ours alone, 3 beside 4001 in the same rounds with nothing else
    // between them (above, a long OpenCV run precedes each of ours), whole
    // and the two passes apart (a row of k x 1, a column of 1 x k), to see
    // which pass grows with the kernel.
    for (const int threads : {1, machine}) {
        vtimg::setPoolThreads(threads);
        std::vector<std::function<void()>> bodies, resets;
        const int shapes[6][2] = {{3, 3}, {4001, 4001}, {3, 1}, {4001, 1}, {1, 3}, {1, 4001}};
        for (const auto& shape : shapes) {
            bodies.push_back(
                [&image, shape] { lrg::Engine(image, lrg::kLowPass, shape[0], shape[1], 1, 1, false, nullptr); });
            resets.push_back(reset);
        }
        const auto f = benchstats::timeInTurn(rounds, bodies, resets);
        std::printf("\n-- ours alone, whole and passes apart, %d thread%s: ms warm median (min-max)\n", threads,
            threads == 1 ? "" : "s");
        for (size_t i = 0; i < f.size(); ++i)
            std::printf("%4dx%-7d %s\n", shapes[i][0], shapes[i][1], benchstats::show(f[i], 1).c_str());
        summary.push_back(std::to_string(threads) + " thread(s), ours alone: 4001 / 3 " + benchstats::ratio(f[1], f[0])
            + ", rows 4001 / 3 " + benchstats::ratio(f[3], f[2]) + ", columns 4001 / 3 "
            + benchstats::ratio(f[5], f[4]));
    }
    std::printf("\n");
    for (const auto& line : summary)
        std::printf("%s\n", line.c_str());
    CorImgFree(image);
    return 0;
}
