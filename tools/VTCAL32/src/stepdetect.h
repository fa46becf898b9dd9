// Locating a step tablet along a line on an image and detecting its steps
// (no windows: the step tablet dialog and the tests call it alike).
#ifndef VTCAL32_STEPDETECT_H
#define VTCAL32_STEPDETECT_H

namespace vtcal {

// Result codes of locating a tablet.
inline constexpr int kTabletNotFound = -1;
inline constexpr int kTabletTooOblique = -993;
inline constexpr int kTabletLineTooShort = -995;

} // namespace vtcal

#endif // VTCAL32_STEPDETECT_H
