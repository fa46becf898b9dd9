// The feature table and the statistics table as plain data: which
// features have a row, the row of a feature and the feature of a row, the
// texts of a feature row's value cells and of the statistics cells, the
// column map, and the column widths and statistics height kept in the
// settings.  The features page (featurespage.cpp) shows what this gives.
//
// Columns of both tables: 0 the row number, 1 the name (feature table) or
// the statistic (statistics table), 2-17 the values of codes 0-15.  Row 0
// is the header; data rows count from 1.
//
//     vtmsur::FeatureTableLayout layout;
//     layout.Load(stored, true, height, true);
//     int width = layout.ShownWidth(vtmsur::ColumnOfCode(vtmsur::MDATA_RADIUS), basic);
//     std::string cell = vtmsur::StatisticsCell(doc, vtmsur::kStatMean, vtmsur::MDATA_LEN);
#pragma once

#include "measfeatures.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <vtsys/winbase.h>

namespace vtmsur {

inline constexpr int kFeatureColumns = 18;
inline constexpr int kStatisticsRows = 7; // data rows of the statistics table

// The texts of the two tables.
inline constexpr int kTextFeatureHeader = 10004;
inline constexpr int kTextMinimum = 10007;
inline constexpr int kTextMaximum = 10008;
inline constexpr int kTextStatisticsHeader = 10040;
inline constexpr int kTextNotApplicable = 10041;
inline constexpr int kTextAskDeleteFeatures = 10037;
inline constexpr int kTextAskDeleteFeaturesCaption = 10039;
inline constexpr int kTextUseArrowToDelete = 10060;
inline constexpr int kTextManualMeasurement = 10023;
inline constexpr int kTextMean = 30000;
inline constexpr int kTextRange = 30001;
inline constexpr int kTextSamples = 30002;
inline constexpr int kTextDeviation = 30003;
inline constexpr int kTextSum = 30004;
inline constexpr int kTextFeaturesTab = 9001;

inline constexpr VtStringEntry kFeatureTableStrings[] = {
    {kTextFeaturesTab, "図形"},
    {kTextFeatureHeader, "図形"},
    {kTextMinimum, "最小値"},
    {kTextMaximum, "最大値"},
    {kTextManualMeasurement, "ﾏﾆｭｱﾙ測定"},
    {kTextAskDeleteFeatures, "選択した図形とそれに関連する図形及び測定データを削除しますか?"},
    {kTextAskDeleteFeaturesCaption, "図形を削除しますか?"},
    {kTextStatisticsHeader, "統計"},
    {kTextNotApplicable, " (不適切)"},
    {kTextUseArrowToDelete, "図形を削除するには選択矢印を使用して下さい"},
    {kTextMean, "平均"},
    {kTextRange, "レンジ"},
    {kTextSamples, "サンプル数"},
    {kTextDeviation, "標準偏差"},
    {kTextSum, "合計"},
};
// The text of one of the ids above, or of a value name (20000 + code);
// empty for others.
std::string FeatureTableText(int id);

// Rows of the statistics table, from 1.
enum StatisticsRow : int {
    kStatMinimum = 1,
    kStatMaximum = 2,
    kStatRange = 3,
    kStatMean = 4,
    kStatDeviation = 5,
    kStatSum = 6,
    kStatSamples = 7,
};
// The heading of a statistics row (column 1), empty outside 1-7.
std::string StatisticsRowHeading(int row);

// column = code + 2; columns 0 and 1 have no code (-1).
constexpr int ColumnOfCode(int code)
{
    return code >= 0 && code < kValueCount ? code + 2 : -1;
}
constexpr int CodeOfColumn(int column)
{
    return column >= 2 && column < kFeatureColumns ? column - 2 : -1;
}
// The value columns collapsed in the basic layout: codes 0, 1, 4-8, 14, 15.
bool CollapsedInBasic(int column);
inline constexpr int kCollapsedWidth = 3; // pixels

// Whether a feature has a row: fit points (kind 6) and perpendicular
// points (kind 17) only while the points of best-fit features are shown.
bool HasFeatureRow(const MeasurementFeature& feature, bool showFitPoints);
// The number of rows (without the header).
int FeatureRowCount(const MeasurementDocument& document, bool showFitPoints);
// The row (from 1) of the feature at `index` of the document, 0 when it
// has none (not listed, or no such feature).
int RowOfFeatureIndex(const MeasurementDocument& document, int index, bool showFitPoints);
// The document index of the feature of row `row` (from 1), -1 for none.
int FeatureIndexOfRow(const MeasurementDocument& document, int row, bool showFitPoints);
// Every listed feature's document index, in row order.
std::vector<int> ListedFeatureIndexes(const MeasurementDocument& document, bool showFitPoints);

// The text of a feature row's cell at `column`: the row number (column 0),
// the name (1), the value text of a code the feature has, " (不適切)" for
// a distance code (11-14) its pair of sources does not have; empty for the
// codes the feature has not.
std::string FeatureCell(const MeasurementFeature& feature, int row, int column);
// The statistics cell of row `row` (1-7) and value code `code`: a blank
// and the number written with 9 significant digits (the document's
// decimal separator); empty where the code has no statistics.  The
// document's statistics as last computed.
std::string StatisticsCell(const MeasurementDocument& document, int row, int code);
// The number as the statistics cells write it.
std::string StatisticsNumber(const MeasurementDocument& document, double value);

// The widths of the 18 columns (pixels) and the statistics height, as the
// settings "FeatColWidths" (18 x 32-bit) and "FeatStatHeight" keep them.
struct FeatureTableLayout {
    static constexpr std::array<int32_t, kFeatureColumns> kDefaultWidths
        = {20, 120, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90};
    static constexpr int kDefaultStatHeight = 40;
    static constexpr int kMaxWidth = 999;
    static constexpr int kMaxStatHeight = 1000;

    std::array<int32_t, kFeatureColumns> widths = kDefaultWidths;
    int statHeight = kDefaultStatHeight;

    // Takes the stored widths (`stored` null: none were read in full): a
    // width outside 0-999 is replaced by its default, the others kept.
    // Answers the number of widths replaced.
    int LoadWidths(const int32_t* stored);
    // Takes a stored height from 1 to 1000; false (default kept) otherwise.
    bool LoadStatHeight(int stored);
    // The width a column shows: 3 pixels for a collapsed column in the
    // basic layout, else its kept width.
    int ShownWidth(int column, bool basic) const;
    // What is written to the settings from the widths the columns show:
    // in the basic layout a collapsed column showing 3 pixels keeps its
    // kept width.
    std::array<int32_t, kFeatureColumns> WidthsToSave(
        const std::array<int32_t, kFeatureColumns>& shown, bool basic) const;
};

} // namespace vtmsur
