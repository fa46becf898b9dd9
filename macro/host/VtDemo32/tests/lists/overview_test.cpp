// The overview pages: the combined page made from the template (the rows
// written out by hand from the page's layout), one list's page opened
// directly, and the chooser when no combined page can be made.
#include "overview.h"

#include "vtbase/file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace vtdemo {
namespace {

const std::string kRowA = "<tr>\n\t<td valign='top'><A HREF='file:///p/Help/A.html'>A</a></td>\n"
                          "\t<td width='15'>&nbsp;</td>\n\t<td class='bodytext'>About A\r\nline 2</a></td>\n</tr>\n";
// Stands between two rows only: two blocks give one spacer, and none follows the last row.
const std::string kSpacer = "<tr><td colspan='3' height='15'>&nbsp;</td></tr>\n";
const std::string kRowB = "<tr>\n\t<td valign='top'><A HREF='file:///p/Help/B.html'>B</a></td>\n"
                          "\t<td width='15'>&nbsp;</td>\n\t<td class='bodytext'></a></td>\n</tr>\n";

// Path, title and description of two pages. ComposeOverview is given only these texts and the
// template, so the paths need not exist on disk. The second description is empty and still gets
// its cell.
const std::vector<OverviewBlock> kBlocks = {{"/p/Help/A.html", "A", "About A\r\nline 2"}, {"/p/Help/B.html", "B", ""}};

// A template and the page it should give. Where composed is false, page is not looked at.
struct TemplateCase {
    const char* name;
    std::string templateText;
    bool composed;
    std::string page;
};

void PrintTo(const TemplateCase& c, std::ostream* os)
{
    *os << c.name;
}

class OverviewTemplate : public ::testing::TestWithParam<TemplateCase> { };

// The optional is compared with ASSERT first, because reading the page from an empty one would be
// undefined.
TEST_P(OverviewTemplate, TheMarkersLineBecomesTheRows)
{
    const TemplateCase& c = GetParam();
    const auto page = ComposeOverview(c.templateText, kBlocks);
    ASSERT_EQ(page.has_value(), c.composed);
    if (c.composed) {
        EXPECT_EQ(*page, c.page);
    }
}

// The text before the marker stays, the marker and the rest of its line, break included, are
// replaced by the rows, and the next line follows directly. So "<table><?VTX rows here -->" keeps
// only "<table>" in front of the rows. The break may be CR LF, LF, CR or missing at the end of the
// text. Without the exact marker no page is made: "<?VT X>" does not count.
INSTANTIATE_TEST_SUITE_P(Cases, OverviewTemplate,
    ::testing::Values(
        TemplateCase {"marker alone on a middle line", "<html>\r\n<table>\r\n<?VTX\r\n</table>\r\n</html>\r\n", true,
            "<html>\r\n<table>\r\n" + kRowA + kSpacer + kRowB + "</table>\r\n</html>\r\n"},
        TemplateCase {"the rest of the marker's line goes", "<table><?VTX rows here -->\n</table>\n", true,
            "<table>" + kRowA + kSpacer + kRowB + "</table>\n"},
        TemplateCase {
            "marker on the last line without a break", "<table>\n<?VTX", true, "<table>\n" + kRowA + kSpacer + kRowB},
        TemplateCase {"marker on the last line with its break", "<table>\r\n<?VTX\r\n", true,
            "<table>\r\n" + kRowA + kSpacer + kRowB},
        TemplateCase {"CR line ends", "a\r<?VTX\rb\r", true, "a\r" + kRowA + kSpacer + kRowB + "b\r"},
        TemplateCase {"no marker", "<html><?VT X></html>\n", false, ""},
        TemplateCase {"an empty template", "", false, ""}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores; the rest of the case's name is
        // mapped to underscores.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Runs the composer on the template that is installed with the tool, so an edit there that loses
// the marker or moves it out of the table fails here.
TEST(OverviewTemplateFile, TheInstalledTemplateTakesTheRowsInsideItsTable)
{
    std::string templateText;
    ASSERT_EQ(vtbase::readRegularFile(
                  std::string(VTDEMO32_DATA_DIR) + "/VTXMultipleMacroOverview.html", templateText, 1 << 20),
        0);
    const auto page = ComposeOverview(templateText, kBlocks);
    ASSERT_TRUE(page.has_value());
    // A table or rows that are not found give npos, the largest size_t, which fails the
    // comparisons below just as a wrong order does.
    const size_t table = page->find("<table");
    const size_t rows = page->find(kRowA + kSpacer + kRowB);
    const size_t end = page->find("</table>");
    EXPECT_LT(table, rows);
    EXPECT_LT(rows, end);
    EXPECT_EQ(page->find("<?VTX"), std::string::npos);
}

// A program folder with Help and Template in it, and three list records. The record "none" in the
// middle never gets a page in these tests, so the positions among the pages differ from the record
// indexes: B is page 1 but record 2.
class OverviewFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vtdemo-overview-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        program = std::string(pattern) + "/";
        ASSERT_EQ(mkdir((program + "Help").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((program + "Template").c_str(), 0700), 0);
        records = {{"/l/A.mpl", "A", "About A"}, {"/l/none.mpl", "none", ""}, {"/l/B.mpl", "B", "About B"}};
    }
    // Files first, then the two subfolders, then the program folder, since rmdir needs each to be
    // empty. Files a test did not create make remove fail, which is ignored.
    void TearDown() override
    {
        for (const char* f : {"Help/A.html", "Help/B.html", "Help/VTXMultipleMacroOverview.html",
                 "Template/VTXMultipleMacroOverview.html"})
            std::remove((program + f).c_str());
        rmdir((program + "Help").c_str());
        rmdir((program + "Template").c_str());
        rmdir(program.c_str());
    }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(program + name, std::ios::binary) << text;
    }
    // A chooser that says which records it was offered and picks `pick`.
    OverviewChooser chooser(int pick)
    {
        // The answer is a position in the offered list, not a record index: with records 0 and 2
        // offered, picking 1 means record 2. A negative answer is Cancel.
        return [this, pick](const std::vector<int>& offered) {
            this->offered = offered;
            ++asked;
            return pick;
        };
    }
    std::string program;
    std::vector<MacroListRecord> records;
    std::vector<int> offered;
    // Number of times the chooser was called; 0 shows that a page was found or made without
    // asking.
    int asked = 0;
};

// The page starts with an old value to show that it is emptied when there is nothing to open.
TEST_F(OverviewFolder, NoPageNothingToOpen)
{
    std::string page = "old";
    EXPECT_FALSE(HasOverviewPage(program, records));
    EXPECT_EQ(BuildOverviewPage(program, records, chooser(0), page), 0);
    EXPECT_EQ(page, "");
    EXPECT_EQ(asked, 0);
}

// A single page is handed back as it is, so neither a template nor the chooser is needed and no
// combined page is written. OverviewPagePath takes a record index and answers an empty text
// outside 0 to 2.
TEST_F(OverviewFolder, OnePageIsOpenedWithoutTheTemplate)
{
    write("Help/B.html", "<html>B</html>");
    std::string page;
    EXPECT_TRUE(HasOverviewPage(program, records));
    EXPECT_EQ(BuildOverviewPage(program, records, chooser(0), page), 1);
    EXPECT_EQ(page, program + "Help/B.html");
    EXPECT_FALSE(vtbase::pathExists(program + "Help/VTXMultipleMacroOverview.html"));
    EXPECT_EQ(OverviewPagePath(program, records, 2), program + "Help/B.html");
    EXPECT_EQ(OverviewPagePath(program, records, 3), "");
    EXPECT_EQ(OverviewPagePath(program, records, -1), "");
}

// The record without a page is skipped together with its spacer: three records give two rows and
// one spacer, in record order.
TEST_F(OverviewFolder, TwoPagesGiveOneGeneratedPageWithTwoBlocksAndTheSpacer)
{
    write("Help/A.html", "a");
    write("Help/B.html", "b");
    write("Template/VTXMultipleMacroOverview.html", "<table>\n<?VTX\n</table>\n");
    std::string page;
    EXPECT_EQ(BuildOverviewPage(program, records, chooser(0), page), 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(page, program + "Help/VTXMultipleMacroOverview.html");
    std::string text;
    ASSERT_EQ(vtbase::readRegularFile(page, text, 1 << 20), 0);
    const std::string rowA = "<tr>\n\t<td valign='top'><A HREF='file://" + program
        + "Help/A.html'>A</a></td>\n\t<td width='15'>&nbsp;</td>\n\t<td class='bodytext'>About A</a></td>\n</tr>\n";
    const std::string rowB = "<tr>\n\t<td valign='top'><A HREF='file://" + program
        + "Help/B.html'>B</a></td>\n\t<td width='15'>&nbsp;</td>\n\t<td class='bodytext'>About B</a></td>\n</tr>\n";
    EXPECT_EQ(text, "<table>\n" + rowA + kSpacer + rowB + "</table>\n");
}

// The same end-of-text case as in the template tests, carried through to the file on disk: it
// counts as a usable template, so the chooser must stay unasked.
TEST_F(OverviewFolder, ATemplateWithItsMarkerOnTheLastLineStillBuildsThePage)
{
    write("Help/A.html", "a");
    write("Help/B.html", "b");
    write("Template/VTXMultipleMacroOverview.html", "<table>\n<?VTX");
    std::string page;
    EXPECT_EQ(BuildOverviewPage(program, records, chooser(0), page), 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(page, program + "Help/VTXMultipleMacroOverview.html");
}

// With two pages and no template the user has to choose. The result is 1 with the chosen page, or
// 0 with an emptied page after Cancel.
TEST_F(OverviewFolder, WithoutAUsableTemplateTheChooserPicksAPage)
{
    write("Help/A.html", "a");
    write("Help/B.html", "b");
    std::string page;
    // No template: the records with pages are offered in record order.
    EXPECT_EQ(BuildOverviewPage(program, records, chooser(1), page), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(offered, (std::vector<int> {0, 2}));
    EXPECT_EQ(page, program + "Help/B.html");
    // A template without the marker; Cancel.
    write("Template/VTXMultipleMacroOverview.html", "<table></table>\n");
    // The page still holds B's path from the call before, so the empty text below shows that
    // Cancel clears it.
    EXPECT_EQ(BuildOverviewPage(program, records, chooser(-1), page), 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(page, "");
    EXPECT_FALSE(vtbase::pathExists(program + "Help/VTXMultipleMacroOverview.html"));
}

// Template and pages are in order here, but a folder occupies the place of the generated file. The
// failed write is not the end: the chooser is asked, and its first page is opened.
TEST_F(OverviewFolder, APageThatCannotBeWrittenFallsBackToTheChooser)
{
    write("Help/A.html", "a");
    write("Help/B.html", "b");
    write("Template/VTXMultipleMacroOverview.html", "<?VTX\n");
    // A folder where the generated page would go: it cannot be replaced.
    ASSERT_EQ(mkdir((program + "Help/VTXMultipleMacroOverview.html").c_str(), 0700), 0);
    std::string page;
    EXPECT_EQ(BuildOverviewPage(program, records, chooser(0), page), 1);
    rmdir((program + "Help/VTXMultipleMacroOverview.html").c_str());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page, program + "Help/A.html");
}

} // namespace
} // namespace vtdemo
