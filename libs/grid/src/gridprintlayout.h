// How a grid is cut into printed pages: columns per page across, rows per
// page down.  Kept apart from the drawing so that the arithmetic can be
// checked for any page size.
#ifndef KSGRID_GRIDPRINTLAYOUT_H
#define KSGRID_GRIDPRINTLAYOUT_H

#include <algorithm>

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

} // namespace ksgrid

#endif
