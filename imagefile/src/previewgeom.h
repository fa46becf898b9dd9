// The arithmetic of the file preview and crop dialog: the fit of the image
// into the preview box, the scale factors between the box and the image's
// pixels, the crop box and the crop values shown in pixels, inches or
// centimetres, the clamps of typed crop edges and the hit rectangles of the
// crop box's handles.  Pure: no window, no file.
#pragma once

#include <array>
#include <string>

namespace previewgeom {

// a * b / c rounded to the nearest (halves away from zero), as the
// system's MulDiv; -1 when c is 0.
int mulDiv(int a, int b, int c);

// A rectangle; right and bottom exclusive unless said otherwise.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Box&) const = default;
};

// Where the image is drawn inside the preview area of areaWidth x
// areaHeight: an image at least as wide or as high as the area fills its
// height (at most maxWidth wide, then centred vertically) and is centred
// horizontally when narrower; a smaller image is shown 1:1, centred.  The
// box is relative to the area's top-left corner.
Box fitImage(int imageWidth, int imageHeight, int areaWidth, int areaHeight, int maxWidth);

// Preview pixels per image pixel, times 10000.
int scaleFactor(int boxSize, int imageSize);
// The image pixel nearest to preview position `pos` of a box starting at
// `origin`.
int previewToPixel(int pos, int origin, int factor);
// The preview position of image pixel `value`.
int pixelToPreview(int value, int factor, int origin);

// The crop rectangle in image pixels, right and bottom inclusive.
struct Crop {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Crop&) const = default;
};
// The whole image.
Crop fullCrop(int imageWidth, int imageHeight);
// The crop box (right and bottom exclusive) that shows the crop inside an
// image box, with the box's factors.
Box cropBoxOf(const Crop& crop, const Box& imageBox, int factorX, int factorY);
// The crop of a crop box (the edges as PreviewToPixel gives them, right
// and bottom one less), kept inside the image: an integer factor rounds
// down, so the box's far edge can map a few pixels past the last one.
Crop cropOfBox(const Box& cropBox, const Box& imageBox, int factorX, int factorY, int imageWidth, int imageHeight);

// Units of the crop fields.
constexpr int kPixels = 0;
constexpr int kLength = 1; // inches or centimetres, by the system's measure
// Dots per unit: dots per inch as they are for inches, dots per
// centimetre (dpi x 100 / 254) for centimetres.
int resolutionPerUnit(int dpi, bool inches);
// A crop edge as its field shows it: "%d" in pixels, else whole units with
// two decimals ("0.50").
std::string cropValueText(int value, int units, int perUnit);
// A typed value in pixels: fixed point x 10000 (as AtoFixed reads it),
// times the resolution per unit unless in pixels, divided by 10000.
int cropValueFromFixed(int fixed, int units, int perUnit);

// The crop fields, in the order of the dialog's edits.
enum class Edge { Left, Right, Top, Bottom };
// A typed edge kept inside the image and one pixel beyond the opposite
// edge: left 0 .. right - 1, right left + 1 .. width - 1, likewise top and
// bottom.
int clampCropEdge(Edge edge, int value, const Crop& crop, int imageWidth, int imageHeight);
// The crop box after `edge` became `value` pixels: the one edge moves, and
// when it lands on the opposite edge it is moved one pixel away.
Box moveCropBoxEdge(Box cropBox, Edge edge, int value, const Box& imageBox, int factorX, int factorY);

// Swaps left/right and top/bottom when reversed.
Box normalized(Box box);

// The handles of the crop box (6 pixels wide): 0-3 the corners (top-left,
// top-right, bottom-left, bottom-right), 4 the inside (move), 5-8 the
// left, right, top and bottom edges between the corners.
constexpr int kHandleWidth = 6;
constexpr int kHandleCount = 9;
constexpr int kNoHandle = -1;
constexpr int kMoveHandle = 4;
using HandleRects = std::array<Box, kHandleCount>;
HandleRects handleRects(const Box& cropBox);
// The handle under (x, y), kNoHandle for none.
int hitHandle(const HandleRects& rects, int x, int y);
// The edges a handle moves: 2 left, 1 right, 8 top, 4 bottom.
constexpr int kEdgeLeft = 2, kEdgeRight = 1, kEdgeTop = 8, kEdgeBottom = 4;
int handleEdges(int handle);
// Dragging: the crop box after the mouse went to (x, y) (by dx, dy since
// the last step) with `handle`: the move handle adds the movement to every
// edge, the others set their edges to the mouse; then normalized, and left
// and top kept inside the image box.
Box dragCropBox(Box cropBox, int handle, int x, int y, int dx, int dy, const Box& imageBox);
// Where the cursor may go while dragging `handle`: inside the image box,
// the moved edges at least 12 pixels from the opposite ones; for the move
// handle, where the mouse keeps the whole crop box inside the image box
// (given the mouse at (x, y)).  Right and bottom exclusive.
Box dragLimits(const Box& cropBox, int handle, const Box& imageBox, int x, int y);

} // namespace previewgeom
