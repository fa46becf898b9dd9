// Bilevel rows: copying at bit offsets, packing with a threshold, and the
// bilevel converters with their dithering state.
#include <algorithm>
#include <new>

#include "corcnv.h"
#include "rowkernels.h"
#include "tables.h"
#include "vtimg/exportguard.h"

using namespace corcnv;

namespace {

// Reads 8 bits starting at bit `bit` of p[0] (MSB first); p[1] is read only
// when the bits reach into it.
inline unsigned load8(const BYTE* p, int bit, bool needNext)
{
    unsigned v = unsigned(p[0]) << 8;
    if (needNext)
        v |= p[1];
    return (v >> (8 - bit)) & 0xFFu;
}

// Writes `n` (1-8) bits of `v` (MSB first, in its top n bits) at bit `bit`
// of p, keeping the other bits.
inline void storeBits(BYTE* p, int bit, unsigned v, int n)
{
    unsigned mask = (0xFF00u >> n) & 0xFFu; // top n bits
    unsigned word = (unsigned(p[0]) << 8) | (bit + n > 8 ? p[1] : 0u);
    unsigned m16 = mask << (8 - bit);
    unsigned v16 = (v & mask) << (8 - bit);
    word = (word & ~m16) | v16;
    p[0] = BYTE(word >> 8);
    if (bit + n > 8)
        p[1] = BYTE(word);
}

} // namespace

VT_EXPORT void CorCnvRowCopyBits(BYTE* dst, const BYTE* src, int count, int srcBit, int dstBit)
{
    if (!dst || !src || count <= 0 || srcBit < 0 || srcBit > 7 || dstBit < 0 || dstBit > 7)
        return;
    if (srcBit == 0 && dstBit == 0 && dst != src) {
        int full = count / 8;
        std::memmove(dst, src, size_t(full));
        if (count & 7)
            storeBits(dst + full, 0, src[full], count & 7);
        return;
    }
    // Bytewise, front to back: in place this only works when the data moves
    // towards the front (the shift case), which is what callers do.
    int done = 0;
    const BYTE* s = src;
    BYTE* d = dst;
    while (done < count) {
        int n = std::min(8, count - done);
        unsigned v = load8(s, srcBit, srcBit + n > 8);
        storeBits(d, dstBit, v, n);
        done += n;
        s += 1;
        d += 1;
    }
}

VT_EXPORT void CorCnvRowShiftBits(BYTE* dst, const BYTE* src, int count, int shift)
{
    CorCnvRowCopyBits(dst, src, count, shift, 0);
}

VT_EXPORT void CorCnvRowPackBits(BYTE* dst, const BYTE* src, int count, int threshold, int bitOffset)
{
    if (!dst || !src || count <= 0 || bitOffset < 0 || bitOffset > 7)
        return;
    unsigned t = unsigned(std::clamp(threshold, 0, 256));
    int i = 0;
    BYTE* d = dst;
    int bit = bitOffset;
    if (bit) {
        // Head: the pixels up to the next byte boundary.
        int n = std::min(8 - bit, count);
        unsigned v = 0;
        for (int j = 0; j < n; ++j)
            v |= unsigned(src[j] >= t) << (7 - j);
        storeBits(d, bit, v, n);
        i = n;
        d += 1;
    }
    int full = (count - i) / 8;
    grayToBits(d, src + i, full * 8, t);
    i += full * 8;
    d += full;
    if (i < count) {
        int n = count - i;
        unsigned v = 0;
        for (int j = 0; j < n; ++j)
            v |= unsigned(src[i + j] >= t) << (7 - j);
        storeBits(d, 0, v, n);
    }
}

// ---- 3-3-2 reduction -----------------------------------------------------------

Reduce332Table::Reduce332Table()
    : Table(TableKind::Reduce332)
{
    // Nearest of 8 levels for red and green (k x 255 / 7) and 4 for blue.
    for (int v = 0; v < 256; ++v) {
        int r = (v * 7 + 127) / 255;
        int b = (v * 3 + 127) / 255;
        red[v] = uint8_t(r << 5);
        green[v] = uint8_t(r << 2);
        blue[v] = uint8_t(b);
    }
}

VT_EXPORT CORCNVTABLE CorCnvCreate332Table(void)
try {
    auto* t = new (std::nothrow) Reduce332Table();
    return reinterpret_cast<CORCNVTABLE>(static_cast<Table*>(t));
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT void CorCnvRowRgbTo332(BYTE* dst, const BYTE* src, CORCNVTABLE table, int count)
{
    if (!dst || !src || count <= 0)
        return;
    static const Reduce332Table shared;
    const Table* base = reinterpret_cast<const Table*>(table);
    const Reduce332Table* t = &shared;
    if (base && base->kind == TableKind::Reduce332)
        t = static_cast<const Reduce332Table*>(base);
    const uint8_t* tr = t->red;
    const uint8_t* tg = t->green;
    const uint8_t* tb = t->blue;
    for (int i = 0; i < count; ++i)
        dst[i] = uint8_t(tr[src[3 * i]] | tg[src[3 * i + 1]] | tb[src[3 * i + 2]]);
}

// ---- bilevel converters -----------------------------------------------------------

VT_EXPORT CORCNVTABLE CorCnvBilevelOpen(int method, int param, int channels, int width)
try {
    if (method < 0 || method > 2 || channels != 1 || width <= 0)
        return nullptr;
    auto* t = new (std::nothrow) BilevelTable();
    if (!t)
        return nullptr;
    t->method = method;
    t->threshold = (method == 0 && param > 0 && param <= 256) ? param : 128;
    t->width = width;
    if (method == 1) {
        try {
            t->err.assign(size_t(width) + 4, 0);
        } catch (...) {
            delete t;
            return nullptr;
        }
    }
    return reinterpret_cast<CORCNVTABLE>(static_cast<Table*>(t));
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int CorCnvBilevelRow(CORCNVTABLE table, BYTE* dst, const BYTE* src, int count)
try {
    Table* base = reinterpret_cast<Table*>(table);
    if (!base || base->kind != TableKind::Bilevel || !dst || !src || count <= 0)
        return -1;
    auto* t = static_cast<BilevelTable*>(base);
    if (count > t->width)
        return -1;
    switch (t->method) {
    case 0:
        grayToBits(dst, src, count, unsigned(t->threshold));
        break;
    case 1: {
        // Floyd-Steinberg, left to right: 7/16 right, 3/16 down-left,
        // 5/16 down, 1/16 down-right.  err[x + 2] holds the error that
        // pixel x of this row receives from the row above.
        std::vector<int> next(t->err.size(), 0);
        int carry = 0;
        std::fill(dst, dst + (count + 7) / 8, BYTE(0));
        for (int x = 0; x < count; ++x) {
            int v = src[x] + (t->err[size_t(x) + 2] + carry) / 16;
            int out = v >= 128 ? 255 : 0;
            if (out)
                dst[x >> 3] |= BYTE(0x80u >> (x & 7));
            int e = v - out;
            carry = 7 * e;
            next[size_t(x) + 1] += 3 * e;
            next[size_t(x) + 2] += 5 * e;
            next[size_t(x) + 3] += e;
        }
        t->err.swap(next);
        break;
    }
    default: {
        static const uint8_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        const uint8_t* m = bayer[t->row & 3];
        std::fill(dst, dst + (count + 7) / 8, BYTE(0));
        for (int x = 0; x < count; ++x) {
            // Thresholds 8, 24, ... 248: a flat 128 comes out half on.
            int thr = m[x & 3] * 16 + 8;
            if (src[x] >= thr)
                dst[x >> 3] |= BYTE(0x80u >> (x & 7));
        }
        break;
    }
    }
    t->row += 1;
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorCnvFreeTable(CORCNVTABLE table)
try {
    delete reinterpret_cast<Table*>(table);
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)
