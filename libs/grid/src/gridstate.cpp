// What the grid window and the grid's output share: finding a grid, asking
// its owner and building title and cell texts.
#include "gridstate.h"

#include "vtutil/files.h"

#include <algorithm>
#include <cstring>

namespace ksgrid {

// Null for anything that is not a live grid item, so callers need test only the result.
GridState* stateOf(HWND item)
{
    if (!item || !IsWindow(item))
        return nullptr;
    // The state hangs on the first window word of each pane; the cell pane
    // is child 2 of the item.
    HWND pane = GetDlgItem(item, kCellPaneId);
    if (!pane)
        return nullptr;
    char className[32] = {};
    GetClassName(pane, className, sizeof className);
    // The class is checked before the window word is read, since in a window of another class that
    // word need not be a GridState pointer.
    if (std::strcmp(className, KSGRID_CLASS) != 0)
        return nullptr;
    auto* grid = reinterpret_cast<GridState*>(GetWindowLongPtr(pane, 0));
    // The state must also name this very item; a pane whose word is still null is refused here
    // too.
    return grid && grid->item == item ? grid : nullptr;
}

int GridState::widthOf(int column) const
{
    if (column >= 0 && static_cast<size_t>(column) < ownWidths.size())
        return ownWidths[static_cast<size_t>(column)];
    return columnWidthPx;
}

// Distance in pixels from the left edge of column 0, whatever the scroll position. The index may
// equal the column count, which gives the full width: own widths 30, 0 and 50 give 80 for index 3.
int GridState::columnOffset(int column) const
{
    column = std::clamp(column, 0, std::max(columns, 0));
    if (!hasOwnWidths())
        return column * columnWidthPx;
    // The stored offsets count only while they hold one entry per column plus the end; otherwise
    // the widths are summed afresh.
    if (ownOffsets.size() == static_cast<size_t>(columns) + 1)
        return ownOffsets[static_cast<size_t>(column)];
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += widthOf(c);
    return x;
}

// Takes x from the left edge of firstColumn, the first column in view, not from column 0.
int GridState::columnAt(int x) const
{
    if (!hasOwnWidths())
        return x / std::max(1, columnWidthPx) + firstColumn;
    const int target = x + columnOffset(firstColumn);
    if (ownOffsets.size() == static_cast<size_t>(columns) + 1) {
        // The last column starting at or left of the target: of columns
        // of no width at one edge, the one that has pixels there.
        const auto at = std::upper_bound(ownOffsets.begin(), ownOffsets.end(), target);
        // With offsets 0, 30, 30, 80 and target 30, upper_bound stops at index 3, so the result is
        // column 2 and the zero-width column 1 is passed over.
        const int column = static_cast<int>(at - ownOffsets.begin()) - 1;
        return std::clamp(column, firstColumn, columns);
    }
    int left = columnOffset(firstColumn);
    // Finds the same column without stored offsets: a zero-width column leaves the edge where it
    // was and so never matches.
    for (int c = firstColumn; c < columns; ++c) {
        left += widthOf(c);
        if (target < left)
            return c;
    }
    return columns;
}

// The owner answers by writing into the request before this returns, so a request on the caller's
// stack will do. A callback takes precedence over the dialog; with neither, the text stays empty.
void ask(GridState& grid, GridRequest& request)
{
    if (grid.callback)
        grid.callback(grid.itemId, &request);
    else if (grid.dialog && IsWindow(grid.dialog))
        SendMessage(grid.dialog, WM_COMMAND, static_cast<WPARAM>(grid.itemId), reinterpret_cast<LPARAM>(&request));
    // An owner may fill the whole field: the text always ends inside it.
    request.text[GRID_TEXT_SIZE - 1] = '\0';
}

GridRequest makeRequest(const GridState& grid, int code, int row, int column)
{
    GridRequest r {};
    r.code = code;
    r.row = row;
    r.column = column;
    if (grid.hasRowData && grid.rowInRange(row))
        r.rowData = grid.rowData[static_cast<size_t>(row)];
    if (grid.hasColumnData && grid.columnInRange(column))
        r.columnData = grid.columnData[static_cast<size_t>(column)];
    // The caption stands above the row titles and so shares their width.
    r.width = (code == GRQ_ROW_TITLE || code == GRQ_CAPTION) ? grid.rowTitleWidth : grid.cellWidth;
    r.background = -1;
    r.textColor = -1;
    return r;
}

// Announces a part to the owner, with -1 for row and column as no single cell is meant. Each call
// needs its endPart; parts may overlap, as row titles and cells do in printing.
void beginPart(GridState& grid, int part)
{
    GridRequest r = makeRequest(grid, GRQ_PART_BEGIN, -1, -1);
    r.state = part;
    ask(grid, r);
}

void endPart(GridState& grid, int part)
{
    GridRequest r = makeRequest(grid, GRQ_PART_END, -1, -1);
    r.state = part;
    ask(grid, r);
}

// The first source that applies wins: stored title, column data, index, then the owner. The result
// may hold several lines, which lineOf separates.
std::string columnTitle(GridState& grid, int column)
{
    if (!grid.columnInRange(column))
        return {};
    const auto c = static_cast<size_t>(column);
    if (grid.hasColumnTitles && grid.columnTitles[c])
        return *grid.columnTitles[c];
    if ((grid.columnFlags & GRID_TITLE_DATA) && grid.hasColumnData)
        return std::to_string(grid.columnData[c]);
    if (grid.columnFlags & GRID_TITLE_INDEX)
        return std::to_string(column);
    GridRequest r = makeRequest(grid, GRQ_COLUMN_TITLE, -1, column);
    ask(grid, r);
    return r.text;
}

std::string rowTitle(GridState& grid, int row)
{
    if (!grid.rowInRange(row))
        return {};
    const auto i = static_cast<size_t>(row);
    if (grid.hasRowTitles && grid.rowTitles[i])
        return *grid.rowTitles[i];
    if ((grid.rowFlags & GRID_TITLE_DATA) && grid.hasRowData)
        return std::to_string(grid.rowData[i]);
    if (grid.rowFlags & GRID_TITLE_INDEX)
        return std::to_string(row);
    GridRequest r = makeRequest(grid, GRQ_ROW_TITLE, row, -1);
    ask(grid, r);
    return r.text;
}

int valueWidth(const GridState& grid)
{
    // One character less than the cell, within 1 to 10: a cell width of 8 gives 7, 0 gives 1 and
    // 20 gives 10.
    return std::clamp(grid.cellWidth - 1, 1, 10);
}

std::string formatValue(const GridState& grid, double value, bool decimalComma)
{
    char buf[40] = {};
    WORD format = FTOA_FORMAT(valueWidth(grid), 0);
    if (decimalComma)
        format |= FTOA_COMMA;
    ftoa(value, buf, format);
    return buf;
}

std::string cellText(GridState& grid, int row, int column, bool decimalComma)
{
    if (!grid.rowInRange(row) || !grid.columnInRange(column))
        return {};
    if (grid.cellState(row, column) & GRID_STATE_BLANK)
        return " ";
    // Values lie row by row: with 5 columns, row 2, column 3 is element 13.
    if (grid.hasValues)
        return formatValue(grid, grid.values[static_cast<size_t>(row) * grid.columns + column], decimalComma);
    GridRequest r = makeRequest(grid, GRQ_CELL, row, column);
    ask(grid, r);
    // A number from the owner takes precedence over any text it also filled in.
    if (r.hasValue)
        return formatValue(grid, r.value, decimalComma);
    return r.text;
}

// Lines count from 0, and one past the end is empty, so titles with fewer lines than the grid
// allows need no padding: "A\nB" gives "B" for 1 and nothing for 2.
std::string lineOf(const std::string& text, int h)
{
    if (h < 0)
        return {};
    size_t start = 0;
    for (int i = 0; i < h; ++i) {
        const size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            return {};
        start = nl + 1;
    }
    const size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace ksgrid
