// The byte hue circle: 252 hue steps, 42 per sextant; hue 255 is no hue.
#include "vtutil/huecircle.h"

#include <algorithm>

namespace {

void toHsv(const BYTE* rgb, BYTE* hsv)
{
    const int r = rgb[0], g = rgb[1], b = rgb[2];
    const int top = std::max({r, g, b});
    const int bottom = std::min({r, g, b});
    int h = HUE_NONE, s = 0;
    if (top != 0)
        s = ((top - bottom) * 255 + top / 2) / top;
    if (s != 0) {
        const int d = top - bottom;
        if (b > r && b > g)
            h = (4 * d + r - g) * HUE_SEXTANT_STEPS / d;
        else if (g >= r)
            h = (2 * d + b - r) * HUE_SEXTANT_STEPS / d;
        else
            h = (g - b) * HUE_SEXTANT_STEPS / d;
        if (h < 0)
            h += HUE_CIRCLE_STEPS;
    }
    hsv[0] = static_cast<BYTE>(h);
    hsv[1] = static_cast<BYTE>(s);
    hsv[2] = static_cast<BYTE>(top);
}

void toRgb(const BYTE* hsv, BYTE* rgb)
{
    const int h = hsv[0], s = hsv[1], v = hsv[2];
    if (s == 0 || h > HUE_CIRCLE_STEPS) {
        rgb[0] = rgb[1] = rgb[2] = static_cast<BYTE>(v);
        return;
    }
    const int e = (v * s + 127) / 255;
    const int f = ((h % HUE_SEXTANT_STEPS) * e + HUE_SEXTANT_STEPS / 2) / HUE_SEXTANT_STEPS;
    // The four levels a channel takes, and which of them red, green and
    // blue take in each sextant; sextant 6 is hue 252 alone, shown as 0.
    enum { kTop, kRising, kFalling, kLow };
    static constexpr BYTE kSextantLevels[7][3] = {
        {kTop, kRising, kLow},
        {kFalling, kTop, kLow},
        {kLow, kTop, kRising},
        {kLow, kFalling, kTop},
        {kRising, kLow, kTop},
        {kTop, kLow, kFalling},
        {kTop, kRising, kLow},
    };
    const int levels[4] = {v, v - e + f, v - f, v - e};
    const BYTE* sextant = kSextantLevels[h / HUE_SEXTANT_STEPS];
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<BYTE>(levels[sextant[c]]);
}

// Converts `count` triples one by one through a copy, so that out may be in.
void convertTriples(BYTE* out, const BYTE* in, int count, void (*convert)(const BYTE*, BYTE*))
{
    if (!out || !in)
        return;
    for (int i = 0; i < count; ++i) {
        BYTE triple[3];
        convert(in + 3 * i, triple);
        std::copy(triple, triple + 3, out + 3 * i);
    }
}

} // namespace

VT_EXPORT void RgbToHsv(BYTE* out, const BYTE* in, int count)
{
    convertTriples(out, in, count, toHsv);
}

VT_EXPORT void HsvToRgb(BYTE* out, const BYTE* in, int count)
{
    convertTriples(out, in, count, toRgb);
}
