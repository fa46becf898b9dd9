// Median and rank filters.
//
// The 3 x 3 and 5 x 5 medians of integer samples are fixed networks of
// minimum and maximum operations run a register of samples at a time
// across whole rows (ranknetworks.h).  Larger windows and other ranks keep
// a histogram of every column of the window, so the cost of a pixel does
// not grow with the window: two levels of 16 bins for 8-bit samples
// (rankbytes.h), four levels for 16-bit ones (rankcolumns.h), or, for large
// windows and noise, two passes of two levels, for the high byte and then
// the low byte under it (rankwords.h).  Other sizes
// and ranks of 16-bit samples slide a two-level histogram along each row
// (coarse bins of the high bits, fine bins of the value): moving one column
// costs one column of updates.  Floating-point samples are selected from a
// copy of the window.
//
// Outside the image the window repeats the nearest edge pixel.
#include "fltcore.h"
#include "vtimg/exportguard.h"
#include "fltkernels.h"
#include "vtimg/threadpool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace opxflt {

// The blocks of histograms (fltkernels.h).
HistogramBlocks::~HistogramBlocks()
{
    for (uint8_t* b : m_free)
        std::free(b);
}

uint8_t* HistogramBlocks::take(size_t n)
{
    {
        std::lock_guard g(m_mutex);
        if (!m_free.empty()) {
            uint8_t* p = m_free.back();
            m_free.pop_back();
            return p;
        }
    }
    auto* p = static_cast<uint8_t*>(std::calloc(n, 1));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void HistogramBlocks::give(uint8_t* p, bool clean) noexcept
{
    if (!clean) {
        std::free(p);
        return;
    }
    std::lock_guard g(m_mutex);
    m_free.push_back(p);
}

namespace {

// Keeps the original where it is within `limit` of the filtered value.
template<typename T> void applyThreshold(const T* orig, T* out, int n, double limit)
{
    if (limit <= 0)
        return;
    if constexpr (std::is_floating_point_v<T>) {
        for (int x = 0; x < n; ++x) {
            const double d = double(out[x]) - double(orig[x]);
            if (std::fabs(d) <= limit)
                out[x] = orig[x];
        }
    } else {
        // Integer differences are within the limit where they are within its
        // whole part; a select without a branch (noisy images would
        // mispredict one per pixel).
        const int whole = int(std::min(std::floor(limit), 65536.0));
        for (int x = 0; x < n; ++x) {
            const int d = int(out[x]) - int(orig[x]);
            out[x] = (d <= whole && -d <= whole) ? orig[x] : out[x];
        }
    }
}

// The sliding two-level histogram of integer samples below 2^bits.
class SlidingHistogram {
public:
    explicit SlidingHistogram(int bits)
        : m_shift(bits > 8 ? 8 : 4)
        , m_fine(size_t(1) << bits, 0)
        , m_coarse((size_t(1) << bits) >> (bits > 8 ? 8 : 4), 0)
    {
    }
    void add(int v)
    {
        ++m_fine[size_t(v)];
        const int c = v >> m_shift;
        ++m_coarse[size_t(c)];
        if (c < m_bin)
            ++m_below;
    }
    void remove(int v)
    {
        --m_fine[size_t(v)];
        const int c = v >> m_shift;
        --m_coarse[size_t(c)];
        if (c < m_bin)
            --m_below;
    }
    // The k-th smallest value (k from 0).
    int select(int k)
    {
        while (m_below > k) {
            --m_bin;
            m_below -= m_coarse[size_t(m_bin)];
        }
        while (m_below + m_coarse[size_t(m_bin)] <= k) {
            m_below += m_coarse[size_t(m_bin)];
            ++m_bin;
        }
        int v = m_bin << m_shift;
        int seen = m_below;
        for (;; ++v) {
            seen += m_fine[size_t(v)];
            if (seen > k)
                return v;
        }
    }

private:
    int m_shift;
    std::vector<int> m_fine;
    std::vector<int> m_coarse;
    int m_bin = 0;   // the coarse bin of the last selection
    int m_below = 0; // values in the coarse bins below it
};

// Rows of the 5 x 5 median read as they are: the windows inside the row
// go through the network a register at a time, the two columns at each
// edge through copies of their windows (the edge pixel repeated).
template<typename T> void median5Line(const T* const* r, T* o, int w, void (*kernel)(const T* const*, T*, int))
{
    auto edge = [&](int x0, int x1) {
        T t[5][16];
        const T* tr[5];
        for (int i = 0; i < 5; ++i) {
            for (int c = 0; c < x1 - x0 + 4; ++c)
                t[i][c] = r[i][std::clamp(x0 - 2 + c, 0, w - 1)];
            tr[i] = t[i];
        }
        kernel(tr, o + x0, x1 - x0);
    };
    if (w < 5) {
        edge(0, w);
        return;
    }
    kernel(r, o + 2, w - 4);
    edge(0, 2);
    edge(w - 2, w);
}

// Band height of the network passes: bands of the pool's size (about
// 256 KB; a small image is one band on the calling thread).  A band of a
// few microseconds' work costs less than the pool's taking and ending of it,
// so a 512 x 512 image in bands of 8 rows took longer on 8 threads than on
// one.
template<typename T> int networkBandRows(const Plane<T>& p)
{
    return std::max(1, vtimg::bandRows(p.height, int64_t(p.width) * int64_t(sizeof(T))));
}

// Runs an R-row pass (R odd) in place on a view of an image's rows, as
// inPlace3 does, with one copy a row: row(rows, out, width) makes an output
// row from the original rows around it (rows[R / 2] the row itself), and
// the output waits in a buffer until the R / 2 rows below it, which still
// read the original, have been made.  The rows around the edges of the
// bands are copied before any band writes.  Only where nothing can cancel.
template<int R, typename T, typename RowFn> void inPlaceRows(Plane<T>& p, RowFn&& row)
{
    constexpr int a = R / 2;
    const int h = p.height, w = p.width;
    const int band = networkBandRows(p);
    const int bands = (h + band - 1) / band;
    // Per band: the a rows above it, then the a rows below it.
    Plane<T> edges(w, 2 * a * bands);
    parallelFor(bands, [&](int b) {
        const int y0 = b * band, y1 = std::min(h, y0 + band);
        for (int i = 0; i < a; ++i) {
            std::copy(p.clampedRow(y0 - a + i), p.clampedRow(y0 - a + i) + w, edges.row(2 * a * b + i));
            std::copy(p.clampedRow(y1 + i), p.clampedRow(y1 + i) + w, edges.row(2 * a * b + a + i));
        }
    });
    parallelFor(bands, [&](int b) {
        const int y0 = b * band, y1 = std::min(h, y0 + band);
        Plane<T> outs(w, a + 1);
        auto write = [&](int y) { std::copy(outs.row(y % (a + 1)), outs.row(y % (a + 1)) + w, p.row(y)); };
        for (int y = y0; y < y1; ++y) {
            const T* rows[R];
            for (int j = 0; j < R; ++j) {
                const int yy = y + j - a;
                rows[j] = yy < y0 ? edges.row(2 * a * b + (yy - (y0 - a)))
                    : yy >= y1    ? edges.row(2 * a * b + a + (yy - y1))
                                  : p.row(yy);
            }
            row(rows, outs.row(y % (a + 1)), w);
            if (y - a >= y0)
                write(y - a);
        }
        for (int y = std::max(y0, y1 - a); y < y1; ++y)
            write(y);
    });
}

// Band height of the column-histogram filters: a band fills its strip's
// histograms from `size` rows first, so bands are tall; more bands than
// threads keep the threads busy to the end.  The result does not depend on
// the bands (the filters are exact).
int histogramBandRows(int height)
{
    const int threads = std::max(1, vtimg::poolThreads());
    return std::max(64, std::min(512, (height + 2 * threads - 1) / (2 * threads)));
}

// Windows from this size on use the column histograms (below it sliding
// one row's histogram costs less than keeping four levels of columns).
constexpr int kColumnHistogramSize = 5;
constexpr int kColumnHistogramMaxSize = 127;
// 8-bit windows from this size on: two levels of 16 bins cost less than
// sliding one histogram of 256 bins along the row.
constexpr int kByteHistogramSize = 4;

template<typename T>
bool rankPlane(Plane<T>& p, const Range& r, int size, double rankPercent, double thresholdPercent, Progress* progress)
{
    const int a = size / 2;
    const int n = size * size;
    const int k = std::clamp(int(std::floor(rankPercent / 100.0 * (n - 1) + 0.5)), 0, n - 1);
    const double limit = thresholdPercent > 0 ? (r.top - r.low) * thresholdPercent / 100.0 : 0;
    const TypeKernels<T>& kernels = kernelsFor<T>();
    // The 3 x 3 ranks (floating point: the median) and the 5 x 5 median of
    // integers read the rows as they are and treat the edge columns apart;
    // the other filters read rows widened by their margins.
    constexpr bool kInteger = !std::is_floating_point_v<T>;
    const bool rank3 = size == 3 && (k == 4 || kInteger);
    const bool median5 = kInteger && size == 5 && k == 12;
    const Plane<T> src = rank3 || median5 ? Plane<T>() : widen(p, a, size - 1 - a);
    Plane<T> out = outputFor(p);
    const auto kernel3 = rank3 ? kernels.rank3[k] : nullptr;
    auto rank3Line = [&, kernel = kernel3](const T* r0, const T* r1, const T* r2, T* o, int w) {
        if (w > 2)
            kernel(r0, r1, r2, o + 1, w - 2);
        // The edge columns: the window repeats the edge pixel.
        for (int x : {0, w - 1}) {
            const int l = std::max(0, x - 1), c = x, rr = std::min(w - 1, x + 1);
            const T t0[3] = {r0[l], r0[c], r0[rr]}, t1[3] = {r1[l], r1[c], r1[rr]}, t2[3] = {r2[l], r2[c], r2[rr]};
            kernel(t0, t1, t2, o + x, 1);
        }
    };
    // Without a threshold or a cancel the image's own rows can be worked in
    // place (a cancel must leave the area as it was).
    const bool inPlace = limit <= 0 && p.inPlaceView() && !(progress && progress->canCancel());
    if (rank3 && inPlace) {
        inPlaceRows<3>(p, [&](const T* const* rows, T* o, int w) { rank3Line(rows[0], rows[1], rows[2], o, w); });
        return true;
    }
    auto finish = [&](bool done) {
        if (done)
            p = std::move(out);
        return done;
    };
    if constexpr (kInteger) {
        if (median5) {
            const auto kernel = kernels.median5;
            if (inPlace) {
                inPlaceRows<5>(p, [&](const T* const* rows, T* o, int w) { median5Line(rows, o, w, kernel); });
                return true;
            }
            return finish(forRows(
                p.height, progress, 0,
                [&](int y0, int y1) {
                    for (int y = y0; y < y1; ++y) {
                        const T* rows[5];
                        for (int j = 0; j < 5; ++j)
                            rows[j] = p.clampedRow(y + j - 2);
                        median5Line(rows, out.row(y), p.width, kernel);
                        applyThreshold(p.row(y), out.row(y), p.width, limit);
                    }
                },
                networkBandRows(p)));
        }
    }
    if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>) {
        const bool histograms = std::is_same_v<T, uint8_t>
            ? size >= kByteHistogramSize
            : size >= kColumnHistogramSize && size <= kColumnHistogramMaxSize;
        if (histograms) {
            const auto band = kernels.rankBand;
            const auto keys = kernels.rankKeysBand;
            HistogramBlocks blocks;
            return finish(forRows(
                p.height, progress, 0,
                [&](int y0, int y1) {
                    if (!keys || !keys(src, out, size, k, y0, y1, blocks))
                        band(src, out, size, k, y0, y1, blocks);
                    for (int y = y0; y < y1; ++y)
                        applyThreshold(p.row(y), out.row(y), p.width, limit);
                },
                histogramBandRows(p.height)));
        }
    }
    const bool ok = forRows(
        p.height, progress, 0,
        [&](int y0, int y1) {
            if (rank3) {
                for (int y = y0; y < y1; ++y) {
                    rank3Line(p.clampedRow(y - 1), p.row(y), p.clampedRow(y + 1), out.row(y), p.width);
                    applyThreshold(p.row(y), out.row(y), p.width, limit);
                }
                return;
            }
            if constexpr (std::is_floating_point_v<T>) {
                std::vector<T> win(static_cast<size_t>(n));
                for (int y = y0; y < y1; ++y) {
                    for (int x = 0; x < p.width; ++x) {
                        size_t i = 0;
                        for (int j = 0; j < size; ++j) {
                            const T* s = src.clampedRow(y + j - a) + x;
                            for (int c = 0; c < size; ++c)
                                win[i++] = s[c];
                        }
                        std::nth_element(win.begin(), win.begin() + k, win.end());
                        out.row(y)[x] = win[size_t(k)];
                    }
                    applyThreshold(p.row(y), out.row(y), p.width, limit);
                }
            } else {
                SlidingHistogram h(sizeof(T) == 1 ? 8 : 16);
                std::vector<const T*> rows(static_cast<size_t>(size));
                for (int y = y0; y < y1; ++y) {
                    for (int j = 0; j < size; ++j)
                        rows[size_t(j)] = src.clampedRow(y + j - a);
                    for (int j = 0; j < size; ++j)
                        for (int c = 0; c < size; ++c)
                            h.add(rows[size_t(j)][c]);
                    T* o = out.row(y);
                    o[0] = T(h.select(k));
                    for (int x = 1; x < p.width; ++x) {
                        for (int j = 0; j < size; ++j) {
                            h.remove(rows[size_t(j)][x - 1]);
                            h.add(rows[size_t(j)][x - 1 + size]);
                        }
                        o[x] = T(h.select(k));
                    }
                    // Empty the histogram for the next row.
                    for (int j = 0; j < size; ++j)
                        for (int c = 0; c < size; ++c)
                            h.remove(rows[size_t(j)][p.width - 1 + c]);
                    applyThreshold(p.row(y), o, p.width, limit);
                }
            }
        },
        rank3 ? networkBandRows(p) : 0);
    if (ok)
        p = std::move(out);
    return ok;
}

int rankFilter(CORAREA area, int size, double threshold, double rank, void* progressRecord)
{
    if (!area || size < 1 || size > OPXFLT_MAX_KERNEL || !(threshold >= 0 && threshold <= 100)
        || !(rank >= 0 && rank <= 100))
        return COR_ERR_BAD_PARAMETER;
    return filterChannels(area, progressRecord, [&](auto& plane, const Range& r, Progress& progress) {
        return rankPlane(plane, r, size, rank, threshold, &progress);
    });
}

} // namespace
} // namespace opxflt

using namespace opxflt;

VT_EXPORT int OpxFltMedian(CORAREA area, int size, double threshold, void* progress)
try {
    return rankFilter(area, size, threshold, 50.0, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltRank(CORAREA area, int size, double threshold, double rank, void* progress)
try {
    return rankFilter(area, size, threshold, rank, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
