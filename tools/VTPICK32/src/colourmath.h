// The arithmetic of the colour pick tool, apart from any window: the 3-3-2
// colour cube of the grid's cells on colour images, the grid's geometry
// (which cell a point is over, where a cell is drawn), the nearest cube
// cell to a brush colour, and the colour editor's conversions between RGB
// and HSV (hue in degrees, saturation and value in percent) and between
// pointer positions in its field and strip and colour components.
#pragma once

#include <vtsys/wintypes.h>

#include <array>
#include <cstdint>

namespace vtpick {

// a x b / c with a 64-bit product, the quotient rounded to the nearest
// integer (halves away from zero); -1 when c is 0.
int MulDiv(int a, int b, int c);

struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Hue 0-359 (360: undefined, a grey), saturation and value 0-100.
struct Hsv {
    int hue = 0, saturation = 0, value = 0;
    bool operator==(const Hsv&) const = default;
};

inline constexpr int kColumns = 32;
inline constexpr int kRows = 8;
inline constexpr int kCells = kColumns * kRows;

// The colour of cell `cell` in the 3-3-2 cube: red and green 0, 36, 73,
// 109, 146, 182, 219, 255 by bits 7-5 and 4-2, blue 0, 85, 170, 255 by
// bits 1-0.
Rgb CubeColour(int cell);
std::array<Rgb, kCells> CubeColours();

// The cell of `table` nearest to `colour` (smallest squared distance; the
// lower index of equal distances).
int NearestCell(const std::array<Rgb, kCells>& table, Rgb colour);

// The grid of 32 x 8 cells inside the rectangle of its control.
struct Grid {
    RECT frame {}; // the grid control's rectangle in the dialog's client area
    int cell = 0;  // side of a cell in pixels

    // A grid in a control `width` pixels wide at (left, top): the cell
    // side that fits, the frame resized to 32 x s + 35 by 8 x s + 11.
    static Grid Fit(int left, int top, int width);
    // The cell under a client point, the point clipped into the frame.
    int cellAt(int x, int y) const;
    // A cell's square (right and bottom exclusive).
    RECT cellRect(int index) const;
};

// The colour editor's conversions.
Hsv RgbToHsv(Rgb colour);
Rgb HsvToRgb(Hsv colour);

// The colour editor's field and strip: pixels per unit x 10000 and the
// conversions between pointer positions and components.  `inner` is the
// control's rectangle one pixel in from its window rectangle.
enum Model : int { kModelRgb = 0, kModelHsv = 1 };

struct FieldGeometry {
    RECT field {}; // the field inside its frame (square)
    RECT strip {}; // the strip inside its frame
    int fieldScale = 0, stripScale = 0;

    void scale(int model);
    // RGB: green and blue from a field point; red from a strip point.
    void rgbFromField(int x, int y, int& green, int& blue) const;
    int redFromStrip(int y) const;
    POINT rgbMarker(int green, int blue) const;
    // HSV: saturation and value from a field point; hue from a strip point.
    void hsvFromField(int x, int y, int& saturation, int& value) const;
    int hueFromStrip(int y) const;
    POINT hsvMarker(int saturation, int value) const;
    // The strip position of the strip component (hue, or 255 - red).
    int stripPosition(int model, int component) const;
};

} // namespace vtpick
