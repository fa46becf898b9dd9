// One-dimensional kernels (a row or a column of weights) over 8- and 16-bit
// samples with exact integer sums, in AVX2: samples are held as signed
// 16-bit values (16-bit samples less 32768, the difference added back as
// 32768 times the sum of the weights), two taps are multiplied and added in
// one instruction into 32-bit sums, and the quotient is rounded exactly as
// the scalar paths round it.  Each band keeps its source rows in a ring of
// such rows (a row kernel: the one row, widened by the kernel's margins with
// the edge rule), so a band can write its output over its own rows.  The
// row-then-column pass over 16-bit samples also has an AVX-512 form (the
// multiply-adds bound it), with the same sums and roundings.
//
// Kernel bodies: fltkernelset.h includes them, in an unnamed namespace, in
// the kernel files of AVX2 and AVX-512, which compile them for their set.
#if defined(__AVX2__)

// The rounding constants of one kernel.
struct Round1D {
    __m256i biasV, dV, dm1, negD, bV, topV;
    __m256 inv, half, halfUp;
    bool direct;
    bool plain; // no negative weight and no boost
    // Plain sums of 16-bit samples: the quotient as (2 sum + d) / (2d) by a
    // multiply and shifts (see below).
    bool magic;
    __m256i magicM, magicAdd;
    __m128i shiftEven, shiftOdd;
};

__attribute__((always_inline)) inline Round1D round1D(const Taps1D& taps, int32_t div, int32_t boost, int32_t top)
{
    Round1D c;
    c.biasV = _mm256_set1_epi32(taps.bias);
    c.inv = _mm256_set1_ps(float(1.0 / double(div)));
    c.half = _mm256_set1_ps(0.5f);
    c.halfUp = _mm256_set1_ps(float(0.5 + 0.25 / double(div)));
    c.dV = _mm256_set1_epi32(div);
    c.dm1 = _mm256_set1_epi32(div - 1);
    c.negD = _mm256_set1_epi32(-div);
    c.bV = _mm256_set1_epi32(boost);
    c.topV = _mm256_set1_epi32(top);
    c.direct = taps.directRound;
    c.plain = boost == 0
        && std::all_of(taps.weights.data(), taps.weights.data() + taps.weights.size(), [](int v) { return v >= 0; });
    // floor(n / D) for n < 2^31 and D = 2d is floor(n m / 2^(31 + l)) with
    // l = ceil(log2 D) and m = ceil(2^(31 + l) / D) < 2^32: m D = 2^(31 + l)
    // + e with e < D <= 2^l, so n m / 2^(31 + l) exceeds n / D by less than
    // 1/D, too little to reach the next whole number.  Here n = 2 sum + d
    // stays below 2^31 (a plain sum is at most d top).
    c.magic = c.plain && !c.direct && 2.0 * double(div) * double(top) + double(div) < 2147483648.0;
    if (c.magic) {
        const uint64_t D = 2 * uint64_t(div);
        int l = 0;
        while ((uint64_t(1) << l) < D)
            ++l;
        const uint64_t m = ((uint64_t(1) << (31 + l)) + D - 1) / D;
        c.magicM = _mm256_set1_epi32(int32_t(uint32_t(m)));
        // The sums of 16-bit samples lack the bias: 2 (sum + bias) + d.
        c.magicAdd = _mm256_set1_epi32(int32_t(2 * uint32_t(taps.bias) + uint32_t(div)));
        c.shiftEven = _mm_cvtsi32_si128(31 + l);
        c.shiftOdd = _mm_cvtsi32_si128(l - 1);
    }
    return c;
}

// The result of eight sums: the quotient rounded as the scalar paths round
// it, plus the boost, kept in 0..top.
__attribute__((always_inline)) inline __m256i finish1D(__m256i sum, const Round1D& c)
{
    __m256i e;
    if (c.direct) {
        // sum / d + 1/2 is a multiple of 1/(2d): an error below 1/(4d)
        // (what the caller checked the sums allow) and a nudge of 1/(4d)
        // up make its floor exact, halves included.
        const __m256 x = _mm256_fmadd_ps(_mm256_cvtepi32_ps(sum), c.inv, c.halfUp);
        // Without negative weights x is positive and truncation its floor.
        if (c.plain)
            return _mm256_cvttps_epi32(x);
        e = _mm256_cvttps_epi32(_mm256_floor_ps(x));
    } else if (c.magic) {
        const __m256i n = _mm256_add_epi32(_mm256_slli_epi32(sum, 1), c.magicAdd);
        const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(n, c.magicM), c.shiftEven);
        // Odd lanes: the quotient lands in the high half of the product
        // shifted by l - 1.
        const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), c.magicM), c.shiftOdd);
        return _mm256_blend_epi32(even, odd, 0xAA);
    } else {
        const __m256i acc = _mm256_add_epi32(sum, c.biasV);
        e = _mm256_cvttps_epi32(_mm256_fmadd_ps(_mm256_cvtepi32_ps(acc), c.inv, c.half));
        const __m256i rem2 = _mm256_slli_epi32(_mm256_sub_epi32(acc, _mm256_mullo_epi32(e, c.dV)), 1);
        e = _mm256_sub_epi32(e, _mm256_cmpgt_epi32(rem2, c.dm1));  // 2 rem >= d: one more
        e = _mm256_add_epi32(e, _mm256_cmpgt_epi32(c.negD, rem2)); // 2 rem < -d: one less
        // Without negative weights and boost the quotient is in range.
        if (c.plain)
            return e;
    }
    e = _mm256_add_epi32(e, c.bV);
    return _mm256_min_epi32(_mm256_max_epi32(e, _mm256_setzero_si256()), c.topV);
}

// Per pair of taps, its two weights in one 32-bit value (a 16-bit half each).
inline Buffer<int32_t> weightPairs(const Taps1D& taps)
{
    const size_t n = taps.weights.size();
    Buffer<int32_t> wv((n + 1) / 2);
    for (size_t i = 0; i < wv.size(); ++i) {
        const int lo = taps.weights[2 * i];
        const int hi = 2 * i + 1 < n ? taps.weights[2 * i + 1] : 0;
        wv[i] = int32_t((uint32_t(uint16_t(int16_t(hi))) << 16) | uint16_t(int16_t(lo)));
    }
    return wv;
}

// The row kernel's weights by cell (a mirrored tap adds to its own cell),
// two neighbouring cells a pair in one 32-bit value: a row kernel's sums
// then come from a row of neighbouring samples paired in 32-bit values, with
// no shuffling per tap.  (kw + 1) / 2 pairs.
inline Buffer<int32_t> cellPairs(const Taps1D& taps, int kw)
{
    Buffer<int> cellW(size_t(kw) + 1, 0);
    for (size_t t = 0; t < taps.weights.size(); ++t) {
        cellW[size_t(taps.offsets[t])] += taps.weights[t];
        if (taps.offsets2[t] >= 0)
            cellW[size_t(taps.offsets2[t])] += taps.weights[t];
    }
    Buffer<int32_t> pairs(size_t(kw + 1) / 2);
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = int32_t((uint32_t(uint16_t(int16_t(cellW[2 * i + 1]))) << 16) | uint16_t(int16_t(cellW[2 * i])));
    return pairs;
}

// The 32 results from x0 on.  Per pair of taps `pp` holds four rows: the
// two taps' rows and (kMirror) the mirrored rows added to them.  r0 gets
// results 0-15, r1 16-31, as 16-bit values in 0..top.
template<bool kMirror>
__attribute__((always_inline)) inline void block1D(
    const int16_t* const* pp, const int32_t* wv, size_t pairs, int x0, const Round1D& c, __m256i& r0, __m256i& r1)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo0 = zero, hi0 = zero, lo1 = zero, hi1 = zero;
    for (size_t i = 0; i < pairs; ++i, pp += 4) {
        const __m256i wi = _mm256_set1_epi32(wv[i]);
        const int16_t* pa = pp[0] + x0;
        const int16_t* pb = pp[2] + x0;
        __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa));
        __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa + 16));
        __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb));
        __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb + 16));
        if constexpr (kMirror) {
            // The sum of two 8-bit samples fits 16 bits.
            const int16_t* ma = pp[1] + x0;
            const int16_t* mb = pp[3] + x0;
            a0 = _mm256_add_epi16(a0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ma)));
            a1 = _mm256_add_epi16(a1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ma + 16)));
            b0 = _mm256_add_epi16(b0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mb)));
            b1 = _mm256_add_epi16(b1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mb + 16)));
        }
        lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), wi));
        hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), wi));
        lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), wi));
        hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), wi));
    }
    // (Four named sums, not an array: an array of vectors goes through the
    // stack.)
    lo0 = finish1D(lo0, c);
    hi0 = finish1D(hi0, c);
    lo1 = finish1D(lo1, c);
    hi1 = finish1D(hi1, c);
    // The unpacking paired pixels 0-3 and 8-11 in `lo`, 4-7 and 12-15 in
    // `hi`; packing puts them back in order.
    r0 = _mm256_packus_epi32(lo0, hi0);
    r1 = _mm256_packus_epi32(lo1, hi1);
}

// Stores the 32 results of block1D at dst.
template<typename T> __attribute__((always_inline)) inline void store1D(T* dst, const __m256i& r0, const __m256i& r1)
{
    if constexpr (sizeof(T) == 2) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), r0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16), r1);
    } else {
        const __m256i b8 = _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), b8);
    }
}

// Interleaves the first w samples (rounded up to whole blocks of 32) of
// `up` and `row` into `pr`, in the order the unpacking gives: packing the
// sums puts it back.
__attribute__((always_inline)) inline void interleaveRows(const int16_t* up, const int16_t* row, int16_t* pr, int w)
{
    for (int x0 = 0; x0 < w; x0 += 32) {
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + x0));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + x0 + 16));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x0));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x0 + 16));
        __m256i* q = reinterpret_cast<__m256i*>(pr + 2 * x0);
        _mm256_storeu_si256(q, _mm256_unpacklo_epi16(a0, b0));
        _mm256_storeu_si256(q + 1, _mm256_unpackhi_epi16(a0, b0));
        _mm256_storeu_si256(q + 2, _mm256_unpacklo_epi16(a1, b1));
        _mm256_storeu_si256(q + 3, _mm256_unpackhi_epi16(a1, b1));
    }
}

// The 32 results from x0 on of the terms' interleaved rows `tptr`, as
// block1D gives them.
__attribute__((always_inline)) inline void pairedBlock(
    const int16_t* const* tptr, const int32_t* tw, size_t terms, int x0, const Round1D& c, __m256i& r0, __m256i& r1)
{
    __m256i lo0 = _mm256_setzero_si256(), hi0 = lo0, lo1 = lo0, hi1 = lo0;
    for (size_t k = 0; k < terms; ++k) {
        const __m256i wi = _mm256_set1_epi32(tw[k]);
        const __m256i* q = reinterpret_cast<const __m256i*>(tptr[k] + 2 * x0);
        lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_loadu_si256(q), wi));
        hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_loadu_si256(q + 1), wi));
        lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_loadu_si256(q + 2), wi));
        hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_loadu_si256(q + 3), wi));
    }
    lo0 = finish1D(lo0, c);
    hi0 = finish1D(hi0, c);
    lo1 = finish1D(lo1, c);
    hi1 = finish1D(hi1, c);
    r0 = _mm256_packus_epi32(lo0, hi0);
    r1 = _mm256_packus_epi32(lo1, hi1);
}

// Which rows a band's ring of `kh` slots holds: row v (any whole number,
// rows above the image included) sits in slot v mod kh.
struct RingSlots {
    explicit RingSlots(int kh)
        : kh(kh)
        , held(size_t(kh), long(-1) << 40)
    {
    }
    __attribute__((always_inline)) size_t of(long v) const { return size_t(((v % kh) + kh) % kh); }
    // Gives row v its slot `s`: false where the slot holds v already.
    __attribute__((always_inline)) bool take(long v, size_t& s)
    {
        s = of(v);
        if (held[s] == v)
            return false;
        held[s] = v;
        return true;
    }
    // Forgets every row (a new strip of columns).
    void clear() { std::fill(held.data(), held.data() + held.size(), long(-1) << 40); }
    long kh;
    Buffer<long> held;
};

// Source row r widened into `line` by the row kernel's margins with the
// edge rule: `ax` copies of its first sample, the row, its last sample up
// to W, each as a signed 16-bit value.  Rows lie a page or more apart,
// which the processor's own prefetch does not follow: the row kAhead rows
// on is fetched while this one is filtered.  (Plain loops: a lambda would
// not share the kernel's instruction set and be called per sample.)
template<int kAhead, typename T>
__attribute__((always_inline)) inline void widenRow(
    const Plane<T>& p, const BandRows<T>* band, int r, int ax, int W, int16_t* line)
{
    constexpr unsigned flip = sizeof(T) == 2 ? 0x8000u : 0u;
    const int w = p.width;
    const T* src = band ? band->row(p, r) : p.row(r);
    const char* ahead = reinterpret_cast<const char*>(p.row(std::min(r + kAhead, p.height - 1)));
    for (size_t b = 0; b < sizeof(T) * size_t(w); b += 64)
        __builtin_prefetch(ahead + b);
    for (int i = 0; i < ax; ++i)
        line[i] = int16_t(unsigned(src[0]) ^ flip);
    for (int x = 0; x < w; ++x)
        line[ax + x] = int16_t(unsigned(src[x]) ^ flip);
    for (int i = ax + w; i < W; ++i)
        line[i] = int16_t(unsigned(src[w - 1]) ^ flip);
}

// Output rows y0..y1 of the kernel `kw` x `kh` (one of them 1) centred at
// (ax, ay).  `div` the divisor, `boost` and `top` as the scalar paths take
// them.  With `band` the output may be the source plane itself.
template<typename T>
void convolve1DBand(const Plane<T>& p, Plane<T>& out, int kw, int kh, int ax, int ay, const Taps1D& taps, int y0,
    int y1, int32_t div, int32_t boost, int32_t top, const BandRows<T>* band)
{
    static_assert(sizeof(T) <= 2);
    constexpr bool kMirror = sizeof(T) == 1;
    constexpr int kBlock = 32; // pixels a step: four registers of sums
    // A column kernel works on strips of columns, so that its ring of rows
    // stays in the first-level cache.
    // (16-bit: 512 columns, as each row is kept twice, once interleaved.)
    const int chunk = kh > 1 ? std::min(p.width, sizeof(T) == 2 ? 512 : 1024) : p.width;
    const int W = chunk + kw - 1;
    // Rows are padded so that the last block reads in bounds.
    const int stride = ((W + kBlock - 1) / kBlock + 1) * kBlock;
    const int rows = kh;                                        // ring rows (a row kernel: one)
    Buffer<int16_t> ring(size_t(stride) * size_t(rows + 1), 0); // the last row stays zero
    const int16_t* zeros = ring.data() + size_t(rows) * size_t(stride);
    RingSlots slots(rows);
    Buffer<uint16_t> res(static_cast<size_t>(kBlock));
    const size_t n = taps.weights.size();
    const size_t pairs = (n + 1) / 2;
    const Buffer<int32_t> wv = weightPairs(taps);
    // Per pair of taps: its two rows, and (8-bit) the two mirrored rows
    // added to them (the zero row where a tap has no mirror).
    Buffer<const int16_t*> ptr(4 * pairs);
    // A 16-bit column kernel also keeps each ring row interleaved with the
    // row above it (rows enter the ring top down, one after the other).
    const PairTerms terms = sizeof(T) == 2 && kh > 1 ? pairTerms(taps, kh) : PairTerms {};
    const bool interleaved = !terms.empty();
    Buffer<int16_t> pairRing(interleaved ? 2 * size_t(stride) * size_t(rows) : 0);
    Buffer<const int16_t*> tptr(size_t(terms.count));
    const Round1D c = round1D(taps, div, boost, top);
    for (int xs = 0; xs < p.width; xs += chunk) {
        const int w = std::min(chunk, p.width - xs);
        slots.clear();
        for (int y = y0; y < y1; ++y) {
            for (int j = 0; j < rows; ++j) {
                const long v = kh > 1 ? long(y) + j - ay : long(y);
                size_t s;
                if (!slots.take(v, s))
                    continue;
                int16_t* d = ring.data() + s * size_t(stride);
                const int r = clampIndex(int(v), 0, p.height - 1);
                const T* src = (band ? band->row(p, r) : p.row(r)) + xs;
                // (Plain loops: a lambda would not share this function's
                // instruction set and be called per sample.)
                constexpr unsigned flip = sizeof(T) == 2 ? 0x8000u : 0u;
                const int left = kh > 1 ? 0 : ax;
                for (int i = 0; i < left; ++i)
                    d[i] = int16_t(unsigned(src[0]) ^ flip);
                for (int x = 0; x < w; ++x)
                    d[left + x] = int16_t(unsigned(src[x]) ^ flip);
                for (int i = left + w; i < (kh > 1 ? w : W); ++i)
                    d[i] = int16_t(unsigned(src[w - 1]) ^ flip);
                if (kh > 1) {
                    // A strip's rows lie a page or more apart, which the
                    // processor's own prefetch does not follow: fetch the row
                    // needed a few rows on.
                    const char* ahead = reinterpret_cast<const char*>(p.row(std::min(r + 4, p.height - 1)) + xs);
                    for (size_t b = 0; b < sizeof(T) * size_t(w); b += 64)
                        __builtin_prefetch(ahead + b);
                }
                if (interleaved) {
                    const long u = v - 1;
                    const int16_t* up = ring.data() + slots.of(u) * size_t(stride);
                    interleaveRows(up, d, pairRing.data() + s * 2 * size_t(stride), w);
                }
            }
            if (interleaved) {
                for (size_t k = 0; k < tptr.size(); ++k)
                    tptr[k] = pairRing.data() + slots.of(long(y) + terms.cell[k] - ay) * 2 * size_t(stride);
                T* o = out.row(y) + xs;
                for (int x0 = 0; x0 < w; x0 += kBlock) {
                    __m256i r0, r1;
                    pairedBlock(tptr.data(), terms.weights, tptr.size(), x0, c, r0, r1);
                    T* dst = x0 + kBlock <= w ? o + x0 : reinterpret_cast<T*>(res.data());
                    store1D(dst, r0, r1);
                    if (x0 + kBlock > w)
                        std::memcpy(o + x0, res.data(), sizeof(T) * size_t(w - x0));
                }
                continue;
            }
            auto rowOf = [&](int cell) -> const int16_t* {
                if (cell < 0)
                    return zeros;
                if (kh == 1)
                    return ring.data() + cell;
                return ring.data() + slots.of(long(y) + cell - ay) * size_t(stride);
            };
            for (size_t t = 0; t < 2 * pairs; ++t) {
                const bool real = t < n;
                ptr[2 * t] = real ? rowOf(taps.offsets[t]) : zeros;
                ptr[2 * t + 1] = real ? rowOf(taps.offsets2[t]) : zeros;
            }
            T* o = out.row(y) + xs;
            for (int x0 = 0; x0 < w; x0 += kBlock) {
                __m256i r0, r1;
                block1D<kMirror>(ptr.data(), wv.data(), pairs, x0, c, r0, r1);
                // Whole blocks go straight to the output row (the source rows
                // are in the ring, so the row may be its own output).
                T* dst = x0 + kBlock <= w ? o + x0 : reinterpret_cast<T*>(res.data());
                store1D(dst, r0, r1);
                if (x0 + kBlock > w)
                    std::memcpy(o + x0, res.data(), sizeof(T) * size_t(w - x0));
            }
        }
    }
}

// A row kernel (`kw` x 1 centred at column `ax`) and then a column kernel
// (1 x `kh` centred at row `ay`) in one pass over output rows y0..y1: the
// band keeps a ring of the last `kh` source rows filtered by the row kernel
// (rounded and kept in range as the row pass stores them), from which the
// column kernel makes each output row; the pixels are those of the two
// passes one after the other.  A source row is read before the band writes
// its output row, so with `band` the output may be the source plane itself.
template<typename T>
void rowColumnBand(const Plane<T>& p, Plane<T>& out, int kw, int ax, const Taps1D& rowTaps, int32_t rowDiv,
    int32_t rowBoost, int kh, int ay, const Taps1D& colTaps, int32_t colDiv, int32_t colBoost, int32_t top, int y0,
    int y1, const BandRows<T>* band)
{
    static_assert(sizeof(T) <= 2);
    constexpr bool kMirror = sizeof(T) == 1;
    constexpr int kBlock = 32;
    constexpr unsigned flip = sizeof(T) == 2 ? 0x8000u : 0u;
    constexpr int kAhead = 2;
    const int w = p.width;
    const int W = w + kw - 1;
    // Rows are padded so that the last block reads and writes in bounds
    // (the widened row: its pairs too).
    const size_t lineStride = size_t(((W + kBlock - 1) / kBlock + 2) * kBlock);
    const size_t stride = size_t(((w + kBlock - 1) / kBlock + 1) * kBlock);
    // 16-bit samples: the ring keeps each filtered row interleaved with the
    // row above it.  Rows enter the ring top down, one after the other, so
    // the row above is the one filtered before (but for the first row of a
    // band, which only a term of weight 0 pairs with it).
    const PairTerms terms = sizeof(T) == 2 ? pairTerms(colTaps, kh) : PairTerms {};
    const bool interleaved = !terms.empty();
    // The source row widened by the row kernel's margins, the ring of
    // filtered rows (interleaved: the row filtered last and the one being
    // filtered) and a row of zeros.
    const size_t ringRows = interleaved ? 2 : size_t(kh);
    Buffer<int16_t> buf(lineStride + stride * (ringRows + 1), 0);
    int16_t* const line = buf.data();
    int16_t* const ring = line + lineStride;
    const int16_t* const zeros = ring + stride * ringRows;
    int16_t* above = ring;
    int16_t* filtered = ring + stride;
    RingSlots slots(kh);
    alignas(32) T res[kBlock];
    const Buffer<int32_t> rwv = cellPairs(rowTaps, kw);
    const int rpairs = int(rwv.size());
    // Sample x and x + 1 of the widened row in one value.
    Buffer<int32_t> paired(lineStride + kBlock);
    // 8-bit samples: mirrored taps are added first, which halves the taps
    // and beats the paired row.
    const Buffer<int32_t> rw = weightPairs(rowTaps);
    const size_t rn = rowTaps.weights.size();
    Buffer<const int16_t*> rptr(4 * rw.size());
    for (size_t t = 0; t < 2 * rw.size(); ++t) {
        const bool real = t < rn;
        rptr[2 * t] = real ? line + rowTaps.offsets[t] : zeros;
        rptr[2 * t + 1] = real && rowTaps.offsets2[t] >= 0 ? line + rowTaps.offsets2[t] : zeros;
    }
    const Buffer<int32_t> cw = weightPairs(colTaps);
    const size_t cn = colTaps.weights.size();
    const size_t cpairs = cw.size();
    Buffer<const int16_t*> cptr(4 * cpairs);
    Buffer<int16_t> pairRing(interleaved ? 2 * stride * size_t(kh) : 0);
    Buffer<const int16_t*> tptr(size_t(terms.count));
    const Round1D rc = round1D(rowTaps, rowDiv, rowBoost, top);
    const Round1D cc = round1D(colTaps, colDiv, colBoost, top);
    const __m256i flipV = _mm256_set1_epi16(int16_t(flip));
    for (int y = y0; y < y1; ++y) {
        for (int j = 0; j < kh; ++j) {
            const long v = long(y) + j - ay;
            size_t s;
            if (!slots.take(v, s))
                continue;
            widenRow<kAhead>(p, band, clampIndex(int(v), 0, p.height - 1), ax, W, line);
            if constexpr (sizeof(T) == 1) {
                int16_t* d = ring + s * stride;
                for (int x0 = 0; x0 < w; x0 += kBlock) {
                    __m256i r0, r1;
                    block1D<kMirror>(rptr.data(), rw.data(), rw.size(), x0, rc, r0, r1);
                    store1D(d + x0, r0, r1);
                }
                continue;
            }
            // The line is zero past W; the last block reads pairs up to
            // W + 31.
            for (int x = 0; x < W + kBlock; x += 16) {
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x));
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x + 1));
                const __m256i lo = _mm256_unpacklo_epi16(a, b), hi = _mm256_unpackhi_epi16(a, b);
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(paired.data() + x), _mm256_permute2x128_si256(lo, hi, 0x20));
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(paired.data() + x + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
            }
            int16_t* d = interleaved ? filtered : ring + s * stride;
            for (int x0 = 0; x0 < w; x0 += kBlock) {
                const int32_t* q = paired.data() + x0;
                __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
                for (int i = 0; i < rpairs; ++i, q += 2) {
                    const __m256i wi = _mm256_set1_epi32(rwv[size_t(i)]);
                    s0 = _mm256_add_epi32(
                        s0, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), wi));
                    s1 = _mm256_add_epi32(
                        s1, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 8)), wi));
                    s2 = _mm256_add_epi32(
                        s2, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 16)), wi));
                    s3 = _mm256_add_epi32(
                        s3, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 24)), wi));
                }
                s0 = finish1D(s0, rc);
                s1 = finish1D(s1, rc);
                s2 = finish1D(s2, rc);
                s3 = finish1D(s3, rc);
                // Sums in pixel order: packing interleaves 128-bit halves.
                const __m256i r0 = _mm256_permute4x64_epi64(_mm256_packus_epi32(s0, s1), 0xD8);
                const __m256i r1 = _mm256_permute4x64_epi64(_mm256_packus_epi32(s2, s3), 0xD8);
                store1D(d + x0, _mm256_xor_si256(r0, flipV), _mm256_xor_si256(r1, flipV));
            }
            if (interleaved) {
                interleaveRows(above, filtered, pairRing.data() + s * 2 * stride, w);
                std::swap(above, filtered);
            }
        }
        T* o = out.row(y);
        if (interleaved) {
            for (size_t k = 0; k < tptr.size(); ++k)
                tptr[k] = pairRing.data() + slots.of(long(y) + terms.cell[k] - ay) * 2 * stride;
            for (int x0 = 0; x0 < w; x0 += kBlock) {
                __m256i r0, r1;
                pairedBlock(tptr.data(), terms.weights, tptr.size(), x0, cc, r0, r1);
                if (x0 + kBlock <= w) {
                    store1D(o + x0, r0, r1);
                } else {
                    store1D(res, r0, r1);
                    std::memcpy(o + x0, res, sizeof(T) * size_t(w - x0));
                }
            }
            continue;
        }
        auto rowOf = [&](int cell) -> const int16_t* {
            return cell < 0 ? zeros : ring + slots.of(long(y) + cell - ay) * stride;
        };
        for (size_t t = 0; t < 2 * cpairs; ++t) {
            const bool real = t < cn;
            cptr[2 * t] = real ? rowOf(colTaps.offsets[t]) : zeros;
            cptr[2 * t + 1] = real ? rowOf(colTaps.offsets2[t]) : zeros;
        }
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            __m256i r0, r1;
            block1D<kMirror>(cptr.data(), cw.data(), cpairs, x0, cc, r0, r1);
            if (x0 + kBlock <= w) {
                store1D(o + x0, r0, r1);
            } else {
                store1D(res, r0, r1);
                std::memcpy(o + x0, res, sizeof(T) * size_t(w - x0));
            }
        }
    }
}

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
// The rounding constants of round1D, sixteen lanes wide.
struct Round512 {
    __m512i biasV, dV, dm1, negD, bV, topV, magicM, magicAdd;
    __m128i shiftEven, shiftOdd;
    __m512 inv, half;
    bool plain, magic; // 16-bit samples never round directly
};

__attribute__((always_inline)) inline __m512i wide512(__m256i v)
{
    return _mm512_set1_epi32(_mm_cvtsi128_si32(_mm256_castsi256_si128(v)));
}

__attribute__((always_inline)) inline Round512 round512(const Round1D& c)
{
    Round512 r;
    r.biasV = wide512(c.biasV);
    r.dV = wide512(c.dV);
    r.dm1 = wide512(c.dm1);
    r.negD = wide512(c.negD);
    r.bV = wide512(c.bV);
    r.topV = wide512(c.topV);
    r.inv = _mm512_set1_ps(_mm_cvtss_f32(_mm256_castps256_ps128(c.inv)));
    r.half = _mm512_set1_ps(_mm_cvtss_f32(_mm256_castps256_ps128(c.half)));
    r.plain = c.plain;
    r.magic = c.magic;
    if (c.magic) {
        r.magicM = wide512(c.magicM);
        r.magicAdd = wide512(c.magicAdd);
        r.shiftEven = c.shiftEven;
        r.shiftOdd = c.shiftOdd;
    }
    return r;
}

// finish1D for sixteen sums of 16-bit samples.
__attribute__((always_inline)) inline __m512i finish512(__m512i sum, const Round512& c)
{
    if (c.magic) {
        const __m512i n = _mm512_add_epi32(_mm512_slli_epi32(sum, 1), c.magicAdd);
        const __m512i even = _mm512_srl_epi64(_mm512_mul_epu32(n, c.magicM), c.shiftEven);
        const __m512i odd = _mm512_srl_epi64(_mm512_mul_epu32(_mm512_srli_epi64(n, 32), c.magicM), c.shiftOdd);
        return _mm512_mask_blend_epi32(0xAAAA, even, odd);
    }
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i acc = _mm512_add_epi32(sum, c.biasV);
    __m512i e = _mm512_cvttps_epi32(_mm512_fmadd_ps(_mm512_cvtepi32_ps(acc), c.inv, c.half));
    const __m512i rem2 = _mm512_slli_epi32(_mm512_sub_epi32(acc, _mm512_mullo_epi32(e, c.dV)), 1);
    e = _mm512_mask_add_epi32(e, _mm512_cmpgt_epi32_mask(rem2, c.dm1), e, one);
    e = _mm512_mask_sub_epi32(e, _mm512_cmpgt_epi32_mask(c.negD, rem2), e, one);
    if (c.plain)
        return e;
    e = _mm512_add_epi32(e, c.bV);
    return _mm512_min_epi32(_mm512_max_epi32(e, _mm512_setzero_si512()), c.topV);
}

// rowColumnBand for 16-bit samples whose column kernel has pair terms (see
// pairTerms), with AVX-512: the same sums and roundings, 64 pixels a step.
void rowColumnBand16Avx512(const Plane<uint16_t>& p, Plane<uint16_t>& out, int kw, int ax, const Taps1D& rowTaps,
    int32_t rowDiv, int32_t rowBoost, int kh, int ay, const Taps1D& colTaps, int32_t colDiv, int32_t colBoost,
    int32_t top, int y0, int y1, const BandRows<uint16_t>* band)
{
    constexpr int kBlock = 64;
    constexpr unsigned flip = 0x8000u;
    constexpr int kAhead = 2;
    const int w = p.width;
    const int W = w + kw - 1;
    // The widened row is zero past W and padded so that pairs are made and
    // read in whole blocks; ring rows hold whole blocks.
    const size_t lineStride = size_t(((W + kBlock - 1) / kBlock + 3) * kBlock);
    const size_t stride = size_t(((w + kBlock - 1) / kBlock + 1) * kBlock);
    const PairTerms terms = pairTerms(colTaps, kh);
    Buffer<int16_t> buf(lineStride + stride * 2, 0);
    int16_t* const line = buf.data();
    int16_t* above = line + lineStride;
    int16_t* filtered = above + stride;
    RingSlots slots(kh);
    alignas(64) uint16_t res[kBlock];
    const Buffer<int32_t> rwv = cellPairs(rowTaps, kw);
    const int rpairs = int(rwv.size());
    Buffer<int32_t> paired(lineStride);
    Buffer<int16_t> pairRing(2 * stride * size_t(kh));
    Buffer<const int16_t*> tptr(size_t(terms.count));
    const Round512 rc = round512(round1D(rowTaps, rowDiv, rowBoost, top));
    const Round512 cc = round512(round1D(colTaps, colDiv, colBoost, top));
    const __m512i flipV = _mm512_set1_epi16(int16_t(flip));
    // Pairs in pixel order: packing interleaves the quarters of a register.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    const __m512i firstPairs = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i lastPairs = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    for (int y = y0; y < y1; ++y) {
        for (int j = 0; j < kh; ++j) {
            const long v = long(y) + j - ay;
            size_t s;
            if (!slots.take(v, s))
                continue;
            widenRow<kAhead>(p, band, clampIndex(int(v), 0, p.height - 1), ax, W, line);
            // Sample x and x + 1 of the widened row in one value, for every
            // pair a block reads (up to W + 63).
            for (int x = 0; x < W + kBlock; x += 32) {
                const __m512i a = _mm512_loadu_si512(line + x);
                const __m512i b = _mm512_loadu_si512(line + x + 1);
                const __m512i lo = _mm512_unpacklo_epi16(a, b), hi = _mm512_unpackhi_epi16(a, b);
                _mm512_storeu_si512(paired.data() + x, _mm512_permutex2var_epi64(lo, firstPairs, hi));
                _mm512_storeu_si512(paired.data() + x + 16, _mm512_permutex2var_epi64(lo, lastPairs, hi));
            }
            for (int x0 = 0; x0 < w; x0 += kBlock) {
                const int32_t* q = paired.data() + x0;
                __m512i s0 = _mm512_setzero_si512(), s1 = s0, s2 = s0, s3 = s0;
                for (int i = 0; i < rpairs; ++i, q += 2) {
                    const __m512i wi = _mm512_set1_epi32(rwv[size_t(i)]);
                    s0 = _mm512_add_epi32(s0, _mm512_madd_epi16(_mm512_loadu_si512(q), wi));
                    s1 = _mm512_add_epi32(s1, _mm512_madd_epi16(_mm512_loadu_si512(q + 16), wi));
                    s2 = _mm512_add_epi32(s2, _mm512_madd_epi16(_mm512_loadu_si512(q + 32), wi));
                    s3 = _mm512_add_epi32(s3, _mm512_madd_epi16(_mm512_loadu_si512(q + 48), wi));
                }
                s0 = finish512(s0, rc);
                s1 = finish512(s1, rc);
                s2 = finish512(s2, rc);
                s3 = finish512(s3, rc);
                const __m512i r0 = _mm512_permutexvar_epi64(order, _mm512_packus_epi32(s0, s1));
                const __m512i r1 = _mm512_permutexvar_epi64(order, _mm512_packus_epi32(s2, s3));
                _mm512_storeu_si512(filtered + x0, _mm512_xor_si512(r0, flipV));
                _mm512_storeu_si512(filtered + x0 + 32, _mm512_xor_si512(r1, flipV));
            }
            // The filtered row beside the row filtered before it, in the
            // order the unpacking gives (packing the sums puts it back).
            int16_t* pr = pairRing.data() + s * 2 * stride;
            for (int x0 = 0; x0 < w; x0 += kBlock) {
                const __m512i a0 = _mm512_loadu_si512(above + x0), a1 = _mm512_loadu_si512(above + x0 + 32);
                const __m512i b0 = _mm512_loadu_si512(filtered + x0), b1 = _mm512_loadu_si512(filtered + x0 + 32);
                _mm512_storeu_si512(pr + 2 * x0, _mm512_unpacklo_epi16(a0, b0));
                _mm512_storeu_si512(pr + 2 * x0 + 32, _mm512_unpackhi_epi16(a0, b0));
                _mm512_storeu_si512(pr + 2 * x0 + 64, _mm512_unpacklo_epi16(a1, b1));
                _mm512_storeu_si512(pr + 2 * x0 + 96, _mm512_unpackhi_epi16(a1, b1));
            }
            std::swap(above, filtered);
        }
        for (size_t k = 0; k < tptr.size(); ++k)
            tptr[k] = pairRing.data() + slots.of(long(y) + terms.cell[k] - ay) * 2 * stride;
        uint16_t* o = out.row(y);
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            __m512i lo0 = _mm512_setzero_si512(), hi0 = lo0, lo1 = lo0, hi1 = lo0;
            for (size_t k = 0; k < tptr.size(); ++k) {
                const __m512i wi = _mm512_set1_epi32(terms.weights[k]);
                const int16_t* q = tptr[k] + 2 * x0;
                lo0 = _mm512_add_epi32(lo0, _mm512_madd_epi16(_mm512_loadu_si512(q), wi));
                hi0 = _mm512_add_epi32(hi0, _mm512_madd_epi16(_mm512_loadu_si512(q + 32), wi));
                lo1 = _mm512_add_epi32(lo1, _mm512_madd_epi16(_mm512_loadu_si512(q + 64), wi));
                hi1 = _mm512_add_epi32(hi1, _mm512_madd_epi16(_mm512_loadu_si512(q + 96), wi));
            }
            const __m512i r0 = _mm512_packus_epi32(finish512(lo0, cc), finish512(hi0, cc));
            const __m512i r1 = _mm512_packus_epi32(finish512(lo1, cc), finish512(hi1, cc));
            if (x0 + kBlock <= w) {
                _mm512_storeu_si512(o + x0, r0);
                _mm512_storeu_si512(o + x0 + 32, r1);
            } else {
                _mm512_store_si512(res, r0);
                _mm512_store_si512(res + 32, r1);
                std::memcpy(o + x0, res, sizeof(uint16_t) * size_t(w - x0));
            }
        }
    }
}
#endif
#endif
