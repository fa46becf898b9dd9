// The library's macro commands on the active image, and loading by a
// format name that is not the file's extension.
#include "docio_fixture.h"

#include "vtfile32_load.h"
#include "vtutil/datafile.h"

#include <tiffio.h>

using namespace docio_test;

namespace {

// Handed to MacroExecFunction by address, so the order and widths of the fields are part of the
// interface. It has room for 20 values.
struct Args {
    SHORT argCount = 0;
    WORD reserved = 0;
    LONG_PTR values[20] = {};
};

// The comma fold runs from left to right, so the values keep their order and argCount ends as
// their number. Nothing checks for more than 20.
template<class... T> Args makeArgs(T... values)
{
    Args a;
    ((a.values[a.argCount++] = LONG_PTR(values)), ...);
    return a;
}

LONG_PTR textArg(const char* text)
{
    // Passes the address, not a copy, so the text must live until the command returns. A temporary
    // string inside the run() call does, as it lasts to the end of that statement.
    return reinterpret_cast<LONG_PTR>(text);
}

class MacroEntry : public DocIo {
protected:
    // The arguments are taken by value, so the command works on a copy of its own.
    int run(int command, Args args) { return MacroExecFunction(main, command, &args, nullptr); }
};

TEST_F(MacroEntry, ChangeDescriptionSetsTextsAndTheIntensityRange)
{
    const CORIMG image = makeImage(IMC_GRAY16, 4, 4);
    world().activeImage = image;
    // The range starts as 1 to 2, which no row expects, so the first row cannot pass without a
    // change.
    const double start[2] = {1, 2};
    CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(start));
    struct Case {
        const char* text;
        double low, high; // expected afterwards
    };
    // The rows build on each other: a text that is refused leaves the range of the row before it,
    // so "x 40" still finds -1.5 to 2000.
    const Case cases[] = {
        {"0 4095", 0, 4095},
        {"5", 0, 4095},      // one number: nothing changes
        {"10,\t20", 10, 20}, // comma then tab
        {"-1.5 , 2e3", -1.5, 2000},
        {"30\t40", -1.5, 2000}, // a tab alone does not separate
        {"x 40", -1.5, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The command answers 0 even when the text holds no usable pair, so the range itself has
        // to be read back.
        EXPECT_EQ(run(23000, makeArgs(26, textArg(c.text))), 0);
        double range[2] = {};
        CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        EXPECT_EQ(range[0], c.low);
        EXPECT_EQ(range[1], c.high);
    }
    EXPECT_EQ(run(23000, makeArgs(20, textArg("New title"))), 0);
    EXPECT_EQ(text(image, COR_CTL_TITLE), "New title");
    EXPECT_EQ(run(23000, makeArgs(23, textArg("About it"))), 0);
    EXPECT_EQ(text(image, COR_CTL_COMMENT), "About it");
    EXPECT_EQ(run(23000, makeArgs(21, textArg("Me"))), 0);
    EXPECT_EQ(text(image, COR_CTL_AUTHOR), "Me");
    // Fields 20, 21, 23 and 26 are known to this command; 27 is not and answers -7.
    EXPECT_EQ(run(23000, makeArgs(27, textArg("x"))), -7);
    // A 16-bit field argument is read with its sign: 65556 is field 20.
    EXPECT_EQ(run(23000, makeArgs(65536 + 20, textArg("Wrapped"))), 0);
    EXPECT_EQ(text(image, COR_CTL_TITLE), "Wrapped");
    world().activeImage = -1;
    // Without an active image the answer is -6, although the field is a valid one.
    EXPECT_EQ(run(23000, makeArgs(20, textArg("x"))), -6);
    CorImgFree(image);
}

TEST_F(MacroEntry, ChangeInfoSetsOneAxisOfTheResolution)
{
    const CORIMG image = makeImage(IMC_GRAY, 4, 4);
    world().activeImage = image;
    // 24 sets the horizontal and 25 the vertical resolution. They are given different values so
    // that a mix-up would show.
    EXPECT_EQ(run(23010, makeArgs(24, 300)), 0);
    EXPECT_EQ(run(23010, makeArgs(25, 150)), 0);
    LONG x = 0, y = 0;
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &x);
    CorImgControl(image, COR_CTL_RESOLUTION, 2, 0, &y);
    // The argument is in dots per inch, but the image keeps dots per metre.
    EXPECT_EQ(x, DpmFromDpi(300));
    EXPECT_EQ(y, DpmFromDpi(150));
    EXPECT_EQ(run(23010, makeArgs(26, 300)), -7);
    // No resolution below one dot per inch: refused, the old one kept.
    EXPECT_EQ(run(23010, makeArgs(24, 0)), -7);
    EXPECT_EQ(run(23010, makeArgs(25, -300)), -7);
    // Read again after the refusals, since an error code alone would not show that the old values
    // survived.
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &x);
    CorImgControl(image, COR_CTL_RESOLUTION, 2, 0, &y);
    EXPECT_EQ(x, DpmFromDpi(300));
    EXPECT_EQ(y, DpmFromDpi(150));
    world().activeImage = -1;
    EXPECT_EQ(run(23010, makeArgs(24, 300)), -6);
    CorImgFree(image);
}

TEST_F(MacroEntry, UnknownCommandsAnswerZeroAndConversionWithoutArgumentsIsRefused)
{
    EXPECT_EQ(run(12345, makeArgs()), 0);
    EXPECT_EQ(run(23001, makeArgs()), 0);
    // An unknown number answers 0 like a success, while this known command answers -7 because its
    // argument is missing.
    EXPECT_EQ(run(23020, makeArgs()), -7);
    EXPECT_EQ(run(23370, makeArgs(1)), 0);
    EXPECT_EQ(run(23380, makeArgs(1)), 0);
    // The next load asks again and does not stretch (the state is the
    // library's, shared by the tests after this one).
    EXPECT_EQ(run(23370, makeArgs(-1)), 0);
    EXPECT_EQ(run(23380, makeArgs(0)), 0);
    // Save commands without an active image do nothing.
    EXPECT_EQ(run(23290, makeArgs(textArg("/nowhere/a.tif"), textArg("tif"))), 0);
    EXPECT_EQ(run(23300, makeArgs(textArg("/nowhere/a.tif"), textArg("tif"), 0, 8)), 0);
    EXPECT_TRUE(world().recorded.empty());
}

TEST_F(MacroEntry, SaveAsKeepsTheOptionWithinAFormatAndResetsItAcrossFormats)
{
    const std::string first = dir + "/a.tif", second = dir + "/b.tif", other = dir + "/c.bmp";
    const CORIMG image = makeImage(IMC_GRAY, 6, 5);
    ASSERT_EQ(saveAs(image, first, "tif,0"), 0);
    world().activeImage = image;
    // Emptied so that the comparison below sees the statements of this one command.
    world().recorded.clear();
    EXPECT_EQ(run(23290, makeArgs(textArg(second.c_str()), textArg("tif"))), 0);
    EXPECT_TRUE(exists(second));
    // The save gives just "tif"; option 0 is carried over from the image's earlier save in that
    // format.
    EXPECT_EQ(text(image, COR_CTL_FORMAT), "tif,0");
    EXPECT_EQ(text(image, COR_CTL_FILE_NAME), second);
    EXPECT_EQ(world().recorded, std::vector<std::string> {"VtWsSave()"}) << "a named image saves as itself";
    // Another format: option 1, which a bitmap does not offer, so the
    // first compression it offers for grey images (none, code 0).
    vtsys::harness::clearShownMessageBoxes();
    EXPECT_EQ(run(23290, makeArgs(textArg(other.c_str()), textArg("bmp"))), 0);
    EXPECT_EQ(text(image, COR_CTL_FORMAT), "bmp,0");
    EXPECT_TRUE(exists(other));
    CorImgFree(image);
}

TEST_F(MacroEntry, SaveExWritesWithTheGivenOptionAndNamesTheImage)
{
    const std::string path = dir + "/ex.tif";
    const CORIMG image = makeImage(IMC_GRAY, 6, 5);
    world().activeImage = image;
    world().activeWindow = main;
    EXPECT_EQ(run(23300, makeArgs(textArg(path.c_str()), textArg("tif"), 7, 8)), 0);
    // The file is opened with libtiff, so the check does not lean on the library's own reader.
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_TRUE(tif);
    uint16_t compression = 0, predictor = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    // The defaulted call gives 1 when the tag is absent, so a 2 (horizontal differencing) proves
    // that it was written.
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    TIFFClose(tif);
    EXPECT_EQ(compression, COMPRESSION_LZW);
    EXPECT_EQ(predictor, 2);
    EXPECT_EQ(text(image, COR_CTL_FILE_NAME), path);
    EXPECT_EQ(text(image, COR_CTL_FORMAT), "tif,7");
    EXPECT_TRUE(world().recorded.empty()) << "the macro command records nothing itself";
    // The folder does not exist, so the write fails and the command answers -1000.
    EXPECT_EQ(run(23300, makeArgs(textArg((dir + "/missing/x.tif").c_str()), textArg("tif"), 0, 8)), -1000);
    CorImgFree(image);
}

TEST_F(MacroEntry, LoadPreviewOpensTheRectangleOfTheFirstFrame)
{
    const std::string path = dir + "/preview.tif";
    const CORIMG image = makeImage(IMC_RGB, 10, 8, 2);
    COR_FRAME_RANGE range {0, 2, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    ASSERT_EQ(saveAs(image, path, "tif,6"), 0);
    // The four numbers are left, top, right and bottom, with both corners included: 5 - 2 + 1 = 4
    // wide and 3 - 1 + 1 = 3 high.
    EXPECT_EQ(run(23190, makeArgs(textArg(path.c_str()), textArg(""), 2, 1, 5, 3)), 7);
    const LONG opened = world().openedImage;
    ASSERT_GE(opened, 0);
    WORD size[2] = {};
    CorImgControl(opened, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 4);
    EXPECT_EQ(size[1], 3);
    const std::vector<BYTE> whole = pixels(image, 0), part = pixels(opened, 0);
    // A row of the whole image is 10 x 3 = 30 bytes and one of the part 4 x 3 = 12. Part row 0
    // therefore begins at byte 30 + 2 x 3 = 36 of the whole, one row down and two pixels in.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(&part[size_t(y) * 12], &whole[size_t(y + 1) * 30 + 6], 12), 0) << "row " << y;
    CorImgFree(opened);
    EXPECT_EQ(run(23190, makeArgs(textArg((dir + "/none.tif").c_str()), textArg(""), 0, 0, 1, 1)), -1000);
    CorImgFree(image);
}

TEST_F(MacroEntry, LoadPreviewKeepsTheFilesResolutionAndTextsAndSaysWhereItWasCut)
{
    const std::string path = dir + "/described.tif";
    const CORIMG image = makeImage(IMC_GRAY, 10, 8);
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 0, DpmFromDpi(300), nullptr);
    CorImgControl(image, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("Slide 4"));
    ASSERT_EQ(saveAs(image, path, "tif,6"), 0);
    // The flag is off beforehand, so the cut comes from the command's own arguments.
    StdFileLoadSelection()->PreviewCrop = 0;
    ASSERT_GE(run(23190, makeArgs(textArg(path.c_str()), textArg(""), 2, 1, 5, 3)), 0);
    const LONG opened = world().openedImage;
    ASSERT_GE(opened, 0);
    WORD size[2] = {};
    CorImgControl(opened, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 4);
    EXPECT_EQ(size[1], 3);
    // The part's first pixel is column 2 of row 1, index 12 in rows of 10 grey bytes.
    EXPECT_EQ(pixels(opened, 0)[0], pixels(image, 0)[1 * 10 + 2]);
    LONG x = 0;
    CorImgControl(opened, COR_CTL_RESOLUTION, 1, 0, &x);
    EXPECT_EQ(x, DpmFromDpi(300));
    EXPECT_EQ(text(opened, COR_CTL_TITLE), "Slide 4");
    LONG cut[4] = {};
    // The image carries the rectangle in the coordinates of the file, corners included, just as it
    // was given.
    ASSERT_EQ(CorImgGetData(opened, -928, cut), 0);
    EXPECT_EQ(cut[0], 2);
    EXPECT_EQ(cut[1], 1);
    EXPECT_EQ(cut[2], 5);
    EXPECT_EQ(cut[3], 3);
    EXPECT_EQ(text(opened, COR_CTL_FILE_NAME), "") << "a part has no file of its own";
    EXPECT_EQ(StdFileLoadSelection()->PreviewCrop, 0) << "the next load is no crop";
    CorImgFree(opened);
    CorImgFree(image);
}

TEST_F(MacroEntry, FormatNameChoosesTheReaderWhateverTheExtension)
{
    const std::string tif = dir + "/real.tif", dat = dir + "/a.dat";
    const CORIMG image = makeImage(IMC_GRAY, 6, 5);
    ASSERT_EQ(saveAs(image, tif, "tif,6"), 0);
    // The copy has the same bytes under an extension that does not tell the format, so the reader
    // must be found by the name passed in.
    ASSERT_EQ(std::system(("cp '" + tif + "' '" + dat + "'").c_str()), 0);
    const LONG loaded = StdFileLoad(main, dat.c_str(), const_cast<char*>("tiff"), nullptr);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(pixels(loaded, 0), pixels(image, 0));
    CorImgFree(loaded);
    // The buffer works both ways: a name in it selects the reader, and an empty one is filled in,
    // so it must be writable and large enough.
    char format[32] = {};
    const LONG again = StdFileLoad(main, tif.c_str(), format, nullptr);
    ASSERT_GE(again, 0);
    EXPECT_STREQ(format, "*.tif") << "an empty format buffer receives the row's pattern";
    CorImgFree(again);
    CorImgFree(image);
}

TEST_F(MacroEntry, SelectAnswersTheChosenFilesFormatWithoutLoadingIt)
{
    const std::string path = dir + "/chosen.tif";
    const CORIMG image = makeImage(IMC_GRAY, 4, 4);
    ASSERT_EQ(saveAs(image, path, "tif,6"), 0);
    CorImgFree(image);
    // The responder stands in for the user: a returned path is a choice, an empty list is Cancel.
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {path}; });
    char chosen[MAX_PATH] = {}, module[16] = {};
    // Filled with 5 so that the -1 found afterwards must have been written by the call; it means
    // that no rectangle was chosen.
    LONG crop[4] = {5, 5, 5, 5};
    EXPECT_EQ(StdFileSelect(main, chosen, module, crop), 0) << "the TIFF row";
    EXPECT_EQ(chosen, path);
    EXPECT_STREQ(module, "pxftif32.dll");
    EXPECT_EQ(crop[0], -1);
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {}; });
    EXPECT_LT(StdFileSelect(main, chosen, nullptr, nullptr), 0) << "cancelled";
    // The first responder refers to local variables and is shared by the process, so it is taken
    // out before the test ends.
    vtsys::harness::setFileDialogResponder(nullptr);
}

} // namespace

TEST_F(MacroEntry, LoadSetResChoosesTheResolutionOfTheNextLoadOnly)
{
    const std::string path = dir + "/pyramid.tif";
    writePyramid(path);
    // Frees the image before returning its width, so each call is a fresh load from the file.
    auto widthOfNextLoad = [&] {
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        EXPECT_GE(image, 0);
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        CorImgFree(image);
        return int(size[0]);
    };
    struct Case {
        int index; // the macro's argument
        int width; // of the next load
    };
    // 0 and 1 are the first and second image; -3 the smallest; -1 asks,
    // which without a dialog takes the first.
    const Case cases[] = {{1, 4}, {0, 8}, {2, 2}, {-3, 2}, {-1, 8}};
    // The setting is consumed by one load, so each row makes two: after index 1 the widths are 4
    // and then 8, the first image again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(run(23370, makeArgs(c.index)), 0);
        EXPECT_EQ(widthOfNextLoad(), c.width);
        EXPECT_EQ(widthOfNextLoad(), 8); // the load after it decides afresh
    }
}

TEST_F(MacroEntry, StretchLutGivesDeepImagesTheRangeOfTheirValuesOnTheNextLoads)
{
    // The largest value is in the middle, so a range taken from the first and last pixel would
    // give 1000 to 3000 and fail.
    const CORIMG image = makeGrey16Row({1000, 5000, 3000});
    const std::string path = dir + "/deep.tif";
    ASSERT_EQ(saveAs(image, path, "tif,0"), 0);
    CorImgFree(image);
    auto stretched = [&] {
        const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        EXPECT_GE(back, 0);
        COR_DISPLAY_RANGE range {};
        CorImgControl(back, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
        CorImgFree(back);
        // True when the display range is exactly the smallest and largest value of the image.
        return range.low == 1000 && range.high == 5000;
    };
    EXPECT_EQ(run(23380, makeArgs(1)), 0);
    EXPECT_TRUE(stretched());
    EXPECT_TRUE(stretched()); // the flag stays for the loads after it
    // Switched off again both to check that and because the flag belongs to the library and would
    // reach the loads of later tests.
    EXPECT_EQ(run(23380, makeArgs(0)), 0);
    EXPECT_FALSE(stretched());
}
