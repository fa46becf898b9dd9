// The fill commands from BASIC macros run headless: VtWsFill with good,
// too-small and wrong arguments on a 16 x 16 grey image of known samples
// (the result it answers and the image it leaves, read back row by row;
// the expected pixels from numpy through /usr/bin/python3, saturating as
// the fill does), VtWsFillPattern, and a dialog session recorded in the
// program and replayed by a headless run to the same image.
#include "sample_macros.h"
#include "batch_run.h"
#include "flt_fixture.h"

#include "fillhook.h"
#include "ui/spinclass.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace flttest {
namespace fillmacro {

constexpr int kSide = 16;
constexpr int kTransparency = 716;
constexpr int kExecute = 1083;

const std::string kHelpers = std::string(kPatternSub) + kDumpSub
    + "Sub Say(ByVal r As Long)\r\n"
      " Print \"r \" & CStr(r)\r\n"
      "End Sub\r\n";

struct FillCase {
    const char* name;
    std::string body;     // statements of the case's Sub
    std::string result;   // the code it answers
    std::string expected; // numpy expression over the samples `a` ("" unchanged, "-" not read)
};

// numpy's pixels for each expression, over the samples of Sub Pattern,
// truncated toward zero and clipped to 0-255 as the fill's integer
// arithmetic and its saturation make them.
std::vector<std::vector<int>> oracle(const std::vector<std::string>& expressions)
{
    std::string script = "import numpy as np\n"
                         "x, y = np.meshgrid(np.arange(16), np.arange(16))\n"
                         "a = ((x * 29 + y * 53 + x * y * 7) % 251).astype(np.int64)\n";
    for (const std::string& e : expressions)
        script += "print(' '.join(str(int(v)) for v in np.clip(np.fix(" + e + "), 0, 255).flatten()))\n";
    return flttest::pythonLines(script, batch_run::dataFolder() + "fill_oracle.py");
}

std::vector<int> startImage()
{
    std::vector<int> v;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            v.push_back(patternSample(x, y));
    return v;
}

TEST(FillMacro, VtWsFillWithGoodTooSmallAndWrongArguments)
{
    if (!flttest::haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    const std::vector<FillCase> cases = {
        {"no image", " Say VtWsFill(0, 2, 0)\r\n", "-6", "-"},
        {"white", " Pattern\r\n Say VtWsFill(0, 2, 0)\r\n", "0", "a * 0 + 255"},
        {"black through 50", " Pattern\r\n Say VtWsFill(0, 3, 50)\r\n", "0", "(0 * 50 + a * 50) / 100"},
        {"white through 25", " Pattern\r\n Say VtWsFill(0, 2, 25)\r\n", "0", "(255 * 75 + a * 25) / 100"},
        {"transparency 100", " Pattern\r\n Say VtWsFill(0, 2, 100)\r\n", "0", ""},
        {"transparency below 0", " Pattern\r\n Say VtWsFill(0, 2, -10)\r\n", "0", "(255 * 110 - a * 10) / 100"},
        {"transparency above 100", " Pattern\r\n Say VtWsFill(0, 2, 130)\r\n", "0", "(255 * -30 + a * 130) / 100"},
        {"hue on a grey image", " Pattern\r\n Say VtWsFill(1, 2, 0)\r\n", "-1000", ""},
        {"texture on a grey image", " Pattern\r\n Say VtWsFill(4, 3, 0)\r\n", "-1000", ""},
        {"no such fill type", " Pattern\r\n Say VtWsFill(9, 2, 0)\r\n", "-1000", ""},
        {"no such source", " Pattern\r\n Say VtWsFill(0, 5, 0)\r\n", "-1000", ""},
        {"a negative source", " Pattern\r\n Say VtWsFill(0, -1, 0)\r\n", "-1000", ""},
        {"an empty pattern path", " Say VtWsFillPattern(\"\")\r\n", "0", "-"},
    };
    std::vector<std::string> expressions;
    for (const FillCase& c : cases)
        if (c.expected != "-" && !c.expected.empty())
            expressions.push_back(c.expected);
    const std::vector<std::vector<int>> computed = oracle(expressions);
    ASSERT_EQ(computed.size(), expressions.size());

    const batch_run::Outcome o = batch_run::runMacro("FillMain",
        flttest::CaseTableMacro(kHelpers, "FillMain", cases, [](const FillCase& c) { return c.expected != "-"; }));
    ASSERT_EQ(o.status, 0) << o.err;
    size_t next = 0;
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> got = flttest::caseSamples(o.out, c.name, c.result, c.expected != "-");
        if (c.expected == "-")
            continue;
        const std::vector<int> want = c.expected.empty() ? startImage() : computed[next++];
        EXPECT_EQ(got, want);
    }
    EXPECT_NE(o.err.find("VtWsFill"), std::string::npos) << "a refused fill says why: " << o.err;
}

// A path longer than the settings keep is refused and said so.
TEST(FillMacro, VtWsFillPatternRefusesAPathTooLong)
{
    const batch_run::Outcome o = batch_run::runMacro("FillPattern",
        kHelpers
            + "Sub FillPattern()\r\n"
              " Say VtWsFillPattern(String(300, \"x\"))\r\n"
              "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("r -7\n"), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.err.find("longer than"), std::string::npos) << o.err;
}

class FillReplay : public FilterTool { };

// Two fills from the dialog, recorded, then replayed headless on the same
// starting image: the same samples.
TEST_F(FillReplay, ARecordedDialogSessionReplaysToTheSameImage)
{
    LoadNIMBRASpin();
    const CORIMG image
        = openImage(kSide, kSide, IMC_GRAY, [](int x, int y, int) { return double(patternSample(x, y)); });
    using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    auto entry = reinterpret_cast<Entry>(GetProcAddress(module, "InterfaceFunction"));
    ASSERT_NE(entry, nullptr);
    entry(nullptr, frame, 0, 0, 0, 1, nullptr);
    using Table = const flt::FillTestEntries* (*)();
    auto table = reinterpret_cast<Table>(GetProcAddress(module, "FltFillTestEntries"));
    ASSERT_NE(table, nullptr);
    flt::FillToolState* s = table()->findState(frame);
    ASSERT_NE(s, nullptr);
    HWND dialog = s->dialog;
    ASSERT_NE(dialog, nullptr);
    ResetStatementBuffer();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(713, 0), 0); // black
    SetDlgItemText(dialog, kTransparency, "30");
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kExecute, BN_CLICKED), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(712, 0), 0); // white
    SetDlgItemText(dialog, kTransparency, "65");
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kExecute, BN_CLICKED), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_FALSE(IsWindow(dialog));
    const std::vector<double> made = readPixels(image);
    const std::string recorded = RecordedText();
    ASSERT_EQ(recorded, statement("VtWsFill(0, 3, 30)") + statement("VtWsFill(0, 2, 65)"));

    std::string lines;
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);)
        lines += line + "\r\n";
    const batch_run::Outcome o = batch_run::runMacro("FillReplay",
        kHelpers + "Sub FillReplay()\r\n Dim ret As Long\r\n Pattern\r\n" + lines + " Dump\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(dumpedSamples(o.out), made) << recorded << o.out << o.err;
}

} // namespace fillmacro
} // namespace flttest
