// The distance tool as a source of the data collector: the data set
// "Distances" (their number, names, lengths with their statistics and the
// measurement frame) registered once, and the handler that answers from
// the distances of the active image.
#include "kspfx/collectorsource.h"
#include "kspfx/host.h"
#include "reports.h"

#include <vtsys/winbase.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace vtmsur {

namespace {

// Answers the data collector from a fresh copy of the active image's distances.
// RegisterDistanceCollector hands the collector four descriptors and one handler; for each request
// the handler fetches the list and AnswerDistanceCollector passes it on by request type, to sizes
// for the row count or to values for the data. Only the registered flag is kept between calls.
// DistancesChanged tells the collector that the set is out of date.
constexpr const char* kDataSet = "Distances";
constexpr const char* kTitle = "距離データ";
// Each label ends in a zero and the literal adds one more, which closes the list. Their order is
// that of DistanceStatistics, so sub-index 4, the mean, finds the fifth value.
constexpr char kSubLabels[] = "ﾏﾆｭｱﾙ測定\0最小\0最大\0レンジ\0平均\0標準偏差\0合計\0サンプル数\0";

DataCollectorMeasDesc descriptor(int32_t code, const char* label, const char* name, bool subLabels)
{
    return pfx::collectorItem(code, 0, label, name, subLabels ? kSubLabels : nullptr);
}

// The list lives only for this call. Without a task a null list is passed, which is answered with
// 0.
LONG distanceHandler(LONG type, DataCollectorRequest* request)
{
    DistanceList list;
    return AnswerDistanceCollector(type, request, ActiveImageDistances(list) ? &list : nullptr);
}

// Row counts are 16 bits wide; 70000 distances are reported as 65535 instead of wrapping to 4464.
uint16_t rowsOf(size_t n)
{
    return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF));
}

LONG sizes(DataCollectorRequest& r, const DistanceList& list)
{
    const uint16_t n = rowsOf(list.hasSet ? list.items.size() : 0);
    return SourceSizes(r, n, n > 0 ? 1 : 0);
}

LONG values(DataCollectorRequest& r, const DistanceList& list)
{
    if (!list.hasSet || list.items.empty() || !r.data)
        return 0;
    const uint16_t type = r.valueType & 0xFF;
    // No more rows are written than the request has room for: five distances and three rows give
    // three.
    const size_t n = std::min<size_t>(list.items.size(), r.rows);
    switch (r.code) {
    case 0:
        if (type != DataCollectorSingle)
            return 0;
        static_cast<float*>(r.data)[0] = static_cast<float>(list.items.size());
        pfx::setValueStatus(r, 0, false);
        return 1;
    case 1: {
        if (type != DataCollectorSingle || r.subIndex < 0 || r.subIndex > 7)
            return 0;
        auto* out = static_cast<float*>(r.data);
        // A statistic is one value over all distances, whatever number of rows was asked for;
        // sub-index 0 goes on to the single lengths.
        if (r.subIndex > 0) {
            out[0] = static_cast<float>(DistanceStatistics(list)[static_cast<size_t>(r.subIndex)]);
            pfx::setValueStatus(r, 0, false);
            return 1;
        }
        for (size_t i = 0; i < n; ++i) {
            out[i] = static_cast<float>(list.items[i].length);
            pfx::setValueStatus(r, i, false);
        }
        return 1;
    }
    case 2: {
        if (type != DataCollectorText || r.textSize == 0)
            return 0;
        auto* out = static_cast<char*>(r.data);
        for (size_t i = 0; i < n; ++i) {
            char* slot = out + i * r.textSize;
            const std::string& name = list.items[i].name;
            // Each name has a slot of textSize bytes and one is kept for the end: with 8,
            // "Distance" becomes "Distanc".
            const size_t length = std::min<size_t>(name.size(), r.textSize - 1u);
            std::memcpy(slot, name.data(), length);
            slot[length] = '\0';
            pfx::setValueStatus(r, i, false);
        }
        return 1;
    }
    case 3:
        if (type != DataCollectorInt32)
            return 0;
        static_cast<int32_t*>(r.data)[0] = list.frame;
        pfx::setValueStatus(r, 0, false);
        return 1;
    case kOutlineCode: {
        // An index outside the list counts as answered, with no rows, and not as a failure.
        if (r.param < 0 || r.param >= static_cast<int32_t>(list.items.size())) {
            r.rows = 0;
            return 1;
        }
        const DistanceItem& d = list.items[static_cast<size_t>(r.param)];
        // Two rows of x and y: the start point, then the end point.
        const int32_t points[4] = {d.from.x, d.from.y, d.to.x, d.to.y};
        std::memcpy(r.data, points, sizeof points);
        r.columns = 2;
        r.rows = 2;
        return 1;
    }
    default:
        return 0;
    }
}

bool g_registered = false;

} // namespace

// The values stand in the order of kSubLabels; the first is a place holder for the lengths
// themselves. Lengths 2, 4 and 6 give 0, 2, 6, 4, 4, about 1.633, 12 and 3. An empty list gives
// zeros, which also avoids dividing by zero.
std::array<double, 8> DistanceStatistics(const DistanceList& list)
{
    if (list.items.empty())
        return {};
    double minimum = list.items.front().length, maximum = minimum, sum = 0;
    for (const DistanceItem& d : list.items) {
        minimum = std::min(minimum, d.length);
        maximum = std::max(maximum, d.length);
        sum += d.length;
    }
    const double n = static_cast<double>(list.items.size());
    const double mean = sum / n;
    double squares = 0;
    for (const DistanceItem& d : list.items)
        squares += (d.length - mean) * (d.length - mean);
    // The deviation divides by n, not n - 1, so a single distance gives 0.
    return {0, minimum, maximum, maximum - minimum, mean, std::sqrt(squares / n), sum, n};
}

LONG AnswerDistanceCollector(LONG type, DataCollectorRequest* request, const DistanceList* list)
{
    if (!list || !request)
        return 0;
    switch (type) {
    case DataCollectorSizes:
        return sizes(*request, *list);
    case DataCollectorValues:
        return values(*request, *list);
    case DataCollectorSelected:
        return 1;
    default:
        return 0;
    }
}

void RegisterDistanceCollector()
{
    if (g_registered)
        return;
    auto reg = reinterpret_cast<DataCollectRegisterProc>(pfx::EntryOf("VTDATA32", "DataCollectRegister"));
    // The flag stays false when the entry is not found, so a later call tries again.
    if (!reg)
        return;
    const DataCollectorMeasDesc count = descriptor(0, "距離データのカウント", "Distance_Count", false);
    const DataCollectorMeasDesc names = descriptor(2, "距離データの名称", "Distance_Names", false);
    const DataCollectorMeasDesc length = descriptor(1, "距離", "MDATA_LEN", true);
    const DataCollectorMeasDesc frame = descriptor(3, "測定ﾌﾚｰﾑ", "Measurement_Frame", false);
    for (const DataCollectorMeasDesc* d : {&count, &names, &length, &frame})
        reg(kTitle, kDataSet, d, 1, &distanceHandler);
    g_registered = true;
}

// Does nothing while the collector's entry cannot be found, and does not ask whether the set was
// registered.
void DistancesChanged()
{
    if (auto update = reinterpret_cast<DataCollectUpdateProc>(pfx::EntryOf("VTDATA32", "DataCollectUpdate")))
        update(kDataSet, nullptr, 0);
}

} // namespace vtmsur
