// The image information dialog's arithmetic: units, sizes, bytes, the
// class line, text limits and the statements a change records.  Expected
// values are worked out by hand from the physical units (1 inch = 0.0254 m)
// and the dialog's rules.
#include "infocalc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The value typed back is the rounded one that was shown, so a round trip may move the resolution:
// 2953 dots per metre show as 30 per centimetre, and 30 gives 3000.
TEST(InfoUnits, ResolutionInTheShownUnitAndBack)
{
    struct Case {
        // dpm is the stored value and shown the number displayed for it; back is worked out from
        // shown, not from dpm.
        long dpm, factor, shown, back;
    };
    // The last row fixes the inch factor at 39.37 rather than 1 / 0.0254: a million dots per inch
    // give 39,370,000 per metre, where the exact inch would give 39,370,079.
    const Case cases[] = {
        {2953, info::kInchFactor, 75, 2953},          // 75 dpi = 2952.76 dots per metre
        {11811, info::kInchFactor, 300, 11811},       // 300 dpi = 11811.02
        {2953, info::kCentimetreFactor, 30, 3000},    // 29.53 dots per centimetre
        {11811, info::kCentimetreFactor, 118, 11800}, // 118.11
        {0, info::kInchFactor, 0, 0},
        {39370000, info::kInchFactor, 1000000, 39370000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpm) + " / " + std::to_string(c.factor));
        EXPECT_EQ(info::shownResolution(c.dpm, c.factor), c.shown);
        EXPECT_EQ(info::dotsPerMetre(c.shown, c.factor), c.back);
    }
    // Large values do not wrap in 32 bits.
    EXPECT_EQ(info::shownResolution(2000000000, info::kCentimetreFactor), 20000000);
}

// The bound is what VtWsChangeInfo's Integer of dots per inch carries:
// 32767 inches; in centimetres 12900 (1,290,000 dots per metre, recorded as
// 32766 dots per inch), 12901 would record 32769.
TEST(InfoUnits, AcceptedResolutionsAndTheirMessage)
{
    // The values sit on both sides of the limits: 25 and the upper bound pass, 24 and the bound
    // plus one do not.
    struct Case {
        long factor;
        long accepted[3];
        long refused[4];
        const char* message;
    };
    const Case cases[] = {
        {info::kInchFactor, {25, 26, 32767}, {-1, 0, 24, 32768}, "The resolution must be between 25 and 32767."},
        {info::kCentimetreFactor, {25, 26, 12900}, {-1, 0, 24, 12901}, "The resolution must be between 25 and 12900."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        for (long v : c.accepted) {
            EXPECT_TRUE(info::resolutionAcceptable(v, c.factor)) << v;
            // Whatever the unit shown, an accepted value is taken to dots per metre and then to
            // dots per inch, which must still fit a signed 16-bit Integer.
            EXPECT_LE(info::shownResolution(info::dotsPerMetre(v, c.factor), info::kInchFactor), 32767) << v;
        }
        for (long v : c.refused)
            EXPECT_FALSE(info::resolutionAcceptable(v, c.factor)) << v;
        EXPECT_EQ(info::resolutionRangeMessage(c.factor), c.message);
    }
    // 12901 per centimetre is 1,290,100 per metre; divided by 39.37 that is 32768.6, rounded to
    // 32769, so 12900 is the largest value that fits.
    EXPECT_EQ(info::shownResolution(info::dotsPerMetre(12901, info::kCentimetreFactor), info::kInchFactor), 32769);
}

TEST(InfoUnits, SizesInUnitsAndBytes)
{
    struct Size {
        long pixels, resolution;
        const char* shown;
    };
    // The quotient is rounded to two decimals, not cut: 2 / 3 shows 0.67. A zero or negative
    // resolution gives an empty text instead of a division, while zero pixels still give 0.00.
    const Size sizes[] = {
        {150, 300, "0.50"},
        {640, 75, "8.53"},
        {1, 3, "0.33"},
        {2, 3, "0.67"},
        {300, 300, "1.00"},
        {65535, 25, "2621.40"},
        {5, 0, ""},
        {5, -2, ""},
        {0, 72, "0.00"},
    };
    for (const Size& s : sizes)
        EXPECT_EQ(info::sizeInUnits(s.pixels, s.resolution), s.shown) << s.pixels << " at " << s.resolution;

    struct Bytes {
        long width, height;
        int bits;
        uint64_t bytes;
        const char* shown;
    };
    // The size is width x height x stored bits / 8: 16 x 2 pixels of one bit are 32 bits, so 4
    // bytes. The large row is 65535 x 65535 x 6 and needs 64-bit arithmetic from the first product
    // on.
    const Bytes bytes[] = {
        {640, 480, 8, 307200, "307,200"},
        {100, 100, 12, 20000, "20,000"}, // 12 bits are kept in 16
        {16, 2, 1, 4, "4"},
        {1000, 1000, 24, 3000000, "3,000,000"},
        {65535, 65535, 48, 25769017350ULL, "25,769,017,350"}, // beyond 32 bits
        {0, 10, 8, 0, "0"},
    };
    for (const Bytes& b : bytes) {
        SCOPED_TRACE(std::to_string(b.width) + " x " + std::to_string(b.height) + " x " + std::to_string(b.bits));
        EXPECT_EQ(info::imageBytes(b.width, b.height, b.bits), b.bytes);
        EXPECT_EQ(info::commaNumber(b.bytes), b.shown);
    }
    // The separator appears at the fourth digit, and a first group of three digits gets none
    // before it.
    EXPECT_EQ(info::commaNumber(999), "999");
    EXPECT_EQ(info::commaNumber(1000), "1,000");
    EXPECT_EQ(info::commaNumber(100000), "100,000");
}

TEST(InfoUnits, ClassLineAndDefaultRange)
{
    struct Case {
        long imageClass;
        int bits;
        double high;
    };
    // The upper end follows the bits of one sample, not of the pixel: 36 bits are three samples of
    // 12, hence 4095, and 48 bits are three of 16, hence 65535. Class 5 has 32 bits and still gets
    // 255.
    const Case cases[] = {
        {0, 1, 1},
        {1, 8, 255},
        {2, 8, 255},
        {3, 24, 255},
        {4, 12, 4095},
        {5, 32, 255},
        {6, 16, 65535},
        {8, 36, 4095},
        {9, 48, 65535},
        {7, 8, 255},
        {-1, 8, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageClass);
        EXPECT_EQ(info::classLine(c.imageClass).bits, c.bits);
        // Both start at -1, which no row expects, so an end that defaultRange left unset would
        // show.
        double low = -1, high = -1;
        info::defaultRange(c.imageClass, low, high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, c.high);
    }
    // Unknown classes read as plain grey.
    EXPECT_STREQ(info::classLine(7).name, info::classLine(1).name);
    // Deep grey of 16 bits and of 12 bits must stay distinguishable by name.
    EXPECT_STRNE(info::classLine(6).name, info::classLine(4).name);
}

TEST(InfoTexts, DecimalFieldsAndUtf8Limits)
{
    struct Number {
        const char* text;
        long value;
    };
    // Leading blanks and a sign are taken, and reading stops at the first character that is no
    // digit. Text without a number gives 0, which resolutionAcceptable refuses because it lies
    // below 25.
    const Number numbers[] = {
        {"75", 75},
        {"  300", 300},
        {"300dpi", 300},
        {"", 0},
        {"abc", 0},
        {"-3", -3},
        {"+12", 12},
    };
    for (const Number& n : numbers)
        EXPECT_EQ(info::parseDecimal(n.text), n.value) << n.text;
    // A very long number stays out of range instead of wrapping.
    EXPECT_GT(info::parseDecimal("99999999999999999999999"), info::maxResolution(info::kInchFactor));

    const std::string e = "\xC3\xA9";             // é, 2 bytes
    const std::string euro = "\xE2\x82\xAC";      // €, 3 bytes
    const std::string smile = "\xF0\x9F\x98\x80"; // 4 bytes
    // The limit counts bytes, yet a character is kept whole or dropped whole.
    struct Cut {
        std::string text;
        size_t limit;
        std::string kept;
    };
    // In "a" + é, a cut at 2 bytes would split the é, so just the "a" remains. The two rows with
    // 62 and 61 x's pin kShortTextBytes at 63: 62 + 2 bytes is too long, 61 + 2 just fits and the
    // "y" is dropped.
    const Cut cuts[] = {
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {e, 1, ""},
        {"a" + e, 2, "a"},
        {"a" + e, 3, "a" + e},
        {euro + euro, 5, euro},
        {smile, 3, ""},
        {std::string(62, 'x') + e, info::kShortTextBytes, std::string(62, 'x')},
        {std::string(61, 'x') + e + "y", info::kShortTextBytes, std::string(61, 'x') + e},
        {std::string(510, 'x') + euro, info::kCommentBytes, std::string(510, 'x')},
    };
    for (const Cut& c : cuts)
        EXPECT_EQ(info::cutUtf8(c.text, c.limit), c.kept) << c.text.size() << " bytes to " << c.limit;
}

TEST(InfoStatements, ChangesRecordEveryFieldInOrder)
{
    info::Values before;
    before.resX = before.resY = 2953;
    before.title = "Old";
    before.artist = "Ann";
    before.date = "2026:01:02 03:04:05";
    before.comment = "Line";
    before.rangeMax = 255;
    // Equal values record nothing, not even the unchanged fields.
    EXPECT_TRUE(info::changeStatements(before, before, 1, false).empty());

    info::Values after = before;
    after.title = "Say \"hi\"";
    // One changed title records all six fields: four texts, then the two resolutions. A quote
    // inside a text is doubled for the macro string.
    EXPECT_EQ(info::changeStatements(before, after, 1, false),
        (std::vector<std::string> {"VtWsChangeDescription(INF_ARTIST,\"Ann\")",
            "VtWsChangeDescription(INF_DESCRIPTION,\"Line\")", "VtWsChangeDescription(INF_TITLE,\"Say \"\"hi\"\"\")",
            "VtWsChangeDescription(INF_DATE,\"2026:01:02 03:04:05\")", "VtWsChangeInfo(INF_DPIX,75)",
            "VtWsChangeInfo(INF_DPIY,75)"}));

    // Resolutions are recorded in dots per inch whatever the unit shown;
    // a line break in a text stays a string expression.
    after = before;
    after.resX = 11811;
    after.comment = "a\nb";
    // The last argument selects the prefix: true gives VtGal, false gives VtWs.
    const std::vector<std::string> s = info::changeStatements(before, after, 3, true);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[1], "VtGalChangeDescription(INF_DESCRIPTION,\"a\" & Chr(10) & \"b\")");
    EXPECT_EQ(s[4], "VtGalChangeInfo(INF_DPIX,300)");
    EXPECT_EQ(s[5], "VtGalChangeInfo(INF_DPIY,75)");

    // Floating point: the range first, and a change of the range alone
    // counts.
    after = before;
    after.rangeMin = -0.125;
    after.rangeMax = 1e10;
    const std::vector<std::string> f = info::changeStatements(before, after, 5, false);
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[0], "VtWsChangeDescription(INF_RANGE,\"-0.125, 1e+10\")");
    EXPECT_EQ(f[1], "VtWsChangeDescription(INF_ARTIST,\"Ann\")");
    // For class 1 the same change still sets off the recording, but the range statement is left
    // out: six statements, not seven.
    EXPECT_EQ(info::changeStatements(before, after, 1, false).size(), 6u);
}

} // namespace
