// The colour pick tool's arithmetic (colourmath.h).
#include "colourmath.h"

#include <algorithm>
#include <cstdlib>

namespace vtpick {

// Everything here is integer arithmetic, and MulDiv does the scaling for cell colours, HSV
// percentages and pointer positions, so its rounding and its -1 for a zero divisor matter to its
// callers. The grid half turns an index into a colour or a square, and a point back into an index.
// The field half works with the factors that FieldGeometry::scale derives from the two rectangles
// and the model, so scale has to run before a position is converted and again after either of them
// changes.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    // Adding half the divisor rounds halves away from zero, and working on magnitudes treats both
    // signs alike: 5 / 2 gives (5 + 1) / 2 = 3, and -5 / 2 gives -3.
    const long long magnitude = (std::llabs(product) + std::llabs(static_cast<long long>(c)) / 2) / std::llabs(c);
    return static_cast<int>((product < 0) != (c < 0) ? -magnitude : magnitude);
}

Rgb CubeColour(int cell)
{
    // The factor 36.43 spreads 0-7 over 0-255. Cell 200 has red 6, green 2 and blue 0, so it
    // becomes 219, 73, 0.
    return Rgb {MulDiv(cell >> 5, 3643, 100), MulDiv((cell >> 2) & 7, 3643, 100), (cell & 3) * 85};
}

std::array<Rgb, kCells> CubeColours()
{
    std::array<Rgb, kCells> table {};
    for (int i = 0; i < kCells; ++i)
        table[size_t(i)] = CubeColour(i);
    return table;
}

int NearestCell(const std::array<Rgb, kCells>& table, Rgb colour)
{
    int best = 0;
    long best2 = -1;
    for (int i = 0; i < kCells; ++i) {
        const Rgb& c = table[size_t(i)];
        const long dr = c.red - colour.red, dg = c.green - colour.green, db = c.blue - colour.blue;
        const long d2 = dr * dr + dg * dg + db * db;
        // A negative best2 means that no cell has been measured yet; the strict comparison keeps
        // the lower index on a tie.
        if (best2 < 0 || d2 < best2) {
            best = i;
            best2 = d2;
            if (d2 == 0)
                break;
        }
    }
    return best;
}

Grid Grid::Fit(int left, int top, int width)
{
    Grid g;
    // Cells sit one pixel apart, so the pitch is the side + 1. A width of 258 gives side 7 and a
    // frame 259 wide, and fitting that frame again gives 7 once more, so repeated calls keep the
    // size.
    g.cell = std::max((width - 2) / kColumns - 1, 3);
    g.frame = RECT {left, top, left + kColumns * g.cell + 35, top + kRows * g.cell + 11};
    return g;
}

int Grid::cellAt(int x, int y) const
{
    x = std::clamp<int>(x, int(frame.left), int(frame.right) - 1);
    y = std::clamp<int>(y, int(frame.top), int(frame.bottom) - 1);
    // With side 7 the last offset, 258, divides to 32; the minimum pulls such leftover pixels into
    // column 31.
    const int column = std::min((x - int(frame.left)) / (cell + 1), kColumns - 1);
    const int row = std::min((y - int(frame.top)) / (cell + 1), kRows - 1);
    return row * kColumns + column;
}

RECT Grid::cellRect(int index) const
{
    const int column = index % kColumns, row = index / kColumns;
    const int left = int(frame.left) + 1 + (cell + 1) * column + 1;
    const int top = int(frame.top) + 1 + (cell + 1) * row + 1;
    return RECT {left, top, left + cell, top + cell};
}

Hsv RgbToHsv(Rgb c)
{
    const int high = std::max({c.red, c.green, c.blue});
    const int low = std::min({c.red, c.green, c.blue});
    const int d = high - low;
    int offset = 0;
    if (c.blue > c.red && c.blue > c.green)
        offset = 4 * d + c.red - c.green;
    else if (c.red > c.green && c.blue <= c.red)
        offset = c.green - c.blue;
    else
        offset = 2 * d + c.blue - c.red;
    const int saturation = high == 0 ? 0 : (d * 255 + high / 2) / high;
    int hue = 360;
    // For a grey both d and saturation are 0, so the division is skipped and hue stays 360.
    if (saturation != 0) {
        hue = offset * 60 / d; // C++ truncates toward zero
        // Reds that lean towards blue come out negative: 255, 0, 128 gives -30, which wraps to
        // 330.
        if (hue < 0)
            hue += 360;
        hue = std::min(hue, 360);
    }
    return Hsv {hue, MulDiv(saturation, 3921, 10000), MulDiv(high, 3921, 10000)};
}

Rgb HsvToRgb(Hsv c)
{
    const int s = MulDiv(c.saturation, 10000, 3921);
    const int v = MulDiv(c.value, 10000, 3921);
    if (s == 0 || c.hue > 360)
        return Rgb {v, v, v};
    const int hue = c.hue == 360 ? 0 : c.hue;
    const int chroma = (s * v + 127) / 255;
    // Hue 30 at full saturation and value has chroma 255 and x 128, which gives 255, 128, 0.
    const int x = ((hue % 60) * chroma + 30) / 60;
    const int low = v - chroma;
    switch (hue / 60) {
    case 0:
        return Rgb {v, low + x, low};
    case 1:
        return Rgb {v - x, v, low};
    case 2:
        return Rgb {low, v, low + x};
    case 3:
        return Rgb {low, v - x, v};
    case 4:
        return Rgb {low + x, low, v};
    default:
        return Rgb {v, low, v - x};
    }
}

void FieldGeometry::scale(int model)
{
    const int width = int(field.right - field.left);
    const int height = int(strip.bottom - strip.top);
    // The one-pixel frame leaves width - 2 pixels, which are width - 3 steps. A field 203 wide
    // gives 7843 for RGB and 20000 for HSV.
    fieldScale = MulDiv(width - 3, 10000, model == kModelRgb ? 255 : 100);
    stripScale = MulDiv(height - 3, 10000, model == kModelRgb ? 255 : 360);
}

void FieldGeometry::rgbFromField(int x, int y, int& green, int& blue) const
{
    x = std::clamp<int>(x, int(field.left), int(field.right) - 1);
    y = std::clamp<int>(y, int(field.top), int(field.bottom) - 1);
    green = std::clamp(MulDiv(x - int(field.left) - 1, 10000, fieldScale), 0, 255);
    blue = std::clamp(255 - MulDiv(y - int(field.top) - 1, 10000, fieldScale), 0, 255);
}

int FieldGeometry::redFromStrip(int y) const
{
    return 255 - std::clamp(MulDiv(y - int(strip.top), 10000, stripScale), 0, 255);
}

POINT FieldGeometry::rgbMarker(int green, int blue) const
{
    return POINT {
        field.left + MulDiv(green, fieldScale, 10000) + 1, field.top + MulDiv(255 - blue, fieldScale, 10000) + 1};
}

void FieldGeometry::hsvFromField(int x, int y, int& saturation, int& value) const
{
    x = std::clamp<int>(x, int(field.left), int(field.right) - 1);
    y = std::clamp<int>(y, int(field.top), int(field.bottom) - 1);
    saturation = std::clamp(MulDiv(x - int(field.left) - 1, 10000, fieldScale), 0, 100);
    value = std::clamp(100 - MulDiv(y - int(field.top) - 1, 10000, fieldScale), 0, 100);
    // Each row of the HSV field holds the full saturation range in a width that shrinks towards
    // the bottom. In a field 203 wide, offset (51, 101) has value 50 and row 5050, so the unscaled
    // 25 becomes saturation 50.
    const int row = MulDiv(int(field.bottom) - y, 10000, int(field.right - field.left) - 1);
    saturation = row <= 0 ? 100 : std::min(MulDiv(saturation, 10000, row), 100);
}

int FieldGeometry::hueFromStrip(int y) const
{
    return std::clamp(MulDiv(y - int(strip.top), 10000, stripScale), 0, 359);
}

POINT FieldGeometry::hsvMarker(int saturation, int value) const
{
    const int width = int(field.right - field.left), height = int(field.bottom - field.top);
    const int y = MulDiv(100 - value, fieldScale, 10000) + 1;
    // This undoes the stretching in hsvFromField: in the same field, saturation 50 and value 50
    // land on offset (51, 101) again.
    const int x = MulDiv(MulDiv(saturation, fieldScale, 10000), height - y, width - 1) + 1;
    return POINT {field.left + x, field.top + y};
}

int FieldGeometry::stripPosition(int model, int component) const
{
    const int units = model == kModelRgb ? 255 - component : component;
    return int(strip.top) + MulDiv(units, stripScale, 10000);
}

} // namespace vtpick
