// ScrollWindow moves the pixels of a window's surface in place.  Each case
// fills the surface with noise, scrolls, and compares the stored pixels and
// the update rectangle with a plain reference that reads every pixel from
// a copy taken before the scroll.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 37; // odd sizes, so no row is a whole number of words
constexpr int kH = 29;

struct ScrollCase {
    const char* name;
    int dx, dy;
    std::optional<RECT> rect;
    std::optional<RECT> clip;
};

bool inRect(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT intersect(const RECT& a, const RECT& b)
{
    return RECT {
        std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The surface's stored bytes, row by row without the padding.
struct Snapshot {
    int width = 0, height = 0, bytesPerPixel = 0;
    std::vector<uint8_t> bytes;

    uint8_t* at(int x, int y) { return bytes.data() + (static_cast<size_t>(y) * width + x) * bytesPerPixel; }
    const uint8_t* at(int x, int y) const
    {
        return bytes.data() + (static_cast<size_t>(y) * width + x) * bytesPerPixel;
    }
};

Snapshot takeSnapshot(HWND hwnd)
{
    Snapshot s;
    int stride = 0, bpp = 0;
    const auto* bits = static_cast<const uint8_t*>(vtsysWindowSurface(hwnd, &s.width, &s.height, &stride, &bpp));
    if (!bits)
        return s;
    s.bytesPerPixel = bpp / 8;
    const size_t rowBytes = static_cast<size_t>(s.width) * s.bytesPerPixel;
    s.bytes.resize(rowBytes * s.height);
    for (int y = 0; y < s.height; ++y)
        std::memcpy(s.bytes.data() + rowBytes * y, bits + static_cast<size_t>(stride) * y, rowBytes);
    return s;
}

// What the scroll must leave: a pixel inside the clip (within the scrolled
// rectangle) whose source lies in the scrolled rectangle and on the surface
// takes the source's value; every other pixel keeps its own.
Snapshot referenceScroll(const Snapshot& before, const ScrollCase& c)
{
    const RECT area = c.rect.value_or(RECT {0, 0, before.width, before.height});
    const RECT limit = c.clip ? intersect(area, *c.clip) : area;
    Snapshot after = before;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            const int sx = x - c.dx, sy = y - c.dy;
            if (inRect(limit, x, y) && inRect(area, sx, sy) && sx >= 0 && sy >= 0 && sx < before.width
                && sy < before.height)
                std::memcpy(after.at(x, y), before.at(sx, sy), before.bytesPerPixel);
        }
    return after;
}

// The update rectangle the scroll must leave: the bounds of the client
// pixels inside the clip that no moved pixel covers.  Empty when none.
RECT referenceUpdate(const ScrollCase& c)
{
    const RECT area = c.rect.value_or(RECT {0, 0, kW, kH});
    const RECT limit = c.clip ? intersect(area, *c.clip) : area;
    const RECT moved {area.left + c.dx, area.top + c.dy, area.right + c.dx, area.bottom + c.dy};
    RECT bounds {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (inRect(limit, x, y) && !inRect(moved, x, y)) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
    return bounds.left == INT_MAX ? RECT {} : bounds;
}

const ScrollCase kCases[] = {
    {"whole client right", 3, 0, std::nullopt, std::nullopt},
    {"whole client left", -3, 0, std::nullopt, std::nullopt},
    {"whole client down", 0, 2, std::nullopt, std::nullopt},
    {"whole client up", 0, -2, std::nullopt, std::nullopt},
    {"whole client down and left", -5, 4, std::nullopt, std::nullopt},
    {"whole client up and right", 5, -4, std::nullopt, std::nullopt},
    {"one pixel down", 0, 1, std::nullopt, std::nullopt},
    {"one pixel right", 1, 0, std::nullopt, std::nullopt},
    {"rect clipped to itself, down right", 4, 3, RECT {4, 3, 30, 25}, RECT {4, 3, 30, 25}},
    {"rect clipped to itself, up left", -4, -3, RECT {4, 3, 30, 25}, RECT {4, 3, 30, 25}},
    {"rect without clip", 2, -6, RECT {4, 3, 30, 25}, std::nullopt},
    {"clip smaller than rect, down", 0, 5, RECT {4, 3, 30, 25}, RECT {8, 6, 20, 18}},
    {"clip smaller than rect, left", -6, 0, RECT {4, 3, 30, 25}, RECT {8, 6, 20, 18}},
    {"clip crossing the rect's edge", 3, 3, RECT {4, 3, 30, 25}, RECT {0, 0, kW, 12}},
    {"scroll wider than the rect", 40, 0, RECT {4, 3, 30, 25}, RECT {4, 3, 30, 25}},
    {"scroll taller than the rect", 0, -30, RECT {4, 3, 30, 25}, std::nullopt},
    {"scroll wider than the client", -kW - 1, 1, std::nullopt, std::nullopt},
    {"rect beyond the surface", 3, 2, RECT {-5, -5, 50, 40}, std::nullopt},
    {"rect beyond the surface, up left", -3, -2, RECT {-5, -5, 50, 40}, RECT {-5, -5, 50, 40}},
    {"one-pixel rect", 1, 1, RECT {10, 10, 11, 11}, std::nullopt},
    {"one-column rect moved down", 0, 1, RECT {10, 0, 11, kH}, std::nullopt},
    {"no move", 0, 0, RECT {4, 3, 30, 25}, std::nullopt},
};

class ScrollWindowDepth : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        vtsys::harness::setScreenBitDepth(GetParam());
        vtsys::test::registerTestClass("GdiScrollTest", DefWindowProc);
        m_hwnd = CreateWindowEx(0, "GdiScrollTest", "t", WS_POPUP, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        RECT client {};
        GetClientRect(m_hwnd, &client);
        ASSERT_EQ(client.right, kW);
        ASSERT_EQ(client.bottom, kH);
    }
    void TearDown() override
    {
        DestroyWindow(m_hwnd);
        vtsys::harness::setScreenBitDepth(32);
    }

    // Noise over the whole client area, drawn through a DIB so that every
    // depth stores its own nearest values; nothing is left to repaint.
    void fillWithNoise(unsigned seed)
    {
        std::mt19937 rng(seed);
        std::vector<uint32_t> pixels(static_cast<size_t>(kW) * kH);
        for (uint32_t& p : pixels)
            p = rng() & 0xFFFFFFu;
        BITMAPINFO bi {};
        bi.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), kW, -kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        HDC dc = GetDC(m_hwnd);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, kW, kH, 0, 0, 0, kH, pixels.data(), &bi, DIB_RGB_COLORS), kH);
        ReleaseDC(m_hwnd, dc);
        ValidateRect(m_hwnd, nullptr);
    }

    HWND m_hwnd = nullptr;
};

TEST_P(ScrollWindowDepth, MovesPixelsAndInvalidatesWhatIsUncovered)
{
    unsigned seed = 1;
    for (const ScrollCase& c : kCases) {
        SCOPED_TRACE(c.name);
        fillWithNoise(seed++);
        const Snapshot before = takeSnapshot(m_hwnd);
        ASSERT_EQ(before.width, kW);
        ASSERT_EQ(before.height, kH);
        ASSERT_TRUE(before.bytesPerPixel == 1 || before.bytesPerPixel == 4);

        const RECT* rect = c.rect ? &*c.rect : nullptr;
        const RECT* clip = c.clip ? &*c.clip : nullptr;
        ASSERT_TRUE(ScrollWindow(m_hwnd, c.dx, c.dy, rect, clip));

        const Snapshot expected = referenceScroll(before, c);
        const Snapshot actual = takeSnapshot(m_hwnd);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (std::memcmp(actual.at(x, y), expected.at(x, y), before.bytesPerPixel) != 0 && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
        EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;

        const RECT want = referenceUpdate(c);
        RECT got {};
        const bool pending = GetUpdateRect(m_hwnd, &got, FALSE);
        EXPECT_EQ(pending, !IsRectEmpty(&want));
        if (pending && !IsRectEmpty(&want)) {
            EXPECT_EQ(got.left, want.left);
            EXPECT_EQ(got.top, want.top);
            EXPECT_EQ(got.right, want.right);
            EXPECT_EQ(got.bottom, want.bottom);
        }
    }
}

// Screen depths: palette screens store 8-bit indices, the others 32 bits
// (16 colours and 16/24 bits still keep whole 32-bit pixels).
INSTANTIATE_TEST_SUITE_P(AllScreens, ScrollWindowDepth, ::testing::Values(4, 8, 16, 24, 32),
    [](const ::testing::TestParamInfo<int>& info) { return "Bits" + std::to_string(info.param); });

TEST(ScrollWindowArgs, RefusesAWindowThatIsGone)
{
    EXPECT_FALSE(ScrollWindow(nullptr, 1, 1, nullptr, nullptr));
    EXPECT_FALSE(ScrollWindow(vtHandleFromId<HWND>(0x7ffffff0u), 1, 1, nullptr, nullptr));
}

// A bar of positions 0..7 at 3, paged by 2, its thumb dragged to 6: each
// code's place, kept on the bar; the ends only for a caller that takes
// them; the other codes (SB_ENDSCROLL, unknown ones) move nothing.
TEST(ScrollTarget, EveryCodeOfABarFrom0To7)
{
    struct Case {
        int code, pos, thumb;
        BOOL ends;
        BOOL moves;
        int expected;
    };
    const Case cases[] = {
        {SB_LINEUP, 3, 6, TRUE, TRUE, 2},
        {SB_LINEDOWN, 3, 6, TRUE, TRUE, 4},
        {SB_PAGEUP, 3, 6, TRUE, TRUE, 1},
        {SB_PAGEDOWN, 3, 6, TRUE, TRUE, 5},
        {SB_THUMBTRACK, 3, 6, TRUE, TRUE, 6},
        {SB_THUMBPOSITION, 3, 6, TRUE, TRUE, 6},
        {SB_TOP, 3, 6, TRUE, TRUE, 0},
        {SB_BOTTOM, 3, 6, TRUE, TRUE, 7},
        {SB_TOP, 3, 6, FALSE, FALSE, -1},
        {SB_BOTTOM, 3, 6, FALSE, FALSE, -1},
        {SB_ENDSCROLL, 3, 6, TRUE, FALSE, -1},
        {42, 3, 6, TRUE, FALSE, -1},
        {SB_LINEUP, 0, 6, TRUE, TRUE, 0},
        {SB_PAGEDOWN, 7, 6, TRUE, TRUE, 7},
        {SB_PAGEUP, 1, 6, FALSE, TRUE, 0},
        {SB_THUMBTRACK, 3, -4, TRUE, TRUE, 0},
        {SB_THUMBTRACK, 3, 300, TRUE, TRUE, 7},
    };
    for (const Case& c : cases) {
        int out = -1;
        EXPECT_EQ(vtsysScrollTarget(c.code, c.pos, 2, c.thumb, 0, 7, c.ends, &out), c.moves)
            << "code " << c.code << " from " << c.pos;
        EXPECT_EQ(out, c.expected) << "code " << c.code << " from " << c.pos;
    }
}

} // namespace
