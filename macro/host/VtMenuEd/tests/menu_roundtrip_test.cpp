// Files the menu editor writes, read by the main program's menu reader:
// the same menus, toolbar entries and hints as the file the editor read.
#include "menu_list.h"
#include "menu_text.h"
#include "model/menu.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The menu bar as text: one line per item, indented by depth; popups with
// their items below them.
void dumpMenu(HMENU menu, int depth, std::ostringstream& out)
{
    // Walks the menu by position and not by command, since separators and popups have no command
    // of their own to look them up by.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Cleared for each item, so an item without text prints as an empty string and not as the
        // text of the item before it.
        char text[256] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        out << std::string(static_cast<size_t>(depth), ' ');
        if (state & MF_SEPARATOR) {
            out << "----\n";
            continue;
        }
        out << text;
        // A plain item has no submenu and takes the else branch with its command number. A popup
        // prints " >" and then its items, indented by one more blank.
        if (HMENU sub = GetSubMenu(menu, i)) {
            out << " >\n";
            dumpMenu(sub, depth + 1, out);
        } else {
            out << " #" << GetMenuItemID(menu, i) << "\n";
        }
    }
}

// Everything the reader builds from a file.
std::string model(const std::string& path)
{
    // Flattens the whole result into one string, so a single comparison covers the menu bar, the
    // hints and the entries with their order.
    MenuItemTable table;
    HMENU bar = readMenuFile(table, path);
    std::ostringstream out;
    dumpMenu(bar, 0, out);
    // The text has been copied out by now, so the bar can go. Below, windowMenu is merely compared
    // with null and no longer used as a menu.
    DestroyMenu(bar);
    // The window menu is printed as present or absent (1 or 0). Its handle may differ between two
    // reads of equal files and would make the comparison fail.
    out << "hints " << table.hintsValue << " window menu " << (table.windowMenu != nullptr) << " next id "
        << table.nextCommandId << "\n";
    for (const MenuItemEntry& e : table.entries)
        out << "entry kind " << e.kind << " module '" << e.module << "' text '" << e.text << "' flags " << e.flags
            << " number " << e.number << " id " << e.commandId << " column " << e.columnIndex << " label '" << e.label
            << "' target '" << e.target << "'\n";
    return out.str();
}

// Gives each test its own folder tree and points the menu reader's environment at it. The
// environment is shared state outside the fixture, so TearDown has to put it back for the tests
// that follow.
class MenuRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process number and test name together keep test runs that go on at the same time out of
        // each other's folders.
        m_dir = fs::temp_directory_path()
            / ("vtmenued_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same name may have left, so the test starts from an
        // empty folder.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Resources");
        MenuEnvironment env;
        env.programFolder = m_dir.string();
        env.executableFolder = m_dir.string();
        // Answers no for any module name, so the outcome does not depend on what the test process
        // has loaded.
        env.isModuleLoaded = [](const std::string&) { return false; };
        setMenuEnvironment(env);
        menuForgetImageDatabase();
    }
    void TearDown() override
    {
        // Reset first, so the environment does not name a folder that is already gone.
        resetMenuEnvironment();
        fs::remove_all(m_dir);
    }
    std::string save(const std::string& name, const std::string& bytes)
    {
        const fs::path p = m_dir / "Resources" / name;
        // Binary mode keeps CR LF as given. The temporary stream closes at the end of this
        // statement, so the bytes are written out before the path is handed to the reader.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // The original's model and the model of what the editor writes of it.
    void expectSameModel(const std::string& original)
    {
        menued::MenuList list;
        std::string description;
        const menued::ReadResult r = menued::readMenuList(original, list, description);
        // Leaves this helper, not the calling test, so code placed after a call would still run
        // when the file is refused.
        ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.message;
        const std::string written = menued::writeMenuList(list, description);
        const std::string before = model(save("original.mnu", original));
        const std::string after = model(save("written.mnu", written));
        EXPECT_EQ(before, after) << written;
        // Two empty models would compare equal and prove nothing, so each file passed in must
        // yield at least one entry.
        EXPECT_NE(before.find("entry"), std::string::npos);
    }

    fs::path m_dir;
};

TEST_F(MenuRoundTrip, EveryKeywordAndKind)
{
    std::ofstream(m_dir / "vtblob32.dll") << "x";
    // Several lines change their form when saved, and the main program must not notice: "&Open"
    // has no flags field here and is written with 0x0000, "basic" becomes "level", and blanks
    // after commas are dropped. Nested groups, hidden lines and groups or separators outside a
    // column are mixed in because their place in the file affects the result.
    expectSameModel(crlf({
        "# The site's menu",
        "hintsbegin",
        "type = 3",
        "basic = 1",
        "endhints",
        "%item Start-up,Prepares,VTBLOB32,0x480,0",
        "columnbegin &File",
        "progitem &Open...\\tCtrl+O, Opens image files, 102",
        "progitem &Close, Closes, 0x6B0F, 103",
        "group &Recent",
        "item &Blobs,Counts blobs,VTBLOB32,0x0040,7",
        "group Inner",
        "macroitem Run it,Runs,demo.vtm,0x0400,Main",
        "endgroup",
        "endgroup",
        "separator",
        "helpitem &Help,Shows help,vt.hlp,0x0,33",
        "htmlhelpitem Html help,Topic,vt.chm,0,44",
        "comitem Com thing,Calls,vtcom,0x200000,Vt.Thing",
        "%progitem Hidden,Not shown,0,104",
        "endcolumn",
        "columnbegin &Window",
        "progitem &Tile,Tiles,0,3001",
        "endcolumn",
        "group Outside,0,1",
        "progitem In file,Put into File,0,105",
        "endgroup",
        "separator 0,2",
        "singleitem Single,Into the window menu,VTBLOB32,0x0002,9,1,0",
        "button BLOB,Count,VTBLOB32,0x0002,7",
        "%button GONE,Hidden button,VTBLOB32,0,8",
        "separator",
        "progbutton OPEN,Open,0x0000,102",
        "macrobutton HAPPY,Macro,demo.vtm,0x0000,Main",
        "combutton COM,Com button,vtcom,0x0000,Vt.Other",
        "end",
    }));
}

TEST_F(MenuRoundTrip, NumbersInEveryForm)
{
    // The number field takes hex and binary too: 0x10 is 16, 0b11 is 3 and 0x6A is 106. Item E
    // leaves both fields empty; the editor reads the empty flags as 0xFFFFFFFF, so the main
    // program has to treat the written value like the empty field.
    expectSameModel(crlf({"columnbegin &Tools", "item A,d,VTX32,0X40,0x10", "item B,d,VTX32,64,0b11",
        "progitem C,d,0x200000,0x6A", "item E,d,VTX32,,", "endcolumn"}));
}

TEST_F(MenuRoundTrip, TheShippedMenuFile)
{
    // VTMENUED_SITE_DIR has to be defined as a string literal, since it is joined with the file
    // name at compile time. Binary mode passes the line ends on unchanged.
    std::ifstream in(VTMENUED_SITE_DIR "/Complete.mnu", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream bytes;
    bytes << in.rdbuf();
    expectSameModel(bytes.str());
}

TEST_F(MenuRoundTrip, EditorOutputOfEditorOutput)
{
    // Writing what was written and read again changes only the header.
    menued::MenuList list;
    std::string description;
    const std::string file = crlf({"# A", "columnbegin &X", "progitem P,d,1", "endcolumn", "end"});
    ASSERT_TRUE(menued::readMenuList(file, list, description).ok);
    const std::string once = menued::writeMenuList(list, description);
    // Reuses the list and description of the first read, so readMenuList has to replace their
    // content; appending would double the records and break the comparison of the menu part below.
    ASSERT_TRUE(menued::readMenuList(once, list, description).ok);
    const std::string twice = menued::writeMenuList(list, description);
    EXPECT_EQ(model(save("once.mnu", once)), model(save("twice.mnu", twice)));
    // Compares from columnbegin on, byte for byte, because the header before it is two comment
    // lines longer in the second text.
    EXPECT_EQ(twice.substr(twice.find("columnbegin")), once.substr(once.find("columnbegin")));
}

} // namespace
