/*
 * Checks the hook entries' results against the shared state, read through a second mapping opened
 * by name, and the capture entries' fixed results.
 */
#include "vtscd32.h"

#include "vtsys/winshare.h"

#include <gtest/gtest.h>

TEST(ScreenCaptureTest, HookStateIsSharedAndRemovedOnce)
{
    // A new mapping starts zero-filled, so hookInstalled is 0 and there is nothing to remove.
    EXPECT_EQ(RemoveFilterHook(), 0);
    ASSERT_EQ(InstallFilterHook(vtHandleFromId<HWND>(77)), 1);

    HANDLE m = OpenFileMapping(FILE_MAP_READ, FALSE, SCD_SHARED_NAME);
    ASSERT_NE(m, nullptr);
    auto* seen = static_cast<const ScdSharedState*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, sizeof(ScdSharedState)));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->mainWindow, 77u);
    EXPECT_EQ(seen->hookInstalled, 1);

    EXPECT_EQ(RemoveFilterHook(), 1);
    // The earlier view shows the removal without being mapped again.
    EXPECT_EQ(seen->hookInstalled, 0);
    EXPECT_EQ(RemoveFilterHook(), 0);
    UnmapViewOfFile(const_cast<ScdSharedState*>(seen));
    CloseHandle(m);
}

TEST(ScreenCaptureTest, CaptureWithoutScreenReportsNotSupported)
{
    EXPECT_EQ(PrintScreen(), -1000);
    EXPECT_EQ(SCSetCaptOpts(nullptr), 0);
}
