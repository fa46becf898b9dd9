// CombineAreas: the logical AND of a source area into a target area, the
// source converted to the target's type first when the types differ, so a
// separation image of 0 and 255 keeps a deep or colour target's values
// where it is 255 and clears them where it is 0, also when it is all 255.
#include "flt_fixture.h"

#include "opxop.h"

#include <random>

namespace flttest {
namespace combine {
namespace {

using CombineAreas = FilterTool;

// Only the 12-bit and 16-bit types are listed; 8-bit grey, 24-bit colour and palette images all
// take the default of 255.
double topOf(int type)
{
    switch (type) {
    case IMC_GRAY12:
    case IMC_RGB36:
        return 4095;
    case IMC_GRAY16:
    case IMC_RGB48:
        return 65535;
    default:
        return 255;
    }
}

CORIMG makeImage(int w, int h, int type, const PixelRule& rule)
{
    const CORIMG image = CorImgCreate(w, h, type, 0);
    // An ASSERT macro cannot stand in a function that returns a value, so a failed creation is
    // recorded here and the negative id still goes back to the caller, who frees a good image with
    // CorImgFree.
    EXPECT_GE(image, 0);
    if (image >= 0)
        writePixels(image, w, h, 0, type, rule);
    return image;
}

// Runs the AND of `source` into `target` over whole images.
int andInto(const flt::TestEntries* e, CORIMG target, CORIMG source)
{
    // The result is written over the target, so it is opened for writing as well, while the source
    // is only read.
    CORAREA t = CorImgOpenArea(target, COR_ACCESS_READWRITE, nullptr);
    CORAREA s = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
    EXPECT_NE(t, nullptr);
    EXPECT_NE(s, nullptr);
    const int r = e->combineAreas(t, s, nullptr, OPL_AND, nullptr);
    // Both areas are closed before the return, so the callers read and free the images with no
    // area open on them.
    CorImgCloseArea(s);
    CorImgCloseArea(t);
    return r;
}

struct SeparationCase {
    const char* what;
    int targetType;
    bool flat; // the separation is one object filling the area
};

TEST_F(CombineAreas, ASeparationKeepsTheTargetWhereItIs255AndClearsItWhereItIs0)
{
    const SeparationCase cases[] = {
        {"flat on 12-bit grey", IMC_GRAY12, true},
        {"flat on 16-bit grey", IMC_GRAY16, true},
        {"flat on 24-bit colour", IMC_RGB, true},
        {"flat on 36-bit colour", IMC_RGB36, true},
        {"flat on 48-bit colour", IMC_RGB48, true},
        {"flat on 8-bit grey", IMC_GRAY, true},
        {"lines on 12-bit grey", IMC_GRAY12, false},
        {"lines on 16-bit grey", IMC_GRAY16, false},
        {"lines on 24-bit colour", IMC_RGB, false},
        {"lines on 48-bit colour", IMC_RGB48, false},
        {"lines on a palette image", IMC_PALETTE, false},
    };
    constexpr int W = 19, H = 7;
    for (const SeparationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // fmod stays below its divisor, so the top value itself has to be placed at pixel (0, 0).
        // With a top of 4095, x = 5 and y = 0 give 4885, which wraps to 790.
        const double top = topOf(c.targetType);
        // Values over the whole range, the top value among them.
        auto values = [top](int x, int y, int) { return x == 0 && y == 0 ? top : std::fmod(x * 977.0 + y * 131, top); };
        // Unless the case is flat, columns 2, 7, 12 and 17 and row 3 are 0 and the rest is 255.
        auto separation = [&c](int x, int y, int) { return c.flat || (x % 5 != 2 && y != 3) ? 255.0 : 0.0; };
        const CORIMG target = makeImage(W, H, c.targetType, values);
        const CORIMG source = makeImage(W, H, IMC_GRAY, separation);
        // The reference is read back from the image, not taken from the rule, so the comparison is
        // with what the target's type really stored.
        const std::vector<double> before = readPixels(target);
        ASSERT_EQ(andInto(e, target, source), 0);
        const std::vector<double> after = readPixels(target);
        ASSERT_EQ(after.size(), before.size());
        const int channels = channelsOf(c.targetType);
        for (size_t i = 0; i < after.size(); ++i) {
            // Samples run row by row with a pixel's channels side by side: in a colour image
            // sample 63 is pixel 21, so x = 2 and y = 1, which the line pattern clears.
            const int pixel = int(i) / channels;
            const bool keep = separation(pixel % W, pixel / W, 0) == 255;
            ASSERT_EQ(after[i], keep ? before[i] : 0) << "sample " << i;
        }
        CorImgFree(source);
        CorImgFree(target);
    }
}

TEST_F(CombineAreas, AreasOfOneTypeAreAndedBitByBit)
{
    // The fixed seed gives the same samples on every run.
    std::mt19937 rng(5);
    std::vector<int> a(64), b(64);
    for (int i = 0; i < 64; ++i) {
        a[size_t(i)] = int(rng() % 65536);
        b[size_t(i)] = int(rng() % 65536);
    }
    for (int type : {IMC_GRAY, IMC_GRAY16}) {
        SCOPED_TRACE(type);
        // Cuts the shared 16-bit numbers down to what the type holds: 4660 becomes 52 in 8-bit
        // grey.
        const int mask = type == IMC_GRAY ? 255 : 65535;
        const CORIMG target = makeImage(8, 8, type, [&](int x, int y, int) { return a[size_t(y * 8 + x)] & mask; });
        const CORIMG source = makeImage(8, 8, type, [&](int x, int y, int) { return b[size_t(y * 8 + x)] & mask; });
        ASSERT_EQ(andInto(e, target, source), 0);
        const std::vector<double> got = readPixels(target);
        // Mixed bits tell a true AND from a minimum: 12 and 10 must give 8, not 10.
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(int(got[size_t(i)]), a[size_t(i)] & b[size_t(i)] & mask) << i;
        CorImgFree(source);
        CorImgFree(target);
    }
}

TEST_F(CombineAreas, AFloatingPointTargetRefusesTheAndAndKeepsItsPixels)
{
    // The values run from -3 to 2.5 in halves, which floating point holds exactly, so the later
    // comparison can be exact.
    const CORIMG target = makeImage(6, 4, IMC_FLOAT, [](int x, int y, int) { return x * 0.5 - y; });
    const CORIMG source = makeImage(6, 4, IMC_GRAY, [](int x, int, int) { return x % 2 ? 255.0 : 0.0; });
    const std::vector<double> before = readPixels(target);
    EXPECT_LT(andInto(e, target, source), 0);
    EXPECT_EQ(readPixels(target), before);
    CorImgFree(source);
    CorImgFree(target);
}

TEST_F(CombineAreas, MissingAreasAreRefused)
{
    const CORIMG image = makeImage(4, 4, IMC_GRAY, [](int, int, int) { return 7.0; });
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // Each call pairs one null with a valid area, so the source and the target are checked
    // separately.
    EXPECT_LT(e->combineAreas(area, nullptr, nullptr, OPL_AND, nullptr), 0);
    EXPECT_LT(e->combineAreas(nullptr, area, nullptr, OPL_AND, nullptr), 0);
    CorImgCloseArea(area);
    EXPECT_EQ(readPixels(image), std::vector<double>(16, 7.0));
    CorImgFree(image);
}

} // namespace
} // namespace combine
} // namespace flttest
