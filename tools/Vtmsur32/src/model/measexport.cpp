// The tables as text, the choice VtMeasSaveData's flags make and the text
// files the output writes.
#include "measexport.h"

#include "featuretable.h"
#include "meastable.h"

#include "vtbase/safeappend.h"
#include "vtbase/safefile.h"
#include "vtbase/text.h"
#include "vtutil/basicstr.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vtmsur {

namespace {

// The bits that choose a table and not an output. DecodeSaveDataFlags masks them off to find flags
// it can't place.
constexpr int32_t kTableBits = kSaveStats | kSaveData | kSaveData2;

const char* kindName(int kind)
{
    switch (kind) {
    case kTableStatistics:
        return "S_STATS";
    case kTableMeasurements:
        return "S_DATA2";
    default:
        return "S_DATA";
    }
}

// Suffixes begin with + so that they join straight onto the table name. A plain file needs none
// and gets the empty default.
const char* destinationSuffix(int destination)
{
    switch (destination) {
    case kOutClipboard:
        return "+S_CLIPBOARD";
    case kOutAppend:
        return "+S_APPEND";
    case kOutTransfer:
        return "+S_DDE";
    case kOutPrinter:
        return "+S_PRINTER";
    case kOutWindow:
        return "+S_OUTPUT";
    default:
        return "";
    }
}

// The header of the feature and statistics tables: an empty corner, the
// title of column 1, a blank and the name of each value.
std::vector<std::string> valueHeader(int titleId)
{
    std::vector<std::string> row(kFeatureColumns);
    row[1] = " " + FeatureTableText(titleId);
    for (int column = 2; column < kFeatureColumns; ++column)
        row[static_cast<size_t>(column)] = " " + FeatureTableText(kTextValueName + CodeOfColumn(column));
    return row;
}

// Zero counts as one, so an empty column still gets 8. A width of 8 stays 8, while 9 gives (9 + 7)
// / 8 * 8 = 16.
int roundUpToEight(size_t columns)
{
    const size_t at = std::max<size_t>(columns, 1);
    return static_cast<int>((at + 7) / 8 * 8);
}

FileResult failure(int code, int error, const std::string& path, const char* doing)
{
    FileResult r;
    r.code = code;
    // An error of 0 is reported as EIO, so a failure never carries the text for success.
    r.error = error ? error : EIO;
    r.why = std::string(doing) + " " + path + ": " + std::strerror(r.error);
    return r;
}

} // namespace

SaveDataChoice DecodeSaveDataFlags(int32_t flags)
{
    SaveDataChoice c;
    // When several table bits are set the first match here wins: S_DATA2, then S_DATA, then
    // S_STATS. Without any, the feature table is taken. The kind is filled in even when the output
    // is refused below.
    c.kind = (flags & kSaveData2) ? kTableMeasurements
        : (flags & kSaveData)     ? kTableFeatures
        : (flags & kSaveStats)    ? kTableStatistics
                                  : kTableFeatures;
    if (flags & kSaveRefused) {
        c.why = "the flag 0x80 names no output";
        return c;
    }
    // The order settles combined flags: clipboard with append means the clipboard. Append comes
    // last, so it counts only when no other output is named.
    if (flags & kSaveClipboard)
        c.destination = kOutClipboard;
    else if (flags & kSaveTransfer)
        c.destination = kOutTransfer;
    else if (flags & kSavePrinter)
        c.destination = kOutPrinter;
    else if (flags & kSaveOutput)
        c.destination = kOutWindow;
    else if (flags & kSaveAppend)
        c.destination = kOutAppend;
    else if (flags & ~kTableBits) {
        // Reached only when no known output bit is set; unknown bits beside a known one are
        // ignored. The message shows the flags without the table bits.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(flags & ~kTableBits));
        c.why = std::string("the flags ") + hex + " name no output";
        return c;
    } else
        c.destination = kOutFile;
    // Set only once an output has been found; the early returns above leave a reason in why
    // instead.
    c.valid = true;
    return c;
}

bool KnownTableKind(int kind)
{
    return kind >= kTableFeatures && kind <= kTableMeasurements;
}

bool KnownDestination(int destination)
{
    // kOutMemory is tested by itself, apart from the range. It is a known destination, yet
    // SaveDataStatement gives no statement for it.
    return (destination >= kOutClipboard && destination <= kOutWindow) || destination == kOutMemory;
}

std::string SaveDataStatement(const std::string& path, int kind, int destination)
{
    // Checked first because kindName and destinationSuffix answer unknown values with their
    // defaults, which would yield a statement for the wrong table or output. Statistics with
    // append end in S_STATS+S_APPEND.
    if (!KnownTableKind(kind) || !KnownDestination(destination) || destination == kOutMemory)
        return {};
    return "VtMeasSaveData(" + KsBasicQuote(path) + ", " + kindName(kind) + destinationSuffix(destination) + ")";
}

TableCells FeatureTableCells(const MeasurementDocument& document, bool showFitPoints)
{
    TableCells cells;
    const std::vector<int> listed = ListedFeatureIndexes(document, showFitPoints);
    cells.reserve(listed.size() + 1);
    cells.push_back(valueHeader(kTextFeatureHeader));
    int row = 0;
    for (int index : listed) {
        const MeasurementFeature* f = document.FeatureAt(index);
        // Skipping before the count keeps the row numbers consecutive.
        if (!f)
            continue;
        ++row;
        std::vector<std::string> line(kFeatureColumns);
        for (int column = 0; column < kFeatureColumns; ++column)
            line[static_cast<size_t>(column)] = FeatureCell(*f, row, column);
        cells.push_back(std::move(line));
    }
    return cells;
}

TableCells StatisticsTableCells(const MeasurementDocument& document)
{
    TableCells cells;
    cells.push_back(valueHeader(kTextStatisticsHeader));
    // All seven rows are written even when no code has statistics; their value cells are then
    // empty. Column 0 stays blank, unlike in the feature table.
    for (int row = 1; row <= kStatisticsRows; ++row) {
        std::vector<std::string> line(kFeatureColumns);
        line[1] = StatisticsRowHeading(row);
        for (int column = 2; column < kFeatureColumns; ++column)
            line[static_cast<size_t>(column)] = StatisticsCell(document, row, CodeOfColumn(column));
        cells.push_back(std::move(line));
    }
    return cells;
}

TableCells MeasurementTableCells(const std::vector<TableEntryRef>& entries, int passFailType)
{
    const int columns = TableColumnCount(passFailType);
    TableCells cells;
    std::vector<std::string> header(static_cast<size_t>(columns));
    // Starts at 1 to leave the corner cell empty, as in the other tables.
    for (int column = 1; column < columns; ++column)
        header[static_cast<size_t>(column)] = HeaderText(passFailType, column);
    cells.push_back(std::move(header));
    int row = 0;
    for (const TableEntryRef& e : entries) {
        if (!e.feature)
            continue;
        ++row;
        // The value is tested on a copy, since the caller's list is const. This comes before the
        // cells are formed, so that EntryCellText gets the entry as tested against the feature's
        // present value. A code outside the value range skips the test.
        MeasurementEntry entry = e.entry;
        if (e.code >= 0 && e.code < kValueCount)
            entry.TestValue(e.feature->values[static_cast<size_t>(e.code)]);
        std::vector<std::string> line(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column)
            line[static_cast<size_t>(column)] = EntryCellText(*e.feature, e.code, entry, passFailType, row, column);
        cells.push_back(std::move(line));
    }
    return cells;
}

std::string TableText(const TableCells& cells)
{
    // A first pass adds up the size so that the text is allocated once. It counts a tab for every
    // cell, one more than a row with cells writes.
    size_t size = 0;
    for (const auto& row : cells) {
        for (const std::string& cell : row)
            size += cell.size() + 1;
        size += 2;
    }
    std::string text;
    text.reserve(size);
    for (const auto& row : cells) {
        for (size_t c = 0; c < row.size(); ++c) {
            // Tabs stand between cells only, but empty cells keep theirs, so columns stay aligned:
            // "1", "A" and an empty cell give 1, tab, A, tab, line end.
            if (c)
                text += '\t';
            text += row[c];
        }
        text += "\r\n";
    }
    return text;
}

std::string WithLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Only a carriage return without its line feed is completed; a lone line feed passes
        // unchanged. "a\rb" becomes "a\r\nb\r\n", the last pair coming from the check below. Empty
        // text stays empty.
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            out += '\n';
    }
    if (!out.empty() && out.back() != '\n')
        out += "\r\n";
    return out;
}

std::vector<int> OutputColumnWidths(std::string_view text)
{
    std::vector<size_t> longest;
    size_t column = 0, start = 0;
    auto endCell = [&](size_t end) {
        // Cells past kOutputColumns are not measured, so the result never has more entries than
        // that.
        if (column < kOutputColumns) {
            std::string_view cell = text.substr(start, end - start);
            // Line feeds do not count towards a cell.
            size_t columns = 0;
            // Adds up the pieces between line feeds. The line feed of a "\r\n" falls at the start
            // of the next row's first cell, because cells end at the carriage return. When none is
            // left, lf is the cell's size and from passes it, which ends the loop.
            for (size_t from = 0; from <= cell.size();) {
                const size_t lf = std::min(cell.find('\n', from), cell.size());
                columns += vtbase::textColumns(cell.substr(from, lf - from));
                from = lf + 1;
            }
            if (longest.size() <= column)
                longest.resize(column + 1, 0);
            longest[column] = std::max(longest[column], columns);
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t' || text[i] == '\r') {
            endCell(i);
            column = text[i] == '\t' ? column + 1 : 0;
            start = i + 1;
        }
    }
    // Measures a last cell that has no tab or carriage return after it. After a final "\r\n" this
    // is just the line feed, which measures 0 and widens nothing.
    if (start < text.size())
        endCell(text.size());
    std::vector<int> widths;
    widths.reserve(longest.size());
    for (size_t n : longest)
        widths.push_back(roundUpToEight(n));
    return widths;
}

std::string OutputWindowText(std::string_view text)
{
    // Cells must be split and measured here exactly as in OutputColumnWidths, or the padding would
    // not fit the widths.
    const std::vector<int> widths = OutputColumnWidths(text);
    std::string out;
    out.reserve(text.size() * 2 + 2);
    size_t column = 0, start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t' || c == '\r') {
            // Columns beyond the measured ones have no width and are copied without padding.
            if (column < widths.size()) {
                std::string_view cell = text.substr(start, i - start);
                size_t used = 0;
                for (size_t from = 0; from <= cell.size();) {
                    const size_t lf = std::min(cell.find('\n', from), cell.size());
                    used += vtbase::textColumns(cell.substr(from, lf - from));
                    from = lf + 1;
                }
                const auto width = static_cast<size_t>(widths[column]);
                // The cell's characters are already in out, so the blanks land behind it and
                // before its tab or carriage return. "ab" in a column of width 8 gets six.
                if (used < width)
                    out.append(width - used, ' ');
            }
            out += c;
            column = c == '\t' ? column + 1 : 0;
            start = i + 1;
        } else {
            out += c;
        }
    }
    // Added whatever the text ends with, so text already ending in a line end is followed by an
    // empty line. A last cell without a terminator gets no padding.
    out += "\r\n";
    return out;
}

FileResult WriteTableFile(const std::string& path, std::string_view text, bool append)
{
    if (path.empty())
        return failure(kFileErrorOpen, ENOENT, "(no name)", "cannot open");
    // A folder without any write bit is read-only for every user, root
    // too, as a file is (vtbase::isWriteProtected).
    struct stat folder { };
    // Mode 0555 has no write bit and is refused; 0755 passes. If stat itself fails, nothing is
    // reported here and the opening below meets the problem.
    if (::stat(vtbase::SafeFile::folderOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)
        && (folder.st_mode & 0222) == 0)
        return failure(kFileErrorOpen, EACCES, path, "cannot create");
    vtbase::SafeFile out;
    if (const int err = vtbase::openAfterExisting(out, path, append, "\r\n")) {
        // The temporary file could not be made, or the old file read.
        const bool opening = !out.isOpen() || err == EACCES || err == ENOENT || err == EISDIR || err == ENOTDIR;
        return failure(opening ? kFileErrorOpen : kFileErrorWrite, err, path, opening ? "cannot open" : "cannot read");
    }
    // Replacing a file the user may not write is refused: the rename asks
    // only the folder.
    if (vtbase::isWriteProtected(path))
        return failure(kFileErrorOpen, EACCES, path, "cannot open");
    out.write(text.data(), text.size());
    // A failed write is kept by the writer and answered by the commit.
    if (const int err = out.commit())
        return failure(kFileErrorWrite, err, path, "cannot write");
    return {};
}

} // namespace vtmsur
