// Grey morphology with flat structuring elements: erosion (minimum) and
// dilation (maximum) by the library's elements and by kernels, restricted
// dilation and the background of OpxFltFlatten.
//
// Lines and rectangles are row and column passes.  A short line is the
// running minimum over its offsets, a whole row at a time (it vectorises);
// a long one is van Herk / Gil-Werman: prefix and suffix extrema over
// blocks of the line's length, three operations a pixel whatever the length.
// The passes are kernels of the library's table (morphrows.h, compiled
// for each instruction set in fltkernels.cpp and its level files).
#include "morph.h"
#include "vtimg/exportguard.h"
#include "fltkernels.h"

namespace opxflt {

namespace {

using Pass = MorphPass;

template<typename T> bool runPass(Plane<T>& p, bool max, Pass kind, int n, int anchor, Progress* progress)
{
    // The square in place on the image's rows when nothing can cancel.
    if (kind == Pass::Square3 && p.inPlaceView() && !(progress && progress->canCancel())) {
        inPlace3(p, kernelsFor<T>().square3Line[max ? 1 : 0]);
        return true;
    }
    Plane<T> out(p.width, p.height);
    const auto pass = kernelsFor<T>().morphPass[max ? 1 : 0];
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) { pass(kind, p, out, y0, y1, n, anchor); });
    if (ok)
        p = std::move(out);
    return ok;
}

} // namespace

template<typename T> bool morphLine(Plane<T>& p, bool max, bool vertical, int n, int anchor, Progress* progress)
{
    if (n <= 1)
        return true;
    return runPass(p, max, vertical ? Pass::Column : Pass::Row, n, anchor, progress);
}

template<typename T> bool morphCross(Plane<T>& p, bool max, Progress* progress)
{
    return runPass(p, max, Pass::Cross, 3, 1, progress);
}

template<typename T> bool morphSquare3(Plane<T>& p, bool max, Progress* progress)
{
    return runPass(p, max, Pass::Square3, 3, 1, progress);
}

template<typename T> bool morphElement(Plane<T>& p, bool max, int element, Progress* progress)
{
    switch (element) {
    case OPXFLT_ELEM_2x2SQUARE:
        // The pixel and its right and lower neighbours: the line's anchor at
        // its first cell.
        return morphLine(p, max, false, 2, 0, progress) && morphLine(p, max, true, 2, 0, progress);
    case OPXFLT_ELEM_3x1ROW:
        return morphLine(p, max, false, 3, 1, progress);
    case OPXFLT_ELEM_1x3COLUMN:
        return morphLine(p, max, true, 3, 1, progress);
    case OPXFLT_ELEM_3x3CROSS:
        return morphCross(p, max, progress);
    case OPXFLT_ELEM_5x5OCTAGON:
        // The 3 x 3 square followed by the cross covers the 5 x 5 square
        // without its corners.
        return runPass(p, max, Pass::Square3, 3, 1, progress) && morphCross(p, max, progress);
    default:
        return true;
    }
}

template<typename T>
bool morphCells(Plane<T>& p, bool max, const std::vector<std::pair<int, int>>& cells, Progress* progress)
{
    if (cells.empty())
        return true;
    int minDx = 0, maxDx = 0;
    for (auto [dx, dy] : cells) {
        (void)dy;
        minDx = std::min(minDx, dx);
        maxDx = std::max(maxDx, dx);
    }
    const int left = -minDx, right = maxDx;
    const Plane<T> wide = widen(p, left, right);
    Plane<T> out(p.width, p.height);
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            T* o = out.row(y);
            bool first = true;
            for (auto [dx, dy] : cells) {
                const T* s = wide.clampedRow(y + dy) + left + dx;
                if (first) {
                    std::copy(s, s + p.width, o);
                    first = false;
                } else if (max) {
                    for (int x = 0; x < p.width; ++x)
                        o[x] = std::max(o[x], s[x]);
                } else {
                    for (int x = 0; x < p.width; ++x)
                        o[x] = std::min(o[x], s[x]);
                }
            }
        }
    });
    if (ok)
        p = std::move(out);
    return ok;
}

template bool morphLine<uint8_t>(Plane<uint8_t>&, bool, bool, int, int, Progress*);
template bool morphLine<uint16_t>(Plane<uint16_t>&, bool, bool, int, int, Progress*);
template bool morphLine<float>(Plane<float>&, bool, bool, int, int, Progress*);
template bool morphCross<uint8_t>(Plane<uint8_t>&, bool, Progress*);
template bool morphCross<uint16_t>(Plane<uint16_t>&, bool, Progress*);
template bool morphCross<float>(Plane<float>&, bool, Progress*);
template bool morphElement<uint8_t>(Plane<uint8_t>&, bool, int, Progress*);
template bool morphElement<uint16_t>(Plane<uint16_t>&, bool, int, Progress*);
template bool morphElement<float>(Plane<float>&, bool, int, Progress*);
template bool morphCells<uint8_t>(Plane<uint8_t>&, bool, const std::vector<std::pair<int, int>>&, Progress*);
template bool morphCells<uint16_t>(Plane<uint16_t>&, bool, const std::vector<std::pair<int, int>>&, Progress*);
template bool morphCells<float>(Plane<float>&, bool, const std::vector<std::pair<int, int>>&, Progress*);

namespace {

int elementMorph(CORAREA area, const int* elements, int count, bool max, void* progressRecord)
{
    if (!area || count < 0 || (count > 0 && !elements))
        return COR_ERR_BAD_PARAMETER;
    for (int i = 0; i < count; ++i)
        if (elements[i] < OPXFLT_ELEM_2x2SQUARE || elements[i] > OPXFLT_ELEM_5x5OCTAGON)
            return COR_ERR_BAD_PARAMETER;
    Progress progress(progressRecord);
    return forEachChannel(
        area, true,
        [&](auto& plane, const Range&, int) {
            progress.begin(long(plane.height));
            for (int i = 0; i < count; ++i) {
                // A row and a column in turn are the 3 x 3 square: one pass.
                if (i + 1 < count
                    && ((elements[i] == OPXFLT_ELEM_3x1ROW && elements[i + 1] == OPXFLT_ELEM_1x3COLUMN)
                        || (elements[i] == OPXFLT_ELEM_1x3COLUMN && elements[i + 1] == OPXFLT_ELEM_3x1ROW))) {
                    if (!morphSquare3(plane, max, &progress))
                        return COR_ERR_CANCELLED;
                    ++i;
                    continue;
                }
                if (!morphElement(plane, max, elements[i], &progress))
                    return COR_ERR_CANCELLED;
            }
            return 0;
        },
        true);
}

int kernelMorph(CORAREA area, const OpxFltKernel* k, bool max, void* progressRecord)
{
    if (!area || !k || !k->values || k->width < 1 || k->height < 1 || k->width > OPXFLT_MAX_KERNEL
        || k->height > OPXFLT_MAX_KERNEL)
        return COR_ERR_BAD_PARAMETER;
    std::vector<std::pair<int, int>> cells;
    for (int j = 0; j < k->height; ++j)
        for (int i = 0; i < k->width; ++i)
            if (k->values[j * k->width + i] != 0)
                // A dilation reflects the element so that opening and
                // closing with the same kernel are the usual pair.
                cells.emplace_back(max ? k->xOffset - i : i - k->xOffset, max ? k->yOffset - j : j - k->yOffset);
    return filterChannels(area, progressRecord,
        [&](auto& plane, const Range&, Progress& progress) { return morphCells(plane, max, cells, &progress); });
}

} // namespace
} // namespace opxflt

using namespace opxflt;

VT_EXPORT int OpxFltErode(CORAREA area, const int* elements, int count, void* progress)
try {
    return elementMorph(area, elements, count, false, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltDilate(CORAREA area, const int* elements, int count, void* progress)
try {
    return elementMorph(area, elements, count, true, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltKernelErode(CORAREA area, const OpxFltKernel* kernel, void* progress)
try {
    return kernelMorph(area, kernel, false, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltKernelDilate(CORAREA area, const OpxFltKernel* kernel, void* progress)
try {
    return kernelMorph(area, kernel, true, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
