// The measurement table's rules, without a window: which columns each
// pass/fail type shows and what each cell of an entry holds, which cells
// the user may edit and what an edit changes in the entry, the defaults of
// a new entry, the stored column widths and the statements recorded for
// the table's changes.
//
// Table coordinates: row 0 is the header, row r (from 1) entry r - 1;
// column 0 the row number, 1 the feature's name, 2 the value's name, 3 the
// measured value, then by pass/fail type:
//   none        -
//   tolerances  4 nominal, 5 minus the lower tolerance, 6 upper tolerance, 7 pass/fail
//   min/max     4 minimum, 5 maximum, 6 pass/fail
#pragma once

#include "measfeatures.h"
#include "measoptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vtmsur {

inline constexpr int kTableColumns = 8; // the most any type shows

// Texts of the table.
inline constexpr int kTextHeadFeature = 10004;    // "図形"
inline constexpr int kTextHeadValueName = 10005;  // "測定項目"
inline constexpr int kTextHeadMeasured = 10006;   // "実測値"
inline constexpr int kTextHeadMinimum = 10007;    // "最小値"
inline constexpr int kTextHeadMaximum = 10008;    // "最大値"
inline constexpr int kTextHeadPassFail = 10009;   // "合格/不合格"
inline constexpr int kTextPass = 10010;           // "合格"
inline constexpr int kTextFail = 10011;           // "不合格"
inline constexpr int kTextHeadNominal = 10020;    // "公称値"
inline constexpr int kTextHeadLowTol = 10021;     // "最小公差"
inline constexpr int kTextHeadHighTol = 10022;    // "最大公差"
inline constexpr int kTextDeleteQuestion = 10036; // "選択した測定データを削除しますか?"
inline constexpr int kTextDeleteCaption = 10038;  // "測定を削除しますか?"
inline constexpr int kTextNoEntries = 10090;      // shown in the table when the image has no measurements
// The text of one of the ids above (empty for another id).
const char* TableText(int id);

// Cell colours (colour references): pass green, fail red.
inline constexpr uint32_t kPassColour = 0x00FF00;
inline constexpr uint32_t kFailColour = 0x0000FF;

// Column count of a pass/fail type (4, 8, 7); a type outside 0-2 counts as none.
int TableColumnCount(int passFailType);
// The pass/fail column: 7 with tolerances, 6 with limits, 0 without a test.
int PassFailColumn(int passFailType);
// The header string of a column (0 for column 0 and columns the type has not).
int HeaderTextId(int passFailType, int column);
// A blank and the header string; empty for column 0 and outside the type.
std::string HeaderText(int passFailType, int column);

// A blank and the number in the tool's number formatting (9 characters).
std::string NumberCell(double value, bool decimalComma);

// The text of a cell of a table row (row number from 1) for an entry of
// `code` of the feature.  The pass/fail cell uses entry.pass as it stands.
std::string EntryCellText(
    const MeasurementFeature& feature, int code, const MeasurementEntry& entry, int passFailType, int row, int column);
// The pass/fail cell's text and background.
const char* PassFailText(bool pass);
uint32_t PassFailColour(bool pass);

// Whether the user may edit a cell: not the header row, the row number
// or the pass/fail column, nor a column the type does not show.
bool CellEditable(int passFailType, int row, int column);
// The codes whose names the value-name cell offers for the feature, in
// code order, their names joined with "|", and the position of `code`
// among them (-1 when it is not offered).
std::vector<int> OfferedCodes(const MeasurementFeature& feature);
std::string OfferedCodeList(const MeasurementFeature& feature);
int OfferedPosition(const MeasurementFeature& feature, int code);

// The number typed into a numeric cell; false when the text is not one.
bool TypedNumber(const std::string& text, double& value);

// The tolerances of a new entry from the options: percent of |nominal|
// or the tolerance itself, both sides the same.
void ApplyDefaultTolerance(MeasurementEntry& entry, const MeasurementOptions& options);
// A new entry of `code` for the feature: its current value as nominal,
// the default tolerances and the pass flag.
MeasurementEntry NewEntry(const MeasurementFeature& feature, int code, const MeasurementOptions& options);

// What an edit of a numeric column (4-6) does to an entry: false when the
// column takes no number in this type (column 3 and the pass/fail column
// change nothing).  The pass flag is tested again against `value`.
bool ApplyNumberEdit(MeasurementEntry& entry, int passFailType, int column, double number, double value);
// An edit of the value-name cell: the code at `position` among the
// offered ones, a new nominal and default tolerances; false (nothing
// changed) for a position that names no offered code.
bool ApplyCodeEdit(const MeasurementFeature& feature, int position, const MeasurementOptions& options, int& code,
    MeasurementEntry& entry);

// Column widths in pixels, stored as "MeasColWidths" (8 x i32).  Column c
// keeps its width in entry c in every type, so that what a type saves is
// what it sets up again.
using ColumnWidths = std::array<int32_t, kTableColumns>;
inline constexpr ColumnWidths kDefaultColumnWidths = {20, 120, 120, 80, 80, 80, 80, 80};
inline constexpr const char* kColumnWidthsKey = "MeasColWidths";
// A stored width the table takes: 0 to 999.
bool UsableWidth(int32_t width);
// The stored widths with every unusable one replaced by its default;
// `reset` gets the number replaced.
ColumnWidths LoadedWidths(const ColumnWidths& stored, int* reset = nullptr);
// The widths of the columns a type shows written into the set, the
// others kept.
void SaveShownWidths(ColumnWidths& widths, int passFailType, const std::vector<int32_t>& shown);
// Pixels to twips and back (1440 / 96).
int32_t PixelsToTwips(int32_t pixels);
int32_t TwipsToPixels(int32_t twips);

// The macro constant of a value code ("MDATA_LEN"), empty outside 0-15.
const char* CodeConstant(int code);
// The statements recorded for the table.
std::string AddMeasureStatement(int featurePosition, int code, double nominal, double lower, double upper);
std::string DelMeasureStatement(int index);

} // namespace vtmsur
