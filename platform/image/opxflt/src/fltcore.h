// What every filter of the library shares: the area described once, its
// channels copied out as planes of samples and written back where the area's
// shape covers them, the edge rule, the row bands over the thread pool and
// the progress record.
#pragma once

#include "opxflt.h"
#include "vtimg/areaview.h"
#include "vtimg/status.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>
#include <type_traits>
#include <vector>

namespace opxflt {

using vtimg::AreaView;

// The small helpers the row kernels call.  Kernel files compile them for a
// wider instruction set; forced inline, no out-of-line copy of theirs can
// stand in for the baseline's (an unoptimised build would otherwise emit
// one, and the linker keep either).
#define OPXFLT_INLINE __attribute__((always_inline)) inline

OPXFLT_INLINE int clampIndex(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Large blocks for planes, kept for the next call: a filter of several
// passes (and the next filter) reuses them instead of asking the system for
// fresh pages, which it would fault in and clear.
void* takeBlock(size_t bytes);
// (Called by allocators only, which must not throw.)
void giveBlock(void* block, size_t bytes) noexcept;

// An allocator over those blocks that leaves samples uninitialised (every
// plane is written whole before it is read).  A kernel file gives it a
// `Tag` of its own, so that the vector code it compiles for its set keeps
// internal linkage.
template<typename T, typename Tag = void> struct PlaneAllocator {
    using value_type = T;
    PlaneAllocator() = default;
    template<typename U> PlaneAllocator(const PlaneAllocator<U, Tag>&) noexcept { }
    T* allocate(size_t n) { return static_cast<T*>(takeBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { giveBlock(p, n * sizeof(T)); }
    template<typename U, typename... A> void construct(U* p, A&&... a)
    {
        if constexpr (sizeof...(A) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    bool operator==(const PlaneAllocator&) const { return true; }
    bool operator!=(const PlaneAllocator&) const { return false; }
};

// One channel of an area: width x height samples.  An owned plane packs
// its rows; a view reads and writes the rows of an image in place (stride
// samples apart).  Copies are always owned.  A view with a target reads
// the image's rows as they were, which are no longer the image's: a filter
// writes its result into outputFor(plane), the image's rows now, and never
// works such a view in place.
template<typename T> struct Plane {
    int width = 0;
    int height = 0;
    std::vector<T, PlaneAllocator<T>> data;
    T* base = nullptr;
    ptrdiff_t stride = 0;
    T* target = nullptr;
    ptrdiff_t targetStride = 0;
    Plane() = default;
    Plane(int w, int h)
        : width(w)
        , height(h)
        , data(size_t(w) * size_t(h))
        , base(data.data())
        , stride(w)
    {
    }
    static Plane view(T* first, ptrdiff_t stride, int w, int h)
    {
        Plane p;
        p.width = w;
        p.height = h;
        p.base = first;
        p.stride = stride;
        return p;
    }
    Plane(const Plane& o)
        : Plane(o.width, o.height)
    {
        for (int y = 0; y < height; ++y)
            std::copy(o.row(y), o.row(y) + width, row(y));
    }
    Plane& operator=(const Plane& o)
    {
        if (this != &o)
            *this = Plane(o);
        return *this;
    }
    // A moved vector keeps its buffer, so base stays valid.
    Plane(Plane&&) noexcept = default;
    Plane& operator=(Plane&&) noexcept = default;
    bool isView() const { return data.empty() && base; }
    // A view the filter may overwrite in place.
    bool inPlaceView() const { return isView() && !target; }
    OPXFLT_INLINE T* row(int y) { return base + ptrdiff_t(y) * stride; }
    OPXFLT_INLINE const T* row(int y) const { return base + ptrdiff_t(y) * stride; }
    // The edge rule: rows and columns outside repeat the nearest one.
    OPXFLT_INLINE const T* clampedRow(int y) const { return row(clampIndex(y, 0, height - 1)); }
    OPXFLT_INLINE T at(int x, int y) const { return row(clampIndex(y, 0, height - 1))[clampIndex(x, 0, width - 1)]; }
};

// The plane a filter writes its result into: the target rows of a view
// that has them, else a new owned plane.
template<typename T> Plane<T> outputFor(const Plane<T>& p)
{
    if (p.target)
        return Plane<T>::view(p.target, p.targetStride, p.width, p.height);
    return Plane<T>(p.width, p.height);
}

// The plane widened by `left` and `right` columns that repeat its edges.
template<typename T> Plane<T> widen(const Plane<T>& p, int left, int right)
{
    Plane<T> w(p.width + left + right, p.height);
    for (int y = 0; y < p.height; ++y) {
        const T* s = p.row(y);
        T* d = w.row(y);
        std::fill(d, d + left, s[0]);
        std::copy(s, s + p.width, d + left);
        std::fill(d + left + p.width, d + w.width, s[p.width - 1]);
    }
    return w;
}

// What a filter knows of the samples it works on.
struct Range {
    double top = 255; // the largest value (floating point: the area's largest)
    double low = 0;   // the smallest (floating point: the area's smallest)
    bool isFloat = false;
    bool bilevel = false;
    // A threshold percent as a sample level.
    double level(double percent) const { return low + (top - low) * percent / 100.0; }
};

// Loads channel `channel` of the area into `plane` (bilevel: 0 or 255).
// With `mayView` a one-channel area without a shape becomes a view of its
// rows (the filter then must not write into its input plane).
template<typename T> vtimg::Status loadPlane(const AreaView& v, int channel, Plane<T>& plane, bool mayView = false);
// Writes the plane back where the area's shape covers it.
template<typename T> vtimg::Status storePlane(const AreaView& v, int channel, const Plane<T>& plane);

// The progress record of a call.  Steps are reported from the calling
// thread only, between bands of rows.
class Progress {
public:
    explicit Progress(void* record);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // Declares the whole amount of work (rows summed over passes).
    void begin(long total);
    // Work done so far; false when the user cancelled.
    bool step(long done);
    bool cancelled() const { return m_cancelled; }
    // Whether a step can cancel (a callback was given).
    bool canCancel() const { return m_callback != nullptr; }

private:
    OPXPROGRESSPROC m_callback = nullptr;
    const char* m_text = nullptr;
    bool m_begun = false;
    bool m_cancelled = false;
    long m_total = 0;
    long m_divisor = 1;
};

// Runs fn(y0, y1) over bands of rows [0, rows) on the image libraries'
// shared pool (vtimg/threadpool.h); between bands the calling thread reports
// `base + rows done` to the progress.  False when cancelled.  fn must only
// write the rows of its band.  `bandHeight` 0: a height from the row count.
bool forRows(int rows, Progress* progress, long base, const std::function<void(int, int)>& fn, int bandHeight = 0);
// Runs fn(i) for i in [0, n) on the shared pool and waits.
void parallelFor(int n, const std::function<void(int)>& fn);

// Runs a 3-row neighbourhood pass in place on a view of an image's rows:
// row(above, here, below, out, width) makes one output row from the
// original rows around it.  Only where nothing can cancel (a cancel must
// leave the area as it was).  The rows at the edges of the bands are copied
// before any band writes, and each band keeps the original of the row it
// just overwrote, so every output row sees original rows only.
template<typename T, typename RowFn> void inPlace3(Plane<T>& p, RowFn&& row)
{
    const int h = p.height, w = p.width;
    const int band = std::max(8, std::min(64, h / 64));
    const int bands = (h + band - 1) / band;
    std::vector<T> above(size_t(bands) * size_t(w)), below(size_t(bands) * size_t(w));
    parallelFor(bands, [&](int b) {
        const int y0 = b * band, y1 = std::min(h, y0 + band);
        std::copy(p.clampedRow(y0 - 1), p.clampedRow(y0 - 1) + w, above.begin() + long(b) * w);
        std::copy(p.clampedRow(y1), p.clampedRow(y1) + w, below.begin() + long(b) * w);
    });
    parallelFor(bands, [&](int b) {
        const int y0 = b * band, y1 = std::min(h, y0 + band);
        std::vector<T> prev(above.begin() + long(b) * w, above.begin() + long(b + 1) * w);
        std::vector<T> cur(static_cast<size_t>(w)), out(static_cast<size_t>(w));
        for (int y = y0; y < y1; ++y) {
            std::copy(p.row(y), p.row(y) + w, cur.begin());
            const T* next = y + 1 < y1 ? p.row(y + 1) : (y + 1 < h ? &below[size_t(b) * size_t(w)] : cur.data());
            row(prev.data(), cur.data(), next, out.data(), w);
            std::copy(out.begin(), out.end(), p.row(y));
            std::swap(prev, cur);
        }
    });
}

// The sample type a pixel type's channel is worked in.
template<int Type>
using SampleOf = std::conditional_t<Type == IMC_FLOAT, float,
    std::conditional_t<(Type == IMC_GRAY12 || Type == IMC_GRAY16 || Type == IMC_RGB36 || Type == IMC_RGB48), uint16_t,
        uint8_t>>;

Range rangeOf(int type);
// Floating point: the span of the plane's values.
void spanOf(const Plane<float>& p, Range& r);

// While it lives, the writes to an area are announced to the image core
// (CorImgAreaWillWrite before each row is written).
class AnnouncedWrites {
public:
    explicit AnnouncedWrites(CORAREA area)
        : m_area(area)
    {
        if (m_area)
            CorImgAreaAnnounceWrites(m_area, 1);
    }
    ~AnnouncedWrites()
    {
        if (m_area)
            CorImgAreaAnnounceWrites(m_area, 0);
    }
    AnnouncedWrites(const AnnouncedWrites&) = delete;
    AnnouncedWrites& operator=(const AnnouncedWrites&) = delete;

private:
    CORAREA m_area;
};

// A frame renewed for a writer (CorImgAreaRenew): given back to the frame
// as it was unless the writer is done.
class Renewal {
public:
    Renewal() = default;
    Renewal(const Renewal&) = delete;
    Renewal& operator=(const Renewal&) = delete;
    ~Renewal()
    {
        if (m_area)
            CorImgAreaRenewEnd(m_area, 1);
    }
    bool begin(CORAREA area)
    {
        if (CorImgAreaRenew(area) == 1)
            m_area = area;
        return m_area != nullptr;
    }
    bool on() const { return m_area != nullptr; }
    void done()
    {
        if (m_area)
            CorImgAreaRenewEnd(m_area, 0);
        m_area = nullptr;
    }

private:
    CORAREA m_area = nullptr;
};

// Calls f(plane, range) for every channel of the area: the plane is loaded,
// f changes it (returns 0 or a code), and it is written back.  With a
// cancel or a failure nothing more is written.  `f` is generic over the
// plane's sample type.
template<typename F> int forEachChannel(CORAREA area, bool write, F&& f, bool mayView = false)
{
    AreaView v;
    if (!area)
        return COR_ERR_BAD_PARAMETER;
    // The rows written are announced to the image core (which keeps them
    // for an undo state first): a view worked in place as a whole before f,
    // a loaded plane row by row as it is stored.  A one-channel view of a
    // whole frame has its frame renewed where an undo state waits for all
    // of it: the state keeps the rows as they were, which the view reads,
    // and the result goes to the frame's new rows, without a copy.
    AnnouncedWrites announced(write ? area : nullptr);
    Renewal renewal;
    if (vtimg::Status s = vtimg::describeArea(area, v); !s)
        return s.code();
    if (write && !v.writable())
        return COR_ERR_BAD_OPERATION;
    const int channels = vtimg::channelsOf(v.type);
    auto run = [&](auto sampleTag) -> int {
        using T = decltype(sampleTag);
        Range r = rangeOf(v.type);
        // Colour channels are loaded together first, so a cancel or failure
        // in a later channel leaves the area unchanged.
        std::vector<Plane<T>> planes(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            if (vtimg::Status s = loadPlane(v, c, planes[size_t(c)], mayView && write); !s)
                return s.code();
        }
        if (write && channels == 1 && planes[0].isView() && renewal.begin(area)) {
            if (vtimg::Status s = vtimg::describeArea(area, v); !s)
                return s.code();
            planes[0].target = v.row<T>(0);
            planes[0].targetStride = planes[0].stride;
        }
        if (write && !renewal.on())
            for (const Plane<T>& p : planes)
                if (p.isView()) {
                    CorImgAreaWillWrite(area, 0, v.height - 1);
                    break;
                }
        for (int c = 0; c < channels; ++c) {
            if constexpr (std::is_same_v<T, float>)
                spanOf(planes[size_t(c)], r);
            const int rc = f(planes[size_t(c)], r, c);
            if (rc != 0)
                return rc;
        }
        if (write) {
            for (int c = 0; c < channels; ++c) {
                if (vtimg::Status s = storePlane(v, c, planes[size_t(c)]); !s)
                    return s.code();
            }
        }
        renewal.done();
        return 0;
    };
    switch (v.type) {
    case IMC_BILEVEL:
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_RGB:
        return run(uint8_t {});
    case IMC_GRAY12:
    case IMC_GRAY16:
    case IMC_RGB36:
    case IMC_RGB48:
        return run(uint16_t {});
    case IMC_FLOAT:
        return run(float {});
    default:
        return COR_ERR_BAD_TYPE;
    }
}

// forEachChannel for a filter that changes every channel in place (a view
// where it may be one), with the progress of `progressRecord` begun on each
// plane's rows: filter(plane, range, progress) changes one, false when the
// user cancelled.
template<typename F> int filterChannels(CORAREA area, void* progressRecord, F&& filter)
{
    Progress progress(progressRecord);
    return forEachChannel(
        area, true,
        [&](auto& plane, const Range& r, int) {
            progress.begin(long(plane.height));
            return filter(plane, r, progress) ? 0 : COR_ERR_CANCELLED;
        },
        true);
}

// Rounds and keeps a value within [0, top] for integer samples.
// A floating-point sample that holds no value.
template<typename T> inline bool isNaN(T v)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isnan(v);
    else
        return (void)v, false;
}

template<typename T> inline T toSample(double v, double top)
{
    if constexpr (std::is_floating_point_v<T>) {
        (void)top;
        return T(v);
    } else {
        v = std::floor(v + 0.5);
        return T(v < 0 ? 0 : (v > top ? top : v));
    }
}

// A binary map of the objects of a plane: 1 at or above the level.
template<typename T> std::vector<uint8_t> objectsOf(const Plane<T>& p, double level)
{
    std::vector<uint8_t> m(size_t(p.width) * size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
        const T* r = p.row(y);
        for (int x = 0; x < p.width; ++x)
            m[size_t(y) * size_t(p.width) + size_t(x)] = double(r[x]) >= level ? 1 : 0;
    }
    return m;
}

// Creates a new image of the area's size and type `type` and fills channel
// planes from fn(channel, plane).  Returns the image or a code.
CORIMG newImageFrom(int width, int height, int type, const std::function<void(int, void*, int)>& writeRow);

} // namespace opxflt
