// What an operation needs to know of an area, read once per call: type,
// size, the address of its first row and the distance between rows, and the
// area-of-interest mask it carries.  Rows of a frame follow one another at
// CorImgLineBytes(image width) bytes, so row y of the area is at
// base + y * stride and no call into the core is made per row.
//
// Target vtimgarea: it sits above the image core and the area-of-interest
// library (the mask is an AOI shape), where the operation layer below both
// may not reach.
#pragma once

#include "corimg.h"
#include "opxaoi.h"
#include "vtimg/pixeltraits.h"
#include "vtimg/status.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtimg {

// The operation layer names the core's pixel types on its own.
static_assert(pixel::bilevel == IMC_BILEVEL && pixel::gray == IMC_GRAY && pixel::palette == IMC_PALETTE
    && pixel::rgb == IMC_RGB && pixel::gray12 == IMC_GRAY12 && pixel::floating == IMC_FLOAT
    && pixel::gray16 == IMC_GRAY16 && pixel::rgb36 == IMC_RGB36 && pixel::rgb48 == IMC_RGB48);

struct AreaView {
    CORAREA area = nullptr;
    CORIMG image = -1;
    int type = -1;
    int width = 0;
    int height = 0;
    int left = 0; // the area's rectangle in image pixels
    int top = 0;
    int bitOffset = 0; // bilevel: bit of the first pixel in its byte
    int access = 0;
    uint8_t* base = nullptr;
    ptrdiff_t stride = 0;
    AOISHAPE shape = nullptr; // the mask, or none: every pixel is covered

    template<typename T> T* row(int y) const { return reinterpret_cast<T*>(base + y * stride); }
    bool writable() const { return access == COR_ACCESS_READWRITE; }
};

// Fills `v` from the area; an unknown area gives COR_ERR_BAD_PARAMETER, one
// of an unknown type COR_ERR_BAD_TYPE, a zero-size one COR_ERR_BAD_SIZE.
inline Status describeArea(CORAREA area, AreaView& v)
{
    if (!area)
        return COR_ERR_BAD_PARAMETER;
    v.area = area;
    v.image = CorImgAreaImage(area);
    if (v.image < 0)
        return COR_ERR_BAD_PARAMETER;
    LONG type = 0, bit = 0, access = 0;
    RECT rect {};
    if (CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0
        || CorImgAreaInfo(area, COR_AREA_BIT_OFFSET, 0, 0, &bit) != 0
        || CorImgAreaInfo(area, COR_AREA_ACCESS, 0, 0, &access) != 0
        || CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect) != 0)
        return COR_ERR_BAD_PARAMETER;
    if (!isPixelType(int(type)))
        return COR_ERR_BAD_TYPE;
    v.type = int(type);
    // The size from the rectangle: the size code answers in 16-bit fields
    // and refuses areas wider or higher than 65535 pixels.
    v.width = int(rect.right - rect.left + 1);
    v.height = int(rect.bottom - rect.top + 1);
    if (v.width <= 0 || v.height <= 0)
        return COR_ERR_BAD_SIZE;
    v.left = int(rect.left);
    v.top = int(rect.top);
    v.bitOffset = int(bit);
    v.access = int(access);
    v.base = static_cast<uint8_t*>(CorImgGetRowPtr(area, 0));
    if (!v.base)
        return COR_ERR_BAD_LINE;
    if (v.height > 1) {
        auto* second = static_cast<uint8_t*>(CorImgGetRowPtr(area, 1));
        if (!second)
            return COR_ERR_BAD_LINE;
        v.stride = second - v.base;
    }
    v.shape = OpxAoiGetAreaShape(area);
    return Status::ok();
}

// describeArea of an area an operation writes: one opened to read only
// gives COR_ERR_BAD_OPERATION.
inline Status describeWritableArea(CORAREA area, AreaView& v)
{
    if (Status s = describeArea(area, v); !s)
        return s;
    return v.writable() ? Status::ok() : Status(COR_ERR_BAD_OPERATION);
}

// Covered columns of one area row, in area coordinates, as half-open
// [first, end) spans clipped to the area's width.  One instance per thread.
class RowCover {
public:
    struct Span {
        int first;
        int end;
    };

    // The spans of row y covered by `a`'s mask, intersected with those of
    // `b`'s mask when `b` is given (its row y and columns from its own left).
    const std::vector<Span>& get(const AreaView& a, int y, int width, const AreaView* b = nullptr)
    {
        spansOf(a, y, width, m_spans);
        if (b && b->shape) {
            spansOf(*b, y, width, m_other);
            intersect();
        }
        return m_spans;
    }

    static bool fullyCovered(const AreaView& a) { return a.shape == nullptr; }

private:
    void spansOf(const AreaView& a, int y, int width, std::vector<Span>& out)
    {
        out.clear();
        if (!a.shape) {
            out.push_back({0, width});
            return;
        }
        m_runs.resize(AOI_MAX_ROW_RUNS);
        const LONG r = OpxAoiGetRowRuns(a.shape, m_runs.data(), a.top + y);
        if (r < 0)
            return;
        const int n = int(r & 0xFFFF);
        for (int i = 0; i < n; ++i) {
            const int f = std::max(int(m_runs[size_t(i)].first) - a.left, 0);
            const int e = std::min(int(m_runs[size_t(i)].last) - a.left + 1, width);
            if (f < e)
                out.push_back({f, e});
        }
    }

    void intersect()
    {
        m_tmp.clear();
        size_t i = 0, j = 0;
        while (i < m_spans.size() && j < m_other.size()) {
            const int f = std::max(m_spans[i].first, m_other[j].first);
            const int e = std::min(m_spans[i].end, m_other[j].end);
            if (f < e)
                m_tmp.push_back({f, e});
            if (m_spans[i].end < m_other[j].end)
                ++i;
            else
                ++j;
        }
        m_spans.swap(m_tmp);
    }

    std::vector<OPXAOI_RUN> m_runs;
    std::vector<Span> m_spans, m_other, m_tmp;
};

} // namespace vtimg
