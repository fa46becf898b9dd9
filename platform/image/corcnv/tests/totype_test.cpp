// Whole-area conversions through the image core.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "corcnv.h"

namespace {

// One image with its pixels filled from a generator of (x, y, sample).
class Img {
public:
    // A negative id from a failed create is kept as it is, and the destructor then leaves it
    // alone.
    Img(int w, int h, int type, int frames = 1)
        : w_(w)
        , h_(h)
        , type_(type)
    {
        id_ = CorImgCreateEx(w, h, frames, type, 0);
    }
    ~Img()
    {
        if (id_ >= 0)
            CorImgFree(id_);
    }
    // The object owns its handle, so a copy would free the same image twice.
    Img(const Img&) = delete;
    Img& operator=(const Img&) = delete;
    CORIMG id() const { return id_; }

    // T has to be the storage type of one sample: BYTE for 8-bit types, WORD for the 12- and
    // 16-bit ones, float for IMC_FLOAT. The generator's result is cast to T, so a BYTE wraps
    // modulo 256. Bilevel rows pack eight pixels into a byte and cannot be filled this way.
    template<typename T, typename F> void fill(F value, int frame = 0)
    {
        CORAREA a = CorImgOpenFrameArea(id_, COR_ACCESS_READWRITE, nullptr, frame);
        // On failure this leaves only fill(), not the calling test, which goes on after the
        // failure is recorded.
        ASSERT_NE(a, nullptr);
        const int spp = samplesPerPixel();
        for (int y = 0; y < h_; ++y) {
            auto* row = static_cast<T*>(CorImgGetRowPtr(a, y));
            for (int x = 0; x < w_; ++x)
                for (int c = 0; c < spp; ++c)
                    row[x * spp + c] = T(value(x, y, c));
        }
        CorImgCloseArea(a);
    }
    int samplesPerPixel() const { return (type_ == IMC_RGB || type_ == IMC_RGB36 || type_ == IMC_RGB48) ? 3 : 1; }

private:
    int w_, h_, type_;
    CORIMG id_ = -1;
};

// Reads a whole converted image, frees it at the end.
class Result {
public:
    // Takes over the handle a conversion returned. A negative error code may be passed in as well,
    // so tests check id() before they read pixels.
    explicit Result(CORIMG id)
        : id_(id)
    {
    }
    ~Result()
    {
        if (id_ >= 0)
            CorImgFree(id_);
    }
    CORIMG id() const { return id_; }
    LONG attr(int code) const
    {
        // Stays -1 if the query writes nothing, so a failed query does not look like a real
        // answer.
        LONG v = -1;
        CorImgControl(id_, code, 0, 0, &v);
        return v;
    }
    std::pair<int, int> size() const
    {
        WORD s[2] = {};
        CorImgControl(id_, COR_CTL_SIZE, 0, 0, s);
        return {s[0], s[1]};
    }
    // Opens and closes an area for every single sample, which is slow but leaves nothing open
    // between calls. T must match the sample type of the result, as the row pointer is cast
    // without a check.
    template<typename T> T at(int x, int y, int c = 0, int frame = 0) const
    {
        CORAREA a = CorImgOpenFrameArea(id_, COR_ACCESS_READ, nullptr, frame);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do
        // not compile in a function that returns one.
        EXPECT_NE(a, nullptr);
        const int spp
            = (attr(COR_CTL_TYPE) == IMC_RGB || attr(COR_CTL_TYPE) == IMC_RGB36 || attr(COR_CTL_TYPE) == IMC_RGB48) ? 3
                                                                                                                    : 1;
        T v = static_cast<const T*>(CorImgGetRowPtr(a, y))[x * spp + c];
        CorImgCloseArea(a);
        return v;
    }
    int bit(int x, int y) const
    {
        CORAREA a = CorImgOpenArea(id_, COR_ACCESS_READ, nullptr);
        auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(a, y));
        // Pixels are packed with the leftmost in the highest bit. For x = 10 this reads byte 1 and
        // shifts by 7 - 2 = 5.
        int b = (row[x >> 3] >> (7 - (x & 7))) & 1;
        CorImgCloseArea(a);
        return b;
    }

private:
    CORIMG id_;
};

// The type may carry a method flag such as CORCNV_DIRECT. The area is closed before the new handle
// is returned; the caller owns that handle and normally wraps it in a Result. Errors pass through
// as negative values.
CORIMG convertWhole(const Img& img, int type)
{
    CORAREA a = CorImgOpenArea(img.id(), COR_ACCESS_READ, nullptr);
    CORIMG r = CorCnvToType(a, type, nullptr);
    CorImgCloseArea(a);
    return r;
}

TEST(ToType, SameTypeIsAnExactCopyOfTheRectangle)
{
    struct Case {
        int type;
        // Bytes per pixel, not per sample: an IMC_RGB48 pixel is three 2-byte samples, hence 6.
        size_t bytes;
    } cases[] = {{IMC_GRAY, 1}, {IMC_PALETTE, 1}, {IMC_RGB, 3}, {IMC_GRAY12, 2}, {IMC_FLOAT, 4}, {IMC_GRAY16, 2},
        {IMC_RGB36, 6}, {IMC_RGB48, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Img img(13, 5, c.type);
        img.fill<BYTE>([](int x, int y, int k) { return x * 7 + y * 31 + k; });
        // A raw byte pattern is enough for a copy; fill the rows bytewise.
        CORAREA w = CorImgOpenArea(img.id(), COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < 5; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(w, y));
            // Covers the full row width for every type, where the BYTE fill above reaches only one
            // byte per sample. Neighbouring bytes differ by 13 and neighbouring rows by 7, so a
            // copy shifted by one byte or one row would show.
            for (size_t i = 0; i < 13 * c.bytes; ++i)
                row[i] = BYTE(i * 13 + size_t(y) * 7 + 1);
        }
        CorImgCloseArea(w);
        // Both edges are inclusive: columns 3..10 give a width of 8 and rows 1..3 a height of 3.
        RECT r {3, 1, 10, 3};
        CORAREA a = CorImgOpenArea(img.id(), COR_ACCESS_READ, &r);
        Result out(CorCnvToType(a, c.type, nullptr));
        ASSERT_GE(out.id(), 0);
        EXPECT_EQ(out.attr(COR_CTL_TYPE), c.type);
        EXPECT_EQ(out.size(), std::make_pair(8, 3));
        CORAREA o = CorImgOpenArea(out.id(), COR_ACCESS_READ, nullptr);
        // Row pointers of an area start at its rectangle, so row 0 of the source area is image row
        // 1 from column 3. That is why the source area stays open until after the comparison.
        // Comparing bytes also checks float pixels bit for bit.
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(
                0, std::memcmp(CorImgGetRowPtr(o, y), static_cast<const BYTE*>(CorImgGetRowPtr(a, y)), 8 * c.bytes));
        CorImgCloseArea(o);
        CorImgCloseArea(a);
    }
}

// A left edge of 5 lies inside a byte, so the copy has to join bits of two source bytes for each
// output byte. The first one takes the low three bits of source byte 0 and the high five bits of
// byte 1.
TEST(ToType, BilevelCopyFromAnOddLeftEdge)
{
    Img img(29, 3, IMC_BILEVEL);
    CORAREA w = CorImgOpenArea(img.id(), COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 3; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(w, y));
        // 29 pixels need four bytes. Row 0 becomes 5B, B6, 11, 6C in hex, the last two cut to
        // their low byte, so the pattern has no simple repeat that could hide a wrong shift.
        for (int i = 0; i < 4; ++i)
            row[i] = BYTE(0x5B * (i + 1) + y);
    }
    // The source bits are unpacked to one int per pixel while the area is open, as the row
    // pointers belong to it.
    std::vector<std::vector<int>> bits(3, std::vector<int>(29));
    for (int y = 0; y < 3; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(w, y));
        for (int x = 0; x < 29; ++x)
            bits[size_t(y)][size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    CorImgCloseArea(w);
    // Inclusive edges again: columns 5..25 are 21 pixels, and output pixel x is source pixel x +
    // 5.
    RECT r {5, 0, 25, 2};
    CORAREA a = CorImgOpenArea(img.id(), COR_ACCESS_READ, &r);
    Result out(CorCnvToType(a, IMC_BILEVEL, nullptr));
    CorImgCloseArea(a);
    ASSERT_GE(out.id(), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ(out.bit(x, y), bits[size_t(y)][size_t(x + 5)]) << x << "," << y;

    // And to grey: 0 and 255.
    a = CorImgOpenArea(img.id(), COR_ACCESS_READ, &r);
    Result grey(CorCnvToType(a, IMC_GRAY, nullptr));
    CorImgCloseArea(a);
    for (int x = 0; x < 21; ++x)
        ASSERT_EQ(grey.at<BYTE>(x, 1), bits[1][size_t(x + 5)] ? 255 : 0);
}

// Without a display range or method, a change of depth is a plain shift. All generators stay
// within their type, e.g. 9 * 6553 + 17 = 58994 for 16 bits and 9 * 409 + 1 = 3682 for 12 bits, so
// nothing wraps before the conversion.
TEST(ToType, BitShiftsBetweenDepths)
{
    Img g16(10, 2, IMC_GRAY16), g12(10, 2, IMC_GRAY12), g8(10, 2, IMC_GRAY), c48(10, 2, IMC_RGB48);
    g16.fill<WORD>([](int x, int y, int) { return x * 6553 + y * 17; });
    g12.fill<WORD>([](int x, int y, int) { return x * 409 + y; });
    g8.fill<BYTE>([](int x, int y, int) { return x * 28 + y; });
    c48.fill<WORD>([](int x, int y, int c) { return x * 6000 + c * 1000 + y; });

    Result a(convertWhole(g16, IMC_GRAY)), b(convertWhole(g12, IMC_GRAY)), c(convertWhole(g8, IMC_GRAY16)),
        d(convertWhole(g8, IMC_GRAY12)), e(convertWhole(g16, IMC_GRAY12)), f(convertWhole(c48, IMC_RGB));
    for (int x = 0; x < 10; ++x) {
        // The low bits are dropped, not rounded: x = 3 gives 19676, which is 76.86 steps of 256
        // and must come out as 76.
        EXPECT_EQ(a.at<BYTE>(x, 1), (x * 6553 + 17) >> 8);
        EXPECT_EQ(b.at<BYTE>(x, 1), (x * 409 + 1) >> 4);
        // Going up fills the low bits with zeros, so the largest value here, 253, becomes 64768.
        // The 8-bit range is not stretched to reach 65535.
        EXPECT_EQ(c.at<WORD>(x, 1), (x * 28 + 1) << 8);
        EXPECT_EQ(d.at<WORD>(x, 1), (x * 28 + 1) << 4);
        EXPECT_EQ(e.at<WORD>(x, 0), (x * 6553) >> 4);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(f.at<BYTE>(x, 1, k), (x * 6000 + k * 1000 + 1) >> 8);
    }
}

TEST(ToType, GreyAndColourClasses)
{
    Img g8(6, 1, IMC_GRAY), rgb(6, 1, IMC_RGB);
    g8.fill<BYTE>([](int x, int, int) { return x * 50; });
    rgb.fill<BYTE>([](int x, int, int c) { return (x * 40 + c * 70) % 256; });

    Result toRgb(convertWhole(g8, IMC_RGB));
    Result toGrey(convertWhole(rgb, IMC_GRAY));
    Result toBits(convertWhole(g8, IMC_BILEVEL));
    Result to48(convertWhole(g8, IMC_RGB48));
    for (int x = 0; x < 6; ++x) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(toRgb.at<BYTE>(x, 0, c), x * 50);
        int r = (x * 40) % 256, g = (x * 40 + 70) % 256, b = (x * 40 + 140) % 256;
        // The weights add up to 256, so equal channels keep their value. At x = 0 the colour (0,
        // 70, 140) gives 14560 / 256 = 56.875, and the tolerance of 1 accepts both 56 and 57.
        EXPECT_NEAR(toGrey.at<BYTE>(x, 0), (77 * r + 150 * g + 29 * b) / 256.0, 1.0);
        // The threshold is fixed at 128: 100 at x = 2 becomes 0 and 150 at x = 3 becomes 1.
        EXPECT_EQ(toBits.bit(x, 0), x * 50 >= 128 ? 1 : 0);
        EXPECT_EQ(to48.at<WORD>(x, 0, 2), (x * 50) << 8);
    }
}

TEST(ToType, PaletteInAndOut)
{
    Img pal(4, 1, IMC_PALETTE);
    pal.fill<BYTE>([](int x, int, int) { return x; });
    // A palette is 256 entries of three consecutive bytes, red first. Entries 4 to 255 stay black
    // here.
    std::vector<BYTE> colours(768, 0);
    const BYTE entries[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
    for (int i = 0; i < 4; ++i)
        std::memcpy(&colours[size_t(3 * i)], entries[i], 3);
    ASSERT_EQ(CorImgControl(pal.id(), COR_CTL_SET_PALETTE, 0, 0, colours.data()), 0);

    Result rgb(convertWhole(pal, IMC_RGB));
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(rgb.at<BYTE>(x, 0, c), entries[x][c]);

    // Palette copy keeps the palette.
    Result copy(convertWhole(pal, IMC_PALETTE));
    std::vector<BYTE> got(768);
    CorImgControl(copy.id(), COR_CTL_PALETTE, 0, 0, got.data());
    // All 768 bytes are compared, so the entries no pixel uses must survive the copy too.
    EXPECT_EQ(got, colours);

    // Colour to palette: 3-3-2 indices with the 3-3-2 colours.
    Img c(3, 1, IMC_RGB);
    // The three pixels are white, black and pure red.
    c.fill<BYTE>([](int x, int, int k) { return x == 0 ? 255 : x == 1 ? 0 : (k == 0 ? 255 : 0); });
    Result idx(convertWhole(c, IMC_PALETTE));
    EXPECT_EQ(idx.at<BYTE>(0, 0), 255);
    EXPECT_EQ(idx.at<BYTE>(1, 0), 0);
    // Red sits in the top three bits of the index, so full red alone is 7 << 5 = 224.
    EXPECT_EQ(idx.at<BYTE>(2, 0), 7 << 5);
    CorImgControl(idx.id(), COR_CTL_PALETTE, 0, 0, got.data());
    EXPECT_EQ(got[3 * 255], 255);
    EXPECT_EQ(got[3 * 255 + 2], 255);
    // Index 32 is the lowest step of red above zero: 255 / 7 = 36.4, stored as 36.
    EXPECT_EQ(got[3 * (1 << 5)], 36);

    // Grey to palette: the values themselves with a grey ramp.
    Img g(2, 1, IMC_GRAY);
    g.fill<BYTE>([](int x, int, int) { return 77 + x; });
    Result gi(convertWhole(g, IMC_PALETTE));
    EXPECT_EQ(gi.at<BYTE>(1, 0), 78);
    CorImgControl(gi.id(), COR_CTL_PALETTE, 0, 0, got.data());
    EXPECT_EQ(got[3 * 78 + 1], 78);
}

TEST(ToType, FloatThroughItsIntensityRange)
{
    Img f(6, 1, IMC_FLOAT);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One value below the range, both ends and the middle, one above, and a NaN, which no ordinary
    // comparison would clamp.
    const float values[6] = {-1.f, 0.f, 0.5f, 1.f, 2.f, nan};
    f.fill<float>([&](int x, int, int) { return values[x]; });
    const double range[2] = {0.0, 1.0};
    ASSERT_EQ(CorImgControl(f.id(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range)), 0);
    Result g(convertWhole(f, IMC_GRAY));
    // The middle gives 0.5 * 255 = 127.5 and rounds up to 128. Values outside the range are
    // clamped to 0 or 255, and NaN becomes 0.
    const int want[6] = {0, 0, 128, 255, 255, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(g.at<BYTE>(x, 0), want[x]) << x;
    Result g16(convertWhole(f, IMC_GRAY16));
    EXPECT_EQ(g16.at<WORD>(3, 0), 65535);
    // Rounds up here as well: 0.5 * 65535 = 32767.5.
    EXPECT_EQ(g16.at<WORD>(2, 0), 32768);

    // Integer to float keeps the values and gets their range.
    Img i(3, 1, IMC_GRAY12);
    i.fill<WORD>([](int x, int, int) { return x * 2000; });
    Result fl(convertWhole(i, IMC_FLOAT));
    EXPECT_EQ(fl.at<float>(2, 0), 4000.f);
    double r[2] = {};
    CorImgControl(fl.id(), COR_CTL_INTENSITY_RANGE, 0, 0, r);
    EXPECT_EQ(r[0], 0.0);
    // The range comes from the 12-bit type and not from the pixels, whose largest value is 4000.
    EXPECT_EQ(r[1], 4095.0);
}

TEST(ToType, DirectAndScaledMethods)
{
    Img g(5, 1, IMC_GRAY16);
    g.fill<WORD>([](int x, int, int) { return 1000 + x * 250; }); // 1000..2000
    // The method is a flag combined with the target type in one argument.
    Result direct(convertWhole(g, IMC_GRAY | CORCNV_DIRECT));
    Result scaled(convertWhole(g, IMC_GRAY | CORCNV_SCALE));
    Img small(3, 1, IMC_GRAY16);
    // Such small numbers survive only the direct method; the default shift by 8 would turn all of
    // them into 0.
    small.fill<WORD>([](int x, int, int) { return x + 1; }); // plane numbers 1..3
    Result planes(convertWhole(small, IMC_GRAY | CORCNV_DIRECT));
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(direct.at<BYTE>(x, 0), 255); // clamped
        // Scaling spreads the image's own minimum and maximum over 0..255. For x = 1 that is
        // 63.75, and the tolerance of 0.51 accepts the rounded 64 but not a truncated 63.
        EXPECT_NEAR(scaled.at<BYTE>(x, 0), x * 255.0 / 4, 0.51);
    }
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(planes.at<BYTE>(x, 0), x + 1);
}

TEST(ToType, DisplayTableTravelsWithAGreyCopy)
{
    Img g(2, 1, IMC_GRAY);
    // An inverting table, so that a copy which fell back to an identity table would fail the
    // comparison.
    std::vector<BYTE> table(256);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = BYTE(255 - i);
    ASSERT_EQ(CorImgControl(g.id(), COR_CTL_SET_DISPLAY_TABLE, 0, 0, table.data()), 0);
    Result copy(convertWhole(g, IMC_GRAY));
    std::vector<BYTE> got(256);
    ASSERT_EQ(CorImgControl(copy.id(), COR_CTL_DISPLAY_TABLE, 0, 0, got.data()), 0);
    EXPECT_EQ(got, table);
}

// Deep grey to 8-bit grey gives what the screen shows: the display range
// in force (set, inverted or fitted) decides the grey, and the new image
// shows its pixels as they are.
TEST(ToType, DeepGreyToGreyFollowsTheDisplayRange)
{
    Img g16(4, 1, IMC_GRAY16), g12(3, 1, IMC_GRAY12), f(3, 1, IMC_FLOAT);
    const WORD values[4] = {0, 2048, 4095, 40000};
    g16.fill<WORD>([&](int x, int, int) { return values[x]; });
    g12.fill<WORD>([](int x, int, int) { return 100 + 100 * x; });
    f.fill<float>([](int x, int, int) { return 0.25f + 0.25f * float(x); });
    // The first two members are the ends of the range, and the 1 in the third inverts it.
    COR_DISPLAY_RANGE twelveBits {0, 4095, 0, 0, 0, 255}, inverted {100, 300, 1, 0, 0, 255};
    ASSERT_EQ(CorImgControl(g16.id(), COR_CTL_SET_DISPLAY_RANGE, 0, 0, &twelveBits), 0);
    ASSERT_EQ(CorImgControl(g12.id(), COR_CTL_SET_DISPLAY_RANGE, 0, 0, &inverted), 0);
    // Fits the range to the pixels, here 0.25..0.75, so the three values land on black, middle and
    // white.
    ASSERT_EQ(CorImgControl(f.id(), COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr), 0);

    Result a(convertWhole(g16, IMC_GRAY)), b(convertWhole(g12, IMC_GRAY)), c(convertWhole(f, IMC_GRAY));
    // The display path truncates: 2048 * 255 / 4095 = 127.5 gives 127. In the inverted range, 200
    // lies halfway, and 255 - 127 = 128. The value 40000 is above the range and is clamped to 255.
    const int wantA[4] = {0, 127, 255, 255}, wantB[3] = {255, 128, 0}, wantC[3] = {0, 127, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(a.at<BYTE>(x, 0), wantA[x]) << x;
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(b.at<BYTE>(x, 0), wantB[x]) << x;
        EXPECT_NEAR(c.at<BYTE>(x, 0), wantC[x], 1) << x;
    }
    std::vector<BYTE> table(256);
    ASSERT_EQ(CorImgControl(a.id(), COR_CTL_DISPLAY_TABLE, 0, 0, table.data()), 0);
    // The range is already worked into the pixels, so the new image needs an identity table;
    // otherwise it would be applied a second time on display.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[size_t(i)], i);
    // A method of the caller wins over the display table.
    CORAREA area = CorImgOpenArea(g16.id(), COR_ACCESS_READ, nullptr);
    Result direct(CorCnvToType(area, IMC_GRAY | CORCNV_DIRECT, nullptr));
    CorImgCloseArea(area);
    // Pixel 1 holds 2048, which the direct method clamps to 255, where the display range gave 127.
    EXPECT_EQ(direct.at<BYTE>(1, 0), 255);
}

// Deep grey onto 8 bits: an area of every 16-bit value (and a 12-bit one)
// converted whole, where the levels of all values are worked out first,
// gives on every pixel what its row converted alone gives, with a range of
// whole values, one with fractions and none (the bit shift).
TEST(ToType, DeepGreyLevelsOfLargeAreasAreThoseOfSmallOnes)
{
    struct Case {
        int type;
        // When false, no range is passed at all and the zeros in range are not used.
        bool withRange;
        double range[2];
    };
    const Case cases[]
        = {{IMC_GRAY16, true, {1000, 60000}}, {IMC_GRAY16, true, {-5.5, 300.25}}, {IMC_GRAY16, true, {0, 65535}},
            {IMC_GRAY16, false, {}}, {IMC_GRAY12, true, {100, 4000}}, {IMC_GRAY12, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " range " << c.withRange << " " << c.range[0] << ".."
                                        << c.range[1]);
        Img img(256, 256, c.type);
        // 256 x 256 pixels hold each 16-bit value exactly once. With the 12-bit mask each value
        // appears 16 times.
        img.fill<WORD>([&](int x, int y, int) { return (y * 256 + x) & (c.type == IMC_GRAY12 ? 4095 : 65535); });
        CORAREA whole = CorImgOpenArea(img.id(), COR_ACCESS_READ, nullptr);
        Result all(CorCnvToTypeEx(whole, IMC_GRAY, 0, 1, c.withRange ? c.range : nullptr));
        CorImgCloseArea(whole);
        ASSERT_GE(all.id(), 0);
        int differ = 0;
        for (int y = 0; y < 256; ++y) {
            // An area one row high, 256 pixels instead of 65536; the edges are inclusive.
            const RECT row {0, y, 255, y};
            CORAREA a = CorImgOpenArea(img.id(), COR_ACCESS_READ, &row);
            Result one(CorCnvToTypeEx(a, IMC_GRAY, 0, 1, c.withRange ? c.range : nullptr));
            CorImgCloseArea(a);
            ASSERT_GE(one.id(), 0);
            CORAREA ra = CorImgOpenArea(one.id(), COR_ACCESS_READ, nullptr);
            CORAREA wa = CorImgOpenArea(all.id(), COR_ACCESS_READ, nullptr);
            // Counts the rows that differ, so a mismatch gives one failure per case instead of
            // thousands.
            differ += std::memcmp(CorImgGetRowPtr(ra, 0), CorImgGetRowPtr(wa, y), 256) != 0;
            CorImgCloseArea(ra);
            CorImgCloseArea(wa);
        }
        EXPECT_EQ(differ, 0);
    }
}

// The range of the caller spreads its values over the target's, clamped.
TEST(ToType, TheCallersRangeSpreadsItsValues)
{
    Img g16(5, 1, IMC_GRAY16);
    g16.fill<WORD>([](int x, int, int) { return 500 + 500 * x; }); // 500..2500
    // An inverted display range is set on purpose: if it still had a say, the greys below would
    // fall from left to right instead of rising.
    COR_DISPLAY_RANGE inverted {0, 65535, 1, 0, 0, 255};
    ASSERT_EQ(CorImgControl(g16.id(), COR_CTL_SET_DISPLAY_RANGE, 0, 0, &inverted), 0);
    CORAREA area = CorImgOpenArea(g16.id(), COR_ACCESS_READ, nullptr);
    const double range[2] = {1000.0, 2000.0};
    Result grey(CorCnvToTypeEx(area, IMC_GRAY, 0, 1, range));
    Result deep(CorCnvToTypeEx(area, IMC_GRAY12, 0, 1, range));
    // A range of no width cannot be spread over anything and has to be refused with an error.
    const double empty[2] = {2000.0, 2000.0};
    EXPECT_LT(CorCnvToTypeEx(area, IMC_GRAY, 0, 1, empty), 0);
    CorImgCloseArea(area);
    // 500 lies below the range and 2500 above it, so both are clamped; 1500 is the middle, 127.5,
    // and rounds up to 128.
    const int want[5] = {0, 0, 128, 255, 255};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(grey.at<BYTE>(x, 0), want[x]) << x;
    EXPECT_NEAR(deep.at<WORD>(2, 0), 2048, 1);
    EXPECT_EQ(deep.at<WORD>(3, 0), 4095);
}

TEST(ToType, FrameRuns)
{
    Img seq(4, 2, IMC_GRAY, 3);
    // Each frame gets its own tens digit, so a pixel value tells which frame it came from.
    for (int f = 0; f < 3; ++f)
        seq.fill<BYTE>([f](int x, int, int) { return f * 10 + x; }, f);
    CORAREA a = CorImgOpenArea(seq.id(), COR_ACCESS_READ, nullptr);
    // Starts at frame 1, and a count of -1 means all frames up to the last.
    Result tail(CorCnvToTypeEx(a, IMC_GRAY16, 1, -1, nullptr));
    ASSERT_GE(tail.id(), 0);
    EXPECT_EQ(tail.attr(COR_CTL_FRAME_COUNT), 2);
    // Frames are renumbered from 0 in the result: its frame 0 is source frame 1.
    EXPECT_EQ(tail.at<WORD>(3, 1, 0, 0), (10 + 3) << 8);
    EXPECT_EQ(tail.at<WORD>(3, 1, 0, 1), (20 + 3) << 8);
    Result one(CorCnvToTypeEx(a, IMC_GRAY, 2, 1, nullptr));
    EXPECT_EQ(one.attr(COR_CTL_FRAME_COUNT), 1);
    EXPECT_EQ(one.at<BYTE>(1, 0), 21);
    EXPECT_LT(CorCnvToTypeEx(a, IMC_GRAY, 3, 1, nullptr), 0);
    // A count running past the last frame is an error; the run is not shortened to fit.
    EXPECT_LT(CorCnvToTypeEx(a, IMC_GRAY, 1, 5, nullptr), 0);
    EXPECT_LT(CorCnvToTypeEx(a, IMC_GRAY, -1, 1, nullptr), 0);
    CorImgCloseArea(a);
}

TEST(ToType, BadArguments)
{
    EXPECT_LT(CorCnvToType(nullptr, IMC_GRAY, nullptr), 0);
    Img g(2, 2, IMC_GRAY);
    CORAREA a = CorImgOpenArea(g.id(), COR_ACCESS_READ, nullptr);
    EXPECT_LT(CorCnvToType(a, 7, nullptr), 0);
    EXPECT_LT(CorCnvToType(a, 10, nullptr), 0);
    // The two methods exclude each other, so asking for both is an error and neither takes
    // precedence.
    EXPECT_LT(CorCnvToType(a, IMC_GRAY | CORCNV_DIRECT | CORCNV_SCALE, nullptr), 0);
    CorImgCloseArea(a);
}

} // namespace
