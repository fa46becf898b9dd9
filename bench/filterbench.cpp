// filterbench: the filter library beside OpenCV on equal work, whole
// 4096 x 4096 images through areas of the image core.
//
//   Gaussian sigma 2      OpxFltConvolveRowColumn (13 taps)     | cv::GaussianBlur 13x13, sigma 2
//                         and OpxFltConvolve twice (row, column)
//   median 3, 5, 31       OpxFltMedian(size), 8 and 16 bits     | cv::medianBlur(size) (16 bits: 3 and 5 only)
//   median 31, smooth     the same over a smooth image (slow waves and a little noise, the 8-bit one its high
//                         bytes): the 16-bit one beside the 8-bit one
//   3 x 3 erosion         OpxFltErode(row, column)              | cv::erode 3x3 rectangle
//   3 x 3 dilation        OpxFltDilate(row, column)             | cv::dilate 3x3 rectangle
//
// Every comparison runs twice: both sides on one thread (ours: the image
// libraries' shared pool set to one; OpenCV: cv::setNumThreads(1)), then
// both on the machine's threads.  Beside each operation a floor, a copy of
// the image split over the same threads, is timed in the same rounds.
// "cold" is the first call of each side at that thread count; the warm
// figure is the median of the rounds with the fastest and slowest.  After
// each pair the last results are compared: the largest difference between
// ours and OpenCV's (0 expected for median and morphology; the Gaussian's
// integer weights differ from OpenCV's, so up to a few levels).  The median
// rows print whether ours is at most OpenCV's time (warm medians).
//
// Last, the 16-bit 3 x 3 median over squares of 256 to 4096 pixels: its
// cost per pixel at one thread and at the machine's threads.
//
//   filterbench [rounds]   (default 7)
#include "bench_stats.h"
#include "corimg.h"
#include "opxflt.h"
#include "vtimg/threadpool.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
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

struct Image {
    CORIMG img = -1;
    CORAREA area = nullptr;
    void* data = nullptr;
    Image(int type, int w = kW, int h = kH)
    {
        img = CorImgCreate(w, h, type, 0);
        area = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
        data = CorImgGetDataPtr(area);
    }
    ~Image()
    {
        CorImgCloseArea(area);
        CorImgFree(img);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

// The floor: `bytes` copied from `in` to `out` in bands on the pool's
// threads (what the filters' own bands run on).
void copyFloor(const void* in, void* out, size_t bytes, int threads)
{
    const int pieces = std::max(1, threads) * 4;
    const size_t piece = (bytes + size_t(pieces) - 1) / size_t(pieces);
    vtimg::forEachBand(pieces, 1, [&](int, int p0, int p1) {
        for (int p = p0; p < p1; ++p) {
            const size_t at = size_t(p) * piece;
            if (at < bytes)
                std::memcpy(
                    static_cast<uint8_t*>(out) + at, static_cast<const uint8_t*>(in) + at, std::min(piece, bytes - at));
        }
    });
}

// The largest difference of two images of one sample type.
template<typename T> std::string largestDifference(const void* ours, const cv::Mat& ref)
{
    const T* a = static_cast<const T*>(ours);
    const T* b = ref.ptr<T>(0);
    int most = 0;
    for (size_t i = 0; i < size_t(ref.total()); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return "max|ours-OpenCV| " + std::to_string(most);
}

std::string ms(double v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.1f", v);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    vtimg::setPoolThreads(0);
    const int machine = vtimg::poolThreads();
    std::mt19937 rng(1);
    Image g8(IMC_GRAY), g16(IMC_GRAY16), f8(IMC_GRAY), f16(IMC_GRAY16);
    std::vector<uint8_t> src8(size_t(kW) * kH);
    std::vector<uint16_t> src16(size_t(kW) * kH);
    for (size_t i = 0; i < src8.size(); ++i) {
        const uint32_t r = rng();
        src8[i] = uint8_t(r);
        src16[i] = uint16_t(r >> 8);
    }
    // A smooth image: slow waves across the image and noise of 600 levels.
    Image s8(IMC_GRAY), s16(IMC_GRAY16);
    std::vector<uint8_t> smooth8(size_t(kW) * kH);
    std::vector<uint16_t> smooth16(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double v = 30000 + 12000 * std::sin(x * 0.004) * std::cos(y * 0.003)
                + 8000 * std::sin((x + y) * 0.011) + double(rng() % 600);
            smooth16[size_t(y) * kW + size_t(x)] = uint16_t(std::clamp(v, 0.0, 65535.0));
            smooth8[size_t(y) * kW + size_t(x)] = uint8_t(smooth16[size_t(y) * kW + size_t(x)] >> 8);
        }
    auto resetSmooth8 = [&] { std::memcpy(s8.data, smooth8.data(), smooth8.size()); };
    auto resetSmooth16 = [&] { std::memcpy(s16.data, smooth16.data(), smooth16.size() * 2); };
    cv::Mat ms8(kH, kW, CV_8U, smooth8.data());
    auto reset8 = [&] { std::memcpy(g8.data, src8.data(), src8.size()); };
    auto reset16 = [&] { std::memcpy(g16.data, src16.data(), src16.size() * 2); };
    cv::Mat m8(kH, kW, CV_8U, src8.data()), m16(kH, kW, CV_16U, src16.data());
    cv::Mat o8(kH, kW, CV_8U), o16(kH, kW, CV_16U);

    // Gaussian of sigma 2 over 13 taps, weights scaled to 1000.
    std::vector<SHORT> gw(13);
    for (int i = 0; i < 13; ++i)
        gw[size_t(i)] = SHORT(std::lround(1000 * std::exp(-double((i - 6) * (i - 6)) / 8)));
    OpxFltKernel row {}, col {};
    row.width = 13;
    row.height = 1;
    row.xOffset = 6;
    row.values = gw.data();
    row.strengthScale = 100;
    col = row;
    col.width = 1;
    col.height = 13;
    col.xOffset = 0;
    col.yOffset = 6;
    const int rowCol[] = {OPXFLT_ELEM_3x1ROW, OPXFLT_ELEM_1x3COLUMN};
    const cv::Mat rect3 = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));

    std::printf("filterbench %dx%d, %d rounds, machine threads %d (hardware %u); ms: cold, then warm median "
                "(min-max)\n",
        kW, kH, rounds, machine, std::thread::hardware_concurrency());
    std::vector<std::string> targets;

    for (const int threads : {1, machine}) {
        vtimg::setPoolThreads(threads);
        cv::setNumThreads(threads);
        std::printf("\n-- %d thread%s each: ours (pool %d), OpenCV (cv::getNumThreads %d), floor = copy of the image "
                    "on %d\n",
            threads, threads == 1 ? "" : "s", vtimg::poolThreads(), cv::getNumThreads(), threads);
        std::printf(
            "%-30s %-30s %-30s %-26s %-8s %-8s %s\n", "", "ours", "OpenCV", "floor", "/OpenCV", "/floor", "check");
        // Ours, OpenCV (may be empty) and the floor in turn, each first
        // timed cold.
        auto compare = [&](const char* name, std::function<void()> ours, std::function<void()> prepOurs,
                           std::function<void()> ref, std::function<void()> floor, std::function<std::string()> check,
                           bool target) -> benchstats::Figure {
            prepOurs();
            const double coldOurs = benchstats::msOf(ours);
            const double coldRef = ref ? benchstats::msOf(ref) : 0;
            const double coldFloor = benchstats::msOf(floor);
            std::vector<std::function<void()>> bodies {ours, floor};
            std::vector<std::function<void()>> preps {prepOurs, nullptr};
            if (ref) {
                bodies.push_back(ref);
                preps.push_back(nullptr);
            }
            const auto f = benchstats::timeInTurn(rounds, bodies, preps);
            const std::string checked = ref ? check() : std::string();
            std::string refText = "-", refRatio = "-";
            if (ref) {
                refText = ms(coldRef) + ", " + benchstats::show(f[2], 1);
                refRatio = benchstats::ratio(f[0], f[2]);
            }
            std::printf("%-30s %-30s %-30s %-26s %-8s %-8s %s\n", name,
                (ms(coldOurs) + ", " + benchstats::show(f[0], 1)).c_str(), refText.c_str(),
                (ms(coldFloor) + ", " + benchstats::show(f[1], 1)).c_str(), refRatio.c_str(),
                benchstats::ratio(f[0], f[1]).c_str(), checked.c_str());
            if (target && ref) {
                const bool met = f[0].median <= f[2].median;
                targets.push_back(std::string(name) + ", " + std::to_string(threads) + " thread(s): " + refRatio
                    + (met ? "  met" : "  MISSED") + " (target at most 1.00x OpenCV)");
            }
            return f[0];
        };
        auto floor8 = [&] { copyFloor(src8.data(), f8.data, src8.size(), threads); };
        auto floor16 = [&] { copyFloor(src16.data(), f16.data, src16.size() * 2, threads); };
        auto same8 = [&] { return largestDifference<uint8_t>(g8.data, o8); };
        auto same16 = [&] { return largestDifference<uint16_t>(g16.data, o16); };
        for (int size : {3, 5, 31}) {
            const std::string n8 = std::to_string(size) + "x" + std::to_string(size) + " median, 8-bit";
            const std::string n16 = std::to_string(size) + "x" + std::to_string(size) + " median, 16-bit";
            const benchstats::Figure ours8 = compare(
                n8.c_str(), [&] { OpxFltMedian(g8.area, size, 0.0, nullptr); }, reset8,
                [&] { cv::medianBlur(m8, o8, size); }, floor8, same8, true);
            // OpenCV's medianBlur takes 16 bits only for sizes 3 and 5.
            std::function<void()> ref16;
            if (size <= 5)
                ref16 = [&] { cv::medianBlur(m16, o16, size); };
            const benchstats::Figure ours16 = compare(
                n16.c_str(), [&] { OpxFltMedian(g16.area, size, 0.0, nullptr); }, reset16, ref16, floor16, same16,
                true);
            // Without a peer for the large 16-bit window: set beside our own
            // 8-bit one (16-bit samples cost more levels of histograms).
            if (size == 31) {
                targets.push_back(n16 + ", " + std::to_string(threads)
                    + " thread(s): " + benchstats::ratio(ours16, ours8) + " the 8-bit one"
                    + (ours16.median <= 2 * ours8.median ? "  met" : "  MISSED") + " (target at most 2.00x)");
                const benchstats::Figure smooth8Figure = compare(
                    "31x31 median, 8-bit smooth", [&] { OpxFltMedian(s8.area, 31, 0.0, nullptr); }, resetSmooth8,
                    [&] { cv::medianBlur(ms8, o8, 31); }, floor8,
                    [&] { return largestDifference<uint8_t>(s8.data, o8); }, false);
                const benchstats::Figure smooth16Figure = compare(
                    "31x31 median, 16-bit smooth", [&] { OpxFltMedian(s16.area, 31, 0.0, nullptr); }, resetSmooth16,
                    nullptr, floor16, nullptr, false);
                targets.push_back("31x31 median, 16-bit smooth, " + std::to_string(threads)
                    + " thread(s): " + benchstats::ratio(smooth16Figure, smooth8Figure) + " the 8-bit one"
                    + (smooth16Figure.median <= 2 * smooth8Figure.median ? "  met" : "  MISSED")
                    + " (target at most 2.00x)");
            }
        }
        auto gauss8 = [&] { cv::GaussianBlur(m8, o8, cv::Size(13, 13), 2.0, 2.0, cv::BORDER_REPLICATE); };
        auto gauss16 = [&] { cv::GaussianBlur(m16, o16, cv::Size(13, 13), 2.0, 2.0, cv::BORDER_REPLICATE); };
        compare(
            "Gaussian sigma 2, 8-bit", [&] { OpxFltConvolveRowColumn(g8.area, &row, &col, nullptr); }, reset8, gauss8,
            floor8, same8, false);
        compare(
            "Gaussian sigma 2, 16-bit", [&] { OpxFltConvolveRowColumn(g16.area, &row, &col, nullptr); }, reset16,
            gauss16, floor16, same16, false);
        compare(
            "3x3 erosion, 8-bit", [&] { OpxFltErode(g8.area, rowCol, 2, nullptr); }, reset8,
            [&] { cv::erode(m8, o8, rect3, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE); }, floor8, same8, false);
        compare(
            "3x3 dilation, 8-bit", [&] { OpxFltDilate(g8.area, rowCol, 2, nullptr); }, reset8,
            [&] { cv::dilate(m8, o8, rect3, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE); }, floor8, same8, false);
        compare(
            "3x3 erosion, 16-bit", [&] { OpxFltErode(g16.area, rowCol, 2, nullptr); }, reset16,
            [&] { cv::erode(m16, o16, rect3, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE); }, floor16, same16, false);
    }

    // The 16-bit 3 x 3 median as the image grows: ns per pixel should stay
    // flat, and never be worse on many threads than on one (bands too small
    // for the pool once made 512 x 512 slower on 8 threads than on one).
    std::printf("\n16-bit 3x3 median by image size, ns per pixel: warm median (min-max) of %d rounds\n", rounds);
    std::printf("%-12s %-8s %-28s %-28s\n", "size", "threads", "ours", "OpenCV");
    for (const int threads : {1, machine}) {
        vtimg::setPoolThreads(threads);
        cv::setNumThreads(threads);
        for (int n : {256, 512, 768, 1024, 2048, 4096}) {
            Image img(IMC_GRAY16, n, n);
            std::vector<uint16_t> s(size_t(n) * n);
            for (auto& v : s)
                v = uint16_t(rng());
            cv::Mat in(n, n, CV_16U, s.data()), out(n, n, CV_16U);
            auto reset = [&] {
                for (int y = 0; y < n; ++y)
                    std::memcpy(CorImgGetRowPtr(img.area, y), &s[size_t(y) * n], size_t(n) * 2);
            };
            // Small images run many times a round so that a round is a few ms.
            const int reps = std::max(1, (1024 * 1024) / (n * n));
            const auto f = benchstats::timeInTurn(rounds,
                {[&] {
                     for (int r = 0; r < reps; ++r)
                         OpxFltMedian(img.area, 3, 0.0, nullptr);
                 },
                    [&] {
                        for (int r = 0; r < reps; ++r)
                            cv::medianBlur(in, out, 3);
                    }},
                {reset, nullptr});
            auto perPixel = [&](const benchstats::Figure& fig) {
                const double k = 1e6 / (double(n) * n * reps);
                benchstats::Figure p {fig.median * k, fig.min * k, fig.max * k};
                return benchstats::show(p, 2);
            };
            std::printf("%-12s %-8d %-28s %-28s\n", (std::to_string(n) + "^2").c_str(), threads, perPixel(f[0]).c_str(),
                perPixel(f[1]).c_str());
        }
    }

    std::printf("\nmedian targets (warm medians):\n");
    for (const auto& t : targets)
        std::printf("  %s\n", t.c_str());
    return 0;
}
