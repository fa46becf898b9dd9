// The preview dialog's arithmetic: where the image lands in the preview
// box, the factors between box and pixels, the crop values in every unit,
// the clamps of typed edges and the handles of the crop box.
#include "previewgeom.h"

#include "vtutil/files.h"

#include <gtest/gtest.h>

// Inside the namespace: the names stay out of the other tests built
// with these.
namespace previewgeom {
namespace {

TEST(PreviewGeometry, ImageFitsTheArea)
{
    struct Case {
        int imageWidth, imageHeight, areaWidth, areaHeight, maxWidth;
        Box box;
    };
    const Case cases[] = {
        // Larger than the area: the area's height, 4000 x 266 / 3000 wide.
        {4000, 3000, 216, 266, 960, {0, 0, 355, 266}},
        // The widest box allowed: that width, centred vertically.
        {4000, 3000, 216, 266, 300, {0, 20, 300, 245}},
        // Narrower than the area once scaled: centred horizontally.
        {1000, 3000, 216, 266, 960, {63, 0, 152, 266}},
        // Smaller in both directions: 1:1, centred both ways.
        {100, 80, 216, 266, 960, {58, 93, 158, 173}},
        // As wide as the area counts as large: scaled to the height.
        {216, 100, 216, 266, 960, {0, 0, 575, 266}},
        // A one-pixel image.
        {1, 1, 216, 266, 960, {107, 132, 108, 133}},
        {0, 10, 216, 266, 960, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitImage(c.imageWidth, c.imageHeight, c.areaWidth, c.areaHeight, c.maxWidth), c.box)
            << c.imageWidth << " x " << c.imageHeight << " max " << c.maxWidth;
}

TEST(PreviewGeometry, FactorsMapBoxAndPixels)
{
    // 355 x 266 for 4000 x 3000: 355 x 10000 / 4000 and 266 x 10000 / 3000.
    EXPECT_EQ(scaleFactor(355, 4000), 887);
    EXPECT_EQ(scaleFactor(266, 3000), 886);
    EXPECT_EQ(scaleFactor(100, 100), 10000);
    EXPECT_EQ(scaleFactor(10, 0), 0);

    // The box's origin is pixel 0 at any scale; 1:1 maps one to one.
    EXPECT_EQ(previewToPixel(10, 10, 887), 0);
    EXPECT_EQ(previewToPixel(58, 58, 10000), 0);
    EXPECT_EQ(previewToPixel(158, 58, 10000), 100);
    // Preview 177 at 887 is pixel 177 x 10000 / 887 = 1995.49; 178 is 2006.8.
    EXPECT_EQ(previewToPixel(177, 0, 887), 1995);
    EXPECT_EQ(previewToPixel(178, 0, 887), 2007);
    EXPECT_EQ(pixelToPreview(2000, 887, 10), 10 + 177);
    EXPECT_EQ(pixelToPreview(79, 10000, 58), 137);
}

TEST(PreviewGeometry, CropBoxAndCropRoundTrip)
{
    // 1:1: the box shows exactly the crop, and reads back the same.
    const Box oneToOne {58, 93, 158, 173};
    const Crop crop {10, 20, 79, 59};
    const Box box = cropBoxOf(crop, oneToOne, 10000, 10000);
    EXPECT_EQ(box, (Box {68, 113, 138, 153}));
    EXPECT_EQ(cropOfBox(box, oneToOne, 10000, 10000, 100, 80), crop);
    EXPECT_EQ(cropOfBox(oneToOne, oneToOne, 10000, 10000, 100, 80), fullCrop(100, 80));

    // Scaled: the whole image box is the whole image, never past its
    // last pixel, though the factor rounds down.
    const Box scaled {10, 20, 365, 286};
    EXPECT_EQ(cropOfBox(scaled, scaled, 887, 886, 4000, 3000), (Crop {0, 0, 3999, 2999}));
    EXPECT_EQ(cropBoxOf(fullCrop(4000, 3000), scaled, 887, 886), scaled);
    // Half the box is about half the image.
    const Crop half = cropOfBox({10, 20, 188, 153}, scaled, 887, 886, 4000, 3000);
    EXPECT_EQ(half, (Crop {0, 0, 2006, 1500}));
}

TEST(PreviewGeometry, CropValuesInEveryUnit)
{
    struct Case {
        int value;
        int units;
        int dpi;
        bool inches;
        const char* text;
    };
    const Case cases[] = {
        {150, kPixels, 300, true, "150"},
        {0, kPixels, 300, true, "0"},
        // 150 / 300 inch.
        {150, kLength, 300, true, "0.50"},
        // 3999 / 300 = 13.33 inch.
        {3999, kLength, 300, true, "13.33"},
        // 100 / 72 = 1.389 inch.
        {100, kLength, 72, true, "1.39"},
        // Centimetres at 300 dpi: 118 dots a centimetre; 150 / 118 cm.
        {150, kLength, 300, false, "1.27"},
        {0, kLength, 300, false, "0.00"},
        // 75 dpi (a file without resolution) is 29 dots a centimetre.
        {29, kLength, 75, false, "1.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cropValueText(c.value, c.units, resolutionPerUnit(c.dpi, c.inches)), c.text)
            << c.value << " at " << c.dpi << (c.inches ? " dpi in inches" : " dpi in cm");
    EXPECT_EQ(resolutionPerUnit(300, false), 118);
    EXPECT_EQ(resolutionPerUnit(300, true), 300);

    // Typed texts back to pixels, through the fixed-point reader.
    EXPECT_EQ(cropValueFromFixed(AtoFixed("0.50", 10000), kLength, 300), 150);
    EXPECT_EQ(cropValueFromFixed(AtoFixed("2", 10000), kLength, 118), 236);
    EXPECT_EQ(cropValueFromFixed(AtoFixed("321", 10000), kPixels, 300), 321);
}

TEST(PreviewGeometry, TypedEdgesAreClamped)
{
    struct Case {
        Edge edge;
        int value;
        Crop crop;
        int expected;
    };
    const Case cases[] = {
        // A right edge left of the left edge becomes left + 1.
        {Edge::Right, 100, {200, 0, 3999, 2999}, 201},
        {Edge::Right, 5000, {0, 0, 3999, 2999}, 3999},
        {Edge::Left, 5000, {0, 0, 3999, 2999}, 3998},
        {Edge::Left, -5, {0, 0, 3999, 2999}, 0},
        {Edge::Bottom, 10, {0, 50, 3999, 2999}, 51},
        {Edge::Bottom, 9999, {0, 0, 3999, 2999}, 2999},
        {Edge::Top, -1, {0, 0, 3999, 2999}, 0},
        {Edge::Top, 3000, {0, 0, 3999, 2999}, 2998},
        {Edge::Left, 17, {0, 0, 3999, 2999}, 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampCropEdge(c.edge, c.value, c.crop, 4000, 3000), c.expected)
            << "edge " << static_cast<int>(c.edge) << " value " << c.value;
}

TEST(PreviewGeometry, TypedEdgesMoveTheCropBox)
{
    const Box oneToOne {58, 93, 158, 173};
    EXPECT_EQ(moveCropBoxEdge(oneToOne, Edge::Right, 9, oneToOne, 10000, 10000), (Box {58, 93, 68, 173}));
    EXPECT_EQ(moveCropBoxEdge(oneToOne, Edge::Top, 30, oneToOne, 10000, 10000), (Box {58, 123, 158, 173}));
    // At 355 / 4000 pixel 3998 lands on the right edge: one pixel away.
    const Box scaled {0, 0, 355, 266};
    EXPECT_EQ(moveCropBoxEdge(scaled, Edge::Left, 3998, scaled, 887, 886).left, 354);
    EXPECT_EQ(moveCropBoxEdge({0, 0, 355, 266}, Edge::Bottom, 0, scaled, 887, 886).bottom, 1);
    EXPECT_EQ(normalized({50, 60, 10, 20}), (Box {10, 20, 50, 60}));
}

TEST(PreviewGeometry, HandlesOfTheCropBox)
{
    const Box box {100, 100, 200, 180};
    const HandleRects rects = handleRects(box);
    struct Case {
        int x, y;
        int handle;
    };
    const Case cases[] = {
        {101, 101, 0},
        {198, 101, 1},
        {101, 178, 2},
        {199, 179, 3},
        {150, 140, 4},
        {100, 140, 5},
        {198, 140, 6},
        {150, 100, 7},
        {150, 179, 8},
        {99, 140, kNoHandle},
        {200, 140, kNoHandle},
        {150, 180, kNoHandle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hitHandle(rects, c.x, c.y), c.handle) << c.x << ", " << c.y;
    // Bits: 2 left, 1 right, 8 top, 4 bottom.
    const int edges[] = {10, 9, 6, 5, 15, 2, 1, 8, 4};
    for (int h = 0; h < kHandleCount; ++h)
        EXPECT_EQ(handleEdges(h), edges[h]) << h;
    EXPECT_EQ(handleEdges(kNoHandle), 0);
}

TEST(PreviewGeometry, DraggingTheCropBox)
{
    const Box image {50, 50, 400, 300};
    const Box box {100, 100, 200, 180};
    // Moving keeps the size, also when pushed past the image box.
    EXPECT_EQ(dragCropBox(box, kMoveHandle, 0, 0, 10, 5, image), (Box {110, 105, 210, 185}));
    EXPECT_EQ(dragCropBox(box, kMoveHandle, 0, 0, 500, -500, image), (Box {300, 50, 400, 130}));
    // A corner takes the mouse; dragged past the opposite corner the box
    // turns round; left and top never leave the image box.
    EXPECT_EQ(dragCropBox(box, 3, 150, 150, 0, 0, image), (Box {100, 100, 150, 150}));
    EXPECT_EQ(dragCropBox(box, 0, 250, 60, 0, 0, image), (Box {200, 60, 250, 180}));
    EXPECT_EQ(dragCropBox(box, 5, 10, 0, 0, 0, image), (Box {50, 100, 200, 180}));
    EXPECT_EQ(dragCropBox(box, 8, 0, 999, 0, 0, image), (Box {100, 100, 200, 300}));

    // The cursor stays 12 pixels from the opposite edge, inside the image.
    EXPECT_EQ(dragLimits(box, 5, image, 0, 0), (Box {50, 50, 189, 301}));
    EXPECT_EQ(dragLimits(box, 3, image, 0, 0), (Box {112, 112, 401, 301}));
    // Moving: the mouse goes only where the box stays inside.
    EXPECT_EQ(dragLimits(box, kMoveHandle, image, 150, 140), (Box {100, 90, 351, 261}));
}

TEST(PreviewGeometry, MulDivRoundsLikeTheSystem)
{
    EXPECT_EQ(mulDiv(266, 4000, 3000), 355);
    EXPECT_EQ(mulDiv(3, 1, 2), 2);
    EXPECT_EQ(mulDiv(-3, 1, 2), -2);
    EXPECT_EQ(mulDiv(5, 5, 0), -1);
    EXPECT_EQ(mulDiv(100000, 100000, 1000), 10000000);
}

} // namespace
} // namespace previewgeom
