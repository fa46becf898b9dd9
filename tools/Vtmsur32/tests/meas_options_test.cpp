// The options page and the advanced options page in the program,
// offscreen, as children of the main frame: what each control sets and
// records, the label contents' units box, the colour lists and their
// drawing, the digits edit, the options written with the page's window
// and read again, and the recorded statements replayed headless.
#include "meas_tools_fixture.h"

#include "batch_run.h"
#include "ksedit.h"
#include "measwindow.h"
#include "model/record.h"
#include "optionspage.h"
#include "vtutil/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Drives the two options pages by sending window messages to their controls, then compares the
// options in the shared state, the objects drawn on the overlay and the macro statements recorded.
// The fixture builds each page from the task and makes its window a child of the frame. Reading
// the recorded statements also empties them, so a test discards the old ones first, acts, and then
// reads just its own. Other tests go round the controls: they set attributes directly, send the
// command through MacroExecFunction, which is declared here for that purpose, or save a page into
// a store held in memory.
VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace meastest {
namespace {

// Registry access mask for the store that the settings test opens. That test puts values in
// through the handle and reads them back by building the state again, not through the handle.
constexpr REGSAM kWrite = 0x20006;

// Adds both pages and the helpers that work their controls to the tools fixture, which supplies
// the task, the state, the frame and the overlay used here.
class MeasOptionsPage : public MeasTools {
protected:
    // A fatal failure inside the base SetUp returns from that function alone. The macro carries it
    // up, so nothing here runs on a fixture that was half made. The statement buffer is then
    // reset, so that statements of an earlier test are not counted in this one.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MeasTools::SetUp());
        ResetStatementBuffer();
    }
    // The pages go before the base fixture is taken down, because they were built on its task and
    // their windows are children of its frame.
    void TearDown() override
    {
        options.reset();
        advanced.reset();
        MeasTools::TearDown();
    }

    // Makes the page and its window in one step, and returns the window, which the page object in
    // options goes with. Failure is reported with EXPECT, since ASSERT cannot be used in a
    // function that returns a value; the caller has to check for null before it sends messages.
    HWND makeOptions()
    {
        options = vtmsur::MakeOptionsPage(*task);
        const RECT area {10, 20, 500, 400};
        const HWND page = options ? options->Create(frame, area) : nullptr;
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Same steps as makeOptions, but the page is kept in its own pointer, so a test can hold
    // either page and reset both without regard to which was made.
    HWND makeAdvanced()
    {
        advanced = vtmsur::MakeAdvancedOptionsPage(*task);
        const RECT area {10, 20, 500, 400};
        const HWND page = advanced ? advanced->Create(frame, area) : nullptr;
        EXPECT_NE(page, nullptr);
        return page;
    }
    // BM_CLICK makes the button act as if the mouse had pressed it, so its parent gets the usual
    // BN_CLICKED and the page's own handler runs.
    static void click(HWND page, int id) { SendMessage(GetDlgItem(page, id), BM_CLICK, 0, 0); }
    static bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
    static bool enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
    // CB_SETCURSEL moves the selection without notifying the parent. The CBN_SELCHANGE that a
    // user's choice would cause is therefore sent by hand; without it the page would not learn of
    // the new index.
    static void choose(HWND page, int id, int index)
    {
        SendDlgItemMessage(page, id, CB_SETCURSEL, index, 0);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    // The numeric edit's value typed and confirmed (its notification 6).
    static void enter(HWND page, int id, const char* text)
    {
        const HWND edit = GetDlgItem(page, id);
        // The numeric edit wraps an ordinary edit window. The text goes into that inner window,
        // while the closing notification names the outer control, whose id the page knows.
        const HWND inner = reinterpret_cast<HWND>(SendMessage(edit, KSM_GETEDIT, 0, 0));
        SetWindowText(inner, text);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, KSN_EDITEND), reinterpret_cast<LPARAM>(edit));
    }
    // Hands over what was recorded since the last call and leaves nothing behind. A call with its
    // result ignored therefore serves to discard what came before.
    static std::vector<std::string> statements() { return meastest::TakeStatements(); }
    int attribute(int code) const
    {
        // The start value is none that the tests expect, so a lookup that fills in nothing shows
        // up as a mismatch and not as a plausible 0.
        int value = -99;
        vtmsur::GetMeasurementAttribute(state->options, code, value);
        return value;
    }

    std::unique_ptr<vtmsur::OptionsPage> options;
    std::unique_ptr<vtmsur::OptionsPage> advanced;
};

// Bit 2 of labelBits belongs to box 2045 and bit 4 to box 2068. Unchecking 2045 takes away bit 2
// alone: 7 becomes 5, so the units bit survives in the option while its box is shown unchecked and
// disabled. Checking 2045 again gives 7, and the units box returns checked. Starting from 3 the
// way is 1 and back to 3, and the units box comes back enabled but empty.
TEST_F(MeasOptionsPage, TheUnitsBoxFollowsTheValueBox)
{
    struct Case {
        int bits;       // before
        int expectOff;  // bits after 2045 is unchecked
        bool unitAgain; // 2068 checked once 2045 is checked again
    };
    for (const Case c : {Case {7, 5, true}, Case {3, 1, false}, Case {6, 4, true}, Case {2, 0, false}}) {
        SCOPED_TRACE(c.bits);
        state->options.labelBits = c.bits;
        const HWND page = makeOptions();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(checked(page, 2045));
        EXPECT_TRUE(enabled(page, 2068));
        EXPECT_EQ(checked(page, 2068), (c.bits & 4) != 0);
        statements();

        click(page, 2045);
        EXPECT_EQ(state->options.labelBits, c.expectOff);
        EXPECT_FALSE(checked(page, 2045));
        EXPECT_FALSE(checked(page, 2068));
        EXPECT_FALSE(enabled(page, 2068));
        click(page, 2045);
        EXPECT_EQ(state->options.labelBits, c.bits);
        EXPECT_TRUE(enabled(page, 2068));
        EXPECT_EQ(checked(page, 2068), c.unitAgain);
        // Each click records the whole bit value after the change, not the single bit: for the
        // first case 5 and then 7.
        const std::vector<std::string> want = {"VtMeasAttr(MEAS_DISPLAYTYPE, " + std::to_string(c.expectOff) + ")",
            "VtMeasAttr(MEAS_DISPLAYTYPE, " + std::to_string(c.bits) + ")"};
        EXPECT_EQ(statements(), want);
        // The page is dropped inside the loop, so the next one is built from the bits set at the
        // top of the next pass.
        options.reset();
    }
}

// Each row is one click on a page freshly built from default options. The option is checked first
// through its attribute code, then the text recorded, and last that text is run as a macro, so a
// statement that reads well but does not run would fail too.
TEST_F(MeasOptionsPage, EachControlSetsItsOptionAndRecordsItsStatementWhichReplaysHeadless)
{
    struct Case {
        bool advancedPage;
        int id;
        int code;
        int value; // from the defaults, after one click
        const char* statement;
    };
    // Rows for the same code pick different values, as 2032 and 2031 do for code 3. The pass/fail
    // rows are recorded with a constant's name in place of the number, so the replay also proves
    // that the macro language knows the name.
    const Case cases[] = {
        {false, 2016, 42, 0, "VtMeasAttr(MEAS_PROMPTS, 0)"},
        {false, 1080, 10, 1, "VtMeasAttr(MEAS_ANGLE180, 1)"},
        {false, 2007, 41, 1, "VtMeasAttr(MEAS_UPDATE, 1)"},
        {false, 2011, 0, 1, "VtMeasAttr(MEAS_STATS, 1)"},
        {false, 2032, 3, 2, "VtMeasAttr(MEAS_THICKMODE, 2)"},
        {false, 2031, 3, 1, "VtMeasAttr(MEAS_THICKMODE, 1)"},
        {false, 2070, 52, 0, "VtMeasAttr(MEAS_DISPLAYTYPE, 0)"},
        {true, 2023, 44, 1, "VtMeasAttr(MEAS_DISPBFPTS, 1)"},
        {true, 2003, 48, 2, "VtMeasAttr(MEAS_PASSFAILTYPE, MPF_MINMAX)"},
        {true, 2001, 48, 0, "VtMeasAttr(MEAS_PASSFAILTYPE, MPF_NONE)"},
        {true, 2056, 49, 0, "VtMeasAttr(MEAS_DISPCOUNTOPTS, 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The options go back to their defaults before the page is built. Otherwise a check box
        // clicked in an earlier row would start from the other side and the expected value would
        // be reversed.
        state->options = vtmsur::MeasurementOptions {};
        const HWND page = c.advancedPage ? makeAdvanced() : makeOptions();
        ASSERT_NE(page, nullptr);
        statements();
        click(page, c.id);
        EXPECT_EQ(attribute(c.code), c.value);
        const std::vector<std::string> recorded = statements();
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0], c.statement);

        // The statement run headless sets the same option.
        const std::string read = std::to_string(1000 + c.code);
        const batch_run::Outcome o = batch_run::runMacro("Replay",
            "Sub Replay()\r\n Dim r As Long, n As Integer, doc As Long\r\n doc = VtWsCreate(100, 100, 72, IMC_GRAY)\r\n"
            " r = "
                + recorded[0] + "\r\n Print \"r \" & CStr(r)\r\n r = VtMeasGet(" + read
                + ", 0, n): Print \"n \" & CStr(n)\r\nEnd Sub\r\n");
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "r 0\nn " + std::to_string(c.value) + "\n") << o.err;
        options.reset();
        advanced.reset();
    }
}

// The thickness is derived once, and only the radios are clicked after that, so what appears or
// vanishes belongs to objects that exist already and not to a new measurement.
TEST_F(MeasOptionsPage, TheThicknessRadiosShowTheLinesAndLabelsOfExistingThicknessesAtOnce)
{
    // A thickness between two lines: 60 px at its thinnest place
    // (x = 50), 90 at its thickest (x = 350), made while the thinnest place
    // alone is shown; the labels show the name and the value.
    state->options.thicknessMode = 0;
    vtmsur::MeasurementFeature* a = makeLine(50, 100, 350, 100);
    vtmsur::MeasurementFeature* b = makeLine(50, 160, 350, 190);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const HWND page = makeOptions();
    ASSERT_NE(page, nullptr);
    // The default label has the name bit alone. This click adds the value bit, 1 + 2 = 3, which
    // the label checks below need to find "60" and "90".
    click(page, 2045);
    ASSERT_EQ(state->options.labelBits, 3);
    vtmsur::MeasurementFeature* t = derive(vtmsur::kKindHThickness, a, b);
    ASSERT_NE(t, nullptr);
    ASSERT_NEAR(t->values[vtmsur::MDATA_MINDIST], 60.0, 1e-9);
    ASSERT_NEAR(t->values[vtmsur::MDATA_MAXDIST], 90.0, 1e-9);
    struct Step {
        int radio;
        bool thinnest, thickest; // shown, each line with its label
    };
    // Mode 2, both lines, is entered once from mode 1 and once from mode 0, so each of the two
    // lines is seen coming back after it was hidden.
    const Step steps[] = {{2031, false, true}, {2032, true, true}, {2030, true, false}, {2032, true, true}};
    statements();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.radio);
        click(page, s.radio);
        // The three radio ids follow the modes in order: 2030 is mode 0, 2031 is mode 1 and 2032
        // is mode 2.
        EXPECT_EQ(state->options.thicknessMode, s.radio - 2030);
        const bool shown[2] = {s.thinnest, s.thickest};
        const char* value[2] = {"60", "90"};
        for (int which = 0; which < 2; ++which) {
            SCOPED_TRACE(which);
            // Object 0 of the thickness is the line at the thinnest place and object 1 the one at
            // the thickest. Both exist in every mode; hiding one clears its visible style and does
            // not remove it.
            CkGraphObj* line = objectOf(*t, which);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->IsStyle(GOS_VISIBLE) != FALSE, shown[which]);
            CkGraphObjText* label = line->GetLabelObj();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->IsStyle(GOS_VISIBLE) != FALSE, shown[which]);
            // The text is checked for hidden labels too, so a label already holds its name and
            // value at the moment it is shown.
            const std::string text = label->GetText();
            EXPECT_NE(text.find(t->name), std::string::npos) << text;
            EXPECT_NE(text.find(value[which]), std::string::npos) << text;
        }
    }
    EXPECT_EQ(statements(),
        (std::vector<std::string> {"VtMeasAttr(MEAS_THICKMODE, 1)", "VtMeasAttr(MEAS_THICKMODE, 2)",
            "VtMeasAttr(MEAS_THICKMODE, 0)", "VtMeasAttr(MEAS_THICKMODE, 2)"}));
}

// The flag stops the recording and not the setting: both options below change, yet no statement is
// left. The flag is cleared before the checks, so it does not stay set for the rest of the test.
TEST_F(MeasOptionsPage, WhileAMacroRunsTheControlsRecordNothing)
{
    const HWND page = makeOptions();
    ASSERT_NE(page, nullptr);
    statements();
    state->macroRunning = true;
    click(page, 1080);
    choose(page, 1047, 2);
    state->macroRunning = false;
    EXPECT_TRUE(state->options.constrainAngles);
    EXPECT_EQ(state->options.featureColour, 2);
    EXPECT_TRUE(statements().empty());
}

TEST_F(MeasOptionsPage, TheColourListsHoldTheEightColoursAndAChoiceColoursTheFeatures)
{
    makeLine(10, 10, 100, 10);
    const HWND page = makeOptions();
    ASSERT_NE(page, nullptr);
    // A COLORREF holds blue in its high byte and red in its low one, so 0x0000FF at index 0 is
    // red, 0xFF0000 at index 2 is blue and 0x00FFFF at index 3 is yellow. The options store the
    // index, and the list items carry the colour as their item data.
    const COLORREF table[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF, 0x000000};
    struct List {
        int id;
        int selected; // the default index
    };
    for (const List l : {List {1047, 3}, List {1049, 0}, List {1048, 1}}) {
        SCOPED_TRACE(l.id);
        ASSERT_EQ(SendDlgItemMessage(page, l.id, CB_GETCOUNT, 0, 0), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(static_cast<COLORREF>(SendDlgItemMessage(page, l.id, CB_GETITEMDATA, i, 0)), table[i]) << i;
        EXPECT_EQ(SendDlgItemMessage(page, l.id, CB_GETCURSEL, 0, 0), l.selected);
    }
    statements();
    // The feature colour: the line drawn and the default line object.
    choose(page, 1047, 5);
    EXPECT_EQ(state->options.featureColour, 5);
    EXPECT_EQ(objectOf(*document().FeatureAt(0))->GetPenColor(), 0xFF00FFu);
    // The default object is checked as well as the line already drawn, since changing only the
    // existing line would leave the next one in the old colour. Type 0 is the feature line and
    // type 11 the measurement line.
    EXPECT_EQ(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 0)->GetPenColor(), 0xFF00FFu);
    // The measurement colour: the default of the measurement lines.
    choose(page, 1049, 4);
    EXPECT_EQ(state->options.measureColour, 4);
    EXPECT_EQ(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 11)->GetPenColor(), 0xFFFF00u);
    choose(page, 1048, 7);
    EXPECT_EQ(state->options.labelColour, 7);
    const std::vector<std::string> want
        = {"VtMeasAttr(MEAS_DISPCOLOR, 5)", "VtMeasAttr(MEAS_MEASCOLOR, 4)", "VtMeasAttr(MEAS_LABELCOLOR, 7)"};
    EXPECT_EQ(statements(), want);
}

// Draws into a bitmap in memory by sending WM_DRAWITEM itself and reads single pixels back, so the
// list never has to be dropped down on the screen.
TEST_F(MeasOptionsPage, AColourItemIsASwatchThreePixelsInsideWithABlackFrameWhenSelected)
{
    const HWND page = makeOptions();
    ASSERT_NE(page, nullptr);
    const HDC screen = GetDC(page);
    const HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made to match the screen DC and not the memory DC. A new memory DC holds a
    // monochrome bitmap, and one made to match it could not show the colours checked below.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 20);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    struct Case {
        UINT action;
        UINT itemState;
        COLORREF frame;
    };
    for (const Case c : {Case {ODA_DRAWENTIRE, ODS_SELECTED, RGB(0, 0, 0)}, Case {ODA_DRAWENTIRE, 0, window},
             Case {ODA_SELECT, 0, window}}) {
        SCOPED_TRACE(c.itemState);
        // A stale frame first: losing the selection paints it over.
        const HBRUSH red = CreateSolidBrush(RGB(0, 0, 0));
        const RECT all {0, 0, 40, 20};
        FillRect(dc, &all, red);
        DeleteObject(red);
        // A selection change may repaint no more than the frame. The item is therefore drawn in
        // full first and given a black frame by hand, which the ODA_SELECT message without
        // ODS_SELECTED then has to cover.
        if (c.action == ODA_SELECT) {
            DRAWITEMSTRUCT first {};
            first.CtlType = ODT_COMBOBOX;
            first.CtlID = 1047;
            first.itemID = 2;
            first.itemAction = ODA_DRAWENTIRE;
            first.hDC = dc;
            first.rcItem = {0, 0, 40, 20};
            first.itemData = 0xFF0000;
            SendMessage(page, WM_DRAWITEM, 1047, reinterpret_cast<LPARAM>(&first));
            const HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
            // FrameRect leaves out the right and bottom edges, so this rectangle colours pixels 1
            // to 38 across and 1 to 18 down, the same ring that is read at (1, 1) and (38, 18).
            const RECT frame {1, 1, 39, 19};
            FrameRect(dc, &frame, black);
            DeleteObject(black);
        }
        DRAWITEMSTRUCT d {};
        d.CtlType = ODT_COMBOBOX;
        d.CtlID = 1047;
        d.itemID = 2;
        d.itemAction = c.action;
        d.itemState = c.itemState;
        d.hDC = dc;
        d.rcItem = {0, 0, 40, 20};
        d.itemData = 0xFF0000; // blue
        SendMessage(page, WM_DRAWITEM, 1047, reinterpret_cast<LPARAM>(&d));
        // The rings from outside in, for an item of 40 by 20: pixel 0 is background, 1 the frame,
        // 2 background again, and the swatch runs from 3 to 36 across and 3 to 16 down. Pixel (37,
        // 10) lies in the gap on the right, so a swatch one pixel too wide is caught.
        EXPECT_EQ(GetPixel(dc, 0, 0), window);
        EXPECT_EQ(GetPixel(dc, 1, 1), c.frame);
        EXPECT_EQ(GetPixel(dc, 38, 18), c.frame);
        EXPECT_EQ(GetPixel(dc, 2, 2), window);
        EXPECT_EQ(GetPixel(dc, 3, 3), 0xFF0000u);
        EXPECT_EQ(GetPixel(dc, 36, 16), 0xFF0000u);
        EXPECT_EQ(GetPixel(dc, 37, 10), window);
    }
    // The old bitmap goes back into the DC first, because GDI does not delete a bitmap that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(page, screen);
}

// The digits go to the options and to the open document together. The limits 3 and 20 are
// themselves typed, which shows that both ends of the range are accepted.
TEST_F(MeasOptionsPage, TheDigitsEditSetsTheDigitsOfTheTablesAndRecordsNothing)
{
    makeLine(0, 0, 30, 40);
    const HWND page = makeOptions();
    ASSERT_NE(page, nullptr);
    double shown = 0, low = 0, high = 0;
    SendDlgItemMessage(page, 2066, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&shown));
    SendDlgItemMessage(page, 2066, KSM_GETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(page, 2066, KSM_GETMAX, 0, reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 20);
    statements();
    struct Case {
        const char* typed;
        int digits;
    };
    for (const Case c : {Case {"12", 12}, Case {"20", 20}, Case {"3", 3}, Case {"", 7}}) {
        SCOPED_TRACE(c.typed);
        enter(page, 2066, c.typed);
        EXPECT_EQ(state->options.digits, c.digits);
        EXPECT_EQ(document().significantDigits, c.digits);
    }
    EXPECT_TRUE(statements().empty());
}

// The options are set before the page is built, so the first half checks what the page shows on
// opening, and the second half what it writes back. Edit 2010 is left at its default, 3, which is
// also its lowest value.
TEST_F(MeasOptionsPage, TheAdvancedPageShowsTheOptionsWithTheEditsLimited)
{
    state->options.linePoints = 40;
    state->options.circlePoints = 5;
    state->options.passFailType = 2;
    state->options.defaultTolerancePercent = true;
    const HWND page = makeAdvanced();
    ASSERT_NE(page, nullptr);
    struct Edit {
        int id;
        double low, high, value;
    };
    for (const Edit e : {Edit {2008, 2, 1000, 40}, Edit {2009, 3, 20, 5}, Edit {2010, 3, 20, 3}}) {
        SCOPED_TRACE(e.id);
        double low = 0, high = 0, value = 0;
        SendDlgItemMessage(page, e.id, KSM_GETMIN, 0, reinterpret_cast<LPARAM>(&low));
        SendDlgItemMessage(page, e.id, KSM_GETMAX, 0, reinterpret_cast<LPARAM>(&high));
        SendDlgItemMessage(page, e.id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
        EXPECT_EQ(low, e.low);
        EXPECT_EQ(high, e.high);
        EXPECT_EQ(value, e.value);
    }
    EXPECT_TRUE(checked(page, 2003));
    EXPECT_FALSE(checked(page, 2002));
    EXPECT_TRUE(checked(page, 2005));
    EXPECT_FALSE(checked(page, 2006));
    statements();
    // The limit on circle points is recorded when it is entered. The tolerance and its percent
    // choice, changed further down, set their options and record nothing.
    enter(page, 2009, "4");
    EXPECT_EQ(state->options.circlePoints, 4);
    const std::vector<std::string> want = {"VtMeasAttr(MEAS_MAXCIRCLEPTS, 4)"};
    EXPECT_EQ(statements(), want);
    // The default tolerance: only a value strictly between 1e-37 and 1e37.
    enter(page, 2004, "0.5");
    EXPECT_EQ(state->options.defaultTolerance, 0.5);
    // The rejected 0 leaves the 0.5 entered before it in the option.
    enter(page, 2004, "0");
    EXPECT_EQ(state->options.defaultTolerance, 0.5);
    click(page, 2006);
    EXPECT_FALSE(state->options.defaultTolerancePercent);
    EXPECT_TRUE(statements().empty());
}

TEST_F(MeasOptionsPage, AnOptionSetByACommandIsShownAgain)
{
    const HWND page = makeOptions();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(checked(page, 2011));
    // The attribute is set in the options behind the page's back; the boxes follow when
    // ShowOptions reads the options again. That refresh must not count as a user's choice, so no
    // statement may be recorded for it.
    ASSERT_EQ(vtmsur::SetMeasurementAttribute(state->options, 0, 1).result, 0);
    ASSERT_EQ(vtmsur::SetMeasurementAttribute(state->options, 40, 6).result, 0);
    options->ShowOptions();
    EXPECT_TRUE(checked(page, 2011));
    EXPECT_EQ(SendDlgItemMessage(page, 1049, CB_GETCURSEL, 0, 0), 6);
    EXPECT_TRUE(statements().empty());
}

// The settings: a stored feature colour outside 0-7 loads as yellow; the
// page's keys are written once its window was made, and read again.
TEST_F(MeasOptionsPage, TheOptionsAreWrittenWithThePageWindowAndReadAgain)
{
    SettingHandle* store = OpenSetting(frame, 1, kWrite);
    ASSERT_NE(store, nullptr);
    // Two values lie outside their ranges, colour 9 above 7 and digits 21 above 20, and load as
    // the defaults 3 and 7. The label colour 6 is valid and is kept, so one bad key does not spoil
    // the others.
    SetSettingInt(vtmsur::kSection, "FeatureColor", 9, store);
    SetSettingInt(vtmsur::kSection, "SignificantDigits", 21, store);
    SetSettingInt(vtmsur::kSection, "LabelColor", 6, store);
    CloseSetting(store);
    // Dropping the state and asking for it again makes the task load the options from the store.
    // The fixture's pointer has to be taken anew each time, as it referred to the state that was
    // dropped.
    task->dropState();
    state = task->state(true);
    EXPECT_EQ(state->options.featureColour, 3);
    EXPECT_EQ(state->options.digits, 7);
    EXPECT_EQ(state->options.labelColour, 6);

    // Without the page's window the colour set stays in this run.
    state->options.featureColour = 5;
    state->options.showPrompts = false;
    task->dropState();
    state = task->state(true);
    EXPECT_EQ(state->options.featureColour, 3);
    // The prompts setting is kept even though no page window was made, unlike the colour, which
    // loads as 3 again.
    EXPECT_FALSE(state->options.showPrompts);

    const HWND page = makeOptions();
    ASSERT_NE(page, nullptr);
    choose(page, 1047, 5);
    enter(page, 2066, "11");
    // The page is destroyed before the state is dropped, so the values checked next can only have
    // come back through the store.
    options.reset();
    task->dropState();
    state = task->state(true);
    EXPECT_EQ(state->options.featureColour, 5);
    EXPECT_EQ(state->options.digits, 11);
}

// Lowering the circle's maximum from 5 to 3 while 3 of its points are
// placed makes the circle at once; raising it makes nothing.
TEST_F(MeasOptionsPage, LoweringAFitMaximumOnThePageMakesTheFeatureInProgress)
{
    state->options.circlePoints = 5;
    const HWND page = makeAdvanced();
    ASSERT_NE(page, nullptr);
    state->currentTool = vtmsur::kKindBestFitCircle;
    for (const POINT p : {POINT {100, 50}, POINT {150, 100}, POINT {100, 150}})
        ASSERT_NE(make(point(p.x, p.y)), nullptr);
    ASSERT_EQ(countKind(vtmsur::kKindBestFitCircle), 0);
    enter(page, 2009, "6");
    EXPECT_EQ(countKind(vtmsur::kKindBestFitCircle), 0);
    enter(page, 2009, "3");
    EXPECT_EQ(state->options.circlePoints, 3);
    ASSERT_EQ(countKind(vtmsur::kKindBestFitCircle), 1);
    // The new circle is the last feature in the document, and its sources are the three points
    // placed before the limit was lowered.
    const vtmsur::MeasurementFeature* circle = document().FeatureAt(document().Count() - 1);
    EXPECT_EQ(circle->sources.size(), 3u);
}

// Best-fit points shown and hidden: the points of shape 3 and the default
// fit point's label.
TEST_F(MeasOptionsPage, TheFitPointsAttributeShowsAndHidesThePointsOnTheImage)
{
    state->options.showFitPoints = false;
    state->currentTool = vtmsur::kKindBestFitLine;
    for (const int x : {40, 120, 200})
        ASSERT_NE(make(point(x, 100)), nullptr);
    std::vector<CkGraphObj*> points;
    for (CkGraphObj* o : overlay->GetObjList())
        if (o->IsKindOf(RUNTIME_CLASS(CkGraphObjPoint)) && o->GetShape() == 3)
            points.push_back(o);
    ASSERT_GE(points.size(), 3u);
    for (const int value : {1, 0, 5}) {
        SCOPED_TRACE(value);
        const vtmsur::AttributeResult r = vtmsur::SetMeasurementAttribute(state->options, 44, value);
        ASSERT_EQ(r.result, 0);
        // Setting the attribute changes the options and returns which refresh is needed;
        // ApplyOptionChange carries it out on the overlay. Without this second call the points
        // would keep the visibility they had.
        vtmsur::ApplyOptionChange(*task, r.refresh);
        const bool shown = value != 0;
        for (CkGraphObj* o : points)
            EXPECT_EQ((o->GetStyle() & GOS_VISIBLE) != 0, shown);
        CkGraphObj* fit = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjPoint), 3);
        ASSERT_NE(fit, nullptr);
        // The default point has a style for a hidden label, so its flag runs opposite to the
        // visible style of the points.
        EXPECT_EQ((fit->GetStyle() & GOS_LABELHIDDEN) != 0, !shown);
    }
}

// The angle rule and the digits reach every document, the new ones too.
TEST_F(MeasOptionsPage, TheAngleRuleAndTheDigitsReachTheDocuments)
{
    makeLine(0, 0, 10, 10);
    const HWND page = makeOptions();
    ASSERT_NE(page, nullptr);
    click(page, 1080);
    EXPECT_TRUE(document().angle180);
    enter(page, 2066, "9");
    EXPECT_EQ(document().significantDigits, 9);
    const CORIMG other = CorImgCreateEx(50, 50, 1, IMC_GRAY, 0);
    ASSERT_GE(other, 0);
    vtmsur::MeasurementDocument* made = task->documentFor(other, true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->angle180);
    EXPECT_EQ(made->significantDigits, 9);
    click(page, 1080);
    EXPECT_FALSE(document().angle180);
    EXPECT_FALSE(made->angle180);
    // The task lets go of the image before it is freed, so it keeps no document for a handle that
    // no longer exists.
    task->forgetImage(other);
    CorImgControl(other, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    CorImgFree(other);
}

// The display properties taken: the font and the width replace the
// tool's, and each value that changed is recorded (the face without
// regard to case).
TEST_F(MeasOptionsPage, TheDisplayPropertiesTakenRecordWhatChanged)
{
    state->fontFace = "Sans";
    state->fontHeight = 12;
    state->fontWeight = 400;
    state->options.lineWidth = 1;
    struct Case {
        const char* face;
        int height, weight, width;
        std::vector<std::string> recorded;
    };
    const Case cases[] = {
        {"SANS", 12, 400, 1, {}},
        {"Serif", 20, 700, 3,
            {"VtMeasAttrStr(MEASSETSTR_DISPLAYFONTFACE, 0, \"Serif\")", "VtMeasAttr(MEASSET_DISPLAYFONTSIZE, 20)",
                "VtMeasAttr(MEASSET_DISPLAYFONTWEIGHTT, 700)", "VtMeasAttr(MEASSET_DISPLAYLINEWIDTH, 3)"}},
        {"Serif", 20, 400, 3, {"VtMeasAttr(MEASSET_DISPLAYFONTWEIGHTT, 400)"}},
    };
    makeLine(0, 0, 50, 0);
    statements();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        vtmsur::DisplayProperties p;
        // The face name is a fixed array inside the font structure; snprintf cuts a longer name to
        // fit and always ends it with a zero.
        std::snprintf(p.font.lfFaceName, sizeof p.font.lfFaceName, "%s", c.face);
        p.font.lfHeight = c.height;
        p.font.lfWeight = c.weight;
        p.lineWidth = c.width;
        vtmsur::ApplyDisplayProperties(*task, p);
        EXPECT_EQ(statements(), c.recorded);
        EXPECT_EQ(state->fontHeight, c.height);
        EXPECT_EQ(state->options.lineWidth, c.width);
        EXPECT_EQ(objectOf(*document().FeatureAt(0))->GetPenWidth(), c.width);
    }
}

// Both pages sit at the tab's area moved 2 pixels right and 7 x the
// horizontal dialog base unit / 2 down, hidden until the window shows them.
TEST_F(MeasOptionsPage, ThePagesArePlacedInsideTheTabArea)
{
    const int down = 7 * LOWORD(GetDialogBaseUnits()) / 2;
    for (const bool advancedPage : {false, true}) {
        SCOPED_TRACE(advancedPage);
        const HWND page = advancedPage ? makeAdvanced() : makeOptions();
        ASSERT_NE(page, nullptr);
        RECT r {};
        GetWindowRect(page, &r);
        POINT at {r.left, r.top};
        // GetWindowRect answers in screen coordinates, while the tab area is given in those of the
        // frame, so the corner is converted before it is compared.
        ScreenToClient(frame, &at);
        EXPECT_EQ(at.x, 12);
        EXPECT_EQ(at.y, 20 + down);
        EXPECT_FALSE(IsWindowVisible(page));
        (advancedPage ? advanced : options)->Place(RECT {30, 40, 300, 300});
        GetWindowRect(page, &r);
        at = {r.left, r.top};
        ScreenToClient(frame, &at);
        EXPECT_EQ(at.x, 32);
        EXPECT_EQ(at.y, 40 + down);
    }
}

// VtMeasAttr as a macro sends it to the tool in this process.
LONG macroAttr(HWND frame, int code, int value)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = 14000;
    r.values[r.argCount++] = code;
    r.values[r.argCount++] = value;
    ProgressCallback progress = nullptr;
    return MacroExecFunction(frame, 14000, &r, &progress);
}

// What VtMeasAttr sets is on the image when it answers: the new colour and
// width, not the ones before it; a refused value changes nothing.
TEST_F(MeasOptionsPage, TheAttributeCommandDrawsWithTheValueItSet)
{
    vtmsur::MeasurementFeature* line = makeLine(10, 10, 100, 10);
    ASSERT_NE(line, nullptr);
    CkGraphObj* drawn = objectOf(*line);
    ASSERT_NE(drawn, nullptr);
    struct Case {
        int code, value;
        LONG answer;
        COLORREF colour;
        int width;
    };
    // The rows build on each other. After colour 2 and width 3 are set, the refused colour 8 and
    // width 100 must leave blue and 3 on the line, and the next accepted colour must keep that
    // width.
    const Case cases[] = {
        {1, 2, 0, 0xFF0000, 1},
        {53, 3, 0, 0xFF0000, 3},
        {1, 8, -7, 0xFF0000, 3},
        {53, 100, -7, 0xFF0000, 3},
        {1, 4, 0, 0xFFFF00, 3},
        {53, 1, 0, 0xFFFF00, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.value));
        EXPECT_EQ(macroAttr(frame, c.code, c.value), c.answer);
        EXPECT_EQ(drawn->GetPenColor(), c.colour);
        EXPECT_EQ(drawn->GetPenWidth(), c.width);
    }
    // The measurement colour refused: the measurement lines keep theirs.
    ASSERT_EQ(macroAttr(frame, 40, 5), 0);
    EXPECT_EQ(macroAttr(frame, 40, 8), -7);
    EXPECT_EQ(state->options.measureColour, 5);
    EXPECT_EQ(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 11)->GetPenColor(), 0xFF00FFu);
}

// A store of the keys written.
struct KeptStore : vtmsur::PageStore {
    std::map<std::string, double> keys;
    int getInt(const char* key, int fallback) const override
    {
        const auto it = keys.find(key);
        return it != keys.end() ? static_cast<int>(it->second) : fallback;
    }
    double getDouble(const char* key, double fallback) const override
    {
        const auto it = keys.find(key);
        return it != keys.end() ? it->second : fallback;
    }
    void setInt(const char* key, int value) override { keys[key] = value; }
    void setDouble(const char* key, double value) override { keys[key] = value; }
    bool getBinary(const char*, void*, size_t) const override { return false; }
    void setBinary(const char*, const void*, size_t) override { }
};

TEST_F(MeasOptionsPage, ThePageWritesItsKeysOnceItsWindowWasMade)
{
    state->options.featureColour = 6;
    state->options.showPrompts = false;
    // The page is made here without makeOptions, which would create the window at once; this test
    // has to save both before and after that step.
    options = vtmsur::MakeOptionsPage(*task);
    ASSERT_NE(options, nullptr);
    KeptStore before;
    options->SaveSettings(before);
    // The count is checked before the value because operator[] on a map adds a missing key with 0,
    // which would look just like the prompts being switched off.
    EXPECT_EQ(before.keys.count("ShowFeaturePrompts"), 1u);
    EXPECT_EQ(before.keys["ShowFeaturePrompts"], 0);
    EXPECT_EQ(before.keys.count("FeatureColor"), 0u);
    ASSERT_NE(options->Create(frame, RECT {0, 0, 400, 300}), nullptr);
    KeptStore after;
    options->SaveSettings(after);
    // Once the window exists, the same call also writes the colour and the digits: 6 from the
    // options set at the start, and 7, the default that nobody changed.
    EXPECT_EQ(after.keys["FeatureColor"], 6);
    EXPECT_EQ(after.keys["SignificantDigits"], 7);
    EXPECT_EQ(after.keys["ShowFeaturePrompts"], 0);
}

} // namespace
} // namespace meastest
