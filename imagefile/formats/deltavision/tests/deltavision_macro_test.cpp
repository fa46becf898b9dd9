// DeltaVision files opened from BASIC macros run by the program headless:
// VtWsLoad and VtSeqOpen with good, too-small and wrong arguments, the
// code each answers and the words on the error output; the images loaded
// are saved as TIFF by the macro and read back with libtiff.
#include "dv_writer.h"
#include "format_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

namespace dv_macro_test {

using dv_test::DvFile;

// The 16-bit pages of a TIFF file read with libtiff: one vector of samples
// a page; empty when the file cannot be read as such.
std::vector<std::vector<int>> tiffPages(const std::string& path)
{
    std::vector<std::vector<int>> pages;
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return pages;
    do {
        uint32_t width = 0, height = 0;
        uint16_t bits = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        if (bits != 16)
            return {};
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

struct MacroCase {
    const char* name;
    std::string call;          // the statement whose result is printed
    std::string result;        // "" any code of 0 or more
    std::vector<int> sections; // for a loaded image: the section of each frame
    const char* words;         // on the error output, or nullptr
};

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

    // Runs every case in one macro: its result, then, for a loaded image,
    // the image saved as TIFF and closed.
    void runCases(const std::vector<MacroCase>& cases)
    {
        std::string macro = "Sub Main\r\n Dim r As Long\r\n";
        for (size_t i = 0; i < cases.size(); ++i) {
            const MacroCase& c = cases[i];
            macro += " Print \"[" + std::string(c.name) + "]\"\r\n";
            macro += " r = " + c.call + "\r\n";
            macro += " Print \"r \" & CStr(r)\r\n";
            if (!c.sections.empty()) {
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
            if (c.result.empty()) {
                EXPECT_GE(std::stol(result), 0);
            } else {
                EXPECT_EQ(result, c.result);
            }
            if (c.words) {
                EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
            }
            if (c.sections.empty())
                continue;
            const std::vector<std::vector<int>> pages = tiffPages(dir + "/out" + std::to_string(i) + ".tif");
            ASSERT_EQ(pages.size(), c.sections.size());
            for (size_t p = 0; p < pages.size(); ++p)
                EXPECT_EQ(pages[p], sectionSamples(file, c.sections[p])) << "frame " << p;
        }
    }

    std::string dir;
    DvFile file;
};

TEST_F(DeltaVisionMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    // Frame p holds wavelength p / 6, time (p % 6) / 3, plane p % 3.
    const std::vector<int> all = {0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11};
    runCases({
        {"by format", "VtWsLoad(\"" + dir + "/cells.dv\", \"dv\")", "", all, nullptr},
        {"by extension", "VtWsLoad(\"" + dir + "/cells.dv\", \"\")", "", all, nullptr},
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
        {"positions 5 to 7", "VtSeqOpen(\"" + dir + "/cells.dv\", \"dv\", 5, 3)", "", {10, 1, 3}, nullptr},
        {"all frames", "VtSeqOpen(\"" + dir + "/cells.dv\", \"dv\", 0, 12)", "", {0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11},
            nullptr},
        {"a negative count", "VtSeqOpen(\"" + dir + "/cells.dv\", \"dv\", 0, -2)", "-7", {}, nullptr},
        // Every second position of the first six, as a stepped range is recorded.
        {"positions 0 to 5 by 2", "VtSeqOpenEx(\"" + dir + "/cells.dv\", \"dv\", 0, 6, 2)", "", {0, 4, 8}, nullptr},
        {"an interval of 0", "VtSeqOpenEx(\"" + dir + "/cells.dv\", \"dv\", 0, 6, 0)", "-7", {}, nullptr},
        {"last frame", "VtSeqOpen(\"" + dir + "/cells.dv\", \"dv\", 11, 1)", "", {11}, nullptr},
        {"beyond the last", "VtSeqOpen(\"" + dir + "/cells.dv\", \"dv\", 10, 5)", "-7", {}, nullptr},
        {"a section short", "VtSeqOpen(\"" + dir + "/short.dv\", \"dv\", 0, 2)", "-7", {}, "the file ends early"},
        {"other format", "VtSeqOpen(\"" + dir + "/cells.dv\", \"inf\", 0, 2)", "-7", {}, nullptr},
    });
}

} // namespace dv_macro_test
