// The tables of the clipboard transfer (transfer.cpp) as text: the
// clipboard's table (rows of tab-separated cells), the CSV sheet it is put
// into, and the placing of one into the other.  No files and no clipboard:
// the fuzz target of the transfer takes them as they are.
//
//     ksgrid::Table sheet = ksgrid::parseSheet(csvText);
//     ksgrid::placeTable(sheet, ksgrid::splitTable(clipboardText), 2, 3);
//     std::string again = ksgrid::sheetText(sheet);
#ifndef KSGRID_SHEET_H
#define KSGRID_SHEET_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ksgrid {

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

// The file of a sheet in the transfer folder (ddestate.h): the sheet name (a "[book]sheet" name
// joined as "book-sheet"), "Sheet1" for the active sheet, with the
// characters a file name cannot carry replaced.
std::string sheetFileName(const std::string& sheet);

// Rows end with CR LF (a lone LF ends one too); a last line without an end
// is a row as well.  Cells are separated by tabs.
Table splitTable(std::string_view text);

// A CSV text (comma separated, fields with commas, quotes or line ends in
// double quotes, a quote inside doubled); CR LF, LF or CR end a row.
Table parseSheet(std::string_view text);

// The CSV text of a sheet, CR LF after each row; a field is quoted when it
// holds a comma, a quote or a line end, or starts or ends with a blank.
std::string sheetText(const Table& sheet);

// Puts the table into the sheet with its first cell at (row, col), 1-based;
// the sheet grows as needed, cells outside the table stay as they were.
void placeTable(Table& sheet, const Table& table, size_t row, size_t col);

} // namespace ksgrid

#endif
