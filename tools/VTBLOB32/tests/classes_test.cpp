// Object classes inside the program: the automatic and the single-variable
// dialogs driven as a user drives them, the statements they record, the
// class and range tables computed from squares of known areas, and the
// macro commands from BASIC macros run headless, among them a session
// recorded through a dialog and played back on the same image.
#include "batch_run.h"
#include "shown_lines.h"
#include "numeric_typing.h"
#include "engine_fixture.h"

#include "classes.h"
#include "ksedit.h"
#include "model/macroflags.h"
#include "vtmcall32.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

namespace {

using enginetest::Box;
using enginetest::boxes;
using enginetest::CountTool;

// Identifiers of the dialog controls the tests drive. 1501 is a list box in the automatic dialog,
// where clickMeasurement sends it LB_ messages, but a combo box in the single-variable one, which
// takes CB_ messages; a helper written for one dialog does not work on the other.
constexpr int kMeasList = 1501;
constexpr int kClassNumber = 1503;
constexpr int kIterate = 1504;
constexpr int kAutoReset = 1603;
constexpr int kBoundList = 1051;
constexpr int kBoundEdit = 1052;
constexpr int kEqualSpacing = 1502;

// Squares of sides 5, 5, 7, 8 and 11 (areas 25, 25, 49, 64, 121) on a
// 64 x 64 image, the smaller ones on the left.
const std::vector<Box> kSquares
    = {{2, 2, 6, 6, 200}, {2, 20, 6, 24, 200}, {20, 2, 26, 8, 200}, {34, 2, 41, 9, 200}, {48, 30, 58, 40, 200}};

// Two kinds of objects for the automatic classes: four small squares
// (3 x 3) on the left, four large ones (7 x 7) on the right.
const std::vector<Box> kTwoKinds = {{2, 2, 4, 4, 200}, {2, 14, 4, 16, 200}, {8, 30, 10, 32, 200}, {4, 50, 6, 52, 200},
    {40, 2, 46, 8, 200}, {50, 16, 56, 22, 200}, {42, 34, 48, 40, 200}, {52, 50, 58, 56, 200}};

// Builds the recorded form of an array assignment: a leading tab and a closing newline, without
// the "ret = " that the recorded calls carry. Expected texts chain it in the order in which the
// lines must be recorded.
std::string plain(const std::string& text)
{
    return "\t" + text + "\n";
}

// Types the number into a numeric edit of the dialog and presses Enter.
void typeNumber(HWND dialog, int id, double value)
{
    // %g drops trailing zeros, so 30 is typed as "30" and not as "30.000000", and its six
    // significant digits fit easily in 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    tooltest::typeInto(dialog, id, text);
}

// Reads the dialog's list as it stands at the moment of the call, so a responder can take copies
// before and after a step and compare them once the dialog has gone. An empty list gives an empty
// vector.
std::vector<std::string> listTexts(HWND dialog, int id)
{
    std::vector<std::string> texts;
    const LRESULT n = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXT is not told the size of the buffer; an item must stay below 128 characters,
        // the final null included.
        char buffer[128] = {};
        SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        texts.emplace_back(buffer);
    }
    return texts;
}

// Clicks the list item that carries measurement `id`.
void clickMeasurement(HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, kMeasList);
    // A fatal assertion leaves only this helper, not the calling test, which goes on after a
    // missing list.
    ASSERT_NE(list, nullptr);
    const LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // The item is found by the measurement id kept as its item data, so neither the wording
        // nor the order of the list matters.
        if (SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) != id)
            continue;
        // The rectangle is where the item stands in the list now. An item scrolled out of view
        // would have its centre outside the window and the click would miss, so it is first
        // brought into view.
        SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(i), 0);
        RECT r {};
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        // A mouse click and not LB_SETSEL, because a selection set by message sends the dialog no
        // notification; the limit of three classifiers is tested through exactly that reaction.
        vtsys::harness::click(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        vtsys::harness::pumpPending();
        return;
    }
    ADD_FAILURE() << "measurement " << id << " is not listed";
}

// Fixture for tests that run on a counted image with access to the class functions of the engine.
// The column choices live in the engine and outlast a test, so SetUp keeps them and TearDown puts
// them back; the table windows and the dialog responder are cleared there too, so that each test
// starts without them.
class Classes : public CountTool {
protected:
    void SetUp() override
    {
        // Comes first: the lookup of the class functions below uses the module that the base
        // fixture provides.
        CountTool::SetUp();
        c = enginetest::testEntries<blob::ClassEntries>(module, "BlobClassEntries");
        ASSERT_NE(c, nullptr);
        savedClass = c->classColumns();
        savedRange = c->rangeColumns();
    }

    void TearDown() override
    {
        // The responders capture local variables of the test by reference. Those are gone by now,
        // so a dialog opened later must not reach the old responder.
        vtsys::harness::setDialogResponder(nullptr);
        // The loop goes over the addresses of the two window slots and reads each slot just before
        // use. A test may have closed its table already, hence the checks for null and for a dead
        // handle.
        for (HWND* w : {&e->tool().classesTable, &e->tool().rangeStatistics})
            if (*w && IsWindow(*w))
                DestroyWindow(*w);
        // Both functions return references, so these assignments write the engine's own settings.
        // Without them a test that picks columns from the menu would change the tables of the next
        // one.
        c->classColumns() = savedClass;
        c->rangeColumns() = savedRange;
        // Comes last, since the lines above still use the engine through e and c.
        CountTool::TearDown();
    }

    // The image drawn from the boxes, counted.
    void openCounted(const std::vector<Box>& list)
    {
        // The boxes must lie apart: two that touched would be counted as one object and the
        // comparison with the size of the list would fail. A count that succeeds returns 0.
        openImage(64, 64, IMC_GRAY, boxes(list));
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(), static_cast<LONG>(list.size()));
    }

    // The squares counted, with single-variable classes of their area
    // between `bounds`.
    blob::CountState& areaClasses(const std::vector<float>& bounds)
    {
        // Only describes the classes and gives no object a class; that happens when the table is
        // shown or the dialog is confirmed. The result is a reference to the live record, so a
        // test can change the state in place.
        openCounted(kSquares);
        blob::CountState& r = *record();
        r.classKind = 0;
        // Classes lie between neighbouring bounds, so there is one fewer than bounds: {0, 25, 50,
        // 75, 100} makes 4 classes.
        r.classCount = static_cast<LONG>(bounds.size()) - 1;
        r.xMeasurement = OPXBLB_M_AREA;
        std::copy(bounds.begin(), bounds.end(), r.classBounds);
        return r;
    }

    // The classes of the squares of area 25 (two of them), 49, 64 and 121.
    void expectSquareClasses(int of25, int of49, int of64, int of121)
    {
        // The key 25 holds two entries because two squares have that area. at() throws when an
        // area is missing, so a square that was not measured fails the test instead of passing as
        // class 0.
        const auto by = classesByArea();
        EXPECT_EQ(by.at(25), (std::vector<int> {of25, of25}));
        EXPECT_EQ(by.at(49), std::vector<int> {of49});
        EXPECT_EQ(by.at(64), std::vector<int> {of64});
        EXPECT_EQ(by.at(121), std::vector<int> {of121});
    }

    // The class of every object of range 1 by its area.
    std::map<int, std::vector<int>> classesByArea()
    {
        // The low byte of an object's flags is its class, and 0 means that it belongs to none; the
        // other bits are masked off. Areas are rounded to whole numbers to serve as keys, and
        // equal areas keep the order of the objects.
        std::map<int, std::vector<int>> out;
        const LONG set = record()->sets[0];
        for (LONG i = 0; i < OpxBlbObjectCount(set); ++i)
            out[static_cast<int>(std::lround(measure(set, OPXBLB_M_AREA, i)))].push_back(
                static_cast<int>(flags(set, i) & 0xFF));
        return out;
    }

    // Table of the engine's class functions, filled in SetUp and used by the tests in place of
    // direct calls.
    const blob::ClassEntries* c = nullptr;
    // The column choices found before the test; the values given here are replaced in SetUp.
    LONG savedClass = 7, savedRange = 131;
};

// ---- The single-variable dialog ------------------------------------------------------------

TEST_F(Classes, SingleVariableBoundsSpreadEvenlyAndKeepTheirEndsWhenTheNumberChanges)
{
    // The starting bounds are uneven on purpose: equal spacing has to move 30, 60 and 80 to 25, 50
    // and 75 while 0 and 100 stay. Five classes over the same span then give steps of 100 / 5 =
    // 20.
    blob::CountState& r = areaClasses({0, 30, 60, 80, 100});
    std::vector<std::string> spaced, five;
    // The responder runs while the dialog is open, inside runSingleClassDialog below. The lists
    // are copied there because their controls no longer exist when that call returns.
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, kEqualSpacing, 0);
        spaced = listTexts(dialog, kBoundList);
        typeNumber(dialog, kClassNumber, 5);
        five = listTexts(dialog, kBoundList);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // Drops what was recorded while the test was being set up, so that the text compared below
    // comes from the dialog alone.
    ResetStatementBuffer();
    c->runSingleClassDialog(frame);
    EXPECT_EQ(spaced, (std::vector<std::string> {"0", "25", "50", "75", "100"}));
    EXPECT_EQ(five, (std::vector<std::string> {"0", "20", "40", "60", "80", "100"}));
    EXPECT_EQ(r.classCount, 5);
    for (int i = 0; i <= 5; ++i)
        EXPECT_FLOAT_EQ(r.classBounds[i], 20.0f * static_cast<float>(i));
    // The bounds are recorded before the call that reads them, since a replay runs the lines in
    // order. The call names the first element of the array, then the 5 classes, then 1 to show the
    // table.
    EXPECT_EQ(RecordedText(),
        plain("vtBins(0) = 0.0") + plain("vtBins(1) = 20.0") + plain("vtBins(2) = 40.0") + plain("vtBins(3) = 60.0")
            + plain("vtBins(4) = 80.0") + plain("vtBins(5) = 100.0")
            + statement("VtBlbShowSingleClass(0, vtBins(0), 5, 1)"));
    EXPECT_NE(e->tool().classesTable, nullptr) << "the table opened";
    EXPECT_EQ(r.outlineMode, 6) << "outlines become filled in class colours";
    // Bounds 0, 20, ..., 100: 25 in class 2, 49 in 3, 64 in 4, 121 in none.
    expectSquareClasses(2, 3, 4, 0);
}

// A class takes its upper bound but not its lower one, apart from the first: with bounds 0, 25,
// 50, 75, 100 the area 25 falls in class 1, 49 in 2 and 64 in 3. 121 is above 100 and gets 0.
TEST_F(Classes, AValueOnABoundIsInTheLowerClassAndOneAboveTheLastInNone)
{
    blob::CountState& r = areaClasses({0, 25, 50, 75, 100});
    // Showing the table also classifies the objects; before this call their classes are not those
    // of the bounds.
    c->showClassTable(&r, 0);
    expectSquareClasses(1, 2, 3, 0);
    // The class filter is left open over 0 to 16, the largest number of classes a command takes.
    // The 0 matters: objects without a class must not be filtered out.
    EXPECT_FLOAT_EQ(r.filterRange[OPXBLB_M_CLASS][0], 0.0f);
    EXPECT_FLOAT_EQ(r.filterRange[OPXBLB_M_CLASS][1], 16.0f);
}

// The 6 automatic classes have no bounds to show, so the dialog offers 2 classes over the range of
// the areas, with the middle bound at (25 + 121) / 2 = 73.
TEST_F(Classes, ANewSingleVariableSessionStartsFromTheMeasurementsExtremes)
{
    openCounted(kSquares);
    blob::CountState& r = *record();
    r.classKind = 1; // classes of the automatic classification before
    r.classCount = 6;
    r.xMeasurement = OPXBLB_M_AREA;
    std::vector<std::string> shown;
    std::vector<std::string> edited;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        shown = listTexts(dialog, kBoundList);
        // The middle bound: select it, type 30, press Enter.
        SendDlgItemMessage(dialog, kBoundList, LB_SETCURSEL, 1, 0);
        // LB_SETCURSEL changes the selection without telling the dialog, so the notification a
        // user's click would cause is sent by hand. The number typed next goes to the selected
        // bound.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kBoundList, LBN_SELCHANGE),
            reinterpret_cast<LPARAM>(GetDlgItem(dialog, kBoundList)));
        typeNumber(dialog, kBoundEdit, 30);
        edited = listTexts(dialog, kBoundList);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ResetStatementBuffer();
    c->runSingleClassDialog(frame);
    // 2 classes between the smallest area 25 and the largest 121.
    EXPECT_EQ(shown, (std::vector<std::string> {"25", "73", "121"}));
    // Only the selected bound moves from 73 to 30; typing a bound does not spread the others
    // again.
    EXPECT_EQ(edited, (std::vector<std::string> {"25", "30", "121"}));
    EXPECT_EQ(RecordedText(), "") << "cancel records nothing";
    EXPECT_EQ(r.classCount, 6) << "cancel keeps the classes";
    EXPECT_EQ(e->tool().classesTable, nullptr);
}

TEST_F(Classes, ChoosingAMeasurementOrResetTakesItsExtremes)
{
    // Two classes, and choosing another measurement keeps that number: the three bounds become the
    // smallest value, the middle and the largest, for the centres 4, (4 + 53) / 2 = 28.5 and 53.
    blob::CountState& r = areaClasses({30, 60, 90});
    // Centres x of the squares: 4, 4, 23, 37.5, 53; areas 25 to 121.
    std::vector<std::string> chosen, reset;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, kMeasList);
        const LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == OPXBLB_M_CENTRX)
                SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // CB_SETCURSEL sends no notification either, and the dialog takes up the new measurement
        // only on this one.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kMeasList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        chosen = listTexts(dialog, kBoundList);
        for (LRESULT i = 0; i < n; ++i)
            if (SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == OPXBLB_M_AREA)
                SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // The reset command. No CBN_SELCHANGE was sent for the area, so the expected 25, 73, 121
        // also show that reset reads the measurement now selected in the combo box.
        SendMessage(dialog, WM_COMMAND, 1600, 0);
        reset = listTexts(dialog, kBoundList);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    c->runSingleClassDialog(frame);
    EXPECT_EQ(chosen, (std::vector<std::string> {"4", "28.5", "53"}));
    EXPECT_EQ(reset, (std::vector<std::string> {"25", "73", "121"}));
    EXPECT_EQ(r.xMeasurement, OPXBLB_M_AREA);
}

// A single square of 10 x 10 gives one object, too few to divide. Both dialogs have to refuse with
// one message box before any dialog appears.
TEST_F(Classes, TheDialogsNeedTwoObjectsInRange)
{
    openImage(64, 64, IMC_GRAY, boxes({{20, 20, 29, 29, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    for (const bool automatic : {true, false}) {
        // The harness keeps lists of the dialogs and boxes shown; without clearing them the second
        // turn would count the message box of the first.
        vtsys::harness::clearShownDialogs();
        vtsys::harness::clearShownMessageBoxes();
        if (automatic)
            c->runAutoClassDialog(frame);
        else
            c->runSingleClassDialog(frame);
        EXPECT_TRUE(vtsys::harness::shownDialogs().empty());
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "2個以上のｵﾌﾞｼﾞｪｸﾄが必要です");
    }
}

// ---- The automatic classification dialog -----------------------------------------------------

TEST_F(Classes, AFourthClassifierBeepsAndLeavesThree)
{
    // Three classes and iteration are set beforehand, so that the dialog must take them over: the
    // reset button is enabled, the iteration box checked, and both values return in the recorded
    // statement.
    openCounted(kTwoKinds);
    blob::CountState& r = *record();
    r.classCount = 3;
    r.iterations = 1;
    unsigned beeps = 0;
    LRESULT selected = -1;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kAutoReset))) << "classes to reset";
        EXPECT_EQ(IsDlgButtonChecked(dialog, kIterate), BST_CHECKED);
        // Cleared just before the clicks, so that the one beep counted can come only from them.
        vtsys::harness::clearBeeps();
        // The first three clicks select density, area and y centre. The x centre is the fourth and
        // is refused, so three stay selected and its flag stays 0.
        for (int id : {OPXBLB_M_DENSITY, OPXBLB_M_AREA, OPXBLB_M_CENTRY, OPXBLB_M_CENTRX})
            clickMeasurement(dialog, id);
        beeps = vtsys::harness::beepCount();
        selected = SendDlgItemMessage(dialog, kMeasList, LB_GETSELCOUNT, 0, 0);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ResetStatementBuffer();
    c->runAutoClassDialog(frame);
    EXPECT_EQ(beeps, 1u);
    EXPECT_EQ(selected, 3);
    for (int id = 0; id < blob::kMeas; ++id)
        EXPECT_EQ(r.classifierFlags[id] != 0, id == OPXBLB_M_AREA || id == OPXBLB_M_CENTRY || id == OPXBLB_M_DENSITY)
            << "id " << id;
    // In ascending id order, whatever order they were clicked in.
    const std::string recorded = RecordedText();
    // The assignments are recorded first, so cutting at the first line that begins with "ret"
    // leaves just the classifiers.
    EXPECT_EQ(recorded.substr(0, recorded.find("\tret")),
        plain("vtClassifiers(0) = BLBM_AREA") + plain("vtClassifiers(1) = BLBM_CENTRY")
            + plain("vtClassifiers(2) = BLBM_DENSITY"));
    // The arguments after the array are 3 measurements, 3 classes, 1 for iteration and 1 to show
    // the table.
    EXPECT_NE(recorded.find(statement("VtBlbShowAutoClass(vtClassifiers(0), 3, 3, 1, 1)")), std::string::npos)
        << recorded;
}

// Starts from a state in which everything that reset must undo is set: two automatic classes,
// outlines in class colours and an open table. Afterwards the kind is 0 again and the outline mode
// is 1.
TEST_F(Classes, ResetDropsTheClassesAndClosesTheTable)
{
    openCounted(kTwoKinds);
    blob::CountState& r = *record();
    r.classCount = 2;
    r.classKind = 1;
    r.classifierFlags[OPXBLB_M_AREA] = 1;
    r.outlineMode = 6;
    c->showClassTable(&r, 1);
    ASSERT_NE(e->tool().classesTable, nullptr);
    vtsys::harness::setDialogResponder([](HWND dialog) { SendMessage(dialog, WM_COMMAND, kAutoReset, 0); });
    c->runAutoClassDialog(frame);
    EXPECT_EQ(r.classCount, 0);
    EXPECT_EQ(r.classKind, 0);
    EXPECT_EQ(r.outlineMode, 1);
    EXPECT_EQ(e->tool().classesTable, nullptr);
}

// After a count the results changed: the classes are computed again while
// the class table is open, or while objects are drawn in class colours,
// unless the class filter keeps only some classes.
TEST_F(Classes, ANewCountClassifiesAgainWhenTheClassesAreShown)
{
    struct Case {
        const char* name;
        bool tableOpen;
        LONG outlineMode;
        bool classFilter;
        int expectedSmall; // class of the 25-pixel squares after the count
    };
    const Case cases[] = {
        {"table open", true, 1, false, 1},
        {"filled in class colours", false, 6, false, 1},
        {"neither", false, 1, false, 0},
        {"class filter set", true, 6, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case draws and counts a new image. The two squares of area 25 belong to class 1
        // when classes are computed and keep 0 when they are not, which tells the two outcomes
        // apart.
        blob::CountState& r = areaClasses({0, 25, 50, 75, 100});
        if (k.tableOpen) {
            c->showClassTable(&r, 0);
            ASSERT_NE(e->tool().classesTable, nullptr);
        }
        // Set after the table has been opened, so that the mode of the case holds even if opening
        // the table changes it.
        r.outlineMode = k.outlineMode;
        // The filter case has class colours on as well, which alone would cause a new
        // classification; the expected 0 shows that the filter takes precedence.
        if (k.classFilter) {
            r.measEnabled[OPXBLB_M_CLASS] = 1;
            r.filterRange[OPXBLB_M_CLASS][0] = 1.0f;
            r.filterRange[OPXBLB_M_CLASS][1] = 3.0f;
        }
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        EXPECT_EQ(classesByArea().at(25), (std::vector<int> {k.expectedSmall, k.expectedSmall}));
        // An open table is itself a reason to classify again, so one left over would spoil the
        // later cases that expect none.
        if (HWND w = e->tool().classesTable)
            DestroyWindow(w);
    }
}

// In template mode the commands ask through their dialogs: OK classifies
// as the user chose, Cancel leaves the classes.
TEST_F(Classes, TemplateModeCommandsOpenTheirDialogs)
{
    openCounted(kTwoKinds);
    blob::CountState& r = *record();
    r.classCount = 2;
    const MacroExecFunctionProc exec = macro;
    // Calls a macro command the way a running macro does. Only the last argument, the one that
    // shows the table, is 1; the numbers of measurements and classes stay 0, which is refused
    // outside template mode. Here the dialog supplies them.
    const auto command = [&](int number, int showSlot) {
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        request.argCount = showSlot + 1;
        request.values[showSlot] = 1;
        ProgressCallback progress = nullptr;
        return exec(frame, number, &request, &progress);
    };
    // The engine takes the command as coming from a running macro in template mode. Both settings
    // outlast the call, so they are put back at the end in the reverse order.
    const int wasRunning = SetMacroRunningFlag(1);
    SetTemplateMode(1);
    struct Case {
        int number, showSlot;
        bool ok;
        bool tableOpens;
    };
    // Command 4030 is the automatic classification with five arguments, 4090 the single-variable
    // one with four. Each is confirmed once and then cancelled.
    for (const Case k : {Case {4030, 4, true, true}, Case {4030, 4, false, false}, Case {4090, 3, true, true},
             Case {4090, 3, false, false}}) {
        SCOPED_TRACE(testing::Message() << k.number << (k.ok ? " OK" : " cancel"));
        // The OK case before leaves its table open; it is closed so that after Cancel an empty
        // slot really means that no table was opened.
        if (HWND w = e->tool().classesTable)
            DestroyWindow(w);
        vtsys::harness::clearShownDialogs();
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            // The automatic dialog needs a classifier to be chosen; the single-variable one
            // already has a measurement.
            if (k.number == 4030)
                clickMeasurement(dialog, OPXBLB_M_AREA);
            SendMessage(dialog, WM_COMMAND, k.ok ? IDOK : IDCANCEL, 0);
        });
        // Cancel counts as success too: the command returns 0 for both buttons, and only the table
        // tells them apart.
        EXPECT_EQ(command(k.number, k.showSlot), 0);
        EXPECT_EQ(vtsys::harness::shownDialogs().size(), 1u);
        EXPECT_EQ(e->tool().classesTable != nullptr, k.tableOpens);
    }
    SetTemplateMode(0);
    SetMacroRunningFlag(wasRunning);
    if (HWND w = e->tool().classesTable)
        DestroyWindow(w);
    endStartedTool();
}

// A session recorded through a dialog, played back headless on the same
// image, gives every object the same class.
TEST_F(Classes, ASessionRecordedThroughADialogReplaysToTheSameClasses)
{
    // One way of using a dialog: what the responder does, which of the two dialogs it belongs to,
    // and how many classes must result.
    struct Session {
        const char* name;
        std::function<void(HWND)> drive;
        bool automatic;
        int classes;
    };
    const Session sessions[] = {
        {"automatic",
            [](HWND dialog) {
                typeNumber(dialog, kClassNumber, 2);
                clickMeasurement(dialog, OPXBLB_M_AREA);
                clickMeasurement(dialog, OPXBLB_M_CENTRX);
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
            },
            true, 2},
        // From the extremes 9 and 49 of the area in three classes.
        {"single-variable",
            [](HWND dialog) {
                // Three classes from 9 to 49 have the bounds 9, 22.3, 35.7 and 49. The small
                // squares lie exactly on the first bound and still have to be in class 1, so the
                // lowest bound belongs to its class; the large ones, on the last, are in class 3.
                typeNumber(dialog, kClassNumber, 3);
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
            },
            false, 3},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        openCounted(kTwoKinds);
        blob::CountState& r = *record();
        // No classes to begin with, so that the second session is not influenced by those of the
        // first and starts from the extremes of the area.
        r.classCount = 0;
        r.xMeasurement = OPXBLB_M_AREA;
        vtsys::harness::setDialogResponder(session.drive);
        ResetStatementBuffer();
        if (session.automatic)
            c->runAutoClassDialog(frame);
        else
            c->runSingleClassDialog(frame);
        const std::string recorded = RecordedText();
        ASSERT_EQ(r.classCount, session.classes);
        // The small squares are class 1, the large ones the last class.
        const LONG set = r.sets[0];
        std::vector<int> here;
        // The classes are kept by object number and compared number by number with the replay.
        // That works because the same image is counted the same way there and so gives the same
        // numbering.
        for (LONG i = 0; i < OpxBlbObjectCount(set); ++i) {
            here.push_back(static_cast<int>(flags(set, i) & 0xFF));
            EXPECT_EQ(here.back(), measure(set, OPXBLB_M_AREA, i) < 20 ? 1 : session.classes) << "object " << i;
        }
        // The macro draws the same image, counts it as the fixture does and
        // runs the recorded lines.
        std::string body
            = "Sub ClassReplay()\r\n Dim ret As Long, h As Long, y As Integer, x As Integer, n As Integer\r\n"
              " Dim row(0 To 63) As Integer, whole(0 To 3) As Long\r\n"
              " whole(2) = 64: whole(3) = 64\r\n"
              " ret = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
              " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
              " For y = 0 To 63\r\n  For x = 0 To 63\r\n   row(x) = 0\r\n";
        // The right and bottom edges of a box belong to it, hence <=: the box 2 to 4 is 3 pixels
        // wide and has an area of 9.
        for (const Box& b : kTwoKinds)
            body += "   If x >= " + std::to_string(b.left) + " And x <= " + std::to_string(b.right) + " And y >= "
                + std::to_string(b.top) + " And y <= " + std::to_string(b.bottom) + " Then row(x) = 200\r\n";
        // The count comes before the recorded lines, since a class command on an image that is not
        // counted fails with -10. The x centre is enabled because the automatic session classifies
        // by it.
        body += "  Next x\r\n  ret = VtDocPutLine(h, y, row(0), 0)\r\n Next y\r\n ret = VtDocCloseVri(h)\r\n"
                " ret = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n ret = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
                " ret = VtBlbEnableMeas(BLBM_CENTRX, 1)\r\n ret = VtBlbSetRange(128, 255)\r\n"
                " Show \"count\", VtBlbCount()\r\n";
        // Recorded lines begin with a tab and end with a newline. The copy starts one character
        // after the tab and stops before the newline, then gets the line ending of the macro text.
        for (size_t at = 0; at < recorded.size();) {
            const size_t end = recorded.find('\n', at);
            body += " " + recorded.substr(at + 1, end - at - 1) + "\r\n";
            at = end + 1;
        }
        // The recorded calls assign their result to ret, so showing it here tells whether the last
        // of them succeeded. VtBlbGet with 107 then puts the class of object y into n.
        body += " Show \"shown\", ret\r\n For y = 0 To " + std::to_string(kTwoKinds.size() - 1)
            + "\r\n  ret = VtBlbGet(107, y, 0, n)\r\n  Print \"class \" & n\r\n Next y\r\nEnd Sub\r\n";
        const batch_run::Outcome o = batch_run::runMacro("ClassReplay", body);
        EXPECT_EQ(o.status, 0) << o.err;
        std::string expected = "count " + std::to_string(kTwoKinds.size()) + "\nshown 0\n";
        for (int k : here)
            expected += "class " + std::to_string(k) + "\n";
        std::string shown;
        // Keeps the lines starting with count, shown or class and passes over whatever else the
        // run prints. The length end - at + 1 takes the newline along; min() covers a last line
        // that has none.
        for (size_t at = 0; at < o.out.size();) {
            const size_t end = std::min(o.out.find('\n', at), o.out.size());
            const std::string line = o.out.substr(at, end - at + 1);
            if (line.rfind("count", 0) == 0 || line.rfind("shown", 0) == 0 || line.rfind("class", 0) == 0)
                shown += line;
            at = end + 1;
        }
        EXPECT_EQ(shown, expected) << body << o.out << o.err;
        // The slot must be empty before the next session opens its own table.
        if (HWND w = e->tool().classesTable)
            DestroyWindow(w);
    }
}

// ---- The tables ---------------------------------------------------------------------------------

TEST_F(Classes, PercentOfSumColumnsDivideByTheirTotalUntilOneIsAllZero)
{
    // A small table, given row by row, with the columns to turn into percentages and the cells
    // expected afterwards.
    struct Case {
        const char* name;
        std::vector<float> values; // 3 rows x 3 columns
        std::vector<int> percent;
        std::vector<float> expected;
    };
    // In the second case the columns add up to 4 and 20, so 1 and 5 both become 25. A column that
    // adds up to 0 cannot be divided and ends the work: later columns keep their raw values even
    // when listed, while those before it stay converted, as in the last case.
    const Case cases[] = {
        {"sums 10, 30, 60", {10, 1, 7, 30, 2, 8, 60, 3, 9}, {0}, {10, 1, 7, 30, 2, 8, 60, 3, 9}},
        {"two columns", {1, 5, 0, 1, 5, 0, 2, 10, 0}, {0, 1}, {25, 25, 0, 25, 25, 0, 50, 50, 0}},
        {"an all-zero column stops", {0, 2, 4, 0, 2, 4, 0, 4, 8}, {0, 1, 2}, {0, 2, 4, 0, 2, 4, 0, 4, 8}},
        {"a zero column after a good one", {1, 0, 3, 1, 0, 3, 2, 0, 6}, {0, 1, 2}, {25, 0, 3, 25, 0, 3, 50, 0, 6}},
    };
    for (const Case& k : cases) {
        blob::ClassTable t;
        t.rows = 3;
        t.columns = 3;
        t.values = k.values;
        t.percentColumns = k.percent;
        // Works on the values of the table itself, so the input of a case is gone afterwards.
        c->applyPercentOfSum(t);
        for (size_t i = 0; i < k.expected.size(); ++i)
            EXPECT_FLOAT_EQ(t.values[i], k.expected[i]) << k.name << " cell " << i;
    }
}

TEST_F(Classes, TheClassTableCountsSharesAndStatisticsOfEachClass)
{
    const std::vector<float> bounds = {0, 25, 50, 75, 100};
    blob::CountState& r = areaClasses(bounds);
    // Each enabled measurement adds its own statistics columns; with only the area on, the
    // positions of all columns are known.
    std::fill(std::begin(r.measEnabled), std::end(r.measEnabled), 0);
    r.measEnabled[OPXBLB_M_AREA] = 1;
    // Gives the objects their classes, which the computation below counts.
    c->showClassTable(&r, 0);
    blob::ClassTable t;
    // 511 has all nine column flags set. The class range is a single flag but fills two columns,
    // which makes 10.
    ASSERT_EQ(c->computeClassTable(&r, 0, 511, t), 0);
    ASSERT_EQ(t.rows, 4);
    ASSERT_EQ(t.columns, 10); // number, share, six of AREA, two bounds
    // Classes: {25, 25}, {49}, {64}, {}; 5 objects in range in all.
    const double areas[4][2] = {{25, 25}, {49, 0}, {64, 0}, {0, 0}};
    const int counts[4] = {2, 1, 1, 0};
    // The square of 121 is in no class and is left out of this sum, so class 1 has 50 of 163,
    // about 30.7 %. The share of the objects in v[1] counts it all the same: 2 of 5 is 40 %, and
    // the four shares add up to 80 %.
    const double total = 25 + 25 + 49 + 64;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // The cells are stored row after row: the row of class 2 begins at index 10.
        const float* v = &t.values[static_cast<size_t>(row) * 10];
        const int n = counts[row];
        double sum = 0, squares = 0;
        for (int i = 0; i < n; ++i) {
            sum += areas[row][i];
            squares += areas[row][i] * areas[row][i];
        }
        EXPECT_FLOAT_EQ(v[0], static_cast<float>(n));
        EXPECT_FLOAT_EQ(v[1], static_cast<float>(n * 100.0 / 5));
        EXPECT_FLOAT_EQ(v[2], static_cast<float>(sum));
        EXPECT_NEAR(v[3], sum * 100.0 / total, 1e-3);
        // An empty class has no mean, deviation or extremes, and n would be a zero divisor; its
        // count, shares, sum and bounds are still checked.
        if (n > 0) {
            const double mean = sum / n;
            EXPECT_FLOAT_EQ(v[4], static_cast<float>(mean));
            // The deviation divides by n, not by n - 1: for 25 and 25 it is sqrt(1250 / 2 - 625) =
            // 0. Rounding could push the difference just below zero, where the root would not be a
            // number, hence the max.
            EXPECT_NEAR(v[5], std::sqrt(std::max(0.0, squares / n - mean * mean)), 1e-3);
            EXPECT_FLOAT_EQ(v[6], static_cast<float>(areas[row][0]));
            EXPECT_FLOAT_EQ(v[7], static_cast<float>(n == 2 ? areas[row][1] : areas[row][0]));
        }
        EXPECT_FLOAT_EQ(v[8], bounds[row]);
        EXPECT_FLOAT_EQ(v[9], bounds[row + 1]);
    }
    // The class range only for single-variable classes.
    ASSERT_EQ(c->computeClassTable(&r, 1, 511, t), 0);
    EXPECT_EQ(t.columns, 8);
    ASSERT_EQ(c->computeClassTable(&r, 0, 7, t), 0);
    EXPECT_EQ(t.columns, 3); // number, share, mean
}

// Kind 2 selects the range table, which has its own window slot and column flags. With one range
// the computation returns 2 instead of 0, and showing the table leaves no window and no statement
// behind.
TEST_F(Classes, TheRangeTableHasOneRowPerRangeAndNoneForASingleRange)
{
    openCounted(kSquares);
    blob::CountState& r = *record();
    blob::ClassTable t;
    EXPECT_EQ(c->computeClassTable(&r, 2, 131, t), 2) << "one range: nothing to show";
    ResetStatementBuffer();
    c->showClassTable(&r, 2);
    EXPECT_EQ(e->tool().rangeStatistics, nullptr) << "the window closed itself";
    EXPECT_EQ(RecordedText(), "");
    // Two ranges: the squares of 200 in range 1, nothing in 100..150.
    r.rangeCount = 2;
    r.ranges[1].low[0] = 100;
    r.ranges[1].high[0] = 150;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    // The record is fetched again after the count and not taken from before, so the checks see the
    // state the count left.
    blob::CountState& two = *record();
    ASSERT_EQ(two.rangeCount, 2);
    // The flags 1 and 2 ask for the number and the share. All five squares are in the first range,
    // so its row reads 5 and 100.
    ASSERT_EQ(c->computeClassTable(&two, 2, 1 | 2, t), 0);
    ASSERT_EQ(t.rows, 2);
    ASSERT_EQ(t.columns, 2);
    EXPECT_FLOAT_EQ(t.values[0], 5.0f);
    EXPECT_FLOAT_EQ(t.values[1], 100.0f);
}

// What is done in the window has to be recorded like a command, so that a macro can repeat it. The
// test goes from opening through the column menu to closing, and the steps build on one another.
TEST_F(Classes, TheTableWindowRecordsItsOpeningClosingAndColumnChoices)
{
    blob::CountState& r = areaClasses({0, 25, 50, 75, 100});
    // A fixed start for the menu checks and the steps below, whatever columns were set before.
    c->classColumns() = 7;
    ResetStatementBuffer();
    c->showClassTable(&r, 0);
    HWND table = e->tool().classesTable;
    ASSERT_NE(table, nullptr);
    HMENU menu = GetMenu(table);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuState(menu, 8010, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // 8012 is unchecked although the three lowest bits of 7 are set, so the number of a menu item
    // must not be read as the position of its flag.
    EXPECT_EQ(GetMenuState(menu, 8012, MF_BYCOMMAND) & MF_CHECKED, 0u);
    struct Step {
        UINT item;
        LONG flags;
    };
    // Each step starts from the flags of the one before: 8011 switches 2 off, 7 to 5; 8018
    // switches 0x100 on, 5 to 0x105; 114 sets all nine flags, 511; 115 goes back to 7.
    for (const Step s : {Step {8011, 5}, Step {8018, 0x105}, Step {114, 511}, Step {115, 7}}) {
        ResetStatementBuffer();
        SendMessage(table, WM_COMMAND, s.item, 0);
        EXPECT_EQ(c->classColumns(), s.flags) << s.item;
        EXPECT_EQ(RecordedText(), statement("VtBlbSetAttr(BLOB_CLASS_DISPLAY," + std::to_string(s.flags) + ")"));
    }
    ResetStatementBuffer();
    // The window's own close command. It is recorded as a call with no classes and nothing to
    // show, the form with which a macro closes the table.
    SendMessage(table, WM_COMMAND, 9999, 0);
    EXPECT_EQ(e->tool().classesTable, nullptr);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowSingleClass(0, vtBins(0), 0, 0)"));
    // Automatic classes close with their own statement; the range table
    // records its opening and closing.
    r.classifierFlags[OPXBLB_M_AREA] = 1;
    r.classCount = 2;
    c->showClassTable(&r, 1);
    ASSERT_NE(e->tool().classesTable, nullptr);
    ResetStatementBuffer();
    SendMessage(e->tool().classesTable, WM_CLOSE, 0, 0);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowAutoClass(vtClassifiers(0), 0, 0, 0, 0)"));
}

// Copying the tables to the clipboard (menu 7004): the class table records
// its own save statement, the range table the data statement.
TEST_F(Classes, CopyingATableRecordsTheStatementOfItsKind)
{
    openCounted(kSquares);
    blob::CountState& r = *record();
    // The second range contains no object, but two ranges are needed before the range table opens.
    r.rangeCount = 2;
    r.ranges[1].low[0] = 100;
    r.ranges[1].high[0] = 150;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState& two = *record();
    two.classKind = 0;
    two.classCount = 4;
    two.xMeasurement = OPXBLB_M_AREA;
    const float bounds[] = {0, 25, 50, 75, 100};
    std::copy(std::begin(bounds), std::end(bounds), two.classBounds);
    // Both windows are open at once, each in its own slot, so the same menu command sent to each
    // shows that the statement depends on the window.
    c->showClassTable(&two, 0);
    c->showClassTable(&two, 2);
    ASSERT_NE(e->tool().classesTable, nullptr);
    ASSERT_NE(e->tool().rangeStatistics, nullptr);
    ResetStatementBuffer();
    SendMessage(e->tool().classesTable, WM_COMMAND, 7004, 0);
    EXPECT_EQ(RecordedText(), statement("VtBlbSaveClasses(\"\",  S_CLIPBOARD+S_LEGEND)"));
    ResetStatementBuffer();
    SendMessage(e->tool().rangeStatistics, WM_COMMAND, 7004, 0);
    EXPECT_EQ(RecordedText(), statement("VtBlbSaveData(\"\",  S_RANGE+S_CLIPBOARD+S_LEGEND)"));
    ResetStatementBuffer();
    SendMessage(e->tool().rangeStatistics, WM_CLOSE, 0, 0);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowStatistics(2)"));
}

// The names follow a fixed order of the recorder and not the values of the flags; the last case
// passes all six mixed up. No flags at all are written as 0, and before the first name there are
// two blanks.
TEST_F(Classes, SaveStatementsNameTheFlagsInTheirOrder)
{
    struct Case {
        const char* file;
        LONG flags;
        const char* text;
    };
    const Case cases[] = {
        {"", 0, "VtBlbSaveClasses(\"\", 0)"},
        {"", S_PRINTER, "VtBlbSaveClasses(\"\",  S_PRINTER)"},
        {"c.cnt", S_APPEND | S_LEGEND, "VtBlbSaveClasses(\"c.cnt\",  S_APPEND+S_LEGEND)"},
        {"", S_LEGEND | S_DDE, "VtBlbSaveClasses(\"\",  S_LEGEND+S_DDE)"},
        {"", S_PRINTER | S_DDE | S_LEGEND | S_CLIPBOARD | S_STATS | S_APPEND,
            "VtBlbSaveClasses(\"\",  S_APPEND+S_STATS+S_CLIPBOARD+S_LEGEND+S_DDE+S_PRINTER)"},
    };
    for (const Case& k : cases) {
        ResetStatementBuffer();
        c->recordSaveClasses(k.file, k.flags);
        EXPECT_EQ(RecordedText(), statement(k.text));
    }
}

// ---- The macro commands ---------------------------------------------------------------------------

TEST(ClassMacros, CommandsWithGoodSmallAndWrongArguments)
{
    const std::string saved = testing::TempDir() + "class-table.cnt";
    // A table left by an earlier run that broke off must not be mistaken for the output of this
    // one.
    std::remove(saved.c_str());
    // Small squares (3 x 3) on the left, large ones (7 x 7) on the right;
    // objects are numbered in scan order, so the classes are told by the
    // areas the macro reads back.
    std::string body = "Sub Picture()\r\n Dim ret As Long, h As Long, y As Integer, x As Integer\r\n"
                       " Dim row(0 To 63) As Integer, whole(0 To 3) As Long\r\n"
                       " whole(2) = 64: whole(3) = 64\r\n"
                       " ret = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
                       " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                       " For y = 0 To 63\r\n  For x = 0 To 63\r\n   row(x) = 0\r\n";
    for (const Box& b : kTwoKinds)
        body += "   If x >= " + std::to_string(b.left) + " And x <= " + std::to_string(b.right)
            + " And y >= " + std::to_string(b.top) + " And y <= " + std::to_string(b.bottom) + " Then row(x) = 200\r\n";
    // Classes collects each class number once per size, so "1 2" means that all small squares are
    // in class 1 and all large ones in class 2. A mixed classification would print more digits,
    // such as "12 2".
    body += "  Next x\r\n  ret = VtDocPutLine(h, y, row(0), 0)\r\n Next y\r\n ret = VtDocCloseVri(h)\r\nEnd Sub\r\n"
            // Prints "small big" class pairs: the class of the objects
            // below area 20 and of those above, each once when they agree.
            "Sub Classes()\r\n Dim i As Integer, n As Integer, r As Long, a(0 To 0) As Single\r\n"
            " Dim s As String, b As String\r\n"
            " For i = 0 To 7\r\n  r = VtBlbGet(107, i, 0, n)\r\n  r = VtBlbData(BLBM_AREA, i, i, a(0))\r\n"
            "  If a(0) < 20 Then\r\n   If InStr(s, CStr(n)) = 0 Then s = s & CStr(n)\r\n  Else\r\n"
            "   If InStr(b, CStr(n)) = 0 Then b = b & CStr(n)\r\n  End If\r\n Next i\r\n"
            " Print \"classes \" & s & \" \" & b\r\nEnd Sub\r\n"
            "Sub ClassMacros()\r\n Dim ids(0 To 2) As Integer, one(0 To 0) As Integer, bins(0 To 16) As Single\r\n"
            " Dim two(0 To 1) As Single, n As Integer, r As Long\r\n"
            " ids(0) = BLBM_AREA: ids(1) = BLBM_CENTRX\r\n"
            " bins(0) = 0: bins(1) = 20: bins(2) = 100\r\n"
            " Show \"auto, no image\", VtBlbShowAutoClass(ids(0), 1, 2, 1, 1)\r\n"
            " Show \"single, no image\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 2, 1)\r\n"
            " Show \"save, nothing open\", VtBlbSaveClasses(\"\", S_CLIPBOARD)\r\n"
            " Picture\r\n"
            " Show \"auto, not counted\", VtBlbShowAutoClass(ids(0), 1, 2, 1, 1)\r\n"
            " Show \"single, not counted\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 2, 1)\r\n"
            " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1): r = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
            " r = VtBlbEnableMeas(BLBM_CENTRX, 1): r = VtBlbSetRange(128, 255)\r\n"
            " Show \"count\", VtBlbCount()\r\n"
            " Show \"auto\", VtBlbShowAutoClass(ids(0), 2, 2, 1, 1)\r\n"
            " Classes\r\n"
            " Show \"auto, area only, no iteration\", VtBlbShowAutoClass(ids(0), 1, 2, 0, 1)\r\n"
            " Classes\r\n"
            " Show \"auto, 4 ids\", VtBlbShowAutoClass(ids(0), 4, 2, 1, 1)\r\n"
            " Show \"auto, -1 ids\", VtBlbShowAutoClass(ids(0), -1, 2, 1, 1)\r\n"
            " Show \"auto, 17 classes\", VtBlbShowAutoClass(ids(0), 2, 17, 1, 1)\r\n"
            " Show \"auto, 0 classes\", VtBlbShowAutoClass(ids(0), 2, 0, 1, 1)\r\n"
            " Show \"auto, short array\", VtBlbShowAutoClass(one(0), 2, 2, 1, 1)\r\n"
            " ids(2) = 56\r\n"
            " Show \"auto, id 56\", VtBlbShowAutoClass(ids(0), 3, 2, 1, 1)\r\n"
            " Show \"save, no file\", VtBlbSaveClasses(\"\", 0)\r\n"
            " Show \"save\", VtBlbSaveClasses(\""
        + saved
        + "\", S_LEGEND)\r\n"
          " Show \"append\", VtBlbSaveClasses(\""
        + saved
        + "\", S_APPEND + S_LEGEND)\r\n"
          " Show \"save, no folder\", VtBlbSaveClasses(\""
        + saved
        + "-missing/c.cnt\", S_LEGEND)\r\n"
          " Show \"auto, close\", VtBlbShowAutoClass(ids(0), 0, 0, 0, 0)\r\n"
          " Show \"save, closed\", VtBlbSaveClasses(\"\", S_CLIPBOARD)\r\n"
          " Show \"single\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 2, 1)\r\n"
          " Classes\r\n"
          " bins(1) = 9\r\n"
          " Show \"single, on a bound\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 2, 1)\r\n"
          " Classes\r\n"
          " bins(2) = 30\r\n"
          " Show \"single, above the last\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 2, 1)\r\n"
          " Classes\r\n"
          " Show \"single, 1 class\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 1, 1)\r\n"
          " Show \"single, 17 classes\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 17, 1)\r\n"
          " Show \"single, id 56\", VtBlbShowSingleClass(56, bins(0), 2, 1)\r\n"
          " Show \"single, short array\", VtBlbShowSingleClass(BLBM_AREA, two(0), 2, 1)\r\n"
          " bins(1) = 40\r\n"
          " Show \"single, descending\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 2, 1)\r\n"
          " Show \"single, close\", VtBlbShowSingleClass(0, bins(0), 0, 0)\r\n"
          " Show \"single, histogram\", VtBlbShowSingleClass(BLBM_AREA, bins(0), 10, 2)\r\n"
          " Show \"single, histogram, short\", VtBlbShowSingleClass(BLBM_AREA, two(0), 10, 2)\r\n"
          "End Sub\r\n";
    // The calls build on one another: a refused call leaves the open table alone, so saving still
    // works after the wrong arguments, and changed bounds stay changed. The descending case
    // therefore has 0, 40, 30. Two classes need three bounds, which makes the array of two
    // elements too short.
    const batch_run::Outcome o = batch_run::runMacro("ClassMacros", body);
    EXPECT_EQ(o.status, 0) << o.err;
    // Bounds 0, 20, 100: 9 in 1, 49 in 2; 0, 9, 100: 9 on the bound in 1;
    // 0, 9, 30: 49 above the last in none.
    const std::string expected = "auto, no image -6\nsingle, no image -6\nsave, nothing open -6\n"
                                 "auto, not counted -10\nsingle, not counted -10\ncount 8\n"
                                 "auto 0\nclasses 1 2\nauto, area only, no iteration 0\nclasses 1 2\n"
                                 "auto, 4 ids -7\nauto, -1 ids -7\nauto, 17 classes -7\nauto, 0 classes -7\n"
                                 "auto, short array -7\nauto, id 56 -7\nsave, no file -7\nsave 0\nappend 0\n"
                                 "save, no folder -7\nauto, close 0\n"
                                 "save, closed -6\nsingle 0\nclasses 1 2\nsingle, on a bound 0\nclasses 1 2\n"
                                 "single, above the last 0\nclasses 1 0\n"
                                 "single, 1 class -7\nsingle, 17 classes -7\nsingle, id 56 -7\n"
                                 "single, short array -7\nsingle, descending -7\nsingle, close 0\n"
                                 "single, histogram 0\nsingle, histogram, short -7\n";
    // Leaves out the output lines named by these two texts, which are not among the results
    // compared.
    const std::string shown = blobtest::shownLines(o.out, {"VtBlbGet: ", "Count/Size"});
    EXPECT_EQ(shown, expected) << o.err;
    // The table written, then appended: twice the rows of the two classes
    // of four objects each.
    std::ifstream f(saved);
    ASSERT_TRUE(f.good()) << saved;
    std::vector<std::string> rows;
    // Splits the lines at tabs and removes leading blanks; a cell of blanks only becomes empty.
    // Lines whose first cell is not a class number, such as headings, are passed over.
    for (std::string line; std::getline(f, line);) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) {
            cell.erase(0, cell.find_first_not_of(' '));
            fields.push_back(cell);
        }
        if (fields.size() >= 3 && (fields[0] == "1" || fields[0] == "2"))
            rows.push_back(fields[0] + " " + fields[1] + " " + fields[2]);
    }
    // Four of the eight objects are in each class, which is 50 %. The second pair of rows proves
    // that S_APPEND added to the file instead of replacing it, and that the failed save to a
    // missing folder left it as it was.
    EXPECT_EQ(rows, (std::vector<std::string> {"1 4 50", "2 4 50", "1 4 50", "2 4 50"}));
    std::remove(saved.c_str());
}

} // namespace
