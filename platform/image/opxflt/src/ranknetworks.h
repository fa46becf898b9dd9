// The 3 x 3 ranks and the 5 x 5 median of integer samples as fixed networks of
// minimum and maximum operations, run on a register of samples at a time
// across a row.  Included by fltkernelset.h in an unnamed namespace
// of each kernel file (compiled for its instruction set), with
//   RANK_INLINE  the attributes of every function here
//   RANK_AVX2    1 where AVX2 may be used, else 0 (SSE2)
//
// Each column of the window is sorted first (once per column and row, for
// every window it belongs to); the median of windows of sorted columns
// needs far fewer operations than that of unsorted samples.  For 3 x 3 the
// median is the median of the largest of the column minima, the median of
// the column medians and the smallest of the column maxima.  For 5 x 5 the
// network below merges the five sorted columns keeping only what leads to
// the 13th value (it was derived from odd-even merges of the columns with
// every comparison that cannot reach the median taken away, and checked on
// every input of zeros and ones with sorted columns, which by the zero-one
// principle covers all inputs).

#if RANK_AVX2
typedef __m256i NetVec;
RANK_INLINE NetVec netLoad(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
RANK_INLINE void netStore(void* p, NetVec v)
{
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}
template<typename T> struct VecOps {
    static RANK_INLINE NetVec min(NetVec a, NetVec b)
    {
        if constexpr (sizeof(T) == 1)
            return _mm256_min_epu8(a, b);
        else
            return _mm256_min_epu16(a, b);
    }
    static RANK_INLINE NetVec max(NetVec a, NetVec b)
    {
        if constexpr (sizeof(T) == 1)
            return _mm256_max_epu8(a, b);
        else
            return _mm256_max_epu16(a, b);
    }
};
#else
typedef __m128i NetVec;
RANK_INLINE NetVec netLoad(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
RANK_INLINE void netStore(void* p, NetVec v)
{
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}
template<typename T> struct VecOps {
    // SSE2 has no 16-bit unsigned minimum: a - (a -sat b) is min(a, b).
    static RANK_INLINE NetVec min(NetVec a, NetVec b)
    {
        if constexpr (sizeof(T) == 1)
            return _mm_min_epu8(a, b);
        else
            return _mm_sub_epi16(a, _mm_subs_epu16(a, b));
    }
    static RANK_INLINE NetVec max(NetVec a, NetVec b)
    {
        if constexpr (sizeof(T) == 1)
            return _mm_max_epu8(a, b);
        else
            return _mm_add_epi16(b, _mm_subs_epu16(a, b));
    }
};
#endif

template<typename T> struct ScalarOps {
    static RANK_INLINE T min(T a, T b) { return a < b ? a : b; }
    static RANK_INLINE T max(T a, T b) { return a < b ? b : a; }
};

template<class O, typename V> RANK_INLINE void sortPair(V& a, V& b)
{
    const V lo = O::min(a, b);
    b = O::max(a, b);
    a = lo;
}

template<class O, typename V> RANK_INLINE V median3Of(V a, V b, V c)
{
    return O::max(O::min(a, b), O::min(O::max(a, b), c));
}

// Sorts p[0] <= p[1] <= p[2] (3 rows) or p[0..4] (5 rows).
template<class O, typename V> RANK_INLINE void sortColumn3(V* p)
{
    sortPair<O>(p[0], p[1]);
    sortPair<O>(p[1], p[2]);
    sortPair<O>(p[0], p[1]);
}

template<class O, typename V> RANK_INLINE void sortColumn5(V* p)
{
    sortPair<O>(p[0], p[1]);
    sortPair<O>(p[3], p[4]);
    sortPair<O>(p[2], p[4]);
    sortPair<O>(p[2], p[3]);
    sortPair<O>(p[0], p[3]);
    sortPair<O>(p[0], p[2]);
    sortPair<O>(p[1], p[4]);
    sortPair<O>(p[1], p[3]);
    sortPair<O>(p[1], p[2]);
}

// The median of a 3 x 3 window of sorted columns: s[i] the i-th smallest
// values of the columns, column j at s[i][j].
template<class O, typename V> RANK_INLINE V median9Sorted(V l0, V l1, V l2, V m0, V m1, V m2, V h0, V h1, V h2)
{
    const V lo = O::max(O::max(l0, l1), l2);
    const V hi = O::min(O::min(h0, h1), h2);
    return median3Of<O>(lo, median3Of<O>(m0, m1, m2), hi);
}

// p[a] and p[b] in order; only the smaller or only the larger kept.
template<class O, typename V> RANK_INLINE void sortPair(V* p, int a, int b)
{
    sortPair<O>(p[a], p[b]);
}
template<class O, typename V> RANK_INLINE void keepMin(V* p, int a, int b)
{
    p[a] = O::min(p[a], p[b]);
}
template<class O, typename V> RANK_INLINE void keepMax(V* p, int a, int b)
{
    p[b] = O::max(p[a], p[b]);
}

// A 3 x 3 window of sorted columns (column j at p[3j .. 3j + 2]) sorted
// whole by odd-even merges of the columns (checked like the 5 x 5 network):
// the i-th smallest ends at p[kSorted9[i]].  Where one output is used the
// compiler keeps only the operations that lead to it.
constexpr int kSorted9[9] = {0, 1, 2, 4, 3, 5, 8, 7, 6};
template<class O, typename V> RANK_INLINE void sort9Sorted(V* p)
{
    // clang-format off
    sortPair<O>(p, 0, 3); sortPair<O>(p, 2, 5); sortPair<O>(p, 2, 3); sortPair<O>(p, 1, 4); sortPair<O>(p, 1, 2);
    sortPair<O>(p, 4, 3); sortPair<O>(p, 0, 6); sortPair<O>(p, 3, 6); sortPair<O>(p, 2, 8); sortPair<O>(p, 2, 3);
    sortPair<O>(p, 8, 6); sortPair<O>(p, 1, 7); sortPair<O>(p, 5, 7); sortPair<O>(p, 4, 5); sortPair<O>(p, 1, 2);
    sortPair<O>(p, 4, 3); sortPair<O>(p, 5, 8); sortPair<O>(p, 7, 6);
    // clang-format on
}

// The K-th smallest (from 0) of a 3 x 3 window of sorted columns.
template<class O, int K, typename V> RANK_INLINE V rank9Sorted(V l0, V l1, V l2, V m0, V m1, V m2, V h0, V h1, V h2)
{
    if constexpr (K == 4) {
        return median9Sorted<O>(l0, l1, l2, m0, m1, m2, h0, h1, h2);
    } else {
        V p[9] = {l0, m0, h0, l1, m1, h1, l2, m2, h2};
        sort9Sorted<O>(p);
        return p[kSorted9[K]];
    }
}

// The median of a 5 x 5 window whose column j is p[5j] <= ... <= p[5j + 4]
// (119 minimum and maximum operations).
template<class O, typename V> RANK_INLINE V median25Sorted(V* p)
{
    // clang-format off
    sortPair<O>(p, 0, 5); sortPair<O>(p, 4, 9); sortPair<O>(p, 4, 5); sortPair<O>(p, 2, 7); sortPair<O>(p, 2, 4);
    sortPair<O>(p, 7, 5); sortPair<O>(p, 1, 6); sortPair<O>(p, 3, 8); sortPair<O>(p, 3, 6); sortPair<O>(p, 1, 2);
    sortPair<O>(p, 3, 4); sortPair<O>(p, 6, 7); sortPair<O>(p, 8, 5); sortPair<O>(p, 10, 15);
    sortPair<O>(p, 14, 19); sortPair<O>(p, 14, 15); sortPair<O>(p, 12, 17); sortPair<O>(p, 12, 14);
    sortPair<O>(p, 17, 15); sortPair<O>(p, 11, 16); sortPair<O>(p, 13, 18); sortPair<O>(p, 13, 16);
    sortPair<O>(p, 11, 12); sortPair<O>(p, 13, 14); sortPair<O>(p, 16, 17); sortPair<O>(p, 18, 15);
    sortPair<O>(p, 10, 20); sortPair<O>(p, 15, 20); sortPair<O>(p, 14, 24); sortPair<O>(p, 14, 15);
    keepMin<O>(p, 24, 20); sortPair<O>(p, 12, 22); sortPair<O>(p, 17, 22); sortPair<O>(p, 12, 14);
    sortPair<O>(p, 17, 15); sortPair<O>(p, 22, 24); sortPair<O>(p, 11, 21); sortPair<O>(p, 19, 21);
    sortPair<O>(p, 16, 19); sortPair<O>(p, 13, 23); sortPair<O>(p, 18, 23); sortPair<O>(p, 13, 16);
    sortPair<O>(p, 18, 19); keepMin<O>(p, 23, 21); sortPair<O>(p, 13, 14); sortPair<O>(p, 16, 17);
    sortPair<O>(p, 18, 15); sortPair<O>(p, 19, 22); sortPair<O>(p, 23, 24); keepMax<O>(p, 0, 10);
    keepMin<O>(p, 5, 15); keepMax<O>(p, 5, 10); keepMax<O>(p, 4, 14); keepMin<O>(p, 24, 14); keepMin<O>(p, 24, 10);
    keepMax<O>(p, 2, 12); keepMin<O>(p, 22, 12); keepMin<O>(p, 7, 17); keepMax<O>(p, 7, 22); keepMax<O>(p, 22, 24);
    keepMax<O>(p, 1, 11); keepMin<O>(p, 9, 19); keepMax<O>(p, 9, 11); keepMax<O>(p, 6, 16); keepMin<O>(p, 21, 16);
    keepMin<O>(p, 21, 11); keepMax<O>(p, 3, 13); keepMin<O>(p, 23, 13); keepMin<O>(p, 8, 18); keepMax<O>(p, 8, 23);
    keepMin<O>(p, 23, 21); keepMax<O>(p, 23, 24);
    // clang-format on
    return p[24];
}

// out[x] for x in [0, n): the K-th smallest (4: the median) of the 3 x 3
// window with rows r0, r1, r2 and columns x .. x + 2, the sorted columns
// kept in a buffer of a chunk of the row.
template<typename T, int K> RANK_INLINE void rank3RowsBuffered(const T* r0, const T* r1, const T* r2, T* out, int n)
{
    using V = VecOps<T>;
    using S = ScalarOps<T>;
    constexpr int kLanes = int(sizeof(NetVec) / sizeof(T));
    constexpr int kChunk = 512;
    T s[3][kChunk + 2];
    for (int x0 = 0; x0 < n; x0 += kChunk) {
        const int m = std::min(kChunk, n - x0), cols = m + 2;
        // Sorted columns; the last register overlaps the one before it.
        if (cols >= kLanes) {
            for (int c = 0;; c += kLanes) {
                c = std::min(c, cols - kLanes);
                NetVec v[3] = {netLoad(r0 + x0 + c), netLoad(r1 + x0 + c), netLoad(r2 + x0 + c)};
                sortColumn3<V>(v);
                for (int i = 0; i < 3; ++i)
                    netStore(&s[i][c], v[i]);
                if (c + kLanes >= cols)
                    break;
            }
        } else {
            for (int c = 0; c < cols; ++c) {
                T v[3] = {r0[x0 + c], r1[x0 + c], r2[x0 + c]};
                sortColumn3<S>(v);
                for (int i = 0; i < 3; ++i)
                    s[i][c] = v[i];
            }
        }
        T* o = out + x0;
        if (m >= kLanes) {
            for (int x = 0;; x += kLanes) {
                x = std::min(x, m - kLanes);
                const NetVec r = rank9Sorted<V, K>(netLoad(&s[0][x]), netLoad(&s[0][x + 1]), netLoad(&s[0][x + 2]),
                    netLoad(&s[1][x]), netLoad(&s[1][x + 1]), netLoad(&s[1][x + 2]), netLoad(&s[2][x]),
                    netLoad(&s[2][x + 1]), netLoad(&s[2][x + 2]));
                netStore(o + x, r);
                if (x + kLanes >= m)
                    break;
            }
        } else {
            for (int x = 0; x < m; ++x)
                o[x] = rank9Sorted<S, K>(s[0][x], s[0][x + 1], s[0][x + 2], s[1][x], s[1][x + 1], s[1][x + 2], s[2][x],
                    s[2][x + 1], s[2][x + 2]);
        }
    }
}

#if RANK_AVX2
// Lanes S .. S + kLanes of the registers a, b side by side.
template<typename T, int S> RANK_INLINE NetVec shiftLanes(NetVec a, NetVec b)
{
    // The upper half of a, then the lower half of b.
    const NetVec mid = _mm256_permute2x128_si256(a, b, 0x21);
    return _mm256_alignr_epi8(mid, a, S * int(sizeof(T)));
}
#endif

template<class O, typename V> RANK_INLINE void sort3(V& a, V& b, V& c)
{
    sortPair<O>(a, b);
    sortPair<O>(b, c);
    sortPair<O>(a, b);
}

// As rank3RowsBuffered.  With AVX2 each register of sorted columns is
// sorted once, from one load of each row, and the windows' second and
// third columns are that register and the next shifted by one and two
// lanes: a third of the loads, no stores but the result's.  The last
// columns, where no next register can be read, go through the buffer.
template<typename T, int K> RANK_INLINE void rank3Rows(const T* r0, const T* r1, const T* r2, T* out, int n)
{
#if RANK_AVX2
    using V = VecOps<T>;
    constexpr int kLanes = int(sizeof(NetVec) / sizeof(T));
    int x = 0;
    // A register of columns x .. x + kLanes and the next one are read: the
    // row has n + 2 columns.
    if (n + 2 >= 2 * kLanes) {
        // Written out without arrays: gcc keeps arrays of registers in
        // memory through the loop.
        NetVec a0 = netLoad(r0), a1 = netLoad(r1), a2 = netLoad(r2);
        sort3<V>(a0, a1, a2);
        for (; x + 2 * kLanes <= n + 2; x += kLanes) {
            NetVec b0 = netLoad(r0 + x + kLanes), b1 = netLoad(r1 + x + kLanes), b2 = netLoad(r2 + x + kLanes);
            sort3<V>(b0, b1, b2);
            netStore(out + x,
                rank9Sorted<V, K>(a0, shiftLanes<T, 1>(a0, b0), shiftLanes<T, 2>(a0, b0), a1, shiftLanes<T, 1>(a1, b1),
                    shiftLanes<T, 2>(a1, b1), a2, shiftLanes<T, 1>(a2, b2), shiftLanes<T, 2>(a2, b2)));
            a0 = b0;
            a1 = b1;
            a2 = b2;
        }
    }
    if (x < n)
        rank3RowsBuffered<T, K>(r0 + x, r1 + x, r2 + x, out + x, n - x);
#else
    rank3RowsBuffered<T, K>(r0, r1, r2, out, n);
#endif
}

// out[x] for x in [0, n): the median of the 5 x 5 window with rows r[0..4]
// and columns x .. x + 4.
template<typename T> RANK_INLINE void median5Rows(const T* const* r, T* out, int n)
{
    using V = VecOps<T>;
    using S = ScalarOps<T>;
    constexpr int kLanes = int(sizeof(NetVec) / sizeof(T));
    constexpr int kChunk = 512;
    T s[5][kChunk + 4];
    for (int x0 = 0; x0 < n; x0 += kChunk) {
        const int m = std::min(kChunk, n - x0), cols = m + 4;
        if (cols >= kLanes) {
            for (int c = 0;; c += kLanes) {
                c = std::min(c, cols - kLanes);
                NetVec v[5];
                for (int i = 0; i < 5; ++i)
                    v[i] = netLoad(r[i] + x0 + c);
                sortColumn5<V>(v);
                for (int i = 0; i < 5; ++i)
                    netStore(&s[i][c], v[i]);
                if (c + kLanes >= cols)
                    break;
            }
        } else {
            for (int c = 0; c < cols; ++c) {
                T v[5];
                for (int i = 0; i < 5; ++i)
                    v[i] = r[i][x0 + c];
                sortColumn5<S>(v);
                for (int i = 0; i < 5; ++i)
                    s[i][c] = v[i];
            }
        }
        T* o = out + x0;
        if (m >= kLanes) {
            for (int x = 0;; x += kLanes) {
                x = std::min(x, m - kLanes);
                NetVec p[25];
                for (int j = 0; j < 5; ++j)
                    for (int i = 0; i < 5; ++i)
                        p[5 * j + i] = netLoad(&s[i][x + j]);
                netStore(o + x, median25Sorted<V>(p));
                if (x + kLanes >= m)
                    break;
            }
        } else {
            for (int x = 0; x < m; ++x) {
                T p[25];
                for (int j = 0; j < 5; ++j)
                    for (int i = 0; i < 5; ++i)
                        p[5 * j + i] = s[i][x + j];
                o[x] = median25Sorted<S>(p);
            }
        }
    }
}
