// Image core: attributes of images and areas (CorImgControl, CorImgAreaInfo)
// and the gamma table of the display records.
#include "corimg_internal.h"
#include "corimg_changes.h"
#include "corimg_span.h"
#include "spankernels.h"
#include "vtimg/threadpool.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace corimg {

namespace {

constexpr int kGammaSteps = 101; // index 50 is gamma 1.0; 0 is 0.1 and 100 is 10

static_assert(sizeof(COR_DISPLAY_RECORD) == 904, "the display record is the 904 bytes tools write into");

double gammaOf(int index)
{
    return std::pow(10.0, (index - kGammaSteps / 2) / 50.0);
}

} // namespace

void resetDisplayRecord(COR_DISPLAY_RECORD& record)
{
    record = COR_DISPLAY_RECORD {};
    record.brightness = 50;
    record.contrast = 45;
    record.gamma = static_cast<WORD>(kGammaSteps / 2);
    record.hiShad[0] = COR_CURVE_POINT {0, 0};
    record.hiShad[1] = COR_CURVE_POINT {255, 255};
    for (int i = 0; i < 5; ++i) {
        const LONG level = i == 4 ? 255 : 63 * i + (i > 0 ? i - 1 : 0);
        record.fourTones[i] = COR_CURVE_POINT {level, level};
    }
    for (int i = 0; i < 9; ++i) {
        const LONG level = i == 8 ? 255 : 32 * i - (i > 0 ? 1 : 0);
        record.eightTones[i] = COR_CURVE_POINT {level, level};
    }
    for (int i = 0; i < 256; ++i)
        record.table[i] = static_cast<BYTE>(i);
}

bool hasDeepDisplay(int type)
{
    return type == IMC_GRAY12 || type == IMC_FLOAT || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48;
}

namespace {

// The display records an image type has: the shared channel, and red,
// green and blue for colour and palette images.
int recordCount(int type)
{
    return channelsOf(type) == 3 || type == IMC_PALETTE ? 4 : 1;
}

// The output of a point curve at x: straight segments between its points
// (taken in the order of their input levels), flat beyond the first and
// the last.
double throughPoints(const COR_CURVE_POINT* points, int n, double x)
{
    COR_CURVE_POINT sorted[9];
    std::copy(points, points + n, sorted);
    std::stable_sort(
        sorted, sorted + n, [](const COR_CURVE_POINT& a, const COR_CURVE_POINT& b) { return a.in < b.in; });
    if (x <= sorted[0].in)
        return sorted[0].out;
    for (int i = 1; i < n; ++i) {
        if (x <= sorted[i].in) {
            const double span = sorted[i].in - sorted[i - 1].in;
            if (span <= 0)
                return sorted[i].out;
            return sorted[i - 1].out + (x - sorted[i - 1].in) * (sorted[i].out - sorted[i - 1].out) / span;
        }
    }
    return sorted[n - 1].out;
}

// The table of one display record: the highlight and shadow points spread
// their input levels over their output levels, then gamma (x^(1/gamma) on
// 0..1), contrast (the slope tan(contrast degrees) about the middle) and
// brightness (an offset of (brightness - 50) / 50 of the range), then the
// four-tone and eight-tone curves, each level rounded and clamped, and
// last the free-form offset of the level added.  The identity values give
// the identity table.
void curveOf(const COR_DISPLAY_RECORD& r, BYTE* out)
{
    const double gamma = std::max(1e-3, gammaOf(std::clamp<int>(r.gamma, 0, kGammaSteps - 1)));
    const double slope = std::tan(std::min<double>(r.contrast, 89.9) * M_PI / 180.0);
    const double offset = (static_cast<double>(r.brightness) - 50.0) / 50.0 * 255.0;
    const COR_CURVE_POINT& shadow = r.hiShad[0];
    const COR_CURVE_POINT& highlight = r.hiShad[1];
    for (int i = 0; i < 256; ++i) {
        double x = i;
        if (highlight.in != shadow.in) {
            x = shadow.out + (x - shadow.in) * (highlight.out - shadow.out) / double(highlight.in - shadow.in);
            x = std::clamp(x, double(std::min(shadow.out, highlight.out)), double(std::max(shadow.out, highlight.out)));
        } else {
            x = x < shadow.in ? shadow.out : highlight.out;
        }
        x = std::clamp(x, 0.0, 255.0);
        if (gamma != 1.0)
            x = 255.0 * std::pow(x / 255.0, 1.0 / gamma);
        x = 127.5 + (x - 127.5) * slope + offset;
        x = std::clamp(x, 0.0, 255.0);
        x = throughPoints(r.fourTones, 5, x);
        x = throughPoints(r.eightTones, 9, x);
        const long level = std::lround(std::clamp(x, 0.0, 255.0)) + r.freeForm[i];
        out[i] = static_cast<BYTE>(std::clamp<long>(level, 0, 255));
    }
}

// The curve tables of the image from its records: grey images the shared
// channel's, colour and palette images each colour channel's after the
// shared one.
void buildCurves(Image& img)
{
    const int records = recordCount(img.type);
    for (int c = 0; c < records; ++c)
        curveOf(img.displayRecords[c], img.displayRecords[c].table);
    const BYTE* shared = img.displayRecords[0].table;
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 256; ++i)
            img.curveTable[static_cast<size_t>(p * 256 + i)]
                = records == 4 ? img.displayRecords[p + 1].table[shared[i]] : shared[i];
    for (int c = 0; c < records; ++c)
        img.builtRecords[static_cast<size_t>(c)] = img.displayRecords[c];
}

// The curves at the identity, taken as built from the records as they are
// now (a record that changes later rebuilds them).
void resetCurves(Image& img)
{
    for (size_t i = 0; i < img.curveTable.size(); ++i)
        img.curveTable[i] = static_cast<BYTE>(i % 256);
    const int records = recordCount(img.type);
    for (int c = 0; c < records; ++c)
        img.builtRecords[static_cast<size_t>(c)] = img.displayRecords[c];
}

// Where level v lies on the 0..255 display scale, as a fraction: through
// the display range in force, else the whole level range.
struct LevelScale {
    double low = 0, span = 255;
    bool inverted = false;
    double at(LONG v) const
    {
        const double x = std::clamp((double(v) - low) * 255.0 / span, 0.0, 255.0);
        return inverted ? 255.0 - x : x;
    }
};

LevelScale scaleOf(const Image& img)
{
    const LONG levels = levelsOf(img.type);
    LevelScale s;
    s.span = double(levels - 1);
    if (hasDeepDisplay(img.type) && !img.displayRange.noRange) {
        s.low = double(std::min<LONG>(img.displayRange.low, levels - 1));
        s.span = double(std::max<LONG>(1, static_cast<LONG>(img.displayRange.high) - static_cast<LONG>(s.low)));
        s.inverted = img.displayRange.inverted != 0;
    }
    return s;
}

// The deep table (COR_CTL_DEEP_TABLE) into `out`.
int buildDeepTable(const Image& img, WORD* out)
{
    if (!hasDeepDisplay(img.type))
        return COR_ERR_BAD_TYPE;
    if (!out)
        return COR_ERR_BAD_PARAMETER;
    const LONG levels = levelsOf(img.type);
    const int planes = channelsOf(img.type) == 3 ? 3 : 1;
    const LevelScale scale = scaleOf(img);
    const double top = double(levels - 1);
    for (int p = 0; p < planes; ++p) {
        const BYTE* curve = img.curveTable.data() + p * 256;
        WORD* plane = out + size_t(p) * size_t(levels);
        for (LONG v = 0; v < levels; ++v) {
            const double x = scale.at(v);
            const int i = std::min(254, static_cast<int>(x));
            const double f = x - i;
            const double y = curve[i] * (1.0 - f) + curve[i + 1] * f;
            plane[v] = static_cast<WORD>(std::clamp<long>(std::lround(y * top / 255.0), 0, long(top)));
        }
    }
    return 0;
}

} // namespace

void buildDisplayTable(Image& img)
{
    const LONG levels = levelsOf(img.type);
    const size_t planes = img.displayTable.size() / static_cast<size_t>(levels);
    BYTE* plane = img.displayTable.data();
    // The display range spreads low..high over the 256 display levels:
    // (v - low) * 255 / span truncated, clamped at both ends.  Without a
    // range in force the whole value range is spread; the tables of 8-bit
    // types are the identity.
    LONG low = 0, span = levels - 1;
    bool inverted = false;
    if (hasDeepDisplay(img.type) && !img.displayRange.noRange) {
        low = std::min<LONG>(img.displayRange.low, levels - 1);
        span = std::max<LONG>(1, static_cast<LONG>(img.displayRange.high) - low);
        inverted = img.displayRange.inverted != 0;
    }
    // Display level L covers the values low + ceil(L x span / 255) up to
    // the next level's first: 256 runs filled in turn, values below low in
    // the first and above high in the last.
    int64_t from = 0;
    for (int level = 0; level < 256 && from < levels; ++level) {
        const int64_t to
            = level == 255 ? levels : std::min<int64_t>(levels, low + (int64_t(level + 1) * span + 254) / 255);
        if (to > from) {
            std::memset(plane + from, inverted ? 255 - level : level, static_cast<size_t>(to - from));
            from = to;
        }
    }
    for (size_t p = 1; p < planes; ++p)
        std::memcpy(plane + p * static_cast<size_t>(levels), plane, static_cast<size_t>(levels));
}

void rebuildFromRecords(Image& img)
{
    const int records = recordCount(img.type);
    bool changed = false;
    for (int c = 0; c < records && !changed; ++c)
        changed = std::memcmp(&img.builtRecords[static_cast<size_t>(c)], &img.displayRecords[c],
                      offsetof(COR_DISPLAY_RECORD, table))
            != 0;
    if (!changed)
        return;
    buildCurves(img);
}

void initAttributes(Image& img)
{
    for (int i = 0; i < 256; ++i)
        img.palette[3 * i] = img.palette[3 * i + 1] = img.palette[3 * i + 2] = static_cast<BYTE>(i);
    img.displayRecords = std::make_unique<COR_DISPLAY_RECORD[]>(4);
    for (int i = 0; i < 4; ++i) {
        resetDisplayRecord(img.displayRecords[i]);
        img.builtRecords[static_cast<size_t>(i)] = img.displayRecords[i];
    }
    for (size_t i = 0; i < img.curveTable.size(); ++i)
        img.curveTable[i] = static_cast<BYTE>(i % 256);
    const LONG levels = levelsOf(img.type);
    if (img.type == IMC_FLOAT) {
        img.intensity[0] = 0.0;
        img.intensity[1] = 1.0;
    } else {
        img.intensity[0] = 0.0;
        img.intensity[1] = img.type == IMC_BILEVEL ? 1.0 : static_cast<double>(levels - 1);
    }
    // The display table maps every level of every channel to a screen byte;
    // palette images map the red, green and blue of their colours, so they
    // have three planes as colour images do.
    const int channels = img.type == IMC_PALETTE ? 3 : channelsOf(img.type);
    img.displayTable.resize(static_cast<size_t>(levels) * channels);
    img.displayRange = COR_DISPLAY_RANGE {0, static_cast<WORD>(levels - 1), 0, 1, 0, 255};
    buildDisplayTable(img);
    img.frameRange = COR_FRAME_RANGE {0, static_cast<LONG>(img.frames.size()), 0};
}

} // namespace corimg

using namespace corimg;

namespace {

int putLong(void* data, LONG value)
{
    if (!data)
        return COR_ERR_BAD_PARAMETER;
    std::memcpy(data, &value, sizeof value);
    return 0;
}

int putBytes(void* data, const void* from, size_t n)
{
    if (!data)
        return COR_ERR_BAD_PARAMETER;
    std::memcpy(data, from, n);
    return 0;
}

int putSize(void* data, int width, int height)
{
    if (width > 0xffff || height > 0xffff)
        return COR_ERR_BAD_SIZE; // does not fit the two 16-bit fields
    const WORD size[2] = {static_cast<WORD>(width), static_cast<WORD>(height)};
    return putBytes(data, size, sizeof size);
}

std::string* textOf(Image& img, int code)
{
    switch (code) {
    case 3:
        return &img.author;
    case 5:
        return &img.dateText;
    case 7:
        return &img.comment;
    case 11:
        return &img.format;
    case 13:
        return &img.fileName;
    case 15:
        return &img.title;
    case 87:
        return &img.text2;
    default:
        return nullptr;
    }
}

size_t defaultTextBuffer(int code)
{
    return (code == 11 || code == 13 || code == 15) ? COR_MAX_PATH : COR_MAX_TEXT;
}

int getText(const std::string& text, int code, LONG bufferSize, void* data)
{
    if (!data)
        return COR_ERR_BAD_PARAMETER;
    const size_t room = bufferSize > 0 ? static_cast<size_t>(bufferSize) : defaultTextBuffer(code);
    const size_t n = std::min(text.size(), room - 1);
    std::memcpy(data, text.data(), n);
    static_cast<char*>(data)[n] = '\0';
    return 0;
}

int setText(std::string& text, int code, const void* data)
{
    if (!data) {
        text.clear();
        return 0;
    }
    const auto* s = static_cast<const char*>(data);
    text.assign(s, strnlen(s, defaultTextBuffer(code) == COR_MAX_PATH ? 4096 : 65536));
    return 0;
}

// Span of the values of one frame, as display-range levels.
// The lowest and highest sample of the current frame's first width x
// height x channels samples, as display levels: 8-bit and 16-bit samples
// as they are, floating-point ones through the intensity range onto
// 0..65535 (a NaN sample counts as level 0).  The samples are scanned in
// chunks on the image libraries' pool, each chunk with the span kernel of
// this processor; lowest and highest are the same whatever the order.
void fitDisplayRange(Image& img)
{
    if (img.frames.empty())
        return;
    const BYTE* p = img.frames[static_cast<size_t>(img.currentFrame)]->pixels.get();
    const int64_t samples = static_cast<int64_t>(img.width) * img.height * channelsOf(img.type);
    LONG lo = INT_MAX, hi = INT_MIN;
    const SpanKernels& k = SpanLevels::chosen();
    const int bytes = img.type == IMC_FLOAT                                      ? 4
        : img.type == IMC_GRAY || img.type == IMC_PALETTE || img.type == IMC_RGB ? 1
                                                                                 : 2;
    constexpr int64_t kChunkBytes = int64_t(256) << 10;
    const int64_t chunkSamples = kChunkBytes / bytes;
    const int chunks = samples > 0 ? static_cast<int>((samples + chunkSamples - 1) / chunkSamples) : 0;
    auto chunkOf = [&](int c, size_t& n) {
        const int64_t first = int64_t(c) * chunkSamples;
        n = static_cast<size_t>(std::min(chunkSamples, samples - first));
        return p + first * bytes;
    };
    switch (img.type) {
    case IMC_BILEVEL:
        lo = 0;
        hi = 255;
        break;
    case IMC_FLOAT: {
        struct Part {
            float lo = INFINITY, hi = -INFINITY;
            bool nan = false;
        };
        std::vector<Part> parts(static_cast<size_t>(chunks));
        vtimg::forEachBand(chunks, 1, [&](int, int c0, int c1) {
            for (int c = c0; c < c1; ++c) {
                size_t n = 0;
                const BYTE* q = chunkOf(c, n);
                Part& part = parts[static_cast<size_t>(c)];
                k.f32(q, n, part.lo, part.hi, part.nan);
            }
        });
        Part all;
        for (const Part& part : parts) {
            all.lo = std::min(all.lo, part.lo);
            all.hi = std::max(all.hi, part.hi);
            all.nan = all.nan || part.nan;
        }
        const double span = img.intensity[1] - img.intensity[0];
        auto level = [&](float v) {
            const double l = span > 0 ? (v - img.intensity[0]) * 65535.0 / span : 0.0;
            // A NaN sample (or a NaN level of a range without finite ends)
            // is level 0, as the vector scan counts it.
            return l > 0 ? static_cast<LONG>(std::min(l, 65535.0)) : LONG(0);
        };
        if (!std::isfinite(img.intensity[0]) || !std::isfinite(span)) {
            // A range without finite ends maps values out of order: every
            // sample through it.
            for (int64_t i = 0; i < samples; ++i) {
                float v;
                std::memcpy(&v, p + 4 * i, 4);
                lo = std::min(lo, level(v));
                hi = std::max(hi, level(v));
            }
            break;
        }
        // Otherwise levels grow with the value: the extremes' levels are
        // the extreme levels.
        if (all.lo <= all.hi) {
            lo = level(all.lo);
            hi = level(all.hi);
        }
        if (all.nan) {
            lo = std::min<LONG>(lo, 0);
            hi = std::max<LONG>(hi, 0);
        }
        break;
    }
    default: {
        // The span its maker stated, found as it wrote the frame.
        if (const Frame& frame = *img.frames[static_cast<size_t>(img.currentFrame)]; frame.spanKnown) {
            lo = static_cast<LONG>(frame.spanLow);
            hi = static_cast<LONG>(frame.spanHigh);
            break;
        }
        struct Part {
            uint32_t lo = UINT32_MAX, hi = 0;
        };
        std::vector<Part> parts(static_cast<size_t>(chunks));
        const auto kernel = bytes == 1 ? k.u8 : k.u16;
        vtimg::forEachBand(chunks, 1, [&](int, int c0, int c1) {
            for (int c = c0; c < c1; ++c) {
                size_t n = 0;
                const BYTE* q = chunkOf(c, n);
                kernel(q, n, parts[static_cast<size_t>(c)].lo, parts[static_cast<size_t>(c)].hi);
            }
        });
        for (const Part& part : parts) {
            lo = std::min<LONG>(lo, static_cast<LONG>(part.lo));
            hi = std::max<LONG>(hi, static_cast<LONG>(part.hi));
        }
        break;
    }
    }
    img.displayRange.low = static_cast<WORD>(lo);
    img.displayRange.high = static_cast<WORD>(hi);
    img.displayRange.noRange = 0;
}

void redrawRequested(Core& c, Image& img, CORIMG image, CorImgRedrawHook& hook)
{
    ++img.redrawCount;
    hook = c.redrawHook;
    (void)image;
}

int control(Core& c, CORIMG image, Image& img, int code, LONG p1, LONG p2, void* data, CorImgRedrawHook& hook)
{
    if (code & COR_CTL_TEXT_LENGTH) {
        const std::string* text = textOf(img, code & 0x7fff);
        if (!text)
            return COR_ERR_UNSUPPORTED;
        const LONG n = static_cast<LONG>(std::min<size_t>(text->size(), INT_MAX));
        if (data)
            putLong(data, n);
        return n;
    }
    switch (code) {
    case 1:
        return putLong(data, img.type);
    case 2:
        return putLong(data, bitsOf(img.type));
    case 3:
    case 7:
    case 11:
    case 13:
    case 15:
    case 87:
        return getText(*textOf(img, code), code, p2, data);
    case 4:
    case 8:
    case 12:
    case 14:
    case 16:
    case 88:
        return setText(*textOf(img, code - 1), code - 1, data);
    case 5:
        if (p1 == 2 || p1 == 3)
            return img.hasDate ? putBytes(data, &img.date, sizeof img.date) : COR_ERR_NO_DATA;
        return getText(img.dateText, code, p2, data);
    case 6:
        if (p1 == 2 || p1 == 3) {
            if (!data)
                return COR_ERR_BAD_PARAMETER;
            std::memcpy(&img.date, data, sizeof img.date);
            img.hasDate = true;
            return 0;
        }
        return setText(img.dateText, code - 1, data);
    case 9:
    case 50:
        if (p1 != 1 && p1 != 2)
            return COR_ERR_BAD_PARAMETER;
        return putLong(data, img.resolution[p1 - 1]);
    case 10:
    case 51:
        if (p1 < 0 || p1 > 2 || p2 < 0)
            return COR_ERR_BAD_PARAMETER;
        if (p1 != 2)
            img.resolution[0] = p2;
        if (p1 != 1)
            img.resolution[1] = p2;
        return 0;
    case 17:
        return putSize(data, img.width, img.height);
    case 18: {
        const RECT r {0, 0, img.width - 1, img.height - 1};
        return putBytes(data, &r, sizeof r);
    }
    case 23:
        return putLong(data, img.modified);
    case 24:
        img.modified = p1 ? 1 : 0;
        return 0;
    case 27:
        if (p1 == 1 && data) {
            // The palette passed through the curves of the display records.
            auto* out = static_cast<BYTE*>(data);
            for (size_t i = 0; i < 256; ++i)
                for (size_t c = 0; c < 3; ++c)
                    out[3 * i + c] = img.curveTable[c * 256 + img.palette[3 * i + c]];
            return 0;
        }
        return putBytes(data, img.palette.data(), img.palette.size());
    case 28:
        if (!data)
            return COR_ERR_BAD_PARAMETER;
        std::memcpy(img.palette.data(), data, img.palette.size());
        return 0;
    case 29:
        return putLong(data, recordCount(img.type));
    case 30: {
        const int records = channelsOf(img.type) == 3 || img.type == IMC_PALETTE ? 4 : 1;
        if (p1 < 0 || p1 >= records || !data)
            return COR_ERR_BAD_PARAMETER;
        COR_DISPLAY_RECORD* record = &img.displayRecords[p1];
        std::memcpy(data, &record, sizeof record);
        return 0;
    }
    case 31:
        // A tool is about to change a display record; the redraw it asks
        // for afterwards (32) shows the change.
        return 0;
    case 32:
        rebuildFromRecords(img);
        redrawRequested(c, img, image, hook);
        return 0;
    case 33:
    case 43: {
        if (!data)
            return COR_ERR_BAD_PARAMETER;
        auto* out = static_cast<BYTE*>(data);
        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 3; ++ch)
                out[ch * 256 + i] = img.type == IMC_PALETTE ? img.palette[3 * i + ch]
                    : levelsOf(img.type) == 256
                    ? img.curveTable[static_cast<size_t>((channelsOf(img.type) == 3 ? ch : 0) * 256
                        + img.displayTable[static_cast<size_t>((channelsOf(img.type) == 3 ? ch : 0) * 256 + i)])]
                    : img.curveTable[static_cast<size_t>((channelsOf(img.type) == 3 ? ch : 0) * 256 + i)];
        return 0;
    }
    case 44: {
        if (!data)
            return COR_ERR_BAD_PARAMETER;
        const auto* in = static_cast<const BYTE*>(data);
        const int planes = channelsOf(img.type) == 3 ? 3 : 1;
        for (int p = 0; p < 3; ++p)
            std::memcpy(img.curveTable.data() + p * 256, in + (planes == 3 ? p : 0) * 256, 256);
        return 0;
    }
    case 56:
        return putLong(data, img.type == IMC_FLOAT ? 65535 : levelsOf(img.type) - 1);
    case 41:
        if (!data)
            return COR_ERR_BAD_PARAMETER;
        std::memcpy(img.intensity, data, sizeof img.intensity);
        return 0;
    case 42:
        return putBytes(data, img.intensity, sizeof img.intensity);
    case 46:
    case 47:
    case 55:
        return img.lineBytes > INT_MAX ? COR_ERR_BAD_SIZE : putLong(data, static_cast<LONG>(img.lineBytes));
    case 52:
        return putLong(data, img.paletteMode);
    case 53:
    case 72:
        return putBytes(data, img.displayTable.data(), img.displayTable.size());
    case 54:
    case 73:
        if (!data)
            return COR_ERR_BAD_PARAMETER;
        std::memcpy(img.displayTable.data(), data, img.displayTable.size());
        // A table set directly is shown as it is, until a record changes.
        resetCurves(img);
        return 0;
    case 57:
        return putBytes(data, &img.displayRange, sizeof img.displayRange);
    case 58:
        if (!data)
            img.displayRange = COR_DISPLAY_RANGE {0, static_cast<WORD>(levelsOf(img.type) - 1), 0, 1, 0, 255};
        else
            std::memcpy(&img.displayRange, data, sizeof img.displayRange);
        // What is shown follows the range: the display table of a deep
        // image is rebuilt (8-bit types keep theirs).
        if (hasDeepDisplay(img.type))
            buildDisplayTable(img);
        return 0;
    case 59:
        fitDisplayRange(img);
        if (hasDeepDisplay(img.type))
            buildDisplayTable(img);
        return 0;
    case 62:
        return putLong(data, static_cast<LONG>(img.frames.size()));
    case 63:
        keepAllRows(c, image);
        return deleteFrames(img, p1, p2);
    case 64:
        return putLong(data, img.currentFrame);
    case 65:
        if (p1 < 0 || p1 >= static_cast<LONG>(img.frames.size()))
            return COR_ERR_BAD_PARAMETER;
        img.currentFrame = p1;
        return 0;
    case 66:
    case 67: {
        if (p2 < 0 || p2 >= static_cast<LONG>(img.frames.size()))
            return COR_ERR_BAD_PARAMETER;
        Frame& f = *img.frames[static_cast<size_t>(p2)];
        if (!data)
            return COR_ERR_BAD_PARAMETER;
        if (code == 66) {
            if (!f.hasDate)
                return COR_ERR_NO_DATA;
            std::memcpy(data, &f.date, sizeof f.date);
        } else {
            std::memcpy(&f.date, data, sizeof f.date);
            f.hasDate = true;
        }
        return 0;
    }
    case 70:
        return putBytes(data, &img.frameRange, sizeof img.frameRange);
    case 71: {
        if (!data)
            return COR_ERR_BAD_PARAMETER;
        COR_FRAME_RANGE r;
        std::memcpy(&r, data, sizeof r);
        const LONG n = static_cast<LONG>(img.frames.size());
        if (r.first < 0 || r.count < 0 || (n > 0 && r.first >= n) || r.count > n - r.first)
            return COR_ERR_BAD_PARAMETER;
        img.frameRange = r;
        return 0;
    }
    case 74:
        return buildDeepTable(img, static_cast<WORD*>(data));
    case 75: {
        // The display table through the curves of the display records.
        if (!data)
            return COR_ERR_BAD_PARAMETER;
        const size_t levels = static_cast<size_t>(levelsOf(img.type));
        const size_t planes = img.displayTable.size() / levels;
        auto* out = static_cast<BYTE*>(data);
        for (size_t p = 0; p < planes; ++p) {
            const BYTE* curve = img.curveTable.data() + (planes == 3 ? p : 0) * 256;
            const BYTE* base = img.displayTable.data() + p * levels;
            for (size_t v = 0; v < levels; ++v)
                out[p * levels + v] = curve[base[v]];
        }
        return 0;
    }
    case 78:
        return putLong(data, img.undoMark);
    case 79:
        img.undoMark = p1;
        return 0;
    case COR_CTL_TABLE_BYTES:
        return putLong(data, static_cast<LONG>(img.displayTable.size()));
    case COR_CTL_REDRAW_COUNT:
        return putLong(data, img.redrawCount);
    default:
        return COR_ERR_UNSUPPORTED;
    }
}

} // namespace

VT_EXPORT int CorImgControl(CORIMG image, int code, LONG param1, LONG param2, void* data)
try {
    CorImgRedrawHook hook = nullptr;
    const int result = withImage(image, int(COR_ERR_BAD_IMAGE), [&](Core& c, Image& img) -> int {
        try {
            return control(c, image, img, code, param1, param2, data, hook);
        } catch (const std::bad_alloc&) {
            hook = nullptr; // a control that ran out of memory asks for no redraw
            return COR_ERR_NO_MEMORY;
        }
    });
    if (hook) // outside the lock: the hook may call back into the core
        hook(image);
    return result;
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT LONG CorImgTypeOf(CORIMG image)
{
    LONG type = -1;
    return CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) == 0 ? type : -1;
}

VT_EXPORT int CorImgAreaInfo(CORAREA area, int code, LONG param1, LONG param2, void* data)
try {
    // The answer of a code the area keeps, or this for its image's.
    constexpr int kImageCode = INT_MIN;
    CORIMG image = -1;
    const int answer = withArea(area, int(COR_ERR_BAD_PARAMETER), [&](Core&, Area& a) -> int {
        image = a.image;
        switch (code) {
        case 17:
        case 20:
            return putSize(data, a.width(), a.height());
        case 18:
        case 21:
            return putBytes(data, &a.rect, sizeof a.rect);
        case 22:
        case 46:
        case 47:
        case 55: {
            const int64_t n = lineBytes64(a.width(), a.type);
            return putLong(data, static_cast<LONG>(n));
        }
        case 24:
            return putLong(data, a.changed);
        case 25:
            a.changed = param1;
            return 0;
        case 64:
        case 68:
            return putLong(data, a.frameIndex);
        case COR_AREA_BIT_OFFSET:
            return putLong(data, a.type == IMC_BILEVEL ? a.rect.left % 8 : 0);
        case COR_AREA_ACCESS:
            return putLong(data, a.access);
        case 1:
            return putLong(data, a.type);
        default:
            return kImageCode;
        }
    });
    if (answer != kImageCode)
        return answer;
    // Everything else is an attribute of the area's image.
    return CorImgControl(image, code, param1, param2, data);
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT void CorImgSetRedrawCallback(CorImgRedrawHook hook)
{
    Core& c = core();
    std::lock_guard guard(c.lock);
    c.redrawHook = hook;
}

VT_EXPORT int CorImgGammaSteps(void)
{
    return kGammaSteps;
}

VT_EXPORT int CorImgGammaToIndex(LONG gammaTimes10000)
{
    if (gammaTimes10000 <= 0)
        return 0;
    const double index = std::log10(gammaTimes10000 / 10000.0) * 50.0 + kGammaSteps / 2;
    return std::clamp(static_cast<int>(std::lround(index)), 0, kGammaSteps - 1);
}

VT_EXPORT LONG CorImgIndexToGamma(int index)
{
    index = std::clamp(index, 0, kGammaSteps - 1);
    return static_cast<LONG>(std::lround(gammaOf(index) * 10000.0));
}

VT_EXPORT int CorImgSetFrameSpan(CORIMG image, int frame, DWORD low, DWORD high)
try {
    return withImage(image, COR_ERR_BAD_IMAGE, [&](Core& c, Image& img) {
        if (img.type == IMC_BILEVEL || img.type == IMC_FLOAT)
            return COR_ERR_BAD_TYPE;
        const DWORD top = sampleBytesOf(img.type) == 1 ? 255 : 65535;
        if (frame < 0 || frame >= static_cast<int>(img.frames.size()) || low > high || high > top)
            return COR_ERR_BAD_PARAMETER;
        const FramePtr& f = img.frames[static_cast<size_t>(frame)];
        for (const auto& [id, area] : c.areas)
            if (area.frame == f && area.access == COR_ACCESS_READWRITE)
                return COR_ERR_BAD_OPERATION;
        f->spanLow = low;
        f->spanHigh = high;
        f->spanKnown = true;
        return 0;
    });
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT int CorImgChangeStamp(CORIMG image, int frame, uint64_t* stamp)
try {
    return withImage(image, COR_ERR_BAD_IMAGE, [&](Core& c, Image& img) {
        if (frame == -1)
            frame = img.currentFrame;
        if (!stamp || frame < 0 || frame >= static_cast<int>(img.frames.size()))
            return COR_ERR_BAD_PARAMETER;
        const FramePtr& f = img.frames[static_cast<size_t>(frame)];
        for (const auto& [id, area] : c.areas)
            if (area.frame == f && area.access == COR_ACCESS_READWRITE)
                return COR_ERR_BAD_OPERATION;
        *stamp = f->changes;
        return 0;
    });
}
VT_EXPORT_GUARD(COR_ERR_INTERNAL)

VT_EXPORT void CorImgSampleSpan(const void* samples, size_t count, int sampleBytes, DWORD* low, DWORD* high)
{
    if (!samples || !low || !high || (sampleBytes != 1 && sampleBytes != 2))
        return;
    const SpanKernels& k = SpanLevels::chosen();
    uint32_t lo = *low, hi = *high;
    (sampleBytes == 1 ? k.u8 : k.u16)(static_cast<const uint8_t*>(samples), count, lo, hi);
    *low = lo;
    *high = hi;
}

VT_EXPORT void CorImgCopySampleSpan(void* dst, const void* src, size_t bytes, int sampleBytes, DWORD* low, DWORD* high)
{
    if (!dst || !src || bytes == 0)
        return;
    const bool spanned = low && high && (sampleBytes == 1 || sampleBytes == 2);
    uint32_t lo = spanned ? *low : 0, hi = spanned ? *high : 0;
    SpanLevels::chosen().copy(
        static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), bytes, spanned ? sampleBytes : 0, lo, hi);
    if (spanned) {
        *low = lo;
        *high = hi;
    }
}
