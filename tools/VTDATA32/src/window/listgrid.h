// The data list and the statistics as their grids ask for them: row
// titles, cell texts and colours, the column titles and the sort of the
// data list.  Every title and cell is answered when the grid draws, prints
// or writes it, from the table itself: nothing of the table is copied, so a
// list of a million rows costs only the rows on the screen.
//
// Plain data and the grid's request record: no window of its own, so the
// page, the tests and the bench share it.
//
//     ListSort sort;
//     sort.sortBy(table, 2);                 // descending by column 2
//     GridRequest r = ...;                   // code GRQ_CELL, row 0
//     AnswerDataList(table, ListLook {...}, sort, r);
#ifndef VTDATA32_LISTGRID_H
#define VTDATA32_LISTGRID_H

#include "datatable.h"
#include "ksgrid_grid.h"
#include "registry.h"

#include <string>
#include <vector>

namespace vtdata {

// Bits of the row-title setting.
enum RowTitlePart : int {
    kTitleRowNumber = 1,
    kTitleBlockNumber = 2,
    kTitleRowInBlock = 4,
};

// Header symbols of the sorted column.
inline constexpr int kSymbolAscending = 13;
inline constexpr int kSymbolDescending = 18;
// The text colour of a value its source marked (0x00BBGGRR).
inline constexpr int32_t kSourceMarkColour = 0x0000FF;

// What the settings make of the list's look.
struct ListLook {
    int rowTitles = 3;          // RowTitlePart bits
    int significantDigits = 9;  // numbers are written in digits + 2 characters
    bool commaDecimal = false;  // the data list's decimal separator (never the statistics')
    int32_t highlight = -1;     // background of selected cells (-1: the grid's default)
    int32_t highlightText = -1; // their text colour
};

// Characters of the row titles: 3, plus 3 for row numbers, 4 for block
// numbers and 6 for rows within blocks.
int RowTitleWidth(int parts);
// The title of table row `row`: "%5d:" with the row number, "%3d:" with the
// block number, "%3d:" with the row within its block (each when its part
// is shown), the last character removed; empty for a missing or blank row.
std::string RowTitle(const DataTable& table, int row, int parts);
// The corner caption: the three headers joined (each when its part is
// shown), the last character removed.
std::string RowCaption(int parts, const std::string& row, const std::string& block, const std::string& rowInBlock);
// The title of table column `column`: the header of the column list's
// entry (with the source title when `withSourceTitle`), at most 63 bytes
// cut at a character.
std::string ColumnTitle(const MeasurementList& columns, int column, bool withSourceTitle);
// A number as the grids show it: ftoa in digits + 2 characters (at most 31).
std::string CellNumber(double value, int significantDigits, bool comma);

// The sort of the data list.  Display row d shows table row order()[d]
// while d is below count(), else table row d.
class ListSort {
public:
    // Table order again.
    void clear();
    // Sorted by `column`: a first choice of a column sorts descending, the
    // second ascending, the third gives table order back.  Rows are sorted
    // by number, or by text when row 0 of the column holds a text; nothing
    // is sorted while row 0 is missing or blank.
    void sortBy(const DataTable& table, int column);

    bool sorted() const { return m_column >= 0; }
    int column() const { return m_column; }
    bool descending() const { return m_descending; }
    bool numeric() const { return m_numeric; }
    int count() const { return static_cast<int>(m_order.size()); }
    const std::vector<int>& order() const { return m_order; }
    // The table row shown at display row d.
    int tableRow(int d) const { return d >= 0 && d < count() ? m_order[static_cast<size_t>(d)] : d; }
    // The display row of table row r.
    int displayRow(int r) const
    {
        return r >= 0 && r < static_cast<int>(m_rank.size()) ? m_rank[static_cast<size_t>(r)] : r;
    }

private:
    int m_column = -1;
    bool m_descending = false;
    bool m_numeric = true;
    std::vector<int> m_order;
    std::vector<int> m_rank;
};

// The data list's answer to one request of its grid: column titles (their
// sort symbol), row titles (with the block colour; the record's row turned
// into the table row), cells (texts, numbers, the marks' colours) and the
// first row the auto-save log writes.  Selections are the page's.
void AnswerDataList(const DataTable& table, const ListLook& look, const ListSort& sort, GridRequest& r);
// The statistics page's answer: the cells of the statistics table, always
// with the decimal point.
void AnswerStatistics(const DataTable& stats, const ListLook& look, GridRequest& r);

} // namespace vtdata

#endif // VTDATA32_LISTGRID_H
