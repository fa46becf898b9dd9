// Popup menus built from tables of rows.
#include "vtutil/menurows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row becomes an item in order: a command with its id and text, or a
// separator for a row without text; an empty table adds nothing.
TEST(MenuRows, EachRowIsAnItemInOrder)
{
    const MenuRow rows[] = {{101, "&Open"}, {0, nullptr}, {102, "&Close"}};
    HMENU menu = CreatePopupMenu();
    ASSERT_NE(menu, nullptr);
    AppendMenuRows(menu, rows);
    AppendMenuRows(menu, {});
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    char text[32] = {};
    EXPECT_EQ(GetMenuItemID(menu, 0), 101u);
    GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Open");
    EXPECT_NE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(GetMenuItemID(menu, 2), 102u);
    GetMenuString(menu, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Close");
    DestroyMenu(menu);
}

// A popup of rows goes onto the bar under its title, after what is there.
TEST(MenuRows, APopupOfRowsGoesOntoTheBarUnderItsTitle)
{
    const MenuRow file[] = {{201, "&New"}, {202, "E&xit"}};
    const MenuRow help[] = {{301, "&About"}};
    HMENU bar = CreateMenu();
    ASSERT_NE(bar, nullptr);
    HMENU first = AppendMenuPopup(bar, "&File", file);
    HMENU second = AppendMenuPopup(bar, "&Help", help);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    char text[32] = {};
    GetMenuString(bar, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Help");
    EXPECT_EQ(GetSubMenu(bar, 0), first);
    EXPECT_EQ(GetMenuItemCount(first), 2);
    EXPECT_EQ(GetMenuItemID(first, 1), 202u);
    EXPECT_EQ(GetMenuItemID(second, 0), 301u);
    DestroyMenu(bar);
}

// A window's menu bar of one popup: the popup under its title holds the rows.
TEST(MenuRows, AMenuBarOfOnePopup)
{
    const MenuRow rows[] = {{401, "&Copy"}, {0, nullptr}, {402, "&Close"}};
    HMENU bar = CreateMenuBar("&File", rows);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    char text[32] = {};
    GetMenuString(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&File");
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemCount(popup), 3);
    EXPECT_EQ(GetMenuItemID(popup, 2), 402u);
    DestroyMenu(bar);
}

} // namespace
