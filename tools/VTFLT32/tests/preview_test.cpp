// The live preview of a sheet page: the sample of the active image in the
// preview box (control 1099), the box shrunk and centred for a small
// image, the drag that moves the sample four times the mouse's movement the
// other way inside the image, and the filtered preview of the current
// filter.  The page here is a plain window holding a box of 160 x 120 at
// (20, 30), as a page of the sheet holds it.
#include "flt_fixture.h"

#include <vtsys/wingdi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace flttest {
// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace previewtest {

constexpr int kBoxLeft = 20, kBoxTop = 30, kBoxWidth = 160, kBoxHeight = 120;

class Preview : public FilterTool {
protected:
    void SetUp() override
    {
        FilterTool::SetUp();
        page = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, frame, nullptr, nullptr, nullptr);
        ASSERT_NE(page, nullptr);
        box = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight, page,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(flt::kPreviewBox)), nullptr, nullptr);
        ASSERT_NE(box, nullptr);
    }

    void TearDown() override
    {
        if (e && e->findState(frame))
            e->freePreview(state());
        if (page)
            DestroyWindow(page);
        FilterTool::TearDown();
    }

    // The box's rectangle in page coordinates.
    RECT boxRect() const
    {
        RECT r {};
        GetWindowRect(box, &r);
        POINT corner {r.left, r.top};
        ScreenToClient(page, &corner);
        return RECT {corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
    }

    LRESULT mouse(UINT message, int x, int y)
    {
        return e->previewMouse(page, message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y), state());
    }

    // The source's pixels of the inclusive rectangle, row after row.
    static std::vector<double> sampleOf(const PixelRule& rule, const RECT& r)
    {
        std::vector<double> out;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                out.push_back(rule(x, y, 0));
        return out;
    }

    // Whether the filter operations are there (a dilation on a small area
    // answers 0): without them the preview can only show the unfiltered
    // sample.
    bool operationsWork()
    {
        flt::FilterToolState& s = state();
        const CORIMG probe = CorImgCreate(8, 8, IMC_GRAY, 0);
        CORAREA area = CorImgOpenArea(probe, COR_ACCESS_READWRITE, nullptr);
        flt::FilterParams p = s.current;
        p.filterId = flt::kDilate;
        p.shape = flt::kShape3x3Cross;
        CORIMG made = -1;
        const int rc = e->runOperation(area, p, s, nullptr, &made, flt::RunOptions {});
        CorImgCloseArea(area);
        CorImgFree(probe);
        if (made >= 0)
            CorImgFree(made);
        return rc == 0;
    }

    HWND page = nullptr;
    HWND box = nullptr;
};

double ramp(int x, int y, int)
{
    return (x + 3 * y) % 256;
}

struct SizeCase {
    int width, height;
};

// An image smaller than the box (in one side or both) shrinks the box to
// the image and centres it in its first rectangle; a larger one keeps the
// box and takes the top-left corner of the image as the sample.
TEST_F(Preview, TheBoxShrinksToASmallImageAndStaysCentredInItsFirstRectangle)
{
    for (const SizeCase c : {SizeCase {50, 40}, SizeCase {1, 1}, SizeCase {500, 60}, SizeCase {100, 500},
             SizeCase {160, 120}, SizeCase {800, 600}, SizeCase {50, 40}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const CORIMG image = openImage(c.width, c.height, IMC_GRAY, ramp);
        flt::FilterToolState& s = state();
        e->resetPreview(page, s, true);
        const int w = std::min(c.width, kBoxWidth), h = std::min(c.height, kBoxHeight);
        EXPECT_EQ(s.previewSource, image);
        EXPECT_EQ(s.sample.left, 0);
        EXPECT_EQ(s.sample.top, 0);
        EXPECT_EQ(s.sample.right, w - 1);
        EXPECT_EQ(s.sample.bottom, h - 1);
        EXPECT_EQ(s.previewBox.left, kBoxLeft); // the first rectangle stays
        EXPECT_EQ(s.previewBox.right, kBoxLeft + kBoxWidth);
        const RECT r = boxRect();
        EXPECT_EQ(r.right - r.left, w);
        EXPECT_EQ(r.bottom - r.top, h);
        EXPECT_EQ(r.left, kBoxLeft + (kBoxWidth - w) / 2);
        EXPECT_EQ(r.top, kBoxTop + (kBoxHeight - h) / 2);
        ASSERT_GE(s.previewImage, 0);
        RECT size {};
        ASSERT_EQ(CorImgControl(s.previewImage, COR_CTL_RECT, 0, 0, &size), 0);
        EXPECT_EQ(size.right - size.left + 1, w);
        EXPECT_EQ(size.bottom - size.top + 1, h);
        // Drawing the page's box does not fail on any size.
        HDC dc = GetDC(page);
        e->paintPreview(page, dc, s);
        ReleaseDC(page, dc);
        CloseAllImages();
    }
}

struct DragStep {
    int dx, dy;    // from the press
    int left, top; // the sample's corner
};

// While the button is held the sample moves four times the mouse's
// movement the other way, kept inside the image, and the preview shows the
// unfiltered sample; releasing ends the drag.
TEST_F(Preview, DraggingMovesTheSampleFourTimesTheOtherWayInsideTheImage)
{
    constexpr int W = 1000, H = 800;
    openImage(W, H, IMC_GRAY, ramp);
    flt::FilterToolState& s = state();
    e->resetPreview(page, s, true);
    const int x0 = kBoxLeft + 80, y0 = kBoxTop + 60;

    // Over the box the page shows the move cursor, outside it the arrow.
    EXPECT_TRUE(mouse(WM_MOUSEMOVE, x0, y0));
    EXPECT_EQ(s.moveCursor, 1);
    EXPECT_FALSE(mouse(WM_MOUSEMOVE, 5, 5));
    EXPECT_EQ(s.moveCursor, 0);
    // A press outside the box is not the preview's.
    EXPECT_FALSE(mouse(WM_LBUTTONDOWN, 5, 5));
    EXPECT_EQ(s.dragging, 0);

    const DragStep first[] = {
        {-10, -5, 40, 20},
        {-25, 0, 100, 0},
        {-300, -1000, W - kBoxWidth, H - kBoxHeight}, // stops at the right and bottom edges
        {-25, 0, 100, 0},
    };
    ASSERT_TRUE(mouse(WM_LBUTTONDOWN, x0, y0));
    EXPECT_EQ(s.dragging, 1);
    for (const DragStep& d : first) {
        SCOPED_TRACE(std::to_string(d.dx) + "," + std::to_string(d.dy));
        EXPECT_TRUE(mouse(WM_MOUSEMOVE, x0 + d.dx, y0 + d.dy));
        EXPECT_EQ(s.sample.left, d.left);
        EXPECT_EQ(s.sample.top, d.top);
        EXPECT_EQ(s.sample.right - s.sample.left + 1, kBoxWidth);
        EXPECT_EQ(s.sample.bottom - s.sample.top + 1, kBoxHeight);
        ASSERT_GE(s.previewImage, 0);
        EXPECT_EQ(readPixels(s.previewImage), sampleOf(ramp, s.sample));
    }
    EXPECT_TRUE(mouse(WM_LBUTTONUP, x0 - 25, y0));
    EXPECT_EQ(s.dragging, 0);
    EXPECT_EQ(s.sample.left, 100);

    // From 100: 10 pixels to the right take the sample 40 to the left; 30
    // more stop at the image's left edge.
    const DragStep second[] = {{10, 0, 60, 0}, {40, 0, 0, 0}, {10, 10, 60, 0}};
    ASSERT_TRUE(mouse(WM_LBUTTONDOWN, x0, y0));
    for (const DragStep& d : second) {
        SCOPED_TRACE(std::to_string(d.dx) + "," + std::to_string(d.dy));
        mouse(WM_MOUSEMOVE, x0 + d.dx, y0 + d.dy);
        EXPECT_EQ(s.sample.left, d.left);
        EXPECT_EQ(s.sample.top, d.top);
        EXPECT_EQ(readPixels(s.previewImage), sampleOf(ramp, s.sample));
    }
    mouse(WM_LBUTTONUP, x0 + 10, y0 + 10);
    EXPECT_EQ(s.dragging, 0);
}

// An image 100,000 pixels wide (beyond the 16-bit size attribute) and two
// rows high: the sample is the box's width and the image's height, and the
// drag reaches the image's far end.
TEST_F(Preview, AnImageWiderThanSixteenBitsIsSampledToItsFarEnd)
{
    constexpr int W = 100000, H = 2;
    const auto rule = [](int x, int y, int) { return double((x + 7 * y) % 251); };
    openImage(W, H, IMC_GRAY, rule);
    flt::FilterToolState& s = state();
    e->resetPreview(page, s, true);
    EXPECT_EQ(s.sourceSize.cx, W);
    EXPECT_EQ(s.sourceSize.cy, H);
    EXPECT_EQ(s.sample.right, kBoxWidth - 1);
    EXPECT_EQ(s.sample.bottom, H - 1);
    const RECT r = boxRect();
    EXPECT_EQ(r.bottom - r.top, H);
    EXPECT_EQ(r.top, kBoxTop + (kBoxHeight - H) / 2);

    const int x0 = r.left + 10, y0 = r.top;
    ASSERT_TRUE(mouse(WM_LBUTTONDOWN, x0, y0));
    mouse(WM_MOUSEMOVE, x0 - 30000, y0);
    EXPECT_EQ(s.sample.left, W - kBoxWidth);
    EXPECT_EQ(s.sample.right, W - 1);
    EXPECT_EQ(readPixels(s.previewImage), sampleOf(rule, s.sample));
    mouse(WM_LBUTTONUP, x0 - 30000, y0);
    HDC dc = GetDC(page);
    e->paintPreview(page, dc, s);
    ReleaseDC(page, dc);
}

// Without an active image there is nothing to show; clearing frees the
// preview and a reset without the reset flag keeps the sample of the same
// source.
TEST_F(Preview, NoImageShowsNothingAndTheSameSourceKeepsItsSample)
{
    flt::FilterToolState& s = state();
    e->resetPreview(page, s, true);
    EXPECT_EQ(s.previewSource, -1);
    EXPECT_EQ(s.previewImage, -1);

    const CORIMG image = openImage(400, 300, IMC_GRAY, ramp);
    e->resetPreview(page, s, true);
    ASSERT_EQ(s.previewSource, image);
    const int x0 = kBoxLeft + 80, y0 = kBoxTop + 60;
    mouse(WM_LBUTTONDOWN, x0, y0);
    mouse(WM_MOUSEMOVE, x0 - 10, y0 - 10);
    mouse(WM_LBUTTONUP, x0 - 10, y0 - 10);
    EXPECT_EQ(s.sample.left, 40);
    e->clearPreview(page, s);
    EXPECT_EQ(s.previewImage, -1);
    e->resetPreview(page, s, false);
    EXPECT_EQ(s.sample.left, 40);
    EXPECT_EQ(s.sample.top, 40);
    EXPECT_GE(s.previewImage, 0);
    e->resetPreview(page, s, true);
    EXPECT_EQ(s.sample.left, 0);
}

// The preview image takes the source's type, its palette and its display
// range, so that the box shows the sample as the image window shows it.
TEST_F(Preview, ThePreviewImageKeepsTheSourcesTypePaletteAndDisplayRange)
{
    for (const int type : {IMC_GRAY16, IMC_PALETTE, IMC_RGB, IMC_FLOAT}) {
        SCOPED_TRACE(type);
        const CORIMG image = openImage(40, 30, type, [](int x, int y, int) { return double(x + y); });
        BYTE palette[768];
        for (int i = 0; i < 256; ++i) {
            palette[i * 3] = BYTE(255 - i);
            palette[i * 3 + 1] = BYTE(i / 2);
            palette[i * 3 + 2] = BYTE(i);
        }
        if (type == IMC_PALETTE) {
            ASSERT_EQ(CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette), 0);
        }
        COR_DISPLAY_RANGE range {};
        const bool ranged = CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range) == 0;
        if (ranged && type == IMC_GRAY16) {
            range.low = 100;
            range.high = 3000;
            range.noRange = 0;
            range.outHigh = 255;
            ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range), 0);
        }
        flt::FilterToolState& s = state();
        e->resetPreview(page, s, true);
        ASSERT_GE(s.previewImage, 0);
        LONG previewType = -1;
        CorImgControl(s.previewImage, COR_CTL_TYPE, 0, 0, &previewType);
        EXPECT_EQ(previewType, type);
        if (type == IMC_PALETTE) {
            BYTE shown[768] = {};
            ASSERT_EQ(CorImgControl(s.previewImage, COR_CTL_PALETTE, 0, 0, shown), 0);
            EXPECT_EQ(std::vector<BYTE>(shown, shown + 768), std::vector<BYTE>(palette, palette + 768));
        }
        if (ranged) {
            COR_DISPLAY_RANGE shown {};
            ASSERT_EQ(CorImgControl(s.previewImage, COR_CTL_DISPLAY_RANGE, 0, 0, &shown), 0);
            EXPECT_EQ(shown.low, range.low);
            EXPECT_EQ(shown.high, range.high);
            EXPECT_EQ(shown.noRange, range.noRange);
        }
        CloseAllImages();
    }
}

// The preview follows the filter: a dilation by the 3 x 3 cross shows, at
// every pixel inside the sample's border, the largest value of its cross,
// and changing to another filter changes the preview.  The source image is
// left as it was.
TEST_F(Preview, ThePreviewShowsTheCurrentFilterOnTheSample)
{
    const auto spots = [](int x, int y, int) { return (x * 7 + y * 13) % 17 == 0 ? 250.0 : double((x + y) % 40); };
    const CORIMG image = openImage(300, 200, IMC_GRAY, spots);
    flt::FilterToolState& s = state();
    if (!operationsWork())
        GTEST_SKIP() << "the filter operations are not there";
    const std::vector<double> source = readPixels(image);
    s.current.filterId = flt::kDilate;
    s.current.shape = flt::kShape3x3Cross;
    s.current.passes = 1;
    e->resetPreview(page, s, true);
    ASSERT_GE(s.previewImage, 0);
    const std::vector<double> dilated = readPixels(s.previewImage);
    ASSERT_EQ(dilated.size(), size_t(kBoxWidth) * kBoxHeight);
    for (int y = 1; y < kBoxHeight - 1; ++y)
        for (int x = 1; x < kBoxWidth - 1; ++x) {
            const double expected = std::max(
                {spots(x, y, 0), spots(x - 1, y, 0), spots(x + 1, y, 0), spots(x, y - 1, 0), spots(x, y + 1, 0)});
            ASSERT_EQ(dilated[size_t(y) * kBoxWidth + size_t(x)], expected) << x << "," << y;
        }
    flt::FilterParams eroding = s.current;
    eroding.filterId = flt::kErode;
    e->renderPreview(page, eroding, s);
    EXPECT_NE(readPixels(s.previewImage), dilated);
    EXPECT_EQ(readPixels(image), source);
}

// The preview of a 256 x 256 sample is quick (told on the output, not
// asserted: the machine is shared).
TEST_F(Preview, TheTimeOfA256SquarePreviewIsTold)
{
    DestroyWindow(box);
    box = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 256, 256, page,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(flt::kPreviewBox)), nullptr, nullptr);
    openImage(1024, 1024, IMC_GRAY, ramp);
    flt::FilterToolState& s = state();
    s.current.filterId = flt::kGauss;
    s.current.sizeX = 5;
    e->resetPreview(page, s, true);
    const auto start = std::chrono::steady_clock::now();
    constexpr int rounds = 10;
    for (int i = 0; i < rounds; ++i)
        e->renderPreview(page, s.current, s);
    const double ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
    std::printf("preview of a 256 x 256 sample: %.2f ms\n", ms);
    EXPECT_EQ(s.sample.right, 255);
    // What was timed is the filter, not only the copy.
    if (operationsWork()) {
        EXPECT_NE(readPixels(s.previewImage), sampleOf(ramp, s.sample));
    }
}

} // namespace previewtest
} // namespace flttest
