// The data table behind a 2D chart, and its saving as tab text, comma
// text or HTML and its export to the clipboard.
#include "datatable.h"

#include "chart.h"
#include "ksgrid32.h"
#include "kspfx/cliptext.h"
#include "vtbase/safefile.h"
#include "vtproto/appmsg.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Builds a chart's points into a table of text cells and turns that table into tab text, comma
// text or an HTML page for a file, or into tab text for the clipboard. A hidden child window of
// the chart owns the table and answers the requests of its grid item from it. Saving and exporting
// follow one path: find or make the holder, start the progress, rebuild the table from the chart's
// series, format everything into one string, then hand that string on. Column count must be set
// before rows are appended, because a row is cut or padded to the columns of that moment. Saves
// through the dialog and successful exports are also recorded as macro statements, unless a macro
// is running.
extern "C" int vtsysIsHeadless(void);

namespace chrt {

// ---- The table ----

void DataTable::Reset(int columns)
{
    m_rows.clear();
    m_columns.clear();
    fixedRows = fixedColumns = 0;
    SetColumns(columns);
}

// Keeps the invariant that each row has exactly as many cells as there are columns: rows already
// present are cut or padded with empty cells. A negative count is taken as zero.
void DataTable::SetColumns(int columns)
{
    const size_t n = static_cast<size_t>(std::max(0, columns));
    m_columns.resize(n);
    for (Row& r : m_rows)
        r.cells.resize(n);
}

// Splits the text at tabs into the columns that exist now. With three columns, "a\tb" gives "a",
// "b" and an empty cell, while "a\tb\tc\td" loses the "d". Callers must therefore call SetColumns
// first.
void DataTable::AppendRow(std::string_view tabText)
{
    Row row;
    row.cells.resize(m_columns.size());
    size_t c = 0, start = 0;
    while (c < row.cells.size()) {
        const size_t tab = tabText.find('\t', start);
        // Without a further tab the length passed is npos, which takes the rest of the text.
        row.cells[c++].text = std::string(tabText.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            break;
        // After a trailing tab this equals the length of the text; the next search finds nothing
        // and substr gives an empty cell, since a start at the very end is still valid.
        start = tab + 1;
    }
    m_rows.push_back(std::move(row));
}

// An empty text leaves all cells of the row empty; a count of zero or less adds nothing.
void DataTable::AppendRows(int count)
{
    for (int i = 0; i < count; ++i)
        AppendRow({});
}

void DataTable::MergedColumns(int row, int column, int& first, int& last) const
{
    const DataTableCell& cell = Cell(row, column);
    first = last = column;
    // A merge range counts only if it lies wholly inside the present columns. Otherwise, as when
    // the table has been narrowed since the range was set, the cell stands for its own column
    // alone.
    if (cell.mergeFirst >= 0 && cell.mergeLast >= cell.mergeFirst && cell.mergeLast < Columns()) {
        first = cell.mergeFirst;
        last = cell.mergeLast;
    }
}

// ---- The pieces of the writers ----

bool GetUserDecimalSeparator(HWND mainWindow, char& separator)
{
    // On false the separator is left untouched, so callers start it at 0 and go by the return
    // value.
    if (!IsCommaDecimalPt(mainWindow))
        return false;
    separator = ',';
    return true;
}

// Changes the first point only, and only between two digits: "3.14" becomes "3,14", while ".5",
// "5." and "a.b" stay as they are.
void ReplaceDecimalPoint(std::string& text, char separator)
{
    const size_t at = text.find('.');
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // A point at either end has no neighbour on one side; leaving here keeps the two index reads
    // below in range.
    if (at == std::string::npos || at == 0 || at + 1 >= text.size())
        return;
    if (digit(text[at - 1]) && digit(text[at + 1]))
        text[at] = separator;
}

std::string HtmlEscape(std::string_view text)
{
    // An empty text becomes a non-breaking space, so that an empty table cell still has content.
    // Callers that want nothing for an empty text must test for it themselves.
    if (text.empty())
        return "&nbsp;";
    std::string out;
    out.reserve(text.size());
    // One pass over the source characters, so the ampersands of the entities written here are not
    // escaped a second time.
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string HtmlColor(COLORREF colour)
{
    // Only a value whose top byte is 0x80 names a system colour: a plain
    // colour such as grey 0x808080 stays itself.
    if ((colour & 0xFF000000u) == kSystemColour)
        colour = GetSysColor(static_cast<int>(colour & 0xFFu));
    char text[16];
    // A COLORREF holds red in its lowest byte, so the low byte is printed first: 0x000000FF gives
    // "#ff0000". The quotation marks are part of the result, and callers put it straight after the
    // equals sign.
    std::snprintf(text, sizeof text, "\"#%02x%02x%02x\"", static_cast<unsigned>(colour & 0xFFu),
        static_cast<unsigned>((colour >> 8) & 0xFFu), static_cast<unsigned>((colour >> 16) & 0xFFu));
    return text;
}

// Computes a * b / c in 64 bits, rounded to the nearest whole number with halves going away from
// zero; a zero divisor gives -1. For 1000 twips at 96 pixels an inch: 96000 / 1440 becomes (96000
// + 720) / 1440 = 67.
int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    // The sign is taken off first because adding half the divisor rounds correctly only for
    // positive numbers: -3 * 1 / 2 is worked out as (3 + 1) / 2 = 2 and returned as -2.
    const bool negative = (p < 0) != (c < 0);
    const long long n = p < 0 ? -p : p, d = c < 0 ? -static_cast<long long>(c) : c;
    const long long q = (n + d / 2) / d;
    return static_cast<int>(negative ? -q : q);
}

int ScreenPixelsPerInch()
{
    // Asked of the screen once and kept for the life of the process; 96 stands in when there is no
    // device context or no usable answer.
    static const int kPixels = [] {
        HDC dc = GetDC(nullptr);
        const int v = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
        if (dc)
            ReleaseDC(nullptr, dc);
        return v > 0 ? v : 96;
    }();
    return kPixels;
}

namespace {

// Reports one step for every ten rows, in the unit of the range SaveProgress sets (rows / 10). A
// null callback is allowed and means no progress.
void reportRow(ProgressCallback progress, int row)
{
    if (progress && row % 10 == 0)
        progress(4, row / 10, 0, 0);
}

// Tells the delimited writer where to stop, so that hidden columns at the right leave no dangling
// separator. It is -1 when no column is visible.
int lastVisibleColumn(const DataTable& grid)
{
    for (int c = grid.Columns() - 1; c >= 0; --c)
        if (!grid.Column(c).hidden)
            return c;
    return -1;
}

// The same set applies to tab and comma text, so a cell holding a comma is quoted in tab text too.
bool needsQuotes(std::string_view text)
{
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

// A quotation mark inside the text is doubled: say "hi" is written as "say ""hi""".
void putQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

int tablePixels(const DataTable& grid, int pixelsPerInch)
{
    long long twips = 0;
    for (int c = 0; c < grid.Columns(); ++c)
        if (!grid.Column(c).hidden)
            twips += std::max(0, grid.Column(c).width);
    // There are 1440 twips to an inch. The sum is capped before the cast so that very wide columns
    // cannot overflow an int.
    return MulDivRound(static_cast<int>(std::min<long long>(twips, INT32_MAX / 2)), pixelsPerInch, 1440);
}

// An explicit alignment from 0 to 8 wins, then a fixed cell is centred, then the data type
// decides. Each non-empty result starts with a space, as it is appended directly to the open TD
// tag.
std::string alignmentOf(const DataTable& grid, int column, bool fixed)
{
    static const char* const kCodes[]
        = {" VALIGN=TOP", "", " VALIGN=BOTTOM", " ALIGN=CENTER VALIGN=TOP", " ALIGN=CENTER",
            " ALIGN=CENTER VALIGN=BOTTOM", " ALIGN=RIGHT VALIGN=TOP", " ALIGN=RIGHT", " ALIGN=RIGHT VALIGN=BOTTOM"};
    const DataTableColumn& col = grid.Column(column);
    if (col.alignment >= 0 && col.alignment <= 8)
        return kCodes[col.alignment];
    if (fixed)
        return " ALIGN=CENTER";
    if (col.dataType == kTypeInteger || col.dataType == kTypeDouble)
        return " ALIGN=RIGHT";
    if (col.dataType == kTypeBoolean)
        return " ALIGN=CENTER";
    return "";
}

void writeHtmlTable(ProgressCallback progress, DataTable& grid, std::string& out, int pixelsPerInch)
{
    const int width = tablePixels(grid, pixelsPerInch);
    const COLORREF saved = grid.backColor;
    // WriteHtmlRows is given white as the default background and writes a colour for plain cells
    // only where the table's differs. Setting the table to white for the duration keeps those
    // cells free of BGCOLOR; the real colour is put back below, which is why the grid is not const
    // here.
    grid.backColor = kWhite;
    out += "<FONT FACE=\"" + grid.fontName
        + "\" SIZE=1>\n<TABLE BORDER CELLSPACING=0 CELLPADDING=2 VALIGN=CENTER BGCOLOR=" + HtmlColor(grid.backColor)
        + " BORDERCOLOR=" + HtmlColor(grid.gridColor) + " WIDTH=" + std::to_string(width) + ">\n";
    WriteHtmlRows(progress, grid, out, width, kWhite, pixelsPerInch);
    grid.backColor = saved;
}

} // namespace

void WriteDelimitedRows(
    ProgressCallback progress, const DataTable& grid, std::string& out, std::string_view separator, char decimal)
{
    const int last = lastVisibleColumn(grid);
    const bool commaText = separator == ",";
    for (int r = 0; r < grid.Rows(); ++r) {
        if (grid.RowHidden(r))
            continue;
        reportRow(progress, r);
        for (int c = 0; c <= last; ++c) {
            if (grid.Column(c).hidden)
                continue;
            std::string text = grid.Text(r, c);
            // Whether to quote is asked before the decimal point is
            // replaced: a number that only takes a decimal comma stays
            // bare in tab text; in comma text the comma would split it.
            bool quote = needsQuotes(text);
            // Row 0 holds the headings, so a point in a series name is not turned into a comma.
            if (decimal && r > 0) {
                ReplaceDecimalPoint(text, decimal);
                // With a decimal comma, "3.5" becomes "3,5": quoted in comma text, bare in tab
                // text.
                quote = quote || (commaText && text.find(',') != std::string::npos);
            }
            if (quote)
                putQuoted(out, text);
            else
                out += text;
            // Comparing with the last visible column puts a separator after each visible cell
            // except the final one.
            if (c < last)
                out += separator;
        }
        out += '\n';
    }
}

void WriteHtmlRows(ProgressCallback progress, const DataTable& grid, std::string& out, int tablePixelsWide,
    COLORREF defaultBackground, int pixelsPerInch)
{
    for (int r = 0; r < grid.Rows(); ++r) {
        if (grid.RowHidden(r))
            continue;
        reportRow(progress, r);
        out += "<TR>\n";
        for (int c = 0; c < grid.Columns(); ++c) {
            if (grid.Column(c).hidden)
                continue;
            const DataTableCell& cell = grid.Cell(r, c);
            const bool fixed = r < grid.fixedRows || c < grid.fixedColumns;
            int first = c, last = c;
            grid.MergedColumns(r, c, first, last);
            long long twips = 0;
            // A negative width counts as zero, here as in tablePixels, so the cell shares and the
            // table width are measured alike.
            for (int k = first; k <= last; ++k)
                twips += std::max(0, grid.Column(k).width);
            const int pixels
                = MulDivRound(static_cast<int>(std::min<long long>(twips, INT32_MAX / 2)), pixelsPerInch, 1440);
            // A table of no width gives its cells no share.
            const long long share = tablePixelsWide > 0 ? static_cast<long long>(pixels) * 100 / tablePixelsWide : 0;
            // The share is a whole percentage, rounded down: a column of 1500 twips at 96 pixels
            // an inch is 100 pixels, which in a table of 400 pixels gives 25%.
            std::string td = "<TD WIDTH=\"" + std::to_string(share) + "%\"";
            bool coloured = false;
            COLORREF back = 0;
            // The order sets the priority: the fixed colour covers a fixed cell's own background,
            // and that in turn covers the table's. A cell background of 0 counts as none set.
            if (fixed) {
                back = grid.fixedBackColor;
                coloured = true;
            } else if (cell.background != 0) {
                back = cell.background;
                coloured = true;
            } else if (grid.backColor != defaultBackground) {
                back = grid.backColor;
                coloured = true;
            }
            if (coloured)
                td += " BGCOLOR=" + HtmlColor(back);
            td += alignmentOf(grid, c, fixed);
            if (fixed)
                td += " BORDERCOLOR=" + HtmlColor(grid.fixedGridColor);
            td += ">";
            // Kept in a variable because the closing tag further down must depend on the same
            // condition as the opening one. Fixed cells get the tag even when their foreground is
            // 0.
            const bool font = cell.foreground != 0 || fixed;
            if (font)
                td += "<FONT COLOR=" + HtmlColor(cell.foreground) + ">";
            if (cell.bold)
                td += "<B>";
            if (cell.italic)
                td += "<I>";
            if (cell.underline)
                td += "<U>";
            std::string text = cell.text;
            // Boolean cells hold a number as text: non-zero shows as Y, while zero, empty or
            // non-numeric text becomes empty and then a non-breaking space. Fixed rows are exempt
            // because they hold headings.
            if (r >= grid.fixedRows && grid.Column(c).dataType == kTypeBoolean)
                text = std::atoi(text.c_str()) != 0 ? "Y" : "";
            td += HtmlEscape(text);
            if (cell.bold)
                td += "</B>";
            if (cell.italic)
                td += "</I>";
            if (cell.underline)
                td += "</U>";
            if (font)
                td += "</FONT>";
            td += "</TD>\n";
            out += td;
        }
        out += "</TR>\n";
    }
}

bool ChartDataText(ProgressCallback progress, DataTable& grid, DataTable* second, int type, const ChartDataPage& page,
    std::string& out)
{
    // Refused before anything is appended, so the caller's string is unchanged on false.
    if (type > 3)
        return false;
    if (type == 3) {
        // The page says the bytes it holds are UTF-8, as every text of
        // the program is; titles are escaped like cells.
        const std::string title = page.title.empty() ? std::string() : HtmlEscape(page.title);
        out += "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=utf-8\">\n<META "
               "NAME=\"Generator\" CONTENT=\""
            + page.appCaption + " Data table\">\n<TITLE>" + title + "</TITLE>\n</HEAD>\n<BODY>\n\n<H1>" + title
            + "</H1>";
        writeHtmlTable(progress, grid, out, page.pixelsPerInch);
        // The second table reports no progress, since its rows would start the count again from
        // zero.
        if (second)
            writeHtmlTable(nullptr, *second, out, page.pixelsPerInch);
        out += "</TABLE>\n\n</BODY>\n</HTML>\n\n";
        return true;
    }
    // Type 1 is tab text and type 2 comma text; HTML, type 3, has already returned above.
    const std::string_view separator = type == 1 ? "\t" : type == 2 ? "," : "";
    WriteDelimitedRows(progress, grid, out, separator, page.decimal);
    if (second)
        WriteDelimitedRows(nullptr, *second, out, separator, page.decimal);
    return true;
}

int WriteChartData(ProgressCallback progress, DataTable& grid, DataTable* second, const std::string& fileName,
    const std::string& title, int type, HWND mainWindow)
{
    ChartDataPage page;
    page.title = title;
    // Only the HTML page needs the program's caption and the screen resolution, and only the
    // delimited texts use the decimal separator.
    if (type == 3) {
        char caption[REQ_TEXT_BUFFER_SIZE] = {};
        if (mainWindow)
            pfx::Request(mainWindow, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
        caption[sizeof caption - 1] = '\0';
        page.appCaption = caption;
        page.pixelsPerInch = ScreenPixelsPerInch();
    } else {
        char decimal = 0;
        if (GetUserDecimalSeparator(mainWindow, decimal))
            page.decimal = decimal;
    }
    std::string text;
    // The whole text is made in memory first, so an unknown type ends here with no file touched.
    // The return value is an errno number, with 0 for success.
    if (!ChartDataText(progress, grid, second, type, page, text))
        return EINVAL;
    return vtbase::writeFileSafely(fileName, text);
}

// ---- The chart's table and its hidden grid ----

namespace {

constexpr int kDataGridId = 1120;
constexpr int kHolderId = 1121;
constexpr const char* kFileSection = "FilePreferences";
// The label box's item data for no label measurement.
constexpr int kNoLabels = -2;

// The hidden window that holds the chart's data table and the grid item
// showing it (made invisible, never shown); the grid's requests for cell
// texts are answered from the table.
class DataGridHolder : public appfw::Window {
public:
    DataTable table;
    HWND grid = nullptr;

    // On false the holder may or may not already have a window, depending on which creation
    // failed; holderOf checks this to choose how to dispose of it.
    bool make(HWND chart)
    {
        if (!createEx(
                0, "", "", WS_CHILD, 0, 0, 200, 100, chart, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHolderId))))
            return false;
        // From here on the object is deleted along with its window, so nobody may delete it by
        // hand once creation has got this far.
        setAutoDelete(true);
        grid = CreateWindowEx(0, "STATIC", "", WS_CHILD, 0, 0, 200, 100, hwnd(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDataGridId)), nullptr, nullptr);
        return grid != nullptr;
    }
    // The grid laid out again for the table's rows and columns.
    void refresh()
    {
        GridDesc d {};
        // The grid is given at least one column even when the table has none.
        d.columns = std::max(1, table.Columns());
        d.rows = table.Rows();
        d.cellWidth = 10;
        d.rowTitleWidth = 4;
        d.columnFlags = GRID_TITLE_INDEX;
        d.rowFlags = GRID_TITLE_INDEX;
        GridCreate(hwnd(), kDataGridId, &d);
    }
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMAND && LOWORD(wParam) == kDataGridId && lParam) {
            auto* r = reinterpret_cast<GridRequest*>(lParam);
            // The grid keeps its old size between a reset of the table and the next refresh, so a
            // request can name a cell that is gone; such a request leaves the text alone. Longer
            // texts are cut to the request's buffer.
            if (r->code == GRQ_CELL && r->row >= 0 && r->row < table.Rows() && r->column >= 0
                && r->column < table.Columns())
                std::snprintf(r->text, sizeof r->text, "%s", table.Text(r->row, r->column).c_str());
            return 0;
        }
        return appfw::Window::windowProc(msg, wParam, lParam);
    }
};

// Finds the holder as the parent of the chart's grid window, or makes a new one when that handle
// is empty, dead or has another kind of parent. Returns null when the chart has no window or
// creation fails; callers then use spareTable.
DataGridHolder* holderOf(DChart2D& chart)
{
    if (chart.dataGrid && IsWindow(chart.dataGrid))
        if (auto* h = dynamic_cast<DataGridHolder*>(appfw::Window::fromHandle(GetParent(chart.dataGrid))))
            return h;
    // A stale handle is cleared first, so it does not linger if no new holder can be made.
    chart.dataGrid = nullptr;
    if (!chart.hwnd())
        return nullptr;
    auto* h = new DataGridHolder;
    if (!h->make(chart.hwnd())) {
        if (h->hwnd())
            h->destroyWindow(); // deletes it
        else
            delete h;
        return nullptr;
    }
    chart.dataGrid = h->grid;
    return h;
}

// Called on each way out of BuildDataTable, the early ones included, so that the grid matches the
// table even when it has no rows.
bool finishTable(DataGridHolder* holder)
{
    if (holder)
        holder->refresh();
    return true;
}

// A chart without a window (never the case for a chart of the task)
// keeps its table here.
DataTable& spareTable()
{
    // A single table shared by all charts that have no holder, so it contains whatever was built
    // last.
    static DataTable table;
    return table;
}

std::string fileTypeName(int type)
{
    return type == 1 ? "CHRT_FILE_TAB" : type == 2 ? "CHRT_FILE_CSV" : "CHRT_FILE_HTML";
}

// Silent while a macro runs, so that replaying a statement does not record it again.
void record(HWND mainWindow, const std::string& statement)
{
    if (!pfx::MacroRunning(mainWindow))
        pfx::Record(mainWindow, statement);
}

// The save dialog: the chosen path and filter index (1-3), or empty.
std::string askChartDataFile(DChart2D& chart, int& filterIndex)
{
    HWND main = chart.task().MainWindow();
    std::string filter
        = Text(22777) + " (*.txt)|*.txt|" + Text(22780) + " (*.csv)|*.csv|" + Text(22781) + " (*.htm)|*.htm||";
    // The dialog wants the filter's parts separated by null characters and closed by two in a row,
    // which the final pair of bars becomes. The bars let the string be put together without
    // embedded nulls cutting it short.
    std::replace(filter.begin(), filter.end(), '|', '\0');
    char dataFolder[REQ_TEXT_BUFFER_SIZE] = {};
    if (main)
        pfx::Request(main, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(dataFolder));
    dataFolder[sizeof dataFolder - 1] = '\0';
    const std::string folder = CkSetting(main, kFileSection).GetString("LastChartDataPath", dataFolder);
    const std::string title = Text(22778);
    char file[MAX_PATH] = {};
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = chart.hwnd();
    ofn.lpstrFilter = filter.c_str();
    // Filter indexes count from 1 and match the file types; anything outside 1 to 3 opens on tab
    // text.
    ofn.nFilterIndex = filterIndex >= 1 && filterIndex <= 3 ? static_cast<DWORD>(filterIndex) : 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // Cancelling and a failure of the dialog both come back as an empty path, with filterIndex and
    // the remembered folder unchanged.
    if (!GetSaveFileName(&ofn))
        return {};
    file[sizeof file - 1] = '\0';
    const std::string path = file;
    filterIndex = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= 3 ? static_cast<int>(ofn.nFilterIndex) : 1;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos)
        CkSetting(main, kFileSection).SetString("LastChartDataPath", path.substr(0, slash).c_str());
    return path;
}

// The progress of one write: begun with the range of the table's rows
// before the rebuild, ended with the status bar text cleared.
class SaveProgress {
public:
    SaveProgress(HWND mainWindow, int rows)
        : m_main(mainWindow)
    {
        // The callback arrives as the result of the request. Without a main window, or with a null
        // answer, it stays null and the progress calls are skipped.
        if (mainWindow)
            m_callback = reinterpret_cast<ProgressCallback>(pfx::Request(mainWindow, REQ_GET_PROGRESS_CALLBACK, 0));
        if (m_callback) {
            m_callback(0, 0, 0, reinterpret_cast<LPARAM>(""));
            m_callback(2, 0, rows / 10, 0);
        }
    }
    // Ending the progress in the destructor means it happens on every way out of the caller's
    // block.
    ~SaveProgress()
    {
        if (m_callback) {
            m_callback(4, 0, 0, 0);
            m_callback(1, 0, 0, 0);
        }
        if (m_main)
            pfx::Request(m_main, REQ_STATUS_TEXT, reinterpret_cast<LPARAM>(""));
    }
    SaveProgress(const SaveProgress&) = delete;
    SaveProgress& operator=(const SaveProgress&) = delete;
    ProgressCallback callback() const { return m_callback; }

private:
    HWND m_main;
    ProgressCallback m_callback = nullptr;
};

std::string windowTitle(HWND window)
{
    char text[CHART_TEXT_SIZE] = {};
    if (window)
        GetWindowText(window, text, sizeof text);
    text[sizeof text - 1] = '\0';
    return text;
}

// The rows of a table of `perRow` cells a row: no more cells than the
// chart reads points (kMaxChartPoints together), however many points the
// source answers (a kept-points count of a billion gives every series of
// an own data set a billion points, nearly all missing).
int rowsRead(int rows, size_t perRow, bool& cut)
{
    // At least one cell a row is assumed, to avoid dividing by zero. Were the limit 1000 cells,
    // rows of 3 cells would be cut at 333.
    const long long most = DChart2D::kMaxChartPoints / static_cast<long long>(std::max<size_t>(perRow, 1));
    if (rows <= most)
        return rows;
    // Only ever set to true, so the caller must start it at false.
    cut = true;
    return static_cast<int>(most);
}

} // namespace

DataTable& ChartDataTable(DChart2D& chart)
{
    DataGridHolder* h = holderOf(chart);
    return h ? h->table : spareTable();
}

// The histogram's bin rows, the graph's rows of values (numbered from the
// source's first point, or with their labels), the scatter's rows of
// pairs; every number as the task prints it.
bool DChart2D::BuildDataTable()
{
    DataGridHolder* holder = holderOf(*this);
    DataTable& t = holder ? holder->table : spareTable();
    // Five empty columns and no rows; this is what remains when there turns out to be nothing to
    // show.
    t.Reset(5);
    ChartTask& tk = task();
    auto value = [&](double v) { return tk.FormatValue(v); };
    const int n = static_cast<int>(effX.size());
    bool cut = false;
    if (chartType == CHRT_TYPE_HIST) {
        std::string head = Text(32803);
        for (int i = 0; i < n; ++i)
            head += "\t " + SeriesName(i, true, false);
        // Three leading columns, for the bin number and its two bounds, then one for each series.
        // This must come before the heading is appended, or the names beyond the fifth column
        // would be lost.
        t.SetColumns(n + 3);
        t.AppendRow(head);
        t.fixedColumns = 1;
        t.fixedRows = 1;
        if (n > 0 && !binAll.empty() && !binAll.front().empty()) {
            const double lo = rangeSettings.xMin;
            double w = rangeSettings.xMax - rangeSettings.xMin;
            // Written as a negation so that a NaN width is caught as well as a zero or negative
            // one.
            if (!(w > 0))
                w = 0.1;
            const int count = bins > 0 ? bins : 1;
            const size_t rows = binAll.front().size();
            for (size_t i = 0; i < rows; ++i) {
                const double k = static_cast<double>(i);
                // Each bound is computed from the bin's index instead of by adding up widths, so
                // one row's upper bound equals the next row's lower one. From 0 to 10 with 5 bins,
                // the second row reads 2, 2, 4.
                std::string row
                    = std::to_string(i + 1) + "\t" + value(lo + k * w / count) + "\t" + value(lo + (k + 1) * w / count);
                for (size_t s = 0; s < static_cast<size_t>(n); ++s) {
                    // Series may have fewer bins than the first one, which sets the number of
                    // rows; the bins they lack count as 0.
                    const size_t items = s < binAll.size() && i < binAll[s].size() ? binAll[s][i].size() : 0;
                    row += "\t " + std::to_string(items);
                }
                t.AppendRow(row);
            }
        }
    } else if (chartType == CHRT_TYPE_SCAT) {
        std::string head = Text(32804);
        const size_t pairs = std::min(effX.size(), effY.size());
        if (pairs > 0) {
            int d = 0;
            // Counts are interleaved: the X series of pair i at 2 * i, its Y series right after.
            std::vector<int> counts(pairs * 2);
            for (size_t i = 0; i < pairs; ++i) {
                head += "\t " + SeriesName(static_cast<int>(i), true, false) + "\t "
                    + SeriesName(static_cast<int>(i), true, true);
                counts[2 * i] = std::max(0, SourcePointCount(effX[i]));
                counts[2 * i + 1] = std::max(0, SourcePointCount(effY[i]));
                // A pair is as long as its shorter series, and the longest pair sets the rows.
                // Pairs of 5 and 3 points and of 4 and 4 give 4 rows; in the fourth, the first
                // pair shows its X value beside an empty Y.
                d = std::max(d, std::min(counts[2 * i], counts[2 * i + 1]));
            }
            d = rowsRead(d, 2 * pairs + 1, cut);
            t.SetColumns(static_cast<int>(2 * pairs + 1));
            t.AppendRow(head);
            t.fixedColumns = 1;
            t.fixedRows = 1;
            for (int j = 0; j < d; ++j) {
                std::string row = std::to_string(j + 1) + "\t";
                // A point beyond the shorter series of a pair stays empty.
                for (size_t i = 0; i < pairs; ++i)
                    row += (j < counts[2 * i] ? value(SourceValue(effX[i], j)) : std::string()) + "\t"
                        + (j < counts[2 * i + 1] ? value(SourceValue(effY[i], j)) : std::string()) + "\t";
                // The row text ends in a tab, and AppendRow drops the empty piece after it because
                // all columns are filled by then.
                t.AppendRow(row);
            }
        }
    } else {
        const int label = measChoice2;
        const bool labelled = label != kNoLabels;
        std::string head = Text(32804);
        if (labelled) {
            head += "\t" + Text(32805);
            // No such label measurement: the table stays empty.
            if (label < 0 || static_cast<size_t>(label) >= labelRefs.size())
                return finishTable(holder);
        }
        int longest = -1, d = 0;
        std::vector<int> counts(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            counts[static_cast<size_t>(i)] = std::max(0, SourcePointCount(effX[static_cast<size_t>(i)]));
            // The strict comparison lets the first of several equally long series win. That series
            // supplies the labels and the first point number, so each row has a label source.
            if (counts[static_cast<size_t>(i)] > d) {
                d = counts[static_cast<size_t>(i)];
                longest = i;
            }
        }
        if (longest < 0)
            return finishTable(holder);
        const ChartSeriesRef& o = effX[static_cast<size_t>(longest)];
        const int first = SourceFirstPoint(o);
        const int h = labelled ? 2 : 1;
        // The limit counts the leading columns too, so the number and label cells take their part
        // of it.
        d = rowsRead(d, static_cast<size_t>(n + h), cut);
        t.SetColumns(n + h);
        for (int i = 0; i < n; ++i)
            head += "\t " + SeriesName(i, true, false);
        t.AppendRow(head);
        t.fixedColumns = h;
        t.fixedRows = 1;
        for (int j = 0; j < d; ++j) {
            std::string row = labelled
                ? std::to_string(j + 1) + "\t" + SourceValueText(o, j, labelRefs[static_cast<size_t>(label)])
                : std::to_string(static_cast<long long>(first) + j + 1);
            for (int i = 0; i < n; ++i)
                row += "\t "
                    + (j < counts[static_cast<size_t>(i)] ? value(SourceValue(effX[static_cast<size_t>(i)], j))
                                                          : std::string());
            t.AppendRow(row);
        }
    }
    // Said once, after the whole table is built, however many rows were left out.
    if (cut)
        sayPointsCut();
    return finishTable(holder);
}

SaveResult SaveChartDataFile(DChart2D& chart, const std::string& fileName, int type)
{
    SaveResult result;
    HWND main = chart.task().MainWindow();
    std::string path = fileName;
    const bool asked = path.empty();
    if (asked) {
        // A macro run without a screen has no one to ask.
        if (vtsysIsHeadless() && pfx::MacroRunning(main)) {
            result.outcome = SaveResult::NoName;
            result.why = "no file is named (no file dialog without a screen)";
            return result;
        }
        // A type of -1 means the type used last time; any other value only preselects the filter,
        // and the dialog's choice replaces it.
        int index = type == -1 ? CkSetting(main, kFileSection).GetInt("LastChartFileType", 1) : type;
        path = askChartDataFile(chart, index);
        if (path.empty()) {
            result.outcome = SaveResult::Cancelled;
            return result;
        }
        // The remembered type changes only when the caller left the choice open.
        if (type == -1)
            CkSetting(main, kFileSection).SetInt("LastChartFileType", index);
        type = index;
    }
    result.path = path;
    int err = 0;
    {
        DataTable& table = ChartDataTable(chart);
        SaveProgress progress(main, table.Rows());
        chart.BuildDataTable();
        // The table is looked up again because the rebuild looks up the holder itself and may have
        // made a new one.
        err = WriteChartData(
            progress.callback(), ChartDataTable(chart), nullptr, path, windowTitle(chart.hwnd()), type, main);
        if (err) {
            pfx::Message(main, main, Text(1038), Text(1037) + "\n" + path, MB_OK | MB_ICONWARNING);
        }
    }
    if (err) {
        result.outcome = SaveResult::Failed;
        // EINVAL can also come from the file system, so the type is checked as well before it is
        // blamed.
        result.why = err == EINVAL && type > 3 ? "there is no file type " + std::to_string(type)
                                               : "cannot write " + path + ": " + std::strerror(err);
        return result;
    }
    result.outcome = SaveResult::Written;
    // The user's save is recorded once the file is there.
    if (asked)
        record(main,
            "VtChrt2DSetStr(" + std::to_string(chart.chartId) + ",CHRT_EXPORT_DATA," + fileTypeName(type) + ","
                + PfxMakeQuoteString(path.c_str()) + ")");
    return result;
}

bool ExportChartDataText(DChart2D& chart, std::string* why)
{
    HWND main = chart.task().MainWindow();
    std::string text;
    {
        DataTable& table = ChartDataTable(chart);
        SaveProgress progress(main, table.Rows());
        chart.BuildDataTable();
        ChartDataPage page;
        char decimal = 0;
        if (GetUserDecimalSeparator(main, decimal))
            page.decimal = decimal;
        // The result is not tested because tab text, type 1, is not refused.
        ChartDataText(progress.callback(), ChartDataTable(chart), nullptr, 1, page, text);
    }
    // The tab text goes to the clipboard directly; an empty table leaves
    // the clipboard as it was.
    if (!text.empty() && !pfx::putTextOnClipboard(main ? main : chart.hwnd(), text)) {
        if (why)
            *why = "the clipboard could not be had";
        return false;
    }
    DDEclipboard();
    record(main, "VtChrt2DSetStr(" + std::to_string(chart.chartId) + ",CHRT_EXPORT_DATA,CHRT_EXPORT,\"\")");
    return true;
}

bool DChart2D::SaveChartData(const std::string& fileName, int type)
{
    // False means only that the user cancelled the dialog; a failed write has already shown its
    // message box.
    return SaveChartDataFile(*this, fileName, type).outcome != SaveResult::Cancelled;
}

void DChart2D::ExportChartData()
{
    // Callers that need the outcome or the reason for a failure use ExportChartDataText directly.
    ExportChartDataText(*this, nullptr);
}

} // namespace chrt
