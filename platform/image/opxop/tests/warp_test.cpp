// Warps through transformations known by construction: a shift, a quarter
// turn that grows the image, registration of shifted points, and points
// that fit no transformation.
#include "fixtures.h"
#include "corimg_unfilled.h"
#include "opxop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using fixture::Area;
using fixture::Image;

namespace {

std::vector<double> ramp(int w, int h)
{
    std::vector<double> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(10 * y + x + 1);
    return v;
}

TEST(OpxOpWarp, AShiftMovesPixelsAndFillsWithZero)
{
    Image img(IMC_GRAY, 4, 3, ramp(4, 3));
    Area a(img, COR_ACCESS_READ);
    const POINT from[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const POINT to[4] = {{1, 0}, {11, 0}, {11, 10}, {1, 10}};
    for (int mode : {0, OPX_WARP_SMOOTH}) {
        Image out(OpxOpWarp(a, from, to, 4, mode, nullptr));
        ASSERT_GE(out.h, 0);
        EXPECT_EQ(fixture::read(out), (std::vector<double> {0, 1, 2, 3, 0, 11, 12, 13, 0, 21, 22, 23})) << mode;
    }
}

TEST(OpxOpWarp, AQuarterTurnGrowsTheImageToHoldIt)
{
    // The corner points of the free rotation by 90 degrees: (x, y) to
    // (y, -x), scaled by 1000.
    Image img(IMC_GRAY16, 3, 2, ramp(3, 2));
    Area a(img, COR_ACCESS_READ);
    const POINT from[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    const POINT to[4] = {{0, 0}, {0, -1000}, {1000, -1000}, {1000, 0}};
    Image out(OpxOpWarp(a, from, to, 4, OPX_WARP_SMOOTH | OPX_WARP_GROW, nullptr));
    ASSERT_GE(out.h, 0);
    WORD size[2];
    CorImgControl(out, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 2);
    EXPECT_EQ(size[1], 3);
    // Counterclockwise: the last column becomes the first row.
    EXPECT_EQ(fixture::read(out), (std::vector<double> {3, 13, 2, 12, 1, 11}));
}

TEST(OpxOpWarp, RegistrationPutsTargetPointsOnReferencePoints)
{
    Image img(IMC_RGB, 5, 4, [] {
        std::vector<double> v;
        for (double p : ramp(5, 4))
            v.insert(v.end(), {p, p, p});
        return v;
    }());
    Area a(img, COR_ACCESS_READ);
    // The feature at (2, 1) of the target is at (1, 1) in the reference.
    const POINT target[4] = {{2, 1}, {4, 1}, {4, 3}, {2, 3}};
    const POINT reference[4] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    for (int flags : {OPX_AFF_CLIP, OPX_AFF_CLIP | OPX_AFF_NOTILT, OPX_AFF_CLIP | OPX_AFF_NOSCALE}) {
        SCOPED_TRACE(flags);
        Image out(OpxOpWarpByPoints(a, target, reference, 4, flags, nullptr));
        ASSERT_GE(out.h, 0);
        const auto v = fixture::read(out);
        ASSERT_EQ(v.size(), 60u);
        EXPECT_NEAR(v[size_t((1 * 5 + 1) * 3)], 13, 1e-9); // reference (1,1) holds target (2,1)
        EXPECT_NEAR(v[size_t((0 * 5 + 4) * 3)], 0, 1e-9);  // beyond the target's right edge
    }
    Image grown(OpxOpWarpByPoints(a, target, reference, 4, 0, nullptr));
    ASSERT_GE(grown.h, 0);
    EXPECT_EQ(fixture::read(grown), fixture::read(img)); // a shift alone: the box is the image
}

TEST(OpxOpWarp, PointsThatFitNoTransformationAreRefused)
{
    Image img(IMC_GRAY, 4, 4, ramp(4, 4));
    Area a(img, COR_ACCESS_READ);
    const POINT line[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    const POINT ok[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(OpxOpWarp(a, line, ok, 4, 0, nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(OpxOpWarpByPoints(a, line, ok, 4, 0, nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(OpxOpWarp(a, ok, ok, 2, 0, nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_LT(OpxOpWarp(nullptr, ok, ok, 4, 0, nullptr), 0);
}

// Warps make their image without zero-filling it: the image core's test hook
// fills it first with a byte of our choice, as stale memory would, and no
// byte of the result may depend on it (0 is what a zero-filled image held).
TEST(OpxOpWarp, EveryByteOfTheNewImageIsWritten)
{
    auto bytesOf = [](CORIMG id) {
        if (id < 0)
            return "error " + std::to_string(id);
        LONG type = -1;
        WORD size[2] = {};
        CorImgControl(id, COR_CTL_TYPE, 0, 0, &type);
        CorImgControl(id, COR_CTL_SIZE, 0, 0, size);
        std::string s = std::to_string(size[0]) + " " + std::to_string(size[1]) + ":";
        CORAREA a = CorImgOpenArea(id, COR_ACCESS_READ, nullptr);
        for (int y = 0; y < size[1]; ++y)
            s.append(static_cast<const char*>(CorImgGetRowPtr(a, y)), size_t(CorImgLineBytes(size[0], int(type))));
        CorImgCloseArea(a);
        CorImgFree(id);
        return s;
    };
    // A turn by about 30 degrees with a stretch: corners fall outside.
    const POINT from[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    const POINT to[4] = {{0, 0}, {866, 500}, {366, 1366}, {-500, 900}};
    const POINT target[3] = {{2, 1}, {9, 3}, {4, 8}};
    const POINT reference[3] = {{1, 2}, {10, 1}, {2, 9}};
    for (int type :
        {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48}) {
        const int w = 13, h = 11, c = fixture::channelsOf(type);
        std::vector<double> v;
        for (int i = 0; i < w * h * c; ++i)
            v.push_back(type == IMC_BILEVEL ? (i * 7 % 3 == 0) : double(i * 37 % 251));
        Image img(type, w, h, v);
        Area a(img, COR_ACCESS_READ);
        const std::vector<std::pair<const char*, std::function<CORIMG()>>> cases = {
            {"nearest", [&] { return OpxOpWarp(a, from, to, 4, 0, nullptr); }},
            {"smooth, grown", [&] { return OpxOpWarp(a, from, to, 4, OPX_WARP_SMOOTH | OPX_WARP_GROW, nullptr); }},
            {"by points", [&] { return OpxOpWarpByPoints(a, target, reference, 3, OPX_AFF_NOTILT, nullptr); }},
        };
        for (const auto& [name, run] : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << " " << name);
            std::string first;
            for (int fill : {0x00, 0xA5, 0xFF}) {
                CorImgSetUnfilledPattern(fill);
                const std::string got = bytesOf(run());
                CorImgSetUnfilledPattern(-1);
                if (fill == 0)
                    first = got;
                else
                    EXPECT_TRUE(got == first) << "a byte depends on the memory before, fill " << fill;
            }
        }
    }
}

} // namespace
