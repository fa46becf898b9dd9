// Menu files, the menu model and the availability rules.
#include "app.h"
#include "ui/mainframe.h"
#include "model/menu.h"
#include "model/menu_help.h"
#include "model/programinfo.h"
#include "ui/menu_select.h"
#include "model/settings.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winreg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads a caption by position, since popups have no command id to look up. The buffer starts
// zeroed, so a position without an item gives an empty string; captions are cut at 255 characters.
std::string itemText(HMENU menu, int pos)
{
    char buf[256] = {};
    GetMenuString(menu, static_cast<UINT>(pos), buf, sizeof buf, MF_BYPOSITION);
    return buf;
}

// Gives each test a program folder of its own and points the menu environment at it. The reader
// then finds only those module files the test has created with touch(). The item table is global,
// so TearDown clears it.
class MenuFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep test processes that run at the same time out of
        // each other's folders.
        m_dir = fs::temp_directory_path()
            / ("vtmenu_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left behind under the same name could hold module files and make an item
        // available that the test expects to be missing.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Resources");
        fs::create_directories(m_dir / "exe");
        MenuEnvironment env;
        env.programFolder = m_dir.string();
        env.executableFolder = (m_dir / "exe").string();
        // No module counts as loaded, so a tool item's availability depends on the files in the
        // test folder and not on the state of the process.
        env.isModuleLoaded = [](const std::string&) { return false; };
        setMenuEnvironment(env);
        // The registry result for the image database outlives a single read, so one found by an
        // earlier test has to be dropped here.
        menuForgetImageDatabase();
    }
    void TearDown() override
    {
        // These bars are never attached to a window, so no window destroys them. DestroyMenu takes
        // the submenus along.
        for (HMENU m : m_bars)
            DestroyMenu(m);
        resetMenuEnvironment();
        // The table can still hold the handle of a Window menu that was just destroyed with its
        // bar.
        menuItemTable().reset();
        fs::remove_all(m_dir);
    }

    // Writes the lines with CR LF line ends.
    std::string write(const std::string& name, const std::vector<std::string>& lines)
    {
        // The file lands in Resources, and a second call with the same name replaces it. The
        // stream closes on return, so the reader that gets the path sees the complete file.
        const fs::path p = m_dir / "Resources" / name;
        std::ofstream out(p, std::ios::binary);
        for (const std::string& l : lines)
            out << l << "\r\n";
        return p.string();
    }
    // Only the existence of the file matters to the tests; the single byte is filler. The
    // temporary stream closes at the end of the statement.
    void touch(const fs::path& p) { std::ofstream(p, std::ios::binary) << "x"; }

    // Each call overwrites t.mnu and refills the global table, while bars from earlier calls live
    // on until TearDown. References to table entries must not be kept across a second call.
    HMENU read(const std::vector<std::string>& lines)
    {
        HMENU bar = MenuFileReader(write("t.mnu", lines).c_str());
        m_bars.push_back(bar);
        return bar;
    }
    const MenuItemTable& table() { return menuItemTable(); }

    fs::path m_dir;
    std::vector<HMENU> m_bars;
};

TEST(MenuNumber, FieldForms)
{
    // Blanks are dropped anywhere, so " 1 2 " is 12, and an empty field is -1. After a prefix, an
    // invalid digit counts as zero but still takes its place: "0x1G" is 1 * 16 + 0 = 16 and "0b12"
    // is 1 * 2 + 0 = 2. A decimal field instead stops at the first other character, so "7abc" is
    // 7. "0xFFFFFFFF" wraps to -1 in 32 bits.
    struct Case {
        const char* field;
        int32_t value;
    } cases[] = {
        {"0x1F", 31},
        {"0b101", 5},
        {"12", 12},
        {"", -1},
        {" 1 2 ", 12},
        {"0X10", 16},
        {"0B11", 3},
        {"0x1G", 16},
        {"0b12", 2},
        {"abc", 0},
        {"-5", -5},
        {"0xFFFFFFFF", -1},
        {"7abc", 7},
        {"0x200000", 0x200000},
    };
    // The quotes in the message keep an empty field or one with outer blanks recognizable.
    for (const Case& c : cases)
        EXPECT_EQ(parseMenuNumber(c.field), c.value) << '"' << c.field << '"';
}

TEST_F(MenuFileTest, CommentsOnlyGiveEmptyBarAndTable)
{
    HMENU bar = read({"# a comment", "#item X, d, vtx32, 0, 1", "", "   "});
    ASSERT_TRUE(IsMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), 0);
    EXPECT_TRUE(table().entries.empty());
    // Ids handed out by the reader start at 400, and a file without items uses none of them.
    EXPECT_EQ(table().nextCommandId, 400u);
}

TEST_F(MenuFileTest, MissingFileGivesEmptyBarAndClearsOldTable)
{
    // Fills the table first, so that the empty table after the missing file proves that it was
    // cleared and not merely never filled.
    read({"columnbegin &File", "progitem &Open, Opens, 102", "endcolumn"});
    ASSERT_EQ(table().entries.size(), 1u);
    // A missing file still yields a valid, empty bar and not null, so a caller can use the result
    // without a special case.
    HMENU bar = MenuFileReader((m_dir / "Resources" / "none.mnu").c_str());
    m_bars.push_back(bar);
    ASSERT_TRUE(IsMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), 0);
    EXPECT_TRUE(table().entries.empty());
}

TEST_F(MenuFileTest, ColumnsItemsAndAccelerators)
{
    // Makes the first tool available; vtnone32.dll is left out on purpose for the opposite case.
    touch(m_dir / "vttool32.dll");
    // The file holds a backslash and a t before Ctrl+O, which the reader turns into a real tab.
    // Blanks or a tab before the keyword are skipped.
    HMENU bar = read({
        "columnbegin &File",
        "  progitem &Open...\\tCtrl+O, Opens an image, 0, 102",
        "\titem &Tool, Runs the tool, VTTOOL32, 0x80, 7",
        "separator",
        "endcolumn",
        "columnbegin &Process",
        "item &Missing, Not installed, vtnone32.dll, 0, 3",
        "endcolumn",
    });
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(itemText(bar, 0), "&File");
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(itemText(file, 0), "&Open...\tCtrl+O");
    EXPECT_EQ(GetMenuItemID(file, 0), 102u);
    EXPECT_EQ(GetMenuItemID(file, 1), 400u);
    EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR);

    // Five lines inside the columns add only three entries' worth of commands at most: the
    // separator makes a menu item but, with no button read before it, no table entry.
    ASSERT_EQ(table().entries.size(), 3u);
    const MenuItemEntry& open = table().entries[0];
    EXPECT_EQ(open.commandId, 102);
    // A progitem has no tool number, which the table records as -1.
    EXPECT_EQ(open.number, -1);
    EXPECT_EQ(open.flags, 0u);
    EXPECT_EQ(open.text, "Opens an image");
    EXPECT_TRUE(open.module.empty());

    const MenuItemEntry& tool = table().entries[1];
    // A tool's module name is stored in lower case with .dll added, so VTTOOL32 becomes
    // vttool32.dll.
    EXPECT_EQ(tool.module, "vttool32.dll");
    // Comparing the whole value also proves that no unavailable bit was added to the flags of the
    // file.
    EXPECT_EQ(tool.flags, 0x80u);
    EXPECT_EQ(tool.number, 7);
    EXPECT_EQ(tool.columnIndex, 0);
    EXPECT_EQ(tool.kind, MEK_TOOL);

    const MenuItemEntry& missing = table().entries[2];
    EXPECT_EQ(missing.columnIndex, 1);
    // The progitem brought its own id 102, so the counter moved only for the two tools: 400, then
    // 401.
    EXPECT_EQ(missing.commandId, 401);
    // A missing module marks the entry but keeps it, with its id, in the table. Leaving the item
    // out of the menu takes an extra flag, as HideIfMissingLeavesItemOutButRegisters shows.
    EXPECT_TRUE(missing.flags & MIF_UNAVAILABLE);
    EXPECT_EQ(table().nextCommandId, 402u);
}

TEST_F(MenuFileTest, HiddenMarkPerKeyword)
{
    // The % mark works differently per keyword. It keeps item and progitem out of the menu but not
    // out of the table, has no effect on macroitem, and drops a button altogether.
    HMENU bar = read({
        "columnbegin &Tools",
        "%item Hidden, d, vtx32, 0, 1",
        "%macroitem Macro, d, Demo.vtm, 0, Main",
        "%progitem Prog, d, 0, 150",
        "endcolumn",
        "%button HiddenButton, d, vtx32, 0, 1",
        "button Shown, tip, vtx32, 0, 2",
    });
    HMENU tools = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(tools), 1);
    EXPECT_EQ(itemText(tools, 0), "Macro");
    // The hidden item has already taken 400, so the macro item gets 401.
    EXPECT_EQ(GetMenuItemID(tools, 0), 401u);
    // hidden item: entry and id, no menu item; hidden button: nothing.
    ASSERT_EQ(table().entries.size(), 4u);
    EXPECT_EQ(table().entries[0].commandId, 400);
    EXPECT_EQ(table().entries[1].kind, MEK_MACRO);
    EXPECT_EQ(table().entries[1].module, "Demo.vtm");
    EXPECT_EQ(table().entries[1].target, "Main");
    EXPECT_EQ(table().entries[2].commandId, 150);
    EXPECT_EQ(table().entries[3].label, "Shown");
    EXPECT_EQ(table().entries[3].text, "tip");
    // The hidden button used no id: 400 went to the hidden item, 401 to the macro, and the shown
    // button follows with 402.
    EXPECT_EQ(table().entries[3].commandId, 402);
}

TEST_F(MenuFileTest, ProgItemWithOneOrTwoNumbers)
{
    // With one number, that number is the command id and the flags are 0. With two, the flags come
    // first and the id second.
    read({"progitem A, d, 150", "progitem B, d, 0x20000, 151", "progbutton C, tip, 5, 152"});
    ASSERT_EQ(table().entries.size(), 3u);
    EXPECT_EQ(table().entries[0].commandId, 150);
    EXPECT_EQ(table().entries[0].flags, 0u);
    EXPECT_EQ(table().entries[1].commandId, 151);
    EXPECT_EQ(table().entries[1].flags, 0x20000u);
    EXPECT_EQ(table().entries[2].commandId, 152);
    EXPECT_EQ(table().entries[2].label, "C");
    EXPECT_EQ(table().entries[2].number, -1);
    // All three ids come from the file, so the counter has not moved.
    EXPECT_EQ(table().nextCommandId, 400u);
}

TEST_F(MenuFileTest, ReloadStartsIdsAndColumnsAgain)
{
    const std::vector<std::string> lines = {"columnbegin &A", "item X, d, vtx32, 0, 1", "endcolumn", "columnbegin &B",
        "item Y, d, vtx32, 0, 2", "endcolumn"};
    // Reading the same lines twice shows that ids and columns restart. Without that, the second
    // pass would give 402 and 403 in columns 2 and 3.
    read(lines);
    read(lines);
    ASSERT_EQ(table().entries.size(), 2u);
    EXPECT_EQ(table().entries[0].commandId, 400);
    EXPECT_EQ(table().entries[0].columnIndex, 0);
    EXPECT_EQ(table().entries[1].columnIndex, 1);
    EXPECT_EQ(table().nextCommandId, 402u);
}

TEST_F(MenuFileTest, FullTableStillPlacesItems)
{
    std::vector<std::string> lines = {"columnbegin &Many"};
    // One item more than the table holds: 400 entries with ids 400 to 799, and a 401st item that
    // finds no room.
    for (int i = 0; i < 401; ++i)
        lines.push_back("item I" + std::to_string(i) + ", d, vtx32, 0, " + std::to_string(i));
    lines.push_back("endcolumn");
    HMENU bar = read(lines);
    EXPECT_EQ(table().entries.size(), 400u);
    HMENU many = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(many), 401);
    const UINT lastId = GetMenuItemID(many, 400);
    // The last item is visible in the menu, but code that looks up its id must cope with a null
    // entry.
    EXPECT_EQ(findMenuEntry(lastId), nullptr);
    EXPECT_EQ(table().entries.back().commandId, 799);
}

TEST_F(MenuFileTest, SeparatorAfterButtonsIsToolbarSeparator)
{
    // Once a button has been read, a plain separator belongs to the toolbar, even inside an open
    // column. It becomes a table entry with id 0, and the menu keeps its single item.
    HMENU bar
        = read({"button B, tip, vtx32, 0, 1", "columnbegin &Late", "progitem P, d, 160", "separator", "endcolumn"});
    HMENU late = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(late), 1);
    ASSERT_EQ(table().entries.size(), 3u);
    const MenuItemEntry& sep = table().entries[2];
    EXPECT_EQ(sep.label, "SEPARATOR");
    EXPECT_EQ(sep.commandId, 0);
    EXPECT_EQ(sep.number, -1);
    EXPECT_TRUE(sep.module.empty());
}

TEST_F(MenuFileTest, WindowMenuNeedsCapitalW)
{
    // The caption is compared with its case, so &window is an ordinary column and no Window menu
    // is noted.
    read({"columnbegin &window", "progitem a, d, 601", "endcolumn"});
    EXPECT_EQ(table().windowMenu, nullptr);
    HMENU bar = read({"columnbegin &File", "endcolumn", "columnbegin &Window", "progitem Tile, d, 601",
        "progitem Cascade, d, 602", "endcolumn"});
    EXPECT_EQ(table().windowMenu, GetSubMenu(bar, 1));
    // Counts the items the file itself puts in the Window menu.
    EXPECT_EQ(table().windowMenuItemCount, 2);
}

TEST_F(MenuFileTest, GroupsAndInsertionsIntoExistingMenus)
{
    // The last two numbers of singleitem, group and separator are column and position. Edit starts
    // as Cut, Sub; First goes to 0, Late to 1, and the separator then to 1 in front of Late.
    // Column 5 and column 7 do not exist, so Nowhere and Lost get no place. The surplus endgroup
    // and endcolumn at the end are ignored.
    HMENU bar = read({
        "columnbegin &Edit",
        "progitem Cut, d, 3000",
        "group Sub",
        "group Inner",
        "progitem Deep, d, 3001",
        "endgroup",
        "endgroup",
        "endcolumn",
        "singleitem First, d, vtx32, 0, 9, 0, 0",
        "singleitem Nowhere, d, vtx32, 0, 9, 5, 0",
        "group Late, 0, 1",
        "progitem L, d, 3002",
        "endgroup",
        "group Lost, 7, 0",
        "progitem Z, d, 3003",
        "endgroup",
        "separator 0, 1",
        "endgroup",
        "endcolumn",
    });
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    HMENU edit = GetSubMenu(bar, 0);
    // First, separator, Late, Cut, Sub
    ASSERT_EQ(GetMenuItemCount(edit), 5);
    EXPECT_EQ(itemText(edit, 0), "First");
    EXPECT_TRUE(GetMenuState(edit, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(itemText(edit, 2), "Late");
    EXPECT_EQ(itemText(edit, 3), "Cut");
    // An endgroup closes the innermost open group, so Inner sits in Sub and both are closed before
    // the column ends.
    HMENU sub = GetSubMenu(edit, 4);
    ASSERT_NE(sub, nullptr);
    HMENU inner = GetSubMenu(sub, 0);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(GetMenuItemID(inner, 0), 3001u);
    // Both singleitems registered entries, even the one without a place.
    EXPECT_EQ(table().entries.size(), 6u);
}

TEST_F(MenuFileTest, EntryKindsAndModuleNames)
{
    // The fields change meaning with the keyword: helpitem moves its file name to the target and
    // names winhelp.exe as module, htmlhelpitem leaves the module empty, and the COM and macro
    // forms keep the case of the name.
    read({"helpitem Topic, d, Guide.hlp, 0, 42", "htmlhelpitem Contents, d, Suite.chm, 0, 1",
        "comitem Com, d, Thing, 0, Vendor.Thing", "combutton CB, tip, lib.DLL, 0, Vendor.Thing",
        "macrobutton MB, tip, Tools.vtm, 0, Run"});
    ASSERT_EQ(table().entries.size(), 5u);
    EXPECT_EQ(table().entries[0].kind, MEK_WINHELP);
    EXPECT_EQ(table().entries[0].module, "winhelp.exe");
    EXPECT_EQ(table().entries[0].target, "Guide.hlp");
    EXPECT_EQ(table().entries[0].number, 42);
    EXPECT_EQ(table().entries[1].kind, MEK_HTMLHELP);
    EXPECT_TRUE(table().entries[1].module.empty());
    EXPECT_EQ(table().entries[2].kind, MEK_COM);
    // The .dll ending is added only where it is missing, and an existing one is recognized in any
    // case: lib.DLL below stays as written.
    EXPECT_EQ(table().entries[2].module, "Thing.dll");
    // Vendor.Thing is not registered here, and for COM entries the registration of the class
    // decides.
    EXPECT_TRUE(table().entries[2].flags & MIF_UNAVAILABLE);
    EXPECT_EQ(table().entries[3].module, "lib.DLL");
    EXPECT_EQ(table().entries[4].columnIndex, 0);
    // Every entry of this file takes an id from the counter, buttons and help topics included: 400
    // to 404.
    EXPECT_EQ(table().entries[4].commandId, 404);
}

TEST_F(MenuFileTest, HintsSection)
{
    read({"hintsbegin", "type = 2", "type=9", "basic = 1", "item X, d, vtx32, 0, 1", "endhints",
        "item Y, d, vtx32, 0, 1"});
    // The value is 0x02 from type = 2 plus 0x10 from basic = 1; type=9 leaves no trace in it.
    EXPECT_EQ(table().hintsValue, 0x12u);
    EXPECT_EQ(table().entries.size(), 1u); // the item inside the hints is ignored
}

TEST_F(MenuFileTest, EndStopsAndLfOnlyFilesRead)
{
    // Written directly because write() would end the lines with CR LF. The line after end must not
    // be read, so one entry remains.
    const fs::path p = m_dir / "Resources" / "lf.mnu";
    std::ofstream(p, std::ios::binary) << "progitem A, d, 150\nend\nprogitem B, d, 151\n";
    m_bars.push_back(MenuFileReader(p.c_str()));
    ASSERT_EQ(table().entries.size(), 1u);
    EXPECT_EQ(table().entries[0].commandId, 150);
}

TEST_F(MenuFileTest, HideIfMissingLeavesItemOutButRegisters)
{
    // Only the second module exists, and only in the executable's folder, which separates the two
    // checks: being placed in the menu and being available.
    touch(m_dir / "exe" / "vtexe32.dll");
    // The flag 0x200000 leaves an item out of the menu when its module is not found. The entry is
    // registered all the same.
    HMENU bar = read(
        {"columnbegin &T", "item Gone, d, vtgone32, 0x200000, 1", "item InExe, d, vtexe32, 0x200000, 2", "endcolumn"});
    HMENU t = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(t), 1);
    EXPECT_EQ(itemText(t, 0), "InExe");
    ASSERT_EQ(table().entries.size(), 2u);
    EXPECT_TRUE(table().entries[0].flags & MIF_UNAVAILABLE);
    // Placed from the executable's folder, but only the program folder counts for loading.
    EXPECT_TRUE(table().entries[1].flags & MIF_UNAVAILABLE);
}

TEST_F(MenuFileTest, SharedObjectCountsAsModuleFile)
{
    // A module named VTSO32.DLL in the menu file is satisfied by libVTSO32.so: lib goes in front
    // and .so takes the place of .DLL.
    touch(m_dir / "libVTSO32.so");
    read({"item X, d, VTSO32.DLL, 0, 1"});
    ASSERT_EQ(table().entries.size(), 1u);
    EXPECT_FALSE(table().entries[0].flags & MIF_UNAVAILABLE);
}

TEST_F(MenuFileTest, ImageDatabaseInProgramFolderNeedsNoRegistry)
{
    touch(m_dir / "vtgali32.dll");
    // With the database program beside the module, the gallery item is available without any
    // registry entry.
    touch(m_dir / "VTIMGDB.exe");
    read({"item Gallery, d, vtgali32, 0, 1"});
    EXPECT_FALSE(table().entries[0].flags & MIF_UNAVAILABLE);
    // Compare the result 1 in ImageDatabaseFromIntegrationList, where the registry supplied the
    // folder.
    EXPECT_EQ(imageDatabaseRegistryResult(), 0);
}

TEST_F(MenuFileTest, ImageDatabaseFromIntegrationList)
{
    touch(m_dir / "vtdb32.dll");
    // The module file exists, yet the item stays unavailable: the flag 0x100000 also ties it to
    // the image database, which is not found yet.
    read({"item Db, d, vtdb32, 0x100000, 1"});
    EXPECT_TRUE(table().entries[0].flags & MIF_UNAVAILABLE);

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Kestrane Systems\\Orvid Integrations", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // The first value names a foreign folder, so the search has to go on to the second. That one
    // is the executable's folder without a final separator, which must not spoil the comparison.
    const std::string other = "/somewhere/else/";
    std::string exe = (m_dir / "exe").string(); // no trailing separator
    // The length of a REG_SZ value includes the terminating zero, hence the + 1.
    RegSetValueEx(key, "Integration1", 0, REG_SZ, reinterpret_cast<const BYTE*>(other.c_str()),
        static_cast<DWORD>(other.size() + 1));
    RegSetValueEx(
        key, "Integration2", 0, REG_SZ, reinterpret_cast<const BYTE*>(exe.c_str()), static_cast<DWORD>(exe.size() + 1));
    RegCloseKey(key);

    // The registry was read once already in this run: still not found.
    read({"item Db, d, vtdb32, 0x100000, 1"});
    EXPECT_TRUE(table().entries[0].flags & MIF_UNAVAILABLE);

    // Dropping the remembered result makes the next read look into the registry again.
    menuForgetImageDatabase();
    read({"item Db, d, vtdb32, 0x100000, 1"});
    EXPECT_FALSE(table().entries[0].flags & MIF_UNAVAILABLE);
    EXPECT_EQ(imageDatabaseRegistryResult(), 1);
    // The key lies outside the test folder, so TearDown would not remove it and later tests would
    // find the database.
    RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\Kestrane Systems\\Orvid Integrations");
}

TEST_F(MenuFileTest, ComClassVersionSuffix)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CLASSES_ROOT, "Vendor.Thing\\CLSID", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const char clsid[] = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    // A null value name writes the default value of the key, where COM keeps the class id. sizeof
    // counts the terminating zero.
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid), sizeof clsid);
    RegCloseKey(key);
    // Two dots mean a version suffix: Vendor.Thing.2 counts as registered through Vendor.Thing.
    EXPECT_TRUE(IsComClassRegistered("Vendor.Thing.2"));
    EXPECT_TRUE(IsComClassRegistered("Vendor.Thing"));
    EXPECT_FALSE(IsComClassRegistered("Vendor.Other"));
    EXPECT_FALSE(IsComClassRegistered("Thing.2")); // one dot: tested whole

    // No file for lib exists, yet A is placed because its class is registered once the suffix .1
    // is removed. B has no class, so the flag 0x200000 leaves it out while its entry stays.
    HMENU bar = read({"columnbegin &C", "comitem A, d, lib, 0x200000, Vendor.Thing.1",
        "comitem B, d, lib, 0x200000, Vendor.Gone", "endcolumn"});
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 0)), 1);
    EXPECT_FALSE(table().entries[0].flags & MIF_UNAVAILABLE);
    EXPECT_TRUE(table().entries[1].flags & MIF_UNAVAILABLE);
    RegDeleteTree(HKEY_CLASSES_ROOT, "Vendor.Thing");
}

TEST_F(MenuFileTest, Lookups)
{
    touch(m_dir / "vta32.dll");
    // The items get the ids 400 to 403 in this order. Only vta32.dll exists, so Gone is
    // unavailable.
    read({"item A0, d, VTA32, 0, 0", "item A5, d, vta32, 0x400, 5", "item Gone, d, vtb32, 0x400, 1",
        "item A5b, d, vta32, 0x80, 5"});
    // Both 401 and 403 have module vta32.dll and number 5; the first in file order wins. The case
    // of the module name is ignored.
    EXPECT_EQ(FindMenuCommand("VTA32.DLL", 5), 401);
    // Asking for 0x8000 finds the entry with number 0.
    EXPECT_EQ(FindMenuCommand("vta32.dll", 0x8000), 400);
    EXPECT_EQ(FindMenuCommand("vtb32.dll", 1), -1); // unavailable
    EXPECT_EQ(FindMenuCommand("vta32.dll", 9), -1);

    // Both start at 7, a value the lookup does not give here, so the checks prove that it wrote
    // them.
    int index = 7;
    int keep = 7;
    EXPECT_EQ(FindMenuEntryByCommand(403, &index, &keep), 1);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(keep, 1);
    EXPECT_EQ(FindMenuEntryByCommand(999, &index, &keep), 0);
    // A failed lookup also overwrites the index, so a caller cannot go on with an old one.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(FindMenuEntryByCommand(0, &index, &keep), 0);

    // Two entries carry the flag 0x400, but 402 is unavailable and is left out.
    EXPECT_EQ(autoStartCommands(), std::vector<UINT> {401});

    char buf[64];
    // A text field returns its length, 9 for vta32.dll. Numeric fields come back as the result
    // itself and need no buffer.
    EXPECT_EQ(menuItemField(1, MIFS_MODULE, buf, sizeof buf), 9);
    EXPECT_STREQ(buf, "vta32.dll");
    EXPECT_EQ(menuItemField(1, MIFS_NUMBER, nullptr, 0), 5);
    EXPECT_EQ(menuItemField(1, MIFS_FLAGS, nullptr, 0), 0x400);
    // An index past the four entries gives -1, and so does an unknown field selector on the next
    // line.
    EXPECT_EQ(menuItemField(9, MIFS_FLAGS, nullptr, 0), -1);
    EXPECT_EQ(menuItemField(1, 4, nullptr, 0), -1);

    // An entry added after the read continues the same counter: 403 was the last id used.
    AddMacroButtonEntry("Go", "Runs", "Tools.vtm", 0, "Go");
    EXPECT_EQ(table().entries.back().commandId, 404);
    EXPECT_EQ(table().entries.back().kind, MEK_MACRO);
}

TEST_F(MenuFileTest, PostBuildFixups)
{
    int restoredAt = -1;
    // Starts from the fixture's environment so that the test folders stay set and only the
    // callback changes.
    MenuEnvironment env = menuEnvironment();
    env.restoreRecentFiles = [&](HMENU, int anchor) { restoredAt = anchor; };
    setMenuEnvironment(env);
    HMENU bar = read({"columnbegin &File", "progitem Open, d, 102", "progitem Exit, d, 111", "endcolumn",
        "columnbegin &Edit", "progitem Copy, d, 3001", "endcolumn"});
    PostBuildMenuFixups(bar);
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    // File grows from two items to three, and the anchor is position 3, right behind the last one.
    // The callback receives the same position.
    EXPECT_EQ(recentFileAnchor(), 3);
    EXPECT_EQ(restoredAt, 3);
    HMENU edit = GetSubMenu(bar, 1);
    ASSERT_EQ(GetMenuItemCount(edit), 2);
    // The fixup puts an empty popup at the top of Edit, in front of Copy.
    ASSERT_NE(GetSubMenu(edit, 0), nullptr);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(edit, 0)), 0);

    // &Editor begins like &Edit but is another caption, so it must keep its single item.
    HMENU noEdit = read({"columnbegin &File", "progitem Open, d, 102", "endcolumn", "columnbegin &Editor",
        "progitem X, d, 3001", "endcolumn"});
    PostBuildMenuFixups(noEdit);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(noEdit, 1)), 1);
}

TEST_F(MenuFileTest, HelpEntriesRunArgumentVectors)
{
    std::vector<std::vector<std::string>> runs;
    // Replaces the start of a real program by a recorder. Returning true reports success, which
    // ExecuteHelpEntry passes on as 1.
    setHelpLauncher([&](const std::vector<std::string>& argv) {
        runs.push_back(argv);
        return true;
    });
    read({"helpitem Topic, d, Guide.hlp, 0, 42", "htmlhelpitem Contents, d, Suite; rm -rf x.chm, 0, 1"});
    EXPECT_EQ(ExecuteHelpEntry(table().entries[0]), 1);
    EXPECT_EQ(ExecuteHelpEntry(table().entries[1]), 1);
    ASSERT_EQ(runs.size(), 2u);
    // Joining with an empty name leaves a separator at the end, so file names can be appended
    // directly.
    const std::string folder = (m_dir / "").string();
    // xdg-open gets the file alone; topic 42 is not passed on.
    EXPECT_EQ(runs[0], (std::vector<std::string> {"xdg-open", folder + "Guide.hlp"}));
    // A file name with shell characters stays one argument.
    EXPECT_EQ(runs[1], (std::vector<std::string> {"xdg-open", folder + "Suite; rm -rf x.chm"}));

    // An entry of no help kind is refused with 0 and starts nothing.
    MenuItemEntry tool;
    EXPECT_EQ(ExecuteHelpEntry(tool), 0);
    EXPECT_EQ(showMainHelp(HH_CMD_CONTENTS, nullptr, 0), 1);
    EXPECT_EQ(runs.back(), (std::vector<std::string> {"xdg-open", folder + "Help/VistrelPrimeSuite6.chm"}));
    // The launcher refers to the local list of runs, so it has to go before that list does.
    setHelpLauncher(nullptr);
}

TEST_F(MenuFileTest, ConfiguredViewerGetsTopic)
{
    std::vector<std::string> last;
    setHelpLauncher([&](const std::vector<std::string>& argv) {
        last = argv;
        return true;
    });
    // The help settings are read from this file in the program folder.
    const std::string ini = (m_dir / "vtwin32.ini").string();
    WritePrivateProfileString("Vistrel Prime", "HelpViewer", "myviewer", ini.c_str());
    WritePrivateProfileString("Vistrel Prime", "HelpPath", (m_dir / "docs").c_str(), ini.c_str());
    showMainHelp(HH_CMD_CONTEXT, nullptr, 219);
    // A configured viewer also receives the topic, as # and the number. The main help file stays
    // in the program folder's Help.
    EXPECT_EQ(last, (std::vector<std::string> {"myviewer", (m_dir / "Help/VistrelPrimeSuite6.chm").string(), "#219"}));
    read({"helpitem Topic, d, Guide.hlp, 0, 42"});
    ExecuteHelpEntry(table().entries[0]);
    // HelpPath moves only the files named by menu entries: Guide.hlp now comes from docs.
    EXPECT_EQ(last, (std::vector<std::string> {"myviewer", (m_dir / "docs/Guide.hlp").string(), "#42"}));
    setHelpLauncher(nullptr);
}

TEST_F(MenuFileTest, MenuFileChoice)
{
    write("Complete.mnu", {"end"});
    write("basic.MNU", {"end"});
    write("Zeta.mnu", {"end"});
    std::ofstream(m_dir / "Resources" / "notes.txt") << "x";
    const std::vector<std::string> names = listMenuFiles(m_dir.string());
    // Names are listed without their ending, which may be in any case, and are sorted without
    // regard to case; otherwise Complete would come before basic. Other files are left out.
    ASSERT_EQ(names, (std::vector<std::string> {"basic", "Complete", "Zeta"}));
    // Folder, ending and case are ignored when looking for the name. An unknown one falls back to
    // Complete, here index 1, and without that file to -1.
    EXPECT_EQ(preselectMenuFile(names, "/x/y/ZETA.mnu"), 2);
    EXPECT_EQ(preselectMenuFile(names, "gone.mnu"), 1);
    EXPECT_EQ(preselectMenuFile({"a"}, "gone.mnu"), -1);

    // Nobody at the screen: the dialog ends with OK on the preselected file.
    MenuChoice c = ChooseMenuFile(nullptr, "Zeta.mnu", false, true);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.fileName, "Zeta.mnu");
    EXPECT_TRUE(c.promptOnStartup);

    // Mandatory: Cancel does nothing; a selection and OK end it.
    vtsys::harness::setDialogResponder([](HWND dlg) {
        SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(IsWindow(dlg));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
        SendDlgItemMessage(dlg, IDC_MENUSEL_LIST, LB_SETCURSEL, 0, 0);
        // LB_SETCURSEL sends no notification of its own, so the test has to send the one a user's
        // click would cause.
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_MENUSEL_LIST, LBN_SELCHANGE), 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
        CheckDlgButton(dlg, IDC_MENUSEL_NOPROMPT, BST_CHECKED);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    c = ChooseMenuFile(nullptr, "Missing.mnu", true, true);
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_TRUE(c.ok);
    // The choice adds .mnu to the listed name, although the file on disk is basic.MNU.
    EXPECT_EQ(c.fileName, "basic.mnu");
    EXPECT_FALSE(c.promptOnStartup);
}

// The menu of a start: the one read last unless the command line names
// one; the choice when asked for or when that file is missing; the file read
// is remembered, also when nobody was there to choose.
TEST_F(MenuFileTest, TheStartReadsTheLastMenuAndRemembersTheOneItReads)
{
    write("Complete.mnu", {"end"});
    write("Other.mnu", {"end"});
    ProgramSettings& settings = programSettings();
    // The settings are global to the process, so the whole set is saved and put back at the end.
    const ProgramSettings saved = settings;
    // read is the menu name in use after the start, remembered the one left in the settings. They
    // differ only in the command line row, since -I holds for one run.
    struct Case {
        const char* name;
        std::vector<std::string> commandLine;
        std::string lastMenu;
        int prompt;
        bool asked;
        std::string read;
        std::string remembered;
    };
    const Case cases[] = {
        {"last menu, no prompt", {}, "Other.mnu", 0, false, "Other.mnu", "Other.mnu"},
        {"new user", {}, "", 1, true, "Complete.mnu", "Complete.mnu"},
        {"last menu gone", {}, "Gone.mnu", 0, true, "Complete.mnu", "Complete.mnu"},
        {"command line for one run", {"-I", "Other.mnu"}, "Complete.mnu", 0, false, "Other.mnu", "Complete.mnu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is global too. Setting it first gives each case the same default, which the
        // option on the next line can then replace.
        SetMenuFileName("Complete.mnu");
        ReadMenuFileOption(c.commandLine);
        settings.lastMenu = c.lastMenu;
        settings.promptForMenuOnStartup = c.prompt;
        int asked = 0;
        int listed = 0;
        bool okEnabled = false;
        // The responder only records what it sees, so the checks below can also state that no
        // dialog appeared.
        vtsys::harness::setDialogResponder([&](HWND dlg) {
            ++asked;
            listed = static_cast<int>(SendDlgItemMessage(dlg, IDC_MENUSEL_LIST, LB_GETCOUNT, 0, 0));
            okEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK));
            // OK is sent even when its button is disabled; the start then ends with Complete.mnu.
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
        });
        ChooseMenuFileAtStart(nullptr);
        vtsys::harness::setDialogResponder(nullptr);
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(listed, 2);
            // A missing file makes the choice mandatory: OK waits for a
            // selection by the user.
            EXPECT_EQ(okEnabled, c.lastMenu != "Gone.mnu");
        }
        EXPECT_EQ(GetMenuFileName(), c.read);
        EXPECT_EQ(settings.lastMenu, c.remembered);
    }
    // An empty command line clears the -I option of the last case, which would otherwise reach
    // later tests.
    ReadMenuFileOption({});
    SetMenuFileName("Complete.mnu");
    settings = saved;
}

TEST_F(MenuFileTest, MenuFilePathPrefersResources)
{
    // A file that exists nowhere still gets a path, the one in Resources. B.mnu exists only in the
    // program folder itself and is found there.
    EXPECT_EQ(menuFilePath("A.mnu"), (m_dir / "Resources" / "A.mnu").string());
    touch(m_dir / "B.mnu");
    EXPECT_EQ(menuFilePath("B.mnu"), (m_dir / "B.mnu").string());
    // Backslashes count as separators here too, so paths written in Windows style give the same
    // base name.
    EXPECT_EQ(menuFileBaseName("C:\\x\\Site.mnu"), "Site.mnu");
    EXPECT_EQ(menuFileBaseName("/a/b/Site.mnu"), "Site.mnu");
}

// The user's own menu files (Resources/ of the user's data folder) come
// before the installed ones: listed with them, a name in both once, and
// read in their place; the command line and the start still find them.
TEST_F(MenuFileTest, TheUsersMenuFilesComeFirst)
{
    // This folder lies outside the test's own, which is why the test removes it itself at the end.
    const fs::path own = fs::path(GetDefaultDataFolder()) / "Resources";
    fs::create_directories(own);
    auto writeOwn = [&](const std::string& name, const std::vector<std::string>& lines) {
        std::ofstream out(own / name, std::ios::binary);
        for (const std::string& l : lines)
            out << l << "\r\n";
    };
    write("Complete.mnu", {"columnbegin &Installed", "endcolumn"});
    write("Zeta.mnu", {"columnbegin &Zeta", "endcolumn"});
    writeOwn("Complete.mnu", {"columnbegin &Mine", "endcolumn"});
    writeOwn("Own.MNU", {"columnbegin &Own", "endcolumn"});
    const std::vector<std::string> union_ = {"Complete", "Own", "Zeta"};
    EXPECT_EQ(listMenuFiles(m_dir.string()), union_);
    // Naming the user's folder gives the same list as the default. A user folder that does not
    // exist adds nothing and causes no failure.
    EXPECT_EQ(listMenuFiles(m_dir.string(), own.string()), union_);
    EXPECT_EQ(
        listMenuFiles(m_dir.string(), (m_dir / "nowhere").string()), (std::vector<std::string> {"Complete", "Zeta"}));

    struct Where {
        std::string name;
        fs::path path;
    };
    // The user's copy hides the installed one, and case is ignored, so Own.mnu leads to Own.MNU. A
    // name found in neither place gives the installed Resources path, and a full path is kept as
    // it is, without a search by name.
    const Where where[] = {
        {"Complete.mnu", own / "Complete.mnu"},
        {"Own.MNU", own / "Own.MNU"},
        {"Own.mnu", own / "Own.MNU"}, // as the choice names it
        {"Zeta.mnu", m_dir / "Resources" / "Zeta.mnu"},
        {"Gone.mnu", m_dir / "Resources" / "Gone.mnu"},
        {(m_dir / "Resources" / "Zeta.mnu").string(), m_dir / "Resources" / "Zeta.mnu"},
    };
    for (const Where& w : where)
        EXPECT_EQ(menuFilePath(w.name), w.path.string()) << w.name;

    // The choice offers the user's file and names it as menuFilePath finds it.
    const MenuChoice c = ChooseMenuFile(nullptr, "Own.mnu", false, true);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.fileName, "Own.mnu");

    // A start: the command line's menu for one run, else the last one, each
    // read from the user's copy.
    ProgramSettings& settings = programSettings();
    const ProgramSettings saved = settings;
    struct Start {
        std::vector<std::string> commandLine;
        std::string read;
        std::string firstMenu;
    };
    // The first menu's caption tells which copy was read: &Mine is the user's Complete.mnu,
    // &Installed would be the other.
    const Start starts[] = {
        {{"-I", "Own.mnu"}, "Own.mnu", "&Own"},
        {{}, "Complete.mnu", "&Mine"},
    };
    for (const Start& st : starts) {
        SCOPED_TRACE(st.read);
        SetMenuFileName("Complete.mnu");
        ReadMenuFileOption(st.commandLine);
        settings.lastMenu = "Complete.mnu";
        settings.promptForMenuOnStartup = 0;
        ChooseMenuFileAtStart(nullptr);
        EXPECT_EQ(GetMenuFileName(), st.read);
        // The run with -I must not change the remembered menu either.
        EXPECT_EQ(settings.lastMenu, "Complete.mnu");
        HMENU bar = MenuFileReader(menuFilePath(GetMenuFileName()).c_str());
        m_bars.push_back(bar);
        EXPECT_EQ(itemText(bar, 0), st.firstMenu);
    }
    ReadMenuFileOption({});
    SetMenuFileName("Complete.mnu");
    settings = saved;
    fs::remove_all(own);
}

// The shipped menu file: every line is understood and the program's own
// commands are there.
// The site's menu files are installed where the choice looks for them.
TEST(ShippedMenuFile, TheChoiceListsTheSiteMenus)
{
    // Goes back to the program's real folders, since this test is about the installed files and
    // not about a folder of the fixture.
    resetMenuEnvironment();
    const std::vector<std::string> names = listMenuFiles(menuEnvironment().programFolder);
    EXPECT_NE(std::find(names.begin(), names.end(), "Complete"), names.end());
    // The program folder ends with a separator here, so the rest of the path follows directly.
    EXPECT_EQ(menuFilePath("Complete.mnu"), menuEnvironment().programFolder + "Resources/Complete.mnu");
}

TEST(ShippedMenuFile, CompleteMnuReads)
{
    resetMenuEnvironment();
    const std::string path = menuFilePath("Complete.mnu");
    std::ifstream in(path, std::ios::binary);
    // The reader would turn a missing file into an empty bar, so this check comes first and names
    // the path.
    ASSERT_TRUE(in) << path;
    HMENU bar = MenuFileReader(path.c_str());
    const MenuItemTable& t = menuItemTable();
    EXPECT_GE(GetMenuItemCount(bar), 5);
    EXPECT_NE(t.windowMenu, nullptr);
    EXPECT_LE(t.entries.size(), 400u);
    for (UINT id : {101u, 102u, 104u, 111u, 601u, 602u, 667u, 701u, 750u, 3001u, 3004u})
        EXPECT_NE(findMenuEntry(id), nullptr) << id;
    // Menu items have unique ids (buttons may repeat a menu command).
    std::vector<UINT> ids;
    // Only buttons and toolbar separators have a label, so an empty one selects the menu items.
    for (const MenuItemEntry& e : t.entries)
        if (e.commandId != 0 && e.label.empty())
            ids.push_back(e.commandId);
    // adjacent_find compares neighbours only, so equal ids must first be brought together.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    // Nothing below needs the bar or the table; the rest works on the text of the file.
    DestroyMenu(bar);
    menuItemTable().reset();

    // Every statement is one the reader knows, within the line limit.
    const std::vector<std::string> known = {"columnbegin", "endcolumn", "group", "endgroup", "item", "singleitem",
        "separator", "progitem", "macroitem", "comitem", "helpitem", "htmlhelpitem", "button", "progbutton",
        "macrobutton", "combutton", "end", "hintsbegin", "type", "level", "basic", "endhints"};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline stops at LF and leaves the CR, which would count towards the length and turn end
        // into an unknown word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        EXPECT_LE(line.size(), 127u) << "line " << number;
        if (line.empty() || line[0] == '#')
            continue;
        // Skips the hidden mark. The keyword must then start at once: the reader accepts indented
        // lines, but here one would give an empty keyword and fail.
        std::string kw = line.substr(line[0] == '%' ? 1 : 0);
        // Cuts at the first blank, tab, comma or equals sign. A line such as end has none of them,
        // and the search result npos then keeps it whole.
        kw = kw.substr(0, kw.find_first_of(" \t,="));
        EXPECT_NE(std::find(known.begin(), known.end(), kw), known.end()) << "line " << number << ": " << line;
    }
}

} // namespace
