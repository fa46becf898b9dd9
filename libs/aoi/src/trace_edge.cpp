// The automatic edge-following trace of the irregular AOI tool.
//
// From the clicked point the trace walks pixel by pixel along an intensity
// edge.  Each pixel of a W x W window around the current point carries up
// to four edge directions (a Sobel-like pair of differences per axis and
// diagonal, kept when stronger than the threshold), computed once and
// carried along as the window shifts by a cell per step; a look-ahead
// grows a tree of paths along those directions for h levels (at most
// kMaxNodes nodes) and the trace takes the first s steps towards the
// strongest deepest path.  It ends when it meets its own outline, leaves
// the visible part of the image, finds no edge to follow, or the caller
// says stop (Space, a click, the mouse capture lost).
//
// Grey values come from an 8-bit excerpt of up to 300 x 300 pixels around
// the point, smoothed by the filter library's convolution when the Noise
// setting asks for it, and rebuilt when the point comes within 15 pixels
// of an inner side of it.
#include "aoi_internal.h"
#include "outline.h"

#include "corimg.h"
#include "opxflt.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kThresholds[12] = {5, 5, 10, 20, 30, 50, 70, 90, 120, 150, 200, 250};
constexpr int kStartEdgeMinimum = 20;
constexpr int kMaxNodes = 20000;
constexpr int kOutlineLimit = 32000;
constexpr int kExcerpt = 300;
constexpr int kRebuildMargin = 15;

// Smoothing kernels by Noise level (symmetric, the filter library scales
// them by their sum).
const std::vector<SHORT> kKernels[6] = {
    {},
    {37, 100, 37},
    {16, 64, 100, 64, 16},
    {11, 37, 78, 100, 78, 37, 11},
    {8, 24, 53, 85, 100, 85, 53, 24, 8},
    {6, 17, 37, 64, 89, 100, 89, 64, 37, 17, 6},
};

// Directions 0-7 from east, turning clockwise on the screen (y down).
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Grey values of the image, 0..255 (colour: the mean of the channels).
class GreyExcerpt {
public:
    GreyExcerpt(CORIMG image, int noise)
        : m_image(image)
        , m_noise(noise)
    {
        WORD size[2] = {0, 0};
        LONG type = -1;
        if (CorImgControl(image, COR_CTL_SIZE, 0, 0, size) == 0
            && CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) == 0) {
            m_width = size[0];
            m_height = size[1];
        }
        m_channels = (type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48) ? 3 : 1;
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // Rebuilds the excerpt unless the point lies more than the margin inside
    // each of its sides that is not an image border.
    void ensure(int x, int y)
    {
        const bool keep = m_built && (x > m_left + kRebuildMargin || m_left == 0)
            && (x < m_right - kRebuildMargin || m_right == m_width - 1) && (y > m_top + kRebuildMargin || m_top == 0)
            && (y < m_bottom - kRebuildMargin || m_bottom == m_height - 1);
        if (!keep)
            build(x, y);
    }

    // (x, y) must lie in the image.
    int at(int x, int y)
    {
        if (!m_built || x < m_left || x > m_right || y < m_top || y > m_bottom)
            build(x, y);
        if (m_pixels.empty())
            return 0;
        return m_pixels[static_cast<size_t>(y - m_top) * static_cast<size_t>(m_right - m_left + 1)
            + static_cast<size_t>(x - m_left)];
    }

private:
    static void span(int centre, int size, int& first, int& last)
    {
        first = std::max(centre - kExcerpt / 2, 0);
        last = first + kExcerpt - 1;
        if (last >= size) {
            last = size - 1;
            first = std::max(last - (kExcerpt - 1), 0);
        }
    }

    void build(int x, int y)
    {
        span(x, m_width, m_left, m_right);
        span(y, m_height, m_top, m_bottom);
        m_built = true;
        const int w = m_right - m_left + 1, h = m_bottom - m_top + 1;
        m_pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        RECT rect {m_left, m_top, m_right, m_bottom};
        CORAREA area = CorImgOpenArea(m_image, COR_ACCESS_READ, &rect);
        if (!area)
            return;
        std::vector<uint8_t> row(static_cast<size_t>(w) * static_cast<size_t>(m_channels));
        for (int r = 0; r < h; ++r) {
            if (CorImgReadRow(area, r, row.data(), 1) != 0)
                continue;
            uint8_t* out = &m_pixels[static_cast<size_t>(r) * static_cast<size_t>(w)];
            for (int c = 0; c < w; ++c) {
                const uint8_t* p = &row[static_cast<size_t>(c) * static_cast<size_t>(m_channels)];
                out[c] = m_channels == 3 ? static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3) : p[0];
            }
        }
        CorImgCloseArea(area);
        if (m_noise >= 1 && m_noise <= 5)
            smooth(w, h);
    }

    // One pass along the rows and one along the columns; a failure keeps
    // the values unsmoothed.
    void smooth(int w, int h)
    {
        const CORIMG work = CorImgCreate(w, h, IMC_GRAY, 0);
        if (work < 0)
            return;
        CORAREA area = CorImgOpenArea(work, COR_ACCESS_READWRITE, nullptr);
        if (area) {
            for (int r = 0; r < h; ++r)
                CorImgWriteRow(area, r, &m_pixels[static_cast<size_t>(r) * static_cast<size_t>(w)], 0);
            std::vector<SHORT> values = kKernels[m_noise];
            const SHORT n = static_cast<SHORT>(values.size());
            const OpxFltKernel across {n, 1, static_cast<SHORT>(n / 2), 0, values.data(), 0, 100, 0, 0};
            const OpxFltKernel down {1, n, 0, static_cast<SHORT>(n / 2), values.data(), 0, 100, 0, 0};
            if (OpxFltConvolve(area, &across, nullptr) == 0 && OpxFltConvolve(area, &down, nullptr) == 0)
                for (int r = 0; r < h; ++r)
                    CorImgReadRow(area, r, &m_pixels[static_cast<size_t>(r) * static_cast<size_t>(w)], 0);
            CorImgCloseArea(area);
        }
        CorImgFree(work);
    }

    CORIMG m_image;
    int m_noise;
    int m_width = 0, m_height = 0, m_channels = 1;
    bool m_built = false;
    int m_left = 0, m_top = 0, m_right = -1, m_bottom = -1;
    std::vector<uint8_t> m_pixels;
};

// Up to four directions along which an edge runs through a pixel, with
// their strengths; -1 marks an empty slot, the filled ones come first.
struct EdgeRecord {
    std::array<int, 4> dir {-1, -1, -1, -1};
    std::array<int, 4> strength {0, 0, 0, 0};
    int used() const
    {
        int n = 0;
        while (n < 4 && dir[static_cast<size_t>(n)] >= 0)
            ++n;
        return n;
    }
    bool has(int d) const { return std::find(dir.begin(), dir.end(), d) != dir.end(); }
    void add(int d, int s)
    {
        const int n = used();
        if (n < 4) {
            dir[static_cast<size_t>(n)] = d;
            strength[static_cast<size_t>(n)] = s;
        }
    }
};

struct SearchNode {
    int parent, x, y, cost, depth;
};

class Tracer {
public:
    Tracer(AOI_TRACE& t, GreyExcerpt& grey, int polarity)
        : m_t(t)
        , m_grey(grey)
        , m_polarity(polarity)
        , m_minimum(kThresholds[std::clamp<LONG>(t.threshold, 1, 10)])
    {
        const int speed = static_cast<int>(std::clamp<LONG>(t.speed, 1, 9));
        m_h = speed <= 5 ? 7 : speed == 6 ? 5 : speed == 7 ? 4 : 3;
        m_s = speed <= 6 ? 1 : speed == 7 ? 2 : 3;
        m_pauseEvery = speed < 5 ? speed : 0;
        m_pause = m_pauseEvery;
        m_w = 2 * m_h + 1;
        m_window.resize(static_cast<size_t>(m_w * m_w));
        m_visited.resize(m_window.size());
        m_nodes.reserve(kMaxNodes + 1);
    }

    // The outline's decimation: a positive countdown skips the point; at
    // the limit the outline is halved and the period doubled.
    void append(POINT p)
    {
        if (m_t.countdown > 0) {
            --m_t.countdown;
            return;
        }
        const LONG limit = std::min<LONG>(m_t.capacity, kOutlineLimit);
        if (m_t.count >= limit) {
            LONG kept = 0;
            for (LONG i = 0; i < m_t.count; i += 2)
                m_t.points[kept++] = m_t.points[i];
            m_t.count = kept;
            m_t.period = std::max<LONG>(m_t.period, 1) * 2;
        }
        m_t.countdown = std::max<LONG>(m_t.period, 1) - 1;
        m_t.points[m_t.count++] = p;
        if (m_t.draw)
            m_t.draw(m_t.context, &p);
    }

    void run(POINT click)
    {
        m_at = click;
        for (int r = 0; r < m_w; ++r)
            for (int k = 0; k < m_w; ++k)
                m_window[cell(k, r)] = edgeDirections(click.x - m_h + k, click.y - m_h + r);
        bool more = true;
        while (more) {
            more = lookAhead();
            if (more && m_t.stop && m_t.stop(m_t.context))
                more = false;
        }
    }

private:
    size_t cell(int c, int r) const { return static_cast<size_t>(r * m_w + c); }

    EdgeRecord edgeDirections(int x, int y)
    {
        int v[3][3] = {};
        for (int r = 0; r < 3; ++r) {
            const int yy = y - 1 + r;
            // A row that would reach outside the image counts as zeros.
            if (yy < 0 || yy >= m_grey.height() || x - 1 < 0 || x + 1 >= m_grey.width())
                continue;
            for (int c = 0; c < 3; ++c)
                v[r][c] = m_grey.at(x - 1 + c, yy);
        }
        const int TL = v[0][0], T = v[0][1], TR = v[0][2], L = v[1][0], R = v[1][2], BL = v[2][0], B = v[2][1],
                  BR = v[2][2];
        const int c = m_polarity;
        const int g[4] = {c * (TL + 2 * T + TR - BL - 2 * B - BR), c * (T + 2 * TR + R - L - 2 * BL - B),
            c * (TR + 2 * R + BR - TL - 2 * L - BL), c * (R + 2 * BR + B - T - 2 * TL - L)};
        EdgeRecord rec;
        for (int i = 0; i < 4; ++i) {
            if (g[i] > m_minimum)
                rec.add(i, g[i]);
            else if (-g[i] > m_minimum)
                rec.add(i + 4, -g[i]);
        }
        return rec;
    }

    // Three directions leading away from the window's centre, added to a
    // record that has room (with strength 0), so the search can cross gaps.
    static void addFanDirections(int dx, int dy, EdgeRecord& rec)
    {
        if (rec.used() == 4)
            return;
        int f[3];
        if (dx >= 0 && dy >= 0)
            dx >= dy ? (f[0] = 1, f[1] = 0, f[2] = dx <= 2 * dy ? 2 : 7)
                     : (f[0] = 1, f[1] = 2, f[2] = 2 * dx >= dy ? 0 : 3);
        else if (dx >= 0)
            dx >= -dy ? (f[0] = 7, f[1] = 0, f[2] = dx <= -2 * dy ? 6 : 1)
                      : (f[0] = 7, f[1] = 6, f[2] = 2 * dx >= -dy ? 0 : 5);
        else if (dy >= 0)
            -dx >= dy ? (f[0] = 3, f[1] = 4, f[2] = -dx <= 2 * dy ? 2 : 5)
                      : (f[0] = 3, f[1] = 2, f[2] = -2 * dx >= dy ? 4 : 1);
        else
            dx <= dy ? (f[0] = 5, f[1] = 4, f[2] = dx >= 2 * dy ? 6 : 3)
                     : (f[0] = 5, f[1] = 6, f[2] = 2 * dx <= dy ? 4 : 7);
        for (int d : f)
            if (!rec.has(d))
                rec.add(d, 0);
    }

    // One look-ahead and the steps it decides; false when the trace ends.
    bool lookAhead()
    {
        std::fill(m_visited.begin(), m_visited.end(), -1);
        m_nodes.clear();
        m_nodes.push_back({-1, m_h, m_h, 0, 0});
        int deepest = 0;
        for (int level = 0; level < m_h; ++level) {
            const size_t existing = m_nodes.size();
            for (size_t i = 0; i < existing; ++i) {
                const SearchNode node = m_nodes[i];
                if (node.depth != level)
                    continue;
                EdgeRecord& rec = m_window[cell(node.x, node.y)];
                addFanDirections(node.x - m_h, node.y - m_h, rec);
                for (size_t slot = 0; slot < 4 && rec.dir[slot] >= 0; ++slot) {
                    const int x = node.x + kDx[rec.dir[slot]], y = node.y + kDy[rec.dir[slot]];
                    if (static_cast<int>(m_nodes.size()) >= kMaxNodes || x < 0 || y < 0 || x >= m_w || y >= m_w)
                        continue;
                    const int cost = node.cost + rec.strength[slot];
                    int& seen = m_visited[cell(x, y)];
                    if (seen < 0 || cost >= m_nodes[static_cast<size_t>(seen)].cost) {
                        seen = static_cast<int>(m_nodes.size());
                        m_nodes.push_back({static_cast<int>(i), x, y, cost, level + 1});
                        deepest = level + 1;
                    }
                }
            }
        }
        bool more = deepest >= 2;
        int best = -1;
        for (size_t i = 0; i < m_nodes.size(); ++i)
            if (m_nodes[i].depth == deepest && m_nodes[i].cost > 0
                && (best < 0 || m_nodes[i].cost > m_nodes[static_cast<size_t>(best)].cost))
                best = static_cast<int>(i);
        if (best < 0)
            return false;
        const int target = std::min(m_s, deepest);
        while (m_nodes[static_cast<size_t>(best)].depth > target)
            best = m_nodes[static_cast<size_t>(best)].parent;
        const int ax = m_nodes[static_cast<size_t>(best)].x - m_h, ay = m_nodes[static_cast<size_t>(best)].y - m_h;
        // A path that leads back to the point itself gives no step: the
        // same look-ahead would be made again and again.
        if (ax == 0 && ay == 0)
            return false;
        return steps(ax, ay) && more;
    }

    // Moves the point by (ax, ay), diagonally while both remain; false when
    // the trace ends on the way.
    bool steps(int ax, int ay)
    {
        int nx = std::abs(ax), ny = std::abs(ay), sx = sign(ax), sy = sign(ay);
        while (nx > 0 || ny > 0) {
            if (nx == 0)
                sx = 0;
            if (ny == 0)
                sy = 0;
            m_at.x += sx;
            m_at.y += sy;
            m_grey.ensure(m_at.x, m_at.y);
            shiftWindow(sx, sy);
            const RECT& v = m_t.visible;
            if (m_at.x < v.left || m_at.x > v.right || m_at.y < v.top || m_at.y > v.bottom)
                return false;
            for (LONG i = 1; i < m_t.count; ++i) {
                if (m_t.points[i].x == m_at.x && m_t.points[i].y == m_at.y) {
                    // A small loop at the end is cut off; meeting older
                    // parts of the outline keeps them.
                    if (m_t.count > 50 && m_t.count - i < 30)
                        m_t.count = i;
                    return false;
                }
            }
            append(m_at);
            --nx;
            --ny;
            // Slow speeds let the eye follow: a pause after every
            // speed + 1 steps.
            if (m_pauseEvery > 0) {
                if (m_pause == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(60));
                    m_pause = m_pauseEvery;
                } else {
                    --m_pause;
                }
            }
        }
        return true;
    }

    // The window follows the point: records move by one cell, the cells
    // uncovered are computed afresh.
    void shiftWindow(int sx, int sy)
    {
        std::vector<EdgeRecord> moved(m_window.size());
        for (int r = 0; r < m_w; ++r)
            for (int c = 0; c < m_w; ++c) {
                const int fc = c + sx, fr = r + sy;
                if (fc >= 0 && fr >= 0 && fc < m_w && fr < m_w)
                    moved[cell(c, r)] = m_window[cell(fc, fr)];
            }
        m_window.swap(moved);
        const int x = m_at.x, y = m_at.y;
        if (sy != 0) {
            const int r = sy > 0 ? m_w - 1 : 0;
            for (int k = 0; k < m_w; ++k)
                m_window[cell(k, r)] = edgeDirections(x - m_h + k, y + sy * m_h);
        }
        if (sx != 0) {
            const int c = sx > 0 ? m_w - 1 : 0;
            for (int k = 0; k < m_w; ++k)
                m_window[cell(c, k)] = edgeDirections(x + sx * m_h, y - m_h + k);
        }
    }

    AOI_TRACE& m_t;
    GreyExcerpt& m_grey;
    int m_polarity;
    int m_minimum;
    int m_h = 7, m_s = 1, m_w = 15;
    int m_pauseEvery = 0, m_pause = 0;
    POINT m_at {};
    std::vector<EdgeRecord> m_window;
    std::vector<int> m_visited;
    std::vector<SearchNode> m_nodes;
};

// The points of the digital line from a to b, both included.
std::vector<POINT> lineFromTo(POINT a, POINT b)
{
    std::vector<POINT> line {a};
    aoi::digitalLine(a, b, [&line](POINT p) { line.push_back(p); });
    return line;
}

// The edge's polarity across the direction (sx, sy) near the point: -1 or
// +1, or 0 when no step stronger than kStartEdgeMinimum lies within 6
// pixels.  +1 puts the brighter side on the left of the direction.
int findStartEdge(GreyExcerpt& grey, POINT p, int sx, int sy)
{
    const std::vector<POINT> line = lineFromTo(POINT {p.x + 6 * sy, p.y - 6 * sx}, POINT {p.x - 6 * sy, p.y + 6 * sx});
    if (line.size() < 13)
        return 0;
    int s[13];
    for (int k = 0; k < 13; ++k) {
        const POINT q = line[static_cast<size_t>(k)];
        s[k] = grey.at(std::clamp<int>(q.x, 0, grey.width() - 1), std::clamp<int>(q.y, 0, grey.height() - 1));
    }
    int best = 0, polarity = 0;
    for (int k = 2; k <= 9; ++k) {
        const int d = (s[k + 1] + s[k + 2]) - (s[k - 2] + s[k - 1]);
        if (d > best) {
            best = d;
            polarity = -1;
        }
        if (-d > best) {
            best = -d;
            polarity = 1;
        }
    }
    return best > kStartEdgeMinimum ? polarity : 0;
}

} // namespace

VT_EXPORT LONG AoiTraceEdge(AOI_TRACE* t)
try {
    if (!t || !t->points || t->count < 1 || t->capacity < 2 || t->count > t->capacity || t->image < 0)
        return -1;
    GreyExcerpt grey(t->image, static_cast<int>(std::clamp<LONG>(t->noise, 0, 5)));
    const POINT click = t->click;
    // A one-pixel image has no edge; a click outside has nothing to follow.
    if (grey.width() * grey.height() < 2 || !grey.inside(click.x, click.y))
        return -1;
    LONG count = t->count;
    POINT last = t->points[count - 1];
    if (last.x == click.x && last.y == click.y) {
        // The first click of a double click placed this point.
        if (count == 1)
            return -1;
        last = t->points[--count - 1];
    }
    const int sx = sign(click.x - last.x), sy = sign(click.y - last.y);
    grey.ensure(click.x, click.y);
    const int polarity = findStartEdge(grey, click, sx, sy);
    if (polarity == 0)
        return -1;
    t->count = count;
    if (t->period < 1)
        t->period = 1;
    Tracer tracer(*t, grey, polarity);
    const std::vector<POINT> line = lineFromTo(last, click);
    for (size_t i = 1; i < line.size(); ++i)
        tracer.append(line[i]);
    tracer.run(click);
    return 0;
} catch (...) {
    return -1;
}
