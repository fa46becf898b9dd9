// Pixels of bitmaps and window surfaces in the DIB layout.
#include "gdi_internal.h"
#include "vtbase/dib.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vtsys::gdi {

namespace {

// Largest pixel block a bitmap may have; bigger requests fail cleanly.
constexpr int64_t kMaxSurfaceBytes = int64_t(1) << 31;

// Position of the lowest set bit: 0x7C00 gives 10 and 0x00FF00 gives 8. An all-zero mask gives 0,
// since the loop tests for it first and would otherwise never end.
int maskShift(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Counts the unbroken run of ones that starts at the lowest set bit: 0x03E0 is shifted down to
// 0x1F and gives 5. A zero mask gives 0 bits, which expand and rawOf both turn into a channel
// value of 0.
int maskBits(uint32_t mask)
{
    mask >>= maskShift(mask);
    int n = 0;
    while (mask & 1u) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// 32 bits with red, green and blue a byte each, as 24 bits hold them.
bool standardMasks32(int bpp, const uint32_t* masks)
{
    return bpp == 32 && masks[0] == 0xFF0000u && masks[1] == 0x00FF00u && masks[2] == 0x0000FFu;
}

// Expands a channel of n bits to 8 bits, replicating the top bits so that
// the largest value gives 255.
uint32_t expand(uint32_t v, int bits)
{
    // A channel without a mask reads as 0. The loop below must not see zero bits, as its step
    // would then never advance.
    if (bits <= 0)
        return 0;
    // Wider channels keep their top eight bits: the 10-bit value 0x3FF becomes 0xFF.
    if (bits >= 8)
        return (v >> (bits - 8)) & 0xFF;
    uint32_t out = v << (8 - bits);
    // Five bits, 0x1F: out starts as 0xF8, and the copy shifted down by 5 fills the low bits to
    // give 0xFF.
    for (int have = bits; have < 8; have += bits)
        out |= v << (8 - bits) >> have;
    return out & 0xFF;
}

} // namespace

// Compares squared distances, at most 3 * 255 * 255, which fits an int. The strict comparison lets
// the lowest index win a tie. An empty table also gives 0, so callers have to check for that
// themselves.
int nearestIndex(const COLORREF* table, int count, COLORREF color)
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int best = 0;
    int bestDist = std::numeric_limits<int>::max();
    for (int i = 0; i < count; ++i) {
        const int dr = GetRValue(table[i]) - r;
        const int dg = GetGValue(table[i]) - g;
        const int db = GetBValue(table[i]) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

bool Surface::allocate(int w, int h, int bitsPerPixel, bool topDownRows)
{
    if (w <= 0 || h <= 0)
        return false;
    if (!vtbase::isDibBitCount(bitsPerPixel))
        return false;
    // Rows are padded to whole 32-bit words: five pixels of 24 bits are 120 bits, which round up
    // to 16 bytes. The sum is done in 64 bits because width times depth can pass the range of int.
    const int64_t rowBytes = ((int64_t(w) * bitsPerPixel + 31) / 32) * 4;
    if (rowBytes * h > kMaxSurfaceBytes)
        return false;
    width = w;
    height = h;
    bpp = bitsPerPixel;
    stride = static_cast<int>(rowBytes);
    topDown = topDownRows;
    try {
        storage.assign(static_cast<size_t>(rowBytes * h), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Only an unset red mask brings in the defaults, so a caller with its own masks sets them
    // before calling. The 16-bit default is five bits per channel.
    if (bpp == 16 && !masks[0]) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bpp == 32 && !masks[0]) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    return true;
}

// Returns the stored value, a palette index or packed channels, which colorOf turns into a colour.
// Coordinates are not checked here, so callers clip first.
uint32_t Surface::get(int x, int y) const
{
    const uint8_t* r = row(y);
    switch (bpp) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
        return (r[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
    case 8:
        return r[x];
    case 16:
        return r[2 * x] | (uint32_t(r[2 * x + 1]) << 8);
    case 24:
        return r[3 * x] | (uint32_t(r[3 * x + 1]) << 8) | (uint32_t(r[3 * x + 2]) << 16);
    default:
        return reinterpret_cast<const uint32_t*>(r)[x];
    }
}

// Takes a value in the form rawOf returns. Below 8 bits a byte holds several pixels, so the
// neighbours' bits are read and written back.
void Surface::set(int x, int y, uint32_t v)
{
    uint8_t* r = row(y);
    switch (bpp) {
    case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
        r[x >> 3] = (v & 1u) ? (r[x >> 3] | bit) : (r[x >> 3] & ~bit);
        break;
    }
    case 4:
        r[x >> 1] = (x & 1) ? ((r[x >> 1] & 0xF0) | (v & 0x0F)) : ((r[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
        break;
    case 8:
        r[x] = static_cast<uint8_t>(v);
        break;
    case 16:
        r[2 * x] = static_cast<uint8_t>(v);
        r[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        break;
    case 24:
        r[3 * x] = static_cast<uint8_t>(v);
        r[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        r[3 * x + 2] = static_cast<uint8_t>(v >> 16);
        break;
    default:
        reinterpret_cast<uint32_t*>(r)[x] = v;
        break;
    }
}

// Fills x0 up to but not including x1. Like set, it does not clip.
void Surface::fillSpan(int y, int x0, int x1, uint32_t v)
{
    if (x1 <= x0)
        return;
    uint8_t* r = row(y);
    switch (bpp) {
    case 8:
        std::memset(r + x0, static_cast<uint8_t>(v), static_cast<size_t>(x1 - x0));
        break;
    case 32:
        std::fill(reinterpret_cast<uint32_t*>(r) + x0, reinterpret_cast<uint32_t*>(r) + x1, v);
        break;
    default:
        for (int x = x0; x < x1; ++x)
            set(x, y, v);
        break;
    }
}

std::vector<COLORREF> Surface::colorTable() const
{
    if (systemPalette) {
        const COLORREF* sys = systemPaletteColors();
        return std::vector<COLORREF>(sys, sys + 256);
    }
    std::vector<COLORREF> t;
    t.reserve(colors.size());
    for (const RGBQUAD& q : colors)
        t.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    return t;
}

uint32_t Surface::rawOf(COLORREF rgb) const
{
    // The top byte of a COLORREF is not part of the colour and would upset the comparisons below.
    rgb &= 0x00FFFFFF;
    // A sixteen-colour screen is stored in 32-bit pixels, so the limit to the standard colours is
    // applied here and not by the pixel format.
    if (sixteenColours)
        rgb = nearestStandardColor(rgb);
    if (systemPalette)
        return nearestSystemIndex(rgb);
    if (mono) // white and colours nearer white than black are 1
        return (GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb)) >= 384 ? 1u : 0u;
    switch (bpp) {
    case 1:
    case 4:
    case 8: {
        const std::vector<COLORREF> t = colorTable();
        return t.empty() ? 0u : static_cast<uint32_t>(nearestIndex(t.data(), static_cast<int>(t.size()), rgb));
    }
    case 24:
        return (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) | GetBValue(rgb);
    default: {
        if (standardMasks32(bpp, masks))
            return (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) | GetBValue(rgb);
        uint32_t v = 0;
        const uint32_t ch[3] = {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
        for (int i = 0; i < 3; ++i) {
            const int bits = maskBits(masks[i]);
            // Drops the low bits, then moves the rest into place: red 200 in a 5-bit channel is
            // 25, stored as 0x6400 under mask 0x7C00. The limit of 8 keeps the shift from going
            // negative for wider masks.
            v |= ((ch[i] >> (8 - std::min(bits, 8))) << maskShift(masks[i])) & masks[i];
        }
        return v;
    }
    }
}

COLORREF Surface::colorOf(uint32_t raw) const
{
    if (systemPalette)
        return systemPaletteColors()[raw & 0xFF];
    if (mono)
        return (raw & 1u) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    switch (bpp) {
    case 1:
    case 4:
    case 8: {
        // Tables may be shorter than the depth allows; an index past the end reads as black.
        if (raw < colors.size()) {
            const RGBQUAD& q = colors[raw];
            return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
        return 0;
    }
    case 24:
        return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
    default: {
        if (standardMasks32(bpp, masks)) // the common case, without the mask walk
            return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
        uint32_t ch[3];
        // Reverses rawOf up to the lost precision: the 5-bit value 25 expands to 206, where 200
        // went in.
        for (int i = 0; i < 3; ++i)
            ch[i] = expand((raw & masks[i]) >> maskShift(masks[i]), maskBits(masks[i]));
        return RGB(ch[0], ch[1], ch[2]);
    }
    }
}

} // namespace vtsys::gdi
