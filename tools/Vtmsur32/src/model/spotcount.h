// The spot count: bright or coloured spots that resemble a spot the user
// picked.  The picked spot (the image's area of interest) gives the
// intensity bounds of each channel; grey images are counted in the grey
// bounds, colour images through a mask of the pixels whose red, green and
// blue each lie within their bounds; the object-set library finds the
// spots of at least the minimum size (8-connected) and gives their
// outlines.
#pragma once

#include "corimg.h"
#include "planegeom.h"

#include <array>
#include <string>
#include <vector>

namespace vtmsur {

// The bounds of the picked spot: one (lower, upper) pair per channel (one
// for grey images, three for colour ones).
struct SpotRange {
    bool colour = false;
    std::array<double, 3> lower {};
    std::array<double, 3> upper {};
};

struct SpotCountResult {
    int count = 0;
    std::vector<std::vector<Point>> outlines; // at most 1000 points each
    // The rectangle around every outline: empty as {INT_MAX, INT_MAX, -1, -1}.
    int left = 0x7FFFFFFF, top = 0x7FFFFFFF, right = -1, bottom = -1;
};

// Failures of the count: each a negative code that says which step failed.
inline constexpr int kSpotNoImage = -6;
inline constexpr int kSpotNoArea = -8;
inline constexpr int kSpotObjectSet = -9;

// The bounds of the picked spot: the lowest and highest level of each
// channel among the pixels of the image's area of interest.  0, or a
// negative code with `why` said.
int PickSpotRange(CORIMG image, SpotRange& range, std::string* why = nullptr);

// Counts the spots of `image` in `range`, of at least `minimumSize`
// pixels, within the image's area of interest (a colour image through its
// mask, over the whole image).  The count of no spot is 0.  0, or a
// negative code with `why` said and `result` holding no spots.
int CountSpots(
    CORIMG image, const SpotRange& range, int minimumSize, SpotCountResult& result, std::string* why = nullptr);

} // namespace vtmsur
