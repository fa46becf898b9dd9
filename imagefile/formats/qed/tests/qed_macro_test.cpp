// QED Imaging experiments, results and colour sets opened from BASIC
// macros run by the program headless: VtWsLoad and VtSeqOpen with good,
// too-small and wrong arguments, the code each answers and the words on
// the error output; the images loaded are saved as TIFF by the macro and
// read back with libtiff.
#include "macro_cases.h"
#include "qed_sets.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qed_macro_test {

using format_test::MacroCase;
using format_test::writeFile;
using namespace qed_sets;

constexpr int kWidth = 5, kHeight = 2;

// The samples of a plane, row by row (every row alike).
std::vector<int> planeSamples(int channel, int z, int t, int result)
{
    std::vector<int> v;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            v.push_back(planeValue(channel, z, t, result, x));
    return v;
}

// Frame p of the experiment (two results of two time points, one channel,
// one plane): result p % 2 of time point p / 2.
std::vector<int> experimentFrame(int p)
{
    return planeSamples(0, 0, p / 2, p % 2);
}

// Frame p of the result (two channels, three planes, two time points): z
// fastest, then time point, then channel.
std::vector<int> resultFrame(int p)
{
    return planeSamples(p / 6, p % 3, (p / 3) % 2, 0);
}

template<typename F> std::vector<std::vector<int>> framesOf(F frame, const std::vector<int>& list)
{
    std::vector<std::vector<int>> pages;
    for (int p : list)
        pages.push_back(frame(p));
    return pages;
}

// The RGB pixels of a TIFF file's first page read with libtiff (8 bits a
// sample, samples interleaved), or none.
std::vector<int> rgbSamples(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::vector<int> out;
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return out;
    uint16_t bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (bits == 8 && samples == 3 && planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tif)) {
        std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
                out.clear();
                break;
            }
            out.insert(out.end(), row.begin(), row.begin() + 3 * width);
        }
    }
    TIFFClose(tif);
    return out;
}

class QedMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir("qed_macro");
        // An experiment of two results in their data folders.
        writeTwoResults(dir);
        writeFile(dir + "/plate.exp", experimentBytes({"well0001.qrs", "well0002.qrs"}));
        std::string bad = experimentBytes({"well0001.qrs"});
        bad[4] = 3;
        writeFile(dir + "/bad.exp", bad);
        writeFile(dir + "/lost.exp", experimentBytes({"gone.qrs"}));

        // A result of two channels, three planes and two time points, and
        // one whose frames are raw files.
        for (const char* sub : {"res", "raw"})
            std::filesystem::create_directories(dir + "/" + sub);
        ResultSet {}.write(dir + "/res");
        ResultSet {}.write(dir + "/raw");
        std::string raw = ResultSet {}.qrs();
        raw[1173] = 1;
        writeFile(dir + "/raw/cells.qrs", raw);

        // Colour sets: pure red, green and blue slots forming one colour
        // image, and two slots loading as two frames.
        for (const char* sub : {"rgb", "pair"})
            std::filesystem::create_directories(dir + "/" + sub);
        const ColourSlot r {"cells_r.tif", 255, 0, 0}, g {"cells_g.tif", 0, 255, 0}, b {"cells_b.tif", 0, 0, 255};
        const std::vector<ColourSlot> rgb = {g, b, r}; // green, blue and red files hold 0, 1 and 2
        for (int u = 0; u < 3; ++u)
            ASSERT_TRUE(writePlane(dir + "/rgb/" + rgb[static_cast<size_t>(u)].file, kWidth, kHeight, u, 0, 0, 0));
        writeFile(dir + "/rgb/colours.qcl", colourSetBytes(rgb, true, false));
        for (int u = 0; u < 2; ++u)
            ASSERT_TRUE(writePlane(dir + "/pair/" + rgb[static_cast<size_t>(u)].file, kWidth, kHeight, u, 0, 0, 0));
        writeFile(dir + "/pair/colours.qcl", colourSetBytes({g, b}, true, true));
    }

    std::string load(const std::string& file, const char* format) const
    {
        return "VtWsLoad(\"" + dir + "/" + file + "\", \"" + format + "\")";
    }
    std::string seqOpen(const std::string& file, const char* format, int first, int count) const
    {
        return "VtSeqOpen(\"" + dir + "/" + file + "\", \"" + format + "\", " + std::to_string(first) + ", "
            + std::to_string(count) + ")";
    }

    std::string dir;
};

TEST_F(QedMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    const auto plate = framesOf(experimentFrame, {0, 1, 2, 3});
    const auto result = framesOf(resultFrame, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const auto pair = std::vector<std::vector<int>> {planeSamples(0, 0, 0, 0), planeSamples(1, 0, 0, 0)};
    format_test::runMacroCases(dir,
        {
            {"experiment by format", load("plate.exp", "exp"), "", plate, nullptr, 8},
            {"experiment by extension", load("plate.exp", ""), "", plate, nullptr, 8},
            {"a result", load("res/cells.qrs", "qrs"), "", result, nullptr, 8},
            {"a colour set of two slots", load("pair/colours.qcl", "qcl"), "", pair, nullptr, 8},
            {"empty path", "VtWsLoad(\"\", \"exp\")", "-7", {}, "argument"},
            {"missing experiment", load("none.exp", "exp"), "-1", {}, "none.exp"},
            {"missing result", load("lost.exp", "exp"), "-1", {}, "gone.qrs: the header file cannot be opened"},
            {"experiment version 3", load("bad.exp", "exp"), "-1", {}, "bad.exp: a header field is damaged"},
            {"raw frames", load("raw/cells.qrs", "qrs"), "-1", {}, "raw frame files are not supported"},
            {"numbers", "VtWsLoad(5, 6)", "-1", {}, "unknown format"},
        });
}

// A call without its format does not run at all.
TEST_F(QedMacro, VtWsLoadWithoutItsFormatIsRefused)
{
    const batch_run::Outcome o
        = format_test::runMacro(dir, "Sub Main\r\n Print VtWsLoad(\"" + dir + "/plate.exp\")\r\nEnd Sub\r\n");
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("Argument not optional"), std::string::npos) << o.err;
}

// VtSeqOpen (path, format, first, count) and VtSeqOpenEx (..., interval):
// the part of the set the open dialog's frame choice recorded.
TEST_F(QedMacro, VtSeqOpenWithGoodTooSmallAndWrongArguments)
{
    format_test::runMacroCases(dir,
        {
            {"both results of time point 1", seqOpen("plate.exp", "exp", 2, 2), "", framesOf(experimentFrame, {2, 3}),
                nullptr, 8},
            {"the last plane of a result", seqOpen("res/cells.qrs", "qrs", 11, 1), "", framesOf(resultFrame, {11}),
                nullptr, 8},
            {"channel 1 at time point 0", seqOpen("res/cells.qrs", "qrs", 6, 3), "", framesOf(resultFrame, {6, 7, 8}),
                nullptr, 8},
            {"result 0 of each time point", "VtSeqOpenEx(\"" + dir + "/plate.exp\", \"exp\", 0, 4, 2)", "",
                framesOf(experimentFrame, {0, 2}), nullptr, 8},
            {"a negative count", seqOpen("plate.exp", "exp", 0, -2), "-7", {}, nullptr},
            {"an interval of 0", "VtSeqOpenEx(\"" + dir + "/plate.exp\", \"exp\", 0, 4, 0)", "-7", {}, nullptr},
            {"beyond the last", seqOpen("plate.exp", "exp", 3, 2), "-7", {}, nullptr},
            {"experiment version 3", seqOpen("bad.exp", "exp", 0, 1), "-7", {}, "bad.exp: a header field is damaged"},
            {"other format", seqOpen("plate.exp", "ics", 0, 2), "-7", {}, nullptr},
        });
}

// Three slots of pure green, blue and red with the composite flag load as
// one colour image whose components come from the files of those colours,
// by either command.
TEST_F(QedMacro, AColourSetOfThePrimariesLoadsAsOneColourImage)
{
    const std::string macro = "Sub Main\r\n Dim r As Long\r\n"
                              " r = "
        + load("rgb/colours.qcl", "qcl")
        + "\r\n Print \"load \" & CStr(r)\r\n"
          " Print \"saved \" & CStr(VtWsSaveAs(\""
        + dir
        + "/rgb.tif\", \"tif\"))\r\n"
          " r = VtDocClose()\r\n"
          " r = "
        + seqOpen("rgb/colours.qcl", "qcl", 0, 1)
        + "\r\n Print \"open \" & CStr(r >= 0)\r\n"
          " Print \"saved \" & CStr(VtWsSaveAs(\""
        + dir
        + "/seq.tif\", \"tif\"))\r\n"
          " r = VtDocClose()\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = format_test::runMacro(dir, macro);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::vector<std::string> words = format_test::printedWords(o.out);
    EXPECT_EQ(words, (std::vector<std::string> {"load", "0", "saved", "0", "open", "True", "saved", "0"}))
        << o.out << o.err;
    // Red from file 2, green from file 0, blue from file 1.
    std::vector<int> expected;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int file : {2, 0, 1})
                expected.push_back(planeValue(file, 0, 0, 0, x));
    for (const char* saved : {"/rgb.tif", "/seq.tif"}) {
        SCOPED_TRACE(saved);
        uint32_t width = 0, height = 0;
        EXPECT_EQ(rgbSamples(dir + saved, width, height), expected);
        EXPECT_EQ(width, static_cast<uint32_t>(kWidth));
        EXPECT_EQ(height, static_cast<uint32_t>(kHeight));
    }
}

} // namespace qed_macro_test
