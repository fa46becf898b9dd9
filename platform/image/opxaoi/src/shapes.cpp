/*
 * Turns caller geometry into masks with outlines and keeps the results in one locked table, where
 * callers name them by id. A new shape is built outside the lock by makeShape and then entered by
 * registerShape; readers take a shared pointer from findShape and work on it without the lock.
 * That works because mask, outline and kind stay unchanged once a shape is registered, while the
 * hold count and the owner flag change under the lock. An entry leaves the table when its owner
 * has freed it and no holds remain, whichever happens last.
 */
#include "holders.h"
#include "shape.h"
#include "vtimg/exportguard.h"

#include <cmath>
#include <new>
#include <unordered_map>

namespace opxaoi {

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<uint32_t, std::shared_ptr<Shape>> shapes;
    uint32_t next = 1;
};

Registry& registry()
{
    static Registry* r = new Registry; // outlives every static user at exit
    return *r;
}

// The caller must already hold r.lock, which is not recursive. The id is taken by value because
// callers pass the key of the very entry that may be erased here.
void eraseIfUnused(Registry& r, uint32_t id)
{
    auto it = r.shapes.find(id);
    if (it != r.shapes.end() && it->second->ownerFreed && it->second->holds <= 0)
        r.shapes.erase(it);
}

// Four corners rather than a walk of boundary pixels, and not cut to the coordinate window, so a
// rectangle reports 4 points whatever its size.
std::vector<POINT> rectOutline(const RECT& r)
{
    return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

RECT normalised(const RECT& r)
{
    return RECT {
        std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

std::unique_ptr<Shape> ellipseShape(int kind, const void* data, LONG count)
{
    auto s = std::make_unique<Shape>();
    s->kind = kind;
    // For this kind a nonzero count means data is a RECT to inscribe the ellipse in; zero means an
    // OPXAOI_ELLIPSE with full axis lengths. The radii kind ignores count.
    if (kind == AOI_KIND_ELLIPSE && count != 0) {
        RECT r = normalised(*static_cast<const RECT*>(data));
        // The + 1 counts both inclusive edges: {0, 0, 9, 5} gives centre (4.5, 2.5) and half-axes
        // 5 and 3, so column 0 is still reached. Converting to double first keeps sums of large
        // coordinates from overflowing.
        s->mask = ellipseMask((double(r.left) + r.right) / 2, (double(r.top) + r.bottom) / 2,
            (double(r.right) - r.left + 1) / 2, (double(r.bottom) - r.top + 1) / 2, 0);
    } else {
        const auto* e = static_cast<const OPXAOI_ELLIPSE*>(data);
        double scale = kind == AOI_KIND_ELLIPSE ? 0.5 : 1.0; // full axes or radii
        double a = std::fabs(e->major) * scale, b = std::fabs(e->minor) * scale;
        // Written as a negated comparison so that NaN axes are refused along with zero ones.
        if (!(a > 0) || !(b > 0))
            return nullptr;
        s->mask = ellipseMask(e->centreX, e->centreY, a, b, e->angle);
    }
    s->outline = traceOutline(s->mask);
    return s;
}

} // namespace

std::unique_ptr<Shape> makeShape(const void* data, LONG count, LONG kind)
{
    if (kind == AOI_KIND_COPY) {
        ShapePtr src = findShape(static_cast<AOISHAPE>(const_cast<void*>(data)));
        if (!src)
            return nullptr;
        auto s = std::make_unique<Shape>();
        s->kind = src->kind;
        s->mask = src->mask;
        s->outline = src->outline;
        return s;
    }
    if (!data)
        return nullptr;
    switch (kind) {
    case AOI_KIND_RECT: {
        auto s = std::make_unique<Shape>();
        s->kind = kind;
        RECT r = normalised(*static_cast<const RECT*>(data));
        s->mask = rectangleMask(r);
        s->outline = rectOutline(r);
        return s;
    }
    case AOI_KIND_ELLIPSE_RADII:
    case AOI_KIND_ELLIPSE:
        return ellipseShape(kind, data, count);
    case AOI_KIND_POLYGON: {
        if (count < 1)
            return nullptr;
        auto s = std::make_unique<Shape>();
        s->kind = kind;
        std::span<const POINT> pts(static_cast<const POINT*>(data), static_cast<size_t>(count));
        s->mask = polygonMask(pts);
        // The caller's vertices are kept as given, so the outline may lie beyond the mask, which
        // is cut to the window.
        s->outline.assign(pts.begin(), pts.end());
        return s;
    }
    default:
        return nullptr;
    }
}

AOISHAPE registerShape(std::unique_ptr<Shape> shape)
{
    if (!shape)
        return nullptr;
    Registry& r = registry();
    std::lock_guard g(r.lock);
    // Ids wrap around after 2^32 - 1 shapes; skip 0 and ids still in use.
    while (r.next == 0 || r.shapes.count(r.next))
        ++r.next;
    uint32_t id = r.next++;
    r.shapes.emplace(id, std::shared_ptr<Shape>(std::move(shape)));
    return vtHandleFromId<AOISHAPE>(id);
}

ShapePtr findShape(AOISHAPE handle)
{
    if (!handle)
        return nullptr;
    Registry& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.shapes.find(vtHandleId(handle));
    // The returned pointer keeps the shape readable even if another thread releases its handle
    // meanwhile.
    return it == r.shapes.end() ? nullptr : it->second;
}

bool holdShape(AOISHAPE handle)
{
    Registry& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.shapes.find(vtHandleId(handle));
    if (!handle || it == r.shapes.end())
        return false;
    ++it->second->holds;
    return true;
}

void dropHold(AOISHAPE handle)
{
    Registry& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.shapes.find(vtHandleId(handle));
    if (!handle || it == r.shapes.end())
        return;
    --it->second->holds;
    eraseIfUnused(r, it->first);
}

int releaseOwner(AOISHAPE handle)
{
    Registry& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.shapes.find(vtHandleId(handle));
    // A held shape stays in the table after its owner frees it, so the flag is what refuses a
    // second free.
    if (!handle || it == r.shapes.end() || it->second->ownerFreed)
        return AOI_ERR_BAD_SHAPE;
    it->second->ownerFreed = true;
    eraseIfUnused(r, it->first);
    return AOI_OK;
}

} // namespace opxaoi

using namespace opxaoi;

VT_EXPORT AOISHAPE OpxAoiCreate(const void* data, LONG count, LONG kind)
try {
    return registerShape(makeShape(data, count, kind));
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT AOISHAPE OpxAoiCombine(AOISHAPE previous, const void* data, LONG count, LONG kind)
try {
    ShapePtr prev;
    if (previous) {
        prev = findShape(previous);
        if (!prev)
            return nullptr;
    }
    std::unique_ptr<Shape> piece = makeShape(data, count, kind);
    if (!piece)
        return nullptr;
    auto s = std::make_unique<Shape>();
    s->kind = AOI_KIND_COMBINED;
    // A first piece with no previous shape still becomes a combined shape. The piece's mask can be
    // moved from, but prev is shared and must be left intact.
    s->mask = prev ? unionMask(prev->mask, piece->mask) : std::move(piece->mask);
    s->outline = traceOutline(s->mask);
    AOISHAPE result = registerShape(std::move(s));
    // The previous shape is given up after the result is registered; on any earlier failure the
    // caller still owns it.
    if (result && previous)
        releaseOwner(previous);
    return result;
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int OpxAoiFree(AOISHAPE shape)
try {
    int rc = releaseOwner(shape);
    // Still alive: maybe only images or areas that are gone hold it.
    if (rc == AOI_OK && findShape(shape))
        sweepStaleHolders();
    return rc;
}
VT_EXPORT_GUARD(AOI_ERR_BAD_SHAPE)

VT_EXPORT LONG OpxAoiGetInfo(AOISHAPE shape, LONG what, LONG param1, LONG param2, void* out)
try {
    (void)param1;
    (void)param2;
    // Answered before the lookup because this request may come with a null shape.
    if (what == AOI_INFO_OPTION)
        return AOI_OK;
    ShapePtr s = findShape(shape);
    if (!s)
        return AOI_ERR_BAD_SHAPE;
    switch (what) {
    case AOI_INFO_BOUNDS: {
        if (!out)
            return AOI_ERR_BAD_PARAMETER;
        // An empty mask (a shape wholly outside the coordinate window)
        // reports an empty rectangle.
        *static_cast<RECT*>(out) = s->mask.empty() ? RECT {0, 0, -1, -1} : s->mask.bounds();
        return AOI_OK;
    }
    case AOI_INFO_COUNT: {
        LONG n = static_cast<LONG>(s->outline.size());
        if (out)
            *static_cast<LONG*>(out) = n;
        return n;
    }
    case AOI_INFO_POINTS: {
        if (!out)
            return AOI_ERR_BAD_PARAMETER;
        // No size is passed in, so out must have room for the number of points that AOI_INFO_COUNT
        // reports.
        std::copy(s->outline.begin(), s->outline.end(), static_cast<POINT*>(out));
        return static_cast<LONG>(s->outline.size());
    }
    case AOI_INFO_KIND:
        if (out)
            *static_cast<LONG*>(out) = s->kind;
        return s->kind;
    default:
        return AOI_ERR_BAD_PARAMETER;
    }
}
VT_EXPORT_GUARD(AOI_ERR_BAD_PARAMETER)

VT_EXPORT LONG OpxAoiGetRowRuns(AOISHAPE shape, void* runs, LONG row)
try {
    ShapePtr s = findShape(shape);
    if (!s)
        return AOI_ERR_BAD_SHAPE;
    if (!runs)
        return AOI_ERR_BAD_PARAMETER;
    auto* out = static_cast<OPXAOI_RUN*>(runs);
    LONG n = 0;
    for (const Span& sp : s->mask.row(row)) {
        if (n == AOI_MAX_ROW_RUNS)
            break;
        // The narrowing loses nothing, since mask columns lie within -32768 to 32767. The caller's
        // buffer must have room for AOI_MAX_ROW_RUNS entries; runs beyond that are left out.
        out[n++] = OPXAOI_RUN {static_cast<SHORT>(sp.x0), static_cast<SHORT>(sp.x1)};
    }
    return n;
}
VT_EXPORT_GUARD(AOI_ERR_BAD_PARAMETER)
