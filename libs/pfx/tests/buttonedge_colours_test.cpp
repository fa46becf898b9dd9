// The edge of a drawn button, read back pixel by pixel from a bitmap: the
// expected picture follows from GDI's lines, which leave out their last
// point.
#include "kspfx/buttonedge.h"

#include <vtsys/wingdi.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr COLORREF kLight = RGB(255, 0, 0);
constexpr COLORREF kDark = RGB(0, 0, 255);
constexpr COLORREF kGround = RGB(0, 0, 0);

// The picture of a 9 x 7 bitmap after the edge of (1, 1)-(7, 6):
// 'L' light, 'D' dark, '.' untouched.
struct EdgeCase {
    bool pressed;
    const char* rows[7];
};

const EdgeCase kCases[] = {
    {false, {".........", ".LLLLLD..", ".L....D..", ".L....D..", ".L....D..", ".LDDDDD..", "........."}},
    {true, {".........", ".DDDDDL..", ".D....L..", ".D....L..", ".D....L..", ".DLLLLL..", "........."}},
};

class ButtonEdge : public ::testing::TestWithParam<EdgeCase> { };

TEST_P(ButtonEdge, LightAndDarkSidesSwapWhenPressedAndNothingElseIsTouched)
{
    const EdgeCase& c = GetParam();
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

    pfx::DrawButtonEdge(dc, RECT {1, 1, 7, 6}, c.pressed, kLight, kDark);

    for (int y = 0; y < 7; ++y) {
        std::string row;
        for (int x = 0; x < 9; ++x) {
            const COLORREF p = GetPixel(dc, x, y) & 0xFFFFFF;
            row += p == kLight ? 'L' : p == kDark ? 'D' : p == kGround ? '.' : '?';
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

INSTANTIATE_TEST_SUITE_P(RaisedAndPressed, ButtonEdge, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.pressed ? "Pressed" : "Raised"); });

} // namespace
