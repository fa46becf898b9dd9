// The main window's closing sequence and the messages it routes.
#include "app.h"
#include "vtproto/appmsg.h"
#include "ui/command.h"
#include "ui/imagewin.h"
#include "ui/mainframe.h"
#include "model/menu.h"
#include "model/record.h"
#include "ui/statusbar.h"
#include "model/strings_app.h"
#include "frame_fixture.h"
#include "model/toolevent.h"
#include "model/toolmod.h"

#include <vtsys/harness.h>
#include <vtsys/winshare.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Filled in step by the client below, one entry in each per call, so an index means the same call
// in both. They are globals because the client is registered as a plain function.
std::vector<UINT> g_events;
std::vector<int> g_flags;
bool g_refuse = false;

// The refusal travels through lParam, not through the return value, which is 0 either way. Only
// the close query's lParam is treated as a pointer to int; for other events it is left alone.
int WINAPI client(HWND, int, int flag, UINT event, WPARAM, LPARAM lParam)
{
    g_events.push_back(event);
    g_flags.push_back(flag);
    if (event == TE_QUERY_CLOSE_APP && g_refuse)
        *reinterpret_cast<int*>(lParam) = 0;
    return 0;
}

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        SetShuttingDown(false);
        g_events.clear();
        g_flags.clear();
        g_refuse = false;
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        // Runs even when an ASSERT has left the test body early, so what a test changed does not
        // reach the next one. The client's registration is dropped before the frame closes.
        SetRecordingFlag(0);
        ClearToolEventTable();
        UnloadAllTools();
        menuItemTable().reset();
        closeMainFrame(frame);
        SetImageWindowHooks({});
        SetOpenImageFileHook(nullptr);
        SetShuttingDown(false);
        unsetenv("VTTESTTOOL_REFUSE_CLOSE");
    }
    std::string lastRecordedLine() const
    {
        // One trailing newline is dropped first, or the last line would be empty: "a\nb\n" gives
        // "b". Without any newline find_last_of returns npos, and npos + 1 wraps to 0, so the
        // whole text is returned.
        std::string text = RecordedText();
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text.substr(text.find_last_of('\n') + 1);
    }
    HWND frame = nullptr;
};

TEST_F(MainFrame, AClientClearingTheCloseFlagKeepsTheProgramOpen)
{
    RegisterToolClient(frame, CLIENT_TYPE_ALL, &client);
    g_refuse = true;
    EXPECT_EQ(SendMessage(frame, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_EQ(RecordedText().find("VtAppExit"), std::string::npos);
    EXPECT_FALSE(IsShuttingDown());
}

TEST_F(MainFrame, CloseTellsTheToolsAndRecordsVtAppExitLast)
{
    // As in the program: the image windows' services are installed, so the
    // close closes all image windows between the query and the exit.
    RegisterImageDocumentTemplates();
    RegisterToolClient(frame, CLIENT_TYPE_ALL, &client);
    SendMessage(frame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(lastRecordedLine(), "\tret = VtAppExit()");
    const std::vector<UINT> expected = {TE_QUERY_CLOSE_APP, TE_CLOSE_ALL, TE_CLOSE_ALL, TE_APP_EXIT};
    // Only the last four calls are compared, as others may come before them; with six calls these
    // are indexes 2 to 5. The check on the size keeps end() - 4 inside the vector. The flags pair
    // with the events: 0 for the query and the first TE_CLOSE_ALL, 1 for the second and the exit.
    ASSERT_GE(g_events.size(), expected.size());
    EXPECT_EQ(
        std::vector<UINT>(g_events.end() - static_cast<std::ptrdiff_t>(expected.size()), g_events.end()), expected);
    EXPECT_EQ(std::vector<int>(g_flags.end() - static_cast<std::ptrdiff_t>(expected.size()), g_flags.end()),
        (std::vector<int> {0, 0, 1, 1}));
    MSG msg {};
    // PM_REMOVE also takes the quit message off the queue, where it would otherwise end a later
    // message loop of this process.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(MainFrame, TheTestToolRefusingTheCloseKeepsTheProgramOpen)
{
    setenv("VTTESTTOOL_REFUSE_CLOSE", "1", 1);
    MenuItemEntry entry;
    entry.module = "vttesttool.dll";
    // The tool has to be loaded still when WM_CLOSE arrives, which is after ExecuteMenuItem has
    // returned.
    entry.flags = MIF_KEEP_LOADED;
    entry.number = 1;
    entry.commandId = 470;
    menuItemTable().entries.push_back(entry);
    ASSERT_EQ(ExecuteMenuItem(frame, 470, 0), 1);
    SendMessage(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(frame));
}

TEST_F(MainFrame, CloseIsRefusedWhileATransientToolRuns)
{
    setenv("VTTESTTOOL_SEND_CLOSE", "1", 1);
    MenuItemEntry entry;
    entry.module = "vttesttool.dll";
    entry.number = 3;
    entry.commandId = 471;
    menuItemTable().entries.push_back(entry);
    vtsys::harness::clearShownMessageBoxes();
    // The test sends no WM_CLOSE itself: the close comes while this call is still running the
    // tool, and the call still returns 1.
    EXPECT_EQ(ExecuteMenuItem(frame, 471, 0), 1);
    unsetenv("VTTESTTOOL_SEND_CLOSE");
    EXPECT_TRUE(IsWindow(frame));
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadText(IDS_CLOSE_DIALOGS_FIRST));
}

TEST_F(MainFrame, ToolNotificationsAndRequestsAreRouted)
{
    RegisterToolClient(frame, CLIENT_TYPE_ALL, &client);
    // Emptied after the registration, so that the count of one covers the message sent next and
    // nothing earlier.
    g_events.clear();
    SendMessage(frame, MSG_TOOL_NOTIFY, 3, 4);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0], static_cast<UINT>(MSG_TOOL_NOTIFY));
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_INTERFACE_VERSION, 1), 41);
}

TEST_F(MainFrame, EveryMenuCommandIsShownToTheToolsFirst)
{
    RegisterToolClient(frame, CLIENT_TYPE_ALL, &client);
    g_events.clear();
    SendMessage(frame, WM_COMMAND, 4321, 0);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0], static_cast<UINT>(WM_COMMAND));
}

TEST_F(MainFrame, OpenScriptAtomsArePostedAsARequestAndDeleted)
{
    const ATOM file = GlobalAddAtom("macros.vtm");
    const ATOM name = GlobalAddAtom("Run1");
    SendMessage(frame, MSG_OPEN_SCRIPT_ATOM, file, name);
    char buffer[64];
    // A length of 0 means the atom no longer exists, so it was deleted before SendMessage
    // returned.
    EXPECT_EQ(GlobalGetAtomName(file, buffer, sizeof buffer), 0u);
    MSG msg {};
    // The request is posted, so it waits in the queue until fetched here; removing it also means
    // the script is not opened.
    ASSERT_TRUE(PeekMessage(&msg, frame, MSG_APP_REQUEST, MSG_APP_REQUEST, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(REQ_OPEN_SCRIPT));
}

TEST_F(MainFrame, TheMdiClientTakesTheClientAreaAboveTheStatusBar)
{
    auto* object = dynamic_cast<CMainFrame*>(appfw::Window::fromHandle(frame));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->mdiClient(), nullptr);
    BindStatusBar(frame);
    HWND bar = CreateStatusBar(frame);
    ASSERT_NE(bar, nullptr);
    object->recalcLayout(); // as the program does once the bar exists
    // The pair 0, 0 keeps the size the frame opened with; the other two resize it, so the layout
    // must also follow a change of size.
    for (const auto& size : {std::pair {0, 0}, std::pair {640, 200}, std::pair {400, 300}}) {
        if (size.first)
            SetWindowPos(frame, nullptr, 0, 0, size.first, size.second, SWP_NOZORDER | SWP_NOMOVE);
        RECT client {}, mdi {}, status {};
        GetClientRect(frame, &client);
        GetWindowRect(object->mdiClient(), &mdi);
        GetWindowRect(bar, &status);
        // Both rectangles are in screen coordinates, so the edges compare directly. With the
        // heights adding up to the client height, there is neither a gap nor an overlap: a client
        // area 160 high with a bar of 20 leaves 140.
        EXPECT_EQ(mdi.bottom, status.top) << size.first << "x" << size.second;
        EXPECT_EQ(status.bottom - status.top + (mdi.bottom - mdi.top), client.bottom - client.top);
        EXPECT_EQ(mdi.right - mdi.left, client.right - client.left);
    }
    BindStatusBar(nullptr);
}

} // namespace
