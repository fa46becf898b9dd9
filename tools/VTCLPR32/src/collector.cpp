// The caliper as a source of the data collector: the data set "Caliper"
// (detectors, each measurement, the measured frame), registered again
// whenever samplers, detectors or measurements change, and the handler
// that answers the collector from the active image's samplers.
#include "kspfx/host.h"
#include "source.h"

#include "kspfx/collectorsource.h"
#include "kspfx/export.h"
#include "vtproto/datacollector.h"

#include <vtsys/winbase.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

// Offers the caliper's results to the data collector and answers its requests.
// UpdateCollectorRegistration tells the collector which items exist and hands it this handler. A
// request then comes back through AnswerCollector, which finds the task and the active image's
// state and passes them to sizes for the shape of an answer or to values for its content. Both
// take measurement values from CurrentValues, so the row count announced and the values written
// follow the same rule. The registration record persists between calls, because items must be
// withdrawn as they were registered before new ones replace them.
VT_EXPORT LONG WINAPI DataCollectorHandler(LONG type, DataCollectorRequest* request);

namespace clpr {

namespace {

constexpr const char* kDataSet = "Caliper";
// The labels are strings laid end to end. The last written \0 and the literal's own terminator
// together close the list with an empty string.
constexpr const char* kTitle = "キャリパー";
// Name, count.
constexpr char kDetectorSubLabels[] = "名前\0カウント\0";
// Value, minimum, maximum, range, mean, standard deviation, sum, number of
// samples: sub-index 0 every value, 1-7 one statistic.
constexpr char kMeasurementSubLabels[] = "値\0最小値\0最大値\0範囲\0平均\0標準偏差\0合計\0サンプル数\0";

// The codes go out in the registered descriptors and come back in r.code, so sizes, values and the
// registration must agree on them.
enum Code : int32_t { kDetectorsCode = 0, kMeasurementCode = 1, kFrameCode = 2 };

// What is registered, for the library's life.
struct Registration {
    bool detectorsRegistered = false;
    // The descriptors as last registered. They are kept because the task's measurements may have
    // changed by the time these have to be withdrawn.
    std::vector<DataCollectorMeasDesc> measurements;
};

Registration& registration()
{
    static Registration r;
    return r;
}

// Row counts have 16 bits: 70000 rows are announced as 65535 instead of wrapping round to 4464.
uint16_t clamped(size_t n)
{
    return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF));
}

// Gives the type and extent of an answer, so that the collector can supply a buffer for values.
// The result is 1 for a known code and 0 otherwise, with the extent then left at zero.
LONG sizes(const CaliperTaskData& task, DataCollectorRequest& r, const CaliperImageState* state)
{
    r.valueType = DataCollectorSingle;
    r.columns = 0;
    r.rows = 0;
    if (!state)
        return 0;
    switch (r.code) {
    case kDetectorsCode:
        r.columns = 1;
        // One row for each pair of sampler and detector: 2 samplers and 3 detectors give 6 rows,
        // in the order values fills them.
        r.rows = clamped(state->samplers.size() * task.detectors.size());
        if (r.subIndex == 0)
            r.valueType = DataCollectorText;
        return 1;
    case kMeasurementCode:
        r.columns = 1;
        r.rows = r.subIndex != 0 ? 1 : clamped(CurrentValues(task, *state, r.param).size());
        return 1;
    case kFrameCode:
        r.columns = 1;
        r.rows = 1;
        r.valueType = DataCollectorInt32;
        return 1;
    default:
        return 0;
    }
}

// Fills the buffer the collector supplies, at most r.rows entries, and marks the status of each
// entry written. A value type that does not match the item is answered with 0.
LONG values(const CaliperTaskData& task, DataCollectorRequest& r, const CaliperImageState* state)
{
    if (!state)
        return 0;
    if (state->samplers.empty()) {
        SayMissing("the active image has no sampler");
        return 0;
    }
    if (task.detectors.empty()) {
        SayMissing("there is no edge detector");
        return 0;
    }
    if (!r.data)
        return 0;
    const uint16_t type = r.valueType & 0xFF;
    switch (r.code) {
    case kMeasurementCode: {
        if (type != DataCollectorSingle)
            return 0;
        if (r.param < 0 || static_cast<size_t>(r.param) >= task.measurements.size()) {
            SayMissing("there is no measurement " + std::to_string(r.param));
            return 0;
        }
        // The reason is said but the request goes on: with no values, sub-index 0 writes nothing,
        // statistics 1-6 are marked as missing and the number of samples is a valid 0.
        if (const std::string why = MissingForMeasurement(task, *state, r.param); !why.empty())
            SayMissing(why);
        const std::vector<double> v = CurrentValues(task, *state, r.param);
        auto* out = static_cast<float*>(r.data);
        if (r.subIndex == 0) {
            // The number of values is worked out afresh here and may differ from the rows asked
            // for, so the smaller of the two bounds the writing.
            const size_t n = std::min<size_t>(v.size(), r.rows);
            for (size_t i = 0; i < n; ++i) {
                out[i] = static_cast<float>(v[i]);
                pfx::setValueStatus(r, i, false);
            }
            return 1;
        }
        if (r.subIndex < 1 || r.subIndex > 7 || r.rows < 1)
            return 0;
        const std::optional<double> s = ValueStatistic(v, r.subIndex);
        // A missing statistic is stored as 0.0, and the status set next tells it from a real zero.
        out[0] = static_cast<float>(s.value_or(0.0));
        pfx::setValueStatus(r, 0, !s);
        return 1;
    }
    case kFrameCode:
        if (type != DataCollectorInt32 || r.rows < 1)
            return 0;
        static_cast<int32_t*>(r.data)[0] = state->evaluatedFrame;
        pfx::setValueStatus(r, 0, false);
        return 1;
    case kDetectorsCode: {
        const bool names = r.subIndex == 0 && type == DataCollectorText;
        const bool counts = r.subIndex == 1 && type == DataCollectorSingle;
        if ((!names && !counts) || (names && r.textSize == 0))
            return 0;
        const size_t detectors = task.detectors.size();
        const size_t n = std::min<size_t>(state->samplers.size() * detectors, r.rows);
        for (size_t k = 0; k < n; ++k) {
            // Detectors run fastest: with 3 detectors, row 4 is sampler 1 and detector 1. The
            // division is defined because an empty detector list has been turned away above.
            const Sampler& sampler = *state->samplers[k / detectors];
            const size_t j = k % detectors;
            if (counts) {
                // A sampler may hold fewer edge lists than the task has detectors; a detector
                // without a list counts 0 edges.
                const size_t edges = j < sampler.edges.size() ? sampler.edges[j].size() : 0;
                static_cast<float*>(r.data)[k] = static_cast<float>(edges);
            } else {
                char* slot = static_cast<char*>(r.data) + k * r.textSize;
                pfx::copyField(slot, r.textSize, sampler.name + " " + task.detectors[j]->name);
            }
            pfx::setValueStatus(r, k, false);
        }
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace

// Computes one statistic by its sub-index. The number of samples exists even for no values, while
// the others are then nullopt. For 2, 4, 4, 4, 5, 5, 7, 9 the sum is 40, the mean 5, the squared
// deviations add up to 32, and the standard deviation is the root of 32 / 8, which is 2.
std::optional<double> ValueStatistic(const std::vector<double>& values, int which)
{
    if (which == 7)
        return static_cast<double>(values.size());
    if (which < 1 || which > 6 || values.empty())
        return std::nullopt;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double sum = std::accumulate(values.begin(), values.end(), 0.0);
    const double mean = sum / static_cast<double>(values.size());
    switch (which) {
    case 1:
        return *low;
    case 2:
        return *high;
    case 3:
        return *high - *low;
    case 4:
        return mean;
    case 5: {
        // The mean of the squared deviations: the same as the mean of the
        // squares less the square of the mean, without its cancellation.
        double squares = 0;
        for (double v : values)
            squares += (v - mean) * (v - mean);
        return std::sqrt(squares / static_cast<double>(values.size()));
    }
    default:
        return sum;
    }
}

// Values of measurement `index` on the current sampler. A missing sampler or an index out of range
// gives an empty list, so callers need no test of their own.
std::vector<double> CurrentValues(const CaliperTaskData& task, const CaliperImageState& state, int index)
{
    const Sampler* sampler = state.current();
    if (!sampler || index < 0 || static_cast<size_t>(index) >= task.measurements.size())
        return {};
    return MeasurementValues(task.measurements[static_cast<size_t>(index)], *sampler, task);
}

// Names the first reason why a measurement cannot have values, or returns an empty string when its
// detectors exist and a sampler is current.
std::string MissingForMeasurement(const CaliperTaskData& task, const CaliperImageState& state, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= task.measurements.size())
        return "there is no measurement " + std::to_string(index);
    const CaliperMeasurement& m = task.measurements[static_cast<size_t>(index)];
    // detectorIndex looks the pointer up in the task's list, so a detector that is no longer there
    // is noticed. The second detector matters to kDist2 alone.
    if (!m.detector1 || task.detectorIndex(m.detector1) < 0
        || (m.kind == kDist2 && (!m.detector2 || task.detectorIndex(m.detector2) < 0)))
        return "an edge detector of measurement " + std::to_string(index) + " does not exist";
    if (!state.current())
        return "no sampler is selected on the active image";
    return {};
}

void SayMissing(const std::string& what)
{
    std::fprintf(stderr, "Vistrel Prime: Caliper: %s\n", what.c_str());
}

void UpdateCollectorRegistration(CaliperTask& task)
{
    // Without the entry nothing is registered and the record stays as it was, so a later call can
    // still do the whole work.
    auto reg = reinterpret_cast<DataCollectRegisterProc>(pfx::EntryOf("VTDATA32", "DataCollectRegister"));
    if (!reg)
        return;
    Registration& r = registration();
    const bool has = !task.detectors.empty();
    // The detector item is touched only when the list turns from empty to filled or back; a null
    // handler withdraws it.
    if (has != r.detectorsRegistered) {
        const DataCollectorMeasDesc d
            = pfx::collectorItem(kDetectorsCode, 0, "ディテクタ", "Detectors", kDetectorSubLabels);
        reg(kTitle, kDataSet, &d, 1, has ? &DataCollectorHandler : nullptr);
        r.detectorsRegistered = has;
    }
    // The old measurement items are withdrawn by their stored descriptors first, since their
    // number and titles may no longer match the task.
    if (!r.measurements.empty()) {
        reg(kTitle, kDataSet, r.measurements.data(), static_cast<LONG>(r.measurements.size()), nullptr);
        r.measurements.clear();
    }
    // The collector reads 16 bits of the count.
    const size_t n = std::min<size_t>(task.measurements.size(), 0xFFFF);
    for (size_t i = 0; i < n; ++i) {
        const std::string title = MeasurementTitle(task.measurements[i]);
        r.measurements.push_back(
            pfx::collectorItem(kMeasurementCode, static_cast<int32_t>(i), title, title, kMeasurementSubLabels));
    }
    if (n > 0)
        reg(kTitle, kDataSet, r.measurements.data(), static_cast<LONG>(n), &DataCollectorHandler);
    const DataCollectorMeasDesc frame = pfx::collectorItem(kFrameCode, 0, "測定ﾌﾚｰﾑ", "Frame", nullptr);
    reg(kTitle, kDataSet, &frame, 1, &DataCollectorHandler);
    if (n > 0)
        if (auto update = reinterpret_cast<DataCollectUpdateProc>(pfx::EntryOf("VTDATA32", "DataCollectUpdate")))
            update(kDataSet, nullptr, 0);
}

// Entry for a collector request. The state is asked for without making one, so a mere question
// leaves an image without samplers as it is.
int AnswerCollector(CaliperTask* task, int type, void* request)
{
    auto* r = static_cast<DataCollectorRequest*>(request);
    if (!task || !r)
        return 0;
    switch (type) {
    case DataCollectorSizes:
        return sizes(*task, *r, task->activeState(false));
    case DataCollectorValues:
        return values(*task, *r, task->activeState(false));
    case DataCollectorSelected:
        return 1;
    default:
        return 0;
    }
}

} // namespace clpr

PFX_EXPORT(LONG, DataCollectorHandler, (LONG type, DataCollectorRequest* request), (type, request), 0)
{
    // task(false) does not start the caliper for a request; without a task AnswerCollector returns
    // 0.
    return clpr::AnswerCollector(clpr::Tool().task(false), static_cast<int>(type), request);
}
