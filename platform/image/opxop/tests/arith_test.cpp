// Arithmetic and logic of OPXOP32 on small images whose results are known by
// construction: saturation at both ends of every integer type, per-channel
// values, masks of an area of interest, one thread against many, refusals.
#include "fixtures.h"
#include "opxop.h"
#include "vtimg/progress.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>

#include <cmath>

using fixture::Area;
using fixture::Image;

namespace {

// One row of a table-driven test. `a` holds the target's samples before the call and `b` the
// second operand's, left empty in the one-operand table; `value` is the number handed to the
// operation. `op` is one of the OPA codes, and its meaning for `value` differs: an offset for add
// and subtract, a factor for multiply and divide.
struct Case {
    const char* name;
    int type;
    int op;
    std::vector<double> a, b;
    double value;
    // Its length sets how many samples the loops compare, so it must not exceed the three pixels
    // of the images.
    std::vector<double> expected;
};

TEST(OpxOpImageEx, ArithmeticSaturatesAtBothEndsOfEachType)
{
    // The offset joins before the clamp: 200 - 0 + 128 = 328 gives 255, and 10 - 20 + 128 = 118 is
    // not stopped at 0 on the way. Division by a zero pixel gives the top of an integer type when
    // the numerator is positive (9 / 0 gives 255) and 0 for 0 / 0, while float gives 0 even for 1
    // / 0. The 12-bit rows clamp at 4095, not at the limit of their 16-bit storage.
    const std::vector<Case> cases = {
        {"8-bit add saturates", IMC_GRAY, OPA_ADD, {200, 10, 0}, {100, 20, 0}, 0, {255, 30, 0}},
        {"8-bit subtract stops at 0", IMC_GRAY, OPA_SUB, {50, 100, 7}, {100, 40, 7}, 0, {0, 60, 0}},
        {"8-bit add with offset", IMC_GRAY, OPA_ADD, {1, 2, 252}, {1, 1, 1}, 3, {5, 6, 255}},
        {"8-bit subtract with offset", IMC_GRAY, OPA_SUB, {10, 0, 200}, {20, 0, 0}, 128, {118, 128, 255}},
        {"difference is absolute", IMC_GRAY, OPA_DIFF, {10, 200, 5}, {30, 100, 5}, 0, {20, 100, 0}},
        {"multiply by factor", IMC_GRAY, OPA_MULT, {2, 20, 100}, {3, 20, 0}, 0.5, {3, 200, 0}},
        {"divide by factor, by zero", IMC_GRAY, OPA_DIV, {10, 9, 0}, {4, 0, 0}, 10, {25, 255, 0}},
        {"average rounds half up", IMC_GRAY, OPA_AVG, {1, 10, 255}, {2, 20, 255}, 0, {2, 15, 255}},
        {"maximum", IMC_GRAY, OPA_MAX, {1, 30, 7}, {2, 20, 7}, 0, {2, 30, 7}},
        {"minimum", IMC_GRAY, OPA_MIN, {1, 30, 7}, {2, 20, 7}, 0, {1, 20, 7}},
        {"set", IMC_GRAY, OPA_SET, {1, 30, 7}, {2, 20, 9}, 0, {2, 20, 9}},
        {"accumulate", IMC_GRAY, OPA_ACC, {250, 3, 0}, {10, 4, 0}, 0, {255, 7, 0}},
        {"12-bit add stops at 4095", IMC_GRAY12, OPA_ADD, {4000, 1, 0}, {200, 2, 0}, 0, {4095, 3, 0}},
        {"16-bit add stops at 65535", IMC_GRAY16, OPA_ADD, {65000, 1, 0}, {1000, 2, 0}, 0, {65535, 3, 0}},
        {"16-bit subtract", IMC_GRAY16, OPA_SUB, {5, 60000, 0}, {6, 1, 0}, 0, {0, 59999, 0}},
        {"16-bit multiply", IMC_GRAY16, OPA_MULT, {300, 2, 0}, {300, 3, 9}, 1, {65535, 6, 0}},
        {"float is not clamped", IMC_FLOAT, OPA_SUB, {1.5f, 0, 0}, {4, -2, 0}, 0.25, {-2.25, 2.25, 0.25}},
        {"float divide by zero", IMC_FLOAT, OPA_DIV, {1, 3, 0}, {0, 2, 0}, 1, {0, 1.5, 0}},
        {"bilevel add", IMC_BILEVEL, OPA_ADD, {1, 0, 1}, {1, 0, 0}, 0, {1, 0, 1}},
        {"bilevel subtract", IMC_BILEVEL, OPA_SUB, {1, 0, 1}, {1, 1, 0}, 0, {0, 0, 1}},
        {"palette as grey", IMC_PALETTE, OPA_ADD, {200, 1, 2}, {100, 1, 2}, 0, {255, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is overwritten in place, so each case builds its own pair of images.
        Image a(c.type, 3, 1, c.a), b(c.type, 3, 1, c.b);
        {
            // The inner block ends the lifetime of both areas before the image is read back below.
            Area ta(a, COR_ACCESS_READWRITE), sa(b, COR_ACCESS_READ);
            const double v[3] = {c.value, c.value, c.value};
            ASSERT_EQ(OpxOpImageEx(ta, sa, v, c.op, nullptr), 0);
        }
        const auto got = fixture::read(a);
        // The tolerance only matters for float; integer samples are whole numbers, so a difference
        // of 1 still fails.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-6) << i;
    }
}

TEST(OpxOpImageEx, ColourTakesOneValuePerChannel)
{
    // The same numbers serve the three depths because no result reaches 255. Each channel has its
    // own offset: the first pixel gives 10 - 1 + 100 = 109, 20 - 2 + 0 = 18 and 30 - 3 + 2 = 29.
    // Were the first offset used for all channels, the second sample would be 118.
    for (int type : {IMC_RGB, IMC_RGB36, IMC_RGB48}) {
        SCOPED_TRACE(type);
        Image a(type, 2, 1, {10, 20, 30, 40, 50, 60}), b(type, 2, 1, {1, 2, 3, 4, 5, 6});
        {
            Area ta(a, COR_ACCESS_READWRITE), sa(b, COR_ACCESS_READ);
            const double v[3] = {100, 0, 2};
            ASSERT_EQ(OpxOpImageEx(ta, sa, v, OPA_SUB, nullptr), 0);
        }
        EXPECT_EQ(fixture::read(a), (std::vector<double> {109, 18, 29, 136, 45, 56}));
    }
}

TEST(OpxOpImageEx, AccumulatesEightBitIntoDeepTypes)
{
    // The clamp is that of the target's type, not of the 8-bit operand: 4000 + 200 stops at 4095,
    // while 10 + 255 = 265 passes beyond 255 untouched.
    Image deep(IMC_GRAY12, 3, 1, {4000, 10, 0}), small(IMC_GRAY, 3, 1, {200, 255, 0});
    {
        Area ta(deep, COR_ACCESS_READWRITE), sa(small, COR_ACCESS_READ);
        ASSERT_EQ(OpxOpImageEx(ta, sa, nullptr, OPA_ACC, nullptr), 0);
        // Only accumulation mixes types.
        EXPECT_EQ(OpxOpImageEx(ta, sa, nullptr, OPA_ADD, nullptr), COR_ERR_BAD_TYPE);
    }
    // This read also covers the refused add: had it run after the accumulation, the middle sample
    // would be 520 instead of 265.
    EXPECT_EQ(fixture::read(deep), (std::vector<double> {4095, 265, 0}));

    // The colour pair follows the same rule per channel: 65500 + 100 stops at 65535, and the small
    // sums 1 + 2 and 2 + 3 show that the channels stay in order.
    Image rgb48(IMC_RGB48, 1, 1, {65500, 1, 2}), rgb(IMC_RGB, 1, 1, {100, 2, 3});
    {
        Area ta(rgb48, COR_ACCESS_READWRITE), sa(rgb, COR_ACCESS_READ);
        ASSERT_EQ(OpxOpImageEx(ta, sa, nullptr, OPA_ACC, nullptr), 0);
    }
    EXPECT_EQ(fixture::read(rgb48), (std::vector<double> {65535, 3, 5}));
}

TEST(OpxOpApply, NumbersAndOneOperandFunctions)
{
    // On integer types the curves are scaled so that the top value maps to itself: the square of
    // 128 is 128 x 128 / 255 = 64.25, so 64, and the root of 64 is sqrt(64 x 255) = 127.7, so 128.
    // Float is not scaled: the root of 16 is 4, a negative input gives 0, and so does the
    // reciprocal of 0, where 8-bit gives 255. Every type here has one channel, as the call below
    // passes the address of a single double; a colour case would need an array of three.
    const std::vector<Case> cases = {
        {"add", IMC_GRAY, OPA_ADD, {200, 0, 5}, {}, 100, {255, 100, 105}},
        {"subtract", IMC_GRAY, OPA_SUB, {50, 150, 0}, {}, 100, {0, 50, 0}},
        {"difference", IMC_GRAY, OPA_DIFF, {50, 150, 100}, {}, 100, {50, 50, 0}},
        {"multiply rounds", IMC_GRAY, OPA_MULT, {3, 100, 255}, {}, 0.5, {2, 50, 128}},
        {"multiply by 0 clears", IMC_GRAY16, OPA_MULT, {3, 100, 65535}, {}, 0, {0, 0, 0}},
        {"divide", IMC_GRAY, OPA_DIV, {9, 100, 255}, {}, 2, {5, 50, 128}},
        {"set", IMC_GRAY12, OPA_SET, {9, 100, 255}, {}, 4095, {4095, 4095, 4095}},
        {"reciprocal", IMC_GRAY, OPA_INV, {5, 1, 0}, {}, 5, {1, 5, 255}},
        {"square maps the range", IMC_GRAY, OPA_X2, {255, 0, 128}, {}, 0, {255, 0, 64}},
        {"square root", IMC_GRAY, OPA_SQR, {255, 0, 64}, {}, 0, {255, 0, 128}},
        {"logarithm ends", IMC_GRAY16, OPA_LOG, {65535, 0, 1}, {}, 0, {65535, 0, 4096}},
        {"exponential ends", IMC_GRAY, OPA_EXP, {255, 0, 128}, {}, 0, {255, 0, 15}},
        {"power", IMC_GRAY, OPA_X2Y, {255, 0, 51}, {}, 3, {255, 0, 2}},
        {"float square root", IMC_FLOAT, OPA_SQR, {16, -4, 2.25}, {}, 0, {4, 0, 1.5}},
        {"float reciprocal", IMC_FLOAT, OPA_INV, {4, 0, -2}, {}, 1, {0.25, 0, -0.5}},
        {"float add", IMC_FLOAT, OPA_ADD, {4, 0, -2}, {}, 0.5, {4.5, 0.5, -1.5}},
        {"bilevel set", IMC_BILEVEL, OPA_SET, {0, 1, 0}, {}, 1, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image a(c.type, 3, 1, c.a);
        {
            Area ta(a, COR_ACCESS_READWRITE);
            ASSERT_EQ(OpxOpApply(ta, &c.value, c.op, nullptr), 0); // one value: a grey area reads no more
        }
        const auto got = fixture::read(a);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-6) << i;
    }
}

// Scaling by a number, over every sample value of 8-bit and 16-bit grey and
// colour, beside the definition: the product rounded half up, saturated.
// Factors of few binary digits and others, up to where every value
// saturates, and division.
TEST(OpxOpApply, ScalingEveryValueRoundsHalfUpAndSaturates)
{
    struct Scale {
        int op;
        double value;
    };
    // The extremes each pin one rule: 1e-9 rounds every sample to 0, 70000 saturates every sample
    // except 0 even in 16 bits, and -2 must give 0 rather than wrap around.
    const std::vector<Scale> scales = {{OPA_MULT, 0.5}, {OPA_MULT, 0.25}, {OPA_MULT, 1.5}, {OPA_MULT, 3},
        {OPA_MULT, 0.3}, {OPA_MULT, 2.0 / 3}, {OPA_MULT, 1.0 / 255}, {OPA_MULT, 0}, {OPA_MULT, 1e-9}, {OPA_MULT, 200},
        {OPA_MULT, 70000}, {OPA_MULT, -2}, {OPA_DIV, 2}, {OPA_DIV, 3}, {OPA_DIV, 0.7}};
    for (int type : {IMC_GRAY, IMC_GRAY16, IMC_RGB}) {
        const double top = type == IMC_GRAY16 ? 65535 : 255;
        const int channels = type == IMC_RGB ? 3 : 1;
        // Every value once, on rows of an odd width.
        const int w = 263, n = int(top) + 1, h = (n + w - 1) / w;
        // The row count is rounded up, so at least n samples exist per channel: 256 values fit one
        // row of 263, and 65536 values take 250 rows (65750 samples). The surplus repeats earlier
        // values.
        std::vector<double> v(size_t(w) * h * size_t(channels));
        // An odd multiplier modulo a power of two visits every value once before repeating: for n
        // = 256 the sequence starts 0, 55, 110. In colour each channel takes every third entry, a
        // step that is odd as well, so each channel still meets all 256 values. Changing the
        // multiplier to an even number would lose values.
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = double((i * 40503u) % size_t(n));
        for (const Scale& sc : scales) {
            SCOPED_TRACE(
                testing::Message() << "type " << type << (sc.op == OPA_MULT ? " times " : " over ") << sc.value);
            Image a(type, w, h, v);
            {
                Area ta(a, COR_ACCESS_READWRITE);
                const double values[3] = {sc.value, sc.value, sc.value}; // colour reads three
                ASSERT_EQ(OpxOpApply(ta, values, sc.op, nullptr), 0);
            }
            const auto got = fixture::read(a);
            // Mismatches are counted and checked once per scale, so a broken kernel reports one
            // number instead of thousands of failures.
            size_t wrong = 0;
            for (size_t i = 0; i < v.size(); ++i) {
                const double x = sc.op == OPA_MULT ? v[i] * sc.value : v[i] / sc.value;
                // The clamp is tested before rounding, and `!(x > 0)` takes zero and negative
                // products together. For 3 x 0.5 = 1.5 the result is floor(2.0) = 2; 200 x 1.5 =
                // 300 gives 255 in 8 bits and 300 in 16.
                const double want = !(x > 0) ? 0 : x >= top ? top : std::floor(x + 0.5);
                wrong += got[i] != want;
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST(OpxOpApply, ColourAreasTakeThreeValues)
{
    // One pixel per row: the three values must start again with the first channel on the second
    // row, giving 251, 252, 253.
    Image a(IMC_RGB, 1, 2, {10, 20, 30, 250, 250, 250});
    {
        Area ta(a, COR_ACCESS_READWRITE);
        const double v[3] = {1, 2, 3};
        ASSERT_EQ(OpxOpApply(ta, v, OPA_ADD, nullptr), 0);
    }
    EXPECT_EQ(fixture::read(a), (std::vector<double> {11, 22, 33, 251, 252, 253}));
}

TEST(OpxOpLogic, ImageAndNumberLogicKeepTheTypesBits)
{
    // Both forms of an operation share one row: `image` is the result of combining `a` with `b`,
    // `number` that of combining `a` with `value`.
    struct L {
        int type, op;
        std::vector<double> a, b;
        double value;
        std::vector<double> image, number;
    };
    // Inversion must stay within the type's bits: NOT of 15 is 240 in 8 bits and 4080 in 12. The
    // 12-bit NAND takes 0xFFFF as its number, and the bits above the twelfth must not reach the
    // result, so 4095 becomes 0. The NOT rows carry nonzero operands to show that these are
    // ignored: 0 still gives 255 with 1 as the second operand.
    const std::vector<L> cases = {
        {IMC_GRAY, OPL_AND, {0xF0, 0xFF, 0}, {0x3C, 0x0F, 0xFF}, 0x0F, {0x30, 0x0F, 0}, {0x00, 0x0F, 0}},
        {IMC_GRAY, OPL_OR, {0xF0, 0, 1}, {0x0F, 0, 2}, 0x01, {0xFF, 0, 3}, {0xF1, 1, 1}},
        {IMC_GRAY, OPL_XOR, {0xFF, 0, 5}, {0x0F, 0, 5}, 0xFF, {0xF0, 0, 0}, {0, 0xFF, 0xFA}},
        {IMC_GRAY, OPL_NOT, {0, 255, 15}, {1, 1, 1}, 0, {255, 0, 240}, {255, 0, 240}},
        {IMC_GRAY12, OPL_NOT, {0, 4095, 15}, {1, 1, 1}, 0, {4095, 0, 4080}, {4095, 0, 4080}},
        {IMC_GRAY12, OPL_NAND, {4095, 0, 15}, {4095, 0, 15}, 0xFFFF, {0, 4095, 4080}, {0, 4095, 4080}},
        {IMC_GRAY16, OPL_NOR, {0, 1, 0xFF00}, {0, 1, 0x00FF}, 0, {65535, 65534, 0}, {65535, 65534, 0x00FF}},
        {IMC_GRAY16, OPL_SET, {0, 1, 2}, {7, 8, 9}, 3, {7, 8, 9}, {3, 3, 3}},
        {IMC_BILEVEL, OPL_XOR, {1, 0, 1}, {1, 1, 0}, 1, {0, 1, 1}, {0, 1, 0}},
        {IMC_BILEVEL, OPL_NOT, {1, 0, 1}, {1, 1, 0}, 1, {0, 1, 0}, {0, 1, 0}},
    };
    for (const L& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " op " << c.op);
        // `n` starts as a second copy of `a`, because the image form overwrites its target and the
        // number form needs the original samples.
        Image a(c.type, 3, 1, c.a), b(c.type, 3, 1, c.b), n(c.type, 3, 1, c.a);
        {
            Area ta(a, COR_ACCESS_READWRITE), sa(b, COR_ACCESS_READ), na(n, COR_ACCESS_READWRITE);
            ASSERT_EQ(OpxOpImage(ta, sa, c.op, nullptr), 0);
            const WORD v[3] = {WORD(c.value), WORD(c.value), WORD(c.value)};
            ASSERT_EQ(OpxOpFill(na, v, c.op, nullptr), 0);
        }
        EXPECT_EQ(fixture::read(a), c.image);
        EXPECT_EQ(fixture::read(n), c.number);
    }
}

TEST(OpxOpLogic, FloatingPointCopiesSetsAndClearsOnly)
{
    // The steps share one image and build on each other: refused calls leave 1.5 and -2, then the
    // samples go to 0, to 7 and to those of `b`. The order matters, since each read expects only
    // the latest step's result.
    Image a(IMC_FLOAT, 2, 1, {1.5, -2}), b(IMC_FLOAT, 2, 1, {3, 4});
    Area ta(a, COR_ACCESS_READWRITE), sa(b, COR_ACCESS_READ);
    EXPECT_EQ(OpxOpImage(ta, sa, OPL_OR, nullptr), COR_ERR_BAD_TYPE);
    const WORD zero[3] = {0, 0, 0}, seven[3] = {7, 7, 7};
    EXPECT_EQ(OpxOpFill(ta, seven, OPL_XOR, nullptr), COR_ERR_BAD_TYPE);
    EXPECT_EQ(fixture::read(a), (std::vector<double> {1.5, -2}));
    // AND is accepted here with the number 0, where its result is 0 whatever the sample's bits.
    ASSERT_EQ(OpxOpFill(ta, zero, OPL_AND, nullptr), 0);
    EXPECT_EQ(fixture::read(a), (std::vector<double> {0, 0}));
    // The number is stored as the float value 7, not as the bit pattern of the integer.
    ASSERT_EQ(OpxOpFill(ta, seven, OPL_SET, nullptr), 0);
    EXPECT_EQ(fixture::read(a), (std::vector<double> {7, 7}));
    ASSERT_EQ(OpxOpImage(ta, sa, OPL_SET, nullptr), 0);
    EXPECT_EQ(fixture::read(a), (std::vector<double> {3, 4}));
}

TEST(OpxOpArea, AnAreaOfInterestLimitsTheChangeToItsCoveredPixels)
{
    // A 5 x 4 image, an area on columns 1-3 and rows 1-2, clipped to a
    // polygon that covers (1,1), (2,1), (1,2) only (a triangle).
    std::vector<double> zeros(20, 0), ones(20, 1);
    // A target of 0 and an operand of 1 make the final sample tell which calls reached a pixel:
    // 100 for the number alone, 1 for the image alone, 101 for both.
    Image a(IMC_GRAY, 5, 4, zeros), b(IMC_GRAY, 5, 4, ones);
    const POINT tri[3] = {{1, 1}, {2, 1}, {1, 2}};
    const AOISHAPE shape = OpxAoiCreate(tri, 3, AOI_KIND_POLYGON);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(OpxAoiSetImageAoi(a, shape), 0);
    // Right and bottom are inclusive, so this is 3 x 2 pixels, of which the triangle covers three;
    // the other three must stay 0.
    const RECT r {1, 1, 3, 2};
    // The shape is attached to the image before the area is opened, and the operand below is
    // opened over the same rectangle so that the two sizes agree.
    const CORAREA ta = OpxAoiOpenArea(a, COR_ACCESS_READWRITE, &r);
    ASSERT_NE(ta, nullptr);
    Area sa(b, COR_ACCESS_READ, &r);
    const double hundred = 100;
    ASSERT_EQ(OpxOpApply(ta, &hundred, OPA_ADD, nullptr), 0);
    ASSERT_EQ(OpxOpImageEx(ta, sa, nullptr, OPA_ADD, nullptr), 0);
    // Teardown runs in the reverse order of the setup: the area is closed, the shape detached from
    // the image, and only then freed.
    OpxAoiCloseArea(ta);
    OpxAoiSetImageAoi(a, nullptr);
    OpxAoiFree(shape);
    std::vector<double> expected(20, 0);
    expected[1 * 5 + 1] = expected[1 * 5 + 2] = expected[2 * 5 + 1] = 101;
    EXPECT_EQ(fixture::read(a), expected);
}

TEST(OpxOpArea, OddSizesAndBilevelOffsetsTouchOnlyTheArea)
{
    // Bilevel areas that start inside a byte, and rows of odd widths.
    for (int type : {IMC_BILEVEL, IMC_GRAY, IMC_RGB48, IMC_FLOAT}) {
        SCOPED_TRACE(type);
        const int w = 19, h = 3;
        const int c = fixture::channelsOf(type);
        std::vector<double> zeros(size_t(w * h * c), 0);
        Image a(type, w, h, zeros);
        // Columns 3 to 13 inclusive are 11 pixels; with eight bilevel pixels to a byte, both the
        // first and the last byte are only partly covered, so their other bits must survive the
        // write.
        const RECT r {3, 1, 13, 1};
        {
            Area ta(a, COR_ACCESS_READWRITE, &r);
            const WORD one[3] = {1, 1, 1};
            ASSERT_EQ(OpxOpFill(ta, one, OPL_SET, nullptr), 0);
        }
        const auto got = fixture::read(a);
        // Every sample of the image is compared, including the rows above and below the area, so a
        // write outside the rectangle fails as surely as a missing one inside.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < c; ++k)
                    EXPECT_EQ(got[size_t((y * w + x) * c + k)], (y == 1 && x >= 3 && x <= 13) ? 1 : 0) << x << "," << y;
    }
}

TEST(OpxOpErrors, MismatchedZeroSizeReadOnlyAndUnknownOperandsChangeNothing)
{
    Image g(IMC_GRAY, 2, 2, {1, 2, 3, 4}), c(IMC_RGB, 2, 2, std::vector<double>(12, 9));
    // `ga` and `gr` open the same image, one for writing and one for reading, so a refusal of `gr`
    // as target comes from its access mode and not from its type or size.
    Area ga(g, COR_ACCESS_READWRITE), gr(g, COR_ACCESS_READ), ca(c, COR_ACCESS_READ);
    const double v[3] = {1, 1, 1};
    const double zero[3] = {0, 0, 0};
    const double negative[3] = {-1, -1, -1};
    EXPECT_EQ(OpxOpImageEx(ga, ca, v, OPA_ADD, nullptr), COR_ERR_BAD_TYPE);
    EXPECT_EQ(OpxOpImageEx(gr, ga, v, OPA_ADD, nullptr), COR_ERR_BAD_OPERATION);
    EXPECT_EQ(OpxOpImageEx(ga, nullptr, v, OPA_ADD, nullptr), COR_ERR_BAD_PARAMETER);
    // The reciprocal takes one operand and is accepted by OpxOpApply, but has no two-image form.
    EXPECT_EQ(OpxOpImageEx(ga, gr, v, OPA_INV, nullptr), COR_ERR_UNSUPPORTED);
    EXPECT_EQ(OpxOpImageEx(ga, gr, v, 8, nullptr), COR_ERR_UNSUPPORTED);
    // A zero divisor given as a number is refused as a whole, unlike a zero pixel in a divisor
    // image, which yields a result for that pixel.
    EXPECT_EQ(OpxOpApply(ga, zero, OPA_DIV, nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(OpxOpApply(ga, negative, OPA_X2Y, nullptr), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(OpxOpApply(gr, v, OPA_ADD, nullptr), COR_ERR_BAD_OPERATION);
    EXPECT_EQ(OpxOpApply(nullptr, v, OPA_ADD, nullptr), COR_ERR_BAD_PARAMETER);
    // Both the operation and the values are bad here; the code expected is the one for the
    // operation.
    EXPECT_EQ(OpxOpFill(ga, nullptr, 77, nullptr), COR_ERR_UNSUPPORTED);
    EXPECT_EQ(OpxOpImageSpecial(ga, ca, nullptr), COR_ERR_BAD_TYPE);
    EXPECT_EQ(OpxOpConstant(ga, nullptr, nullptr, nullptr), COR_ERR_BAD_PARAMETER);
    // One read at the end covers all the refusals above, as any call that had written would have
    // changed these samples.
    EXPECT_EQ(fixture::read(g), (std::vector<double> {1, 2, 3, 4}));
}

TEST(OpxOpBackground, SubtractionKeepsTheMeanAndDivisionFlattens)
{
    // Each sample loses its own background and gains the mean of all four: 110 - 10 + 25 = 125,
    // and likewise 140 - 40 + 25 = 125.
    Image a(IMC_GRAY, 4, 1, {110, 120, 130, 140}), bg(IMC_GRAY, 4, 1, {10, 20, 30, 40});
    {
        Area ta(a, COR_ACCESS_READWRITE), ba(bg, COR_ACCESS_READ);
        ASSERT_EQ(OpxOpImageSpecial(ta, ba, nullptr), 0);
    }
    EXPECT_EQ(fixture::read(a), (std::vector<double> {125, 125, 125, 125})); // mean of background 25

    // Flat field: a shading of 1, 2, 4 (over black 10) divides out.
    Image f(IMC_GRAY16, 4, 1, {110, 210, 410, 5}), shade(IMC_GRAY16, 4, 1, {20, 30, 50, 10});
    {
        Area ta(f, COR_ACCESS_READWRITE), ba(shade, COR_ACCESS_READ);
        const double black = 10;
        // Each result is (target - black) x mean / (background - black): 100 x 17.5 / 10, 200 x
        // 17.5 / 20 and 400 x 17.5 / 40 all give 175. The last pixel has a divisor of 0 and keeps
        // 5 - 10, clamped to 0.
        ASSERT_EQ(OpxOpConstant(ta, ba, &black, nullptr), 0);
    }
    // Background over black: 10, 20, 40, 0 (mean 17.5); the last pixel has
    // none left and keeps target - black, clamped.
    EXPECT_EQ(fixture::read(f), (std::vector<double> {175, 175, 175, 0}));
}

TEST(OpxOpBackground, AMaskTakesTheMeanOverItsPixelsAndLeavesTheRest)
{
    // Triangle (1,1) (2,1) (1,2) of a 4 x 3 target of 100: background 10,
    // 30 and 50 there, mean 30 (the other background pixels, 200, must not
    // count).  Division: 100 x 30 / b = 300 (clamped), 100, 60; subtraction:
    // 100 - b + 30 = 120, 100, 80.  The background is opened over the
    // mask's rectangle, as the tool opens its second operand.
    const std::vector<double> bgValues = {200, 200, 200, 200, 200, 10, 30, 200, 200, 50, 200, 200};
    const POINT tri[3] = {{1, 1}, {2, 1}, {1, 2}};
    // The rectangle also takes in (2,2), which the triangle leaves out. Its background of 200
    // would raise the mean from 30 to 72.5 if the mask were ignored, and its target must stay 100.
    const RECT r {1, 1, 2, 2};
    for (int type : {IMC_GRAY, IMC_GRAY16}) {
        for (bool divide : {true, false}) {
            SCOPED_TRACE(std::string(type == IMC_GRAY ? "8-bit" : "16-bit") + (divide ? " division" : " subtraction"));
            Image a(type, 4, 3, std::vector<double>(12, 100)), bg(type, 4, 3, bgValues);
            const AOISHAPE shape = OpxAoiCreate(tri, 3, AOI_KIND_POLYGON);
            ASSERT_NE(shape, nullptr);
            ASSERT_EQ(OpxAoiSetImageAoi(a, shape), 0);
            const CORAREA ta = OpxAoiOpenArea(a, COR_ACCESS_READWRITE, &r);
            ASSERT_NE(ta, nullptr);
            {
                Area ba(bg, COR_ACCESS_READ, &r);
                const double black = 0;
                EXPECT_EQ(divide ? OpxOpConstant(ta, ba, &black, nullptr) : OpxOpImageSpecial(ta, ba, nullptr), 0);
            }
            OpxAoiCloseArea(ta);
            OpxAoiSetImageAoi(a, nullptr);
            OpxAoiFree(shape);
            std::vector<double> expected(12, 100);
            const double top = type == IMC_GRAY ? 255 : 65535;
            // The quotient of 300 is what separates the two depths: 8-bit stops at 255, 16-bit
            // keeps it. The indices are row x 4 + column, so 5, 6 and 9 are the triangle's pixels.
            expected[5] = divide ? std::min(300.0, top) : 120;
            expected[6] = 100;
            expected[9] = divide ? 60 : 80;
            EXPECT_EQ(fixture::read(a), expected);
        }
    }
}

TEST(OpxOpThreads, LargeImagesGiveTheSameResultOnOneThreadAndOnMany)
{
    const int w = 1031, h = 777;
    std::vector<double> va(size_t(w * h)), vb(size_t(w * h));
    // Both multipliers are odd, so any 65536 consecutive pixels hold each 16-bit value once, in a
    // different order in the two images.
    for (size_t i = 0; i < va.size(); ++i) {
        va[i] = double((i * 7919) % 65536);
        vb[i] = double((i * 104729) % 65536);
    }
    std::vector<double> results[2];
    for (int run = 0; run < 2; ++run) {
        vtimg::setPoolThreads(run == 0 ? 1 : 8);
        Image a(IMC_GRAY16, w, h, va), b(IMC_GRAY16, w, h, vb), bg(IMC_GRAY16, w, h, vb);
        {
            Area ta(a, COR_ACCESS_READWRITE), sa(b, COR_ACCESS_READ), ba(bg, COR_ACCESS_READ);
            const double k[3] = {0.75, 0.75, 0.75};
            ASSERT_EQ(OpxOpImageEx(ta, sa, k, OPA_MULT, nullptr), 0);
            // The background mean is gathered over the whole area before it is applied, so it must
            // come out the same however the rows are divided among threads; a difference there
            // would shift the result.
            ASSERT_EQ(OpxOpImageSpecial(ta, ba, nullptr), 0);
        }
        results[run] = fixture::read(a);
    }
    // Ends the setting of 8 threads left by the second run, so that it does not carry over into
    // later tests.
    vtimg::setPoolThreads(0);
    // Compared as one boolean, so a failure does not print two vectors of 801087 samples.
    EXPECT_TRUE(results[0] == results[1]);
}

// Progress callback that asks for a stop: it counts the calls with code 4, answers 0 to the first
// two and 1 from the third on. Other codes always get 0, so they can neither count nor cancel. The
// count is a static member because the callback is a plain function without an object.
struct Cancel {
    static inline int steps = 0;
    static int callback(int code, intptr_t, intptr_t, intptr_t)
    {
        if (code == 4)
            return ++steps > 2 ? 1 : 0;
        return 0;
    }
};

TEST(OpxOpProgress, ACancelStopsBetweenBandsWithTheCancelCode)
{
    // With a single thread the bands run one after another from the top, which the checks of the
    // first and last pixel rely on; with several, the last band could finish before the stop.
    vtimg::setPoolThreads(1);
    const int w = 2048, h = 2048;
    Image a(IMC_GRAY, w, h, std::vector<double>(size_t(w * h), 1));
    const vtimg::ProgressRecord rec {&Cancel::callback, "adding"};
    {
        Area ta(a, COR_ACCESS_READWRITE);
        const double one = 1;
        EXPECT_EQ(OpxOpApply(ta, &one, OPA_ADD, const_cast<vtimg::ProgressRecord*>(&rec)), COR_ERR_CANCELLED);
    }
    vtimg::setPoolThreads(0);
    // A cancelled operation is not rolled back: finished bands keep 1 + 1 = 2, and the rest hold
    // their original 1.
    const auto got = fixture::read(a);
    EXPECT_EQ(got.front(), 2); // the first bands ran
    EXPECT_EQ(got.back(), 1);  // the last did not
}

} // namespace
