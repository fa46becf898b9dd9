// The distance axis: the distance of every sample from the path's start, in
// pixels or in the image's calibrated unit.  distance[i] = step x i, so the
// first sample lies at 0 and the axis stops one step short of the length.
#include "profile.h"

#include "opxcal.h"

#include <cmath>

namespace vtprof {

namespace {

// The calibrated size of a pixel on each axis, 1 and 1 without calibration.
void pixelSize(const ProfileRecord& record, double& sx, double& sy)
{
    sx = sy = 1;
    if (!record.spatialCalibration || record.image < 0)
        return;
    const OPXCAL cal = OpxCalGetSpatial(record.image);
    if (!cal)
        return;
    const double x = OpxCalSpatialValue(cal, OPXCAL_SP_PIXEL_SIZE, 0);
    const double y = OpxCalSpatialValue(cal, OPXCAL_SP_PIXEL_SIZE, 1);
    if (x > 0 && std::isfinite(x))
        sx = x;
    if (y > 0 && std::isfinite(y))
        sy = y;
}

// One more pixel on the longer axis, away from zero: a line of D + 1
// samples covers D + 1 pixels, whichever way it was drawn.
void extend(double& d)
{
    d += d < 0 ? -1 : 1;
}

double stepOf(const ProfileRecord& record, double sx, double sy)
{
    const double n = record.sampleCount;
    double dx = double(record.path.right) - record.path.left;
    double dy = double(record.path.bottom) - record.path.top;
    switch (record.geometry) {
    case ProfileGeometry::Line:
        if (record.thickType == ThickType::Horizontal)
            return sx;
        if (record.thickType == ThickType::Vertical)
            return sy;
        if (std::fabs(dx) >= std::fabs(dy))
            extend(dx);
        else
            extend(dy);
        return std::hypot(dx * sx, dy * sy) / n;
    case ProfileGeometry::Circle: {
        // Ramanujan's first approximation of an ellipse's perimeter, for
        // the full axes a and b (so the factor stands where pi stands for
        // the half axes).
        const double a = dx * sx, b = dy * sy;
        const double p = 1.57079635 * (3 * (a + b) - std::sqrt((a + 3 * b) * (3 * a + b)));
        return std::fabs(p) / n;
    }
    case ProfileGeometry::FreeForm: {
        double length = 0;
        for (size_t i = 1; i < record.freeForm.size(); ++i)
            length += std::hypot(double(record.freeForm[i].x - record.freeForm[i - 1].x) * sx,
                double(record.freeForm[i].y - record.freeForm[i - 1].y) * sy);
        return length / n;
    }
    }
    return 1;
}

} // namespace

void ComputeDistanceAxis(ProfileRecord& record)
{
    const size_t n = record.distances.size();
    if (n == 0 || record.sampleCount <= 0)
        return;
    double sx = 1, sy = 1;
    pixelSize(record, sx, sy);
    const double step = std::fabs(stepOf(record, sx, sy));
    for (size_t i = 0; i < n; ++i)
        record.distances[i] = step * double(i);
}

} // namespace vtprof
