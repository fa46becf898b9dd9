// Image lists: building them from strips of images with and without masks,
// changing them, and drawing them in every style.  The expected pixels are
// worked out here from the documented rules: a transparent pixel keeps the
// destination (or takes the background colour), an opaque one is the
// image's colour mixed with k quarters of the foreground colour, per
// channel (c * (4 - k) + f * k + 2) / 4.
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

// Named, so that the unity build keeps these apart from the other files'
// helpers.
namespace imagelist_test {
namespace {

using PixelFn = std::function<COLORREF(int x, int y)>;

// A 32-bit top-down DIB section whose pixels the test reads and writes
// directly, selected into a memory context of its own.
struct Canvas {
    Canvas(int w, int h)
        : width(w)
        , height(h)
    {
        BITMAPINFO info {};
        info.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    COLORREF at(int x, int y) const
    {
        const uint32_t v = bits[static_cast<size_t>(y) * width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    void set(int x, int y, COLORREF c)
    {
        bits[static_cast<size_t>(y) * width + x]
            = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
    void fill(const PixelFn& f)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                set(x, y, f(x, y));
    }
    // Bitmaps handed to a list must not be selected anywhere; the context
    // lets go of it.
    HBITMAP release()
    {
        SelectObject(dc, old);
        return bitmap;
    }

    int width;
    int height;
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

// A strip of images as a free bitmap (the caller deletes it).
HBITMAP stripBitmap(int w, int h, const PixelFn& f)
{
    BITMAPINFO info {};
    info.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    auto* bits = static_cast<uint32_t*>(p);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = f(x, y);
            bits[static_cast<size_t>(y) * w + x]
                = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        }
    return bm;
}

// A monochrome bitmap, 1 where `set` says (rows padded to 16 bits).
HBITMAP monoBitmap(int w, int h, const std::function<bool(int, int)>& set)
{
    const int stride = ((w + 15) / 16) * 2;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (set(x, y))
                bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    return CreateBitmap(w, h, 1, 1, bits.data());
}

COLORREF mix(COLORREF c, COLORREF f, int quarters)
{
    const auto ch = [&](int a, int b) { return (a * (4 - quarters) + b * quarters + 2) / 4; };
    return RGB(ch(GetRValue(c), GetRValue(f)), ch(GetGValue(c), GetGValue(f)), ch(GetBValue(c), GetBValue(f)));
}

// Pictures of the tests: a colour per image, position and channel, and a
// mask that differs per image.
COLORREF imageColour(int image, int x, int y)
{
    return RGB(40 * image + 7 * x + 1, 200 - 9 * y, 13 * (x + y) + 3 * image);
}
bool imageTransparent(int image, int x, int y)
{
    return (x + 2 * y + image) % 3 == 0;
}
COLORREF destColour(int x, int y)
{
    return RGB(250 - 3 * x, 11 * y, 128);
}

constexpr COLORREF kKey = RGB(255, 0, 255);

class ImageListDraw : public ::testing::Test {
protected:
    static constexpr int kW = 5, kH = 3, kImages = 3;
    void SetUp() override
    {
        m_list = ImageList_Create(kW, kH, ILC_COLOR24 | ILC_MASK, 1, 1);
        ASSERT_NE(m_list, nullptr);
        // The key colour marks the transparent pixels of the strip.
        HBITMAP strip = stripBitmap(kW * kImages, kH,
            [](int x, int y) { return imageTransparent(x / kW, x % kW, y) ? kKey : imageColour(x / kW, x % kW, y); });
        ASSERT_EQ(ImageList_AddMasked(m_list, strip, kKey), 0);
        DeleteObject(strip);
        ASSERT_EQ(ImageList_GetImageCount(m_list), kImages);
    }
    void TearDown() override { ImageList_Destroy(m_list); }

    // Draws image `index` at (2, 1) of a fresh canvas and compares every
    // pixel with the rule given for the image's pixels.
    void expectDrawn(int index, const std::function<BOOL(HDC)>& draw,
        const std::function<COLORREF(COLORREF image, bool transparent, COLORREF dest)>& rule, int w = kW, int h = kH)
    {
        Canvas c(9, 6);
        c.fill(destColour);
        ASSERT_TRUE(draw(c.dc));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int ix = x - 2, iy = y - 1;
                COLORREF want = destColour(x, y);
                if (ix >= 0 && iy >= 0 && ix < w && iy < h)
                    want = rule(imageColour(index, ix, iy), imageTransparent(index, ix, iy), destColour(x, y));
                ASSERT_EQ(c.at(x, y), want) << "pixel " << x << "," << y;
            }
    }

    HIMAGELIST m_list = nullptr;
};

TEST(ImageListCreate, RefusesBadSizesAndFlagsAndReportsItsSize)
{
    struct Case {
        int cx, cy;
        UINT flags;
        bool made;
    };
    const Case cases[] = {
        {16, 16, ILC_COLOR, true}, {16, 15, ILC_COLOR4 | ILC_MASK, true}, {1, 1, ILC_COLOR8, true},
        {3, 1, ILC_COLOR16, true}, {1, 3, ILC_COLOR24 | ILC_MASK, true}, {7, 9, ILC_COLOR32, true},
        {7, 9, ILC_COLORDDB | ILC_MASK, true}, {0, 16, ILC_COLOR24, false}, {16, 0, ILC_COLOR24, false},
        {-1, 16, ILC_COLOR24, false}, {16, -5, ILC_COLOR24, false}, {1 << 20, 16, ILC_COLOR24, false},
        {16, 1 << 20, ILC_COLOR24, false}, {16, 16, 0x0006, false}, // no such colour depth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " flags " << c.flags);
        HIMAGELIST list = ImageList_Create(c.cx, c.cy, c.flags, 4, 4);
        EXPECT_EQ(list != nullptr, c.made);
        if (!list)
            continue;
        int cx = 0, cy = 0;
        EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
        EXPECT_EQ(ImageList_GetImageCount(list), 0);
        EXPECT_EQ(ImageList_GetBkColor(list), CLR_NONE);
        EXPECT_TRUE(ImageList_Destroy(list));
        // A destroyed list is gone for every call.
        EXPECT_FALSE(ImageList_Destroy(list));
        EXPECT_EQ(ImageList_GetImageCount(list), 0);
        EXPECT_FALSE(ImageList_GetIconSize(list, &cx, &cy));
    }
}

TEST(ImageListAdd, SplitsAStripIntoImagesAndRefusesWhatHoldsNone)
{
    HIMAGELIST list = ImageList_Create(4, 2, ILC_COLOR24, 0, 2);
    ASSERT_NE(list, nullptr);
    // Three whole images and a column left over, which is not an image.
    HBITMAP strip = stripBitmap(13, 2, [](int x, int y) { return imageColour(x / 4, x % 4, y); });
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 3);
    EXPECT_EQ(ImageList_GetImageCount(list), 6);

    HBITMAP narrow = stripBitmap(3, 2, [](int, int) { return RGB(1, 2, 3); });
    EXPECT_EQ(ImageList_Add(list, narrow, nullptr), -1);
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    EXPECT_EQ(ImageList_AddMasked(list, nullptr, kKey), -1);
    EXPECT_EQ(ImageList_Add(nullptr, strip, nullptr), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 6);

    // Image 4 is the strip's second: no mask, so drawn as it is whatever
    // the style asks.
    Canvas c(4, 2);
    c.fill(destColour);
    EXPECT_TRUE(ImageList_Draw(list, 4, c.dc, 0, 0, ILD_TRANSPARENT));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(c.at(x, y), imageColour(1, x, y));
    EXPECT_FALSE(ImageList_Draw(list, 6, c.dc, 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Draw(list, -1, c.dc, 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Draw(list, 0, nullptr, 0, 0, ILD_NORMAL));
    DeleteObject(narrow);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST_F(ImageListDraw, EveryStyleFollowsTheMaskAndBlendRules)
{
    const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT) & 0x00FFFFFF;
    const COLORREF bk = RGB(10, 220, 30);
    struct Case {
        const char* name;
        COLORREF listBk;
        UINT style;
        std::function<COLORREF(COLORREF, bool, COLORREF)> rule;
    };
    const Case cases[] = {
        {"normal without background", CLR_NONE, ILD_NORMAL,
            [](COLORREF img, bool t, COLORREF d) { return t ? d : img; }},
        {"normal on the background", bk, ILD_NORMAL, [&](COLORREF img, bool t, COLORREF) { return t ? bk : img; }},
        {"transparent ignores the background", bk, ILD_TRANSPARENT,
            [](COLORREF img, bool t, COLORREF d) { return t ? d : img; }},
        {"mask", bk, ILD_MASK, [](COLORREF, bool t, COLORREF) { return t ? RGB(255, 255, 255) : RGB(0, 0, 0); }},
        {"image without its mask", CLR_NONE, ILD_IMAGE,
            [](COLORREF img, bool t, COLORREF) { return t ? RGB(0, 0, 0) : img; }},
        {"selected", CLR_NONE, ILD_SELECTED | ILD_TRANSPARENT,
            [&](COLORREF img, bool t, COLORREF d) { return t ? d : mix(img, hi, 2); }},
        {"focus", CLR_NONE, ILD_FOCUS, [&](COLORREF img, bool t, COLORREF d) { return t ? d : mix(img, hi, 1); }},
        {"selected on the background", bk, ILD_BLEND50,
            [&](COLORREF img, bool t, COLORREF) { return t ? bk : mix(img, hi, 2); }},
        {"both blends take the half", CLR_NONE, ILD_BLEND50 | ILD_BLEND25,
            [&](COLORREF img, bool t, COLORREF d) { return t ? d : mix(img, hi, 2); }},
    };
    for (const Case& c : cases)
        for (int index = 0; index < kImages; ++index) {
            SCOPED_TRACE(testing::Message() << c.name << ", image " << index);
            ImageList_SetBkColor(m_list, c.listBk);
            expectDrawn(
                index, [&](HDC dc) { return ImageList_Draw(m_list, index, dc, 2, 1, c.style); }, c.rule);
        }
}

TEST_F(ImageListDraw, DrawExTakesItsColoursAndPart)
{
    const COLORREF fg = RGB(255, 255, 0);
    const COLORREF bk = RGB(0, 0, 90);
    ImageList_SetBkColor(m_list, RGB(1, 1, 1));
    SCOPED_TRACE("explicit colours");
    expectDrawn(
        1, [&](HDC dc) { return ImageList_DrawEx(m_list, 1, dc, 2, 1, 0, 0, bk, fg, ILD_BLEND25); },
        [&](COLORREF img, bool t, COLORREF) { return t ? bk : mix(img, fg, 1); });
    // A foreground of CLR_NONE draws without blending; CLR_DEFAULT takes
    // the list's background.
    expectDrawn(
        2, [&](HDC dc) { return ImageList_DrawEx(m_list, 2, dc, 2, 1, 0, 0, CLR_DEFAULT, CLR_NONE, ILD_SELECTED); },
        [&](COLORREF img, bool t, COLORREF) { return t ? RGB(1, 1, 1) : img; });
    // The background CLR_NONE draws transparently.
    expectDrawn(
        0, [&](HDC dc) { return ImageList_DrawEx(m_list, 0, dc, 2, 1, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL); },
        [&](COLORREF img, bool t, COLORREF d) { return t ? d : img; });
    // Part of the image: its top left 3 x 2 pixels.
    expectDrawn(
        0, [&](HDC dc) { return ImageList_DrawEx(m_list, 0, dc, 2, 1, 3, 2, CLR_NONE, CLR_NONE, ILD_NORMAL); },
        [&](COLORREF img, bool t, COLORREF d) { return t ? d : img; }, 3, 2);
    // Larger than the image: the whole image and no more.
    expectDrawn(
        0, [&](HDC dc) { return ImageList_DrawEx(m_list, 0, dc, 2, 1, 50, 50, CLR_NONE, CLR_NONE, ILD_NORMAL); },
        [&](COLORREF img, bool t, COLORREF d) { return t ? d : img; });
    Canvas c(4, 4);
    EXPECT_FALSE(ImageList_DrawEx(m_list, 0, c.dc, 0, 0, -1, 2, CLR_NONE, CLR_NONE, ILD_NORMAL));
}

TEST_F(ImageListDraw, GoesThroughTheContextsMappingAndClipping)
{
    Canvas c(9, 6);
    c.fill(destColour);
    // Logical (0, 0) is device (2, 1); only device columns < 4 may change.
    SetViewportOrgEx(c.dc, 2, 1, nullptr);
    IntersectClipRect(c.dc, -10, -10, 2, 10);
    ASSERT_TRUE(ImageList_Draw(m_list, 1, c.dc, 0, 0, ILD_TRANSPARENT));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const int ix = x - 2, iy = y - 1;
            COLORREF want = destColour(x, y);
            if (ix >= 0 && ix < 2 && iy >= 0 && iy < kH && !imageTransparent(1, ix, iy))
                want = imageColour(1, ix, iy);
            EXPECT_EQ(c.at(x, y), want) << x << "," << y;
        }
}

TEST(ImageListMask, MaskBitmapMarksTransparentPixelsAndCallersBitmapsStay)
{
    HIMAGELIST list = ImageList_Create(3, 3, ILC_COLOR32 | ILC_MASK, 2, 2);
    ASSERT_NE(list, nullptr);
    const auto colour = [](int x, int y) { return imageColour(x / 3, x % 3, y); };
    const auto hole = [](int x, int y) { return imageTransparent(x / 3, x % 3, y); };
    HBITMAP strip = stripBitmap(6, 3, colour);
    HBITMAP mask = monoBitmap(6, 3, hole);
    ASSERT_EQ(ImageList_Add(list, strip, mask), 0);
    // A colour mask marks with white.
    HBITMAP colourMask
        = stripBitmap(6, 3, [&](int x, int y) { return hole(x, y) ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    ASSERT_EQ(ImageList_Add(list, strip, colourMask), 2);
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        Canvas c(3, 3);
        c.fill(destColour);
        ASSERT_TRUE(ImageList_Draw(list, index, c.dc, 0, 0, ILD_TRANSPARENT));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(
                    c.at(x, y), imageTransparent(index % 2, x, y) ? destColour(x, y) : imageColour(index % 2, x, y));
    }

    // AddMasked keys out a colour in the list and leaves the caller's
    // bitmap as it was.
    HBITMAP keyed = stripBitmap(3, 3, [](int x, int y) { return (x + y) % 2 ? kKey : RGB(9, 8, 7); });
    ASSERT_EQ(ImageList_AddMasked(list, keyed, kKey), 4);
    Canvas after(3, 3);
    SelectObject(after.dc, keyed);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(GetPixel(after.dc, x, y), (x + y) % 2 ? kKey : RGB(9, 8, 7));
    SelectObject(after.dc, after.bitmap);
    after.fill(destColour);
    ASSERT_TRUE(ImageList_Draw(list, 4, after.dc, 0, 0, ILD_NORMAL));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(after.at(x, y), (x + y) % 2 ? destColour(x, y) : RGB(9, 8, 7));

    // Without ILC_MASK the key colour is an ordinary colour.
    HIMAGELIST plain = ImageList_Create(3, 3, ILC_COLOR24, 1, 1);
    ASSERT_EQ(ImageList_AddMasked(plain, keyed, kKey), 0);
    after.fill(destColour);
    ASSERT_TRUE(ImageList_Draw(plain, 0, after.dc, 0, 0, ILD_TRANSPARENT));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(after.at(x, y), (x + y) % 2 ? kKey : RGB(9, 8, 7));

    ImageList_Destroy(plain);
    ImageList_Destroy(list);
    for (HBITMAP b : {strip, mask, colourMask, keyed})
        DeleteObject(b);
}

// Draws each image of a list, opaque, and says which of the given images
// each one shows (by the colour of its top left pixel).
std::vector<int> imagesShown(HIMAGELIST list, int cx, int cy)
{
    std::vector<int> shown;
    for (int i = 0; i < ImageList_GetImageCount(list); ++i) {
        Canvas c(cx, cy);
        c.fill([](int, int) { return RGB(0, 0, 0); });
        ImageList_SetBkColor(list, RGB(0, 0, 0));
        EXPECT_TRUE(ImageList_Draw(list, i, c.dc, 0, 0, ILD_NORMAL));
        int which = -1;
        for (int k = 0; k < 8; ++k)
            if (c.at(1, 0) == imageColour(k, 1, 0))
                which = k;
        shown.push_back(which);
    }
    return shown;
}

TEST(ImageListEdit, ReplaceRemoveAndCountKeepTheOtherImages)
{
    HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 4, 4);
    ASSERT_NE(list, nullptr);
    HBITMAP strip = stripBitmap(8, 2, [](int x, int y) { return imageColour(x / 2, x % 2, y); });
    ASSERT_EQ(ImageList_Add(list, strip, nullptr), 0);
    EXPECT_EQ(imagesShown(list, 2, 2), (std::vector<int> {0, 1, 2, 3}));

    HBITMAP five = stripBitmap(2, 2, [](int x, int y) { return imageColour(5, x, y); });
    EXPECT_TRUE(ImageList_Replace(list, 2, five, nullptr));
    EXPECT_EQ(imagesShown(list, 2, 2), (std::vector<int> {0, 1, 5, 3}));
    EXPECT_FALSE(ImageList_Replace(list, 4, five, nullptr));
    EXPECT_FALSE(ImageList_Replace(list, -1, five, nullptr));
    EXPECT_FALSE(ImageList_Replace(list, 0, nullptr, nullptr));

    EXPECT_TRUE(ImageList_Remove(list, 1));
    EXPECT_EQ(imagesShown(list, 2, 2), (std::vector<int> {0, 5, 3}));
    EXPECT_FALSE(ImageList_Remove(list, 3));
    EXPECT_FALSE(ImageList_Remove(list, -2));
    EXPECT_TRUE(ImageList_Remove(list, 2));
    EXPECT_EQ(imagesShown(list, 2, 2), (std::vector<int> {0, 5}));

    // Growing adds black images, transparent where the list has a mask;
    // shrinking drops the last ones.
    EXPECT_TRUE(ImageList_SetImageCount(list, 4));
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    Canvas c(2, 2);
    c.fill(destColour);
    ASSERT_TRUE(ImageList_Draw(list, 3, c.dc, 0, 0, ILD_TRANSPARENT));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(c.at(x, y), destColour(x, y));
    ASSERT_TRUE(ImageList_Draw(list, 3, c.dc, 0, 0, ILD_IMAGE));
    EXPECT_EQ(c.at(1, 1), RGB(0, 0, 0));
    EXPECT_TRUE(ImageList_SetImageCount(list, 1));
    EXPECT_EQ(imagesShown(list, 2, 2), (std::vector<int> {0}));
    // Counts no list may hold are refused before anything changes.
    for (UINT huge : {65537u, 1u << 30, 0xFFFFFFFFu}) {
        EXPECT_FALSE(ImageList_SetImageCount(list, huge)) << huge;
        EXPECT_EQ(imagesShown(list, 2, 2), (std::vector<int> {0}));
    }

    EXPECT_TRUE(ImageList_RemoveAll(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 0);
    EXPECT_TRUE(ImageList_SetIconSize(list, 4, 2));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);

    DeleteObject(five);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

TEST(ImageListInfo, BitmapsHoldTheImagesSideBySide)
{
    HIMAGELIST list = ImageList_Create(3, 2, ILC_COLOR24 | ILC_MASK, 2, 2);
    HBITMAP strip = stripBitmap(6, 2, [](int x, int y) { return imageColour(x / 3, x % 3, y); });
    HBITMAP mask = monoBitmap(6, 2, [](int x, int y) { return imageTransparent(x / 3, x % 3, y); });
    ASSERT_EQ(ImageList_Add(list, strip, mask), 0);
    IMAGEINFO info {};
    EXPECT_FALSE(ImageList_GetImageInfo(list, 2, &info));
    EXPECT_FALSE(ImageList_GetImageInfo(list, 0, nullptr));
    ASSERT_TRUE(ImageList_GetImageInfo(list, 1, &info));
    EXPECT_EQ(info.rcImage.left, 3);
    EXPECT_EQ(info.rcImage.top, 0);
    EXPECT_EQ(info.rcImage.right, 6);
    EXPECT_EQ(info.rcImage.bottom, 2);
    ASSERT_NE(info.hbmImage, nullptr);
    ASSERT_NE(info.hbmMask, nullptr);
    BITMAP bm {};
    ASSERT_NE(GetObject(info.hbmMask, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmBitsPixel, 1);

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info.hbmImage);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(GetPixel(dc, x, y), imageColour(x / 3, x % 3, y)) << x << "," << y;
    SelectObject(dc, info.hbmMask);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(GetPixel(dc, x, y), imageTransparent(x / 3, x % 3, y) ? RGB(255, 255, 255) : RGB(0, 0, 0));
    SelectObject(dc, old);

    // The bitmaps follow the list's later changes.
    ASSERT_TRUE(ImageList_Remove(list, 0));
    ASSERT_TRUE(ImageList_GetImageInfo(list, 0, &info));
    SelectObject(dc, info.hbmImage);
    EXPECT_EQ(GetPixel(dc, 2, 1), imageColour(1, 2, 1));
    SelectObject(dc, old);
    DeleteDC(dc);

    HIMAGELIST plain = ImageList_Create(3, 2, ILC_COLOR24, 1, 1);
    ASSERT_EQ(ImageList_Add(plain, strip, nullptr), 0);
    ASSERT_TRUE(ImageList_GetImageInfo(plain, 0, &info));
    EXPECT_EQ(info.hbmMask, nullptr);

    // A caller that deletes the list's bitmap gets a new one next time.
    ASSERT_TRUE(ImageList_GetImageInfo(list, 0, &info));
    ASSERT_TRUE(DeleteObject(info.hbmImage));
    ASSERT_TRUE(ImageList_GetImageInfo(list, 0, &info));
    EXPECT_EQ(GetObjectType(info.hbmImage), static_cast<DWORD>(OBJ_BITMAP));
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, info.hbmImage);
    EXPECT_EQ(GetPixel(dc, 0, 0), imageColour(1, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);

    // Destroying the list deletes its bitmaps.
    const IMAGEINFO last = info;
    ImageList_Destroy(plain);
    ImageList_Destroy(list);
    EXPECT_EQ(GetObjectType(last.hbmImage), 0u);
    EXPECT_EQ(GetObjectType(last.hbmMask), 0u);
    DeleteObject(mask);
    DeleteObject(strip);
}

TEST(ImageListSource, ReadsIndexedAndMonochromeBitmapsByTheirColours)
{
    // An 8-bit DIB section with a colour table of four entries.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[4];
    } info {};
    info.header = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), 4, -1, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
    info.colours[0] = RGBQUAD {10, 20, 30, 0};
    info.colours[1] = RGBQUAD {40, 50, 60, 0};
    info.colours[2] = RGBQUAD {70, 80, 90, 0};
    info.colours[3] = RGBQUAD {255, 0, 255, 0};
    void* p = nullptr;
    HBITMAP indexed = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
    ASSERT_NE(indexed, nullptr);
    const uint8_t idx[4] = {3, 0, 1, 2};
    std::memcpy(p, idx, 4);
    HIMAGELIST list = ImageList_Create(1, 1, ILC_COLOR8 | ILC_MASK, 4, 4);
    ASSERT_EQ(ImageList_AddMasked(list, indexed, RGB(255, 0, 255)), 0);
    ASSERT_EQ(ImageList_GetImageCount(list), 4);
    HBITMAP mono = monoBitmap(2, 1, [](int x, int) { return x == 1; });
    ASSERT_EQ(ImageList_Add(list, mono, nullptr), 4);
    const COLORREF want[6]
        = {RGB(1, 2, 3), RGB(30, 20, 10), RGB(60, 50, 40), RGB(90, 80, 70), RGB(0, 0, 0), RGB(255, 255, 255)};
    for (int i = 0; i < 6; ++i) {
        Canvas c(1, 1);
        c.set(0, 0, RGB(1, 2, 3));
        ASSERT_TRUE(ImageList_Draw(list, i, c.dc, 0, 0, ILD_TRANSPARENT));
        EXPECT_EQ(c.at(0, 0), want[i]) << i;
    }
    ImageList_Destroy(list);
    DeleteObject(mono);
    DeleteObject(indexed);
}

// On every kind of screen the list draws through the screen's own pixel
// format: palette indices (8 bits), the sixteen colours (4 bits) and true
// colour.  Pure colours exist on all of them, so they come back exactly.
TEST(ImageListScreen, TransparentAndBackgroundDrawsOnEveryScreenDepth)
{
    const COLORREF pure[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 255)};
    const auto image = [&](int x, int y) { return pure[(x + y) % 4]; };
    const auto hole = [](int x, int y) { return (x * y) % 3 == 1; };
    const COLORREF dest = RGB(0, 255, 0);
    const COLORREF bk = RGB(255, 0, 255);
    for (int depth : {4, 8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        vtsys::harness::setScreenBitDepth(depth);
        WNDCLASS wc {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ImageListScreenTest";
        RegisterClass(&wc);
        HWND hwnd
            = CreateWindowEx(0, "ImageListScreenTest", "t", WS_POPUP, 0, 0, 16, 12, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        HDC dc = GetDC(hwnd);
        HIMAGELIST list = ImageList_Create(5, 4, ILC_COLORDDB | ILC_MASK, 1, 1);
        HBITMAP strip = stripBitmap(5, 4, image);
        HBITMAP mask = monoBitmap(5, 4, hole);
        ASSERT_EQ(ImageList_Add(list, strip, mask), 0);
        HBRUSH green = CreateSolidBrush(dest);
        RECT all {0, 0, 16, 12};
        FillRect(dc, &all, green);
        ASSERT_TRUE(ImageList_Draw(list, 0, dc, 1, 1, ILD_TRANSPARENT));
        ImageList_SetBkColor(list, bk);
        ASSERT_TRUE(ImageList_Draw(list, 0, dc, 8, 6, ILD_NORMAL));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(vtsys::harness::readPixel(hwnd, 1 + x, 1 + y), hole(x, y) ? dest : image(x, y))
                    << x << "," << y;
                EXPECT_EQ(vtsys::harness::readPixel(hwnd, 8 + x, 6 + y), hole(x, y) ? bk : image(x, y))
                    << x << "," << y;
            }
        EXPECT_EQ(vtsys::harness::readPixel(hwnd, 0, 0), dest);
        EXPECT_EQ(vtsys::harness::readPixel(hwnd, 6, 5), dest);
        DeleteObject(green);
        ImageList_Destroy(list);
        DeleteObject(mask);
        DeleteObject(strip);
        ReleaseDC(hwnd, dc);
        DestroyWindow(hwnd);
    }
    vtsys::harness::setScreenBitDepth(32);
}

// The pixels handed out and taken directly: colours as added (the key
// colour stored black), the mask 1 where transparent, ranges inside the
// list only, and written images drawn like added ones.
TEST_F(ImageListDraw, PixelsAreHandedOutAndTakenDirectly)
{
    const size_t block = size_t(kW) * kH;
    std::vector<COLORREF> colours(block * kImages, RGB(9, 9, 9));
    std::vector<BYTE> mask(block * kImages, 7);
    ASSERT_TRUE(vtsysImageListGetPixels(m_list, 0, kImages, colours.data(), mask.data()));
    for (int i = 0; i < kImages; ++i)
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t at = size_t(i) * block + size_t(y) * kW + size_t(x);
                const bool hole = imageTransparent(i, x, y);
                EXPECT_EQ(mask[at], hole ? 1 : 0) << i << ":" << x << "," << y;
                EXPECT_EQ(colours[at], hole ? RGB(0, 0, 0) : imageColour(i, x, y)) << i << ":" << x << "," << y;
            }
    // Either pointer may be missing; the range must lie in the list.
    EXPECT_TRUE(vtsysImageListGetPixels(m_list, 1, 2, nullptr, mask.data()));
    EXPECT_TRUE(vtsysImageListGetPixels(m_list, kImages, 0, colours.data(), nullptr));
    struct Range {
        int first, count;
    };
    for (const Range r : {Range {-1, 1}, Range {0, -1}, Range {2, 2}, Range {kImages, 1}})
        EXPECT_FALSE(vtsysImageListGetPixels(m_list, r.first, r.count, colours.data(), mask.data()))
            << r.first << "+" << r.count;
    EXPECT_FALSE(vtsysImageListGetPixels(nullptr, 0, 1, colours.data(), mask.data()));

    // Image 1 written with image 2's pixels and the inverse of its mask.
    std::vector<COLORREF> two(colours.begin() + std::ptrdiff_t(2 * block), colours.end());
    std::vector<BYTE> inverse(block);
    for (size_t i = 0; i < block; ++i) {
        inverse[i] = mask[2 * block + i] ? 0 : 1;
        if (!inverse[i])
            two[i] = imageColour(2, int(i % kW), int(i / kW)) | 0xFF000000u; // the top byte is dropped
    }
    ASSERT_EQ(vtsysImageListSetPixels(m_list, 1, 1, two.data(), inverse.data()), 1);
    EXPECT_EQ(ImageList_GetImageCount(m_list), kImages);
    Canvas c(kW, kH);
    c.fill(destColour);
    ASSERT_TRUE(ImageList_Draw(m_list, 1, c.dc, 0, 0, ILD_TRANSPARENT));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(c.at(x, y), imageTransparent(2, x, y) ? imageColour(2, x, y) : destColour(x, y)) << x << "," << y;

    // Written at the end the list grows; a null mask is opaque; past the
    // end, without pixels or without images nothing is written.
    ASSERT_EQ(vtsysImageListSetPixels(m_list, kImages, 2, colours.data(), nullptr), kImages);
    EXPECT_EQ(ImageList_GetImageCount(m_list), kImages + 2);
    std::vector<BYTE> grown(block * 2, 9);
    ASSERT_TRUE(vtsysImageListGetPixels(m_list, kImages, 2, nullptr, grown.data()));
    EXPECT_EQ(std::count(grown.begin(), grown.end(), BYTE(0)), std::ptrdiff_t(grown.size()));
    EXPECT_EQ(vtsysImageListSetPixels(m_list, kImages + 3, 1, colours.data(), nullptr), -1);
    EXPECT_EQ(vtsysImageListSetPixels(m_list, 0, 1, nullptr, nullptr), -1);
    EXPECT_EQ(vtsysImageListSetPixels(m_list, 0, 0, colours.data(), nullptr), -1);
    EXPECT_EQ(vtsysImageListSetPixels(m_list, -1, 1, colours.data(), nullptr), -1);
    EXPECT_EQ(ImageList_GetImageCount(m_list), kImages + 2);

    // A list without a mask hands out an opaque one.
    HIMAGELIST plain = ImageList_Create(kW, kH, ILC_COLOR24, 1, 1);
    ASSERT_EQ(vtsysImageListSetPixels(plain, 0, 1, colours.data(), mask.data()), 0);
    std::vector<BYTE> none(block, 5);
    ASSERT_TRUE(vtsysImageListGetPixels(plain, 0, 1, nullptr, none.data()));
    EXPECT_EQ(std::count(none.begin(), none.end(), BYTE(0)), std::ptrdiff_t(block));
    ImageList_Destroy(plain);
}

} // namespace
} // namespace imagelist_test
