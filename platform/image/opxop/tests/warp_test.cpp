// Warps through transformations known by construction: a shift, a quarter
// turn that grows the image, registration of shifted points, and points
// that fit no transformation.
#include "fixtures.h"
#include "opxop.h"

#include <gtest/gtest.h>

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

} // namespace
