// The detector list and the edge detector dialog in the program,
// offscreen: what New, Edit, Delete and a selection record, the names and
// labels a new detector gets, the label edit and its spin, the name check
// at OK, the kind and style controls, the pattern captured from a line
// drawn on the image, and the preview's pixels.
#include "detector_dialog.h"
#include "detector_statements.h"
#include "statements.h"
#include "caliper_in_program.h"

#include "clpr.h"
#include "corimg.h"
#include "window.h"

#include <ksovr50.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace clprtest {
namespace {

namespace harness = vtsys::harness;
using clpr::EdgeDetector;

// The two name messages of the OK test sit in a table of plain pointers, and this one gives its
// c_str() to that table, so the string has to outlive the test body.
const std::string kNameTaken = "指定した名前は既に使用されてます。他の名前を指定して下さい。";
const std::string kCaliper = "キャリパー";
const std::string kUsedByMeasurement = "このエッジディテクタは他の測定で使用されてます。削除しますか?";

// The buffer starts zeroed, so a control without text gives an empty string. Text of 256 bytes or
// more would come back cut, as the size passed includes the terminating zero.
std::string textOf(HWND window, int id)
{
    char buffer[256] = {};
    GetDlgItemText(window, id, buffer, sizeof buffer);
    return buffer;
}

// Replaces the whole text in one go and then sends EN_CHANGE itself, so the dialog's handler has
// run by the time the call returns. The handler may rewrite what was typed, which is why tests
// read the control back with textOf.
void type(HWND window, int id, const char* text)
{
    SetDlgItemText(window, id, text);
    SendMessage(window, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

void slide(HWND page, int id, int position)
{
    // The position travels in the 16-bit high word. A negative one goes through short first: -7
    // becomes 0xFFF9, which the receiver has to read as a signed value again to get -7.
    SendMessage(page, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(static_cast<short>(position))),
        reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// Sends the notification an up-down control gives before it moves. The sign runs against the
// alphabet: a delta of -1 takes the label from M to N, and 1 takes it from M to L.
void spin(HWND dialog, int delta)
{
    NMUPDOWN n {};
    n.hdr.hwndFrom = GetDlgItem(dialog, kLabelSpin);
    n.hdr.idFrom = kLabelSpin;
    n.hdr.code = UDN_DELTAPOS;
    n.iDelta = delta;
    SendMessage(dialog, WM_NOTIFY, kLabelSpin, reinterpret_cast<LPARAM>(&n));
}

// IsWindowVisible also looks at the parents, so this is true only while the page and the dialog
// around it are shown as well. It has to be asked inside the dialog's drive function.
bool visible(HWND page, int id)
{
    return IsWindowVisible(GetDlgItem(page, id)) != FALSE;
}

bool enabled(HWND window, int id)
{
    return IsWindowEnabled(GetDlgItem(window, id)) != FALSE;
}

// The fixture gives each test an image with predictable pixels, the caliper task with its active
// state, and a list box with Edit and Delete buttons. Commands go in through press, dialogs are
// driven by the function given to respond, and the results are read from the task, the list and
// the recorded statements. The dialog runs inside press, so the responder must be set before it.
class CaliperDetectors : public clprtest::CaliperInProgram {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function only. Without this wrapper
        // the code below would go on with a program that is not set up.
        ASSERT_NO_FATAL_FAILURE(clprtest::CaliperInProgram::SetUp());
        // A horizontal ramp: every pixel is its x.
        image = CorImgCreateEx(200, 60, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_TRUE(area);
        std::vector<uint8_t> row(200);
        // The largest x is 199, which fits in a byte, so no value wraps and the expected sample at
        // any x is x itself.
        for (int x = 0; x < 200; ++x)
            row[static_cast<size_t>(x)] = static_cast<uint8_t>(x);
        // Each row gets the same bytes, so a horizontal line reads the same values at whatever y a
        // test draws it.
        for (int y = 0; y < 60; ++y)
            CorImgWriteRow(area, y, row.data(), 0);
        CorImgCloseArea(area);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        // Messages queued by opening the window are handled before the task is asked for its
        // active state below.
        harness::pumpPending();
        task = clpr::Tool().task(true);
        ASSERT_NE(task, nullptr);
        state = task->activeState(true);
        ASSERT_NE(state, nullptr);
        // With no smoothing and a thickness of 1 the pattern tests can compute their expected
        // samples straight from the pixels, as x * 100 / 255.
        task->smoothing = 0;
        task->thickness = 1;
        // The list with its Edit and Delete buttons, as the window has them.
        host = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 300, 300, frame, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        // LBS_SORT keeps the items in text order, so the list texts the tests expect are sorted
        // and not in order of creation. For a child window the menu argument carries the control
        // id.
        list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, 0, 0, 200, 200, host,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(clpr::kIdDetectorList)), nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        // The buttons are siblings of the list under the same host. The tests read their enabled
        // state through the host by these ids.
        for (int id : {int(clpr::kIdDetectorEdit), int(clpr::kIdDetectorDelete)})
            CreateWindowEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, 0, 210, 60, 20, host,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        // Whatever setting up has beeped, shown or recorded is dropped here, because tests compare
        // exact counts and complete statement lists.
        harness::clearBeeps();
        harness::clearShownMessageBoxes();
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        // The responders can hold lambdas that refer to locals of a finished test, so they are
        // removed before windows are destroyed and messages may run again.
        harness::setDialogResponder(nullptr);
        harness::setMessageBoxResponder(nullptr);
        // TearDown also runs when SetUp stopped at a failed assertion, and then host may still be
        // null. Destroying it takes the list and the buttons along, as they are its children.
        if (host)
            DestroyWindow(host);
        clprtest::CaliperInProgram::TearDown();
    }

    // The statements recorded since the last look, without the "ret = "
    // before a function's, and forgotten.
    static std::vector<std::string> statements() { return clprtest::TakeStatements(); }

    // Runs `drive` inside the next dialog; it is cancelled when `drive`
    // left it open.
    static void respond(const std::function<void(HWND)>& drive)
    {
        // The function is copied into the responder because the dialog opens after respond has
        // returned. Locals that the function itself captured by reference must still be alive at
        // the following press.
        harness::setDialogResponder([drive](HWND dialog) {
            drive(dialog);
            // When the function ended with OK or Cancel the window is already gone and nothing is
            // sent. Otherwise the cancel closes the dialog, so that the command that opened it can
            // return.
            if (IsWindow(dialog))
                SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }
    void press(int control, int notification = BN_CLICKED)
    {
        // Hands the command straight to the handler with the fixture's own list. A dialog it opens
        // has been driven and closed when this returns, so results can be checked on the next
        // line.
        clpr::RunDetectorCommandIn(*task, list, control, notification);
    }
    // New, with the dialog driven by `drive`.
    void newDetector(const std::function<void(HWND)>& drive)
    {
        respond(drive);
        press(clpr::kIdDetectorNew);
        // Taken away again so that a dialog opened later in the test is not driven by this
        // function, whose captured references may be dead by then.
        harness::setDialogResponder(nullptr);
    }
    // A new derivative detector of `style` (a radio id), fixed with "選択"
    // first, then `more` on its page, then OK.
    void newDerivative(int style, const std::function<void(HWND dialog, HWND page)>& more = nullptr)
    {
        newDetector([&](HWND dialog) {
            // The order matters: "選択" disables the kind buttons, so the kind is clicked before it.
            // The page is looked up after both, since changing the kind puts another page in the
            // dialog.
            click(dialog, kKindDerivative);
            click(dialog, kChoose);
            HWND page = pageOf(dialog);
            click(page, style);
            if (more)
                more(dialog, page);
            click(dialog, IDOK);
        });
    }

    // The texts come in the sorted order of the list box, which can differ from the order of the
    // task's detectors.
    std::vector<std::string> listTexts() const
    {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buffer[256] = {};
            // LB_GETTEXT is given no buffer size, so an item's text has to stay under 256 bytes,
            // with room for the terminating zero.
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            out.emplace_back(buffer);
        }
        return out;
    }
    std::string selectedText() const
    {
        // Without a selection the list box answers LB_ERR, which is -1, and the caller gets an
        // empty string.
        const LRESULT i = SendMessage(list, LB_GETCURSEL, 0, 0);
        if (i < 0)
            return "";
        char buffer[256] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    void selectItem(const std::string& text)
    {
        // A start index of -1 searches the whole list. The full item text has to match, with the
        // label in brackets, as in "Edge (A)".
        const LRESULT i
            = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
        // A missing item ends this helper only. The test that called it goes on with the selection
        // unchanged.
        ASSERT_GE(i, 0) << text;
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // LB_SETCURSEL does not notify the parent, unlike a click by the user, so the selection
        // change is delivered by hand. Without it the task's selected detector and the buttons
        // would stay as they were.
        press(clpr::kIdDetectorList, LBN_SELCHANGE);
    }

    // Puts a detector into the task without the dialog, so nothing is recorded and the list box
    // does not show it until FillDetectorListInto is called. The style is the task's own value,
    // not a radio button id. The returned reference survives later additions, because the vector
    // holds pointers and the detector itself does not move.
    EdgeDetector& addDetector(const std::string& name, const std::string& label, int style = clpr::kPeak)
    {
        auto d = std::make_unique<EdgeDetector>();
        d->name = name;
        d->label = label;
        d->kind = clpr::kDerivative;
        d->styleOrLevel = style;
        task->detectors.push_back(std::move(d));
        return *task->detectors.back();
    }

    // Asking with true makes the overlay exist. Tests that capture a pattern call this first even
    // when they drop the result, because the capture button refuses to start while the image has
    // no overlay.
    CkGraphOverlay* overlay() const { return task->overlayOf(*state, view, true); }
    // Builds a line the way drawing does: placed at its start, then handle 2 pulled to the end,
    // then declared finished. Both ends are pixels of the line, so from x 10 to 16 it covers 7
    // samples.
    CkGraphObj* lineObject(int x0, int y0, int x1, int y1) const
    {
        CkGraphOverlay* o = overlay();
        CkGraphObj* line = o->CreateObj(RUNTIME_CLASS(CkGraphObjLine), clpr::kToolLine, TRUE);
        o->AddObj(line);
        line->MoveObjTo(CPoint(x0, y0), FALSE, FALSE);
        line->MoveHandleTo(2, CPoint(x1, y1), FALSE, FALSE);
        line->CreationDone(TRUE);
        return line;
    }
    // A new pattern detector whose pattern is captured from the line drawn
    // from (x0, 30) to (x1, 30); `seen` gets the beeps of the capture.
    void newCaptured(int x0, int x1, unsigned* beeps = nullptr, const std::function<void(HWND)>& more = nullptr)
    {
        overlay();
        newDetector([&](HWND dialog) {
            click(dialog, kKindPattern);
            click(dialog, kChoose);
            HWND page = pageOf(dialog);
            click(page, kCapture);
            // The button only starts a wait: the page registers itself in patternCapture, and OK
            // and the button stay disabled until a line arrives. A failed assertion here leaves
            // just this lambda, and respond then cancels the dialog.
            ASSERT_EQ(task->patternCapture != nullptr, true);
            EXPECT_FALSE(enabled(dialog, IDOK));
            EXPECT_FALSE(enabled(page, kCapture));
            // Cleared right before the line is delivered, so the count read below belongs to the
            // capture and not to the clicks before it.
            harness::clearBeeps();
            CkGraphObj* line = lineObject(x0, 30, x1, 30);
            // The id is kept instead of the pointer, because the line is removed with the dialog
            // and a test looks for it afterwards.
            lastLineId = line->GetID();
            clpr::Sampler drawn(*state, nullptr, line, clpr::kToolLine, "L1");
            // Delivers the finished line to the waiting page directly, without mouse input. The
            // page takes its samples within this call, so the checks below see the wait ended and
            // the controls enabled again.
            clpr::PatternLineDrawn(*task, drawn);
            // Has to be read while the dialog is open, as the line goes away with it.
            lineRed = line->GetPenColor() == RGB(255, 0, 0) && line->IsStyle(GOS_LABELHIDDEN);
            if (beeps)
                *beeps = harness::beepCount();
            EXPECT_EQ(task->patternCapture, nullptr);
            EXPECT_TRUE(enabled(dialog, IDOK));
            EXPECT_TRUE(enabled(page, kCapture));
            EXPECT_EQ(textOf(page, kOffsetValue), "0");
            if (more)
                more(dialog);
            click(dialog, IDOK);
        });
    }

    CORIMG image = -1;
    HWND view = nullptr;
    clpr::CaliperTask* task = nullptr;
    clpr::CaliperImageState* state = nullptr;
    HWND host = nullptr;
    HWND list = nullptr;
    // The line of the last capture and whether it was shown red without
    // its label.
    long lastLineId = 0;
    bool lineRed = false;
};

// ---- New ----

TEST_F(CaliperDetectors, ANewDerivativeDetectorRecordsItsCreationAndTheSensitivityOfPeaksAndValleysOnly)
{
    struct Case {
        int style;
        // Null leaves the sensitivity edit alone, as for the rising and falling styles, which
        // record no sensitivity statement.
        const char* sensitivity;
        std::vector<std::string> recorded;
    };
    const Case cases[] = {
        {kPeak, "30",
            {"VtClprCreateDerivativeEdge(\"最高点\", \"A\", 255, 0, CLPR_PEAK)", "VtClprSet(CLPRE_SENS, 30)"}},
        {kValley, "15",
            {"VtClprCreateDerivativeEdge(\"低点\", \"A\", 255, 0, CLPR_VALLEY)", "VtClprSet(CLPRE_SENS, 15)"}},
        // Past the range: held at 100.
        {kPeak, "150",
            {"VtClprCreateDerivativeEdge(\"最高点\", \"A\", 255, 0, CLPR_PEAK)", "VtClprSet(CLPRE_SENS, 100)"}},
        {kRising, nullptr, {"VtClprCreateDerivativeEdge(\"立ち上がり点\", \"A\", 255, 0, CLPR_RISING)"}},
        {kFalling, nullptr, {"VtClprCreateDerivativeEdge(\"立ち下がり点\", \"A\", 255, 0, CLPR_FALLING)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded.front());
        // The selection points into the detectors just destroyed, so it is reset with them.
        // Refilling the list then empties it too, and each round starts anew: the name has no
        // number and the label is A every time.
        task->detectors.clear();
        task->selectedDetector = nullptr;
        clpr::FillDetectorListInto(*task, list);
        newDerivative(c.style, [&](HWND, HWND page) {
            if (c.sensitivity)
                type(page, kSensitivity, c.sensitivity);
        });
        // Taking the statements also forgets them, so the next round compares its own records and
        // nothing left from this one.
        EXPECT_EQ(statements(), c.recorded);
        ASSERT_EQ(task->detectors.size(), 1u);
        const EdgeDetector& d = *task->detectors.front();
        EXPECT_EQ(d.kind, clpr::kDerivative);
        EXPECT_EQ(task->selectedDetector, &d);
        EXPECT_EQ(listTexts(), std::vector<std::string> {d.displayText()});
        EXPECT_EQ(selectedText(), d.displayText());
    }
}

TEST_F(CaliperDetectors, NewDetectorsGetFreeNamesAndAdvancingLabelsAndTheirStatementsInOrder)
{
    newDerivative(kPeak, [&](HWND, HWND page) {
        slide(page, kOffset, 10);
        EXPECT_EQ(textOf(page, kOffsetValue), "10");
        type(page, kSensitivity, "30");
    });
    newDerivative(kRising);
    // The recorded order is that of creation: both peak statements, then the rising one. The
    // offset of 10 is an argument of the create statement, while the sensitivity has a statement
    // of its own.
    std::vector<std::string> expected = kPeakStatements;
    expected.insert(expected.end(), kRisingStatements.begin(), kRisingStatements.end());
    EXPECT_EQ(statements(), expected);

    // Two more peaks: the name gets a number, the label the next letter.
    newDerivative(kPeak);
    newDerivative(kPeak);
    ASSERT_EQ(task->detectors.size(), 4u);
    std::vector<std::string> names, labels;
    for (const auto& d : task->detectors) {
        names.push_back(d->name);
        labels.push_back(d->label);
    }
    // Numbers are counted per base name, so the second peak gets 1 although it is the third
    // detector. The labels run through all detectors regardless of their style.
    EXPECT_EQ(names, (std::vector<std::string> {"最高点", "立ち上がり点", "最高点1", "最高点2"}));
    EXPECT_EQ(labels, (std::vector<std::string> {"A", "B", "C", "D"}));
    EXPECT_EQ(listTexts().size(), 4u);
}

TEST_F(CaliperDetectors, CancelOfNewAddsNothingAndRecordsNothing)
{
    // The kind is already fixed when Cancel comes, so the name and label proposed at that point
    // must not leave a detector behind.
    newDetector([](HWND dialog) {
        click(dialog, kChoose);
        click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(task->detectors.empty());
    EXPECT_TRUE(statements().empty());
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
}

// ---- The dialog's controls ----

TEST_F(CaliperDetectors, TheKindIsChosenFirstThenNameLabelColourAndOkOpen)
{
    // Each flag starts at the opposite of what is expected below, so the test fails if the dialog
    // does not open at all.
    bool okBefore = true, nameBefore = true, chooseBefore = false, okAfter = false, kindAfter = true;
    std::string name, label;
    newDetector([&](HWND dialog) {
        okBefore = enabled(dialog, IDOK);
        nameBefore = enabled(dialog, kName);
        chooseBefore = enabled(dialog, kChoose);
        click(dialog, kChoose);
        okAfter = enabled(dialog, IDOK);
        kindAfter = enabled(dialog, kKindPattern);
        name = textOf(dialog, kName);
        label = textOf(dialog, kLabel);
    });
    EXPECT_FALSE(okBefore);
    EXPECT_FALSE(nameBefore);
    EXPECT_TRUE(chooseBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_FALSE(kindAfter);
    EXPECT_EQ(name, "最高点");
    EXPECT_EQ(label, "A");
}

TEST_F(CaliperDetectors, TheLabelEditTakesOneLetterInUpperCaseAndTheSpinStaysWithinAToZ)
{
    struct Case {
        const char* start;
        const char* typed; // null: the spin instead
        int delta;
        const char* shown;
        bool beeps;
    };
    // A character that is no letter beeps and the previous letter comes back: after C, typing 3
    // shows C. The spin does not wrap, so Z with -1 stays Z and A with 1 stays A, without a beep.
    const Case cases[] = {
        {"A", "b", 0, "B", false},
        {"C", "3", 0, "C", true},
        {"C", "-", 0, "C", true},
        {"C", "z", 0, "Z", false},
        {"M", nullptr, -1, "N", false},
        {"M", nullptr, 1, "L", false},
        {"Z", nullptr, -1, "Z", false},
        {"A", nullptr, 1, "A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + (c.typed ? c.typed : std::to_string(c.delta)));
        std::string shown;
        unsigned beeps = 0;
        newDetector([&](HWND dialog) {
            click(dialog, kChoose);
            type(dialog, kLabel, c.start);
            // The starting letter is typed through the same edit handler, so the beeps are counted
            // only from here on.
            harness::clearBeeps();
            if (c.typed)
                type(dialog, kLabel, c.typed);
            else
                spin(dialog, c.delta);
            shown = textOf(dialog, kLabel);
            beeps = harness::beepCount();
            click(dialog, IDOK);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(beeps > 0, c.beeps);
        ASSERT_FALSE(task->detectors.empty());
        // What the edit showed must also be what OK stored, so a change made in the control alone
        // would not pass.
        EXPECT_EQ(task->detectors.back()->label, c.shown);
        task->detectors.clear();
        task->selectedDetector = nullptr;
    }
}

TEST_F(CaliperDetectors, OkWithATakenOrEmptyNameSaysSoAndKeepsTheDialogOpen)
{
    addDetector("Edge", "A");
    struct Case {
        const char* name;
        const char* said;
    };
    const Case cases[] = {{"Edge", kNameTaken.c_str()}, {"", "名前を指定して下さい。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::clearShownMessageBoxes();
        bool open = false;
        newDetector([&](HWND dialog) {
            click(dialog, kChoose);
            type(dialog, kName, c.name);
            click(dialog, IDOK);
            // Read directly after OK, because respond cancels a dialog that is still open as soon
            // as this function ends.
            open = IsWindow(dialog) != FALSE;
        });
        EXPECT_TRUE(open);
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(harness::shownMessageBoxes()[0].text, c.said);
        EXPECT_EQ(harness::shownMessageBoxes()[0].caption, kCaliper);
        // Still the one detector added at the start: the refused OK created nothing, and neither
        // did the cancel that followed.
        EXPECT_EQ(task->detectors.size(), 1u);
    }
    EXPECT_TRUE(statements().empty());
}

TEST_F(CaliperDetectors, TheSensitivityControlsShowForPeaksAndValleysOnly)
{
    std::vector<bool> shown;
    newDetector([&](HWND dialog) {
        click(dialog, kChoose);
        HWND page = pageOf(dialog);
        for (int style : {kPeak, kValley, kRising, kFalling}) {
            click(page, style);
            // Three controls with consecutive ids, 1094 to 1096, belong to the sensitivity. An
            // entry is true only when all of them are visible.
            shown.push_back(
                visible(page, kSensitivity) && visible(page, kSensitivity + 1) && visible(page, kSensitivity + 2));
        }
    });
    EXPECT_EQ(shown, (std::vector<bool> {true, true, false, false}));
}

TEST_F(CaliperDetectors, SwitchingANewDetectorToPatternShowsThePatternPageAtTheStoredLevel)
{
    // Must be written before the dialog opens, since the pattern page is expected to start from
    // this stored level.
    WritePrivateProfileString("Caliper", "Threshold", "70", ini.c_str());
    std::string level;
    bool derivativePage = false, patternHasCapture = false;
    newDetector([&](HWND dialog) {
        derivativePage = GetDlgItem(pageOf(dialog), kPeak) != nullptr;
        click(dialog, kKindPattern);
        // Looked up again after the kind changed: the page found before the click was the
        // derivative one, recognised by its peak button.
        HWND page = pageOf(dialog);
        patternHasCapture = GetDlgItem(page, kCapture) != nullptr && GetDlgItem(page, kPeak) == nullptr;
        level = textOf(page, kLevelValue);
        click(dialog, kChoose);
        click(dialog, IDOK);
    });
    EXPECT_TRUE(derivativePage);
    EXPECT_TRUE(patternHasCapture);
    EXPECT_EQ(level, "70");
    ASSERT_EQ(task->detectors.size(), 1u);
    // The same field holds the style of a derivative detector and the matching level of a pattern
    // detector, so here it is the 70 from the settings.
    EXPECT_EQ(task->detectors[0]->styleOrLevel, 70);
    EXPECT_EQ(task->detectors[0]->name, "パターン");
}

TEST_F(CaliperDetectors, ANewPatternDetectorStartsWithHalfASineWaveOfFiftyValues)
{
    newDetector([&](HWND dialog) {
        click(dialog, kKindPattern);
        click(dialog, kChoose);
        click(dialog, IDOK);
    });
    const std::vector<std::string> recorded = statements();
    // Fifty values at five to a line make 10 lines of assignments, and the create statement is the
    // eleventh.
    ASSERT_EQ(recorded.size(), 11u);
    // Ten lines of five; the values the sine gives, to two decimals.
    EXPECT_EQ(recorded[0].rfind("vtPattern( 0) =  0.00 : vtPattern( 1) =  6.41 : vtPattern( 2) = 12.79 :", 0), 0u)
        << recorded[0];
    // Value i is 100 * sin(i * pi / 49). The peak falls between 24 and 25, so both give 99.95: one
    // ends the fifth line, the other starts the sixth.
    EXPECT_NE(recorded[4].find("vtPattern(24) = 99.95"), std::string::npos) << recorded[4];
    EXPECT_NE(recorded[5].find("vtPattern(25) = 99.95"), std::string::npos) << recorded[5];
    // The last value is 0 to two decimals (the sine's tiny remainder may
    // keep its sign).
    const size_t last = recorded[9].find("vtPattern(49) = ");
    ASSERT_NE(last, std::string::npos) << recorded[9];
    // The 16 characters skipped are the length of "vtPattern(49) = ". The number is parsed instead
    // of compared as text, so 0.00 and -0.00 both pass.
    EXPECT_NEAR(std::stod(recorded[9].substr(last + 16)), 0.0, 0.005) << recorded[9];
    EXPECT_EQ(recorded[10], "VtClprCreatePatternMatchEdge(\"パターン\", \"A\", 255, 0, 50, vtPattern(0), 50)");
    const EdgeDetector& d = *task->detectors.at(0);
    ASSERT_TRUE(d.pattern);
    ASSERT_EQ(d.pattern->size(), 50u);
    // Dividing by 49, not 50, puts the first and the last value on the two zeros of the half wave.
    for (size_t i = 0; i < 50; ++i)
        EXPECT_NEAR((*d.pattern)[i], 100 * std::sin(static_cast<double>(i) * 3.141592654 / 49), 1e-9) << i;
}

// ---- The pattern captured from the image ----

TEST_F(CaliperDetectors, ACapturedLineGivesTheMiddleFiftySamplesInPercentOfTheRange)
{
    struct Case {
        int x0, x1;     // the line's ends at y 30: x1 - x0 + 1 samples
        int firstPixel; // the first sample used
        size_t used;
        bool beeps;
    };
    // At most 50 samples are used, taken from the middle. Of 120 samples, (120 - 50) / 2 = 35 are
    // skipped, so the first one used is pixel 10 + 35 = 45. The beep tells that the line was cut,
    // so exactly 50 samples give none.
    const Case cases[] = {
        {10, 129, 45, 50, true}, // 120 samples: 35 to 84
        {10, 39, 10, 30, false}, // 30 samples, all
        {10, 59, 10, 50, false}, // exactly 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x1 - c.x0 + 1);
        task->detectors.clear();
        task->selectedDetector = nullptr;
        unsigned beeps = 0;
        newCaptured(c.x0, c.x1, &beeps);
        EXPECT_EQ(beeps > 0, c.beeps);
        ASSERT_EQ(task->detectors.size(), 1u);
        const EdgeDetector& d = *task->detectors[0];
        ASSERT_TRUE(d.pattern);
        ASSERT_EQ(d.pattern->size(), c.used);
        // For the long line value 0 is 45 * 100 / 255, about 17.647, and each further value is one
        // pixel more.
        for (size_t i = 0; i < c.used; ++i)
            EXPECT_NEAR((*d.pattern)[i], (c.firstPixel + static_cast<double>(i)) * 100 / 255, 1e-4) << i;
        EXPECT_EQ(d.offset, 0);
    }
}

TEST_F(CaliperDetectors, ACapturedSevenValuePatternRecordsTwoAssignmentLinesBeforeItsCreation)
{
    // The two detectors made first take the labels A and B, so that the captured one gets the C in
    // the expected statements.
    newDerivative(kPeak, [&](HWND, HWND page) {
        slide(page, kOffset, 10);
        type(page, kSensitivity, "30");
    });
    newDerivative(kRising);
    // Drops the statements of the two detectors above, so that only those of the pattern detector
    // are compared.
    statements();
    newCaptured(10, 16);
    EXPECT_EQ(statements(), kPatternStatements);
    // The line stays on the image in red while the dialog lives, and goes
    // with it.
    EXPECT_TRUE(lineRed);
    // The dialog has closed by now, and the overlay no longer knows the id of the line it showed.
    EXPECT_EQ(overlay()->GetObjectA(lastLineId), nullptr);
}

TEST_F(CaliperDetectors, ACaptureWithoutASamplerOverlaySaysASamplerIsNeededFirst)
{
    bool stillEnabled = false;
    // No overlay() call comes before this, unlike in the other capture tests, so the image has
    // none when the button is clicked.
    newDetector([&](HWND dialog) {
        click(dialog, kKindPattern);
        click(dialog, kChoose);
        HWND page = pageOf(dialog);
        click(page, kCapture);
        // A refused capture must not leave the dialog waiting: with OK still disabled and no line
        // to come, Cancel would be the one way out.
        stillEnabled = enabled(page, kCapture) && enabled(dialog, IDOK);
    });
    EXPECT_EQ(task->patternCapture, nullptr);
    EXPECT_TRUE(stillEnabled);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, "パターンを設定するには、先に画像にサンプラーを描いて下さい。");
    EXPECT_EQ(harness::shownMessageBoxes()[0].caption, kCaliper);
}

TEST_F(CaliperDetectors, ADialogClosedWhileACaptureWaitsLeavesNoCaptureTarget)
{
    overlay();
    newDetector([&](HWND dialog) {
        click(dialog, kKindPattern);
        click(dialog, kChoose);
        click(pageOf(dialog), kCapture);
        EXPECT_NE(task->patternCapture, nullptr);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // The target belonged to a page that was destroyed with the dialog, so a pointer left here
    // would dangle and the next line drawn would reach it.
    EXPECT_EQ(task->patternCapture, nullptr);
    // A line drawn afterwards reaches no page.
    clpr::Sampler drawn(*state, nullptr, lineObject(10, 30, 20, 30), clpr::kToolLine, "L1");
    clpr::PatternLineDrawn(*task, drawn);
    EXPECT_TRUE(task->detectors.empty());
}

// ---- The preview ----

TEST_F(CaliperDetectors, ThePeakPreviewShowsAHumpAndARedLineAtTheOffsetRightOfTheCentre)
{
    // The preview is destroyed with the dialog, so its pixels are collected here first and
    // compared after the dialog has closed.
    struct Seen {
        int width = 0, height = 0;
        std::vector<COLORREF> lineColumn, centreColumn;
        COLORREF topCentre = 0, bottomLeft = 0, middleLeft = 0;
    } seen;
    newDetector([&](HWND dialog) {
        click(dialog, kChoose);
        HWND page = pageOf(dialog);
        slide(page, kOffset, 10);
        HWND preview = GetDlgItem(page, kPreview);
        // Paints at once. Otherwise the pixels read below could still show the preview from before
        // the offset changed.
        UpdateWindow(preview);
        harness::pumpPending();
        RECT r {};
        GetClientRect(preview, &r);
        // The drawing lies inside a border of 2 pixels on each side, so the size loses 4 and all
        // coordinates below start at 2.
        const int w = r.right - 4, h = r.bottom - 4;
        seen.width = w;
        seen.height = h;
        for (int y = 0; y < h; y += 5) {
            // One unit of offset is one pixel here: an offset of 10 is looked for 10 pixels right
            // of the centre. The column is sampled at every fifth pixel over the whole height.
            seen.lineColumn.push_back(harness::readPixel(preview, 2 + w / 2 + 10, 2 + y));
            seen.centreColumn.push_back(harness::readPixel(preview, 2 + w / 2, 2 + y));
        }
        // The hump's top at the centre, its feet at the left bottom.
        seen.topCentre = harness::readPixel(preview, 2 + w / 2, 2);
        seen.bottomLeft = harness::readPixel(preview, 2, 2 + h - 1);
        seen.middleLeft = harness::readPixel(preview, 2, 2 + h / 2);
    });
    // Makes sure that the column at the centre plus 10 lies inside the drawing before its colours
    // are judged.
    ASSERT_GT(seen.width, 40);
    for (COLORREF c : seen.lineColumn)
        EXPECT_EQ(c, RGB(255, 0, 0));
    // Starts at 1 because the pixel at y 0 is the top of the hump, which topCentre checks below.
    for (size_t i = 1; i < seen.centreColumn.size(); ++i)
        EXPECT_NE(seen.centreColumn[i], RGB(255, 0, 0)) << i;
    EXPECT_EQ(seen.topCentre, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(seen.bottomLeft, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(seen.middleLeft, GetSysColor(COLOR_WINDOW));
}

// ---- Edit ----

// The offset bar of a derivative detector: its arrows step 1, its page
// 10, its ends are -50 and 50 and it goes no further; the end of a scroll
// leaves it.  The offset beside it follows.
TEST_F(CaliperDetectors, TheOffsetBarStepsByLinesPagesAndToItsEnds)
{
    addDetector("Edge", "A", clpr::kPeak);
    clpr::FillDetectorListInto(*task, list);
    selectItem("Edge (A)");
    statements();
    // The steps build on each other, each starting from the offset the one before it left: 0, 1,
    // 11, 1, 0, -1, 50 and so on. The thumb value counts for the two thumb codes only, so the 30
    // given with SB_ENDSCROLL has to be ignored and -7 stays.
    const struct {
        int code;
        int thumb;
        int offset;
    } steps[] = {
        {SB_LINERIGHT, 0, 1},
        {SB_PAGERIGHT, 0, 11},
        {SB_PAGELEFT, 0, 1},
        {SB_LINELEFT, 0, 0},
        {SB_LINELEFT, 0, -1},
        {SB_RIGHT, 0, 50},
        {SB_LINERIGHT, 0, 50},
        {SB_PAGELEFT, 0, 40},
        {SB_LEFT, 0, -50},
        {SB_PAGELEFT, 0, -50},
        {SB_THUMBTRACK, -7, -7},
        {SB_ENDSCROLL, 30, -7},
        {SB_THUMBPOSITION, 12, 12},
    };
    std::vector<std::string> shown;
    respond([&](HWND dialog) {
        HWND page = pageOf(dialog);
        for (const auto& step : steps) {
            SendMessage(page, WM_HSCROLL, MAKEWPARAM(step.code, static_cast<WORD>(static_cast<short>(step.thumb))),
                reinterpret_cast<LPARAM>(GetDlgItem(page, kOffset)));
            shown.push_back(textOf(page, kOffsetValue));
        }
    });
    press(clpr::kIdDetectorEdit);
    // Checked before the loop indexes steps by the size of shown. If the dialog did not open,
    // shown is empty and this fails.
    ASSERT_EQ(shown.size(), std::size(steps));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], std::to_string(steps[i].offset)) << "step " << i;
}

TEST_F(CaliperDetectors, EditRecordsWhatChangedInOrderAndCancelPutsTheDetectorBack)
{
    EdgeDetector& d = addDetector("Edge", "A", clpr::kPeak);
    d.sensitivity = 10;
    addDetector("Other", "B");
    clpr::FillDetectorListInto(*task, list);
    selectItem("Edge (A)");
    EXPECT_EQ(statements(), std::vector<std::string> {"VtClprSelectEdge(\"Edge\")"});

    // Cancel after changes: all back.
    respond([&](HWND dialog) {
        HWND page = pageOf(dialog);
        slide(page, kOffset, -7);
        type(page, kSensitivity, "80");
        type(dialog, kName, "Changed");
        click(dialog, IDCANCEL);
    });
    press(clpr::kIdDetectorEdit);
    // The reference still points to the same detector, so these lines tell that Cancel left the
    // old values in the object itself and not in a replacement.
    EXPECT_EQ(d.offset, 0);
    EXPECT_EQ(d.sensitivity, 10);
    EXPECT_EQ(d.name, "Edge");
    EXPECT_TRUE(statements().empty());

    // The kind is fixed for an existing detector; OK records the changes.
    bool kindOpen = true;
    respond([&](HWND dialog) {
        kindOpen = enabled(dialog, kKindPattern);
        HWND page = pageOf(dialog);
        slide(page, kOffset, -7);
        type(page, kSensitivity, "80");
        type(dialog, kName, "Renamed");
        type(dialog, kLabel, "q");
        click(dialog, IDOK);
    });
    press(clpr::kIdDetectorEdit);
    EXPECT_FALSE(kindOpen);
    // The statements follow a fixed order of name, label, offset and sensitivity, not the order of
    // the input, where the offset came first. The typed q is recorded as Q.
    EXPECT_EQ(statements(),
        (std::vector<std::string> {"VtClprSetStr(CLPRE_NAME, \"Renamed\")", "VtClprSetStr(CLPRE_LABEL, \"Q\")",
            "VtClprSet(CLPRE_OFFSET, -7)", "VtClprSet(CLPRE_SENS, 80)"}));
    EXPECT_EQ(selectedText(), "Renamed (Q)");
    // The renamed item has moved behind "Other (B)" because the list sorts by text, and the
    // selection has moved with it.
    EXPECT_EQ(listTexts(), (std::vector<std::string> {"Other (B)", "Renamed (Q)"}));

    // A style: the style statement, and the name it proposes.
    respond([&](HWND dialog) {
        click(pageOf(dialog), kFalling);
        click(dialog, IDOK);
    });
    press(clpr::kIdDetectorEdit);
    // Choosing another style proposes a name and a label again. A is free at this point, because
    // this detector was Q and the other one holds B. The offset and sensitivity did not change and
    // are not recorded.
    EXPECT_EQ(statements(),
        (std::vector<std::string> {"VtClprSetStr(CLPRE_NAME, \"立ち下がり点\")", "VtClprSetStr(CLPRE_LABEL, \"A\")",
            "VtClprSet(CLPRE_STYLE, CLPR_FALLING)"}));
}

TEST_F(CaliperDetectors, EditWithNothingSelectedOnlyBeeps)
{
    addDetector("Edge", "A");
    clpr::FillDetectorListInto(*task, list);
    bool shown = false;
    respond([&](HWND) { shown = true; });
    press(clpr::kIdDetectorEdit);
    press(clpr::kIdDetectorList, LBN_DBLCLK);
    EXPECT_FALSE(shown);
    // One beep from the Edit button and one from the double click, which acts as Edit does.
    // Neither opens a dialog.
    EXPECT_EQ(harness::beepCount(), 2u);
    EXPECT_TRUE(statements().empty());
}

TEST_F(CaliperDetectors, SelectingEnablesEditAndDeleteAndAClearedSelectionDisablesThem)
{
    addDetector("Edge", "A");
    clpr::FillDetectorListInto(*task, list);
    EXPECT_FALSE(enabled(host, clpr::kIdDetectorEdit));
    selectItem("Edge (A)");
    EXPECT_TRUE(enabled(host, clpr::kIdDetectorEdit));
    EXPECT_TRUE(enabled(host, clpr::kIdDetectorDelete));
    EXPECT_EQ(task->selectedDetector, task->detectors[0].get());
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // As with selecting, clearing the selection by message notifies nobody, so the change is
    // reported by hand.
    press(clpr::kIdDetectorList, LBN_SELCHANGE);
    EXPECT_FALSE(enabled(host, clpr::kIdDetectorDelete));
    EXPECT_EQ(task->selectedDetector, nullptr);
    // Clearing the selection records nothing: the single statement comes from selecting the item.
    EXPECT_EQ(statements(), std::vector<std::string> {"VtClprSelectEdge(\"Edge\")"});
}

// ---- Delete ----

TEST_F(CaliperDetectors, DeletingTheSecondOfThreeDetectorsTakesItsEdgeListsFromEverySampler)
{
    EdgeDetector& a = addDetector("A", "A", clpr::kRising);
    addDetector("B", "B", clpr::kFalling);
    EdgeDetector& c = addDetector("C", "C", clpr::kPeak);
    for (int y : {20, 40}) {
        clpr::Sampler& s = state->addSampler(nullptr, lineObject(10, y, 150, y), clpr::kToolLine, "L");
        (void)s;
    }
    // Gives both samplers one edge list per detector, in the order of the task's detectors. The
    // deletion below has to remove the matching entry from each.
    task->refreshAll(false);
    for (const auto& s : state->samplers)
        ASSERT_EQ(s->edges.size(), 3u);
    clpr::FillDetectorListInto(*task, list);
    // The middle detector is chosen so that a removal from the wrong position shows: A and C must
    // remain, in that order.
    selectItem("B (B)");
    statements();
    press(clpr::kIdDetectorDelete);
    EXPECT_EQ(statements(), std::vector<std::string> {"VtClprDeleteEdge()"});
    ASSERT_EQ(task->detectors.size(), 2u);
    // Compared by address: the remaining detectors must be the same objects, since measurements
    // and the selection refer to detectors by pointer.
    EXPECT_EQ(task->detectors[0].get(), &a);
    EXPECT_EQ(task->detectors[1].get(), &c);
    for (const auto& s : state->samplers) {
        ASSERT_EQ(s->edges.size(), 2u);
        ASSERT_EQ(s->detectors.size(), 2u);
        EXPECT_EQ(s->detectors[0].name, "A");
        EXPECT_EQ(s->detectors[1].name, "C");
    }
    EXPECT_EQ(listTexts(), (std::vector<std::string> {"A (A)", "C (C)"}));
    EXPECT_EQ(task->selectedDetector, nullptr);
    EXPECT_FALSE(enabled(host, clpr::kIdDetectorDelete));
}

TEST_F(CaliperDetectors, DeletingADetectorThatAMeasurementUsesAsksFirst)
{
    EdgeDetector& a = addDetector("A", "A");
    EdgeDetector& b = addDetector("B", "B");
    task->measurements.push_back({clpr::kPosX, &a, nullptr});
    // A is only the second detector of this measurement, and that is enough for it to go when A is
    // deleted. The third one uses B alone and has to stay.
    task->measurements.push_back({clpr::kDist2, &b, &a});
    task->measurements.push_back({clpr::kDist, &b, nullptr});
    clpr::FillDetectorListInto(*task, list);
    selectItem("A (A)");
    statements();

    // Whether questions reach the user in this build: they do once the
    // window asks them.
    harness::setMessageBoxResponder([](const harness::ShownMessageBox&) { return IDNO; });
    // A trial question whose default answer is IDYES while the responder says IDNO. Getting
    // anything but IDNO means that the responder was not asked, and the rest of the test could not
    // work.
    if (clpr::AskUser(*task, "?", nullptr, MB_YESNO, IDYES) != IDNO)
        GTEST_SKIP() << "questions are answered without asking in this build";
    // The trial question may itself be on record, and the next check expects exactly one box.
    harness::clearShownMessageBoxes();

    press(clpr::kIdDetectorDelete);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, kUsedByMeasurement);
    EXPECT_EQ(task->detectors.size(), 2u);
    EXPECT_EQ(task->measurements.size(), 3u);
    EXPECT_EQ(listTexts().size(), 2u);
    EXPECT_TRUE(statements().empty());

    harness::setMessageBoxResponder([](const harness::ShownMessageBox&) { return IDYES; });
    // With Yes both measurements that refer to A go together with it, so no pointer to the
    // destroyed detector remains.
    press(clpr::kIdDetectorDelete);
    ASSERT_EQ(task->detectors.size(), 1u);
    ASSERT_EQ(task->measurements.size(), 1u);
    EXPECT_EQ(task->measurements[0].detector1, &b);
    EXPECT_EQ(task->measurements[0].kind, clpr::kDist);
    EXPECT_EQ(statements(), std::vector<std::string> {"VtClprDeleteEdge()"});
}

// ---- Names and labels ----

TEST_F(CaliperDetectors, UniqueNamesTakeTheNextNumberAndLabelsTheFirstFreeLetter)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> existing;
        std::string base;
        std::string name, label;
    };
    // The smallest free number and the first free letter win, whatever the order of the list. With
    // Edge and Edge2 present the name is Edge1, and with the labels A, B and D taken the next one
    // is C.
    const Case cases[] = {
        {{}, "Edge", "Edge", "A"},
        {{{"Edge", "A"}, {"Edge1", "B"}, {"Edge2", "D"}}, "Edge", "Edge3", "C"},
        {{{"Edge2", "B"}, {"Edge", "A"}}, "Edge", "Edge1", "C"},
        {{{"X", "Z"}, {"Y", "A"}}, "Edge", "Edge", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        task->detectors.clear();
        for (const auto& [name, label] : c.existing)
            addDetector(name, label);
        EdgeDetector fresh;
        clpr::UniqueNameAndLabel(*task, fresh, c.base);
        EXPECT_EQ(fresh.name, c.name);
        EXPECT_EQ(fresh.label, c.label);
    }
    // All 26 letters taken: a letter still, and no endless search.
    task->detectors.clear();
    // The names run from DA to DZ, so the base name "D" itself is free and only the labels are
    // exhausted.
    for (char l = 'A'; l <= 'Z'; ++l)
        addDetector(std::string("D") + l, std::string(1, l));
    EdgeDetector fresh;
    clpr::UniqueNameAndLabel(*task, fresh, "D");
    EXPECT_EQ(fresh.name, "D");
    ASSERT_EQ(fresh.label.size(), 1u);
    EXPECT_GE(fresh.label[0], 'A');
    EXPECT_LE(fresh.label[0], 'Z');
}

TEST_F(CaliperDetectors, DetectorsHeldByTheActiveImagesSamplersJoinTheTasksListOnce)
{
    EdgeDetector& known = addDetector("Known", "A", clpr::kRising);
    // The two integers only supply two different addresses as outlines. There are no graph objects
    // behind them, so nothing may draw or use these samplers as real lines.
    int outlines[2] = {};
    for (int& outline : outlines) {
        clpr::Sampler& s = state->addSampler(nullptr, reinterpret_cast<CkGraphObj*>(&outline), clpr::kToolLine, "L");
        s.detectors.emplace_back();
        // A copy of a detector the task already has, so rebuilding must recognise it and not list
        // it a second time.
        s.detectors.back().assign(known);
        s.detectors.emplace_back();
        s.detectors.back().name = "Held";
        s.detectors.back().label = "H";
        s.detectors.back().kind = clpr::kDerivative;
        s.detectors.back().styleOrLevel = clpr::kValley;
    }
    clpr::RebuildDetectorList(*task);
    // The second call must change nothing. Two samplers with two detectors each, gone through
    // twice, still give two entries.
    clpr::RebuildDetectorList(*task);
    std::vector<std::string> names;
    for (const auto& d : task->detectors)
        names.push_back(d->name);
    // Removed before the outlines go out of scope and before TearDown could meet samplers whose
    // line pointers lead to no line.
    state->samplers.clear();
    EXPECT_EQ(names, (std::vector<std::string> {"Known", "Held"}));
    EXPECT_EQ(task->detectors[1]->styleOrLevel, clpr::kValley);
}

TEST_F(CaliperDetectors, ALongNameIsCutAtTwentyCharactersNeverInsideOne)
{
    newDetector([](HWND dialog) {
        click(dialog, kChoose);
        // 22 characters, each three bytes.
        std::string name;
        for (int i = 0; i < 22; ++i)
            name += "点";
        // Set without the change notification that type would send, so the limit is checked on the
        // name that OK stores. 22 characters are 66 bytes, and the 20 kept are 60.
        SetDlgItemText(dialog, kName, name.c_str());
        click(dialog, IDOK);
    });
    ASSERT_EQ(task->detectors.size(), 1u);
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += "点";
    EXPECT_EQ(task->detectors[0]->name, twenty);
}

TEST_F(CaliperDetectors, ANameHeldByTheLastSamplerOfAnotherImageIsNotFree)
{
    addDetector("Mine", "A");
    const CORIMG other = CorImgCreateEx(40, 30, 1, IMC_GRAY, 0);
    ASSERT_GE(other, 0);
    ASSERT_NE(OpenImageWindow(nullptr, other, nullptr, 0), nullptr);
    harness::pumpPending();
    clpr::CaliperImageState* otherState = task->stateOf(other, true);
    ASSERT_NE(otherState, nullptr);
    int outline = 0;
    clpr::Sampler& s = otherState->addSampler(nullptr, reinterpret_cast<CkGraphObj*>(&outline), clpr::kToolLine, "L");
    s.detectors.emplace_back();
    s.detectors.back().name = "Elsewhere";
    // The other image is the active one now: its own samplers do not count.
    const bool freeOnItsOwnImage = clpr::IsDetectorNameFree(*task, "Elsewhere", nullptr);
    const HWND child = GetParent(view);
    // The view's parent is its MDI child window and the parent of that is the MDI client, which
    // takes WM_MDIACTIVATE with the child to bring forward.
    SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    harness::pumpPending();
    const bool firstActive = pfx::ActiveWindow(frame) == view;
    const bool takenFromTheFirst = !clpr::IsDetectorNameFree(*task, "Elsewhere", nullptr);
    const bool caseCounts = clpr::IsDetectorNameFree(*task, "elsewhere", nullptr);
    // The answers were kept in variables so that the samplers can go first: the assertion on
    // firstActive may leave the test early, and outline is a local.
    otherState->samplers.clear();
    EXPECT_TRUE(freeOnItsOwnImage);
    ASSERT_TRUE(firstActive);
    EXPECT_TRUE(takenFromTheFirst);
    EXPECT_TRUE(caseCounts);
    EXPECT_FALSE(clpr::IsDetectorNameFree(*task, "Mine", nullptr));
    // The last argument names a detector to leave out of the search, so a detector's own name is
    // not a conflict with itself.
    EXPECT_TRUE(clpr::IsDetectorNameFree(*task, "Mine", task->detectors[0].get()));
}

} // namespace
} // namespace clprtest
