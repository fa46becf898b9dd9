// The commands of the Insert submenu driven as the user drives them (the
// harness answers the dialogs and message boxes): what each records, what
// it keeps for the next time, and what it leaves alone.
#include "insert_tool_fixture.h"
#include "vtins32.h"

#include "ksedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using insert_test::click;
using insert_test::InsertTool;
using insert_test::recorded;
using insert_test::Recorded;
using insert_test::text;
using namespace insert_test::fields;
namespace harness = vtsys::harness;

// Control ids of the dialogs.
constexpr int kProgram = 101, kBrowse = 103, kContinueAtStart = 106, kContinueAtEnd = 107, kEndWithApp = 108,
              kMinimized = 109;
// These numbers repeat the enums of the dialog sources, which are local to those files, so an id
// changed there has to be changed here too.
constexpr int kMessage = 102, kModal = 112, kButtons = 6008, kDelayKind = 6009, kMinutes = 117, kSeconds = 116;
constexpr int kByName = 111, kName = 120, kById = 124, kId = 125;

// Starts from untouched choices and checks both what the dialog shows and what it records.
TEST_F(InsertTool, RunProgramWithTheInitialChoices)
{
    // The responder runs while MacroInsertCommand is still busy with the dialog. What it sees is
    // copied out, since the window is gone by the time of the checks.
    bool initial[4] = {};
    harness::setDialogResponder([&](HWND dialog) {
        initial[0] = checked(dialog, kContinueAtStart);
        initial[1] = checked(dialog, kContinueAtEnd);
        initial[2] = checked(dialog, kEndWithApp);
        initial[3] = checked(dialog, kMinimized);
        SetDlgItemText(dialog, kProgram, "/usr/bin/xclock");
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_RUN), 1);
    EXPECT_FALSE(initial[0]);
    EXPECT_TRUE(initial[1]);
    EXPECT_TRUE(initial[2]);
    EXPECT_FALSE(initial[3]);
    ASSERT_EQ(recorded().size(), 1u);
    // End-with-application is checked as well, yet only RUN_MODAL appears, because waiting for the
    // end takes precedence.
    EXPECT_EQ(recorded()[0], (Recorded {MACRO_KIND_RESULT, "VtAppRun(\"/usr/bin/xclock\", RUN_NORMAL, RUN_MODAL)"}));
}

// Opens the dialog three times: the first changes choices and inserts, the second changes one and
// cancels, the third shows by its statement that the cancelled change was kept.
TEST_F(InsertTool, RunProgramChoicesAreKeptAndCancelSendsNothing)
{
    harness::setDialogResponder([&](HWND dialog) {
        click(dialog, kContinueAtStart);
        click(dialog, kMinimized);
        SetDlgItemText(dialog, kProgram, "/bin/sleep");
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_RUN), 1);
    // The next time shows the kept choices; a click on the check box
    // toggles its choice, and the choices hold even after Cancel.
    bool shown[3] = {};
    harness::setDialogResponder([&](HWND dialog) {
        shown[0] = checked(dialog, kContinueAtStart);
        shown[1] = checked(dialog, kMinimized);
        shown[2] = checked(dialog, kEndWithApp);
        // The box was on, so this click turns it off. Cancel then sends nothing but does not undo
        // it.
        click(dialog, kEndWithApp);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_RUN), 0);
    EXPECT_TRUE(shown[0]);
    EXPECT_TRUE(shown[1]);
    EXPECT_TRUE(shown[2]);
    harness::setDialogResponder([&](HWND dialog) {
        SetDlgItemText(dialog, kProgram, "/bin/sleep");
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_RUN), 1);
    ASSERT_EQ(recorded().size(), 2u);
    EXPECT_EQ(recorded()[0].text, "VtAppRun(\"/bin/sleep\", RUN_MINIMIZED, RUN_AUTOCLOSE)");
    // With neither waiting nor ending with the application chosen, the flag is "0"; in the first
    // statement the second choice was still on and gave RUN_AUTOCLOSE.
    EXPECT_EQ(recorded()[1].text, "VtAppRun(\"/bin/sleep\", RUN_MINIMIZED, 0)");
}

TEST_F(InsertTool, BrowseFillsThePathAndAQuotedPathIsRecorded)
{
    std::vector<harness::ShownFileDialog> seen;
    harness::setFileDialogResponder([&](const harness::ShownFileDialog& shown) {
        seen.push_back(shown);
        return std::vector<std::string> {"/opt/my \"best\" tools/run"};
    });
    std::string browsed;
    harness::setDialogResponder([&](HWND dialog) {
        click(dialog, kBrowse);
        // Read before Insert closes the dialog, to tell the path as browsed from the path as
        // quoted in the statement.
        browsed = text(dialog, kProgram);
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_RUN), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].save);
    // The file dialog belongs to the main window, not to the run dialog, because browse passes the
    // dialog's parent.
    EXPECT_EQ(seen[0].owner, main);
    EXPECT_EQ(seen[0].title, "Choose the program");
    EXPECT_EQ(browsed, "/opt/my \"best\" tools/run");
    // The command line holds the path as one quoted word ("/opt/my
    // ""best"" tools/run"), and the macro literal doubles every quote of it.
    ASSERT_EQ(recorded().size(), 1u);
    // Each quote around "best" appears four times: doubled once for the command line, and each of
    // those doubled again for the macro string. The three at either end are the string's own
    // delimiter and one doubled quote.
    EXPECT_EQ(
        recorded()[0].text, "VtAppRun(\"\"\"/opt/my \"\"\"\"best\"\"\"\" tools/run\"\"\", RUN_NORMAL, RUN_MODAL)");
}

// Covers the button list in its three states: usable with a choice, greyed, and reset at the next
// opening.
TEST_F(InsertTool, StopMessageButtonsAndModal)
{
    bool buttonsEnabled = false;
    harness::setDialogResponder([&](HWND dialog) {
        buttonsEnabled = IsWindowEnabled(GetDlgItem(dialog, kButtons)) != 0;
        SetDlgItemText(dialog, kMessage, "Is the \"focus\" right?");
        // Entry 2 is Yes/No, which becomes MS_YESNO.
        choose(dialog, kButtons, 2);
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_STOP), 1);
    EXPECT_TRUE(buttonsEnabled);
    // Modal off greys the buttons; the flags are "0" whatever they show.
    harness::setDialogResponder([&](HWND dialog) {
        // Modal was kept on by the first Insert, so one click turns it off.
        click(dialog, kModal);
        buttonsEnabled = IsWindowEnabled(GetDlgItem(dialog, kButtons)) != 0;
        SetDlgItemText(dialog, kMessage, "Next");
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_STOP), 1);
    EXPECT_FALSE(buttonsEnabled);
    // The next dialog starts with Continue: the button choice went back to
    // 0 with modal off.
    int shownButtons = -1;
    bool shownModal = true;
    harness::setDialogResponder([&](HWND dialog) {
        shownButtons = static_cast<int>(SendDlgItemMessage(dialog, kButtons, CB_GETCURSEL, 0, 0));
        // Read in the same opening as the buttons, because the reset to Continue happens only when
        // the kept modal choice is off.
        shownModal = checked(dialog, kModal);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_STOP), 0);
    EXPECT_EQ(shownButtons, 0);
    EXPECT_FALSE(shownModal);
    ASSERT_EQ(recorded().size(), 2u);
    EXPECT_EQ(recorded()[0],
        (Recorded {MACRO_KIND_RESULT, "VtMacroStop(\"Is the \"\"focus\"\" right?\", MS_MODAL + MS_YESNO)"}));
    // The list still held Yes/No when this was inserted; with modal off, no button flag is added.
    EXPECT_EQ(recorded()[1], (Recorded {MACRO_KIND_RESULT, "VtMacroStop(\"Next\", 0)"}));
}

// Checks the caption and the lists of the pause dialog, then how the typed time is turned into
// milliseconds and kept.
TEST_F(InsertTool, PauseOfOneMinuteTwoAndAHalfSeconds)
{
    std::string caption;
    std::vector<std::string> buttons, kinds;
    // The start value of -1 lies outside both fields' ranges, so a responder that never ran could
    // not pass for a field showing 0.
    double shownMinutes = -1, shownSeconds = -1;
    harness::setDialogResponder([&](HWND dialog) {
        char title[128] = "";
        GetWindowText(dialog, title, sizeof title);
        caption = title;
        // One loop serves both lists, and the id decides which vector collects the texts.
        for (int id : {kButtons, kDelayKind}) {
            const auto n = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                char item[128] = "";
                SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                (id == kButtons ? buttons : kinds).push_back(item);
            }
        }
        shownMinutes = number(dialog, kMinutes);
        shownSeconds = number(dialog, kSeconds);
        SetDlgItemText(dialog, kMessage, "Look at the cells");
        typeNumber(dialog, kMinutes, 1);
        typeNumber(dialog, kSeconds, 2.5);
        // Entry 1 is "Wait for a button", recorded as MP_WAITFORRESPONSE.
        choose(dialog, kDelayKind, 1);
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_PAUSE), 1);
    EXPECT_EQ(caption, "Pause/Message");
    EXPECT_EQ(buttons, (std::vector<std::string> {"Continue", "OK / Cancel", "Yes / No", "Yes / No / Cancel"}));
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_DOUBLE_EQ(shownMinutes, 0.0);
    EXPECT_DOUBLE_EQ(shownSeconds, 1.0);
    ASSERT_EQ(recorded().size(), 1u);
    // 1 minute is 60000 ms and 2.5 seconds are 2500 ms.
    EXPECT_EQ(recorded()[0].text, "VtMacroPause(\"Look at the cells\", MS_MODAL + MP_WAITFORRESPONSE, 62500)");
    // The next pause starts from the kept time; the seconds field refuses
    // more than 59.999.
    harness::setDialogResponder([&](HWND dialog) {
        shownMinutes = number(dialog, kMinutes);
        shownSeconds = number(dialog, kSeconds);
        setNumber(dialog, kSeconds, 75);
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_PAUSE), 1);
    EXPECT_DOUBLE_EQ(shownMinutes, 1.0);
    EXPECT_DOUBLE_EQ(shownSeconds, 2.5);
    ASSERT_EQ(recorded().size(), 2u);
    // The kept minute and the held 59.999 seconds give 60000 + 59999. The wait kind was kept as
    // well, while the message, which is not kept, is empty.
    EXPECT_EQ(recorded()[1].text, "VtMacroPause(\"\", MS_MODAL + MP_WAITFORRESPONSE, 119999)");
}

// Covers the default wait, a typed one, the limits of the fields and the longest wait allowed.
TEST_F(InsertTool, DelayInTenthsOfASecond)
{
    // Inserts without touching the fields: the initial 0 minutes and 1 second make 10 tenths.
    harness::setDialogResponder([&](HWND dialog) { click(dialog, IDOK); });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_DELAY), 1);
    harness::setDialogResponder([&](HWND dialog) {
        typeNumber(dialog, kMinutes, 2);
        // With 2 minutes this gives 1200 + 3 = 1203. Ten times 0.3 must come out as 3 tenths and
        // not be cut to 2.
        typeNumber(dialog, kSeconds, 0.3);
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_DELAY), 1);
    // Beyond the fields' ranges the values are held at their limits; a
    // wait the macro's 16-bit argument cannot hold is refused and the
    // dialog stays for a shorter one: 54 min 36.7 s is the longest.
    double held[2] = {};
    bool stayed = false;
    // Each refused wait shows a message box, which needs an answer before the responder can go on.
    harness::setMessageBoxResponder([](const harness::ShownMessageBox&) { return IDOK; });
    harness::setDialogResponder([&](HWND dialog) {
        setNumber(dialog, kMinutes, 250);
        setNumber(dialog, kSeconds, 80);
        held[0] = number(dialog, kMinutes);
        held[1] = number(dialog, kSeconds);
        // The held values make 100 x 600 + 599 = 60599 tenths, far beyond 32767, so this Insert is
        // refused.
        click(dialog, IDOK);
        // Tested inside the responder, as only here can the dialog still be open; the count shows
        // that the refusal was announced once.
        stayed = IsWindow(dialog) && harness::shownMessageBoxes().size() == 1;
        setNumber(dialog, kMinutes, 54);
        // 32400 + 368 = 32768, a single tenth too many.
        setNumber(dialog, kSeconds, 36.8);
        click(dialog, IDOK);
        stayed = stayed && IsWindow(dialog) && harness::shownMessageBoxes().size() == 2;
        // 32767 tenths, the limit itself, is accepted and closes the dialog.
        setNumber(dialog, kSeconds, 36.7);
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_DELAY), 1);
    EXPECT_DOUBLE_EQ(held[0], 100);
    EXPECT_DOUBLE_EQ(held[1], 59.9);
    EXPECT_TRUE(stayed);
    harness::setDialogResponder([&](HWND dialog) { click(dialog, IDCANCEL); });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_DELAY), 0);
    // Three statements from four openings: neither the refused attempts nor the cancelled dialog
    // left one.
    ASSERT_EQ(recorded().size(), 3u);
    EXPECT_EQ(recorded()[0], (Recorded {MACRO_KIND_RESULT, "VtMacroWait(10)"}));
    EXPECT_EQ(recorded()[1].text, "VtMacroWait(1203)");
    EXPECT_EQ(recorded()[2].text, "VtMacroWait(32767)");
}

// Runs the commands that ask through a message box instead of a dialog, one row for each answer.
TEST_F(InsertTool, MessageBoxCommands)
{
    struct Case {
        UINT command;
        int answer;
        // A confirmed command answers 0 and a declined one answers the button pressed, unlike the
        // dialog commands, where 1 means inserted and 0 cancelled.
        LONG result;
        std::vector<Recorded> statements;
        const char* caption;
        UINT type;
    };
    const std::vector<Case> cases = {
        {IDM_INSERT_BREAKPOINT, IDYES, 0, {{MACRO_KIND_PLAIN, "Stop"}}, "Stop", MB_ICONQUESTION | MB_YESNO},
        {IDM_INSERT_BREAKPOINT, IDNO, IDNO, {}, "Stop", MB_ICONQUESTION | MB_YESNO},
        {IDM_INSERT_REDRAW_OFF, IDOK, 0, {{MACRO_KIND_RESULT, "VtAppUpdateDoc(DOCSEL_NONE)"}},
            "VtAppUpdateDoc(DOCSEL_NONE)", MB_ICONWARNING | MB_OKCANCEL},
        {IDM_INSERT_REDRAW_OFF, IDCANCEL, IDCANCEL, {}, "VtAppUpdateDoc(DOCSEL_NONE)", MB_ICONWARNING | MB_OKCANCEL},
        {IDM_INSERT_REDRAW_ON, IDOK, 0, {{MACRO_KIND_RESULT, "VtAppUpdateDoc(DOCSEL_ALL)"}},
            "VtAppUpdateDoc(DOCSEL_ALL)", MB_OK},
    };
    for (const Case& c : cases) {
        // The rows share one fixture, so what the row before recorded and showed must go first, or
        // the counts below would add up.
        recorded().clear();
        harness::clearShownMessageBoxes();
        harness::setMessageBoxResponder([&](const harness::ShownMessageBox&) { return c.answer; });
        // The command and the answer are added to the failure text, since the loop alone would not
        // tell which row failed.
        EXPECT_EQ(MacroInsertCommand(main, c.command), c.result) << c.command << " " << c.answer;
        EXPECT_EQ(recorded(), c.statements) << c.command << " " << c.answer;
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(harness::shownMessageBoxes()[0].caption, c.caption);
        EXPECT_EQ(harness::shownMessageBoxes()[0].type, c.type);
        EXPECT_EQ(harness::shownMessageBoxes()[0].owner, main);
    }
    // The redraw warning says both: faster macros, and when the images are
    // redrawn again.
    harness::clearShownMessageBoxes();
    MacroInsertCommand(main, IDM_INSERT_REDRAW_OFF);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    // The two words stand in different texts of the string table, "faster" in 8 and "redrawn" in
    // 10, so losing either half of the warning fails the test.
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("faster"), std::string::npos);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("redrawn"), std::string::npos);
}

// The command answers 0 for Insert and for Cancel alike, so only the recorded lines tell the two
// apart.
TEST_F(InsertTool, CommentFromTheStringPrompt)
{
    harness::setDialogResponder([&](HWND dialog) {
        SetDlgItemText(dialog, 101, "Count the \"big\" cells");
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_COMMENT), 0);
    harness::setDialogResponder([&](HWND dialog) { click(dialog, IDCANCEL); });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_COMMENT), 0);
    ASSERT_EQ(recorded().size(), 1u);
    // The quotes stay single: a comment line is not a macro string, so nothing in it is doubled.
    EXPECT_EQ(recorded()[0], (Recorded {MACRO_KIND_PLAIN, "' Count the \"big\" cells"}));
}

// Walks one dialog through every way of choosing a command, checking after each step that the
// other field followed, and then that the main window got its menu back unharmed.
TEST_F(InsertTool, MenuSelectionFollowsTheMenuNameAndId)
{
    HMENU before = GetMenu(main);
    HMENU lent = nullptr;
    std::string initialName, afterChoice, afterId;
    double initialId = 0, afterChoiceId = 0, afterName = 0, afterBadName = 0;
    bool saveEnabled = false, byName = false;
    harness::setMessageBoxResponder([](const harness::ShownMessageBox&) { return IDOK; });
    harness::setDialogResponder([&](HWND dialog) {
        // The dialog has the menu only while it is open, so it is taken here and compared with the
        // main window's menu later.
        lent = GetMenu(dialog);
        byName = checked(dialog, kByName);
        initialName = fieldText(dialog, kName);
        initialId = number(dialog, kId);
        // prepare enables every item of the lent menu, so no command in it may be grey.
        saveEnabled = !(GetMenuState(lent, 104, MF_BYCOMMAND) & MF_GRAYED);
        // A choice from the lent menu, two levels down.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(750, 0), 0);
        // One choice from the menu must fill both fields, the name and the id.
        afterChoice = fieldText(dialog, kName);
        afterChoiceId = number(dialog, kId);
        // The exact text, with its mark, finds the item...
        typeIntoField(dialog, kName, "E&xit");
        // Ending the name edit sets the id, here to 106.
        afterName = number(dialog, kId);
        // ... without the mark it does not: the fields stay.
        typeIntoField(dialog, kName, "Exit");
        // Still 106, because a failed search writes nothing.
        afterBadName = number(dialog, kId);
        // The opposite direction: ending the id edit fills in the name.
        typeNumber(dialog, kId, 901);
        afterId = fieldText(dialog, kName);
        // No item has this id. The name stays "&Help" from the step before, while the id field
        // keeps 999.
        typeNumber(dialog, kId, 999);
        // Changes the kept choice to selection by id, which the statement and the second opening
        // both show.
        click(dialog, kById);
        click(dialog, IDOK);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_MENUSELECT), 1);
    EXPECT_EQ(lent, before);
    EXPECT_TRUE(byName);
    EXPECT_EQ(initialName, "&Open...");
    EXPECT_DOUBLE_EQ(initialId, 102);
    EXPECT_TRUE(saveEnabled);
    EXPECT_EQ(afterChoice, "&Record");
    EXPECT_DOUBLE_EQ(afterChoiceId, 750);
    EXPECT_DOUBLE_EQ(afterName, 106);
    EXPECT_DOUBLE_EQ(afterBadName, 106);
    EXPECT_EQ(afterId, "&Help");
    // "Exit" and 999 match no item: the same message each time.
    ASSERT_EQ(harness::shownMessageBoxes().size(), 2u);
    for (const harness::ShownMessageBox& box : harness::shownMessageBoxes()) {
        EXPECT_EQ(box.caption, "Menu Command");
        EXPECT_EQ(box.text, "No menu item has this name or id.");
    }
    ASSERT_EQ(recorded().size(), 1u);
    // The fields no longer agree, and Insert records both as they stand; MENU_ID says that the id
    // counts.
    EXPECT_EQ(recorded()[0], (Recorded {MACRO_KIND_RESULT, "VtAppMenuSelect(999, 0, \"&Help\", MENU_ID)"}));
    // The main window keeps its menu, alive and whole.
    EXPECT_EQ(GetMenu(main), before);
    // Windows destroys a menu together with the window it is attached to. This holds only because
    // the dialog gives the menu up before it closes.
    ASSERT_TRUE(IsMenu(before));
    EXPECT_EQ(GetMenuItemCount(before), 3);
    // The kept choice is by id now.
    harness::setDialogResponder([&](HWND dialog) {
        byName = checked(dialog, kByName);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(MacroInsertCommand(main, IDM_INSERT_MENUSELECT), 0);
    EXPECT_FALSE(byName);
    EXPECT_EQ(GetMenu(main), before);
}

// 6009 is the first number after the submenu's ids 6000 to 6008. Such commands answer their
// distance from 6000 and neither open a dialog nor record anything.
TEST_F(InsertTool, UnknownCommandsAnswerTheirOffset)
{
    EXPECT_EQ(MacroInsertCommand(main, 6009), 9);
    EXPECT_EQ(MacroInsertCommand(main, 6100), 100);
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(harness::shownDialogs().empty());
}

TEST_F(InsertTool, InsertSubmenuTakesThePlaceOfItsItem)
{
    // 756 is the command of the item to be replaced; it sits two submenus below the bar, so the
    // search has to go down to it.
    ASSERT_TRUE(BuildMacroInsertMenu(main, 756));
    HMENU edit = GetSubMenu(GetMenu(main), 1);
    HMENU macro = GetSubMenu(edit, 1);
    ASSERT_NE(macro, nullptr);
    HMENU insert = GetSubMenu(macro, 1);
    // The label is read by position, since an item that has become a submenu is no longer found by
    // its command. The old text must have been carried over.
    ASSERT_NE(insert, nullptr);
    char label[64] = "";
    GetMenuString(macro, 1, label, sizeof label, MF_BYPOSITION);
    EXPECT_STREQ(label, "&Insert");
    // This is the order on the screen, not that of the numbers. Together the ids fill 6000 to 6008
    // without a gap, which EnableMacroInsertMenu needs because it counts through them.
    const std::vector<UINT> order = {6000, 6002, 6008, 6004, 6003, 6001, 6005, 6006, 6007};
    ASSERT_EQ(GetMenuItemCount(insert), static_cast<int>(order.size()));
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(GetMenuItemID(insert, static_cast<int>(i)), order[i]) << i;
    // Greyed while nothing records, enabled while a macro records.
    EXPECT_NE(EnableMacroInsertMenu(main, FALSE), -1);
    for (UINT id : order)
        EXPECT_TRUE(GetMenuState(insert, id, MF_BYCOMMAND) & MF_GRAYED) << id;
    EnableMacroInsertMenu(main, TRUE);
    for (UINT id : order)
        EXPECT_FALSE(GetMenuState(insert, id, MF_BYCOMMAND) & MF_GRAYED) << id;
    // The item is gone now: a second build finds nothing to replace.
    EXPECT_FALSE(BuildMacroInsertMenu(main, 756));
    // A command that is in no menu and a missing window are refused in the same way, with no
    // change made.
    EXPECT_FALSE(BuildMacroInsertMenu(main, 4242));
    EXPECT_FALSE(BuildMacroInsertMenu(nullptr, 756));
}

// The submenu is not built here, so none of its ids exist and every EnableMenuItem call answers
// -1. Without a window the function returns -1 before it reaches the loop.
TEST_F(InsertTool, EnableWithoutTheSubmenuAnswersMinusOne)
{
    EXPECT_EQ(EnableMacroInsertMenu(main, TRUE), -1);
    EXPECT_EQ(EnableMacroInsertMenu(nullptr, TRUE), -1);
}

} // namespace
