// The data-collector source "Histogram": thirteen measurements of the
// current histogram (statistics per channel, the range cursors, the values
// at them, the area between them, the counts and the frame), registered
// with the data collector (VTDATA32, reached by module name when it is
// installed) once per library.  Nothing of a request is trusted: the value
// type and the number of values it carries must be those of the
// description before anything is written.
//
// "Bins" delivers every count of each channel, channel after channel, as
// far as one column holds them (65535 rows); a histogram with more (65536
// bins, or more than 21845 bins of a colour image) delivers the first bins
// of each channel and says so in the column's title.
#include "kspfx/fieldtext.h"
#include "kspfx/host.h"
#include "hist.h"

#include "kspfx/export.h"
#include "vtproto/datacollector.h"

#include <vtsys/winbase.h>

#include <algorithm>
#include <cstring>
#include <string>

VT_EXPORT LONG WINAPI DataCollectorHandler(LONG type, DataCollectorRequest* request);

namespace vthist {

namespace {

constexpr const char* kDataSet = "Histogram";
constexpr const char* kGroup = "ヒストグラム";
constexpr int kMeasurements = 13;
constexpr int kBinsCode = 11, kFrameCode = 12;
constexpr size_t kColumnRows = 65535;

struct Measurement {
    const char* name;
    const char* label;
};
constexpr Measurement kMeasurementTable[kMeasurements] = {
    {"Min", "最小."},
    {"Max", "最大."},
    {"Mean", "平均"},
    {"StdDev", "標準偏差"},
    {"X1", "X1"},
    {"X2", "X2"},
    {"Y1", "X1の値"},
    {"Y2", "X2の値"},
    {"Range", "レンジ"},
    {"Area", "面積レンジ"},
    {"%Area", "%　面積"},
    {"Bins", "値"},
    {"Frame", "測定ﾌﾚｰﾑ"},
};

int channelsOf(const HistogramRecord& r)
{
    return r.channels >= 3 ? 3 : 1;
}

// The bins of each channel that "Bins" delivers.
size_t deliveredBins(const HistogramRecord& r)
{
    return std::min<size_t>(r.binCount, kColumnRows / static_cast<size_t>(channelsOf(r)));
}

bool cut(const HistogramRecord& r)
{
    return deliveredBins(r) < r.binCount;
}

// Rows of a measurement, 0 for a code the source does not have.
size_t rowsOf(const HistogramRecord& r, int32_t code)
{
    if (code < 0 || code > kFrameCode)
        return 0;
    if (code == kBinsCode)
        return deliveredBins(r) * static_cast<size_t>(channelsOf(r));
    if (code == 4 || code == 5 || code == 8 || code == kFrameCode)
        return 1;
    return static_cast<size_t>(channelsOf(r));
}

uint16_t typeOf(int32_t code)
{
    return code == kFrameCode ? DataCollectorInt32 : DataCollectorSingle;
}

std::string binsTitle(const HistogramRecord& r)
{
    std::string title = kMeasurementTable[kBinsCode].label;
    if (cut(r))
        title += " (最初の " + std::to_string(deliveredBins(r)) + " / " + std::to_string(r.binCount) + " ビン)";
    return title;
}

LONG describe(const HistogramRecord& r, DataCollectorRequest& q)
{
    const size_t rows = rowsOf(r, q.code);
    if (rows == 0)
        return 0;
    q.valueType = typeOf(q.code);
    if (q.code == kBinsCode && cut(r))
        q.valueType |= DATA_COLLECTOR_HAS_LABELS;
    q.columns = 1;
    q.rows = static_cast<uint16_t>(rows);
    return 1;
}

LONG labels(const HistogramRecord& r, DataCollectorRequest& q)
{
    if (q.code != kBinsCode || !q.data || q.columns != 1)
        return 0;
    pfx::copyField(static_cast<char*>(q.data), DATA_COLLECTOR_TEXT_SLOT, binsTitle(r));
    return 1;
}

LONG fetch(const HistogramRecord& r, DataCollectorRequest& q)
{
    const size_t rows = rowsOf(r, q.code);
    if (!q.data || rows == 0 || (q.valueType & 0xFF) != typeOf(q.code)
        || static_cast<size_t>(q.rows) * q.columns != rows)
        return 0;
    if (q.code == kFrameCode) {
        *static_cast<int32_t*>(q.data) = static_cast<int32_t>(r.frame);
    } else {
        auto* out = static_cast<float*>(q.data);
        const int channels = channelsOf(r);
        if (q.code == kBinsCode) {
            const size_t bins = deliveredBins(r);
            for (int c = 0; c < channels; ++c) {
                const std::span<const double> v = r.Channel(c);
                for (size_t i = 0; i < bins; ++i)
                    out[static_cast<size_t>(c) * bins + i] = i < v.size() ? static_cast<float>(v[i]) : 0.0f;
            }
        } else if (q.code == 4 || q.code == 5 || q.code == 8) {
            HistogramRangeStats s {};
            ChannelRangeStats(r, 0, s);
            out[0] = static_cast<float>(q.code == 4 ? s.x1Value : q.code == 5 ? s.x2Value : s.x2Value - s.x1Value);
        } else {
            for (int c = 0; c < channels; ++c) {
                if (q.code <= 3) {
                    HistogramStats s {};
                    ChannelStats(r, c, s);
                    const double v[4] = {s.minimum, s.maximum, s.mean, s.stdDev};
                    out[c] = static_cast<float>(v[q.code]);
                } else {
                    HistogramRangeStats s {};
                    ChannelRangeStats(r, c, s);
                    const double v = q.code == 6 ? s.countX1
                        : q.code == 7            ? s.countX2
                        : q.code == 9            ? s.area
                                                 : s.percent;
                    out[c] = static_cast<float>(v);
                }
            }
        }
    }
    if (q.status)
        std::fill(q.status, q.status + rows, static_cast<int16_t>(ValueValid));
    return 1;
}

} // namespace

void HistoTool::registerCollector()
{
    if (m_collectorRegistered)
        return;
    auto reg = reinterpret_cast<DataCollectRegisterProc>(pfx::EntryOf("VTDATA32", "DataCollectRegister"));
    if (!reg)
        return;
    DataCollectorMeasDesc d[kMeasurements] {};
    for (int i = 0; i < kMeasurements; ++i) {
        d[i].code = i;
        pfx::copyField(d[i].label, sizeof d[i].label, kMeasurementTable[i].label);
        pfx::copyField(d[i].name, sizeof d[i].name, kMeasurementTable[i].name);
    }
    reg(kGroup, kDataSet, d, kMeasurements, &DataCollectorHandler);
    m_collectorRegistered = true;
}

void TellCollector()
{
    if (auto update = reinterpret_cast<DataCollectUpdateProc>(pfx::EntryOf("VTDATA32", "DataCollectUpdate", false)))
        update(kDataSet, nullptr, 0);
}

} // namespace vthist

using namespace vthist;

// The current histogram's measurements; 0 when there is none to serve.
PFX_EXPORT(LONG, DataCollectorHandler, (LONG type, DataCollectorRequest* request), (type, request), 0)
{
    if (!request)
        return 0;
    HistoTask* task = tool().task(false);
    HistoWindow* w = task ? task->current() : nullptr;
    if (!w)
        return 0;
    request->image = w->histo.image;
    switch (type) {
    case DataCollectorSizes:
        return describe(w->histo, *request);
    case DataCollectorLabels:
        return labels(w->histo, *request);
    case DataCollectorValues:
        return fetch(w->histo, *request);
    case DataCollectorSelected:
        return 1;
    default:
        return 0;
    }
}
