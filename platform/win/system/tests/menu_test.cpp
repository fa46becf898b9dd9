// Menus: items, state round trips, submenus and popup tracking answered by
// the harness.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `flags` decides whether `item` is a position or a command ID. Texts over 63 characters come back
// cut.
std::string menuText(HMENU m, UINT item, UINT flags)
{
    char buf[64];
    GetMenuString(m, item, buf, sizeof buf, flags);
    return buf;
}

// Each test starts with a fresh bar holding two popups. The command IDs differ across both popups
// (100s and 200s), so a search by command from the bar finds one item at most.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = CreateMenu();
        file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 100, "&Open");
        // The separator takes position 1, which puts "&Save" at position 2.
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING | MF_GRAYED, 101, "&Save");
        view = CreatePopupMenu();
        AppendMenu(view, MF_STRING, 200, "Zoom &In");
        AppendMenu(view, MF_STRING, 201, "Zoom &Out");
        AppendMenu(view, MF_STRING, 202, "Actual Size");
        // With MF_POPUP the ID parameter carries the submenu's handle. From here on the bar owns
        // the popup and destroys it along with itself.
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    }
    void TearDown() override
    {
        // Some tests destroy the bar themselves. Submenus still attached go with it, so they need
        // no call of their own.
        if (IsMenu(bar))
            DestroyMenu(bar);
        // The responder outlives a test unless it is reset, and it may hold references to that
        // test's locals.
        vtsys::harness::setPopupMenuResponder(nullptr);
    }
    HMENU bar = nullptr, file = nullptr, view = nullptr;
};

TEST_F(MenuTest, ItemsAndSubmenusAreReachableByPositionAndCommand)
{
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetSubMenu(bar, 1), view);
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1)); // a submenu item has no command
    EXPECT_EQ(GetMenuItemID(file, 2), 101u);
    EXPECT_EQ(menuText(bar, 1, MF_BYPOSITION), "&View");
    // By command the search goes down into the submenus.
    EXPECT_EQ(menuText(bar, 201, MF_BYCOMMAND), "Zoom &Out");
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    // A submenu item reports MF_POPUP and its item count in the high byte.
    const UINT popupState = GetMenuState(bar, 1, MF_BYPOSITION);
    EXPECT_TRUE(popupState & MF_POPUP);
    // The View menu has three items, so the state is 0x300 plus the flags in the low byte.
    EXPECT_EQ(popupState >> 8, 3u);
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(MenuTest, CheckAndEnableReturnThePreviousState)
{
    // The item sits in the View popup and is reached through the bar. The same call is made twice:
    // the first answer is the state before any check, the second the state the first call left.
    EXPECT_EQ(CheckMenuItem(bar, 200, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 200, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_TRUE(GetMenuState(view, 200, MF_BYCOMMAND) & MF_CHECKED);
    // MF_BYCOMMAND is 0, so leaving it out still means a search by command. A missing item gives
    // -1, which differs from MF_UNCHECKED (0).
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_CHECKED), static_cast<DWORD>(-1));

    // Item 101 was appended grayed, and that is the previous state returned here.
    EXPECT_EQ(EnableMenuItem(file, 101, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
    EXPECT_EQ(EnableMenuItem(file, 0, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(file, 999, MF_GRAYED), -1);
}

TEST_F(MenuTest, RadioCheckLeavesOneItemChecked)
{
    // The arguments are first, last and the item to check. The mark goes to 201 and is taken from
    // the rest of 200 to 202.
    ASSERT_TRUE(CheckMenuRadioItem(view, 200, 202, 201, MF_BYCOMMAND));
    EXPECT_FALSE(GetMenuState(view, 200, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(view, 201, MF_BYCOMMAND) & MF_CHECKED);
    // The same group by position: 0 to 2 are the items 200 to 202, so position 2 checks 202.
    ASSERT_TRUE(CheckMenuRadioItem(view, 0, 2, 2, MF_BYPOSITION));
    EXPECT_FALSE(GetMenuState(view, 201, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(view, 202, MF_BYCOMMAND) & MF_CHECKED);
    MENUITEMINFO info {};
    info.cbSize = sizeof info;
    // The radio mark is part of the item's type, not its state, so it is asked for with
    // MIIM_FTYPE.
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfo(view, 202, FALSE, &info));
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
}

TEST_F(MenuTest, InsertModifyDeleteAndRemove)
{
    // The new item goes in front of the one named: 102 takes position 2 and 101 moves to 3.
    ASSERT_TRUE(InsertMenu(file, 101, MF_BYCOMMAND | MF_STRING, 102, "Save &As"));
    EXPECT_EQ(GetMenuItemID(file, 2), 102u);
    EXPECT_EQ(GetMenuItemID(file, 3), 101u);
    // Position -1 appends, here as position 4 after the existing 0 to 3.
    ASSERT_TRUE(InsertMenu(file, static_cast<UINT>(-1), MF_BYPOSITION, 103, "E&xit"));
    EXPECT_EQ(GetMenuItemID(file, 4), 103u);
    // ModifyMenu replaces the ID as well, so later lookups must use 104 instead of 103.
    ASSERT_TRUE(ModifyMenu(file, 103, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 104, "Quit"));
    EXPECT_EQ(menuText(file, 104, MF_BYCOMMAND), "Quit");
    EXPECT_TRUE(GetMenuState(file, 104, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(InsertMenu(file, 999, MF_BYCOMMAND, 105, "nowhere"));

    // RemoveMenu detaches a submenu and leaves it alive; DeleteMenu destroys it.
    ASSERT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(view));
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(file));
    // Once detached, the popup no longer belongs to the bar, and TearDown would not free it.
    DestroyMenu(view);
    EXPECT_FALSE(IsMenu(view));
}

TEST_F(MenuTest, DestroyingAMenuDestroysItsSubmenus)
{
    ASSERT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(IsMenu(view));
    // A destroyed handle is refused by every later call instead of being taken for an empty menu:
    // the count is -1, not 0.
    EXPECT_FALSE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), -1);
    EXPECT_FALSE(AppendMenu(bar, MF_STRING, 1, "x"));
}

TEST_F(MenuTest, MenuItemInfoRoundTrip)
{
    MENUITEMINFO in {};
    in.cbSize = sizeof in;
    // The mask names the fields that count; the others are ignored.
    in.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA;
    in.wID = 300;
    in.dwTypeData = const_cast<char*>("Properties...");
    in.fState = MFS_CHECKED | MFS_DEFAULT;
    in.dwItemData = 0xABCD;
    ASSERT_TRUE(InsertMenuItem(file, 0, TRUE, &in));

    // Room for 7 characters and the null, shorter than the 13 characters of "Properties...".
    char buf[8];
    MENUITEMINFO out {};
    out.cbSize = sizeof out;
    out.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA;
    out.dwTypeData = buf;
    // On input cch is the buffer's size with the null; on return it is the number of characters
    // copied without it.
    out.cch = sizeof buf;
    ASSERT_TRUE(GetMenuItemInfo(file, 300, FALSE, &out));
    EXPECT_EQ(out.wID, 300u);
    EXPECT_STREQ(buf, "Propert"); // truncated to the buffer
    EXPECT_EQ(out.cch, 7u);
    EXPECT_EQ(out.fState & (MFS_CHECKED | MFS_DEFAULT), static_cast<UINT>(MFS_CHECKED | MFS_DEFAULT));
    EXPECT_EQ(out.dwItemData, 0xABCDu);
    // Without a buffer the length is reported.
    out.dwTypeData = nullptr;
    out.cch = 0;
    ASSERT_TRUE(GetMenuItemInfo(file, 0, TRUE, &out));
    EXPECT_EQ(out.cch, 13u);

    MENUITEMINFO change {};
    change.cbSize = sizeof change;
    // Only the state is in the mask, so the item keeps its ID and can still be found as 300.
    change.fMask = MIIM_STATE;
    change.fState = MFS_GRAYED;
    ASSERT_TRUE(SetMenuItemInfo(file, 300, FALSE, &change));
    EXPECT_EQ(GetMenuState(file, 300, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

TEST_F(MenuTest, DefaultItemIsUnique)
{
    // The last argument selects the lookup: FALSE takes a command ID, TRUE a position.
    ASSERT_TRUE(SetMenuDefaultItem(view, 201, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(view, FALSE, 0), 201u);
    // Position 0 is item 200. Making it the default takes the mark from 201.
    ASSERT_TRUE(SetMenuDefaultItem(view, 0, TRUE));
    EXPECT_EQ(GetMenuDefaultItem(view, TRUE, 0), 0u);
    EXPECT_FALSE(GetMenuState(view, 201, MF_BYCOMMAND) & MF_DEFAULT);
    // -1 clears the default, and the query then answers -1 as well.
    ASSERT_TRUE(SetMenuDefaultItem(view, static_cast<UINT>(-1), FALSE));
    EXPECT_EQ(GetMenuDefaultItem(view, FALSE, 0), static_cast<UINT>(-1));
}

// The window procedure is a plain function without an object, so its log is static. A test must
// clear it before use.
struct CommandLog {
    static inline std::vector<WPARAM> commands;
    static inline int initPopups = 0;
    static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_COMMAND)
            commands.push_back(w);
        if (m == WM_INITMENUPOPUP)
            ++initPopups;
        return DefWindowProc(h, m, w, l);
    }
};

TEST_F(MenuTest, TrackPopupMenuIsAnsweredByTheHarness)
{
    vtsys::test::registerTestClass("MenuTestOwner", CommandLog::proc);
    HWND owner = vtsys::test::createTestWindow("MenuTestOwner", "owner", WS_OVERLAPPEDWINDOW, 200, 200);
    ASSERT_TRUE(owner);
    CommandLog::commands.clear();
    CommandLog::initPopups = 0;

    // Nothing is chosen without a responder.
    EXPECT_EQ(TrackPopupMenu(view, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);

    // The responder writes to this through a reference, so it has to live as long as that
    // responder is in place.
    HMENU seen = nullptr;
    vtsys::harness::setPopupMenuResponder([&](HMENU m) {
        seen = m;
        return 201u;
    });
    EXPECT_EQ(TrackPopupMenu(view, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr), 201);
    EXPECT_EQ(seen, view);
    EXPECT_TRUE(CommandLog::commands.empty()); // TPM_RETURNCMD posts nothing

    // Without TPM_RETURNCMD the choice arrives as WM_COMMAND.
    EXPECT_TRUE(TrackPopupMenu(view, 0, 10, 10, 0, owner, nullptr));
    // The choice is posted, not sent, so the log stays empty until the queue is pumped.
    vtsys::harness::pumpPending();
    ASSERT_EQ(CommandLog::commands.size(), 1u);
    EXPECT_EQ(LOWORD(CommandLog::commands[0]), 201);
    // The two calls answered with a choice account for at least two. Whether the call without a
    // responder also announces its popup is left open.
    EXPECT_GE(CommandLog::initPopups, 2);

    // A grayed item cannot be chosen.
    vtsys::harness::setPopupMenuResponder([](HMENU) { return 101u; });
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
    DestroyWindow(owner);
}

} // namespace
