/*
 * Checks that outlines are thinned, smoothed and measured correctly, using small point lists whose
 * results can be worked out by hand. Simplifying and smoothing both rewrite the caller's buffer
 * and return the new point count, so each test copies its input, makes the call, then reads only
 * that many points. Thinning is compared point for point. Smoothing that takes effect is judged by
 * area, distance and height limits instead, because its exact points are not fixed here.
 */
#include "vtaoi32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using OutlinePts = std::vector<POINT>;

// Order matters: the same outline started from another corner counts as different. Comparing sizes
// first also keeps b[i] in range.
bool outlineSame(const OutlinePts& a, const OutlinePts& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

// Gives a failed comparison readable output, such as "(0,0)(3,0)(3,1)".
std::string outlineText(const OutlinePts& p)
{
    std::string s;
    for (const POINT& q : p)
        s += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
    return s;
}

struct SimplifyCase {
    const char* name;
    OutlinePts in;
    OutlinePts out;
};

TEST(OutlineSimplify, TableOfOutlines)
{
    // A point goes when the step into it equals the step out of it. In the first row the steps are
    // (1,0), (1,0), (1,0), (0,1), so (1,0) and (2,0) go while (3,0) stays as the turn.
    const SimplifyCase cases[] = {
        {"even run along x", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}, {{0, 0}, {3, 0}, {3, 1}}},
        {"empty", {}, {}},
        {"one point", {{4, 5}}, {{4, 5}}},
        {"two repeats", {{4, 5}, {4, 5}}, {{4, 5}}},
        {"closing repeat dropped", {{0, 0}, {5, 0}, {5, 5}, {0, 0}}, {{0, 0}, {5, 0}, {5, 5}}},
        {"consecutive repeats", {{0, 0}, {0, 0}, {2, 0}, {2, 0}, {2, 3}}, {{0, 0}, {2, 0}, {2, 3}}},
        // Collinear but unevenly spaced: the steps differ, so all stay.
        {"uneven collinear kept", {{0, 0}, {1, 0}, {3, 0}, {3, 2}}, {{0, 0}, {1, 0}, {3, 0}, {3, 2}}},
        // A square traced pixel by pixel comes down to its corners; the last
        // point goes when stepping on from it reaches the first again.
        {"pixel square", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},
            {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"diagonal staircase", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {3, 0}}, {{0, 0}, {3, 3}, {3, 0}}},
    };
    for (const SimplifyCase& c : cases) {
        OutlinePts p = c.in;
        const LONG n = AoiSimplifyOutline(p.data(), static_cast<LONG>(p.size()));
        // Clamping at 0 keeps a negative count from turning into a huge size_t.
        p.resize(static_cast<size_t>(std::max<LONG>(n, 0)));
        EXPECT_TRUE(outlineSame(p, c.out)) << c.name << ": " << outlineText(p);
    }
    // With no buffer, the count comes back as it was passed.
    EXPECT_EQ(AoiSimplifyOutline(nullptr, 3), 3);
}

// Lists the four corners without repeating the first: (10, 10, 40) gives (10,10), (50,10),
// (50,50), (10,50). Callers treat the outline as closed through the flag or the area formula.
OutlinePts outlineSquare(LONG x0, LONG y0, LONG side)
{
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

TEST(OutlineSmooth, ClosedOutlinesKeepTheirArea)
{
    struct Case {
        const char* name;
        OutlinePts in;
        LONG k;
    } cases[] = {
        {"square 40, k 3", outlineSquare(10, 10, 40), 3},
        {"square 40, k 27", outlineSquare(10, 10, 40), 27},
        {"square 200, k 9", outlineSquare(0, 0, 200), 9},
        {"triangle", {{0, 0}, {120, 0}, {60, 90}}, 6},
        {"long thin rectangle", {{0, 0}, {300, 0}, {300, 30}, {0, 30}}, 12},
    };
    for (const Case& c : cases) {
        const double area0 = AoiPolygonArea(c.in.data(), static_cast<LONG>(c.in.size()));
        // Smoothing returns more points than it was given, so the buffer needs the full capacity,
        // not just the input's size.
        OutlinePts p(AOI_OUTLINE_CAPACITY);
        std::copy(c.in.begin(), c.in.end(), p.begin());
        const LONG n = AoiSmoothOutline(p.data(), static_cast<LONG>(c.in.size()), AOI_OUTLINE_CAPACITY, c.k, 1);
        // This must stop the test on failure, since n is the modulus and the loop bound below.
        ASSERT_GT(n, static_cast<LONG>(c.in.size())) << c.name;
        const double area1 = AoiPolygonArea(p.data(), n);
        // Rounding each point moves the edge by at most half a pixel.
        double perimeter = 0;
        for (LONG i = 0; i < n; ++i) {
            const POINT& a = p[static_cast<size_t>(i)];
            // The modulo joins the last point to the first, so the closing edge counts towards the
            // perimeter.
            const POINT& b = p[static_cast<size_t>((i + 1) % n)];
            perimeter += std::hypot(double(b.x - a.x), double(b.y - a.y));
        }
        EXPECT_NEAR(area1, area0, 0.5 * perimeter) << c.name;
        // Either limit can be the tighter one. For side 40, 3% of 1600 is 48, against roughly 80
        // from the perimeter; for side 200, 3% of 40000 is 1200, against roughly 400.
        EXPECT_NEAR(area1, area0, 0.03 * area0) << c.name;
        // The corners are rounded off: no point is a corner of the input.
        for (LONG i = 0; i < n; ++i)
            for (const POINT& q : c.in)
                EXPECT_FALSE(p[static_cast<size_t>(i)].x == q.x && p[static_cast<size_t>(i)].y == q.y) << c.name;
        // No point repeats its predecessor.
        for (LONG i = 1; i < n; ++i)
            EXPECT_FALSE(p[static_cast<size_t>(i)].x == p[static_cast<size_t>(i - 1)].x
                && p[static_cast<size_t>(i)].y == p[static_cast<size_t>(i - 1)].y)
                << c.name;
    }
}

TEST(OutlineSmooth, LeftUnchanged)
{
    // The open row reaches the same limit as the closed one: (0,0) to (3,0) has dense points at x
    // 0, 1, 2 and 3, so k falls to (4 - 1) / 4 = 0.
    struct Case {
        const char* name;
        OutlinePts in;
        LONG k;
        LONG closed;
    } cases[] = {
        {"k 0", outlineSquare(0, 0, 30), 0, 1},
        {"k negative", outlineSquare(0, 0, 30), -2, 1},
        // Closed back to the first point the chain has 4 points: k falls to
        // (4 - 1) / 4 = 0.
        {"fewer than 5 dense points", {{0, 0}, {1, 0}, {1, 1}}, 3, 1},
        {"open, 4 dense points", {{0, 0}, {3, 0}}, 2, 0},
        {"flat closed outline has no area", {{0, 0}, {20, 0}}, 2, 1},
        {"one point", {{7, 7}}, 2, 1},
    };
    for (const Case& c : cases) {
        OutlinePts p = c.in;
        p.resize(AOI_OUTLINE_CAPACITY);
        const LONG n = AoiSmoothOutline(p.data(), static_cast<LONG>(c.in.size()), AOI_OUTLINE_CAPACITY, c.k, c.closed);
        EXPECT_EQ(n, static_cast<LONG>(c.in.size())) << c.name;
        // Drops the spare capacity so that only the original points are compared.
        p.resize(c.in.size());
        EXPECT_TRUE(outlineSame(p, c.in)) << c.name << ": " << outlineText(p);
    }
}

TEST(OutlineSmooth, OpenLineKeepsItsEndsNearly)
{
    // A zigzag line 0..100 in x: the mean at either end covers only the
    // points that exist, so the end points move inward by about k / 2.
    OutlinePts in;
    // Eleven points with y alternating 0 and 6; x 0 and x 100 both fall on y 0.
    for (LONG x = 0; x <= 100; x += 10)
        in.push_back({x, (x / 10) % 2 ? 6 : 0});
    OutlinePts p = in;
    p.resize(AOI_OUTLINE_CAPACITY);
    const LONG k = 4;
    const LONG n = AoiSmoothOutline(p.data(), static_cast<LONG>(in.size()), AOI_OUTLINE_CAPACITY, k, 0);
    // More than the 11 input points shows the line was filled in, and stopping here keeps the
    // index n - 1 valid.
    ASSERT_GT(n, 20);
    // The tolerance is k, twice the expected inward shift of about k / 2 = 2, which leaves room
    // for rounding.
    EXPECT_LE(std::abs(p[0].x - 0), k);
    EXPECT_LE(std::abs(p[static_cast<size_t>(n - 1)].x - 100), k);
    // The zigzag flattens: no point reaches the peaks' height 6.
    for (LONG i = 0; i < n; ++i)
        EXPECT_LT(p[static_cast<size_t>(i)].y, 6);
}

// The square's edge is 400 pixels long, far more than the 50 places available. The vector holds
// exactly 50 points, so the count must stop there and nothing may be written past it.
TEST(OutlineSmooth, CapacityBoundsTheWrittenPoints)
{
    OutlinePts p = outlineSquare(0, 0, 100);
    p.resize(50);
    const LONG n = AoiSmoothOutline(p.data(), 4, 50, 3, 1);
    EXPECT_EQ(n, 50);
}

// The square gives 10 * 10 = 100 wherever it lies, and the triangle 4 * 3 / 2 = 6. Passing only
// two of the triangle's points encloses nothing and gives 0.
TEST(OutlineArea, Shoelace)
{
    const OutlinePts sq = outlineSquare(3, 4, 10);
    EXPECT_DOUBLE_EQ(AoiPolygonArea(sq.data(), 4), 100.0);
    const OutlinePts tri = {{0, 0}, {4, 0}, {0, 3}};
    EXPECT_DOUBLE_EQ(AoiPolygonArea(tri.data(), 3), 6.0);
    EXPECT_DOUBLE_EQ(AoiPolygonArea(tri.data(), 2), 0.0);
}

} // namespace
