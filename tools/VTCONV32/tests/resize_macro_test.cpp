// VtWsScale from BASIC macros run headless through the program: good,
// too-small and wrong sizes (sizes beyond an Integer stop at the language,
// so the tool's own limit of 65535 is tested in-process) on a 16 x 1 16-bit grey image of known
// samples, the code each answers and the samples of the window a good one
// opens, against numpy and scipy; and a resize made through the Resize
// dialog, its recorded statement replayed headless to the same samples.
#include "macro_table.h"
#include "resize_fixture.h"

#include <sstream>

namespace resizetest {
namespace resizemacrocases {

const std::string kResizeHelpers = "Dim doc As Long\r\n" + std::string(kMake16)
    + "Sub Dump(ByVal w As Integer)\r\n"
      " Dim h As Long, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
      " Dim row(0 To 63) As Integer, s As String\r\n"
      " whole(2) = w: whole(3) = 1\r\n"
      " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
      " r = VtDocGetLine(h, 0, row(0))\r\n"
      " s = \"px\"\r\n"
      " For x = 0 To w - 1\r\n"
      "  s = s & \" \" & CStr(row(x))\r\n"
      " Next x\r\n"
      " r = VtDocCloseVri(h)\r\n"
      " Print s\r\n"
      "End Sub\r\n";

const char* kLinear = "np.floor(__import__('scipy.ndimage', fromlist=['zoom']).zoom(a.astype(np.float64), 2,"
                      " order=1, grid_mode=True, mode='nearest') + 0.5)";

TEST(ResizeMacro, ScaleWithGoodTooSmallAndWrongSizes)
{
    if (std::system("/usr/bin/python3 -c 'import scipy.ndimage' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "scipy is missing";
    auto say = [](const std::string& call, int width) {
        return " r = " + call + "\r\n If r >= 0 Then\r\n  Print \"r new\"\r\n  Dump " + std::to_string(width)
            + "\r\n Else\r\n  Print \"r \" & CStr(r)\r\n End If\r\n";
    };
    const std::vector<MacroCase> cases = {
        {"no image", say("VtWsScale(8, 1, 0)", 8), "-6", ""},
        {"half, nearest", " Make16\r\n" + say("VtWsScale(8, 1, 0)", 8), "new", "a[(np.arange(8) * 16) // 8]"},
        {"half, smooth", " Make16\r\n" + say("VtWsScale(8, 1, 1)", 8), "new", "(a[0::2] + a[1::2] + 1) // 2"},
        {"double, smooth", " Make16\r\n" + say("VtWsScale(32, 1, 1)", 32), "new", kLinear},
        {"double, nearest", " Make16\r\n" + say("VtWsScale(32, 1, 0)", 32), "new", "np.repeat(a, 2)"},
        {"one pixel", " Make16\r\n" + say("VtWsScale(1, 1, 0)", 1), "new", "a[:1]"},
        {"smooth flag 5 counts as on", " Make16\r\n" + say("VtWsScale(8, 1, 5)", 8), "new",
            "(a[0::2] + a[1::2] + 1) // 2"},
        {"width 0", " Make16\r\n" + say("VtWsScale(0, 1, 0)", 1), "-7", ""},
        {"height 0", " Make16\r\n" + say("VtWsScale(8, 0, 0)", 1), "-7", ""},
        {"negative width", " Make16\r\n" + say("VtWsScale(-8, 1, 0)", 1), "-7", ""},
        {"negative height", " Make16\r\n" + say("VtWsScale(8, -32768, 0)", 1), "-7", ""},
    };
    const batch_run::Outcome o
        = runMacroTable({kResizeHelpers, "ScaleMain", " Dim r As Long\r\n"}, cases, make16Samples());
    EXPECT_NE(o.err.find("VtWsScale: the size is out of range (1 to 65535 pixels a side) (-7)"), std::string::npos)
        << o.err;
}

TEST_F(ResizeTool, DialogResizeReplayedHeadlessGivesTheSameImage)
{
    openImage(16, 1, IMC_GRAY16, 72, 1, [](int x, int, int) { return make16Sample(x); });
    setSetting("RulerScale", 2);
    answer([&](HWND d) {
        typeInto(d, kResizeWidthPercent, "50");
        clickBox(d, kResizeSmooth);
        pressButton(d, IDOK);
    });
    const int result = menuCommand(109);
    ASSERT_GE(result, 0);
    const std::string recorded = RecordedText();
    ASSERT_EQ(recorded, statement("VtWsScale(8, 1, 1)"));
    const std::vector<int> here = samplesOf(result);

    const std::string line = recorded.substr(1, recorded.size() - 2); // "ret = VtWsScale(...)"
    const std::string script
        = kResizeHelpers + "Sub Replay()\r\n Dim ret As Long\r\n Make16\r\n " + line + "\r\n Dump 8\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", script);
    ASSERT_EQ(o.status, 0) << o.err;
    const size_t at = o.out.find("px");
    ASSERT_NE(at, std::string::npos) << o.out << o.err;
    EXPECT_EQ(numbersAfter(o.out.substr(at, o.out.find('\n', at) - at)), here);
}

} // namespace resizemacrocases
} // namespace resizetest
