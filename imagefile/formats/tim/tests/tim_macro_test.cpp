// PerkinElmer TIM sets opened from BASIC macros run by the program
// headless: VtWsLoad and VtSeqOpen with good, too-small and wrong
// arguments, the code each answers and the words on the error output; the
// images loaded are saved as TIFF by the macro and read back with libtiff.
#include "format_support.h"
#include "load_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tim_macro_test {

constexpr int kWidth = 3;
constexpr int kHeight = 2;

// The 8-bit samples of group g: 10 g + i.
std::vector<uint8_t> groupSamples(int g)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < kWidth * kHeight; ++i)
        v.push_back(static_cast<uint8_t>(10 * g + i));
    return v;
}

// dir/name.tim of `groups` groups and its frame files name.<group + G + 1>.
void writeSet(const std::string& dir, const std::string& name, int groups)
{
    std::string text
        = std::to_string(2 * groups) + "\r\n" + std::to_string(kWidth) + "\r\n" + std::to_string(kHeight) + "\r\n";
    for (int g = 0; g < groups; ++g)
        text += "0 0 group\r\n";
    for (int g = 0; g < groups; ++g)
        text += std::to_string(g) + " 8 0 ch" + std::to_string(g) + "\r\n";
    format_test::writeFile(dir + "/" + name + ".tim", text);
    for (int g = 0; g < groups; ++g) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%x", g + groups + 1);
        const std::vector<uint8_t> s = groupSamples(g);
        format_test::writeFile(dir + "/" + name + suffix, "HEADER" + std::string(s.begin(), s.end()));
    }
}

struct MacroCase {
    const char* name;
    std::string call;
    std::string result;                       // "" any code of 0 or more
    std::vector<std::vector<uint8_t>> frames; // the pages saved (empty: no image)
    const char* words;
};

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

    void runCases(const std::vector<MacroCase>& cases)
    {
        std::string macro = "Sub Main\r\n Dim r As Long\r\n";
        for (size_t i = 0; i < cases.size(); ++i) {
            const MacroCase& c = cases[i];
            macro += " Print \"[" + std::string(c.name) + "]\"\r\n";
            macro += " r = " + c.call + "\r\n";
            macro += " Print \"r \" & CStr(r)\r\n";
            if (!c.frames.empty()) {
                macro += " If r >= 0 Then\r\n";
                macro += "  Print \"saved \" & CStr(VtWsSaveAs(\"" + dir + "/out" + std::to_string(i)
                    + ".tif\", \"tif\"))\r\n";
                macro += "  r = VtDocClose()\r\n";
                macro += " End If\r\n";
            }
        }
        macro += "End Sub\r\n";
        const batch_run::Outcome o = format_test::runMacro(dir, macro);
        ASSERT_EQ(o.status, 0) << o.out << o.err;
        for (size_t i = 0; i < cases.size(); ++i) {
            const MacroCase& c = cases[i];
            SCOPED_TRACE(c.name);
            const std::string head = "[" + std::string(c.name) + "]\nr ";
            const size_t at = o.out.find(head);
            ASSERT_NE(at, std::string::npos) << o.out;
            const size_t from = at + head.size();
            const std::string result = o.out.substr(from, o.out.find('\n', from) - from);
            if (c.result.empty()) {
                EXPECT_GE(std::stol(result), 0);
            } else {
                EXPECT_EQ(result, c.result);
            }
            if (c.words) {
                EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
            }
            if (c.frames.empty())
                continue;
            uint32_t width = 0, height = 0;
            const auto pages = format_test::tiffPages(dir + "/out" + std::to_string(i) + ".tif", width, height);
            EXPECT_EQ(pages, c.frames);
        }
    }

    std::string dir;
};

TEST_F(TimMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    const std::vector<std::vector<uint8_t>> all = {groupSamples(0), groupSamples(1), groupSamples(2)};
    runCases({
        {"good set", "VtWsLoad(\"" + dir + "/set.tim\", \"tim\")", "", all, nullptr},
        {"by extension", "VtWsLoad(\"" + dir + "/set.tim\", \"\")", "", all, nullptr},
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
        {"middle group", "VtSeqOpen(\"" + dir + "/set.tim\", \"tim\", 1, 1)", "", {groupSamples(1)}, nullptr},
        {"last two", "VtSeqOpen(\"" + dir + "/set.tim\", \"tim\", 1, 2)", "", {groupSamples(1), groupSamples(2)},
            nullptr},
        {"missing frame file", "VtSeqOpen(\"" + dir + "/gap.tim\", \"tim\", 1, 1)", "-7", {}, "gap.5"},
    });
}

} // namespace tim_macro_test
