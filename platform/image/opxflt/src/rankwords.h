// Rank selection over 16-bit samples for large windows, for windows over
// noise and (AVX-512, RunningColumns at the end) for windows of 31 and 32
// over smooth images, included by fltkernelset.h after rankcolumns.h and
// rankbytes.h, with their helpers and RANK_INLINE and RANK_AVX2 declared.
//
// Two passes over a strip of a band of rows.  The first takes the high
// byte of every output from column histograms of the samples' high bytes
// (ByteColumnHistograms, as for 8-bit samples), and the output's rank among
// the window's samples of that high byte.  The outputs of a strip have few
// high bytes (a median moves little from pixel to pixel): the second pass
// keeps, for every column of a narrower strip, histograms of the low bytes
// of only the samples whose high byte is one of those (16 coarse and
// 16 x 16 fine running counts, as bytes), and takes the low byte from them
// as the first pass took the high byte.  Two levels of 16 bins a pass touch
// far less memory than four levels of counts of every column.

// Strips whose low-byte counts would take more than this many bytes take
// the four-level column histograms.
constexpr size_t kMaxBytes = size_t(8) << 20;
// Windows from kWideSize on take the two passes; from kSpreadSize on where
// samples a window apart differ by kSpread or more on average (noise);
// smaller windows and smoother images keep the four levels, which cost less
// there.
constexpr int kWideSize = 48;
constexpr int kSpreadSize = 31;
constexpr int kSpread = 8192;

// The places `index` gives a strip's output high bytes (-1 for the others)
// into `places`, and the lowest and highest high byte with a place (low
// above high when none has one).
RANK_INLINE void takePlaces(const int16_t* index, int16_t* places, unsigned& low, unsigned& high)
{
    std::copy(index, index + 256, places);
    low = 255;
    high = 0;
    for (unsigned b = 0; b < 256; ++b)
        if (index[b] >= 0) {
            low = std::min(low, b);
            high = b;
        }
}

class LowByteColumns {
public:
    // For `columns` columns (a strip and its margins).
    LowByteColumns(int columns, int size)
        : m_columns(columns)
        , m_size(size)
        , m_group(255 / size)
        , m_steps(size >= kWideSize ? 4 : 0)
    {
    }

    // Starts a strip whose outputs' high bytes are those `index` gives a
    // place (0..bins - 1; -1 for the others): every count is cleared.
    RANK_INLINE void beginStrip(const int16_t* index, unsigned bins)
    {
        takePlaces(index, m_index, m_low, m_high);
        m_block = size_t(m_columns) * 16 * 17;
        m_counts.assign(m_block * bins, 0);
        m_coarseTicks.assign(bins, kStale);
        m_fineTicks.assign(size_t(bins) * 16, kStale);
        m_coarse.resize(size_t(bins) * 16);
        m_fine.resize(size_t(bins) * 256);
    }

    // Sample v enters (kAdd) or leaves column c; only samples of the
    // strip's high bytes are counted.
    template<bool kAdd> RANK_INLINE void update(int c, unsigned v)
    {
        const int i = m_index[v >> 8];
        if (i < 0)
            return;
        const unsigned b = unsigned(i);
        uint8_t* block = m_counts.data() + b * m_block;
        const size_t at = size_t(c) * 16;
        bumpRunning<kAdd>(block + at, (v >> 4) & 15);
        bumpRunning<kAdd>(block + size_t(m_columns) * 16 * (1 + ((v >> 4) & 15)) + at, v & 15);
    }

    // Starts a new row of windows: no kept sum is up to date.
    RANK_INLINE void newRow()
    {
        m_row += m_columns + m_size + 1;
        if (m_row > (1 << 29)) {
            std::fill(m_coarseTicks.begin(), m_coarseTicks.end(), kStale);
            std::fill(m_fineTicks.begin(), m_fineTicks.end(), kStale);
            m_row = 0;
        }
    }

    // The samples of a row enter (kAdd) or leave columns 0..cols.  Only
    // samples of high bytes from the strip's lowest to its highest can be
    // counted: those are picked a register of samples at a time.
    template<bool kAdd> RANK_INLINE void row(const uint16_t* s, int cols)
    {
        if (m_low > m_high)
            return;
        int c = 0;
#if RANK_AVX2
        const __m256i base = _mm256_set1_epi16(short(m_low << 8));
        const __m256i span = _mm256_set1_epi16(short(((m_high - m_low + 1) << 8) - 1));
        for (; c + 16 <= cols; c += 16) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + c));
            // Within the span where the distance from its start does not pass it.
            const __m256i out = _mm256_subs_epu16(_mm256_sub_epi16(v, base), span);
            for (uint32_t m
                 = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(out, _mm256_setzero_si256()))) & 0x55555555u;
                 m; m &= m - 1) {
                const int i = c + int(__builtin_ctz(m) / 2);
                update<kAdd>(i, s[i]);
            }
        }
#else
        const __m128i base = _mm_set1_epi16(short(m_low << 8));
        const __m128i span = _mm_set1_epi16(short(((m_high - m_low + 1) << 8) - 1));
        for (; c + 8 <= cols; c += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
            const __m128i out = _mm_subs_epu16(_mm_sub_epi16(v, base), span);
            for (uint32_t m = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(out, _mm_setzero_si128()))) & 0x5555u; m;
                 m &= m - 1) {
                const int i = c + int(__builtin_ctz(m) / 2);
                update<kAdd>(i, s[i]);
            }
        }
#endif
        for (; c < cols; ++c)
            update<kAdd>(c, s[c]);
    }

    // The low byte of the rest-th smallest (from 0) of the samples of high
    // byte `high` in the window of columns [x, x + size).  Windows below
    // kWideSize sum their counts afresh every time: over noise the outputs
    // change high byte at every other pixel, and a kept sum stepped along
    // the row cost more than it saved there (its steps vary in number from
    // pixel to pixel); wider windows' sums cost more than the steps.
    RANK_INLINE unsigned select(int x, unsigned high, int rest)
    {
        if (m_steps == 0) {
            const uint8_t* block = m_counts.data() + unsigned(m_index[high]) * m_block;
            int kk = rest;
            const unsigned hi = pickBin(sumColumns(block + size_t(x) * 16, m_size, m_group), kk);
            const uint8_t* fine = block + size_t(m_columns) * 16 * (1 + hi);
            return hi << 4 | pickBin(sumColumns(fine + size_t(x) * 16, m_size, m_group), kk);
        }
        const unsigned b = unsigned(m_index[high]);
        const int tick = m_row + x;
        const uint8_t* block = m_counts.data() + b * m_block;
        int kk = rest;
        const unsigned hi = pickBin(kept(m_coarse.data() + size_t(b) * 16, m_coarseTicks[b], block, x, tick), kk);
        const unsigned f = b * 16 + hi;
        const unsigned lo = pickBin(
            kept(m_fine.data() + size_t(f) * 16, m_fineTicks[f], block + size_t(m_columns) * 16 * (1 + hi), x, tick),
            kk);
        return hi << 4 | lo;
    }

private:
    static constexpr int kStale = -(1 << 30);

    // The window's counts of columns `cols` (16 a column) at column x, from
    // those kept at the column `tick` names when that is near, else summed.
    RANK_INLINE v16u kept(uint16_t* k, int& ticks, const uint8_t* cols, int x, int tick) const
    {
        const int d = tick - ticks;
        v16u s;
        if (d > m_steps) {
            s = sumColumns(cols + size_t(x) * 16, m_size, m_group);
        } else {
            std::memcpy(&s, k, sizeof s);
            const uint8_t* leave = cols + size_t(x - d) * 16;
            const uint8_t* enter = leave + size_t(m_size) * 16;
            for (int t = 0; t < d; ++t, leave += 16, enter += 16)
                s += widenCounts(enter) - widenCounts(leave);
        }
        std::memcpy(k, &s, sizeof s);
        ticks = tick;
        return s;
    }

    int m_columns;
    int m_size;
    int m_group;                       // columns summed as bytes
    int m_steps;                       // a kept sum further back is summed anew
    int16_t m_index[256] {};           // the place of each high byte's counts, -1 for none
    unsigned m_low = 255, m_high = 0;  // the lowest and highest high byte with a place
    size_t m_block = 0;                // bytes of counts a high byte
    Buffer<uint8_t> m_counts;          // [high byte][17][column][16]: coarse, then fine under each coarse bin
    Buffer<uint16_t> m_coarse, m_fine; // the window's kept counts
    Buffer<int> m_coarseTicks, m_fineTicks;
    int m_row = 0;
};

#if defined(__AVX512BW__)
// Lane i of a register of 32 16-bit lanes holds i.
RANK_INLINE __m512i laneNumbers()
{
    return _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,
        8, 7, 6, 5, 4, 3, 2, 1, 0);
}

// Inclusive running sums of the 32 16-bit lanes of n: within each 128-bit
// lane, then across them (lane i takes the last lane of the 128-bit lane
// before, i / 8 * 8 - 1, then that of two before).
RANK_INLINE __m512i runningSums(__m512i n)
{
    n = _mm512_add_epi16(n, _mm512_bslli_epi128(n, 2));
    n = _mm512_add_epi16(n, _mm512_bslli_epi128(n, 4));
    n = _mm512_add_epi16(n, _mm512_bslli_epi128(n, 8));
    const __m512i end
        = _mm512_sub_epi16(_mm512_andnot_si512(_mm512_set1_epi16(7), laneNumbers()), _mm512_set1_epi16(1));
    n = _mm512_add_epi16(n, _mm512_maskz_permutexvar_epi16(0xffffff00u, end, n));
    return _mm512_add_epi16(
        n, _mm512_maskz_permutexvar_epi16(0xffff0000u, _mm512_sub_epi16(end, _mm512_set1_epi16(8)), n));
}

// The low bytes for narrow strips over noise, where each of the outputs'
// high bytes holds a few dozen samples of the strip's window rows at most:
// those samples are kept, for each high byte, as one register of 32 keys
// (low byte, then column) in order.  A row of the window leaving or
// entering moves a few keys; an output picks, among the keys of its high
// byte, those of its window's columns, and takes the rest-th of them, in a
// few operations without a loop or a branch (a bit deposit, BMI2).  More
// than 32 samples of one high byte in the rows leave the strip's remaining
// rows to LowByteColumns.
//
// The windows at the image's edges repeat its edge rows and columns: each
// such sample is kept once, and counted as often as the window holds it
// (selectRepeated).  The image's first and last rows' keys are marked
// (kEdgeRow, beside the column), and the strip's first or last column
// stands for the columns of the margin beyond it that repeat it.
class SortedLowBytes {
public:
    static constexpr int kKeys = 32;
    // A key's low seven bits hold the column (a strip and its margins have
    // at most kMaxColumns - 1; free keys have kMaxColumns), the eighth
    // marks the image's first and last rows.
    static constexpr int kMaxColumns = 127;
    static constexpr uint16_t kEdgeRow = 0x80;

    // Starts a strip whose outputs' high bytes are those `index` gives a
    // place (0..bins - 1; -1 for the others).  Column `left` (-1 for none)
    // stands for the columns before it too, column `right` (-1 for none)
    // for those after it up to `last`.
    RANK_INLINE void beginStrip(const int16_t* index, unsigned bins, int left = -1, int right = -1, int last = 0)
    {
        takePlaces(index, m_index, m_low, m_high);
        m_keys.assign(size_t(bins) * kKeys, 0xffff);
        m_counts.assign(bins, 0);
        m_full = false;
        m_left = left;
        m_right = right;
        m_last = last;
    }

    // Whether a high byte had more samples than a register holds.
    bool full() const { return m_full; }

    // The samples `s` of a row enter (kAdd) or leave columns c0..c1 (below
    // kMaxColumns), marked with `mark` (0 or kEdgeRow).  Only samples of
    // high bytes from the strip's lowest to its highest can count, picked a
    // register of samples at a time.
    template<bool kAdd> RANK_INLINE void row(const uint16_t* s, int c0, int c1, uint16_t mark = 0)
    {
        if (m_low > m_high)
            return;
        const __m512i base = _mm512_set1_epi16(short(m_low << 8));
        const __m512i span = _mm512_set1_epi16(short(((m_high - m_low + 1) << 8) - 1));
        int c = c0;
        for (; c + 32 <= c1; c += 32) {
            const __m512i v = _mm512_loadu_si512(s + c);
            // Within the span where the distance from its start does not pass it.
            for (uint32_t m
                 = _mm512_cmpeq_epi16_mask(_mm512_subs_epu16(_mm512_sub_epi16(v, base), span), _mm512_setzero_si512());
                 m; m &= m - 1) {
                const int i = c + __builtin_ctz(m);
                update<kAdd>(i, s[i], mark);
            }
        }
        for (; c < c1; ++c)
            update<kAdd>(c, s[c], mark);
    }

    // The low byte of the rest-th smallest (from 0) of the samples of high
    // byte `high` in the window of columns [x, x + size), where the window
    // holds every kept sample once.
    RANK_INLINE unsigned select(int x, unsigned high, int rest, int size) const
    {
        const uint16_t* keys = m_keys.data() + size_t(m_index[high]) * kKeys;
        const __m512i k = _mm512_loadu_si512(keys);
        const __m512i column = _mm512_and_si512(k, _mm512_set1_epi16(kMaxColumns));
        // The keys of the window's columns (free keys have column
        // kMaxColumns, past every window).
        const uint32_t m = _cvtmask32_u32(_mm512_cmplt_epu16_mask(
            _mm512_sub_epi16(column, _mm512_set1_epi16(short(x))), _mm512_set1_epi16(short(size))));
        // The rest-th of them: the bit a deposit of bit `rest` into the
        // mask lands on.
        const unsigned at = unsigned(__builtin_ctz(_pdep_u32(1u << rest, m)));
        return unsigned(keys[at] >> 8);
    }

    // The same where the window holds the marked samples `repeat` times and
    // the strip's edge columns as often as it holds the columns they stand
    // for: each key counts the columns it stands for within the window
    // (times `repeat` if marked), and the rest-th sample is under the first
    // key whose running count passes `rest`.
    RANK_INLINE unsigned selectRepeated(int x, unsigned high, int rest, int size, int repeat) const
    {
        const uint16_t* keys = m_keys.data() + size_t(m_index[high]) * kKeys;
        const __m512i k = _mm512_loadu_si512(keys);
        const __m512i column = _mm512_and_si512(k, _mm512_set1_epi16(kMaxColumns));
        const __m512i zero = _mm512_setzero_si512();
        // The columns [first, last] each key stands for, within the window.
        const __m512i first = _mm512_max_epi16(
            _mm512_mask_mov_epi16(column, _mm512_cmpeq_epi16_mask(column, _mm512_set1_epi16(short(m_left))), zero),
            _mm512_set1_epi16(short(x)));
        const __m512i last = _mm512_min_epi16(
            _mm512_mask_mov_epi16(column, _mm512_cmpeq_epi16_mask(column, _mm512_set1_epi16(short(m_right))),
                _mm512_set1_epi16(short(m_last))),
            _mm512_set1_epi16(short(x + size - 1)));
        __m512i n = _mm512_max_epi16(_mm512_sub_epi16(_mm512_add_epi16(last, _mm512_set1_epi16(1)), first), zero);
        n = _mm512_mask_mullo_epi16(
            n, _mm512_test_epi16_mask(k, _mm512_set1_epi16(short(kEdgeRow))), n, _mm512_set1_epi16(short(repeat)));
        n = runningSums(n);
        const unsigned at = unsigned(__builtin_popcount(_mm512_cmple_epu16_mask(n, _mm512_set1_epi16(short(rest)))));
        return unsigned(keys[at] >> 8);
    }

private:
    template<bool kAdd> RANK_INLINE void update(int c, unsigned v, uint16_t mark)
    {
        const int b = m_index[v >> 8];
        if (b < 0)
            return;
        const unsigned n = m_counts[size_t(b)];
        uint16_t* keys = m_keys.data() + size_t(b) * kKeys;
        const uint16_t key = uint16_t((v & 255) << 8 | mark | unsigned(c));
        const __m512i k = _mm512_loadu_si512(keys);
        const __m512i lane = laneNumbers();
        const __m512i one = _mm512_set1_epi16(1);
        if (kAdd) {
            if (n == kKeys) {
                m_full = true;
                return;
            }
            // Keys from its place on move up one lane.
            const unsigned at = unsigned(__builtin_popcount(_mm512_cmplt_epu16_mask(k, _mm512_set1_epi16(short(key)))));
            const __m512i from
                = _mm512_mask_sub_epi16(lane, _mm512_cmpgt_epu16_mask(lane, _mm512_set1_epi16(short(at))), lane, one);
            const __m512i moved = _mm512_permutexvar_epi16(from, k);
            _mm512_storeu_si512(keys, _mm512_mask_set1_epi16(moved, __mmask32(1u << at), short(key)));
            m_counts[size_t(b)] = uint8_t(n + 1);
        } else {
            // Keys past its place move down one lane; the last becomes free.
            const unsigned at = unsigned(__builtin_ctz(_mm512_cmpeq_epi16_mask(k, _mm512_set1_epi16(short(key)))));
            const __m512i from
                = _mm512_mask_add_epi16(lane, _mm512_cmpge_epu16_mask(lane, _mm512_set1_epi16(short(at))), lane, one);
            const __m512i moved = _mm512_permutexvar_epi16(from, k);
            _mm512_storeu_si512(keys, _mm512_mask_set1_epi16(moved, __mmask32(1u << 31), short(0xffff)));
            m_counts[size_t(b)] = uint8_t(n - 1);
        }
    }

    int16_t m_index[256] {};          // the place of each high byte's keys, -1 for none
    unsigned m_low = 255, m_high = 0; // the lowest and highest high byte with a place
    Buffer<uint16_t> m_keys;          // [high byte's place][32]: low byte << 8 | mark | column, in order
    Buffer<uint8_t> m_counts;         // [high byte's place]: keys held
    bool m_full = false;
    int m_left = -1, m_right = -1; // the edge columns standing for the margin's, -1 for none
    int m_last = 0;                // the margin's last column
};
#endif

// Output rows y0..y1 of the rank filter of 16-bit samples, `src` widened by
// the window's margins.  Where the outputs of a strip have too many high
// bytes, fallback(x0, x1) makes its output columns x0..x1 otherwise.
template<typename Fallback>
RANK_INLINE void rankWordsBand(
    const Plane<uint16_t>& src, Plane<uint16_t>& out, int size, int k, int y0, int y1, Fallback&& fallback)
{
    const int a = size / 2;
    const int w = out.width;
    const int rows = y1 - y0;
    const int strip = std::max(32, 480 - (size - 1));
    const int columns = std::min(w, strip) + size - 1;
    ByteColumnHistograms high(columns, size);
    // Strips of 128 outputs for the low bytes: their counts stay a few
    // megabytes where the outputs' high bytes are few.
    const int strip2 = 128;
    LowByteColumns low(std::min(w, strip2) + size - 1, size);
#if defined(__AVX512BW__)
    // Narrower strips for the keys of a register a high byte: about a dozen
    // samples of each of the strip's window rows over noise.
    const bool sorted = size < kWideSize;
    const int sortedStrip = std::max(16, 2900 / size - (size - 1));
    SortedLowBytes keys;
#else
    constexpr bool sorted = false;
    constexpr int sortedStrip = 0;
#endif
    Buffer<uint16_t> rests(size_t(std::min(w, strip)) * size_t(rows));
    for (int sx0 = 0; sx0 < w; sx0 += strip) {
        const int n = std::min(w, sx0 + strip) - sx0;
        const int cols = n + size - 1;
        // The high bytes into the output, the ranks under them aside.
        for (int j = 0; j < size; ++j) {
            const uint16_t* r = src.clampedRow(y0 + j - a) + sx0;
            for (int c = 0; c < cols; ++c)
                high.update<true>(c, r[c] >> 8);
        }
        for (int y = y0; y < y1; ++y) {
            if (y > y0) {
                const uint16_t* gone = src.clampedRow(y - 1 - a) + sx0;
                const uint16_t* come = src.clampedRow(y - 1 - a + size) + sx0;
                for (int c = 0; c < cols; ++c) {
                    high.update<false>(c, gone[c] >> 8);
                    high.update<true>(c, come[c] >> 8);
                }
            }
            high.newRow();
            uint16_t* o = out.row(y) + sx0;
            uint16_t* r = rests.data() + size_t(y - y0) * size_t(n);
            for (int x = 0; x < n; ++x) {
                int rest;
                o[x] = uint16_t(high.select(x, k, rest) << 8);
                r[x] = uint16_t(rest);
            }
        }
        for (int j = 0; j < size; ++j) {
            const uint16_t* r = src.clampedRow(y1 - 1 + j - a) + sx0;
            for (int c = 0; c < cols; ++c)
                high.update<false>(c, r[c] >> 8);
        }
        // The low bytes, in narrower strips.
        for (int s0 = 0; s0 < n; s0 += sorted ? sortedStrip : strip2) {
            const int n2 = std::min(n, s0 + (sorted ? sortedStrip : strip2)) - s0;
            const int cols2 = n2 + size - 1;
            // The outputs' high bytes, each given a place.  A flag a high
            // byte: plain stores, where setting bits of a few words chained
            // every pixel's update to the one before through memory.
            uint8_t seen[256] = {};
            for (int y = y0; y < y1; ++y) {
                const uint16_t* o = out.row(y) + sx0 + s0;
                for (int x = 0; x < n2; ++x)
                    seen[o[x] >> 8] = 1;
            }
            int16_t index[256];
            int16_t bins = 0;
            for (int b = 0; b < 256; ++b)
                index[b] = seen[b] ? bins++ : int16_t(-1);
            if (size_t(bins) * 17 * 16 * size_t(cols2) > kMaxBytes) {
                // Too many: these columns from the four levels instead.
                fallback(sx0 + s0, sx0 + s0 + n2);
                continue;
            }
            // Rows from `from` to `to` from LowByteColumns.
            auto columnRows = [&](int from, int to) {
                low.beginStrip(index, unsigned(bins));
                for (int j = 0; j < size; ++j)
                    low.row<true>(src.clampedRow(from + j - a) + sx0 + s0, cols2);
                for (int y = from; y < to; ++y) {
                    if (y > from) {
                        low.row<false>(src.clampedRow(y - 1 - a) + sx0 + s0, cols2);
                        low.row<true>(src.clampedRow(y - 1 - a + size) + sx0 + s0, cols2);
                    }
                    low.newRow();
                    uint16_t* o = out.row(y) + sx0 + s0;
                    const uint16_t* r = rests.data() + size_t(y - y0) * size_t(n) + size_t(s0);
                    for (int x = 0; x < n2; ++x)
                        o[x] = uint16_t(o[x] | low.select(x, unsigned(o[x] >> 8), r[x]));
                }
            };
#if defined(__AVX512BW__)
            if (sorted && src.height > size && cols2 < SortedLowBytes::kMaxColumns) {
                // Rows from the keys while a register holds each high byte's
                // samples, the others (crowded patches) from LowByteColumns,
                // for two windows' rows, twice as many again after each try
                // of the keys that gave a window's rows or fewer.
                //
                // The window's rows are those of the image it reaches, each
                // entered once; the image's first and last rows are marked,
                // and a window reaching past the first or last (the image is
                // taller than the window: never both) holds that row
                // `repeat` times.  The margin's columns repeating the image's
                // first or last column are not entered: that column stands
                // for them.
                const int h = src.height;
                const int e = w - 1 - (sx0 + s0) + a; // the image's last column
                const bool leftEdge = sx0 + s0 == 0, rightEdge = e < cols2;
                const int c0 = leftEdge ? a : 0, c1 = rightEdge ? e + 1 : cols2;
                // Outputs whose windows hold an edge column more than once.
                const int plain0 = leftEdge ? std::min(n2, a) : 0;
                const int plain1 = rightEdge ? std::min(std::max(e - size + 2, plain0), n2) : n2;
                // Row r of the image enters (or leaves) the window.
                auto enter = [&](int r, bool add) {
                    const uint16_t* s = src.row(r) + sx0 + s0;
                    const uint16_t mark = r == 0 || r == h - 1 ? SortedLowBytes::kEdgeRow : uint16_t(0);
                    if (add)
                        keys.row<true>(s, c0, c1, mark);
                    else
                        keys.row<false>(s, c0, c1, mark);
                };
                int vain = 0;
                for (int from = y0; from < y1;) {
                    int y = from;
                    keys.beginStrip(index, unsigned(bins), leftEdge ? a : -1, rightEdge ? e : -1, cols2 - 1);
                    for (int r = std::max(0, from - a); r <= std::min(h - 1, from - a + size - 1); ++r)
                        enter(r, true);
                    for (; y < y1 && !keys.full(); ++y) {
                        const int top = y - a, bottom = top + size - 1;
                        if (y > from) {
                            if (top > 0)
                                enter(top - 1, false);
                            if (bottom < h)
                                enter(bottom, true);
                            if (keys.full())
                                break;
                        }
                        const int repeat = top < 0 ? 1 - top : bottom >= h ? bottom - h + 2 : 1;
                        uint16_t* o = out.row(y) + sx0 + s0;
                        const uint16_t* r = rests.data() + size_t(y - y0) * size_t(n) + size_t(s0);
                        const int x0 = repeat > 1 ? n2 : plain0, x1 = repeat > 1 ? n2 : plain1;
                        for (int x = 0; x < x0; ++x)
                            o[x] = uint16_t(o[x] | keys.selectRepeated(x, unsigned(o[x] >> 8), r[x], size, repeat));
                        for (int x = x0; x < x1; ++x)
                            o[x] = uint16_t(o[x] | keys.select(x, unsigned(o[x] >> 8), r[x], size));
                        for (int x = x1; x < n2; ++x)
                            o[x] = uint16_t(o[x] | keys.selectRepeated(x, unsigned(o[x] >> 8), r[x], size, repeat));
                    }
                    vain = y > from + size ? 0 : vain + 1;
                    from = std::min(y1, y + ((2 * size) << std::min(std::max(vain - 1, 0), 10)));
                    if (y < y1)
                        columnRows(y, from);
                }
                continue;
            }
#endif
            columnRows(y0, y1);
        }
    }
}

// The spread of the samples of output rows y0..y1 within the window: the
// differences of samples a window's width apart on every eighth row, their
// sum and their number.
struct Spread {
    uint64_t sum = 0, n = 0;
};
RANK_INLINE Spread spreadOf(const Plane<uint16_t>& src, int size, int y0, int y1)
{
    Spread d;
    const int span = size - 1;
    for (int y = y0; y < y1; y += 8) {
        const uint16_t* s = src.clampedRow(y);
        for (int c = 0; c + span < src.width; ++c)
            d.sum += uint64_t(std::abs(int(s[c]) - int(s[c + span])));
        d.n += uint64_t(std::max(0, src.width - span));
    }
    return d;
}
// Whether the samples are spread widely (noise): a mean difference of
// kSpread or more.
RANK_INLINE bool widelySpread(const Spread& d)
{
    return d.n > 0 && d.sum >= uint64_t(kSpread) * d.n;
}
// Whether they are close together (smooth images): a mean difference
// below kClose.
constexpr int kClose = 2048;
RANK_INLINE bool closeTogether(const Spread& d)
{
    return d.n > 0 && d.sum < uint64_t(kClose) * d.n;
}

#if defined(__AVX512BW__)
// Windows of at most 32 columns over smooth images: a histogram of all 65536
// values for each column of outputs, moved down the column a row at a time
// (after Huang): the window's top row leaves and the row below its bottom
// enters, and the count of the window's samples below the last output is
// kept by comparing those rows with it, a register at a time.  The output
// then walks from the last one to the rank, 64 bins a step (the running
// sums of two registers).  Over smooth images the rank moves a few dozen
// values a row, so a walk takes a step or two and touches a few kilobytes,
// where the four levels of column histograms select through four levels a
// pixel.
//
// Four outputs side by side share the columns their windows have in common
// (all but three): those are counted once, in a common histogram, and each
// output's three other columns in a histogram of its own; an output walks
// over the sum of the two.  A row then costs 20 updates an output in place
// of 62, and the four walks are independent chains.  A walk far from the
// last output (a step edge, or rows that are not smooth after all) steps
// 128 bins at a time after two steps; a band whose walks take too many
// steps hands its remaining columns to fallback(x0, x1).
class RunningColumns {
public:
    static constexpr int kOutputs = 4;
    // Bins a histogram, with two registers of empty bins before and after.
    static constexpr size_t kStride = 65536 + 128;

    // The histograms of the outputs' own columns, then the common one.
    RunningColumns()
        : m_counts(kStride * (kOutputs + 1), 0)
    {
    }
    uint16_t* own(int g) { return m_counts.data() + size_t(g) * kStride + 64; }
    uint16_t* common() { return own(kOutputs); }

    // The counts of 32 bins from p of histograms h and d together.
    static RANK_INLINE __m512i counts(const uint16_t* h, const uint16_t* d, int p)
    {
        return _mm512_add_epi16(_mm512_loadu_si512(h + p), _mm512_loadu_si512(d + p));
    }
    static RANK_INLINE int laneOf(__m512i v, unsigned i)
    {
        return _mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_permutexvar_epi16(_mm512_set1_epi16(short(i)), v)))
            & 0xffff;
    }
    // The count of 128 bins from p.
    static RANK_INLINE int count128(const uint16_t* h, const uint16_t* d, int p)
    {
        const __m512i s = _mm512_add_epi16(_mm512_add_epi16(counts(h, d, p), counts(h, d, p + 32)),
            _mm512_add_epi16(counts(h, d, p + 64), counts(h, d, p + 96)));
        return _mm512_reduce_add_epi32(_mm512_madd_epi16(s, _mm512_set1_epi16(1)));
    }

    // Lane i (0..63) of the 64 lanes of lo and hi.
    static RANK_INLINE int laneOf(__m512i lo, __m512i hi, unsigned i)
    {
        return _mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_permutex2var_epi16(lo, _mm512_set1_epi16(short(i)), hi)))
            & 0xffff;
    }

    // From value m, with `lt` samples of histograms h and d below it, to
    // the k-th smallest (from 0) and the count below that, 64 bins a step;
    // `steps` grows by the steps walked.
    static RANK_INLINE void walk(const uint16_t* h, const uint16_t* d, unsigned& m, int& lt, int k, int& steps)
    {
        int p = int(m), below = lt, n = 0;
        const __m512i last = _mm512_set1_epi16(31);
        if (below > k) {
            for (;; ++n) {
                if (n >= 2 && p >= 128) {
                    const int s = count128(h, d, p - 128);
                    if (below - s > k) {
                        below -= s;
                        p -= 128;
                        ++n;
                        continue;
                    }
                }
                const __m512i v0 = counts(h, d, p - 64), v1 = counts(h, d, p - 32);
                const __m512i run0 = runningSums(v0);
                const __m512i run1 = _mm512_add_epi16(runningSums(v1), _mm512_permutexvar_epi16(last, run0));
                const int base = below - laneOf(run1, 31);
                if (base <= k) {
                    // The last bin with at most k samples below it.
                    const __m512i b0 = _mm512_sub_epi16(run0, v0), b1 = _mm512_sub_epi16(run1, v1);
                    const __m512i most = _mm512_set1_epi16(short(k - base));
                    const unsigned i = unsigned(__builtin_popcount(_mm512_cmple_epu16_mask(b0, most))
                                           + __builtin_popcount(_mm512_cmple_epu16_mask(b1, most)))
                        - 1;
                    p = p - 64 + int(i);
                    below = base + laneOf(b0, b1, i);
                    break;
                }
                below = base;
                p -= 64;
            }
        } else {
            for (;; ++n) {
                if (n >= 2 && p <= 65536 - 128) {
                    const int s = count128(h, d, p);
                    if (below + s <= k) {
                        below += s;
                        p += 128;
                        ++n;
                        continue;
                    }
                }
                const __m512i v0 = counts(h, d, p), v1 = counts(h, d, p + 32);
                const __m512i run0 = runningSums(v0);
                const __m512i run1 = _mm512_add_epi16(runningSums(v1), _mm512_permutexvar_epi16(last, run0));
                // The bins whose running count is at most k - below come
                // before the one holding the k-th sample.
                const __m512i most = _mm512_set1_epi16(short(k - below));
                const unsigned i = unsigned(__builtin_popcount(_mm512_cmple_epu16_mask(run0, most))
                    + __builtin_popcount(_mm512_cmple_epu16_mask(run1, most)));
                if (i < 64) {
                    below += laneOf(_mm512_sub_epi16(run0, v0), _mm512_sub_epi16(run1, v1), i);
                    p += int(i);
                    break;
                }
                below += laneOf(run1, 31);
                p += 64;
            }
        }
        m = unsigned(p);
        lt = below;
        steps += n + 1;
    }

private:
    Buffer<uint16_t> m_counts;
};

// Output rows y0..y1 of the rank filter of 16-bit samples through
// RunningColumns, windows of at most 32 columns, `src` widened by the
// window's margins.
template<typename Fallback>
RANK_INLINE void rankRunningBand(
    const Plane<uint16_t>& src, Plane<uint16_t>& out, int size, int k, int y0, int y1, Fallback&& fallback)
{
    constexpr int kOutputs = RunningColumns::kOutputs;
    const int a = size / 2;
    const int w = out.width;
    const __mmask32 window = __mmask32(size >= 32 ? ~0u : (1u << size) - 1);
    RunningColumns hist;
    uint16_t* const hc = hist.common();
    uint16_t* own[kOutputs];
    for (int g = 0; g < kOutputs; ++g)
        own[g] = hist.own(g);
    // Over smooth images a walk takes a step or two a row, and the first
    // of a band's columns a few dozen from the window's smallest sample.
    const int allowed = 8 * (y1 - y0) + 1024;
    for (int x0 = 0; x0 < w; x0 += kOutputs) {
        // Outputs x0..x0 + n; their windows share columns [n - 1, size) of
        // x0's, and output g has columns g..n - 2 before those and size - 1
        // + 1..g after them.
        const int n = std::min(kOutputs, w - x0);
        const int shared0 = n - 1;
        int extra[kOutputs][kOutputs - 1];
        for (int g = 0; g < n; ++g) {
            int e = 0;
            for (int i = g; i < n - 1; ++i)
                extra[g][e++] = i;
            for (int i = 1; i <= g; ++i)
                extra[g][e++] = size - 1 + i;
        }
        // Row r enters (kAdd) or leaves every histogram.
        auto rowOf = [&](const uint16_t* r, auto add) {
            constexpr int kStep = decltype(add)::value ? 1 : -1;
            for (int c = shared0; c < size; ++c)
                hc[r[c]] = uint16_t(hc[r[c]] + kStep);
            for (int g = 0; g < n; ++g)
                for (int e = 0; e < n - 1; ++e)
                    own[g][r[extra[g][e]]] = uint16_t(own[g][r[extra[g][e]]] + kStep);
        };
        unsigned m[kOutputs];
        int lt[kOutputs], steps[kOutputs];
        for (int g = 0; g < n; ++g) {
            m[g] = 65535;
            lt[g] = 0;
            steps[g] = 0;
        }
        // The first row's walks start from the output before the group's
        // (a median moves little from pixel to pixel), with the count below
        // it taken a register at a time; the first group's from its
        // windows' smallest samples, with none below them.
        if (x0 > 0)
            for (int g = 0; g < n; ++g)
                m[g] = out.row(y0)[x0 - 1];
        for (int j = 0; j < size; ++j) {
            const uint16_t* r = src.clampedRow(y0 + j - a) + x0;
            rowOf(r, std::true_type());
            for (int g = 0; g < n; ++g)
                if (x0 > 0)
                    lt[g] += __builtin_popcount(_mm512_mask_cmplt_epu16_mask(
                        window, _mm512_maskz_loadu_epi16(window, r + g), _mm512_set1_epi16(short(m[g]))));
                else
                    for (int c = 0; c < size; ++c)
                        m[g] = std::min(m[g], unsigned(r[g + c]));
        }
        for (int g = 0; g < n; ++g) {
            RunningColumns::walk(hc, own[g], m[g], lt[g], k, steps[g]);
            out.row(y0)[x0 + g] = uint16_t(m[g]);
        }
        bool far = false;
        for (int y = y0 + 1; y < y1 && !far; ++y) {
            const uint16_t* leave = src.clampedRow(y - 1 - a) + x0;
            const uint16_t* enter = src.clampedRow(y - 1 - a + size) + x0;
            for (int g = 0; g < n; ++g) {
                const __m512i at = _mm512_set1_epi16(short(m[g]));
                lt[g] += __builtin_popcount(
                             _mm512_mask_cmplt_epu16_mask(window, _mm512_maskz_loadu_epi16(window, enter + g), at))
                    - __builtin_popcount(
                        _mm512_mask_cmplt_epu16_mask(window, _mm512_maskz_loadu_epi16(window, leave + g), at));
            }
            for (int c = shared0; c < size; ++c) {
                --hc[leave[c]];
                ++hc[enter[c]];
            }
            if (n == kOutputs) {
                // A whole group: output g's own columns g..kOutputs - 2 and
                // size..size + g - 1 are known as the loops unroll, without
                // the list of columns (the last group of a row may be short).
                const uint16_t* leave2 = leave + size - (kOutputs - 1);
                const uint16_t* enter2 = enter + size - (kOutputs - 1);
                for (int g = 0; g < kOutputs; ++g)
                    for (int e = 0; e < kOutputs - 1; ++e) {
                        const int c = g + e;
                        if (c < kOutputs - 1) {
                            --own[g][leave[c]];
                            ++own[g][enter[c]];
                        } else {
                            --own[g][leave2[c]];
                            ++own[g][enter2[c]];
                        }
                    }
            } else
                for (int g = 0; g < n; ++g)
                    for (int e = 0; e < n - 1; ++e) {
                        --own[g][leave[extra[g][e]]];
                        ++own[g][enter[extra[g][e]]];
                    }
            uint16_t* o = out.row(y) + x0;
            for (int g = 0; g < n; ++g) {
                RunningColumns::walk(hc, own[g], m[g], lt[g], k, steps[g]);
                o[g] = uint16_t(m[g]);
                far = far || steps[g] > allowed;
            }
        }
        if (far) {
            fallback(x0, w);
            return;
        }
        for (int j = 0; j < size; ++j)
            rowOf(src.clampedRow(y1 - 1 + j - a) + x0, std::false_type());
    }
}
#endif
