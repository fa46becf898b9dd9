// The keys of the menu bar and the status help of its items, through the
// main frame's window.
#include "frame_fixture.h"
#include "model/strings_app.h"
#include "ui/statusbar.h"

#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Accelerator texts as menu files and the program's strings write them.
TEST(MenuKeys, AcceleratorTextsNameTheirKeys)
{
    // For a letter or digit the expected key is its upper-case character code, which is also its
    // virtual-key code. The last four columns are compared only where valid is true.
    struct Case {
        const char* text;
        bool valid;
        UINT key;
        bool ctrl, shift, alt;
    };
    // A plus sign is both separator and key. "Ctrl++" is Ctrl with the plus key and gives VK_ADD,
    // while "Ctrl+" has nothing after the separator and is refused. "Ctrl+Shift" is refused too,
    // since it names modifiers but no key.
    const Case cases[] = {
        {"Ctrl+O", true, 'O', true, false, false},
        {"ctrl+shift+s", true, 'S', true, true, false},
        {"Shift+F5", true, VK_F5, false, true, false},
        {"Alt+X", true, 'X', false, false, true},
        {"Del", true, VK_DELETE, false, false, false},
        {"F1", true, VK_F1, false, false, false},
        {"F24", true, VK_F24, false, false, false},
        {"Ctrl++", true, VK_ADD, true, false, false},
        {"Ctrl+1", true, '1', true, false, false},
        {" Ctrl+Z ", true, 'Z', true, false, false},
        {"F25", false, 0, false, false, false},
        {"F0", false, 0, false, false, false},
        {"Hyper+X", false, 0, false, false, false},
        {"Ctrl+", false, 0, false, false, false},
        {"", false, 0, false, false, false},
        {"Ctrl+Shift", false, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MenuKey key;
        // A failed parse is checked by its result alone. The key is declared inside the loop, so
        // no modifier carries over from the case before.
        ASSERT_EQ(parseAcceleratorText(c.text, key), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(key.key, c.key);
        EXPECT_EQ(key.ctrl, c.ctrl);
        EXPECT_EQ(key.shift, c.shift);
        EXPECT_EQ(key.alt, c.alt);
    }
}

// The table of a bar: items at any depth, popups (Undo) with their own
// key, in menu order.
TEST(MenuKeys, TheBarsTableHoldsItemsAndPopupsAtAnyDepth)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    HMENU undo = CreatePopupMenu();
    HMENU deeper = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 101, "&New...\tCtrl+N");
    AppendMenu(file, MF_STRING, 103, "&Close");
    AppendMenu(deeper, MF_STRING, 3105, "&Sub-sample\tShift+F5");
    // With MF_POPUP the id argument carries the submenu's handle. The submenu then belongs to its
    // parent, which is why destroying the bar at the end is enough for all five menus.
    AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(deeper), "&Frames");
    AppendMenu(undo, MF_STRING, 2001, "Filter");
    AppendMenu(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(undo), "&Undo\tCtrl+Z");
    AppendMenu(edit, MF_STRING, 3000, "Cu&t\tBogus+T");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    const std::vector<MenuAccelerator> table = menuAccelerators(bar);
    // Close and Filter have no text after a tab, and "Bogus+T" names no known modifier, so these
    // three items get no entry. New, Sub-sample and Undo remain.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].commandId, 101u);
    EXPECT_EQ(table[0].topIndex, 0);
    EXPECT_EQ(table[1].commandId, 3105u);
    // Sub-sample lies two levels down, but topIndex still counts on the bar: File is 0. The owner
    // is the menu that directly holds the item.
    EXPECT_EQ(table[1].topIndex, 0);
    EXPECT_EQ(table[1].owner, deeper);
    // A popup has no command id, so its entry carries 0 and is told apart by its menu handle.
    EXPECT_EQ(table[2].commandId, 0u);
    EXPECT_EQ(table[2].popup, undo);
    EXPECT_EQ(table[2].topIndex, 1);
    EXPECT_TRUE(table[2].key.ctrl);
    EXPECT_EQ(table[2].key.key, static_cast<UINT>('Z'));
    DestroyMenu(bar);
}

// The pointer on the greyed item of a tool that is not installed: the
// status bar says so; on an item of the program: its description.
TEST(MenuKeys, AGreyedToolsItemSaysInTheStatusBarThatItIsNotInstalled)
{
    RegisterAppStrings();
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
    BindStatusBar(frame);
    ASSERT_NE(CreateStatusBar(frame), nullptr);
    char path[] = "/tmp/vtmenukeys-XXXXXX.mnu";
    // mkstemps fills in the X characters in place, so path must be a writable array. The 4 is the
    // length of the ".mnu" suffix that is left alone.
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << "columnbegin &Tools\r\n"
                           "item &Missing Tool..., Runs a tool that is not here, VTNOSUCH32, 0, 1\r\n"
                           "progitem &New Image..., Creates a new image, 101\r\n"
                           "endcolumn\r\n";
    HMENU bar = MenuFileReader(path);
    std::remove(path);
    ASSERT_NE(bar, nullptr);
    const auto& entries = menuItemTable().entries;
    ASSERT_GE(entries.size(), 2u);
    const MenuItemEntry& missing = entries[0];
    ASSERT_TRUE(missing.flags & MIF_UNAVAILABLE);
    HMENU tools = GetSubMenu(bar, 0);
    // WM_MENUSELECT packs the item id in the low word and the MF_ flags in the high word of
    // wParam; lParam is the menu that holds the item.
    SendMessage(
        frame, WM_MENUSELECT, MAKEWPARAM(missing.commandId, MF_HILITE | MF_GRAYED), reinterpret_cast<LPARAM>(tools));
    EXPECT_EQ(GetStatusText(0), "This tool is not installed");
    SendMessage(frame, WM_MENUSELECT, MAKEWPARAM(101, MF_HILITE), reinterpret_cast<LPARAM>(tools));
    EXPECT_EQ(GetStatusText(0), "Creates a new image");
    DestroyMenu(bar);
    BindStatusBar(nullptr);
    closeMainFrame(frame);
    // The item table is shared by the whole process, so it is emptied here for the tests that
    // follow.
    menuItemTable().reset();
}

} // namespace
