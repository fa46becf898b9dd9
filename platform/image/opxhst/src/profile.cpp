// Profiles along lines and point paths, and colour cubes.  The walk visits
// the pixels of each segment as a Bresenham line does; the end point of an
// inner segment is left to the next segment, which starts there.
#include "opxop.h"
#include "scan.h"
#include "vtimg/exportguard.h"
#include "vtimg/pixeltraits.h"

#include <cstdlib>

using namespace opxhst;

namespace {

// emit(x, y) for every pixel of the path, in order.
template<typename F> void walkPath(const POINT* p, int m, F&& emit)
{
    for (int k = 0; k + 1 < m; ++k) {
        const int dx = int(p[k + 1].x - p[k].x), dy = int(p[k + 1].y - p[k].y);
        const int adx = std::abs(dx), ady = std::abs(dy);
        const int big = std::max(adx, ady), small = std::min(adx, ady);
        // s is the index of the segment's last pixel. The last segment includes its end point and
        // an inner one stops a step short, so a repeated inner point gives s = -1 and emits
        // nothing, while a last segment of zero length still emits one pixel. pathLength has to
        // count by the same rule, or the channel blocks in profile overlap.
        const int s = k < m - 2 ? big - 1 : big;
        const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
        const bool majorX = adx >= ady;
        int x = int(p[k].x), y = int(p[k].y);
        // The sign of e decides whether the minor axis steps along with the major one. For a last
        // segment from (0, 0) to (4, 2), s is 4 and e runs 0, -4, 0, -4, 0, which visits (0, 0),
        // (1, 1), (2, 1), (3, 2), (4, 2).
        int e = 2 * small - s;
        for (int i = 0; i <= s; ++i) {
            emit(x, y);
            if (e < 0) {
                if (majorX)
                    x += sx;
                else
                    y += sy;
                e += 2 * small;
            } else {
                x += sx;
                y += sy;
                e += 2 * small - 2 * s;
            }
        }
    }
}

// Counts the pixels without walking: the longer axis of a segment sets its number of steps. The
// path (0, 0), (2, 0), (2, 2) gives 2 + 3 = 5, and a single point has no segment and gives 0.
// Differences are taken in 64 bits so that far apart coordinates do not overflow.
int64_t pathLength(const POINT* p, int m)
{
    int64_t n = 0;
    for (int k = 0; k + 1 < m; ++k) {
        const int64_t big = std::max(std::abs(int64_t(p[k + 1].x) - p[k].x), std::abs(int64_t(p[k + 1].y) - p[k].y));
        n += k < m - 2 ? big : big + 1;
    }
    return n;
}

// Sample c of the pixel (x, y) of the area, 0 outside it.
struct Sampler {
    const AreaView& a;
    int channels;

    // Tests the area's width and height but not its shape, so a pixel inside the rectangle and
    // outside a mask still gives its stored value.
    double at(int x, int y, int c) const
    {
        if (x < 0 || y < 0 || x >= a.width || y >= a.height)
            return 0;
        const uint8_t* row = a.base + ptrdiff_t(y) * a.stride;
        switch (a.type) {
        case IMC_BILEVEL: {
            // Bits run from the high end of a byte. With bitOffset 3 and x = 6, bit is 9: byte 1,
            // shifted right by 6.
            const int bit = a.bitOffset + x;
            return (row[bit >> 3] >> (7 - (bit & 7))) & 1;
        }
        case IMC_GRAY:
        case IMC_PALETTE:
        case IMC_RGB:
            return row[size_t(x) * size_t(channels) + size_t(c)];
        case IMC_FLOAT:
            return reinterpret_cast<const float*>(row)[x];
        default:
            return reinterpret_cast<const uint16_t*>(row)[size_t(x) * size_t(channels) + size_t(c)];
        }
    }
};

int profile(CORAREA area, const POINT* points, int count, double* out, int model)
{
    if (!points || !out || count < 2 || model < 0 || model > OPX_MODEL_YIQ)
        return COR_ERR_BAD_PARAMETER;
    AreaView a;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s.code();
    const int channels = vtimg::channelsOf(a.type);
    if (model != OPX_MODEL_RGB && channels != 3)
        return COR_ERR_BAD_TYPE;
    // This offset goes into the row converter's codes and also picks the BYTE or WORD buffer
    // below. Grey types get 200 too but do not use it, as a model other than RGB needs three
    // channels.
    const int depth = a.type == IMC_RGB ? 0 : a.type == IMC_RGB36 ? 100 : 200;
    // n is the distance between channel blocks in out, so the caller's buffer must hold channels x
    // n doubles; its size is not checked here.
    const int64_t n = pathLength(points, count);
    const Sampler sample {a, channels};
    int64_t i = 0;
    walkPath(points, count, [&](int x, int y) {
        double v[3] = {0, 0, 0};
        for (int c = 0; c < channels; ++c)
            v[c] = sample.at(x, y, c);
        if (model != OPX_MODEL_RGB) {
            // One pixel through the row converter of OPXOP32.
            if (depth == 0) {
                BYTE px[3] = {BYTE(v[0]), BYTE(v[1]), BYTE(v[2])};
                OpxOpConvertRow(px, model, px, 0, 1);
                v[0] = px[0], v[1] = px[1], v[2] = px[2];
            } else {
                WORD px[3] = {WORD(v[0]), WORD(v[1]), WORD(v[2])};
                OpxOpConvertRow(px, depth + model, px, depth, 1);
                v[0] = px[0], v[1] = px[1], v[2] = px[2];
            }
        }
        for (int c = 0; c < channels; ++c)
            out[c * n + i] = v[c];
        ++i;
    });
    return 0;
}

} // namespace

VT_EXPORT int OpxHstPathProfileLength(CORAREA area, const POINT* points, int count)
{
    if (!area || CorImgAreaImage(area) < 0 || !points || count < 1)
        return COR_ERR_BAD_PARAMETER;
    return int(std::min<int64_t>(pathLength(points, count), 0x7FFFFFFF));
}

VT_EXPORT int OpxHstLineProfileLength(CORAREA area, const RECT* line)
{
    if (!line)
        return COR_ERR_BAD_PARAMETER;
    // The RECT carries two end points, not a box: left may exceed right, and right and bottom
    // belong to the line.
    const POINT p[2] = {{line->left, line->top}, {line->right, line->bottom}};
    return OpxHstPathProfileLength(area, p, 2);
}

VT_EXPORT int OpxHstPathProfile(CORAREA area, const POINT* points, int count, double* out, int model)
try {
    return profile(area, points, count, out, model);
}
// The body is a function try block, so this macro has to supply its handlers.
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstLineProfile(CORAREA area, const RECT* line, double* out, int model)
try {
    if (!line)
        return COR_ERR_BAD_PARAMETER;
    const POINT p[2] = {{line->left, line->top}, {line->right, line->bottom}};
    return profile(area, p, 2, out, model);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstColorCube(CORAREA area, BYTE* cube, int divisions, int /*flags*/)
try {
    if (!cube || divisions < 2 || divisions > 64)
        return COR_ERR_BAD_PARAMETER;
    AreaView a;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s.code();
    if (a.type != IMC_RGB && a.type != IMC_RGB36 && a.type != IMC_RGB48)
        return COR_ERR_BAD_TYPE;
    const size_t cells = size_t(divisions) * size_t(divisions) * size_t(divisions);
    std::vector<uint32_t> counts(cells, 0);
    const int bits = a.type == IMC_RGB ? 8 : a.type == IMC_RGB36 ? 12 : 16;
    const uint32_t top = (1u << bits) - 1;
    const uint64_t d = uint64_t(divisions);
    // The nearest of d steps over 0..top: (half + v x (d - 1)) / top.
    const uint64_t half = uint64_t(top + 1) / 2;
    // Stored 12-bit values above 4095 are clamped first, which keeps the index below d. With 8
    // bits and d = 24, v = 5 gives 243 / 255 = 0, v = 6 gives 266 / 255 = 1 and v = 255 gives 23.
    auto cell = [&](uint32_t v) { return size_t((half + uint64_t(std::min(v, top)) * (d - 1)) / top); };
    RowCover cover;
    for (int y = 0; y < a.height; ++y) {
        forSpans(a, cover, y, [&](int x0, int x1) {
            for (int x = x0; x < x1; ++x) {
                uint32_t r, g, b;
                if (a.type == IMC_RGB) {
                    const uint8_t* p = a.row<const uint8_t>(y) + 3 * x;
                    r = p[0], g = p[1], b = p[2];
                } else {
                    const uint16_t* p = a.row<const uint16_t>(y) + 3 * x;
                    r = p[0], g = p[1], b = p[2];
                }
                // Red is the slowest axis and blue the fastest: with 2 divisions, steps (1, 0, 0)
                // are cell 4.
                ++counts[(cell(r) * size_t(divisions) + cell(g)) * size_t(divisions) + cell(b)];
            }
        });
    }
    // Counting in 32 bits and clipping here makes a full cell stay at 255 instead of wrapping; the
    // cube is not written on an earlier error return.
    for (size_t i = 0; i < cells; ++i)
        cube[i] = BYTE(std::min<uint32_t>(counts[i], 255));
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
