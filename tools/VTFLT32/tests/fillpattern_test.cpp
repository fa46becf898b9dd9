// The fill's colour model and its colourize, pattern and texture fills on
// areas of the program's own images: the edge cases of the fill's
// description, and every fill kind x target type x pattern type x
// transparency beside tests/oracle/fill.py, a numpy implementation of the
// description's formulas (skipped where the Debian Python or numpy is
// missing).
//
// Level changes between depths go full range to full range, rounded (an
// 8-bit 255 gives 4095 and 65535), so that the top level of a pattern is
// the top level of the image.
#include "fill.h"
#include "oracle_files.h"
#include "fillhook.h"
#include "fillpatternhook.h"
#include "batch_run.h"
#include "flt_fixture.h"
#include "sample_macros.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace flttest {
namespace fillpattern {
namespace {

// The three interleaved three-channel types. The other types, palette included, count as one
// sample a pixel, so this answer sets the row length wherever samples are written, drawn at random
// or compared.
bool isColour(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// The highest level of a type, in its own units. Palette and the 8-bit types fall to the default
// 255; a float image has no fixed top, so 1 stands for the end of its usual 0 to 1 range.
// writeSamples also uses the value to tell 16-bit from 8-bit storage.
double topOf(int type)
{
    switch (type) {
    case IMC_GRAY12:
    case IMC_RGB36:
        return 4095;
    case IMC_GRAY16:
    case IMC_RGB48:
        return 65535;
    case IMC_FLOAT:
        return 1;
    default:
        return 255;
    }
}

// Writes the samples (channels interleaved, row after row) into frame 0.
void writeSamples(CORIMG image, int type, int width, int height, const std::vector<double>& samples)
{
    // Opened without a rectangle, so row y of the area is row y of the image.
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    // Samples in one row, not pixels: a 4 pixel RGB row has 12. The vector must hold height x n
    // values; nothing here checks its size.
    const size_t n = size_t(width) * size_t(isColour(type) ? 3 : 1);
    for (int y = 0; y < height; ++y) {
        void* row = CorImgGetRowPtr(area, y);
        for (size_t i = 0; i < n; ++i) {
            const double v = samples[size_t(y) * n + i];
            // Float has to be tested first: its top is 1, so the depth test below would send it to
            // the 8-bit branch. The integer casts cut off fractions and wrap above the range, so
            // callers pass whole levels within topOf.
            if (type == IMC_FLOAT)
                static_cast<float*>(row)[i] = float(v);
            else if (topOf(type) > 255)
                static_cast<uint16_t*>(row)[i] = uint16_t(v);
            else
                static_cast<uint8_t*>(row)[i] = uint8_t(v);
        }
    }
    CorImgCloseArea(area);
}

CORIMG makeImage(int type, int width, int height, const std::vector<double>& samples)
{
    // Handles from 0 up are valid. A failed creation is reported as a test failure and the
    // negative handle still goes back to the caller, without any samples written.
    const CORIMG image = CorImgCreate(width, height, type, 0);
    EXPECT_GE(image, 0);
    if (image >= 0)
        writeSamples(image, type, width, height, samples);
    return image;
}

// The fifth field is the truncated mean of the three components: paint(255, 0, 0) holds 85 and
// paint(30, 200, 90) holds 320 / 3 = 106.
flt::PaintColour paint(int r, int g, int b)
{
    return {r, g, b, 0, (r + g + b) / 3, 0};
}

// Reaches the fill's inner functions through a table the module exports, and keeps one tool state
// for the whole test. usePattern puts a pattern into that state, and run then fills a fresh image
// with it, so several fills can share one pattern.
class FillPatternTest : public FilterTool {
protected:
    void SetUp() override
    {
        // The base goes first, because the lookup below needs module and the state needs frame.
        FilterTool::SetUp();
        using Table = const flt::FillPatternTestEntries* (*)();
        auto table = reinterpret_cast<Table>(GetProcAddress(module, "FltFillPatternTestEntries"));
        // A fatal failure here skips the test body, but GoogleTest still calls TearDown, which is
        // why TearDown checks f for null.
        ASSERT_NE(table, nullptr);
        f = table();
        fs = {};
        fs.app = frame;
        fs.clientSlot = -1;
        // Zero would pass for a valid image handle, so "no pattern" has to be written as -1. It
        // must be in place before the first usePattern, which starts by releasing whatever the
        // state holds.
        fs.pattern.image = -1;
        fs.swatch = -1;
    }
    void TearDown() override
    {
        // The release is a function of the module, so it is called before the base takes its own
        // setup down. It also runs after tests that never loaded a pattern or have released theirs
        // already.
        if (f)
            f->releaseFillPattern(fs);
        FilterTool::TearDown();
    }

    // A pattern image of the samples put into the state as the loaded
    // pattern, as LoadFillPattern leaves it.
    void usePattern(
        int type, int width, int height, const std::vector<double>& samples, double min = 0, double max = -1)
    {
        // Drops the previous pattern, so a test can call this again and again, as the numpy
        // comparison does for each of its cases.
        f->releaseFillPattern(fs);
        flt::FillPattern& p = fs.pattern;
        p.image = makeImage(type, width, height, samples);
        p.type = type;
        p.width = width;
        p.height = height;
        // The area stays open and the two buffers stay allocated after this returns: they belong
        // to fs.pattern until releaseFillPattern is called.
        p.area = CorImgOpenArea(p.image, COR_ACCESS_READ, nullptr);
        // Six bytes a pixel hold the widest layout used here, three channels of 16 bits, and the
        // extra six are room for one more pixel: 30 bytes for a width of 4. A float pixel needs
        // only four.
        p.row = static_cast<unsigned char*>(CorImgAlloc(COR_MEM_FIXED, DWORD(6 * width + 6)));
        p.row2 = static_cast<unsigned char*>(CorImgAlloc(COR_MEM_FIXED, DWORD(2 * width + 2)));
        p.min = min;
        // A maximum below the minimum means "not given", as with the defaults 0 and -1, and gives
        // the top of the type: 255 for IMC_GRAY, 1 for IMC_FLOAT. Any other pair is kept as
        // passed, for integer patterns too.
        p.max = max < min ? topOf(type) : max;
        p.loaded = 1;
    }

    // Runs a fill of `kind` over `rect` of an image of the samples; the
    // image's samples afterwards (all of them, channels interleaved).
    std::vector<double> run(int kind, int type, int width, int height, const std::vector<double>& samples,
        const RECT& rect, int transparency, flt::PaintColour colour = paint(0, 0, 0), double tmin = 0, double tmax = 1)
    {
        const CORIMG image = makeImage(type, width, height, samples);
        // A float image has no range of its own to scale levels into, so it is set before the
        // fill. For the integer types tmin and tmax are ignored.
        if (type == IMC_FLOAT) {
            double range[2] = {tmin, tmax};
            CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
        }
        // Right and bottom belong to the rectangle: {0, 0, 0, 0} is one pixel and {0, 0, 3, 0} is
        // four pixels of one row.
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, &rect);
        EXPECT_NE(area, nullptr);
        fs.type = kind;
        fs.transparency = transparency;
        fs.colour = colour;
        // Hue and tint recolour from fs.colour; every other kind goes to the pattern code, which
        // reads fs.pattern. A fill that has nothing to do must answer 0 as well, since the tests
        // of unchanged images come through here.
        const int rc = kind == flt::kFillHue || kind == flt::kFillTint ? f->colourizeFill(fs, area, rect, nullptr)
                                                                       : f->patternFill(fs, area, rect, nullptr);
        EXPECT_EQ(rc, 0);
        CorImgCloseArea(area);
        // The whole image is read back, not just the area, so a caller can also see a fill that
        // spills over its rectangle.
        std::vector<double> out = readPixels(image);
        CorImgFree(image);
        return out;
    }

    // Points into the module and is not owned; null until SetUp has found the table.
    const flt::FillPatternTestEntries* f = nullptr;
    // Lives across the calls of run in one test. Each run overwrites type, transparency and
    // colour, while the pattern stays until it is replaced or released.
    flt::FillToolState fs {};
};

// ---- The colour model ---------------------------------------------------------------

TEST_F(FillPatternTest, hsvOfKnownColoursFollowsTheIntegerRules)
{
    struct Case {
        int c0, c1, c2, top;
        flt::Hsv hsv;
    };
    const Case cases[] = {
        {255, 0, 0, 255, {0, 255, 255}},
        {0, 255, 0, 255, {84, 255, 255}},     // (2d + 0 - 0) x 42 / d
        {0, 0, 255, 255, {168, 255, 255}},    // (4d + 0 - 0) x 42 / d
        {255, 0, 1, 255, {0, 255, 255}},      // (0 - 1) x 42 / 255 = 0 (toward zero): no wrap
        {255, 0, 7, 255, {251, 255, 255}},    // (0 - 7) x 42 / 255 = -1, plus 252
        {200, 200, 100, 255, {42, 128, 200}}, // tie c0 = c1: c1 decides, (2d + c2 - c0) x 42 / d
        {100, 100, 100, 255, {255, 0, 100}},
        {0, 0, 0, 255, {255, 0, 0}},
        {4095, 0, 0, 4095, {0, 4095, 4095}},
        {0, 0, 65535, 65535, {43688, 65535, 65535}},
        {30000, 30000, 30000, 65535, {65535, 0, 30000}},
    };
    for (const Case& c : cases) {
        const flt::Hsv h = f->rgbToHsv(c.c0, c.c1, c.c2, c.top);
        const flt::Hsv& want = c.hsv;
        EXPECT_EQ(h.h, want.h) << c.c0 << " " << c.c1 << " " << c.c2 << " of " << c.top;
        EXPECT_EQ(h.s, want.s) << c.c0 << " " << c.c1 << " " << c.c2 << " of " << c.top;
        EXPECT_EQ(h.v, want.v) << c.c0 << " " << c.c1 << " " << c.c2 << " of " << c.top;
    }
    int out[3];
    f->hsvToRgb({252, 255, 255}, 255, out); // sector 6 is sector 0
    EXPECT_EQ((std::vector<int> {out[0], out[1], out[2]}), (std::vector<int> {255, 0, 0}));
    // 252 is the last hue, so 253 already counts as none: the saturation of 255 is ignored and all
    // components become V, 200.
    f->hsvToRgb({253, 255, 200}, 255, out); // above the hue limit: grey
    EXPECT_EQ((std::vector<int> {out[0], out[1], out[2]}), (std::vector<int> {200, 200, 200}));
    // The same limit at 16 bits: 6 x 10922 = 65532, so 65533 is the first value without a hue.
    f->hsvToRgb({65533, 65535, 1000}, 65535, out);
    EXPECT_EQ((std::vector<int> {out[0], out[1], out[2]}), (std::vector<int> {1000, 1000, 1000}));
}

// Every 8-bit colour there and back.  The largest and the smallest
// component come back exactly (V is kept, and C = (S x V + 127) / 255
// undoes S = (d x 255 + V / 2) / V); the middle one moves by at most one
// hue step, d / 42, plus the rounding of f: within d / 42 + 1.
TEST_F(FillPatternTest, everyEightBitColourComesBackWithinOneHueStep)
{
    int worst = 0;
    for (int c0 = 0; c0 < 256; ++c0)
        for (int c1 = 0; c1 < 256; ++c1)
            for (int c2 = 0; c2 < 256; ++c2) {
                int out[3];
                f->hsvToRgb(f->rgbToHsv(c0, c1, c2, 255), 255, out);
                const int in[3] = {c0, c1, c2};
                const int hi = std::max({c0, c1, c2}), lo = std::min({c0, c1, c2});
                // Grows with the spread of the colour: a spread of 100 allows 100 / 42 + 1 = 3
                // levels, a grey or nearly grey pixel 1.
                const int bound = (hi - lo) / 42 + 1;
                for (int k = 0; k < 3; ++k) {
                    const int err = std::abs(out[k] - in[k]);
                    worst = std::max(worst, err);
                    // The largest and smallest components have no tolerance at all. In a grey
                    // pixel all three are both, so greys must come back unchanged.
                    if ((in[k] == hi || in[k] == lo) && err != 0) {
                        ADD_FAILURE() << c0 << " " << c1 << " " << c2 << " component " << k << " " << out[k];
                        // Stops at the first bad colour, since a broken formula could otherwise
                        // report millions of failures.
                        return;
                    }
                    if (err > bound) {
                        ADD_FAILURE() << c0 << " " << c1 << " " << c2 << " component " << k << " " << out[k];
                        return;
                    }
                }
            }
    // No spread is above 255, so the loosest bound any colour can have is 255 / 42 + 1 = 7.
    EXPECT_LE(worst, 255 / 42 + 1);
}

TEST_F(FillPatternTest, levelsOfTheEightBitModelReachTheTopOfDeeperRanges)
{
    // Input level, top of the target range, expected level. The rounding shows at 128 into 4095:
    // 128 x 4095 / 255 is 2055.53 and gives 2056, where truncation would give 2055. Into 65535 the
    // factor is exactly 257.
    const int cases[][3] = {
        {255, 4095, 4095},
        {255, 65535, 65535},
        {128, 4095, 2056},
        {128, 65535, 32896},
        {0, 4095, 0},
        {77, 255, 77},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f->colourLevel(c[0], c[1]), c[2]) << c[0] << " into " << c[1];
}

// ---- Colourize --------------------------------------------------------------------------

TEST_F(FillPatternTest, hueAndTintKeepEachPixelsValue)
{
    struct Case {
        int kind, type;
        std::vector<double> pixel;
        flt::PaintColour colour;
        std::vector<double> want;
        const char* why;
    };
    const Case cases[] = {
        {flt::kFillHue, IMC_RGB, {100, 100, 100}, paint(255, 0, 0), {100, 100, 100}, "a grey pixel has S 0"},
        {flt::kFillTint, IMC_RGB, {100, 100, 100}, paint(255, 0, 0), {100, 0, 0}, "tint takes red's S"},
        {flt::kFillHue, IMC_RGB, {200, 50, 10}, paint(0, 0, 0), {200, 200, 200}, "black has no hue"},
        {flt::kFillTint, IMC_RGB, {200, 50, 10}, paint(255, 255, 255), {200, 200, 200}, "white has no hue"},
        {flt::kFillHue, IMC_RGB48, {40000, 1000, 3000}, paint(0, 0, 0), {40000, 40000, 40000}, "no hue is M"},
        {flt::kFillTint, IMC_RGB48, {30000, 30000, 30000}, paint(255, 0, 0), {30000, 0, 0}, "S 255 is M"},
        {flt::kFillTint, IMC_RGB36, {4000, 4000, 4000}, paint(0, 0, 255), {0, 0, 4000}, "hue 168 is 4 x 682"},
    };
    for (const Case& c : cases) {
        // Transparency 0 lets the result replace the pixel completely, so the expected values are
        // those of the colour model alone.
        const std::vector<double> out = run(c.kind, c.type, 1, 1, c.pixel, RECT {0, 0, 0, 0}, 0, c.colour);
        EXPECT_EQ(out, c.want) << c.why;
    }
}

// A grey sample has no hue to replace. The call still has to succeed, which run checks, and hand
// the samples back untouched.
TEST_F(FillPatternTest, colourizeChangesNoGreyImage)
{
    const std::vector<double> px {10, 20, 30, 40};
    EXPECT_EQ(run(flt::kFillTint, IMC_GRAY, 4, 1, px, RECT {0, 0, 3, 0}, 0, paint(255, 0, 0)), px);
}

// ---- Patterns -------------------------------------------------------------------------------

// The tile starts at the image's top-left corner, not at the area's.
TEST_F(FillPatternTest, patternTilesFromTheImagesTopLeftCorner)
{
    const std::vector<double> tile {10, 20, 30, 40, 50, 60}; // 3 x 2
    usePattern(IMC_GRAY, 3, 2, tile);
    const int w = 10, h = 10;
    // Neither corner coordinate is a multiple of the tile size: 4 % 3 = 1 and 5 % 2 = 1. Tiling
    // from the area's corner would put 10 there instead of 50.
    const RECT rect {4, 5, 8, 8};
    const std::vector<double> out = run(flt::kFillPattern, IMC_GRAY, w, h, std::vector<double>(w * h, 0), rect, 0);
    EXPECT_EQ(out[5 * w + 4], 50) << "column 4, row 5: pattern column 1 of row 1";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= 4 && x <= 8 && y >= 5 && y <= 8;
            // Pixels outside the area must keep their 0. No tile value is 0, so a spill cannot
            // pass unnoticed.
            EXPECT_EQ(out[size_t(y * w + x)], inside ? tile[size_t((y % 2) * 3 + x % 3)] : 0) << x << "," << y;
        }
}

// With a height of 1 the pattern row is y % 1 = 0 for every y. The image is wider than the tile,
// so columns 4 and 5 start again at 1 and 2.
TEST_F(FillPatternTest, aOneRowPatternFillsEveryRowWithThatRow)
{
    usePattern(IMC_GRAY, 4, 1, {1, 2, 3, 4});
    const std::vector<double> out
        = run(flt::kFillPattern, IMC_GRAY, 6, 5, std::vector<double>(30, 99), {0, 0, 5, 4}, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(out[size_t(y * 6 + x)], x % 4 + 1) << x << "," << y;
}

// Texture scales each channel by L2 / L, the blended over the old lightness. On a black pixel L is
// 0 and there is no such ratio, so the blended level itself is written to all three channels.
TEST_F(FillPatternTest, textureOnABlackPixelGivesTheBlendedPatternLevel)
{
    usePattern(IMC_GRAY, 1, 1, {200});
    // L = 0: all three become (0 x 25 + 200 x 75) / 100.
    EXPECT_EQ(
        run(flt::kFillTexture, IMC_RGB, 1, 1, {0, 0, 0}, {0, 0, 0, 0}, 25), (std::vector<double> {150, 150, 150}));
    // L = 100, L2 = (100 x 50 + 200 x 50) / 100 = 150: each c x 150 / 100,
    // at most 255.
    EXPECT_EQ(
        run(flt::kFillTexture, IMC_RGB, 1, 1, {200, 60, 40}, {0, 0, 0, 0}, 50), (std::vector<double> {255, 90, 60}));
}

// Full range to full range: 255 is the top of every depth.
TEST_F(FillPatternTest, anEightBitPatternReachesTheTopOfDeeperImages)
{
    const std::vector<double> levels {0, 1, 128, 255};
    // The images below start at 7, which is none of the expected results, so a pixel the fill left
    // out would show.
    usePattern(IMC_GRAY, 4, 1, levels);
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY16, 4, 1, std::vector<double>(4, 7), {0, 0, 3, 0}, 0),
        (std::vector<double> {0, 257, 32896, 65535}));
    // v x 4095 / 255 rounded: 128 gives 2055.5, so 2056.
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY12, 4, 1, std::vector<double>(4, 7), {0, 0, 3, 0}, 0),
        (std::vector<double> {0, 16, 2056, 4095}));
    // The way down rounds too: 32768 / 257 is 127.502 and gives 128.
    usePattern(IMC_GRAY16, 2, 1, {65535, 32768});
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY, 2, 1, {0, 0}, {0, 0, 1, 0}, 0), (std::vector<double> {255, 128}));
}

// F(255 / (max - min)) = 0.5 x 255 = 127.5, truncated as F is: 127.
TEST_F(FillPatternTest, aFloatPatternsMiddleIs127OnAnEightBitImage)
{
    usePattern(IMC_FLOAT, 3, 1, {0.0, 0.5, 1.0}, 0.0, 1.0);
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY, 3, 1, {9, 9, 9}, {0, 0, 2, 0}, 0), (std::vector<double> {0, 127, 255}));
    // Samples of a file that are not levels: not a number counts as 0, a
    // huge one saturates.
    usePattern(IMC_FLOAT, 3, 1, {std::nan(""), 1e30, -1e30}, 0.0, 1.0);
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY, 3, 1, {9, 9, 9}, {0, 0, 2, 0}, 0), (std::vector<double> {0, 255, 0}));
    // The one pixel falls on the pattern's first sample, the one that is not a number, and must be
    // 0 in all three channels at 16 bits too.
    EXPECT_EQ(run(flt::kFillPattern, IMC_RGB48, 1, 1, {9, 9, 9}, {0, 0, 0, 0}, 0), (std::vector<double> {0, 0, 0}));
}

TEST_F(FillPatternTest, aPalettePatternIsItsColours)
{
    // The samples are indices into the table filled in below, not levels: sample 0 stands for the
    // colour 255, 0, 30.
    usePattern(IMC_PALETTE, 2, 1, {0, 1});
    fs.pattern.palette[0][0] = 255, fs.pattern.palette[0][1] = 0, fs.pattern.palette[0][2] = 30;
    fs.pattern.palette[1][0] = 3, fs.pattern.palette[1][1] = 6, fs.pattern.palette[1][2] = 9;
    EXPECT_EQ(run(flt::kFillPattern, IMC_RGB, 2, 1, std::vector<double>(6, 0), {0, 0, 1, 0}, 0),
        (std::vector<double> {255, 0, 30, 3, 6, 9}));
    // A grey target takes the mean (255 + 0 + 30) / 3.
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY, 2, 1, {0, 0}, {0, 0, 1, 0}, 0), (std::vector<double> {95, 6}));
}

TEST_F(FillPatternTest, withoutAPatternOrOnPaletteAndBilevelImagesNothingChanges)
{
    const std::vector<double> px {10, 20, 30, 40};
    // Has to come before usePattern, while the state still is as SetUp left it.
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY, 4, 1, px, {0, 0, 3, 0}, 0), px) << "no pattern file is set";
    usePattern(IMC_GRAY, 1, 1, {200});
    // The samples of a palette image are indices, so a blend of them would not be a blend of
    // colours; the fill leaves them alone.
    EXPECT_EQ(run(flt::kFillPattern, IMC_PALETTE, 4, 1, px, {0, 0, 3, 0}, 0), px);
    EXPECT_EQ(run(flt::kFillTexture, IMC_GRAY, 4, 1, px, {0, 0, 3, 0}, 0), px) << "texture is for colour images";
}

// A transparency outside 0-100 (the macro command does not limit it)
// saturates instead of wrapping.
TEST_F(FillPatternTest, aTransparencyOutsideTheRangeSaturates)
{
    usePattern(IMC_GRAY, 1, 1, {250});
    // w = 200: (200 x -100 + 200 x 250) / 100 = 300, (10 x -100 + 50000) / 100 = 490.
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY, 2, 1, {200, 10}, {0, 0, 1, 0}, -100), (std::vector<double> {255, 255}));
    // w = -200: (200 x 300 - 50000) / 100 = 100, (10 x 300 - 50000) / 100 = -470.
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY, 2, 1, {200, 10}, {0, 0, 1, 0}, 300), (std::vector<double> {100, 0}));
    usePattern(IMC_GRAY16, 1, 1, {65535});
    // The level stays the same, since (65535 x -32768 + 65535 x 32868) / 100 = 65535, but the
    // second product is 2154004380, above the 2147483647 of a 32-bit int. The case fails if the
    // blend is computed in 32 bits.
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY16, 1, 1, {65535}, {0, 0, 0, 0}, -32768), (std::vector<double> {65535}));
}

// ---- The pattern file -------------------------------------------------------------------------

TEST_F(FillPatternTest, thePatternComesFromTheFileTheProfileNames)
{
    char buffer[REQ_TEXT_BUFFER_SIZE] = {};
    // The program writes the path of its profile into the buffer passed as the LPARAM. The tests
    // put the pattern's file name there, under the key the loader reads.
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(buffer));
    const std::string ini = buffer;
    ASSERT_FALSE(ini.empty());
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folderPattern[] = "/tmp/vtflt-fill-XXXXXX";
    ASSERT_NE(mkdtemp(folderPattern), nullptr);
    const std::string folder = folderPattern;
    const std::string path = folder + "/tile.tif";

    // The missing file is tried first, on the same state that later loads a real one: a failed
    // load must leave the state fit for another attempt.
    WritePrivateProfileString("PLUGPREFER", "PAINTTEXTURE", (folder + "/missing.tif").c_str(), ini.c_str());
    EXPECT_FALSE(f->loadFillPattern(fs));
    EXPECT_EQ(fs.pattern.loaded, 0);
    const std::vector<double> px {1, 2, 3};
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY, 3, 1, px, {0, 0, 2, 0}, 0), px) << "an unreadable file changes nothing";

    const CORIMG tile = makeImage(IMC_GRAY, 2, 2, {10, 20, 30, 40});
    // The save request below carries only the image handle, so the file name and format have to be
    // set on the image before it.
    CorImgControl(tile, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
    CorImgControl(tile, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
    SendMessage(frame, MSG_APP_REQUEST, REQ_SAVE_IMAGE, tile);
    CorImgFree(tile);
    struct stat st { };
    // The answer of the save request is not looked at; the file on disk is the proof. Without it
    // the load below would fail for the wrong reason.
    ASSERT_EQ(stat(path.c_str(), &st), 0) << "the pattern file was saved";
    WritePrivateProfileString("PLUGPREFER", "PAINTTEXTURE", path.c_str(), ini.c_str());

    ASSERT_TRUE(f->loadFillPattern(fs));
    EXPECT_EQ(fs.pattern.loaded, 1);
    EXPECT_EQ(fs.pattern.type, IMC_GRAY);
    EXPECT_EQ(fs.pattern.width, 2);
    EXPECT_EQ(fs.pattern.height, 2);
    // The third column wraps to the tile's first, giving 10, 20, 10 over 30, 40, 30. The order of
    // the rows also shows that the file was not read upside down.
    EXPECT_EQ(run(flt::kFillPattern, IMC_GRAY, 3, 2, std::vector<double>(6, 0), {0, 0, 2, 1}, 0),
        (std::vector<double> {10, 20, 10, 30, 40, 30}));
    // TearDown releases this state a second time, so the release has to leave it marked as empty:
    // loaded 0, image -1 and a null row.
    f->releaseFillPattern(fs);
    EXPECT_EQ(fs.pattern.loaded, 0);
    EXPECT_EQ(fs.pattern.image, -1);
    EXPECT_EQ(fs.pattern.row, nullptr);

    // A null value deletes the key. Left in place, it would hand a pattern to tests that count on
    // none being set.
    WritePrivateProfileString("PLUGPREFER", "PAINTTEXTURE", nullptr, ini.c_str());
    std::remove(path.c_str());
    // rmdir takes only an empty folder, so the tile is removed first.
    rmdir(folder.c_str());
}

// The fills as the tool runs them on the active image window: the colour
// resolved from the main program's foreground paint colour, the pattern
// loaded from the file the profile names and released afterwards.
TEST_F(FillPatternTest, theToolsFillOfAnImageRunsTheseFills)
{
    using Table = const flt::FillTestEntries* (*)();
    auto table = reinterpret_cast<Table>(GetProcAddress(module, "FltFillTestEntries"));
    ASSERT_NE(table, nullptr);
    const flt::FillTestEntries* d = table();
    // Laid out as paint(255, 0, 0) would give it, with the mean 85 in the fifth field.
    flt::PaintColour red {255, 0, 0, 0, 85, 0};
    SendMessage(frame, MSG_APP_REQUEST, REQ_SET_FG_PAINT, reinterpret_cast<LPARAM>(&red));
    const CORIMG image = openImage(5, 4, IMC_RGB, [](int, int, int) { return 100.0; });
    // This state is the tool's own for the frame, not the fixture's fs; releaseState at the end
    // gives it back.
    flt::FillToolState* s = d->getOrCreateState(frame);
    ASSERT_NE(s, nullptr);
    s->type = flt::kFillTint;
    // The colour is not put into the state here: the fill has to fetch the red set above from the
    // main program.
    s->source = flt::kSourceForeground;
    s->transparency = 0;
    ASSERT_EQ(d->fillImage(frame, image, nullptr, *s), 0);
    std::vector<double> px = readPixels(image);
    for (size_t i = 0; i < px.size(); i += 3)
        EXPECT_EQ((std::vector<double> {px[i], px[i + 1], px[i + 2]}), (std::vector<double> {100, 0, 0})) << i / 3;

    // Texture through 50 percent: L = 100 / 3 = 33, L2 = (33 x 50 + v x 50)
    // / 100, red becomes 100 x L2 / 33.
    char buffer[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(buffer));
    const std::string ini = buffer;
    const std::string path = batch_run::dataFolder() + "texture-tile.tif";
    const CORIMG tile = makeImage(IMC_GRAY, 2, 2, {10, 20, 30, 40});
    CorImgControl(tile, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
    CorImgControl(tile, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
    SendMessage(frame, MSG_APP_REQUEST, REQ_SAVE_IMAGE, tile);
    CorImgFree(tile);
    WritePrivateProfileString("PLUGPREFER", "PAINTTEXTURE", path.c_str(), ini.c_str());
    // The texture fill works on the result of the tint, so every pixel starts as 100, 0, 0 and not
    // as the original grey.
    s->type = flt::kFillTexture;
    s->transparency = 50;
    ASSERT_EQ(d->fillImage(frame, image, nullptr, *s), 0);
    EXPECT_EQ(s->pattern.loaded, 0) << "released after the fill";
    px = readPixels(image);
    const int v[2][2] = {{10, 20}, {30, 40}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // Each division truncates, so the order counts. For v = 10, l2 = (1650 + 500) / 100 =
            // 21 and red is 2100 / 33 = 63; for v = 40, l2 is 36 and red 109. The zero channels
            // stay 0 under any factor.
            const int l2 = (33 * 50 + v[y % 2][x % 2] * 50) / 100;
            const size_t i = size_t(y * 5 + x) * 3;
            EXPECT_EQ((std::vector<double> {px[i], px[i + 1], px[i + 2]}),
                (std::vector<double> {double(100 * l2 / 33), 0, 0}))
                << x << "," << y;
        }
    d->releaseState(frame);
    WritePrivateProfileString("PLUGPREFER", "PAINTTEXTURE", nullptr, ini.c_str());
    std::remove(path.c_str());
}

// ---- The row walk -------------------------------------------------------------------------------

struct WalkLog {
    int calls = 0;
    std::vector<int> rows;
    int left = -1, width = -1;
};

// A row builder for fillRows that ignores the old row and sets the new one to 255 over its full
// width, even where the shape has no pixels. Keeping those pixels out of the image is thus left to
// the walk itself, which is what the tests check.
void markRow(void* context, const unsigned char*, unsigned char* newRow, int y, int left, int width)
{
    auto& log = *static_cast<WalkLog*>(context);
    ++log.calls;
    log.rows.push_back(y);
    log.left = left;
    log.width = width;
    // One byte a pixel, so this builder suits 8-bit grey images only.
    std::memset(newRow, 255, size_t(width));
}

// The progress callback gets no context pointer, so its input and its log are globals. A test sets
// the row and clears the log before the walk; -1 matches no row.
int g_stopAt = -1;
std::vector<int> g_asked;

// Notes the row before answering, so the row it stops at is in the log as well. Calls with other
// codes are answered 0, which lets the work go on.
int WINAPI stopAtRow(int code, LPARAM a, LPARAM, LPARAM)
{
    if (code == PROGRESS_STEP)
        g_asked.push_back(int(a));
    return code == PROGRESS_STEP && int(a) == g_stopAt ? 1 : 0;
}

// An elliptic AOI: only the pixels of its runs change, one builder call a
// row with runs, the new row the area's full width.
TEST_F(FillPatternTest, rowsChangeOnlyInsideTheAreasShape)
{
    const int w = 24, h = 20;
    const CORIMG image = makeImage(IMC_GRAY, w, h, std::vector<double>(w * h, 0));
    OPXAOI_ELLIPSE ellipse {12, 9, 18.0, 12.0, 0.4};
    AOISHAPE shape = OpxAoiCreate(&ellipse, 0, AOI_KIND_ELLIPSE);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(OpxAoiSetImageAoi(image, shape), 0);
    OpxAoiFree(shape);
    RECT bounds {};
    // From here on the image is asked for its AOI, because the shape made above has already been
    // freed.
    ASSERT_EQ(OpxAoiGetInfo(OpxAoiGetImageAoi(image), AOI_INFO_BOUNDS, 0, 0, &bounds), 0);
    CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    // Bounds a row larger than the shape on both sides: those rows have no
    // runs and are skipped.
    const RECT walk {bounds.left, bounds.top - 1, bounds.right, bounds.bottom + 1};
    WalkLog log;
    EXPECT_EQ(f->fillRows(frame, area, walk, nullptr, &markRow, &log), 0);
    OpxAoiCloseArea(area);

    AOISHAPE s = OpxAoiGetImageAoi(image);
    const std::vector<double> out = readPixels(image);
    std::vector<OPXAOI_RUN> runs(AOI_MAX_ROW_RUNS);
    int rowsWithRuns = 0;
    for (int y = 0; y < h; ++y) {
        // The low 16 bits of the answer are the number of runs; a row outside the shape has 0. The
        // first and last column of a run both belong to it.
        const int n = int(OpxAoiGetRowRuns(s, runs.data(), y) & 0xFFFF);
        rowsWithRuns += n > 0;
        for (int x = 0; x < w; ++x) {
            bool inside = false;
            for (int i = 0; i < n; ++i)
                inside = inside || (x >= runs[size_t(i)].first && x <= runs[size_t(i)].last);
            EXPECT_EQ(out[size_t(y * w + x)], inside ? 255 : 0) << x << "," << y;
        }
    }
    // Guards against an empty or tiny shape, with which the comparisons above would prove next to
    // nothing.
    EXPECT_GT(rowsWithRuns, 5);
    // The walk covers one row above and one below the shape, so equal counts mean that the builder
    // was not called for rows without runs.
    EXPECT_EQ(log.calls, rowsWithRuns);
    EXPECT_EQ(log.rows.front(), bounds.top);
    EXPECT_EQ(log.left, bounds.left);
    EXPECT_EQ(log.width, bounds.right - bounds.left + 1);
    CorImgFree(image);
}

TEST_F(FillPatternTest, theProgressIsAskedEveryRowAndAOneStops)
{
    const int w = 5, h = 8;
    const CORIMG image = makeImage(IMC_GRAY, w, h, std::vector<double>(w * h, 0));
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    WalkLog log;
    g_stopAt = 5;
    g_asked.clear();
    // The row is asked about before it is built: 5 is in the progress log but not among the built
    // rows. Stopping is no error, the result is still 0, and rows 2 to 4 keep their new values.
    EXPECT_EQ(f->fillRows(frame, area, RECT {0, 2, 4, 7}, &stopAtRow, &markRow, &log), 0);
    CorImgCloseArea(area);
    EXPECT_EQ(g_asked, (std::vector<int> {2, 3, 4, 5}));
    EXPECT_EQ(log.rows, (std::vector<int> {2, 3, 4}));
    const std::vector<double> out = readPixels(image);
    // One column is enough, because the builder sets whole rows and the area spans the full width.
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(out[size_t(y * w)], y >= 2 && y <= 4 ? 255 : 0) << "row " << y;
    CorImgFree(image);
}

// ---- Beside numpy ----------------------------------------------------------------------------------

// Random samples of a type: integers over its range, floats over [lo, hi].
std::vector<double> randomSamples(std::mt19937& rng, int type, size_t pixels, double lo, double hi)
{
    const size_t n = pixels * (isColour(type) ? 3 : 1);
    std::vector<double> v(n);
    if (type == IMC_FLOAT) {
        std::uniform_real_distribution<double> d(lo, hi);
        for (double& x : v)
            x = double(float(d(rng)));
    } else {
        std::uniform_int_distribution<int> d(0, int(topOf(type)));
        for (double& x : v)
            x = d(rng);
        // The extremes, so the top and black are always among them.
        v[0] = 0;
        v[n - 1] = topOf(type);
    }
    return v;
}

// The word is also the first field of each line written for fill.py, not just part of a failure
// label, so a change here has to be made in the script too.
const char* kindName(int kind)
{
    switch (kind) {
    case flt::kFillHue:
        return "hue";
    case flt::kFillTint:
        return "tint";
    case flt::kFillTexture:
        return "texture";
    default:
        return "pattern";
    }
}

TEST_F(FillPatternTest, everyFillKindTargetAndPatternTypeAgreesWithNumpy)
{
    const std::string py = flttest::pythonWith("numpy");
    if (py.empty())
        GTEST_SKIP() << "no python3 with numpy";
    char folderPattern[] = "/tmp/vtflt-fillpy-XXXXXX";
    ASSERT_NE(mkdtemp(folderPattern), nullptr);
    const std::string folder = folderPattern;

    // An odd area inside a larger image, at column 3 and row 2, under a
    // 4 x 3 tile: the tiling phase is not that of the area.
    const int imageW = 12, imageH = 9, pw = 4, ph = 3;
    // The area starts at tile column 3 % 4 = 3 and tile row 2 % 3 = 2. Its 7 x 5 pixels still
    // cover every cell of the tile.
    const RECT rect {3, 2, 9, 6};
    const int w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
    // Neither range starts at 0 and the target's goes below it, so a conversion that leaves out
    // the minimum gives wrong values.
    const double tmin = -2.0, tmax = 3.0, pmin = 0.5, pmax = 4.5;
    const int types[] = {IMC_GRAY, IMC_GRAY12, IMC_GRAY16, IMC_RGB, IMC_RGB36, IMC_RGB48, IMC_FLOAT};
    const int colourTypes[] = {IMC_RGB, IMC_RGB36, IMC_RGB48};
    const flt::PaintColour colours[] = {paint(255, 0, 0), paint(30, 200, 90), paint(0, 0, 0), paint(90, 60, 250)};

    // Image and result are kept because the comparison comes later: all fills run first, then one
    // run of the script works through the whole list.
    struct Case {
        int kind, target, pattern, t;
        flt::PaintColour colour;
        std::vector<double> image, actual;
        std::string label;
    };
    std::vector<Case> cases;
    // For each transparency there are 7 x 7 pattern fills and, for each of the 3 colour targets, 7
    // textures plus 4 colours as hue and as tint: 49 + 45 = 94, so 282 cases in all.
    for (int t : {0, 50, 100}) {
        for (int target : types)
            for (int pattern : types)
                cases.push_back({flt::kFillPattern, target, pattern, t, paint(0, 0, 0), {}, {}, {}});
        for (int target : colourTypes) {
            for (int pattern : types)
                cases.push_back({flt::kFillTexture, target, pattern, t, paint(0, 0, 0), {}, {}, {}});
            for (const flt::PaintColour& c : colours) {
                // Colourizing does not depend on the pattern; IMC_GRAY just fills the field, since
                // the loop below makes a tile for every case.
                cases.push_back({flt::kFillHue, target, IMC_GRAY, t, c, {}, {}, {}});
                cases.push_back({flt::kFillTint, target, IMC_GRAY, t, c, {}, {}, {}});
            }
        }
    }

    // A fixed seed makes a failure repeatable. The draws run on from case to case, so adding or
    // moving a case changes the samples of those after it.
    std::mt19937 rng(20261228);
    std::ostringstream list;
    for (size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        const std::vector<double> tile = randomSamples(rng, c.pattern, size_t(pw * ph), pmin, pmax);
        c.image = randomSamples(rng, c.target, size_t(imageW * imageH), tmin, tmax);
        usePattern(c.pattern, pw, ph, tile, pmin, pmax);
        // usePattern keeps 0.5 to 4.5 for any type because its maximum is not below its minimum.
        // An integer pattern has to span its full range instead, so that is put back here.
        if (c.pattern != IMC_FLOAT) {
            fs.pattern.min = 0;
            fs.pattern.max = topOf(c.pattern);
        }
        c.actual = run(c.kind, c.target, imageW, imageH, c.image, rect, c.t, c.colour, tmin, tmax);

        // The oracle sees the area's samples alone.
        const int ch = isColour(c.target) ? 3 : 1;
        std::vector<double> area;
        for (int y = rect.top; y <= rect.bottom; ++y)
            for (int x = rect.left; x <= rect.right; ++x)
                for (int k = 0; k < ch; ++k)
                    area.push_back(c.image[size_t((y * imageW + x) * ch + k)]);
        const std::string base = folder + "/" + std::to_string(i);
        flttest::writeDoubles(base + ".in", area);
        flttest::writeDoubles(base + ".pat", tile);
        std::ostringstream label;
        label << kindName(c.kind) << " target " << c.target << " pattern " << c.pattern << " t " << c.t << " colour "
              << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
        c.label = label.str();
        // One line a case, fields separated by blanks, in the order the script reads them. The
        // temporary folder's name has no blanks, so the three paths stay whole.
        list << kindName(c.kind) << ' ' << c.target << ' ' << c.pattern << ' ' << c.t << ' ' << w << ' ' << h << ' '
             << pw << ' ' << ph << ' ' << rect.left << ' ' << rect.top << ' ' << tmin << ' ' << tmax << ' ' << pmin
             << ' ' << pmax << ' ' << c.colour.red << ' ' << c.colour.green << ' ' << c.colour.blue << ' ' << base
             << ".in " << base << ".pat " << base << ".out\n";
    }
    {
        // The inner block closes the file before the script starts; otherwise the end of the list
        // could still be in the stream's buffer.
        std::ofstream out(folder + "/cases.txt");
        out << list.str();
    }
    const std::string command = py + " '" + flttest::oracleScript("fill.py") + "' '" + folder + "/cases.txt'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const int ch = isColour(c.target) ? 3 : 1;
        const std::vector<double> want
            = flttest::readDoubles(folder + "/" + std::to_string(i) + ".out", size_t(w * h * ch));
        // Must stop the test, as want is indexed below.
        ASSERT_FALSE(want.empty()) << c.label;
        // After three faults the two outer loops end, so a broken case does not flood the log. The
        // channels of the current pixel are still finished.
        int faults = 0;
        for (int y = 0; y < imageH && faults < 3; ++y)
            for (int x = 0; x < imageW && faults < 3; ++x)
                for (int k = 0; k < ch; ++k) {
                    const size_t at = size_t((y * imageW + x) * ch + k);
                    const bool inside = x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
                    // Inside the area the script's value counts, with the position taken relative
                    // to the corner: image pixel 3,2 is its pixel 0,0. Outside, the original
                    // sample must still be there.
                    const double expected
                        = inside ? want[size_t(((y - rect.top) * w + (x - rect.left)) * ch + k)] : c.image[at];
                    // Integer targets have to agree exactly. For floats the allowance grows with
                    // the value and does not vanish near 0: 1e-6 at 0 and 4e-6 at 3.
                    const double tolerance = c.target == IMC_FLOAT ? 1e-6 * (1 + std::fabs(expected)) : 0;
                    if (std::fabs(c.actual[at] - expected) > tolerance) {
                        ADD_FAILURE() << c.label << " at " << x << "," << y << " channel " << k << ": " << c.actual[at]
                                      << ", numpy " << expected;
                        ++faults;
                    }
                }
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

// ---- From a macro ---------------------------------------------------------------------------------

// The macro saves a 3 x 2 tile of 10, 20, 30 / 40, 50, 60, names it with
// VtWsFillPattern and pattern-fills Sub Pattern's 16 x 16 grey image
// through 50 percent: (a x 50 + tile x 50) / 100 at every pixel, the tile
// from the image's corner.  A pattern file that cannot be read leaves the
// image as it was, the command still answering 0 and saying why on the
// error output.
TEST(FillPatternMacro, VtWsFillPaintsThePatternTheCommandNamed)
{
    const std::string tile = batch_run::dataFolder() + "fill-tile.tif";
    // A tile left by an earlier run would hide a save that no longer works.
    std::remove(tile.c_str());
    const std::string helpers = std::string(kPatternSub) + kDumpSub
        + "Sub Say(ByVal r As Long)\r\n"
          " Print \"r \" & CStr(r)\r\n"
          "End Sub\r\n"
          "Sub Tile()\r\n"
          " Dim h As Long, r As Long, whole(0 To 3) As Long, row(0 To 2) As Integer\r\n"
          " r = VtWsCreate(3, 2, 72, IMC_GRAY)\r\n"
          " whole(2) = 3: whole(3) = 2\r\n"
          " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " row(0) = 10: row(1) = 20: row(2) = 30\r\n"
          " r = VtDocPutLine(h, 0, row(0), 0)\r\n"
          " row(0) = 40: row(1) = 50: row(2) = 60\r\n"
          " r = VtDocPutLine(h, 1, row(0), 0)\r\n"
          " r = VtDocCloseVri(h)\r\n"
          " Say VtWsSaveAs(\""
        + tile
        + "\", \"tif\")\r\n"
          "End Sub\r\n";
    struct Case {
        const char* name;
        std::string path;
        bool changes;
    };
    const Case cases[] = {
        {"a saved tile", tile, true},
        {"a missing file", batch_run::dataFolder() + "no-such-tile.tif", false},
    };
    for (const Case& c : cases) {
        // Tile runs before Pattern, so the fill meets Pattern's image and not the tile. The
        // answers of the save, of VtWsFillPattern and of VtWsFill are printed in that order,
        // followed by the samples.
        const batch_run::Outcome o = batch_run::runMacro("Main",
            helpers + "Sub Main()\r\n Tile\r\n Pattern\r\n Say VtWsFillPattern(\"" + c.path
                + "\")\r\n Say VtWsFill(3, 0, 50)\r\n Dump\r\nEnd Sub\r\n");
        ASSERT_EQ(o.status, 0) << c.name << o.out << o.err;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix: three answers of 0, then the dump, with nothing printed before or between.
        EXPECT_EQ(o.out.rfind("r 0\nr 0\nr 0\npx ", 0), 0u) << c.name << "\n" << o.out << o.err;
        const std::vector<double> px = dumpedSamples(o.out);
        ASSERT_EQ(px.size(), size_t(kSampleSide * kSampleSide)) << c.name << o.out;
        const int tileValues[2][3] = {{10, 20, 30}, {40, 50, 60}};
        for (int y = 0; y < kSampleSide; ++y)
            for (int x = 0; x < kSampleSide; ++x) {
                const int a = patternSample(x, y);
                // The last pixel, 15,15, takes tile row 1 and column 0, which is 40. A sample of
                // 100 there would become (5000 + 2000) / 100 = 70.
                const int want = c.changes ? (a * 50 + tileValues[y % 2][x % 3] * 50) / 100 : a;
                EXPECT_EQ(px[size_t(y * kSampleSide + x)], want) << c.name << " at " << x << "," << y;
            }
        if (!c.changes) {
            // Said once: the fill does not try a missing file again.
            const size_t said = o.err.find("no-such-tile.tif");
            EXPECT_NE(said, std::string::npos) << o.err;
            // A second search from just behind the first hit finds any repetition of the message.
            EXPECT_EQ(o.err.find("no-such-tile.tif", said + 1), std::string::npos) << o.err;
        }
    }
    std::remove(tile.c_str());
}

} // namespace
} // namespace fillpattern
} // namespace flttest
