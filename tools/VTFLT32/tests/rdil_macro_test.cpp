// The restricted dilation commands from BASIC macros run headless, as a
// user's macro calls them: VtFltRstrDilate with good, too-small and wrong
// arguments (the result it answers and the image it leaves, read back row
// by row) and VtFltRstrDilateShow.  The macro makes its images itself: a
// 16 x 16 grey mask of 255 where (3x + 5y) mod 7 < 5, else 0, and a 16 x 16
// grey image of 0 holding one seed of 200 at (7, 7).  The expected pixels
// come from the oracle: scipy.ndimage.binary_dilation with the mask,
// iterated, through /usr/bin/python3.
#include "sample_macros.h"
#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace rdilmacro {

using flttest::kDumpSub;
using flttest::kPatternSub;
using flttest::patternSample;

constexpr int kSide = 16;

// Sub Pair: the mask (document id in maskDoc) and then the seed image (the
// active one, document id in doc).  Sub Dump: the active image's samples on
// one line "px v v ...".  Sub Say: "r <result>", or "r doc" when the result
// is the active image's document id.
const std::string kHelpers
    = std::string("Dim doc As Long, maskDoc As Long\r\n"
                  "Sub Fill(ByVal kind As Integer)\r\n"
                  " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                  " Dim row(0 To 15) As Integer\r\n"
                  " whole(2) = 16: whole(3) = 16\r\n"
                  " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                  " For y = 0 To 15\r\n"
                  "  For x = 0 To 15\r\n"
                  "   row(x) = 0\r\n"
                  "   If kind = 0 And (3 * x + 5 * y) Mod 7 < 5 Then row(x) = 255\r\n"
                  "   If kind = 1 And x = 7 And y = 7 Then row(x) = 200\r\n"
                  "  Next x\r\n"
                  "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                  " Next y\r\n"
                  " r = VtDocCloseVri(h)\r\n"
                  "End Sub\r\n"
                  "Sub Pair()\r\n"
                  " maskDoc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
                  " Fill 0\r\n"
                  " doc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
                  " Fill 1\r\n"
                  "End Sub\r\n")
    + kDumpSub
    + "Sub Say(ByVal r As Long)\r\n"
      " If r = doc And r > 0 Then\r\n"
      "  Print \"r doc\"\r\n"
      " Else\r\n"
      "  Print \"r \" & CStr(r)\r\n"
      " End If\r\n"
      "End Sub\r\n";

struct RDilCase {
    const char* name;
    std::string body;     // statements of the case's Sub
    std::string result;   // "doc" or the code
    std::string expected; // the oracle's expression for the image ("" : the seed image unchanged; "-": not read)
};

// The oracle's pixels for `expression` over the seed `a` (bool) and the
// mask `m` (bool, pixels at or above the threshold), row after row.
std::vector<int> oracle(const std::string& expression)
{
    const std::string script
        = "import numpy as np, scipy.ndimage as nd\n"
          "a = np.zeros((16, 16), dtype=bool); a[7, 7] = True\n"
          "m = np.array([[(3*x + 5*y) % 7 < 5 for x in range(16)] for y in range(16)], dtype=bool)\n"
          "square = np.ones((3, 3), dtype=bool)\n"
          "cross = np.array([[0,1,0],[1,1,1],[0,1,0]], dtype=bool)\n"
          "b = np.where("
        + expression
        + ", 200, 0)\n"
          "print(' '.join(str(int(v)) for v in b.flatten()))\n";
    return flttest::pythonLine(script, batch_run::dataFolder() + "rdil_oracle.py");
}

std::vector<int> seedImage()
{
    std::vector<int> v(size_t(kSide * kSide), 0);
    v[size_t(7 * kSide + 7)] = 200;
    return v;
}

TEST(RestrictedDilationMacro, CommandsWithGoodTooSmallAndWrongArguments)
{
    const std::vector<RDilCase> cases = {
        {"no image", " Say VtFltRstrDilate(1, 50, 1, 3)\r\n", "-6", "-"},
        {"eight-connected, 3 iterations", " Pair\r\n Say VtFltRstrDilate(maskDoc, 50, 1, 3)\r\n", "doc",
            "nd.binary_dilation(a, square, iterations=3, mask=m)"},
        {"four-connected, 5 iterations", " Pair\r\n Say VtFltRstrDilate(maskDoc, 50, 0, 5)\r\n", "doc",
            "nd.binary_dilation(a, cross, iterations=5, mask=m)"},
        {"any non-zero flag is eight-connected", " Pair\r\n Say VtFltRstrDilate(maskDoc, 100, 7, 2)\r\n", "doc",
            "nd.binary_dilation(a, square, iterations=2, mask=m)"},
        {"until nothing changes", " Pair\r\n Say VtFltRstrDilate(maskDoc, 1, 1, 1000)\r\n", "doc",
            "nd.binary_dilation(a, square, iterations=0, mask=m)"},
        {"threshold 0", " Pair\r\n Say VtFltRstrDilate(maskDoc, 0, 1, 3)\r\n", "-7", ""},
        {"threshold 101", " Pair\r\n Say VtFltRstrDilate(maskDoc, 101, 1, 3)\r\n", "-7", ""},
        {"no iterations", " Pair\r\n Say VtFltRstrDilate(maskDoc, 50, 1, 0)\r\n", "-7", ""},
        {"no such mask", " Pair\r\n Say VtFltRstrDilate(maskDoc + 1000, 50, 1, 3)\r\n", "-7", ""},
        {"the image as its own mask", " Pair\r\n Say VtFltRstrDilate(doc, 50, 1, 3)\r\n", "-7", ""},
        {"closing the dialog that is not open", " Pair\r\n Say VtFltRstrDilateShow(0)\r\n", "0", ""},
    };
    const batch_run::Outcome o = batch_run::runMacro("RDilMain",
        flttest::CaseTableMacro(kHelpers, "RDilMain", cases, [](const RDilCase& c) { return c.expected != "-"; }));
    ASSERT_EQ(o.status, 0) << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        const RDilCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::vector<int> got = flttest::caseSamples(o.out, c.name, c.result, c.expected != "-");
        if (c.expected == "-")
            continue;
        const std::vector<int> want = c.expected.empty() ? seedImage() : oracle(c.expected);
        ASSERT_EQ(want.size(), size_t(kSide * kSide)) << c.expected;
        EXPECT_EQ(got, want);
    }
}

// A sequence of 6 frames with its working range on and a mask of 2 frames:
// 2 frames are dilated, and the macro is told so.
TEST(RestrictedDilationMacro, AShorterMaskSequenceDilatesAsManyFramesAsItHoldsAndSaysSo)
{
    const std::string script = std::string(kHelpers)
        + "Sub RDilFrames()\r\n"
          " Dim r As Long\r\n"
          " maskDoc = VtWsCreateEx(16, 16, 72, IMC_GRAY, 2)\r\n"
          " Fill 0\r\n"
          " doc = VtWsCreateEx(16, 16, 72, IMC_GRAY, 6)\r\n"
          " Fill 1\r\n"
          " r = VtWsSelectFrames(0, 6)\r\n"
          " Say VtFltRstrDilate(maskDoc, 50, 1, 3)\r\n"
          " Dump\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("RDilFrames", script);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("r doc\n"), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.out.find("2 of 6 frames dilated"), std::string::npos) << o.out << o.err;
    const size_t at = o.out.find("px");
    ASSERT_NE(at, std::string::npos) << o.out;
    EXPECT_EQ(flttest::pixelsOf(o.out.substr(at, o.out.find('\n', at) - at)),
        oracle("nd.binary_dilation(a, square, iterations=3, mask=m)"));
}

} // namespace rdilmacro
