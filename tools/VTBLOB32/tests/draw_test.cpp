// Counted objects drawn over image windows: fills, outlines, crosses,
// labels and class colours as the window shows them after painting, at
// zoom 1 and 4, and the drawing into another device context.
#include "draw_fixture.h"

#include <cstdio>

namespace {

using blobdraw::BlobWindowFixture;
using blobdraw::Mask;

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kObjectGrey = RGB(200, 200, 200);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The first 16 colours of the tool's palette (red, green, blue).
constexpr BYTE kDrawPalette[16][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255},
    {255, 0, 255}, {0, 128, 0}, {128, 0, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {255, 128, 128},
    {128, 255, 128}, {128, 128, 255}, {128, 255, 255}, {255, 128, 255}};

// The palette entry of class k among n classes: c(1) = 0,
// c(k + 1) = trunc(k m / n), m = 16 above 12 classes, else 12; classes
// above 16 take the colour of class ((k - 1) % 16) + 1.
COLORREF expectedClassColour(int k, int n)
{
    const int shown = n > 16 ? 16 : n;
    const int j = (k - 1) % 16 + 1;
    const int m = shown > 12 ? 16 : 12;
    const int entry = j == 1 ? 0 : ((j - 1) * m) / shown;
    return RGB(kDrawPalette[entry][0], kDrawPalette[entry][1], kDrawPalette[entry][2]);
}

// An irregular object with a hole and a staircase edge, and a lone pixel.
Mask fillFixture()
{
    Mask m(30, 24);
    m.box(4, 3, 15, 10);
    for (int x = 7; x <= 9; ++x)
        for (int y = 6; y <= 7; ++y)
            m.pixels[static_cast<size_t>(y * m.width + x)] = 0; // the hole
    for (int i = 0; i < 6; ++i)
        m.box(16 + i, 10 - i, 16 + i, 10);
    m.set(25, 20);
    return m;
}

class DrawFill : public BlobWindowFixture, public ::testing::WithParamInterface<std::tuple<int, int>> { };

// Every window pixel over the image is the range colour exactly where the
// mode draws the image pixel under it (the whole object, or its boundary
// pixels including those around the hole), and the image elsewhere.
TEST_P(DrawFill, CoversExactlyTheObjectPixelsAtTheZoom)
{
    const auto [zoom, mode] = GetParam();
    const Mask mask = fillFixture();
    CORIMG image = -1;
    HWND view = openMask(mask, &image);
    ASSERT_NE(view, nullptr);
    SetZoomFactor(view, zoom);
    SetWindowPos(FindFrameOfView(view), nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
    attachCount(image, mode);
    repaint(view);

    // Points convert to the centres of their magnified pixels.
    POINT origin = toWindow(view, POINT {0, 0});
    if (zoom >= 2) {
        origin.x -= zoom / 2;
        origin.y -= zoom / 2;
    }
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(vtsys::harness::windowImageBGRA(view, pixels, width, height));
    int checked = 0;
    for (int wy = origin.y; wy < origin.y + mask.height * zoom && wy < height; ++wy)
        for (int wx = origin.x; wx < origin.x + mask.width * zoom && wx < width; ++wx) {
            const int x = (wx - origin.x) / zoom, y = (wy - origin.y) / zoom;
            const bool drawn = mode == 3 ? mask.at(x, y) : mask.boundary(x, y);
            const COLORREF expected = drawn ? kGreen : (mask.at(x, y) ? kObjectGrey : kBlack);
            const COLORREF shown = blobdraw::rgbOf(pixels[static_cast<size_t>(wy * width + wx)]);
            ASSERT_EQ(shown, expected) << "window (" << wx << ", " << wy << "), image (" << x << ", " << y << ")";
            ++checked;
        }
    EXPECT_EQ(checked, mask.width * mask.height * zoom * zoom) << "the whole image is on the window";
}

INSTANTIATE_TEST_SUITE_P(
    ZoomAndMode, DrawFill, ::testing::Combine(::testing::Values(1, 4), ::testing::Values(2, 3)), [](const auto& info) {
        return "zoom" + std::to_string(std::get<0>(info.param)) + "_mode" + std::to_string(std::get<1>(info.param));
    });

using DrawFillZoomedOut = BlobWindowFixture;

// Zoomed out, the fills of many small objects show the same pixels as
// drawing each of their runs as the tool drew it before: every run's
// corners converted to the window, a rectangle filled when it is at least
// two pixels high, else a line along its top row.  The picture the window
// shows after the tool's paint is compared with that plain loop drawn over
// the window with the objects hidden.
TEST_F(DrawFillZoomedOut, ShowsWhatDrawingEveryRunShows)
{
    // Objects in 7 x 6 cells: boxes, diagonal staircases and lone pixels,
    // close enough that several land on one window pixel.
    Mask mask(210, 150);
    for (int cy = 0; cy < 25; ++cy)
        for (int cx = 0; cx < 30; ++cx) {
            const int x = cx * 7 + 1, y = cy * 6 + 1, kind = (cx * 3 + cy * 5) % 4;
            if (kind == 0)
                mask.box(x, y, x + 3 + cx % 3, y + 2 + cy % 3);
            else if (kind == 1)
                for (int i = 0; i < 4; ++i)
                    mask.box(x + i, y + i, x + i + 1, y + i);
            else if (kind == 2)
                mask.set(x + cx % 5, y + cy % 4);
            else
                mask.box(x, y + 1, x + 5, y + 1);
        }
    const struct {
        int zoom, mode;
    } cases[] = {{-2, 3}, {-4, 3}, {-10, 3}, {-4, 2}, {-10, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + ", mode " + std::to_string(c.mode));
        CORIMG image = -1;
        HWND view = openMask(mask, &image);
        ASSERT_NE(view, nullptr);
        SetZoomFactor(view, c.zoom);
        SetWindowPos(FindFrameOfView(view), nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
        blob::CountState* record = attachCount(image, c.mode);
        repaint(view);
        std::vector<uint32_t> shown, expected;
        int width = 0, height = 0, w2 = 0, h2 = 0;
        ASSERT_TRUE(vtsys::harness::windowImageBGRA(view, shown, width, height));

        record->showMeasureGraphics = 0;
        repaint(view);
        std::vector<RECT> runs;
        OpxBlbScanRuns(
            record->sets[0],
            [](LONG x0, LONG x1, LONG y, void* user) {
                static_cast<std::vector<RECT>*>(user)->push_back(RECT {x0, y, x1 + 1, y + 1});
                return 1;
            },
            nullptr, 0x4000, c.mode == 2 ? 1 : 0, &runs);
        ASSERT_GT(runs.size(), 300u);
        HDC dc = GetDC(view);
        HBRUSH brush = CreateSolidBrush(kGreen);
        HPEN pen = CreatePen(PS_SOLID, 1, kGreen);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        for (RECT r : runs) {
            const POINT a = toWindow(view, POINT {r.left, r.top}), b = toWindow(view, POINT {r.right, r.bottom});
            r = RECT {a.x, a.y, b.x, b.y};
            if (r.bottom - r.top >= 2) {
                FillRect(dc, &r, brush);
            } else {
                MoveToEx(dc, r.left, r.top, nullptr);
                LineTo(dc, r.right, r.top);
            }
        }
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        DeleteObject(brush);
        ReleaseDC(view, dc);
        ASSERT_TRUE(vtsys::harness::windowImageBGRA(view, expected, w2, h2));
        ASSERT_EQ(w2, width);
        ASSERT_EQ(h2, height);
        int green = 0, differ = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            green += blobdraw::rgbOf(expected[i]) == kGreen;
            differ += shown[i] != expected[i];
        }
        EXPECT_GT(green, 100) << "the objects are on the window";
        EXPECT_EQ(differ, 0) << "window pixels that differ from drawing every run";
        closeImages();
    }
}

using DrawShapes = BlobWindowFixture;

// Mode 7 draws every object as a cross on the centre of its box; mode 1 an
// object whose outline is one point.  The cross is 5 x 5 pixels.
TEST_F(DrawShapes, CrossIsFiveByFiveCentredOnItsPoint)
{
    struct Case {
        const char* what;
        int mode;
        RECT object; // inclusive
    };
    const Case cases[] = {
        {"dot mode on a 7 x 3 box", 7, {8, 9, 14, 11}},
        {"one-pixel object outlined", 1, {11, 10, 11, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mask mask(24, 20);
        mask.box(c.object.left, c.object.top, c.object.right, c.object.bottom);
        CORIMG image = -1;
        HWND view = openMask(mask, &image);
        attachCount(image, c.mode);
        repaint(view);
        const int cx = (c.object.left + c.object.right) / 2, cy = (c.object.top + c.object.bottom) / 2;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const bool onCross = (dy == 0 && dx >= -2 && dx <= 2) || (dx == 0 && dy >= -2 && dy <= 2);
                const COLORREF shown = shownAt(view, cx + dx, cy + dy);
                if (onCross)
                    EXPECT_EQ(shown, kGreen) << dx << ", " << dy;
                else
                    EXPECT_NE(shown, kGreen) << dx << ", " << dy;
            }
        closeImages();
    }
}

// Mode 1 outlines a rectangle on its boundary pixels and leaves its
// inside as the image shows it.
TEST_F(DrawShapes, OutlineRunsOnTheBoundaryPixels)
{
    Mask mask(24, 20);
    mask.box(5, 4, 14, 11);
    CORIMG image = -1;
    HWND view = openMask(mask, &image);
    attachCount(image, 1);
    repaint(view);
    for (int y = 2; y <= 13; ++y)
        for (int x = 3; x <= 16; ++x) {
            const COLORREF expected = mask.boundary(x, y) ? kGreen : (mask.at(x, y) ? kObjectGrey : kBlack);
            EXPECT_EQ(shownAt(view, x, y), expected) << x << ", " << y;
        }
}

// A user's exclusion hides an object's fill and its label; the other
// object keeps both.
TEST_F(DrawShapes, ExcludedObjectHasNeitherOutlineNorLabel)
{
    Mask mask(80, 30);
    mask.box(4, 4, 33, 25);
    mask.box(44, 4, 73, 25);
    CORIMG image = -1;
    HWND view = openMask(mask, &image);
    blob::CountState* record = attachCount(image, 3);
    record->labelMode = 1;
    record->labelColor = 6; // white
    OpxBlbObjectAttr(record->sets[0], 16, 0, OPXBLB_FLAG_EXCLUDED, nullptr);
    repaint(view);
    auto countIn = [&](int left, int right, COLORREF colour) {
        int n = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = left; x <= right; ++x)
                n += shownAt(view, x, y) == colour ? 1 : 0;
        return n;
    };
    EXPECT_EQ(countIn(0, 39, kGreen), 0);
    EXPECT_EQ(countIn(0, 39, kWhite), 0);
    EXPECT_GT(countIn(40, 79, kGreen), 0);
    EXPECT_GT(countIn(40, 79, kWhite), 0) << "the second object's number";
}

// Label mode 3 with a measurement that is not enabled shows the objects'
// numbers, as label mode 1 does, and the record is left in mode 1.
TEST_F(DrawShapes, LabelOfAMeasurementNotEnabledFallsBackToNumbers)
{
    Mask mask(60, 30);
    mask.box(10, 5, 45, 24);
    CORIMG image = -1;
    HWND view = openMask(mask, &image);
    blob::CountState* record = attachCount(image, 0);
    record->labelMode = 3;
    record->labelMeasurement = OPXBLB_M_AREA;
    record->labelColor = 6;
    repaint(view);
    EXPECT_EQ(record->labelMode, 1);
    std::vector<uint32_t> fallback, numbers;
    int w = 0, h = 0;
    ASSERT_TRUE(vtsys::harness::windowImageBGRA(view, fallback, w, h));
    int white = 0;
    for (uint32_t p : fallback)
        white += blobdraw::rgbOf(p) == kWhite ? 1 : 0;
    EXPECT_GT(white, 0) << "a label is drawn";

    record->labelMode = 1;
    repaint(view);
    ASSERT_TRUE(vtsys::harness::windowImageBGRA(view, numbers, w, h));
    EXPECT_EQ(fallback, numbers) << "the label is the object's number";
}

// Modes 5 and 6 colour objects by class.  Twenty classes: classes above 16
// are drawn too, with the colours repeating from the first class.
TEST_F(DrawShapes, ClassColoursCoverEveryClass)
{
    struct Case {
        int classes;
        int mode;
    };
    for (const Case c : {Case {20, 6}, Case {5, 6}, Case {13, 5}}) {
        SCOPED_TRACE("classes " + std::to_string(c.classes) + ", mode " + std::to_string(c.mode));
        Mask mask(10 * c.classes + 4, 12);
        for (int k = 0; k < c.classes; ++k)
            mask.box(2 + 10 * k, 3, 8 + 10 * k, 9);
        CORIMG image = -1;
        HWND view = openMask(mask, &image);
        blob::CountState* record = attachCount(image, c.mode);
        record->classCount = c.classes;
        ASSERT_EQ(OpxBlbObjectCount(record->sets[0]), c.classes);
        for (int k = 1; k <= c.classes; ++k)
            OpxBlbObjectAttr(record->sets[0], 16, k - 1, k, nullptr);
        repaint(view);
        for (int k = 1; k <= c.classes; ++k) {
            // The corner pixel is on the boundary: drawn in both modes.
            EXPECT_EQ(shownAt(view, 2 + 10 * (k - 1), 3), expectedClassColour(k, c.classes)) << "class " << k;
            const COLORREF inside = shownAt(view, 5 + 10 * (k - 1), 6);
            EXPECT_EQ(inside, c.mode == 6 ? expectedClassColour(k, c.classes) : kObjectGrey) << "class " << k;
        }
        closeImages();
    }
}

// Nothing is drawn without objects to show: the measure graphics turned
// off, or a record whose ranges hold no set.
TEST_F(DrawShapes, NothingIsDrawnWhenTheGraphicsAreOffOrNoSetIsThere)
{
    for (const bool graphicsOff : {true, false}) {
        SCOPED_TRACE(graphicsOff ? "graphics off" : "no set");
        Mask mask(30, 20);
        mask.box(5, 5, 20, 14);
        CORIMG image = -1;
        HWND view = openMask(mask, &image);
        blob::CountState* record = attachCount(image, 3);
        record->labelMode = 1;
        record->labelColor = 6;
        if (graphicsOff) {
            record->showMeasureGraphics = 0;
        } else {
            OpxBlbFreeSet(record->sets[0]);
            record->sets[0] = 0;
        }
        repaint(view);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                ASSERT_EQ(shownAt(view, x, y), mask.at(x, y) ? kObjectGrey : kBlack) << x << ", " << y;
        closeImages();
    }
}

// Escape waiting in the queue stops a long outline drawing after the
// first twenty objects.
TEST_F(DrawShapes, EscapeStopsTheOutlinesAfterTwentyObjects)
{
    Mask mask(100, 40);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 10; ++col)
            mask.box(col * 10 + 2, row * 10 + 2, col * 10 + 6, row * 10 + 6);
    CORIMG image = -1;
    HWND view = openMask(mask, &image);
    attachCount(image, 1);
    repaint(view);
    blob::CountState* record = blobRecordOf(image);
    ASSERT_EQ(OpxBlbObjectCount(record->sets[0]), 40);
    // The window shows the image without outlines again; the tool draws
    // once with Escape pressed.
    record->showMeasureGraphics = 0;
    repaint(view);
    record->showMeasureGraphics = 1;
    PostMessage(view, WM_KEYDOWN, VK_ESCAPE, 0);
    RECT update {};
    GetClientRect(view, &update);
    client(view, 1, WM_PAINT, 0, reinterpret_cast<LPARAM>(&update));
    for (int i = 0; i < 40; ++i) {
        const int x = (i % 10) * 10 + 2, y = (i / 10) * 10 + 2; // the top-left corner: on the outline
        EXPECT_EQ(shownAt(view, x, y), i < 20 ? kGreen : kObjectGrey) << "object " << i;
    }
}

using DrawExternal = BlobWindowFixture;

// The objects drawn into another device context (a copy of the image with
// its overlays): image coordinates whatever the window's zoom, and the
// window's own drawing state restored afterwards.
TEST_F(DrawExternal, RelayedDrawingUsesImageCoordinates)
{
    const Mask mask = fillFixture();
    CORIMG image = -1;
    HWND view = openMask(mask, &image);
    SetZoomFactor(view, 4);
    blob::CountState* record = attachCount(image, 3);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, mask.width, mask.height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all {0, 0, mask.width, mask.height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    struct {
        LONG code;
        LONG wParam;
        HDC dc;
    } relay {TE_DRAW_OVERLAY, 0, dc};
    client(view, 1, TE_RELAY_A, REQ_NOTIFY_2012, reinterpret_cast<LPARAM>(&relay));
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            ASSERT_EQ(GetPixel(dc, x, y), mask.at(x, y) ? kGreen : kBlack) << x << ", " << y;
    EXPECT_EQ(tool().externalDc, nullptr);
    EXPECT_EQ(record->drawScale, 1.0f);

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// ShowBlobLine, the run callback other modules may hand the object
// library: at zoom 4 with the half-zoom offset 2 a run covers its pixels'
// squares, at zoom 1 it is a line along the row.
TEST_F(DrawExternal, ShowBlobLineCoversTheRunsPixels)
{
    using RunProc = int (*)(LONG, LONG, LONG, void*);
    auto showBlobLine = reinterpret_cast<RunProc>(GetProcAddress(module, "ShowBlobLine"));
    ASSERT_NE(showBlobLine, nullptr);
    for (const int zoom : {1, 4}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        Mask mask(30, 20);
        CORIMG image = -1;
        HWND view = openMask(mask, &image);
        SetZoomFactor(view, zoom);
        repaint(view);
        HDC dc = GetDC(view);
        HBRUSH brush = CreateSolidBrush(kGreen);
        HPEN pen = CreatePen(PS_SOLID, 1, kGreen);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        struct {
            HWND window;
            HDC dc;
            HBRUSH brush;
            LONG offset;
        } line {view, dc, brush, zoom >= 2 ? zoom / 2 : 0};
        EXPECT_EQ(showBlobLine(3, 5, 2, &line), 1);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        DeleteObject(brush);
        ReleaseDC(view, dc);
        POINT origin = toWindow(view, POINT {0, 0});
        origin.x -= zoom >= 2 ? zoom / 2 : 0;
        origin.y -= zoom >= 2 ? zoom / 2 : 0;
        for (int wy = origin.y; wy < origin.y + 5 * zoom; ++wy)
            for (int wx = origin.x; wx < origin.x + 8 * zoom; ++wx) {
                const int x = (wx - origin.x) / zoom, y = (wy - origin.y) / zoom;
                const bool run = y == 2 && x >= 3 && x <= 5;
                ASSERT_EQ(vtsys::harness::readPixel(view, wx, wy), run ? kGreen : kBlack) << wx << ", " << wy;
            }
        closeImages();
    }
}

// 18,000 objects, one paint at zoom 1: every outline in view reaches the
// window (the drawing converts points in groups of objects and must lose
// none of them).
// How fast it is is the benchmark's business (bench/blobtoolbench).
TEST_F(DrawExternal, EveryOutlineInViewOfEighteenThousandIsDrawn)
{
    Mask mask(1200, 960);
    for (int row = 0; row < 120; ++row)
        for (int col = 0; col < 150; ++col)
            mask.box(col * 8 + 2, row * 8 + 2, col * 8 + 4, row * 8 + 4);
    CORIMG image = -1;
    HWND view = openMask(mask, &image);
    blob::CountState* record = attachCount(image, 1);
    ASSERT_EQ(OpxBlbObjectCount(record->sets[0]), 18000);
    SetZoomFactor(view, 1);
    repaint(view);
    RECT visible {};
    GetClientRect(view, &visible);
    int checked = 0;
    for (int row = 0; row < 120; ++row)
        for (int col = 0; col < 150; ++col) {
            const POINT corner = toWindow(view, POINT {col * 8 + 2, row * 8 + 2});
            if (corner.x >= visible.right || corner.y >= visible.bottom)
                continue;
            ASSERT_EQ(shownAt(view, col * 8 + 2, row * 8 + 2), kGreen) << "object at column " << col << ", row " << row;
            ++checked;
        }
    EXPECT_GT(checked, 100);
}

} // namespace
