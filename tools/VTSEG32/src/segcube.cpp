// The colour cube: selection and classification.
#include "segcube.h"

#include "cubecells.h"
#include "kspfx/kspfx.h"
#include "opxaoi.h"
#include "opxhst.h"
#include "segmodel.h"
#include "segtags.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace seg {

namespace {

// The division count every cube is made at, 0 without a cube.
int divisions()
{
    return tool().cubeDivisionCount > 0 ? tool().cubeDivisionCount : 0;
}

// The history of the current class's bit, made (zero) when missing; false
// without memory.
bool ensureHistory(CSegProp& prop, size_t cells)
{
    if (prop.cubeHistory)
        return true;
    prop.cubeHistory = static_cast<uint8_t*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, DWORD(cells)));
    prop.cubeHistoryDepth = 0;
    return prop.cubeHistory != nullptr;
}

// The colour histogram of `area` cleaned by the record's threshold and its
// grow or shrink steps; empty without memory or when the library refuses.
std::vector<uint8_t> pickedCells(const CSegProp& prop, CORAREA area, int d)
{
    std::vector<uint8_t> counts;
    try {
        counts.assign(CubeCells(d), 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (OpxHstColorCube(area, counts.data(), d, 1) != 0)
        return {};
    ThresholdCells(counts.data(), d, prop.threshold);
    if (prop.growShrink == 1 && prop.degree > 0 && prop.dilate != 0)
        for (int i = 0; i < prop.degree; ++i)
            if (!(prop.dilate > 0 ? GrowCells(counts.data(), d) : ShrinkCells(counts.data(), d)))
                return {};
    return counts;
}

// Whether marking the counted cells would change bit `bit` of any of them.
bool marksChange(const uint16_t* cube, const uint8_t* counts, size_t cells, int bit, bool subtract)
{
    for (size_t i = 0; i < cells; ++i)
        if (counts[i] && (((cube[i] >> bit) & 1) != 0) == subtract)
            return true;
    return false;
}

// The pick of `area` into the current class: the cube marked by pickMode,
// the history made (and pushed when `push`), the active mask dropped.  A
// pick that would change no cell pushes no undo step (the step would undo
// nothing) and leaves the cube and the active mask; `changed` says which.
// 0 done, kNoMemory.
int pickInto(CSegProp& prop, CORIMG image, CORAREA area, bool push, bool& changed)
{
    changed = false;
    const int d = divisions();
    const std::vector<uint8_t> counts = pickedCells(prop, area, d);
    if (counts.empty())
        return kNoMemory;
    const size_t cells = CubeCells(d);
    if (!ensureHistory(prop, cells))
        return kNoMemory;
    const int bit = std::clamp(int(prop.currentClass), 0, SEG_MAX_CLASSES - 1);
    const bool subtract = prop.pickMode == 2;
    if (!marksChange(prop.cube, counts.data(), cells, bit, subtract))
        return 0;
    if (push)
        PushCellHistory(prop.cube, prop.cubeHistory, cells, bit, prop.cubeHistoryDepth);
    MarkCells(prop.cube, counts.data(), cells, bit, subtract);
    DropActiveMask(image);
    changed = true;
    return 0;
}

// The record's image when bound, else the active image.
CORIMG imageOf(const CSegProp& prop)
{
    return prop.image >= 0 ? prop.image : ActiveImage();
}

} // namespace

uint16_t* MakeCube(CSegProp& prop, int d)
{
    if (d < 1 || d > 64)
        return nullptr;
    if (prop.cube && tool().cubeDivisionCount == d)
        return prop.cube;
    FreeCube(prop);
    if (tool().cubeDivisionCount != d) {
        // Every cube is read at the library's division count: the cubes of
        // other images, made at the count before, go.
        for (CSegProp* other : tool().records)
            if (other != &prop)
                FreeCube(*other);
        tool().cubeDivisionCount = d;
    }
    prop.cube = static_cast<uint16_t*>(
        CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, DWORD(CubeCells(d) * sizeof(uint16_t))));
    return prop.cube;
}

int PrepareCube(CSegProp& prop)
{
    const int d = CubeDivisions(prop.sensitivity);
    if (!d)
        return 0;
    return MakeCube(prop, d) ? d : 0;
}

int SelectCubeFromAoi(CSegProp& prop)
{
    const CORIMG image = imageOf(prop);
    if (!IsColourType(TypeOf(image)))
        return 1;
    if (pfx::Request(MainWindow(), REQ_GET_AOI, 0) == 0 || !OpxAoiGetImageAoi(image))
        return 1;
    if (!PrepareCube(prop))
        return kNoMemory;
    CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return kNoMemory;
    bool changed = false;
    const int rc = pickInto(prop, image, area, false, changed);
    OpxAoiCloseArea(area);
    return rc;
}

int PickCubeColor(CSegProp& prop, int x, int y)
{
    const CORIMG image = imageOf(prop);
    if (!IsColourType(TypeOf(image)))
        return 0;
    if (!PrepareCube(prop))
        return 0;
    const int s = std::max(int(prop.cursorSize), 1) / 2;
    const RECT square {x - s, y - s, x + s, y + s};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &square);
    if (!area)
        return 0;
    bool changed = false;
    const int rc = pickInto(prop, image, area, true, changed);
    CorImgCloseArea(area);
    return rc == 0 && changed ? 1 : 0;
}

int ClearCubeClass(uint16_t* cube, int n, int fill)
{
    const int d = divisions();
    if (!cube || !d)
        return 0;
    const size_t cells = CubeCells(d);
    if (n > SEG_MAX_CLASSES)
        return 1; // no class of that number: nothing to clear
    if (n >= 1) {
        const auto keep = uint16_t(~(1u << (n - 1)));
        for (size_t i = 0; i < cells; ++i)
            cube[i] &= keep;
    } else {
        std::memset(cube, fill, cells * sizeof(uint16_t));
    }
    return 1;
}

void PushCubeHistory(CSegProp& prop)
{
    const int d = divisions();
    if (!prop.cube || !d || !ensureHistory(prop, CubeCells(d)))
        return;
    PushCellHistory(
        prop.cube, prop.cubeHistory, CubeCells(d), std::clamp(int(prop.currentClass), 0, 15), prop.cubeHistoryDepth);
}

void PopCubeHistory(CSegProp& prop)
{
    const int d = divisions();
    if (!prop.cube || !prop.cubeHistory || !d)
        return;
    PopCellHistory(
        prop.cube, prop.cubeHistory, CubeCells(d), std::clamp(int(prop.currentClass), 0, 15), prop.cubeHistoryDepth);
}

void ApplyCube(CSegProp& prop, CORIMG mask, bool currentFrameOnly)
{
    const CORIMG image = imageOf(prop);
    if (mask < 0 || !IsColourType(TypeOf(image)))
        return;
    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0)
        return;
    COR_FRAME_RANGE range {};
    LONG current = 0;
    CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
    int first = int(current), count = 1;
    if (!currentFrameOnly && CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on
        && range.count > 0)
        first = int(range.first), count = int(range.count);
    for (int i = 0; i < count; ++i) {
        CORAREA source = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, first + i);
        CORAREA output = CorImgOpenFrameArea(mask, COR_ACCESS_READWRITE, nullptr, i);
        if (source && output)
            ClassifyCube(prop, source, output, rect, divisions());
        if (output)
            CorImgCloseArea(output);
        if (source)
            CorImgCloseArea(source);
    }
}

int ClassifyCube(CSegProp& prop, CORAREA source, CORAREA output, const RECT& rect, int d)
{
    if (d == 0)
        d = divisions();
    if (!prop.cube || !source || !output || d < 1 || d != divisions())
        return COR_ERR_BAD_PARAMETER;
    const int sourceType = TypeOf(CorImgAreaImage(source)), outputType = TypeOf(CorImgAreaImage(output));
    if (!IsColourType(sourceType))
        return COR_ERR_BAD_PARAMETER;
    RECT sr {}, orr {};
    if (CorImgAreaInfo(source, COR_CTL_AREA_RECT, 0, 0, &sr) != 0
        || CorImgAreaInfo(output, COR_CTL_AREA_RECT, 0, 0, &orr) != 0)
        return COR_ERR_BAD_PARAMETER;
    const LONG left = std::max({rect.left, sr.left, orr.left}), right = std::min({rect.right, sr.right, orr.right});
    const LONG top = std::max({rect.top, sr.top, orr.top}), bottom = std::min({rect.bottom, sr.bottom, orr.bottom});
    if (right < left || bottom < top)
        return 0;
    const int n = int(right - left + 1);
    const int bits = sourceType == IMC_RGB ? 8 : sourceType == IMC_RGB36 ? 12 : 16;
    const bool mask = outputType == IMC_GRAY;
    if (!mask && outputType != IMC_RGB)
        return COR_ERR_BAD_PARAMETER;

    CubeRule rule;
    rule.cube = prop.cube;
    rule.divisions = d;
    rule.range = prop.previewRange;
    rule.current = std::clamp(int(prop.currentClass), 0, SEG_MAX_CLASSES - 1);
    rule.classCount = std::clamp(int(prop.classCount), 1, SEG_MAX_CLASSES);
    rule.mode = prop.previewMode;
    uint8_t colours[3 * SEG_MAX_CLASSES];
    for (int k = 0; k < SEG_MAX_CLASSES; ++k) {
        if (prop.classes[k].invert && k < rule.classCount)
            rule.invert = uint16_t(rule.invert | (1u << k));
        colours[3 * k] = prop.classes[k].red;
        colours[3 * k + 1] = prop.classes[k].green;
        colours[3 * k + 2] = prop.classes[k].blue;
    }
    rule.colours = colours;
    if (mask && rule.range != 0 && rule.range != 1 && rule.range != 3)
        return 0;
    std::vector<uint8_t> steps = CubeStepTable(bits, d); // once for every row
    if (steps.empty())
        return COR_ERR_NO_MEMORY;
    rule.steps = steps.data();
    rule.stepBits = bits;
    const size_t sourceOffset = size_t(left - sr.left) * (bits == 8 ? 3 : 6);
    const size_t outputOffset = size_t(left - orr.left) * (mask ? 1 : 3);
    for (LONG y = top; y <= bottom; ++y) {
        const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(source, int(y - sr.top)));
        auto* out = static_cast<uint8_t*>(CorImgGetRowPtr(output, int(y - orr.top)));
        if (!row || !out)
            return COR_ERR_BAD_PARAMETER;
        if (!ClassifyBlock(rule, row + sourceOffset, 0, bits, out + outputOffset, 0, mask, n, 1))
            return COR_ERR_NO_MEMORY;
    }
    return 0;
}

} // namespace seg
