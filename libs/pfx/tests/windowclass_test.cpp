// The kit's window class of a tool library: made once, a stale class of the
// same name replaced, gone with the object.
#include "kspfx/windowclass.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kName = "KitTestWindowClass";

LRESULT CALLBACK staleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

LRESULT CALLBACK liveProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

WNDPROC registeredProcedure()
{
    WNDCLASS wc {};
    return GetClassInfo(nullptr, kName, &wc) ? wc.lpfnWndProc : nullptr;
}

TEST(WindowClass, ReplacesAStaleClassRegistersOnceAndGoesWithTheObject)
{
    WNDCLASS stale {};
    stale.lpfnWndProc = staleProc;
    stale.lpszClassName = kName;
    ASSERT_NE(RegisterClass(&stale), 0);
    {
        pfx::WindowClass windowClass(kName, liveProc, sizeof(LONG_PTR));
        // Nothing is registered before a window of the class is wanted.
        EXPECT_EQ(registeredProcedure(), &staleProc);
        ASSERT_TRUE(windowClass.ensure());
        EXPECT_EQ(registeredProcedure(), &liveProc);
        WNDCLASS wc {};
        ASSERT_TRUE(GetClassInfo(nullptr, kName, &wc));
        EXPECT_EQ(wc.cbWndExtra, int(sizeof(LONG_PTR)));
        EXPECT_TRUE(windowClass.ensure());
        EXPECT_EQ(registeredProcedure(), &liveProc);
    }
    EXPECT_EQ(registeredProcedure(), nullptr);
}

} // namespace
