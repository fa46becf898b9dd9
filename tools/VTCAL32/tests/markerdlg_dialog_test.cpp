// The calibration marker dialog in the program (its main frame and image
// windows in-process): the length's maximum, step and fitted value from
// the image width and the calibration, the kind switch, OK making the
// marker, and VtSCalShow(3) holding the macro until the dialog closes;
// the marker properties dialog: the line width it carries checked at
// Apply and OK, the font taken over and recorded, Apply then Cancel.
#include "markerdlg.h"
#include "markerentries.h"
#include "calibration_in_program.h"

#include "corimg.h"
#include "kspfx/host.h"
#include "ksovr50/graphovr.h"
#include "ksedit.h"
#include "ui/macromsg.h"
#include "vtmcall32_commands.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace caltest {
namespace {

class MarkerDialogInProgram : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        dialog = entries<vtcal::MarkerDialogEntries>("CalMarkerDialogEntries");
        ASSERT_NE(dialog, nullptr);
        marker = entries<vtcal::MarkerEntries>("CalMarkerEntries");
        ASSERT_NE(marker, nullptr);
        ASSERT_EQ(VtSCalDestroyEx(-3), 0);
    }
    void TearDown() override
    {
        if (HWND open = dialog ? dialog->window() : nullptr)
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
    // A w x 200 image at `unitsPerPixel` mm a pixel, the marker's style
    // and stored length set.
    static void image(int w, double unitsPerPixel, int style, float length)
    {
        ASSERT_GE(VtWsCreate(w, 200, 72, IMC_GRAY), 0);
        vtsys::harness::pumpPending();
        ASSERT_GT(VtSCalCreate(), 0);
        const auto px = static_cast<float>(1.0 / unitsPerPixel);
        ASSERT_EQ(VtSCalSetUnit(px, px), 0);
        ASSERT_EQ(VtSCalSetUnitName("mm"), 0);
        ASSERT_EQ(VtSCalSetLong(-1, 32, 0), 0);
        ASSERT_EQ(VtSCalSetLong(0, 13, style), 0);
        ASSERT_EQ(VtSCalSetSng(0, 66, length), 0);
    }
    static double edit(HWND d, UINT message)
    {
        double v = 0;
        SendMessage(GetDlgItem(d, vtcal::kMarkerLength), message, 0, reinterpret_cast<LPARAM>(&v));
        return v;
    }

    const vtcal::MarkerDialogEntries* dialog = nullptr;
    const vtcal::MarkerEntries* marker = nullptr;
};

TEST_F(MarkerDialogInProgram, theLengthFitsTheImage)
{
    struct Case {
        double unitsPerPixel;
        float stored;
        double max, step, length;
    };
    const Case cases[] = {
        {0.5, 1, 320, 1.0, 1},
        {0.004, 1, 2.56, 0.25, 1},
        {0.001, 0.5f, 0.64, 0.1, 0.5},
        {0.0001, 0.01f, 0.064, 0.001, 0.01},
        {0.5, 500, 320, 1.0, 100},
        // 640 pixels of 1/12800 mm: a maximum of 0.05.
        {1.0 / 12800, 1, 0.05, 0.001, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unitsPerPixel) + " " + std::to_string(c.stored));
        closeImagesUnsaved();
        ASSERT_NO_FATAL_FAILURE(image(640, c.unitsPerPixel, 4, c.stored));
        const HWND d = dialog->open(frame);
        ASSERT_NE(d, nullptr);
        EXPECT_NEAR(edit(d, KSM_GETMAX), c.max, c.max * 1e-6);
        EXPECT_NEAR(edit(d, KSM_GETSTEP), c.step, c.step * 1e-6);
        EXPECT_NEAR(edit(d, KSM_GETVALUE), c.length, c.length * 1e-6);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        vtsys::harness::pumpPending();
    }
}

// The kind switch moves the style by 4; a picture chooses within a kind.
// Style 3 has no place among the overlay pictures: its switch gives 7,
// which goes back to 3.
TEST_F(MarkerDialogInProgram, theKindSwitchKeepsThePlaceOfTheStyle)
{
    struct Case {
        int from, item, to;
    };
    const Case cases[] = {{0, 1, 4}, {5, 0, 1}, {2, 1, 6}, {4, 1, 4}, {3, 1, 7}, {7, 0, 3}};
    ASSERT_NO_FATAL_FAILURE(image(640, 0.5, 0, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from));
        ASSERT_EQ(VtSCalSetLong(0, 13, c.from), 0);
        const HWND d = dialog->open(frame);
        ASSERT_NE(d, nullptr);
        const HWND combo = GetDlgItem(d, vtcal::kMarkerKind);
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), c.from < 4 ? 0 : 1);
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(c.item), 0);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kMarkerKind, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(dialog->style(), c.to);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, vtcal::kMarkerColour)) != 0, c.to >= 4);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kMarkerPicture1, BN_CLICKED), 0);
        EXPECT_EQ(dialog->style(), c.to >= 4 ? 5 : 1);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        vtsys::harness::pumpPending();
    }
    // A stored style that is none of 0-7 (a macro stores any number): the
    // dialog starts with the first style, as a first start has it.
    for (const int stored : {8, -1}) {
        SCOPED_TRACE(stored);
        ASSERT_EQ(VtSCalSetLong(0, 13, stored), 0);
        const HWND d = dialog->open(frame);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(dialog->style(), 0);
        EXPECT_EQ(SendMessage(GetDlgItem(d, vtcal::kMarkerKind), CB_GETCURSEL, 0, 0), 0);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        vtsys::harness::pumpPending();
    }
}

// Presses Continue in the macro message window, when one shows.
bool g_paused = false;
LONG WINAPI continueMacroMessage(HWND, WPARAM, LONG, void*)
{
    const HWND message = GetMacroMessageWindow();
    g_paused = message != nullptr;
    if (message)
        SendMessage(message, WM_COMMAND, IDOK, 0);
    return 0;
}

// OK with an overlay style makes the marker and asks the user to adjust
// it (the macro pause ends with Continue); Delete takes it off again.
TEST_F(MarkerDialogInProgram, okMakesTheMarkerAndDeleteTakesItOff)
{
    ASSERT_NO_FATAL_FAILURE(image(640, 0.5, 4, 10));
    HWND d = dialog->open(frame);
    ASSERT_NE(d, nullptr);
    static UiThreadCall call {0, &continueMacroMessage};
    g_paused = false;
    PostMessage(frame, MSG_RUN_ON_UI_THREAD, 0, reinterpret_cast<LPARAM>(&call));
    SendMessage(d, WM_COMMAND, IDOK, 0);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(g_paused) << "the user was asked to adjust the marker";
    EXPECT_EQ(dialog->window(), nullptr);
    EXPECT_TRUE(marker->hasLines());
    d = dialog->open(frame);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, vtcal::kMarkerDelete)));
    SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kMarkerDelete, BN_CLICKED), 0);
    EXPECT_FALSE(marker->hasLines());
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, vtcal::kMarkerDelete)));
}

// A marker longer than the image is refused with a word, not silently.
TEST_F(MarkerDialogInProgram, aMarkerLongerThanTheImageIsSaid)
{
    ASSERT_NO_FATAL_FAILURE(image(640, 0.5, 4, 1));
    const HWND d = dialog->open(frame);
    ASSERT_NE(d, nullptr);
    // Within the width (320 mm), but the vertical bar of style 6 is 300
    // pixels on a 200-pixel high image.
    const double length = 150;
    SendMessage(GetDlgItem(d, vtcal::kMarkerLength), KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&length));
    SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kMarkerPicture2, BN_CLICKED), 0);
    ASSERT_EQ(dialog->style(), 6);
    vtsys::harness::clearShownMessageBoxes();
    SendMessage(d, WM_COMMAND, IDOK, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(dialog->window(), nullptr);
    EXPECT_FALSE(marker->hasLines());
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
}

// Whether the call posted before VtSCalShow(3) found a marker dialog to
// cancel while the command ran.
bool g_markerDialogWasThere = false;

LONG WINAPI cancelMarkerDialog(HWND, WPARAM, LONG, void*)
{
    const HWND d = FindWindow(nullptr, "空間較正のマーカー");
    g_markerDialogWasThere = g_markerDialogWasThere || d;
    if (d)
        PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    return d ? 1 : 0;
}

// The program in the test process runs without a screen: there VtSCalShow(3)
// makes no dialog for the macro to wait on, answers 0 and the macro goes
// on (that it holds the macro on a screen until the user closes the dialog
// is shown on Xvfb, markerhold_x11_test).
TEST_F(MarkerDialogInProgram, showThreeWithoutAScreenMakesNoDialogAndHoldsNothing)
{
    ASSERT_NO_FATAL_FAILURE(image(640, 0.5, 4, 1));
    g_markerDialogWasThere = false;
    static UiThreadCall call {0, &cancelMarkerDialog};
    PostMessage(frame, MSG_RUN_ON_UI_THREAD, 0, reinterpret_cast<LPARAM>(&call));
    EXPECT_EQ(VtSCalShow(3), 0);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(g_markerDialogWasThere);
    EXPECT_EQ(dialog->window(), nullptr);
    EXPECT_EQ(FindWindow(nullptr, "空間較正のマーカー"), nullptr);
}

// With the marker dialog already open (from the select dialog's button)
// VtSCalShow(3) makes no second one: the open one comes forward and the
// command answers 0 without holding the macro (it answered -8, the
// dialog "cannot be made", before).
TEST_F(MarkerDialogInProgram, showThreeWithTheDialogOpenBringsItForward)
{
    ASSERT_NO_FATAL_FAILURE(image(640, 0.5, 4, 1));
    const HWND open = dialog->open(frame);
    ASSERT_NE(open, nullptr);
    SetActiveWindow(frame);
    EXPECT_EQ(VtSCalShow(3), 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(dialog->window(), open);
    EXPECT_EQ(GetActiveWindow(), open);
    SendMessage(open, WM_COMMAND, IDCANCEL, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(dialog->window(), nullptr);
}

} // namespace
} // namespace caltest

namespace caltest {
namespace {

// The properties dialog over a marker of style 4 (a bar and its text).
class MarkerPropertiesInProgram : public MarkerDialogInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MarkerDialogInProgram::SetUp());
        ASSERT_NO_FATAL_FAILURE(image(640, 0.5, 4, 20));
        ASSERT_EQ(VtSCalSetLong(0, 10, 0x00FF00), 0);
        ASSERT_EQ(VtSCalSetLong(0, 18, 3), 0);
        ASSERT_EQ(marker->create(), 0);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
    }
    // Runs the dialog with `steps` as the user; whether OK closed it.
    bool run(std::function<void(HWND)> steps)
    {
        vtsys::harness::setDialogResponder([&](HWND d) { steps(d); });
        const bool ok = dialog->properties();
        vtsys::harness::setDialogResponder(nullptr);
        return ok;
    }
    static LONG value(int code)
    {
        LONG v = -1;
        EXPECT_EQ(VtSCalGetLong(0, code, &v), 0);
        return v;
    }
};

// A width typed that is not a number from 1 to 99 is said, put back, and
// the dialog stays open after OK as after Apply; a good width then closes
// it and is recorded.
TEST_F(MarkerPropertiesInProgram, aBadWidthKeepsTheDialogOpenAfterOkToo)
{
    struct Case {
        const char* typed;
        const char* said;
    };
    const Case cases[] = {
        {"0", "1 ～ 99 の数値を入力して下さい"},
        {"100", "1 ～ 99 の数値を入力して下さい"},
        {"4x", "1 ～ 99 の数値を (0-9) の数字で入力して下さい"},
    };
    std::vector<std::string> putBack;
    std::vector<bool> open;
    const bool ok = run([&](HWND d) {
        const HWND width = GetDlgItem(d, vtcal::kPropLineWidth);
        EXPECT_FALSE(IsWindowVisible(width)) << "the width is carried, not shown";
        for (const Case& c : cases)
            for (int button : {vtcal::kPropApply, IDOK}) {
                SetWindowText(width, c.typed);
                SendMessage(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                char text[16] = {};
                GetWindowText(width, text, sizeof text);
                putBack.emplace_back(text);
                open.push_back(IsWindow(d) && IsWindowVisible(d));
            }
        SetWindowText(width, "7");
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(ok);
    const auto& said = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(said.size(), 6u);
    for (size_t i = 0; i < said.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(said[i].text, cases[i / 2].said);
        EXPECT_EQ(putBack[i], "3");
        EXPECT_TRUE(open[i]);
    }
    EXPECT_EQ(value(18), 7);
    EXPECT_EQ(RecordedText(), "\tret = VtSCalSetLong(0, SCALSET_MARKER_LINE_WIDTH, 7)\n");
}

// Bold and the size chosen: taken over, saved and recorded after OK.
TEST_F(MarkerPropertiesInProgram, okTakesTheFontOverAndRecordsIt)
{
    const bool ok = run([](HWND d) {
        SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kPropBold, BN_CLICKED), 0);
        CheckDlgButton(d, vtcal::kPropBold, BST_CHECKED);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kPropBold, BN_CLICKED), 0);
        const HWND sizes = GetDlgItem(d, vtcal::kPropSize);
        SendMessage(sizes, CB_SETCURSEL, 13, 0); // 36
        SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kPropSize, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sizes));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(value(16), 36);
    EXPECT_EQ(value(17), 700);
    EXPECT_EQ(RecordedText(),
        "\tret = VtSCalSetLong(0, SCALSET_MARKER_FONT_SIZE, 36)\n"
        "\tret = VtSCalSetLong(0, SCALSET_MARKER_FONT_WEIGHT, 700)\n");
}

// Apply and then Cancel: the marker keeps the applied colour, the task's
// colour and the recording stay as they were.
TEST_F(MarkerPropertiesInProgram, applyThenCancelLeavesTheTaskAlone)
{
    vtsys::harness::setColorDialogResponder(
        [](const vtsys::harness::ShownColorDialog&, COLORREF& colour, std::array<COLORREF, 16>&) {
            colour = 0x0000FF;
            return true;
        });
    const bool ok = run([](HWND d) {
        SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kPropChangeColour, BN_CLICKED), 0);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(vtcal::kPropApply, BN_CLICKED), 0);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    vtsys::harness::setColorDialogResponder(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(value(10), 0x00FF00);
    EXPECT_EQ(RecordedText(), "");
    CkGraphOverlay* overlay = nullptr;
    void* pointer = nullptr;
    ASSERT_EQ(CorImgGetData(pfx::ActiveImage(frame), -866, &pointer), 0);
    overlay = static_cast<CkGraphOverlay*>(pointer);
    ASSERT_NE(overlay, nullptr);
    int red = 0;
    for (CkGraphObj* obj : overlay->GetObjList())
        if (obj->IsCategory(CAT_ORDINARY) && obj->GetPenColor() == 0x0000FF)
            ++red;
    EXPECT_EQ(red, 2) << "the bar and its text";
}

} // namespace
} // namespace caltest
