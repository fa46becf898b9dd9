// The state of one grid, shared by the grid window (grid.cpp) and its
// output to files, memory blocks, the clipboard and printers.
#ifndef KSGRID_GRIDSTATE_H
#define KSGRID_GRIDSTATE_H

#include "ksgrid_grid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ksgrid {

// The cell selection: a rectangle of cells; firstColumn -1 = none.
struct CellRange {
    int firstColumn = -1, firstRow = 0, lastColumn = -1, lastRow = -1;
    bool empty() const { return firstColumn < 0; }
    bool contains(int row, int column) const
    {
        return !empty() && column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow;
    }
};

struct GridState {
    // Copies of the description (the caller's arrays are not kept).
    int columns = 0, rows = 0, cellWidth = 0, rowTitleWidth = 0;
    std::vector<float> values; // rows x columns; empty: ask the owner
    bool hasValues = false;
    int cellFlags = 0, columnFlags = 0, rowFlags = 0;
    std::vector<std::optional<std::string>> columnTitles, rowTitles; // empty vector: no array
    std::vector<int> columnData, rowData;                            // empty vector: no array
    bool hasColumnData = false, hasRowData = false;
    bool hasColumnTitles = false, hasRowTitles = false;
    std::optional<std::string> caption;

    // State words: empty vector = not kept.
    std::vector<uint32_t> cellStates, rowStates, columnStates;
    CellRange selection;

    // Window side.
    HWND dialog = nullptr;
    HWND item = nullptr;
    int itemId = 0;
    WNDPROC previousProc = nullptr;
    RECT dialogRect {};
    int firstColumn = 0, firstRow = 0;
    int columnWidthPx = 0, rowTitleWidthPx = 0, rowHeightPx = 0, titleHeightPx = 0;
    int visibleColumns = 1, visibleRows = 1;
    int extraTitleLines = 0;
    // Widths the owner gave its columns (GM_SETCOLUMNWIDTHS), in pixels;
    // a column past their end is columnWidthPx wide.  Empty: every column
    // is columnWidthPx wide and the visible ones share the pane out.
    // ownOffsets[c] is the left edge of column c from column 0's (one
    // entry per column and one past the last), made again at each layout.
    std::vector<int> ownWidths, ownOffsets;
    int cellPaneWidthPx = 0;
    HPALETTE palette = nullptr;
    HFONT font = nullptr;
    GridCallback callback = nullptr;
    // A left press in one of this grid's panes waits for its release here;
    // each grid keeps its own, so a release in another grid does nothing.
    bool pressed = false;

    // Panes and scroll bars (children of the item).
    HWND cellPane = nullptr, columnPane = nullptr, rowPane = nullptr;
    HWND hScroll = nullptr, vScroll = nullptr;

    bool rowInRange(int row) const { return row >= 0 && row < rows; }
    bool columnInRange(int column) const { return column >= 0 && column < columns; }
    bool hasOwnWidths() const { return !ownWidths.empty(); }
    // A column's width in pixels as laid out.
    int widthOf(int column) const;
    // The left edge of a column from column 0's, and from the first
    // visible column's (the cell pane's x; negative left of it).
    int columnOffset(int column) const;
    int columnX(int column) const { return columnOffset(column) - columnOffset(firstColumn); }
    // The column under x of the cell pane; `columns` when x lies right of
    // the last column.
    int columnAt(int x) const;
    // A column no wider than this is not shown, though it keeps its index.
    static constexpr int kHiddenWidth = 3;
    bool columnHidden(int column) const { return hasOwnWidths() && widthOf(column) <= kHiddenWidth; }
    uint32_t cellState(int row, int column) const
    {
        return cellStates.empty() ? 0 : cellStates[static_cast<size_t>(row) * columns + column];
    }
};

// Child ids of the panes and scroll bars inside the item.
constexpr int kCellPaneId = 2, kColumnPaneId = 3, kRowPaneId = 4, kVScrollId = 5, kHScrollId = 6;

// The grid of an item, or null when the item carries none.
GridState* stateOf(HWND item);

// Hands a request to the owner (callback, else WM_COMMAND to the dialog)
// and returns when it answered.
void ask(GridState& grid, GridRequest& request);

// A request of the given code with the row and column fields, their data
// and the width filled (colours -1, symbol 0, no value).
GridRequest makeRequest(const GridState& grid, int code, int row, int column);

// Begin (code 7) and end (code 8) of a part.
void beginPart(GridState& grid, int part);
void endPart(GridState& grid, int part);

// Title texts as save and print build them: the title array, the data
// (flag 0x01), the index (flag 0x40), else the owner (codes 2 and 3).
std::string columnTitle(GridState& grid, int column);
std::string rowTitle(GridState& grid, int row);

// A cell's text: blank cells give a single space; values are formatted
// with a width of min(10, cell width - 1), a decimal comma on request;
// otherwise the owner answers (code 4) with a text or a value.
std::string cellText(GridState& grid, int row, int column, bool decimalComma);

// Width in characters of a formatted cell value: min(10, cell width - 1).
int valueWidth(const GridState& grid);
// A value as a cell shows it.
std::string formatValue(const GridState& grid, double value, bool decimalComma);

// Line h of a text whose lines are separated by "\n" ("" past its end).
std::string lineOf(const std::string& text, int h);

} // namespace ksgrid

#endif
