// Convolution, box filters, rank filters and edges against small cases and
// slow reference versions.
#include "fltfixture.h"
#include "vtimg/threadpool.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace flttest;

namespace {

// Single-channel integer types whose results are compared for exact equality with a slow
// reference. A type added here also needs its largest value in topOf, which otherwise falls back
// to 255.
const int kIntegerTypes[] = {IMC_GRAY, IMC_GRAY12, IMC_GRAY16};

// Largest sample value for a type. Types not named here get 255, IMC_RGB48 and IMC_FLOAT included,
// so a test that wants the full 16 bits of IMC_RGB48 has to pick 65535 itself.
double topOf(int type)
{
    return type == IMC_GRAY12 ? 4095 : (type == IMC_GRAY16 ? 65535 : 255);
}

// Gives n whole numbers from 0 to top inclusive: a top of 255 takes the remainder by 256. They are
// doubles, but whole values of this size are exact in a double, so results can be compared with
// plain equality. The top must be a non-negative whole number.
std::vector<double> randomValues(size_t n, double top, unsigned seed)
{
    // The standard fixes the output sequence of mt19937, so a seed gives the same image on every
    // run and platform and a failure can be repeated.
    std::mt19937 rng(seed);
    std::vector<double> v(n);
    for (auto& x : v)
        x = double(rng() % (unsigned(top) + 1));
    return v;
}

// The slow reference convolution with the edge rule.
std::vector<double> referenceConvolve(
    const std::vector<double>& in, int w, int h, const std::vector<int>& k, int kw, int kh, int ax, int ay, double top)
{
    // The divisor is the sum of the weights, which keeps a flat area at its own level.
    double sum = 0;
    for (int v : k)
        sum += v;
    // A kernel whose weights sum to zero or less has no usable mean, so its weighted sum is taken
    // undivided.
    if (sum <= 0)
        sum = 1;
    std::vector<double> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The sum stays in integers until the one division, so it is exact. The largest sum
            // the tests form is 32767 x 65535 = 2147385345, which is below 2^31 and therefore fits
            // even where long has 32 bits.
            long acc = 0;
            for (int j = 0; j < kh; ++j)
                for (int i = 0; i < kw; ++i) {
                    // Samples outside the image repeat the nearest edge pixel. The anchor (ax, ay)
                    // is the tap lying on the output pixel, and the weights are not flipped: with
                    // ax = 0 a three-tap row reads x, x + 1 and x + 2.
                    const int sx = std::clamp(x + i - ax, 0, w - 1), sy = std::clamp(y + j - ay, 0, h - 1);
                    acc += long(k[size_t(j * kw + i)]) * long(in[size_t(sy * w + sx)]);
                }
            // Halves round up because floor follows the added 0.5: 3 / 2 = 1.5 becomes 2, and -0.5
            // becomes 0. Clamping comes last, so negative sums end at 0 and large ones at top.
            out[size_t(y * w + x)] = std::clamp(std::floor(double(acc) / sum + 0.5), 0.0, top);
        }
    return out;
}

// Builds a kernel that borrows its weights: values must outlive the kernel and must not be resized
// while it is in use. Several kernels may share one vector. Nothing checks that the vector holds w
// x h weights or that the anchor lies inside, which lets tests build invalid kernels on purpose.
OpxFltKernel kernelOf(std::vector<SHORT>& values, int w, int h, int ax, int ay)
{
    // Empty braces zero the remaining fields, so boost starts at 0. Together with a strengthScale
    // of 100 the filtered value then replaces the pixel entirely.
    OpxFltKernel k {};
    k.width = SHORT(w);
    k.height = SHORT(h);
    k.xOffset = SHORT(ax);
    k.yOffset = SHORT(ay);
    k.values = values.data();
    k.strengthScale = 100;
    return k;
}

} // namespace

TEST(OpxFltConvolve, GaussWeightsRowKeepTheirShape)
{
    // A spike of 174 through the 3-tap weights 37, 100, 37 (sum 174) gives
    // the weights themselves.
    std::vector<SHORT> w {37, 100, 37};
    OpxFltKernel k = kernelOf(w, 3, 1, 1, 0);
    const auto out
        = filtered(5, 1, IMC_GRAY, {0, 0, 174, 0, 0}, [&](CORAREA a) { return OpxFltConvolve(a, &k, nullptr); });
    EXPECT_EQ(out, (std::vector<double> {0, 37, 100, 37, 0}));
    // The same as a column.
    OpxFltKernel c = kernelOf(w, 1, 3, 0, 1);
    // The 16-bit image expects the same raw numbers as the 8-bit one, so results must not be
    // scaled to the sample depth.
    const auto col
        = filtered(1, 5, IMC_GRAY16, {0, 0, 174, 0, 0}, [&](CORAREA a) { return OpxFltConvolve(a, &c, nullptr); });
    EXPECT_EQ(col, (std::vector<double> {0, 37, 100, 37, 0}));
}

TEST(OpxFltConvolve, MatchesReferenceOverSizesAndTypes)
{
    // Image size, kernel size and anchor of one comparison.
    struct Case {
        int w, h, kw, kh, ax, ay;
    };
    // Several images are smaller than their kernels, so most taps there read repeated edge pixels.
    // Anchors also leave the centre: {17, 9, 3, 3, 0, 2} reads columns x to x + 2 and rows y - 2
    // to y.
    const Case cases[] = {{1, 1, 3, 3, 1, 1}, {2, 2, 3, 3, 1, 1}, {3, 1, 5, 1, 2, 0}, {1, 3, 1, 5, 0, 2},
        {17, 9, 3, 3, 0, 2}, {31, 7, 7, 7, 3, 3}, {67, 5, 31, 1, 15, 0}, {13, 40, 1, 31, 0, 15},
        // Column kernels of odd and even height over rows wider than the
        // strips the column pass cuts them into.
        {1100, 9, 1, 5, 0, 3}, {1100, 6, 1, 4, 0, 1}};
    // One generator runs through all types and cases, so inserting a case changes the weights of
    // the cases after it. The images do not shift, as they are seeded anew each time.
    std::mt19937 rng(5);
    for (int type : kIntegerTypes)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << type << " " << c.w << "x" << c.h << " kernel " << c.kw << "x" << c.kh);
            std::vector<SHORT> kv(size_t(c.kw * c.kh));
            std::vector<int> ki(kv.size());
            // Weights run from -10 to 90. The cast to int has to come before the subtraction,
            // because the remainder is unsigned and would wrap below zero. The same weights go to
            // the filter as SHORT and to the reference as int.
            for (size_t i = 0; i < kv.size(); ++i)
                ki[i] = kv[i] = SHORT(int(rng() % 101) - 10);
            OpxFltKernel k = kernelOf(kv, c.kw, c.kh, c.ax, c.ay);
            const auto in = randomValues(size_t(c.w * c.h), topOf(type), 7);
            const auto out = filtered(c.w, c.h, type, in, [&](CORAREA a) { return OpxFltConvolve(a, &k, nullptr); });
            EXPECT_EQ(out, referenceConvolve(in, c.w, c.h, ki, c.kw, c.kh, c.ax, c.ay, topOf(type)));
        }
}

TEST(OpxFltConvolve, MirroredRowAndColumnKernelsMatchReference)
{
    // Row and column kernels whose weights mirror about the centre (as a
    // Gaussian's do): 8-bit samples sum the two mirrored taps before
    // weighting, deeper ones weight each; every width around the 16-pixel
    // blocks and both the in-place and the copying pass must round as the
    // reference does.
    std::vector<int> gauss(13);
    // A Gaussian with sigma 2, since 2 x sigma^2 = 8. The weights rise from 11 at either end (1000
    // x exp(-4.5)) to 1000 in the middle and are equal at i and 12 - i.
    for (int i = 0; i < 13; ++i)
        gauss[size_t(i)] = int(std::lround(1000 * std::exp(-double((i - 6) * (i - 6)) / 8)));
    // Beside the Gaussian these cover negative weights, zero taps and an even length. For {1, 1}
    // the anchor n / 2 is 1, so a row averages the pixel with its left neighbour, and samples 0
    // and 1 meet at 0.5, which must give 1.
    const std::vector<int> kernels[] = {gauss, {-1, 2, 5, 2, -1}, {7, 0, 3, 0, 7}, {1, 1}};
    // The callback never cancels. It is there because a progress record makes the filter take the
    // copying pass. It captures nothing, so it converts to the plain function pointer the record
    // holds.
    static auto never = [](int, LPARAM, LPARAM, LPARAM) -> int { return 0; };
    OPXPROGRESS rec {never, "x"};
    for (int type : kIntegerTypes)
        for (const auto& kern : kernels)
            for (int w : {1, 15, 16, 17, 33, 67})
                for (bool column : {false, true}) {
                    const int n = int(kern.size()), c = n / 2, h = column ? 29 : 3;
                    // The varied size lies along the kernel: w x 3 for a row kernel, 5 x (w + 2)
                    // for a column kernel. With w = 1 each tap of a row kernel reads the same
                    // pixel, so the result must be that pixel.
                    const int iw = column ? 5 : w, ih = column ? w + 2 : h;
                    SCOPED_TRACE(testing::Message()
                        << type << " taps " << n << " " << iw << "x" << ih << (column ? " column" : " row"));
                    std::vector<SHORT> kv(kern.begin(), kern.end());
                    OpxFltKernel k = column ? kernelOf(kv, 1, n, 0, c) : kernelOf(kv, n, 1, c, 0);
                    const auto in = randomValues(size_t(iw * ih), topOf(type), unsigned(w + n));
                    const auto ref = column ? referenceConvolve(in, iw, ih, kern, 1, n, 0, c, topOf(type))
                                            : referenceConvolve(in, iw, ih, kern, n, 1, c, 0, topOf(type));
                    // Both entries are cast to void* because the loop deduces a single element
                    // type from the list.
                    for (void* progress : {static_cast<void*>(nullptr), static_cast<void*>(&rec)})
                        EXPECT_EQ(
                            filtered(iw, ih, type, in, [&](CORAREA a) { return OpxFltConvolve(a, &k, progress); }),
                            ref);
                }
    // Column kernels go over wide images in strips of columns.
    for (int type : kIntegerTypes) {
        const int w = 2100, h = 11;
        std::vector<SHORT> kv(gauss.begin(), gauss.end());
        OpxFltKernel k = kernelOf(kv, 1, 13, 0, 6);
        const auto in = randomValues(size_t(w * h), topOf(type), 3);
        EXPECT_EQ(filtered(w, h, type, in, [&](CORAREA a) { return OpxFltConvolve(a, &k, nullptr); }),
            referenceConvolve(in, w, h, gauss, 1, 13, 0, 6, topOf(type)));
    }
}

TEST(OpxFltConvolve, DeepSamplesRoundHalvesUpForEveryDivisor)
{
    // Kernels without negative weights over 16-bit samples divide through a
    // reciprocal: every sample value, halves (even divisors) and sums up to
    // the largest the path takes (16383 x 65535 x 2 + d just below 2^31)
    // must round as the reference does, in rows and in columns.
    std::vector<double> ramp(65536 + 256);
    // The multiplier is odd, so over the first 65536 entries the low 16 bits take each value from
    // 0 to 65535 exactly once. Neighbours still lie far apart: the run starts 0, 40503, 15470.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = double((i * 40503u) & 0xFFFF);
    // The last 256 entries fill the final image row with 65534 and 65535 in turn. They bring sums
    // near the upper limit, and halves there too: {1, 1} gives 65534.5, which must round to 65535
    // without passing the top.
    for (size_t i = 65536; i < ramp.size(); ++i)
        ramp[i] = i % 2 ? 65535 : 65534;
    // Halves come with even divisors; those not a power of two (6, 12,
    // 1008, 16382) have no exact reciprocal.
    const std::vector<int> kernels[] = {{1, 1}, {1, 1, 1}, {1, 2, 1}, {3, 5}, {1, 5}, {2, 4, 6}, {1000, 1, 7},
        {8189, 8193}, {8191, 8192}, {16383, 16383}, {32767}};
    for (const auto& kern : kernels) {
        SCOPED_TRACE(testing::Message() << "taps " << kern.size() << " first " << kern[0]);
        std::vector<SHORT> kv(kern.begin(), kern.end());
        const int n = int(kern.size());
        // 65792 values at 256 per row make 257 rows, the last of them the alternating one.
        const int w = 256, h = int(ramp.size()) / 256;
        OpxFltKernel row = kernelOf(kv, n, 1, n / 2, 0), col = kernelOf(kv, 1, n, 0, n / 2);
        EXPECT_EQ(filtered(w, h, IMC_GRAY16, ramp, [&](CORAREA a) { return OpxFltConvolve(a, &row, nullptr); }),
            referenceConvolve(ramp, w, h, kern, n, 1, n / 2, 0, 65535));
        EXPECT_EQ(filtered(w, h, IMC_GRAY16, ramp, [&](CORAREA a) { return OpxFltConvolve(a, &col, nullptr); }),
            referenceConvolve(ramp, w, h, kern, 1, n, 0, n / 2, 65535));
    }
}

TEST(OpxFltConvolve, RowColumnPassGivesThePixelsOfTwoPasses)
{
    // The one-pass row-then-column filter keeps the row pass's rounded
    // values between the passes: every type, kernels with negative weights,
    // boosts and off-centre anchors, images narrower and shorter than the
    // kernels, widths around the 32- and 64-pixel blocks and heights cut into
    // several bands, in place and through a copy (a progress record that
    // may cancel).
    std::vector<SHORT> gauss(13);
    for (int i = 0; i < 13; ++i)
        gauss[size_t(i)] = SHORT(std::lround(1000 * std::exp(-double((i - 6) * (i - 6)) / 8)));
    // These vectors own the weights that the cases point to, so they have to live as long as the
    // cases. The single weight 3 changes nothing (3v / 3 = v), which leaves the other direction to
    // be tested by itself.
    std::vector<SHORT> edge {-1, 2, 5, 2, -1}, gaps {7, 0, 3, 0, 7}, pair {1, 1}, wide(31, 90), one {3};
    struct Case {
        OpxFltKernel row, col;
    };
    // Takes the kernel by value, so the unboosted one stays as it was, but the copy still points
    // to the same weights.
    auto boosted = [](OpxFltKernel k, int boost) {
        k.boost = SHORT(boost);
        return k;
    };
    // Anchors reach both ends of a kernel: column anchor 0 with 13 taps reads y to y + 12, and
    // anchor 4 with 5 taps reads y - 4 to y. A boost of 20 on a row kernel must already be in the
    // values its column kernel reads.
    const Case cases[] = {
        {kernelOf(gauss, 13, 1, 6, 0), kernelOf(gauss, 1, 13, 0, 6)},
        {boosted(kernelOf(edge, 5, 1, 2, 0), 20), kernelOf(gaps, 1, 5, 0, 1)},
        {kernelOf(pair, 2, 1, 0, 0), boosted(kernelOf(edge, 1, 5, 0, 4), -7)},
        {kernelOf(wide, 31, 1, 3, 0), kernelOf(gauss, 1, 13, 0, 0)},
        {kernelOf(one, 1, 1, 0, 0), kernelOf(pair, 1, 2, 0, 1)},
        {kernelOf(edge, 5, 1, 2, 0), kernelOf(one, 1, 1, 0, 0)},
    };
    static auto never = [](int, LPARAM, LPARAM, LPARAM) -> int { return 0; };
    OPXPROGRESS rec {never, "x"};
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {31, 7}, {33, 40}, {67, 600}, {129, 5}};
    for (int type : {IMC_GRAY, IMC_GRAY12, IMC_GRAY16, IMC_RGB, IMC_RGB48, IMC_FLOAT})
        for (size_t c = 0; c < std::size(cases); ++c)
            for (auto [w, h] : sizes) {
                const int iw = w, ih = h;
                SCOPED_TRACE(testing::Message() << type << " case " << c << " " << iw << "x" << ih);
                // The range is chosen here because topOf covers only the single-channel integer
                // types. Float samples also get whole numbers from 0 to 255.
                const double top
                    = type == IMC_RGB48 ? 65535 : (type == IMC_RGB || type == IMC_FLOAT ? 255 : topOf(type));
                // Samples are interleaved, so the buffer holds w x h x channels values. The seed
                // mixes size and case number to vary the image from one combination to the next.
                const auto in = randomValues(size_t(iw * ih * channelsOf(type)), top, unsigned(iw * 7 + ih + int(c)));
                const Case& k = cases[c];
                const auto two = filtered(iw, ih, type, in,
                    [&](CORAREA a) { return OpxFltConvolve(a, &k.row, nullptr) | OpxFltConvolve(a, &k.col, nullptr); });
                for (void* progress : {static_cast<void*>(nullptr), static_cast<void*>(&rec)})
                    EXPECT_EQ(filtered(iw, ih, type, in,
                                  [&](CORAREA a) { return OpxFltConvolveRowColumn(a, &k.row, &k.col, progress); }),
                        two);
            }
}

TEST(OpxFltConvolve, RowColumnPassKeepsTheAoiRule)
{
    // Between two passes the pixels outside an AOI keep their values, so the
    // column pass reads them unfiltered; the one-call filter must too.
    std::vector<SHORT> gauss {1, 4, 6, 4, 1};
    const OpxFltKernel row = kernelOf(gauss, 5, 1, 2, 0), col = kernelOf(gauss, 1, 5, 0, 2);
    const auto v = randomValues(20 * 20, 255, 12);
    const POINT tri[] = {{2, 2}, {17, 2}, {2, 17}};
    AOISHAPE s = OpxAoiCreate(tri, 3, AOI_KIND_POLYGON);
    ASSERT_NE(s, nullptr);
    std::vector<double> results[2];
    // Round 0 makes two separate calls and round 1 the combined call, each on a fresh image with
    // the same pixels and the same AOI.
    for (int once = 0; once < 2; ++once) {
        const CORIMG img = make(IMC_GRAY, 20, 20, v);
        OpxAoiSetImageAoi(img, s);
        {
            Area a(img);
            // Joining the two codes with | gives 0 only if both calls returned 0, so a failure of
            // either stops the test.
            ASSERT_EQ(once ? OpxFltConvolveRowColumn(a, &row, &col, nullptr)
                           : OpxFltConvolve(a, &row, nullptr) | OpxFltConvolve(a, &col, nullptr),
                0);
        }
        results[once] = read(img);
        // The image gives up the shape before it is freed. The shape itself serves both rounds and
        // is freed once, after the loop.
        OpxAoiSetImageAoi(img, nullptr);
        CorImgFree(img);
    }
    EXPECT_EQ(results[1], results[0]);
    // Guards against an empty agreement: two filters that did nothing would also give equal
    // results.
    EXPECT_NE(results[1], v);
    OpxAoiFree(s);
}

TEST(OpxFltConvolve, RowColumnPassRefusesBadKernelsAndReadOnlyAreas)
{
    std::vector<SHORT> kv {1, 2, 1};
    const OpxFltKernel good = kernelOf(kv, 3, 1, 1, 0), col = kernelOf(kv, 1, 3, 0, 1);
    OpxFltKernel bad = good;
    // A width of 3 allows offsets 0 to 2, so 3 is the first one outside the kernel.
    bad.xOffset = 3;
    const auto v = randomValues(6 * 5, 255, 4);
    const CORIMG img = make(IMC_GRAY, 6, 5, v);
    {
        Area a(img);
        EXPECT_EQ(OpxFltConvolveRowColumn(a, nullptr, &col, nullptr), COR_ERR_BAD_PARAMETER);
        EXPECT_EQ(OpxFltConvolveRowColumn(a, &good, nullptr, nullptr), COR_ERR_BAD_PARAMETER);
        EXPECT_EQ(OpxFltConvolveRowColumn(a, &good, &bad, nullptr), COR_ERR_BAD_PARAMETER);
        // A missing area counts as a bad parameter, while an area opened only for reading is
        // reported below as a bad operation.
        EXPECT_EQ(OpxFltConvolveRowColumn(nullptr, &good, &col, nullptr), COR_ERR_BAD_PARAMETER);
    }
    {
        Area r(img, COR_ACCESS_READ);
        // Both kernels are valid here, so the access mode is the only reason to refuse.
        EXPECT_EQ(OpxFltConvolveRowColumn(r, &good, &col, nullptr), COR_ERR_BAD_OPERATION);
    }
    // None of the refused calls may have touched a pixel, so the kernels have to be checked before
    // any writing starts.
    EXPECT_EQ(read(img), v);
    CorImgFree(img);
}

TEST(OpxFltConvolve, PlateauOfTopValueStays)
{
    // 16-bit Gaussian as row then column of the 31-tap weights.
    std::vector<SHORT> w(31);
    // Eight taps from the centre the exponent is -1 and the weight 37; the end taps still weigh 3
    // (100 x exp(-3.52)) against 100 in the middle.
    for (int i = 0; i < 31; ++i)
        w[size_t(i)] = SHORT(std::lround(100 * std::exp(-std::pow(2.0 * std::abs(i - 15) / 16, 2))));
    OpxFltKernel row = kernelOf(w, 31, 1, 15, 0), col = kernelOf(w, 1, 31, 0, 15);
    for (int type : kIntegerTypes) {
        // On a flat image the weighted sum is S x top for a weight sum S, so dividing must return
        // exactly top. A division slightly too low would give top - 1, and an overflow would wrap
        // to a small value.
        const auto out = filtered(40, 37, type, constant(40 * 37, topOf(type)),
            [&](CORAREA a) { return OpxFltConvolve(a, &row, nullptr) | OpxFltConvolve(a, &col, nullptr); });
        EXPECT_EQ(out, constant(40 * 37, topOf(type))) << type;
    }
}

TEST(OpxFltConvolve, StrengthBoostAndColourChannels)
{
    std::vector<SHORT> w {1, 1, 1};
    OpxFltKernel k = kernelOf(w, 3, 1, 1, 0);
    k.strengthScale = 50; // half way between the pixel and the mean
    // The boost joins the mean before the blend: the first pixel of channel 0 gives (20 + 10 + 30)
    // / 2 = 30, while adding it after the blend would give 25 + 10 = 35.
    k.boost = 10;
    // The values are three interleaved RGB pixels, so channel c of pixel x sits at x * 3 + c. The
    // edge repeats: the first window of channel 0 is 30, 30, 0 with mean 20. Mixing channels would
    // spoil these numbers.
    const auto out = filtered(
        3, 1, IMC_RGB, {30, 0, 90, 0, 0, 0, 0, 30, 0}, [&](CORAREA a) { return OpxFltConvolve(a, &k, nullptr); });
    // Channel 0: 30,0,0 -> means 20,10,0 (+10) -> 30,20,10, blended with
    // 30,0,0 -> 30,10,5.
    EXPECT_EQ(out[0], 30);
    EXPECT_EQ(out[3], 10);
    EXPECT_EQ(out[6], 5);
    // Channel 2: 90,0,0 -> means 60,30,0 (+10) -> 70,40,10; blended 80,20,5.
    EXPECT_EQ(out[2], 80);
    EXPECT_EQ(out[5], 20);
    EXPECT_EQ(out[8], 5);
}

TEST(OpxFltConvolve, RefusesBadKernelsAndReadOnlyAreas)
{
    const CORIMG img = make(IMC_GRAY, 4, 4, constant(16, 9));
    std::vector<SHORT> w {1, 2, 1};
    // Anchor 3 lies just past the three taps; apart from that the kernel equals the good one.
    OpxFltKernel bad = kernelOf(w, 3, 1, 3, 0);
    OpxFltKernel good = kernelOf(w, 3, 1, 1, 0);
    {
        Area a(img);
        EXPECT_EQ(OpxFltConvolve(a, nullptr, nullptr), COR_ERR_BAD_PARAMETER);
        EXPECT_EQ(OpxFltConvolve(a, &bad, nullptr), COR_ERR_BAD_PARAMETER);
        EXPECT_EQ(OpxFltConvolve(nullptr, &good, nullptr), COR_ERR_BAD_PARAMETER);
        // A window of size 0 has no mean, and a threshold cannot be negative.
        EXPECT_EQ(OpxFltLoPass(a, 0, 100, nullptr), COR_ERR_BAD_PARAMETER);
        EXPECT_EQ(OpxFltMedian(a, 3, -1.0, nullptr), COR_ERR_BAD_PARAMETER);
    }
    {
        Area r(img, COR_ACCESS_READ);
        EXPECT_EQ(OpxFltConvolve(r, &good, nullptr), COR_ERR_BAD_OPERATION);
    }
    CorImgFree(img);
}

TEST(OpxFltLoPass, MeanAndHighPassOfAStep)
{
    const std::vector<double> step {0, 0, 0, 90, 90, 90};
    // The image is one row high, so the repeated rows above and below do not alter the mean. At x
    // = 2 the window 0, 0, 90 gives 30, and at x = 3 the window 0, 90, 90 gives 60.
    const auto lo = filtered(6, 1, IMC_GRAY, step, [](CORAREA a) { return OpxFltLoPass(a, 3, 100, nullptr); });
    EXPECT_EQ(lo, (std::vector<double> {0, 0, 30, 60, 90, 90}));
    // At x = 2 the formula gives 0 + (0 - 30) = -30, which is kept at 0; at x = 3 it gives 90 +
    // (90 - 60) = 120.
    const auto hi = filtered(6, 1, IMC_GRAY, step, [](CORAREA a) { return OpxFltHiPass(a, 3, 100, nullptr); });
    // Pixel + (pixel - mean): the step overshoots on both sides.
    EXPECT_EQ(hi, (std::vector<double> {0, 0, 0, 120, 90, 90}));
}

TEST(OpxFltMedian, RemovesAnOutlierAndKeepsAStep)
{
    for (int type : {IMC_GRAY, IMC_GRAY16, IMC_FLOAT}) {
        SCOPED_TRACE(type);
        std::vector<double> v = constant(25, 10);
        // The centre pixel. A 3 x 3 window holds it at most once among nine values, so it can
        // never be the fifth smallest.
        v[12] = 200;
        EXPECT_EQ(
            filtered(5, 5, type, v, [](CORAREA a) { return OpxFltMedian(a, 3, 0.0, nullptr); }), constant(25, 10));
        std::vector<double> step(25);
        // A vertical edge between columns 1 and 2. A pixel beside it has six of its nine window
        // values on its own side, so the median returns its own level.
        for (int i = 0; i < 25; ++i)
            step[size_t(i)] = (i % 5) >= 2 ? 100 : 20;
        EXPECT_EQ(filtered(5, 5, type, step, [](CORAREA a) { return OpxFltMedian(a, 3, 0.0, nullptr); }), step);
    }
}

TEST(OpxFltMedian, HistogramPathMatchesSorting)
{
    // Every size and rank through the sliding histogram against sorting
    // each window.
    for (int type : kIntegerTypes)
        for (int size : {1, 2, 3, 4, 5, 9})
            for (double rank : {0.0, 25.0, 50.0, 100.0})
                for (auto wh : {std::pair {23, 6}, {1, 1}, {2, 2}, {3, 1}, {1, 3}, {2, 5}}) {
                    const int w = wh.first, h = wh.second;
                    SCOPED_TRACE(
                        testing::Message() << type << " size " << size << " rank " << rank << " " << w << "x" << h);
                    const auto in = randomValues(size_t(w * h), topOf(type), unsigned(size));
                    const auto out
                        = filtered(w, h, type, in, [&](CORAREA a) { return OpxFltRank(a, size, 0.0, rank, nullptr); });
                    // Turns the percentage into an index in the sorted window, rounding halves up:
                    // rank 50 of 9 values gives index 4, the median. Of 4 values it gives 1.5 and
                    // so index 2, the upper of the two middle ones. Ranks 0 and 100 give the
                    // minimum and the maximum.
                    const int n = size * size, k = std::clamp(int(std::floor(rank / 100 * (n - 1) + 0.5)), 0, n - 1);
                    std::vector<double> ref(in.size());
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            // An even window reaches one pixel further left and up than right and
                            // down: size 4 covers offsets -2 to +1. Repeated edge pixels count
                            // once for each place they fill, so near a border they weigh more in
                            // the ranking.
                            std::vector<double> win;
                            for (int j = 0; j < size; ++j)
                                for (int i = 0; i < size; ++i)
                                    win.push_back(in[size_t(std::clamp(y + j - size / 2, 0, h - 1) * w
                                        + std::clamp(x + i - size / 2, 0, w - 1))]);
                            std::sort(win.begin(), win.end());
                            ref[size_t(y * w + x)] = win[size_t(k)];
                        }
                    EXPECT_EQ(out, ref);
                }
}

TEST(OpxFltMedian, LargeWindowsOfDeepSamplesMatchSorting)
{
    // Large windows over 12- and 16-bit samples keep histograms of the
    // window's columns in strips; windows wider and taller than the image,
    // even sizes, strips of several columns and values clustered in one
    // narrow range (every level of the histograms in play) must all agree
    // with sorting each window.
    struct Case {
        // One comparison: type, image size, window size and rank in percent. With narrow set, the
        // samples are squeezed into a small range.
        int type, w, h, size;
        double rank;
        bool narrow;
    };
    const Case cases[] = {{IMC_GRAY16, 150, 9, 15, 50, false}, {IMC_GRAY16, 7, 40, 31, 50, false},
        {IMC_GRAY16, 3, 2, 31, 100, false}, {IMC_GRAY12, 90, 11, 16, 25, false}, {IMC_GRAY16, 121, 6, 6, 0, true},
        {IMC_GRAY16, 70, 70, 11, 50, true}, {IMC_RGB48, 33, 5, 7, 70, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.type << " " << c.w << "x" << c.h << " size " << c.size << " rank " << c.rank);
        const int n = channelsOf(c.type);
        auto in = randomValues(size_t(c.w * c.h * n), topOf(c.type), unsigned(c.size + c.w));
        // Samples become 30000 to 30039. With only forty distinct values, equal samples are common
        // and the right answer depends on small differences.
        if (c.narrow)
            for (double& v : in)
                v = 30000 + std::fmod(v, 40);
        const auto out
            = filtered(c.w, c.h, c.type, in, [&](CORAREA a) { return OpxFltRank(a, c.size, 0.0, c.rank, nullptr); });
        const int cells = c.size * c.size;
        // The same mapping as in the previous test: size 7 at rank 70 gives 0.7 x 48 + 0.5 = 34.1,
        // so index 34 of 49.
        const int k = std::clamp(int(std::floor(c.rank / 100 * (cells - 1) + 0.5)), 0, cells - 1);
        std::vector<double> ref(in.size());
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int ch = 0; ch < n; ++ch) {
                    // Each channel is ranked by itself. Sample ch of a pixel lies at (row * width
                    // + column) * n + ch.
                    std::vector<double> win;
                    for (int j = 0; j < c.size; ++j)
                        for (int i = 0; i < c.size; ++i)
                            win.push_back(in[size_t((std::clamp(y + j - c.size / 2, 0, c.h - 1) * c.w
                                                        + std::clamp(x + i - c.size / 2, 0, c.w - 1))
                                    * n
                                + ch)]);
                    // Only the value at index k is needed, so a partial ordering is enough. It
                    // puts there the value a full sort would and saves time on windows of up to
                    // 961 cells.
                    std::nth_element(win.begin(), win.begin() + k, win.end());
                    ref[size_t((y * c.w + x) * n + ch)] = win[size_t(k)];
                }
        EXPECT_EQ(out, ref);
    }
}

TEST(OpxFltMedian, ThresholdKeepsSmallDifferencesAndPlateauStays)
{
    std::vector<double> v = constant(9, 100);
    v[4] = 110; // 10 of 255: below a threshold of 5 %
    // The threshold is a percentage of the full range: 5 % of 255 is 12.75, more than the
    // difference of 10, so the pixel stays. At 1 % the limit is 2.55 and the median 100 replaces
    // it.
    EXPECT_EQ(filtered(3, 3, IMC_GRAY, v, [](CORAREA a) { return OpxFltMedian(a, 3, 5.0, nullptr); })[4], 110);
    EXPECT_EQ(filtered(3, 3, IMC_GRAY, v, [](CORAREA a) { return OpxFltMedian(a, 3, 1.0, nullptr); })[4], 100);
    // 65535 is the last possible 16-bit value, so the search for the rank must be able to reach
    // the very end of the range.
    EXPECT_EQ(
        filtered(9, 9, IMC_GRAY16, constant(81, 65535), [](CORAREA a) { return OpxFltMedian(a, 7, 0.0, nullptr); }),
        constant(81, 65535));
}

TEST(OpxFltEdges, SobelRobertsPhaseOfAVerticalStep)
{
    std::vector<double> step(16);
    for (int i = 0; i < 16; ++i)
        step[size_t(i)] = (i % 4) >= 2 ? 200 : 0;
    const auto sobel = filtered(4, 4, IMC_GRAY, step, [](CORAREA a) { return OpxFltSobel(a, nullptr); });
    // |gx| = 4 * 200 at the two columns beside the step, / 4.
    EXPECT_EQ(sobel[1], 200);
    EXPECT_EQ(sobel[2], 200);
    // The outermost columns compare an edge pixel, repeated outwards, with a neighbour of the same
    // level, so there is no gradient.
    EXPECT_EQ(sobel[0], 0);
    EXPECT_EQ(sobel[3], 0);
    // The pixel at x = 1 is compared with x = 2. Both diagonal differences are 200 in size, giving
    // about 283 before the limit.
    const auto roberts = filtered(4, 4, IMC_GRAY, step, [](CORAREA a) { return OpxFltRoberts(a, nullptr); });
    EXPECT_EQ(roberts[1], 255); // 200 * sqrt 2, kept within the range
    EXPECT_EQ(roberts[0], 0);
    const auto phase = filtered(4, 4, IMC_GRAY, step, [](CORAREA a) { return OpxFltPhase(a, nullptr); });
    EXPECT_EQ(phase[1], 0); // gradient along +x: angle 0
    std::vector<double> down(16);
    for (int i = 0; i < 16; ++i)
        down[size_t(i)] = (i / 4) >= 2 ? 200 : 0;
    const auto phaseDown = filtered(4, 4, IMC_GRAY, down, [](CORAREA a) { return OpxFltPhase(a, nullptr); });
    // A quarter of 255 is 63.75, rounded to 64. Index 4 is the first pixel of row 1, directly
    // above the step.
    EXPECT_EQ(phaseDown[4], 64); // +y (downwards): a quarter turn of 255
}

TEST(OpxFltVariance, FlatIsZeroAndEdgeIsHigh)
{
    EXPECT_EQ(filtered(5, 5, IMC_GRAY, constant(25, 77), [](CORAREA a) { return OpxFltVariance(a, 3, 3, nullptr); }),
        constant(25, 0));
    std::vector<double> step(9, 0);
    // The right-hand column of the 3 x 3 image.
    step[2] = step[5] = step[8] = 90;
    // The window's mean is 30 and its variance (3 x 3600 + 6 x 900) / 9 = 1800, so sd is about
    // 42.4. The expected output is twice that, rounded: 85.
    const auto v = filtered(3, 3, IMC_GRAY, step, [](CORAREA a) { return OpxFltVariance(a, 3, 3, nullptr); });
    // The centre's window holds three 90s of nine: sd = 90 * sqrt(2) / 3.
    EXPECT_EQ(v[4], std::floor(2 * 90 * std::sqrt(2.0) / 3 + 0.5));
}

TEST(OpxFltLocHistEq, SpreadsANarrowRangeAndKeepsFlatAreasInRange)
{
    std::vector<double> ramp(64 * 8);
    // The integer division makes 16 levels, 100 to 115, each four pixels wide, so the input spans
    // 15. The result must span more than that.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            ramp[size_t(y * 64 + x)] = 100 + x / 4;
    // Methods 1 to 6 are accepted; 7 is refused further down.
    for (int method = 1; method <= 6; ++method) {
        SCOPED_TRACE(method);
        const auto out = filtered(
            64, 8, IMC_GRAY, ramp, [&](CORAREA a) { return OpxFltLocHistEq(a, 64, 64, 1.5, method, nullptr); });
        const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
        EXPECT_GT(*hi - *lo, 15) << "the 16 levels are spread";
        // Checks the first row only. Equal neighbours are allowed, so levels may merge but must
        // not swap.
        EXPECT_TRUE(std::is_sorted(out.begin(), out.begin() + 64)) << "order is kept";
    }
    const CORIMG img = make(IMC_GRAY, 4, 4, constant(16, 1));
    Area a(img);
    EXPECT_EQ(OpxFltLocHistEq(a, 0, 5, 1.5, 1, nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(OpxFltLocHistEq(a, 30, 5, 1.5, 7, nullptr), COR_ERR_BAD_PARAMETER);
}

TEST(OpxFltProgress, StepsAreReportedAndCancelLeavesTheAreaAlone)
{
    // Static variables can be used by the callback without a capture, which keeps it convertible
    // to a plain function pointer.
    static int steps, begun, ended;
    static bool cancel;
    // Statics keep their values between runs of the test in one process, so they are reset here
    // and not just initialised.
    steps = begun = ended = 0;
    cancel = false;
    // Code 0 comes at the start, 1 at the end and 4 at each step. Only the answer to a step asks
    // for cancelling, by being nonzero.
    auto cb = [](int code, LPARAM, LPARAM, LPARAM) -> int {
        if (code == 0)
            ++begun;
        if (code == 1)
            ++ended;
        if (code == 4)
            ++steps;
        return (code == 4 && cancel) ? 1 : 0;
    };
    OPXPROGRESS rec {cb, "smoothing"};
    const std::vector<double> v = randomValues(300 * 300, 255, 3);
    auto out = filtered(300, 300, IMC_GRAY, v, [&](CORAREA a) { return OpxFltMedian(a, 5, 0.0, &rec); });
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_GT(steps, 1);
    cancel = true;
    const CORIMG img = make(IMC_GRAY, 300, 300, v);
    {
        Area a(img);
        EXPECT_EQ(OpxFltMedian(a, 5, 0.0, &rec), COR_ERR_CANCELLED);
    }
    // A cancelled filter must leave the image as it was, so finished bands may not reach it before
    // the run can no longer be cancelled.
    EXPECT_EQ(read(img), v);
    CorImgFree(img);
}

TEST(OpxFltAoi, OnlyCoveredPixelsChange)
{
    // A polygon AOI (a triangle) on a noisy image: the low pass changes
    // pixels inside it and none outside.
    const auto v = randomValues(20 * 20, 255, 11);
    const CORIMG img = make(IMC_GRAY, 20, 20, v);
    const POINT tri[] = {{2, 2}, {17, 2}, {2, 17}};
    AOISHAPE s = OpxAoiCreate(tri, 3, AOI_KIND_POLYGON);
    ASSERT_NE(s, nullptr);
    OpxAoiSetImageAoi(img, s);
    {
        Area a(img);
        ASSERT_EQ(OpxFltLoPass(a, 5, 100, nullptr), 0);
    }
    const auto out = read(img);
    int changedInside = 0;
    std::vector<OPXAOI_RUN> runs(AOI_MAX_ROW_RUNS);
    for (int y = 0; y < 20; ++y) {
        // The low 16 bits of the result hold the number of runs in the row. The buffer has room
        // for the most runs a row can have.
        const int n = int(OpxAoiGetRowRuns(s, runs.data(), y) & 0xFFFF);
        for (int x = 0; x < 20; ++x) {
            bool in = false;
            // Runs include both end columns, so first and last themselves count as covered.
            for (int i = 0; i < n; ++i)
                in = in || (x >= runs[size_t(i)].first && x <= runs[size_t(i)].last);
            const size_t k = size_t(y * 20 + x);
            if (!in)
                EXPECT_EQ(out[k], v[k]) << x << "," << y;
            else
                changedInside += out[k] != v[k];
        }
    }
    // The legs are 15 pixels long, an area of about 112. Asking for just over 50 leaves room for
    // pixels whose rounded mean happens to equal their old value.
    EXPECT_GT(changedInside, 50);
    OpxAoiSetImageAoi(img, nullptr);
    OpxAoiFree(s);
    CorImgFree(img);
}

TEST(OpxFltThreads, ResultDoesNotDependOnTheSplit)
{
    // A tall image is cut into many bands; a one-row-at-a-time run of the
    // same filter on the image's rows must agree (the filters are pure per
    // row, so compare against each row filtered alone within its context).
    const int w = 37, h = 700;
    const auto v = randomValues(size_t(w * h), 65535, 9);
    const auto whole = filtered(w, h, IMC_GRAY16, v, [](CORAREA a) { return OpxFltMedian(a, 5, 0.0, nullptr); });
    // The same image, filtered through areas of 70 rows with their margins.
    const CORIMG img = make(IMC_GRAY16, w, h, v);
    std::vector<double> pieces(v.size());
    for (int y0 = 0; y0 < h; y0 += 70) {
        // Each piece starts from the unfiltered image, so its margins never hold results of the
        // piece before it.
        const CORIMG copy = make(IMC_GRAY16, w, h, v);
        // The rectangle includes its last row and column. A 5 x 5 median reads two rows either
        // way, so the 70 wanted rows y0 to y0 + 69 get a margin from y0 - 2 to y0 + 71, cut at the
        // image's ends.
        RECT r {0, std::max(0, y0 - 2), w - 1, std::min(h - 1, y0 + 71)};
        {
            Area a(copy, COR_ACCESS_READWRITE, &r);
            ASSERT_EQ(OpxFltMedian(a, 5, 0.0, nullptr), 0);
        }
        const auto part = read(copy);
        // Only the 70 inner rows are kept. Margin rows were filtered near the area's border and
        // may differ from the whole-image result.
        std::copy(part.begin() + y0 * w, part.begin() + std::min(h, y0 + 70) * w, pieces.begin() + y0 * w);
        CorImgFree(copy);
    }
    EXPECT_EQ(whole, pieces);
    CorImgFree(img);
}

TEST(OpxFltThreads, OneThreadAndManyGiveTheSamePixels)
{
    // The filters run their bands on the image libraries' shared pool; the
    // pixels must not depend on how many threads took the bands.
    const int square[] = {OPXFLT_ELEM_3x1ROW, OPXFLT_ELEM_1x3COLUMN};
    std::vector<SHORT> kv {1, 3, 0, 3, 1, 2, 5, 9, 5, 2, 0, 7, 20, 7, 0, 2, 5, 9, 5, 2, 1, 3, 0, 3, -4};
    // The 5 x 5 kernel uses all 25 weights, while the row kernel takes just the first 13 of the
    // same vector. Both are lopsided, so mirrored or shifted taps would show.
    const OpxFltKernel k2 = kernelOf(kv, 5, 5, 1, 3), row = kernelOf(kv, 13, 1, 6, 0);
    for (int type : {IMC_GRAY, IMC_GRAY16, IMC_FLOAT})
        for (int op = 0; op < 6; ++op) {
            SCOPED_TRACE(testing::Message() << type << " op " << op);
            const int w = 61, h = 530;
            const auto v = randomValues(size_t(w * h), type == IMC_GRAY ? 255 : 4095, unsigned(op + 3));
            // Sets the thread count before filtering. Both runs share the input v, so the count is
            // the only difference between them.
            auto run = [&](int threads) {
                vtimg::setPoolThreads(threads);
                return filtered(w, h, type, v, [&](CORAREA a) {
                    return op == 0 ? OpxFltMedian(a, 3, 0.0, nullptr)
                        : op == 1  ? OpxFltMedian(a, 7, 0.0, nullptr)
                        : op == 2  ? OpxFltErode(a, square, 2, nullptr)
                        : op == 3  ? OpxFltConvolve(a, &k2, nullptr)
                        : op == 4  ? OpxFltConvolve(a, &row, nullptr)
                                   : OpxFltVariance(a, 5, 3, nullptr);
                });
            };
            const auto one = run(1);
            const auto many = run(6);
            // The thread count belongs to the shared pool and outlives this test, so it is set
            // back to 0 before the check.
            vtimg::setPoolThreads(0);
            // Float results are compared exactly too, so the order of additions for a pixel must
            // not depend on how the bands were shared out.
            EXPECT_EQ(one, many);
        }
}

TEST(OpxFltThreads, InPlaceAndCopyingPassesAgree)
{
    // Without a progress callback the 3 x 3 median, the 3 x 3 square and
    // single-precision convolutions run in place on the image's rows, band
    // by band; with one they work on a copy.  Both must give the same pixels, at band edges too.
    static auto never = [](int, LPARAM, LPARAM, LPARAM) -> int { return 0; };
    OPXPROGRESS rec {never, "x"};
    const int square[] = {OPXFLT_ELEM_3x1ROW, OPXFLT_ELEM_1x3COLUMN};
    for (int type : {IMC_GRAY, IMC_GRAY16, IMC_FLOAT})
        for (auto wh : {std::pair {37, 700}, {1, 9}, {2, 2}, {5, 1}}) {
            const int w = wh.first, h = wh.second;
            SCOPED_TRACE(testing::Message() << type << " " << w << "x" << h);
            const auto v = randomValues(size_t(w * h), 255, unsigned(w + h));
            std::vector<SHORT> kv {1, 3, 0, 3, 1, 2, 5, 9, 5, 2, 0, 7, 20, 7, 0, 2, 5, 9, 5, 2, 1, 3, 0, 3, -4};
            // Anchor 20 of 25 taps reads 20 rows above the pixel and 4 below. An in-place pass
            // moving downwards has already overwritten those upper rows, so it must keep their old
            // values, across band edges as well.
            OpxFltKernel k2 = kernelOf(kv, 5, 5, 1, 3), column = kernelOf(kv, 1, 25, 0, 20);
            for (int op = 0; op < 5; ++op) {
                auto run = [&](void* progress) {
                    return filtered(w, h, type, v, [&](CORAREA a) {
                        return op == 0 ? OpxFltMedian(a, 3, 0.0, progress)
                            : op == 1  ? OpxFltErode(a, square, 2, progress)
                            : op == 2  ? OpxFltDilate(a, square, 2, progress)
                            : op == 3  ? OpxFltConvolve(a, &k2, progress)
                                       : OpxFltConvolve(a, &column, progress);
                    });
                };
                EXPECT_EQ(run(nullptr), run(&rec)) << op;
            }
            // The fused square equals a row pass followed by a column pass.
            const int row = OPXFLT_ELEM_3x1ROW, col = OPXFLT_ELEM_1x3COLUMN;
            // The extreme of a 3 x 3 window equals the extreme over three rows of each row's own
            // extreme. No rounding is involved, so the comparison can be exact.
            EXPECT_EQ(filtered(w, h, type, v, [&](CORAREA a) { return OpxFltErode(a, square, 2, nullptr); }),
                filtered(w, h, type, v,
                    [&](CORAREA a) { return OpxFltErode(a, &row, 1, nullptr) | OpxFltErode(a, &col, 1, nullptr); }));
        }
}
