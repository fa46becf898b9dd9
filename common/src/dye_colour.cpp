// A dye's emission wavelength as a hue on a circle of 252 steps (42 per
// sextant: red, yellow, green, cyan, blue, magenta) and as a display colour.
// Integer arithmetic throughout, division truncating toward zero, so the
// same wavelength always gives the same colour in every program of the suite.
#include "vtutil/dyes.h"

#include <algorithm>

VT_EXPORT int DyeWavelengthToHue(int w)
{
    if (w <= 380)
        return (15580 - 41 * w) / 80 + 210;
    if (w <= 440)
        return (18480 - 42 * w) / 60 + 168;
    if (w <= 490)
        return (20580 - 42 * w) / 50 + 126;
    if (w <= 510)
        return (21420 - 42 * w) / 20 + 84;
    if (w <= 580)
        return (24360 - 42 * w) / 70 + 42;
    if (w <= 645)
        return (27090 - 42 * w) / 65;
    return (32800 - 41 * w) / 155 + 210;
}

VT_EXPORT int DyeHueToWavelength(int h)
{
    if (h <= 42)
        return (2730 - 65 * h) / 42 + 580;
    if (h <= 84)
        return (5880 - 70 * h) / 42 + 510;
    if (h <= 126)
        return (3360 - 20 * h) / 84 + 490;
    if (h <= 168)
        return (8400 - 50 * h) / 84 + 440;
    if (h <= 210)
        return (12600 - 60 * h) / 42 + 380;
    return (20080 - 80 * h) / 41 + 300;
}

VT_EXPORT void DyeWavelengthToRGB(int w, BYTE* colour)
{
    if (!colour)
        return;
    int r, g, b;
    if (w <= 380) {
        r = 255, g = 0, b = (255 * w - 76500) / 80;
    } else if (w <= 440) {
        r = (112200 - 255 * w) / 60, g = 0, b = 255;
    } else if (w <= 490) {
        r = 0, g = (255 * w - 112200) / 50, b = 255;
    } else if (w <= 510) {
        r = 0, g = 255, b = (130050 - 255 * w) / 20;
    } else if (w <= 580) {
        r = (255 * w - 130050) / 70, g = 255, b = 0;
    } else if (w <= 645) {
        r = 255, g = (164475 - 255 * w) / 65, b = 0;
    } else {
        r = 255, g = 0, b = (255 * w - 164475) / 155;
    }
    // The bands are exact over 300-800 nm; outside it a component would
    // leave the byte range, so it is held at its nearest end.
    colour[0] = static_cast<BYTE>(std::clamp(r, 0, 255));
    colour[1] = static_cast<BYTE>(std::clamp(g, 0, 255));
    colour[2] = static_cast<BYTE>(std::clamp(b, 0, 255));
}

VT_EXPORT int DyeRGBToWavelength(const BYTE* colour)
{
    if (!colour)
        return 0;
    const int r = colour[0], g = colour[1], b = colour[2];
    if (r == g && g == b)
        return 0;
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    if (max == 0 || (255 * (max - min) + max / 2) / max == 0)
        return DyeHueToWavelength(255);
    const int delta = max - min;
    int hue;
    if (b > r && b > g)
        hue = 42 * (4 * delta + r - g) / delta;
    else if (g >= r)
        hue = 42 * (2 * delta + b - r) / delta;
    else
        hue = 42 * (g - b) / delta;
    if (hue < 0)
        hue += 252;
    if (hue > 252)
        hue = 252;
    return DyeHueToWavelength(hue);
}
