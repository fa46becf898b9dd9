// The filter macro commands from BASIC macros run headless, as a user's
// macro calls them: each command with good, too-small and wrong arguments,
// the result it answers and what it did to the image (read back row by
// row).  The image is made by the macro itself: 16 x 16 grey samples
// (x * 29 + y * 53 + x * y * 7) mod 251, written the same way by the oracle
// (scipy.ndimage through /usr/bin/python3) for the filters whose result a
// formula fixes inside the image (median, dilation and erosion with the
// 3 x 3 cross).
#include "sample_macros.h"
#include "batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fltmacro {
namespace {

using flttest::kDumpSub;
using flttest::kPatternSub;
using flttest::patternSample;

constexpr int kSide = 16;

// Sub Say: the result "r ok" for a document id (0 or more), else "r <code>".
const std::string kHelpers = std::string(kPatternSub) + kDumpSub
    + "Sub Say(ByVal r As Long)\r\n"
      " If r >= 0 Then\r\n"
      "  Print \"r ok\"\r\n"
      " Else\r\n"
      "  Print \"r \" & CStr(r)\r\n"
      " End If\r\n"
      "End Sub\r\n";

// What a case expects of the image after its command.
enum class Pixels {
    NotRead,   // not looked at (the result is the library's choice)
    Unchanged, // the samples as made
    Changed,   // some sample differs
    Median3,   // scipy.ndimage.median_filter(size 3) inside the image
    DilateCross,
    ErodeCross,
    NewImage, // the active window is another image; the source unchanged
};

struct FilterCase {
    const char* name;
    std::string statement; // r = ...
    std::string result;    // "ok" or the code
    Pixels pixels;
};

std::vector<int> madeSamples()
{
    std::vector<int> v;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            v.push_back(patternSample(x, y));
    return v;
}

// The oracle's samples of the image filtered by `expression` (numpy array
// `a`), row after row.
std::vector<int> oracle(const std::string& expression)
{
    const std::string script = "import numpy as np, scipy.ndimage as nd\n"
                               "a = np.array([[(x*29 + y*53 + x*y*7) % 251 for x in range(16)] for y in range(16)],"
                               " dtype=np.uint8)\n"
                               "cross = np.array([[0,1,0],[1,1,1],[0,1,0]], dtype=bool)\n"
                               "b = "
        + expression
        + "\n"
          "print(' '.join(str(int(v)) for v in b.flatten()))\n";
    return flttest::pythonLine(script, batch_run::dataFolder() + "oracle.py");
}

// Only the samples at least one pixel away from the edge: what happens at
// the edge is the library's own choice.
void expectInsideEqual(const std::vector<int>& got, const std::vector<int>& want)
{
    ASSERT_EQ(got.size(), size_t(kSide * kSide));
    ASSERT_EQ(want.size(), size_t(kSide * kSide));
    for (int y = 1; y < kSide - 1; ++y)
        for (int x = 1; x < kSide - 1; ++x)
            EXPECT_EQ(got[size_t(y * kSide + x)], want[size_t(y * kSide + x)]) << "at " << x << ", " << y;
}

// The lines the case printed after its head.
std::vector<std::string> caseLines(const std::string& out, const std::string& name, const std::string& next)
{
    std::vector<std::string> lines;
    const std::string head = "[" + name + "]\n";
    const size_t from = out.find(head);
    if (from == std::string::npos)
        return lines;
    const size_t to = next.empty() ? out.size() : out.find("[" + next + "]\n", from);
    std::istringstream in(
        out.substr(from + head.size(), (to == std::string::npos ? out.size() : to) - from - head.size()));
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

class FilterMacroCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's settings file (and so the INI file the fill
        // pattern goes to) in a folder of this test.
        config = batch_run::dataFolder() + "config";
        mkdir(config.c_str(), 0700);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    std::string iniPath() const { return config + "/VistrelPrime/vtwin32.ini"; }
    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string config;
};

// Every case in a Sub of its own, each on a new image, in one headless run.
TEST_F(FilterMacroCommands, everyCommandWithGoodTooSmallAndWrongArguments)
{
    std::string longName;
    for (int i = 0; i < 300; ++i)
        longName += "k";
    // The 3 x 3 cross as a morphology kernel file: the kernel erosion and
    // dilation with it are the grey erosion and dilation with the cross.
    const std::string cross = std::string(VTFLT32_TEST_DATA) + "/kernels/cross.3x3";
    const std::vector<FilterCase> cases = {
        // Good arguments.
        {"close", "VtFltClose(MORPHO_3x3CROSS, 1)", "ok", Pixels::Changed},
        {"dilate cross", "VtFltDilate(MORPHO_3x3CROSS, 1)", "ok", Pixels::DilateCross},
        {"erode cross", "VtFltErode(MORPHO_3x3CROSS, 1)", "ok", Pixels::ErodeCross},
        {"open", "VtFltOpen(MORPHO_3x3CROSS, 1)", "ok", Pixels::Changed},
        {"extract background", "VtFltExtractBkgnd(1, 5)", "ok", Pixels::NewImage},
        {"flatten", "VtFltFlatten(1, 5)", "ok", Pixels::Changed},
        {"high pass", "VtFltHiPass(3, 10, 1)", "ok", Pixels::Changed},
        {"low pass", "VtFltLoPass(3, 10, 1)", "ok", Pixels::Changed},
        {"median", "VtFltMedian(3, 1)", "ok", Pixels::Median3},
        {"phase", "VtFltPhase()", "ok", Pixels::Changed},
        {"roberts", "VtFltRoberts()", "ok", Pixels::Changed},
        {"sobel", "VtFltSobel()", "ok", Pixels::Changed},
        {"thin", "VtFltThin(50)", "ok", Pixels::NotRead},
        {"thin with a stop count", "VtFltThinEx(50, 5)", "ok", Pixels::NotRead},
        {"prune", "VtFltPrune(50, 5)", "ok", Pixels::NotRead},
        {"watershed", "VtFltWatershed(50)", "ok", Pixels::NotRead},
        {"watershed without a stop count", "VtFltWatershedEx(50, -1)", "ok", Pixels::NotRead},
        {"variance", "VtFltVariance(3, 3)", "ok", Pixels::Changed},
        {"local equalisation", "VtFltLocHistEq(8, 2, 1, 1.5)", "ok", Pixels::Changed},
        {"distance map", "VtFltDistance(50, 0)", "ok", Pixels::NewImage},
        {"reduce", "VtFltReduce(50, 2)", "ok", Pixels::NewImage},
        {"gauss", "VtFltGauss(3, 10, 1)", "ok", Pixels::Changed},
        {"rank", "VtFltRank(3, 50, 50, 1)", "ok", Pixels::Changed},
        {"despeckle", "VtFltDespeckle(3, 10, 1)", "ok", Pixels::NotRead},
        {"laplacian", "VtFltLaplacian(3, 10, 1)", "ok", Pixels::Changed},
        {"sharpen", "VtFltSharpen(3, 10, 1)", "ok", Pixels::Changed},
        {"branch and end points", "VtFltBranchEnd(50, 240)", "ok", Pixels::NotRead},
        {"user erosion with the cross", "VtFltUserErode(\"" + cross + "\", 1)", "ok", Pixels::ErodeCross},
        {"user dilation with the cross", "VtFltUserDilate(\"" + cross + "\", 1)", "ok", Pixels::DilateCross},
        // Too small: no pass leaves the image as it was.
        {"median of no pass", "VtFltMedian(3, 0)", "ok", Pixels::Unchanged},
        {"erode of no pass", "VtFltErode(MORPHO_3x3CROSS, 0)", "ok", Pixels::Unchanged},
        {"dilate of no pass", "VtFltDilate(MORPHO_3x3CROSS, 0)", "ok", Pixels::Unchanged},
        {"high pass of no pass", "VtFltHiPass(3, 10, 0)", "ok", Pixels::Unchanged},
        {"rank of no pass", "VtFltRank(3, 50, 50, 0)", "ok", Pixels::Unchanged},
        {"despeckle of no pass", "VtFltDespeckle(3, 10, 0)", "ok", Pixels::Unchanged},
        {"user dilation of no pass", "VtFltUserDilate(\"" + cross + "\", 0)", "ok", Pixels::Unchanged},
        // Wrong: -1 arrives as 65535, a size no filter takes; a kernel
        // that is nowhere; a kernel name longer than its field.
        {"low pass of size -1", "VtFltLoPass(-1, 10, 1)", "negative", Pixels::Unchanged},
        {"median of size -1", "VtFltMedian(-1, 1)", "negative", Pixels::Unchanged},
        // A threshold above 100 percent makes no map: no new image (-5).
        {"distance map above 100 percent", "VtFltDistance(128, 0)", "-5", Pixels::Unchanged},
        {"kernel not found", "VtFltConvolveKernel(\"no such kernel.3x3\", 10, 1)", "-1", Pixels::Unchanged},
        {"kernel name too long", "VtFltConvolveKernel(\"" + longName + "\", 10, 1)", "-7", Pixels::Unchanged},
        {"kernel path too long", "VtFltUserErode(\"" + longName + "\", 1)", "-7", Pixels::Unchanged},
        {"user dilation path too long", "VtFltUserDilate(\"" + longName + "\", 1)", "-7", Pixels::Unchanged},
        // The sharpening and Laplacian kernels are files named by the
        // size: there are none of size 4 or 65535.
        {"sharpen of size 4", "VtFltSharpen(4, 10, 1)", "-1", Pixels::Unchanged},
        {"laplacian of size -1", "VtFltLaplacian(-1, 10, 1)", "-1", Pixels::Unchanged},
        {"user erosion without a kernel file", "VtFltUserErode(\"/no/such/folder/k.3x3\", 1)", "negative",
            Pixels::Unchanged},
        {"user dilation without a kernel file", "VtFltUserDilate(\"/no/such/folder/k.3x3\", 1)", "negative",
            Pixels::Unchanged},
        // The sheet closed and closing it: nothing to do.
        {"show 0", "VtFltShow(0)", "ok", Pixels::Unchanged},
        // The fill with white: answers 0, the samples change.
        {"fill", "VtWsFill(0, 2, 0)", "ok", Pixels::Changed},
    };
    std::string script = kHelpers;
    std::string main = "Sub Main()\r\n Dim r As Long\r\n";
    // Without an image window every filter command answers -6.
    main += " Print \"[no image]\"\r\n Say VtFltLoPass(3, 10, 1)\r\n Say VtFltMedian(3, 1)\r\n Say VtWsFill(0, 0, "
            "0)\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const FilterCase& c = cases[i];
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub + "()\r\n Dim r As Long\r\n Pattern\r\n";
        script += " Print \"[" + std::string(c.name) + "]\"\r\n";
        script += " r = " + c.statement + "\r\n Say r\r\n";
        if (c.pixels == Pixels::NewImage) {
            script += " If r >= 0 And r <> doc Then Print \"new window\"\r\n";
            script += " r = VtDocClose()\r\n";
        }
        if (c.pixels != Pixels::NotRead)
            script += " Dump\r\n";
        script += " r = VtDocClose()\r\nEnd Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("Main", script + main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.out << o.err;

    {
        SCOPED_TRACE("no image");
        const std::vector<std::string> lines = caseLines(o.out, "no image", cases[0].name);
        EXPECT_EQ(lines, (std::vector<std::string> {"r -6", "r -6", "r -6"})) << o.out;
        EXPECT_NE(o.err.find("VtFltMedian: no image window is open (-6)"), std::string::npos) << o.err;
    }
    const std::vector<int> made = madeSamples();
    const std::vector<int> median = oracle("nd.median_filter(a, size=3)");
    const std::vector<int> dilated = oracle("nd.grey_dilation(a, footprint=cross)");
    const std::vector<int> eroded = oracle("nd.grey_erosion(a, footprint=cross)");
    for (size_t i = 0; i < cases.size(); ++i) {
        const FilterCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = caseLines(o.out, c.name, i + 1 < cases.size() ? cases[i + 1].name : "");
        ASSERT_FALSE(lines.empty()) << o.out << o.err;
        if (c.result == "negative") {
            ASSERT_EQ(lines[0].rfind("r -", 0), 0u) << lines[0];
            // Headless, the reason is said on the error output.
            const std::string command = c.statement.substr(0, c.statement.find('('));
            EXPECT_NE(o.err.find(command + ": "), std::string::npos) << o.err;
        } else {
            EXPECT_EQ(lines[0], "r " + c.result);
        }
        std::vector<int> px;
        for (const std::string& line : lines)
            if (line.rfind("px ", 0) == 0)
                px = flttest::pixelsOf(line);
        switch (c.pixels) {
        case Pixels::NotRead:
            break;
        case Pixels::Unchanged:
            EXPECT_EQ(px, made);
            break;
        case Pixels::Changed:
            ASSERT_EQ(px.size(), made.size());
            EXPECT_NE(px, made);
            break;
        case Pixels::Median3:
            expectInsideEqual(px, median);
            break;
        case Pixels::DilateCross:
            expectInsideEqual(px, dilated);
            break;
        case Pixels::ErodeCross:
            expectInsideEqual(px, eroded);
            break;
        case Pixels::NewImage:
            EXPECT_NE(std::find(lines.begin(), lines.end(), "new window"), lines.end());
            EXPECT_EQ(px, made) << "the source stays as it was";
            break;
        }
    }
}

// The median by macro on images wide enough for the filter's vector
// passes (rows of several registers, 8- and 16-bit samples, 16-bit ones
// past 32767), 3 x 3, 5 x 5 and 31 x 31, beside scipy's median_filter with
// the edge pixel repeated (mode "nearest").  Samples go in and out of the
// BASIC Integer rows as their 16 bits (above 32767 as negatives).
TEST_F(FilterMacroCommands, theMedianOfWideImagesOfEachDepthMatchesScipy)
{
    constexpr int kW = 100, kH = 37;
    struct Case {
        const char* type;
        int top, size;
    } cases[] = {{"IMC_GRAY", 255, 3}, {"IMC_GRAY16", 65535, 3}, {"IMC_GRAY16", 65535, 5}, {"IMC_GRAY", 255, 31},
        {"IMC_GRAY16", 65535, 31}};
    // Noise-like samples (x * 7919 + y * 104729 + x * x * y * 31) mod (top + 1).
    std::string script
        = "Sub Main()\r\n"
          " Dim doc As Long, h As Long, y As Integer, x As Integer, r As Long, v As Long, s As String\r\n"
          " Dim whole(0 To 3) As Long, row(0 To "
        + std::to_string(kW - 1)
        + ") As Integer\r\n"
          " whole(2) = "
        + std::to_string(kW) + ": whole(3) = " + std::to_string(kH) + "\r\n";
    for (const Case& c : cases) {
        script += " Print \"[" + std::string(c.type) + " " + std::to_string(c.size) + "]\"\r\n";
        script += " doc = VtWsCreate(" + std::to_string(kW) + ", " + std::to_string(kH) + ", 72, " + c.type + ")\r\n";
        script += " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                  " For y = 0 To "
            + std::to_string(kH - 1)
            + "\r\n"
              "  For x = 0 To "
            + std::to_string(kW - 1)
            + "\r\n"
              "   v = (CLng(x) * 7919 + CLng(y) * 104729 + CLng(x) * x * y * 31) Mod "
            + std::to_string(c.top + 1)
            + "\r\n"
              "   If v > 32767 Then v = v - 65536\r\n"
              "   row(x) = v\r\n"
              "  Next x\r\n"
              "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
              " Next y\r\n"
              " r = VtDocCloseVri(h)\r\n";
        script += " r = VtFltMedian(" + std::to_string(c.size)
            + ", 1)\r\n"
              " Print \"r \" & CStr(r)\r\n"
              " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
              " For y = 0 To "
            + std::to_string(kH - 1)
            + "\r\n"
              "  r = VtDocGetLine(h, y, row(0))\r\n"
              "  s = \"px\"\r\n"
              "  For x = 0 To "
            + std::to_string(kW - 1)
            + "\r\n"
              "   s = s & \" \" & CStr(row(x))\r\n"
              "  Next x\r\n"
              "  Print s\r\n"
              " Next y\r\n"
              " r = VtDocCloseVri(h)\r\n"
              " r = VtDocClose()\r\n";
    }
    script += "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", script);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string name = std::string(c.type) + " " + std::to_string(c.size);
        SCOPED_TRACE(name);
        const std::string next
            = i + 1 < std::size(cases) ? std::string(cases[i + 1].type) + " " + std::to_string(cases[i + 1].size) : "";
        const std::vector<std::string> lines = caseLines(o.out, name, next);
        ASSERT_FALSE(lines.empty()) << o.out << o.err;
        EXPECT_EQ(lines[0], "r 0");
        std::vector<int> got;
        for (const std::string& line : lines)
            if (line.rfind("px ", 0) == 0)
                for (int v : flttest::pixelsOf(line))
                    got.push_back(v < 0 ? v + 65536 : v);
        const std::string oracleScript = "import numpy as np, scipy.ndimage as nd\n"
                                         "a = np.array([[(x*7919 + y*104729 + x*x*y*31) % "
            + std::to_string(c.top + 1) + " for x in range(" + std::to_string(kW) + ")] for y in range("
            + std::to_string(kH) + ")], dtype=np.uint16)\n" + "b = nd.median_filter(a, size=" + std::to_string(c.size)
            + ", mode='nearest')\n" + "print(' '.join(str(int(v)) for v in b.flatten()))\n";
        const std::string path = batch_run::dataFolder() + "median_oracle.py";
        batch_run::writeText(path, oracleScript);
        std::vector<int> want;
        if (FILE* p = popen(("/usr/bin/python3 " + path).c_str(), "r")) {
            int v = 0;
            while (std::fscanf(p, "%d", &v) == 1)
                want.push_back(v);
            pclose(p);
        }
        ASSERT_EQ(want.size(), size_t(kW * kH));
        ASSERT_EQ(got.size(), want.size());
        int wrong = 0;
        for (size_t j = 0; j < got.size(); ++j)
            wrong += got[j] != want[j];
        EXPECT_EQ(wrong, 0) << "samples unlike scipy's";
    }
}

// A Gaussian larger than 31 filters with 31 and says so once: the image
// comes out as with 31 itself.
TEST_F(FilterMacroCommands, aGaussianLargerThan31FiltersWith31AndSaysSoOnce)
{
    const std::string script = std::string(kHelpers)
        + "Sub Main()\r\n"
          " Dim r As Long\r\n"
          " Pattern\r\n"
          " Print \"[45]\"\r\n"
          " Say VtFltGauss(45, 10, 1)\r\n"
          " Dump\r\n"
          " r = VtDocClose()\r\n"
          " Pattern\r\n"
          " Print \"[31]\"\r\n"
          " Say VtFltGauss(31, 10, 1)\r\n"
          " Dump\r\n"
          " r = VtDocClose()\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", script);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    // The result and the samples of each run (the output window's lines
    // reach standard output too).
    auto results = [](const std::vector<std::string>& lines) {
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            if (line.rfind("r ", 0) == 0 || line.rfind("px ", 0) == 0)
                kept.push_back(line);
        return kept;
    };
    const std::vector<std::string> large = results(caseLines(o.out, "45", "31"));
    const std::vector<std::string> limit = results(caseLines(o.out, "31", ""));
    ASSERT_EQ(large.size(), 2u) << o.out;
    ASSERT_EQ(limit.size(), 2u) << o.out;
    EXPECT_EQ(large[0], "r ok");
    EXPECT_EQ(limit[0], "r ok");
    EXPECT_NE(flttest::pixelsOf(large[1]), madeSamples());
    EXPECT_EQ(flttest::pixelsOf(large[1]), flttest::pixelsOf(limit[1]));
    const std::string said = "VtFltGauss: the size 45 is larger than 31; 31 is used";
    // Once, on the output window, which a batch run prints on standard
    // output.
    EXPECT_EQ(batch_run::occurrences(o.out, said), 1u) << o.out;
    EXPECT_EQ(batch_run::occurrences(o.out + o.err, "is larger than 31"), 1u) << "the 31 itself is not said";
}

// The texture of the fill tool's pattern goes to the program's INI file; an
// empty path leaves the key as it was.
// VtWsFillPattern answers 0 for a pattern and for an empty name; in a batch
// run, nobody's session, the pattern is the run's own: the user's settings
// file keeps the user's pattern byte for byte.
TEST_F(FilterMacroCommands, theFillPatternOfABatchRunLeavesTheUsersIniFileAsItWas)
{
    mkdir((config + "/VistrelPrime").c_str(), 0700);
    const std::string kept = "[PLUGPREFER]\r\nPAINTTEXTURE=/old/texture.bmp\r\n";
    batch_run::writeText(iniPath(), kept);
    const batch_run::Outcome empty
        = batch_run::runMacro("Empty", "Sub Empty()\r\n Print \"empty \" & CStr(VtWsFillPattern(\"\"))\r\nEnd Sub\r\n");
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "empty 0\n");
    EXPECT_EQ(readFile(iniPath()), kept);

    const std::string texture = config + "/texture.bmp";
    const batch_run::Outcome set = batch_run::runMacro(
        "Put", "Sub Put()\r\n Print \"set \" & CStr(VtWsFillPattern(\"" + texture + "\"))\r\nEnd Sub\r\n");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "set 0\n");
    EXPECT_EQ(readFile(iniPath()), kept);
}

// A batch macro that filters a sequence frame by frame says how far it is
// on standard error: a line at the start, one a tenth of the frames at most
// and one at the end.
std::string sequenceMacro(int side, int frames, const std::string& filter, const std::string& saved)
{
    return "Sub Main()\r\n"
           " Dim doc As Long, r As Long\r\n"
           " doc = VtWsCreateEx("
        + std::to_string(side) + ", " + std::to_string(side) + ", 72, IMC_GRAY, " + std::to_string(frames)
        + ")\r\n"
          " Print \"range \" & CStr(VtWsSelectFrames(0, -1))\r\n"
          " r = "
        + filter
        + "\r\n"
          " Print \"filtered \" & CStr(r)\r\n"
          " Print \"saved \" & CStr(VtWsSaveAs(\""
        + saved
        + "\", \"tif\"))\r\n"
          "End Sub\r\n";
}

// The progress lines of the first operation, up to its end.
size_t progressLines(const std::string& err)
{
    size_t n = 0;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 1 && (line.back() == '%' || line.find(": started") != std::string::npos))
            ++n;
        if (line.find(": done") != std::string::npos)
            return n + 1;
    }
    return n;
}

TEST_F(FilterMacroCommands, aSequenceRunSaysItsProgressOnStandardErrorWithoutFlooding)
{
    const std::string saved = batch_run::dataFolder() + "sequence-done.tif";
    std::remove(saved.c_str());
    const batch_run::Outcome o = batch_run::runMacro("Main", sequenceMacro(32, 40, "VtFltSobel()", saved));
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_EQ(o.out.rfind("range 0\nfiltered ", 0), 0u) << o.out << o.err;
    EXPECT_EQ(o.out.find("filtered -"), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.out.find("\nsaved 0\n"), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.err.find(": started"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(": done"), std::string::npos) << o.err;
    // Begin, at most one line a second for each tenth, end: 40 frames
    // never give more.
    EXPECT_LE(progressLines(o.err), 13u) << o.err;
    EXPECT_GE(progressLines(o.err), 2u) << o.err;
    struct stat st { };
    EXPECT_EQ(stat(saved.c_str(), &st), 0) << "the macro went on to save";
}

// SIGTERM while the filter runs over the frames: the next progress step
// cancels it, the macro stops before the statements after it, and the run
// ends at once with a failure status and a line that says why.  The image
// it would have saved at the end is not written.
TEST_F(FilterMacroCommands, sigtermCancelsTheRunningFilterAndEndsTheBatchRunUnfinished)
{
    const std::string saved = batch_run::dataFolder() + "sequence-stopped.tif";
    std::remove(saved.c_str());
    const std::string script = batch_run::dataFolder() + "Stopped.vtm";
    batch_run::writeText(script, sequenceMacro(1024, 40, "VtFltMedian(9, 4)", saved));
    batch_run::Process run("VTWIN32", {"--headless", "-S", script, "-M", "Main"});
    // The sequence is made ("range 0"); the filter's first progress line
    // follows.
    ASSERT_TRUE(run.waitForOutput("range 0\n", 60000)) << run.output();
    const size_t made = run.output().find("range 0\n");
    for (int i = 0; i < 6000 && run.output().find(": started", made) == std::string::npos; ++i)
        usleep(10000);
    ASSERT_NE(run.output().find(": started", made), std::string::npos) << run.output();
    ASSERT_TRUE(run.running()) << run.output();
    kill(run.pid(), SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    const int status = run.wait(30000);
    const auto took
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled).count();
    const std::string out = run.output();
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(status, -1) << "the program did not end\n" << out;
    EXPECT_LT(took, 10000) << "the program ends promptly after the signal\n" << out;
    EXPECT_NE(out.find("stopped by a signal"), std::string::npos) << out;
    EXPECT_EQ(out.rfind("saved ", 0), std::string::npos) << out;
    EXPECT_EQ(out.find("\nsaved "), std::string::npos) << "the macro's save did not run\n" << out;
    EXPECT_EQ(out.find(": 100%"), std::string::npos) << "the filter was cancelled before its last frame\n" << out;
    EXPECT_NE(out.find(": cancelled"), std::string::npos) << out;
    struct stat st { };
    EXPECT_NE(stat(saved.c_str(), &st), 0) << "the image the macro saves at its end is not written";
}

} // namespace
} // namespace fltmacro
