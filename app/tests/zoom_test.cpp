// Zoom factors, coordinate conversion, zoom commands, drawing of the image
// part and the pixel status texts.
#include "geom_fixture.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

namespace {

TEST(ZoomTable, StepsAndCommands)
{
    // Positive factors magnify and negative ones reduce, so -4 shows a quarter of the size. The
    // table's ends map to themselves: in from 16 stays 16, out from -10 stays -10. The last three
    // rows hold factors outside the table, for which in gives 16, out gives -10 and the command is
    // 814, the one for factor 1.
    struct Case {
        int zoom, in, out, command;
    } const cases[] = {
        {-10, -4, -10, 811},
        {-4, -2, -10, 812},
        {1, 2, -2, 814},
        {2, 4, 1, 815},
        {16, 16, 8, 818},
        {3, 16, -10, 814},
        {0, 16, -10, 814},
        {-3, 16, -10, 814},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(ZoomIn(c.zoom), c.in);
        EXPECT_EQ(ZoomOut(c.zoom), c.out);
        EXPECT_EQ(ZoomCommandForFactor(c.zoom), c.command);
    }
    const int percents[] = {10, 25, 50, 100, 200, 400, 800, 1600};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ZoomPercentForCommand(811 + i), percents[i]);
    // Commands just outside 811 to 818 fall back to 100 percent.
    EXPECT_EQ(ZoomPercentForCommand(810), 100);
    EXPECT_EQ(ZoomPercentForCommand(819), 100);
}

TEST(ZoomTable, ScaleTruncatesTowardZero)
{
    // -7 / 4 is -1.75 and must become -1, where rounding down would give -2. Unscaling by a
    // negative factor multiplies, so 3 at -4 gives 12. Factor 3 still scales, though it is no step
    // of the table.
    EXPECT_EQ(ZoomScale(7, -4), 1);
    EXPECT_EQ(ZoomScale(-7, -4), -1);
    EXPECT_EQ(ZoomUnscale(-7, 2), -3);
    EXPECT_EQ(ZoomUnscale(3, -4), 12);
    EXPECT_EQ(ZoomScale(5, 3), 15);
}

// Writes the view fields straight into the record without a layout pass, so the origin is not
// clamped and maxOriginX and maxOriginY keep their old values.
void placeView(ImageWindowRecord* record, int zoom, int ox, int oy, const RECT& display)
{
    record->zoom = zoom;
    record->originX = ox;
    record->originY = oy;
    record->displayRect = display;
}

// A zeroed record with a 400 x 300 display area at (dl, dt), enough for conversions that need no
// window.
ImageWindowRecord mapping(int zoom, int ox, int oy, int dl, int dt)
{
    ImageWindowRecord r {};
    placeView(&r, zoom, ox, oy, RECT {dl, dt, dl + 400, dt + 300});
    return r;
}

TEST(Conversion, SinglePointsRoundTrip)
{
    const ImageWindowRecord r = mapping(2, 10, 20, 32, 32);
    POINT p {40, 40};
    // Input and output are the same point, so the conversion must work in place. Here x = (40 -
    // 32) / 2 + 10 = 14 and y = 8 / 2 + 20 = 24.
    WindowToImagePoint(&r, &p, &p);
    EXPECT_EQ(p.x, 14);
    EXPECT_EQ(p.y, 24);
    ImageToWindowPoint(&r, &p, &p);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 40);

    const ImageWindowRecord reduced = mapping(-4, 0, 0, 32, 32);
    // One window pixel at -4 spans four image pixels: (33 - 32) * 4 = 4.
    POINT q {33, 32};
    WindowToImagePoint(&reduced, &q, &q);
    EXPECT_EQ(q.x, 4);
    EXPECT_EQ(q.y, 0);
}

TEST(Conversion, RectanglesUseWidthForTheFarCorner)
{
    const ImageWindowRecord r = mapping(-2, 5, 6, 32, 32);
    RECT out {};
    // The far corner is the near one plus the converted size: right = 5 + 10 * 2 = 25, bottom = 6
    // + 20 * 2 = 46.
    WindowToImageRect(&r, 32, 32, 42, 52, &out);
    EXPECT_EQ(out.left, 5);
    EXPECT_EQ(out.top, 6);
    EXPECT_EQ(out.right, 25);
    EXPECT_EQ(out.bottom, 46);
    ImageToWindowRect(&r, 5, 6, 25, 46, &out);
    EXPECT_EQ(out.left, 32);
    EXPECT_EQ(out.right, 42);
    EXPECT_EQ(out.bottom, 52);
}

TEST(Conversion, VisibleSizes)
{
    // Right and bottom count as the last pixel, so this client is 100 x 50 and shows 200 x 100
    // image pixels at -2. At 4 the width is 100 / 4 = 25, and its half truncates to 12.
    const RECT client {0, 0, 99, 49};
    int hw, hh, w, h;
    VisibleImageSizes(-2, &client, &hw, &hh, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(hw, 100);
    EXPECT_EQ(hh, 50);
    VisibleImageSizes(4, &client, &hw, &hh, &w, &h);
    EXPECT_EQ(w, 25);
    EXPECT_EQ(hw, 12);
}

TEST_F(GeomWindow, PointListsMarkTheCentreOfMagnifiedPixels)
{
    // A fatal failure inside a helper only leaves the helper; this wrapper ends the test too,
    // before the record is used.
    ASSERT_NO_FATAL_FAILURE(showImage(400, 300));
    placeView(record, 2, 10, 20, RECT {32, 32, 200, 150});
    POINT in[2] = {{14, 24}, {10, 20}};
    POINT out[2];
    // The result is the output array itself. Half the zoom is added to reach the pixel's centre:
    // (14 - 10) * 2 + 32 + 1 = 41. On the way back, (41 - 32) / 2 truncates to 4, which gives 14
    // again.
    EXPECT_EQ(ImageToWindowPoints(view, in, out, 2), out);
    EXPECT_EQ(out[0].x, 41);
    EXPECT_EQ(out[0].y, 41);
    EXPECT_EQ(out[1].x, 33);
    POINT back[2];
    WindowToImagePoints(view, out, back, 2);
    EXPECT_EQ(back[0].x, 14);
    EXPECT_EQ(back[0].y, 24);

    // The identity mapping copies the points unchanged, in place too.
    placeView(record, 1, 0, 0, RECT {0, 0, 200, 150});
    POINT same[1] = {{7, 9}};
    EXPECT_EQ(ImageToWindowPoints(view, same, same, 1), same);
    EXPECT_EQ(same[0].x, 7);
    EXPECT_EQ(same[0].y, 9);

    // A window that is no image window yields null instead of the output array.
    HWND plain = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 10, 10, frame, nullptr, AppInstance(), nullptr);
    EXPECT_EQ(ImageToWindowPoints(plain, in, out, 2), nullptr);
    DestroyWindow(plain);
}

TEST_F(GeomWindow, LayoutSetsRangesAndReportsASmallImage)
{
    ASSERT_NO_FATAL_FAILURE(showImage(400, 300));
    EXPECT_EQ(UpdateViewLayout(view, record, 0), 0);
    RECT client {};
    GetClientRect(view, &client);
    EXPECT_EQ(record->maxOriginX, 400 - client.right);
    EXPECT_EQ(record->maxOriginY, 300 - client.bottom);
    EXPECT_EQ(record->displayRect.right, client.right);

    // At -4 the 400 x 300 image takes only 100 x 75 window pixels and fits the client area.
    // Nothing is left to scroll, so the range drops to 0 and the origin of 50 is pulled back with
    // it.
    record->zoom = -4;
    record->originX = 50;
    EXPECT_EQ(UpdateViewLayout(view, record, 0), 1);
    EXPECT_EQ(record->maxOriginX, 0);
    EXPECT_EQ(record->originX, 0);
}

TEST_F(GeomWindow, WithRulersTheBandCornerIsTheImageOrigin)
{
    ASSERT_NO_FATAL_FAILURE(showImage(400, 300));
    SetRulersVisible(view, 1);
    EXPECT_EQ(record->rulerWidth, 32);
    EXPECT_EQ(record->displayRect.left, 32);
    EXPECT_EQ(record->displayRect.top, 32);
    POINT p {32, 32};
    WindowToImagePoint(record, &p, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    SetRulersVisible(view, 0);
    EXPECT_EQ(record->rulerWidth, 0);
    EXPECT_EQ(record->displayRect.left, 0);
}

TEST_F(GeomWindow, ZoomCommandRecordsThePercentOnce)
{
    ASSERT_NO_FATAL_FAILURE(showImage(400, 300));
    SetZoomByCommand(view, 813);
    EXPECT_EQ(record->zoom, -2);
    SetZoomByCommand(view, 813); // unchanged: nothing recorded
    SetZoomByCommand(view, 900); // not a zoom command
    EXPECT_EQ(record->zoom, -2);
    SetZoomFactor(view, 3); // not a table factor
    EXPECT_EQ(record->zoom, -2);
    // The whole record is compared, so a line added by the repeated, unknown or refused request
    // would fail here. Factor -2 is written as 50 percent.
    EXPECT_EQ(recorded(), "\tret = VtWsZoom(50)\n");
}

TEST_F(GeomWindow, ZoomStepsAroundAPointKeepThatPointInView)
{
    ASSERT_NO_FATAL_FAILURE(showImage(1000, 1000));
    // Converted before the step, because zooming changes both factor and origin and the old window
    // position would then mean another image point.
    POINT clicked {100, 75};
    WindowToImagePoint(record, &clicked, &clicked);
    EXPECT_EQ(ZoomStepIn(view, record, MAKELPARAM(100, 75)), 1);
    EXPECT_EQ(record->zoom, 2);
    // The clicked image point is now at the centre of the visible part.
    RECT client {};
    GetClientRect(view, &client);
    ImageToWindowPoint(record, &clicked, &clicked);
    // The tolerance allows for whole-pixel rounding: at zoom 2 one image pixel covers two window
    // pixels.
    EXPECT_NEAR(clicked.x, client.right / 2, 2);
    EXPECT_NEAR(clicked.y, client.bottom / 2, 2);
    // At either end of the table a step reports 0.
    record->zoom = 16;
    EXPECT_EQ(ZoomStepIn(view, record, 0), 0);
    record->zoom = -10;
    EXPECT_EQ(ZoomStepOut(view, record, 0), 0);
    record->zoom = -4;
    EXPECT_EQ(ZoomStepOut(view, record, 0), 1);
    EXPECT_EQ(record->zoom, -10);
}

TEST_F(GeomWindow, DrawingShowsTheImagePixelsAtTheZoom)
{
    ASSERT_NO_FATAL_FAILURE(showImage(100, 80));
    placeView(record, 2, 10, 5, RECT {0, 0, 200, 150});
    HDC dc = GetDC(view);
    DrawImageArea(record, dc, 0, 0, 200, 150);
    ReleaseDC(view, dc);
    RECT client {};
    GetClientRect(view, &client);
    // The lowest sample lies at y = 131, so the client area needs at least 132 rows.
    ASSERT_GE(client.bottom, 132);
    struct Case {
        int x, y, ix, iy;
    } const cases[] = {{0, 0, 10, 5}, {1, 1, 10, 5}, {2, 0, 11, 5}, {41, 23, 30, 16}, {179, 131, 99, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // The test image's grey value at (ix, iy), wrapped to a byte. Window point (179, 131)
        // shows image point (179 / 2 + 10, 131 / 2 + 5) = (99, 70), so 99 + 210 = 309 becomes 53.
        const int v = (c.ix + 3 * c.iy) & 255;
        EXPECT_EQ(vtsys::harness::readPixel(view, c.x, c.y), RGB(v, v, v));
    }
}

TEST_F(GeomWindow, PixelStatusTexts)
{
    ASSERT_NO_FATAL_FAILURE(showImage(50, 40));
    std::string position, value;
    // Coordinates are padded to four places and values to three. The grey value is 5 + 3 * 2 = 11.
    EXPECT_EQ(FormatPixelStatus(record, POINT {5, 2}, position, value), 1);
    EXPECT_EQ(position, "   5,   2");
    EXPECT_EQ(value, " 11");
    // Column 50 is one past the last of a 50-pixel-wide image.
    EXPECT_EQ(FormatPixelStatus(record, POINT {50, 2}, position, value), 0);
    EXPECT_EQ(FormatPixelStatus(record, POINT {-1, 2}, position, value), 0);

    // 24-bit colour: the three bytes in memory order.
    const CORIMG colour = CorImgCreate(4, 4, IMC_RGB, 0);
    CORAREA area = CorImgOpenArea(colour, COR_ACCESS_READWRITE, nullptr);
    auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, 3));
    // Pixel 2 of a row with three bytes per pixel starts at byte 6.
    row[6] = 200;
    row[7] = 7;
    row[8] = 42;
    CorImgCloseArea(area);
    const CORIMG grey = record->image;
    record->image = colour;
    EXPECT_EQ(FormatPixelStatus(record, POINT {2, 3}, position, value), 1);
    EXPECT_EQ(value, "200   7  42");
    // The grey image goes back before the colour one is freed, so the record never holds a freed
    // handle. The checks in between are EXPECTs, which let the test carry on to this line even
    // when they fail.
    record->image = grey;
    CorImgFree(colour);

    // Through the window: the point comes back in image coordinates.
    POINT p {7, 9};
    EXPECT_EQ(ShowPixelStatus(view, &p), 1);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 9);
}

} // namespace
