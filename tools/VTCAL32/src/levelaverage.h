// The level a picker takes from the image: the mean of the pixels under a
// square cursor, as a whole number.
#ifndef VTCAL32_LEVELAVERAGE_H
#define VTCAL32_LEVELAVERAGE_H

#include "corimg.h"

namespace vtcal {

// The cursor sizes the pickers offer: 1 x 1 to 9 x 9.
inline constexpr int kCursorSizes = 5;
inline constexpr int kDefaultCursorSize = 3;

// The mean over the square of side `size` centred on (x, y) of the pixels
// that lie inside the image (grey levels; colour pixels weighted 77, 151,
// 28 out of 256), truncated toward zero to a whole number; 0 when no pixel
// of the square lies inside, or the image cannot be read.
double LevelAverage(CORIMG image, int x, int y, int size);

// The cursor size of a list entry (0: 1 x 1, 1: 3 x 3, ...) and back; a
// size outside 1 to 9 gives the entry of the default size.
inline int CursorSizeOfEntry(int entry)
{
    return 2 * entry + 1;
}
inline int EntryOfCursorSize(int size)
{
    return size >= 1 && size <= 2 * kCursorSizes - 1 ? size / 2 : kDefaultCursorSize / 2;
}

} // namespace vtcal

#endif // VTCAL32_LEVELAVERAGE_H
