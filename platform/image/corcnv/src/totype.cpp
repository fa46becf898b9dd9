// Whole areas into new images of another type: the plan (decoder, channel
// change, transform, encoder) is made once, then every row of every frame
// runs through it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "cnvkernels.h"
#include "corcnv.h"
#include "corimg_guards.h"
#include "corimg_unfilled.h"
#include "fastkernels.h"
#include "typekernels.h"
#include "vtimg/areaview.h"
#include "vtimg/exportguard.h"
#include "vtimg/progress.h"
#include "vtimg/threadpool.h"

using namespace corcnv;

namespace {

bool knownType(int t)
{
    return t >= IMC_BILEVEL && t <= IMC_RGB48 && t != 7;
}
bool colourType(int t)
{
    return t == IMC_RGB || t == IMC_RGB36 || t == IMC_RGB48;
}

// Levels of the decoded samples (bilevel and palette decode to 8 bits).
float sourceLevels(int t)
{
    switch (t) {
    case IMC_GRAY12:
    case IMC_RGB36:
        return 4096.f;
    case IMC_GRAY16:
    case IMC_RGB48:
        return 65536.f;
    default:
        return 256.f;
    }
}

// Levels of the target's samples: as decoded, but two for a bilevel target.
float targetLevels(int t)
{
    return t == IMC_BILEVEL ? 2.f : sourceLevels(t);
}

DecodeFn decoderFor(int t)
{
    switch (t) {
    case IMC_BILEVEL:
        return decodeBits;
    case IMC_GRAY:
        return decodeSamples<uint8_t, 1>;
    case IMC_PALETTE:
        return decodePalette;
    case IMC_RGB:
        return decodeSamples<uint8_t, 3>;
    case IMC_GRAY12:
    case IMC_GRAY16:
        return decodeSamples<uint16_t, 1>;
    case IMC_FLOAT:
        return decodeSamples<float, 1>;
    default:
        return decodeSamples<uint16_t, 3>; // RGB36, RGB48
    }
}

EncodeFn encoderFor(int t, int channels)
{
    switch (t) {
    case IMC_BILEVEL:
        return encodeBits;
    case IMC_PALETTE:
        return channels == 3 ? encode332 : encodeSamples<uint8_t>;
    case IMC_GRAY:
    case IMC_RGB:
        return encodeSamples<uint8_t>;
    case IMC_FLOAT:
        return encodeFloat;
    default:
        return encodeSamples<uint16_t>;
    }
}

// Areas opened here are closed on every path.
using corimg::AreaOwner;
using corimg::ImageOwner;

using LevelsRowFn = void (*)(u8*, const u16*, int, float, float, float);

// Levels of 12-bit and 16-bit grey samples on 8 bits: the float transform
// itself on eight samples at a time where the processor has AVX2, else
// clamp((v x mul + add) >> shift, 0, 255) in 32-bit integers, or table[v].
struct DeepToByte {
    LevelsRowFn levels = nullptr;
    Transform xf;
    bool fixed = false;
    int32_t mul = 0, add = 0;
    int shift = 0;
    std::vector<uint8_t> table;

    bool active() const { return levels || fixed || !table.empty(); }

    void row(uint8_t* d, const uint16_t* s, int n) const
    {
        if (levels) {
            levels(d, s, n, xf.a, xf.b, xf.top);
        } else if (fixed) {
            const int32_t m = mul, a = add;
            const int sh = shift;
            for (int i = 0; i < n; ++i) {
                const int32_t x = (int32_t(s[i]) * m + a) >> sh;
                d[i] = uint8_t(x < 0 ? 0 : x > 255 ? 255 : x);
            }
        } else {
            const uint8_t* t = table.data();
            for (int i = 0; i < n; ++i)
                d[i] = t[s[i]];
        }
    }
};

// The level of each of the 65536 sample values as the float path computes
// it, and the fixed-point form that reproduces every one of them if one of
// the forms nearest the transform does.  (The float path rounds a few exact
// halves down, such as 17700 x 255 / 59000 = 76.5, which a fixed-point form
// of the exact quotient would not: the table keeps the results as they
// were.)
DeepToByte deepToByte(const Transform& t)
{
    DeepToByte d;
    if (const LevelsRowFn levels = cnvKernels().deepToByteLevels) {
        d.levels = levels;
        d.xf = t;
        return d;
    }
    d.table.resize(65536);
    for (int v = 0; v < 65536; ++v)
        d.table[size_t(v)] = uint8_t(level(float(v), t));
    auto matches = [&](int64_t mul, int64_t add, int shift) {
        if (std::llabs(mul) * 65535 + std::llabs(add) >= (int64_t(1) << 31))
            return false;
        for (int32_t v = 0; v < 65536; ++v) {
            const int32_t x = (v * int32_t(mul) + int32_t(add)) >> shift;
            if (uint8_t(x < 0 ? 0 : x > 255 ? 255 : x) != d.table[size_t(v)])
                return false;
        }
        return true;
    };
    if (t.top == 255.f && std::isfinite(t.a) && std::isfinite(t.b)) {
        for (int shift = 24; shift >= 0; --shift) {
            const double unit = std::ldexp(1.0, shift);
            const double ms = double(t.a) * unit, as = double(t.b) * unit;
            if (std::fabs(ms) * 65535 + std::fabs(as) >= 2147483647.0)
                continue;
            for (int64_t mul : {std::llround(ms), std::llround(ms) - 1, std::llround(ms) + 1})
                for (int64_t add : {std::llround(std::floor(as)), std::llround(std::floor(as)) + 1}) {
                    if (matches(mul, add, shift)) {
                        d.fixed = true;
                        d.mul = int32_t(mul);
                        d.add = int32_t(add);
                        d.shift = shift;
                        d.table.clear();
                        return d;
                    }
                }
            break; // the finest form that fits is the best chance
        }
    }
    return d;
}

struct Plan {
    int srcType = 0, dstType = 0;
    int width = 0, height = 0;
    int srcChannels = 1, dstChannels = 1;
    bool copy = false; // same type: rows copied as they are
    DecodeFn decode = nullptr;
    EncodeFn encode = nullptr;
    Transform xf;
    std::vector<uint8_t> palette; // source palette (768 bytes)
    // Deep grey to 8-bit grey through the source's display table: what the
    // screen shows of the source becomes the pixels.
    std::vector<uint8_t> displayTable;
    double intensity[2] = {0.0, 1.0}; // floating point sources
    // Deep grey to 8-bit grey on large areas: the level of every source
    // value, as a fixed-point product where that gives exactly the same
    // levels, else as a table.
    DeepToByte deep;
};

// Decodes one source row and brings it to the target's channels.
void decodeRow(const Plan& p, float* buf, const void* src, int bitOffset)
{
    p.decode(buf, src, p.width, bitOffset, p.palette.data());
    if (p.srcChannels == 3 && p.dstChannels == 1)
        toLuminance(buf, p.width);
    if (p.srcChannels == 1 && p.dstChannels == 3)
        toColour(buf, p.width);
}

int convertFrame(const Plan& p, CORAREA src, CORAREA dst, void* progress)
{
    // Rows are read and written by address (no call into the core per row),
    // so bands run on several threads.
    vtimg::AreaView from, to;
    if (!vtimg::describeArea(src, from) || !vtimg::describeArea(dst, to))
        return COR_ERR_BAD_LINE;
    const int bitOffset = p.srcType == IMC_BILEVEL ? from.bitOffset & 7 : 0;
    const LONG rowBytes = CorImgLineBytes(p.width, p.dstType);
    vtimg::RowProgress report(progress, p.height);
    const int band = vtimg::bandRows(p.height, int64_t(rowBytes) * 4);
    const bool done = vtimg::forEachBand(
        p.height, band,
        [&](int, int y0, int y1) {
            std::vector<float> buf;
            if (p.displayTable.empty() && !p.copy && !p.deep.active())
                buf.resize(size_t(p.width) * 3);
            for (int y = y0; y < y1; ++y) {
                const void* s = from.row<const uint8_t>(y);
                void* d = to.row<uint8_t>(y);
                if (p.deep.active()) {
                    p.deep.row(static_cast<uint8_t*>(d), static_cast<const uint16_t*>(s), p.width);
                    continue;
                }
                if (!p.displayTable.empty()) {
                    CorCnvRowLut(p.srcType, d, s, p.displayTable.data(), p.width, p.intensity);
                    continue;
                }
                if (p.copy) {
                    if (p.srcType == IMC_BILEVEL) {
                        // The copy keeps the bits past the row's end: they
                        // start at 0, as in any new image.
                        if (p.width & 7)
                            static_cast<BYTE*>(d)[rowBytes - 1] = 0;
                        CorCnvRowCopyBits(static_cast<BYTE*>(d), static_cast<const BYTE*>(s), p.width, bitOffset, 0);
                    } else {
                        std::memcpy(d, s, size_t(rowBytes));
                    }
                    continue;
                }
                decodeRow(p, buf.data(), s, bitOffset);
                p.encode(d, buf.data(), p.width * p.dstChannels, p.xf);
            }
        },
        &report);
    return done ? 0 : COR_ERR_CANCELLED;
}

// The smallest and largest decoded value over the frames (NaN skipped).
int valueSpan(const Plan& p, const std::vector<CORAREA>& frames, std::vector<float>& buf, float& lo, float& hi)
{
    lo = std::numeric_limits<float>::infinity();
    hi = -lo;
    for (CORAREA a : frames) {
        vtimg::AreaView from;
        if (!vtimg::describeArea(a, from))
            return COR_ERR_BAD_LINE;
        const int bitOffset = p.srcType == IMC_BILEVEL ? from.bitOffset & 7 : 0;
        for (int y = 0; y < p.height; ++y) {
            const void* s = from.row<const uint8_t>(y);
            decodeRow(p, buf.data(), s, bitOffset);
            for (int i = 0; i < p.width * p.dstChannels; ++i) {
                float v = buf[size_t(i)];
                if (std::isfinite(v)) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
        }
    }
    return 0;
}

// `range` is the caller's span of source values (null: none).
void makeTransform(Plan& p, int method, const double* range, const double* callerRange, float lo, float hi)
{
    const float lt = targetLevels(p.dstType);
    Transform& t = p.xf;
    t.top = lt - 1.f;
    if (p.dstType == IMC_FLOAT) {
        t.a = 1.f;
        t.b = 0.f;
        return;
    }
    if (method == CORCNV_DIRECT) {
        t.a = 1.f;
        t.b = 0.5f;
    } else if (method == CORCNV_SCALE || p.srcType == IMC_FLOAT || callerRange) {
        if (callerRange && method != CORCNV_SCALE) {
            lo = float(callerRange[0]);
            hi = float(callerRange[1]);
        } else if (method != CORCNV_SCALE) {
            lo = float(range[0]);
            hi = float(range[1]);
        }
        if (hi > lo) {
            t.a = (lt - 1.f) / (hi - lo);
            t.b = 0.5f - lo * t.a;
        } else {
            // No span (a flat area, or an empty intensity range): all 0.
            t.a = 0.f;
            t.b = 0.f;
        }
    } else {
        // Bit shift between depths: floor(v * target levels / source levels).
        t.a = lt / sourceLevels(p.srcType);
        t.b = 0.f;
    }
}

// Attributes that travel with the pixels.
void carryAttributes(const Plan& p, CORIMG src, CORIMG dst)
{
    if (p.dstType == IMC_PALETTE) {
        std::vector<uint8_t> pal(768);
        if (p.srcType == IMC_PALETTE) {
            pal = p.palette;
        } else if (p.dstChannels == 3) {
            for (int i = 0; i < 256; ++i) {
                pal[size_t(3 * i)] = uint8_t(((i >> 5) * 255 + 3) / 7);
                pal[size_t(3 * i + 1)] = uint8_t((((i >> 2) & 7) * 255 + 3) / 7);
                pal[size_t(3 * i + 2)] = uint8_t((i & 3) * 85);
            }
        } else {
            for (int i = 0; i < 256; ++i)
                pal[size_t(3 * i)] = pal[size_t(3 * i + 1)] = pal[size_t(3 * i + 2)] = uint8_t(i);
        }
        CorImgControl(dst, COR_CTL_SET_PALETTE, 0, 0, pal.data());
    }
    if (p.dstType == IMC_FLOAT) {
        double r[2] = {0.0, double(sourceLevels(p.srcType) - 1.f)};
        if (p.srcType == IMC_FLOAT)
            CorImgControl(src, COR_CTL_INTENSITY_RANGE, 0, 0, r);
        CorImgControl(dst, COR_CTL_SET_INTENSITY_RANGE, 0, 0, r);
    }
    // A copy keeps its display table; so does 8-bit grey made from 8-bit grey.
    if (p.srcType == p.dstType) {
        LONG bytes = 0;
        if (CorImgControl(src, COR_CTL_TABLE_BYTES, 0, 0, &bytes) == 0 && bytes > 0) {
            std::vector<uint8_t> table(static_cast<size_t>(bytes));
            if (CorImgControl(src, COR_CTL_DISPLAY_TABLE, 0, 0, table.data()) == 0)
                CorImgControl(dst, COR_CTL_SET_DISPLAY_TABLE, 0, 0, table.data());
        }
    }
}

bool deepGrey(int t)
{
    return t == IMC_GRAY12 || t == IMC_GRAY16 || t == IMC_FLOAT;
}

// The source's display table for a deep grey to 8-bit grey conversion
// without a method or a range of the caller; false when it has none.
bool takeDisplayTable(Plan& p, CORIMG src)
{
    LONG bytes = 0;
    const LONG want = p.srcType == IMC_GRAY12 ? 4096 : 65536;
    if (CorImgControl(src, COR_CTL_TABLE_BYTES, 0, 0, &bytes) != 0 || bytes != want)
        return false;
    p.displayTable.resize(static_cast<size_t>(bytes));
    // The untouched table spreads the whole value range; the bit shift (or
    // the intensity range) gives the same within a level, rounded as before.
    bool untouched = true;
    if (CorImgControl(src, COR_CTL_DISPLAY_TABLE, 0, 0, p.displayTable.data()) != 0)
        untouched = true;
    else
        for (LONG v = 0; v < bytes && untouched; ++v)
            untouched = p.displayTable[size_t(v)] == uint8_t(v * 255 / (bytes - 1));
    if (untouched) {
        p.displayTable.clear();
        return false;
    }
    if (p.srcType == IMC_FLOAT)
        CorImgControl(src, COR_CTL_INTENSITY_RANGE, 0, 0, p.intensity);
    return true;
}

CORIMG convert(
    CORAREA area, int typeCode, int first, int count, bool wholeRun, const double* callerRange, void* progress)
{
    if (!area)
        return COR_ERR_BAD_PARAMETER;
    Plan p;
    p.dstType = typeCode & CORCNV_TYPE_MASK;
    const int method = typeCode & (CORCNV_DIRECT | CORCNV_SCALE);
    if (!knownType(p.dstType) || method == (CORCNV_DIRECT | CORCNV_SCALE))
        return COR_ERR_BAD_PARAMETER;

    LONG srcType = -1;
    RECT rect {};
    if (CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &srcType) != 0
        || CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect) != 0)
        return COR_ERR_BAD_PARAMETER;
    if (!knownType(int(srcType)))
        return COR_ERR_BAD_TYPE;
    p.srcType = int(srcType);
    p.width = int(rect.right - rect.left + 1);
    p.height = int(rect.bottom - rect.top + 1);
    if (p.width < 1 || p.height < 1)
        return COR_ERR_BAD_RECT;
    const CORIMG srcImage = CorImgAreaImage(area);
    if (srcImage < 0)
        return COR_ERR_BAD_IMAGE;

    // The frames to convert: the area itself, or a run of its image's frames.
    std::vector<AreaOwner> opened;
    std::vector<CORAREA> frames;
    if (!wholeRun) {
        frames.push_back(area);
    } else {
        LONG frameCount = 0;
        if (CorImgControl(srcImage, COR_CTL_FRAME_COUNT, 0, 0, &frameCount) != 0)
            return COR_ERR_BAD_IMAGE;
        if (first < 0 || first >= frameCount)
            return COR_ERR_BAD_PARAMETER;
        if (count < 0)
            count = int(frameCount) - first;
        if (count < 1 || count > frameCount - first)
            return COR_ERR_BAD_PARAMETER;
        for (int f = 0; f < count; ++f) {
            opened.emplace_back(CorImgOpenFrameArea(srcImage, COR_ACCESS_READ, &rect, first + f));
            if (!opened.back())
                return COR_ERR_BAD_RECT;
            frames.push_back(opened.back().get());
        }
    }

    p.srcChannels = (p.srcType == IMC_PALETTE || colourType(p.srcType)) ? 3 : 1;
    p.dstChannels = colourType(p.dstType) ? 3 : (p.dstType == IMC_PALETTE ? p.srcChannels : 1);
    p.copy = p.srcType == p.dstType;
    if (p.srcType == IMC_PALETTE) {
        p.palette.assign(768, 0);
        CorImgControl(srcImage, COR_CTL_PALETTE, 0, 0, p.palette.data());
        // Palette to palette is a copy of the indices: no decoding.
    }
    p.decode = decoderFor(p.srcType);
    p.encode = encoderFor(p.dstType, p.dstChannels);

    std::vector<float> buf;
    try {
        buf.resize(size_t(p.width) * 3);
    } catch (...) {
        return COR_ERR_NO_MEMORY;
    }

    float lo = 0.f, hi = 0.f;
    double range[2] = {0.0, 255.0};
    if (callerRange && !(callerRange[1] > callerRange[0]))
        return COR_ERR_BAD_PARAMETER;
    if (!p.copy && method == 0 && !callerRange && p.dstType == IMC_GRAY && deepGrey(p.srcType))
        takeDisplayTable(p, srcImage);
    if (!p.copy && p.displayTable.empty()) {
        if (p.srcType == IMC_FLOAT)
            CorImgControl(srcImage, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        if (method == CORCNV_SCALE) {
            int rc = valueSpan(p, frames, buf, lo, hi);
            if (rc)
                return rc;
        }
        makeTransform(p, method, range, callerRange, lo, hi);
        // Worth the 65536 levels made beforehand on areas of as many pixels.
        if (p.dstType == IMC_GRAY && (p.srcType == IMC_GRAY12 || p.srcType == IMC_GRAY16)
            && int64_t(p.width) * p.height * int64_t(frames.size()) >= 65536)
            p.deep = deepToByte(p.xf);
    }

    // Every row of every frame is written below; a failure or a cancel on
    // the way frees the image, so none of its unwritten memory is seen.
    const CORIMG created = CorImgCreateUnfilled(p.width, p.height, int(frames.size()), p.dstType);
    if (created < 0)
        return created;
    ImageOwner out(created);
    for (size_t f = 0; f < frames.size(); ++f) {
        AreaOwner dst(CorImgOpenFrameArea(out.get(), COR_ACCESS_READWRITE, nullptr, int(f)));
        if (!dst)
            return COR_ERR_BAD_IMAGE;
        int rc = convertFrame(p, frames[f], dst.get(), frames.size() == 1 ? progress : nullptr);
        if (rc)
            return rc;
    }
    carryAttributes(p, srcImage, out.get());
    return out.release();
}

} // namespace

VT_EXPORT CORIMG CorCnvToType(CORAREA area, int type, void* progress)
try {
    return convert(area, type, 0, 1, false, nullptr, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG CorCnvToTypeEx(CORAREA area, int type, int first, int count, const double* range)
try {
    return convert(area, type, first, count, true, range, nullptr);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
