// The calibration tool in the program (its main frame and image windows
// in-process): the library's entries, application request 95 from the
// readers, the system calibration given to acquired images, and what the
// task does as image windows open and close.
#include "batch_run.h"
#include "calibration_in_program.h"
#include "ui/statusbar.h"

#include "corimg.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace caltest {
namespace {

using ScanProc = OPXCAL(WINAPI*)(OPXCAL);

constexpr LONG kTagAcquired = -931;
constexpr LONG kTagBinning = -894;

std::string text(OPXCAL cal, int code)
{
    char out[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(cal, code, 0, 0, out);
    return out;
}

double value(OPXCAL cal, int code, int axis = 0)
{
    double v = 0;
    OpxCalSpatialAttr(cal, code, axis, 0, &v);
    return v;
}

void set(OPXCAL cal, int code, int axis, double v)
{
    ASSERT_EQ(OpxCalSpatialAttr(cal, code, axis, 0, &v), 0);
}

void setText(OPXCAL cal, int code, const char* s)
{
    ASSERT_EQ(OpxCalSpatialAttr(cal, code, 0, 0, const_cast<char*>(s)), 0);
}

OPXCAL handle(LONG id)
{
    return vtHandleFromId<OPXCAL>(static_cast<uint32_t>(id));
}

LONG id(OPXCAL cal)
{
    return static_cast<LONG>(vtHandleId(cal));
}

class CalInProgram : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        // The calibrations an earlier test left with the library go.
        ASSERT_EQ(VtSCalDestroyEx(-3), 0);
    }
    void TearDown() override
    {
        VtSCalDestroyEx(-3);
        closeTool();
    }

    // A grey image window; `acquired` gives its image the acquisition
    // mark (and `bx` x `by` binning when not 1 x 1) before it is shown.
    static HWND openImage(bool acquired = false, int16_t bx = 1, int16_t by = 1, CORIMG* made = nullptr)
    {
        const CORIMG image = CorImgCreateEx(64, 48, 1, 1, 0);
        EXPECT_GE(image, 0);
        if (acquired) {
            const LONG mark = 1;
            EXPECT_EQ(CorImgSetData(image, &mark, sizeof mark, kTagAcquired), 0);
        }
        if (bx != 1 || by != 1) {
            const int16_t binning[2] = {bx, by};
            EXPECT_EQ(CorImgSetData(image, binning, sizeof binning, kTagBinning), 0);
        }
        if (made)
            *made = image;
        HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        return view;
    }

    // A listed calibration made by the command, with these values.
    static LONG listed(const char* name, const char* unit, double x, double y)
    {
        const LONG h = VtSCalCreate();
        EXPECT_GT(h, 0);
        EXPECT_EQ(VtSCalSetName(name), 0);
        EXPECT_EQ(VtSCalSetUnitName(unit), 0);
        EXPECT_EQ(VtSCalSetUnit(static_cast<float>(x), static_cast<float>(y)), 0);
        return h;
    }

    // A calibration of the caller's own, as a reader builds it.
    static OPXCAL own(const char* name, const char* unit, double x, double y)
    {
        OPXCAL cal = OpxCalCreateSpatial();
        EXPECT_NE(cal, nullptr);
        setText(cal, OPXCAL_SP_SET_NAME, name);
        setText(cal, OPXCAL_SP_SET_UNIT, unit);
        set(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 0, x);
        set(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, y);
        return cal;
    }

    static LONG longValue(LONG selector, int code)
    {
        LONG v = -999;
        VtSCalGetLong(selector, code, &v);
        return v;
    }
};

// Menu codes other than the tool's answer -1; the start-up code 0.
TEST_F(CalInProgram, unknownMenuCodesAreRefused)
{
    auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
    ASSERT_NE(entry, nullptr);
    for (int code : {7, 99, -2, 104})
        EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, code, nullptr), -1) << code;
    EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, -1, nullptr), 0);
}

// Numbers of the tool's range that no command has answer -5.
TEST_F(CalInProgram, numbersWithoutACommandAnswerMinus5)
{
    auto entry = tool<MacroExecFunctionProc>("MacroExecFunction");
    ASSERT_NE(entry, nullptr);
    for (int number : {5050, 5000, 5099, 5200, 5299, 5211, 5290}) {
        MacroRequest request {};
        request.size = sizeof request;
        EXPECT_EQ(entry(frame, number, &request, nullptr), -5) << number;
    }
}

// ScanSCal answers the listed calibration equal to the one offered: unit
// names compare without case, names exactly; nothing is freed.
TEST_F(CalInProgram, scanAnswersAnEqualListedCalibration)
{
    auto scan = tool<ScanProc>("ScanSCal");
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan(nullptr), nullptr);
    const LONG h = listed("Obj10", "um", 2, 1);
    struct Offer {
        const char* name;
        const char* unit;
        double x, y;
        bool equal;
    };
    const Offer offers[] = {
        {"Obj10", "um", 2, 1, true},
        {"Obj10", "UM", 2, 1, true},
        {"obj10", "um", 2, 1, false},
        {"Obj10", "um", 2, 1.0000000001, false},
        {"Obj10", "mm", 2, 1, false},
    };
    for (const Offer& o : offers) {
        SCOPED_TRACE(std::string(o.name) + " " + o.unit);
        OPXCAL mine = own(o.name, o.unit, o.x, o.y);
        EXPECT_EQ(scan(mine), o.equal ? handle(h) : mine);
        // Still the caller's: its values are there to read.
        EXPECT_EQ(text(mine, OPXCAL_SP_NAME), o.name);
        OpxCalFreeSpatial(mine);
    }
    // An origin or angle of its own makes another calibration.
    OPXCAL turned = own("Obj10", "um", 2, 1);
    set(turned, OPXCAL_SP_SET_ANGLE, 0, 30);
    EXPECT_EQ(scan(turned), turned);
    OpxCalFreeSpatial(turned);
    EXPECT_EQ(longValue(0, 0), 1);
}

// The program hands request 95 to the tool: a reader offering a
// calibration equal to a listed one receives the listed one.
TEST_F(CalInProgram, request95AnswersTheListedCalibration)
{
    const LONG h = listed("Obj10", "mm", 4, 4);
    OPXCAL mine = own("Obj10", "mm", 4, 4);
    const LRESULT answer = SendMessage(frame, MSG_APP_REQUEST, REQ_SPATIAL_CAL, reinterpret_cast<LPARAM>(mine));
    EXPECT_EQ(reinterpret_cast<OPXCAL>(answer), handle(h));
    OPXCAL other = own("Other", "mm", 4, 4);
    EXPECT_EQ(
        reinterpret_cast<OPXCAL>(SendMessage(frame, MSG_APP_REQUEST, REQ_SPATIAL_CAL, reinterpret_cast<LPARAM>(other))),
        other);
    OpxCalFreeSpatial(mine);
    OpxCalFreeSpatial(other);
}

// An acquired image receives the system calibration when it is first
// activated; one without the mark stays uncalibrated.  Binned, it gets a
// calibration derived for the binning, made once.
TEST_F(CalInProgram, acquiredImagesReceiveTheSystemCalibration)
{
    const LONG system = listed("Obj10", "um", 4, 4);
    ASSERT_EQ(VtSCalSetLong(-1, 12, 0), 0);
    ASSERT_EQ(longValue(0, 12), system);

    CORIMG plain = -1;
    openImage(false, 1, 1, &plain);
    EXPECT_EQ(OpxCalGetSpatial(plain), nullptr);
    EXPECT_EQ(longValue(0, 11), 0);

    CORIMG acquired = -1;
    openImage(true, 1, 1, &acquired);
    EXPECT_EQ(OpxCalGetSpatial(acquired), handle(system));
    EXPECT_EQ(longValue(0, 11), system);

    CORIMG binned = -1;
    openImage(true, 2, 2, &binned);
    OPXCAL derived = OpxCalGetSpatial(binned);
    ASSERT_NE(derived, nullptr);
    EXPECT_NE(derived, handle(system));
    EXPECT_EQ(text(derived, OPXCAL_SP_NAME), "Obj10 Bn(2x2)");
    EXPECT_EQ(text(derived, OPXCAL_SP_UNIT), "um");
    EXPECT_DOUBLE_EQ(value(derived, OPXCAL_SP_PIXELS_PER_UNIT, 0), 2.0);
    EXPECT_DOUBLE_EQ(value(derived, OPXCAL_SP_PIXELS_PER_UNIT, 1), 2.0);
    const LONG count = longValue(0, 0);

    CORIMG second = -1;
    openImage(true, 2, 2, &second);
    EXPECT_EQ(OpxCalGetSpatial(second), derived);
    EXPECT_EQ(longValue(0, 0), count);

    // Magnified 2.5 times and binned 1 x 2.
    ASSERT_EQ(VtSCalSetSng(0, 65, 2.5f), 0);
    CORIMG magnified = -1;
    openImage(true, 1, 2, &magnified);
    OPXCAL m = OpxCalGetSpatial(magnified);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(text(m, OPXCAL_SP_NAME), "Obj10 Mg(2.5) Bn(1x2)");
    EXPECT_DOUBLE_EQ(value(m, OPXCAL_SP_PIXELS_PER_UNIT, 0), 10.0);
    EXPECT_DOUBLE_EQ(value(m, OPXCAL_SP_PIXELS_PER_UNIT, 1), 5.0);
}

// An image's own calibration joins the list at its first activation and
// leaves it when the image closes, unless it is a reference.
TEST_F(CalInProgram, closingAnImageDropsItsCalibrationUnlessAReference)
{
    CORIMG image = -1;
    OPXCAL mine = own("Read", "mm", 3, 3);
    const CORIMG made = CorImgCreateEx(64, 48, 1, 1, 0);
    ASSERT_EQ(OpxCalSetSpatial(made, mine), 0);
    HWND view = OpenImageWindow(nullptr, made, nullptr, 0);
    ASSERT_NE(view, nullptr);
    vtsys::harness::pumpPending();
    EXPECT_EQ(longValue(0, 0), 1);
    EXPECT_EQ(longValue(0, 11), id(mine));
    SendMessage(GetParent(view), WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(longValue(0, 0), 0);

    const LONG reference = listed("Ref", "mm", 5, 5);
    ASSERT_EQ(VtSCalSetLong(reference, 30, 0), 0);
    view = openImage(false, 1, 1, &image);
    ASSERT_EQ(VtSCalSetLong(reference, 32, 0), 0);
    EXPECT_EQ(OpxCalGetSpatial(image), handle(reference));
    SendMessage(GetParent(view), WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(longValue(0, 0), 1);
    EXPECT_EQ(longValue(0, 2), reference);
}

// Positions: after an angle of 30 degrees and an origin of (100, 50) the
// tool's conversion still gives lengths (pixels times the pixel size, no
// origin, no angle), while the calibration library places positions from
// the origin; both against numpy.
TEST_F(CalInProgram, positionsAfterAnAngleAndAnOriginAgainstNumpy)
{
    if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
    const std::string folder = testing::TempDir();
    const std::string script = folder + "cal_positions.py";
    const std::string result = folder + "cal_positions.txt";
    std::ofstream(script)
        << "import numpy as np\n"
           "p = np.array([[0, 0], [10, 0], [10, 10], [0, 10], [100, 50], [4095, 7]], dtype=np.float64)\n"
           "size = np.array([0.5, 1.0])\n"
           "for v in (p * size).reshape(-1): print(repr(float(v)))\n"
           "for v in ((p - np.array([100.0, 50.0])) * size).reshape(-1): print(repr(float(v)))\n";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' > '" + result + "'").c_str()), 0);
    std::vector<double> expected;
    std::ifstream in(result);
    for (double v; in >> v;)
        expected.push_back(v);
    ASSERT_EQ(expected.size(), 24u);

    const LONG h = listed("Obj40", "um", 2, 1);
    ASSERT_EQ(VtSCalSetAngle(30.0f), 0);
    ASSERT_EQ(VtSCalSetOrigin(100.0f, 50.0f), 0);
    const LONG points[12] = {0, 0, 10, 0, 10, 10, 0, 10, 100, 50, 4095, 7};
    double lengths[12] = {};
    double positions[12] = {};
    ASSERT_EQ(VtSCalCalibValues(h, 6, points, lengths), 0);
    ASSERT_EQ(OpxCalToCalibrated(handle(h), points, 6, positions), 0);
    for (int i = 0; i < 12; ++i) {
        EXPECT_DOUBLE_EQ(lengths[i], expected[static_cast<size_t>(i)]) << i;
        EXPECT_DOUBLE_EQ(positions[i], expected[static_cast<size_t>(12 + i)]) << i;
    }
    // A count of 0 writes nothing.
    double untouched[2] = {-1, -1};
    EXPECT_EQ(VtSCalCalibValues(h, 0, points, untouched), 0);
    EXPECT_EQ(untouched[0], -1);
}

// The relayed query of the image scanner tool (event 2013): a 16-bit
// code, then in the third 32-bit word a calibration.
TEST_F(CalInProgram, relayedQueriesListAndSetTheSystemCalibration)
{
    auto proc = tool<ToolClientProc>("Task1ClientProc");
    ASSERT_NE(proc, nullptr);
    struct Query {
        int16_t code;
        int16_t reserved;
        LONG unused;
        LONG value;
    };
    auto ask = [&](int16_t code, LONG value) {
        Query q {code, 0, 0, value};
        proc(nullptr, 0, 1, TE_RELAY_B, 0, reinterpret_cast<LPARAM>(&q));
        return q;
    };
    // An empty list: iteration gives none at once.
    EXPECT_EQ(ask(4, 0).value, 0);
    const LONG a = listed("A", "mm", 1, 1);
    const LONG b = listed("B", "mm", 2, 2);
    EXPECT_EQ(ask(1, a).code, -1);
    EXPECT_EQ(ask(10, b).code, -1);
    EXPECT_EQ(ask(1, b + 100).code, 1);
    EXPECT_EQ(ask(4, 0).value, a);
    EXPECT_EQ(ask(13, a).value, b);
    EXPECT_EQ(ask(4, b).value, 0);
    EXPECT_EQ(ask(4, b + 100).value, 0);
    EXPECT_EQ(ask(11, -5).value, 0);
    ask(12, b);
    EXPECT_EQ(ask(11, 0).value, b);
    EXPECT_EQ(longValue(b, 4), 1);
    // Other codes change nothing.
    const Query other = ask(7, a);
    EXPECT_EQ(other.code, 7);
    EXPECT_EQ(other.value, a);
}

// Measure > Calibration > Spatial records the statement that opens the
// spatial calibration window; the menu items whose windows are not part
// of the tool yet answer 0 and record nothing else.
TEST_F(CalInProgram, theSpatialMenuItemRecordsItsShow)
{
    auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
    ASSERT_NE(entry, nullptr);
    ResetStatementBuffer();
    EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, 0, nullptr), 0);
    EXPECT_NE(RecordedText().find("VtSCalShow(1)"), std::string::npos) << RecordedText();
    // The intensity dialog (1, and 101 on its way to the step tablet)
    // records its show; the wizard and the system window (102, 103) nothing.
    for (int code : {1, 101}) {
        ResetStatementBuffer();
        EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, code, nullptr), 0) << code;
        EXPECT_EQ(RecordedText(), "\tret = VtICalShow(1)\n") << code;
    }
    ResetStatementBuffer();
    for (int code : {102, 103})
        EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, code, nullptr), 0) << code;
    EXPECT_EQ(RecordedText(), "");
}

// After the outermost of the library's entries (a macro command, an
// event) the tool windows' buttons show the task's state again: the
// select-calibration dialog's marker button is on with a current
// calibration whatever was done to it during the call.
TEST_F(CalInProgram, theSelectDialogsButtonsFollowTheTaskAfterEachCall)
{
    openImage();
    const LONG h = listed("A", "um", 2, 2);
    ASSERT_EQ(VtSCalSetLong(h, 32, 0), 0);
    ASSERT_EQ(VtSCalShow(2), 0);
    vtsys::harness::pumpPending();
    const HWND dialog = FindWindow(nullptr, "Select Calibration");
    ASSERT_NE(dialog, nullptr);
    const HWND button = GetDlgItem(dialog, 1021);
    ASSERT_TRUE(IsWindowEnabled(button));
    struct Step {
        const char* name;
        std::function<void()> call;
    };
    auto proc = tool<ToolClientProc>("Task1ClientProc");
    ASSERT_NE(proc, nullptr);
    const Step steps[] = {
        {"a macro command", [] { EXPECT_EQ(longValue(0, 0), 1); }},
        {"an event", [&] { proc(nullptr, 0, 1, WM_KEYDOWN, 0, 0); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EnableWindow(button, FALSE);
        step.call();
        EXPECT_TRUE(IsWindowEnabled(button));
    }
    VtSCalShowEx(2, 0);
    vtsys::harness::pumpPending();
}

// The select-calibration dialog records the chosen item's name as a string
// literal of the macro language (a quote in it doubled), and item 0 as
// "<none>"; the recorded statement replayed headless selects the same
// calibration.
TEST_F(CalInProgram, theSelectDialogRecordsTheChosenNameSoThatItReplays)
{
    openImage();
    ASSERT_EQ(VtSCalSetLong(0, 14, 0), 0);
    listed("Obj \"10\"", "um", 2, 2);
    ASSERT_EQ(VtSCalShow(2), 0);
    vtsys::harness::pumpPending();
    const HWND dialog = FindWindow(nullptr, "Select Calibration");
    ASSERT_NE(dialog, nullptr);
    const HWND combo = GetDlgItem(dialog, 1003);
    auto choose = [&](int item) {
        ResetStatementBuffer();
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1003, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        const std::string text = RecordedText();
        const size_t at = text.find("VtSCalSelect(");
        return at == std::string::npos ? text : text.substr(at, text.find_first_of("\r\n", at) - at);
    };
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    const std::string chosen = choose(1);
    EXPECT_EQ(chosen, "VtSCalSelect(\"Obj \"\"10\"\"\")");
    EXPECT_EQ(choose(0), "VtSCalSelect(\"<none>\")");
    VtSCalShowEx(2, 0);
    vtsys::harness::pumpPending();

    const batch_run::Outcome o = batch_run::runMacro("Replay",
        "Sub Replay()\r\n Dim doc As Long, h As Long, r As Long, v As Long\r\n"
        " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n h = VtSCalCreate()\r\n r = VtSCalSetName(\"Obj \"\"10\"\"\")\r\n"
        " r = VtSCalSelect(\"<none>\")\r\n Show \"replayed\", "
            + chosen + "\r\n r = VtSCalGetLong(0, 11, v)\r\n Show \"current\", IIf(v = h, 1, 0)\r\nEnd Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "replayed 0\ncurrent 1\n") << o.err;
}

// The status bar names the active image's calibration and the system
// calibration as soon as either changes, not only at the next activation
// of the image window.
TEST_F(CalInProgram, theStatusBarFollowsTheCalibrationOfTheActiveImage)
{
    BindStatusBar(frame);
    ASSERT_NE(CreateStatusBar(frame), nullptr);
    openImage();
    EXPECT_EQ(GetStatusText(6), "Image: none (pixels)  System: none");
    const LONG a = listed("Obj10", "um", 2, 2);
    ASSERT_EQ(VtSCalSelect("Obj10"), 0);
    EXPECT_EQ(GetStatusText(6), "Image: Obj10 (um)  System: none");
    ASSERT_EQ(VtSCalSetLong(a, 12, 0), 0);
    EXPECT_EQ(GetStatusText(6), "Image: Obj10 (um)  System: Obj10 (um)");
    ASSERT_EQ(VtSCalSelect("<none>"), 0);
    EXPECT_EQ(GetStatusText(6), "Image: none (pixels)  System: Obj10 (um)");
}

// The help topic query answers 28 into the caller's integer.
TEST_F(CalInProgram, helpTopicIs28)
{
    auto proc = tool<ToolClientProc>("Task1ClientProc");
    ASSERT_NE(proc, nullptr);
    int topic = 0;
    proc(nullptr, 0, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic));
    EXPECT_EQ(topic, 28);
}

} // namespace
} // namespace caltest
