// JPEG 2000 from BASIC macros run by the program headless: VtWsSaveAs,
// VtWsSaveEx and VtWsLoad with good, too-small and wrong arguments.  The
// files the macros write are read by opj_decompress, and the pixels a
// macro loads are compared with opj_decompress's reading of the same file.
#include "jp2_support.h"

#include <cmath>
#include <sstream>

namespace jp2_test {

// An 8 x 6 picture put into a new image of `type` (IMC_RGB: three samples
// a pixel) from the samples of Sub Fill.
const char* const kHelpers = "Sub Fill(ByVal doc As Long, ByVal channels As Integer)\r\n"
                             " Dim rect(0 To 3) As Long\r\n"
                             " Dim a(0 To 143) As Integer\r\n"
                             " Dim i As Integer, rc As Long\r\n"
                             " rect(0) = 0: rect(1) = 0: rect(2) = 7: rect(3) = 5\r\n"
                             " For i = 0 To 48 * channels - 1\r\n"
                             "  a(i) = (i * 37 + (i \\ 8) * 11) Mod 256\r\n"
                             " Next i\r\n"
                             " rc = VtDocPutArea(doc, rect(0), a(0), 2)\r\n"
                             "End Sub\r\n"
                             "Sub Dump(ByVal doc As Long, ByVal channels As Integer)\r\n"
                             " Dim rect(0 To 3) As Long\r\n"
                             " Dim a(0 To 143) As Integer\r\n"
                             " Dim i As Integer, rc As Long, s As String\r\n"
                             " rect(0) = 0: rect(1) = 0: rect(2) = 7: rect(3) = 5\r\n"
                             " rc = VtDocGetArea(doc, rect(0), a(0), 2)\r\n"
                             " s = \"px\"\r\n"
                             " For i = 0 To 48 * channels - 1\r\n"
                             "  s = s & \" \" & CStr(a(i))\r\n"
                             " Next i\r\n"
                             " Print s\r\n"
                             "End Sub\r\n";

std::vector<int> filledSamples(int channels)
{
    std::vector<int> v;
    for (int i = 0; i < 48 * channels; ++i)
        v.push_back((i * 37 + (i / 8) * 11) % 256);
    return v;
}

double psnrOf(const std::vector<int>& a, const std::vector<int>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * double(a[i] - b[i]);
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

// The line after "[name]" of the output.
std::string resultLine(const std::string& out, const std::string& name, int skip = 0)
{
    const std::string head = "[" + name + "]\n";
    const size_t from = out.find(head);
    if (from == std::string::npos)
        return "(missing)";
    std::istringstream lines(out.substr(from + head.size()));
    std::string line;
    for (int i = 0; i <= skip; ++i)
        std::getline(lines, line);
    // Print puts a blank before and after a number.
    const size_t first = line.find_first_not_of(' ');
    const size_t last = line.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

std::vector<int> dumped(const std::string& line)
{
    std::istringstream in(line.substr(line.rfind("px", 0) == 0 ? 2 : 0));
    std::vector<int> v;
    for (int x; in >> x;)
        v.push_back(x);
    return v;
}

TEST(Jp2Macro, saveAsSaveExAndLoadWithGoodTooSmallAndWrongArguments)
{
    const std::string dir = format_test::freshDir("jp2_macro");
    // A file that is damaged in its header.
    format_test::writeFile(dir + "/bad.jp2", std::string("\0\0\0\x0CjP  \x0D\x0A\x87\x0A", 12) + "nonsense");
    const struct {
        const char* name;
        std::string body;
        const char* result; // the line the case prints first
        const char* file;   // written, read by opj_decompress ("" none)
        int channels;
    } cases[] = {
        {"rgb",
            " doc = VtWsCreate(8, 6, 72, IMC_RGB)\r\n Fill doc, 3\r\n Print VtWsSaveAs(\"" + dir
                + "/rgb.jp2\", \"jp2\")\r\n",
            "0", "rgb.jp2", 3},
        {"grey by extension",
            " doc = VtWsCreate(8, 6, 72, IMC_GRAY)\r\n Fill doc, 1\r\n Print VtWsSaveAs(\"" + dir
                + "/grey.jp2\", \"\")\r\n",
            "0", "grey.jp2", 1},
        {"saveex",
            " doc = VtWsCreate(8, 6, 72, IMC_GRAY)\r\n Fill doc, 1\r\n Print VtWsSaveEx(\"" + dir
                + "/ex.jp2\", \"jp2\", 0, 0)\r\n",
            "0", "ex.jp2", 1},
        {"no image",
            " rc = VtDocClose()\r\n rc = VtDocClose()\r\n rc = VtDocClose()\r\n Print VtWsSaveAs(\"" + dir
                + "/none.jp2\", \"jp2\")\r\n",
            "-6", "", 0},
        {"empty path", " doc = VtWsCreate(8, 6, 72, IMC_GRAY)\r\n Print VtWsSaveAs(\"\", \"jp2\")\r\n", "-7", "", 0},
        {"unknown format",
            " doc = VtWsCreate(8, 6, 72, IMC_GRAY)\r\n Print VtWsSaveAs(\"" + dir + "/u.jp2\", \"xyz\")\r\n", "-1000",
            "", 0},
        // A palette image is stored as its grey.
        {"palette",
            " doc = VtWsCreate(8, 6, 72, IMC_PALETTE)\r\n Print VtWsSaveEx(\"" + dir + "/pal.jp2\", \"jp2\", 0, 0)\r\n",
            "0", "", 0},
        {"float",
            " doc = VtWsCreate(8, 6, 72, IMC_FLOAT)\r\n Print VtWsSaveEx(\"" + dir + "/float.jp2\", \"jp2\", 0, 0)\r\n",
            "-1000", "", 0},
        {"load",
            " doc = VtWsLoad(\"" + dir + "/rgb.jp2\", \"jp2\")\r\n If doc >= 0 Then Print \"loaded\" Else Print doc\r\n"
                + " Dump doc, 3\r\n",
            "loaded", "", 0},
        {"load missing", " Print VtWsLoad(\"" + dir + "/missing.jp2\", \"jp2\")\r\n", "", "", 0},
        {"load damaged", " Print VtWsLoad(\"" + dir + "/bad.jp2\", \"jp2\")\r\n", "", "", 0},
    };
    std::string script = kHelpers;
    std::string main = "Sub Main()\r\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub + "()\r\n Dim doc As Long, rc As Long\r\n Print \"[" + cases[i].name + "]\"\r\n"
            + cases[i].body + "End Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = format_test::runMacro(dir, script + main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = resultLine(o.out, c.name);
        if (*c.result)
            EXPECT_EQ(line, c.result) << o.out << o.err;
        else
            EXPECT_LT(std::atol(line.c_str()), 0) << line;
        if (*c.file) {
            const Pnm theirs = opjDecoded(dir + "/" + c.file, dir, c.channels);
            EXPECT_GE(psnrOf(theirs.samples, filledSamples(c.channels)), 30.0) << c.file;
        }
    }
    // What was refused was said.
    EXPECT_NE(o.err.find("cannot hold floating-point images"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("missing.jp2"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("bad.jp2"), std::string::npos) << o.err;
    EXPECT_TRUE(format_test::fileExists(dir + "/pal.jp2"));
    EXPECT_FALSE(format_test::fileExists(dir + "/float.jp2"));
    // The loaded pixels are opj_decompress's reading of the same file.
    const Pnm theirs = opjDecoded(dir + "/rgb.jp2", dir, 3);
    EXPECT_EQ(dumped(resultLine(o.out, "load", 1)), theirs.samples) << o.out;
}

} // namespace jp2_test

namespace jp2_test {

// 16 x 12 pixels of `channels` samples of `bits` bits that reach the top
// of their range, as the macro's Sub Deep puts them (16-bit values above
// 32767 travel as the negative Integer of the same bits).
std::vector<int> deepSamples(int bits, int channels)
{
    std::vector<int> v;
    for (int i = 0; i < 192 * channels; ++i)
        v.push_back((i * 2731 + (i / 16) * 977) % (1 << bits));
    return v;
}

const char* const kDeepHelpers = "Sub Deep(ByVal doc As Long, ByVal levels As Long, ByVal channels As Long)\r\n"
                                 " Dim rect(0 To 3) As Long\r\n"
                                 " Dim a(0 To 575) As Integer\r\n"
                                 " Dim i As Long, v As Long, rc As Long\r\n"
                                 " rect(0) = 0: rect(1) = 0: rect(2) = 15: rect(3) = 11\r\n"
                                 " For i = 0 To 192 * channels - 1\r\n"
                                 "  v = (i * 2731 + (i \\ 16) * 977) Mod levels\r\n"
                                 "  If v > 32767 Then v = v - 65536\r\n"
                                 "  a(i) = v\r\n"
                                 " Next i\r\n"
                                 " rc = VtDocPutArea(doc, rect(0), a(0), 2)\r\n"
                                 "End Sub\r\n";

// 12- and 16-bit grey (and 36- and 48-bit colour) go into JPEG 2000 files
// through VtWsSaveAs as through VtWsSaveEx, at their own depth.  VtWsSaveEx with option 6 (the lossless
// code of the Save As lists) writes a lossless file whatever quality the
// dialog last stored, and VtWsSaveAs keeps that option for the image; the
// files are read by opj_decompress, and a lossless one holds every sample
// as it was.  Types the writer does not take and wrong arguments still
// fail with words.
TEST(Jp2Macro, deepGreySavesThroughSaveAsAndSaveExAndOptionSixIsLossless)
{
    const std::string dir = format_test::freshDir("jp2_deep");
    const struct {
        const char* name;
        const char* type; // the macro's image type
        int bits;
        std::string body;
        const char* result;
        const char* file;
        bool lossless;
        int channels = 1;
    } cases[] = {
        {"12 saveas", "IMC_GRAY12", 12, " Print VtWsSaveAs(\"" + dir + "/a12.jp2\", \"jp2\")\r\n", "0", "a12.jp2",
            false},
        {"16 saveas", "IMC_GRAY16", 16, " Print VtWsSaveAs(\"" + dir + "/a16.jp2\", \"jp2\")\r\n", "0", "a16.jp2",
            false},
        {"12 saveex lossy", "IMC_GRAY12", 12, " Print VtWsSaveEx(\"" + dir + "/e12.jp2\", \"jp2\", 8, 12)\r\n", "0",
            "e12.jp2", false},
        {"16 saveex lossy", "IMC_GRAY16", 16, " Print VtWsSaveEx(\"" + dir + "/e16.jp2\", \"jp2\", 8, 16)\r\n", "0",
            "e16.jp2", false},
        {"12 saveex lossless", "IMC_GRAY12", 12, " Print VtWsSaveEx(\"" + dir + "/x12.jp2\", \"jp2\", 6, 12)\r\n", "0",
            "x12.jp2", true},
        {"16 saveex lossless", "IMC_GRAY16", 16, " Print VtWsSaveEx(\"" + dir + "/x16.jp2\", \"jp2\", 6, 16)\r\n", "0",
            "x16.jp2", true},
        // Saved lossless once, the image stays lossless under Save As.
        {"16 saveas after lossless", "IMC_GRAY16", 16,
            " rc = VtWsSaveEx(\"" + dir + "/y16.jp2\", \"jp2\", 6, 16)\r\n Print VtWsSaveAs(\"" + dir
                + "/z16.jp2\", \"jp2\")\r\n",
            "0", "z16.jp2", true},
        {"36 saveex lossless", "IMC_RGB36", 12, " Print VtWsSaveEx(\"" + dir + "/c36.jp2\", \"jp2\", 6, 36)\r\n", "0",
            "c36.jp2", true, 3},
        {"48 saveas after lossless", "IMC_RGB48", 16,
            " rc = VtWsSaveEx(\"" + dir + "/b48.jp2\", \"jp2\", 6, 48)\r\n Print VtWsSaveAs(\"" + dir
                + "/c48.jp2\", \"jp2\")\r\n",
            "0", "c48.jp2", true, 3},
        {"float saveas", "IMC_FLOAT", 0, " Print VtWsSaveAs(\"" + dir + "/f.jp2\", \"jp2\")\r\n", "-1000", "", false},
        {"float saveex", "IMC_FLOAT", 0, " Print VtWsSaveEx(\"" + dir + "/g.jp2\", \"jp2\", 6, 32)\r\n", "-1000", "",
            false},
        {"16 saveex unknown format", "IMC_GRAY16", 16, " Print VtWsSaveEx(\"" + dir + "/h.jp2\", \"jp3\", 6, 16)\r\n",
            "-1000", "", false},
        {"16 saveex empty path", "IMC_GRAY16", 16, " Print VtWsSaveEx(\"\", \"jp2\", 6, 16)\r\n", "-7", "", false},
    };
    std::string script = kDeepHelpers;
    std::string main = "Sub Main()\r\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        const auto& c = cases[i];
        script += "Sub " + sub + "()\r\n Dim doc As Long, rc As Long\r\n Print \"[" + c.name
            + "]\"\r\n doc = VtWsCreate(16, 12, 72, " + c.type + ")\r\n"
            + (c.bits ? " Deep doc, " + std::to_string(1L << c.bits) + ", " + std::to_string(c.channels) + "\r\n"
                      : std::string())
            + c.body + " rc = VtDocClose()\r\nEnd Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = format_test::runMacro(dir, script + main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resultLine(o.out, c.name), c.result) << o.out << o.err;
        if (!*c.file)
            continue;
        const Pnm theirs = opjDecoded(dir + "/" + c.file, dir, c.channels);
        ASSERT_EQ(theirs.width, 16);
        ASSERT_EQ(theirs.height, 12);
        EXPECT_EQ(theirs.maxval, (1 << c.bits) - 1) << "stored at the image's own depth";
        const std::vector<int> want = deepSamples(c.bits, c.channels);
        if (c.lossless) {
            EXPECT_EQ(theirs.samples, want);
        } else {
            // Lossy at the remembered quality: near the samples.
            ASSERT_EQ(theirs.samples.size(), want.size());
            double sum = 0;
            for (size_t i = 0; i < want.size(); ++i)
                sum += double(theirs.samples[i] - want[i]) * (theirs.samples[i] - want[i]);
            const double top = double((1 << c.bits) - 1);
            EXPECT_GE(sum == 0 ? 99.0 : 10.0 * std::log10(top * top * double(want.size()) / sum), 20.0);
        }
    }
    EXPECT_NE(o.err.find(dir + "/f.jp2: files of the type .jp2 cannot hold floating-point images"), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find(dir + "/g.jp2: files of the type .jp2 cannot hold floating-point images"), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("\"jp3\" is not a known file format"), std::string::npos) << o.err;
    EXPECT_FALSE(format_test::fileExists(dir + "/f.jp2"));
    EXPECT_FALSE(format_test::fileExists(dir + "/g.jp2"));
}

} // namespace jp2_test
