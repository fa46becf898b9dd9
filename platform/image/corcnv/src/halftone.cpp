// Halftone screens for printing: each pixel of a row becomes on (255, the
// paper) or off (0, ink).  Screens compare the value with a threshold map
// that repeats every cell; the map is the screen's spot function over one
// cell, ranked, so a cell of n pixels renders n + 1 levels evenly.  Error
// diffusion carries each pixel's error to its neighbours on this row and
// the next ones.
#include "corcnv.h"
#include "tables.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace corcnv {
namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Kernel {
    int dx, dy, weight;
};

// Error-diffusion neighbours (dx, dy, weight) and the weights' sum.
const std::vector<Kernel>& diffusion(int screen, int& sum)
{
    static const std::vector<Kernel> floyd = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
    static const std::vector<Kernel> jarvis = {{1, 0, 7}, {2, 0, 5}, {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7}, {1, 1, 5},
        {2, 1, 3}, {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5}, {1, 2, 3}, {2, 2, 1}};
    static const std::vector<Kernel> stucki = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4},
        {2, 1, 2}, {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4}, {1, 2, 2}, {2, 2, 1}};
    static const std::vector<Kernel> burkes
        = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};
    const std::vector<Kernel>& k = screen == 1 ? jarvis : screen == 2 ? stucki : screen == 3 ? burkes : floyd;
    sum = 0;
    for (const Kernel& e : k)
        sum += e.weight;
    return k;
}

struct HalftoneTable : Table {
    HalftoneTable()
        : Table(TableKind::Halftone)
    {
    }
    int type = 0, screen = 0, channels = 1, width = 0, cell = 0, row = 0;
    std::vector<float> threshold; // cell x cell, 0..1
    std::vector<float> error;     // three rows of (width + 4) x channels
};

double spot(int type, int x, int y, int c)
{
    const double ax = kTwoPi * (x + 0.5) / c, ay = kTwoPi * (y + 0.5) / c;
    switch (type) {
    case CORCNV_HT_ANGLE_DOT:
        return (std::cos(ax) + std::cos(ay)) / 2; // dots on a lattice turned by 45 degrees
    case CORCNV_HT_FLAT_DOT: {
        const double u = (x + 0.5) / c - 0.5, v = (y + 0.5) / c - 0.5;
        return 1 - 2 * (u * u + v * v);
    }
    case CORCNV_HT_ANGLE_LINE:
        return std::cos(kTwoPi * (x + y + 1.0) / c);
    case CORCNV_HT_HORZ_LINE:
        return std::cos(ay);
    default:
        return std::cos(ax);
    }
}

int cellSize(int type, int screen)
{
    static const int wide[4] = {6, 8, 12, 16}, narrow[4] = {4, 6, 8, 11};
    return (type == CORCNV_HT_ANGLE_DOT || type == CORCNV_HT_ANGLE_LINE) ? wide[screen] : narrow[screen];
}

} // namespace
} // namespace corcnv

using namespace corcnv;

VT_EXPORT CORCNVTABLE CorCnvHalftoneCreate(int type, int screen, int channels, int width)
try {
    if (type < CORCNV_HT_ANGLE_DOT || type > CORCNV_HT_DIFFUSION || screen < 0 || screen > 3
        || (channels != 1 && channels != 3) || width < 1)
        return nullptr;
    auto t = std::make_unique<HalftoneTable>();
    t->type = type, t->screen = screen, t->channels = channels, t->width = width;
    if (type == CORCNV_HT_DIFFUSION) {
        t->error.assign(size_t(3) * size_t(width + 4) * size_t(channels), 0.f);
    } else {
        const int c = t->cell = cellSize(type, screen);
        // Rank the cell's pixels by the spot function (ties by position):
        // the highest spot is inked first.
        std::vector<int> order(size_t(c * c));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return spot(type, a % c, a / c, c) < spot(type, b % c, b / c, c); });
        t->threshold.assign(size_t(c * c), 0.f);
        for (size_t r = 0; r < order.size(); ++r)
            t->threshold[size_t(order[r])] = float((double(r) + 0.5) / double(order.size()));
    }
    return reinterpret_cast<CORCNVTABLE>(t.release());
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT int CorCnvHalftoneRow(CORCNVTABLE table, BYTE* dst, const BYTE* src, int count)
{
    auto* base = reinterpret_cast<Table*>(table);
    if (!base || base->kind != TableKind::Halftone || !dst || !src || count < 1)
        return -1;
    auto* t = static_cast<HalftoneTable*>(base);
    if (count > t->width)
        return -1;
    const int ch = t->channels;
    const int y = t->row++;
    if (t->type != CORCNV_HT_DIFFUSION) {
        const int c = t->cell;
        const float* trow = t->threshold.data() + size_t((y % c) * c);
        for (int x = 0; x < count; ++x) {
            const float th = trow[x % c];
            for (int k = 0; k < ch; ++k) {
                const size_t i = size_t(x) * size_t(ch) + size_t(k);
                dst[i] = float(src[i]) / 255.f > th ? 255 : 0;
            }
        }
        return 0;
    }
    int sum = 1;
    const std::vector<Kernel>& kern = diffusion(t->screen, sum);
    const size_t stride = size_t(t->width + 4) * size_t(ch);
    auto errRow = [&](int dy) { return t->error.data() + size_t((y + dy) % 3) * stride; };
    float* cur = errRow(0);
    for (int x = 0; x < count; ++x)
        for (int k = 0; k < ch; ++k) {
            const size_t i = size_t(x) * size_t(ch) + size_t(k);
            const float v = float(src[i]) + cur[size_t(x + 2) * size_t(ch) + size_t(k)];
            const float out = v >= 128.f ? 255.f : 0.f;
            dst[i] = BYTE(out);
            const float e = (v - out) / float(sum);
            for (const Kernel& n : kern) {
                const int xx = x + n.dx;
                if (xx < 0 || xx >= t->width)
                    continue;
                errRow(n.dy)[size_t(xx + 2) * size_t(ch) + size_t(k)] += e * float(n.weight);
            }
        }
    // The row just used becomes the row two below.
    std::fill(cur, cur + stride, 0.f);
    return 0;
}
