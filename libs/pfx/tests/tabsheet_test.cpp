// The kit's growing tab sheet: the frame's margins kept as the window is
// made larger or smaller, the tabs never smaller than 20 pixels, and the
// pages placed inside the tabs' display area.
#include "kspfx/tabsheet.h"

#include <gtest/gtest.h>

namespace {

struct Sheet {
    Sheet()
    {
        // A popup without border: its client area is the whole window.
        window = CreateWindowEx(0, "STATIC", "", WS_POPUP, 10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
        frame = CreateWindowEx(0, "STATIC", "", WS_CHILD, 70, 4, 200, 150, window, nullptr, nullptr, nullptr);
        tabs = CreateWindowEx(
            0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, 70, 4, 200, 150, window, nullptr, nullptr, nullptr);
    }
    ~Sheet()
    {
        if (window)
            DestroyWindow(window);
    }
    void resize(int width, int height)
    {
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND window = nullptr;
    HWND frame = nullptr;
    HWND tabs = nullptr;
};

TEST(TabSheet, ChildRectIsInTheParentsClientCoordinates)
{
    Sheet s;
    ASSERT_TRUE(s.window && s.frame && s.tabs);
    const RECT r = pfx::childRect(s.window, s.frame);
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 270);
    EXPECT_EQ(r.bottom, 154);
}

TEST(TabSheet, TabsKeepTheFramesMarginsAndTwentyPixelsAtTheLeast)
{
    // The frame stands 30 pixels from the right edge, 46 from the bottom.
    const struct {
        const char* label;
        int width, height;
        LONG right, bottom;
    } rows[] = {
        {"larger", 400, 300, 370, 254},
        {"as made", 300, 200, 270, 154},
        {"narrow and low", 120, 80, 90, 34},
        {"smaller than the margins", 80, 40, 90, 24},
    };
    Sheet s;
    ASSERT_TRUE(s.window && s.frame && s.tabs);
    pfx::TabSheet sheet;
    sheet.keepMargins(s.window, s.frame);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        s.resize(r.width, r.height);
        sheet.stretch(s.window, s.tabs);
        const RECT t = pfx::childRect(s.window, s.tabs);
        EXPECT_EQ(t.left, 70);
        EXPECT_EQ(t.top, 4);
        EXPECT_EQ(t.right, r.right);
        EXPECT_EQ(t.bottom, r.bottom);
    }
}

TEST(TabSheet, PagesGoInsideTheTabsBelowTheirStrip)
{
    Sheet s;
    ASSERT_TRUE(s.window && s.frame && s.tabs);
    TCITEM item {};
    item.mask = TCIF_TEXT;
    char text[] = "page";
    item.pszText = text;
    SendMessage(s.tabs, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    const RECT tabs = pfx::childRect(s.window, s.tabs);
    const RECT area = pfx::TabSheet::pageArea(s.window, s.tabs);
    EXPECT_GE(area.left, tabs.left);
    EXPECT_GT(area.top, tabs.top);
    EXPECT_LE(area.right, tabs.right);
    EXPECT_LE(area.bottom, tabs.bottom);
    EXPECT_LT(area.left, area.right);
    EXPECT_LT(area.top, area.bottom);
}

} // namespace
