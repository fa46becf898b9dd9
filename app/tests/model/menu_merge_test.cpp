// The merge of the main menu file's changes into the site's menu files:
// the differences found between the main file and its reference copy, their
// places in a site file, the backups and the files that cannot be rewritten.
#include "model/menu_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The lines joined with a line end after each.
std::string lines(const std::vector<std::string>& ls, const char* end = "\r\n")
{
    // The end goes after the last line too, so no text made here stops in the middle of a line,
    // and an empty list gives an empty string. With the default, {"a", "b"} becomes "a\r\nb\r\n";
    // the line end test passes other ends.
    std::string s;
    for (const std::string& l : ls)
        s += l + end;
    return s;
}

// Returns the bytes of a file unchanged. A file that cannot be opened gives an empty string and no
// error of its own, so a missing file shows up as a failed comparison with the text that was
// expected.
std::string readFile(const fs::path& p)
{
    // Binary mode keeps CR and LF as they are on every platform; the tests compare whole files,
    // line ends included.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes a file of a test, replacing what it held. The folders above it are made first, so a test
// can name a path such as Resources/Reference/Old.mnu without preparing anything.
void writeFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next line reads it or changes its permissions.
    std::ofstream(p, std::ios::binary) << text;
}

// Undoes lines() for the default line end: "a\r\nb\r\n" gives {"a", "b"}, with no empty entry
// after the last CR LF. Text after the last line end is kept as a line of its own.
std::vector<std::string> splitCrLf(const std::string& text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        // When no line end is left, end is npos and the length is a huge number; substr cuts it to
        // the rest of the text.
        out.push_back(text.substr(pos, end - pos));
        pos = end == std::string::npos ? text.size() : end + 2;
    }
    return out;
}

// One merge from start to finish. The difference between reference and main gives the blocks, and
// these are applied to site, which may hold other lines in another order. The cases fill the
// fields by position, so a change in the order of the members means changing every case.
struct MergeCase {
    const char* name;
    // The older text, which the main file is compared with.
    std::string reference;
    // The same menu with the changes that the site file is to receive.
    std::string main;
    std::string site;
    std::string merged;       // the site file after the merge
    // Empty when the case expects no command to be named, as when a line is only hidden.
    std::string firstCommand; // as the warning names it
};

// Menu lines used by the cases.
const std::string kOpen = "item &Open, Opens an image, VTA, 0, 1";
const std::string kSave = "item &Save, Saves the image, VTA, 0, 2";
const std::string kPrint = "item &Print, Prints the image, VTPRN32, 0, 1";

std::vector<MergeCase> mergeCases()
{
    std::vector<MergeCase> c;
    // The site file has a line of its own, and its Save stands before Open. The replaced line must
    // stay where the site has it, and the other lines must not move.
    c.push_back({"a hidden mark added replaces the line", lines({"columnbegin &File", kOpen, kSave, "endcolumn"}),
        lines({"columnbegin &File", kOpen, "%" + kSave, "endcolumn"}),
        lines({"# our site", "columnbegin &File", kPrint, kSave, kOpen, "endcolumn"}),
        lines({"# our site", "columnbegin &File", kPrint, "%" + kSave, kOpen, "endcolumn"}), ""});
    // The opposite direction: taking the mark away makes a command visible, so this time the scan
    // has a name to give.
    c.push_back({"a hidden mark removed replaces the line and names the command",
        lines({"columnbegin &File", kOpen, "%" + kSave, "endcolumn"}),
        lines({"columnbegin &File", kOpen, kSave, "endcolumn"}),
        lines({"columnbegin &File", "%" + kSave, kOpen, "endcolumn"}),
        lines({"columnbegin &File", kSave, kOpen, "endcolumn"}), "&Save"});
    // The site's line is found in spite of its leading blanks and its mark. The main file's line
    // then takes the place of the whole line, so the two blanks of indentation are gone
    // afterwards.
    c.push_back({"the mark of a line the site already hides is replaced too",
        lines({"columnbegin &File", kOpen, kSave, "endcolumn"}),
        lines({"columnbegin &File", kOpen, "%" + kSave, "endcolumn"}),
        lines({"columnbegin &File", "  %" + kSave, "endcolumn"}),
        lines({"columnbegin &File", "%" + kSave, "endcolumn"}), ""});
    // The texts "&Count" and "Cell &Count" differ, but the letter after the ampersand is C in
    // both. That makes this one replaced line and not a new line beside the old one.
    c.push_back({"a hidden line renamed before its key letter replaces the line with that key letter",
        lines({"columnbegin &Measure", "item &Count, Counts, VTBLOB32, 0, 1", "endcolumn"}),
        lines({"columnbegin &Measure", "%item Cell &Count, Counts, VTBLOB32, 0, 1", "endcolumn"}),
        lines({"columnbegin &Measure", "item &Lines, l, VTMEAS32, 0, 1", "item &Count, Counts, VTBLOB32, 0, 1",
            "endcolumn"}),
        lines({"columnbegin &Measure", "item &Lines, l, VTMEAS32, 0, 1", "%item Cell &Count, Counts, VTBLOB32, 0, 1",
            "endcolumn"}),
        ""});
    // Both new lines form one block anchored to item A, and they keep their order. The site writes
    // that item as "ITEM &a, A, vta", so the anchor must be found whatever the case of its
    // letters. The site has no item C, which does not matter, as the anchor is the line before the
    // new ones.
    c.push_back({"new lines after an item follow the same item in the site file",
        lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "item &C, c, VTC, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "item &B1, b, VTB, 0, 1", "item &B2, b, VTB, 0, 2",
            "item &C, c, VTC, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &Z, z, VTZ, 0, 1", "ITEM &a, A, vta, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &Z, z, VTZ, 0, 1", "ITEM &a, A, vta, 0, 1", "item &B1, b, VTB, 0, 1",
            "item &B2, b, VTB, 0, 2", "endcolumn"}),
        "&B1"});
    // A comment line is no anchor, so the block hangs on item C, which follows it. The site has C
    // before A, and B therefore lands at the top of the column; with A as the anchor it would come
    // last.
    c.push_back({"new lines after a comment go before the line after them",
        lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "# counting", "item &C, c, VTC, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "# counting", "item &B, b, VTB, 0, 1",
            "item &C, c, VTC, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &C, c, VTC, 0, 1", "item &A, a, VTA, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &B, b, VTB, 0, 1", "item &C, c, VTC, 0, 1", "item &A, a, VTA, 0, 1",
            "endcolumn"}),
        "&B"});
    // A separator is no anchor either, since a column may hold several alike. This site has none
    // at all, and the block still finds its place before item C.
    c.push_back({"new lines after a separator go before the line after them",
        lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "separator", "item &C, c, VTC, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "separator", "item &B, b, VTB, 0, 1",
            "item &C, c, VTC, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "item &C, c, VTC, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "item &B, b, VTB, 0, 1", "item &C, c, VTC, 0, 1",
            "endcolumn"}),
        "&B"});
    // The last item meant here is that of the reference copy. Quit is anchored to Open, so it goes
    // straight after Open and before the Print line that only the site has.
    c.push_back(
        {"a new item at the end of a column follows the last item", lines({"columnbegin &File", kOpen, "endcolumn"}),
            lines({"columnbegin &File", kOpen, "item &Quit, Ends, VTA, 0, 9", "endcolumn"}),
            lines({"columnbegin &File", kOpen, kPrint, "endcolumn"}),
            lines({"columnbegin &File", kOpen, "item &Quit, Ends, VTA, 0, 9", kPrint, "endcolumn"}), "&Quit"});
    // The anchor is the File column, so the new column goes after the site's endcolumn of File,
    // past the site's own Print line. The missing Help column plays no part. No command is named,
    // although the new column brings an item.
    c.push_back({"a new column goes after the end of the column before it",
        lines({"columnbegin &File", kOpen, "endcolumn", "columnbegin &Help", "item &About, a, VTH, 0, 1", "endcolumn"}),
        lines({"columnbegin &File", kOpen, "endcolumn", "columnbegin &Count", "item &Blobs, b, VTBLOB32, 0, 1",
            "endcolumn", "columnbegin &Help", "item &About, a, VTH, 0, 1", "endcolumn"}),
        lines({"columnbegin &File", kOpen, kPrint, "endcolumn", "columnbegin &Edit", "endcolumn"}),
        lines({"columnbegin &File", kOpen, kPrint, "endcolumn", "columnbegin &Count", "item &Blobs, b, VTBLOB32, 0, 1",
            "endcolumn", "columnbegin &Edit", "endcolumn"}),
        ""});
    // The site has its buttons in the opposite order, so following Count means going to the end of
    // the file. A button is named by its second field, put in brackets after the word Button.
    c.push_back({"a new button follows the button before it",
        lines({"button Count, Counts objects, VTBLOB32, 0, 1", "button Size, Sizes objects, VTBLOB32, 0, 2"}),
        lines({"button Count, Counts objects, VTBLOB32, 0, 1", "button Measure, Measures lines, VTMEAS32, 0, 1",
            "button Size, Sizes objects, VTBLOB32, 0, 2"}),
        lines({"columnbegin &File", kOpen, "endcolumn", "button Size, Sizes objects, VTBLOB32, 0, 2",
            "button Count, Counts objects, VTBLOB32, 0, 1"}),
        lines({"columnbegin &File", kOpen, "endcolumn", "button Size, Sizes objects, VTBLOB32, 0, 2",
            "button Count, Counts objects, VTBLOB32, 0, 1", "button Measure, Measures lines, VTMEAS32, 0, 1"}),
        "Button (Measures lines)"});
    // The scan closes a block when it meets the next line of the reference copy. Nothing of the
    // reference is left after endcolumn, so the Extra column never becomes a block and no command
    // is named.
    c.push_back({"lines after the last line of the reference copy are not merged",
        lines({"columnbegin &File", kOpen, "endcolumn"}),
        lines({"columnbegin &File", kOpen, "endcolumn", "columnbegin &Extra", "item &X, x, VTX, 0, 1", "endcolumn"}),
        lines({"columnbegin &File", kOpen, "endcolumn"}), lines({"columnbegin &File", kOpen, "endcolumn"}), ""});
    // B is anchored to A, which the site lacks. E is anchored to D, which the site has, but it
    // comes after the block that failed and is left out as well. The command is still &B, because
    // it comes from the scan, which does not look at the site file.
    c.push_back({"a change whose anchor the site lacks adds nothing, nor do the changes after it",
        lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "item &C, c, VTC, 0, 1", "item &D, d, VTD, 0, 1",
            "item &F, f, VTF, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "item &B, b, VTB, 0, 1", "item &C, c, VTC, 0, 1",
            "item &D, d, VTD, 0, 1", "item &E, e, VTE, 0, 1", "item &F, f, VTF, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &D, d, VTD, 0, 1", "endcolumn"}),
        lines({"columnbegin &Tools", "item &D, d, VTD, 0, 1", "endcolumn"}), "&B"});
    // The new line stands after a separator, so its anchor is the Copy line that follows. The site
    // has that same line in the File column too; only the column kept with the block leads the
    // merge past the first Copy to the one in Edit.
    c.push_back({"a change in another column is placed only after that column begins",
        lines({"columnbegin &File", "separator", "endcolumn", "columnbegin &Edit", "separator",
            "item &Copy, c, VTA, 0, 1", "endcolumn"}),
        lines({"columnbegin &File", "separator", "endcolumn", "columnbegin &Edit", "separator",
            "item &Cut, c, VTA, 0, 3", "item &Copy, c, VTA, 0, 1", "endcolumn"}),
        lines({"columnbegin &File", "item &Copy, c, VTA, 0, 1", "endcolumn", "columnbegin &Edit",
            "item &Copy, c, VTA, 0, 1", "endcolumn"}),
        lines({"columnbegin &File", "item &Copy, c, VTA, 0, 1", "endcolumn", "columnbegin &Edit",
            "item &Cut, c, VTA, 0, 3", "item &Copy, c, VTA, 0, 1", "endcolumn"}),
        "&Cut"});
    return c;
}

} // namespace

TEST(MenuMerge, SiteFilesTakeTheChangesAtTheirAnchors)
{
    for (const MergeCase& c : mergeCases()) {
        SCOPED_TRACE(c.name);
        const MenuUpdateScan scan = collectMenuUpdateBlocks(c.main, c.reference);
        EXPECT_EQ(scan.firstCommand, c.firstCommand);
        // Starts at a value no count can have, so the check below also shows that the call set it.
        // The number itself is not compared here, as the case with the missing anchor places
        // nothing.
        int placed = -1;
        EXPECT_EQ(applyMenuUpdateBlocks(c.site, scan.blocks, &placed), c.merged);
        EXPECT_GE(placed, 0);
    }
}

// New lines the site file already holds at their place are not written a
// second time; lines it holds elsewhere still go to their place.
TEST(MenuMerge, LinesAlreadyInPlaceAreNotInsertedAgain)
{
    const std::string a = "item &A, a, VTA, 0, 1";
    const std::string b = "item &B, b, VTB, 0, 1";
    const std::string b1 = "item &B1, b, VTB, 0, 1";
    const std::string b2 = "item &B2, b, VTB, 0, 2";
    const std::string c = "item &C, c, VTC, 0, 1";
    const std::string z = "item &Z, z, VTZ, 0, 1";
    const std::string tools = "columnbegin &Tools";
    // The two reference texts lead to the two kinds of place. In afterA a new line between A and C
    // is anchored to the item before it; in beforeC the comment line stands in between, so the
    // anchor is item C after it.
    const std::string afterA = lines({tools, a, c, "endcolumn"});
    const std::string beforeC = lines({tools, a, "# counting", c, "endcolumn"});
    std::vector<MergeCase> cases;
    cases.push_back({"a line after its anchor already there", afterA, lines({tools, a, b, c, "endcolumn"}),
        lines({tools, a, b, "endcolumn"}), lines({tools, a, b, "endcolumn"}), "&B"});
    cases.push_back({"the same line with other blanks around it", afterA, lines({tools, a, b, c, "endcolumn"}),
        lines({tools, a, "   " + b + "  ", "endcolumn"}), lines({tools, a, "   " + b + "  ", "endcolumn"}), "&B"});
    // Only the missing line is written, and it goes after the line already there. Were it put
    // straight after the anchor, the result would be A, B2, B1.
    cases.push_back(
        {"the first of two lines there: the second follows it", afterA, lines({tools, a, b1, b2, c, "endcolumn"}),
            lines({tools, a, b1, z, "endcolumn"}), lines({tools, a, b1, b2, z, "endcolumn"}), "&B1"});
    cases.push_back(
        {"a line before its anchor already there", beforeC, lines({tools, a, "# counting", b, c, "endcolumn"}),
            lines({tools, b, c, "endcolumn"}), lines({tools, b, c, "endcolumn"}), "&B"});
    // The mirror image for an anchor that follows: B2 already stands right before C, so B1 goes
    // before B2 and the order of the main file is kept.
    cases.push_back({"the second of two lines before the anchor there: the first goes before it", beforeC,
        lines({tools, a, "# counting", b1, b2, c, "endcolumn"}), lines({tools, b2, c, "endcolumn"}),
        lines({tools, b1, b2, c, "endcolumn"}), "&B1"});
    // The column is recognised as a whole behind the end of File. The site lacks the Help column
    // that closes the block in the main file, and that changes nothing.
    cases.push_back(
        {"a new column already there", lines({"columnbegin &File", a, "endcolumn", "columnbegin &Help", "endcolumn"}),
            lines({"columnbegin &File", a, "endcolumn", "columnbegin &Zoom", z, "endcolumn", "columnbegin &Help",
                "endcolumn"}),
            lines({"columnbegin &File", a, "endcolumn", "columnbegin &Zoom", z, "endcolumn"}),
            lines({"columnbegin &File", a, "endcolumn", "columnbegin &Zoom", z, "endcolumn"}), ""});
    // The site's B follows C and not the anchor A, so it does not count as being in place. The
    // file ends with B twice, once after A and once where the site had it.
    cases.push_back(
        {"a line the file holds elsewhere still goes to its place", afterA, lines({tools, a, b, c, "endcolumn"}),
            lines({tools, a, c, b, "endcolumn"}), lines({tools, a, b, c, b, "endcolumn"}), "&B"});
    for (const MergeCase& m : cases) {
        SCOPED_TRACE(m.name);
        const MenuUpdateScan scan = collectMenuUpdateBlocks(m.main, m.reference);
        EXPECT_EQ(scan.firstCommand, m.firstCommand);
        int placed = -1;
        EXPECT_EQ(applyMenuUpdateBlocks(m.site, scan.blocks, &placed), m.merged);
        EXPECT_EQ(placed, static_cast<int>(scan.blocks.size())) << "a block already there counts as placed";
    }
}

// The files of a site written with other line ends: the reference and the
// main file with lone LF, lone CR and LF CR read line by line alike.
TEST(MenuMerge, EveryLineEndSeparatesLines)
{
    for (const char* end : {"\n", "\r", "\n\r"}) {
        // PrintToString writes the line end as an escape, so a failure message shows which end was
        // in use instead of breaking the line.
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        const std::string ref = lines({"columnbegin &File", kOpen, "endcolumn"}, end);
        const std::string main = lines({"columnbegin &File", kOpen, kSave, "endcolumn"}, end);
        const std::string site = lines({"columnbegin &File", kPrint, kOpen, "endcolumn"}, end);
        const MenuUpdateScan scan = collectMenuUpdateBlocks(main, ref);
        // An assertion that stops the test, because the next line reads the first block.
        ASSERT_EQ(scan.blocks.size(), 1u);
        // A block keeps the line end of the main file, so the text put into the site file brings
        // its own.
        EXPECT_EQ(scan.blocks[0].lines, kSave + end);
        // The count of placed blocks is optional; a caller that does not need it passes a null
        // pointer.
        EXPECT_EQ(applyMenuUpdateBlocks(site, scan.blocks, nullptr),
            lines({"columnbegin &File", kPrint, kOpen, kSave, "endcolumn"}, end));
    }
    // A character 26 at the start of a line ends the text of the main file:
    // what follows it is no change.
    const std::string ref = lines({"columnbegin &File", kOpen, "endcolumn"});
    const MenuUpdateScan scan = collectMenuUpdateBlocks(ref + "\x1A" + lines({"item &X, x, VTX, 0, 1"}), ref);
    EXPECT_TRUE(scan.blocks.empty());
}

// The records of the blocks themselves, as the warning keeps them.
TEST(MenuMerge, BlocksRecordTheirKindOfPlace)
{
    // Compared with this text, the main file below has four differences: a hidden Open, a new item
    // after a comment, a new column before Help and a new button at the very end.
    const std::string ref = lines({"columnbegin &File", kOpen, "# more", kSave, "endcolumn", "columnbegin &Help",
        "endcolumn", "button Count, Counts, VTBLOB32, 0, 1"});
    const std::string main = lines({"columnbegin &File", "%" + kOpen, "# more", "item &New, n, VTA, 0, 5", kSave,
        "endcolumn", "columnbegin &Zoom", "endcolumn", "columnbegin &Help", "endcolumn",
        "button Count, Counts, VTBLOB32, 0, 1", "button Zoom, Zooms, VTZ, 0, 1"});
    // The last button line has no reference line to close it: dropped.
    const MenuUpdateScan scan = collectMenuUpdateBlocks(main, ref);
    ASSERT_EQ(scan.blocks.size(), 3u);
    const MenuUpdateBlock& hidden = scan.blocks[0];
    // For a replaced line the anchor is the old line as the reference copy has it, and lines holds
    // the new one. Both keep their line ends.
    EXPECT_EQ(hidden.anchor, kOpen + "\r\n");
    EXPECT_EQ(hidden.lines, "%" + kOpen + "\r\n");
    // The column is kept as the text behind columnbegin, line end included, and not as the whole
    // line.
    EXPECT_EQ(hidden.column, "&File\r\n");
    EXPECT_EQ(hidden.replacesLine, 1);
    EXPECT_EQ(hidden.anchorFollows, 0);
    const MenuUpdateBlock& after = scan.blocks[1];
    // The new item stands after "# more", so the anchor is the Save line below it, and
    // anchorFollows says that the block goes before its anchor.
    EXPECT_EQ(after.anchor, kSave + "\r\n");
    EXPECT_EQ(after.anchorFollows, 1);
    EXPECT_EQ(after.replacesLine, 0);
    EXPECT_EQ(after.lines, "item &New, n, VTA, 0, 5\r\n");
    const MenuUpdateBlock& column = scan.blocks[2];
    // For a whole column the anchor is the name of the column before it, in the same form as the
    // column field above. anchorIsColumn tells it from an anchor that is a full menu line.
    EXPECT_EQ(column.anchor, "&File\r\n");
    EXPECT_EQ(column.anchorIsColumn, 1);
    EXPECT_EQ(column.lines, "columnbegin &Zoom\r\nendcolumn\r\n");
    EXPECT_EQ(column.inButtons, 0);
    // The hidden Open comes first among the blocks but shows the user nothing new, so the name is
    // taken from the block after it.
    EXPECT_EQ(scan.firstCommand, "&New");
}

// Gives each test a folder tree of its own, with prog as the program folder and data as the
// user's. The site folder is the only one of the places made here; writeFile makes the others when
// a test first writes there, so a test can also start with a place that does not exist.
class MenuMergeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test name keep tests that run at the same time out of each
        // other's folders.
        m_dir = fs::temp_directory_path()
            / ("vtmerge_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process numbers come round again, so a folder left by a run that broke off may have this
        // name.
        fs::remove_all(m_dir);
        places = menuUpdatePlaces((m_dir / "prog").string(), (m_dir / "data").string());
        fs::create_directories(places.siteFolder);
    }
    void TearDown() override
    {
        std::error_code ec;
        // Tests take write permission away from files and folders, and a folder without it does
        // not let its entries be removed. The iterator visits a folder before it goes into it, so
        // each folder is opened up before its contents are reached.
        for (const auto& e : fs::recursive_directory_iterator(m_dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    // An installed menu file of the program folder, and the user's copy of one.
    fs::path site(const std::string& name) const { return fs::path(places.siteFolder) / name; }
    fs::path user(const std::string& name) const { return fs::path(places.userFolder) / name; }

    fs::path m_dir;
    MenuUpdatePlaces places;
};

TEST_F(MenuMergeFiles, PlacesOfTheProgramKeepWritesOutOfTheProgramFolder)
{
    // The places that are folders end in a slash, so the expected texts are put together as
    // strings with the slash written out.
    const std::string prog = (m_dir / "prog").string() + "/";
    const std::string data = (m_dir / "data").string() + "/";
    EXPECT_EQ(places.mainFile, prog + "VTWIN32.MNU");
    EXPECT_EQ(places.siteFolder, prog + "Resources/");
    EXPECT_EQ(places.userFolder, data + "Resources/");
    EXPECT_EQ(places.installedReference, prog + "Resources/Reference/VTWIN32.MNU");
    EXPECT_EQ(places.referenceCopy, data + "Resources/Reference/VTWIN32.MNU");
    EXPECT_EQ(places.backupFolder, data + "Resources/Backups/");
    // No user's copy exists yet, so the installed one is named.
    EXPECT_EQ(places.referenceToRead(), places.installedReference);
    writeFile(places.referenceCopy, "x");
    // The same object now gives the other path: the user's copy is looked for at each call, not
    // once when the places were worked out.
    EXPECT_EQ(places.referenceToRead(), places.referenceCopy);
}

TEST_F(MenuMergeFiles, TheCheckWantsSiteFilesBothCopiesAndADifferentText)
{
    // The steps build on each other. Each changes the files left by those before it, and needed
    // and mainMissing are what the check must say at that point, so a step cannot be moved or
    // taken out alone.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool needed;
        bool mainMissing;
    };
    // In the first step the main file is missing too, but without a site file there is nothing to
    // merge into, and the check reports neither. In the step with one character changed both texts
    // are 8 bytes long, so comparing sizes would not be enough.
    const Step steps[] = {
        {"no site file", [] {}, false, false},
        {"main file missing", [&] { writeFile(site("Lab.MNU"), "end\r\n"); }, false, true},
        {"reference missing", [&] { writeFile(places.mainFile, "end\r\n#\r\n"); }, false, false},
        {"the same text", [&] { writeFile(places.installedReference, "end\r\n#\r\n"); }, false, false},
        {"the same size, one character changed", [&] { writeFile(places.installedReference, "end\r\n?\r\n"); }, true,
            false},
        {"sizes differ", [&] { writeFile(places.installedReference, "end\r\n"); }, true, false},
        {"the user's reference copy counts first", [&] { writeFile(places.referenceCopy, "end\r\n#\r\n"); }, false,
            false},
        {"a hidden mark moved to another line keeps the size",
            [&] {
                // The two texts hold the same characters but for the place of the mark: A is
                // hidden here and B in the reference copy. The lengths are equal, and only a
                // comparison of the contents finds the change.
                writeFile(places.mainFile, "%item &A, a, VTA, 0, 1\r\nitem &B, b, VTB, 0, 1\r\n");
                writeFile(places.referenceCopy, "item &A, a, VTA, 0, 1\r\n%item &B, b, VTB, 0, 1\r\n");
            },
            true, false},
        {"a menu file only the user has counts as a site file",
            [&] {
                // With Lab.MNU gone the site folder has no menu file left, so the answer can only
                // come from the user's folder. The main file and the reference copy still differ
                // from the step before.
                fs::remove(site("Lab.MNU"));
                writeFile(user("Own.mnu"), "end\r\n");
            },
            true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        const MenuUpdateCheck check = checkMenuUpdate(places);
        EXPECT_EQ(check.needed, s.needed);
        EXPECT_EQ(check.mainMissing, s.mainMissing);
    }
    const std::vector<MenuFileChoice> files = listSiteMenuFiles(places);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, user("Own.mnu").string());
    EXPECT_EQ(files[0].selected, 1);
}

// The files of the merge: the installed ones and the user's copies, a name
// in both once as the user's copy; each is written as the user's copy.
TEST_F(MenuMergeFiles, TheSiteFilesAreBothFoldersWrittenAsTheUsersCopies)
{
    writeFile(site("Alpha.mnu"), "end\r\n");
    writeFile(site("Beta.MNU"), "end\r\n");
    writeFile(site("notes.txt"), "end\r\n");
    // The same name as Beta.MNU but for the case of its letters, so the two count as one file and
    // the user's is taken.
    writeFile(user("beta.mnu"), "end\r\n");
    writeFile(user("Gamma.mnu"), "end\r\n");
    // Lies in a folder below the user's, where the reference copy is kept too; the list does not
    // go down into folders.
    writeFile(user("Reference/Old.mnu"), "end\r\n");
    const std::vector<MenuFileChoice> files = listSiteMenuFiles(places);
    // path is the file the merge writes and source the file it reads. They differ only for
    // Alpha.mnu, which the user has no copy of yet.
    struct Want {
        fs::path path;
        fs::path source;
    };
    const Want want[] = {
        {user("Alpha.mnu"), site("Alpha.mnu")},
        {user("beta.mnu"), user("beta.mnu")},
        {user("Gamma.mnu"), user("Gamma.mnu")},
    };
    ASSERT_EQ(files.size(), std::size(want));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(want[i].path.string());
        EXPECT_EQ(files[i].path, want[i].path.string());
        EXPECT_EQ(files[i].source, want[i].source.string());
        EXPECT_EQ(files[i].selected, 1);
    }
}

// A program folder nobody may write: the merge reads the installed files,
// writes the user's copies (the user's own version of a file merged in its
// place) and leaves the program folder as it was, file for file.
TEST_F(MenuMergeFiles, AReadOnlyProgramFolderMergesIntoTheUsersCopies)
{
    const std::string ref = lines({"columnbegin &File", kOpen, "endcolumn"});
    const std::string main = lines({"columnbegin &File", kOpen, kSave, "endcolumn"});
    writeFile(places.mainFile, main);
    writeFile(places.installedReference, ref);
    const std::string basic = lines({"columnbegin &File", kOpen, "endcolumn"});
    const std::string teaching = lines({"# teaching", "columnbegin &File", kOpen, "endcolumn"});
    // Differs from the installed file in its comment and by the Print line, so the merged text
    // shows which of the two was read.
    const std::string ownTeaching = lines({"# my teaching", "columnbegin &File", kPrint, kOpen, "endcolumn"});
    writeFile(site("Basic.mnu"), basic);
    writeFile(site("Teaching.mnu"), teaching);
    writeFile(user("Teaching.mnu"), ownTeaching);
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // A folder needs the execute bits to be entered; without them the installed files could not
    // even be read. Without the write bits no entry can be added, renamed or removed.
    const fs::perms folderReadOnly = readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // The permissions change only after all files are written, as writeFile could add nothing to
    // these folders afterwards. Root is not held back by such bits, so the comparison of the whole
    // folder further down is needed as well.
    fs::permissions(site("Basic.mnu"), readOnly);
    fs::permissions(site("Teaching.mnu"), readOnly);
    fs::permissions(places.siteFolder, folderReadOnly);
    fs::permissions(fs::path(places.mainFile).parent_path(), folderReadOnly);

    ASSERT_TRUE(checkMenuUpdate(places).needed);
    const MenuUpdateScan scan = collectMenuUpdateBlocks(main, ref);
    const MenuMergeReport report = mergeMenuUpdates(scan.blocks, listSiteMenuFiles(places), places.backupFolder);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(report.merged, (std::vector<std::string> {user("Basic.mnu").string(), user("Teaching.mnu").string()}));
    EXPECT_EQ(readFile(user("Basic.mnu")), lines({"columnbegin &File", kOpen, kSave, "endcolumn"}));
    EXPECT_EQ(readFile(user("Teaching.mnu")),
        lines({"# my teaching", "columnbegin &File", kPrint, kOpen, kSave, "endcolumn"}));
    // A backup holds the text the merge started from: the installed one for Basic.mnu, which had
    // no user's copy, and the user's own for Teaching.mnu.
    EXPECT_EQ(readFile(fs::path(places.backupFolder) / "Basic.mnu.1"), basic);
    EXPECT_EQ(readFile(fs::path(places.backupFolder) / "Teaching.mnu.1"), ownTeaching);
    // The program folder: the same files with the same texts, nothing added.
    EXPECT_EQ(readFile(site("Basic.mnu")), basic);
    EXPECT_EQ(readFile(site("Teaching.mnu")), teaching);
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(places.mainFile).parent_path()))
        names.push_back(e.path().lexically_relative(fs::path(places.mainFile).parent_path()).string());
    // A folder is read in no fixed order, so the names are sorted before they are compared with
    // the list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
        (std::vector<std::string> {"Resources", "Resources/Basic.mnu", "Resources/Reference",
            "Resources/Reference/VTWIN32.MNU", "Resources/Teaching.mnu", "VTWIN32.MNU"}));
    // The reference copy is the user's too; the update is done.
    std::string why;
    // The reference copy becomes the text of the main file. The check reads the user's copy first,
    // finds the two alike and asks for no update.
    ASSERT_TRUE(refreshMenuReference(places, &why)) << why;
    EXPECT_FALSE(checkMenuUpdate(places).needed);
}

// A main file that differs by one hidden mark: each site file gets that one
// line replaced, every other line in its order, and two merges leave two
// backups.
TEST_F(MenuMergeFiles, OneHiddenMarkIsOneReplacedLineInEverySiteFile)
{
    const std::vector<std::string> ref = {"# main menu", "columnbegin &File", kOpen, kSave, kPrint, "endcolumn",
        "columnbegin &Measure", "item &Lines, l, VTMEAS32, 0, 1", "endcolumn"};
    std::vector<std::string> main = ref;
    // Entry 7 is the Lines item of the Measure column, counted from 0 with the comment line first.
    main[7] = "%" + main[7];
    writeFile(places.mainFile, lines(main));
    writeFile(places.installedReference, lines(ref));
    // The first file has Lines right after the column begins, the second has it after another item
    // and a comment. Both lack the Save and Print lines of the main file, and those must not be
    // added, as they are no change.
    const std::vector<std::vector<std::string>> sites = {
        {"columnbegin &File", kOpen, "endcolumn", "columnbegin &Measure", "item &Lines, l, VTMEAS32, 0, 1",
            "item &Angles, a, VTMEAS32, 0, 2", "endcolumn"},
        {"# teaching lab", "columnbegin &Measure", "item &Angles, a, VTMEAS32, 0, 2", "# lines",
            "item &Lines, l, VTMEAS32, 0, 1", "endcolumn", "columnbegin &Help", "endcolumn"},
    };
    writeFile(site("Basic.mnu"), lines(sites[0]));
    writeFile(site("Teaching.mnu"), lines(sites[1]));

    ASSERT_TRUE(checkMenuUpdate(places).needed);
    const MenuUpdateScan scan = collectMenuUpdateBlocks(readFile(places.mainFile), readFile(places.installedReference));
    ASSERT_EQ(scan.blocks.size(), 1u);
    const MenuMergeReport report = mergeMenuUpdates(scan.blocks, listSiteMenuFiles(places), places.backupFolder);
    EXPECT_TRUE(report.failures.empty());
    // No shortfall means that the block found its anchor in both files.
    EXPECT_TRUE(report.shortfalls.empty());
    EXPECT_EQ(report.merged.size(), 2u);
    const char* names[] = {"Basic.mnu", "Teaching.mnu"};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(readFile(site(names[k])), lines(sites[k])) << "the installed file is only read";
        const std::vector<std::string> after = splitCrLf(readFile(user(names[k])));
        // Replacing a line keeps the number of lines. The loop below compares the lines in pairs,
        // so it needs equal lengths.
        ASSERT_EQ(after.size(), sites[k].size());
        int replaced = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] == sites[k][i])
                continue;
            ++replaced;
            EXPECT_EQ(sites[k][i], "item &Lines, l, VTMEAS32, 0, 1");
            EXPECT_EQ(after[i], "%item &Lines, l, VTMEAS32, 0, 1");
        }
        EXPECT_EQ(replaced, 1);
        // The backup holds the file as it was.
        EXPECT_EQ(readFile(fs::path(places.backupFolder) / (std::string(names[k]) + ".1")), lines(sites[k]));
    }

    // After the merge the reference copy is the main file: no warning.
    std::string why;
    ASSERT_TRUE(refreshMenuReference(places, &why)) << why;
    EXPECT_EQ(readFile(places.referenceCopy), lines(main));
    EXPECT_FALSE(checkMenuUpdate(places).needed);
    EXPECT_EQ(readFile(places.installedReference), lines(ref)) << "the installed copy is only read";

    // A second merge of the same file takes the next backup number.
    const std::string once = readFile(user("Basic.mnu"));
    // This choice is put together by hand: the user's path, selected, and an empty source. The
    // line is hidden already, and a backup is taken all the same.
    mergeMenuUpdates(scan.blocks, {{user("Basic.mnu").string(), 1, {}}}, places.backupFolder);
    EXPECT_EQ(readFile(fs::path(places.backupFolder) / "Basic.mnu.1"), lines(sites[0]));
    EXPECT_EQ(readFile(fs::path(places.backupFolder) / "Basic.mnu.2"), once);
    EXPECT_FALSE(fs::exists(fs::path(places.backupFolder) / "Basic.mnu.3"));
    // The path for a backup is the first number not yet in use: 1 and 2 exist, so 3 is named.
    EXPECT_EQ(menuBackupPath(places.backupFolder, user("Basic.mnu").string()),
        (fs::path(places.backupFolder) / "Basic.mnu.3").string());
}

TEST_F(MenuMergeFiles, AFileThatCannotBeRewrittenIsListedAndLeftWhole)
{
    const std::string ref = lines({"columnbegin &File", kOpen, "endcolumn"});
    const std::string main = lines({"columnbegin &File", kOpen, kSave, "endcolumn"});
    const std::string before = lines({"columnbegin &File", kOpen, "endcolumn"});
    writeFile(user("Locked.mnu"), before);
    writeFile(user("Open.mnu"), before);
    // Read-only for everybody, root too.
    fs::permissions(user("Locked.mnu"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A file whose folder entry cannot take a temporary name beside it: a
    // name at the length limit.
    const std::string longName = std::string(240, 'n') + ".mnu";
    // The name is 244 characters long. Common file systems allow 255, so the file itself can be
    // made, while a clearly longer name beside it cannot.
    writeFile(user(longName), before);
    const MenuUpdateScan scan = collectMenuUpdateBlocks(main, ref);
    const MenuMergeReport report = mergeMenuUpdates(scan.blocks, listSiteMenuFiles(places), places.backupFolder);
    // The two failures do not end the merge: Open.mnu is still rewritten, as checked below.
    ASSERT_EQ(report.failures.size(), 2u);
    std::vector<std::string> failed;
    for (const MenuMergeFailure& f : report.failures) {
        failed.push_back(f.path);
        EXPECT_FALSE(f.reason.empty());
    }
    // Each path is searched for, so the test does not depend on the order in which the failures
    // are listed.
    EXPECT_NE(std::find(failed.begin(), failed.end(), user("Locked.mnu").string()), failed.end());
    EXPECT_NE(std::find(failed.begin(), failed.end(), user(longName).string()), failed.end());
    EXPECT_EQ(readFile(user("Locked.mnu")), before);
    EXPECT_EQ(readFile(user(longName)), before);
    EXPECT_EQ(readFile(user("Open.mnu")), lines({"columnbegin &File", kOpen, kSave, "endcolumn"}));
    // No temporary file is left in the folder (beside the backups' folder).
    int entries = 0;
    for (const auto& e : fs::directory_iterator(places.userFolder))
        entries += e.is_directory() ? 0 : 1;
    EXPECT_EQ(entries, 3);
}

TEST_F(MenuMergeFiles, AChangeWithoutItsAnchorIsReportedInWords)
{
    const std::string ref = lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "endcolumn"});
    const std::string main
        = lines({"columnbegin &Tools", "item &A, a, VTA, 0, 1", "item &B, b, VTB, 0, 1", "endcolumn"});
    // The site has neither the Tools column nor item A, so the one block has no place to go.
    const std::string before = lines({"columnbegin &Other", "endcolumn"});
    writeFile(site("Lab.mnu"), before);
    const MenuUpdateScan scan = collectMenuUpdateBlocks(main, ref);
    const MenuMergeReport report = mergeMenuUpdates(scan.blocks, listSiteMenuFiles(places), places.backupFolder);
    // An anchor that is not found is no failure: the file could be read, and what is missing is
    // listed among the shortfalls.
    EXPECT_TRUE(report.failures.empty());
    ASSERT_EQ(report.shortfalls.size(), 1u);
    EXPECT_EQ(report.shortfalls[0].path, user("Lab.mnu").string());
    EXPECT_EQ(report.shortfalls[0].placed, 0);
    ASSERT_EQ(report.shortfalls[0].missed.size(), 1u);
    // The text gives the line that was not added and then where it belongs, both without their
    // line ends.
    EXPECT_EQ(report.shortfalls[0].missed[0], "\"item &B, b, VTB, 0, 1\" (after item &A, a, VTA, 0, 1)");
    EXPECT_EQ(readFile(site("Lab.mnu")), before);
    EXPECT_FALSE(fs::exists(user("Lab.mnu"))) << "an installed file left as it is gets no user's copy";
}

TEST_F(MenuMergeFiles, AReferenceThatCannotBeWrittenIsSaid)
{
    // The main file must exist here, so that the reference copy is the only thing that can fail.
    writeFile(places.mainFile, "end\r\n");
    // The reference copy's folder is a file.
    writeFile(fs::path(places.referenceCopy).parent_path().parent_path() / "Reference", "not a folder");
    std::string why;
    // A folder cannot be made where a file of that name stands, so the copy has nowhere to go, and
    // the reason has to name that place.
    EXPECT_FALSE(refreshMenuReference(places, &why));
    EXPECT_NE(why.find("Reference"), std::string::npos) << why;
    // Now the main file is missing while the reference folder is still blocked. The reason must
    // name the main file.
    places.mainFile = (m_dir / "gone.mnu").string();
    EXPECT_FALSE(refreshMenuReference(places, &why));
    EXPECT_NE(why.find("gone.mnu"), std::string::npos) << why;
}

// A "menu file" far beyond what a menu file holds is not read: listed in
// words, left alone, no backup taken.
TEST_F(MenuMergeFiles, AFileFarTooLargeIsRefusedInWords)
{
    const std::string ref = lines({"columnbegin &File", kOpen, "endcolumn"});
    const std::string main = lines({"columnbegin &File", kOpen, kSave, "endcolumn"});
    writeFile(site("Huge.mnu"), lines({"columnbegin &File", kOpen, "endcolumn"}));
    // The file begins with good menu lines, among them the anchor, and grows to 5 MiB, the new
    // part filled with zero bytes. The size is thus the reason to refuse it.
    fs::resize_file(site("Huge.mnu"), 5u << 20);
    const MenuUpdateScan scan = collectMenuUpdateBlocks(main, ref);
    const MenuMergeReport report = mergeMenuUpdates(scan.blocks, listSiteMenuFiles(places), places.backupFolder);
    ASSERT_EQ(report.failures.size(), 1u);
    // The failure is listed under the user's copy, the file that would have been written, while
    // its reason names the installed file, the one that was to be read.
    EXPECT_EQ(report.failures[0].path, user("Huge.mnu").string());
    EXPECT_NE(report.failures[0].reason.find(site("Huge.mnu").string()), std::string::npos)
        << report.failures[0].reason;
    EXPECT_NE(report.failures[0].reason.find("larger than a menu file"), std::string::npos)
        << report.failures[0].reason;
    EXPECT_EQ(fs::file_size(site("Huge.mnu")), 5u << 20);
    EXPECT_FALSE(fs::exists(fs::path(places.backupFolder) / "Huge.mnu.1"));
    std::string text, why;
    // Reading the file directly is refused in the same way, and here too the reason names the
    // file.
    EXPECT_FALSE(readMenuFileText(site("Huge.mnu").string(), text, &why));
    EXPECT_NE(why.find("Huge.mnu"), std::string::npos) << why;
}
