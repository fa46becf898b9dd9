// Number Set and refused kernel files from BASIC macros run headless.
//
// Set writes its value into every pixel of the area of interest: the
// images the macro saves as TIFF are read back with libtiff and their
// pixels counted.  A kernel file that cannot be used answers its code and
// says once on the error output why it was refused.
#include "batch_run.h"
#include "sample_macros.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace setkernelmacro {

// The samples of an 8-bit grey TIFF file as counts by value, with its size.
struct Counted {
    uint32_t width = 0;
    uint32_t height = 0;
    std::map<int, long> counts;
};

Counted countSamples(const std::string& path)
{
    Counted c;
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return c;
    uint16_t bits = 0, samples = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &c.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &c.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (bits == 8 && samples == 1) {
        std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
        for (uint32_t y = 0; y < c.height; ++y) {
            if (TIFFReadScanline(tif, row.data(), y) < 0)
                break;
            for (uint32_t x = 0; x < c.width; ++x)
                ++c.counts[row[x]];
        }
    }
    TIFFClose(tif);
    return c;
}

// The line a case printed after its head "[name]", in *line; false when the
// output has no such head.
bool lineAfterHead(const std::string& out, const std::string& name, std::string* line)
{
    std::istringstream lines;
    if (!flttest::CaseLines(out, name, lines))
        return false;
    line->clear();
    std::getline(lines, *line);
    return true;
}

struct SetCase {
    const char* name;
    std::string body;   // after a new 160 x 120 grey image of zeros (document doc)
    std::string result; // "doc", "other" or a code
    uint32_t width, height;
    std::map<int, long> counts; // of the image saved after the case; empty: none saved
};

// Every case on a new image made all zeros by AND 0, with or without the box
// (20, 30)-(119, 89), 100 x 60 pixels; the active image saved whole afterwards.
TEST(NumberSetMacro, SetWritesItsValueIntoEveryPixelOfTheArea)
{
    const std::string box = " box(0) = 20: box(1) = 30: box(2) = 119: box(3) = 89\r\n r = VtAoiCreateBox(box(0))\r\n";
    const std::vector<SetCase> cases = {
        {"set inside a rectangle", box + " Say VtOpNumberLogic(255, OPL_SET, 0)\r\n", "doc", 160, 120,
            {{0, 160 * 120 - 6000}, {255, 6000}}},
        {"set by its code", box + " Say VtOpNumberLogic(200, 6, 0)\r\n", "doc", 160, 120,
            {{0, 160 * 120 - 6000}, {200, 6000}}},
        {"set the whole image", " Say VtOpNumberLogic(255, 6, 0)\r\n", "doc", 160, 120, {{255, 160 * 120}}},
        {"set into a new image", box + " Say VtOpNumberLogic(77, 6, 1)\r\n", "other", 100, 60, {{77, 6000}}},
        {"set of zero", " r = VtOpNumberLogic(255, OPL_OR, 0)\r\n Say VtOpNumberLogic(0, 6, 0)\r\n", "doc", 160, 120,
            {{0, 160 * 120}}},
        // -1 arrives as 65535: the type's top.
        {"set above the type's top", " Say VtOpNumberLogic(-1, 6, 0)\r\n", "doc", 160, 120, {{255, 160 * 120}}},
        {"set one value a channel", " v(0) = 9: v(1) = 9: v(2) = 9\r\n Say VtOpNumberRgb(v(0), 100 + 6, 0)\r\n", "doc",
            160, 120, {{9, 160 * 120}}},
        {"set with the document of no image", " r = VtDocClose()\r\n Say VtOpNumberLogic(255, 6, 0)\r\n", "-6", 0, 0,
            {}},
        {"image set from no such document", " Say VtOpImageLogic(doc + 1000, OPL_SET, 0)\r\n", "-7", 160, 120,
            {{0, 160 * 120}}},
    };
    const std::string dir = batch_run::dataFolder();
    std::string script = "Dim doc As Long\r\n"
                         "Sub Say(ByVal r As Long)\r\n"
                         " If r = doc And r >= 0 Then\r\n  Print \"r doc\"\r\n"
                         " ElseIf r >= 0 Then\r\n  Print \"r other\"\r\n"
                         " Else\r\n  Print \"r \" & CStr(r)\r\n End If\r\n"
                         "End Sub\r\n";
    std::string main = "Sub SetMain()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        const std::string file = dir + "set" + std::to_string(i) + ".tif";
        std::remove(file.c_str());
        script += "Sub " + sub + "()\r\n Dim r As Long, box(0 To 3) As Long, v(0 To 2) As Single\r\n";
        script += " doc = VtWsCreate(160, 120, 72, IMC_GRAY)\r\n r = VtOpNumberLogic(0, OPL_AND, 0)\r\n";
        script += " Print \"[" + std::string(cases[i].name) + "]\"\r\n" + cases[i].body;
        // Without an area, so that the whole image is saved (a save with an
        // area writes only its bounds).
        if (!cases[i].counts.empty())
            script += " r = VtAoiShow(FRAME_NONE)\r\n r = VtWsSaveAs(\"" + file + "\", \"tif\")\r\n";
        script += " r = VtDocClose()\r\n r = VtDocClose()\r\nEnd Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("SetMain", script + main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_EQ(batch_run::occurrences(o.err, "VtOpNumberLogic: no image window is active (-6)"), 1u) << o.err;
    EXPECT_EQ(batch_run::occurrences(o.err,
                  "VtOpImageLogic: the arguments are wrong or missing, or the document id "
                  "names no image (-7)"),
        1u)
        << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        const SetCase& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string answer;
        ASSERT_TRUE(lineAfterHead(o.out, c.name, &answer)) << o.out << o.err;
        EXPECT_EQ(answer, "r " + c.result) << o.err;
        if (c.counts.empty())
            continue;
        const Counted got = countSamples(dir + "set" + std::to_string(i) + ".tif");
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.height, c.height);
        EXPECT_EQ(got.counts, c.counts);
    }
}

struct KernelCase {
    const char* name;
    std::string file; // the kernel file's text; empty: no file
    std::string result;
    std::string words; // the line on the error output
    int passes = 1;
};

// VtFltUserErode with kernel files refused for each reason: the answer is
// the filter library's for a kernel it did not get, and the error output
// names the reason and the file once.
TEST(KernelFileMacro, EachRefusedKernelSaysWhy)
{
    const std::vector<KernelCase> cases = {
        {"good", "3 3 1 1 0\n0 1 0\n1 1 1\n0 1 0\n", "ok", ""},
        {"missing", "", "-985", "Filters: ｶｰﾈﾙﾌｧｲﾙが見つかりません"},
        {"too large", "300 3 1 1 0\n1 1 1\n", "-985", "Filters: ｶｰﾈﾙｻｲｽﾞが大き過ぎます: too large.krn"},
        {"negative size", "-3 3 1 1 0\n1 1 1\n", "-985", "Filters: ｶｰﾈﾙのｻｲｽﾞまたはｵﾌｾｯﾄが不正です: negative size.krn"},
        {"offset outside", "3 3 5 1 0\n1 1 1\n1 1 1\n1 1 1\n", "-985",
            "Filters: ｶｰﾈﾙのｻｲｽﾞまたはｵﾌｾｯﾄが不正です: offset outside.krn"},
        {"too few values", "3 3 1 1 0\n1 1 1\n", "-985", "Filters: ｶｰﾈﾙﾃﾞｰﾀの値が足りません: too few values.krn"},
        {"too many values", "3 3 1 1 0\n1 1 1\n1 1 1\n1 1 1\n1\n", "-985",
            "Filters: ｶｰﾈﾙﾃﾞｰﾀの値が多すぎます: too many values.krn"},
        {"not a number", "3 3 1 1 0\n1 1 1\n1 x 1\n1 1 1\n", "-985", "Filters: 不正なｶｰﾈﾙﾃﾞｰﾀ: not a number.krn"},
        {"values other than 0 and 1", "3 3 1 1 0\n1 2 1\n1 1 1\n1 1 1\n", "-7",
            "Filters: ﾓﾌｫﾛｼﾞｶﾙ ﾌｨﾙﾀでは､ｶｰﾈﾙﾃﾞｰﾀの値は0ないし1のみです｡"},
        // No pass asked for: the refusal is the answer all the same.
        {"too large, no pass", "300 3 1 1 0\n1 1 1\n", "-985",
            "Filters: ｶｰﾈﾙｻｲｽﾞが大き過ぎます: too large, no pass.krn", 0},
        {"good, no pass", "3 3 1 1 0\n0 1 0\n1 1 1\n0 1 0\n", "ok", "", 0},
    };
    const std::string dir = batch_run::dataFolder() + "kernels/";
    mkdir(dir.c_str(), 0700);
    std::string main = "Sub KernelMain()\r\n Dim r As Long, doc As Long\r\n";
    for (const KernelCase& c : cases) {
        const std::string path = dir + c.name + ".krn";
        std::remove(path.c_str());
        if (!c.file.empty())
            batch_run::writeText(path, c.file);
        main += " doc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n";
        main += " Print \"[" + std::string(c.name) + "]\"\r\n";
        main += " r = VtFltUserErode(\"" + path + "\", " + std::to_string(c.passes) + ")\r\n";
        main += " If r = doc Then\r\n  Print \"r ok\"\r\n Else\r\n  Print \"r \" & CStr(r)\r\n End If\r\n";
        main += " r = VtDocClose()\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("KernelMain", main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    for (const KernelCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer;
        ASSERT_TRUE(lineAfterHead(o.out, c.name, &answer)) << o.out << o.err;
        EXPECT_EQ(answer, "r " + c.result) << o.err;
        if (!c.words.empty()) {
            EXPECT_EQ(batch_run::occurrences(o.err, c.words + "\n"), 1u) << o.err;
        }
    }
    // One line for each refused kernel, none for a good one.
    size_t refused = 0, said = 0;
    for (const KernelCase& c : cases)
        refused += c.words.empty() ? 0 : 1;
    std::istringstream lines(o.err);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.rfind("Filters:", 0) == 0 && line.find("good") != std::string::npos) << line;
        said += line.find("Filters:") != std::string::npos || line.find("VtFltUserErode") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(said, refused) << o.err;
}

} // namespace setkernelmacro
