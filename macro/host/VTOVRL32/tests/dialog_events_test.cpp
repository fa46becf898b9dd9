// Macro-built dialogs: the user's actions as calls of the macro's subs,
// timers on the harness clock, clicks on image windows, and closing a
// dialog from its own sub.
#include "dialog_fixture.h"

#include "ksedit.h"

namespace {

using dialog_test::getShort;
using dialog_test::MacroDialogs;
using dialog_test::mainLog;
using Subs = std::vector<std::string>;

// A raised sub is named after the control plus a suffix: clicks and selections give name_click,
// edited numbers give name_change. The notifications are sent by hand, so codes that must raise
// nothing can be tried as well.
TEST_F(MacroDialogs, ControlsRaiseTheirNamedEvents)
{
    const SHORT dlg = VtDlgCreate("Events");
    // The insert returns the control's id, counted from 1 in order of insertion. The ids in the
    // table below are these numbers, so a control added in between shifts all that follow.
    ASSERT_EQ(VtDlgInsert(dlg, "button [ok] 1,1,40,14", "OK", ""), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "check [keep] 1,20,40,10", "Keep", ""), 2);
    ASSERT_EQ(VtDlgInsert(dlg, "radio [pick] 1,30,40,10", "A", ""), 3);
    ASSERT_EQ(VtDlgInsert(dlg, "list [items] 1,40,40,30", "a@b@c", ""), 4);
    ASSERT_EQ(VtDlgInsert(dlg, "combo [kind] 1,80,40,30", "x@y", ""), 5);
    ASSERT_EQ(VtDlgInsert(dlg, "int [count] 1,120,40,12", "", "1 0 9"), 6);
    ASSERT_EQ(VtDlgInsert(dlg, "float [gain] 1,140,40,12", "", "1 0 9"), 7);
    ASSERT_EQ(VtDlgInsert(dlg, "button 50,1,40,14", "Nameless", ""), 8);
    HWND window = showModeless(dlg);
    ASSERT_NE(window, nullptr);
    // setting the controls up is no action of the user's
    EXPECT_TRUE(subs.empty());
    struct Case {
        int id, code;
        const char* sub; // nullptr: none
    };
    const Case cases[] = {
        {1, BN_CLICKED, "ok_click"}, {2, BN_CLICKED, "keep_click"}, {3, BN_CLICKED, "pick_click"},
        {4, 1, "items_click"}, // selection changed
        {4, 2, nullptr},       // a double click is no selection change
        {5, 9, "kind_click"},  // selection confirmed
        {5, 1, nullptr},       // only changed: not yet
        {6, KSN_SPINRELEASED, "count_change"}, {6, KSN_EDITEND, "count_change"}, {6, KSN_EDITSTART, nullptr},
        {7, KSN_EDITEND, "gain_change"}, {8, BN_CLICKED, nullptr}, // unnamed controls raise nothing
    };
    for (const Case& c : cases) {
        // Id and code in one number: control 5 with code 9 is traced as 509.
        SCOPED_TRACE(c.id * 100 + c.code);
        subs.clear();
        SendMessage(window, WM_COMMAND, MAKEWPARAM(c.id, c.code), reinterpret_cast<LPARAM>(GetDlgItem(window, c.id)));
        // The whole list is compared, so a sub that ran twice fails just as a missing one does.
        EXPECT_EQ(subs, c.sub ? Subs {c.sub} : Subs {});
    }
    // a real click on the button goes the same way
    subs.clear();
    // Here the button itself sends the WM_COMMAND to its dialog, which ties the hand-made messages
    // above to what a user's click produces.
    SendMessage(GetDlgItem(window, 1), BM_CLICK, 0, 0);
    EXPECT_EQ(subs, Subs {"ok_click"});
}

// The control's new state must be readable before its sub starts: the box begins at 0, the click
// turns it on, and the sub already reads 1.
TEST_F(MacroDialogs, ClickSubSeesTheValuesTheUserLeft)
{
    const SHORT dlg = VtDlgCreate("Read in sub");
    ASSERT_EQ(VtDlgInsert(dlg, "check [keep] 1,1,40,10", "Keep", "0"), 1);
    HWND window = showModeless(dlg);
    // Neither 0 nor 1, so a sub that never ran can't pass for one that read a value.
    short seen = -1;
    onSub = [&](const std::string&) { seen = getShort(dlg, 1); };
    SendMessage(GetDlgItem(window, 1), BM_CLICK, 0, 0);
    EXPECT_EQ(subs, Subs {"keep_click"});
    EXPECT_EQ(seen, 1);
}

// A destroy called from the dialog's own sub succeeds at once but is carried out only when the sub
// has returned. Until then both the window and the record stay valid, because the event being
// delivered still belongs to them.
TEST_F(MacroDialogs, DestroyFromItsOwnSubClosesAfterTheSub)
{
    const SHORT dlg = VtDlgCreate("Self");
    ASSERT_EQ(VtDlgInsert(dlg, "button [done] 1,1,40,14", "Done", ""), 1);
    HWND window = showModeless(dlg);
    ASSERT_NE(window, nullptr);
    // A value other than the expected 0, so the check on it also proves that the sub ran.
    LONG answer = 99;
    bool openDuringSub = false;
    onSub = [&](const std::string&) {
        answer = VtDlgDestroy(dlg);
        openDuringSub = IsWindow(window) && dlg::findDialog(dlg) != nullptr;
    };
    SendMessage(GetDlgItem(window, 1), BM_CLICK, 0, 0);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(openDuringSub);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dlg::findDialog(dlg), nullptr);
    EXPECT_EQ(subs, Subs {"done_click"});
    // The id names no dialog any more, which is answered with -2 and not with the 0 of a destroy
    // that worked.
    EXPECT_EQ(VtDlgDestroy(dlg), -2);
}

// Subs of one dialog don't nest. For an event raised inside a control's sub the name is kept in
// the record and is still there after the outer sub has ended; a timer's sub differs, see
// EventArrivingDuringATimerSubRunsAfterIt.
TEST_F(MacroDialogs, EventDuringAnEventWaitsAsPending)
{
    const SHORT dlg = VtDlgCreate("Nested");
    ASSERT_EQ(VtDlgInsert(dlg, "button [a] 1,1,40,14", "A", ""), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "int [n] 1,20,40,12", "", "1 0 9"), 2);
    HWND window = showModeless(dlg);
    onSub = [&](const std::string& sub) {
        if (sub == "a_click")
            SendMessage(
                window, WM_COMMAND, MAKEWPARAM(2, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(window, 2)));
    };
    SendMessage(GetDlgItem(window, 1), BM_CLICK, 0, 0);
    // the change did not start a second sub while the first ran
    EXPECT_EQ(subs, Subs {"a_click"});
    EXPECT_EQ(dlg::findDialog(dlg)->pendingEvent, "n_change");
}

// The system menu is no numbered control: its insert answers with the dialog's own id, and the
// label added after it still gets id 1. Closing by the user runs name_close and then removes
// window and record.
TEST_F(MacroDialogs, SystemMenuCloseRunsTheCloseSub)
{
    const SHORT dlg = VtDlgCreate("Quit");
    ASSERT_EQ(VtDlgInsert(dlg, "sysmenu [quit]", "", ""), dlg);
    ASSERT_EQ(VtDlgInsert(dlg, "label 1,1,40,10", "Bye", ""), 1);
    HWND window = showModeless(dlg);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(GetWindowLong(window, GWL_STYLE) & WS_SYSMENU, 0);
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(subs, Subs {"quit_close"});
    EXPECT_FALSE(IsWindow(window));
    // a modeless dialog's record goes with its window
    EXPECT_EQ(dlg::findDialog(dlg), nullptr);
}

// The close sub destroys the dialog while the close is already under way. The two must end in one
// removal, with the destroy still answering 0.
TEST_F(MacroDialogs, CloseSubMayDestroyTheDialogItself)
{
    const SHORT dlg = VtDlgCreate("Quit");
    ASSERT_EQ(VtDlgInsert(dlg, "sysmenu [quit]", "", ""), dlg);
    ASSERT_EQ(VtDlgInsert(dlg, "label 1,1,40,10", "Bye", ""), 1);
    // Mode 2 disables the main window for as long as the dialog is shown.
    HWND window = showModeless(dlg, 2);
    EXPECT_FALSE(IsWindowEnabled(main));
    LONG answer = 99;
    onSub = [&](const std::string&) { answer = VtDlgDestroy(dlg); };
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(dlg::findDialog(dlg), nullptr);
    // The main window has to be enabled on this path too, otherwise the user would be left with a
    // program that takes no input.
    EXPECT_TRUE(IsWindowEnabled(main));
}

// The close sub answers the user's close only. A destroy by the macro, outside of any sub, takes
// the window away at once and stays silent.
TEST_F(MacroDialogs, DestroyByTheMacroRunsNoCloseSub)
{
    const SHORT dlg = VtDlgCreate("Quiet");
    ASSERT_EQ(VtDlgInsert(dlg, "sysmenu [quit]", "", ""), dlg);
    ASSERT_EQ(VtDlgInsert(dlg, "label 1,1,40,10", "Bye", ""), 1);
    HWND window = showModeless(dlg);
    EXPECT_EQ(VtDlgDestroy(dlg), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(subs.empty());
}

TEST_F(MacroDialogs, TimerSubRunsOncePerInterval)
{
    // Switched before the dialog is shown, so that the timer starts on the manual clock; TearDown
    // switches back.
    vtsys::harness::useManualClock(true);
    const SHORT dlg = VtDlgCreate("Timer");
    // The first number is the interval in seconds: 0.5 lets the sub run every 500 ms of the
    // harness clock.
    ASSERT_EQ(VtDlgInsert(dlg, "timer [tick]", "", "0.5 1"), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "label 1,1,40,10", "Tick", ""), 2);
    ASSERT_NE(showModeless(dlg), nullptr);
    short running = 0;
    ASSERT_EQ(VtDlgGet(dlg, 1, 0, &running), 0);
    EXPECT_EQ(running, 1);
    // Advancing alone delivers nothing to the dialog; the pump does. Each round must add exactly
    // one call.
    for (int n = 1; n <= 4; ++n) {
        vtsys::harness::advanceClock(500);
        vtsys::harness::pumpPending();
        EXPECT_EQ(subs.size(), static_cast<size_t>(n));
    }
    EXPECT_EQ(subs.front(), "tick_click");
    float seconds = 0;
    ASSERT_EQ(VtDlgGet(dlg, 1, 4, &seconds), 0);
    // Four steps of 500 ms since the timer started make 2.0 seconds.
    EXPECT_FLOAT_EQ(seconds, 2.0f);
    // stopped: no more calls, and 0 seconds
    EXPECT_EQ(VtDlgSet(dlg, 1, 0, nullptr), 0);
    // Three of the old intervals pass, and the count must stay at 4.
    vtsys::harness::advanceClock(1500);
    vtsys::harness::pumpPending();
    EXPECT_EQ(subs.size(), 4u);
    ASSERT_EQ(VtDlgGet(dlg, 1, 4, &seconds), 0);
    EXPECT_EQ(seconds, 0.0f);
    // started again with one second
    const float interval = 1.0f;
    EXPECT_EQ(VtDlgSet(dlg, 1, 1, &interval), 0);
    // Half a second would have been enough for the old interval. No call here shows that the new
    // one is in force and counts from the restart.
    vtsys::harness::advanceClock(500);
    vtsys::harness::pumpPending();
    EXPECT_EQ(subs.size(), 4u);
    vtsys::harness::advanceClock(500);
    vtsys::harness::pumpPending();
    EXPECT_EQ(subs.size(), 5u);
}

// The counterpart of EventDuringAnEventWaitsAsPending: the change raised inside the timer's sub is
// held back while that sub runs, then delivered as soon as it ends, which leaves the pending event
// empty.
TEST_F(MacroDialogs, EventArrivingDuringATimerSubRunsAfterIt)
{
    vtsys::harness::useManualClock(true);
    const SHORT dlg = VtDlgCreate("Timer and change");
    ASSERT_EQ(VtDlgInsert(dlg, "timer [tick]", "", "1 1"), 1);
    ASSERT_EQ(VtDlgInsert(dlg, "int [n] 1,1,40,12", "", "1 0 9"), 2);
    HWND window = showModeless(dlg);
    onSub = [&](const std::string& sub) {
        if (sub == "tick_click")
            SendMessage(
                window, WM_COMMAND, MAKEWPARAM(2, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(window, 2)));
    };
    vtsys::harness::advanceClock(1000);
    vtsys::harness::pumpPending();
    EXPECT_EQ(subs, (Subs {"tick_click", "n_change"}));
    EXPECT_TRUE(dlg::findDialog(dlg)->pendingEvent.empty());
}

TEST_F(MacroDialogs, ImageClicksReachListeningDialogsUntilOneConsumesIt)
{
    const SHORT first = VtDlgCreate("First");
    const SHORT second = VtDlgCreate("Second");
    const SHORT deaf = VtDlgCreate("Deaf");
    // Control number -2 stands for clicks on image windows. A dialog hears them only after this is
    // set to 1, so the third one, left at 0, gets no call below.
    ASSERT_EQ(VtDlgSet(first, -2, 1, nullptr), 0);
    ASSERT_EQ(VtDlgSet(second, -2, 1, nullptr), 0);
    EXPECT_EQ(getShort(first, -2, 2), 1);
    EXPECT_EQ(getShort(deaf, -2, 2), 0);
    std::vector<SHORT> order;
    onSub = [&](const std::string&) {
        // the sub reads where the click was; the newest dialog hears first
        for (const SHORT d : {first, second})
            if (dlg::findDialog(d)->delivering)
                order.push_back(d);
    };
    HWND image = main; // any window: the document id comes from the request
    // The hook is called directly, in place of an event from the main program.
    auto& hooks = dlg::overlayState().dialogs;
    ASSERT_NE(hooks.imageClick, nullptr);
    // Both listeners ran and neither consumed the click, hence 0.
    EXPECT_EQ(hooks.imageClick(image, 0, MAKELPARAM(10, 20)), 0);
    EXPECT_EQ(subs, (Subs {"lmouse_click", "lmouse_click"}));
    EXPECT_EQ(order, (std::vector<SHORT> {second, first}));
    int32_t xy[2] = {};
    ASSERT_EQ(VtDlgGet(first, -2, 0, xy), 0);
    EXPECT_EQ(xy[0], 20); // image coordinates: the fake main doubles them
    EXPECT_EQ(xy[1], 40);
    // The document id the main window gave for the clicked window, 7 by default in MainLog.
    EXPECT_EQ(getShort(first, -2, 1), 7);

    // consumed by the first to hear it: the other one does not see it
    subs.clear();
    // Setting control -3 to 1 marks the click as consumed. The second dialog is the newer one and
    // hears first, so the first is never called and one sub remains in the list.
    onSub = [&](const std::string&) { VtDlgSet(second, -3, 1, nullptr); };
    EXPECT_EQ(hooks.imageClick(image, 0, MAKELPARAM(1, 1)), 1);
    EXPECT_EQ(subs.size(), 1u);

    // a window without a valid document id is no image window
    subs.clear();
    onSub = nullptr;
    // Needs no undoing, since SetUp gives the next test a new log.
    mainLog().documentId = -1;
    EXPECT_EQ(hooks.imageClick(image, 0, MAKELPARAM(1, 1)), 0);
    EXPECT_TRUE(subs.empty());
}

// One dialog was never shown and the other is open with a close sub. Both records must go, and
// quit_close must not run, as the exit is no close by the user.
TEST_F(MacroDialogs, ApplicationExitDestroysEveryDialog)
{
    const SHORT a = VtDlgCreate("A");
    const SHORT b = VtDlgCreate("B");
    ASSERT_EQ(VtDlgInsert(b, "sysmenu [quit]", "", ""), b);
    ASSERT_EQ(VtDlgInsert(b, "label 1,1,40,10", "x", ""), 1);
    HWND window = showModeless(b);
    EXPECT_TRUE(dlg::anyDialog());
    dlg::overlayState().dialogs.destroyAll();
    EXPECT_FALSE(dlg::anyDialog());
    EXPECT_EQ(dlg::findDialog(a), nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(subs.empty());
}

} // namespace
