// The kit's growing tab sheet: the frame's margins kept as the window is
// made larger or smaller, the tabs never smaller than 20 pixels, the pages
// placed inside the tabs' display area, and the tabs as a tool adds them.
#include "kspfx/tabsheet.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(TabSheet, AddedTabsKeepTheirTextPageAndPicture)
{
    // Inserted out of order: each goes where its index says, the later
    // ones moving right.  Japanese captions stay as they are.
    const struct {
        int index;
        const char* caption;
        LPARAM page;
        int image;
    } adds[] = {
        {0, "図形", 0, 5},
        {1, "オプション", 3, -1},
        {1, "測定", 1, 6},
    };
    const struct {
        const char* caption;
        LPARAM page;
        int image;
    } expected[] = {{"図形", 0, 5}, {"測定", 1, 6}, {"オプション", 3, -1}};
    Sheet s;
    ASSERT_TRUE(s.tabs);
    // A tab without a picture has none (-1 as read back), not the one of
    // the tab added before it.
    for (const auto& a : adds)
        pfx::addTab(s.tabs, a.index, a.caption, a.page, a.image);
    ASSERT_EQ(SendMessage(s.tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        char text[64] = {};
        TCITEM item {};
        item.mask = TCIF_TEXT | TCIF_PARAM | TCIF_IMAGE;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ASSERT_TRUE(SendMessage(s.tabs, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(std::string(text), expected[i].caption);
        EXPECT_EQ(item.lParam, expected[i].page);
        EXPECT_EQ(item.iImage, expected[i].image);
    }
}

} // namespace
