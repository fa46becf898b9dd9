// The numeric edit control as a dialog uses it: keystrokes to its inner
// edit, its messages, the mouse on its buttons, its layout, its style
// dialog, and the notifications and beeps that follow.
#include "ksedit.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace harness = vtsys::harness;

// A global because the window procedure has no pointer to the fixture. Tests call reset() after
// their preparation, so that the list holds just the codes of the steps under test.
std::vector<int> g_kseCodes; // notification codes the parent saw, in order

// Records the high word of WM_COMMAND, the notification code, and drops the control's id: tests
// with two controls on this parent have to tell them apart by the order of their actions.
LRESULT CALLBACK kseParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) {
        g_kseCodes.push_back(HIWORD(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class KsEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = kseParentProc;
        wc.lpszClassName = "KsEditTestParent";
        // Runs again for each test. From the second time on it fails because the class already
        // exists, which does no harm: the window creation below finds the class of the first call.
        RegisterClass(&wc);
        m_parent = CreateWindowEx(
            0, "KsEditTestParent", "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        reset();
    }
    void TearDown() override
    {
        // Destroying the parent destroys its child controls too, so a test may leave its controls
        // behind. The clock is set back here because the manual clock belongs to the harness, not
        // to one test.
        DestroyWindow(m_parent);
        harness::useManualClock(false);
    }

    static void reset()
    {
        g_kseCodes.clear();
        harness::clearBeeps();
    }
    HWND create(DWORD style, const char* caption = "", int width = 120, int height = 20)
    {
        // The child id is 101, the id by which DialogHelpersReachTheFieldByItsId looks the field
        // up. Controls of one test may share it as long as they are reached by handle.
        return CreateWindowEx(0, KSEDIT_CLASS, caption, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, m_parent,
            vtHandleFromId<HMENU>(101), nullptr, nullptr);
    }
    static HWND inner(HWND c) { return reinterpret_cast<HWND>(SendMessage(c, KSM_GETEDIT, 0, 0)); }
    static double get(HWND c, UINT msg)
    {
        // A start value that no test expects: if the control writes nothing through the pointer,
        // the comparison fails instead of passing on a stray 0.
        double v = -12345;
        SendMessage(c, msg, 0, reinterpret_cast<LPARAM>(&v));
        return v;
    }
    // Numeric fields take the address of a double. SendMessage returns after the message is
    // handled, so the address of the parameter lives long enough.
    static void set(HWND c, UINT msg, double v) { SendMessage(c, msg, 0, reinterpret_cast<LPARAM>(&v)); }
    static std::string innerText(HWND c)
    {
        char buf[512] = "";
        GetWindowText(inner(c), buf, sizeof buf);
        return buf;
    }
    // Screen rectangles are shifted by the control's own corner, so tests compare coordinates
    // relative to the control. The position 10, 10 in the parent and the parent's frame drop out.
    static RECT innerRect(HWND c)
    {
        RECT outer {}, rc {};
        GetWindowRect(c, &outer);
        GetWindowRect(inner(c), &rc);
        OffsetRect(&rc, -outer.left, -outer.top);
        return rc;
    }

    HWND m_parent = nullptr;
};

// ---- keystrokes --------------------------------------------------------

struct KseKey {
    UINT msg;
    WPARAM key;
};
KseKey kseChar(WPARAM c)
{
    return {WM_CHAR, c};
}
// Sent straight to the inner edit, a WM_KEYDOWN is not translated into a WM_CHAR. Cases that want
// both, as a keyboard gives them, list the character too, for example 27 after VK_ESCAPE.
KseKey kseKeyDown(WPARAM vk)
{
    return {WM_KEYDOWN, vk};
}

// One row of the keystroke table. Beeps and codes are counted from the first key on, not from the
// setting of `before`.
struct KseKeyCase {
    const char* name;
    DWORD style;
    const char* before; // put in the field, caret at `caret` (-1: the end), not typing
    int caret;
    std::vector<KseKey> keys;
    const char* after;
    unsigned beeps;
    std::vector<int> codes;
};

TEST_F(KsEditTest, KeystrokesFollowTheTextRules)
{
    // Characters 38 and 40 share their codes with '&' and '(': a numeric field takes them as a
    // step up and down, a text field as text. Range and step are the defaults 0, 100 and 1, so 0.5
    // cannot step down and 100 cannot step up. A refused key still starts typing, hence
    // KSN_EDITSTART beside a beep. Deleting the "e" of "1e-5" would leave "1-5", so it is undone.
    // Enter on 500 beeps twice and sends no KSN_EDITEND, because typing goes on.
    const KseKeyCase cases[] = {
        {"digit", 0, "12", -1, {kseChar('3')}, "123", 0, {KSN_EDITSTART}},
        {"letter", 0, "12", -1, {kseChar('a')}, "12", 1, {KSN_EDITSTART}},
        {"point in integer style", 0, "12", -1, {kseChar('.')}, "12", 1, {KSN_EDITSTART}},
        {"exponent in integer style", 0, "12", -1, {kseChar('e')}, "12", 1, {KSN_EDITSTART}},
        {"minus first", 0, "", -1, {kseChar('-')}, "-", 0, {KSN_EDITSTART}},
        {"minus after a digit", 0, "1", -1, {kseChar('-')}, "1", 1, {KSN_EDITSTART}},
        {"minus before a minus", KSES_REAL, "-", -1, {kseChar('-')}, "-", 1, {KSN_EDITSTART}},
        {"plus anywhere", 0, "1", -1, {kseChar('+'), kseChar('2'), kseChar('+')}, "1+2+", 0, {KSN_EDITSTART}},
        {"point once", KSES_REAL, "2", -1, {kseChar('.'), kseChar('5'), kseChar('.')}, "2.5", 1, {KSN_EDITSTART}},
        {"minus after e", KSES_REAL, "1e", -1, {kseChar('-')}, "1e-", 0, {KSN_EDITSTART}},
        {"minus after E", KSES_REAL, "1E", -1, {kseChar('-')}, "1E-", 0, {KSN_EDITSTART}},
        {"exponent once", KSES_REAL, "1e5", -1, {kseChar('E')}, "1e5", 1, {KSN_EDITSTART}},
        {"exponent too large", KSES_REAL, "1e99", -1, {kseChar('9')}, "1e99", 1, {KSN_EDITSTART}},
        {"refused key keeps the caret", 0, "15", 1, {kseChar('x'), kseChar('0')}, "105", 1, {KSN_EDITSTART}},
        {"backspace", 0, "12", -1, {kseChar(VK_BACK)}, "1", 0, {KSN_EDITSTART}},
        {"text field takes anything", KSES_TEXT, "ab", -1, {kseChar('.'), kseChar('&'), kseChar('(')}, "ab.&(", 0,
            {KSN_EDITSTART}},
        {"step up", 0, "5", -1, {kseChar(38)}, "6", 0, {KSN_STEPPED}},
        {"step below the minimum", KSES_REAL, "0.5", -1, {kseChar(40)}, "0.5", 1, {}},
        {"step down", KSES_REAL, "2.5", -1, {kseChar(40)}, "1.5", 0, {KSN_STEPPED}},
        {"step above the maximum", 0, "100", -1, {kseChar(38)}, "100", 1, {}},
        {"step while typing", 0, "5", -1, {kseChar('0'), kseChar(40)}, "49", 0, {KSN_EDITSTART, KSN_STEPPED}},
        {"escape restores", 0, "12", -1, {kseChar('3'), kseChar('4'), kseKeyDown(VK_ESCAPE), kseChar(27)}, "12", 0,
            {KSN_EDITSTART, KSN_EDITEND}},
        {"escape while not typing", 0, "12", -1, {kseKeyDown(VK_ESCAPE), kseChar(27)}, "12", 0, {}},
        {"enter in range", 0, "5", -1, {kseChar('0'), kseKeyDown(VK_RETURN), kseChar('\r')}, "50", 0,
            {KSN_EDITSTART, KSN_EDITEND}},
        {"enter out of range", 0, "50", -1, {kseChar('0'), kseKeyDown(VK_RETURN), kseChar('\r')}, "500", 2,
            {KSN_EDITSTART}},
        {"enter in a text field", KSES_TEXT, "", -1, {kseChar('x'), kseKeyDown(VK_RETURN)}, "x", 0,
            {KSN_EDITSTART, KSN_EDITEND}},
        {"delete starts typing", 0, "12", 0, {kseKeyDown(VK_DELETE)}, "2", 0, {KSN_EDITSTART}},
        {"delete that breaks the rules", KSES_REAL, "1e-5", 1, {kseKeyDown(VK_DELETE)}, "1e-5", 1, {KSN_EDITSTART}},
    };
    for (const KseKeyCase& k : cases) {
        SCOPED_TRACE(k.name);
        HWND c = create(k.style);
        HWND edit = inner(c);
        // Setting the inner edit's text directly does not start typing, as the case "escape while
        // not typing" shows: no codes follow its Escape.
        SetWindowText(edit, k.before);
        const int caret = k.caret < 0 ? static_cast<int>(std::string(k.before).size()) : k.caret;
        SendMessage(edit, EM_SETSEL, caret, caret);
        // Drops whatever the creation and the preparation caused, so the counts below belong to
        // the keys alone.
        reset();
        for (const KseKey& key : k.keys)
            SendMessage(edit, key.msg, key.key, 0);
        EXPECT_EQ(innerText(c), k.after);
        EXPECT_EQ(harness::beepCount(), k.beeps);
        EXPECT_EQ(g_kseCodes, k.codes);
        // A fresh control for each row keeps a typing state left open by one case, such as "enter
        // out of range", from reaching the next.
        DestroyWindow(c);
    }
}

// Typed numbers a double cannot hold, and texts that are no number, never
// reach the field or the value.
TEST_F(KsEditTest, FieldRefusesNumbersADoubleCannotHold)
{
    // The maximum of 1e300 leaves room for 1e99, which Enter accepts further down; above the
    // default maximum of 100 it would be refused. The value 4 is what the field must fall back to.
    HWND c = create(KSES_REAL);
    set(c, KSM_SETMAX, 1e300);
    set(c, KSM_SETVALUE, 4);
    HWND edit = inner(c);
    for (const char* bad : {"1e999", "nan", "--1", "inf", "1e-5e"}) {
        SCOPED_TRACE(bad);
        reset();
        // The whole text arrives at once here, unlike typed keys, and the refusal puts back the
        // text of the last good value with a single beep.
        SetWindowText(edit, bad);
        EXPECT_EQ(innerText(c), "4");
        EXPECT_EQ(harness::beepCount(), 1u);
        EXPECT_EQ(get(c, KSM_GETVALUE), 4.0);
    }
    // Typed one key at a time: the key that overflows is undone.
    SetWindowText(edit, "");
    reset();
    // The first four keys build "1e99". The fifth would make 1e999, beyond the largest double of
    // about 1.8e308, so that key alone is undone.
    for (char ch : std::string("1e999"))
        SendMessage(edit, WM_CHAR, static_cast<WPARAM>(ch), 0);
    EXPECT_EQ(innerText(c), "1e99");
    EXPECT_EQ(harness::beepCount(), 1u);
    // Until Enter, the typed text is not yet checked against the range; the value read next proves
    // that 1e99 was taken over.
    SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(get(c, KSM_GETVALUE), 1e99);
    // Values set by message that are no finite number change nothing.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        set(c, KSM_SETVALUE, bad);
        set(c, KSM_SETMIN, bad);
        set(c, KSM_SETMAX, bad);
        // A NaN let into the value or a limit would make later comparisons with it false and so
        // switch off clamping. Value, minimum and maximum must be the ones from before.
        EXPECT_EQ(get(c, KSM_GETVALUE), 1e99);
        EXPECT_EQ(get(c, KSM_GETMIN), 0.0);
        EXPECT_EQ(get(c, KSM_GETMAX), 1e300);
    }
}

// Escape takes back the typing only: keys the user typed after it still arrive.
TEST_F(KsEditTest, EscapeLeavesLaterKeysInTheQueue)
{
    HWND c = create(0);
    set(c, KSM_SETVALUE, 12);
    HWND edit = inner(c);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 2, 2);
    // Delivers what the focus change left in the queue, so that reset() afterwards clears its
    // effects too.
    harness::pumpPending();
    reset();
    // Posted, not sent: all five messages wait in the queue while Escape is handled. Code that
    // swallows the character 27 by emptying the queue of characters would lose the "5" and "6" as
    // well.
    PostMessage(edit, WM_CHAR, '3', 0);
    PostMessage(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessage(edit, WM_CHAR, 27, 0);
    PostMessage(edit, WM_CHAR, '5', 0);
    PostMessage(edit, WM_CHAR, '6', 0);
    harness::pumpPending();
    // The restored text has its caret at the start, where "56" goes in.
    EXPECT_EQ(innerText(c), "5612");
    // The second KSN_EDITSTART comes from the "5": Escape ended the typing, so the next key starts
    // it anew.
    EXPECT_EQ(g_kseCodes, (std::vector<int> {KSN_EDITSTART, KSN_EDITEND, KSN_EDITSTART}));
}

// ---- messages ----------------------------------------------------------

struct KseSet {
    UINT msg;
    double value;
};
// One row of the message table: the sets are applied in the listed order, which matters where one
// limit pushes the other, then the state is read back.
struct KseMessageCase {
    const char* name;
    DWORD style;
    std::vector<KseSet> sets;
    double min, max, value;
    const char* text;
};

TEST_F(KsEditTest, MessagesKeepValueAndRange)
{
    // Whole-number fields round a set value down (7.9 to 7, -7.5 to -8), the minimum down and the
    // maximum up, so 2.5 to 9.1 becomes 2 to 10 and the value 0 is lifted to 2. The limit set last
    // wins: with a maximum of 10, a minimum of 20 moves maximum and value to 20. Under "defaults"
    // the value reads 0 while the field stays empty, since nothing was set.
    const KseMessageCase cases[] = {
        {"defaults", 0, {}, 0, 100, 0, ""},
        {"integer value rounded down", 0, {{KSM_SETVALUE, 7.9}}, 0, 100, 7, "7"},
        {"negative rounded down", 0, {{KSM_SETMIN, -10}, {KSM_SETVALUE, -7.5}}, -10, 100, -8, "-8"},
        {"integer limits round outwards", 0, {{KSM_SETMIN, 2.5}, {KSM_SETMAX, 9.1}}, 2, 10, 2, "2"},
        {"value clamped to the maximum", 0, {{KSM_SETVALUE, 500}}, 0, 100, 100, "100"},
        {"minimum above the maximum raises it", 0, {{KSM_SETMAX, 10}, {KSM_SETVALUE, 8}, {KSM_SETMIN, 20}}, 20, 20, 20,
            "20"},
        {"maximum below the minimum lowers it", 0, {{KSM_SETMIN, 7}, {KSM_SETMAX, 5}}, 5, 5, 5, "5"},
        {"maximum clamps the value", 0, {{KSM_SETVALUE, 80}, {KSM_SETMAX, 30}}, 0, 30, 30, "30"},
        // Real values are written as the utility formatter writes them: no zero before the point.
        {"real keeps fractions", KSES_REAL, {{KSM_SETMIN, -1.5}, {KSM_SETMAX, 2.25}, {KSM_SETVALUE, 0.125}}, -1.5, 2.25,
            0.125, ".125"},
        {"real negative", KSES_REAL, {{KSM_SETMIN, -5}, {KSM_SETVALUE, -2.5}}, -5, 100, -2.5, "-2.5"},
    };
    for (const KseMessageCase& m : cases) {
        SCOPED_TRACE(m.name);
        HWND c = create(m.style);
        reset();
        for (const KseSet& s : m.sets)
            set(c, s.msg, s.value);
        // Exact comparison works because the numbers in the table, such as 0.125 and 2.25, have
        // exact binary forms.
        EXPECT_EQ(get(c, KSM_GETMIN), m.min);
        EXPECT_EQ(get(c, KSM_GETMAX), m.max);
        EXPECT_EQ(get(c, KSM_GETVALUE), m.value);
        EXPECT_EQ(innerText(c), m.text);
        EXPECT_TRUE(g_kseCodes.empty()); // setting by message notifies nobody
        DestroyWindow(c);
    }
}

// The helpers a dialog reads and sets a field of its own through: the
// same messages to the field its id names, the minimum set first; a
// missing field reads 0.
TEST_F(KsEditTest, DialogHelpersReachTheFieldByItsId)
{
    HWND c = create(KSES_REAL);
    // The helpers get the parent and an id, never the control's handle; the checks then read the
    // control directly to see that the messages arrived.
    KseSetRange(m_parent, 101, -2, 8.5);
    EXPECT_EQ(get(c, KSM_GETMIN), -2);
    EXPECT_EQ(get(c, KSM_GETMAX), 8.5);
    KseSetValue(m_parent, 101, 3.25);
    EXPECT_EQ(KseValue(m_parent, 101), 3.25);
    EXPECT_EQ(innerText(c), "3.25");
    // Above the maximum of 8.5, so the value is clamped and the helper reads back the limit, not
    // 40.
    KseSetValue(m_parent, 101, 40);
    EXPECT_EQ(KseValue(m_parent, 101), 8.5);
    // A minimum above the old maximum raises it, which the next maximum sets.
    KseSetRange(m_parent, 101, 20, 30);
    EXPECT_EQ(get(c, KSM_GETMIN), 20);
    EXPECT_EQ(get(c, KSM_GETMAX), 30);
    // No child has the id 999.
    EXPECT_EQ(KseValue(m_parent, 999), 0.0);
    DestroyWindow(c);
}

TEST_F(KsEditTest, StepLimitAndSelection)
{
    HWND c = create(KSES_REAL);
    EXPECT_EQ(get(c, KSM_GETSTEP), 1.0);
    set(c, KSM_SETSTEP, 0.1);
    EXPECT_EQ(get(c, KSM_GETSTEP), 0.1);
    set(c, KSM_SETMAX, 0.3);
    // Three steps of 0.1 reach the maximum 0.3, a fourth is refused.
    for (int i = 0; i < 4; ++i)
        SendMessage(inner(c), WM_CHAR, 38, 0);
    // In plain double arithmetic 0.1 + 0.1 + 0.1 is 0.30000000000000004, just above 0.3. The third
    // step has to count as reaching the maximum all the same, and the value read back must be
    // exactly 0.3.
    EXPECT_EQ(innerText(c), ".3");
    EXPECT_EQ(get(c, KSM_GETVALUE), 0.3);
    EXPECT_EQ(harness::beepCount(), 1u);

    WORD limit = 0;
    // The limit comes back twice, as the result and through the WORD pointer. 12 is the default.
    EXPECT_EQ(SendMessage(c, KSM_GETLIMITTEXT, 0, reinterpret_cast<LPARAM>(&limit)), 12);
    EXPECT_EQ(limit, 12);
    SendMessage(c, KSM_SETLIMITTEXT, 5, 0);
    SendMessage(c, KSM_GETLIMITTEXT, 0, reinterpret_cast<LPARAM>(&limit));
    EXPECT_EQ(limit, 5);
    // A width of limit + 1 counting the terminator: five characters.
    set(c, KSM_SETVALUE, 0.123456);
    // Five characters including the point leave four digits, so 0.123456 is rounded to .1235 and
    // not cut to .1234.
    EXPECT_EQ(innerText(c), ".1235");
    // Whole numbers show the value truncated toward zero, and never as "-0".
    HWND whole = create(0);
    set(whole, KSM_SETMIN, -10);
    set(whole, KSM_SETSTEP, 0.5);
    set(whole, KSM_SETVALUE, 0);
    // 40 is the step down: 0 - 0.5 gives -0.5, which truncates to 0 and must be shown without a
    // sign.
    SendMessage(inner(whole), WM_CHAR, 40, 0);
    EXPECT_EQ(innerText(whole), "0");
    set(whole, KSM_SETSTEP, 1.5);
    SendMessage(inner(whole), WM_CHAR, 40, 0);
    // The second step starts from the 0 on display: 0 - 1.5 = -1.5 truncates to -1. Starting from
    // a hidden -0.5 it would reach -2.
    EXPECT_EQ(innerText(whole), "-1");

    SendMessage(c, KSM_SETSEL, 1, 3);
    DWORD first = 0, last = 0;
    // Asked of the inner edit, because KSM_SETSEL goes to the control and has to be passed on to
    // it. Start and end lie within the five characters of ".1235".
    SendMessage(inner(c), EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(last, 3u);
}

TEST_F(KsEditTest, TextFieldHoldsText)
{
    HWND c = create(KSES_TEXT, "Name");
    char caption[32] = "";
    GetWindowText(c, caption, sizeof caption);
    EXPECT_STREQ(caption, "Name"); // the window text is the caption
    // The limit must rise above the default of 12 before a text of 300 characters can go in.
    SendMessage(c, KSM_SETLIMITTEXT, 400, 0);
    const std::string longText(300, 'a');
    // In a text field KSM_SETVALUE takes a pointer to characters, where a numeric field takes a
    // pointer to a double.
    SendMessage(c, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(longText.c_str()));
    EXPECT_EQ(innerText(c), longText);
    char buf[300];
    // Without a size (or above 255) at most 256 bytes come back, terminator included.
    EXPECT_EQ(SendMessage(c, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(buf)), 255);
    EXPECT_EQ(std::string(buf), std::string(255, 'a'));
    // The size counts the terminator: 10 bytes give nine characters, and the result is the length
    // without it.
    EXPECT_EQ(SendMessage(c, KSM_GETVALUE, 10, reinterpret_cast<LPARAM>(buf)), 9);
    EXPECT_STREQ(buf, "aaaaaaaaa");
}

TEST_F(KsEditTest, EditingStateByMessage)
{
    HWND c = create(0);
    set(c, KSM_SETVALUE, 5);
    // Puts the caret behind the "5", so the "0" typed below makes 50 and not 05.
    SendMessage(c, KSM_SETSEL, 1, 1);
    reset();
    SendMessage(c, KSM_SETEDITING, 1, 0);
    SendMessage(inner(c), WM_CHAR, '0', 0);
    SendMessage(c, KSM_SETEDITING, 0, 0); // ends typing without a range check
    // One KSN_EDITSTART although a key follows: KSM_SETEDITING has already begun the typing, and
    // the "0" merely continues it.
    EXPECT_EQ(g_kseCodes, (std::vector<int> {KSN_EDITSTART, KSN_EDITEND}));
    EXPECT_EQ(innerText(c), "50");
    EXPECT_EQ(harness::beepCount(), 0u);
}

// ---- mouse -------------------------------------------------------------

TEST_F(KsEditTest, SpinClickStepsOnRelease)
{
    HWND c = create(0, "", 120, 20); // buttons 20 pixels: up y 0-9, down y 10-19, x 100-119
    set(c, KSM_SETMAX, 10);
    set(c, KSM_SETSTEP, 4);
    set(c, KSM_SETVALUE, 5);
    reset();
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 2));
    EXPECT_EQ(innerText(c), "5"); // nothing stepped before the release
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(110, 2));
    EXPECT_EQ(get(c, KSM_GETVALUE), 9.0);
    // The step is reported between press and release, so a parent can treat the pair as a bracket
    // around the changes.
    EXPECT_EQ(g_kseCodes, (std::vector<int> {KSN_SPINPRESSED, KSN_STEPPED, KSN_SPINRELEASED}));

    // A step past the maximum beeps and changes nothing.
    reset();
    // The lower left corner of the up half, x 100 and y 9, to test the edges of the hit area. 9 +
    // 4 = 13 is over the maximum of 10.
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 9));
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(100, 9));
    EXPECT_EQ(get(c, KSM_GETVALUE), 9.0);
    EXPECT_EQ(harness::beepCount(), 1u);
    EXPECT_EQ(g_kseCodes, (std::vector<int> {KSN_SPINPRESSED, KSN_SPINRELEASED}));

    reset();
    // The upper right corner of the down half, one row below the up half: 9 - 4 = 5.
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(119, 10));
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(119, 10));
    EXPECT_EQ(get(c, KSM_GETVALUE), 5.0);

    // Left of the buttons nothing is hit.
    reset();
    // One pixel left of the button column, x 99 against 100.
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(99, 2));
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(99, 2));
    EXPECT_TRUE(g_kseCodes.empty());
    EXPECT_EQ(get(c, KSM_GETVALUE), 5.0);
}

// The same through the input queue: the press goes to the control, whose
// buttons lie beside the inner edit, and the step comes on the release.
TEST_F(KsEditTest, SpinByMouseInput)
{
    ShowWindow(m_parent, SW_SHOW);
    // With the clock under the test's control, the auto-repeat fires at exact times however slowly
    // the test runs.
    harness::useManualClock(true);
    HWND c = create(0, "", 120, 20);
    set(c, KSM_SETVALUE, 5);
    reset();
    harness::mouseDown(c, 110, 15); // down half
    harness::pumpPending();
    // A click on the buttons must leave the keyboard with the inner edit, not with the control
    // that received the press.
    EXPECT_EQ(GetFocus(), inner(c));
    harness::advanceClock(300);
    harness::pumpPending();
    EXPECT_EQ(innerText(c), "5");
    // 500 ms held in all, which is when the first repeat is due; at 300 ms nothing had happened
    // yet.
    harness::advanceClock(200); // the first repeat
    harness::pumpPending();
    EXPECT_EQ(innerText(c), "4");
    harness::mouseUp(c, 110, 15);
    harness::pumpPending();
    // The release makes a step of its own after the repeat, 5 to 4 to 3, which accounts for the
    // two KSN_STEPPED below.
    EXPECT_EQ(innerText(c), "3");
    EXPECT_EQ(g_kseCodes, (std::vector<int> {KSN_SPINPRESSED, KSN_STEPPED, KSN_STEPPED, KSN_SPINRELEASED}));
}

TEST_F(KsEditTest, OkAndCancelWhileTyping)
{
    HWND c = create(0, "", 120, 20); // typing: OK x 80-99, Cancel x 100-119
    set(c, KSM_SETVALUE, 5);
    HWND edit = inner(c);
    SendMessage(edit, EM_SETSEL, 1, 1);
    reset();
    SendMessage(edit, WM_CHAR, '7', 0);
    // While typing, x 85 is the OK button; its click accepts 57 as Enter would.
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(85, 5));
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(85, 5));
    EXPECT_EQ(innerText(c), "57");
    EXPECT_EQ(g_kseCodes, (std::vector<int> {KSN_EDITSTART, KSN_EDITEND}));

    reset();
    SendMessage(edit, WM_CHAR, '9', 0);
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 15));
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(110, 15));
    // Typing had made 579. Cancel goes back to the 57 accepted before, not to the 5 set at the
    // start.
    EXPECT_EQ(innerText(c), "57");
    // The same two codes as after OK: a parent cannot tell accepting from cancelling by the
    // notifications and has to read the value.
    EXPECT_EQ(g_kseCodes, (std::vector<int> {KSN_EDITSTART, KSN_EDITEND}));

    // Without OK and Cancel the spin buttons work while typing: Enter first.
    HWND n = create(KSES_NOOKCANCEL, "", 120, 20);
    set(n, KSM_SETVALUE, 5);
    SendMessage(inner(n), EM_SETSEL, 1, 1);
    reset();
    SendMessage(inner(n), WM_CHAR, '0', 0);
    SendMessage(n, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 2));
    SendMessage(n, WM_LBUTTONUP, 0, MAKELPARAM(110, 2));
    EXPECT_EQ(innerText(n), "51");
    // The press is reported first, then the typing ends with 50 taken over, and the step is made
    // from there to 51.
    EXPECT_EQ(
        g_kseCodes, (std::vector<int> {KSN_EDITSTART, KSN_SPINPRESSED, KSN_EDITEND, KSN_STEPPED, KSN_SPINRELEASED}));
}

TEST_F(KsEditTest, SpinAutoRepeatSpeedsUp)
{
    harness::useManualClock(true);
    HWND c = create(0, "", 120, 20);
    set(c, KSM_SETMAX, 1000);
    reset();
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 2));
    std::vector<int> stepTimes;
    // Skips the KSN_SPINPRESSED of the press, so the loop looks at later codes only.
    size_t seen = g_kseCodes.size();
    // Slices of 10 ms match the shortest repeat interval. Each step is stamped with the slice in
    // which it came; longer slices would lump several steps together.
    for (int t = 10; t <= 3500; t += 10) {
        harness::advanceClock(10);
        harness::pumpPending();
        for (; seen < g_kseCodes.size(); ++seen)
            if (g_kseCodes[seen] == KSN_STEPPED)
                stepTimes.push_back(t);
    }
    // 300 + 200 ms, then every 200 ms, 150 ms from 800 ms held, 100 ms
    // from 1600, 50 ms from 2400, 10 ms from 3200.
    const std::vector<int> expectedStart {500, 700, 900, 1050, 1200, 1350, 1500, 1650, 1750, 1850};
    ASSERT_GE(stepTimes.size(), expectedStart.size());
    // The time held when a step is made picks the wait for the next one: at 700 it is still 200,
    // giving 900, at 900 it is 150, and at 1650 it is 100, giving 1750.
    EXPECT_EQ(std::vector<int>(stepTimes.begin(), stepTimes.begin() + 10), expectedStart);
    // The change to the fastest rate: 3150 still waits 50 ms, and from 3200 on the steps are 10 ms
    // apart.
    const std::vector<int> late {3150, 3200, 3210, 3220};
    const auto at = std::find(stepTimes.begin(), stepTimes.end(), 3150);
    ASSERT_NE(at, stepTimes.end());
    EXPECT_EQ(std::vector<int>(at, at + 4), late);
    const double held = get(c, KSM_GETVALUE);
    // The value starts at 0 and the step is 1, so it counts the steps: 8 up to 1650, 8 more up to
    // 2450, 15 up to 3200 and 30 up to 3500, 61 in all.
    EXPECT_EQ(held, static_cast<double>(stepTimes.size()));
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(110, 2));
    EXPECT_EQ(get(c, KSM_GETVALUE), held + 1);
    EXPECT_EQ(g_kseCodes.front(), KSN_SPINPRESSED);
    EXPECT_EQ(g_kseCodes.back(), KSN_SPINRELEASED);
    // Released: no more steps.
    harness::advanceClock(1000);
    harness::pumpPending();
    EXPECT_EQ(get(c, KSM_GETVALUE), held + 1);
}

// ---- painting ------------------------------------------------------------

// Pixels of colour `c` in [x0, x1) x [y0, y1) of the control, and the
// leftmost and rightmost column holding one.
struct KseColourSpan {
    // Starting from a huge left and a right of -1 lets min and max work from the first pixel on.
    // With nothing found left stays greater than right, so tests should check the count or the
    // right edge as well.
    int count = 0, left = 1 << 30, right = -1;
};
// Reads pixel by pixel, with x1 and y1 excluded, so neighbouring areas such as 80 to 100 and 100
// to 120 do not share a column.
KseColourSpan kseFind(HWND w, COLORREF c, int x0, int y0, int x1, int y1)
{
    KseColourSpan span;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (harness::readPixel(w, x, y) == c) {
                ++span.count;
                span.left = std::min(span.left, x);
                span.right = std::max(span.right, x);
            }
    return span;
}

TEST_F(KsEditTest, PaintsCaptionAndButtonLooks)
{
    ShowWindow(m_parent, SW_SHOW); // hidden windows do not paint
    // Width 120, caption 60 pixels, buttons 20 pixels at x 100.
    HWND c = create(KSES_CAPTION(4), "Cap", 120, 20);
    // Makes the pending paint happen now; pixels read before it would show the previous state. The
    // same holds after each change below.
    UpdateWindow(c);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
    const KseColourSpan caption = kseFind(c, text, 0, 0, 60, 20);
    EXPECT_GT(caption.count, 5);
    EXPECT_LT(caption.left, 10); // left-aligned
    // Raised up and down halves; pressed, the up half is sunken.
    EXPECT_EQ(harness::readPixel(c, 100, 0), light);
    EXPECT_EQ(harness::readPixel(c, 100, 10), light);
    SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 2));
    UpdateWindow(c);
    EXPECT_EQ(harness::readPixel(c, 100, 0), dark);
    EXPECT_EQ(harness::readPixel(c, 100, 10), light);
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(110, 2));
    UpdateWindow(c);
    EXPECT_EQ(harness::readPixel(c, 100, 0), light);

    // Typing: OK (a green tick) and Cancel (a red cross) in place of the spin buttons.
    SendMessage(c, KSM_SETEDITING, 1, 0);
    UpdateWindow(c);
    // OK and Cancel take 20 pixels each, so the tick is looked for in x 80 to 99 and the cross in
    // x 100 to 119.
    EXPECT_GT(kseFind(c, RGB(0, 128, 0), 80, 0, 100, 20).count, 5);
    EXPECT_EQ(kseFind(c, RGB(0, 128, 0), 100, 0, 120, 20).count, 0);
    EXPECT_GT(kseFind(c, RGB(192, 0, 0), 100, 0, 120, 20).count, 5);
    SendMessage(c, KSM_SETEDITING, 0, 0);

    // Disabled: grey caption, spin buttons greyed every other pixel.
    EnableWindow(c, FALSE);
    UpdateWindow(c);
    EXPECT_EQ(kseFind(c, text, 0, 0, 60, 20).count, 0);
    EXPECT_GT(kseFind(c, grey, 0, 0, 60, 20).count, 5);
    // Two neighbouring pixels of the light top edge: the grey pattern covers the first with the
    // button face and lets the second through.
    EXPECT_EQ(harness::readPixel(c, 100, 0), face);
    EXPECT_EQ(harness::readPixel(c, 101, 0), light);

    // Right-aligned caption ends near the caption's right edge; none without a caption.
    HWND r = create(KSES_CAPTION(4) | KSES_RIGHTCAPTION, "Cap", 120, 20);
    UpdateWindow(r);
    EXPECT_GT(kseFind(r, text, 0, 0, 60, 20).right, 50);
    EXPECT_GT(kseFind(r, text, 0, 0, 60, 20).left, 30);
    // The no-caption style outweighs the portion of 4, which alone would give 60 pixels.
    HWND bare = create(KSES_CAPTION(4) | KSES_NOCAPTION, "Cap", 120, 20);
    UpdateWindow(bare);
    EXPECT_EQ(GetWindowWord(bare, KSWW_CAPTIONWIDTH), 0);
    // The grey patterns are shared: destroying another control leaves them to this one.
    DestroyWindow(r);
    // Forces a full repaint of the disabled control after the other one is gone; without it the
    // old pixels would pass the test unpainted.
    InvalidateRect(c, nullptr, TRUE);
    UpdateWindow(c);
    EXPECT_EQ(harness::readPixel(c, 100, 0), face);
    EXPECT_EQ(harness::readPixel(c, 101, 0), light);
    // No spin buttons: the edit reaches the right edge.
    HWND nospin = create(KSES_NOSPIN, "", 120, 20);
    // 119 and not 120: the edit stops one pixel short of the control's width even without buttons.
    EXPECT_EQ(innerRect(nospin).right, 119);
}

// ---- layout ------------------------------------------------------------

struct KseLayoutCase {
    const char* name;
    DWORD style;
    int height;
    bool typing;
    int buttonSize, caption, editLeft, editRight;
};

// The caption takes (portion + 1) tenths of the width: of 200 pixels, portion 0 gives 20, 4 gives
// 100 and 7 gives 160. The button size is the height rounded down to an even number and held
// within 12 to 32: 10 gives 12, 15 gives 14, 31 gives 30 and 40 gives 32. While typing, OK and
// Cancel need two sizes, so the edit ends at 199 - 40 = 159.
TEST_F(KsEditTest, InnerEditPlacement)
{
    // Width 200: the edit ends at 199 - (buttons: s, 2s while typing with OK/Cancel, 0).
    const KseLayoutCase cases[] = {
        {"portion 0", 0, 20, false, 20, 20, 20, 179},
        {"portion 4", KSES_CAPTION(4), 20, false, 20, 100, 100, 179},
        {"portion 7", KSES_CAPTION(7), 20, false, 20, 160, 160, 179},
        {"no caption", KSES_NOCAPTION | KSES_CAPTION(4), 10, false, 12, 0, 0, 187},
        {"no spin", KSES_NOSPIN | KSES_CAPTION(1), 24, false, 24, 40, 40, 199},
        {"typing", 0, 20, true, 20, 20, 20, 159},
        {"typing without OK and Cancel", KSES_NOOKCANCEL, 20, true, 20, 20, 20, 179},
        {"typing without any buttons", KSES_NOOKCANCEL | KSES_NOSPIN, 20, true, 20, 20, 20, 199},
        {"height 13", KSES_NOCAPTION, 13, false, 12, 0, 0, 187},
        {"height 15", KSES_NOCAPTION, 15, false, 14, 0, 0, 185},
        {"height 31", KSES_NOCAPTION, 31, false, 30, 0, 0, 169},
        {"height 40", KSES_NOCAPTION, 40, false, 32, 0, 0, 167},
    };
    for (const KseLayoutCase& l : cases) {
        SCOPED_TRACE(l.name);
        HWND c = create(l.style, "Caption", 200, l.height);
        if (l.typing)
            SendMessage(c, KSM_SETEDITING, 1, 0);
        EXPECT_EQ(GetWindowWord(c, KSWW_BUTTONSIZE), l.buttonSize);
        EXPECT_EQ(GetWindowWord(c, KSWW_CAPTIONWIDTH), l.caption);
        const RECT rc = innerRect(c);
        EXPECT_EQ(rc.left, l.editLeft);
        EXPECT_EQ(rc.right, l.editRight);
        EXPECT_EQ(rc.top, 0);
        EXPECT_EQ(rc.bottom, l.height);
        if (l.typing) { // and back
            SendMessage(c, KSM_SETEDITING, 0, 0);
            // Ending the typing must give back the room of the second button, or all of it where
            // the style has no spin buttons.
            EXPECT_EQ(innerRect(c).right, 199 - ((l.style & KSES_NOSPIN) ? 0 : l.buttonSize));
        }
        DestroyWindow(c);
    }
}

// ---- in a dialog -------------------------------------------------------

const VtDlgItem kKseDialogItems[] = {
    {201, KSEDIT_CLASS, "First", WS_VISIBLE | WS_TABSTOP, 0, 8, 8, 120, 12},
    {202, KSEDIT_CLASS, "Second", WS_VISIBLE | WS_TABSTOP, 0, 8, 24, 120, 12},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 140, 8, 40, 14},
};
const VtDlgTemplate kKseDialog = {nullptr, 0, "Fields", WS_POPUP | WS_CAPTION, 0, 0, 190, 50, kKseDialogItems,
    static_cast<int>(sizeof kKseDialogItems / sizeof kKseDialogItems[0]), nullptr, 0};

std::vector<std::pair<int, int>> g_kseDialogCodes; // (id, code)

// Answers FALSE to WM_COMMAND after noting it, so OK closes nothing and the dialog lasts until
// TearDown.
INT_PTR CALLBACK kseDialogProc(HWND, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_COMMAND)
        g_kseDialogCodes.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class KsEditDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created without a message loop of its own: the tests feed it messages through key() and
        // decide themselves when the queue runs.
        m_dialog = CreateDialogIndirect(nullptr, &kKseDialog, nullptr, kseDialogProc);
        ASSERT_NE(m_dialog, nullptr);
        m_first = GetDlgItem(m_dialog, 201);
        m_second = GetDlgItem(m_dialog, 202);
        for (HWND c : {m_first, m_second}) {
            double v = 5;
            SendMessage(c, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v));
            SendMessage(c, KSM_SETSEL, 1, 1); // typing goes after the "5"
        }
        SetFocus(m_first);
        // The focus change has to be worked off before the lists are cleared, or its effects would
        // show up in the first check.
        harness::pumpPending();
        g_kseDialogCodes.clear();
        harness::clearBeeps();
    }
    void TearDown() override { DestroyWindow(m_dialog); }

    static HWND innerOf(HWND c) { return reinterpret_cast<HWND>(SendMessage(c, KSM_GETEDIT, 0, 0)); }
    // A key as the dialog's message loop hands it on.
    void key(UINT msg, WPARAM k)
    {
        MSG m {};
        m.hwnd = GetFocus();
        m.message = msg;
        m.wParam = k;
        // The dialog gets the key first, as in a real message loop. Tab, Enter and Escape reach
        // the control only if the dialog leaves them to it; what it has handled must not be
        // dispatched a second time.
        if (!IsDialogMessage(m_dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        harness::pumpPending();
    }

    HWND m_dialog = nullptr, m_first = nullptr, m_second = nullptr;
};

TEST_F(KsEditDialogTest, FocusStartsInTheInnerEdit)
{
    // The focus was given to the control itself, which has to hand it on to its inner edit.
    EXPECT_EQ(GetFocus(), innerOf(m_first));
}

TEST_F(KsEditDialogTest, FocusLossWithAValueOutOfRangeComesBack)
{
    key(WM_CHAR, '0');
    key(WM_CHAR, '0'); // 500
    // 500 is above the maximum of 100, so the loss of focus is answered like Enter on such a
    // value: two beeps and no end of typing.
    SetFocus(GetDlgItem(m_dialog, IDOK));
    EXPECT_EQ(harness::beepCount(), 2u);
    harness::pumpPending(); // the posted focus change
    EXPECT_EQ(GetFocus(), innerOf(m_first));
    EXPECT_EQ(g_kseDialogCodes, (std::vector<std::pair<int, int>> {{201, KSN_EDITSTART}}));

    // In range the focus may go, and typing ends.
    key(WM_CHAR, VK_BACK);
    SetFocus(GetDlgItem(m_dialog, IDOK));
    harness::pumpPending();
    EXPECT_EQ(GetFocus(), GetDlgItem(m_dialog, IDOK));
    EXPECT_EQ(g_kseDialogCodes.back(), std::make_pair(201, KSN_EDITEND));
    // Still the two beeps from before: leaving with a good value is silent.
    EXPECT_EQ(harness::beepCount(), 2u);
}

TEST_F(KsEditDialogTest, TabWhileTypingMovesOnAndEndsTyping)
{
    key(WM_CHAR, '1');
    key(WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetFocus(), innerOf(m_second));
    EXPECT_EQ(g_kseDialogCodes, (std::vector<std::pair<int, int>> {{201, KSN_EDITSTART}, {201, KSN_EDITEND}}));
    key(WM_CHAR, '2');
    // Shift goes through the harness's keyboard state, because the Tab message itself does not
    // carry it, and it is pumped before the Tab so that the dialog sees it held and moves
    // backwards.
    harness::keyDown(VK_SHIFT);
    harness::pumpPending();
    key(WM_KEYDOWN, VK_TAB);
    harness::keyUp(VK_SHIFT);
    harness::pumpPending();
    EXPECT_EQ(GetFocus(), innerOf(m_first));
    double first = 0, second = 0;
    SendMessage(m_first, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&first));
    SendMessage(m_second, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(first, 51);
    // 52 and not 2: arriving by Tab did not select the field's text, so the key was added behind
    // the 5.
    EXPECT_EQ(second, 52);
}

TEST_F(KsEditDialogTest, EnterAndEscapeBelongToTheDialogUnlessTyping)
{
    // Typing: Enter ends the typing and does not press the dialog's OK.
    key(WM_CHAR, '1');
    key(WM_KEYDOWN, VK_RETURN);
    key(WM_CHAR, '\r');
    // No entry for IDOK: the control kept both the key and its character from the dialog.
    EXPECT_EQ(g_kseDialogCodes, (std::vector<std::pair<int, int>> {{201, KSN_EDITSTART}, {201, KSN_EDITEND}}));
    // Not typing: Enter presses OK.
    g_kseDialogCodes.clear();
    key(WM_KEYDOWN, VK_RETURN);
    // Stops the test here if nothing was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(g_kseDialogCodes.empty());
    EXPECT_EQ(g_kseDialogCodes.back().first, IDOK);
}

// ---- template editors ----------------------------------------------------

TEST(KsEditDescription, CustomControlInfo)
{
    // Null is allowed and still answered with 1.
    EXPECT_EQ(CustomControlInfoA(nullptr), 1u);
    KsCtlInfo info {};
    ASSERT_EQ(CustomControlInfoA(&info), 1u);
    EXPECT_STREQ(info.className, "KSEDITWCLASS32");
    EXPECT_STREQ(info.description, "KSEdit Edit Control");
    EXPECT_EQ(info.cx, 80u);
    EXPECT_EQ(info.cy, 12u);
    EXPECT_EQ(info.style, 0x50004001u);
    EXPECT_EQ(info.exStyle, 0u);
    EXPECT_STREQ(info.text, "KSEdit");
    // Must hold before the first entry of the table may be read.
    ASSERT_EQ(info.styleNameCount, 1);
    EXPECT_EQ(info.styleNames[0].style, 1u);
    EXPECT_EQ(info.styleNames[0].mask, 0u);
    EXPECT_STREQ(info.styleNames[0].name, "SS_NORMAL");
    // Address comparison: the description has to hand out these very functions.
    EXPECT_EQ(info.sizeToText, &KsEditSizeToText);
    EXPECT_EQ(info.styleProc, &KsEditStyle);
    EXPECT_EQ(KsEditSizeToText(0, 0, nullptr, nullptr), -1);
}

TEST(KsEditDescription, StyleDialog)
{
    KsCtlStyle record {};
    record.style = 0x50004021u; // child, visible, portion 4, text field, no caption
    std::string label, labelAfter, labelEnd;
    UINT textBox = 0, visibleBox = 0;
    // KsEditStyle does not return until its dialog closes, so the test acts from inside this
    // callback. It stores what it sees in the captured locals, checked afterwards, and has to end
    // the dialog itself with OK or Cancel.
    harness::setDialogResponder([&](HWND dialog) {
        textBox = IsDlgButtonChecked(dialog, KSSD_TEXT);
        visibleBox = IsDlgButtonChecked(dialog, KSSD_VISIBLE);
        char text[32] = "";
        GetDlgItemText(dialog, KSSD_PORTIONLABEL, text, sizeof text);
        label = text;
        CheckDlgButton(dialog, KSSD_TEXT, BST_UNCHECKED);
        CheckDlgButton(dialog, KSSD_FLOAT, BST_CHECKED);
        HWND bar = GetDlgItem(dialog, KSSD_PORTION);
        SendMessage(dialog, WM_HSCROLL, SB_RIGHT, reinterpret_cast<LPARAM>(bar));
        SendMessage(dialog, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(bar)); // stays at 7
        GetDlgItemText(dialog, KSSD_PORTIONLABEL, text, sizeof text);
        labelEnd = text;
        // A page is two positions: 7 goes to 5, shown as 60%.
        SendMessage(dialog, WM_HSCROLL, SB_PAGELEFT, reinterpret_cast<LPARAM>(bar));
        GetDlgItemText(dialog, KSSD_PORTIONLABEL, text, sizeof text);
        labelAfter = text;
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(KsEditStyle(nullptr, &record), TRUE);
    EXPECT_EQ(textBox, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(visibleBox, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(label, "50%");
    EXPECT_EQ(labelEnd, "80%");
    EXPECT_EQ(labelAfter, "60%");
    // Child and "no caption" kept; float, visible and portion 5 from the dialog.
    EXPECT_EQ(record.style, 0x50005022u);

    // A box is changed before Cancel, so a dialog that wrote the style too early would be caught
    // by the unchanged record below.
    harness::setDialogResponder([](HWND dialog) {
        CheckDlgButton(dialog, KSSD_NOSPIN, BST_CHECKED);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(KsEditStyle(nullptr, &record), FALSE);
    EXPECT_EQ(record.style, 0x50005022u);
    EXPECT_EQ(KsEditStyle(nullptr, nullptr), FALSE);
    // The responder is kept by the harness beyond this test and would answer dialogs of later
    // ones.
    harness::setDialogResponder(nullptr);
}

TEST(KsEditClass, RegisteredAtLoadAndByLoadKSEdit)
{
    WNDCLASS wc {};
    // Checked before LoadKSEdit is called, which shows that loading the library was enough to
    // register the class.
    EXPECT_TRUE(GetClassInfo(nullptr, KSEDIT_CLASS, &wc));
    EXPECT_EQ(wc.cbWndExtra, 42);
    EXPECT_EQ(wc.lpfnWndProc, &KsEditWndProc);
    LoadKSEdit(); // a second registration is harmless
    EXPECT_TRUE(GetClassInfo(nullptr, KSEDIT_CLASS, &wc));
}

} // namespace
