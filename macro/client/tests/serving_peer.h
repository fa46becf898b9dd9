// Helpers of the tests whose other side is a second process: vtmacro
// --serve playing the main program, or vtmacro calling this one.
#ifndef VTMCALL32_SERVING_PEER_H
#define VTMCALL32_SERVING_PEER_H

#include "vtmcall32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace servingpeer {

// The folder of this test program, where vtmacro is built beside it.
inline std::string binaryFolder()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string s(path, n > 0 ? static_cast<size_t>(n) : 0);
    return s.substr(0, s.find_last_of('/') + 1);
}

// Starts vtmacro --serve and waits until its main window is published.
inline void startServing(std::FILE*& server)
{
    server = popen(("'" + binaryFolder() + "vtmacro' --serve").c_str(), "r");
    ASSERT_NE(server, nullptr);
    char line[64] = "";
    ASSERT_NE(std::fgets(line, sizeof line, server), nullptr);
    ASSERT_STREQ(line, "ready\n");
}

// Command 5 of the test tool ends the serving program.
inline void stopServing(std::FILE* server)
{
    MacroRequest end {};
    end.size = MACRO_REQUEST_SIZE;
    SendNamedRequest(&end, 5, "MacroExecFunction", "VTMCTESTTOOL");
    pclose(server);
}

// Runs `body` in a process of its own, which passes when `body` records no
// failure.  "threadsafe" starts this program afresh for the child: nothing
// of the other tests' main windows is known there.
inline void expectPassesInAnotherProcess(void (*body)())
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace servingpeer

#endif
