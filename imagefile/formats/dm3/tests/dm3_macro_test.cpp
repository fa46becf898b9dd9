// DigitalMicrograph 3 files opened from BASIC macros run by the program
// headless: VtWsLoad with good, too-small and wrong arguments, and
// VtSeqOpen of a part of a three-image file; the images loaded are saved
// as TIFF by the macro and read back with libtiff beside the generator's
// own values.
#include "dm3_support.h"
#include "macro_cases.h"

namespace dm3_macro_test {

using dm3_test::Generated;

class Dm3Macro : public testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir(
            std::string("dm3_macro_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        cell = dm3_test::generate(dir, "cell.dm3",
            R"({"images": [{"dims": [7, 5], "type": 6, "data": "random:11", "units": ["nm", "nm"],)"
            R"( "scale": [0.5, 0.5], "origin": [0, 0], "brightness": {"units": "", "scale": 1, "origin": 0}}]})");
        ASSERT_TRUE(cell.ok) << cell.output;
        three = dm3_test::generate(dir, "three.dm3",
            R"({"images": [{"dims": [6, 4], "type": 6, "data": "random:1"}, {"dims": [6, 4], "type": 6,)"
            R"( "data": "random:2"}, {"dims": [6, 4], "type": 6, "data": "random:3"}]})");
        ASSERT_TRUE(three.ok) << three.output;
        const Generated complex
            = dm3_test::generate(dir, "complex.dm3", R"({"images": [{"dims": [4, 4], "type": 3}]})");
        ASSERT_TRUE(complex.ok) << complex.output;
        format_test::writeFile(dir + "/text.dm3", "hello, this is a text file and no image\n");
        const std::string bytes = format_test::readFile(cell.path);
        format_test::writeFile(dir + "/cut.dm3", bytes.substr(0, bytes.size() / 2));
    }

    batch_run::Outcome run(const std::string& statements)
    {
        return format_test::runMacro(dir, "Sub Main()\r\n" + statements + "End Sub\r\n");
    }

    std::string file(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
    Generated cell, three;
};

using MacroCase = format_test::StatementCase;

// VtWsLoad gives the document (0 for the first) or a negative code; a
// wrong file is told on the error output with its name.
const MacroCase kLoads[] = {
    {"good", "Print VtWsLoad(\"%D/cell.dm3\", \"dm3\")", " 0 ", ""},
    {"format_by_extension", "Print VtWsLoad(\"%D/cell.dm3\", \"\")", " 0 ", ""},
    {"empty_path", "Print VtWsLoad(\"\", \"dm3\")", "-7 ", "argument"},
    {"missing_file", "Print VtWsLoad(\"%D/missing.dm3\", \"dm3\")", "-1 ", "missing.dm3: the file cannot be opened"},
    {"text_renamed_dm3", "Print VtWsLoad(\"%D/text.dm3\", \"dm3\")", "-1 ", "text.dm3: the file cannot be opened"},
    {"damaged", "Print VtWsLoad(\"%D/cut.dm3\", \"dm3\")", "-1 ", "damaged at byte"},
    {"complex_data", "Print VtWsLoad(\"%D/complex.dm3\", \"dm3\")", "-1 ",
        "complex.dm3: not supported by this file format"},
};

class Dm3MacroLoad : public Dm3Macro, public testing::WithParamInterface<MacroCase> { };

TEST_P(Dm3MacroLoad, printsTheResultAndSaysWhatWentWrong)
{
    format_test::expectStatement(dir, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Dm3Arguments, Dm3MacroLoad, testing::ValuesIn(kLoads),
    [](const testing::TestParamInfo<MacroCase>& info) { return std::string(info.param.name); });

// The program's calibration queries are not macro commands here: the size
// and the pixels come back through the TIFF file the macro saves.
TEST_F(Dm3Macro, aLoadedFileSavedAsTiffHoldsTheGeneratorsValues)
{
    const batch_run::Outcome outcome = run("Print VtWsLoad(\"" + file("cell.dm3") + "\", \"dm3\")\r\n"
        + "Print VtWsSaveAs(\"" + file("cell.tif") + "\", \"tif\")\r\n");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, " 0 \n 0 \n") << outcome.err;
    uint32_t width = 0, height = 0;
    const auto pages = format_test::tiffPages(file("cell.tif"), width, height);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(width, 7u);
    EXPECT_EQ(height, 5u);
    EXPECT_EQ(std::vector<double>(pages[0].begin(), pages[0].end()), cell.values);
}

// The statement the open dialog records for a part of a sequence.
TEST_F(Dm3Macro, sequenceOpenOfImagesTwoAndThreeGivesThoseTwoFrames)
{
    const batch_run::Outcome outcome = run("Print VtSeqOpen(\"" + file("three.dm3") + "\", \"dm3\", 1, 2)\r\n"
        + "Print VtWsSaveAs(\"" + file("seq.tif") + "\", \"tif\")\r\n" + "Print VtSeqOpen(\"\", \"dm3\", 0, 1) < 0\r\n"
        + "Print VtSeqOpen(\"" + file("three.dm3") + "\", \"dm3\", 2, 5) < 0\r\n" + "Print VtSeqOpen(\""
        + file("text.dm3") + "\", \"dm3\", 0, 1) < 0\r\n");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, " 0 \n 0 \nTrue\nTrue\nTrue\n") << outcome.err;
    uint32_t width = 0, height = 0;
    const auto pages = format_test::tiffPages(file("seq.tif"), width, height);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(width, 6u);
    EXPECT_EQ(height, 4u);
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::vector<double> want(three.values.begin() + static_cast<long>((p + 1) * 24),
            three.values.begin() + static_cast<long>((p + 2) * 24));
        EXPECT_EQ(std::vector<double>(pages[p].begin(), pages[p].end()), want) << "frame " << p;
    }
}

} // namespace dm3_macro_test
