// Intensity calibrations: the values that map pixel values to calibrated
// values, read and written by attribute code.
#include "calstore.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace opxcal;

namespace {

// Reads the data as a double, so it must not be null. OpxCalIntensityAttr checks that before
// attr() gets here.
bool finite(const void* data)
{
    return std::isfinite(*static_cast<const double*>(data));
}

// Writes a SHORT and nothing after it, so a caller reading an integer attribute needs only a
// 16-bit variable.
void putShort(void* data, int value)
{
    *static_cast<SHORT*>(data) = static_cast<SHORT>(value);
}

// Output range: the extremes of the calibrated values over the input range,
// sampled densely enough for the curves this library builds.
void outputRange(const IntensityCal& cal, double* low, double* high)
{
    const IntensityMapper map(cal);
    constexpr int kSteps = 256;
    double lo = map(cal.low);
    double hi = lo;
    // With the value taken before the loop this makes 257 samples, both ends included. Minimum and
    // maximum are tracked separately, so a falling curve still gives low <= high.
    for (int i = 1; i <= kSteps; ++i) {
        const double v = map(cal.low + (cal.high - cal.low) * i / kSteps);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    *low = lo;
    *high = hi;
}

// The calibration's table of samples: exactly the number of samples (the
// caller's buffer holds that many), evenly spread over the input range.  A
// response table of that length is given as it is; any other curve is
// sampled.
void sampleTable(const IntensityCal& cal, double* out)
{
    const size_t n = static_cast<size_t>(std::max(cal.sampleCount, 0));
    // Copying skips interpolation, so a caller reads back the exact numbers that were set. A table
    // of another length goes through the mapper and comes out resampled to n values.
    if (cal.type == 2 && cal.table.size() == n) {
        std::copy(cal.table.begin(), cal.table.end(), out);
        return;
    }
    const IntensityMapper map(cal);
    for (size_t i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the last sample on the upper limit: four samples over 0 to 255
        // lie at 0, 85, 170 and 255. A single sample would divide by zero, so it takes the lower
        // limit.
        const double x
            = n > 1 ? cal.low + (cal.high - cal.low) * static_cast<double>(i) / static_cast<double>(n - 1) : cal.low;
        out[i] = map(x);
    }
}

// Runs under the store's lock with data already known to be non-null. The codes that setFromP1
// handles do not arrive here, so the switch has no case for them.
int attr(IntensityCal& cal, int code, LONG p1, LONG p2, void* data)
{
    auto* value = static_cast<double*>(data);
    switch (code) {
    case OPXCAL_IN_NAME:
        readText(cal.name, data);
        return 0;
    case OPXCAL_IN_SET_NAME:
        cal.name = writtenText(data);
        return 0;
    case OPXCAL_IN_UNIT:
        readText(cal.unit, data);
        return 0;
    case OPXCAL_IN_SET_UNIT:
        cal.unit = writtenText(data);
        return 0;
    case OPXCAL_IN_TYPE:
        putShort(data, cal.type);
        return 0;
    case OPXCAL_IN_LOW:
        *value = cal.low;
        return 0;
    case OPXCAL_IN_HIGH:
        *value = cal.high;
        return 0;
    case OPXCAL_IN_BLACK:
        *value = cal.black;
        return 0;
    case OPXCAL_IN_INCIDENT:
        *value = cal.incident;
        return 0;
    case OPXCAL_IN_SET_LOW:
    case OPXCAL_IN_SET_HIGH:
    case OPXCAL_IN_SET_BLACK:
    case OPXCAL_IN_SET_INCIDENT: {
        if (!finite(data))
            return OPXCAL_ERR_BAD_ARGUMENT;
        // A reference, so that the one assignment below writes into the field chosen by the code.
        double& field = code == OPXCAL_IN_SET_LOW ? cal.low
            : code == OPXCAL_IN_SET_HIGH          ? cal.high
            : code == OPXCAL_IN_SET_BLACK         ? cal.black
                                                  : cal.incident;
        field = *value;
        return 0;
    }
    case OPXCAL_IN_POINT_COUNT:
        putShort(data, static_cast<int>(cal.points.size()));
        return 0;
    case OPXCAL_IN_POINTS:
        // Writes two doubles per point, input first. The buffer's size is not passed in, so the
        // caller has to size it from the point count.
        for (size_t i = 0; i < cal.points.size(); ++i) {
            value[2 * i] = cal.points[i].in;
            value[2 * i + 1] = cal.points[i].out;
        }
        return 0;
    case OPXCAL_IN_SET_POINTS: {
        // The upper limit is the largest SHORT, which lets OPXCAL_IN_POINT_COUNT report any
        // accepted count.
        if (p1 < 0 || p1 > 32767)
            return OPXCAL_ERR_BAD_ARGUMENT;
        // Points are gathered in a local vector and moved in only after each one is checked, so a
        // refused call leaves the old curve whole.
        std::vector<CurvePoint> points(static_cast<size_t>(p1));
        for (LONG i = 0; i < p1; ++i) {
            points[i] = {value[2 * i], value[2 * i + 1]};
            if (!std::isfinite(points[i].in) || !std::isfinite(points[i].out))
                return OPXCAL_ERR_BAD_ARGUMENT;
        }
        cal.points = std::move(points);
        return 0;
    }
    case OPXCAL_IN_POINT:
        // p1 picks the coordinate, 0 for input and 1 for output, and p2 the point. Indexes follow
        // the order in which the points were set, not the mapper's sorted order.
        if (p1 < 0 || p1 > 1 || p2 < 0 || static_cast<size_t>(p2) >= cal.points.size())
            return OPXCAL_ERR_BAD_ARGUMENT;
        *value = p1 == 0 ? cal.points[p2].in : cal.points[p2].out;
        return 0;
    case OPXCAL_IN_OUT_LOW:
    case OPXCAL_IN_OUT_HIGH: {
        double lo = 0.0;
        double hi = 0.0;
        // Computed afresh on each read, so it follows later changes to the curve, the type or the
        // input limits.
        outputRange(cal, &lo, &hi);
        *value = code == OPXCAL_IN_OUT_LOW ? lo : hi;
        return 0;
    }
    case OPXCAL_IN_SAMPLE_COUNT:
        putShort(data, cal.sampleCount);
        return 0;
    case OPXCAL_IN_TABLE:
        sampleTable(cal, value);
        return 0;
    case OPXCAL_IN_SET_TABLE: {
        if (p1 < 0 || p1 > 65536)
            return OPXCAL_ERR_BAD_ARGUMENT;
        // Checked as a copy before it replaces the stored table, so one value that is not finite
        // leaves the old table in place. A count of 0 clears the table.
        std::vector<double> table(value, value + p1);
        if (!std::all_of(table.begin(), table.end(), [](double v) { return std::isfinite(v); }))
            return OPXCAL_ERR_BAD_ARGUMENT;
        cal.table = std::move(table);
        return 0;
    }
    case OPXCAL_IN_FIT:
        putShort(data, cal.fitMode);
        return 0;
    case OPXCAL_IN_CLASS:
        putShort(data, cal.imageClass);
        return 0;
    case OPXCAL_IN_FLAGS:
        putShort(data, cal.flags);
        return 0;
    default:
        return OPXCAL_ERR_BAD_CODE;
    }
}

// Set codes whose value comes in p1 and that need no data.
int setFromP1(IntensityCal& cal, int code, LONG p1)
{
    // The result has three meanings: 0 for stored, an error code for a refused value, and 1 for a
    // code that attr() must handle. The caller takes anything up to 0 as final, so errors returned
    // here must be negative.
    switch (code) {
    case OPXCAL_IN_SET_TYPE:
        if (p1 < 0 || p1 > 2)
            return OPXCAL_ERR_BAD_ARGUMENT;
        cal.type = p1;
        return 0;
    case OPXCAL_IN_SET_SAMPLE_COUNT:
        // At least two samples are required, so the sampled range has both a first and a last
        // value.
        if (p1 < 2 || p1 > 65536)
            return OPXCAL_ERR_BAD_ARGUMENT;
        cal.sampleCount = p1;
        return 0;
    case OPXCAL_IN_SET_FIT:
        // Modes 0 and 4 to 6 are stored too, but the mapper fits a polynomial only for 1 to 3.
        if (p1 < 0 || p1 > 6)
            return OPXCAL_ERR_BAD_ARGUMENT;
        cal.fitMode = p1;
        return 0;
    case OPXCAL_IN_SET_CLASS:
        // Narrowed on the way in to the width that putShort gives back.
        cal.imageClass = static_cast<SHORT>(p1);
        return 0;
    case OPXCAL_IN_SET_FLAGS:
        cal.flags = static_cast<SHORT>(p1);
        return 0;
    default:
        return 1; // not one of these codes
    }
}

} // namespace

VT_EXPORT OPXCAL OpxCalCreateIntensity(void)
try {
    return createCalibration(Kind::Intensity);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int OpxCalFreeIntensity(OPXCAL calibration)
try {
    return freeCalibration(calibration, Kind::Intensity);
}
VT_EXPORT_GUARD(OPXCAL_ERR_NO_MEMORY)

VT_EXPORT int OpxCalIntensityAttr(OPXCAL calibration, int code, LONG p1, LONG p2, void* data)
try {
    Store& store = Store::instance();
    // The pointer from the store is valid only while this lock is held, since another thread could
    // free the calibration; it is held until the attribute is done.
    std::lock_guard lock(store.mutex());
    IntensityCal* cal = store.intensity(idOf(calibration));
    if (!cal)
        return OPXCAL_ERR_BAD_HANDLE;
    // Tried before the null check, because these codes take their value from p1 and callers may
    // pass no data.
    const int byP1 = setFromP1(*cal, code, p1);
    if (byP1 <= 0)
        return byP1;
    if (!data)
        return OPXCAL_ERR_BAD_ARGUMENT;
    try {
        return attr(*cal, code, p1, p2, data);
    } catch (const std::bad_alloc&) {
        // New points and tables are built before they replace the old ones, so running out of
        // memory there keeps the previous values.
        return OPXCAL_ERR_NO_MEMORY;
    }
}
VT_EXPORT_GUARD(OPXCAL_ERR_NO_MEMORY)
