// Macro-built dialogs: records, controls made from their descriptions, the
// values read and set, and the modal answer, headless.
#include "dialog_fixture.h"

#include "ksedit.h"

#include <algorithm>
#include <cstring>

namespace {

using dialog_test::getShort;
using dialog_test::getText;
using dialog_test::MacroDialogs;
using dialog_test::mainLog;

TEST_F(MacroDialogs, InsertAnswersTheControlIdOrTheReason)
{
    const SHORT dlg = VtDlgCreate("Table");
    ASSERT_GT(dlg, 0);
    struct Case {
        const char* description;
        SHORT expected;
    };
    const Case cases[] = {
        {"sysmenu [quit]", dlg}, // no slot: the next control is still 1
        {"button [ok] 10,10,40,14", 1},
        {"list [items] 10,30,60,40", 2},
        {"timer [tick]", 3},
        {"dial 1,1,1,1", -7},
        {"", -7},
        {"check 1,1,10,10", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(VtDlgInsert(dlg, c.description, "caption", ""), c.expected);
    }
    EXPECT_EQ(dlg::findDialog(dlg)->closeName, "quit");
    EXPECT_EQ(VtDlgInsert(static_cast<SHORT>(dlg + 100), "button 1,1,1,1", "x", ""), -2);
    EXPECT_EQ(VtDlgInsert(-1, "button 1,1,1,1", "x", ""), -2);
}

TEST_F(MacroDialogs, FiftyControlsAtMost)
{
    const SHORT dlg = VtDlgCreate("Full");
    for (int i = 1; i <= 50; ++i)
        ASSERT_EQ(VtDlgInsert(dlg, "label 1,1,10,10", "x", ""), i);
    EXPECT_EQ(VtDlgInsert(dlg, "label 1,1,10,10", "x", ""), -9);
    // the system menu uses no slot
    EXPECT_EQ(VtDlgInsert(dlg, "sysmenu [bye]", "", ""), dlg);
}

TEST_F(MacroDialogs, IdsCountEveryCreateAndTitlesAreCut)
{
    const SHORT a = VtDlgCreate("A");
    const SHORT b = VtDlgCreate(nullptr);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(VtDlgDestroy(a), 0);
    EXPECT_EQ(VtDlgCreate("C"), b + 1);
    const SHORT longTitle = VtDlgCreate(std::string(150, 't').c_str());
    EXPECT_EQ(dlg::findDialog(longTitle)->title, std::string(100, 't'));
    EXPECT_EQ(VtDlgDestroy(a), -2);
}

TEST_F(MacroDialogs, ControlsArePlacedInDialogUnits)
{
    const SHORT dlg = VtDlgCreate("Units");
    ASSERT_EQ(VtDlgInsert(dlg, "button 10,20,40,14", "OK", ""), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "label 4,8,30,8", "Name", ""), 2);
    HWND window = showModeless(dlg);
    ASSERT_NE(window, nullptr);
    const LONG units = GetDialogBaseUnits();
    const int bx = LOWORD(units), by = HIWORD(units);
    // right = left + width - 1, bottom = top + height - 1, then x * bx / 4
    // and y * by / 8.
    struct Case {
        int id, left, top, right, bottom;
    };
    for (const Case c : {Case {1, 10, 20, 49, 33}, Case {2, 4, 8, 33, 15}}) {
        SCOPED_TRACE(c.id);
        RECT r {};
        HWND control = GetDlgItem(window, c.id);
        ASSERT_NE(control, nullptr);
        GetWindowRect(control, &r);
        POINT topLeft {r.left, r.top};
        ScreenToClient(window, &topLeft);
        EXPECT_EQ(topLeft.x, c.left * bx / 4);
        EXPECT_EQ(topLeft.y, c.top * by / 8);
        EXPECT_EQ(r.right - r.left, c.right * bx / 4 - c.left * bx / 4 + 1);
        EXPECT_EQ(r.bottom - r.top, c.bottom * by / 8 - c.top * by / 8 + 1);
    }
    char cls[32] = "";
    GetClassName(GetDlgItem(window, 2), cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, "static");
    EXPECT_EQ(mainLog().frontWindows.front(), window);
}

TEST_F(MacroDialogs, ListAndComboShowTheirItems)
{
    const SHORT dlg = VtDlgCreate("Lists");
    ASSERT_EQ(VtDlgInsert(dlg, "list [pick] 1,1,60,40", "red@green@blue", "2"), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "combo [kind] 1,50,60,40", "one@two", "0"), 2);
    HWND window = showModeless(dlg);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendDlgItemMessage(window, 1, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendDlgItemMessage(window, 2, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(getShort(dlg, 1), 2);
    EXPECT_EQ(getShort(dlg, 2), 0);
    EXPECT_EQ(VtDlgSet(dlg, 1, 0, nullptr), 0);
    EXPECT_EQ(getShort(dlg, 1), 0);
    char item[16] = "";
    SendDlgItemMessage(window, 1, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "blue");
}

TEST_F(MacroDialogs, SecondPushButtonEndsAModalDialogWithTwo)
{
    const SHORT dlg = VtDlgCreate("Modal");
    ASSERT_EQ(VtDlgInsert(dlg, "button [ok] 10,60,40,14", "OK", ""), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "button [cancel] 60,60,40,14", "Cancel", ""), 2);
    ASSERT_EQ(VtDlgInsert(dlg, "check 10,10,80,10", "Keep", "0"), 3);
    ASSERT_EQ(VtDlgInsert(dlg, "text 10,30,80,12", "start", "20"), 4);
    ASSERT_EQ(VtDlgInsert(dlg, "float 10,45,80,12", "", "1.5 0 10"), 5);
    bool mainDisabled = false;
    dlg::setModalResponder([&](HWND window) {
        mainDisabled = !IsWindowEnabled(main);
        SendDlgItemMessage(window, 3, BM_SETCHECK, BST_CHECKED, 0);
        SetDlgItemText(window, 4, "typed");
        double v = 7.25;
        SendDlgItemMessage(window, 5, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v));
        SendMessage(GetDlgItem(window, 2), BM_CLICK, 0, 0);
    });
    const RECT fit {0, 0, -1, 0};
    EXPECT_EQ(VtDlgShow(dlg, 0, &fit), 2);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(IsWindowEnabled(main));
    // a modal push button runs no sub
    EXPECT_TRUE(subs.empty());
    // the record outlives the window: the final values are read from it
    ASSERT_NE(dlg::findDialog(dlg), nullptr);
    EXPECT_EQ(dlg::findDialog(dlg)->window, nullptr);
    EXPECT_EQ(getShort(dlg, 3), 1);
    EXPECT_EQ(getText(dlg, 4), "typed");
    EXPECT_EQ(getShort(dlg, 4, 0), 5);
    float f = 0.0f;
    ASSERT_EQ(VtDlgGet(dlg, 5, 4, &f), 0);
    EXPECT_FLOAT_EQ(f, 7.25f);
    EXPECT_EQ(getText(dlg, 1), "OK");
    // the front-window request is cleared when it closes
    EXPECT_EQ(mainLog().frontWindows.back(), nullptr);
}

TEST_F(MacroDialogs, ModalDialogWithoutScreenTakesItsFirstPushButton)
{
    const SHORT dlg = VtDlgCreate("Nobody");
    ASSERT_EQ(VtDlgInsert(dlg, "label 1,1,40,10", "Text", ""), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "button 1,20,40,14", "Go", ""), 2);
    ASSERT_EQ(VtDlgInsert(dlg, "button 50,20,40,14", "Stop", ""), 3);
    EXPECT_EQ(VtDlgShow(dlg, 0, nullptr), 2);
    // without a push button it is closed otherwise: 0
    const SHORT bare = VtDlgCreate("Bare");
    ASSERT_EQ(VtDlgInsert(bare, "label 1,1,40,10", "Text", ""), 1);
    EXPECT_EQ(VtDlgShow(bare, 0, nullptr), 0);
}

TEST_F(MacroDialogs, ShowingAShownDialogAnswersFive)
{
    const SHORT dlg = VtDlgCreate("Twice");
    ASSERT_EQ(VtDlgInsert(dlg, "button 1,1,40,14", "OK", ""), 1);
    ASSERT_NE(showModeless(dlg), nullptr);
    const RECT fit {0, 0, -1, 0};
    EXPECT_EQ(VtDlgShow(dlg, 1, &fit), -5);
    EXPECT_EQ(VtDlgShow(static_cast<SHORT>(dlg + 50), 1, &fit), -2);
    // a control added to a shown dialog would never get a window
    EXPECT_EQ(VtDlgInsert(dlg, "button 1,20,40,14", "Late", ""), -5);
}

TEST_F(MacroDialogs, WithoutMainWindowShowAnswersTwo)
{
    const SHORT dlg = VtDlgCreate("Lost");
    ASSERT_EQ(VtDlgInsert(dlg, "button 1,1,40,14", "OK", ""), 1);
    dlg::overlayState().mainWindow = nullptr;
    const RECT fit {0, 0, -1, 0};
    EXPECT_EQ(VtDlgShow(dlg, 1, &fit), -2);
    EXPECT_EQ(dlg::findDialog(dlg)->window, nullptr);
}

TEST_F(MacroDialogs, SettingANeverShownDialogAnswersTwoExceptTimers)
{
    const SHORT dlg = VtDlgCreate("Hidden");
    ASSERT_EQ(VtDlgInsert(dlg, "check 1,1,40,10", "Keep", "1"), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "timer [t]", "", "0.5"), 2);
    ASSERT_EQ(VtDlgInsert(dlg, "frame 1,1,90,90", "Box", ""), 3);
    EXPECT_EQ(VtDlgSet(dlg, 1, 0, nullptr), -2);
    EXPECT_EQ(VtDlgSet(dlg, 2, 1, nullptr), 0);
    EXPECT_EQ(VtDlgSet(dlg, 9, 0, nullptr), -2);
    EXPECT_EQ(VtDlgSet(static_cast<SHORT>(dlg + 1), 1, 0, nullptr), -2);
    // reading works from the records
    EXPECT_EQ(getShort(dlg, 1), 1);
    short running = -1;
    EXPECT_EQ(VtDlgGet(dlg, 2, 0, &running), 0);
    EXPECT_EQ(running, 0); // it starts with the dialog
    short v = 0;
    EXPECT_EQ(VtDlgGet(dlg, 3, 2, &v), -7);
    EXPECT_EQ(VtDlgGet(dlg, 9, 2, &v), -2);
    EXPECT_EQ(VtDlgGet(static_cast<SHORT>(dlg + 1), 1, 2, &v), -2);
}

TEST_F(MacroDialogs, ValuesOfEachKindAreReadAndSet)
{
    const SHORT dlg = VtDlgCreate("Kinds");
    ASSERT_EQ(VtDlgInsert(dlg, "text 1,1,80,12", "hello", ""), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "int 1,20,80,12", "", "5 0 100"), 2);
    ASSERT_EQ(VtDlgInsert(dlg, "float 1,40,80,12", "", "0.5 0 1"), 3);
    ASSERT_EQ(VtDlgInsert(dlg, "radio 1,60,80,10", "A", "1"), 4);
    ASSERT_EQ(VtDlgInsert(dlg, "label 1,80,80,10", "Caption", ""), 5);
    ASSERT_EQ(VtDlgInsert(dlg, "memo 1,100,80,40", "line", "100"), 6);
    ASSERT_EQ(VtDlgInsert(dlg, "frame 1,150,80,40", "Box", ""), 7);
    ASSERT_NE(showModeless(dlg), nullptr);
    EXPECT_EQ(getText(dlg, 1), "hello");
    EXPECT_EQ(getShort(dlg, 1, 0), 5);
    EXPECT_EQ(getShort(dlg, 2), 5);
    float f = 0;
    ASSERT_EQ(VtDlgGet(dlg, 3, 4, &f), 0);
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_EQ(getShort(dlg, 4), 1);

    EXPECT_EQ(VtDlgSet(dlg, 1, 0, "changed"), 0);
    EXPECT_EQ(VtDlgSet(dlg, 1, 0, nullptr), 0); // no data: nothing
    EXPECT_EQ(getText(dlg, 1), "changed");
    const short n = 42;
    EXPECT_EQ(VtDlgSet(dlg, 2, 0, &n), 0);
    EXPECT_EQ(getShort(dlg, 2), 42);
    const short over = 500; // the range holds
    EXPECT_EQ(VtDlgSet(dlg, 2, 0, &over), 0);
    EXPECT_EQ(getShort(dlg, 2), 100);
    const float g = 0.75f;
    EXPECT_EQ(VtDlgSet(dlg, 3, 0, &g), 0);
    EXPECT_EQ(VtDlgSet(dlg, 3, 0, nullptr), 0);
    ASSERT_EQ(VtDlgGet(dlg, 3, 4, &f), 0);
    EXPECT_FLOAT_EQ(f, 0.75f);
    EXPECT_EQ(VtDlgSet(dlg, 4, 0, nullptr), 0);
    EXPECT_EQ(getShort(dlg, 4), 0);
    EXPECT_EQ(VtDlgSet(dlg, 5, 0, "Other"), 0);
    EXPECT_EQ(getText(dlg, 5), "Other");
    EXPECT_EQ(VtDlgSet(dlg, 6, 0, "memo text"), 0);
    EXPECT_EQ(getText(dlg, 6), "memo text");
    EXPECT_EQ(VtDlgSet(dlg, 7, 0, "x"), -7);
    short v = 0;
    EXPECT_EQ(VtDlgGet(dlg, 7, 2, &v), -7);
    // control id -1 gives 0 and writes nothing
    v = 99;
    EXPECT_EQ(VtDlgGet(dlg, -1, 2, &v), 0);
    EXPECT_EQ(v, 99);
}

TEST_F(MacroDialogs, TextsThatDoNotFitAreCutAtACharacterBoundary)
{
    const SHORT dlg = VtDlgCreate("Cut");
    ASSERT_EQ(VtDlgInsert(dlg, "label 1,1,80,10", "Gr\xC3\xBCn", ""), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "text 1,20,80,12", "abcdef", ""), 2);
    // "Gr" and the two bytes of u-umlaut: size 4 holds only "Gr" and a NUL
    EXPECT_EQ(getText(dlg, 1, 4), "Gr");
    EXPECT_EQ(getText(dlg, 1, 5), "Gr\xC3\xBC");
    EXPECT_EQ(getText(dlg, 2, 4), "abc");
    EXPECT_EQ(getText(dlg, 2, 1), "");
    ASSERT_NE(showModeless(dlg), nullptr);
    EXPECT_EQ(getText(dlg, 1, 4), "Gr");
    char buffer[4] = "zzz";
    EXPECT_EQ(VtDlgGet(dlg, 2, -1, buffer), -2);
    EXPECT_STREQ(buffer, "zzz");
}

TEST_F(MacroDialogs, ScrollBarLinkedToItsText)
{
    const SHORT dlg = VtDlgCreate("Scroll");
    ASSERT_EQ(VtDlgInsert(dlg, "scroll [level] 1,1,100,10", "", "10 0 50"), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "scrolltext 1,20,30,12", "", "1"), 2);
    // a scroll text naming no scroll bar before it links to nothing
    ASSERT_EQ(VtDlgInsert(dlg, "scrolltext 40,20,30,12", "", "5"), 3);
    HWND window = showModeless(dlg);
    ASSERT_NE(window, nullptr);
    HWND bar = GetDlgItem(window, 1);
    char text[16] = "";
    GetDlgItemText(window, 2, text, sizeof text);
    EXPECT_STREQ(text, "10");
    // page size (50 - 0) / 10
    EXPECT_EQ(dlg::findDialog(dlg)->controls[0].state, 5);

    struct Step {
        int code, thumb;
        short expected;
        bool event;
    };
    const Step steps[] = {
        {SB_LINEDOWN, 0, 11, true}, {SB_LINEUP, 0, 10, true}, {SB_PAGEDOWN, 0, 15, true},
        {SB_THUMBTRACK, 30, 30, false}, // no event while the thumb is dragged
        // the page of 5 keeps the last position at 50 - 5 + 1
        {SB_THUMBPOSITION, 49, 46, true}, {SB_PAGEDOWN, 0, 46, false}, // unchanged: no event
        {SB_PAGEUP, 0, 41, true}, {SB_THUMBPOSITION, -20, 0, true},    // held at the minimum
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        subs.clear();
        SendMessage(window, WM_HSCROLL, MAKEWPARAM(s.code, s.thumb), reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(getShort(dlg, 1), s.expected);
        GetDlgItemText(window, 2, text, sizeof text);
        EXPECT_EQ(std::string(text), std::to_string(s.expected));
        EXPECT_EQ(subs, s.event ? std::vector<std::string> {"level_change"} : std::vector<std::string> {});
    }
    subs.clear();
    SendMessage(window, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(subs, std::vector<std::string> {"level_change"});
    // set: the value and the text follow, no event
    subs.clear();
    const short pos = 20;
    EXPECT_EQ(VtDlgSet(dlg, 1, 0, &pos), 0);
    EXPECT_EQ(getShort(dlg, 1), 20);
    GetDlgItemText(window, 2, text, sizeof text);
    EXPECT_STREQ(text, "20");
    EXPECT_TRUE(subs.empty());
    short v = 0;
    EXPECT_EQ(VtDlgGet(dlg, 2, 2, &v), -7);
}

} // namespace

namespace {

using dialog_test::getShort;
using dialog_test::MacroDialogs;
using dialog_test::mainLog;

// On a screen the macro waits in the main program's loop until the dialog
// window is gone; the window's end ends the wait by its unique id.
TEST_F(MacroDialogs, ModalDialogWaitsInTheMainProgramUntilItsWindowGoes)
{
    dlg::setMainProgramWait(true);
    const SHORT dlg = VtDlgCreate("Wait");
    ASSERT_EQ(VtDlgInsert(dlg, "button 1,1,40,14", "OK", ""), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "button 50,1,40,14", "Cancel", ""), 2);
    ASSERT_EQ(VtDlgInsert(dlg, "check 1,20,40,10", "Keep", "0"), 3);
    mainLog().duringWait = [&] {
        HWND window = dlg::findDialog(dlg)->window;
        SendDlgItemMessage(window, 3, BM_SETCHECK, BST_CHECKED, 0);
        SendMessage(GetDlgItem(window, 2), BM_CLICK, 0, 0);
    };
    EXPECT_EQ(VtDlgShow(dlg, 0, nullptr), 2);
    // the wait (2), then its end with the id the main window gave, as a
    // negative number
    EXPECT_EQ(mainLog().macroMessages, (std::vector<WPARAM> {2, static_cast<WPARAM>(-200)}));
    EXPECT_EQ(getShort(dlg, 3), 1);
    EXPECT_TRUE(IsWindowEnabled(main));
}

// The wait ends without the dialog closing when the macro is stopped: the
// dialog goes as though closed otherwise and the main window is usable.
TEST_F(MacroDialogs, StoppingTheMacroDuringAModalDialogClosesIt)
{
    dlg::setMainProgramWait(true);
    const SHORT dlg = VtDlgCreate("Stopped");
    ASSERT_EQ(VtDlgInsert(dlg, "button 1,1,40,14", "OK", ""), 1);
    HWND window = nullptr;
    mainLog().duringWait = [&] { window = dlg::findDialog(dlg)->window; };
    EXPECT_EQ(VtDlgShow(dlg, 0, nullptr), 0);
    EXPECT_NE(window, nullptr);
    // no second end of a wait that has ended already
    EXPECT_EQ(mainLog().macroMessages, (std::vector<WPARAM> {2}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindowEnabled(main));
    ASSERT_NE(dlg::findDialog(dlg), nullptr);
    EXPECT_EQ(VtDlgDestroy(dlg), 0);
}

} // namespace

namespace {

using dialog_test::MacroDialogs;
using dialog_test::mainLog;

// The client procedure is registered while a dialog is shown and released
// when the last record is gone.
TEST_F(MacroDialogs, LastDialogGoneReleasesTheClientProcedure)
{
    const SHORT a = VtDlgCreate("A");
    const SHORT b = VtDlgCreate("B");
    ASSERT_EQ(VtDlgInsert(a, "label 1,1,40,10", "x", ""), 1);
    ASSERT_NE(showModeless(a), nullptr);
    auto count = [](WPARAM code) { return std::count(mainLog().requests.begin(), mainLog().requests.end(), code); };
    EXPECT_EQ(count(REQ_REGISTER_CLIENT), 1);
    EXPECT_EQ(VtDlgDestroy(a), 0);
    EXPECT_EQ(count(REQ_UNREGISTER_CLIENT), 0); // b is still there
    EXPECT_EQ(VtDlgDestroy(b), 0);
    EXPECT_EQ(count(REQ_UNREGISTER_CLIENT), 1);
}

} // namespace

namespace {

using dialog_test::MacroDialogs;

// Right -1 fits the window around the controls (timers aside) at a place in
// dialog units; otherwise the place is in pixels and the size in dialog
// units.
TEST_F(MacroDialogs, WindowIsFittedToItsControlsOrSizedByTheRectangle)
{
    const LONG units = GetDialogBaseUnits();
    const int bx = LOWORD(units), by = HIWORD(units);
    auto make = [] {
        const SHORT dlg = VtDlgCreate("Placed");
        EXPECT_EQ(VtDlgInsert(dlg, "label 8,6,40,10", "a", ""), 1);
        EXPECT_EQ(VtDlgInsert(dlg, "button 60,30,40,14", "b", ""), 2);
        EXPECT_EQ(VtDlgInsert(dlg, "timer [t]", "", "1"), 3);
        return dlg;
    };
    const SHORT fitted = make();
    const RECT fit {20, 16, -1, 0};
    ASSERT_EQ(VtDlgShow(fitted, 1, &fit), fitted);
    RECT r {};
    GetWindowRect(dlg::findDialog(fitted)->window, &r);
    // smallest left and top, greatest right and bottom in pixels
    const int left = 8 * bx / 4, top = 6 * by / 8;
    const int right = (60 + 40 - 1) * bx / 4, bottom = (30 + 14 - 1) * by / 8;
    EXPECT_EQ(r.left, 20 * bx / 4);
    EXPECT_EQ(r.top, 16 * by / 8);
    EXPECT_EQ(r.right - r.left, 4 * GetSystemMetrics(SM_CXBORDER) + right + left + 3);
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYCAPTION) + 4 * GetSystemMetrics(SM_CYBORDER) + bottom + top + 3);

    const SHORT sized = make();
    const RECT given {100, 50, 200, 130};
    ASSERT_EQ(VtDlgShow(sized, 1, &given), sized);
    GetWindowRect(dlg::findDialog(sized)->window, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 100 * bx / 4);
    EXPECT_EQ(r.bottom - r.top, 80 * by / 8);
}

} // namespace

namespace {

using dialog_test::getShort;
using dialog_test::MacroDialogs;

// Numbers no control can hold become 0 or the nearest that fits: the
// dialog still shows and answers.
TEST_F(MacroDialogs, HostileNumbersAreHeldWithinWhatControlsTake)
{
    const SHORT dlg = VtDlgCreate("Hostile");
    ASSERT_EQ(VtDlgInsert(dlg, "int 1,1,40,12", "", "nan 0 1e300"), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "scroll 1,20,100,10", "", "5 -1e300 1e300"), 2);
    ASSERT_EQ(VtDlgInsert(dlg, "timer [t]", "", "1e300 1"), 3);
    ASSERT_EQ(VtDlgInsert(dlg, "text 99999999 99999999 99999999 99999999", "x", "-5"), 4);
    ASSERT_EQ(VtDlgInsert(dlg, "check 1,40,40,10", "c", "inf"), 5);
    ASSERT_NE(showModeless(dlg), nullptr);
    EXPECT_EQ(getShort(dlg, 1), 0);
    EXPECT_EQ(getShort(dlg, 2), 5);
    EXPECT_EQ(getShort(dlg, 3, 0), 1);
    EXPECT_EQ(getShort(dlg, 4, 0), 1);
    EXPECT_EQ(getShort(dlg, 5), 0);
    EXPECT_EQ(VtDlgDestroy(dlg), 0);
}

} // namespace

namespace {

using dialog_test::MacroDialogs;

// Each kind makes its window class with its style; every control but
// labels and frames is a tab stop, texts, lists, memos and scroll texts
// get the client edge, and options add read-only and group.
TEST_F(MacroDialogs, EachKindMakesItsWindowClassAndStyle)
{
    struct Case {
        const char* description;
        const char* className;
        DWORD styleMask, style;
        bool tabStop, clientEdge;
    };
    const Case cases[] = {
        {"button 1,1,40,14", "button", 0xF, 0, true, false},
        {"radio 1,1,40,10", "button", 0xF, 9, true, false},
        {"check 1,1,40,10", "button", 0xF, 3, true, false},
        {"frame 1,1,40,40", "button", 0xF, 7, false, false},
        {"text 1,1,40,12", "edit", WS_BORDER, WS_BORDER, true, true},
        {"int 1,1,40,12", "KSEDITWCLASS32", 0x2, 0, true, false},
        {"float 1,1,40,12", "KSEDITWCLASS32", 0x2, 0x2, true, false},
        {"label 1,1,40,10", "static", 0x1F, 11, false, false},
        {"scroll 1,1,100,10", "scrollbar", 0x1, 0, true, false}, // wider than high: horizontal
        {"scroll 1,1,10,100", "scrollbar", 0x1, 0x1, true, false},
        {"list 1,1,40,40", "listbox", 0xA00081, 0xA00081, true, true},
        // the drop-down list (its scroll bar is the list's, not the box's)
        {"combo 1,1,40,40", "combobox", 0x3, 0x3, true, false},
        {"memo 1,1,40,40", "edit", 0xB010C4, 0xB010C4, true, true},
        {"scrolltext 1,1,40,12", "edit", 0x800800, 0x800800, true, true},
        {"text readonly group 1,1,40,12", "edit", 0x20800, 0x20800, true, true},
    };
    const SHORT dlg = VtDlgCreate("Classes");
    for (const Case& c : cases)
        ASSERT_GT(VtDlgInsert(dlg, c.description, "x", ""), 0) << c.description;
    HWND window = showModeless(dlg);
    ASSERT_NE(window, nullptr);
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        HWND control = GetDlgItem(window, id++);
        ASSERT_NE(control, nullptr);
        char cls[64] = "";
        GetClassName(control, cls, sizeof cls);
        EXPECT_STRCASEEQ(cls, c.className);
        const DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
        EXPECT_EQ(style & c.styleMask, c.style);
        EXPECT_EQ((style & WS_TABSTOP) != 0, c.tabStop);
        EXPECT_NE(style & WS_VISIBLE, 0u);
        EXPECT_NE(style & WS_CHILD, 0u);
        const DWORD ex = static_cast<DWORD>(GetWindowLong(control, GWL_EXSTYLE));
        EXPECT_EQ((ex & WS_EX_CLIENTEDGE) != 0, c.clientEdge);
    }
}

} // namespace
