// The small controls of the property dialogs: the numeric edit's object,
// durations, the time-span field's text, keys and spin buttons, driven on
// a real numeric edit control as a dialog holds it.  Expected texts and
// tick counts follow from the formats and the arithmetic of durations; the
// spin schedule's times are worked out by hand from its rules (first repeat
// after more than 500 ms, intervals 200/150/100/50/10 ms, a level on after
// each repeat past 800/1600/2400/3200 ms, steps of 10 at the fastest level).
#include "ui/prop_controls.h"

#include "ksedit.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace propctl {

namespace {

namespace harness = vtsys::harness;

// Durations count in ticks of 100 ns: ten million to a second, ten thousand to a millisecond and
// ten to a microsecond, which is why one microsecond is written as a bare 10 below.
constexpr uint64_t kSecond = 10'000'000;
constexpr uint64_t kMs = 10'000;

// ---- durations ------------------------------------------------------------------

TEST(TimeSpanTest, PartsAndComposition)
{
    // The parts as they go into fromParts, and the tick count they must give. The same row is then
    // read backwards, so the parts have to be in their normal ranges: 30 hours is entered as 1 day
    // and 6 hours.
    struct Case {
        uint64_t d, h, m, s, ms, us;
        uint64_t ticks;
    };
    // Two rows worked out: 1 h 2 min 3 s is 3600 + 120 + 3 = 3723 seconds, and 23:59:59.999999 is
    // one microsecond, 10 ticks, short of a full day of 86400 seconds.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {0, 1, 2, 3, 4, 0, 3723 * kSecond + 4 * kMs},
        {0, 0, 0, 0, 0, 1, 10},
        {1, 6, 0, 0, 0, 0, 30 * 3600 * kSecond},
        {0, 23, 59, 59, 999, 999, 86400 * kSecond - 10},
        {12, 3, 4, 5, 6, 7, (12 * 86400 + 3 * 3600 + 4 * 60 + 5) * kSecond + 6 * kMs + 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        const TimeSpan span = TimeSpan::fromParts(c.d, c.h, c.m, c.s, c.ms, c.us);
        EXPECT_EQ(span.ticks(), c.ticks);
        EXPECT_EQ(span.status(), TimeSpan::Valid);
        // The way back starts from the bare tick count and not from the composed span, so a
        // mistake in fromParts can't cancel out one in the part getters.
        const TimeSpan back(c.ticks);
        EXPECT_EQ(back.days(), c.d);
        EXPECT_EQ(back.hours(), c.h);
        EXPECT_EQ(back.minutes(), c.m);
        EXPECT_EQ(back.seconds(), c.s);
        EXPECT_EQ(back.milliseconds(), c.ms);
        EXPECT_EQ(back.microseconds(), c.us);
    }
    // No part is checked: 90 minutes compose to an hour and a half.
    EXPECT_EQ(TimeSpan::fromParts(0, 0, 90, 0, 0, 0).ticks(), 5400 * kSecond);
    EXPECT_EQ(TimeSpan().ticks(), 0u);
    EXPECT_TRUE(TimeSpan().valid());
}

TEST(TimeSpanTest, SumAndComparisonFollowTheStatus)
{
    // The ticks differ and none is zero, so a result that wrongly came from the ticks instead of
    // the status would show.
    const TimeSpan valid(5), invalid(7, TimeSpan::Invalid), null(9, TimeSpan::Null);
    struct Case {
        TimeSpan a, b;
        TimeSpan::Status status;
    };
    // The worse status wins whichever side it stands on: Null over Invalid, and Invalid over
    // Valid. The mixed pairs come in both orders because a sum that took the status of one operand
    // alone would pass half of them.
    const Case sums[] = {
        {valid, valid, TimeSpan::Valid},
        {valid, invalid, TimeSpan::Invalid},
        {invalid, valid, TimeSpan::Invalid},
        {null, invalid, TimeSpan::Null},
        {invalid, null, TimeSpan::Null},
        {valid, null, TimeSpan::Null},
    };
    for (const Case& c : sums)
        EXPECT_EQ((c.a + c.b).status(), c.status);
    EXPECT_EQ((valid + TimeSpan(3)).ticks(), 8u);
    TimeSpan sum(2);
    sum += TimeSpan(3);
    EXPECT_EQ(sum.ticks(), 5u);
    // Adding in place follows the same rule as the plain sum: one invalid operand spoils a total
    // that was valid until then.
    sum += invalid;
    EXPECT_EQ(sum.status(), TimeSpan::Invalid);

    EXPECT_TRUE(TimeSpan(1) < TimeSpan(2));
    EXPECT_FALSE(TimeSpan(2) < TimeSpan(2));
    EXPECT_TRUE(TimeSpan(3) > TimeSpan(2));
    // Anything that is not valid compares false both ways, even when its
    // ticks would order.
    for (const TimeSpan& bad : {invalid, null}) {
        // By ticks alone all four comparisons would be true, since 7 and 9 both lie between 0 and
        // 100. They come out false only because the status is looked at first, and on either side
        // of the operator.
        EXPECT_FALSE(bad < TimeSpan(100));
        EXPECT_FALSE(bad > TimeSpan(0));
        EXPECT_FALSE(TimeSpan(0) < bad);
        EXPECT_FALSE(TimeSpan(100) > bad);
    }
}

// ---- the text of a field ---------------------------------------------------------

TEST(TimeSpanTextTest, FormatsGiveTextAndSegments)
{
    // One format applied to one value. The ranges are half open, the end being the index after the
    // last character, which is also how an edit control counts a selection. Rows with an empty
    // list check only the text and the first and last segment.
    struct Case {
        int format;
        TimeSpan value;
        const char* text;
        int first, last;
        std::vector<std::pair<int, SegmentRange>> ranges; // segment: start-end
    };
    // Format 2 as an example: in "01:02:03.004" the hours take characters 0 and 1, the colon is 2,
    // the minutes start at 3, the seconds at 6, and the milliseconds run from 9 up to but not
    // including 12. A day in front, "1d ", moves each of these on by three.
    const Case cases[] = {
        {0, TimeSpan::fromParts(2, 3, 4, 5, 0, 0), "002:03:04:05", 0, 3,
            {{0, {0, 3}}, {1, {4, 6}}, {2, {7, 9}}, {3, {10, 12}}}},
        {1, TimeSpan::fromParts(0, 1, 2, 3, 0, 0), "01:02:03", 1, 3, {{1, {0, 2}}, {2, {3, 5}}, {3, {6, 8}}}},
        {2, TimeSpan::fromParts(0, 1, 2, 3, 4, 0), "01:02:03.004", 1, 4,
            {{1, {0, 2}}, {2, {3, 5}}, {3, {6, 8}}, {4, {9, 12}}}},
        {3, TimeSpan::fromParts(0, 0, 1, 2, 500, 0), "01:02.500", 2, 4, {{2, {0, 2}}, {3, {3, 5}}, {4, {6, 9}}}},
        {4, TimeSpan::fromParts(0, 0, 1, 2, 3, 4), "01:02:003.004", 2, 5,
            {{2, {0, 2}}, {3, {3, 5}}, {4, {6, 9}}, {5, {10, 13}}}},
        {5, TimeSpan::fromParts(0, 0, 0, 2, 3, 4), "02:003.004", 3, 5, {{3, {0, 2}}, {4, {3, 6}}, {5, {7, 10}}}},
        {1, TimeSpan::fromParts(0, 23, 59, 59, 0, 0), "23:59:59", 1, 3, {}},
        // 30 hours: the day is shown, hours stay 0-23 and the segments
        // start after the day.
        {1, TimeSpan::fromParts(0, 30, 0, 0, 0, 0), "1d 06:00:00", 1, 3,
            {{0, {-1, -1}}, {1, {3, 5}}, {2, {6, 8}}, {3, {9, 11}}}},
        {2, TimeSpan::fromParts(1, 0, 59, 59, 999, 0), "1d 00:59:59.999", 1, 4, {{4, {12, 15}}}},
        {0, TimeSpan::fromParts(0, 30, 0, 0, 0, 0), "001:06:00:00", 0, 3, {}},
        // Formats without hours show only their own segments: what lies above
        // the first segment is not shown.
        {3, TimeSpan::fromParts(0, 1, 2, 3, 0, 0), "02:03.000", 2, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TimeSpanText t = formatTimeSpan(c.value, c.format);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.first, c.first);
        EXPECT_EQ(t.last, c.last);
        for (const auto& [segment, range] : c.ranges) {
            EXPECT_EQ(t.ranges[static_cast<size_t>(segment)].start, range.start) << "segment " << segment;
            EXPECT_EQ(t.ranges[static_cast<size_t>(segment)].end, range.end) << "segment " << segment;
        }
        // Segments outside the format have no characters.
        for (int s = 0; s < kSegmentCount; ++s) {
            // A start of -1 marks a segment without characters. This also covers the day in "1d
            // 06:00:00": it is visible, but in format 1 it is no segment and can't be made active.
            if (s < c.first || s > c.last) {
                EXPECT_EQ(t.ranges[static_cast<size_t>(s)].start, -1) << "segment " << s;
            }
        }
    }
    // The formats run from 0 to 5. A number outside them, below or above, gives an empty text and
    // no first segment, even though the value itself is valid.
    for (int bad : {-1, 6, 100}) {
        const TimeSpanText t = formatTimeSpan(TimeSpan(kSecond), bad);
        EXPECT_EQ(t.text, "");
        EXPECT_EQ(t.first, kSegmentNone);
    }
}

TEST(TimeSpanTextTest, SteppingWrapsWithoutCarrying)
{
    // One step of one segment: the value before, the direction, the size of the step and the value
    // after. The other segments must come through unchanged.
    struct Case {
        const char* name;
        TimeSpan value;
        int segment;
        bool up;
        uint64_t step;
        TimeSpan expected;
    };
    // The hours aren't limited here, so hms(30, 0, 0) is a day and six hours; the row that steps
    // it relies on that.
    const auto hms = [](uint64_t h, uint64_t m, uint64_t s) { return TimeSpan::fromParts(0, h, m, s, 0, 0); };
    // Passing the top gives 0 and passing the bottom gives the top, whatever the size of the step;
    // the remainder is dropped. Minutes up by 10: 49 gives 59, but 50 would give 60 and so becomes
    // 0. Down by 10: 10 gives 0, but 5 is less than the step and becomes 59, not 55.
    const Case cases[] = {
        {"58 minutes up", hms(1, 58, 7), kSegmentMinutes, true, 1, hms(1, 59, 7)},
        {"59 minutes up wraps, no carry", hms(1, 59, 7), kSegmentMinutes, true, 1, hms(1, 0, 7)},
        {"0 minutes down", hms(1, 0, 7), kSegmentMinutes, false, 1, hms(1, 59, 7)},
        {"59 seconds up", hms(1, 2, 59), kSegmentSeconds, true, 1, hms(1, 2, 0)},
        {"22 hours up", hms(22, 0, 0), kSegmentHours, true, 1, hms(23, 0, 0)},
        {"23 hours up wraps to 0", hms(23, 5, 0), kSegmentHours, true, 1, hms(0, 5, 0)},
        {"0 hours down gives 23", hms(0, 5, 0), kSegmentHours, false, 1, hms(23, 5, 0)},
        {"hours of 30 hours keep the day", hms(30, 0, 0), kSegmentHours, true, 1, hms(31, 0, 0)},
        {"by 10 below the top", hms(0, 49, 0), kSegmentMinutes, true, 10, hms(0, 59, 0)},
        {"by 10 at top - 9", hms(0, 50, 0), kSegmentMinutes, true, 10, hms(0, 0, 0)},
        {"by 10 at the top", hms(0, 59, 0), kSegmentMinutes, true, 10, hms(0, 0, 0)},
        {"hours by 10", hms(14, 0, 0), kSegmentHours, true, 10, hms(0, 0, 0)},
        {"down by 10 below 10", hms(0, 5, 0), kSegmentMinutes, false, 10, hms(0, 59, 0)},
        {"down by 10 at 10", hms(0, 10, 0), kSegmentMinutes, false, 10, hms(0, 0, 0)},
        {"milliseconds to 999", TimeSpan::fromParts(0, 0, 0, 1, 998, 0), kSegmentMilliseconds, true, 1,
            TimeSpan::fromParts(0, 0, 0, 1, 999, 0)},
        {"milliseconds wrap", TimeSpan::fromParts(0, 0, 0, 1, 999, 0), kSegmentMilliseconds, true, 1,
            TimeSpan::fromParts(0, 0, 0, 1, 0, 0)},
        {"microseconds by 10 at 990", TimeSpan::fromParts(0, 0, 0, 0, 3, 990), kSegmentMicroseconds, true, 10,
            TimeSpan::fromParts(0, 0, 0, 0, 3, 0)},
        {"days up", TimeSpan::fromParts(998, 1, 0, 0, 0, 0), kSegmentDays, true, 1,
            TimeSpan::fromParts(999, 1, 0, 0, 0, 0)},
        {"no segment", hms(1, 2, 3), kSegmentNone, true, 1, hms(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeSpan got = stepSegment(c.value, c.segment, c.up, c.step);
        // Comparing whole tick counts checks more than the stepped segment: a carry into the next
        // one, or a lost day, would change the total as well.
        EXPECT_EQ(got.ticks(), c.expected.ticks());
        EXPECT_TRUE(got.valid());
    }
    // Stepping makes a valid span from any other.
    EXPECT_TRUE(stepSegment(TimeSpan(0, TimeSpan::Invalid), kSegmentSeconds, true, 1).valid());
}

// ---- the spin schedule ------------------------------------------------------------

// Repeats of a button held from `press` for `holdMs`, the clock read every
// millisecond: (time since the press, step) for each.
std::vector<std::pair<DWORD, int>> heldRepeats(DWORD press, DWORD holdMs)
{
    SpinRepeat spin;
    // The press starts the clock of the schedule, so it has to come before the first question
    // whether a repeat is due.
    spin.press(press);
    std::vector<std::pair<DWORD, int>> out;
    // Asking at each millisecond finds the exact moment a repeat falls due. repeat() must be
    // called with that same moment, because the next interval is counted from it.
    for (DWORD t = 1; t <= holdMs; ++t)
        if (spin.due(press + t))
            out.emplace_back(t, spin.repeat(press + t));
    return out;
}

TEST(SpinRepeatTest, AcceleratesAndStepsByTenAfterThreePointTwoSeconds)
{
    // Worked out by hand: 501 (> 500), then 200 ms apart until the first
    // repeat past 800 ms, 150 until past 1600, 100 until past 2400, 50
    // until past 3200; each wait is "more than", so 1 ms is added.
    const std::vector<DWORD> slowTimes = {501, 702, 903, 1054, 1205, 1356, 1507, 1658, 1759, 1860, 1961, 2062, 2163,
        2264, 2365, 2466, 2517, 2568, 2619, 2670, 2721, 2772, 2823, 2874, 2925, 2976, 3027, 3078, 3129, 3180, 3231};
    // The last press lies 256 ms before the 32-bit tick count returns to 0, so the wrap falls
    // inside the first wait of 500 ms. Times must be compared as unsigned differences; a plain
    // comparison of two clock readings would go wrong here.
    for (DWORD press : {DWORD(0), DWORD(123456), DWORD(0xFFFFFF00u)}) { // the last one wraps the tick count
        SCOPED_TRACE(press);
        const auto repeats = heldRepeats(press, 3400);
        // This must stop the test and not just record a failure, because the loops and the last
        // check below index up to and past the slow repeats.
        ASSERT_GT(repeats.size(), slowTimes.size());
        for (size_t i = 0; i < slowTimes.size(); ++i) {
            EXPECT_EQ(repeats[i].first, slowTimes[i]) << "repeat " << i;
            // The repeat at 3231 is the first past 3200 ms but still steps by 1. A repeat that
            // crosses a limit changes the wait and the step of the ones after it, not its own.
            EXPECT_EQ(repeats[i].second, 1) << "repeat " << i;
        }
        // From here every repeat is 11 ms after the last and steps by 10.
        DWORD last = slowTimes.back();
        for (size_t i = slowTimes.size(); i < repeats.size(); ++i) {
            EXPECT_EQ(repeats[i].first, last + 11) << "repeat " << i;
            EXPECT_EQ(repeats[i].second, 10) << "repeat " << i;
            last = repeats[i].first;
        }
        EXPECT_EQ(repeats[slowTimes.size()].first, 3242u);
    }
    // A press starts afresh: level 0 and steps of 1.
    SpinRepeat spin;
    // Holding for 4000 ms takes the schedule to its fastest level, so that the second press has
    // something to reset.
    spin.press(0);
    for (DWORD t = 1; t <= 4000; ++t)
        if (spin.due(t))
            spin.repeat(t);
    EXPECT_EQ(spin.multiplier(), 10);
    spin.press(5000);
    EXPECT_EQ(spin.multiplier(), 1);
    EXPECT_EQ(spin.level(), 0);
    // Exactly 500 ms after the press is still too early, since the wait has to be exceeded; 5501
    // is the first reading that counts. untilDue() allows for this and answers 501, not 500.
    EXPECT_FALSE(spin.due(5500));
    EXPECT_TRUE(spin.due(5501));
    EXPECT_EQ(spin.untilDue(5000), 501u);
}

// ---- the controls on a numeric edit ----------------------------------------------------

std::vector<std::pair<int, int>> g_commands; // (control id, notification) the parent saw

// Records what the controls report to their parent, in order of arrival. The list is a global
// because a window procedure is a plain function and has no test object to write to.
LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) {
        g_commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives each test a parent window with one numeric edit in it. Tests bind their own objects to the
// control and add further controls where they need them; the objects live in the test body, so
// they are gone before TearDown runs.
class PropControlTest : public ::testing::Test {
protected:
    // The id of the fixture's own control. Those made by the tests take others, so that the
    // recorded commands can be told apart.
    static constexpr int kId = 301;

    void SetUp() override
    {
        LoadKSEdit();
        WNDCLASS wc {};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = "PropControlTestParent";
        // The result isn't looked at: SetUp runs for each test, and a class registered by an
        // earlier one serves as well. If there were no class at all, creating the window would
        // fail and the check below would stop the test.
        RegisterClass(&wc);
        m_parent = CreateWindowEx(0, "PropControlTestParent", "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
            300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        m_control = numericEdit(kId, 10, 0);
        ASSERT_NE(m_control, nullptr);
        // Drops whatever the parent heard while the controls were being created, so that a test
        // sees only what it caused itself.
        g_commands.clear();
    }
    void TearDown() override
    {
        // Tests that drive the clock by hand leave it that way, also when they stop early at a
        // failed check. The next test must find the normal clock again.
        harness::useManualClock(false);
        // The window may be null if SetUp failed halfway. Destroying the parent takes the controls
        // still in it along.
        if (IsWindow(m_parent))
            DestroyWindow(m_parent);
    }

    // Makes a numeric edit as a child of the test's parent window. The caller picks y so that
    // several don't cover each other, and style adds to the common ones. The result may be null;
    // callers that depend on it check that or let Attach refuse it.
    HWND numericEdit(int id, int y, DWORD style)
    {
        return CreateWindowEx(0, KSEDIT_CLASS, "Interval", WS_CHILD | WS_VISIBLE | KSES_CAPTION(3) | style, 10, y, 240,
            20, m_parent, vtHandleFromId<HMENU>(id), nullptr, nullptr);
    }
    // The edit window inside the control, which holds the text, the selection and the focus. It is
    // asked for by message, so it also works on controls without an object bound to them.
    static HWND inner(HWND control) { return reinterpret_cast<HWND>(SendMessage(control, KSM_GETEDIT, 0, 0)); }
    // Reads at most 255 characters. The buffer starts out empty, so a window that gives no text
    // yields an empty string.
    static std::string text(HWND window)
    {
        char buf[256] = "";
        GetWindowText(window, buf, sizeof buf);
        return buf;
    }
    // Start and end of the selection, the end not included; the pair can be compared directly with
    // a segment's range.
    static std::pair<DWORD, DWORD> selection(HWND edit)
    {
        DWORD a = 0, b = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    // A key pressed and released on the focused inner edit.
    static void key(HWND edit, UINT vk)
    {
        // The harness sends keys to the focused window, so the focus has to be set before them.
        // The messages wait in the queue until they are pumped, and only then may the caller look
        // at the text.
        SetFocus(edit);
        harness::keyDown(vk);
        harness::keyUp(vk);
        harness::pumpPending();
    }
    // A click on the inner edit just right of character `index`'s left edge.
    static void clickChar(HWND edit, int index)
    {
        const std::string t = text(edit);
        HDC dc = GetDC(edit);
        HGDIOBJ old = nullptr;
        // The widths must be measured in the edit's own font. Without this the device context
        // would use its default font and the click could land on another character.
        if (auto font = reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT, 0, 0)))
            old = SelectObject(dc, font);
        // The width of the text up to the character and the width including it; the difference is
        // the character itself. For index 4 of "01:02:03" these are the widths of "01:0" and
        // "01:02".
        SIZE before {}, after {};
        GetTextExtentPoint32(dc, t.c_str(), index, &before);
        GetTextExtentPoint32(dc, t.c_str(), index + 1, &after);
        if (old)
            SelectObject(dc, old);
        ReleaseDC(edit, dc);
        RECT r {};
        GetClientRect(edit, &r);
        // The edit draws its text two pixels in; a third of the way into
        // the character lies nearest its left edge.
        harness::click(edit, 2 + before.cx + (after.cx - before.cx) / 3, r.bottom / 2);
        harness::pumpPending();
    }
    // The up (or down) spin button of the control.
    POINT spinPoint(bool up) const
    {
        // The buttons form a strip at the right edge, as wide as the button size, with up in its
        // upper half and down in its lower half. For a size of 16 the points lie 8 from the right
        // edge, at heights 4 and 12.
        RECT r {};
        GetClientRect(m_control, &r);
        const int s = GetWindowWord(m_control, KSWW_BUTTONSIZE);
        return {r.right - s / 2, up ? s / 4 : s / 2 + s / 4};
    }

    // Created in SetUp and destroyed in TearDown, together with its children.
    HWND m_parent = nullptr;
    // A child of the parent window. An object bound to it destroys it on its own end, so a test
    // must not use it after that object has gone.
    HWND m_control = nullptr;
};

TEST_F(PropControlTest, NumericEditKeepsSettingsAndForwardsThemOnceBound)
{
    // The control is made with KSES_REAL because the values below have fractions that must arrive
    // whole.
    HWND real = numericEdit(302, 40, KSES_REAL);
    CNumericEdit edit(WS_CHILD);
    EXPECT_EQ(edit.style(), static_cast<DWORD>(WS_CHILD));
    EXPECT_EQ(edit.minimum(), 0.0);
    EXPECT_EQ(edit.maximum(), 100000.0);
    EXPECT_EQ(edit.increment(), 1.0);
    // Unbound: kept, the control untouched.
    edit.SetMaximum(7.0);
    edit.SetValue(3);
    // Starts at a value the control would not give, so that a message left unanswered can't pass
    // for the expected 0.
    double shown = -1;
    SendMessage(real, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown, 0.0);
    double v = 0;
    edit.GetValue(v);
    EXPECT_EQ(v, 3.0);

    ASSERT_TRUE(edit.Attach(real));
    EXPECT_FALSE(edit.Attach(m_control)); // bound already
    // Bound: each setting reaches the control, which clamps as it does.
    edit.SetMaximum(50);
    // 70.25 lies above the maximum of 50 just set. Reading gives 50, which shows that the number
    // comes from the control and not from a copy kept in the object.
    edit.SetValue(70.25);
    edit.GetValue(v);
    EXPECT_EQ(v, 50.0);
    // The minimum goes first: the object starts with 0, and -2.75 lies below that.
    edit.SetMinimum(-10.0);
    edit.SetValue(-2.75);
    // Reading into a whole number cuts the fraction off and doesn't round: -2.75 gives -2 where
    // rounding down would give -3, and 2.75 gives 2 where rounding to the nearest would give 3.
    int whole = 0;
    edit.GetValue(whole);
    EXPECT_EQ(whole, -2); // toward zero
    edit.SetValue(2.75);
    edit.GetValue(whole);
    EXPECT_EQ(whole, 2);
    edit.SetIncrement(0.5);
    double step = 0;
    SendMessage(real, KSM_GETSTEP, 0, reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ(step, 0.5);
    edit.SetTextLimit(3);
    short limit = 0;
    SendMessage(real, KSM_GETLIMITTEXT, 0, reinterpret_cast<LPARAM>(&limit));
    EXPECT_EQ(limit, 3);
}

TEST_F(PropControlTest, NumericEditTextGoesThroughTheInnerEdit)
{
    HWND field = numericEdit(303, 40, KSES_TEXT);
    CNumericEdit edit;
    edit.SetText("kept");
    std::string got;
    edit.GetText(got);
    EXPECT_EQ(got, "kept"); // no window: the stored text
    edit.SetTextLimit(2);   // no window: nothing to do, nothing stored

    ASSERT_TRUE(edit.Attach(field));
    edit.SetText("abcdef");
    EXPECT_EQ(text(inner(field)), "abcdef");
    // Changes the text behind the object's back, as a user's typing would. GetText must ask the
    // window now and not return the "abcdef" it was given last.
    SetWindowText(inner(field), "typed");
    edit.GetText(got);
    EXPECT_EQ(got, "typed");
    // Room for three characters and the terminator. The buffer is filled with x beforehand so that
    // a missing terminator would not go unnoticed.
    char small[4] = {'x', 'x', 'x', 'x'};
    edit.GetText(small, sizeof small);
    EXPECT_STREQ(small, "typ");
    // Reading also renews the stored text, with what fitted into the buffer and not with all that
    // the window holds.
    EXPECT_EQ(edit.storedText(), "typ");
    SetWindowText(inner(field), "");
    edit.GetText(got);
    EXPECT_EQ(got, "");
}

TEST_F(PropControlTest, AttachTakesOnlyANumericEdit)
{
    HWND plain = CreateWindowEx(0, "EDIT", "12:00", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, m_parent,
        vtHandleFromId<HMENU>(304), nullptr, nullptr);
    // A refused Attach must leave the window as it was. The window procedure is compared because a
    // binding that gave up too late could leave it replaced.
    const LONG_PTR procBefore = GetWindowLongPtr(plain, GWLP_WNDPROC);
    CTimeSpanEdit field;
    EXPECT_EQ(field.Attach(plain), FALSE);
    EXPECT_EQ(GetWindowLongPtr(plain, GWLP_WNDPROC), procBefore);
    EXPECT_EQ(text(plain), "12:00");
    EXPECT_EQ(field.hwnd(), nullptr);
    EXPECT_EQ(field.Attach(nullptr), FALSE);

    EXPECT_EQ(field.Attach(m_control), TRUE);
    // Binding also fills the field: the text of the starting value appears at once, without a call
    // to SetValue.
    EXPECT_EQ(field.innerEdit(), inner(m_control));
    EXPECT_EQ(text(inner(m_control)), "00:00:00"); // format 1, value 0
    EXPECT_EQ(field.upperBound().ticks(), TimeSpan::fromParts(0, 23, 59, 59, 0, 0).ticks());
}

TEST_F(PropControlTest, ClickAndArrowKeysStepTheSegments)
{
    CTimeSpanEdit field;
    ASSERT_TRUE(field.Attach(m_control));
    field.SetFormat(2);
    field.SetValue(TimeSpan::fromParts(0, 1, 2, 3, 4, 0));
    HWND edit = field.innerEdit();
    EXPECT_EQ(text(edit), "01:02:03.004");

    // Character 4 lies inside the minutes, which run from 3 to 5. The click makes the segment
    // active and selects all of it, although the caret alone would land between its two digits.
    clickChar(edit, 4); // the "2" of "02"
    EXPECT_EQ(field.activeSegment(), kSegmentMinutes);
    EXPECT_EQ(field.activeMaximum(), 59u);
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(3), DWORD(5)));
    key(edit, VK_UP);
    EXPECT_EQ(text(edit), "01:03:03.004");
    EXPECT_EQ(field.GetValue().ticks(), TimeSpan::fromParts(0, 1, 3, 3, 4, 0).ticks());
    // Stepping writes the whole text anew, which would lose the selection. It has to be put back
    // on the same segment so that the next arrow key still shows what it will change.
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(3), DWORD(5)));

    clickChar(edit, 10); // the milliseconds
    EXPECT_EQ(field.activeSegment(), kSegmentMilliseconds);
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(9), DWORD(12)));
}

TEST_F(PropControlTest, KeystrokeTable)
{
    // A run of keys on a fresh field, with the text and the active segment that must be there at
    // the end.
    struct Case {
        const char* name;
        int format;
        TimeSpan start;
        std::vector<UINT> keys; // after Right has made the format's first segment active
        const char* text;
        int active;
        bool selected = true; // the active segment's characters are selected
    };
    const auto hms = [](uint64_t h, uint64_t m, uint64_t s) { return TimeSpan::fromParts(0, h, m, s, 0, 0); };
    // Two rows traced: 00:58:00 with Right, Up, Up goes to the minutes, then 59, then 0, and the
    // hours stay 0. In format 5, 1 s 2 ms with Right, Right, Down reaches the microseconds and
    // wraps 0 to 999 without borrowing from the 2 ms, hence "01:002.999".
    const Case cases[] = {
        {"up on the first", 1, hms(1, 2, 3), {VK_UP}, "02:02:03", kSegmentHours},
        {"left before the first stays", 1, hms(1, 2, 3), {VK_LEFT, VK_UP}, "02:02:03", kSegmentHours},
        {"right to minutes, 58 up twice", 1, hms(0, 58, 0), {VK_RIGHT, VK_UP, VK_UP}, "00:00:00", kSegmentMinutes},
        {"right past the last stays", 1, hms(0, 0, 0), {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN}, "00:00:59",
            kSegmentSeconds},
        {"hours down from 0 give 23", 1, hms(0, 0, 0), {VK_DOWN}, "23:00:00", kSegmentHours},
        {"hours up from 23 give 0", 2, hms(23, 0, 0), {VK_UP}, "00:00:00.000", kSegmentHours},
        {"milliseconds run to 999", 2, TimeSpan::fromParts(0, 0, 0, 0, 998, 0), {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_UP},
            "00:00:00.999", kSegmentMilliseconds},
        {"milliseconds wrap after 999", 2, TimeSpan::fromParts(0, 0, 0, 0, 999, 0),
            {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_UP}, "00:00:00.000", kSegmentMilliseconds},
        {"back left to hours", 2, hms(5, 0, 0), {VK_RIGHT, VK_RIGHT, VK_LEFT, VK_LEFT, VK_DOWN}, "04:00:00.000",
            kSegmentHours},
        {"days of format 0", 0, TimeSpan::fromParts(1, 2, 3, 4, 0, 0), {VK_DOWN}, "000:02:03:04", kSegmentDays},
        {"microseconds of format 5", 5, TimeSpan::fromParts(0, 0, 0, 1, 2, 0), {VK_RIGHT, VK_RIGHT, VK_DOWN},
            "01:002.999", kSegmentMicroseconds},
        {"a day in front keeps", 1, hms(30, 0, 0), {VK_UP}, "1d 07:00:00", kSegmentHours},
        // Home and End move the caret as in any edit and leave the value.
        {"other keys pass", 1, hms(1, 2, 3), {VK_HOME, VK_END}, "01:02:03", kSegmentHours, false},
    };
    // Each case makes a control of its own, as the one before was destroyed with its object; the
    // ids start at 401.
    int id = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTimeSpanEdit field; // destroys its control at the end of the case
        ASSERT_TRUE(field.Attach(numericEdit(++id, 40, 0)));
        field.SetFormat(c.format);
        field.SetValue(c.start);
        HWND edit = field.innerEdit();
        // With no segment active, the first Right picks the first of the format instead of moving
        // on. The keys of the case count from there.
        key(edit, VK_RIGHT);
        for (UINT k : c.keys)
            key(edit, k);
        EXPECT_EQ(text(edit), c.text);
        EXPECT_EQ(field.activeSegment(), c.active);
        // The object's own idea of the text must agree with what the window shows, or the ranges
        // taken from it below would not fit the characters.
        EXPECT_EQ(field.fieldText(), c.text);
        const SegmentRange r = field.segmentRange(c.active);
        // Left out for the row with Home and End: those keys move the caret and so undo the
        // selection, while the segment stays active.
        if (c.selected) {
            EXPECT_EQ(selection(edit), std::make_pair(DWORD(r.start), DWORD(r.end)));
        }
    }
}

TEST_F(PropControlTest, NothingCanBeTypedOrSelectedWhole)
{
    CTimeSpanEdit field;
    ASSERT_TRUE(field.Attach(m_control));
    field.SetValue(TimeSpan::fromParts(0, 1, 2, 3, 0, 0));
    HWND edit = field.innerEdit();
    // Up without a segment changes nothing.
    key(edit, VK_UP);
    EXPECT_EQ(text(edit), "01:02:03");
    key(edit, VK_RIGHT);
    key(edit, VK_RIGHT); // minutes
    // The minutes, characters 3 to 5. Kept to show later that selecting all has left them
    // selected.
    const auto selected = selection(edit);
    SetFocus(edit);
    harness::typeText("5x:");
    harness::keyDown(VK_BACK);
    harness::keyUp(VK_BACK);
    harness::keyDown(VK_DELETE);
    harness::keyUp(VK_DELETE);
    harness::pumpPending();
    // Pasting and replacing the selection reach the edit as messages without a key, so blocking
    // characters alone would not stop them.
    SendMessage(edit, WM_PASTE, 0, 0);
    SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("99"));
    EXPECT_EQ(text(edit), "01:02:03");
    EXPECT_EQ(field.GetValue().ticks(), TimeSpan::fromParts(0, 1, 2, 3, 0, 0).ticks());
    // Tab into the field selects all: nothing happens.
    SendMessage(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(selection(edit), selected);
    // Any other selection goes through.
    SendMessage(edit, EM_SETSEL, 1, 2);
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(1), DWORD(2)));
    // Nothing of this told the dialog that typing began.
    for (const auto& [id, code] : g_commands)
        EXPECT_NE(code, KSN_EDITSTART) << "from " << id;
}

TEST_F(PropControlTest, BoundsPullTheValueOnlyWhenSet)
{
    CTimeSpanEdit field;
    ASSERT_TRUE(field.Attach(m_control));
    field.SetFormat(2);
    // The value is 0 and lies below the new bound, so it is raised to 1 ms and the text follows.
    field.SetLowerBound(TimeSpan::fromParts(0, 0, 0, 0, 1, 0));
    EXPECT_EQ(field.GetValue().ticks(), kMs);
    EXPECT_EQ(text(field.innerEdit()), "00:00:00.001");
    // The bound is 24:59:59.999, more than a day. The value of 1 ms is already below it and isn't
    // touched.
    field.SetUpperBound(TimeSpan::fromParts(0, 24, 59, 59, 999, 0));
    EXPECT_EQ(field.GetValue().ticks(), kMs);
    // SetValue doesn't look at the bounds: 0 stays although the lower bound is 1 ms. Only setting
    // a bound moves the value, so the order of the calls matters.
    field.SetValue(TimeSpan(0));
    EXPECT_EQ(field.GetValue().ticks(), 0u); // as given
    EXPECT_EQ(text(field.innerEdit()), "00:00:00.000");
    field.SetValue(TimeSpan::fromParts(0, 30, 0, 0, 0, 0));
    // The same bound as before, set again: now the value of 30 hours lies above it and is pulled
    // down to 24:59:59.999, shown as a day and 00:59:59.999.
    field.SetUpperBound(TimeSpan::fromParts(0, 24, 59, 59, 999, 0));
    EXPECT_EQ(text(field.innerEdit()), "1d 00:59:59.999");
    // An invalid bound compares false: the value stays.
    field.SetLowerBound(TimeSpan(kSecond * 100000, TimeSpan::Invalid));
    EXPECT_EQ(field.GetValue().ticks(), TimeSpan::fromParts(0, 24, 59, 59, 999, 0).ticks());
    // Before the window exists the bound still applies; the text waits.
    CTimeSpanEdit unbound;
    unbound.SetLowerBound(TimeSpan(5 * kSecond));
    EXPECT_EQ(unbound.GetValue().ticks(), 5 * kSecond);
    // There is no format 9, so the call is ignored and the starting format 1 remains.
    unbound.SetFormat(9);
    EXPECT_EQ(unbound.format(), 1);
    unbound.SetFormat(3);
    EXPECT_EQ(unbound.format(), 3);
    EXPECT_EQ(unbound.firstSegment(), kSegmentMinutes);
    EXPECT_EQ(unbound.lastSegment(), kSegmentMilliseconds);
}

TEST_F(PropControlTest, SpinClickStepsOnceAndTellsTheDialog)
{
    CTimeSpanEdit field;
    ASSERT_TRUE(field.Attach(m_control));
    field.SetValue(TimeSpan::fromParts(0, 1, 2, 3, 0, 0));
    HWND edit = field.innerEdit();
    key(edit, VK_RIGHT);
    key(edit, VK_RIGHT); // minutes
    // The arrow keys above may have told the parent something; the list below should hold the
    // clicks alone.
    g_commands.clear();

    POINT up = spinPoint(true), down = spinPoint(false);
    // Press and release without a wait between them: no repeat falls due, and the single step
    // comes with the release.
    harness::click(m_control, up.x, up.y);
    harness::pumpPending();
    EXPECT_EQ(text(edit), "01:03:03");
    harness::click(m_control, down.x, down.y);
    harness::click(m_control, down.x, down.y);
    harness::pumpPending();
    EXPECT_EQ(text(edit), "01:01:03");
    // Each click tells the parent two things, 1 and then 3, whichever button it was. Three clicks
    // make six entries, and their order counts.
    const std::vector<std::pair<int, int>> told = {{kId, 1}, {kId, 3}, {kId, 1}, {kId, 3}, {kId, 1}, {kId, 3}};
    EXPECT_EQ(g_commands, told);
    // After the release the control must be at rest: no spin running and the mouse capture given
    // back, otherwise later clicks elsewhere would still go to it.
    EXPECT_EQ(field.spinState(), CTimeSpanEdit::SpinNone);
    EXPECT_EQ(GetCapture(), nullptr);

    // The caption is no spin button: nothing starts.
    g_commands.clear();
    // Two pixels from the left edge, where the caption stands, far from the strip of buttons on
    // the right.
    harness::click(m_control, 2, 5);
    harness::pumpPending();
    EXPECT_TRUE(g_commands.empty());
    EXPECT_EQ(text(edit), "01:01:03");
}

TEST_F(PropControlTest, HeldSpinAcceleratesOnTheClock)
{
    // Has to be on before the button goes down, so that the press is timed on the same clock as
    // the repeats.
    harness::useManualClock(true);
    CTimeSpanEdit field;
    ASSERT_TRUE(field.Attach(m_control));
    field.SetFormat(2);
    HWND edit = field.innerEdit();
    // The first Right takes the hours, and three more reach the milliseconds, the last segment of
    // format 2.
    for (int i = 0; i < 4; ++i)
        key(edit, VK_RIGHT); // milliseconds
    ASSERT_EQ(field.activeSegment(), kSegmentMilliseconds);

    const POINT up = spinPoint(true);
    harness::mouseDown(m_control, up.x, up.y);
    harness::pumpPending();
    EXPECT_EQ(field.spinState(), CTimeSpanEdit::SpinUp);
    // The clock moves one millisecond at a time with the queue emptied after each. Larger strides
    // would make a repeat come late and shift all those after it, as each wait counts from the
    // repeat before. The hold ends at 3300, between the repeats at 3297 and 3308.
    for (int t = 1; t <= 3300; ++t) {
        harness::advanceClock(1);
        harness::pumpPending();
        if (t == 500) {
            EXPECT_EQ(text(edit), "00:00:00.000") << "no repeat until more than 500 ms";
        }
        if (t == 501) {
            EXPECT_EQ(text(edit), "00:00:00.001");
        }
        if (t == 3231) {
            EXPECT_EQ(text(edit), "00:00:00.031");
            EXPECT_EQ(field.stepMultiplier(), 1);
        }
    }
    EXPECT_EQ(field.stepMultiplier(), 10);
    // 31 steps of 1 before 3.2 s, then 10 at 3242, 3253, ... 3297 (six),
    // and one more of 10 at the release.
    EXPECT_EQ(text(edit), "00:00:00.091");
    // The release makes a step of its own with the multiplier reached by then: 91 + 10 = 101.
    harness::mouseUp(m_control, up.x, up.y);
    harness::pumpPending();
    EXPECT_EQ(text(edit), "00:00:00.101");
    EXPECT_EQ(field.spinState(), CTimeSpanEdit::SpinNone);
    // The next press starts slow again: one click, one step of 1.
    harness::click(m_control, up.x, up.y);
    harness::pumpPending();
    EXPECT_EQ(text(edit), "00:00:00.102");
}

TEST_F(PropControlTest, HeldSpinDownByTenWrapsToTheTop)
{
    harness::useManualClock(true);
    CTimeSpanEdit field;
    ASSERT_TRUE(field.Attach(m_control));
    // Starting at 0 makes the very first step down wrap, so the count of 31 includes the change
    // from 0 to 59.
    field.SetValue(TimeSpan::fromParts(0, 0, 0, 0, 0, 0));
    HWND edit = field.innerEdit();
    key(edit, VK_RIGHT);
    key(edit, VK_RIGHT);
    key(edit, VK_RIGHT); // seconds
    const POINT down = spinPoint(false);
    harness::mouseDown(m_control, down.x, down.y);
    harness::pumpPending();
    // 3242 ms is the moment of the first repeat that steps by 10; the loop stops right on it.
    for (int t = 1; t <= 3242; ++t) {
        harness::advanceClock(1);
        harness::pumpPending();
    }
    // 31 steps down from 0: 59, 58, ... 29; then 10 down: 19.
    EXPECT_EQ(text(edit), "00:00:19");
    // Twice 11 ms more, enough for exactly two fast repeats.
    for (int t = 0; t < 22; ++t) {
        harness::advanceClock(1);
        harness::pumpPending();
    }
    // 3253: 9, 3264: 9 < 10 gives the top, 59.
    EXPECT_EQ(text(edit), "00:00:59");
    harness::mouseUp(m_control, down.x, down.y);
    harness::pumpPending();
    // The release steps down by 10 once more, from 59 to 49.
    EXPECT_EQ(text(edit), "00:00:49");
}

// In a dialog as the property editors hold it: Tab reaches the field,
// the keys go through the dialog's keyboard handling, and the value stays
// with the object after the dialog has gone.
constexpr int kDialogField = 1001;
// Both items are tab stops, so Tab on the button moves on to the field. The test depends on that.
const VtDlgItem kFieldDialogItems[] = {
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 150, 7, 50, 14},
    {kDialogField, KSEDIT_CLASS, "Interval:", WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(3), 0, 7, 7, 130, 12},
};
// The number of items is taken from the array, so another control can be added there without a
// change here.
const VtDlgTemplate kFieldDialog = {nullptr, 0, "Time", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 210,
    30, kFieldDialogItems, static_cast<int>(std::size(kFieldDialogItems)), "MS Sans Serif", 8};

// The object comes in as the dialog's parameter and outlives the dialog. It is bound while the
// dialog is being set up, so the field already has its format and value when the first key
// arrives.
INT_PTR CALLBACK fieldDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        auto* field = reinterpret_cast<CTimeSpanEdit*>(lParam);
        field->Attach(GetDlgItem(dialog, kDialogField));
        field->SetFormat(2);
        field->SetValue(TimeSpan::fromParts(0, 12, 0, 0, 0, 0));
        return TRUE;
    }
    // Reached by the click on OK that the responder sends; it ends the modal call in the test with
    // IDOK.
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

// The queue run as the dialog's own loop runs it: keys through
// IsDialogMessage first.
void pumpDialog(HWND dialog)
{
    MSG m {};
    // A message that IsDialogMessage has handled must not be dispatched as well, or a key would
    // act twice. With an empty queue the loop ends at once and doesn't wait.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessage(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

void dialogKey(HWND dialog, UINT vk)
{
    // Sets no focus, unlike key(): the keys must go to wherever Tab has put it, and through the
    // dialog's handling.
    harness::keyDown(vk);
    harness::keyUp(vk);
    pumpDialog(dialog);
}

TEST_F(PropControlTest, FieldInADialogTakesTabAndArrows)
{
    CTimeSpanEdit field;
    std::string seen, afterTab;
    std::pair<DWORD, DWORD> selectedAfterTab;
    // Runs while the modal call below is still in progress, so the field is bound by then. It
    // captures the test's locals by reference, and for that reason it is removed again as soon as
    // the dialog has ended.
    harness::setDialogResponder([&](HWND dialog) {
        HWND edit = field.innerEdit();
        key(edit, VK_RIGHT); // hours
        // The focus is moved away first so that Tab has a way to go. The hours chosen just before
        // must still be the active segment when it comes back.
        SetFocus(GetDlgItem(dialog, IDOK));
        dialogKey(dialog, VK_TAB);
        afterTab = text(edit);
        selectedAfterTab = selection(edit);
        // From the hours: Right to the minutes, Up makes them 01, two more Rights reach the
        // milliseconds, and Down wraps 000 to 999. Together 12:01:00.999.
        for (UINT k : {VK_RIGHT, VK_UP, VK_RIGHT, VK_RIGHT, VK_DOWN})
            dialogKey(dialog, k);
        seen = text(edit);
        SendMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    const INT_PTR result
        = DialogBoxIndirectParam(nullptr, &kFieldDialog, m_parent, fieldDialogProc, reinterpret_cast<LPARAM>(&field));
    harness::setDialogResponder(nullptr);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(afterTab, "12:00:00.000");
    // Tab neither selects the whole text nor changes the segment.
    EXPECT_EQ(selectedAfterTab, std::make_pair(DWORD(0), DWORD(2)));
    EXPECT_EQ(seen, "12:01:00.999");
    EXPECT_EQ(field.GetValue().ticks(), TimeSpan::fromParts(0, 12, 1, 0, 999, 0).ticks());
    // The window went with the dialog and the object has let go of it, yet the value above could
    // still be read.
    EXPECT_EQ(field.hwnd(), nullptr);
}

TEST_F(PropControlTest, TwoFieldsKeepTheirOwnKeys)
{
    HWND second = numericEdit(305, 40, 0);
    CTimeSpanEdit a, b;
    ASSERT_TRUE(a.Attach(m_control));
    ASSERT_TRUE(b.Attach(second));
    a.SetValue(TimeSpan::fromParts(0, 1, 0, 0, 0, 0));
    b.SetValue(TimeSpan::fromParts(0, 2, 0, 0, 0, 0));
    key(a.innerEdit(), VK_RIGHT);
    key(a.innerEdit(), VK_UP);
    EXPECT_EQ(text(a.innerEdit()), "02:00:00");
    // Both fields now show the same text, one by a step and the other because it was left alone.
    // The missing active segment of the second proves that the keys didn't reach it.
    EXPECT_EQ(text(b.innerEdit()), "02:00:00");
    EXPECT_EQ(b.activeSegment(), kSegmentNone);
    key(b.innerEdit(), VK_RIGHT);
    key(b.innerEdit(), VK_DOWN);
    EXPECT_EQ(text(b.innerEdit()), "01:00:00");
    // The value of the first is checked again after the keys to the second, so mixing in either
    // direction would be caught.
    EXPECT_EQ(a.GetValue().ticks(), TimeSpan::fromParts(0, 2, 0, 0, 0, 0).ticks());
}

TEST_F(PropControlTest, DestroyingAnObjectDestroysItsControl)
{
    HWND numeric = numericEdit(306, 40, 0);
    HWND span = numericEdit(307, 70, 0);
    // Fetched beforehand, as the control can't be asked for its inner edit once it has been
    // destroyed.
    HWND spanEdit = inner(span);
    {
        // The inner block ends the life of both objects while the parent window still stands, so
        // the windows can only have gone through the destructors.
        CNumericEdit a;
        CTimeSpanEdit b;
        ASSERT_TRUE(a.Attach(numeric));
        ASSERT_TRUE(b.Attach(span));
    }
    EXPECT_FALSE(IsWindow(numeric));
    EXPECT_FALSE(IsWindow(span));
    EXPECT_FALSE(IsWindow(spanEdit));
}

TEST_F(PropControlTest, DestroyingTheControlFirstLeavesTheObjectSafe)
{
    // Held by pointer so that the object can be ended at a chosen point, after its window has
    // gone.
    auto field = std::make_unique<CTimeSpanEdit>();
    ASSERT_TRUE(field->Attach(m_control));
    DestroyWindow(m_control);
    // The object must notice that its window is destroyed and drop the handle. Otherwise the next
    // call, and the destructor at the end, would work on a window that no longer exists.
    EXPECT_EQ(field->hwnd(), nullptr);
    field->SetValue(TimeSpan(kSecond)); // no window: stored only
    EXPECT_EQ(field->GetValue().ticks(), kSecond);
    field.reset();
}

} // namespace

} // namespace propctl
