// Menus, tool window controls and settings driven from another process:
// this test is the caller, and vtmacro --serve plays the main program, with
// a menu (File: "&Open...\tCtrl+O" 102, "&Close" 103 disabled) and a tool
// window "Segment" (label "Threshold:", an edit holding "12", a button
// "&Apply").  What reached it is asked with WM_USER + 1 (command 102 count)
// and WM_USER + 2 (Apply clicks).
#include "../src/appcommands.h"
#include "../src/appsettings.h"
#include "serving_peer.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

using namespace servingpeer;

void driveFromAnotherProcess()
{
    std::FILE* server = nullptr;
    ASSERT_NO_FATAL_FAILURE(startServing(server));

    // The menus live in the serving process: the command runs there.
    EXPECT_EQ(VtAppMenuSelect(0, 0, "Open...", 2), 0);
    EXPECT_EQ(VtAppMenuSelect(0, 0, "Close", 2), -6);
    EXPECT_EQ(VtAppMenuSelect(0, 0, "Save", 2), 0);
    HWND main = nullptr;
    IpcInitialize(&main, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(SendMessage(main, WM_USER + 1, 0, 0), 1);

    LONG value = 0;
    EXPECT_EQ(VtAppCtl("&Apply", 2, &value), 0);
    EXPECT_EQ(SendMessage(main, WM_USER + 2, 0, 0), 1);
    EXPECT_EQ(VtAppCtl("Measure", 2, &value), -2);
    EXPECT_EQ(VtAppCtl("Apply", 1, &value), 0);
    EXPECT_NE(value, 0); // the button's handle

    // A text read back into a buffer of the caller, cut to what it holds.
    char text[261];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(VtAppCtlText("Threshold:", text, 0), 0);
    EXPECT_STREQ(text, "12");
    EXPECT_EQ(VtAppCtlText("Threshold:", const_cast<char*>("25"), 1), 0);
    EXPECT_EQ(VtAppCtlText("Threshold:", text, 0), 0);
    EXPECT_STREQ(text, "25");
    SHORT state = 0;
    EXPECT_EQ(VtAppWndState("Segment", &state, 0), 0);
    EXPECT_EQ(state, 7);

    struct utsname names { };
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(VtAppGet(13, 0, text), 0);
    EXPECT_EQ(std::string(text).rfind(std::string(names.sysname) + " ", 0), 0u) << text;

    stopServing(server);
}

TEST(AppCommandPeers, MenusAndControlsAreDrivenInTheMainProgramsProcess)
{
    expectPassesInAnotherProcess(driveFromAnotherProcess);
}

} // namespace
