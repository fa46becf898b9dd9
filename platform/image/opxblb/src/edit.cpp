// Operations that change a set's objects, and the ones that read an area
// or build an image: each object is edited on its local mask and the set is
// rebuilt from the new run lists.
#include "blbset.h"
#include "geometry.h"

#include <vtimg/areaview.h>
#include <vtimg/exportguard.h>
#include <vtimg/pixeltraits.h>
#include <vtimg/threadpool.h>
#include <vtimg/watershed.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

using namespace opxblb;

namespace {

// Each editing entry finds its set by handle, turns the objects into new run lists, and passes the
// complete lists to setObjects with one flags word per piece. The old objects and runs are read
// until that last call, so an edit that stops earlier leaves them as they were. Fill, smooth and
// auto split send their per-object work through editEach, which may spread it over the pool; the
// other edits loop directly. The remaining entries keep the objects: they draw them into a new
// image, take a threshold from an area, estimate clusters, which rewrites class bits in the flags,
// or count objects per site.
std::vector<uint32_t> flagsOf(const Set& s)
{
    std::vector<uint32_t> f;
    for (const Object& o : s.objs)
        f.push_back(o.flags);
    return f;
}

// One erosion step: a pixel stays only if its four neighbours, or all eight, are set. Neighbours
// are read from a copy, since testing the mask being written would let one call eat inwards by
// more than one pixel. The outermost frame of the mask is skipped so that no neighbour index
// leaves the array; a pixel set there keeps its value.
void erode(std::vector<uint8_t>& m, int W, int H, bool eight)
{
    std::vector<uint8_t> src = m;
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            const size_t i = size_t(y) * size_t(W) + size_t(x);
            if (!src[i])
                continue;
            bool keep = src[i - 1] && src[i + 1] && src[i - size_t(W)] && src[i + size_t(W)];
            if (eight)
                keep = keep && src[i - size_t(W) - 1] && src[i - size_t(W) + 1] && src[i + size_t(W) - 1]
                    && src[i + size_t(W) + 1];
            m[i] = keep;
        }
}

// One growth step: an unset pixel turns on if a neighbour was set before the call and limit allows
// it. With the original mask as limit the result never covers a pixel the object did not have. As
// in erode, reading from a copy holds the growth to one pixel per call.
void dilateWithin(std::vector<uint8_t>& m, const std::vector<uint8_t>& limit, int W, int H, bool eight)
{
    std::vector<uint8_t> src = m;
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            const size_t i = size_t(y) * size_t(W) + size_t(x);
            if (src[i] || !limit[i])
                continue;
            bool on = src[i - 1] || src[i + 1] || src[i - size_t(W)] || src[i + size_t(W)];
            if (eight)
                on = on || src[i - size_t(W) - 1] || src[i - size_t(W) + 1] || src[i + size_t(W) - 1]
                    || src[i + size_t(W) + 1];
            m[i] = on;
        }
}

// Pixels whose centres lie inside the convex hull of the object's pixel squares.
std::vector<Run> hullRuns(const Set& s, size_t i)
{
    const Object& o = s.objs[i];
    std::vector<PointD> pts, hull;
    for (uint32_t k = 0; k < o.count; ++k) {
        const Run& r = s.runs[o.first + k];
        // All four corners of the run's pixel squares go in, not the centres, so even a single
        // pixel has a hull with area. The corners lie at half coordinates while the rows tested
        // below are whole numbers, so a row never passes exactly through a hull corner.
        pts.push_back({r.x0 - 0.5, r.y - 0.5});
        pts.push_back({r.x0 - 0.5, r.y + 0.5});
        pts.push_back({r.x1 + 0.5, r.y - 0.5});
        pts.push_back({r.x1 + 0.5, r.y + 0.5});
    }
    convexHull(pts, hull);
    std::vector<Run> out;
    for (int y = o.box.top; y <= o.box.bottom; ++y) {
        double lo = 1e300, hi = -1e300;
        for (size_t k = 0; k < hull.size(); ++k) {
            const PointD& a = hull[k];
            const PointD& b = hull[(k + 1) % hull.size()];
            // Both ends of the edge lie on the same side of the row, so the edge does not cross
            // it. The edges that do cross widen lo..hi, which gives the hull's extent on this row.
            if ((a.y - y) * (b.y - y) > 0)
                continue;
            if (a.y == b.y) {
                lo = std::min({lo, a.x, b.x});
                hi = std::max({hi, a.x, b.x});
                continue;
            }
            const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (lo > hi)
            continue;
        // Rounds inwards to the pixel centres inside the hull; the 1e-9 keeps a centre that lies
        // on an edge despite rounding error. For an L with row 0 at x 0..4 and rows 1 and 2 at x 0
        // only, the slanted edge runs from (4.5, 0.5) to (0.5, 2.5) and crosses row 1 at 3.5, so
        // row 1 becomes 0..3.
        const int x0 = int(std::ceil(lo - 1e-9)), x1 = int(std::floor(hi + 1e-9));
        if (x0 <= x1)
            out.push_back(Run {y, x0, x1});
    }
    return out;
}

// Splits one object's mask where its Euclidean distance map has two
// regional maxima (vtimg/watershed.h): every maximum floods a basin, and
// a pixel that touches a pixel of another basin with a lower label becomes
// a dam (left out).  Basins grow and dams cut with the set's connectivity,
// so no piece of an 8-connected set touches another even diagonally, and
// an 8-connected line, one plateau of distance 1, stays one piece.  The
// plateaus of the maxima are 8-connected whatever the set's connectivity:
// the ridge between the centres of two discs that touch on a slant is a
// diagonal staircase of equal distances, one maximum, not one for each
// step.
std::vector<std::vector<Run>> splitObject(const LocalMask& L, bool eight)
{
    const int W = L.W, H = L.H;
    const std::vector<uint32_t> d = vtimg::squaredDistance(L.m.data(), W, H);
    std::vector<int32_t> basin;
    // With fewer than two maxima there is nothing to separate, so the mask goes back whole as one
    // piece. Otherwise basin now holds the seed labels, which the flood below extends in place;
    // the two calls can't change order.
    if (vtimg::seedLabels(d, L.m.data(), W, H, true, 0, basin) < 2)
        return {runsOf(L.m, W, H, L.ox, L.oy)};
    vtimg::floodFromSeeds(d, L.m.data(), W, H, eight, basin);
    // Only after the dams are taken out are the basins apart, so the pieces are collected from
    // that mask, with the same connectivity that placed the dams.
    return piecesOf(vtimg::withoutDams(basin, W, H, eight, 1), W, H, L.ox, L.oy, eight);
}

// The pixels of a polyline, each step 4-connected so that the line
// separates 8-connected objects too.
std::vector<POINT> rasterLine(const POINT* pts, LONG count)
{
    std::vector<POINT> out;
    // The second half of the condition lets a single point through: b is then equal to a, the
    // inner loop does not run, and the result is that one pixel. With more points, each inner
    // vertex is added twice, as the end of one segment and the start of the next.
    for (LONG k = 0; k + 1 < count || (count == 1 && k == 0); ++k) {
        POINT a = pts[k];
        const POINT b = count == 1 ? a : pts[k + 1];
        const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        out.push_back(a);
        while (a.x != b.x || a.y != b.y) {
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                a.x += sx;
            } else {
                err += dx;
                a.y += sy;
            }
            out.push_back(a);
        }
    }
    return out;
}

// Picks the level that maximises the between-class variance; the result is the last level of the
// lower class. hist needs 256 entries and total must be their sum. With 10 pixels at 50 and 10 at
// 200, level 50 scores 10 * 10 * 150 * 150 = 2250000, levels 51 to 199 only equal it, and the
// answer is 50.
template<typename T> int otsu(const T& hist, double total)
{
    double sumAll = 0;
    for (int i = 0; i < 256; ++i)
        sumAll += i * hist[i];
    double wB = 0, sumB = 0, best = -1;
    int t = 0;
    for (int i = 0; i < 256; ++i) {
        wB += hist[i];
        // No pixel has been met yet, so the lower class has no mean and dividing by wB would fail.
        if (wB == 0)
            continue;
        const double wF = total - wB;
        // The upper class is empty from here on. When all pixels share one level this happens
        // before any candidate is scored, and the result stays 0.
        if (wF == 0)
            break;
        sumB += i * hist[i];
        const double mB = sumB / wB, mF = (sumAll - sumB) / wF;
        const double between = wB * wF * (mB - mF) * (mB - mF);
        // The strict comparison keeps the lowest of several equally good levels. Starting best at
        // -1 lets the first candidate in even when its score is 0.
        if (between > best) {
            best = between;
            t = i;
        }
    }
    return t;
}

// Runs f(i, pieces, flags) for every object in bands of objects over the
// pool; f appends the object's new pieces and their flags.  The pieces are
// gathered in object order, so the result is the same on any number of
// threads.  False when cancelled.
template<typename F>
bool editEach(
    const Set& s, F&& f, vtimg::BandPoll* poll, std::vector<std::vector<Run>>& pieces, std::vector<uint32_t>& flags)
{
    // Each band appends only to its own slot of outPieces and outFlags, so the threads need no
    // lock. f may run for several objects at once and therefore must only read the set. It also
    // has to add exactly one flags word per piece, because the two lists are joined separately and
    // correspond by position alone.
    const int n = int(s.objs.size());
    const int chunk = 64;
    const int bands = vtimg::bandCount(n, chunk);
    std::vector<std::vector<std::vector<Run>>> outPieces(static_cast<size_t>(bands));
    std::vector<std::vector<uint32_t>> outFlags(static_cast<size_t>(bands));
    const bool done = vtimg::forEachBand(
        n, chunk,
        [&](int b, int i0, int i1) {
            for (int i = i0; i < i1; ++i)
                f(size_t(i), outPieces[size_t(b)], outFlags[size_t(b)]);
        },
        poll);
    // The band results are dropped here, so the caller's pieces and flags are still as they were
    // passed in.
    if (!done)
        return false;
    for (int b = 0; b < bands; ++b) {
        for (auto& p : outPieces[size_t(b)])
            pieces.push_back(std::move(p));
        flags.insert(flags.end(), outFlags[size_t(b)].begin(), outFlags[size_t(b)].end());
    }
    return true;
}

// Replaces every object of the set by the pieces f makes of it, as
// editEach does, without progress or cancelling.
template<typename F> void editObjects(Set& s, F&& f)
{
    // The new lists are complete before setObjects is called: f reads the set's objects and runs
    // through its captures, so replacing them object by object would pull the data from under it.
    std::vector<std::vector<Run>> pieces;
    std::vector<uint32_t> flags;
    editEach(s, std::forward<F>(f), nullptr, pieces, flags);
    s.setObjects(std::move(pieces), flags);
}

} // namespace

VT_EXPORT int OpxBlbFillHoles(OpxBlbSet set)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    editObjects(*s, [&](size_t i, std::vector<std::vector<Run>>& out, std::vector<uint32_t>& fl) {
        LocalMask L;
        std::vector<uint8_t> filled, work;
        L.build(s->objs[i], s->runs.data() + s->objs[i].first, s->objs[i].count);
        // The set's own connectivity goes in, since it decides whether a gap that is open only
        // diagonally still counts as a hole. The filled mask gives one piece per object, so the
        // number of pieces and flags does not change.
        fillHolesLocal(L, s->connect8, filled, work, nullptr, nullptr);
        out.push_back(runsOf(filled, L.W, L.H, L.ox, L.oy));
        fl.push_back(s->objs[i].flags);
    });
    return 0;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbSmooth(OpxBlbSet set, LONG amount)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    editObjects(*s, [&](size_t i, std::vector<std::vector<Run>>& out, std::vector<uint32_t>& fl) {
        fl.push_back(s->objs[i].flags);
        // A negative amount replaces the object by its convex hull, whatever the size of the
        // number. Zero runs neither loop below and gives the object's own pixels back.
        if (amount < 0) {
            out.push_back(hullRuns(*s, i));
            return;
        }
        LocalMask L;
        L.build(s->objs[i], s->runs.data() + s->objs[i].first, s->objs[i].count);
        std::vector<uint8_t> m = L.m;
        // All erosions come before all growth steps, which makes this an opening with a square of
        // side 2 * amount + 1. With amount 1, a spur one pixel wide vanishes while a 5 by 5 block
        // shrinks to 3 by 3 and grows back to full size. An object that nowhere holds such a
        // square erodes to nothing.
        for (LONG k = 0; k < amount; ++k)
            erode(m, L.W, L.H, true);
        for (LONG k = 0; k < amount; ++k)
            dilateWithin(m, L.m, L.W, L.H, true);
        // The result is passed on as one piece even where the opening broke a thin neck, so both
        // ends still share this entry and its flags.
        out.push_back(runsOf(m, L.W, L.H, L.ox, L.oy));
    });
    return 0;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbAutoSplit(OpxBlbSet set, const OPXBLB_PROGRESS* progress)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    // Passes the pool's polling on to the caller's progress function; a non-zero answer to message
    // 4 cancels the work. The position is divided by the same divisor as the range announced with
    // message 2, so the two stay on one scale.
    struct Poll final : vtimg::BandPoll {
        OpxBlbProgressFn fn = nullptr;
        int divisor = 1;
        bool cancelled(int done) override { return fn && fn(4, done / divisor, 0, 0) != 0; }
    } poll;
    const size_t n = s->objs.size();
    if (progress && progress->callback) {
        poll.fn = progress->callback;
        // Keeps the announced range below 32000 steps: 100000 objects give 100000 / 32000 + 1 = 4
        // and a range of 25000, while fewer than 32000 objects give 1 and are reported one by one.
        poll.divisor = int(n / 32000 + 1);
        poll.fn(0, 0, 0, reinterpret_cast<intptr_t>(progress->text));
        poll.fn(2, 0, intptr_t(n) / poll.divisor, 0);
    }
    std::vector<std::vector<Run>> pieces;
    std::vector<uint32_t> flags;
    bool done = false;
    try {
        done = editEach(
            *s,
            [&](size_t i, std::vector<std::vector<Run>>& out, std::vector<uint32_t>& fl) {
                LocalMask L;
                L.build(s->objs[i], s->runs.data() + s->objs[i].first, s->objs[i].count);
                for (auto& p : splitObject(L, s->connect8)) {
                    out.push_back(std::move(p));
                    fl.push_back(s->objs[i].flags);
                }
            },
            poll.fn ? &poll : nullptr, pieces, flags);
    } catch (...) {
        // Message 1 closes the progress that message 0 opened. It has to be sent on this path too
        // before the exception travels on to the guard, or the caller's display would stay open.
        if (poll.fn)
            poll.fn(1, 0, 0, 0);
        throw;
    }
    if (poll.fn)
        poll.fn(1, 0, 0, 0);
    // Checked only after the closing message and before setObjects, so a cancelled split ends the
    // progress properly and leaves the set unchanged.
    if (!done)
        return OPXBLB_ERR_CANCELLED;
    s->setObjects(std::move(pieces), flags);
    return 0;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbSplitByLines(OpxBlbSet set, const POINT* points, LONG count, LONG)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    if (!points || count <= 0)
        return OPXBLB_ERR_BAD_ARGUMENT;
    const std::vector<POINT> line = rasterLine(points, count);
    std::vector<std::vector<Run>> pieces;
    std::vector<uint32_t> flags;
    for (size_t i = 0; i < s->objs.size(); ++i) {
        const Object& o = s->objs[i];
        LocalMask L;
        L.build(o, s->runs.data() + o.first, o.count);
        bool cut = false;
        for (const POINT& p : line)
            if (p.x >= o.box.left && p.x <= o.box.right && p.y >= o.box.top && p.y <= o.box.bottom) {
                // Line points are in the set's coordinates, so the mask's origin is subtracted.
                // The old value is read before it is cleared: only a pixel that belonged to the
                // object counts as a cut, and a vertex listed twice finds 0 the second time
                // without undoing cut.
                uint8_t& px = L.m[size_t(p.y - L.oy) * size_t(L.W) + size_t(p.x - L.ox)];
                cut = cut || px;
                px = 0;
            }
        // A line may cross an object's box without meeting its pixels. Such an object keeps its
        // original runs and is not searched for pieces, so one made of unconnected parts stays a
        // single object.
        if (!cut) {
            pieces.push_back(s->objectRuns(i));
            flags.push_back(o.flags);
            continue;
        }
        // The line's pixels are now gone from the mask and belong to no piece. Each piece inherits
        // the flags of the object it came from.
        for (auto& p : piecesOf(L.m, L.W, L.H, L.ox, L.oy, s->connect8)) {
            pieces.push_back(std::move(p));
            flags.push_back(o.flags);
        }
    }
    s->setObjects(std::move(pieces), flags);
    return 0;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbAddPolygon(OpxBlbSet set, const void* points, LONG count)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    if (!points || count <= 0)
        return OPXBLB_ERR_BAD_ARGUMENT;
    AOISHAPE shape = nullptr;
    bool own = false;
    // With this count, points is not a list of points but an existing shape handle. It belongs to
    // the caller, so own stays false and it is not freed here; the shape created in the other
    // branch is freed on the error return as well as after the rows are read.
    if (count == 0xFFFF) {
        shape = static_cast<AOISHAPE>(const_cast<void*>(points));
    } else {
        shape = OpxAoiCreate(points, count, AOI_KIND_POLYGON);
        own = true;
    }
    RECT b {};
    if (!shape || OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &b) != 0) {
        if (own && shape)
            OpxAoiFree(shape);
        return OPXBLB_ERR_BAD_ARGUMENT;
    }
    std::vector<Run> runs;
    std::vector<OPXAOI_RUN> buf(AOI_MAX_ROW_RUNS);
    // Only the part of the shape at non-negative coordinates is taken: rows above 0 are skipped,
    // runs that end left of 0 are dropped, and a run from -3 to 4 is cut to 0..4.
    for (LONG y = std::max<LONG>(0, b.top); y <= b.bottom; ++y) {
        const LONG n = OpxAoiGetRowRuns(shape, buf.data(), y) & 0xFFFF;
        for (LONG k = 0; k < n; ++k)
            if (buf[size_t(k)].last >= 0)
                runs.push_back(Run {int(y), std::max(0, int(buf[size_t(k)].first)), int(buf[size_t(k)].last)});
    }
    if (own)
        OpxAoiFree(shape);
    if (runs.empty())
        return OPXBLB_ERR_BAD_ARGUMENT;
    std::vector<std::vector<Run>> pieces;
    for (size_t i = 0; i < s->objs.size(); ++i)
        pieces.push_back(s->objectRuns(i));
    pieces.push_back(std::move(runs));
    std::vector<uint32_t> flags = flagsOf(*s);
    // The polygon is appended after the existing objects and starts with no flags. Its runs are
    // added as they are, with no test for overlap with the other objects.
    flags.push_back(0);
    s->setObjects(std::move(pieces), flags);
    return 0;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT LONG OpxBlbMergeSets(OpxBlbSet target, OpxBlbSet source)
try {
    Set* t = findSet(target);
    Set* s = findSet(source);
    if (!t || !s)
        return OPXBLB_ERR_BAD_SET;
    if (t == s)
        return OPXBLB_ERR_BAD_ARGUMENT;
    std::vector<std::vector<Run>> pieces;
    for (size_t i = 0; i < t->objs.size(); ++i)
        pieces.push_back(t->objectRuns(i));
    for (size_t i = 0; i < s->objs.size(); ++i)
        pieces.push_back(s->objectRuns(i));
    std::vector<uint32_t> flags = flagsOf(*t);
    for (const Object& o : s->objs)
        flags.push_back(o.flags);
    // An empty target takes over the source's counted area, while one with objects keeps its own.
    // The test must come before setObjects, after which the target would no longer be empty.
    if (t->objs.empty()) {
        t->areaBox = s->areaBox;
        t->areaPixels = s->areaPixels;
    }
    t->setObjects(std::move(pieces), flags);
    return LONG(t->objs.size());
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbPurge(OpxBlbSet set, LONG, LONG)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    std::vector<std::vector<Run>> pieces;
    std::vector<uint32_t> flags;
    // Objects with any of the out-of-range bits set are left out; the others keep their order and
    // flags.
    for (size_t i = 0; i < s->objs.size(); ++i)
        if ((s->objs[i].flags & OPXBLB_FLAG_OUT) == 0) {
            pieces.push_back(s->objectRuns(i));
            flags.push_back(s->objs[i].flags);
        }
    s->setObjects(std::move(pieces), flags);
    return 0;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxBlbCountFlagged(OpxBlbSet set, LONG mask, const RECT* rect)
try {
    Set* s = findSet(set);
    if (!s)
        return -1;
    // Both edges of the rectangle are inclusive, so left 10 and right 19 give a width of 10.
    // Without a rectangle the set's counted area is used. The return value is the handle of a new
    // image that passes to the caller, or -1.
    const RECT r = rect ? *rect : RECT {s->areaBox.left, s->areaBox.top, s->areaBox.right, s->areaBox.bottom};
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    if (w <= 0 || h <= 0)
        return -1;
    const CORIMG img = CorImgCreate(w, h, IMC_GRAY, 0);
    if (img < 0)
        return -1;
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    if (!a) {
        CorImgFree(img);
        return -1;
    }
    for (const Object& o : s->objs) {
        // An object is drawn only if it shares no bit with mask, so a mask of 0 draws them all.
        if (o.flags & uint32_t(mask))
            continue;
        for (uint32_t k = 0; k < o.count; ++k) {
            const Run& run = s->runs[o.first + k];
            if (run.y < r.top || run.y > r.bottom)
                continue;
            // The run is clipped to the rectangle and then shifted to the image's origin. With
            // left 10, a run 5..12 becomes 10..12 and fills 3 bytes from offset 0; without the
            // clipping memset would write outside the row.
            const int x0 = std::max<int>(run.x0, r.left), x1 = std::min<int>(run.x1, r.right);
            if (x0 > x1)
                continue;
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(a, run.y - r.top));
            std::memset(row + (x0 - r.left), 255, size_t(x1 - x0 + 1));
        }
    }
    CorImgCloseArea(a);
    return img;
}
VT_EXPORT_GUARD(-1)

VT_EXPORT int OpxBlbAutoThreshold(CORAREA area, double* out, LONG)
try {
    if (!out)
        return OPXBLB_ERR_BAD_ARGUMENT;
    vtimg::AreaView v;
    if (!vtimg::describeArea(area, v))
        return OPXBLB_ERR_BAD_AREA;
    const int w = v.width, h = v.height;
    const bool colour = vtimg::channelsOf(v.type) == 3;
    std::vector<uint8_t> row(size_t(w) * 3);
    vtimg::RowCover cover;
    double hist[256] = {};
    double total = 0;
    for (int y = 0; y < h; ++y) {
        if (CorImgReadRow(area, y, row.data(), 1) != 0)
            return OPXBLB_ERR_BAD_AREA;
        auto add = [&](int x0, int x1) {
            for (int x = x0; x <= x1; ++x) {
                // Three-channel pixels count by the mean of their channels, so (10, 20, 40) falls
                // in bin 70 / 3 = 23. The sum is formed in int and the mean is at most 255, which
                // keeps the index inside hist.
                const int v = colour ? (row[size_t(3 * x)] + row[size_t(3 * x + 1)] + row[size_t(3 * x + 2)]) / 3
                                     : row[size_t(x)];
                hist[v] += 1;
                total += 1;
            }
        };
        // Only the spans the area covers on this row are counted. A span's end is exclusive while
        // add takes an inclusive last pixel, hence the - 1.
        for (const vtimg::RowCover::Span& sp : cover.get(v, y, w))
            add(sp.first, sp.end - 1);
    }
    if (total == 0)
        return OPXBLB_ERR_BAD_AREA;
    *out = otsu(hist, total);
    return 0;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT LONG OpxBlbClusterEstimate(OpxBlbSet set, WORD* clusters, WORD* objectsInClusters, double* size)
try {
    Set* s = findSet(set);
    if (!s)
        return OPXBLB_ERR_BAD_SET;
    std::vector<double> areas;
    for (const Object& o : s->objs)
        if ((o.flags & OPXBLB_FLAG_OUT) == 0)
            areas.push_back(double(o.area));
    // A positive size from the caller is used as the typical area. Otherwise it is the median area
    // of the objects in range, the upper of the middle two when their number is even. With no such
    // objects it stays 0, and no object is treated as a cluster.
    double typical = size && *size > 0 ? *size : 0;
    if (typical <= 0 && !areas.empty()) {
        std::vector<double> sorted = areas;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        typical = sorted[sorted.size() / 2];
    }
    LONG total = 0, nClusters = 0, inClusters = 0;
    for (Object& o : s->objs) {
        if (o.flags & OPXBLB_FLAG_OUT)
            continue;
        const double a = double(o.area);
        // Areas 10, 12 and 30 have the median 12. The limit is 18, so 30 is a cluster of
        // lround(2.5) = 3 objects and the total is 1 + 1 + 3 = 5.
        if (typical > 0 && a >= 1.5 * typical) {
            const LONG k = std::max<LONG>(2, LONG(std::lround(a / typical)));
            total += k;
            ++nClusters;
            inClusters += k;
            // The low byte of the flags holds the class: 1 for a cluster, 2 for a single object.
            // The higher bits are kept.
            o.flags = (o.flags & ~0xFFu) | 1u;
        } else {
            total += 1;
            o.flags = (o.flags & ~0xFFu) | 2u;
        }
    }
    s->typicalSize = typical;
    // Values already measured are updated in place, because ensureMeasured takes them as current
    // and would go on returning counts based on the previous typical size. Objects out of range
    // get a value too, and none is below 1.
    if (s->measured && s->measuredMask[OPXBLB_M_CLUSTER])
        for (size_t i = 0; i < s->objs.size(); ++i)
            s->values[i * kMeas + OPXBLB_M_CLUSTER]
                = typical > 0 ? std::max(1.0, std::round(double(s->objs[i].area) / typical)) : 1.0;
    if (clusters)
        *clusters = WORD(nClusters);
    if (objectsInClusters)
        *objectsInClusters = WORD(inClusters);
    if (size)
        *size = typical;
    return total;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)

VT_EXPORT int OpxBlbCountInSites(OpxBlbSet set, OpxBlbSet sites, OPXBLB_SITE* perSite, OPXBLB_SITE* background)
try {
    Set* s = findSet(set);
    Set* st = findSet(sites);
    if (!s || !st)
        return OPXBLB_ERR_BAD_SET;
    if (!perSite || !background)
        return OPXBLB_ERR_BAD_ARGUMENT;
    const size_t n = st->objs.size();
    std::vector<LONG> counts(n, 0);
    LONG outside = 0;
    for (const Object& o : s->objs) {
        if (o.flags & OPXBLB_FLAG_OUT)
            continue;
        // The pixel holding the centroid decides the site.
        double sx = 0, sy = 0;
        for (uint32_t k = 0; k < o.count; ++k) {
            const Run& r = s->runs[o.first + k];
            const double len = r.x1 - r.x0 + 1;
            // Adds up the x of all pixels in the run at once: for 4..7 this is 11 * 4 / 2 = 22,
            // the same as 4 + 5 + 6 + 7.
            sx += (r.x0 + r.x1) * len / 2;
            sy += r.y * len;
        }
        const LONG x = LONG(std::lround(sx / double(o.area))), y = LONG(std::lround(sy / double(o.area)));
        // The rounded centroid is looked up among the sites, not in the object itself. If sites
        // overlap, the first in set order gets the object; any negative answer counts it as
        // background.
        const LONG site = OpxBlbHitTest(sites, x, y);
        if (site >= 0)
            ++counts[size_t(site)];
        else
            ++outside;
    }
    double siteArea = 0;
    for (size_t i = 0; i < n; ++i) {
        perSite[i].count = WORD(counts[i]);
        perSite[i].area = float(st->objs[i].area);
        siteArea += double(st->objs[i].area);
    }
    // The background is what the sites leave of the counted area. Without a pixel count for the
    // objects' set, the full box of the sites' area stands in. The result is held at 0 in case the
    // sites cover more than that.
    const Box& b = s->areaPixels > 0 ? s->areaBox : st->areaBox;
    const double all
        = s->areaPixels > 0 ? double(s->areaPixels) : double(b.right - b.left + 1) * double(b.bottom - b.top + 1);
    background->count = WORD(outside);
    background->area = float(std::max(0.0, all - siteArea));
    return 0;
}
VT_EXPORT_GUARD(OPXBLB_ERR_NO_MEMORY)
