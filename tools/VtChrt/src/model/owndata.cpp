/*
 * Keeps chart series in memory, lets callers edit them by number and answers a chart's data
 * requests from them. Appending and changing the kept count go through trim, which drops the
 * oldest points and counts them in firstPoint, so numbering carries on. Answer picks its work by
 * request code and writes the result back into the request it was given. Among the changes made
 * here only a selection toggle calls Notify itself; after the others the users are told when a
 * caller invokes it.
 */
#include "owndata.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace chrt {

namespace {

// The sign is tested before the cast: -1 turned into size_t would be a huge number.
bool inside(int i, size_t n)
{
    return i >= 0 && static_cast<size_t>(i) < n;
}

// A point past the stored values reads as missing. Charts do ask for such points, because the
// point count answered can exceed the values held.
double valueAt(const ChartOwnSeries& s, int point)
{
    return inside(point, s.values.size()) ? s.values[static_cast<size_t>(point)] : CHART_NO_VALUE;
}

} // namespace

ChartOwnData::ChartOwnData(std::string defaultName)
    : m_defaultName(std::move(defaultName))
{
}

// Resized to n (new series named after the default name, surplus ones
// freed from the end); then every series still named exactly the default
// gets `format` with the default and its position + 1.
void ChartOwnData::resize(std::vector<ChartOwnSeries>& list, int n, const char* format) const
{
    const size_t before = list.size();
    // Zero or a negative count empties the list.
    list.resize(n > 0 ? static_cast<size_t>(n) : 0);
    for (size_t i = 0; i < list.size(); ++i) {
        ChartOwnSeries& s = list[i];
        if (i >= before)
            s.name = m_defaultName;
        if (s.name == m_defaultName) {
            char name[CHART_TEXT_SIZE];
            // With the default name "Measurement", the series at index 2 becomes "Measurement 3",
            // or "X Measurement 3" in the X list. It then no longer equals the default, so later
            // resizes leave it alone. snprintf cuts a longer name to fit the buffer.
            std::snprintf(name, sizeof name, format, m_defaultName.c_str(), static_cast<int>(i) + 1);
            s.name = name;
        }
    }
}

void ChartOwnData::SetValueSeriesCount(int n)
{
    resize(valueSeries, n, "%s %d");
}

void ChartOwnData::SetXSeriesCount(int n)
{
    resize(xSeries, n, "X %s %d");
}

void ChartOwnData::Append(int series, double value)
{
    if (!inside(series, valueSeries.size()))
        return;
    ChartOwnSeries& s = valueSeries[static_cast<size_t>(series)];
    s.values.push_back(value);
    trim(s);
}

void ChartOwnData::AppendX(int series, double value)
{
    if (!inside(series, xSeries.size()))
        return;
    ChartOwnSeries& s = xSeries[static_cast<size_t>(series)];
    s.values.push_back(value);
    trim(s);
}

void ChartOwnData::SetKeepLast(int k)
{
    // Zero or a negative count turns trimming off; points already dropped do not come back.
    keepLast = k;
    for (ChartOwnSeries& s : valueSeries)
        trim(s);
}

bool ChartOwnData::Replace(int series, std::vector<double> values)
{
    if (!inside(series, valueSeries.size()))
        return false;
    valueSeries[static_cast<size_t>(series)].values = std::move(values);
    return true;
}

bool ChartOwnData::Rename(int series, const char* name)
{
    if (!inside(series, valueSeries.size()))
        return false;
    // A null name is stored as an empty one, since a std::string cannot be assigned from null.
    valueSeries[static_cast<size_t>(series)].name = name ? name : "";
    return true;
}

bool ChartOwnData::RenameX(int series, const char* name)
{
    if (!inside(series, xSeries.size()))
        return false;
    xSeries[static_cast<size_t>(series)].name = name ? name : "";
    return true;
}

bool ChartOwnData::SetColour(int series, int colour)
{
    if (!inside(series, valueSeries.size()))
        return false;
    valueSeries[static_cast<size_t>(series)].colour = colour;
    return true;
}

void ChartOwnData::Clear()
{
    valueSeries.clear();
    xSeries.clear();
}

double ChartOwnData::XValue(int series, int point) const
{
    if (xSeries.empty()) {
        if (!inside(series, valueSeries.size()))
            return point + 1.0;
        // After 6 trimmed points, point 0 has X value 7, the number it had before the trimming.
        return valueSeries[static_cast<size_t>(series)].firstPoint + static_cast<double>(point) + 1.0;
    }
    if (xSeries.size() == 1)
        return valueAt(xSeries.front(), point);
    // With two or more X series, each value series uses the X series of the same number; one
    // without a partner has missing X values.
    if (!inside(series, xSeries.size()))
        return CHART_NO_VALUE;
    return valueAt(xSeries[static_cast<size_t>(series)], point);
}

int ChartOwnData::toggle(ChartDataRequest* r, OwnDataHost& host)
{
    // A toggle while another runs (a chart redrawing during the Notify of
    // the running one asks again) is dropped and answered 0; the chart is
    // redrawn all the same when the running toggle notifies at its end.
    if (busy || !inside(r->series, valueSeries.size()))
        return 0;
    // Set before the host is called and held through Notify, since a chart being told can come
    // back here with another request.
    busy = true;
    // Without Ctrl the old selection goes first, so the flips below leave just the listed points
    // selected. With Ctrl the flips act on the selection as it stands. Only bit 0 is touched.
    if (!host.ctrlDown())
        for (ChartOwnSeries& s : valueSeries)
            for (uint8_t& f : s.selected)
                f = static_cast<uint8_t>(f & ~1u);
    if (const ChartIntList* list = ChartRequestList(r)) {
        for (int i = 0; i < list->Count(); ++i) {
            const int p = list->At(i);
            if (p < 0)
                continue;
            // The listed points flip in every value series, not just the one asked about. A point
            // listed twice ends as it began.
            for (ChartOwnSeries& s : valueSeries) {
                if (s.selected.size() <= static_cast<size_t>(p))
                    s.selected.resize(static_cast<size_t>(p) + 1, 0);
                s.selected[static_cast<size_t>(p)] ^= 1u;
            }
        }
    }
    Notify(host, CHART_UPDATE_VALUES);
    busy = false;
    return 1;
}

int ChartOwnData::Answer(int code, ChartDataRequest* r, OwnDataHost& host)
{
    if (!r)
        return 0;
    // Copied up front because r->series is also where counts are returned.
    const int series = r->series;
    const int point = r->point;
    const ChartOwnSeries* value
        = inside(series, valueSeries.size()) ? &valueSeries[static_cast<size_t>(series)] : nullptr;
    switch (code) {
    case CDS_POINT_COUNT:
        // With a kept count set, that count is answered even while fewer values are held: for
        // keepLast 100 and 3 values the answer is 100, and points 3 to 99 read as missing.
        r->series = !value ? 0 : keepLast > 0 ? keepLast : static_cast<int32_t>(value->values.size());
        return 1;
    case CDS_VALUE:
        r->value = value ? valueAt(*value, point) : CHART_NO_VALUE;
        return 1;
    case CDS_LIST_VALUE_SERIES:
    case CDS_LIST_LABEL_SERIES:
    case CDS_LIST_PARTS: {
        ChartIntList* list = ChartRequestList(r);
        if (list)
            list->Clear();
        const int n = static_cast<int>(valueSeries.size());
        // Two series give 0, -1, 1, -1, and for CDS_LIST_PARTS 0, -1, -1, 1, -1, -1. Without a
        // list nothing is added, but the count is still returned.
        for (int i = 0; list && i < n; ++i) {
            list->Add(i);
            list->Add(-1);
            if (code == CDS_LIST_PARTS)
                list->Add(-1);
        }
        r->series = n;
        return 1;
    }
    case CDS_SERIES_NAME:
        ChartCopyText(r, value ? value->name.c_str() : "");
        return 1;
    case CDS_TOGGLE_SELECTION:
        return toggle(r, host);
    case CDS_IS_SELECTED:
        // The flags grow only when a point is toggled, so a point beyond them counts as not
        // selected.
        r->value = value && inside(point, value->selected.size()) && (value->selected[static_cast<size_t>(point)] & 1u)
            ? 1.0
            : 0.0;
        return 1;
    case CDS_VALUE_TEXT: {
        // The list field holds the label series' number itself.
        const int label = r->list;
        const double v = inside(label, valueSeries.size()) ? valueAt(valueSeries[static_cast<size_t>(label)], point)
                                                           : CHART_NO_VALUE;
        // A missing value gives empty text and never reaches the host's number format.
        ChartCopyText(r, v == CHART_NO_VALUE ? "" : host.formatValue(v).c_str());
        return 1;
    }
    case CDS_HAS_BLOCKS:
        r->series = 0;
        return 1;
    case CDS_FIRST_POINT:
        r->value = value ? value->firstPoint : 0;
        return 1;
    case CDS_X_MODE:
        // These modes follow the cases of XValue: 0 for counted point numbers, 1 for one shared X
        // series, 2 for an X series per value series. The two must change together.
        r->value = xSeries.empty() ? 0 : xSeries.size() == 1 ? 1 : 2;
        return 1;
    case CDS_X_VALUE:
        r->value = XValue(series, point);
        return 1;
    case CDS_X_NAME:
        ChartCopyText(r, inside(series, xSeries.size()) ? xSeries[static_cast<size_t>(series)].name.c_str() : "");
        return 1;
    default:
        // CDS_DETACH is the task's (it releases the chart from its set);
        // the colour and unknown codes keep the presets.
        return 0;
    }
}

void ChartOwnData::Notify(OwnDataHost& host, int reason) const
{
    // A chart told may leave the set (and free it) while being told: the
    // ids are copied first.
    const std::vector<int> ids = users;
    for (int id : ids)
        host.update(id, reason);
}

// With keepLast 3 and 5 values, the first 2 are erased and firstPoint grows by 2. Values, flags
// and firstPoint must move together, or selections and point numbers would slip onto other points.
void ChartOwnData::trim(ChartOwnSeries& s) const
{
    if (keepLast <= 0 || s.values.size() <= static_cast<size_t>(keepLast))
        return;
    const size_t drop = s.values.size() - static_cast<size_t>(keepLast);
    s.values.erase(s.values.begin(), s.values.begin() + static_cast<std::ptrdiff_t>(drop));
    s.firstPoint += static_cast<int>(drop);
    // The flags can be shorter than the values, so no more are erased than exist.
    s.selected.erase(
        s.selected.begin(), s.selected.begin() + static_cast<std::ptrdiff_t>(std::min(drop, s.selected.size())));
}

} // namespace chrt
