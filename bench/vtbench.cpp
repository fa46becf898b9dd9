// vtbench: times the row conversions, scalers and area drawing on 4096 x
// 4096 images beside their floor: reading the operation's input bytes and
// writing its output bytes once (bench_stats.h), timed in the same rounds.
// The comparison with OpenCV is opencvbench's.
//
//   vtbench [runs]        median, min and max of `runs` rounds (default 7)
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

#include "bench_stats.h"

namespace {

constexpr int kW = 4096;
constexpr int kH = 4096;
// The size_t cast comes first so the product, 16,777,216, and the byte counts derived from it are
// computed in size_t rather than int.
constexpr size_t kPixels = size_t(kW) * kH;

// Buffers shared by all rows, filled once with noise.
struct Buffers {
    // table256x3 serves two rows: all 768 bytes as a palette of three bytes an entry, and its
    // first 256 bytes alone as a plain 8-bit map.
    std::vector<uint8_t> g8, rgb8, out8, out24, table256x3, table16, table12, table48x3;
    std::vector<uint16_t> g16, g12, rgb48;
    std::vector<float> f32;
    // The floor reads copySrc and writes copyDst. Two scaling rows also use copyDst as their
    // 16-bit output, so its contents mean nothing between rows.
    std::vector<uint8_t> copySrc, copyDst;

    // Allocates about 34 bytes a pixel, some 544 MiB, before any timing starts.
    Buffers()
    {
        // The fixed seed gives the same noise in each run, so timings of different runs are taken
        // on equal data.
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
            // The mask keeps each value within 0..4095, which the 4,096-entry table needs: a
            // larger value would index past its end.
            g12[i] = uint16_t((r >> 8) & 4095);
            // The low 20 bits become 0..1 and are then stretched to -0.1..1.1. About a twelfth of
            // the pixels fall below and a twelfth above the 0..1 range the float rows pass, so
            // values out of range are timed too.
            f32[i] = float(r & 0xFFFFF) / float(0xFFFFF) * 1.2f - 0.1f;
        }
        for (size_t i = 0; i < kPixels * 3; ++i) {
            uint32_t r = rng();
            rgb8[i] = uint8_t(r);
            rgb48[i] = uint16_t(r >> 4);
        }
        // The tables draw from the same generator as the pixels, so changing the order or size of
        // these calls changes the contents of the tables after them.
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
        // Six bytes a pixel is the largest count a row declares (the RGB48 input). A row with a
        // larger inBytes or outBytes needs larger buffers here, or the floor would run past their
        // end.
        copySrc.resize(kPixels * 6);
        copyDst.resize(kPixels * 6);
        std::memset(copySrc.data(), 1, copySrc.size());
        std::memset(copyDst.data(), 0, copyDst.size());
    }
};

// One line of the report. A call of ours processes the whole image once; inBytes and outBytes must
// be what that call reads and writes, since the floor is timed on exactly these counts. The name
// is printed in a 46-character column.
struct Row {
    std::string name;
    size_t inBytes, outBytes;
    std::function<void()> ours;
};

// ---- the rows -----------------------------------------------------------------

void addConversionRows(std::vector<Row>& rows, Buffers& b)
{
    // The lambdas below hold b by reference, so the Buffers object must outlive the rows.
    const size_t P = kPixels;
    // The noise spans 0..65535, so some pixels lie below 1000 and some above 60000, and both ends
    // of the range are exercised.
    rows.push_back({"16-bit to 8-bit, display range 1000..60000", P * 2, P, [&] {
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowDeepToGrayRange(&b.out8[size_t(y) * kW], &b.g16[size_t(y) * kW], kW, 1000, 60000);
                    }});
    rows.push_back({"8-bit to RGB through a table (palette)", P, P * 3, [&] {
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowPaletteToRgb(
                                &b.out24[size_t(y) * kW * 3], &b.g8[size_t(y) * kW], b.table256x3.data(), kW);
                    }});
    rows.push_back({"8-bit through a 256 table", P, P, [&] {
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowMap(&b.out8[size_t(y) * kW], &b.g8[size_t(y) * kW], b.table256x3.data(), kW);
                    }});
    rows.push_back({"16-bit to 8-bit, high byte", P * 2, P, [&] {
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowGray16ToGray(&b.out8[size_t(y) * kW], &b.g16[size_t(y) * kW], kW);
                    }});
    rows.push_back({"16-bit through a 65,536 table", P * 2, P, [&] {
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowLutGray16(&b.out8[size_t(y) * kW], &b.g16[size_t(y) * kW], b.table16.data(), kW);
                    }});
    rows.push_back({"12-bit through a 4,096 table", P * 2, P, [&] {
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowLutGray12(&b.out8[size_t(y) * kW], &b.g12[size_t(y) * kW], b.table12.data(), kW);
                    }});
    rows.push_back({"RGB48 to 24 through three 65,536 tables", P * 6, P * 3, [&] {
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowLutRgb48(
                                &b.out24[size_t(y) * kW * 3], &b.rgb48[size_t(y) * kW * 3], b.table48x3.data(), kW);
                    }});
    rows.push_back({"RGB48 to 24, high bytes", P * 6, P * 3, [&] {
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowRgb48To24(&b.out24[size_t(y) * kW * 3], &b.rgb48[size_t(y) * kW * 3], kW);
                    }});
    rows.push_back({"float to 8-bit with a range", P * 4, P, [&] {
                        const double range[2] = {0.0, 1.0};
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowFloatToGray(&b.out8[size_t(y) * kW], &b.f32[size_t(y) * kW], kW, range);
                    }});
    rows.push_back({"float through the range onto a 65,536 table", P * 4, P, [&] {
                        const double range[2] = {0.0, 1.0};
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowLutFloat(
                                &b.out8[size_t(y) * kW], &b.f32[size_t(y) * kW], b.table16.data(), kW, range);
                    }});
    rows.push_back({"RGB to grey", P * 3, P, [&] {
                        for (int y = 0; y < kH; ++y)
                            CorCnvRowRgbToGray(&b.out8[size_t(y) * kW], &b.rgb8[size_t(y) * kW * 3], kW);
                    }});
}

void addScalingRows(std::vector<Row>& rows, Buffers& b)
{
    const size_t P = kPixels;
    // Output sizes stay within the 4096 x 4096 buffers: zoom 4 draws a
    // quarter of the row, zoom -4 reads every fourth pixel of a full row.
    rows.push_back({"scale 16-bit row 4096 -> 3000 (nearest)", P * 2, size_t(3000) * kH * 2, [&] {
                        // Rows start 4096 pixels apart though only 3000 are written in each.
                        // outBytes counts just the written part, 3000 x 4096 x 2 = 24,576,000
                        // bytes.
                        auto* out = reinterpret_cast<uint16_t*>(b.copyDst.data());
                        for (int y = 0; y < kH; ++y)
                            CorXfmScaleRow16(out + size_t(y) * kW, &b.g16[size_t(y) * kW], 3000, kW);
                    }});
    rows.push_back({"zoom 24-bit row x4 (1024 -> 4096)", size_t(1024) * kH * 3, P * 3, [&] {
                        for (int y = 0; y < kH; ++y)
                            CorXfmScaleRowSmooth(
                                &b.out24[size_t(y) * kW * 3], &b.rgb8[size_t(y) * kW * 3], kW, 4, IMC_RGB);
                    }});
    rows.push_back({"zoom 48-bit row x-4 (4096 -> 1024)", P * 6, size_t(1024) * kH * 6, [&] {
                        // Here the output rows are packed 1024 pixels apart, three samples each.
                        // The reduction is along the row only: all 4096 rows are read and written.
                        auto* out = reinterpret_cast<uint16_t*>(b.copyDst.data());
                        for (int y = 0; y < kH; ++y)
                            CorXfmScaleRowSmooth(
                                out + size_t(y) * 1024 * 3, &b.rgb48[size_t(y) * kW * 3], 1024, -4, IMC_RGB48);
                    }});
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
        // A popup without border or caption has a client area as large as the window, so the full
        // kW x kH surface can be drawn on.
        window = CreateWindowEx(
            0, "VtBenchSurface", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
        dc = GetDC(window);
        gray16 = fill(IMC_GRAY16, b.g16.data(), size_t(kW) * 2);
        rgb48 = fill(IMC_RGB48, b.rgb48.data(), size_t(kW) * 6);
    }
    ~DrawTarget()
    {
        // The DC goes back while its window still exists.
        ReleaseDC(window, dc);
        DestroyWindow(window);
        CorImgFree(gray16);
        CorImgFree(rgb48);
    }

    // rowBytes must match the type: 2 bytes a pixel for IMC_GRAY16, 6 for IMC_RGB48. Rows are
    // copied one at a time through their own pointers, so the image's row spacing need not equal
    // that of the source.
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
        // Right and bottom name the last column and row: a size of 1024 gives 0..1023.
        RECT r {0, 0, size - 1, size - 1};
        CORAREA area = CorImgOpenArea(image, 1, &r);
        DisplayInstFactor(dc, 0, 0, kW, kH, area, factor, 0, 0);
        CorImgCloseArea(area);
    }
};

void addDrawingRows(std::vector<Row>& rows, Buffers& b)
{
    // Being static, target is reached by the row lambdas without a capture. The images are filled
    // from the b of the first call.
    static DrawTarget* target = new DrawTarget(b); // lives for the run
    const size_t surface = size_t(kW) * kH * 4;
    struct Case {
        const char* name;
        CORIMG image;
        int bytesPerPixel, size, factor;
        size_t outBytes;
    };
    // Zoom -4 covers 1024 x 1024 of the surface, hence a sixteenth: 4,194,304 of 67,108,864 bytes.
    // Zoom 4 on 16-bit grey reads 1024 x 1024 x 2 = 2,097,152 bytes and writes the full surface.
    const Case cases[] = {
        {"draw 16-bit grey, zoom 1", target->gray16, 2, kW, 1, surface},
        {"draw 16-bit grey, zoom -4", target->gray16, 2, kW, -4, surface / 16},
        {"draw 16-bit grey, zoom 4 (1024 x 1024 part)", target->gray16, 2, kW / 4, 4, surface},
        {"draw 48-bit colour, zoom 1", target->rgb48, 6, kW, 1, surface},
        {"draw 48-bit colour, zoom -4", target->rgb48, 6, kW, -4, surface / 16},
        {"draw 48-bit colour, zoom 4 (1024 x 1024 part)", target->rgb48, 6, kW / 4, 4, surface},
    };
    for (const Case& c : cases) {
        const size_t inBytes = size_t(c.size) * c.size * c.bytesPerPixel;
        // c is captured by value because cases is gone once this function returns, long before the
        // rows are run.
        rows.push_back({c.name, inBytes, c.outBytes, [c] { target->draw(c.image, c.size, c.factor); }});
    }
}

using RowSet = void (*)(std::vector<Row>&, Buffers&);
// The order here is the order of the printed rows.
const RowSet kRowSets[] = {addConversionRows, addScalingRows, addDrawingRows};

} // namespace

int main(int argc, char** argv)
{
    // Must come before addDrawingRows opens its window. The last argument, 0, keeps a platform
    // already set in the environment, so the drawing can still be timed on another one.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Text that is no number reads as 0, and it and negative counts are raised to one round.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("vtbench: %d x %d pixels, %d rounds\n", kW, kH, runs);
    // Declared before rows, so it is destroyed after the lambdas that refer to it.
    Buffers b;
    std::vector<Row> rows;
    // Builds all rows first; the window and the images of the drawing rows are therefore made
    // outside the timings.
    for (RowSet set : kRowSets)
        set(rows, b);

    std::printf("%-46s %24s %24s %7s\n", "operation", "ours", "floor", "ratio");
    for (const Row& r : rows) {
        // The order of the list fixes the results: f[0] is the operation, f[1] its floor. The
        // floor uses the copy buffers whatever the row's own data, only the byte counts differ.
        const auto f = benchstats::timeInTurn(runs,
            {r.ours, [&] { benchstats::readWriteFloor(b.copySrc.data(), r.inBytes, b.copyDst.data(), r.outBytes); }});
        std::printf("%-46s %24s %24s %7s\n", r.name.c_str(), benchstats::show(f[0]).c_str(),
            benchstats::show(f[1]).c_str(), benchstats::ratio(f[0], f[1]).c_str());
    }
    std::printf("times in ms: median (min-max) of %d rounds; floor: reading the input and writing the output "
                "bytes once; ratio: of the medians\n",
        runs);
    return 0;
}
