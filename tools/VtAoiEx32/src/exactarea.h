// The shapes of the exact area tool and the arithmetic between a range
// (inclusive left, top, right, bottom) and a centre form.
#pragma once

namespace exactarea {

enum Shape { kRectRange = 0, kEllipseRange = 1, kRectCentre = 2, kEllipseCentre = 3 };

struct Range {
    int left = 0, top = 0, right = 10, bottom = 10;
};

struct CentreForm {
    int cx = 0, cy = 0;
    int sx = 0, sy = 0; // width and height (rectangle) or radii (ellipse)
};

bool isEllipse(int shape);
// The range of a centre form of `shape` (kRectCentre or kEllipseCentre).
Range rangeOf(int shape, const CentreForm& c);
// The centre form of `shape` for a range.
CentreForm centreOf(int shape, const Range& r);
// Left <= right and top <= bottom.
Range ordered(Range r);

} // namespace exactarea
