// NaN pixels of floating-point areas: the span that thresholds and
// equalisation work in skips them wherever they sit, and equalisation
// leaves them NaN.  Element codes that name no element are refused.
#include "fltfixture.h"

#include <cmath>

using namespace flttest;

namespace {

const double n = NAN;

bool sameOrBothNaN(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}

// Equalisation of one tile (window and step larger than the image) maps a
// value v to low + span x (count of values <= v) / (count of values): the
// cumulative histogram over the span of the values that are not NaN.
TEST(OpxFltNaN, EqualisationSpansTheValuesWhereverTheNaNSits)
{
    struct Case {
        const char* name;
        std::vector<double> in, expected; // 3 x 2
    };
    // low -1, high 7.5 (span 8.5) unless the NaN takes the 7.5.
    auto eq = [](double low, double span, int count, std::vector<double> ranks) {
        for (double& r : ranks)
            r = std::isnan(r) ? r : low + span * r / count;
        return ranks;
    };
    const std::vector<Case> cases = {
        {"no NaN", {2, -1, 4, 0.5, 3, 7.5}, eq(-1, 8.5, 6, {3, 1, 5, 2, 4, 6})},
        {"first pixel", {n, -1, 4, 0.5, 3, 7.5}, eq(-1, 8.5, 5, {n, 1, 4, 2, 3, 5})},
        {"middle", {2, -1, 4, n, 3, 7.5}, eq(-1, 8.5, 5, {2, 1, 4, n, 3, 5})},
        {"last pixel", {2, -1, 4, 0.5, 3, n}, eq(-1, 5, 5, {3, 1, 5, 2, 4, n})},
        {"all NaN", {n, n, n, n, n, n}, {n, n, n, n, n, n}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out
            = filtered(3, 2, IMC_FLOAT, c.in, [](CORAREA a) { return OpxFltLocHistEq(a, 256, 64, 1.5, 1, nullptr); });
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(out[i])) << i;
            else
                EXPECT_NEAR(out[i], c.expected[i], 1e-5) << i;
        }
    }
}

// A threshold percent on a floating-point area is of the span of its
// values; a NaN pixel is below every level.  The distance map of an image
// with a NaN is that of the image with the NaN set to the background.
TEST(OpxFltNaN, ThresholdLevelsSkipNaNWhereverItSits)
{
    const std::vector<double> base = {0, 10, 10, 0, 10, 10, 10, 0, 0, 10, 10, 10, 0, 0, 10, 0};
    for (size_t at : {size_t(0), size_t(6), size_t(15)}) {
        SCOPED_TRACE(at);
        std::vector<double> withNaN = base, asBackground = base;
        withNaN[at] = n;
        asBackground[at] = 0;
        auto distance = [](const std::vector<double>& v) {
            const CORIMG img = make(IMC_FLOAT, 4, 4, v);
            std::vector<double> out;
            {
                Area a(img, COR_ACCESS_READ);
                const CORIMG d = OpxFltDistance(a, 50, 1, 0, 0, 0, nullptr);
                EXPECT_GE(d, 0);
                if (d >= 0) {
                    out = read(d);
                    CorImgFree(d);
                }
            }
            CorImgFree(img);
            return out;
        };
        const auto got = distance(withNaN), want = distance(asBackground);
        EXPECT_EQ(got, want);
        EXPECT_GT(std::count_if(got.begin(), got.end(), [](double v) { return v > 0; }), 0) << "objects are found";
    }
}

TEST(OpxFltElements, AnUnknownCodeIsRefusedAndChangesNothing)
{
    const std::vector<double> v = {1, 9, 3, 7, 5, 2, 8, 4, 6};
    for (const std::vector<int>& list : {std::vector<int> {5}, std::vector<int> {-1}, std::vector<int> {3, 99}}) {
        SCOPED_TRACE(list.back());
        for (bool dilate : {false, true}) {
            const CORIMG img = make(IMC_GRAY, 3, 3, v);
            {
                Area a(img);
                const int rc = dilate ? OpxFltDilate(a, list.data(), int(list.size()), nullptr)
                                      : OpxFltErode(a, list.data(), int(list.size()), nullptr);
                EXPECT_EQ(rc, COR_ERR_BAD_PARAMETER);
            }
            EXPECT_TRUE(sameOrBothNaN(read(img), v)) << "the area is as it was";
            CorImgFree(img);
        }
    }
}

} // namespace
