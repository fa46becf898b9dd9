// The fill's colour model, its colourize, pattern and texture fills, the
// pattern image and the row walk.
//
// Every fill goes through FillRows: one builder call per row, the builder
// chosen once per fill by the target's pixel type, so the inner loops are
// plain loops over samples.  The pattern's rows are turned into the terms of
// the blend once per pattern row and reused while the tile repeats.
#include "fill.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "fillpatternhook.h"

#include "opxaoi.h"
#include "vtproto/appmsg.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include "vtimg/threadpool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace flt {

namespace {

constexpr UINT kStrFillCaption = 10421;
constexpr DWORD kRunBufferBytes = 32768;
constexpr size_t kPatternPathChars = 150;

const VtStringEntry kFillPatternStrings[] = {
    {kStrFillCaption, "塗りつぶし"},
};

const StringTable g_fillPatternStrings(kFillPatternStrings);

void ShowOutOfMemory(HWND app)
{
    Message(app, app, Text(kStrOutOfMemory), MB_OK | MB_ICONEXCLAMATION, kStrFillCaption);
}

// ---- The colour model -------------------------------------------------------------

// The model of a maximum level: hue sector width, hue limit and "no hue".
struct HueModel {
    int64_t top, sector, limit;
};

constexpr HueModel ModelOf(int top)
{
    return top == 4095 ? HueModel {4095, 682, 4092}
        : top == 65535 ? HueModel {65535, 10922, 65532}
                       : HueModel {255, 42, 252};
}

// 64-bit products: the 16-bit model's d x M and (4d + c0 - c1) x W pass
// 2^31.
inline Hsv ToHsv(int64_t c0, int64_t c1, int64_t c2, const HueModel& m)
{
    const int64_t v = std::max({c0, c1, c2});
    const int64_t d = v - std::min({c0, c1, c2});
    const int64_t s = v == 0 ? 0 : (d * m.top + v / 2) / v;
    if (s == 0)
        return {int(m.top), 0, int(v)};
    // c1 wins a tie with c0; c2 must be strictly larger than both.
    const bool c0Larger = c0 > c1;
    const int64_t larger = c0Larger ? c0 : c1;
    int64_t h;
    if (c2 > larger)
        h = (4 * d + c0 - c1) * m.sector / d;
    else if (c0Larger)
        h = (c1 - c2) * m.sector / d;
    else
        h = (2 * d + c2 - c0) * m.sector / d;
    if (h < 0)
        h += m.limit;
    return {int(std::min(h, m.limit)), int(s), int(v)};
}

inline void FromHsv(const Hsv& hsv, const HueModel& m, int64_t out[3])
{
    const int64_t v = hsv.v;
    if (hsv.s == 0 || hsv.h > m.limit || hsv.h < 0) {
        out[0] = out[1] = out[2] = v;
        return;
    }
    const int64_t c = (int64_t(hsv.s) * v + m.top / 2) / m.top;
    const int64_t f = ((hsv.h % m.sector) * c + m.sector / 2) / m.sector;
    const int64_t low = v - c;
    switch (hsv.h / m.sector) {
    case 1:
        out[0] = v - f, out[1] = v, out[2] = low;
        break;
    case 2:
        out[0] = low, out[1] = v, out[2] = low + f;
        break;
    case 3:
        out[0] = low, out[1] = v - f, out[2] = v;
        break;
    case 4:
        out[0] = low + f, out[1] = low, out[2] = v;
        break;
    case 5:
        out[0] = v, out[1] = low, out[2] = v - f;
        break;
    default: // 0, and 6 for the hue limit itself
        out[0] = v, out[1] = low + f, out[2] = low;
        break;
    }
}

template<typename T> T Saturate(int64_t value, int64_t top)
{
    return T(value < 0 ? 0 : value > top ? top : value);
}

bool IsColourType(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// ---- Colourize ------------------------------------------------------------------------

struct ColourizeJob {
    HueModel model;
    int hue, saturation;
    bool tint;
    int64_t t, w;
};

template<typename T>
void ColourizeRow(void* context, const unsigned char* oldRow, unsigned char* newRow, int, int, int width)
{
    const auto& job = *static_cast<const ColourizeJob*>(context);
    const T* in = reinterpret_cast<const T*>(oldRow);
    T* out = reinterpret_cast<T*>(newRow);
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        Hsv hsv = ToHsv(in[0], in[1], in[2], job.model);
        hsv.h = job.hue;
        if (job.tint)
            hsv.s = job.saturation;
        int64_t c[3];
        FromHsv(hsv, job.model, c);
        for (int k = 0; k < 3; ++k)
            out[k] = Saturate<T>((int64_t(in[k]) * job.t + c[k] * job.w) / 100, job.model.top);
    }
}

// ---- Patterns -----------------------------------------------------------------------------
//
// The term P of a pattern pixel on an integer target, with w = 100 - t
// (new = (old x t + P) / 100):
//
//   integer patterns   P = w x S(v), S(v) the pattern level brought to the
//                      target's range full range to full range and rounded:
//                      S(v) = (v x top + ptop / 2) / ptop (ptop the
//                      pattern's top level: 255, 4095 or 65535), S(v) = v
//                      at the same depth.  The top level maps to the top
//                      level, so an 8-bit 255 gives 4095 on 12 bits and
//                      65535 (v x 257) on 16 bits, where shifts by 4 or 8
//                      bits would stop at 4080 and 65280.
//   float patterns     P = w x trunc((v - min) x (top / (max - min))), on 36-
//                      and 48-bit colour targets trunc((v - min) x top /
//                      (max - min) x w).
//
// v is the pattern sample: on colour targets the component of the same
// index (a grey pattern gives all three the same), on grey targets the mean
// (c0 + c1 + c2) / 3 of a colour pattern.  Palette patterns are their
// palette colours; bilevel patterns are read as grey 0 and 255.
//
// Floating-point targets: new = (old x t + w x e x V) x 0.01 with e =
// (target max - target min) / 255 and V the pattern level on the 0-255
// scale (v x 255 / ptop; the component mean sum x 0.33333334 first for
// colour patterns), or for float patterns e = (target max - target min) /
// (pattern max - pattern min) and V = v - pattern min.
//
// A float pattern without a span (max = min) gives level 0 everywhere.

constexpr double kThird = 0.33333334;

// How a pattern's samples are read.
struct PatternLayout {
    int type; // as read: bilevel is read as 8-bit grey
    int top;  // 255, 4095, 65535 (1 for float)
    bool colour;
};

PatternLayout LayoutOf(int type)
{
    if (type == IMC_BILEVEL)
        return {IMC_GRAY, 255, false};
    return {type, type == IMC_FLOAT ? 1 : TopOf(type), IsColourType(type) || type == IMC_PALETTE};
}

struct PatternJob {
    const FillPattern* pattern;
    PatternLayout layout;
    int targetType;
    int64_t top; // of the target
    bool targetColour, targetFloat, texture;
    int64_t t, w;
    double targetMin, targetMax;

    int cachedRow = -1;
    std::vector<int64_t> terms; // integer target: 3 (colour) or 1 a column; texture: G
    std::vector<double> floatTerms;
    bool failed = false;
};

// A float level truncated toward zero.  A sample of a file that is not a
// number counts as 0, and one far outside any range is held to 10^12, so
// the weighted term stays inside 64 bits (the result saturates to the
// target's levels anyway).
int64_t Truncate(double level)
{
    if (std::isnan(level))
        return 0;
    return int64_t(std::clamp(level, -1e12, 1e12));
}

int64_t ScaleLevel(int64_t value, int64_t from, int64_t to)
{
    return from == to ? value : (value * to + from / 2) / from;
}

// The samples of pattern column i (levels 0..ptop; float in f).
struct PatternSample {
    int64_t c[3];
    double f;
};

inline PatternSample SampleAt(const FillPattern& p, const PatternLayout& l, const unsigned char* row, int i)
{
    PatternSample s {};
    switch (l.type) {
    case IMC_PALETTE: {
        const unsigned char* rgb = p.palette[row[i]];
        s.c[0] = rgb[0], s.c[1] = rgb[1], s.c[2] = rgb[2];
        break;
    }
    case IMC_RGB:
        s.c[0] = row[3 * i], s.c[1] = row[3 * i + 1], s.c[2] = row[3 * i + 2];
        break;
    case IMC_RGB36:
    case IMC_RGB48: {
        const auto* r = reinterpret_cast<const uint16_t*>(row) + 3 * i;
        s.c[0] = r[0], s.c[1] = r[1], s.c[2] = r[2];
        break;
    }
    case IMC_GRAY12:
    case IMC_GRAY16:
        s.c[0] = s.c[1] = s.c[2] = reinterpret_cast<const uint16_t*>(row)[i];
        break;
    case IMC_FLOAT:
        s.f = double(reinterpret_cast<const float*>(row)[i]);
        break;
    default:
        s.c[0] = s.c[1] = s.c[2] = row[i];
        break;
    }
    return s;
}

// Turns pattern row `py` into the terms of the blend.
void PreparePatternRow(PatternJob& job, int py)
{
    const FillPattern& p = *job.pattern;
    const PatternLayout& l = job.layout;
    if (CorImgReadRow(p.area, py, p.row, p.type == IMC_BILEVEL ? 1 : 0) != 0) {
        job.failed = true;
        return;
    }
    const double span = p.max - p.min;
    for (int i = 0; i < p.width; ++i) {
        const PatternSample s = SampleAt(p, l, p.row, i);
        const int64_t mean = l.colour ? (s.c[0] + s.c[1] + s.c[2]) / 3 : s.c[0];
        if (job.targetFloat) {
            double e, level;
            if (l.type == IMC_FLOAT) {
                e = span > 0 ? (job.targetMax - job.targetMin) / span : 0.0;
                level = s.f - p.min;
            } else {
                e = (job.targetMax - job.targetMin) / 255.0;
                const double sum = l.colour ? double(s.c[0] + s.c[1] + s.c[2]) * kThird : double(s.c[0]);
                level = sum * 255.0 / double(l.top);
            }
            job.floatTerms[size_t(i)] = double(job.w) * e * level;
            continue;
        }
        if (l.type == IMC_FLOAT) {
            const double offset = s.f - p.min;
            const double top = double(job.top);
            if (job.texture) {
                job.terms[size_t(i)] = span > 0 ? Truncate(offset * (top / span)) : 0;
                continue;
            }
            int64_t term = 0;
            if (span > 0)
                term = job.targetColour && job.top != 255 ? Truncate(offset * top / span * double(job.w))
                                                          : job.w * Truncate(offset * (top / span));
            for (int k = 0; k < (job.targetColour ? 3 : 1); ++k)
                job.terms[size_t(i) * (job.targetColour ? 3 : 1) + size_t(k)] = term;
            continue;
        }
        if (job.texture) {
            job.terms[size_t(i)] = ScaleLevel(mean, l.top, job.top);
        } else if (job.targetColour) {
            for (int k = 0; k < 3; ++k)
                job.terms[size_t(i) * 3 + size_t(k)] = job.w * ScaleLevel(s.c[k], l.top, job.top);
        } else {
            job.terms[size_t(i)] = job.w * ScaleLevel(mean, l.top, job.top);
        }
    }
    job.cachedRow = py;
}

// Prepares the pattern row of image row y; false when it cannot be read.
inline bool PatternRowFor(PatternJob& job, int y)
{
    const int py = y % job.pattern->height;
    if (py != job.cachedRow)
        PreparePatternRow(job, py);
    return !job.failed;
}

// The walk of a pattern or texture row: the pattern row of image row y
// prepared, then `pixel(job, in, out, px)` for each pixel, `Step` samples
// apart, with the pattern's column px.
template<typename T, int Step, typename Pixel>
void PatternWalk(
    void* context, const unsigned char* oldRow, unsigned char* newRow, int y, int left, int width, Pixel pixel)
{
    auto& job = *static_cast<PatternJob*>(context);
    if (!PatternRowFor(job, y))
        return;
    const T* in = reinterpret_cast<const T*>(oldRow);
    T* out = reinterpret_cast<T*>(newRow);
    const int pw = job.pattern->width;
    int px = left % pw;
    for (int x = 0; x < width; ++x, in += Step, out += Step) {
        pixel(job, in, out, size_t(px));
        if (++px == pw)
            px = 0;
    }
}

template<typename T, int Channels>
void PatternRow(void* context, const unsigned char* oldRow, unsigned char* newRow, int y, int left, int width)
{
    PatternWalk<T, Channels>(
        context, oldRow, newRow, y, left, width, [](const PatternJob& job, const T* in, T* out, size_t px) {
            const int64_t* term = job.terms.data() + px * Channels;
            for (int k = 0; k < Channels; ++k)
                out[k] = Saturate<T>((int64_t(in[k]) * job.t + term[k]) / 100, job.top);
        });
}

void FloatPatternRow(void* context, const unsigned char* oldRow, unsigned char* newRow, int y, int left, int width)
{
    PatternWalk<float, 1>(
        context, oldRow, newRow, y, left, width, [](const PatternJob& job, const float* in, float* out, size_t px) {
            *out = float((double(*in) * double(job.t) + job.floatTerms[px]) * 0.01);
        });
}

template<typename T>
void TextureRow(void* context, const unsigned char* oldRow, unsigned char* newRow, int y, int left, int width)
{
    PatternWalk<T, 3>(
        context, oldRow, newRow, y, left, width, [](const PatternJob& job, const T* in, T* out, size_t px) {
            const int64_t level = (int64_t(in[0]) + in[1] + in[2]) / 3;
            const int64_t blended = (level * job.t + job.terms[px] * job.w) / 100;
            for (int k = 0; k < 3; ++k)
                out[k] = Saturate<T>(level == 0 ? blended : int64_t(in[k]) * blended / level, job.top);
        });
}

// The pattern fills every type but bilevel and palette images; the texture
// only colour images.
FillRowBuilder PatternBuilder(int targetType, bool texture)
{
    return vtimg::visitPixelType(targetType, [texture](auto px) -> FillRowBuilder {
        using P = decltype(px);
        if constexpr (P::packedBits || P::type == vtimg::pixel::palette)
            return nullptr;
        else if constexpr (P::isFloat)
            return texture ? nullptr : &FloatPatternRow;
        else if constexpr (P::channels == 3)
            return texture ? &TextureRow<typename P::Sample> : &PatternRow<typename P::Sample, 3>;
        else
            return texture ? nullptr : &PatternRow<typename P::Sample, 1>;
    });
}

LONG AreaType(CORAREA area)
{
    LONG type = -1;
    if (!area || CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0)
        return -1;
    return type;
}

std::string PatternPath(HWND app)
{
    const std::string ini = ProfilePath(app);
    if (ini.empty())
        return {};
    char path[kPatternPathChars + 1] = {};
    GetPrivateProfileString("PLUGPREFER", "PAINTTEXTURE", "", path, sizeof path, ini.c_str());
    path[sizeof path - 1] = '\0';
    return path;
}

} // namespace

Hsv RgbToHsv(int c0, int c1, int c2, int top)
{
    return ToHsv(c0, c1, c2, ModelOf(top));
}

void HsvToRgb(const Hsv& hsv, int top, int out[3])
{
    int64_t c[3];
    FromHsv(hsv, ModelOf(top), c);
    for (int k = 0; k < 3; ++k)
        out[k] = int(c[k]);
}

// Rounded, so that the top level maps to the top level (255 gives 4095 and
// 65535).
int ColourLevel(int level8, int top)
{
    if (top == 255)
        return level8;
    return int((int64_t(level8) * top + 127) / 255);
}

namespace {

// The geometry of a row walk over an open area.
struct RowWalk {
    CORAREA area;
    AOISHAPE shape;
    RECT rect; // the area's rectangle in the image
    int left, width;
    LONG lineBytes;
    int top, bottom; // the rows of the bounds inside the area
    bool direct;     // no shape and whole bytes: rows rebuilt where they lie
};

int BeginRowWalk(CORAREA area, const RECT& bounds, FillRowBuilder build, RowWalk& walk)
{
    if (!area || !build)
        return COR_ERR_BAD_PARAMETER;
    LONG type = 0;
    RECT rect {};
    if (CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0
        || CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect) != 0)
        return COR_ERR_BAD_PARAMETER;
    walk.area = area;
    walk.rect = rect;
    walk.left = int(rect.left);
    walk.width = int(rect.right - rect.left + 1);
    walk.lineBytes = CorImgLineBytes(walk.width, int(type));
    if (walk.width <= 0 || walk.lineBytes <= 0)
        return COR_ERR_BAD_SIZE;
    walk.top = int(std::max(bounds.top, rect.top));
    walk.bottom = int(std::min(bounds.bottom, rect.bottom));
    walk.shape = OpxAoiGetAreaShape(area);
    walk.direct = !walk.shape && type != IMC_BILEVEL;
    return 0;
}

// The buffers of one thread's rows.
struct RowBuffers {
    std::vector<unsigned char> runs, oldRow, newRow;
};

bool MakeRowBuffers(const RowWalk& walk, RowBuffers& b) noexcept
{
    try {
        b.runs.resize(walk.shape ? kRunBufferBytes : 0);
        b.oldRow.resize(size_t(walk.lineBytes));
        b.newRow.resize(size_t(walk.lineBytes));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// One image row: skipped outside the shape, else rebuilt and written back
// through the shape.
int FillOneRow(const RowWalk& walk, RowBuffers& b, int y, FillRowBuilder build, void* context)
{
    if (walk.shape) {
        const LONG found = OpxAoiGetRowRuns(walk.shape, b.runs.data(), y);
        if (found < 0)
            return int(found);
        if ((found & 0xFFFF) == 0)
            return 0;
    }
    const int row = y - int(walk.rect.top);
    if (walk.direct) {
        auto* pixels = static_cast<unsigned char*>(CorImgGetRowPtr(walk.area, row));
        if (!pixels)
            return COR_ERR_BAD_LINE;
        std::memcpy(b.oldRow.data(), pixels, size_t(walk.lineBytes));
        build(context, b.oldRow.data(), pixels, y, walk.left, walk.width);
        return 0;
    }
    int rc = CorImgReadRow(walk.area, row, b.oldRow.data(), 0);
    if (rc != 0)
        return rc;
    std::memcpy(b.newRow.data(), b.oldRow.data(), size_t(walk.lineBytes));
    build(context, b.oldRow.data(), b.newRow.data(), y, walk.left, walk.width);
    return OpxAoiWriteRow(walk.area, walk.shape, row, b.newRow.data(), 0);
}

// Rows asked of the progress callback ahead of one shared run: enough work
// for the threads, few enough that a cancel answers soon.
constexpr int64_t kSharedChunkBytes = int64_t(8) << 20;

} // namespace

// The old row is read in the core's row layout (a bilevel row from bit 7 of
// its first byte), the layout OpxAoiWriteRow takes back, so a builder sees
// the same layout on both sides whatever the area's left edge.
int FillRows(HWND app, CORAREA area, const RECT& bounds, ProgressCallback progress, FillRowBuilder build, void* context)
{
    RowWalk walk {};
    if (const int rc = BeginRowWalk(area, bounds, build, walk); rc != 0)
        return rc;
    RowBuffers buffers;
    if (!MakeRowBuffers(walk, buffers)) {
        ShowOutOfMemory(app);
        return COR_ERR_NO_MEMORY;
    }
    for (int y = walk.top; y <= walk.bottom; ++y) {
        if (progress && progress(PROGRESS_STEP, y, 0, 0) == 1)
            break;
        if (const int rc = FillOneRow(walk, buffers, y, build, context); rc != 0)
            return rc;
    }
    return 0;
}

// The rows in bands over the image libraries' threads.  The progress
// callback is still asked with every row, in order, on the calling thread:
// ahead of each chunk of rows, which then runs up to the row it stopped at.
int FillRowsShared(
    HWND app, CORAREA area, const RECT& bounds, ProgressCallback progress, FillRowBuilder build, const void* context)
{
    RowWalk walk {};
    if (const int rc = BeginRowWalk(area, bounds, build, walk); rc != 0)
        return rc;
    void* job = const_cast<void*>(context); // builders of this walk only read it
    const int chunkRows = int(std::max<int64_t>(1, kSharedChunkBytes / walk.lineBytes));
    for (int y0 = walk.top; y0 <= walk.bottom;) {
        const int y1 = std::min(walk.bottom + 1, y0 + chunkRows);
        int end = y1;
        if (progress)
            for (int y = y0; y < y1; ++y)
                if (progress(PROGRESS_STEP, y, 0, 0) == 1) {
                    end = y;
                    break;
                }
        std::atomic<int> failure {0};
        const int rows = end - y0;
        if (rows > 0)
            vtimg::forEachBand(rows, vtimg::bandRows(rows, walk.lineBytes), [&](int, int b0, int b1) {
                RowBuffers buffers;
                if (!MakeRowBuffers(walk, buffers)) {
                    failure.store(COR_ERR_NO_MEMORY);
                    return;
                }
                for (int y = y0 + b0; y < y0 + b1 && failure.load(std::memory_order_relaxed) == 0; ++y)
                    if (const int rc = FillOneRow(walk, buffers, y, build, job); rc != 0)
                        failure.store(rc);
            });
        if (const int rc = failure.load(); rc != 0) {
            if (rc == COR_ERR_NO_MEMORY)
                ShowOutOfMemory(app);
            return rc;
        }
        if (end < y1)
            break;
        y0 = y1;
    }
    return 0;
}

bool LoadFillPattern(FillToolState& state)
{
    FillPattern& p = state.pattern;
    if (p.loaded)
        return true;
    const std::string path = PatternPath(state.app);
    if (path.empty())
        return false;
    const LRESULT loaded = pfx::Request(state.app, REQ_LOAD_FILE, reinterpret_cast<LPARAM>(path.c_str()));
    if (loaded < 0)
        return false;
    const CORIMG image = CORIMG(loaded);
    LONG type = -1;
    WORD size[2] = {};
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0
        || size[0] == 0 || size[1] == 0) {
        CorImgFree(image);
        return false;
    }
    p.image = image;
    p.type = int(type);
    p.width = size[0];
    p.height = size[1];
    p.area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    p.row = static_cast<unsigned char*>(CorImgAlloc(COR_MEM_FIXED, DWORD(6 * p.width + 6)));
    p.row2 = static_cast<unsigned char*>(CorImgAlloc(COR_MEM_FIXED, DWORD(2 * p.width + 2)));
    if (!p.area || !p.row || !p.row2) {
        if (!p.row || !p.row2)
            ShowOutOfMemory(state.app);
        ReleaseFillPattern(state);
        return false;
    }
    std::memset(p.palette, 0, sizeof p.palette);
    if (p.type == IMC_PALETTE)
        CorImgControl(image, COR_CTL_PALETTE, 0, 0, p.palette);
    double range[2] = {0.0, double(TopOf(p.type))};
    if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0) {
        p.min = range[0];
        p.max = range[1];
    } else {
        p.min = 0.0;
        p.max = p.type == IMC_FLOAT ? 1.0 : range[1];
    }
    p.loaded = 1;
    return true;
}

void ReleaseFillPattern(FillToolState& state)
{
    FillPattern& p = state.pattern;
    if (p.row)
        CorImgFreeMem(p.row);
    if (p.row2)
        CorImgFreeMem(p.row2);
    if (p.area)
        CorImgCloseArea(p.area);
    if (p.image >= 0 && (p.loaded || p.area || p.row || p.row2 || p.width > 0))
        CorImgFree(p.image);
    p.row = nullptr;
    p.row2 = nullptr;
    p.area = nullptr;
    p.image = -1;
    p.width = p.height = 0;
    p.loaded = 0;
}

int ColourizeFill(FillToolState& state, CORAREA area, const RECT& bounds, ProgressCallback progress)
{
    const LONG type = AreaType(area);
    if (!IsColourType(int(type)) || (state.type != kFillHue && state.type != kFillTint))
        return 0;
    const int top = TopOf(int(type));
    // The paint colour comes from the main program: kept to 0-255.
    const Hsv colour = RgbToHsv(std::clamp(state.colour.red, 0, 255), std::clamp(state.colour.green, 0, 255),
        std::clamp(state.colour.blue, 0, 255), 255);
    const HueModel model = ModelOf(top);
    // The hue goes round the circle sector for sector (168, pure blue, is
    // 4 x W on every depth); scaled as a level it would land between
    // sectors and turn blue towards green.
    const int hue = colour.h > 252 ? int(model.top) : int(colour.h * model.sector / 42);
    ColourizeJob job {model, hue, ColourLevel(colour.s, top), state.type == kFillTint, state.transparency,
        100 - int64_t(state.transparency)};
    state.target = area;
    return FillRowsShared(
        state.app, area, bounds, progress, type == IMC_RGB ? &ColourizeRow<uint8_t> : &ColourizeRow<uint16_t>, &job);
}

int PatternFill(FillToolState& state, CORAREA area, const RECT& bounds, ProgressCallback progress)
{
    const LONG type = AreaType(area);
    const bool texture = state.type == kFillTexture;
    const FillRowBuilder build = PatternBuilder(int(type), texture);
    if (!build || (state.type != kFillPattern && !texture))
        return 0;
    if (!LoadFillPattern(state))
        return 0; // without a pattern nothing changes
    state.target = area;
    PatternJob job;
    job.pattern = &state.pattern;
    job.layout = LayoutOf(state.pattern.type);
    job.targetType = int(type);
    job.top = TopOf(int(type));
    job.targetColour = IsColourType(int(type));
    job.targetFloat = type == IMC_FLOAT;
    job.texture = texture;
    job.t = state.transparency;
    job.w = 100 - int64_t(state.transparency);
    job.targetMin = 0.0;
    job.targetMax = 1.0;
    if (job.targetFloat) {
        double range[2] = {0.0, 1.0};
        if (CorImgAreaInfo(area, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0
            || CorImgControl(CorImgAreaImage(area), COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0) {
            job.targetMin = range[0];
            job.targetMax = range[1];
        }
    }
    try {
        const size_t width = size_t(state.pattern.width);
        if (job.targetFloat)
            job.floatTerms.assign(width, 0.0);
        else
            job.terms.assign(width * (job.targetColour && !texture ? 3 : 1), 0);
    } catch (const std::bad_alloc&) {
        ShowOutOfMemory(state.app);
        return COR_ERR_NO_MEMORY;
    }
    const int rc = FillRows(state.app, area, bounds, progress, build, &job);
    if (rc == 0 && job.failed)
        return COR_ERR_CACHE_READ;
    return rc;
}

} // namespace flt

namespace {

const flt::FillPatternTestEntries kFillEntries = {
    &flt::RgbToHsv,
    &flt::HsvToRgb,
    &flt::ColourLevel,
    &flt::FillRows,
    &flt::LoadFillPattern,
    &flt::ReleaseFillPattern,
    &flt::ColourizeFill,
    &flt::PatternFill,
};

} // namespace

PFX_TABLE_EXPORT(flt::FillPatternTestEntries, FltFillPatternTestEntries, kFillEntries)
