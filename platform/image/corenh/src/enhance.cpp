/*
 * Changes the samples of an image area row by row: read a row, push each sample through a table of
 * doubles, write it back under the area's shape. Equalisation builds its table from a first pass
 * that counts the covered samples, then reads the rows again to map them. The display functions
 * build theirs from the image's display table and records, and share a checksum stored on the
 * image, which tells a reset whether the same mapping is already in the pixels. Combining copies
 * rows without a table, and despeckling hands over to the median filter. The exported functions
 * return 0 or an error code.
 */
#include "corenh.h"
#include "opxaoi.h"
#include "opxflt.h"
#include "vtimg/areaview.h"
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

using vtimg::AreaView;

// The largest value of the area's samples (floating point: 255, the scale
// of the display table).
double topOf(const AreaView& a)
{
    // 12-bit samples are held in 16-bit words, so the limit has to come from the image type and
    // not from the sample size.
    if (a.type == IMC_GRAY12 || a.type == IMC_RGB36)
        return 4095;
    return a.type == IMC_GRAY16 || a.type == IMC_RGB48 ? 65535 : 255;
}

// The values a sample of an integer type takes.
size_t levelsOf(const AreaView& a)
{
    // One more than the top value, as 0 counts too: 256, 4096 or 65536. Tables indexed by sample
    // value need this length.
    return size_t(topOf(a)) + 1;
}

int channelsOf(const AreaView& a)
{
    return vtimg::channelsOf(a.type);
}

bool isDeep(int type)
{
    return type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48;
}

// Maps every sample of the area through `map` (indexed by channel * levels
// + value), writing only where the area's shape covers.
template<typename T>
vtimg::Status mapArea(CORAREA area, const AreaView& a, const std::vector<double>& map, size_t levels)
{
    // T must match the sample width of the area's type, since the row buffer is sized in T and
    // filled by the image core; mapThrough makes that choice. When a row fails, the rows before it
    // have already been written.
    const AOISHAPE shape = a.shape;
    const int channels = channelsOf(a);
    const double top = topOf(a);
    std::vector<T> row(size_t(a.width) * size_t(channels));
    for (int y = 0; y < a.height; ++y) {
        if (CorImgReadRow(area, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        for (size_t i = 0; i < row.size(); ++i) {
            // Colour samples lie interleaved, so i % 3 is the channel: sample 7 belongs to channel
            // 1 of pixel 2. Grey uses the first block of the map.
            const size_t c = channels == 3 ? i % 3 : 0;
            // A 16-bit word can hold more than a 12-bit type allows. Such a value takes the last
            // level, so the index stays inside its channel's block.
            const size_t v = std::min(size_t(row[i]), levels - 1);
            // Adding 0.5 before floor rounds to nearest, so 154.6 becomes 155. The clamp comes
            // before the cast because a double outside T's range has no defined conversion.
            row[i] = T(std::clamp(std::floor(map[c * levels + v] + 0.5), 0.0, top));
        }
        if (OpxAoiWriteRow(area, shape, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
    }
    return vtimg::Status::ok();
}

// The display mapping of the image: per channel, per level, the value in
// the type's units.
vtimg::Status displayMapping(const AreaView& a, std::vector<double>& map, size_t& levels)
{
    // Needs an area type whose values index the display table. On success the map holds channels *
    // levels entries, channel after channel, already clamped to 0..top but not yet rounded.
    levels = levelsOf(a);
    LONG tableBytes = 0;
    if (CorImgControl(a.image, COR_CTL_TABLE_BYTES, 0, 0, &tableBytes) != 0 || tableBytes <= 0)
        return COR_ERR_BAD_IMAGE;
    std::vector<BYTE> table(static_cast<size_t>(tableBytes));
    if (CorImgControl(a.image, COR_CTL_DISPLAY_TABLE, 0, 0, table.data()) != 0)
        return COR_ERR_BAD_IMAGE;
    // A table with several planes has one for each channel, laid end to end. With a single plane
    // all channels read the same one, and only their records can make them differ.
    const size_t planes = table.size() / levels;
    map.assign(levels * size_t(channelsOf(a)), 0.0);
    for (int c = 0; c < channelsOf(a); ++c) {
        COR_DISPLAY_RECORD* rec = nullptr;
        // Colour images keep a record a channel after the shared one (0).
        if (CorImgControl(a.image, COR_CTL_DISPLAY_RECORD, channelsOf(a) == 3 ? c + 1 : 0, 0, &rec) != 0 || !rec)
            return COR_ERR_BAD_IMAGE;
        // The lower bound keeps 1 / gamma finite when the record's gamma converts to 0.
        const double gamma = std::max(1e-3, CorImgIndexToGamma(rec->gamma) / 10000.0);
        // Tan grows without limit towards 90 degrees, so contrast stops at 89, a slope of about
        // 57. The neutral 45 gives slope 1.
        const double slope = std::tan(std::clamp(double(rec->contrast), 0.0, 89.0) * M_PI / 180.0);
        const double offset = (double(rec->brightness) - 50.0) / 50.0;
        const BYTE* plane = table.data() + (planes > 1 ? size_t(c) : 0) * levels;
        for (size_t v = 0; v < levels; ++v) {
            double x = plane[v] / 255.0;
            x = std::pow(x, 1.0 / gamma);
            // The slope turns around mid grey, which contrast therefore leaves in place. With
            // neutral contrast and brightness 75 the offset is 0.5, so 100 / 255 becomes about
            // 0.892, or 227.5 on the 8-bit scale.
            x = 0.5 + (x - 0.5) * slope + offset;
            map[size_t(c) * levels + v] = std::clamp(x, 0.0, 1.0) * topOf(a);
        }
    }
    return vtimg::Status::ok();
}

LONG checksum(const std::vector<double>& map)
{
    // A multiplicative hash over the entries in order, each taken in sixteenths of a unit. It
    // depends on the finished mapping, so a change to the table, gamma, contrast or brightness
    // that moves an entry noticeably will normally change the sum.
    uint32_t h = 2166136261u;
    for (double d : map) {
        const auto v = uint32_t(std::lround(d * 16));
        h = (h ^ v) * 16777619u;
    }
    // Dropping the top bit keeps the sum non-negative, which leaves -1 free to mean "no mark" in
    // CorEnhResetLut.
    return LONG(h & 0x7FFFFFFF);
}

bool lutType(int type)
{
    // Bilevel, palette and floating-point types fall outside, so code behind this check can assume
    // 8-bit or 16-bit samples with one or three channels.
    return type == IMC_GRAY || type == IMC_RGB || isDeep(type);
}

// An area whose display table can be applied or undone: described,
// writable and of a class with a table.
vtimg::Status lutArea(CORAREA area, AreaView& a)
{
    // The writable check comes first, so an area that fails it reports that error even when its
    // type is unsuitable too.
    if (vtimg::Status s = vtimg::describeWritableArea(area, a); !s)
        return s;
    return lutType(a.type) ? vtimg::Status::ok() : vtimg::Status(COR_ERR_BAD_TYPE);
}

// Such an area and the display mapping its table gives.
struct LutMapping {
    // The three belong together: map is indexed by channel * levels + value for the type recorded
    // in a, so replacing one of them means rebuilding the others.
    AreaView a;
    std::vector<double> map;
    size_t levels = 0;
};

vtimg::Status lutMapping(CORAREA area, LutMapping& m)
{
    if (vtimg::Status s = lutArea(area, m.a); !s)
        return s;
    return displayMapping(m.a, m.map, m.levels);
}

// The area's samples through the mapping, by their size.
vtimg::Status mapThrough(CORAREA area, const LutMapping& m)
{
    // lutType has let only these two 8-bit types and the deep ones through, so everything else
    // here is held in 16-bit words.
    return m.a.type == IMC_GRAY || m.a.type == IMC_RGB ? mapArea<uint8_t>(area, m.a, m.map, m.levels)
                                                       : mapArea<uint16_t>(area, m.a, m.map, m.levels);
}

void resetDisplay(const AreaView& a)
{
    // Must run after the mapping has been computed, because it overwrites the table and records
    // that the mapping is derived from.
    LONG tableBytes = 0;
    CorImgControl(a.image, COR_CTL_TABLE_BYTES, 0, 0, &tableBytes);
    const size_t levels = levelsOf(a);
    // Deep images get their full value range spread over 0..255 instead of a table written entry
    // by entry.
    if (isDeep(a.type)) {
        COR_DISPLAY_RANGE r {0, WORD(levels - 1), 0, 1, 0, 255};
        CorImgControl(a.image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &r);
    } else if (tableBytes > 0) {
        // The modulo repeats the identity in each 256-entry plane: entry 266 of a colour table
        // gets 10 again.
        std::vector<BYTE> table(static_cast<size_t>(tableBytes));
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = BYTE(i % 256);
        CorImgControl(a.image, COR_CTL_SET_DISPLAY_TABLE, 0, 0, table.data());
    }
    // Colour images have the shared record 0 as well as the channel records 1..3, so four are
    // reset.
    for (int c = 0; c < (channelsOf(a) == 3 ? 4 : 1); ++c) {
        COR_DISPLAY_RECORD* rec = nullptr;
        if (CorImgControl(a.image, COR_CTL_DISPLAY_RECORD, c, 0, &rec) == 0 && rec) {
            rec->brightness = 50;
            // 45 degrees is slope 1, the contrast that changes nothing, just as 50 is the
            // brightness with offset 0.
            rec->contrast = 45;
            rec->gamma = WORD(CorImgGammaToIndex(10000));
        }
    }
}

// The inverse of a target cumulative shape T on [0, 1].
double inverseShape(int mode, double p)
{
    // Takes p as a cumulative share in 0..1 and returns the position in 0..1 below which that
    // share should lie. Each shape rises with p, so the order of the values is kept. For p = 0.5
    // the bell and the flat shape give 0.5, the logarithmic one about 0.24 and the exponential one
    // about 0.79.
    switch (mode) {
    case EQ_BELL: {
        // T(u) = Phi((u - 0.5) * 6) scaled to reach 0 and 1 at the ends.
        const double lo = 0.5 * std::erfc(3.0 / std::sqrt(2.0)), hi = 1 - lo;
        // The range covers three sigma on each side, which leaves about 0.135 % in each tail.
        // Squeezing p into lo..hi makes 0 and 1 land on the ends of the range.
        const double q = lo + p * (hi - lo);
        // Bisection on the normal distribution.
        double a = 0, b = 1;
        // Forty halvings narrow the interval to about 1e-12, far finer than a 16-bit level.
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
        // EQ_LINEAR ends here: a flat histogram puts share p at position p. EQ_BESTFIT does not
        // use this function.
        return p;
    }
}

} // namespace

VT_EXPORT int CorEnhEqualize(CORAREA area, int mode)
try {
    AreaView a;
    if (vtimg::Status s = vtimg::describeWritableArea(area, a); !s)
        return s.code();
    if (mode < EQ_BESTFIT || mode > EQ_EXPONENTIAL)
        return COR_ERR_BAD_PARAMETER;
    if (a.type == IMC_BILEVEL || a.type == IMC_PALETTE)
        return COR_ERR_BAD_TYPE;
    const double top = topOf(a);
    double lo = 0, hi = top;
    if (a.type == IMC_FLOAT) {
        // Stays at 0..1 if the call does not fill it in. An empty or reversed range is widened to
        // a length of 1 below, since binOf divides by hi - lo.
        double range[2] = {0, 1};
        CorImgControl(a.image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        lo = range[0];
        hi = range[1] > range[0] ? range[1] : range[0] + 1;
    }
    // Integer types get one bin a value, so binOf returns the value itself. Floating-point samples
    // share 65536 bins over lo..hi, and those outside go to the end bins.
    const size_t bins = a.type == IMC_FLOAT ? 65536 : levelsOf(a);
    auto binOf = [&](double v) {
        return size_t(std::clamp((v - lo) / (hi - lo) * double(bins - 1) + 0.5, 0.0, double(bins - 1)));
    };
    // The histogram of every covered sample.
    const AOISHAPE shape = a.shape;
    const int channels = channelsOf(a);
    std::vector<double> hist(bins, 0.0);
    const LONG rowBytes = CorImgLineBytes(a.width, a.type);
    std::vector<uint8_t> row(size_t(rowBytes) + 8);
    // Runs `f` with a null pointer of the area's sample type: the row loops
    // below are chosen once, not per sample.
    auto withSampleType = [&](auto&& f) {
        // The pointer only carries the type for deduction and is not dereferenced. The last branch
        // stands for all 16-bit types, which holds because bilevel and palette areas were turned
        // away above.
        if (a.type == IMC_FLOAT)
            return f(static_cast<float*>(nullptr));
        if (a.type == IMC_GRAY || a.type == IMC_RGB)
            return f(static_cast<uint8_t*>(nullptr));
        return f(static_cast<uint16_t*>(nullptr));
    };
    vtimg::RowCover cover;
    // Spans are in pixels with an exclusive end, so the caller multiplies by channels to reach
    // samples.
    auto covered = [&](int y, auto&& span) {
        for (const vtimg::RowCover::Span& sp : cover.get(a, y, a.width))
            span(sp.first, sp.end);
    };
    double count = 0;
    const bool histOk = withSampleType([&](auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        const T* s = reinterpret_cast<const T*>(row.data());
        for (int y = 0; y < a.height; ++y) {
            if (CorImgReadRow(area, y, row.data(), 0) != 0)
                return false;
            covered(y, [&](int x0, int x1) {
                // All channels go into the same histogram, which gives colour areas their one
                // shared mapping. The count is therefore in samples: 100 RGB pixels count as 300.
                for (int i = x0 * channels; i < x1 * channels; ++i)
                    hist[binOf(double(s[i]))] += 1;
                count += double(x1 - x0) * channels;
            });
        }
        return true;
    });
    if (!histOk)
        return COR_ERR_BAD_LINE;
    // A shape that covers nothing is a success without changes, and leaving here keeps the
    // divisions by count defined.
    if (count == 0)
        return 0;
    // The mapping of every bin to a value.
    std::vector<double> map(bins);
    // With 100 samples, ten each of 100..109, the low end is the first bin where the running count
    // exceeds 0.5, so 100, and the high end the first where it reaches 99.5, so 109. Value 104
    // then maps to 4/9 of the range, 113 in 8 bits. If one bin holds both ends there is no span to
    // stretch and the values stay as they are.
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
            map[b] = b1 > b0 ? std::clamp((double(b) - double(b0)) / double(b1 - b0), 0.0, 1.0)
                             : double(b) / double(bins - 1);
    } else {
        // Each bin goes to the middle of its share of the cumulative count.
        double cum = 0;
        for (size_t b = 0; b < bins; ++b) {
            // Using the middle keeps the result balanced: for the fifth of ten equal bins it is
            // (40 + 5) / 100 = 0.45. An area of a single value gets 0.5.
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
            // The rows are read afresh because the buffer holds just one. The whole row is mapped,
            // and the shape given to the write limits what changes.
            if (CorImgReadRow(area, y, row.data(), 0) != 0)
                return false;
            for (int i = 0; i < a.width * channels; ++i) {
                const double v = map[binOf(double(d[i]))];
                if constexpr (std::is_floating_point_v<T>)
                    d[i] = T(v);
                else
                    d[i] = T(std::clamp(std::floor(v + 0.5), 0.0, sizeof(T) == 1 ? 255.0 : top));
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
    LutMapping m;
    if (vtimg::Status s = lutMapping(area, m); !s)
        return s.code();
    if (vtimg::Status s = mapThrough(area, m); !s)
        return s.code();
    // Summed and stored only after the rows were written, so a failed mapping leaves no new mark
    // behind.
    const LONG sum = checksum(m.map);
    CorImgSetLocalData(m.a.image, &sum, sizeof sum, kAppliedTag, -1);
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int CorEnhResetLut(CORAREA area, int)
try {
    LutMapping m;
    if (vtimg::Status s = lutMapping(area, m); !s)
        return s.code();
    LONG applied = -1;
    // The mark counts only while the display still gives the mapping that was written. If the
    // table or a record changed after CorEnhApplyLut, the sums differ and the new mapping goes
    // into the pixels as well.
    const bool wasApplied = CorImgGetData(m.a.image, kAppliedTag, &applied) == 0 && applied == checksum(m.map);
    if (!wasApplied) {
        if (vtimg::Status s = mapThrough(area, m); !s)
            return s.code();
    }
    // Without this, setting the same table again later would match the old mark, and the next
    // reset would skip the mapping.
    CorImgDeleteData(m.a.image, kAppliedTag);
    resetDisplay(m.a);
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int CorEnhCombine(CORAREA target, CORAREA source, int, int)
try {
    AreaView t, s;
    if (vtimg::Status st = vtimg::describeArea(target, t); !st)
        return st.code();
    if (vtimg::Status st = vtimg::describeArea(source, s); !st)
        return st.code();
    // Only the target has to be writable; the source may be opened for reading.
    if (!t.writable())
        return COR_ERR_BAD_OPERATION;
    if (t.type != s.type)
        return COR_ERR_BAD_TYPE;
    const int w = std::min(t.width, s.width), h = std::min(t.height, s.height);
    const LONG tb = CorImgLineBytes(t.width, t.type), sb = CorImgLineBytes(s.width, s.type);
    const LONG wb = CorImgLineBytes(w, t.type);
    std::vector<uint8_t> trow(size_t(tb) + 8), srow(size_t(sb) + 8);
    const AOISHAPE shape = t.shape;
    for (int y = 0; y < h; ++y) {
        // The target row is read first so that pixels to the right of the shared width are written
        // back unchanged.
        if (CorImgReadRow(target, y, trow.data(), 0) != 0 || CorImgReadRow(source, y, srow.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        if (t.type == IMC_BILEVEL) {
            for (int x = 0; x < w; ++x) {
                // Bilevel rows pack eight pixels a byte, leftmost in the top bit. With w = 10 only
                // the top two bits of the second byte may change, which a copy of whole bytes
                // could not respect.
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
    // Strength turns into a threshold in percent of the range: 100 gives 0, 50 gives 25 and 1
    // gives 49.5. The filter's own result is returned as it is.
    return OpxFltMedian(area, size, (100.0 - strength) / 2.0, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
