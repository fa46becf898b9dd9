// The morphology passes over bands of rows (see morph.cpp): a kernel body
// that fltkernelset.h includes, in an unnamed namespace, in each kernel
// file of the filter library.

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
    Buffer<T> s(static_cast<size_t>(W)), g, h;
    if (n > kDirectLimit) {
        g.resize(size_t(W));
        h.resize(size_t(W));
    }
    for (int y = y0; y < y1; ++y) {
        const T* in = p.row(y);
        std::fill(s.data(), s.data() + left, in[0]);
        std::copy(in, in + p.width, s.data() + left);
        std::fill(s.data() + left + p.width, s.data() + s.size(), in[p.width - 1]);
        T* o = out.row(y);
        if (n == 3) {
            const T* a = s.data();
            for (int x = 0; x < p.width; ++x)
                o[x] = pick<Max>(pick<Max>(a[x], a[x + 1]), a[x + 2]);
            continue;
        }
        if (n <= kDirectLimit) {
            std::copy(s.data(), s.data() + p.width, o);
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
    RowBuffer<T> g(w, rows), h(w, rows);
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
    Buffer<T> buf(size_t(w) * 3);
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

// One pass of any kind.
template<bool Max, typename T>
__attribute__((always_inline)) inline void morphPassBody(
    MorphPass k, const Plane<T>& p, Plane<T>& out, int y0, int y1, int n, int a)
{
    if (k == MorphPass::Row)
        rowLine<Max>(p, out, y0, y1, n, a);
    else if (k == MorphPass::Column)
        columnLine<Max>(p, out, y0, y1, n, a);
    else if (k == MorphPass::Square3)
        square3Rows<Max>(p, out, y0, y1);
    else
        crossRows<Max>(p, out, y0, y1);
}
// The 3 x 3 square of one row from its three source rows: the column
// extremes, then their row extremes.
template<bool Max, typename T>
__attribute__((always_inline)) inline void square3LineBody(const T* a, const T* b, const T* c, T* o, int w)
{
    thread_local Buffer<T> column;
    column.resize(size_t(w));
    T* t = column.data();
    for (int x = 0; x < w; ++x)
        t[x] = pick<Max>(pick<Max>(a[x], b[x]), c[x]);
    rowLine3<Max>(t, o, w);
}
