// DeltaVision files opened from BASIC macros run by the program headless:
// VtWsLoad and VtSeqOpen with good, too-small and wrong arguments, the
// code each answers and the words on the error output; the images loaded
// are saved as TIFF by the macro and read back with libtiff.
#include "dv_writer.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dv_macro_test {

using dv_test::DvFile;

// The samples of section s as the generator writes them.
std::vector<int> sectionSamples(const DvFile& f, int s)
{
    std::vector<int> v;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            v.push_back(f.pixel(s, x, y));
    return v;
}

// The twelve-section file, 16-bit, so that the saved TIFF holds 16 bits.
DvFile sixteenBit()
{
    DvFile f = dv_test::twelveSections(false);
    f.maximum[0] = 5000;
    f.pixel = [](int s, int x, int y) { return 4096 + 100 * s + 10 * y + x; };
    return f;
}

using format_test::MacroCase;

class DeltaVisionMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir("dv_macro");
        file = sixteenBit();
        format_test::writeFile(dir + "/cells.dv", file.bytes());
        std::string shortFile = file.bytes();
        shortFile.pop_back();
        format_test::writeFile(dir + "/short.dv", shortFile);
        format_test::writeFile(dir + "/header.dv", file.bytes().substr(0, 1000));
        DvFile floats = file;
        floats.mode = 2;
        format_test::writeFile(dir + "/floats.dv", floats.bytes());
    }

    // The 16-bit pages of the sections, in order.
    std::vector<std::vector<int>> sectionsOf(const std::vector<int>& sections) const
    {
        std::vector<std::vector<int>> pages;
        for (int s : sections)
            pages.push_back(sectionSamples(file, s));
        return pages;
    }

    void runCases(const std::vector<MacroCase>& cases) { format_test::runMacroCases(dir, cases); }

    std::string dir;
    DvFile file;
};

TEST_F(DeltaVisionMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    // Frame p holds wavelength p / 6, time (p % 6) / 3, plane p % 3.
    const auto all = sectionsOf({0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11});
    runCases({
        {"by format", "VtWsLoad(\"" + dir + "/cells.dv\", \"dv\")", "", all, nullptr, 16},
        {"by extension", "VtWsLoad(\"" + dir + "/cells.dv\", \"\")", "", all, nullptr, 16},
        {"a section short", "VtWsLoad(\"" + dir + "/short.dv\", \"dv\")", "-1", {}, "the file ends early"},
        {"header short", "VtWsLoad(\"" + dir + "/header.dv\", \"dv\")", "-1", {}, "a header field is damaged"},
        {"empty path", "VtWsLoad(\"\", \"dv\")", "-7", {}, nullptr},
        {"float sections", "VtWsLoad(\"" + dir + "/floats.dv\", \"dv\")", "-1", {}, "data mode 2 is not supported"},
        {"missing file", "VtWsLoad(\"" + dir + "/none.dv\", \"dv\")", "-1", {}, "the file cannot be opened"},
        {"other format", "VtWsLoad(\"" + dir + "/cells.dv\", \"inf\")", "-1", {}, nullptr},
        {"numbers", "VtWsLoad(5, 6)", "-1", {}, "unknown format"},
    });
}

// A call without its format does not run at all.
TEST_F(DeltaVisionMacro, VtWsLoadWithoutItsFormatIsRefused)
{
    const batch_run::Outcome o
        = format_test::runMacro(dir, "Sub Main\r\n Print VtWsLoad(\"" + dir + "/cells.dv\")\r\nEnd Sub\r\n");
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("Argument not optional"), std::string::npos) << o.err;
}

// VtSeqOpen (path, format, first, count): the part of the sequence the
// open dialog's frame choice recorded.
TEST_F(DeltaVisionMacro, VtSeqOpenWithGoodTooSmallAndWrongArguments)
{
    runCases({
        {"positions 5 to 7", "VtSeqOpen(\"" + dir + "/cells.dv\", \"dv\", 5, 3)", "", sectionsOf({10, 1, 3}), nullptr,
            16},
        {"all frames", "VtSeqOpen(\"" + dir + "/cells.dv\", \"dv\", 0, 12)", "",
            sectionsOf({0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11}), nullptr, 16},
        {"a negative count", "VtSeqOpen(\"" + dir + "/cells.dv\", \"dv\", 0, -2)", "-7", {}, nullptr},
        // Every second position of the first six, as a stepped range is recorded.
        {"positions 0 to 5 by 2", "VtSeqOpenEx(\"" + dir + "/cells.dv\", \"dv\", 0, 6, 2)", "", sectionsOf({0, 4, 8}),
            nullptr, 16},
        {"an interval of 0", "VtSeqOpenEx(\"" + dir + "/cells.dv\", \"dv\", 0, 6, 0)", "-7", {}, nullptr},
        {"last frame", "VtSeqOpen(\"" + dir + "/cells.dv\", \"dv\", 11, 1)", "", sectionsOf({11}), nullptr, 16},
        {"beyond the last", "VtSeqOpen(\"" + dir + "/cells.dv\", \"dv\", 10, 5)", "-7", {}, nullptr},
        {"a section short", "VtSeqOpen(\"" + dir + "/short.dv\", \"dv\", 0, 2)", "-7", {}, "the file ends early"},
        {"other format", "VtSeqOpen(\"" + dir + "/cells.dv\", \"inf\", 0, 2)", "-7", {}, nullptr},
    });
}

} // namespace dv_macro_test
