// Rank selection over 8-bit samples whose cost per pixel does not depend on
// the window (Perreault and Hebert's constant-time median).  Included by
// fltkernelset.h in each kernel file after rankcolumns.h (whose bumpRunning,
// rankInBin and slideDown it uses), with Plane and the vector type v16u
// declared.
//
// Every column of a strip keeps the histogram of its `size` window rows at
// two levels: 16 coarse bins of the top four bits and, under each of them,
// 16 fine bins, as running counts (bin j holds the values of bins 0..j), so
// that the window's counts are sums of its columns' and the bin holding the
// k-th value is found by one compare, without a branch per bin.  Moving
// down a row costs two updates of 16 counts per column.  Along a
// row the window's coarse histogram slides by one column added and one
// taken away; a window's fine histogram is kept only under the coarse bins
// the selection enters, and brought up to date when it is entered again:
// stepped from the column where it was last used when that is near, else
// summed anew from the window's columns.  Fine bins of one coarse bin lie
// column after column, so either reads contiguous memory.

class ByteColumnHistograms {
public:
    // Counts for `columns` columns (the strip and its margins).
    ByteColumnHistograms(int columns, int size)
        : m_columns(columns)
        , m_size(size)
        , m_coarse(size_t(columns) * 16, 0)
        , m_fine(size_t(columns) * 256, 0)
    {
    }

    // Value v enters (kAdd) or leaves column c.
    template<bool kAdd> RANK_INLINE void update(int c, unsigned v)
    {
        bumpRunning<kAdd>(&m_coarse[size_t(c) * 16], v >> 4);
        bumpRunning<kAdd>(&m_fine[((v >> 4) * size_t(m_columns) + size_t(c)) * 16], v & 15);
    }
    template<bool kAdd> RANK_INLINE void row(const uint8_t* s, int cols)
    {
        for (int c = 0; c < cols; ++c)
            update<kAdd>(c, s[c]);
    }

    // Starts a row of windows: no fine histogram of the window is kept.
    RANK_INLINE void newRow()
    {
        for (int& t : m_at)
            t = kStale;
    }

    // The k-th smallest value (from 0) of the window of columns
    // [x, x + size); x runs up by one from 0 along a row.
    RANK_INLINE unsigned select(int x, int k)
    {
        int rest;
        return select(x, k, rest);
    }
    // The same, and in `rest` the rank of the k-th value among the window's
    // samples equal to it.
    RANK_INLINE unsigned select(int x, int k, int& rest)
    {
        const int size = m_size;
        if (x == 0) {
            v16u s = {};
            for (int c = 0; c < size; ++c)
                s += load(&m_coarse[size_t(c) * 16]);
            m_window = s;
        } else {
            m_window += load(&m_coarse[size_t(x + size - 1) * 16]) - load(&m_coarse[size_t(x - 1) * 16]);
        }
        int kk = k;
        const unsigned b = pickRunningBin(m_window, kk);
        const uint16_t* cols = &m_fine[size_t(b) * size_t(m_columns) * 16];
        const int d = x - m_at[b];
        v16u f;
        if (2 * d > size) {
            f = v16u {};
            for (int c = x; c < x + size; ++c)
                f += load(cols + size_t(c) * 16);
        } else {
            f = m_kept[b];
            for (int t = m_at[b]; t < x; ++t)
                f += load(cols + size_t(t + size) * 16) - load(cols + size_t(t) * 16);
        }
        m_kept[b] = f;
        m_at[b] = x;
        const unsigned v = pickRunningBin(f, kk);
        rest = kk;
        return b << 4 | v;
    }

private:
    static constexpr int kStale = -(1 << 29);

    // The bin of running counts `p` that holds the kk-th value (from 0); kk
    // becomes its rank among the values of that bin.  kk is below p[15].
    // Counts go up to 255 x 255, so they are compared unsigned.
    static RANK_INLINE unsigned pickRunningBin(v16u p, int& kk)
    {
#if RANK_AVX2
        __m256i pv;
        std::memcpy(&pv, &p, sizeof pv);
        // Bins whose running count is at most kk lie wholly below the value
        // (running counts grow, so they come first).
        const __m256i below
            = _mm256_cmpeq_epi16(_mm256_subs_epu16(pv, _mm256_set1_epi16(short(kk))), _mm256_setzero_si256());
        const unsigned i = unsigned(__builtin_ctz(~unsigned(_mm256_movemask_epi8(below)))) / 2;
#else
        __m128i h[2];
        std::memcpy(h, &p, sizeof h);
        const __m128i kv = _mm_set1_epi16(short(kk)), z = _mm_setzero_si128();
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(h[0], kv), z)))
            | unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(h[1], kv), z))) << 16;
        const unsigned i = unsigned(__builtin_ctz(~mask)) / 2;
#endif
        return rankInBin(p, i, kk);
    }
    static RANK_INLINE v16u load(const uint16_t* p)
    {
        v16u v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    int m_columns;
    int m_size;
    Buffer<uint16_t> m_coarse; // [column][16]
    Buffer<uint16_t> m_fine;   // [coarse bin][column][16]
    v16u m_window {};          // the window's coarse counts
    v16u m_kept[16] {};        // the window's fine counts under each coarse bin
    int m_at[16] {};           // the column each was brought to
};

// Output rows y0..y1 of the rank filter of 8-bit samples, `src` widened by
// the window's margins, in strips of columns whose histograms stay within
// the core's own cache.
RANK_INLINE void rankBytesBand(const Plane<uint8_t>& src, Plane<uint8_t>& out, int size, int k, int y0, int y1)
{
    const int a = size / 2;
    const int w = out.width;
    // 544 bytes a column: about 256 KB of histograms.
    const int strip = std::max(32, 480 - (size - 1));
    const int columns = std::min(w, strip) + size - 1;
    ByteColumnHistograms h(columns, size);
    for (int sx0 = 0; sx0 < w; sx0 += strip) {
        const int n = std::min(w, sx0 + strip) - sx0;
        const int cols = n + size - 1;
        for (int j = 0; j < size; ++j)
            h.row<true>(src.clampedRow(y0 + j - a) + sx0, cols);
        for (int y = y0; y < y1; ++y) {
            if (y > y0)
                slideDown(h, src, y, a, size, sx0, cols);
            h.newRow();
            uint8_t* o = out.row(y) + sx0;
            for (int x = 0; x < n; ++x)
                o[x] = uint8_t(h.select(x, k));
        }
        for (int j = 0; j < size; ++j)
            h.row<false>(src.clampedRow(y1 - 1 + j - a) + sx0, cols);
    }
}
