// Macro list files: lines to entries, categories, descriptions and list
// records, each case's expectation worked out from the format's rules by
// hand; the folder loader over files on disk.
#include "macrolist.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace vtdemo {
namespace {

// What one list line should give. The entry's listFile is left out, since in one parse it is the
// same path for each entry and the test checks it once per entry. A category from 0 up is the
// number written in the file; negative ones are user categories, -1 for the first defined, -2 for
// the second, and kCategoryUndefined for a name that none has.
struct Expected {
    std::string macroFile, macroName, description;
    int32_t category;
};

// One text and the complete state a fresh MacroLists must have after it is parsed. A result of -7
// means reading stopped early: the entries read before that point stay, so such a case can still
// expect entries, but it expects no list record. In the cases here hasRecord is true exactly where
// result is 1.
struct ListCase {
    // Also becomes the test's name once punctuation and blanks are replaced, so two cases must
    // differ in more than those: gtest refuses duplicate names.
    const char* name;
    // A std::string and not a C string because one case holds a NUL byte inside its text and
    // passes its length, 19, along: nine bytes, the NUL, nine more.
    std::string text;
    int result;
    std::vector<Expected> entries;
    // Name and text in the order of definition. The position gives the code used by entries: index
    // 0 is category -1, index 1 is -2.
    std::vector<std::pair<std::string, std::string>> categories;
    bool hasRecord;
    std::string recordDescription;
};

// gtest finds this through the argument's namespace and uses it in failure output; without it the
// struct would be printed as raw bytes.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class MacroListLines : public ::testing::TestWithParam<ListCase> { };

// Parses the case's text into empty lists and compares entries, categories and records. The result
// is checked with EXPECT so that a wrong code still shows what was read, while the sizes are
// checked with ASSERT because the loops after them index both vectors by the same counter.
TEST_P(MacroListLines, ReadAsTheFormatSays)
{
    const ListCase& c = GetParam();
    MacroLists lists;
    EXPECT_EQ(ParseMacroPlayList(c.text, "/lists/demo.mpl", "demo", lists), c.result);
    ASSERT_EQ(lists.entries.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(lists.entries[i].macroFile, c.entries[i].macroFile) << i;
        EXPECT_EQ(lists.entries[i].macroName, c.entries[i].macroName) << i;
        EXPECT_EQ(lists.entries[i].description, c.entries[i].description) << i;
        EXPECT_EQ(lists.entries[i].category, c.entries[i].category) << i;
        EXPECT_EQ(lists.entries[i].listFile, "/lists/demo.mpl");
    }
    ASSERT_EQ(lists.categories.size(), c.categories.size());
    for (size_t i = 0; i < c.categories.size(); ++i) {
        EXPECT_EQ(lists.categories[i].name, c.categories[i].first);
        EXPECT_EQ(lists.categories[i].text, c.categories[i].second);
    }
    // A text read to its end adds exactly one record, even if it lists no macros; a text that
    // stopped adds none.
    ASSERT_EQ(lists.records.size(), c.hasRecord ? 1u : 0u);
    if (c.hasRecord) {
        EXPECT_EQ(lists.records[0].path, "/lists/demo.mpl");
        EXPECT_EQ(lists.records[0].title, "demo");
        EXPECT_EQ(lists.records[0].description, c.recordDescription);
    }
}

// In the categories case Cells is defined first and gets -1, Tools second and gets -2. The later
// TOOLS line adds nothing, because names match without regard to case, and the entries written
// "cells" and "TOOLS" resolve to -1 and -2. Nuclei names no category, and a written "-1" does not
// reach a user category either, so both are undefined; "012" is read as decimal 12. An entry needs
// four fields: with three, as in "b.vtm, Second, 1", reading stops with -7 and the good line after
// it is not listed.
INSTANTIATE_TEST_SUITE_P(Cases, MacroListLines,
    ::testing::Values(ListCase {"headerless list", "a.vtm\tMain\t0\tFirst\r\nb.vtm\tSecond\t1\tNext\r\n", 1,
                          {{"a.vtm", "Main", "First", 0}, {"b.vtm", "Second", "Next", 1}}, {}, true, ""},
        ListCase {"LF line ends read as CR LF", "a.vtm\tMain\t0\tFirst\nb.vtm\tSecond\t1\tNext\n", 1,
            {{"a.vtm", "Main", "First", 0}, {"b.vtm", "Second", "Next", 1}}, {}, true, ""},
        ListCase {"CR line ends", "a.vtm\tMain\t2\tFirst\rb.vtm\tSecond\t3\tNext", 1,
            {{"a.vtm", "Main", "First", 2}, {"b.vtm", "Second", "Next", 3}}, {}, true, ""},
        ListCase {"two line breaks at the end keep the list record", "a.vtm\tMain\t0\tFirst\r\n\r\n", 1,
            {{"a.vtm", "Main", "First", 0}}, {}, true, ""},
        ListCase {"blank lines of tabs and blanks at the end", "a.vtm\tMain\t0\tFirst\n\n \t\n\n", 1,
            {{"a.vtm", "Main", "First", 0}}, {}, true, ""},
        ListCase {"a blank line between list lines stops reading", "a\tb\t0\td\r\n\r\nc\td\t1\te\r\n", -7,
            {{"a", "b", "d", 0}}, {}, false, ""},
        ListCase {"a short line before blank lines at the end stops reading", "a\tb\t0\td\r\nc\td\r\n\r\n", -7,
            {{"a", "b", "d", 0}}, {}, false, ""},
        ListCase {"runs of tabs and leading tabs", "\t\ta.vtm\t\t\tMain\t4\t\tTool\textra\r\n", 1,
            {{"a.vtm", "Main", "Tool", 4}}, {}, true, ""},
        ListCase {"three fields stop reading", "a.vtm\tMain\t0\tFirst\r\nb.vtm\tSecond\t1\r\nc\td\t0\te\r\n", -7,
            {{"a.vtm", "Main", "First", 0}}, {}, false, ""},
        ListCase {"blanks do not separate", "a b.vtm\tMy Macro\t0\tA long text\r\n", 1,
            {{"a b.vtm", "My Macro", "A long text", 0}}, {}, true, ""},
        ListCase {"backslash n makes two lines", "a.vtm\tMain\t0\tfirst\\nsecond\\n\r\n", 1,
            {{"a.vtm", "Main", "first\r\nsecond\r\n", 0}}, {}, true, ""},
        ListCase {"a backslash alone stays", "a.vtm\tMain\t0\tC:\\tools\\x\r\n", 1,
            {{"a.vtm", "Main", "C:\\tools\\x", 0}}, {}, true, ""},
        ListCase {"categories: names, codes, case and the undefined one",
            ":categories\r\nCells\tMacros about cells\r\nTools\tUseful\tignored\r\nTOOLS\tAgain\r\n:list\r\n"
            "a.vtm\tA\tcells\tx\r\nb.vtm\tB\tTOOLS\ty\r\nc.vtm\tC\tNuclei\tz\r\nd.vtm\tD\t-1\tw\r\n"
            "e.vtm\tE\t012\tv\r\n",
            1,
            {{"a.vtm", "A", "x", -1}, {"b.vtm", "B", "y", -2}, {"c.vtm", "C", "z", kCategoryUndefined},
                {"d.vtm", "D", "w", kCategoryUndefined}, {"e.vtm", "E", "v", 12}},
            {{"Cells", "Macros about cells"}, {"Tools", "Useful"}}, true, ""},
        ListCase {"a category named before its definition is undefined", ":list\r\na.vtm\tA\tCells\tx\r\n", 1,
            {{"a.vtm", "A", "x", kCategoryUndefined}}, {}, true, ""},
        ListCase {"a category line of one token stops reading", ":categories\r\nCells\r\n:list\r\na\tb\t0\td\r\n", -7,
            {}, {}, false, ""},
        ListCase {"empty categories section", ":categories\r\n:list\r\na\tb\t0\td\r\n", 1, {{"a", "b", "d", 0}}, {},
            true, ""},
        ListCase {"the description section and a later one",
            ":description\r\n:first line\r\nsecond\r\n:version\r\n7\r\n:DESCRIPTION\r\nOnly this\r\nand this\r\n"
            ":List\r\na\tb\t0\td\r\n",
            1, {{"a", "b", "d", 0}}, {}, true, "Only this\r\nand this"},
        ListCase {"description header followed by the list header lists nothing",
            ":description\r\n:list\r\na\tb\t0\td\r\n", -7, {}, {}, false, ""},
        ListCase {"version and comment skipped", ":version\r\n2\r\n:comment\r\nx\ty\tz\r\nmore\r\n:list\r\na\tb\t0\td",
            1, {{"a", "b", "d", 0}}, {}, true, ""},
        ListCase {"the text ends inside a comment", ":comment\r\nno list\r\n", -7, {}, {}, false, ""},
        ListCase {"a name no section has: the next line is the next header", ":options\r\n.list\r\na\tb\t0\td\r\n", 1,
            {{"a", "b", "d", 0}}, {}, true, ""},
        ListCase {"a category line needs a line after it", ":categories\r\nCells\tAbout cells", -7, {}, {}, false, ""},
        ListCase {"the text ends at a NUL byte", std::string("a\tb\t0\td\r\n\0x\ty\t1\tz\r\n", 19), 1,
            {{"a", "b", "d", 0}}, {}, true, ""},
        // Blank lines are no list lines at the end of a file, whatever
        // comes before them: none at all is a list of no macros.
        ListCase {"an empty file", "", 1, {}, {}, true, ""},
        ListCase {"a list header followed by blank lines", ":list\r\n\r\n", 1, {}, {}, true, ""},
        ListCase {"a list header on the last line: a list without macros", ":list\r\n", 1, {}, {}, true, ""},
        ListCase {"LF ends count only where no CR follows",
            // The line runs to the first CR: the LF inside it is part of the
            // second field's text.
            "a\tb\nc\t0\td\r\ne\tf\t1\tg\r\n", 1, {{"a", "b\nc", "d", 0}, {"e", "f", "g", 1}}, {}, true, ""}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in a parameter's name, so other
        // characters turn into underscores: "CR line ends" becomes "CR_line_ends". The cast keeps
        // isalnum defined for bytes above 127, which a signed char would pass as negative numbers.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Parsing adds to the lists it is given, so categories are shared by all texts parsed into the
// same object. The first text defines Tools as index 0. In the second, TOOLS is already known and
// keeps its first text, and Cells is added as index 1; its entries "tools" and "CELLS" therefore
// get -1 and -2.
TEST(MacroList, CategoriesOfAnEarlierFileCountAndTheFirstDefinitionWins)
{
    MacroLists lists;
    ASSERT_EQ(
        ParseMacroPlayList(":categories\nTools\tFirst tools\n:list\na\tA\tTools\tx\n", "/l/1.mpl", "1", lists), 1);
    ASSERT_EQ(ParseMacroPlayList(":categories\nTOOLS\tOther tools\nCells\tc\n:list\nb\tB\ttools\ty\nc\tC\tCELLS\tz\n",
                  "/l/2.mpl", "2", lists),
        1);
    ASSERT_EQ(lists.categories.size(), 2u);
    EXPECT_EQ(lists.categories[0].text, "First tools");
    ASSERT_EQ(lists.entries.size(), 3u);
    EXPECT_EQ(lists.entries[0].category, -1);
    EXPECT_EQ(lists.entries[1].category, -1);
    EXPECT_EQ(lists.entries[2].category, -2);
    EXPECT_EQ(lists.entries[1].listFile, "/l/2.mpl");
    ASSERT_NE(lists.userCategory(-2), nullptr);
    EXPECT_EQ(lists.userCategory(-2)->name, "Cells");
    // Code -3 would be index 2, but only two categories are defined. The lookup answers null for
    // it and for the undefined code, so a caller has to test the pointer.
    EXPECT_EQ(lists.userCategory(-3), nullptr);
    EXPECT_EQ(lists.userCategory(kCategoryUndefined), nullptr);
}

TEST(MacroList, LargeFilesAndLongLinesAreReadWhole)
{
    std::string text = ":list\n";
    for (int i = 0; i < 10000; ++i)
        text += "m" + std::to_string(i) + ".vtm\tSub" + std::to_string(i) + "\t1\tmacro " + std::to_string(i) + "\n";
    const std::string longName(100000, 'x');
    text += "long.vtm\t" + longName + "\t2\tlong\n";
    MacroLists lists;
    EXPECT_EQ(ParseMacroPlayList(text, "/l/big.mpl", "big", lists), 1);
    ASSERT_EQ(lists.entries.size(), 10001u);
    EXPECT_EQ(lists.entries[9999].macroName, "Sub9999");
    EXPECT_EQ(lists.entries[10000].macroName, longName);
    EXPECT_EQ(lists.records.size(), 1u);
}

// A temporary folder for the loader to scan. Its path ends with a slash, so a file name can be
// appended directly, and files made with write() are deleted after the test. Anything a test
// creates in another way it must remove itself.
class MacroListFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/vtdemo-lists-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, hence the files go first.
        for (const std::string& f : files)
            std::remove((folder + f).c_str());
        rmdir(folder.c_str());
    }
    void write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the loader reads it. Binary mode keeps the line ends as the test wrote
        // them.
        std::ofstream(folder + name, std::ios::binary) << text;
        files.push_back(name);
    }
    std::string folder;
    std::vector<std::string> files;
};

// The files are written in another order than their names sort. A.MPL comes first and shows that
// the extension counts in capitals too, while notes.txt is passed over. c.mpl uses the category
// Cells that b.mpl defines, which works only because b.mpl is read before it.
TEST_F(MacroListFolder, EveryListFileIsReadInNameOrderAndOnlyCompleteOnesHaveRecords)
{
    write("b.mpl", ":categories\nCells\tcells\n:list\nb.vtm\tB\tCells\tb\n");
    write("A.MPL", ":description\nThe first\n:list\na.vtm\tA\t0\ta\n");
    write("c.mpl", "c.vtm\tC\tcells\tc\n\n");
    write("d.mpl", "d.vtm\tD\t0\td\nshort\n");
    write("notes.txt", "x.vtm\tX\t0\tx\n");
    MacroLists lists;
    // A leftover entry from an earlier load: with it kept there would be five entries and not
    // four, so loading has to clear the lists first.
    lists.entries.push_back(MacroPlayEntry {"old", "old", "old", "", 0});
    // The load still answers 1 although d.mpl stops at its line "short". That file keeps its entry
    // D but has no record, which makes four entries and three records.
    EXPECT_EQ(LoadMacroLists(folder, lists), 1);
    ASSERT_EQ(lists.entries.size(), 4u);
    EXPECT_EQ(lists.entries[0].macroName, "A");
    EXPECT_EQ(lists.entries[1].macroName, "B");
    EXPECT_EQ(lists.entries[2].macroName, "C");
    EXPECT_EQ(lists.entries[2].category, -1) << "defined by the file read before";
    EXPECT_EQ(lists.entries[3].macroName, "D") << "listed although its file stopped";
    ASSERT_EQ(lists.records.size(), 3u) << "the stopped file has none";
    EXPECT_EQ(lists.records[0].title, "A");
    EXPECT_EQ(lists.records[0].path, folder + "A.MPL");
    EXPECT_EQ(lists.records[0].description, "The first");
    EXPECT_EQ(lists.records[1].title, "b");
    EXPECT_EQ(lists.records[2].title, "c") << "its blank last line ends the list";
}

// An empty folder, a missing folder and a missing file all give 0, not the -7 of a malformed text,
// and leave no entries or records behind.
TEST_F(MacroListFolder, AFolderWithoutListsOrUnreadableFilesGivesNothing)
{
    MacroLists lists;
    EXPECT_EQ(LoadMacroLists(folder, lists), 0);
    EXPECT_EQ(LoadMacroLists(folder + "missing/", lists), 0);
    EXPECT_EQ(ReadMacroPlayList(folder + "none.mpl", "none", lists), 0);
    // A folder named like a list is no file to read.
    ASSERT_EQ(mkdir((folder + "dir.mpl").c_str(), 0700), 0);
    // The name matches, but it belongs to a folder; it counts as no list at all. It has to be gone
    // before TearDown, whose rmdir would fail on a folder that still holds something.
    EXPECT_EQ(LoadMacroLists(folder, lists), 0);
    rmdir((folder + "dir.mpl").c_str());
    EXPECT_TRUE(lists.entries.empty());
    EXPECT_TRUE(lists.records.empty());
}

// Only the last extension is dropped, so "x.y.mpl" keeps its inner dot. A name that is nothing but
// the extension stays whole, which avoids an empty title.
TEST(MacroList, TitlesDropFolderAndExtension)
{
    EXPECT_EQ(ListTitle("/a/b/Demo Macros.mpl"), "Demo Macros");
    EXPECT_EQ(ListTitle("x.y.mpl"), "x.y");
    EXPECT_EQ(ListTitle("/a/.mpl"), ".mpl");
}

} // namespace
} // namespace vtdemo
