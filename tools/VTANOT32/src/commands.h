// What the macro commands share with their tests and fuzz targets.
#ifndef VTANOT32_COMMANDS_H
#define VTANOT32_COMMANDS_H

#include <vtbase/text.h>
#include <vtsys/wintypes.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace annot {

// Coordinates of image points the commands take: far beyond any image
// (sides are at most 65,535 pixels) and small enough that the overlay's
// sums of corners, pen widths and zoom stay within 32 bits.
inline constexpr long kMaxCoordinate = 1L << 24;

inline bool CoordinatesInRange(const POINT* points, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (points[i].x < -kMaxCoordinate || points[i].x > kMaxCoordinate || points[i].y < -kMaxCoordinate
            || points[i].y > kMaxCoordinate)
            return false;
    return true;
}

// The point list of VtAnPolyAddPtString: decimal whole numbers separated
// by white space, read as x, y pairs.  False, with no point and `why` in
// words, at the first text that is no 32-bit whole number, when a
// coordinate lies beyond kMaxCoordinate or when the numbers do not pair up.
bool ParsePointString(const char* text, std::vector<POINT>& points, std::string& why);

// How many of the first `limit` bytes of the UTF-8 text `text` (of `size`
// bytes) hold whole characters: a cut there never splits one.
inline size_t WholeCharacterBytes(const char* text, size_t size, size_t limit)
{
    return vtbase::wholeCharactersWithin(std::string_view(text, size), limit).size();
}

} // namespace annot

#endif // VTANOT32_COMMANDS_H
