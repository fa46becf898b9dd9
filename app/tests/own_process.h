// Runs a test's body in a process of its own: the test binary is started
// again for this test alone (a death test in the threadsafe style) and the
// body runs there, on fresh process state and in a fresh private folder of
// settings and data (made by the test main).  For tests of state the
// program keeps once per process (the macro host started on its one main
// window, the settings a program start reads), also when the binary runs
// whole.  The body's failures are printed by the process that ran it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

template<class Body> void inOwnProcess(Body body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::fflush(stdout);
            // The process's private folder (made by its main) goes too.
            if (const char* root = std::getenv("VT_TEST_ROOT"); root && *root && !std::getenv("VT_KEEP_TEST_ROOT")) {
                std::error_code ignored;
                std::filesystem::remove_all(root, ignored);
            }
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "the test failed in its own process: its failures are printed above";
}
