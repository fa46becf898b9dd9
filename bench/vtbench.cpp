// vtbench: times the row conversions and scalers on 4096 x 4096 images
// against a plain copy of the larger of input and output buffers (the
// floor), and against OpenCV when it was found at configure time.
//
//   vtbench [runs]        median of `runs` timings per row (default 7)
//
// Targets: pointwise conversions within 1.5x of the floor, conversions
// through a 65,536-entry table within 2.5x, drawing at zoom 1 within 3x.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "corcnv.h"
#include "corimg.h"
#include "corxfm.h"
#include "vtutil32.h"

#ifdef VTBENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kW = 4096;
constexpr int kH = 4096;
constexpr size_t kPixels = size_t(kW) * kH;

using Clock = std::chrono::steady_clock;

double medianMs(int runs, const std::function<void()>& body)
{
    body(); // warm the caches and page in the buffers
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        auto a = Clock::now();
        body();
        auto b = Clock::now();
        t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Buffers shared by all rows, filled once with noise.
struct Buffers {
    std::vector<uint8_t> g8, rgb8, out8, out24, table256x3, table16, table12, table48x3;
    std::vector<uint16_t> g16, g12, rgb48;
    std::vector<float> f32;
    std::vector<uint8_t> copySrc, copyDst;

    Buffers()
    {
        std::mt19937 rng(1);
        g8.resize(kPixels);
        rgb8.resize(kPixels * 3);
        out8.resize(kPixels);
        out24.resize(kPixels * 3);
        g16.resize(kPixels);
        g12.resize(kPixels);
        rgb48.resize(kPixels * 3);
        f32.resize(kPixels);
        for (size_t i = 0; i < kPixels; ++i) {
            uint32_t r = rng();
            g8[i] = uint8_t(r);
            g16[i] = uint16_t(r >> 8);
            g12[i] = uint16_t((r >> 8) & 4095);
            f32[i] = float(r & 0xFFFFF) / float(0xFFFFF) * 1.2f - 0.1f;
        }
        for (size_t i = 0; i < kPixels * 3; ++i) {
            uint32_t r = rng();
            rgb8[i] = uint8_t(r);
            rgb48[i] = uint16_t(r >> 4);
        }
        auto randomTable = [&](size_t n) {
            std::vector<uint8_t> t(n);
            for (auto& b : t)
                b = uint8_t(rng());
            return t;
        };
        table256x3 = randomTable(768);
        table16 = randomTable(65536);
        table12 = randomTable(4096);
        table48x3 = randomTable(3 * 65536);
        copySrc.resize(kPixels * 6);
        copyDst.resize(kPixels * 6);
        std::memset(copySrc.data(), 1, copySrc.size());
        std::memset(copyDst.data(), 0, copyDst.size());
    }
};

struct Row {
    std::string name;
    size_t inBytes, outBytes;
    double target; // allowed ratio to the floor (0: none)
    std::function<void()> ours;
    std::function<void()> opencv; // empty without OpenCV
};

// ---- the rows -----------------------------------------------------------------

void addConversionRows(std::vector<Row>& rows, Buffers& b)
{
    const size_t P = kPixels;
    rows.push_back({"16-bit to 8-bit, display range 1000..60000", P * 2, P, 1.5,
        [&] {
            for (int y = 0; y < kH; ++y)
                CorCnvRowDeepToGrayRange(&b.out8[size_t(y) * kW], &b.g16[size_t(y) * kW], kW, 1000, 60000);
        },
#ifdef VTBENCH_WITH_OPENCV
        [&] {
            cv::Mat src(kH, kW, CV_16UC1, b.g16.data()), dst(kH, kW, CV_8UC1, b.out8.data());
            const double a = 255.0 / 59000.0;
            src.convertTo(dst, CV_8U, a, -1000.0 * a);
        }
#else
        {}
#endif
    });
    rows.push_back({"8-bit to RGB through a table (palette)", P, P * 3, 1.5,
        [&] {
            for (int y = 0; y < kH; ++y)
                CorCnvRowPaletteToRgb(&b.out24[size_t(y) * kW * 3], &b.g8[size_t(y) * kW], b.table256x3.data(), kW);
        },
#ifdef VTBENCH_WITH_OPENCV
        [&] {
            cv::Mat src(kH, kW, CV_8UC1, b.g8.data()), dst(kH, kW, CV_8UC3, b.out24.data());
            cv::Mat grey3;
            cv::Mat lut(1, 256, CV_8UC3, b.table256x3.data());
            cv::cvtColor(src, grey3, cv::COLOR_GRAY2BGR);
            cv::LUT(grey3, lut, dst);
        }
#else
        {}
#endif
    });
    rows.push_back({"8-bit through a 256 table", P, P, 1.5,
        [&] {
            for (int y = 0; y < kH; ++y)
                CorCnvRowMap(&b.out8[size_t(y) * kW], &b.g8[size_t(y) * kW], b.table256x3.data(), kW);
        },
#ifdef VTBENCH_WITH_OPENCV
        [&] {
            cv::Mat src(kH, kW, CV_8UC1, b.g8.data()), dst(kH, kW, CV_8UC1, b.out8.data());
            cv::Mat lut(1, 256, CV_8UC1, b.table256x3.data());
            cv::LUT(src, lut, dst);
        }
#else
        {}
#endif
    });
    rows.push_back({"16-bit to 8-bit, high byte", P * 2, P, 1.5,
        [&] {
            for (int y = 0; y < kH; ++y)
                CorCnvRowGray16ToGray(&b.out8[size_t(y) * kW], &b.g16[size_t(y) * kW], kW);
        },
        {}});
    rows.push_back({"16-bit through a 65,536 table", P * 2, P, 2.5,
        [&] {
            for (int y = 0; y < kH; ++y)
                CorCnvRowLutGray16(&b.out8[size_t(y) * kW], &b.g16[size_t(y) * kW], b.table16.data(), kW);
        },
        {}});
    rows.push_back({"12-bit through a 4,096 table", P * 2, P, 2.5,
        [&] {
            for (int y = 0; y < kH; ++y)
                CorCnvRowLutGray12(&b.out8[size_t(y) * kW], &b.g12[size_t(y) * kW], b.table12.data(), kW);
        },
        {}});
    rows.push_back({"RGB48 to 24 through three 65,536 tables", P * 6, P * 3, 2.5,
        [&] {
            for (int y = 0; y < kH; ++y)
                CorCnvRowLutRgb48(&b.out24[size_t(y) * kW * 3], &b.rgb48[size_t(y) * kW * 3], b.table48x3.data(), kW);
        },
        {}});
    rows.push_back({"RGB48 to 24, high bytes", P * 6, P * 3, 1.5,
        [&] {
            for (int y = 0; y < kH; ++y)
                CorCnvRowRgb48To24(&b.out24[size_t(y) * kW * 3], &b.rgb48[size_t(y) * kW * 3], kW);
        },
        {}});
    rows.push_back({"float to 8-bit with a range", P * 4, P, 1.5,
        [&] {
            const double range[2] = {0.0, 1.0};
            for (int y = 0; y < kH; ++y)
                CorCnvRowFloatToGray(&b.out8[size_t(y) * kW], &b.f32[size_t(y) * kW], kW, range);
        },
#ifdef VTBENCH_WITH_OPENCV
        [&] {
            cv::Mat src(kH, kW, CV_32FC1, b.f32.data()), dst(kH, kW, CV_8UC1, b.out8.data());
            src.convertTo(dst, CV_8U, 255.0, 0.0);
        }
#else
        {}
#endif
    });
    rows.push_back({"float through the range onto a 65,536 table", P * 4, P, 2.5,
        [&] {
            const double range[2] = {0.0, 1.0};
            for (int y = 0; y < kH; ++y)
                CorCnvRowLutFloat(&b.out8[size_t(y) * kW], &b.f32[size_t(y) * kW], b.table16.data(), kW, range);
        },
        {}});
    rows.push_back({"RGB to grey", P * 3, P, 1.5,
        [&] {
            for (int y = 0; y < kH; ++y)
                CorCnvRowRgbToGray(&b.out8[size_t(y) * kW], &b.rgb8[size_t(y) * kW * 3], kW);
        },
#ifdef VTBENCH_WITH_OPENCV
        [&] {
            cv::Mat src(kH, kW, CV_8UC3, b.rgb8.data()), dst(kH, kW, CV_8UC1, b.out8.data());
            cv::cvtColor(src, dst, cv::COLOR_RGB2GRAY);
        }
#else
        {}
#endif
    });
}

void addScalingRows(std::vector<Row>& rows, Buffers& b)
{
    const size_t P = kPixels;
    // Output sizes stay within the 4096 x 4096 buffers: zoom 4 draws a
    // quarter of the row, zoom -4 reads every fourth pixel of a full row.
    rows.push_back({"scale 16-bit row 4096 -> 3000 (nearest)", P * 2, size_t(3000) * kH * 2, 0,
        [&] {
            auto* out = reinterpret_cast<uint16_t*>(b.copyDst.data());
            for (int y = 0; y < kH; ++y)
                CorXfmScaleRow16(out + size_t(y) * kW, &b.g16[size_t(y) * kW], 3000, kW);
        },
        {}});
    rows.push_back({"zoom 24-bit row x4 (1024 -> 4096)", size_t(1024) * kH * 3, P * 3, 0,
        [&] {
            for (int y = 0; y < kH; ++y)
                CorXfmScaleRowSmooth(&b.out24[size_t(y) * kW * 3], &b.rgb8[size_t(y) * kW * 3], kW, 4, IMC_RGB);
        },
        {}});
    rows.push_back({"zoom 48-bit row x-4 (4096 -> 1024)", P * 6, size_t(1024) * kH * 6, 0,
        [&] {
            auto* out = reinterpret_cast<uint16_t*>(b.copyDst.data());
            for (int y = 0; y < kH; ++y)
                CorXfmScaleRowSmooth(out + size_t(y) * 1024 * 3, &b.rgb48[size_t(y) * kW * 3], 1024, -4, IMC_RGB48);
        },
        {}});
}

// Drawing rows: a 16-bit and a 48-bit image drawn into a 4096 x 4096 window
// surface through the utility library's area drawing, at zoom 1 (the whole
// image), -4 (the whole image reduced) and 4 (a 1024 x 1024 part enlarged to
// fill the window).  Input is the image part read, output the surface part
// written (4 bytes a pixel).
struct DrawTarget {
    HWND window = nullptr;
    HDC dc = nullptr;
    CORIMG gray16 = -1, rgb48 = -1;

    DrawTarget(Buffers& b)
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "VtBenchSurface";
        RegisterClass(&wc);
        window = CreateWindowEx(
            0, "VtBenchSurface", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
        dc = GetDC(window);
        gray16 = fill(IMC_GRAY16, b.g16.data(), size_t(kW) * 2);
        rgb48 = fill(IMC_RGB48, b.rgb48.data(), size_t(kW) * 6);
    }
    ~DrawTarget()
    {
        ReleaseDC(window, dc);
        DestroyWindow(window);
        CorImgFree(gray16);
        CorImgFree(rgb48);
    }

    static CORIMG fill(int type, const void* pixels, size_t rowBytes)
    {
        const CORIMG image = CorImgCreate(kW, kH, type, 0);
        CORAREA area = CorImgOpenArea(image, 2, nullptr);
        for (int y = 0; y < kH; ++y)
            std::memcpy(CorImgGetRowPtr(area, y), static_cast<const uint8_t*>(pixels) + y * rowBytes, rowBytes);
        CorImgCloseArea(area);
        return image;
    }

    void draw(CORIMG image, int size, int factor)
    {
        RECT r {0, 0, size - 1, size - 1};
        CORAREA area = CorImgOpenArea(image, 1, &r);
        DisplayInstFactor(dc, 0, 0, kW, kH, area, factor, 0, 0);
        CorImgCloseArea(area);
    }
};

void addDrawingRows(std::vector<Row>& rows, Buffers& b)
{
    static DrawTarget* target = new DrawTarget(b); // lives for the run
    const size_t surface = size_t(kW) * kH * 4;
    struct Case {
        const char* name;
        CORIMG image;
        int bytesPerPixel, size, factor;
        size_t outBytes;
        double targetRatio;
    };
    const Case cases[] = {
        {"draw 16-bit grey, zoom 1", target->gray16, 2, kW, 1, surface, 3.0},
        {"draw 16-bit grey, zoom -4", target->gray16, 2, kW, -4, surface / 16, 0},
        {"draw 16-bit grey, zoom 4 (1024 x 1024 part)", target->gray16, 2, kW / 4, 4, surface, 0},
        {"draw 48-bit colour, zoom 1", target->rgb48, 6, kW, 1, surface, 3.0},
        {"draw 48-bit colour, zoom -4", target->rgb48, 6, kW, -4, surface / 16, 0},
        {"draw 48-bit colour, zoom 4 (1024 x 1024 part)", target->rgb48, 6, kW / 4, 4, surface, 0},
    };
    for (const Case& c : cases) {
        const size_t inBytes = size_t(c.size) * c.size * c.bytesPerPixel;
        rows.push_back(
            {c.name, inBytes, c.outBytes, c.targetRatio, [c] { target->draw(c.image, c.size, c.factor); }, {}});
    }
}

using RowSet = void (*)(std::vector<Row>&, Buffers&);
const RowSet kRowSets[] = {addConversionRows, addScalingRows, addDrawingRows};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("vtbench: %d x %d pixels, median of %d runs, times in ms\n", kW, kH, runs);
    Buffers b;
    std::vector<Row> rows;
    for (RowSet set : kRowSets)
        set(rows, b);

    std::printf("%-46s %9s %9s %7s %7s %9s\n", "operation", "ours", "floor", "ratio", "target", "OpenCV");
    int missed = 0;
    for (const Row& r : rows) {
        const size_t bytes = std::max(r.inBytes, r.outBytes);
        const double ours = medianMs(runs, r.ours);
        const double floor = medianMs(runs, [&] { std::memcpy(b.copyDst.data(), b.copySrc.data(), bytes); });
        const double ratio = ours / floor;
        char target[16] = "-";
        if (r.target > 0)
            std::snprintf(target, sizeof target, "%.1fx", r.target);
        char cv[16] = "-";
        if (r.opencv)
            std::snprintf(cv, sizeof cv, "%.2f", medianMs(runs, r.opencv));
        const bool miss = r.target > 0 && ratio > r.target;
        missed += miss;
        std::printf("%-46s %9.2f %9.2f %6.2fx %7s %9s%s\n", r.name.c_str(), ours, floor, ratio, target, cv,
            miss ? "  (over target)" : "");
    }
    if (missed)
        std::printf("%d row(s) over target\n", missed);
    return 0;
}
