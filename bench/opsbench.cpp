// opsbench: the filter tool's image operations, fill and background
// correction on 4096 x 4096 images, each beside the library's call alone,
// the floor of the work and OpenCV on equal work, in one run.
//
// Rows (ms, median of the rounds with min and max; the first run of each,
// cold, beside it):
//   16-bit subtraction of two images
//     library alone   OpxOpImageEx OPA_SUB on two areas of images of its own
//     floor           the undo store's copy of the image (CorImgUndoSave)
//                     and the library's call: the least the tool can do;
//                     beside it the undo copy alone, and the same bytes
//                     copied on the pool into a buffer whose pages are in
//                     use (what the copy costs without fresh pages)
//     tool            VtOpImageArithmetics(second document, 0, OPA_SUB, 0)
//                     through the tool's OpsMacroExecFunction on two image
//                     windows of the program in this process: the operands
//                     opened, the undo state kept, the call, the recorded
//                     statement
//     OpenCV          cv::subtract(a, b, a)
//   8-bit fill of the whole image, white at 50 % transparency
//     one pass        one pass over the pixels computing
//                     (255 x 50 + old x 50) / 100 on the same threads: the
//                     fill's own work (it calls no library)
//     floor           the undo copy and that pass
//     tool            VtWsFill(0, 2, 50) through the tool's MacroExecFunction
//                     on an image window
//     OpenCV          cv::addWeighted(image, 0.5, white, 0.5, 0, image)
//   16-bit background correction
//     division        OpxOpConstant (black 0 and black 100), beside
//                     cv::divide(t, b, t, scale) with the mean of the
//                     background as scale (given), and cv::mean with it
//                     (the same work as ours); the floor reads the
//                     background once (its mean) and then both images
//                     writing the target
//     subtraction     OpxOpImageSpecial beside cv::subtract
// Every timed run starts from the same pixels (restored untimed before it).
// Ours runs on the image libraries' pool (the machine's processors, at most
// 8, or VISTREL_THREADS), printed as "threads"; OpenCV is set to the same
// count (cv::setNumThreads) and prints its own.  After the timing each of
// our results is compared with OpenCV's.
//
//   opsbench [rounds]   rounds per row (default 15)
#include "bench_setup.h"
#include "bench_stats.h"

#include "model/record.h"
#include "opxop.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "ui/macromsg.h"
#include "vtimg/threadpool.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#ifdef BENCH_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using benchstats::Figure;

constexpr int kSize = 4096;
constexpr size_t kPixels = size_t(kSize) * kSize;

using MacroEntry = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
constexpr int kNoEntry = -100000;

std::string failure(int result)
{
    return result == kNoEntry ? "(no entry) " : "(failed: " + std::to_string(result) + ") ";
}

LRESULT appRequest(HWND frame, WPARAM code, LPARAM argument = 0)
{
    return SendMessage(frame, MSG_APP_REQUEST, code, argument);
}

char g_threads[16];

void row(const char* name, const char* threads, const benchstats::Figure& f, const std::string& extra = {})
{
    benchstats::printRow(52, name, threads, f, extra);
}

// Pixels of the scenes: a shaded flat field over a scene for the 16-bit
// images, a random-looking picture for the 8-bit one.
std::vector<uint16_t> shading()
{
    std::vector<uint16_t> px(kPixels);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double dx = (x - 2048) / 2048.0, dy = (y - 2048) / 2048.0;
            px[size_t(y) * kSize + size_t(x)] = uint16_t(900 + 2600 * (1.0 - 0.4 * (dx * dx + dy * dy)));
        }
    return px;
}

std::vector<uint16_t> scene(const std::vector<uint16_t>& shade)
{
    std::vector<uint16_t> px(kPixels);
    uint32_t r = 7;
    for (size_t i = 0; i < kPixels; ++i) {
        r = r * 1664525u + 1013904223u;
        const int x = int(i % kSize), y = int(i / kSize);
        const int cx = (x & 255) - 128, cy = (y & 255) - 128;
        const double object = cx * cx + cy * cy < 60 * 60 ? 2.5 : 1.0;
        px[i] = uint16_t(std::min(65535.0, shade[i] * object * 4 + double(r >> 26)));
    }
    return px;
}

std::vector<uint8_t> picture()
{
    std::vector<uint8_t> px(kPixels);
    uint32_t r = 11;
    for (size_t i = 0; i < kPixels; ++i) {
        r = r * 1664525u + 1013904223u;
        px[i] = uint8_t((i % kSize) / 32 + (r >> 27));
    }
    return px;
}

// Overwrites an image's pixels.
template<typename T> void restore(CORIMG image, const std::vector<T>& px)
{
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < kSize; ++y)
        std::memcpy(CorImgGetRowPtr(area, y), px.data() + size_t(y) * kSize, kSize * sizeof(T));
    CorImgCloseArea(area);
}

template<typename T> CORIMG imageOf(const std::vector<T>& px, int type)
{
    const CORIMG image = CorImgCreate(kSize, kSize, type, 0);
    if (image >= 0)
        restore(image, px);
    return image;
}

template<typename T> std::vector<T> pixelsOf(CORIMG image)
{
    std::vector<T> px(kPixels);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    for (int y = 0; y < kSize; ++y)
        std::memcpy(px.data() + size_t(y) * kSize, CorImgGetRowPtr(area, y), kSize * sizeof(T));
    CorImgCloseArea(area);
    return px;
}

// Samples that differ, and by at most how much.
template<typename T> std::string differences(const std::vector<T>& a, const T* b, const char* whose = "OpenCV's")
{
    size_t n = 0;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            ++n;
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        }
    char s[128];
    std::snprintf(s, sizeof s, "%zu samples differ from %s (by at most %d)", n, whose, most);
    return s;
}

// The least memory work: `passes` over slices of the images on the pool.
template<typename F> void onPool(F&& slice)
{
    constexpr int kSlices = 64;
    vtimg::forEachBand(
        kSlices, 1, [&](int i, int, int) { slice(kPixels * size_t(i) / kSlices, kPixels * size_t(i + 1) / kSlices); });
}

using benchkit::floatBits;
using benchkit::Request;

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("opsbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);

    HMODULE tool = LoadLibrary("VTFLT32");
    auto opsEntry = tool ? reinterpret_cast<MacroEntry>(GetProcAddress(tool, "OpsMacroExecFunction")) : nullptr;
    auto fltEntry = tool ? reinterpret_cast<MacroEntry>(GetProcAddress(tool, "MacroExecFunction")) : nullptr;
    if (!tool) {
        std::fprintf(stderr, "opsbench: VTFLT32 cannot be loaded\n");
        return 1;
    }
    // A tool built without an entry has its rows marked "no entry".
    auto call = [frame](MacroEntry entry, int command, MacroRequest& r) {
        ProgressCallback noProgress = nullptr;
        return entry ? entry(frame, command, &r, &noProgress) : kNoEntry;
    };
    const int threads = vtimg::poolThreads();
    std::snprintf(g_threads, sizeof g_threads, "%d", threads);
    char cvThreads[16] = "-";
#ifdef BENCH_HAVE_OPENCV
    cv::setNumThreads(threads);
    std::snprintf(cvThreads, sizeof cvThreads, "%d", cv::getNumThreads());
    std::printf("OpenCV %s\n", CV_VERSION);
#endif
    std::printf("%d x %d; %d rounds; threads %d (ours), %s (OpenCV)\n", kSize, kSize, rounds, threads, cvThreads);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average at the start: %.2f\n", load[0]);
    std::printf("  %-52s %-7s %-26s\n", "", "threads", "ms median (min-max)");

    const std::vector<uint16_t> shade = shading(), sceneA = scene(shade);
    std::vector<uint16_t> sceneB(kPixels);
    for (size_t i = 0; i < kPixels; ++i)
        sceneB[i] = uint16_t(sceneA[(i * 7 + 3) % kPixels] / 2);

    // ---- 16-bit subtraction ---------------------------------------------------------
    std::printf("16-bit subtraction of two images (OPA_SUB)\n");
    {
        const CORIMG a = imageOf(sceneA, IMC_GRAY16), b = imageOf(sceneB, IMC_GRAY16);
        // The tool's operands: the second image's window first, then the
        // first's, which becomes the active one.
        const HWND secondView = OpenImageWindow(nullptr, imageOf(sceneB, IMC_GRAY16), "second", 0);
        const HWND firstView = OpenImageWindow(nullptr, imageOf(sceneA, IMC_GRAY16), "first", 0);
        if (a < 0 || b < 0 || !firstView || !secondView) {
            std::fprintf(stderr, "opsbench: no images\n");
            return 1;
        }
        benchkit::pump();
        const CORIMG toolImage = CORIMG(appRequest(frame, REQ_WINDOW_IMAGE, LPARAM(firstView)));
        const LONG_PTR secondDoc = appRequest(frame, REQ_WINDOW_DOC_ID, LPARAM(secondView));
        int libraryResult = 0, toolResult = 0;
        auto library = [&] {
            CORAREA ta = CorImgOpenArea(a, COR_ACCESS_READWRITE, nullptr),
                    sa = CorImgOpenArea(b, COR_ACCESS_READ, nullptr);
            libraryResult = OpxOpImageEx(ta, sa, nullptr, OPA_SUB, nullptr);
            CorImgCloseArea(sa);
            CorImgCloseArea(ta);
        };
        auto floor = [&] {
            const LONG kept = CorImgUndoSave(a, nullptr, 0);
            library();
            if (kept > 0)
                CorImgUndoFree(a, kept);
        };
        // What the floor's undo copy costs: the store's copy alone, and the
        // same bytes copied on the pool into a buffer whose pages are
        // already in use (the store takes fresh pages every time).
        auto undoOnly = [&] {
            const LONG kept = CorImgUndoSave(a, nullptr, 0);
            if (kept > 0)
                CorImgUndoFree(a, kept);
        };
        std::vector<uint16_t> reused(kPixels, 1);
        auto reusedCopy = [&] {
            onPool([&](size_t i0, size_t i1) {
                std::memcpy(reused.data() + i0, sceneB.data() + i0, (i1 - i0) * sizeof(uint16_t));
            });
        };
        auto viaTool = [&] {
            Request q({secondDoc, floatBits(0.0f), OPA_SUB, 0});
            toolResult = call(opsEntry, 15020, q.r);
            ResetStatementBuffer();
        };
        auto restoreA = [&] { restore(a, sceneA); };
        auto restoreTool = [&] {
            restore(toolImage, sceneA);
            benchkit::pump();
        };
#ifdef BENCH_HAVE_OPENCV
        cv::Mat ca(kSize, kSize, CV_16UC1), cb(kSize, kSize, CV_16UC1, const_cast<uint16_t*>(sceneB.data()));
        auto restoreCv = [&] { std::memcpy(ca.data, sceneA.data(), kPixels * 2); };
        auto theirs = [&] { cv::subtract(ca, cb, ca); };
#else
        auto restoreCv = [] {};
        auto theirs = [] {};
#endif
        const auto t = benchstats::timeInTurn(rounds, {library, floor, viaTool, theirs, undoOnly, reusedCopy},
            {restoreA, restoreA, restoreTool, restoreCv, nullptr, nullptr});
        row("library alone, OpxOpImageEx", g_threads, t[0], libraryResult ? "(failed)" : "");
        row("floor: undo copy and library", g_threads, t[1], benchstats::ratio(t[1], t[0]) + " of the library");
        row("  of it the undo copy alone (CorImgUndoSave)", g_threads, t[4]);
        row("  the same bytes copied into pages in use", g_threads, t[5]);
        char note[160];
        std::snprintf(note, sizeof note, "%s%s of the library, %s of the floor",
            toolResult < 0 ? failure(toolResult).c_str() : "", benchstats::ratio(t[2], t[0]).c_str(),
            benchstats::ratio(t[2], t[1]).c_str());
        row("tool: VtOpImageArithmetics", g_threads, t[2], note);
#ifdef BENCH_HAVE_OPENCV
        row("OpenCV subtract", cvThreads, t[3], "library " + benchstats::ratio(t[0], t[3]) + " of OpenCV");
        restoreA();
        restoreCv();
        library();
        theirs();
        std::printf("    library: %s\n", differences(pixelsOf<uint16_t>(a), ca.ptr<uint16_t>()).c_str());
        restoreTool();
        viaTool();
        std::printf("    tool:    %s\n", differences(pixelsOf<uint16_t>(toolImage), ca.ptr<uint16_t>()).c_str());
#endif
        CorImgFree(a);
        CorImgFree(b);
        CloseAllImages();
        benchkit::pump();
    }

    // ---- 8-bit fill at 50 % ---------------------------------------------------------
    std::printf("8-bit fill of the whole image, white at 50 %% transparency\n");
    {
        const std::vector<uint8_t> px = picture();
        const HWND view = OpenImageWindow(nullptr, imageOf(px, IMC_GRAY), "fill", 0);
        const CORIMG alone = imageOf(px, IMC_GRAY);
        if (!view || alone < 0) {
            std::fprintf(stderr, "opsbench: no images\n");
            return 1;
        }
        benchkit::pump();
        const CORIMG toolImage = CORIMG(appRequest(frame, REQ_WINDOW_IMAGE, LPARAM(view)));
        int toolResult = 0;
        // The fill's own work, one plain pass over the pixels (the fill has
        // no library call: this stands for it), and the floor: the undo
        // copy and the pass.
        auto pass = [&] {
            CORAREA area = CorImgOpenArea(alone, COR_ACCESS_READWRITE, nullptr);
            auto* p = static_cast<uint8_t*>(CorImgGetRowPtr(area, 0)); // rows packed
            onPool([p](size_t i0, size_t i1) {
                for (size_t i = i0; i < i1; ++i)
                    p[i] = uint8_t((255 * 50 + p[i] * 50) / 100);
            });
            CorImgCloseArea(area);
        };
        auto floor = [&] {
            const LONG kept = CorImgUndoSave(alone, nullptr, 0);
            pass();
            if (kept > 0)
                CorImgUndoFree(alone, kept);
        };
        auto viaTool = [&] {
            Request q({0, 2, 50});
            toolResult = call(fltEntry, 23140, q.r);
            ResetStatementBuffer();
        };
        auto restoreAlone = [&] { restore(alone, px); };
        auto restoreTool = [&] {
            restore(toolImage, px);
            benchkit::pump();
        };
#ifdef BENCH_HAVE_OPENCV
        cv::Mat img(kSize, kSize, CV_8UC1), white(kSize, kSize, CV_8UC1, cv::Scalar(255));
        auto restoreCv = [&] { std::memcpy(img.data, px.data(), kPixels); };
        auto theirs = [&] { cv::addWeighted(img, 0.5, white, 0.5, 0.0, img); };
#else
        auto restoreCv = [] {};
        auto theirs = [] {};
#endif
        const auto t = benchstats::timeInTurn(
            rounds, {pass, floor, viaTool, theirs}, {restoreAlone, restoreAlone, restoreTool, restoreCv});
        row("one pass alone, (255 x 50 + old x 50) / 100", g_threads, t[0]);
        row("floor: undo copy and one pass", g_threads, t[1], benchstats::ratio(t[1], t[0]) + " of the pass");
        char note[160];
        std::snprintf(note, sizeof note, "%s%s of the pass, %s of the floor",
            toolResult != 0 ? failure(toolResult).c_str() : "", benchstats::ratio(t[2], t[0]).c_str(),
            benchstats::ratio(t[2], t[1]).c_str());
        row("tool: VtWsFill(0, 2, 50)", g_threads, t[2], note);
#ifdef BENCH_HAVE_OPENCV
        row("OpenCV addWeighted", cvThreads, t[3], "pass " + benchstats::ratio(t[0], t[3]) + " of OpenCV");
        restoreCv();
        theirs();
#endif
        restoreAlone();
        pass();
        const std::vector<uint8_t> formula = pixelsOf<uint8_t>(alone);
#ifdef BENCH_HAVE_OPENCV
        std::printf(
            "    pass: %s (halves: ours down, OpenCV to even)\n", differences(formula, img.ptr<uint8_t>()).c_str());
#endif
        restoreTool();
        viaTool();
        std::printf("    tool: %s\n", differences(pixelsOf<uint8_t>(toolImage), formula.data(), "the pass's").c_str());
        CorImgFree(alone);
        CloseAllImages();
        benchkit::pump();
    }

    // ---- 16-bit background correction -----------------------------------------------
    std::printf("16-bit background correction\n");
    {
        const CORIMG target = imageOf(sceneA, IMC_GRAY16), background = imageOf(shade, IMC_GRAY16);
        if (target < 0 || background < 0) {
            std::fprintf(stderr, "opsbench: no images\n");
            return 1;
        }
        double sum = 0;
        for (uint16_t v : shade)
            sum += v;
        [[maybe_unused]] const double mean = sum / double(kPixels);
        int results[3] = {0, 0, 0};
        auto correct = [&](int which, double black) {
            return [&, which, black] {
                CORAREA ta = CorImgOpenArea(target, COR_ACCESS_READWRITE, nullptr);
                CORAREA ba = CorImgOpenArea(background, COR_ACCESS_READ, nullptr);
                results[which]
                    = which == 2 ? OpxOpImageSpecial(ta, ba, nullptr) : OpxOpConstant(ta, ba, &black, nullptr);
                CorImgCloseArea(ba);
                CorImgCloseArea(ta);
            };
        };
        std::vector<uint16_t> scratch(kPixels);
        const auto* bg = reinterpret_cast<const uint8_t*>(shade.data());
        const auto* tg = reinterpret_cast<const uint8_t*>(sceneA.data());
        auto* out = reinterpret_cast<uint8_t*>(scratch.data());
        auto floor = [&] {
            onPool([&](size_t i0, size_t i1) { benchstats::readWriteFloor(bg + 2 * i0, 2 * (i1 - i0), out, 0); });
            onPool([&](size_t i0, size_t i1) {
                benchstats::readWriteFloor(tg + 2 * i0, 2 * (i1 - i0), out + 2 * i0, 2 * (i1 - i0));
                benchstats::readWriteFloor(bg + 2 * i0, 2 * (i1 - i0), out, 0);
            });
        };
        auto restoreTarget = [&] { restore(target, sceneA); };
#ifdef BENCH_HAVE_OPENCV
        cv::Mat t(kSize, kSize, CV_16UC1), b(kSize, kSize, CV_16UC1, const_cast<uint16_t*>(shade.data()));
        auto restoreCv = [&] { std::memcpy(t.data, sceneA.data(), kPixels * 2); };
        auto divide = [&] { cv::divide(t, b, t, mean); };
        auto meanDivide = [&] { cv::divide(t, b, t, cv::mean(b)[0]); };
        auto subtract = [&] { cv::subtract(t, b, t); };
#else
        auto restoreCv = [] {};
        auto divide = [] {};
        auto meanDivide = [] {};
        auto subtract = [] {};
#endif
        const auto f = benchstats::timeInTurn(rounds,
            {correct(0, 0.0), correct(1, 100.0), floor, divide, meanDivide, correct(2, 0.0), subtract},
            {restoreTarget, restoreTarget, nullptr, restoreCv, restoreCv, restoreTarget, restoreCv});
        row("division, OpxOpConstant black 0", g_threads, f[0],
            (results[0] ? "(failed) " : "") + benchstats::ratio(f[0], f[2]) + " of the floor, "
                + benchstats::ratio(f[0], f[3]) + " of OpenCV divide");
        row("division, OpxOpConstant black 100", g_threads, f[1], results[1] ? "(failed)" : "");
        row("floor: read background, then both writing one", g_threads, f[2]);
#ifdef BENCH_HAVE_OPENCV
        row("OpenCV divide(t, b, t, mean given)", cvThreads, f[3]);
        row("OpenCV mean and divide", cvThreads, f[4], "ours " + benchstats::ratio(f[0], f[4]) + " of it");
#endif
        row("subtraction, OpxOpImageSpecial", g_threads, f[5], results[2] ? "(failed)" : "");
#ifdef BENCH_HAVE_OPENCV
        row("OpenCV subtract", cvThreads, f[6], "ours " + benchstats::ratio(f[5], f[6]) + " of it");
        restoreTarget();
        restoreCv();
        correct(0, 0.0)();
        divide();
        std::printf("    division: %s (ours in double rounded half up, OpenCV in float to even)\n",
            differences(pixelsOf<uint16_t>(target), t.ptr<uint16_t>()).c_str());
#endif
        CorImgFree(target);
        CorImgFree(background);
    }

    return 0;
}
