// The menu editor's operations on its lists: copying from the reference
// menu, deleting, new entries, moving, the trees and the item page.
#include "menu_edit.h"
#include "menu_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace menued;
using namespace vtmenu;

// Builds a list through the real reader, so the cases can be written as menu lines. Depths are
// computed as a separate step after reading.
MenuList list(const std::vector<std::string>& lines)
{
    const std::string data = crlf(lines);
    MenuList out;
    std::string description;
    const ReadResult r = readMenuList(data, out, description);
    // Not a fatal check, because those need a function that returns void. A bad line is reported
    // and the test carries on with what was read.
    EXPECT_TRUE(r.ok) << r.message;
    computeDepths(out);
    return out;
}

// The records as their lines, joined by " | ".
std::string lines(const MenuList& l)
{
    // recordLine writes the normalised form: "progitem Open,d,102" has no flags and comes back as
    // "progitem Open,d,0x0000,102". The expected strings below use that form.
    std::string out;
    for (const CListItem& r : l) {
        if (!out.empty())
            out += " | ";
        out += recordLine(r);
    }
    return out;
}

// Tests pick records by the index given beside each line, so inserting or reordering entries
// shifts the selected values and the expected flags below.
const std::vector<std::string> kReference = {
    "columnbegin &File",                // 0
    "progitem Open,d,102",              // 1
    "progitem Close,d,103",             // 2
    "separator",                        // 3
    "progitem Exit,d,104",              // 4
    "endcolumn",                        // 5
    "columnbegin &Edit",                // 6
    "progitem Undo,d,201",              // 7
    "group Sub",                        // 8
    "progitem Deep,d,202",              // 9
    "endgroup",                         // 10
    "endcolumn",                        // 11
    "progbutton OPEN,d,0,102",          // 12
    "macrobutton HAPPY,d,f.vtm,0,Main", // 13
    "end",                              // 14
};

TEST(MenuEditAdd, FromTheReferenceMenu)
{
    // The selected index refers to the reference menu, not to the edited one. Adding a column or a
    // group brings its content and its end record along, while a single entry comes alone.
    struct Case {
        const char* name;
        std::vector<std::string> edited;
        size_t selected;
        const char* after;
        // Index in the edited list of the first record added, or -1 when nothing was. In the third
        // case File, Open and endcolumn take 0 to 2, so the new Edit column starts at 3.
        int first;
    } cases[] = {
        {"a column present already adds only what it misses, and no second end",
            {"columnbegin &File", "progitem Close,d,103", "endcolumn", "end"}, 0,
            "columnbegin &File | progitem Open,d,0x0000,102 | progitem Close,d,0x0000,103 | separator | "
            "progitem Exit,d,0x0000,104 | endcolumn | end",
            1},
        {"an entry whose predecessors are all missing follows the first record",
            {"columnbegin &Edit", "progitem Undo,d,201", "endcolumn", "end"}, 2,
            "columnbegin &Edit | progitem Close,d,0x0000,103 | progitem Undo,d,0x0000,201 | endcolumn | end", 1},
        {"a new column with its content and end follows the column before it",
            {"columnbegin &File", "progitem Open,d,102", "endcolumn", "end"}, 6,
            "columnbegin &File | progitem Open,d,0x0000,102 | endcolumn | columnbegin &Edit | "
            "progitem Undo,d,0x0000,201 | group Sub | progitem Deep,d,0x0000,202 | endgroup | endcolumn | end",
            3},
        {"a group goes after its predecessor inside the column",
            {"columnbegin &Edit", "progitem Undo,d,201", "endcolumn"}, 8,
            "columnbegin &Edit | progitem Undo,d,0x0000,201 | group Sub | progitem Deep,d,0x0000,202 | endgroup | "
            "endcolumn",
            2},
        {"a button after the last column", {"columnbegin &File", "progitem Open,d,102", "endcolumn", "end"}, 13,
            "columnbegin &File | progitem Open,d,0x0000,102 | endcolumn | macrobutton HAPPY,d,f.vtm,0x0000,Main | "
            "end",
            3},
        {"an entry present already adds nothing", {"columnbegin &File", "progitem Open,d,102", "endcolumn"}, 1,
            "columnbegin &File | progitem Open,d,0x0000,102 | endcolumn", -1},
        {"the first record of an empty menu", {}, 1, "progitem Open,d,0x0000,102", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for every case, because adding and comparing work on the lists in place.
        MenuList reference = list(kReference);
        // The empty case does not go through the reader and starts from a list without records.
        MenuList edited = c.edited.empty() ? MenuList() : list(c.edited);
        EXPECT_EQ(addFromReference(edited, reference, c.selected), c.first);
        EXPECT_EQ(lines(edited), c.after);
        // What was added counts as present in the reference menu now.
        compareMenus(reference, edited);
        EXPECT_TRUE(reference[c.selected].present);
    }
}

TEST(MenuEditCompare, PresentFlagsAndReferenceIndices)
{
    MenuList reference = list(kReference);
    // Covers the three ways a record can relate to the reference: the same entry, a separator in
    // another place, and a command the reference does not have.
    MenuList edited = list({"columnbegin &Edit", "progitem Undo,d,0x0,201", "separator", "endcolumn",
        "progbutton OPEN,d,0,102", "progitem Stranger,d,999"});
    compareMenus(reference, edited);
    std::vector<bool> present;
    for (const CListItem& r : reference)
        present.push_back(r.present);
    // The edited separator stands after Undo, where the reference has a
    // group: the reference's own separator (after Close) is not present.
    EXPECT_EQ(present,
        (std::vector<bool> {
            false, false, false, false, false, false, true, true, false, false, false, false, true, false, false}));
    std::vector<int> indices;
    for (const CListItem& r : edited)
        indices.push_back(r.referenceIndex);
    // The separator has no match of its own and carries 7, the index of Undo before it. The
    // endcolumn points to 11 even though the flag there is false, and the unknown command gets -1.
    EXPECT_EQ(indices, (std::vector<int> {6, 7, 7, 11, 12, -1}));
}

TEST(MenuEditDelete, ColumnsAndGroupsGoWithTheirContent)
{
    // The selected index is a position in kReference. Index 0 removes the six records from the
    // File column to its endcolumn, and index 8 removes the group's three.
    const struct {
        size_t selected;
        const char* after;
        // Index to select after the deletion. The records behind move up, so it equals the deleted
        // index: removing the group at 8 leaves the column's end at 8. Removing the last record
        // leaves nothing to follow, hence -1.
        int next;
    } cases[] = {
        {0,
            "columnbegin &Edit | progitem Undo,d,0x0000,201 | group Sub | progitem Deep,d,0x0000,202 | endgroup | "
            "endcolumn | progbutton OPEN,d,0x0000,102 | macrobutton HAPPY,d,f.vtm,0x0000,Main | end",
            0},
        {8,
            "columnbegin &File | progitem Open,d,0x0000,102 | progitem Close,d,0x0000,103 | separator | "
            "progitem Exit,d,0x0000,104 | endcolumn | columnbegin &Edit | progitem Undo,d,0x0000,201 | endcolumn | "
            "progbutton OPEN,d,0x0000,102 | macrobutton HAPPY,d,f.vtm,0x0000,Main | end",
            8},
        {14,
            "columnbegin &File | progitem Open,d,0x0000,102 | progitem Close,d,0x0000,103 | separator | "
            "progitem Exit,d,0x0000,104 | endcolumn | columnbegin &Edit | progitem Undo,d,0x0000,201 | group Sub | "
            "progitem Deep,d,0x0000,202 | endgroup | endcolumn | progbutton OPEN,d,0x0000,102 | "
            "macrobutton HAPPY,d,f.vtm,0x0000,Main",
            -1},
    };
    for (const auto& c : cases) {
        // A fresh list per case, since deleting changes it.
        MenuList edited = list(kReference);
        EXPECT_EQ(deleteRecord(edited, c.selected), c.next) << c.selected;
        EXPECT_EQ(lines(edited), c.after) << c.selected;
    }
}

// Has a group in the middle of a column, two columns and two buttons, so that one list offers most
// of the neighbours a move can meet. The moves below use the indices beside the lines.
const std::vector<std::string> kEdited = {
    "columnbegin A",       // 0
    "progitem a1,d,1",     // 1
    "group G",             // 2
    "progitem g1,d,2",     // 3
    "endgroup",            // 4
    "progitem a2,d,3",     // 5
    "endcolumn",           // 6
    "columnbegin B",       // 7
    "progitem b1,d,4",     // 8
    "endcolumn",           // 9
    "progbutton P1,d,0,5", // 10
    "progbutton P2,d,0,6", // 11
    "end",                 // 12
};

// Short names of the records of kEdited for the expected orders.
std::string order(const MenuList& l)
{
    // End records become /col and /grp, so an expected order shows where columns and groups close.
    // Buttons are named by their icon, other records by their text.
    std::string out;
    for (const CListItem& r : l) {
        if (!out.empty())
            out += ' ';
        if (r.kind == MK_ENDCOLUMN)
            out += "/col";
        else if (r.kind == MK_ENDGROUP)
            out += "/grp";
        else if (r.isButton())
            out += r.icon;
        else
            out += r.text;
    }
    return out;
}

// Columns and groups move as whole blocks. Entries step over a neighbour and cross into or out of
// columns and groups: a2 at 5 moved down leaves column A and becomes the first entry of B, at
// index 7.
TEST(MenuEditMove, UpAndDown)
{
    struct Case {
        std::vector<std::string> start;
        size_t selected;
        Direction direction;
        const char* after; // nullptr: nothing moves
        // New index of the moved record, or -1 when it stayed. Column A moved down passes the
        // three records of B and so ends at 3.
        int selectedAfter;
        // Set in one case only: the first button moved up with a column's end before it. Other
        // moves that cannot be made, such as the last button down, stay silent.
        bool beep;
    } cases[] = {
        {kEdited, 7, Direction::Up, "B b1 /col A a1 G g1 /grp a2 /col P1 P2 end", 0, false},
        {kEdited, 0, Direction::Up, nullptr, -1, false},
        {kEdited, 0, Direction::Down, "B b1 /col A a1 G g1 /grp a2 /col P1 P2 end", 3, false},
        {kEdited, 7, Direction::Down, nullptr, -1, false},
        {kEdited, 2, Direction::Up, "A G g1 /grp a1 a2 /col B b1 /col P1 P2 end", 1, false},
        {kEdited, 2, Direction::Down, "A a1 a2 G g1 /grp /col B b1 /col P1 P2 end", 3, false},
        {{"columnbegin A", "group G", "progitem g,d,1", "endgroup", "endcolumn", "columnbegin B", "progitem b,d,2",
             "endcolumn"},
            1, Direction::Down, "A /col B G g /grp b /col", 3, false},
        {{"columnbegin A", "progitem a,d,1", "endcolumn", "columnbegin B", "group G", "progitem g,d,2", "endgroup",
             "endcolumn"},
            4, Direction::Up, "A a G g /grp /col B /col", 2, false},
        {kEdited, 1, Direction::Up, nullptr, -1, false},
        {kEdited, 8, Direction::Up, "A a1 G g1 /grp a2 b1 /col B /col P1 P2 end", 6, false},
        {kEdited, 5, Direction::Down, "A a1 G g1 /grp /col B a2 b1 /col P1 P2 end", 7, false},
        {kEdited, 3, Direction::Up, "A a1 g1 G /grp a2 /col B b1 /col P1 P2 end", 2, false},
        {kEdited, 10, Direction::Up, nullptr, -1, true},
        {kEdited, 11, Direction::Up, "A a1 G g1 /grp a2 /col B b1 /col P2 P1 end", 10, false},
        {kEdited, 10, Direction::Down, "A a1 G g1 /grp a2 /col B b1 /col P2 P1 end", 11, false},
        {kEdited, 11, Direction::Down, nullptr, -1, false},
        {{"singleitem s1,d,m,0,1,0,0", "singleitem s2,d,m,0,2,0,1", "columnbegin C", "progitem c,d,1", "endcolumn",
             "singleitem s3,d,m,0,3,0,2", "end"},
            5, Direction::Up, "s1 s2 C s3 c /col end", 3, false},
        {{"singleitem s1,d,m,0,1,0,0", "singleitem s2,d,m,0,2,0,1", "columnbegin C", "progitem c,d,1", "endcolumn",
             "singleitem s3,d,m,0,3,0,2", "end"},
            0, Direction::Down, "s2 C c /col s1 s3 end", 4, false},
    };
    for (const Case& c : cases) {
        MenuList edited = list(c.start);
        // Taken before the move, because a refused move has to leave the list exactly as it was.
        const std::string before = order(edited);
        SCOPED_TRACE(before + " / " + std::to_string(c.selected) + (c.direction == Direction::Up ? " up" : " down"));
        const MoveResult m = moveRecord(edited, c.selected, c.direction);
        EXPECT_EQ(m.moved, c.after != nullptr);
        EXPECT_EQ(m.beep, c.beep);
        EXPECT_EQ(order(edited), c.after ? c.after : before);
        EXPECT_EQ(m.selected, c.selectedAfter);
    }
}

TEST(MenuEditNew, ChoicesBySelectedRecord)
{
    // The header comment counts as record 0, so column A is 1, the separator inside the group is 3
    // and the one after the column is 7.
    MenuList edited = list({"# header", "columnbegin A", "group G", "separator", "endgroup", "progitem a,d,1",
        "endcolumn", "separator", "progbutton P,d,0,5", "end"});
    // One bit for each choice, so 0x1F allows all five.
    constexpr unsigned item = 1, button = 2, separator = 4, column = 8, group = 16;
    const struct {
        // A separator is judged by where it stands: the one at 3, inside a column, offers items
        // and groups, while the one at 7, after the column, offers buttons. On the header or the
        // final end everything is allowed.
        size_t selected;
        NewChoice preset;
        unsigned enabled;
    } cases[] = {
        {0, NewChoice::MacroItem, 0x1F},
        {1, NewChoice::Column, column},
        {2, NewChoice::MacroItem, item | separator | group},
        {3, NewChoice::MacroItem, item | separator | group},
        {5, NewChoice::MacroItem, item | separator | group},
        {7, NewChoice::MacroButton, button | separator},
        {8, NewChoice::MacroButton, button | separator},
        {9, NewChoice::MacroItem, 0x1F},
    };
    for (const auto& c : cases) {
        const NewChoices n = newEntryChoices(edited, c.selected);
        EXPECT_EQ(n.preset, c.preset) << c.selected;
        EXPECT_EQ(n.enabled, c.enabled) << c.selected;
    }
}

TEST(MenuEditNew, WhereTheNewRecordGoes)
{
    const NewTexts texts {"New item", "New macro", "New column", "New group"};
    // The header is record 0 here as well, and both the selected and the returned index count it.
    const std::vector<std::string> start = {
        "# header", "columnbegin A", "progitem a,d,1", "endcolumn", "progbutton P,d,0,5", "progbutton Q,d,0,6", "end"};
    struct Case {
        size_t selected;
        NewChoice choice;
        // Index of the new record, or -1 when the choice does not fit the selected record. A macro
        // item with a column selected is refused, in line with the choices tested above.
        int at;
        const char* after;
    } cases[] = {
        {4, NewChoice::MacroButton, 5, "A a /col P HAPPY Q end"},
        {0, NewChoice::MacroButton, 4, "A a /col HAPPY P Q end"},
        {1, NewChoice::Column, 2, "A New column /col a /col P Q end"},
        {2, NewChoice::Group, 3, "A a New group /grp /col P Q end"},
        {2, NewChoice::MacroItem, 3, "A a New item /col P Q end"},
        {1, NewChoice::MacroItem, -1, "A a /col P Q end"},
    };
    for (const Case& c : cases) {
        MenuList edited = list(start);
        SCOPED_TRACE(c.after);
        // Stands in for the random source and counts up from 0. The first draw is therefore the
        // one value a key must not have, and a key of 1 shows that it was drawn again.
        uint32_t next = 0;
        const int at = newEntry(edited, c.selected, c.choice, texts, [&] { return next++; });
        EXPECT_EQ(at, c.at);
        // Done only after the index has been checked, because it shifts all records up by one.
        edited.erase(edited.begin()); // the header comment
        EXPECT_EQ(order(edited), c.after);
        if (at >= 0) {
            // The index still counts the erased header, hence the minus one: a button added at 5
            // is now at 4. Refused cases return -1 and are kept out by the condition.
            const CListItem& r = edited[static_cast<size_t>(at) - 1];
            EXPECT_EQ(r.key, 1u); // the random key is never 0
            if (c.choice == NewChoice::MacroButton) {
                EXPECT_EQ(r.kind, MK_MACROBUTTON);
                EXPECT_EQ(r.description, "New macro");
            }
            if (c.choice == NewChoice::MacroItem) {
                EXPECT_EQ(r.kind, MK_MACROITEM);
                EXPECT_EQ(r.description, "New macro");
            }
        }
    }
}

TEST(MenuEditTrees, LinesParentsAndImages)
{
    // Includes the records that get no line in the tree: the header comment, the hints block and
    // the ends of the group and the column. The final end does get one.
    MenuList reference = list(
        {"# header", "columnbegin &File", "progitem &Open,d,102", "group &Sub", "separator", "endgroup", "endcolumn",
            "hintsbegin", "type=1", "endhints", "progbutton OPEN,&Opens,0,102", "progbutton SAVE,Saves,0,103", "end"});
    MenuList edited = list({"columnbegin &File", "progitem &Open,d,102", "endcolumn", "progbutton OPEN,&Opens,0,102"});
    // Sets the present flags on which the images of the reference tree depend, so it has to run
    // before treeLines.
    compareMenus(reference, edited);
    const std::vector<TreeLine> ref = treeLines(reference, true);
    const struct {
        size_t record;
        // Index of a line in the result, not of a record, and -1 at the top level. The separator
        // is record 4, and its parent 2 is the third line, Sub.
        int parent;
        const char* text;
        // The image starts at 1, with 2 added for an entry present in the edited menu and 4 for a
        // button. OPEN is both and gets 7, SAVE is only a button and gets 5. The image for a
        // selected line is one less.
        int image;
        int selected;
    } want[] = {
        {1, -1, "File", 3, 2},
        {2, 0, "Open", 3, 2},
        {3, 0, "Sub", 1, 0},
        {4, 2, "-", 1, 0},
        {10, -1, "Opens", 7, 6},
        {11, -1, "Saves", 5, 4},
        {12, -1, "end", 1, 0},
    };
    // Fatal, because the loop indexes both arrays by the same counter.
    ASSERT_EQ(ref.size(), std::size(want));
    for (size_t i = 0; i < ref.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ref[i].record, want[i].record);
        EXPECT_EQ(ref[i].parent, want[i].parent);
        EXPECT_EQ(ref[i].text, want[i].text);
        EXPECT_EQ(ref[i].image, want[i].image);
        EXPECT_EQ(ref[i].selectedImage, want[i].selected);
    }
    // In the edited tree every line shows as present.
    for (const TreeLine& l : treeLines(edited, false))
        EXPECT_TRUE(l.image == 3 || l.image == 7);
}

TEST(MenuEditItemPage, CheckBoxesKeepOtherBits)
{
    // Most rows carry 0x1000, which belongs to none of the boxes clicked here, to show that a
    // click leaves foreign bits alone.
    const struct {
        uint32_t flags;
        int box;
        bool checked;
        // Box 2019 works in reverse: ticking it clears the whole type set 0x6B0F, so 0x7B0F
        // becomes 0x1000, and clearing it changes nothing. Box 2033 leaves the flags as they were
        // too.
        uint32_t after;
    } cases[] = {
        {0x1000, 2020, true, 0x1002},
        {0x1002, 2020, false, 0x1000},
        {0x1000 | 0x6B0F, 2019, true, 0x1000},
        {0x1002, 2019, false, 0x1002},
        {0x1000, 2035, true, 0x1400},
        {0x1000, 2032, true, 0x201000},
        {0x1000, 2028, true, 0x41000},
        {0x1000, 2033, true, 0x1000},
        {0x20, 2027, true, 0x4020},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clickCheckBox(c.flags, c.box, c.checked), c.after) << c.box;
    // Sets every bit of the type set and keeps the others, giving 0x7B0F. It is the opposite of
    // ticking box 2019, which leaves none of them set.
    EXPECT_EQ(selectAllTypes(0x1000), 0x1000u | 0x6B0Fu);
    // Box 2019 shows as ticked exactly when no type bit is set; 0x1000 lies outside the set and
    // does not count.
    EXPECT_TRUE(checkBoxChecked(0x1000, 2019));
    EXPECT_FALSE(checkBoxChecked(0x1001, 2019)); // 0x1 belongs to the type set
    EXPECT_TRUE(checkBoxChecked(0x800, 2022));
    // The page shows eight hexadecimal digits, while the lines of a menu file use four for small
    // values, as in 0x0000.
    EXPECT_EQ(pageFlagsText(0x1040), "0x00001040");
}

// The kind of record picks the page, and the tree it is shown in can only take the right to edit
// away.
TEST(MenuEditItemPage, PagesByKindAndTree)
{
    const struct {
        int kind;
        Page page;
        bool editable;
    } cases[] = {
        {MK_COLUMNBEGIN, Page::Group, true},
        {MK_GROUP, Page::Group, true},
        {MK_ITEM, Page::Item, false},
        {MK_SINGLEITEM, Page::Item, false},
        {MK_PROGITEM, Page::Item, false},
        {MK_BUTTON, Page::Item, false},
        {MK_PROGBUTTON, Page::Item, false},
        {MK_MACROITEM, Page::Item, true},
        {MK_MACROBUTTON, Page::Item, true},
        {MK_HELPITEM, Page::Item, false},
        {MK_COMITEM, Page::Item, false},
        {MK_HTMLHELPITEM, Page::Item, false},
        {MK_COMBUTTON, Page::Item, false},
        {MK_SEPARATOR, Page::Empty, false},
        {MK_END, Page::Empty, false},
    };
    for (const auto& c : cases) {
        // A record with nothing but its kind set is enough, since the expected page depends on
        // nothing else.
        CListItem r;
        r.kind = c.kind;
        const PageChoice edited = pageOf(r, false);
        EXPECT_EQ(edited.page, c.page) << c.kind;
        EXPECT_EQ(edited.editable, c.editable) << c.kind;
        // The second argument marks the reference tree, where even the kinds that can be edited
        // elsewhere are read-only.
        EXPECT_FALSE(pageOf(r, true).editable) << c.kind;
    }
    // The layout decides which fields the page offers: a program item has a number but no target,
    // and the chooser button appears for a help item of the HTML kind but not for a plain item.
    EXPECT_FALSE(itemPageLayout(MK_PROGITEM).target);
    EXPECT_TRUE(itemPageLayout(MK_PROGITEM).number);
    EXPECT_TRUE(itemPageLayout(MK_COMBUTTON).entry);
    EXPECT_TRUE(itemPageLayout(MK_HTMLHELPITEM).chooser);
    EXPECT_FALSE(itemPageLayout(MK_ITEM).chooser);
    EXPECT_EQ(itemPageLayout(MK_SINGLEITEM).kindString, 1011);
    CListItem button;
    button.kind = MK_MACROBUTTON;
    // For a button the text typed on the page is the icon's name, so it is stored in both fields.
    // If only the text were set, a saved button would keep its old icon.
    storeItemText(button, "SMILE");
    EXPECT_EQ(button.icon, "SMILE");
    EXPECT_EQ(button.text, "SMILE");
}

} // namespace
