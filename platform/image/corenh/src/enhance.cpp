#include "corenh.h"
#include "opxaoi.h"
#include "opxflt.h"
#include "vtimg/exportguard.h"
#include "vtimg/pixeltraits.h"
#include "vtimg/status.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Marks an image whose pixels were mapped through its display table: the
// checksum of the mapping that was written (CorEnhApplyLut).
constexpr LONG kAppliedTag = 0x454E4841; // "ENHA"

struct AreaInfo {
    CORIMG image = -1;
    int type = 0, width = 0, height = 0, channels = 1;
    double top = 255;
    // The values a sample of an integer type takes.
    size_t levels() const { return size_t(top) + 1; }
};

vtimg::Status areaInfo(CORAREA area, AreaInfo& a)
{
    if (!area)
        return COR_ERR_BAD_PARAMETER;
    a.image = CorImgAreaImage(area);
    LONG type = 0;
    WORD size[2] = {};
    if (a.image < 0 || CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0
        || CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size) != 0)
        return COR_ERR_BAD_PARAMETER;
    a.type = type;
    a.width = size[0];
    a.height = size[1];
    a.channels = vtimg::channelsOf(type);
    a.top = (type == IMC_GRAY12 || type == IMC_RGB36) ? 4095 : (type == IMC_GRAY16 || type == IMC_RGB48) ? 65535 : 255;
    return vtimg::Status::ok();
}

vtimg::Status writable(CORAREA area)
{
    LONG access = 0;
    CorImgAreaInfo(area, COR_AREA_ACCESS, 0, 0, &access);
    return access == COR_ACCESS_READWRITE ? vtimg::Status::ok() : vtimg::Status(COR_ERR_BAD_OPERATION);
}

bool isDeep(int type) { return type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48; }

// Maps every sample of the area through `map` (indexed by channel * levels
// + value), writing only where the area's shape covers.
template<typename T> vtimg::Status mapArea(CORAREA area, const AreaInfo& a, const std::vector<double>& map, size_t levels)
{
    const AOISHAPE shape = OpxAoiGetAreaShape(area);
    std::vector<T> row(size_t(a.width) * size_t(a.channels));
    for (int y = 0; y < a.height; ++y) {
        if (CorImgReadRow(area, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        for (size_t i = 0; i < row.size(); ++i) {
            const size_t c = a.channels == 3 ? i % 3 : 0;
            const size_t v = std::min(size_t(row[i]), levels - 1);
            row[i] = T(std::clamp(std::floor(map[c * levels + v] + 0.5), 0.0, a.top));
        }
        if (OpxAoiWriteRow(area, shape, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
    }
    return vtimg::Status::ok();
}

// The display mapping of the image: per channel, per level, the value in
// the type's units.
vtimg::Status displayMapping(const AreaInfo& a, std::vector<double>& map, size_t& levels)
{
    levels = a.levels();
    LONG tableBytes = 0;
    if (CorImgControl(a.image, COR_CTL_TABLE_BYTES, 0, 0, &tableBytes) != 0 || tableBytes <= 0)
        return COR_ERR_BAD_IMAGE;
    std::vector<BYTE> table(static_cast<size_t>(tableBytes));
    if (CorImgControl(a.image, COR_CTL_DISPLAY_TABLE, 0, 0, table.data()) != 0)
        return COR_ERR_BAD_IMAGE;
    const size_t planes = table.size() / levels;
    map.assign(levels * size_t(a.channels), 0.0);
    for (int c = 0; c < a.channels; ++c) {
        COR_DISPLAY_RECORD* rec = nullptr;
        // Colour images keep a record a channel after the shared one (0).
        if (CorImgControl(a.image, COR_CTL_DISPLAY_RECORD, a.channels == 3 ? c + 1 : 0, 0, &rec) != 0 || !rec)
            return COR_ERR_BAD_IMAGE;
        const double gamma = std::max(1e-3, CorImgIndexToGamma(rec->gamma) / 10000.0);
        const double slope = std::tan(std::clamp(double(rec->contrast), 0.0, 89.0) * M_PI / 180.0);
        const double offset = (double(rec->brightness) - 50.0) / 50.0;
        const BYTE* plane = table.data() + (planes > 1 ? size_t(c) : 0) * levels;
        for (size_t v = 0; v < levels; ++v) {
            double x = plane[v] / 255.0;
            x = std::pow(x, 1.0 / gamma);
            x = 0.5 + (x - 0.5) * slope + offset;
            map[size_t(c) * levels + v] = std::clamp(x, 0.0, 1.0) * a.top;
        }
    }
    return vtimg::Status::ok();
}

LONG checksum(const std::vector<double>& map)
{
    uint32_t h = 2166136261u;
    for (double d : map) {
        const auto v = uint32_t(std::lround(d * 16));
        h = (h ^ v) * 16777619u;
    }
    return LONG(h & 0x7FFFFFFF);
}

vtimg::Status applyLut(CORAREA area, const AreaInfo& a, std::vector<double>& map, size_t& levels)
{
    if (vtimg::Status s = displayMapping(a, map, levels); !s)
        return s;
    return a.type == IMC_GRAY || a.type == IMC_RGB ? mapArea<uint8_t>(area, a, map, levels)
                                                   : mapArea<uint16_t>(area, a, map, levels);
}

bool lutType(int type) { return type == IMC_GRAY || type == IMC_RGB || isDeep(type); }

// An area whose display table can be applied or undone: described,
// writable and of a class with a table.
vtimg::Status lutArea(CORAREA area, AreaInfo& a)
{
    if (vtimg::Status s = areaInfo(area, a); !s)
        return s;
    if (vtimg::Status s = writable(area); !s)
        return s;
    return lutType(a.type) ? vtimg::Status::ok() : vtimg::Status(COR_ERR_BAD_TYPE);
}

void resetDisplay(const AreaInfo& a)
{
    LONG tableBytes = 0;
    CorImgControl(a.image, COR_CTL_TABLE_BYTES, 0, 0, &tableBytes);
    const size_t levels = a.levels();
    if (isDeep(a.type)) {
        COR_DISPLAY_RANGE r {0, WORD(levels - 1), 0, 1, 0, 255};
        CorImgControl(a.image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &r);
    } else if (tableBytes > 0) {
        std::vector<BYTE> table(static_cast<size_t>(tableBytes));
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = BYTE(i % 256);
        CorImgControl(a.image, COR_CTL_SET_DISPLAY_TABLE, 0, 0, table.data());
    }
    for (int c = 0; c < (a.channels == 3 ? 4 : 1); ++c) {
        COR_DISPLAY_RECORD* rec = nullptr;
        if (CorImgControl(a.image, COR_CTL_DISPLAY_RECORD, c, 0, &rec) == 0 && rec) {
            rec->brightness = 50;
            rec->contrast = 45;
            rec->gamma = WORD(CorImgGammaToIndex(10000));
        }
    }
}

// The inverse of a target cumulative shape T on [0, 1].
double inverseShape(int mode, double p)
{
    switch (mode) {
    case EQ_BELL: {
        // T(u) = Phi((u - 0.5) * 6) scaled to reach 0 and 1 at the ends.
        const double lo = 0.5 * std::erfc(3.0 / std::sqrt(2.0)), hi = 1 - lo;
        const double q = lo + p * (hi - lo);
        // Bisection on the normal distribution.
        double a = 0, b = 1;
        for (int i = 0; i < 40; ++i) {
            const double m = (a + b) / 2;
            if (0.5 * std::erfc(-(m - 0.5) * 6 / std::sqrt(2.0)) < q)
                a = m;
            else
                b = m;
        }
        return (a + b) / 2;
    }
    case EQ_LOGARITHMIC:
        // T(u) = ln(1 + 9u) / ln 10: the dark values spread wider.
        return (std::pow(10.0, p) - 1) / 9;
    case EQ_EXPONENTIAL:
        // T(u) = (e^(3u) - 1) / (e^3 - 1): the bright values spread wider.
        return std::log1p(p * (std::exp(3.0) - 1)) / 3;
    default:
        return p;
    }
}

} // namespace

VT_EXPORT int CorEnhEqualize(CORAREA area, int mode)
try {
    AreaInfo a;
    if (vtimg::Status s = areaInfo(area, a); !s)
        return s.code();
    if (vtimg::Status s = writable(area); !s)
        return s.code();
    if (mode < EQ_BESTFIT || mode > EQ_EXPONENTIAL)
        return COR_ERR_BAD_PARAMETER;
    if (a.type == IMC_BILEVEL || a.type == IMC_PALETTE)
        return COR_ERR_BAD_TYPE;
    double lo = 0, hi = a.top;
    if (a.type == IMC_FLOAT) {
        double range[2] = {0, 1};
        CorImgControl(a.image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        lo = range[0];
        hi = range[1] > range[0] ? range[1] : range[0] + 1;
    }
    const size_t bins = a.type == IMC_FLOAT ? 65536 : a.levels();
    auto binOf = [&](double v) {
        return size_t(std::clamp((v - lo) / (hi - lo) * double(bins - 1) + 0.5, 0.0, double(bins - 1)));
    };
    // The histogram of every covered sample.
    const AOISHAPE shape = OpxAoiGetAreaShape(area);
    RECT rect {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect);
    std::vector<double> hist(bins, 0.0);
    const LONG rowBytes = CorImgLineBytes(a.width, a.type);
    std::vector<uint8_t> row(size_t(rowBytes) + 8);
    std::vector<OPXAOI_RUN> runs(shape ? AOI_MAX_ROW_RUNS : 0);
    // Runs `f` with a null pointer of the area's sample type: the row loops
    // below are chosen once, not per sample.
    auto withSampleType = [&](auto&& f) {
        if (a.type == IMC_FLOAT)
            return f(static_cast<float*>(nullptr));
        if (a.type == IMC_GRAY || a.type == IMC_RGB)
            return f(static_cast<uint8_t*>(nullptr));
        return f(static_cast<uint16_t*>(nullptr));
    };
    auto covered = [&](int y, auto&& span) {
        if (!shape) {
            span(0, a.width);
            return;
        }
        const int n = int(OpxAoiGetRowRuns(shape, runs.data(), rect.top + y) & 0xFFFF);
        for (int i = 0; i < n; ++i) {
            const int x0 = std::max(0, runs[size_t(i)].first - int(rect.left));
            const int x1 = std::min(a.width, runs[size_t(i)].last - int(rect.left) + 1);
            if (x0 < x1)
                span(x0, x1);
        }
    };
    double count = 0;
    const bool histOk = withSampleType([&](auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        const T* s = reinterpret_cast<const T*>(row.data());
        for (int y = 0; y < a.height; ++y) {
            if (CorImgReadRow(area, y, row.data(), 0) != 0)
                return false;
            covered(y, [&](int x0, int x1) {
                for (int i = x0 * a.channels; i < x1 * a.channels; ++i)
                    hist[binOf(double(s[i]))] += 1;
                count += double(x1 - x0) * a.channels;
            });
        }
        return true;
    });
    if (!histOk)
        return COR_ERR_BAD_LINE;
    if (count == 0)
        return 0;
    // The mapping of every bin to a value.
    std::vector<double> map(bins);
    if (mode == EQ_BESTFIT) {
        double cum = 0;
        size_t b0 = 0, b1 = bins - 1;
        bool found = false;
        for (size_t b = 0; b < bins; ++b) {
            cum += hist[b];
            if (!found && cum > 0.005 * count) {
                b0 = b;
                found = true;
            }
            if (cum >= 0.995 * count) {
                b1 = b;
                break;
            }
        }
        for (size_t b = 0; b < bins; ++b)
            map[b] = b1 > b0 ? std::clamp((double(b) - double(b0)) / double(b1 - b0), 0.0, 1.0) : double(b) / double(bins - 1);
    } else {
        // Each bin goes to the middle of its share of the cumulative count.
        double cum = 0;
        for (size_t b = 0; b < bins; ++b) {
            const double mid = (cum + hist[b] / 2) / count;
            cum += hist[b];
            map[b] = inverseShape(mode, mid);
        }
    }
    for (double& m : map)
        m = lo + m * (hi - lo);
    const bool mapOk = withSampleType([&](auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        T* d = reinterpret_cast<T*>(row.data());
        for (int y = 0; y < a.height; ++y) {
            if (CorImgReadRow(area, y, row.data(), 0) != 0)
                return false;
            for (int i = 0; i < a.width * a.channels; ++i) {
                const double v = map[binOf(double(d[i]))];
                if constexpr (std::is_floating_point_v<T>)
                    d[i] = T(v);
                else
                    d[i] = T(std::clamp(std::floor(v + 0.5), 0.0, sizeof(T) == 1 ? 255.0 : a.top));
            }
            if (OpxAoiWriteRow(area, shape, y, row.data(), 0) != 0)
                return false;
        }
        return true;
    });
    return mapOk ? 0 : COR_ERR_BAD_LINE;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int CorEnhApplyLut(CORAREA area, int)
try {
    AreaInfo a;
    if (vtimg::Status s = lutArea(area, a); !s)
        return s.code();
    std::vector<double> map;
    size_t levels = 0;
    if (vtimg::Status s = applyLut(area, a, map, levels); !s)
        return s.code();
    const LONG sum = checksum(map);
    CorImgSetLocalData(a.image, &sum, sizeof sum, kAppliedTag, -1);
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int CorEnhResetLut(CORAREA area, int)
try {
    AreaInfo a;
    if (vtimg::Status s = lutArea(area, a); !s)
        return s.code();
    std::vector<double> map;
    size_t levels = 0;
    if (vtimg::Status s = displayMapping(a, map, levels); !s)
        return s.code();
    LONG applied = -1;
    const bool wasApplied = CorImgGetData(a.image, kAppliedTag, &applied) == 0 && applied == checksum(map);
    if (!wasApplied) {
        if (vtimg::Status s = a.type == IMC_GRAY || a.type == IMC_RGB ? mapArea<uint8_t>(area, a, map, levels)
                                                                       : mapArea<uint16_t>(area, a, map, levels);
            !s)
            return s.code();
    }
    CorImgDeleteData(a.image, kAppliedTag);
    resetDisplay(a);
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int CorEnhCombine(CORAREA target, CORAREA source, int, int)
try {
    AreaInfo t, s;
    if (vtimg::Status st = areaInfo(target, t); !st)
        return st.code();
    if (vtimg::Status st = areaInfo(source, s); !st)
        return st.code();
    if (vtimg::Status st = writable(target); !st)
        return st.code();
    if (t.type != s.type)
        return COR_ERR_BAD_TYPE;
    const int w = std::min(t.width, s.width), h = std::min(t.height, s.height);
    const LONG tb = CorImgLineBytes(t.width, t.type), sb = CorImgLineBytes(s.width, s.type);
    const LONG wb = CorImgLineBytes(w, t.type);
    std::vector<uint8_t> trow(size_t(tb) + 8), srow(size_t(sb) + 8);
    const AOISHAPE shape = OpxAoiGetAreaShape(target);
    for (int y = 0; y < h; ++y) {
        if (CorImgReadRow(target, y, trow.data(), 0) != 0 || CorImgReadRow(source, y, srow.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        if (t.type == IMC_BILEVEL) {
            for (int x = 0; x < w; ++x) {
                const uint8_t bit = uint8_t(0x80 >> (x & 7));
                trow[size_t(x >> 3)] = (srow[size_t(x >> 3)] & bit) ? uint8_t(trow[size_t(x >> 3)] | bit)
                                                                     : uint8_t(trow[size_t(x >> 3)] & ~bit);
            }
        } else {
            std::memcpy(trow.data(), srow.data(), size_t(wb));
        }
        if (OpxAoiWriteRow(target, shape, y, trow.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
    }
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int CorEnhDespeckle(CORAREA area, int size, int strength, void* progress)
try {
    if (!area || size < 3 || size > 31 || strength < 1 || strength > 100)
        return COR_ERR_BAD_PARAMETER;
    return OpxFltMedian(area, size, (100.0 - strength) / 2.0, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
