// opxbench: the image operation libraries (OPXOP32, OPXHST32, CORXFM32) on
// 4096 x 4096 images beside the plain memory work each must do and beside
// OpenCV on equal work, in one run.
//
//   8-bit add, saturating        OpxOpImageEx OPA_ADD      | cv::add
//   16-bit subtract, saturating  OpxOpImageEx OPA_SUB      | cv::subtract
//   8-bit AND                    OpxOpImage OPL_AND        | cv::bitwise_and
//   8-bit times 0.5              OpxOpApply OPA_MULT       | convertTo(alpha 0.5)
//   16-bit minimum               OpxOpImageEx OPA_MIN      | cv::min
//   float add                    OpxOpImageEx OPA_ADD      | cv::add
//   16-bit histogram, 65536/256  OpxHstCompute             | cv::calcHist
//   16 to 8 bits with a range    CorCnvToTypeEx            | convertTo
//   turn 90 degrees clockwise    CorXfmRotateFlip          | cv::rotate
//   flip left-right, up-down     CorXfmRotateFlip          | cv::flip
//
// Ours runs on the image libraries' pool (its default thread count) and on
// one thread; OpenCV with its default threads.  The floor is the plain
// memory work on one thread: reading the inputs and writing the output
// once (a copy); for the histogram, reading the image once.  Each result
// is compared with OpenCV's after the timing.
//
//   opxbench [rounds]   median, min and max of `rounds` (default 7)
#include "bench_stats.h"
#include "corcnv.h"
#include "corimg.h"
#include "corxfm.h"
#include "opxhst.h"
#include "opxop.h"
#include "vtimg/threadpool.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int kW = 4096;
constexpr int kH = 4096;
constexpr size_t kPixels = size_t(kW) * kH;

// A core image whose pixels are also seen as an OpenCV matrix (the core's
// rows are packed, so one Mat header covers them).
struct Pair {
    CORIMG image = -1;
    CORAREA area = nullptr;
    cv::Mat mat;
    Pair(int type, int cvType)
    {
        image = CorImgCreate(kW, kH, type, 0);
        area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        mat = cv::Mat(kH, kW, cvType, CorImgGetRowPtr(area, 0));
    }
    ~Pair()
    {
        CorImgCloseArea(area);
        CorImgFree(image);
    }
    size_t bytes() const { return mat.total() * mat.elemSize(); }
};

void randomFill(cv::Mat& m, uint64_t seed)
{
    cv::RNG rng(seed);
    if (m.depth() == CV_32F)
        rng.fill(m, cv::RNG::UNIFORM, -100.0, 100.0);
    else
        rng.fill(m, cv::RNG::UNIFORM, 0, m.depth() == CV_8U ? 256 : 65536);
}

struct Row {
    const char* name;
    benchstats::Figure ours, ours1, cv, floor;
    std::string compare;
};

std::string differences(const cv::Mat& a, const cv::Mat& b, double tolerance = 0)
{
    cv::Mat d;
    cv::absdiff(a.reshape(1), b.reshape(1), d);
    double most = 0;
    cv::minMaxLoc(d, nullptr, &most);
    cv::Mat over = d > tolerance;
    char s[96];
    std::snprintf(s, sizeof s, "%d differ (most %.3g)", cv::countNonZero(over), most);
    return s;
}

template<typename Ours, typename Theirs>
Row timeOp(const char* name, int rounds, Ours ours, Theirs theirs, const std::function<void()>& floor)
{
    auto one = [] { vtimg::setPoolThreads(1); };
    auto all = [] { vtimg::setPoolThreads(0); };
    const auto f = benchstats::timeInTurn(rounds, {ours, ours, theirs, floor}, {all, one, all, all});
    vtimg::setPoolThreads(0);
    return {name, f[0], f[1], f[2], f[3], ""};
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("opxbench: %d x %d pixels, %d rounds; ours on %d threads and on 1; OpenCV %s on %d threads\n", kW, kH,
        rounds, vtimg::poolThreads(), CV_VERSION, cv::getNumThreads());
    std::vector<uint8_t> floorIn(kPixels * 8, 1), floorOut(kPixels * 4, 0);
    auto copyFloor = [&](size_t in, size_t out) {
        return [&, in, out] { benchstats::readWriteFloor(floorIn.data(), in, floorOut.data(), out); };
    };
    std::vector<Row> rows;

    // Two-operand arithmetic and logic: target a (changed in place), source b.
    struct Binary {
        const char* name;
        int type, cvType;
        std::function<int(CORAREA, CORAREA)> ours;
        std::function<void(const cv::Mat&, const cv::Mat&, cv::Mat&)> theirs;
    };
    const std::vector<Binary> binaries = {
        {"8-bit add, saturating", IMC_GRAY, CV_8UC1, [](CORAREA a, CORAREA b) { return OpxOpImageEx(a, b, nullptr, OPA_ADD, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::add(a, b, o); }},
        {"16-bit subtract, saturating", IMC_GRAY16, CV_16UC1,
            [](CORAREA a, CORAREA b) { return OpxOpImageEx(a, b, nullptr, OPA_SUB, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::subtract(a, b, o); }},
        {"8-bit AND", IMC_GRAY, CV_8UC1, [](CORAREA a, CORAREA b) { return OpxOpImage(a, b, OPL_AND, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::bitwise_and(a, b, o); }},
        {"16-bit minimum", IMC_GRAY16, CV_16UC1, [](CORAREA a, CORAREA b) { return OpxOpImageEx(a, b, nullptr, OPA_MIN, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::min(a, b, o); }},
        {"24-bit colour add, saturating", IMC_RGB, CV_8UC3,
            [](CORAREA a, CORAREA b) { return OpxOpImageEx(a, b, nullptr, OPA_ADD, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::add(a, b, o); }},
        {"float add", IMC_FLOAT, CV_32FC1, [](CORAREA a, CORAREA b) { return OpxOpImageEx(a, b, nullptr, OPA_ADD, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::add(a, b, o); }},
    };
    for (const Binary& op : binaries) {
        Pair a(op.type, op.cvType), b(op.type, op.cvType);
        randomFill(a.mat, 1);
        randomFill(b.mat, 2);
        const cv::Mat original = a.mat.clone();
        cv::Mat out(a.mat.size(), a.mat.type());
        // Each run starts from the same pixels (restored untimed would need a
        // prepare step per body; the work does not depend on the values).
        Row r = timeOp(
            op.name, rounds, [&] { op.ours(a.area, b.area); }, [&] { op.theirs(original, b.mat, out); },
            copyFloor(a.bytes() * 2, a.bytes()));
        original.copyTo(a.mat);
        if (op.ours(a.area, b.area) != 0)
            std::printf("  %s failed\n", op.name);
        op.theirs(original, b.mat, out);
        r.compare = differences(a.mat, out, op.type == IMC_FLOAT ? 1e-4 : 0);
        rows.push_back(r);
    }

    {
        Pair a(IMC_GRAY, CV_8UC1);
        randomFill(a.mat, 3);
        const cv::Mat original = a.mat.clone();
        cv::Mat out;
        const double half = 0.5;
        Row r = timeOp(
            "8-bit times 0.5", rounds, [&] { OpxOpApply(a.area, &half, OPA_MULT, nullptr); },
            [&] { original.convertTo(out, CV_8U, 0.5); }, copyFloor(a.bytes(), a.bytes()));
        original.copyTo(a.mat);
        OpxOpApply(a.area, &half, OPA_MULT, nullptr);
        original.convertTo(out, CV_8U, 0.5);
        r.compare = differences(a.mat, out) + "; halves: ours up, OpenCV to even";
        rows.push_back(r);
    }

    {
        Pair a(IMC_GRAY16, CV_16UC1);
        randomFill(a.mat, 4);
        std::vector<DWORD> counts(65536);
        cv::Mat hist;
        auto theirs = [&] {
            const int size[] = {65536};
            const float range[] = {0, 65536};
            const float* ranges[] = {range};
            const int channels[] = {0};
            cv::calcHist(&a.mat, 1, channels, cv::Mat(), hist, 1, size, ranges);
        };
        auto readFloor = [&] { benchstats::readWriteFloor(floorIn.data(), a.bytes(), floorOut.data(), 0); };
        Row r = timeOp(
            "16-bit histogram, 65536 bins", rounds, [&] { OpxHstCompute(a.area, counts.data(), 65536, 0); }, theirs,
            readFloor);
        size_t differ = 0;
        for (int i = 0; i < 65536; ++i)
            differ += double(counts[size_t(i)]) != double(hist.at<float>(i));
        r.compare = std::to_string(differ) + " bins differ";
        rows.push_back(r);

        auto theirs256 = [&] {
            const int size[] = {256};
            const float range[] = {0, 65536};
            const float* ranges[] = {range};
            const int channels[] = {0};
            cv::calcHist(&a.mat, 1, channels, cv::Mat(), hist, 1, size, ranges);
        };
        Row r256 = timeOp(
            "16-bit histogram, 256 bins", rounds, [&] { OpxHstCompute(a.area, counts.data(), 256, 0); }, theirs256,
            readFloor);
        differ = 0;
        for (int i = 0; i < 256; ++i)
            differ += double(counts[size_t(i)]) != double(hist.at<float>(i));
        r256.compare = std::to_string(differ) + " bins differ";
        rows.push_back(r256);
    }

    {
        // A conversion into a new image: 16-bit grey with a range onto 8 bits.
        Pair a(IMC_GRAY16, CV_16UC1);
        randomFill(a.mat, 6);
        cv::Mat out;
        const double range[2] = {1000, 60000};
        const double scale = 255.0 / 59000.0;
        Row r = timeOp(
            "16 to 8 bits, range (new image)", rounds,
            [&] { CorImgFree(CorCnvToTypeEx(a.area, IMC_GRAY, 0, 1, range)); },
            [&] { a.mat.convertTo(out, CV_8U, scale, -1000.0 * scale); }, copyFloor(a.bytes(), a.bytes() / 2));
        const CORIMG img = CorCnvToTypeEx(a.area, IMC_GRAY, 0, 1, range);
        const CORAREA ra = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
        const cv::Mat mine(out.rows, out.cols, out.type(), CorImgGetRowPtr(ra, 0));
        r.compare = differences(mine, out) + "; rounding of the scale differs";
        CorImgCloseArea(ra);
        CorImgFree(img);
        rows.push_back(r);
    }

    struct Turn {
        const char* name;
        int code;
        std::function<void(const cv::Mat&, cv::Mat&)> theirs;
    };
    const std::vector<Turn> turns = {
        {"8-bit turn 90 clockwise", CORXFM_ROTATE_RIGHT, [](const cv::Mat& a, cv::Mat& o) { cv::rotate(a, o, cv::ROTATE_90_CLOCKWISE); }},
        {"8-bit flip left-right", CORXFM_FLIP_LEFT_RIGHT, [](const cv::Mat& a, cv::Mat& o) { cv::flip(a, o, 1); }},
        {"8-bit flip up-down", CORXFM_FLIP_UP_DOWN, [](const cv::Mat& a, cv::Mat& o) { cv::flip(a, o, 0); }},
        {"16-bit turn 90 clockwise", CORXFM_ROTATE_RIGHT, [](const cv::Mat& a, cv::Mat& o) { cv::rotate(a, o, cv::ROTATE_90_CLOCKWISE); }},
    };
    for (const Turn& t : turns) {
        const bool deep = std::string(t.name).rfind("16", 0) == 0;
        Pair a(deep ? IMC_GRAY16 : IMC_GRAY, deep ? CV_16UC1 : CV_8UC1);
        randomFill(a.mat, 5);
        cv::Mat out;
        // Ours makes a new image each call (as the callers use it): its
        // pages are touched for the first time, which the floor's reused
        // buffer is not; OpenCV writes into a matrix it reuses.
        Row r = timeOp(
            t.name, rounds, [&] { CorImgFree(CorXfmRotateFlip(a.area, t.code, nullptr)); }, [&] { t.theirs(a.mat, out); },
            copyFloor(a.bytes(), a.bytes()));
        const CORIMG img = CorXfmRotateFlip(a.area, t.code, nullptr);
        const CORAREA ra = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
        t.theirs(a.mat, out);
        const cv::Mat mine(out.rows, out.cols, out.type(), CorImgGetRowPtr(ra, 0));
        r.compare = differences(mine, out);
        CorImgCloseArea(ra);
        CorImgFree(img);
        rows.push_back(r);
    }

    std::printf("%-32s %22s %22s %22s %22s %9s %9s  %s\n", "operation", "ours", "ours, 1 thread", "OpenCV", "floor",
        "ours/flr", "ours/cv", "same result as OpenCV?");
    for (const Row& r : rows)
        std::printf("%-32s %22s %22s %22s %22s %9s %9s  %s\n", r.name, benchstats::show(r.ours).c_str(),
            benchstats::show(r.ours1).c_str(), benchstats::show(r.cv).c_str(), benchstats::show(r.floor).c_str(),
            benchstats::ratio(r.ours, r.floor).c_str(), benchstats::ratio(r.ours, r.cv).c_str(), r.compare.c_str());
    std::printf("times in ms: median (min-max) of %d rounds; floor on one thread: a copy of the inputs onto the "
                "output (histogram: a read of the image)\n",
        rounds);
    return 0;
}
