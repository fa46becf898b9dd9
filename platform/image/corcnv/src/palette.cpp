// Colour images into palette images.  The median cut counts the colours at
// five bits a channel (32,768 cells), splits the box of cells with the
// widest channel at its median until there are as many boxes as colours
// asked for, and takes each box's mean as its palette entry; every cell then
// knows its nearest entry, so mapping a pixel is one look-up.  The
// many-colour conversion uses a fixed palette of 6 x 7 x 6 levels with
// error diffusion.
#include "corcnv.h"
#include "corimg_guards.h"
#include "corimg_unfilled.h"
#include "vtimg/areaview.h"
#include "vtimg/exportguard.h"
#include "vtimg/progress.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using corimg::AreaOwner;
using corimg::ImageOwner;

// One row of the area as 8-bit R, G, B (grey repeated, deep types their
// top eight bits).
bool rowRgb(const vtimg::AreaView& a, int y, std::vector<uint8_t>& out)
{
    // The caller passes the same buffer for each row, so the memory is allocated once and then
    // reused.
    out.resize(size_t(a.width) * 3);
    const uint8_t* row = a.base + ptrdiff_t(y) * a.stride;
    for (int x = 0; x < a.width; ++x) {
        uint8_t r, g, b;
        switch (a.type) {
        case IMC_RGB:
            r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
            break;
        case IMC_RGB36:
        case IMC_RGB48: {
            const auto* w = reinterpret_cast<const uint16_t*>(row) + 3 * x;
            const int shift = a.type == IMC_RGB36 ? 4 : 8;
            // A 12-bit sample sits in a 16-bit word and may exceed 4095; 4096 >> 4 is already 256,
            // which the cast alone would wrap to 0.
            r = uint8_t(std::min(w[0] >> shift, 255)), g = uint8_t(std::min(w[1] >> shift, 255)),
            b = uint8_t(std::min(w[2] >> shift, 255));
            break;
        }
        case IMC_GRAY:
            r = g = b = row[x];
            break;
        case IMC_GRAY12:
        case IMC_GRAY16: {
            const int v = reinterpret_cast<const uint16_t*>(row)[x] >> (a.type == IMC_GRAY12 ? 4 : 8);
            r = g = b = uint8_t(std::min(v, 255));
            break;
        }
        default:
            return false;
        }
        out[size_t(3 * x)] = r, out[size_t(3 * x + 1)] = g, out[size_t(3 * x + 2)] = b;
    }
    return true;
}

// Red takes bits 10-14, green 5-9 and blue 0-4. The colour (200, 100, 50) falls into levels 25, 12
// and 6, cell 25,990. The histogram loops below build the same index from levels, so the layouts
// must agree.
inline int cellOf(int r, int g, int b)
{
    return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
}

// The count is the number of pixels inside the bounds and holds only after shrink has run on them.
struct Box {
    int lo[3], hi[3]; // inclusive, in cells of 5 bits
    uint64_t count;
};

// Tightens the box to its occupied cells and recounts it. Afterwards both ends of each side hold
// pixels, which the median split depends on. An empty box keeps its bounds and gets count 0.
void shrink(Box& box, const std::vector<uint32_t>& hist)
{
    // Starting from reversed limits lets the first occupied cell set both ends.
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    uint64_t n = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b)
                if (const uint32_t c = hist[size_t(r << 10 | g << 5 | b)]) {
                    n += c;
                    lo[0] = std::min(lo[0], r), hi[0] = std::max(hi[0], r);
                    lo[1] = std::min(lo[1], g), hi[1] = std::max(hi[1], g);
                    lo[2] = std::min(lo[2], b), hi[2] = std::max(hi[2], b);
                }
    box.count = n;
    if (n)
        for (int k = 0; k < 3; ++k)
            box.lo[k] = lo[k], box.hi[k] = hi[k];
}

// May return fewer entries than asked for, and none for an empty histogram.
std::vector<std::array<uint8_t, 3>> medianCut(const std::vector<uint32_t>& hist, int colours)
{
    std::vector<Box> boxes {{{0, 0, 0}, {31, 31, 31}, 0}};
    shrink(boxes[0], hist);
    if (boxes[0].count == 0)
        return {};
    while (int(boxes.size()) < colours) {
        // The box with the widest side that can still be split.
        int best = -1, bestSide = 0, bestLen = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                const int len = boxes[i].hi[k] - boxes[i].lo[k];
                // The strict comparison keeps the first box and channel on a tie, and passes over
                // boxes of a single cell, whose sides all have length 0.
                if (len > bestLen)
                    best = int(i), bestSide = k, bestLen = len;
            }
        // Every box is down to one cell, so the image has fewer occupied cells than colours asked
        // for.
        if (best < 0)
            break;
        Box& b = boxes[size_t(best)];
        // The median along that side.
        std::vector<uint64_t> along(32, 0);
        for (int r = b.lo[0]; r <= b.hi[0]; ++r)
            for (int g = b.lo[1]; g <= b.hi[1]; ++g)
                for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
                    const int at[3] = {r, g, bl};
                    along[size_t(at[bestSide])] += hist[size_t(r << 10 | g << 5 | bl)];
                }
        uint64_t run = 0;
        int cut = b.lo[bestSide];
        // Stopping short of the last level leaves at least one level for the upper half. With 10,
        // 30 and 5 pixels at levels 4 to 6, the run reaches 40 of 45 at level 5, so the cut is 5
        // and the upper half starts at 6.
        for (int v = b.lo[bestSide]; v < b.hi[bestSide]; ++v) {
            run += along[size_t(v)];
            cut = v;
            if (run * 2 >= b.count)
                break;
        }
        // The copy must be taken before b is narrowed, as it needs the old upper bound.
        Box upper = b;
        b.hi[bestSide] = cut;
        upper.lo[bestSide] = cut + 1;
        shrink(b, hist);
        shrink(upper, hist);
        // push_back may move the vector's storage, so the reference b must not be used after it.
        if (upper.count)
            boxes.push_back(upper);
    }
    std::vector<std::array<uint8_t, 3>> palette;
    for (const Box& b : boxes) {
        // Each cell counts as its centre, level x 8 + 4, weighted by its pixels. Three pixels at
        // level 25 (204) and one at 26 (212) average to 206. Entries thus lie between 4 and 252.
        double s[3] = {0, 0, 0};
        uint64_t n = 0;
        for (int r = b.lo[0]; r <= b.hi[0]; ++r)
            for (int g = b.lo[1]; g <= b.hi[1]; ++g)
                for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl)
                    if (const uint32_t c = hist[size_t(r << 10 | g << 5 | bl)]) {
                        s[0] += c * (r * 8 + 4.0), s[1] += c * (g * 8 + 4.0), s[2] += c * (bl * 8 + 4.0);
                        n += c;
                    }
        if (n)
            palette.push_back({uint8_t(s[0] / n), uint8_t(s[1] / n), uint8_t(s[2] / n)});
    }
    return palette;
}

// Squared distance in RGB, at most 195,075 and so well below the starting value; the earlier entry
// wins a tie. The result is a palette index already shifted by first.
int nearest(const std::vector<std::array<uint8_t, 3>>& pal, int first, int r, int g, int b)
{
    int best = 0, bestD = 1 << 30;
    for (size_t i = 0; i < pal.size(); ++i) {
        const int dr = pal[i][0] - r, dg = pal[i][1] - g, db = pal[i][2] - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD)
            bestD = d, best = int(i);
    }
    return first + best;
}

// Returns the new image's handle or an error code. The median path reads the area twice, once to
// count and once to map; the fixed path needs a single pass.
CORIMG toPalette(CORAREA area, int start, int count, bool fixed, void* progress)
{
    vtimg::AreaView a;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s.code();
    if (a.type == IMC_BILEVEL || a.type == IMC_FLOAT || a.type == IMC_PALETTE)
        return COR_ERR_BAD_TYPE;
    // Zero for both means the whole palette; a zero count with any other start is refused.
    if (start == 0 && count == 0)
        count = 256;
    if (start < 0 || count < 1 || start + count > 256)
        return COR_ERR_BAD_PARAMETER;
    vtimg::RowProgress report(progress, a.height * (fixed ? 1 : 2));
    std::vector<uint8_t> rgb;
    std::vector<std::array<uint8_t, 3>> pal;
    std::vector<uint8_t> cellIndex(32768, 0);
    if (fixed) {
        // The nesting order fixes the numbering: blue runs fastest, then green, then red. The
        // index computed in the diffusion loop must match it.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 7; ++g)
                for (int b = 0; b < 6; ++b)
                    pal.push_back({uint8_t(r * 255 / 5), uint8_t(g * 255 / 6), uint8_t(b * 255 / 5)});
        start = 0;
    } else {
        std::vector<uint32_t> hist(32768, 0);
        for (int y = 0; y < a.height; ++y) {
            if ((y & 63) == 0 && report.cancelled(y))
                return COR_ERR_CANCELLED;
            rowRgb(a, y, rgb);
            for (int x = 0; x < a.width; ++x)
                ++hist[size_t(cellOf(rgb[size_t(3 * x)], rgb[size_t(3 * x + 1)], rgb[size_t(3 * x + 2)]))];
        }
        pal = medianCut(hist, count);
        if (pal.empty())
            pal.push_back({0, 0, 0});
        // Empty cells stay at 0, which does no harm because the second pass looks up the same
        // pixels that were counted. An entry is chosen by distance, so a cell may map to the mean
        // of a neighbouring box.
        for (int c = 0; c < 32768; ++c)
            if (hist[size_t(c)])
                cellIndex[size_t(c)]
                    = uint8_t(nearest(pal, start, (c >> 10) * 8 + 4, ((c >> 5) & 31) * 8 + 4, (c & 31) * 8 + 4));
    }
    // Every pixel is written below; leaving early frees the image.
    ImageOwner image(CorImgCreateUnfilled(a.width, a.height, 1, IMC_PALETTE));
    // A negative handle is an error code and is passed on; zero is reported as lack of memory.
    if (!image)
        return image.get() < 0 ? image.get() : COR_ERR_NO_MEMORY;
    // Entries outside the filled run remain black. With start 16, the first colour goes to bytes
    // 48 to 50.
    std::vector<uint8_t> palette(768, 0);
    for (size_t i = 0; i < pal.size(); ++i)
        for (int k = 0; k < 3; ++k)
            palette[(size_t(start) + i) * 3 + size_t(k)] = pal[i][size_t(k)];
    CorImgControl(image.get(), COR_CTL_SET_PALETTE, 0, 0, palette.data());
    AreaOwner out(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
    if (!out)
        return COR_ERR_NO_MEMORY;
    // Two rows with a spare pixel at each end: pixel x lives in slot x + 1, so the spread to x - 1
    // and x + 1 needs no edge test.
    std::vector<float> err(size_t(a.width + 2) * 3 * 2, 0.f);
    for (int y = 0; y < a.height; ++y) {
        if ((y & 63) == 0 && report.cancelled(fixed ? y : a.height + y))
            return COR_ERR_CANCELLED;
        rowRgb(a, y, rgb);
        auto* d = static_cast<uint8_t*>(CorImgGetRowPtr(out.get(), y));
        if (!d)
            return COR_ERR_BAD_LINE;
        if (!fixed) {
            for (int x = 0; x < a.width; ++x)
                d[x] = cellIndex[size_t(cellOf(rgb[size_t(3 * x)], rgb[size_t(3 * x + 1)], rgb[size_t(3 * x + 2)]))];
            continue;
        }
        // Floyd-Steinberg over the fixed levels, one error row ahead.
        float* cur = err.data() + size_t(y & 1) * size_t(a.width + 2) * 3;
        // The two rows swap roles with the parity of y. The next row still holds errors already
        // used, so it must be cleared before this row adds to it.
        float* next = err.data() + size_t((y + 1) & 1) * size_t(a.width + 2) * 3;
        std::fill(next, next + size_t(a.width + 2) * 3, 0.f);
        for (int x = 0; x < a.width; ++x) {
            int lv[3];
            float want[3];
            const int levels[3] = {6, 7, 6};
            for (int k = 0; k < 3; ++k) {
                // The clamp keeps the level within the palette's range and stops error from
                // building up where a colour lies beyond it.
                want[k] = std::clamp(float(rgb[size_t(3 * x + k)]) + cur[size_t(x + 1) * 3 + size_t(k)], 0.f, 255.f);
                // Rounds to the nearest level: red 100 gives 1.96 + 0.5, so level 2, whose entry
                // is 102, and an error of -2 is spread.
                lv[k] = int(want[k] * float(levels[k] - 1) / 255.f + 0.5f);
            }
            const int index = (lv[0] * 7 + lv[1]) * 6 + lv[2];
            d[x] = uint8_t(index);
            for (int k = 0; k < 3; ++k) {
                // Measured against the stored byte, so the truncation of green levels (42 for
                // 42.5) is diffused as well.
                const float e = want[k] - float(pal[size_t(index)][size_t(k)]);
                // An error of 16 gives 7 to the right, then 3, 5 and 1 to the pixels below left,
                // below and below right.
                cur[size_t(x + 2) * 3 + size_t(k)] += e * 7.f / 16.f;
                next[size_t(x) * 3 + size_t(k)] += e * 3.f / 16.f;
                next[size_t(x + 1) * 3 + size_t(k)] += e * 5.f / 16.f;
                next[size_t(x + 2) * 3 + size_t(k)] += e * 1.f / 16.f;
            }
        }
    }
    // The area is closed before the image's ownership passes to the caller.
    out.reset();
    return image.release();
}

} // namespace

// start is the first palette entry to fill and count the most to use; pixels are written with
// indices from start upwards.
VT_EXPORT CORIMG CorCnvToPaletteMedian(CORAREA area, int start, int count, void* progress)
try {
    return toPalette(area, start, count, false, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG CorCnvToPaletteMColor(CORAREA area, void* progress)
try {
    // 252 is 6 x 7 x 6, the size of the fixed palette; here it just has to pass the range check.
    return toPalette(area, 0, 252, true, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
