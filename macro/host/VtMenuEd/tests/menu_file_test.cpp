// The menu editor's reading and writing of menu files.
#include "menu_list.h"
#include "menu_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace menued;
using namespace vtmenu;

// Bundles what one call of readMenuList gives back: the outcome, the records and the header text.
// All three matter together, because a refused file still hands back a description while its list
// is empty.
struct Read {
    ReadResult result;
    MenuList list;
    std::string description;
};

Read read(const std::string& data)
{
    Read r;
    // The list and the description are output arguments, so both start out default-constructed
    // here and nothing from an earlier read can leak into a test.
    r.result = readMenuList(data, r.list, r.description);
    return r;
}

// Records without the comments of the header.
std::vector<const CListItem*> entries(const MenuList& list)
{
    // The pointers lead into the caller's list. Pass a list held in a named variable and leave it
    // unchanged while they are in use; a temporary Read would leave them dangling.
    std::vector<const CListItem*> out;
    for (const CListItem& r : list)
        if (r.kind != MK_COMMENT)
            out.push_back(&r);
    return out;
}

// Feeds one line of each keyword and compares the record field by field. The sample holds no
// comment lines, so records and input lines match one to one.
TEST(MenuFileRead, EveryKindFillsItsFields)
{
    const Read r = read(crlf({
        "columnbegin &File",
        "\tgroup Sub,2,3",
        "\t\titem &Blobs,Counts blobs,VTBLOB32,0x0040,7",
        "\t\tsingleitem Single,Put elsewhere,VTX32,0X40,8,1,4",
        "\tendgroup",
        "\tseparator",
        "\tprogitem &Open,Opens,0x6B0F,102",
        "\tprogitem &New,Makes,101",
        "\tmacroitem Run,Runs it,demo.vtm,64,Main",
        "\thelpitem Help,Shows help,vt.hlp,0x0005,33",
        "\tcomitem Com,Calls,vtcom,0x0000,Vt.Thing",
        "\thtmlhelpitem Html,Html help,vt.chm,0x0000,44",
        "endcolumn",
        "button blob,Count,VTBLOB32,0x0002,7",
        "progbutton OPEN,Open,0x0000,102",
        "macrobutton HAPPY,Macro,demo.vtm,0x0000,Main",
        "combutton COM,Com button,vtcom,0x0000,Vt.Other",
        "hintsbegin",
        "type=3",
        "basic=2",
        "endhints",
        "end",
    }));
    ASSERT_TRUE(r.result.ok) << r.result.message;
    const auto e = entries(r.list);
    // Must stop the test on a mismatch: the loop below indexes the table of 22 expected rows by
    // the position in e, so a longer list would run past its end.
    ASSERT_EQ(e.size(), 22u);
    // Shows which field of a line lands where. Kinds without a caption carry a fixed word as text,
    // such as "endgroup", or "hints" for hintsbegin. Toolbar kinds put their first field in icon
    // and leave text empty. Macro and COM lines fill entry and keep number 0, while the other
    // commands fill number. Help lines do not keep their flags: 0x0005 in the input is expected as
    // 0. A progitem with three fields, as in "&New,Makes,101", takes the third as number and gets
    // flags 0.
    struct Want {
        int kind;
        const char* icon;
        const char* text;
        const char* description;
        const char* target;
        const char* entry;
        int32_t number;
        uint32_t flags;
        std::vector<std::string> extra;
    } want[] = {
        {MK_COLUMNBEGIN, "", "&File", "", "", "", 0, 0, {}},
        {MK_GROUP, "", "Sub", "", "", "", 0, 0, {"2", "3"}},
        {MK_ITEM, "", "&Blobs", "Counts blobs", "VTBLOB32", "", 7, 0x40, {}},
        {MK_SINGLEITEM, "", "Single", "Put elsewhere", "VTX32", "", 8, 0x40, {"1", "4"}},
        {MK_ENDGROUP, "", "endgroup", "", "", "", 0, 0, {}},
        {MK_SEPARATOR, "", "separator", "", "", "", 0, 0, {}},
        {MK_PROGITEM, "", "&Open", "Opens", "", "", 102, 0x6B0F, {}},
        {MK_PROGITEM, "", "&New", "Makes", "", "", 101, 0, {}},
        {MK_MACROITEM, "", "Run", "Runs it", "demo.vtm", "Main", 0, 64, {}},
        {MK_HELPITEM, "", "Help", "Shows help", "vt.hlp", "", 33, 0, {}},
        {MK_COMITEM, "", "Com", "Calls", "vtcom", "Vt.Thing", 0, 0, {}},
        {MK_HTMLHELPITEM, "", "Html", "Html help", "vt.chm", "", 44, 0, {}},
        {MK_ENDCOLUMN, "", "endcolumn", "", "", "", 0, 0, {}},
        {MK_BUTTON, "blob", "", "Count", "VTBLOB32", "", 7, 2, {}},
        {MK_PROGBUTTON, "OPEN", "", "Open", "", "", 102, 0, {}},
        {MK_MACROBUTTON, "HAPPY", "", "Macro", "demo.vtm", "Main", 0, 0, {}},
        {MK_COMBUTTON, "COM", "", "Com button", "vtcom", "Vt.Other", 0, 0, {}},
        {MK_HINTSBEGIN, "", "hints", "", "", "", 0, 0, {}},
        {MK_TYPE, "", "type", "", "", "", 3, 0, {}},
        {MK_LEVEL, "", "level", "", "", "", 2, 0, {}},
        {MK_ENDHINTS, "", "endhints", "", "", "", 0, 0, {}},
        {MK_END, "", "end", "", "", "", 0, 0, {}},
    };
    for (size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i]->kind, want[i].kind);
        EXPECT_EQ(e[i]->icon, want[i].icon);
        EXPECT_EQ(e[i]->text, want[i].text);
        EXPECT_EQ(e[i]->description, want[i].description);
        EXPECT_EQ(e[i]->target, want[i].target);
        EXPECT_EQ(e[i]->entry, want[i].entry);
        EXPECT_EQ(e[i]->number, want[i].number);
        EXPECT_EQ(e[i]->flags, want[i].flags);
        EXPECT_EQ(e[i]->extra, want[i].extra);
        EXPECT_FALSE(e[i]->hidden);
    }
}

// The leading comment lines, joined with CR LF, make the description, and exactly one blank after
// the # is dropped: "#  two" gives " two". A bare # gives an empty line. Comments are not split at
// commas. A comment after the first real line, such as "# C", reaches neither the description nor
// the list, which is why the first case counts 2 records and not 3.
TEST(MenuFileRead, HeaderCommentsBecomeTheDescription)
{
    struct Case {
        std::vector<std::string> lines;
        const char* description;
        size_t comments; // comment records kept
    } cases[] = {
        {{"# A", "# B", "columnbegin X", "# C", "endcolumn"}, "A\r\nB", 2},
        {{"# A", "#", "# B", "end"}, "A\r\n\r\nB", 3},
        {{"#A", "#  two", "end"}, "A\r\n two", 2},
        {{"  # indented", "end"}, "indented", 1},
        {{"# a, b, c", "end"}, "a, b, c", 1},
        {{"end"}, "", 0},
    };
    for (const Case& c : cases) {
        const Read r = read(crlf(c.lines));
        SCOPED_TRACE(c.lines.front());
        ASSERT_TRUE(r.result.ok) << r.result.message;
        EXPECT_EQ(r.description, c.description);
        size_t comments = 0;
        for (const CListItem& i : r.list)
            comments += i.kind == MK_COMMENT ? 1 : 0;
        EXPECT_EQ(comments, c.comments);
    }
}

TEST(MenuFileRead, RefusedFilesEmptyTheListAndKeepTheDescription)
{
    struct Case {
        std::vector<std::string> lines;
        size_t line;
        // A piece of the message that must appear: the offending text itself, or the name of the
        // field that could not be read.
        const char* words;
    } cases[] = {
        {{"# Kept", "columnbegin A", "colunmbegin B"}, 3, "colunmbegin"},
        {{"# Kept", "type=3"}, 2, "\"type=3\""},
        {{"# Kept", ""}, 2, "no keyword"},
        {{"# Kept", "   "}, 2, "no keyword"},
        {{"# Kept", "Item X,d,m,0,1"}, 2, "\"Item\""},
        {{"# Kept", "item X,d,m,0x1FFFFFFFF,1"}, 2, "0x1FFFFFFFF"},
        {{"# Kept", "item X,d,m,0x12G,1"}, 2, "flags"},
        {{"# Kept", "item X,d,m,0x40,99999999999"}, 2, "number"},
        {{"# Kept", "progitem X,d,0x40,12z"}, 2, "12z"},
        {{"# Kept", "hintsbegin", "level=x"}, 3, "number"},
    };
    for (const Case& c : cases) {
        const Read r = read(crlf(c.lines));
        SCOPED_TRACE(c.lines.back());
        EXPECT_FALSE(r.result.ok);
        EXPECT_EQ(r.result.line, c.line);
        EXPECT_NE(r.result.message.find(c.words), std::string::npos) << r.result.message;
        EXPECT_TRUE(r.list.empty());
        EXPECT_EQ(r.description, "Kept");
    }
}

// Flags are a 32-bit value in decimal, hex or binary: "0b101" gives 5. "-1" and an empty field
// both give 0xFFFFFFFF. The top of the range is 4294967295, and one more is refused. A trailing
// blank is accepted, but a blank between digits or a bare "0x" is not.
TEST(MenuFileRead, FlagForms)
{
    struct Case {
        const char* field;
        bool ok;
        uint32_t flags;
    } cases[] = {
        {"0x0040", true, 0x40},
        {"0X40", true, 0x40},
        {"64", true, 0x40},
        {"0x40 ", true, 0x40},
        {"0xffffffff", true, 0xFFFFFFFF},
        {"4294967295", true, 0xFFFFFFFF},
        {"-1", true, 0xFFFFFFFF},
        {"", true, 0xFFFFFFFF},
        {"0b101", true, 5},
        {"0x1FFFFFFFF", false, 0},
        {"4294967296", false, 0},
        {"0x", false, 0},
        {"6 4", false, 0},
        {"abc", false, 0},
    };
    for (const Case& c : cases) {
        const Read r = read(crlf({std::string("item X,d,m,") + c.field + ",1"}));
        SCOPED_TRACE(c.field);
        ASSERT_EQ(r.result.ok, c.ok) << r.result.message;
        // A refused read leaves the list empty, so looking at element 0 is valid for accepted
        // forms alone.
        if (c.ok) {
            ASSERT_EQ(r.list.size(), 1u);
            EXPECT_EQ(r.list[0].flags, c.flags);
        }
    }
}

TEST(MenuFileRead, FieldsKeepTrailingBlanksAndAcceleratorText)
{
    // The doubled backslash puts a backslash and the letter t into the file, not a tab character,
    // and the text field must keep these two characters as they are. Blanks before a field are
    // dropped and blanks after it stay, so "  Opens a file  " becomes "Opens a file  ".
    const Read r = read(crlf({"item   Open \\tCtrl+O ,  Opens a file  ,VTX32,0,1"}));
    ASSERT_TRUE(r.result.ok) << r.result.message;
    EXPECT_EQ(r.list[0].text, "Open \\tCtrl+O ");
    EXPECT_EQ(r.list[0].description, "Opens a file  ");
    const Read blank = read(crlf({"item   Open ,d,m,0,1"}));
    EXPECT_EQ(blank.list[0].text, "Open ");
}

// Each comma opens a field, even when nothing follows it. "separator ," thus has two empty extras,
// one on each side of the comma, and "item A,d,m,0,1,," has two after its number.
TEST(MenuFileRead, EmptyFieldsAfterTheLastCommaAreKept)
{
    const Read r = read(crlf({"group G,1,", "separator ,", "item A,d,m,0,1,,"}));
    ASSERT_TRUE(r.result.ok) << r.result.message;
    EXPECT_EQ(r.list[0].extra, (std::vector<std::string> {"1", ""}));
    EXPECT_EQ(r.list[1].extra, (std::vector<std::string> {"", ""}));
    EXPECT_EQ(r.list[2].extra, (std::vector<std::string> {"", ""}));
    // Writing joins the extras with commas again, so dropping an empty one while reading would
    // lose a comma from the saved line.
    const std::string written = writeMenuList(r.list, "");
    EXPECT_NE(written.find("group G,1,\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("separator ,\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("item A,d,m,0x0000,1,,\r\n"), std::string::npos) << written;
}

// A % hides a line whether it stands before the keyword or before the text, and it is then taken
// off. macroitem is the exception tested here: a % before its text stays part of the text, and the
// record is not hidden. "%button E" has an empty text because E goes to icon.
TEST(MenuFileRead, HiddenMarks)
{
    const Read r = read(crlf({"%item A,d,m,0,1", "item %B,d,m,0,1", "progitem %C,d,5", "macroitem %D,d,f,0,M",
        "%button E,d,m,0,1", "helpitem %F,d,h,0,1", "comitem %G,d,c,0,X"}));
    ASSERT_TRUE(r.result.ok) << r.result.message;
    const struct {
        const char* text;
        bool hidden;
    } want[] = {{"A", true}, {"B", true}, {"C", true}, {"%D", false}, {"", true}, {"F", true}, {"G", true}};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.list[i].text, want[i].text);
        EXPECT_EQ(r.list[i].hidden, want[i].hidden);
    }
}

// Blanks around the equals sign are allowed, and basic= is a second spelling of level=: both give
// MK_LEVEL with the number after the sign.
TEST(MenuFileRead, HintBlockLines)
{
    const Read r = read(crlf({"hintsbegin", "type=3", "type = 4", "level= 1", "basic=2", "endhints"}));
    ASSERT_TRUE(r.result.ok) << r.result.message;
    ASSERT_EQ(r.list.size(), 6u);
    EXPECT_EQ(r.list[1].kind, MK_TYPE);
    EXPECT_EQ(r.list[1].number, 3);
    EXPECT_EQ(r.list[2].number, 4);
    EXPECT_EQ(r.list[3].kind, MK_LEVEL);
    EXPECT_EQ(r.list[3].number, 1);
    EXPECT_EQ(r.list[4].kind, MK_LEVEL);
    EXPECT_EQ(r.list[4].number, 2);
}

// Reading stops at end. "nonsense here" has no known keyword and would otherwise make the file
// fail, but it is neither checked nor stored. A last line without CR LF still counts.
TEST(MenuFileRead, NothingAfterEndAndNoLineEndNeeded)
{
    const Read r = read("progitem A,d,1\r\nend\r\nnonsense here\r\n");
    ASSERT_TRUE(r.result.ok) << r.result.message;
    EXPECT_EQ(r.list.size(), 2u);
    const Read last = read("progitem A,d,1\r\nprogitem B,d,2");
    ASSERT_TRUE(last.result.ok);
    EXPECT_EQ(last.list.size(), 2u);
}

TEST(MenuFileRead, LongLinesAreRefusedWithWords)
{
    // The two characters "# " plus 1021 more make 1023, the longest line accepted; the line end is
    // not part of the count.
    const Read atLimit = read("# " + std::string(1021, 'x') + "\r\nend\r\n");
    EXPECT_TRUE(atLimit.result.ok);
    // Far beyond the limit, the read must fail with the limit named in the message, and the
    // description gathered from the line before must survive.
    const Read over = read("# A\r\nitem " + std::string(100000, 'x') + ",d,m,0,1\r\nend\r\n");
    EXPECT_FALSE(over.result.ok);
    EXPECT_EQ(over.result.line, 2u);
    EXPECT_NE(over.result.message.find("1023"), std::string::npos);
    EXPECT_TRUE(over.list.empty());
    EXPECT_EQ(over.description, "A");
}

// Each kind builds its key from other parts: columns and groups from a fixed prefix plus the text,
// items and help lines from target plus number, progitem from the number alone, and macroitem from
// target plus entry. A separator gets 0. Note that the column prefix is "column", not the keyword
// "columnbegin".
TEST(MenuFileRead, Keys)
{
    // The sum of character code times position over the key text.
    const auto key = [](const std::string& s) {
        // Unsigned, so a long text wraps around modulo 2^32 instead of overflowing.
        uint32_t k = 0;
        // Positions start at 0, so the first character adds nothing: "ab" gives 97*0 + 98*1 = 98,
        // and "bb" would give the same.
        for (size_t i = 0; i < s.size(); ++i)
            k += static_cast<unsigned char>(s[i]) * static_cast<uint32_t>(i);
        return k;
    };
    EXPECT_EQ(keyOfText("ab"), 98u);
    EXPECT_EQ(keyOfText(""), 0u);
    const Read r = read(crlf({"columnbegin &File", "group Sub", "item A,d,VTBLOB32,0,7", "progitem P,d,0x0,102",
        "macroitem M,d,demo.vtm,0,Main", "separator", "helpitem H,d,vt.hlp,0,33"}));
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(r.list[0].key, key("column&File"));
    EXPECT_EQ(r.list[1].key, key("groupSub"));
    EXPECT_EQ(r.list[2].key, key("VTBLOB327"));
    EXPECT_EQ(r.list[3].key, key("102"));
    EXPECT_EQ(r.list[4].key, key("demo.vtmMain"));
    EXPECT_EQ(r.list[5].key, 0u);
    EXPECT_EQ(r.list[6].key, key("vt.hlp33"));
}

// The input has no indentation, so the tabs in the result come from the writer: one inside a
// column or hints block, one more inside a group, with the closing keyword back at the level of
// its opener.
TEST(MenuFileWrite, LinesIndentAndFlags)
{
    const Read r = read(crlf({
        "# First",
        "# Second",
        "columnbegin &File",
        "group Sub,2,3",
        "item A,d,VTX32,64,7",
        "singleitem S,d,VTX32,0x200000,8,1,4",
        "endgroup",
        "separator 1,2",
        "progitem P,d,5",
        "%progitem Q,d,0x0040,6",
        "macroitem M,d,f.vtm,0,Main",
        "helpitem H,d,h.hlp,0x1234,9",
        "htmlhelpitem T,d,t.chm,0,10",
        "comitem C,d,vtcom,0,Prog.Id",
        "endcolumn",
        "button ICON,d,VTX32,0x10000,3",
        "progbutton OPEN,d,0,102",
        "macrobutton HAPPY,d,f.vtm,0,Main",
        "combutton COM,d,vtcom,0,Prog.Id",
        "hintsbegin",
        "type=3",
        "basic=2",
        "endhints",
        "end",
    }));
    ASSERT_TRUE(r.result.ok) << r.result.message;
    // Saving also normalises. Decimal 64 becomes 0x0040, basic becomes level, a progitem without
    // flags gains 0x0000, and the flags of help lines come out as 0x0, even where the input had
    // 0x1234. Pairs of bare # lines go after the description, between endcolumn and the first
    // button, and before end.
    EXPECT_EQ(writeMenuList(r.list, r.description),
        crlf({
            "# First",
            "# Second",
            "#",
            "#",
            "columnbegin &File",
            "\tgroup Sub,2,3",
            "\t\titem A,d,VTX32,0x0040,7",
            "\t\tsingleitem S,d,VTX32,0x00200000,8,1,4",
            "\tendgroup",
            "\tseparator 1,2",
            "\tprogitem P,d,0x0000,5",
            "\t%progitem Q,d,0x0040,6",
            "\tmacroitem M,d,f.vtm,0x0000,Main",
            "\thelpitem H,d,h.hlp,0x0,9",
            "\thtmlhelpitem T,d,t.chm,0x0,10",
            "\tcomitem C,d,vtcom,0x0000,Prog.Id",
            "endcolumn",
            "#",
            "#",
            "button ICON,d,VTX32,0x00010000,3",
            "progbutton OPEN,d,0x0000,102",
            "macrobutton HAPPY,d,f.vtm,0x0000,Main",
            "combutton COM,d,vtcom,0x0000,Prog.Id",
            "hintsbegin",
            "\ttype=3",
            "\tlevel=2",
            "endhints",
            "#",
            "#",
            "end",
        }));
}

TEST(MenuFileWrite, FlagsText)
{
    // The width changes at 16 bits: 0xFFFF still has four digits, while 0x10000 is padded to
    // eight. Hex letters are upper case.
    const struct {
        uint32_t flags;
        const char* text;
    } cases[] = {{0, "0x0000"}, {0x40, "0x0040"}, {0xFFFF, "0xFFFF"}, {0x10000, "0x00010000"}, {0x200000, "0x00200000"},
        {0xFFFFFFFF, "0xFFFFFFFF"}, {0x6b0f, "0x6B0F"}};
    for (const auto& c : cases)
        EXPECT_EQ(flagsText(c.flags), c.text) << c.flags;
}

TEST(MenuFileWrite, TheHeaderGrowsByTwoCommentLinesPerSave)
{
    Read r = read(crlf({"# A", "# B", "columnbegin X", "endcolumn"}));
    ASSERT_TRUE(r.result.ok);
    std::string text = writeMenuList(r.list, r.description);
    r = read(text);
    ASSERT_TRUE(r.result.ok) << r.result.message;
    // The two bare # lines added by the writer are leading comments to the reader, so they return
    // as two empty description lines: A, B, empty, empty, joined with CR LF.
    EXPECT_EQ(r.description, "A\r\nB\r\n\r\n");
    text = writeMenuList(r.list, r.description);
    // The returned empty lines are written as "# " with a blank, like other description lines, and
    // a fresh pair of bare # follows, making six header lines where the input had two.
    EXPECT_EQ(text.substr(0, text.find("columnbegin")), crlf({"# A", "# B", "# ", "# ", "#", "#"}));
}

TEST(MenuFileWrite, EveryRecordReadsBackTheSame)
{
    // Holds values that are easy to lose on the way: blanks after "S" and "d", an accelerator, a
    // hidden item, extras, and flags written with fewer than four digits. The help lines have
    // flags 0 because other values would not be kept.
    const std::string file = crlf({"# Site menu", "columnbegin &Tools\\tAlt+T", "group G,1,2", "%item H,d,m,0x1040,1",
        "singleitem S  ,d ,m,0x7,2,3,4", "endgroup", "separator", "helpitem Help,Topic,vt.hlp,0,77",
        "htmlhelpitem Html,Topic,vt.chm,0,78", "endcolumn", "macrobutton SMILE,Run,f.vtm,0x0400,Go", "hintsbegin",
        "type=3", "basic=1", "endhints", "end"});
    const Read first = read(file);
    ASSERT_TRUE(first.result.ok) << first.result.message;
    const Read second = read(writeMenuList(first.list, first.description));
    ASSERT_TRUE(second.result.ok) << second.result.message;
    // Comments are left out because the second reading has two more of them in its header; with
    // them, the records would not line up.
    const auto a = entries(first.list);
    const auto b = entries(second.list);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i]->kind, b[i]->kind);
        EXPECT_EQ(a[i]->hidden, b[i]->hidden);
        EXPECT_EQ(a[i]->icon, b[i]->icon);
        EXPECT_EQ(a[i]->text, b[i]->text);
        EXPECT_EQ(a[i]->description, b[i]->description);
        EXPECT_EQ(a[i]->target, b[i]->target);
        EXPECT_EQ(a[i]->entry, b[i]->entry);
        EXPECT_EQ(a[i]->number, b[i]->number);
        EXPECT_EQ(a[i]->flags, b[i]->flags);
        EXPECT_EQ(a[i]->extra, b[i]->extra);
        EXPECT_EQ(a[i]->key, b[i]->key);
    }
}

// The listing has its own format, apart from the saved file: no indentation, htmlhelpitem shown as
// helpitem, help flags shown as 0x0000, and 0x10000 not padded to eight digits.
TEST(MenuFileListing, LinesOfTheCheckListing)
{
    Read r = read(crlf({"columnbegin &File", "%item A,d,VTX32,64,7", "progitem P,d,0x6B0F,102",
        "macroitem M,d,f.vtm,0x400,Main", "button icon,d,VTX32,2,3", "progbutton open,d,0,5", "helpitem H,d,h.hlp,1,9",
        "htmlhelpitem T,d,t.chm,0,10", "comitem C,d,vtcom,0x10000,Prog.Id", "macrobutton happy,d,f.vtm,0,Main",
        "hintsbegin", "basic=2", "endhints", "endcolumn"}));
    ASSERT_TRUE(r.result.ok) << r.result.message;
    const char* want[] = {"columnbegin &File", "%item A,d,VTX32,0x0040,7", "progitem P,d,0x6B0F,102",
        "macroitem M,d,f.vtm,0x0400,Main", "button ICON,d,VTX32,0x0002,3", "progbutton OPEN,d,0x0000,5",
        "helpitem H,d,h.hlp,0x0000,9", "helpitem T,d,t.chm,0x0000,10", "comitem C,d,vtcom,0x10000,Prog.Id",
        "macrobutton HAPPY,d,f.vtm,0x0000,Main", "hintsbegin", "level=2", "endhints", "endcolumn"};
    ASSERT_EQ(r.list.size(), std::size(want));
    for (size_t i = 0; i < r.list.size(); ++i)
        EXPECT_EQ(listingLine(r.list[i]), want[i]) << i;
    // Reading keeps the case of an icon name, as "blob" in the first test shows. The upper case
    // found here in the record comes from listingLine, which therefore changes the record it is
    // given, and this is why r is not const.
    EXPECT_EQ(r.list[4].icon, "ICON");
}

} // namespace
