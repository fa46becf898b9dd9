// The exported entries: argument checks, then the set's own operations.
#include "blbset.h"

#include <vtimg/exportguard.h>
#include <vtimg/threadpool.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

using namespace opxblb;

namespace {

// These entries resolve a handle to a set, check the arguments, and read or change the set's
// settings, flags and measurements. The measurements form one table with a row of kMeas values per
// object; ensureMeasured fills it when a value is first asked for, and the readers call it before
// valueOf. OpxBlbParam chooses the enabled measurements and their filter limits, and OpxBlbCompute
// later turns those limits into a flag on each object. Statistics, scans and lists then select
// objects by these flags. An id must pass this range test before it indexes any per-measurement
// array.
bool validId(int id)
{
    return id >= 0 && id < kMeas;
}

// In range means that none of the bits in the out mask is set, so one such bit is enough to
// exclude an object.
bool inRange(uint32_t flags)
{
    return (flags & OPXBLB_FLAG_OUT) == 0;
}

// Makes sure the values of `id` exist (geometry ids are measured on demand
// without an image when the set was not measured with one).
int ensureMeasured(Set& s, int id)
{
    // The size test catches a table that no longer fits the number of objects. id indexes
    // measuredMask directly, so callers must have checked it.
    if (s.measured && s.measuredMask[size_t(id)] && s.values.size() == s.objs.size() * kMeas)
        return 0;
    uint8_t want[kMeas];
    // The request covers the enabled ids and those measured before as well as the new one, so that
    // measuring again for one id does not lose columns that were already there.
    for (int i = 0; i < kMeas; ++i)
        want[i] = uint8_t(s.enabled[size_t(i)] || s.measuredMask[size_t(i)] || i == id);
    if (s.withImage) {
        const int r = measureSet(s, s.image, want, nullptr);
        // Only a missing image leads on to the measurement without one. Success and any other
        // error are returned as they are.
        if (r != OPXBLB_ERR_NO_IMAGE)
            return r;
        s.withImage = false; // the image is gone: measure the shapes alone
    }
    return measureSet(s, -1, want, nullptr);
}

// Reads row object, column id of the table. It checks nothing, so ensureMeasured must have
// succeeded for this id since the objects last changed.
double valueOf(const Set& s, size_t object, int id)
{
    return s.values[object * kMeas + size_t(id)];
}

// Measurement `id` of the objects a caller lists, into out: an index off
// the set refuses the whole list before anything is measured.
template<typename Index, typename Out> int measureListed(Set& s, int id, const Index* list, LONG count, Out* out)
{
    for (LONG i = 0; i < count; ++i) {
        // Only a signed index type can be negative; for WORD lists the test would always be false
        // and is not compiled in.
        if constexpr (std::is_signed_v<Index>) {
            if (list[i] < 0)
                return OPXBLB_ERR_BAD_ARGUMENT;
        }
        if (size_t(list[i]) >= s.objs.size())
            return OPXBLB_ERR_BAD_ARGUMENT;
    }
    if (int r = ensureMeasured(s, id); r != 0)
        return r;
    // Results follow the order of the list, and an index given twice is measured into both places.
    // An empty list still makes sure the measurement exists and then writes nothing.
    for (LONG i = 0; i < count; ++i)
        out[i] = Out(valueOf(s, size_t(list[i]), id));
    return 0;
}

// A box as a caller receives it: left, top, right, bottom.
void putBox(const Box& b, void* out)
{
    auto* r = static_cast<LONG*>(out);
    r[0] = b.left;
    r[1] = b.top;
    r[2] = b.right;
    r[3] = b.bottom;
}

} // namespace

VT_EXPORT LONG OpxBlbParam(OpxBlbSet set, int code, LONG p1, LONG p2, void* data)
try {
    // This query is answered without a set, so it has to come before the handle lookup, which
    // would refuse handle 0.
    if (set == 0 && code == 20) {
        if (data)
            *static_cast<LONG*>(data) = 100;
        return 100;
    }
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    switch (code) {
    case 0: {
        const LONG n = LONG(s->objs.size());
        // The WORD the caller passes saturates while the return value does not: 70000 objects
        // store 65535 and return 70000.
        if (data)
            *static_cast<WORD*>(data) = WORD(std::min<LONG>(n, 0xFFFF));
        return n;
    }
    case 1:
        // The two forms read data differently. With -1 it holds kMeas WORD switches, one per id;
        // with a positive p1 it holds p1 LONG ids, which replace the previous selection, and ids
        // out of range are skipped.
        if (p1 == -1) {
            if (!data)
                return OPXBLB_ERR_BAD_ARGUMENT;
            const auto* f = static_cast<const WORD*>(data);
            for (int i = 0; i < kMeas; ++i)
                s->enabled[size_t(i)] = f[i] != 0;
        } else if (p1 > 0) {
            if (!data)
                return OPXBLB_ERR_BAD_ARGUMENT;
            s->enabled.fill(0);
            const auto* ids = static_cast<const LONG*>(data);
            for (LONG i = 0; i < p1; ++i)
                if (validId(int(ids[i])))
                    s->enabled[size_t(ids[i])] = 1;
        } else {
            return OPXBLB_ERR_BAD_ARGUMENT;
        }
        // Area stays enabled whatever the caller selected, in both forms above and in code 2.
        s->enabled[OPXBLB_M_AREA] = 1;
        return 0;
    case 2:
        s->enabled.fill(0);
        s->enabled[OPXBLB_M_AREA] = 1;
        return 0;
    case 4: {
        if (!data || p1 < 0 || size_t(p1) >= s->objs.size())
            return OPXBLB_ERR_BAD_ARGUMENT;
        const Box& b = s->objs[size_t(p1)].box;
        putBox(b, data);
        return 0;
    }
    case 5: {
        LONG n = 0;
        auto* out = static_cast<WORD*>(data);
        // Lists the objects that have none of the bits in p2. Indices are written as WORDs, so the
        // search ends at object 65535, and at most 0x4000 = 16384 entries are written. Without a
        // buffer the same limits apply and only the count is returned.
        for (size_t i = 0; i < s->objs.size() && i < 0x10000 && n < 0x4000; ++i)
            if ((s->objs[i].flags & uint32_t(p2)) == 0) {
                if (out)
                    out[n] = WORD(i);
                ++n;
            }
        return n;
    }
    case 9:
        if (!data || !validId(int(p1)))
            return OPXBLB_ERR_BAD_ARGUMENT;
        static_cast<float*>(data)[0] = 0.0f;
        static_cast<float*>(data)[1] = kFloatMax;
        return 0;
    case 11: {
        // Mirrors the two forms of code 1: a full array of switches for -1, otherwise the enabled
        // ids in ascending order. A call with null data returns only the count, which lets the
        // caller size the buffer for a second call.
        if (p1 == -1) {
            if (!data)
                return OPXBLB_ERR_BAD_ARGUMENT;
            auto* f = static_cast<WORD*>(data);
            for (int i = 0; i < kMeas; ++i)
                f[i] = s->enabled[size_t(i)];
            return 0;
        }
        LONG n = 0;
        for (int i = 0; i < kMeas; ++i)
            if (s->enabled[size_t(i)]) {
                if (data)
                    static_cast<LONG*>(data)[n] = i;
                ++n;
            }
        return n;
    }
    case 12:
        s->border = int(p1);
        return 0;
    case 13:
    case 23: {
        if (!data)
            return OPXBLB_ERR_BAD_ARGUMENT;
        const auto* r = static_cast<const double*>(data);
        // Code 13 brings one pair of doubles and code 23 three, so data must hold 2 or 6 values.
        const int n = code == 13 ? 1 : 3;
        for (int i = 0; i < 2 * n; ++i)
            s->ranges[i] = r[i];
        s->rangeCount = n;
        return 0;
    }
    case 14:
        // Zero and negative sizes are raised to 1.
        s->minSize = std::max<LONG>(1, p1);
        return 0;
    case 15: {
        if (!data)
            return OPXBLB_ERR_BAD_ARGUMENT;
        const auto* f = static_cast<const float*>(data);
        // Each filter is a pair of lower and upper limit, for all ids in turn with -1 or for the
        // one id in p1. Storing it does not touch the objects; the limits take effect at the next
        // OpxBlbCompute.
        if (p1 == -1) {
            for (int i = 0; i < kMeas; ++i)
                s->filter[size_t(i)] = {f[2 * i], f[2 * i + 1]};
            return 0;
        }
        if (!validId(int(p1)))
            return OPXBLB_ERR_BAD_ARGUMENT;
        s->filter[size_t(p1)] = {f[0], f[1]};
        return 0;
    }
    case 21:
        s->connect8 = p1 != 0;
        return 0;
    case 26: {
        LONG v = 0;
        // p2 selects the figure: total area of all objects, number of runs, or number of objects
        // in range. The first two include objects that are out of range.
        if (p2 == 1000)
            for (const Object& o : s->objs)
                v += LONG(o.area);
        else if (p2 == 1001)
            v = LONG(s->runs.size());
        else if (p2 == 1002)
            v = LONG(std::count_if(s->objs.begin(), s->objs.end(), [](const Object& o) { return inRange(o.flags); }));
        else
            return OPXBLB_ERR_BAD_ARGUMENT;
        if (data)
            *static_cast<LONG*>(data) = v;
        return v;
    }
    default:
        return OPXBLB_ERR_BAD_ARGUMENT;
    }
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbCount(CORAREA area, OpxBlbSet set, LONG)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    return countArea(*s, area);
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT LONG OpxBlbObjectCount(OpxBlbSet set)
{
    Set* s = findSet(set);
    return s ? LONG(s->objs.size()) : -1;
}

// Measures the enabled ids against the image at once and reports progress if asked. Ids enabled
// afterwards are not covered here; ensureMeasured adds them when they are needed.
VT_EXPORT int OpxBlbAttachImage(OpxBlbSet set, CORIMG image, const OPXBLB_PROGRESS* progress)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    if (image < 0)
        return OPXBLB_ERR_NO_IMAGE;
    uint8_t want[kMeas];
    for (int i = 0; i < kMeas; ++i)
        want[i] = s->enabled[size_t(i)];
    return measureSet(*s, image, want, progress);
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbCompute(OpxBlbSet set)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    // All enabled ids are measured before the filter loop starts, because valueOf reads the table
    // unchecked. An error here returns before any flag has been changed.
    for (int id = 0; id < kMeas; ++id)
        if (s->enabled[size_t(id)])
            if (int r = ensureMeasured(*s, id); r != 0)
                return r;
    for (size_t i = 0; i < s->objs.size(); ++i) {
        bool pass = true;
        for (int id = 0; id < kMeas && pass; ++id) {
            if (!s->enabled[size_t(id)])
                continue;
            const double v = valueOf(*s, i, id);
            const auto& f = s->filter[size_t(id)];
            // Both limits are inclusive, and the first enabled measurement that falls outside its
            // pair ends the check for this object. Filters of ids that are not enabled have no
            // effect.
            if (v < double(f[0]) || v > double(f[1]))
                pass = false;
        }
        uint32_t& fl = s->objs[i].flags;
        // The bit is cleared as well as set, so a later call with wider limits brings objects
        // back. The other flags stay as they are.
        fl = pass ? (fl & ~uint32_t(OPXBLB_FLAG_FILTERED)) : (fl | OPXBLB_FLAG_FILTERED);
    }
    return 0;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbPostCount(OpxBlbSet set)
{
    return findSet(set) ? 0 : OPXBLB_ERR_BAD_SET;
}

VT_EXPORT LONG OpxBlbObjectAttr(OpxBlbSet set, int attribute, LONG object, LONG value, void* out)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    const bool validObject = object >= 0 && size_t(object) < s->objs.size();
    switch (attribute) {
    case 3: {
        if (!out)
            return OPXBLB_ERR_BAD_ARGUMENT;
        // Writes four LONGs per object in set order, so the buffer must hold four times the object
        // count.
        auto* r = static_cast<LONG*>(out);
        for (const Object& o : s->objs) {
            *r++ = o.box.left;
            *r++ = o.box.top;
            *r++ = o.box.right;
            *r++ = o.box.bottom;
        }
        return LONG(s->objs.size());
    }
    case 4: {
        if (!out)
            return OPXBLB_ERR_BAD_ARGUMENT;
        Box b;
        // Object -1 asks for the box around all objects, whatever their flags. An empty set has no
        // such box and gets its own error code.
        if (object == -1) {
            if (s->objs.empty())
                return OPXBLB_ERR_NO_OBJECTS;
            b = s->objs[0].box;
            for (const Object& o : s->objs) {
                b.left = std::min(b.left, o.box.left);
                b.top = std::min(b.top, o.box.top);
                b.right = std::max(b.right, o.box.right);
                b.bottom = std::max(b.bottom, o.box.bottom);
            }
        } else if (validObject) {
            b = s->objs[size_t(object)].box;
        } else {
            return OPXBLB_ERR_BAD_ARGUMENT;
        }
        putBox(b, out);
        return 0;
    }
    case 7:
        if (!validObject)
            return OPXBLB_ERR_BAD_ARGUMENT;
        if (out)
            *static_cast<LONG*>(out) = LONG(s->objs[size_t(object)].flags);
        return LONG(s->objs[size_t(object)].flags);
    case 16:
        if (!validObject)
            return OPXBLB_ERR_BAD_ARGUMENT;
        // Replaces the whole flags word with the low 16 bits of value, including class and
        // out-of-range bits; a caller who wants to change one bit must read the flags first with
        // attribute 7.
        s->objs[size_t(object)].flags = uint32_t(value) & 0xFFFF;
        return 0;
    case 30:
    case 31: {
        // value packs a class in its high word and excluding bits in its low word: 0x00020010
        // means class 2 without bit 0x10. Class 0 accepts every class. Attribute 30 only counts
        // the matches, 31 also lists them.
        const uint32_t cls = uint32_t(value) >> 16, mask = uint32_t(value) & 0xFFFF;
        LONG n = 0;
        auto* list = static_cast<WORD*>(out);
        if (attribute == 31 && !out)
            return OPXBLB_ERR_BAD_ARGUMENT;
        for (size_t i = 0; i < s->objs.size(); ++i) {
            const uint32_t f = s->objs[i].flags;
            if ((f & mask) || (cls && (f & 0xFF) != cls))
                continue;
            if (attribute == 31) {
                // Later indices do not fit in a WORD, so the list ends here, while the count of
                // attribute 30 goes on through the whole set.
                if (i > 0xFFFF)
                    break;
                list[n] = WORD(i);
            }
            ++n;
        }
        return n;
    }
    default:
        return OPXBLB_ERR_BAD_ARGUMENT;
    }
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbMeasure(OpxBlbSet set, int id, LONG object, double* out)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    if (!validId(id) || !out || object < 0 || size_t(object) >= s->objs.size())
        return OPXBLB_ERR_BAD_ARGUMENT;
    if (int r = ensureMeasured(*s, id); r != 0)
        return r;
    *out = valueOf(*s, size_t(object), id);
    return 0;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbGetValues(OpxBlbSet set, int id, const WORD* indices, LONG count, float* out)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    // Null arrays are accepted only with a count of 0, when measureListed does not touch them.
    if (!validId(id) || count < 0 || (count > 0 && (!indices || !out)))
        return OPXBLB_ERR_BAD_ARGUMENT;
    return measureListed(*s, id, indices, count, out);
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbMeasureObjects(OpxBlbSet set, int id, const LONG* objects, LONG count, double* out)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    if (!validId(id) || count < 0 || (count > 0 && (!objects || !out)))
        return OPXBLB_ERR_BAD_ARGUMENT;
    return measureListed(*s, id, objects, count, out);
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbMeasureList(int id, OpxBlbSet set, const WORD* indices, LONG count, float* out)
{
    return OpxBlbGetValues(set, id, indices, count, out);
}

VT_EXPORT LONG OpxBlbGetObjectData(OpxBlbSet set, int code, LONG first, LONG last, LONG* out)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    // first and last are both inclusive, so one object is asked for with first equal to last, and
    // out needs last - first + 1 entries.
    if (!out || first < 0 || last < first || size_t(last) >= s->objs.size() || code < 0 || code > 3)
        return OPXBLB_ERR_BAD_ARGUMENT;
    for (LONG i = first; i <= last; ++i) {
        const Object& o = s->objs[size_t(i)];
        switch (code) {
        case 0:
            out[i - first] = LONG(o.area);
            break;
        case 1:
            out[i - first] = LONG(o.flags);
            break;
        case 2:
            out[i - first] = LONG(o.count);
            break;
        default:
            // Traces the whole outline just to count its points, so this code costs far more than
            // the others. The number is the capacity OpxBlbGetOutline needs to return the outline
            // in full.
            out[i - first] = LONG(outlineOf(*s, size_t(i)).size());
            break;
        }
    }
    return last - first + 1;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT LONG OpxBlbMeasStats(OpxBlbSet set, OPXBLB_STATS* out, int id, int cls)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    if (!out || !validId(id))
        return OPXBLB_ERR_BAD_ARGUMENT;
    // Cleared before measuring, so the caller finds zeros when the measurement fails and also when
    // no object matches the class.
    std::memset(out, 0, sizeof *out);
    if (int r = ensureMeasured(*s, id); r != 0)
        return r;
    double sum = 0, sum2 = 0, mn = 0, mx = 0;
    LONG n = 0;
    for (size_t i = 0; i < s->objs.size(); ++i) {
        const uint32_t f = s->objs[i].flags;
        // Only objects in range count, and a non-zero cls further limits them to that value in the
        // low byte of the flags.
        if (!inRange(f) || (cls && int(f & 0xFF) != cls))
            continue;
        const double v = valueOf(*s, i, id);
        // The first matching object sets both extremes, whatever its value, so the starting zeros
        // never count as data. With equal values the index of the first object is kept.
        if (n == 0 || v < mn) {
            mn = v;
            out->minIndex = LONG(i);
        }
        if (n == 0 || v > mx) {
            mx = v;
            out->maxIndex = LONG(i);
        }
        sum += v;
        sum2 += v * v;
        ++n;
    }
    if (n > 0) {
        const double mean = sum / n;
        out->min = float(mn);
        out->max = float(mx);
        out->range = float(mx - mn);
        out->sum = float(sum);
        out->mean = float(mean);
        // Population deviation from the running sums: 2, 4 and 6 give 56 / 3 - 4 * 4 = 2.67 and a
        // deviation of 1.63. For nearly equal values rounding can push the difference just below
        // 0, where the root would be NaN, so it is held at 0.
        out->stddev = float(std::sqrt(std::max(0.0, sum2 / n - mean * mean)));
    }
    out->count = n;
    return n;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

namespace {

// Copies as many points as fit and returns the number copied, not the number there are; a result
// equal to capacity may therefore be a shortened list.
LONG copyPoints(const std::vector<POINT>& pts, POINT* out, LONG capacity)
{
    if (!out || capacity <= 0)
        return OPXBLB_ERR_BAD_ARGUMENT;
    const LONG n = std::min<LONG>(LONG(pts.size()), capacity);
    std::copy(pts.begin(), pts.begin() + n, out);
    return n;
}

// Copies the points `of` gives for one object of the set.
template<typename F> LONG copyObjectPoints(OpxBlbSet set, LONG object, POINT* out, LONG capacity, F&& of)
{
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    if (object < 0 || size_t(object) >= s->objs.size())
        return OPXBLB_ERR_BAD_ARGUMENT;
    // The index is checked before of is called, since of receives it for direct use. The points
    // are computed before copyPoints looks at the buffer.
    return copyPoints(of(*s, size_t(object)), out, capacity);
}

} // namespace

VT_EXPORT LONG OpxBlbGetOutline(OpxBlbSet set, LONG object, POINT* points, LONG capacity, LONG)
try {
    return copyObjectPoints(set, object, points, capacity, outlineOf);
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT LONG OpxBlbGetOutlineEx(OpxBlbSet set, LONG object, POINT* points, LONG capacity)
{
    return OpxBlbGetOutline(set, object, points, capacity, 0);
}

VT_EXPORT LONG OpxBlbGetEllipse(OpxBlbSet set, LONG object, POINT* points, LONG capacity)
try {
    // The lambda supplies ellipseOf's extra argument, so that it has the two-parameter form
    // copyObjectPoints calls.
    return copyObjectPoints(set, object, points, capacity, [](const Set& s, size_t i) { return ellipseOf(s, i, 64); });
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT LONG OpxBlbScanRuns(
    OpxBlbSet set, OpxBlbRunFn callback, const RECT* clip, LONG selection, LONG boundary, void* user)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    if (!callback)
        return OPXBLB_ERR_BAD_ARGUMENT;
    // The low word selects by state and the high word is a class. Low 0 scans all objects, any
    // other value only those in range, and 2 with a non-zero class only that class: 0x00030002
    // scans the objects in range of class 3.
    const uint32_t low = uint32_t(selection) & 0xFFFF, cls = uint32_t(selection) >> 16;
    LONG n = 0;
    for (size_t i = 0; i < s->objs.size(); ++i) {
        const Object& o = s->objs[i];
        if (low != 0 && !inRange(o.flags))
            continue;
        if (low == 2 && cls && (o.flags & 0xFF) != cls)
            continue;
        // Objects whose box misses the clip are skipped before their runs are copied or their
        // boundary is built. The clip's edges are inclusive.
        if (clip
            && (o.box.right < clip->left || o.box.left > clip->right || o.box.bottom < clip->top
                || o.box.top > clip->bottom))
            continue;
        std::vector<Run> list = boundary ? boundaryRuns(*s, i) : s->objectRuns(i);
        for (const Run& r : list) {
            // The ends are clipped in local copies, so the callback sees only the part inside the
            // clip, and runs wholly outside are not counted.
            int x0 = r.x0, x1 = r.x1;
            if (clip) {
                if (r.y < clip->top || r.y > clip->bottom)
                    continue;
                x0 = std::max<int>(x0, clip->left);
                x1 = std::min<int>(x1, clip->right);
                if (x0 > x1)
                    continue;
            }
            ++n;
            // A zero from the callback ends the scan at once. The run it was given is already in
            // the count.
            if (!callback(x0, x1, r.y, user))
                return n;
        }
    }
    return n;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT LONG OpxBlbHitTest(OpxBlbSet set, LONG x, LONG y)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    // Searches in set order and returns the first object with a run over the point, so overlapping
    // objects resolve to the lowest index. The box test spares most objects the walk through their
    // runs. A point inside a hole lies on no run and does not hit.
    for (size_t i = 0; i < s->objs.size(); ++i) {
        const Object& o = s->objs[i];
        if (x < o.box.left || x > o.box.right || y < o.box.top || y > o.box.bottom)
            continue;
        for (uint32_t k = 0; k < o.count; ++k) {
            const Run& r = s->runs[o.first + k];
            if (r.y == y && r.x0 <= x && x <= r.x1)
                return LONG(i);
        }
    }
    return -1;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT LONG OpxBlbObjectAtPoint(OpxBlbSet set, LONG x, LONG y)
{
    return OpxBlbHitTest(set, x, y);
}

VT_EXPORT int OpxBlbSetRangeNumber(OpxBlbSet set, LONG range)
{
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    s->rangeNumber = int(range);
    // This measurement is the range number itself, so a column already in the table is rewritten
    // here; ensureMeasured would otherwise take the old number as current.
    if (s->measured && s->measuredMask[OPXBLB_M_SRANGE])
        for (size_t i = 0; i < s->objs.size(); ++i)
            s->values[i * kMeas + OPXBLB_M_SRANGE] = double(range);
    return 0;
}

VT_EXPORT int OpxBlbSetStat(OpxBlbSet set, int code, LONG p, void* out)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    switch (code) {
    case 0:
        return s->measured ? 0 : OPXBLB_ERR_NO_OBJECTS;
    case 7: {
        if (p < 0 || size_t(p) >= s->objs.size() || !out)
            return OPXBLB_ERR_BAD_ARGUMENT;
        // Measures the direction on demand, so code 7 works even while code 0 still reports that
        // the set has not been measured.
        return OpxBlbMeasure(set, OPXBLB_M_DIRECTION, p, static_cast<double*>(out));
    }
    case 10:
        return s->objs.empty() ? OPXBLB_ERR_NO_OBJECTS : 0;
    default:
        return OPXBLB_ERR_BAD_ARGUMENT;
    }
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT double OpxBlbConvertValue(int id, OPXCAL calibration, double value, int direction)
try {
    // Without a calibration, with an unknown id, or when a pixel size can't be read, the value
    // comes back unconverted, with no error to tell the caller.
    if (!calibration || !validId(id))
        return value;
    double sx = 1, sy = 1, x0 = 0, y0 = 0;
    if (OpxCalSpatialAttr(calibration, OPXCAL_SP_PIXEL_SIZE, 0, 0, &sx) != 0
        || OpxCalSpatialAttr(calibration, OPXCAL_SP_PIXEL_SIZE, 1, 0, &sy) != 0)
        return value;
    // The results are not checked: an origin that can't be read leaves the 0 set above.
    OpxCalSpatialAttr(calibration, OPXCAL_SP_ORIGIN, 0, 0, &x0);
    OpxCalSpatialAttr(calibration, OPXCAL_SP_ORIGIN, 1, 0, &y0);
    // A non-zero direction converts from pixels to calibrated units, zero converts back. Each pair
    // of formulas below is its own inverse: with sx 0.5 and x0 10, a centre at 30 becomes (30 -
    // 10) * 0.5 = 10, and 10 / 0.5 + 10 gives 30 again.
    const bool to = direction != 0;
    switch (id) {
    case OPXBLB_M_AREA:
    case OPXBLB_M_HOLEAREA:
    case OPXBLB_M_AREAPOLY:
        // Areas scale with both pixel sizes and ignore the origin: at 0.5 by 0.5, 40 pixels become
        // 10 square units.
        return to ? value * sx * sy : value / (sx * sy);
    case OPXBLB_M_CENTRX:
    case OPXBLB_M_CMASSX:
        return to ? (value - x0) * sx : value / sx + x0;
    case OPXBLB_M_CENTRY:
    case OPXBLB_M_CMASSY:
        return to ? (value - y0) * sy : value / sy + y0;
    case OPXBLB_M_BOXY:
        return to ? value * sy : value / sy;
    case OPXBLB_M_MAJORAX:
    case OPXBLB_M_MINORAX:
    case OPXBLB_M_MAXFERRET:
    case OPXBLB_M_MINFERRET:
    case OPXBLB_M_MEANFERRET:
    case OPXBLB_M_MAXRADIUS:
    case OPXBLB_M_MINRADIUS:
    case OPXBLB_M_PERIMETER:
    case OPXBLB_M_LENGTH:
    case OPXBLB_M_WIDTH:
    case OPXBLB_M_PERIMETER2:
    case OPXBLB_M_PCONVEX:
    case OPXBLB_M_PELLIPSE:
    case OPXBLB_M_BOXX:
    case OPXBLB_M_MINCALIP:
    case OPXBLB_M_MAXCALIP:
    case OPXBLB_M_MEANCALIP:
    case OPXBLB_M_BRANCHLEN:
    case OPXBLB_M_PERIMETER3:
        // These lengths use the x pixel size alone, whatever their direction in the image; only
        // the box height above uses the y size.
        return to ? value * sx : value / sx;
    default:
        return value;
    }
}
VT_EXPORT_GUARD(value)

// Counting and measuring run on the pool the image libraries share, so the
// count is the pool's.
VT_EXPORT void OpxBlbSetThreads(int threads)
{
    vtimg::setPoolThreads(threads);
}
