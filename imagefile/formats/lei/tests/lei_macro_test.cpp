// Leica LEI series through the macro commands of the file library, run by
// the program headless: VtWsLoad with good, too-small and wrong arguments,
// a damaged set told in words naming the file and the field, and VtSeqOpen
// of a part of a series; every loaded image is saved as TIFF and its pages
// compared with the frame files they came from.
#include "lei_writer.h"
#include "load_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lei_macro_test {

using lei_test::Series;

struct MacroCase {
    const char* name;
    std::string call;       // the statement whose result is printed
    std::string result;     // "" any code of 0 or more
    std::vector<int> files; // for a loaded image: the frame file of each frame
    const char* words;      // on the error output, or nullptr
};

std::vector<uint8_t> fileSamples(int f)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            out.push_back(static_cast<uint8_t>(100 * f + 10 * y + x));
    return out;
}

class LeiMacro : public testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir("lei_macro");
        Series s = lei_test::channelsThenZ();
        s.bits = 8;
        s.write(dir, "cells.lei");
        Series bad = s;
        bad.bits = 10;
        format_test::writeFile(dir + "/depth.lei", bad.leiBytes());
        Series cycle = s;
        cycle.cycle = true;
        format_test::writeFile(dir + "/cycle.lei", cycle.leiBytes());
    }

    void runCases(const std::vector<MacroCase>& cases)
    {
        std::string macro = "Sub Main\r\n Dim r As Long\r\n";
        for (size_t i = 0; i < cases.size(); ++i) {
            const MacroCase& c = cases[i];
            macro += " Print \"[" + std::string(c.name) + "]\"\r\n";
            macro += " r = " + c.call + "\r\n";
            macro += " Print \"r \" & CStr(r)\r\n";
            if (!c.files.empty()) {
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
            const std::string result
                = o.out.substr(at + head.size(), o.out.find('\n', at + head.size()) - at - head.size());
            if (c.result.empty())
                EXPECT_GE(std::stol(result), 0) << o.err;
            else
                EXPECT_EQ(result, c.result);
            if (c.words) {
                EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
            }
            if (c.files.empty())
                continue;
            uint32_t width = 0, height = 0;
            const auto pages = format_test::tiffPages(dir + "/out" + std::to_string(i) + ".tif", width, height);
            ASSERT_EQ(pages.size(), c.files.size());
            for (size_t p = 0; p < pages.size(); ++p)
                EXPECT_EQ(pages[p], fileSamples(c.files[p])) << "frame " << p;
        }
    }

    std::string dir;
};

TEST_F(LeiMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    const std::vector<int> all = {0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11};
    runCases({
        {"by format", "VtWsLoad(\"" + dir + "/cells.lei\", \"lei\")", "", all, nullptr},
        {"by extension", "VtWsLoad(\"" + dir + "/cells.lei\", \"\")", "", all, nullptr},
        {"empty path", "VtWsLoad(\"\", \"lei\")", "-7", {}, "argument"},
        {"missing file", "VtWsLoad(\"" + dir + "/none.lei\", \"lei\")", "-1", {},
            "none.lei: the file cannot be opened"},
        {"bad depth", "VtWsLoad(\"" + dir + "/depth.lei\", \"lei\")", "-1", {}, "depth.lei: the bits per sample 10"},
        {"cycle", "VtWsLoad(\"" + dir + "/cycle.lei\", \"lei\")", "-1", {}, "cycle.lei: the block lists form a cycle"},
    });
}

TEST_F(LeiMacro, VtSeqOpenOfAPartOfTheSeries)
{
    runCases({
        {"channel 1", "VtSeqOpen(\"" + dir + "/cells.lei\", \"lei\", 4, 4)", "", {1, 4, 7, 10}, nullptr},
        {"beyond the last", "VtSeqOpen(\"" + dir + "/cells.lei\", \"lei\", 10, 5)", "-7", {}, nullptr},
    });
}

} // namespace lei_macro_test
