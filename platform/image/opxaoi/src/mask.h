// Masks of area-of-interest shapes: the covered pixels of each row as
// sorted, disjoint, non-touching runs of inclusive columns.  Clipping a mask
// to a rectangle or writing a row through it touches only these runs, so no
// per-pixel test is ever needed.
#ifndef OPXAOI_MASK_H
#define OPXAOI_MASK_H

#include "vtsys/wintypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace opxaoi {

// Shapes live in this coordinate window, the range of the 16-bit run
// columns that callers receive; anything beyond is cut off.
inline constexpr int32_t kCoordMin = -32768;
inline constexpr int32_t kCoordMax = 32767;

struct Span {
    int32_t x0;
    int32_t x1; // inclusive
    bool operator==(const Span&) const = default;
};

class Mask {
public:
    bool empty() const { return m_spans.empty(); }
    // Inclusive bounding rectangle; meaningless for an empty mask.
    RECT bounds() const { return m_bounds; }
    // Runs of image row y (empty outside the mask).
    std::span<const Span> row(int32_t y) const;
    bool contains(int32_t x, int32_t y) const;
    int64_t pixelCount() const;

    bool operator==(const Mask& other) const
    {
        return m_top == other.m_top && m_rowStart == other.m_rowStart && m_spans == other.m_spans;
    }

private:
    friend class MaskBuilder;
    int32_t m_top = 0;
    std::vector<uint32_t> m_rowStart; // rows + 1 entries into m_spans
    std::vector<Span> m_spans;
    RECT m_bounds {0, 0, -1, -1};
};

// Collects runs row by row in any order, overlapping or not, then packs
// them into a Mask.  Rows and columns outside the coordinate window are
// dropped.
class MaskBuilder {
public:
    MaskBuilder(int32_t top, int32_t bottom);
    void add(int32_t y, int32_t x0, int32_t x1);
    void addMask(const Mask& mask);
    Mask build();

private:
    int32_t m_top;
    std::vector<std::vector<Span>> m_rows;
};

Mask rectangleMask(const RECT& rect);
// Ellipse centred at (cx, cy) with half-axes a (along `angle`) and b; a
// pixel is covered when its centre lies inside or on the curve.
Mask ellipseMask(double cx, double cy, double a, double b, double angle);
// Even-odd interior of the closed polygon plus every pixel its edges pass
// through.
Mask polygonMask(std::span<const POINT> points);
Mask unionMask(const Mask& a, const Mask& b);

// The outer boundary of the mask's first piece in scan order, as the chain
// of boundary pixels walked clockwise from its top-left pixel.
std::vector<POINT> traceOutline(const Mask& mask);

} // namespace opxaoi

#endif
