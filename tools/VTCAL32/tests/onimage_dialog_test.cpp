// The on-image reference dialogs in the program (its main frame and image
// windows in-process), opened over an image window with a current
// calibration made by VtSCal commands: what OK sets and records for lines
// and points of known geometry, the geometry kept with the image, OK
// without a calibration, cancel from outside, the overlay event filter;
// then a calibration made through the dialogs measures a 45-degree line as
// Python's geometry says, and its recorded statements replayed headless
// make the same calibration.
#include "batch_run.h"
#include "marker.h"
#include "onimagedlg.h"
#include "calibration_in_program.h"

#include "calhandle.h"
#include "corimg.h"
#include "kspfx/host.h"
#include "ksovr50/graphovr.h"
#include "ksedit.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace caltest {
namespace {

using vtcal::OnImageKind;

class OnImageInProgram : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        dialogs = entries<vtcal::OnImageEntries>("CalOnImageEntries");
        ASSERT_NE(dialogs, nullptr);
        ASSERT_EQ(VtSCalDestroyEx(-3), 0);
    }
    void TearDown() override
    {
        if (HWND open = dialogs ? dialogs->window() : nullptr)
            SendMessage(open, WM_COMMAND, IDCANCEL, 0);
        vtsys::harness::pumpPending();
        VtSCalDestroyEx(-3);
        // The tool stays loaded between tests: its marker settings back to
        // what a first start has.
        VtSCalSetLong(0, 10, 0x00FF00);
        VtSCalSetLong(0, 13, 0);
        VtSCalSetLong(0, 16, 20);
        VtSCalSetLong(0, 17, 400);
        VtSCalSetLong(0, 18, 1);
        VtSCalSetStr(0, 103, "Arial");
        VtSCalSetSng(0, 66, 1.0f);
        closeTool();
    }

    // A new 400 x 300 image, active, with a calibration of px, py pixels
    // per micrometre attached (none when px is 0); the calibration.
    static LONG calibratedImage(double px, double py)
    {
        EXPECT_GE(VtWsCreate(400, 300, 72, IMC_GRAY), 0);
        vtsys::harness::pumpPending();
        if (px <= 0)
            return 0;
        const LONG cal = VtSCalCreate();
        EXPECT_GT(cal, 0);
        EXPECT_EQ(VtSCalSetUnitName("um"), 0);
        EXPECT_EQ(VtSCalSetUnit(static_cast<float>(px), static_cast<float>(py)), 0);
        EXPECT_EQ(VtSCalSetLong(-1, 32, 0), 0);
        return cal;
    }
    static double attr(LONG cal, int code, int axis = 0) { return OpxCalSpatialValue(vtcal::toOpx(cal), code, axis); }

    // Opens the dialog of `kind`, puts its object at the line (a point at
    // its first end) and presses OK; what was recorded.
    std::string okWith(OnImageKind kind, int x1, int y1, int x2, int y2, double known = 10.0)
    {
        const HWND d = dialogs->open(frame, static_cast<int>(kind));
        EXPECT_NE(d, nullptr);
        if (!d)
            return {};
        EXPECT_TRUE(dialogs->place(x1, y1, x2, y2));
        if (kind == OnImageKind::Scale || kind == OnImageKind::WizardLine)
            SendMessage(GetDlgItem(d, vtcal::kOnImageKnownLength), KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&known));
        ResetStatementBuffer();
        SendMessage(d, WM_COMMAND, IDOK, 0);
        vtsys::harness::pumpPending();
        return RecordedText();
    }

    const vtcal::OnImageEntries* dialogs = nullptr;
};

TEST_F(OnImageInProgram, okSetsWhatTheLineGivesAndRecordsIt)
{
    struct Case {
        const char* name;
        OnImageKind kind;
        double px, py;
        int x1, y1, x2, y2;
        double known;
        double x, y, angle, ox, oy; // expected after OK
        const char* recorded;       // "" nothing
    };
    const Case cases[] = {
        {"100-px horizontal line of 10", OnImageKind::Scale, 1, 1, 10, 20, 110, 20, 10, 10, 10, 0, 0, 0,
            "VtSCalSetUnit(10.000000, 10.000000)"},
        // The scale keeps X / Y = 2.
        {"vertical line, px = 2 py", OnImageKind::Scale, 2, 1, 50, 50, 50, 150, 10, 20, 10, 0, 0, 0,
            "VtSCalSetUnit(20.000000, 10.000000)"},
        {"degenerate scale line", OnImageKind::Scale, 3, 4, 60, 60, 60, 60, 10, 3, 4, 0, 0, 0, ""},
        {"square's diagonal", OnImageKind::Aspect, 10, 4, 0, 0, 100, 100, 0, 10, 10, 0, 0, 0,
            "VtSCalSetAspect(1.000000)"},
        {"aspect from a flat line", OnImageKind::Aspect, 10, 4, 0, 50, 100, 50, 0, 10, 4, 0, 0, 0, ""},
        {"aspect from an upright line", OnImageKind::Aspect, 10, 4, 50, 0, 50, 100, 0, 10, 4, 0, 0, 0, ""},
        {"angle, left to right", OnImageKind::Angle, 1, 1, 0, 50, 100, 50, 0, 1, 1, 90, 0, 0,
            "VtSCalSetAngle(90.000000)"},
        {"angle, right to left", OnImageKind::Angle, 1, 1, 100, 50, 0, 50, 0, 1, 1, 90, 0, 0,
            "VtSCalSetAngle(90.000000)"},
        {"angle, down the diagonal", OnImageKind::Angle, 1, 1, 0, 0, 100, 100, 0, 1, 1, 135, 0, 0,
            "VtSCalSetAngle(135.000000)"},
        {"angle, upright", OnImageKind::Angle, 1, 1, 20, 10, 20, 110, 0, 1, 1, 0, 0, 0, "VtSCalSetAngle(0.000000)"},
        {"origin", OnImageKind::Origin, 1, 1, 30, 40, 30, 40, 0, 1, 1, 0, 30, 40, "VtSCalSetOrigin(30.0, 40.0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeImagesUnsaved();
        const LONG cal = calibratedImage(c.px, c.py);
        const std::string recorded = okWith(c.kind, c.x1, c.y1, c.x2, c.y2, c.known);
        EXPECT_EQ(dialogs->window(), nullptr) << "the dialog closed";
        EXPECT_NEAR(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), c.x, 1e-9);
        EXPECT_NEAR(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1), c.y, 1e-9);
        EXPECT_NEAR(attr(cal, OPXCAL_SP_ANGLE), c.angle, 1e-9);
        EXPECT_NEAR(attr(cal, OPXCAL_SP_ORIGIN, 0), c.ox, 1e-9);
        EXPECT_NEAR(attr(cal, OPXCAL_SP_ORIGIN, 1), c.oy, 1e-9);
        if (*c.recorded)
            EXPECT_EQ(recorded, std::string("\tret = ") + c.recorded + "\n");
        else
            EXPECT_EQ(recorded, "");
    }
}

// The image keeps the last line of each dialog: the scale dialog starts
// with its default line, the angle dialog again with its last line, the
// scale dialog after the aspect dialog with the aspect's line (both keep
// it under one tag), a stored line ordered as a rectangle; the known
// length comes back too.
TEST_F(OnImageInProgram, theNextDialogStartsWhereTheLastLeftOff)
{
    const LONG cal = calibratedImage(1, 1);
    const int32_t image = pfx::ActiveImage(frame);
    ASSERT_GE(image, 0);
    auto start = [&](OnImageKind kind) {
        int at[4] = {-1, -1, -1, -1};
        const HWND d = dialogs->open(frame, static_cast<int>(kind));
        EXPECT_NE(d, nullptr);
        EXPECT_TRUE(dialogs->where(at));
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        vtsys::harness::pumpPending();
        return std::to_string(at[0]) + "," + std::to_string(at[1]) + "-" + std::to_string(at[2]) + ","
            + std::to_string(at[3]);
    };
    EXPECT_EQ(start(OnImageKind::Scale), "10,20-110,20");
    okWith(OnImageKind::Angle, 40, 30, 80, 90);
    EXPECT_EQ(start(OnImageKind::Angle), "40,30-80,90");
    okWith(OnImageKind::Aspect, 20, 25, 120, 75);
    EXPECT_EQ(start(OnImageKind::Scale), "20,25-120,75");
    const int32_t stored[4] = {300, 50, 100, 200};
    ASSERT_EQ(CorImgSetData(image, stored, sizeof stored, vtcal::kTagScaleLine), 0);
    EXPECT_EQ(start(OnImageKind::Scale), "100,50-300,200");
    okWith(OnImageKind::Scale, 0, 0, 100, 0, 2.5);
    double known = 0;
    const HWND d = dialogs->open(frame, static_cast<int>(OnImageKind::Scale));
    ASSERT_NE(d, nullptr);
    SendMessage(GetDlgItem(d, vtcal::kOnImageKnownLength), KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&known));
    EXPECT_DOUBLE_EQ(known, 2.5);
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    vtsys::harness::pumpPending();
    EXPECT_NEAR(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 40.0, 1e-9);
}

// OK on an image without a calibration says so and keeps the dialog open
// when the user does not want one made; with Yes a calibration is made,
// attached and set, each step recorded.  Cancel changes nothing.
TEST_F(OnImageInProgram, okWithoutACalibrationSaysSoAndOffersOne)
{
    calibratedImage(0, 0);
    const HWND d = dialogs->open(frame, static_cast<int>(OnImageKind::Scale));
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(dialogs->place(0, 0, 100, 0));
    int answer = IDNO;
    vtsys::harness::clearShownMessageBoxes();
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox&) { return answer; });
    ResetStatementBuffer();
    SendMessage(d, WM_COMMAND, IDOK, 0);
    vtsys::harness::pumpPending();
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find("空間較正がありません"), std::string::npos);
    EXPECT_EQ(dialogs->window(), d) << "the dialog stays open";
    EXPECT_EQ(RecordedText(), "");
    LONG current = -1;
    ASSERT_EQ(VtSCalGetLong(0, 11, &current), 0);
    EXPECT_EQ(current, 0);

    answer = IDYES;
    SendMessage(d, WM_COMMAND, IDOK, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(dialogs->window(), nullptr);
    ASSERT_EQ(VtSCalGetLong(0, 11, &current), 0);
    ASSERT_GT(current, 0);
    EXPECT_EQ(OpxCalGetSpatial(pfx::ActiveImage(frame)), vtcal::toOpx(current));
    EXPECT_NEAR(attr(current, OPXCAL_SP_PIXELS_PER_UNIT, 0), 10.0, 1e-9);
    EXPECT_EQ(RecordedText(),
        "\tret = VtSCalCreate()\n\tret = VtSCalSetLong(-1, 32, 0)\n\tret = VtSCalSetUnit(10.000000, 10.000000)\n");
    vtsys::harness::setMessageBoxResponder(nullptr);
}

// A known length of 0 is refused with a word and the dialog stays.
TEST_F(OnImageInProgram, aKnownLengthOfZeroIsRefused)
{
    const LONG cal = calibratedImage(1, 1);
    vtsys::harness::clearShownMessageBoxes();
    okWith(OnImageKind::Scale, 0, 0, 100, 0, 0.0);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(dialogs->window(), nullptr);
    EXPECT_DOUBLE_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 1.0);
}

// Another image window activated: the dialog over the first one closes
// as with Cancel, keeping its line; the image window's own deactivation
// only.
TEST_F(OnImageInProgram, anotherImageActivatedCancelsTheDialog)
{
    const LONG cal = calibratedImage(1, 1);
    const int32_t first = pfx::ActiveImage(frame);
    ASSERT_NE(dialogs->open(frame, static_cast<int>(OnImageKind::Angle)), nullptr);
    ASSERT_TRUE(dialogs->place(5, 6, 70, 80));
    ASSERT_GE(VtWsCreate(64, 64, 72, IMC_GRAY), 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(dialogs->window(), nullptr);
    int32_t kept[4] = {};
    ASSERT_EQ(CorImgGetData(first, vtcal::kTagAngleLine, kept), 0);
    EXPECT_EQ(kept[0], 5);
    EXPECT_EQ(kept[3], 80);
    EXPECT_DOUBLE_EQ(attr(cal, OPXCAL_SP_ANGLE), 0.0);
}

// The image under an open dialog is not closed while the dialog works on
// it (the user is told); when the program closes it all the same, the
// dialog goes first, its object with it.
TEST_F(OnImageInProgram, theImageUnderTheDialogClosesOnlyAfterIt)
{
    calibratedImage(1, 1);
    auto proc = tool<ToolClientProc>("Task1ClientProc");
    ASSERT_NE(proc, nullptr);
    for (OnImageKind kind : {OnImageKind::Scale, OnImageKind::Origin}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_NE(dialogs->open(frame, static_cast<int>(kind)), nullptr);
        vtsys::harness::clearShownMessageBoxes();
        closeImagesUnsaved();
        vtsys::harness::pumpPending();
        EXPECT_EQ(GetImageWindowCount(), 1);
        EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
        ASSERT_NE(dialogs->window(), nullptr);
        proc(pfx::ActiveWindow(frame), 0, 1, TE_IMAGE_CLOSED, 0, 0);
        vtsys::harness::pumpPending();
        EXPECT_EQ(dialogs->window(), nullptr);
    }
}

// The overlay filter: events of other overlays are not taken; the main
// scale dialog takes only selection, creation and moves of its object;
// the others any event of their object; the marker overlay's selection and
// move events are taken whatever object they concern.
TEST_F(OnImageInProgram, theOverlayFilterTakesTheDialogsEvents)
{
    calibratedImage(1, 1);
    struct Case {
        OnImageKind kind;
        int code;
        bool own, marker;
        int answer;
    };
    const Case cases[] = {
        {OnImageKind::Scale, 205, true, false, 0},
        {OnImageKind::Scale, 205, true, true, 1},
        {OnImageKind::Scale, 209, true, true, 0},
        {OnImageKind::Scale, 209, false, true, 0},
        {OnImageKind::Angle, 209, true, true, 1},
        {OnImageKind::Angle, 209, false, true, 0},
        {OnImageKind::Angle, 101, false, true, 1},
        {OnImageKind::Origin, 203, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " code " + std::to_string(c.code));
        const HWND d = dialogs->open(frame, static_cast<int>(c.kind));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(dialogs->filter(c.code, c.own, c.marker), c.answer);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        vtsys::harness::pumpPending();
    }
}

// The on-image colour changed while a dialog is open: its line takes it.
TEST_F(OnImageInProgram, theLineTakesTheOnImageColour)
{
    calibratedImage(1, 1);
    ASSERT_NE(dialogs->open(frame, static_cast<int>(OnImageKind::Angle)), nullptr);
    ASSERT_EQ(VtSCalSetLong(0, 10, 0x0000FF), 0);
    void* pointer = nullptr;
    ASSERT_EQ(CorImgGetData(pfx::ActiveImage(frame), -866, &pointer), 0);
    auto* overlay = static_cast<CkGraphOverlay*>(pointer);
    ASSERT_NE(overlay, nullptr);
    int lines = 0;
    for (CkGraphObj* obj : overlay->GetObjList())
        if (obj->IsCategory(CAT_ORDINARY) && obj->GetShape() == 2) {
            ++lines;
            EXPECT_EQ(obj->GetPenColor(), 0x0000FFu);
        }
    EXPECT_EQ(lines, 1);
}

// The wizard's line is only measured: its pixel length and known length
// are handed over, the calibration is left alone.
TEST_F(OnImageInProgram, theWizardsLineIsMeasuredOnly)
{
    const LONG cal = calibratedImage(2, 1);
    const std::string recorded = okWith(OnImageKind::WizardLine, 10, 10, 40, 50, 5.0);
    double pixels = 0, known = 0;
    ASSERT_TRUE(dialogs->wizardLine(&pixels, &known));
    EXPECT_DOUBLE_EQ(pixels, 50.0);
    EXPECT_DOUBLE_EQ(known, 5.0);
    EXPECT_FALSE(dialogs->wizardLine(&pixels, &known)) << "taken once";
    EXPECT_EQ(recorded, "");
    EXPECT_DOUBLE_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 2.0);
}

// x 0.5 and y 1.0 um per pixel made through the scale and the aspect
// dialogs: a 45-degree line of 100 pixels measures what Python's geometry
// says, in the program and after the recorded statements are replayed
// headless by a BASIC macro.
TEST_F(OnImageInProgram, aCalibrationMadeOnTheImageMeasuresAndReplays)
{
    const LONG cal = calibratedImage(1, 1);
    std::string recorded = okWith(OnImageKind::Scale, 0, 10, 100, 10, 50.0);
    recorded += okWith(OnImageKind::Aspect, 0, 0, 200, 100);
    ASSERT_DOUBLE_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 2.0);
    ASSERT_DOUBLE_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1), 1.0);
    // An angle and an origin too: a length depends on neither.
    recorded += okWith(OnImageKind::Angle, 10, 10, 110, 110);
    recorded += okWith(OnImageKind::Origin, 30, 40, 30, 40);
    ASSERT_NEAR(attr(cal, OPXCAL_SP_ANGLE), 135.0, 1e-9);

    int status = 0;
    const std::string oracle = batch_run::capture(
        "/usr/bin/python3 -c 'import math; d = 100 / math.sqrt(2); print(repr(math.hypot(d * 0.5, d)))'", status);
    ASSERT_EQ(status, 0);
    const double expected = std::strtod(oracle.c_str(), nullptr);
    ASSERT_NEAR(expected, 79.06, 0.005);
    // The line given 10^6 times longer, so that its ends are whole pixels.
    LONG p[4] = {0, 0, 70710678, 70710678};
    double d[4] = {};
    ASSERT_EQ(VtSCalCalibValues(-1, 2, p, d), 0);
    EXPECT_NEAR(std::hypot(d[2] - d[0], d[3] - d[1]) / 1e6, expected, 1e-6);

    const batch_run::Outcome o = batch_run::runMacro("Replay",
        "Sub Replay()\r\n Dim doc As Long, h As Long, r As Long, p(3) As Long, d(3) As Double, v As Single\r\n"
        " doc = VtWsCreate(400, 300, 72, IMC_GRAY)\r\n h = VtSCalCreate()\r\n r = VtSCalSetLong(-1, 32, 0)\r\n"
            + batch_run::macroLines(recorded)
            + " r = VtSCalGetSng(-1, 60, v)\r\n Print \"x \" & CStr(v)\r\n"
              " r = VtSCalGetSng(-1, 61, v)\r\n Print \"y \" & CStr(v)\r\n"
              " r = VtSCalGetSng(-1, 62, v)\r\n Print \"ox \" & CStr(v)\r\n"
              " r = VtSCalGetSng(-1, 63, v)\r\n Print \"oy \" & CStr(v)\r\n"
              " r = VtSCalGetSng(-1, 64, v)\r\n Print \"angle \" & CStr(v)\r\n"
              " p(2) = 70710678: p(3) = 70710678\r\n r = VtSCalCalibValues(-1, 2, p(0), d(0))\r\n"
              " Print \"length \" & CStr(Sqr((d(2) - d(0)) ^ 2 + (d(3) - d(1)) ^ 2) / 1000000#)\r\n"
              "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(batch_run::shown(o.out, "x"), 2) << o.out;
    EXPECT_EQ(batch_run::shown(o.out, "y"), 1) << o.out;
    EXPECT_EQ(batch_run::shown(o.out, "ox"), 30) << o.out;
    EXPECT_EQ(batch_run::shown(o.out, "oy"), 40) << o.out;
    EXPECT_EQ(batch_run::shown(o.out, "angle"), 135) << o.out;
    const size_t at = o.out.find("length ");
    ASSERT_NE(at, std::string::npos) << o.out;
    EXPECT_NEAR(std::strtod(o.out.c_str() + at + 7, nullptr), expected, 1e-4) << o.out;
}

} // namespace
} // namespace caltest

namespace caltest {
namespace {

// The scale dialog's zoom button shows the local zoom window, at 4 times
// with its cross the first time, and hides it again.
TEST_F(OnImageInProgram, theZoomButtonShowsTheLocalZoom)
{
    calibratedImage(1, 1);
    const HWND d = dialogs->open(frame, static_cast<int>(OnImageKind::Scale));
    ASSERT_NE(d, nullptr);
    const HWND button = GetDlgItem(d, vtcal::kOnImageZoom);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    auto get = [](int code) {
        int16_t v = -1;
        const LONG rc = VtLocZoomGet(code, &v);
        return rc == 0 ? static_cast<int>(v) : static_cast<int>(rc) * 1000;
    };
    SendMessage(button, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kOnImageZoom, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    vtsys::harness::pumpPending();
    EXPECT_EQ(get(102), 1);
    EXPECT_EQ(get(100), 400);
    EXPECT_EQ(get(101), 1);
    SendMessage(button, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kOnImageZoom, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    vtsys::harness::pumpPending();
    EXPECT_EQ(get(102), 0);
}

} // namespace
} // namespace caltest

namespace caltest {
namespace {

// The line selected with a click and its end dragged with the mouse over
// the image window: the end follows the mouse, the other stays.
TEST_F(OnImageInProgram, theLinesEndFollowsTheMouse)
{
    calibratedImage(1, 1);
    const HWND d = dialogs->open(frame, static_cast<int>(OnImageKind::Scale));
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(dialogs->place(40, 60, 240, 60));
    const HWND view = pfx::ActiveWindow(frame);
    ASSERT_NE(view, nullptr);
    // The image shown whole, unscrolled, at the window's zoom.
    const int zoom = pfx::WindowZoomPercent(frame, view);
    ASSERT_GT(zoom, 0);
    const POINT client[2] = {{240 * zoom / 100, 60 * zoom / 100}, {140 * zoom / 100, 60 * zoom / 100}};
    // A click on the line selects it and shows its handles.
    vtsys::harness::click(view, client[1].x, client[1].y);
    vtsys::harness::pumpPending();
    vtsys::harness::mouseMove(view, client[0].x, client[0].y);
    vtsys::harness::mouseDown(view, client[0].x, client[0].y);
    vtsys::harness::mouseMove(view, (client[0].x + client[1].x) / 2, client[0].y, MK_LBUTTON);
    vtsys::harness::mouseMove(view, client[1].x, client[1].y, MK_LBUTTON);
    vtsys::harness::mouseUp(view, client[1].x, client[1].y);
    vtsys::harness::pumpPending();
    int at[4] = {};
    ASSERT_TRUE(dialogs->where(at));
    EXPECT_EQ(at[0], 40);
    EXPECT_EQ(at[2], 140);
    EXPECT_EQ(at[3], 60);
}

// What a tool client of the test hears of the marker overlay's
// notifications, each handed on to the task as the program hands it: the
// code and the task's answer.
struct Heard {
    UINT code;
    int answer;
};
struct Listener {
    const vtcal::OnImageEntries* dialogs = nullptr;
    std::vector<Heard> heard;
};
Listener& listener()
{
    static Listener one;
    return one;
}
int WINAPI listen(HWND window, int, int, UINT event, WPARAM, LPARAM lParam)
{
    if (event != WM_NOTIFY || !lParam)
        return 0;
    const auto* record = reinterpret_cast<const OverlayNotify*>(lParam);
    if (record->pOverlay && record->pOverlay->IsOvrKindOf(vtcal::kMarkerOverlayKind) && record->pObj)
        listener().heard.push_back({record->hdr.code, listener().dialogs->notify(window, record)});
    return 0;
}
int answerTo(UINT code)
{
    for (const Heard& h : listener().heard)
        if (h.code == code)
            return h.answer;
    return -2; // not heard
}

// The line selected, its end dragged and the Delete key pressed over the
// image window, and its colour changed: every notification reaches the
// task; with the spatial calibration dialog open the dialog's filter
// answers (the scale dialog takes only selection and moves of its line, the
// others every event of theirs); without it the answer is 1.  The line
// cannot be deleted, neither by the Delete key sent to the window nor by
// the key typed with the window in the focus, and a double click on it
// opens no properties: it is neither deletable nor edited in a property
// sheet, only moved and resized.
TEST_F(OnImageInProgram, theOverlaysNotificationsReachTheFilter)
{
    calibratedImage(1, 1);
    ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &listen};
    const auto slot = static_cast<int>(pfx::Request(frame, REQ_REGISTER_CLIENT, &registration));
    ASSERT_GE(slot, 0);
    listener().dialogs = dialogs;
    struct Case {
        OnImageKind kind;
        bool spatialOpen;
        int colourAnswer; // the answer to the line's new pen colour (209)
    };
    const Case cases[] = {
        {OnImageKind::Scale, false, 1},
        {OnImageKind::Scale, true, 0},
        {OnImageKind::Angle, true, 1},
        {OnImageKind::Aspect, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + (c.spatialOpen ? " spatial open" : " alone"));
        ASSERT_EQ(VtSCalShow(c.spatialOpen ? 1 : 0), 0);
        vtsys::harness::pumpPending();
        const HWND d = dialogs->open(frame, static_cast<int>(c.kind));
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(dialogs->place(40, 60, 240, 60));
        const HWND view = pfx::ActiveWindow(frame);
        ASSERT_NE(view, nullptr);
        const int zoom = pfx::WindowZoomPercent(frame, view);
        ASSERT_GT(zoom, 0);
        const POINT end {240 * zoom / 100, 60 * zoom / 100}, middle {140 * zoom / 100, 60 * zoom / 100};
        listener().heard.clear();
        vtsys::harness::click(view, middle.x, middle.y);
        vtsys::harness::mouseMove(view, end.x, end.y);
        vtsys::harness::mouseDown(view, end.x, end.y);
        vtsys::harness::mouseMove(view, middle.x, middle.y, MK_LBUTTON);
        vtsys::harness::mouseUp(view, middle.x, middle.y);
        SendMessage(view, WM_KEYDOWN, VK_DELETE, 0);
        SendMessage(view, WM_KEYUP, VK_DELETE, 0);
        SetFocus(view);
        vtsys::harness::keyDown(VK_DELETE);
        vtsys::harness::keyUp(VK_DELETE);
        vtsys::harness::clearShownDialogs();
        vtsys::harness::doubleClick(view, middle.x, middle.y);
        VtSCalSetLong(0, 10, 0x0000FF);
        vtsys::harness::pumpPending();
        EXPECT_TRUE(vtsys::harness::shownDialogs().empty());
        void* pointer = nullptr;
        ASSERT_EQ(CorImgGetData(pfx::ActiveImage(frame), vtcal::kTagMarker, &pointer), 0);
        int lines = 0;
        for (CkGraphObj* obj : static_cast<CkGraphOverlay*>(pointer)->GetObjList())
            if (obj->IsCategory(CAT_ORDINARY)) {
                ++lines;
                EXPECT_FALSE(obj->IsStyle(GOS_DELETABLE));
                EXPECT_FALSE(obj->IsStyle(GOS_EDITPROPS));
                EXPECT_TRUE(obj->IsStyle(GOS_MOVABLE | GOS_RESIZABLE));
            }
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(answerTo(OVN_SELECTED), 1);
        EXPECT_EQ(answerTo(OVN_HANDLEMOVING), 1);
        EXPECT_EQ(answerTo(OVN_HANDLEMOVED), 1);
        EXPECT_EQ(answerTo(OVN_PENCOLOR), c.colourAnswer);
        EXPECT_EQ(answerTo(OVN_REMOVED), -2);
        int at[4] = {};
        ASSERT_TRUE(dialogs->where(at));
        EXPECT_EQ(at[0], 40);
        EXPECT_EQ(at[2], 140);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        VtSCalSetLong(0, 10, 0x00FF00);
        vtsys::harness::pumpPending();
    }
    VtSCalShow(0);
    pfx::Request(frame, REQ_UNREGISTER_CLIENT, slot);
    listener().heard.clear();
}

// With the spatial calibration dialog open, the marker of the image window
// activated takes the overlay tools' input; the window deactivated, it
// does not.
TEST_F(OnImageInProgram, theMarkerFollowsTheActiveWindow)
{
    calibratedImage(1, 1);
    const int32_t first = pfx::ActiveImage(frame);
    const HWND firstView = pfx::ActiveWindow(frame);
    ASSERT_EQ(VtSCalShow(1), 0);
    // The on-image dialog leaves the image its marker, inactive.
    const HWND d = dialogs->open(frame, static_cast<int>(OnImageKind::Scale));
    ASSERT_NE(d, nullptr);
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    vtsys::harness::pumpPending();
    void* pointer = nullptr;
    ASSERT_EQ(CorImgGetData(first, vtcal::kTagMarker, &pointer), 0);
    auto* marker = static_cast<CkGraphOverlay*>(pointer);
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->IsActiveView());
    ASSERT_GE(VtWsCreate(64, 64, 72, IMC_GRAY), 0);
    vtsys::harness::pumpPending();
    const HWND secondView = pfx::ActiveWindow(frame);
    ASSERT_NE(secondView, firstView);
    const auto activate = [](HWND view) {
        const HWND child = GetParent(view);
        SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        vtsys::harness::pumpPending();
    };
    activate(firstView);
    EXPECT_TRUE(marker->IsActiveView());
    activate(secondView);
    EXPECT_FALSE(marker->IsActiveView());
    activate(firstView);
    EXPECT_TRUE(marker->IsActiveView());
    VtSCalShow(0);
}

} // namespace
} // namespace caltest
