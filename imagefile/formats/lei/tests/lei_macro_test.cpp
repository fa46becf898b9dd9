// Leica LEI series through the macro commands of the file library, run by
// the program headless: VtWsLoad with good, too-small and wrong arguments,
// a damaged set told in words naming the file and the field, and VtSeqOpen
// of a part of a series; every loaded image is saved as TIFF and its pages
// compared with the frame files they came from.
#include "lei_writer.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lei_macro_test {

using lei_test::Series;

using format_test::MacroCase;

std::vector<uint8_t> fileSamples(int f)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            out.push_back(static_cast<uint8_t>(100 * f + 10 * y + x));
    return out;
}

// The pages of the frame files, in order.
std::vector<std::vector<int>> filesOf(const std::vector<int>& files)
{
    std::vector<std::vector<int>> pages;
    for (int f : files)
        pages.push_back(format_test::samplesOf(fileSamples(f)));
    return pages;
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

    void runCases(const std::vector<MacroCase>& cases) { format_test::runMacroCases(dir, cases); }

    std::string dir;
};

TEST_F(LeiMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    const auto all = filesOf({0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11});
    runCases({
        {"by format", "VtWsLoad(\"" + dir + "/cells.lei\", \"lei\")", "", all, nullptr, 8},
        {"by extension", "VtWsLoad(\"" + dir + "/cells.lei\", \"\")", "", all, nullptr, 8},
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
        {"channel 1", "VtSeqOpen(\"" + dir + "/cells.lei\", \"lei\", 4, 4)", "", filesOf({1, 4, 7, 10}), nullptr, 8},
        {"beyond the last", "VtSeqOpen(\"" + dir + "/cells.lei\", \"lei\", 10, 5)", "-7", {}, nullptr},
    });
}

} // namespace lei_macro_test
