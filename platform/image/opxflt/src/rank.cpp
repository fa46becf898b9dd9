// Median and rank filters.
//
// The 3 x 3 median is a fixed network of minimum and maximum operations run
// over whole rows (it vectorises).  Larger windows over 16-bit samples keep
// a histogram of every column of the window (see rankcolumns.h), so the
// cost of a pixel does not grow with the window.  Other sizes and ranks of
// integer samples slide a two-level histogram along each row (coarse bins
// of the high bits, fine bins of the value): moving one column costs one
// column of updates.  Floating-point samples are selected from a copy of the
// window.
#include "fltcore.h"
#include "vtimg/exportguard.h"
#include "vtbase/cpu.h"

#include <immintrin.h>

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

typedef uint16_t v16u __attribute__((vector_size(32)));
typedef uint8_t v16b __attribute__((vector_size(16)));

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

// The rank filter of 16-bit samples through column histograms (see
// rankcolumns.h), once for the baseline and once for AVX2.
namespace basecols {
#define RANK_INLINE __attribute__((always_inline)) inline
#define RANK_AVX2 0
#include "rankcolumns.h"
#undef RANK_INLINE
#undef RANK_AVX2
} // namespace basecols

namespace avx2cols {
#define RANK_INLINE __attribute__((always_inline, target("avx2"))) inline
#define RANK_AVX2 1
#include "rankcolumns.h"
#undef RANK_INLINE
#undef RANK_AVX2
} // namespace avx2cols

// Output rows y0..y1 of the rank filter of 16-bit samples, `src` widened by
// the window's margins.
void rankColumnsBase(
    const Plane<uint16_t>& src, Plane<uint16_t>& out, int size, int k, int y0, int y1, HistogramBlocks& blocks)
{
    basecols::rankColumnsBand(src, out, size, k, y0, y1, blocks);
}
__attribute__((target("avx2"))) void rankColumnsAvx2(
    const Plane<uint16_t>& src, Plane<uint16_t>& out, int size, int k, int y0, int y1, HistogramBlocks& blocks)
{
    avx2cols::rankColumnsBand(src, out, size, k, y0, y1, blocks);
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
