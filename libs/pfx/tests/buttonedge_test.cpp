// The edge of a bar's button on a memory picture: lit where the light falls
// (left and top) while the button stands out, shaded there while it is
// pressed in, and nothing drawn inside the button or outside it.
#include "kspfx/buttonedge.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

namespace {

TEST(ButtonEdge, LitAndShadedSidesSwapWhenPressedAndTheRestIsLeftAlone)
{
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shade = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF paper = RGB(10, 200, 30);
    ASSERT_NE(light, shade);
    ASSERT_NE(paper, light);
    ASSERT_NE(paper, shade);
    // A button of 23 x 22 at (5, 4) on a picture of 40 x 30.
    const RECT button {5, 4, 28, 26};
    struct Point {
        const char* where;
        int x, y;
        bool lit; // lit while the button stands out
    };
    const Point sides[] = {
        {"left", 5, 15, true},
        {"top", 16, 4, true},
        {"right", 27, 15, false},
        {"bottom", 16, 25, false},
    };
    for (const bool down : {false, true}) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP picture = CreateCompatibleBitmap(screen, 40, 30);
        ReleaseDC(nullptr, screen);
        ASSERT_NE(dc, nullptr);
        ASSERT_NE(picture, nullptr);
        HGDIOBJ oldPicture = SelectObject(dc, picture);
        const RECT all {0, 0, 40, 30};
        HBRUSH brush = CreateSolidBrush(paper);
        FillRect(dc, &all, brush);
        DeleteObject(brush);

        pfx::DrawButtonEdge(dc, button, down);

        for (const Point& p : sides)
            EXPECT_EQ(GetPixel(dc, p.x, p.y), p.lit != down ? light : shade) << p.where << (down ? " pressed" : "");
        for (const POINT inside : {POINT {6, 5}, POINT {16, 15}, POINT {26, 24}})
            EXPECT_EQ(GetPixel(dc, inside.x, inside.y), paper) << inside.x << "," << inside.y;
        for (const POINT outside : {POINT {4, 15}, POINT {16, 3}, POINT {28, 15}, POINT {16, 26}})
            EXPECT_EQ(GetPixel(dc, outside.x, outside.y), paper) << outside.x << "," << outside.y;
        SelectObject(dc, oldPicture);
        DeleteObject(picture);
        DeleteDC(dc);
    }
}

} // namespace
