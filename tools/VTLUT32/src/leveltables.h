// The 256-entry level tables of the stretch and binarize operations: pure
// functions over the settings, shared by the macro commands, the dialogs'
// previews and the tests.
#ifndef VTLUT32_LEVELTABLES_H
#define VTLUT32_LEVELTABLES_H

#include <array>
#include <cstdint>

namespace vtlut {

using LevelTable = std::array<uint8_t, 256>;

// Which levels a stretch maps (the rest keep their value): the input
// range, the output range, or the whole scale.
constexpr int kStretchInputRange = 0;
constexpr int kStretchOutputRange = 2;
constexpr int kStretchWholeScale = 4;

// Levels from min(a, b) to max(a, b) become `inside` (255 when
// `whiteOnBlack`, else 0), every other level the opposite.  Ends outside
// 0-255 are taken as they are: a range that misses the scale leaves every
// level outside.
LevelTable BinarizeTable(int a, int b, bool whiteOnBlack);

// The linear map of [inStart, inEnd] onto [outStart, outEnd] over the
// levels the applied range covers (kStretch...; any other value the whole
// scale; the ends of a covered range in either order), each value
// truncated toward zero; values below 0 or above 255 wrap to their low 8
// bits with `wrap`, else are clipped.  The values are those of the exact
// line (a whole number stays whole).  Levels outside the covered range
// keep their value.  An empty input range (inStart == inEnd) is widened by
// one level upwards, or downwards at 255.
LevelTable StretchTable(int appliedRange, int inStart, int inEnd, int outStart, int outEnd, bool wrap);

// The macro command's mode: bit 0 wrap, the other bits the applied range.
constexpr bool StretchWrap(int mode)
{
    return (mode & 1) != 0;
}
constexpr int StretchAppliedRange(int mode)
{
    return mode & 0xFFFE;
}

// The same table three times (red, green, blue), as display and
// pseudo-colour tables hold it.
std::array<uint8_t, 768> Triple(const LevelTable& t);

} // namespace vtlut

#endif // VTLUT32_LEVELTABLES_H
