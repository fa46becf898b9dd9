// The object editing dialogs inside the program: the smoothing amount and
// the flattening choices asked modally, and the split and draw dialogs fed
// with shapes as the area-of-interest tools and the client procedure feed
// them.
#include "engine_fixture.h"
#include "numeric_typing.h"

#include "ksedit.h"
#include "model/macroflags.h"
#include "vtmcall32.h"

#include <vtsys/winctrl.h>

namespace {

using enginetest::boxes;
using enginetest::CountTool;

// The control ids are int, as GetDlgItem and SendDlgItemMessage take them; from kEdShapeDone on
// they are UINT commands for WM_COMMAND. kEdUndo is both, the command and the id of its button, so
// it is cast where the button is looked up.
constexpr int kEdSmoothAmount = 3108;
constexpr int kEdDarkBackground = 603;
constexpr int kEdBrightBackground = 604;
constexpr int kEdObjectWidth = 606;
constexpr UINT kEdShapeDone = 741;
constexpr UINT kEdUndo = 8001;
constexpr UINT kEdCancel = 8002;
constexpr UINT kEdOk = 8003;
constexpr UINT kEdQuery = 8004;
constexpr UINT kEdImageChanging = 8007;

// Types the number into a numeric edit of the dialog and presses Enter.
void typeNumber(HWND dialog, int id, int value)
{
    tooltest::typeInto(dialog, id, std::to_string(value));
}

// The split and the draw dialog share one handle, tool().splitDialog, so the helpers here serve
// whichever of the two is open. The smoothing and flattening dialogs are modal instead and are
// worked by a responder.
class EditDialogs : public CountTool {
protected:
    // The base runs first because the entry table is looked up in its module. A null table fails
    // fatally here, so no test body goes on to call through it.
    void SetUp() override
    {
        CountTool::SetUp();
        d = enginetest::testEntries<blob::EditDialogEntries>(module, "BlobEditDialogEntries");
        ASSERT_NE(d, nullptr);
    }

    // The responder goes first: it may hold references to locals of a test that has ended. A
    // dialog left open by an assertion that returned early is then destroyed while the tool still
    // exists, and only after that does the base tear down.
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        if (HWND open = e->tool().splitDialog; open && IsWindow(open))
            DestroyWindow(open);
        CountTool::TearDown();
    }

    HWND lineDialog() const { return e->tool().splitDialog; }

    // The command has been handled when this returns, but the tests still pump pending messages
    // after a closing command before they expect the handle to be null.
    void send(UINT command, LPARAM lParam = 0) { SendMessage(lineDialog(), WM_COMMAND, command, lParam); }

    int entries()
    {
        // The -1 tells a query nobody answered, as with no dialog open, from an empty list, which
        // answers 0.
        int n = -1;
        send(kEdQuery, reinterpret_cast<LPARAM>(&n));
        return n;
    }

    // A line drawn with the irregular tool, as the tool leaves it on the
    // image, then ended.
    void drawLine(CORIMG image, POINT a, POINT b)
    {
        POINT line[2] = {a, b};
        // The points must be on the image before the command is sent, since the dialog takes the
        // line from there. It also removes them, so a second call starts with no old line in the
        // way.
        e->setIrregularAoiPoints(image, line, 2);
        send(kEdShapeDone);
    }

    // The 40 x 20 image with one bar 5..34 x 5..14, counted.
    CORIMG openBar()
    {
        // Both corners of a box belong to it, so the bar is 30 x 10, and a vertical line at x = 15
        // or 25 leaves bar on either side.
        const CORIMG image = openImage(40, 20, IMC_GRAY, boxes({{5, 5, 34, 14, 200}}));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this helper
        // returns the image.
        EXPECT_EQ(e->countObjects(-1, -1), 0);
        EXPECT_EQ(objects(), 1);
        return image;
    }

    const blob::EditDialogEntries* d = nullptr;
};

// ---- Smoothing ------------------------------------------------------------------------------

TEST_F(EditDialogs, SmoothingOkGivesTheAmountWithin1To100)
{
    struct Case {
        int initial;
        int typed; // -1: nothing typed
        int expected;
    };
    // On OK the amount is forced into 1..100 from both sides: 250 gives 100 and 0 gives 1. The
    // last case types nothing and starts at 0, so the limit holds for the initial amount as well.
    const Case cases[] = {{3, -1, 3}, {1, 7, 7}, {5, 250, 100}, {5, 0, 1}, {0, -1, 1}};
    for (const Case& c : cases) {
        // The responder has to be in place before the call below, which does not return until the
        // modal dialog ends. Capturing c by reference is enough, as the case outlives that call.
        vtsys::harness::setDialogResponder([&c](HWND dialog) {
            if (c.typed >= 0)
                typeNumber(dialog, kEdSmoothAmount, c.typed);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(d->runSmoothingDialog(frame, c.initial), c.expected) << c.initial << " typed " << c.typed;
    }
}

TEST_F(EditDialogs, SmoothingCancelGivesMinusOneAndSmoothsNothing)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ResetStatementBuffer();
    vtsys::harness::setDialogResponder([](HWND dialog) {
        typeNumber(dialog, kEdSmoothAmount, 9);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // The typed 9 and the initial 4 are both dropped. -1 lies outside 1..100, so a caller can tell
    // it from an amount.
    EXPECT_EQ(d->runSmoothingDialog(frame, 4), -1);
    EXPECT_EQ(RecordedText(), "");
    EXPECT_TRUE(IsWindowEnabled(frame)) << "the program's window is enabled again";
}

// VtBlbSmoothObjects in template mode: the dialog opens on the macro's
// amount, the user's amount smooths, and a cancelled dialog smooths nothing.
TEST_F(EditDialogs, TemplateModeSmoothingAsksTheAmount)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const MacroExecFunctionProc exec = macro;
    // Makes the request a macro would make, with the amount as its single argument, and runs it
    // through the module's macro entry.
    const auto smooth = [&](LONG amount) {
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        request.values[request.argCount++] = amount;
        ProgressCallback progress = nullptr;
        return exec(frame, 4140, &request, &progress);
    };
    // The earlier flag is kept and put back at the end, so that the state does not leak into later
    // tests.
    const int wasRunning = SetMacroRunningFlag(1);
    SetTemplateMode(1);
    struct Case {
        bool ok;
        const char* recorded;
    };
    // Both cases start from 6 and type 3, so a recorded 3 can only be the user's amount, and an
    // empty record shows that neither number was used after Cancel.
    for (const Case c : {Case {true, "VtBlbSmoothObjects(3)"}, Case {false, ""}}) {
        double shown = -1;
        vtsys::harness::clearShownDialogs();
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            // Read before the typing below replaces it. KSM_GETVALUE writes a double through
            // lParam; shown starts at -1, so a value that was never delivered would fail the
            // comparison with 6.
            SendDlgItemMessage(dialog, kEdSmoothAmount, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&shown));
            typeNumber(dialog, kEdSmoothAmount, 3);
            SendMessage(dialog, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
        });
        ResetStatementBuffer();
        // The function answers 0 for OK and Cancel alike; a cancelled dialog is no error to the
        // macro.
        EXPECT_EQ(smooth(6), 0);
        EXPECT_EQ(vtsys::harness::shownDialogs().size(), 1u);
        EXPECT_EQ(shown, 6.0) << "the macro's amount to start from";
        EXPECT_EQ(RecordedText(), c.recorded[0] ? statement(c.recorded) : "");
    }
    // Only template mode is switched off. The macro still counts as running, so the missing dialog
    // below is due to the template mode alone.
    SetTemplateMode(0);
    // Outside template mode the macro's amount serves, unasked.
    vtsys::harness::clearShownDialogs();
    ResetStatementBuffer();
    EXPECT_EQ(smooth(2), 0);
    EXPECT_TRUE(vtsys::harness::shownDialogs().empty());
    EXPECT_EQ(RecordedText(), statement("VtBlbSmoothObjects(2)"));
    SetMacroRunningFlag(wasRunning);
    endStartedTool();
}

// ---- Flattening ------------------------------------------------------------------------------

TEST_F(EditDialogs, FlatteningOkTakesTheChoicesAndTheOperationRecordsThem)
{
    // A ramp from 20 in column 0 to 146 in column 63, the shading that the flattening below works
    // on.
    openImage(64, 64, IMC_GRAY, [](int x, int) { return 20.0 + 2.0 * x; });
    blob::CountState options = defaults();
    options.brightObjects = 0;
    options.featureSize = 20;
    vtsys::harness::setDialogResponder([](HWND dialog) {
        // The buttons name the background and the option names the objects, so they are opposites:
        // brightObjects 0 shows as a bright background, and clicking the dark one gives
        // brightObjects 1.
        EXPECT_EQ(IsDlgButtonChecked(dialog, kEdBrightBackground), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kEdDarkBackground), BST_UNCHECKED);
        SendDlgItemMessage(dialog, kEdDarkBackground, BM_CLICK, 0, 0);
        typeNumber(dialog, kEdObjectWidth, 8);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // The dialog writes its choices into options and flattens nothing itself. The same structure
    // then goes to flattenBackground, whose statement carries brightObjects and featureSize in
    // that order.
    ASSERT_EQ(d->runFlattenDialog(frame, options), 1);
    EXPECT_EQ(options.brightObjects, 1);
    EXPECT_EQ(options.featureSize, 8);
    ResetStatementBuffer();
    e->flattenBackground(options);
    EXPECT_EQ(RecordedText(), statement("VtFltFlatten(1, 8)"));
}

TEST_F(EditDialogs, FlatteningWidthIsBoundedBy7AndThePixelCount)
{
    openImage(16, 8, IMC_GRAY, [](int, int) { return 10.0; }); // 128 pixels
    struct Case {
        int typed;
        LONG expected;
    };
    // 3 is raised to 7 and 99999 cut to 16 * 8 = 128. 50 stays although it exceeds both sides of
    // the image, which shows that the upper limit is the pixel count and not a side.
    for (const Case c : {Case {3, 7}, Case {50, 50}, Case {99999, 128}}) {
        blob::CountState options = defaults();
        options.featureSize = 10;
        vtsys::harness::setDialogResponder([&c](HWND dialog) {
            typeNumber(dialog, kEdObjectWidth, c.typed);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(d->runFlattenDialog(frame, options), 1);
        EXPECT_EQ(options.featureSize, c.expected) << "typed " << c.typed;
    }
}

TEST_F(EditDialogs, FlatteningCancelKeepsTheChangesButAnswersZero)
{
    openSquare();
    blob::CountState options = defaults();
    options.brightObjects = 1;
    options.featureSize = 15;
    vtsys::harness::setDialogResponder([](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, kEdDarkBackground), BST_CHECKED);
        SendDlgItemMessage(dialog, kEdBrightBackground, BM_CLICK, 0, 0);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ResetStatementBuffer();
    EXPECT_EQ(d->runFlattenDialog(frame, options), 0);
    // The click reached the options at once and Cancel does not take it back. A caller must
    // therefore go by the returned 0 and not by whether the options changed.
    EXPECT_EQ(options.brightObjects, 0);
    EXPECT_EQ(RecordedText(), "");
}

// ---- The split dialog ------------------------------------------------------------------------

TEST_F(EditDialogs, SplitLinesCutTheBarAndUndoDropsTheLast)
{
    // Cuts at x = 15 and x = 25 make three pieces of the bar 5..34. With Undo the line at 25 is
    // dropped before OK, and the one at 15 leaves two.
    for (const bool undo : {false, true}) {
        const CORIMG image = openBar();
        d->openSplitDialog(frame);
        ASSERT_NE(lineDialog(), nullptr);
        EXPECT_EQ(entries(), 0);
        drawLine(image, {15, 0}, {15, 19});
        EXPECT_EQ(entries(), 1);
        LONG count = -1;
        EXPECT_EQ(e->getIrregularAoiPoints(image, &count), nullptr) << "the line left the image's AOI";
        drawLine(image, {25, 0}, {25, 19});
        if (undo)
            send(kEdUndo);
        ResetStatementBuffer();
        send(kEdOk);
        vtsys::harness::pumpPending();
        EXPECT_EQ(lineDialog(), nullptr) << "OK closes the dialog";
        EXPECT_EQ(objects(), undo ? 2 : 3) << (undo ? "the first line only" : "both lines");
        EXPECT_EQ(RecordedText(), "") << "splitting by lines records nothing";
    }
}

TEST_F(EditDialogs, ARightClickThroughTheClientProcedureEndsALine)
{
    const CORIMG image = openBar();
    using Client = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);
    // The client procedure is fetched by its exported name and called with the view, so the click
    // takes the path it takes in the program and not a direct command to the dialog.
    auto client = reinterpret_cast<Client>(GetProcAddress(module, "BlobClientProc"));
    ASSERT_NE(client, nullptr);
    d->openSplitDialog(frame);
    ASSERT_NE(lineDialog(), nullptr);
    // Nothing drawn: the click takes nothing, Undo stays disabled.
    EXPECT_EQ(client(view, 0, 1, WM_RBUTTONUP, 0, MAKELPARAM(20, 10)), 1);
    EXPECT_EQ(entries(), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(lineDialog(), static_cast<int>(kEdUndo))));
    // Three points still make one line: the bar is cut once, into two objects, and the list gets
    // one entry.
    POINT line[3] = {{20, 0}, {20, 10}, {20, 19}};
    e->setIrregularAoiPoints(image, line, 3);
    // The answer is 1 here as it was with nothing drawn, so only the query and the state of Undo
    // show whether a line was taken.
    EXPECT_EQ(client(view, 0, 1, WM_RBUTTONUP, 0, MAKELPARAM(20, 19)), 1);
    EXPECT_EQ(entries(), 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(lineDialog(), static_cast<int>(kEdUndo))));
    send(kEdOk);
    vtsys::harness::pumpPending();
    EXPECT_EQ(objects(), 2);
}

TEST_F(EditDialogs, ClosingTheSplitDialogGivesBackTheKeptAoiAndFreesTheLines)
{
    const CORIMG image = openBar();
    // These points are on the image before the dialog opens. It has to set them aside, or they
    // would be mistaken for a drawn line, and return them unchanged when it goes.
    POINT before[3] = {{1, 1}, {7, 2}, {3, 9}};
    e->setIrregularAoiPoints(image, before, 3);
    d->openSplitDialog(frame);
    ASSERT_NE(lineDialog(), nullptr);
    LONG count = -1;
    EXPECT_EQ(e->getIrregularAoiPoints(image, &count), nullptr) << "kept away while the dialog is open";
    drawLine(image, {15, 0}, {15, 19});
    drawLine(image, {25, 0}, {25, 19});
    ASSERT_EQ(entries(), 1) << "the query answers whether the list holds an entry";
    // Destroyed from outside (as the tool's windows are at its end): the
    // list goes with it (the leak checker of the sanitizer build sees it).
    DestroyWindow(lineDialog());
    // No pumping is needed here: DestroyWindow delivers WM_DESTROY before it returns, so the
    // handle is already cleared.
    EXPECT_EQ(lineDialog(), nullptr);
    EXPECT_EQ(objects(), 1) << "nothing applied";
    POINT* after = e->getIrregularAoiPoints(image, &count);
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].x, before[i].x);
        EXPECT_EQ(after[i].y, before[i].y);
    }
    // The returned points belong to the caller, who frees them with the image library's own
    // function.
    CorImgFreeMem(after);
    // A new dialog starts from an empty list.
    d->openSplitDialog(frame);
    EXPECT_EQ(entries(), 0);
    send(kEdCancel);
    vtsys::harness::pumpPending();
    EXPECT_EQ(lineDialog(), nullptr);
}

TEST_F(EditDialogs, AnImageChangeAsksWhetherToSplit)
{
    // Yes applies the line and leaves two objects, No drops it and leaves the bar whole; the
    // dialog closes after either answer.
    for (const int answer : {IDYES, IDNO}) {
        const CORIMG image = openBar();
        d->openSplitDialog(frame);
        drawLine(image, {15, 0}, {15, 19});
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::setMessageBoxResponder([answer](const vtsys::harness::ShownMessageBox&) { return answer; });
        send(kEdImageChanging);
        vtsys::harness::pumpPending();
        // Fatal on purpose, since the next line reads the first message box.
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "分割しますか?");
        EXPECT_EQ(lineDialog(), nullptr);
        EXPECT_EQ(objects(), answer == IDYES ? 2 : 1);
    }
    // With nothing drawn nobody is asked.
    openBar();
    d->openSplitDialog(frame);
    vtsys::harness::clearShownMessageBoxes();
    send(kEdImageChanging);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_EQ(lineDialog(), nullptr);
}

// ---- The draw dialog -------------------------------------------------------------------------

TEST_F(EditDialogs, ADrawnRectangleBecomesAnObjectAndRecordsFromAoi2)
{
    openSquare(); // the 10 x 10 square at 20..29, not counted
    d->openDrawDialog(frame);
    ASSERT_NE(lineDialog(), nullptr);
    // The shape comes from a rectangular AOI this time, where the split tests use irregular
    // points; the same command hands it over.
    setRectAoi(RECT {2, 2, 12, 8});
    send(kEdShapeDone);
    EXPECT_EQ(entries(), 1);
    ResetStatementBuffer();
    send(kEdOk);
    vtsys::harness::pumpPending();
    EXPECT_EQ(lineDialog(), nullptr);
    ASSERT_EQ(objects(), 1) << "the shape, in range 1 of a new record";
    // The middle of the rectangle is (2 + 12) / 2 = 7 and (2 + 8) / 2 = 5. The tolerance of 1
    // leaves open whether its right and bottom edges count as inside.
    const double x = measure(record()->sets[0], OPXBLB_M_CENTRX, 0);
    const double y = measure(record()->sets[0], OPXBLB_M_CENTRY, 0);
    EXPECT_NEAR(x, 7.0, 1.0);
    EXPECT_NEAR(y, 5.0, 1.0);
    // Unlike the split dialog, the draw dialog records a statement on OK.
    EXPECT_EQ(RecordedText(), statement("VtBlbFromAoi(2)"));
}

TEST_F(EditDialogs, OnlyOneOfTheSplitAndDrawDialogsIsOpen)
{
    openBar();
    d->openSplitDialog(frame);
    HWND split = lineDialog();
    ASSERT_NE(split, nullptr);
    // The second open must neither replace nor close the first dialog: the shared handle still
    // holds the split dialog afterwards.
    d->openDrawDialog(frame);
    vtsys::harness::pumpPending();
    EXPECT_EQ(lineDialog(), split);
    send(kEdCancel);
    vtsys::harness::pumpPending();
    EXPECT_EQ(lineDialog(), nullptr);
    // The saved handle shows that the window itself is gone, not merely that the shared handle was
    // cleared.
    EXPECT_FALSE(IsWindow(split));
}

} // namespace
