// The output of the data list or the statistics: to a text file (written
// anew or appended to), the clipboard, the printer or a spreadsheet, for
// the output page, the auto-save log and VtDcSaveData.  The file text is
// the text the grids write: a title line (the caption and the column
// titles), then one line per row (its row title and cells), fields
// separated by TAB and right-aligned in the column width (the row titles in
// theirs), lines ended by CR LF.  Every file goes through the program's one
// safe writer: an appended file is copied with the new lines into a
// temporary file beside it, which then replaces it, so a failure leaves the
// old file whole.
#include "collector.h"
#include "macroargs.h"
#include "window/window.h"

#include "ksgrid32.h"
#include "kspfx/cliptext.h"

#include "vtbase/safefile.h"
#include "vtutil/files.h"

#include <vtsys/commdlg.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace vtdata {

namespace {

constexpr const char* kCommand = "VtDcSaveData";
constexpr int kAppend = 0x1, kStats = 0x2, kClipboard = 0x10, kRowTitles = 0x400, kColumnTitles = 0x800,
              kSpreadsheet = 0x1000, kPrinter = 0x4000;
constexpr int kStatRowTitleWidth = 12;
constexpr int kLongestTitle = 63;

size_t characters(std::string_view text)
{
    size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// `text` right-aligned in `width` characters by blanks on its left, or cut
// to them.
std::string field(std::string_view text, int width)
{
    const size_t w = static_cast<size_t>(std::max(width, 0));
    size_t n = characters(text);
    if (n > w) {
        size_t bytes = 0;
        for (size_t kept = 0; bytes < text.size(); ++bytes)
            if ((static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80 && kept++ == w)
                break;
        text = text.substr(0, bytes);
        n = w;
    }
    return std::string(w - n, ' ') + std::string(text);
}

void endLine(std::string& out, std::string line)
{
    if (!line.empty() && line.back() == '\t')
        line.pop_back();
    out += line + "\r\n";
}

std::string numberText(double value, int digits, bool comma)
{
    char buffer[64] = {};
    ftoa(value, buffer, static_cast<WORD>((std::min(digits + 2, 31) & 0x1F) | (comma ? FTOA_COMMA : 0)));
    return buffer;
}

std::string cellText(const DataRow& row, int cell, int digits, bool comma)
{
    switch (row.type(cell)) {
    case CellType::Empty:
        return {};
    case CellType::Text:
        return std::string(row.text(cell));
    default:
        return numberText(row.number(cell), digits, comma);
    }
}

std::string columnTitle(const CollectorTask& t, int column)
{
    const MeasurementEntry* e = t.columns.at(t.columns.entryOfColumn(column));
    std::string title = e ? e->headerText(column, t.settings.showModuleName != 0) : std::string();
    // One line of the file: the header's lines side by side.
    for (char& c : title)
        if (c == '\n')
            c = ' ';
    return std::string(cutText(title, kLongestTitle));
}

int rowTitleWidth(int parts)
{
    return 3 + (parts & 1 ? 3 : 0) + (parts & 2 ? 4 : 0) + (parts & 4 ? 6 : 0);
}

std::string caption(int parts)
{
    std::string text = std::string(parts & 1 ? "行:" : "") + (parts & 2 ? "ﾌﾞﾛｯｸ:" : "") + (parts & 4 ? "ｻﾌﾞ行:" : "");
    if (!text.empty())
        text.pop_back();
    return text;
}

std::string rowTitle(const DataTable& table, int r, int parts)
{
    const DataRow* row = table.row(r);
    if (!row || row->isBlank())
        return {};
    char text[64] = {};
    size_t n = 0;
    const int block = table.blockOfRow(r);
    if (parts & 1)
        n += static_cast<size_t>(std::snprintf(text + n, sizeof text - n, "%5d:", r + 1));
    if (parts & 2)
        n += static_cast<size_t>(std::snprintf(text + n, sizeof text - n, "%3d:", block + 1));
    if (parts & 4)
        n += static_cast<size_t>(
            std::snprintf(text + n, sizeof text - n, "%3d:", r - table.firstRowOfBlock(block) + 1));
    if (n > 0)
        text[n - 1] = '\0';
    return text;
}

// The text of the data list or the statistics as the grid writes it.
// `firstRow`: the data list from that row on.
std::string gridText(const CollectorTask& t, bool stats, bool columnTitles, bool rowTitles, int firstRow = 0)
{
    const CollectSettings& s = t.settings;
    const int columns = t.columns.columnCount();
    const int titleWidth = stats ? kStatRowTitleWidth : rowTitleWidth(s.rowTitles);
    std::string out;
    if (columnTitles) {
        std::string line = rowTitles ? field(stats ? "" : caption(s.rowTitles), titleWidth) + "\t" : "";
        for (int c = 0; c < columns; ++c)
            line += field(columnTitle(t, c), s.columnWidth) + "\t";
        endLine(out, line);
    }
    static constexpr const char* kStatTitles[kStatRows]
        = {"最小値", "最大値", "平均", "標準偏差", "合計値", "サンプル数", "ﾃﾞｰﾀﾌﾞﾛｯｸ数"};
    const DataTable& table = stats ? t.stats : t.table;
    const int rows = stats ? kStatRows : table.rowCount();
    for (int r = stats ? 0 : std::max(firstRow, 0); r < rows; ++r) {
        std::string line;
        if (rowTitles)
            line = field(stats ? kStatTitles[r] : rowTitle(table, r, s.rowTitles), titleWidth) + "\t";
        const DataRow* row = table.row(r);
        for (int c = 0; c < columns; ++c) {
            const std::string text
                = row ? cellText(*row, c, s.significantDigits, !stats && table.commaDecimal()) : std::string();
            line += field(text, s.columnWidth) + "\t";
        }
        endLine(out, line);
    }
    return out;
}

HWND gridOf(CollectorTask& t, bool stats)
{
    CollectorWindow* w = WindowOf(t, false);
    CollectorPage* p = w ? w->page(stats ? kPageStatistics : kPageDataList) : nullptr;
    return p ? p->grid() : nullptr;
}

// The file's bytes copied into `out`: 0, or the errno of the failure.
// *copied tells whether there were any.
int copyInto(const std::string& path, vtbase::SafeFile& out, bool& copied)
{
    copied = false;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return errno == ENOENT ? 0 : (errno ? errno : EIO);
    char buffer[1 << 16];
    int error = 0;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n > 0) {
            copied = true;
            if (!out.write(buffer, n)) {
                error = ENOSPC;
                break;
            }
        }
        if (n < sizeof buffer) {
            if (std::ferror(in))
                error = errno ? errno : EIO;
            break;
        }
    }
    std::fclose(in);
    return error;
}

bool fileHoldsBytes(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Why a file could not be written, said: in a box over the window (nobody
// is asked while a macro runs) and on the error output; the auto-save log
// says it on the output window, once for each file and reason.
void sayNotWritten(CollectorTask& t, const std::string& path, int error, bool log)
{
    const std::string why = "the file \"" + path + "\" cannot be written (" + std::strerror(error) + ")";
    if (log) {
        static std::string lastSaid;
        const std::string said = path + '\n' + std::to_string(error);
        if (said != lastSaid)
            pfx::SayOnOutput(t.MainWindow(), "Data Collector: the auto-save log: " + why);
        lastSaid = said;
        return;
    }
    std::fprintf(stderr, "Vistrel Prime: Data Collector: %s\n", why.c_str());
    messageBox(t, "Data Collector: " + why + ".", nullptr, MB_OK | MB_ICONEXCLAMATION, IDOK);
}

} // namespace

std::string SaveDataStatement(const std::string& path, bool stats, int destination, int gridFlags)
{
    std::string list = stats ? "S_STATS" : "";
    if (!(gridFlags & kGridNoColumnTitles))
        list += " + S_Y_AXIS";
    if (!(gridFlags & kGridNoRowTitles))
        list += " + S_X_AXIS";
    static constexpr const char* kDestinations[] = {"", " + S_APPEND", " + S_CLIPBOARD", " + S_PRINTER", " + S_DDE"};
    if (destination >= 0 && destination <= kToSpreadsheet)
        list += kDestinations[destination];
    if (list.rfind(" +", 0) == 0)
        list.erase(0, 2);
    // A file written anew without titles: the flags are none.
    if (list.empty())
        list = "0";
    return "VtDcSaveData(" + PfxMakeQuoteString(path.c_str()) + ", " + list + ")";
}

LONG OutputTable(CollectorTask& t, std::string path, bool stats, int destination, int gridFlags)
{
    const bool log = (gridFlags & kGridNewestBlock) != 0;
    HWND owner = t.window && t.window->hwnd() ? t.window->hwnd() : t.MainWindow();
    if (destination >= kToClipboard && destination <= kToSpreadsheet) {
        path.clear();
        HWND grid = gridOf(t, stats);
        if (destination == kToPrinter) {
            if (!grid)
                return pfx::SayRefusal(kCommand, kUnknownCommand,
                    "the table can be printed only from the collector's window, once its page has been shown");
            GridPrint(grid);
        } else {
            if (grid)
                GridToClipboard(grid, gridFlags);
            else if (!WindowOf(t, false))
                return pfx::SayRefusal(kCommand, kUnknownCommand,
                    "the table can be saved to a file only: printing, the clipboard and spreadsheets need the "
                    "collector's window");
            // The text on the clipboard, as the grid would put it there.
            else if (!pfx::putTextOnClipboard(owner,
                         gridText(t, stats, !(gridFlags & kGridNoColumnTitles), !(gridFlags & kGridNoRowTitles))))
                return pfx::SayRefusal(kCommand, kBadArgument, "the clipboard could not be opened");
            if (destination == kToSpreadsheet)
                DDEclipboard();
        }
    } else {
        if (path.empty()) {
            path = pfx::AskFile(owner, true, "ﾃｷｽﾄﾌｧｲﾙ(*.txt)\0*.txt\0すべてのファイル(*.*)\0*.*\0", nullptr, nullptr,
                OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, {}, "txt");
            if (path.empty())
                return kCancelled;
        }
        const bool append = destination == kAppendToFile;
        const DataTable& table = t.table;
        if (log && fileHoldsBytes(path) && table.lastBlockFirstRow() != 0)
            gridFlags |= kGridNoColumnTitles;
        vtbase::SafeFile out;
        int error = out.open(path);
        if (error == 0 && append) {
            bool copied = false;
            error = copyInto(path, out, copied);
            if (error == 0 && copied && !log)
                out.write("\r\n");
        }
        if (error == 0) {
            out.write(gridText(t, stats, !(gridFlags & kGridNoColumnTitles), !(gridFlags & kGridNoRowTitles),
                log ? table.lastBlockFirstRow() : 0));
            error = out.commit();
        } else {
            out.abandon();
        }
        if (error != 0) {
            sayNotWritten(t, path, error, log);
            return kBadArgument;
        }
    }
    if (!log)
        RecordWindowStatement(t, SaveDataStatement(path, stats, destination, gridFlags));
    return 0;
}

void WriteAutoSaveLog(CollectorTask& t)
{
    const CollectSettings& s = t.settings;
    if (!s.autoSave || s.logName.empty() || t.table.empty())
        return;
    OutputTable(t, s.logName, false, kAppendToFile,
        (s.saveColumnTitles ? 0 : kGridNoColumnTitles) | (s.saveRowTitles ? 0 : kGridNoRowTitles) | kGridNewestBlock);
}

} // namespace vtdata

using namespace vtdata;

LONG vtdata32::serveVtDcSaveData(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Text, Slot::Value}, kCommand))
        return kBadArgument;
    CollectorTool& tl = tool();
    CollectorTask& t = *tl.collector(true);
    std::string path = argText(call, 0);
    const int flags = arg16(call, 1) & 0xFFFF;
    const int destination = flags & kSpreadsheet ? kToSpreadsheet
        : flags & kPrinter                       ? kToPrinter
        : flags & kClipboard                     ? kToClipboard
        : flags & kAppend                        ? kAppendToFile
                                                 : kToFile;
    const int gridFlags
        = (flags & kColumnTitles ? 0 : kGridNoColumnTitles) | (flags & kRowTitles ? 0 : kGridNoRowTitles);
    if (destination <= kAppendToFile && (path.empty() || tl.templateMode())) {
        path = pfx::AskFile(tl.mainWindow(), true, "ﾃｷｽﾄﾌｧｲﾙ(*.txt)\0*.txt\0", nullptr, nullptr,
            OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, path, "txt");
        if (path.empty())
            return pfx::SayRefusal(kCommand, kCancelled, "no file was chosen");
    }
    if (t.table.empty())
        return pfx::SayRefusal(kCommand, kEmptyTable, "the table holds no rows");
    if (!t.table.computeStatistics(t.stats))
        tl.sayLostValues("the statistics");
    LONG result = 0;
    {
        const ServingCommand serving(t);
        result = OutputTable(t, path, (flags & kStats) != 0, destination, gridFlags);
    }
    if (result == 0)
        tl.record(SaveDataStatement(
            destination <= kAppendToFile ? path : std::string(), (flags & kStats) != 0, destination, gridFlags));
    return result;
}
