// The image operation commands from BASIC macros run headless, as a user's
// macro calls them: each VtOp* command with good, too-small and wrong
// arguments, the result it answers and the image it leaves, read back row
// by row.  The macro makes its images itself: a 16 x 16 grey image of flat
// 100 (document bDoc) and then the pattern of sample_macros.h (document
// doc, the active one).  The expected pixels follow the operation
// library's rules: integer results rounded half up and saturated at 0 and
// 255.
#include "sample_macros.h"
#include "batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace opsmacro {

using flttest::kDumpSub;
using flttest::kPatternSub;
using flttest::patternSample;

constexpr int kSide = 16;

// Sub Pair: the flat image (bDoc) and the pattern (doc, active).  Sub Say:
// "r doc" for the pattern's document id, "r other" for another image's,
// else "r <result>".
const std::string kHelpers = std::string(kPatternSub) + kDumpSub
    + "Dim bDoc As Long\r\n"
      "Sub Pair()\r\n"
      " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
      " Dim row(0 To 15) As Integer\r\n"
      " bDoc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
      " whole(2) = 16: whole(3) = 16\r\n"
      " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
      " For x = 0 To 15\r\n"
      "  row(x) = 100\r\n"
      " Next x\r\n"
      " For y = 0 To 15\r\n"
      "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(h)\r\n"
      " Pattern\r\n"
      "End Sub\r\n"
      "Sub Say(ByVal r As Long)\r\n"
      " If r = doc And r > 0 Then\r\n"
      "  Print \"r doc\"\r\n"
      " ElseIf r > 0 Then\r\n"
      "  Print \"r other\"\r\n"
      " Else\r\n"
      "  Print \"r \" & CStr(r)\r\n"
      " End If\r\n"
      "End Sub\r\n";

using Rule = std::function<double(double p)>;

struct OpsCase {
    const char* name;
    std::string body;   // statements of the case's Sub
    std::string result; // "doc", "other", a code, or "negative"
    Rule rule;          // the pattern sample to the expected one; null: not read
};

double sat(double v)
{
    return std::clamp(std::floor(v + 0.5), 0.0, 255.0);
}

TEST(ImageOperationsMacro, CommandsWithGoodTooSmallAndWrongArguments)
{
    const Rule same = [](double p) { return p; };
    const std::vector<OpsCase> cases = {
        {"no image", " Say VtOpNumberArithmetics(5, OPA_ADD, 0)\r\n", "-6", nullptr},
        {"image add with offset", " Pair\r\n Say VtOpImageArithmetics(bDoc, 10, OPA_ADD, 0)\r\n", "doc",
            [](double p) { return sat(p + 100 + 10); }},
        {"image subtract", " Pair\r\n Say VtOpImageArithmetics(bDoc, 0, OPA_SUB, 0)\r\n", "doc",
            [](double p) { return sat(p - 100); }},
        {"image difference with offset", " Pair\r\n Say VtOpImageArithmetics(bDoc, 5, OPA_DIFF, 0)\r\n", "doc",
            [](double p) { return sat(std::abs(p - 100) + 5); }},
        {"image multiply by a factor", " Pair\r\n Say VtOpImageArithmetics(bDoc, 0.005, OPA_MULT, 0)\r\n", "doc",
            [](double p) { return sat(p * 100 * double(0.005f)); }},
        {"image average", " Pair\r\n Say VtOpImageArithmetics(bDoc, 0, OPA_AVG, 0)\r\n", "doc",
            [](double p) { return sat((p + 100) / 2); }},
        {"unknown arithmetic code is AND", " Pair\r\n Say VtOpImageArithmetics(bDoc, 0, 8, 0)\r\n", "doc",
            [](double p) { return double(int(p) & 100); }},
        {"image logic XOR", " Pair\r\n Say VtOpImageLogic(bDoc, OPL_XOR, 0)\r\n", "doc",
            [](double p) { return double(int(p) ^ 100); }},
        {"image logic Set", " Pair\r\n Say VtOpImageLogic(bDoc, OPL_SET, 0)\r\n", "doc", [](double) { return 100.0; }},
        {"no such document", " Pair\r\n Say VtOpImageArithmetics(bDoc + 1000, 1, OPA_ADD, 0)\r\n", "-7", same},
        {"negative document", " Pair\r\n Say VtOpImageLogic(-5, OPL_AND, 0)\r\n", "-7", same},
        {"number AND", " Pair\r\n Say VtOpNumberLogic(15, OPL_AND, 0)\r\n", "doc",
            [](double p) { return double(int(p) & 15); }},
        {"number NOT", " Pair\r\n Say VtOpNumberLogic(0, OPL_NOT, 0)\r\n", "doc",
            [](double p) { return double(255 - int(p)); }},
        {"number above the type's top is its top", " Pair\r\n Say VtOpNumberLogic(-1, OPL_AND, 0)\r\n", "doc", same},
        {"number divide", " Pair\r\n Say VtOpNumberArithmetics(2, OPA_DIV, 0)\r\n", "doc",
            [](double p) { return sat(p / 2); }},
        {"number divide by zero", " Pair\r\n Say VtOpNumberArithmetics(0, OPA_DIV, 0)\r\n", "negative", same},
        {"number reciprocal", " Pair\r\n Say VtOpNumberArithmetics(200, OPA_INV, 0)\r\n", "doc",
            [](double p) { return p == 0 ? 255 : sat(200 / p); }},
        {"negative exponent", " Pair\r\n Say VtOpNumberArithmetics(-1, OPA_X2Y, 0)\r\n", "negative", same},
        {"number into a new image", " Pair\r\n Say VtOpNumberArithmetics(10, OPA_ADD, 1)\r\n", "other",
            [](double p) { return sat(p + 10); }},
        {"one value a channel, arithmetic",
            " Dim v(0 To 2) As Single\r\n Pair\r\n v(0) = 3: v(1) = 50: v(2) = 70\r\n"
            " Say VtOpNumberRgb(v(0), OPA_SUB, 0)\r\n",
            "doc", [](double p) { return sat(p - 3); }},
        {"one value a channel, logic truncated",
            " Dim v(0 To 2) As Single\r\n Pair\r\n v(0) = 1.9: v(1) = 0: v(2) = 0\r\n"
            " Say VtOpNumberRgb(v(0), 100 + OPL_OR, 0)\r\n",
            "doc", [](double p) { return double(int(p) | 1); }},
        {"closing dialogs that are not open", " Pair\r\n Say VtOpShow(0)\r\n Say VtOpShow(2)\r\n", "0", same},
    };
    const batch_run::Outcome o = batch_run::runMacro("OpsMain",
        flttest::CaseTableMacro(
            kHelpers, "OpsMain", cases, [](const OpsCase& c) { return static_cast<bool>(c.rule); }));
    ASSERT_EQ(o.status, 0) << o.err;
    // A failure is said in words, not only as a code.
    EXPECT_NE(o.err.find("Image operations: VtOpNumberArithmetics: no image window is active (-6)"), std::string::npos)
        << o.err;
    for (const OpsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream lines;
        ASSERT_TRUE(flttest::CaseLines(o.out, c.name, lines)) << o.out << o.err;
        std::string line;
        std::getline(lines, line);
        if (c.result == "negative")
            EXPECT_EQ(line.rfind("r -", 0), 0u) << line;
        else
            EXPECT_EQ(line, "r " + c.result);
        if (c.result == "0")
            std::getline(lines, line); // the second VtOpShow
        if (!c.rule)
            continue;
        std::getline(lines, line);
        ASSERT_EQ(line.rfind("px", 0), 0u) << line;
        std::vector<int> want;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                want.push_back(int(c.rule(patternSample(x, y))));
        EXPECT_EQ(flttest::pixelsOf(line), want);
    }
}

} // namespace opsmacro
