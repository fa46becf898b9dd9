// What the histogram page draws in its histogram frame, read back from an
// offscreen picture: the curve's columns against numpy's sums of the
// image's histogram, the class strip's steps, the range cursors' columns
// (drawn by exclusive-or), the markers of the current class inside and
// outside the zoom window, and the colour bar's bands for RGB, HSI and
// palette images.
#include "seg_test_support.h"

#include "corimg.h"
#include "model/toolevent.h"
#include "opxop.h"
#include "vtproto/segprop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace histdrawtest {
namespace {

constexpr int kWidth = 300, kHeight = 160; // the picture: the frame R is all of it
constexpr int kX0 = (kWidth - 256) / 2;
constexpr int kBaseline = kHeight - 20, kPlotTop = 10, kBarTop = kHeight - 18;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kCurveGrey = 0x606060; // (96, 96, 96)

enum Parts { kCurves = 1, kBar = 2, kStrip = 4, kCursors = 8 };

using segsupport::rgb;

using segsupport::capture;

class SegHistDraw : public segsupport::SegToolTest {
protected:
    // An image of `type` (samples from `sample`, channel by channel) in a
    // window of its own, with its record made, its whole range in view.
    CSegProp* openImage(int type, int width, int height, const segsupport::Sample& sample, CORIMG* made = nullptr)
    {
        CSegProp* p = openImageWithRecord(type, width, height, sample, made);
        if (p) {
            p->viewFirst = 0;
            p->viewLast = p->levels - 1;
        }
        return p;
    }

    // The parts drawn for the record's image into a white picture; the
    // answer is the plot's x origin.
    std::vector<uint32_t> draw(const CSegProp& p, int parts, POINT at = {-1, -1})
    {
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0);
        const auto hook = tool<int (*)(CORIMG, int, int, int, int, int, uint32_t*)>("SegHistDrawForTest");
        EXPECT_NE(hook, nullptr);
        if (hook) {
            EXPECT_EQ(hook(p.image, parts, int(at.x), int(at.y), kWidth, kHeight, pixels.data()), kX0);
        }
        return pixels;
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y)
    {
        return pixels[size_t(y) * kWidth + size_t(x)];
    }
};

// A 12-bit image at zoom 1 (4096 levels in the window): each of the 256
// columns shows the sum of 16 levels, numpy's sums of the image's
// histogram; its height is trunc(scale x sum) with scale the plot's
// height over the peak, the column drawn from the baseline up to that
// height (the last pixel of a line is not drawn).
TEST_F(SegHistDraw, TwelveBitColumnsSumSixteenLevelsAsNumpyCountsThem)
{
    constexpr int w = 97, h = 61;
    std::mt19937 random(12);
    std::vector<uint16_t> samples(size_t(w) * h);
    // Skewed: low levels often, so that the columns' heights differ.
    std::exponential_distribution<double> spread(1.0 / 700.0);
    for (auto& s : samples)
        s = uint16_t(std::min(4095.0, spread(random)));
    CSegProp* p = openImage(IMC_GRAY12, w, h, [&](int x, int y, int) { return samples[size_t(y) * w + x]; });
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->levels, 4096);

    const std::string raw = ::testing::TempDir() + "histcolumns_" + std::to_string(getpid()) + ".raw";
    {
        std::ofstream out(raw, std::ios::binary);
        const int32_t size[2] = {w, h};
        out.write(reinterpret_cast<const char*>(size), sizeof size);
        out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
    }
    int status = 0;
    const std::string answer = capture(
        std::string("/usr/bin/python3 ") + VTSEG32_ORACLE_DIR + "/histogram_columns.py " + raw + " 4096 0 4095",
        status);
    std::remove(raw.c_str());
    ASSERT_EQ(status, 0) << answer;
    std::istringstream lines(answer);
    double peak = 0;
    lines >> peak;
    std::vector<double> sums(256);
    for (double& s : sums)
        lines >> s;
    ASSERT_TRUE(lines) << answer;
    ASSERT_GT(peak, 0);

    const std::vector<uint32_t> pixels = draw(*p, kCurves);
    EXPECT_EQ(uint32_t(p->histogramPeak), uint32_t(peak));
    const double scale = double(kBaseline - kPlotTop) / peak;
    // The last column also carries the closing line at its height.
    for (int col = 0; col < 255; ++col) {
        const int top = kBaseline - int(std::trunc(scale * sums[size_t(col)]));
        for (int y = kPlotTop; y < kBaseline; ++y) {
            const bool curve = y > top;
            ASSERT_EQ(at(pixels, kX0 + col, y) == kCurveGrey, curve)
                << "column " << col << " row " << y << " sum " << sums[size_t(col)];
        }
    }
    // The axis at the baseline across the plot (not beyond), its end ticks.
    const uint32_t background = at(pixels, 1, kPlotTop + 5);
    EXPECT_NE(background, 0u);
    EXPECT_EQ(at(pixels, kX0 - 1, kBaseline), background);
    EXPECT_EQ(at(pixels, kX0 + 255, kBaseline + 4), 0u);
    EXPECT_EQ(at(pixels, kX0, kBaseline + 4), 0u);
}

// A histogram without counted pixels draws its axis and no curve.
TEST_F(SegHistDraw, AnEmptyHistogramDrawsNoCurve)
{
    CSegProp* p = openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x * 30; });
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->histogram, nullptr);
    std::fill_n(p->histogram, size_t(p->levels), 0.0);
    const std::vector<uint32_t> pixels = draw(*p, kCurves);
    EXPECT_EQ(p->histogramPeak, 0);
    for (int y = kPlotTop; y < kBaseline; ++y)
        for (int x = kX0; x < kX0 + 256; ++x)
            ASSERT_NE(at(pixels, x, y), kCurveGrey) << x << ", " << y;
    EXPECT_EQ(at(pixels, kX0 + 100, kBaseline), 0u);
}

// The strip of class colours: one column per 16 levels with 4096 levels
// in the window (257 columns), one level per column with 256; a level of
// no class is dark grey.  A grey image tests every class, the first
// holding the level winning.
TEST_F(SegHistDraw, TheClassStripStepsByTheLevelsOfAColumn)
{
    struct Case {
        int type, first, last;
        float low0, high0, low1, high1;
        // The class expected at some columns (-1 none).
        std::vector<std::pair<int, int>> columns;
    };
    const Case cases[] = {
        // 16 levels a column: column c shows level 16 c.
        {IMC_GRAY12, 0, 4095, 0.0f, 1607.0f, 1608.0f, 3000.0f,
            {{0, 0}, {100, 0}, {101, 1}, {187, 1}, {188, -1}, {255, -1}, {256, -1}}},
        // Zoomed to 128 levels of 8 bits: two columns a level.
        {IMC_GRAY, 64, 191, 0.0f, 99.0f, 100.0f, 120.0f, {{0, 0}, {71, 0}, {72, 1}, {113, 1}, {114, -1}, {255, -1}}},
        // 256 levels: one column a level.
        {IMC_GRAY, 0, 255, 10.0f, 20.0f, 21.0f, 255.0f, {{9, -1}, {10, 0}, {20, 0}, {21, 1}, {255, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.first);
        CSegProp* p = openImage(c.type, 8, 8, [](int x, int, int) { return x; });
        ASSERT_NE(p, nullptr);
        p->classCount = 2;
        p->viewFirst = c.first;
        p->viewLast = c.last;
        p->classes[0].low[0] = c.low0;
        p->classes[0].high[0] = c.high0;
        p->classes[1].low[0] = c.low1;
        p->classes[1].high[0] = c.high1;
        const uint32_t colour[2] = {rgb(p->classes[0].red, p->classes[0].green, p->classes[0].blue),
            rgb(p->classes[1].red, p->classes[1].green, p->classes[1].blue)};
        ASSERT_NE(colour[0], colour[1]);
        const std::vector<uint32_t> pixels = draw(*p, kStrip);
        for (const auto& [col, cls] : c.columns) {
            const uint32_t want = cls < 0 ? 0x606060u : colour[cls];
            for (int y = 2; y < 10; ++y)
                EXPECT_EQ(at(pixels, kX0 + col, y), want) << "column " << col << " row " << y;
            EXPECT_EQ(at(pixels, kX0 + col, 10), kWhite) << "column " << col;
        }
        // 257 columns with more levels than columns, else 256.
        EXPECT_EQ(at(pixels, kX0 + 256, 5) != kWhite, c.last - c.first + 1 > 256);
    }
}

// The range cursors: lines of the current channel's marker pen (cyan for
// channel 0), exclusive-or'ed, at the cursors' columns from the baseline
// up to the plot's top; the cursor of level 255 of 256 at x0 + 255.
// Drawn twice they leave nothing.
TEST_F(SegHistDraw, RangeCursorsStandAtTheirLevelsColumns)
{
    struct Case {
        int type, first, last, low, high;
        int xl, xh; // expected columns from x0, -1 none drawn
    };
    const Case cases[] = {
        {IMC_GRAY, 0, 255, 10, 255, 10, 255}, {IMC_GRAY, 0, 255, 0, 0, 0, 0},
        {IMC_GRAY, 64, 191, 100, 150, 72, 172},    // two columns a level
        {IMC_GRAY12, 0, 4095, 255, 4095, 16, 256}, // (level + 1) / 16
        {IMC_GRAY, 64, 191, 10, 150, -1, 172},     // below the window: no line
        {IMC_GRAY, 0, 255, 200, 100, -1, -1},      // high left of low: nothing
    };
    const uint32_t xored = kWhite ^ rgb(0, 255, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " " + std::to_string(c.low));
        CSegProp* p = openImage(c.type, 8, 8, [](int x, int, int) { return x; });
        ASSERT_NE(p, nullptr);
        p->viewFirst = c.first;
        p->viewLast = c.last;
        p->cursorLow = c.low;
        p->cursorHigh = c.high;
        const std::vector<uint32_t> pixels = draw(*p, kCursors);
        std::vector<int> columns;
        for (int x = 0; x < kWidth; ++x)
            if (at(pixels, x, kBaseline - 1) != kWhite)
                columns.push_back(x - kX0);
        std::vector<int> want;
        if (c.xl >= 0)
            want.push_back(c.xl);
        if (c.xh >= 0 && c.xh != c.xl)
            want.push_back(c.xh);
        EXPECT_EQ(columns, want);
        for (int x : want)
            for (int y = kPlotTop + 1; y <= kBaseline; ++y)
                ASSERT_EQ(at(pixels, kX0 + x, y), xored) << x << ", " << y;
        const std::vector<uint32_t> twice = draw(*p, kCursors | 16);
        for (uint32_t pixel : twice)
            ASSERT_EQ(pixel, kWhite);
    }
}

// The current class's markers in the colour bar: a triangle at the low
// bound pointing right and one at the high bound pointing left, drawn
// only where the bound lies in the zoom window; a class wholly outside
// the window shows none.
TEST_F(SegHistDraw, MarkersShowOnlyTheBoundsInsideTheZoomWindow)
{
    struct Case {
        int first, last;
        float low, high;
        std::vector<int> columns; // columns (from x0) holding marker blue
    };
    const Case cases[] = {
        {0, 255, 10.0f, 200.0f, {10, 11, 12, 13, 197, 198, 199, 200}},
        {64, 191, 100.0f, 150.0f, {72, 73, 74, 75, 170, 171, 172, 173}}, // k = 2: xh = x0 + 2 (151 - 64) - 1
        {64, 191, 20.0f, 100.0f, {70, 71, 72, 73}},                      // the low bound below the window
        {64, 191, 150.0f, 250.0f, {172, 173, 174, 175}},                 // the high bound above it
        {64, 191, 0.0f, 40.0f, {}},                                      // wholly below
        {64, 191, 200.0f, 255.0f, {}},                                   // wholly above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.low));
        CSegProp* p = openImage(IMC_GRAY, 8, 8, [](int x, int, int) { return x; });
        ASSERT_NE(p, nullptr);
        p->viewFirst = c.first;
        p->viewLast = c.last;
        p->classes[0].low[0] = c.low;
        p->classes[0].high[0] = c.high;
        const std::vector<uint32_t> pixels = draw(*p, kBar);
        std::vector<int> columns;
        for (int x = 0; x < kWidth; ++x)
            for (int y = kBarTop - 1; y <= kBarTop + 5; ++y)
                if (at(pixels, x, y) == rgb(0, 0, 255)) {
                    columns.push_back(x - kX0);
                    break;
                }
        EXPECT_EQ(columns, c.columns);
    }
}

// The colour bar of an RGB image: red, green and blue ramps of 5 rows
// each, top to bottom, over the level window; in the HSI model the bands
// are hue, saturation and intensity triples that OPXOP32 turns into RGB.
TEST_F(SegHistDraw, TheColourBarOfAColourImageHasOneBandAChannel)
{
    for (const int model : {0, 1}) {
        for (const auto& [first, last] : {std::pair {0, 255}, std::pair {64, 191}}) {
            SCOPED_TRACE(std::to_string(model) + " " + std::to_string(first));
            CSegProp* p = openImage(IMC_RGB, 8, 8, [](int x, int y, int c) { return (x * 30 + y * 7 + c * 50) % 256; });
            ASSERT_NE(p, nullptr);
            p->colorModel = model;
            p->viewFirst = first;
            p->viewLast = last;
            // The class spans every level: its markers stand at the plot's
            // ends, outside a zoomed window none.
            for (int c = 0; c < 3; ++c) {
                p->classes[0].low[c] = 0.0f;
                p->classes[0].high[c] = 255.0f;
            }
            const std::vector<uint32_t> pixels = draw(*p, kBar);
            const int k = 256 / (last - first + 1);
            const bool full = last - first == 255;
            for (int col = 0; col < 256; ++col) {
                if (full && (col < 4 || col > 251))
                    continue;
                const int j = first + col / k;
                uint8_t triples[9];
                if (model == 0) {
                    const uint8_t ramps[9] = {uint8_t(j), 0, 0, 0, uint8_t(j), 0, 0, 0, uint8_t(j)};
                    std::memcpy(triples, ramps, 9);
                } else {
                    const uint8_t hsi[9] = {uint8_t(j % 252), 255, 100, 84, uint8_t(j), 100, 255, 255, uint8_t(j)};
                    ASSERT_EQ(OpxOpConvertRow(triples, OPX_MODEL_RGB, hsi, OPX_MODEL_HSI, 3), 0);
                }
                for (int band = 0; band < 3; ++band) {
                    const uint32_t want = rgb(triples[3 * band], triples[3 * band + 1], triples[3 * band + 2]);
                    for (int row = 0; row < 5; ++row)
                        ASSERT_EQ(at(pixels, kX0 + col, kBarTop + 5 * band + row), want)
                            << "column " << col << " band " << band << " row " << row;
                }
            }
            // Light grey lines one row above the bar and right below it.
            EXPECT_EQ(at(pixels, kX0 + 100, kBarTop - 1), rgb(192, 192, 192));
            EXPECT_EQ(at(pixels, kX0 + 100, kBarTop + 15), rgb(192, 192, 192));
        }
    }
}

// A palette image's bar shows its palette's colours for the levels, 10
// rows high, and the line under it lies under those 10 rows.
TEST_F(SegHistDraw, APaletteImagesBarShowsItsPalette)
{
    CORIMG image = -1;
    CSegProp* p = openImage(
        IMC_PALETTE, 8, 8, [](int x, int, int) { return x; }, &image);
    ASSERT_NE(p, nullptr);
    uint8_t palette[768];
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = uint8_t(255 - i);
        palette[3 * i + 1] = uint8_t((i * 7) % 256);
        palette[3 * i + 2] = uint8_t(i / 2);
    }
    ASSERT_EQ(CorImgControl(image, COR_CTL_PALETTE + 1, 0, 0, palette), 0);
    p->classes[0].low[0] = 0.0f; // the markers at the plot's ends
    p->classes[0].high[0] = 255.0f;
    const std::vector<uint32_t> pixels = draw(*p, kBar);
    for (int col = 4; col < 252; ++col)
        for (int row = 0; row < 10; ++row)
            ASSERT_EQ(
                at(pixels, kX0 + col, kBarTop + row), rgb(palette[3 * col], palette[3 * col + 1], palette[3 * col + 2]))
                << col << ", " << row;
    EXPECT_EQ(at(pixels, kX0 + 100, kBarTop + 10), rgb(192, 192, 192));
}

// With an image point (the pick tool over the image), a tick 5 pixels high
// in each channel's band at the column of that pixel's level: white for
// colour images (the HSI levels in the HSI model), the red pen for grey;
// a level outside the zoom window has none.
TEST_F(SegHistDraw, APickedPixelTicksItsLevelsInTheBar)
{
    struct Case {
        int type, model, first, last;
        int sample[3];
    };
    const Case cases[] = {
        {IMC_RGB, 0, 0, 255, {10, 100, 200}},
        {IMC_RGB, 1, 0, 255, {10, 100, 200}},
        {IMC_RGB, 0, 64, 191, {10, 100, 200}}, // the first and last outside the window
        {IMC_GRAY12, 0, 0, 4095, {1000, 0, 0}},
        {IMC_GRAY, 0, 0, 255, {77, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " model " + std::to_string(c.model) + " " + std::to_string(c.first));
        const int channels = c.type == IMC_RGB ? 3 : 1;
        CSegProp* p
            = openImage(c.type, 8, 6, [&](int x, int y, int ch) { return x == 3 && y == 2 ? c.sample[ch] : 0; });
        ASSERT_NE(p, nullptr);
        p->colorModel = c.model;
        p->viewFirst = c.first;
        p->viewLast = c.last;
        for (int ch = 0; ch < 3; ++ch) { // the markers at the plot's ends only
            p->classes[0].low[ch] = 0.0f;
            p->classes[0].high[ch] = float(p->levels - 1);
        }
        int levels[3] = {c.sample[0], c.sample[1], c.sample[2]};
        if (c.model == 1) {
            uint8_t in[3] = {uint8_t(levels[0]), uint8_t(levels[1]), uint8_t(levels[2])}, out[3];
            ASSERT_EQ(OpxOpConvertRow(out, OPX_MODEL_HSI, in, OPX_MODEL_RGB, 1), 0);
            for (int ch = 0; ch < 3; ++ch)
                levels[ch] = out[ch];
        }
        const std::vector<uint32_t> plain = draw(*p, kBar);
        const std::vector<uint32_t> picked = draw(*p, kBar, POINT {3, 2});
        const uint32_t tick = channels == 3 ? kWhite : rgb(255, 0, 0);
        std::vector<std::pair<int, int>> want; // (column from x0, band)
        const int n = c.last - c.first + 1;
        for (int ch = 0; ch < channels; ++ch)
            if (levels[ch] >= c.first && levels[ch] <= c.last)
                want.emplace_back(256 * (levels[ch] - c.first) / n, ch);
        std::vector<std::pair<int, int>> changed;
        for (int ch = 0; ch < channels; ++ch)
            for (int x = 0; x < kWidth; ++x) {
                bool differs = false;
                for (int row = 0; row < 5; ++row) {
                    const int y = kBarTop + 5 * ch + row;
                    if (at(picked, x, y) != at(plain, x, y)) {
                        EXPECT_EQ(at(picked, x, y), tick) << x << ", " << y;
                        differs = true;
                    }
                }
                if (differs)
                    changed.emplace_back(x - kX0, ch);
            }
        std::sort(changed.begin(), changed.end(), [](auto a, auto b) { return a.second < b.second; });
        EXPECT_EQ(changed, want);
        if (c.type == IMC_RGB && c.first == 0) {
            ASSERT_EQ(changed.size(), 3u);
        }
    }
}

// A colour image's current channel is drawn filled in its channel's
// colour; with all channels shown the others follow as lines in theirs.
TEST_F(SegHistDraw, AColourImageDrawsItsChannelsInTheirColours)
{
    // Histograms of different shapes: a curve is not hidden under another.
    CSegProp* p = openImage(IMC_RGB, 32, 16, [](int x, int y, int c) {
        return c == 0 ? x * 8 : c == 1 ? y * 16 : (x + y) * 5;
    });
    ASSERT_NE(p, nullptr);
    const uint32_t colours[3] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)};
    for (const int showAll : {0, 1})
        for (int current = 0; current < 3; ++current) {
            SCOPED_TRACE(std::to_string(showAll) + " " + std::to_string(current));
            p->showAllChannels = showAll;
            p->currentChannel = current;
            const std::vector<uint32_t> pixels = draw(*p, kCurves);
            int count[3] = {};
            for (int y = kPlotTop; y < kBaseline; ++y)
                for (int x = kX0; x <= kX0 + 256; ++x)
                    for (int c = 0; c < 3; ++c)
                        count[c] += at(pixels, x, y) == colours[c];
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(count[c] > 0, c == current || showAll) << c;
            // The filled channel covers more than a line does.
            // Alone, the current channel fills one column a level that has pixels
            // (32, 16 and 47 distinct levels), from the baseline up.
            if (!showAll) {
                int filled = 0;
                for (int x = kX0; x < kX0 + 256; ++x)
                    filled += at(pixels, x, kBaseline - 1) == colours[current];
                constexpr int kLevelsWithPixels[3] = {32, 16, 47};
                EXPECT_EQ(filled, kLevelsWithPixels[current]);
            }
        }
}

} // namespace
} // namespace histdrawtest
