// Error diffusion to the 3-3-2 palette and to sixteen-colour screens, and
// the nearest of the sixteen standard colours.
#include "dither_internal.h"

#include "vtutil/display.h"

#include <array>
#include <new>

namespace vtdisplay {

namespace {

// Builds a table from the top input value and the intensity of each level.
template<size_t N> QuantTable makeQuant(const std::array<int, N>& upper, const std::array<int, N>& intensity)
{
    QuantTable q {};
    size_t level = 0;
    for (int v = 0; v < 256; ++v) {
        while (v > upper[level])
            ++level;
        q.level[v] = static_cast<BYTE>(level);
        q.error[v] = static_cast<int16_t>(v - intensity[level]);
    }
    q.topLevel = static_cast<BYTE>(N - 1);
    return q;
}

// One channel of one row.  Each pixel receives a quarter of the error of
// its left neighbour and of the three neighbours above (e[x], e[x + 1],
// e[x + 2] hold the previous row's errors of pixels x - 1, x, x + 1); e[x]
// is then overwritten with the left error so the next row finds this row's
// errors in the same places.
template<int Stride, typename Put>
inline void diffuse(const BYTE* in, const BYTE* table, int16_t* e, int n, const QuantTable& q, BYTE* out, Put put)
{
    int carry = 0;
    for (int x = 0; x < n; ++x) {
        const int value = table ? table[in[x * Stride]] : in[x * Stride];
        const int16_t sum = static_cast<int16_t>(carry + e[x] + e[x + 1] + e[x + 2]);
        const int v = static_cast<int16_t>(value + (sum >> 2));
        e[x] = static_cast<int16_t>(carry);
        BYTE level;
        if (v < 0) {
            level = 0;
            carry = v;
        } else if (v > 255) {
            level = q.topLevel;
            carry = v - 256;
        } else {
            level = q.level[v];
            carry = q.error[v];
        }
        put(out[x], level);
    }
}

} // namespace

const QuantTable& quant2Bit()
{
    static const QuantTable q = makeQuant<4>({42, 127, 212, 255}, {0, 85, 170, 255});
    return q;
}

const QuantTable& quant3Bit()
{
    static const QuantTable q
        = makeQuant<8>({18, 54, 91, 127, 164, 200, 237, 255}, {0, 36, 73, 109, 146, 182, 219, 255});
    return q;
}

const QuantTable& quantGrey16()
{
    static const QuantTable q = makeQuant<4>({63, 159, 224, 255}, {0, 128, 192, 255});
    return q;
}

const QuantTable& quant1Bit()
{
    static const QuantTable q = makeQuant<2>({128, 255}, {0, 255});
    return q;
}

bool Dither::prepare(int width, const BYTE* planes)
{
    if (width < 0)
        return false;
    try {
        m_errors.assign(3 * (static_cast<size_t>(width) + 2), 0);
    } catch (const std::bad_alloc&) {
        m_width = 0;
        m_errors.clear();
        return false;
    }
    m_width = width;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            m_tables[c][i] = planes ? planes[256 * c + i] : static_cast<BYTE>(i);
    return true;
}

void Dither::rgbTo332(const BYTE* rgb, BYTE* out, int count, bool mapped)
{
    const int n = count < m_width ? count : m_width;
    diffuse<3>(rgb, mapped ? nullptr : m_tables[0], errorRow(0), n, quant3Bit(), out,
        [](BYTE& o, BYTE level) { o = static_cast<BYTE>(level << 5); });
    diffuse<3>(rgb + 1, mapped ? nullptr : m_tables[1], errorRow(1), n, quant3Bit(), out,
        [](BYTE& o, BYTE level) { o |= static_cast<BYTE>(level << 2); });
    diffuse<3>(rgb + 2, mapped ? nullptr : m_tables[2], errorRow(2), n, quant2Bit(), out,
        [](BYTE& o, BYTE level) { o |= level; });
}

void Dither::rgbTo8(const BYTE* rgb, BYTE* out, int count, bool mapped)
{
    const int n = count < m_width ? count : m_width;
    for (int c = 0; c < 3; ++c) {
        const BYTE bit = static_cast<BYTE>(1u << c);
        diffuse<3>(rgb + c, mapped ? nullptr : m_tables[c], errorRow(c), n, quant1Bit(), out,
            [bit](BYTE& o, BYTE level) { o = static_cast<BYTE>(level ? (o | bit) : (o & ~bit)); });
    }
}

void Dither::greyTo4(const BYTE* grey, BYTE* out, int count)
{
    const int n = count < m_width ? count : m_width;
    diffuse<1>(grey, nullptr, errorRow(0), n, quantGrey16(), out, [](BYTE& o, BYTE level) { o = level; });
}

} // namespace vtdisplay

namespace {

struct StandardColour {
    BYTE red, green, blue, index;
};

// Ordered by red, as the search needs.
constexpr StandardColour kStandardColours[16] = {
    {0, 0, 0, 0},
    {0, 0, 128, 6},
    {0, 0, 255, 16},
    {0, 128, 0, 2},
    {0, 128, 128, 5},
    {0, 255, 0, 14},
    {0, 255, 255, 18},
    {128, 0, 0, 1},
    {128, 0, 128, 4},
    {128, 128, 0, 3},
    {128, 128, 128, 12},
    {192, 192, 192, 11},
    {255, 0, 0, 13},
    {255, 0, 255, 17},
    {255, 255, 0, 15},
    {255, 255, 255, 19},
};

long distance2(const StandardColour& c, int red, int green, int blue)
{
    const long dr = c.red - red, dg = c.green - green, db = c.blue - blue;
    return dr * dr + dg * dg + db * db;
}

} // namespace

VT_EXPORT int NearestStandardColour(int red, int green, int blue)
{
    constexpr int n = 16;
    int start = n - 1;
    for (int i = 0; i < n; ++i)
        if (kStandardColours[i].red >= red) {
            start = i;
            break;
        }
    int best = start;
    long bestDistance = distance2(kStandardColours[start], red, green, blue);
    // Step outward; a direction stops once its red difference alone is
    // worse than the best so far, since red only grows apart from there.
    int down = start - 1, up = start + 1;
    while (down >= 0 || up < n) {
        if (down >= 0) {
            const long dr = kStandardColours[down].red - red;
            if (dr * dr > bestDistance) {
                down = -1;
            } else {
                const long d = distance2(kStandardColours[down], red, green, blue);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = down;
                }
                --down;
            }
        }
        if (up < n) {
            const long dr = kStandardColours[up].red - red;
            if (dr * dr > bestDistance) {
                up = n;
            } else {
                const long d = distance2(kStandardColours[up], red, green, blue);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = up;
                }
                ++up;
            }
        }
    }
    return kStandardColours[best].index;
}
