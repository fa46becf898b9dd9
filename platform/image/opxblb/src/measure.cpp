// The 56 measurements of an object (their definitions are in opxblb.h).
//
// Each object is measured on a small mask of its bounding box with a margin
// of one pixel, so no neighbourhood step tests bounds.  Sums and moments
// come from the runs; shape measurements from the outer outline (Moore
// tracing), the marching-squares contour of the hole-filled mask, and the
// convex hull of the pixel squares.  Objects are independent: they are
// measured in bands of objects over the pool, each value written once, so
// the result does not depend on the number of threads.
#include "blbset.h"
#include "geometry.h"

#include <vtimg/areaview.h>
#include <vtimg/pixeltraits.h>
#include <vtimg/threadpool.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace opxblb {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2 = 1.41421356237309504880;

// Intensities of n pixels of an image row from column x0: the grey value
// (colour: mean of R, G, B) and, for colour, the three channels.
using FetchFn = void (*)(const void* row, int bitOffset, int x0, int n, float* grey, float* rgb);

template<typename P> void fetchRow(const void* rowPtr, int bitOffset, int x0, int n, float* grey, float* rgb)
{
    using S = typename P::Sample;
    if constexpr (P::packedBits) {
        const auto* row = static_cast<const uint8_t*>(rowPtr);
        for (int i = 0; i < n; ++i) {
            const int bit = bitOffset + x0 + i;
            grey[i] = float((row[bit >> 3] >> (7 - (bit & 7))) & 1);
        }
    } else if constexpr (P::channels == 1) {
        const auto* row = static_cast<const S*>(rowPtr) + x0;
        for (int i = 0; i < n; ++i)
            grey[i] = float(row[i]);
    } else {
        const auto* row = static_cast<const S*>(rowPtr) + 3 * x0;
        for (int i = 0; i < n; ++i) {
            const float r = float(row[3 * i]), g = float(row[3 * i + 1]), b = float(row[3 * i + 2]);
            rgb[3 * i] = r;
            rgb[3 * i + 1] = g;
            rgb[3 * i + 2] = b;
            grey[i] = (r + g + b) / 3.0f;
        }
    }
}

// The image an object's intensities are read from: the whole image as one
// area, described once (rows are read by address, with no call into the
// core per row: the core locks on every look-up), its row fetch and its
// calibration.
struct ImageView {
    vtimg::AreaView area;
    bool colour = false;
    FetchFn fetch = nullptr;
    std::vector<float> lut; // calibrated value of each grey level, when calibrated
    bool valid() const { return area.area != nullptr; }
    const void* row(int y) const { return y >= 0 && y < area.height ? area.row<const uint8_t>(y) : nullptr; }
};

bool openView(CORIMG image, ImageView& v)
{
    if (image < 0)
        return false;
    CORAREA opened = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!opened)
        return false;
    if (!vtimg::describeArea(opened, v.area)) {
        CorImgCloseArea(opened);
        v.area = {};
        return false;
    }
    const int type = v.area.type;
    v.colour = type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
    v.fetch = vtimg::visitPixelType(type, [](auto px) -> FetchFn { return fetchRow<decltype(px)>; });
    if (OPXCAL cal = OpxCalGetIntensity(image); cal && !v.colour && type != IMC_FLOAT) {
        const LONG levels = type == IMC_BILEVEL ? 2 : CorImgTypeLevels(type);
        std::vector<double> in(static_cast<size_t>(levels)), out(static_cast<size_t>(levels));
        for (LONG i = 0; i < levels; ++i)
            in[size_t(i)] = double(i);
        if (OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, in.data(), levels, out.data()) == 0) {
            v.lut.resize(size_t(levels));
            for (LONG i = 0; i < levels; ++i)
                v.lut[size_t(i)] = float(out[size_t(i)]);
        }
    }
    return true;
}

void closeView(ImageView& v)
{
    if (v.area.area)
        CorImgCloseArea(v.area.area);
    v.area = {};
}

bool wants(const uint8_t* want, std::initializer_list<int> ids)
{
    for (int id : ids)
        if (want[id])
            return true;
    return false;
}

// Working memory of one band of objects, kept between its objects (a
// band's, not a thread's: the pool's threads outlive the call, and what an
// object of the whole image needed would stay with them).
struct Scratch {
    LocalMask local;
    std::vector<uint8_t> filled, work;
    std::vector<float> grey, rgb, rowGrey, rowRgb;
    std::vector<float> dist;
    std::vector<int> stack;
    std::vector<uint8_t> codes;
    std::vector<Segment> contour;
    ContourSoA soa;
    std::vector<PointD> hull;
    std::vector<Level> levels;
    std::vector<int> rowLo, rowHi;
    std::vector<POINT> outline;
};

double chainLength(const std::vector<uint8_t>& codes)
{
    double len = 0;
    for (uint8_t c : codes)
        len += (c & 1) ? kSqrt2 : 1.0;
    return len;
}

// Vossepoel and Smeulders' corner-count estimate of the length of the curve
// that a chain code digitises (0.980 even steps + 1.406 odd steps - 0.091
// corners), plus pi: the chain runs through pixel centres, half a pixel
// inside the object's edge, and a curve moved out by 1/2 grows by 2 pi / 2.
double cornerCountLength(const std::vector<uint8_t>& codes)
{
    if (codes.empty())
        return kPi;
    size_t odd = 0, corners = 0;
    uint8_t prev = codes.back();
    for (uint8_t c : codes) {
        odd += c & 1;
        corners += c != prev;
        prev = c;
    }
    const double even = double(codes.size() - odd);
    return 0.980 * even + 1.406 * double(odd) - 0.091 * double(corners) + kPi;
}

// End points, dendrites and their length on a mask of one-pixel-wide lines
// (the object as counted, 8-connected).
void skeletonFigures(const std::vector<uint8_t>& sk, int W, int H, const Run* runs, size_t nRuns, int ox, int oy,
    double& branchLen, double& dendrites, double& endPoints)
{
    static const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    auto neighbours = [&](int i) {
        int n = 0;
        for (int k = 0; k < 8; ++k)
            n += sk[size_t(i + dy[k] * W + dx[k])] != 0;
        return n;
    };
    branchLen = dendrites = endPoints = 0;
    // End points first, without branches: most objects have none.
    // Only the ends of a row's runs can have a single neighbour.
    bool any = false;
    for (size_t k = 0; k < nRuns && !any; ++k) {
        const uint8_t* b = sk.data() + size_t(runs[k].y - oy) * size_t(W);
        const uint8_t* a = b - W;
        const uint8_t* c = b + W;
        for (int x : {runs[k].x0 - ox, runs[k].x1 - ox})
            any = any || a[x - 1] + a[x] + a[x + 1] + b[x - 1] + b[x + 1] + c[x - 1] + c[x] + c[x + 1] == 1;
    }
    if (!any)
        return;
    std::vector<uint8_t> seen(sk.size(), 0);
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            const int i = y * W + x;
            if (!sk[size_t(i)] || neighbours(i) != 1)
                continue;
            endPoints += 1;
            if (seen[size_t(i)])
                continue; // reached as the far end of a dendrite already counted
            dendrites += 1;
            int cur = i;
            seen[size_t(cur)] = 1;
            for (;;) {
                int next = -1, step = 0;
                for (int k = 0; k < 8; ++k) {
                    const int j = cur + dy[k] * W + dx[k];
                    if (sk[size_t(j)] && !seen[size_t(j)]) {
                        next = j;
                        step = k;
                        break;
                    }
                }
                if (next < 0)
                    break;
                branchLen += (step & 1) ? kSqrt2 : 1.0;
                const int n = neighbours(next);
                if (n >= 3)
                    break;
                seen[size_t(next)] = 1;
                cur = next;
            }
        }
}

// Chamfer (3-4) distance of every object pixel to the nearest background
// pixel (margin included), in floats: whole numbers up to 2^24 are exact,
// and the minimum of floats vectorises where that of ints needs SSE4.1.
// Each pass takes a row's steps from the row before it in one independent
// loop, then the steps along the row in order.  A background pixel holds 0
// and every step adds at least 3, so it stays 0 without looking at the mask.
void chamfer(const std::vector<uint8_t>& m, int W, int H, std::vector<float>& d)
{
    const float big = float(1 << 28); // no distance; big + 3 stays big
    d.resize(m.size());
    for (size_t i = 0; i < m.size(); ++i)
        d[i] = m[i] ? big : 0.0f;
    float* p = d.data();
    // A row and the row it takes steps from never overlap.
    auto across = [W](float* __restrict r, const float* __restrict u) {
        for (int x = 1; x < W - 1; ++x)
            r[x] = std::min(std::min(r[x], u[x] + 3.0f), std::min(u[x - 1] + 4.0f, u[x + 1] + 4.0f));
    };
    for (int y = 1; y < H - 1; ++y) {
        float* r = p + size_t(y) * size_t(W);
        across(r, r - W);
        for (int x = 1; x < W - 1; ++x)
            r[x] = std::min(r[x], r[x - 1] + 3.0f);
    }
    for (int y = H - 2; y >= 1; --y) {
        float* r = p + size_t(y) * size_t(W);
        across(r, r + W);
        for (int x = W - 2; x >= 1; --x)
            r[x] = std::min(r[x], r[x + 1] + 3.0f);
    }
}

void measureWith(const Set& s, size_t index, const ImageView* view, const uint8_t* want, double* out, Scratch& sc)
{
    const Object& o = s.objs[index];
    const Run* runs = s.runs.data() + o.first;
    const size_t nRuns = o.count;
    const double area = double(o.area);
    const double bw = o.box.right - o.box.left + 1, bh = o.box.bottom - o.box.top + 1;
    auto put = [&](int id, double v) {
        if (want[id])
            out[id] = v;
    };
    put(OPXBLB_M_AREA, area);
    put(OPXBLB_M_BOXX, bw);
    put(OPXBLB_M_BOXY, bh);
    put(OPXBLB_M_BOX_XY, bw / bh);
    put(OPXBLB_M_BOX_AREA, area / (bw * bh));
    put(OPXBLB_M_CLASS, double(o.flags & 0xFF));
    put(OPXBLB_M_SRANGE, double(s.rangeNumber));
    put(OPXBLB_M_PERAREA, s.areaPixels > 0 ? area / double(s.areaPixels) : 0.0);
    {
        const double W = s.areaBox.right - s.areaBox.left + 1, H = s.areaBox.bottom - s.areaBox.top + 1;
        const double d = (W - bw) * (H - bh);
        put(OPXBLB_M_SIZECOUNT, W > bw && H > bh && d > 0 ? W * H / d : 1.0);
    }
    put(OPXBLB_M_CLUSTER, s.typicalSize > 0 ? std::max(1.0, std::round(area / s.typicalSize)) : 1.0);

    // Moments of the pixel centres, relative to the box corner.
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (size_t k = 0; k < nRuns; ++k) {
        const Run& r = runs[k];
        const double a = r.x0 - o.box.left, b = r.x1 - o.box.left, y = r.y - o.box.top;
        const double n = b - a + 1;
        const double s1 = (a + b) * n / 2;
        const double s2 = (b * (b + 1) * (2 * b + 1) - (a - 1) * a * (2 * a - 1)) / 6;
        sx += s1;
        sy += y * n;
        sxx += s2;
        syy += y * y * n;
        sxy += y * s1;
    }
    const double mx = sx / area, my = sy / area;
    const double cx = o.box.left + mx, cy = o.box.top + my;
    const double cxx = sxx / area - mx * mx + 1.0 / 12, cyy = syy / area - my * my + 1.0 / 12,
                 cxy = sxy / area - mx * my;
    const double half = (cxx + cyy) / 2, root = std::sqrt((cxx - cyy) * (cxx - cyy) / 4 + cxy * cxy);
    const double l1 = half + root, l2 = std::max(0.0, half - root);
    const double major = 4 * std::sqrt(l1), minor = 4 * std::sqrt(l2);
    const double phi = 0.5 * std::atan2(2 * cxy, cxx - cyy); // major axis against +x, y down
    put(OPXBLB_M_CENTRX, cx);
    put(OPXBLB_M_CENTRY, cy);
    put(OPXBLB_M_MAJORAX, major);
    put(OPXBLB_M_MINORAX, minor);
    put(OPXBLB_M_ASPECT, minor > 0 ? major / minor : 0.0);
    {
        double a = std::atan2(std::cos(phi), -std::sin(phi)) * 180 / kPi;
        a = std::fmod(a + 360.0, 180.0);
        if (a >= 180.0 - 1e-9)
            a = 0;
        put(OPXBLB_M_DIRECTION, a);
    }
    {
        const double A = major / 2, B = minor / 2;
        const double h = (A + B) > 0 ? (A - B) * (A - B) / ((A + B) * (A + B)) : 0;
        put(OPXBLB_M_PELLIPSE, kPi * (A + B) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h))));
    }

    const bool shape = wants(want,
        {OPXBLB_M_HOLEAREA, OPXBLB_M_HOLEAREARATIO, OPXBLB_M_NUMHOLES, OPXBLB_M_MAXFERRET, OPXBLB_M_MINFERRET,
            OPXBLB_M_MEANFERRET, OPXBLB_M_MAXRADIUS, OPXBLB_M_MINRADIUS, OPXBLB_M_PERIMETER, OPXBLB_M_RADIUSRATIO,
            OPXBLB_M_ROUNDNESS, OPXBLB_M_PERIMETER2, OPXBLB_M_PCONVEX, OPXBLB_M_PRATIO, OPXBLB_M_AREAPOLY,
            OPXBLB_M_FRACTDIM, OPXBLB_M_PERIMETER3, OPXBLB_M_BRANCHLEN, OPXBLB_M_DENDRITES, OPXBLB_M_ENDPOINTS,
            OPXBLB_M_MARGINATION, OPXBLB_M_CLUMPINESS});
    const bool intensity = view && view->valid()
        && wants(want,
            {OPXBLB_M_DENSITY, OPXBLB_M_RED, OPXBLB_M_GREEN, OPXBLB_M_BLUE, OPXBLB_M_IOD, OPXBLB_M_CMASSX,
                OPXBLB_M_CMASSY, OPXBLB_M_DENSMIN, OPXBLB_M_DENSMAX, OPXBLB_M_DENSDEV, OPXBLB_M_MARGINATION,
                OPXBLB_M_HETEROGENEITY, OPXBLB_M_CLUMPINESS, OPXBLB_M_DENSSUM});
    const bool hullWanted
        = wants(want, {OPXBLB_M_LENGTH, OPXBLB_M_WIDTH, OPXBLB_M_MINCALIP, OPXBLB_M_MAXCALIP, OPXBLB_M_MEANCALIP});

    LocalMask& L = sc.local;
    if (shape || intensity)
        L.build(o, runs, nRuns);
    const int W = L.W, H = L.H;

    // Leftmost and rightmost pixel of each row of the box.
    bool rowsKnown = false;
    auto rowExtremes = [&] {
        if (rowsKnown)
            return;
        rowsKnown = true;
        sc.rowLo.assign(size_t(bh), INT32_MAX);
        sc.rowHi.assign(size_t(bh), INT32_MIN);
        for (size_t k = 0; k < nRuns; ++k) {
            const size_t y = size_t(runs[k].y - o.box.top);
            sc.rowLo[y] = std::min(sc.rowLo[y], runs[k].x0);
            sc.rowHi[y] = std::max(sc.rowHi[y], runs[k].x1);
        }
    };
    // The leftmost and rightmost pixel of the rows on either side of the
    // horizontal grid line `line` of the box (lo > hi when both are empty);
    // the row extremes must be known.
    auto extremesAround = [&](int line) {
        int lo = INT32_MAX, hi = INT32_MIN;
        for (int y = line - 1; y <= line; ++y)
            if (y >= 0 && y < int(bh)) {
                lo = std::min(lo, sc.rowLo[size_t(y)]);
                hi = std::max(hi, sc.rowHi[size_t(y)]);
            }
        return std::pair {lo, hi};
    };

    if (shape) {
        double holeArea = 0, holes = 0;
        // An object of one run a row (most) has no holes.
        fillHolesLocal(L, s.connect8, sc.filled, sc.work, &holeArea, &holes, &sc.stack, nRuns == size_t(bh));
        put(OPXBLB_M_HOLEAREA, holeArea);
        put(OPXBLB_M_NUMHOLES, holes);
        put(OPXBLB_M_HOLEAREARATIO, area / (area + holeArea));

        std::vector<uint8_t>& codes = sc.codes;
        traceOutline(sc.filled, W, H, L.ox, L.oy, sc.outline, &codes);
        const double chain = chainLength(codes);
        put(OPXBLB_M_PERIMETER3, chain);

        // The filled mask has the object's row ends.
        rowExtremes();
        const double msFilled = contourOf(sc.filled, W, H, L.ox, L.oy, &sc.contour, sc.rowLo.data(), sc.rowHi.data());
        double msAll = msFilled;
        if (holeArea > 0 && want[OPXBLB_M_PERIMETER2])
            msAll = contourOf(L.m, W, H, L.ox, L.oy, nullptr, sc.rowLo.data(), sc.rowHi.data());
        const double perimeter = cornerCountLength(codes);
        put(OPXBLB_M_PERIMETER, perimeter);
        put(OPXBLB_M_PERIMETER2, chain + (msAll - msFilled));
        const double p
            = s.enabled[OPXBLB_M_PERIMETER] || !s.enabled[OPXBLB_M_PERIMETER2] ? perimeter : chain + (msAll - msFilled);
        put(OPXBLB_M_ROUNDNESS, p * p / (4 * kPi * area));

        // Lines through the centroid, radii.
        if (wants(want,
                {OPXBLB_M_MAXFERRET, OPXBLB_M_MINFERRET, OPXBLB_M_MEANFERRET, OPXBLB_M_MAXRADIUS, OPXBLB_M_MINRADIUS,
                    OPXBLB_M_RADIUSRATIO})) {
            double fmax = 0, fmin = 1e300, fsum = 0;
            ContourSoA& soa = sc.soa;
            soa.load(sc.contour, cx, cy);
            for (int a = 0; a < 90; ++a) {
                const double len = soa.chord(a);
                fmax = std::max(fmax, len);
                fmin = std::min(fmin, len);
                fsum += len;
            }
            put(OPXBLB_M_MAXFERRET, fmax);
            put(OPXBLB_M_MINFERRET, fmin);
            put(OPXBLB_M_MEANFERRET, fsum / 90);
            double rmax = 0, rmin = 0;
            radii(sc.contour, cx, cy, rmax, rmin);
            put(OPXBLB_M_MAXRADIUS, rmax);
            put(OPXBLB_M_MINRADIUS, rmin);
            put(OPXBLB_M_RADIUSRATIO, rmin > 0 ? rmax / rmin : 0.0);
        }
        if (wants(want, {OPXBLB_M_PCONVEX, OPXBLB_M_PRATIO})) {
            // The contour's vertices are midpoints of cracks; those that can
            // be on its hull are the row ends' cracks, and the points between
            // a row end and the row above or below lie inside the contour, so
            // the ends of each row give the same hull, already in (y, x) order.
            rowExtremes();
            sc.levels.clear();
            const int rows = int(bh);
            for (int line = 0; line <= rows; ++line) {
                const auto [lo, hi] = extremesAround(line);
                if (lo <= hi)
                    sc.levels.push_back({double(lo), double(hi), o.box.top + line - 0.5});
                if (line < rows && sc.rowLo[size_t(line)] <= sc.rowHi[size_t(line)])
                    sc.levels.push_back(
                        {sc.rowLo[size_t(line)] - 0.5, sc.rowHi[size_t(line)] + 0.5, double(o.box.top + line)});
            }
            convexHullLevels(sc.levels, sc.hull);
            const double pc = polygonPerimeter(sc.hull);
            put(OPXBLB_M_PCONVEX, pc);
            put(OPXBLB_M_PRATIO, perimeter > 0 ? pc / perimeter : 0.0);
        }
        put(OPXBLB_M_AREAPOLY, want[OPXBLB_M_AREAPOLY] ? polygonArea(sc.outline) : 0.0);
        put(OPXBLB_M_FRACTDIM, want[OPXBLB_M_FRACTDIM] ? dividerDimension(sc.outline, int(bw), int(bh)) : 0.0);

        if (wants(want, {OPXBLB_M_BRANCHLEN, OPXBLB_M_DENDRITES, OPXBLB_M_ENDPOINTS})) {
            double len = 0, den = 0, ends = 0;
            skeletonFigures(L.m, W, H, runs, nRuns, L.ox, L.oy, len, den, ends);
            put(OPXBLB_M_BRANCHLEN, len);
            put(OPXBLB_M_DENDRITES, den);
            put(OPXBLB_M_ENDPOINTS, ends);
        }
    }

    if (hullWanted) {
        // The hull of the pixel squares is that of the outermost corners on
        // each horizontal grid line, produced here in (y, x) order.
        sc.levels.clear();
        const int rows = int(bh);
        rowExtremes();
        for (int line = 0; line <= rows; ++line) {
            const auto [lo, hi] = extremesAround(line);
            if (lo <= hi)
                sc.levels.push_back({lo - 0.5, hi + 0.5, o.box.top + line - 0.5});
        }
        convexHullLevels(sc.levels, sc.hull);
        double wmin = 0, wmax = 0;
        hullWidths(sc.hull, wmin, wmax);
        put(OPXBLB_M_MINCALIP, wmin);
        put(OPXBLB_M_MAXCALIP, wmax);
        put(OPXBLB_M_MEANCALIP, polygonPerimeter(sc.hull) / kPi);
        put(OPXBLB_M_LENGTH, extentAlong(sc.hull, std::cos(phi), std::sin(phi)));
        put(OPXBLB_M_WIDTH, extentAlong(sc.hull, -std::sin(phi), std::cos(phi)));
    }

    if (intensity) {
        // Intensities on the local grid (object pixels only).
        sc.grey.assign(size_t(W) * size_t(H), 0.0f);
        const bool colour = view->colour;
        const int maxRun = int(bw);
        sc.rowGrey.resize(size_t(maxRun));
        if (colour)
            sc.rowRgb.resize(size_t(maxRun) * 3);
        double sum = 0, sum2 = 0, mn = 1e300, mx = -1e300, sxI = 0, syI = 0, sr = 0, sg = 0, sb = 0;
        uint64_t iSum = 0, iSum2 = 0, iSx = 0, iSy = 0;
        const float* lut = view->lut.empty() ? nullptr : view->lut.data();
        // Bytes without calibration: every sum is a whole number, exact in a
        // 64-bit integer, and below 2^53 it is the same in a double summed
        // in any order.
        const double limit = 9007199254740992.0 / (255.0 * 255.0);
        const bool bytes = view->area.type == IMC_GRAY && !lut && area * std::max(1.0, double(o.box.right)) < limit
            && area * std::max(1.0, double(o.box.bottom)) < limit;
        for (size_t k = 0; k < nRuns && bytes; ++k) {
            const Run& r = runs[k];
            const int n = r.x1 - r.x0 + 1;
            const auto* px = static_cast<const uint8_t*>(view->row(r.y));
            if (!px)
                continue;
            px += r.x0;
            float* g = sc.grey.data() + size_t(r.y - L.oy) * size_t(W) + size_t(r.x0 - L.ox);
            uint64_t s1 = 0, s2 = 0, sx = 0;
            unsigned lo = 255, hi = 0;
            for (int i = 0; i < n; ++i) {
                const unsigned v = px[i];
                g[i] = float(v);
                s1 += v;
                s2 += v * v;
                sx += uint64_t(v) * unsigned(i);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            iSum += s1;
            iSum2 += s2;
            iSx += sx + s1 * uint64_t(r.x0);
            iSy += s1 * uint64_t(r.y);
            mn = std::min(mn, double(lo));
            mx = std::max(mx, double(hi));
        }
        if (bytes) {
            sum = double(iSum);
            sum2 = double(iSum2);
            sxI = double(iSx);
            syI = double(iSy);
        }
        for (size_t k = 0; k < nRuns && !bytes; ++k) {
            const Run& r = runs[k];
            const int n = r.x1 - r.x0 + 1;
            const void* rowPtr = view->row(r.y);
            if (!rowPtr)
                continue;
            view->fetch(rowPtr, view->area.bitOffset, r.x0, n, sc.rowGrey.data(), colour ? sc.rowRgb.data() : nullptr);
            float* g = sc.grey.data() + size_t(r.y - L.oy) * size_t(W) + size_t(r.x0 - L.ox);
            for (int i = 0; i < n; ++i) {
                float v = sc.rowGrey[size_t(i)];
                if (lut)
                    v = lut[std::min(size_t(v), view->lut.size() - 1)];
                g[i] = v;
                sum += v;
                sum2 += double(v) * v;
                mn = std::min(mn, double(v));
                mx = std::max(mx, double(v));
                sxI += double(v) * (r.x0 + i);
                syI += double(v) * r.y;
            }
            if (colour)
                for (int i = 0; i < n; ++i) {
                    sr += sc.rowRgb[size_t(3 * i)];
                    sg += sc.rowRgb[size_t(3 * i + 1)];
                    sb += sc.rowRgb[size_t(3 * i + 2)];
                }
        }
        const double mean = sum / area;
        put(OPXBLB_M_DENSITY, mean);
        put(OPXBLB_M_IOD, sum);
        put(OPXBLB_M_DENSSUM, sum);
        put(OPXBLB_M_DENSMIN, mn);
        put(OPXBLB_M_DENSMAX, mx);
        put(OPXBLB_M_DENSDEV, std::sqrt(std::max(0.0, sum2 / area - mean * mean)));
        put(OPXBLB_M_CMASSX, sum != 0 ? sxI / sum : cx);
        put(OPXBLB_M_CMASSY, sum != 0 ? syI / sum : cy);
        put(OPXBLB_M_RED, colour ? sr / area : 0.0);
        put(OPXBLB_M_GREEN, colour ? sg / area : 0.0);
        put(OPXBLB_M_BLUE, colour ? sb / area : 0.0);

        if (wants(want, {OPXBLB_M_HETEROGENEITY, OPXBLB_M_CLUMPINESS})) {
            const double tol = 0.1 * std::fabs(mean);
            sc.work.assign(size_t(W) * size_t(H), 0);
            double het = 0;
            int hetCount = 0;
            // Background pixels are never heterogeneous: only the runs.
            const float meanF = float(mean), tolF = float(tol);
            for (size_t k = 0; k < nRuns; ++k) {
                const size_t at = size_t(runs[k].y - L.oy) * size_t(W) + size_t(runs[k].x0 - L.ox);
                const float* g = sc.grey.data() + at;
                uint8_t* h = sc.work.data() + at;
                const int n = runs[k].x1 - runs[k].x0 + 1;
                for (int i = 0; i < n; ++i) {
                    h[i] = uint8_t(std::fabs(g[i] - meanF) >= tolF);
                    hetCount += h[i];
                }
            }
            het = hetCount;
            put(OPXBLB_M_HETEROGENEITY, het / area);
            if (want[OPXBLB_M_CLUMPINESS]) {
                // A whole count; only object pixels can be heterogeneous.
                int left = 0;
                for (size_t k = 0; k < nRuns; ++k) {
                    const uint8_t* b = sc.work.data() + size_t(runs[k].y - L.oy) * size_t(W);
                    const uint8_t* a = b - W;
                    const uint8_t* c = b + W;
                    for (int x = runs[k].x0 - L.ox, e = runs[k].x1 - L.ox; x <= e; ++x)
                        left += a[x - 1] & a[x] & a[x + 1] & b[x - 1] & b[x] & b[x + 1] & c[x - 1] & c[x] & c[x + 1];
                }
                put(OPXBLB_M_CLUMPINESS, het > 0 ? double(left) / het : 0.0);
            }
        }
        if (want[OPXBLB_M_MARGINATION]) {
            // The sums run in raster order: over the runs when they are in
            // it (as counted), else over the whole box.
            bool raster = true;
            for (size_t k = 1; k < nRuns && raster; ++k)
                raster = runs[k].y > runs[k - 1].y || (runs[k].y == runs[k - 1].y && runs[k].x0 > runs[k - 1].x1);
            chamfer(L.m, W, H, sc.dist);
            float top = 0;
            double num = 0, den = 0;
            if (raster) {
                for (size_t k = 0; k < nRuns; ++k) {
                    const float* d = sc.dist.data() + size_t(runs[k].y - L.oy) * size_t(W) + size_t(runs[k].x0 - L.ox);
                    for (int i = 0, n = runs[k].x1 - runs[k].x0 + 1; i < n; ++i)
                        top = std::max(top, d[i]);
                }
            } else {
                for (size_t i = 0; i < sc.dist.size(); ++i)
                    top = std::max(top, sc.dist[i]);
            }
            const double dmax = top;
            const double scale = 1.0 / (dmax - 1.5 > 0 ? dmax - 1.5 : 1.0);
            // Distance measured from the pixel's outer edge, not its centre.
            auto add = [&](size_t i) {
                const double d = (sc.dist[i] - 1.5) * scale;
                num += sc.grey[i] * std::max(0.0, d);
                den += sc.grey[i];
            };
            if (raster) {
                for (size_t k = 0; k < nRuns; ++k) {
                    const size_t at = size_t(runs[k].y - L.oy) * size_t(W) + size_t(runs[k].x0 - L.ox);
                    for (size_t i = at, e = at + size_t(runs[k].x1 - runs[k].x0 + 1); i < e; ++i)
                        add(i);
                }
            } else {
                for (size_t i = 0; i < sc.dist.size(); ++i)
                    if (L.m[i])
                        add(i);
            }
            put(OPXBLB_M_MARGINATION, den != 0 ? num / den : 0.0);
        }
    }
}

} // namespace

int measureSet(Set& s, CORIMG image, const uint8_t* wantIn, const OPXBLB_PROGRESS* progress)
{
    uint8_t want[kMeas];
    std::memcpy(want, wantIn, kMeas);
    want[OPXBLB_M_AREA] = 1;
    ImageView view;
    const bool withImage = openView(image, view);
    if (image >= 0 && !withImage)
        return OPXBLB_ERR_NO_IMAGE;
    const size_t n = s.objs.size();
    // Unset here: each object's row is cleared by the thread that measures it.
    std::vector<double, UnsetAllocator<double>> values(n * kMeas);

    struct Poll final : vtimg::BandPoll {
        OpxBlbProgressFn fn = nullptr;
        int divisor = 1;
        bool cancelled(int done) override { return fn && fn(4, done / divisor, 0, 0) != 0; }
    } poll;
    if (progress && progress->callback) {
        poll.fn = progress->callback;
        poll.divisor = int(n / 32000 + 1);
        poll.fn(0, 0, 0, reinterpret_cast<intptr_t>(progress->text));
        poll.fn(2, 0, intptr_t(n) / poll.divisor, 0);
    }
    const int chunk = 64;
    bool done = true;
    try {
        done = vtimg::forEachBand(
            int(n), chunk,
            [&](int, int i0, int i1) {
                Scratch sc;
                std::fill(values.data() + size_t(i0) * kMeas, values.data() + size_t(i1) * kMeas, 0.0);
                for (int i = i0; i < i1; ++i)
                    measureWith(s, size_t(i), withImage ? &view : nullptr, want, values.data() + size_t(i) * kMeas, sc);
            },
            poll.fn ? &poll : nullptr);
    } catch (...) {
        closeView(view);
        if (poll.fn)
            poll.fn(1, 0, 0, 0);
        throw;
    }
    closeView(view);
    if (poll.fn)
        poll.fn(1, 0, 0, 0);
    if (!done)
        return OPXBLB_ERR_CANCELLED;
    s.values = std::move(values);
    std::memcpy(s.measuredMask.data(), want, kMeas);
    s.measured = true;
    s.withImage = withImage;
    s.image = image;
    return 0;
}

std::vector<POINT> outlineOf(const Set& s, size_t i)
{
    const Object& o = s.objs[i];
    LocalMask L;
    L.build(o, s.runs.data() + o.first, o.count);
    std::vector<uint8_t> filled, work;
    fillHolesLocal(L, s.connect8, filled, work, nullptr, nullptr);
    std::vector<POINT> out;
    traceOutline(filled, L.W, L.H, L.ox, L.oy, out, nullptr);
    return out;
}

std::vector<POINT> ellipseOf(const Set& s, size_t i, int points)
{
    uint8_t want[kMeas] = {};
    want[OPXBLB_M_CENTRX] = want[OPXBLB_M_CENTRY] = want[OPXBLB_M_MAJORAX] = want[OPXBLB_M_MINORAX] = 1;
    want[OPXBLB_M_DIRECTION] = 1;
    double v[kMeas] = {};
    Scratch sc;
    measureWith(s, i, nullptr, want, v, sc);
    // DIRECTION turns from the upward y axis towards +x.
    const double a = v[OPXBLB_M_DIRECTION] * kPi / 180;
    const double ux = std::sin(a), uy = -std::cos(a);
    const double A = v[OPXBLB_M_MAJORAX] / 2, B = v[OPXBLB_M_MINORAX] / 2;
    std::vector<POINT> out;
    for (int k = 0; k < points; ++k) {
        const double t = 2 * kPi * k / points;
        const double px = A * std::cos(t), py = B * std::sin(t);
        out.push_back(POINT {LONG(std::lround(v[OPXBLB_M_CENTRX] + px * ux - py * uy)),
            LONG(std::lround(v[OPXBLB_M_CENTRY] + px * uy + py * ux))});
    }
    if (!out.empty())
        out.push_back(out.front());
    return out;
}

std::vector<Run> boundaryRuns(const Set& s, size_t i)
{
    const Object& o = s.objs[i];
    LocalMask L;
    L.build(o, s.runs.data() + o.first, o.count);
    std::vector<Run> out;
    for (int y = 1; y < L.H - 1; ++y) {
        int start = -1;
        for (int x = 1; x < L.W; ++x) {
            const size_t k = size_t(y) * size_t(L.W) + size_t(x);
            const bool b
                = x < L.W - 1 && L.m[k] && !(L.m[k - 1] && L.m[k + 1] && L.m[k - size_t(L.W)] && L.m[k + size_t(L.W)]);
            if (b && start < 0)
                start = x;
            if (!b && start >= 0) {
                out.push_back(Run {y + L.oy, start + L.ox, x - 1 + L.ox});
                start = -1;
            }
        }
    }
    return out;
}

} // namespace opxblb
