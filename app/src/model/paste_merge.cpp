// Paste merge and blended preview.  One plan per call: the work types, the
// row kernels and the tables are chosen once from the two image types, and
// the rows then run through plain loops.
#include "model/paste_merge.h"
#include "model/port.h"

#include "model/imagewin.h"
#include "model/programinfo.h"
#include "model/render.h"
#include "model/strings_app.h"
#include "model/undo.h"

#include "corcnv.h"
#include "corimg.h"
#include "corimg_guards.h"
#include "vtimg/threadpool.h"
#include "vtutil/errors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

// The blend loops run in place (the output may be the target row): each
// output sample depends on its own inputs only, which the compiler is told
// so that it vectorises without an overlap test.
// (Not under AddressSanitizer, whose checks of every access keep clang from
// vectorising these loops at all.)
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PASTE_ADDRESS_CHECKS 1
#endif
#endif
#if defined(__clang__) && defined(PASTE_ADDRESS_CHECKS)
#define PASTE_INDEPENDENT_ITERATIONS
#elif defined(__clang__)
#define PASTE_INDEPENDENT_ITERATIONS _Pragma("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define PASTE_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#else
#define PASTE_INDEPENDENT_ITERATIONS
#endif

namespace {

bool knownType(int type)
{
    return (type >= IMC_BILEVEL && type <= IMC_GRAY16) || type == IMC_RGB36 || type == IMC_RGB48;
}

bool deepGrey(int type)
{
    return type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_FLOAT;
}

bool deepColour(int type)
{
    return type == IMC_RGB36 || type == IMC_RGB48;
}

void readRange(int image, double range[2])
{
    range[0] = 0.0;
    range[1] = 1.0;
    double r[2] = {0.0, 1.0};
    if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, r) == 0) {
        range[0] = r[0];
        range[1] = r[1];
    }
}

void readPalette(int image, std::array<uint8_t, 768>& palette)
{
    palette.fill(0);
    CorImgControl(image, COR_CTL_PALETTE, 0, 0, palette.data());
}

// What the rows of one image of a merge or a preview are read with: the
// first bit of a bilevel image's rows in `area` (left as it is when the
// area does not say), a palette image's palette, the intensity range.
void readRowForm(int image, int type, CORAREA area, int& bit, std::array<uint8_t, 768>& palette, double range[2])
{
    LONG first = 0;
    if (type == IMC_BILEVEL && CorImgAreaInfo(area, COR_AREA_BIT_OFFSET, 0, 0, &first) == 0)
        bit = first;
    if (type == IMC_PALETTE)
        readPalette(image, palette);
    readRange(image, range);
}

// ---- Blending -----------------------------------------------------------------

// y / 100 for every 16-bit y: (y / 4) / 25 by a multiply-high, so the
// loops stay in 16-bit lanes.
inline uint16_t quotientBy100(uint16_t y)
{
    const auto quarter = static_cast<uint16_t>(y >> 2);
    return static_cast<uint16_t>(static_cast<uint16_t>((uint32_t(quarter) * 41944u) >> 16) >> 4);
}

// Whole and half weights need no division: (50 s + 50 t) / 100 is the
// floor of the mean, (s & t) + ((s ^ t) >> 1).
template<typename T> bool blendSimply(const T* s, const T* t, T* out, size_t n, uint32_t p)
{
    if (p == 100) {
        std::memmove(out, s, n * sizeof(T));
    } else if (p == 0) {
        std::memmove(out, t, n * sizeof(T));
    } else if (p == 50) {
        PASTE_INDEPENDENT_ITERATIONS
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<T>((s[i] & t[i]) + ((s[i] ^ t[i]) >> 1));
    } else {
        return false;
    }
    return true;
}

// 8-bit samples: p x s + q x t is at most 25,500.
void blendBytes(const uint8_t* s, const uint8_t* t, uint8_t* out, size_t n, uint32_t p)
{
    if (blendSimply(s, t, out, n, p))
        return;
    const auto wp = static_cast<uint16_t>(p);
    const auto wq = static_cast<uint16_t>(100 - p);
    PASTE_INDEPENDENT_ITERATIONS
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(quotientBy100(static_cast<uint16_t>(wp * s[i] + wq * t[i])));
}

// 16-bit samples by bytes: with h = p x (s >> 8) + q x (t >> 8) and
// l = p x (s & 255) + q x (t & 255) (each at most 25,500), the sum is
// 256 h + l, and its quotient by 100 is 256 (h / 100) + ((h % 100) x 256 +
// l) / 100, whose last dividend is below 65,536.
void blendWords(const uint16_t* s, const uint16_t* t, uint16_t* out, size_t n, uint32_t p)
{
    if (blendSimply(s, t, out, n, p))
        return;
    const auto wp = static_cast<uint16_t>(p);
    const auto wq = static_cast<uint16_t>(100 - p);
    PASTE_INDEPENDENT_ITERATIONS
    for (size_t i = 0; i < n; ++i) {
        const uint16_t a = s[i], b = t[i];
        const auto high = static_cast<uint16_t>(wp * (a >> 8) + wq * (b >> 8));
        const auto low = static_cast<uint16_t>(wp * (a & 255) + wq * (b & 255));
        const uint16_t highQuotient = quotientBy100(high);
        const auto rest = static_cast<uint16_t>(((high - 100 * highQuotient) << 8) + low);
        out[i] = static_cast<uint16_t>((highQuotient << 8) + quotientBy100(rest));
    }
}

void blendFloats(const float* s, const float* t, float* out, size_t n, int p)
{
    const double wp = p;
    const double wq = 100 - p;
    PASTE_INDEPENDENT_ITERATIONS
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>((wp * s[i] + wq * t[i]) / 100.0);
}

void blendGreyIntoColour(const uint8_t* grey, const uint8_t* colour, uint8_t* out, int width, uint32_t p)
{
    const auto wp = static_cast<uint16_t>(p);
    const auto wq = static_cast<uint16_t>(100 - p);
    PASTE_INDEPENDENT_ITERATIONS
    for (int i = 0; i < width; ++i) {
        const auto g = static_cast<uint16_t>(wp * grey[i]);
        out[3 * i] = static_cast<uint8_t>(quotientBy100(static_cast<uint16_t>(g + wq * colour[3 * i])));
        out[3 * i + 1] = static_cast<uint8_t>(quotientBy100(static_cast<uint16_t>(g + wq * colour[3 * i + 1])));
        out[3 * i + 2] = static_cast<uint8_t>(quotientBy100(static_cast<uint16_t>(g + wq * colour[3 * i + 2])));
    }
}

// ---- Comparison values of the apply type --------------------------------------

struct ByteValue {
    static int at(const uint8_t* row, int i) { return row[i]; }
};
// sum / 3 for sums up to 765.
struct RgbMean {
    static int at(const uint8_t* row, int i)
    {
        return static_cast<int>((uint32_t(row[3 * i] + row[3 * i + 1] + row[3 * i + 2]) * 683u) >> 11);
    }
};
struct WordValue {
    static int at(const uint8_t* row, int i) { return reinterpret_cast<const uint16_t*>(row)[i]; }
};
struct DeepRgbMean {
    static int at(const uint8_t* row, int i)
    {
        const uint16_t* w = reinterpret_cast<const uint16_t*>(row) + 3 * i;
        return (w[0] + w[1] + w[2]) / 3;
    }
};
struct FloatValue {
    static float at(const uint8_t* row, int i) { return reinterpret_cast<const float*>(row)[i]; }
};

template<typename SourceValue, typename TargetValue, int PixelBytes, bool Lighter>
void keepTargetWhere(const uint8_t* s, const uint8_t* t, uint8_t* out, int width)
{
    for (int i = 0; i < width; ++i) {
        const auto a = SourceValue::at(s, i);
        const auto b = TargetValue::at(t, i);
        const bool keep = Lighter ? b < a : a < b;
        const auto mask = static_cast<uint8_t>(-static_cast<int>(keep));
        uint8_t* o = out + static_cast<size_t>(i) * PixelBytes;
        const uint8_t* k = t + static_cast<size_t>(i) * PixelBytes;
        for (int c = 0; c < PixelBytes; ++c)
            o[c] = static_cast<uint8_t>((k[c] & mask) | (o[c] & ~mask));
    }
}

// 24-bit colour against 24-bit colour, 16 pixels at a time in one
// contiguous loop over their bytes: byte j of a pixel that starts at j - k
// (k = j % 3) takes the sum of the three bytes from there, chosen by masks
// of period three among the three sums around j, so every byte knows its
// pixel's mean ((sum x 21856) >> 16 is sum / 3 for sums up to 765).  The
// sums read two bytes before and after a block: the first and the last
// pixels go through the plain loop.
template<bool Lighter> void keepTargetRgb(const uint8_t* s, const uint8_t* t, uint8_t* out, int width)
{
    constexpr int kPixels = 16;
    constexpr int kBytes = 3 * kPixels;
    static constexpr auto kPhase = [] {
        std::array<std::array<uint16_t, kBytes>, 3> phase {};
        for (int j = 0; j < kBytes; ++j)
            phase[j % 3][j] = 0xFFFF;
        return phase;
    }();
    if (width <= 0)
        return;
    keepTargetWhere<RgbMean, RgbMean, 3, Lighter>(s, t, out, 1);
    int i = 1;
    for (; i + kPixels < width; i += kPixels) {
        const uint8_t* a = s + 3 * i;
        const uint8_t* b = t + 3 * i;
        uint8_t* o = out + 3 * i;
        for (int j = 0; j < kBytes; ++j) {
            const uint16_t p0 = kPhase[0][j], p1 = kPhase[1][j], p2 = kPhase[2][j];
            const auto sa = static_cast<uint16_t>(((a[j] + a[j + 1] + a[j + 2]) & p0)
                | ((a[j - 1] + a[j] + a[j + 1]) & p1) | ((a[j - 2] + a[j - 1] + a[j]) & p2));
            const auto sb = static_cast<uint16_t>(((b[j] + b[j + 1] + b[j + 2]) & p0)
                | ((b[j - 1] + b[j] + b[j + 1]) & p1) | ((b[j - 2] + b[j - 1] + b[j]) & p2));
            const auto ma = static_cast<uint16_t>((uint32_t(sa) * 21856u) >> 16);
            const auto mb = static_cast<uint16_t>((uint32_t(sb) * 21856u) >> 16);
            const bool keep = Lighter ? mb < ma : ma < mb;
            o[j] = keep ? b[j] : o[j];
        }
    }
    keepTargetWhere<RgbMean, RgbMean, 3, Lighter>(s + 3 * i, t + 3 * i, out + 3 * i, width - i);
}

template<typename SourceValue, typename TargetValue, int PixelBytes>
void keepTarget(const uint8_t* s, const uint8_t* t, uint8_t* out, int width, bool lighter)
{
    if (lighter)
        keepTargetWhere<SourceValue, TargetValue, PixelBytes, true>(s, t, out, width);
    else
        keepTargetWhere<SourceValue, TargetValue, PixelBytes, false>(s, t, out, width);
}

// ---- Palette targets ------------------------------------------------------------

// The nearest entry of a palette by the system's rule, remembered per
// colour: a merge meets few colours many times.
class NearestEntry {
public:
    explicit NearestEntry(const std::array<uint8_t, 768>& palette)
    {
        std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
        auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = 256;
        for (int i = 0; i < 256; ++i)
            logical->palPalEntry[i] = PALETTEENTRY {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 0};
        m_palette = CreatePalette(logical);
        m_keys.assign(kSlots, 0);
        m_values.assign(kSlots, 0);
    }
    ~NearestEntry()
    {
        if (m_palette)
            DeleteObject(m_palette);
    }
    NearestEntry(const NearestEntry&) = delete;
    NearestEntry& operator=(const NearestEntry&) = delete;

    bool valid() const { return m_palette != nullptr; }

    uint8_t of(uint8_t r, uint8_t g, uint8_t b)
    {
        const uint32_t key = (1u << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        const size_t slot = ((key * 2654435761u) >> 16) & (kSlots - 1);
        if (m_keys[slot] != key) {
            const UINT index = GetNearestPaletteIndex(m_palette, RGB(r, g, b));
            m_keys[slot] = key;
            m_values[slot] = static_cast<uint8_t>(index == CLR_INVALID ? 0 : index);
        }
        return m_values[slot];
    }

private:
    static constexpr size_t kSlots = size_t(1) << 16;
    HPALETTE m_palette = nullptr;
    std::vector<uint32_t> m_keys;
    std::vector<uint8_t> m_values;
};

// ---- The plan of one merge ------------------------------------------------------

struct MergePlan {
    int targetType = -1;
    int sourceType = -1;
    PasteWorkTypes types {};
    bool blend = false;
    int percent = 100;
    int applyType = PST_APPLY_ALL;
    int bilevelMethod = 0;
    int bilevelLevel = 0;
    int width = 0;
    int height = 0;
    int targetBit = 0;
    int sourceBit = 0;
    std::array<uint8_t, 768> sourcePalette {};
    std::array<uint8_t, 768> targetPalette {};
    double sourceRange[2] = {0.0, 1.0};
    double targetRange[2] = {0.0, 1.0};
    std::vector<uint8_t*> targetRows;
    std::vector<const uint8_t*> sourceRows;
    bool inPlace = false; // the source row as it is blended into the target row where it lies
};

// Bytes of the bilevel rows of one merge or preview.
class BilevelWriter {
public:
    BilevelWriter(int method, int level, int width)
        : m_method(method)
        , m_threshold(method == 0 && level > 0 ? level : 128)
    {
        if (method != 0)
            m_table = CorCnvBilevelOpen(method, level, 1, width);
    }
    ~BilevelWriter() { CorCnvFreeTable(m_table); }
    BilevelWriter(const BilevelWriter&) = delete;
    BilevelWriter& operator=(const BilevelWriter&) = delete;

    bool valid() const { return m_method == 0 || m_table != nullptr; }
    // Rows in order when the method carries state from row to row.
    bool stateful() const { return m_method != 0; }

    // Grey bytes into bits from `bitOffset` of dst[0]; the bits around them
    // keep their values.  `bits` holds (width + 7) / 8 bytes.
    void pack(uint8_t* dst, const uint8_t* grey, int width, int bitOffset, uint8_t* bits) const
    {
        if (m_method == 0) {
            CorCnvRowPackBits(dst, grey, width, m_threshold, bitOffset);
        } else {
            CorCnvBilevelRow(m_table, bits, grey, width);
            CorCnvRowCopyBits(dst, bits, width, 0, bitOffset);
        }
    }
    // Grey bytes as the bilevel target will show them: 0 or 255.
    void show(uint8_t* dst, const uint8_t* grey, int width, uint8_t* bits) const
    {
        if (m_method == 0) {
            for (int i = 0; i < width; ++i)
                dst[i] = grey[i] >= m_threshold ? 255 : 0;
        } else {
            CorCnvBilevelRow(m_table, bits, grey, width);
            CorCnvRowBitsToGray(dst, bits, width);
        }
    }

private:
    int m_method = 0;
    int m_threshold = 128;
    CORCNVTABLE m_table = nullptr;
};

// The work row in `workType` written into a target row of `targetType`.
// `scratch` holds a work row.  Palette targets go through `nearest`.
void fromWorkRow(int workType, int targetType, const double* range, void* targetRow, const uint8_t* work, int width,
    int bitOffset, const BilevelWriter* bilevel, NearestEntry* nearest, uint8_t* scratch)
{
    auto* dst = static_cast<uint8_t*>(targetRow);
    switch (targetType) {
    case IMC_BILEVEL: {
        const uint8_t* grey = work;
        if (workType == IMC_RGB) {
            CorCnvRowRgbToGray(scratch, work, width);
            grey = scratch;
        }
        bilevel->pack(dst, grey, width, bitOffset, scratch + width);
        break;
    }
    case IMC_GRAY:
        if (workType == IMC_RGB)
            CorCnvRowRgbToGray(dst, work, width);
        else
            std::memcpy(dst, work, static_cast<size_t>(width));
        break;
    case IMC_PALETTE:
        if (workType == IMC_RGB)
            for (int i = 0; i < width; ++i)
                dst[i] = nearest->of(work[3 * i], work[3 * i + 1], work[3 * i + 2]);
        else
            for (int i = 0; i < width; ++i)
                dst[i] = nearest->of(work[i], work[i], work[i]);
        break;
    case IMC_RGB:
        if (workType == IMC_GRAY)
            CorCnvRowGrayToRgb(dst, work, width);
        else
            std::memcpy(dst, work, static_cast<size_t>(width) * 3);
        break;
    default:
        if (workType == targetType)
            std::memcpy(dst, work, static_cast<size_t>(width) * CorImgPixelBytes(targetType));
        else if (workType == IMC_GRAY)
            CorCnvRowGrayToDeep(targetType, dst, work, width, range);
        else if (workType == IMC_RGB)
            // Each colour sample widens as a grey sample does.
            CorCnvRowGrayToDeep(targetType == IMC_RGB36 ? IMC_GRAY12 : IMC_GRAY16, dst, work, 3 * width, nullptr);
        break;
    }
}

// One row of the blended result in the target's work form: in `out`, or,
// when it could be blended where it lies, in the target row itself (then
// nothing remains to be written).
// Work rows of one band: taken when a row first needs a conversion (a row
// blended where it lies needs none); their bytes are written before read.
class RowBuffers {
public:
    explicit RowBuffers(int width)
        : m_bytes(static_cast<size_t>(PasteWorkRowBytes(width)))
    {
    }
    bool ready()
    {
        if (!m_block)
            m_block.reset(new (std::nothrow) uint8_t[4 * m_bytes]);
        return m_block != nullptr;
    }
    uint8_t* a() { return m_block.get(); }
    uint8_t* b() { return m_block.get() + m_bytes; }
    uint8_t* c() { return m_block.get() + 2 * m_bytes; }
    uint8_t* d() { return m_block.get() + 3 * m_bytes; }

private:
    size_t m_bytes = 0;
    std::unique_ptr<uint8_t[]> m_block;
};

bool blendsInPlace(const MergePlan& plan)
{
    return plan.applyType == PST_APPLY_ALL && plan.types.target == plan.targetType && plan.targetType != IMC_BILEVEL
        && plan.targetType != IMC_PALETTE;
}

// Row y of the merge into `out` (a row of the target's layout: the target
// row itself, or a palette buffer row).
int mergeRow(const MergePlan& plan, int y, uint8_t* out, RowBuffers& buffers, const BilevelWriter* bilevel,
    NearestEntry* nearest)
{
    const int w = plan.width;
    if (plan.inPlace) {
        BlendWorkRows(plan.sourceRows[y], out, out, w, plan.types.source, plan.types.target, plan.percent);
        return PASTE_MERGE_OK;
    }
    if (!buffers.ready())
        return PASTE_MERGE_NO_MEMORY;
    const uint8_t* s = ToWorkRow(plan.sourceRows[y], w, buffers.a(), plan.sourceBit, plan.sourceType, plan.types.source,
        plan.sourcePalette.data(), plan.sourceRange);
    if (!s)
        return PASTE_MERGE_NO_SOURCE;
    if (!plan.blend) {
        fromWorkRow(plan.types.source, plan.targetType, plan.targetRange, out, s, w, plan.targetBit, bilevel, nearest,
            buffers.d());
        return PASTE_MERGE_OK;
    }
    const uint8_t* t = ToWorkRow(plan.targetRows[y], w, buffers.b(), plan.targetBit, plan.targetType, plan.types.target,
        plan.targetPalette.data(), plan.targetRange);
    if (!t)
        return PASTE_MERGE_BAD_ARGUMENT;
    if (t == out && blendsInPlace(plan)) {
        BlendWorkRows(s, t, out, w, plan.types.source, plan.types.target, plan.percent);
        return PASTE_MERGE_OK;
    }
    BlendWorkRows(s, t, buffers.c(), w, plan.types.source, plan.types.target, plan.percent);
    ApplyTypeFilter(s, t, buffers.c(), w, plan.types.source, plan.types.target, plan.applyType);
    fromWorkRow(plan.types.target, plan.targetType, plan.targetRange, out, buffers.c(), w, plan.targetBit, bilevel,
        nearest, buffers.d());
    return PASTE_MERGE_OK;
}

// Every row straight into the target, in bands over the image libraries'
// threads (rows in order when the bilevel method carries state).
int mergeRowsIntoTarget(const MergePlan& plan)
{
    BilevelWriter bilevel(plan.bilevelMethod, plan.bilevelLevel, plan.width);
    if (plan.targetType == IMC_BILEVEL && !bilevel.valid())
        return PASTE_MERGE_NO_MEMORY;
    const int64_t rowBytes = int64_t {plan.width} * CorImgPixelBytes(plan.types.target) * 2;
    const int band = bilevel.stateful() ? plan.height : vtimg::bandRows(plan.height, rowBytes);
    std::atomic<int> result {PASTE_MERGE_OK};
    vtimg::forEachBand(plan.height, band, [&](int, int y0, int y1) {
        RowBuffers buffers(plan.width);
        for (int y = y0; y < y1; ++y) {
            const int r = mergeRow(plan, y, plan.targetRows[y], buffers, &bilevel, nullptr);
            if (r != PASTE_MERGE_OK)
                result = r;
        }
    });
    return result;
}

class PasteProgress {
public:
    PasteProgress(ProgressCallback callback, int rows)
        : m_callback(callback)
    {
        if (!m_callback)
            return;
        m_text = LoadText(IDS_PASTING);
        m_callback(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(m_text.c_str()));
        m_callback(PROGRESS_RANGE, 0, rows - 1, 0);
    }
    ~PasteProgress()
    {
        if (m_callback)
            m_callback(PROGRESS_END, 0, 0, 0);
    }
    PasteProgress(const PasteProgress&) = delete;
    PasteProgress& operator=(const PasteProgress&) = delete;

    bool cancelled(int row) { return m_callback && m_callback(PROGRESS_STEP, row, 0, 0) != 0; }

private:
    ProgressCallback m_callback = nullptr;
    std::string m_text;
};

// A palette target blended in 24-bit colour, each pixel then mapped to the
// nearest entry; rows go into `out` (width bytes a row).
int mergeRowsIntoPalette(const MergePlan& plan, std::vector<uint8_t>& out, ProgressCallback callback)
{
    NearestEntry nearest(plan.targetPalette);
    RowBuffers buffers(plan.width);
    if (!nearest.valid() || !buffers.ready())
        return PASTE_MERGE_NO_MEMORY;
    PasteProgress progress(callback, plan.height);
    for (int y = 0; y < plan.height; ++y) {
        const int result
            = mergeRow(plan, y, out.data() + static_cast<size_t>(y) * plan.width, buffers, nullptr, &nearest);
        if (result != PASTE_MERGE_OK)
            return result;
        if (progress.cancelled(y))
            return PASTE_MERGE_CANCELLED;
    }
    return PASTE_MERGE_OK;
}

// A palette target replaced by the source: one table from source values to
// the nearest entries where the source has at most 256 values, the nearest
// entry per pixel for colour.
int mergeIntoPalette(const MergePlan& plan, std::vector<uint8_t>& out, ProgressCallback callback)
{
    NearestEntry nearest(plan.targetPalette);
    RowBuffers buffers(plan.width);
    if (!nearest.valid() || !buffers.ready())
        return PASTE_MERGE_NO_MEMORY;
    const int s = plan.sourceType;
    const bool colour = s == IMC_RGB || deepColour(s);
    std::array<uint8_t, 256> table {};
    if (s == IMC_BILEVEL) {
        table[0] = nearest.of(0, 0, 0);
        table[255] = nearest.of(255, 255, 255);
    } else if (s == IMC_PALETTE) {
        for (int i = 0; i < 256; ++i)
            table[i]
                = nearest.of(plan.sourcePalette[3 * i], plan.sourcePalette[3 * i + 1], plan.sourcePalette[3 * i + 2]);
    } else if (!colour) {
        for (int i = 0; i < 256; ++i)
            table[i] = nearest.of(uint8_t(i), uint8_t(i), uint8_t(i));
    }
    const int w = plan.width;
    PasteProgress progress(callback, plan.height);
    for (int y = 0; y < plan.height; ++y) {
        uint8_t* dst = out.data() + static_cast<size_t>(y) * w;
        const uint8_t* row = plan.sourceRows[y];
        if (colour) {
            const uint8_t* rgb = ToWorkRow(row, w, buffers.a(), 0, s, IMC_RGB, nullptr, nullptr);
            for (int i = 0; i < w; ++i)
                dst[i] = nearest.of(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
        } else {
            const uint8_t* values = row;
            if (s != IMC_PALETTE)
                values = ToWorkRow(
                    row, w, buffers.a(), plan.sourceBit, s, IMC_GRAY, plan.sourcePalette.data(), plan.sourceRange);
            CorCnvRowMap(dst, values, table.data(), w);
        }
        if (progress.cancelled(y))
            return PASTE_MERGE_CANCELLED;
    }
    return PASTE_MERGE_OK;
}

// Owns the two areas of one merge: the source's closes first, the copy
// goes last.
struct Areas {
    corimg::ImageOwner sourceCopy; // a copy when source and target are one image
    corimg::AreaOwner target;
    corimg::AreaOwner source;
};

bool checkOptions(const PasteOptions& options)
{
    return options.sourcePercent >= 0 && options.sourcePercent <= 100 && options.applyType >= PST_APPLY_ALL
        && options.applyType <= PST_APPLY_DARKER;
}

int imageRect(int image, RECT& rect)
{
    return CorImgControl(image, COR_CTL_RECT, 0, 0, &rect);
}

// The merge of `source` into `target`; `beforeWrite` runs with the merged
// rectangle just before the first pixel of the target changes.
int mergeImages(int target, int source, const RECT& place, const PasteOptions& options, ProgressCallback progress,
    const std::function<void(const RECT&)>& beforeWrite)
{
    if (target < 0 || source < 0 || !checkOptions(options))
        return PASTE_MERGE_BAD_ARGUMENT;
    MergePlan plan;
    plan.targetType = CorImgTypeOf(target);
    plan.sourceType = CorImgTypeOf(source);
    if (!knownType(plan.targetType))
        return PASTE_MERGE_BAD_ARGUMENT;
    if (!knownType(plan.sourceType))
        return PASTE_MERGE_NO_SOURCE;
    RECT whole {}, sourceWhole {};
    if (imageRect(target, whole) != 0)
        return PASTE_MERGE_BAD_ARGUMENT;
    if (imageRect(source, sourceWhole) != 0)
        return PASTE_MERGE_NO_SOURCE;
    // The source at the place, cut to the rectangle and to the target.
    const RECT placed {place.left, place.top, place.left + sourceWhole.right, place.top + sourceWhole.bottom};
    RECT cut {std::max({place.left, placed.left, whole.left}), std::max({place.top, placed.top, whole.top}),
        std::min({place.right, placed.right, whole.right}), std::min({place.bottom, placed.bottom, whole.bottom})};
    if (cut.right < cut.left || cut.bottom < cut.top)
        return PASTE_MERGE_OUTSIDE;
    const RECT from {cut.left - place.left, cut.top - place.top, cut.right - place.left, cut.bottom - place.top};

    Areas areas;
    if (source == target) {
        areas.sourceCopy.reset(CopyImageArea(source, &from));
        if (!areas.sourceCopy)
            return PASTE_MERGE_NO_MEMORY;
    }
    areas.target.reset(CorImgOpenArea(target, COR_ACCESS_READWRITE, &cut));
    if (!areas.target)
        return PASTE_MERGE_NO_MEMORY;
    const RECT wholeCopy {0, 0, from.right - from.left, from.bottom - from.top};
    areas.source.reset(areas.sourceCopy ? CorImgOpenArea(areas.sourceCopy.get(), COR_ACCESS_READ, &wholeCopy)
                                        : CorImgOpenArea(source, COR_ACCESS_READ, &from));
    if (!areas.source)
        return PASTE_MERGE_NO_SOURCE;

    plan.width = cut.right - cut.left + 1;
    plan.height = cut.bottom - cut.top + 1;
    plan.types = NegotiatePasteWorkTypes(plan.targetType, plan.sourceType);
    plan.blend = options.blendApply != 0;
    plan.percent = options.sourcePercent;
    plan.applyType = options.applyType;
    plan.bilevelMethod = options.bilevelMethod;
    plan.bilevelLevel = options.bilevelLevel;
    plan.inPlace = plan.blend && blendsInPlace(plan) && plan.sourceType == plan.types.source;
    readRowForm(target, plan.targetType, areas.target.get(), plan.targetBit, plan.targetPalette, plan.targetRange);
    readRowForm(source, plan.sourceType, areas.source.get(), plan.sourceBit, plan.sourcePalette, plan.sourceRange);
    try {
        plan.targetRows.resize(static_cast<size_t>(plan.height));
        plan.sourceRows.resize(static_cast<size_t>(plan.height));
    } catch (const std::bad_alloc&) {
        return PASTE_MERGE_NO_MEMORY;
    }
    for (int y = 0; y < plan.height; ++y) {
        plan.targetRows[y] = static_cast<uint8_t*>(CorImgGetRowPtr(areas.target.get(), y));
        plan.sourceRows[y] = static_cast<const uint8_t*>(CorImgGetRowPtr(areas.source.get(), y));
        if (!plan.targetRows[y])
            return PASTE_MERGE_NO_MEMORY;
        if (!plan.sourceRows[y])
            return PASTE_MERGE_NO_SOURCE;
    }

    if (plan.targetType != IMC_PALETTE) {
        beforeWrite(cut);
        return mergeRowsIntoTarget(plan);
    }
    std::vector<uint8_t> merged;
    try {
        merged.resize(static_cast<size_t>(plan.width) * plan.height);
    } catch (const std::bad_alloc&) {
        return PASTE_MERGE_NO_MEMORY;
    }
    const int result = !plan.blend || plan.percent == 100 ? mergeIntoPalette(plan, merged, progress)
                                                          : mergeRowsIntoPalette(plan, merged, progress);
    if (result != PASTE_MERGE_OK)
        return result;
    beforeWrite(cut);
    for (int y = 0; y < plan.height; ++y)
        std::memcpy(
            plan.targetRows[y], merged.data() + static_cast<size_t>(y) * plan.width, static_cast<size_t>(plan.width));
    return PASTE_MERGE_OK;
}

// The row converters that bring the deep types down to one 8-bit work type:
// grey and 24-bit colour each have one for every deep type.
using WordRowConverter = void (*)(BYTE*, const WORD*, int);

struct DeepRowConverters {
    WordRowConverter gray12;
    WordRowConverter gray16;
    void (*floats)(BYTE*, const float*, int, const double*);
    WordRowConverter rgb36;
    WordRowConverter rgb48;
};

constexpr DeepRowConverters kDeepToGray {
    CorCnvRowGray12ToGray, CorCnvRowGray16ToGray, CorCnvRowFloatToGray, CorCnvRowRgb36ToGray, CorCnvRowRgb48ToGray};
constexpr DeepRowConverters kDeepToRgb {
    CorCnvRowGray12ToRgb, CorCnvRowGray16ToRgb, CorCnvRowFloatToRgb, CorCnvRowRgb36To24, CorCnvRowRgb48To24};

// A deep row converted into `buffer`; nullptr for a type that is not deep.
const uint8_t* deepToWorkRow(
    const DeepRowConverters& to, const void* row, int width, uint8_t* buffer, int imageType, const double* range)
{
    if (imageType == IMC_FLOAT) {
        to.floats(buffer, static_cast<const float*>(row), width, range);
        return buffer;
    }
    const WordRowConverter fromWords = imageType == IMC_GRAY12 ? to.gray12
        : imageType == IMC_GRAY16                              ? to.gray16
        : imageType == IMC_RGB36                               ? to.rgb36
        : imageType == IMC_RGB48                               ? to.rgb48
                                                               : nullptr;
    if (!fromWords)
        return nullptr;
    fromWords(buffer, static_cast<const WORD*>(row), width);
    return buffer;
}

} // namespace

PasteWorkTypes NegotiatePasteWorkTypes(int targetType, int sourceType)
{
    PasteWorkTypes t;
    const int T = targetType;
    int tw = T == IMC_PALETTE ? IMC_RGB : T;
    int sw = (tw == IMC_BILEVEL || tw == IMC_GRAY) ? IMC_GRAY : sourceType == IMC_PALETTE ? IMC_RGB : sourceType;
    if (tw == IMC_BILEVEL)
        tw = IMC_GRAY;
    if (sw == IMC_BILEVEL)
        sw = IMC_GRAY;
    // Deep types stay only when both sides have them.
    for (int x : {IMC_GRAY12, IMC_GRAY16, IMC_FLOAT}) {
        if (sw == x && tw != x)
            sw = IMC_GRAY;
        else if (tw == x && sw != x)
            tw = IMC_GRAY;
    }
    for (int x : {IMC_RGB36, IMC_RGB48}) {
        if (sw == x && tw != x)
            sw = IMC_RGB;
        else if (tw == x && sw != x)
            tw = IMC_RGB;
    }
    if (deepGrey(T) && (sw == IMC_PALETTE || sw == IMC_RGB || deepColour(sw)))
        sw = IMC_GRAY;
    t.source = sw;
    t.target = tw;
    // The display line object takes 8-bit grey or 24-bit colour: deep rows
    // are brought there through the target's display table.
    t.display = (T == IMC_BILEVEL || T == IMC_GRAY || deepGrey(T)) ? IMC_GRAY : IMC_RGB;
    return t;
}

int PasteWorkRowBytes(int width)
{
    return width > 0 ? 6 * width + 6 : 0;
}

const uint8_t* ToWorkRow(const void* row, int width, uint8_t* buffer, int bitOffset, int imageType, int workType,
    const uint8_t* colourTable, const double* range)
{
    if (!row || !buffer || width <= 0)
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(row);
    static const double kUnitRange[2] = {0.0, 1.0};
    const double* r = range ? range : kUnitRange;
    if (imageType == workType && imageType != IMC_BILEVEL && imageType != IMC_PALETTE)
        return bytes;
    if (workType == IMC_GRAY) {
        switch (imageType) {
        case IMC_BILEVEL:
            CorCnvRowBitsToGray(buffer, bytes, width + bitOffset);
            return buffer + bitOffset;
        case IMC_PALETTE: {
            if (!colourTable)
                return nullptr;
            uint8_t grey[256];
            CorCnvRowRgbToGray(grey, colourTable, 256);
            CorCnvRowMap(buffer, bytes, grey, width);
            return buffer;
        }
        case IMC_RGB:
            CorCnvRowRgbToGray(buffer, bytes, width);
            return buffer;
        default:
            return deepToWorkRow(kDeepToGray, row, width, buffer, imageType, r);
        }
    }
    if (workType == IMC_RGB) {
        switch (imageType) {
        case IMC_BILEVEL: {
            uint8_t* grey = buffer + 3 * static_cast<size_t>(width);
            CorCnvRowBitsToGray(grey, bytes, width + bitOffset);
            CorCnvRowGrayToRgb(buffer, grey + bitOffset, width);
            return buffer;
        }
        case IMC_GRAY:
            CorCnvRowGrayToRgb(buffer, bytes, width);
            return buffer;
        case IMC_PALETTE:
            if (!colourTable)
                return nullptr;
            CorCnvRowPaletteToRgb(buffer, bytes, colourTable, width);
            return buffer;
        default:
            return deepToWorkRow(kDeepToRgb, row, width, buffer, imageType, r);
        }
    }
    return nullptr;
}

void BlendWorkRows(
    const uint8_t* source, const uint8_t* target, uint8_t* out, int width, int sourceWork, int targetWork, int percent)
{
    if (!source || !target || !out || width <= 0 || percent < 0 || percent > 100)
        return;
    const auto p = static_cast<uint32_t>(percent);
    const size_t n = static_cast<size_t>(width);
    if (sourceWork == IMC_GRAY && targetWork == IMC_RGB) {
        blendGreyIntoColour(source, target, out, width, p);
        return;
    }
    if (sourceWork != targetWork)
        return;
    switch (targetWork) {
    case IMC_GRAY:
        blendBytes(source, target, out, n, p);
        break;
    case IMC_RGB:
        blendBytes(source, target, out, 3 * n, p);
        break;
    case IMC_GRAY12:
    case IMC_GRAY16:
        blendWords(reinterpret_cast<const uint16_t*>(source), reinterpret_cast<const uint16_t*>(target),
            reinterpret_cast<uint16_t*>(out), n, p);
        break;
    case IMC_RGB36:
    case IMC_RGB48:
        blendWords(reinterpret_cast<const uint16_t*>(source), reinterpret_cast<const uint16_t*>(target),
            reinterpret_cast<uint16_t*>(out), 3 * n, p);
        break;
    case IMC_FLOAT:
        blendFloats(reinterpret_cast<const float*>(source), reinterpret_cast<const float*>(target),
            reinterpret_cast<float*>(out), n, percent);
        break;
    default:
        break;
    }
}

void ApplyTypeFilter(const uint8_t* source, const uint8_t* target, uint8_t* blended, int width, int sourceWork,
    int targetWork, int applyType)
{
    if (!source || !target || !blended || width <= 0)
        return;
    if (applyType != PST_APPLY_LIGHTER && applyType != PST_APPLY_DARKER)
        return;
    const bool lighter = applyType == PST_APPLY_LIGHTER;
    if (sourceWork == IMC_GRAY && targetWork == IMC_RGB) {
        keepTarget<ByteValue, RgbMean, 3>(source, target, blended, width, lighter);
        return;
    }
    if (sourceWork != targetWork)
        return;
    switch (targetWork) {
    case IMC_GRAY:
        keepTarget<ByteValue, ByteValue, 1>(source, target, blended, width, lighter);
        break;
    case IMC_RGB:
        if (lighter)
            keepTargetRgb<true>(source, target, blended, width);
        else
            keepTargetRgb<false>(source, target, blended, width);
        break;
    case IMC_GRAY12:
    case IMC_GRAY16:
        keepTarget<WordValue, WordValue, 2>(source, target, blended, width, lighter);
        break;
    case IMC_RGB36:
    case IMC_RGB48:
        keepTarget<DeepRgbMean, DeepRgbMean, 6>(source, target, blended, width, lighter);
        break;
    case IMC_FLOAT:
        keepTarget<FloatValue, FloatValue, 4>(source, target, blended, width, lighter);
        break;
    default:
        break;
    }
}

int MergePasteImage(
    int target, int source, const RECT& imageRect, const PasteOptions& options, ProgressCallback progress)
{
    return mergeImages(target, source, imageRect, options, progress, [](const RECT&) {});
}

int ApplyPaste(ImageWindowRecord* record, int source, const RECT& imageRect, const PasteOptions& options,
    const char* undoText, ProgressCallback progress)
{
    if (!record || record->image < 0)
        return PASTE_MERGE_BAD_ARGUMENT;
    HCURSOR cursor = SetCursorToWait();
    bool undoSaved = false;
    const int result = mergeImages(record->image, source, imageRect, options, progress, [&](const RECT& cut) {
        if (undoText)
            undoSaved = SaveUndoState(record, cut, 1, undoText) == 0;
    });
    if (undoSaved)
        DiscardCurrentUndo(record);
    SetCursorToNormal(cursor);
    if (result == PASTE_MERGE_NO_MEMORY)
        ShowAppError(GetMainWindow(), LoadText(IDS_NOT_ENOUGH_MEMORY), GetAppName().c_str());
    if (result != PASTE_MERGE_OK)
        return result;
    CorImgControl(record->image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    ViewReplaced(record->view);
    return PASTE_MERGE_OK;
}

// ---- Blended preview --------------------------------------------------------------

namespace {

// Image rows blended in one band of the preview between two looks at the
// message queue: about 4 MB of blended rows, enough for the pool's helpers
// to join in.
int previewBandRows(int width)
{
    const int64_t stride = std::max(1, PasteWorkRowBytes(width));
    return static_cast<int>(std::clamp<int64_t>((int64_t {4} << 20) / stride, 16, 1024));
}

int zoomOf(const ImageWindowRecord* record)
{
    return record->zoom != 0 ? record->zoom : 1;
}

int zoomed(int pixels, int zoom)
{
    return zoom >= 1 ? pixels * zoom : pixels / -zoom;
}

// A newer drag position waits: a mouse move with the left button down and
// no release before it.
bool dragQueued(HWND view)
{
    return DragPending(view);
}

// A row of the target's type brought to display bytes through the target's
// display table (or, without one, by its top bits).
void deepToDisplay(const PasteRendering& r, uint8_t* dst, const void* row, int width, const double* range)
{
    if (!r.displayTable.empty())
        CorCnvRowLut(r.targetType, dst, row, r.displayTable.data(), width, range);
    else
        ToWorkRow(row, width, dst, 0, r.targetType, r.types.display, nullptr, range);
}

// The blended row (target work form) in display form in `dst`; `scratch`
// holds a work row.
void displayRow(const PasteRendering& r, const uint8_t* blended, int width, const double* range,
    const BilevelWriter& bilevel, uint8_t* scratch, uint8_t* dst)
{
    const int tw = r.types.target;
    switch (r.targetType) {
    case IMC_BILEVEL:
        bilevel.show(dst, blended, width, scratch);
        break;
    case IMC_GRAY12:
    case IMC_GRAY16:
    case IMC_FLOAT:
        if (tw == r.targetType) {
            deepToDisplay(r, dst, blended, width, range);
        } else {
            CorCnvRowGrayToDeep(r.targetType, scratch, blended, width, range);
            deepToDisplay(r, dst, scratch, width, range);
        }
        break;
    case IMC_RGB36:
    case IMC_RGB48:
        if (tw == r.targetType) {
            deepToDisplay(r, dst, blended, width, range);
        } else {
            CorCnvRowGrayToDeep(
                r.targetType == IMC_RGB36 ? IMC_GRAY12 : IMC_GRAY16, scratch, blended, 3 * width, nullptr);
            deepToDisplay(r, dst, scratch, width, range);
        }
        break;
    default:
        std::memcpy(dst, blended, static_cast<size_t>(width) * CorImgPixelBytes(tw));
        break;
    }
}

// What one drawing of the preview reads.
struct PreviewPlan {
    const PasteRendering* rendering = nullptr;
    int width = 0;
    int sourceBit = 0;
    int targetBit = 0;
    int percent = 100;
    int applyType = PST_APPLY_ALL;
    std::array<uint8_t, 768> sourcePalette {};
    std::array<uint8_t, 768> targetPalette {};
    double sourceRange[2] = {0.0, 1.0};
    double targetRange[2] = {0.0, 1.0};
    const BilevelWriter* bilevel = nullptr;
    std::vector<const uint8_t*> sourceRows;
    std::vector<const uint8_t*> targetRows;
};

// Image row y of the part blended into `dst` in display form: straight
// there when the target's work form is what the display takes.
bool previewRow(const PreviewPlan& p, int y, RowBuffers& buffers, uint8_t* dst)
{
    const PasteRendering& r = *p.rendering;
    const int w = p.width;
    const uint8_t* sw = ToWorkRow(p.sourceRows[y], w, buffers.a(), p.sourceBit, r.sourceType, r.types.source,
        p.sourcePalette.data(), p.sourceRange);
    const uint8_t* tw = ToWorkRow(p.targetRows[y], w, buffers.b(), p.targetBit, r.targetType, r.types.target,
        p.targetPalette.data(), p.targetRange);
    if (!sw || !tw)
        return false;
    const bool direct = r.targetType == IMC_GRAY || r.targetType == IMC_PALETTE || r.targetType == IMC_RGB;
    uint8_t* blended = direct ? dst : buffers.c();
    BlendWorkRows(sw, tw, blended, w, r.types.source, r.types.target, p.percent);
    ApplyTypeFilter(sw, tw, blended, w, r.types.source, r.types.target, p.applyType);
    if (!direct)
        displayRow(r, blended, w, p.targetRange, *p.bilevel, buffers.a(), dst);
    return true;
}

} // namespace

int PreparePasteRendering(
    PasteRendering& rendering, ImageWindowRecord* record, HDC dc, int source, const PasteOptions& options)
{
    ReleasePasteRendering(rendering);
    if (!record || record->image < 0 || source < 0)
        return -1;
    PasteRendering& r = rendering;
    r.targetType = CorImgTypeOf(record->image);
    r.sourceType = CorImgTypeOf(source);
    WORD size[2] = {0, 0};
    if (!knownType(r.targetType) || !knownType(r.sourceType) || CorImgControl(source, COR_CTL_SIZE, 0, 0, size) != 0
        || size[0] == 0 || size[1] == 0) {
        ReleasePasteRendering(r);
        return -1;
    }
    r.sourceWidth = size[0];
    r.types = NegotiatePasteWorkTypes(r.targetType, r.sourceType);
    const bool ownTable = r.targetType == IMC_GRAY || r.targetType == IMC_RGB;
    const bool deepTable = deepGrey(r.targetType) || deepColour(r.targetType);
    try {
        r.rows.assign(static_cast<size_t>(PasteWorkRowBytes(r.sourceWidth)) * previewBandRows(r.sourceWidth), 0);
        if (ownTable || deepTable) {
            r.displayTable.assign(DISPLAY_TABLE_BLOCK, 0);
            if (CorImgControl(record->image, COR_CTL_DISPLAY_TABLE, 0, 0, r.displayTable.data()) != 0)
                r.displayTable.clear();
        }
    } catch (const std::bad_alloc&) {
        ReleasePasteRendering(r);
        return -1;
    }
    r.dc = dc;
    if (options.blendPreview) {
        const int zoom = zoomOf(record);
        const int width = std::max(1, zoomed(r.sourceWidth, zoom));
        const int height = std::max(1, zoomed(size[1], zoom));
        const BYTE* table = ownTable && !r.displayTable.empty() ? r.displayTable.data() : nullptr;
        r.line = DisplayLineFactorOpen(dc, r.types.display, r.sourceWidth, 0, 0, width, height, table, nullptr, zoom);
        if (!r.line) {
            ReleasePasteRendering(r);
            return -1;
        }
    }
    r.drawn = false;
    return 0;
}

int DrawBlendedPreview(PasteRendering& rendering, ImageWindowRecord* record, int source, const PasteOptions& options,
    const RECT& targetPart, const RECT& windowPart, const RECT& sourcePart, bool interruptible)
{
    PasteRendering& r = rendering;
    if (!record || record->image < 0 || source < 0 || !r.line || !checkOptions(options))
        return -1;
    if (sourcePart.right < sourcePart.left || sourcePart.bottom < sourcePart.top)
        return -1;
    Areas areas;
    areas.source.reset(CorImgOpenArea(source, COR_ACCESS_READ, &sourcePart));
    areas.target.reset(CorImgOpenArea(record->image, COR_ACCESS_READ, &targetPart));
    if (!areas.source || !areas.target)
        return -1;
    RECT s {}, t {};
    CorImgAreaInfo(areas.source.get(), COR_CTL_AREA_RECT, 0, 0, &s);
    CorImgAreaInfo(areas.target.get(), COR_CTL_AREA_RECT, 0, 0, &t);
    const int width = std::min({s.right - s.left + 1, t.right - t.left + 1, r.sourceWidth});
    const int height = std::min(s.bottom - s.top + 1, t.bottom - t.top + 1);
    if (width <= 0 || height <= 0)
        return -1;
    PreviewPlan p;
    p.rendering = &r;
    p.width = width;
    p.percent = options.sourcePercent;
    p.applyType = options.applyType;
    readRowForm(source, r.sourceType, areas.source.get(), p.sourceBit, p.sourcePalette, p.sourceRange);
    readRowForm(record->image, r.targetType, areas.target.get(), p.targetBit, p.targetPalette, p.targetRange);
    BilevelWriter bilevel(options.bilevelMethod, options.bilevelLevel, width);
    if (r.targetType == IMC_BILEVEL && !bilevel.valid())
        return -1;
    p.bilevel = &bilevel;

    const int zoom = zoomOf(record);
    const int screenRows = zoom > 0 ? height * zoom : height / -zoom;
    const int repeat = zoom > 0 ? zoom : 1;
    const int shownWidth = std::max(1, zoomed(width, zoom));
    // The image rows to blend, each once: every row of the part, or every
    // -zoom-th when the window reduces.
    std::vector<int> imageRows;
    try {
        for (int i = 0; i < screenRows; i += repeat)
            imageRows.push_back(zoom > 0 ? i / zoom : i * -zoom);
        p.sourceRows.resize(static_cast<size_t>(height));
        p.targetRows.resize(static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int y = 0; y < height; ++y) {
        p.sourceRows[y] = static_cast<const uint8_t*>(CorImgGetRowPtr(areas.source.get(), y));
        p.targetRows[y] = static_cast<const uint8_t*>(CorImgGetRowPtr(areas.target.get(), y));
        if (!p.sourceRows[y] || !p.targetRows[y])
            return -1;
    }
    DisplayLineOpenUpdate(
        r.line, width, windowPart.left, windowPart.top, windowPart.left + shownWidth, windowPart.top + screenRows);
    const size_t stride = static_cast<size_t>(PasteWorkRowBytes(r.sourceWidth));
    // Screen rows are drawn a block at a time: 3 bytes a pixel at most,
    // rows of whole words, at least one zoomed image row a block.
    const size_t screenStride = (3 * static_cast<size_t>(shownWidth) + 3) & ~size_t {3};
    if (zoom > 0) {
        const size_t capacity = static_cast<size_t>(std::max(zoom, 64));
        try {
            if (r.screen.size() < screenStride * capacity)
                r.screen.resize(screenStride * capacity);
        } catch (const std::bad_alloc&) {
            r.screen.clear();
        }
    }
    const int count = static_cast<int>(imageRows.size());
    const int64_t rowBytes = int64_t {width} * CorImgPixelBytes(r.types.target) * 3;
    int screenRow = 0;
    bool stopped = false;
    const int bandRows = previewBandRows(r.sourceWidth);
    for (int first = 0; first < count && !stopped; first += bandRows) {
        const int rows = std::min(bandRows, count - first);
        std::atomic<int> failedAt {rows};
        const int band = bilevel.stateful() ? rows : vtimg::bandRows(rows, rowBytes);
        vtimg::forEachBand(rows, band, [&](int, int k0, int k1) {
            RowBuffers buffers(width);
            for (int k = k0; k < k1; ++k)
                if (!buffers.ready()
                    || !previewRow(p, imageRows[static_cast<size_t>(first + k)], buffers, r.rows.data() + stride * k)) {
                    int seen = failedAt.load();
                    while (k < seen && !failedAt.compare_exchange_weak(seen, k)) { }
                    return;
                }
        });
        const int good = failedAt.load();
        if (zoom > 0 && good > 0 && !r.screen.empty()) {
            const int capacity = static_cast<int>(r.screen.size() / screenStride);
            DisplayBufferedLineFactor(
                r.line, r.rows.data(), screenRow, static_cast<LONG>(stride), good, capacity, r.screen.data());
            screenRow += good * zoom;
        } else {
            for (int k = 0; k < good; ++k)
                DisplayLineFactor(r.line, r.rows.data() + stride * k, screenRow++);
        }
        stopped = good < rows || (interruptible && dragQueued(record->view));
    }
    r.drawn = true;
    return stopped && screenRow < screenRows ? 1 : 0;
}

void ReleasePasteRendering(PasteRendering& rendering)
{
    if (rendering.line)
        DisplayLineClose(rendering.line);
    rendering = PasteRendering {};
}
