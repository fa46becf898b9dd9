// The tool bar of a tool's window in a window of the test's own: its
// layout in rows, the states its owner sets, the clicks it passes on and
// the pictures it draws.
#include "kspfx/buttonbar.h"

#include <vtsys/harness.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<WPARAM, LPARAM>> g_commands;

LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_commands.emplace_back(wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

// Two pictures of 4 x 3 pixels: a red one and one of red and blue.
const char* const kRows[] = {
    "rrrr", "r..r", "rrrr", //
    "bbbb", "b..r", "bbbb", //
};
COLORREF colour(char c, bool enabled)
{
    if (!enabled)
        return RGB(128, 128, 128);
    return c == 'r' ? RGB(255, 0, 0) : RGB(0, 0, 255);
}

// Three buttons, a separator, two more.
const pfx::BarButton kButtons[] = {
    {101, 0, "first"},
    {102, 1, "second"},
    {103, -1, "third"},
    {0, -1, nullptr},
    {201, 1, "fourth"},
    {202, 0, "fifth"},
};

class BarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = ownerProc;
        wc.lpszClassName = "KitBarOwner";
        RegisterClass(&wc);
        owner = CreateWindow(
            "KitBarOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        ShowWindow(owner, SW_SHOW);
        pfx::BarGlyphs glyphs;
        glyphs.width = 4;
        glyphs.height = 3;
        glyphs.rows = kRows;
        glyphs.count = 2;
        glyphs.colour = colour;
        ASSERT_TRUE(bar.Create(owner, 77, 10, 5, kButtons, 6, glyphs));
        g_commands.clear();
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        UnregisterClass("KitBarOwner", nullptr);
    }
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return SendMessage(bar.hwnd(), message, wParam, lParam);
    }
    RECT rectOf(UINT command) const
    {
        RECT r {};
        send(pfx::kTbGetItemRect, static_cast<WPARAM>(send(pfx::kTbCommandToIndex, command)),
            reinterpret_cast<LPARAM>(&r));
        return r;
    }
    void clickOn(UINT command) const
    {
        const RECT r = rectOf(command);
        vtsys::harness::click(bar.hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        vtsys::harness::pumpPending();
    }
    COLORREF pixel(int x, int y) const
    {
        RedrawWindow(bar.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        vtsys::harness::pumpPending();
        return vtsys::harness::readPixel(bar.hwnd(), x, y);
    }

    HWND owner = nullptr;
    pfx::ButtonBar bar;
};

// Rows of equal length, a separator ending its row early; the bar is as
// large as its buttons, and the outer rectangle comes back.
TEST_F(BarTest, RowsAsAskedWithTheSeparatorEndingARow)
{
    struct Case {
        int asked, rows, width;
        POINT fourth; // the column and row of button 201
    };
    const Case cases[] = {
        {1, 2, 3, {0, 1}},
        {2, 2, 3, {0, 1}},
        {3, 3, 2, {0, 2}},
        {5, 5, 1, {0, 3}},
        {0, 2, 3, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        RECT outer {};
        send(pfx::kTbSetRows, MAKEWPARAM(c.asked, TRUE), reinterpret_cast<LPARAM>(&outer));
        EXPECT_EQ(send(pfx::kTbGetRows), c.rows);
        EXPECT_EQ(outer.right - outer.left, c.width * pfx::ButtonBar::kButtonWidth);
        EXPECT_EQ(outer.bottom - outer.top, c.rows * pfx::ButtonBar::kButtonHeight);
        const RECT r = rectOf(201);
        EXPECT_EQ(r.left, c.fourth.x * pfx::ButtonBar::kButtonWidth);
        EXPECT_EQ(r.top, c.fourth.y * pfx::ButtonBar::kButtonHeight);
    }
}

// States belong to the buttons the bar has; the separator is none.
TEST_F(BarTest, StatesOfItsButtonsOnly)
{
    EXPECT_EQ(send(pfx::kTbButtonCount), 6);
    EXPECT_EQ(send(pfx::kTbCommandToIndex, 201), 4);
    EXPECT_EQ(send(pfx::kTbCommandToIndex, 0), -1);
    EXPECT_EQ(send(pfx::kTbCommandToIndex, 999), -1);
    EXPECT_EQ(send(pfx::kTbIsButtonChecked, 102), FALSE);
    EXPECT_EQ(send(pfx::kTbIsButtonEnabled, 102), TRUE);
    EXPECT_EQ(send(pfx::kTbCheckButton, 102, MAKELONG(1, 0)), TRUE);
    EXPECT_EQ(send(pfx::kTbIsButtonChecked, 102), TRUE);
    EXPECT_EQ(send(pfx::kTbEnableButton, 102, MAKELONG(0, 0)), TRUE);
    EXPECT_EQ(send(pfx::kTbIsButtonEnabled, 102), FALSE);
    EXPECT_EQ(send(pfx::kTbCheckButton, 999, MAKELONG(1, 0)), FALSE);
    EXPECT_EQ(send(pfx::kTbIsButtonChecked, 999), -1);
    EXPECT_EQ(send(pfx::kTbIsButtonEnabled, 0), -1);
    char tip[128] = {};
    EXPECT_EQ(send(pfx::kTbGetButtonText, 201, reinterpret_cast<LPARAM>(tip)), 6);
    EXPECT_STREQ(tip, "fourth");
    EXPECT_EQ(send(pfx::kTbGetButtonText, 999, reinterpret_cast<LPARAM>(tip)), -1);
}

// A click tells the owner the command while the button is enabled; a
// press on one button released on another tells nothing; the bar never
// checks a button itself.
TEST_F(BarTest, AClickTellsTheOwnerWhileTheButtonIsEnabled)
{
    clickOn(102);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].first, MAKEWPARAM(102, BN_CLICKED));
    EXPECT_EQ(reinterpret_cast<HWND>(g_commands[0].second), bar.hwnd());
    EXPECT_EQ(send(pfx::kTbIsButtonChecked, 102), FALSE);
    send(pfx::kTbEnableButton, 102, MAKELONG(0, 0));
    clickOn(102);
    EXPECT_EQ(g_commands.size(), 1u);
    const RECT a = rectOf(101), b = rectOf(202);
    vtsys::harness::mouseDown(bar.hwnd(), a.left + 3, a.top + 3);
    vtsys::harness::mouseUp(bar.hwnd(), b.left + 3, b.top + 3);
    vtsys::harness::pumpPending();
    EXPECT_EQ(g_commands.size(), 1u);
}

// Each picture is drawn centred on its button in its colours, grey while
// the button is disabled and a pixel down and right while it is checked.
TEST_F(BarTest, PicturesAreDrawnCentredGreyWhenDisabledAndShiftedWhenChecked)
{
    const RECT r = rectOf(102);
    const int x0 = r.left + (pfx::ButtonBar::kButtonWidth - 4) / 2;
    const int y0 = r.top + (pfx::ButtonBar::kButtonHeight - 3) / 2;
    EXPECT_EQ(pixel(x0, y0), RGB(0, 0, 255));
    EXPECT_EQ(pixel(x0 + 3, y0 + 1), RGB(255, 0, 0));
    EXPECT_NE(pixel(x0 + 1, y0 + 1), RGB(0, 0, 255)) << "the face shows through";
    send(pfx::kTbEnableButton, 102, MAKELONG(0, 0));
    EXPECT_EQ(pixel(x0, y0), RGB(128, 128, 128));
    send(pfx::kTbEnableButton, 102, MAKELONG(1, 0));
    send(pfx::kTbCheckButton, 102, MAKELONG(1, 0));
    EXPECT_EQ(pixel(x0 + 1, y0 + 1), RGB(0, 0, 255));
    EXPECT_EQ(pixel(x0 + 4, y0 + 2), RGB(255, 0, 0));
}

} // namespace
