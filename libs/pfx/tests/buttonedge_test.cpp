// The edge of a drawn button, read back pixel by pixel from a bitmap: lit
// on the left and top while the button stands out, shaded there while it is
// pressed in, nothing drawn inside or outside it.  The expected picture
// follows from GDI's lines, which leave out their last point.
#include "kspfx/buttonedge.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr COLORREF kGround = RGB(10, 200, 30);

// The picture of a 9 x 7 bitmap after the edge of (1, 1)-(7, 6):
// 'L' light, 'D' dark, '.' untouched.
struct EdgeCase {
    const char* name;
    bool pressed;
    bool systemColours; // the system's button highlight and shadow, else red and blue
    const char* rows[7];
};

const EdgeCase kCases[] = {
    {"Raised", false, false,
        {".........", ".LLLLLD..", ".L....D..", ".L....D..", ".L....D..", ".LDDDDD..", "........."}},
    {"Pressed", true, false,
        {".........", ".DDDDDL..", ".D....L..", ".D....L..", ".D....L..", ".DLLLLL..", "........."}},
    {"RaisedInTheSystemsColours", false, true,
        {".........", ".LLLLLD..", ".L....D..", ".L....D..", ".L....D..", ".LDDDDD..", "........."}},
    {"PressedInTheSystemsColours", true, true,
        {".........", ".DDDDDL..", ".D....L..", ".D....L..", ".D....L..", ".DLLLLL..", "........."}},
};

class ButtonEdge : public ::testing::TestWithParam<EdgeCase> { };

TEST_P(ButtonEdge, LightAndDarkSidesSwapWhenPressedAndNothingElseIsTouched)
{
    const EdgeCase& c = GetParam();
    const COLORREF light = c.systemColours ? GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF : RGB(255, 0, 0);
    const COLORREF dark = c.systemColours ? GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF : RGB(0, 0, 255);
    ASSERT_NE(light, dark);
    ASSERT_NE(light, kGround);
    ASSERT_NE(dark, kGround);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 9, 7);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const RECT all {0, 0, 9, 7};
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &all, ground);
    DeleteObject(ground);
    HPEN own = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ before = SelectObject(dc, own);

    if (c.systemColours)
        pfx::DrawButtonEdge(dc, RECT {1, 1, 7, 6}, c.pressed);
    else
        pfx::DrawButtonEdge(dc, RECT {1, 1, 7, 6}, c.pressed, light, dark);

    for (int y = 0; y < 7; ++y) {
        std::string row;
        for (int x = 0; x < 9; ++x) {
            const COLORREF p = GetPixel(dc, x, y) & 0xFFFFFF;
            row += p == light ? 'L' : p == dark ? 'D' : p == kGround ? '.' : '?';
        }
        EXPECT_EQ(row, c.rows[y]) << "row " << y;
    }
    // The caller's pen is back.
    EXPECT_EQ(SelectObject(dc, before), own);
    DeleteObject(own);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ButtonEdge, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

} // namespace
