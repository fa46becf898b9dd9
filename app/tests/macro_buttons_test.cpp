// The macro buttons' lines in the menu file: reading, the rewrite that keeps
// every other line, the user numbering, the menu item table entries and the
// Subs offered for a button.
#include "model/macro_buttons.h"

#include "model/menu.h"
#include "model/strings_app.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace macro_buttons_test {

namespace {

namespace fs = std::filesystem;
namespace harness = vtsys::harness;

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

MacroButton button(int n, const std::string& name, const std::string& script = "/data/Scripts/cells.vtm")
{
    return newMacroButton(n, name, script);
}

MacroButtonList numbered(const std::vector<int>& numbers)
{
    MacroButtonList list;
    for (int n : numbers)
        list.push_back(button(n, "M" + std::to_string(n)));
    return list;
}

class MacroButtonFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("vtmacrobuttons_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_menu = (m_dir / "Complete.mnu").string();
        harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(m_menu, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    // Nothing but the menu file is left in the folder.
    void expectOnlyTheMenuFile()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string> {"Complete.mnu"});
    }
    fs::path m_dir;
    std::string m_menu;
};

TEST(MacroButtonLine, FieldsAreSplitAtCommasAndTabsAfterSkippedSeparators)
{
    struct Case {
        const char* line;
        MacroButton expected;
    };
    const Case cases[] = {
        {"macrobutton USER3,Macro: Count,/data/cells.vtm,0x0000,Count",
            {"USER3", "Macro: Count", "/data/cells.vtm", "0x0000", "Count"}},
        // Blanks, tabs and commas before a field are skipped; a blank inside
        // a field is kept.
        {"MacroButton \t USER1 ,\t, Macro: Go Now,/a b/x.vtm\t0,Go",
            {"USER1 ", "Macro: Go Now", "/a b/x.vtm", "0", "Go"}},
        {"MACROBUTTON\tUSER10\tMacro: Ten\t/t.vtm\t16\tTen", {"USER10", "Macro: Ten", "/t.vtm", "16", "Ten"}},
        // Missing fields stay empty.
        {"macrobutton USER2,Macro: Half", {"USER2", "Macro: Half", "", "", ""}},
        {"macrobutton", {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(isMacroButtonLine(c.line));
        EXPECT_EQ(parseMacroButtonLine(c.line), c.expected);
    }
    for (const char* other : {"button USER1,tip,tool,0,1", " macrobutton USER1,a,b,0,c", "macrobutto", "",
             "macroitem \"&Go\",Runs,x.vtm,0,Go"})
        EXPECT_FALSE(isMacroButtonLine(other)) << other;
}

TEST(MacroButtonLine, NewButtonsAndTheirListLines)
{
    const MacroButton b = newMacroButton(10, "Tally", "/data/Scripts/cells.vtm");
    EXPECT_EQ(b, (MacroButton {"USER10", "Macro: Tally", "/data/Scripts/cells.vtm", "0x0000", "Tally"}));
    EXPECT_EQ(macroButtonLine(b), "macrobutton USER10,Macro: Tally,/data/Scripts/cells.vtm,0x0000,Tally");
    EXPECT_EQ(macroButtonListText(b), "10\t/data/Scripts/cells.vtm\tTally");
    EXPECT_EQ(macroButtonUserNumber(b), 10);
    EXPECT_EQ(macroButtonUserNumber({"USER7", "", "", "", ""}), 7);
    EXPECT_EQ(macroButtonUserNumber({"TOOL7", "", "", "", ""}), 0);
    EXPECT_EQ(macroButtonUserNumber({"USER", "", "", "", ""}), 0);
}

TEST(MacroButtonNumbering, FirstPositionWithoutItsNumber)
{
    struct Case {
        std::vector<int> numbers;
        int next;
    };
    const Case cases[] = {
        {{}, 1},
        {{1, 3, 4}, 2},
        {{1, 2, 3}, 4},
        {{2}, 1},
        {{1, 2, 10}, 3},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.numbers));
        EXPECT_EQ(nextMacroButtonNumber(numbered(c.numbers)), c.next);
    }
}

TEST_F(MacroButtonFile, RewriteKeepsEveryOtherLineAndAppendsTheButtons)
{
    const std::string kB1 = "macrobutton USER1,Macro: A,/s.vtm,0x0000,A";
    const std::string kB2 = "macrobutton USER2,Macro: B,/s.vtm,0x0000,B";
    const MacroButtonList two {
        {"USER1", "Macro: A", "/s.vtm", "0x0000", "A"}, {"USER2", "Macro: B", "/s.vtm", "0x0000", "B"}};
    struct Case {
        const char* name;
        std::string before;
        MacroButtonList list;
        std::string after;
    };
    const Case cases[] = {
        {"no button lines: appended at the end", "columnbegin &File\nitem \"&Open\",Opens,102\nendcolumn\n", two,
            "columnbegin &File\nitem \"&Open\",Opens,102\nendcolumn\n" + kB1 + "\n" + kB2 + "\n"},
        {"lines of any case are replaced, the others kept in order",
            "columnbegin &File\nMacroButton USER4,Macro: Old,/o.vtm,0,Old\nitem \"&Open\",Opens,102\n"
            "MACROBUTTON USER5,Macro: Older,/o.vtm,0,Older\nendcolumn\nbutton Zoom,Zooms,vtzoom,0,1\n",
            two,
            "columnbegin &File\nitem \"&Open\",Opens,102\nendcolumn\nbutton Zoom,Zooms,vtzoom,0,1\n" + kB1 + "\n" + kB2
                + "\n"},
        {"a last line without its end gets one", "columnbegin &File\nendcolumn", two,
            "columnbegin &File\nendcolumn\n" + kB1 + "\n" + kB2 + "\n"},
        {"CR LF files get CR LF lines", "columnbegin &File\r\nmacrobutton USER9,Macro: X,/x.vtm,0,X\r\nendcolumn\r\n",
            two, "columnbegin &File\r\nendcolumn\r\n" + kB1 + "\r\n" + kB2 + "\r\n"},
        {"an empty list removes every button line", "a\nmacrobutton USER1,Macro: A,/s.vtm,0,A\nb\n", {}, "a\nb\n"},
        {"blank and comment lines stay", "; site menu\n\n  \nmacrobutton USER1,x,y,0,z\n; end\n", two,
            "; site menu\n\n  \n; end\n" + kB1 + "\n" + kB2 + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(m_menu, c.before);
        ASSERT_EQ(rewriteMacroButtons(m_menu, c.list), MacroButtonWriteError::None);
        EXPECT_EQ(readAll(m_menu), c.after);
        expectOnlyTheMenuFile();
    }
}

TEST_F(MacroButtonFile, RewrittenButtonsReadBackAndReachTheMenuReader)
{
    writeAll(m_menu, "columnbegin &Macros\nmacroitem \"&Run\",Runs,/s.vtm,0,Run\nendcolumn\n");
    const MacroButtonList list {button(1, "Count"), button(2, "Tally", "/other/t.vtm"), button(10, "Ten")};
    ASSERT_EQ(writeMacroButtons(m_menu, list, nullptr), 1);
    MacroButtonList back {button(5, "stale")};
    ASSERT_TRUE(readMacroButtons(m_menu, back));
    EXPECT_EQ(back, list);

    // The program's menu reader sees one macro entry per button, after the
    // macro item of the menu.
    MenuItemTable table;
    DestroyMenu(readMenuFile(table, m_menu));
    ASSERT_EQ(table.entries.size(), 4u);
    EXPECT_EQ(table.entries[0].label, "");
    for (size_t i = 0; i < list.size(); ++i) {
        const MenuItemEntry& e = table.entries[i + 1];
        SCOPED_TRACE(list[i].id);
        EXPECT_EQ(e.kind, MEK_MACRO);
        EXPECT_EQ(e.label, list[i].id);
        EXPECT_EQ(e.text, list[i].label);
        EXPECT_EQ(e.module, list[i].scriptFile);
        EXPECT_EQ(e.target, list[i].macroName);
        EXPECT_EQ(e.flags, 0u);
    }
}

TEST_F(MacroButtonFile, AMenuFileThatCannotBeReadLeavesTheListAndSaysSo)
{
    MacroButtonList list {button(3, "Kept")};
    EXPECT_FALSE(readMacroButtons(m_menu, list));
    EXPECT_EQ(list, MacroButtonList {button(3, "Kept")});

    EXPECT_EQ(writeMacroButtons(m_menu, list, nullptr), 0);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    const std::string shown = harness::shownMessageBoxes()[0].text;
    EXPECT_NE(shown.find(m_menu), std::string::npos) << shown;
    EXPECT_NE(shown.find("cannot be opened"), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(m_menu));
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(MacroButtonFile, AReadOnlyMenuFileIsNotReplaced)
{
    const std::string before = "columnbegin &File\nmacrobutton USER1,Macro: A,/s.vtm,0x0000,A\nendcolumn\n";
    writeAll(m_menu, before);
    ASSERT_EQ(::chmod(m_menu.c_str(), 0444), 0);
    EXPECT_EQ(rewriteMacroButtons(m_menu, numbered({1, 2})), MacroButtonWriteError::MenuFileReadOnly);
    EXPECT_EQ(writeMacroButtons(m_menu, numbered({1, 2}), nullptr), 0);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    const std::string shown = harness::shownMessageBoxes()[0].text;
    EXPECT_NE(shown.find("cannot be deleted"), std::string::npos) << shown;
    EXPECT_NE(shown.find(m_menu), std::string::npos) << shown;
    EXPECT_EQ(readAll(m_menu), before);
    expectOnlyTheMenuFile();
    // What the caller reads again is the file's own list.
    MacroButtonList again;
    ASSERT_TRUE(readMacroButtons(m_menu, again));
    EXPECT_EQ(again, (MacroButtonList {{"USER1", "Macro: A", "/s.vtm", "0x0000", "A"}}));
}

TEST(MacroButtonWriteMessages, EachFailureNamesItsFiles)
{
    const std::string menu = "/site/Resources/Complete.mnu";
    EXPECT_EQ(macroButtonWriteMessage(MacroButtonWriteError::None, menu), "");
    EXPECT_EQ(macroButtonWriteMessage(MacroButtonWriteError::MenuFileUnreadable, menu),
        "The menu file /site/Resources/Complete.mnu cannot be opened.\r\nIt may not exist.");
    EXPECT_EQ(macroButtonWriteMessage(MacroButtonWriteError::MenuFileReadOnly, menu),
        "The file /site/Resources/Complete.mnu cannot be deleted.\r\nIt may not exist or may be read-only.");
    EXPECT_EQ(macroButtonWriteMessage(MacroButtonWriteError::ReplaceFailed, menu, "/site/Resources/.Complete.part"),
        "The file /site/Resources/.Complete.part cannot be renamed to /site/Resources/Complete.mnu.");
    EXPECT_EQ(macroButtonWriteMessage(MacroButtonWriteError::TemporaryFailed, menu),
        "The file /site/Resources/Complete.mnu cannot be opened for editing.\r\nIt may not exist or may be "
        "read-only.");
}

MenuItemEntry entry(uint16_t kind, const std::string& label, uint16_t id, const std::string& module = "tool.dll")
{
    MenuItemEntry e;
    e.kind = kind;
    e.label = label;
    e.commandId = id;
    e.module = module;
    return e;
}

TEST(MacroButtonEntries, ButtonEntriesAreReplacedAndTheOthersKeptInOrder)
{
    MenuItemTable table;
    table.entries
        = {entry(MEK_TOOL, "", 400), entry(MEK_MACRO, "USER1", 401, "/old.vtm"), entry(MEK_MACRO, "", 402, "/menu.vtm"),
            entry(MEK_TOOL, "Zoom", 403), entry(MEK_MACRO, "USER2", 404, "/old.vtm")};
    table.nextCommandId = 405;
    const MacroButtonList list {button(1, "A"), button(2, "B"), button(3, "C")};
    EXPECT_EQ(rebuildMacroButtonEntries(table, list), 0);
    ASSERT_EQ(table.entries.size(), 6u);
    // The tool entries and the menu's macro item, in their order.
    EXPECT_EQ(table.entries[0].commandId, 400);
    EXPECT_EQ(table.entries[1].commandId, 402);
    EXPECT_EQ(table.entries[1].module, "/menu.vtm");
    EXPECT_EQ(table.entries[2].commandId, 403);
    // Then the buttons, on the freed ids first.
    const uint16_t ids[] = {401, 404, 405};
    for (size_t i = 0; i < list.size(); ++i) {
        const MenuItemEntry& e = table.entries[3 + i];
        SCOPED_TRACE(list[i].id);
        EXPECT_EQ(e.kind, MEK_MACRO);
        EXPECT_EQ(e.label, list[i].id);
        EXPECT_EQ(e.text, list[i].label);
        EXPECT_EQ(e.module, list[i].scriptFile);
        EXPECT_EQ(e.target, list[i].macroName);
        EXPECT_EQ(e.flags, 0u); // "0x0000" read as a decimal number
        EXPECT_EQ(e.commandId, ids[i]);
    }
    EXPECT_EQ(table.nextCommandId, 406u);
}

TEST(MacroButtonEntries, ButtonsBeyondTheTableSizeAreCounted)
{
    struct Case {
        int others;
        int buttons;
        int refused;
    };
    const Case cases[] = {{390, 10, 0}, {398, 3, 1}, {400, 2, 2}, {399, 10, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.others);
        MenuItemTable table;
        for (int i = 0; i < c.others; ++i)
            table.entries.push_back(entry(MEK_TOOL, "", static_cast<uint16_t>(400 + i)));
        MacroButtonList list;
        for (int n = 1; n <= c.buttons; ++n)
            list.push_back(button(n, "M"));
        EXPECT_EQ(rebuildMacroButtonEntries(table, list), c.refused);
        EXPECT_EQ(static_cast<int>(table.entries.size()), std::min(MenuItemTable::kMaxEntries, c.others + c.buttons));
    }
}

TEST_F(MacroButtonFile, SubsOfAMacroFileByName)
{
    const fs::path script = m_dir / "cells.vtm";
    writeAll(script,
        "Option Explicit\n"
        "Sub  Count (x As Long)\n"
        "End Sub\n"
        "sub\tTally()\r\n"
        "SUB Go\n"
        "Function Area() As Long\n"
        "  Sub Indented()\n"
        "Sub ,  Spaced   ()\n"
        "' Sub Commented()\n");
    EXPECT_EQ(macroFileSubs(script.string()), (std::vector<std::string> {"Count", "Tally", "Go", "Spaced"}));
    EXPECT_TRUE(macroFileSubs((m_dir / "missing.vtm").string()).empty());
}

} // namespace

} // namespace macro_buttons_test
