// Single instance, hand-over of the command line, the bounded wait for a
// starting instance, and closing on signals: the built VTWIN32 program run
// as a second process.
#include "app.h"
#include "batch_run.h"
#include "vtproto/appmsg.h"
#include "model/settings.h"
#include "test_paths.h"

#include <vtsys/harness.h>
#include <vtsys/winreg.h>
#include <vtsys/winshare.h>
#include <vtutil/settings.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// VTWIN32 running beside the test; its standard output and error are kept.
class Program : public batch_run::Process {
public:
    explicit Program(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {})
        : Process("VTWIN32", std::move(args), extraEnv)
    {
    }
};

struct Received {
    UINT message;
    std::string first;
    std::string second;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Received> g_received;

std::string atomName(ATOM atom)
{
    char buffer[MAX_PATH] = {};
    if (atom)
        GlobalGetAtomName(atom, buffer, sizeof buffer);
    return buffer;
}

LRESULT CALLBACK firstInstanceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_OPEN_FILE_ATOM || message == MSG_OPEN_SCRIPT_ATOM) {
        g_received.push_back(
            {message, atomName(static_cast<ATOM>(wParam)), atomName(static_cast<ATOM>(lParam)), wParam, lParam});
        if (wParam)
            GlobalDeleteAtom(static_cast<ATOM>(wParam));
        if (lParam)
            GlobalDeleteAtom(static_cast<ATOM>(lParam));
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// This test process plays the running first instance.
class SecondStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = firstInstanceProc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "VtFirstInstanceTest";
        RegisterClass(&wc);
        window = CreateWindowEx(0, "VtFirstInstanceTest", "first", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
            nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(PublishMainWindow(window), 1);
        g_received.clear();
    }
    void TearDown() override
    {
        WithdrawMainWindow();
        DestroyWindow(window);
    }
    // Runs the queue until `count` messages arrived (bounded).
    void receive(size_t count)
    {
        for (int i = 0; i < 2000 && g_received.size() < count; ++i) {
            vtsys::harness::pumpPending();
            if (g_received.size() < count)
                usleep(5000);
        }
        vtsys::harness::pumpPending();
    }
    HWND window = nullptr;
};

TEST_F(SecondStart, TwoFileNamesArriveAsTwoOpenFileMessagesAndTheSecondProcessExits)
{
    Program second({"first image.tif", "b.tif"});
    ASSERT_GT(second.pid(), 0);
    EXPECT_EQ(second.wait(), 0);
    receive(2);
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].message, static_cast<UINT>(MSG_OPEN_FILE_ATOM));
    EXPECT_EQ(g_received[0].first, "first image.tif");
    EXPECT_EQ(g_received[0].lParam, 0);
    EXPECT_EQ(g_received[1].first, "b.tif");
}

TEST_F(SecondStart, MacroFileAndNameArriveAsOneOpenScriptMessage)
{
    Program second({"-S", "f.vtm", "/m", "RunMe"});
    EXPECT_EQ(second.wait(), 0);
    receive(1);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, static_cast<UINT>(MSG_OPEN_SCRIPT_ATOM));
    EXPECT_EQ(g_received[0].first, "f.vtm");
    EXPECT_EQ(g_received[0].second, "RunMe");
}

TEST_F(SecondStart, MacroFileAloneHasNoMacroAtom)
{
    Program second({"-s", "f.vtm"});
    EXPECT_EQ(second.wait(), 0);
    receive(1);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].first, "f.vtm");
    EXPECT_EQ(g_received[0].lParam, 0);
}

TEST(SingleInstance, SecondStartGivesUpWhenTheFirstNeverPublishes)
{
    // A first instance stuck between its test and its publication holds
    // the start-up mutex.
    HANDLE mutex = CreateMutex(nullptr, TRUE, APP_SHARED_MUTEX_NAME);
    ASSERT_NE(mutex, nullptr);
    Program second({"x.tif"}, {"VTWIN32_INSTANCE_WAIT_MS=200"});
    const int status = second.wait();
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_EQ(status, 1);
    EXPECT_NE(second.output().find("did not answer in time"), std::string::npos) << second.output();
    // It did not carry on as a first instance.
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, APP_SHARED_HWND_NAME), nullptr);
}

uint32_t publishedWindowId()
{
    HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, APP_SHARED_HWND_NAME);
    if (!mapping)
        return 0;
    uint32_t id = 0;
    if (void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4)) {
        std::memcpy(&id, view, sizeof id);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return id;
}

// Waits (bounded) until the started program published its main window.
bool waitForPublication(Program& program)
{
    for (int i = 0; i < 3000; ++i) {
        if (publishedWindowId() != 0)
            return true;
        if (!program.running())
            return false;
        usleep(10000);
    }
    return false;
}

TEST(Signals, SigtermClosesTheProgramCleanly)
{
    Program first({});
    ASSERT_TRUE(waitForPublication(first));
    kill(first.pid(), SIGTERM);
    EXPECT_EQ(first.wait(), 0) << first.output();
    EXPECT_EQ(publishedWindowId(), 0u);
}

TEST(Signals, SigintClosesTheProgramCleanly)
{
    Program first({});
    ASSERT_TRUE(waitForPublication(first));
    kill(first.pid(), SIGINT);
    EXPECT_EQ(first.wait(), 0) << first.output();
}

TEST(Signals, AFileHandedToARunningProgramThenSigterm)
{
    Program first({});
    ASSERT_TRUE(waitForPublication(first));
    Program second({"somefile.tif"});
    EXPECT_EQ(second.wait(), 0);
    kill(first.pid(), SIGTERM);
    EXPECT_EQ(first.wait(), 0) << first.output();
}

TEST(CommandLine, HelpAndVersionAnswerWithoutStarting)
{
    Program version({"--version"});
    EXPECT_EQ(version.wait(), 0);
    EXPECT_EQ(version.output(), std::string("Vistrel Prime ") + VTWIN32_VERSION + "\n");
    Program help({"x.tif", "--help"});
    EXPECT_EQ(help.wait(), 0);
    EXPECT_EQ(help.output().rfind("Usage: VTWIN32 ", 0), 0u) << help.output();
    EXPECT_NE(help.output().find("--headless"), std::string::npos);
    // Neither started an instance.
    EXPECT_EQ(publishedWindowId(), 0u);
}

// Nobody reads a message box in a headless run: its text goes to standard
// error, and a file of the command line that could not be opened makes the
// exit status 2.
TEST(CommandLine, AHeadlessRunTellsOfAFileItCannotOpen)
{
    Program first({"--headless", "/nonexistent/missing image.tif"});
    ASSERT_TRUE(waitForPublication(first));
    EXPECT_TRUE(first.waitForOutput("/nonexistent/missing image.tif")) << first.output();
    kill(first.pid(), SIGTERM);
    EXPECT_EQ(first.wait(), 2) << first.output();
}

// The program's settings key, as the program started from the test folder
// builds it.
HKEY programKey()
{
    ResolveProgramPaths(testBinaryFolder());
    ReadStartupSettings();
    HKEY root = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, GetRegistrySubKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
            KEY_ALL_ACCESS, nullptr, &root, &disposition)
        != ERROR_SUCCESS)
        return nullptr;
    return root;
}

// A new user's first start without a screen reads the site's menu and
// remembers it.
TEST(MenuChoice, AHeadlessFirstStartRemembersTheMenuItRead)
{
    HKEY root = programKey();
    ASSERT_NE(root, nullptr);
    SetRegistryString(PREFERENCES_SECTION, "LastMenu", "", root);
    RegCloseKey(root);

    Program first({"--headless"});
    ASSERT_TRUE(waitForPublication(first));
    kill(first.pid(), SIGTERM);
    EXPECT_EQ(first.wait(), 0) << first.output();

    root = programKey();
    ASSERT_NE(root, nullptr);
    char lastMenu[MAX_PATH] = {};
    GetRegistryString(PREFERENCES_SECTION, "LastMenu", "", lastMenu, sizeof lastMenu, root);
    RegCloseKey(root);
    EXPECT_STREQ(lastMenu, "Complete.mnu");
}

} // namespace
