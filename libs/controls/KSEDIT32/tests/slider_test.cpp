// The slider as a dialog's user and its parent see it: messages, the mouse
// (pressed, moved and released at pixels worked out from the layout rules
// below) and the notifications that reach the parent.
//
// Layout rules used for the expected pixels, for a horizontal slider W x H
// (a vertical one swaps the axes):
//   T = H, at most W / 4;  plain: k = T / 5, r = k (4k / 3 when k > 2),
//   track across k .. H - k, along k .. W - k;  with the sub-range:
//   k = 2T / 9, T -= 2k, r = k (2k / 3 when k > 4), track across 1.5k ..
//   H - 1.5k, handles 0 .. k and H - k .. H;  arrow buttons T wide, the
//   track then runs along T .. W - T.  P0 = track start + r, P1 = track end
//   - r, pixel(v) = P0 + int((v - min) / (max - min) * (P1 - P0) + 0.5).
#include "ksslider.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct SliderNote {
    int id;
    int code;
    HWND from;
};
std::vector<SliderNote> g_sliderNotes;

LRESULT CALLBACK sliderParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) {
        g_sliderNotes.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

constexpr int kSliderId = 301;

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = sliderParentProc;
        wc.lpszClassName = "SliderTestParent";
        RegisterClass(&wc);
        m_parent = CreateWindowEx(0, "SliderTestParent", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 600,
            nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        g_sliderNotes.clear();
    }
    void TearDown() override { DestroyWindow(m_parent); }

    HWND create(DWORD style, int width, int height)
    {
        HWND s = CreateWindowEx(0, KSSLIDER_CLASS, "", WS_CHILD | WS_VISIBLE | style, 5, 5, width, height, m_parent,
            vtHandleFromId<HMENU>(kSliderId), nullptr, nullptr);
        EXPECT_NE(s, nullptr);
        return s;
    }
    static double get(HWND s, UINT msg)
    {
        double v = -12345;
        EXPECT_EQ(SendMessage(s, msg, 0, reinterpret_cast<LPARAM>(&v)), 0);
        return v;
    }
    static void set(HWND s, UINT msg, double v) { EXPECT_EQ(SendMessage(s, msg, 0, reinterpret_cast<LPARAM>(&v)), 0); }
    static void down(HWND s, int x, int y) { SendMessage(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    static void move(HWND s, int x, int y) { SendMessage(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    static void up(HWND s, int x, int y) { SendMessage(s, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    static std::vector<int> codes()
    {
        std::vector<int> out;
        for (const SliderNote& n : g_sliderNotes)
            out.push_back(n.code);
        return out;
    }

    HWND m_parent = nullptr;
};

// Plain whole-number slider 218 x 20: T = 20, k = 4, r = 5, track 4 .. 214,
// P0 = 9, P1 = 209; for 0 .. 100 pixel(v) = 9 + 2v.
constexpr int kPlainW = 218, kPlainH = 20;

// With the sub-range, 220 x 27: T = 27, k = 6, T -> 15, r = 4, track across
// 9 .. 18, along 6 .. 214, P0 = 10, P1 = 210, pixel(v) = 10 + 2v, u = 2.
constexpr int kRangeW = 220, kRangeH = 27;

TEST_F(SliderTest, ClassIsGlobalWithFourExtraBytes)
{
    WNDCLASS wc {};
    ASSERT_TRUE(GetClassInfo(nullptr, KSSLIDER_CLASS, &wc));
    EXPECT_NE(wc.style & CS_GLOBALCLASS, 0u);
    EXPECT_NE(wc.style & CS_HREDRAW, 0u);
    EXPECT_NE(wc.style & CS_VREDRAW, 0u);
    EXPECT_EQ(wc.cbWndExtra, 4);
    HWND s = create(0, kPlainW, kPlainH);
    EXPECT_EQ(get(s, KSSM_GETMIN), 0.0);
    EXPECT_EQ(get(s, KSSM_GETMAX), 100.0);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 0.0);
    EXPECT_EQ(get(s, KSSM_GETRANGESTART), 0.0);
    EXPECT_EQ(get(s, KSSM_GETRANGEEND), 100.0);
    EXPECT_EQ(get(s, KSSM_GETLINESTEP), 1.0);
}

// Orientation: pressing the thumb at its start position and moving the
// pointer to the far end along the window's long side reaches the maximum;
// moving across it changes nothing.
TEST_F(SliderTest, OrientationFollowsTheShape)
{
    struct Case {
        int width, height;
        bool horizontal;
    };
    const Case cases[] = {{218, 20, true}, {20, 218, false}, {50, 50, true}, {49, 50, false}, {60, 12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        HWND s = create(0, c.width, c.height);
        const int length = c.horizontal ? c.width : c.height;
        const int across = c.horizontal ? c.height : c.width;
        const int t = std::max(1, std::min(across, length / 4));
        const int k = t / 5;
        const int r = k > 2 ? 4 * k / 3 : k;
        const int p0 = k + r;
        auto at = [&](int along, int acrossPos) {
            return c.horizontal ? MAKELPARAM(along, acrossPos) : MAKELPARAM(acrossPos, along);
        };
        SendMessage(s, WM_LBUTTONDOWN, MK_LBUTTON, at(p0, across / 2));
        SendMessage(s, WM_MOUSEMOVE, MK_LBUTTON, at(p0, across - 1));
        EXPECT_EQ(get(s, KSSM_GETVALUE), 0.0);
        SendMessage(s, WM_MOUSEMOVE, MK_LBUTTON, at(length - 1, across / 2));
        EXPECT_EQ(get(s, KSSM_GETVALUE), 100.0);
        SendMessage(s, WM_LBUTTONUP, 0, at(length - 1, across / 2));
        DestroyWindow(s);
    }
}

INT_PTR CALLBACK sliderDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

const VtDlgItem kSliderDialogItems[] = {
    {401, KSSLIDER_CLASS, "", WS_VISIBLE | WS_TABSTOP | KSSS_RANGE | KSSS_ARROWS, 0, 7, 7, 193, 22},
    {402, KSSLIDER_CLASS, "", WS_VISIBLE | WS_TABSTOP, 0, 7, 36, 193, 14},
    {403, KSSLIDER_CLASS, "", WS_VISIBLE | WS_TABSTOP | KSSS_RANGE | KSSS_ARROWS, 0, 210, 7, 22, 100},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 7, 90, 50, 14},
};
const VtDlgTemplate kSliderDialog = {nullptr, 0, "Sliders", WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 240, 114,
    kSliderDialogItems, 4, "MS Sans Serif", 8};

// The navigator's slider, 193 x 22 dialog units, lies horizontally; one
// taller than wide lies vertically.  Set VT_SLIDER_HOLD_MS to keep the
// dialog on the screen for a look at it.
TEST_F(SliderTest, DialogSlidersFromTemplate)
{
    HWND dialog = CreateDialogIndirectParam(nullptr, &kSliderDialog, nullptr, &sliderDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    HWND wide = GetDlgItem(dialog, 401);
    HWND tall = GetDlgItem(dialog, 403);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(tall, nullptr);
    for (HWND s : {wide, GetDlgItem(dialog, 402), tall}) {
        set(s, KSSM_SETMAX, 40);
        set(s, KSSM_SETRANGESTART, 10);
        set(s, KSSM_SETRANGEEND, 25);
        set(s, KSSM_SETVALUE, 18);
    }
    // With sub-range and arrow buttons: T = across, at most length / 4;
    // k = 2T / 9; T -= 2k; r = k (2k / 3 when k > 4); P0 = T + r, P1 =
    // length - T - r.  Dragging the thumb (at its pixel) to the far end of
    // the long side gives the maximum.
    for (HWND s : {wide, tall}) {
        RECT rc {};
        GetClientRect(s, &rc);
        const bool horizontal = s == wide;
        ASSERT_EQ(rc.right > rc.bottom, horizontal);
        const int length = horizontal ? rc.right : rc.bottom;
        const int across = horizontal ? rc.bottom : rc.right;
        int t = std::min(across, length / 4);
        const int k = 2 * t / 9;
        t -= 2 * k;
        const int r = k > 4 ? 2 * k / 3 : k;
        const int p0 = t + r, p1 = length - t - r;
        const int thumb = p0 + static_cast<int>(18.0 / 40.0 * (p1 - p0) + 0.5);
        auto at = [&](int along) { return horizontal ? MAKELPARAM(along, across / 2) : MAKELPARAM(across / 2, along); };
        SendMessage(s, WM_LBUTTONDOWN, MK_LBUTTON, at(thumb));
        EXPECT_EQ(GetCapture(), s);
        SendMessage(s, WM_MOUSEMOVE, MK_LBUTTON, at(length - t - 1));
        EXPECT_EQ(get(s, KSSM_GETVALUE), 40.0);
        SendMessage(s, WM_LBUTTONUP, 0, at(p0));
        EXPECT_EQ(get(s, KSSM_GETVALUE), 0.0);
    }

    if (const char* hold = std::getenv("VT_SLIDER_HOLD_MS")) {
        ShowWindow(m_parent, SW_HIDE);
        for (HWND s : {wide, GetDlgItem(dialog, 402), tall})
            set(s, KSSM_SETVALUE, 18);
        SetForegroundWindow(dialog);
        const DWORD until = GetTickCount() + static_cast<DWORD>(std::atoi(hold));
        while (GetTickCount() < until) {
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            Sleep(10);
        }
    }
    DestroyWindow(dialog);
}

TEST_F(SliderTest, WholeNumberPageStepIsATenthOfTheRange)
{
    struct Case {
        double minimum, maximum, page;
    };
    const Case cases[]
        = {{0, 100, 10}, {0, 1000, 100}, {5, 38, 3}, {0, 25, 2}, {0, 15, 2}, {0, 1, 2}, {-50, 50, 10}, {7, 7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + " .. " + std::to_string(c.maximum));
        HWND s = create(0, kPlainW, kPlainH);
        set(s, KSSM_SETMAX, c.maximum);
        set(s, KSSM_SETMIN, c.minimum);
        EXPECT_EQ(get(s, KSSM_GETPAGESTEP), c.page);
        DestroyWindow(s);
    }
    // A page step set by message lasts until the next layout of a
    // whole-number slider; a floating-point slider keeps it.
    HWND whole = create(0, kPlainW, kPlainH);
    set(whole, KSSM_SETPAGESTEP, 7);
    EXPECT_EQ(get(whole, KSSM_GETPAGESTEP), 7.0);
    SendMessage(whole, KSSM_SETSTYLE, 0, 0);
    EXPECT_EQ(get(whole, KSSM_GETPAGESTEP), 10.0);
    HWND real = create(KSSS_REAL, kPlainW, kPlainH);
    set(real, KSSM_SETPAGESTEP, 7.5);
    set(real, KSSM_SETMAX, 300);
    EXPECT_EQ(get(real, KSSM_GETPAGESTEP), 7.5);
}

TEST_F(SliderTest, NewLimitsMoveTheValueAndNotify)
{
    HWND s = create(KSSS_RANGE, kRangeW, kRangeH);
    set(s, KSSM_SETVALUE, 30);
    set(s, KSSM_SETRANGEEND, 40);
    EXPECT_TRUE(g_sliderNotes.empty()) << "setting the value sends nothing";
    set(s, KSSM_SETMIN, 50);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 50.0);
    EXPECT_EQ(get(s, KSSM_GETMAX), 100.0);
    EXPECT_EQ(get(s, KSSM_GETRANGESTART), 50.0);
    EXPECT_EQ(get(s, KSSM_GETRANGEEND), 50.0);
    ASSERT_EQ(g_sliderNotes.size(), 1u);
    EXPECT_EQ(g_sliderNotes[0].code, KSSN_CHANGED);
    EXPECT_EQ(g_sliderNotes[0].id, kSliderId);
    EXPECT_EQ(g_sliderNotes[0].from, s);

    set(s, KSSM_SETMIN, 40); // the value stays: nothing to tell
    EXPECT_EQ(g_sliderNotes.size(), 1u);
    set(s, KSSM_SETVALUE, 90);
    set(s, KSSM_SETMAX, 20); // lowers the value and the minimum
    EXPECT_EQ(get(s, KSSM_GETVALUE), 20.0);
    EXPECT_EQ(get(s, KSSM_GETMIN), 20.0);
    EXPECT_EQ(codes(), (std::vector<int> {KSSN_CHANGED, KSSN_CHANGED}));

    // Setting the value clamps it; range ends are stored as given.
    set(s, KSSM_SETMAX, 60);
    set(s, KSSM_SETVALUE, 75);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 60.0);
    set(s, KSSM_SETVALUE, -5);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 20.0);
    set(s, KSSM_SETRANGESTART, -1e300);
    set(s, KSSM_SETRANGEEND, 1e300);
    EXPECT_EQ(get(s, KSSM_GETRANGESTART), -1e300);
    EXPECT_EQ(get(s, KSSM_GETRANGEEND), 1e300);
    UpdateWindow(s);
    set(s, KSSM_SETVALUE, NAN);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 20.0) << "not a number is ignored";
    SendMessage(s, KSSM_SETMIN, 0, 0); // no address: ignored
    EXPECT_EQ(get(s, KSSM_GETMIN), 20.0);
}

TEST_F(SliderTest, ThumbDragNotifiesPressMovesAndRelease)
{
    HWND s = create(0, kPlainW, kPlainH);
    set(s, KSSM_SETVALUE, 50); // thumb at 109, spanning 104 .. 114
    down(s, 109, 10);
    EXPECT_EQ(GetCapture(), s);
    move(s, 129, 10); // 60
    move(s, 131, 10); // 61
    move(s, 132, 10); // 61.5 -> 61: no change, no notification
    EXPECT_EQ(get(s, KSSM_GETVALUE), 61.0);
    up(s, 150, 10); // 70.5 -> 70
    EXPECT_EQ(get(s, KSSM_GETVALUE), 70.0);
    EXPECT_EQ(codes(), (std::vector<int> {KSSN_THUMBPRESSED, KSSN_THUMBMOVED, KSSN_THUMBMOVED, KSSN_THUMBRELEASED}));
    EXPECT_EQ(GetCapture(), nullptr);

    // Past the ends of the travel: the limits.
    down(s, 149, 3);
    move(s, 500, 3);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 100.0);
    move(s, -40, 3);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 0.0);
    up(s, 8, 3);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 0.0);

    // A floating-point slider keeps the fraction.
    HWND real = create(KSSS_REAL, kPlainW, kPlainH);
    down(real, 9, 10);
    up(real, 110, 10);
    EXPECT_EQ(get(real, KSSM_GETVALUE), 50.5);
}

// Input as the system delivers it: once the thumb is pressed the slider
// holds the mouse, so a drag past its end (over the parent) still moves it.
TEST_F(SliderTest, DragBeyondTheWindowKeepsTheMouse)
{
    HWND s = create(0, kPlainW, kPlainH);
    set(s, KSSM_SETVALUE, 50);
    vtsys::harness::mouseDown(s, 109, 10);
    vtsys::harness::pumpPending();
    vtsys::harness::mouseMove(s, 400, 10, MK_LBUTTON);
    vtsys::harness::pumpPending();
    EXPECT_EQ(get(s, KSSM_GETVALUE), 100.0);
    vtsys::harness::mouseUp(s, 20, 60);
    vtsys::harness::pumpPending();
    EXPECT_EQ(get(s, KSSM_GETVALUE), 5.0); // (20 - 9) / 2 = 5.5
    EXPECT_EQ(codes(), (std::vector<int> {KSSN_THUMBPRESSED, KSSN_THUMBMOVED, KSSN_THUMBRELEASED}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SliderTest, CancelModeEndsTheDrag)
{
    HWND s = create(0, kPlainW, kPlainH);
    down(s, 9, 10);
    SendMessage(s, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    g_sliderNotes.clear();
    move(s, 109, 10);
    up(s, 109, 10);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 0.0);
    EXPECT_TRUE(g_sliderNotes.empty());
}

// Page clicks on 0 .. 100 with the thumb at 50 (pixels 104 .. 114) and the
// page step 10: the value moves on release, and only when the button comes
// up on the track on the side where it went down.
TEST_F(SliderTest, PageClickMovesOnlyWhenReleasedOnTheSameSide)
{
    struct Case {
        int downX, upX, upY;
        double value;
    };
    const Case cases[] = {
        {40, 40, 10, 40},   // before the thumb: down a page
        {40, 100, 10, 40},  // still before it
        {180, 180, 10, 60}, // after it: up a page
        {40, 40, 18, 50},   // below the track (track across 4 .. 16)
        {40, 40, -3, 50},   // outside the window
        {40, 150, 10, 50},  // on the other side
        {40, 109, 10, 50},  // on the thumb
        {180, 60, 10, 50},  // up a page asked, released before the thumb
        {2, 2, 10, 50},     // left of the track: no click at all
    };
    HWND s = create(0, kPlainW, kPlainH);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.downX) + " -> " + std::to_string(c.upX) + "," + std::to_string(c.upY));
        set(s, KSSM_SETVALUE, 50);
        g_sliderNotes.clear();
        down(s, c.downX, 10);
        up(s, c.upX, c.upY);
        EXPECT_EQ(get(s, KSSM_GETVALUE), c.value);
        EXPECT_EQ(codes(), c.value != 50 ? std::vector<int> {KSSN_CHANGED} : std::vector<int> {});
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // Near the end the step is clamped.
    set(s, KSSM_SETVALUE, 8); // thumb at 25, 20 .. 30
    g_sliderNotes.clear();
    down(s, 12, 10);
    up(s, 12, 10);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 0.0);
    EXPECT_EQ(codes(), std::vector<int> {KSSN_CHANGED});
}

// Arrow buttons on a plain 200 x 20 slider (and its vertical twin 20 x
// 200): T = 20, buttons 0 .. 20 and 180 .. 200 along the axis, across the
// full thickness.  The lower value is at the left or at the top.
TEST_F(SliderTest, ArrowButtonsStepByTheLineStep)
{
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        auto at = [vertical](int along) { return vertical ? MAKELPARAM(10, along) : MAKELPARAM(along, 10); };
        auto press = [&](HWND w, int along) { SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, at(along)); };
        auto drag = [&](HWND w, int along) { SendMessage(w, WM_MOUSEMOVE, MK_LBUTTON, at(along)); };
        auto release = [&](HWND w, int along) { SendMessage(w, WM_LBUTTONUP, 0, at(along)); };
        HWND s = vertical ? create(KSSS_ARROWS, 20, 200) : create(KSSS_ARROWS, 200, 20);
        set(s, KSSM_SETLINESTEP, 5);
        struct Case {
            int downAt, upAt;
            double value;
        };
        const Case cases[] = {
            {10, 10, 45},   // lower button
            {190, 190, 55}, // upper button
            {10, 100, 50},  // released off the button
            {10, 190, 50},  // released over the other button
            {19, 0, 45},    // both ends of the lower button
            {180, 199, 55},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.downAt) + " -> " + std::to_string(c.upAt));
            set(s, KSSM_SETVALUE, 50);
            g_sliderNotes.clear();
            press(s, c.downAt);
            release(s, c.upAt);
            EXPECT_EQ(get(s, KSSM_GETVALUE), c.value);
            EXPECT_EQ(codes(), c.value != 50 ? std::vector<int> {KSSN_CHANGED} : std::vector<int> {});
        }
        // Leaving the button and coming back counts; the step is clamped at
        // the maximum, and a step that moves nothing is not told.
        set(s, KSSM_SETVALUE, 98);
        g_sliderNotes.clear();
        press(s, 190);
        drag(s, 100);
        drag(s, 191);
        release(s, 191);
        EXPECT_EQ(get(s, KSSM_GETVALUE), 100.0);
        press(s, 190);
        release(s, 190);
        EXPECT_EQ(codes(), std::vector<int> {KSSN_CHANGED});
        // Without the style the same place is track: a page down.
        HWND plain = vertical ? create(0, 20, 200) : create(0, 200, 20);
        set(plain, KSSM_SETVALUE, 50);
        press(plain, 10);
        release(plain, 10);
        EXPECT_EQ(get(plain, KSSM_GETVALUE), 40.0);
        DestroyWindow(s);
        DestroyWindow(plain);
    }
}

// Range 20 .. 60 on the 220 x 27 slider: pixel(20) = 50, so the start
// handle spans 42 .. 48 (above 0 .. 6, below 21 .. 27); pixel(60) = 130 and
// the end handle spans 132 .. 138.
TEST_F(SliderTest, RangeHandlesStopAtEachOther)
{
    HWND s = create(KSSS_RANGE, kRangeW, kRangeH);
    set(s, KSSM_SETRANGESTART, 20);
    set(s, KSSM_SETRANGEEND, 60);
    down(s, 45, 3); // pointer at 17.5 -> 17
    EXPECT_EQ(get(s, KSSM_GETRANGESTART), 17.0);
    move(s, 100, 3); // 45
    EXPECT_EQ(get(s, KSSM_GETRANGESTART), 45.0);
    move(s, 200, 3); // 95, held at the range end
    EXPECT_EQ(get(s, KSSM_GETRANGESTART), 60.0);
    move(s, 215, 3); // still at the range end: nothing new
    up(s, 215, 3);
    EXPECT_EQ(get(s, KSSM_GETRANGESTART), 60.0);
    EXPECT_EQ(get(s, KSSM_GETRANGEEND), 60.0);
    EXPECT_EQ(codes(), (std::vector<int> {KSSN_STARTPRESSED, KSSN_STARTMOVED, KSSN_STARTMOVED, KSSN_STARTRELEASED}));
    EXPECT_EQ(get(s, KSSM_GETVALUE), 0.0) << "the value is not touched";

    // The end handle, from its lower part, past the start and the maximum.
    set(s, KSSM_SETRANGESTART, 20);
    g_sliderNotes.clear();
    down(s, 135, 24); // 62.5 -> 62
    EXPECT_EQ(get(s, KSSM_GETRANGEEND), 62.0);
    move(s, 20, 24);
    EXPECT_EQ(get(s, KSSM_GETRANGEEND), 20.0);
    move(s, 300, 24);
    EXPECT_EQ(get(s, KSSM_GETRANGEEND), 100.0);
    up(s, 160, 24);
    EXPECT_EQ(get(s, KSSM_GETRANGEEND), 75.0);
    EXPECT_EQ(codes(), (std::vector<int> {KSSN_ENDPRESSED, KSSN_ENDMOVED, KSSN_ENDMOVED, KSSN_ENDRELEASED}));

    // The start handle from below, past the minimum.
    g_sliderNotes.clear();
    down(s, 45, 24);
    move(s, 0, 24);
    up(s, 0, 24);
    EXPECT_EQ(get(s, KSSM_GETRANGESTART), 0.0);
    EXPECT_EQ(codes().front(), KSSN_STARTPRESSED);
    EXPECT_EQ(codes().back(), KSSN_STARTRELEASED);

    // Without the style there are no handles: the same place is empty.
    SendMessage(s, KSSM_SETSTYLE, 0, 0);
    g_sliderNotes.clear();
    down(s, 45, 1);
    up(s, 45, 1);
    EXPECT_TRUE(g_sliderNotes.empty());
}

// A slider whose minimum equals its maximum: every position is the one
// value, the thumb sits at the start of the travel, nothing divides by zero.
TEST_F(SliderTest, regression_single_valued_range_does_not_divide_by_zero)
{
    struct Case {
        DWORD style;
        int width, height;
    };
    const Case cases[] = {{0, kPlainW, kPlainH}, {KSSS_RANGE, kRangeW, kRangeH}, {KSSS_REAL, kPlainW, kPlainH},
        {KSSS_RANGE | KSSS_ARROWS, kRangeW, kRangeH}, {KSSS_RANGE, kRangeH, kRangeW}, {0, 3, 2}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
        HWND s = create(c.style, c.width, c.height);
        set(s, KSSM_SETMIN, 5);
        set(s, KSSM_SETMAX, 5);
        set(s, KSSM_SETRANGESTART, 5);
        set(s, KSSM_SETRANGEEND, 5);
        SendMessage(s, KSSM_SETSTYLE, 0, c.style); // lay out with the single value
        UpdateWindow(s);
        g_sliderNotes.clear();
        for (int p = -3; p < std::max(c.width, c.height) + 3; p += 7) {
            down(s, p, 3);
            move(s, p + 50, 3);
            up(s, p + 100, c.height / 2);
            down(s, 3, p);
            move(s, 3, p + 50);
            up(s, c.width / 2, p + 100);
        }
        for (UINT msg : {KSSM_GETVALUE, KSSM_GETRANGESTART, KSSM_GETRANGEEND, KSSM_GETPAGESTEP})
            EXPECT_TRUE(std::isfinite(get(s, msg)));
        EXPECT_EQ(get(s, KSSM_GETVALUE), 5.0);
        EXPECT_EQ(get(s, KSSM_GETRANGESTART), 5.0);
        EXPECT_EQ(get(s, KSSM_GETRANGEEND), 5.0);
        for (const SliderNote& n : g_sliderNotes)
            EXPECT_NE(n.code, KSSN_CHANGED) << "nothing moved";
        DestroyWindow(s);
    }
    // The thumb at the start: on the plain slider it spans 4 .. 14 and the
    // track beyond it shows the window colour.
    HWND s = create(0, kPlainW, kPlainH);
    set(s, KSSM_SETMIN, 100);
    UpdateWindow(m_parent);
    UpdateWindow(s);
    EXPECT_EQ(vtsys::harness::readPixel(s, 9, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(vtsys::harness::readPixel(s, 60, 10), GetSysColor(COLOR_WINDOW));
    g_sliderNotes.clear();
    down(s, 9, 10);
    EXPECT_EQ(codes(), std::vector<int> {KSSN_THUMBPRESSED});
    up(s, 9, 10);
}

// Limits so far apart that their difference overflows still give values
// inside them at every pointer position.
TEST_F(SliderTest, regression_huge_range_gives_finite_values)
{
    HWND s = create(KSSS_RANGE | KSSS_ARROWS, kRangeW, kRangeH);
    set(s, KSSM_SETMAX, 1e308);
    set(s, KSSM_SETMIN, -1e308);
    set(s, KSSM_SETRANGESTART, -1e308);
    set(s, KSSM_SETRANGEEND, 1e308);
    UpdateWindow(s);
    for (int x = -5; x < kRangeW + 5; x += 3) {
        down(s, x, 13);
        move(s, x + 1, 13);
        up(s, x + 1, 13);
        down(s, x, 2);
        up(s, x, 2);
        for (UINT msg : {KSSM_GETVALUE, KSSM_GETRANGESTART, KSSM_GETRANGEEND}) {
            const double v = get(s, msg);
            EXPECT_TRUE(std::isfinite(v)) << x;
            EXPECT_TRUE(v >= -1e308 && v <= 1e308) << x;
        }
    }
    // Zero lies in the travel's middle (P0 = 15 + 4, P1 = 220 - 19: 110):
    // the thumb is there and gives zero back.
    set(s, KSSM_SETVALUE, 0);
    g_sliderNotes.clear();
    down(s, 110, 13);
    up(s, 110, 13);
    EXPECT_EQ(get(s, KSSM_GETVALUE), 0.0);
    EXPECT_EQ(codes(), (std::vector<int> {KSSN_THUMBPRESSED, KSSN_THUMBRELEASED}));
    EXPECT_EQ(get(s, KSSM_GETPAGESTEP), 2e307);
}

// What the screen shows: thumb in the button face, track in the window
// colour, band in the highlight colour.  Range 20 .. 60 on the 220 x 27
// slider, value 80: band pixels 48 .. 132, thumb 166 .. 174 (across 6 .. 21).
TEST_F(SliderTest, PaintShowsTrackBandAndThumb)
{
    HWND s = create(KSSS_RANGE, kRangeW, kRangeH);
    set(s, KSSM_SETRANGESTART, 20);
    set(s, KSSM_SETRANGEEND, 60);
    set(s, KSSM_SETVALUE, 80);
    UpdateWindow(m_parent);
    UpdateWindow(s);
    struct Case {
        int x, y, colour;
    };
    const Case cases[] = {
        {30, 13, COLOR_WINDOW},    // track before the band
        {90, 13, COLOR_HIGHLIGHT}, // band
        {140, 13, COLOR_WINDOW},   // track after the band
        {170, 13, COLOR_BTNFACE},  // thumb
        {170, 7, COLOR_BTNFACE},   // thumb, outside the track
        {90, 3, COLOR_BTNFACE},    // background above the band
        {47, 1, COLOR_BTNSHADOW},  // start handle wedge, near its upright edge
        {133, 1, COLOR_BTNSHADOW}, // end handle wedge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(vtsys::harness::readPixel(s, c.x, c.y), GetSysColor(c.colour));
    }
}

} // namespace
