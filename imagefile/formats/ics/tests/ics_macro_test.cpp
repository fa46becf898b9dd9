// ICS/IDS sets opened from BASIC macros run by the program headless:
// VtWsLoad and VtSeqOpen with good, too-small and wrong arguments, the code
// each answers and the words on the error output; the images loaded are
// saved as TIFF of 8 bits by the macro and read back with libtiff.
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ics_macro_test {

// 2 x 2 pixels, 3 channels side by side, 4 planes: the sample of channel c,
// plane z, pixel (x, y) is 40 c + 4 z + 2 y + x + 1.
int sampleOf(int c, int z, int x, int y)
{
    return 40 * c + 4 * z + 2 * y + x + 1;
}

std::string header(const std::string& sizes)
{
    return "\t\nics_version\t1.0\nfilename\tcells\nlayout\tparameters\t5\nlayout\torder\tbits\tch\tx\ty\tz\n"
           "layout\tsizes\t"
        + sizes + "\nrepresentation\tformat\tinteger\nrepresentation\tsign\tunsigned\n";
}

std::string data()
{
    std::string out;
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                for (int c = 0; c < 3; ++c)
                    out += static_cast<char>(sampleOf(c, z, x, y));
    return out;
}

// The samples of output frame f: channel f / 4, plane f % 4.
std::vector<uint8_t> frameSamples(int f)
{
    std::vector<uint8_t> v;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            v.push_back(static_cast<uint8_t>(sampleOf(f / 4, f % 4, x, y)));
    return v;
}

using format_test::MacroCase;

// The pages of the output frames of the whole set.
std::vector<std::vector<int>> framesOf(const std::vector<int>& frames)
{
    std::vector<std::vector<int>> pages;
    for (int f : frames)
        pages.push_back(format_test::samplesOf(frameSamples(f)));
    return pages;
}

class IcsMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir("ics_macro");
        format_test::writeFile(dir + "/cells.ics", header("8\t3\t2\t2\t4"));
        format_test::writeFile(dir + "/cells.ids", data());
        format_test::writeFile(dir + "/short.ics", header("8\t3\t2\t2\t5"));
        format_test::writeFile(dir + "/short.ids", data());
        format_test::writeFile(dir + "/lonely.ics", header("8\t3\t2\t2\t4"));
        format_test::writeFile(dir + "/packed.ics", header("12\t3\t2\t2\t4"));
        format_test::writeFile(dir + "/packed.ids", data());
    }

    void runCases(const std::vector<MacroCase>& cases) { format_test::runMacroCases(dir, cases); }

    std::string dir;
};

TEST_F(IcsMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    const auto all = framesOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    runCases({
        {"by format", "VtWsLoad(\"" + dir + "/cells.ics\", \"ics\")", "", all, nullptr, 8},
        {"by extension", "VtWsLoad(\"" + dir + "/cells.ics\", \"\")", "", all, nullptr, 8},
        {"empty path", "VtWsLoad(\"\", \"ics\")", "-7", {}, "argument"},
        {"missing header", "VtWsLoad(\"" + dir + "/none.ics\", \"ics\")", "-1", {}, "none.ics"},
        {"missing data file", "VtWsLoad(\"" + dir + "/lonely.ics\", \"ics\")", "-1", {},
            "lonely.ids: the file cannot be opened"},
        {"more planes than the data", "VtWsLoad(\"" + dir + "/short.ics\", \"ics\")", "-1", {},
            "short.ids: the file ends early"},
        {"packed bits", "VtWsLoad(\"" + dir + "/packed.ics\", \"ics\")", "-1", {},
            "packed.ics: a header field is damaged: layout sizes (bits 12"},
    });
}

TEST_F(IcsMacro, VtSeqOpenLoadsAPartOfTheSet)
{
    runCases({
        {"frames 3 to 6", "VtSeqOpen(\"" + dir + "/cells.ics\", \"ics\", 3, 4)", "", framesOf({3, 4, 5, 6}), nullptr,
            8},
        {"last frame", "VtSeqOpen(\"" + dir + "/cells.ics\", \"ics\", 11, 1)", "", framesOf({11}), nullptr, 8},
        {"beyond the last", "VtSeqOpen(\"" + dir + "/cells.ics\", \"ics\", 10, 5)", "-7", {}, nullptr},
    });
}

} // namespace ics_macro_test
