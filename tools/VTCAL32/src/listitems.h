// The items of the calibration lists the spatial windows show (their
// combo boxes): "<なし>" first, then one item per calibration, each with a
// text made unique by a ":n" suffix and a picture.
#ifndef VTCAL32_LISTITEMS_H
#define VTCAL32_LISTITEMS_H

#include <string>
#include <vector>

namespace vtcal {

// Pictures of the items.
inline constexpr int kPictureNone = 0;
inline constexpr int kPictureReference = 1;
inline constexpr int kPictureSystem = 2;
// The text of item 0, which stands for no calibration.
inline constexpr const char* kNoCalibrationText = "<なし>";
// Item texts are kept in buffers of this many bytes (with the terminator).
inline constexpr size_t kItemTextSize = 128;

// The texts of the items for calibrations named `names` in list order,
// item 0 first: a name that is already an item's text turns that item into
// "name:1" and comes as "name:2"; a name whose items carry numbers comes
// with the highest number plus one.
std::vector<std::string> ListItemTexts(const std::vector<std::string>& names);

} // namespace vtcal

#endif // VTCAL32_LISTITEMS_H
