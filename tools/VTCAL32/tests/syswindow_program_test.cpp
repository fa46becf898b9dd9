// The system reference calibration window in the program (its main frame
// and image windows in-process): the reference set in its list, the choice
// that makes the system calibration, and Apply as image windows come and
// go.
#include "calibration_in_program.h"

#include "corimg.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>

#include <string>

namespace caltest {
namespace {

constexpr const char* kSystemCaption = "システム基準較正(空間較正)";
constexpr int kSysList = 1933, kSysApply = 1935;
constexpr const char* kNoneItem = "<なし>";

class SystemWindowInProgram : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        ASSERT_EQ(VtSCalDestroyEx(-3), 0);
        ASSERT_EQ(VtSCalSetLong(-4, 31, 0), 0);
        // No saved placement: the window starts at its first place.
        SettingHandle* settings = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(settings, nullptr);
        SetSettingString("Calibration", "SysCalToolbarPos", "", settings);
        CloseSetting(settings);
    }

    void TearDown() override
    {
        if (HWND w = FindWindow(nullptr, kSystemCaption))
            DestroyWindow(w);
        vtsys::harness::pumpPending();
        VtSCalDestroyEx(-3);
        VtSCalSetLong(-4, 31, 0);
        closeTool();
    }

    // The window, opened from the menu.
    HWND open()
    {
        entry(nullptr, frame, 0, 0, 0, 103, nullptr);
        vtsys::harness::pumpPending();
        return FindWindow(nullptr, kSystemCaption);
    }

    HWND openImage()
    {
        const CORIMG image = CorImgCreate(64, 48, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        HWND view = OpenImageWindow(nullptr, image, "plain.tif", 0);
        EXPECT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        return view;
    }

    static void click(HWND dialog, int id)
    {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        vtsys::harness::pumpPending();
    }
};

// At start-up the window shows only when it was open at the last exit (a
// first start, with nothing stored, leaves the keys with the main window).
TEST_F(SystemWindowInProgram, startUpShowsTheWindowOnlyWhenItWasOpenAtTheLastExit)
{
    for (const int shownAtExit : {0, 1}) {
        SCOPED_TRACE(shownAtExit);
        SettingHandle* settings = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(settings, nullptr);
        SetSettingInt("Calibration", "SysCalToolbarShown", shownAtExit, settings);
        CloseSetting(settings);
        BroadcastToolEvent(frame, 1, TE_STARTUP_DONE, 0, 0);
        vtsys::harness::pumpPending();
        const HWND window = FindWindow(nullptr, kSystemCaption);
        EXPECT_EQ(window != nullptr, shownAtExit == 1);
        if (window)
            DestroyWindow(window);
        vtsys::harness::pumpPending();
    }
}

TEST_F(SystemWindowInProgram, systemWindowListsTheReferencesAndChoosingNoneClearsTheSystemCalibration)
{
    const HWND window = open();
    ASSERT_NE(window, nullptr);
    const HWND combo = GetDlgItem(window, kSysList);
    // An empty reference set: only "<なし>", and nothing to choose.
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 1);
    char text[128] = {};
    SendMessage(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, kNoneItem);
    EXPECT_FALSE(IsWindowEnabled(combo));

    // Two references, the second the system calibration: the list follows.
    const LONG a = VtSCalCreate();
    ASSERT_EQ(VtSCalSetName("Obj10"), 0);
    ASSERT_EQ(VtSCalSetLong(a, 30, 0), 0);
    const LONG b = VtSCalCreate();
    ASSERT_EQ(VtSCalSetName("Obj40"), 0);
    ASSERT_EQ(VtSCalSetLong(b, 12, 0), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_TRUE(IsWindowEnabled(combo));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);

    // Choosing the first reference makes it the system calibration;
    // choosing "<なし>" leaves none.
    auto choose = [&](int item) {
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        SendMessage(window, WM_COMMAND, MAKEWPARAM(kSysList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        LONG system = -1;
        EXPECT_EQ(VtSCalGetLong(0, 12, &system), 0);
        return system;
    };
    EXPECT_EQ(choose(1), a);
    EXPECT_EQ(choose(0), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(SystemWindowInProgram, systemWindowAppliesOnlyWithAnImageWindowAndRecordsTheApply)
{
    const HWND window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kSysApply)));
    // Without a saved placement the window sits at the main window's top
    // right corner.
    RECT main {}, own {};
    GetWindowRect(frame, &main);
    GetWindowRect(window, &own);
    EXPECT_EQ(own.right, main.right);
    EXPECT_EQ(own.top, main.top);

    const LONG a = VtSCalCreate();
    ASSERT_EQ(VtSCalSetName("Obj10"), 0);
    ASSERT_EQ(VtSCalSetUnit(4.0f, 4.0f), 0);
    ASSERT_EQ(VtSCalSetLong(a, 12, 0), 0);
    const HWND view = openImage();
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, kSysApply)));
    ResetStatementBuffer();
    click(window, kSysApply);
    EXPECT_NE(RecordedText().find("VtSCalSetLong(SCAL_SYSTEM_CAL, SCAL_APPLY, 0)"), std::string::npos)
        << RecordedText();
    LONG current = 0;
    ASSERT_EQ(VtSCalGetLong(0, 11, &current), 0);
    EXPECT_EQ(current, a);

    // The last image window closed: Apply goes off again.
    SendMessage(view, WM_CLOSE, 0, 0);
    closeImagesUnsaved();
    vtsys::harness::pumpPending();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kSysApply)));
}

} // namespace
} // namespace caltest
