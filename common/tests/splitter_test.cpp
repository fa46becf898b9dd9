// The splitter bar between two stacked panes: placing, dragging with the
// mouse as the system delivers it, the limits of a drag, and its paint.
#include "vtutil/splitter.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace splitter_test {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 400;
constexpr int kUpperBottom = 200;

struct ParentState {
    int moved = 0; // kSplitterMoved messages received
};

LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == vtutil::kSplitterMoved) {
        if (auto* s = reinterpret_cast<ParentState*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)))
            ++s->moved;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerTestClasses()
{
    WNDCLASS wc {};
    if (GetClassInfo(nullptr, "SplitTestParent", &wc))
        return;
    wc.lpfnWndProc = parentProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "SplitTestParent";
    RegisterClass(&wc);
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "SplitTestPane";
    RegisterClass(&wc);
}

RECT childRect(HWND child)
{
    RECT r {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != 0;
}

int heightOf(HWND w)
{
    const RECT r = childRect(w);
    return r.bottom - r.top;
}

// A parent window (client 300 x 400, with a frame and caption) holding an
// upper pane 0-200 and a lower pane 200-400, the bar attached between them.
class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestClasses();
        m_frame = GetSystemMetrics(SM_CXFRAME);
        m_border = GetSystemMetrics(SM_CXBORDER);
        m_barHeight = 2 * (m_frame / 2);
        RECT outer {0, 0, kWidth, kHeight};
        AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
        m_parent = CreateWindowEx(0, "SplitTestParent", "Panes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80,
            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        SetWindowLongPtr(m_parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_state));
        RECT client {};
        GetClientRect(m_parent, &client);
        ASSERT_EQ(client.bottom - client.top, kHeight);
        m_upper = makePane(0, kUpperBottom);
        m_lower = makePane(kUpperBottom, kHeight);
        ASSERT_TRUE(m_bar.Create(WS_CHILD | WS_VISIBLE, RECT {0, 0, 10, 10}, m_parent, 999));
    }
    void TearDown() override
    {
        if (IsWindow(m_parent))
            DestroyWindow(m_parent);
        vtsys::harness::pumpPending();
    }

    HWND makePane(int top, int bottom)
    {
        return CreateWindowEx(0, "SplitTestPane", "", WS_CHILD | WS_VISIBLE, 0, top, kWidth, bottom - top, m_parent,
            nullptr, nullptr, nullptr);
    }
    void attach(int minTop, int minBottom)
    {
        m_bar.SetMinimumDistances(minTop, minBottom);
        m_bar.Attach(m_upper, m_lower);
    }
    // Every window painted, so that their surfaces show what is on screen.
    void paintAll()
    {
        RedrawWindow(m_parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        UpdateWindow(m_upper);
        UpdateWindow(m_lower);
        UpdateWindow(m_bar.Window());
    }
    void press(int x, int y)
    {
        vtsys::harness::mouseDown(m_bar.Window(), x, y);
        vtsys::harness::pumpPending();
    }
    void moveTo(int x, int y)
    {
        vtsys::harness::mouseMove(m_bar.Window(), x, y);
        vtsys::harness::pumpPending();
    }
    void release(int x, int y)
    {
        vtsys::harness::mouseUp(m_bar.Window(), x, y);
        vtsys::harness::pumpPending();
    }
    // Press at (x, y) of the bar, move by dy in two steps and release.
    void drag(int x, int y, int dy)
    {
        press(x, y);
        moveTo(x, y + dy / 2);
        moveTo(x, y + dy);
        release(x, y + dy);
    }

    int m_frame = 0, m_border = 0, m_barHeight = 0;
    HWND m_parent = nullptr, m_upper = nullptr, m_lower = nullptr;
    ParentState m_state;
    vtutil::SplitterBar m_bar;
};

TEST_F(SplitterTest, BarIsMadeOfItsOwnClassWithoutTitle)
{
    char name[64] = {};
    GetClassName(m_bar.Window(), name, sizeof name);
    EXPECT_STREQ(name, "CSplitterBar");
    EXPECT_EQ(GetWindowTextLength(m_bar.Window()), 0);
    EXPECT_EQ(GetDlgCtrlID(m_bar.Window()), 999);

    // A second bar uses the same class; a bar without a parent is refused.
    vtutil::SplitterBar second;
    EXPECT_TRUE(second.Create(WS_CHILD, RECT {0, 0, 5, 5}, m_parent, 1000));
    EXPECT_FALSE(second.Create(WS_CHILD, RECT {0, 0, 5, 5}, m_parent, 1001)) << "one window per bar";
    vtutil::SplitterBar orphan;
    EXPECT_FALSE(orphan.Create(WS_CHILD, RECT {0, 0, 5, 5}, nullptr, 1002));
    EXPECT_EQ(orphan.Window(), nullptr);
}

TEST_F(SplitterTest, AttachPutsTheBarAcrossTheUpperPanesBottomAndLaysOutThePanes)
{
    attach(0, 0);
    const RECT bar = childRect(m_bar.Window());
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.right, kWidth);
    EXPECT_EQ(bar.top, kUpperBottom - m_frame / 2);
    EXPECT_EQ(bar.bottom, kUpperBottom + m_frame / 2);
    const RECT upper = childRect(m_upper), lower = childRect(m_lower);
    EXPECT_EQ(upper.top, 0);
    EXPECT_EQ(upper.bottom, bar.top + m_border);
    EXPECT_EQ(lower.top, bar.bottom - m_border);
    EXPECT_EQ(lower.bottom, kHeight);
    // The bar lies over both panes, so it must be the first to get the mouse.
    EXPECT_EQ(GetWindow(m_parent, GW_CHILD), m_bar.Window());
}

struct DragCase {
    const char* name;
    int minTop, minBottom;
    int grabY;  // where in the bar it is pressed
    int dy;     // how far the cursor goes
    int barTop; // 0: moved by dy; kAtTopLimit, kAtBottomLimit: held there
};

void PrintTo(const DragCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int kAtTopLimit = -1;
constexpr int kAtBottomLimit = -2;

class SplitterDragTest : public SplitterTest, public ::testing::WithParamInterface<DragCase> { };

TEST_P(SplitterDragTest, BarFollowsTheCursorWithinTheMinimumDistances)
{
    const DragCase& c = GetParam();
    attach(c.minTop, c.minBottom);
    const RECT before = childRect(m_bar.Window());
    const int upper = heightOf(m_upper), lower = heightOf(m_lower);
    int top = before.top + c.dy;
    if (c.barTop == kAtTopLimit)
        top = c.minTop;
    else if (c.barTop == kAtBottomLimit)
        top = kHeight - c.minBottom - m_barHeight;

    drag(20, c.grabY, c.dy);

    EXPECT_FALSE(m_bar.Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
    const RECT bar = childRect(m_bar.Window());
    EXPECT_EQ(bar.top, top);
    EXPECT_EQ(bar.bottom - bar.top, m_barHeight);
    EXPECT_EQ(bar.left, before.left);
    EXPECT_EQ(bar.right, before.right);
    EXPECT_EQ(heightOf(m_upper), upper + (top - before.top));
    EXPECT_EQ(heightOf(m_lower), lower - (top - before.top));
    EXPECT_EQ(childRect(m_upper).bottom, bar.top + m_border);
    EXPECT_EQ(childRect(m_lower).top, bar.bottom - m_border);
    EXPECT_EQ(childRect(m_lower).bottom, kHeight);
    EXPECT_EQ(m_state.moved, 1);
}

INSTANTIATE_TEST_SUITE_P(Drags, SplitterDragTest,
    ::testing::Values(DragCase {"Down30FromTheTop", 0, 0, 0, 30, 0}, DragCase {"Down30FromTheMiddle", 0, 0, 2, 30, 0},
        DragCase {"Down30FromTheLastRow", 0, 0, 3, 30, 0}, DragCase {"Up45", 20, 20, 1, -45, 0},
        DragCase {"NotMoved", 0, 0, 1, 0, 0}, DragCase {"PastTheTopMinimum", 150, 30, 1, -120, kAtTopLimit},
        DragCase {"PastTheBottomMinimum", 30, 150, 1, 120, kAtBottomLimit},
        DragCase {"OutOfTheParentAbove", 0, 0, 0, -900, kAtTopLimit},
        DragCase {"OutOfTheParentBelow", 0, 0, 0, 900, kAtBottomLimit},
        // The minima leave exactly one place for the bar (of 4 rows: the
        // frame width of 4 halved on both sides of the edge).
        DragCase {"OnePlaceLeft", 150, kHeight - 150 - 4, 0, 100, kAtTopLimit}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(SplitterTest, ParentTooSmallForBothMinimaStartsNoDrag)
{
    // The two minima and the bar are one row more than the parent's height.
    attach(199, kHeight - 199 - m_barHeight + 1);
    const RECT bar = childRect(m_bar.Window()), upper = childRect(m_upper), lower = childRect(m_lower);
    press(20, 1);
    EXPECT_FALSE(m_bar.Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(m_bar.CursorLimits().bottom, 0);
    moveTo(20, 40);
    release(20, 40);
    EXPECT_TRUE(sameRect(bar, childRect(m_bar.Window())));
    EXPECT_TRUE(sameRect(upper, childRect(m_upper)));
    EXPECT_TRUE(sameRect(lower, childRect(m_lower)));
    EXPECT_EQ(m_state.moved, 0);
}

TEST_F(SplitterTest, PressOutsideTheBarIsLeftToTheDefaultHandling)
{
    attach(0, 0);
    const RECT bar = childRect(m_bar.Window()), upper = childRect(m_upper);
    // The bar holds the mouse (as it would for some other reason), so the
    // press far below it still reaches it.
    SetCapture(m_bar.Window());
    vtsys::harness::mouseDown(m_parent, 20, 300);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(m_bar.Dragging());
    EXPECT_EQ(GetCapture(), m_bar.Window()) << "the capture is not the bar's to change";
    vtsys::harness::mouseMove(m_parent, 20, 330);
    vtsys::harness::mouseUp(m_parent, 20, 330);
    vtsys::harness::pumpPending();
    ReleaseCapture();
    EXPECT_TRUE(sameRect(bar, childRect(m_bar.Window())));
    EXPECT_TRUE(sameRect(upper, childRect(m_upper)));
    EXPECT_EQ(m_state.moved, 0);
    // Sent straight to the bar, a press outside answers what the default
    // handling answers.
    EXPECT_EQ(SendMessage(m_bar.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 300)),
        DefWindowProc(m_bar.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 300)));
    EXPECT_FALSE(m_bar.Dragging());
}

TEST_F(SplitterTest, CursorIsHeldInTheParentWindowAndTheAllowedRange)
{
    const int minTop = 40, minBottom = 60, grab = 2;
    attach(minTop, minBottom);
    press(20, grab);
    ASSERT_TRUE(m_bar.Dragging());
    EXPECT_EQ(GetCapture(), m_bar.Window());
    RECT frame {};
    GetWindowRect(m_parent, &frame);
    POINT origin {0, 0};
    ClientToScreen(m_parent, &origin);
    const RECT held = m_bar.CursorLimits();
    EXPECT_EQ(held.left, frame.left);
    EXPECT_EQ(held.right, frame.right);
    // Highest: the bar's top at the top minimum; lowest: its bottom at the
    // bottom minimum (the rectangle's bottom edge is outside it).
    EXPECT_EQ(held.top, origin.y + minTop + grab);
    EXPECT_EQ(held.bottom - 1, origin.y + kHeight - minBottom - m_barHeight + grab);
    EXPECT_GE(held.top, frame.top);
    EXPECT_LE(held.bottom, frame.bottom);
    release(20, grab);
    EXPECT_EQ(m_bar.CursorLimits().bottom, 0);
}

TEST_F(SplitterTest, CancelDragMovesNothingAndErasesTheFeedback)
{
    attach(0, 0);
    paintAll();
    const RECT bar = childRect(m_bar.Window()), upper = childRect(m_upper), lower = childRect(m_lower);
    const COLORREF a = vtsys::harness::readPixel(m_lower, 10, 40), b = vtsys::harness::readPixel(m_lower, 11, 40);
    press(20, 0);
    moveTo(20, 40);
    ASSERT_TRUE(m_bar.Dragging());
    m_bar.CancelDrag();
    EXPECT_FALSE(m_bar.Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(vtsys::harness::readPixel(m_lower, 10, 40), a);
    EXPECT_EQ(vtsys::harness::readPixel(m_lower, 11, 40), b);
    // The button comes up afterwards: still nothing moves.
    release(20, 40);
    EXPECT_TRUE(sameRect(bar, childRect(m_bar.Window())));
    EXPECT_TRUE(sameRect(upper, childRect(m_upper)));
    EXPECT_TRUE(sameRect(lower, childRect(m_lower)));
    EXPECT_EQ(m_state.moved, 0);
}

TEST_F(SplitterTest, LosingTheMouseToAnotherWindowEndsTheDragInPlace)
{
    attach(0, 0);
    const RECT bar = childRect(m_bar.Window());
    press(20, 0);
    moveTo(20, 50);
    ASSERT_TRUE(m_bar.Dragging());
    SetCapture(m_upper);
    EXPECT_FALSE(m_bar.Dragging());
    EXPECT_EQ(m_bar.CursorLimits().bottom, 0);
    ReleaseCapture();
    release(20, 50);
    EXPECT_TRUE(sameRect(bar, childRect(m_bar.Window())));
    EXPECT_EQ(m_state.moved, 0);
}

TEST_F(SplitterTest, ParentDestroyedDuringADragLeavesNoCapture)
{
    attach(0, 0);
    press(20, 0);
    moveTo(20, 50);
    ASSERT_TRUE(m_bar.Dragging());
    DestroyWindow(m_parent);
    EXPECT_FALSE(m_bar.Dragging());
    EXPECT_EQ(m_bar.Window(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

// One pixel of a pair side by side is inverted by the halftone feedback,
// the other is not.
bool halftoneAt(HWND w, int x, int y, COLORREF ground)
{
    const COLORREF inverted = RGB(255 - GetRValue(ground), 255 - GetGValue(ground), 255 - GetBValue(ground));
    const COLORREF p = vtsys::harness::readPixel(w, x, y), q = vtsys::harness::readPixel(w, x + 1, y);
    return (p == inverted && q == ground) || (p == ground && q == inverted);
}

TEST_F(SplitterTest, DragFeedbackFollowsTheCursorAndIsErasedAtTheEnd)
{
    attach(0, 0);
    paintAll();
    const COLORREF white = RGB(255, 255, 255);
    ASSERT_EQ(vtsys::harness::readPixel(m_lower, 10, 40), white);
    const int lowerTop = childRect(m_lower).top;
    const int barTop = childRect(m_bar.Window()).top;

    press(20, 0);
    moveTo(20, 40); // the feedback's top at barTop + 40 in the parent
    const int first = barTop + 40 - lowerTop;
    for (int row = 0; row < m_barHeight; ++row)
        EXPECT_TRUE(halftoneAt(m_lower, 10, first + row, white)) << "row " << row;
    EXPECT_EQ(vtsys::harness::readPixel(m_lower, 10, first - 1), white);
    EXPECT_EQ(vtsys::harness::readPixel(m_lower, 10, first + m_barHeight), white);

    moveTo(20, 80);
    for (int row = 0; row < m_barHeight; ++row) {
        EXPECT_EQ(vtsys::harness::readPixel(m_lower, 10, first + row), white) << "old row " << row;
        EXPECT_EQ(vtsys::harness::readPixel(m_lower, 11, first + row), white) << "old row " << row;
        EXPECT_TRUE(halftoneAt(m_lower, 10, first + 40 + row, white)) << "row " << row;
    }
    // Dragged up over the upper pane.
    moveTo(20, -100);
    const int above = barTop - 100;
    for (int row = 0; row < m_barHeight; ++row) {
        EXPECT_TRUE(halftoneAt(m_upper, 10, above + row, white)) << "row " << row;
        EXPECT_EQ(vtsys::harness::readPixel(m_lower, 10, first + 40 + row), white);
    }
    m_bar.CancelDrag();
    for (int row = 0; row < m_barHeight; ++row) {
        EXPECT_EQ(vtsys::harness::readPixel(m_upper, 10, above + row), white);
        EXPECT_EQ(vtsys::harness::readPixel(m_upper, 11, above + row), white);
    }
}

TEST_F(SplitterTest, BarIsPaintedAsARaisedFrame)
{
    attach(0, 0);
    paintAll();
    HWND bar = m_bar.Window();
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(light, shadow);
    ASSERT_NE(face, light);
    ASSERT_NE(face, shadow);
    const int w = kWidth, h = m_barHeight;
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    const Probe probes[] = {{0, 0, light}, {w / 2, 0, light}, {w - 2, 0, light}, {0, 1, light}, {0, h - 2, light},
        {w - 1, 0, shadow}, {w - 1, h / 2, shadow}, {0, h - 1, shadow}, {w / 2, h - 1, shadow}, {w - 1, h - 1, shadow},
        {1, 1, face}, {w / 2, h - 2, face}};
    for (const Probe& p : probes)
        EXPECT_EQ(vtsys::harness::readPixel(bar, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(SplitterTest, HitTestIsAlwaysTheClientAreaAndTheCursorIsTheSplitCursor)
{
    attach(0, 0);
    HWND bar = m_bar.Window();
    EXPECT_EQ(SendMessage(bar, WM_NCHITTEST, 0, MAKELPARAM(0, 0)), HTCLIENT);
    RECT r {};
    GetWindowRect(bar, &r);
    EXPECT_EQ(SendMessage(bar, WM_NCHITTEST, 0, MAKELPARAM(r.left + 5, r.top + 1)), HTCLIENT);

    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(SendMessage(bar, WM_SETCURSOR, reinterpret_cast<WPARAM>(bar), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZENS));
}

} // namespace
} // namespace splitter_test
