// VtWsOrient and VtWsRotate in template mode, inside the program's process:
// the Rotate dialog opened through the program's menu command for the
// tool's item 108 and preset with the command's values, the wait in the
// macro message window, and what the dialog's OK and Cancel make of it.
#include "rotation_fixture.h"

#include "ksedit.h"
#include "model/macroflags.h"
#include "model/menu.h"

#include <cmath>
#include <functional>
#include <limits>

namespace rottest {
namespace {

// Ties the menu entry registered in SetUp to the tool's item 108.
constexpr UINT kRotateCommand = 0x6C21;

// Puts the program into the state of a macro running in template mode, in which a command opens
// its dialog and waits for the user instead of working at once.
class RotationTemplate : public RotationTool {
protected:
    void SetUp() override
    {
        RotationTool::SetUp();
        MenuItemEntry item;
        item.module = "vtconv32.dll";
        item.text = "Rotate";
        item.number = 108;
        item.commandId = kRotateCommand;
        menuItemTable().entries.push_back(item);
        // The former value is kept, so that TearDown can put it back for the tests that follow.
        previousRunning = SetMacroRunningFlag(1);
        SetTemplateMode(1);
    }
    void TearDown() override
    {
        // The modes and the menu entry are undone while the tool is still loaded; the base class
        // unloads it.
        SetTemplateMode(0);
        SetMacroRunningFlag(previousRunning);
        menuItemTable().reset();
        RotationTool::TearDown();
    }

    // Runs the command; `during` runs once inside the wait (with the
    // dialog) and ends it.
    LRESULT commandWaiting(UINT number, std::initializer_list<LONG_PTR> values, std::function<void(HWND)> during)
    {
        // A timer callback has no argument for user data and its lambda cannot capture, so it
        // reaches the test through statics. They point at the parameters of this call, which means
        // that calls must not be nested.
        static std::function<void(HWND)>* pending;
        static const conv::RotationTestEntries* entries;
        static bool ran;
        pending = &during;
        entries = e;
        ran = false;
        // The command blocks in its own message loop, and this timer fires from within that loop.
        // It ends itself first, so that messages handled during the callback cannot start it
        // again.
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            if (ran)
                return;
            ran = true;
            const conv::RotationState* s = entries->state();
            (*pending)(s ? s->dialog : nullptr);
        });
        static HWND mainFrame;
        mainFrame = frame;
        // A way out if the callback leaves the wait standing, for example after a failed
        // assertion: after five seconds the value -1 is sent to the macro message window's owner,
        // and the test fails instead of hanging.
        const UINT_PTR guard = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            SendMessage(mainFrame, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
        });
        const LRESULT result = command(number, values);
        // Both timers must be gone before the next test, whose wait the guard would otherwise cut
        // short.
        KillTimer(nullptr, timer);
        KillTimer(nullptr, guard);
        // Still false when the command came back without waiting.
        EXPECT_TRUE(ran) << "the command waited in the macro message window";
        return result;
    }

    int previousRunning = 0;
};

TEST_F(RotationTemplate, RotateWaitsInTheDialogPresetWithItsValuesAndOkMakesTheRotation)
{
    openImage(12, 8, IMC_GRAY, [](int x, int y, int) { return 10 * x + y; });
    const HWND source = view;
    // The starting values are the opposite of what is expected, so that a callback that never ran
    // or a control that did not answer cannot pass the checks.
    double shown = std::numeric_limits<double>::quiet_NaN();
    bool keepChecked = true, waiting = false;
    // The dialog is read inside the wait, because OK destroys it. The angle 12.5 is exact as a
    // float, so it can be compared with the double without a tolerance.
    const LRESULT result = commandWaiting(23260, {single(12.5f), 0}, [&](HWND dialog) {
        ASSERT_NE(dialog, nullptr) << "the menu command opened the dialog";
        SendDlgItemMessage(dialog, 1051, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&shown));
        keepChecked = IsDlgButtonChecked(dialog, 1003) == BST_CHECKED;
        waiting = e->state()->macroWaiting;
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_DOUBLE_EQ(shown, 12.5);
    EXPECT_FALSE(keepChecked);
    EXPECT_TRUE(waiting);
    EXPECT_GE(result, 0) << "the new window's document id";
    EXPECT_EQ(e->state()->dialog, nullptr) << "the dialog closes";
    EXPECT_FALSE(e->state()->macroWaiting);
    EXPECT_NE(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0), reinterpret_cast<LRESULT>(source));
    const Picture p = readPicture(activeImage());
    // 12 * 0.976 + 8 * 0.216 is about 13.4 pixels.
    EXPECT_GT(p.width, 12) << "the size grows";
}

TEST_F(RotationTemplate, CancelInTheWaitMakesNothing)
{
    openImage(12, 8, IMC_GRAY, [](int x, int y, int) { return 10 * x + y; });
    const int before = imageCount();
    const LRESULT result = commandWaiting(23260, {single(30.0f), 1}, [&](HWND dialog) {
        ASSERT_NE(dialog, nullptr);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // Differs from the -7 of refused arguments, so a macro can tell a cancelled dialog from a
    // mistake.
    EXPECT_EQ(result, -1000) << "the user did not confirm";
    EXPECT_EQ(imageCount(), before);
}

TEST_F(RotationTemplate, OrientChecksTheRequestedButtonAndHidesTheGrid)
{
    openImage(2, 2, IMC_GRAY, [](int x, int y, int) { return 1 + x + 2 * y; });
    bool halfTurn = false, freeAngle = true;
    int preview = -1;
    // Code 6 is the half turn, whose button is 2348; 2345 is the button of the free angle.
    const LRESULT result = commandWaiting(23210, {6}, [&](HWND dialog) {
        ASSERT_NE(dialog, nullptr);
        halfTurn = IsDlgButtonChecked(dialog, 2348) == BST_CHECKED;
        freeAngle = IsDlgButtonChecked(dialog, 2345) == BST_CHECKED;
        preview = e->state()->preview;
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(halfTurn);
    EXPECT_FALSE(freeAngle);
    // The grid belongs to the free angle, so a fixed orientation opens with the preview off.
    EXPECT_EQ(preview, 0);
    EXPECT_GE(result, 0);
    const Picture p = readPicture(activeImage());
    // The rows 1 2 and 3 4 turned by 180 degrees read 4 3 and 2 1.
    EXPECT_EQ(std::vector<double>(p.samples.begin(), p.samples.end()), (std::vector<double> {4, 3, 2, 1}));
}

} // namespace
} // namespace rottest
