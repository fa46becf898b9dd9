// The pseudo-colour dialogs' arithmetic (pcbar.h).
#include "pcbar.h"

#include "vtutil/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vtlut::pcbar {

namespace {

// Rows [from, to) of `count` equal parts of a strip, part k counted from
// the bottom: part k's rows start at bottom - (k + 1) x height / count.
int rowOfPart(const Strip& s, int k, int count)
{
    // The product is formed in 64 bits before the division. Neighbouring parts share the same
    // rounded edge, so they neither overlap nor leave a row between them.
    return s.bottom() - static_cast<int>(static_cast<int64_t>(k) * s.height / count);
}

int levelCount(const Divisions& d)
{
    return d.upper - d.lower + 1;
}

} // namespace

LevelSpan DivisionLevels(const Divisions& d, int division)
{
    const int n = d.count();
    if (division < 1 || division > n)
        return {};
    // With boundaries 63, 127 and 191 over levels 0-255, division 2 covers 64-127 and division 4
    // covers 192-255.
    const int first = division == 1 ? d.lower : d.boundaries[static_cast<size_t>(division - 2)] + 1;
    const int last = division == n ? d.upper : d.boundaries[static_cast<size_t>(division - 1)];
    return {first, last};
}

int DivisionOfLevel(const Divisions& d, int level)
{
    const int n = d.count();
    if (n == 0 || level < d.lower || level > d.upper)
        return 0;
    int j = 0;
    // Stops at the last division, which takes whatever lies above the last inner boundary. A level
    // equal to a boundary belongs to the division below it.
    while (j < n - 1 && level > d.boundaries[static_cast<size_t>(j)])
        ++j;
    return j + 1;
}

Band LevelBarRows(const Strip& bar, int level)
{
    const int l = std::clamp(level, 0, 255);
    // On a bar of 512 rows level 0 has the lowest two. On a bar of fewer than 256 rows some levels
    // get an empty band.
    return {rowOfPart(bar, l + 1, 256), rowOfPart(bar, l, 256)};
}

int LevelAtBarRow(const Strip& bar, int y)
{
    if (bar.height <= 0 || y < bar.top)
        return 255;
    if (y >= bar.bottom())
        return 0;
    // The level whose rows hold y: the largest l with rows starting at or
    // above y, i.e. bottom - l x height / 256 > y.
    const int fromBottom = bar.bottom() - y; // 1..height
    // The -1 keeps a part's top row in that part. With 512 rows, the second row from the bottom
    // gives 511 / 512 = 0, level 0; without it the result would be 1.
    int l = static_cast<int>((static_cast<int64_t>(fromBottom) * 256 - 1) / bar.height);
    return std::clamp(l, 0, 255);
}

int GreyStep(int level)
{
    const int l = std::clamp(level, 0, 255);
    // Rounds down to a multiple of 5: 57 becomes 55.
    return l - l % 5;
}

Band DivisionBand(const Divisions& d, const Strip& bar, int division)
{
    const LevelSpan span = DivisionLevels(d, division);
    const int levels = levelCount(d);
    if (levels <= 0 || division < 1 || division > d.count())
        return {};
    const int first = std::clamp(span.first - d.lower, 0, levels);
    // Not below first, so boundaries out of order give an empty band and not a reversed one.
    const int pastLast = std::clamp(span.last - d.lower + 1, first, levels);
    return {rowOfPart(bar, pastLast, levels), rowOfPart(bar, first, levels)};
}

int DivisionAtRow(const Divisions& d, const Strip& bar, int y)
{
    const int levels = levelCount(d);
    if (d.count() == 0 || levels <= 0 || bar.height <= 0)
        return 0;
    // A row above or below the strip counts as its nearest end row.
    const int row = std::clamp(y, bar.top, bar.bottom() - 1);
    // The level part holding the row: the largest k whose rows start at
    // or above it.
    const int fromBottom = bar.bottom() - row;
    const int k
        = std::clamp(static_cast<int>((static_cast<int64_t>(fromBottom) * levels - 1) / bar.height), 0, levels - 1);
    return DivisionOfLevel(d, d.lower + k);
}

int MarkerTop(const Divisions& d, const Strip& bar, int division, int markerHeight)
{
    const Band band = DivisionBand(d, bar, division);
    // The inner max keeps the bounds of clamp in order when the strip has no height.
    const int centre = std::clamp(band.centre(), bar.top, std::max(bar.top, bar.bottom() - 1));
    return centre - markerHeight / 2;
}

JoinLines Joins(const Divisions& d, const Strip& levelBar, const Strip& divisionBar)
{
    JoinLines j;
    j.lowerFrom = LevelBarRows(levelBar, d.lower).bottom;
    j.upperFrom = LevelBarRows(levelBar, d.upper).top;
    j.lowerTo = divisionBar.bottom();
    j.upperTo = divisionBar.top;
    return j;
}

LevelSpan RangeShown(const Divisions& d, int division)
{
    LevelSpan s = DivisionLevels(d, division);
    // A division that holds no level is shown as the single level it would start at.
    if (s.empty())
        s.last = s.first;
    return s;
}

int StoredLowerSide(int division, int level)
{
    if (division <= 1)
        return level;
    // The stored value is the last level of the division below: a lower side of 64 is kept as 63.
    // Division 1 has none below it, so its level is kept as it is.
    return std::max(0, level - 1);
}

int LevelOfIntensity(double value, const Scaling& s)
{
    if (!(s.scale != 0.0) || !std::isfinite(value))
        return 0;
    // Rounds to the nearest level: with scale 2 and offset 10, 210.8 gives 100 and 211 gives 101.
    // The limits are tested before the cast, which is undefined for values an int can't hold.
    const double level = (value - s.offset) / s.scale + 0.5;
    if (level <= 0.0)
        return 0;
    if (level >= 255.0)
        return 255;
    return static_cast<int>(level);
}

double IntensityOfLevel(int level, const Scaling& s)
{
    return level * s.scale + s.offset;
}

double LimitStep(const Scaling& s)
{
    if (s.real)
        return s.scale;
    // Whole-number images move in whole steps of at least 1: a scale of 16.06 gives 16, one of 0.5
    // gives 1.
    return std::max(1.0, std::trunc(s.scale));
}

EditRange LowerLimitEdit(int lower, int upper, const Scaling& s)
{
    EditRange e;
    e.minimum = s.offset;
    // Either factor moves a nonzero minimum slightly down: -10 becomes -10.001 and 10 becomes
    // 9.99.
    if (s.real)
        e.minimum *= s.offset < 0 ? 1.0001 : 0.999;
    // One level below the upper limit, so the two limits can't meet.
    e.maximum = IntensityOfLevel(upper - 1, s);
    e.step = LimitStep(s);
    // With upper at 0 the maximum falls below the minimum for a positive scale; the max keeps the
    // bounds valid for clamp, whose result is otherwise undefined.
    e.value = std::clamp(IntensityOfLevel(lower, s), e.minimum, std::max(e.minimum, e.maximum));
    return e;
}

EditRange UpperLimitEdit(int lower, int upper, const Scaling& s)
{
    EditRange e;
    e.minimum = IntensityOfLevel(lower + 1, s);
    e.maximum = s.maximum;
    // The mirror of the lower limit: a nonzero maximum moves slightly up, whatever its sign.
    if (s.real)
        e.maximum *= s.maximum > 0 ? 1.0001 : 0.999;
    e.step = LimitStep(s);
    e.value = std::clamp(IntensityOfLevel(upper, s), e.minimum, std::max(e.minimum, e.maximum));
    return e;
}

std::string IntensityText(double intensity, const Scaling& s, bool comma)
{
    if (s.real) {
        char text[32] = {};
        ftoa(intensity, text, static_cast<WORD>(FTOA_FORMAT(9, 0) | (comma ? FTOA_COMMA : 0)));
        return text;
    }
    char text[32];
    // The cast cuts the fraction off towards zero, and short numbers are padded on the left to
    // five characters.
    std::snprintf(text, sizeof text, "%5d", static_cast<int>(intensity));
    return text;
}

} // namespace vtlut::pcbar
