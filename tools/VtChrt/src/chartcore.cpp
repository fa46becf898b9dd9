// A chart's binding to its data source and the requests it sends.
#include "chart.h"

namespace chrt {

void ChartStyleRecord::Reset()
{
    std::vector<ChartSeriesStyle> keep = std::move(seriesStyles);
    *this = ChartStyleRecord {};
    seriesStyles = std::move(keep);
}

int DChartBase::SourcePointCount(const ChartSeriesRef&)
{
    return 0;
}
double DChartBase::SourceValue(const ChartSeriesRef&, int)
{
    return CHART_NO_VALUE;
}
double DChartBase::SourceXValue(const ChartSeriesRef&, int)
{
    return CHART_NO_VALUE;
}
bool DChartBase::SourceIsSelected(const ChartSeriesRef&, int)
{
    return false;
}
int DChartBase::SourceFirstPoint(const ChartSeriesRef&)
{
    return 0;
}
int DChartBase::SourceXMode()
{
    return 0;
}
bool DChartBase::SourceHasBlocks()
{
    ChartDataRequest* r = nullptr;
    SourceRequest(CDS_HAS_BLOCKS, r);
    return hasBlocks = r->series != 0;
}
int DChartBase::SourceColor(int, int)
{
    return CHART_UNSET;
}
void DChartBase::SourceToggleSelection(const ChartSeriesRef&, const std::vector<int>&, int)
{
}
std::string DChartBase::SourceValueText(const ChartSeriesRef&, int, const ChartSeriesRef&)
{
    return {};
}
std::string DChartBase::SourceSeriesName(const ChartSeriesRef&, bool)
{
    return {};
}
std::string DChartBase::SourceXName(const ChartSeriesRef&, bool)
{
    return {};
}
std::vector<ChartSeriesRef> DChartBase::SourceList(int, const ChartSeriesRef*)
{
    return {};
}
int DChartBase::SourceRequest(int code, ChartDataRequest*& record)
{
    ensureSource();
    ChartPresetRequest(m_request, chartId, blockMode, false, false);
    record = &m_request.request;
    return source ? source(code, record) : 0;
}
void DChartBase::BindSource(ChartDataSource callback)
{
    source = callback;
}
void DChartBase::DetachSource()
{
    if (source) {
        ChartPresetRequest(m_request, chartId, blockMode, false, false);
        source(CDS_DETACH, &m_request.request);
    }
    source = nullptr;
}
void DChartBase::ensureSource()
{
    if (source)
        return;
    source = OwnDataSource;
    ownData = m_task.NewOwnData(chartId);
}
void DChartBase::OnUpdate(int)
{
}

} // namespace chrt
