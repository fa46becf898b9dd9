// The macro pause dialog: the flags word against the buttons shown, the
// default and the answer a time-out gives, driven headless on the
// harness's manual clock; the request a running macro sends, and the
// commands VtMacroPause and VtMacroStop from a macro run headless.
#include "ui/macro_pause.h"

#include "batch_run.h"
#include "frame_fixture.h"
#include "model/settings.h"
#include "requests/state.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace macro_pause {

namespace hx = vtsys::harness;

RECT childRect(HWND dialog, int id)
{
    RECT r {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool visible(HWND dialog, int id)
{
    return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
}

class MacroPauseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        hx::useManualClock(true);
        clearPlacement();
    }
    void TearDown() override
    {
        hx::setDialogResponder(nullptr);
        hx::useManualClock(false);
        clearPlacement();
        closeMainFrame(frame);
    }
    void clearPlacement()
    {
        HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, PREFERENCES_SECTION, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegDeleteValue(key, "MacroMsgWinPos");
            RegCloseKey(key);
        }
        if (root)
            RegCloseKey(root);
    }
    // Runs the dialog; `drive` acts on it as the user (or the clock) would.
    int run(uint32_t flags, int timeout, std::function<void(HWND)> drive)
    {
        hx::setDialogResponder([drive](HWND dialog) { drive(dialog); });
        CDlgMacroPause pause;
        pause.text = "Focus the sample.";
        pause.flags = flags;
        pause.timeout = timeout;
        return pause.DoModal(frame);
    }
    HWND frame = nullptr;
};

struct PauseCase {
    uint32_t flags;
    int timeout;
    std::vector<int> shown; // buttons visible
    int defaultButton;
    int afterTimeout;
};

class PauseTable : public MacroPauseTest, public ::testing::WithParamInterface<PauseCase> { };

// The dialog is still up a millisecond before its time-out, then ends
// with the default answer; the default button carries the default style.
TEST_P(PauseTable, ButtonsDefaultAndTheAnswerAfterTheTimeout)
{
    const PauseCase& c = GetParam();
    std::vector<int> shown;
    bool upBefore = false;
    bool upAfter = true;
    LRESULT defId = 0;
    const int result = run(c.flags, c.timeout, [&](HWND dialog) {
        for (int id : MacroPauseLayout::kButtons)
            if (visible(dialog, id))
                shown.push_back(id);
        defId = SendMessage(dialog, DM_GETDEFID, 0, 0);
        hx::advanceClock(static_cast<DWORD>(c.timeout - 1));
        hx::pumpPending();
        upBefore = IsWindowVisible(dialog) != FALSE;
        hx::advanceClock(1);
        hx::pumpPending();
        upAfter = IsWindowVisible(dialog) != FALSE;
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(LOWORD(defId), c.defaultButton);
    EXPECT_EQ(HIWORD(defId), DC_HASDEFID);
    EXPECT_TRUE(upBefore);
    EXPECT_FALSE(upAfter) << "the time-out ended it";
    EXPECT_EQ(result, c.afterTimeout);
}

INSTANTIATE_TEST_SUITE_P(Flags, PauseTable,
    ::testing::Values(PauseCase {0x10 | 0x800, 3000, {IDYES, IDNO}, IDNO, IDNO},
        PauseCase {0x10, 500, {IDYES, IDNO}, IDYES, IDYES},
        PauseCase {0x10 | 0x1000, 500, {IDYES, IDNO}, IDYES, IDYES}, // no third button
        PauseCase {0x20, 500, {IDOK, IDCANCEL}, IDOK, IDOK},
        PauseCase {0x20 | 0x800, 500, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        PauseCase {0x40, 500, {IDCANCEL, IDYES, IDNO}, IDYES, IDYES},
        PauseCase {0x40 | 0x800, 500, {IDCANCEL, IDYES, IDNO}, IDNO, IDNO},
        PauseCase {0x40 | 0x1000, 1000, {IDCANCEL, IDYES, IDNO}, IDCANCEL, IDCANCEL},
        PauseCase {0, 500, {IDC_PAUSE_CONTINUE}, IDC_PAUSE_CONTINUE, IDOK},
        PauseCase {0x30 | 0x800, 500, {IDC_PAUSE_CONTINUE}, IDC_PAUSE_CONTINUE, IDOK},
        PauseCase {0x70 | 0x400, 500, {IDC_PAUSE_CONTINUE}, IDC_PAUSE_CONTINUE, IDOK}));

// Without a time-out the dialog waits for the user however long the clock
// runs; each button ends it with its own answer (continue with 1).
TEST_F(MacroPauseTest, ButtonsAnswerAndNoTimeoutWaits)
{
    const struct {
        uint32_t flags;
        int button;
        int answer;
    } cases[] = {{0x10, IDYES, IDYES}, {0x10 | 0x800, IDYES, IDYES}, {0x10, IDNO, IDNO}, {0x20, IDOK, IDOK},
        {0x20, IDCANCEL, IDCANCEL}, {0x40 | 0x1000, IDNO, IDNO}, {0, IDC_PAUSE_CONTINUE, IDOK}};
    for (const auto& c : cases) {
        bool stillUp = false;
        const int result = run(c.flags, -1, [&](HWND dialog) {
            hx::advanceClock(3600 * 1000);
            hx::pumpPending();
            stillUp = IsWindowVisible(dialog) != FALSE;
            SendMessage(GetDlgItem(dialog, c.button), BM_CLICK, 0, 0);
        });
        EXPECT_TRUE(stillUp) << c.flags;
        EXPECT_EQ(result, c.answer) << c.flags << " " << c.button;
    }
}

// The two-button kinds stand on the continue button's row, one button
// width apart around its centre.
TEST_F(MacroPauseTest, PairsStandAroundTheContinueButton)
{
    for (const uint32_t flags : {0x10u, 0x20u}) {
        RECT c {}, first {}, second {};
        run(flags, -1, [&](HWND dialog) {
            c = childRect(dialog, IDC_PAUSE_CONTINUE);
            first = childRect(dialog, flags == 0x10 ? IDYES : IDOK);
            second = childRect(dialog, flags == 0x10 ? IDNO : IDCANCEL);
        });
        const int w = c.right - c.left;
        const int centre = (c.left + c.right) / 2;
        EXPECT_EQ(first.left, centre - w * 3 / 2) << flags;
        EXPECT_EQ(second.left, centre + w / 2) << flags;
        EXPECT_EQ(first.top, c.top) << flags;
        EXPECT_EQ(second.top, c.top) << flags;
        EXPECT_EQ(first.right - first.left, w);
    }
}

// The three icons show; any other icon value hides the picture and the
// text spans the dialog 8 pixels inside each edge.
TEST_F(MacroPauseTest, IconsAndTheTextWithoutOne)
{
    const struct {
        uint32_t flags;
        bool icon;
    } cases[] = {{0x100, true}, {0x200, true}, {0x400, true}, {0x300, false}, {0, false}, {0x700, false}};
    for (const auto& c : cases) {
        bool iconShown = false;
        RECT text {}, client {};
        run(c.flags, -1, [&](HWND dialog) {
            iconShown = visible(dialog, IDC_PAUSE_ICON);
            text = childRect(dialog, IDC_PAUSE_TEXT);
            GetClientRect(dialog, &client);
            EXPECT_EQ(
                GetDlgItem(dialog, IDC_PAUSE_TEXT) ? GetWindowTextLength(GetDlgItem(dialog, IDC_PAUSE_TEXT)) : 0, 17);
        });
        EXPECT_EQ(iconShown, c.icon) << c.flags;
        if (!c.icon) {
            EXPECT_EQ(text.left, client.left + 8) << c.flags;
            EXPECT_EQ(text.right, client.right - 8) << c.flags;
        }
    }
}

// A dialog the user moved reopens there after a button, not after a
// time-out.
TEST_F(MacroPauseTest, APositionIsKeptUnlessTheTimeoutEndedIt)
{
    auto place = [](HWND dialog) {
        RECT r {};
        GetWindowRect(dialog, &r);
        return POINT {r.left, r.top};
    };
    POINT first {};
    run(0x10, -1, [&](HWND dialog) {
        first = place(dialog);
        SetWindowPos(dialog, nullptr, first.x + 40, first.y + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SendMessage(GetDlgItem(dialog, IDYES), BM_CLICK, 0, 0);
    });
    POINT reopened {};
    run(0x10, 100, [&](HWND dialog) {
        reopened = place(dialog);
        SetWindowPos(dialog, nullptr, reopened.x + 100, reopened.y + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        hx::advanceClock(100);
        hx::pumpPending();
    });
    EXPECT_EQ(reopened.x, first.x + 40);
    EXPECT_EQ(reopened.y, first.y + 30);
    POINT third {};
    run(0x10, -1, [&](HWND dialog) { third = place(dialog); });
    EXPECT_EQ(third.x, reopened.x) << "the move before the time-out is not kept";
    EXPECT_EQ(third.y, reopened.y);
}

// ---- The request of a running macro --------------------------------------------------

LRESULT prompt(HWND frame, int32_t flags, int32_t timeout)
{
    MacroPromptRequest request {flags, "Pause", timeout};
    return SendMessage(frame, MSG_APP_REQUEST, REQ_MACRO_PROMPT, reinterpret_cast<LPARAM>(&request));
}

// The request answers 1 for OK and yes, 2 for cancel, 0 for no; 0x2000
// asks for no time-out, 0x4000 only while the tool flag is set.
TEST_F(MacroPauseTest, TheRequestMapsAnswersAndTimeouts)
{
    struct Case {
        int32_t flags;
        int32_t timeout;
        bool toolFlag;
        bool timed; // the dialog ends by itself once the time-out passed
        LRESULT answer;
    } cases[] = {
        {0x2 | 0x10 | 0x800, 20, false, true, 0},   // no
        {0x2 | 0x40 | 0x1000, 20, false, true, 2},  // cancel
        {0x2 | 0x10, 20, false, true, 1},           // yes
        {0x2 | 0x20, 20, false, true, 1},           // OK
        {0x2, 20, false, true, 1},                  // continue
        {0x2 | 0x10 | 0x2000, 20, false, false, 1}, // never times out
        {0x2 | 0x10 | 0x4000, 20, true, false, 1},  // not while a tool asks
        {0x2 | 0x10 | 0x800 | 0x4000, 20, false, true, 0},
    };
    for (const Case& c : cases) {
        SetToolFlag(c.toolFlag);
        bool up = false;
        hx::setDialogResponder([&](HWND dialog) {
            hx::advanceClock(static_cast<DWORD>(c.timeout));
            hx::pumpPending();
            up = IsWindowVisible(dialog) != FALSE;
            if (up)
                SendMessage(GetDlgItem(dialog, IDYES), BM_CLICK, 0, 0);
        });
        const LRESULT answer = prompt(frame, c.flags, c.timeout);
        EXPECT_EQ(up, !c.timed) << std::hex << c.flags;
        if (c.timed)
            EXPECT_EQ(answer, c.answer) << std::hex << c.flags;
        else
            EXPECT_EQ(answer, 1) << std::hex << c.flags;
    }
    SetToolFlag(false);
}

// Nobody at the screen outside a batch run: the pause lasts its time-out
// and then answers its default.
TEST_F(MacroPauseTest, WithoutAScreenThePauseLastsItsTimeout)
{
    hx::useManualClock(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(prompt(frame, 0x2 | 0x40 | 0x800, 150), 0); // no
    const auto waited
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 150);
    EXPECT_LT(waited, 5000);
}

TEST(MacroPromptAnswer, OfEachResult)
{
    EXPECT_EQ(MacroPromptAnswer(IDOK), 1);
    EXPECT_EQ(MacroPromptAnswer(IDYES), 1);
    EXPECT_EQ(MacroPromptAnswer(IDCANCEL), 2);
    EXPECT_EQ(MacroPromptAnswer(IDNO), 0);
}

// ---- From a macro run headless ----------------------------------------------------------

// A batch run has nobody at the screen: the pause answers at once with its
// default, however long its time-out, and says so on the error output.
TEST(MacroPauseMacro, ABatchPauseAnswersItsDefaultAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    const batch_run::Outcome o = batch_run::runMacro("PauseCalls",
        "Sub PauseCalls()\r\n"
        " Show \"yesno\", VtMacroPause(\"Go on?\", &H2 Or &H10 Or &H800, 3000)\r\n"
        " Show \"cancel\", VtMacroPause(\"Third\", &H2 Or &H40 Or &H1000, 600000)\r\n"
        " Show \"ok\", VtMacroPause(\"Plain\", &H2, 0)\r\n"
        " Show \"negative\", VtMacroPause(\"Never\", &H2 Or &H20 Or &H800, -5)\r\n"
        " Show \"stop\", VtMacroStop(\"Stopped here\", &H2 Or &H10)\r\n"
        "End Sub\r\n");
    const auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "yesno 0\ncancel 2\nok 1\nnegative 2\nstop 1\n") << o.err;
    EXPECT_LT(seconds, 60) << "the ten-minute pause did not block";
    EXPECT_EQ(batch_run::occurrences(o.err, "Macro Message: Go on? [No]"), 1u) << o.err;
    EXPECT_EQ(batch_run::occurrences(o.err, "Macro Message: Third [Cancel]"), 1u) << o.err;
    EXPECT_EQ(batch_run::occurrences(o.err, "Macro Message: Stopped here [Yes]"), 1u) << o.err;
}

// Arguments missing from the call are refused by the language before any
// pause is shown.
TEST(MacroPauseMacro, TooFewArgumentsAreAnError)
{
    const batch_run::Outcome o = batch_run::runMacro("PauseShort",
        "Sub PauseShort()\r\n"
        " Show \"short\", VtMacroPause(\"Go on?\")\r\n"
        "End Sub\r\n");
    EXPECT_NE(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(batch_run::occurrences(o.err, "Macro Message:"), 0u) << o.err;
}

} // namespace macro_pause
