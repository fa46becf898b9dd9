// The up-down control: range and position, the buddy's text, the arrows
// clicked with the mouse and the arrow keys in the buddy, and the control
// in a dialog template beside its edit.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, not anonymous: the tests are built as one unit.
namespace updown_test {

// One UDN_DELTAPOS as the parent received it: the sending control's id, the position before the
// step, and the step the control proposes.
struct Delta {
    int id;
    int pos;
    int delta;
};
// Both logs are shared by every test in the namespace, so SetUp empties them. Tests that count
// messages midway clear them again themselves.
std::vector<Delta> g_deltas;
std::vector<std::pair<UINT, WPARAM>> g_scrolls; // (WM_VSCROLL / WM_HSCROLL, wParam)
LRESULT g_deltaAnswer = 0;                      // non-zero refuses the change
int g_deltaOverride = 0;                        // non-zero: the parent changes the step to this

// Window procedure of the test parent. It logs what the control reports and answers UDN_DELTAPOS
// from the two globals above, so a test steers the next click by setting them first.
LRESULT spinParentProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMUPDOWN*>(l);
        if (nm->hdr.code == UDN_DELTAPOS) {
            // WM_NOTIFY carries the sender's id twice, in wParam and in the header; both have to
            // agree.
            EXPECT_EQ(w, nm->hdr.idFrom);
            // Logged before the override below is applied, so delta is always the control's own
            // proposal, even when the parent then changes it.
            g_deltas.push_back({static_cast<int>(nm->hdr.idFrom), nm->iPos, nm->iDelta});
            if (g_deltaOverride)
                nm->iDelta = g_deltaOverride;
            return g_deltaAnswer;
        }
    }
    if (m == WM_VSCROLL || m == WM_HSCROLL)
        g_scrolls.emplace_back(m, w);
    return DefWindowProc(h, m, w, l);
}

// Each test gets a fresh visible parent and empty logs. Controls are made as children of that
// parent, so a test need not destroy them itself.
class UpDownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::test::registerTestClass("UpDownTestParent", spinParentProc);
        parent
            = vtsys::test::createTestWindow("UpDownTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300);
        ASSERT_TRUE(parent);
        // Cleared after the window exists, so nothing that arrived while it was being created
        // counts in a test.
        g_deltas.clear();
        g_scrolls.clear();
        g_deltaAnswer = 0;
        g_deltaOverride = 0;
    }
    void TearDown() override
    {
        // Destroying the parent takes the remaining child controls with it. The queue is drained
        // afterwards so that messages left over from this test do not reach the next one.
        DestroyWindow(parent);
        vtsys::test::drainQueue();
    }

    HWND make(const char* cls, int id, DWORD style, int x, int y, int cx, int cy, const char* text = "")
    {
        // For a child window the menu parameter holds the control id; the int is widened to
        // pointer size before the cast to a handle.
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    // 16 wide and 40 high, so the two arrows lie one above the other. The position is clear of the
    // edits the tests place at x = 10.
    HWND spin(DWORD style, int id = 80) { return make(UPDOWN_CLASS, id, style, 200, 10, 16, 40); }
    static std::string text(HWND h)
    {
        char buf[64] = {};
        GetWindowText(h, buf, sizeof buf);
        return buf;
    }
    // Clicks just inside the edge where the wanted arrow lies, then handles the messages this
    // causes. In a 16 by 40 vertical control up is hit at (8, 1) and down at (8, 38); with
    // UDS_HORZ up is at the right end and down at the left.
    static void clickArrow(HWND ud, bool up)
    {
        RECT rc;
        GetClientRect(ud, &rc);
        if (GetWindowLong(ud, GWL_STYLE) & UDS_HORZ)
            vtsys::harness::click(ud, up ? rc.right - 2 : 1, rc.bottom / 2);
        else
            vtsys::harness::click(ud, rc.right / 2, up ? 1 : rc.bottom - 2);
        vtsys::harness::pumpPending();
    }
    // Passes no error flag, so a refused buddy text is not visible here; the result is then the
    // last good position.
    static int pos(HWND ud) { return static_cast<int>(SendMessage(ud, UDM_GETPOS32, 0, 0)); }
    HWND parent = nullptr;
};

TEST_F(UpDownTest, StartsWithTheDocumentedRangeAndBase)
{
    HWND ud = spin(0);
    ASSERT_TRUE(ud);
    // Maximum in the low word, minimum in the high word: 0 and 100.
    EXPECT_EQ(SendMessage(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
    int lo = -1, hi = -1;
    SendMessage(ud, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    // The lower limit comes back through wParam and the upper through lParam. The default minimum
    // 100 lies above the maximum 0, so until a range is set the up arrow counts downwards.
    EXPECT_EQ(lo, 100);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(SendMessage(ud, UDM_GETBASE, 0, 0), 10);
    EXPECT_EQ(SendMessage(ud, UDM_GETBUDDY, 0, 0), 0);
    // Without a buddy there is no text to take the position from.
    EXPECT_NE(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 0);
    // Starts as FALSE so that the check passes only if the control really writes the flag.
    BOOL failed = FALSE;
    SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed));
    EXPECT_TRUE(failed);

    // The answer is the previous base, and 0 when the new one is refused; 8 is refused, so 16 from
    // this line is still in force below.
    EXPECT_EQ(SendMessage(ud, UDM_SETBASE, 16, 0), 10);
    EXPECT_EQ(SendMessage(ud, UDM_SETBASE, 8, 0), 0); // not a base it knows: kept
    EXPECT_EQ(SendMessage(ud, UDM_GETBASE, 0, 0), 16);
}

TEST_F(UpDownTest, PositionsAreKeptWithinTheRange)
{
    HWND ud = spin(0);
    SendMessage(ud, UDM_SETRANGE32, 1, 99);
    struct Case {
        int set;
        int expected;
    };
    int previous = static_cast<int>(SendMessage(ud, UDM_SETPOS32, 0, 50));
    EXPECT_EQ(pos(ud), 50);
    previous = 50;
    // A value outside 1 to 99 is moved to the nearer end, not refused. The message answers the
    // position before it, already clamped: after 150 is stored as 99, setting -5 answers 99 and
    // stores 1.
    for (const Case& c : {Case {7, 7}, Case {0, 1}, Case {150, 99}, Case {-5, 1}, Case {99, 99}}) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(SendMessage(ud, UDM_SETPOS32, 0, c.set), previous);
        EXPECT_EQ(pos(ud), c.expected);
        previous = c.expected;
    }

    // The 16-bit messages carry signed words, the range as MAKELONG(max, min).
    SendMessage(ud, UDM_SETRANGE, 0, MAKELONG(static_cast<WORD>(100), static_cast<WORD>(-100)));
    int lo = 0, hi = 0;
    SendMessage(ud, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, -100);
    EXPECT_EQ(hi, 100);
    SendMessage(ud, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(-50), 0));
    EXPECT_EQ(pos(ud), -50);
    // The low word of -50 is 65486 when read unsigned; the cast to SHORT restores the sign.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(SendMessage(ud, UDM_GETPOS, 0, 0))), -50);
    // -300 still fits a signed word, so it arrives intact and is clamped to the minimum -100. The
    // answer is the old position, -50.
    EXPECT_EQ(static_cast<SHORT>(SendMessage(ud, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(-300), 0))), -50);
    EXPECT_EQ(pos(ud), -100);
}

TEST_F(UpDownTest, TheBuddyShowsThePositionAsText)
{
    char sep[8] = {};
    GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, sizeof sep);
    // Expected texts are built with the user's own separator, so the test does not depend on the
    // machine's locale; a comma stands in when none is returned.
    const std::string s = sep[0] ? sep : ",";
    struct Case {
        DWORD style;
        int base;
        int value;
        std::string shown;
    };
    // Grouping starts above three digits and does not count the sign: -123 stays whole while
    // -1234567 gets two separators. Hexadecimal is padded to four digits, so 10 becomes 0x000A.
    // Without UDS_SETBUDDYINT the edit keeps its text.
    const Case cases[] = {
        {UDS_SETBUDDYINT, 10, 42, "42"},
        {UDS_SETBUDDYINT, 10, 999, "999"},
        {UDS_SETBUDDYINT, 10, 12345, "12" + s + "345"},
        {UDS_SETBUDDYINT, 10, -1234567, "-1" + s + "234" + s + "567"},
        {UDS_SETBUDDYINT, 10, -123, "-123"},
        {UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 10, 12345, "12345"},
        {UDS_SETBUDDYINT, 16, 12345, "0x3039"},
        {UDS_SETBUDDYINT, 16, 10, "0x000A"},
        {0, 10, 42, "untouched"},
    };
    int id = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        HWND edit = make("EDIT", id, WS_BORDER, 10, 10, 80, 20, "untouched");
        HWND ud = spin(c.style, id + 1);
        EXPECT_EQ(SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0), 0);
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(ud, UDM_GETBUDDY, 0, 0)), edit);
        // Has to come before the position: under the default range of 0 to 100, the value 12345
        // would be stored as 100.
        SendMessage(ud, UDM_SETRANGE32, static_cast<WPARAM>(-2000000), 2000000);
        SendMessage(ud, UDM_SETBASE, static_cast<WPARAM>(c.base), 0);
        SendMessage(ud, UDM_SETPOS32, 0, c.value);
        EXPECT_EQ(text(edit), c.shown);
        // And the text reads back as the same position.
        if (c.style & UDS_SETBUDDYINT) {
            // Starts as TRUE, so the control has to clear it. The row without UDS_SETBUDDYINT is
            // left out because its text does not stand for the position.
            BOOL failed = TRUE;
            EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)), c.value);
            EXPECT_FALSE(failed);
        }
        DestroyWindow(ud);
        DestroyWindow(edit);
        // Each round uses two ids, one for the edit and one for the control.
        id += 2;
    }
}

TEST_F(UpDownTest, ABuddyTextThatIsNoNumberInRangeIsReportedAndNotTaken)
{
    HWND edit = make("EDIT", 100, WS_BORDER, 10, 10, 80, 20);
    HWND ud = spin(UDS_SETBUDDYINT | UDS_NOTHOUSANDS);
    SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessage(ud, UDM_SETRANGE32, 1, 99);
    struct Case {
        const char* typed;
        bool valid;
        int pos; // the position afterwards
    };
    // The rows depend on their order, because a refused text leaves the position of the last
    // accepted one: 12 from the first row holds until " 7 " is read. Numbers outside 1 to 99 are
    // refused here, whereas UDM_SETPOS32 clamps them. Surrounding blanks and a plus sign are
    // accepted; trailing letters are not.
    const Case cases[] = {
        {"12", true, 12},
        {"abc", false, 12},
        {"", false, 12},
        {"0", false, 12},
        {"100", false, 12},
        {"-3", false, 12},
        {"1e3", false, 12},
        {"12abc", false, 12},
        {"99999999999999999999", false, 12},
        {" 7 ", true, 7},
        {"+8", true, 8},
        {"99", true, 99},
        {"1", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        SetWindowText(edit, c.typed);
        // The low word holds the position and a non-zero high word reports that the text was not
        // taken.
        const LRESULT r = SendMessage(ud, UDM_GETPOS, 0, 0);
        EXPECT_EQ(HIWORD(r) != 0, !c.valid);
        EXPECT_EQ(static_cast<int>(LOWORD(r)), c.pos);
        // The whole result, as a caller that compares it with a width sees it.
        if (c.valid) {
            EXPECT_EQ(r, c.pos);
        }
        BOOL failed = !c.valid;
        EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)), c.pos);
        EXPECT_EQ(failed != FALSE, !c.valid);
        EXPECT_EQ(text(edit), c.typed); // never rewritten by reading
    }

    // Hexadecimal texts, with or without their prefix.
    SendMessage(ud, UDM_SETRANGE32, 0, 0x7FFF);
    SendMessage(ud, UDM_SETBASE, 16, 0);
    // With base 16 the prefix is optional and its case does not matter: "ff" gives 255 and
    // "0X0010" gives 16.
    for (const auto& [typed, value] : {std::pair {"0x1F", 31}, std::pair {"ff", 255}, std::pair {"0X0010", 16}}) {
        SetWindowText(edit, typed);
        EXPECT_EQ(SendMessage(ud, UDM_GETPOS, 0, 0), value) << typed;
    }
    SetWindowText(edit, "0xZZ");
    EXPECT_NE(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 0);

    // Grouped decimal text is read whole.
    char sep[8] = {};
    GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, sizeof sep);
    SendMessage(ud, UDM_SETBASE, 10, 0);
    // The range has to include 1234, as a grouped number outside it would be refused like any
    // other. Reading that stopped at the separator would give 1, which is also in range, so only
    // the exact value below shows that the whole text was read.
    SendMessage(ud, UDM_SETRANGE32, 0, 5000);
    SetWindowText(edit, (std::string("1") + (sep[0] ? sep : ",") + "234").c_str());
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS, 0, 0), 1234);
}

TEST_F(UpDownTest, ClickedArrowsStepThePositionAndTellTheParent)
{
    HWND ud = spin(0, 81);
    SendMessage(ud, UDM_SETRANGE32, 0, 10);
    // Setting the position by message tells the parent nothing; that is why exactly one
    // notification and two scroll messages are expected after the first click.
    SendMessage(ud, UDM_SETPOS32, 0, 5);

    clickArrow(ud, true);
    EXPECT_EQ(pos(ud), 6);
    ASSERT_EQ(g_deltas.size(), 1u);
    EXPECT_EQ(g_deltas[0].id, 81);
    // The notification comes before the move and carries the old position 5, while the scroll
    // message comes after it and carries the new position 6.
    EXPECT_EQ(g_deltas[0].pos, 5);
    EXPECT_EQ(g_deltas[0].delta, 1);
    ASSERT_EQ(g_scrolls.size(), 2u);
    EXPECT_EQ(g_scrolls[0].first, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(LOWORD(g_scrolls[0].second), SB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(g_scrolls[0].second), 6);
    EXPECT_EQ(LOWORD(g_scrolls[1].second), SB_ENDSCROLL); // the release
    // The mouse capture must be gone once the button is released.
    EXPECT_EQ(GetCapture(), nullptr);

    clickArrow(ud, false);
    clickArrow(ud, false);
    EXPECT_EQ(pos(ud), 4);
    EXPECT_EQ(g_deltas.back().delta, -1);

    // The parent refuses a step: nothing moves, nothing scrolls.
    g_deltaAnswer = 1;
    g_scrolls.clear();
    clickArrow(ud, true);
    EXPECT_EQ(pos(ud), 4);
    // The release still sends its SB_ENDSCROLL, so one message remains, but no SB_THUMBPOSITION
    // comes before it.
    ASSERT_EQ(g_scrolls.size(), 1u);
    EXPECT_EQ(LOWORD(g_scrolls[0].second), SB_ENDSCROLL);

    // The parent makes the step larger.
    g_deltaAnswer = 0;
    // The parent writes 3 over the proposed step of 1, so the position goes from 4 to 7.
    g_deltaOverride = 3;
    clickArrow(ud, true);
    EXPECT_EQ(pos(ud), 7);

    // A disabled control takes no clicks (as when a dashed pen has no width).
    g_deltaOverride = 0;
    g_deltas.clear();
    EnableWindow(ud, FALSE);
    clickArrow(ud, true);
    EXPECT_EQ(pos(ud), 7);
    EXPECT_TRUE(g_deltas.empty());
}

TEST_F(UpDownTest, ArrowsAtTheEndsStopOrWrapAndFollowTheRangeDirection)
{
    // start is set by message, then one arrow is clicked. notified tells whether the parent was
    // asked at all: at an end without UDS_WRAP the control sends no UDN_DELTAPOS.
    struct Case {
        const char* what;
        DWORD style;
        int minimum, maximum, start;
        bool up;
        int expected;
        bool notified;
    };
    // Up means towards the maximum, not towards larger numbers: with minimum 10 and maximum 0, up
    // takes 5 to 4 and down takes it to 6. Wrapping jumps to the opposite limit, so up at 10 gives
    // 0.
    const Case cases[] = {
        {"up at the maximum", 0, 0, 10, 10, true, 10, false},
        {"down at the minimum", 0, 0, 10, 0, false, 0, false},
        {"up wraps to the minimum", UDS_WRAP, 0, 10, 10, true, 0, true},
        {"down wraps to the maximum", UDS_WRAP, 0, 10, 0, false, 10, true},
        {"up towards a maximum below the minimum", 0, 10, 0, 5, true, 4, true},
        {"down away from it", 0, 10, 0, 5, false, 6, true},
        {"the default range: up goes down", 0, 100, 0, 50, true, 49, true},
        {"horizontal: right is up", UDS_HORZ, 0, 10, 5, true, 6, true},
        {"horizontal: left is down", UDS_HORZ, 0, 10, 5, false, 4, true},
    };
    int id = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_deltas.clear();
        g_scrolls.clear();
        // Width and height are exchanged for UDS_HORZ so that both arrows, now side by side, have
        // room.
        HWND ud
            = make(UPDOWN_CLASS, id, c.style, 200, 10, (c.style & UDS_HORZ) ? 40 : 16, (c.style & UDS_HORZ) ? 16 : 40);
        SendMessage(ud, UDM_SETRANGE32, static_cast<WPARAM>(c.minimum), c.maximum);
        SendMessage(ud, UDM_SETPOS32, 0, c.start);
        clickArrow(ud, c.up);
        EXPECT_EQ(pos(ud), c.expected);
        EXPECT_EQ(!g_deltas.empty(), c.notified);
        if (c.notified) {
            ASSERT_FALSE(g_scrolls.empty());
            // The first message of the click is the one that carries the position; its kind
            // follows the control's orientation.
            EXPECT_EQ(g_scrolls[0].first, static_cast<UINT>((c.style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL));
            EXPECT_EQ(static_cast<SHORT>(HIWORD(g_scrolls[0].second)), c.expected);
        }
        DestroyWindow(ud);
        ++id;
    }
}

TEST_F(UpDownTest, HoldingAnArrowRepeatsTheStep)
{
    // Switched on before the button goes down, so that the repeat is driven by advanceClock and
    // not by real time.
    vtsys::harness::useManualClock(true);
    HWND ud = spin(0);
    SendMessage(ud, UDM_SETRANGE32, 0, 1000);
    SendMessage(ud, UDM_SETPOS32, 0, 0);
    // Only the press, near the top edge and so on the up arrow. The first step comes at once,
    // without waiting for the clock.
    vtsys::harness::mouseDown(ud, 5, 1);
    vtsys::harness::pumpPending();
    EXPECT_EQ(pos(ud), 1);
    EXPECT_EQ(SendMessage(ud, UDM_VTGETPRESSED, 0, 0), 1);
    // The first repeat is expected after a longer wait of 500 ms and the next one after only 100
    // ms, giving positions 2 and 3.
    vtsys::harness::advanceClock(500);
    vtsys::harness::pumpPending();
    EXPECT_EQ(pos(ud), 2);
    vtsys::harness::advanceClock(100);
    vtsys::harness::pumpPending();
    EXPECT_EQ(pos(ud), 3);
    vtsys::harness::mouseUp(ud, 5, 1);
    vtsys::harness::pumpPending();
    EXPECT_EQ(SendMessage(ud, UDM_VTGETPRESSED, 0, 0), 0);
    // A full second after the release must add no step, which shows that the repeat has ended.
    vtsys::harness::advanceClock(1000);
    vtsys::harness::pumpPending();
    EXPECT_EQ(pos(ud), 3);
    // The clock setting belongs to the harness and not to this window, so it is put back for later
    // tests. The checks above are EXPECT and not ASSERT, so a failed one still reaches this line.
    vtsys::harness::useManualClock(false);
}

TEST_F(UpDownTest, ClicksStartFromWhatTheUserTypedIntoTheBuddy)
{
    HWND edit = make("EDIT", 101, WS_BORDER, 10, 10, 80, 20);
    HWND ud = spin(UDS_SETBUDDYINT);
    SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessage(ud, UDM_SETRANGE32, 1, 99);
    SendMessage(ud, UDM_SETPOS32, 0, 3);
    EXPECT_EQ(text(edit), "3");
    // The control is not told about this text; its own position is still 3. The click has to read
    // the buddy first, and so goes from 40 to 41.
    SetWindowText(edit, "40");
    clickArrow(ud, true);
    EXPECT_EQ(text(edit), "41");
    EXPECT_EQ(g_deltas.back().pos, 40);
    // Text that is no number leaves the last good position to step from.
    SetWindowText(edit, "x");
    clickArrow(ud, false);
    EXPECT_EQ(text(edit), "40");
}

TEST_F(UpDownTest, ArrowKeysInTheBuddyStepAndOtherKeysStillType)
{
    HWND edit = make("EDIT", 102, WS_BORDER, 10, 10, 80, 20);
    // Read before the control is attached, because UDS_ARROWKEYS replaces the edit's window
    // procedure. The value is compared again once the buddy is released.
    const LONG_PTR editProc = GetWindowLongPtr(edit, GWLP_WNDPROC);
    HWND ud = spin(UDS_SETBUDDYINT | UDS_ARROWKEYS);
    SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessage(ud, UDM_SETRANGE32, 0, 50);
    SendMessage(ud, UDM_SETPOS32, 0, 10);
    SetFocus(edit);
    // The edit has to claim the arrow keys, or a dialog would use them to move the focus.
    EXPECT_TRUE(SendMessage(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
    vtsys::harness::keyDown(VK_UP);
    vtsys::harness::keyUp(VK_UP);
    vtsys::harness::pumpPending();
    EXPECT_EQ(text(edit), "11");
    vtsys::harness::keyDown(VK_DOWN);
    vtsys::harness::keyUp(VK_DOWN);
    vtsys::harness::keyDown(VK_DOWN);
    vtsys::harness::keyUp(VK_DOWN);
    vtsys::harness::pumpPending();
    EXPECT_EQ(text(edit), "9");
    // Keys go through the same UDN_DELTAPOS as clicks: one up and two down make three
    // notifications and take 10 to 9.
    EXPECT_EQ(g_deltas.size(), 3u);

    // Selects the whole text so that the typed digits replace the 9 and are not added to it.
    SendMessage(edit, EM_SETSEL, 0, -1);
    vtsys::harness::typeText("27");
    vtsys::harness::pumpPending();
    EXPECT_EQ(text(edit), "27");
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS, 0, 0), 27);

    // Another buddy: the edit gets its own procedure back.
    SendMessage(ud, UDM_SETBUDDY, 0, 0);
    EXPECT_EQ(GetWindowLongPtr(edit, GWLP_WNDPROC), editProc);
    // With the buddy released, the up arrow is an ordinary key in the edit and must not change the
    // number.
    vtsys::harness::keyDown(VK_UP);
    vtsys::harness::keyUp(VK_UP);
    vtsys::harness::pumpPending();
    EXPECT_EQ(text(edit), "27");
}

// Either window may be destroyed while the other still refers to it, so each has to let go of the
// other.
TEST_F(UpDownTest, BuddyAndControlMayGoInEitherOrder)
{
    for (const bool buddyFirst : {true, false}) {
        SCOPED_TRACE(buddyFirst ? "buddy destroyed first" : "control destroyed first");
        HWND edit = make("EDIT", 103, WS_BORDER, 10, 10, 80, 20);
        const LONG_PTR editProc = GetWindowLongPtr(edit, GWLP_WNDPROC);
        HWND ud = spin(UDS_SETBUDDYINT | UDS_ARROWKEYS);
        SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
        if (buddyFirst) {
            DestroyWindow(edit);
            // The control must forget a destroyed buddy and not keep a dead handle.
            EXPECT_EQ(SendMessage(ud, UDM_GETBUDDY, 0, 0), 0);
            SendMessage(ud, UDM_SETPOS32, 0, 5); // no buddy to write to
            // A click normally reads and writes the buddy; here it has to work without one.
            clickArrow(ud, true);
            DestroyWindow(ud);
        } else {
            DestroyWindow(ud);
            // The control has to give the edit its procedure back when it is destroyed. The key
            // press below would otherwise run through code that relies on a control that no longer
            // exists.
            EXPECT_EQ(GetWindowLongPtr(edit, GWLP_WNDPROC), editProc);
            SetFocus(edit);
            vtsys::harness::keyDown(VK_UP);
            vtsys::harness::keyUp(VK_UP);
            vtsys::harness::pumpPending();
            DestroyWindow(edit);
        }
    }
}

TEST_F(UpDownTest, AlignmentPutsTheControlBesideItsBuddy)
{
    for (const DWORD align : {static_cast<DWORD>(UDS_ALIGNRIGHT), static_cast<DWORD>(UDS_ALIGNLEFT)}) {
        SCOPED_TRACE(align == UDS_ALIGNRIGHT ? "right" : "left");
        HWND edit = make("EDIT", 104, WS_BORDER, 20, 30, 80, 22);
        // Created away from the edit and with another height, so the final place can only come
        // from attaching the buddy.
        HWND ud = make(UPDOWN_CLASS, 105, align, 200, 100, 14, 40);
        SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
        RECT e, u;
        GetWindowRect(edit, &e);
        GetWindowRect(ud, &u);
        // Window rectangles are in screen coordinates; mapping both corners as two points makes
        // them comparable with the parent coordinates used at creation.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&e), 2);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&u), 2);
        EXPECT_EQ(u.right - u.left, 14);
        // The control keeps its width of 14 and takes it from the edit, so the pair still covers
        // 20 to 100. Aligned right, the edit ends and the control starts at 86; aligned left, they
        // meet at 34. The control's height of 40 becomes the edit's 22.
        EXPECT_EQ(e.right - e.left, 80 - 14);
        EXPECT_EQ(u.top, 30);
        EXPECT_EQ(u.bottom, 52);
        EXPECT_EQ(e.top, 30);
        EXPECT_EQ(e.bottom, 52);
        if (align == UDS_ALIGNRIGHT) {
            EXPECT_EQ(e.left, 20);
            EXPECT_EQ(u.left, e.right);
            EXPECT_EQ(u.right, 100);
        } else {
            EXPECT_EQ(u.left, 20);
            EXPECT_EQ(e.left, u.right);
            EXPECT_EQ(e.right, 100);
        }
        DestroyWindow(ud);
        DestroyWindow(edit);
    }
}

// Dialog procedure that logs through spinParentProc. What that function returns is dropped,
// because a dialog procedure's own result mainly says whether the message was handled;
// g_deltaAnswer therefore has no effect in this dialog.
INT_PTR CALLBACK spinDialogProc(HWND dlg, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_NOTIFY || m == WM_VSCROLL) {
        spinParentProc(dlg, m, w, l);
        return m == WM_NOTIFY ? TRUE : FALSE; // WM_NOTIFY answers 0 through DWLP_MSGRESULT
    }
    return m == WM_INITDIALOG;
}

TEST_F(UpDownTest, AutoBuddyInADialogTemplateTakesTheEditBeforeIt)
{
    // The order matters: UDS_AUTOBUDDY takes the window just before the control, so the edit has
    // to stand directly ahead of it. Another item between them would become the buddy.
    const VtDlgItem items[] = {
        {1021, "STATIC", "Width", SS_LEFT, 0, 4, 4, 30, 10},
        {1022, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0, 40, 4, 40, 12},
        {1023, UPDOWN_CLASS, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
            80, 4, 10, 12},
        {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 40, 30, 40, 14},
    };
    const VtDlgTemplate tmpl {nullptr, 0, "Line", WS_POPUP | WS_CAPTION, 0, 0, 120, 50, items, 4, "MS Sans Serif", 9};
    HWND dlg = CreateDialogIndirect(nullptr, &tmpl, parent, spinDialogProc);
    ASSERT_TRUE(dlg);
    HWND edit = GetDlgItem(dlg, 1022), ud = GetDlgItem(dlg, 1023);
    ASSERT_TRUE(edit);
    ASSERT_TRUE(ud);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(ud, UDM_GETBUDDY, 0, 0)), edit);

    // Beside the edit's right edge, as high as the edit, which gave up the width.
    RECT e, u, tmplEdit {40, 4, 80, 16};
    // The template is in dialog units, whose size in pixels depends on the dialog's font, so the
    // expected width is converted with the dialog itself.
    MapDialogRect(dlg, &tmplEdit);
    GetWindowRect(edit, &e);
    GetWindowRect(ud, &u);
    EXPECT_EQ(u.left, e.right);
    EXPECT_EQ(u.top, e.top);
    EXPECT_EQ(u.bottom, e.bottom);
    // The control's own template width is part of the total: together the two are exactly as wide
    // as the edit was in the template.
    EXPECT_EQ((e.right - e.left) + (u.right - u.left), tmplEdit.right - tmplEdit.left);

    // As a property page sets it up and the user then uses it.
    SendMessage(ud, UDM_SETRANGE32, 1, 99);
    SendMessage(ud, UDM_SETBASE, 10, 0);
    // Setting the position also writes the edit, so the text is there before the user does
    // anything.
    SendMessage(ud, UDM_SETPOS, 0, MAKELONG(5, 0));
    EXPECT_EQ(text(edit), "5");
    clickArrow(ud, true);
    EXPECT_EQ(text(edit), "6");
    ASSERT_FALSE(g_deltas.empty());
    EXPECT_EQ(g_deltas.back().id, 1023);
    SetWindowText(edit, "abc");
    EXPECT_NE(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 0);
    SetWindowText(edit, "0");
    EXPECT_NE(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 0);
    SetWindowText(edit, "100000");
    EXPECT_NE(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 0);
    SetWindowText(edit, "12");
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS, 0, 0), 12);
    DestroyWindow(dlg);
}

TEST_F(UpDownTest, CreateUpDownControlSetsRangePositionAndBuddy)
{
    HWND edit = make("EDIT", 106, WS_BORDER, 10, 10, 80, 20);
    // The last three arguments are the maximum 20, the minimum 2 and the position 8. The buddy is
    // passed in the same call, so its text must already show the position when the call returns.
    HWND ud = CreateUpDownControl(
        WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 12, 20, parent, 107, nullptr, edit, 20, 2, 8);
    ASSERT_TRUE(ud);
    EXPECT_EQ(GetDlgCtrlID(ud), 107);
    EXPECT_EQ(SendMessage(ud, UDM_GETRANGE, 0, 0), MAKELONG(20, 2));
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS, 0, 0), 8);
    EXPECT_EQ(text(edit), "8");
}

} // namespace updown_test
