// Filters on the objects of an area (pixels at or above a threshold):
// thinning and pruning, skeleton points, the chamfer distance map, reduction
// to ridge points, watershed separation; and the neighbourhood filters that
// work with a second image or produce one: restricted dilation, background
// flattening, and the focus pass with the caller's row function.
#include "morph.h"
#include "opxaoi.h"
#include "vtimg/exportguard.h"
#include "vtimg/watershed.h"

#include <cstring>

namespace opxflt {
namespace {

// A binary map with the edge rule: outside reads the nearest pixel.
struct BinMap {
    int w = 0, h = 0;
    std::vector<uint8_t> m;
    uint8_t at(int x, int y) const
    {
        return m[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
    }
    uint8_t& ref(int x, int y) { return m[size_t(y) * size_t(w) + size_t(x)]; }
};

// Calls f with the index of every pixel of the 3 x 3 block around pixel
// index `c` (itself included) that lies inside a grid `w` wide, `h` high.
template<typename F> inline void forBlock3(size_t c, int w, int h, F&& f)
{
    const int cx = int(c % size_t(w)), cy = int(c / size_t(w));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            f(size_t(ny) * size_t(w) + size_t(nx));
        }
}

// The 8 neighbours P2..P9 clockwise from the top.
inline void neighbours(const BinMap& b, int x, int y, int p[8])
{
    p[0] = b.at(x, y - 1);
    p[1] = b.at(x + 1, y - 1);
    p[2] = b.at(x + 1, y);
    p[3] = b.at(x + 1, y + 1);
    p[4] = b.at(x, y + 1);
    p[5] = b.at(x - 1, y + 1);
    p[6] = b.at(x - 1, y);
    p[7] = b.at(x - 1, y - 1);
}

// The same with nothing beyond the edge: whether a pixel may go without
// changing the topology is a question about the image alone (repeated edge
// pixels would count a pixel at a corner as its own neighbour).
inline void neighboursInside(const BinMap& b, int x, int y, int p[8])
{
    auto in = [&](int nx, int ny) {
        return nx >= 0 && ny >= 0 && nx < b.w && ny < b.h ? int(b.m[size_t(ny) * size_t(b.w) + size_t(nx)]) : 0;
    };
    p[0] = in(x, y - 1);
    p[1] = in(x + 1, y - 1);
    p[2] = in(x + 1, y);
    p[3] = in(x + 1, y + 1);
    p[4] = in(x, y + 1);
    p[5] = in(x - 1, y + 1);
    p[6] = in(x - 1, y);
    p[7] = in(x - 1, y - 1);
}

// The connectivity number of a pixel with neighbours p (N, NE, E, SE, S,
// SW, W, NW): the number of 8-connected runs of object pixels around it
// that a 4-neighbour in the background separates.  Exactly 1: removing the
// pixel changes no object's connections nor any hole (the pixel is
// simple); 0: an isolated or an inner pixel.
inline int connectivity8(const int p[8])
{
    int c = 0;
    for (int k = 0; k < 8; k += 2)
        c += (!p[(k + 2) % 8] && (p[(k + 1) % 8] || p[k])) ? 1 : 0;
    return c;
}

// Guo and Hall's two-sub-iteration thinning (algorithm A1), at most
// `rounds` rounds.  A pixel is marked when it is simple, has 2 or 3 pairs
// of neighbours (so it is no line end and no inner pixel), and lies on
// the east or south-east side (first sub-iteration) or the west or
// north-west side (second).  Unlike Zhang and Suen's rule it thins
// diagonal staircases to lines one pixel wide.  Only pixels with a
// background neighbour can go, so each sub-iteration looks at those alone:
// the first ones found, then the survivors and the object neighbours of
// every pixel removed.  The cost follows the objects' borders, not the
// image.
bool thinMap(BinMap& b, int rounds, Progress* progress)
{
    const size_t n = b.m.size();
    std::vector<uint8_t> listed(n, 0);
    std::vector<size_t> cand, next, del;
    auto hasBackground = [&](int x, int y) {
        int p[8];
        neighbours(b, x, y, p);
        for (int v : p)
            if (!v)
                return true;
        return false;
    };
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            if (b.ref(x, y) && hasBackground(x, y)) {
                cand.push_back(size_t(y) * size_t(b.w) + size_t(x));
                listed[cand.back()] = 1;
            }
    for (int round = 0; round < rounds; ++round) {
        bool changed = false;
        for (int sub = 0; sub < 2; ++sub) {
            del.clear();
            for (size_t i : cand) {
                if (!b.m[i])
                    continue;
                const int x = int(i % size_t(b.w)), y = int(i / size_t(b.w));
                int p[8];
                neighbours(b, x, y, p);
                if (connectivity8(p) != 1)
                    continue;
                const int n1 = (p[2] || p[1]) + (p[0] || p[7]) + (p[6] || p[5]) + (p[4] || p[3]);
                const int n2 = (p[1] || p[0]) + (p[7] || p[6]) + (p[5] || p[4]) + (p[3] || p[2]);
                const int pairs = std::min(n1, n2);
                if (pairs < 2 || pairs > 3)
                    continue;
                const bool side = sub == 0 ? ((p[1] || p[0] || !p[3]) && p[2]) : ((p[5] || p[4] || !p[7]) && p[6]);
                if (!side)
                    del.push_back(i);
            }
            // The marked pixels go one by one, each only while it is still
            // simple: a pixel stays when the pixels removed before it left
            // it the last of its object or its object's only link.
            // Removed all at once, a 2 x 2 square or a disc centred on a
            // pixel corner would vanish whole.  An end pixel made by this
            // pass may go, as it would with all removed at once; keeping it
            // would leave a spur behind every such pixel, one a pass.
            size_t kept = 0;
            for (size_t i : del) {
                const int x = int(i % size_t(b.w)), y = int(i / size_t(b.w));
                int p[8];
                neighboursInside(b, x, y, p);
                if (connectivity8(p) == 1) {
                    b.m[i] = 0;
                    del[kept++] = i;
                }
            }
            del.resize(kept);
            changed = changed || !del.empty();
            // The next candidates: the survivors and the object pixels
            // around every removed one.
            for (size_t i : cand)
                listed[i] = 0;
            next.clear();
            for (size_t i : cand)
                if (b.m[i] && !listed[i]) {
                    listed[i] = 1;
                    next.push_back(i);
                }
            for (size_t i : del)
                forBlock3(i, b.w, b.h, [&](size_t q) {
                    if (b.m[q] && !listed[q]) {
                        listed[q] = 1;
                        next.push_back(q);
                    }
                });
            std::swap(cand, next);
        }
        if (!changed)
            break;
        if (progress && !progress->step(round + 1))
            return false;
    }
    return true;
}

int countNeighbours(const BinMap& b, int x, int y)
{
    int p[8];
    neighbours(b, x, y, p);
    int n = 0;
    for (int v : p)
        n += v;
    return n;
}

// Removes end pixels (one neighbour, or none) of lines, `rounds` times.
// After the first round only the neighbours of removed pixels can have
// become ends, so later rounds look at those alone.
bool pruneMap(BinMap& b, int rounds, Progress* progress)
{
    std::vector<size_t> cand, del;
    std::vector<uint8_t> listed(b.m.size(), 0);
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            if (b.ref(x, y))
                cand.push_back(size_t(y) * size_t(b.w) + size_t(x));
    for (int round = 0; round < rounds; ++round) {
        del.clear();
        for (size_t i : cand)
            if (b.m[i] && countNeighbours(b, int(i % size_t(b.w)), int(i / size_t(b.w))) <= 1)
                del.push_back(i);
        if (del.empty())
            break;
        for (size_t i : del)
            b.m[i] = 0;
        cand.clear();
        for (size_t i : del)
            forBlock3(i, b.w, b.h, [&](size_t q) {
                if (b.m[q] && !listed[q]) {
                    listed[q] = 1;
                    cand.push_back(q);
                }
            });
        for (size_t i : cand)
            listed[i] = 0;
        if (progress && !progress->step(round + 1))
            return false;
    }
    return true;
}

template<typename T> BinMap binOf(const Plane<T>& p, const Range& r, double threshold)
{
    BinMap b;
    b.w = p.width;
    b.h = p.height;
    b.m = objectsOf(p, r.level(threshold));
    return b;
}

template<typename T> void writeBin(Plane<T>& p, const BinMap& b, const Range& r)
{
    const T on = r.isFloat ? T(1) : T(r.top);
    for (int y = 0; y < p.height; ++y) {
        T* r = p.row(y);
        for (int x = 0; x < p.width; ++x)
            r[x] = b.m[size_t(y) * size_t(b.w) + size_t(x)] ? on : T(0);
    }
}

// Chamfer distance of object pixels to the nearest background pixel.
// Moves outside the map are left out (the edge rule: beyond the edge the
// map goes on as it is, so it offers no background).
std::vector<int32_t> chamfer(const BinMap& b, int w1, int w2, int w3)
{
    constexpr int32_t kInf = 0x3FFFFFFF;
    std::vector<int32_t> d(b.m.size());
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = b.m[i] ? kInf : 0;
    struct Move {
        int dx, dy, w;
    };
    std::vector<Move> fwd;
    if (w1 > 0) {
        fwd.push_back({-1, 0, w1});
        fwd.push_back({0, -1, w1});
    }
    if (w2 > 0) {
        fwd.push_back({-1, -1, w2});
        fwd.push_back({1, -1, w2});
    }
    if (w3 > 0) {
        fwd.push_back({-1, -2, w3});
        fwd.push_back({1, -2, w3});
        fwd.push_back({-2, -1, w3});
        fwd.push_back({2, -1, w3});
    }
    auto relax = [&](int x, int y, int sign) {
        int32_t& v = d[size_t(y) * size_t(b.w) + size_t(x)];
        if (v == 0)
            return;
        for (const Move& m : fwd) {
            const int nx = x + sign * m.dx, ny = y + sign * m.dy;
            if (nx < 0 || ny < 0 || nx >= b.w || ny >= b.h)
                continue;
            const int32_t c = d[size_t(ny) * size_t(b.w) + size_t(nx)];
            if (c < kInf && c + m.w < v)
                v = c + m.w;
        }
    };
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            relax(x, y, 1);
    for (int y = b.h - 1; y >= 0; --y)
        for (int x = b.w - 1; x >= 0; --x)
            relax(x, y, -1);
    return d;
}

// The object map of channel 0 of an area (colour areas: their first
// channel).
int objectMap(CORAREA area, double threshold, BinMap& out)
{
    bool done = false;
    const int rc = forEachChannel(area, false, [&](auto& plane, const Range& r, int channel) {
        if (channel == 0 && !done) {
            out = binOf(plane, r, threshold);
            done = true;
        }
        return 0;
    });
    return rc;
}

// What `make` builds (an image, or an error) from the objects of the area
// (objectMap) and their chamfer distances (chamfer), counted as one step
// of the progress.
template<typename Make>
CORIMG withObjectDistances(CORAREA area, double threshold, int w1, int w2, int w3, void* progressRecord, Make make)
{
    Progress progress(progressRecord);
    BinMap b;
    if (int rc = objectMap(area, threshold, b); rc != 0)
        return rc;
    progress.begin(1);
    const std::vector<int32_t> d = chamfer(b, w1, w2, w3);
    return make(b, d);
}

CORIMG imageOf8(const BinMap& b, const std::vector<uint8_t>& values)
{
    return newImageFrom(b.w, b.h, IMC_GRAY,
        [&](int y, void* row, int w) { std::memcpy(row, values.data() + size_t(y) * size_t(w), size_t(w)); });
}

// The box mean of a plane, size n (two running-sum passes in double).
template<typename T> void boxMean(Plane<T>& p, int n, const Range& r)
{
    const int a = n / 2;
    Plane<T> tmp(p.width, p.height);
    std::vector<double> rowSum;
    parallelFor(p.height, [&](int y) {
        const T* s = p.row(y);
        T* o = tmp.row(y);
        double sum = 0;
        for (int i = -a; i < n - a; ++i)
            sum += double(s[std::clamp(i, 0, p.width - 1)]);
        for (int x = 0; x < p.width; ++x) {
            o[x] = T(r.isFloat ? sum / n : std::floor(sum / n + 0.5));
            sum += double(s[std::clamp(x + n - a, 0, p.width - 1)]) - double(s[std::clamp(x - a, 0, p.width - 1)]);
        }
    });
    parallelFor(p.height, [&](int y) {
        std::vector<double> acc(size_t(p.width), 0.0);
        for (int i = -a; i < n - a; ++i) {
            const T* s = tmp.clampedRow(y + i);
            for (int x = 0; x < p.width; ++x)
                acc[size_t(x)] += double(s[x]);
        }
        T* o = p.row(y);
        for (int x = 0; x < p.width; ++x)
            o[x] = toSample<T>(acc[size_t(x)] / n, r.top);
    });
}

} // namespace
} // namespace opxflt

using namespace opxflt;

VT_EXPORT int OpxFltThin(CORAREA area, double threshold, int mode, int stop, void* progressRecord)
try {
    if (!area || (mode != 0 && mode != 1) || stop < 0 || !(threshold >= 0 && threshold <= 100))
        return COR_ERR_BAD_PARAMETER;
    const int rounds = (stop == 0 || stop >= 65535) ? 1 << 30 : stop;
    Progress progress(progressRecord);
    return forEachChannel(area, true, [&](auto& plane, const Range& r, int) {
        progress.begin(std::min(rounds, plane.width + plane.height));
        BinMap b = binOf(plane, r, threshold);
        const bool ok = mode == 0 ? thinMap(b, rounds, &progress) : pruneMap(b, rounds, &progress);
        if (!ok)
            return COR_ERR_CANCELLED;
        writeBin(plane, b, r);
        return 0;
    });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltBranchEnd(CORAREA area, double threshold, int types, void* progressRecord)
try {
    if (!area || !(threshold >= 0 && threshold <= 100))
        return COR_ERR_BAD_PARAMETER;
    Progress progress(progressRecord);
    return forEachChannel(area, true, [&](auto& plane, const Range& r, int) {
        progress.begin(plane.width + plane.height);
        BinMap b = binOf(plane, r, threshold);
        if (!thinMap(b, 1 << 30, &progress))
            return COR_ERR_CANCELLED;
        BinMap out = b;
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) {
                if (!b.ref(x, y))
                    continue;
                const int n = countNeighbours(b, x, y);
                int kind = OPXFLT_POINT_SKELETON;
                if (n <= 1)
                    kind |= OPXFLT_POINT_END;
                else if (n == 3)
                    kind |= OPXFLT_POINT_BRANCH3;
                else if (n >= 4)
                    kind |= OPXFLT_POINT_BRANCH4;
                // A skeleton pixel counts once: as the point it is when its
                // kind is selected, else as skeleton when that is selected.
                const int pointKind = kind & ~OPXFLT_POINT_SKELETON;
                out.ref(x, y) = ((pointKind & types) || (types & OPXFLT_POINT_SKELETON)) ? 1 : 0;
            }
        writeBin(plane, out, r);
        return 0;
    });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxFltDistance(CORAREA area, double threshold, int w1, int w2, int w3, int, void* progressRecord)
try {
    if (!area || w1 <= 0 || w2 < 0 || w3 < 0 || !(threshold >= 0 && threshold <= 100))
        return COR_ERR_BAD_PARAMETER;
    return withObjectDistances(
        area, threshold, w1, w2, w3, progressRecord, [](const BinMap& b, const std::vector<int32_t>& d) {
            return newImageFrom(b.w, b.h, IMC_GRAY16, [&](int y, void* row, int w) {
                auto* o = static_cast<uint16_t*>(row);
                const int32_t* s = d.data() + size_t(y) * size_t(w);
                for (int x = 0; x < w; ++x)
                    o[x] = uint16_t(std::min<int32_t>(s[x], 65535));
            });
        });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxFltReduce(CORAREA area, double threshold, int type, void* progressRecord)
try {
    if (!area || !(threshold >= 0 && threshold <= 100))
        return COR_ERR_BAD_PARAMETER;
    int w1 = 17, w2 = 24, w3 = 38;
    if (type == 2)
        w1 = 1, w2 = 0, w3 = 0;
    else if (type == 0)
        w1 = 1, w2 = 1, w3 = 0;
    else if (type != 4)
        return COR_ERR_BAD_PARAMETER;
    return withObjectDistances(
        area, threshold, w1, w2, w3, progressRecord, [](const BinMap& b, const std::vector<int32_t>& d) {
            std::vector<uint8_t> out(d.size(), 0);
            for (int y = 0; y < b.h; ++y)
                for (int x = 0; x < b.w; ++x) {
                    const int32_t v = d[size_t(y) * size_t(b.w) + size_t(x)];
                    if (v <= 0)
                        continue;
                    bool ridge = true;
                    for (int dy = -1; dy <= 1 && ridge; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            if (nx < 0 || ny < 0 || nx >= b.w || ny >= b.h)
                                continue;
                            if (d[size_t(ny) * size_t(b.w) + size_t(nx)] > v) {
                                ridge = false;
                                break;
                            }
                        }
                    out[size_t(y) * size_t(b.w) + size_t(x)] = ridge ? 255 : 0;
                }
            return imageOf8(b, out);
        });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxFltWatershed(CORAREA area, double threshold, int code, void* progressRecord)
try {
    if (!area || !(threshold >= 0 && threshold <= 100) || code < 0)
        return COR_ERR_BAD_PARAMETER;
    const int stop = code >> 8;
    Progress progress(progressRecord);
    BinMap b;
    if (int rc = objectMap(area, threshold, b); rc != 0)
        return rc;
    progress.begin(3);
    const int w = b.w, h = b.h;
    // Seeds: the regional maxima of the Euclidean distance map, or with a
    // stop count what survives that many erosions (see vtimg/watershed.h).
    // An area without background is one plateau and so one object.
    const std::vector<uint32_t> d = vtimg::squaredDistance(b.m.data(), w, h);
    std::vector<int32_t> label;
    vtimg::seedLabels(d, b.m.data(), w, h, true, stop, label);
    if (!progress.step(1))
        return COR_ERR_CANCELLED;
    vtimg::floodFromSeeds(d, b.m.data(), w, h, true, label);
    if (!progress.step(2))
        return COR_ERR_CANCELLED;
    // Lines: a pixel touching (8 neighbours) a pixel of a smaller label is
    // cleared, so no two labels stay in contact even diagonally.
    return imageOf8(b, vtimg::withoutDams(label, w, h, true, 255));
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxFltFlatten(CORAREA area, int background, int width, void* progressRecord)
try {
    if (!area || width < 1 || width > 4096)
        return COR_ERR_BAD_PARAMETER;
    AreaView v;
    if (vtimg::Status s = vtimg::describeArea(area, v); !s)
        return s.code();
    const int channels = vtimg::channelsOf(v.type);
    Progress progress(progressRecord);
    const int n = width + 1, a = n / 2;
    // Dark background: an opening removes the bright objects; bright
    // background: a closing removes the dark ones.
    const bool dark = background != 0;
    std::vector<std::vector<uint8_t>> channelBytes;
    const int pixelType = v.type == IMC_BILEVEL ? IMC_GRAY : (v.type == IMC_PALETTE ? IMC_GRAY : v.type);
    const LONG rowBytes = CorImgLineBytes(v.width, pixelType);
    std::vector<uint8_t> image(size_t(rowBytes) * size_t(v.height));
    const int rc = forEachChannel(area, false, [&](auto& plane, const Range& r, int channel) {
        using T = std::decay_t<decltype(*plane.row(0))>;
        progress.begin(4L * plane.height * channels);
        if (!morphLine(plane, !dark, false, n, a, &progress) || !morphLine(plane, !dark, true, n, a, &progress)
            || !morphLine(plane, dark, false, n, a, &progress) || !morphLine(plane, dark, true, n, a, &progress))
            return COR_ERR_CANCELLED;
        boxMean(plane, n, r);
        for (int y = 0; y < v.height; ++y) {
            T* o = reinterpret_cast<T*>(image.data() + size_t(y) * size_t(rowBytes));
            const T* s = plane.row(y);
            for (int x = 0; x < v.width; ++x)
                o[size_t(x) * size_t(channels) + size_t(channel)] = s[x];
        }
        return 0;
    });
    if (rc != 0)
        return rc;
    return newImageFrom(v.width, v.height, pixelType, [&](int y, void* row, int) {
        std::memcpy(row, image.data() + size_t(y) * size_t(rowBytes), size_t(rowBytes));
    });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltRstrDilate(
    CORAREA target, CORAREA mask, double threshold, int type, int iterations, void* progressRecord)
try {
    if (!target || !mask || !(threshold >= 0 && threshold <= 100) || (type != 0 && type != 2) || iterations < 0)
        return COR_ERR_BAD_PARAMETER;
    BinMap allowed;
    if (int rc = objectMap(mask, threshold, allowed); rc != 0)
        return rc;
    Progress progress(progressRecord);
    return forEachChannel(target, true, [&](auto& plane, const Range&, int) {
        progress.begin(long(iterations));
        for (int it = 0; it < iterations; ++it) {
            auto grown = plane;
            const bool ok = type == 2
                ? morphCross(grown, true, nullptr)
                : (morphLine(grown, true, false, 3, 1, nullptr) && morphLine(grown, true, true, 3, 1, nullptr));
            (void)ok;
            bool changed = false;
            const int hh = std::min(plane.height, allowed.h), ww = std::min(plane.width, allowed.w);
            for (int y = 0; y < hh; ++y) {
                auto* p = plane.row(y);
                const auto* g = grown.row(y);
                const uint8_t* m = allowed.m.data() + size_t(y) * size_t(allowed.w);
                for (int x = 0; x < ww; ++x)
                    if (m[x] && p[x] != g[x]) {
                        p[x] = g[x];
                        changed = true;
                    }
            }
            if (!progress.step(it + 1))
                return COR_ERR_CANCELLED;
            if (!changed)
                break;
        }
        return 0;
    });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltFocus(
    CORAREA area, const OPXFLT_FOCUSPASS* pass, OPXFLT_FOCUSROWPROC proc, LONG, void* user, void* progressRecord)
try {
    if (!area || !pass || !proc || pass->windowWidth < 1 || pass->windowHeight < 1 || pass->windowWidth > 16
        || pass->windowHeight > 16 || (pass->direction != 0 && pass->direction != 1))
        return COR_ERR_BAD_PARAMETER;
    AreaView v;
    if (vtimg::Status s = vtimg::describeArea(area, v); !s)
        return s.code();
    if (!v.writable())
        return COR_ERR_BAD_OPERATION;
    if (vtimg::channelsOf(v.type) != 1 || v.type == IMC_BILEVEL)
        return COR_ERR_BAD_TYPE;
    const int wh = pass->windowHeight;
    if (pass->windowWidth > v.width || wh > v.height)
        return 0;
    const LONG rowBytes = CorImgLineBytes(v.width, v.type);
    std::vector<std::vector<uint8_t>> rows(size_t(wh), std::vector<uint8_t>(size_t(rowBytes) + 8));
    std::vector<const void*> ptrs(static_cast<size_t>(wh));
    std::vector<uint8_t> out(size_t(rowBytes) + 8);
    const AOISHAPE shape = OpxAoiGetAreaShape(area);
    Progress progress(progressRecord);
    const int count = v.height - wh + 1;
    progress.begin(count);
    for (int i = 0; i < count; ++i) {
        const int first = pass->direction == 0 ? v.height - wh - i : i;
        const int outRow = pass->direction == 0 ? first : first + wh - 1;
        for (int j = 0; j < wh; ++j) {
            if (CorImgReadRow(area, first + j, rows[size_t(j)].data(), 0) != 0)
                return COR_ERR_BAD_LINE;
            ptrs[size_t(j)] = rows[size_t(j)].data();
        }
        std::memcpy(out.data(), rows[size_t(outRow - first)].data(), size_t(rowBytes));
        const LONG rc = proc(ptrs.data(), out.data(), v.width - pass->windowWidth + 1, v.width, user);
        if (rc != 0)
            return int(rc);
        if (OpxAoiWriteRow(area, shape, outRow, out.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        if ((i & 63) == 63 && !progress.step(i + 1))
            return COR_ERR_CANCELLED;
    }
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
