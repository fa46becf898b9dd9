/*
 * Exercises the exported shape, image and area calls, mostly by turning a shape into a set of
 * covered pixels and comparing it with a set built another way. The first group checks geometry
 * against plain rectangles and slow per-pixel formulas, then combining and copying. The second
 * group uses a fixture that frees its images after each test, and follows a shape through its
 * holders: the creator, an image and an open area. The last tests write rows through a mask and
 * read the image back, to show that covered pixels change and the others keep their exact bytes.
 */
#include "opxaoi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>; // x, y

// The covered pixels of a shape, read through the run interface.
std::set<Pixel> coveredPixels(AOISHAPE s)
{
    std::set<Pixel> out;
    RECT b {};
    EXPECT_EQ(OpxAoiGetInfo(s, AOI_INFO_BOUNDS, 0, 0, &b), 0);
    std::vector<OPXAOI_RUN> runs(AOI_MAX_ROW_RUNS);
    // Two rows above and below the bounds are read as well, so a run reported outside the bounds
    // ends up in the set and fails the comparison.
    for (int y = b.top - 2; y <= b.bottom + 2; ++y) {
        LONG n = OpxAoiGetRowRuns(s, runs.data(), y) & 0xFFFF;
        for (LONG i = 0; i < n; ++i)
            for (int x = runs[i].first; x <= runs[i].last; ++x)
                out.insert({x, y});
    }
    return out;
}

// All four sides are inclusive, as in the library's rectangles, so rectPixels(7, 9, 7, 9) is one
// pixel.
std::set<Pixel> rectPixels(int l, int t, int r, int b)
{
    std::set<Pixel> out;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            out.insert({x, y});
    return out;
}

// A handle that finds no shape leaves the rectangle at zero, because the call returns before it
// writes to out.
RECT boundsOf(AOISHAPE s)
{
    RECT b {};
    OpxAoiGetInfo(s, AOI_INFO_BOUNDS, 0, 0, &b);
    return b;
}

// Owns a shape for the length of a test.
struct ShapeGuard {
    AOISHAPE s;
    explicit ShapeGuard(AOISHAPE shape)
        : s(shape)
    {
    }
    // In fixture tests this runs before TearDown, so the shape may be freed while an image still
    // holds it. Tests that free a shape themselves or pass it on keep the bare handle instead.
    ~ShapeGuard()
    {
        if (s)
            OpxAoiFree(s);
    }
};

TEST(OpxAoiShapes, RectangleCoversInclusiveRectangle)
{
    RECT r {30, 40, 10, 20}; // corners in either order
    ShapeGuard g(OpxAoiCreate(&r, 1, AOI_KIND_RECT));
    ASSERT_NE(g.s, nullptr);
    EXPECT_EQ(coveredPixels(g.s), rectPixels(10, 20, 30, 40));
    RECT b = boundsOf(g.s);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 20);
    EXPECT_EQ(b.right, 30);
    EXPECT_EQ(b.bottom, 40);
    EXPECT_EQ(OpxAoiGetInfo(g.s, AOI_INFO_KIND, 0, 0, nullptr), AOI_KIND_RECT);
    // Must be an assertion that stops the test: the next call but one fills pts without knowing
    // its size.
    ASSERT_EQ(OpxAoiGetInfo(g.s, AOI_INFO_COUNT, 0, 0, nullptr), 4);
    POINT pts[4];
    EXPECT_EQ(OpxAoiGetInfo(g.s, AOI_INFO_POINTS, 0, 0, pts), 4);
    EXPECT_EQ(pts[0].x, 10);
    EXPECT_EQ(pts[2].y, 40);
}

// The edges cover their own pixels, so right column 30 and bottom row 40 belong to the polygon
// just as they do to the inclusive rectangle. The kind stays polygon even though the pixels form a
// rectangle.
TEST(OpxAoiShapes, PolygonOnRectangleCornersEqualsRectangle)
{
    POINT p[4] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
    ShapeGuard g(OpxAoiCreate(p, 4, AOI_KIND_POLYGON));
    ASSERT_NE(g.s, nullptr);
    EXPECT_EQ(coveredPixels(g.s), rectPixels(10, 20, 30, 40));
    EXPECT_EQ(OpxAoiGetInfo(g.s, AOI_INFO_KIND, 0, 0, nullptr), AOI_KIND_POLYGON);
}

TEST(OpxAoiShapes, ConcavePolygonCoversBothArms)
{
    // An L: the notch at the upper right stays uncovered.
    POINT p[6] = {{0, 0}, {4, 0}, {4, 6}, {10, 6}, {10, 10}, {0, 10}};
    ShapeGuard g(OpxAoiCreate(p, 6, AOI_KIND_POLYGON));
    // The two arms overlap in column 4, rows 6 to 10; the set merges the shared pixels.
    std::set<Pixel> expect = rectPixels(0, 0, 4, 10);
    for (const Pixel& px : rectPixels(4, 6, 10, 10))
        expect.insert(px);
    EXPECT_EQ(coveredPixels(g.s), expect);
}

// Slow oracle: even-odd by ray casting from the pixel centre.
bool insideEvenOdd(const std::vector<POINT>& p, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // A vertex exactly at y counts as not above it, so a ray through a vertex is not counted
        // once too often. Horizontal edges never pass this test, which also keeps the division
        // below from dividing by zero.
        if ((p[i].y > y) != (p[j].y > y)) {
            double xc = p[j].x + (y - p[j].y) * double(p[i].x - p[j].x) / double(p[i].y - p[j].y);
            if (x < xc)
                in = !in;
        }
    }
    return in;
}

// Projects the point onto the line and clamps to the ends: for (13, 4) and the segment (0, 0) to
// (10, 0), t is 1.3, becomes 1, and the distance is 5. A segment of zero length is treated as a
// point.
double distanceToSegment(double px, double py, POINT a, POINT b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

TEST(OpxAoiShapes, SelfCrossingPolygonFollowsEvenOddRule)
{
    std::vector<POINT> star = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    ShapeGuard g(OpxAoiCreate(star.data(), 5, AOI_KIND_POLYGON));
    std::set<Pixel> got = coveredPixels(g.s);
    // The grid reaches two pixels past the star on each side, so stray coverage outside it is
    // caught too.
    for (int y = -2; y <= 40; ++y)
        for (int x = -2; x <= 42; ++x) {
            double edge = 1e9;
            for (size_t i = 0; i < star.size(); ++i)
                edge = std::min(edge, distanceToSegment(x, y, star[i], star[(i + 1) % star.size()]));
            bool in = got.count({x, y}) > 0;
            if (edge < 0.5)
                continue; // pixels the outline passes through are covered by their own rule
            EXPECT_EQ(in, insideEvenOdd(star, x, y)) << x << "," << y;
        }
    // The centre pentagon is covered twice, hence outside.
    EXPECT_FALSE(got.count({20, 22}));
    EXPECT_TRUE(got.count({20, 5}));
}

TEST(OpxAoiShapes, PolygonOutlinePixelsAreCovered)
{
    std::vector<POINT> tri = {{0, 0}, {17, 5}, {3, 13}};
    ShapeGuard g(OpxAoiCreate(tri.data(), 3, AOI_KIND_POLYGON));
    std::set<Pixel> got = coveredPixels(g.s);
    for (const POINT& v : tri)
        EXPECT_TRUE(got.count({v.x, v.y}));
    for (const Pixel& px : got) {
        double edge = 1e9;
        for (size_t i = 0; i < 3; ++i)
            edge = std::min(edge, distanceToSegment(px.first, px.second, tri[i], tri[(i + 1) % 3]));
        // An edge that touches a pixel's square passes within half its diagonal, about 0.71, of
        // the centre. The limit of 0.75 therefore admits each pixel an edge runs through, with a
        // little room for rounding.
        EXPECT_TRUE(insideEvenOdd(tri, px.first, px.second) || edge <= 0.75) << px.first << "," << px.second;
    }
}

// An ellipse given by full axis lengths, with the inclusive bounds its mask must have.
struct EllipseCase {
    OPXAOI_ELLIPSE e;
    RECT bounds;
};

class OpxAoiEllipse : public ::testing::TestWithParam<EllipseCase> { };

TEST_P(OpxAoiEllipse, MirrorSymmetricWithinBounds)
{
    const EllipseCase& c = GetParam();
    ShapeGuard g(OpxAoiCreate(&c.e, 0, AOI_KIND_ELLIPSE));
    ASSERT_NE(g.s, nullptr);
    RECT b = boundsOf(g.s);
    EXPECT_EQ(b.left, c.bounds.left);
    EXPECT_EQ(b.top, c.bounds.top);
    EXPECT_EQ(b.right, c.bounds.right);
    EXPECT_EQ(b.bottom, c.bounds.bottom);
    std::set<Pixel> got = coveredPixels(g.s);
    for (const Pixel& px : got) {
        // The centres in the cases are whole numbers, so the mirror image of a pixel is again a
        // pixel: around centre 5, column 2 pairs with column 8.
        EXPECT_TRUE(got.count({2 * c.e.centreX - px.first, px.second}));
        EXPECT_TRUE(got.count({px.first, 2 * c.e.centreY - px.second}));
    }
    EXPECT_EQ(OpxAoiGetInfo(g.s, AOI_INFO_KIND, 0, 0, nullptr), AOI_KIND_ELLIPSE);
}

// Full axis 11 around 5 reaches 5.5 each way and so covers pixel centres 0 to 10; axis 1 leaves a
// single pixel. The angle 1.57 falls about 0.0008 short of a quarter turn, and the mask must come
// out symmetric all the same.
INSTANTIATE_TEST_SUITE_P(Cases, OpxAoiEllipse,
    ::testing::Values(EllipseCase {{5, 5, 11.0, 11.0, 0.0}, {0, 0, 10, 10}},
        // taller than wide: the major axis turned upright
        EllipseCase {{5, 10, 21.0, 11.0, 1.57}, {0, 0, 10, 20}}, EllipseCase {{40, 7, 31.0, 3.0, 0.0}, {25, 6, 55, 8}},
        EllipseCase {{0, 0, 1.0, 1.0, 0.0}, {0, 0, 0, 0}}));

TEST(OpxAoiShapes, EllipseInscribedInRectangle)
{
    RECT one {7, 9, 7, 9};
    // A nonzero count makes the call read data as a rectangle rather than as an ellipse record.
    // One pixel gives half-axes of 0.5 around (7, 9).
    ShapeGuard g1(OpxAoiCreate(&one, 3, AOI_KIND_ELLIPSE));
    EXPECT_EQ(coveredPixels(g1.s), rectPixels(7, 9, 7, 9));

    RECT r {0, 0, 9, 5}; // even width: still fills the rectangle's middle row and column
    ShapeGuard g(OpxAoiCreate(&r, 3, AOI_KIND_ELLIPSE));
    std::set<Pixel> got = coveredPixels(g.s);
    RECT b = boundsOf(g.s);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 9);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, 5);
    // The centre (4.5, 2.5) lies between pixels, so column x pairs with 9 - x and row y with 5 -
    // y.
    for (const Pixel& px : got)
        EXPECT_TRUE(got.count({9 - px.first, 5 - px.second}));
    // The corner gives (4.5 / 5)² + (2.5 / 3)², about 1.5, which is well outside the curve.
    EXPECT_FALSE(got.count({0, 0}));
}

TEST(OpxAoiShapes, RotatedEllipseMatchesSlowOracle)
{
    OPXAOI_ELLIPSE e {20, 20, 30.0, 12.0, 0.5};
    ShapeGuard g(OpxAoiCreate(&e, 0, AOI_KIND_ELLIPSE));
    std::set<Pixel> got = coveredPixels(g.s);
    double a = 15, b = 6, c = std::cos(0.5), s = std::sin(0.5);
    for (int y = 0; y <= 40; ++y)
        for (int x = 0; x <= 40; ++x) {
            // Turns the offset from the centre into distances along the major axis (u) and across
            // it (v); the pixel is inside when q is below 1.
            double u = (x - 20) * c + (y - 20) * s, v = -(x - 20) * s + (y - 20) * c;
            double q = u * u / (a * a) + v * v / (b * b);
            // Rounding may put a pixel on the curve to either side, so such pixels are not judged.
            if (std::fabs(q - 1) < 1e-6)
                continue;
            EXPECT_EQ(got.count({x, y}) > 0, q < 1) << x << "," << y;
        }
}

// With radii, 3 reaches from 7 to 13, and the end pixels lie exactly on the curve and count as
// covered. Read as full axes, the same numbers would give 9 to 11. The outline is a walk of
// boundary pixels, hence more than a handful of points.
TEST(OpxAoiShapes, EllipseByRadiiHasKindTwo)
{
    OPXAOI_ELLIPSE e {10, 10, 3.0, 3.0, 0.0};
    ShapeGuard g(OpxAoiCreate(&e, 0, AOI_KIND_ELLIPSE_RADII));
    RECT b = boundsOf(g.s);
    EXPECT_EQ(b.left, 7);
    EXPECT_EQ(b.right, 13);
    EXPECT_EQ(OpxAoiGetInfo(g.s, AOI_INFO_KIND, 0, 0, nullptr), AOI_KIND_ELLIPSE_RADII);
    EXPECT_GT(OpxAoiGetInfo(g.s, AOI_INFO_COUNT, 0, 0, nullptr), 8);
}

TEST(OpxAoiShapes, BadArgumentsGiveNoShape)
{
    RECT r {0, 0, 4, 4};
    POINT p {1, 1};
    OPXAOI_ELLIPSE flat {0, 0, 0.0, 5.0, 0.0};
    EXPECT_EQ(OpxAoiCreate(nullptr, 1, AOI_KIND_RECT), nullptr);
    EXPECT_EQ(OpxAoiCreate(&r, 1, 4), nullptr);
    EXPECT_EQ(OpxAoiCreate(&p, 0, AOI_KIND_POLYGON), nullptr);
    EXPECT_EQ(OpxAoiCreate(&flat, 0, AOI_KIND_ELLIPSE), nullptr);
    // Ids are handed out upwards from 1, so numbers this high do not belong to a shape created by
    // these tests.
    EXPECT_EQ(OpxAoiCreate(vtHandleFromId<void*>(123456), 0, AOI_KIND_COPY), nullptr);
    EXPECT_LT(OpxAoiGetInfo(vtHandleFromId<AOISHAPE>(987654), AOI_INFO_KIND, 0, 0, nullptr), 0);
    EXPECT_LT(OpxAoiFree(nullptr), 0);
    // The start-up option call has no shape and succeeds.
    EXPECT_EQ(OpxAoiGetInfo(nullptr, AOI_INFO_OPTION, 1, 1, nullptr), 0);
}

TEST(OpxAoiShapes, HugeCoordinatesAreCutToTheCoordinateWindow)
{
    RECT r {-2000000000, -2000000000, 2000000000, 2000000000};
    ShapeGuard g(OpxAoiCreate(&r, 1, AOI_KIND_RECT));
    RECT b = boundsOf(g.s);
    EXPECT_EQ(b.left, -32768);
    EXPECT_EQ(b.bottom, 32767);
    // The vertices are 4,000,000,000 apart, more than 32 bits of signed difference can hold. On
    // row 10 the interior spans from about -1,000,000,000 to 2,000,000,000, so after the cut a
    // single run across the window remains.
    POINT far[3] = {{-2000000000, 0}, {2000000000, 10}, {0, 20}};
    ShapeGuard p(OpxAoiCreate(far, 3, AOI_KIND_POLYGON));
    ASSERT_NE(p.s, nullptr);
    OPXAOI_RUN runs[AOI_MAX_ROW_RUNS];
    EXPECT_EQ(OpxAoiGetRowRuns(p.s, runs, 10) & 0xFFFF, 1);
}

TEST(OpxAoiShapes, CombineJoinsPiecesAndTakesOverThePrevious)
{
    POINT sq[4] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}};
    OPXAOI_ELLIPSE e {20, 5, 9.0, 9.0, 0.0};
    // Kept without a guard because the next combine takes over ownership; the refused free below
    // proves that the old handle is gone.
    AOISHAPE first = OpxAoiCombine(nullptr, sq, 4, AOI_KIND_POLYGON);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpxAoiGetInfo(first, AOI_INFO_KIND, 0, 0, nullptr), AOI_KIND_COMBINED);
    AOISHAPE both = OpxAoiCombine(first, &e, 0, AOI_KIND_ELLIPSE);
    ASSERT_NE(both, nullptr);
    EXPECT_LT(OpxAoiFree(first), 0) << "the previous shape passes to the result";

    // The same ellipse on its own supplies the expected pixels, so this test checks the union and
    // not the ellipse's geometry.
    ShapeGuard alone(OpxAoiCreate(&e, 0, AOI_KIND_ELLIPSE));
    std::set<Pixel> expect = rectPixels(0, 0, 9, 9);
    for (const Pixel& px : coveredPixels(alone.s))
        expect.insert(px);
    EXPECT_EQ(coveredPixels(both), expect);
    EXPECT_EQ(OpxAoiGetInfo(both, AOI_INFO_KIND, 0, 0, nullptr), AOI_KIND_COMBINED);

    // The outline walks boundary pixels of the first piece.
    LONG n = OpxAoiGetInfo(both, AOI_INFO_COUNT, 0, 0, nullptr);
    // The ellipse covers columns 16 to 24 and does not touch the square, so the walk stays on the
    // square, which comes first in scan order. A 10 by 10 square has 4 * 9 = 36 boundary pixels.
    ASSERT_EQ(n, 36);
    std::vector<POINT> pts(static_cast<size_t>(n));
    EXPECT_EQ(OpxAoiGetInfo(both, AOI_INFO_POINTS, 0, 0, pts.data()), n);
    for (const POINT& p : pts)
        EXPECT_TRUE(p.x == 0 || p.x == 9 || p.y == 0 || p.y == 9);
    EXPECT_EQ(OpxAoiFree(both), 0);
}

TEST(OpxAoiShapes, CopyIsIndependentOfItsSource)
{
    POINT tri[3] = {{0, 0}, {12, 3}, {4, 9}};
    AOISHAPE src = OpxAoiCreate(tri, 3, AOI_KIND_POLYGON);
    std::set<Pixel> before = coveredPixels(src);
    // For a copy, data is the source handle itself and not a pointer to geometry.
    ShapeGuard copy(OpxAoiCreate(src, 0, AOI_KIND_COPY));
    ASSERT_NE(copy.s, nullptr);
    EXPECT_NE(copy.s, src);
    EXPECT_EQ(OpxAoiFree(src), 0);
    EXPECT_EQ(coveredPixels(copy.s), before);
    EXPECT_EQ(OpxAoiGetInfo(copy.s, AOI_INFO_KIND, 0, 0, nullptr), AOI_KIND_POLYGON);
    // The three vertices are copied along with the mask; a newly traced outline would have many
    // more points.
    EXPECT_EQ(OpxAoiGetInfo(copy.s, AOI_INFO_COUNT, 0, 0, nullptr), 3);
}

// ---- images and areas --------------------------------------------------

class OpxAoiImage : public ::testing::Test {
protected:
    // Runs after the test body, so images are released even when an assertion ended the test
    // early.
    void TearDown() override
    {
        for (CORIMG i : m_images)
            CorImgFree(i);
    }
    CORIMG image(int w, int h, int type)
    {
        CORIMG i = CorImgCreate(w, h, type, 0);
        // An EXPECT is needed here because the fatal assertions of GoogleTest cannot be used in a
        // function that returns a value.
        EXPECT_GE(i, 0);
        m_images.push_back(i);
        return i;
    }
    std::vector<CORIMG> m_images;
};

TEST_F(OpxAoiImage, EachImageHasItsOwnActiveShape)
{
    CORIMG a = image(20, 20, IMC_GRAY), b = image(20, 20, IMC_GRAY);
    RECT r {1, 1, 5, 5};
    ShapeGuard s(OpxAoiCreate(&r, 1, AOI_KIND_RECT));
    EXPECT_EQ(OpxAoiGetImageAoi(a), nullptr);
    EXPECT_EQ(OpxAoiSetImageAoi(a, s.s), 0);
    EXPECT_EQ(OpxAoiGetImageAoi(a), s.s);
    EXPECT_EQ(OpxAoiGetImageAoi(b), nullptr);
    EXPECT_EQ(OpxAoiSetImageAoi(a, nullptr), 0);
    EXPECT_EQ(OpxAoiGetImageAoi(a), nullptr);
    // A bad image and an unknown shape are tried separately, so each refusal has one possible
    // cause.
    EXPECT_LT(OpxAoiSetImageAoi(-5, s.s), 0);
    EXPECT_LT(OpxAoiSetImageAoi(a, vtHandleFromId<AOISHAPE>(999999)), 0);
}

// The image's hold keeps the entry after the owner's free, so the handle still answers. A second
// free finds the owner already gone and is refused; clearing the image drops the last hold, and
// the handle dies.
TEST_F(OpxAoiImage, ShapeFreedWhileImageHoldsItLivesUntilCleared)
{
    CORIMG a = image(20, 20, IMC_GRAY);
    RECT r {1, 1, 5, 5};
    AOISHAPE s = OpxAoiCreate(&r, 1, AOI_KIND_RECT);
    ASSERT_EQ(OpxAoiSetImageAoi(a, s), 0);
    EXPECT_EQ(OpxAoiFree(s), 0);
    EXPECT_EQ(OpxAoiGetImageAoi(a), s);
    EXPECT_EQ(OpxAoiGetInfo(s, AOI_INFO_KIND, 0, 0, nullptr), AOI_KIND_RECT);
    EXPECT_LT(OpxAoiFree(s), 0) << "a second free is refused";
    EXPECT_EQ(OpxAoiSetImageAoi(a, nullptr), 0);
    EXPECT_LT(OpxAoiGetInfo(s, AOI_INFO_KIND, 0, 0, nullptr), 0);
}

TEST_F(OpxAoiImage, FreedImageLeavesNoActiveShapeBehind)
{
    // Created directly and not through image(), because the test frees it itself and TearDown must
    // not free it again.
    CORIMG a = CorImgCreate(20, 20, IMC_GRAY, 0);
    RECT r {1, 1, 5, 5};
    AOISHAPE s = OpxAoiCreate(&r, 1, AOI_KIND_RECT);
    ASSERT_EQ(OpxAoiSetImageAoi(a, s), 0);
    // The image is freed through the core library, with no call to clear its shape first, so the
    // stale hold has to be noticed later.
    ASSERT_EQ(CorImgFree(a), 0);
    EXPECT_EQ(OpxAoiGetImageAoi(a), nullptr);
    // Nothing but the gone image held it: the free releases it.
    EXPECT_EQ(OpxAoiFree(s), 0);
    EXPECT_LT(OpxAoiGetInfo(s, AOI_INFO_KIND, 0, 0, nullptr), 0);
}

RECT areaRect(CORAREA area)
{
    RECT r {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &r);
    return r;
}

TEST_F(OpxAoiImage, OpenAreaIsClippedToTheShapeAndTheRectangle)
{
    CORIMG img = image(40, 30, IMC_GRAY);
    // With no active shape and no rectangle the area is the whole image, so its last column is 39,
    // and it carries no shape.
    CORAREA whole = OpxAoiOpenArea(img, 1, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(areaRect(whole).right, 39);
    EXPECT_EQ(OpxAoiGetAreaShape(whole), nullptr);
    EXPECT_EQ(OpxAoiCloseArea(whole), 0);

    // Half-axes 10.5 and 5.5 around (30, 10) cover columns 20 to 40 and rows 5 to 15; the image
    // ends at column 39, which becomes the area's right edge.
    OPXAOI_ELLIPSE e {30, 10, 21.0, 11.0, 0.0}; // reaches past the right edge
    ShapeGuard s(OpxAoiCreate(&e, 0, AOI_KIND_ELLIPSE));
    ASSERT_EQ(OpxAoiSetImageAoi(img, s.s), 0);
    CORAREA a = OpxAoiOpenArea(img, 2, nullptr);
    ASSERT_NE(a, nullptr);
    RECT r = areaRect(a);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 39);
    EXPECT_EQ(r.bottom, 15);
    EXPECT_EQ(OpxAoiGetAreaShape(a), s.s);
    EXPECT_EQ(OpxAoiCloseArea(a), 0);

    // The shape, the image and the rectangle are intersected: columns 20 to 25 and rows 5 to 8
    // remain.
    RECT limit {0, 0, 25, 8};
    a = OpxAoiOpenArea(img, 1, &limit);
    ASSERT_NE(a, nullptr);
    r = areaRect(a);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 25);
    EXPECT_EQ(r.bottom, 8);
    EXPECT_EQ(OpxAoiCloseArea(a), 0);

    // This rectangle misses the shape altogether, and an empty intersection gives no area instead
    // of an empty one.
    RECT apart {0, 20, 5, 29};
    EXPECT_EQ(OpxAoiOpenArea(img, 1, &apart), nullptr);
}

TEST_F(OpxAoiImage, RectangleShapeGivesPlainArea)
{
    CORIMG img = image(40, 30, IMC_GRAY);
    RECT r {3, 4, 12, 9};
    ShapeGuard s(OpxAoiCreate(&r, 1, AOI_KIND_RECT));
    OpxAoiSetImageAoi(img, s.s);
    CORAREA a = OpxAoiOpenFrameArea(img, 1, nullptr, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(areaRect(a).left, 3);
    // A rectangular shape covers its whole area, so there is nothing left to mask and the area
    // reports no shape.
    EXPECT_EQ(OpxAoiGetAreaShape(a), nullptr);
    OpxAoiCloseArea(a);
}

TEST_F(OpxAoiImage, AreaKeepsItsMaskAfterTheShapeIsFreedAndCleared)
{
    CORIMG img = image(40, 30, IMC_GRAY);
    POINT tri[3] = {{2, 2}, {30, 4}, {6, 25}};
    AOISHAPE s = OpxAoiCreate(tri, 3, AOI_KIND_POLYGON);
    OpxAoiSetImageAoi(img, s);
    CORAREA a = OpxAoiOpenArea(img, 2, nullptr);
    ASSERT_NE(a, nullptr);
    // Creator and image let go in turn, which leaves the open area as the last holder. The handle
    // must work until the area is closed and fail right after.
    OpxAoiFree(s);
    OpxAoiSetImageAoi(img, nullptr);
    EXPECT_EQ(OpxAoiGetAreaShape(a), s);
    EXPECT_EQ(OpxAoiGetInfo(s, AOI_INFO_KIND, 0, 0, nullptr), AOI_KIND_POLYGON);
    EXPECT_EQ(OpxAoiCloseArea(a), 0);
    EXPECT_LT(OpxAoiGetInfo(s, AOI_INFO_KIND, 0, 0, nullptr), 0);
}

// The area comes from the core library and was never opened here, yet the same close call must end
// it. A second close has to report failure.
TEST_F(OpxAoiImage, CloseAreaClosesCoreAreasToo)
{
    CORIMG img = image(8, 8, IMC_GRAY);
    CORAREA a = CorImgOpenArea(img, 1, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(OpxAoiCloseArea(a), 0);
    EXPECT_LT(CorImgAreaImage(a), 0);
    EXPECT_NE(OpxAoiCloseArea(a), 0);
}

// Masked writes, for every native pixel layout, on an area whose left edge
// is not byte aligned and whose width is odd.
struct WriteCase {
    int type;
    int bitsPerPixel; // 1 for bilevel
};

class OpxAoiWriteRowTest : public OpxAoiImage, public ::testing::WithParamInterface<WriteCase> { };

int bitAt(const std::vector<uint8_t>& row, int x)
{
    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
    return (row[size_t(x / 8)] >> (7 - x % 8)) & 1;
}

TEST_P(OpxAoiWriteRowTest, WritesOnlyCoveredPixels)
{
    const WriteCase c = GetParam();
    const int W = 29, H = 17;
    CORIMG img = image(W, H, c.type);
    const LONG line = CorImgLineBytes(W, c.type);
    // Fill the whole image with a known pattern A.
    {
        CORAREA all = CorImgOpenArea(img, 2, nullptr);
        std::vector<uint8_t> row(static_cast<size_t>(line));
        for (int y = 0; y < H; ++y) {
            // The value changes with both byte and row, so data that lands in the wrong place
            // shows up as a mismatch.
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<uint8_t>(0x11 + 7 * i + y);
            if (c.type == IMC_FLOAT)
                for (int x = 0; x < W; ++x) {
                    // Float pixels get ordinary numbers in place of whatever values the byte
                    // pattern would spell.
                    float f = float(x + 100 * y);
                    std::memcpy(&row[size_t(x) * 4], &f, 4);
                }
            ASSERT_EQ(CorImgWriteRow(all, y, row.data(), 0), 0);
        }
        CorImgCloseArea(all);
    }
    // The reference is read back from the image and not taken from the rows written, so it holds
    // what the image really stores.
    std::vector<std::vector<uint8_t>> before(H);
    {
        CORAREA all = CorImgOpenArea(img, 1, nullptr);
        for (int y = 0; y < H; ++y) {
            before[size_t(y)].resize(size_t(line));
            CorImgReadRow(all, y, before[size_t(y)].data(), 0);
        }
        CorImgCloseArea(all);
    }

    // The bounds are columns 3 to 27 and rows 1 to 15, so the area is 25 pixels wide. The slanted
    // edges give rows whose runs start and end at varying bit positions.
    POINT poly[5] = {{3, 1}, {25, 2}, {19, 9}, {27, 15}, {5, 13}};
    ShapeGuard s(OpxAoiCreate(poly, 5, AOI_KIND_POLYGON));
    OpxAoiSetImageAoi(img, s.s);
    std::set<Pixel> covered = coveredPixels(s.s);
    CORAREA a = OpxAoiOpenArea(img, 2, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(OpxAoiGetAreaShape(a), s.s);
    RECT r = areaRect(a);
    const int aw = r.right - r.left + 1;
    const LONG aline = CorImgLineBytes(aw, c.type);
    std::vector<uint8_t> fresh(static_cast<size_t>(aline), 0);
    // Rows are counted from the top of the area, and the buffer starts at its left column, not at
    // column 0 of the image.
    for (int y = 0; y <= r.bottom - r.top; ++y) {
        for (size_t i = 0; i < fresh.size(); ++i)
            fresh[i] = static_cast<uint8_t>(0xEE - i);
        ASSERT_EQ(OpxAoiWriteRow(a, OpxAoiGetAreaShape(a), y, fresh.data(), 0), 0);
    }
    OpxAoiCloseArea(a);

    CORAREA all = CorImgOpenArea(img, 1, nullptr);
    std::vector<uint8_t> after(static_cast<size_t>(line));
    const int bytes = c.bitsPerPixel / 8;
    for (int y = 0; y < H; ++y) {
        CorImgReadRow(all, y, after.data(), 0);
        for (int x = 0; x < W; ++x) {
            const bool in = covered.count({x, y}) > 0;
            if (c.type == IMC_BILEVEL) {
                // The source position is relative to the area: x = 12 is offset 9 from column 3,
                // so it takes bit 6 of byte 1, which is 0xED, and the expected bit is 1.
                int want = in ? ((0xEE - (x - r.left) / 8) >> (7 - (x - r.left) % 8)) & 1 : bitAt(before[size_t(y)], x);
                ASSERT_EQ(bitAt(after, x), want) << x << "," << y;
            } else {
                for (int b = 0; b < bytes; ++b) {
                    size_t at = size_t(x) * size_t(bytes) + size_t(b);
                    // For 24-bit pixels, x = 5 is offset 2 and starts at source byte 6, so its
                    // first byte must be 0xE8. Uncovered pixels must match the earlier image byte
                    // for byte.
                    uint8_t want = in ? static_cast<uint8_t>(0xEE - ((x - r.left) * bytes + b)) : before[size_t(y)][at];
                    ASSERT_EQ(after[at], want) << x << "," << y << " byte " << b;
                }
            }
        }
    }
    CorImgCloseArea(all);
}

// The cases cover one bit and 1, 2, 3, 4 and 6 bytes a pixel, which are all the sizes
// spanCopyKernel accepts.
INSTANTIATE_TEST_SUITE_P(Types, OpxAoiWriteRowTest,
    ::testing::Values(WriteCase {IMC_BILEVEL, 1}, WriteCase {IMC_GRAY, 8}, WriteCase {IMC_GRAY16, 16},
        WriteCase {IMC_GRAY12, 16}, WriteCase {IMC_RGB, 24}, WriteCase {IMC_FLOAT, 32}, WriteCase {IMC_RGB36, 48},
        WriteCase {IMC_RGB48, 48}));

TEST_F(OpxAoiImage, ConvertedWriteKeepsDeepPixelsOutsideExact)
{
    CORIMG img = image(9, 3, IMC_GRAY16);
    {
        CORAREA all = CorImgOpenArea(img, 2, nullptr);
        // 1001 needs more than eight bits, so pixels outside the shape could not be counted on to
        // survive a trip through the byte format used below.
        std::vector<WORD> row(9, 1001);
        for (int y = 0; y < 3; ++y)
            CorImgWriteRow(all, y, row.data(), 0);
        CorImgCloseArea(all);
    }
    RECT r {2, 0, 4, 2};
    // Full axes 5 and 3 around (4, 1) cover columns 2 to 6 on row 1, the range checked at the end.
    OPXAOI_ELLIPSE e {4, 1, 5.0, 3.0, 0.0};
    ShapeGuard s(OpxAoiCreate(&e, 0, AOI_KIND_ELLIPSE));
    (void)r;
    // The area is the whole image and the shape is passed straight to the write, so it need not be
    // active on the image.
    CORAREA all = CorImgOpenArea(img, 2, nullptr);
    // One byte a pixel for a 16-bit image; the final argument of 1 in the write asks for the
    // conversion.
    std::vector<uint8_t> bytes(9, 200);
    ASSERT_EQ(OpxAoiWriteRow(all, s.s, 1, bytes.data(), 1), 0);
    std::vector<WORD> got(9);
    CorImgReadRow(all, 1, got.data(), 0);
    for (int x = 0; x < 9; ++x) {
        if (x >= 2 && x <= 6)
            EXPECT_NE(got[size_t(x)], 1001) << x;
        else
            EXPECT_EQ(got[size_t(x)], 1001) << x;
    }
    CorImgCloseArea(all);
}

// Each call has one thing wrong and the rest valid: an area opened for reading, row 10 of an area
// with rows 0 to 9, a null buffer, and an unknown shape.
TEST_F(OpxAoiImage, WriteRowRefusesReadOnlyAreasAndBadRows)
{
    CORIMG img = image(10, 10, IMC_GRAY);
    POINT tri[3] = {{0, 0}, {9, 0}, {0, 9}};
    ShapeGuard s(OpxAoiCreate(tri, 3, AOI_KIND_POLYGON));
    CORAREA a = CorImgOpenArea(img, 1, nullptr);
    std::vector<uint8_t> row(10, 5);
    EXPECT_NE(OpxAoiWriteRow(a, s.s, 0, row.data(), 0), 0);
    CorImgCloseArea(a);
    a = CorImgOpenArea(img, 2, nullptr);
    EXPECT_NE(OpxAoiWriteRow(a, s.s, 10, row.data(), 0), 0);
    EXPECT_NE(OpxAoiWriteRow(a, s.s, 0, nullptr, 0), 0);
    EXPECT_NE(OpxAoiWriteRow(a, vtHandleFromId<AOISHAPE>(424242), 0, row.data(), 0), 0);
    CorImgCloseArea(a);
}

} // namespace
