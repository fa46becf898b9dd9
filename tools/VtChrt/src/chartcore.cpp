// A chart's binding to its data source and the requests it sends.
#include "chart.h"

#include <algorithm>
#include <utility>

namespace chrt {

void ChartStyleRecord::Reset()
{
    std::vector<ChartSeriesStyle> keep = std::move(seriesStyles);
    *this = ChartStyleRecord {};
    seriesStyles = std::move(keep);
}

void DChartBase::ensureSource()
{
    if (source)
        return;
    source = OwnDataSource;
    ownData = m_task.NewOwnData(chartId);
}

// The record preset for `code` (text and list lent as asked); false when
// the chart sends nothing: a 3D chart has no source, and a closed chart
// (id -1) asks nobody any more, so no request reaches a source after the
// chart let it go.
bool DChartBase::preset(bool lendText, bool lendList)
{
    ChartPresetRequest(m_request, chartId, blockMode, lendText, lendList);
    if (m_threeD || chartId < 0)
        return false;
    ensureSource();
    return source != nullptr;
}

void DChartBase::preset(const ChartSeriesRef& ref)
{
    m_request.request.series = ref.handle;
    m_request.request.subIndex = ref.subIndex;
    m_request.request.part = ref.part;
}

void DChartBase::send(int code)
{
    // The callback may rebind or update this chart; it is called through a
    // copy.  A source that does not answer a code (0) may have left the
    // record as it was, with the series handle where the answer goes: its
    // outputs are set back to the presets, which the chart reads as
    // nothing.
    ChartDataRequest& r = m_request.request;
    const double presetValue = r.value;
    const int32_t presetSeries = code == CDS_SERIES_COLOR ? CHART_UNSET : 0;
    const ChartDataSource callback = source;
    ++m_requestDepth;
    const int answered = callback ? callback(code, &r) : 0;
    --m_requestDepth;
    if (!answered) {
        r.series = presetSeries;
        r.value = presetValue;
        m_request.text[0] = '\0';
        m_request.list.Clear();
    }
    // A notice the source sent while it was asked (a toggle's reason 2)
    // is acted on now that it is done, outside an update of the chart's
    // own; the answer waits in a copy meanwhile, for the caller to read.
    if (m_pendingReason && m_requestDepth == 0 && !m_updating) {
        const ChartRequestBlock answer = m_request;
        OnUpdate(std::exchange(m_pendingReason, 0));
        m_request = answer;
    }
}

bool DChartBase::DeferUpdate(int reason)
{
    if (m_requestDepth == 0 && !m_updating)
        return false;
    // A rebuild covers a redraw.
    if (m_pendingReason != CHART_UPDATE_CONTENTS)
        m_pendingReason = reason;
    return true;
}

int DChartBase::SourcePointCount(const ChartSeriesRef& ref)
{
    if (!preset(false, false))
        return 0;
    preset(ref);
    send(CDS_POINT_COUNT);
    return std::max(0, static_cast<int>(m_request.request.series));
}

double DChartBase::SourceValue(const ChartSeriesRef& ref, int point)
{
    if (!preset(false, false))
        return CHART_NO_VALUE;
    preset(ref);
    m_request.request.point = point;
    send(CDS_VALUE);
    return m_request.request.value;
}

double DChartBase::SourceXValue(const ChartSeriesRef& ref, int point)
{
    if (!preset(false, false))
        return CHART_NO_VALUE;
    preset(ref);
    m_request.request.point = point;
    send(CDS_X_VALUE);
    return m_request.request.value;
}

bool DChartBase::SourceIsSelected(const ChartSeriesRef& ref, int point)
{
    if (!preset(false, false))
        return false;
    preset(ref);
    m_request.request.point = point;
    m_request.request.value = 0.0;
    send(CDS_IS_SELECTED);
    return m_request.request.value != 0.0;
}

int DChartBase::SourceFirstPoint(const ChartSeriesRef& ref)
{
    if (!preset(false, false))
        return 0;
    preset(ref);
    m_request.request.value = 0.0;
    send(CDS_FIRST_POINT);
    const double v = m_request.request.value;
    // Truncated; a value no int holds (or NaN) is none.
    return v >= 0.0 && v < 2147483647.0 ? static_cast<int>(v) : 0;
}

int DChartBase::SourceXMode()
{
    if (!preset(false, false))
        return 0;
    m_request.request.value = 0.0;
    send(CDS_X_MODE);
    const double v = m_request.request.value;
    return v == 1.0 ? 1 : v == 2.0 ? 2 : 0;
}

bool DChartBase::SourceHasBlocks()
{
    if (!preset(false, false))
        return hasBlocks = false;
    send(CDS_HAS_BLOCKS);
    return hasBlocks = m_request.request.series != 0;
}

int DChartBase::SourceColor(int position, int flag)
{
    if (!preset(false, false))
        return CHART_UNSET;
    m_request.request.part = position;
    m_request.request.point = flag;
    m_request.request.series = CHART_UNSET;
    send(CDS_SERIES_COLOR);
    return m_request.request.series;
}

void DChartBase::SourceToggleSelection(const ChartSeriesRef& ref, const std::vector<int>& points, int flags)
{
    if (!preset(false, true))
        return;
    preset(ref);
    m_request.request.point = flags;
    for (int p : points)
        m_request.list.Add(p);
    send(CDS_TOGGLE_SELECTION);
}

std::string DChartBase::SourceValueText(const ChartSeriesRef& ref, int point, const ChartSeriesRef& labelRef)
{
    if (!preset(true, false))
        return {};
    preset(ref);
    m_request.request.point = point;
    m_request.request.list = labelRef.handle;
    send(CDS_VALUE_TEXT);
    m_request.text[CHART_TEXT_SIZE - 1] = '\0';
    return m_request.text;
}

// A name answer (codes 7 and 16): TABs as ":", and the block word of the
// chart's mode when asked for and the source has blocks.
std::string DChartBase::nameRequest(int code, const ChartSeriesRef& ref, bool withBlockWord)
{
    if (!preset(true, false))
        return {};
    preset(ref);
    send(code);
    m_request.text[CHART_TEXT_SIZE - 1] = '\0';
    std::string name = m_request.text;
    std::replace(name.begin(), name.end(), '\t', ':');
    return withBlockWord ? name + BlockWord() : name;
}

std::string DChartBase::BlockWord() const
{
    if (!hasBlocks)
        return {};
    switch (blockMode) {
    case CHRT_BLOCKS_ALL_SEP_BY_VAL:
        return Text(IDS_BY_OBJECT);
    case CHRT_BLOCKS_ALL_SEPARATE:
        return Text(IDS_BY_BLOCK);
    case CHRT_BLOCKS_ALL_IN_ONE:
        return Text(IDS_ALL_BLOCKS);
    case CHRT_BLOCKS_LAST:
        return Text(IDS_LAST_BLOCK);
    default:
        return {};
    }
}

std::string DChartBase::SourceSeriesName(const ChartSeriesRef& ref, bool withBlockWord)
{
    return nameRequest(CDS_SERIES_NAME, ref, withBlockWord);
}

std::string DChartBase::SourceXName(const ChartSeriesRef& ref, bool withBlockWord)
{
    return nameRequest(CDS_X_NAME, ref, withBlockWord);
}

std::vector<ChartSeriesRef> DChartBase::SourceList(int code, const ChartSeriesRef* of)
{
    std::vector<ChartSeriesRef> refs;
    if (code != CDS_LIST_VALUE_SERIES && code != CDS_LIST_LABEL_SERIES && code != CDS_LIST_PARTS)
        return refs;
    if (!preset(false, true))
        return refs;
    if (of)
        preset(*of);
    send(code);
    // What the list holds counts, whatever the source said in series.
    const ChartIntList& list = m_request.list;
    const int step = code == CDS_LIST_PARTS ? 3 : 2;
    refs.reserve(static_cast<size_t>(list.Count() / step));
    for (int i = 0; i + step <= list.Count(); i += step)
        refs.push_back({list.At(i), list.At(i + 1), step == 3 ? list.At(i + 2) : -1});
    return refs;
}

int DChartBase::SourceRequest(int code, ChartDataRequest*& record)
{
    record = &m_request.request;
    if (!preset(false,
            code == CDS_LIST_VALUE_SERIES || code == CDS_LIST_LABEL_SERIES || code == CDS_LIST_PARTS
                || code == CDS_TOGGLE_SELECTION))
        return 0;
    const ChartDataSource callback = source;
    ++m_requestDepth;
    const int answered = callback ? callback(code, record) : 0;
    --m_requestDepth;
    return answered;
}

void DChartBase::BindSource(ChartDataSource callback)
{
    // Without a callback the chart keeps the own data source, with no set.
    source = callback ? callback : OwnDataSource;
    RefreshBlockButtons();
    LeaveOwnData();
}

void DChartBase::LeaveOwnData()
{
    if (chartId >= 0)
        while (m_task.ReleaseOwnData(chartId)) { }
    ownData = nullptr;
}

void DChartBase::DetachSource()
{
    if (m_threeD)
        return;
    if (source) {
        ChartPresetRequest(m_request, chartId, blockMode, false, false);
        const ChartDataSource callback = source;
        callback(CDS_DETACH, &m_request.request);
        source = nullptr;
    }
    // A set shared with a chart bound to another source, which the detach
    // did not reach, is left too.
    if (ownData)
        LeaveOwnData();
}

void DChartBase::UseOwnData(ChartOwnData* set)
{
    // A chart without source asks the set it now shares, not a new one of
    // its own.
    if (!source)
        source = OwnDataSource;
    ownData = set;
}

ChartOwnData* DChartBase::EnsureOwnData()
{
    if (!m_threeD && chartId >= 0)
        ensureSource();
    return ownData;
}

void DChartBase::OnUpdate(int)
{
}

} // namespace chrt
