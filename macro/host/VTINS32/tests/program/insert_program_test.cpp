// The insert commands reached the way a user reaches them: a menu command
// of the program's main frame while it records.  The statements land in
// the program's recording, kind 0 with "ret = " in front and kind 1 as
// plain lines; without a recording the program says to start one first.
#include "frame_fixture.h"
#include "model/record.h"
#include "model/strings_app.h"
#include "vtins32.h"

#include "ksedit.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace harness = vtsys::harness;

class InsertInProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        MacroInsertResetChoices();
        harness::clearShownMessageBoxes();
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        harness::setDialogResponder(nullptr);
        harness::setMessageBoxResponder(nullptr);
        SetRecordingFlag(0);
        closeMainFrame(frame);
    }
    void choose(UINT command) { SendMessage(frame, WM_COMMAND, MAKEWPARAM(command, 0), 0); }
    HWND frame = nullptr;
};

TEST_F(InsertInProgram, EachCommandRecordsItsStatement)
{
    struct Case {
        UINT command;
        std::function<void(HWND)> dialog; // what the user does in it
        int answer;                       // to a message box
        const char* line;                 // as the recording holds it
    };
    const Case cases[] = {
        {IDM_INSERT_DELAY, [](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); }, 0, "ret = VtMacroWait(10)"},
        {IDM_INSERT_RUN,
            [](HWND d) {
                SetDlgItemText(d, 101, "/usr/bin/xclock");
                SendMessage(d, WM_COMMAND, IDOK, 0);
            },
            0, "ret = VtAppRun(\"/usr/bin/xclock\", RUN_NORMAL, RUN_MODAL)"},
        {IDM_INSERT_STOP,
            [](HWND d) {
                SetDlgItemText(d, 102, "Say \"when\"");
                SendMessage(d, WM_COMMAND, IDOK, 0);
            },
            0, "ret = VtMacroStop(\"Say \"\"when\"\"\", MS_MODAL)"},
        {IDM_INSERT_BREAKPOINT, nullptr, IDYES, "Stop"},
        {IDM_INSERT_REDRAW_OFF, nullptr, IDOK, "ret = VtAppUpdateDoc(DOCSEL_NONE)"},
        {IDM_INSERT_COMMENT,
            [](HWND d) {
                SetDlgItemText(d, 101, "the cells");
                SendMessage(d, WM_COMMAND, IDOK, 0);
            },
            0, "' the cells"},
    };
    for (const Case& c : cases) {
        ResetStatementBuffer();
        harness::setDialogResponder(c.dialog);
        const int answer = c.answer;
        harness::setMessageBoxResponder([answer](const harness::ShownMessageBox&) { return answer; });
        choose(c.command);
        const std::string& recorded = RecordedText();
        EXPECT_NE(recorded.find(c.line), std::string::npos) << c.command << "\n" << recorded;
        // A plain line has nothing in front of it.
        if (std::string(c.line).rfind("ret = ", 0) != 0) {
            EXPECT_EQ(recorded.find(std::string("ret = ") + c.line), std::string::npos) << recorded;
        }
    }
}

TEST_F(InsertInProgram, WithoutARecordingNothingIsAsked)
{
    SetRecordingFlag(0);
    harness::clearShownDialogs();
    choose(IDM_INSERT_DELAY);
    EXPECT_TRUE(harness::shownDialogs().empty());
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, LoadText(30092));
    EXPECT_EQ(RecordedText(), "");
}

} // namespace
