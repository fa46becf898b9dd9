// The smaller services of the serving half: calls on the user-interface
// thread, the template mode command and the programs started by VtAppRun.
#include "vtmcall32.h"

#include "vtproto/appmsg.h"

#include "fake_main.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

MacroRequest g_request {};

LRESULT CALLBACK serverFakeMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_RUN_ON_UI_THREAD) {
        struct Block {
            LONG userData;
            UiThreadProcedure procedure;
        };
        const auto* block = reinterpret_cast<const Block*>(lParam);
        return block->procedure(window, wParam, block->userData, nullptr);
    }
    if (message == MSG_MACRO_REQUEST) {
        g_request = *reinterpret_cast<const MacroRequest*>(lParam);
        return 9;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

LONG WINAPI onUiThread(HWND, WPARAM code, LONG userData, void*)
{
    return static_cast<LONG>(code) * 1000 + userData;
}

class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = fakemain::createMainWindow(serverFakeMain, "VtMcallServerMain");
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(InitIpc(main, nullptr), 1);
        marker = ::testing::TempDir() + "vtmcall_started_" + std::to_string(getpid());
        std::remove(marker.c_str());
    }
    void TearDown() override
    {
        CloseIpc();
        DestroyWindow(main);
        std::remove(marker.c_str());
    }
    // The process id that the started shell wrote, 0 until it did.
    pid_t startedPid()
    {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(marker);
            long pid = 0;
            if (in >> pid && pid > 0)
                return static_cast<pid_t>(pid);
            usleep(10000);
        }
        return 0;
    }
    HWND main = nullptr;
    std::string marker;
};

TEST_F(Server, CallIpcRunsTheProcedureThroughTheMainWindow)
{
    EXPECT_EQ(CallIpc(42, 3, onUiThread), 3042);
    CloseIpc();
    EXPECT_EQ(CallIpc(42, 3, onUiThread), MCR_NO_MAIN_WINDOW);
}

TEST_F(Server, TemplateModeIsCommand24000OfTheLibrary)
{
    EXPECT_EQ(VtTemplateMode(-1), 9);
    EXPECT_EQ(g_request.command, 24000u);
    EXPECT_STREQ(g_request.module, "VTMCALL32");
    EXPECT_STREQ(g_request.procedure, "MacroExecFunction");
    EXPECT_EQ(g_request.argCount, 1);
    EXPECT_EQ(g_request.values[0], -1);
}

TEST_F(Server, AppRunStartsWaitsAndFails)
{
    EXPECT_EQ(VtAppRun(nullptr, 1, 0), 0);
    EXPECT_EQ(VtAppRun("", 1, 0), 0);
    EXPECT_EQ(VtAppRun("vtmcall-no-such-program", 1, 0), 0);
    // Waiting (flags 3: the wait wins) leaves the main window enabled again.
    const std::string wait = "sh -c \"echo done > '" + marker + "'\"";
    EXPECT_NE(VtAppRun(wait.c_str(), 1, 3), 0);
    std::ifstream in(marker);
    std::string word;
    EXPECT_TRUE(in >> word);
    EXPECT_EQ(word, "done");
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(Server, CloseEndsTheProgramsStartedToBeEnded)
{
    const std::string command = "sh -c \"echo $$ > '" + marker + "'; exec sleep 60\"";
    ASSERT_NE(VtAppRun(command.c_str(), 1, 1), 0);
    const pid_t pid = startedPid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kill(pid, 0), 0); // runs
    CloseIpc();
    EXPECT_EQ(kill(pid, 0), -1); // ended and reaped
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
