// The display range "auto" of a floating-point image from a macro run
// headless: VtWsChangeDescription(26, "auto") sets the range to the lowest
// and highest value of the image, NaN pixels skipped wherever they sit
// (numpy's nanmin and nanmax of the six values), and VtDocGet(26) reads it.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct RangeCase {
    const char* name;
    // The six pixels (3 x 2) as the bit patterns of IEEE single values:
    // &H7FC00000 NaN, &HBF800000 -1, &H40000000 2, &H40800000 4,
    // &H3F000000 0.5, &H40400000 3, &H40F00000 7.5.
    const char* pixels[6];
    const char* expected;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FloatAutoRange : public ::testing::TestWithParam<RangeCase> { };

TEST_P(FloatAutoRange, skipsNaNWhereverItSits)
{
    const RangeCase& c = GetParam();
    std::string body = "Sub Main()\r\n"
                       " Dim h As Long, r As Long\r\n"
                       " Dim px(0 To 2) As Long\r\n"
                       " Dim rng(0 To 1) As Single\r\n"
                       " If VtWsCreate(3, 2, 72, IMC_FLOAT) < 0 Then Print \"no image\": Exit Sub\r\n"
                       " h = VtDocOpenAoi(-3, 2)\r\n";
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            body += std::string(" px(") + std::to_string(x) + ") = " + c.pixels[y * 3 + x] + "\r\n";
        body += " r = VtDocPutLine(h, " + std::to_string(y) + ", px(0), 0)\r\n";
        body += " If r <> 0 Then Print \"row " + std::to_string(y) + " \" & r\r\n";
    }
    body += " r = VtDocCloseVri(h)\r\n"
            " r = VtWsChangeDescription(26, \"auto\")\r\n"
            " If r <> 0 Then Print \"auto \" & r\r\n"
            " r = VtDocGet(26, -3, rng(0))\r\n"
            " Print \"range \" & rng(0) & \" \" & rng(1) & \" ret \" & r\r\n"
            "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, std::string("range ") + c.expected + " ret 0\n") << o.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatAutoRange,
    ::testing::Values(
        RangeCase {
            "no_nan", {"&H40000000", "&HBF800000", "&H40800000", "&H3F000000", "&H40400000", "&H40F00000"}, "-1 7.5"},
        RangeCase {"nan_first", {"&H7FC00000", "&HBF800000", "&H40800000", "&H3F000000", "&H40400000", "&H40F00000"},
            "-1 7.5"},
        RangeCase {"nan_middle", {"&H40000000", "&HBF800000", "&H40800000", "&H7FC00000", "&H40400000", "&H40F00000"},
            "-1 7.5"},
        RangeCase {
            "nan_last", {"&H40000000", "&HBF800000", "&H40800000", "&H3F000000", "&H40400000", "&H7FC00000"}, "-1 4"},
        // The lowest value first and a NaN before the highest.
        RangeCase {"nan_before_high",
            {"&HBF800000", "&H7FC00000", "&H40F00000", "&H3F000000", "&H40400000", "&H40000000"}, "-1 7.5"},
        // No value at all: the range of no values is 0 to 0.
        RangeCase {
            "all_nan", {"&H7FC00000", "&H7FC00000", "&H7FC00000", "&H7FC00000", "&H7FC00000", "&H7FC00000"}, "0 0"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
