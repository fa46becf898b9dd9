// The data table behind a 2D chart and the writers that turn it into tab
// text, comma text or an HTML page.
//
// The table is a grid of text cells: row 0 is the header, the first one or
// two columns are header columns (the fixed rows and columns).  Besides the
// texts the writers read what a grid shows: hidden rows and columns, column
// widths (twips), alignment codes and data types, per cell colours and
// bold, italic and underline, merged column ranges, the grid's colours and
// font.  The chart's table sets only texts, columns and fixed rows and
// columns; everything else keeps the defaults below.
#ifndef VTCHRT_DATATABLE_H
#define VTCHRT_DATATABLE_H

#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

#include <string>
#include <string_view>
#include <vector>

namespace chrt {

class DChart2D;

// Colours are 0x00BBGGRR; 0x800000nn names system colour nn.
constexpr COLORREF kSystemColour = 0x80000000u;
constexpr COLORREF kWhite = 0xFFFFFFu;

// Column alignment codes: 0-8 top/centre/bottom by left/centre/right,
// anything from 9 on the general alignment (by data type).
enum { kAlignGeneral = 9 };
// Column data types the HTML writer tells apart.
enum { kTypeInteger = 3, kTypeDouble = 5, kTypeDate = 7, kTypeText = 8, kTypeBoolean = 11 };

struct DataTableCell {
    std::string text;
    COLORREF background = 0, foreground = 0; // 0: none
    bool bold = false, italic = false, underline = false;
    // The columns the cell spans (-1: the cell's own column only).
    int mergeFirst = -1, mergeLast = -1;
};

struct DataTableColumn {
    bool hidden = false;
    int width = 1200; // twips: 80 pixels on a screen of 96 pixels an inch
    int alignment = kAlignGeneral;
    int dataType = kTypeText;
};

class DataTable {
public:
    // Column count `columns`, no rows, no fixed rows or columns.
    void Reset(int columns);
    int Rows() const { return static_cast<int>(m_rows.size()); }
    int Columns() const { return static_cast<int>(m_columns.size()); }
    // More columns get the defaults; fewer drop the cells beyond them.
    void SetColumns(int columns);
    // One row at the end from a text whose cells are separated by tabs;
    // cells beyond the column count are dropped.
    void AppendRow(std::string_view tabText);
    // Rows of `count` empty cells at the end.
    void AppendRows(int count);

    int fixedRows = 0, fixedColumns = 0;
    COLORREF backColor = kSystemColour | COLOR_WINDOW;
    COLORREF fixedBackColor = kSystemColour | COLOR_BTNFACE;
    COLORREF gridColor = 0xC0C0C0;
    COLORREF fixedGridColor = kSystemColour | COLOR_BTNSHADOW;
    std::string fontName = "Arial";

    bool RowHidden(int row) const { return m_rows[static_cast<size_t>(row)].hidden; }
    void SetRowHidden(int row, bool hidden) { m_rows[static_cast<size_t>(row)].hidden = hidden; }
    DataTableColumn& Column(int column) { return m_columns[static_cast<size_t>(column)]; }
    const DataTableColumn& Column(int column) const { return m_columns[static_cast<size_t>(column)]; }
    DataTableCell& Cell(int row, int column)
    {
        return m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
    }
    const DataTableCell& Cell(int row, int column) const
    {
        return m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
    }
    const std::string& Text(int row, int column) const { return Cell(row, column).text; }
    // The first and last column of the cell's merged range.
    void MergedColumns(int row, int column, int& first, int& last) const;

private:
    struct Row {
        bool hidden = false;
        std::vector<DataTableCell> cells;
    };
    std::vector<Row> m_rows;
    std::vector<DataTableColumn> m_columns;
};

// ---- The pieces of the writers ----

// The decimal separator numbers are written with: the program's number
// format setting (the decimal comma of the data transfer settings, whose
// default is the locale's).  False when it is the point.
bool GetUserDecimalSeparator(HWND mainWindow, char& separator);
// The first '.' of `text` becomes `separator` when it lies between two
// decimal digits; otherwise (and for every later '.') the text stays.
void ReplaceDecimalPoint(std::string& text, char separator);
// "&" → "&amp;", "<" → "&lt;", ">" → "&gt;"; an empty text "&nbsp;".
std::string HtmlEscape(std::string_view text);
// "\"#rrggbb\"" of a colour; a system colour is taken as the system's
// colour of that index now.
std::string HtmlColor(COLORREF colour);
// a × b / c rounded half away from zero; -1 when c is 0.
int MulDivRound(int a, int b, int c);
// The screen's horizontal pixels an inch, read once.
int ScreenPixelsPerInch();

// Delimited rows: visible rows and columns, `separator` between cells
// (none after the last visible one), "\n" after each row.  A cell with a
// comma, a double quote or a line break is enclosed in double quotes (its
// quotes doubled); with `decimal` (0: none) the first decimal point of
// every cell below row 0 becomes `decimal`, and in comma text a cell that
// thereby takes a comma is enclosed too.  Progress code 4 with r / 10 for
// every row r that is a multiple of 10.
void WriteDelimitedRows(
    ProgressCallback progress, const DataTable& grid, std::string& out, std::string_view separator, char decimal);
// HTML rows of a table `tablePixels` wide: per visible row a TR, per
// visible cell a TD with its width share, colours, alignment and text.
void WriteHtmlRows(ProgressCallback progress, const DataTable& grid, std::string& out, int tablePixels,
    COLORREF defaultBackground, int pixelsPerInch);

// What a whole file holds besides the table.
struct ChartDataPage {
    std::string appCaption; // HTML: the generator and the title's front
    std::string title;
    int pixelsPerInch = 96;
    char decimal = 0; // delimited text: the decimal separator, 0 none
};
// The text of a chart data file of `type` (1 tab, 2 comma, 3 HTML, below
// 1 delimited with nothing between cells): false for a type above 3.
// `second`, when given, follows the first table without progress.
bool ChartDataText(ProgressCallback progress, DataTable& grid, DataTable* second, int type, const ChartDataPage& page,
    std::string& out);
// The file written whole through a temporary file beside it: 0, EINVAL
// for a type above 3, or the errno of the failure (the old file kept).
int WriteChartData(ProgressCallback progress, DataTable& grid, DataTable* second, const std::string& fileName,
    const std::string& title, int type, HWND mainWindow);

// ---- The chart's side ----

// The chart's data table (held by its hidden grid, made on first use).
DataTable& ChartDataTable(DChart2D& chart);

struct SaveResult {
    enum Outcome { Written, Cancelled, NoName, Failed } outcome = Failed;
    std::string path;
    std::string why; // Failed, NoName: in words
};
// SaveChartData with what became of it: the chart's save to `fileName`
// (empty: asked in the save dialog; none headless) of `type` (-1: the
// type saved last).
SaveResult SaveChartDataFile(DChart2D& chart, const std::string& fileName, int type);
// ExportChartData with what became of it: false (and `why`) when the
// clipboard could not be had.
bool ExportChartDataText(DChart2D& chart, std::string* why);

} // namespace chrt

#endif // VTCHRT_DATATABLE_H
