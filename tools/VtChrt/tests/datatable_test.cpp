// The 2D chart's data table and its files: the tables of histograms,
// graphs and scatter plots from a fake source, the delimited and HTML
// writers on tables with hidden rows and columns, colours and alignments
// (read back by Python's csv and html.parser where it is there), the save
// with its dialog, its settings, its statement and its failures (a
// read-only folder, a full disk, a missing folder), the export to the
// clipboard, and VtChrt2DSetStr(CHRT_EXPORT_DATA) from macros.
#include "chart_fixture.h"
#include "datatable.h"
#include "file_text.h"
#include "macro_cases.h"

#include "vtutil/files.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace datatabletest {
namespace {

using chrt::DataTable;

// ---- A fake source: series by handle, with names, values, a first
// point and label texts "L<point>" ----

struct FakeSeries {
    std::string name;
    std::vector<double> values;
    int first = 0;
};
// A series handle is an index into this vector. SetUp refills it before each ChartDataTables test,
// so a test may change the values without touching the next one.
std::vector<FakeSeries> fakeSeries;

// Answers the chart's data requests from fakeSeries. A return of 1 means the code was handled, 0
// that it is unknown here.
int FakeSource(int code, ChartDataRequest* r)
{
    // The handle is read out first because CDS_POINT_COUNT writes its answer into the same field,
    // r->series.
    const int h = r->series;
    // A handle outside the vector is no error: it acts as a series with no points, no name and
    // first point 0. The graph case NoValues relies on this with handle 7.
    const FakeSeries* s
        = h >= 0 && static_cast<size_t>(h) < fakeSeries.size() ? &fakeSeries[static_cast<size_t>(h)] : nullptr;
    switch (code) {
    case CDS_POINT_COUNT:
        r->series = s ? static_cast<int>(s->values.size()) : 0;
        return 1;
    case CDS_VALUE:
        // Points before the start or past the end answer CHART_NO_VALUE, so a short series can be
        // asked for rows that only a longer one has. Series B, with two values, gives this for
        // point 2.
        r->value = s && r->point >= 0 && static_cast<size_t>(r->point) < s->values.size()
            ? s->values[static_cast<size_t>(r->point)]
            : CHART_NO_VALUE;
        return 1;
    case CDS_SERIES_NAME:
        ChartCopyText(r, s ? s->name.c_str() : "");
        return 1;
    case CDS_FIRST_POINT:
        r->value = s ? s->first : 0;
        return 1;
    case CDS_VALUE_TEXT:
        // The text carries both the point and the list asked for, so point 0 of list 2 reads
        // "L0/2" and a wrong list would show in the compared rows.
        ChartCopyText(r, ("L" + std::to_string(r->point) + "/" + std::to_string(r->list)).c_str());
        return 1;
    case CDS_DETACH:
        // Nothing is held per chart, so there is nothing to release.
        return 1;
    default:
        return 0;
    }
}

// Copies the cells, header row included, into plain vectors that can be compared whole. A table
// without rows gives an empty list, which is what the cases expecting {} compare with.
std::vector<std::vector<std::string>> cellsOf(const DataTable& t)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < t.Rows(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < t.Columns(); ++c)
            rows.back().push_back(t.Text(r, c));
    }
    return rows;
}

using Rows = std::vector<std::vector<std::string>>;

// 0.25 as the utility library's ftoa prints it with the chart's default
// number format (8 digits + 2).
std::string quarter()
{
    char text[CHART_TEXT_SIZE] = {};
    // The std::string return type matters: the text has to be copied out before the local buffer
    // goes.
    return ftoa(0.25, text, 10);
}

// Gives the recorded statements that contain "VtChrt", cut to start there, and empties the
// recorder. Because of the emptying, tests also call it for that effect alone just before the
// action they check, so that creating the chart leaves nothing in the result.
std::vector<std::string> recordedChartStatements()
{
    std::vector<std::string> out;
    std::istringstream in(RecordedText());
    for (std::string line; std::getline(in, line);) {
        // getline splits at the line feed and leaves the carriage return on the line. Without this
        // trimming the comparisons with whole statements would fail.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const size_t at = line.find("VtChrt");
        if (at != std::string::npos)
            out.push_back(line.substr(at));
    }
    ResetStatementBuffer();
    return out;
}

// A table from rows of cells (every row as wide as the first).
DataTable tableOf(const Rows& rows)
{
    DataTable t;
    // The first row sets the number of columns, and an empty list gives a table of none.
    t.Reset(rows.empty() ? 0 : static_cast<int>(rows.front().size()));
    for (const auto& row : rows) {
        std::string line;
        // AppendRow takes a row as one tab-separated text, so a cell given to tableOf must not
        // hold a tab itself.
        for (size_t c = 0; c < row.size(); ++c)
            line += (c ? "\t" : "") + row[c];
        t.AppendRow(line);
    }
    return t;
}

// A small disk of its own (tmpfs) under the test data folder; not there
// when mounting is not allowed.
class SmallDisk {
public:
    SmallDisk(const std::string& name, const char* size)
        : m_dir(batch_run::dataFolder() + name)
    {
        ::mkdir(m_dir.c_str(), 0755);
        // Mounting usually needs root rights. A failure is only remembered here, and the tests ask
        // mounted() and skip.
        m_mounted = std::system(
                        ("mount -t tmpfs -o size=" + std::string(size) + " tmpfs '" + m_dir + "' 2>/dev/null").c_str())
            == 0;
    }
    ~SmallDisk()
    {
        // Unmounts just what the constructor mounted. As this runs in the destructor, a test that
        // leaves early through a skip or a failed ASSERT still gives the disk back. The folder
        // itself stays.
        if (m_mounted)
            (void)std::system(("umount '" + m_dir + "'").c_str());
    }
    // A copy would unmount the same folder a second time, so copying is ruled out.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    const std::string& dir() const { return m_dir; }
    // Files the test needs on the disk have to be written before this call, since nothing can be
    // created afterwards.
    bool readOnly() { return std::system(("mount -o remount,ro '" + m_dir + "'").c_str()) == 0; }
    // Filled up to the last byte.
    void fill() { (void)std::system(("dd if=/dev/zero of='" + m_dir + "/filler' bs=4096 2>/dev/null; sync").c_str()); }

private:
    std::string m_dir;
    bool m_mounted = false;
};

// Reads in binary, so line ends are compared as written. A file that cannot be opened gives an
// empty string, the same as an empty file; a test that must tell the two apart uses access().
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- The pieces of the writers ----

TEST(ChartDataPieces, HtmlEscapeTurnsAmpersandsFirstAndEmptyCellsIntoSpaces)
{
    // The first case fixes the order of the replacements: if "<" were replaced before "&", its
    // "&lt;" would come out as "&amp;lt;". The third shows that text that already looks escaped is
    // escaped again, and the fourth that quotes are left alone.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a<b>&c", "a&lt;b&gt;&amp;c"},
        {"", "&nbsp;"},
        {"&amp;", "&amp;amp;"},
        {"\"quoted\" 'x'", "\"quoted\" 'x'"},
        {"ﾗﾍﾞﾙX軸", "ﾗﾍﾞﾙX軸"},
    };
    for (const auto& [text, html] : cases)
        EXPECT_EQ(chrt::HtmlEscape(text), html) << text;
}

TEST(ChartDataPieces, HtmlColorWritesRedGreenBlueAndTakesSystemColoursAsTheyAreNow)
{
    // The expected text is built from the colour in force at run time, because the window colour
    // depends on the system's settings. Entry 0x80000005 is the system colour flag with index 5,
    // COLOR_WINDOW.
    const DWORD window = GetSysColor(COLOR_WINDOW);
    char system5[16];
    std::snprintf(
        system5, sizeof system5, "\"#%02x%02x%02x\"", GetRValue(window), GetGValue(window), GetBValue(window));
    // A COLORREF holds blue, green and red from high byte to low, while HTML wants red first. So
    // 0x123456, with red 0x56, green 0x34 and blue 0x12, becomes "#563412".
    const std::vector<std::pair<COLORREF, std::string>> cases = {
        {0x0000FF, "\"#ff0000\""},
        {0, "\"#000000\""},
        {0x123456, "\"#563412\""},
        {0xFFFFFF, "\"#ffffff\""},
        // Grey's hexadecimal text begins with 8, yet it names no system
        // colour.
        {0x808080, "\"#808080\""},
        {0x000008, "\"#080000\""},
        {0x80000005, system5},
    };
    for (const auto& [colour, html] : cases)
        EXPECT_EQ(chrt::HtmlColor(colour), html) << std::hex << colour;
}

TEST(ChartDataPieces, ReplaceDecimalPointTakesOnlyTheFirstPointBetweenDigits)
{
    // Only the first point in the text is judged. In "1.2.3" it stands between digits and is
    // replaced, and the second stays. In "a.b1.2" it stands between letters, so the whole text is
    // left alone although a later point would qualify.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12.5", "12,5"},
        {"x.5", "x.5"},
        {".5", ".5"},
        {"5.", "5."},
        {"1.2.3", "1,2.3"},
        {"a.b1.2", "a.b1.2"},
        {"-0.25", "-0,25"},
        {"1e-05", "1e-05"},
        {"", ""},
    };
    for (const auto& [text, replaced] : cases) {
        // ReplaceDecimalPoint changes its argument in place, so it gets a copy and the const case
        // stays intact for the message.
        std::string t = text;
        chrt::ReplaceDecimalPoint(t, ',');
        EXPECT_EQ(t, replaced) << text;
    }
}

TEST(ChartDataPieces, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int a, b, c, result;
    };
    // 1200 * 96 / 1440 is exactly 80, the pixels of a 1200 twip column at 96 per inch. 150 / 100
    // is 1.5 and goes to 2, -1.5 goes to -2, and 1.49 goes down to 1. A divisor of zero answers -1
    // instead of dividing.
    const std::vector<Case> cases = {
        {1200, 96, 1440, 80},
        {100, 1, 3, 33},
        {150, 1, 100, 2},
        {-150, 1, 100, -2},
        {149, 1, 100, 1},
        {5, 7, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chrt::MulDivRound(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
}

// ---- The delimited writer ----

// Columns 0-2 shown, 3 hidden; row 3 hidden.
DataTable delimitedTable()
{
    DataTable t = tableOf({
        {"ｲﾝﾃﾞｯｸｽ", " 1.5 mm", " B", "h"},
        {"1", "12.5", "3,4", "h"},
        {"2", "x.5", ".5", "h"},
        {"3", "9", "9", "h"},
        {"4", "1.2.3", "say \"hi\"", "h"},
    });
    // Row 0 becomes the header and column 0 the index. The header matters for decimals: " 1.5 mm"
    // keeps its point in every expected text because replacement starts below the fixed rows.
    t.fixedRows = t.fixedColumns = 1;
    t.Column(3).hidden = true;
    // Rows count from the header as 0, so this hides the row whose index cell reads "3".
    t.SetRowHidden(3, true);
    return t;
}

TEST(ChartDataWriters, DelimitedRowsQuoteCommasReplaceDecimalPointsBelowTheHeaderAndSkipHiddenCells)
{
    struct Case {
        const char* name;
        const char* separator;
        char decimal;
        std::string text;
    };
    // A cell that holds a comma, such as "3,4", is quoted whatever the separator is. One that
    // gains a comma by replacement, 12.5 to 12,5, is quoted just in comma text. Quotes inside a
    // cell are doubled and the cell is wrapped, and a decimal of 0 leaves all points as they are.
    const std::vector<Case> cases = {
        {"TabWithDecimalComma", "\t", ',',
            "ｲﾝﾃﾞｯｸｽ\t 1.5 mm\t B\n1\t12,5\t\"3,4\"\n2\tx.5\t.5\n4\t1,2.3\t\"say \"\"hi\"\"\"\n"},
        // In comma text a number that takes a decimal comma is quoted, or
        // it would read as two cells.
        {"CommaWithDecimalComma", ",", ',',
            "ｲﾝﾃﾞｯｸｽ, 1.5 mm, B\n1,\"12,5\",\"3,4\"\n2,x.5,.5\n4,\"1,2.3\",\"say \"\"hi\"\"\"\n"},
        {"TabWithPoints", "\t", 0,
            "ｲﾝﾃﾞｯｸｽ\t 1.5 mm\t B\n1\t12.5\t\"3,4\"\n2\tx.5\t.5\n4\t1.2.3\t\"say \"\"hi\"\"\"\n"},
        {"NothingBetween", "", 0, "ｲﾝﾃﾞｯｸｽ 1.5 mm B\n112.5\"3,4\"\n2x.5.5\n41.2.3\"say \"\"hi\"\"\"\n"},
    };
    const DataTable t = delimitedTable();
    for (const Case& c : cases) {
        std::string out;
        chrt::WriteDelimitedRows(nullptr, t, out, c.separator, c.decimal);
        EXPECT_EQ(out, c.text) << c.name;
    }
}

std::vector<std::pair<int, LPARAM>> progressCalls;

// Keeps the code and first argument of each call so that the test can compare the whole sequence.
// ChartDataText goes on to succeed with the answer 0.
int WINAPI LogProgress(int code, LPARAM a, LPARAM, LPARAM)
{
    progressCalls.emplace_back(code, a);
    return 0;
}

TEST(ChartDataWriters, ProgressComesEveryTenthVisibleRow)
{
    DataTable t;
    t.Reset(2);
    for (int r = 0; r < 25; ++r)
        t.AppendRow(std::to_string(r) + "\tx");
    // Rows run from 0 to 24, and the expected values match the row number divided by ten: row 0
    // brings 0 and row 20 brings 2. Row 10 would bring 1, but it is hidden and makes no call.
    t.SetRowHidden(10, true);
    // Type 1 is the tab text and type 3 the HTML page, so both writers must report in the same
    // way.
    for (int type : {1, 3}) {
        progressCalls.clear();
        std::string out;
        ASSERT_TRUE(chrt::ChartDataText(LogProgress, t, nullptr, type, {}, out));
        EXPECT_EQ(progressCalls, (std::vector<std::pair<int, LPARAM>> {{4, 0}, {4, 2}})) << type;
    }
}

// The files as Python's csv module reads them: what the table holds,
// decimal commas and all, hidden cells left out.
TEST(ChartDataWriters, DelimitedFilesReadBackByPythonsCsvModuleGiveTheTable)
{
    const std::string folder = batch_run::dataFolder();
    DataTable t = delimitedTable();
    // What a reader should get back: quoting undone, row 3 and column 3 gone, and the points of
    // the body turned into commas while the header keeps "1.5 mm".
    const Rows expected = {
        {"ｲﾝﾃﾞｯｸｽ", " 1.5 mm", " B"},
        {"1", "12,5", "3,4"},
        {"2", "x.5", ".5"},
        {"4", "1,2.3", "say \"hi\""},
    };
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        chrt::ChartDataPage page;
        page.decimal = ',';
        std::string text;
        ASSERT_TRUE(chrt::ChartDataText(nullptr, t, nullptr, type, page, text));
        const std::string path = folder + (type == 1 ? "oracle.txt" : "oracle.csv");
        batch_run::writeText(path, text);
        int status = 0;
        // Error output is merged into the captured text, so the skip message below can show why
        // the script did not run.
        const std::string out = batch_run::capture("python3 '" VTCHRT_ORACLE_DIR "/read_delimited.py' '" + path + "' "
                + (type == 1 ? "tab" : "comma") + " 2>&1",
            status);
        // GTEST_SKIP leaves the test function at once, so when the tab file gets here the comma
        // file is not tried.
        if (status != 0)
            GTEST_SKIP() << "no python3 here: " << out;
        Rows read;
        std::istringstream in(out);
        // The script's output has one line per row with the cells parted by \x1f, a character the
        // table does not use. The inner loop takes the cells that have a separator after them.
        for (std::string line; std::getline(in, line);) {
            read.emplace_back();
            size_t start = 0;
            for (size_t at; (at = line.find('\x1f', start)) != std::string::npos; start = at + 1)
                read.back().push_back(line.substr(start, at - start));
            // The last cell has no separator behind it and is taken here. For "a\x1fb" the loop
            // gives "a" and this gives "b"; an empty last cell is kept as an empty text.
            read.back().push_back(line.substr(start));
        }
        EXPECT_EQ(read, expected);
    }
}

// ---- The HTML writer ----

TEST(ChartDataWriters, HtmlRowsGiveWidthsColoursAlignmentsFontsAndEscapedTexts)
{
    DataTable t = tableOf({
        {"ｲﾝﾃﾞｯｸｽ", " A", "", " Flag", "hidden"},
        {"1", "a<b>&c", "", "2", "x"},
        {"9", "9", "9", "9", "9"},
        {"2", "", "", "0", ""},
    });
    t.fixedRows = t.fixedColumns = 1;
    t.backColor = chrt::kWhite;
    // Colours are COLORREFs again: 0x00FF00 reads "#00ff00" in the expected cells, and the grid's
    // 0x800000 reads "#000080".
    t.fixedBackColor = 0x00FF00;
    t.fixedGridColor = 0x800000;
    // An alignment set on the column reaches its header cell too, which is why " A" is expected
    // with ALIGN=RIGHT while the other fixed cells are centred.
    t.Column(1).alignment = 7;
    // No alignment is set on this column or the next, so it follows from the data type: doubles go
    // right and booleans to the centre, in body cells only. A boolean's text changes as well: "2"
    // is written as Y and "0" as an empty cell.
    t.Column(2).dataType = chrt::kTypeDouble;
    t.Column(3).dataType = chrt::kTypeBoolean;
    t.Column(4).hidden = true;
    t.SetRowHidden(2, true);
    // The header cell spans columns 1 and 2 and takes the width of both: 160 of 320 pixels, 50%.
    // The covered cell in column 2 is still written, with its own 25%.
    t.Cell(0, 1).mergeFirst = 1;
    t.Cell(0, 1).mergeLast = 2;
    chrt::DataTableCell& text = t.Cell(1, 1);
    text.bold = text.underline = true;
    text.foreground = 0x0000FF;
    t.Cell(1, 2).background = 0xFF0000;
    const std::string fixedLook = " BGCOLOR=\"#00ff00\"";
    const std::string fixedBorder = " BORDERCOLOR=\"#000080\"><FONT COLOR=\"#000000\">";
    const std::string expected = "<TR>\n"
                                 "<TD WIDTH=\"25%\""
        + fixedLook + " ALIGN=CENTER" + fixedBorder + "ｲﾝﾃﾞｯｸｽ</FONT></TD>\n<TD WIDTH=\"50%\"" + fixedLook
        + " ALIGN=RIGHT" + fixedBorder + " A</FONT></TD>\n<TD WIDTH=\"25%\"" + fixedLook + " ALIGN=CENTER" + fixedBorder
        + "&nbsp;</FONT></TD>\n<TD WIDTH=\"25%\"" + fixedLook + " ALIGN=CENTER" + fixedBorder
        + " Flag</FONT></TD>\n"
          "</TR>\n<TR>\n<TD WIDTH=\"25%\""
        + fixedLook + " ALIGN=CENTER" + fixedBorder
        + "1</FONT></TD>\n"
          "<TD WIDTH=\"25%\" ALIGN=RIGHT><FONT COLOR=\"#ff0000\"><B><U>a&lt;b&gt;&amp;c</B></U></FONT></TD>\n"
          "<TD WIDTH=\"25%\" BGCOLOR=\"#0000ff\" ALIGN=RIGHT>&nbsp;</TD>\n"
          "<TD WIDTH=\"25%\" ALIGN=CENTER>Y</TD>\n"
          "</TR>\n<TR>\n<TD WIDTH=\"25%\""
        + fixedLook + " ALIGN=CENTER" + fixedBorder
        + "2</FONT></TD>\n"
          "<TD WIDTH=\"25%\" ALIGN=RIGHT>&nbsp;</TD>\n"
          "<TD WIDTH=\"25%\" ALIGN=RIGHT>&nbsp;</TD>\n"
          "<TD WIDTH=\"25%\" ALIGN=CENTER>&nbsp;</TD>\n"
          "</TR>\n";
    std::string out;
    // Four visible columns of 1200 twips at 96 pixels an inch: 320 pixels.
    chrt::WriteHtmlRows(nullptr, t, out, 320, chrt::kWhite, 96);
    EXPECT_EQ(out, expected);

    // Every alignment code, in a cell that is not fixed; a table of no
    // width gives no share.
    const char* const kAlign[] = {" VALIGN=TOP", "", " VALIGN=BOTTOM", " ALIGN=CENTER VALIGN=TOP", " ALIGN=CENTER",
        " ALIGN=CENTER VALIGN=BOTTOM", " ALIGN=RIGHT VALIGN=TOP", " ALIGN=RIGHT", " ALIGN=RIGHT VALIGN=BOTTOM"};
    // The codes run down each column of positions in turn: code / 3 gives left, centre or right,
    // and code % 3 gives top, middle or bottom. Code 5 is 1 and 2, so centre and bottom. Left and
    // middle add no attribute, which leaves code 1 with none.
    for (int code = 0; code <= 8; ++code) {
        DataTable one = tableOf({{"v"}});
        // The background has to equal the default passed to WriteHtmlRows, otherwise a BGCOLOR
        // would stand in the cell beside the alignment.
        one.backColor = chrt::kWhite;
        one.Column(0).alignment = code;
        std::string cell;
        chrt::WriteHtmlRows(nullptr, one, cell, 0, chrt::kWhite, 96);
        EXPECT_EQ(cell, std::string("<TR>\n<TD WIDTH=\"0%\"") + kAlign[code] + ">v</TD>\n</TR>\n") << code;
    }
    // A grid background other than the default colours plain cells.
    DataTable grey = tableOf({{"v"}});
    grey.backColor = 0x808080;
    std::string cell;
    // A single column of 1200 twips is 80 pixels at 96 per inch, so it takes the full 100% of the
    // width given.
    chrt::WriteHtmlRows(nullptr, grey, cell, 80, chrt::kWhite, 96);
    EXPECT_EQ(cell, "<TR>\n<TD WIDTH=\"100%\" BGCOLOR=\"#808080\">v</TD>\n</TR>\n");
}

TEST(ChartDataWriters, HtmlPageHasItsHeadAWhiteTableOfTheColumnsWidthAndTheEnd)
{
    DataTable t = tableOf({{"ｲﾝﾃﾞｯｸｽ", " A"}, {"1", "2"}});
    t.fixedRows = t.fixedColumns = 1;
    t.gridColor = 0x0000FF;
    t.fontName = "Arial";
    chrt::ChartDataPage page;
    page.appCaption = "Vistrel Prime";
    page.title = "Size <mm> & Area";
    // At 120 pixels per inch a column of 1200 twips is 1200 * 120 / 1440 = 100 pixels, so two
    // columns give the WIDTH=200 expected in the head.
    page.pixelsPerInch = 120;
    std::string out;
    ASSERT_TRUE(chrt::ChartDataText(nullptr, t, nullptr, 3, page, out));
    const std::string head
        = "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=utf-8\">\n"
          "<META NAME=\"Generator\" CONTENT=\"Vistrel Prime Data table\">\n<TITLE>Size &lt;mm&gt; &amp; Area</TITLE>\n"
          "</HEAD>\n<BODY>\n\n<H1>Size &lt;mm&gt; &amp; Area</H1><FONT FACE=\"Arial\" SIZE=1>\n"
          "<TABLE BORDER CELLSPACING=0 CELLPADDING=2 VALIGN=CENTER BGCOLOR=\"#ffffff\" BORDERCOLOR=\"#ff0000\" "
          "WIDTH=200>\n<TR>\n";
    EXPECT_EQ(out.substr(0, head.size()), head);
    const std::string tail = "</TR>\n</TABLE>\n\n</BODY>\n</HTML>\n\n";
    // Needed before the substr below: with a shorter output the unsigned subtraction would wrap
    // and substr would throw instead of failing the test.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // The grid's own background is back after the page.
    EXPECT_EQ(t.backColor, chrt::kSystemColour | COLOR_WINDOW);
    // A data cell on the white table takes no colour of its own.
    EXPECT_NE(out.find("<TD WIDTH=\"50%\">2</TD>"), std::string::npos) << out;
    // The types with a text run from 1 to 3, so 4 is refused with false.
    EXPECT_FALSE(chrt::ChartDataText(nullptr, t, nullptr, 4, page, out));
}

TEST(ChartDataWriters, HtmlFileReadBackByPythonsHtmlParserGivesTheVisibleCells)
{
    DataTable t = tableOf({{"ｲﾝﾃﾞｯｸｽ", " a<b>&c", "h"}, {"1", "", "h"}, {"2", "3,4 & 5", "h"}});
    t.fixedRows = t.fixedColumns = 1;
    t.Column(2).hidden = true;
    std::string out;
    ASSERT_TRUE(chrt::ChartDataText(nullptr, t, nullptr, 3, {}, out));
    const std::string path = batch_run::dataFolder() + "oracle.htm";
    batch_run::writeText(path, out);
    int status = 0;
    const std::string read
        = batch_run::capture("python3 '" VTCHRT_ORACLE_DIR "/read_html.py' '" + path + "' 2>&1", status);
    if (status != 0)
        GTEST_SKIP() << "no python3 here: " << read;
    // The literal is split after the last \x1f because a hexadecimal escape takes in every
    // hexadecimal digit that follows, and the "3" of "3,4" would become part of it. The empty
    // cell, written as a non-breaking space, is expected back as empty.
    EXPECT_EQ(read,
        "ｲﾝﾃﾞｯｸｽ\x1f a<b>&c\n1\x1f\n2\x1f"
        "3,4 & 5\n");
}

// ---- The chart's tables ----

class ChartDataTables : public chrttest::ChartInProgram {
protected:
    void SetUp() override
    {
        // The base class has to come first, since the registry access below needs its frame.
        ChartInProgram::SetUp();
        // The save dialog's remembered folder and type as a new user has them
        // (other tests save too).
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            HKEY section = nullptr;
            if (RegOpenKeyEx(root, "FilePreferences", 0, KEY_ALL_ACCESS, &section) == ERROR_SUCCESS) {
                // The results are ignored on purpose: on a first run the values are not there to
                // delete, and that is the wanted state anyway.
                RegDeleteValue(section, "LastChartDataPath");
                RegDeleteValue(section, "LastChartFileType");
                RegCloseKey(section);
            }
            CloseRootKey(root);
        }
        // Handles 0, 1 and 2. The lengths 3, 2 and 3 let a test pair series of equal and unequal
        // length, and the 5 makes A report that its first five points are gone.
        fakeSeries = {{"A", {1.5, 2, 0.25}, 5}, {"B", {3, 4}, 0}, {"Lab", {7, 8, 9}, 0}};
    }
    void TearDown() override
    {
        // The responders capture locals of the test body by reference. Those are gone by now, so
        // the responder must not be called any more.
        vtsys::harness::setFileDialogResponder(nullptr);
        // Charts go while the program set up by the base class still stands, hence before its
        // TearDown. The check covers a SetUp that did not get as far as a task.
        if (task)
            task->PurgeCharts(true);
        ChartInProgram::TearDown();
    }
    // Makes a chart of the given type that reads from FakeSource. The result is null when the
    // chart could not be made, so each test checks it before use.
    chrt::DChart2D* chart(int type)
    {
        chrt::DChart2D* c = make2D("Chart data", type);
        if (c)
            c->BindSource(FakeSource);
        return c;
    }
    static ChartSeriesRef ref(int handle) { return {handle, -1, -1}; }
};

TEST_F(ChartDataTables, HistogramRowsAreTheBinsEdgesAndCountsOfEachSeries)
{
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_HIST);
    ASSERT_NE(c, nullptr);
    struct Case {
        const char* name;
        double xMin, xMax;
        int bins;
        std::vector<std::vector<std::vector<int>>> binAll;
        Rows rows;
    };
    // binAll is indexed by series and then bin, and holds the points that fell into the bin; a
    // count is the length of that list. In the first case the bins are (10 - 0) / 4 = 2.5 wide,
    // and A's second bin, {1, 2}, gives the count 2 in the row from 2.5 to 5.
    const std::vector<Case> cases = {
        {"FourBinsOverZeroToTen", 0, 10, 4, {{{0}, {1, 2}, {}, {}}, {{}, {}, {0}, {1}}},
            {{"Bin #", "From...", "...To", " A", " B"}, {"1", "0", "2.5", " 1", " 0"}, {"2", "2.5", "5", " 2", " 0"},
                {"3", "5", "7.5", " 0", " 1"}, {"4", "7.5", "10", " 0", " 1"}}},
        // No width: 0.1; no bins: one.
        {"EmptyRangeAndNoBins", 3, 3, 0, {{{0, 1, 2}}, {{0, 1}}},
            {{"Bin #", "From...", "...To", " A", " B"}, {"1", "3", "3.1", " 3", " 2"}}},
        {"NoBins", 0, 10, 4, {}, {{"Bin #", "From...", "...To", " A", " B"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // One chart serves all cases, so every setting is assigned anew for each; one left out
        // would carry over from the case before.
        c->effX = {ref(0), ref(1)};
        c->rangeSettings.xMin = k.xMin;
        c->rangeSettings.xMax = k.xMax;
        c->bins = k.bins;
        c->binAll = k.binAll;
        ASSERT_TRUE(c->BuildDataTable());
        const DataTable& t = chrt::ChartDataTable(*c);
        EXPECT_EQ(cellsOf(t), k.rows);
        EXPECT_EQ(t.fixedRows, 1);
        EXPECT_EQ(t.fixedColumns, 1);
    }
    // The table lives in a grid of the chart window that is never shown.
    ASSERT_NE(c->dataGrid, nullptr);
    EXPECT_TRUE(IsChild(c->hwnd(), c->dataGrid));
    EXPECT_FALSE(IsWindowVisible(c->dataGrid));
}

TEST_F(ChartDataTables, GraphRowsAreNumberedFromTheFirstPointOrLabelledAndHoldEachSeriesValues)
{
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_GRAPH);
    ASSERT_NE(c, nullptr);
    struct Case {
        const char* name;
        int label;
        std::vector<ChartSeriesRef> effX;
        Rows rows;
        int fixedColumns;
    };
    // The label -2 stands for no labels, and other values index labelRefs. B has no third value,
    // so its cell there holds a single space. Labels add a second fixed column beside the index.
    const std::vector<Case> cases = {
        // The source dropped its first 5 points: the rows start at 6.
        {"NoLabels", -2, {ref(0), ref(1)},
            {{"ｲﾝﾃﾞｯｸｽ", " A", " B"}, {"6", " 1.5", " 3"}, {"7", " 2", " 4"}, {"8", " " + quarter(), " "}}, 1},
        // The longest series is the one the labels are read along.
        {"Labels", 0, {ref(1), ref(0)},
            {{"ｲﾝﾃﾞｯｸｽ", "ﾗﾍﾞﾙX軸", " B", " A"}, {"1", "L0/2", " 3", " 1.5"}, {"2", "L1/2", " 4", " 2"},
                {"3", "L2/2", " ", " " + quarter()}},
            2},
        {"NoSuchLabelMeasurement", 1, {ref(0)}, {}, 0},
        {"NoSeries", -2, {}, {}, 0},
        {"NoValues", -2, {ref(7)}, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c->effX = k.effX;
        // There is one label series, so 0 is a valid choice and 1 is not. The latter must give an
        // empty table with no fixed columns, even though the case before it filled the same grid.
        c->labelRefs = {ref(2)};
        c->measChoice2 = k.label;
        ASSERT_TRUE(c->BuildDataTable());
        const DataTable& t = chrt::ChartDataTable(*c);
        EXPECT_EQ(cellsOf(t), k.rows);
        EXPECT_EQ(t.fixedColumns, k.fixedColumns);
    }
}

TEST_F(ChartDataTables, ScatterRowsHoldThePairsUpToTheLongestShorterSeries)
{
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_SCAT);
    ASSERT_NE(c, nullptr);
    struct Case {
        const char* name;
        std::vector<ChartSeriesRef> x, y;
        Rows rows;
    };
    // Each pair ends with its shorter series and the table with the longest pair. A with B gives
    // two rows and A with Lab three, so there are three rows. In the third, the first pair still
    // shows A's 0.25 and leaves B's cell empty.
    const std::vector<Case> cases = {
        {"OnePair", {ref(0)}, {ref(1)}, {{"ｲﾝﾃﾞｯｸｽ", " A", " B"}, {"1", "1.5", "3"}, {"2", "2", "4"}}},
        {"TwoPairs", {ref(0), ref(0)}, {ref(1), ref(2)},
            {{"ｲﾝﾃﾞｯｸｽ", " A", " B", " A", " Lab"}, {"1", "1.5", "3", "1.5", "7"}, {"2", "2", "4", "2", "8"},
                {"3", quarter(), "", quarter(), "9"}}},
        {"NoY", {ref(0)}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c->effX = k.x;
        c->effY = k.y;
        ASSERT_TRUE(c->BuildDataTable());
        EXPECT_EQ(cellsOf(chrt::ChartDataTable(*c)), k.rows);
    }
}

// ---- Saving and exporting ----

TEST_F(ChartDataTables, TheSaveDialogChoosesFileAndTypeWhichAreRememberedAndRecordedOnceWritten)
{
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_GRAPH);
    ASSERT_NE(c, nullptr);
    c->effX = {ref(1)};
    c->measChoice2 = -2;
    const std::string folder = batch_run::freshFolder("chartsave");
    const std::string path = folder + "/values.csv";
    std::vector<vtsys::harness::ShownFileDialog> shown;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        shown.push_back(d);
        d.chooseType(2);
        return std::vector<std::string> {path};
    });
    // Drops what making the chart recorded, so the later comparison sees the save alone.
    recordedChartStatements();
    // An empty name and type -1 leave both choices to the dialog.
    EXPECT_TRUE(c->SaveChartData("", -1));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].title, "Save chart data");
    EXPECT_EQ(shown[0].filter,
        (std::vector<std::string> {"Tab-delimited Files (*.txt)", "*.txt", "Comma-delimited Files (*.csv)", "*.csv",
            "HTML Documents (*.htm)", "*.htm"}));
    // The first filter, tab-delimited, is offered because SetUp removed the remembered type.
    EXPECT_EQ(shown[0].filterIndex, 1u);
    EXPECT_EQ(shown[0].defaultExtension, "txt");
    EXPECT_TRUE(shown[0].flags & OFN_OVERWRITEPROMPT);
    // The space after each comma belongs to the cells: graph headers and values begin with one, as
    // in " B" and " 3".
    EXPECT_EQ(fileText(path), "ｲﾝﾃﾞｯｸｽ, B\n1, 3\n2, 4\n");
    EXPECT_EQ(recordedChartStatements(),
        std::vector<std::string> {
            "VtChrt2DSetStr(" + std::to_string(c->chartId) + ",CHRT_EXPORT_DATA,CHRT_FILE_CSV,\"" + path + "\")"});
    // The next save starts in that folder with that type.
    shown.clear();
    // An empty list of files is how the responder plays a user who cancels.
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        shown.push_back(d);
        return std::vector<std::string> {};
    });
    EXPECT_FALSE(c->SaveChartData("", -1));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].filterIndex, 2u);
    EXPECT_EQ(shown[0].initialDir, folder);
    // A cancelled dialog writes and records nothing.
    EXPECT_EQ(recordedChartStatements(), std::vector<std::string> {});
    EXPECT_EQ(fileText(path), "ｲﾝﾃﾞｯｸｽ, B\n1, 3\n2, 4\n");
}

TEST_F(ChartDataTables, AFailedWriteShowsTheSaveErrorKeepsTheOldFileAndRecordsNothing)
{
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_GRAPH);
    ASSERT_NE(c, nullptr);
    c->effX = {ref(0)};
    c->measChoice2 = -2;
    // Type 3 into a folder that is not there.
    const std::string missing = batch_run::dataFolder() + "no-such-folder/table.htm";
    vtsys::harness::clearShownMessageBoxes();
    // With a name given no dialog is involved. The call answers true although nothing was written,
    // unlike a cancelled dialog, so the failure has to be checked through the message box.
    EXPECT_TRUE(c->SaveChartData(missing, 3));
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "ﾌｧｲﾙを開けません\n" + missing);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, "保存ｴﾗｰ");

    // Chosen in the dialog, written to a disk that is full or read-only.
    SmallDisk full("chart-full", "64k"), readOnly("chart-ro", "64k");
    if (!full.mounted() || !readOnly.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    for (SmallDisk* disk : {&full, &readOnly}) {
        const std::string path = disk->dir() + "/old.txt";
        // The old file must exist before the disk is filled or made read-only, because it could
        // not be written afterwards.
        batch_run::writeText(path, "old contents\n");
        if (disk == &full)
            disk->fill();
        else
            ASSERT_TRUE(disk->readOnly());
        // 20000 rows come to far more than the 64k the disk can hold, so the new text could not
        // fit even if some space were released on the way.
        fakeSeries[0].values.assign(20000, 123456.789);
        vtsys::harness::setFileDialogResponder(
            [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {path}; });
        // Cleared in every round, as exactly one box is expected per disk.
        vtsys::harness::clearShownMessageBoxes();
        recordedChartStatements();
        // The empty name brings up the dialog, whose responder names the old file. Calling this
        // function instead of SaveChartData shows the outcome itself, Failed.
        const chrt::SaveResult r = chrt::SaveChartDataFile(*c, "", 1);
        EXPECT_EQ(r.outcome, chrt::SaveResult::Failed) << disk->dir();
        // The old contents must survive, so a save may not empty or cut the target before the new
        // text is known to be written.
        EXPECT_EQ(fileText(path), "old contents\n") << disk->dir();
        EXPECT_EQ(recordedChartStatements(), std::vector<std::string> {}) << disk->dir();
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "ﾌｧｲﾙを開けません\n" + path);
    }
}

TEST_F(ChartDataTables, TheExportPutsTheTabTextOnTheClipboardAndIsRecorded)
{
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_SCAT);
    ASSERT_NE(c, nullptr);
    c->effX = {ref(0)};
    c->effY = {ref(1)};
    recordedChartStatements();
    c->ExportChartData();
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_TEXT);
    std::string text;
    // Without clipboard text the string stays empty and the comparison below fails with a message,
    // where locking a null handle would crash the test. The text is copied before the unlock and
    // before the clipboard is closed, as the handle belongs to the clipboard.
    if (h) {
        text = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    EXPECT_EQ(text, "ｲﾝﾃﾞｯｸｽ\t A\t B\n1\t1.5\t3\n2\t2\t4\n");
    EXPECT_EQ(recordedChartStatements(),
        std::vector<std::string> {
            "VtChrt2DSetStr(" + std::to_string(c->chartId) + ",CHRT_EXPORT_DATA,CHRT_EXPORT,\"\")"});
}

// ---- VtChrt2DSetStr(CHRT_EXPORT_DATA) from macros ----

const std::string kPrelude = " Dim id As Long, r As Long, d(0 To 2) As Double\r\n";
// A histogram: its table has a header row whatever it holds.
const std::string kMade = " id = VtChrt2DCreate(\"T\", CHRT_TYPE_HIST)\r\n"
                          " r = VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, 1)\r\n"
                          " d(0) = 1.5: d(1) = 2: d(2) = 3: r = VtChrt2DSetArr(id, CHRT_DOUBLE, 0, 3, d(0))\r\n";

TEST(ChartDataCommands, ExportDataWithGoodTooSmallAndWrongArguments)
{
    // A fresh folder matters for the checks at the end: files left by an earlier run could pass
    // for ones made now, or make the files that must not exist appear.
    const std::string folder = batch_run::freshFolder("chartexport");
    // Builds one macro line that shows the label and the answer of the call, so "t 0" is a tab
    // save that worked and "e -7" a refused one. It uses the id that kMade assigns.
    auto set = [](const std::string& label, const std::string& type, const std::string& file) {
        return " Show \"" + label + "\", VtChrt2DSetStr(id, CHRT_EXPORT_DATA, " + type + ", \"" + file + "\")\r\n";
    };
    // The save error, on the error output headless.
    const std::string missingError = "保存ｴﾗｰ: ﾌｧｲﾙを開けません\n" + folder + "/none/c.htm";
    const std::vector<macro_cases::Case> cases = {
        {"ExportAndSaveEachType",
            kMade + set("x", "CHRT_EXPORT", "") + set("t", "CHRT_FILE_TAB", folder + "/a.txt")
                + set("c", "CHRT_FILE_CSV", folder + "/a.csv") + set("h", "CHRT_FILE_HTML", folder + "/a.htm"),
            0, "x 0\nt 0\nc 0\nh 0\n", ""},
        {"TypeBelowAndAbove", kMade + set("e", "-1", folder + "/b.txt") + set("e", "4", folder + "/b.txt"), 0,
            "e -7\ne -7\n", "CHRT_EXPORT, CHRT_FILE_TAB, CHRT_FILE_CSV or CHRT_FILE_HTML (0-3)"},
        {"NoNameHeadless", kMade + set("e", "CHRT_FILE_CSV", ""), 0, "e -7\n", "no file is named"},
        {"MissingFolder", kMade + set("e", "CHRT_FILE_HTML", folder + "/none/c.htm"), 0, "e -7\n",
            missingError.c_str()},
        {"NoSuchChart",
            kMade + " Show \"e\", VtChrt2DSetStr(id + 1, CHRT_EXPORT_DATA, CHRT_FILE_TAB, \"" + folder
                + "/d.txt\")\r\n",
            0, "e -7\n", ""},
    };
    macro_cases::expectCases(cases, macro_cases::kShowHelpers, kPrelude);
    for (const char* made : {"/a.txt", "/a.csv", "/a.htm"})
        EXPECT_FALSE(fileText(folder + made).empty()) << made;
    // Asks whether the file exists rather than reading it, since fileText would give an empty
    // string for an empty file as well. A refused type or an unknown chart must not even create
    // one.
    for (const char* notMade : {"/b.txt", "/d.txt"})
        EXPECT_NE(access((folder + notMade).c_str(), F_OK), 0) << notMade;
}

TEST(ChartDataCommands, ASaveToAFullOrReadOnlyDiskAnswersMinus7AndKeepsTheOldFile)
{
    // Both disks live until the test ends and are unmounted by their destructors, also when the
    // skip below is taken with just one of them mounted.
    SmallDisk full("chart-macro-full", "64k"), readOnly("chart-macro-ro", "64k");
    if (!full.mounted() || !readOnly.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    for (SmallDisk* disk : {&full, &readOnly}) {
        const std::string path = disk->dir() + "/old.csv";
        batch_run::writeText(path, "old contents\n");
        if (disk == &full)
            disk->fill();
        else
            ASSERT_TRUE(disk->readOnly());
        // A histogram's table has its header row whatever it holds.
        const std::string lines = " id = VtChrt2DCreate(\"T\", CHRT_TYPE_HIST)\r\n"
                                  " r = VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, 1)\r\n"
                                  " Show \"e\", VtChrt2DSetStr(id, CHRT_EXPORT_DATA, CHRT_FILE_CSV, \""
            + path + "\")\r\n";
        // The chart has no data, so the text is just the short header row. Even that must fail on
        // either disk, with -7 as the answer and the old file left as it was.
        macro_cases::expectCase(
            {"FullOrReadOnly", lines, 0, "e -7\n", "cannot write"}, macro_cases::kShowHelpers, kPrelude);
        EXPECT_EQ(fileText(path), "old contents\n");
    }
}

} // namespace
} // namespace datatabletest
