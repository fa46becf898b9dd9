// ICS/IDS sets opened from BASIC macros run by the program headless:
// VtWsLoad and VtSeqOpen with good, too-small and wrong arguments, the code
// each answers and the words on the error output; the images loaded are
// saved as TIFF by the macro and read back with libtiff.
#include "format_support.h"
#include "load_probe.h"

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

struct MacroCase {
    const char* name;
    std::string call;        // the statement whose result is printed
    std::string result;      // "" any code of 0 or more
    std::vector<int> frames; // for a loaded image: the output frame of the whole set of each page
    const char* words;       // on the error output, or nullptr
};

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

    void runCases(const std::vector<MacroCase>& cases)
    {
        std::string macro = "Sub Main\r\n Dim r As Long\r\n";
        for (size_t i = 0; i < cases.size(); ++i) {
            const MacroCase& c = cases[i];
            macro += " Print \"[" + std::string(c.name) + "]\"\r\n";
            macro += " r = " + c.call + "\r\n";
            macro += " Print \"r \" & CStr(r)\r\n";
            if (!c.frames.empty()) {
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
            if (c.frames.empty())
                continue;
            uint32_t width = 0, height = 0;
            const auto pages = format_test::tiffPages(dir + "/out" + std::to_string(i) + ".tif", width, height);
            ASSERT_EQ(pages.size(), c.frames.size());
            for (size_t p = 0; p < pages.size(); ++p)
                EXPECT_EQ(pages[p], frameSamples(c.frames[p])) << "page " << p;
        }
    }

    std::string dir;
};

TEST_F(IcsMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    runCases({
        {"by format", "VtWsLoad(\"" + dir + "/cells.ics\", \"ics\")", "", all, nullptr},
        {"by extension", "VtWsLoad(\"" + dir + "/cells.ics\", \"\")", "", all, nullptr},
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
        {"frames 3 to 6", "VtSeqOpen(\"" + dir + "/cells.ics\", \"ics\", 3, 4)", "", {3, 4, 5, 6}, nullptr},
        {"last frame", "VtSeqOpen(\"" + dir + "/cells.ics\", \"ics\", 11, 1)", "", {11}, nullptr},
        {"beyond the last", "VtSeqOpen(\"" + dir + "/cells.ics\", \"ics\", 10, 5)", "-7", {}, nullptr},
    });
}

} // namespace ics_macro_test
