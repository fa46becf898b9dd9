// rotatebench: free rotation by 10 degrees (bilinear, the image grows to
// hold the turn) of a 4096 x 4096 8-bit grey image, the way the conversion
// tool does it beside the warp of the image operations library alone, a
// floor and OpenCV.
//
//   floor               the plain memory work: the source read once and the
//                       result (4746 x 4746) written once
//   OPXOP32 alone       OpxOpWarp with the tool's corner points, mode 48
//                       (bilinear, bounding box), on the pool's threads
//   tool                VtWsRotate(10, 0) through the tool's
//                       MacroExecFunction on an image window of the program
//                       in this process: the area opened, the warp, the
//                       statement recorded, the new window opened (and
//                       closed again, untimed)
//   OpenCV              cv::warpAffine with the same mapping onto the same
//                       size, INTER_LINEAR, BORDER_CONSTANT 0
//
// Each figure is the median of the rounds (argument 1, default 9) with the
// fastest and slowest beside it and the first, cold, run; the rows take
// turns so that a busy machine slows all of them alike.  Ours runs on the
// image libraries' pool (VISTREL_THREADS or the machine's processors, at
// most 8), OpenCV on the same count (cv::setNumThreads); both are printed.
// After the timing the library's picture is compared with OpenCV's.
#include "bench_setup.h"
#include "bench_stats.h"

#include "model/record.h"
#include "opxop.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtimg/threadpool.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#ifdef BENCH_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 4096;
constexpr size_t kPixels = size_t(kSize) * kSize;
constexpr int kHundredths = 1000;

void row(const char* name, const char* threads, const benchstats::Figure& f, const std::string& extra = {})
{
    benchstats::printRow(40, name, threads, f, extra);
}

// The tool's corner points of a free rotation by c / 100 degrees.
void points(int c, POINT from[4], POINT to[4])
{
    const double r = c / 100.0 * 0.017453292;
    const POINT corners[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    for (int i = 0; i < 4; ++i) {
        from[i] = corners[i];
        const double x = corners[i].x, y = corners[i].y;
        to[i].x = LONG(std::trunc(y * std::sin(r)) + std::trunc(x * std::cos(r)));
        to[i].y = LONG(std::trunc(y * std::cos(r)) - std::trunc(x * std::sin(r)));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("rotatebench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    const MacroExecFunctionProc entry = benchkit::toolMacroEntry("rotatebench", "VTCONV32");
    if (!entry)
        return 1;

    // Smooth shading with a fine pattern, so that interpolation matters.
    std::vector<uint8_t> scene(kPixels);
    for (size_t i = 0; i < kPixels; ++i) {
        const size_t x = i % kSize, y = i / kSize;
        scene[i] = uint8_t((x + y) * 200 / (2 * kSize) + ((x * 7 + y * 13) % 50));
    }
    const CORIMG source = CorImgCreateEx(kSize, kSize, 1, IMC_GRAY, 0);
    CORAREA write = source >= 0 ? CorImgOpenArea(source, COR_ACCESS_READWRITE, nullptr) : nullptr;
    if (!write) {
        std::fprintf(stderr, "rotatebench: no image\n");
        return 1;
    }
    for (int y = 0; y < kSize; ++y)
        CorImgWriteRow(write, y, scene.data() + size_t(y) * kSize, 0);
    CorImgCloseArea(write);
    const HWND view = OpenImageWindow(nullptr, source, "source", 0);
    if (!view) {
        std::fprintf(stderr, "rotatebench: no image window\n");
        return 1;
    }
    benchkit::pump();

    const int threads = vtimg::poolThreads();
    char poolThreads[16];
    std::snprintf(poolThreads, sizeof poolThreads, "%d", threads);
    char cvThreads[16] = "-";
#ifdef BENCH_HAVE_OPENCV
    cv::setNumThreads(threads);
    std::snprintf(cvThreads, sizeof cvThreads, "%d", cv::getNumThreads());
    std::printf("OpenCV %s\n", CV_VERSION);
#endif
    std::printf("%d x %d 8-bit grey turned by %d.%02d degrees, bilinear, grown; %d rounds; threads %d (ours), %s "
                "(OpenCV)\n",
        kSize, kSize, kHundredths / 100, kHundredths % 100, rounds, threads, cvThreads);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average at the start: %.2f\n", load[0]);
    std::printf("  %-40s %-7s %-26s\n", "", "threads", "ms median (min-max)");

    POINT from[4], to[4];
    points(kHundredths, from, to);
    CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
    CORIMG lastLibrary = -1;
    auto keep = [](CORIMG& slot, CORIMG image) {
        if (slot >= 0)
            CorImgFree(slot);
        slot = image;
    };
    auto library = [&] { keep(lastLibrary, OpxOpWarp(area, from, to, 4, OPX_WARP_SMOOTH | OPX_WARP_GROW, nullptr)); };
    library();
    WORD size[2] = {0, 0};
    if (lastLibrary < 0 || CorImgControl(lastLibrary, COR_CTL_SIZE, 0, 0, size) != 0) {
        std::fprintf(stderr, "rotatebench: the warp failed (%d)\n", lastLibrary);
        return 1;
    }
    const int W = size[0], H = size[1];
    std::vector<uint8_t> out(size_t(W) * size_t(H));
    auto floor = [&] { benchstats::readWriteFloor(scene.data(), kPixels, out.data(), out.size()); };

    int toolResult = 0;
    HWND lastWindow = nullptr;
    auto viaTool = [&] {
        MacroCommandArgs args {};
        const float degrees = kHundredths / 100.0f;
        int32_t bits = 0;
        std::memcpy(&bits, &degrees, sizeof bits);
        args.values[args.argCount++] = bits;
        args.values[args.argCount++] = 0;
        ProgressCallback noProgress = nullptr;
        toolResult = entry(frame, 23260, &args, &noProgress);
        lastWindow = toolResult >= 0
            ? reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_BY_DOC_ID, toolResult))
            : nullptr;
    };
    auto closeToolWindow = [&] {
        if (lastWindow)
            VtDocClose(lastWindow);
        lastWindow = nullptr;
        ResetStatementBuffer();
        // The source is the active window again for the next round.
        const HWND child = GetParent(view);
        SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        benchkit::pump();
    };

#ifdef BENCH_HAVE_OPENCV
    const cv::Mat src(kSize, kSize, CV_8UC1, scene.data());
    cv::Mat dst;
    // The library's mapping: forward through the fitted turn, the result's
    // origin at the floor of the turned corners.
    const double r = kHundredths / 100.0 * 0.017453292;
    const double k = std::trunc(1000 * std::cos(r)) / 1000, s = std::trunc(1000 * std::sin(r)) / 1000;
    const double xs[4] = {0, kSize - 1.0, kSize - 1.0, 0}, ys[4] = {0, 0, kSize - 1.0, kSize - 1.0};
    double minX = 1e300, minY = 1e300;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, k * xs[i] + s * ys[i]);
        minY = std::min(minY, -s * xs[i] + k * ys[i]);
    }
    const cv::Mat m = (cv::Mat_<double>(2, 3) << k, s, -std::floor(minX + 1e-9), -s, k, -std::floor(minY + 1e-9));
    auto opencv
        = [&] { cv::warpAffine(src, dst, m, cv::Size(W, H), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0)); };
#endif

    std::vector<std::function<void()>> bodies = {floor, library, viaTool};
#ifdef BENCH_HAVE_OPENCV
    bodies.push_back(opencv);
#endif
    // The tool's last window is closed untimed before each of its runs.
    const std::vector<std::function<void()>> prepare = {nullptr, nullptr, closeToolWindow};
    const auto t = benchstats::timeInTurn(rounds, bodies, prepare);
    closeToolWindow();

    std::printf("result %d x %d\n", W, H);
    row("floor: 16 MB read, result written", "1", t[0]);
    row("OPXOP32 alone: OpxOpWarp mode 48", poolThreads, t[1], benchstats::ratio(t[1], t[0]) + " of the floor");
    row("tool: VtWsRotate(10, 0), macro entry", poolThreads, t[2],
        benchstats::ratio(t[2], t[1]) + " of OPXOP32" + (toolResult >= 0 ? "" : " (the command failed)"));
#ifdef BENCH_HAVE_OPENCV
    row("OpenCV: warpAffine INTER_LINEAR", cvThreads, t[3], "");
    std::printf("  tool / OpenCV %s, OPXOP32 / OpenCV %s\n", benchstats::ratio(t[2], t[3]).c_str(),
        benchstats::ratio(t[1], t[3]).c_str());
    if (dst.cols == W && dst.rows == H) {
        std::vector<uint8_t> ours(size_t(W) * size_t(H));
        CORAREA a = CorImgOpenArea(lastLibrary, COR_ACCESS_READ, nullptr);
        for (int y = 0; a && y < H; ++y)
            CorImgReadRow(a, y, ours.data() + size_t(y) * size_t(W), 0);
        if (a)
            CorImgCloseArea(a);
        // Inside only: pixels mapped from two pixels or more inside the
        // source, where neither fill reaches.
        const double x0 = std::floor(minX + 1e-9), y0 = std::floor(minY + 1e-9), n = k * k + s * s;
        size_t differ = 0, compared = 0;
        int most = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double sx = (k * (x + x0) - s * (y + y0)) / n, sy = (s * (x + x0) + k * (y + y0)) / n;
                if (sx < 2 || sy < 2 || sx > kSize - 3 || sy > kSize - 3)
                    continue;
                ++compared;
                const int d = std::abs(int(ours[size_t(y) * size_t(W) + size_t(x)]) - int(dst.at<uint8_t>(y, x)));
                if (d > 1)
                    ++differ;
                most = std::max(most, d);
            }
        std::printf("  OPXOP32 against OpenCV inside the turned picture: %zu of %zu samples differ by more than 1 "
                    "(at most %d; OpenCV interpolates in fixed point)\n",
            differ, compared, most);
    }
#endif
    keep(lastLibrary, -1);
    CorImgCloseArea(area);
    return 0;
}
