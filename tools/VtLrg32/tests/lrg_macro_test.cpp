// The large filters' macro commands from BASIC macros run headless through
// the program: good, too-small and wrong arguments on a 9 x 7 16-bit grey
// image of known samples; the code each answers, and the samples of the
// result against the numpy/scipy oracle of the box filters.
#include "batch_run.h"
#include "engine_fixture.h"

#include <sstream>

namespace lrgtest {
namespace {

// The helper macros below spell this size out as literals (9, 7, the row bounds 0 To 8 and the
// loop limits), so a change here must be made there too.
constexpr int kW = 9, kH = 7;

// The test's own copy of the pixels that Make writes in BASIC. The two formulas must stay the
// same, or the oracle starts from another image than the program does.
int sample(int x, int y)
{
    // The remainder keeps each sample below 30000, so it fits BASIC's signed 16-bit Integer. For x
    // = 8, y = 6 the sum is 23200 + 31800 + 33600 = 88600, which gives 28600.
    return (x * 2900 + y * 5300 + x * y * 700) % 30000;
}

// BASIC subs shared by the cases. Make creates the image and writes it row by row; CLng widens the
// products, which would overflow a 16-bit Integer. Dump prints all samples on one line that starts
// with px. Say prints a result as an r line and calls Dump only when it is 0, so a px line also
// shows that the command passed to Say returned 0.
const char* kHelpers = "Sub Make()\r\n"
                       " Dim doc As Long, h As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 8) As Integer\r\n"
                       " doc = VtWsCreate(9, 7, 72, IMC_GRAY16)\r\n"
                       " whole(2) = 9: whole(3) = 7\r\n"
                       " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                       " For y = 0 To 6\r\n"
                       "  For x = 0 To 8\r\n"
                       "   row(x) = (CLng(x) * 2900 + CLng(y) * 5300 + CLng(x) * y * 700) Mod 30000\r\n"
                       "  Next x\r\n"
                       "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(h)\r\n"
                       "End Sub\r\n"
                       "Sub Dump()\r\n"
                       " Dim h As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 8) As Integer, s As String\r\n"
                       " whole(2) = 9: whole(3) = 7\r\n"
                       " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
                       " s = \"px\"\r\n"
                       " For y = 0 To 6\r\n"
                       "  r = VtDocGetLine(h, y, row(0))\r\n"
                       "  For x = 0 To 8\r\n"
                       "   s = s & \" \" & CStr(row(x))\r\n"
                       "  Next x\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(h)\r\n"
                       " Print s\r\n"
                       "End Sub\r\n"
                       "Sub Say(ByVal r As Long)\r\n"
                       " Print \"r \" & CStr(r)\r\n"
                       " If r = 0 Then Dump\r\n"
                       "End Sub\r\n";

// What a case's pixels must be: `steps` oracle runs one after the other
// over the samples (none: the samples unchanged; -1: not read).
struct Step {
    // One oracle run with the kernel size as width and height. A band-pass takes two of these:
    // sizes 5 and 31 become kind 0 at 31 x 31, then kind 1 at 5 x 5.
    int kind, kw, kh, passes, strength;
};
// The body is BASIC source placed inside a Sub of its own, so every statement in it needs its
// closing line break.
struct MacroCase {
    const char* name;
    std::string body;
    int result;
    std::vector<Step> steps;
    const char* said = ""; // what the error output must hold
};

std::vector<double> samples()
{
    // Row by row from the top, the order in which Dump prints, so that both lists can be compared
    // index by index.
    std::vector<double> s;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            s.push_back(sample(x, y));
    return s;
}

// The oracle's answer to the steps of a case over `start`.
std::vector<double> expected(const std::vector<Step>& steps, std::vector<double> start)
{
    // Each run starts from the samples the run before it gave. With no steps the loop is passed
    // over and the start samples come back unchanged.
    for (const Step& s : steps) {
        OracleCase c;
        c.w = kW;
        c.h = kH;
        c.type = IMC_GRAY16;
        c.kind = s.kind;
        c.kw = s.kw;
        c.kh = s.kh;
        c.passes = s.passes;
        c.strength = s.strength;
        c.samples = start;
        const auto answer = oracle({c});
        // An empty vector marks a failed oracle run; the caller tells it from a real answer by its
        // size.
        if (answer.size() != 1)
            return {};
        start = answer[0].samples;
    }
    return start;
}

TEST(LrgMacro, FilterCommandsWithGoodTooSmallAndWrongArguments)
{
    if (!scipyPresent())
        GTEST_SKIP() << "numpy or scipy is missing";
    // The order matters at the start: the case without an image is the only one that doesn't call
    // Make, so it must run before any other case has created one.
    const std::vector<MacroCase> cases = {
        {"no image", " Say VtLSFltApply(LF_LOPASS, 3, 3, 1, 1)\r\n", -6, {}},
        {"low pass 5 x 3", " Make\r\n Say VtLSFltApply(LF_LOPASS, 5, 3, 1, 1)\r\n", 0, {{0, 5, 3, 1, 1}}},
        {"high pass 17 with the dialog hidden", " Make\r\n Say VtLSFltApply(LF_HIPASS, 17, 17, 1, 2)\r\n", 0,
            {{1, 17, 17, 1, 2}}},
        {"edge plus, two passes", " Make\r\n Say VtLSFltApply(LF_EDGEPL, 3, 3, 2, 3)\r\n", 0, {{2, 3, 3, 2, 3}}},
        {"edge minus", " Make\r\n Say VtLSFltApply(LF_EDGEMN, 7, 5, 1, 1)\r\n", 0, {{3, 7, 5, 1, 1}}},
        {"band-pass 5 over 31", " Make\r\n Say VtLSFltApply(LF_BANDPASS, 5, 31, 2, 2)\r\n", 0,
            {{0, 31, 31, 2, 2}, {1, 5, 5, 1, 2}}},
        {"even size made odd", " Make\r\n Say VtLSFltApply(LF_LOPASS, 4, 2, 1, 1)\r\n", 0, {{0, 5, 3, 1, 1}}},
        {"size 1 leaves the image", " Make\r\n Say VtLSFltApply(LF_LOPASS, 1, 1, 3, 1)\r\n", 0, {}},
        {"largest size", " Make\r\n Say VtLSFltApply(LF_HIPASS, 4001, 4001, 20, 10)\r\n", 0, {{1, 4001, 4001, 20, 10}}},
        {"width 0", " Make\r\n Say VtLSFltApply(LF_LOPASS, 0, 3, 1, 1)\r\n", -7, {}, "sizeX must lie in 1-4001"},
        {"height 4002", " Make\r\n Say VtLSFltApply(LF_LOPASS, 3, 4002, 1, 1)\r\n", -7, {}, "sizeY must lie in 1-4001"},
        {"passes 0", " Make\r\n Say VtLSFltApply(LF_LOPASS, 3, 3, 0, 1)\r\n", -7, {}, "passes must lie in 1-20"},
        {"passes 21", " Make\r\n Say VtLSFltApply(LF_LOPASS, 3, 3, 21, 1)\r\n", -7, {}, "passes must lie in 1-20"},
        {"strength 0", " Make\r\n Say VtLSFltApply(LF_HIPASS, 3, 3, 1, 0)\r\n", -7, {}, "strength must lie in 1-10"},
        {"strength 11", " Make\r\n Say VtLSFltApply(LF_HIPASS, 3, 3, 1, 11)\r\n", -7, {}, "strength must lie in 1-10"},
        {"kind 5", " Make\r\n Say VtLSFltApply(5, 3, 3, 1, 1)\r\n", -7, {}, "kind must be"},
        {"kind -1", " Make\r\n Say VtLSFltApply(-1, 3, 3, 1, 1)\r\n", -7, {}, "kind must be"},
        {"show and hide", " Make\r\n Print \"r \" & CStr(VtLSFltShow(1))\r\n Say VtLSFltShow(0)\r\n", 0, {}},
        {"apply with the dialog shown",
            " Make\r\n Print \"r \" & CStr(VtLSFltShow(1))\r\n Say VtLSFltApply(LF_LOPASS, 3, 5, 1, 1)\r\n"
            " Print \"r \" & CStr(VtLSFltShow(0))\r\n",
            0, {{0, 3, 5, 1, 1}}},
        {"undo restores", " Make\r\n Print \"r \" & CStr(VtLSFltApply(LF_HIPASS, 5, 5, 1, 4))\r\n Say VtWsUndo(0)\r\n",
            0, {}},
    };
    std::vector<std::vector<double>> answers;
    for (const MacroCase& c : cases) {
        // Cases expected to fail have no steps and get the plain samples here, which are then
        // never compared.
        answers.push_back(expected(c.steps, samples()));
        ASSERT_EQ(answers.back().size(), size_t(kW * kH)) << c.name << ": the oracle did not answer";
    }

    std::string script = kHelpers;
    std::string main = "Sub LrgMain()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        // The Sub is named by index because the case names hold spaces and signs that a BASIC name
        // can't. The case name is printed in brackets instead, as the mark its output is found by,
        // so names must be unique.
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub + "()\r\n Print \"[" + std::string(cases[i].name) + "]\"\r\n" + cases[i].body
            + "End Sub\r\n";
        main += " " + sub + "\r\n";
    }
    // All cases share one run of the program, with LrgMain calling them in table order.
    const batch_run::Outcome o = batch_run::runMacro("LrgMain", script + main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        const MacroCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string head = "[" + std::string(c.name) + "]\n";
        const size_t from = o.out.find(head);
        ASSERT_NE(from, std::string::npos) << o.out << o.err;
        // The case's lines up to the next case: its command's result is the
        // last "r" line, the samples (when read) follow it.
        const size_t to = o.out.find("\n[", from + head.size());
        // For the last case no further head is found, and the rest of the output is taken.
        std::istringstream lines(
            o.out.substr(from + head.size(), to == std::string::npos ? std::string::npos : to - from - head.size()));
        std::string line, result, px;
        while (std::getline(lines, line)) {
            // Later r lines replace earlier ones. Where the dialog is hidden after the filter, the
            // result kept is that of the hide call, and the px line stands for the filter's own 0.
            if (line.rfind("r ", 0) == 0)
                result = line.substr(2);
            else if (line.rfind("px", 0) == 0)
                px = line.substr(2);
        }
        EXPECT_EQ(result, std::to_string(c.result)) << o.out << o.err;
        if (c.result == 0) {
            ASSERT_FALSE(px.empty()) << o.out;
            std::istringstream values(px);
            std::vector<double> got;
            // BASIC prints 16-bit samples as signed numbers, so those above 32767 arrive negative:
            // -5536 is turned back into 60000.
            for (int v = 0; values >> v;)
                got.push_back(v < 0 ? v + 65536 : v);
            EXPECT_TRUE(sameSamples(answers[i], got, IMC_GRAY16));
        }
        if (*c.said) {
            // The text is searched for in the error output of the whole run, not in a part cut out
            // for this case.
            EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        }
    }
}

} // namespace
} // namespace lrgtest
