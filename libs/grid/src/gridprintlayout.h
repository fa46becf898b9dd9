// How a grid is cut into printed pages: columns per page across, rows per
// page down.  Kept apart from the drawing so that the arithmetic can be
// checked for any page size.
#ifndef KSGRID_GRIDPRINTLAYOUT_H
#define KSGRID_GRIDPRINTLAYOUT_H

#include <algorithm>
#include <vector>

namespace ksgrid {

struct PrintLayout {
    int columnsPerPage = 1; // Cp
    int columnPages = 1;
    int linesPerPage = 0; // L, including the label line and the title lines
    int rowsPerPage = 1;  // R
    int rowPages = 1;
};

// pageWidth, pageHeight: the printable area; rowTitleWidth (P0), columnWidth
// (Pc) and lineHeight (Ph) in the same units; titleLines: the grid's extra
// title lines (T).  A page holds the label line, T + 1 title lines and the
// rows; a page too short for titles and a row still carries one row, so
// that every row is printed however tall the titles are.
inline PrintLayout printLayout(int pageWidth, int pageHeight, int rowTitleWidth, int columnWidth, int lineHeight,
    int columns, int rows, int titleLines)
{
    PrintLayout p;
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    columnWidth = std::max(columnWidth, 1);
    lineHeight = std::max(lineHeight, 1);
    p.columnsPerPage = std::max(1, (pageWidth - rowTitleWidth) / columnWidth);
    p.columnPages = columns <= p.columnsPerPage ? 1 : (columns - 1) / p.columnsPerPage + 1;
    if (columns <= p.columnsPerPage)
        p.columnsPerPage = std::max(columns, 1);
    p.linesPerPage = pageHeight / lineHeight;
    p.rowsPerPage = std::max(1, p.linesPerPage - std::max(titleLines, 0) - 2);
    p.rowPages = std::max(1, (rows + p.rowsPerPage - 1) / p.rowsPerPage);
    return p;
}

// Columns of their own printed widths (0: not printed) cut into pages
// across: each page takes the columns that fit `room` side by side, at
// least one.  Each page lists its columns' indexes; there is always one
// page, empty when nothing is printed.
inline std::vector<std::vector<int>> columnPagesByWidth(const std::vector<int>& widths, int room)
{
    std::vector<std::vector<int>> pages(1);
    int used = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
        if (widths[c] <= 0)
            continue;
        if (!pages.back().empty() && used + widths[c] > room) {
            pages.emplace_back();
            used = 0;
        }
        pages.back().push_back(static_cast<int>(c));
        used += widths[c];
    }
    return pages;
}

} // namespace ksgrid

#endif
