// The pseudo-colour dialogs' arithmetic, apart from any window: the level
// bar (display levels 0-255 from the bottom up), the division bar (the
// levels L..U stretched over its whole height, each division a band as
// high as its levels), which division a pointer on the bar is on, where
// the marker of the current division goes, the lines that join the two
// bars, the division editor's range control, and the limit edits'
// intensities.  Pure: every function works on the values it is given.
//
// Divisions are 1-based.  Division i covers the display levels from its
// first level (L for i = 1, else boundary i-2 plus 1) to its last level
// (U for i = N, else boundary i-1); a division whose boundary equals the
// one before covers no level and has an empty band.
#ifndef VTLUT32_PCBAR_H
#define VTLUT32_PCBAR_H

#include <cstdint>
#include <span>
#include <string>

namespace vtlut::pcbar {

// The divisions as the state holds them: N = boundaries.size().
struct Divisions {
    int lower = 0; // L
    int upper = 0; // U
    std::span<const int16_t> boundaries;
    int count() const { return static_cast<int>(boundaries.size()); }
};

// Division i's first and last level (first = last + 1 when it is empty);
// {0, -1} for a division outside 1..N.
struct LevelSpan {
    int first = 0;
    int last = -1;
    bool empty() const { return last < first; }
};
LevelSpan DivisionLevels(const Divisions& d, int division);

// The division that shows display level `level` as the display table
// does (the first division whose last level is at or above it; levels
// above the next-to-last boundary belong to division N); 0 for levels
// outside L..U and without divisions.
int DivisionOfLevel(const Divisions& d, int level);

// A vertical strip of the dialog: `top` its first row, `height` its rows.
struct Strip {
    int top = 0;
    int height = 0;
    int bottom() const { return top + height; }
};

// Rows [top, bottom) of a band; empty when top == bottom.
struct Band {
    int top = 0;
    int bottom = 0;
    int centre() const { return (top + bottom) / 2; }
    bool empty() const { return bottom <= top; }
};

// ---- The level bar: 256 levels, level 0 at the bottom ----

// The rows of display level `level` (0-255).
Band LevelBarRows(const Strip& bar, int level);
// The level shown at row y (rows above the bar give 255, below it 0).
int LevelAtBarRow(const Strip& bar, int y);
// The grey the level bar shows for a level outside L..U: steps of 5
// levels (0, 5, 10, ...).
int GreyStep(int level);

// ---- The division bar: L..U over the whole height, L at the bottom ----

// The rows of division i's band; empty for a division that covers no
// level, and for a bar without divisions.
Band DivisionBand(const Divisions& d, const Strip& bar, int division);
// The division whose band holds row y, a row above or below the bar
// taken as its top or bottom row (so that a drag past the ends selects
// the last or the first division); never an empty division; 0 without
// divisions.
int DivisionAtRow(const Divisions& d, const Strip& bar, int y);

// Where the marker of the current division goes: its top row, centred
// on the division's band (on the band's place when the band is empty),
// its centre kept on the bar's rows.  The marker is `markerHeight` rows
// high.
int MarkerTop(const Divisions& d, const Strip& bar, int division, int markerHeight);

// The two lines that join the level bar at L and U to the division bar's
// ends: the rows they start at on the level bar (the bottom of L's rows,
// the top of U's rows) and end at on the division bar (its bottom and
// its top).
struct JoinLines {
    int lowerFrom = 0, lowerTo = 0;
    int upperFrom = 0, upperTo = 0;
};
JoinLines Joins(const Divisions& d, const Strip& levelBar, const Strip& divisionBar);

// ---- The division editor's range control ----

// The range the control shows for division i: from its first level to
// its last (an empty division shows its first level at both ends).
LevelSpan RangeShown(const Divisions& d, int division);
// The value stored for the lower thumb at level `level` (what
// VtPcSetRange stores as the lower side): L itself for division 1, for
// a later division the boundary before it, one level below the thumb so
// that the division begins at the thumb (at least 0).
int StoredLowerSide(int division, int level);

// ---- The limit edits: levels shown as intensities ----

// Intensity of display level d: d x scale + offset.
struct Scaling {
    double scale = 1.0;
    double offset = 0.0;
    double maximum = 255.0; // intensity of level 255
    bool real = false;      // floating-point image: fractions shown
};

// The level of a typed intensity: trunc((value - offset) / scale + 0.5),
// kept in 0..255.
int LevelOfIntensity(double value, const Scaling& s);
// The intensity of a level: d x scale + offset.
double IntensityOfLevel(int level, const Scaling& s);

// What a limit edit holds: its minimum, maximum, step and value.
struct EditRange {
    double minimum = 0, maximum = 0, step = 1, value = 0;
};
// The lower-limit edit: minimum the offset (a floating-point one moved
// outward: x 1.0001 when negative, x 0.999 otherwise), maximum the
// intensity of U - 1, value the intensity of L held between them.
EditRange LowerLimitEdit(int lower, int upper, const Scaling& s);
// The upper-limit edit: minimum the intensity of L + 1, maximum the
// intensity of level 255 (a floating-point one moved outward: x 1.0001
// when positive, x 0.999 otherwise), value the intensity of U held
// between them.
EditRange UpperLimitEdit(int lower, int upper, const Scaling& s);
// The step of both: the scale (floating point) or its truncation, at
// least 1.
double LimitStep(const Scaling& s);

// The text of a limit or a division's end as an intensity: "%5d" of the
// truncated intensity, or for a floating-point image the exact value in
// 9 significant digits (with a decimal comma when asked).
std::string IntensityText(double intensity, const Scaling& s, bool comma);

} // namespace vtlut::pcbar

#endif // VTLUT32_PCBAR_H
