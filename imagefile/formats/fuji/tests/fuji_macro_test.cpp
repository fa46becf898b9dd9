// Fuji BAS images opened from BASIC macros run by the program headless:
// VtWsLoad and VtSeqOpen on ".inf" headers with good, too-small and wrong
// arguments, the code each answers and the words on the error output; the
// images loaded are saved as TIFF by the macro and read back with libtiff.
#include "format_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

namespace fuji_macro_test {

// The 16-bit pages of a TIFF file read with libtiff; empty when the file
// cannot be read as such.
std::vector<std::vector<int>> tiffPages(const std::string& path)
{
    // Pages come back in directory order, each a flat row-by-row list of samples, so sample (x, y)
    // is at y * width + x. A depth other than 16 bits gives an empty result, which the callers'
    // page count check then reports.
    std::vector<std::vector<int>> pages;
    // This setting is global to libtiff, so it silences warnings for the whole process, not just
    // this file.
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return pages;
    // TIFFOpen has already read the first directory, so the body runs before TIFFReadDirectory is
    // asked for the next one.
    do {
        uint32_t width = 0, height = 0;
        uint16_t bits = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        if (bits != 16)
            return {};
        // The scanline size is in bytes, hence the halving; the extra element keeps the buffer
        // large enough if that size is odd. Only the first `width` elements are copied into the
        // page.
        std::vector<uint16_t> row(TIFFScanlineSize(tif) / 2 + 1);
        std::vector<int> page;
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
                return {};
            page.insert(page.end(), row.begin(), row.begin() + width);
        }
        pages.push_back(page);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// A header of 3 x 2 pixels with the given bits, scanner and latitude.
std::string header(const std::string& bits, const std::string& scanner, int lines = 15)
{
    // The order is the header's line order, so bits is the sixth entry and the scanner the
    // fourteenth. `lines` must not exceed the 15 entries; passing 14 leaves out the comment line,
    // and the parser then refuses the header because it needs 15 ended lines.
    const std::string all[] = {
        "BAS_IMAGE_FILE", "plate", "IP", "25", "25", bits, "3", "2", "4000", "5", "text", "0", "-", scanner, "comment"};
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += all[i] + "\r\n";
    return text;
}

// Packs samples high byte first, as the wide row kernels read them: 258 becomes the bytes 1 and 2.
// Values are expected in 0..65535, since higher bits are masked off.
std::string bigEndian(const std::vector<int>& values)
{
    std::string b;
    for (int v : values) {
        b += static_cast<char>(v >> 8 & 0xFF);
        b += static_cast<char>(v & 0xFF);
    }
    return b;
}

// One call made by the macro and what it must produce. Names must differ within a run, because the
// output is searched for the bracketed name.
struct MacroCase {
    const char* name;
    std::string call;
    std::string result;     // "" any code of 0 or more
    std::vector<int> image; // the samples loaded (empty: no image)
    // Text that must occur somewhere in the run's error output; null skips the check.
    const char* words;
};

class FujiMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir("fuji_macro");
        // Kept as stored: the samples read back are the file's values.
        format_test::writeFile(dir + "/las.inf", header("16", "LAS-4000"));
        format_test::writeFile(dir + "/las.img", bigEndian(kStored));
        // Converted: 0 stays 0 and the largest stored value stays itself.
        format_test::writeFile(dir + "/bas.inf", header("16", "BAS2500"));
        // With M = 65535 a stored 65535 has the same exponent in the scale and in the value, so
        // the powers cancel and M comes back; a stored 0 is answered before the formula.
        format_test::writeFile(dir + "/bas.img", bigEndian({0, 65535, 0, 0, 65535, 0}));
        format_test::writeFile(dir + "/short.inf", header("16", "LAS"));
        // One byte is missing: 11 bytes at 6 per row hold 1 whole row, fewer than the 2 the header
        // gives.
        format_test::writeFile(dir + "/short.img", bigEndian(kStored).substr(0, 11));
        // The data is complete here and for the 17-bit header, so only the header can cause the
        // refusal.
        format_test::writeFile(dir + "/lines.inf", header("16", "LAS", 14));
        format_test::writeFile(dir + "/lines.img", bigEndian(kStored));
        format_test::writeFile(dir + "/deep.inf", header("17", "LAS"));
        format_test::writeFile(dir + "/deep.img", bigEndian(kStored));
    }

    void runCases(const std::vector<MacroCase>& cases)
    {
        // All cases share one macro and one program run; each prints its name and then its code,
        // which the second loop picks out of the output.
        std::string macro = "Sub Main\r\n Dim r As Long\r\n";
        for (size_t i = 0; i < cases.size(); ++i) {
            const MacroCase& c = cases[i];
            macro += " Print \"[" + std::string(c.name) + "]\"\r\n";
            macro += " r = " + c.call + "\r\n";
            macro += " Print \"r \" & CStr(r)\r\n";
            // Saving depends on the load's code, so a failed load leaves no output file and the
            // later page count check fails. The code is printed beforehand because `r` is reused
            // for the close.
            if (!c.image.empty()) {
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
            // The code is the rest of the line after "r ", up to the line end.
            const std::string result = o.out.substr(from, o.out.find('\n', from) - from);
            if (c.result.empty()) {
                EXPECT_GE(std::stol(result), 0);
            } else {
                EXPECT_EQ(result, c.result);
            }
            // Error output is common to all cases of the run, so a phrase that several cases could
            // cause needs the file name in it, as the 17-bit case has.
            if (c.words) {
                EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
            }
            if (c.image.empty())
                continue;
            const std::vector<std::vector<int>> pages = tiffPages(dir + "/out" + std::to_string(i) + ".tif");
            ASSERT_EQ(pages.size(), 1u);
            ASSERT_EQ(pages[0].size(), c.image.size());
            // Converted values are truncated to integers, so rounding in the powers can turn 65535
            // into 65534; every other sample must match exactly.
            for (size_t k = 0; k < c.image.size(); ++k)
                EXPECT_NEAR(pages[0][k], c.image[k], c.image[k] == 65535 ? 1 : 0) << k;
        }
    }

    // 258, 4660 and 43981 have two different bytes each, so swapped byte order would show: 258
    // would read as 513.
    const std::vector<int> kStored = {1, 258, 4660, 65535, 0, 43981};
    std::string dir;
};

TEST_F(FujiMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    runCases({
        {"kept values", "VtWsLoad(\"" + dir + "/las.inf\", \"inf\")", "", kStored, nullptr},
        {"by extension", "VtWsLoad(\"" + dir + "/las.inf\", \"\")", "", kStored, nullptr},
        {"converted values", "VtWsLoad(\"" + dir + "/bas.inf\", \"inf\")", "", {0, 65535, 0, 0, 65535, 0}, nullptr},
        {"data short", "VtWsLoad(\"" + dir + "/short.inf\", \"inf\")", "-1", {}, "the file ends early"},
        {"header short", "VtWsLoad(\"" + dir + "/lines.inf\", \"inf\")", "-1", {}, "a header field is damaged"},
        {"17 bits", "VtWsLoad(\"" + dir + "/deep.inf\", \"inf\")", "-1", {}, "deep.inf: a header field is damaged"},
        {"empty path", "VtWsLoad(\"\", \"inf\")", "-7", {}, nullptr},
        {"missing header", "VtWsLoad(\"" + dir + "/none.inf\", \"inf\")", "-1", {}, "the header file cannot be opened"},
        {"other format", "VtWsLoad(\"" + dir + "/las.inf\", \"dv\")", "-1", {}, nullptr},
        {"numbers", "VtWsLoad(7, 8)", "-1", {}, "unknown format"},
    });
}

TEST_F(FujiMacro, VtWsLoadWithoutItsFormatIsRefused)
{
    // Run directly, not through runCases, which requires the program to end with status 0.
    const batch_run::Outcome o
        = format_test::runMacro(dir, "Sub Main\r\n Print VtWsLoad(\"" + dir + "/las.inf\")\r\nEnd Sub\r\n");
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("Argument not optional"), std::string::npos) << o.err;
}

// A BAS image is one frame: a sequence call may ask for it alone.
TEST_F(FujiMacro, VtSeqOpenWithGoodTooSmallAndWrongArguments)
{
    // The short data file gives the same message as with VtWsLoad, but the code expected from the
    // sequence call is -7 instead of -1.
    runCases({
        {"the one frame", "VtSeqOpen(\"" + dir + "/las.inf\", \"inf\", 0, 1)", "", kStored, nullptr},
        {"data short", "VtSeqOpen(\"" + dir + "/short.inf\", \"inf\", 0, 1)", "-7", {}, "the file ends early"},
        {"other format", "VtSeqOpen(\"" + dir + "/las.inf\", \"dv\", 0, 1)", "-7", {}, nullptr},
    });
}

} // namespace fuji_macro_test
