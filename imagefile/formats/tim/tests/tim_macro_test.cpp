// PerkinElmer TIM sets opened from BASIC macros run by the program
// headless: VtWsLoad and VtSeqOpen with good, too-small and wrong
// arguments, the code each answers and the words on the error output; the
// images loaded are saved as TIFF by the macro and read back with libtiff.
#include "frame_sets.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tim_macro_test {

constexpr int kWidth = 3;
constexpr int kHeight = 2;

// The 8-bit samples of group g: 10 g + i.
std::vector<int> groupPage(int g)
{
    return format_test::samplesOf(frame_sets::tim::groupSamples(g, kWidth, kHeight));
}

// dir/name.tim of `groups` groups and its frame files name.<group + G + 1>.
void writeSet(const std::string& dir, const std::string& name, int groups)
{
    frame_sets::tim::writeSet(dir, name, groups, kWidth, kHeight);
}

using format_test::MacroCase;

class TimMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir("tim_macro");
        writeSet(dir, "set", 3);
        writeSet(dir, "gap", 3);
        std::remove((dir + "/gap.5").c_str());
        format_test::writeFile(dir + "/zero.tim", "2\r\n3\r\n2\r\n0 8 0 a\r\n0 8 0 b\r\n");
    }

    void runCases(const std::vector<MacroCase>& cases) { format_test::runMacroCases(dir, cases); }

    std::string dir;
};

TEST_F(TimMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    const std::vector<std::vector<int>> all = {groupPage(0), groupPage(1), groupPage(2)};
    runCases({
        {"good set", "VtWsLoad(\"" + dir + "/set.tim\", \"tim\")", "", all, nullptr, 8},
        {"by extension", "VtWsLoad(\"" + dir + "/set.tim\", \"\")", "", all, nullptr, 8},
        {"other format", "VtWsLoad(\"" + dir + "/set.tim\", \"dv\")", "-1", {}, nullptr},
        {"numbers", "VtWsLoad(7, 8)", "-1", {}, "unknown format"},
        {"empty path", "VtWsLoad(\"\", \"tim\")", "-7", {}, nullptr},
        {"missing description", "VtWsLoad(\"" + dir + "/none.tim\", \"tim\")", "-1", {},
            "the header file cannot be opened"},
        {"missing frame file", "VtWsLoad(\"" + dir + "/gap.tim\", \"tim\")", "-1", {}, "gap.5"},
        {"zero groups", "VtWsLoad(\"" + dir + "/zero.tim\", \"tim\")", "-1", {},
            "zero.tim: a header field is damaged (the group lines: none). (7)"},
    });
}

TEST_F(TimMacro, VtWsLoadWithoutItsFormatIsRefused)
{
    const batch_run::Outcome o
        = format_test::runMacro(dir, "Sub Main\r\n Print VtWsLoad(\"" + dir + "/set.tim\")\r\nEnd Sub\r\n");
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("Argument not optional"), std::string::npos) << o.err;
}

// A part of a set: the frames asked for, each from its own group's file.
TEST_F(TimMacro, VtSeqOpenOfAPartOfASet)
{
    runCases({
        {"middle group", "VtSeqOpen(\"" + dir + "/set.tim\", \"tim\", 1, 1)", "", {groupPage(1)}, nullptr, 8},
        {"last two", "VtSeqOpen(\"" + dir + "/set.tim\", \"tim\", 1, 2)", "", {groupPage(1), groupPage(2)}, nullptr, 8},
        {"missing frame file", "VtSeqOpen(\"" + dir + "/gap.tim\", \"tim\", 1, 1)", "-7", {}, "gap.5"},
    });
}

} // namespace tim_macro_test
