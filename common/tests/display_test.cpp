// Line handles, palettes and the display state.
#include "display_canvas.h"

#include <cstring>
#include <vector>

using vttest::DisplayCanvas;

namespace {

// Checks the palettes, the state that follows the screen depth, and rows drawn through line
// handles. The drawing tests open a handle with a pixel type, a source width, a destination
// rectangle and optional tables, draw, close the handle and read the pixels back from the window.
// Row numbers passed to the drawing calls count from the top of that rectangle. Tests for palette
// screens first switch the fixture to 8 bits, which gives them a new window and DC.
PALETTEENTRY paletteEntry(HPALETTE palette, UINT index)
{
    PALETTEENTRY e {};
    GetPaletteEntries(palette, index, 1, &e);
    return e;
}

} // namespace

TEST(DisplayPalettes, ThreeThreeTwoGreyAndPseudoEntries)
{
    HPALETTE p332 = Create332Palette();
    ASSERT_NE(p332, nullptr);
    // Given a null buffer, GetPaletteEntries returns the number of entries in the palette.
    EXPECT_EQ(GetPaletteEntries(p332, 0, 0, nullptr), 256u);
    // Three bits give eight levels, k x 255 / 7 rounded: k = 2 gives 72.9, so 73.
    const int reds[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(paletteEntry(p332, k << 5).peRed, reds[k]);
        EXPECT_EQ(paletteEntry(p332, k << 2).peGreen, reds[k]);
    }
    // 146 is 100 100 10 in binary: red 4 and green 4 give 146 each, and blue 2 of 3 gives 2 x 255
    // / 3 = 170.
    const PALETTEENTRY mid = paletteEntry(p332, 146);
    EXPECT_EQ(mid.peRed, 146);
    EXPECT_EQ(mid.peGreen, 146);
    EXPECT_EQ(mid.peBlue, 170);
    DeleteObject(p332);

    HPALETTE grey = CreateGrayPalette();
    EXPECT_EQ(GetPaletteEntries(grey, 0, 0, nullptr), 64u);
    EXPECT_EQ(paletteEntry(grey, 63).peRed, 252);
    DeleteObject(grey);

    HPALETTE pseudo = CreatePseudoPalette(nullptr, 1);
    EXPECT_EQ(GetPaletteEntries(pseudo, 0, 0, nullptr), 128u);
    EXPECT_EQ(paletteEntry(pseudo, 1).peGreen, 255); // yellow
    EXPECT_EQ(paletteEntry(pseudo, 17).peBlue, 0xE8);
    EXPECT_EQ(paletteEntry(pseudo, 63).peRed, 0x82);
    // The upper 64 entries are greys in steps of 4, so the tenth after the black one is 40.
    EXPECT_EQ(paletteEntry(pseudo, 64 + 10).peRed, 40);
    DeleteObject(pseudo);

    // The table is three planes of 256 bytes, and the palette takes every fourth value of each, so
    // entry 3 comes from position 12.
    std::vector<BYTE> table(768, 0);
    table[4 * 3] = 11;
    table[256 + 4 * 3] = 22;
    table[512 + 4 * 3] = 33;
    HPALETTE fromTable = CreatePseudoPalette(table.data(), 0);
    const PALETTEENTRY e = paletteEntry(fromTable, 3);
    EXPECT_EQ(e.peRed, 11);
    EXPECT_EQ(e.peGreen, 22);
    EXPECT_EQ(e.peBlue, 33);
    DeleteObject(fromTable);
}

TEST_F(DisplayCanvas, DisplayStateFollowsTheScreenDepth)
{
    EXPECT_EQ(GetDisplayBpp(), 32);
    EXPECT_NE(InqGrayPalette(), nullptr);
    EXPECT_NE(Inq332Palette(), nullptr);
    vtsys::harness::setScreenBitDepth(16);
    // The new depth is picked up by this call, so it must come before GetDisplayBpp is asked.
    EXPECT_EQ(InitDisplayUtils(), 1);
    EXPECT_EQ(GetDisplayBpp(), 16);
}

// One row of each type through a handle opened without a display table.
TEST_F(DisplayCanvas, DefaultTablesOfEachType)
{
    const BYTE grey8[2] = {0, 200};
    const WORD grey12[2] = {4095, 1600};     // v / 16
    const WORD grey16[2] = {0x1234, 0xFF00}; // v / 256
    const float flt[2] = {0.5f, 1.0f};       // through the range 0..1
    const BYTE rgb[6] = {10, 20, 30, 200, 100, 50};
    const WORD rgb48[6] = {0x0A00, 0x1400, 0x1E00, 0, 0, 0};
    const WORD rgb36[6] = {160, 320, 480, 0, 0, 0};
    struct Case {
        int type;
        const void* row;
        COLORREF first, second;
    } cases[] = {
        {IMC_GRAY, grey8, RGB(0, 0, 0), RGB(200, 200, 200)},
        {IMC_GRAY12, grey12, RGB(255, 255, 255), RGB(100, 100, 100)},
        {IMC_GRAY16, grey16, RGB(0x12, 0x12, 0x12), RGB(0xFF, 0xFF, 0xFF)},
        {IMC_FLOAT, flt, RGB(127, 127, 127), RGB(255, 255, 255)},
        {IMC_RGB, rgb, RGB(10, 20, 30), RGB(200, 100, 50)},
        {IMC_RGB48, rgb48, RGB(10, 20, 30), RGB(0, 0, 0)},
        {IMC_RGB36, rgb36, RGB(10, 20, 30), RGB(0, 0, 0)},
    };
    int y = 0;
    for (const Case& c : cases) {
        DisplayLineHandle h = DisplayLineOpen(m_dc, c.type, 2, 0, 0, 2, 100, nullptr, nullptr);
        ASSERT_NE(h, nullptr) << c.type;
        DisplayLine(h, c.row, y);
        DisplayLineClose(h);
        const COLORREF first = pixel(0, y);
        // 0.5 x 65535 = 32767.5 falls between two entries, so a difference of one level is
        // accepted.
        if (c.type == IMC_FLOAT) // 0.5 lands on entry 32767 or 32768
            EXPECT_NEAR(GetRValue(first), 127, 1);
        else
            EXPECT_EQ(first, c.first) << c.type;
        EXPECT_EQ(pixel(1, y), c.second) << c.type;
        ++y;
    }
}

TEST_F(DisplayCanvas, SixteenBitGreyWithoutTableShowsHighByte)
{
    // With the low byte at 255, rounding would show the next level: 0x01FF has to appear as 1, not
    // 2.
    std::vector<WORD> row(256);
    for (int i = 0; i < 256; ++i)
        row[i] = static_cast<WORD>(i * 256 + 255);
    DisplayLineHandle h = DisplayLineOpen(m_dc, IMC_GRAY16, 256, 0, 0, 256, 1, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    DisplayLine(h, row.data(), 0);
    DisplayLineClose(h);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(grey(i, 0), i);
}

TEST_F(DisplayCanvas, CallerTablesAndPalettesApply)
{
    std::vector<BYTE> invert(256);
    for (int i = 0; i < 256; ++i)
        invert[i] = static_cast<BYTE>(255 - i);
    const BYTE row[1] = {10};
    DisplayLineHandle h = DisplayLineOpen(m_dc, IMC_GRAY, 1, 0, 0, 1, 1, invert.data(), nullptr);
    DisplayLine(h, row, 0);
    DisplayLineClose(h);
    EXPECT_EQ(grey(0, 0), 245);

    // The palette holds red, green and blue together, so index 7 starts at byte 21. The display
    // table is three planes of 256 instead, and this filling maps each channel value to itself.
    std::vector<BYTE> palette(768, 0), identity(768);
    for (int i = 0; i < 768; ++i)
        identity[i] = static_cast<BYTE>(i % 256);
    palette[3 * 7] = 1;
    palette[3 * 7 + 1] = 2;
    palette[3 * 7 + 2] = 3;
    const BYTE index[1] = {7};
    h = DisplayLineOpen(m_dc, IMC_PALETTE, 1, 0, 1, 1, 2, identity.data(), palette.data());
    DisplayLine(h, index, 0);
    DisplayLineClose(h);
    EXPECT_EQ(pixel(0, 1), RGB(1, 2, 3));
}

TEST_F(DisplayCanvas, ResamplingAndZoomFactors)
{
    const BYTE row[4] = {10, 20, 30, 40};
    // DisplayLine resamples 4 pixels to the 8 of the destination.
    DisplayLineHandle h = DisplayLineOpen(m_dc, IMC_GRAY, 4, 0, 0, 8, 1, nullptr, nullptr);
    DisplayLine(h, row, 0);
    DisplayLineClose(h);
    EXPECT_EQ(grey(0, 0), 10);
    EXPECT_EQ(grey(1, 0), 10);
    EXPECT_EQ(grey(7, 0), 40);

    // A positive factor repeats each pixel. A negative one keeps the first pixel of each group and
    // drops an incomplete group, so -3 leaves one pixel of four.
    struct Case {
        int factor;
        std::vector<int> expected;
    } cases[] = {
        {1, {10, 20, 30, 40}},
        {2, {10, 10, 20, 20, 30, 30, 40, 40}},
        {-2, {10, 30}},
        {-3, {10}},
    };
    int y = 10;
    for (const Case& c : cases) {
        h = DisplayLineFactorOpen(m_dc, IMC_GRAY, 4, 0, y, 100, y + 1, nullptr, nullptr, c.factor);
        ASSERT_NE(h, nullptr);
        DisplayLineFactor(h, row, 0);
        DisplayLineClose(h);
        for (size_t x = 0; x < c.expected.size(); ++x)
            EXPECT_EQ(grey(static_cast<int>(x), y), c.expected[x]) << c.factor << " " << x;
        // Nothing beyond the displayed width.
        EXPECT_NE(grey(static_cast<int>(c.expected.size()), y), 10) << c.factor;
        ++y;
    }
    // A factor of 0 has no meaning as a zoom, and the open call answers with a null handle.
    EXPECT_EQ(DisplayLineFactorOpen(m_dc, IMC_GRAY, 4, 0, 0, 10, 1, nullptr, nullptr, 0), nullptr);
    // The factor width is limited to the destination.
    h = DisplayLineFactorOpen(m_dc, IMC_GRAY, 4, 0, 20, 3, 21, nullptr, nullptr, 2);
    // Four pixels at factor 2 would take 8 columns, but the rectangle ends at 3, so the screen
    // gets 10, 10, 20 and column 3 stays as it was.
    DisplayLineFactor(h, row, 0);
    DisplayLineClose(h);
    EXPECT_EQ(grey(2, 20), 20);
    EXPECT_NE(grey(3, 20), 20);
}

TEST_F(DisplayCanvas, BufferedRowsAreShownUpright)
{
    // 5 source rows of 3 pixels, values 10 x (row + 1).
    std::vector<BYTE> rows(5 * 3);
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 3; ++x)
            rows[r * 3 + x] = static_cast<BYTE>(10 * (r + 1));
    std::vector<BYTE> output(64 * 8);
    // The capacity is the number of screen rows gathered in output before they are shown, and it
    // must not change the picture: 3 does not divide by the factor 2, yet gives the same rows as
    // 4. At -2 the last row of each pair is shown, and the left-over fifth row still appears as
    // 50.
    struct Case {
        int factor, capacity;
        std::vector<int> screen; // expected value of each screen row
    } cases[] = {
        {1, 2, {10, 20, 30, 40, 50}},
        {2, 4, {10, 10, 20, 20, 30, 30, 40, 40, 50, 50}},
        {2, 3, {10, 10, 20, 20, 30, 30, 40, 40, 50, 50}},
        {-2, 2, {20, 40, 50}},
    };
    int x0 = 0;
    for (const Case& c : cases) {
        DisplayLineHandle h = DisplayLineFactorOpen(m_dc, IMC_GRAY, 3, x0, 0, x0 + 50, 50, nullptr, nullptr, c.factor);
        ASSERT_NE(h, nullptr);
        DisplayBufferedLineFactor(h, rows.data(), 0, 3, 5, c.capacity, output.data());
        DisplayLineClose(h);
        for (size_t y = 0; y < c.screen.size(); ++y)
            EXPECT_EQ(grey(x0, static_cast<int>(y)), c.screen[y]) << "factor " << c.factor << " row " << y;
        // The widest case covers 6 columns, so steps of 10 keep the cases apart.
        x0 += 10;
    }
}

TEST_F(DisplayCanvas, VeryWideRowsDrawWithoutOverflow)
{
    const int width = 20000;
    std::vector<BYTE> row(3 * width);
    for (int x = 0; x < width; ++x) {
        // The cast keeps the low 8 bits, so column 300 holds 300 - 256 = 44.
        row[3 * x] = static_cast<BYTE>(x);
        row[3 * x + 1] = 7;
        row[3 * x + 2] = 9;
    }
    DisplayLineHandle h = DisplayLineOpen(m_dc, IMC_RGB, width, 0, 0, width, 1, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    DisplayLine(h, row.data(), 0);
    // Room for four output rows of three bytes per pixel, the same four rows that are passed as
    // capacity below.
    std::vector<BYTE> out(static_cast<size_t>(width) * 3 * 4);
    // Points the open handle at a rectangle that starts at screen row 2. The next call has a row
    // step of 0, so it reads the same source row four times and fills screen rows 2 to 5.
    DisplayLineOpenUpdate(h, width, 0, 2, width, 3);
    DisplayBufferedLineFactor(h, row.data(), 0, 0, 4, 4, out.data());
    DisplayLineClose(h);
    EXPECT_EQ(pixel(5, 0), RGB(5, 7, 9));
    EXPECT_EQ(pixel(300, 5), RGB(300 & 255, 7, 9));
    // Absurd widths are refused, not drawn.
    EXPECT_EQ(DisplayLineOpen(m_dc, IMC_RGB, 10, 0, 0, DISPLAY_MAX_WIDTH + 1, 1, nullptr, nullptr), nullptr);
}

TEST_F(DisplayCanvas, PaletteScreenDithersColourToThe332Palette)
{
    useScreenDepth(8);
    EXPECT_EQ(GetDisplayBpp(), 8);
    // 128 lies between the palette's red and green levels 109 and 146 and its blue levels 85 and
    // 170; at this pixel the dither picks the upper one of each.
    const BYTE rgb[3] = {128, 128, 128};
    DisplayLineHandle h = DisplayLineOpen(m_dc, IMC_RGB, 1, 0, 0, 1, 1, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    DisplayLine(h, rgb, 0);
    DisplayLineClose(h);
    EXPECT_EQ(pixel(0, 0), RGB(146, 146, 170)); // 3-3-2 index 146

    const BYTE greys[2] = {0, 255};
    h = DisplayLineOpen(m_dc, IMC_GRAY, 2, 0, 1, 2, 2, nullptr, nullptr);
    DisplayLine(h, greys, 0);
    DisplayLineClose(h);
    EXPECT_EQ(pixel(0, 1), RGB(0, 0, 0));
    EXPECT_EQ(pixel(1, 1), RGB(252, 252, 252)); // top of the 64 greys
}

TEST_F(DisplayCanvas, WindowPaletteReportsAClassChange)
{
    EXPECT_EQ(DisplaySetWindowPalette(m_window, IMC_GRAY, FALSE, -1), 0); // true colour: nothing to do
    useScreenDepth(8);
    EXPECT_EQ(DisplaySetWindowPalette(m_window, IMC_BILEVEL, FALSE, -1), 0);
    // Puts the colour class in place for the next check, which must then find no change; the
    // result of this call is left open.
    DisplaySetWindowPalette(m_window, IMC_RGB, FALSE, -1);
    EXPECT_EQ(DisplaySetWindowPalette(m_window, IMC_RGB, FALSE, -1), 0); // same class, realised already
    EXPECT_NE(DisplaySetWindowPalette(m_window, IMC_GRAY16, FALSE, -1), 0);
    EXPECT_EQ(DisplaySetWindowPalette(m_window, IMC_GRAY, FALSE, -1), 0); // grey types are one class
    EXPECT_NE(DisplaySetWindowPalette(m_window, IMC_RGB48, FALSE, -1), 0);
}

TEST(DisplayColourManagement, StaysUnboundWithoutTheTool)
{
    EXPECT_EQ(SetUtilsPtr(1), 0);
    EXPECT_EQ(SetUtilsPtr(0), 0);
    // Asking again after switching off must give 0 as well, so the earlier attempt leaves nothing
    // behind that looks bound.
    EXPECT_EQ(SetUtilsPtr(1), 0);
}
