// The grid window: a dialog item taken over by DlgGridProc, with three
// panes of class KSGRIDCLASS32 (cells, column titles, row titles) and two
// scroll bars as its children.
//
//   +--------+----------------------+--+
//   | corner | column titles (3)    |  |
//   +--------+----------------------+--+
//   | row    | cells (2)            |v |
//   | titles |                      |(5)
//   | (4)    |                      |  |
//   +--------+----------------------+--+
//   |        | horizontal bar (6)   |  |
//   +--------+----------------------+--+
//
// Nothing is cached between paints: every visible title and cell is built
// (or asked from the owner) again when its pane paints.
#include "gridstate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace ksgrid {
namespace {

// Builds a scrolling grid inside an existing dialog item and answers its messages. GridCreate
// copies the caller's description into a GridState, creates the child windows and swaps in
// DlgGridProc. After that, layout turns fonts and window sizes into pixel measures, which
// scrolling, painting, hit testing and cellRect read. The item and its panes share this one
// GridState, found through the panes' window words. A click or selection message changes a state
// word or the selection, invalidates the place and tells the owner through ask. Anything that
// changes counts or widths must go through layout or updateScrollBars before the next paint.
constexpr int kMargin = 7; // text margin inside a cell
// Offset in a pane's extra window bytes where the GridState pointer is kept. The class reserves
// kExtraBytes for it, so that size must not drop below a pointer.
constexpr int kStateWord = 0;
constexpr int kExtraBytes = 32;

// Mouse releases use Toggle, the messages use Select or Deselect. Toggle is resolved against the
// present state inside changeLine and changeCell, so callers need not look it up first.
enum class Change { Select, Deselect, Toggle };

// ---- copies of the description -----------------------------------------------------

std::optional<std::string> titleCopy(const char* text)
{
    // A null entry stays distinct from an empty title: with no copy the title can come from the
    // owner or from a number, while an empty string is a title that shows nothing.
    if (!text)
        return std::nullopt;
    // A title travels in the request's text field: 67 characters at most.
    return std::string(text, strnlen(text, GRID_TEXT_SIZE - 1));
}

// Copies one array, or leaves it absent when memory runs out.
template<typename T, typename F> bool copyArray(std::vector<T>& out, size_t n, F&& at)
{
    out.clear();
    // Reserving first means the one large allocation fails before any element is built. The
    // callers turn a false result into an absent array, so the grid still opens with less data.
    try {
        out.reserve(n);
        for (size_t i = 0; i < n; ++i)
            out.push_back(at(i));
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }
}

// An empty state array means that kind of state is off, either because its flag is missing or
// because memory ran out. Readers must therefore test for empty before indexing; changeLine then
// refuses changes and the paint methods draw the line unpressed. All words start at 0: unselected,
// unlocked and not blank.
void allocateStates(GridState& g)
{
    const auto rows = static_cast<size_t>(g.rows), columns = static_cast<size_t>(g.columns);
    auto zeros = [](size_t) { return 0u; };
    g.cellStates.clear();
    g.rowStates.clear();
    g.columnStates.clear();
    if (g.cellFlags & GRID_CELL_STATES)
        copyArray(g.cellStates, rows * columns, zeros);
    if (g.rowFlags & GRID_SELECT)
        copyArray(g.rowStates, rows, zeros);
    if (g.columnFlags & GRID_SELECT)
        copyArray(g.columnStates, columns, zeros);
}

// Replaces everything that came from an earlier description, so it serves both a new grid and a
// repeated GridCreate. The caller's arrays are read only during this call. States are allocated
// last because their sizes and presence depend on the counts and flags set above, and the
// selection is dropped because its rows and columns may no longer exist.
void copyDescription(GridState& g, const GridDesc& d)
{
    // Negative counts become 0, so the size_t products below cannot turn into huge sizes.
    g.columns = std::max(0, d.columns);
    g.rows = std::max(0, d.rows);
    g.cellWidth = d.cellWidth;
    g.rowTitleWidth = d.rowTitleWidth;
    g.cellFlags = d.cellFlags;
    g.columnFlags = d.columnFlags;
    g.rowFlags = d.rowFlags;
    const auto rows = static_cast<size_t>(g.rows), columns = static_cast<size_t>(g.columns);
    // Values are stored row by row: with 4 columns, row 2 column 1 is element 2 * 4 + 1 = 9. The
    // flag is true only if the array was given and fully copied; when it is false, paintCell asks
    // the owner for each cell instead.
    g.hasValues = d.values && copyArray(g.values, rows * columns, [&](size_t i) { return d.values[i]; });
    if (!d.values)
        g.values.clear();
    g.hasColumnTitles
        = d.columnTitles && copyArray(g.columnTitles, columns, [&](size_t i) { return titleCopy(d.columnTitles[i]); });
    if (!d.columnTitles)
        g.columnTitles.clear();
    g.hasRowTitles = d.rowTitles && copyArray(g.rowTitles, rows, [&](size_t i) { return titleCopy(d.rowTitles[i]); });
    if (!d.rowTitles)
        g.rowTitles.clear();
    g.hasColumnData = d.columnData && copyArray(g.columnData, columns, [&](size_t i) { return d.columnData[i]; });
    if (!d.columnData)
        g.columnData.clear();
    g.hasRowData = d.rowData && copyArray(g.rowData, rows, [&](size_t i) { return d.rowData[i]; });
    if (!d.rowData)
        g.rowData.clear();
    g.caption.reset();
    if (d.caption)
        g.caption = std::string(d.caption, strnlen(d.caption, GRID_TEXT_SIZE - 1));
    allocateStates(g);
    g.selection = CellRange {};
}

// ---- layout ---------------------------------------------------------------------------

int countLines(const std::string& s)
{
    // Counts line breaks, not lines: "a\nb" gives 1, the number of extra lines the title area
    // needs beyond its first.
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

RECT clientOf(HWND hwnd)
{
    RECT r {};
    GetClientRect(hwnd, &r);
    return r;
}

void invalidatePanes(GridState& g)
{
    InvalidateRect(g.item, nullptr, TRUE);
    for (HWND pane : {g.cellPane, g.columnPane, g.rowPane})
        InvalidateRect(pane, nullptr, TRUE);
}

// One scroll bar whose first visible column or row may go up to `limit`
// (0: everything fits).
void updateScrollBar(HWND bar, int limit, int& first)
{
    // `first` is the grid's own firstRow or firstColumn, so the clamp writes back. A grid scrolled
    // to row 30 whose limit falls to 12 continues from row 12, and one where everything fits goes
    // back to 0.
    if (limit > 0) {
        first = std::clamp(first, 0, limit);
        SetScrollRange(bar, SB_CTL, 0, limit, FALSE);
        SetScrollPos(bar, SB_CTL, first, TRUE);
        ShowWindow(bar, SW_SHOW);
    } else {
        first = 0;
        ShowWindow(bar, SW_HIDE);
    }
}

// The furthest the first visible column may go.  With widths of their
// own, the first column from which every column to the last fits the
// pane; otherwise columns - visible.
int columnScrollLimit(const GridState& g)
{
    if (!g.hasOwnWidths())
        return std::max(0, g.columns - g.visibleColumns);
    // Example with three columns of 100 pixels and a pane of 220: the total of 300 does not fit,
    // and from column 1 the remaining 200 do, so the limit is 1. Stopping there keeps the last
    // column at the right without scrolling into empty space.
    const int total = g.columnOffset(g.columns);
    if (total <= g.cellPaneWidthPx)
        return 0;
    int first = 0;
    while (first < g.columns - 1 && total - g.columnOffset(first) > g.cellPaneWidthPx)
        ++first;
    return std::max(1, first);
}

// With widths of their own, the visible columns are those that fit whole
// from the first visible one (at least one).
void fitColumns(GridState& g)
{
    if (!g.hasOwnWidths())
        return;
    // The count depends on which column comes first, so it must be worked out again after each
    // change of firstColumn. With widths 50, 50 and 200 in a pane of 200, two columns fit from
    // column 0 but only one from column 2.
    const int left = g.columnOffset(g.firstColumn);
    int n = 0;
    while (g.firstColumn + n < g.columns && g.columnOffset(g.firstColumn + n + 1) - left <= g.cellPaneWidthPx)
        ++n;
    g.visibleColumns = std::max(1, n);
}

// Shows each scroll bar while not everything fits and clamps the first
// visible column and row into its range.
void updateScrollBars(GridState& g)
{
    // The order matters: the horizontal call clamps firstColumn, and fitColumns then counts from
    // the clamped column. The row count that fits does not depend on firstRow, so the vertical bar
    // needs no second step.
    updateScrollBar(g.hScroll, columnScrollLimit(g), g.firstColumn);
    fitColumns(g);
    updateScrollBar(g.vScroll, std::max(0, g.rows - g.visibleRows), g.firstRow);
}

// Builds running left edges with one entry more than there are columns, the last being the total
// width. Widths 40, 0 and 60 give 0, 40, 40, 100; the hidden column has equal edges on both sides.
// Must run again whenever the widths, the shared width or the column count change.
void makeOffsets(GridState& g)
{
    g.ownOffsets.clear();
    if (!g.hasOwnWidths())
        return;
    g.ownOffsets.reserve(static_cast<size_t>(g.columns) + 1);
    int x = 0;
    g.ownOffsets.push_back(0);
    for (int c = 0; c < g.columns; ++c) {
        x += g.widthOf(c);
        g.ownOffsets.push_back(x);
    }
}

// Works in a fixed order: measure the font, size the title area, resize the item, place the
// children, then share the cell pane out among columns and rows. Each step uses the results of the
// one before. It ends by clamping the scroll positions and invalidating everything, so callers
// need no repaint of their own.
void layout(GridState& g)
{
    HDC dc = GetDC(g.item);
    HGDIOBJ oldFont = SelectObject(dc, g.font);
    SIZE digits {};
    GetTextExtentPoint32(dc, "00000", 5, &digits);
    SelectObject(dc, oldFont);
    ReleaseDC(g.item, dc);
    // An average digit width of at least 1, so that a failed or empty measurement cannot lead to a
    // zero column width and a division by zero below.
    const int digit = std::max<int>(1, digits.cx / 5);
    g.rowHeightPx = std::max<int>(1, digits.cy + 4);
    // Widths in the description count digits. With 7 pixel digits and a cell width of 8 this gives
    // 56 + 14 = 70 pixels; the 14 equals kMargin on both sides, which drawCell takes off again.
    g.columnWidthPx = digit * std::max(0, g.cellWidth) + 14;
    g.rowTitleWidthPx = digit * std::max(0, g.rowTitleWidth) + 14;

    // The caption and all column titles share one height, so the title with the most line breaks
    // decides it. A two-line title beside a one-line caption makes the area two rows high.
    int extra = g.caption ? countLines(*g.caption) : 0;
    for (const auto& t : g.columnTitles)
        if (t)
            extra = std::max(extra, countLines(*t));
    g.extraTitleLines = extra;
    g.titleHeightPx = (extra + 1) * g.rowHeightPx;

    // The item follows its dialog's size, but never below its minimum.
    RECT itemRect {};
    GetWindowRect(g.item, &itemRect);
    int width = itemRect.right - itemRect.left, height = itemRect.bottom - itemRect.top;
    const bool minimised = g.dialog && IsIconic(g.dialog);
    const RECT dialogNow = clientOf(g.dialog);
    const RECT& seen = g.dialogRect;
    // An all-zero rectangle means no dialog size has been noted yet, as when the grid was created
    // in a minimised dialog. The item then keeps its size instead of growing by the whole dialog.
    const bool recorded = seen.right != seen.left || seen.bottom != seen.top;
    // The item grows by the difference between the dialog's present and last noted client size. A
    // minimised dialog is left out, since its client area says nothing about the size it will
    // return to.
    if (!minimised && recorded) {
        width += (dialogNow.right - dialogNow.left) - (seen.right - seen.left);
        height += (dialogNow.bottom - dialogNow.top) - (seen.bottom - seen.top);
    }
    const int vBarWidth = GetSystemMetrics(SM_CXVSCROLL), hBarHeight = GetSystemMetrics(SM_CYHSCROLL);
    const int minWidth = g.rowTitleWidthPx + g.columnWidthPx + vBarWidth;
    const int minHeight = g.titleHeightPx + g.rowHeightPx + hBarHeight;
    const int growX = std::max(0, minWidth - width), growY = std::max(0, minHeight - height);
    width += growX;
    height += growY;
    if (!minimised) {
        // Notes the size the item now corresponds to, including the growth forced by the minimum.
        // Example: dialog 400 and item 300 wide, dialog shrinks to 200, so the item would be 100
        // but is held at 150. Noting 250 instead of 200 makes a return to 400 give 150 + 150 = 300
        // again; without it the item would end at 350.
        g.dialogRect = dialogNow;
        g.dialogRect.right += growX;
        g.dialogRect.bottom += growY;
    }
    if (width != itemRect.right - itemRect.left || height != itemRect.bottom - itemRect.top)
        SetWindowPos(g.item, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Read again after the resize, since the children must fit the item's new client area.
    const RECT client = clientOf(g.item);
    const int clientWidth = client.right, clientHeight = client.bottom;
    // The panes overlap their neighbours by a pixel, so two frames side by side show as one line.
    // cellRect repeats the same left and top offsets and has to change along with these.
    const int paneWidth = std::max(1, clientWidth + 2 - g.rowTitleWidthPx - vBarWidth);
    const int paneHeight = std::max(1, clientHeight + 1 - hBarHeight - g.titleHeightPx);
    const int left = g.rowTitleWidthPx - 1;
    MoveWindow(g.columnPane, left, 0, paneWidth, g.titleHeightPx + 1, FALSE);
    MoveWindow(g.rowPane, 0, g.titleHeightPx, g.rowTitleWidthPx, paneHeight, FALSE);
    MoveWindow(g.cellPane, left, g.titleHeightPx, paneWidth, paneHeight, FALSE);
    MoveWindow(g.hScroll, left, clientHeight - hBarHeight, paneWidth, hBarHeight, FALSE);
    MoveWindow(g.vScroll, clientWidth - vBarWidth, g.titleHeightPx, vBarWidth, paneHeight, FALSE);

    // The visible columns and rows share the pane out between them;
    // columns with widths of their own keep them.
    g.cellPaneWidthPx = paneWidth;
    if (g.hasOwnWidths()) {
        makeOffsets(g);
    } else {
        g.ownOffsets.clear();
        // Fits whole columns, then widens them to use up the pane. With a pane of 300 and columns
        // of 70, four fit and each becomes 75. The upper clamp keeps a grid of few columns from
        // leaving room for columns that do not exist; the lower one keeps the division below
        // valid.
        g.visibleColumns = std::clamp(paneWidth / g.columnWidthPx, 1, std::max(1, g.columns));
        g.columnWidthPx = std::max(1, paneWidth / g.visibleColumns);
    }
    g.visibleRows = std::max(1, paneHeight / g.rowHeightPx);
    // Rows are stretched the same way: 215 pixels at 20 each hold 10 rows, which become 21 high.
    // The title area keeps the height taken from the unstretched row.
    g.rowHeightPx = std::max(1, paneHeight / g.visibleRows);
    updateScrollBars(g);
    invalidatePanes(g);
}

// ---- invalidation -------------------------------------------------------------------

void invalidateRow(GridState& g, int row)
{
    // Cells are drawn one pixel larger than their step so that neighbours share a border, hence
    // the + 1 here and in the two methods below. The large right edge simply reaches past any
    // pane. A row that is scrolled away gives a rectangle outside the pane, which is harmless.
    const int y = (row - g.firstRow) * g.rowHeightPx;
    RECT r {0, y, 32767, y + g.rowHeightPx + 1};
    InvalidateRect(g.rowPane, &r, FALSE);
    InvalidateRect(g.cellPane, &r, FALSE);
}

void invalidateColumn(GridState& g, int column)
{
    const int x = g.columnX(column);
    RECT r {x, 0, x + g.widthOf(column) + 1, 32767};
    InvalidateRect(g.columnPane, &r, FALSE);
    InvalidateRect(g.cellPane, &r, FALSE);
}

void invalidateCell(GridState& g, int row, int column)
{
    const int x = g.columnX(column), y = (row - g.firstRow) * g.rowHeightPx;
    RECT r {x, y, x + g.widthOf(column) + 1, y + g.rowHeightPx + 1};
    InvalidateRect(g.cellPane, &r, FALSE);
}

// ---- selection ------------------------------------------------------------------------

// Rows and columns share their rules; `isRow` picks the arrays and codes.
struct Axis {
    // A reference into the GridState, so an Axis is made for one call and not kept.
    std::vector<uint32_t>& states;
    int flags, count, code;
    bool isRow;
};

Axis rowAxis(GridState& g)
{
    return {g.rowStates, g.rowFlags, g.rows, GRQ_ROW_SELECTION, true};
}

Axis columnAxis(GridState& g)
{
    return {g.columnStates, g.columnFlags, g.columns, GRQ_COLUMN_SELECTION, false};
}

// Writes one state word and tells the owner, but only if the word really changes; repeated selects
// cause neither a repaint nor a request. The new word is stored before ask runs, so the owner's
// callback already finds the line in its new state. The request carries the index in the row or
// the column field and -1 in the other.
void setLineState(GridState& g, const Axis& a, int index, uint32_t word)
{
    uint32_t& current = a.states[static_cast<size_t>(index)];
    if (current == word)
        return;
    current = word;
    GridRequest r = a.isRow ? makeRequest(g, a.code, index, -1) : makeRequest(g, a.code, -1, index);
    r.state = static_cast<int32_t>(word);
    if (a.isRow)
        invalidateRow(g, index);
    else
        invalidateColumn(g, index);
    ask(g, r);
}

// Applies a change to one row or column; true when it was accepted.
bool changeLine(GridState& g, const Axis& a, int index, Change change)
{
    // The index can come straight from a message, so it is checked against both the count and the
    // array, which is empty when selection is off or its allocation failed.
    if (!(a.flags & GRID_SELECT) || a.states.empty() || index < 0 || index >= a.count
        || static_cast<size_t>(index) >= a.states.size())
        return false;
    const uint32_t word = a.states[static_cast<size_t>(index)];
    if (word & GRID_STATE_LOCKED)
        return false;
    const bool selected = (word & GRID_STATE_SELECTED) != 0;
    // Toggle selects only a line that is not selected yet; otherwise it falls through to
    // deselecting.
    const bool select = change == Change::Select || (change == Change::Toggle && !selected);
    // Without GRID_MULTI the old selection is cleared first, so the owner hears of the deselected
    // line before the new one. Selecting row 5 while row 2 is selected sends row 2 with the bit
    // off, then row 5 with it on.
    if (select && !selected && !(a.flags & GRID_MULTI))
        for (int i = 0; i < a.count; ++i)
            if (i != index && (a.states[static_cast<size_t>(i)] & GRID_STATE_SELECTED))
                setLineState(g, a, i, a.states[static_cast<size_t>(i)] & ~GRID_STATE_SELECTED);
    // Only the selected bit is touched; the other bits of the word are carried over.
    setLineState(g, a, index, select ? (word | GRID_STATE_SELECTED) : (word & ~GRID_STATE_SELECTED));
    return true;
}

// Repaints one cell and reports its new selection state, adding the value when the grid holds
// values, so the owner need not look it up. Row and column must be in range, because the value is
// read without a check.
void tellCell(GridState& g, int row, int column, bool selected)
{
    GridRequest r = makeRequest(g, GRQ_CELL_SELECTION, row, column);
    r.state = selected ? GRID_STATE_SELECTED : 0;
    if (g.hasValues) {
        r.value = g.values[static_cast<size_t>(row) * g.columns + column];
        r.hasValue = 1;
    }
    invalidateCell(g, row, column);
    ask(g, r);
}

bool changeCell(GridState& g, int row, int column, Change change)
{
    // In a grid whose cells cannot be selected, a click or message on a cell acts on its whole
    // row, under the row's own flags and locks.
    if (!(g.cellFlags & GRID_CELL_SELECT))
        return changeLine(g, rowAxis(g), row, change);
    if (!g.rowInRange(row) || !g.columnInRange(column))
        return false;
    if (g.cellState(row, column) & GRID_STATE_LOCKED)
        return false;
    bool inside = g.selection.contains(row, column);
    const bool select = change == Change::Select || (change == Change::Toggle && !inside);
    if (select && !inside && !(g.cellFlags & GRID_CELL_MULTI) && !g.selection.empty()) {
        // The old range is copied and emptied before the owner is told, so a callback that asks
        // for the selection does not find cells that have just been given up. The range test in
        // the loop guards against a range reaching past the present rows or columns.
        const CellRange old = g.selection;
        g.selection = CellRange {};
        for (int r = old.firstRow; r <= old.lastRow; ++r)
            for (int c = old.firstColumn; c <= old.lastColumn; ++c)
                if (g.rowInRange(r) && g.columnInRange(c))
                    tellCell(g, r, c, false);
    }
    if (select != inside)
        tellCell(g, row, column, select);
    g.selection = select ? CellRange {column, row, column, row} : CellRange {};
    return true;
}

// Messages that select or deselect a list of entries (count 0 with null:
// all of them).  Returns the number accepted.
template<typename F> LRESULT forEntries(WPARAM count, LPARAM list, int all, F&& apply)
{
    // The callable returns whether an entry was accepted, and locked or out-of-range entries are
    // skipped without ending the loop. A null list with a nonzero count is refused and not read as
    // "all".
    const auto* entries = reinterpret_cast<const int*>(list);
    LRESULT accepted = 0;
    if (!entries) {
        if (count != 0)
            return 0;
        for (int i = 0; i < all; ++i)
            accepted += apply(i) ? 1 : 0;
        return accepted;
    }
    const auto n = static_cast<int>(std::min<WPARAM>(count, 0x7FFFFFFF));
    for (int i = 0; i < n; ++i)
        accepted += apply(entries[i]) ? 1 : 0;
    return accepted;
}

LRESULT selectedLines(const Axis& a, WPARAM capacity, LPARAM list)
{
    auto* out = reinterpret_cast<int*>(list);
    if (a.states.empty() || !out || capacity == 0)
        return 0;
    LRESULT n = 0;
    // Stops at the caller's capacity, so the list may be shorter than the selection. With rows 1,
    // 4 and 6 selected and room for two, it writes 1 and 4 and returns 2.
    for (int i = 0; i < a.count && static_cast<WPARAM>(n) < capacity; ++i)
        if (a.states[static_cast<size_t>(i)] & GRID_STATE_SELECTED)
            out[n++] = i;
    return n;
}

LRESULT selectedCells(const GridState& g, WPARAM capacity, LPARAM list)
{
    auto* out = reinterpret_cast<int*>(list);
    if (g.selection.empty() || !out || capacity == 0)
        return 0;
    LRESULT n = 0;
    for (int r = g.selection.firstRow; r <= g.selection.lastRow; ++r)
        for (int c = g.selection.firstColumn; c <= g.selection.lastColumn; ++c)
            if (static_cast<WPARAM>(n) < capacity && g.rowInRange(r) && g.columnInRange(c))
                out[n++] = (r & 0xFFFF) | (c << 16);
    return n;
}

LRESULT lockCell(GridState& g, WPARAM unlock, LPARAM where)
{
    const int row = LOWORD(where), column = HIWORD(where);
    if (!g.rowInRange(row) || !g.columnInRange(column))
        return 0;
    // The return value tells only that the cell is in range. The lock itself is stored only when
    // cells can be selected and the state array exists.
    if ((g.cellFlags & GRID_CELL_SELECT) && !g.cellStates.empty()) {
        uint32_t& s = g.cellStates[static_cast<size_t>(row) * g.columns + column];
        s = (unlock & 0x04) ? (s & ~GRID_STATE_LOCKED) : (s | GRID_STATE_LOCKED);
    }
    return 1;
}

// ---- scrolling ------------------------------------------------------------------------

void repaintNow(GridState& g, bool vertical)
{
    InvalidateRect(g.cellPane, nullptr, FALSE);
    InvalidateRect(vertical ? g.rowPane : g.columnPane, nullptr, FALSE);
    if (vertical) { // the corner's request names the first visible row
        const RECT corner {0, 0, g.rowTitleWidthPx, g.titleHeightPx + 1};
        InvalidateRect(g.item, &corner, FALSE);
    }
    UpdateWindow(g.item);
    UpdateWindow(g.cellPane);
    UpdateWindow(vertical ? g.rowPane : g.columnPane);
}

void onScroll(GridState& g, bool vertical, WPARAM wParam)
{
    const int code = LOWORD(wParam);
    const int visible = vertical ? g.visibleRows : g.visibleColumns;
    const int limit = vertical ? std::max(0, g.rows - g.visibleRows) : columnScrollLimit(g);
    // A reference into the state: assigning `first` below is what actually scrolls the grid.
    int& first = vertical ? g.firstRow : g.firstColumn;
    HWND bar = vertical ? g.vScroll : g.hScroll;
    const int current = first;
    int pos = current;
    switch (code) {
    case SB_LINEUP:
        if (current <= 0)
            return;
        pos = current - 1;
        // A line is a column that shows: hidden ones are passed over.
        while (!vertical && pos > 0 && g.columnHidden(pos))
            --pos;
        break;
    case SB_LINEDOWN:
        if (current >= limit)
            return;
        pos = current + 1;
        while (!vertical && pos < limit && g.columnHidden(pos))
            ++pos;
        break;
    case SB_PAGEUP:
        pos = current - visible;
        break;
    case SB_PAGEDOWN:
        pos = current + visible;
        break;
    case SB_THUMBTRACK:
        // The scroll message carries only 16 bits of position, which would wrap past row 65535, so
        // the vertical bar is asked for its full tracking position. The horizontal bar uses the 16
        // bits from the message.
        if (vertical) {
            SCROLLINFO si {sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(bar, SB_CTL, &si);
            pos = si.nTrackPos;
        } else {
            pos = HIWORD(wParam);
        }
        break;
    // The end of a drag and the closing message arrive here with `pos` unchanged; tracking has
    // already moved the grid, and they only set the bar to where it stands.
    default:
        break;
    }
    pos = std::clamp(pos, 0, limit);
    // While the thumb is being dragged the bar moves it itself, so the position is not set until
    // the drag ends.
    if (code != SB_THUMBTRACK)
        SetScrollPos(bar, SB_CTL, pos, TRUE);
    first = pos;
    // With widths of their own, the number of columns that fit changes with the first one, and the
    // next page step uses that number.
    if (!vertical)
        fitColumns(g);
    if (code != SB_THUMBPOSITION && code != SB_ENDSCROLL && pos != current)
        repaintNow(g, vertical);
}

void scrollTo(GridState& g, bool vertical, WPARAM index)
{
    const int total = vertical ? g.rows : g.columns;
    const int limit = vertical ? std::max(0, g.rows - g.visibleRows) : columnScrollLimit(g);
    if (limit <= 0 || index >= static_cast<WPARAM>(total))
        return;
    // An index near the end is pulled back so that the last page stays full: with 100 rows and 10
    // visible, asking for row 95 puts row 90 first. An index beyond the count is ignored instead.
    const int wanted = std::min(static_cast<int>(index), limit);
    int& first = vertical ? g.firstRow : g.firstColumn;
    if (wanted == first)
        return;
    first = wanted;
    if (!vertical)
        fitColumns(g);
    SetScrollPos(vertical ? g.vScroll : g.hScroll, SB_CTL, wanted, TRUE);
    InvalidateRect(g.cellPane, nullptr, FALSE);
    InvalidateRect(vertical ? g.rowPane : g.columnPane, nullptr, FALSE);
}

// ---- painting -------------------------------------------------------------------------

struct Look {
    // How one title or cell is to be drawn. It starts with system colours and no symbol, and
    // applyAnswer overwrites it when the owner was asked. symbolColor matters only when symbol is
    // not 0.
    COLORREF background;
    COLORREF text;
    COLORREF symbolColor;
    int symbol = 0;
};

COLORREF colorOf(const GridState& g, int32_t answered, int systemDefault)
{
    // -1 is the owner's way to say "the usual colour". For other values the top byte is cleared,
    // because in a COLORREF it would change how the colour is interpreted.
    if (answered == -1)
        return GetSysColor(systemDefault);
    const auto c = static_cast<COLORREF>(answered) & 0x00FFFFFF;
    if (g.palette)
        return PALETTEINDEX(GetNearestPaletteIndex(g.palette, c));
    return c;
}

// Solid fills take the platform's span route; the system colours' brushes
// are kept by the system, others are made for the one fill.
void fill(HDC dc, const RECT& r, COLORREF color)
{
    // Brushes from GetSysColorBrush belong to the system and must not be deleted, so this path
    // returns before the DeleteObject below, which is only for the brush made here.
    for (int index : {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_GRAYTEXT})
        if (color == GetSysColor(index)) {
            FillRect(dc, &r, GetSysColorBrush(index));
            return;
        }
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void hLine(HDC dc, int x0, int x1, int y, COLORREF c)
{
    const RECT r {x0, y, x1, y + 1};
    fill(dc, r, c);
}

void vLine(HDC dc, int x, int y0, int y1, COLORREF c)
{
    const RECT r {x, y0, x + 1, y1};
    fill(dc, r, c);
}

void drawButton(HDC dc, const RECT& r, COLORREF background, bool sunken)
{
    // The face is filled first and the edges drawn over it. A selected cell swaps the edge
    // colours, dark above and left, light below and right, which makes it look pressed in.
    const RECT inner {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    fill(dc, inner, background);
    const COLORREF light = GetSysColor(COLOR_WINDOW), dark = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF shadow = GetSysColor(COLOR_GRAYTEXT);
    const COLORREF topLeft = sunken ? dark : light, bottomRight = sunken ? light : shadow;
    hLine(dc, r.left, r.right, r.top, topLeft);
    vLine(dc, r.left, r.top, r.bottom, topLeft);
    hLine(dc, r.left + 1, r.right, r.bottom - 1, bottomRight);
    vLine(dc, r.right - 1, r.top + 1, r.bottom, bottomRight);
}

// The small shapes an owner may put at the left of a cell or title.
void drawSymbol(HDC dc, int symbol, COLORREF color, int a, int top, int cy)
{
    if (symbol < 1 || symbol > 18)
        return;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HPEN windowPen = CreatePen(PS_SOLID, 1, window);
    HBRUSH brush = CreateSolidBrush(color);
    HBRUSH windowBrush = CreateSolidBrush(window);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    auto use = [&](HGDIOBJ p, HGDIOBJ b) {
        SelectObject(dc, p);
        SelectObject(dc, b);
    };
    // LineTo leaves out its end point. In `plus` the horizontal line from a + 6 to a + 17
    // therefore covers a + 6 to a + 16, eleven pixels centred on a + 11.
    auto line = [&](int x0, int y0, int x1, int y1) {
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    };
    const int cx = a + 11;
    // Ellipse and Rectangle leave out their right and bottom edges, so `d` is the size in pixels:
    // square(11) covers cx - 5 to cx + 5, with the centre exactly on cx.
    auto circle = [&](int d) { Ellipse(dc, cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d); };
    auto square = [&](int d) { Rectangle(dc, cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d); };
    auto plus = [&] {
        line(a + 6, cy, a + 17, cy);
        line(cx, cy - 5, cx, cy + 6);
    };
    auto asterisk = [&] {
        line(cx, cy - 5, cx, cy + 6);
        line(a + 7, cy - 4, a + 16, cy + 5);
        line(a + 7, cy + 4, a + 16, cy - 5);
    };
    const POINT up[3] = {{a + 6, cy + 3}, {a + 11, cy - 5}, {a + 16, cy + 3}};
    const POINT down[3] = {{a + 6, cy - 3}, {a + 11, cy + 5}, {a + 16, cy - 3}};
    switch (symbol) {
    case 1: {
        const POINT corner[3] = {{a + 3, top + 3}, {a + 16, top + 3}, {a + 3, top + 16}};
        use(pen, brush);
        Polygon(dc, corner, 3);
        break;
    }
    case 2: {
        HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        use(white, GetStockObject(NULL_BRUSH));
        circle(10);
        circle(6);
        use(windowPen, windowBrush);
        Rectangle(dc, cx - 1, cy - 1, cx + 1, cy + 1);
        SelectObject(dc, pen);
        DeleteObject(white);
        break;
    }
    case 3:
        square(11);
        break;
    case 4:
        use(pen, brush);
        square(11);
        break;
    case 5:
        use(pen, brush);
        circle(10);
        break;
    case 6:
        circle(10);
        break;
    case 7:
        plus();
        break;
    case 8:
        asterisk();
        break;
    case 9:
    case 10:
        circle(14);
        if (symbol == 10)
            use(pen, brush);
        square(6);
        break;
    case 11:
        circle(14);
        plus();
        break;
    case 12:
        circle(14);
        asterisk();
        break;
    case 13:
        use(pen, windowBrush);
        Polygon(dc, up, 3);
        break;
    case 14:
        use(windowPen, brush);
        Polygon(dc, up, 3);
        break;
    case 15:
    case 16:
        use(windowPen, windowBrush);
        circle(16);
        SelectObject(dc, pen);
        circle(16);
        use(symbol == 16 ? windowPen : pen, symbol == 16 ? brush : windowBrush);
        Polygon(dc, up, 3);
        break;
    case 17:
        square(11);
        line(cx - 5, cy - 5, cx + 6, cy + 6);
        line(cx - 5, cy + 5, cx + 6, cy - 6);
        break;
    case 18:
        use(windowPen, brush);
        Polygon(dc, down, 3);
        break;
    default:
        break;
    }
    // The old pen and brush go back first, because GDI objects must not be deleted while they are
    // selected into a device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(windowPen);
    DeleteObject(brush);
    DeleteObject(windowBrush);
}

// One title or cell: the button, the symbol, then the text in bands of
// `band` pixels, one band per line.
void drawCell(
    HDC dc, const RECT& r, const Look& look, bool sunken, const std::string& text, int lines, int band, UINT align)
{
    drawButton(dc, r, look.background, sunken);
    const int cy = (r.top + r.bottom - 1) / 2;
    drawSymbol(dc, look.symbol, look.symbolColor, r.left, r.top, cy);
    SetTextColor(dc, look.text);
    SetBkMode(dc, TRANSPARENT);
    for (int h = 0; h < lines; ++h) {
        const std::string line = lines == 1 ? text : lineOf(text, h);
        if (line.empty())
            continue;
        // Example for two lines in a title area of 40 pixels: the callers pass a band of (40 - 5)
        // / 2 = 17, so the lines take 2 to 19 and 19 to 36 below the top. A single line uses the
        // full height instead and is centred in it.
        RECT t {r.left + kMargin, r.top + 2 + h * band, r.right - kMargin, r.top + 2 + (h + 1) * band};
        if (lines == 1)
            t = RECT {r.left + kMargin, r.top, r.right - kMargin, r.bottom};
        DrawText(dc, line.c_str(), static_cast<int>(line.size()), &t, align | DT_SINGLELINE | DT_VCENTER);
    }
}

// Applies an owner's answer of colours and symbol.  With a symbol the
// background keeps `plain` and the answered colour is the symbol's.
void applyAnswer(const GridState& g, const GridRequest& r, Look& look, COLORREF plain, int plainIndex)
{
    look.symbol = r.symbol;
    if (r.symbol) {
        look.background = plain;
        look.symbolColor = colorOf(g, r.background, plainIndex);
    } else {
        look.background = colorOf(g, r.background, plainIndex);
    }
    look.text = colorOf(g, r.textColor, COLOR_WINDOWTEXT);
}

bool numbered(int flags, bool hasData)
{
    // Numbering from data counts only when the data array is present; the index flag needs nothing
    // else.
    return ((flags & GRID_TITLE_DATA) && hasData) || (flags & GRID_TITLE_INDEX);
}

void paintColumnTitle(GridState& g, HDC dc, int column)
{
    const auto c = static_cast<size_t>(column);
    Look look {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWTEXT), 0, 0};
    std::string text;
    UINT align = (g.rowFlags & GRID_RIGHT_ALIGN) ? DT_RIGHT : DT_LEFT;
    // Three sources in order: a title from the array, a number, or the owner. An array title is
    // still put into the request, so the owner may change its text, colours or symbol for this
    // paint. A numbered title is drawn without asking.
    const bool fromArray = g.hasColumnTitles && g.columnTitles[c];
    if (!fromArray && numbered(g.columnFlags, g.hasColumnData)) {
        text = columnTitle(g, column);
    } else {
        GridRequest r = makeRequest(g, GRQ_COLUMN_TITLE, -1, column);
        if (fromArray)
            std::memcpy(r.text, g.columnTitles[c]->c_str(), g.columnTitles[c]->size() + 1);
        ask(g, r);
        text = r.text;
        applyAnswer(g, r, look, GetSysColor(COLOR_BTNFACE), COLOR_BTNFACE);
        if (r.symbol)
            align = DT_RIGHT;
    }
    const int x = g.columnX(column);
    const RECT rect {x, 0, x + g.widthOf(column) + 1, g.titleHeightPx + 1};
    const bool sunken = !g.columnStates.empty() && (g.columnStates[c] & GRID_STATE_SELECTED);
    const int lines = g.extraTitleLines + 1;
    drawCell(dc, rect, look, sunken, text, lines, (g.titleHeightPx - 5) / lines, align);
}

void paintRowTitle(GridState& g, HDC dc, int row)
{
    const auto i = static_cast<size_t>(row);
    Look look {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWTEXT), 0, 0};
    std::string text;
    // Unlike column titles, a row title held in the array is drawn as it is, and the owner is
    // asked only when there is neither a title nor a number.
    if ((g.hasRowTitles && g.rowTitles[i]) || numbered(g.rowFlags, g.hasRowData)) {
        text = rowTitle(g, row);
    } else {
        GridRequest r = makeRequest(g, GRQ_ROW_TITLE, row, -1);
        ask(g, r);
        text = r.text;
        applyAnswer(g, r, look, GetSysColor(COLOR_BTNFACE), COLOR_BTNFACE);
    }
    const int y = g.rowHeightPx * (row - g.firstRow);
    const RECT rect {0, y, g.rowTitleWidthPx, y + g.rowHeightPx + 1};
    const bool sunken = !g.rowStates.empty() && (g.rowStates[i] & GRID_STATE_SELECTED);
    const UINT align = (g.columnFlags & GRID_RIGHT_ALIGN) ? DT_RIGHT : DT_LEFT;
    drawCell(dc, rect, look, sunken, text, 1, g.rowHeightPx - 5, align);
}

void paintCell(GridState& g, HDC dc, int row, int column)
{
    // A blank cell is neither asked for nor drawn; what shows there is the pane's background.
    if (g.cellState(row, column) & GRID_STATE_BLANK)
        return;
    Look look {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), 0, 0};
    std::string text;
    // A grid that holds its values never asks the owner while painting cells. Otherwise the owner
    // may answer with a number, formatted here like a stored one, or with ready text.
    if (g.hasValues) {
        text = formatValue(g, g.values[static_cast<size_t>(row) * g.columns + column], false);
    } else {
        GridRequest r = makeRequest(g, GRQ_CELL, row, column);
        ask(g, r);
        text = r.hasValue ? formatValue(g, r.value, false) : std::string(r.text);
        applyAnswer(g, r, look, GetSysColor(COLOR_WINDOW), COLOR_WINDOW);
    }
    const int x = g.columnX(column), y = g.rowHeightPx * (row - g.firstRow);
    const RECT rect {x, y, x + g.widthOf(column) + 1, y + g.rowHeightPx + 1};
    // A cell looks pressed if it is selected itself or lies in a selected row or column; no cell
    // state changes when a line is selected.
    const bool sunken = g.selection.contains(row, column)
        || (!g.rowStates.empty() && (g.rowStates[static_cast<size_t>(row)] & GRID_STATE_SELECTED))
        || (!g.columnStates.empty() && (g.columnStates[static_cast<size_t>(column)] & GRID_STATE_SELECTED));
    drawCell(dc, rect, look, sunken, text, 1, g.rowHeightPx - 5, DT_RIGHT);
}

void frame(HDC dc, const RECT& r)
{
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWTEXT));
}

// The part of a pane inside the update rectangle: first..last along one axis.
void visibleRange(int from, int to, int step, int first, int visible, int count, int& lo, int& hi)
{
    // Example with a step of 20, first row 5, 6 visible and 40 in all: an update from 30 to 70
    // gives rows 6 to 8. first + visible allows one row more than fits whole, for the strip cut
    // off at the edge. With a count of 0 the end becomes -1 and the paint loops do nothing.
    lo = first + std::max(0, from) / step;
    hi = std::min({first + std::max(0, to) / step, first + visible, count - 1});
}

HPALETTE selectPaletteAndFont(const GridState& g, HDC dc, HGDIOBJ& oldFont)
{
    HPALETTE oldPalette = nullptr;
    // The palette has to be selected before any drawing, since colorOf returns palette indexes
    // when the grid has one. The caller puts the old palette and font back before EndPaint.
    if (g.palette) {
        oldPalette = SelectPalette(dc, g.palette, TRUE);
        RealizePalette(dc);
    }
    oldFont = SelectObject(dc, g.font);
    return oldPalette;
}

void paintPane(GridState& g, HWND pane)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(pane, &ps);
    if (!dc)
        return;
    HGDIOBJ oldFont = nullptr;
    HPALETTE oldPalette = selectPaletteAndFont(g, dc, oldFont);
    const int id = GetDlgCtrlID(pane);
    const int part = id == kCellPaneId ? GRID_PART_CELLS
        : id == kColumnPaneId          ? GRID_PART_COLUMN_TITLES
                                       : GRID_PART_ROW_TITLES;
    // beginPart and endPart enclose all requests of one pane's paint, so the two calls must stay
    // paired around the loops.
    beginPart(g, part);
    const RECT& u = ps.rcPaint;
    int r0 = 0, r1 = -1, c0 = 0, c1 = -1;
    visibleRange(u.top, u.bottom, g.rowHeightPx, g.firstRow, g.visibleRows, g.rows, r0, r1);
    if (g.hasOwnWidths()) {
        // Every column with pixels in the update rectangle, the one cut
        // by the pane's right edge too.
        c0 = g.columnAt(std::max(0, static_cast<int>(u.left)));
        // The right edge of the update rectangle is exclusive, hence the - 1. columnAt may give a
        // place past the last column, which the min brings back.
        c1 = std::min(g.columnAt(std::max(0, static_cast<int>(u.right) - 1)), g.columns - 1);
    } else {
        visibleRange(u.left, u.right, g.columnWidthPx, g.firstColumn, g.visibleColumns, g.columns, c0, c1);
    }
    if (part == GRID_PART_COLUMN_TITLES)
        for (int c = c0; c <= c1; ++c)
            paintColumnTitle(g, dc, c);
    else if (part == GRID_PART_ROW_TITLES)
        for (int r = r0; r <= r1; ++r)
            paintRowTitle(g, dc, r);
    else
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                paintCell(g, dc, r, c);
    if (g.hasOwnWidths() && part != GRID_PART_ROW_TITLES) {
        // Right of the last column: nothing left over from before.
        RECT rest = clientOf(pane);
        rest.left = g.columnX(g.columns) + 1;
        if (rest.left < rest.right)
            fill(dc, rest, GetSysColor(COLOR_BTNFACE));
    }
    // Drawn last so that the cells along the edges leave it whole.
    frame(dc, clientOf(pane));
    endPart(g, part);
    SelectObject(dc, oldFont);
    if (oldPalette)
        SelectPalette(dc, oldPalette, TRUE);
    EndPaint(pane, &ps);
}

void paintItem(GridState& g)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(g.item, &ps);
    if (!dc)
        return;
    HGDIOBJ oldFont = nullptr;
    HPALETTE oldPalette = selectPaletteAndFont(g, dc, oldFont);
    const RECT client = clientOf(g.item);
    const int vBar = GetSystemMetrics(SM_CXVSCROLL), hBar = GetSystemMetrics(SM_CYHSCROLL);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // These strips are not covered by the panes, and the item does not erase its background, so
    // they are filled here. The frame comes after the fills because it runs along their outer
    // edges.
    fill(dc, RECT {0, client.bottom - hBar, g.rowTitleWidthPx, client.bottom}, face);
    fill(dc, RECT {client.right - vBar, 0, client.right, client.bottom}, face);
    // The corner without a caption shows the button face, not what was there before.
    fill(dc, RECT {0, 0, g.rowTitleWidthPx, g.titleHeightPx + 1}, face);
    frame(dc, client);

    beginPart(g, GRID_PART_CAPTION);
    // The owner is asked even when a caption was given, and the stored caption goes along in the
    // request. The final text is what the request holds afterwards, so the owner can replace or
    // clear it.
    GridRequest r = makeRequest(g, GRQ_CAPTION, g.firstRow, -1);
    if (g.caption)
        std::memcpy(r.text, g.caption->c_str(), g.caption->size() + 1);
    ask(g, r);
    if (r.text[0]) {
        Look look {face, GetSysColor(COLOR_GRAYTEXT), 0, 0};
        const RECT corner {0, 0, g.rowTitleWidthPx, g.titleHeightPx + 1};
        const int lines = g.extraTitleLines + 1;
        drawCell(dc, corner, look, false, r.text, lines, (g.titleHeightPx - 5) / lines, DT_LEFT);
    }
    endPart(g, GRID_PART_CAPTION);
    SelectObject(dc, oldFont);
    if (oldPalette)
        SelectPalette(dc, oldPalette, TRUE);
    EndPaint(g.item, &ps);
}

// ---- the item's messages ----------------------------------------------------------

// Widths of their own for the first `count` columns (count 0: back to
// the one shared width).  Widths are taken from 0 to kMostWidth pixels.
LRESULT setColumnWidths(GridState& g, WPARAM count, LPARAM list)
{
    constexpr int kMostWidth = 10000;
    constexpr WPARAM kMostColumns = 65535; // their sum stays far inside an int
    const auto* widths = reinterpret_cast<const int*>(list);
    if (count > 0 && !widths)
        return 0;
    // At most 65535 widths of 10000 pixels add up to 655,350,000, below the int limit of
    // 2,147,483,647, so the running offsets cannot overflow.
    const auto n = static_cast<size_t>(std::min(count, kMostColumns));
    std::vector<int> taken(n);
    for (size_t i = 0; i < n; ++i)
        taken[i] = std::clamp(widths[i], 0, kMostWidth);
    if (taken == g.ownWidths)
        return static_cast<LRESULT>(n); // laid out already
    // Stored before layout, which reads the widths both for the offsets and for the scroll limit.
    // An empty list leaves no own widths, and layout returns to equal columns.
    g.ownWidths = std::move(taken);
    layout(g);
    return static_cast<LRESULT>(n);
}

// A cell's rectangle in the item's client area: 1 when the cell is in
// range and some of it shows in the cell pane, 0 otherwise (the rectangle
// is still filled for a cell in range).
LRESULT cellRect(const GridState& g, WPARAM where, RECT* out)
{
    const int row = LOWORD(where), column = HIWORD(where);
    if (!out || !g.rowInRange(row) || !g.columnInRange(column))
        return 0;
    const RECT pane = clientOf(g.cellPane);
    // Example: first row 2, rows 20 high, titles 24 high. Row 4 starts at (4 - 2) * 20 = 40 in the
    // pane and at 64 in the item. Rows above the first one get a negative y, so the row is
    // compared directly in the visibility test.
    const int x = g.columnX(column), y = (row - g.firstRow) * g.rowHeightPx;
    const int left = g.rowTitleWidthPx - 1, top = g.titleHeightPx;
    *out = RECT {left + x, top + y, left + x + g.widthOf(column), top + y + g.rowHeightPx};
    const bool shows = row >= g.firstRow && y < pane.bottom && x + g.widthOf(column) > 0 && x < pane.right
        && !g.columnHidden(column);
    return shows ? 1 : 0;
}

LRESULT gridMessage(GridState& g, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case GM_LAYOUT:
        layout(g);
        return 0;
    case GM_GETSELROWS:
        return selectedLines(rowAxis(g), wParam, lParam);
    case GM_SELROWS:
    case GM_DESELROWS: {
        const Change change = message == GM_SELROWS ? Change::Select : Change::Deselect;
        return forEntries(wParam, lParam, g.rows, [&](int e) { return changeLine(g, rowAxis(g), e & 0xFFFF, change); });
    }
    case GM_GETSTATE:
        if (lParam)
            *reinterpret_cast<GridState**>(lParam) = &g;
        return 0;
    case GM_SCROLLTOROW:
        scrollTo(g, true, wParam);
        return 0;
    case GM_SETPALETTE:
        g.palette = reinterpret_cast<HPALETTE>(lParam);
        invalidatePanes(g);
        return 0;
    case GM_SETFONT:
        g.font = lParam ? reinterpret_cast<HFONT>(lParam) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        invalidatePanes(g);
        return 0;
    case GM_SCROLLTOCOLUMN:
        scrollTo(g, false, wParam);
        return 0;
    case GM_SETCALLBACK:
        g.callback = reinterpret_cast<GridCallback>(lParam);
        return 0;
    case GM_GETSELCOLUMNS:
        return selectedLines(columnAxis(g), wParam, lParam);
    case GM_SELCOLUMNS:
    case GM_DESELCOLUMNS: {
        const Change change = message == GM_SELCOLUMNS ? Change::Select : Change::Deselect;
        return forEntries(
            wParam, lParam, g.columns, [&](int e) { return changeLine(g, columnAxis(g), e & 0xFFFF, change); });
    }
    case GM_GETSELCELLS:
        return selectedCells(g, wParam, lParam);
    case GM_SELCELLS:
    case GM_DESELCELLS: {
        const Change change = message == GM_SELCELLS ? Change::Select : Change::Deselect;
        // All cells need two indexes, which forEntries cannot supply, so this case has its own
        // loops. The call below passes 0 for "all", as it is reached with a null list only when
        // the count is not 0.
        if (!lParam && wParam == 0) {
            LRESULT n = 0;
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.columns; ++c)
                    n += changeCell(g, r, c, change) ? 1 : 0;
            return n;
        }
        return forEntries(wParam, lParam, 0,
            [&](int e) { return changeCell(g, e & 0xFFFF, static_cast<int>(static_cast<unsigned>(e) >> 16), change); });
    }
    case GM_LOCKCELL:
        return lockCell(g, wParam, lParam);
    case GM_SETCOLUMNWIDTHS:
        return setColumnWidths(g, wParam, lParam);
    case GM_GETCOLUMNWIDTHS: {
        // Without a buffer the answer is the number of columns, so a caller can first ask for the
        // size and then pass a list of that length.
        auto* out = reinterpret_cast<int*>(lParam);
        if (!out)
            return g.columns;
        const int n = static_cast<int>(std::min<WPARAM>(wParam, static_cast<WPARAM>(g.columns)));
        for (int c = 0; c < n; ++c)
            out[c] = g.widthOf(c);
        return n;
    }
    case GM_GETCELLRECT:
        return cellRect(g, wParam, reinterpret_cast<RECT*>(lParam));
    default:
        return 0;
    }
}

void onRelease(GridState& g, HWND pane, int x, int y)
{
    // Coordinates are signed and can be negative; dividing them would round towards 0 and hit the
    // first row or column.
    if (x < 0 || y < 0)
        return;
    int column = g.columnAt(x);
    // A hidden column's few pixels belong to the next column shown.
    while (column < g.columns && g.columnHidden(column))
        ++column;
    const int row = y / g.rowHeightPx + g.firstRow;
    switch (GetDlgCtrlID(pane)) {
    case kColumnPaneId:
        if (column < g.columns)
            changeLine(g, columnAxis(g), column, Change::Toggle);
        break;
    // The pane decides what a release means: a title toggles its whole line, a cell toggles
    // through changeCell. Releases past the last row or column do nothing.
    case kRowPaneId:
        if (row < g.rows)
            changeLine(g, rowAxis(g), row, Change::Toggle);
        break;
    case kCellPaneId:
        if (row < g.rows && column < g.columns)
            changeCell(g, row, column, Change::Toggle);
        break;
    default:
        break;
    }
}

GridState* paneState(HWND pane)
{
    return reinterpret_cast<GridState*>(GetWindowLongPtr(pane, kStateWord));
}

HWND makeChild(HWND item, LPCSTR className, DWORD style, int id)
{
    return CreateWindowEx(0, className, "", WS_CHILD | style, 0, 0, 1, 1, item,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// A window left behind by a grid whose state is gone: its panes and bars.
void removeLeftovers(HWND item)
{
    for (int id : {kCellPaneId, kColumnPaneId, kRowPaneId, kVScrollId, kHScrollId})
        if (HWND child = GetDlgItem(item, id))
            DestroyWindow(child);
}

HWND createGrid(HWND dialog, int itemId, const GridDesc& desc)
{
    HWND item = GetDlgItem(dialog, itemId);
    if (!item)
        return nullptr;
    // The item is a grid already: it takes the new description and keeps its windows, font and
    // callback, while palette and selection are reset. The procedure is not swapped a second time,
    // which would store DlgGridProc as its own predecessor and make unhandled messages call it
    // without end.
    if (GridState* g = stateOf(item)) {
        copyDescription(*g, desc);
        g->palette = nullptr;
        layout(*g);
        return item;
    }
    if (GetDlgItem(item, kCellPaneId))
        removeLeftovers(item);
    // The unique_ptr owns the state while creation can still fail. Once release has run,
    // destroyGrid is what frees it.
    auto owned = std::unique_ptr<GridState>(new (std::nothrow) GridState);
    if (!owned)
        return nullptr;
    GridState& g = *owned;
    g.dialog = dialog;
    g.item = item;
    g.itemId = itemId;
    g.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    g.hScroll = makeChild(item, "SCROLLBAR", SBS_HORZ, kHScrollId);
    g.vScroll = makeChild(item, "SCROLLBAR", SBS_VERT, kVScrollId);
    g.cellPane = makeChild(item, KSGRID_CLASS, WS_VISIBLE, kCellPaneId);
    g.columnPane = makeChild(item, KSGRID_CLASS, WS_VISIBLE, kColumnPaneId);
    g.rowPane = makeChild(item, KSGRID_CLASS, WS_VISIBLE, kRowPaneId);
    if (!g.hScroll || !g.vScroll || !g.cellPane || !g.columnPane || !g.rowPane) {
        removeLeftovers(item);
        return nullptr;
    }
    for (HWND pane : {g.cellPane, g.columnPane, g.rowPane})
        SetWindowLongPtr(pane, kStateWord, reinterpret_cast<LONG_PTR>(&g));
    g.previousProc
        = reinterpret_cast<WNDPROC>(SetWindowLongPtr(item, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DlgGridProc)));
    if (!IsIconic(dialog))
        g.dialogRect = clientOf(dialog);
    copyDescription(g, desc);
    owned.release();
    layout(g);
    return item;
}

void destroyGrid(HWND item)
{
    GridState* g = stateOf(item);
    if (!g)
        return;
    // The old procedure returns first and the panes' words are cleared before the children are
    // destroyed, so messages sent during the teardown find no grid. The state is deleted last
    // because the lines above still read from it.
    if (g->previousProc)
        SetWindowLongPtr(item, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g->previousProc));
    for (HWND pane : {g->cellPane, g->columnPane, g->rowPane})
        SetWindowLongPtr(pane, kStateWord, 0);
    removeLeftovers(item);
    delete g;
}

// ---- rows -------------------------------------------------------------------------

template<typename T> void insertRun(std::vector<T>& v, size_t at, size_t n, const T* from, T fallback)
{
    // Inserts one row's worth of elements. With 3 columns, row 2 goes in at element 6. Without a
    // source the run consists of the fallback value, which keeps the array at rows times columns.
    std::vector<T> run(n, fallback);
    if (from)
        std::copy(from, from + n, run.begin());
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at * n), run.begin(), run.end());
}

LONG addLine(HWND item, int index, const char* title, const int* data, const float* values)
{
    GridState* gp = stateOf(item);
    if (!gp)
        return 0;
    GridState& g = *gp;
    // An index equal to the row count appends, as does any negative index; a larger one is
    // refused, so no gaps arise.
    if (index > g.rows)
        return 0;
    if (index < 0)
        index = g.rows;
    const auto at = static_cast<size_t>(index), columns = static_cast<size_t>(g.columns);
    // The first line decides which arrays the grid keeps: those passed as null are absent for
    // later lines too. Later lines that leave out a kept array get an empty title, 0 or 0.0. State
    // arrays are made anew because deleteLine clears them with the last row.
    if (g.rows == 0) {
        g.hasRowTitles = title != nullptr;
        g.rowTitles.clear();
        if (title)
            g.rowTitles.push_back(titleCopy(title));
        g.hasValues = values != nullptr;
        g.values.assign(values ? values : nullptr, values ? values + columns : nullptr);
        g.hasRowData = data != nullptr;
        g.rowData.assign(data ? 1 : 0, data ? *data : 0);
        g.rows = 1;
        allocateStates(g);
    } else {
        if (g.hasRowTitles)
            g.rowTitles.insert(g.rowTitles.begin() + static_cast<std::ptrdiff_t>(at),
                title ? titleCopy(title) : std::optional<std::string>(std::string()));
        if (g.hasValues)
            insertRun(g.values, at, columns, values, 0.0f);
        if (g.hasRowData)
            g.rowData.insert(g.rowData.begin() + static_cast<std::ptrdiff_t>(at), data ? *data : 0);
        if (!g.cellStates.empty())
            insertRun<uint32_t>(g.cellStates, at, columns, nullptr, 0u);
        if (!g.rowStates.empty())
            g.rowStates.insert(g.rowStates.begin() + static_cast<std::ptrdiff_t>(at), 0u);
        ++g.rows;
        // The selected cells keep their rows.
        if (!g.selection.empty() && g.selection.lastRow >= index) {
            // A selection below the new line moves down whole: row 4 becomes row 5 after an insert
            // at 2. An insert inside a range moves only its end.
            if (g.selection.firstRow >= index)
                ++g.selection.firstRow;
            ++g.selection.lastRow;
        }
    }
    if (g.rows > g.visibleRows)
        g.firstRow = std::min(index, g.rows - g.visibleRows);
    updateScrollBars(g);
    invalidatePanes(g);
    return 1;
}

LONG deleteLine(HWND item, int index, BOOL byData)
{
    GridState* gp = stateOf(item);
    if (!gp || gp->rows <= 0)
        return 0;
    GridState& g = *gp;
    int row = index;
    // Here `index` is a value to look for in the row data, and the first row holding it is
    // deleted. In a grid without row data the flag has no effect and the index is a position,
    // where a negative one means the last row.
    if (byData && g.hasRowData) {
        const auto it = std::find(g.rowData.begin(), g.rowData.end(), index);
        if (it == g.rowData.end())
            return 0;
        row = static_cast<int>(it - g.rowData.begin());
    } else if (index < 0) {
        row = g.rows - 1;
    } else if (index >= g.rows) {
        return 0;
    }
    // Removing the last row also forgets which arrays the grid had, so the next addLine chooses
    // afresh. Column titles, column data and widths stay.
    if (g.rows == 1) {
        g.values.clear();
        g.rowData.clear();
        g.rowTitles.clear();
        g.cellStates.clear();
        g.rowStates.clear();
        g.columnStates.clear();
        g.hasValues = g.hasRowData = g.hasRowTitles = false;
        g.selection = CellRange {};
        g.rows = 0;
    } else {
        const auto at = static_cast<std::ptrdiff_t>(row), columns = static_cast<std::ptrdiff_t>(g.columns);
        // Arrays the grid does not keep are empty and must be passed over, since erasing from them
        // would run outside their bounds.
        auto eraseRun = [&](auto& v, std::ptrdiff_t n) {
            if (!v.empty())
                v.erase(v.begin() + at * n, v.begin() + (at + 1) * n);
        };
        eraseRun(g.values, columns);
        eraseRun(g.rowData, 1);
        eraseRun(g.rowTitles, 1);
        eraseRun(g.cellStates, columns);
        eraseRun(g.rowStates, 1);
        --g.rows;
        CellRange& s = g.selection;
        if (!s.empty() && s.lastRow >= row) {
            if (s.firstRow == row && s.lastRow == row)
                s = CellRange {};
            else {
                // Rows above a deletion stay put. With rows 3 to 5 selected, deleting row 4 leaves
                // 3 to 4, and deleting row 1 leaves 2 to 4.
                if (s.firstRow > row)
                    --s.firstRow;
                --s.lastRow;
            }
        }
    }
    if (g.rows <= g.visibleRows)
        g.firstRow = 0;
    updateScrollBars(g);
    invalidatePanes(g);
    return 1;
}

// ---- the window class ----------------------------------------------------------

LRESULT CALLBACK paneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam)
{
    GridState* g = paneState(pane);
    if (!g)
        return DefWindowProc(pane, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        paintPane(*g, pane);
        return 0;
    case WM_LBUTTONDOWN:
        // The flag belongs to the grid and not to one pane, so a press in one pane followed by a
        // release in another acts on what lies under the release.
        g->pressed = true;
        return 0;
    case WM_MOUSEMOVE:
        // A press that was released outside this grid is forgotten.
        if (!(wParam & MK_LBUTTON))
            g->pressed = false;
        return 0;
    case WM_LBUTTONUP:
        if (g->pressed) {
            // Cleared before the release is handled, because that may call the owner, whose
            // callback can lead to further messages for this grid.
            g->pressed = false;
            onRelease(*g, pane, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        }
        return 0;
    default:
        return DefWindowProc(pane, message, wParam, lParam);
    }
}

LRESULT CALLBACK itemProc(HWND item, UINT message, WPARAM wParam, LPARAM lParam)
{
    GridState* g = stateOf(item);
    if (!g)
        return DefWindowProc(item, message, wParam, lParam);
    // The grid's messages lie in two separate ranges. A new message outside both would go to the
    // item's earlier procedure and not reach gridMessage.
    if ((message >= GM_LAYOUT && message <= GM_LOCKCELL)
        || (message >= GM_SETCOLUMNWIDTHS && message <= GM_GETCELLRECT))
        return gridMessage(*g, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND:
        return 0;
    case WM_PAINT:
        paintItem(*g);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Only the grid's own two bars are handled here; scroll messages from anything else go on
        // to the earlier procedure.
        if (reinterpret_cast<HWND>(lParam) == g->hScroll || reinterpret_cast<HWND>(lParam) == g->vScroll) {
            onScroll(*g, message == WM_VSCROLL, wParam);
            return 0;
        }
        break;
    case WM_DESTROY: {
        // Copied first because destroyGrid deletes the state. The item's earlier procedure must
        // still see WM_DESTROY for its own cleanup.
        const WNDPROC previous = g->previousProc;
        destroyGrid(item);
        return previous ? CallWindowProc(previous, item, message, wParam, lParam)
                        : DefWindowProc(item, message, wParam, lParam);
    }
    default:
        break;
    }
    return g->previousProc ? CallWindowProc(g->previousProc, item, message, wParam, lParam)
                           : DefWindowProc(item, message, wParam, lParam);
}

__attribute__((constructor)) void registerAtLoad()
{
    WNDCLASS wc {};
    // A class of this name that is already known is left as it is.
    if (GetClassInfo(nullptr, KSGRID_CLASS, &wc))
        return;
    // CS_GLOBALCLASS lets windows be created from this class by other modules, and makeChild
    // passes no module handle. The two redraw styles repaint a whole pane when its size changes.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &DlgCellsProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hInstance = vtsysModuleFromAddress(reinterpret_cast<const void*>(&DlgCellsProc));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = KSGRID_CLASS;
    RegisterClass(&wc);
}

__attribute__((destructor)) void unregisterAtUnload()
{
    // Uses the same module lookup as the registration, since a class is found by name and module
    // together.
    UnregisterClass(KSGRID_CLASS, vtsysModuleFromAddress(reinterpret_cast<const void*>(&DlgCellsProc)));
}

} // namespace
} // namespace ksgrid

using namespace ksgrid;

VT_EXPORT HWND GridCreate(HWND dialog, int itemId, const GridDesc* desc)
{
    // Here and in the other exported functions, exceptions such as a failed allocation end at the
    // boundary and become the failure value, as callers and the window system cannot handle C++
    // exceptions.
    try {
        if (!dialog || !IsWindow(dialog) || !desc)
            return nullptr;
        return createGrid(dialog, itemId, *desc);
    } catch (...) {
        return nullptr;
    }
}

VT_EXPORT void GridDestroy(HWND item)
{
    try {
        destroyGrid(item);
    } catch (...) {
    }
}

VT_EXPORT LONG GridAddLine(HWND item, int index, const char* rowTitle, const int* rowData, const float* values)
{
    try {
        return addLine(item, index, rowTitle, rowData, values);
    } catch (...) {
        return 0;
    }
}

VT_EXPORT LONG GridDeleteLine(HWND item, int index, BOOL byData)
{
    try {
        return deleteLine(item, index, byData);
    } catch (...) {
        return 0;
    }
}

VT_EXPORT LRESULT CALLBACK DlgGridProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return itemProc(hwnd, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

VT_EXPORT LRESULT CALLBACK DlgCellsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The grid's own messages name cells and texts by address: another
    // process's are refused, as the system's controls refuse them.
    if (message >= WM_USER && vtsysMessageSenderProcess() != 0)
        return 0;
    try {
        return paneProc(hwnd, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}
