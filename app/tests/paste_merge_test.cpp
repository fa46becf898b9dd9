// Paste merge: every source type onto every target type, replaced or
// blended at 0, 50 and 100 percent with all, lighter and darker pixels,
// checked pixel by pixel against a reference written here from the merge's
// rules (work types, the documented row conversions, the blend formula,
// the comparison values, the nearest palette entry by squared distance);
// then the merge of a window with its undo step, cancellation and failures,
// and the blended preview drawn into a bitmap.
#include "model/paste_merge.h"

#include "model/imagewin.h"
#include "model/settings.h"
#include "model/undo.h"

#include "corimg.h"
#include "vtimg/threadpool.h"
#include "vtutil/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace pastemerge {

// Nine types, so the table tests that loop over this list twice run through 81 source and target
// pairs. A type left out here is left out of those tests without any failure showing it.
constexpr int kTypes[]
    = {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};

// Palette images are not counted as colour here, although their entries are colours, because a
// palette pixel holds one sample, an index. Code that cares about the colour behind the index
// therefore tests for IMC_PALETTE as well.
bool colourType(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// The samples of one pixel as the image holds them (bilevel 0 or 1, a
// palette index, 8-, 12- or 16-bit values, a float).
struct Px {
    // A double holds 16-bit integers and floats exactly, so pixels can be compared with == and no
    // tolerance. One-sample types leave c[1] and c[2] at 0, which lets same() compare three values
    // whatever the type.
    double c[3] = {0, 0, 0};
};

using Palette = std::array<uint8_t, 768>;

// A one-frame core image with pixel access by the core's row layout.
class TestImage {
public:
    // The object owns the handle from CorImgCreate. A negative handle counts as no image and is
    // not freed by the destructor.
    TestImage(int width, int height, int type)
        : m_type(type)
        , m_width(width)
    {
        m_image = CorImgCreate(width, height, type, 0);
    }
    ~TestImage()
    {
        if (m_image >= 0)
            CorImgFree(m_image);
    }
    // A copy would hold the same handle, and the image would then be freed twice.
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    int handle() const { return m_image; }
    int type() const { return m_type; }

    // The const_cast lets reading and writing share one routine. With write set, access() only
    // reads from p, so the caller's pixel stays unchanged.
    void set(int x, int y, const Px& p) { access(x, y, const_cast<Px*>(&p), true); }
    Px get(int x, int y) const
    {
        Px p;
        access(x, y, &p, false);
        return p;
    }
    // Snapshot for comparing an image before and after a merge. The area's bottom is its last row,
    // hence the + 1 for the row count. Each row is fetched by its own pointer and only
    // CorImgLineBytes of it are copied, so the result is packed whatever the distance between rows
    // in the core.
    std::vector<uint8_t> bytes() const
    {
        CORAREA area = CorImgOpenArea(m_image, COR_ACCESS_READ, nullptr);
        RECT r {};
        CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &r);
        const size_t row = static_cast<size_t>(CorImgLineBytes(m_width, m_type));
        std::vector<uint8_t> out(row * static_cast<size_t>(r.bottom + 1));
        for (int y = 0; y <= r.bottom; ++y)
            std::memcpy(out.data() + row * y, CorImgGetRowPtr(area, y), row);
        CorImgCloseArea(area);
        return out;
    }

private:
    // Opens and closes an area for each pixel, which is simple but slow. The tests with large
    // images open one area themselves and write through the row pointers instead.
    void access(int x, int y, Px* p, bool write) const
    {
        CORAREA area = CorImgOpenArea(m_image, write ? COR_ACCESS_READWRITE : COR_ACCESS_READ, nullptr);
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        auto* words = reinterpret_cast<uint16_t*>(row);
        auto* floats = reinterpret_cast<float*>(row);
        switch (m_type) {
        case IMC_BILEVEL: {
            // The leftmost pixel is the highest bit of its byte. Pixel 13 lies in byte 13 / 8 = 1
            // under the mask 0x80 >> 5 = 0x04. A write has to keep the other seven bits, since
            // they belong to neighbouring pixels.
            const uint8_t bit = uint8_t(0x80 >> (x % 8));
            if (write)
                row[x / 8] = p->c[0] != 0 ? row[x / 8] | bit : row[x / 8] & ~bit;
            else
                p->c[0] = (row[x / 8] & bit) ? 1 : 0;
            break;
        }
        case IMC_GRAY:
        case IMC_PALETTE:
            if (write)
                row[x] = uint8_t(p->c[0]);
            else
                p->c[0] = row[x];
            break;
        case IMC_RGB:
            for (int c = 0; c < 3; ++c)
                if (write)
                    row[3 * x + c] = uint8_t(p->c[c]);
                else
                    p->c[c] = row[3 * x + c];
            break;
        case IMC_GRAY12:
        case IMC_GRAY16:
            if (write)
                words[x] = uint16_t(p->c[0]);
            else
                p->c[0] = words[x];
            break;
        case IMC_RGB36:
        case IMC_RGB48:
            for (int c = 0; c < 3; ++c)
                if (write)
                    words[3 * x + c] = uint16_t(p->c[c]);
                else
                    p->c[c] = words[3 * x + c];
            break;
        // Storing rounds the double to a float. An expected value therefore has to pass through
        // float() too before it is compared exactly with what get() returns.
        case IMC_FLOAT:
            if (write)
                floats[x] = float(p->c[0]);
            else
                p->c[0] = floats[x];
            break;
        }
        CorImgCloseArea(area);
    }

    int m_image = -1;
    int m_type = 0;
    int m_width = 0;
};

// ---- The reference ---------------------------------------------------------------

// Grey of a colour by the conversion library's weights, rounded to nearest.
int luminance(int r, int g, int b)
{
    // The weights add up to 256, so a grey colour maps to itself: for r = g = b = 200 the sum is
    // 51200 + 128, and divided by 256 that gives 200. White gives 65408 / 256 = 255, so the result
    // cannot leave the byte range.
    return (77 * r + 150 * g + 29 * b + 128) / 256;
}

// Works out one expected pixel at a time in plain arithmetic. merged() is the entry: it brings
// both pixels to work form, blends, applies the lighter or darker rule and writes the result in
// the target's type. The palettes and the range must be the ones setUpImage() gives to the images,
// or the expected values belong to other pictures.
struct Reference {
    Palette sourcePalette {};
    Palette targetPalette {};
    double range[2] = {0.0, 255.0}; // both float images

    // Work types of (target, source), taken from the negotiation rules by
    // hand; floating point onto floating point keeps floats.
    static std::pair<int, int> workTypes(int t, int s)
    {
        // The parameters come as target, source, but the pair returned is source work type first,
        // target work type second. Callers unpack it as [sw, tw].
        switch (t) {
        case IMC_BILEVEL:
        case IMC_GRAY:
            return {IMC_GRAY, IMC_GRAY};
        case IMC_PALETTE:
        case IMC_RGB:
            // A palette index cannot be blended, so a palette target is worked on as RGB. A source
            // without colour stays at one grey sample, which merged() then uses for each of the
            // three channels.
            return {s == IMC_PALETTE || colourType(s) ? IMC_RGB : IMC_GRAY, IMC_RGB};
        case IMC_GRAY12:
        case IMC_FLOAT:
        case IMC_GRAY16:
            // Depth survives only between equal types. Grey of 16 bits onto 12 bits, or floating
            // point onto 16 bits, meets in 8-bit grey on both sides.
            return s == t ? std::pair {t, t} : std::pair {IMC_GRAY, IMC_GRAY};
        default: // deep colour
            // 36-bit onto 48-bit colour does not count as equal: both sides go down to 8 bits per
            // channel and the result is scaled up again in write().
            if (s == t)
                return {t, t};
            return {s == IMC_PALETTE || colourType(s) ? IMC_RGB : IMC_GRAY, IMC_RGB};
        }
    }

    // Reduction to 8-bit grey. Integer types drop their low bits without rounding, so 0x12FF
    // becomes 0x12. Deep colour is cut to 8 bits per channel first and weighted afterwards;
    // weighting first could round to a different grey.
    int grey8(int type, const Px& p, const Palette& palette) const
    {
        const auto c = [&](int i) { return int(p.c[i]); };
        switch (type) {
        case IMC_BILEVEL:
            return c(0) ? 255 : 0;
        case IMC_GRAY:
            return c(0);
        case IMC_PALETTE:
            return luminance(palette[3 * c(0)], palette[3 * c(0) + 1], palette[3 * c(0) + 2]);
        case IMC_RGB:
            return luminance(c(0), c(1), c(2));
        case IMC_GRAY12:
            // A 12-bit sample sits in a 16-bit word, so it could exceed 4095. The limit keeps such
            // a value at white: 4096 >> 4 would be 256, one above a byte.
            return std::min(255, c(0) >> 4);
        case IMC_GRAY16:
            return c(0) >> 8;
        case IMC_FLOAT:
            // The intensity range is stretched onto 0 to 255 and cut downwards. With the range 0
            // to 255 used here, 100.25 gives 100. Samples outside the range end at black or white
            // through the clamp.
            return std::clamp(int(std::floor((p.c[0] - range[0]) * 255.0 / (range[1] - range[0]))), 0, 255);
        case IMC_RGB36:
            return luminance(c(0) >> 4, c(1) >> 4, c(2) >> 4);
        default:
            return luminance(c(0) >> 8, c(1) >> 8, c(2) >> 8);
        }
    }
    std::array<int, 3> rgb8(int type, const Px& p, const Palette& palette) const
    {
        const auto c = [&](int i) { return int(p.c[i]); };
        switch (type) {
        case IMC_PALETTE:
            return {palette[3 * c(0)], palette[3 * c(0) + 1], palette[3 * c(0) + 2]};
        case IMC_RGB:
            return {c(0), c(1), c(2)};
        case IMC_RGB36:
            return {c(0) >> 4, c(1) >> 4, c(2) >> 4};
        case IMC_RGB48:
            return {c(0) >> 8, c(1) >> 8, c(2) >> 8};
        // Types without colour take their 8-bit grey in all three channels. Palette pixels do not
        // come here, as their entry is read directly above.
        default: {
            const int g = grey8(type, p, palette);
            return {g, g, g};
        }
        }
    }
    // A pixel in work form: 1 or 3 samples.
    std::vector<double> work(int type, const Px& p, int workType, const Palette& palette) const
    {
        // When the work type is the pixel's own type, the samples pass unchanged, which is what
        // keeps 12-bit, 16-bit and float values at full precision. Palette and bilevel are
        // excluded because an index or a bit is not a level that could be mixed.
        if (workType == type && workType != IMC_PALETTE && workType != IMC_BILEVEL)
            return colourType(type) ? std::vector<double> {p.c[0], p.c[1], p.c[2]} : std::vector<double> {p.c[0]};
        if (workType == IMC_GRAY)
            return {double(grey8(type, p, palette))};
        const auto c = rgb8(type, p, palette);
        return {double(c[0]), double(c[1]), double(c[2])};
    }
    // The value by which lighter and darker are decided. For colour it is the plain mean of the
    // channels, cut downwards, and not the weighted grey of luminance(): {60, 90, 121} gives 271 /
    // 3 = 90. Floats are compared with their fraction.
    static double compareValue(const std::vector<double>& v, int workType)
    {
        if (v.size() == 3)
            return std::floor((v[0] + v[1] + v[2]) / 3);
        return workType == IMC_FLOAT ? v[0] : std::floor(v[0]);
    }
    // The strict comparison makes the lowest index win when two entries are equally near, so the
    // result is unique. A bestDistance of -1 means that no entry has been looked at yet. The
    // largest distance, 3 * 255 * 255 = 195075, fits a long easily.
    uint8_t nearest(int r, int g, int b) const
    {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < 256; ++i) {
            const long dr = targetPalette[3 * i] - r, dg = targetPalette[3 * i + 1] - g,
                       db = targetPalette[3 * i + 2] - b;
            const long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return uint8_t(best);
    }
    // Scales a byte to 0..top, rounded to nearest, so that 0 and 255 reach both ends exactly. For
    // 12 bits, 128 gives 2055.53 and so 2056; for 16 bits the factor is exactly 257, and 128 gives
    // 32896.
    static double deep(double byte, int top) { return std::floor(byte * top / 255.0 + 0.5); }
    // A work pixel written into a target pixel of type t.
    Px write(int t, int workType, const std::vector<double>& v) const
    {
        Px out;
        const bool colourWork = v.size() == 3;
        // Three RGB samples are weighted to one grey for targets that hold a single level. Deep
        // colour work arises only for a target of the same deep type, which copies its samples and
        // does not use this value.
        const double grey = colourWork && workType == IMC_RGB ? luminance(int(v[0]), int(v[1]), int(v[2])) : v[0];
        switch (t) {
        case IMC_BILEVEL:
            // The threshold decides what a blend does to bilevel images. A set pixel at 50 percent
            // over a clear one gives 12750 / 100 = 127, which is below 128, so the pixel ends
            // clear. Set over set gives 255 and stays set.
            out.c[0] = grey >= 128 ? 1 : 0;
            break;
        case IMC_GRAY:
            out.c[0] = grey;
            break;
        case IMC_PALETTE:
            out.c[0] = colourWork ? nearest(int(v[0]), int(v[1]), int(v[2])) : nearest(int(grey), int(grey), int(grey));
            break;
        case IMC_RGB:
            for (int c = 0; c < 3; ++c)
                out.c[c] = colourWork ? v[c] : grey;
            break;
        case IMC_GRAY12:
            out.c[0] = workType == t ? v[0] : deep(grey, 4095);
            break;
        case IMC_GRAY16:
            out.c[0] = workType == t ? v[0] : deep(grey, 65535);
            break;
        case IMC_FLOAT:
            // A byte is spread back over the intensity range, the reverse of grey8() apart from
            // its rounding down. The cast to float matches how the image stores the sample.
            out.c[0] = workType == t ? v[0] : float(range[0] + (range[1] - range[0]) * grey / 255.0);
            break;
        default:
            for (int c = 0; c < 3; ++c)
                out.c[c] = workType == t ? v[c] : deep(colourWork ? v[c] : grey, t == IMC_RGB36 ? 4095 : 65535);
            break;
        }
        return out;
    }

    // Expected target pixel for source pixel sp of type s over target pixel tp of type t. Three
    // paths lead out: direct mapping for palette targets, plain replacement, and the blend with
    // its filter.
    Px merged(int s, int t, const Px& sp, const Px& tp, const PasteOptions& o) const
    {
        // For a palette target, a blend at 100 percent is handled like a replacement: the source
        // colour goes straight to the nearest entry. This returns before the filter, so lighter
        // and darker have no effect here, while the other target types still obey them at 100
        // percent.
        if (t == IMC_PALETTE && (!o.blendApply || o.sourcePercent == 100)) {
            if (s == IMC_PALETTE || colourType(s)) {
                const auto c = rgb8(s, sp, sourcePalette);
                return Px {{double(nearest(c[0], c[1], c[2])), 0, 0}};
            }
            const int g = grey8(s, sp, sourcePalette);
            return Px {{double(nearest(g, g, g)), 0, 0}};
        }
        const auto [sw, tw] = workTypes(t, s);
        const std::vector<double> a = work(s, sp, sw, sourcePalette);
        // With blending off, the percentage and the apply type are ignored and the target pixel is
        // not even read. Only the conversion to the work type and back shapes the result.
        if (!o.blendApply)
            return write(t, sw, a);
        const std::vector<double> b = work(t, tp, tw, targetPalette);
        const int p = o.sourcePercent;
        std::vector<double> mixed(b.size());
        for (size_t c = 0; c < b.size(); ++c) {
            // Grey onto colour has one source sample for three target samples, and it is reused
            // for each channel. The opposite, three source samples for one target sample, does not
            // occur in workTypes().
            const double sv = a.size() == 1 ? a[0] : a[c];
            // Integer forms cut the quotient downwards: 200 over 101 at 50 percent is 150.5 and
            // becomes 150. Floats are computed in double and rounded to float once at the end.
            mixed[c] = tw == IMC_FLOAT ? double(float((p * sv + (100 - p) * b[c]) / 100.0))
                                       : std::floor((p * sv + (100 - p) * b[c]) / 100);
        }
        const double sv = compareValue(a, sw), tv = compareValue(b, tw);
        // The comparisons are strict, so pixels of equal value are blended in both modes. A kept
        // pixel is still written from its work form: with an 8-bit source, a 16-bit target pixel
        // 0x1234 is worked on as 0x12 and comes back as 0x12 * 257 = 0x1212.
        if ((o.applyType == PST_APPLY_LIGHTER && tv < sv) || (o.applyType == PST_APPLY_DARKER && sv < tv))
            mixed = b;
        return write(t, tw, mixed);
    }
};

// Levels of the patterns: different for source and target and for every
// pixel, so that lighter and darker each go both ways.
Px pattern(int type, int x, int y, int seed)
{
    // At (0, 0), seed 1 gives the level 74 and the colour {74, 33, 210}, while seed 2 gives the
    // level 135. The remainders keep each channel inside a byte. The function depends on its
    // arguments alone, so expected pixels can be computed again without reading the image.
    const int g = (x * 47 + y * 101 + seed * 61 + 13) % 256;
    const int c[3] = {g, (g * 3 + 50 + seed * 17) % 256, (255 - g + seed * 29) % 256};
    const int low = (x * 37 + y * 11 + seed) & 255;
    Px p;
    switch (type) {
    case IMC_BILEVEL:
        // Two of the five remainders set the pixel. The period of five does not divide eight, so
        // the pattern shifts from byte to byte and a wrong bit offset shows up.
        p.c[0] = ((x * 7 + y * 3 + seed) % 5) < 2 ? 1 : 0;
        break;
    case IMC_GRAY:
        p.c[0] = g;
        break;
    case IMC_PALETTE:
        p.c[0] = (x * 29 + y * 71 + seed * 43 + 5) % 256;
        break;
    case IMC_RGB:
        for (int i = 0; i < 3; ++i)
            p.c[i] = c[i];
        break;
    case IMC_GRAY12:
        // The level sits in the high bits, so the reduction to 8 bits gives back g. The low bits
        // vary separately, and they reveal a merge that loses depth where both sides share the
        // type.
        p.c[0] = (g << 4) | (low & 15);
        break;
    case IMC_GRAY16:
        p.c[0] = (g << 8) | low;
        break;
    case IMC_FLOAT:
        // A quarter is exact in a float. It survives floating point onto floating point and
        // disappears wherever the pixel is reduced to a byte.
        p.c[0] = g + 0.25 * ((x + y) % 2);
        break;
    case IMC_RGB36:
        for (int i = 0; i < 3; ++i)
            p.c[i] = (c[i] << 4) | ((low + i) & 15);
        break;
    case IMC_RGB48:
        for (int i = 0; i < 3; ++i)
            p.c[i] = (c[i] << 8) | ((low + 40 * i) & 255);
        break;
    }
    return p;
}

void fillPattern(TestImage& image, int width, int height, int seed)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, pattern(image.type(), x, y, seed));
}

void preparePalettes(Reference& ref)
{
    // The factors for the source palette are odd, so each channel runs through all 256 values as i
    // does and no two entries are alike.
    for (int i = 0; i < 256; ++i) {
        // Source: colours spread over the cube; target: a coarse 3-3-2 cube,
        // so that mapping to the nearest entry changes colours.
        ref.sourcePalette[3 * i] = uint8_t((i * 97 + 11) % 256);
        ref.sourcePalette[3 * i + 1] = uint8_t((i * 53 + 200) % 256);
        ref.sourcePalette[3 * i + 2] = uint8_t((i * 181 + 7) % 256);
        // The multiplication has to come before the division: step 1 gives 255 / 7 = 36, whereas 1
        // / 7 first would give 0. Entry 73 has the steps 2, 2 and 1 and so the colour (72, 72,
        // 85); entry 0 is black and entry 255 white.
        ref.targetPalette[3 * i] = uint8_t((i >> 5) * 255 / 7);
        ref.targetPalette[3 * i + 1] = uint8_t(((i >> 2) & 7) * 255 / 7);
        ref.targetPalette[3 * i + 2] = uint8_t((i & 3) * 85);
    }
}

// Gives an image the palette or intensity range the reference computes with; other types need
// nothing. The flag chooses between the two palettes, and a swapped flag would make both sides
// disagree on what an index means.
void setUpImage(TestImage& image, const Reference& ref, bool target)
{
    if (image.type() == IMC_PALETTE)
        CorImgControl(image.handle(), COR_CTL_SET_PALETTE, 0, 0,
            const_cast<uint8_t*>(target ? ref.targetPalette.data() : ref.sourcePalette.data()));
    if (image.type() == IMC_FLOAT)
        CorImgControl(image.handle(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(ref.range));
}

std::string show(const Px& p, int type)
{
    std::ostringstream s;
    s << p.c[0];
    if (colourType(type))
        s << "," << p.c[1] << "," << p.c[2];
    return s.str();
}

// Exact equality on purpose: the merge has to match the reference to the last bit, including the
// rounding of floats.
bool same(const Px& a, const Px& b)
{
    return a.c[0] == b.c[0] && a.c[1] == b.c[1] && a.c[2] == b.c[2];
}

// The target after the merge against the reference: inside the pasted
// rectangle the merged pixel, outside it the pixel as it was.  The first
// difference, or an empty text.
constexpr int kTargetWidth = 40;
constexpr int kTargetHeight = 4;

// The source's size and place on the target.
struct Layout {
    // The default covers columns 13 to 23 and rows 1 and 2. In a bilevel row it starts inside a
    // byte and ends exactly with one, and a free row above and below shows writes outside the
    // rectangle.
    int width = 11;
    int height = 2;
    int x = 13; // inside the second byte of a bilevel row
    int y = 1;
};

// Builds both images, merges once and compares every target pixel, not just the pasted ones. It
// returns text instead of failing itself, so that the caller can add the pair and options and
// decide when to stop.
std::string mergeDifference(int s, int t, const PasteOptions& options, const Reference& ref, const Layout& at = {})
{
    TestImage source(at.width, at.height, s);
    TestImage target(kTargetWidth, kTargetHeight, t);
    setUpImage(source, ref, false);
    setUpImage(target, ref, true);
    fillPattern(source, at.width, at.height, 1);
    fillPattern(target, kTargetWidth, kTargetHeight, 2);
    // Right and bottom are the last column and row inside the rectangle, hence the - 1: 11 columns
    // from 13 end at 23.
    const RECT place {at.x, at.y, at.x + at.width - 1, at.y + at.height - 1};
    const int result = MergePasteImage(target.handle(), source.handle(), place, options, nullptr);
    if (result != PASTE_MERGE_OK)
        return "result " + std::to_string(result);
    for (int y = 0; y < kTargetHeight; ++y)
        for (int x = 0; x < kTargetWidth; ++x) {
            const Px before = pattern(t, x, y, 2);
            const bool inside = x >= place.left && x <= place.right && y >= place.top && y <= place.bottom;
            Px expected = before;
            if (inside) {
                // The source pixel for a target pixel is found by subtracting the place, so target
                // (13, 1) shows source (0, 0). Its value is computed again from the pattern with
                // seed 1, the seed the source was filled with.
                Px sp = pattern(s, x - at.x, y - at.y, 1);
                if (s == IMC_FLOAT)
                    sp.c[0] = float(sp.c[0]);
                Px tp = before;
                if (t == IMC_FLOAT)
                    tp.c[0] = float(tp.c[0]);
                expected = ref.merged(s, t, sp, tp, options);
            } else if (t == IMC_FLOAT) {
                expected.c[0] = float(expected.c[0]);
            }
            const Px actual = target.get(x, y);
            if (!same(actual, expected))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): " + show(actual, t) + " expected "
                    + show(expected, t);
        }
    return "";
}

// Shorthand for the merge options. The preview flag is on throughout, and the one test that needs
// it off clears it afterwards.
PasteOptions options(int blendApply, int percent, int applyType)
{
    PasteOptions o;
    o.blendPreview = 1;
    o.blendApply = blendApply;
    o.sourcePercent = percent;
    o.applyType = applyType;
    return o;
}

TEST(PasteMergeTable, EverySourceOntoEveryTargetMatchesTheReference)
{
    Reference ref;
    preparePalettes(ref);
    struct Case {
        int blend, percent, apply;
    };
    // The second case has blending off but a percentage and an apply type set, and must give the
    // same plain replacement as the first. With the nine blended cases this makes 11 per pair, or
    // 891 merges.
    std::vector<Case> cases {{0, 100, PST_APPLY_ALL}, {0, 50, PST_APPLY_LIGHTER}};
    for (int percent : {0, 50, 100})
        for (int apply : {PST_APPLY_ALL, PST_APPLY_LIGHTER, PST_APPLY_DARKER})
            cases.push_back({1, percent, apply});
    int failures = 0;
    for (int s : kTypes)
        for (int t : kTypes)
            for (const Case& c : cases) {
                const std::string difference = mergeDifference(s, t, options(c.blend, c.percent, c.apply), ref);
                if (difference.empty())
                    continue;
                ADD_FAILURE() << "source " << s << " onto target " << t << ", blend " << c.blend << ", " << c.percent
                              << "%, apply type " << c.apply << ": " << difference;
                // A fault in a shared step would fail hundreds of cases, so the test ends after 20
                // reports.
                if (++failures >= 20)
                    return;
            }
}

TEST(PasteMergeTable, DegenerateSizesAtEveryBitOffset)
{
    Reference ref;
    preparePalettes(ref);
    // The places are a single pixel on the first bit, two columns across a byte border (7 and 8),
    // columns 38 to 40 of which the last lies outside the 40 wide target, one column down to the
    // last row, and columns 31 to 39 up to the right edge.
    const Layout layouts[] = {{1, 1, 0, 0}, {2, 2, 7, 1}, {3, 1, 38, 3}, {1, 3, 13, 1}, {9, 1, 31, 0}};
    for (const Layout& at : layouts)
        for (int s : kTypes)
            for (int t : kTypes)
                for (const PasteOptions& o : {options(1, 50, PST_APPLY_LIGHTER), options(0, 100, PST_APPLY_ALL)}) {
                    const std::string difference = mergeDifference(s, t, o, ref, at);
                    if (!difference.empty()) {
                        ADD_FAILURE() << at.width << " x " << at.height << " at " << at.x << "," << at.y << ", source "
                                      << s << " onto " << t << ", blend " << o.blendApply << ": " << difference;
                        return;
                    }
                }
}

// Checks the negotiation alone. When this test and the pixel table fail together, the choice of
// the work types is the first place to look, before the arithmetic.
TEST(PasteMergeTable, WorkTypesKeepDeepTypesOnlyWhenBothSidesShareThem)
{
    for (int t : kTypes)
        for (int s : kTypes) {
            const PasteWorkTypes w = NegotiatePasteWorkTypes(t, s);
            const auto [sw, tw] = Reference::workTypes(t, s);
            EXPECT_EQ(w.source, sw) << "source " << s << " onto " << t;
            EXPECT_EQ(w.target, tw) << "source " << s << " onto " << t;
        }
}

// ---- Single behaviours ------------------------------------------------------------

struct OneRow {
    TestImage image;
    // Each value goes into the first sample, so this suits only types with one sample per pixel.
    // The number of values sets the width.
    explicit OneRow(int type, std::initializer_list<double> values)
        : image(int(values.size()), 1, type)
    {
        int x = 0;
        for (double v : values)
            image.set(x++, 0, Px {{v, 0, 0}});
    }
};

TEST(PasteMerge, Grey16OntoGrey16AtFiftyPercentKeepsSixteenBits)
{
    OneRow source(IMC_GRAY16, {0x1234, 0xFFFF, 0x0001, 0x8001});
    OneRow target(IMC_GRAY16, {0xABCD, 0x0000, 0x0002, 0x8000});
    ASSERT_EQ(MergePasteImage(target.image.handle(), source.image.handle(), RECT {0, 0, 3, 0},
                  options(1, 50, PST_APPLY_ALL), nullptr),
        PASTE_MERGE_OK);
    // The first pixel is 48641 / 2 = 24320, or 0x5F00. A detour through 8 bits would give 0x5E5E
    // instead. In the last pixel the sum is 65537, which no longer fits 16 bits, so a sum kept in
    // a 16-bit word would fail.
    const double expected[] = {(0x1234 + 0xABCD) / 2, 0xFFFF / 2, 1, 0x8000};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(target.image.get(x, 0).c[0], expected[x]) << x;
}

TEST(PasteMerge, Grey16OntoGrey8IsReducedToEightBitsFirst)
{
    OneRow source(IMC_GRAY16, {0x1234, 0xFFFF, 0x00FF});
    OneRow target(IMC_GRAY, {0xAB, 0x00, 0x02});
    ASSERT_EQ(MergePasteImage(target.image.handle(), source.image.handle(), RECT {0, 0, 2, 0},
                  options(1, 50, PST_APPLY_ALL), nullptr),
        PASTE_MERGE_OK);
    // The high bytes 0x12, 0xFF and 0x00 meet the target's bytes.
    EXPECT_EQ(target.image.get(0, 0).c[0], (0x12 + 0xAB) / 2);
    EXPECT_EQ(target.image.get(1, 0).c[0], 0xFF / 2);
    EXPECT_EQ(target.image.get(2, 0).c[0], 1);
}

TEST(PasteMerge, LighterAtFullPercentKeepsDarkerTargetPixelsAndCopiesTheSourceElsewhere)
{
    for (int type : {IMC_GRAY, IMC_GRAY16}) {
        // The factor 257 repeats a byte in both halves of a 16-bit word: 100 becomes 25700, or
        // 0x6464. The same levels and the same expectations then serve both depths.
        const double k = type == IMC_GRAY ? 1 : 257;
        OneRow source(type, {100 * k, 100 * k, 100 * k, 0, 255 * k});
        OneRow target(type, {50 * k, 100 * k, 200 * k, 0, 254 * k});
        ASSERT_EQ(MergePasteImage(target.image.handle(), source.image.handle(), RECT {0, 0, 4, 0},
                      options(1, 100, PST_APPLY_LIGHTER), nullptr),
            PASTE_MERGE_OK);
        // At 100 percent the lighter mode amounts to the smaller of the two values: 50 is darker
        // than 100 and stays, 200 is lighter and is replaced by 100. The last pair, 254 against
        // 255, checks that one level is enough to decide.
        const double expected[] = {50 * k, 100 * k, 100 * k, 0, 254 * k};
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(target.image.get(x, 0).c[0], expected[x]) << "type " << type << " x " << x;
    }
}

TEST(PasteMerge, DarkerAtFullPercentKeepsLighterTargetPixels)
{
    OneRow source(IMC_GRAY, {100, 100, 100});
    OneRow target(IMC_GRAY, {50, 100, 200});
    ASSERT_EQ(MergePasteImage(target.image.handle(), source.image.handle(), RECT {0, 0, 2, 0},
                  options(1, 100, PST_APPLY_DARKER), nullptr),
        PASTE_MERGE_OK);
    // The mirror image of the lighter mode: at 100 percent the larger value remains, so 50 becomes
    // 100 and 200 stays.
    EXPECT_EQ(target.image.get(0, 0).c[0], 100);
    EXPECT_EQ(target.image.get(1, 0).c[0], 100);
    EXPECT_EQ(target.image.get(2, 0).c[0], 200);
}

TEST(PasteMerge, GreyOntoColourBlendsIntoEachChannel)
{
    TestImage source(2, 1, IMC_GRAY);
    TestImage target(2, 1, IMC_RGB);
    source.set(0, 0, Px {{200, 0, 0}});
    source.set(1, 0, Px {{10, 0, 0}});
    target.set(0, 0, Px {{0, 100, 255}});
    target.set(1, 0, Px {{30, 60, 90}});
    ASSERT_EQ(
        MergePasteImage(target.handle(), source.handle(), RECT {0, 0, 1, 0}, options(1, 25, PST_APPLY_ALL), nullptr),
        PASTE_MERGE_OK);
    const Px a = target.get(0, 0), b = target.get(1, 0);
    // The channels are 50, 125 and 241, the last cut from 241.25. The second pixel gives 25, 47
    // (from 47.5) and 70, so rounding to nearest would be caught there.
    EXPECT_EQ(a.c[0], (25 * 200 + 75 * 0) / 100);
    EXPECT_EQ(a.c[1], (25 * 200 + 75 * 100) / 100);
    EXPECT_EQ(a.c[2], (25 * 200 + 75 * 255) / 100);
    EXPECT_EQ(b.c[0], (25 * 10 + 75 * 30) / 100);
    EXPECT_EQ(b.c[1], (25 * 10 + 75 * 60) / 100);
    EXPECT_EQ(b.c[2], (25 * 10 + 75 * 90) / 100);
}

TEST(PasteMerge, BilevelPasteAtThirteenChangesBitsFiveToSevenOfTheSecondByteOnly)
{
    TestImage target(32, 1, IMC_BILEVEL);
    TestImage source(8, 1, IMC_BILEVEL);
    // Every third pixel is set, so the second byte starts as 0x49. With pixels 13 to 15 set by the
    // paste it becomes 0x4F; a paste that wrote the whole byte would lose pixel 10 or 11's clear
    // state.
    for (int x = 0; x < 32; ++x)
        target.set(x, 0, Px {{double((x % 3) == 0), 0, 0}});
    for (int x = 0; x < 8; ++x)
        source.set(x, 0, Px {{1, 0, 0}});
    const std::vector<uint8_t> before = target.bytes();
    ASSERT_EQ(
        MergePasteImage(target.handle(), source.handle(), RECT {13, 0, 20, 0}, options(0, 100, PST_APPLY_ALL), nullptr),
        PASTE_MERGE_OK);
    const std::vector<uint8_t> after = target.bytes();
    EXPECT_EQ(after[0], before[0]);
    // Bits 0-4 of the second byte are pixels 8-12; bits 5-7 pixels 13-15.
    EXPECT_EQ(after[1] & 0xF8, before[1] & 0xF8);
    EXPECT_EQ(after[1] & 0x07, 0x07);
    // Pixels 16-20 set, 21-23 as before.
    EXPECT_EQ(after[2] & 0xF8, 0xF8);
    EXPECT_EQ(after[2] & 0x07, before[2] & 0x07);
    EXPECT_EQ(after[3], before[3]);
}

TEST(PasteMerge, FloatOntoFloatBlendsInFloatingPointBeyondTheRange)
{
    TestImage source(3, 1, IMC_FLOAT);
    TestImage target(3, 1, IMC_FLOAT);
    const double range[2] = {0.0, 1.0};
    CorImgControl(source.handle(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range));
    CorImgControl(target.handle(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range));
    // Values far outside the range 0 to 1 must not be clamped or brought to bytes: 1000.5 over 2
    // at 30 percent gives 301.55, and -3.25 over 7.75 gives 4.45. The tiny pair would vanish in an
    // 8-bit detour.
    const double s[] = {1000.5, -3.25, 0.001};
    const double t[] = {2.0, 7.75, 0.002};
    for (int x = 0; x < 3; ++x) {
        source.set(x, 0, Px {{s[x], 0, 0}});
        target.set(x, 0, Px {{t[x], 0, 0}});
    }
    ASSERT_EQ(
        MergePasteImage(target.handle(), source.handle(), RECT {0, 0, 2, 0}, options(1, 30, PST_APPLY_ALL), nullptr),
        PASTE_MERGE_OK);
    for (int x = 0; x < 3; ++x)
        EXPECT_FLOAT_EQ(float(target.get(x, 0).c[0]), float((30 * float(s[x]) + 70 * float(t[x])) / 100.0)) << x;
}

TEST(PasteMerge, PaletteTargetMapsToTheNearestEntries)
{
    Reference ref;
    preparePalettes(ref);
    TestImage source(2, 1, IMC_RGB);
    TestImage target(2, 1, IMC_PALETTE);
    setUpImage(target, ref, true);
    source.set(0, 0, Px {{250, 10, 120}});
    source.set(1, 0, Px {{20, 140, 30}});
    target.set(0, 0, Px {{0, 0, 0}});
    target.set(1, 0, Px {{255, 0, 0}});
    ASSERT_EQ(
        MergePasteImage(target.handle(), source.handle(), RECT {0, 0, 1, 0}, options(0, 100, PST_APPLY_ALL), nullptr),
        PASTE_MERGE_OK);
    // By the 3-3-2 palette the nearest entry to (250, 10, 120) is 225, colour (255, 0, 85), and to
    // (20, 140, 30) it is 48, colour (36, 145, 0).
    EXPECT_EQ(target.get(0, 0).c[0], ref.nearest(250, 10, 120));
    EXPECT_EQ(target.get(1, 0).c[0], ref.nearest(20, 140, 30));
    // At 50 % the entry's colour and the source are blended first.
    target.set(0, 0, Px {{255, 0, 0}}); // white
    ASSERT_EQ(
        MergePasteImage(target.handle(), source.handle(), RECT {0, 0, 0, 0}, options(1, 50, PST_APPLY_ALL), nullptr),
        PASTE_MERGE_OK);
    // The mix with white is (252, 132, 187), whose nearest entry is 242. Blending the indices
    // instead of the colours would lead to an unrelated entry.
    EXPECT_EQ(target.get(0, 0).c[0], ref.nearest((250 + 255) / 2, (10 + 255) / 2, (120 + 255) / 2));
}

TEST(PasteMerge, RectanglePartlyOutsideMergesTheInsideWithTheSourceShifted)
{
    TestImage source(4, 4, IMC_GRAY);
    TestImage target(6, 6, IMC_GRAY);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.set(x, y, Px {{double(10 * y + x + 1), 0, 0}});
    ASSERT_EQ(
        MergePasteImage(target.handle(), source.handle(), RECT {-2, -1, 1, 2}, options(0, 100, PST_APPLY_ALL), nullptr),
        PASTE_MERGE_OK);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // The rectangle starts two columns left of the target and one row above it, so target
            // (0, 0) receives source (2, 1), whose value is 10 + 2 + 1 = 13. Pixels outside the
            // paste are expected at 0, as the new image holds them.
            const bool inside = x <= 1 && y <= 2;
            const double expected = inside ? 10 * (y + 1) + (x + 2) + 1 : 0;
            EXPECT_EQ(target.get(x, y).c[0], expected) << x << "," << y;
        }
}

// Large enough for many row bands, with the pool's helpers always woken:
// every row is merged once, whichever thread takes its band.
TEST(PasteMerge, BandsOnSeveralThreadsMergeEveryRowOnce)
{
    constexpr int kW = 700, kH = 600;
    TestImage source(kW, kH, IMC_GRAY16);
    TestImage target(kW, kH, IMC_GRAY16);
    // The unsigned factor makes the product wrap at 32 bits, and the upper 16 bits become the
    // sample. Neighbouring rows differ strongly, so a row merged from the wrong place does not
    // pass by chance.
    auto value = [](int x, int y, int seed) { return uint16_t((x * 131 + y * 977 + seed * 7919) * 2654435761u >> 16); };
    {
        CORAREA s = CorImgOpenArea(source.handle(), COR_ACCESS_READWRITE, nullptr);
        CORAREA t = CorImgOpenArea(target.handle(), COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                static_cast<uint16_t*>(CorImgGetRowPtr(s, y))[x] = value(x, y, 1);
                static_cast<uint16_t*>(CorImgGetRowPtr(t, y))[x] = value(x, y, 2);
            }
        CorImgCloseArea(t);
        CorImgCloseArea(s);
    }
    vtimg::setPoolThreads(4);
    vtimg::setPoolAlwaysShares(true);
    // Blending is not repeatable, which is what exposes a row merged twice: 50000 over 10000 at 30
    // percent gives 22000, and a second pass would give 30400.
    const int result = MergePasteImage(
        target.handle(), source.handle(), RECT {0, 0, kW - 1, kH - 1}, options(1, 30, PST_APPLY_DARKER), nullptr);
    // The pool settings are put back before the ASSERT, because a failing ASSERT leaves the test
    // at once and would hand the changed pool to the tests after it.
    vtimg::setPoolAlwaysShares(false);
    vtimg::setPoolThreads(0);
    ASSERT_EQ(result, PASTE_MERGE_OK);
    CORAREA t = CorImgOpenArea(target.handle(), COR_ACCESS_READ, nullptr);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t a = value(x, y, 1), b = value(x, y, 2);
            const uint32_t expected = a < b ? b : (30 * a + 70 * b) / 100;
            // Counts the wrong samples and reports once, rather than raising up to 420000 single
            // failures.
            wrong += static_cast<const uint16_t*>(CorImgGetRowPtr(t, y))[x] != expected;
        }
    CorImgCloseArea(t);
    EXPECT_EQ(wrong, 0);
}

TEST(PasteMerge, BadArgumentsAreRefusedWithTheTargetUnchanged)
{
    TestImage source(2, 2, IMC_GRAY);
    TestImage target(4, 4, IMC_GRAY);
    fillPattern(source, 2, 2, 1);
    fillPattern(target, 4, 4, 2);
    const std::vector<uint8_t> before = target.bytes();
    // A negative handle is a bad argument, while 9999 looks like a handle but has no image behind
    // it and gets a result of its own. The percentage is refused just past both ends, at -1 and
    // 101. The rectangle starting at column 4 lies right behind the target's last column, 3.
    struct Bad {
        int target, source;
        RECT place;
        PasteOptions options;
        int result;
    } bad[] = {
        {-1, source.handle(), {0, 0, 1, 1}, options(1, 50, 0), PASTE_MERGE_BAD_ARGUMENT},
        {target.handle(), -1, {0, 0, 1, 1}, options(1, 50, 0), PASTE_MERGE_BAD_ARGUMENT},
        {target.handle(), 9999, {0, 0, 1, 1}, options(1, 50, 0), PASTE_MERGE_NO_SOURCE},
        {target.handle(), source.handle(), {0, 0, 1, 1}, options(1, 101, 0), PASTE_MERGE_BAD_ARGUMENT},
        {target.handle(), source.handle(), {0, 0, 1, 1}, options(1, -1, 0), PASTE_MERGE_BAD_ARGUMENT},
        {target.handle(), source.handle(), {0, 0, 1, 1}, options(1, 50, 3), PASTE_MERGE_BAD_ARGUMENT},
        {target.handle(), source.handle(), {4, 0, 5, 1}, options(1, 50, 0), PASTE_MERGE_OUTSIDE},
        {target.handle(), source.handle(), {-2, -2, -1, -1}, options(1, 50, 0), PASTE_MERGE_OUTSIDE},
    };
    for (const Bad& b : bad) {
        EXPECT_EQ(MergePasteImage(b.target, b.source, b.place, b.options, nullptr), b.result)
            << b.place.left << "," << b.place.top << " percent " << b.options.sourcePercent;
        // Checked after each case, so that a call which reports an error but has already written
        // is found at the case that did it.
        EXPECT_EQ(target.bytes(), before);
    }
}

// ---- A window's merge: undo, cancel, failure ------------------------------------

class PasteMergeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are shared by the whole program. They are copied before anything is
        // changed, since TearDown() writes the copy back whether or not the test succeeded.
        saved = programSettings();
        programSettings().prfUndoBuffers = 4;
        record = AllocImageWindowRecord();
        ASSERT_NE(record, nullptr);
        record->opening = 0;
    }
    void TearDown() override
    {
        if (record) {
            FreeAllUndo(record);
            // The test's TestImage owned the image and has freed it by the time TearDown() runs,
            // as the test body's locals are gone by then. The record has to let go of the stale
            // handle before it is freed itself.
            record->image = -1;
            FreeImageWindowRecord(record);
        }
        programSettings() = saved;
    }
    // A slot counts as used when its kind is not negative.
    int usedSlots() const
    {
        int n = 0;
        for (const UndoSlot& s : record->undoSlots)
            n += s.kind >= 0;
        return n;
    }
    LONG modified() const
    {
        LONG m = 0;
        CorImgControl(record->image, COR_CTL_MODIFIED, 0, 0, &m);
        return m;
    }

    ImageWindowRecord* record = nullptr;
    ProgramSettings saved;
};

TEST_F(PasteMergeWindow, MergeTakesAnUndoStepThatRestoresTheTarget)
{
    TestImage source(3, 3, IMC_RGB);
    TestImage target(8, 8, IMC_RGB);
    fillPattern(source, 3, 3, 1);
    fillPattern(target, 8, 8, 2);
    record->image = target.handle();
    const std::vector<uint8_t> before = target.bytes();
    ASSERT_EQ(ApplyPaste(record, source.handle(), RECT {2, 2, 4, 4}, options(1, 50, PST_APPLY_ALL), "Paste", nullptr),
        PASTE_MERGE_OK);
    EXPECT_NE(target.bytes(), before);
    EXPECT_EQ(usedSlots(), 1);
    EXPECT_STREQ(record->undoSlots[0].menuText, "Paste");
    EXPECT_EQ(modified(), 1);
    // Undo has to restore the target byte for byte, which is why the whole image is compared and
    // not just the pasted rectangle.
    ASSERT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record), 1);
    EXPECT_EQ(target.bytes(), before);
}

// Cancels at the third row.
int WINAPI cancelAtThirdRow(int code, LPARAM a, LPARAM, LPARAM)
{
    // Steps count rows from 0, so a >= 2 is met at the third row. By then two rows have passed,
    // and the test can see whether they were taken back. A result other than 0 asks the merge to
    // stop.
    return code == PROGRESS_STEP && a >= 2 ? 1 : 0;
}

// Global because the callback receives no pointer to the test. It has to be cleared before each
// use, or codes from an earlier run stay in front.
std::vector<int> g_progressCodes;
int WINAPI noteProgress(int code, LPARAM, LPARAM, LPARAM)
{
    g_progressCodes.push_back(code);
    return 0;
}

TEST_F(PasteMergeWindow, CancelledPaletteMergeLeavesTheTargetAsItWas)
{
    Reference ref;
    preparePalettes(ref);
    TestImage source(6, 6, IMC_RGB);
    TestImage target(8, 8, IMC_PALETTE);
    setUpImage(target, ref, true);
    fillPattern(source, 6, 6, 1);
    fillPattern(target, 8, 8, 2);
    record->image = target.handle();
    const std::vector<uint8_t> before = target.bytes();
    // The two option sets take the two ways onto a palette target: blending in RGB and direct
    // mapping to the nearest entry. Both must leave the pixels, the undo slots and the modified
    // mark untouched when cancelled, and the same record is then used again for a merge that
    // succeeds.
    for (const PasteOptions& o : {options(1, 50, PST_APPLY_ALL), options(0, 100, PST_APPLY_ALL)}) {
        EXPECT_EQ(ApplyPaste(record, source.handle(), RECT {1, 1, 6, 6}, o, "Paste", cancelAtThirdRow),
            PASTE_MERGE_CANCELLED);
        EXPECT_EQ(target.bytes(), before);
        EXPECT_EQ(usedSlots(), 0);
        EXPECT_EQ(modified(), 0);
    }
    g_progressCodes.clear();
    EXPECT_EQ(
        ApplyPaste(record, source.handle(), RECT {1, 1, 6, 6}, options(1, 50, PST_APPLY_ALL), "Paste", noteProgress),
        PASTE_MERGE_OK);
    // Six pasted rows give exactly six steps between the opening codes and the end. The count
    // follows the rectangle's height, not the target's eight rows.
    std::vector<int> expected {PROGRESS_BEGIN, PROGRESS_RANGE};
    expected.insert(expected.end(), 6, PROGRESS_STEP);
    expected.push_back(PROGRESS_END);
    EXPECT_EQ(g_progressCodes, expected);
    EXPECT_NE(target.bytes(), before);
    EXPECT_EQ(usedSlots(), 1);
}

TEST_F(PasteMergeWindow, FailedMergeLeavesNoUndoStepAndNoMark)
{
    TestImage source(3, 3, IMC_GRAY);
    TestImage target(8, 8, IMC_GRAY);
    record->image = target.handle();
    // Three failures of different kinds: a rectangle outside the target, a source handle that is
    // no handle, and no record at all. The checks below cover them together, so a step left behind
    // by any of them shows.
    EXPECT_EQ(ApplyPaste(record, source.handle(), RECT {20, 20, 22, 22}, options(1, 50, 0), "Paste", nullptr),
        PASTE_MERGE_OUTSIDE);
    EXPECT_EQ(ApplyPaste(record, -1, RECT {0, 0, 2, 2}, options(1, 50, 0), "Paste", nullptr), PASTE_MERGE_BAD_ARGUMENT);
    EXPECT_EQ(ApplyPaste(nullptr, source.handle(), RECT {0, 0, 2, 2}, options(1, 50, 0), "Paste", nullptr),
        PASTE_MERGE_BAD_ARGUMENT);
    EXPECT_EQ(usedSlots(), 0);
    EXPECT_EQ(modified(), 0);
}

// ---- Blended preview --------------------------------------------------------------

LRESULT CALLBACK previewViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Reports the background as erased without painting it, so that no erase covers the pixels a
    // test is about to read back with GetPixel.
    if (msg == WM_ERASEBKGND)
        return 1;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class PasteMergePreview : public PasteMergeWindow {
protected:
    void SetUp() override
    {
        PasteMergeWindow::SetUp();
        // A window class stays registered for the life of the process, and registering the same
        // name again would fail. The flag is static because the fixture is built anew for each
        // test.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc {};
            wc.lpfnWndProc = previewViewProc;
            wc.lpszClassName = "PasteMergePreviewView";
            ASSERT_NE(RegisterClass(&wc), 0);
            registered = true;
        }
        // A popup without a frame has a client area as large as the window, so the 120 by 120
        // pixels are all usable. It has to be visible, since drawing to a hidden window's DC is
        // clipped away and GetPixel would find nothing.
        view = CreateWindowEx(
            0, "PasteMergePreviewView", "", WS_POPUP | WS_VISIBLE, 0, 0, 120, 120, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        record->view = view;
        dc = GetDC(view);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of use: the rendering first, while DC and window still
        // exist, then the DC, then the window. The record forgets the view before the base class
        // frees the record.
        ReleasePasteRendering(rendering);
        ReleaseDC(view, dc);
        record->view = nullptr;
        DestroyWindow(view);
        PasteMergeWindow::TearDown();
    }
    HWND view = nullptr;
    HDC dc = nullptr;
    PasteRendering rendering;
};

// The source's pixel (x, y) placed on the target at (2, 1), blended at 40 %
// with lighter pixels only, drawn at (10, 10) of the window at each zoom:
// every screen pixel shows the blend of the image pixel under it.
TEST_F(PasteMergePreview, EveryScreenPixelShowsTheBlendOfTheImagePixelUnderIt)
{
    Reference ref;
    TestImage source(4, 4, IMC_RGB);
    TestImage target(8, 6, IMC_RGB);
    fillPattern(source, 4, 4, 1);
    fillPattern(target, 8, 6, 2);
    record->image = target.handle();
    const PasteOptions o = options(1, 40, PST_APPLY_LIGHTER);
    const RECT sourcePart {0, 0, 3, 3};
    const RECT targetPart {2, 1, 5, 4};
    // Positive zooms enlarge and negative ones reduce. At 3 the four pixels fill 12 screen pixels
    // and screen column 7 shows image column 2; at -2 they fill two, and screen column 1 also
    // shows image column 2.
    for (int zoom : {1, 3, -2}) {
        record->zoom = zoom;
        ASSERT_EQ(PreparePasteRendering(rendering, record, dc, source.handle(), o), 0);
        const int side = zoom > 0 ? 4 * zoom : 4 / -zoom;
        RECT clear {0, 0, 120, 120};
        // Cleared for each zoom, so that pixels from the previous drawing cannot pass for new ones
        // and the check beyond the part has a known colour.
        FillRect(dc, &clear, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The window rectangle excludes its right and bottom edge, unlike the two image rectangles
        // above, which name their last pixel. Four pixels are 0 to 3 in the image but 10 to 14 on
        // screen at zoom 1.
        const RECT windowPart {10, 10, 10 + side, 10 + side};
        ASSERT_EQ(
            DrawBlendedPreview(rendering, record, source.handle(), o, targetPart, windowPart, sourcePart, false), 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int sx = zoom > 0 ? x / zoom : x * -zoom;
                const int sy = zoom > 0 ? y / zoom : y * -zoom;
                const Px expected
                    = ref.merged(IMC_RGB, IMC_RGB, pattern(IMC_RGB, sx, sy, 1), pattern(IMC_RGB, 2 + sx, 1 + sy, 2), o);
                const COLORREF c = GetPixel(dc, 10 + x, 10 + y);
                ASSERT_EQ((std::array<int, 3> {GetRValue(c), GetGValue(c), GetBValue(c)}),
                    (std::array<int, 3> {int(expected.c[0]), int(expected.c[1]), int(expected.c[2])}))
                    << "zoom " << zoom << " screen " << x << "," << y;
            }
        // Nothing beyond the part.
        EXPECT_EQ(GetPixel(dc, 10 + side, 10), RGB(0, 0, 0)) << zoom;
        EXPECT_EQ(GetPixel(dc, 10, 10 + side), RGB(0, 0, 0)) << zoom;
    }
}

// 16-bit grey blended in 16 bits and shown through the target's display
// table (a display range in force), each image pixel as 2 x 2.
TEST_F(PasteMergePreview, DeepGreyIsBlendedInItsOwnDepthAndShownThroughTheTargetsTable)
{
    TestImage source(3, 2, IMC_GRAY16);
    TestImage target(5, 4, IMC_GRAY16);
    fillPattern(source, 3, 2, 1);
    fillPattern(target, 5, 4, 2);
    // The range makes the table differ from a plain cut to the high byte, so a preview that
    // skipped the target's table would show other greys.
    COR_DISPLAY_RANGE range {0x2000, 0xC000, 0, 0, 0, 255};
    ASSERT_EQ(CorImgControl(target.handle(), COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range), 0);
    std::vector<uint8_t> table(DISPLAY_TABLE_BLOCK);
    ASSERT_EQ(CorImgControl(target.handle(), COR_CTL_DISPLAY_TABLE, 0, 0, table.data()), 0);
    record->image = target.handle();
    record->zoom = 2;
    const PasteOptions o = options(1, 30, PST_APPLY_ALL);
    ASSERT_EQ(PreparePasteRendering(rendering, record, dc, source.handle(), o), 0);
    ASSERT_EQ(DrawBlendedPreview(rendering, record, source.handle(), o, RECT {1, 1, 3, 2}, RECT {20, 30, 26, 34},
                  RECT {0, 0, 2, 1}, false),
        0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint32_t s = uint32_t(pattern(IMC_GRAY16, x / 2, y / 2, 1).c[0]);
            const uint32_t t = uint32_t(pattern(IMC_GRAY16, 1 + x / 2, 1 + y / 2, 2).c[0]);
            // The blend comes first and the table second, with the full 16-bit value as the index.
            // At the first screen pixel the source is 18945 and the target 6962, which gives entry
            // 10556. Looking up both values first and blending the two bytes could give another
            // grey.
            const int shown = table[(30 * s + 70 * t) / 100];
            EXPECT_EQ(GetPixel(dc, 20 + x, 30 + y), RGB(shown, shown, shown)) << x << "," << y;
        }
}

// A paste taller than one band of blended rows: drawn whole, or stopped
// after the first band when a drag with the left button down waits in the
// queue and no release does.
TEST_F(PasteMergePreview, ANewerDragStopsTheInterruptibleDrawingAfterABand)
{
    constexpr int kW = 3000, kH = 500;
    SetWindowPos(view, nullptr, 0, 0, kW, kH, SWP_NOZORDER | SWP_NOMOVE);
    // The DC is fetched again once the window has its new size. It goes into the fixture's member,
    // so TearDown() releases the one now held.
    ReleaseDC(view, dc);
    dc = GetDC(view);
    TestImage source(kW, kH, IMC_GRAY);
    TestImage target(kW, kH, IMC_GRAY);
    auto fillRows = [](TestImage& image, int seed) {
        CORAREA a = CorImgOpenArea(image.handle(), COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                static_cast<uint8_t*>(CorImgGetRowPtr(a, y))[x] = uint8_t((x * 7 + y * 13 + seed * 101) & 255);
        CorImgCloseArea(a);
    };
    fillRows(source, 1);
    fillRows(target, 2);
    record->image = target.handle();
    record->zoom = 1;
    const PasteOptions o = options(1, 50, PST_APPLY_ALL);
    const RECT part {0, 0, kW - 1, kH - 1};
    const RECT window {0, 0, kW, kH};
    auto shown = [&](int x, int y) {
        // The same formulas as fillRows() with seeds 1 and 2, hence 101 and 202. At (3, 0) the
        // levels are 122 and 223, and the screen shows 345 / 2 = 172.
        const int s = (x * 7 + y * 13 + 101) & 255, t = (x * 7 + y * 13 + 202) & 255;
        const int g = (s + t) / 2;
        return RGB(g, g, g);
    };
    auto clear = [&] {
        RECT all {0, 0, kW, kH};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    };
    ASSERT_EQ(PreparePasteRendering(rendering, record, dc, source.handle(), o), 0);

    clear();
    // Interruptible, but with no drag waiting, so it must run to the end and return 0. The sampled
    // rows include the first and last two, where a band border or a short last band would show.
    ASSERT_EQ(DrawBlendedPreview(rendering, record, source.handle(), o, part, window, part, true), 0);
    for (int y : {0, 1, kH / 2, kH - 2, kH - 1})
        for (int x : {0, 1, 17, kW / 2, kW - 1})
            EXPECT_EQ(GetPixel(dc, x, y), shown(x, y)) << x << "," << y;

    clear();
    // The test itself takes this message off the queue only at its end, so the later calls are
    // made with the same drag posted.
    PostMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
    // The result 1 reports the early stop. The top row is drawn and the bottom row still shows the
    // black from clear(), which proves that at least one band appeared before the drawing gave
    // way.
    EXPECT_EQ(DrawBlendedPreview(rendering, record, source.handle(), o, part, window, part, true), 1);
    EXPECT_EQ(GetPixel(dc, 3, 0), shown(3, 0));
    EXPECT_EQ(GetPixel(dc, 3, kH - 1), RGB(0, 0, 0));
    // Not interruptible, or with the release queued too: drawn whole.
    EXPECT_EQ(DrawBlendedPreview(rendering, record, source.handle(), o, part, window, part, false), 0);
    EXPECT_EQ(GetPixel(dc, 3, kH - 1), shown(3, kH - 1));
    clear();
    // With the button's release waiting behind the drag, no further drag position will replace
    // this picture, so it has to be finished even though the call may be interrupted.
    PostMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(DrawBlendedPreview(rendering, record, source.handle(), o, part, window, part, true), 0);
    EXPECT_EQ(GetPixel(dc, 3, kH - 1), shown(3, kH - 1));
    MSG msg;
    // The loops take the posted mouse messages off the queue again, each filtered to one message
    // so that nothing else is removed.
    while (PeekMessage(&msg, view, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) { }
    while (PeekMessage(&msg, view, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) { }
}

TEST_F(PasteMergePreview, NothingIsDrawnForAnEmptySourcePartOrWithoutBlendPreview)
{
    TestImage source(4, 4, IMC_GRAY);
    TestImage target(8, 6, IMC_GRAY);
    record->image = target.handle();
    record->zoom = 1;
    PasteOptions o = options(1, 50, PST_APPLY_ALL);
    ASSERT_EQ(PreparePasteRendering(rendering, record, dc, source.handle(), o), 0);
    // Image parts include their last pixel, so right = -1 with left = 0 means a width of 0. Such a
    // part reports -1 rather than a successful drawing of nothing.
    EXPECT_EQ(DrawBlendedPreview(rendering, record, source.handle(), o, RECT {0, 0, -1, -1}, RECT {0, 0, 0, 0},
                  RECT {0, 0, -1, -1}, false),
        -1);
    o.blendPreview = 0;
    // Preparing succeeds with the preview switched off; it is the drawing that answers -1. A
    // source handle of -1, in contrast, already fails in the preparation.
    ASSERT_EQ(PreparePasteRendering(rendering, record, dc, source.handle(), o), 0);
    EXPECT_EQ(DrawBlendedPreview(rendering, record, source.handle(), o, RECT {0, 0, 3, 3}, RECT {0, 0, 4, 4},
                  RECT {0, 0, 3, 3}, false),
        -1);
    EXPECT_EQ(PreparePasteRendering(rendering, record, dc, -1, o), -1);
}

// ---- Rows -------------------------------------------------------------------------

TEST(PasteMergeRows, BlendAndFilterOnWorkRowsOfEveryForm)
{
    // 8-bit, 24-bit, 16-bit and grey into colour at 40 %.
    const uint8_t s8[] = {200, 10}, t8[] = {100, 20};
    uint8_t o8[2];
    // The order matters: BlendWorkRows() fills the output for every pixel, then ApplyTypeFilter()
    // puts the target's pixel back where the mode keeps it. Here the blend gives 140 and 16, and
    // the filter turns the 140 back into 100.
    BlendWorkRows(s8, t8, o8, 2, IMC_GRAY, IMC_GRAY, 40);
    EXPECT_EQ(o8[0], (40 * 200 + 60 * 100) / 100);
    EXPECT_EQ(o8[1], (40 * 10 + 60 * 20) / 100);
    ApplyTypeFilter(s8, t8, o8, 2, IMC_GRAY, IMC_GRAY, PST_APPLY_LIGHTER);
    EXPECT_EQ(o8[0], 100); // the target is darker: kept
    EXPECT_EQ(o8[1], (40 * 10 + 60 * 20) / 100);

    const uint16_t s16[] = {60000, 3}, t16[] = {1000, 65535};
    uint16_t o16[2];
    BlendWorkRows(reinterpret_cast<const uint8_t*>(s16), reinterpret_cast<const uint8_t*>(t16),
        reinterpret_cast<uint8_t*>(o16), 2, IMC_GRAY16, IMC_GRAY16, 40);
    // The results are 24600 and 39322. The products run to several million, so they need 32 bits
    // although the samples have 16.
    EXPECT_EQ(o16[0], (40 * 60000 + 60 * 1000) / 100);
    EXPECT_EQ(o16[1], (40 * 3 + 60 * 65535) / 100);
    ApplyTypeFilter(reinterpret_cast<const uint8_t*>(s16), reinterpret_cast<const uint8_t*>(t16),
        reinterpret_cast<uint8_t*>(o16), 2, IMC_GRAY16, IMC_GRAY16, PST_APPLY_DARKER);
    EXPECT_EQ(o16[0], (40 * 60000 + 60 * 1000) / 100);
    EXPECT_EQ(o16[1], 65535); // the source is darker: the target is kept

    // Grey source against the channel mean of the target.
    const uint8_t grey[] = {90}, rgb[] = {60, 90, 121}; // mean (271 / 3) = 90
    uint8_t out[3];
    BlendWorkRows(grey, rgb, out, 1, IMC_GRAY, IMC_RGB, 100);
    EXPECT_EQ(out[0], 90);
    ApplyTypeFilter(grey, rgb, out, 1, IMC_GRAY, IMC_RGB, PST_APPLY_LIGHTER);
    EXPECT_EQ(out[0], 90); // 90 is not below 90: blended
    const uint8_t lighter[] = {91};
    BlendWorkRows(lighter, rgb, out, 1, IMC_GRAY, IMC_RGB, 100);
    ApplyTypeFilter(lighter, rgb, out, 1, IMC_GRAY, IMC_RGB, PST_APPLY_LIGHTER);
    // One level more in the source tips the comparison: the mean 90 is below 91, so the target is
    // kept in all its channels, even in the third, which at 121 is lighter than the source.
    EXPECT_EQ(out[0], 60);
    EXPECT_EQ(out[2], 121);
}

TEST(PasteMergeRows, BlendOfEveryBytePairAtEveryPercentIsTheTruncatedQuotient)
{
    std::vector<uint8_t> s(65536), t(65536), out(65536);
    // The index holds both samples, the source in its high byte and the target in its low byte, so
    // one row of 65536 pixels contains each possible pair once.
    for (int i = 0; i < 65536; ++i) {
        s[i] = uint8_t(i >> 8);
        t[i] = uint8_t(i & 255);
    }
    // A division by 100 done through a multiplication and a shift can be off by one for a few
    // sums, so no sampling is used: 101 percentages times 65536 pairs are compared. Half of 1 and
    // 0 must give 0, not 1.
    for (int p = 0; p <= 100; ++p) {
        BlendWorkRows(s.data(), t.data(), out.data(), 65536, IMC_GRAY, IMC_GRAY, p);
        for (int i = 0; i < 65536; ++i)
            if (out[i] != (p * s[i] + (100 - p) * t[i]) / 100) {
                ADD_FAILURE() << p << "% of " << int(s[i]) << " and " << int(t[i]) << " gave " << int(out[i]);
                return;
            }
    }
}

// Rows of every pixel form over widths around the kernels' blocks, with
// extreme samples among pseudo-random ones, against the formulas.
TEST(PasteMergeRows, BlendAndFilterOfEveryWidthMatchTheFormulas)
{
    struct Form {
        int source, target, sourceSamples, targetSamples, bytes; // bytes of one sample
    } forms[] = {
        {IMC_GRAY, IMC_GRAY, 1, 1, 1},
        {IMC_RGB, IMC_RGB, 3, 3, 1},
        {IMC_GRAY, IMC_RGB, 1, 3, 1},
        {IMC_GRAY16, IMC_GRAY16, 1, 1, 2},
        {IMC_GRAY12, IMC_GRAY12, 1, 1, 2},
        {IMC_RGB48, IMC_RGB48, 3, 3, 2},
    };
    // A fixed seed gives the same data on each run. The sequence carries on across forms and
    // widths, so a form or width added in the middle changes the data of those after it.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after a few steps, so they are dropped.
        return seed >> 8;
    };
    for (const Form& f : forms)
        for (int width : {1, 2, 3, 15, 16, 17, 18, 31, 32, 33, 34, 47, 48, 49, 50, 64, 67, 127, 517}) {
            const uint32_t top = f.bytes == 1 ? 255 : f.source == IMC_GRAY12 ? 4095 : 65535;
            auto fill = [&](std::vector<uint32_t>& v, size_t n) {
                v.resize(n);
                for (auto& x : v) {
                    const uint32_t r = next();
                    // About two samples in seven are forced to 0 or the largest value, where
                    // overflow and wrong signs are most likely to show. The rest are spread over
                    // the whole range of the form, up to 4095 for 12-bit grey.
                    x = r % 7 == 0 ? 0 : r % 7 == 1 ? top : r % (top + 1);
                }
            };
            std::vector<uint32_t> sv, tv;
            fill(sv, size_t(width) * f.sourceSamples);
            fill(tv, size_t(width) * f.targetSamples);
            auto pack = [&](const std::vector<uint32_t>& v) {
                std::vector<uint8_t> bytes(v.size() * f.bytes + 8);
                for (size_t i = 0; i < v.size(); ++i)
                    if (f.bytes == 1)
                        bytes[i] = uint8_t(v[i]);
                    else
                        reinterpret_cast<uint16_t*>(bytes.data())[i] = uint16_t(v[i]);
                return bytes;
            };
            const std::vector<uint8_t> s = pack(sv), t = pack(tv);
            auto sample = [&](const std::vector<uint8_t>& bytes, size_t i) -> uint32_t {
                return f.bytes == 1 ? bytes[i] : reinterpret_cast<const uint16_t*>(bytes.data())[i];
            };
            auto mean = [](const std::vector<uint32_t>& v, int samples, int x) {
                return samples == 1 ? v[size_t(x)]
                                    : (v[3 * size_t(x)] + v[3 * size_t(x) + 1] + v[3 * size_t(x) + 2]) / 3;
            };
            for (int p : {0, 1, 30, 50, 99, 100})
                for (int apply : {PST_APPLY_ALL, PST_APPLY_LIGHTER, PST_APPLY_DARKER}) {
                    // The output starts with a filler byte, so a sample that the blend did not
                    // write stands out instead of looking like the target.
                    std::vector<uint8_t> out(t.size(), 0xA5);
                    BlendWorkRows(s.data(), t.data(), out.data(), width, f.source, f.target, p);
                    ApplyTypeFilter(s.data(), t.data(), out.data(), width, f.source, f.target, apply);
                    for (int x = 0; x < width; ++x) {
                        const uint32_t a = mean(sv, f.sourceSamples, x), b = mean(tv, f.targetSamples, x);
                        // The same rule as in Reference::merged(), written with integers: means
                        // are cut downwards, and equal means leave the blend in place.
                        const bool keep = (apply == PST_APPLY_LIGHTER && b < a) || (apply == PST_APPLY_DARKER && a < b);
                        for (int c = 0; c < f.targetSamples; ++c) {
                            const size_t ti = size_t(x) * f.targetSamples + c;
                            const uint32_t sSample = sv[size_t(x) * f.sourceSamples + (f.sourceSamples == 1 ? 0 : c)];
                            const uint32_t expected = keep ? tv[ti] : (p * sSample + (100 - p) * tv[ti]) / 100;
                            if (sample(out, ti) != expected) {
                                ADD_FAILURE() << "form " << f.source << "/" << f.target << " width " << width << " "
                                              << p << "% apply " << apply << " pixel " << x << " sample " << c << ": "
                                              << sample(out, ti) << " expected " << expected;
                                return;
                            }
                        }
                    }
                }
        }
}

TEST(PasteMergeRows, BilevelRowsStartAtTheirBitOffset)
{
    const uint8_t bits[] = {0x05, 0x80}; // pixels 5, 7 and 8 set
    std::vector<uint8_t> buffer(size_t(PasteWorkRowBytes(4)));
    // Starting at pixel 5, the four pixels are 5, 6 and 7 of the first byte and the first of the
    // second, so the row gives 255, 0, 255, 255. The result is read through the returned pointer,
    // not through the buffer.
    const uint8_t* row = ToWorkRow(bits, 4, buffer.data(), 5, IMC_BILEVEL, IMC_GRAY, nullptr, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 4), (std::vector<uint8_t> {255, 0, 255, 255}));
    // Two requests that must be refused with a null pointer: 16-bit grey into 12-bit work form,
    // which no pair of types asks for, and palette indices with no palette handed over to look
    // them up in.
    EXPECT_EQ(ToWorkRow(bits, 4, buffer.data(), 0, IMC_GRAY16, IMC_GRAY12, nullptr, nullptr), nullptr);
    EXPECT_EQ(ToWorkRow(bits, 4, buffer.data(), 0, IMC_PALETTE, IMC_RGB, nullptr, nullptr), nullptr);
}

} // namespace pastemerge
} // namespace
