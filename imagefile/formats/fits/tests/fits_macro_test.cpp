// FITS through the macro commands of the file library, run by the program
// headless as a batch macro runs them: loads and saves with good, too
// small and wrong arguments, and the files written read back by astropy.
#include "fits_support.h"
#include "macro_cases.h"

namespace fits_macro_test {

using fits_test::astropyRead;
using fits_test::astropyWrite;

class FitsMacro : public testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir(
            std::string("fits_macro_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NO_FATAL_FAILURE(astropyWrite(dir, dir + "/planes.fits",
            "h = fits.HDUList([fits.PrimaryHDU((np.arange(60, dtype=np.uint16) * 1000 + 7).reshape(5, 3, 4))])"));
        ASSERT_NO_FATAL_FAILURE(astropyWrite(dir, dir + "/float.fits",
            "h = fits.HDUList([fits.PrimaryHDU(np.array([[0.5, -1.25, 3.0], [1e10, -2e-3, 7.75]],"
            " dtype=np.float32))])"));
        format_test::writeFile(dir + "/text.fits", "hello, this is a text file and no image\n");
    }

    // Runs the statements in Sub Main; each `Print` gives one line.
    batch_run::Outcome run(const std::string& statements)
    {
        return format_test::runMacro(dir, "Sub Main()\r\n" + statements + "End Sub\r\n");
    }

    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

using MacroCase = format_test::StatementCase;

// VtWsLoad gives the document (0 for the first) or a negative code; a
// wrong file is told on the error output with its name.
const MacroCase kLoads[] = {
    {"good", "Print VtWsLoad(\"%D/planes.fits\", \"fits\")", " 0 ", ""},
    {"format_by_extension", "Print VtWsLoad(\"%D/planes.fits\", \"\")", " 0 ", ""},
    {"empty_path", "Print VtWsLoad(\"\", \"fits\")", "-7 ", "argument"},
    {"missing_file", "Print VtWsLoad(\"%D/missing.fits\", \"fits\")", "-1 ", "missing.fits: the file cannot be opened"},
    {"text_renamed_fits", "Print VtWsLoad(\"%D/text.fits\", \"fits\")", "-1 ", "text.fits: a header field is damaged"},
};

class FitsMacroLoad : public FitsMacro, public testing::WithParamInterface<MacroCase> { };

TEST_P(FitsMacroLoad, printsTheResultAndSaysWhatWentWrong)
{
    format_test::expectStatement(dir, GetParam());
}

INSTANTIATE_TEST_SUITE_P(FitsArguments, FitsMacroLoad, testing::ValuesIn(kLoads),
    [](const testing::TestParamInfo<MacroCase>& info) { return std::string(info.param.name); });

TEST_F(FitsMacro, loadedFileSavedAgainHoldsTheFirstPlaneAsAstropyReadsIt)
{
    const batch_run::Outcome outcome = run("Print VtWsLoad(\"" + file("planes.fits") + "\", \"fits\")\r\n"
        + "Print VtWsSaveAs(\"" + file("again.fits") + "\", \"fits\")\r\n" + "Print VtWsLoad(\"" + file("float.fits")
        + "\", \"fits\")\r\n" + "Print VtWsSaveEx(\"" + file("float2.fits") + "\", \"fits\", 0, 0)\r\n");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, " 0 \n 0 \n 1 \n 0 \n") << outcome.err;

    const fits_test::AstropyImage source = astropyRead(dir, file("planes.fits"));
    const fits_test::AstropyImage again = astropyRead(dir, file("again.fits"));
    EXPECT_EQ(again.bitpix, 16) << again.output;
    EXPECT_EQ(again.bzero, 32768) << again.output;
    EXPECT_EQ(again.shape, (std::vector<long> {3, 4})) << again.output;
    EXPECT_EQ(again.values, source.values) << again.output;
    const fits_test::AstropyImage floats = astropyRead(dir, file("float2.fits"));
    EXPECT_EQ(floats.bitpix, -32) << floats.output;
    EXPECT_EQ(floats.values, astropyRead(dir, file("float.fits")).values) << floats.output;
    EXPECT_TRUE(fits_test::fitsverifyClean(file("again.fits")));
    EXPECT_TRUE(fits_test::fitsverifyClean(file("float2.fits")));
}

// VtWsSaveAs of the active image: 0 when written; a missing name, a class
// FITS does not hold or a folder that is not there give a negative code
// and no file.
const MacroCase kSaves[] = {
    {"grey16", "Print VtWsCreate(4, 3, 72, IMC_GRAY16) >= 0\r\nPrint VtWsSaveAs(\"%D/out.fits\", \"fits\")",
        "True\n 0 ", ""},
    {"float", "Print VtWsCreate(4, 3, 72, IMC_FLOAT) >= 0\r\nPrint VtWsSaveAs(\"%D/out.fits\", \"fits\")", "True\n 0 ",
        ""},
    {"empty_path", "Print VtWsCreate(4, 3, 72, IMC_GRAY) >= 0\r\nPrint VtWsSaveAs(\"\", \"fits\")", "True\n-7 ", ""},
    {"colour", "Print VtWsCreate(4, 3, 72, IMC_RGB) >= 0\r\nPrint VtWsSaveAs(\"%D/out.fits\", \"fits\") < 0",
        "True\nTrue", "FITS files hold grey images"},
    {"missing_folder",
        "Print VtWsCreate(4, 3, 72, IMC_GRAY) >= 0\r\nPrint VtWsSaveAs(\"%D/none/out.fits\", \"fits\") < 0",
        "True\nTrue", "cannot be created"},
};

class FitsMacroSave : public FitsMacro, public testing::WithParamInterface<MacroCase> { };

TEST_P(FitsMacroSave, writesTheImageOrNothing)
{
    const MacroCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(format_test::expectStatement(dir, c));
    const bool written = std::string(c.printed).find(" 0 ") != std::string::npos;
    EXPECT_EQ(format_test::fileExists(file("out.fits")), written);
    if (written) {
        const fits_test::AstropyImage out = astropyRead(dir, file("out.fits"));
        EXPECT_EQ(out.shape, (std::vector<long> {3, 4})) << out.output;
        // A new image is of one value throughout (the program makes it white).
        ASSERT_EQ(out.values.size(), 12u) << out.output;
        EXPECT_EQ(out.values, std::vector<double>(12, out.values[0])) << out.output;
        EXPECT_EQ(out.bitpix, std::string(c.name) == "float" ? -32 : 16) << out.output;
        EXPECT_TRUE(fits_test::fitsverifyClean(file("out.fits")));
    }
}

INSTANTIATE_TEST_SUITE_P(FitsArguments, FitsMacroSave, testing::ValuesIn(kSaves),
    [](const testing::TestParamInfo<MacroCase>& info) { return std::string(info.param.name); });

// The statement the open dialog records for a part of a sequence.
TEST_F(FitsMacro, sequenceOpenOfAFitsFileGivesItsFirstPlane)
{
    const batch_run::Outcome outcome
        = run("Print VtSeqOpen(\"" + file("planes.fits") + "\", \"fits\", 0, 1)\r\n" + "Print VtWsSaveAs(\""
            + file("seq.fits") + "\", \"fits\")\r\n" + "Print VtSeqOpen(\"\", \"fits\", 0, 1) < 0\r\n"
            + "Print VtSeqOpen(\"" + file("text.fits") + "\", \"fits\", 0, 1) < 0\r\n");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, " 0 \n 0 \nTrue\nTrue\n") << outcome.err;
    EXPECT_EQ(astropyRead(dir, file("seq.fits")).values, astropyRead(dir, file("planes.fits")).values);
}

} // namespace fits_macro_test
