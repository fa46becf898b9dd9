// Row kernels of masks and previews: one row of pixels of each type
// classified against the classes of a record, chosen once per pass by the
// pixel type and run over the covered spans of each row.
#ifndef VTSEG32_SEGROWS_H
#define VTSEG32_SEGROWS_H

#include "seg.h"

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace seg {

// The classes of a grey record that count under its previewRange (defined
// classes only, the first that holds a value wins): a class index per
// integer sample (8-, 12- and 16-bit images) and the ranges themselves for
// floating point.
struct GreyClasses {
    std::vector<int8_t> table; // class of an integer sample, -1 for none
    struct Range {
        double low, high;
        int index;
    };
    std::vector<Range> ranges; // in class order
    bool floating = false;

    int classOf(double value) const
    {
        for (const Range& r : ranges)
            if (r.low <= value && value <= r.high)
                return r.index;
        return -1;
    }
};
// Fills `c` from `prop` (its type, previewRange, currentClass and classes).
void BuildGreyClasses(const CSegProp& prop, GreyClasses& c);

// The classes of a colour record as bit sets: bit k of channel[ch][v] is
// set when the 8-bit value v lies in the range of class k in channel ch.
// A pixel matches class k when bit k of the three sets' intersection
// differs from class k's invert flag; the last matching class wins.
struct ColourClasses {
    std::array<std::array<uint16_t, 256>, 3> channel {};
    uint16_t inUse = 0;  // the classes that count under previewRange
    uint16_t invert = 0; // those with invert set

    uint16_t matches(int c0, int c1, int c2) const
    {
        return uint16_t(((channel[0][c0] & channel[1][c1] & channel[2][c2]) ^ invert) & inUse);
    }
    static int lastClass(uint16_t bits) { return bits ? 31 - __builtin_clz(unsigned(bits)) : -1; }
};
// Fills `c` from `prop` through BuildChannelTables; false when no class was prepared.
bool BuildColourClasses(const CSegProp& prop, ColourClasses& c);

// What a pass writes for selected and unselected pixels: a sample triplet
// (one sample for grey targets) or nothing (the pixel stays).
template<typename T> struct Paint {
    std::array<std::array<T, 3>, SEG_MAX_CLASSES> selected {}; // by class
    std::array<bool, SEG_MAX_CLASSES> writeSelected {};
    std::array<T, 3> unselected {};
    bool writeUnselected = false;
};

// Paint of a mode (previewMode 0..7): white and black samples, class
// colours scaled by `colourScale` (1, 16 or 256).
template<typename T>
Paint<T> PaintOfMode(const CSegProp& prop, int mode, T white, T black, unsigned colourScale, bool grey = false)
{
    Paint<T> p;
    const auto triple = [](T v) { return std::array<T, 3> {v, v, v}; };
    for (int k = 0; k < SEG_MAX_CLASSES; ++k) {
        const CSegClass& c = prop.classes[k];
        p.writeSelected[size_t(k)] = mode >= 0 && mode <= 5;
        if (mode == 0)
            p.selected[size_t(k)] = triple(white);
        else if (mode == 1 || mode == 5)
            p.selected[size_t(k)] = triple(black);
        else if (!grey)
            p.selected[size_t(k)] = {T(c.red * colourScale), T(c.green * colourScale), T(c.blue * colourScale)};
    }
    p.writeUnselected = mode == 0 || mode == 1 || mode == 2 || mode == 3 || mode == 6 || mode == 7;
    p.unselected = triple(mode == 1 || mode == 3 || mode == 7 ? white : black);
    return p;
}

// One grey row: in[first..end) classified, out[x] := white or black (a two-valued mask).
template<typename In, typename Out>
void GreyMaskRow(const GreyClasses& c, const In* in, Out* out, int first, int end, Out white, Out black)
{
    if constexpr (std::is_floating_point_v<In>) {
        for (int x = first; x < end; ++x)
            out[x] = c.classOf(double(in[x])) >= 0 ? white : black;
    } else {
        const int8_t* t = c.table.data();
        for (int x = first; x < end; ++x)
            out[x] = t[in[x]] >= 0 ? white : black;
    }
}

// A pixel of class k (-1 none) painted: the class's colour where its
// class is painted, the colour of no class where that is painted, else
// left as it is.
template<typename Out> inline void PaintPixel(const Paint<Out>& paint, int k, Out* o)
{
    const Out* colour = nullptr;
    if (k >= 0) {
        if (paint.writeSelected[size_t(k)])
            colour = paint.selected[size_t(k)].data();
    } else if (paint.writeUnselected) {
        colour = paint.unselected.data();
    }
    if (colour) {
        o[0] = colour[0];
        o[1] = colour[1];
        o[2] = colour[2];
    }
}

// One grey row painted into a 24-bit colour row by `paint`.
template<typename In>
void GreyPaintRow(const GreyClasses& c, const In* in, uint8_t* out, int first, int end, const Paint<uint8_t>& paint)
{
    for (int x = first; x < end; ++x) {
        int k;
        if constexpr (std::is_floating_point_v<In>)
            k = c.classOf(double(in[x]));
        else
            k = c.table[size_t(in[x])];
        PaintPixel(paint, k, out + size_t(x) * 3);
    }
}

// One colour row: the classes of in[first..end) (three samples a pixel,
// taken to 8 bits by `shift`), out pixels white or black.
template<typename In, typename Out>
void ColourMaskRow(const ColourClasses& c, const In* in, int shift, Out* out, int first, int end, Out white, Out black)
{
    for (int x = first; x < end; ++x) {
        const In* p = in + size_t(x) * 3;
        const Out v = c.matches(p[0] >> shift, p[1] >> shift, p[2] >> shift) ? white : black;
        Out* o = out + size_t(x) * 3;
        o[0] = v;
        o[1] = v;
        o[2] = v;
    }
}

// One colour row painted by `paint` (the last matching class's paint).
template<typename In, typename Out>
void ColourPaintRow(
    const ColourClasses& c, const In* in, int shift, Out* out, int first, int end, const Paint<Out>& paint)
{
    for (int x = first; x < end; ++x) {
        const In* p = in + size_t(x) * 3;
        const int k = ColourClasses::lastClass(c.matches(p[0] >> shift, p[1] >> shift, p[2] >> shift));
        PaintPixel(paint, k, out + size_t(x) * 3);
    }
}

} // namespace seg

#endif // VTSEG32_SEGROWS_H
