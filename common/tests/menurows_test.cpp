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

} // namespace
