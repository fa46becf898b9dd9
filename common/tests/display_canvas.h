// A plain window to draw into, and pixel checks on what it shows.
#ifndef VTUTIL_TESTS_DISPLAY_CANVAS_H
#define VTUTIL_TESTS_DISPLAY_CANVAS_H

#include "vtsys/harness.h"
#include "vtutil32.h"

#include <gtest/gtest.h>

namespace vttest {

// Gives each display test a visible window and its DC at a chosen screen depth. SetUp starts at 32
// bits, and a test may call useScreenDepth again, which replaces both window and DC, so a line
// handle opened on the old DC must not be used afterwards. TearDown restores 32 bits for the tests
// that follow.
class DisplayCanvas : public ::testing::Test {
protected:
    void SetUp() override { useScreenDepth(32); }
    void TearDown() override
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
        if (m_window)
            DestroyWindow(m_window);
        vtsys::harness::setScreenBitDepth(32);
        InitDisplayUtils();
    }

    void useScreenDepth(int bits)
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
        if (m_window)
            DestroyWindow(m_window);
        vtsys::harness::setScreenBitDepth(bits);
        // Has to follow the depth change, since it sets the display state from the current depth.
        ASSERT_EQ(InitDisplayUtils(), 1);
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc {};
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = "VtDisplayCanvas";
            RegisterClass(&wc);
            registered = true;
        }
        m_window = CreateWindowEx(0, "VtDisplayCanvas", "Canvas", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_dc = GetDC(m_window);
        ASSERT_NE(m_dc, nullptr);
    }

    COLORREF pixel(int x, int y) const { return vtsys::harness::readPixel(m_window, x, y); }
    // Reads red alone, so it suits only pixels whose channels are equal.
    int grey(int x, int y) const { return GetRValue(pixel(x, y)); }

    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    HWND m_window = nullptr;
    HDC m_dc = nullptr;
};

} // namespace vttest

#endif
