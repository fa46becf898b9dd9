// Warps through transformations known by construction: a shift, a quarter
// turn that grows the image, registration of shifted points, and points
// that fit no transformation; and the affine fast path against the
// general sampler.
#include "../src/warpmap.h"
#include "fixtures.h"
#include "corimg_unfilled.h"
#include "opxop.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>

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

// The affine fast path of warpmap.h against the general sampler it stands
// in for: the rows of an exactly affine map must be the general rows bit
// for bit, for every pixel type, on sources of odd and degenerate sizes,
// with outputs that reach beyond the source's edges.
namespace {

using opxop::Sampler;
using opxop::Transform;
using opxop::WarpMap;

// Source values over the whole range of the type, floats signed too.
std::vector<double> noise(int type, int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    const double top = type == IMC_GRAY12 || type == IMC_RGB36 ? 4095
        : type == IMC_GRAY16 || type == IMC_RGB48              ? 65535
                                                               : 255;
    std::uniform_real_distribution<double> any(-1000, 1000);
    std::vector<double> v(size_t(w) * size_t(h) * size_t(fixture::channelsOf(type)));
    for (double& s : v)
        s = type == IMC_FLOAT ? any(rng) : double(std::uniform_int_distribution<int>(0, int(top))(rng));
    return v;
}

// back: output (X, Y) to source, a turn by `degrees` about the source's
// centre followed by scale and shear (x' = sx x + k y), output centred on
// the source's centre shifted by (dx, dy).
Transform turn(double degrees, int w, int h, int outW, int outH, double sx, double k, double dx, double dy)
{
    const double r = degrees * 3.14159265358979323846 / 180, c = std::cos(r), s = std::sin(r);
    const double a = sx * c + k * -s, b = sx * s + k * c, d = -s, e = c;
    const double ox = (outW - 1) / 2.0 + dx, oy = (outH - 1) / 2.0 + dy;
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    Transform t;
    t.m[0] = a, t.m[1] = b, t.m[2] = cx - (a * ox + b * oy);
    t.m[3] = d, t.m[4] = e, t.m[5] = cy - (d * ox + e * oy);
    t.m[6] = t.m[7] = 0;
    return t;
}

// Rows of `map` through warpRow (fast) and warpRowGeneral with the
// perspective division (slow), as raw bytes.
template<typename P>
std::pair<std::string, std::string> bothRows(
    CORAREA area, const WarpMap& map, int outW, int outH, bool smooth, const opxop::WarpKernels& k, long& inner)
{
    opxop::AreaView s;
    EXPECT_TRUE(bool(vtimg::describeArea(area, s)));
    using T = typename P::Sample;
    const Sampler<P> sampler {s, smooth};
    WarpMap general = map;
    general.affine = false;
    std::vector<T> fast(size_t(outW) * P::channels), slow(fast.size());
    std::string a, b;
    for (int Y = 0; Y < outH; ++Y) {
        opxop::warpRow<P>(sampler, map, Y, outW, fast.data(), opxop::spanKernel<P>(k));
        opxop::warpRowGeneral<P>(sampler, general, Y, outW, slow.data());
        a.append(reinterpret_cast<const char*>(fast.data()), fast.size() * sizeof(T));
        b.append(reinterpret_cast<const char*>(slow.data()), slow.size() * sizeof(T));
        // The inner span: every pixel of it has all four taps inside,
        // judged from the general path's own coordinates.
        int lo, hi;
        opxop::innerSpan(map.row(Y), outW, s.width, s.height, lo, hi);
        for (int X = lo; X <= hi; ++X) {
            double x, y;
            general.t.apply(X + general.offX, Y + general.offY, x, y);
            EXPECT_TRUE(x >= 0 && y >= 0 && std::floor(x) + 1 <= s.width - 1 && std::floor(y) + 1 <= s.height - 1)
                << "row " << Y << " pixel " << X << " at " << x << ", " << y;
        }
        inner += std::max(0, hi - lo + 1);
    }
    return {a, b};
}

struct MapCase {
    const char* name;
    double degrees, sx, k, dx, dy; // see turn()
    int growW, growH;              // output size beyond the source's
};

TEST(OpxOpWarpAffine, RowsAreTheGeneralSamplersBitForBit)
{
    const MapCase maps[] = {
        {"identity", 0, 1, 0, 0, 0, 0, 0},
        {"0 degrees shifted by a fraction", 0, 1, 0, 0.375, -0.625, 0, 0},
        {"10 degrees grown", 10, 1, 0, 0, 0, 5, 5},
        {"45 degrees grown", 45, 1, 0, 0.25, 0, 9, 7},
        {"90 degrees", 90, 1, 0, 0, 0, 0, 0},
        {"-30 degrees", -30, 1, 0, 0, 0.5, 3, 3},
        {"10 degrees, partly outside", 10, 1, 0, 9.5, -6.25, 0, 0},
        {"scale and shear", 20, 0.7, 0.35, 1.5, 0, 11, 2},
        {"mirrored, stretched", -45, -1.6, 0, 0, 0, 0, 4},
    };
    const std::pair<int, int> sizes[] = {{37, 23}, {1, 1}, {2, 2}, {3, 1}, {1, 3}, {64, 5}, {5, 41}, {203, 3}};
    const int types[] = {IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};
    const opxop::WarpKernels* t[4];
    const std::vector<const opxop::WarpKernels*> tables(t, t + opxop::WarpLevels::all(t, 4));
    long inner = 0;
    for (const int type : types)
        for (const auto& [w, h] : sizes) {
            Image img(type, w, h, noise(type, w, h, unsigned(type * 1000 + w * 10 + h)));
            Area area(img, COR_ACCESS_READ);
            for (const MapCase& m : maps)
                for (const bool smooth : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "type " << type << ", " << w << " x " << h << ", " << m.name
                                                    << (smooth ? ", bilinear" : ", nearest"));
                    const int outW = w + m.growW, outH = h + m.growH;
                    const Transform t = turn(m.degrees, w, h, outW, outH, m.sx, m.k, m.dx, m.dy);
                    const WarpMap map = WarpMap::of(t, outW, outH, 0, 0);
                    ASSERT_TRUE(map.affine);
                    for (const opxop::WarpKernels* k : tables) {
                        const auto rows = vtimg::visitPixelType(type,
                            [&](auto px) { return bothRows<decltype(px)>(area, map, outW, outH, smooth, *k, inner); });
                        EXPECT_TRUE(rows.first == rows.second) << k->name << " kernels";
                    }
                }
        }
    // The fast loop itself ran (sources of 2 x 2 and up have an inside).
    EXPECT_GT(inner, 10000);
}

} // namespace

namespace {

// The conversion tool's corner points of a free rotation by `degrees`: each
// corner of a 1000-square turned and truncated to whole numbers, so the
// pairs are a parallelogram and the 4-pair projective fit is affine up to
// rounding (its perspective terms come out near 1e-18, not 0).
void toolCorners(double degrees, POINT from[4], POINT to[4])
{
    const double r = degrees * 0.017453292;
    const POINT corners[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    for (int i = 0; i < 4; ++i) {
        from[i] = corners[i];
        const double x = corners[i].x, y = corners[i].y;
        to[i].x = LONG(std::trunc(y * std::sin(r)) + std::trunc(x * std::cos(r)));
        to[i].y = LONG(std::trunc(y * std::cos(r)) - std::trunc(x * std::sin(r)));
    }
}

// OpxOpWarp with the tool's points and mode 48 (bilinear, grown) against
// the general path on the same fitted map with its perspective division:
// dropping the division moves a coordinate by at most about 1e-10 of a
// pixel, so an integer result may differ by one level where the double sum
// sits that close to .5, and a float by that much of its samples' slope;
// nearest picks (mode 32, and palette images, which are always nearest)
// are the same unless a coordinate falls that close to a half pixel.
TEST(OpxOpWarpAffine, TheToolsRotationMatchesTheProjectivePath)
{
    const int types[] = {IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};
    const double angles[] = {0, 10, 45, 90, -30};
    const int w = 31, h = 17;
    for (const int type : types) {
        Image img(type, w, h, noise(type, w, h, unsigned(type + 7)));
        Area area(img, COR_ACCESS_READ);
        opxop::AreaView s;
        ASSERT_TRUE(bool(vtimg::describeArea(area, s)));
        for (const double degrees : angles)
            for (const int mode : {OPX_WARP_SMOOTH | OPX_WARP_GROW, OPX_WARP_GROW}) {
                SCOPED_TRACE(testing::Message() << "type " << type << ", " << degrees << " degrees, mode " << mode);
                POINT from[4], to[4];
                toolCorners(degrees, from, to);
                Transform forward, back;
                ASSERT_TRUE(opxop::fit(from, to, 4, opxop::Kind::Projective, forward));
                ASSERT_TRUE(opxop::fit(to, from, 4, opxop::Kind::Projective, back));
                double offX = 0, offY = 0;
                int outW = 0, outH = 0;
                opxop::boundsOf(s, forward, offX, offY, outW, outH);
                ASSERT_TRUE(WarpMap::of(back, outW, outH, offX, offY).affine);
                WarpMap general {back, offX, offY, false};
                const bool smooth = (mode & OPX_WARP_SMOOTH) && type != IMC_PALETTE;
                const int c = fixture::channelsOf(type);
                std::vector<double> expected;
                vtimg::visitPixelType(type, [&](auto px) {
                    using P = decltype(px);
                    const Sampler<P> sampler {s, smooth};
                    std::vector<typename P::Sample> row(size_t(outW) * size_t(c));
                    for (int Y = 0; Y < outH; ++Y) {
                        opxop::warpRowGeneral<P>(sampler, general, Y, outW, row.data());
                        expected.insert(expected.end(), row.begin(), row.end());
                    }
                });
                Image out(OpxOpWarp(area, from, to, 4, mode, nullptr));
                ASSERT_GE(out.h, 0);
                const std::vector<double> got = fixture::read(out);
                ASSERT_EQ(got.size(), expected.size());
                size_t differ = 0;
                for (size_t i = 0; i < got.size(); ++i) {
                    // Floats: one step of the float the double sum rounds
                    // to, or where the sum of samples up to 1000 cancels,
                    // 1e-6 (a shift of 1e-10 pixel on a slope of 2000).
                    const double tolerance = type == IMC_FLOAT ? std::max(std::fabs(expected[i]) * 0x1p-23, 1e-6)
                        : smooth                               ? 1
                                                               : 0;
                    differ += got[i] != expected[i];
                    ASSERT_NEAR(got[i], expected[i], tolerance) << "sample " << i;
                }
                EXPECT_LE(differ, got.size() / 1000) << "samples off by rounding";
            }
    }
}

// The threaded warp splits the output into bands of rows walked in column
// tiles; on an exactly affine map (3 pairs) every pixel must still be the
// general sampler's, bit for bit, whatever tile or band it fell in: sizes
// with ragged last tiles and bands for every sample size, several threads
// taking bands at once, bilinear and nearest.
TEST(OpxOpWarpAffine, TiledBandsOnSeveralThreadsAreTheGeneralSamplersBitForBit)
{
    struct Case {
        int w, h;
        double degrees;
    };
    const Case cases[] = {{1103, 71, 10}, {301, 257, -30}, {97, 263, 90}, {517, 45, 0}};
    const int types[] = {IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};
    vtimg::setPoolThreads(4);
    vtimg::setPoolAlwaysShares(true);
    for (const int type : types)
        for (const Case& c : cases) {
            Image img(type, c.w, c.h, noise(type, c.w, c.h, unsigned(type * 31 + c.w)));
            Area area(img, COR_ACCESS_READ);
            opxop::AreaView s;
            ASSERT_TRUE(bool(vtimg::describeArea(area, s)));
            for (const int mode : {OPX_WARP_SMOOTH | OPX_WARP_GROW, OPX_WARP_GROW}) {
                SCOPED_TRACE(testing::Message() << "type " << type << ", " << c.w << " x " << c.h << ", " << c.degrees
                                                << " degrees, mode " << mode);
                POINT from[4], to[4];
                toolCorners(c.degrees, from, to);
                Transform forward, back;
                ASSERT_TRUE(opxop::fit(from, to, 3, opxop::Kind::Affine, forward));
                ASSERT_TRUE(opxop::fit(to, from, 3, opxop::Kind::Affine, back));
                double offX = 0, offY = 0;
                int outW = 0, outH = 0;
                opxop::boundsOf(s, forward, offX, offY, outW, outH);
                const WarpMap general {back, offX, offY, false};
                const bool smooth = (mode & OPX_WARP_SMOOTH) && type != IMC_PALETTE;
                std::string expected;
                vtimg::visitPixelType(type, [&](auto px) {
                    using P = decltype(px);
                    const Sampler<P> sampler {s, smooth};
                    std::vector<typename P::Sample> row(size_t(outW) * size_t(P::channels));
                    for (int Y = 0; Y < outH; ++Y) {
                        opxop::warpRowGeneral<P>(sampler, general, Y, outW, row.data());
                        expected.append(reinterpret_cast<const char*>(row.data()), row.size() * sizeof(row[0]));
                    }
                });
                Image out(OpxOpWarp(area, from, to, 3, mode, nullptr));
                ASSERT_GE(out.h, 0);
                WORD size[2] = {};
                CorImgControl(out, COR_CTL_SIZE, 0, 0, size);
                ASSERT_EQ(size[0], outW);
                ASSERT_EQ(size[1], outH);
                Area o(out, COR_ACCESS_READ);
                const size_t rowBytes = expected.size() / size_t(outH);
                for (int Y = 0; Y < outH; ++Y) {
                    const auto* p = static_cast<const char*>(CorImgGetRowPtr(o, Y));
                    ASSERT_EQ(std::string(p, rowBytes), expected.substr(size_t(Y) * rowBytes, rowBytes)) << "row " << Y;
                }
            }
        }
    vtimg::setPoolAlwaysShares(false);
    vtimg::setPoolThreads(0);
}

// A true perspective keeps the division: the fast path is not taken and
// the result is the general path's exactly.
TEST(OpxOpWarpAffine, APerspectiveMapKeepsTheGeneralPath)
{
    const int w = 29, h = 19;
    Image img(IMC_GRAY16, w, h, noise(IMC_GRAY16, w, h, 3));
    Area area(img, COR_ACCESS_READ);
    opxop::AreaView s;
    ASSERT_TRUE(bool(vtimg::describeArea(area, s)));
    const POINT from[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    const POINT to[4] = {{0, 0}, {1000, 100}, {900, 900}, {50, 1000}};
    Transform back;
    ASSERT_TRUE(opxop::fit(to, from, 4, opxop::Kind::Projective, back));
    ASSERT_FALSE(WarpMap::of(back, w, h, 0, 0).affine);
    const Sampler<vtimg::PixelTraits<IMC_GRAY16>> sampler {s, true};
    std::vector<double> expected;
    std::vector<uint16_t> row(static_cast<size_t>(w));
    for (int Y = 0; Y < h; ++Y) {
        opxop::warpRowGeneral(sampler, WarpMap {back, 0, 0, false}, Y, w, row.data());
        expected.insert(expected.end(), row.begin(), row.end());
    }
    Image out(OpxOpWarp(area, from, to, 4, OPX_WARP_SMOOTH, nullptr));
    ASSERT_GE(out.h, 0);
    EXPECT_EQ(fixture::read(out), expected);
}

} // namespace

namespace {

// Each table's span kernels against the plain loop, on a source whose last
// row ends at the last byte before an unreadable page: a kernel that
// fetches beyond the taps it uses (the 8-bit gathers take 4 bytes) faults
// here.  Spans of every length up to the row's, starting at every offset
// the vector steps can meet, run along the two bottom rows up to the
// right edge, at a slant and with fractions that give every weight.
template<typename T>
void spansAgainstThePlainLoop(const opxop::WarpKernels& k, opxop::WarpSpanRow<T> opxop::WarpKernels::*row, double top)
{
    const long page = sysconf(_SC_PAGESIZE);
    for (const int w : {2, 3, 4, 5, 7, 8, 9, 33, 67}) {
        const int h = 3;
        const size_t bytes = size_t(w) * size_t(h) * sizeof(T);
        const size_t span = (bytes + size_t(page) - 1) / size_t(page) * size_t(page);
        void* map = mmap(nullptr, span + size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(map, MAP_FAILED);
        ASSERT_EQ(mprotect(static_cast<uint8_t*>(map) + span, size_t(page), PROT_NONE), 0);
        uint8_t* base = static_cast<uint8_t*>(map) + (span - bytes);
        std::mt19937 rng {unsigned(w)};
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
            const T v
                = std::is_floating_point_v<T> ? T(int(rng() % 2001) - 1000) / T(8) : T(rng() % (uint32_t(top) + 1));
            std::memcpy(base + i * sizeof(T), &v, sizeof(T));
        }
        // x runs from 0.25 to just below w - 1 over X, y from 1.5 down
        // towards 1: the bottom pair of rows, the last column's left taps.
        const double a = (w - 1.25 - 0.25) / std::max(1, w - 1), d = -0.4 / std::max(1, w - 1);
        const opxop::WarpSpan s {base, ptrdiff_t(w * sizeof(T)), w, a, 0, 0.25, d, 0, 1.5, 0};
        const T guard = T(77);
        for (int lo = 0; lo < std::min(w, 5); ++lo)
            for (int hi = lo; hi < w; ++hi) {
                std::vector<T> got(size_t(w) + 2, guard), want(size_t(w) + 2, guard);
                (k.*row)(s, lo, hi, got.data() + 1, top);
                opxop::rows::bilinearSpan<T, 1>(s, lo, hi, want.data() + 1, top);
                ASSERT_TRUE(std::memcmp(got.data(), want.data(), got.size() * sizeof(T)) == 0)
                    << k.name << ", width " << w << ", span " << lo << "-" << hi;
            }
        munmap(map, span + size_t(page));
    }
}

TEST(OpxOpWarpKernels, SpansMatchThePlainLoopAndReadNoFurtherThanTheirTaps)
{
    const opxop::WarpKernels* t[4];
    const int n = opxop::WarpLevels::all(t, 4);
    ASSERT_GE(n, 1);
    for (int i = 0; i < n; ++i) {
        spansAgainstThePlainLoop<uint8_t>(*t[i], &opxop::WarpKernels::grayU8, 255);
        spansAgainstThePlainLoop<uint16_t>(*t[i], &opxop::WarpKernels::grayU16, 4095);
        spansAgainstThePlainLoop<uint16_t>(*t[i], &opxop::WarpKernels::grayU16, 65535);
        spansAgainstThePlainLoop<float>(*t[i], &opxop::WarpKernels::grayF32, 0);
    }
}

} // namespace
