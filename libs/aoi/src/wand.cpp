// The magic wand: the region of similar intensity under a click, and its
// outline.
//
// The range is the mean of the 3 x 3 pixels around the click (clipped to the
// image) plus or minus a fraction of the image's intensity span.  The region
// is grown from the click by scanline filling: each popped seed is widened
// to the whole run of in-range pixels on its row, and one seed is pushed for
// every in-range run touching it in the rows above and below.  Each pixel is
// tested about three times, whatever the region's shape.  The outline is
// then traced on the region's mask, so pixels of other objects with the same
// values never take part (a whole-image labelling would visit them all).
#include "outline.h"

#include "corimg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace aoi {

namespace {

struct Range {
    double low;
    double high;
};

// The whole first frame for reading; closed with the owner.
class ReadArea {
public:
    explicit ReadArea(LONG image)
        : m_area(CorImgOpenArea(image, 1, nullptr))
    {
    }
    ~ReadArea()
    {
        if (m_area)
            CorImgCloseArea(m_area);
    }
    ReadArea(const ReadArea&) = delete;
    ReadArea& operator=(const ReadArea&) = delete;
    CORAREA get() const { return m_area; }

private:
    CORAREA m_area;
};

struct WandImage {
    int width = 0;
    int height = 0;
    LONG type = -1;
    std::vector<const uint8_t*> rows;
};

template<class T> double sample(const uint8_t* row, int x, int channels, int c)
{
    T v;
    std::memcpy(&v, row + (static_cast<size_t>(x) * channels + c) * sizeof(T), sizeof(T));
    return static_cast<double>(v);
}

int channelsOf(LONG type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

// Sum of channel c over the clipped 3 x 3 neighbourhood of (x, y).
template<class T> double neighbourhoodSum(const WandImage& im, int x, int y, int channels, int c, int& count)
{
    double sum = 0.0;
    count = 0;
    for (int yy = std::max(0, y - 1); yy <= std::min(im.height - 1, y + 1); ++yy)
        for (int xx = std::max(0, x - 1); xx <= std::min(im.width - 1, x + 1); ++xx) {
            sum += sample<T>(im.rows[static_cast<size_t>(yy)], xx, channels, c);
            ++count;
        }
    return sum;
}

// The ranges of the channels (1 or 3).
int wandRanges(const WandImage& im, LONG image, int x, int y, LONG wandRange, Range* ranges)
{
    if (im.type == IMC_BILEVEL) {
        ranges[0] = {1.0, 1.0};
        return 1;
    }
    double span[2] = {0.0, 0.0};
    CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, span);
    const double half = (span[1] - span[0]) * wandRange * 0.00001;
    const int channels = channelsOf(im.type);
    for (int c = 0; c < channels; ++c) {
        int n = 0;
        double sum = 0.0;
        switch (im.type) {
        case IMC_GRAY12:
        case IMC_GRAY16:
        case IMC_RGB36:
        case IMC_RGB48:
            sum = neighbourhoodSum<uint16_t>(im, x, y, channels, c, n);
            break;
        case IMC_FLOAT:
            sum = neighbourhoodSum<float>(im, x, y, channels, c, n);
            break;
        default:
            sum = neighbourhoodSum<uint8_t>(im, x, y, channels, c, n);
            break;
        }
        const double mean = sum / n;
        ranges[c] = {std::max(span[0], mean - half), std::min(span[1], mean + half)};
    }
    return channels;
}

// In-range tests of one pixel type; integer samples compare against
// integer bounds so the fill's inner loop has no conversion.
template<class T, int C> struct RangeTest {
    // Float samples compare as doubles, exactly as the range was computed.
    using Bound = std::conditional_t<std::is_floating_point_v<T>, double, T>;
    Bound low[C];
    Bound high[C];
    bool empty = false;
    explicit RangeTest(const Range* r)
    {
        for (int c = 0; c < C; ++c) {
            if constexpr (std::is_floating_point_v<T>) {
                low[c] = r[c].low;
                high[c] = r[c].high;
            } else {
                const double lo = std::ceil(r[c].low);
                const double hi = std::floor(r[c].high);
                const double top = static_cast<double>(std::numeric_limits<T>::max());
                empty = empty || lo > hi || lo > top || hi < 0.0;
                low[c] = static_cast<T>(std::clamp(lo, 0.0, top));
                high[c] = static_cast<T>(std::clamp(hi, 0.0, top));
            }
        }
    }
    bool operator()(const uint8_t* row, int x) const
    {
        if (empty)
            return false;
        for (int c = 0; c < C; ++c) {
            T v;
            std::memcpy(&v, row + (static_cast<size_t>(x) * C + c) * sizeof(T), sizeof(T));
            if (!(static_cast<Bound>(v) >= low[c] && static_cast<Bound>(v) <= high[c]))
                return false;
        }
        return true;
    }
};

struct BitTest {
    bool operator()(const uint8_t* row, int x) const { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
};

// Grey samples of 8 or 16 bits look their answer up: one load a pixel.
// The test is a view (copied into the fill by value, so that the compiler
// keeps the table's address in a register despite the mask's byte stores).
template<class T> struct TableTest {
    const uint8_t* table;
    bool operator()(const uint8_t* row, int x) const
    {
        T v;
        std::memcpy(&v, row + static_cast<size_t>(x) * sizeof(T), sizeof(T));
        return table[v];
    }
};

template<class T> std::vector<uint8_t> rangeTable(const Range& r)
{
    std::vector<uint8_t> table(size_t(1) << (8 * sizeof(T)));
    for (size_t v = 0; v < table.size(); ++v)
        table[v] = static_cast<double>(v) >= r.low && static_cast<double>(v) <= r.high;
    return table;
}

// A run of open (in-range, unselected) pixels found from the row `from`:
// all of first..last is known to be in range.  Runs are maximal within the
// parent's extent, so when any pixel of one was filled meanwhile, all were.
struct Seed {
    int y;
    int first;
    int last;
    int from; // the parent row, or -1 for the click
};

// Scanline fill of the 4-connected in-range region around (x, y) into mask
// (width x height bytes, cleared here; 1 selected); the number of pixels
// selected.  The seed pixel is known to be in range.  A popped run is only
// widened beyond what its parent saw, and the parent's row is scanned only
// where the widened run reaches past the parent: each pixel is tested about
// once.
template<class In> LONG fillRegion(const WandImage& im, int sx, int sy, const In in, uint8_t* mask)
{
    const int w = im.width;
    const int h = im.height;
    const uint8_t* const* rows = im.rows.data();
    std::memset(mask, 0, static_cast<size_t>(w) * h);
    LONG count = 0;
    std::vector<Seed> stack;
    stack.push_back({sy, sx, sx, -1});
    // Pushes the open runs of row ny within [from, to].
    auto scan = [&](int ny, int from, int to, int parent) {
        const uint8_t* nrow = rows[ny];
        const uint8_t* nm = mask + static_cast<size_t>(ny) * w;
        int x = from;
        while (x <= to) {
            while (x <= to && (nm[x] || !in(nrow, x)))
                ++x;
            if (x > to)
                break;
            const int first = x;
            while (x <= to && !nm[x] && in(nrow, x))
                ++x;
            stack.push_back({ny, first, x - 1, parent});
        }
    };
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        uint8_t* m = mask + static_cast<size_t>(s.y) * w;
        if (m[s.first])
            continue;
        const uint8_t* row = rows[s.y];
        int left = s.first;
        while (left > 0 && !m[left - 1] && in(row, left - 1))
            --left;
        int right = s.last;
        while (right < w - 1 && !m[right + 1] && in(row, right + 1))
            ++right;
        std::memset(m + left, 1, static_cast<size_t>(right - left + 1));
        count += right - left + 1;
        for (int ny = s.y - 1; ny <= s.y + 1; ny += 2) {
            if (ny < 0 || ny >= h)
                continue;
            if (ny == s.from) {
                // Above first..last the parent's run is selected already.
                if (left < s.first)
                    scan(ny, left, s.first - 1, s.y);
                if (right > s.last)
                    scan(ny, s.last + 1, right, s.y);
            } else {
                scan(ny, left, right, s.y);
            }
        }
    }
    return count;
}

// The image opened for the wand, with its ranges.
class WandJob {
public:
    // False when there is no region to pick: no image, a point outside it,
    // a one-pixel image, or the pixel itself out of range.
    bool open(LONG image, LONG x, LONG y, LONG wandRange)
    {
        if (image < 0)
            return false;
        WORD size[2] = {0, 0};
        if (CorImgControl(image, COR_CTL_SIZE, 0, 0, size) < 0
            || CorImgControl(image, COR_CTL_TYPE, 0, 0, &m_im.type) < 0)
            return false;
        m_im.width = size[0];
        m_im.height = size[1];
        if (static_cast<long long>(m_im.width) * m_im.height <= 1 || x < 0 || y < 0 || x >= m_im.width
            || y >= m_im.height)
            return false;
        m_area = std::make_unique<ReadArea>(image);
        if (!m_area->get())
            return false;
        m_im.rows.resize(static_cast<size_t>(m_im.height));
        for (int r = 0; r < m_im.height; ++r) {
            m_im.rows[static_cast<size_t>(r)] = static_cast<const uint8_t*>(CorImgGetRowPtr(m_area->get(), r));
            if (!m_im.rows[static_cast<size_t>(r)])
                return false;
        }
        m_x = static_cast<int>(x);
        m_y = static_cast<int>(y);
        wandRanges(m_im, image, m_x, m_y, wandRange, m_ranges);
        return run(nullptr) > 0;
    }
    int width() const { return m_im.width; }
    int height() const { return m_im.height; }
    // Fills mask (width x height bytes); null only checks the seed: 1 when
    // it is in range.
    LONG run(uint8_t* mask) const
    {
        switch (m_im.type) {
        case IMC_BILEVEL:
            return go(BitTest {}, mask);
        case IMC_RGB:
            return go(RangeTest<uint8_t, 3>(m_ranges), mask);
        case IMC_GRAY12:
        case IMC_GRAY16: {
            const std::vector<uint8_t> table = rangeTable<uint16_t>(m_ranges[0]);
            return go(TableTest<uint16_t> {table.data()}, mask);
        }
        case IMC_RGB36:
        case IMC_RGB48:
            return go(RangeTest<uint16_t, 3>(m_ranges), mask);
        case IMC_FLOAT:
            return go(RangeTest<float, 1>(m_ranges), mask);
        default: {
            const std::vector<uint8_t> table = rangeTable<uint8_t>(m_ranges[0]);
            return go(TableTest<uint8_t> {table.data()}, mask);
        }
        }
    }

private:
    template<class In> LONG go(const In& in, uint8_t* mask) const
    {
        if (!mask)
            return in(m_im.rows[static_cast<size_t>(m_y)], m_x) ? 1 : 0;
        return fillRegion(m_im, m_x, m_y, in, mask);
    }

    WandImage m_im;
    std::unique_ptr<ReadArea> m_area;
    Range m_ranges[3] {};
    int m_x = 0;
    int m_y = 0;
};

// Moore-neighbour tracing with Jacob's stopping rule, clockwise on screen,
// from the region's first pixel in scan order.
std::vector<POINT> traceRegion(const std::vector<uint8_t>& mask, int w, int h)
{
    static const int dx[8] = {-1, -1, 0, 1, 1, 1, 0, -1}; // W NW N NE E SE S SW
    static const int dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    auto inside
        = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[static_cast<size_t>(y) * w + x]; };
    auto direction = [&](int ox, int oy) {
        for (int d = 0; d < 8; ++d)
            if (dx[d] == ox && dy[d] == oy)
                return d;
        return 0;
    };
    const auto first = std::find(mask.begin(), mask.end(), 1);
    std::vector<POINT> out;
    if (first == mask.end())
        return out;
    const LONG start = static_cast<LONG>(first - mask.begin());
    const POINT s {start % w, start / w};
    out.push_back(s);
    POINT c = s;
    int back = 0; // the pixel west of the first one is outside
    const int startBack = back;
    for (;;) {
        int found = -1;
        for (int i = 1; i <= 8; ++i) {
            const int d = (back + i) % 8;
            if (inside(c.x + dx[d], c.y + dy[d])) {
                found = d;
                break;
            }
        }
        if (found < 0)
            break; // a single pixel
        const int prev = (found + 7) % 8;
        const POINT q {c.x + dx[found], c.y + dy[found]};
        back = direction(dx[prev] - dx[found], dy[prev] - dy[found]);
        c = q;
        if (c.x == s.x && c.y == s.y && back == startBack)
            break;
        out.push_back(c);
    }
    return out;
}

} // namespace

} // namespace aoi

VT_EXPORT LONG AoiWandRegion(LONG image, LONG x, LONG y, LONG wandRange, BYTE* mask)
{
    try {
        aoi::WandJob job;
        if (!job.open(image, x, y, wandRange))
            return -1;
        if (mask)
            return job.run(mask);
        std::vector<uint8_t> m(static_cast<size_t>(job.width()) * job.height());
        return job.run(m.data());
    } catch (...) {
        return -1;
    }
}

VT_EXPORT LONG AoiWandOutline(LONG image, LONG x, LONG y, LONG wandRange, POINT* outline, LONG capacity)
{
    if (!outline || capacity < 2)
        return -1;
    try {
        aoi::WandJob job;
        if (!job.open(image, x, y, wandRange))
            return -1;
        std::vector<uint8_t> m(static_cast<size_t>(job.width()) * job.height());
        job.run(m.data());
        std::vector<POINT> points = aoi::traceRegion(m, job.width(), job.height());
        LONG n = static_cast<LONG>(points.size());
        while (n + 1 > capacity)
            n = aoi::halveOutline(points.data(), n);
        std::copy(points.begin(), points.begin() + n, outline);
        outline[n] = outline[0];
        return n + 1;
    } catch (...) {
        return -1;
    }
}
