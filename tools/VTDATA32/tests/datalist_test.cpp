// The data list and statistics pages in the program on the offscreen
// platform: the row titles and the corner caption for every choice of row
// title parts, the sort by a column title's clicks (by number, and by text
// when row 0 holds a text), a row's click selecting its object in the
// source tool and marking the row, the red of values the source marked,
// the statistics grid's cells and titles, and a list of a million rows
// drawn page by page.
//
// The grids are asked through the collector's own grid callbacks, as the
// grid asks them while it draws, prints or writes.
#include "collector_fixture.h"
#include "ksgrid_grid.h"
#include "vtrpt32.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace collectortest {
namespace datalisttest {

// The block colours, the newest block's first (0x00BBGGRR).
constexpr int32_t kColours[12] = {0x0000C4, 0x00C400, 0xC40000, 0xC400C4, 0x00C4C4, 0xC4C400, 0x000062, 0x006200,
    0x620000, 0x620062, 0x006262, 0x626200};
constexpr int kGridId = 1000;
constexpr int kSetRowTitles = 14; // DC_LEFTCOL

struct ObjectRef {
    int32_t image;
    int32_t row;
};

std::vector<std::vector<ObjectRef>>& selections()
{
    static std::vector<std::vector<ObjectRef>> s;
    return s;
}

LONG selectingHandler(LONG type, DataCollectorRequest* r)
{
    if (type == DataCollectorSelectObjects) {
        const auto* refs = static_cast<const ObjectRef*>(r->data);
        selections().emplace_back(refs, refs + r->rows);
    }
    return FakeSource::handler(type, r);
}

BOOL CALLBACK findGrid(HWND child, LPARAM found)
{
    if (GetDlgCtrlID(child) == kGridId && IsWindowVisible(GetParent(child))) {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

class DataListTest : public CollectorInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CollectorInProgram::SetUp());
        list = tool<GridCallback>("Page1GridCallBack");
        stats = tool<GridCallback>("Page2GridCallBack");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(stats, nullptr);
        selections().clear();
    }
    void TearDown() override
    {
        VtDcSet(kSetRowTitles, 3);
        VtDcSet(12, 0);
        VtDcShow(0);
        CollectorInProgram::TearDown();
    }

    // The window shown on page `page` (1 the data list, 2 the statistics):
    // that page's grid.
    HWND showPage(int page)
    {
        const auto start = tool<InterfaceFunctionProc>("InterfaceFunction");
        EXPECT_EQ(start(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
        EXPECT_EQ(VtDcShow(page), 0);
        HWND window = FindWindow(nullptr, "Data Collector");
        HWND grid = nullptr;
        if (window)
            EnumChildWindows(window, &findGrid, reinterpret_cast<LPARAM>(&grid));
        return grid;
    }

    static GridRequest request(int code, int row, int column)
    {
        GridRequest r {};
        r.code = code;
        r.row = row;
        r.column = column;
        r.background = -1;
        r.textColor = -1;
        return r;
    }
    GridRequest ask(GridCallback to, int code, int row, int column) const
    {
        GridRequest r = request(code, row, column);
        to(kGridId, &r);
        return r;
    }
    std::string cell(int row, int column) const { return ask(list, GRQ_CELL, row, column).text; }
    std::string rowTitle(int row) const { return ask(list, GRQ_ROW_TITLE, row, -1).text; }
    int symbol(int column) const { return ask(list, GRQ_COLUMN_TITLE, -1, column).symbol; }
    void clickColumn(int column) const
    {
        GridRequest r = request(GRQ_COLUMN_SELECTION, -1, column);
        r.state = GRID_STATE_SELECTED;
        list(kGridId, &r);
    }
    // The cells of `column` in display order.
    std::vector<std::string> shown(int rows, int column) const
    {
        std::vector<std::string> out;
        for (int d = 0; d < rows; ++d)
            out.push_back(cell(d, column));
        return out;
    }

    // One block of `rows` rows from the fake source's measurement A.
    void collect(int rows, int16_t status = ValueValid)
    {
        FakeSource::the().shape = [rows, status](int32_t) {
            Shape s;
            s.rows = static_cast<uint16_t>(rows);
            s.status = status;
            return s;
        };
        ASSERT_EQ(VtDcUpdate(0), 0);
    }
    void selectA(DataCollectorHandlerProc h = &FakeSource::handler)
    {
        registerFake({descriptor(1, "A", "Alpha")}, h);
        ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    }

    // The grid's whole text as it writes it (tab-separated, unpadded).
    static std::vector<std::string> lines(HWND grid)
    {
        std::vector<std::string> out;
        HGLOBAL text = GridToHandle(grid, GRID_SAVE_NO_PADDING);
        if (!text)
            return out;
        std::istringstream in(static_cast<const char*>(GlobalLock(text)));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
        }
        GlobalUnlock(text);
        GlobalFree(text);
        return out;
    }

    GridCallback list = nullptr;
    GridCallback stats = nullptr;
};

TEST_F(DataListTest, RowTitlesAndTheCaptionFollowTheChosenParts)
{
    ASSERT_NO_FATAL_FAILURE(selectA());
    // Blocks of 3, 3, 4 and 5 rows: the fourth block starts at row 10.
    for (int rows : {3, 3, 4, 5})
        ASSERT_NO_FATAL_FAILURE(collect(rows));
    HWND grid = showPage(1);
    ASSERT_NE(grid, nullptr);
    struct Case {
        int parts;
        const char* row12;
        const char* row0;
        const char* caption;
    };
    for (const Case& c : {
             Case {7, "   13:  4:  3", "    1:  1:  1", "行:ﾌﾞﾛｯｸ:ｻﾌﾞ行"},
             Case {0, "", "", ""},
             Case {1, "   13", "    1", "行"},
             Case {2, "  4", "  1", "ﾌﾞﾛｯｸ"},
             Case {4, "  3", "  1", "ｻﾌﾞ行"},
             Case {5, "   13:  3", "    1:  1", "行:ｻﾌﾞ行"},
             Case {6, "  4:  3", "  1:  1", "ﾌﾞﾛｯｸ:ｻﾌﾞ行"},
         }) {
        SCOPED_TRACE(c.parts);
        ASSERT_EQ(VtDcSet(kSetRowTitles, c.parts), 0);
        // A deletion refreshes the grids as a collection does.
        ASSERT_NO_FATAL_FAILURE(collect(1));
        ASSERT_EQ(VtDcUpdate(2), 0); // DC_RESETLAST
        EXPECT_EQ(rowTitle(12), c.row12);
        EXPECT_EQ(rowTitle(0), c.row0);
        const GridRequest r = ask(list, GRQ_ROW_TITLE, 12, -1);
        EXPECT_EQ(r.row, 12) << "the table row written back";
        EXPECT_EQ(r.background, kColours[0]) << "the newest block's colour";
        EXPECT_EQ(ask(list, GRQ_ROW_TITLE, 0, -1).background, kColours[3]);
        const std::vector<std::string> text = lines(grid);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text[0].substr(0, text[0].find('\t')), c.caption);
    }
    // Outside the table: no title, no text.
    EXPECT_EQ(rowTitle(15), "");
    EXPECT_EQ(rowTitle(-1), "");
    EXPECT_EQ(cell(15, 0), "");
    EXPECT_EQ(cell(0, 5), "");
    // The first row the auto-save log writes: the last block's first.
    EXPECT_EQ(ask(list, GRQ_FIRST_SAVE_ROW, 0, 0).rowData, 10);
}

TEST_F(DataListTest, ABlankSeparatorRowHasNoTitleAndNoCells)
{
    ASSERT_NO_FATAL_FAILURE(selectA());
    ASSERT_EQ(VtDcSet(12, 1), 0); // DC_BREAK: a blank row after every block
    ASSERT_NO_FATAL_FAILURE(collect(2));
    ASSERT_NO_FATAL_FAILURE(collect(2));
    ASSERT_NE(showPage(1), nullptr);
    ASSERT_EQ(VtDcSet(kSetRowTitles, 7), 0);
    EXPECT_EQ(rowTitle(1), "    2:  1:  2");
    EXPECT_EQ(rowTitle(2), "");
    EXPECT_EQ(cell(2, 0), "");
    EXPECT_EQ(rowTitle(3), "    4:  2:  1");
    EXPECT_EQ(cell(3, 0), "1000");
    EXPECT_EQ(cell(4, 0), "1010");
}

TEST_F(DataListTest, ThreeClicksOnANumericColumnSortDescendingAscendingAndBack)
{
    const LONG id = VtDcAddCol("v");
    ASSERT_GT(id, 0);
    float values[5] = {2.5f, -1.0f, 10.0f, 0.25f, 0.0f};
    ASSERT_EQ(VtDcAddSng(id, 1, 4, values), 0);
    ASSERT_EQ(VtDcAddSng(id, 1, 1, values + 4), 0); // 0 in a second block
    ASSERT_NE(showPage(1), nullptr);
    ASSERT_EQ(VtDcSet(kSetRowTitles, 1), 0);
    using Texts = std::vector<std::string>;
    EXPECT_EQ(shown(5, 0), (Texts {"2.5", "-1", "10", ".25", "0"}));
    EXPECT_EQ(symbol(0), 0);
    clickColumn(0);
    EXPECT_EQ(shown(5, 0), (Texts {"10", "2.5", ".25", "0", "-1"}));
    EXPECT_EQ(symbol(0), 18);
    EXPECT_EQ(rowTitle(0), "    3") << "display row 0 shows table row 2";
    EXPECT_EQ(ask(list, GRQ_ROW_TITLE, 0, -1).row, 2);
    EXPECT_EQ(ask(list, GRQ_ROW_TITLE, 3, -1).background, kColours[0]) << "the colour goes with its row";
    clickColumn(0);
    EXPECT_EQ(shown(5, 0), (Texts {"-1", "0", ".25", "2.5", "10"}));
    EXPECT_EQ(symbol(0), 13);
    clickColumn(0);
    EXPECT_EQ(shown(5, 0), (Texts {"2.5", "-1", "10", ".25", "0"}));
    EXPECT_EQ(symbol(0), 0);
    // A collection forgets the sort.
    clickColumn(0);
    ASSERT_EQ(VtDcAddSng(id, 1, 1, values), 0);
    EXPECT_EQ(shown(6, 0), (Texts {"2.5", "-1", "10", ".25", "0", "2.5"}));
    EXPECT_EQ(symbol(0), 0);
}

TEST_F(DataListTest, AColumnWhoseFirstRowHoldsTextSortsEveryRowAsText)
{
    const LONG id = VtDcAddCol("t");
    ASSERT_GT(id, 0);
    float numbers[2] = {5.0f, 3.0f};
    ASSERT_EQ(VtDcAddStr(id, 1, 0, "b"), 0);
    ASSERT_EQ(VtDcAddSng(id, 1, 2, numbers), 0);
    ASSERT_EQ(VtDcAddStr(id, 1, 0, "B"), 0);
    ASSERT_EQ(VtDcAddStr(id, 1, 0, "a"), 0);
    ASSERT_NE(showPage(1), nullptr);
    using Texts = std::vector<std::string>;
    ASSERT_EQ(shown(5, 0), (Texts {"b", "5", "3", "B", "a"}));
    // Case-sensitive ("B" before "a" before "b"); the numbers count as
    // empty texts, equal texts by row in the sort's direction.
    clickColumn(0);
    EXPECT_EQ(shown(5, 0), (Texts {"b", "a", "B", "3", "5"}));
    clickColumn(0);
    EXPECT_EQ(shown(5, 0), (Texts {"5", "3", "B", "a", "b"}));
}

TEST_F(DataListTest, ClickingARowSelectsItsObjectInTheSourceAndMarksTheRow)
{
    ASSERT_NO_FATAL_FAILURE(selectA(&selectingHandler));
    const CORIMG first = openImage(4, 4, 1);
    ASSERT_NO_FATAL_FAILURE(collect(3));
    const CORIMG second = openImage(4, 4, 2);
    ASSERT_NO_FATAL_FAILURE(collect(3));
    ASSERT_NE(first, second);
    HWND grid = showPage(1);
    ASSERT_NE(grid, nullptr);
    const int32_t highlight = static_cast<int32_t>(GetSysColor(COLOR_HIGHLIGHT));

    GridRequest click = request(GRQ_ROW_SELECTION, 4, -1);
    click.state = GRID_STATE_SELECTED;
    list(kGridId, &click);
    ASSERT_EQ(selections().size(), 1u);
    ASSERT_EQ(selections()[0].size(), 1u);
    EXPECT_EQ(selections()[0][0].image, second);
    EXPECT_EQ(selections()[0][0].row, 1) << "row 4 is the second row of the second block";
    EXPECT_EQ(ask(list, GRQ_CELL, 4, 0).background, highlight);
    EXPECT_EQ(ask(list, GRQ_CELL, 4, 0).textColor, static_cast<int32_t>(GetSysColor(COLOR_HIGHLIGHTTEXT)));
    EXPECT_EQ(ask(list, GRQ_CELL, 3, 0).background, -1);
    int rows[8] = {};
    EXPECT_EQ(SendMessage(grid, GM_GETSELROWS, 8, reinterpret_cast<LPARAM>(rows)), 0) << "the grid keeps none";

    // In a sorted list the click goes to the row shown there: descending,
    // display row 0 is table row 2 (the first block's third row).
    clickColumn(0);
    click = request(GRQ_ROW_SELECTION, 0, -1);
    click.state = GRID_STATE_SELECTED;
    list(kGridId, &click);
    ASSERT_EQ(selections().size(), 2u);
    ASSERT_EQ(selections()[1].size(), 1u);
    EXPECT_EQ(selections()[1][0].image, first);
    EXPECT_EQ(selections()[1][0].row, 2);
    // A deselection (the grid's own) selects nothing.
    click.state = 0;
    list(kGridId, &click);
    EXPECT_EQ(selections().size(), 2u);
}

TEST_F(DataListTest, AValueTheSourceMarkedIsRed)
{
    ASSERT_NO_FATAL_FAILURE(selectA());
    ASSERT_NO_FATAL_FAILURE(collect(1));
    ASSERT_NO_FATAL_FAILURE(collect(1, ValueMarked));
    ASSERT_NE(showPage(1), nullptr);
    EXPECT_EQ(ask(list, GRQ_CELL, 0, 0).textColor, -1);
    const GridRequest marked = ask(list, GRQ_CELL, 1, 0);
    EXPECT_EQ(marked.textColor, 0x0000FF);
    EXPECT_STREQ(marked.text, "1000");
}

TEST_F(DataListTest, TheStatisticsGridShowsTheSevenStatisticsOfEveryColumn)
{
    const LONG id = VtDcAddCol("v");
    ASSERT_GT(id, 0);
    float values[8] = {1.0f, 2.0f, 2.0f, 2.0f, 2.5f, 2.5f, 3.5f, 4.5f};
    ASSERT_EQ(VtDcAddSng(id, 1, 3, values), 0);
    ASSERT_EQ(VtDcAddSng(id, 1, 5, values + 3), 0);
    HWND grid = showPage(2);
    ASSERT_NE(grid, nullptr);
    // numpy: min 1, max 4.5, mean 2.5, std (population) 1, sum 20.
    using Texts = std::vector<std::string>;
    Texts cells;
    for (int r = 0; r < 7; ++r)
        cells.push_back(ask(stats, GRQ_CELL, r, 0).text);
    EXPECT_EQ(cells, (Texts {"1", "4.5", "2.5", "1", "20", "8", "2"}));
    EXPECT_EQ(ask(stats, GRQ_CELL, 7, 0).text, std::string());
    EXPECT_EQ(ask(stats, GRQ_CELL, 0, 1).text, std::string());
    const std::vector<std::string> text = lines(grid);
    // The column's header (its lines, the last the name), then the seven rows.
    ASSERT_GE(text.size(), 8u) << ::testing::PrintToString(text);
    const size_t first = text.size() - 7;
    EXPECT_EQ(text[first - 1], "\tv");
    const char* titles[7] = {"最小値", "最大値", "平均", "標準偏差", "合計値", "サンプル数", "ﾃﾞｰﾀﾌﾞﾛｯｸ数"};
    for (size_t r = 0; r < 7; ++r)
        EXPECT_EQ(text[first + r], std::string(titles[r]) + "\t" + cells[r]);
}

TEST_F(DataListTest, AMillionRowsAreDrawnPageByPageFromTheTable)
{
    ASSERT_NO_FATAL_FAILURE(selectA());
    // 16 blocks of 62,500 rows: value of row r within a block 1000 + 10 r.
    for (int b = 0; b < 16; ++b)
        ASSERT_NO_FATAL_FAILURE(collect(62500));
    ASSERT_EQ(get(100, -1), 1000000) << "a million rows";
    HWND grid = showPage(1);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(VtDcSet(kSetRowTitles, 7), 0);
    // The grid's requests seen on their way to the collector.
    static GridCallback forward = nullptr;
    static std::vector<int> cellRows;
    forward = list;
    SendMessage(grid, GM_SETCALLBACK, 0, reinterpret_cast<LPARAM>(static_cast<GridCallback>([](int id, GridRequest* r) {
        if (r->code == GRQ_CELL)
            cellRows.push_back(r->row);
        forward(id, r);
    })));
    for (int row : {0, 437512, 999999}) {
        SCOPED_TRACE(row);
        cellRows.clear();
        SendMessage(grid, GM_SCROLLTOROW, static_cast<WPARAM>(row), 0);
        RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // One page asked for, the row among it, nothing of the rest.
        ASSERT_FALSE(cellRows.empty());
        EXPECT_LE(cellRows.size(), 500u);
        EXPECT_NE(std::find(cellRows.begin(), cellRows.end(), row), cellRows.end());
        for (int r : cellRows)
            EXPECT_LT(std::abs(r - row), 100) << r;
        EXPECT_EQ(cell(row, 0), std::to_string(1000 + 10 * (row % 62500)));
        char title[40];
        std::snprintf(title, sizeof title, "%5d:%3d:%3d", row + 1, row / 62500 + 1, row % 62500 + 1);
        EXPECT_EQ(rowTitle(row), title);
    }
    // Sorting a million rows by the column: descending, the largest first.
    clickColumn(0);
    EXPECT_EQ(cell(0, 0), std::to_string(1000 + 10 * 62499));
    EXPECT_EQ(cell(999999, 0), "1000");
}

TEST_F(DataListTest, TheReportObjectsAreAvailableWithTheirGridsAndGiveTheirPictures)
{
    const auto handler = tool<HGLOBAL(WINAPI*)(const RptObjRequest*, HWND)>("ReportGeneratorHandler");
    ASSERT_NE(handler, nullptr);
    auto askReport = [&](LONG kind, DWORD format, const char* name) {
        const RptObjRequest r {kind, format, name, name};
        return handler(&r, nullptr);
    };
    ASSERT_NO_FATAL_FAILURE(selectA());
    ASSERT_NO_FATAL_FAILURE(collect(3));
    struct Case {
        int page;
        const char* name;
    };
    for (const Case& c : {Case {1, "KsDataCollectorData"}, Case {2, "KsDataCollectorStats"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(showPage(c.page), nullptr);
        EXPECT_NE(askReport(RPTREQ_AVAILABLE, RPT_FORMAT_AVAILABILITY, c.name), nullptr);
        HGLOBAL picture = askReport(RPTREQ_PICTURE, CF_METAFILEPICT, c.name);
        EXPECT_NE(picture, nullptr);
        if (picture)
            GlobalFree(picture);
    }
}

} // namespace datalisttest
} // namespace collectortest
