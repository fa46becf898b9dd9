// Sampling the image along the path: lines, bands of rows or columns, the
// outline of a circle and free-form polylines, through the profiles of the
// histogram library; the intensity calibration, the reference, and the
// image position of every sample.
#include "area.h"

#include "opxcal.h"
#include "opxhst.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vtprof {

void TracePathSamples(const POINT* points, int count, int n, double* xs, double* ys, POINT origin)
{
    // The walk of OPXHST32's profiles: each segment's pixels as a Bresenham
    // line visits them, the end point of an inner segment left to the next.
    int written = 0;
    for (int k = 0; k + 1 < count && written < n; ++k) {
        const int dx = int(points[k + 1].x - points[k].x), dy = int(points[k + 1].y - points[k].y);
        const int adx = std::abs(dx), ady = std::abs(dy);
        const int big = std::max(adx, ady), small = std::min(adx, ady);
        const int s = k < count - 2 ? big - 1 : big;
        const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
        // The step along the major axis only, and the diagonal step.
        const int mx = adx >= ady ? sx : 0, my = adx >= ady ? 0 : sy;
        const int straight = 2 * small, diagonal = 2 * small - 2 * s;
        double x = double(points[k].x) + origin.x, y = double(points[k].y) + origin.y;
        int e = 2 * small - s;
        const int pixels = std::min(s + 1, n - written);
        for (int i = 0; i < pixels; ++i) {
            xs[written + i] = x;
            ys[written + i] = y;
            const bool across = e >= 0;
            x += across ? sx : mx;
            y += across ? sy : my;
            e += across ? diagonal : straight;
        }
        written += std::max(pixels, 0);
    }
}

namespace {

struct Sampling {
    ProfileRecord& record;
    const ProfileArea& area;
    int model;
    size_t n;

    ProfileFault line()
    {
        if (OpxHstLineProfileLength(area.area.get(), &area.relative) != int(n))
            return ProfileFault::SamplerRefused;
        if (OpxHstLineProfile(area.area.get(), &area.relative, record.values.data(), model) != 0)
            return ProfileFault::SamplerRefused;
        const POINT ends[2] = {{area.relative.left, area.relative.top}, {area.relative.right, area.relative.bottom}};
        TracePathSamples(ends, 2, int(n), record.xPositions.data(), record.yPositions.data(), area.origin);
        return ProfileFault::None;
    }

    // A band: one line per row (horizontal) or column (vertical), combined
    // sample by sample.  The average is the sum over the k lines divided by
    // k; the standard deviation is the population one, from the running
    // mean and sum of squared deviations (Welford), which stays exact for a
    // uniform band and never goes below 0 by rounding.
    ProfileFault band(bool rows)
    {
        const RECT& r = area.relative;
        const size_t total = n * size_t(record.channels);
        std::fill_n(record.values.data(), total, 0.0);
        CoreArray sums;
        if (!sums.Allocate(2 * total))
            return ProfileFault::NoMemory;
        double* first = sums.data();          // sums, or running means
        double* second = sums.data() + total; // sums of squared deviations
        const bool average = record.thickFunction != ThickFunction::StdDev;
        const LONG from = rows ? std::min(r.top, r.bottom) : std::min(r.left, r.right);
        const LONG to = rows ? std::max(r.top, r.bottom) : std::max(r.left, r.right);
        const LONG middle = from + (to - from) / 2;
        double k = 0;
        for (LONG at = from; at <= to; ++at) {
            const RECT one = rows ? RECT {r.left, at, r.right, at}
                                  : RECT {at, std::min(r.top, r.bottom), at, std::max(r.top, r.bottom)};
            if (OpxHstLineProfileLength(area.area.get(), &one) != int(n)
                || OpxHstLineProfile(area.area.get(), &one, record.values.data(), model) != 0)
                return ProfileFault::SamplerRefused;
            if (at == middle) {
                const POINT ends[2] = {{one.left, one.top}, {one.right, one.bottom}};
                TracePathSamples(ends, 2, int(n), record.xPositions.data(), record.yPositions.data(), area.origin);
            }
            k += 1;
            const double* v = record.values.data();
            if (average) {
                for (size_t i = 0; i < total; ++i)
                    first[i] += v[i];
            } else {
                for (size_t i = 0; i < total; ++i) {
                    const double d = v[i] - first[i];
                    first[i] += d / k;
                    second[i] += d * (v[i] - first[i]);
                }
            }
        }
        // k is the band's extent: every line of it counts, also those
        // outside the image, whose samples are 0.
        const double count = k;
        double* out = record.values.data();
        if (average) {
            const double a = 1.0 / count;
            for (size_t i = 0; i < total; ++i)
                out[i] = a * first[i];
        } else {
            // A NaN sample stays NaN; only a rounding residue below 0 is 0.
            for (size_t i = 0; i < total; ++i) {
                const double variance = second[i] / count;
                out[i] = variance < 0 ? 0.0 : std::sqrt(variance);
            }
        }
        return ProfileFault::None;
    }

    ProfileFault path(const std::vector<POINT>& points)
    {
        const int m = int(points.size());
        if (OpxHstPathProfileLength(area.area.get(), points.data(), m) != int(n))
            return ProfileFault::SamplerRefused;
        if (OpxHstPathProfile(area.area.get(), points.data(), m, record.values.data(), model) != 0)
            return ProfileFault::SamplerRefused;
        TracePathSamples(points.data(), m, int(n), record.xPositions.data(), record.yPositions.data(), area.origin);
        return ProfileFault::None;
    }

    ProfileFault circle()
    {
        const std::vector<POINT> outline = CircleOutline(area.relative);
        if (outline.empty())
            return ProfileFault::SamplerRefused;
        return path(outline);
    }

    ProfileFault freeForm()
    {
        if (record.freeForm.size() < 2)
            return ProfileFault::TooFewVertices;
        std::vector<POINT> relative(record.freeForm);
        for (POINT& p : relative) {
            p.x -= area.origin.x;
            p.y -= area.origin.y;
        }
        return path(relative);
    }
};

void clearValues(ProfileRecord& record)
{
    if (!record.values.empty())
        std::fill_n(record.values.data(), record.values.size(), 0.0);
}

// The value range: that of the intensity calibration when one is used, else
// the image's intensity range.
OPXCAL valueRange(ProfileRecord& record)
{
    const OPXCAL cal = record.intensityCalibration ? OpxCalGetIntensity(record.image) : nullptr;
    if (cal) {
        double low = 0, high = 0;
        if (OpxCalIntensityAttr(cal, OPXCAL_IN_OUT_LOW, 0, 0, &low) == 0
            && OpxCalIntensityAttr(cal, OPXCAL_IN_OUT_HIGH, 0, 0, &high) == 0) {
            record.valueLow = low;
            record.valueHigh = high;
        }
        return cal;
    }
    double range[2] = {0, 0};
    if (CorImgControl(record.image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0) {
        record.valueLow = range[0];
        record.valueHigh = range[1];
    }
    return nullptr;
}

void subtractReference(ProfileRecord& record)
{
    if (!record.referenceOn || record.values.empty() || record.referenceValues.empty())
        return;
    const size_t total = std::min(record.values.size(), record.referenceValues.size());
    double* v = record.values.data();
    const double* ref = record.referenceValues.data();
    double low = 0, high = 0;
    for (size_t i = 0; i < total; ++i) {
        v[i] -= ref[i];
        if (i == 0) {
            low = high = v[i];
        } else if (v[i] < low) {
            low = v[i];
        } else if (v[i] > high) {
            high = v[i];
        }
    }
    if (total == 0)
        return;
    record.valueLow = std::min(record.valueLow, low);
    record.valueHigh = std::max(record.valueHigh, high);
}

} // namespace

ProfileFault ComputeProfile(ProfileRecord& record)
{
    if (record.image < 0) {
        clearValues(record);
        return ProfileFault::NoImage;
    }
    const size_t n = size_t(std::max(record.sampleCount, 0));
    if (n == 0 || record.values.size() != n * size_t(record.channels) || record.xPositions.size() != n
        || record.yPositions.size() != n)
        return ProfileFault::TooFewSamples;
    const auto started = std::chrono::steady_clock::now();

    const ProfileArea area = OpenProfileArea(record.image, record.path);
    if (!area.area) {
        clearValues(record);
        return ProfileFault::AreaNotOpened;
    }
    const OPXCAL cal = valueRange(record);
    Sampling s {record, area, SamplerModel(record), n};
    ProfileFault fault = ProfileFault::None;
    switch (record.geometry) {
    case ProfileGeometry::Line:
        fault = record.thickType == ThickType::Horizontal ? s.band(true)
            : record.thickType == ThickType::Vertical     ? s.band(false)
                                                          : s.line();
        break;
    case ProfileGeometry::Circle:
        fault = s.circle();
        break;
    case ProfileGeometry::FreeForm:
        fault = s.freeForm();
        break;
    }
    if (fault != ProfileFault::None) {
        clearValues(record);
        return fault;
    }
    if (cal)
        OpxCalConvert(
            cal, OPXCAL_CONVERT_DOUBLES, record.values.data(), LONG(record.values.size()), record.values.data());
    subtractReference(record);

    if (record.timeFirstRun) {
        if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(300))
            record.waitCursor = false;
        record.timeFirstRun = false;
    }
    return ProfileFault::None;
}

} // namespace vtprof
