// The profile's path: the image it lies on, the sample count it gives, the
// buffers that hold the samples, and the reference and frozen copies.
#include "area.h"

#include "opxaoi.h"
#include "opxhst.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace vtprof {

// ---- Kinds and answers ------------------------------------------------------

int GeometryIndex(ProfileGeometry geometry)
{
    switch (geometry) {
    case ProfileGeometry::Circle:
        return 1;
    case ProfileGeometry::FreeForm:
        return 2;
    case ProfileGeometry::Line:
        // A line shares the final 0 with a value outside the enumeration.
        break;
    }
    return 0;
}

const char* ProfileFaultText(ProfileFault fault)
{
    switch (fault) {
    case ProfileFault::None:
        return "";
    case ProfileFault::NoImage:
        return "the profile has no image";
    case ProfileFault::TooFewSamples:
        return "the profile path gives fewer than 2 samples";
    case ProfileFault::TooFewVertices:
        return "a free-form path needs at least 2 vertices";
    case ProfileFault::TooManyVertices:
        return "a free-form path holds at most 32000 vertices";
    case ProfileFault::BadBand:
        return "a band must be 1 to 32767 pixels wide";
    case ProfileFault::AreaNotOpened:
        return "the profile path lies outside the image";
    case ProfileFault::NoMemory:
        return "there is not enough memory for the profile";
    case ProfileFault::SamplerRefused:
        return "the image library could not sample the profile path";
    }
    return "the profile could not be computed";
}

// The channels lie one after another, N samples each: with 100 samples, channel 2 is values[200]
// to values[299]. A grey record, or a channel number out of range, gets channel 0. The span points
// into the record's own buffer, so it must not be held across SetProfilePath or SetProfileImage,
// which may replace that buffer.
std::span<const double> ProfileRecord::Channel(int c) const
{
    const size_t n = size_t(std::max(sampleCount, 0));
    if (channels < 3 || c < 0 || c >= channels)
        c = 0;
    // A buffer not yet allocated, or shorter than the count promises, gives an empty span instead
    // of a read past its end.
    if (values.size() < size_t(c + 1) * n)
        return {};
    return {values.data() + size_t(c) * n, n};
}

// ---- Areas ------------------------------------------------------------------

namespace {

// Each axis is ordered by itself, which turns a line into the other diagonal: (0,10)-(10,0)
// becomes (0,0)-(10,10). That suits areas, circles and bands, but a plain line must keep its own
// ends.
RECT normalised(const RECT& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

bool isColourType(LONG type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

} // namespace

ProfileArea OpenProfileArea(CORIMG image, const RECT& path)
{
    ProfileArea a;
    if (image < 0)
        return a;
    const RECT asked = normalised(path);
    a.area.reset(CorImgOpenArea(image, COR_ACCESS_READ, &asked));
    if (!a.area)
        return a;
    RECT got {};
    // Without the rectangle really opened there is no origin to count from, so the area is given
    // up and the caller sees an empty owner.
    if (CorImgAreaInfo(a.area.get(), COR_CTL_AREA_RECT, 0, 0, &got) != 0) {
        a.area.reset();
        return a;
    }
    a.origin = {got.left, got.top};
    a.relative = {path.left - got.left, path.top - got.top, path.right - got.left, path.bottom - got.top};
    // Both ends are exchanged as whole points, so the slope survives. Path (50,10)-(20,40) with
    // origin (20,10) is (30,0)-(0,30) and becomes (0,30)-(30,0), with top greater than bottom. A
    // vertical line keeps the direction it was drawn in.
    if (a.relative.left > a.relative.right) {
        std::swap(a.relative.left, a.relative.right);
        std::swap(a.relative.top, a.relative.bottom);
    }
    return a;
}

std::vector<POINT> CircleOutline(const RECT& r)
{
    OPXAOI_ELLIPSE e {};
    e.centreX = (r.left + r.right) / 2;
    e.centreY = (r.top + r.bottom) / 2;
    // Both edge pixels belong to the ellipse: left 0 and right 9 give a width of 10.
    const double w = double(r.right) - r.left + 1, h = double(r.bottom) - r.top + 1;
    if (w < h) {
        e.major = h;
        e.minor = w;
        e.angle = 1.57;
    } else {
        e.major = w;
        e.minor = h;
        e.angle = 0;
    }
    std::vector<POINT> points;
    const AOISHAPE shape = OpxAoiCreate(&e, 0, AOI_KIND_ELLIPSE);
    if (!shape)
        return points;
    // The count is asked for without a buffer, then the points are fetched into a vector of that
    // size. A second answer that differs from the first empties the vector, so a partly filled
    // outline is not returned.
    const LONG count = OpxAoiGetInfo(shape, AOI_INFO_COUNT, 0, 0, nullptr);
    if (count > 0) {
        points.assign(size_t(count), POINT {});
        if (OpxAoiGetInfo(shape, AOI_INFO_POINTS, 0, 0, points.data()) != count)
            points.clear();
    }
    OpxAoiFree(shape);
    return points;
}

int SamplerModel(const ProfileRecord& record)
{
    if (record.channels < 3)
        return 0;
    // The record counts its models from 1; the stored default 0, and a
    // value no model has, sample as RGB.
    return record.colourModel >= kColourRgb && record.colourModel <= kColourYiq ? record.colourModel - 1 : 0;
}

// ---- The image --------------------------------------------------------------

ProfileFault SetProfileImage(ProfileRecord& record, CORIMG image)
{
    // Detaching resets the handle alone. Buffers, count, type and size stay, and OpenProfileArea
    // opens nothing on the negative handle.
    if (image < 0) {
        record.image = -1;
        return ProfileFault::None;
    }
    LONG type = -1;
    WORD size[2] = {0, 0};
    // Both answers are fetched before the record is touched, so an image that refuses either
    // leaves the record as it was.
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0)
        return ProfileFault::NoImage;
    const int channels = isColourType(type) ? 3 : 1;
    if (channels != record.channels && record.sampleCount > 0) {
        // The value buffers hold channels x N: they are made anew for the
        // new number of channels, and the copies of the old no longer fit.
        const size_t n = size_t(record.sampleCount) * size_t(channels);
        // All three are allocated before any is exchanged, so on NoMemory the record keeps its old
        // image and matching buffers. With 200 samples, a change from grey to colour takes each
        // from 200 to 600 values. Distances and positions hold one value per sample whatever the
        // channels, and stay.
        CoreArray values, reference, frozen;
        if (!values.Allocate(n) || !reference.Allocate(n) || !frozen.Allocate(n))
            return ProfileFault::NoMemory;
        SetReference(record, false);
        SetFreeze(record, false);
        record.values = std::move(values);
        record.referenceValues = std::move(reference);
        record.frozenValues = std::move(frozen);
    }
    // The path and its count are carried over; they are tested against this image when
    // SetProfilePath next runs.
    record.image = image;
    record.imageType = type;
    record.channels = channels;
    record.imageWidth = size[0];
    record.imageHeight = size[1];
    return ProfileFault::None;
}

// ---- The path ---------------------------------------------------------------

namespace {

// The sample count of `path` for the record's geometry, or the refusal.
ProfileFault countSamples(const ProfileRecord& record, RECT& path, int& n)
{
    // `path` is rewritten as well as read: a free form takes its box from the vertices and ignores
    // the rectangle passed in, since the area must enclose every vertex.
    if (record.geometry == ProfileGeometry::FreeForm) {
        if (record.freeForm.size() < 2)
            return ProfileFault::TooFewVertices;
        RECT box {record.freeForm[0].x, record.freeForm[0].y, record.freeForm[0].x, record.freeForm[0].y};
        for (const POINT& p : record.freeForm) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
        path = box;
    } else if (record.geometry == ProfileGeometry::Circle || record.thickType != ThickType::Normal) {
        // The interactive editors keep these normalised; a macro's path is
        // made so too, so that a band's count is its width.
        path = normalised(path);
    }
    // Opened for bands too, although their count needs no library call, so that a band wholly
    // outside the image is refused.
    const ProfileArea a = OpenProfileArea(record.image, path);
    if (!a.area)
        return ProfileFault::AreaNotOpened;
    int64_t count = 0;
    switch (record.geometry) {
    case ProfileGeometry::Line:
        if (record.thickType == ThickType::Horizontal || record.thickType == ThickType::Vertical) {
            // One sample per column or row, both edges included: left 10 and right 19 give 10. The
            // 64-bit sum keeps extreme coordinates from overflowing before the range test.
            const int64_t extent = record.thickType == ThickType::Horizontal ? int64_t(path.right) - path.left + 1
                                                                             : int64_t(path.bottom) - path.top + 1;
            if (extent < 1 || extent > 32767)
                return ProfileFault::BadBand;
            n = int(extent);
            return ProfileFault::None;
        }
        count = OpxHstLineProfileLength(a.area.get(), &a.relative);
        break;
    case ProfileGeometry::Circle: {
        // The outline is built from the relative rectangle, so its points already count from the
        // area's origin.
        const std::vector<POINT> outline = CircleOutline(a.relative);
        if (outline.empty())
            return ProfileFault::TooFewSamples;
        count = OpxHstPathProfileLength(a.area.get(), outline.data(), int(outline.size()));
        break;
    }
    case ProfileGeometry::FreeForm: {
        // A copy is shifted to the area's origin; the record's own vertices stay in image
        // coordinates.
        std::vector<POINT> relative(record.freeForm);
        for (POINT& p : relative) {
            p.x -= a.origin.x;
            p.y -= a.origin.y;
        }
        count = OpxHstPathProfileLength(a.area.get(), relative.data(), int(relative.size()));
        break;
    }
    }
    if (count < 2)
        return ProfileFault::TooFewSamples;
    // Three channels of n values must still be countable in an int, which puts the limit at
    // 715827882 samples.
    if (count > std::numeric_limits<int>::max() / 3)
        return ProfileFault::NoMemory;
    n = int(count);
    return ProfileFault::None;
}

void store(ProfileRecord& record, const RECT& path, RECT* remembered)
{
    record.path = path;
    if (remembered)
        *remembered = path;
    // Runs last because it reads record.path, and it also needs sampleCount and the distance
    // buffer of the new path in place.
    ComputeDistanceAxis(record);
}

} // namespace

ProfileFault SetProfilePath(ProfileRecord& record, RECT& path, RECT* remembered)
{
    // The work is done on a copy, so a refused path changes neither the caller's rectangle nor the
    // record.
    RECT asked = path;
    int n = 0;
    if (const ProfileFault f = countSamples(record, asked, n); f != ProfileFault::None)
        return f;
    if (record.geometry == ProfileGeometry::FreeForm)
        path = asked;

    // Cursors that coincide or lie outside the new samples go to a tenth from either end: 100
    // samples give 10 and 89, 2 samples give 0 and 1. With n at least 2 the two always differ.
    if (record.cursorX1 == record.cursorX2 || record.cursorX1 >= n || record.cursorX2 >= n || record.cursorX1 < 0
        || record.cursorX2 < 0) {
        record.cursorX1 = n / 10;
        record.cursorX2 = n - n / 10 - 1;
    }
    // With the same count the buffers still fit, and a reference or frozen copy still matches
    // sample for sample, so both stay on. The values are those of the old path until the profile
    // is sampled again.
    if (n == record.sampleCount && !record.values.empty()) {
        store(record, asked, remembered);
        return ProfileFault::None;
    }

    // A new count: the copies no longer match the samples, whether or not
    // the new buffers can be had.
    SetReference(record, false);
    SetFreeze(record, false);
    const size_t values = size_t(n) * size_t(record.channels);
    // Six local buffers first, then the exchange: if one allocation fails, the record keeps its
    // old count, path and samples, with the copies switched off. Values and copies hold channels x
    // n, the other three n.
    CoreArray v, d, x, y, r, f;
    if (!v.Allocate(values) || !d.Allocate(size_t(n)) || !x.Allocate(size_t(n)) || !y.Allocate(size_t(n))
        || !r.Allocate(values) || !f.Allocate(values))
        return ProfileFault::NoMemory;
    record.sampleCount = n;
    record.values = std::move(v);
    record.distances = std::move(d);
    record.xPositions = std::move(x);
    record.yPositions = std::move(y);
    record.referenceValues = std::move(r);
    record.frozenValues = std::move(f);
    store(record, asked, remembered);
    return ProfileFault::None;
}

ProfileFault SetFreeFormVertices(ProfileRecord& record, const POINT* points, int count)
{
    if (count > kMaxVertices)
        return ProfileFault::TooManyVertices;
    // Zero vertices are accepted, even with a null pointer, and empty the list; countSamples later
    // refuses fewer than 2. The count and the box are not renewed here, so SetProfilePath has to
    // follow.
    if (count < 0 || (count > 0 && !points))
        return ProfileFault::TooFewVertices;
    record.freeForm.assign(points, points + count);
    record.freeFormState = FreeFormState::Complete;
    return ProfileFault::None;
}

// ---- Reference and freeze ---------------------------------------------------

namespace {

void copyOf(ProfileRecord& record, bool on, const RECT* path, bool& flag, CoreArray& copy, RECT& copyPath,
    ThickType& copyThick, std::vector<POINT>& copyVertices)
{
    // Switching on what is already on does nothing, so an existing copy is not overwritten; to
    // renew it, switch off and on again. Without buffers the flag keeps its state.
    if (on == flag || copy.empty() || record.values.empty())
        return;
    flag = on;
    // Switching off only lowers the flag; the copied samples, path and vertices remain in the
    // record.
    if (!on)
        return;
    std::copy_n(record.values.data(), std::min(copy.size(), record.values.size()), copy.data());
    copyPath = path ? *path : record.path;
    copyThick = record.thickType;
    // With a path given by the caller, the record's vertices may not belong to it, so the earlier
    // copy of the vertices is left alone.
    if (record.geometry == ProfileGeometry::FreeForm && !record.freeForm.empty() && !path)
        copyVertices = record.freeForm;
}

} // namespace

void SetReference(ProfileRecord& record, bool on, const RECT* path)
{
    copyOf(record, on, path, record.referenceOn, record.referenceValues, record.referencePath,
        record.referenceThickType, record.referenceVertices);
}

void SetFreeze(ProfileRecord& record, bool on, const RECT* path)
{
    copyOf(record, on, path, record.freezeOn, record.frozenValues, record.frozenPath, record.frozenThickType,
        record.frozenVertices);
}

} // namespace vtprof
