/*
 * Turns a measurement document into the rows, cell texts and column widths of two tables that
 * share one column layout. HasFeatureRow alone decides which features are listed; the count, both
 * row and index conversions and the list of indexes go through it or its showFitPoints shortcut,
 * so they agree as long as the caller passes the same flag to each. Cell text comes from the
 * feature or the document's statistics, headings from FeatureTableText. FeatureTableLayout holds
 * the kept widths apart from those shown.
 */
#include "featuretable.h"

#include "vtutil/files.h"

#include <algorithm>

namespace vtmsur {

std::string FeatureTableText(int id)
{
    // Value names form one block of kValueCount ids and go to MeasText before the table of strings
    // is searched.
    if (id >= kTextValueName && id < kTextValueName + kValueCount)
        return MeasText(id);
    for (const VtStringEntry& e : kFeatureTableStrings)
        if (static_cast<int>(e.id) == id)
            return e.text;
    return {};
}

std::string StatisticsRowHeading(int row)
{
    // In the order of StatisticsRow and of the values array in StatisticsCell; a change in one
    // must be made in all, or headings and numbers part. Row 3 takes entry 2, the range.
    static constexpr int kHeadings[kStatisticsRows]
        = {kTextMinimum, kTextMaximum, kTextRange, kTextMean, kTextDeviation, kTextSum, kTextSamples};
    if (row < 1 || row > kStatisticsRows)
        return {};
    return FeatureTableText(kHeadings[row - 1]);
}

bool CollapsedInBasic(int column)
{
    // Columns 0 and 1 give code -1 and fall to the default, so number and name never collapse.
    switch (CodeOfColumn(column)) {
    case MDATA_POS:
    case MDATA_POSY:
    case MDATA_RADIUS:
    case MDATA_START:
    case MDATA_STARTY:
    case MDATA_END:
    case MDATA_ENDY:
    case MDATA_PERPDIST:
    case MDATA_COUNT:
        return true;
    default:
        return false;
    }
}

bool HasFeatureRow(const MeasurementFeature& feature, bool showFitPoints)
{
    return showFitPoints || (feature.kind != kKindBestFitPoint && feature.kind != kKindPerpPoint);
}

int FeatureRowCount(const MeasurementDocument& document, bool showFitPoints)
{
    if (showFitPoints)
        return document.Count();
    int n = 0;
    for (int i = 0; i < document.Count(); ++i)
        n += HasFeatureRow(*document.FeatureAt(i), false) ? 1 : 0;
    return n;
}

int RowOfFeatureIndex(const MeasurementDocument& document, int index, bool showFitPoints)
{
    const MeasurementFeature* f = document.FeatureAt(index);
    if (!f || !HasFeatureRow(*f, showFitPoints))
        return 0;
    if (showFitPoints)
        return index + 1;
    int row = 1;
    // Counts the listed features before this one. With a fit point at index 0 and listed features
    // at 1 and 2, index 2 gives row 2.
    for (int i = 0; i < index; ++i)
        row += HasFeatureRow(*document.FeatureAt(i), false) ? 1 : 0;
    return row;
}

int FeatureIndexOfRow(const MeasurementDocument& document, int row, bool showFitPoints)
{
    if (row < 1)
        return -1;
    if (showFitPoints)
        return row <= document.Count() ? row - 1 : -1;
    int n = 0;
    // n advances only on listed features, since && skips the increment for the others.
    for (int i = 0; i < document.Count(); ++i)
        if (HasFeatureRow(*document.FeatureAt(i), false) && ++n == row)
            return i;
    return -1;
}

std::vector<int> ListedFeatureIndexes(const MeasurementDocument& document, bool showFitPoints)
{
    std::vector<int> out;
    out.reserve(static_cast<size_t>(document.Count()));
    for (int i = 0; i < document.Count(); ++i)
        if (HasFeatureRow(*document.FeatureAt(i), showFitPoints))
            out.push_back(i);
    return out;
}

std::string FeatureCell(const MeasurementFeature& feature, int row, int column)
{
    if (column == 0)
        return std::to_string(row);
    if (column == 1)
        return feature.name;
    const int code = CodeOfColumn(column);
    if (code < 0)
        return {};
    // Tested before the flag, so an unsuitable or incomplete pair of sources shows the
    // not-applicable text and not an empty cell.
    if (feature.kind == kKindDistance && code >= MDATA_MINDIST && code <= MDATA_PERPDIST
        && KindHasValue(kKindDistance, code)) {
        const bool applies = feature.sources.size() >= 2 && feature.sources[0] && feature.sources[1]
            && PairApplies(code, feature.sources[0]->kind, feature.sources[1]->kind);
        if (!applies)
            return FeatureTableText(kTextNotApplicable);
    }
    if (feature.flags[static_cast<size_t>(code)] != 1)
        return {};
    return feature.ValueText(code);
}

std::string StatisticsNumber(const MeasurementDocument& document, double value)
{
    char buffer[48] = {};
    ftoa(value, buffer, static_cast<WORD>(9 | (document.decimalComma ? FTOA_COMMA : 0)));
    return std::string(" ") + buffer;
}

std::string StatisticsCell(const MeasurementDocument& document, int row, int code)
{
    if (code < 0 || code >= kValueCount || row < 1 || row > kStatisticsRows)
        return {};
    const MeasurementStatistics& s = document.Statistics();
    const auto c = static_cast<size_t>(code);
    if (!s.present[c])
        return {};
    const double values[kStatisticsRows]
        = {s.minimum[c], s.maximum[c], s.range[c], s.mean[c], s.sd[c], s.sum[c], s.samples[c]};
    return StatisticsNumber(document, values[row - 1]);
}

int FeatureTableLayout::LoadWidths(const int32_t* stored)
{
    // Null leaves the widths as they are and answers 0, the same answer as when every stored width
    // was good.
    if (!stored)
        return 0;
    int replaced = 0;
    for (size_t i = 0; i < kFeatureColumns; ++i) {
        // Zero is accepted. A stored 1000 for column 1 becomes 120 and counts as replaced.
        if (stored[i] >= 0 && stored[i] <= kMaxWidth) {
            widths[i] = stored[i];
        } else {
            widths[i] = kDefaultWidths[i];
            ++replaced;
        }
    }
    return replaced;
}

bool FeatureTableLayout::LoadStatHeight(int stored)
{
    if (stored < 1 || stored > kMaxStatHeight)
        return false;
    statHeight = stored;
    return true;
}

int FeatureTableLayout::ShownWidth(int column, bool basic) const
{
    if (column < 0 || column >= kFeatureColumns)
        return 0;
    return basic && CollapsedInBasic(column) ? kCollapsedWidth : widths[static_cast<size_t>(column)];
}

std::array<int32_t, kFeatureColumns> FeatureTableLayout::WidthsToSave(
    const std::array<int32_t, kFeatureColumns>& shown, bool basic) const
{
    std::array<int32_t, kFeatureColumns> out = shown;
    // A collapsed column shows 3 pixels whatever its kept width; saving that 3 would lose the kept
    // 90. One showing 50 is saved as 50.
    for (size_t i = 0; i < kFeatureColumns; ++i)
        if (basic && CollapsedInBasic(static_cast<int>(i)) && shown[i] == kCollapsedWidth)
            out[i] = widths[i];
    return out;
}

} // namespace vtmsur
