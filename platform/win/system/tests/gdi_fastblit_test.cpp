// DIB copies onto 32-bit surfaces take a direct path when the clip is one
// rectangle.  A clip of two rectangles (the same rectangle plus one pixel
// away from the drawing) sends the same call down the general path, so
// each case is drawn both ways and the surfaces must agree pixel for pixel.
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSurfaceW = 160;
constexpr int kSurfaceH = 72;

struct Dib {
    std::vector<uint8_t> header;
    std::vector<uint8_t> bits;

    Dib(std::mt19937& rng, int w, int h, int bpp, bool topDown, bool greyRamp)
    {
        const int colours = bpp <= 8 ? 1 << bpp : 0;
        header.resize(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(colours) * 4);
        auto& bi = reinterpret_cast<BITMAPINFO*>(header.data())->bmiHeader;
        bi = BITMAPINFOHEADER {
            sizeof(BITMAPINFOHEADER), w, topDown ? -h : h, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
        auto* quads = reinterpret_cast<BITMAPINFO*>(header.data())->bmiColors;
        for (int i = 0; i < colours; ++i) {
            const auto g = static_cast<BYTE>(i);
            quads[i] = greyRamp ? RGBQUAD {g, g, g, 0}
                                : RGBQUAD {static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), static_cast<BYTE>(rng()),
                                    static_cast<BYTE>(rng())};
        }
        const int stride = ((w * bpp + 31) / 32) * 4;
        bits.resize(static_cast<size_t>(stride) * h);
        for (uint8_t& b : bits)
            b = static_cast<uint8_t>(rng());
    }
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

// A memory context on a 32-bit DIB section.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;

    explicit Canvas(bool topDown)
    {
        BITMAPINFO bi {};
        bi.bmiHeader = BITMAPINFOHEADER {
            sizeof(BITMAPINFOHEADER), kSurfaceW, topDown ? -kSurfaceH : kSurfaceH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        old = SelectObject(dc, bitmap);
        // Something to tell untouched pixels from drawn ones.
        for (int i = 0; i < kSurfaceW * kSurfaceH; ++i)
            pixels[i] = 0x00A5F00Fu ^ static_cast<uint32_t>(i * 2654435761u) >> 8;
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Clip of the direct side (one rectangle, or none) and the general side
// (that plus the far corner pixel, which no drawing reaches).
void setClips(HDC direct, HDC general, const RECT* clip)
{
    HRGN corner = CreateRectRgn(kSurfaceW - 1, kSurfaceH - 1, kSurfaceW, kSurfaceH);
    if (clip) {
        HRGN one = CreateRectRgnIndirect(clip);
        SelectClipRgn(direct, one);
        CombineRgn(one, one, corner, RGN_OR);
        SelectClipRgn(general, one);
        DeleteObject(one);
    } else {
        SelectClipRgn(direct, nullptr);
        HRGN all = CreateRectRgn(0, 0, kSurfaceW, kSurfaceH);
        CombineRgn(all, all, corner, RGN_DIFF);
        SelectClipRgn(general, all);
        DeleteObject(all);
    }
    DeleteObject(corner);
}

// No drawing reaches the corner pixel, so every stored pixel must agree.
void expectSame(const Canvas& direct, const Canvas& general, const std::string& what)
{
    int differing = 0;
    for (int i = 0; i < kSurfaceW * kSurfaceH && differing < 3; ++i)
        if (direct.pixels[i] != general.pixels[i]) {
            ADD_FAILURE() << what << ": stored pixel " << i << " is " << std::hex << direct.pixels[i]
                          << ", general path gives " << general.pixels[i];
            ++differing;
        }
}

struct Case {
    int bpp;
    bool greyRamp;
};
const Case kFormats[] = {{1, false}, {4, false}, {8, false}, {8, true}, {24, false}, {32, false}};

class DirectDibBlit : public ::testing::TestWithParam<bool> { }; // surface top-down?

RECT randomClip(std::mt19937& rng)
{
    // Kept off the last two columns and rows so that it never meets the
    // corner pixel of the general side's clip.
    const int l = static_cast<int>(rng() % (kSurfaceW - 4)), t = static_cast<int>(rng() % (kSurfaceH - 4));
    const int r = l + 1 + static_cast<int>(rng() % (kSurfaceW - 2 - l - 1));
    const int b = t + 1 + static_cast<int>(rng() % (kSurfaceH - 2 - t - 1));
    return RECT {l, t, r, b};
}

TEST_P(DirectDibBlit, SetDIBitsToDeviceMatchesTheGeneralPath)
{
    std::mt19937 rng(7);
    const bool surfaceTopDown = GetParam();
    for (const Case& f : kFormats)
        for (int w = 1; w <= 67; ++w)
            for (int round = 0; round < 3; ++round) {
                const int h = 1 + static_cast<int>(rng() % 9);
                const bool topDown = rng() & 1;
                const Dib dib(rng, w, h, f.bpp, topDown, f.greyRamp);
                // Bands, source offsets (some past the DIB) and destinations
                // partly off the surface's left and top.
                const int width = 1 + static_cast<int>(rng() % (w + 3));
                const int height = 1 + static_cast<int>(rng() % (h + 2));
                const int xSrc = static_cast<int>(rng() % (w + 1)) - 1;
                const int ySrc = static_cast<int>(rng() % 3);
                const UINT start = rng() % h;
                const UINT lines = 1 + rng() % (h - start);
                const int x = static_cast<int>(rng() % 90) - 8, y = static_cast<int>(rng() % 50) - 6;
                const bool clipped = rng() % 3 != 0;
                const RECT clip = randomClip(rng);
                const size_t stride = ((size_t(w) * f.bpp + 31) / 32) * 4;
                const uint8_t* band = dib.bits.data() + stride * start;

                Canvas direct(surfaceTopDown), general(surfaceTopDown);
                setClips(direct.dc, general.dc, clipped ? &clip : nullptr);
                const int a = SetDIBitsToDevice(
                    direct.dc, x, y, width, height, xSrc, ySrc, start, lines, band, dib.info(), DIB_RGB_COLORS);
                const int b = SetDIBitsToDevice(
                    general.dc, x, y, width, height, xSrc, ySrc, start, lines, band, dib.info(), DIB_RGB_COLORS);
                EXPECT_EQ(a, b);
                expectSame(direct, general,
                    "bpp " + std::to_string(f.bpp) + (f.greyRamp ? " grey" : "") + " width " + std::to_string(w)
                        + (topDown ? " top-down" : " bottom-up"));
                if (HasFailure())
                    return;
            }
}

TEST_P(DirectDibBlit, StretchDIBitsMatchesTheGeneralPath)
{
    std::mt19937 rng(11);
    const bool surfaceTopDown = GetParam();
    // Destination size from the source size: one to one, integer
    // enlargements and reductions, and uneven ratios.
    struct Scale {
        int num, den;
    };
    const Scale scales[] = {{1, 1}, {2, 1}, {4, 1}, {1, 2}, {1, 4}, {3, 5}, {7, 3}};
    for (const Case& f : kFormats)
        for (int w = 1; w <= 67; w += 2)
            for (const Scale& sx : scales) {
                const Scale& sy = scales[rng() % std::size(scales)];
                const int h = 1 + static_cast<int>(rng() % 12);
                const bool topDown = rng() & 1;
                const Dib dib(rng, w, h, f.bpp, topDown, f.greyRamp);
                const int xSrc = static_cast<int>(rng() % (w + 1)) - (rng() % 4 == 0 ? 2 : 0);
                const int ySrc = static_cast<int>(rng() % h);
                const int srcW = 1 + static_cast<int>(rng() % w), srcH = 1 + static_cast<int>(rng() % h);
                const int dstW = std::max(1, srcW * sx.num / sx.den), dstH = std::max(1, srcH * sy.num / sy.den);
                if (dstW > 130 || dstH > 60)
                    continue;
                const int x = static_cast<int>(rng() % 30) - 5, y = static_cast<int>(rng() % 12) - 3;
                const bool clipped = rng() % 3 != 0;
                const RECT clip = randomClip(rng);

                Canvas direct(surfaceTopDown), general(surfaceTopDown);
                setClips(direct.dc, general.dc, clipped ? &clip : nullptr);
                for (HDC dc : {direct.dc, general.dc})
                    StretchDIBits(dc, x, y, dstW, dstH, xSrc, ySrc, srcW, srcH, dib.bits.data(), dib.info(),
                        DIB_RGB_COLORS, SRCCOPY);
                expectSame(direct, general,
                    "bpp " + std::to_string(f.bpp) + (f.greyRamp ? " grey" : "") + " width " + std::to_string(w)
                        + " scale " + std::to_string(sx.num) + "/" + std::to_string(sx.den) + " x "
                        + std::to_string(sy.num) + "/" + std::to_string(sy.den));
                if (HasFailure())
                    return;
            }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, DirectDibBlit, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? "TopDown" : "BottomUp"; });

// The direct path reads exactly the DIB's bytes: a 24-bit row that ends
// where readable memory ends (a guard page follows) is read to its last
// pixel and no further.
TEST(DirectDibBlitEdges, TwentyFourBitRowsEndingAtAGuardPage)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mem = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<uint8_t*>(mem) + page, page, PROT_NONE), 0);
    Canvas canvas(true);
    for (int w : {4, 8, 12, 20, 36, 64, 100}) { // rows without padding
        uint8_t* bits = static_cast<uint8_t*>(mem) + page - 3 * w;
        for (int i = 0; i < 3 * w; ++i)
            bits[i] = static_cast<uint8_t>(i * 7 + 1);
        BITMAPINFO bi {};
        bi.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, -1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        ASSERT_EQ(SetDIBitsToDevice(canvas.dc, 0, 0, w, 1, 0, 0, 0, 1, bits, &bi, DIB_RGB_COLORS), 1);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = bits + 3 * x;
            ASSERT_EQ(canvas.pixels[x], p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16)) << w << "," << x;
        }
        // Enlarged four times (the surface shows the first 160 columns).
        ASSERT_NE(StretchDIBits(canvas.dc, 0, 1, 4 * w, 2, 0, 0, w, 1, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 0);
        for (int x = 0; x < std::min(4 * w, kSurfaceW); ++x) {
            const uint8_t* p = bits + 3 * (x / 4);
            ASSERT_EQ(canvas.pixels[kSurfaceW * 2 + x], p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16))
                << w << "," << x;
        }
    }
    munmap(mem, 2 * page);
}

} // namespace
