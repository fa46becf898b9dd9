// Whole-area drawing into windows.
#include "display_canvas.h"

#include <cstring>
#include <vector>

using vttest::DisplayCanvas;

namespace {

// A grey image whose pixel (x, y) is (x + y) & 255, or the given value.
CORIMG greyImage(int width, int height)
{
    const CORIMG image = CorImgCreate(width, height, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // One byte per pixel; the same buffer is refilled for each row.
    std::vector<BYTE> row(width);
    for (int y = 0; y < height; ++y) {
        // The sum wraps after 255, so (200, 100) holds 44. Tests that need a plain ramp stay below
        // 256. The caller frees the image.
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<BYTE>((x + y) & 255);
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

} // namespace

// Adds nothing to the canvas fixture but a suite name; these tests free their own areas and
// images.
class AreaDrawing : public DisplayCanvas { };

TEST_F(AreaDrawing, ReductionByTwoDrawsHalfTheSize)
{
    const CORIMG image = greyImage(100, 100);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    // A negative factor reduces: -2 shows each second pixel, so 100 x 100 becomes 50 x 50.
    const LONG result = DisplayInstFactor(m_dc, 10, 10, 600, 400, area, -2, 0, 0);
    EXPECT_EQ(result, (600 - 10) - 50);
    EXPECT_EQ(grey(10, 10), 0);
    // The last canvas pixel, 49, shows source pixel 98 in both directions: 196.
    EXPECT_EQ(grey(10 + 49, 10 + 49), (98 + 98) & 255);
    // Canvas offset (3, 5) shows source pixel (6, 10), which holds 16.
    EXPECT_EQ(grey(10 + 3, 10 + 5), 16);
    // A column too many would show source pixel (100, 98), whose value would be 198.
    EXPECT_NE(grey(10 + 50, 10 + 49), (100 + 98) & 255); // nothing beyond 50 x 50
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST_F(AreaDrawing, MagnificationIsCutAtTheInclusiveLimits)
{
    const CORIMG image = greyImage(100, 100);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    // At factor 3 the image would be 300 wide, but the limits leave columns 0 to 149 and rows 0 to
    // 89.
    const LONG result = DisplayInstFactor(m_dc, 0, 0, 149, 89, area, 3, 0, 0);
    // The width counted is the 150 columns shown, not the 300 of the full image, hence -1.
    EXPECT_EQ(result, 149 - 150);
    // The corner at the limits is still drawn: 149 / 3 = 49 and 89 / 3 = 29, together 78.
    EXPECT_EQ(grey(149, 89), (49 + 29) & 255);
    EXPECT_EQ(grey(2, 2), 0);
    // Canvas columns 0 to 2 repeat source column 0; column 3 is the first of source column 1.
    EXPECT_EQ(grey(3, 0), 1);
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST_F(AreaDrawing, BandsOfFortyRowsAreUpright)
{
    // 97 rows: two full bands and a short one.
    const CORIMG image = greyImage(30, 97);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    DisplayInstFactor(m_dc, 0, 0, 600, 400, area, 1, 0, 0);
    // Column 0 holds the row number, up to 96 without wrapping, so a band that is upside down or
    // misplaced fails at its first wrong row.
    for (int y = 0; y < 97; ++y)
        ASSERT_EQ(grey(0, y), y) << y;
    EXPECT_EQ(grey(29, 96), 29 + 96);
    // Zoom 4 repeats rows across band boundaries.
    DisplayInstFactor(m_dc, 100, 0, 600, 479, area, 4, 0, 0);
    // 97 rows at factor 4 fill 388 canvas rows, so the image ends before the canvas does. Source
    // row 40 starts at canvas row 160.
    for (int y = 0; y < 97 * 4 && y < 480; ++y)
        ASSERT_EQ(grey(100, y), y / 4) << y;
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST_F(AreaDrawing, StretchedDrawingPicksNearestRows)
{
    const CORIMG image = greyImage(1, 4); // row y holds y
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    // The right and bottom limits here lie one past the last pixel, unlike the inclusive ones of
    // DisplayInstFactor: this call draws 1 x 2 pixels.
    DisplayInst(m_dc, 0, 0, 1, 2, area);
    // The results match sampling at the middle of a canvas row: (0 + 0.5) * 4 / 2 = 1 and (1 +
    // 0.5) * 4 / 2 = 3.
    EXPECT_EQ(grey(0, 0), 1);
    EXPECT_EQ(grey(0, 1), 3);
    DisplayInst(m_dc, 5, 0, 6, 8, area);
    // Doubling uses the same rule: canvas row 1 gives 1.5 / 2, so row 0, and canvas row 2 gives
    // 2.5 / 2, so row 1.
    const int expected[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(grey(5, y), expected[y]);
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST_F(AreaDrawing, OverflowCountShowsRed)
{
    const CORIMG image = CorImgCreate(3, 1, IMC_GRAY16, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // One value just below the overflow level, one equal to it and the largest possible; the level
    // itself already counts as overflow.
    const WORD row[3] = {3999, 4000, 65535};
    CorImgWriteRow(area, 0, row, 0);
    // Display table: 16-bit values up to 4,000 and above all show red.
    const WORD overflow = 4000;
    // The tag is set while the area is already open, and the drawing must still take it into
    // account.
    ASSERT_EQ(CorImgSetData(image, &overflow, sizeof overflow, DISPLAY_TAG_OVERFLOW), 0);
    DisplayInstFactor(m_dc, 0, 0, 100, 100, area, 1, 0, 0);
    EXPECT_EQ(pixel(0, 0), RGB(15, 15, 15)); // 3999 / 256
    EXPECT_EQ(pixel(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(pixel(2, 0), RGB(255, 0, 0));
    CorImgCloseArea(area);
    CorImgFree(image);
}

// The segmentation preview's table (the address of 768 bytes: red, green,
// blue planes by display level) colours a grey image's levels, over an
// overflow mark and a pseudo-colour table alike.
TEST_F(AreaDrawing, SegmentationTableColoursTheLevelsItHolds)
{
    BYTE ramps[768];
    for (int i = 0; i < 256; ++i) {
        // Levels up to 103 become pure red; the rest keep a grey ramp, so they look as if no table
        // were there.
        const bool inClass = i <= 103;
        ramps[i] = static_cast<BYTE>(inClass ? 255 : i);
        ramps[256 + i] = static_cast<BYTE>(inClass ? 0 : i);
        ramps[512 + i] = static_cast<BYTE>(inClass ? 0 : i);
    }
    BYTE pseudo[768];
    for (int i = 0; i < 256; ++i) {
        pseudo[i] = 0;
        // Were this table used, level v would show as (0, v, 0), which no expected colour matches
        // except black.
        pseudo[256 + i] = static_cast<BYTE>(i);
        pseudo[512 + i] = 0;
    }
    struct Case {
        const char* what;
        bool pseudo;
        bool overflow;
    };
    for (const Case c : {Case {"alone", false, false}, Case {"over a pseudo-colour table", true, false},
             Case {"over an overflow mark", false, true}}) {
        // One row in which pixel x holds level x, so the canvas column is the level.
        const CORIMG image = greyImage(256, 1);
        void* table = CorImgAlloc(COR_MEM_FIXED, sizeof ramps);
        ASSERT_NE(table, nullptr);
        std::memcpy(table, ramps, sizeof ramps);
        // The tag gets the pointer, not the 768 bytes. The block must therefore stay allocated
        // until the drawing is done, and the test frees it after the image.
        ASSERT_EQ(CorImgSetData(image, &table, sizeof table, DISPLAY_TAG_SEGMENT_TABLE), 0);
        void* green = nullptr;
        if (c.pseudo) {
            green = CorImgAlloc(COR_MEM_FIXED, sizeof pseudo);
            ASSERT_NE(green, nullptr);
            std::memcpy(green, pseudo, sizeof pseudo);
            ASSERT_EQ(CorImgSetData(image, &green, sizeof green, DISPLAY_TAG_PSEUDO_TABLE), 0);
        }
        if (c.overflow) {
            // Without the segment table, levels 200 and 255 would show red here; they are expected
            // grey.
            const WORD overflow = 200;
            ASSERT_EQ(CorImgSetData(image, &overflow, sizeof overflow, DISPLAY_TAG_OVERFLOW), 0);
        }
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        DisplayInstFactor(m_dc, 0, 0, 255, 0, area, 1, 0, 0);
        CorImgCloseArea(area);
        // 103 and 104 lie on both sides of the class boundary, 200 is the overflow level.
        for (const int v : {0, 50, 103, 104, 200, 255})
            EXPECT_EQ(pixel(v, 0), v <= 103 ? RGB(255, 0, 0) : RGB(v, v, v)) << c.what << ", level " << v;
        CorImgFree(image);
        CorImgFreeMem(table);
        if (green)
            CorImgFreeMem(green);
    }
}

TEST_F(AreaDrawing, BilevelAreaFromAnOddColumn)
{
    const CORIMG image = CorImgCreate(16, 1, IMC_BILEVEL, 0);
    CORAREA whole = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    const BYTE bits[2] = {0x05, 0x80}; // pixels 5, 7 and 8 set
    CorImgWriteRow(whole, 0, bits, 0);
    CorImgCloseArea(whole);
    const RECT r {5, 0, 12, 0};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &r);
    DisplayInstFactor(m_dc, 0, 0, 100, 100, area, 1, 0, 0);
    // Pixels 5 to 12 in order; the fourth value is the first bit of the second byte.
    const int expected[8] = {255, 0, 255, 255, 0, 0, 0, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(grey(x, 0), expected[x]) << x;
    // The same area at its natural size through the stretching call, drawn on row 2 so that the
    // first result cannot stand in for it.
    DisplayInst(m_dc, 0, 2, 8, 3, area);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(grey(x, 2), expected[x]) << x;
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST_F(AreaDrawing, ColourAndDeepTypesAtPaletteDepth)
{
    useScreenDepth(8);
    const CORIMG image = CorImgCreate(4, 4, IMC_RGB48, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // Four pixels of three channels, all at the largest value.
    std::vector<WORD> row(12, 65535);
    for (int y = 0; y < 4; ++y)
        CorImgWriteRow(area, y, row.data(), 0);
    DisplayInstFactor(m_dc, 0, 0, 100, 100, area, 2, 0, 0);
    // Factor 2 makes 8 x 8 pixels, so (7, 7) is the last one.
    EXPECT_EQ(pixel(7, 7), RGB(255, 255, 255));
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST_F(AreaDrawing, WideImagesDrawWithoutOverflow)
{
    const CORIMG image = CorImgCreate(20000, 8, IMC_RGB, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    std::vector<BYTE> row(60000, 0);
    // The red byte of pixel 600; the rest of the row is black.
    row[3 * 600] = 200;
    for (int y = 0; y < 8; ++y)
        CorImgWriteRow(area, y, row.data(), 0);
    // The limits cut what is shown; the source rows are full width.
    DisplayInstFactor(m_dc, 0, 0, 20000, 2, area, 1, 0, 0);
    EXPECT_EQ(pixel(600, 2), RGB(200, 0, 0));
    // A quarter of 20000 is 5000 columns, cut to the 640 within the limits. The 8 rows become 2,
    // on canvas rows 10 and 11.
    EXPECT_EQ(DisplayInstFactor(m_dc, 0, 10, 639, 479, area, -4, 0, 0), 639 - 640);
    // Source pixel 600 lands on 600 / 4 = 150.
    EXPECT_EQ(pixel(150, 11), RGB(200, 0, 0));
    CorImgCloseArea(area);
    CorImgFree(image);
}

// A frame's colour table is the address of 768 bytes (red, green, blue
// ramps) that the image owns; a block holding the 768 bytes itself is no
// table of the display's and the frame is drawn grey.
TEST_F(AreaDrawing, FrameColourTableIsTheAddressOfItsRamps)
{
    BYTE ramps[768];
    for (int i = 0; i < 256; ++i) {
        ramps[i] = static_cast<BYTE>(i);
        ramps[256 + i] = 0;
        ramps[512 + i] = static_cast<BYTE>(255 - i);
    }
    const CORIMG tinted = greyImage(64, 64);
    void* table = CorImgAlloc(COR_MEM_FIXED, sizeof ramps);
    ASSERT_NE(table, nullptr);
    std::memcpy(table, ramps, sizeof ramps);
    // Passes the address of the block, which from here on belongs to the image; the test does not
    // free it.
    ASSERT_EQ(CorImgSetFrameData(tinted, &table, sizeof table, -926, 0), 0);
    const CORIMG inline768 = greyImage(64, 64);
    ASSERT_EQ(CorImgSetFrameData(inline768, ramps, sizeof ramps, -926, 0), 0);

    // Both are drawn on the same spot, the tinted one first, so a second drawing that did nothing
    // would leave the tint and fail.
    for (const CORIMG image : {tinted, inline768}) {
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        DisplayInstFactor(m_dc, 0, 0, 63, 63, area, 1, 0, 0);
        CorImgCloseArea(area);
        for (const int v : {0, 40, 100, 126}) {
            // The two coordinates add up to v, which is the pixel's level: 126 is read at (63,
            // 63), the last pixel.
            const COLORREF c = pixel(v / 2, v - v / 2);
            if (image == tinted)
                EXPECT_EQ(c, RGB(v, 0, 255 - v)) << "tinted " << v;
            else
                EXPECT_EQ(c, RGB(v, v, v)) << "inline " << v;
        }
    }
    CorImgFree(tinted);
    CorImgFree(inline768);
}
