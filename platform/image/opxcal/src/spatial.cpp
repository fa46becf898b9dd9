// Spatial calibrations: name, unit, scale per axis, origin and angle.
#include "calstore.h"
#include "vtimg/exportguard.h"

#include <cmath>

using namespace opxcal;

VT_EXPORT OPXCAL OpxCalCreateSpatial(void)
try {
    return createCalibration(Kind::Spatial);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int OpxCalFreeSpatial(OPXCAL calibration)
try {
    return freeCalibration(calibration, Kind::Spatial);
}
VT_EXPORT_GUARD(OPXCAL_ERR_NO_MEMORY)

VT_EXPORT int OpxCalSpatialAttr(OPXCAL calibration, int code, int axis, LONG /*reserved*/, void* data)
try {
    Store& store = Store::instance();
    // Held to the end of the call, so the calibration cannot be freed while its fields are read or
    // written.
    std::lock_guard lock(store.mutex());
    SpatialCal* cal = store.spatial(idOf(calibration));
    if (!cal)
        return OPXCAL_ERR_BAD_HANDLE;
    // The code is judged before data and axis, so an unknown code reports BAD_CODE even with null
    // data. The test relies on the name code being the lowest and the set-angle code the highest.
    if (code < OPXCAL_SP_NAME || code > OPXCAL_SP_SET_ANGLE)
        return OPXCAL_ERR_BAD_CODE;
    // The axis must be 0 or 1 even for texts and the angle, which ignore it.
    if (!data || axis < 0 || axis > 1)
        return OPXCAL_ERR_BAD_ARGUMENT;
    auto* value = static_cast<double*>(data);
    switch (code) {
    case OPXCAL_SP_NAME:
        readText(cal->name, data);
        return 0;
    case OPXCAL_SP_SET_NAME:
        cal->name = writtenText(data);
        return 0;
    case OPXCAL_SP_UNIT:
        readText(cal->unit, data);
        return 0;
    case OPXCAL_SP_SET_UNIT:
        cal->unit = writtenText(data);
        return 0;
    case OPXCAL_SP_PIXELS_PER_UNIT:
        *value = cal->pixelsPerUnit[axis];
        return 0;
    // Only pixels per unit is stored. The pixel size is derived on each read, so the two cannot
    // drift apart, and the setter's checks keep the divisor above zero.
    case OPXCAL_SP_PIXEL_SIZE:
        *value = 1.0 / cal->pixelsPerUnit[axis];
        return 0;
    case OPXCAL_SP_SET_PIXELS_PER_UNIT:
    case OPXCAL_SP_SET_PIXEL_SIZE:
        // A zero or infinite scale would make its reciprocal meaningless.
        if (!std::isfinite(*value) || *value <= 0.0 || !std::isfinite(1.0 / *value))
            return OPXCAL_ERR_BAD_ARGUMENT;
        // A pixel size of 0.25 is stored as 4 pixels per unit.
        cal->pixelsPerUnit[axis] = code == OPXCAL_SP_SET_PIXELS_PER_UNIT ? *value : 1.0 / *value;
        return 0;
    case OPXCAL_SP_ORIGIN:
        *value = cal->origin[axis];
        return 0;
    case OPXCAL_SP_SET_ORIGIN:
        if (!std::isfinite(*value))
            return OPXCAL_ERR_BAD_ARGUMENT;
        cal->origin[axis] = *value;
        return 0;
    case OPXCAL_SP_ANGLE:
        *value = cal->angle;
        return 0;
    case OPXCAL_SP_SET_ANGLE:
        if (!std::isfinite(*value))
            return OPXCAL_ERR_BAD_ARGUMENT;
        cal->angle = *value;
        return 0;
    default:
        return OPXCAL_ERR_BAD_CODE;
    }
}
VT_EXPORT_GUARD(OPXCAL_ERR_NO_MEMORY)

VT_EXPORT int OpxCalToCalibrated(OPXCAL calibration, const LONG* points, LONG count, double* out)
try {
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex());
    const SpatialCal* cal = store.spatial(idOf(calibration));
    if (!cal)
        return OPXCAL_ERR_BAD_HANDLE;
    // Null arrays are accepted when count is 0. The handle is checked first, so a bad one is
    // reported whatever the other arguments are.
    if (count < 0 || (count > 0 && (!points || !out)))
        return OPXCAL_ERR_BAD_ARGUMENT;
    // Points are interleaved x, y pairs and count is the number of pairs. The origin is in pixels,
    // so it is subtracted before scaling: x 14 with origin 10 and 4 pixels per unit gives 1.
    for (LONG i = 0; i < count; ++i) {
        out[2 * i] = (points[2 * i] - cal->origin[0]) / cal->pixelsPerUnit[0];
        out[2 * i + 1] = (points[2 * i + 1] - cal->origin[1]) / cal->pixelsPerUnit[1];
    }
    return 0;
}
VT_EXPORT_GUARD(OPXCAL_ERR_NO_MEMORY)
