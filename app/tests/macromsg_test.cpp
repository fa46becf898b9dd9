// Macro messages of the main window: unique wait ids, waits of the macro
// message window, the macro-running flag around calls.
#include "app.h"
#include "ui/state.h"
#include "vtproto/appmsg.h"
#include "ui/macromsg.h"
#include "ui/mainframe.h"
#include "batch_run.h"
#include "peer_process.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The window procedures and the called functions are plain functions without a test object, so
// they reach both windows through these globals. SetUp fills them anew for each test.
HWND g_frame = nullptr;
HWND g_helper = nullptr;
// Starts at -1, which is neither flag value, so a call that never ran can't pass for one that saw
// 0 or 1.
int g_flagSeen = -1;

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tests reach the handler only through this window, by message, so the routing here is
    // exercised along with the handler itself.
    if (message == MSG_MACRO_RECORD || IsMacroMessage(message))
        return HandleMacroMessage(window, message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

// Sends what a second party of a wait would send, from inside the loop.
LRESULT CALLBACK helperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Posted to the helper before a wait starts and dispatched by the wait's own message loop, so
    // this nested send reaches the frame while the first MSG_MACRO_MESSAGE is still unanswered.
    // wParam carries the id or stop code that is to end the wait.
    if (message == WM_USER + 1)
        return SendMessage(g_frame, MSG_MACRO_MESSAGE, wParam, 0);
    return DefWindowProc(window, message, wParam, lParam);
}

// Adds the message's wParam to the number stored in the UiThreadCall, so the result shows that
// both arrived: 2 and 40 give 42. A missing progress pointer or a wrong main window gives -1
// instead.
LONG WINAPI innerCall(HWND main, WPARAM wParam, LONG userData, void* progress)
{
    g_flagSeen = GetMacroRunningFlag();
    return progress && main == g_frame ? static_cast<LONG>(wParam) + userData : -1;
}

// Runs a second call through the same message while the first is still active. The inner result is
// 2 + 5 = 7; -100 means that the end of the inner call cleared the flag too early.
LONG WINAPI outerCall(HWND main, WPARAM, LONG, void*)
{
    UiThreadCall inner {5, &innerCall};
    // The inner record lives on this stack frame, which is enough because SendMessage returns only
    // after the call has finished.
    const LONG result = static_cast<LONG>(SendMessage(main, MSG_RUN_ON_UI_THREAD, 2, reinterpret_cast<LPARAM>(&inner)));
    // The inner call must leave the flag set for this one.
    return GetMacroRunningFlag() == 1 ? result : -100;
}

// Shared across the process, so the test that reads it clears it first.
bool g_calledFromOutside = false;

LONG WINAPI mustNotRun(HWND, WPARAM, LONG, void*)
{
    g_calledFromOutside = true;
    return 77;
}

// Echoes the arguments for command 24000 and answers -4 for others, the same answer the frame
// gives with no handler set.
LRESULT commands(HWND, UINT command, LPARAM arguments)
{
    return command == 24000 ? arguments : -4;
}

class MacroMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = "VtMacroMsgTestFrame";
        RegisterClass(&wc);
        wc.lpfnWndProc = helperProc;
        wc.lpszClassName = "VtMacroMsgTestHelper";
        RegisterClass(&wc);
        g_frame = CreateWindow(
            "VtMacroMsgTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        g_helper = CreateWindow(
            "VtMacroMsgTestHelper", "helper", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(g_frame, nullptr);
        SetMainWindow(g_frame);
        // Fresh state restarts the wait ids; two tests expect their first id to be -2, whatever
        // ran before them.
        Ui().macroMessages = MacroMessageContext {};
        // Tests index the shown boxes from 0, so boxes from earlier tests must be gone.
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        // The responder and the command handler outlive the fixture's windows, so they are reset
        // here for the next test.
        vtsys::harness::setMessageBoxResponder(nullptr);
        SetMacroCommandHandler(nullptr);
        DestroyWindow(g_helper);
        DestroyWindow(g_frame);
        SetMainWindow(nullptr);
        MSG msg;
        // Drains what is still queued, or a leftover message could be dispatched inside the next
        // test's wait.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) { }
    }
    static LRESULT send(UINT message, WPARAM wParam, LPARAM lParam = 0)
    {
        return SendMessage(g_frame, message, wParam, lParam);
    }
};

TEST_F(MacroMessages, UniqueIdsCountDownAndWrapAfterMinus30000)
{
    EXPECT_EQ(send(MSG_NEXT_UNIQUE_ID, 0), -2);
    EXPECT_EQ(send(MSG_NEXT_UNIQUE_ID, 0), -3);
    EXPECT_EQ(send(MSG_NEXT_UNIQUE_ID, 0), -4);
    LRESULT id = 0;
    // Three ids are already taken, so 29995 more lead from -4 to -29999. The next is -30000, and
    // then the count returns to -2, passing over -1, which is the stop code.
    for (int i = 0; i < 29995; ++i)
        id = send(MSG_NEXT_UNIQUE_ID, 0);
    EXPECT_EQ(id, -29999);
    EXPECT_EQ(send(MSG_NEXT_UNIQUE_ID, 0), -30000);
    EXPECT_EQ(send(MSG_NEXT_UNIQUE_ID, 0), -2);
}

TEST_F(MacroMessages, ASilentWaitEndsOnItsIdAndAnswersOne)
{
    const LRESULT id = send(MSG_NEXT_UNIQUE_ID, 0);
    // Must be posted before the wait begins, because the send below does not return until the wait
    // ends.
    PostMessage(g_helper, WM_USER + 1, static_cast<WPARAM>(id), 0);
    EXPECT_EQ(send(MSG_MACRO_MESSAGE, 2, reinterpret_cast<LPARAM>("waiting")), 1);
    EXPECT_EQ(GetMacroMessageWindow(), nullptr);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

TEST_F(MacroMessages, AnOkWaitWithoutTextEndsOnlyOnTheStopCode)
{
    // Another id does not end a mode-0 wait; -1 (0x8300) does.
    PostMessage(g_helper, WM_USER + 1, static_cast<WPARAM>(static_cast<LONG_PTR>(-5)), 0);
    // Queued after -5, so the wait has to outlast that id first. Ending by the stop code answers
    // 1, whereas the OK button in the next test answers 0.
    PostMessage(g_helper, WM_USER + 1, static_cast<WPARAM>(static_cast<LONG_PTR>(-1)), 0);
    EXPECT_EQ(send(MSG_MACRO_MESSAGE, 0, reinterpret_cast<LPARAM>("")), 1);
    // A stop value with no wait running does nothing.
    EXPECT_EQ(send(MSG_MACRO_MESSAGE, static_cast<WPARAM>(static_cast<LONG_PTR>(-1)), 0), 0);
}

TEST_F(MacroMessages, AnOkWaitWithTextShowsTheMessageWindowUntilItsButton)
{
    struct Clicker {
        static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (message == WM_USER + 2) {
                // The message window exists only during the wait. This runs from the wait's loop,
                // so the window can be found here although it was not there when the message was
                // posted.
                HWND box = GetMacroMessageWindow();
                if (!box)
                    return 0;
                SendMessage(box, WM_COMMAND, IDOK, 0);
                return 1;
            }
            return DefWindowProc(window, message, wParam, lParam);
        }
    };
    // Replaces the helper's procedure for this test only; the window is destroyed in TearDown and
    // the next test creates its own.
    SetWindowLongPtr(g_helper, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Clicker::proc));
    PostMessage(g_helper, WM_USER + 2, 0, 0);
    EXPECT_EQ(send(MSG_MACRO_MESSAGE, 0, reinterpret_cast<LPARAM>("Focus, then OK")), 0);
    EXPECT_EQ(GetMacroMessageWindow(), nullptr);
}

TEST_F(MacroMessages, AMessageBoxAnswersOneForYesAndZeroForNo)
{
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    // Bit 1 selects a real message box instead of a wait. The answers are 0 for No, 1 for Yes and,
    // below, 2 for Cancel.
    EXPECT_EQ(send(MSG_MACRO_MESSAGE, 0x10 | 0x400 | 1, reinterpret_cast<LPARAM>("Go on?")), 0);
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    EXPECT_EQ(send(MSG_MACRO_MESSAGE, 0x10 | 1, reinterpret_cast<LPARAM>("Go on?")), 1);
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDCANCEL; });
    EXPECT_EQ(send(MSG_MACRO_MESSAGE, 0x20 | 0x800 | 1, reinterpret_cast<LPARAM>("Go on?")), 2);
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes[2].type, static_cast<UINT>(MB_OKCANCEL | MB_DEFBUTTON2));
    EXPECT_EQ(boxes[0].caption, GetAppName());
}

// Each style bit of a macro's message box alone, with the box style it
// asks for (the numbers of the message box interface).
TEST_F(MacroMessages, EachStyleBitGivesItsBoxStyleAndTheyCombine)
{
    struct Case {
        WPARAM bit;
        UINT style;
    };
    // Styles are written as plain numbers, so the check does not lean on the same named constants
    // as the code under test.
    const Case cases[] = {
        {0x10, 4},
        {0x20, 1},
        {0x40, 3},
        {0x100, 0x10},
        {0x200, 0x30},
        {0x400, 0x20},
        {0x800, 0x100},
        {0x1000, 0x200},
    };
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    for (const Case& c : cases)
        send(MSG_MACRO_MESSAGE, c.bit | 1, reinterpret_cast<LPARAM>("Which box?"));
    // Three bits from different groups must be merged: 3, 0x30 and 0x200 give 0x233.
    send(MSG_MACRO_MESSAGE, 0x40 | 0x200 | 0x1000 | 1, reinterpret_cast<LPARAM>("Which box?"));
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    // One box per case in table order, then the combined one, which lets the loop match box i with
    // case i.
    ASSERT_EQ(boxes.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(boxes[i].type, cases[i].style) << "bit " << cases[i].bit;
    EXPECT_EQ(boxes.back().type, 3u | 0x30u | 0x200u);
}

TEST_F(MacroMessages, TheRunningFlagIsSetDuringCallsAndRestoredAfterNestedOnes)
{
    UiThreadCall call {40, &innerCall};
    EXPECT_EQ(send(MSG_RUN_ON_UI_THREAD, 2, reinterpret_cast<LPARAM>(&call)), 42);
    EXPECT_EQ(g_flagSeen, 1);
    EXPECT_EQ(GetMacroRunningFlag(), 0);

    UiThreadCall outer {0, &outerCall};
    EXPECT_EQ(send(MSG_RUN_ON_UI_THREAD, 0, reinterpret_cast<LPARAM>(&outer)), 7);
    EXPECT_EQ(GetMacroRunningFlag(), 0);
    // A null call record is answered with 0 and nothing is called.
    EXPECT_EQ(send(MSG_RUN_ON_UI_THREAD, 0, 0), 0);

    // The answer is the flag's previous value, and any nonzero lParam is stored as 1: sending 5
    // answers 0 and leaves 1, then sending 0 answers 1 and leaves 0.
    EXPECT_EQ(send(MSG_MACRO_RUNNING, 0, 5), 0);
    EXPECT_EQ(GetMacroRunningFlag(), 1);
    EXPECT_EQ(send(MSG_MACRO_RUNNING, 0, 0), 1);
    EXPECT_EQ(GetMacroRunningFlag(), 0);
}

TEST_F(MacroMessages, CommandsGoToTheCommandDispatcherAndUnusedNumbersAnswerZero)
{
    EXPECT_EQ(send(MSG_MACRO_COMMAND, 24000, 9), -4);
    SetMacroCommandHandler(&commands);
    // The handler compares with 24000 exactly, so getting 9 back shows that the high word was
    // removed before the call.
    EXPECT_EQ(send(MSG_MACRO_COMMAND, 0x10000 | 24000, 9), 9);
    EXPECT_EQ(send(MSG_MACRO_COMMAND, 1, 9), -4);
    for (UINT message : {0x1502u, 0x1505u, 0x150Au, 0x150Fu})
        EXPECT_EQ(send(message, 1, 1), 0) << message;
}

TEST_F(MacroMessages, CallsNamingAddressesAreRefusedFromAnotherProcess)
{
    // The address is valid here: another process must still not have it
    // called.
    UiThreadCall call {1, &mustNotRun};
    g_calledFromOutside = false;
    int status = -1;
    // Passed as decimal text; the peer parses it back into a pointer-sized LPARAM.
    const std::string address = std::to_string(reinterpret_cast<intptr_t>(&call));
    // Had the call run, the peer would print 77 and the flag would be set.
    EXPECT_EQ(runPeer("VtMacroMsgTestFrame 0x1509 3 " + address, &status), "0\n");
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(g_calledFromOutside);
    EXPECT_EQ(runPeer("VtMacroMsgTestFrame 0x1510 0 " + address, &status), "-1000\n");
    EXPECT_EQ(GetMacroRunningFlag(), 0);
    SetMacroCommandHandler(&commands);
    // The installed handler would echo the address for 24000, so -4 shows that the command never
    // reached it.
    EXPECT_EQ(runPeer("VtMacroMsgTestFrame 0x1501 24000 " + address, &status), "-4\n");
    SetMacroCommandHandler(nullptr);

    // Messages without addresses are served for other processes.
    EXPECT_EQ(runPeer("VtMacroMsgTestFrame 0x1508 0 0", &status), "-2\n");
    EXPECT_EQ(status, 0);

    // The same call from inside the process runs.
    EXPECT_EQ(send(MSG_RUN_ON_UI_THREAD, 3, reinterpret_cast<LPARAM>(&call)), 77);
    EXPECT_TRUE(g_calledFromOutside);
}

} // namespace

// A headless batch run has nobody at the screen: a stop waiting for the
// user's OK, and a wait for a click, end at once with their texts on the
// error output, and the program exits when the macro ends.
TEST(HeadlessMacroMessages, WaitsForTheUserEndInABatchRun)
{
    // Runs in a process of its own, so it needs none of the fixture's windows. Mode 0 with a text
    // would otherwise stay until OK is pressed.
    const batch_run::Outcome o = batch_run::runMacro("StopHeadless",
        "Sub StopHeadless()\r\n"
        " Dim ret As Long\r\n"
        " ret = VtMacroStop(\"Check the stain\", 0)\r\n"
        " Print \"after stop \" & CStr(ret)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // Printed only if the macro carried on past the stop; the returned value itself is left open.
    EXPECT_NE(o.out.find("after stop"), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.err.find("Check the stain"), std::string::npos) << o.err;
}
