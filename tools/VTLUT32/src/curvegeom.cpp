// The curve editor's arithmetic (curvegeom.h).
#include "curvegeom.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vtlut::curve {

// Does the integer arithmetic behind the curve editor: it converts between pixels and levels,
// picks and drags points, draws the free form, checks typed values and words the recorded
// statements. The functions keep no state of their own; those that edit write into the caller's
// points or tables through spans. mulDiv carries the scaling and the line drawing, so its rounding
// decides which level a pixel gets. drawFreeForm and commitY change table and offset together, so
// that their difference, the share of the other controls, stays as it was.
int mulDiv(int64_t a, int64_t b, int64_t c)
{
    // -1 can also be a true quotient, so a caller cannot recognise the failure from the value; the
    // EditorMap functions rule out a zero divisor beforehand.
    if (c == 0)
        return -1;
    const int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t n = product < 0 ? -product : product;
    const int64_t d = c < 0 ? -c : c;
    // Half the divisor added before a truncating division rounds to the nearest: 5 x 1 / 2 gives
    // (5 + 1) / 2 = 3. Working on magnitudes makes -5 x 1 / 2 give -3 in the same way.
    int64_t q = (n + d / 2) / d;
    if (negative)
        q = -q;
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(q);
}

int clampLevel(int v, int low, int high)
{
    return std::clamp(v, low, high);
}

int pointCount(int kind)
{
    switch (kind) {
    case kHiShad:
        return 2;
    case k4Tones:
        return 5;
    case k8Tones:
        return 9;
    default:
        return 0;
    }
}

int EditorMap::toLogicalX(int px) const
{
    return width > 1 ? mulDiv(px, 255, width - 1) : 0;
}

int EditorMap::toLogicalY(int py) const
{
    // Pixel rows count downwards and levels upwards, hence the flip: at height 101, row 0 gives
    // 255, row 100 gives 0 and row 50 gives 128. Rows outside the area give levels outside 0 to
    // 255, as nothing is clamped here.
    return height > 1 ? mulDiv(height - 1 - py, 255, height - 1) : 0;
}

int EditorMap::toDeviceX(int level) const
{
    return width > 1 ? mulDiv(level, width - 1, 255) : 0;
}

int EditorMap::toDeviceY(int level) const
{
    return height > 1 ? height - 1 - mulDiv(level, height - 1, 255) : 0;
}

bool EditorMap::contains(int px, int py, int tolerance) const
{
    return px >= -tolerance && px <= width - 1 + tolerance && py >= -tolerance && py <= height - 1 + tolerance;
}

int nearestCurvePoint(std::span<const Point> points, int x, int y)
{
    // Two points within 0 to 255 are at most 510 apart, so the first one always beats the starting
    // 5000. With no points 5000 remains and the distance test at the end answers -1.
    int best = 5000, found = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        const int d = std::abs(points[i].in - x) + std::abs(points[i].out - y);
        if (d < best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    return best > 99 ? -1 : found;
}

int pullBack(int cursor, int level)
{
    return std::abs(cursor - level) > 10 ? level : cursor;
}

bool dragPoint(int kind, std::span<Point> points, int selected, int x, int y, int* cursorX, int* cursorY)
{
    int cx = x, cy = y;
    bool changed = false;
    if (selected >= 0 && static_cast<size_t>(selected) < points.size()) {
        Point& p = points[static_cast<size_t>(selected)];
        if (kind == kHiShad && points.size() >= 2) {
            if (p.in != x) {
                p.in = x;
                changed = true;
            }
            // Keeps the shadow at or below the highlight: with inputs 40 and 200, dragging point 1
            // to 30 leaves both at 30.
            if (points[1].in < points[0].in)
                points[selected == 0 ? 1 : 0].in = x;
            cy = pullBack(y, p.out);
        } else if (kind == k4Tones || kind == k8Tones) {
            if (p.out != y) {
                p.out = y;
                changed = true;
            }
            cx = pullBack(x, p.in);
        }
    }
    if (cursorX)
        *cursorX = cx;
    if (cursorY)
        *cursorY = cy;
    return changed;
}

int drawFreeForm(std::span<uint8_t, 256> table, std::span<int16_t, 256> offset, int selected, int x, int y)
{
    x = clampLevel(x);
    y = clampLevel(y);
    selected = clampLevel(selected);
    // This return also keeps dx from being 0 in the divisions below.
    if (x == selected)
        return selected;
    int x1 = selected, y1 = table[static_cast<size_t>(selected)], x2 = x, y2 = y;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dy = y2 - y1, dx = x2 - x1;
    // From column 10 at level 20 to column 14 at level 30, dy is 10, dx is 4 and base is 30 - 35 =
    // -5, so column 12 gets 30 - 5 = 25. The quotients at the two ends differ by exactly dy and
    // round alike, so the run meets both end levels.
    const int base = y2 - mulDiv(x2, dy, dx);
    for (int n = x1; n <= x2; ++n) {
        const int m = clampLevel(mulDiv(n, dy, dx) + base);
        const auto i = static_cast<size_t>(n);
        // Needs the old table value, so it must come before the table is written: level 100 with
        // offset 20 leaves 80 to the other controls, and a new level of 130 gives offset 50.
        offset[i] = static_cast<int16_t>(m - (table[i] - offset[i]));
        table[i] = static_cast<uint8_t>(m);
    }
    return x;
}

bool digitsOnly(const std::string& text)
{
    // An empty text passes, which lets a field be cleared while typing; a minus sign does not.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

FieldValue readLevelField(const std::string& text, int* value)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return FieldValue::Empty;
    size_t last = text.find_last_not_of(' ');
    const std::string digits = text.substr(first, last - first + 1);
    if (!digitsOnly(digits))
        return FieldValue::Empty;
    // Longer texts than a level are over 255 however they go on.
    if (digits.size() > 4)
        return FieldValue::OutOfRange;
    // At most four digits arrive here, so atoi cannot overflow, and "0255" reads as 255.
    const int v = std::atoi(digits.c_str());
    if (v > 255)
        return FieldValue::OutOfRange;
    if (value)
        *value = v;
    return FieldValue::Level;
}

bool editsX(int kind, bool selected)
{
    return kind == kFreeForm || (kind == kHiShad && selected);
}

bool editsY(int kind, bool selected)
{
    return kind == kFreeForm || ((kind == k4Tones || kind == k8Tones) && selected);
}

int fieldPoint(int kind)
{
    switch (kind) {
    case kHiShad:
        return 1;
    case k4Tones:
        return 2;
    case k8Tones:
        return 4;
    case kFreeForm:
        return 127;
    default:
        return -1;
    }
}

bool commitX(int kind, std::span<Point> points, int selected, int value)
{
    if (kind != kHiShad || selected < 0 || static_cast<size_t>(selected) >= points.size() || value < 0 || value > 255)
        return false;
    Point& p = points[static_cast<size_t>(selected)];
    if (p.in == value)
        return false;
    p.in = value;
    return true;
}

bool commitY(int kind, std::span<Point> points, int selected, std::span<uint8_t, 256> table,
    std::span<int16_t, 256> offset, int column, int value)
{
    if (value < 0 || value > 255)
        return false;
    if (kind == k4Tones || kind == k8Tones) {
        if (selected < 0 || static_cast<size_t>(selected) >= points.size())
            return false;
        Point& p = points[static_cast<size_t>(selected)];
        if (p.out == value)
            return false;
        p.out = value;
        return true;
    }
    if (kind != kFreeForm || column < 0 || column > 255)
        return false;
    const auto i = static_cast<size_t>(column);
    if (table[i] == value)
        return false;
    // Reads the old level before the next statement replaces it.
    offset[i] = static_cast<int16_t>(offset[i] + value - table[i]);
    table[i] = static_cast<uint8_t>(value);
    return true;
}

namespace {

std::string element(int index, int value)
{
    return "Lut(" + std::to_string(index) + ") = " + std::to_string(value);
}

} // namespace

Recording recordPoints(int kind, std::span<const Point> points)
{
    Recording r;
    const char* name = kind == kHiShad ? "LUT_HISHAD" : kind == k4Tones ? "LUT_4TONES" : "LUT_8TONES";
    const auto count = std::min<size_t>(points.size(), static_cast<size_t>(pointCount(kind)));
    for (size_t i = 0; i < count; ++i)
        r.lines.push_back(element(static_cast<int>(i), kind == kHiShad ? points[i].in : points[i].out));
    r.command = "VtLutSetControl(";
    r.command += name;
    r.command += ", Lut(0), " + std::to_string(count) + ")";
    return r;
}

Recording recordFreeForm(std::span<const int16_t, 256> offset)
{
    Recording r;
    r.lines.reserve(256);
    for (int i = 0; i < 256; ++i)
        r.lines.push_back(element(i, i + offset[static_cast<size_t>(i)]));
    r.command = "VtLutSetControl(LUT_FREEFORM, Lut(0), 256)";
    return r;
}

int contrastPercent(int recordValue)
{
    return mulDiv(recordValue, 100, 90);
}

int contrastRecordValue(int percent)
{
    // A stored value survives the trip through percent, but a percent may not: 5 becomes 4.5,
    // rounded to 5, which shows as 6.
    return mulDiv(percent, 90, 100);
}

int gammaHundredths(int gammaTimes10000)
{
    return (gammaTimes10000 + 50) / 100;
}

std::string brightnessText(int brightness)
{
    char text[32];
    std::snprintf(text, sizeof text, "%3d ", brightness);
    return text;
}

std::string contrastText(int recordValue)
{
    char text[32];
    std::snprintf(text, sizeof text, "%3d ", contrastPercent(recordValue));
    return text;
}

std::string gammaText(int gammaTimes10000)
{
    const int q = gammaHundredths(gammaTimes10000);
    char text[32];
    // The second decimal is cut, not rounded: 189 hundredths show as 1.8.
    std::snprintf(text, sizeof text, "%1d.%01d", q / 100, (q % 100) / 10);
    return text;
}

int tickY(int top, int height, int k)
{
    // The added 5 rounds the division by 11 to the nearest. At height 113 the ticks run from top +
    // 6 for k = 0 to top + 106 for k = 10.
    return top + (5 + k * (height - 3)) / 11 + 6;
}

Rect channelButton(const Rect& apply, int baseUnitY, int i)
{
    const int size = (apply.right - apply.left) / 4;
    const int bottom = apply.top - (3 * baseUnitY) / 8;
    const int left = apply.left + i * size;
    return {left, bottom - size, left + size, bottom};
}

int compactWidth(const Rect& dialog, const Rect& apply)
{
    return (apply.left - dialog.left) + (apply.right - dialog.left);
}

int fitLeft(int left, int width, int screenRight)
{
    // A dialog wider than the screen starts at 0, so that its left edge stays visible.
    return left + width > screenRight ? std::max(0, screenRight - width) : left;
}

} // namespace vtlut::curve
