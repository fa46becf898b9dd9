// A GoogleTest fixture for tests that show windows on a real X server: an
// Xvfb of its own with openbox on it (or the display VT_SCREEN_DISPLAY
// names), skipped when Xvfb, xwd, xwininfo, xprop or openbox is not
// installed.
#pragma once

#include "vttest/x11.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace vttest {

class ManagedScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xwd", "xwininfo", "xprop", "openbox"})
            if (!onPath(tool))
                GTEST_SKIP() << tool << " is not installed";
        if (const char* given = std::getenv("VT_SCREEN_DISPLAY")) {
            m_display = given;
            return;
        }
        m_display = startXvfb(m_server, "");
        ASSERT_FALSE(m_display.empty()) << "Xvfb does not answer";
        m_wm.start({"openbox", "--sm-disable"}, environmentOnDisplay(m_display), "/dev/null");
        // The manager runs once it has made its own window (on a loaded
        // machine that takes longer than any fixed pause).
        bool running = false;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             !running && std::chrono::steady_clock::now() < end;) {
            running = runCommand("xwininfo -display " + m_display + " -root -tree 2>/dev/null").find("\"Openbox\"")
                != std::string::npos;
            if (!running)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(running) << "openbox does not run on " << m_display;
        // Its window is made before it manages anything: windows mapped
        // before it publishes its work area and client list are placed
        // and framed as if no manager ran.
        bool managing = false;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
             !managing && std::chrono::steady_clock::now() < end;) {
            const std::string root = runCommand("xprop -display " + m_display + " -root 2>/dev/null");
            managing = root.find("_NET_WORKAREA") != std::string::npos
                && root.find("_NET_CLIENT_LIST_STACKING") != std::string::npos;
            if (!managing)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(managing) << "openbox on " << m_display << " did not finish starting";
    }
    void TearDown() override
    {
        m_wm.stop(SIGTERM);
        m_server.stop(SIGTERM);
    }
    // Runs `body` on the display in a process of its own (a process keeps
    // one connection to its X server) that ends before the server stops;
    // the test passes when that process ends with 0.  The process runs the
    // set-up again and so has a server of its own: it stops that before it
    // ends.
    // A body that hangs (a dialog nobody answers) ends after kBodySeconds
    // with a word on stderr, before CTest's limit of 120 s: the test then
    // fails with what the body printed so far instead of timing out without
    // a word.  The sanitizers' build runs several times slower, in whole
    // binaries that CTest does not time.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr unsigned kBodySeconds = 600;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr unsigned kBodySeconds = 600;
#else
    static constexpr unsigned kBodySeconds = 110;
#endif
#else
    static constexpr unsigned kBodySeconds = 110;
#endif
    void runInOwnProcess(int (*body)(const std::string&))
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                std::signal(SIGALRM, [](int) {
                    static const char said[] = "the screen test did not end within its time\n";
                    [[maybe_unused]] const auto n = write(2, said, sizeof said - 1);
                    std::_Exit(3);
                });
                alarm(kBodySeconds);
                const int code = body(m_display);
                TearDown();
                std::_Exit(code);
            },
            ::testing::ExitedWithCode(0), "");
    }
    std::string m_display;
    ChildProcess m_server, m_wm;
};

// A screen test that also moves the pointer and presses keys with
// xdotool, skipped when that is not installed.
class DrivenScreenTest : public ManagedScreenTest {
protected:
    void SetUp() override
    {
        if (!onPath("xdotool"))
            GTEST_SKIP() << "xdotool is not installed";
        ManagedScreenTest::SetUp();
    }
};

} // namespace vttest
