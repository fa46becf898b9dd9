// Pixel areas clipped to an image's active shape, and masked row writes.
#include "corimg_guards.h"
#include "holders.h"
#include "rowkernels.h"
#include "shape.h"
#include "vtimg/exportguard.h"
#include "vtimg/pixeltraits.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace opxaoi {

namespace {

struct AreaTable {
    // Guards both the map and the sweep counter. Each entry owns one hold on its shape, so whoever
    // removes or replaces an entry must pass that hold on or drop it.
    std::mutex lock;
    std::unordered_map<uint32_t, AOISHAPE> masks; // area id -> shape held
    unsigned opensSinceSweep = 0;
};

AreaTable& areas()
{
    // Allocated once and never deleted, so a call arriving while static objects are being
    // destroyed still finds a usable table.
    static AreaTable* t = new AreaTable;
    return *t;
}

// Areas closed through the core directly leave their entry behind; they
// are found by asking the core, now and then.
void sweepAreasLocked(AreaTable& t)
{
    // The caller must already have the table lock. The iterator is taken from erase, since the
    // erased one is no longer valid.
    for (auto it = t.masks.begin(); it != t.masks.end();) {
        if (CorImgAreaImage(vtHandleFromId<CORAREA>(it->first)) < 0) {
            dropHold(it->second);
            it = t.masks.erase(it);
        } else {
            ++it;
        }
    }
}

// Takes over a hold the caller has already acquired on the shape.
void attachMask(CORAREA area, AOISHAPE shape)
{
    AreaTable& t = areas();
    std::lock_guard g(t.lock);
    // Every 64th attach pays for a sweep, which bounds how long stale entries pile up without
    // asking the core about every area each time.
    if (++t.opensSinceSweep >= 64) {
        t.opensSinceSweep = 0;
        sweepAreasLocked(t);
    }
    auto [it, fresh] = t.masks.emplace(vtHandleId(area), shape);
    // An entry may already exist because the mask is being replaced, or because a closed area left
    // one under the same id. Its hold is dropped before the new shape goes in.
    if (!fresh) {
        dropHold(it->second);
        it->second = shape;
    }
}

// Removes the entry without dropping its hold: the caller now has that hold and must drop it.
AOISHAPE detachMask(CORAREA area)
{
    AreaTable& t = areas();
    std::lock_guard g(t.lock);
    auto it = t.masks.find(vtHandleId(area));
    if (it == t.masks.end())
        return nullptr;
    AOISHAPE s = it->second;
    t.masks.erase(it);
    return s;
}

// Testing for one run per row is enough because a mask's runs never touch each other. Two runs in
// a row mean a gap between them, and a row outside the mask has no runs and fails.
bool coversWhole(const Mask& mask, const RECT& r)
{
    for (LONG y = r.top; y <= r.bottom; ++y) {
        auto runs = mask.row(y);
        bool covered
            = std::any_of(runs.begin(), runs.end(), [&](const Span& s) { return s.x0 <= r.left && s.x1 >= r.right; });
        if (!covered)
            return false;
    }
    return true;
}

CORAREA openClipped(CORIMG image, int access, const RECT* rect, int frame)
{
    AOISHAPE handle = activeShape(image);
    ShapePtr shape = handle ? findShape(handle) : nullptr;
    if (!shape) {
        // A negative frame stands for a call without a frame.
        return frame < 0 ? CorImgOpenArea(image, access, rect) : CorImgOpenFrameArea(image, access, rect, frame);
    }
    if (shape->mask.empty())
        return nullptr;
    // All rectangles here are inclusive, and the caller's corners may come in either order. With
    // shape columns 10 to 50 and a rect running from 60 to 40, the clip becomes 40 to 50.
    RECT clip = shape->mask.bounds();
    if (rect) {
        clip.left = std::max(clip.left, std::min(rect->left, rect->right));
        clip.top = std::max(clip.top, std::min(rect->top, rect->bottom));
        clip.right = std::min(clip.right, std::max(rect->left, rect->right));
        clip.bottom = std::min(clip.bottom, std::max(rect->top, rect->bottom));
        if (clip.left > clip.right || clip.top > clip.bottom)
            return nullptr;
    }
    corimg::AreaOwner area(
        frame < 0 ? CorImgOpenArea(image, access, &clip) : CorImgOpenFrameArea(image, access, &clip, frame));
    if (!area)
        return nullptr;
    // The mask is compared with the rectangle the core reports for the open area, not with the one
    // requested.
    RECT actual {};
    if (CorImgAreaInfo(area.get(), COR_CTL_AREA_RECT, 0, 0, &actual) != 0)
        return nullptr;
    // A shape that covers the whole area adds nothing: the area is a plain
    // rectangle and callers take their fast path.
    if (!coversWhole(shape->mask, actual)) {
        // The hold is taken before the table sees the handle. If it fails, the owner closes the
        // area on return.
        if (!holdShape(handle))
            return nullptr;
        attachMask(area.get(), handle);
    }
    return area.release();
}

// Bytes per pixel of the native layout, 0 for one bit a pixel, -1 unknown.
int nativePixelBytes(LONG type)
{
    if (!vtimg::isPixelType(int(type)))
        return -1;
    return vtimg::visitPixelType(int(type), [](auto px) { return vtimg::pixelBytes<decltype(px)>; });
}

int writeMaskedRow(CORAREA area, AOISHAPE shapeHandle, LONG row, const void* buffer, LONG flag)
{
    if (!shapeHandle)
        return CorImgWriteRow(area, row, buffer, flag);
    ShapePtr shape = findShape(shapeHandle);
    if (!shape)
        return AOI_ERR_BAD_SHAPE;
    LONG type = 0;
    RECT r {};
    if (CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0 || CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &r) != 0)
        return AOI_ERR_BAD_AREA;
    // Rows count from the area's top, so the last valid one is bottom minus top.
    if (!buffer || row < 0 || row > r.bottom - r.top)
        return AOI_ERR_BAD_PARAMETER;
    const int bytes = nativePixelBytes(type);
    SpanCopyKernel kernel = spanCopyKernel(bytes);
    if (!kernel)
        return AOI_ERR_BAD_AREA;

    // The covered runs of this row, clipped to the area, relative to its
    // left edge.
    std::vector<Span> runs;
    // For an area with columns 10 to 19, a run 8 to 12 is cut to 10 to 12 and stored as 0 to 2.
    for (const Span& s : shape->mask.row(r.top + row)) {
        const LONG a = std::max<LONG>(s.x0, r.left), b = std::min<LONG>(s.x1, r.right);
        if (a <= b)
            runs.push_back({a - r.left, b - r.left});
    }
    if (runs.empty())
        return AOI_OK;
    const LONG width = r.right - r.left + 1;
    // A fully covered row needs no merging and goes straight to the core, whatever its flag.
    if (runs.size() == 1 && runs[0].x0 == 0 && runs[0].x1 == width - 1)
        return CorImgWriteRow(area, row, buffer, flag);

    const LONG lineBytes = CorImgLineBytes(width, type);
    if (lineBytes <= 0)
        return AOI_ERR_BAD_AREA;
    // The merge starts from the row's present pixels, so those outside the shape are written back
    // unchanged.
    std::vector<uint8_t> current(static_cast<size_t>(lineBytes));
    int rc = CorImgReadRow(area, row, current.data(), 0);
    if (rc != 0)
        return rc;
    const uint8_t* source = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> converted;
    if (flag != 0) {
        // The core converts the caller's row into the native layout: let it
        // write the whole row, read that back and put the old pixels back
        // outside the shape.
        rc = CorImgWriteRow(area, row, buffer, flag);
        if (rc != 0)
            return rc;
        converted.resize(static_cast<size_t>(lineBytes));
        rc = CorImgReadRow(area, row, converted.data(), 0);
        if (rc != 0) {
            // The whole converted row is already in the area at this point, so the saved row is
            // put back before the error is reported.
            CorImgWriteRow(area, row, current.data(), 0);
            return rc;
        }
        source = converted.data();
    }
    kernel(current.data(), source, runs);
    return CorImgWriteRow(area, row, current.data(), 0);
}

} // namespace

void sweepStaleHolders()
{
    // The image table's lock is released before the area table's lock is taken, so the two are not
    // nested here.
    sweepImages();
    AreaTable& t = areas();
    std::lock_guard g(t.lock);
    sweepAreasLocked(t);
}

} // namespace opxaoi

using namespace opxaoi;

VT_EXPORT CORAREA OpxAoiOpenArea(CORIMG image, int access, const RECT* rect)
try {
    return openClipped(image, access, rect, -1);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT CORAREA OpxAoiOpenFrameArea(CORIMG image, int access, const RECT* rect, int frame)
try {
    // Negative frames are refused here because openClipped would take them as a request without a
    // frame.
    if (frame < 0)
        return nullptr;
    return openClipped(image, access, rect, frame);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT AOISHAPE OpxAoiGetAreaShape(CORAREA area)
try {
    AreaTable& t = areas();
    std::lock_guard g(t.lock);
    auto it = t.masks.find(vtHandleId(area));
    // The handle is returned without a new hold, so it stays usable only while the area or someone
    // else holds the shape.
    return it == t.masks.end() ? nullptr : it->second;
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int OpxAoiSetAreaShape(CORAREA area, AOISHAPE shape)
try {
    if (!area || CorImgAreaImage(area) < 0)
        return AOI_ERR_BAD_AREA;
    if (!shape) {
        dropHold(detachMask(area));
        return AOI_OK;
    }
    // Holding first keeps the shape alive when it is already this area's mask: the new hold is
    // added, then attachMask drops the old one, leaving one.
    if (!holdShape(shape))
        return AOI_ERR_BAD_SHAPE;
    attachMask(area, shape);
    return AOI_OK;
}
VT_EXPORT_GUARD(AOI_ERR_NO_MEMORY)

VT_EXPORT int OpxAoiWriteRow(CORAREA area, AOISHAPE shape, LONG row, const void* buffer, LONG flag)
try {
    return writeMaskedRow(area, shape, row, buffer, flag);
}
VT_EXPORT_GUARD(AOI_ERR_NO_MEMORY)

VT_EXPORT int OpxAoiCloseArea(CORAREA area)
try {
    // Detached before closing: if the id were given out again after the close, a later detach
    // could take the new area's mask.
    AOISHAPE s = detachMask(area);
    int rc = CorImgCloseArea(area);
    dropHold(s);
    return rc;
}
VT_EXPORT_GUARD(AOI_ERR_BAD_AREA)
