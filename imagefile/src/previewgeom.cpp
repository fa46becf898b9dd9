// The arithmetic of the file preview and crop dialog (see previewgeom.h).
#include "previewgeom.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace previewgeom {

// Computes a * b / c in 64 bits, so the product can't overflow, and rounds halves away from zero
// by working on the magnitude and restoring the sign last: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5
// gives -3. A zero divisor yields -1.
int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * b;
    const int64_t half = (c < 0 ? -int64_t(c) : int64_t(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -int64_t(c) : int64_t(c));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Images smaller than the area in both directions keep their size and are centred. Otherwise the
// height is fitted first, and maxWidth, when positive, then limits the width: 4000x3000 in a
// 500x400 area with maxWidth 500 first gives 533x400, then 500x375 at y = 12.
Box fitImage(int imageWidth, int imageHeight, int areaWidth, int areaHeight, int maxWidth)
{
    if (imageWidth <= 0 || imageHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return {};
    int width = imageWidth, height = imageHeight, x = 0, y = 0;
    if (imageWidth >= areaWidth || imageHeight >= areaHeight) {
        height = areaHeight;
        width = std::max(1, mulDiv(areaHeight, imageWidth, imageHeight));
        if (maxWidth > 0 && width > maxWidth) {
            width = maxWidth;
            height = std::max(1, mulDiv(maxWidth, imageHeight, imageWidth));
            y = (areaHeight - height) / 2;
        }
        if (width < areaWidth)
            x = (areaWidth - width) / 2;
    } else {
        x = (areaWidth - width) / 2;
        y = (areaHeight - height) / 2;
    }
    return {x, y, x + width, y + height};
}

// The scale is in ten-thousandths, rounded down: a 500 wide box for 4000 pixels gives 1250. An
// empty image gives 0, which previewToPixel answers with pixel 0.
int scaleFactor(int boxSize, int imageSize)
{
    return imageSize > 0 ? static_cast<int>(int64_t(boxSize) * 10000 / imageSize) : 0;
}

int previewToPixel(int pos, int origin, int factor)
{
    if (factor <= 0)
        return 0;
    // Rounded by half an image pixel (half the factor): the box's origin
    // is pixel 0 at every scale.
    return static_cast<int>((int64_t(pos - origin) * 10000 + factor / 2) / factor);
}

// Counterpart of previewToPixel; the 5000 is half the scale's unit. When the image is shown
// reduced, several pixels share a position, so a round trip can lose detail: at 1250, pixels 400
// and 403 both land on 50, and 50 leads back to 400.
int pixelToPreview(int value, int factor, int origin)
{
    return static_cast<int>((int64_t(value) * factor + 5000) / 10000) + origin;
}

Crop fullCrop(int imageWidth, int imageHeight)
{
    return {0, 0, imageWidth - 1, imageHeight - 1};
}

Box cropBoxOf(const Crop& crop, const Box& imageBox, int factorX, int factorY)
{
    // Right and bottom are inclusive pixels: the box ends where the pixel
    // after them starts, so that 1:1 shows exactly the crop.
    Box box {pixelToPreview(crop.left, factorX, imageBox.left), pixelToPreview(crop.top, factorY, imageBox.top),
        pixelToPreview(crop.right + 1, factorX, imageBox.left), pixelToPreview(crop.bottom + 1, factorY, imageBox.top)};
    // Both edges of a pair are held to the same range, so a crop reaching outside the image can't
    // draw outside its box, and an ordered pair stays ordered.
    box.left = std::clamp(box.left, imageBox.left, imageBox.right);
    box.right = std::clamp(box.right, imageBox.left, imageBox.right);
    box.top = std::clamp(box.top, imageBox.top, imageBox.bottom);
    box.bottom = std::clamp(box.bottom, imageBox.top, imageBox.bottom);
    return box;
}

Crop cropOfBox(const Box& cropBox, const Box& imageBox, int factorX, int factorY, int imageWidth, int imageHeight)
{
    // The floor of 0 keeps the clamp ranges below valid even for an image without pixels.
    const int lastX = std::max(0, imageWidth - 1), lastY = std::max(0, imageHeight - 1);
    Crop crop {previewToPixel(cropBox.left, imageBox.left, factorX), previewToPixel(cropBox.top, imageBox.top, factorY),
        previewToPixel(cropBox.right, imageBox.left, factorX) - 1,
        previewToPixel(cropBox.bottom, imageBox.top, factorY) - 1};
    // Left and top must be settled first, because they are the lower bounds for right and bottom.
    // An empty box thus still yields one pixel: with both edges at pixel 400, right starts as 399
    // and is raised to 400.
    crop.left = std::clamp(crop.left, 0, lastX);
    crop.top = std::clamp(crop.top, 0, lastY);
    crop.right = std::clamp(crop.right, crop.left, lastX);
    crop.bottom = std::clamp(crop.bottom, crop.top, lastY);
    return crop;
}

// Pixels per inch or, as an inch is 2.54 cm, per centimetre, rounded down: 300 dpi gives 118.
int resolutionPerUnit(int dpi, bool inches)
{
    return inches ? dpi : dpi * 100 / 254;
}

std::string cropValueText(int value, int units, int perUnit)
{
    char text[32];
    if (units == kPixels || perUnit <= 0) {
        std::snprintf(text, sizeof text, "%d", value);
        return text;
    }
    // Working in whole hundredths avoids floating point: 300 pixels at 118 per unit are 254
    // hundredths, shown as "2.54".
    const int hundredths = mulDiv(value, 100, perUnit);
    std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
    return text;
}

// The input is in ten-thousandths of the unit, and any fraction of a pixel is dropped: 25000 (2.5)
// at 300 per unit gives 750.
int cropValueFromFixed(int fixed, int units, int perUnit)
{
    const int64_t scaled = units == kPixels || perUnit <= 0 ? int64_t(fixed) : int64_t(fixed) * perUnit;
    return static_cast<int>(scaled / 10000);
}

// Keeps the edge at least one pixel from its opposite, but the image's bounds are applied last and
// win. With left 100 and right 199, a left of 250 becomes 198 and a right of 50 becomes 101.
int clampCropEdge(Edge edge, int value, const Crop& crop, int imageWidth, int imageHeight)
{
    switch (edge) {
    case Edge::Left:
        return std::max(0, std::min(value, crop.right - 1));
    case Edge::Top:
        return std::max(0, std::min(value, crop.bottom - 1));
    case Edge::Right:
        return std::max(0, std::min(std::max(value, crop.left + 1), imageWidth - 1));
    case Edge::Bottom:
        return std::max(0, std::min(std::max(value, crop.top + 1), imageHeight - 1));
    }
    return value;
}

namespace {

// An edge moved to `to`, kept at least one preview pixel before (a left or
// top edge) or after (a right or bottom edge) the opposite one.
int edgeBefore(int to, int opposite)
{
    return to >= opposite ? opposite - 1 : to;
}

int edgeAfter(int to, int opposite)
{
    return to <= opposite ? opposite + 1 : to;
}

} // namespace

// Replaces just the one edge, so the other three don't shift through rounding as they could if the
// whole box were recomputed from a crop. imageBox supplies the origin only; the result isn't
// clamped to it.
Box moveCropBoxEdge(Box box, Edge edge, int value, const Box& imageBox, int factorX, int factorY)
{
    switch (edge) {
    case Edge::Left:
        box.left = edgeBefore(pixelToPreview(value, factorX, imageBox.left), box.right);
        break;
    case Edge::Right:
        // The crop's right pixel is inclusive, so the edge goes where the next pixel starts, as in
        // cropBoxOf.
        box.right = edgeAfter(pixelToPreview(value + 1, factorX, imageBox.left), box.left);
        break;
    case Edge::Top:
        box.top = edgeBefore(pixelToPreview(value, factorY, imageBox.top), box.bottom);
        break;
    case Edge::Bottom:
        box.bottom = edgeAfter(pixelToPreview(value + 1, factorY, imageBox.top), box.top);
        break;
    }
    return box;
}

Box normalized(Box box)
{
    if (box.left > box.right)
        std::swap(box.left, box.right);
    if (box.top > box.bottom)
        std::swap(box.top, box.bottom);
    return box;
}

HandleRects handleRects(const Box& b)
{
    constexpr int w = kHandleWidth;
    // The order is a contract: hitHandle returns the index, and handleEdges looks it up in its
    // table. Corners come first, then the interior, then the left, right, top and bottom sides.
    return {{
        {b.left, b.top, b.left + w, b.top + w},
        {b.right - w, b.top, b.right, b.top + w},
        {b.left, b.bottom - w, b.left + w, b.bottom},
        {b.right - w, b.bottom - w, b.right, b.bottom},
        {b.left + w, b.top + w, b.right - w, b.bottom - w},
        {b.left, b.top + w, b.left + w, b.bottom - w},
        {b.right - w, b.top + w, b.right, b.bottom - w},
        {b.left + w, b.top, b.right - w, b.top + w},
        {b.left + w, b.bottom - w, b.right - w, b.bottom},
    }};
}

// The first match wins, so where the rectangles of a small box overlap, a corner is preferred to a
// side.
int hitHandle(const HandleRects& rects, int x, int y)
{
    for (int i = 0; i < kHandleCount; ++i)
        if (rects[static_cast<size_t>(i)].contains(x, y))
            return i;
    return kNoHandle;
}

int handleEdges(int handle)
{
    // Entries follow the order of handleRects and are bit sets: the top left corner's 10 combines
    // the left side's 2 and the top side's 8, and the interior's 15 holds all four.
    static constexpr int kEdges[kHandleCount] = {10, 9, 6, 5, 15, 2, 1, 8, 4};
    return handle >= 0 && handle < kHandleCount ? kEdges[handle] : 0;
}

// Moving uses the offsets dx and dy, while resizing puts the dragged edges at the cursor position
// x, y.
Box dragCropBox(Box box, int handle, int x, int y, int dx, int dy, const Box& imageBox)
{
    if (handle == kMoveHandle) {
        // The whole box moves; it stays its size inside the image box.
        const int width = box.width(), height = box.height();
        // The inner max keeps the range valid when the box is wider than the image box, which then
        // pins it to the left. In an image box from 0 to 500, a box from 100 to 300 moved by 400
        // stops at 300 to 500.
        box.left = std::clamp(box.left + dx, imageBox.left, std::max(imageBox.left, imageBox.right - width));
        box.top = std::clamp(box.top + dy, imageBox.top, std::max(imageBox.top, imageBox.bottom - height));
        box.right = box.left + width;
        box.bottom = box.top + height;
        return box;
    }
    const int edges = handleEdges(handle);
    if (edges & kEdgeLeft)
        box.left = x;
    if (edges & kEdgeRight)
        box.right = x;
    if (edges & kEdgeTop)
        box.top = y;
    if (edges & kEdgeBottom)
        box.bottom = y;
    // An edge dragged past its opposite swaps roles with it. This has to precede the clamping,
    // which uses left and top as lower bounds.
    box = normalized(box);
    box.left = std::clamp(box.left, imageBox.left, imageBox.right);
    box.top = std::clamp(box.top, imageBox.top, imageBox.bottom);
    box.right = std::clamp(box.right, box.left, imageBox.right);
    box.bottom = std::clamp(box.bottom, box.top, imageBox.bottom);
    return box;
}

// Gives the range the cursor may cover during a drag, with right and bottom exclusive, hence the +
// 1 terms.
Box dragLimits(const Box& box, int handle, const Box& imageBox, int x, int y)
{
    constexpr int kGap = 12;
    // The crop box's exclusive far edge may sit on the image box's.
    Box limits {imageBox.left, imageBox.top, imageBox.right + 1, imageBox.bottom + 1};
    if (handle == kMoveHandle) {
        // The cursor may travel as far as the box has room on each side. With the box at 100 to
        // 300 in 0 to 500 and the cursor at 150, x runs from 50 to 350.
        limits = {x - (box.left - imageBox.left), y - (box.top - imageBox.top), x + (imageBox.right - box.right) + 1,
            y + (imageBox.bottom - box.bottom) + 1};
        return limits;
    }
    const int edges = handleEdges(handle);
    // A dragged edge stops kGap short of the opposite one: with right at 300, the last x allowed
    // for the left edge is 288.
    if (edges & kEdgeLeft)
        limits.right = std::min(limits.right, box.right - kGap + 1);
    if (edges & kEdgeRight)
        limits.left = std::max(limits.left, box.left + kGap);
    if (edges & kEdgeTop)
        limits.bottom = std::min(limits.bottom, box.bottom - kGap + 1);
    if (edges & kEdgeBottom)
        limits.top = std::max(limits.top, box.top + kGap);
    // A box narrower than the gap leaves the cursor where the edge is.
    if (limits.right <= limits.left)
        limits.right = limits.left + 1;
    if (limits.bottom <= limits.top)
        limits.bottom = limits.top + 1;
    return limits;
}

} // namespace previewgeom
