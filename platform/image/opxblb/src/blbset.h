// The object set as the library keeps it: objects as runs, grouped per
// object in scan order, the counting parameters and the measured values.
#pragma once

#include "opxblb.h"

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace opxblb {

struct Run {
    int32_t y, x0, x1; // image coordinates, inclusive
};

struct Box {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

struct Object {
    uint32_t first = 0, count = 0; // runs[first .. first + count)
    uint32_t flags = 0;
    int64_t area = 0;
    Box box;
};

constexpr int kMeas = OPXBLB_MEAS_COUNT;

// An allocator whose vectors leave new elements of plain types unset, for
// buffers that are written whole afterwards: no zeroing pass, and the pages
// are first touched by the threads that fill them.
template<typename T> struct UnsetAllocator : std::allocator<T> {
    template<typename U> struct rebind {
        using other = UnsetAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template<typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template<typename U, typename... A> void construct(U* p, A&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
constexpr float kFloatMax = 3.4028234663852886e38f;

struct Set {
    // Objects.
    std::vector<Run, UnsetAllocator<Run>> runs;
    std::vector<Object> objs;

    // Counting parameters.
    bool connect8 = false;
    int border = 0;
    int64_t minSize = 1;
    int rangeCount = 1;
    double ranges[6] = {128, 255, 128, 255, 128, 255};
    int rangeNumber = 0;

    // The counted area: its rectangle in image coordinates and covered pixels.
    Box areaBox;
    int64_t areaPixels = 0;

    // Measurement choice and filter.
    std::array<uint8_t, kMeas> enabled {};
    std::array<std::array<float, 2>, kMeas> filter {};

    // Measured values: objs.size() x kMeas, valid when `measuredMask` names them.
    std::vector<double, UnsetAllocator<double>> values;
    std::array<uint8_t, kMeas> measuredMask {};
    bool measured = false;
    bool withImage = false;
    CORIMG image = -1;
    double typicalSize = 0;

    Set();
    void clearMeasurements();
    // Rebuilds the objects from per-object run lists (each in scan order).
    void setObjects(std::vector<std::vector<Run>>&& pieces, const std::vector<uint32_t>& flags);
    std::vector<Run> objectRuns(size_t i) const
    {
        const Object& o = objs[i];
        return {runs.begin() + o.first, runs.begin() + o.first + o.count};
    }
};

// The set behind a handle, or null.  Handles stay valid until freed.
Set* findSet(OpxBlbSet handle);

// Box and area of runs.
void describe(Object& o, const Run* runs, size_t n);

// Counting (label.cpp).
int countArea(Set& s, CORAREA area);

// Measuring (measure.cpp): values of the ids in `want` for every object;
// image may be -1 (geometry only).  Returns 0 or a negative code.
int measureSet(Set& s, CORIMG image, const uint8_t* want, const OPXBLB_PROGRESS* progress);

// Outline of object i (pixel centres) and its equivalent ellipse.
std::vector<POINT> outlineOf(const Set& s, size_t i);
std::vector<POINT> ellipseOf(const Set& s, size_t i, int points);

// Boundary pixels of object i as runs.
std::vector<Run> boundaryRuns(const Set& s, size_t i);

} // namespace opxblb
