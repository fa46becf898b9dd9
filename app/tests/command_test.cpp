// The main frame's command dispatch: what each command records, that the
// tools hear every command first, that image commands need an image window
// and that other ids go on to the menu item table.
#include "ui/command.h"

#include "app.h"
#include "frame_fixture.h"
#include "ui/imagewin.h"
#include "model/menu.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "model/toolmod.h"

#include <corimg.h>
#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call of the listener, copied by value so that a test can look at it after the command has
// returned. The listener's second argument is left out.
struct Heard {
    HWND window;
    int flag;
    UINT event;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because the listener is a plain function without a context pointer. Tests clear it again
// after registering the listener, so that index 0 is the first event of the command under test.
std::vector<Heard> g_heard;

int WINAPI listener(HWND window, int, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    g_heard.push_back({window, flag, event, wParam, lParam});
    return 0;
}

// Opens a main frame with recording switched on for each test, so a command's effect can be read
// from RecordedText() as well as from its return value.
class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT inside openMainFrame leaves just that helper; this macro ends SetUp too,
        // before anything relies on the frame.
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        g_heard.clear();
        vtsys::harness::clearShownMessageBoxes();
        SetScriptRunFlag(0);
        SetRecordingFlag(1);
        // Emptied last, so a test starts from an empty text whatever the steps above recorded.
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        // A transient test tool may leave its client behind after it is freed.
        ClearToolEventTable();
        // The image windows go before their frame. Statements recorded by the closing don't reach
        // the next test, since SetUp empties the buffer.
        CloseAllImages();
        SetRecordingFlag(0);
        vtsys::harness::setMessageBoxResponder(nullptr);
        closeMainFrame(frame);
    }
    int run(UINT id, LPARAM lParam = 0, LRESULT* out = nullptr)
    {
        // Starts at 0, so a command that leaves its result untouched reports 0 through `out`. The
        // return value is the separate "handled" answer, 1 or 0.
        LRESULT result = 0;
        const int handled = MainCommandDispatcher(frame, id, lParam, &result);
        if (out)
            *out = result;
        return handled;
    }
    HWND openImage(const char* title) { return OpenImageWindow(nullptr, CorImgCreate(16, 8, IMC_GRAY, 0), title, 0); }
    // Two image windows; "b", opened last, is the active one.
    void openTwoImages(HWND& a, HWND& b)
    {
        a = openImage("a");
        b = openImage("b");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }
    HWND frame = nullptr;
};

TEST_F(Commands, WindowAndProgramCommandsRecordTheirStatement)
{
    // An empty string means that the command is handled (returns 1) but leaves no statement in the
    // recording.
    const struct {
        UINT id;
        const char* recorded;
    } cases[] = {
        {602, "\tret = VtAppArrange(DOCS_CASCADE)\n"},
        {604, "\tret = VtAppCloseAll()\n"},
        {658, "\tret = VtAppArrange(DOCS_OVERLAP)\n"},
        {663, "\tret = VtAppCloseTools()\n"},
        {3009, "\tret = VtRptShow()\n"},
        {603, ""},
        {605, ""},
        {661, ""},
        {669, ""},
    };
    for (const auto& c : cases) {
        // Without this reset the text would pile up and the second row would be compared with two
        // statements.
        ResetStatementBuffer();
        EXPECT_EQ(run(c.id), 1) << c.id;
        EXPECT_EQ(RecordedText(), c.recorded) << c.id;
    }
}

TEST_F(Commands, SwitchesRecordTheirNewState)
{
    // The settings outlive the test, so the mode is put back below. The checks between are
    // EXPECTs, which don't leave the test, so the restoring line runs even when one fails.
    const int dark = programSettings().prfDarkMode;
    run(668);
    run(668);
    EXPECT_EQ(RecordedText(), "\tret = VtAppSet(DARK_LAB_MODE, 1)\n\tret = VtAppSet(DARK_LAB_MODE, 0)\n");
    EXPECT_EQ(programSettings().prfDarkMode, 0);
    programSettings().prfDarkMode = dark;

    ResetStatementBuffer();
    run(660);
    run(660);
    EXPECT_EQ(RecordedText(), "\tret = VtAppHide(1)\n\tret = VtAppHide(0)\n");
    EXPECT_EQ(IsAppHidden(), 0);

    ResetStatementBuffer();
    // Two ids for one switch: 217 turns it on and 3200, sent next, turns the same state off again,
    // hence 1 and then 0.
    run(217);
    run(3200);
    EXPECT_EQ(RecordedText(), "\tret = VtAppSet(SYNC_PAN_SCROLL_ZOOM, 1)\n\tret = VtAppSet(SYNC_PAN_SCROLL_ZOOM, 0)\n");
}

TEST_F(Commands, HidingTheFrameAndShowingItAgainRestoresItsPlace)
{
    RECT before {}, after {};
    GetWindowRect(frame, &before);
    run(660);
    run(660);
    GetWindowRect(frame, &after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    EXPECT_EQ(before.right, after.right);
    EXPECT_EQ(before.bottom, after.bottom);
}

TEST_F(Commands, ToolsHearEveryCommandFirstWithFlagOne)
{
    RegisterToolClient(frame, CLIENT_TYPE_ALL, &listener);
    // Three different fates: 604 is a known command, 9999 stands in no table here and 2001 goes
    // unhandled without an image window. The tools must hear of them regardless.
    for (UINT id : {604u, 9999u, 2001u}) {
        g_heard.clear();
        run(id, 1234);
        // Fatal, because the lines below index the first element.
        ASSERT_FALSE(g_heard.empty()) << id;
        EXPECT_EQ(g_heard[0].event, static_cast<UINT>(WM_COMMAND)) << id;
        EXPECT_EQ(g_heard[0].flag, 1) << id;
        EXPECT_EQ(g_heard[0].wParam, id) << id;
        EXPECT_EQ(g_heard[0].lParam, 0) << id; // lParam is not passed on
    }
}

TEST_F(Commands, CloseToolsRecordsFirstThenTellsTheTools)
{
    RegisterToolClient(frame, CLIENT_TYPE_ALL, &listener);
    g_heard.clear();
    run(663);
    // The command itself comes first, as for other ids, and the close event follows as the second
    // call.
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[1].event, static_cast<UINT>(TE_CLOSE_TOOLS));
    EXPECT_EQ(RecordedText(), "\tret = VtAppCloseTools()\n");
}

TEST_F(Commands, ImageCommandsDoNothingWithoutAnImageWindow)
{
    ASSERT_EQ(GetActiveImageWindow(), nullptr);
    for (UINT id : {104u, 112u, 117u, 210u, 657u, 659u, 1083u, 1084u}) {
        LRESULT out = 0;
        // The ids count as handled although nothing was done; the result must be zero or negative,
        // so it cannot be taken for a window handle as in the next/previous test.
        EXPECT_EQ(run(id, 0, &out), 1) << id;
        EXPECT_LE(out, 0) << id;
    }
    EXPECT_EQ(RecordedText(), "");
    // Undo ids without a window are ordinary ids: no menu item, not handled.
    EXPECT_EQ(run(2001), 0);
    EXPECT_EQ(run(2021), 0);
}

TEST_F(Commands, UnknownIdsGoToTheMenuItemTable)
{
    EXPECT_EQ(run(4321), 0);

    // Ties command id 455 to item number 4 of the test tool, so that the dispatcher finds it after
    // its own commands have not matched.
    MenuItemEntry entry;
    entry.module = "vttesttool.dll";
    entry.number = 4;
    entry.commandId = 455;
    menuItemTable().entries.push_back(entry);
    RegisterToolClient(frame, CLIENT_TYPE_ALL, &listener);
    g_heard.clear();
    // Tests before this one may leave their own tools loaded.
    const int cached = CachedModuleCount();
    // Compared with the count taken just before, not with zero, because modules of earlier tests
    // may still be cached.
    EXPECT_EQ(run(455), 1);
    // The tool's own command was offered to every client first.
    ASSERT_FALSE(g_heard.empty());
    EXPECT_EQ(g_heard[0].wParam, 455u);
    EXPECT_EQ(CachedModuleCount(), cached); // a transient tool is freed after its call
}

TEST_F(Commands, InsertingAMacroCommandNeedsARecording)
{
    // SetUp turned recording on; without it the command answers with a message box, yet still
    // counts as handled.
    SetRecordingFlag(0);
    EXPECT_EQ(run(6000), 1);
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadText(30092));
    EXPECT_EQ(boxes[0].caption, GetAppName());

    vtsys::harness::clearShownMessageBoxes();
    SetRecordingFlag(1);
    // With a recording running there is neither a message nor, from the command itself, a
    // statement.
    EXPECT_EQ(run(6100), 1);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_EQ(RecordedText(), "");
}

TEST_F(Commands, CloseAllRecordsOneStatementAndClosesEveryWindow)
{
    HWND a = nullptr, b = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTwoImages(a, b));
    // Drops whatever opening the two windows recorded, so that the comparison below sees the close
    // command alone.
    ResetStatementBuffer();
    EXPECT_EQ(run(604), 1);
    EXPECT_EQ(GetImageWindowCount(), 0);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(RecordedText(), "\tret = VtAppCloseAll()\n");
}

TEST_F(Commands, NextAndPreviousDocumentActivateTheOtherWindow)
{
    HWND a = nullptr, b = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTwoImages(a, b));
    // With two windows, next from b leads to a, and previous from a leads back to b. The result
    // carries the handle of the window made active.
    ASSERT_EQ(GetActiveImageWindow(), b);
    ResetStatementBuffer();
    LRESULT out = 0;
    EXPECT_EQ(run(657, 0, &out), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(out), a);
    EXPECT_EQ(GetActiveImageWindow(), a);
    EXPECT_EQ(run(659, 0, &out), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(out), b);
    EXPECT_EQ(RecordedText(), "\tret = VtAppSelectDoc(DOCSEL_NEXTID)\n\tret = VtAppSelectDoc(DOCSEL_PREVID)\n");
}

TEST_F(Commands, WindowMenuItemsActivateTheVisibleWindowsInOrder)
{
    HWND a = nullptr, b = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTwoImages(a, b));
    // Only visible windows are listed, and a child is visible only with its
    // frame.
    ShowWindow(frame, SW_SHOW);
    // Ids from 606 on count through the listed windows: 606 is the first and 607 the second. The
    // list order is left open, so either pairing passes as long as the two differ.
    EXPECT_EQ(run(606), 1);
    HWND first = GetActiveImageWindow();
    EXPECT_EQ(run(607), 1);
    HWND second = GetActiveImageWindow();
    EXPECT_NE(first, second);
    EXPECT_TRUE((first == a && second == b) || (first == b && second == a));
    // 615 would be the tenth entry (606 + 9) while two windows are open.
    EXPECT_EQ(run(615), 1); // no such window: nothing changes
    EXPECT_EQ(GetActiveImageWindow(), second);
}

} // namespace
