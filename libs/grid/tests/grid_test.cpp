// The grid as a tool drives it: a dialog from a template with a static
// placeholder, GridCreate on it, messages to the item, mouse presses and
// releases on the panes, and an owner that records every request.
// Expected sizes come from the layout rules: digit width = width of
// "00000" / 5 and row height = its height + 4 in the GUI font; a column is
// digit x characters + 14 pixels.
#include "grid_owner.h"
#include "ksgrid_grid.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives real grids through their functions, messages and mouse input, and checks the requests,
// sizes and pixels that come back. A request arrives by WM_COMMAND at gridOwnerProc or directly at
// gridCallback; both pass it to gridRecord, which logs a GridSeen copy and then lets g_gridAnswer
// change the request. The fixture makes a new dialog for each test and resets the shared log,
// answer and counter, and make empties the log again once a grid is filled. Click positions are
// computed from the measured font and panes, so they follow whatever font is in use.
struct GridSeen {
    int code, row, column, rowData, columnData, state;
    std::string text;
    double value;
    int hasValue;
};

// Requests in the order they arrived; the tests compare this order too, for instance that an old
// cell is deselected before a new one is selected.
std::vector<GridSeen> g_gridSeen;
// Left unset, the owner changes nothing in a request.
std::function<void(GridRequest&)> g_gridAnswer;
// Counts only what came through gridCallback, which is how a test tells the two routes apart.
int g_gridCallbackCalls = 0;

// The copy is taken before the answer runs, so the log holds what the grid itself filled in and
// not the owner's reply.
void gridRecord(GridRequest& r)
{
    g_gridSeen.push_back({r.code, r.row, r.column, r.rowData, r.columnData, r.state, r.text, r.value, r.hasValue});
    if (g_gridAnswer)
        g_gridAnswer(r);
}

// The answer travels back inside the request structure, so the return value says nothing about it.
// Commands from menus and accelerators carry a zero lParam and are passed over.
INT_PTR CALLBACK gridOwnerProc(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam)
        gridRecord(*reinterpret_cast<GridRequest*>(lParam));
    return message == WM_INITDIALOG;
}

// Logs through gridRecord like the dialog does, so selections() works the same whichever way a
// request came.
void CALLBACK gridCallback(int, GridRequest* r)
{
    ++g_gridCallbackCalls;
    gridRecord(*r);
}

// Two placeholders, one below the other, so that two grids can live in one dialog.
const VtDlgItem kGridItems[] = {
    {100, "STATIC", "", WS_VISIBLE, 0, 10, 10, 300, 150},
    {101, "STATIC", "", WS_VISIBLE, 0, 10, 170, 300, 60},
};
// WS_VISIBLE matters: IsWindowVisible is true for a scroll bar only when its ancestors are visible
// as well. The 2 after kGridItems is the number of its entries and must follow it.
const VtDlgTemplate kGridDialog
    = {nullptr, 4100, "Grid", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 330, 240, kGridItems, 2, "MS Sans Serif", 8};

struct GridMetrics {
    int digit, rowHeight;
};

// A "00000" that is 35 pixels wide and 13 high gives a digit width of 7 and a row height of 17.
// The division drops the remainder, so 33 pixels give 6.
GridMetrics gridFontMetrics()
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE s {};
    GetTextExtentPoint32(dc, "00000", 5, &s);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {static_cast<int>(s.cx / 5), static_cast<int>(s.cy + 4)};
}

// The whole window including its border, in the parent's client coordinates. The rectangle is
// mapped from the screen as two points, hence the count 2.
RECT gridChildRect(HWND parent, HWND child)
{
    RECT r {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

// Grids that a test does not destroy go with the dialog in TearDown, since the items are its
// children.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a window exists; the paint test compares exact colours, which a screen of
        // fewer colours could round.
        vtsys::harness::setScreenBitDepth(32);
        g_gridSeen.clear();
        g_gridAnswer = nullptr;
        g_gridCallbackCalls = 0;
        dialog = CreateDialogIndirectParam(nullptr, &kGridDialog, nullptr, &gridOwnerProc, 0);
        // A fatal failure here keeps the test body from running with a null dialog.
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even after a failed SetUp, and one test destroys the dialog itself; in
        // both cases the handle is null here.
        if (dialog)
            DestroyWindow(dialog);
        g_gridAnswer = nullptr;
    }

    // A grid of rows x columns with row data 10, 20, ... and values r*100+c.
    HWND make(
        int rows, int columns, int cellFlags, int rowFlags, int columnFlags, bool withValues = true, int itemId = 100)
    {
        // With three columns, row 2 column 1 holds 201 and row 2 has the row data 30, so a logged
        // value or row data tells which row it belongs to.
        values.assign(static_cast<size_t>(rows) * columns, 0.0f);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                values[static_cast<size_t>(r) * columns + c] = static_cast<float>(r * 100 + c);
        rowData.clear();
        for (int r = 0; r < rows; ++r)
            rowData.push_back((r + 1) * 10);
        // Columns of 8 characters and row titles of 6: columnWidth and the expected minimum sizes
        // below count on these two numbers.
        GridDesc d = gridtest::gridOf(columns, rows, 8, 6);
        d.values = withValues ? values.data() : nullptr;
        d.cellFlags = cellFlags;
        d.rowData = rowData.data();
        d.rowFlags = rowFlags;
        d.columnFlags = columnFlags;
        // On an item that already carries a grid this refills it; several tests call make twice
        // for that.
        HWND item = GridCreate(dialog, itemId, &d);
        // Requests sent while the grid was being made are dropped, so a test starts with an empty
        // log.
        g_gridSeen.clear();
        return item;
    }
    // Ids 2, 3 and 4 are the cells, column titles and row titles, 5 and 6 the vertical and
    // horizontal scroll bars. The result is null when the item has no grid.
    static HWND pane(HWND item, int id) { return GetDlgItem(item, id); }
    // x and y are in the pane's client area. SendMessage returns only after the pane has handled
    // the message, so the requests it sent are logged by then.
    static void press(HWND p, int x, int y) { SendMessage(p, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    static void release(HWND p, int x, int y) { SendMessage(p, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    // A selection needs the press and the release in the same grid; press and release are separate
    // so that a test can split them.
    static void click(HWND p, int x, int y)
    {
        press(p, x, y);
        release(p, x, y);
    }
    // Column width and row height as laid out: the pane shared out evenly.
    static int columnWidth(HWND item, int columns)
    {
        const GridMetrics m = gridFontMetrics();
        RECT r {};
        GetClientRect(pane(item, 2), &r);
        // In a pane 250 pixels wide with a digit width of 7, a column needs 70, so three fit and
        // each of them gets 83. At least one column counts as visible, even in a pane narrower
        // than it.
        const int visible = std::max(1, std::min<int>(r.right / (m.digit * 8 + 14), columns));
        return r.right / visible;
    }
    static int rowHeight(HWND item)
    {
        RECT r {};
        GetClientRect(pane(item, 2), &r);
        const int h = gridFontMetrics().rowHeight;
        // Whole rows share the height too: 100 pixels at a row height of 17 hold five rows, laid
        // out 20 pixels high.
        return r.bottom / std::max(1, static_cast<int>(r.bottom / h));
    }
    static int visibleRows(HWND item)
    {
        RECT r {};
        GetClientRect(pane(item, 2), &r);
        return std::max(1, static_cast<int>(r.bottom / gridFontMetrics().rowHeight));
    }
    // Requests of the selection codes (5, 6, 10), as (code, row, column, state).
    static std::vector<std::vector<int>> selections()
    {
        // A row request has column -1 and a column request row -1; state 0 means deselected. Paint
        // requests for cells, titles and parts are left out, so a repaint between two clicks does
        // not disturb the comparison.
        std::vector<std::vector<int>> out;
        for (const auto& s : g_gridSeen)
            if (s.code == GRQ_CELL_SELECTION || s.code == GRQ_ROW_SELECTION || s.code == GRQ_COLUMN_SELECTION)
                out.push_back({s.code, s.row, s.column, s.state});
        return out;
    }
    // The row data of every row in order: each row selected in turn (its
    // request carries the row data), then all deselected.
    std::vector<int> rowDataInOrder(HWND item)
    {
        // Clears the log before and after, so whatever a test still wants to check there must be
        // read before this call. The selection of the rows is lost as well.
        g_gridSeen.clear();
        // A count of 0 without an array means all rows.
        SendMessage(item, GM_SELROWS, 0, 0);
        std::vector<int> out;
        for (const auto& s : g_gridSeen)
            if (s.code == GRQ_ROW_SELECTION && s.state == GRID_STATE_SELECTED)
                out.push_back(s.rowData);
        SendMessage(item, GM_DESELROWS, 0, 0);
        g_gridSeen.clear();
        return out;
    }

    // Set to null by a test that destroys the dialog itself, so that TearDown does not destroy it
    // again.
    HWND dialog = nullptr;
    // The arrays that make hands to GridCreate; each call overwrites them, also while an earlier
    // grid still exists.
    std::vector<float> values;
    std::vector<int> rowData;
};

// A missing dialog or an unknown item id gives null, and the line functions answer 0 on an item
// without a grid.
TEST_F(GridTest, CreateRefusesWhatIsNotThere)
{
    GridDesc d = gridtest::gridOf(2, 2, 8, 6);
    EXPECT_EQ(GridCreate(nullptr, 100, &d), nullptr);
    EXPECT_EQ(GridCreate(dialog, 999, &d), nullptr);
    HWND item = GetDlgItem(dialog, 100);
    GridDestroy(item); // no grid: nothing happens
    EXPECT_EQ(GridAddLine(item, -1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GridDeleteLine(item, -1, FALSE), 0);
    // No cell pane appeared, so the refused calls built nothing on the item.
    EXPECT_EQ(GetDlgItem(item, 2), nullptr);
}

TEST_F(GridTest, CreateBuildsPanesAndBarsAndDestroyGivesTheItemBack)
{
    HWND item = GetDlgItem(dialog, 100);
    // Remembered to show that GridDestroy puts back the very procedure the item had before
    // DlgGridProc took its place.
    const auto before = GetWindowLongPtr(item, GWLP_WNDPROC);
    ASSERT_EQ(make(3, 4, 0, 0, 0), item);
    EXPECT_EQ(GetWindowLongPtr(item, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DlgGridProc));
    char name[40];
    for (int id : {2, 3, 4}) {
        ASSERT_NE(pane(item, id), nullptr) << id;
        GetClassName(pane(item, id), name, sizeof name);
        EXPECT_STREQ(name, KSGRID_CLASS);
    }
    for (int id : {5, 6}) {
        ASSERT_NE(pane(item, id), nullptr) << id;
        GetClassName(pane(item, id), name, sizeof name);
        EXPECT_STREQ(name, "SCROLLBAR");
    }
    // The grid writes its state through this pointer; starting from null shows that it did.
    void* state = nullptr;
    SendMessage(item, GM_GETSTATE, 0, reinterpret_cast<LPARAM>(&state));
    EXPECT_NE(state, nullptr);
    GridDestroy(item);
    EXPECT_EQ(GetWindowLongPtr(item, GWLP_WNDPROC), before);
    // The panes and bars are gone while the item itself stays usable.
    for (int id : {2, 3, 4, 5, 6})
        EXPECT_EQ(pane(item, id), nullptr);
}

// Overwrites the values and titles after GridCreate and then looks for the old ones in the
// requests: a grid that kept the pointers would report -7 or "XXXX".
TEST_F(GridTest, TheCallerMayFreeEverythingItGaveOnceCreateReturns)
{
    std::vector<float> v = {1.5f, 2.5f, 3.5f, 4.5f};
    char t0[] = "Area", t1[] = "Perim";
    const char* titles[] = {t0, t1};
    GridDesc d = gridtest::gridOf(2, 2, 8, 6);
    d.values = v.data();
    d.cellFlags = GRID_CELL_SELECT;
    d.columnTitles = titles;
    HWND item = GridCreate(dialog, 100, &d);
    ASSERT_NE(item, nullptr);
    std::fill(v.begin(), v.end(), -7.0f);
    // The new texts are as long as the old ones, so they fit the arrays.
    std::strcpy(t0, "XXXX");
    std::strcpy(t1, "YYYYY");
    g_gridSeen.clear();
    // Cells are packed with the row in the low word and the column in the high word. This is row
    // 1, column 1, the fourth value of the 2 x 2 grid, hence 4.5.
    const int cell = 1 | (1 << 16);
    EXPECT_EQ(SendMessage(item, GM_SELCELLS, 1, reinterpret_cast<LPARAM>(&cell)), 1);
    ASSERT_EQ(g_gridSeen.size(), 1u);
    EXPECT_EQ(g_gridSeen[0].code, GRQ_CELL_SELECTION);
    EXPECT_EQ(g_gridSeen[0].hasValue, 1);
    EXPECT_EQ(g_gridSeen[0].value, 4.5);
    // Paint asks for every visible column title, with the copied text filled in.
    g_gridSeen.clear();
    InvalidateRect(pane(item, 3), nullptr, TRUE);
    // UpdateWindow paints before it returns, so the title requests are in the log when the loop
    // below reads it.
    UpdateWindow(pane(item, 3));
    std::vector<std::string> texts;
    for (const auto& s : g_gridSeen)
        if (s.code == GRQ_COLUMN_TITLE)
            texts.push_back(s.text);
    EXPECT_EQ(texts, (std::vector<std::string> {"Area", "Perim"}));
}

// Each case starts from a new grid whose rows carry 10, 20 and 30, so the row data afterwards
// shows where the row with 99 went or which row is missing.
TEST_F(GridTest, AddAndDeleteRowsAtEveryPlace)
{
    struct Case {
        bool add;
        // The place of the row, where -1 means the end: add after the last row or delete the last.
        // With byData set it is the row data to look for instead.
        int index;
        BOOL byData;
        LONG result;
        std::vector<int> after;
    };
    // With three rows an insertion at 3 still appends, while 4 is refused; a deletion is refused
    // at 3 already. A refused call answers 0 and leaves the rows as they were.
    const Case cases[] = {
        {true, -1, FALSE, 1, {10, 20, 30, 99}},
        {true, 0, FALSE, 1, {99, 10, 20, 30}},
        {true, 1, FALSE, 1, {10, 99, 20, 30}},
        {true, 3, FALSE, 1, {10, 20, 30, 99}},
        {true, 4, FALSE, 0, {10, 20, 30}},
        {false, -1, FALSE, 1, {10, 20}},
        {false, 0, FALSE, 1, {20, 30}},
        {false, 2, FALSE, 1, {10, 20}},
        {false, 3, FALSE, 0, {10, 20, 30}},
        {false, 20, TRUE, 1, {10, 30}},
        {false, 77, TRUE, 0, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        HWND item = make(3, 2, 0, GRID_SELECT | GRID_MULTI, 0);
        ASSERT_NE(item, nullptr);
        const int data = 99;
        const float row[2] = {5, 6};
        const LONG result
            = c.add ? GridAddLine(item, c.index, "new", &data, row) : GridDeleteLine(item, c.index, c.byData);
        EXPECT_EQ(result, c.result) << c.add << " " << c.index;
        EXPECT_EQ(rowDataInOrder(item), c.after) << c.add << " " << c.index;
        GridDestroy(item);
    }
}

// Takes one grid from no rows to one and back, painting in each state. Having no values, the grid
// must ask its owner for the cells.
TEST_F(GridTest, AnEmptyGridPaintsGrowsAFirstRowAndFreesItAgain)
{
    HWND item = make(0, 3, GRID_CELL_SELECT | GRID_CELL_STATES, GRID_SELECT, GRID_SELECT, false);
    ASSERT_NE(item, nullptr);
    // The panes are painted in this order, and the part requests are expected in the same order
    // below.
    for (int id : {2, 3, 4}) {
        InvalidateRect(pane(item, id), nullptr, TRUE);
        UpdateWindow(pane(item, id));
    }
    std::vector<int> parts;
    // Without rows there must be no request for a cell or a row title, though each pane still
    // announces its part.
    for (const auto& s : g_gridSeen) {
        EXPECT_NE(s.code, GRQ_CELL);
        EXPECT_NE(s.code, GRQ_ROW_TITLE);
        if (s.code == GRQ_PART_BEGIN)
            parts.push_back(s.state);
    }
    EXPECT_EQ(parts, (std::vector<int> {GRID_PART_CELLS, GRID_PART_COLUMN_TITLES, GRID_PART_ROW_TITLES}));
    // Selecting all rows of an empty grid selects 0 of them and is no error.
    EXPECT_EQ(SendMessage(item, GM_SELROWS, 0, 0), 0);

    const int data = 42;
    EXPECT_EQ(GridAddLine(item, -1, "first", &data, nullptr), 1);
    EXPECT_EQ(rowDataInOrder(item), (std::vector<int> {42}));
    // The new row's cells come from the owner: there were no values.
    InvalidateRect(pane(item, 2), nullptr, TRUE);
    UpdateWindow(pane(item, 2));
    int cellRequests = 0;
    // Adds one for each request about row 0 that carries its row data 42; three columns give 3.
    // rowDataInOrder emptied the log before, so only this repaint counts.
    for (const auto& s : g_gridSeen)
        cellRequests += s.code == GRQ_CELL && s.row == 0 && s.rowData == 42;
    EXPECT_EQ(cellRequests, 3);

    EXPECT_EQ(GridDeleteLine(item, -1, FALSE), 1);
    int all[4] = {};
    EXPECT_EQ(SendMessage(item, GM_SELROWS, 0, 0), 0);
    // The array has room for 4, but no row is left to report.
    EXPECT_EQ(SendMessage(item, GM_GETSELROWS, 4, reinterpret_cast<LPARAM>(all)), 0);
    // Column states went with the last row too.
    EXPECT_EQ(SendMessage(item, GM_SELCOLUMNS, 0, 0), 0);
    // Deleting the last row of a grid without rows answers 0.
    EXPECT_EQ(GridDeleteLine(item, -1, FALSE), 0);
    g_gridSeen.clear();
    InvalidateRect(pane(item, 2), nullptr, TRUE);
    UpdateWindow(pane(item, 2));
    // Painting still reaches the owner after the last row is gone.
    EXPECT_FALSE(g_gridSeen.empty());
}

TEST_F(GridTest, TitlesOfSeveralLinesMakeTheTitlePaneTaller)
{
    struct Case {
        const char* title0;
        const char* title1;
        const char* caption;
        // The line breaks in the text that has the most of them, be it a column title or the
        // caption: "B\nx\ny" beside "A" and the caption "c" gives 2.
        int extraLines;
    };
    const Case cases[] = {
        {"A", "B", nullptr, 0},
        {"A\nmm", "B", nullptr, 1},
        {"A", "B\nx\ny", "c", 2},
        {"A", "B", "one\ntwo\nthree\nfour", 3},
    };
    const int rowHeight = gridFontMetrics().rowHeight;
    for (const Case& c : cases) {
        const char* titles[] = {c.title0, c.title1};
        GridDesc d = gridtest::gridOf(2, 3, 8, 6);
        d.columnTitles = titles;
        d.caption = c.caption;
        HWND item = GridCreate(dialog, 100, &d);
        ASSERT_NE(item, nullptr);
        const RECT titlesRect = gridChildRect(item, pane(item, 3));
        const RECT cells = gridChildRect(item, pane(item, 2));
        // The first line counts as well: a caption of four lines has 3 extra ones and takes four
        // row heights.
        const int titleHeight = (c.extraLines + 1) * rowHeight;
        // The title pane is one pixel taller than the title height, whereas the cells and row
        // titles begin exactly at that height.
        EXPECT_EQ(titlesRect.bottom - titlesRect.top, titleHeight + 1) << c.extraLines;
        EXPECT_EQ(cells.top, titleHeight) << c.extraLines;
        EXPECT_EQ(gridChildRect(item, pane(item, 4)).top, titleHeight);
        GridDestroy(item);
    }
}

TEST_F(GridTest, LockedCellsCannotBeSelectedAndClicksOnThemSendNothing)
{
    HWND item = make(4, 3, GRID_CELL_SELECT | GRID_CELL_STATES, 0, 0);
    const int w = columnWidth(item, 3), h = rowHeight(item);
    // Here wParam 0 locks a cell; the row is in the low word of lParam and the column in the high
    // word, so this is row 1, column 2.
    EXPECT_EQ(SendMessage(item, GM_LOCKCELL, 0, MAKELPARAM(1, 2)), 1);
    // Three pixels inside that cell, clear of its edges.
    click(pane(item, 2), 2 * w + 3, h + 3);
    const int cell = 1 | (2 << 16);
    // The message answers how many cells it selected; a locked one is not among them.
    EXPECT_EQ(SendMessage(item, GM_SELCELLS, 1, reinterpret_cast<LPARAM>(&cell)), 0);
    EXPECT_TRUE(selections().empty());
    // Other cells still select.
    click(pane(item, 2), w + 3, h + 3);
    EXPECT_EQ(selections(), (std::vector<std::vector<int>> {{GRQ_CELL_SELECTION, 1, 1, GRID_STATE_SELECTED}}));
    g_gridSeen.clear();
    // With wParam 0x04 the same cell can be selected again, as the click after it shows.
    EXPECT_EQ(SendMessage(item, GM_LOCKCELL, 0x04, MAKELPARAM(1, 2)), 1);
    click(pane(item, 2), 2 * w + 3, h + 3);
    // Several cells are not allowed here, so the cell selected before is given up first and then
    // the new one is reported.
    EXPECT_EQ(selections(),
        (std::vector<std::vector<int>> {
            {GRQ_CELL_SELECTION, 1, 1, 0}, {GRQ_CELL_SELECTION, 1, 2, GRID_STATE_SELECTED}}));
}

// Clicks a list of rows or columns in their title pane and compares the whole run of requests,
// deselections included.
TEST_F(GridTest, RowAndColumnClicksToggleSingleOrSeveral)
{
    struct Case {
        int flags;
        int paneId;
        std::vector<int> clicks;
        std::vector<std::vector<int>> expected;
    };
    const int S = GRID_STATE_SELECTED, R = GRQ_ROW_SELECTION, C = GRQ_COLUMN_SELECTION;
    // Without GRID_MULTI a click on another row sends two requests: rows 0 then 2 give 0 on, 0
    // off, 2 on. With it each click changes only its own row. Flags of 0 send nothing.
    const Case cases[] = {
        {GRID_SELECT, 4, {1, 1}, {{R, 1, -1, S}, {R, 1, -1, 0}}},
        {GRID_SELECT, 4, {0, 2}, {{R, 0, -1, S}, {R, 0, -1, 0}, {R, 2, -1, S}}},
        {GRID_SELECT | GRID_MULTI, 4, {0, 2, 0}, {{R, 0, -1, S}, {R, 2, -1, S}, {R, 0, -1, 0}}},
        {0, 4, {1}, {}},
        {GRID_SELECT, 3, {2, 2}, {{C, -1, 2, S}, {C, -1, 2, 0}}},
        {GRID_SELECT, 3, {0, 1}, {{C, -1, 0, S}, {C, -1, 0, 0}, {C, -1, 1, S}}},
        {GRID_SELECT | GRID_MULTI, 3, {0, 1}, {{C, -1, 0, S}, {C, -1, 1, S}}},
    };
    for (const Case& c : cases) {
        const bool rows = c.paneId == 4;
        // Only the part under test gets the flags, so a click that reached the wrong part would
        // send nothing.
        HWND item = make(4, 3, 0, rows ? c.flags : 0, rows ? 0 : c.flags);
        const int w = columnWidth(item, 3), h = rowHeight(item);
        // Rows are told apart by y and columns by x: with rows 20 pixels high, row 2 is clicked at
        // y 43.
        for (int i : c.clicks)
            click(pane(item, c.paneId), rows ? 5 : i * w + 5, rows ? i * h + 3 : 5);
        EXPECT_EQ(selections(), c.expected) << c.flags << " pane " << c.paneId;
        GridDestroy(item);
    }
}

// With no cell flags a click in the cell pane acts on the row. The second click hits another
// column of the same row and therefore takes the selection back.
TEST_F(GridTest, ClickOnACellSelectsItsRowWhenCellsCannotBeSelected)
{
    HWND item = make(4, 3, 0, GRID_SELECT, 0);
    const int w = columnWidth(item, 3), h = rowHeight(item);
    click(pane(item, 2), 2 * w + 3, 2 * h + 3);
    click(pane(item, 2), w + 3, 2 * h + 3);
    EXPECT_EQ(selections(),
        (std::vector<std::vector<int>> {
            {GRQ_ROW_SELECTION, 2, -1, GRID_STATE_SELECTED}, {GRQ_ROW_SELECTION, 2, -1, 0}}));
    // Row 2 has the third row data, 30.
    EXPECT_EQ(g_gridSeen[0].rowData, 30);
}

// Compares the requests and then what the grid itself reports as selected.
TEST_F(GridTest, CellSelectionIsOneCellUnlessSeveralAreAllowed)
{
    const int S = GRID_STATE_SELECTED, K = GRQ_CELL_SELECTION;
    struct Case {
        int flags;
        std::vector<std::pair<int, int>> clicks; // row, column
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        {GRID_CELL_SELECT, {{0, 0}, {1, 1}}, {{K, 0, 0, S}, {K, 0, 0, 0}, {K, 1, 1, S}}},
        {GRID_CELL_SELECT, {{0, 1}, {0, 1}}, {{K, 0, 1, S}, {K, 0, 1, 0}}},
        {GRID_CELL_SELECT | GRID_CELL_MULTI, {{0, 0}, {1, 1}}, {{K, 0, 0, S}, {K, 1, 1, S}}},
    };
    for (const Case& c : cases) {
        HWND item = make(3, 3, c.flags, 0, 0);
        const int w = columnWidth(item, 3), h = rowHeight(item);
        for (auto [r, col] : c.clicks)
            click(pane(item, 2), col * w + 4, r * h + 4);
        EXPECT_EQ(selections(), c.expected) << c.flags;
        // Room for more cells than can be selected here, so that a surplus one would show in the
        // count.
        int cells[4] = {};
        const LRESULT n = SendMessage(item, GM_GETSELCELLS, 4, reinterpret_cast<LPARAM>(cells));
        const auto& last = c.expected.back();
        if (last[3] == S) {
            // One cell is expected with GRID_CELL_MULTI as well: the click on (1, 1) sends no
            // deselection of (0, 0), yet the grid then reports only the cell clicked last.
            ASSERT_EQ(n, 1);
            // The same packing as for selecting: row 1, column 1 is 1 + 65536 = 65537.
            EXPECT_EQ(cells[0], last[1] | (last[2] << 16));
        } else {
            EXPECT_EQ(n, 0);
        }
        GridDestroy(item);
    }
}

// A click counts only if one grid sees both its halves; this is tried on the cell panes and on the
// row titles.
TEST_F(GridTest, APressInOneGridAndAReleaseInAnotherDoNothing)
{
    HWND a = make(3, 3, GRID_CELL_SELECT, GRID_SELECT, 0, true, 100);
    // This second make overwrites the arrays the first grid was made from, which the grids allow
    // because they copy them.
    HWND b = make(3, 3, GRID_CELL_SELECT, GRID_SELECT, 0, true, 101);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    press(pane(a, 2), 4, 4);
    release(pane(b, 2), 4, 4);
    press(pane(a, 4), 4, 4);
    release(pane(b, 4), 4, 4);
    EXPECT_TRUE(selections().empty());
    // The press left behind in A is forgotten once the mouse moves over A
    // with the button up: a later release there does nothing either.
    SendMessage(pane(a, 2), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    release(pane(a, 2), 5, 5);
    EXPECT_TRUE(selections().empty());
    // Each grid still acts on its own press and release.
    click(pane(b, 4), 4, 4);
    EXPECT_EQ(selections(), (std::vector<std::vector<int>> {{GRQ_ROW_SELECTION, 0, -1, GRID_STATE_SELECTED}}));
}

// Uses a grid too large for its pane in both directions, then one that fits entirely.
TEST_F(GridTest, ScrollToRowOrColumnOnlyWhenNotAllFitAndInRange)
{
    HWND item = make(200, 40, 0, GRID_SELECT, 0);
    HWND vbar = pane(item, 5), hbar = pane(item, 6);
    const int visible = visibleRows(item);
    // If all rows fitted, the requests to scroll would be ignored and the cases below would mean
    // nothing.
    ASSERT_LT(visible, 200);
    EXPECT_TRUE(IsWindowVisible(vbar));
    struct Case {
        UINT message;
        WPARAM index;
        int expected;
    };
    // The cases run on one grid, each from the position the last one left. Rows outside 0 to 199
    // leave it at 50. Row 199 cannot come to the top: with 5 visible rows the position stops at
    // 195, which fills the pane.
    const Case cases[] = {
        {GM_SCROLLTOROW, 50, 50},
        {GM_SCROLLTOROW, 200, 50},
        {GM_SCROLLTOROW, 1000, 50},
        {GM_SCROLLTOROW, static_cast<WPARAM>(-1), 50},
        {GM_SCROLLTOROW, 199, 200 - visible},
        {GM_SCROLLTOROW, 0, 0},
    };
    for (const Case& c : cases) {
        SendMessage(item, c.message, c.index, 0);
        EXPECT_EQ(GetScrollPos(vbar, SB_CTL), c.expected) << c.index;
    }
    SendMessage(item, GM_SCROLLTOROW, 7, 0);
    // The row under the top of the row titles is the first visible one.
    click(pane(item, 4), 3, 2);
    // Checks what is shown and not just the bar: y 2 lies in the topmost row shown, which must now
    // be row 7.
    ASSERT_EQ(selections().size(), 1u);
    EXPECT_EQ(selections()[0][1], 7);

    SendMessage(item, GM_SCROLLTOCOLUMN, 39, 0);
    // Where scrolling to the last column ends depends on the font, so the position is read and
    // then only has to stay put for column 40, which does not exist.
    const int columnLimit = GetScrollPos(hbar, SB_CTL);
    EXPECT_GT(columnLimit, 0);
    SendMessage(item, GM_SCROLLTOCOLUMN, 40, 0);
    EXPECT_EQ(GetScrollPos(hbar, SB_CTL), columnLimit);

    // All rows fit: nothing scrolls and the bars are hidden.
    HWND small = make(2, 2, 0, GRID_SELECT, 0, true, 101);
    EXPECT_FALSE(IsWindowVisible(pane(small, 5)));
    EXPECT_FALSE(IsWindowVisible(pane(small, 6)));
    // Row 1 exists, but with both rows showing the grid stays at row 0, which the click below
    // confirms.
    SendMessage(small, GM_SCROLLTOROW, 1, 0);
    click(pane(small, 4), 3, 2);
    ASSERT_EQ(selections().size(), 1u);
    EXPECT_EQ(selections()[0][1], 0);
}

TEST_F(GridTest, ScrollBarsMoveByLinesAndPagesWithinTheRange)
{
    HWND item = make(100, 3, 0, 0, 0);
    HWND vbar = pane(item, 5);
    const int visible = visibleRows(item), limit = 100 - visible;
    struct Step {
        int code;
        int expected;
    };
    // The steps build on each other. A page is as many rows as are visible; the second page up
    // starts from 1 and is stopped at 0 instead of going negative.
    const Step steps[] = {
        {SB_LINEUP, 0},
        {SB_LINEDOWN, 1},
        {SB_PAGEDOWN, 1 + visible},
        {SB_PAGEUP, 1},
        {SB_PAGEUP, 0},
        {SB_TOP, 0},
    };
    for (const Step& s : steps) {
        // The message goes to the item with the bar's handle in lParam, as a scroll bar reports to
        // its parent.
        SendMessage(item, WM_VSCROLL, MAKEWPARAM(s.code, 0), reinterpret_cast<LPARAM>(vbar));
        EXPECT_EQ(GetScrollPos(vbar, SB_CTL), s.expected) << s.code;
    }
    // Enough pages to pass the end from anywhere: with 6 visible rows it makes 18 pages, or 108
    // rows. The position must stop at the limit, where the last row is at the bottom.
    for (int i = 0; i < 100 / visible + 2; ++i)
        SendMessage(item, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(vbar));
    EXPECT_EQ(GetScrollPos(vbar, SB_CTL), limit);
    SendMessage(item, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(vbar));
    EXPECT_EQ(GetScrollPos(vbar, SB_CTL), limit);
}

TEST_F(GridTest, ShrinkingTheDialogBelowTheMinimumKeepsTheGridAtItsMinimum)
{
    HWND item = make(20, 5, 0, 0, 0);
    const RECT before = gridChildRect(dialog, item);
    RECT dialogBefore {};
    GetWindowRect(dialog, &dialogBefore);
    const GridMetrics m = gridFontMetrics();
    // The least width holds the row titles, one column and the vertical bar: with a digit width of
    // 7 that is 56 + 70 pixels and the bar. The height likewise holds one title line, one row and
    // the horizontal bar.
    const int minWidth = (m.digit * 6 + 14) + (m.digit * 8 + 14) + GetSystemMetrics(SM_CXVSCROLL);
    const int minHeight = m.rowHeight + m.rowHeight + GetSystemMetrics(SM_CYHSCROLL);
    SetWindowPos(dialog, nullptr, 0, 0, 60, 50, SWP_NOMOVE | SWP_NOZORDER);
    // This owner does not react to a change of size, so the test asks for the new layout itself.
    SendMessage(item, GM_LAYOUT, 0, 0);
    RECT after = gridChildRect(dialog, item);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, minWidth);
    EXPECT_EQ(after.bottom - after.top, minHeight);
    // Back at its first size, the dialog holds the grid at its first size:
    // the pixels the grid was held up by are taken back first.
    SetWindowPos(dialog, nullptr, 0, 0, dialogBefore.right - dialogBefore.left, dialogBefore.bottom - dialogBefore.top,
        SWP_NOMOVE | SWP_NOZORDER);
    SendMessage(item, GM_LAYOUT, 0, 0);
    after = gridChildRect(dialog, item);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

TEST_F(GridTest, IndexesOutOfRangeAnswerFailureAndChangeNothing)
{
    HWND item = make(3, 3, GRID_CELL_SELECT | GRID_CELL_STATES, GRID_SELECT | GRID_MULTI, GRID_SELECT | GRID_MULTI);
    // 3 is the first index past the end of three rows or columns; the others would do harm if they
    // were used as an offset or cut to 16 bits unchecked.
    const int bad[] = {3, -1, 0xFFFF, 1000};
    // Packed cells: 3 is row 3 in column 0, and 3 << 16 is column 3 in row 0, so each half is
    // tried out of range on its own.
    const int badCells[] = {3, 3 << 16, 0xFFFF | (0xFFFF << 16), -1};
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    };
    // The selection messages answer how many they changed, so 0 means that no entry of the list
    // was accepted.
    const Case cases[] = {
        {GM_SELROWS, 4, reinterpret_cast<LPARAM>(bad), 0},
        {GM_DESELROWS, 4, reinterpret_cast<LPARAM>(bad), 0},
        {GM_SELCOLUMNS, 4, reinterpret_cast<LPARAM>(bad), 0},
        {GM_DESELCOLUMNS, 4, reinterpret_cast<LPARAM>(bad), 0},
        {GM_SELCELLS, 4, reinterpret_cast<LPARAM>(badCells), 0},
        {GM_DESELCELLS, 4, reinterpret_cast<LPARAM>(badCells), 0},
        {GM_SELROWS, 2, 0, 0}, // a count without an array
        {GM_SELCELLS, 2, 0, 0},
        {GM_LOCKCELL, 0, MAKELPARAM(3, 0), 0},
        {GM_LOCKCELL, 0, MAKELPARAM(0, 3), 0},
        {GM_LOCKCELL, 0, static_cast<LPARAM>(0xFFFFFFFF), 0},
        {GM_GETSELROWS, 0, 0, 0},
        {GM_GETSELCELLS, 4, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(item, c.message, c.wParam, c.lParam), c.expected) << c.message;
    SendMessage(item, GM_SCROLLTOROW, 3, 0);
    SendMessage(item, GM_SCROLLTOCOLUMN, 3, 0);
    // A grid of three rows takes a new one at 0 to 3; 4 would leave a gap.
    EXPECT_EQ(GridAddLine(item, 4, "x", nullptr, nullptr), 0);
    EXPECT_EQ(GridDeleteLine(item, 3, FALSE), 0);
    // Clicks beyond the last column or row.
    const int w = columnWidth(item, 3), h = rowHeight(item);
    // Just past the last column or row. SendMessage delivers the position even where it falls
    // outside the pane.
    click(pane(item, 3), 3 * w + 2, 3);
    click(pane(item, 4), 3, 3 * h + 2);
    click(pane(item, 2), 3 * w + 2, 3 * h + 2);
    EXPECT_TRUE(selections().empty());
    // Comes last because it clears the log that the check above reads.
    EXPECT_EQ(rowDataInOrder(item), (std::vector<int> {10, 20, 30}));
}

TEST_F(GridTest, RequestsGoToTheCallbackUntilItIsCleared)
{
    HWND item = make(3, 3, GRID_CELL_SELECT, 0, 0);
    SendMessage(item, GM_SETCALLBACK, 0, reinterpret_cast<LPARAM>(&gridCallback));
    const int cell = 0;
    SendMessage(item, GM_SELCELLS, 1, reinterpret_cast<LPARAM>(&cell));
    // One selected cell is one request, and it came through the callback.
    EXPECT_EQ(g_gridCallbackCalls, 1);
    SendMessage(item, GM_SETCALLBACK, 0, 0);
    SendMessage(item, GM_DESELCELLS, 1, reinterpret_cast<LPARAM>(&cell));
    // The count stays at 1 although two selection requests are logged: with the callback cleared,
    // the second went to the dialog.
    EXPECT_EQ(g_gridCallbackCalls, 1);
    EXPECT_EQ(selections().size(), 2u);
    // A second GridCreate refills the grid and keeps the callback.
    SendMessage(item, GM_SETCALLBACK, 0, reinterpret_cast<LPARAM>(&gridCallback));
    EXPECT_EQ(make(5, 2, GRID_CELL_SELECT, GRID_SELECT, 0), item);
    EXPECT_EQ(SendMessage(item, GM_SELROWS, 0, 0), 5);
    // make empties the log but not this counter. The requests for the five rows show that the
    // refilled grid still knows the callback.
    EXPECT_GT(g_gridCallbackCalls, 1);
}

TEST_F(GridTest, CreatingAgainOnAGridRefillsItAndKeepsItsScrollPosition)
{
    HWND item = make(300, 3, GRID_CELL_SELECT, 0, 0);
    SendMessage(item, GM_SCROLLTOROW, 120, 0);
    // Row 121, column 1: a cell whose selection must not outlive the refill.
    const int cell = 121 | (1 << 16);
    EXPECT_EQ(SendMessage(item, GM_SELCELLS, 1, reinterpret_cast<LPARAM>(&cell)), 1);
    EXPECT_EQ(make(250, 3, GRID_CELL_SELECT, 0, 0), item);
    // 250 rows still allow row 120 at the top, so the position stays while the selection, checked
    // next, is gone.
    EXPECT_EQ(GetScrollPos(pane(item, 5), SB_CTL), 120);
    int cells[2] = {};
    EXPECT_EQ(SendMessage(item, GM_GETSELCELLS, 2, reinterpret_cast<LPARAM>(cells)), 0);
    // Fewer rows than the old position allows: the position is held in range.
    EXPECT_EQ(make(40, 3, GRID_CELL_SELECT, 0, 0), item);
    EXPECT_EQ(GetScrollPos(pane(item, 5), SB_CTL), 40 - visibleRows(item));
}

// The cell pane's top equals the height of the one title line, so it serves as the measure of the
// row height in use.
TEST_F(GridTest, AFontSetOnTheGridSizesItsRowsAtTheNextLayout)
{
    HWND item = make(10, 3, 0, 0, 0);
    const int before = gridChildRect(item, pane(item, 2)).top;
    EXPECT_EQ(before, gridFontMetrics().rowHeight);
    HFONT big = CreateFont(-28, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    ASSERT_NE(big, nullptr);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, big);
    SIZE s {};
    GetTextExtentPoint32(dc, "00000", 5, &s);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Only remembers the font; sizes change with the GM_LAYOUT below.
    SendMessage(item, GM_SETFONT, 0, reinterpret_cast<LPARAM>(big));
    EXPECT_EQ(gridChildRect(item, pane(item, 2)).top, before); // kept until laid out again
    SendMessage(item, GM_LAYOUT, 0, 0);
    EXPECT_EQ(gridChildRect(item, pane(item, 2)).top, s.cy + 4);
    // Divided before multiplied, as the digit width is a whole number: 83 pixels give 16 * 6 = 96,
    // whereas 83 * 6 / 5 would give 99. The 14 is the same margin that columns have.
    EXPECT_EQ(gridChildRect(item, pane(item, 4)).right, s.cx / 5 * 6 + 14);
    // The grid has to let go of the font before the font is deleted.
    GridDestroy(item);
    DeleteObject(big); // the grid never frees a font it was given
}

TEST_F(GridTest, DestroyingTheDialogRemovesTheGrid)
{
    HWND item = make(3, 3, GRID_CELL_SELECT | GRID_CELL_STATES, GRID_SELECT, GRID_SELECT);
    ASSERT_NE(item, nullptr);
    // No GridDestroy first: the grid has to clean up when its item is destroyed along with the
    // dialog.
    DestroyWindow(dialog);
    dialog = nullptr;
    EXPECT_FALSE(IsWindow(item));
}

// One symbol for each cell of the first three rows of a grid with three columns.
const int kGridSymbols[] = {1, 3, 4, 5, 6, 7, 10, 14, 18};

// Pixels: a selected row's cells are drawn sunken (dark along the top and
// left), the others raised (window colour there); owner symbols show in
// their colour.
TEST_F(GridTest, PaintShowsSelectedRowsSunkenAndSymbols)
{
    g_gridAnswer = [](GridRequest& r) {
        // Numbers the cells row by row, so row 1, column 2 is slot 5. Rows from 3 on lie past the
        // table and get no symbol.
        const size_t slot = static_cast<size_t>(r.row) * 3 + static_cast<size_t>(r.column);
        if (r.code == GRQ_CELL && slot < std::size(kGridSymbols)) {
            r.symbol = kGridSymbols[slot];
            // This colours the symbol and not the whole cell: the checks below still find the
            // window colour beside it.
            r.background = static_cast<int32_t>(RGB(255, 0, 0));
        }
    };
    // Made without values, so that the cells are requested from the owner and the answer above can
    // put symbols in.
    HWND item = make(6, 3, 0, GRID_SELECT, 0, false);
    HWND cells = pane(item, 2);
    const int w = columnWidth(item, 3), h = rowHeight(item);
    // The raised row below the selected one is checked at 3 * h, so row 3 must be on screen.
    ASSERT_GE(visibleRows(item), 4);
    const int row = 2;
    SendMessage(item, GM_SELROWS, 1, reinterpret_cast<LPARAM>(&row));
    InvalidateRect(cells, nullptr, TRUE);
    UpdateWindow(cells);
    const COLORREF window = GetSysColor(COLOR_WINDOW), dark = GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_EQ(vtsys::harness::readPixel(cells, 2 * w, 2 * h + 3), dark);       // left edge, selected row
    EXPECT_EQ(vtsys::harness::readPixel(cells, 2 * w + 5, 2 * h), dark);       // top edge
    EXPECT_EQ(vtsys::harness::readPixel(cells, 2 * w, 1 * h + 3), window);     // raised row above
    EXPECT_EQ(vtsys::harness::readPixel(cells, 2 * w + 5, 3 * h), window);     // raised row below
    EXPECT_EQ(vtsys::harness::readPixel(cells, 2 * w + 5, 2 * h + 4), window); // inside: window colour
    // Symbols fill the cells row by row; a = the cell's left edge.
    struct Case {
        int symbol;
        int dx, dy; // from (a, vertical centre); dy from the top for symbol 1
        bool red;
    };
    const Case cases[] = {
        {1, 5, 5, true},    // corner triangle
        {1, 14, 14, false}, // beyond its hypotenuse
        {3, 11, 0, false},  // hollow square: empty middle
        {3, 6, 0, true},    // its left side
        {4, 11, 0, true},   // filled square
        {5, 11, 0, true},   // filled circle
        {6, 11, 0, false},  // hollow circle
        {7, 11, 0, true},   // plus
        {10, 11, 0, true},  // filled square in a circle
        {14, 11, 0, true},  // filled triangle up
        {18, 11, 0, true},  // filled triangle down
    };
    const COLORREF red = RGB(255, 0, 0);
    for (const Case& c : cases) {
        // The place in the table gives the cell: symbol 10 is at 6, hence row 2, column 0.
        const auto slot = static_cast<int>(
            std::find(std::begin(kGridSymbols), std::end(kGridSymbols), c.symbol) - std::begin(kGridSymbols));
        // top, cy and a are the cell's top, vertical centre and left edge. Symbol 10 with rows 20
        // pixels high has top 40, cy 50 and a 0.
        const int top = slot / 3 * h, cy = (top + top + h + 1 - 1) / 2, a = slot % 3 * w;
        const int y = c.symbol == 1 ? top + c.dy : cy + c.dy;
        const COLORREF px = vtsys::harness::readPixel(cells, a + c.dx, y);
        // Only whether the pixel is red matters, so the test does not depend on the colours around
        // a symbol.
        EXPECT_EQ(px == red, c.red) << "symbol " << c.symbol << " pixel " << std::hex << px;
    }
}

// Shows a grid on the screen for a person to look at (VT_SHOW_GRID set,
// on a display): a two-line caption, titles of two lines, symbols, a
// selected row and a locked column.
// ---- columns of their own widths ---------------------------------------------------

// The left edge of each column and one past the last: the running sums of
// the widths from column 0.
std::vector<int> leftEdges(const std::vector<int>& widths)
{
    // One entry more than there are widths: 40, 100, 3 give 0, 40, 140, 143. The last entry is the
    // total width.
    std::vector<int> edges {0};
    for (int w : widths)
        edges.push_back(edges.back() + w);
    return edges;
}

int paneWidth(HWND item)
{
    RECT r {};
    GetClientRect(GetDlgItem(item, 2), &r);
    return static_cast<int>(r.right);
}

TEST_F(GridTest, ClicksOnColumnsOfTheirOwnWidthsLandInTheColumnUnderThem)
{
    // Column 2 is collapsed to 3 pixels and column 4 has none: neither
    // takes a click, their pixels go to the next column shown.
    const std::vector<int> widths = {40, 100, 3, 60, 0, 80};
    const std::vector<int> left = leftEdges(widths); // 0 40 140 143 203 203 283
    struct Case {
        int x;
        int column; // -1: no column
    };
    // Both sides of each edge. 140 to 142 lie on the collapsed column 2 and count for column 3;
    // 203 is the edge of the empty column 4 as well as of column 5 and counts for 5; 283 is past
    // the end.
    const Case cases[] = {
        {0, 0},
        {39, 0},
        {40, 1},
        {139, 1},
        {140, 3},
        {142, 3},
        {143, 3},
        {202, 3},
        {203, 5},
        {282, 5},
        {283, -1},
    };
    // Once with column selection in the title pane and once with cell selection in the cell pane,
    // as both must find the same column under x.
    for (int paneId : {3, 2}) {
        const bool titles = paneId == 3;
        HWND item = make(3, 6, titles ? 0 : GRID_CELL_SELECT, 0, titles ? GRID_SELECT : 0);
        // Otherwise the bar would appear and x 283 could lie outside the pane.
        ASSERT_GT(paneWidth(item), left.back()) << "every column fits the pane";
        ASSERT_EQ(SendMessage(item, GM_SETCOLUMNWIDTHS, widths.size(), reinterpret_cast<LPARAM>(widths.data())), 6);
        const int y = titles ? 5 : rowHeight(item) + 3; // row 1 of the cells
        for (const Case& c : cases) {
            // Drops the requests of the second click of the case before.
            g_gridSeen.clear();
            click(pane(item, paneId), c.x, y);
            const auto seen = selections();
            if (c.column < 0) {
                EXPECT_TRUE(seen.empty()) << "x " << c.x;
                continue;
            }
            ASSERT_FALSE(seen.empty()) << "x " << c.x;
            // The last request is the selection just made; no earlier one is left, because each
            // case ends by toggling its column off.
            EXPECT_EQ(seen.back()[2], c.column) << "pane " << paneId << " x " << c.x;
            EXPECT_EQ(seen.back()[0], titles ? GRQ_COLUMN_SELECTION : GRQ_CELL_SELECTION);
            if (!titles) {
                EXPECT_EQ(seen.back()[1], 1);
            }
            // The click toggled: a second one puts it back.
            click(pane(item, paneId), c.x, y);
        }
        // The cells' rectangles follow the same edges, from the cell pane's left.
        const RECT cells = gridChildRect(item, pane(item, 2));
        for (int column : {0, 1, 3, 5}) {
            RECT r {};
            EXPECT_EQ(SendMessage(item, GM_GETCELLRECT, 2 | (column << 16), reinterpret_cast<LPARAM>(&r)), 1);
            // The rectangle is relative to the item, so the pane's own left edge is added: column
            // 3 starts 143 pixels into the pane and is 60 wide.
            EXPECT_EQ(r.left, cells.left + left[static_cast<size_t>(column)]) << column;
            EXPECT_EQ(r.right - r.left, widths[static_cast<size_t>(column)]) << column;
            EXPECT_EQ(r.top, cells.top + 2 * rowHeight(item)) << column;
        }
        RECT r {};
        EXPECT_EQ(SendMessage(item, GM_GETCELLRECT, 2 | (2 << 16), reinterpret_cast<LPARAM>(&r)), 0) << "hidden";
        EXPECT_EQ(SendMessage(item, GM_GETCELLRECT, 3 | (1 << 16), reinterpret_cast<LPARAM>(&r)), 0) << "no row 3";
        EXPECT_EQ(SendMessage(item, GM_GETCELLRECT, 0 | (6 << 16), reinterpret_cast<LPARAM>(&r)), 0) << "no column 6";
        // Longer than the six columns on purpose: the answer has to be the number of columns and
        // not the room offered.
        std::vector<int> got(8, -1);
        EXPECT_EQ(SendMessage(item, GM_GETCOLUMNWIDTHS, got.size(), reinterpret_cast<LPARAM>(got.data())), 6);
        got.resize(6);
        EXPECT_EQ(got, widths);
        // Everything fits: no horizontal bar.
        EXPECT_FALSE(IsWindowVisible(pane(item, 6)));
        // Needed before the next pass, since make on a living grid would refill it and keep these
        // widths.
        GridDestroy(item);
    }
}

TEST_F(GridTest, WidthsOfTheirOwnScrollByColumnsAndPaintWhatShows)
{
    HWND item = make(3, 12, 0, 0, GRID_SELECT);
    const int P = paneWidth(item);
    // Uneven widths, two collapsed, about two and a half panes in all.
    std::vector<int> widths;
    // Shares of 20, 30 and 40 per cent of the pane in turn, with columns 4 and 5 collapsed. Being
    // taken from the pane, they need scrolling at any font size.
    for (int c = 0; c < 12; ++c)
        widths.push_back(c == 4 || c == 5 ? 3 : P * (c % 3 + 2) / 10);
    const std::vector<int> left = leftEdges(widths);
    ASSERT_GT(left.back(), 2 * P);
    ASSERT_EQ(SendMessage(item, GM_SETCOLUMNWIDTHS, widths.size(), reinterpret_cast<LPARAM>(widths.data())), 12);
    HWND hbar = pane(item, 6);
    EXPECT_TRUE(IsWindowVisible(hbar));
    // The furthest first column: the first from which the rest fits.
    int limit = 0;
    // Columns 9, 10 and 11 take 90 per cent of the pane and column 8 would add 40, so the limit
    // comes out as 9.
    while (left.back() - left[static_cast<size_t>(limit)] > P)
        ++limit;
    // Starting from -1 shows that the range was really filled in.
    int lo = -1, hi = -1;
    GetScrollRange(hbar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, limit);

    // Painted titles: every column from the first with pixels in the pane.
    auto paintedTitles = [&] {
        // Forces a repaint and lists the columns whose titles were requested, in painting order.
        g_gridSeen.clear();
        InvalidateRect(pane(item, 3), nullptr, TRUE);
        UpdateWindow(pane(item, 3));
        std::vector<int> out;
        for (const auto& s : g_gridSeen)
            if (s.code == GRQ_COLUMN_TITLE)
                out.push_back(s.column);
        return out;
    };
    auto shownFrom = [&](int first) {
        std::vector<int> out;
        // A column belongs here when its left edge is inside the pane, even if it is cut off at
        // the right. Collapsed ones count too: from column 3 the list has 4 and 5 in it.
        for (int c = first; c < 12 && left[static_cast<size_t>(c)] - left[static_cast<size_t>(first)] < P; ++c)
            out.push_back(c);
        return out;
    };
    // The column selected by a click at x, or -1. The second click takes the selection back, so
    // calls do not influence each other.
    auto clickedAt = [&](int x) {
        g_gridSeen.clear();
        click(pane(item, 3), x, 5);
        const auto seen = selections();
        const int column = seen.empty() ? -1 : seen.back()[2];
        click(pane(item, 3), x, 5);
        return column;
    };
    EXPECT_EQ(paintedTitles(), shownFrom(0));

    struct Case {
        WPARAM column;
        int first;
    };
    // Column 11 can only come as far as the limit, and 12 does not exist, so the position stays
    // there. The last case returns to the start.
    const Case cases[] = {{3, 3}, {6, 6}, {11, limit}, {12, limit}, {0, 0}};
    for (const Case& c : cases) {
        SendMessage(item, GM_SCROLLTOCOLUMN, c.column, 0);
        EXPECT_EQ(GetScrollPos(hbar, SB_CTL), c.first) << c.column;
        EXPECT_EQ(paintedTitles(), shownFrom(c.first)) << c.column;
        // The column at the pane's left edge is the first visible one; a
        // click just right of its right edge lands in the next shown.
        const int first = c.first;
        EXPECT_EQ(clickedAt(1), first) << c.column;
        int next = first + 1;
        // From column 3 this passes 4 and 5 and ends at 6, the next one that can be clicked.
        while (next < 12 && widths[static_cast<size_t>(next)] <= 3)
            ++next;
        const int edge = left[static_cast<size_t>(first) + 1] - left[static_cast<size_t>(first)];
        // If the next column begins outside the pane there is nothing to click. From column 3,
        // edge + 1 falls on the collapsed column 4 and must answer 6.
        if (next < 12 && left[static_cast<size_t>(next)] - left[static_cast<size_t>(first)] < P) {
            EXPECT_EQ(clickedAt(edge + 1), next) << c.column;
        }
    }

    // A line scroll passes over the collapsed columns 4 and 5.
    SendMessage(item, GM_SCROLLTOCOLUMN, 3, 0);
    SendMessage(item, WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(hbar));
    // From 3 to 6 in one step, and back to 3 with the next.
    EXPECT_EQ(GetScrollPos(hbar, SB_CTL), std::min(6, limit));
    SendMessage(item, WM_HSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(hbar));
    EXPECT_EQ(GetScrollPos(hbar, SB_CTL), 3);
    // Far more pages than the columns need, to show that the position stops at the limit.
    for (int i = 0; i < 20; ++i)
        SendMessage(item, WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(hbar));
    EXPECT_EQ(GetScrollPos(hbar, SB_CTL), limit);
}

TEST_F(GridTest, CountZeroGivesTheColumnsTheSharedWidthAgain)
{
    HWND item = make(3, 4, 0, 0, GRID_SELECT);
    // Measured before any widths are given; count 0 has to bring back exactly this value.
    const int shared = columnWidth(item, 4);
    const std::vector<int> widths = {30, 3, 200, 50};
    SendMessage(item, GM_SETCOLUMNWIDTHS, widths.size(), reinterpret_cast<LPARAM>(widths.data()));
    std::vector<int> got(4);
    SendMessage(item, GM_GETCOLUMNWIDTHS, 4, reinterpret_cast<LPARAM>(got.data()));
    EXPECT_EQ(got, widths);
    // Filled again from a description, the grid keeps the widths.
    EXPECT_EQ(make(5, 4, 0, 0, GRID_SELECT), item);
    SendMessage(item, GM_GETCOLUMNWIDTHS, 4, reinterpret_cast<LPARAM>(got.data()));
    EXPECT_EQ(got, widths);
    // A null list with a count takes nothing.
    EXPECT_EQ(SendMessage(item, GM_SETCOLUMNWIDTHS, 2, 0), 0);
    SendMessage(item, GM_GETCOLUMNWIDTHS, 4, reinterpret_cast<LPARAM>(got.data()));
    EXPECT_EQ(got, widths);

    // Count 0 with no list is the reset, unlike the count of 2 without a list above, which was
    // refused.
    EXPECT_EQ(SendMessage(item, GM_SETCOLUMNWIDTHS, 0, 0), 0);
    SendMessage(item, GM_GETCOLUMNWIDTHS, 4, reinterpret_cast<LPARAM>(got.data()));
    EXPECT_EQ(got, std::vector<int>(4, shared));
    // With no room offered, the message still answers the number of columns, so a caller can ask
    // for the size first.
    EXPECT_EQ(SendMessage(item, GM_GETCOLUMNWIDTHS, 0, 0), 4);
    for (int c = 0; c < 4; ++c) {
        // The middle of each column. One column at a time can be selected, so the last request is
        // the new selection and not the deselection of the one before.
        click(pane(item, 3), c * shared + shared / 2, 5);
        ASSERT_FALSE(selections().empty());
        EXPECT_EQ(selections().back()[2], c);
    }
}

// Gives one width to three columns: the other two take their width from the description.
TEST_F(GridTest, ColumnsPastTheGivenWidthsKeepTheDescriptionsWidthUnstretched)
{
    HWND item = make(2, 3, 0, 0, GRID_SELECT);
    // With a digit width of 7 this is 70 pixels. Without own widths the columns would be stretched
    // to fill the pane.
    const int described = gridFontMetrics().digit * 8 + 14; // 8 characters
    const int one = 70;
    SendMessage(item, GM_SETCOLUMNWIDTHS, 1, reinterpret_cast<LPARAM>(&one));
    std::vector<int> got(3);
    SendMessage(item, GM_GETCOLUMNWIDTHS, 3, reinterpret_cast<LPARAM>(got.data()));
    EXPECT_EQ(got, (std::vector<int> {70, described, described}));
    // Widths below 0 count as 0.
    const std::vector<int> odd = {-5, 20, 20};
    SendMessage(item, GM_SETCOLUMNWIDTHS, 3, reinterpret_cast<LPARAM>(odd.data()));
    SendMessage(item, GM_GETCOLUMNWIDTHS, 3, reinterpret_cast<LPARAM>(got.data()));
    EXPECT_EQ(got, (std::vector<int> {0, 20, 20}));
    // Column 0 now has no width, so x 5 belongs to column 1, which covers 0 to 19.
    click(pane(item, 3), 5, 5);
    ASSERT_FALSE(selections().empty());
    EXPECT_EQ(selections().back()[2], 1);
}

TEST_F(GridTest, ShowForALook)
{
    // Skipped in ordinary runs, as it waits for a person and checks little.
    if (!std::getenv("VT_SHOW_GRID"))
        GTEST_SKIP() << "set VT_SHOW_GRID to show the grid";
    const char* titles[] = {"Area\num2", "Perimeter\num", "Class\n", "Locked\ncolumn"};
    const char* rowTitles[] = {"Obj 1", "Obj 2", "Obj 3", "Obj 4", "Obj 5", "Obj 6", "Obj 7", "Obj 8"};
    std::vector<float> v;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c)
            v.push_back(static_cast<float>(r * 12.25 + c * 3.5));
    // Puts a green filled circle in the title of column 2 and a red filled triangle in that of
    // column 0, using the symbol numbers of the paint test.
    g_gridAnswer = [](GridRequest& r) {
        if (r.code == GRQ_COLUMN_TITLE && r.column == 2) {
            r.symbol = 5;
            r.background = static_cast<int32_t>(RGB(0, 128, 0));
        }
        if (r.code == GRQ_COLUMN_TITLE && r.column == 0) {
            r.symbol = 14;
            r.background = static_cast<int32_t>(RGB(200, 0, 0));
        }
    };
    GridDesc d = gridtest::gridOf(4, 8, 9, 8);
    d.values = v.data();
    d.cellFlags = GRID_CELL_SELECT | GRID_CELL_STATES;
    d.columnTitles = titles;
    d.rowTitles = rowTitles;
    d.rowFlags = GRID_SELECT;
    d.columnFlags = 0;
    d.caption = "Objects\nmeasured";
    HWND item = GridCreate(dialog, 100, &d);
    ASSERT_NE(item, nullptr);
    // Locks column 3 cell by cell, since the message takes a single cell.
    for (int r = 0; r < 8; ++r)
        SendMessage(item, GM_LOCKCELL, 0, MAKELPARAM(r, 3));
    const int row = 2;
    SendMessage(item, GM_SELROWS, 1, reinterpret_cast<LPARAM>(&row));
    ShowWindow(dialog, SW_SHOW);
    // The variable holds seconds, so "5" keeps the grid up for 5000 milliseconds. A text that is
    // no number counts as 0 and ends the test at once.
    gridtest::runMessagesFor(static_cast<DWORD>(std::atoi(std::getenv("VT_SHOW_GRID")) * 1000));
}

} // namespace
