// pastebench: the paste merge of a 4096 x 4096 16-bit grey image onto
// another at 50 % (every pixel blended), beside, in the same run and the
// same rounds:
//   OpxOpImageEx  the image libraries' blend of the same two areas
//                 (OPA_AVG, (a + b) / 2, on the same threads)
//   floor         one pass over the bytes in one slice per pool thread:
//                 the source read and copied, the target read (and the
//                 same pass on one thread)
//   at 30 %       the merge at a percent that takes the general blend
// and one step of the blended preview of a 2048 x 2048 24-bit colour paste
// onto a 24-bit colour window at zoom 100 (every row blended, over the
// pool's threads, and drawn on the calling thread into the headless
// offscreen surface), with lighter pixels only and with all pixels, beside
// its floor: the source rows drawn as they are.
// Each figure is the median of the warm rounds with the fastest and the
// slowest beside it; "cold" is the first run.
#include "bench_stats.h"

#include "model/imagewin.h"
#include "model/paste_merge.h"

#include "corimg.h"
#include "opxop.h"
#include "vtimg/threadpool.h"
#include "vtutil/display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kPreviewSide = 2048;

CORIMG filledImage(int side, int type, int seed)
{
    const CORIMG image = CorImgCreate(side, side, type, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    const LONG rowBytes = CorImgLineBytes(side, type);
    for (int y = 0; y < side; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (LONG i = 0; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>((i * 7 + y * 13 + seed * 101) & 0xFF);
    }
    CorImgCloseArea(area);
    return image;
}

const uint8_t* pixelsOf(CORIMG image)
{
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    const auto* p = static_cast<const uint8_t*>(CorImgGetRowPtr(area, 0));
    CorImgCloseArea(area);
    return p;
}

void line(const char* name, const benchstats::Figure& f, const benchstats::Figure* floor)
{
    std::printf("  %-26s %s ms  cold %.2f ms", name, benchstats::show(f).c_str(), f.cold);
    if (floor)
        std::printf("  %s the floor", benchstats::ratio(f, *floor).c_str());
    std::printf("\n");
}

LRESULT CALLBACK viewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND || msg == WM_PAINT) {
        ValidateRect(hwnd, nullptr);
        return msg == WM_ERASEBKGND;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int mergeBench(int rounds)
{
    const CORIMG target = filledImage(kSide, IMC_GRAY16, 1);
    const CORIMG source = filledImage(kSide, IMC_GRAY16, 2);
    if (target < 0 || source < 0) {
        std::fprintf(stderr, "pastebench: the images cannot be made\n");
        return 1;
    }
    PasteOptions options;
    options.blendApply = 1;
    options.sourcePercent = 50;
    options.applyType = PST_APPLY_ALL;
    const RECT whole {0, 0, kSide - 1, kSide - 1};
    const size_t bytes = size_t(kSide) * kSide * 2;
    std::vector<uint8_t> copy(bytes);
    int failures = 0;
    auto ours = [&] { failures += MergePasteImage(target, source, whole, options, nullptr) != PASTE_MERGE_OK; };
    PasteOptions other = options;
    other.sourcePercent = 30;
    auto ours30 = [&] { failures += MergePasteImage(target, source, whole, other, nullptr) != PASTE_MERGE_OK; };
    auto library = [&] {
        CORAREA t = CorImgOpenArea(target, COR_ACCESS_READWRITE, nullptr);
        CORAREA s = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
        failures += OpxOpImageEx(t, s, nullptr, OPA_AVG, nullptr) != 0;
        CorImgCloseArea(s);
        CorImgCloseArea(t);
    };
    auto floor = [&] {
        benchstats::readWriteFloor(pixelsOf(source), bytes, copy.data(), bytes);
        benchstats::readWriteFloor(pixelsOf(target), bytes, copy.data(), 0);
    };
    // The same pass in one slice per pool thread: the floor on the
    // threads the merge and the libraries' blend run on.
    const int threads = std::max(1, vtimg::poolThreads());
    auto floorThreaded = [&] {
        const size_t slice = (bytes / static_cast<size_t>(threads) + 63) & ~size_t(63);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            const size_t at = std::min(bytes, slice * static_cast<size_t>(t));
            const size_t n = std::min(slice, bytes - at);
            workers.emplace_back([&, at, n] {
                benchstats::readWriteFloor(pixelsOf(source) + at, n, copy.data() + at, n);
                benchstats::readWriteFloor(pixelsOf(target) + at, n, copy.data() + at, 0);
            });
        }
        for (std::thread& w : workers)
            w.join();
    };
    const auto f = benchstats::timeInTurn(rounds, {ours, library, floorThreaded, ours30, floor});
    std::printf("merge: %d x %d 16-bit grey onto 16-bit grey at 50 %%, %d threads (floor too), %d rounds\n", kSide,
        kSide, threads, rounds);
    line("paste merge", f[0], &f[2]);
    line("OpxOpImageEx (OPA_AVG)", f[1], &f[2]);
    line("floor (one pass)", f[2], nullptr);
    line("paste merge at 30 %", f[3], &f[2]);
    line("floor on one thread", f[4], nullptr);
    std::printf("  paste merge / OpxOpImageEx: %s at 50 %%, %s at 30 %%\n", benchstats::ratio(f[0], f[1]).c_str(),
        benchstats::ratio(f[3], f[1]).c_str());
    CorImgFree(source);
    CorImgFree(target);
    return failures ? 1 : 0;
}

int previewBench(int rounds)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = viewProc;
    wc.lpszClassName = "PasteBenchView";
    RegisterClass(&wc);
    HWND view = CreateWindowEx(0, "PasteBenchView", "", WS_POPUP | WS_VISIBLE, 0, 0, kPreviewSide, kPreviewSide,
        nullptr, nullptr, nullptr, nullptr);
    const CORIMG target = filledImage(kPreviewSide, IMC_RGB, 3);
    const CORIMG source = filledImage(kPreviewSide, IMC_RGB, 4);
    ImageWindowRecord* record = AllocImageWindowRecord();
    if (!view || target < 0 || source < 0 || !record) {
        std::fprintf(stderr, "pastebench: the preview window cannot be made\n");
        return 1;
    }
    record->image = target;
    record->view = view;
    record->zoom = 1;
    record->opening = 0;
    HDC dc = GetDC(view);
    PasteOptions options;
    options.blendPreview = 1;
    options.sourcePercent = 50;
    options.applyType = PST_APPLY_LIGHTER;
    PasteRendering rendering;
    if (PreparePasteRendering(rendering, record, dc, source, options) != 0) {
        std::fprintf(stderr, "pastebench: the preview cannot be prepared\n");
        return 1;
    }
    const RECT part {0, 0, kPreviewSide - 1, kPreviewSide - 1};
    const RECT window {0, 0, kPreviewSide, kPreviewSide};
    int failures = 0;
    auto step
        = [&] { failures += DrawBlendedPreview(rendering, record, source, options, part, window, part, true) != 0; };
    PasteOptions all = options;
    all.applyType = PST_APPLY_ALL;
    auto stepAll
        = [&] { failures += DrawBlendedPreview(rendering, record, source, all, part, window, part, true) != 0; };
    DisplayLineHandle plain
        = DisplayLineFactorOpen(dc, IMC_RGB, kPreviewSide, 0, 0, kPreviewSide, kPreviewSide, nullptr, nullptr, 1);
    auto floor = [&] {
        CORAREA s = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
        for (int y = 0; y < kPreviewSide; ++y)
            DisplayLineFactor(plain, CorImgGetRowPtr(s, y), y);
        CorImgCloseArea(s);
    };
    const auto f = benchstats::timeInTurn(rounds, {step, stepAll, floor});
    std::printf("preview: %d x %d 24-bit colour paste at 50 %%, zoom 100, one step (headless surface, rows blended "
                "on %d threads, drawn on 1)\n",
        kPreviewSide, kPreviewSide, vtimg::poolThreads());
    line("step, lighter pixels", f[0], &f[2]);
    line("step, all pixels", f[1], &f[2]);
    line("floor (rows drawn as is)", f[2], nullptr);
    DisplayLineClose(plain);
    ReleasePasteRendering(rendering);
    ReleaseDC(view, dc);
    record->image = -1;
    FreeImageWindowRecord(record);
    CorImgFree(source);
    CorImgFree(target);
    DestroyWindow(view);
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    int failed = mergeBench(rounds);
    failed |= previewBench(rounds);
    return failed;
}
