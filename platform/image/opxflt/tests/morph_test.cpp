// Morphology, object maps and kernel files.
#include "fltfixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

using namespace flttest;

namespace {

// Builds a row-major image that is 0 except for one pixel, at index y * w + x: dot(5, 5, 2, 2,
// 200) sets element 12. Both coordinates must lie inside the image, as nothing checks them here.
std::vector<double> dot(int w, int h, int x, int y, double v)
{
    std::vector<double> img(size_t(w * h), 0);
    img[size_t(y * w + x)] = v;
    return img;
}

// Draws an image as text, one line per row, so that a failed comparison shows the shape. Each
// nonzero value becomes '#', so a test using this checks which pixels are set and not their grey
// values.
std::string cells(const std::vector<double>& v, int w)
{
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        s += v[i] != 0 ? '#' : '.';
        if ((i + 1) % size_t(w) == 0)
            s += '\n';
    }
    return s;
}

// Slow reference: minimum or maximum over the offsets of an element.
std::vector<double> reference(
    const std::vector<double>& in, int w, int h, const std::vector<std::pair<int, int>>& off, bool max)
{
    std::vector<double> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The start values lie far outside the pixel values used here, so the first offset
            // read replaces them. An empty offset list would leave them in the result.
            double r = max ? -1e30 : 1e30;
            for (auto [dx, dy] : off) {
                // Each coordinate is clamped on its own, which repeats the border pixels outwards:
                // in a 1 x 1 image all offsets read the one pixel. The offsets are added for the
                // maximum as well as for the minimum, so this dilation does not reflect the
                // element.
                const double v = in[size_t(std::clamp(y + dy, 0, h - 1) * w + std::clamp(x + dx, 0, w - 1))];
                r = max ? std::max(r, v) : std::min(r, v);
            }
            out[size_t(y * w + x)] = r;
        }
    return out;
}

// Gives the cells of the built-in elements 0 to 4 relative to the pixel being written. Element 0
// has its origin in the top left cell, so it reads to the right and below; the others are
// symmetric about their origin.
std::vector<std::pair<int, int>> offsetsOf(int element)
{
    std::vector<std::pair<int, int>> o;
    switch (element) {
    case 0:
        return {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    case 1:
        return {{-1, 0}, {0, 0}, {1, 0}};
    case 2:
        return {{0, -1}, {0, 0}, {0, 1}};
    case 3:
        return {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    default:
        // The 5 x 5 square without its four corners, 21 cells in rows of 3, 5, 5, 5 and 3.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (!(std::abs(dx) == 2 && std::abs(dy) == 2))
                    o.push_back({dx, dy});
        return o;
    }
}

} // namespace

TEST(OpxFltMorph, DotDilatedByCrossIsACross)
{
    const int e = OPXFLT_ELEM_3x3CROSS;
    const auto out
        = filtered(5, 5, IMC_GRAY, dot(5, 5, 2, 2, 200), [&](CORAREA a) { return OpxFltDilate(a, &e, 1, nullptr); });
    EXPECT_EQ(cells(out, 5), ".....\n..#..\n.###.\n..#..\n.....\n");
    const int octagon = OPXFLT_ELEM_5x5OCTAGON;
    const auto oct = filtered(
        5, 5, IMC_GRAY, dot(5, 5, 2, 2, 200), [&](CORAREA a) { return OpxFltDilate(a, &octagon, 1, nullptr); });
    EXPECT_EQ(cells(oct, 5), ".###.\n#####\n#####\n#####\n.###.\n");
}

// Compares the library with the slow reference for each combination of pixel type, element,
// operation and size. The sizes 1 x 1, 2 x 2, 3 x 1 and 1 x 3 are smaller than some elements, so
// there the edge rule decides much of the result.
TEST(OpxFltMorph, EveryElementMatchesTheReference)
{
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    for (int type : {IMC_GRAY, IMC_GRAY12, IMC_GRAY16, IMC_FLOAT, IMC_RGB})
        for (int element = 0; element <= 4; ++element)
            for (bool max : {false, true})
                for (auto wh : {std::pair {1, 1}, {2, 2}, {3, 1}, {1, 3}, {13, 7}}) {
                    const int w = wh.first, h = wh.second;
                    SCOPED_TRACE(
                        testing::Message() << type << " element " << element << " max " << max << " " << w << "x" << h);
                    const int n = w * h * channelsOf(type);
                    std::vector<double> in(static_cast<size_t>(n));
                    // Values of 0 to 249 fit the 8-bit type as well as the wider ones, so one
                    // input serves all of them and the results can be compared exactly.
                    for (auto& v : in)
                        v = double(rng() % 250);
                    const auto out = filtered(w, h, type, in, [&](CORAREA a) {
                        return max ? OpxFltDilate(a, &element, 1, nullptr) : OpxFltErode(a, &element, 1, nullptr);
                    });
                    if (channelsOf(type) == 1)
                        EXPECT_EQ(out, reference(in, w, h, offsetsOf(element), max));
                    else
                        for (int c = 0; c < 3; ++c) {
                            // RGB pixels are interleaved, so channel c sits at c, c + 3, c + 6 and
                            // so on. Each channel is pulled out of input and output and must match
                            // the reference by itself, which shows that no channel leaks into
                            // another.
                            std::vector<double> ch, och;
                            for (int i = c; i < n; i += 3) {
                                ch.push_back(in[size_t(i)]);
                                och.push_back(out[size_t(i)]);
                            }
                            EXPECT_EQ(och, reference(ch, w, h, offsetsOf(element), max));
                        }
                }
}

TEST(OpxFltMorph, ElementListsAndPlateauAndBilevel)
{
    // (3, 4) is the 7 x 7 octagon: a dot grows to 37 pixels.
    const int list[] = {3, 4};
    // The list is applied one element after the other: the cross widens the 21-cell octagon to
    // rows of 3, 5, 7, 7, 7, 5 and 3, which makes 37. The dot at (4, 4) reaches columns and rows 1
    // to 7, so the 9 x 9 image cuts nothing off.
    const auto out
        = filtered(9, 9, IMC_GRAY, dot(9, 9, 4, 4, 9), [&](CORAREA a) { return OpxFltDilate(a, list, 2, nullptr); });
    EXPECT_EQ(std::count(out.begin(), out.end(), 9.0), 37);
    // A plateau of 65535 stays through erosion and dilation (the edge rule
    // does not eat in from outside).
    const int e = 4;
    EXPECT_EQ(
        filtered(6, 6, IMC_GRAY16, constant(36, 65535), [&](CORAREA a) { return OpxFltErode(a, &e, 1, nullptr); }),
        constant(36, 65535));
    // Bilevel images are dilated as 0 and 1.
    const auto bits
        = filtered(9, 3, IMC_BILEVEL, dot(9, 3, 4, 1, 1), [&](CORAREA a) { return OpxFltDilate(a, &e, 1, nullptr); });
    // The dot is in the middle of three rows, so the octagon's narrow rows, two above and two
    // below it, fall outside the image. What remains are three full rows of 5, in columns 2 to 6.
    EXPECT_EQ(cells(bits, 9), "..#####..\n..#####..\n..#####..\n");
}

TEST(OpxFltMorph, LongLinesThroughVanHerkMatchTheDirectMinimum)
{
    // Flatten uses lines longer than the direct limit; an opening of a
    // random row by a 41-pixel line through the library equals the
    // reference.
    std::mt19937 rng(8);
    const int w = 130, h = 90;
    std::vector<double> in(size_t(w * h));
    for (auto& v : in)
        v = double(rng() % 256);
    const CORIMG img = make(IMC_GRAY, w, h, in);
    CORIMG bg;
    {
        // The inner scope closes the area before the image is freed further down; the returned
        // background is an image of its own and outlives the area.
        Area a(img, COR_ACCESS_READ);
        bg = OpxFltFlatten(a, 1, 40, nullptr);
    }
    // The returned handle also carries the error code, so it has to be checked before the image is
    // read. ASSERT ends the test here rather than passing an error code on to read.
    ASSERT_GE(bg, 0);
    // Reference: erosion then dilation by the 41 x 41 square, then the box
    // mean of 41.
    std::vector<std::pair<int, int>> row, col;
    // Offsets -20 to 20 are 41 cells, the line length that matches the size argument 40.
    for (int i = -20; i <= 20; ++i) {
        row.push_back({i, 0});
        col.push_back({0, i});
    }
    // A square's minimum is the minimum over columns of the row minima, and the clamped edges keep
    // this true because they act on each axis separately. That costs 82 reads per pixel in place
    // of 1681. Both erosions must come before both dilations, or the result is not the opening by
    // the square.
    auto r = reference(reference(in, w, h, row, false), w, h, col, false);
    r = reference(reference(r, w, h, row, true), w, h, col, true);
    std::vector<double> mean(r.size()), mean2(r.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int i = -20; i <= 20; ++i)
                s += r[size_t(y * w + std::clamp(x + i, 0, w - 1))];
            // The mean is rounded to a whole grey level after the horizontal pass and again after
            // the vertical one. A sum of 4120 gives 100 and 4121 gives 101. Rounding once at the
            // end could differ by a level, and the comparison below is exact.
            mean[size_t(y * w + x)] = std::floor(s / 41 + 0.5);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int i = -20; i <= 20; ++i)
                s += mean[size_t(std::clamp(y + i, 0, h - 1) * w + x)];
            mean2[size_t(y * w + x)] = std::floor(s / 41 + 0.5);
        }
    EXPECT_EQ(read(bg), mean2);
    CorImgFree(bg);
    CorImgFree(img);
}

TEST(OpxFltMorph, KernelErodeDilateUseTheNonZeroCells)
{
    // The nonzero cells form the 3 x 3 cross with its origin in the centre, so the result must
    // equal that of the built-in cross. The kernel holds a plain pointer into v, so v must outlive
    // it.
    std::vector<SHORT> v {0, 1, 0, 1, 1, 1, 0, 1, 0};
    OpxFltKernel k {};
    k.width = k.height = 3;
    k.xOffset = k.yOffset = 1;
    k.values = v.data();
    const auto out
        = filtered(5, 5, IMC_GRAY, dot(5, 5, 2, 2, 200), [&](CORAREA a) { return OpxFltKernelDilate(a, &k, nullptr); });
    EXPECT_EQ(cells(out, 5), ".....\n..#..\n.###.\n..#..\n.....\n");
    // An element off centre: the dilation reflects it, the erosion does not.
    std::vector<SHORT> right {0, 1};
    // The offsets stay 0, so the origin is the left cell, whose value is 0, and the one active
    // cell lies to its right.
    OpxFltKernel r {};
    r.width = 2;
    r.height = 1;
    r.values = right.data();
    const auto d
        = filtered(5, 1, IMC_GRAY, {0, 0, 9, 0, 0}, [&](CORAREA a) { return OpxFltKernelDilate(a, &r, nullptr); });
    // Reflected, pixel x takes the value of x - 1, so the 9 moves from index 2 to 3. The erosion
    // below reads x + 1, so there the 9 appears at index 1.
    EXPECT_EQ(d, (std::vector<double> {0, 0, 0, 9, 0}));
    const auto er
        = filtered(5, 1, IMC_GRAY, {0, 0, 9, 0, 0}, [&](CORAREA a) { return OpxFltKernelErode(a, &r, nullptr); });
    EXPECT_EQ(er, (std::vector<double> {0, 9, 0, 0, 0}));
    const CORIMG img = make(IMC_GRAY, 3, 3, constant(9, 1));
    Area a(img);
    EXPECT_EQ(OpxFltKernelErode(a, nullptr, nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(OpxFltKernelDilate(a, nullptr, nullptr), COR_ERR_BAD_PARAMETER);
}

// Checks a weighted-step distance map of a 31 x 31 square against the straight distance to its
// border, then the same square with unit steps.
TEST(OpxFltObjects, DistanceMapOfASquareIsNearlyEuclidean)
{
    const int w = 41, h = 41;
    std::vector<double> sq(size_t(w * h), 0);
    for (int y = 5; y <= 35; ++y)
        for (int x = 5; x <= 35; ++x)
            sq[size_t(y * w + x)] = 255;
    const CORIMG img = make(IMC_GRAY, w, h, sq);
    CORIMG map;
    {
        Area a(img, COR_ACCESS_READ);
        // A straight step costs 17, so map values are pixels times 17. The ratios 24 / 17 = 1.41
        // and 38 / 17 = 2.24 come close to the square roots of 2 and 5, the lengths of a diagonal
        // step and of a knight's move.
        map = OpxFltDistance(a, 50, 17, 24, 38, 0, nullptr);
    }
    ASSERT_GE(map, 0);
    LONG type = 0;
    CorImgControl(map, COR_CTL_TYPE, 0, 0, &type);
    // The centre is 16 pixels from the outside, which is stored as 16 * 17 = 272 and would not fit
    // in 8 bits.
    EXPECT_EQ(type, IMC_GRAY16);
    const auto d = read(map);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance to the nearest pixel outside the square.
            const bool inside = x >= 5 && x <= 35 && y >= 5 && y <= 35;
            // Column 4 is the nearest outside column on the left and 36 on the right, so a border
            // pixel at x = 5 has distance 1, not 0. The square's sides are straight, so the
            // nearest outside pixel lies along a row or column.
            const double e = inside ? std::min({x - 4, 36 - x, y - 4, 36 - y}) : 0;
            const double got = d[size_t(y * w + x)] / 17;
            // The relative part takes over above a distance of about 33. Distances here end at 16,
            // so the tolerance is one pixel throughout.
            EXPECT_NEAR(got, e, std::max(1.0, 0.03 * e)) << x << "," << y;
        }
    CorImgFree(map);
    // Weights (1, 0, 0): city-block steps only.
    {
        Area a(img, COR_ACCESS_READ);
        map = OpxFltDistance(a, 50, 1, 0, 0, 0, nullptr);
        // The second and third weights may be 0, as the call above shows, but a straight step of
        // weight 0 is refused.
        EXPECT_EQ(OpxFltDistance(a, 50, 0, 1, 1, 0, nullptr), COR_ERR_BAD_PARAMETER);
    }
    EXPECT_EQ(read(map)[size_t(20 * w + 20)], 16);
    CorImgFree(map);
    CorImgFree(img);
}

TEST(OpxFltObjects, WatershedSplitsTwoTouchingDiscs)
{
    const int w = 40, h = 22;
    std::vector<double> v(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot(x - 11, y - 11) <= 9 || std::hypot(x - 27, y - 11) <= 9)
                v[size_t(y * w + x)] = 255;
    const CORIMG img = make(IMC_GRAY, w, h, v);
    // The neck between the discs is about 4 pixels deep: a stop count of 5
    // separates them, one of 2 leaves the neck's seed joining them.
    for (auto [code, expected] : {std::pair {4, 2}, {(5 << 8) | 4, 2}, {(2 << 8) | 4, 1}}) {
        SCOPED_TRACE(code);
        CORIMG sep;
        {
            Area a(img, COR_ACCESS_READ);
            sep = OpxFltWatershed(a, 50, code, nullptr);
        }
        ASSERT_GE(sep, 0);
        const auto s = read(sep);
        // Two 8-connected objects remain, and no object pixel was added.
        int objects = 0;
        std::vector<int> seen(s.size(), 0);
        for (size_t i = 0; i < s.size(); ++i) {
            // Separating may clear pixels of the input but must not set any that were background.
            EXPECT_FALSE(s[i] != 0 && v[i] == 0);
            if (!s[i] || seen[i])
                continue;
            // A set pixel that no earlier fill has reached starts a new object. The fill below
            // then marks everything connected to it, diagonals included, so each object is counted
            // once.
            ++objects;
            std::vector<size_t> st {i};
            seen[i] = 1;
            while (!st.empty()) {
                const size_t c = st.back();
                st.pop_back();
                const int cx = int(c) % w, cy = int(c) / w;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        // This must come before the index is formed: nx = -1 would otherwise
                        // address the last pixel of the row above and could join objects across
                        // the image edge.
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        const size_t q = size_t(ny * w + nx);
                        if (s[q] && !seen[q]) {
                            // Marking on push, not on pop, keeps a pixel with several set
                            // neighbours from entering the stack more than once.
                            seen[q] = 1;
                            st.push_back(q);
                        }
                    }
            }
        }
        EXPECT_EQ(objects, expected);
        CorImgFree(sep);
    }
    CorImgFree(img);
}

TEST(OpxFltObjects, ThinPruneBranchEndAndReduce)
{
    // A plus sign 3 pixels thick thins to a cross of one-pixel lines with
    // four end points and one branch point.
    const int w = 15, h = 15;
    std::vector<double> plus(size_t(w * h), 0);
    for (int y = 1; y < 14; ++y)
        for (int x = 6; x <= 8; ++x)
            plus[size_t(y * w + x)] = plus[size_t(x * w + y)] = 200;
    const auto thin = filtered(w, h, IMC_GRAY, plus, [](CORAREA a) { return OpxFltThin(a, 50.0, 0, 65535, nullptr); });
    // Thinned pixels are written as 255, whatever the input's grey value, here 200. Two full
    // 13-pixel lines sharing their centre would make 25 pixels; the bounds leave room for ends
    // that shrink and for a few extra pixels at the crossing.
    const int thinCount = int(std::count(thin.begin(), thin.end(), 255.0));
    EXPECT_GT(thinCount, 15);
    EXPECT_LT(thinCount, 30);
    // The input is the thick plus, not the thinned image, yet the points expected are those of its
    // skeleton.
    const auto ends
        = filtered(w, h, IMC_GRAY, plus, [](CORAREA a) { return OpxFltBranchEnd(a, 50.0, OPXFLT_POINT_END, nullptr); });
    EXPECT_EQ(std::count(ends.begin(), ends.end(), 255.0), 4);
    const auto branches = filtered(w, h, IMC_GRAY, plus,
        [](CORAREA a) { return OpxFltBranchEnd(a, 50.0, OPXFLT_POINT_BRANCH4 | OPXFLT_POINT_BRANCH3, nullptr); });
    // Next to a one-pixel crossing, the four pixels around the centre also touch several line
    // pixels. They may count as branch points too, which allows up to five.
    EXPECT_GE(std::count(branches.begin(), branches.end(), 255.0), 1);
    EXPECT_LE(std::count(branches.begin(), branches.end(), 255.0), 5);
    // Pruning 2 rounds shortens each of the four arms of the skeleton by two.
    const CORIMG img = make(IMC_GRAY, w, h, thin);
    {
        Area a(img);
        ASSERT_EQ(OpxFltThin(a, 50.0, 1, 2, nullptr), 0);
    }
    const auto pruned = read(img);
    EXPECT_EQ(std::count(pruned.begin(), pruned.end(), 255.0), thinCount - 8);
    CorImgFree(img);
    // Reduce: a filled disc reduces to its centre.
    std::vector<double> disc(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            disc[size_t(y * w + x)] = std::hypot(x - 7, y - 7) <= 5 ? 255 : 0;
    const CORIMG d = make(IMC_GRAY, w, h, disc);
    CORIMG red;
    {
        Area a(d, COR_ACCESS_READ);
        red = OpxFltReduce(a, 50, 4, nullptr);
        EXPECT_EQ(OpxFltReduce(a, 50, 3, nullptr), COR_ERR_BAD_PARAMETER);
    }
    ASSERT_GE(red, 0);
    const auto r = read(red);
    EXPECT_EQ(std::count(r.begin(), r.end(), 255.0), 1);
    EXPECT_EQ(r[size_t(7 * w + 7)], 255);
    CorImgFree(red);
    CorImgFree(d);
}

TEST(OpxFltObjects, RestrictedDilationStaysInTheMask)
{
    const int w = 9, h = 1;
    const CORIMG target = make(IMC_GRAY, w, h, {0, 0, 0, 0, 200, 0, 0, 0, 0});
    const CORIMG mask = make(IMC_GRAY, w, h, {0, 255, 255, 255, 255, 255, 0, 255, 255});
    {
        // Both areas stay open for the two calls. The target is compared after the refused second
        // call, so that call must not have changed it either.
        Area t(target), m(mask, COR_ACCESS_READ);
        ASSERT_EQ(OpxFltRstrDilate(t, m, 50, 2, 10, nullptr), 0);
        EXPECT_EQ(OpxFltRstrDilate(t, m, 50, 1, 10, nullptr), COR_ERR_BAD_PARAMETER);
    }
    // The dot spreads through the mask's run from 1 to 5 and stops at its gaps at 0 and 6. Pixels
    // 7 and 8 are in the mask but cannot be reached, so they stay 0. New pixels take the target's
    // 200, not the mask's 255.
    EXPECT_EQ(read(target), (std::vector<double> {0, 200, 200, 200, 200, 200, 0, 0, 0}));
    CorImgFree(target);
    CorImgFree(mask);
}

TEST(OpxFltObjects, FlattenRemovesSmallBrightObjectsOnly)
{
    const int w = 30, h = 30;
    std::vector<double> v(size_t(w * h), 40);
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x)
            v[size_t(y * w + x)] = 220;
    const CORIMG img = make(IMC_GRAY, w, h, v);
    {
        Area a(img, COR_ACCESS_READ);
        const CORIMG bg = OpxFltFlatten(a, 1, 10, nullptr);
        ASSERT_GE(bg, 0);
        // The 4 x 4 square is smaller than the opening's element, so the erosion replaces it with
        // 40 and the dilation cannot bring it back. Averaging a flat 40 changes nothing.
        EXPECT_EQ(read(bg), constant(size_t(w * h), 40));
        CorImgFree(bg);
        const CORIMG bright = OpxFltFlatten(a, 0, 10, nullptr);
        // A closing keeps the bright square: the background is not flat.
        const auto b = read(bright);
        EXPECT_GT(*std::max_element(b.begin(), b.end()), 40);
        CorImgFree(bright);
    }
    CorImgFree(img);
}

TEST(OpxFltFocus, RowFunctionSeesTheWindowAndWritesBack)
{
    // Direction 1 with a 1 x 2 window: each row becomes the sum of itself and
    // the row above as already written, a running sum down the columns.
    struct User {
        int calls = 0;
    } user;
    // The lambda captures nothing; the call counter reaches it through the user pointer.
    auto proc = [](const void* const* rows, void* out, LONG columns, LONG width, void* u) -> LONG {
        static_cast<User*>(u)->calls++;
        const auto* above = static_cast<const uint8_t*>(rows[0]);
        const auto* here = static_cast<const uint8_t*>(rows[1]);
        auto* o = static_cast<uint8_t*>(out);
        EXPECT_EQ(columns, width);
        for (LONG x = 0; x < columns; ++x)
            o[x] = uint8_t(above[x] + here[x]);
        return 0;
    };
    OPXFLT_FOCUSPASS pass {1, 2, 1};
    const auto out = filtered(
        3, 4, IMC_GRAY, constant(12, 1), [&](CORAREA a) { return OpxFltFocus(a, &pass, proc, 0, &user, nullptr); });
    // Four rows hold three positions of a window two rows high. The first row is never an output
    // row and keeps its 1.
    EXPECT_EQ(user.calls, 3);
    // The sums 1 + 1, 2 + 1 and 3 + 1 show that each window sees the row written before it.
    // Windows over the original pixels would give 1, 2, 2, 2 down each column.
    EXPECT_EQ(out, (std::vector<double> {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
    // Direction 0 runs upwards with the output in the window's first row.
    OPXFLT_FOCUSPASS up {1, 2, 0};
    auto upProc = [](const void* const* rows, void* out, LONG columns, LONG, void*) -> LONG {
        auto* o = static_cast<uint8_t*>(out);
        for (LONG x = 0; x < columns; ++x)
            o[x] = uint8_t(static_cast<const uint8_t*>(rows[0])[x] + static_cast<const uint8_t*>(rows[1])[x]);
        return 0;
    };
    const auto upOut = filtered(
        1, 4, IMC_GRAY, constant(4, 1), [&](CORAREA a) { return OpxFltFocus(a, &up, upProc, 0, nullptr, nullptr); });
    // Here the bottom row keeps its 1 and the sums grow towards the top.
    EXPECT_EQ(upOut, (std::vector<double> {4, 3, 2, 1}));
}

TEST(OpxFltKernelFile, SaveLoadRoundTripAndBadFiles)
{
    const std::string dir = testing::TempDir();
    const std::string path = dir + "/unsharp.3x3";
    std::vector<SHORT> v {-1, -1, -1, -1, 12, -1, -1, -1, -1};
    OpxFltKernel k {};
    // The two offsets differ, and so do boost, reserved and flags, so fields swapped on saving or
    // loading would show up.
    k.width = k.height = 3;
    k.xOffset = 1;
    k.yOffset = 2;
    k.values = v.data();
    k.boost = -7;
    k.reserved = 3;
    k.flags = 99;
    ASSERT_EQ(OpxFltSaveKernel(&k, path.c_str()), 0);
    OpxFltKernel* l = OpxFltLoadKernel(path.c_str());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->width, 3);
    EXPECT_EQ(l->height, 3);
    EXPECT_EQ(l->xOffset, 1);
    EXPECT_EQ(l->yOffset, 2);
    EXPECT_EQ(l->boost, -7);
    EXPECT_EQ(l->reserved, 3);
    EXPECT_EQ(l->flags, 99);
    EXPECT_EQ(std::vector<SHORT>(l->values, l->values + 9), v);
    // The caller owns a loaded kernel and releases it with this call.
    EXPECT_EQ(OpxFltFreeKernel(l), 0);

    // As these cases show, the text starts with five numbers on one line: width, height, x offset,
    // y offset and one more. Width times height values follow. Blank lines and lines that start
    // with # or ; are skipped, and commas separate values as blanks do. A value must fit a SHORT,
    // so 40000 fails against the limit of 32767.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"3 1 1 0 0\n1 2 1\n", true},
        {"# c\n\n; c\n3 1 1 0 0\n1,2,1\n", true},
        {"3 1 1 0 0\n1 2\n", false},       // too few values
        {"3 1 1 0 0\n1 2 1 4\n", false},   // too many
        {"3 1 3 0 0\n1 2 1\n", false},     // offset outside
        {"0 1 0 0 0\n", false},            // empty
        {"3 1 1 0 0\n1 x 1\n", false},     // not a number
        {"3 1 1 0 0\n1 40000 1\n", false}, // out of range
        {"256 1 1 0 0\n", false},          // too large
        {"3\n1 1 0 0\n1 2 1\n", false},    // header split over lines
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OpxFltKernel* p = OpxFltParseKernel(c.text, LONG(std::strlen(c.text)));
        EXPECT_EQ(p != nullptr, c.ok);
        // For refused text p is null, so the release call has to accept null.
        OpxFltFreeKernel(p);
    }
    EXPECT_EQ(OpxFltLoadKernel((dir + "/no-such-kernel").c_str()), nullptr);
    EXPECT_EQ(OpxFltLoadKernel(nullptr), nullptr);
    // A refused save leaves the previous file as it was.
    k.xOffset = 5;
    EXPECT_EQ(OpxFltSaveKernel(&k, path.c_str()), COR_ERR_BAD_PARAMETER);
    l = OpxFltLoadKernel(path.c_str());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->xOffset, 1);
    OpxFltFreeKernel(l);
    std::remove(path.c_str());
}

TEST(OpxFltKernelFile, ShippedKernelsLoadAndKeepFlatAreasFlat)
{
    // The kernels installed beside the programs: every one loads; those
    // whose weights sum above 0 (smoothing and sharpening) keep a flat area
    // flat, the zero-sum edge kernels turn it into their boost.
    char exe[4096] = {};
    // The kernels are looked up beside the test program, not in the working directory, so the test
    // can be started from anywhere. readlink adds no terminating zero, hence the string is built
    // from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string dir(exe, size_t(n));
    dir = dir.substr(0, dir.rfind('/'));
    const char* names[] = {"CONVOK/unsharp.3x3", "CONVOK/unsharp.9x9", "CONVOK/laplace.5x5", "CONVOK/HIGAUSS.7x7",
        "CONVOK/HIGAUSS.9x9", "CONVOK/LAPLACE.3x3", "CONVOK/HORZEDGE.5x5", "CONVOK/VERTEDGE.7x7", "CONVOK/TOPHAT.5x5",
        "CONVOK/WELL.3x3", "CONVOK/SCULPT.3x3", "CONVOK/lopass.3x3", "MORPHOK/well.3x3"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        OpxFltKernel* k = OpxFltLoadKernel((dir + "/" + name).c_str());
        ASSERT_NE(k, nullptr);
        long sum = 0;
        for (int i = 0; i < k->width * k->height; ++i)
            sum += k->values[i];
        k->strengthScale = 100;
        const auto out = filtered(
            12, 12, IMC_GRAY16, constant(144, 1000), [&](CORAREA a) { return OpxFltConvolve(a, k, nullptr); });
        // On a flat 1000, weights that sum to 4 give 4000, so the result must be divided by the
        // sum to come back to 1000. A sum of 0 cancels the grey level, and the boost is all that
        // remains.
        EXPECT_EQ(out, constant(144, sum > 0 ? 1000 : k->boost));
        OpxFltFreeKernel(k);
    }
}

TEST(OpxFltObjects, PruningUntilStableRemovesSpursAndKeepsLoops)
{
    // A square outline with a spur of 6 pixels: the spur goes but for the
    // pixel that touches three pixels of the loop; the loop stays.
    const int w = 20, h = 12;
    std::vector<double> v(size_t(w * h), 0);
    // Draws the four sides of a 7 x 7 square outline. The corners are written twice, and 49 - 25 =
    // 24 pixels are set.
    for (int i = 2; i <= 8; ++i) {
        v[size_t(2 * w + i)] = v[size_t(8 * w + i)] = 255;
        v[size_t(i * w + 2)] = v[size_t(i * w + 8)] = 255;
    }
    for (int x = 9; x <= 14; ++x)
        v[size_t(5 * w + x)] = 255;
    const auto out = filtered(w, h, IMC_GRAY, v, [](CORAREA a) { return OpxFltThin(a, 50.0, 1, 65535, nullptr); });
    // The spur starts at x = 9, which touches the loop at (8, 4), (8, 5) and (8, 6) and so stays.
    // The check therefore begins at 10, and the count below is the 24 loop pixels plus this one.
    for (int x = 10; x <= 14; ++x)
        EXPECT_EQ(out[size_t(5 * w + x)], 0) << x;
    EXPECT_EQ(std::count(out.begin(), out.end(), 255.0), 24 + 1);
}
