// Step tablets on an image: locating a tablet from a line drawn along it
// (its orientation, the band of lines across it) and detecting its steps
// (their width and start positions) in a profile of 8-bit values.
#ifndef VTCAL32_STEPDETECT_H
#define VTCAL32_STEPDETECT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vtcal {

// A tablet has at most this many steps.
inline constexpr int kTabletMaxSteps = 28;
// More distinct levels than this in a profile are not a tablet.
inline constexpr int kTabletMaxLevels = 26;

// Results of locating a tablet.
inline constexpr int kTabletFound = 0;
inline constexpr int kTabletNotFound = -1;
inline constexpr int kTabletNoWindow = -989;
inline constexpr int kTabletTooOblique = -993;
inline constexpr int kTabletLineTooShort = -995;
inline constexpr int kTabletCancelled = -1000;

// The steps found in a profile.
struct StepDetection {
    // Number of steps, 0 when none.
    int count = 0;
    // Width of a step along the profile, in values.
    int width = 0;
    // Start index of each step in the profile (may lie before 0 or past the
    // end where the steps were extended to the profile's ends).
    std::array<int, kTabletMaxSteps> positions {};
    // The profile had too many levels or steps to be a tablet: the caller
    // says so before saying that no tablet was found.
    bool tooMany = false;
};

// The steps of `length` 8-bit values.
StepDetection DetectSteps(const uint8_t* profile, int length);

// Where a tablet lies on the image.
struct TabletLocation {
    int count = 0;
    // Width of the sampled part of each step along the tablet.
    int stepWidth = 0;
    // Thickness and first coordinate of the sampled band across the tablet.
    int bandThickness = 0;
    int bandStart = 0;
    // Start coordinate of each step along the tablet (x for a horizontal
    // tablet, y for a vertical one).
    std::array<int, kTabletMaxSteps> positions {};
    bool horizontal = true;
    // The detection found too many levels or steps (see StepDetection).
    bool tooMany = false;
};

// An image as the location reads it: lines of 8-bit values.
struct TabletImage {
    int width = 0;
    int height = 0;
    // Reads `count` values from `start` along row `line` (`alongX`) or
    // along column `line` into `out`; false when the line cannot be read.
    std::function<bool(bool alongX, int line, int start, int count, uint8_t* out)> read;
};

// An 8-bit image in memory (rows `stride` bytes apart) as a TabletImage;
// the pixels must outlive the result.
TabletImage TabletImageOf(const uint8_t* pixels, int width, int height, ptrdiff_t stride);

// The first frame of a core image as a TabletImage of 8-bit values (deep
// images scaled down by the core, float through its intensity range), kept
// in `store`; false for an image the core cannot read or a colour image.
bool TabletImageOfCore(long image, std::vector<uint8_t>& store, TabletImage& out);

// Step start positions (ascending) made to fit an image `extent` long: a
// first step before 0 moves to 0 when it sticks out by at most half a
// width, else it is dropped; a last step reaching past extent - width moves
// back to extent - width - 1 when it sticks out by less than half a width,
// else it is dropped.
void FitStepsToExtent(std::vector<int>& positions, int width, int extent);

// Locates the tablet along the line from (x0, y0) to (x1, y1): kTabletFound
// with `out` filled, kTabletNotFound, kTabletLineTooShort (both extents
// below 50 pixels) or kTabletTooOblique (neither within a tenth of the
// image axes).
int LocateTablet(const TabletImage& image, int x0, int y0, int x1, int y1, TabletLocation& out);

} // namespace vtcal

#endif // VTCAL32_STEPDETECT_H
