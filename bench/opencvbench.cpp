// opencvbench: our row converters beside OpenCV's on equal work, in one
// run: the same pixels in the same buffers, the same output layout (one
// byte a pixel, rows packed), each call over the whole image.
//
//   colour to grey    CorCnvRowRgbToGray per row  | cv::cvtColor RGB2GRAY
//   float to 8 bits   CorCnvRowFloatToGray, 0..1  | convertTo CV_8U, x 255
//   16 to 8 bits      CorCnvRowDeepToGrayRange    | convertTo CV_8U, same scale
//   8-bit table       CorCnvRowMap                | cv::LUT
//
// Ours runs on one thread; OpenCV splits some operations over its thread
// pool, so it is timed on one thread (the equal-work figure, the one the
// ratio uses) and with its default threads (for information).  Each
// operation runs on a whole 4096 x 4096 image, where memory bandwidth
// bounds it, and on a 4096 x 16 block run 256 times (the same pixel count),
// which stays in the second-level cache and shows the kernels' own speed.
// Each is set beside its floor, reading the input and writing the output
// once, timed in the same rounds.
//
//   opencvbench [rounds]   median, min and max of `rounds` (default 9)
#include "bench_stats.h"
#include "corcnv.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 4096;
constexpr int kH = 4096;
constexpr int kBlockRows = 16;
constexpr int kBlockRuns = kH / kBlockRows;
constexpr size_t kPixels = size_t(kW) * kH;

struct Buffers {
    std::vector<uint8_t> rgb, g8, table, ours, theirs, floorIn, floorOut;
    std::vector<uint16_t> g16;
    std::vector<float> f32;
    Buffers()
    {
        std::mt19937 rng(1);
        rgb.resize(kPixels * 3);
        for (auto& v : rgb)
            v = uint8_t(rng());
        g8.resize(kPixels);
        g16.resize(kPixels);
        f32.resize(kPixels);
        for (size_t i = 0; i < kPixels; ++i) {
            const uint32_t r = rng();
            g8[i] = uint8_t(r);
            g16[i] = uint16_t(r >> 8);
            f32[i] = float(r & 0xFFFFF) / float(0xFFFFF) * 1.2f - 0.1f;
        }
        table.resize(256);
        for (auto& v : table)
            v = uint8_t(rng());
        ours.assign(kPixels, 0);
        theirs.assign(kPixels, 0);
        floorIn.assign(kPixels * 4, 1);
        floorOut.assign(kPixels * 4, 0);
    }
};

// One operation on `rows` rows starting at row 0 (every call of a block
// run works on the same rows).
struct Op {
    const char* name;
    size_t inPerPixel;
    std::function<void(int rows)> ours, theirs;
    const char* note; // how the results differ, when they may
};

std::vector<Op> operations(Buffers& b)
{
    std::vector<Op> ops;
    ops.push_back({"colour to grey", 3,
        [&b](int rows) {
            for (int y = 0; y < rows; ++y)
                CorCnvRowRgbToGray(&b.ours[size_t(y) * kW], &b.rgb[size_t(y) * kW * 3], kW);
        },
        [&b](int rows) {
            cv::Mat src(rows, kW, CV_8UC3, b.rgb.data()), dst(rows, kW, CV_8UC1, b.theirs.data());
            cv::cvtColor(src, dst, cv::COLOR_RGB2GRAY);
        },
        "different weights: ours (77 R + 150 G + 29 B + 128) >> 8, OpenCV 0.299/0.587/0.114 in 14-bit "
        "fixed point"});
    ops.push_back({"float to 8 bits (0..1 onto 0..255)", 4,
        [&b](int rows) {
            const double range[2] = {0.0, 1.0};
            for (int y = 0; y < rows; ++y)
                CorCnvRowFloatToGray(&b.ours[size_t(y) * kW], &b.f32[size_t(y) * kW], kW, range);
        },
        [&b](int rows) {
            cv::Mat src(rows, kW, CV_32FC1, b.f32.data()), dst(rows, kW, CV_8UC1, b.theirs.data());
            src.convertTo(dst, CV_8U, 255.0, 0.0);
        },
        "OpenCV rounds halves to even, ours up"});
    ops.push_back({"16 to 8 bits, range 1000..60000", 2,
        [&b](int rows) {
            for (int y = 0; y < rows; ++y)
                CorCnvRowDeepToGrayRange(&b.ours[size_t(y) * kW], &b.g16[size_t(y) * kW], kW, 1000, 60000);
        },
        [&b](int rows) {
            cv::Mat src(rows, kW, CV_16UC1, b.g16.data()), dst(rows, kW, CV_8UC1, b.theirs.data());
            const double a = 255.0 / 59000.0;
            src.convertTo(dst, CV_8U, a, -1000.0 * a);
        },
        "ours multiplies in 16.16 fixed point, OpenCV in float"});
    ops.push_back({"8 bits through a 256 table", 1,
        [&b](int rows) {
            for (int y = 0; y < rows; ++y)
                CorCnvRowMap(&b.ours[size_t(y) * kW], &b.g8[size_t(y) * kW], b.table.data(), kW);
        },
        [&b](int rows) {
            cv::Mat src(rows, kW, CV_8UC1, b.g8.data()), dst(rows, kW, CV_8UC1, b.theirs.data());
            cv::Mat lut(1, 256, CV_8UC1, b.table.data());
            cv::LUT(src, lut, dst);
        },
        nullptr});
    return ops;
}

// The pixels on which ours and OpenCV's results differ, and by how much at
// most, over the whole image.
void compareResults(const Op& op, const Buffers& b)
{
    size_t differ = 0;
    int most = 0;
    for (size_t i = 0; i < kPixels; ++i) {
        const int d = std::abs(int(b.ours[i]) - int(b.theirs[i]));
        differ += d != 0;
        most = std::max(most, d);
    }
    std::printf("  results: %zu of %zu pixels differ, by at most %d%s%s\n", differ, kPixels, most, op.note ? "; " : "",
        op.note ? op.note : "");
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int defaultThreads = cv::getNumThreads();
    std::printf("opencvbench: %d x %d pixels, %d rounds; OpenCV %s, its default %d threads; ours on one thread\n", kW,
        kH, rounds, CV_VERSION, defaultThreads);
    Buffers b;
    std::printf("%-38s %-22s %24s %24s %24s %9s %9s\n", "operation", "size", "ours", "OpenCV, 1 thread", "floor",
        "ours/cv1", "ours/flr");
    for (const Op& op : operations(b)) {
        struct Size {
            const char* name;
            int rows, runs;
        };
        for (const Size& s : {Size {"4096 x 4096", kH, 1}, Size {"4096 x 16, 256 times", kBlockRows, kBlockRuns}}) {
            const size_t inBytes = size_t(kW) * s.rows * op.inPerPixel, outBytes = size_t(kW) * s.rows;
            auto repeat = [&s](std::function<void(int)> f) {
                return [f, &s] {
                    for (int r = 0; r < s.runs; ++r)
                        f(s.rows);
                };
            };
            auto floor = repeat(
                [&](int) { benchstats::readWriteFloor(b.floorIn.data(), inBytes, b.floorOut.data(), outBytes); });
            // OpenCV's thread count is set outside the timed calls.
            auto oneThread = [] { cv::setNumThreads(1); };
            auto allThreads = [defaultThreads] { cv::setNumThreads(defaultThreads); };
            const auto f
                = benchstats::timeInTurn(rounds, {repeat(op.ours), repeat(op.theirs), floor, repeat(op.theirs)},
                    {nullptr, oneThread, nullptr, allThreads});
            cv::setNumThreads(defaultThreads);
            std::printf("%-38s %-22s %24s %24s %24s %9s %9s\n", op.name, s.name, benchstats::show(f[0]).c_str(),
                benchstats::show(f[1]).c_str(), benchstats::show(f[2]).c_str(), benchstats::ratio(f[0], f[1]).c_str(),
                benchstats::ratio(f[0], f[2]).c_str());
            std::printf("  OpenCV with %d threads: %s ms (ours/cv%d %s)\n", defaultThreads,
                benchstats::show(f[3]).c_str(), defaultThreads, benchstats::ratio(f[0], f[3]).c_str());
        }
        op.ours(kH);
        op.theirs(kH);
        compareResults(op, b);
    }
    std::printf("times in ms: median (min-max) of %d rounds; floor: reading the input and writing the output "
                "once; ratios of the medians\n",
        rounds);
    return 0;
}
