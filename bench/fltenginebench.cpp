// fltenginebench: the filter tool's Apply of a Gaussian and of a 3 x 3
// median on a 4096 x 4096 8-bit image beside the filter library's call
// alone, and the sheet's preview work on a 256 x 256 sample.
//
// Rows (ms, median of the rounds with min and max; the first run of each,
// cold, beside it):
//   library alone   OpxFltConvolveRowColumn with the tool's weights of the
//                   Gaussian of size 11 (sigma (11 / 2 + 1) / sqrt 8 = 2.12:
//                   no whole size gives 2), or OpxFltMedian(3), on a whole
//                   image of its own
//   floor           the least an Apply does: the copy of the image that its
//                   undo keeps (CorImgUndoSave) and the library's call
//   tool engine     ApplyFilter of the same filter on an image window of
//                   the program in this process, as the sheet's Apply does
//                   it: the area of interest made current, the undo copy of
//                   the rectangle (requests 3 and 4), the operation, the
//                   recorded statement, the window's redraw
//   OpenCV          cv::GaussianBlur 11 x 11 at sigma 2.12 and cv::medianBlur
//                   3 (only where OpenCV is installed)
//   preview         the filter's operation on a 256 x 256 image with the
//                   preview's options (passes at most 255, no progress, the
//                   distance map as 8-bit grey): what a preview renders
//                   besides drawing
// The library and the tool share the image libraries' pool (the machine's
// processors, at most 8, or VISTREL_THREADS), printed as "threads"; OpenCV
// is set to the same count.  The engine's ratios to the library and to the
// floor are printed.
//
//   fltenginebench [rounds]   rounds per row (default 25)
#include "bench_setup.h"
#include "bench_stats.h"

#include "flt.h"
#include "testentries.h"

#include "model/record.h"
#include "opxaoi.h"
#include "opxflt.h"
#include "requests/dispatch.h"
#include "ui/macromsg.h"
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
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using benchstats::Figure;

constexpr int kSize = 4096;
constexpr int kGaussSize = 11;
constexpr int kSample = 256;

std::vector<uint8_t> scenePixels(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * size_t(h));
    std::mt19937 rng(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = 40 + (x * 3 + y * 2) % 97;
            const int cx = (x & 63) - 32, cy = (y & 63) - 32;
            if (cx * cx + cy * cy < 18 * 18)
                v += 110;
            v += int(rng() % 24);
            px[size_t(y) * size_t(w) + size_t(x)] = uint8_t(std::min(v, 255));
        }
    return px;
}

CORIMG imageOf(const std::vector<uint8_t>& px, int w, int h)
{
    const CORIMG image = CorImgCreate(w, h, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < h; ++y)
        std::memcpy(CorImgGetRowPtr(area, y), px.data() + size_t(y) * size_t(w), size_t(w));
    CorImgCloseArea(area);
    return image;
}

CORIMG ActiveImageOf(HWND frame)
{
    return CORIMG(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
}

void row(const char* name, const char* threads, const benchstats::Figure& f, const std::string& extra = {})
{
    benchstats::printRow(50, name, threads, f, extra);
}

struct Kernels {
    std::vector<SHORT> weights;
    OpxFltKernel row {}, column {};
};

void gaussKernels(const flt::TestEntries* e, Kernels& k)
{
    for (int w : e->gaussWeights(kGaussSize))
        k.weights.push_back(SHORT(w));
    k.row.width = SHORT(kGaussSize);
    k.row.height = 1;
    k.row.xOffset = SHORT(kGaussSize / 2);
    k.row.values = k.weights.data();
    k.row.strengthScale = 100;
    k.column = k.row;
    k.column.width = 1;
    k.column.height = SHORT(kGaussSize);
    k.column.xOffset = 0;
    k.column.yOffset = SHORT(kGaussSize / 2);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("fltenginebench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);

    HMODULE tool = LoadLibrary("VTFLT32");
    using Table = const flt::TestEntries* (*)();
    auto table = tool ? reinterpret_cast<Table>(GetProcAddress(tool, "FltTestEntries")) : nullptr;
    if (!table) {
        std::fprintf(stderr, "fltenginebench: VTFLT32 cannot be loaded\n");
        return 1;
    }
    const flt::TestEntries* e = table();
    flt::FilterToolState* state = e->getOrCreateState(frame);
    if (!state) {
        std::fprintf(stderr, "fltenginebench: no tool state\n");
        return 1;
    }

    const int threads = vtimg::poolThreads();
    char threadText[16];
    std::snprintf(threadText, sizeof threadText, "%d", threads);
#ifdef BENCH_HAVE_OPENCV
    cv::setNumThreads(threads);
#endif
    std::printf("%d x %d 8-bit; Gaussian size %d (sigma %.2f), median 3; %d rounds; threads %d\n", kSize, kSize,
        kGaussSize, (kGaussSize / 2 + 1) / std::sqrt(8.0), rounds, threads);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average at the start: %.2f\n", load[0]);
    std::printf("  %-50s %-8s %-24s\n", "", "threads", "ms median (min-max)");

    const std::vector<uint8_t> px = scenePixels(kSize, kSize);
    const CORIMG alone = imageOf(px, kSize, kSize);
    const HWND view = OpenImageWindow(nullptr, imageOf(px, kSize, kSize), "bench", 0);
    if (alone < 0 || !view) {
        std::fprintf(stderr, "fltenginebench: no image\n");
        return 1;
    }
    benchkit::pump();
    Kernels k;
    gaussKernels(e, k);

    struct Filter {
        const char* name;
        flt::FilterParams params;
        std::function<int(CORAREA)> library;
    };
    flt::FilterParams gauss = state->current;
    gauss.filterId = flt::kGauss;
    gauss.sizeX = gauss.sizeY = kGaussSize;
    gauss.strength = 10;
    gauss.passes = 1;
    flt::FilterParams median = gauss;
    median.filterId = flt::kMedian;
    median.sizeX = median.sizeY = 3;
    const Filter filters[] = {
        {"Gaussian 11", gauss, [&](CORAREA a) { return OpxFltConvolveRowColumn(a, &k.row, &k.column, nullptr); }},
        {"median 3", median, [](CORAREA a) { return OpxFltMedian(a, 3, 0.0, nullptr); }},
    };

    for (const Filter& f : filters) {
        int libraryResult = 0;
        auto library = [&] {
            CORAREA area = CorImgOpenArea(alone, COR_ACCESS_READWRITE, nullptr);
            libraryResult = f.library(area);
            CorImgCloseArea(area);
        };
        auto engine = [&] {
            e->applyFilter(nullptr, f.params, nullptr, *state);
            benchkit::pump();
            ResetStatementBuffer();
        };
        // The engine without the window's repaint (done untimed before the
        // next run), and the tool's operation alone on an area of the
        // window's image: what the engine adds around the operation.
        auto engineOnly = [&] {
            e->applyFilter(nullptr, f.params, nullptr, *state);
            ResetStatementBuffer();
        };
        // The floor: what an Apply cannot do without, the copy of the pixels
        // that its undo keeps and the library's call.
        auto floor = [&] {
            const LONG kept = CorImgUndoSave(alone, nullptr, 0);
            CORAREA area = CorImgOpenArea(alone, COR_ACCESS_READWRITE, nullptr);
            libraryResult = f.library(area);
            CorImgCloseArea(area);
            if (kept > 0)
                CorImgUndoFree(alone, kept);
        };
        int operationResult = 0;
        auto operation = [&] {
            const CORIMG image = ActiveImageOf(frame);
            CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
            flt::FilterParams p = f.params;
            CORIMG made = -1;
            operationResult = e->runOperation(area, p, *state, nullptr, &made, flt::RunOptions {});
            CorImgCloseArea(area);
        };
        const auto t = benchstats::timeInTurn(rounds, {library, floor, operation, engineOnly, engine},
            {nullptr, nullptr, nullptr, benchkit::pump, nullptr});
        char name[96];
        std::snprintf(name, sizeof name, "%s, library alone", f.name);
        row(name, threadText, t[0], libraryResult ? "(failed)" : "");
        std::snprintf(name, sizeof name, "%s, floor: undo copy and library", f.name);
        row(name, threadText, t[1], benchstats::ratio(t[1], t[0]) + " of the library");
        std::snprintf(name, sizeof name, "%s, tool operation alone", f.name);
        row(name, threadText, t[2],
            (operationResult ? "(failed) " : "") + benchstats::ratio(t[2], t[0]) + " of the library");
        std::snprintf(name, sizeof name, "%s, tool engine, no repaint", f.name);
        row(name, threadText, t[3],
            (state->lastResult ? "(failed) " : "") + benchstats::ratio(t[3], t[0]) + " of the library, "
                + benchstats::ratio(t[3], t[1]) + " of the floor");
        std::snprintf(name, sizeof name, "%s, tool engine and repaint", f.name);
        row(name, threadText, t[4],
            (state->lastResult ? "(failed) " : "") + benchstats::ratio(t[4], t[0]) + " of the library");
    }

#ifdef BENCH_HAVE_OPENCV
    {
        cv::Mat src(kSize, kSize, CV_8UC1, const_cast<uint8_t*>(px.data())), dst;
        const double sigma = (kGaussSize / 2 + 1) / std::sqrt(8.0);
        const auto t = benchstats::timeInTurn(rounds,
            {[&] { cv::GaussianBlur(src, dst, cv::Size(kGaussSize, kGaussSize), sigma, sigma, cv::BORDER_REPLICATE); },
                [&] { cv::medianBlur(src, dst, 3); }});
        char cvThreads[16];
        std::snprintf(cvThreads, sizeof cvThreads, "%d", cv::getNumThreads());
        row("Gaussian 11, OpenCV GaussianBlur", cvThreads, t[0]);
        row("median 3, OpenCV medianBlur", cvThreads, t[1]);
    }
#else
    std::printf("  (OpenCV is not installed: no OpenCV rows)\n");
#endif

    // The preview's operation on a sample of 256 x 256.
    {
        const std::vector<uint8_t> sample = scenePixels(kSample, kSample);
        flt::FilterParams distance = gauss;
        distance.filterId = flt::kDistance;
        distance.threshold = 50;
        distance.distanceType = 2;
        const std::pair<const char*, flt::FilterParams> previews[] = {
            {"preview 256 x 256, Gaussian 11", gauss},
            {"preview 256 x 256, median 3", median},
            {"preview 256 x 256, Euclidean distance map", distance},
        };
        for (const auto& preview : previews) {
            const auto& params = preview.second; // a lambda below takes it (no structured binding)
            const auto& name = preview.first;
            const CORIMG image = imageOf(sample, kSample, kSample);
            int result = 0;
            auto body = [&] {
                CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
                flt::FilterParams p = params;
                flt::RunOptions options;
                options.preview = true;
                CORIMG made = -1;
                result = e->runOperation(area, p, *state, nullptr, &made, options);
                CorImgCloseArea(area);
                if (made >= 0)
                    CorImgFree(made);
            };
            const auto t = benchstats::timeInTurn(rounds, {body});
            row(name, threadText, t[0], result ? "(failed)" : "");
            CorImgFree(image);
        }
    }

    CorImgFree(alone);
    e->releaseState(frame);
    return 0;
}
