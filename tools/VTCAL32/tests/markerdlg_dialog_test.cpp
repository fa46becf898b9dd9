// The calibration marker dialog in the program (its main frame and image
// windows in-process): the length's maximum, step and fitted value from
// the image width and the calibration, the kind switch, OK making the
// marker, and VtSCalShow(3) holding the macro until the dialog closes.
#include "markerdlg.h"
#include "markerentries.h"
#include "tool_in_program.h"

#include "kspfx/host.h"
#include "ksedit.h"
#include "ui/macromsg.h"
#include "vtmcall32_commands.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <string>

namespace caltest {
namespace {

class MarkerDialogInProgram : public ToolInProgram {
protected:
    MarkerDialogInProgram()
        : ToolInProgram("VTCAL32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("Calibration"));
        auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry(nullptr, frame, 0, 0, 0, -1, nullptr), 0);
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
TEST_F(MarkerDialogInProgram, theKindSwitchKeepsThePlaceOfTheStyle)
{
    struct Case {
        int from, item, to;
    };
    const Case cases[] = {{0, 1, 4}, {5, 0, 1}, {2, 1, 6}, {4, 1, 4}};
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

// VtSCalShow(3) opens the dialog and holds the macro until it closes.
LONG WINAPI cancelMarkerDialog(HWND, WPARAM, LONG, void*)
{
    const HWND d = FindWindow(nullptr, "空間較正のマーカー");
    if (d)
        PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    return d ? 1 : 0;
}

TEST_F(MarkerDialogInProgram, showThreeHoldsTheMacroUntilTheDialogCloses)
{
    ASSERT_NO_FATAL_FAILURE(image(640, 0.5, 4, 1));
    static UiThreadCall call {0, &cancelMarkerDialog};
    PostMessage(frame, MSG_RUN_ON_UI_THREAD, 0, reinterpret_cast<LPARAM>(&call));
    EXPECT_EQ(VtSCalShow(3), 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(dialog->window(), nullptr);
    EXPECT_EQ(FindWindow(nullptr, "空間較正のマーカー"), nullptr);
}

} // namespace
} // namespace caltest
