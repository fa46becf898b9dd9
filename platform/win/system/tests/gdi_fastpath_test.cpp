// Shapes take direct paths (row spans, one raster operation chosen per
// call) where the result can be had without the per-pixel coverage mask.
// The plain path stays in the layer and is selected process-wide by
// setShapeFastPaths(false), so each random figure is drawn twice, once each
// way, on two bitmaps that start with the same pixels; every stored byte
// must then agree.  The figures cover what selects a path: shape, pen style
// and width, brush kind, raster operation, background mode, clipping,
// mapping and the bitmap's pixel format.
#include "gdi_rowkernels.h"

#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Named so that the unity build keeps these apart from other tests' helpers.
namespace gdifastpath {
namespace {

using vtsys::gdi::setShapeFastPaths;

// Restores the direct paths whatever a test does.
struct FastPathsOn {
    ~FastPathsOn() { setShapeFastPaths(true); }
};

enum class Kind { Dib, ScreenBitmap, MonoBitmap };

struct Format {
    const char* name;
    Kind kind;
    int bpp;           // DIB sections: bits per pixel; screen bitmaps: screen depth
    bool bitfields565; // 16-bit DIB with 5-6-5 masks
    bool topDown;
};

const Format kFormats[] = {
    {"dib1", Kind::Dib, 1, false, false},
    {"dib4", Kind::Dib, 4, false, true},
    {"dib8", Kind::Dib, 8, false, false},
    {"dib16-555", Kind::Dib, 16, false, true},
    {"dib16-565", Kind::Dib, 16, true, false},
    {"dib24", Kind::Dib, 24, false, false},
    {"dib32", Kind::Dib, 32, false, true},
    {"dib32-bottom-up", Kind::Dib, 32, false, false},
    {"screen32", Kind::ScreenBitmap, 32, false, true},
    {"screen16", Kind::ScreenBitmap, 16, false, true},
    {"screen8-palette", Kind::ScreenBitmap, 8, false, true},
    {"screen4", Kind::ScreenBitmap, 4, false, true},
    {"mono", Kind::MonoBitmap, 1, false, true},
};

// A memory context on a bitmap of one format, with pixels from `seed`.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint8_t* bits = nullptr; // DIB sections
    size_t bytes = 0;
    int w = 0, h = 0;

    Canvas(const Format& f, int width, int height, uint32_t seed)
        : w(width)
        , h(height)
    {
        std::mt19937 rng(seed);
        dc = CreateCompatibleDC(nullptr);
        if (f.kind == Kind::Dib) {
            const int colours = f.bpp <= 8 ? 1 << f.bpp : 0;
            std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(std::max(colours, 3)));
            auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
            info->bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, f.topDown ? -h : h, 1,
                static_cast<WORD>(f.bpp), static_cast<DWORD>(f.bitfields565 ? BI_BITFIELDS : BI_RGB), 0, 0, 0, 0, 0};
            if (f.bitfields565) {
                const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
                std::memcpy(info->bmiColors, masks, sizeof masks);
            }
            for (int i = 0; i < colours; ++i)
                info->bmiColors[i]
                    = RGBQUAD {static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), 0};
            void* p = nullptr;
            bitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &p, nullptr, 0);
            bits = static_cast<uint8_t*>(p);
            bytes = static_cast<size_t>(((w * f.bpp + 31) / 32) * 4) * h;
            old = SelectObject(dc, bitmap);
            for (size_t i = 0; i < bytes; ++i)
                bits[i] = static_cast<uint8_t>(rng());
            return;
        }
        if (f.kind == Kind::MonoBitmap) {
            bitmap = CreateBitmap(w, h, 1, 1, nullptr);
        } else {
            vtsys::harness::setScreenBitDepth(f.bpp);
            HDC screen = GetDC(nullptr);
            bitmap = CreateCompatibleBitmap(screen, w, h);
            ReleaseDC(nullptr, screen);
        }
        old = SelectObject(dc, bitmap);
        // Random colours through a blit, the same on both sides.
        BITMAPINFO info {};
        info.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<uint32_t> rgb(static_cast<size_t>(w) * h);
        for (uint32_t& v : rgb)
            v = rng() & 0xFFFFFF;
        SetDIBitsToDevice(dc, 0, 0, w, h, 0, 0, 0, h, rgb.data(), &info, DIB_RGB_COLORS);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::vector<uint8_t> pixels() const
    {
        if (bits)
            return std::vector<uint8_t>(bits, bits + bytes);
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4 + 64);
        out.resize(static_cast<size_t>(GetBitmapBits(bitmap, static_cast<LONG>(out.size()), out.data())));
        return out;
    }
};

// One random figure and the context state it is drawn with.
struct Figure {
    enum Shape { Rect, Ell, Round, Poly, Line, Lines, Fill, Invert, Paint, Focus, Count };
    Shape shape = Rect;
    std::vector<POINT> pts; // box shapes: two corners (and RoundRect's ellipse as a third)
    UINT penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF penColour = 0;
    int brushKind = 0; // 0 solid, 1 null, 2 hatched
    int hatch = 0;
    COLORREF brushColour = 0;
    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    COLORREF bkColour = 0;
    int fillMode = ALTERNATE;
    int clipKind = 0; // 0 none, 1 rectangle, 2 two rectangles, 3 ellipse
    RECT clip[2] {};
    bool scaled = false; // anisotropic mapping, x doubled
    POINT viewportOrg {0, 0};

    std::string describe() const
    {
        static const char* names[] = {"Rectangle", "Ellipse", "RoundRect", "Polygon", "LineTo", "Polyline", "FillRect",
            "InvertRect", "PaintRgn", "DrawFocusRect"};
        std::ostringstream s;
        s << names[shape] << " points";
        for (const POINT& p : pts)
            s << " (" << p.x << "," << p.y << ")";
        s << " pen style " << penStyle << " width " << penWidth << " brush " << brushKind << "/" << hatch << " rop2 "
          << rop2 << " bkMode " << bkMode << " clip " << clipKind << (scaled ? " scaled" : "") << " viewport ("
          << viewportOrg.x << "," << viewportOrg.y << ")";
        return s.str();
    }
};

Figure randomFigure(std::mt19937& rng, int w, int h)
{
    auto uni = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    auto colour = [&] { return RGB(uni(0, 255), uni(0, 255), uni(0, 255)); };
    Figure f;
    f.shape = static_cast<Figure::Shape>(uni(0, Figure::Count - 1));
    const int points = f.shape == Figure::Poly || f.shape == Figure::Lines ? uni(2, 7) : 2;
    for (int i = 0; i < points; ++i)
        f.pts.push_back(POINT {uni(-12, w + 12), uni(-12, h + 12)});
    // Small and flat boxes are where spans start and end together.
    if (uni(0, 3) == 0)
        f.pts[1] = POINT {f.pts[0].x + uni(-3, 3), f.pts[0].y + uni(-3, 3)};
    if (f.shape == Figure::Round)
        f.pts.push_back(POINT {uni(0, 40), uni(0, 40)});
    static const UINT styles[]
        = {PS_SOLID, PS_SOLID, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    f.penStyle = styles[uni(0, 8)];
    f.penWidth = uni(0, 2) == 0 ? uni(1, 9) : uni(0, 1);
    f.penColour = colour();
    f.brushKind = uni(0, 2);
    f.hatch = uni(HS_HORIZONTAL, HS_DIAGCROSS);
    f.brushColour = colour();
    f.rop2 = uni(0, 1) == 0 ? R2_COPYPEN : uni(R2_BLACK, R2_WHITE);
    f.bkMode = uni(0, 1) == 0 ? OPAQUE : TRANSPARENT;
    f.bkColour = colour();
    f.fillMode = uni(0, 1) == 0 ? ALTERNATE : WINDING;
    f.clipKind = uni(0, 5) <= 2 ? 0 : uni(1, 3);
    for (RECT& r : f.clip) {
        const int l = uni(-5, w), t = uni(-5, h);
        r = RECT {l, t, l + uni(1, w), t + uni(1, h)};
    }
    f.scaled = uni(0, 9) == 0;
    if (uni(0, 4) == 0)
        f.viewportOrg = POINT {uni(-7, 7), uni(-7, 7)};
    return f;
}

void draw(HDC dc, const Figure& f)
{
    const int saved = SaveDC(dc);
    HPEN pen = CreatePen(static_cast<int>(f.penStyle), f.penWidth, f.penColour);
    HBRUSH brush = f.brushKind == 0 ? CreateSolidBrush(f.brushColour)
        : f.brushKind == 1          ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                    : CreateHatchBrush(f.hatch, f.brushColour);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SetROP2(dc, f.rop2);
    SetBkMode(dc, f.bkMode);
    SetBkColor(dc, f.bkColour);
    SetPolyFillMode(dc, f.fillMode);
    if (f.scaled) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1, 1, nullptr);
        SetViewportExtEx(dc, 2, 1, nullptr);
    }
    SetViewportOrgEx(dc, f.viewportOrg.x, f.viewportOrg.y, nullptr);
    if (f.clipKind) {
        HRGN r = f.clipKind == 3 ? CreateEllipticRgnIndirect(&f.clip[0]) : CreateRectRgnIndirect(&f.clip[0]);
        if (f.clipKind == 2) {
            HRGN second = CreateRectRgnIndirect(&f.clip[1]);
            CombineRgn(r, r, second, RGN_OR);
            DeleteObject(second);
        }
        SelectClipRgn(dc, r);
        DeleteObject(r);
    }
    const POINT a = f.pts[0], b = f.pts[1];
    const RECT box {a.x, a.y, b.x, b.y};
    switch (f.shape) {
    case Figure::Rect:
        Rectangle(dc, a.x, a.y, b.x, b.y);
        break;
    case Figure::Ell:
        Ellipse(dc, a.x, a.y, b.x, b.y);
        break;
    case Figure::Round:
        RoundRect(dc, a.x, a.y, b.x, b.y, f.pts[2].x, f.pts[2].y);
        break;
    case Figure::Poly:
        Polygon(dc, f.pts.data(), static_cast<int>(f.pts.size()));
        break;
    case Figure::Line:
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
        break;
    case Figure::Lines:
        Polyline(dc, f.pts.data(), static_cast<int>(f.pts.size()));
        break;
    case Figure::Fill:
        FillRect(dc, &box, brush);
        break;
    case Figure::Invert:
        InvertRect(dc, &box);
        break;
    case Figure::Paint: {
        HRGN r = CreateEllipticRgn(a.x, a.y, b.x, b.y);
        PaintRgn(dc, r);
        DeleteObject(r);
        break;
    }
    case Figure::Focus:
        DrawFocusRect(dc, &box);
        break;
    case Figure::Count:
        break;
    }
    RestoreDC(dc, saved);
    DeleteObject(pen);
    if (f.brushKind != 1)
        DeleteObject(brush);
}

// The first differing byte of two pixel dumps, -1 when they agree.
long firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return static_cast<long>(i);
    return -1;
}

class GdiFastPath : public ::testing::Test {
protected:
    void TearDown() override
    {
        setShapeFastPaths(true);
        vtsys::harness::setScreenBitDepth(32);
    }
};

// Per format: figures on a bitmap of odd size, and on the degenerate sizes.
TEST_F(GdiFastPath, RandomFiguresMatchThePlainPathByteForByte)
{
    FastPathsOn restore;
    struct Size {
        int w, h, figures;
    };
    const Size sizes[] = {{83, 57, 1400}, {1, 1, 40}, {2, 2, 40}, {3, 1, 40}, {1, 3, 40}, {67, 9, 200}};
    int compared = 0;
    for (const Format& format : kFormats)
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(format.name) + " " + std::to_string(size.w) + "x" + std::to_string(size.h));
            const uint32_t seed = static_cast<uint32_t>(format.bpp * 1000 + size.w * 7 + size.h);
            Canvas fast(format, size.w, size.h, seed), plain(format, size.w, size.h, seed);
            ASSERT_NE(fast.bitmap, nullptr);
            ASSERT_NE(plain.bitmap, nullptr);
            ASSERT_EQ(fast.pixels(), plain.pixels());
            std::mt19937 rng(seed);
            for (int i = 0; i < size.figures; ++i) {
                const Figure f = randomFigure(rng, size.w, size.h);
                setShapeFastPaths(true);
                draw(fast.dc, f);
                setShapeFastPaths(false);
                draw(plain.dc, f);
                ++compared;
                const long at = firstDifference(fast.pixels(), plain.pixels());
                if (at >= 0) {
                    ADD_FAILURE() << "figure " << i << " (" << f.describe() << ") differs at byte " << at;
                    break;
                }
            }
        }
    // 13 formats x 1760 figures.
    EXPECT_EQ(compared, 13 * 1760);
}

// Boxes of 0 to 3 pixels each way are where a frame's sides meet or fall on
// the same pixels; a pixel covered twice would show under the raster
// operations that are not idempotent (inverting, exclusive or).
TEST_F(GdiFastPath, SmallBoxesUnderEveryRasterOperation)
{
    FastPathsOn restore;
    const Format formats[] = {{"dib32", Kind::Dib, 32, false, true}, {"dib8", Kind::Dib, 8, false, false},
        {"dib24", Kind::Dib, 24, false, true}};
    const Figure::Shape shapes[]
        = {Figure::Rect, Figure::Ell, Figure::Round, Figure::Fill, Figure::Invert, Figure::Paint, Figure::Focus};
    struct PenCase {
        UINT style;
        int width;
    };
    const PenCase pens[] = {{PS_SOLID, 1}, {PS_NULL, 1}, {PS_DOT, 1}, {PS_SOLID, 3}};
    int compared = 0;
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        Canvas fast(format, 9, 8, 3), plain(format, 9, 8, 3);
        for (Figure::Shape shape : shapes)
            for (int w = 0; w <= 3; ++w)
                for (int h = 0; h <= 3; ++h)
                    for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop)
                        for (const PenCase& pen : pens)
                            for (int brush = 0; brush <= 2; ++brush) {
                                Figure f;
                                f.shape = shape;
                                f.pts = {POINT {2 + w, 1 + h}, POINT {2 + 2 * w, 1 + 2 * h}, POINT {2, 2}};
                                f.penStyle = pen.style;
                                f.penWidth = pen.width;
                                f.penColour = RGB(40 * w, 200, 60 * h);
                                f.brushKind = brush;
                                f.hatch = HS_CROSS;
                                f.brushColour = RGB(250, 30 * rop, 7);
                                f.rop2 = rop;
                                setShapeFastPaths(true);
                                draw(fast.dc, f);
                                setShapeFastPaths(false);
                                draw(plain.dc, f);
                                ++compared;
                                ASSERT_EQ(firstDifference(fast.pixels(), plain.pixels()), -1) << f.describe();
                            }
    }
    EXPECT_EQ(compared, 3 * 7 * 16 * 16 * 4 * 3);
}

// The figures the overlay burns in, on a 32-bit picture: solid pens 1-3
// wide, solid or no brush, copied, partly outside the picture.  This is the
// case the direct paths are for, so it is checked densely.
TEST_F(GdiFastPath, OverlayFiguresMatchThePlainPath)
{
    FastPathsOn restore;
    const Format f32 {"dib32", Kind::Dib, 32, false, true};
    Canvas fast(f32, 301, 203, 5), plain(f32, 301, 203, 5);
    std::mt19937 rng(11);
    auto uni = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    for (int i = 0; i < 600; ++i) {
        Figure f;
        f.shape = i % 3 == 0 ? Figure::Rect : i % 3 == 1 ? Figure::Ell : Figure::Line;
        const int x = uni(-20, 290), y = uni(-20, 190);
        f.pts = {POINT {x, y}, POINT {x + uni(1, 90), y + uni(1, 90)}};
        f.penWidth = uni(1, 3);
        f.penColour = RGB(uni(0, 255), uni(0, 255), uni(0, 255));
        f.brushKind = uni(0, 1);
        f.brushColour = f.penColour;
        setShapeFastPaths(true);
        draw(fast.dc, f);
        setShapeFastPaths(false);
        draw(plain.dc, f);
        ASSERT_EQ(firstDifference(fast.pixels(), plain.pixels()), -1) << "figure " << i << ": " << f.describe();
    }
}

} // namespace
} // namespace gdifastpath
