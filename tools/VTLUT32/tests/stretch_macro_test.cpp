// VtLutBinarize, VtLutStretch and VtHstEqualize from BASIC macros run
// headless through the program: good, too-small and wrong arguments, what
// each answers and says, and the pixels it leaves.  The 8-bit image holds
// every level once (pixel (x, y) = 16 y + x), so its pixels after a
// command are the command's level table.  Equalising is compared with
// scikit-image's exposure.equalize_hist.
#include "batch_run.h"
#include "levels_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sub Ramp: a new 16 x 16 grey image, pixel (x, y) = 16 y + x.  Sub Make:
// a new image of a type, left as it is made.  Sub Dump: the active 16 x 16
// image's pixels on one line "px v v ...".  Sub Say: the answer, and the
// pixels after it.
const char* kHelpers = "Sub Ramp()\r\n"
                       " Dim doc As Long, h As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 15) As Integer\r\n"
                       " doc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
                       " whole(2) = 16: whole(3) = 16\r\n"
                       " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                       " For y = 0 To 15\r\n"
                       "  For x = 0 To 15\r\n"
                       "   row(x) = y * 16 + x\r\n"
                       "  Next x\r\n"
                       "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(h)\r\n"
                       "End Sub\r\n"
                       "Sub Make(ByVal t As Integer)\r\n"
                       " Dim doc As Long\r\n"
                       " doc = VtWsCreate(16, 16, 72, t)\r\n"
                       "End Sub\r\n"
                       "Sub Box(ByVal l As Long, ByVal t As Long, ByVal r As Long, ByVal b As Long)\r\n"
                       " Dim v(0 To 3) As Long, k As Long\r\n"
                       " v(0) = l: v(1) = t: v(2) = r: v(3) = b\r\n"
                       " k = VtAoiCreateBox(v(0))\r\n"
                       "End Sub\r\n"
                       "Sub Dump()\r\n"
                       " Dim h As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 15) As Integer, s As String\r\n"
                       " whole(2) = 16: whole(3) = 16\r\n"
                       " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
                       " s = \"px\"\r\n"
                       " For y = 0 To 15\r\n"
                       "  r = VtDocGetLine(h, y, row(0))\r\n"
                       "  For x = 0 To 15\r\n"
                       "   s = s & \" \" & CStr(row(x))\r\n"
                       "  Next x\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(h)\r\n"
                       " Print s\r\n"
                       "End Sub\r\n"
                       "Sub Say(ByVal r As Long)\r\n"
                       " Print \"r \" & CStr(r)\r\n"
                       " Dump\r\n"
                       "End Sub\r\n";

using Levels = std::function<int(int level)>;

struct MacroCase {
    const char* name;
    const char* body;
    int result;
    Levels levels;         // what each level of the ramp becomes; null: no image to read
    const char* said = ""; // a part of the error output
};

int same(int i)
{
    return i;
}

// Runs the cases, each in a Sub of its own, in one headless run.
void runCases(const std::vector<MacroCase>& cases)
{
    std::string script = kHelpers;
    std::string main = "Sub StretchMain()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub + "()\r\n Print \"[" + std::string(cases[i].name) + "]\"\r\n" + cases[i].body
            + " Print \"[end]\"\r\n Dim w As Long\r\n w = VtAppCloseAll()\r\nEnd Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("StretchMain", script + main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err << o.out;
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string head = "[" + std::string(c.name) + "]\n";
        const size_t from = o.out.find(head);
        ASSERT_NE(from, std::string::npos) << o.out;
        const size_t to = o.out.find("[end]\n", from);
        ASSERT_NE(to, std::string::npos) << o.out;
        std::istringstream said(o.out.substr(from + head.size(), to - from - head.size()));
        std::string word;
        int r = 1;
        said >> word >> r;
        EXPECT_EQ(word, "r");
        EXPECT_EQ(r, c.result);
        if (c.levels) {
            said >> word;
            ASSERT_EQ(word, "px");
            for (int i = 0; i < 256; ++i) {
                int v = -1;
                said >> v;
                EXPECT_EQ(v, c.levels(i)) << "level " << i;
            }
        }
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
    }
}

int white100to200(int i)
{
    return i >= 100 && i <= 200 ? 255 : 0;
}

// 100..150 onto 0..510: the line's value (i - 100) x 510 / 50.
int line100to150(int i)
{
    return (i - 100) * 51 / 5;
}

TEST(StretchMacro, BinarizeWithGoodTooSmallAndWrongArguments)
{
    const std::vector<MacroCase> cases = {
        {"range upwards", " Ramp\r\n Say VtLutBinarize(100, 200, 1)\r\n", 0, white100to200},
        {"the same range downwards", " Ramp\r\n Say VtLutBinarize(200, 100, 1)\r\n", 0, white100to200},
        {"black on white", " Ramp\r\n Say VtLutBinarize(100, 200, 0)\r\n", 0,
            [](int i) { return 255 - white100to200(i); }},
        {"one level", " Ramp\r\n Say VtLutBinarize(77, 77, 1)\r\n", 0, [](int i) { return i == 77 ? 255 : 0; }},
        {"the whole scale", " Ramp\r\n Say VtLutBinarize(0, 255, 5)\r\n", 0, [](int) { return 255; }},
        {"inside a box only", " Ramp\r\n Box 4, 4, 11, 11\r\n Say VtLutBinarize(0, 127, 1)\r\n", 0,
            [](int i) {
                const int x = i % 16, y = i / 16;
                const bool inside = x >= 4 && x <= 11 && y >= 4 && y <= 11;
                return inside ? (i <= 127 ? 255 : 0) : i;
            }},
        {"undone", " Ramp\r\n Dim k As Long\r\n k = VtLutBinarize(10, 20, 1)\r\n Say VtWsUndo(0)\r\n", 0, same},
        {"no image", " Print \"r \" & CStr(VtLutBinarize(100, 200, 1))\r\n", -2, nullptr,
            "VtLutBinarize: no image is open"},
        {"low below 0", " Ramp\r\n Say VtLutBinarize(-1, 200, 1)\r\n", -7, same,
            "VtLutBinarize: low and high must lie in 0-255, not -1 and 200"},
        {"high above 255", " Ramp\r\n Say VtLutBinarize(100, 256, 1)\r\n", -7, same,
            "low and high must lie in 0-255, not 100 and 256"},
        {"24-bit colour", " Make IMC_RGB\r\n Print \"r \" & CStr(VtLutBinarize(100, 200, 1))\r\n", -7, nullptr,
            "VtLutBinarize: binarize works on grey images, not on a 24-bit colour image: the image is unchanged"},
        {"48-bit colour", " Make IMC_RGB48\r\n Print \"r \" & CStr(VtLutBinarize(100, 200, 1))\r\n", -7, nullptr,
            "not on a 48-bit colour image"},
        {"palette", " Make IMC_PALETTE\r\n Print \"r \" & CStr(VtLutBinarize(0, 0, 1))\r\n", -7, nullptr,
            "not on a palette image"},
    };
    runCases(cases);
}

TEST(StretchMacro, StretchWithGoodTooSmallAndWrongArguments)
{
    const std::vector<MacroCase> cases = {
        // Only level 50 is covered; the input end is taken as 51 for the
        // slope, so 50 becomes 0.
        {"one input level", " Ramp\r\n Say VtLutStretch(50, 50, 0, 255, 0)\r\n", 0,
            [](int i) { return i == 50 ? 0 : i; }},
        {"inverted", " Ramp\r\n Say VtLutStretch(0, 255, 255, 0, 4)\r\n", 0, [](int i) { return 255 - i; }},
        {"clipped above 125", " Ramp\r\n Say VtLutStretch(100, 150, 0, 510, 0)\r\n", 0,
            [](int i) { return i < 100 || i > 150 ? i : std::min(255, line100to150(i)); }},
        {"wrapped above 125", " Ramp\r\n Say VtLutStretch(100, 150, 0, 510, 1)\r\n", 0,
            [](int i) { return i < 100 || i > 150 ? i : line100to150(i) & 0xFF; }},
        // The output range 0..255 covers every level, mapped by the input
        // line: below 100 all 0.
        {"the output range mapped", " Ramp\r\n Say VtLutStretch(100, 200, 0, 255, 2)\r\n", 0,
            [](int i) { return i < 100 ? 0 : std::min(255, (i - 100) * 255 / 100); }},
        {"fractions truncated", " Ramp\r\n Say VtLutStretch(100.9, 150.7, 0.99, 510.2, 1)\r\n", 0,
            [](int i) { return i < 100 || i > 150 ? i : line100to150(i) & 0xFF; }},
        {"negative outputs clipped", " Ramp\r\n Say VtLutStretch(0, 255, -255, 255, 4)\r\n", 0,
            [](int i) { return std::max(0, 2 * i - 255); }},
        {"negative outputs wrapped", " Ramp\r\n Say VtLutStretch(0, 255, -255, 255, 5)\r\n", 0,
            [](int i) { return (2 * i - 255) & 0xFF; }},
        {"an unknown mode covers the whole scale", " Ramp\r\n Say VtLutStretch(0, 255, 255, 0, 6)\r\n", 0,
            [](int i) { return 255 - i; }},
        {"inside a box only", " Ramp\r\n Box 0, 0, 7, 15\r\n Say VtLutStretch(0, 255, 255, 0, 4)\r\n", 0,
            [](int i) { return i % 16 <= 7 ? 255 - i : i; }},
        {"undone", " Ramp\r\n Dim k As Long\r\n k = VtLutStretch(0, 255, 255, 0, 4)\r\n Say VtWsUndo(0)\r\n", 0, same},
        {"no image", " Print \"r \" & CStr(VtLutStretch(0, 255, 255, 0, 4))\r\n", -2, nullptr,
            "VtLutStretch: no image is open"},
        {"24-bit colour, each channel", " Make IMC_RGB\r\n Print \"r \" & CStr(VtLutStretch(0, 255, 255, 0, 4))\r\n", 0,
            nullptr},
    };
    runCases(cases);
}

TEST(StretchMacro, EqualizeWithGoodTooSmallAndWrongArguments)
{
    const std::vector<MacroCase> cases = {
        {"mode 5", " Ramp\r\n Say VtHstEqualize(5)\r\n", -7, same,
            "VtHstEqualize: mode must be EQ_BESTFIT, EQ_LINEAR, EQ_BELL, EQ_LOGARITHMIC or EQ_EXPONENTIAL (0-4), not "
            "5"},
        {"mode -1", " Ramp\r\n Say VtHstEqualize(-1)\r\n", -7, same, "(0-4), not -1"},
        {"no image", " Print \"r \" & CStr(VtHstEqualize(EQ_LINEAR))\r\n", -2, nullptr,
            "VtHstEqualize: no image is open"},
        {"palette", " Make IMC_PALETTE\r\n Print \"r \" & CStr(VtHstEqualize(EQ_BELL))\r\n", -7, nullptr,
            "VtHstEqualize: equalise does not work on a palette image: the image is unchanged"},
        {"every mode answers 0",
            " Ramp\r\n Dim m As Integer, k As Long\r\n For m = 0 To 4\r\n  k = k + Abs(VtHstEqualize(m))\r\n Next m\r\n"
            " Print \"r \" & CStr(k)\r\n",
            0, nullptr},
        {"undone", " Ramp\r\n Dim k As Long\r\n k = VtHstEqualize(EQ_BELL)\r\n Say VtWsUndo(0)\r\n", 0, same},
    };
    runCases(cases);
}

// VtLutStretch through the program on the ramp against scikit-image's
// exposure.rescale_intensity with the same input and output ranges, over
// the levels of the input range (the others keep their value), with the
// command's truncation, clipping and wrapping.
TEST(StretchMacro, StretchMatchesRescaleIntensity)
{
    if (!levels_oracle::present())
        GTEST_SKIP() << "numpy and scikit-image are needed for the oracle";
    struct Row {
        int s1, e1, s2, e2, mode;
    };
    const Row rows[] = {
        {0, 255, 0, 255, 0},
        {13, 100, 17, 250, 0},
        {100, 150, 0, 510, 0},
        {100, 150, 0, 510, 1},
        {20, 220, 255, 0, 0},
        {10, 90, -300, 900, 1},
        {64, 191, 0, 255, 0},
        {3, 250, 7, 199, 0},
    };
    std::vector<std::string> requests;
    for (const Row& r : rows) {
        std::vector<int> levels;
        for (int i = r.s1; i <= r.e1; ++i)
            levels.push_back(i);
        requests.push_back(levels_oracle::rescale(levels, r.s1, r.e1, r.s2, r.e2));
    }
    const auto answers = levels_oracle::ask(requests);
    ASSERT_EQ(answers.size(), std::size(rows)) << "the oracle did not answer";
    std::vector<std::string> bodies;
    std::vector<MacroCase> cases;
    for (size_t k = 0; k < std::size(rows); ++k) {
        const Row& r = rows[k];
        bodies.push_back(" Ramp\r\n Say VtLutStretch(" + std::to_string(r.s1) + ", " + std::to_string(r.e1) + ", "
            + std::to_string(r.s2) + ", " + std::to_string(r.e2) + ", " + std::to_string(r.mode) + ")\r\n");
    }
    std::vector<std::string> names;
    for (size_t k = 0; k < std::size(rows); ++k)
        names.push_back("rescale " + std::to_string(k));
    for (size_t k = 0; k < std::size(rows); ++k) {
        const Row r = rows[k];
        const std::vector<double> a = answers[k];
        cases.push_back(
            {names[k].c_str(), bodies[k].c_str(), 0, [r, a](int i) {
                 return i < r.s1 || i > r.e1 ? i : levels_oracle::partRounding(a.at(size_t(i - r.s1)), r.mode & 1);
             }});
    }
    runCases(cases);
}

// A 16-bit image of 128 x 128 pixels whose values crowd at the dark end
// (v = i^2 / 8192 over the pixel index i): linear equalisation spreads
// them; the result against equalize_hist of the same pixels.
//
// equalize_hist maps a level to the share of pixels at or below it (the top
// of its share of the cumulative count); the tool maps it to the middle of
// its share, which is lower by half the level's own share.  No level holds
// more than 91 of the 16384 pixels here, so the two differ by at most
// 65535 x 91 / 16384 / 2 = 182 16-bit units, less than 1 when both are
// scaled to 8 bits (/ 257), and the rounding of the tool's 16-bit result
// adds at most half a unit.
TEST(StretchMacro, LinearEqualizationAgainstScikitImage)
{
    if (!levels_oracle::present())
        GTEST_SKIP() << "numpy and scikit-image are needed for the oracle";
    constexpr int kSide = 128;
    std::vector<int> pixels;
    for (int i = 0; i < kSide * kSide; ++i)
        pixels.push_back(int((long long)i * i / 8192));
    const std::string script
        = "Sub EqualizeMain()\r\n"
          " Dim doc As Long, h As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long, i As Long\r\n"
          " Dim row(0 To 127) As Integer, s As String\r\n"
          " doc = VtWsCreate(128, 128, 72, IMC_GRAY16)\r\n"
          " whole(2) = 128: whole(3) = 128\r\n"
          " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " For y = 0 To 127\r\n"
          "  For x = 0 To 127\r\n"
          "   i = CLng(y) * 128 + x\r\n"
          "   row(x) = (i * i) \\ 8192\r\n"
          "  Next x\r\n"
          "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(h)\r\n"
          " Print \"r \" & CStr(VtHstEqualize(EQ_LINEAR))\r\n"
          " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
          " For y = 0 To 127\r\n"
          "  r = VtDocGetLine(h, y, row(0))\r\n"
          "  s = \"row\"\r\n"
          "  For x = 0 To 127\r\n"
          "   s = s & \" \" & CStr(row(x))\r\n"
          "  Next x\r\n"
          "  Print s\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(h)\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("EqualizeMain", script);
    ASSERT_EQ(o.status, 0) << o.err;
    const auto answers = levels_oracle::ask({levels_oracle::equalize("uint16", pixels)});
    ASSERT_EQ(answers.size(), 1u) << "the oracle did not answer";
    ASSERT_EQ(answers[0].size(), pixels.size());

    std::istringstream out(o.out);
    std::string word;
    int r = 1;
    out >> word >> r;
    ASSERT_EQ(r, 0) << o.err;
    double worst = 0;
    size_t at = 0;
    for (int y = 0; y < kSide; ++y) {
        out >> word;
        ASSERT_EQ(word, "row") << "row " << y;
        for (int x = 0; x < kSide; ++x, ++at) {
            int v = 0;
            out >> v;
            const double ours = double(v < 0 ? v + 65536 : v) / 257.0;
            const double theirs = answers[0][at] * 65535.0 / 257.0;
            worst = std::max(worst, std::fabs(ours - theirs));
            ASSERT_LE(std::fabs(ours - theirs), 1.0) << "pixel " << at << " value " << pixels[at];
        }
    }
    // Not a copy of the input: the dark crowd is spread.
    EXPECT_GT(worst, 0.0);
    RecordProperty("worst_difference_8bit", std::to_string(worst));
}

} // namespace
