// resizebench: a 4096 x 4096 8-bit grey image resized to 2048 x 2048 (50 %)
// with smoothing, the way the conversion tool does it, beside the transform
// library alone, a floor and OpenCV.
//
//   floor                     the plain memory work: 16 MB read, 4 MB written
//   plain 2 x 2 mean          what a kernel for whole reduction factors would
//                             do: (a + b + c + d + 2) / 4 in plain row loops
//   CORXFM32 alone            CorXfmResize (smooth: the mean of the covered
//                             pixels; whole reductions by powers of two as
//                             block sums in bands), on the pool's threads and
//                             on one thread
//   tool: resize of the area  the tool's resize (properties, calibration,
//                             frame range) without the macro entry
//   tool: VtWsScale           MacroExecFunction 23310 on the active window:
//                             the area opened, the resize, the new window
//                             titled and opened
//   OpenCV INTER_AREA         cv::resize on one thread and on the machine's,
//                             into a new matrix each time as ours makes a new
//                             image each time
//
// Each figure is the median of the rounds (argument 1, default 15) with the
// fastest and slowest beside it and the first, cold, run; the rows take
// turns.  The window a VtWsScale round opens is closed before the next
// round, untimed.  The tool's samples are compared with OpenCV's.
#include "bench_setup.h"
#include "bench_stats.h"

#include "corxfm.h"
#include "opxaoi.h"
#include "resize.h"
#include "vtimg/threadpool.h"
#include "vtproto/appmsg.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kSize = 4096;
constexpr int kHalf = kSize / 2;
constexpr size_t kPixels = size_t(kSize) * kSize;

using MacroEntry = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
using Entries = const conv::ResizeTestEntries* (*)();

void row(const char* name, const char* threads, const benchstats::Figure& f, const std::string& extra = {})
{
    benchstats::printRow(40, name, threads, f, extra);
}

std::vector<uint8_t> pixelsOf(CORIMG image, int width, int height)
{
    std::vector<uint8_t> out(size_t(width) * size_t(height));
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    for (int y = 0; area && y < height; ++y)
        CorImgReadRow(area, y, out.data() + size_t(y) * size_t(width), 0);
    if (area)
        CorImgCloseArea(area);
    return out;
}

std::string differences(const std::vector<uint8_t>& got, const cv::Mat& want)
{
    size_t n = 0;
    int most = 0;
    for (size_t i = 0; i < got.size() && i < want.total(); ++i) {
        const int d = std::abs(int(got[i]) - int(want.data[i]));
        if (d) {
            ++n;
            most = std::max(most, d);
        }
    }
    char s[96];
    std::snprintf(s, sizeof s, "%zu samples differ from OpenCV's (by at most %d)", n, most);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("resizebench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    HMODULE tool = LoadLibrary("VTCONV32");
    auto exec = tool ? reinterpret_cast<MacroEntry>(GetProcAddress(tool, "MacroExecFunction")) : nullptr;
    auto table = tool ? reinterpret_cast<Entries>(GetProcAddress(tool, "ConvResizeTestEntries")) : nullptr;
    if (!exec || !table) {
        std::fprintf(stderr, "resizebench: VTCONV32 or its entries cannot be loaded\n");
        return 1;
    }
    const conv::ResizeTestEntries* e = table();

    // Smooth shading with noise, so that every 2 x 2 mean is its own.
    std::vector<uint8_t> scene(kPixels);
    std::mt19937 random(7);
    for (size_t i = 0; i < kPixels; ++i) {
        const size_t x = i % kSize, y = i / kSize;
        scene[i] = uint8_t(std::min<size_t>(255, (x + y) * 200 / (2 * kSize) + random() % 56));
    }
    const CORIMG source = CorImgCreate(kSize, kSize, IMC_GRAY, 0);
    CORAREA write = source >= 0 ? CorImgOpenArea(source, COR_ACCESS_READWRITE, nullptr) : nullptr;
    if (!write) {
        std::fprintf(stderr, "resizebench: no image\n");
        return 1;
    }
    for (int y = 0; y < kSize; ++y)
        CorImgWriteRow(write, y, scene.data() + size_t(y) * kSize, 0);
    CorImgCloseArea(write);
    const HWND sourceView = OpenImageWindow(nullptr, source, nullptr, 0);
    if (!sourceView) {
        std::fprintf(stderr, "resizebench: no image window\n");
        return 1;
    }

    const int machine = vtimg::poolThreads();
    char machineThreads[16];
    std::snprintf(machineThreads, sizeof machineThreads, "%d", machine);
    std::printf("%d x %d 8-bit grey to %d x %d, smooth; %d rounds\n", kSize, kSize, kHalf, kHalf, rounds);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average at the start: %.2f\n", load[0]);
    std::printf("  %-40s %-7s %-26s\n", "", "threads", "ms median (min-max)");

    CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
    std::vector<uint8_t> out(size_t(kHalf) * kHalf);
    const cv::Mat src(kSize, kSize, CV_8UC1, scene.data());
    cv::Mat dst;
    CORIMG lastLibrary = -1, lastTool = -1;
    auto keep = [](CORIMG& slot, CORIMG image) {
        if (slot >= 0)
            CorImgFree(slot);
        slot = image;
    };
    auto floor = [&] { benchstats::readWriteFloor(scene.data(), kPixels, out.data(), out.size()); };
    std::vector<uint8_t> boxed(size_t(kHalf) * kHalf);
    auto box = [&] {
        for (int y = 0; y < kHalf; ++y) {
            const uint8_t* a = scene.data() + size_t(2 * y) * kSize;
            const uint8_t* b = a + kSize;
            uint8_t* d = boxed.data() + size_t(y) * kHalf;
            for (int x = 0; x < kHalf; ++x)
                d[x] = uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
        }
    };
    auto library = [&] { keep(lastLibrary, CorXfmResize(area, kHalf, kHalf, 1, nullptr)); };
    auto libraryOne = [&] {
        vtimg::setPoolThreads(1);
        keep(lastLibrary, CorXfmResize(area, kHalf, kHalf, 1, nullptr));
        vtimg::setPoolThreads(0);
    };
    auto toolArea = [&] { keep(lastTool, e->resizeArea(frame, area, kHalf, kHalf, 1, nullptr)); };
    HWND opened = nullptr;
    int scaleResult = 0;
    auto viaMacro = [&] {
        MacroCommandArgs args {};
        args.argCount = 3;
        args.values[0] = kHalf;
        args.values[1] = kHalf;
        args.values[2] = 1;
        ProgressCallback progress = nullptr;
        scaleResult = exec(frame, 23310, &args, &progress);
        opened = reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0));
    };
    // The window of the previous round closed; the source is the active one
    // again.
    auto closeOpened = [&] {
        if (opened && opened != sourceView && IsWindow(opened))
            SendMessage(opened, WM_CLOSE, 0, 0);
        opened = nullptr;
    };
    auto cvOne = [&] {
        cv::setNumThreads(1);
        dst = cv::Mat();
        cv::resize(src, dst, cv::Size(kHalf, kHalf), 0, 0, cv::INTER_AREA);
    };
    auto cvAll = [&] {
        cv::setNumThreads(machine);
        dst = cv::Mat();
        cv::resize(src, dst, cv::Size(kHalf, kHalf), 0, 0, cv::INTER_AREA);
    };
    const auto t = benchstats::timeInTurn(rounds, {floor, library, toolArea, viaMacro, cvOne, cvAll, box, libraryOne},
        {nullptr, nullptr, nullptr, closeOpened});
    if (scaleResult < 0)
        std::printf("  VtWsScale answered %d\n", scaleResult);

    row("floor: 16 MB read, 4 MB written", "1", t[0]);
    row("CORXFM32 alone: CorXfmResize smooth", machineThreads, t[1],
        benchstats::ratio(t[1], t[5]) + " of OpenCV on " + machineThreads + ", " + benchstats::ratio(t[1], t[0])
            + " of the floor");
    row("CORXFM32 alone, one thread", "1", t[7], benchstats::ratio(t[7], t[4]) + " of OpenCV on one thread");
    row("tool: resize of the area", machineThreads, t[2], benchstats::ratio(t[2], t[1]) + " of CORXFM32");
    row("tool: VtWsScale through the macro entry", machineThreads, t[3],
        benchstats::ratio(t[3], t[5]) + " of OpenCV on " + machineThreads + ", " + benchstats::ratio(t[3], t[1])
            + " of CORXFM32");
    row("OpenCV resize INTER_AREA", "1", t[4], benchstats::ratio(t[4], t[0]) + " of the floor");
    row("OpenCV resize INTER_AREA", machineThreads, t[5], benchstats::ratio(t[5], t[0]) + " of the floor");
    row("plain 2 x 2 mean in row loops", "1", t[6],
        benchstats::ratio(t[6], t[4]) + " of OpenCV on one thread, " + benchstats::ratio(t[6], t[0]) + " of the floor");
    closeOpened();
    std::printf("    2 x 2 mean: %s\n", differences(boxed, dst).c_str());
    if (lastTool >= 0)
        std::printf("    tool:     %s\n", differences(pixelsOf(lastTool, kHalf, kHalf), dst).c_str());
    if (lastLibrary >= 0)
        std::printf("    CORXFM32: %s\n", differences(pixelsOf(lastLibrary, kHalf, kHalf), dst).c_str());
    for (CORIMG i : {lastLibrary, lastTool})
        if (i >= 0)
            CorImgFree(i);
    CorImgCloseArea(area);
    return 0;
}
