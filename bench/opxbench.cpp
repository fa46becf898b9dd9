// opxbench: the image operation libraries (OPXOP32, OPXHST32, CORXFM32) on
// 4096 x 4096 images beside the plain memory work each must do and beside
// OpenCV on equal work, in one run.
//
//   8-bit add, saturating        OpxOpImageEx OPA_ADD      | cv::add
//   16-bit subtract, saturating  OpxOpImageEx OPA_SUB      | cv::subtract
//   8-bit AND                    OpxOpImage OPL_AND        | cv::bitwise_and
//   16-bit minimum               OpxOpImageEx OPA_MIN      | cv::min
//   24-bit colour add            OpxOpImageEx OPA_ADD      | cv::add
//   float add                    OpxOpImageEx OPA_ADD      | cv::add
//   8-bit times 0.5              OpxOpApply OPA_MULT       | convertTo(alpha 0.5)
//   16-bit histogram, 65536/256  OpxHstCompute             | cv::calcHist
//   16-bit histogram, 3 levels   OpxHstCompute 65536 bins  | cv::calcHist (levels in random order)
//   16 to 8 bits with a range    CorCnvToTypeEx            | convertTo
//   turn 90 degrees clockwise    CorXfmRotateFlip          | cv::rotate
//   flip left-right, up-down     CorXfmRotateFlip          | cv::flip
//
// Every operation is timed twice, each time with both sides and the floor on
// the same number of threads, printed in the row: once on one thread each
// (our pool set to 1, cv::setNumThreads(1)), once on the machine's threads
// (our pool's default, and as many for OpenCV).  OpenCV threads none of
// these operations, so its second row shows what it does given the threads
// (its time on N over its time on 1 is printed beside it).  The floor is the
// plain memory work: reading the inputs and writing the output once, on the
// pool with as many threads.  For an operation in place that is a copy of
// the source onto a buffer as large as the target (the copy reads each of
// its lines before writing it, as the operation reads its target); for a
// new image a copy of the source onto it; for the histogram a read of the
// image.  Both sides work in place where ours
// does (OpenCV writes into its first operand) and make a new image where
// ours does (OpenCV a new matrix each call).  The cold column is the first
// call at that thread count (new images take fresh pages); a line before the
// table times the very first job of the process that wakes the pool's
// threads (they start then) beside the same call warm.  Each
// result is compared with OpenCV's after the timing.
//
// A second table shows the pool's choice of threads: one pointwise
// operation (8-bit add) and a Gaussian (13 taps, sigma 2, OPXFLT32 beside
// cv::GaussianBlur) on 256^2 to 8192^2 pixels, on one thread, on N as the
// pool chooses, and on N with every job made to wake all helpers.
//
//   opxbench [rounds [only]]   median, min and max of `rounds` (default 7;
//                              the smaller images of the second table take
//                              more); `only`: the rows whose name holds it
//                              ("threads" for the second table alone)
#include "bench_stats.h"
#include "corcnv.h"
#include "corimg.h"
#include "corxfm.h"
#include "opxflt.h"
#include "opxhst.h"
#include "opxop.h"
#include "vtimg/threadpool.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>

namespace {

constexpr int kW = 4096;
constexpr int kH = 4096;
constexpr size_t kPixels = size_t(kW) * kH;

// Both sides on `threads` threads (0: our pool's default, the machine's).
int g_machineThreads = 1;
const char* g_only = nullptr;
bool want(const char* name)
{
    return !g_only || std::strstr(name, g_only);
}
void useThreads(int threads)
{
    vtimg::setPoolThreads(threads == 1 ? 1 : 0);
    cv::setNumThreads(threads == 1 ? 1 : g_machineThreads);
}

// A core image whose pixels are also seen as an OpenCV matrix (the core's
// rows are packed, so one Mat header covers them).
struct Pair {
    CORIMG image = -1;
    CORAREA area = nullptr;
    cv::Mat mat;
    Pair(int type, int cvType, int w = kW, int h = kH)
    {
        image = CorImgCreate(w, h, type, 0);
        area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        mat = cv::Mat(h, w, cvType, CorImgGetRowPtr(area, 0));
    }
    ~Pair()
    {
        CorImgCloseArea(area);
        CorImgFree(image);
    }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;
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

// OpenCV's histogram of `bins` equal bins over the 16-bit levels of `m`.
void cvHistogram16(const cv::Mat& m, int bins, cv::Mat& hist)
{
    const int size[] = {bins};
    const float range[] = {0, 65536};
    const float* ranges[] = {range};
    const int channels[] = {0};
    cv::calcHist(&m, 1, channels, cv::Mat(), hist, 1, size, ranges);
}

// How many of the first `bins` counts differ from OpenCV's.
std::string binsDiffer(const std::vector<DWORD>& counts, const cv::Mat& hist, int bins)
{
    size_t differ = 0;
    for (int i = 0; i < bins; ++i)
        differ += double(counts[size_t(i)]) != double(hist.at<float>(i));
    return std::to_string(differ) + " bins differ";
}

// The memory floor on the pool with the thread count in force: the copy
// split into 64 slices, each slice's share of the input onto its share of
// the output.
void poolFloor(const uint8_t* in, size_t inBytes, uint8_t* out, size_t outBytes)
{
    constexpr int kSlices = 64;
    vtimg::forEachBand(kSlices, 1, [&](int i, int, int) {
        const size_t i0 = inBytes * size_t(i) / kSlices, i1 = inBytes * size_t(i + 1) / kSlices;
        const size_t o0 = outBytes * size_t(i) / kSlices, o1 = outBytes * size_t(i + 1) / kSlices;
        benchstats::readWriteFloor(in + i0, i1 - i0, out + o0, o1 - o0);
    });
}

struct Row {
    const char* name;
    benchstats::Figure ours1, cv1, floor1, oursN, cvN, floorN;
    std::string compare;
};

Row timeOp(const char* name, int rounds, const std::function<void()>& ours, const std::function<void()>& theirs,
    const std::function<void()>& floor)
{
    auto one = [] { useThreads(1); };
    auto all = [] { useThreads(0); };
    const auto f
        = benchstats::timeInTurn(rounds, {ours, theirs, floor, ours, theirs, floor}, {one, one, one, all, all, all});
    useThreads(0);
    return {name, f[0], f[1], f[2], f[3], f[4], f[5], ""};
}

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

std::string coldText(const benchstats::Figure& f)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.2f", f.cold);
    return s;
}

void printRows(const std::vector<Row>& rows, int rounds)
{
    std::printf("%-32s %3s %22s %7s %22s %7s %22s %8s %8s  %s\n", "operation", "thr", "ours", "cold", "OpenCV", "cold",
        "floor", "ours/cv", "ours/flr", "same result as OpenCV? / OpenCV on N over on 1");
    for (const Row& r : rows) {
        std::printf("%-32s %3d %22s %7s %22s %7s %22s %8s %8s  %s\n", r.name, 1, benchstats::show(r.ours1).c_str(),
            coldText(r.ours1).c_str(), benchstats::show(r.cv1).c_str(), coldText(r.cv1).c_str(),
            benchstats::show(r.floor1).c_str(), benchstats::ratio(r.ours1, r.cv1).c_str(),
            benchstats::ratio(r.ours1, r.floor1).c_str(), r.compare.c_str());
        const double cvGain = r.cv1.median > 0 ? r.cvN.median / r.cv1.median : 0;
        std::printf("%-32s %3d %22s %7s %22s %7s %22s %8s %8s  OpenCV %.2fx%s\n", "", g_machineThreads,
            benchstats::show(r.oursN).c_str(), coldText(r.oursN).c_str(), benchstats::show(r.cvN).c_str(),
            coldText(r.cvN).c_str(), benchstats::show(r.floorN).c_str(), benchstats::ratio(r.oursN, r.cvN).c_str(),
            benchstats::ratio(r.oursN, r.floorN).c_str(), cvGain, cvGain > 0.85 ? " (does not thread)" : "");
    }
    std::printf(
        "times in ms: median (min-max) of %d rounds; cold: the first call at that thread count; floor: a copy "
        "of the source onto a buffer of the output's size (histogram: a read of the image) on as many threads\n",
        rounds);
}

// The machine's load as /proc/loadavg gives it: threads ready to run now
// and the one-minute average.
std::string machineLoad()
{
    double one = 0;
    int running = 0, total = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %*f %*f %d/%d", &one, &running, &total) != 3)
            running = 0;
        std::fclose(f);
    }
    char s[96];
    std::snprintf(s, sizeof s, "machine: load %.2f, %d threads ready to run", one, running);
    return s;
}

// The pool's choice of threads: ours on one thread and on N, OpenCV beside
// it where it has the operation threaded.
void scalingTable(int rounds)
{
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

    std::printf("\nthreads by work: ours on 1 thread and on %d (the pool decides how many it wakes); %s\n",
        g_machineThreads, machineLoad().c_str());
    std::printf("%-24s %10s %6s %24s %24s %8s %24s %8s %24s %24s\n", "operation", "size", "rounds", "ours, 1 thread",
        "ours, N threads", "N/1", "ours, N, every job shared", "shared/1", "OpenCV, 1 thread", "OpenCV, N threads");
    for (const int side : {256, 1024, 4096, 8192}) {
        const double scale = double(kW) * kH / (double(side) * side);
        const int least = std::max(rounds, 15);
        const int n = int(std::clamp(double(least) * scale, double(least), 201.0)) | 1;
        Pair a(IMC_GRAY, CV_8UC1, side, side), b(IMC_GRAY, CV_8UC1, side, side);
        randomFill(a.mat, 11);
        randomFill(b.mat, 12);
        cv::Mat out(side, side, CV_8UC1);
        auto add = [&] { OpxOpImageEx(a.area, b.area, nullptr, OPA_ADD, nullptr); };
        auto gauss = [&] { OpxFltConvolveRowColumn(a.area, &row, &col, nullptr); };
        auto cvGauss = [&] { cv::GaussianBlur(b.mat, out, cv::Size(13, 13), 2.0, 2.0, cv::BORDER_REPLICATE); };
        auto one = [] { useThreads(1); };
        auto all = [] { useThreads(0); };
        auto forced = [] {
            useThreads(0);
            vtimg::setPoolAlwaysShares(true);
        };
        auto unforce = [] { vtimg::setPoolAlwaysShares(false); };
        const auto f
            = benchstats::timeInTurn(n, {add, add, add, unforce, gauss, gauss, gauss, unforce, cvGauss, cvGauss},
                {one, all, forced, nullptr, one, all, forced, nullptr, one, all});
        unforce();
        useThreads(0);
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", side, side);
        auto line = [&](const char* name, const benchstats::Figure& o1, const benchstats::Figure& oN,
                        const benchstats::Figure& oAll, const benchstats::Figure* c1, const benchstats::Figure* cN) {
            std::printf("%-24s %10s %6d %24s %24s %8s %24s %8s %24s %24s%s\n", name, size, n,
                benchstats::show(o1, 3).c_str(), benchstats::show(oN, 3).c_str(), benchstats::ratio(oN, o1).c_str(),
                benchstats::show(oAll, 3).c_str(), benchstats::ratio(oAll, o1).c_str(),
                c1 ? benchstats::show(*c1, 3).c_str() : "-", cN ? benchstats::show(*cN, 3).c_str() : "-",
                oN.median > 1.05 * o1.median ? "  N slower than 1" : "");
        };
        line("8-bit add, saturating", f[0], f[1], f[2], nullptr, nullptr);
        line("Gaussian 13 taps, 8-bit", f[4], f[5], f[6], &f[8], &f[9]);
    }
    std::printf("times in ms: median (min-max), at least 15 rounds; N/1: the median on N threads over the one on 1 "
                "(flagged past 1.05); every job shared: the pool made to wake all its helpers for every job, whatever "
                "the work and the machine's load (as it did before it chose)\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    g_only = argc > 2 ? argv[2] : nullptr;
    g_machineThreads = vtimg::poolThreads();
    std::printf("opxbench: %d x %d pixels, %d rounds; each row on 1 thread and on %d, ours and OpenCV %s alike; %s\n",
        kW, kH, rounds, g_machineThreads, CV_VERSION, machineLoad().c_str());
    // The pool's threads start on the first job that wakes helpers: that
    // first call, made to share, beside the next ones (before anything
    // else of the process touches the pool).
    if (want("first pool start")) {
        Pair a(IMC_GRAY, CV_8UC1), b(IMC_GRAY, CV_8UC1);
        randomFill(a.mat, 7);
        randomFill(b.mat, 8);
        vtimg::setPoolAlwaysShares(true);
        auto add = [&] { OpxOpImageEx(a.area, b.area, nullptr, OPA_ADD, nullptr); };
        const double first = benchstats::msOf(add);
        const auto warm = benchstats::timeInTurn(rounds, {add});
        vtimg::setPoolAlwaysShares(false);
        std::printf("first pool start: 8-bit add on %d threads, every job shared: first call %.2f ms (the pool's "
                    "threads start), then %.2f ms warm (%s)\n",
            g_machineThreads, first, warm[0].median, benchstats::show(warm[0]).c_str());
    }
    std::vector<uint8_t> floorIn(kPixels * 8, 1), floorOut(kPixels * 4, 0);
    auto copyFloor
        = [&](size_t in, size_t out) { return [&, in, out] { poolFloor(floorIn.data(), in, floorOut.data(), out); }; };
    std::vector<Row> rows;

    // Two-operand arithmetic and logic: target a (changed in place), source
    // b; OpenCV likewise writes into its first operand.
    struct Binary {
        const char* name;
        int type, cvType;
        std::function<int(CORAREA, CORAREA)> ours;
        std::function<void(const cv::Mat&, const cv::Mat&, cv::Mat&)> theirs;
    };
    const std::vector<Binary> binaries = {
        {"8-bit add, saturating", IMC_GRAY, CV_8UC1,
            [](CORAREA a, CORAREA b) { return OpxOpImageEx(a, b, nullptr, OPA_ADD, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::add(a, b, o); }},
        {"16-bit subtract, saturating", IMC_GRAY16, CV_16UC1,
            [](CORAREA a, CORAREA b) { return OpxOpImageEx(a, b, nullptr, OPA_SUB, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::subtract(a, b, o); }},
        {"8-bit AND", IMC_GRAY, CV_8UC1, [](CORAREA a, CORAREA b) { return OpxOpImage(a, b, OPL_AND, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::bitwise_and(a, b, o); }},
        {"16-bit minimum", IMC_GRAY16, CV_16UC1,
            [](CORAREA a, CORAREA b) { return OpxOpImageEx(a, b, nullptr, OPA_MIN, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::min(a, b, o); }},
        {"24-bit colour add, saturating", IMC_RGB, CV_8UC3,
            [](CORAREA a, CORAREA b) { return OpxOpImageEx(a, b, nullptr, OPA_ADD, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::add(a, b, o); }},
        {"float add", IMC_FLOAT, CV_32FC1,
            [](CORAREA a, CORAREA b) { return OpxOpImageEx(a, b, nullptr, OPA_ADD, nullptr); },
            [](const cv::Mat& a, const cv::Mat& b, cv::Mat& o) { cv::add(a, b, o); }},
    };
    for (const Binary& op : binaries) {
        if (!want(op.name))
            continue;
        Pair a(op.type, op.cvType), b(op.type, op.cvType);
        randomFill(a.mat, 1);
        randomFill(b.mat, 2);
        const cv::Mat original = a.mat.clone();
        cv::Mat theirs = original.clone();
        // Repeated runs change the pixels; the work does not depend on them.
        Row r = timeOp(
            op.name, rounds, [&] { op.ours(a.area, b.area); }, [&] { op.theirs(theirs, b.mat, theirs); },
            copyFloor(a.bytes(), a.bytes()));
        original.copyTo(a.mat);
        original.copyTo(theirs);
        if (op.ours(a.area, b.area) != 0)
            std::printf("  %s failed\n", op.name);
        op.theirs(theirs, b.mat, theirs);
        r.compare = differences(a.mat, theirs, op.type == IMC_FLOAT ? 1e-4 : 0);
        rows.push_back(r);
    }

    if (want("8-bit times 0.5")) {
        Pair a(IMC_GRAY, CV_8UC1);
        randomFill(a.mat, 3);
        const cv::Mat original = a.mat.clone();
        cv::Mat theirs = original.clone();
        const double half = 0.5;
        Row r = timeOp(
            "8-bit times 0.5", rounds, [&] { OpxOpApply(a.area, &half, OPA_MULT, nullptr); },
            [&] { theirs.convertTo(theirs, CV_8U, 0.5); }, copyFloor(a.bytes(), a.bytes()));
        original.copyTo(a.mat);
        original.copyTo(theirs);
        OpxOpApply(a.area, &half, OPA_MULT, nullptr);
        theirs.convertTo(theirs, CV_8U, 0.5);
        r.compare = differences(a.mat, theirs) + "; halves: ours up, OpenCV to even";
        rows.push_back(r);
    }

    if (want("16 to 8 bits, range (new image)")) {
        // A conversion into a new image: 16-bit grey with a range onto 8 bits;
        // OpenCV converts into a new matrix each call.
        Pair a(IMC_GRAY16, CV_16UC1);
        randomFill(a.mat, 6);
        const double range[2] = {1000, 60000};
        const double scale = 255.0 / 59000.0;
        Row r = timeOp(
            "16 to 8 bits, range (new image)", rounds,
            [&] { CorImgFree(CorCnvToTypeEx(a.area, IMC_GRAY, 0, 1, range)); },
            [&] {
                cv::Mat fresh;
                a.mat.convertTo(fresh, CV_8U, scale, -1000.0 * scale);
            },
            copyFloor(a.bytes(), a.bytes() / 2));
        cv::Mat out;
        a.mat.convertTo(out, CV_8U, scale, -1000.0 * scale);
        const CORIMG img = CorCnvToTypeEx(a.area, IMC_GRAY, 0, 1, range);
        const CORAREA ra = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
        const cv::Mat mine(out.rows, out.cols, out.type(), CorImgGetRowPtr(ra, 0));
        r.compare = differences(mine, out) + "; rounding of the scale differs";
        CorImgCloseArea(ra);
        CorImgFree(img);
        rows.push_back(r);
    }

    if (want("16-bit histogram, 65536 bins") || want("16-bit histogram, 256 bins")) {
        Pair a(IMC_GRAY16, CV_16UC1);
        randomFill(a.mat, 4);
        std::vector<DWORD> counts(65536);
        cv::Mat hist;
        auto theirs = [&] { cvHistogram16(a.mat, 65536, hist); };
        auto readFloor = [&] { poolFloor(floorIn.data(), a.bytes(), floorOut.data(), 0); };
        Row r = timeOp(
            "16-bit histogram, 65536 bins", rounds, [&] { OpxHstCompute(a.area, counts.data(), 65536, 0); }, theirs,
            readFloor);
        r.compare = binsDiffer(counts, hist, 65536);
        rows.push_back(r);

        auto theirs256 = [&] { cvHistogram16(a.mat, 256, hist); };
        Row r256 = timeOp(
            "16-bit histogram, 256 bins", rounds, [&] { OpxHstCompute(a.area, counts.data(), 256, 0); }, theirs256,
            readFloor);
        r256.compare = binsDiffer(counts, hist, 256);
        rows.push_back(r256);
    }

    // Levels that repeat: three levels in random order, so that a bin's
    // increments follow each other closely (a noisy image of few levels).
    if (want("16-bit histogram, 3 levels, 64K")) {
        Pair a(IMC_GRAY16, CV_16UC1);
        cv::RNG rng(5);
        rng.fill(a.mat, cv::RNG::UNIFORM, 1000, 1003);
        std::vector<DWORD> counts(65536);
        cv::Mat hist;
        auto theirs = [&] { cvHistogram16(a.mat, 65536, hist); };
        Row r = timeOp(
            "16-bit histogram, 3 levels, 64K", rounds, [&] { OpxHstCompute(a.area, counts.data(), 65536, 0); }, theirs,
            [&] { poolFloor(floorIn.data(), a.bytes(), floorOut.data(), 0); });
        r.compare = binsDiffer(counts, hist, 65536);
        rows.push_back(r);
    }

    struct Turn {
        const char* name;
        int code;
        std::function<void(const cv::Mat&, cv::Mat&)> theirs;
    };
    const std::vector<Turn> turns = {
        {"8-bit turn 90 clockwise", CORXFM_ROTATE_RIGHT,
            [](const cv::Mat& a, cv::Mat& o) { cv::rotate(a, o, cv::ROTATE_90_CLOCKWISE); }},
        {"8-bit flip left-right", CORXFM_FLIP_LEFT_RIGHT, [](const cv::Mat& a, cv::Mat& o) { cv::flip(a, o, 1); }},
        {"8-bit flip up-down", CORXFM_FLIP_UP_DOWN, [](const cv::Mat& a, cv::Mat& o) { cv::flip(a, o, 0); }},
        {"16-bit turn 90 clockwise", CORXFM_ROTATE_RIGHT,
            [](const cv::Mat& a, cv::Mat& o) { cv::rotate(a, o, cv::ROTATE_90_CLOCKWISE); }},
    };
    for (const Turn& t : turns) {
        if (!want(t.name))
            continue;
        const bool deep = std::string(t.name).rfind("16", 0) == 0;
        Pair a(deep ? IMC_GRAY16 : IMC_GRAY, deep ? CV_16UC1 : CV_8UC1);
        randomFill(a.mat, 5);
        // Ours makes a new image each call (as the callers use it), and so
        // does OpenCV here: a new matrix each call.
        Row r = timeOp(
            t.name, rounds, [&] { CorImgFree(CorXfmRotateFlip(a.area, t.code, nullptr)); },
            [&] {
                cv::Mat fresh;
                t.theirs(a.mat, fresh);
            },
            copyFloor(a.bytes(), a.bytes()));
        cv::Mat out;
        const CORIMG img = CorXfmRotateFlip(a.area, t.code, nullptr);
        const CORAREA ra = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
        t.theirs(a.mat, out);
        const cv::Mat mine(out.rows, out.cols, out.type(), CorImgGetRowPtr(ra, 0));
        r.compare = differences(mine, out);
        CorImgCloseArea(ra);
        CorImgFree(img);
        rows.push_back(r);
    }

    if (!rows.empty()) {
        printRows(rows, rounds);
        // The 65536-bin histogram against its floor, a read of the image;
        // the histograms' time a pixel (the floor's beside it).
        for (const Row& r : rows) {
            if (std::strstr(r.name, "histogram") == nullptr)
                continue;
            for (const auto& [threads, ours, floor] :
                {std::tuple {1, r.ours1, r.floor1}, std::tuple {g_machineThreads, r.oursN, r.floorN}}) {
                if (std::strcmp(r.name, "16-bit histogram, 65536 bins") == 0)
                    std::printf("target: %s, %d thread(s): %s its floor  %s (at most 2.00x)\n", r.name, threads,
                        benchstats::ratio(ours, floor).c_str(), ours.median <= 2 * floor.median ? "met" : "MISSED");
                std::printf("a pixel: %s, %d thread(s): %.3f ns (floor %.3f ns)\n", r.name, threads,
                    ours.median * 1e6 / double(kPixels), floor.median * 1e6 / double(kPixels));
            }
        }
    }
    if (want("threads by work"))
        scalingTable(rounds);
    return 0;
}
