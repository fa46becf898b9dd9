// Row converters against slow, obvious references over a table of widths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "corcnv.h"

namespace {

// Single pixels, both sides of 8, an exact 64, and long rows of even and odd width.
const int kRowWidths[] = {1, 2, 3, 7, 8, 9, 17, 64, 1000, 1001};

std::vector<uint8_t> randomRow(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

// Values run from 0 to maxValue inclusive. The modulus is maxValue + 1 in 32 bits, so maxValue
// must stay below the largest uint32_t.
std::vector<uint16_t> randomWords(size_t n, unsigned seed, uint32_t maxValue)
{
    std::mt19937 rng(seed);
    std::vector<uint16_t> v(n);
    for (auto& w : v)
        w = uint16_t(rng() % (maxValue + 1));
    // The extremes always take part.
    if (n > 0)
        v[0] = 0;
    // A row of one word keeps the 0 set above, as there is no room for both extremes.
    if (n > 1)
        v[n - 1] = uint16_t(maxValue);
    return v;
}

// A guard byte pattern after the destination shows writes past the count.
constexpr uint8_t kRowGuard = 0xA5;

// Output buffer with 16 guard bytes behind its n usable ones. The tests write through data() and
// read results from buf directly, so a converter that runs past its count changes the guard and
// not foreign memory.
struct Guarded {
    explicit Guarded(size_t n)
        : buf(n + 16, kRowGuard)
        , size(n)
    {
    }
    uint8_t* data() { return buf.data(); }
    // Nothing restores the guard between calls, so one check after several conversions into the
    // same buffer covers them all.
    bool guardIntact() const
    {
        for (size_t i = size; i < buf.size(); ++i)
            if (buf[i] != kRowGuard)
                return false;
        return true;
    }
    std::vector<uint8_t> bytes() const { return {buf.begin(), buf.begin() + long(size)}; }
    std::vector<uint8_t> buf;
    size_t size;
};

// The weights add up to 256 and 128 rounds to nearest, so grey input keeps its level: for 255 the
// sum is 65408, and 65408 / 256 gives 255 again.
uint8_t refGray(uint32_t r, uint32_t g, uint32_t b)
{
    return uint8_t((77 * r + 150 * g + 29 * b + 128) / 256);
}

// Maps lo..hi to 0..top in double precision and rounds to nearest. In the range -10..30 with a top
// of 255, the value 10 gives 127.5 and so 128. The ends must differ, as hi - lo is a divisor.
uint8_t refFloat(float v, double lo, double hi, double top)
{
    if (std::isnan(v))
        return 0;
    double t = (double(v) - lo) * top / (hi - lo);
    if (!(t > 0))
        return 0;
    // Also catches infinity, which must not reach the cast to a byte.
    if (t >= top)
        return uint8_t(top);
    return uint8_t(std::floor(t + 0.5));
}

// ---- pointwise ----------------------------------------------------------------

TEST(RowConvert, GreyAndDeepGreyToGreyAndRgb)
{
    for (int w : kRowWidths) {
        SCOPED_TRACE(w);
        auto g8 = randomRow(size_t(w), 1);
        auto g12 = randomWords(size_t(w), 2, 4095);
        auto g16 = randomWords(size_t(w), 3, 65535);
        // Values above 4095 in a 12-bit row are clamped, not wrapped.
        if (w > 2)
            g12[1] = 5000;

        Guarded rgb {size_t(w) * 3}, gray {size_t(w)};
        CorCnvRowGrayToRgb(rgb.data(), g8.data(), w);
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(rgb.buf[size_t(3 * i + c)], g8[size_t(i)]);
        EXPECT_TRUE(rgb.guardIntact());

        CorCnvRowGray12ToGray(gray.data(), g12.data(), w);
        CorCnvRowGray12ToRgb(rgb.data(), g12.data(), w);
        for (int i = 0; i < w; ++i) {
            // The clamp has to come before the shift: 5000 >> 4 is 312, which a byte would wrap to
            // 56, while 4095 >> 4 gives 255.
            uint8_t want = uint8_t(std::min<uint32_t>(g12[size_t(i)], 4095) >> 4);
            ASSERT_EQ(gray.buf[size_t(i)], want);
            ASSERT_EQ(rgb.buf[size_t(3 * i + 1)], want);
        }
        EXPECT_TRUE(gray.guardIntact());
        EXPECT_TRUE(rgb.guardIntact());

        CorCnvRowGray16ToGray(gray.data(), g16.data(), w);
        CorCnvRowGray16ToRgb(rgb.data(), g16.data(), w);
        for (int i = 0; i < w; ++i) {
            // Sixteen bits are reduced by dropping the low byte, without rounding: 511 becomes 1,
            // not 2.
            ASSERT_EQ(gray.buf[size_t(i)], g16[size_t(i)] >> 8);
            ASSERT_EQ(rgb.buf[size_t(3 * i + 2)], g16[size_t(i)] >> 8);
        }
        EXPECT_TRUE(gray.guardIntact());
        EXPECT_TRUE(rgb.guardIntact());
    }
}

TEST(RowConvert, ColourToGreyAndDeepColourTo24)
{
    for (int w : kRowWidths) {
        SCOPED_TRACE(w);
        auto c8 = randomRow(size_t(w) * 3, 4);
        auto c36 = randomWords(size_t(w) * 3, 5, 4095);
        auto c48 = randomWords(size_t(w) * 3, 6, 65535);
        Guarded gray {size_t(w)}, rgb {size_t(w) * 3};

        CorCnvRowRgbToGray(gray.data(), c8.data(), w);
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(gray.buf[size_t(i)], refGray(c8[size_t(3 * i)], c8[size_t(3 * i + 1)], c8[size_t(3 * i + 2)]));
        EXPECT_TRUE(gray.guardIntact());

        // Channels are cut to eight bits before weighting, and the order shows in the result. For
        // (31, 15, 15) the shifted channels are (1, 0, 0) and give grey 0; weighting first would
        // give 20, and 20 >> 4 is 1.
        CorCnvRowRgb36ToGray(gray.data(), c36.data(), w);
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(gray.buf[size_t(i)],
                refGray(c36[size_t(3 * i)] >> 4, c36[size_t(3 * i + 1)] >> 4, c36[size_t(3 * i + 2)] >> 4));
        CorCnvRowRgb48ToGray(gray.data(), c48.data(), w);
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(gray.buf[size_t(i)],
                refGray(c48[size_t(3 * i)] >> 8, c48[size_t(3 * i + 1)] >> 8, c48[size_t(3 * i + 2)] >> 8));

        // The shift works on samples, so the loop runs over 3 * w values without regard to
        // channel.
        CorCnvRowRgb36To24(rgb.data(), c36.data(), w);
        for (size_t i = 0; i < size_t(w) * 3; ++i)
            ASSERT_EQ(rgb.buf[i], c36[i] >> 4);
        CorCnvRowRgb48To24(rgb.data(), c48.data(), w);
        for (size_t i = 0; i < size_t(w) * 3; ++i)
            ASSERT_EQ(rgb.buf[i], c48[i] >> 8);
        EXPECT_TRUE(rgb.guardIntact());
    }
}

// The entries choose a vector kernel by the processor (capped by
// VISTREL_CPU_MAX in the kernel-level runs of these tests); whichever runs,
// every width and start offset gives the plain rule's bytes exactly: the
// integer weights for colour, single-precision range arithmetic for float.
TEST(RowConvert, ColourAndFloatToGreyExactAtEveryWidthAndOffset)
{
    std::vector<int> widths;
    for (int n = 1; n <= 67; ++n)
        widths.push_back(n);
    // Adds widths on both sides of 128 and 256 and some longer rows, where a wide kernel takes
    // many steps before its tail.
    for (int n : {127, 128, 129, 191, 255, 256, 257, 300, 517})
        widths.push_back(n);
    // 600 pixels are enough for the widest case, 517 plus an offset of 3.
    const auto colour = randomRow(3 * 600, 21);
    std::mt19937 rng(22);
    std::vector<float> values(600);
    // Every eleventh value is NaN. As 11 is odd, the NaNs fall at changing positions within any
    // power-of-two group of values. The others run from -0.5 to just under 2, past both ends of
    // the range.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i % 11 == 0 ? std::numeric_limits<float>::quiet_NaN() : float(rng() % 100000) / 40000.f - 0.5f;
    const double range[2] = {-0.25, 1.75};
    // The scale is computed in double and narrowed once; everything after it is single precision.
    // The comparison below is exact, so the reference has to follow the same arithmetic.
    const float low = float(range[0]), scale = float(255.0 / (range[1] - range[0]));
    auto refLevel = [&](float v) {
        float t = (v - low) * scale;
        // A comparison with NaN is false, so NaN becomes 0 here and never reaches the integer
        // cast. Taking the upper limit first would send it to 255.
        t = t > 0.f ? t : 0.f;
        t = t < 255.f ? t : 255.f;
        return uint8_t(int32_t(t + 0.5f));
    };
    for (int w : widths)
        for (int off : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "width " << w << ", offset " << off);
            std::vector<uint8_t> rgb(colour.begin(), colour.begin() + 3 * w + off);
            std::vector<float> f(values.begin(), values.begin() + w + off);
            // Sized for width plus offset, so a row that starts at the offset ends right at the
            // guard.
            Guarded grey {size_t(w + off)}, level {size_t(w + off)};
            // The offset counts bytes for colour but floats for the range conversion, so the float
            // source moves by four bytes per step.
            CorCnvRowRgbToGray(grey.data() + off, rgb.data() + off, w);
            CorCnvRowFloatToGray(level.data() + off, f.data() + off, w, range);
            for (int i = 0; i < w; ++i) {
                const uint8_t* c = &rgb[size_t(off + 3 * i)];
                ASSERT_EQ(grey.buf[size_t(off + i)], refGray(c[0], c[1], c[2])) << i;
                ASSERT_EQ(level.buf[size_t(off + i)], refLevel(f[size_t(off + i)])) << i;
            }
            ASSERT_TRUE(grey.guardIntact());
            ASSERT_TRUE(level.guardIntact());
        }
}

TEST(RowConvert, DeepColourTo24WorksInPlace)
{
    // File writers convert a row buffer onto itself.
    for (int w : {1, 7, 1000}) {
        // The originals are kept apart, because the conversion overwrites the row it reads. Result
        // byte i lies at or before the two bytes of source word i, so a front-to-back pass does
        // not destroy words it has yet to read.
        auto c48 = randomWords(size_t(w) * 3, 7, 65535);
        auto c36 = randomWords(size_t(w) * 3, 8, 4095);
        std::vector<uint16_t> row48 = c48, row36 = c36;
        CorCnvRowRgb48To24(reinterpret_cast<BYTE*>(row48.data()), row48.data(), w);
        CorCnvRowRgb36To24(reinterpret_cast<BYTE*>(row36.data()), row36.data(), w);
        // The results fill the first half of the word storage and are read back as bytes.
        auto* b48 = reinterpret_cast<const uint8_t*>(row48.data());
        auto* b36 = reinterpret_cast<const uint8_t*>(row36.data());
        for (size_t i = 0; i < size_t(w) * 3; ++i) {
            ASSERT_EQ(b48[i], c48[i] >> 8) << w << " " << i;
            ASSERT_EQ(b36[i], c36[i] >> 4) << w << " " << i;
        }
    }
}

TEST(RowConvert, FloatToGreyClampsAndSendsNanToZero)
{
    const double range[2] = {-10.0, 30.0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The checks below address these values by position, so new ones belong at the end. The random
    // values that follow bring the row to 1001 entries and reach 10 beyond each end of the range.
    std::vector<float> src = {-10.f, 30.f, 10.f, -1000.f, 1000.f, nan, inf, -inf, 0.f, 29.99f, -9.99f};
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> dist(-20.f, 40.f);
    for (int i = 0; i < 990; ++i)
        src.push_back(dist(rng));
    const int w = int(src.size());

    Guarded gray {size_t(w)}, rgb {size_t(w) * 3};
    CorCnvRowFloatToGray(gray.data(), src.data(), w, range);
    CorCnvRowFloatToRgb(rgb.data(), src.data(), w, range);
    EXPECT_EQ(gray.buf[0], 0);
    EXPECT_EQ(gray.buf[1], 255);
    EXPECT_EQ(gray.buf[3], 0);
    EXPECT_EQ(gray.buf[4], 255);
    EXPECT_EQ(gray.buf[5], 0); // NaN
    EXPECT_EQ(gray.buf[6], 255);
    EXPECT_EQ(gray.buf[7], 0);
    for (int i = 0; i < w; ++i) {
        uint8_t want = refFloat(src[size_t(i)], range[0], range[1], 255.0);
        ASSERT_NEAR(gray.buf[size_t(i)], want, 1) << i; // float versus double rounding
        // The colour row may differ from the double reference, but not from the grey row: both
        // must round alike.
        ASSERT_EQ(rgb.buf[size_t(3 * i)], gray.buf[size_t(i)]);
        ASSERT_EQ(rgb.buf[size_t(3 * i + 2)], gray.buf[size_t(i)]);
    }
    EXPECT_TRUE(gray.guardIntact());
    EXPECT_TRUE(rgb.guardIntact());
}

TEST(RowConvert, FloatWithoutSpanIsAStepAtLow)
{
    // With equal ends there is no span to divide by. Values above 5 become 255; 5 itself, lower
    // values and NaN become 0.
    const double flat[2] = {5.0, 5.0};
    const float src[] = {4.f, 5.f, 6.f, std::numeric_limits<float>::quiet_NaN()};
    uint8_t out[4];
    CorCnvRowFloatToGray(out, src, 4, flat);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 0);
}

TEST(RowConvert, DeepToGreyThroughDisplayRange)
{
    // Spans from the full 16 bits down to a single step; 1000..1001 leaves just the levels 0 and
    // 255.
    struct Case {
        int low, high;
    } cases[] = {{0, 65535}, {0, 4095}, {1000, 1001}, {100, 60000}, {0, 255}, {30000, 30100}};
    auto src = randomWords(4001, 10, 65535);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        // Make sure both ends and the values around them appear.
        src[1] = uint16_t(c.low);
        src[2] = uint16_t(c.high);
        src[3] = uint16_t(c.low > 0 ? c.low - 1 : 0);
        // Without the limit, 65535 + 1 would wrap to 0 and the check that entry 4 gives 255 would
        // fail. The line above guards the lower end in the same way.
        src[4] = uint16_t(c.high < 65535 ? c.high + 1 : 65535);
        Guarded out {src.size()};
        CorCnvRowDeepToGrayRange(out.data(), src.data(), int(src.size()), c.low, c.high);
        for (size_t i = 0; i < src.size(); ++i) {
            double v = std::clamp<double>(src[i], c.low, c.high);
            double want = (v - c.low) * 255.0 / (c.high - c.low);
            // A margin of one level accepts truncation as well as rounding between the ends; the
            // ends themselves are checked exactly below.
            ASSERT_NEAR(out.buf[i], want, 1.0) << src[i];
        }
        EXPECT_EQ(out.buf[1], 0);
        EXPECT_EQ(out.buf[2], 255);
        EXPECT_EQ(out.buf[4], 255);
        EXPECT_TRUE(out.guardIntact());
    }
}

// ---- tables --------------------------------------------------------------------

TEST(RowConvert, EightBitTables)
{
    // The two 768-byte tables are laid out differently. The map table has a plane of 256 entries
    // per channel, indexed 256 * c + value, and the grey map uses just the first plane. The
    // palette keeps three bytes per entry, indexed 3 * value + c.
    auto table = randomRow(768, 11);
    auto palette = randomRow(768, 12);
    for (int w : kRowWidths) {
        SCOPED_TRACE(w);
        auto g8 = randomRow(size_t(w), 13);
        auto c8 = randomRow(size_t(w) * 3, 14);
        Guarded gray {size_t(w)}, rgb {size_t(w) * 3};

        CorCnvRowMap(gray.data(), g8.data(), table.data(), w);
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(gray.buf[size_t(i)], table[g8[size_t(i)]]);
        EXPECT_TRUE(gray.guardIntact());

        CorCnvRowMapRgb(rgb.data(), c8.data(), table.data(), w);
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(rgb.buf[size_t(3 * i + c)], table[size_t(256 * c + c8[size_t(3 * i + c)])]);
        EXPECT_TRUE(rgb.guardIntact());

        CorCnvRowPaletteToRgb(rgb.data(), g8.data(), palette.data(), w);
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(rgb.buf[size_t(3 * i + c)], palette[size_t(3 * g8[size_t(i)] + c)]);
        EXPECT_TRUE(rgb.guardIntact());

        // In place, as the drawing code maps its scratch row.
        std::vector<uint8_t> inplace = c8;
        // Results are compared with c8, which still holds the input that this call overwrites.
        CorCnvRowMapRgb(inplace.data(), inplace.data(), table.data(), w);
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(inplace[size_t(3 * i + c)], table[size_t(256 * c + c8[size_t(3 * i + c)])]);
    }
}

TEST(RowConvert, DeepTablesPerType)
{
    auto t12 = randomRow(4096, 20);
    auto t16 = randomRow(65536, 21);
    auto t36 = randomRow(3 * 4096, 22);
    auto t48 = randomRow(3 * 65536, 23);
    for (int w : kRowWidths) {
        SCOPED_TRACE(w);
        auto g12 = randomWords(size_t(w), 24, 4095);
        // From a width of 4 on, index 2 is not the last word, so planting the value leaves the
        // maximum at the end of the row in place.
        if (w > 3)
            g12[2] = 65535; // out of range: the entry of 4095
        auto g16 = randomWords(size_t(w), 25, 65535);
        auto c36 = randomWords(size_t(w) * 3, 26, 4095);
        // Sample 4 belongs to the second plane. Without a clamp, 4096 would index 8192, the first
        // entry of the third plane: a wrong byte rather than a crash.
        if (w > 3)
            c36[4] = 4096;
        auto c48 = randomWords(size_t(w) * 3, 27, 65535);
        Guarded gray {size_t(w)}, rgb {size_t(w) * 3};

        ASSERT_EQ(CorCnvRowLut(IMC_GRAY12, gray.data(), g12.data(), t12.data(), w, nullptr), 0);
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(gray.buf[size_t(i)], t12[std::min<size_t>(g12[size_t(i)], 4095)]);
        ASSERT_EQ(CorCnvRowLut(IMC_GRAY16, gray.data(), g16.data(), t16.data(), w, nullptr), 0);
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(gray.buf[size_t(i)], t16[g16[size_t(i)]]);
        EXPECT_TRUE(gray.guardIntact());

        ASSERT_EQ(CorCnvRowLut(IMC_RGB36, rgb.data(), c36.data(), t36.data(), w, nullptr), 0);
        for (size_t i = 0; i < size_t(w) * 3; ++i)
            ASSERT_EQ(rgb.buf[i], t36[4096 * (i % 3) + std::min<size_t>(c36[i], 4095)]);
        ASSERT_EQ(CorCnvRowLut(IMC_RGB48, rgb.data(), c48.data(), t48.data(), w, nullptr), 0);
        for (size_t i = 0; i < size_t(w) * 3; ++i)
            ASSERT_EQ(rgb.buf[i], t48[65536 * (i % 3) + c48[i]]);
        EXPECT_TRUE(rgb.guardIntact());
    }
    uint8_t out[4];
    const uint8_t in[4] = {};
    // Eight-bit grey and an unknown type number are both refused with -1.
    EXPECT_EQ(CorCnvRowLut(IMC_GRAY, out, in, t16.data(), 4, nullptr), -1);
    EXPECT_EQ(CorCnvRowLut(7, out, in, t16.data(), 4, nullptr), -1);
}

TEST(RowConvert, FloatThroughDeepTable)
{
    // An identity-like table (entry i = i / 256) makes the index visible.
    std::vector<uint8_t> table(65536);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i >> 8);
    // Entries 0 and 65535 get bytes that their neighbours do not have, so a value that lands next
    // to an end instead of on it is noticed.
    table[0] = 7;       // where NaN and low go
    table[65535] = 250; // where high and above go
    const double range[2] = {0.0, 1.0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> src = {0.f, 1.f, 0.5f, -3.f, 7.f, nan, 0.25f};
    uint8_t out[7];
    ASSERT_EQ(CorCnvRowLut(IMC_FLOAT, out, src.data(), table.data(), 7, range), 0);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 250);
    EXPECT_EQ(out[2], 128); // 32767.5 rounds to 32768
    EXPECT_EQ(out[3], 7);
    EXPECT_EQ(out[4], 250);
    EXPECT_EQ(out[5], 7);
    // 0.25 * 65535 is 16383.75, which rounds to entry 16384 and byte 64; truncation would give 63.
    EXPECT_EQ(out[6], 64);
}

TEST(RowConvert, NothingHappensForEmptyOrNullArguments)
{
    // Four RGB pixels would need 12 bytes and there are 4 here, so the calls have to return before
    // writing anything.
    uint8_t dst[4] = {1, 2, 3, 4};
    const uint8_t src[4] = {9, 9, 9, 9};
    CorCnvRowGrayToRgb(dst, src, 0);
    CorCnvRowGrayToRgb(dst, src, -5);
    CorCnvRowGrayToRgb(dst, nullptr, 4);
    CorCnvRowMap(dst, src, nullptr, 4);
    // No result to check: the call just has to return without following its null pointers.
    CorCnvRowFloatToGray(nullptr, nullptr, 4, nullptr);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[3], 4);
}

// ---- 3-3-2 -----------------------------------------------------------------------

TEST(RowConvert, RgbTo332PicksTheNearestLevels)
{
    CORCNVTABLE t = CorCnvCreate332Table();
    ASSERT_NE(t, nullptr);
    auto c8 = randomRow(3 * 1001, 30);
    std::vector<uint8_t> a(1001), b(1001);
    CorCnvRowRgbTo332(a.data(), c8.data(), t, 1001);
    // Without a table the converter must give the same indices as with one.
    CorCnvRowRgbTo332(b.data(), c8.data(), nullptr, 1001);
    EXPECT_EQ(a, b);
    // Reference search over evenly spaced levels. With 8 levels the step is about 36.4, so 18 goes
    // to level 0 and 19 to level 1. No byte lies exactly midway for 8 or 4 levels, so ties do not
    // arise.
    auto nearest = [](int v, int levels) {
        int best = 0;
        for (int k = 1; k < levels; ++k)
            if (std::fabs(k * 255.0 / (levels - 1) - v) < std::fabs(best * 255.0 / (levels - 1) - v))
                best = k;
        return best;
    };
    for (size_t i = 0; i < 1001; ++i) {
        // Three bits for the first channel, three for the second and two for the third. White
        // gives 7 << 5 | 7 << 2 | 3 = 224 + 28 + 3 = 255, as checked below.
        int want = nearest(c8[3 * i], 8) << 5 | nearest(c8[3 * i + 1], 8) << 2 | nearest(c8[3 * i + 2], 4);
        ASSERT_EQ(a[i], want) << i;
    }
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    uint8_t idx;
    CorCnvRowRgbTo332(&idx, white, t, 1);
    EXPECT_EQ(idx, 255);
    CorCnvRowRgbTo332(&idx, black, t, 1);
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(CorCnvFreeTable(t), 0);
    // Freeing a null table succeeds, so callers need no check of their own.
    EXPECT_EQ(CorCnvFreeTable(nullptr), 0);
}

} // namespace
