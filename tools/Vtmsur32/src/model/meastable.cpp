/*
 * Turns measurement entries into the text of table cells, and edits of those cells back into entry
 * values, without keeping any state. The header, cell and editing rules all rest on the column
 * counts and pass/fail positions given by TableColumnCount and PassFailColumn, so a change to a
 * type's layout has to be made in all of them together. Entries store tolerances as distances from
 * the nominal; EntryCellText turns them into what is shown and ApplyNumberEdit turns them back.
 * NewEntry and ApplyNumberEdit both end by testing the entry, which keeps the stored pass flag in
 * step with the limits it is shown beside.
 */
#include "meastable.h"

#include "vtutil/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vtmsur {

namespace {

bool knownType(int passFailType)
{
    return passFailType == MPF_TOLERANCES || passFailType == MPF_MINMAX;
}

bool validCode(int code)
{
    return code >= 0 && code < kValueCount;
}

std::string ftoa9(double value, WORD flags)
{
    char buffer[64] = {};
    // The 9 and the flags share one WORD, so a flag that used a bit already set in 9 would be
    // lost.
    ftoa(value, buffer, static_cast<WORD>(9 | flags));
    return buffer;
}

} // namespace

const char* TableText(int id)
{
    switch (id) {
    case kTextHeadFeature:
        return "図形";
    case kTextHeadValueName:
        return "測定項目";
    case kTextHeadMeasured:
        return "実測値";
    case kTextHeadMinimum:
        return "最小値";
    case kTextHeadMaximum:
        return "最大値";
    case kTextHeadPassFail:
        return "合格/不合格";
    case kTextPass:
        return "合格";
    case kTextFail:
        return "不合格";
    case kTextHeadNominal:
        return "公称値";
    case kTextHeadLowTol:
        return "最小公差";
    case kTextHeadHighTol:
        return "最大公差";
    case kTextDeleteQuestion:
        return "選択した測定データを削除しますか?";
    case kTextDeleteCaption:
        return "測定を削除しますか?";
    case kTextNoEntries:
        return "測定データがありません";
    default:
        return "";
    }
}

int TableColumnCount(int passFailType)
{
    return passFailType == MPF_TOLERANCES ? 8 : passFailType == MPF_MINMAX ? 7 : 4;
}

int PassFailColumn(int passFailType)
{
    return passFailType == MPF_TOLERANCES ? 7 : passFailType == MPF_MINMAX ? 6 : 0;
}

int HeaderTextId(int passFailType, int column)
{
    if (column < 1 || column >= TableColumnCount(passFailType))
        return 0;
    switch (column) {
    case 1:
        return kTextHeadFeature;
    case 2:
        return kTextHeadValueName;
    case 3:
        return kTextHeadMeasured;
    default:
        break;
    }
    // Columns 0 to 3 are settled by now, so the 0 that PassFailColumn gives for a type without a
    // test cannot match here.
    if (column == PassFailColumn(passFailType))
        return kTextHeadPassFail;
    if (passFailType == MPF_TOLERANCES)
        return column == 4 ? kTextHeadNominal : column == 5 ? kTextHeadLowTol : kTextHeadHighTol;
    return column == 4 ? kTextHeadMinimum : kTextHeadMaximum;
}

std::string HeaderText(int passFailType, int column)
{
    const int id = HeaderTextId(passFailType, column);
    // Id 0 gives a truly empty string, not a lone blank.
    return id ? std::string(" ") + TableText(id) : std::string();
}

std::string NumberCell(double value, bool decimalComma)
{
    return " " + ftoa9(value, decimalComma ? FTOA_COMMA : 0);
}

const char* PassFailText(bool pass)
{
    return TableText(pass ? kTextPass : kTextFail);
}

uint32_t PassFailColour(bool pass)
{
    return pass ? kPassColour : kFailColour;
}

std::string EntryCellText(
    const MeasurementFeature& feature, int code, const MeasurementEntry& entry, int passFailType, int row, int column)
{
    const bool comma = feature.document && feature.document->decimalComma;
    if (!knownType(passFailType))
        passFailType = MPF_NONE;
    // Without a test the count is 4, so each remaining column returns from the switch and the code
    // below it sees only the two tested types.
    if (column < 0 || column >= TableColumnCount(passFailType))
        return {};
    switch (column) {
    case 0:
        return std::to_string(row);
    case 1:
        return feature.name;
    case 2:
        // The check keeps kTextValueName + code within the run of value names.
        return validCode(code) ? MeasText(kTextValueName + code) : "";
    case 3:
        return feature.ValueText(code);
    default:
        break;
    }
    if (column == PassFailColumn(passFailType))
        return PassFailText(entry.pass);
    if (passFailType == MPF_TOLERANCES) {
        if (column == 4)
            return NumberCell(entry.nominal, comma);
        // The lower tolerance is stored as a distance below the nominal and shown with its sign
        // turned: 0.5 appears as -0.5.
        if (column == 5)
            return NumberCell(-entry.lower, comma);
        return NumberCell(entry.upper, comma);
    }
    // Limits are worked out for display and not stored: nominal 10, lower 0.5 and upper 0.2 show
    // as 9.5 and 10.2.
    return NumberCell(column == 4 ? entry.nominal - entry.lower : entry.nominal + entry.upper, comma);
}

bool CellEditable(int passFailType, int row, int column)
{
    if (!knownType(passFailType))
        passFailType = MPF_NONE;
    // Columns 1 to 3 pass for each type, yet ApplyNumberEdit takes none of them, so an editable
    // cell does not promise a changed entry.
    return row >= 1 && column >= 1 && column < TableColumnCount(passFailType) && column != PassFailColumn(passFailType);
}

std::vector<int> OfferedCodes(const MeasurementFeature& feature)
{
    std::vector<int> codes;
    // Only -1 withholds a code; a flag of 0 still offers it. Positions therefore differ from
    // codes: if just codes 1 and 3 are offered, code 3 stands at position 1.
    for (int code = 0; code < kValueCount; ++code)
        if (feature.flags[static_cast<size_t>(code)] != -1)
            codes.push_back(code);
    return codes;
}

std::string OfferedCodeList(const MeasurementFeature& feature)
{
    // The names must come in the same order as OfferedCodes, because ApplyCodeEdit turns a
    // position back into a code through that list.
    return MeasurementDocument::ValueNameList(feature);
}

int OfferedPosition(const MeasurementFeature& feature, int code)
{
    const std::vector<int> codes = OfferedCodes(feature);
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code)
            return static_cast<int>(i);
    return -1;
}

bool TypedNumber(const std::string& text, double& value)
{
    double v = 0;
    // Infinities and NaN are refused too, since they would spread into the tolerances and limits.
    // `value` is written only on success.
    if (!ValidateAtof(text.c_str(), &v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

void ApplyDefaultTolerance(MeasurementEntry& entry, const MeasurementOptions& options)
{
    if (options.defaultTolerancePercent)
        entry.SetTolerancePercent(options.defaultTolerance, options.defaultTolerance);
    else
        entry.SetToleranceAbsolute(options.defaultTolerance, options.defaultTolerance);
}

MeasurementEntry NewEntry(const MeasurementFeature& feature, int code, const MeasurementOptions& options)
{
    MeasurementEntry entry;
    const double value = validCode(code) ? feature.values[static_cast<size_t>(code)] : 0.0;
    // The nominal has to be set before the default tolerance, which may be a percentage of it.
    entry.nominal = value;
    ApplyDefaultTolerance(entry, options);
    entry.TestValue(value);
    return entry;
}

bool ApplyNumberEdit(MeasurementEntry& entry, int passFailType, int column, double number, double value)
{
    // With tolerances, a new nominal moves both limits along, because the stored distances stay as
    // they are. A typed lower tolerance of -0.5 is stored as 0.5.
    if (passFailType == MPF_TOLERANCES) {
        if (column == 4)
            entry.nominal = number;
        else if (column == 5)
            entry.lower = -number;
        else if (column == 6)
            entry.upper = number;
        else
            return false;
    } else if (passFailType == MPF_MINMAX) {
        // The nominal stays fixed while a limit is edited: with nominal 10, a typed minimum of 9.5
        // stores lower 0.5. A minimum above the nominal stores a negative distance.
        if (column == 4)
            entry.lower = entry.nominal - number;
        else if (column == 5)
            entry.upper = number - entry.nominal;
        else
            return false;
    } else {
        return false;
    }
    // Reached only after a field has changed; the refusals above leave the entry and its pass flag
    // alone.
    entry.TestValue(value);
    return true;
}

bool ApplyCodeEdit(const MeasurementFeature& feature, int position, const MeasurementOptions& options, int& code,
    MeasurementEntry& entry)
{
    const std::vector<int> codes = OfferedCodes(feature);
    if (position < 0 || static_cast<size_t>(position) >= codes.size())
        return false;
    code = codes[static_cast<size_t>(position)];
    // The whole entry is replaced, so tolerances edited under the previous code are lost.
    entry = NewEntry(feature, code, options);
    return true;
}

bool UsableWidth(int32_t width)
{
    return width >= 0 && width < 1000;
}

ColumnWidths LoadedWidths(const ColumnWidths& stored, int* reset)
{
    ColumnWidths widths = stored;
    int replaced = 0;
    // A width of 0 is usable and survives, while 1000 or a negative width falls back to the
    // default of its own column.
    for (size_t i = 0; i < widths.size(); ++i)
        if (!UsableWidth(widths[i])) {
            widths[i] = kDefaultColumnWidths[i];
            ++replaced;
        }
    if (reset)
        *reset = replaced;
    return widths;
}

void SaveShownWidths(ColumnWidths& widths, int passFailType, const std::vector<int32_t>& shown)
{
    // Taking the smaller count allows a short `shown` and keeps the index inside the eight stored
    // widths. A type without a test leaves entries 4 to 7 alone.
    const size_t n = std::min<size_t>(shown.size(), static_cast<size_t>(TableColumnCount(passFailType)));
    for (size_t i = 0; i < n; ++i)
        if (UsableWidth(shown[i]))
            widths[i] = shown[i];
}

int32_t PixelsToTwips(int32_t pixels)
{
    // The product is formed in 64 bits because 1440 times a large pixel count overflows 32. One
    // pixel is exactly 15 twips, so 80 pixels give 1200 and convert back without loss.
    return static_cast<int32_t>(static_cast<int64_t>(pixels) * 1440 / 96);
}

int32_t TwipsToPixels(int32_t twips)
{
    // The division drops the fraction: 100 twips are 6.67 pixels and give 6.
    return static_cast<int32_t>(static_cast<int64_t>(twips) * 96 / 1440);
}

const char* CodeConstant(int code)
{
    // The index is the value code, so the order is fixed. If kValueCount grew without a new name
    // here, the last elements would be null pointers.
    static constexpr const char* kNames[kValueCount] = {"MDATA_POS", "MDATA_POSY", "MDATA_AREA", "MDATA_LEN",
        "MDATA_RADIUS", "MDATA_START", "MDATA_STARTY", "MDATA_END", "MDATA_ENDY", "MDATA_ANGLE", "MDATA_AVGDIST",
        "MDATA_MINDIST", "MDATA_MAXDIST", "MDATA_CTRDIST", "MDATA_PERPDIST", "MDATA_COUNT"};
    return validCode(code) ? kNames[code] : "";
}

std::string AddMeasureStatement(int featurePosition, int code, double nominal, double lower, double upper)
{
    char text[160];
    // Flags of 0 leave out FTOA_COMMA, since a decimal comma would read as an argument separator.
    // snprintf cuts text that is too long instead of overrunning the buffer.
    std::snprintf(text, sizeof text, "VtMeasAddMeasure(%d, %s, %s, %s, %s)", featurePosition, CodeConstant(code),
        ftoa9(nominal, 0).c_str(), ftoa9(lower, 0).c_str(), ftoa9(upper, 0).c_str());
    return text;
}

std::string DelMeasureStatement(int index)
{
    return "VtMeasDelMeasure(" + std::to_string(index) + ")";
}

} // namespace vtmsur
