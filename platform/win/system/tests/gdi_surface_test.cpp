// Drawing surfaces: DIB sections, DIB blits into window surfaces, blits
// between memory contexts, raster operations, shapes, palettes, text and
// metafiles.
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A packed DIB built in memory: header, colour table, rows.
struct SurfaceDib {
    std::vector<uint8_t> header; // BITMAPINFO with its colour table
    std::vector<uint8_t> bits;
    int stride = 0;

    // A negative h describes a top-down picture, as in BITMAPINFOHEADER. The colour table has room
    // for the given number of entries, four bytes each as RGBQUAD or two as palette indices. Rows
    // start zeroed, so padding bytes are zero too.
    SurfaceDib(int w, int h, int bpp, int colours = 0, bool palIndices = false)
    {
        // Two palette indices, for example, make 40 + 2 * 2 = 44 bytes.
        header.resize(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(colours) * (palIndices ? 2 : 4));
        auto& bi = info()->bmiHeader;
        bi = BITMAPINFOHEADER {
            sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, static_cast<DWORD>(colours), 0};
        // Rows are padded to whole 32-bit words: 9 pixels of 4 bits are 36 bits, (36 + 31) / 32
        // gives 2 words, so 8 bytes.
        stride = ((w * bpp + 31) / 32) * 4;
        bits.assign(static_cast<size_t>(stride) * std::abs(h), 0);
    }
    // The pointer leads into the header vector, which is sized once in the constructor; resizing
    // it later would leave such pointers dangling.
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(header.data()); }
    RGBQUAD* quads() { return info()->bmiColors; }
    // The same bytes as quads(), read as 16-bit entries. Use it with palIndices set and
    // DIB_PAL_COLORS, otherwise the table is misread.
    uint16_t* indices() { return reinterpret_cast<uint16_t*>(info()->bmiColors); }
    // Row r as stored (0 = first stored row).
    uint8_t* stored(int r) { return bits.data() + static_cast<size_t>(r) * stride; }
};

class WindowSurface : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The depth is set before the window and its context exist, so that both start out with
        // 32-bit pixels.
        vtsys::harness::setScreenBitDepth(32);
        WNDCLASS wc {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "GdiSurfaceTest";
        // Runs again for each test of the fixture; the result is ignored because the class name
        // may already be registered.
        RegisterClass(&wc);
        m_hwnd = CreateWindowEx(0, "GdiSurfaceTest", "t", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        m_dc = GetDC(m_hwnd);
        ASSERT_NE(m_dc, nullptr);
    }
    void TearDown() override
    {
        // Releases whatever m_dc holds at the end, since one test exchanges it for a context of
        // another depth. That test also relies on the depth being put back here.
        ReleaseDC(m_hwnd, m_dc);
        DestroyWindow(m_hwnd);
        vtsys::harness::setScreenBitDepth(32);
    }
    COLORREF px(int x, int y) const { return vtsys::harness::readPixel(m_hwnd, x, y); }

    HWND m_hwnd = nullptr;
    HDC m_dc = nullptr;
};

TEST(DibSection, LayoutOfEveryDepth)
{
    struct Case {
        int bpp;
        int width;
        int stride;
    };
    // The widths up to 24 bits leave a row short of a 32-bit boundary, so a missing round-up
    // shows: 7 pixels of 24 bits are 21 bytes, stored in 24. At 32 bits no padding can arise.
    const Case cases[] = {{1, 9, 4}, {4, 9, 8}, {8, 5, 8}, {16, 3, 8}, {24, 7, 24}, {32, 3, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        SurfaceDib d(c.width, 3, c.bpp, c.bpp <= 8 ? 2 : 0);
        if (c.bpp <= 8) {
            d.quads()[0] = RGBQUAD {0, 0, 0, 0};
            // RGBQUAD starts with blue, then green and red, the reverse of the argument order of
            // RGB().
            d.quads()[1] = RGBQUAD {255, 0, 0, 0}; // blue
        }
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bm, nullptr);
        ASSERT_NE(bits, nullptr);
        DIBSECTION ds {};
        ASSERT_EQ(GetObject(bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bpp);
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biHeight, 3);

        // Drawing on the top row lands in the last stored row (bottom-up).
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, bm);
        const COLORREF blue = RGB(0, 0, 255);
        SetPixel(mem, 0, 0, blue);
        EXPECT_EQ(GetPixel(mem, 0, 0), blue);
        // Three rows are stored from the bottom of the picture up, so its top row is stored row 2,
        // two strides in.
        const uint8_t* last = static_cast<uint8_t*>(bits) + 2 * c.stride;
        const uint8_t* first = static_cast<uint8_t*>(bits);
        switch (c.bpp) {
        case 1:
            // The leftmost pixel is the highest bit of the byte, and blue is index 1.
            EXPECT_EQ(last[0], 0x80);
            break;
        case 4:
            // Two pixels share a byte with the left one in the high half, so index 1 reads as
            // 0x10.
            EXPECT_EQ(last[0], 0x10);
            break;
        case 8:
            EXPECT_EQ(last[0], 1);
            break;
        case 16:
            // Uncompressed 16-bit pixels hold five bits per colour with blue lowest, so full blue
            // is 0x001F, low byte first.
            EXPECT_EQ(last[0] | (last[1] << 8), 0x001F);
            break;
        default:
            // At 24 and 32 bits the bytes run blue, green, red.
            EXPECT_EQ(last[0], 255);
            EXPECT_EQ(last[2], 0);
            break;
        }
        // The first stored row is the picture's bottom row and must be untouched.
        EXPECT_EQ(first[0], 0);
        if (c.bpp <= 8) {
            RGBQUAD table[2] {};
            // The table is read through the context, so the bitmap must still be selected in it.
            EXPECT_EQ(GetDIBColorTable(mem, 0, 2, table), 2u);
            EXPECT_EQ(table[1].rgbBlue, 255);
        }
        // Puts the original bitmap back first, because a bitmap that is still selected cannot be
        // deleted.
        SelectObject(mem, old);
        DeleteDC(mem);
        EXPECT_TRUE(DeleteObject(bm));
    }
}

TEST(DibSection, TopDownAndRefusedFormats)
{
    SurfaceDib d(4, -2, 32);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, bm);
    SetPixel(mem, 1, 0, RGB(1, 2, 3));
    // A 32-bit pixel read as a number is 0x00RRGGBB, so red 1, green 2 and blue 3 give 0x010203.
    // Index 1 is the second pixel of that row.
    EXPECT_EQ(static_cast<uint32_t*>(bits)[1], 0x010203u); // first stored row is the top
    EXPECT_FALSE(DeleteObject(bm));                        // still selected
    // Deleting the context frees the bitmap selected in it, and so the same DeleteObject() call
    // now succeeds.
    DeleteDC(mem);
    EXPECT_TRUE(DeleteObject(bm));

    // Twelve bits is no depth a DIB can have. The pointer still holds the address from the first
    // section, so the null check shows that a refusal clears it.
    SurfaceDib bad(4, 4, 12);
    EXPECT_EQ(CreateDIBSection(nullptr, bad.info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST_F(WindowSurface, DibRowsOfEightAndTwentyFourBitsLandExactly)
{
    // 8 bits, RGB colour table; banded bottom-up: stored row 0 is the lowest.
    SurfaceDib d8(4, 3, 8, 256);
    // Blue equals the index, so a wrong index cannot pass unnoticed, and the three channels differ
    // in formula to expose a swap. Index 12 becomes RGB(6, 243, 12).
    for (int i = 0; i < 256; ++i)
        d8.quads()[i] = RGBQUAD {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 4; ++x)
            d8.stored(r)[x] = static_cast<uint8_t>(10 * r + x);
    // The result is the number of rows taken over.
    EXPECT_EQ(SetDIBitsToDevice(m_dc, 5, 6, 4, 3, 0, 0, 0, 3, d8.bits.data(), d8.info(), DIB_RGB_COLORS), 3);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 4; ++x) {
            const int i = 10 * r + x;
            // Stored row 0 is the lowest, so it appears at y = 8 and row 2 at y = 6.
            EXPECT_EQ(px(5 + x, 6 + 2 - r), RGB(i / 2, 255 - i, i)) << r << "," << x;
        }
    // The pixels just left and right of the 4-pixel row keep the white of the fresh surface.
    EXPECT_EQ(px(4, 6), RGB(255, 255, 255));
    EXPECT_EQ(px(9, 6), RGB(255, 255, 255));

    // 24 bits, blue-green-red order.
    SurfaceDib d24(2, 2, 24);
    // Two pixels take 6 bytes but a row has 8, so the rows are copied one at a time to their own
    // starts.
    const uint8_t rows[2][6] = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    std::memcpy(d24.stored(0), rows[0], 6);
    std::memcpy(d24.stored(1), rows[1], 6);
    SetDIBitsToDevice(m_dc, 0, 0, 2, 2, 0, 0, 0, 2, d24.bits.data(), d24.info(), DIB_RGB_COLORS);
    // The lower screen row comes from stored row 0: bytes 1, 2, 3 are blue 1, green 2 and red 3.
    EXPECT_EQ(px(0, 1), RGB(3, 2, 1));
    EXPECT_EQ(px(1, 1), RGB(6, 5, 4));
    EXPECT_EQ(px(0, 0), RGB(9, 8, 7));
}

TEST_F(WindowSurface, BandsOfABottomUpDibAreShownUpright)
{
    // A 1 x 6 picture given in two bands of 3 rows (startScan 0 and 3).
    SurfaceDib d(1, 6, 8, 256);
    for (int i = 0; i < 256; ++i)
        d.quads()[i] = RGBQUAD {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    for (int r = 0; r < 6; ++r)
        d.stored(r)[0] = static_cast<uint8_t>(100 + r); // DIB row r is screen row 5 - r
    EXPECT_EQ(SetDIBitsToDevice(m_dc, 0, 0, 1, 6, 0, 0, 0, 3, d.stored(0), d.info(), DIB_RGB_COLORS), 3);
    // The bits pointer names the first row of the band, not of the whole picture, while the start
    // row 3 tells where the band belongs. Passing d.stored(0) here would show the first three rows
    // twice.
    EXPECT_EQ(SetDIBitsToDevice(m_dc, 0, 0, 1, 6, 0, 0, 3, 3, d.stored(3), d.info(), DIB_RGB_COLORS), 3);
    // Going down the screen the values fall from 105 at y = 0 to 100 at y = 5, without a break
    // between the bands.
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(GetRValue(px(0, y)), 100 + 5 - y) << y;
}

TEST_F(WindowSurface, PaletteIndexColoursGoThroughTheSelectedPalette)
{
    // LOGPALETTE already contains one entry, so the buffer has room for one more than the three
    // used.
    std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    lp->palPalEntry[0] = PALETTEENTRY {10, 20, 30, 0};
    lp->palPalEntry[1] = PALETTEENTRY {40, 50, 60, 0};
    lp->palPalEntry[2] = PALETTEENTRY {70, 80, 90, 0};
    HPALETTE pal = CreatePalette(lp);
    // The table of a DIB_PAL_COLORS picture refers to the palette selected in the context, so this
    // must come before the drawing.
    SelectPalette(m_dc, pal, FALSE);
    RealizePalette(m_dc);
    SurfaceDib d(2, 1, 8, 2, true);
    // Two lookups in a row: the first pixel is 0, table entry 0 is 2, and palette entry 2 is
    // RGB(70, 80, 90). The order is reversed so that skipping the table would show.
    d.indices()[0] = 2;
    d.indices()[1] = 0;
    d.stored(0)[0] = 0;
    d.stored(0)[1] = 1;
    SetDIBitsToDevice(m_dc, 0, 0, 2, 1, 0, 0, 0, 1, d.bits.data(), d.info(), DIB_PAL_COLORS);
    EXPECT_EQ(px(0, 0), RGB(70, 80, 90));
    EXPECT_EQ(px(1, 0), RGB(10, 20, 30));
    // The palette is replaced in the context before it is deleted.
    SelectPalette(m_dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(pal);
}

TEST_F(WindowSurface, StretchDibitsShrinksAndEnlargesByNearestPixel)
{
    SurfaceDib d(4, 4, 24);
    for (int r = 0; r < 4; ++r)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = d.stored(r) + 3 * x;
            p[0] = static_cast<uint8_t>(x);     // blue: column
            // Stored rows run upwards, so 3 - r numbers them from the top: the last stored row
            // gets 0.
            p[1] = static_cast<uint8_t>(3 - r); // green: picture row from the top
            p[2] = 0;
        }
    // Shrink by two: every second pixel.
    StretchDIBits(m_dc, 0, 0, 2, 2, 0, 0, 4, 4, d.bits.data(), d.info(), DIB_RGB_COLORS, SRCCOPY);
    // Columns and rows 0 and 2 are sampled, not averaged. Target pixel (1, 1) therefore shows
    // source column 2 and row 2, that is blue 2 and green 2.
    EXPECT_EQ(px(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(px(1, 0), RGB(0, 0, 2));
    EXPECT_EQ(px(1, 1), RGB(0, 2, 2));
    // Enlarge by four: 4 x 4 blocks.
    StretchDIBits(m_dc, 10, 10, 16, 16, 0, 0, 4, 4, d.bits.data(), d.info(), DIB_RGB_COLORS, SRCCOPY);
    // Offset (7, 13), for example, lies in column block 1 and row block 3 and must be RGB(0, 3,
    // 1).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(px(10 + x, 10 + y), RGB(0, y / 4, x / 4)) << x << "," << y;
    // The target spans x = 10 to 25, so 26 is the first pixel beyond it.
    EXPECT_EQ(px(26, 10), RGB(255, 255, 255));
}

TEST(MemoryBlits, RasterOperations)
{
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    // Made compatible with the screen, not with the memory contexts: a new memory context holds a
    // monochrome bitmap, and a bitmap compatible with it would have no colours.
    HBITMAP ba = CreateCompatibleBitmap(screen, 8, 8);
    HBITMAP bb = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    SelectObject(a, ba);
    SelectObject(b, bb);
    const RECT all {0, 0, 8, 8};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(a, &all, red);
    FillRect(b, &all, green);

    EXPECT_TRUE(BitBlt(b, 0, 0, 2, 2, a, 0, 0, SRCCOPY));
    // The copy covers 0 and 1 in both directions, so (1, 1) is red while (2, 2) is still green.
    EXPECT_EQ(GetPixel(b, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(b, 2, 2), RGB(0, 255, 0));

    // The channels are combined bit by bit: red 255,0,0 with green 0,255,0 gives yellow 255,255,0.
    EXPECT_TRUE(BitBlt(b, 2, 2, 2, 2, a, 0, 0, SRCINVERT));
    EXPECT_EQ(GetPixel(b, 2, 2), RGB(255, 255, 0));
    EXPECT_TRUE(BitBlt(b, 2, 2, 2, 2, a, 0, 0, SRCINVERT)); // twice restores
    EXPECT_EQ(GetPixel(b, 2, 2), RGB(0, 255, 0));

    // This operation needs no source, so the source context may be null. Inverted green is
    // magenta.
    EXPECT_TRUE(BitBlt(b, 4, 4, 1, 1, nullptr, 0, 0, DSTINVERT));
    EXPECT_EQ(GetPixel(b, 4, 4), RGB(255, 0, 255));

    // PATCOPY paints with the brush selected in the target context, whereas BLACKNESS further down
    // ignores it.
    SelectObject(b, red);
    EXPECT_TRUE(PatBlt(b, 6, 6, 2, 2, PATCOPY));
    EXPECT_EQ(GetPixel(b, 7, 7), RGB(255, 0, 0));
    EXPECT_TRUE(PatBlt(b, 0, 7, 1, 1, BLACKNESS));
    EXPECT_EQ(GetPixel(b, 0, 7), RGB(0, 0, 0));

    // A monochrome bitmap blitted to colour: 0 takes the text colour, 1 the
    // background colour.
    const uint8_t monoBits[2] = {0x80, 0x00}; // row 0: first pixel set
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, monoBits);
    HDC m = CreateCompatibleDC(nullptr);
    SelectObject(m, mono);
    SetTextColor(b, RGB(1, 2, 3));
    SetBkColor(b, RGB(4, 5, 6));
    BitBlt(b, 0, 0, 2, 1, m, 0, 0, SRCCOPY);
    // The first source pixel is 1 and takes the background colour; the second is 0 and takes the
    // text colour.
    EXPECT_EQ(GetPixel(b, 0, 0), RGB(4, 5, 6));
    EXPECT_EQ(GetPixel(b, 1, 0), RGB(1, 2, 3));

    DeleteDC(m);
    DeleteObject(mono);
    // The contexts go first, since they still hold the bitmaps and the red brush.
    DeleteDC(a);
    DeleteDC(b);
    DeleteObject(ba);
    DeleteObject(bb);
    DeleteObject(red);
    DeleteObject(green);
}

TEST_F(WindowSurface, XorPenDrawnTwiceRestoresThePixels)
{
    HBRUSH grey = CreateSolidBrush(RGB(90, 100, 110));
    const RECT all {0, 0, 64, 48};
    FillRect(m_dc, &all, grey);
    std::vector<uint32_t> before, after;
    int w = 0, h = 0;
    ASSERT_TRUE(vtsys::harness::windowImageBGRA(m_hwnd, before, w, h));
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(m_dc, pen);
    // Without a fill the ellipse and the rectangle change just their outlines.
    SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    // With a white pen XOR flips every colour bit, as R2_NOT does without regard to the pen: 90
    // becomes 165 and then 90 again.
    for (int rop : {R2_XORPEN, R2_NOT}) {
        SetROP2(m_dc, rop);
        const POINT pts[4] = {{3, 3}, {40, 9}, {20, 30}, {3, 3}};
        // Both passes draw the same figures. Where outlines cross, a pixel is flipped several
        // times in one pass, but over two passes the number of flips is even, so it returns to its
        // old value.
        for (int pass = 0; pass < 2; ++pass) {
            MoveToEx(m_dc, 1, 40, nullptr);
            LineTo(m_dc, 60, 2);
            Polyline(m_dc, pts, 4);
            Ellipse(m_dc, 10, 10, 30, 40);
            Rectangle(m_dc, 5, 5, 50, 45);
            if (pass == 0) {
                ASSERT_TRUE(vtsys::harness::windowImageBGRA(m_hwnd, after, w, h));
                // Guards against an empty success: if nothing were drawn, the comparison after the
                // second pass would hold as well.
                EXPECT_NE(before, after);
            }
        }
        ASSERT_TRUE(vtsys::harness::windowImageBGRA(m_hwnd, after, w, h));
        EXPECT_EQ(before, after) << rop;
    }
    // The context goes back to plain drawing before the pen is replaced and deleted.
    SetROP2(m_dc, R2_COPYPEN);
    SelectObject(m_dc, old);
    DeleteObject(pen);
    DeleteObject(grey);
}

TEST_F(WindowSurface, ShapesCoverTheirPixels)
{
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(m_dc, blue);
    // Rectangle: black frame on the outermost pixels, right/bottom exclusive.
    Rectangle(m_dc, 2, 2, 12, 10);
    // The rectangle covers x 2 to 11 and y 2 to 9, so (11, 9) is its last frame pixel and x = 12
    // lies outside.
    EXPECT_EQ(px(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(px(11, 9), RGB(0, 0, 0));
    EXPECT_EQ(px(12, 9), RGB(255, 255, 255));
    EXPECT_EQ(px(6, 6), RGB(0, 0, 255));
    // A line leaves out its last point.
    MoveToEx(m_dc, 20, 1, nullptr);
    LineTo(m_dc, 25, 1);
    EXPECT_EQ(px(20, 1), RGB(0, 0, 0));
    EXPECT_EQ(px(24, 1), RGB(0, 0, 0));
    EXPECT_EQ(px(25, 1), RGB(255, 255, 255));
    // Ellipse: centre filled, bounding box corners untouched.
    Ellipse(m_dc, 30, 2, 50, 22);
    EXPECT_EQ(px(40, 12), RGB(0, 0, 255));
    // The pixel (31, 3) lies inside the bounding box but outside the curve; (40, 2) is the top of
    // the outline.
    EXPECT_EQ(px(31, 3), RGB(255, 255, 255));
    EXPECT_EQ(px(40, 2), RGB(0, 0, 0));
    // Polygon: a triangle.
    const POINT tri[3] = {{2, 30}, {22, 30}, {2, 46}};
    Polygon(m_dc, tri, 3);
    // The slanted side runs from (22, 30) to (2, 46). At y = 33 it is near x = 18, so 6 is inside;
    // at y = 44 it is near x = 4, so 20 is outside.
    EXPECT_EQ(px(6, 33), RGB(0, 0, 255));
    EXPECT_EQ(px(20, 44), RGB(255, 255, 255));
    // Null pen: the fill alone.
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    Rectangle(m_dc, 52, 30, 60, 40);
    // The fill covers x 52 to 58 and y 30 to 38. Without a pen the last column and row, where a
    // frame would be, stay white.
    EXPECT_EQ(px(52, 30), RGB(0, 0, 255));
    EXPECT_EQ(px(59, 39), RGB(255, 255, 255)); // one less on the right and bottom
    // Stock objects take the place of the current pen and brush, so that the blue brush is no
    // longer selected when it is deleted.
    SelectObject(m_dc, GetStockObject(BLACK_PEN));
    SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
}

TEST_F(WindowSurface, ClippingAndMapping)
{
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Limits drawing to pixels 10 to 19 in both directions; the fill asks for the whole window, so
    // what stays white shows the clip at work.
    IntersectClipRect(m_dc, 10, 10, 20, 20);
    const RECT big {0, 0, 64, 48};
    FillRect(m_dc, &big, black);
    EXPECT_EQ(px(10, 10), RGB(0, 0, 0));
    EXPECT_EQ(px(9, 10), RGB(255, 255, 255));
    EXPECT_EQ(px(20, 19), RGB(255, 255, 255));
    // A null region removes the clip. Otherwise the pixel set next, at (31, 1), would be cut off.
    SelectClipRgn(m_dc, nullptr);
    SetViewportOrgEx(m_dc, 30, 0, nullptr);
    // Logical (1, 1) plus the origin (30, 0) is window pixel (31, 1). px() reads window pixels and
    // is not moved by the origin.
    SetPixel(m_dc, 1, 1, RGB(9, 9, 9));
    EXPECT_EQ(px(31, 1), RGB(9, 9, 9));
    SetViewportOrgEx(m_dc, 0, 0, nullptr);
}

TEST(Palettes, CreateSelectRealiseAndNearest)
{
    std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 64 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 64;
    for (int i = 0; i < 64; ++i)
        lp->palPalEntry[i] = PALETTEENTRY {
            // The greys run 1, 5, 9 and so on to 253 in steps of four.
            static_cast<BYTE>(4 * i + 1), static_cast<BYTE>(4 * i + 1), static_cast<BYTE>(4 * i + 1), 0};
    HPALETTE grey = CreatePalette(lp);
    ASSERT_NE(grey, nullptr);
    WORD count = 0;
    // For a palette GetObject() gives just the number of entries, a WORD, hence the result of 2
    // bytes.
    EXPECT_EQ(GetObject(grey, sizeof count, &count), 2);
    EXPECT_EQ(count, 64);
    // Entry 24 is 97 and entry 25 is 101; 100 is nearer to the latter.
    EXPECT_EQ(GetNearestPaletteIndex(grey, RGB(100, 100, 100)), 25u); // 101
    PALETTEENTRY e[2] {};
    // Five entries are asked for from 62 on, but just 62 and 63 exist, so two are copied. The
    // second is 4 * 63 + 1 = 253.
    EXPECT_EQ(GetPaletteEntries(grey, 62, 5, e), 2u);
    EXPECT_EQ(e[1].peRed, 253);

    // The depth changes before the context is fetched, so that the context describes a palette
    // screen.
    vtsys::harness::setScreenBitDepth(8);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
    EXPECT_EQ(GetDeviceCaps(screen, NUMRESERVED), 20);
    PALETTEENTRY sys[256];
    ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
    EXPECT_EQ(sys[255].peRed, 255);
    EXPECT_EQ(sys[0].peRed, 0);

    HPALETTE old = SelectPalette(screen, grey, FALSE);
    EXPECT_NE(old, nullptr);
    // The result counts the entries that had to be mapped anew, so a second call with nothing
    // changed gives 0.
    EXPECT_GT(RealizePalette(screen), 0u);
    EXPECT_EQ(RealizePalette(screen), 0u); // already in place
    // The realised colours are exactly available now.
    EXPECT_EQ(GetNearestColor(screen, RGB(101, 101, 101)), RGB(101, 101, 101));
    SetPixel(screen, 0, 0, PALETTEINDEX(25));
    EXPECT_EQ(GetPixel(screen, 0, 0), RGB(101, 101, 101));
    // The former palette returns before the context is released and the grey one deleted.
    SelectPalette(screen, old, FALSE);
    ReleaseDC(nullptr, screen);
    vtsys::harness::setScreenBitDepth(32);
    // A fresh context is taken after the depth is restored, to see that the palette capability is
    // gone with it.
    HDC again = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(again, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(again, RASTERCAPS) & RC_PALETTE, 0);
    ReleaseDC(nullptr, again);
    DeleteObject(grey);
}

TEST_F(WindowSurface, PaletteScreenStoresIndices)
{
    // The fixture's 32-bit context is given back before the depth changes and a new one is
    // fetched; storing it in m_dc lets TearDown release it.
    ReleaseDC(m_hwnd, m_dc);
    vtsys::harness::setScreenBitDepth(8);
    m_dc = GetDC(m_hwnd);
    int w = 0, h = 0, stride = 0, bpp = 0;
    ASSERT_NE(vtsysWindowSurface(m_hwnd, &w, &h, &stride, &bpp), nullptr);
    EXPECT_EQ(bpp, 8);
    // An 8-bit DIB with palette indices shows the logical palette's colours.
    std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        lp->palPalEntry[i] = PALETTEENTRY {static_cast<BYTE>((i >> 5) * 36), static_cast<BYTE>(((i >> 2) & 7) * 36),
            static_cast<BYTE>((i & 3) * 85), 0};
    HPALETTE pal = CreatePalette(lp);
    SelectPalette(m_dc, pal, FALSE);
    RealizePalette(m_dc);
    SurfaceDib d(3, 1, 8, 256, true);
    // Table entry i names palette entry i, so pixel values are palette indices directly.
    for (int i = 0; i < 256; ++i)
        d.indices()[i] = static_cast<uint16_t>(i);
    d.stored(0)[0] = 146;
    d.stored(0)[1] = 3;
    d.stored(0)[2] = 255;
    SetDIBitsToDevice(m_dc, 0, 0, 3, 1, 0, 0, 0, 1, d.bits.data(), d.info(), DIB_PAL_COLORS);
    EXPECT_EQ(px(0, 0), RGB(144, 144, 170));
    EXPECT_EQ(px(1, 0), RGB(0, 0, 255));
    // Only 236 entries are free: the last ones show the nearest colour.
    EXPECT_EQ(px(2, 0), RGB(255, 255, 255));
    // XOR on a palette screen works on the stored indices.
    SetROP2(m_dc, R2_NOT);
    SetPixel(m_dc, 5, 5, 0);
    // A line omits its last point: the way out inverts x = 4 to 7, the way back 8 to 5. Pixel 6 is
    // inverted twice and must be white again.
    MoveToEx(m_dc, 4, 5, nullptr);
    LineTo(m_dc, 8, 5);
    LineTo(m_dc, 4, 5);
    SetROP2(m_dc, R2_COPYPEN);
    EXPECT_EQ(px(6, 5), RGB(255, 255, 255));
    SelectPalette(m_dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
    DeleteObject(pal);
}

TEST_F(WindowSurface, TextHasExtentsAndDraws)
{
    SIZE one {}, two {};
    ASSERT_TRUE(GetTextExtentPoint32(m_dc, "W", 1, &one));
    ASSERT_TRUE(GetTextExtentPoint32(m_dc, "WWWW", 4, &two));
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(one.cy, 0);
    EXPECT_GT(two.cx, one.cx);
    TEXTMETRIC tm {};
    ASSERT_TRUE(GetTextMetrics(m_dc, &tm));
    EXPECT_GT(tm.tmHeight, 0);

    // Leaves the background between the glyph strokes unpainted.
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, RGB(200, 0, 0));
    ASSERT_TRUE(TextOut(m_dc, 2, 2, "WWW", 3));
    std::vector<uint32_t> img;
    int w = 0, h = 0;
    ASSERT_TRUE(vtsys::harness::windowImageBGRA(m_hwnd, img, w, h));
    // Counts pixels of exactly the text colour, 200 being 0xC8; blended edge pixels do not match.
    // The low threshold keeps the test independent of the font's shapes.
    int red = 0;
    for (uint32_t p : img)
        red += p == 0xC80000u;
    EXPECT_GT(red, 5);

    RECT r {0, 20, 64, 48};
    // DT_CALCRECT measures the text and adjusts the rectangle instead of drawing.
    EXPECT_GT(DrawText(m_dc, "a b c", -1, &r, DT_CALCRECT | DT_SINGLELINE), 0);
    EXPECT_GT(r.right, 0);
}

TEST(MetaFiles, RecordingReplaysTheDrawing)
{
    // One drawing for three targets: straight onto a canvas and into both kinds of recording. It
    // creates and deletes its own brush, so the recordings must carry what they need to play
    // without it.
    auto draw = [](HDC dc) {
        HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
        HGDIOBJ old = SelectObject(dc, b);
        Rectangle(dc, 1, 1, 9, 9);
        SetPixel(dc, 12, 3, RGB(1, 2, 3));
        MoveToEx(dc, 0, 12, nullptr);
        LineTo(dc, 10, 12);
        SelectObject(dc, old);
        DeleteObject(b);
    };
    HDC screen = GetDC(nullptr);
    // Gives a context with a white 16 x 16 bitmap selected. The bitmap is handed out by reference
    // because the caller must delete it, after the context.
    auto makeCanvas = [&](HBITMAP& bm) {
        HDC dc = CreateCompatibleDC(screen);
        bm = CreateCompatibleBitmap(screen, 16, 16);
        SelectObject(dc, bm);
        const RECT all {0, 0, 16, 16};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return dc;
    };
    HBITMAP bmDirect = nullptr, bmPlayed = nullptr, bmEnh = nullptr;
    HDC direct = makeCanvas(bmDirect), played = makeCanvas(bmPlayed), enh = makeCanvas(bmEnh);
    draw(direct);

    HDC rec = CreateMetaFile(nullptr);
    ASSERT_NE(rec, nullptr);
    draw(rec);
    HMETAFILE mf = CloseMetaFile(rec);
    ASSERT_NE(mf, nullptr);
    // Through its bits and back.
    const UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> bytes(size);
    ASSERT_EQ(GetMetaFileBitsEx(mf, size, bytes.data()), size);
    // The copy, not the original, is played, so the comparison below also covers the way through
    // the bytes.
    HMETAFILE copy = SetMetaFileBitsEx(size, bytes.data());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(PlayMetaFile(played, copy));
    // Four bytes are less than a metafile header.
    EXPECT_EQ(SetMetaFileBitsEx(4, bytes.data()), nullptr); // truncated
    // Spoils the type field at the start of the header. This comes last because the bytes are of
    // no use afterwards.
    bytes[0] = 'X';
    EXPECT_EQ(SetMetaFileBitsEx(size, bytes.data()), nullptr);

    // An enhanced metafile played into the rectangle its frame fills.
    const RECT frame {0, 0, 13 * 2540 / 96, 13 * 2540 / 96};
    HDC erec = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
    draw(erec);
    HENHMETAFILE emf = CloseEnhMetaFile(erec);
    ASSERT_NE(emf, nullptr);
    // As many pixels as the frame stands for, so the picture is played at its own size and can be
    // compared pixel by pixel.
    const RECT dest {0, 0, 13, 13};
    EXPECT_TRUE(PlayEnhMetaFile(enh, emf, &dest));

    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(GetPixel(played, x, y), GetPixel(direct, x, y)) << x << "," << y;
            ASSERT_EQ(GetPixel(enh, x, y), GetPixel(direct, x, y)) << x << "," << y;
        }
    // Makes sure that the reference was drawn; three blank canvases would also match each other.
    EXPECT_EQ(GetPixel(direct, 5, 5), RGB(0, 128, 0));
    EXPECT_TRUE(DeleteMetaFile(mf));
    EXPECT_TRUE(DeleteMetaFile(copy));
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
    for (HDC dc : {direct, played, enh})
        DeleteDC(dc);
    for (HBITMAP bm : {bmDirect, bmPlayed, bmEnh})
        DeleteObject(bm);
    ReleaseDC(nullptr, screen);
}

TEST(GdiObjects, GetObjectOfEachKind)
{
    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    LOGPEN lp {};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));

    HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
    LOGBRUSH lb {};
    EXPECT_EQ(GetObject(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));

    HBITMAP bm = CreateBitmap(10, 3, 1, 1, nullptr);
    BITMAP b {};
    EXPECT_EQ(GetObject(bm, sizeof b, &b), static_cast<int>(sizeof b));
    EXPECT_EQ(b.bmWidth, 10);
    EXPECT_EQ(b.bmBitsPixel, 1);
    // Rows of a plain bitmap are padded to 16 bits: 10 pixels of one bit take 2 bytes, where a DIB
    // row would take 4.
    EXPECT_EQ(b.bmWidthBytes, 2);
    // The pixels of a bitmap that is not a DIB section have no address to give.
    EXPECT_EQ(b.bmBits, nullptr);

    HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    LOGFONT lf {};
    EXPECT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");

    HRGN rgn = CreateRectRgn(0, 0, 4, 4);
    EXPECT_EQ(GetObjectType(rgn), static_cast<DWORD>(OBJ_REGION));
    // The right edge is exclusive: the region covers x 0 to 3, so 4 is outside.
    EXPECT_TRUE(PtInRegion(rgn, 3, 3));
    EXPECT_FALSE(PtInRegion(rgn, 4, 3));
    HRGN ell = CreateEllipticRgn(0, 0, 10, 10);
    // The square's corner sticks out of the ellipse, so the union is no single rectangle. Its
    // bounds reach to the ellipse's right edge, 10.
    EXPECT_EQ(CombineRgn(rgn, rgn, ell, RGN_OR), COMPLEXREGION);
    RECT box {};
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box.right, 10);

    HDC mem = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetObjectType(mem), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetObjectType(GetCurrentObject(mem, OBJ_PEN)), static_cast<DWORD>(OBJ_PEN));
    // A new context starts with the stock black pen, which the first selection returns.
    EXPECT_EQ(SelectObject(mem, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(mem, OBJ_PEN), pen);
    // Saved with the dashed pen and the default R2_COPYPEN; both are changed next and must return
    // with RestoreDC().
    const int level = SaveDC(mem);
    SelectObject(mem, GetStockObject(WHITE_PEN));
    SetROP2(mem, R2_XORPEN);
    EXPECT_TRUE(RestoreDC(mem, level));
    EXPECT_EQ(GetCurrentObject(mem, OBJ_PEN), pen);
    EXPECT_EQ(GetROP2(mem), R2_COPYPEN);
    // The pen is still selected here, so the context must go before the loop that expects its
    // deletion to succeed.
    DeleteDC(mem);

    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))); // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
    for (HGDIOBJ o : std::initializer_list<HGDIOBJ> {pen, brush, bm, font, rgn, ell})
        EXPECT_TRUE(DeleteObject(o));
    // The handle is no longer valid after the loop, and zero bytes are reported.
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), 0);
}

TEST(DibConversion, GetDIBitsOfAScreenBitmap)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 3, 2);
    HDC mem = CreateCompatibleDC(screen);
    SelectObject(mem, bm);
    SetPixel(mem, 0, 0, RGB(10, 20, 30));
    SetPixel(mem, 2, 1, RGB(40, 50, 60));
    // GetDIBits() requires that the bitmap is not selected in a context, so another one takes its
    // place.
    SelectObject(mem, CreateBitmap(1, 1, 1, 1, nullptr));
    BITMAPINFO bi {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // Without a buffer and with a bit count of 0 the call just fills in the header, from which the
    // size is read.
    ASSERT_NE(GetDIBits(screen, bm, 0, 0, nullptr, &bi, DIB_RGB_COLORS), 0);
    EXPECT_EQ(bi.bmiHeader.biWidth, 3);
    EXPECT_EQ(bi.bmiHeader.biHeight, 2);
    // The filled header is reused with the wanted format, 24 bits uncompressed, before the rows
    // are fetched.
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    // Three pixels of 3 bytes are 9, padded to 12 for each of the two rows.
    std::vector<uint8_t> rows(2 * 12);
    ASSERT_EQ(GetDIBits(screen, bm, 0, 2, rows.data(), &bi, DIB_RGB_COLORS), 2);
    // Bottom-up: the first stored row is the lowest.
    EXPECT_EQ(rows[6], 60);
    EXPECT_EQ(rows[8], 40);
    EXPECT_EQ(rows[12], 30);
    EXPECT_EQ(rows[14], 10);
    // And back through CreateDIBitmap.
    HBITMAP back = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, rows.data(), &bi, DIB_RGB_COLORS);
    SelectObject(mem, back);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(mem, 2, 1), RGB(40, 50, 60));
    // Ends the context first, as it still holds the bitmap made from the rows.
    DeleteDC(mem);
    DeleteObject(back);
    DeleteObject(bm);
    ReleaseDC(nullptr, screen);
}

} // namespace
