// The measurement tool as a source of the data collector: the data set
// "Measurements" (the number of features, their names, the 16 values per
// feature with their statistics, the measurement frame) registered once,
// and the handler that answers the collector's requests from the
// measurement document of the active image.
#include "kspfx/collectorsource.h"
#include "kspfx/host.h"
#include "meas.h"
#include "reports.h"

#include "vtproto/datacollector.h"

#include <vtsys/winbase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Declared ahead of its definition at the end of the file because registerCollector hands its
// address to the collector.
VT_EXPORT LONG WINAPI DataCollectorHandler(LONG type, DataCollectorRequest* request);

namespace vtmsur {

namespace {

constexpr const char* kDataSet = "Measurements";
constexpr const char* kTitle = "ﾏﾆｭｱﾙ測定";
// The request for the outline points of one feature (no descriptor).
constexpr size_t kMostOutlinePoints = 32001;

// The position in this list is the param under which a value is registered and later requested, so
// the order must stay that of MeasurementFeature::values.
constexpr const char* kValueNames[kValueCount] = {"MDATA_POS", "MDATA_POSY", "MDATA_AREA", "MDATA_LEN", "MDATA_RADIUS",
    "MDATA_START", "MDATA_STARTY", "MDATA_END", "MDATA_ENDY", "MDATA_ANGLE", "MDATA_AVGDIST", "MDATA_MINDIST",
    "MDATA_MAXDIST", "MDATA_CTRDIST", "MDATA_PERPDIST", "MDATA_COUNT"};

// Manual measurement, minimum, maximum, range, mean, deviation, sum,
// samples: the sub-index 0 the values per feature, 1-7 the statistics.
constexpr char kSubLabels[] = "ﾏﾆｭｱﾙ測定\0最小\0最大\0レンジ\0平均\0標準偏差\0合計\0サンプル数\0";

// The code chosen here is what SourceSizes and values() switch on; a new item needs a case in
// both. Without sub-labels a null list is passed on.
DataCollectorMeasDesc descriptor(int32_t code, int32_t param, const char* label, const char* name, bool subLabels)
{
    return pfx::collectorItem(code, param, label, name, subLabels ? kSubLabels : nullptr);
}

MeasurementDocument* currentDocument()
{
    MeasurementTask* t = tool().task(false);
    // The task knows its main window also when the collector calls outside
    // any entry of the tool.
    return t ? t->documentOf(pfx::ActiveImage(t->MainWindow())) : nullptr;
}

// Sizes and Values both take their rows from this filter, so row i means the same feature in each
// answer. The pointers are borrowed from the document and serve one request; a null document gives
// no rows.
std::vector<const MeasurementFeature*> listed(const MeasurementDocument* d, bool showFitPoints)
{
    std::vector<const MeasurementFeature*> out;
    if (d)
        for (int i = 0; i < d->Count(); ++i)
            if (ListedFeature(*d->FeatureAt(i), showFitPoints))
                out.push_back(d->FeatureAt(i));
    return out;
}

// The range test has to come first: the code indexes flags and missing after it, and the names
// request passes its param here unchecked.
bool applies(const MeasurementFeature& f, int code)
{
    return code >= 0 && code < kValueCount && KindHasValue(f.kind, code) && f.flags[static_cast<size_t>(code)] != -1
        && !f.missing[static_cast<size_t>(code)];
}

// The outline of a feature in image pixels, closed kinds ending with their
// first point again.
std::vector<Point> outline(const MeasurementFeature& f)
{
    std::vector<Point> out;
    if ((f.kind == kKindCircle || f.kind == kKindBestFitCircle) && f.points.size() >= 2) {
        const double left = std::min(f.points[0].x, f.points[1].x), right = std::max(f.points[0].x, f.points[1].x);
        const double top = std::min(f.points[0].y, f.points[1].y), bottom = std::max(f.points[0].y, f.points[1].y);
        const double width = right - left;
        // Two steps per pixel of width, at least 2 and at most 32000: a width of 100 gives 200
        // points, 201 with the closing one. The largest circle comes to 32001 and so just fits
        // kMostOutlinePoints.
        const int n = 2 * width >= 31999 ? 32000 : std::max(2, static_cast<int>(2 * width));
        // The two points are opposite corners of the box around the circle. The radius comes from
        // the width; the height enters through the centre alone.
        const double cx = (left + right) / 2, cy = (top + bottom) / 2, r = width / 2;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * 3.14159265358979323846 * i / n;
            out.push_back({RoundNearest(cx + r * std::cos(a)), RoundNearest(cy + r * std::sin(a))});
        }
    } else if (f.kind == kKindRect && f.points.size() >= 2) {
        const Point a = f.points[0], b = f.points[1];
        // The two stored corners are filled up to four in drawing order: (10, 20) and (50, 40)
        // give (10, 20), (50, 20), (50, 40), (10, 40).
        out = {a, {b.x, a.y}, b, {a.x, b.y}};
    } else if (f.kind == kKindDistance && f.points.size() >= 2) {
        out = {f.points[0], f.points[1]};
    } else {
        // Also reached by a circle, rectangle or distance with fewer than two points, which then
        // gives the points it has.
        out = f.points;
    }
    const bool closed = f.kind == kKindRect || f.kind == kKindCircle || f.kind == kKindPolygon
        || f.kind == kKindBestFitCircle || f.kind == kKindSpotCount;
    // front() of an empty vector is undefined, so a feature without points stays empty instead of
    // being closed.
    if (closed && !out.empty())
        out.push_back(out.front());
    return out;
}

// The row count saturates at 65535, the most its 16 bits hold. The frame depends on the whole
// document and not on the filtered rows.
LONG sizes(DataCollectorRequest& r, const MeasurementDocument* d, const std::vector<const MeasurementFeature*>& rows)
{
    // The frame of the last feature made: none while the set is empty.
    return SourceSizes(r, static_cast<uint16_t>(std::min<size_t>(rows.size(), 0xFFFF)), d && d->Count() > 0 ? 1 : 0);
}

LONG values(DataCollectorRequest& r, MeasurementDocument* d, const std::vector<const MeasurementFeature*>& rows)
{
    if (!d || d->Count() == 0 || !r.data)
        return 0;
    // Only the low byte names the type; higher bits of the request do not make it fail the
    // comparisons below.
    const uint16_t type = r.valueType & 0xFF;
    switch (r.code) {
    case 0:
        if (type != DataCollectorSingle)
            return 0;
        // This counts the whole document, while names and values are given for the rows that
        // listed() lets through.
        static_cast<float*>(r.data)[0] = static_cast<float>(d->Count());
        pfx::setValueStatus(r, 0, false);
        return 1;
    case 1: {
        if (type != DataCollectorSingle || r.param < 0 || r.param >= kValueCount || r.subIndex < 0 || r.subIndex > 7)
            return 0;
        const size_t m = static_cast<size_t>(r.param);
        auto* out = static_cast<float*>(r.data);
        if (r.subIndex >= 1 && r.subIndex <= 7) {
            // VtMeasAdd leaves the statistics uncomputed, so they are brought up to date before
            // they are read.
            d->ComputeStatistics();
            const MeasurementStatistics& s = d->Statistics();
            // The order must match kSubLabels, since the sub-index picks from both: 3 is the
            // range, 7 the samples. Slot 0 is a filler, as sub-index 0 asks for the values per
            // feature.
            const double v[8] = {0, s.minimum[m], s.maximum[m], s.range[m], s.mean[m], s.sd[m], s.sum[m], s.samples[m]};
            out[0] = static_cast<float>(v[r.subIndex]);
            pfx::setValueStatus(r, 0, s.present[m] == 0);
            return 1;
        }
        // The requester's row count bounds the writing, so features added since it asked for the
        // sizes do not run past its buffer.
        const size_t n = std::min<size_t>(rows.size(), r.rows);
        for (size_t i = 0; i < n; ++i) {
            const bool ok = applies(*rows[i], r.param);
            // A feature without this value keeps its row, as 0 with the status set, so that the
            // rows of different values stay aligned.
            out[i] = ok ? static_cast<float>(rows[i]->values[m]) : 0.0f;
            pfx::setValueStatus(r, i, !ok);
        }
        return 1;
    }
    case 2: {
        if (type != DataCollectorText || r.textSize == 0)
            return 0;
        auto* out = static_cast<char*>(r.data);
        const size_t n = std::min<size_t>(rows.size(), r.rows);
        for (size_t i = 0; i < n; ++i) {
            char* slot = out + i * r.textSize;
            const std::string& name = rows[i]->name;
            // The slots lie textSize bytes apart and each ends in a null: a size of 8 keeps 7
            // bytes of the name. Size 0 is refused above because the subtraction would wrap.
            const size_t length = std::min<size_t>(name.size(), r.textSize - 1u);
            std::memcpy(slot, name.data(), length);
            slot[length] = '\0';
            pfx::setValueStatus(r, i, !applies(*rows[i], r.param));
        }
        return 1;
    }
    case 3:
        if (type != DataCollectorInt32)
            return 0;
        static_cast<int32_t*>(r.data)[0] = d->frame;
        pfx::setValueStatus(r, 0, false);
        return 1;
    case kOutlineCode: {
        // Here param is a row index, not a value code. An index outside the rows is answered as an
        // outline of no points, not as a failure.
        if (r.param < 0 || r.param >= static_cast<int32_t>(rows.size())) {
            r.rows = 0;
            return 1;
        }
        std::vector<Point> points = outline(*rows[static_cast<size_t>(r.param)]);
        // The requester has room for this many points and no more.
        if (points.size() > kMostOutlinePoints)
            points.resize(kMostOutlinePoints);
        auto* out = static_cast<int32_t*>(r.data);
        for (size_t i = 0; i < points.size(); ++i) {
            out[2 * i] = points[i].x;
            out[2 * i + 1] = points[i].y;
        }
        // The shape is written back with the data: one row per point, x in the first column and y
        // in the second.
        r.columns = 2;
        r.rows = static_cast<uint16_t>(std::min<size_t>(points.size(), 0xFFFF));
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace

// Gives the shape and type of an item before its data is fetched. For codes 0 to 3 the type set
// here is the one values() insists on, so the two must change together. An unknown code leaves the
// request untouched.
LONG SourceSizes(DataCollectorRequest& r, uint16_t rows, uint16_t frames)
{
    switch (r.code) {
    case 0:
        r.columns = 1, r.rows = 1, r.valueType = DataCollectorSingle;
        return 1;
    case 1:
        // A statistic is a single figure for the whole set; only sub-index 0 has a row per
        // feature.
        r.columns = 1, r.rows = r.subIndex != 0 ? 1 : rows, r.valueType = DataCollectorSingle;
        return 1;
    case 2:
        r.columns = 1, r.rows = rows, r.valueType = DataCollectorText;
        return 1;
    case 3:
        r.columns = 1, r.rows = frames, r.valueType = DataCollectorInt32;
        return 1;
    case kOutlineCode:
        r.columns = 1, r.rows = rows, r.valueType = DataCollectorInt32;
        return 1;
    default:
        return 0;
    }
}

// Runs at the start of each macro command, so it must bear repetition: the flag is set only after
// the registration calls, and a missing entry leaves it clear for another try.
void MeasurementTool::registerCollector()
{
    // The report object too: tried again at every start until it is there.
    RegisterMeasurementReport();
    if (m_collectorRegistered)
        return;
    auto reg = reinterpret_cast<DataCollectRegisterProc>(pfx::EntryOf("VTDATA32", "DataCollectRegister"));
    if (!reg)
        return;
    DataCollectorMeasDesc count = descriptor(0, 0, "図形の個数", "Feature_Count", false);
    DataCollectorMeasDesc names = descriptor(2, 0, "図形の名前", "Feature_Names", false);
    DataCollectorMeasDesc frame = descriptor(3, 0, "測定ﾌﾚｰﾑ", "Measurement_Frame", false);
    std::vector<DataCollectorMeasDesc> perValue;
    // All values share code 1 and differ in param, which comes back in the request as the index of
    // the value.
    for (int m = 0; m < kValueCount; ++m)
        perValue.push_back(descriptor(1, m, MeasText(kTextValueName + m), kValueNames[m], true));
    reg(kTitle, kDataSet, &count, 1, &DataCollectorHandler);
    reg(kTitle, kDataSet, &names, 1, &DataCollectorHandler);
    reg(kTitle, kDataSet, perValue.data(), kValueCount, &DataCollectorHandler);
    reg(kTitle, kDataSet, &frame, 1, &DataCollectorHandler);
    m_collectorRegistered = true;
}

// The handler's answers: 0 while the tool has no state; Sizes and Values
// from the active image's document; Selected 1; the others 0.
LONG AnswerDataCollector(LONG type, DataCollectorRequest* request)
{
    // Neither the task nor its state is created for a query: a collector that asks before the tool
    // is in use gets 0.
    MeasurementTask* t = tool().task(false);
    const ToolState* s = t ? t->state(false) : nullptr;
    if (!s || !request)
        return 0;
    MeasurementDocument* d = currentDocument();
    // The rows are built anew for each request, so a change of the fit-point option shows in the
    // next answer.
    const std::vector<const MeasurementFeature*> rows = listed(d, s->options.showFitPoints);
    switch (type) {
    case DataCollectorSizes:
        return sizes(*request, d, rows);
    case DataCollectorValues:
        return values(*request, d, rows);
    case DataCollectorSelected:
        return 1;
    default:
        return 0;
    }
}

} // namespace vtmsur

PFX_EXPORT(LONG, DataCollectorHandler, (LONG type, DataCollectorRequest* request), (type, request), 0)
{
    return vtmsur::AnswerDataCollector(type, request);
}
