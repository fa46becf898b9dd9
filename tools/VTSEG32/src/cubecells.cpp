// The geometry of the colour cube, the cleaning of picked colours, the
// undo history and the classification of rows by the cube.
#include "cubecells.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace seg {

namespace {

// Every cell of the 3 x 3 x 3 neighbourhood of cell (r, g, b), clipped at
// the cube's faces, set to `value`.
void setNeighbourhood(uint8_t* counts, int d, int r, int g, int b, uint8_t value)
{
    // With 8 divisions, index 0 gives the span 0 to 1 and index 7 gives 6 to 7, so no write leaves
    // the cube.
    const int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, d - 1);
    const int g0 = std::max(g - 1, 0), g1 = std::min(g + 1, d - 1);
    const int b0 = std::max(b - 1, 0), b1 = std::min(b + 1, d - 1);
    // Cells lie in the order (r * d + g) * d + b, so the b span is one unbroken run for memset.
    // With d = 8, cell (1, 2, 3) is byte 83.
    for (int i = r0; i <= r1; ++i)
        for (int j = g0; j <= g1; ++j)
            std::memset(
                counts + (size_t(i) * size_t(d) + size_t(j)) * size_t(d) + size_t(b0), value, size_t(b1 - b0 + 1));
}

// One step of grow (from non-zero cells, value 1) or shrink (from zero
// cells, value 0), reading a copy.
bool step(uint8_t* counts, int d, bool grow)
{
    // The tests read the copy because the writes go into counts. Reading counts itself would let a
    // cell changed in this pass spread further in the same pass.
    const size_t cells = CubeCells(d);
    std::vector<uint8_t> copy;
    try {
        copy.assign(counts, counts + cells);
    } catch (const std::bad_alloc&) {
        // Nothing has been written yet, so a failed step leaves the counts unchanged.
        return false;
    }
    size_t i = 0;
    for (int r = 0; r < d; ++r)
        for (int g = 0; g < d; ++g)
            for (int b = 0; b < d; ++b, ++i)
                if ((copy[i] != 0) == grow)
                    setNeighbourhood(counts, d, r, g, b, grow ? 1 : 0);
    return true;
}

// The highest set bit of a non-zero word.
int lastClass(unsigned bits)
{
    // Bits 0101 have width 3 and give class 2. Zero would give -1, so callers test for it first.
    return std::bit_width(bits) - 1;
}

} // namespace

void ThresholdCells(uint8_t* counts, int divisions, int threshold)
{
    // Every non-zero count is at least 1, so such a threshold would remove nothing.
    if (threshold <= 1)
        return;
    const size_t cells = CubeCells(divisions);
    for (size_t i = 0; i < cells; ++i)
        if (counts[i] < threshold)
            counts[i] = 0;
}

bool GrowCells(uint8_t* counts, int divisions)
{
    return step(counts, divisions, true);
}

bool ShrinkCells(uint8_t* counts, int divisions)
{
    return step(counts, divisions, false);
}

void MarkCells(uint16_t* cube, const uint8_t* counts, size_t cells, int bit, bool subtract)
{
    const auto mask = uint16_t(1u << bit);
    // Cells with a zero count keep their bit in both modes, so repeated picks add up. The bit must
    // be 0 to 15.
    for (size_t i = 0; i < cells; ++i)
        if (counts[i])
            cube[i] = subtract ? uint16_t(cube[i] & ~mask) : uint16_t(cube[i] | mask);
}

void RemoveCellClass(uint16_t* cube, size_t cells, int index)
{
    if (index < 0 || index >= 16)
        return;
    // Bits below the index stay and those above move down one, matching the class list after a
    // deletion. Removing class 1 from 1101 gives 0111.
    const unsigned below = (1u << index) - 1;
    for (size_t i = 0; i < cells; ++i)
        cube[i] = uint16_t((cube[i] & below) | ((cube[i] >> 1) & ~below & 0x7FFFu));
}

void PushCellHistory(const uint16_t* cube, uint8_t* history, size_t cells, int bit, int32_t& depth)
{
    // Each history byte keeps the last three states of the one bit, newest in bit 0, so the depth
    // stops at 3. With history 011 and a clear cell the byte becomes 110.
    depth = std::min(depth + 1, 3);
    for (size_t i = 0; i < cells; ++i)
        history[i] = uint8_t(((history[i] << 1) & 7) | ((cube[i] >> bit) & 1));
}

void PopCellHistory(uint16_t* cube, uint8_t* history, size_t cells, int bit, int32_t& depth)
{
    if (depth <= 0)
        return; // nothing pushed is left: the bits stay
    --depth;
    const auto mask = uint16_t(1u << bit);
    for (size_t i = 0; i < cells; ++i) {
        // Bit 0, the newest state, goes back to the cube, and the shift below then brings the next
        // older one into its place.
        cube[i] = (history[i] & 1) ? uint16_t(cube[i] | mask) : uint16_t(cube[i] & ~mask);
        history[i] = uint8_t((history[i] >> 1) & 3);
    }
}

std::vector<uint8_t> CubeStepTable(int bits, int divisions)
{
    std::vector<uint8_t> table;
    try {
        // There is one entry per sample value: 256 for 8 bits, 4096 for 12. An empty table tells
        // the caller that memory ran out.
        table.resize(size_t(1) << bits);
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (size_t v = 0; v < table.size(); ++v)
        table[v] = uint8_t(CubeStep(unsigned(v), bits, divisions));
    return table;
}

void RowCellWords(const CubeRule& rule, const void* row, int bits, int n, uint16_t* words)
{
    const size_t d = size_t(rule.divisions);
    uint8_t local[256];
    // A table built for another bit depth would give wrong cells or be read past its end, so it is
    // ignored.
    const uint8_t* q = rule.steps && rule.stepBits == bits ? rule.steps : nullptr;
    if (!q && bits == 8) {
        for (int v = 0; v < 256; ++v)
            local[v] = uint8_t(CubeStep(unsigned(v), 8, rule.divisions));
        q = local;
    }
    if (bits == 8) {
        const auto* p = static_cast<const uint8_t*>(row);
        for (int x = 0; x < n; ++x, p += 3)
            words[x] = rule.cube[(size_t(q[p[0]]) * d + q[p[1]]) * d + q[p[2]]];
        return;
    }
    const auto* p = static_cast<const uint16_t*>(row);
    if (!q) {
        for (int x = 0; x < n; ++x, p += 3)
            words[x] = rule.cube[size_t(CubeCell(p[0], p[1], p[2], bits, rule.divisions))];
        return;
    }
    // A 16-bit sample can exceed the stated depth. Clamping keeps the lookup inside the table: at
    // 12 bits, 5000 reads entry 4095.
    const unsigned top = (1u << bits) - 1;
    for (int x = 0; x < n; ++x, p += 3)
        words[x] = rule.cube[(size_t(q[std::min<unsigned>(p[0], top)]) * d + q[std::min<unsigned>(p[1], top)]) * d
            + q[std::min<unsigned>(p[2], top)]];
}

bool MaskFromWords(const CubeRule& rule, const uint16_t* words, int n, uint8_t* out)
{
    // Slots past the classes in use take no part: a slot freed by a
    // deletion keeps a copy of a class, its invert flag with it.
    const unsigned inUse = rule.classCount >= 16 ? 0xFFFFu : (1u << std::max(rule.classCount, 0)) - 1;
    switch (rule.range) {
    case 0:
        // The exclusive-or flips the bit of an inverted class, which then matches exactly where
        // the cell is not marked.
        for (int x = 0; x < n; ++x)
            out[x] = (((words[x] ^ rule.invert) >> rule.current) & 1) ? 255 : 0;
        return true;
    case 1:
        for (int x = 0; x < n; ++x)
            out[x] = (unsigned(words[x] ^ rule.invert) & inUse) ? 255 : 0;
        return true;
    case 3:
        for (int x = 0; x < n; ++x) {
            const unsigned differ = unsigned(words[x] ^ rule.invert) & inUse;
            // The highest matching class wins and is written as twice its one-based number: class
            // 0 gives 2, class 15 gives 32.
            out[x] = differ ? uint8_t((lastClass(differ) + 1) * 2) : 0;
        }
        return true;
    default:
        return false;
    }
}

void PaintFromWords(const CubeRule& rule, const uint16_t* words, int n, uint8_t* rgb)
{
    // Any other range leaves this at zero, so every pixel takes the unmatched branch.
    unsigned inRange = 0;
    if (rule.range == 0)
        inRange = 1u << rule.current;
    else if (rule.range == 1)
        inRange = rule.classCount >= 16 ? 0xFFFFu : (1u << rule.classCount) - 1;
    const int mode = rule.mode;
    for (int x = 0; x < n; ++x, rgb += 3) {
        const unsigned matched = (uint16_t(words[x] ^ rule.invert)) & inRange;
        // Modes 0 and 1 give white on black and black on white. Modes 2 and 3 put class colours on
        // black and on white. Modes 4 and 5 change only matched pixels, 6 and 7 only unmatched
        // ones.
        if (matched) {
            if (mode == 0) {
                rgb[0] = rgb[1] = rgb[2] = 255;
            } else if (mode == 1 || mode == 5) {
                rgb[0] = rgb[1] = rgb[2] = 0;
            } else if (mode >= 2 && mode <= 4 && rule.colours) {
                const uint8_t* c = rule.colours + 3 * lastClass(matched);
                rgb[0] = c[0], rgb[1] = c[1], rgb[2] = c[2];
            }
        } else if (mode == 1 || mode == 3 || mode == 7) {
            rgb[0] = rgb[1] = rgb[2] = 255;
        } else if (mode == 0 || mode == 2 || mode == 6) {
            rgb[0] = rgb[1] = rgb[2] = 0;
        }
    }
}

bool ClassifyBlock(const CubeRule& rule, const uint8_t* source, size_t sourceStride, int bits, uint8_t* output,
    size_t outputStride, bool mask, int width, int height)
{
    // The range is checked once here, which is why the result of MaskFromWords can be ignored in
    // the row loop.
    if (mask && rule.range != 0 && rule.range != 1 && rule.range != 3)
        return false;
    std::vector<uint16_t> words;
    std::vector<uint8_t> steps;
    CubeRule r = rule;
    try {
        words.resize(size_t(width));
        // A table pays off only over several rows, and 8-bit rows make their own. It is hung on
        // the copy of the rule, so the caller's rule never points at this local memory.
        if (bits != 8 && (!r.steps || r.stepBits != bits) && height > 1) {
            steps = CubeStepTable(bits, r.divisions);
            if (steps.empty())
                return false;
            r.steps = steps.data();
            r.stepBits = bits;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t n = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = source + size_t(y) * sourceStride;
        uint8_t* out = output + size_t(y) * outputStride;
        RowCellWords(r, row, bits, width, words.data());
        if (mask) {
            MaskFromWords(r, words.data(), width, out);
            continue;
        }
        // The source pixels go to the output first, because several modes leave some pixels
        // unpainted. Deeper samples keep their top 8 bits: at 12 bits, 4095 becomes 255.
        if (bits == 8) {
            std::memcpy(out, row, n);
        } else {
            const int shift = bits - 8;
            for (size_t i = 0; i < n; ++i) {
                uint16_t v;
                std::memcpy(&v, row + 2 * i, 2);
                out[i] = uint8_t(v >> shift);
            }
        }
        PaintFromWords(r, words.data(), width, out);
    }
    return true;
}

} // namespace seg
