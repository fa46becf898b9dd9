// VtDcSaveData: the data list or the statistics written to a text file as
// the grids write them: a title line (the caption and the column titles),
// then one line per row (its row title and cells), fields separated by TAB
// and right-aligned in the column width (the row titles in theirs), lines
// ended by CR LF.  The file is replaced, or appended to after a CR LF,
// through the program's one safe writer.  Without the collector's window
// there is nothing to print, copy or send to a spreadsheet yet.
#include "collector.h"
#include "macroargs.h"

#include "vtbase/safefile.h"
#include "vtutil/files.h"

#include <vtsys/commdlg.h>

#include <cstring>
#include <fstream>
#include <sstream>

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
std::string gridText(const CollectorTask& t, bool stats, bool columnTitles, bool rowTitles)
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
    for (int r = 0; r < rows; ++r) {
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

std::string flagNames(int flags)
{
    std::string list = flags & kStats ? "S_STATS" : "";
    if (flags & kColumnTitles)
        list += " + S_Y_AXIS";
    if (flags & kRowTitles)
        list += " + S_X_AXIS";
    if (list.rfind(" +", 0) == 0)
        list.erase(0, 2);
    return list;
}

} // namespace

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
    if (flags & (kSpreadsheet | kPrinter | kClipboard))
        return pfx::SayRefusal(kCommand, kUnknownCommand,
            "the table can be saved to a file only: printing, the clipboard and spreadsheets need the collector's "
            "window");
    if (path.empty() || tl.templateMode()) {
        path = pfx::AskFile(tl.mainWindow(), true, "ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|", nullptr, nullptr,
            OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, path, "txt");
        if (path.empty())
            return pfx::SayRefusal(kCommand, kCancelled, "no file was chosen");
    }
    if (t.table.empty())
        return pfx::SayRefusal(kCommand, kEmptyTable, "the table holds no rows");
    if (!t.table.computeStatistics(t.stats))
        tl.sayLostValues("the statistics");
    std::string text = gridText(t, flags & kStats, flags & kColumnTitles, flags & kRowTitles);
    if (flags & kAppend) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream kept;
        kept << in.rdbuf();
        if (in.is_open())
            text = kept.str() + "\r\n" + text;
    }
    vtbase::SafeFile out;
    int error = out.open(path);
    if (error == 0) {
        out.write(text);
        error = out.commit();
    }
    if (error != 0)
        return pfx::SayRefusal(
            kCommand, kBadArgument, "the file \"" + path + "\" cannot be written (" + std::strerror(error) + ")");
    tl.record("VtDcSaveData(" + PfxMakeQuoteString(path.c_str()) + ", " + flagNames(flags) + ")");
    return 0;
}
