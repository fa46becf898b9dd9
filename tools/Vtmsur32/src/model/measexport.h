// The tables of the measurement tool as text: the feature table, the
// statistics table and the measurement table written out cell by cell, the
// choice of table and destination that VtMeasSaveData's flags make, the
// statement that records an output, the layout of the output window and
// the text file written or appended.
//
// The text of a table: every row (the header row and the row numbers
// included) is its cells joined by tabs and ended by CR LF.
//
//     vtmsur::TableCells cells = vtmsur::FeatureTableCells(doc, false);
//     std::string text = vtmsur::TableText(cells);
//     vtmsur::FileResult r = vtmsur::WriteTableFile("/tmp/t.txt", text, true);
#pragma once

#include "measfeatures.h"
#include "measoptions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtmsur {

// The tables.
enum TableKind : int {
    kTableFeatures = 0,
    kTableStatistics = 1,
    kTableMeasurements = 2,
};

// Where an output goes.
enum OutputDestination : int {
    kOutClipboard = 0,
    kOutFile = 1,
    kOutAppend = 2,
    kOutTransfer = 3, // the clipboard, then the spreadsheet transfer
    kOutPrinter = 4,
    kOutWindow = 5,   // the main program's output window
    kOutMemory = 100, // a text block handed to the caller
};

// The bits of VtMeasSaveData's flags (S_ constants of the macro language).
enum SaveDataFlag : int32_t {
    kSaveAppend = 0x1,
    kSaveStats = 0x2,
    kSaveData = 0x4,
    kSaveData2 = 0x8,
    kSaveClipboard = 0x10,
    kSaveOutput = 0x20,
    kSaveRefused = 0x80,
    kSaveTransfer = 0x1000,
    kSavePrinter = 0x4000,
};

struct SaveDataChoice {
    bool valid = false;
    int kind = kTableFeatures;
    int destination = kOutFile;
    std::string why; // when not valid
};
// The table and destination the flags choose: the measurement table for
// S_DATA2, else the feature table for S_DATA, else the statistics for
// S_STATS; the destination by the first of S_CLIPBOARD, S_DDE, S_PRINTER,
// S_OUTPUT, S_APPEND, else a file.  Not valid with bit 0x80, or without a
// destination bit when any bit but the table bits is set.
SaveDataChoice DecodeSaveDataFlags(int32_t flags);

// Whether a kind and a destination are ones an output knows.
bool KnownTableKind(int kind);
bool KnownDestination(int destination);

// "VtMeasSaveData(<path as a literal>, S_DATA+S_APPEND)": the statement
// name of the kind and the suffix of the destination (none for a file);
// empty for the memory block, which is not recorded.
std::string SaveDataStatement(const std::string& path, int kind, int destination);

// A table as rows of cells; row 0 the header.
using TableCells = std::vector<std::vector<std::string>>;

// The feature table: the header (empty corner, " 図形", a blank and each
// value's name), then a row for each listed feature (fit and perpendicular
// points only with `showFitPoints`): its number, name and values.
TableCells FeatureTableCells(const MeasurementDocument& document, bool showFitPoints);
// The statistics table: the header (" 統計" and the values' names), then
// the seven statistics of every value, as last computed.
TableCells StatisticsTableCells(const MeasurementDocument& document);

// One entry of the measurement table: the feature it measures (null when
// it went), its value code and its nominal value and tolerances.
struct TableEntryRef {
    const MeasurementFeature* feature = nullptr;
    int code = 0;
    MeasurementEntry entry;
};
// The measurement table for a pass/fail type: the header, then a row for
// each entry whose feature is there, the pass flag tested against the
// feature's value now.
TableCells MeasurementTableCells(const std::vector<TableEntryRef>& entries, int passFailType);

// Rows of tab-separated cells, each row ended by CR LF.
std::string TableText(const TableCells& cells);
// The same as TableText, for a table given as lines: every CR not
// followed by a LF gets one, and a last line without an end gets CR LF.
std::string WithLineEnds(std::string_view text);

// The output window's layout of a table text.  The widths of the first 30
// columns: the longest cell (display columns: 1 for ASCII and half-width
// katakana, 2 for other characters; at least 1) rounded up to a multiple
// of 8.  The text: every cell of those columns padded with blanks to its
// width before the tab or CR that ends it, line feeds not counted; CR LF
// at the end.
inline constexpr size_t kOutputColumns = 30;
std::vector<int> OutputColumnWidths(std::string_view text);
std::string OutputWindowText(std::string_view text);

// The codes of a failed file operation, as the tool's file messages know
// them.
inline constexpr int kFileErrorNone = 0;
inline constexpr int kFileErrorOpen = 2;
inline constexpr int kFileErrorWrite = 6;

struct FileResult {
    int code = kFileErrorNone; // 0, kFileErrorOpen or kFileErrorWrite
    int error = 0;             // the errno
    std::string why;           // in words, for the error output
    bool ok() const { return code == kFileErrorNone; }
};
// Writes `text` to a new or replaced file, or (`append`) after the bytes
// of an existing file with a CR LF between them.  The text is written
// whole to a temporary file beside the target and renamed over it (the
// old bytes copied first when appending): a failure leaves the old file as
// it was.  Open failures (no folder, no permission, a folder named) give
// code 2, failures while writing or replacing code 6.
FileResult WriteTableFile(const std::string& path, std::string_view text, bool append);

} // namespace vtmsur
