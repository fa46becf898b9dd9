// The arithmetic of the contrast dialog's curve editor, without windows:
// the editor's logical square (0 to 255 on both axes, output upwards), the
// pick of the curve point nearest the mouse, the rules by which a dragged
// point moves (highlight and shadow along the input axis only, four- and
// eight-tone points along the output axis only), the free form drawn as
// straight runs between mouse positions, the X and Y fields, the
// statements that record a curve, the value texts and the dialog's layout
// figures.  Pure: every function works on the values it is given.
#ifndef VTLUT32_CURVEGEOM_H
#define VTLUT32_CURVEGEOM_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtlut::curve {

// The curve kinds the editor shows (the control kinds 3 to 6).
inline constexpr int kHiShad = 3;
inline constexpr int k4Tones = 4;
inline constexpr int k8Tones = 5;
inline constexpr int kFreeForm = 6;

// a x b / c in 64 bits, rounded to the nearest with halves away from
// zero, as the system's MulDiv; -1 when c is 0 or the result does not fit
// 32 bits.
int mulDiv(int64_t a, int64_t b, int64_t c);

// v kept in low..high.
int clampLevel(int v, int low = 0, int high = 255);

// One point of a point curve: (input level, output level), 0 to 255.
struct Point {
    int32_t in = 0;
    int32_t out = 0;
    bool operator==(const Point&) const = default;
};

// The number of points of a point curve kind (2, 5, 9); 0 for others.
int pointCount(int kind);

// The editor's client area of width x height pixels shows the logical
// square 0..255 x 0..255 on its pixels 0..width-1 and 0..height-1, output
// level 0 at the bottom.
struct EditorMap {
    int width = 0;
    int height = 0;
    int toLogicalX(int px) const;
    int toLogicalY(int py) const;
    int toDeviceX(int level) const;
    int toDeviceY(int level) const;
    // Whether client pixel (px, py) lies on the editor, `tolerance` pixels
    // beyond its edges counted in.
    bool contains(int px, int py, int tolerance = 2) const;
};

// The point of `points` nearest (x, y) by city-block distance |dx| + |dy|:
// the first of equally near ones; -1 when the nearest is more than 99
// away (or there are no points).
int nearestCurvePoint(std::span<const Point> points, int x, int y);

// The cursor coordinate brought back to `level` when it strays more than
// 10 from it (a point dragged along one axis keeps the cursor near it on
// the other).
int pullBack(int cursor, int level);

// The selected point of a point curve dragged to the logical position
// (x, y), both already clamped to 0..255.  Highlight/shadow (2 points):
// the point's input level := x, and when the highlight (point 1) then
// lies below the shadow (point 0) the other point takes the same input
// level; four and eight tones: the output level := y, the input level
// stays.  Whether a level changed.  *cursorX and *cursorY get where the
// cursor belongs afterwards (pulled back to the point on the axis it does
// not move along).
bool dragPoint(int kind, std::span<Point> points, int selected, int x, int y, int* cursorX, int* cursorY);

// The free form: table[i] is the curve's level at input i and offset[i]
// the free-form part of it (table[i] - offset[i] is what the other
// controls give).  Drawing from the selected column to the cursor column
// x at level y (both clamped to 0..255) sets every column between them,
// both ends included, on the straight line through (selected,
// table[selected]) and (x, y): m = clamp(n dy / dx + y2 - x2 dy / dx) with
// each quotient rounded as MulDiv does, (x1, y1) the lower and (x2, y2)
// the higher end; offset[n] := m - (table[n] - offset[n]), table[n] := m.
// Nothing changes while the cursor stays in the selected column.  Answers
// the new selected column (the cursor's).
int drawFreeForm(std::span<uint8_t, 256> table, std::span<int16_t, 256> offset, int selected, int x, int y);

// The fields X and Y: a typed text of digits only is a level; the answer
// of reading one.
enum class FieldValue {
    Level,      // *value holds the level
    OutOfRange, // over 255: the message that asks for 0 to 255
    Empty,      // nothing typed: nothing changes
};
FieldValue readLevelField(const std::string& text, int* value);
// Whether every character of `text` is a digit (others are refused while
// the user types).
bool digitsOnly(const std::string& text);

// Which fields a kind edits: kind 3 X only, kinds 4 and 5 Y only (both
// only while a point is selected), the free form both.
bool editsX(int kind, bool selected);
bool editsY(int kind, bool selected);

// The point (or free-form column) the fields show when the kind is
// chosen: the highlight point (1), point 2, point 4, column 127.
int fieldPoint(int kind);

// A committed X value: the selected highlight/shadow point's input level
// (other kinds do not take X).  Whether the curve changed.
bool commitX(int kind, std::span<Point> points, int selected, int value);
// A committed Y value: the selected tone point's output level, or for the
// free form the level of `column` (0 to 255; another column changes
// nothing): offset += value - table[column], table[column] := value.
bool commitY(int kind, std::span<Point> points, int selected, std::span<uint8_t, 256> table,
    std::span<int16_t, 256> offset, int column, int value);

// The statements that record a finished curve: "Lut(i) = v" lines (plain)
// and then the command (a result statement).
struct Recording {
    std::vector<std::string> lines;
    std::string command;
};
// The highlight/shadow curve records the two input levels, the tone
// curves their output levels.
Recording recordPoints(int kind, std::span<const Point> points);
// The free form records the 256 levels index + offset.
Recording recordFreeForm(std::span<const int16_t, 256> offset);

// The value controls' statements and texts.  Contrast is kept as 0 to 90
// and shown and recorded in percent; gamma is recorded and shown from
// gamma x 10000 as the core answers it for the index.
int contrastPercent(int recordValue);
int contrastRecordValue(int percent);
int gammaHundredths(int gammaTimes10000);
std::string brightnessText(int brightness);
std::string contrastText(int recordValue);
std::string gammaText(int gammaTimes10000);

// The dialog's layout figures (pixels).
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};
// Tick line k (0 to 10) beside a value control of the given top and height.
int tickY(int top, int height, int k);
// Channel button i (0 to 3): square, a quarter of the Apply button's
// width, in a row from the Apply button's left edge whose bottom lies
// 3/8 of the dialog's vertical base unit above the button.
Rect channelButton(const Rect& apply, int baseUnitY, int i);
// The compact dialog's width: the Apply button's left and right edges
// from the dialog's left edge, added.
int compactWidth(const Rect& dialog, const Rect& apply);
// The left edge of a dialog `width` wide at `left` kept from passing
// `screenRight`.
int fitLeft(int left, int width, int screenRight);

} // namespace vtlut::curve

#endif // VTLUT32_CURVEGEOM_H
