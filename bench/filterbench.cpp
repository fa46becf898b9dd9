// filterbench: the filter library beside OpenCV on equal work, whole
// 4096 x 4096 images through areas of the image core.
//
//   Gaussian sigma 2      OpxFltConvolveRowColumn (13 taps)     | cv::GaussianBlur 13x13, sigma 2
//                         and OpxFltConvolve twice (row, column)
//   3 x 3 median          OpxFltMedian(3)                       | cv::medianBlur(3)
//   3 x 3 erosion         OpxFltErode(row, column)              | cv::erode 3x3 rectangle
//   3 x 3 dilation        OpxFltDilate(row, column)             | cv::dilate 3x3 rectangle
//   31 x 31 median 16-bit OpxFltMedian(31)                      | our own 3 x 3 median of 16 bits
//
// Both sides use four threads (ours: the image libraries' shared pool set to
// four; OpenCV: cv::setNumThreads(4)).
// Each figure is the median of the rounds with the fastest and slowest.
// After each pair the last results are compared: the largest difference
// between ours and OpenCV's (0 expected for median and morphology; the
// Gaussian's integer weights differ from OpenCV's, so up to a few levels).
//
//   filterbench [rounds]   (default 7)
#include "bench_stats.h"
#include "corimg.h"
#include "opxflt.h"
#include "vtimg/threadpool.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kW = 4096;
constexpr int kH = 4096;

struct Image {
    CORIMG img = -1;
    CORAREA area = nullptr;
    void* data = nullptr;
    Image(int type)
    {
        img = CorImgCreate(kW, kH, type, 0);
        area = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
        data = CorImgGetDataPtr(area);
    }
    ~Image()
    {
        CorImgCloseArea(area);
        CorImgFree(img);
    }
};

void line(const char* name, const benchstats::Figure& ours, const benchstats::Figure& ref, const char* refName,
    const std::string& compared = std::string())
{
    std::printf("%-36s ours %-26s %-12s %-26s ratio %s%s\n", name, benchstats::show(ours, 1).c_str(), refName,
        benchstats::show(ref, 1).c_str(), benchstats::ratio(ours, ref).c_str(), compared.c_str());
}

// The largest difference of two images of one sample type.
template <typename T>
std::string largestDifference(const void* ours, const cv::Mat& ref)
{
    const T* a = static_cast<const T*>(ours);
    const T* b = ref.ptr<T>(0);
    int most = 0;
    for (size_t i = 0; i < size_t(kW) * kH; ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return "   max |ours - OpenCV| " + std::to_string(most);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    cv::setNumThreads(4);
    vtimg::setPoolThreads(4);
    std::mt19937 rng(1);
    Image g8(IMC_GRAY), g16(IMC_GRAY16);
    std::vector<uint8_t> src8(size_t(kW) * kH);
    std::vector<uint16_t> src16(size_t(kW) * kH);
    for (size_t i = 0; i < src8.size(); ++i) {
        const uint32_t r = rng();
        src8[i] = uint8_t(r);
        src16[i] = uint16_t(r >> 8);
    }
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

    std::printf("filterbench %dx%d, %d rounds, ms: median (min-max)\n", kW, kH, rounds);
    // Times ours beside the reference, then compares what each left.
    auto pair = [&](const char* name, std::function<void()> ours, std::function<void()> prepOurs, std::function<void()> ref,
                    const char* refName, std::function<std::string()> compare) {
        const auto f = benchstats::timeInTurn(rounds, {ours, ref}, {prepOurs, nullptr});
        line(name, f[0], f[1], refName, compare());
        return f;
    };
    auto same8 = [&] { return largestDifference<uint8_t>(g8.data, o8); };
    auto same16 = [&] { return largestDifference<uint16_t>(g16.data, o16); };
    auto gauss8 = [&] { cv::GaussianBlur(m8, o8, cv::Size(13, 13), 2.0, 2.0, cv::BORDER_REPLICATE); };
    auto gauss16 = [&] { cv::GaussianBlur(m16, o16, cv::Size(13, 13), 2.0, 2.0, cv::BORDER_REPLICATE); };
    pair("Gaussian sigma 2, 8-bit", [&] { OpxFltConvolveRowColumn(g8.area, &row, &col, nullptr); }, reset8, gauss8,
        "OpenCV", same8);
    pair("Gaussian sigma 2, 8-bit, two calls",
        [&] {
            OpxFltConvolve(g8.area, &row, nullptr);
            OpxFltConvolve(g8.area, &col, nullptr);
        },
        reset8, gauss8, "OpenCV", same8);
    pair("Gaussian sigma 2, 16-bit", [&] { OpxFltConvolveRowColumn(g16.area, &row, &col, nullptr); }, reset16,
        gauss16, "OpenCV", same16);
    pair("Gaussian sigma 2, 16-bit, two calls",
        [&] {
            OpxFltConvolve(g16.area, &row, nullptr);
            OpxFltConvolve(g16.area, &col, nullptr);
        },
        reset16, gauss16, "OpenCV", same16);
    pair("3x3 median, 8-bit", [&] { OpxFltMedian(g8.area, 3, 0.0, nullptr); }, reset8,
        [&] { cv::medianBlur(m8, o8, 3); }, "OpenCV", same8);
    const auto m3 = pair("3x3 median, 16-bit", [&] { OpxFltMedian(g16.area, 3, 0.0, nullptr); }, reset16,
        [&] { cv::medianBlur(m16, o16, 3); }, "OpenCV", same16);
    pair("3x3 erosion, 8-bit", [&] { OpxFltErode(g8.area, rowCol, 2, nullptr); }, reset8,
        [&] { cv::erode(m8, o8, rect3, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE); }, "OpenCV", same8);
    pair("3x3 dilation, 8-bit", [&] { OpxFltDilate(g8.area, rowCol, 2, nullptr); }, reset8,
        [&] { cv::dilate(m8, o8, rect3, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE); }, "OpenCV", same8);
    pair("3x3 erosion, 16-bit", [&] { OpxFltErode(g16.area, rowCol, 2, nullptr); }, reset16,
        [&] { cv::erode(m16, o16, rect3, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE); }, "OpenCV", same16);
    const auto m31 = benchstats::timeInTurn(std::max(1, rounds / 2), {[&] { OpxFltMedian(g16.area, 31, 0.0, nullptr); }}, {reset16});
    line("31x31 median, 16-bit", m31[0], m3[0], "our 3x3");
    return 0;
}
