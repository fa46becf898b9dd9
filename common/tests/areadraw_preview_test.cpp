// The preview overlay of whole-area drawing: a second image named by the
// preview tag marks, greys or replaces the pixels drawn.
#include "display_canvas.h"

#include <cstring>
#include <vector>

using vttest::DisplayCanvas;

namespace {

// Draws 4 x 2 test images with a second image attached as preview and compares the canvas pixels
// with values computed here. The pixels written and the values expected come from the same colour
// functions, so a change to a formula moves both sides together. A test builds its images,
// attaches the preview's handle, draws through the fixture and reads the canvas back. The fixture
// holds the handles until TearDown, because the tag carries the preview's handle and not its
// pixels.
constexpr int kW = 4;
constexpr int kH = 2;

// An image of `type` whose rows are given as raw bytes of the native layout.
CORIMG makeImage(int type, int width, const std::vector<std::vector<BYTE>>& rows)
{
    const CORIMG image = CorImgCreate(width, static_cast<int>(rows.size()), type, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // CorImgWriteRow gets a pointer and no length, so an inner vector must hold a full row: for 4
    // pixels that is 1 byte bilevel, 4 grey, 8 in 16-bit grey and 12 in RGB.
    for (size_t y = 0; y < rows.size(); ++y)
        CorImgWriteRow(area, static_cast<int>(y), rows[y].data(), 0);
    CorImgCloseArea(area);
    return image;
}

// Copies the values in the machine's own byte order, so 256 becomes the bytes 0, 1 on Windows.
std::vector<BYTE> words(std::initializer_list<WORD> values)
{
    std::vector<BYTE> bytes(values.size() * 2);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// Stores the bytes of the handle itself, so the preview has to outlive the drawing. The ASSERT
// ends this helper and not the calling test.
void attachPreview(CORIMG image, CORIMG preview)
{
    ASSERT_EQ(CorImgSetLocalData(image, &preview, sizeof preview, DISPLAY_TAG_PREVIEW, -1), 0);
}

// The components are int so that expected values can be computed and brace-initialised without
// narrowing.
struct Colour {
    int r, g, b;
};

// The image under test: grey or colour, pixel (x, y) shows imageColour(x, y).
Colour imageColour(int type, int x, int y)
{
    if (type == IMC_GRAY) {
        // Pixel (3, 1) gives 260. The BYTE cast in imageOf and the RGB macro in expectPixel both
        // keep the low byte, 4, so image and expectation still agree; the masks leave that pixel
        // unmarked, so no blend is computed from 260.
        const int v = 40 * (x + 1) + 100 * y;
        return {v, v, v};
    }
    // The channels run differently over x and y, so swapped channels or rows show up. The largest
    // value is green at (3, 1): 20 + 120 + 60 = 200.
    return {10 + 50 * x, 20 + 40 * x + 60 * y, 30 + 30 * x};
}

CORIMG imageOf(int type)
{
    std::vector<std::vector<BYTE>> rows(kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Colour c = imageColour(type, x, y);
            if (type == IMC_GRAY) {
                rows[y].push_back(static_cast<BYTE>(c.r));
            } else {
                rows[y].insert(rows[y].end(), {static_cast<BYTE>(c.r), static_cast<BYTE>(c.g), static_cast<BYTE>(c.b)});
            }
        }
    return makeImage(type, kW, rows);
}

// Marked pixels of every mask preview: (1,0), (3,0), (0,1), (2,1).
bool marked(int x, int y)
{
    return ((x + y) & 1) != 0;
}

CORIMG maskPreview(int type)
{
    switch (type) {
    case IMC_BILEVEL:
        // The leftmost pixel is the highest bit: 0x50 is 0101 0000 and sets pixels 1 and 3, 0xA0
        // sets 0 and 2.
        return makeImage(IMC_BILEVEL, kW, {{0x50}, {0xA0}});
    case IMC_GRAY:
        // The marks differ in value on purpose: anything but zero marks a pixel, whether 1 or 255.
        return makeImage(IMC_GRAY, kW, {{0, 7, 0, 255}, {1, 0, 9, 0}});
    case IMC_PALETTE:
        return makeImage(IMC_PALETTE, kW, {{0, 3, 0, 1}, {2, 0, 5, 0}});
    case IMC_GRAY16:
        // 256 and 4096 have a zero low byte, so a mask test that looked at one byte would miss
        // them.
        return makeImage(IMC_GRAY16, kW, {words({0, 1, 0, 65535}), words({256, 0, 4096, 0})});
    default:
        return -1;
    }
}

Colour rgbPreviewColour(int x, int y)
{
    // Red differs from the RGB test image in each column, the closest being column 2 with 140
    // against 110, so a pixel tells which of the two images was drawn.
    return {200 - 30 * x, 5 + 50 * y, 17 * x};
}

CORIMG rgbPreview()
{
    std::vector<std::vector<BYTE>> rows(kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Colour c = rgbPreviewColour(x, y);
            rows[y].insert(rows[y].end(), {static_cast<BYTE>(c.r), static_cast<BYTE>(c.g), static_cast<BYTE>(c.b)});
        }
    return makeImage(IMC_RGB, kW, rows);
}

} // namespace

// Fixture that owns the images handed to keep() and frees them after the test, even when an ASSERT
// ended it early.
class AreaPreview : public DisplayCanvas {
protected:
    void TearDown() override
    {
        for (CORIMG image : m_images)
            CorImgFree(image);
        DisplayCanvas::TearDown();
    }
    CORIMG keep(CORIMG image)
    {
        // An ASSERT cannot be used here, since it returns without a value.
        EXPECT_GE(image, 0);
        m_images.push_back(image);
        return image;
    }
    // Draws the whole image (or `rect` of it) at (left, top) with `factor`.
    LONG draw(CORIMG image, int left = 0, int top = 0, int factor = 1, const RECT* rect = nullptr)
    {
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, rect);
        EXPECT_NE(area, nullptr);
        // The limits are inclusive canvas coordinates. The result is right limit minus left minus
        // the width drawn, which is how the tests learn the drawn width.
        const LONG result = DisplayInstFactor(m_dc, left, top, kWidth - 1, kHeight - 1, area, factor, 0, 0);
        CorImgCloseArea(area);
        return result;
    }
    void expectPixel(int x, int y, Colour c) { EXPECT_EQ(pixel(x, y), RGB(c.r, c.g, c.b)) << "at " << x << "," << y; }
    // Each entry is freed once in TearDown, so a handle must be kept once only and never if the
    // test frees it itself.
    std::vector<CORIMG> m_images;
};

TEST_F(AreaPreview, MaskPreviewsMarkRedOrGreyOnGreyAndColourImages)
{
    for (const int imageType : {IMC_GRAY, IMC_RGB}) {
        for (const int previewType : {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_GRAY16}) {
            SCOPED_TRACE(testing::Message() << "image " << imageType << " preview " << previewType);
            const CORIMG image = keep(imageOf(imageType));
            attachPreview(image, keep(maskPreview(previewType)));
            // The returned width must be the same as without a preview.
            EXPECT_EQ(draw(image), (kWidth - 1) - kW);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const Colour c = imageColour(imageType, x, y);
                    if (!marked(x, y)) {
                        expectPixel(x, y, c);
                    } else if (previewType == IMC_BILEVEL) {
                        // A bilevel mark mixes the red channel with full red and drops the others.
                        // Pixel (3, 0) of the colour image is (160, 140, 120) and becomes ((160 +
                        // 255) / 2, 0, 0) = (207, 0, 0).
                        expectPixel(x, y, {(c.r + 255) / 2, 0, 0});
                    } else {
                        // The other masks show half the mean of the three channels: (160 + 140 +
                        // 120) / 6 = 70 for that same pixel.
                        const int v = (c.r + c.g + c.b) / 6;
                        expectPixel(x, y, {v, v, v});
                    }
                }
        }
    }
}

TEST_F(AreaPreview, ColourPreviewReplacesTheRowsThroughItsOwnTable)
{
    for (const int imageType : {IMC_GRAY, IMC_RGB}) {
        SCOPED_TRACE(imageType);
        const CORIMG image = keep(imageOf(imageType));
        const CORIMG preview = keep(rgbPreview());
        attachPreview(image, preview);
        draw(image);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                expectPixel(x, y, rgbPreviewColour(x, y));
    }

    // The preview's display table, not the image's, is applied to its rows.
    const CORIMG image = keep(imageOf(IMC_RGB));
    const CORIMG preview = keep(rgbPreview());
    std::vector<BYTE> inverted(768);
    // The table is three planes of 256 bytes; i & 255 restarts the falling ramp in each.
    for (int i = 0; i < 768; ++i)
        inverted[i] = static_cast<BYTE>(255 - (i & 255));
    ASSERT_EQ(CorImgControl(preview, COR_CTL_SET_DISPLAY_TABLE, 0, 0, inverted.data()), 0);
    attachPreview(image, preview);
    draw(image);
    // The preview has (140, 55, 34) here, which the inverted table turns into (115, 200, 221). The
    // loop above left the uninverted colour on the canvas, so a table that was ignored is noticed.
    const Colour c = rgbPreviewColour(2, 1);
    expectPixel(2, 1, {255 - c.r, 255 - c.g, 255 - c.b});
}

TEST_F(AreaPreview, ZoomedSubAreaReadsThePreviewOverTheSameRectangle)
{
    const CORIMG image = keep(imageOf(IMC_GRAY));
    attachPreview(image, keep(maskPreview(IMC_BILEVEL)));
    // The rectangle includes its right and bottom edges: 3 columns by 2 rows, drawn as 6 x 4 at
    // factor 2.
    const RECT r {1, 0, 3, 1};
    EXPECT_EQ(draw(image, 10, 10, 2, &r), (kWidth - 1 - 10) - 6);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Canvas offset (3, 2) shows image pixel (2, 1), which is marked: grey 220 becomes red
            // 237. Reading the preview from its own column 0 would shift the marks by one column
            // and swap marked and unmarked pixels.
            const int sx = 1 + x / 2, sy = y / 2;
            const Colour c = imageColour(IMC_GRAY, sx, sy);
            expectPixel(10 + x, 10 + y, marked(sx, sy) ? Colour {(c.r + 255) / 2, 0, 0} : c);
        }
}

TEST_F(AreaPreview, BilevelImageFromAnOddColumnUnderAMask)
{
    // Image pixels 5, 7 and 8 white; the preview marks pixels 6 and 7.
    const CORIMG image = keep(makeImage(IMC_BILEVEL, 16, {{0x05, 0x80}}));
    attachPreview(image, keep(makeImage(IMC_GRAY, 16, {{0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}})));
    // The area starts inside the first byte, so image bits and mask bytes must both be offset by 5
    // pixels.
    const RECT r {5, 0, 12, 0};
    draw(image, 0, 0, 1, &r);
    // Pixel 6 is black and stays 0 when marked, pixel 7 is white and becomes 765 / 6 = 127, and
    // pixel 8 comes from the second byte.
    const Colour expected[4] = {{255, 255, 255}, {0, 0, 0}, {127, 127, 127}, {255, 255, 255}};
    for (int x = 0; x < 4; ++x)
        expectPixel(x, 0, expected[x]);
}

TEST_F(AreaPreview, OverflowMarkingStaysUnderTheOverlay)
{
    const CORIMG image = keep(makeImage(IMC_GRAY16, 3, {words({3999, 4000, 4000})}));
    const WORD overflow = 4000;
    ASSERT_EQ(CorImgSetData(image, &overflow, sizeof overflow, DISPLAY_TAG_OVERFLOW), 0);
    attachPreview(image, keep(makeImage(IMC_GRAY, 3, {{0, 0, 1}})));
    draw(image);
    expectPixel(0, 0, {15, 15, 15});
    expectPixel(1, 0, {255, 0, 0});
    // The mark is worked out from the overflow red (255, 0, 0) and gives 42. From the plain grey
    // level 15 it would be 7.
    expectPixel(2, 0, {255 / 6, 255 / 6, 255 / 6});
}

TEST_F(AreaPreview, DeepColourImagesShowThePreviewConvertedToTheirType)
{
    for (const int imageType : {IMC_RGB48, IMC_RGB36}) {
        SCOPED_TRACE(imageType);
        const CORIMG image = keep(CorImgCreate(kW, kH, imageType, 0));
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        // One flat level fills the image, so a variation between pixels can only come from the
        // preview.
        std::vector<WORD> row(3 * kW, imageType == IMC_RGB48 ? 0x4000 : 0x400);
        for (int y = 0; y < kH; ++y)
            CorImgWriteRow(area, y, row.data(), 0);
        CorImgCloseArea(area);
        attachPreview(image, keep(rgbPreview()));
        draw(image);
        // The converted preview shows through its own deep display table,
        // which spreads levels over 0..255 and may round one down.
        const int slack = 1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Colour c = rgbPreviewColour(x, y);
                const COLORREF p = pixel(x, y);
                EXPECT_NEAR(GetRValue(p), c.r, slack) << x << "," << y;
                EXPECT_NEAR(GetGValue(p), c.g, slack) << x << "," << y;
                EXPECT_NEAR(GetBValue(p), c.b, slack) << x << "," << y;
            }
    }
}

TEST_F(AreaPreview, FailedPreviewConversionDrawsNothingAndSaysWhy)
{
    const CORIMG image = keep(CorImgCreate(kW, kH, IMC_RGB48, 0));
    attachPreview(image, keep(rgbPreview()));
    const COLORREF before = pixel(0, 0);
    // Set after both images exist, since they need more than this limit allows.
    CorImgSetMemoryLimit(16); // the converted preview cannot be made
    const LONG result = draw(image);
    // Lifted before the checks, so that it does not last beyond this drawing.
    CorImgSetMemoryLimit(0);
    EXPECT_EQ(LOWORD(result), 0);
    // HIWORD is unsigned; without the cast to short the error code could not compare as negative.
    EXPECT_LT(static_cast<short>(HIWORD(result)), 0);
    EXPECT_EQ(pixel(0, 0), before);
}

TEST_F(AreaPreview, UnusablePreviewsLeaveTheDrawingUnchanged)
{
    for (const int imageType : {IMC_GRAY, IMC_RGB}) {
        SCOPED_TRACE(imageType);
        // Reference: no tag at all.
        const CORIMG plain = keep(imageOf(imageType));
        draw(plain);
        std::vector<COLORREF> reference;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Checks the reference itself, so that the later comparisons do not rest on a
                // wrong drawing.
                expectPixel(x, y, imageColour(imageType, x, y));
                reference.push_back(pixel(x, y));
            }
        // All five pixels of both rows are set, so using this preview by mistake would turn the
        // whole image red.
        const CORIMG wrongSize = keep(makeImage(IMC_BILEVEL, kW + 1, {{0xF8}, {0xF8}}));
        // Not passed to keep(), because TearDown would free it a second time.
        const CORIMG stale = CorImgCreate(2, 2, IMC_GRAY, 0);
        CorImgFree(stale); // a handle that no longer names an image
        for (const CORIMG preview : {wrongSize, stale, CORIMG {-1}}) {
            SCOPED_TRACE(preview);
            const CORIMG image = keep(imageOf(imageType));
            attachPreview(image, preview);
            // Clear the canvas so that a drawing that did nothing shows.
            const CORIMG blank = keep(makeImage(IMC_GRAY, kW, {{1, 1, 1, 1}, {1, 1, 1, 1}}));
            // Level 1 occurs in none of the reference pixels, so leftovers of this drawing cannot
            // pass for the image.
            draw(blank);
            EXPECT_EQ(draw(image), (kWidth - 1) - kW);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    EXPECT_EQ(pixel(x, y), reference[static_cast<size_t>(y) * kW + x]) << x << "," << y;
        }
    }
}

TEST_F(AreaPreview, PaletteScreensShowTheMarks)
{
    useScreenDepth(8);
    // On white the bilevel mark is pure red, (255 + 255) / 2 = 255.
    const CORIMG image = keep(makeImage(IMC_GRAY, kW, {{255, 255, 255, 255}, {255, 255, 255, 255}}));
    attachPreview(image, keep(maskPreview(IMC_BILEVEL)));
    draw(image);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            expectPixel(x, y, marked(x, y) ? Colour {255, 0, 0} : Colour {255, 255, 255});
}
