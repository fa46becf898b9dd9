// Number formatting and parsing, byte swapping, label clean-up and the
// rectangles whose right and bottom edges are inside.
#include "vtutil/files.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// One row of the ftoa table. The text is compared in full, so a missing sign, a stray zero or
// another separator fails the row.
struct FtoaCase {
    double value;
    // The low five bits are the field width, which the test masks with 0x1F: 0x5A gives 26 and
    // 0x0A gives 10. Rows that differ in one higher bit show what that bit does: 2.5 gives "2.5"
    // with 0x5A but "2,5" with 0x85A, and 1234.5 turns into "1.2345e3" once 0x2000 is set.
    WORD format;
    const char* expected;
};

std::string formatted(double value, WORD format)
{
    char buf[64];
    // With no zero byte in the buffer beforehand, the text ends in the right place only if ftoa
    // writes its own terminator. The string is built from the pointer ftoa returns, so that result
    // is tested too.
    std::memset(buf, 'X', sizeof buf);
    return ftoa(value, buf, format);
}

class FtoaTable : public ::testing::TestWithParam<FtoaCase> { };

TEST_P(FtoaTable, WritesTheExpectedText)
{
    const FtoaCase& c = GetParam();
    const std::string text = formatted(c.value, c.format);
    EXPECT_EQ(text, c.expected) << "value " << c.value << " format 0x" << std::hex << c.format;
    // Whatever the form, the text fits the field (except the fixed answers
    // for zero and overflow, which callers size for).
    const int width = c.format & 0x1F;
    // The width counts the terminator, hence the limit of width - 1: with 0x0A, "12345678" has 8
    // characters and the limit is 9. The rows with width 0 all hold the value zero and have no
    // limit to check.
    if (text != "ovf" && c.value != 0.0 && width > 0) {
        EXPECT_LE(static_cast<int>(text.size()), width - 1) << text;
    }
}

// A given precision counts significant digits, not decimals. With 0x7A, 1234.5678 becomes "1230":
// three digits, then a zero to keep the magnitude. With 0xFA it keeps seven and becomes
// "1234.568". Rounding can lengthen the integer part, as 9.96 to two digits gives "10".
INSTANTIATE_TEST_SUITE_P(Ftoa, FtoaTable,
    ::testing::Values(
        // Texts callers have long relied on.
        FtoaCase {0.25, 0x5A, ".25"}, FtoaCase {-3.0, 0x5A, "-3"}, FtoaCase {3.0, 0x405A, "3.0"},
        FtoaCase {2.5, 0x85A, "2,5"},
        // Zero in each form.
        FtoaCase {0.0, 0x2000, "0e0"}, FtoaCase {0.0, 0x4000, "0.0"}, FtoaCase {0.0, 0x4800, "0,0"},
        FtoaCase {0.0, 0x001A, "0"}, FtoaCase {-0.0, 0x101A, "0"},
        // Out of the exponent range, whatever the format.
        FtoaCase {1e120, 0x5A, "ovf"}, FtoaCase {-1e120, 0x5A, "ovf"}, FtoaCase {1e120, 0x201A, "ovf"},
        FtoaCase {1e120, 0x801A, "ovf"}, FtoaCase {1e-120, 0x001A, "ovf"}, FtoaCase {INFINITY, 0x0A, "ovf"},
        FtoaCase {NAN, 0x0A, "ovf"},
        // Width decides the digits when no precision is given.
        FtoaCase {3.14159268, 0x0A, "3.1415927"}, FtoaCase {12345678.0, 0x0A, "12345678"},
        FtoaCase {123456789.0, 0x0A, "1.23457e8"}, FtoaCase {-12345678.0, 0x0A, "-1.2346e7"},
        FtoaCase {0.001234, 0x0A, ".001234"}, FtoaCase {0.000123456789, 0x0A, ".00012346"},
        FtoaCase {123.456, 0x05, "123"}, FtoaCase {0.5, 0x05, ".5"},
        // Too narrow for the fixed form: exponent form, or overflow.
        FtoaCase {1234.5, 0x05, "1.e3"}, FtoaCase {1234.5, 0x04, "ovf"}, FtoaCase {0.05, 0x05, "ovf"},
        FtoaCase {1e-7, 0x08, "1.e-7"}, FtoaCase {1.5e-5, 0x08, "1.5e-5"}, FtoaCase {1.5e15, 0x0A, "1.5e15"},
        FtoaCase {2.5e-12, 0x0A, "2.5e-12"},
        // Exponent -10 has two digits although the value is above 1e-10.
        FtoaCase {5.12345e-10, 0x0A, "5.123e-10"},
        // Forced exponent form, with and without a precision.
        FtoaCase {1234.5, 0x200A, "1.2345e3"}, FtoaCase {100000.0, 0x2008, "1.e5"}, FtoaCase {1234.5, 0x204A, "1.2e3"},
        FtoaCase {-0.00125, 0x200C, "-1.25e-3"}, FtoaCase {2.5, 0x280A, "2,5e0"},
        // Precision rounds; carries move the separator.
        FtoaCase {9.96, 0x5A, "10"}, FtoaCase {0.999, 0x5A, "1"}, FtoaCase {0.999, 0x405A, "1.0"},
        FtoaCase {1234.5678, 0x7A, "1230"}, FtoaCase {1234.5678, 0xFA, "1234.568"},
        FtoaCase {1234.5678, 0xDA, "1234.57"}, FtoaCase {0.012345, 0x7A, ".0123"},
        // Integer part only.
        FtoaCase {3.99, 0x800A, "3"}, FtoaCase {-3.99, 0x800A, "-3"}, FtoaCase {0.5, 0x800A, "0"},
        FtoaCase {123.7, 0x800A, "123"}, FtoaCase {12345.0, 0x804A, "12000"},
        FtoaCase {123456789.0, 0x800A, "123456789"},
        // Sign and separator flags together.
        FtoaCase {2.5, 0x100A, "+2.5"}, FtoaCase {3.0, 0x580A, "+3,0"}, FtoaCase {-2.5, 0x100A, "-2.5"},
        FtoaCase {7.0, 0x1003, "ovf"},
        // A wide field does not show the binary noise of the fraction.
        FtoaCase {0.1, 0x001A, ".1"}, FtoaCase {1.0 / 3.0, 0x001A, ".333333333333333"}));

TEST(Ftoa, IgnoresTheDecimalCommaOfTheProcessLocale)
{
    // setlocale returns null when the German locale is not installed. The process then keeps its
    // old locale, and both expectations must hold there as well.
    const char* changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(formatted(2.5, 0x5A), "2.5");
    EXPECT_EQ(formatted(12345.0, 0x2000 | 0x0A), "1.2345e4");
    // The locale belongs to the whole process, so a comma left behind would reach later tests.
    // EXPECT does not leave the function on failure, so this line is reached either way.
    if (changed)
        std::setlocale(LC_NUMERIC, "C");
}

// The fixed form is used while the integer part fits the digits: 123.0 with 3 gives "+123.", but
// 1234.5 needs four and becomes "+1.23E+03". Small values such as 0.05 also change to the exponent
// form. A three-digit exponent is still written for 1e100, while 2^400, about 2.6e120, is out of
// range. The equally small 2^-400 counts as zero.
TEST(DoubleToString, FixedAndScientificForms)
{
    struct Case {
        double value;
        // Significant digits, with the leading 0 of a zero value counted as one: 0.0 with 3 gives
        // "+0.00".
        SHORT digits;
        const char* expected;
    } cases[] = {
        {1234.5, 3, "+1.23E+03"},
        {12.5, 4, "+12.50"},
        {-0.5, 2, "-0.50"},
        {0.0, 3, "+0.00"},
        {0.0, 1, "+0."},
        {1e-5, 3, "+1.00E-05"},
        {9.999, 3, "+10.0"},
        {123.0, 3, "+123."},
        {0.05, 2, "+5.0E-02"},
        {-123456.0, 2, "-1.2E+05"},
        {std::ldexp(1.0, 400), 3, "+oor"},
        {-std::ldexp(1.0, 400), 3, "-oor"},
        {std::ldexp(1.0, -400), 2, "+0.0"},
        {1e99, 2, "+1.0E+99"},
        {1e100, 3, "+1.00E+100"},
    };
    for (const Case& c : cases) {
        char buf[64];
        EXPECT_STREQ(DoubleToString(buf, c.value, c.digits), c.expected) << c.value << " " << c.digits;
    }
}

// Digits beyond the scale are dropped, not rounded: "12.345" at scale 100 gives 1234. For "-0.5"
// the integer part is 0 and carries no sign, so the minus has to be remembered separately to reach
// -5.
TEST(FixedPointParsing, FractionDigitsFollowTheScale)
{
    struct Case {
        const char* text;
        LONG scale;
        LONG fixed;
        // watol gives 0 for the whole text when it holds anything but digits and one point.
        // AtoFixed reads as far as it can, so "1.2.3" at scale 10 is 12 there and 0 here.
        LONG checked; // watol
    } cases[] = {
        {"12.3", 100, 1230, 1230},
        {"12", 100, 1200, 1200},
        {"12.345", 100, 1234, 1234},
        {"7.", 10, 70, 70},
        {".5", 1000, 500, 500},
        {"0.05", 1000, 50, 50},
        {"3.25", 1, 3, 3},
        // A sign makes the whole value negative; watol accepts no sign.
        {"-1.5", 10, -15, 0},
        {"-0.5", 10, -5, 0},
        {"1.2.3", 10, 12, 0},
        {"abc", 10, 0, 0},
        {"", 10, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AtoFixed(c.text, c.scale), c.fixed) << c.text;
        EXPECT_EQ(watol(c.text, c.scale), c.checked) << c.text;
    }
}

// These checks only look at which characters occur. The empty text passes both and a lone "."
// passes isstrfloat, so a caller that needs a number must test for these itself.
TEST(TextChecks, IntegerAndDecimalTexts)
{
    EXPECT_TRUE(isstrint(""));
    EXPECT_TRUE(isstrint("0123"));
    EXPECT_FALSE(isstrint("12a"));
    EXPECT_FALSE(isstrint("-1"));
    EXPECT_FALSE(isstrint("1.0"));
    EXPECT_TRUE(isstrfloat(""));
    EXPECT_TRUE(isstrfloat("1.5"));
    EXPECT_TRUE(isstrfloat("."));
    EXPECT_FALSE(isstrfloat("1.2.3"));
    EXPECT_FALSE(isstrfloat("-1"));
    EXPECT_FALSE(isstrfloat("1e5"));
}

// Blanks are skipped even between digits, so "1 2" is 12. A negative zero is refused although "0"
// and "00" are accepted. Both ends of the 32-bit range are valid, and one more than the maximum
// fails instead of wrapping round.
TEST(ValidateAtol, AcceptsOnlyWholeNumbers)
{
    struct Case {
        const char* text;
        BOOL ok;
        LONG value;
    } cases[] = {
        {" -12", TRUE, -12},
        {"0", TRUE, 0},
        {"00", TRUE, 0},
        {"+7", TRUE, 7},
        {"\t42", TRUE, 42},
        {"1 2", TRUE, 12},
        {"2147483647", TRUE, 2147483647},
        {"-2147483648", TRUE, -2147483647 - 1},
        {"1-2", FALSE, 0},
        {"-0", FALSE, 0},
        {"", FALSE, 0},
        {"  ", FALSE, 0},
        {"-", FALSE, 0},
        {"abc", FALSE, 0},
        {"1.5", FALSE, 0},
        {"2147483648", FALSE, 0},
        {"99999999999", FALSE, 0},
    };
    for (const Case& c : cases) {
        // The start value differs from every expected one. The failing rows therefore show that 0
        // is stored on failure and the old value is not kept.
        LONG value = 12345;
        EXPECT_EQ(ValidateAtol(c.text, &value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

// Blanks may lead but not follow: "  2.5" is accepted and "1.5 " is not. At least one digit is
// needed before an exponent, so "." and "e5" fail, and the decimal separator is a point whatever
// the user's locale.
TEST(ValidateAtof, AcceptsNumbersWithOptionalExponent)
{
    struct Case {
        const char* text;
        BOOL ok;
        double value;
    } cases[] = {
        {"1.5e-3", TRUE, 0.0015},
        {"  2.5", TRUE, 2.5},
        {"+3", TRUE, 3.0},
        {"-2E+2", TRUE, -200.0},
        {".5", TRUE, 0.5},
        {"7", TRUE, 7.0},
        {"1.5.3", FALSE, 0.0},
        {"1-3", FALSE, 0.0},
        {"", FALSE, 0.0},
        {"1e2e3", FALSE, 0.0},
        {"1.5 ", FALSE, 0.0},
        {"abc", FALSE, 0.0},
        {"1,5", FALSE, 0.0},
        {".", FALSE, 0.0},
        {"e5", FALSE, 0.0},
    };
    for (const Case& c : cases) {
        double value = 99.0;
        EXPECT_EQ(ValidateAtof(c.text, &value), c.ok) << '"' << c.text << '"';
        // DOUBLE_EQ allows a few units in the last place, because 0.0015 has no exact binary form
        // and may be reached by different roundings.
        EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
    }
}

// Inner groups keep their zeros: 1000001 must give "1,000,001". The largest DWORD needs 13
// characters and the terminator.
TEST(MakeCommaNumber, GroupsOfThree)
{
    struct Case {
        DWORD value;
        const char* expected;
    } cases[] = {{1234567, "1,234,567"}, {1000, "1,000"}, {999, "999"}, {1000001, "1,000,001"},
        {4294967295u, "4,294,967,295"}, {1, "1"}};
    for (const Case& c : cases) {
        char buf[32];
        EXPECT_TRUE(MakeCommaNumber(buf, c.value));
        EXPECT_STREQ(buf, c.expected);
    }
    // Zero is reported as FALSE with an empty text, not as "0". The old content shows that the
    // buffer is really cleared.
    char buf[32] = "junk";
    EXPECT_FALSE(MakeCommaNumber(buf, 0));
    EXPECT_STREQ(buf, "");
}

// A doubled & stands for one literal &, and a single one is dropped. In "&&&x" the first two give
// "&" and the third goes, leaving "&x". Exactly three dots are removed, so "x.." stays.
TEST(RemoveEllipses, DropsTrailingDotsAndMnemonics)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"&Print...", "Print"}, {"Save &As", "Save As"}, {"A && B", "A & B"}, {"Wait...", "Wait"},
        {"x..", "x.."}, {"", ""}, {"&&&x", "&x"}, {"trailing&", "trailing"}};
    for (const Case& c : cases) {
        char buf[128];
        // RemoveEllipses edits its argument, so each literal is copied to writable memory first.
        std::strcpy(buf, c.in);
        EXPECT_STREQ(RemoveEllipses(buf), c.out) << c.in;
    }
    // Longer texts than a menu label are handled in place, without overrun.
    std::string longText(300, 'a');
    longText += "...";
    // The new string is read up to the terminator that the function writes. longText itself still
    // has a size of 303.
    EXPECT_EQ(std::string(RemoveEllipses(longText.data())), std::string(300, 'a'));
}

// Values with the top bit set would show a sign extension: a signed shift of 0xFF000001 could
// smear ones over the other bytes.
TEST(ByteSwapping, ReversesBytes)
{
    EXPECT_EQ(SwapWord(0x1234), 0x3412);
    EXPECT_EQ(SwapWord(0xFF00), 0x00FF);
    EXPECT_EQ(SwapLong(0x12345678u), 0x78563412u);
    EXPECT_EQ(SwapLong(0xFF000001u), 0x010000FFu);
}

// The Win32 PtInRect leaves out the right and bottom edges, so the two kinds of rectangle must not
// be mixed.
TEST(LRect, EdgesCountAsInside)
{
    LRECT r;
    SetLRect(&r, 10, 20, 30, 40);
    EXPECT_TRUE(PtInLRect(&r, 30, 40));
    EXPECT_TRUE(PtInLRect(&r, 10, 20));
    EXPECT_FALSE(PtInLRect(&r, 31, 40));
    EXPECT_FALSE(PtInLRect(&r, 30, 41));
    EXPECT_FALSE(PtInLRect(&r, 9, 25));

    OffsetLRect(&r, -5, 5);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.right, 25);
    EXPECT_EQ(r.bottom, 45);
    // Inflating moves both opposite edges, so the width grows by twice the amount: 5 to 25 becomes
    // 3 to 27.
    InflateLRect(&r, 2, 3);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 22);
    EXPECT_EQ(r.right, 27);
    EXPECT_EQ(r.bottom, 48);
}

// Because edges are inside, two rectangles that share only the corner (10,10) meet in a rectangle
// of one point, with left equal to right.
TEST(LRect, IntersectionTouchingEdges)
{
    LRECT a, b, out;
    SetLRect(&a, 0, 0, 10, 10);
    SetLRect(&b, 10, 10, 20, 20);
    ASSERT_TRUE(IntersectLRect(&out, &a, &b));
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.top, 10);
    EXPECT_EQ(out.right, 10);
    EXPECT_EQ(out.bottom, 10);

    SetLRect(&b, 11, 0, 20, 10);
    // Known values in the output show that a failed intersection writes nothing. The Win32
    // IntersectRect would set it to empty, so callers must look at the result first.
    SetLRect(&out, 1, 2, 3, 4);
    EXPECT_FALSE(IntersectLRect(&out, &a, &b));
    EXPECT_EQ(out.left, 1); // untouched
    EXPECT_EQ(out.bottom, 4);

    // The overlap takes the larger left and top and the smaller right and bottom: left is max(0,
    // -5) = 0 and bottom is min(10, 30) = 10.
    SetLRect(&b, -5, 3, 4, 30);
    ASSERT_TRUE(IntersectLRect(&out, &a, &b));
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.top, 3);
    EXPECT_EQ(out.right, 4);
    EXPECT_EQ(out.bottom, 10);
}

// The inner rectangle is the first argument. Equal rectangles contain each other, and one unit
// more on the right is enough to fail.
TEST(LRect, ContainmentAndCopies)
{
    LRECT outer, inner;
    SetLRect(&outer, 0, 0, 10, 10);
    SetLRect(&inner, 0, 0, 10, 10);
    EXPECT_TRUE(LRectInLRect(&inner, &outer));
    SetLRect(&inner, 0, 0, 11, 10);
    EXPECT_FALSE(LRectInLRect(&inner, &outer));

    RECT r {1, 2, 3, 4}, o {0, 0, 3, 4};
    EXPECT_TRUE(RectInRect(&r, &o));
    LRECT l;
    LRectFromRect(&l, &r);
    EXPECT_EQ(l.left, 1);
    EXPECT_EQ(l.bottom, 4);
    RECT back {};
    RectFromLRect(&back, &l);
    EXPECT_EQ(back.top, 2);
    EXPECT_EQ(back.right, 3);
}

// The arguments are arbitrary fillers. Only the exact result counts, and it is 0 for the first
// three and 1 for the others.
TEST(CompatibilityExports, AnswerTheirFixedValues)
{
    EXPECT_EQ(Convert4CharToOSType(0), 0);
    EXPECT_EQ(CheckMPJStatus(), 0);
    EXPECT_EQ(GetMacButton(1, 2), 0);
    EXPECT_EQ(MacDlgVolList(1, 2), 1);
    EXPECT_EQ(MacDlgDirListComboBox(1, 2, 3, 4, 5, 6), 1);
    EXPECT_EQ(DoMacPopupMenu(1, 2, 3, 4), 1);
}

} // namespace
