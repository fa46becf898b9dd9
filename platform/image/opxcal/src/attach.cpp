// Attaching calibrations to images: the image keeps the calibration's id in
// a 4-byte tagged block.  The id means something only inside this process.
#include "calstore.h"
#include "vtimg/exportguard.h"

#include <cmath>

namespace opxcal {
namespace {

bool validImage(CORIMG image)
{
    LONG type = -1;
    return image >= 0 && CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) == 0;
}

int attach(CORIMG image, OPXCAL calibration, LONG tag, Kind kind)
{
    if (!validImage(image))
        return OPXCAL_ERR_BAD_IMAGE;
    const uint32_t id = idOf(calibration);
    if (id == 0) {
        CorImgDeleteData(image, tag); // absent already is as good as deleted
        return 0;
    }
    {
        Store& store = Store::instance();
        std::lock_guard lock(store.mutex());
        const bool live = kind == Kind::Spatial ? store.spatial(id) != nullptr : store.intensity(id) != nullptr;
        if (!live)
            return OPXCAL_ERR_BAD_HANDLE;
    }
    // The id is meaningless outside this process: the core keeps the block
    // out of everything it lets file writers see.
    const DWORD value = id;
    return CorImgSetLocalData(image, &value, sizeof value, tag, -1) == 0 ? 0 : OPXCAL_ERR_BAD_IMAGE;
}

OPXCAL attached(CORIMG image, LONG tag, Kind kind)
{
    if (image < 0)
        return nullptr;
    LONG size = 0;
    if (CorImgGetDataSize(image, tag, &size) != 0 || size != static_cast<LONG>(sizeof(DWORD)))
        return nullptr;
    DWORD id = 0;
    if (CorImgGetData(image, tag, &id) != 0 || id == 0)
        return nullptr;
    // A calibration freed while still attached reads as none rather than
    // handing out a dangling id.
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex());
    const bool live = kind == Kind::Spatial ? store.spatial(id) != nullptr : store.intensity(id) != nullptr;
    return live ? handleOf(id) : nullptr;
}

} // namespace
} // namespace opxcal

using namespace opxcal;

VT_EXPORT OPXCAL OpxCalGetSpatial(CORIMG image)
try {
    return attached(image, OPXCAL_TAG_SPATIAL, Kind::Spatial);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int OpxCalSetSpatial(CORIMG image, OPXCAL calibration)
try {
    return attach(image, calibration, OPXCAL_TAG_SPATIAL, Kind::Spatial);
}
VT_EXPORT_GUARD(OPXCAL_ERR_NO_MEMORY)

VT_EXPORT OPXCAL OpxCalGetIntensity(CORIMG image)
try {
    return attached(image, OPXCAL_TAG_INTENSITY, Kind::Intensity);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int OpxCalSetIntensity(CORIMG image, OPXCAL calibration)
try {
    return attach(image, calibration, OPXCAL_TAG_INTENSITY, Kind::Intensity);
}
VT_EXPORT_GUARD(OPXCAL_ERR_NO_MEMORY)
