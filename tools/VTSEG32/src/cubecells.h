// The geometry of the colour cube: which cell a colour falls into for a
// division count, the cleaning of a picked colour histogram (threshold,
// grow and shrink over the 26 neighbours of a cell), the undo history of
// one class's bit, and the classification of a row of pixels by the cube.
// Pure functions over plain buffers: no image, no record.
#ifndef VTSEG32_CUBECELLS_H
#define VTSEG32_CUBECELLS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace seg {

// The cell index along one axis of a channel value of `bits` bits (8, 12
// or 16) for `divisions` cells: (half + v x (divisions - 1)) / top in
// integer division, where top = 2^bits - 1 and half = 2^(bits - 1).
constexpr int CubeStep(unsigned value, int bits, int divisions)
{
    const uint64_t top = (uint64_t(1) << bits) - 1;
    const uint64_t v = value > top ? top : value;
    return int(((top + 1) / 2 + v * uint64_t(divisions - 1)) / top);
}

// The cell of a colour (channels in pixel order: red, green, blue).
constexpr int CubeCell(unsigned c0, unsigned c1, unsigned c2, int bits, int divisions)
{
    return (CubeStep(c0, bits, divisions) * divisions + CubeStep(c1, bits, divisions)) * divisions
        + CubeStep(c2, bits, divisions);
}

constexpr size_t CubeCells(int divisions)
{
    return size_t(divisions) * size_t(divisions) * size_t(divisions);
}

// ---- The picked histogram (one byte a cell, the pixel count) ----

// Cells counted fewer than `threshold` times become 0 (nothing for a
// threshold of 1 or less).
void ThresholdCells(uint8_t* counts, int divisions, int threshold);
// One grow step: every cell of the 3 x 3 x 3 neighbourhood (clipped at the
// faces) of a non-zero cell becomes 1.  One shrink step: every cell of the neighbourhood of a zero cell
// becomes 0.  Both read a copy of the histogram as it was; false when the
// copy cannot be had (the histogram unchanged).
bool GrowCells(uint8_t* counts, int divisions);
bool ShrinkCells(uint8_t* counts, int divisions);
// Sets (add) or clears (subtract) bit `bit` of every cube cell whose count
// is non-zero.
void MarkCells(uint16_t* cube, const uint8_t* counts, size_t cells, int bit, bool subtract);

// Class `index` removed from every cell: its bit cleared and the bits of
// the classes after it moved down one, as their records move one slot
// forward.
void RemoveCellClass(uint16_t* cube, size_t cells, int index);

// ---- The undo history of the current class's bit ----

// Pushes the bit of every cell into its history byte (three states kept);
// depth rises to at most 3.
void PushCellHistory(const uint16_t* cube, uint8_t* history, size_t cells, int bit, int32_t& depth);
// Gives every cell's bit its last pushed state back and depth drops by
// one; at depth 0 nothing changes.
void PopCellHistory(uint16_t* cube, uint8_t* history, size_t cells, int bit, int32_t& depth);

// ---- Classification of a row by the cube ----

// What a row is classified for.
struct CubeRule {
    const uint16_t* cube = nullptr;
    int divisions = 0;
    uint16_t invert = 0;              // bit k: class k is inverted
    int range = 0;                    // previewRange: 0 current class, 1 every class, 3 labels
    int current = 0;                  // currentClass
    int classCount = 1;               // classes in use (the preview form)
    int mode = 0;                     // previewMode (the preview form)
    const uint8_t* colours = nullptr; // 16 x (red, green, blue) class colours (the preview form)
    // The step of every value of `stepBits` bits (CubeStepTable), or null:
    // rows of that depth take their steps from it.
    const uint8_t* steps = nullptr;
    int stepBits = 0;
};

// The step of every value of `bits` bits for `divisions`: 2^bits entries;
// empty without memory.
std::vector<uint8_t> CubeStepTable(int bits, int divisions);

// The cell word of every pixel of a row of `n` colours of `bits` bits a
// channel (8: bytes, 12 or 16: 16-bit words), into `words`.
void RowCellWords(const CubeRule& rule, const void* row, int bits, int n, uint16_t* words);
// The mask form: for each cell word one byte, 255 / 0 (range 0: the
// current class's bit differs from its invert flag; range 1: the bit of
// any class in use does), or (k + 1) x 2 for the last class k in use whose
// bit differs (range 3), else 0.  Other ranges write nothing; false then.
bool MaskFromWords(const CubeRule& rule, const uint16_t* words, int n, uint8_t* out);
// The preview form: `rgb` holds the row's colours (8 bits a channel, red
// first) and is painted in place by the mode: a matching class (the last
// of those in range decides) gives white (mode 0), black (1, 5), the class
// colour (2, 3, 4) or the pixel kept (6, 7); no match gives white (1, 3,
// 7), the pixel kept (4, 5) or black (0, 2, 6).
void PaintFromWords(const CubeRule& rule, const uint16_t* words, int n, uint8_t* rgb);

// A block of `height` rows of `width` colours classified: source rows of
// `bits` bits a channel (8 bytes, 12 or 16 words) `sourceStride` bytes
// apart; output rows `outputStride` bytes apart, of 8-bit mask bytes
// (`mask`, MaskFromWords) or of 24-bit colours (the source's colours, 12-
// and 16-bit values cut to their top 8 bits, painted by PaintFromWords).
// Colours take the cells of their own values at their own depth, those
// the colour histogram picks them into.  False without memory or for a
// range the mask form does not know.
bool ClassifyBlock(const CubeRule& rule, const uint8_t* source, size_t sourceStride, int bits, uint8_t* output,
    size_t outputStride, bool mask, int width, int height);

} // namespace seg

#endif // VTSEG32_CUBECELLS_H
