// Grey morphology with flat structuring elements: erosion (minimum) and
// dilation (maximum) by the library's elements and by kernels, restricted
// dilation and the background of OpxFltFlatten.
//
// Lines and rectangles are row and column passes.  A short line is the
// running minimum over its offsets, a whole row at a time (it vectorises);
// a long one is van Herk / Gil-Werman: prefix and suffix extrema over
// blocks of the line's length, three operations a pixel whatever the length.
#include "morph.h"
#include "vtimg/exportguard.h"
#include "fltlevels.h"

namespace opxflt {

namespace {

constexpr int kDirectLimit = 31; // longer lines go through van Herk / Gil-Werman

template<bool Max, typename T> inline T pick(T a, T b)
{
    return Max ? std::max(a, b) : std::min(a, b);
}

template<bool Max, typename T>
__attribute__((always_inline)) inline void rowLine(const Plane<T>& p, Plane<T>& out, int y0, int y1, int n, int anchor)
{
    const int left = anchor;
    const int W = p.width + n - 1;
    std::vector<T> s(static_cast<size_t>(W)), g, h;
    if (n > kDirectLimit) {
        g.resize(size_t(W));
        h.resize(size_t(W));
    }
    for (int y = y0; y < y1; ++y) {
        const T* in = p.row(y);
        std::fill(s.begin(), s.begin() + left, in[0]);
        std::copy(in, in + p.width, s.begin() + left);
        std::fill(s.begin() + left + p.width, s.end(), in[p.width - 1]);
        T* o = out.row(y);
        if (n == 3) {
            const T* a = s.data();
            for (int x = 0; x < p.width; ++x)
                o[x] = pick<Max>(pick<Max>(a[x], a[x + 1]), a[x + 2]);
            continue;
        }
        if (n <= kDirectLimit) {
            std::copy(s.begin(), s.begin() + p.width, o);
            for (int i = 1; i < n; ++i) {
                const T* si = s.data() + i;
                for (int x = 0; x < p.width; ++x)
                    o[x] = pick<Max>(o[x], si[x]);
            }
            continue;
        }
        for (int j = 0; j < W; ++j)
            g[size_t(j)] = (j % n == 0) ? s[size_t(j)] : pick<Max>(g[size_t(j - 1)], s[size_t(j)]);
        for (int j = W - 1; j >= 0; --j)
            h[size_t(j)] = (j % n == n - 1 || j == W - 1) ? s[size_t(j)] : pick<Max>(h[size_t(j + 1)], s[size_t(j)]);
        for (int x = 0; x < p.width; ++x)
            o[x] = pick<Max>(h[size_t(x)], g[size_t(x + n - 1)]);
    }
}

template<bool Max, typename T>
__attribute__((always_inline)) inline void columnLine(
    const Plane<T>& p, Plane<T>& out, int y0, int y1, int n, int anchor)
{
    const int w = p.width;
    if (n == 3) {
        for (int y = y0; y < y1; ++y) {
            const T* a = p.clampedRow(y - anchor);
            const T* b = p.clampedRow(y - anchor + 1);
            const T* c = p.clampedRow(y - anchor + 2);
            T* o = out.row(y);
            for (int x = 0; x < w; ++x)
                o[x] = pick<Max>(pick<Max>(a[x], b[x]), c[x]);
        }
        return;
    }
    if (n <= kDirectLimit) {
        for (int y = y0; y < y1; ++y) {
            T* o = out.row(y);
            const T* first = p.clampedRow(y - anchor);
            std::copy(first, first + w, o);
            for (int i = 1; i < n; ++i) {
                const T* s = p.clampedRow(y - anchor + i);
                for (int x = 0; x < w; ++x)
                    o[x] = pick<Max>(o[x], s[x]);
            }
        }
        return;
    }
    // Blocks of n rows in the widened row index j (row j is p's row
    // j - anchor, clamped); g runs forward within a block, h backward.
    const int j0 = y0, j1 = y1 + n - 1;
    const int rows = j1 - j0;
    Plane<T> g(w, rows), h(w, rows);
    for (int j = j0; j < j1; ++j) {
        const T* s = p.clampedRow(j - anchor);
        T* gr = g.row(j - j0);
        if (j % n == 0 || j == j0)
            std::copy(s, s + w, gr);
        else {
            const T* prev = g.row(j - j0 - 1);
            for (int x = 0; x < w; ++x)
                gr[x] = pick<Max>(prev[x], s[x]);
        }
    }
    for (int j = j1 - 1; j >= j0; --j) {
        const T* s = p.clampedRow(j - anchor);
        T* hr = h.row(j - j0);
        if (j % n == n - 1 || j == j1 - 1)
            std::copy(s, s + w, hr);
        else {
            const T* next = h.row(j - j0 + 1);
            for (int x = 0; x < w; ++x)
                hr[x] = pick<Max>(next[x], s[x]);
        }
    }
    // A window [y, y + n - 1] holds at most one block start; when the band
    // start cut a block, g and h were restarted at the band's edges, which
    // only makes the blocks shorter and keeps the identity exact.
    for (int y = y0; y < y1; ++y) {
        const T* hr = h.row(y - j0);
        const T* gr = g.row(y + n - 1 - j0);
        T* o = out.row(y);
        for (int x = 0; x < w; ++x)
            o[x] = pick<Max>(hr[x], gr[x]);
    }
}

template<bool Max, typename T>
__attribute__((always_inline)) inline void crossRows(const Plane<T>& p, Plane<T>& out, int y0, int y1)
{
    const int w = p.width;
    for (int y = y0; y < y1; ++y) {
        const T* u = p.clampedRow(y - 1);
        const T* c = p.row(y);
        const T* d = p.clampedRow(y + 1);
        T* o = out.row(y);
        o[0] = pick<Max>(pick<Max>(c[0], c[std::min(1, w - 1)]), pick<Max>(u[0], d[0]));
        for (int x = 1; x < w - 1; ++x)
            o[x] = pick<Max>(pick<Max>(pick<Max>(c[x - 1], c[x]), c[x + 1]), pick<Max>(u[x], d[x]));
        if (w > 1)
            o[w - 1] = pick<Max>(pick<Max>(c[w - 2], c[w - 1]), pick<Max>(u[w - 1], d[w - 1]));
    }
}

// The extreme of each pixel and its row neighbours (the edge repeated).
template<bool Max, typename T> __attribute__((always_inline)) inline void rowLine3(const T* s, T* o, int w)
{
    if (w == 1) {
        o[0] = s[0];
        return;
    }
    o[0] = pick<Max>(s[0], s[1]);
    for (int x = 1; x < w - 1; ++x)
        o[x] = pick<Max>(pick<Max>(s[x - 1], s[x]), s[x + 1]);
    o[w - 1] = pick<Max>(s[w - 2], s[w - 1]);
}

// The 3 x 3 square in one pass: the row extremes of the three rows around
// each output row are kept in a ring, so each row's is made once.
template<bool Max, typename T>
__attribute__((always_inline)) inline void square3Rows(const Plane<T>& p, Plane<T>& out, int y0, int y1)
{
    const int w = p.width;
    std::vector<T> buf(size_t(w) * 3);
    T* ring[3] = {buf.data(), buf.data() + w, buf.data() + 2 * w};
    rowLine3<Max>(p.clampedRow(y0 - 1), ring[0], w);
    rowLine3<Max>(p.row(y0), ring[1], w);
    for (int y = y0; y < y1; ++y) {
        rowLine3<Max>(p.clampedRow(y + 1), ring[2], w);
        const T* a = ring[0];
        const T* b = ring[1];
        const T* c = ring[2];
        T* o = out.row(y);
        for (int x = 0; x < w; ++x)
            o[x] = pick<Max>(pick<Max>(a[x], b[x]), c[x]);
        T* first = ring[0];
        ring[0] = ring[1];
        ring[1] = ring[2];
        ring[2] = first;
    }
}

// The passes compiled for the baseline and for AVX2; chosen once per call.
enum class Pass { Row, Column, Cross, Square3 };
template<bool Max, typename T>
__attribute__((always_inline)) inline void runPass(
    Pass k, const Plane<T>& p, Plane<T>& out, int y0, int y1, int n, int a)
{
    if (k == Pass::Row)
        rowLine<Max>(p, out, y0, y1, n, a);
    else if (k == Pass::Column)
        columnLine<Max>(p, out, y0, y1, n, a);
    else if (k == Pass::Square3)
        square3Rows<Max>(p, out, y0, y1);
    else
        crossRows<Max>(p, out, y0, y1);
}
template<bool Max, typename T> void passBase(Pass k, const Plane<T>& p, Plane<T>& out, int y0, int y1, int n, int a)
{
    runPass<Max>(k, p, out, y0, y1, n, a);
}
template<bool Max, typename T>
__attribute__((target("avx2"))) void passAvx2(Pass k, const Plane<T>& p, Plane<T>& out, int y0, int y1, int n, int a)
{
    runPass<Max>(k, p, out, y0, y1, n, a);
}

template<typename T> auto passFor(bool max)
{
    const bool avx2 = fltLevels().avx2;
    if (max)
        return avx2 ? &passAvx2<true, T> : &passBase<true, T>;
    return avx2 ? &passAvx2<false, T> : &passBase<false, T>;
}

// The 3 x 3 square of one row from its three source rows: the column
// extremes, then their row extremes.
template<bool Max, typename T>
__attribute__((always_inline)) inline void square3LineBody(const T* a, const T* b, const T* c, T* o, int w)
{
    thread_local std::vector<T> column;
    column.resize(size_t(w));
    T* t = column.data();
    for (int x = 0; x < w; ++x)
        t[x] = pick<Max>(pick<Max>(a[x], b[x]), c[x]);
    rowLine3<Max>(t, o, w);
}
template<bool Max, typename T> void square3Line(const T* a, const T* b, const T* c, T* o, int w)
{
    square3LineBody<Max>(a, b, c, o, w);
}
template<bool Max, typename T>
__attribute__((target("avx2"))) void square3LineAvx2(const T* a, const T* b, const T* c, T* o, int w)
{
    square3LineBody<Max>(a, b, c, o, w);
}

template<typename T> bool runPass(Plane<T>& p, bool max, Pass kind, int n, int anchor, Progress* progress)
{
    // The square in place on the image's rows when nothing can cancel.
    if (kind == Pass::Square3 && p.isView() && !(progress && progress->canCancel())) {
        const bool avx2 = fltLevels().avx2;
        auto line = max ? (avx2 ? &square3LineAvx2<true, T> : &square3Line<true, T>)
                        : (avx2 ? &square3LineAvx2<false, T> : &square3Line<false, T>);
        inPlace3(p, line);
        return true;
    }
    Plane<T> out(p.width, p.height);
    const auto pass = passFor<T>(max);
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) { pass(kind, p, out, y0, y1, n, anchor); });
    if (ok)
        p = std::move(out);
    return ok;
}

} // namespace

template<typename T> bool morphLine(Plane<T>& p, bool max, bool vertical, int n, int anchor, Progress* progress)
{
    if (n <= 1)
        return true;
    return runPass(p, max, vertical ? Pass::Column : Pass::Row, n, anchor, progress);
}

template<typename T> bool morphCross(Plane<T>& p, bool max, Progress* progress)
{
    return runPass(p, max, Pass::Cross, 3, 1, progress);
}

template<typename T> bool morphSquare3(Plane<T>& p, bool max, Progress* progress)
{
    return runPass(p, max, Pass::Square3, 3, 1, progress);
}

template<typename T> bool morphElement(Plane<T>& p, bool max, int element, Progress* progress)
{
    switch (element) {
    case OPXFLT_ELEM_2x2SQUARE:
        // The pixel and its right and lower neighbours: the line's anchor at
        // its first cell.
        return morphLine(p, max, false, 2, 0, progress) && morphLine(p, max, true, 2, 0, progress);
    case OPXFLT_ELEM_3x1ROW:
        return morphLine(p, max, false, 3, 1, progress);
    case OPXFLT_ELEM_1x3COLUMN:
        return morphLine(p, max, true, 3, 1, progress);
    case OPXFLT_ELEM_3x3CROSS:
        return morphCross(p, max, progress);
    case OPXFLT_ELEM_5x5OCTAGON:
        // The 3 x 3 square followed by the cross covers the 5 x 5 square
        // without its corners.
        return runPass(p, max, Pass::Square3, 3, 1, progress) && morphCross(p, max, progress);
    default:
        return true;
    }
}

template<typename T>
bool morphCells(Plane<T>& p, bool max, const std::vector<std::pair<int, int>>& cells, Progress* progress)
{
    if (cells.empty())
        return true;
    int minDx = 0, maxDx = 0;
    for (auto [dx, dy] : cells) {
        (void)dy;
        minDx = std::min(minDx, dx);
        maxDx = std::max(maxDx, dx);
    }
    const int left = -minDx, right = maxDx;
    const Plane<T> wide = widen(p, left, right);
    Plane<T> out(p.width, p.height);
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            T* o = out.row(y);
            bool first = true;
            for (auto [dx, dy] : cells) {
                const T* s = wide.clampedRow(y + dy) + left + dx;
                if (first) {
                    std::copy(s, s + p.width, o);
                    first = false;
                } else if (max) {
                    for (int x = 0; x < p.width; ++x)
                        o[x] = std::max(o[x], s[x]);
                } else {
                    for (int x = 0; x < p.width; ++x)
                        o[x] = std::min(o[x], s[x]);
                }
            }
        }
    });
    if (ok)
        p = std::move(out);
    return ok;
}

template bool morphLine<uint8_t>(Plane<uint8_t>&, bool, bool, int, int, Progress*);
template bool morphLine<uint16_t>(Plane<uint16_t>&, bool, bool, int, int, Progress*);
template bool morphLine<float>(Plane<float>&, bool, bool, int, int, Progress*);
template bool morphCross<uint8_t>(Plane<uint8_t>&, bool, Progress*);
template bool morphCross<uint16_t>(Plane<uint16_t>&, bool, Progress*);
template bool morphCross<float>(Plane<float>&, bool, Progress*);
template bool morphElement<uint8_t>(Plane<uint8_t>&, bool, int, Progress*);
template bool morphElement<uint16_t>(Plane<uint16_t>&, bool, int, Progress*);
template bool morphElement<float>(Plane<float>&, bool, int, Progress*);
template bool morphCells<uint8_t>(Plane<uint8_t>&, bool, const std::vector<std::pair<int, int>>&, Progress*);
template bool morphCells<uint16_t>(Plane<uint16_t>&, bool, const std::vector<std::pair<int, int>>&, Progress*);
template bool morphCells<float>(Plane<float>&, bool, const std::vector<std::pair<int, int>>&, Progress*);

namespace {

int elementMorph(CORAREA area, const int* elements, int count, bool max, void* progressRecord)
{
    if (!area || count < 0 || (count > 0 && !elements))
        return COR_ERR_BAD_PARAMETER;
    for (int i = 0; i < count; ++i)
        if (elements[i] < OPXFLT_ELEM_2x2SQUARE || elements[i] > OPXFLT_ELEM_5x5OCTAGON)
            return COR_ERR_BAD_PARAMETER;
    Progress progress(progressRecord);
    return forEachChannel(
        area, true,
        [&](auto& plane, const Range&, int) {
            progress.begin(long(plane.height));
            for (int i = 0; i < count; ++i) {
                // A row and a column in turn are the 3 x 3 square: one pass.
                if (i + 1 < count
                    && ((elements[i] == OPXFLT_ELEM_3x1ROW && elements[i + 1] == OPXFLT_ELEM_1x3COLUMN)
                        || (elements[i] == OPXFLT_ELEM_1x3COLUMN && elements[i + 1] == OPXFLT_ELEM_3x1ROW))) {
                    if (!morphSquare3(plane, max, &progress))
                        return COR_ERR_CANCELLED;
                    ++i;
                    continue;
                }
                if (!morphElement(plane, max, elements[i], &progress))
                    return COR_ERR_CANCELLED;
            }
            return 0;
        },
        true);
}

int kernelMorph(CORAREA area, const OpxFltKernel* k, bool max, void* progressRecord)
{
    if (!area || !k || !k->values || k->width < 1 || k->height < 1 || k->width > OPXFLT_MAX_KERNEL
        || k->height > OPXFLT_MAX_KERNEL)
        return COR_ERR_BAD_PARAMETER;
    std::vector<std::pair<int, int>> cells;
    for (int j = 0; j < k->height; ++j)
        for (int i = 0; i < k->width; ++i)
            if (k->values[j * k->width + i] != 0)
                // A dilation reflects the element so that opening and
                // closing with the same kernel are the usual pair.
                cells.emplace_back(max ? k->xOffset - i : i - k->xOffset, max ? k->yOffset - j : j - k->yOffset);
    Progress progress(progressRecord);
    return forEachChannel(
        area, true,
        [&](auto& plane, const Range&, int) {
            progress.begin(long(plane.height));
            return morphCells(plane, max, cells, &progress) ? 0 : COR_ERR_CANCELLED;
        },
        true);
}

} // namespace
} // namespace opxflt

using namespace opxflt;

VT_EXPORT int OpxFltErode(CORAREA area, const int* elements, int count, void* progress)
try {
    return elementMorph(area, elements, count, false, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltDilate(CORAREA area, const int* elements, int count, void* progress)
try {
    return elementMorph(area, elements, count, true, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltKernelErode(CORAREA area, const OpxFltKernel* kernel, void* progress)
try {
    return kernelMorph(area, kernel, false, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltKernelDilate(CORAREA area, const OpxFltKernel* kernel, void* progress)
try {
    return kernelMorph(area, kernel, true, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
