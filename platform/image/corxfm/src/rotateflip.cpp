// Flips, quarter turns and transposition of areas into new images.  Flips
// move whole rows (or reverse them); the turns read the source in square
// tiles so that both the rows read and the rows written stay in the cache.
// Output rows are shared out in bands on the pool.
#include "corimg_guards.h"
#include "corxfm.h"
#include "vtbase/cpu.h"
#include "vtimg/areaview.h"
#include "vtimg/exportguard.h"
#include "vtimg/pixeltraits.h"
#include "vtimg/progress.h"
#include "vtimg/threadpool.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

using corimg::ImageOwner;

template<int N> struct Pixel {
    uint8_t b[N];
};

// Where output pixel (X, Y) comes from, for a source of w x h.
struct Map {
    int code, w, h;
    bool swapsAxes() const { return code == CORXFM_TRANSPOSE || code == CORXFM_ROTATE_LEFT || code == CORXFM_ROTATE_RIGHT; }
    int srcX(int X, int Y) const
    {
        switch (code) {
        case CORXFM_FLIP_LEFT_RIGHT:
        case CORXFM_ROTATE_180:
            return w - 1 - X;
        case CORXFM_TRANSPOSE:
        case CORXFM_ROTATE_RIGHT:
            return Y;
        case CORXFM_ROTATE_LEFT:
            return w - 1 - Y;
        default:
            return X;
        }
    }
    int srcY(int X, int Y) const
    {
        switch (code) {
        case CORXFM_FLIP_UP_DOWN:
        case CORXFM_ROTATE_180:
            return h - 1 - Y;
        case CORXFM_TRANSPOSE:
        case CORXFM_ROTATE_LEFT:
            return X;
        case CORXFM_ROTATE_RIGHT:
            return h - 1 - X;
        default:
            return Y;
        }
    }
};

// Reverses the order of the pixels in a word of 8 bytes.
template<int N> inline uint64_t reversePixels(uint64_t x)
{
    if constexpr (N == 1)
        return __builtin_bswap64(x);
    else if constexpr (N == 2) {
        x = (x >> 32) | (x << 32);
        return ((x >> 16) & 0x0000FFFF0000FFFFull) | ((x & 0x0000FFFF0000FFFFull) << 16);
    } else
        return (x >> 32) | (x << 32);
}

inline uint64_t load64(const uint8_t* p)
{
    uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

inline void store64(uint8_t* p, uint64_t x) { std::memcpy(p, &x, 8); }

template<int N>
void flipRows(const vtimg::AreaView& s, uint8_t* out, ptrdiff_t outStride, const Map& m, int y0, int y1)
{
    using Px = Pixel<N>;
    for (int Y = y0; Y < y1; ++Y) {
        const uint8_t* in = s.row<const uint8_t>(m.srcY(0, Y));
        uint8_t* o = out + Y * outStride;
        if (m.code == CORXFM_FLIP_UP_DOWN) {
            std::memcpy(o, in, size_t(m.w) * N);
            continue;
        }
        int X = 0;
        if constexpr (N == 1 || N == 2 || N == 4) {
            // Eight bytes at a time: the word ending at the mirrored pixel,
            // its pixels reversed.
            constexpr int per = 8 / N;
            for (; X + per <= m.w; X += per)
                store64(o + ptrdiff_t(X) * N, reversePixels<N>(load64(in + ptrdiff_t(m.w - X - per) * N)));
        }
        const Px* ip = reinterpret_cast<const Px*>(in);
        Px* op = reinterpret_cast<Px*>(o);
        for (int last = m.w - 1; X < m.w; ++X)
            op[X] = ip[last - X];
    }
}

// Output pixels (X, Y) for X0 <= X < X1, Y0 <= Y < Y1, one at a time.
template<int N>
void turnPixels(const vtimg::AreaView& s, uint8_t* out, ptrdiff_t outStride, const Map& m, int X0, int X1, int Y0, int Y1)
{
    for (int Y = Y0; Y < Y1; ++Y)
        for (int X = X0; X < X1; ++X)
            std::memcpy(out + Y * outStride + ptrdiff_t(X) * N,
                s.base + ptrdiff_t(m.srcY(X, Y)) * s.stride + ptrdiff_t(m.srcX(X, Y)) * N, N);
}

// Transposes a square of B x B pixels held as B words of 8 bytes (B = 8 / N
// pixels a word): word r, pixel c becomes word c, pixel r.  Blocks of half
// the size swap places, then quarters, then single pixels.
template<int N> inline void transposeWords(uint64_t* x)
{
    constexpr int B = 8 / N;
    if constexpr (B == 8)
        for (int i = 0; i < 4; ++i) {
            const uint64_t a = x[i], b = x[i + 4];
            x[i] = (a & 0x00000000FFFFFFFFull) | (b << 32);
            x[i + 4] = (a >> 32) | (b & 0xFFFFFFFF00000000ull);
        }
    if constexpr (B >= 4) {
        constexpr int half = B / 2; // rows i and i + 2 within each half of 4
        for (int base = 0; base < B; base += 4)
            for (int i = base; i < base + 2; ++i) {
                const uint64_t a = x[i], b = x[i + 2];
                if constexpr (B == 8) {
                    x[i] = (a & 0x0000FFFF0000FFFFull) | ((b & 0x0000FFFF0000FFFFull) << 16);
                    x[i + 2] = ((a >> 16) & 0x0000FFFF0000FFFFull) | (b & 0xFFFF0000FFFF0000ull);
                } else {
                    x[i] = (a & 0x00000000FFFFFFFFull) | (b << 32);
                    x[i + 2] = (a >> 32) | (b & 0xFFFFFFFF00000000ull);
                }
                (void)half;
            }
    }
    for (int i = 0; i < B; i += 2) {
        const uint64_t a = x[i], b = x[i + 1];
        if constexpr (B == 8) {
            x[i] = (a & 0x00FF00FF00FF00FFull) | ((b & 0x00FF00FF00FF00FFull) << 8);
            x[i + 1] = ((a >> 8) & 0x00FF00FF00FF00FFull) | (b & 0xFF00FF00FF00FF00ull);
        } else {
            x[i] = (a & 0x0000FFFF0000FFFFull) | ((b & 0x0000FFFF0000FFFFull) << 16);
            x[i + 1] = ((a >> 16) & 0x0000FFFF0000FFFFull) | (b & 0xFFFF0000FFFF0000ull);
        }
    }
}

#if defined(__SSE2__)
// Reverses the 16 / N pixels of a vector.
template<int N> inline __m128i reverseVector(__m128i x)
{
    x = _mm_shuffle_epi32(x, 0x1B); // 32-bit units reversed
    if constexpr (N <= 2) {
        x = _mm_shufflelo_epi16(x, 0xB1);
        x = _mm_shufflehi_epi16(x, 0xB1); // 16-bit units reversed
    }
    if constexpr (N == 1)
        x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
    return x;
}

// Transposes a square of 16 x 16 bytes or 8 x 8 words held in r: row i,
// pixel c becomes row c, pixel i.  Each stage interleaves pairs of rows at
// twice the width of the stage before.
template<int N> __attribute__((always_inline)) inline void transposeVectors(__m128i* r)
{
    if constexpr (N == 1) {
        __m128i a[16], b[16], c[16];
        for (int i = 0; i < 8; ++i) {
            a[i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);     // rows 2i, 2i+1; columns 0-7
            a[i + 8] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]); // columns 8-15
        }
        for (int h = 0; h < 2; ++h)
            for (int k = 0; k < 4; ++k) {
                b[h * 8 + k] = _mm_unpacklo_epi16(a[h * 8 + 2 * k], a[h * 8 + 2 * k + 1]);
                b[h * 8 + k + 4] = _mm_unpackhi_epi16(a[h * 8 + 2 * k], a[h * 8 + 2 * k + 1]);
            }
        // b[q * 4 + k]: columns 4q..4q+3 of rows 4k..4k+3.
        for (int q = 0; q < 4; ++q)
            for (int m = 0; m < 2; ++m) {
                c[q * 4 + m] = _mm_unpacklo_epi32(b[q * 4 + 2 * m], b[q * 4 + 2 * m + 1]);
                c[q * 4 + m + 2] = _mm_unpackhi_epi32(b[q * 4 + 2 * m], b[q * 4 + 2 * m + 1]);
            }
        // c[e * 2 + m]: columns 2e, 2e+1 of rows 8m..8m+7.
        for (int e = 0; e < 8; ++e) {
            r[2 * e] = _mm_unpacklo_epi64(c[2 * e], c[2 * e + 1]);
            r[2 * e + 1] = _mm_unpackhi_epi64(c[2 * e], c[2 * e + 1]);
        }
    } else {
        __m128i a[8], b[8];
        for (int i = 0; i < 4; ++i) {
            a[i] = _mm_unpacklo_epi16(r[2 * i], r[2 * i + 1]);     // rows 2i, 2i+1; columns 0-3
            a[i + 4] = _mm_unpackhi_epi16(r[2 * i], r[2 * i + 1]); // columns 4-7
        }
        for (int h = 0; h < 2; ++h)
            for (int k = 0; k < 2; ++k) {
                b[h * 4 + k] = _mm_unpacklo_epi32(a[h * 4 + 2 * k], a[h * 4 + 2 * k + 1]);
                b[h * 4 + k + 2] = _mm_unpackhi_epi32(a[h * 4 + 2 * k], a[h * 4 + 2 * k + 1]);
            }
        // b[e * 2 + m]: columns 2e, 2e+1 of rows 4m..4m+3.
        for (int e = 0; e < 4; ++e) {
            r[2 * e] = _mm_unpacklo_epi64(b[2 * e], b[2 * e + 1]);
            r[2 * e + 1] = _mm_unpackhi_epi64(b[2 * e], b[2 * e + 1]);
        }
    }
}
#endif

#if defined(__SSE2__)
// Two squares side by side in one pass (AVX2): B source rows of 32 bytes;
// the unpacking works in each 16-byte half on its own, so the first half
// of every register becomes a row of the square of the rows' first 16
// bytes and the second half a row of the next square.  Output rows from o:
// the first square's B rows, then the second's; turning left (bytes
// reversed in each half) the second's come first.
template<int N>
__attribute__((target("avx2"))) void movePairAvx2(const uint8_t* p, ptrdiff_t step, bool reverse, uint8_t* o, ptrdiff_t outStride)
{
    constexpr int B = 16 / N;
    const __m256i rev = N == 1 ? _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                                     11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
                               : _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13,
                                     10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    __m256i r[B];
    for (int i = 0; i < B; ++i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i * step));
        r[i] = reverse ? _mm256_shuffle_epi8(v, rev) : v;
    }
    if constexpr (N == 1) {
        __m256i a[16], b[16], c[16];
        for (int i = 0; i < 8; ++i) {
            a[i] = _mm256_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
            a[i + 8] = _mm256_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
        }
        for (int h = 0; h < 2; ++h)
            for (int k = 0; k < 4; ++k) {
                b[h * 8 + k] = _mm256_unpacklo_epi16(a[h * 8 + 2 * k], a[h * 8 + 2 * k + 1]);
                b[h * 8 + k + 4] = _mm256_unpackhi_epi16(a[h * 8 + 2 * k], a[h * 8 + 2 * k + 1]);
            }
        for (int q = 0; q < 4; ++q)
            for (int m = 0; m < 2; ++m) {
                c[q * 4 + m] = _mm256_unpacklo_epi32(b[q * 4 + 2 * m], b[q * 4 + 2 * m + 1]);
                c[q * 4 + m + 2] = _mm256_unpackhi_epi32(b[q * 4 + 2 * m], b[q * 4 + 2 * m + 1]);
            }
        for (int e = 0; e < 8; ++e) {
            r[2 * e] = _mm256_unpacklo_epi64(c[2 * e], c[2 * e + 1]);
            r[2 * e + 1] = _mm256_unpackhi_epi64(c[2 * e], c[2 * e + 1]);
        }
    } else {
        __m256i a[8], b[8];
        for (int i = 0; i < 4; ++i) {
            a[i] = _mm256_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
            a[i + 4] = _mm256_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
        }
        for (int h = 0; h < 2; ++h)
            for (int k = 0; k < 2; ++k) {
                b[h * 4 + k] = _mm256_unpacklo_epi32(a[h * 4 + 2 * k], a[h * 4 + 2 * k + 1]);
                b[h * 4 + k + 2] = _mm256_unpackhi_epi32(a[h * 4 + 2 * k], a[h * 4 + 2 * k + 1]);
            }
        for (int e = 0; e < 4; ++e) {
            r[2 * e] = _mm256_unpacklo_epi64(b[2 * e], b[2 * e + 1]);
            r[2 * e + 1] = _mm256_unpackhi_epi64(b[2 * e], b[2 * e + 1]);
        }
    }
    uint8_t* low = reverse ? o + B * outStride : o;
    uint8_t* high = reverse ? o : o + B * outStride;
    for (int k = 0; k < B; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(low + k * outStride), _mm256_castsi256_si128(r[k]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(high + k * outStride), _mm256_extracti128_si256(r[k], 1));
    }
}
#endif

// One square of B x B pixels: B source rows from p (stepping by `step`),
// read at their column, become B output rows from o.
template<int N> struct Square {
#if defined(__SSE2__)
    static constexpr int B = 16 / N;
    static void move(const uint8_t* p, ptrdiff_t step, bool reverse, uint8_t* o, ptrdiff_t outStride)
    {
        __m128i r[B];
        for (int i = 0; i < B; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * step));
            r[i] = reverse ? reverseVector<N>(v) : v;
        }
        transposeVectors<N>(r);
        for (int k = 0; k < B; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k * outStride), r[k]);
    }
#else
    static constexpr int B = 8 / N;
    static void move(const uint8_t* p, ptrdiff_t step, bool reverse, uint8_t* o, ptrdiff_t outStride)
    {
        uint64_t w[B];
        for (int i = 0; i < B; ++i) {
            const uint64_t v = load64(p + i * step);
            w[i] = reverse ? reversePixels<N>(v) : v;
        }
        transposeWords<N>(w);
        for (int k = 0; k < B; ++k)
            store64(o + k * outStride, w[k]);
    }
#endif
};

// Quarter turns and transposition: output rows y0..y1.  8-bit and 16-bit
// pixels move in tiles of one cache line square (64 x 64 bytes, 32 x 32
// words), up to four tiles of a strip at a time.  The strip's source lines
// (four consecutive lines of each source row) are first copied into a
// small buffer: the source rows lie a power of two apart and would
// otherwise fight for the same few cache sets while squares are read down
// them, and lines read together leave the memory in fewer, longer bursts.
// Each tile of the buffer is transposed in squares of one vector a row
// (16 x 16 or 8 x 8 pixels, two side by side where the processor has AVX2;
// one word a row without SSE2) into a second
// buffer whose rows are written out as whole lines.  Tiles start where the
// output rows meet a cache line; the edges take one more tile that
// overlaps its neighbour (it writes the same values), so only areas
// narrower than a tile go pixel by pixel, as do other pixel sizes.
template<int N> struct Turner {
    static constexpr int B = Square<N>::B;
    static constexpr int T = 64 / N; // pixels of a tile's side
    static constexpr int kLine = 64; // bytes of a tile row
    static constexpr int kStrip = 4; // tiles read together

    const vtimg::AreaView& s;
    uint8_t* out;
    ptrdiff_t outStride;
    const Map& m;
    bool reverse;
    bool avx2; // squares two at a time
    alignas(64) uint8_t in[T * kLine * kStrip];
    alignas(64) uint8_t turned[T * kLine];

    // Output columns X0..X0+T-1 of output rows Y0..Y0+count*T-1.
    void strip(int X0, int Y0, int count)
    {
        const int bytes = count * kLine;
        // Row i of the buffer: output column X0 + i, that is source row
        // srcY(X0 + i), over the source columns of the strip's output rows
        // (ascending, or descending when turning left).
        const ptrdiff_t col = ptrdiff_t(reverse ? m.srcX(0, Y0 + count * T - 1) : m.srcX(0, Y0)) * N;
        for (int i = 0; i < T; ++i) {
            const uint8_t* from = s.base + ptrdiff_t(m.srcY(X0 + i, Y0)) * s.stride + col;
            for (int k = 0; k < bytes; k += kLine)
                std::memcpy(in + i * bytes + k, from + k, kLine);
        }
        for (int t = 0; t < count; ++t) {
            const uint8_t* tile = in + (reverse ? count - 1 - t : t) * kLine;
            // Square (i0, j0): buffer rows i0.., output rows j0.. of the
            // tile; turning left, the tile's output row j sits at column
            // T - 1 - j.
#if defined(__SSE2__)
            if (avx2) {
                for (int j0 = 0; j0 < T; j0 += 2 * B) {
                    const int c = (reverse ? T - 2 * B - j0 : j0) * N;
                    for (int i0 = 0; i0 < T; i0 += B)
                        movePairAvx2<N>(tile + i0 * bytes + c, bytes, reverse, turned + j0 * kLine + i0 * N, kLine);
                }
            } else
#endif
                for (int j0 = 0; j0 < T; j0 += B) {
                    const int c = (reverse ? T - B - j0 : j0) * N;
                    for (int i0 = 0; i0 < T; i0 += B)
                        Square<N>::move(tile + i0 * bytes + c, bytes, reverse, turned + j0 * kLine + i0 * N, kLine);
                }
            uint8_t* o = out + ptrdiff_t(Y0 + t * T) * outStride + ptrdiff_t(X0) * N;
            for (int j = 0; j < T; ++j)
                std::memcpy(o + j * outStride, turned + j * kLine, kLine);
        }
    }

    void rows(int outW, int y0, int y1)
    {
        if (outW < T || y1 - y0 < T) {
            turnPixels<N>(s, out, outStride, m, 0, outW, y0, y1);
            return;
        }
        // Every output row meets a line at the same column, or none does.
        const uintptr_t misaligned = reinterpret_cast<uintptr_t>(out) & 63;
        const bool lines = outStride % 64 == 0 && misaligned % N == 0;
        const int lead = lines ? int(((64 - misaligned) & 63) / N) : 0;
        auto column = [&](int X0) {
            int Y0 = y0;
            for (; Y0 + T <= y1; Y0 += kStrip * T) {
                const int count = std::min(kStrip, (y1 - Y0) / T);
                strip(X0, Y0, count);
                if (count < kStrip) {
                    Y0 += count * T;
                    break;
                }
            }
            if (Y0 < y1)
                strip(X0, y1 - T, 1);
        };
        if (lead > 0)
            column(0);
        int X0 = lead;
        for (; X0 + T <= outW; X0 += T)
            column(X0);
        if (X0 < outW)
            column(outW - T);
    }
};

template<int N>
void turnRows(const vtimg::AreaView& s, uint8_t* out, ptrdiff_t outStride, int outW, const Map& m, bool avx2, int y0, int y1)
{
    if constexpr (N != 1 && N != 2) {
        turnPixels<N>(s, out, outStride, m, 0, outW, y0, y1);
    } else {
        Turner<N> t {s, out, outStride, m, m.code == CORXFM_ROTATE_LEFT, avx2, {}, {}};
        t.rows(outW, y0, y1);
    }
}

int bytesOf(int type)
{
    return vtimg::visitPixelType(type, [](auto px) { return vtimg::pixelBytes<decltype(px)>; });
}

template<typename F> auto withPixelSize(int bytes, F&& f)
{
    switch (bytes) {
    case 1:
        return f(std::integral_constant<int, 1> {});
    case 2:
        return f(std::integral_constant<int, 2> {});
    case 3:
        return f(std::integral_constant<int, 3> {});
    case 4:
        return f(std::integral_constant<int, 4> {});
    default:
        return f(std::integral_constant<int, 6> {});
    }
}

// Carries what a new image needs to show the same values: the palette and
// the intensity range.
void copyLook(CORIMG from, CORIMG to, int type)
{
    if (type == IMC_PALETTE) {
        BYTE palette[768];
        if (CorImgControl(from, COR_CTL_PALETTE, 0, 0, palette) == 0)
            CorImgControl(to, COR_CTL_SET_PALETTE, 0, 0, palette);
    }
    if (type == IMC_FLOAT) {
        double range[2];
        if (CorImgControl(from, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0)
            CorImgControl(to, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    }
}

// Bilevel: pixel by pixel through bit addresses (the area may start inside
// a byte).
int turnBits(const vtimg::AreaView& s, CORAREA dst, const Map& m, int outW, int outH)
{
    std::vector<uint8_t> row(size_t(CorImgLineBytes(outW, IMC_BILEVEL)));
    for (int Y = 0; Y < outH; ++Y) {
        std::fill(row.begin(), row.end(), 0);
        for (int X = 0; X < outW; ++X) {
            const int bit = s.bitOffset + m.srcX(X, Y);
            const uint8_t* in = s.base + ptrdiff_t(m.srcY(X, Y)) * s.stride;
            if ((in[bit >> 3] >> (7 - (bit & 7))) & 1)
                row[size_t(X >> 3)] |= uint8_t(0x80u >> (X & 7));
        }
        if (const int rc = CorImgWriteRow(dst, Y, row.data(), 0); rc != 0)
            return rc;
    }
    return 0;
}

} // namespace

VT_EXPORT CORIMG CorXfmRotateFlip(CORAREA area, int code, void* progress)
try {
    vtimg::AreaView s;
    if (vtimg::Status st = vtimg::describeArea(area, s); !st)
        return st.code();
    if (code < CORXFM_FLIP_LEFT_RIGHT || code > CORXFM_ROTATE_180)
        return COR_ERR_BAD_PARAMETER;
    const Map m {code, s.width, s.height};
    const int outW = m.swapsAxes() ? s.height : s.width;
    const int outH = m.swapsAxes() ? s.width : s.height;
    ImageOwner image(CorImgCreate(outW, outH, s.type, 0));
    if (!image)
        return image.get() < 0 ? image.get() : COR_ERR_NO_MEMORY;
    copyLook(s.image, image.get(), s.type);
    corimg::AreaOwner dst(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
    if (!dst)
        return COR_ERR_NO_MEMORY;
    if (s.type == IMC_BILEVEL) {
        if (const int rc = turnBits(s, dst.get(), m, outW, outH); rc != 0)
            return rc;
        dst.reset();
        return image.release();
    }
    auto* out = static_cast<uint8_t*>(CorImgGetRowPtr(dst.get(), 0));
    const ptrdiff_t outStride = CorImgLineBytes(outW, s.type);
    const int bytes = bytesOf(s.type);
#if defined(__SSE2__)
    const bool avx2 = vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_AVX2);
#else
    const bool avx2 = false;
#endif
    vtimg::RowProgress report(progress, outH);
    // A turn's band reads a strip of every source row: strips of four
    // cache lines (256 bytes of each source row, whole tiles) visit each
    // source page once for four tiles.
    const int band = m.swapsAxes() ? std::min(outH, 256 / bytes) : vtimg::bandRows(outH, int64_t(outW) * bytes * 2);
    const bool done = withPixelSize(bytes, [&](auto n) {
        constexpr int N = decltype(n)::value;
        return vtimg::forEachBand(
            outH, band,
            [&](int, int y0, int y1) {
                if (m.swapsAxes())
                    turnRows<N>(s, out, outStride, outW, m, avx2, y0, y1);
                else
                    flipRows<N>(s, out, outStride, m, y0, y1);
            },
            &report);
    });
    if (!done)
        return COR_ERR_CANCELLED;
    dst.reset();
    return image.release();
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
