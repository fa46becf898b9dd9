// Single instance, hand-over of the command line, the bounded wait for a
// starting instance, and closing on signals: the built VTWIN32 program run
// as a second process.
#include "app.h"
#include "vtproto/appmsg.h"
#include "model/settings.h"
#include "test_paths.h"

#include <vtsys/harness.h>
#include <vtsys/winreg.h>
#include <vtsys/winshare.h>
#include <vtutil/settings.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// VTWIN32 started with posix_spawn; its standard output and error are kept.
class Program {
public:
    explicit Program(std::vector<std::string> args, std::vector<std::string> extraEnv = {})
    {
        const std::string path = testBinaryFolder() + "VTWIN32";
        int err[2];
        if (pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> argv {path};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> cenv;
        for (auto& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, cargv.data(), cenv.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(err[1]);
        m_err = err[0];
    }
    ~Program()
    {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_err >= 0)
            close(m_err);
    }
    pid_t pid() const { return m_pid; }
    // Exit status, or -1 when it did not end within the bound (which only
    // keeps a broken program from hanging the test run).
    int wait(int boundMs = 30000)
    {
        for (int waited = 0; waited <= boundMs; waited += 10) {
            drain();
            int status = 0;
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_done = true;
                drain();
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10000);
        }
        return -1;
    }
    const std::string& standardError() const { return m_errText; }
    // Waits (bounded) until the program wrote the text.
    bool waitForOutput(const std::string& text, int boundMs = 30000)
    {
        for (int waited = 0; waited <= boundMs; waited += 10) {
            drain();
            if (m_errText.find(text) != std::string::npos)
                return true;
            usleep(10000);
        }
        return false;
    }

private:
    void drain()
    {
        char buffer[512];
        pollfd p {m_err, POLLIN, 0};
        while (m_err >= 0 && poll(&p, 1, 0) > 0) {
            const ssize_t n = read(m_err, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_errText.append(buffer, static_cast<size_t>(n));
        }
    }
    pid_t m_pid = -1;
    int m_err = -1;
    bool m_done = false;
    std::string m_errText;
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
    EXPECT_NE(second.standardError().find("did not answer in time"), std::string::npos) << second.standardError();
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
        if (waitpid(program.pid(), nullptr, WNOHANG) != 0)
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
    EXPECT_EQ(first.wait(), 0) << first.standardError();
    EXPECT_EQ(publishedWindowId(), 0u);
}

TEST(Signals, SigintClosesTheProgramCleanly)
{
    Program first({});
    ASSERT_TRUE(waitForPublication(first));
    kill(first.pid(), SIGINT);
    EXPECT_EQ(first.wait(), 0) << first.standardError();
}

TEST(Signals, AFileHandedToARunningProgramThenSigterm)
{
    Program first({});
    ASSERT_TRUE(waitForPublication(first));
    Program second({"somefile.tif"});
    EXPECT_EQ(second.wait(), 0);
    kill(first.pid(), SIGTERM);
    EXPECT_EQ(first.wait(), 0) << first.standardError();
}

TEST(CommandLine, HelpAndVersionAnswerWithoutStarting)
{
    Program version({"--version"});
    EXPECT_EQ(version.wait(), 0);
    EXPECT_EQ(version.standardError(), std::string("Vistrel Prime ") + VTWIN32_VERSION + "\n");
    Program help({"x.tif", "--help"});
    EXPECT_EQ(help.wait(), 0);
    EXPECT_EQ(help.standardError().rfind("Usage: VTWIN32 ", 0), 0u) << help.standardError();
    EXPECT_NE(help.standardError().find("--headless"), std::string::npos);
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
    EXPECT_TRUE(first.waitForOutput("/nonexistent/missing image.tif")) << first.standardError();
    kill(first.pid(), SIGTERM);
    EXPECT_EQ(first.wait(), 2) << first.standardError();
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
    EXPECT_EQ(first.wait(), 0) << first.standardError();

    root = programKey();
    ASSERT_NE(root, nullptr);
    char lastMenu[MAX_PATH] = {};
    GetRegistryString(PREFERENCES_SECTION, "LastMenu", "", lastMenu, sizeof lastMenu, root);
    RegCloseKey(root);
    EXPECT_STREQ(lastMenu, "Complete.mnu");
}

} // namespace
