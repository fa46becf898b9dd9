// Rank selection over 16-bit samples whose cost per pixel does not depend on
// the window (after Perreault and Hebert's constant-time median).  Included
// by fltkernelset.h, in an unnamed namespace of each kernel file (compiled
// for its instruction set), with
//   RANK_INLINE  the attributes of every function here (always inlined)
//   RANK_AVX2    1 where AVX2 may be used, else 0
// and HistogramBlocks, Plane and the vector types v16u and v16b declared.
//
// Every column of a strip of the image keeps the histogram of its `size`
// window rows at four levels, by the value's top 4, 8, 12 and all 16 bits;
// moving down a row costs two updates per column.  Each level is 16 bins
// under one bin of the level above and is kept as running counts (bin j
// holds the values of bins 0..j), so that the window's counts are sums of
// its columns' and the bin holding the k-th value is found by one compare.
//
// Along a row the window's first level slides by one column added and one
// taken away.  The finer levels are kept for the window only for the bins
// the selection enters, and brought up to date lazily: from the column where
// that bin was last used when that is a few columns back, else summed anew
// from the window's columns (a sum reads 16 bytes a column, contiguous).
// The finest level keeps only its last bin: a median moves from bin to bin
// of 16 values faster than a kept bin would pay back.
//
// While a row of windows is selected, the finest counts the next row's
// updates will touch are fetched ahead: they are megabytes, touched at
// random by noisy images.

// Running counts d..15 of the 16 at p (bytes, or 16-bit counts) gain
// (kAdd) or lose one value: the value lies in bin d.
template<bool kAdd, typename Count> RANK_INLINE void bumpRunning(Count* p, unsigned d)
{
    static_assert(sizeof(Count) == 1 || sizeof(Count) == 2);
    using Counts = std::conditional_t<sizeof(Count) == 1, v16b, v16u>;
    alignas(64) static constexpr Count kRunning[16][16] = {
#define OPXFLT_RUNNING_ROW(d)                                                                                          \
    {0 >= d, 1 >= d, 2 >= d, 3 >= d, 4 >= d, 5 >= d, 6 >= d, 7 >= d, 8 >= d, 9 >= d, 10 >= d, 11 >= d, 12 >= d,        \
        13 >= d, 14 >= d, 15 >= d}
        OPXFLT_RUNNING_ROW(0), OPXFLT_RUNNING_ROW(1), OPXFLT_RUNNING_ROW(2), OPXFLT_RUNNING_ROW(3),
        OPXFLT_RUNNING_ROW(4), OPXFLT_RUNNING_ROW(5), OPXFLT_RUNNING_ROW(6), OPXFLT_RUNNING_ROW(7),
        OPXFLT_RUNNING_ROW(8), OPXFLT_RUNNING_ROW(9), OPXFLT_RUNNING_ROW(10), OPXFLT_RUNNING_ROW(11),
        OPXFLT_RUNNING_ROW(12), OPXFLT_RUNNING_ROW(13), OPXFLT_RUNNING_ROW(14), OPXFLT_RUNNING_ROW(15)
#undef OPXFLT_RUNNING_ROW
    };
    Counts x, s;
    std::memcpy(&x, p, sizeof x);
    std::memcpy(&s, kRunning[d], sizeof s);
    x = kAdd ? x + s : x - s;
    std::memcpy(p, &x, sizeof x);
}

// 16 running counts of one column (bytes) as 16-bit values.
RANK_INLINE v16u widenCounts(const uint8_t* p)
{
#if RANK_AVX2
    const __m256i w = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    v16u r;
    std::memcpy(&r, &w, sizeof r);
    return r;
#else
    v16b v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, v16u);
#endif
}

#if RANK_AVX2
RANK_INLINE __m256i loadPair(const uint8_t* p, int c)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + size_t(c) * 16));
}

// The sum of `size` columns' running counts from p (16 bytes a column), two
// columns a register: kPairs registers are added as bytes before they are
// widened (a column counts at most `size` values, and kPairs * size is at
// most 255).
template<int kPairs> RANK_INLINE v16u sumColumnPairs(const uint8_t* p, int size)
{
    const __m256i z = _mm256_setzero_si256();
    __m256i lo = z, hi = z;
    int c = 0;
    for (; c + 2 * kPairs <= size; c += 2 * kPairs) {
        __m256i b = loadPair(p, c);
        for (int g = 1; g < kPairs; ++g)
            b = _mm256_add_epi8(b, loadPair(p, c + 2 * g));
        lo = _mm256_add_epi16(lo, _mm256_unpacklo_epi8(b, z));
        hi = _mm256_add_epi16(hi, _mm256_unpackhi_epi8(b, z));
    }
    if (c + 2 <= size) {
        __m256i b = loadPair(p, c);
        for (c += 2; c + 2 <= size; c += 2)
            b = _mm256_add_epi8(b, loadPair(p, c));
        lo = _mm256_add_epi16(lo, _mm256_unpacklo_epi8(b, z));
        hi = _mm256_add_epi16(hi, _mm256_unpackhi_epi8(b, z));
    }
    // lo holds bins 0-7, hi bins 8-15, of the even and of the odd columns.
    const __m256i s
        = _mm256_add_epi16(_mm256_permute2x128_si256(lo, hi, 0x20), _mm256_permute2x128_si256(lo, hi, 0x31));
    v16u r;
    std::memcpy(&r, &s, sizeof r);
    if (c < size)
        r += widenCounts(p + size_t(c) * 16);
    return r;
}
#endif

// The sum of `size` columns' running counts from p (16 bytes a column).
// A column counts at most `size` values, so `group` columns (group * size
// at most 255) are added as bytes before they are widened.
RANK_INLINE v16u sumColumns(const uint8_t* p, int size, int group)
{
#if RANK_AVX2
    if (group >= 8)
        return sumColumnPairs<4>(p, size);
    if (group >= 4)
        return sumColumnPairs<2>(p, size);
    return sumColumnPairs<1>(p, size);
#else
    v16u r = {};
    for (int c = 0; c < size;) {
        v16b b;
        std::memcpy(&b, p + size_t(c) * 16, sizeof b);
        ++c;
        for (int g = 1; g < group && c < size; ++g, ++c) {
            v16b n;
            std::memcpy(&n, p + size_t(c) * 16, sizeof n);
            b += n;
        }
        r += __builtin_convertvector(b, v16u);
    }
    return r;
#endif
}

// Bin i of the running counts `p`, kk made the rank of the kk-th value
// among the values of that bin: the count of the bins below is taken off.
RANK_INLINE unsigned rankInBin(v16u p, unsigned i, int& kk)
{
    uint16_t t[17];
    t[0] = 0;
    std::memcpy(t + 1, &p, sizeof p);
    kk -= t[i];
    return i;
}

// The column histograms `h` of a strip from column sx0 (`cols` columns)
// moved down from the window of row y - 1 to that of row y: the window's
// top row leaves and the row below its bottom enters.
template<typename H, typename T>
RANK_INLINE void slideDown(H& h, const Plane<T>& src, int y, int a, int size, int sx0, int cols)
{
    const T* leave = src.clampedRow(y - 1 - a) + sx0;
    const T* enter = src.clampedRow(y - 1 - a + size) + sx0;
    for (int c = 0; c < cols; ++c) {
        h.template update<false>(c, leave[c]);
        h.template update<true>(c, enter[c]);
    }
}

// The bin of running counts `p` that holds the kk-th value (from 0); kk
// becomes its rank among the values of that bin.  kk is below p[15].
RANK_INLINE unsigned pickBin(v16u p, int& kk)
{
#if RANK_AVX2
    __m256i pv;
    std::memcpy(&pv, &p, sizeof pv);
    // The bins whose running count is at most kk come first.
    const unsigned below = unsigned(_mm256_movemask_epi8(_mm256_cmpgt_epi16(_mm256_set1_epi16(short(kk + 1)), pv)));
    const unsigned i = unsigned(__builtin_ctz(~below)) / 2;
#else
    __m128i h[2];
    std::memcpy(h, &p, sizeof h);
    const __m128i kv = _mm_set1_epi16(short(kk + 1));
    const unsigned below = unsigned(_mm_movemask_epi8(_mm_cmpgt_epi16(kv, h[0])))
        | unsigned(_mm_movemask_epi8(_mm_cmpgt_epi16(kv, h[1]))) << 16;
    const unsigned i = unsigned(__builtin_ctz(~below)) / 2;
#endif
    return rankInBin(p, i, kk);
}

class ColumnHistograms {
public:
    static constexpr size_t kPerColumn = 16 + 256 + 4096 + 65536;

    ColumnHistograms(int columns, int size, HistogramBlocks& blocks)
        : m_blocks(blocks)
        , m_columns(columns)
        , m_size(size)
        , m_group(255 / size)
        , m_maxSteps(std::max(1, size / 6))
        , m_counts(blocks.take(size_t(columns) * kPerColumn))
        , m_k2(16 * 16)
        , m_k3(256 * 16)
        , m_t2(16, kStale)
        , m_t3(256, kStale)
    {
        const size_t n = size_t(columns);
        m_level[0] = m_counts;
        m_level[1] = m_counts + 16 * n;
        m_level[2] = m_counts + (16 + 256) * n;
        m_level[3] = m_counts + (16 + 256 + 4096) * n;
    }
    ~ColumnHistograms() { m_blocks.give(m_counts, m_clean); }
    // The owner took away every sample it added.
    void markClean() { m_clean = true; }
    ColumnHistograms(const ColumnHistograms&) = delete;
    ColumnHistograms& operator=(const ColumnHistograms&) = delete;

    // Value v enters (kAdd) or leaves column c.
    template<bool kAdd> RANK_INLINE void update(int c, unsigned v)
    {
        const size_t n16 = size_t(m_columns) * 16, at = size_t(c) * 16;
        bumpRunning<kAdd>(m_level[0] + at, v >> 12);
        bumpRunning<kAdd>(m_level[1] + (v >> 12) * n16 + at, (v >> 8) & 15);
        bumpRunning<kAdd>(m_level[2] + (v >> 8) * n16 + at, (v >> 4) & 15);
        bumpRunning<kAdd>(m_level[3] + (v >> 4) * n16 + at, v & 15);
    }
    // A row of samples enters (kAdd) or leaves columns 0..cols: the finest
    // counts are fetched a few columns ahead.
    template<bool kAdd> RANK_INLINE void fillRow(const uint16_t* s, int cols)
    {
        constexpr int kAhead = 8;
        for (int c = 0; c < std::min(cols, kAhead); ++c)
            prefetch(c, s[c]);
        for (int c = 0; c < cols; ++c) {
            if (c + kAhead < cols)
                prefetch(c + kAhead, s[c + kAhead]);
            update<kAdd>(c, s[c]);
        }
    }
    // Fetches what update(c, v) will touch at the finest level.
    RANK_INLINE void prefetch(int c, unsigned v) const
    {
        __builtin_prefetch(m_level[3] + ((v >> 4) * size_t(m_columns) + size_t(c)) * 16, 1);
    }

    // Starts a new row of windows: every lazily kept bin is out of date.
    RANK_INLINE void newRow()
    {
        m_row += m_columns + m_maxSteps + 1;
        if (m_row > (1 << 29)) {
            std::fill(m_t2.data(), m_t2.data() + m_t2.size(), kStale);
            std::fill(m_t3.data(), m_t3.data() + m_t3.size(), kStale);
            m_row = 0;
        }
        m_q4 = ~0u;
    }

    // The k-th smallest value (from 0) of the window of columns
    // [x, x + size); x runs up by one from 0 along a row.
    RANK_INLINE unsigned select(int x, int k)
    {
        const int size = m_size;
        const size_t n16 = size_t(m_columns) * 16;
        const int tick = m_row + x;
        if (x == 0)
            m_k1 = sumColumns(m_level[0], size, m_group);
        else
            m_k1 += widenCounts(m_level[0] + size_t(x + size - 1) * 16) - widenCounts(m_level[0] + size_t(x - 1) * 16);
        int kk = k;
        const unsigned b1 = pickBin(m_k1, kk);
        const unsigned b2 = pickBin(lazy(m_k2.data(), m_t2.data(), b1, m_level[1] + b1 * n16, x, tick), kk);
        const unsigned p8 = (b1 << 4) | b2;
        const unsigned b3 = pickBin(lazy(m_k3.data(), m_t3.data(), p8, m_level[2] + p8 * n16, x, tick), kk);
        const unsigned p12 = (p8 << 4) | b3;
        const uint8_t* c4 = m_level[3] + p12 * n16;
        v16u s4;
        if (p12 == m_q4 && tick - m_t4 <= 2)
            s4 = steps(m_k4, c4, x - (tick - m_t4), x);
        else
            s4 = sumColumns(c4 + size_t(x) * 16, size, m_group);
        m_k4 = s4;
        m_q4 = p12;
        m_t4 = tick;
        return (p12 << 4) | pickBin(s4, kk);
    }

private:
    static constexpr int kStale = -(1 << 30);

    // The window's counts `s` at column `from` moved on to column x.
    RANK_INLINE v16u steps(v16u s, const uint8_t* cols, int from, int x) const
    {
        const uint8_t* leave = cols + size_t(from) * 16;
        const uint8_t* enter = leave + size_t(m_size) * 16;
        for (int t = from; t < x; ++t, leave += 16, enter += 16)
            s += widenCounts(enter) - widenCounts(leave);
        return s;
    }

    // The window's counts under bin q of the level above, brought to column
    // x (`tick` its place in the run of rows) from what was kept of them.
    RANK_INLINE v16u lazy(uint16_t* kept, int* ticks, unsigned q, const uint8_t* cols, int x, int tick)
    {
        uint16_t* kq = kept + size_t(q) * 16;
        const int d = tick - ticks[q];
        v16u s;
        if (d > m_maxSteps) {
            s = sumColumns(cols + size_t(x) * 16, m_size, m_group);
        } else {
            std::memcpy(&s, kq, sizeof s);
            s = steps(s, cols, x - d, x);
        }
        std::memcpy(kq, &s, sizeof s);
        ticks[q] = tick;
        return s;
    }

    HistogramBlocks& m_blocks;
    int m_columns;
    int m_size;
    int m_group;    // columns summed as bytes
    int m_maxSteps; // a kept bin further back is summed anew
    uint8_t* m_counts;
    uint8_t* m_level[4];
    bool m_clean = false;
    v16u m_k1 {};
    Buffer<uint16_t> m_k2, m_k3; // 16 counts a bin
    Buffer<int> m_t2, m_t3;      // the tick each kept bin was last brought to
    int m_row = 0;               // the tick of the row's first window
    v16u m_k4 {};                // the last bin of the finest level
    unsigned m_q4 = ~0u;
    int m_t4 = 0;
};

// Output rows y0..y1 of the rank filter of 16-bit samples, `src` widened by
// the window's margins; the band is done in strips of columns so the column
// histograms stay a few megabytes.
// Output columns x0..x1 only where x1 > x0.
RANK_INLINE void rankColumnsBand(const Plane<uint16_t>& src, Plane<uint16_t>& out, int size, int k, int y0, int y1,
    HistogramBlocks& blocks, int x0 = 0, int x1 = 0)
{
    const int a = size / 2;
    const int w = out.width;
    const int strip = std::max(16, 96 - (size - 1));
    // Blocks of one size for every band.
    const int columns = std::min(w, strip) + size - 1;
    ColumnHistograms h(columns, size, blocks);
    const int end = x1 > x0 ? x1 : w;
    for (int sx0 = x1 > x0 ? x0 : 0; sx0 < end; sx0 += strip) {
        const int n = std::min(end, sx0 + strip) - sx0;
        const int cols = n + size - 1; // widened columns sx0 .. sx0 + cols
        for (int j = 0; j < size; ++j)
            h.fillRow<true>(src.clampedRow(y0 + j - a) + sx0, cols);
        const int per = (cols + n - 1) / n; // columns fetched ahead per window
        for (int y = y0; y < y1; ++y) {
            if (y > y0)
                slideDown(h, src, y, a, size, sx0, cols);
            h.newRow();
            uint16_t* o = out.row(y) + sx0;
            if (y + 1 < y1) {
                const uint16_t* leave = src.clampedRow(y - a) + sx0;
                const uint16_t* enter = src.clampedRow(y - a + size) + sx0;
                for (int x = 0; x < n; ++x) {
                    for (int c = x * per; c < std::min(cols, x * per + per); ++c) {
                        h.prefetch(c, leave[c]);
                        h.prefetch(c, enter[c]);
                    }
                    o[x] = uint16_t(h.select(x, k));
                }
            } else {
                for (int x = 0; x < n; ++x)
                    o[x] = uint16_t(h.select(x, k));
            }
        }
        // Leave the histograms empty for the next strip and the next user.
        for (int j = 0; j < size; ++j)
            h.fillRow<false>(src.clampedRow(y1 - 1 + j - a) + sx0, cols);
    }
    h.markClean();
}
