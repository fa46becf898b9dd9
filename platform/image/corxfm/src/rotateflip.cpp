// Flips, quarter turns and transposition of areas into new images.  Flips
// move whole rows (or reverse them); the turns read the source in square
// tiles so that both the rows read and the rows written stay in the cache.
// Output rows are shared out in bands on the pool.
#include "corimg_guards.h"
#include "corimg_unfilled.h"
#include "corxfm.h"
#include "turnkernels.h"
#include "turnvectors.h"
#include "vtimg/areaview.h"
#include "vtimg/exportguard.h"
#include "vtimg/kernellevels.h"
#include "vtimg/pixeltraits.h"
#include "vtimg/progress.h"
#include "vtimg/threadpool.h"
#include "vtimg/words.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace corxfm {

// The widest turn kernels the processor has and VISTREL_CPU_MAX allows,
// chosen on first use (null entries: the plain loops below).
const TurnKernels& turnKernels()
{
    static const TurnKernels table
        = vtimg::levelTable<TurnKernels>(nullptr, {{VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2, addAvx2TurnKernels}});
    return table;
}

} // namespace corxfm

namespace {

using corimg::ImageOwner;
using corxfm::pixelIndex;
using corxfm::TurnKernels;

template<int N> struct Pixel {
    uint8_t b[N];
};

// Where output pixel (X, Y) comes from, for a source of w x h.
struct Map {
    int code, w, h;
    bool swapsAxes() const
    {
        return code == CORXFM_TRANSPOSE || code == CORXFM_ROTATE_LEFT || code == CORXFM_ROTATE_RIGHT;
    }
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

using vtimg::load64;
using vtimg::store64;

// Output pixels (X, Y) for X0 <= X < X1, Y0 <= Y < Y1, one at a time.
template<int N>
void turnPixels(
    const vtimg::AreaView& s, uint8_t* out, ptrdiff_t outStride, const Map& m, int X0, int X1, int Y0, int Y1)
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
// The registers of SSE2 (the x86-64 baseline) for the bodies of
// turnvectors.h: one 16-byte lane.
struct Sse2 {
    using Reg = __m128i;
    static Reg load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(uint8_t* p, Reg r) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), r); }
    template<int bits> static Reg unpackLo(Reg a, Reg b)
    {
        if constexpr (bits == 8)
            return _mm_unpacklo_epi8(a, b);
        else if constexpr (bits == 16)
            return _mm_unpacklo_epi16(a, b);
        else if constexpr (bits == 32)
            return _mm_unpacklo_epi32(a, b);
        else
            return _mm_unpacklo_epi64(a, b);
    }
    template<int bits> static Reg unpackHi(Reg a, Reg b)
    {
        if constexpr (bits == 8)
            return _mm_unpackhi_epi8(a, b);
        else if constexpr (bits == 16)
            return _mm_unpackhi_epi16(a, b);
        else if constexpr (bits == 32)
            return _mm_unpackhi_epi32(a, b);
        else
            return _mm_unpackhi_epi64(a, b);
    }
    // Reverses the 16 / N pixels of a vector.
    template<int N> static Reg reverseLanes(Reg x)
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
    template<int N> static Reg reverseAll(Reg x) { return reverseLanes<N>(x); }
    template<bool> static void storeSquares(const Reg* r, int B, uint8_t* o, ptrdiff_t outStride)
    {
#pragma GCC unroll 16
        for (int k = 0; k < B; ++k)
            store(o + k * outStride, r[k]);
    }
};
#endif

// Flips: output rows y0..y1.  Up-down moves whole rows; left-right reverses
// each row a vector at a time (one word at a time without SSE2), then the
// rest pixel by pixel.
template<int N>
void flipRows(
    const vtimg::AreaView& s, uint8_t* out, ptrdiff_t outStride, const Map& m, const TurnKernels& k, int y0, int y1)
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
            if (const auto mirror = k.mirror[pixelIndex(N)])
                X = mirror(in, o, m.w, X);
#if defined(__SSE2__)
            X = corxfm::mirrorRow<Sse2, N>(in, o, m.w, X);
#endif
            constexpr int words = 8 / N;
            for (; X + words <= m.w; X += words)
                store64(o + ptrdiff_t(X) * N, reversePixels<N>(load64(in + ptrdiff_t(m.w - X - words) * N)));
        }
        const Px* ip = reinterpret_cast<const Px*>(in);
        Px* op = reinterpret_cast<Px*>(o);
        for (int last = m.w - 1; X < m.w; ++X)
            op[X] = ip[last - X];
    }
}

// One square of B x B pixels: B source rows from p (stepping by `step`),
// read at their column, become B output rows from o.
template<int N> struct Square {
#if defined(__SSE2__)
    static constexpr int B = 16 / N;
#else
    static constexpr int B = 8 / N;
    template<bool reverse>
    __attribute__((always_inline)) static void move(const uint8_t* p, ptrdiff_t step, uint8_t* o, ptrdiff_t outStride)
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

// A block of r buffer rows of c pixels (rows `inRow` bytes apart) into c
// rows of r pixels (`toRow` bytes apart): buffer row i, pixel j becomes
// row j, pixel i; turning left (reverse), pixel c - 1 - j.  r and c are
// whole cache lines of pixels.  The squares of one vector a row go down
// the block's columns; with AVX2 two squares side by side at a time.
template<int N, bool reverse>
void transposeBlock(const uint8_t* in, ptrdiff_t inRow, uint8_t* to, ptrdiff_t toRow, int r, int c)
{
#if defined(__SSE2__)
    corxfm::transposeBlockOf<Sse2, N, reverse>(in, inRow, to, toRow, r, c);
#else
    constexpr int B = Square<N>::B;
    for (int j0 = 0; j0 < c; j0 += B) {
        const uint8_t* column = in + (reverse ? c - B - j0 : j0) * N;
        for (int i0 = 0; i0 < r; i0 += B)
            Square<N>::template move<reverse>(column + i0 * inRow, inRow, to + j0 * toRow + i0 * N, toRow);
    }
#endif
}

// Outputs of at least this many bytes are written past the caches (the
// next operation would not find them there anyway): a line written whole
// that way is not first read from the memory.
constexpr int64_t kStreamBytes = int64_t(4) << 20;

// The calling thread's buffers for a block and its transpose, kept for its
// next turn (one allocation a thread, not one a band).
uint8_t* blockBuffers(size_t bytes)
{
    thread_local std::vector<uint8_t> buffer;
    if (buffer.size() < bytes + 64)
        buffer.resize(bytes + 64);
    return buffer.data() + ((64 - (reinterpret_cast<uintptr_t>(buffer.data()) & 63)) & 63);
}

// Quarter turns and transposition: output rows y0..y1, in blocks of up to
// 512 x 512 bytes (256 x 256 words).  A block's source lines (512 bytes of
// each of its source rows) are first copied into a buffer: the source rows
// lie a power of two apart and would otherwise fight for the same few
// cache sets while squares are read down them, and a long run of each row
// costs the memory one visit, where runs of a line or four cost one each.
// The buffer is transposed in squares of one vector a row (16 x 16 or 8 x
// 8 pixels, two side by side where the processor has AVX2; one word a row
// without SSE2) into a second buffer whose rows go out as runs of 512
// bytes, past the caches when the output is large.  Blocks start where the
// output rows meet a cache line and span whole lines; the edges take one
// more block of one line that overlaps its neighbour (it writes the same
// values), so only areas narrower than a line go pixel by pixel, as do
// other pixel sizes.
template<int N> struct Turner {
    static constexpr int B = Square<N>::B;
    static constexpr int T = 64 / N;       // pixels of a line
    static constexpr int kBlock = 512 / N; // pixels of a block's side

    const vtimg::AreaView& s;
    uint8_t* out;
    ptrdiff_t outStride;
    const Map& m;
    bool reverse;
    const TurnKernels& k;
    bool stream;
    uint8_t* in = nullptr;     // kBlock rows of kBlock pixels
    uint8_t* turned = nullptr; // as many

    // Output columns X0..X0+r-1 of output rows Y0..Y0+c-1.
    void block(int X0, int r, int Y0, int c)
    {
        const ptrdiff_t inRow = ptrdiff_t(c) * N, toRow = ptrdiff_t(r) * N;
        // Row i of the buffer: output column X0 + i, that is source row
        // srcY(X0 + i), over the source columns of the block's output rows
        // (ascending, or descending when turning left).
        const ptrdiff_t col = ptrdiff_t(reverse ? m.srcX(0, Y0 + c - 1) : m.srcX(0, Y0)) * N;
        for (int i = 0; i < r; ++i)
            std::memcpy(in + i * inRow, s.base + ptrdiff_t(m.srcY(X0 + i, Y0)) * s.stride + col, size_t(inRow));
        if (const auto transpose = k.transposeBlock[pixelIndex(N)][reverse])
            transpose(in, inRow, turned, toRow, r, c);
        else if (reverse)
            transposeBlock<N, true>(in, inRow, turned, toRow, r, c);
        else
            transposeBlock<N, false>(in, inRow, turned, toRow, r, c);
        uint8_t* o = out + ptrdiff_t(Y0) * outStride + ptrdiff_t(X0) * N;
#if defined(__SSE2__)
        if (stream && (reinterpret_cast<uintptr_t>(o) & 15) == 0) {
            for (int j = 0; j < c; ++j) {
                auto* d = reinterpret_cast<__m128i*>(o + j * outStride);
                const auto* q = reinterpret_cast<const __m128i*>(turned + j * toRow);
                for (ptrdiff_t k = 0; k < toRow / 16; k += 4) {
                    _mm_stream_si128(d + k, _mm_load_si128(q + k));
                    _mm_stream_si128(d + k + 1, _mm_load_si128(q + k + 1));
                    _mm_stream_si128(d + k + 2, _mm_load_si128(q + k + 2));
                    _mm_stream_si128(d + k + 3, _mm_load_si128(q + k + 3));
                }
            }
            return;
        }
#endif
        for (int j = 0; j < c; ++j)
            std::memcpy(o + j * outStride, turned + j * toRow, size_t(toRow));
    }

    void rows(int outW, int y0, int y1)
    {
        if (outW < T || y1 - y0 < T) {
            turnPixels<N>(s, out, outStride, m, 0, outW, y0, y1);
            return;
        }
        in = blockBuffers(size_t(kBlock) * kBlock * N * 2);
        turned = in + size_t(kBlock) * kBlock * N;
        // Every output row meets a line at the same column, or none does.
        const uintptr_t misaligned = reinterpret_cast<uintptr_t>(out) & 63;
        const bool lines = outStride % 64 == 0 && misaligned % N == 0;
        const int lead = lines ? int(((64 - misaligned) & 63) / N) : 0;
        stream = stream && lines;
        // Blocks across the output rows Y0..Y0+c-1: whole lines from the
        // first line start, then one line ending at the right edge.
        auto across = [&](int Y0, int c) {
            if (lead > 0)
                block(0, T, Y0, c);
            for (int X0 = lead; X0 < outW;) {
                const int r = std::min(kBlock, (outW - X0) / T * T);
                if (r == 0) {
                    block(outW - T, T, Y0, c);
                    break;
                }
                block(X0, r, Y0, c);
                X0 += r;
            }
        };
        for (int Y0 = y0; Y0 < y1;) {
            const int c = std::min(kBlock, (y1 - Y0) / T * T);
            if (c == 0) {
                across(y1 - T, T);
                break;
            }
            across(Y0, c);
            Y0 += c;
        }
#if defined(__SSE2__)
        if (stream)
            _mm_sfence(); // the streamed lines reach the memory before the band is seen as done
#endif
    }
};

template<int N>
void turnRows(const vtimg::AreaView& s, uint8_t* out, ptrdiff_t outStride, int outW, const Map& m, const TurnKernels& k,
    bool stream, int y0, int y1)
{
    if constexpr (N != 1 && N != 2) {
        turnPixels<N>(s, out, outStride, m, 0, outW, y0, y1);
    } else {
        Turner<N> t {s, out, outStride, m, m.code == CORXFM_ROTATE_LEFT, k, stream};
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
    // Every pixel is written below (bits keep a row's unused ones, which
    // start at 0); leaving early frees the image.
    ImageOwner image(
        s.type == IMC_BILEVEL ? CorImgCreate(outW, outH, s.type, 0) : CorImgCreateUnfilled(outW, outH, 1, s.type));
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
    const TurnKernels& k = corxfm::turnKernels();
    vtimg::RowProgress report(progress, outH);
    // A turn's band is one block high (512 bytes of every source row).
    const int band = m.swapsAxes() ? std::min(outH, 512 / bytes) : vtimg::bandRows(outH, int64_t(outW) * bytes * 2);
    const bool stream = int64_t(outH) * outStride >= kStreamBytes;
    const bool done = withPixelSize(bytes, [&](auto n) {
        constexpr int N = decltype(n)::value;
        return vtimg::forEachBand(
            outH, band,
            [&](int, int y0, int y1) {
                if (m.swapsAxes())
                    turnRows<N>(s, out, outStride, outW, m, k, stream, y0, y1);
                else
                    flipRows<N>(s, out, outStride, m, k, y0, y1);
            },
            &report);
    });
    if (!done)
        return COR_ERR_CANCELLED;
    dst.reset();
    return image.release();
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
