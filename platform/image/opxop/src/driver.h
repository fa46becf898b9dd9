// The loops every operation of the library runs: checked areas, row bands
// on the shared pool, the covered spans of each row, and one row kernel
// chosen per call.  Bilevel rows are unpacked to one byte a pixel (0 or 1),
// worked on with the 8-bit kernels of top value 1 and packed back.
#pragma once

#include "opxop.h"
#include "vtbase/memory.h"
#include "vtimg/areaview.h"
#include "vtimg/pixeltraits.h"
#include "vtimg/progress.h"
#include "vtimg/status.h"
#include "vtimg/threadpool.h"
#include "warpkernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace opxop {

using vtimg::AreaView;
using vtimg::RowCover;

// Bilevel pixels once unpacked: one byte a pixel, top value 1.
struct BitTraits {
    static constexpr int type = IMC_BILEVEL;
    using Sample = uint8_t;
    static constexpr int channels = 1;
    static constexpr double maxValue = 1;
    static constexpr bool isFloat = false;
};

template<typename T> constexpr bool isFloatSample = std::is_floating_point_v<T>;

// Rounds half up and saturates to 0..top (NaN gives 0): the warp's
// rounding.
template<typename T> inline T saturate(double x, double top)
{
    return rows::roundSample<T>(x, top);
}

// Types that combine as the same: palette is 8-bit grey.
inline int baseType(int type)
{
    return type == IMC_PALETTE ? IMC_GRAY : type;
}

// A read-write target and an optional source, over their common rectangle.
struct Operands {
    AreaView dst;
    AreaView src;
    bool hasSource = false;
    int width = 0;
    int height = 0;
};

inline vtimg::Status openOperands(CORAREA target, CORAREA source, Operands& o)
{
    if (vtimg::Status s = vtimg::describeArea(target, o.dst); !s)
        return s;
    if (!o.dst.writable())
        return COR_ERR_BAD_OPERATION;
    o.width = o.dst.width;
    o.height = o.dst.height;
    if (source) {
        if (vtimg::Status s = vtimg::describeArea(source, o.src); !s)
            return s;
        o.hasSource = true;
        o.width = std::min(o.width, o.src.width);
        o.height = std::min(o.height, o.src.height);
    }
    return vtimg::Status::ok();
}

using vtbase::streamFence;
using vtbase::streamStore;

// Runs kernel(dstRow, srcRow, firstPixel, pixelCount) over the covered spans
// of every row, in row bands on the pool; rows are of samples of Sample
// type.  Returns 0 or COR_ERR_CANCELLED.
// The source may hold another number of samples a pixel (SC) than the
// target (C).  Where no mask limits the areas and their rows follow one
// another without a gap (areas as wide as their images), a band's rows are
// one span, so the kernel runs once a band rather than once a row (a span
// then starts at pixel 0 of the band's first row and runs on past the end
// of a row into the next).
template<typename DT, typename ST, int C, int SC = C, typename K>
int runSpans(const Operands& operands, void* progress, K&& kernel, int64_t extraBytesPerRow = 0)
{
    vtimg::RowProgress report(progress, operands.height);
    const Operands* op = &operands;
    const int64_t rowWork
        = int64_t(op->width) * (C * int64_t(sizeof(DT)) + SC * int64_t(sizeof(ST))) + extraBytesPerRow;
    const int band = vtimg::bandRows(op->height, rowWork);
    const bool masked = op->dst.shape || (op->hasSource && op->src.shape);
    const bool packed = !masked && op->width == op->dst.width
        && op->dst.stride == ptrdiff_t(op->width) * C * ptrdiff_t(sizeof(DT))
        && (!op->hasSource
            || (op->width == op->src.width && op->src.stride == ptrdiff_t(op->width) * SC * ptrdiff_t(sizeof(ST))));
    // A target of one packed whole frame with no source has its frame
    // renewed where an undo state waits for all of it: the state keeps the
    // pixels as they were and each band copies its rows from them into the
    // frame's new block just before it works them in place, where they are
    // still in the cache; no copy of the image is made for the undo.
    Operands renewed;
    const uint8_t* before = nullptr;
    if (packed && !op->hasSource && op->dst.height == op->height) {
        const uint8_t* old = op->dst.base;
        if (CorImgAreaRenew(op->dst.area) == 1) {
            renewed = *op;
            if (!vtimg::describeArea(renewed.dst.area, renewed.dst)) {
                CorImgAreaRenewEnd(renewed.dst.area, 1);
                return COR_ERR_BAD_PARAMETER;
            }
            before = old;
            op = &renewed;
        }
    }
    const Operands& o = *op;
    std::vector<uint8_t> bandDone(before ? size_t((o.height + band - 1) / band) : 0, 0);
    // However the bands end (a cancel, an exception), those not worked get
    // their pixels as they were, as they would keep them in place.
    struct Finish {
        const Operands& o;
        const uint8_t* before;
        const std::vector<uint8_t>& bandDone;
        int band;
        ~Finish()
        {
            if (!before)
                return;
            for (size_t i = 0; i < bandDone.size(); ++i)
                if (!bandDone[i]) {
                    const int y0 = int(i) * band, y1 = std::min(o.height, y0 + band);
                    std::memcpy(o.dst.row<uint8_t>(y0), before + ptrdiff_t(y0) * o.dst.stride,
                        size_t(y1 - y0) * size_t(o.dst.stride));
                }
            CorImgAreaRenewEnd(o.dst.area, 0);
        }
    } finish {o, before, bandDone, band};
    const bool done = vtimg::forEachBand(
        o.height, band,
        [&](int index, int y0, int y1) {
            if (before) {
                // In pieces worked in a buffer that stays in the first-level
                // cache, then stored around the caches into the new block
                // (packed rows: pixels in any pieces), so the new block is
                // written once and never read.
                constexpr int kPiece = 2048;
                alignas(64) DT piece[kPiece * C];
                DT* d = o.dst.row<DT>(y0);
                const DT* from = reinterpret_cast<const DT*>(before + ptrdiff_t(y0) * o.dst.stride);
                const int pixels = o.width * (y1 - y0);
                for (int at = 0; at < pixels; at += kPiece) {
                    const int n = std::min(kPiece, pixels - at);
                    const size_t bytes = size_t(n) * C * sizeof(DT);
                    std::memcpy(piece, from + ptrdiff_t(at) * C, bytes);
                    kernel(piece, o.hasSource ? o.src.row<const ST>(y0) : nullptr, 0, n);
                    streamStore(reinterpret_cast<uint8_t*>(d + ptrdiff_t(at) * C),
                        reinterpret_cast<const uint8_t*>(piece), bytes);
                }
                streamFence();
                bandDone[size_t(index)] = 1;
                return;
            } else {
                // The image core keeps the band's rows for an undo state
                // first (the writer of an announced area says which rows it
                // writes).
                CorImgAreaWillWrite(o.dst.area, y0, y1 - 1);
            }
            if (packed) {
                kernel(o.dst.row<DT>(y0), o.hasSource ? o.src.row<const ST>(y0) : nullptr, 0, o.width * (y1 - y0));
                return;
            }
            RowCover cover;
            for (int y = y0; y < y1; ++y) {
                DT* d = o.dst.row<DT>(y);
                const ST* s = o.hasSource ? o.src.row<const ST>(y) : nullptr;
                if (!masked) {
                    kernel(d, s, 0, o.width);
                    continue;
                }
                for (const auto& sp : cover.get(o.dst, y, o.width, o.hasSource ? &o.src : nullptr))
                    kernel(d + ptrdiff_t(sp.first) * C, s ? s + ptrdiff_t(sp.first) * SC : nullptr, sp.first,
                        sp.end - sp.first);
            }
        },
        &report);
    return done ? 0 : COR_ERR_CANCELLED;
}

// Bilevel areas: rows go through the core's shifting row access on the
// calling thread; kernel(dstBytes, srcBytes, first, count) works on one
// byte a pixel and only covered pixels are written back.
template<typename K> int runBits(const Operands& o, void* progress, K&& kernel)
{
    vtimg::RowProgress report(progress, o.height);
    const size_t dstBytes = size_t(CorImgLineBytes(o.dst.width, IMC_BILEVEL)) + 1;
    const size_t srcBytes = o.hasSource ? size_t(CorImgLineBytes(o.src.width, IMC_BILEVEL)) + 1 : 1;
    std::vector<uint8_t> dpack(dstBytes), spack(srcBytes), d(size_t(o.dst.width)), s(size_t(o.width)),
        before(size_t(o.dst.width));
    RowCover cover;
    for (int y = 0; y < o.height; ++y) {
        if ((y & 63) == 0 && report.cancelled(y))
            return COR_ERR_CANCELLED;
        if (CorImgReadRow(o.dst.area, y, dpack.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        for (int x = 0; x < o.dst.width; ++x)
            d[size_t(x)] = (dpack[size_t(x >> 3)] >> (7 - (x & 7))) & 1;
        if (o.hasSource) {
            if (CorImgReadRow(o.src.area, y, spack.data(), 0) != 0)
                return COR_ERR_BAD_LINE;
            for (int x = 0; x < o.width; ++x)
                s[size_t(x)] = (spack[size_t(x >> 3)] >> (7 - (x & 7))) & 1;
        }
        for (const auto& sp : cover.get(o.dst, y, o.width, o.hasSource ? &o.src : nullptr)) {
            kernel(d.data() + sp.first, o.hasSource ? s.data() + sp.first : nullptr, sp.first, sp.end - sp.first);
            for (int x = sp.first; x < sp.end; ++x) {
                const uint8_t mask = uint8_t(0x80u >> (x & 7));
                uint8_t& byte = dpack[size_t(x >> 3)];
                byte = d[size_t(x)] ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
            }
        }
        if (const int rc = CorImgWriteRow(o.dst.area, y, dpack.data(), 0); rc != 0)
            return rc;
    }
    return report.cancelled(o.height) ? COR_ERR_CANCELLED : 0;
}

// One in-place pass of `kernel` over the area of pixel traits P: bilevel
// areas through their unpacked rows, the others span by span.
template<typename P, typename T, int C, typename K> int runPixels(const Operands& o, void* progress, K&& kernel)
{
    if constexpr (std::is_same_v<P, BitTraits>)
        return runBits(o, progress, kernel);
    else
        return runSpans<T, T, C>(o, progress, kernel);
}

// Replaces every sample by its entry in the table of its channel: C tables
// one after the other, each with an entry for every value a T can hold, so
// no sample indexes outside them.
template<typename P, typename T, int C> int runTable(const Operands& o, void* progress, const std::vector<T>& table)
{
    constexpr size_t entries = sizeof(T) == 1 ? 256 : 65536;
    auto kernel = [table = table.data()](T* d, const T*, int, int n) {
        // A local copy: stores through d (bytes) could alias the
        // closure, which would reload the table's address every pixel.
        const T* const t = table;
        if constexpr (C == 1) {
            for (int i = 0; i < n; ++i)
                d[i] = t[d[i]];
        } else {
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < C; ++c)
                    d[i * C + c] = t[size_t(c) * entries + d[i * C + c]];
        }
    };
    return runPixels<P, T, C>(o, progress, kernel);
}

// Three per-channel values of a caller (null: `fallback`); a grey area
// reads only the first.
inline void readValues(const double* values, int channels, double fallback, double out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = values ? values[channels == 3 ? c : 0] : fallback;
}

// Means of the covered pixels of an area per channel (over w x h).
template<typename T, int C> void areaMeans(const AreaView& a, int w, int h, const AreaView* other, double mean[3])
{
    const int band = vtimg::bandRows(h, int64_t(w) * C * int64_t(sizeof(T)));
    const int bands = vtimg::bandCount(h, band);
    std::vector<double> sums(size_t(bands) * 3, 0.0);
    std::vector<int64_t> counts(size_t(bands), 0);
    vtimg::forEachBand(h, band, [&](int b, int y0, int y1) {
        RowCover cover;
        double s[3] = {0, 0, 0};
        int64_t n = 0;
        for (int y = y0; y < y1; ++y) {
            const T* row = a.row<const T>(y);
            for (const auto& sp : cover.get(a, y, w, other)) {
                double rs[3] = {0, 0, 0};
                for (int x = sp.first; x < sp.end; ++x)
                    for (int c = 0; c < C; ++c)
                        rs[c] += double(row[ptrdiff_t(x) * C + c]);
                for (int c = 0; c < C; ++c)
                    s[c] += rs[c];
                n += sp.end - sp.first;
            }
        }
        for (int c = 0; c < 3; ++c)
            sums[size_t(b) * 3 + size_t(c)] = s[c];
        counts[size_t(b)] = n;
    });
    double s[3] = {0, 0, 0};
    int64_t n = 0;
    for (int b = 0; b < bands; ++b) {
        for (int c = 0; c < 3; ++c)
            s[c] += sums[size_t(b) * 3 + size_t(c)];
        n += counts[size_t(b)];
    }
    for (int c = 0; c < 3; ++c)
        mean[c] = n ? s[c < C ? c : 0] / double(n) : 0.0;
}

} // namespace opxop
