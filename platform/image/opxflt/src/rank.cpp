// Median and rank filters.
//
// The 3 x 3 median is a fixed network of minimum and maximum operations run
// over whole rows (it vectorises).  Larger windows over 16-bit samples keep
// a histogram of every column of the window (see ColumnHistograms), so the
// cost of a pixel does not grow with the window.  Other sizes and ranks of
// integer samples slide a two-level histogram along each row (coarse bins
// of the high bits, fine bins of the value): moving one column costs one
// column of updates.  Floating-point samples are selected from a copy of the
// window.
#include "fltcore.h"
#include "vtimg/exportguard.h"
#include "vtbase/cpu.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace opxflt {
namespace {

template<typename T> inline void sort2(T& a, T& b)
{
    const T lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

template<typename T> __attribute__((always_inline)) inline void median3Row(const T* r0, const T* r1, const T* r2, T* out, int n)
{
    for (int x = 0; x < n; ++x) {
        T p0 = r0[x], p1 = r0[x + 1], p2 = r0[x + 2];
        T p3 = r1[x], p4 = r1[x + 1], p5 = r1[x + 2];
        T p6 = r2[x], p7 = r2[x + 1], p8 = r2[x + 2];
        sort2(p1, p2); sort2(p4, p5); sort2(p7, p8); sort2(p0, p1);
        sort2(p3, p4); sort2(p6, p7); sort2(p1, p2); sort2(p4, p5);
        sort2(p7, p8); sort2(p0, p3); sort2(p5, p8); sort2(p4, p7);
        sort2(p3, p6); sort2(p1, p4); sort2(p2, p5); sort2(p4, p7);
        sort2(p4, p2); sort2(p6, p4); sort2(p4, p2);
        out[x] = p4;
    }
}

template<typename T> void median3Base(const T* r0, const T* r1, const T* r2, T* out, int n) { median3Row(r0, r1, r2, out, n); }
template<typename T>
__attribute__((target("avx2"))) void median3Avx2(const T* r0, const T* r1, const T* r2, T* out, int n)
{
    median3Row(r0, r1, r2, out, n);
}

// Keeps the original where it is within `limit` of the filtered value.
template<typename T> void applyThreshold(const T* orig, T* out, int n, double limit)
{
    if (limit <= 0)
        return;
    for (int x = 0; x < n; ++x) {
        const double d = double(out[x]) - double(orig[x]);
        if (std::fabs(d) <= limit)
            out[x] = orig[x];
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

// Rank selection over 16-bit samples whose cost per pixel does not depend on
// the window (after Perreault and Hebert's constant-time median).  Every
// column of a strip of the image keeps the histogram of its `size` window
// rows at four levels, by the value's top 4, 8, 12 and all 16 bits; moving
// down a row costs two updates per column.  Along a row the window's level-1
// histogram (16 bins) is the sum of its columns' and slides by one column
// added and one taken away.  The finer levels are kept for the window only
// for the bins the selection has entered, and brought up to date lazily:
// from the column where that bin was last used (a few columns of 16-bin
// additions) or rebuilt from the window's columns when that is older than
// the window.  Each level is 16 bins wide, so every update is one vector.
typedef uint16_t v16u __attribute__((vector_size(32)));

__attribute__((always_inline)) inline v16u load16(const uint16_t* p)
{
    v16u v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
__attribute__((always_inline)) inline void store16(uint16_t* p, v16u v) { std::memcpy(p, &v, sizeof v); }
// A column's counts are at most the window's height, so they are bytes.
typedef uint8_t v16b __attribute__((vector_size(16)));
__attribute__((always_inline)) inline v16u loadCounts(const uint8_t* p)
{
    v16b v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, v16u);
}

// Histogram blocks are large and must start zeroed; each band leaves its
// block zeroed again (it takes away every sample it added), so the next band
// of the same call takes it instead of clearing or faulting in a fresh one.
// The blocks live as long as the call (a band that failed half way cannot
// hand on a block that is not clean).
class HistogramBlocks {
public:
    HistogramBlocks() = default;
    HistogramBlocks(const HistogramBlocks&) = delete;
    HistogramBlocks& operator=(const HistogramBlocks&) = delete;
    ~HistogramBlocks()
    {
        for (uint8_t* b : m_free)
            std::free(b);
    }
    uint8_t* take(size_t n)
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
    // Hands a block back: a clean one waits for the next band, one that is
    // not (its band failed half way) is freed.
    void give(uint8_t* p, bool clean)
    {
        if (!clean) {
            std::free(p);
            return;
        }
        std::lock_guard g(m_mutex);
        m_free.push_back(p);
    }

private:
    std::mutex m_mutex;
    std::vector<uint8_t*> m_free; // all of one size: one call, one strip width
};

class ColumnHistograms {
public:
    static constexpr size_t kPerColumn = 16 + 256 + 4096 + 65536;

    ColumnHistograms(int columns, HistogramBlocks& blocks)
        : m_blocks(blocks)
        , m_columns(columns)
        , m_counts(blocks.take(size_t(columns) * kPerColumn))
        , m_k2(16 * 16)
        , m_k3(256 * 16)
        , m_k4(4096 * 16)
        , m_last2(16)
        , m_last3(256)
        , m_last4(4096)
        , m_stamp2(16, 0)
        , m_stamp3(256, 0)
        , m_stamp4(4096, 0)
    {
    }
    ~ColumnHistograms() { m_blocks.give(m_counts, m_clean); }
    // The owner took away every sample it added.
    void markClean() { m_clean = true; }
    ColumnHistograms(const ColumnHistograms&) = delete;
    ColumnHistograms& operator=(const ColumnHistograms&) = delete;

    // Counts are laid out level by level, then by the bin of the level
    // above, then by column: the 16 bins of one parent bin in consecutive
    // columns are consecutive, which is what a window's sum reads.
    __attribute__((always_inline)) void add(int column, unsigned v, int delta)
    {
        const size_t n = size_t(m_columns), c = size_t(column);
        uint8_t* l1 = m_counts + c * 16 + (v >> 12);
        uint8_t* l2 = m_counts + 16 * n + ((v >> 12) * n + c) * 16 + ((v >> 8) & 15);
        uint8_t* l3 = m_counts + (16 + 256) * n + ((v >> 8) * n + c) * 16 + ((v >> 4) & 15);
        uint8_t* l4 = m_counts + (16 + 256 + 4096) * n + ((v >> 4) * n + c) * 16 + (v & 15);
        *l1 = uint8_t(*l1 + delta);
        *l2 = uint8_t(*l2 + delta);
        *l3 = uint8_t(*l3 + delta);
        *l4 = uint8_t(*l4 + delta);
    }
    // The finest counts of a strip are megabytes: fetched ahead, the
    // updates of one row do not wait on memory one after another.
    __attribute__((always_inline)) void prefetch(int column, unsigned v) const
    {
        const size_t n = size_t(m_columns);
        __builtin_prefetch(m_counts + (16 + 256 + 4096) * n + ((v >> 4) * n + size_t(column)) * 16, 1);
    }

    // Starts a new row of windows: every lazily kept bin is out of date.
    void newRow()
    {
        if (++m_gen == 0) {
            std::fill(m_stamp2.begin(), m_stamp2.end(), 0u);
            std::fill(m_stamp3.begin(), m_stamp3.end(), 0u);
            std::fill(m_stamp4.begin(), m_stamp4.end(), 0u);
            m_gen = 1;
        }
    }

    // The k-th smallest value (from 0) of the window of columns
    // [x, x + size); x runs up by one from the row's first window.
    __attribute__((always_inline)) unsigned select(int x, int size, int k, bool first)
    {
        const uint8_t* base = m_counts;
        if (first) {
            v16u s = {};
            for (int c = x; c < x + size; ++c)
                s += loadCounts(base + size_t(c) * 16);
            m_k1 = s;
        } else {
            m_k1 += loadCounts(base + size_t(x + size - 1) * 16) - loadCounts(base + size_t(x - 1) * 16);
        }
        const size_t n = size_t(m_columns);
        int below = 0;
        const unsigned b1 = pick(m_k1, k, below);
        const unsigned b2 = pick(lazy(m_k2.data(), m_last2.data(), m_stamp2.data(), b1, 16 * n, x, size), k, below);
        const unsigned p8 = (b1 << 4) | b2;
        const unsigned b3 = pick(lazy(m_k3.data(), m_last3.data(), m_stamp3.data(), p8, (16 + 256) * n, x, size), k, below);
        const unsigned p12 = (p8 << 4) | b3;
        const unsigned b4
            = pick(lazy(m_k4.data(), m_last4.data(), m_stamp4.data(), p12, (16 + 256 + 4096) * n, x, size), k, below);
        return (p12 << 4) | b4;
    }

private:
    // The bin of the 16 that holds the k-th value, `below` counting the
    // values of the bins before it.
    static __attribute__((always_inline)) unsigned pick(v16u h, int k, int& below)
    {
        unsigned i = 0;
        for (; i < 15; ++i) {
            if (below + h[i] > k)
                break;
            below += h[i];
        }
        return i;
    }

    // The window's 16 bins under bin q of the level above, brought to
    // column x.
    __attribute__((always_inline)) v16u lazy(uint16_t* kept, int* last, unsigned* stamp, unsigned q, size_t offset,
        int x, int size)
    {
        uint16_t* kq = kept + size_t(q) * 16;
        const uint8_t* base = m_counts + offset + size_t(q) * size_t(m_columns) * 16;
        v16u s;
        if (stamp[q] != m_gen || x - last[q] >= size) {
            s = v16u {};
            for (int c = x; c < x + size; ++c)
                s += loadCounts(base + size_t(c) * 16);
        } else {
            s = load16(kq);
            for (int t = last[q] + 1; t <= x; ++t)
                s += loadCounts(base + size_t(t + size - 1) * 16) - loadCounts(base + size_t(t - 1) * 16);
        }
        store16(kq, s);
        last[q] = x;
        stamp[q] = m_gen;
        return s;
    }

    HistogramBlocks& m_blocks;
    int m_columns;
    uint8_t* m_counts;
    bool m_clean = false;
    v16u m_k1 {};
    std::vector<uint16_t> m_k2, m_k3, m_k4;
    std::vector<int> m_last2, m_last3, m_last4;
    std::vector<unsigned> m_stamp2, m_stamp3, m_stamp4;
    unsigned m_gen = 0;
};

// Output rows y0..y1 of the rank filter of 16-bit samples, `src` widened by
// the window's margins; the band is done in strips of columns so the column
// histograms stay a few megabytes.
__attribute__((always_inline)) inline void rankColumnsBand(const Plane<uint16_t>& src, Plane<uint16_t>& out,
    int size, int k, int y0, int y1, HistogramBlocks& blocks)
{
    const int a = size / 2;
    const int w = out.width;
    const int strip = std::max(16, 96 - (size - 1));
    const int columns = std::min(w, strip) + size - 1;
    ColumnHistograms h(columns, blocks);
    for (int sx0 = 0; sx0 < w; sx0 += strip) {
        const int sx1 = std::min(w, sx0 + strip);
        const int cols = sx1 - sx0 + size - 1; // widened columns sx0 .. sx0 + cols
        auto addRow = [&](int r, int delta) {
            const uint16_t* s = src.clampedRow(r) + sx0;
            constexpr int kAhead = 12;
            for (int c = 0; c < std::min(cols, kAhead); ++c)
                h.prefetch(c, s[c]);
            for (int c = 0; c < cols; ++c) {
                if (c + kAhead < cols)
                    h.prefetch(c + kAhead, s[c + kAhead]);
                h.add(c, s[c], delta);
            }
        };
        for (int j = 0; j < size; ++j)
            addRow(y0 + j - a, 1);
        for (int y = y0; y < y1; ++y) {
            if (y > y0) {
                addRow(y - 1 - a, -1);
                addRow(y - 1 - a + size, 1);
            }
            h.newRow();
            uint16_t* o = out.row(y) + sx0;
            for (int x = 0; x < sx1 - sx0; ++x)
                o[x] = uint16_t(h.select(x, size, k, x == 0));
        }
        // Leave the histograms empty for the next strip and the next user.
        for (int j = 0; j < size; ++j)
            addRow(y1 - 1 + j - a, -1);
    }
    h.markClean();
}

void rankColumnsBase(
    const Plane<uint16_t>& src, Plane<uint16_t>& out, int size, int k, int y0, int y1, HistogramBlocks& blocks)
{
    rankColumnsBand(src, out, size, k, y0, y1, blocks);
}
__attribute__((target("avx2"))) void rankColumnsAvx2(
    const Plane<uint16_t>& src, Plane<uint16_t>& out, int size, int k, int y0, int y1, HistogramBlocks& blocks)
{
    rankColumnsBand(src, out, size, k, y0, y1, blocks);
}

// Windows from this size on use the column histograms (below it sliding
// one row's histogram costs less than keeping four levels of columns).
constexpr int kColumnHistogramSize = 5;
constexpr int kColumnHistogramMaxSize = 127;

template<typename T>
bool rankPlane(Plane<T>& p, const Range& r, int size, double rankPercent, double thresholdPercent, Progress* progress)
{
    const int a = size / 2;
    const int n = size * size;
    const int k = std::clamp(int(std::floor(rankPercent / 100.0 * (n - 1) + 0.5)), 0, n - 1);
    const double limit = thresholdPercent > 0 ? (r.top - r.low) * thresholdPercent / 100.0 : 0;
    // The 3 x 3 median reads the rows as they are and treats the two edge
    // columns apart; the other sizes read rows widened by their margins.
    const bool median3Fast = size == 3 && k == 4;
    const Plane<T> src = median3Fast ? Plane<T>() : widen(p, a, size - 1 - a);
    Plane<T> out(p.width, p.height);
    const bool median3 = size == 3 && k == 4;
    const auto median3Kernel = vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_AVX2) ? &median3Avx2<T> : &median3Base<T>;
    auto median3Line = [&](const T* r0, const T* r1, const T* r2, T* o, int w) {
        if (w > 2)
            median3Kernel(r0, r1, r2, o + 1, w - 2);
        // The edge columns: the window repeats the edge pixel.
        for (int x : {0, w - 1}) {
            const int l = std::max(0, x - 1), c = x, rr = std::min(w - 1, x + 1);
            const T t0[3] = {r0[l], r0[c], r0[rr]}, t1[3] = {r1[l], r1[c], r1[rr]}, t2[3] = {r2[l], r2[c], r2[rr]};
            median3Row(t0, t1, t2, o + x, 1);
        }
    };
    if (median3 && limit <= 0 && p.isView() && !(progress && progress->canCancel())) {
        inPlace3(p, median3Line);
        return true;
    }
    if constexpr (std::is_same_v<T, uint16_t>) {
        if (size >= kColumnHistogramSize && size <= kColumnHistogramMaxSize) {
            const auto band = vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_AVX2) ? &rankColumnsAvx2 : &rankColumnsBase;
            HistogramBlocks blocks;
            // Tall bands: filling a strip's column histograms costs `size`
            // rows of updates per band.
            const bool done = forRows(p.height, progress, 0, [&](int y0, int y1) {
                band(src, out, size, k, y0, y1, blocks);
                for (int y = y0; y < y1; ++y)
                    applyThreshold(p.row(y), out.row(y), p.width, limit);
            }, std::max(64, std::min(256, p.height / 16)));
            if (done)
                p = std::move(out);
            return done;
        }
    }
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) {
        if (median3) {
            for (int y = y0; y < y1; ++y) {
                median3Line(p.clampedRow(y - 1), p.row(y), p.clampedRow(y + 1), out.row(y), p.width);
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
    });
    if (ok)
        p = std::move(out);
    return ok;
}

int rankFilter(CORAREA area, int size, double threshold, double rank, void* progressRecord)
{
    if (!area || size < 1 || size > OPXFLT_MAX_KERNEL || !(threshold >= 0 && threshold <= 100)
        || !(rank >= 0 && rank <= 100))
        return COR_ERR_BAD_PARAMETER;
    Progress progress(progressRecord);
    return forEachChannel(area, true, [&](auto& plane, const Range& r, int) {
        progress.begin(long(plane.height));
        return rankPlane(plane, r, size, rank, threshold, &progress) ? 0 : COR_ERR_CANCELLED;
    }, true);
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
