// What the contrast tool records, in the program: the menu's reset,
// inverting and apply, each recorded as the statement that replays it,
// and declining the apply question, which changes and records nothing.
// The statements a curve or an attribute is recorded in, run as a headless
// macro, give the table numpy gives (numpy.interp through the points,
// rounded half up).
#include "lut_fixture.h"

#include "batch_run.h"
#include "statements.h"
#include "tool.h"

namespace luttest {
namespace {

class LutRecordInProgram : public LutInProgram {
protected:
    int menu(int code)
    {
        auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        return entry ? entry(nullptr, frame, 0, 0, 0, code, nullptr) : -99;
    }
};

std::vector<uint8_t> table256(CORIMG image)
{
    std::vector<uint8_t> t(768);
    CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, t.data());
    t.resize(256);
    return t;
}

TEST_F(LutRecordInProgram, menuCommandsRecordTheStatementsThatReplayThem)
{
    const CORIMG image = randomImage(IMC_GRAY, 20, 10);
    show(image);
    ASSERT_EQ(VtLutSetAttr(1, 80), 0);
    ResetStatementBuffer();
    EXPECT_EQ(menu(9), 1);
    EXPECT_NE(RecordedText().find("VtLutReset(4, LUT_ALL)"), std::string::npos) << RecordedText();
    ASSERT_NO_FATAL_FAILURE(expectDisplayReset(image));

    // Inverting the display of an 8-bit image turns its table upside down;
    // twice gives the free-form offsets back.
    ASSERT_EQ(VtLutSetAttr(0, 60), 0);
    const std::vector<uint8_t> shown = table256(image);
    ResetStatementBuffer();
    EXPECT_EQ(menu(13), 1);
    EXPECT_NE(RecordedText().find("VtLutSetAttr(LUT_CONTRAST, -1)"), std::string::npos) << RecordedText();
    const std::vector<uint8_t> inverted = table256(image);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(inverted[static_cast<size_t>(i)], 255 - shown[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(menu(13), 1);
    COR_DISPLAY_RECORD* r = nullptr;
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &r), 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(r->freeForm[i], 0) << i;
    EXPECT_EQ(table256(image), shown);

    // Inverting the data: 255 - v in every pixel.
    const std::vector<uint8_t> before = frameBytes(image);
    ResetStatementBuffer();
    EXPECT_EQ(menu(12), 1);
    EXPECT_NE(RecordedText().find("VtLutSetAttr(LUT_CONTRAST, -2)"), std::string::npos) << RecordedText();
    const std::vector<uint8_t> after = frameBytes(image);
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], 255 - before[i]) << i;
}

TEST_F(LutRecordInProgram, invertingTheDisplayOfADeepImageTogglesItsRangeInverted)
{
    const CORIMG image = randomImage(IMC_GRAY16, 8, 8);
    show(image);
    // The window shows the image through a range (fitted to its values, or
    // none): inverting keeps its ends, or makes the whole level range one.
    COR_DISPLAY_RANGE was {};
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &was), 0);
    COR_DISPLAY_RANGE range {};
    EXPECT_EQ(menu(13), 1);
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range), 0);
    EXPECT_EQ(range.inverted, 1);
    EXPECT_EQ(range.noRange, 0);
    EXPECT_EQ(range.low, was.noRange ? 0 : was.low);
    EXPECT_EQ(range.high, was.noRange ? 65535 : was.high);
    EXPECT_EQ(menu(13), 1);
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range), 0);
    EXPECT_EQ(range.inverted, 0);
}

TEST_F(LutRecordInProgram, declinedApplyChangesAndRecordsNothing)
{
    const CORIMG image = randomImage(IMC_GRAY, 20, 10);
    show(image);
    ASSERT_EQ(VtLutSetAttr(1, 80), 0);
    const std::vector<uint8_t> before = frameBytes(image);
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        int asked = 0;
        vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox&) {
            ++asked;
            return answer;
        });
        ResetStatementBuffer();
        EXPECT_EQ(menu(7), 1);
        vtsys::harness::setMessageBoxResponder(nullptr);
        EXPECT_EQ(asked, 1);
        if (answer == IDCANCEL) {
            EXPECT_EQ(frameBytes(image), before);
            EXPECT_EQ(RecordedText().find("VtLutApply()"), std::string::npos) << RecordedText();
            COR_DISPLAY_RECORD* r = nullptr;
            ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &r), 0);
            EXPECT_EQ(r->contrast, 72);
        } else {
            EXPECT_NE(frameBytes(image), before);
            EXPECT_NE(RecordedText().find("VtLutApply()"), std::string::npos) << RecordedText();
            ASSERT_NO_FATAL_FAILURE(expectDisplayReset(image));
        }
    }
}

// The statements as the tool records them, replayed from a headless macro.
TEST(LutStatements, recordedCurvesAndAttributesReplayToTheSameTable)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    EXPECT_EQ(vtlut::SetAttrStatement(vtlut::kContrast, vtlut::ContrastPercent(90)), "VtLutSetAttr(LUT_CONTRAST, 100)");
    EXPECT_EQ(vtlut::SetAttrStatement(vtlut::kContrast, vtlut::ContrastPercent(45)), "VtLutSetAttr(LUT_CONTRAST, 50)");
    EXPECT_EQ(vtlut::SetAttrStatement(vtlut::kAttrCurve, 5), "VtLutSetAttr(CURVE, 5)");
    const std::vector<std::string> lines = vtlut::SetControlStatements(vtlut::kFourTones, {0, 30, 127, 220, 255});
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "Lut(1) = 30");
    EXPECT_EQ(lines[5], "VtLutSetControl(LUT_4TONES, Lut(0), 5)");
    std::string body
        = "Sub Main()\r\n Dim doc As Long, ret As Long, t(0 To 383) As Integer, i As Integer, v As Long\r\n"
          " Dim s As String\r\n doc = VtWsCreate(16, 12, 72, IMC_GRAY)\r\n";
    for (const std::string& line : lines)
        body += " " + std::string(line.rfind("Vt", 0) == 0 ? "ret = " : "") + line + "\r\n";
    body += " ret = VtLutData(1, t(0))\r\n s = \"table\"\r\n For i = 0 To 127\r\n  v = CLng(t(i)) And 65535\r\n"
            "  s = s & \" \" & CStr(v Mod 256) & \" \" & CStr(v \\ 256)\r\n Next i\r\n Print s\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", body);
    EXPECT_EQ(o.status, 0) << o.err;
    writeBytes(scratch("unused"), "", 0);
    const std::vector<uint8_t> want
        = numpyBytes("t = np.floor(np.interp(np.arange(256), [0, 63, 127, 191, 255], [0, 30, 127, 220, 255]) + 0.5)\n"
                     "open('"
            + scratch("out") + "', 'w').write('table ' + ' '.join(str(int(v)) for v in t) + '\\n')\n");
    std::remove(scratch("unused").c_str());
    EXPECT_EQ(o.out, std::string(want.begin(), want.end())) << o.err;
}

} // namespace
} // namespace luttest
