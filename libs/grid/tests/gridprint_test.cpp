// Printing of grids and of the output window's text into PDF files (the
// printer of a machine without one), checked with the PDF tools.
#include "grid_owner.h"
#include "ksgrid32.h"
#include "vtutil/timeprint.h"

#include "../src/gridprintlayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using gridtest::GridDialog;
using gridtest::Owner;

bool prtHasTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string prtRun(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Pages of a PDF: pdfinfo's count, else the page objects in the file.
int prtPageCount(const fs::path& pdf)
{
    if (prtHasTool("pdfinfo")) {
        const std::string info = prtRun("pdfinfo '" + pdf.string() + "'");
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    std::ifstream in(pdf, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    int pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        pages += bytes.compare(at, 12, "/Type /Pages") != 0;
    return pages;
}

// The text of one page (1-based); empty without pdftotext.
std::string prtPageText(const fs::path& pdf, int page)
{
    return prtRun("pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf.string()
        + "' - 2>/dev/null");
}

// The printer's page and font metrics as the printing rules take them: the
// GUI font at its point size on the PDF printer.
struct PrtMetrics {
    int pageWidth = 0, pageHeight = 0;
    int charWidth = 0, charHeight = 0, leading = 0;
    int textLineHeight = 0; // the height of "CC"
};

PrtMetrics prtMetrics()
{
    PrtMetrics m;
    HDC dc = CreateDC(nullptr, VTSYS_PDF_PRINTER_NAME, nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    LOGFONT gui {};
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    HFONT font = CreateFont(gui.lfHeight * GetDeviceCaps(dc, LOGPIXELSY) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0,
        DEFAULT_CHARSET, 0, 0, 0, gui.lfPitchAndFamily, gui.lfFaceName);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm {};
    GetTextMetrics(dc, &tm);
    SIZE cc {};
    GetTextExtentPoint32(dc, "CC", 2, &cc);
    SelectObject(dc, old);
    DeleteObject(font);
    m.pageWidth = GetDeviceCaps(dc, HORZRES);
    m.pageHeight = GetDeviceCaps(dc, VERTRES);
    m.charWidth = tm.tmAveCharWidth;
    m.charHeight = tm.tmHeight;
    m.leading = tm.tmInternalLeading;
    m.textLineHeight = cc.cy;
    DeleteDC(dc);
    return m;
}

// Columns per page and rows per page of a grid, by the printing rules.
struct PrtPages {
    int columnsPerPage, rowsPerPage;
};

PrtPages prtExpectedPages(const PrtMetrics& m, int rowTitleWidth, int cellWidth, int titleLines)
{
    const int p0 = m.charWidth * (rowTitleWidth + 5);
    const int pc = m.charWidth * (cellWidth + 5);
    const int ph = m.leading + m.charHeight * 3 / 2;
    const int lines = m.pageHeight / ph;
    return {std::max(1, (m.pageWidth - p0) / pc), std::max(1, lines - titleLines - 2)};
}

class GridPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("VT_TEST_ROOT");
        folder = fs::path(root ? root : fs::temp_directory_path().string()) / "prints";
        fs::remove_all(folder);
        fs::create_directories(folder);
        setenv("VISTREL_PRINTER", VTSYS_PDF_PRINTER_NAME, 1);
        setenv("VISTREL_PRINT_DIR", folder.c_str(), 1);
        metrics = prtMetrics();
        ASSERT_GT(metrics.charWidth, 0);
        ASSERT_GT(metrics.charHeight, 0);
    }
    std::vector<fs::path> pdfs() const
    {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(folder))
            found.push_back(e.path());
        return found;
    }
    // The one PDF the last print wrote (removed from the folder afterwards
    // by the caller through clear()).
    fs::path onlyPdf() const
    {
        const std::vector<fs::path> found = pdfs();
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? fs::path() : found.front();
    }
    void clear()
    {
        for (const fs::path& p : pdfs())
            fs::remove(p);
    }

    fs::path folder;
    PrtMetrics metrics;
};

// A grid of numbered rows and columns whose cells hold row * 1000 + column.
struct PrtNumberGrid {
    std::vector<float> values;
    GridDesc desc {};
    PrtNumberGrid(int rows, int columns)
    {
        values.resize(static_cast<size_t>(rows) * columns);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                values[static_cast<size_t>(r) * columns + c] = static_cast<float>(r * 1000 + c);
        desc.columns = columns;
        desc.rows = rows;
        desc.cellWidth = 8;
        desc.rowTitleWidth = 6;
        desc.values = values.data();
        desc.columnFlags = GRID_TITLE_INDEX;
        desc.rowFlags = GRID_TITLE_INDEX;
    }
};

TEST_F(GridPrintTest, WideGridPrintsEveryRowBandOncePerColumnPageWithItsLabel)
{
    const PrtPages p = prtExpectedPages(metrics, 6, 8, 0);
    const int columns = 2 * p.columnsPerPage + 1; // three column pages
    const int rows = 2 * p.rowsPerPage + 3;       // three row pages
    PrtNumberGrid numbers(rows, columns);
    Owner owner;
    GridDialog grid(owner);
    ASSERT_NE(grid.create(numbers.desc), nullptr);

    EXPECT_EQ(GridPrintEx(grid.item, 0), 1);
    const fs::path pdf = onlyPdf();
    ASSERT_EQ(prtPageCount(pdf), 9);
    EXPECT_TRUE(IsWindowEnabled(grid.dialog));
    if (!prtHasTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed: the page texts are not checked";
    for (int page = 1; page <= 9; ++page) {
        const int rowPage = (page - 1) / 3, columnPage = (page - 1) % 3;
        const std::string text = prtPageText(pdf, page);
        const std::string label = std::to_string(columnPage + 1) + ":" + std::to_string(rowPage + 1);
        EXPECT_NE(text.find(label), std::string::npos) << "page " << page << ":\n" << text;
        EXPECT_NE(text.find("3:3"), std::string::npos) << "page " << page;
        // The page's first cell: its first row of its first column.
        const int firstCell = rowPage * p.rowsPerPage * 1000 + columnPage * p.columnsPerPage;
        EXPECT_NE(text.find(std::to_string(firstCell)), std::string::npos) << "page " << page << ": " << firstCell;
    }
    // The last page ends with the last row and the last column.
    const std::string last = prtPageText(pdf, 9);
    EXPECT_NE(last.find(std::to_string((rows - 1) * 1000 + columns - 1)), std::string::npos);
}

TEST_F(GridPrintTest, ColumnsOfTheirOwnWidthsPrintAsWideAsTheyShowAndHiddenOnesNot)
{
    // A screen column of k characters is digit x k + 14 pixels wide and
    // prints k + 5 characters wide: k is chosen so that two columns fit a
    // page across and three do not.
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE digits {};
    GetTextExtentPoint32(screen, "00000", 5, &digits);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    const int digit = std::max<int>(1, digits.cx / 5);
    const int room = metrics.pageWidth - metrics.charWidth * (6 + 5);
    const int k = room / 2 / metrics.charWidth - 6;
    ASSERT_GT(k, 0);
    ASSERT_LE(2 * metrics.charWidth * (k + 5), room);
    ASSERT_GT(3 * metrics.charWidth * (k + 5), room);
    const int wide = digit * k + 14;
    // Columns 1 and 4 are hidden: the printed ones are 0 2 | 3 5 | 6.
    const std::vector<int> widths = {wide, 3, wide, wide, 0, wide, wide};
    PrtNumberGrid numbers(3, 7);
    Owner owner;
    GridDialog grid(owner);
    ASSERT_NE(grid.create(numbers.desc), nullptr);
    SendMessage(grid.item, GM_SETCOLUMNWIDTHS, widths.size(), reinterpret_cast<LPARAM>(widths.data()));

    EXPECT_EQ(GridPrintEx(grid.item, 0), 1);
    const fs::path pdf = onlyPdf();
    ASSERT_EQ(prtPageCount(pdf), 3);
    if (!prtHasTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed: the page texts are not checked";
    const std::vector<std::vector<int>> printed = {{0, 2}, {3, 5}, {6}};
    for (int page = 1; page <= 3; ++page) {
        const std::string text = prtPageText(pdf, page);
        EXPECT_NE(text.find(std::to_string(page) + ":1"), std::string::npos) << text;
        EXPECT_NE(text.find("3:1"), std::string::npos) << text;
        // Row 1's cells are 1000 + the column.
        for (int column = 0; column < 7; ++column) {
            const auto& on = printed[static_cast<size_t>(page - 1)];
            const bool expected = std::find(on.begin(), on.end(), column) != on.end();
            EXPECT_EQ(text.find(std::to_string(1000 + column)) != std::string::npos, expected)
                << "page " << page << " column " << column << ":\n"
                << text;
        }
    }
}

TEST_F(GridPrintTest, RowsThatExactlyFillPagesGiveNoExtraPage)
{
    const PrtPages p = prtExpectedPages(metrics, 6, 8, 0);
    struct Case {
        int rows, pages;
    };
    const Case cases[]
        = {{0, 1}, {1, 1}, {p.rowsPerPage, 1}, {p.rowsPerPage + 1, 2}, {2 * p.rowsPerPage, 2}, {3 * p.rowsPerPage, 3}};
    for (const Case& c : cases) {
        PrtNumberGrid numbers(c.rows, 2);
        Owner owner;
        GridDialog grid(owner);
        ASSERT_NE(grid.create(numbers.desc), nullptr);
        EXPECT_EQ(GridPrintEx(grid.item, 0), 1) << c.rows << " rows";
        EXPECT_EQ(prtPageCount(onlyPdf()), c.pages) << c.rows << " rows";
        clear();
    }
}

// Headless, the printer dialog of GridPrint does not ask: it takes the
// default printer, here PDF files.
TEST_F(GridPrintTest, GridPrintHeadlessTakesTheDefaultPrinter)
{
    PrtNumberGrid numbers(3, 2);
    Owner owner;
    GridDialog grid(owner);
    ASSERT_NE(grid.create(numbers.desc), nullptr);
    EXPECT_EQ(GridPrint(grid.item), 1);
    EXPECT_EQ(prtPageCount(onlyPdf()), 1);
}

TEST_F(GridPrintTest, TallTitlesStillLeaveRowsOnEveryPage)
{
    // 34 title lines, the most a 67-character title holds.
    std::string tall = "t0";
    for (int i = 1; i < 34; ++i)
        tall += "\n" + std::string(1, static_cast<char>('a' + i % 26));
    tall.resize(std::min<size_t>(tall.size(), 67));
    const int titleLines = static_cast<int>(std::count(tall.begin(), tall.end(), '\n'));
    const char* titles[] = {tall.c_str(), "B"};
    PrtNumberGrid numbers(5, 2);
    numbers.desc.columnTitles = titles;
    numbers.desc.columnFlags = 0;
    Owner owner;
    GridDialog grid(owner);
    ASSERT_NE(grid.create(numbers.desc), nullptr);

    const PrtPages p = prtExpectedPages(metrics, 6, 8, titleLines);
    EXPECT_EQ(GridPrintEx(grid.item, 0), 1);
    const fs::path pdf = onlyPdf();
    const int pages = (5 + p.rowsPerPage - 1) / p.rowsPerPage;
    EXPECT_EQ(prtPageCount(pdf), pages);
    if (prtHasTool("pdftotext")) {
        std::string all;
        for (int page = 1; page <= pages; ++page)
            all += prtPageText(pdf, page);
        for (int r = 0; r < 5; ++r)
            EXPECT_NE(all.find(std::to_string(r * 1000 + 1)), std::string::npos) << "row " << r;
    }
}

TEST(GridPrintLayout, PagesAcrossAndDown)
{
    struct Case {
        int width, height, titleLines, columns, rows;
        int columnsPerPage, columnPages, rowsPerPage, rowPages;
    };
    // Row titles and columns 100 wide, lines 100 high.
    const Case cases[] = {
        {1000, 1000, 0, 3, 16, 3, 1, 8, 2}, // 10 lines: label, title, 8 rows
        {1000, 1000, 0, 3, 17, 3, 1, 8, 3}, // one row more: one page more
        {1000, 1000, 0, 3, 0, 3, 1, 8, 1},  // no rows: a page of titles
        {1000, 1000, 0, 20, 8, 9, 3, 8, 1}, // 9 columns across, the last page 2
        {1000, 1000, 0, 18, 8, 9, 2, 8, 1}, // 18 columns: exactly two pages
        {1000, 500, 10, 3, 4, 3, 1, 1, 4},  // titles taller than the page: a row each
        {1000, 1000, 8, 3, 4, 3, 1, 1, 4},  // titles fill the page exactly
        {150, 1000, 0, 3, 4, 1, 3, 8, 1},   // narrower than a column: one each
    };
    for (const Case& c : cases) {
        const ksgrid::PrintLayout p
            = ksgrid::printLayout(c.width, c.height, 100, 100, 100, c.columns, c.rows, c.titleLines);
        EXPECT_EQ(p.columnsPerPage, c.columnsPerPage) << c.width << "x" << c.height << " " << c.columns << " columns";
        EXPECT_EQ(p.columnPages, c.columnPages) << c.columns << " columns";
        EXPECT_EQ(p.rowsPerPage, c.rowsPerPage) << c.height << " high, " << c.titleLines << " title lines";
        EXPECT_EQ(p.rowPages, c.rowPages) << c.rows << " rows";
    }
}

// Cancelling from the printing dialog stops the job: nothing is left in the
// print folder and the grid's dialog works again.
TEST(GridPrintLayout, ColumnsOfTheirOwnWidthsFillPagesAcrossInOrder)
{
    using Pages = std::vector<std::vector<int>>;
    struct Case {
        std::vector<int> widths;
        int room;
        Pages pages;
    };
    const Case cases[] = {
        {{}, 100, {{}}},
        {{0, 0}, 100, {{}}},
        {{50, 50, 50}, 100, {{0, 1}, {2}}},
        {{40, 0, 60, 1}, 100, {{0, 2}, {3}}},
        {{250, 10, 10}, 100, {{0}, {1, 2}}}, // too wide for a page: a page of its own
        {{30, 30, 30}, 0, {{0}, {1}, {2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ksgrid::columnPagesByWidth(c.widths, c.room), c.pages) << c.widths.size() << " " << c.room;
}

TEST_F(GridPrintTest, CancelFromThePrintingDialogStopsTheJob)
{
    Owner owner;
    int cells = 0;
    owner.answer = [&cells](GridRequest& r) {
        if (r.code != GRQ_CELL)
            return;
        gridtest::setText(r, "c" + std::to_string(r.row));
        if (++cells == 5) {
            HWND printing = FindWindow(nullptr, "印刷");
            ASSERT_NE(printing, nullptr);
            SendMessage(printing, WM_COMMAND, IDCANCEL, 0);
        }
    };
    GridDialog grid(owner);
    GridDesc d = gridtest::gridOf(3, 400, 8, 4);
    d.rowFlags = GRID_TITLE_INDEX;
    d.columnFlags = GRID_TITLE_INDEX;
    ASSERT_NE(grid.create(d), nullptr);
    EXPECT_EQ(GridPrintEx(grid.item, 0), -1);
    EXPECT_TRUE(pdfs().empty());
    EXPECT_TRUE(IsWindowEnabled(grid.dialog));
    EXPECT_EQ(FindWindow(nullptr, "印刷"), nullptr);
    EXPECT_LT(cells, 400 * 3);

    // The cancel is over with the job: the utility library's text printing,
    // whose abort procedure has the same name, prints next.
    const fs::path text = folder.parent_path() / "after-cancel.txt";
    std::ofstream(text) << "printed after a cancel\n";
    PrintTextFile(nullptr, text.c_str(), "after cancel", nullptr);
    EXPECT_EQ(pdfs().size(), 1u);
}

// Shows the printing dialog for a person to look at (VT_SHOW_PRINT set to
// seconds, on a display with VISTREL_BACKEND=screen): the print waits in
// the owner's answer to its first cell while the dialog is up.
TEST_F(GridPrintTest, ShowPrintingDialogForALook)
{
    const char* seconds = std::getenv("VT_SHOW_PRINT");
    if (!seconds)
        GTEST_SKIP() << "set VT_SHOW_PRINT to show the printing dialog";
    Owner owner;
    bool shown = false;
    owner.answer = [&shown, seconds](GridRequest& r) {
        if (r.code != GRQ_CELL || shown || !FindWindow(nullptr, "印刷"))
            return; // not yet printing
        shown = true;
        gridtest::runMessagesFor(static_cast<DWORD>(std::atoi(seconds) * 1000));
    };
    GridDialog grid(owner);
    GridDesc d = gridtest::gridOf(2, 3, 8, 4);
    ASSERT_NE(grid.create(d), nullptr);
    EXPECT_EQ(GridPrintEx(grid.item, 0), 1);
    EXPECT_TRUE(shown);
}

TEST_F(GridPrintTest, NoGridPrintsNothing)
{
    HWND plain = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GridPrintEx(plain, 0), 0);
    EXPECT_EQ(GridPrint(nullptr), 0);
    EXPECT_TRUE(pdfs().empty());
    DestroyWindow(plain);
}

class OutputPrintTest : public GridPrintTest {
protected:
    void SetUp() override
    {
        GridPrintTest::SetUp();
        static const VtDlgTemplate outputTemplate
            = {nullptr, 1997, "Output", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, nullptr, 0, "MS Sans Serif", 8};
        dialog = CreateDialogIndirectParam(nullptr, &outputTemplate, nullptr, &gridtest::ownerDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        control = OutputCreate(dialog, 211, "");
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(control);
        DestroyWindow(dialog);
    }
    HWND dialog = nullptr;
    HWND control = nullptr;
};

TEST_F(OutputPrintTest, EmptyControlPrintsOneEmptyPage)
{
    EXPECT_EQ(OutputPrint(control), 1);
    const fs::path pdf = onlyPdf();
    EXPECT_EQ(prtPageCount(pdf), 1);
    EXPECT_TRUE(IsWindowEnabled(control));
    if (prtHasTool("pdfinfo")) {
        EXPECT_NE(prtRun("pdfinfo '" + pdf.string() + "'").find("VTWIN - Output"), std::string::npos);
    }
}

TEST_F(OutputPrintTest, LongTextRunsOverSeveralPages)
{
    ASSERT_GT(metrics.textLineHeight, 0);
    const int perPage = std::max(1, metrics.pageHeight / metrics.textLineHeight);
    const int lines = 2 * perPage + 5;
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += "line " + std::to_string(i) + "\tcolumn\r\n";
    text.pop_back();
    text.pop_back();
    OutputControl(control, OUTPUT_APPEND, 60000, text.data());
    EXPECT_EQ(OutputPrint(control), 1);
    const fs::path pdf = onlyPdf();
    EXPECT_EQ(prtPageCount(pdf), 3);
    if (prtHasTool("pdftotext")) {
        const std::string first = prtPageText(pdf, 1);
        EXPECT_NE(first.find("line 1"), std::string::npos);
        EXPECT_NE(first.find("line " + std::to_string(perPage)), std::string::npos);
        EXPECT_EQ(first.find("line " + std::to_string(perPage + 1) + " "), std::string::npos);
        EXPECT_NE(prtPageText(pdf, 3).find("line " + std::to_string(lines)), std::string::npos);
    }
    EXPECT_EQ(OutputPrint(nullptr), -1);
}

} // namespace
