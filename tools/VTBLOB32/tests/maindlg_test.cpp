// The Count/Size tool's main window in the program: opened as the program
// opens the tool, driven by its controls and menu as a user does, with the
// statements it records read back; and a session recorded through it
// replayed as a BASIC macro in a headless run.
#include "maindlg_fixture.h"

#include "ksedit.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using blobtest::greyed;
using blobtest::MainWindowTest;

// ---- Opening and closing -----------------------------------------------------------------

TEST_F(MainWindowTest, OpeningRecordsShowOneAndEachWayOfClosingRecordsShowZero)
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    // The first three rows carry their id in the low word of wParam, as a button or a menu item
    // sends it; WM_CLOSE is what the window frame sends. The rows share one expectation, so
    // another way of closing needs no more than another row.
    const Case cases[] = {
        {"close button", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)},
        {"escape", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
        {"menu close", WM_COMMAND, MAKEWPARAM(9999, 0)},
        {"window close", WM_CLOSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorded text piles up until it is reset. Without this, the second row would still hold
        // the first row's show and close statements, and the comparisons below would fail.
        ResetStatementBuffer();
        // -1 is the tool's own answer. The fixture's open() gives -100 when the entry point cannot
        // be found, so a missing export is not mistaken for an opened window.
        ASSERT_EQ(open(), -1);
        ASSERT_NE(dialog(), nullptr);
        EXPECT_TRUE(IsWindowVisible(dialog()));
        EXPECT_EQ(GetWindow(dialog(), GW_OWNER), frame) << "owned by the program's window";
        EXPECT_TRUE(IsWindowEnabled(frame)) << "the program is enabled again once the window is made";
        EXPECT_EQ(RecordedText(), "\tret = VtBlbShow(1)\n");
        SendMessage(dialog(), c.message, c.wParam, 0);
        vtsys::harness::pumpPending();
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(RecordedText(), "\tret = VtBlbShow(1)\n\tret = VtBlbShow(0)\n");
    }
}

// dialog() searches by caption and gives back one window, so an equal handle alone could miss a
// second window behind it. The single recorded statement is the other half of the proof.
TEST_F(MainWindowTest, ASecondOpenActivatesTheWindowThereIs)
{
    ASSERT_EQ(open(), -1);
    HWND first = dialog();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(open(), -1);
    EXPECT_EQ(dialog(), first);
    EXPECT_EQ(RecordedText(), "\tret = VtBlbShow(1)\n") << "no second window, no second statement";
}

// ---- Counting ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, CountingTheSquareAutomaticallyShowsOneObjectAndRecordsTheCount)
{
    ASSERT_EQ(open(), -1);
    click(blobtest::kAutoBright);
    // Choosing the bright range records two attribute statements of its own. They are dropped here
    // so that the text compared below comes from the count button alone.
    ResetStatementBuffer();
    click(blobtest::kCount);
    EXPECT_EQ(controlText(blobtest::kTotal), "1");
    EXPECT_EQ(controlText(blobtest::kInRange), "1");
    EXPECT_TRUE(IsWindowEnabled(control(blobtest::kClear))) << "objects can be cleared";
    EXPECT_EQ(RecordedText(), "\tret = VtBlbCount()\n\tret = VtBlbUpdate(0)\n");
}

// The range is set through the macro library before the window exists, and the window then has to
// show and use it. With 150 to 255 the square of 200 is inside and the background of 0 is outside,
// which leaves one object.
TEST_F(MainWindowTest, CountingTheSquareInTheManualRangeShowsOneObjectAndTheRange)
{
    ASSERT_EQ(VtBlbSetRange(150, 255), 0);
    ASSERT_EQ(open(), -1);
    click(blobtest::kManual);
    EXPECT_EQ(controlText(blobtest::kRangeText), "現在のレンジ \t (150....255)");
    EXPECT_TRUE(IsWindowEnabled(control(blobtest::kSelect)));
    ResetStatementBuffer();
    click(blobtest::kCount);
    EXPECT_EQ(controlText(blobtest::kTotal), "1");
    EXPECT_EQ(controlText(blobtest::kInRange), "1");
    EXPECT_EQ(RecordedText(), "\tret = VtBlbCount()\n\tret = VtBlbUpdate(0)\n");
}

// A count that fails records nothing: played back, the statement would end
// the macro in an error where the session went on.
TEST_F(MainWindowTest, ACountThatFailsRecordsNothing)
{
    // The fixture has already opened a grey image, so an empty program has to be made first. The
    // window is expected to open without an image too; it is the count that fails.
    CloseAllImages();
    vtsys::harness::pumpPending();
    ASSERT_EQ(open(), -1);
    ASSERT_NE(dialog(), nullptr);
    ResetStatementBuffer();
    click(blobtest::kCount);
    EXPECT_EQ(RecordedText(), "") << "no image: the count failed";
    EXPECT_EQ(controlText(blobtest::kTotal), "0");
}

// The colour image comes without a selection of colours, and manual mode has no range to fall back
// on. The user gets a message instead of a count, and the statement buffer has to stay empty, as
// for other counts that fail.
TEST_F(MainWindowTest, CountingAColourImageWithoutColoursSaysSoAndRecordsNothing)
{
    CloseAllImages();
    ASSERT_NE(openImage(IMC_RGB), nullptr);
    ASSERT_EQ(open(), -1);
    click(blobtest::kManual);
    ResetStatementBuffer();
    // The harness keeps adding to its list of message boxes. Emptying it just before the click
    // makes the size of 1 below mean one message from this count.
    vtsys::harness::clearShownMessageBoxes();
    click(blobtest::kCount);
    const auto& shown = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "先に色を選択して下さい");
    EXPECT_EQ(RecordedText(), "");
}

// The questions the window asks, answered as the user answers them.
TEST_F(MainWindowTest, ClearingAndFillingHolesAskFirstAndRecordOnlyWhatWasDone)
{
    struct Case {
        const char* name;
        int answer;
        bool clear; // the clear button, else the fill-holes item
        const char* recorded;
        const char* total;
    };
    // Each question is answered both ways. A yes to clearing leaves 0 objects and a statement; a
    // no leaves the object and records nothing. Filling holes keeps the total at 1 either way,
    // since the solid square stays one object, so there the recorded text tells the answers apart.
    const Case cases[] = {
        {"clear, yes", IDYES, true, "\tret = VtBlbDelete()\n", "0"},
        {"clear, no", IDNO, true, "", "1"},
        {"fill holes, yes", IDYES, false, "\tret = VtBlbRemoveHoles()\n", "1"},
        {"fill holes, no", IDNO, false, "", "1"},
    };
    ASSERT_EQ(open(), -1);
    click(blobtest::kAutoBright);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every turn counts again, because the row before may have deleted the objects. The total
        // has to be 1 and not 2 on the later turns: the new count replaces the old one.
        click(blobtest::kCount);
        ASSERT_EQ(controlText(blobtest::kTotal), "1");
        vtsys::harness::clearShownMessageBoxes();
        // The responder has to be in place before the command is sent, because the question is
        // asked and answered while the command runs. It is taken off again afterwards, so the next
        // turn's count does not run with this row's answer.
        vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox&) { return c.answer; });
        ResetStatementBuffer();
        if (c.clear)
            click(blobtest::kClear);
        else
            SendMessage(dialog(), WM_COMMAND, MAKEWPARAM(3107, 0), 0);
        vtsys::harness::pumpPending();
        vtsys::harness::setMessageBoxResponder(nullptr);
        EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u) << "one question";
        EXPECT_EQ(RecordedText(), c.recorded);
        EXPECT_EQ(controlText(blobtest::kTotal), c.total);
        // The clear button follows the total. In the first row the total is "0", so both sides
        // must be false; in the other rows it is "1" and the button must be enabled.
        EXPECT_EQ(IsWindowEnabled(control(blobtest::kClear)) != FALSE, std::string(c.total) != "0");
    }
}

// ---- Options ------------------------------------------------------------------------------------

TEST_F(MainWindowTest, TheOptionBoxesRecordTheAttributeTheyChange)
{
    // The boxes are toggles, so each is clicked only when it is not in the wanted state. Measuring
    // comes first because the filter box is disabled while measuring is off, and a click on it
    // would then not set it.
    ASSERT_EQ(open(), -1);
    // Start from known options: measure, filter, replace (the settings'
    // defaults).
    if (!checked(blobtest::kMeasure))
        click(blobtest::kMeasure);
    if (!checked(blobtest::kFilter))
        click(blobtest::kFilter);
    if (checked(blobtest::kAccumulate))
        click(blobtest::kAccumulate);
    // The clicks above record statements or not, depending on the state they found. Resetting here
    // makes the expected texts below independent of that.
    ResetStatementBuffer();

    // The accumulate box shows "not overwrite": checking it records 0.
    click(blobtest::kAccumulate);
    EXPECT_TRUE(checked(blobtest::kAccumulate));
    EXPECT_EQ(RecordedText(), "\tret = VtBlbSetAttr(BLOB_ADDCOUNT, 0)\n");
    // The second click goes the other way and records 1. The buffer is not reset in between, so
    // the expected text holds both statements in the order of the clicks.
    click(blobtest::kAccumulate);
    EXPECT_FALSE(checked(blobtest::kAccumulate));
    EXPECT_EQ(RecordedText(), "\tret = VtBlbSetAttr(BLOB_ADDCOUNT, 0)\n\tret = VtBlbSetAttr(BLOB_ADDCOUNT, 1)\n");

    // Not measuring unchecks and disables the filter box.
    ResetStatementBuffer();
    // One click changes two boxes but records one statement. The filter option itself is not
    // altered, only its box, which is why the next click on measuring brings the check mark back
    // without a click on the filter.
    click(blobtest::kMeasure);
    EXPECT_FALSE(checked(blobtest::kFilter));
    EXPECT_FALSE(IsWindowEnabled(control(blobtest::kFilter)));
    EXPECT_EQ(RecordedText(), "\tret = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 0)\n");
    click(blobtest::kMeasure);
    EXPECT_TRUE(checked(blobtest::kFilter)) << "the filter option was kept";
    EXPECT_TRUE(IsWindowEnabled(control(blobtest::kFilter)));
    ResetStatementBuffer();
    click(blobtest::kFilter);
    EXPECT_EQ(RecordedText(), "\tret = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\n");

    // The options stay with the default record: the window opens on them.
    click(IDOK);
    // A new window is built here, so its boxes can only come from the stored options. Measuring
    // was switched on again, the filter was switched off by the last click, and accumulating was
    // left off.
    ASSERT_EQ(open(), -1);
    EXPECT_TRUE(checked(blobtest::kMeasure));
    EXPECT_FALSE(checked(blobtest::kFilter));
    EXPECT_FALSE(checked(blobtest::kAccumulate));
}

// The test starts from manual so that the first click is a real change of mode and the select
// button has a state to lose. The reset after it drops whatever reaching that start recorded.
TEST_F(MainWindowTest, TheRangeButtonsRecordAutomaticBrightDarkAndManual)
{
    ASSERT_EQ(open(), -1);
    click(blobtest::kManual);
    ResetStatementBuffer();
    click(blobtest::kAutoBright);
    EXPECT_FALSE(IsWindowEnabled(control(blobtest::kSelect))) << "no range to select in automatic mode";
    click(blobtest::kAutoDark);
    click(blobtest::kManual);
    EXPECT_TRUE(IsWindowEnabled(control(blobtest::kSelect)));
    // Bright and dark each write both attributes, even when the automatic range is on already, so
    // each pair of statements stands on its own in a macro. Manual writes the mode alone and
    // leaves the choice of bright or dark as it was.
    EXPECT_EQ(RecordedText(),
        "\tret = VtBlbSetAttr(BLOB_AUTORANGE, 1)\n\tret = VtBlbSetAttr(BLOB_BRIGHTOBJ, 1)\n"
        "\tret = VtBlbSetAttr(BLOB_AUTORANGE, 1)\n\tret = VtBlbSetAttr(BLOB_BRIGHTOBJ, 0)\n"
        "\tret = VtBlbSetAttr(BLOB_AUTORANGE, 0)\n");
}

// ---- The current range and the image types -------------------------------------------------------

TEST_F(MainWindowTest, TheAutomaticRangeTextFollowsTheImageType)
{
    struct Case {
        const char* name;
        int type;
        const char* bright;
        const char* dark;
    };
    // For the three grey depths both ranges meet at half the number of levels: 256 / 2 = 128, 4096
    // / 2 = 2048 and 65536 / 2 = 32768, with the bright range ending at the highest level. A
    // floating point image has no highest level to halve, so its bounds show as question marks,
    // except the dark range's 0.
    const Case cases[] = {
        {"8-bit", IMC_GRAY, "(128....255)", "(0....128)"},
        {"12-bit", IMC_GRAY12, "(2048....4095)", "(0....2048)"},
        {"16-bit", IMC_GRAY16, "(32768....65535)", "(0....32768)"},
        {"floating point", IMC_FLOAT, "(?....?)", "(0....?)"},
        {"bilevel", IMC_BILEVEL, "(1....255)", "(0....1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous image goes first, so the window opens on the new one. Just the 8-bit image
        // holds the square, which does not matter here: nothing is counted and the text depends on
        // the type.
        CloseAllImages();
        ASSERT_NE(openImage(c.type), nullptr);
        ASSERT_EQ(open(), -1);
        click(blobtest::kAutoBright);
        EXPECT_EQ(controlText(blobtest::kRangeText), std::string("現在のレンジ \t ") + c.bright);
        click(blobtest::kAutoDark);
        EXPECT_EQ(controlText(blobtest::kRangeText), std::string("現在のレンジ \t ") + c.dark);
        EXPECT_EQ(controlText(blobtest::kSelect), "レンジを選択...");
        // Without closing, the next open() would merely activate this window instead of building
        // one for the next image type.
        click(IDOK);
    }
}

// A colour image has no single pair of bounds to print, so both the button's caption and the
// manual text differ from those of a grey image.
TEST_F(MainWindowTest, OnAColourImageTheButtonSelectsColoursAndTheManualTextNamesAllClasses)
{
    CloseAllImages();
    ASSERT_NE(openImage(IMC_RGB), nullptr);
    ASSERT_EQ(open(), -1);
    EXPECT_EQ(controlText(blobtest::kSelect), "色を選択...");
    click(blobtest::kManual);
    EXPECT_EQ(controlText(blobtest::kRangeText), "全クラス選択中");
}

// Manual ranges are stored while a grey image is open, where the button can be used. The bilevel
// image opened afterwards therefore meets a record that asks for manual, and the window has to
// override it.
TEST_F(MainWindowTest, OnABilevelImageTheManualButtonIsDisabledAndTheAutomaticRangeForced)
{
    ASSERT_EQ(open(), -1);
    click(blobtest::kManual); // the default record: manual ranges
    click(IDOK);
    CloseAllImages();
    ASSERT_NE(openImage(IMC_BILEVEL), nullptr);
    ASSERT_EQ(open(), -1);
    EXPECT_FALSE(IsWindowEnabled(control(blobtest::kManual)));
    EXPECT_FALSE(checked(blobtest::kManual));
    EXPECT_TRUE(checked(blobtest::kAutoDark)) << "automatic, dark objects";
    EXPECT_FALSE(checked(blobtest::kAutoBright));
    EXPECT_FALSE(IsWindowEnabled(control(blobtest::kSelect)));
    // This is the same text as the dark range of the bilevel row in the test of the automatic
    // range text.
    EXPECT_EQ(controlText(blobtest::kRangeText), "現在のレンジ \t (0....1)");
}

// Opening the window again on a deep image shows the same range: the
// default range is scaled from 8 bits once, not once more at every open.
TEST_F(MainWindowTest, ReopeningOnADeepImageDoesNotScaleTheRangeAgain)
{
    CloseAllImages();
    ASSERT_NE(openImage(IMC_GRAY16), nullptr);
    ASSERT_EQ(VtBlbSetRange(100, 200), 0);
    std::vector<std::string> shown;
    // The first opening scales the bounds and the next two must not. A second scaling would turn
    // 25700 into 25700 x 257 = 6604900, far beyond the 65535 of a 16-bit image, so the texts would
    // differ at once.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(open(), -1);
        click(blobtest::kManual);
        shown.push_back(controlText(blobtest::kRangeText));
        click(IDOK);
    }
    // 100 and 200 as 8-bit bounds on a 16-bit image: times 257.
    EXPECT_EQ(shown[0], "現在のレンジ \t (25700....51400)");
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], shown[0]);
}

// ---- The menu ------------------------------------------------------------------------------------

TEST_F(MainWindowTest, WithoutObjectsTheMenuGreysWhatNeedsThem)
{
    ASSERT_EQ(open(), -1);
    HMENU menu = GetMenu(dialog());
    ASSERT_NE(menu, nullptr);
    // The window sets the grey state of its items when a menu is about to open. Nobody opens one
    // here, so the message is sent by hand; without it the states read below would not reflect the
    // current objects.
    SendMessage(dialog(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    for (UINT id : blobtest::kNeedObjects) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(greyed(menu, id));
    }
    // These work without objects. Among them, 2002 loads an outline and so brings its own objects,
    // 2003 and 2004 save and load the settings, and 9999 closes the window.
    for (UINT id : {3103u, 9999u, 2002u, 2003u, 2004u, 5000u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(greyed(menu, id));
    }
    EXPECT_FALSE(greyed(menu, 6000)) << "a grey image can be flattened";
    for (UINT id : blobtest::kAbsent) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(greyed(menu, id));
    }
    EXPECT_TRUE(greyed(menu, 122)) << "no AOI to turn into an object";
    EXPECT_FALSE(greyed(menu, 116)) << "recording";
    // Item 116 writes the environment as statements, which needs a recording to write into. The
    // state changes only with the next WM_INITMENU, so the message is sent again after the flag.
    SetRecordingFlag(0);
    SendMessage(dialog(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_TRUE(greyed(menu, 116)) << "not recording";
}

TEST_F(MainWindowTest, TheMenuFollowsTheAoiAndTheImageType)
{
    const int32_t box[4] = {2, 2, 40, 40};
    ASSERT_EQ(VtAoiCreateBox(box), 0);
    ASSERT_EQ(open(), -1);
    HMENU menu = GetMenu(dialog());
    SendMessage(dialog(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_FALSE(greyed(menu, 122)) << "the AOI can become an object";
    click(IDOK);
    CloseAllImages();
    ASSERT_NE(openImage(IMC_BILEVEL), nullptr);
    ASSERT_EQ(open(), -1);
    // The first menu went with the window that was closed, so the handle has to be fetched from
    // the new window before it is used.
    menu = GetMenu(dialog());
    SendMessage(dialog(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_TRUE(greyed(menu, 6000)) << "a bilevel image is not flattened";
}

TEST_F(MainWindowTest, WithObjectsInOneRangeTheMenuEnablesAllButTheStatisticsByRange)
{
    ASSERT_EQ(VtBlbEnableMeas(-1, 1), 0);
    ASSERT_EQ(open(), -1);
    click(blobtest::kAutoBright);
    click(blobtest::kCount);
    ASSERT_EQ(controlText(blobtest::kTotal), "1");
    HMENU menu = GetMenu(dialog());
    SendMessage(dialog(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    for (UINT id : blobtest::kNeedObjects) {
        SCOPED_TRACE(id);
        // The comparison works both ways: an item that should be grey but is enabled fails, and so
        // does the reverse. Item 4007 compares ranges and has just one here; the test with two
        // ranges expects it enabled.
        EXPECT_EQ(greyed(menu, id), blobtest::absent(id) || id == 4007);
    }
}

// Objects in two ranges, the state in which the whole menu is enabled but
// for what the build does not have.
TEST_F(MainWindowTest, WithTwoRangesWhatIsNotThereStaysGreyed)
{
    // Low and high follow each other for each range: 150 to 255 takes the square of 200, 0 to 10
    // takes the background of 0. Both ranges therefore hold an object, as statistics by range
    // need.
    const float bounds[4] = {150.0f, 255.0f, 0.0f, 10.0f};
    ASSERT_EQ(VtBlbMultiRanges(bounds, 2), 0);
    ASSERT_EQ(open(), -1);
    // The two ranges count in manual mode only; an automatic count would look for a single range
    // of its own.
    click(blobtest::kManual);
    click(blobtest::kCount);
    HMENU menu = GetMenu(dialog());
    SendMessage(dialog(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    for (UINT id : blobtest::kAbsent) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(greyed(menu, id));
    }
    for (UINT id : blobtest::kNeedObjects) {
        SCOPED_TRACE(id);
        EXPECT_EQ(greyed(menu, id), blobtest::absent(id));
    }
    EXPECT_FALSE(greyed(menu, 3102)) << "automatic split";
}

// The restricted watershed asks for the erosion limit; what the user
// enters is split with and recorded (as the command's mode, the limit + 1).
TEST_F(MainWindowTest, TheRestrictedWatershedAsksForTheLimitAndSplitsWithIt)
{
    ASSERT_EQ(open(), -1);
    click(blobtest::kAutoBright);
    click(blobtest::kCount);
    ASSERT_EQ(controlText(blobtest::kTotal), "1");
    struct Case {
        const char* name;
        bool confirm;
        const char* recorded;
    };
    // The limit of 5 is recorded as 5 + 1 = 6. The cancelled row enters the same 5, so it shows
    // that the button decides and not the number left in the field.
    const Case cases[] = {{"OK with 5", true, "\tret = VtBlbSplitObjects(6)\n"}, {"cancelled", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string prompt;
        // The dialog opens while the menu command is still being handled, so the responder must be
        // set before the command is sent. It plays the user: it reads the prompt, enters the value
        // and presses a button, which lets the command return.
        vtsys::harness::setDialogResponder([&](HWND d) {
            char text[256] = {};
            GetDlgItemText(d, 102, text, sizeof text);
            prompt = text;
            double v = 5;
            // The control is given a pointer to the double, not the number itself. That works with
            // a local variable because the message is handled before the call returns.
            SendDlgItemMessage(d, 101, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v));
            SendMessage(d, WM_COMMAND, c.confirm ? IDOK : IDCANCEL, 0);
        });
        ResetStatementBuffer();
        SendMessage(dialog(), WM_COMMAND, MAKEWPARAM(125, 0), 0);
        vtsys::harness::setDialogResponder(nullptr);
        // The prompt starts empty on every turn, so this also proves that the dialog came up. In
        // the cancelled row nothing else would show it.
        EXPECT_EQ(prompt, "収縮する最大ﾋﾟｸｾﾙ数を入力して下さい。");
        EXPECT_EQ(RecordedText(), c.recorded);
        EXPECT_EQ(controlText(blobtest::kTotal), "1") << "one square stays one object";
    }
}

// One object is enough to enable item 5004 in the menu, but not to run it. The command itself has
// to check the number of objects and tell the user.
TEST_F(MainWindowTest, StatisticsByRangeNeedTwoObjectsInRange)
{
    ASSERT_EQ(open(), -1);
    click(blobtest::kAutoBright);
    click(blobtest::kCount);
    ASSERT_EQ(controlText(blobtest::kInRange), "1");
    vtsys::harness::clearShownMessageBoxes();
    SendMessage(dialog(), WM_COMMAND, MAKEWPARAM(5004, 0), 0);
    const auto& shown = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "2個以上のｵﾌﾞｼﾞｪｸﾄが必要です");
}

// An installation without the segmentation tool: the program's modules
// found in a folder that holds every one of them but VTSEG32.  Once the
// tool is loaded in this process (an earlier test of a whole run) its
// absence cannot be had any more.
TEST_F(MainWindowTest, RangeSelectionWithoutTheSegmentationToolSaysSo)
{
    if (GetModuleHandle("VTSEG32"))
        GTEST_SKIP() << "the segmentation tool is loaded in this process already";
    char bin[4096] = {};
    ASSERT_GT(vtsysGetModuleFolder(bin, int(sizeof bin)), 0);
    // mkdtemp writes the folder's real name over the X characters, so this must be an array of its
    // own and not a pointer to a literal.
    char folder[] = "/tmp/vtblob-noseg-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::vector<std::string> links;
    if (DIR* dir = opendir(bin)) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // The length is tested first because size() - 3 would wrap around for a name such as
            // ".", and compare would then throw. What remains are the shared libraries, without
            // the segmentation tool's.
            if (name.size() < 4 || name.compare(name.size() - 3, 3, ".so") != 0 || name == "libVTSEG32.so")
                continue;
            const std::string link = std::string(folder) + "/" + name;
            // Only links that were really made are remembered. They are removed one by one at the
            // end, since rmdir takes nothing but an empty folder.
            if (symlink((std::string(bin) + "/" + name).c_str(), link.c_str()) == 0)
                links.push_back(link);
        }
        closedir(dir);
    }
    vtsysSetModuleFolder(folder);
    ASSERT_EQ(open(), -1);
    click(blobtest::kManual);
    vtsys::harness::clearShownMessageBoxes();
    click(blobtest::kSelect);
    // The messages are copied and judged only after the module folder is set back and the links
    // are gone. A failing ASSERT returns from the test at once, so cleanup placed after it would
    // be skipped.
    const auto shown = vtsys::harness::shownMessageBoxes();
    vtsysSetModuleFolder(bin);
    for (const std::string& link : links)
        unlink(link.c_str());
    rmdir(folder);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("セグメンテーションツール"), std::string::npos) << shown[0].text;
    EXPECT_TRUE(IsWindowVisible(dialog())) << "the window stays: no selection runs";
}

// The segmentation tool's ranges are the image's: opening the window and
// choosing manual ranges take them.
TEST_F(MainWindowTest, OpeningTakesTheRangesOfTheImagesSegmentationProperty)
{
    CSegProp* prop = segmentationProperty();
    ASSERT_NE(prop, nullptr);
    prop->classCount = 2;
    prop->classes[0].low[0] = 150;
    prop->classes[0].high[0] = 255;
    prop->classes[1].low[0] = 50;
    prop->classes[1].high[0] = 60;
    ASSERT_EQ(open(), -1);
    click(blobtest::kManual);
    // Two classes are set, but the text names the first one only. The count below still has to
    // work with both.
    EXPECT_EQ(controlText(blobtest::kRangeText), "現在のレンジ \t (150....255)");
    ResetStatementBuffer();
    click(blobtest::kCount);
    EXPECT_EQ(controlText(blobtest::kTotal), "1") << "the square lies in the first range, nothing in the second";
}

// The range selection hands the ranges to the segmentation tool: on an
// image without a count one range from 0, every class defined, the record
// marked as opened by the counting tool (101).
TEST_F(MainWindowTest, RangeSelectionGivesTheSegmentationToolTheRanges)
{
    ASSERT_NE(segmentationModule(), nullptr);
    // Start from no property: the selection makes one.
    ASSERT_EQ(existingSegmentationProperty(), nullptr);
    ASSERT_EQ(open(), -1);
    click(blobtest::kManual);
    click(blobtest::kSelect);
    // This looks the property up without making one. segmentationProperty() would create it when
    // it is missing, and the check below would then pass whatever the selection did.
    const CSegProp* prop = existingSegmentationProperty();
    ASSERT_NE(prop, nullptr) << "the selection made the image's property";
    EXPECT_EQ(prop->classCount, 1);
    EXPECT_EQ(prop->openedByCounting, 101);
    EXPECT_FLOAT_EQ(prop->classes[0].low[0], 0.0f);
    EXPECT_GE(prop->classes[0].high[0], 0.0f);
    EXPECT_LT(prop->classes[0].high[0], 200.0f) << "the threshold lies below the square";
    // classCount is 1, yet all 16 slots must be marked as defined, not just the one in use.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prop->classes[i].defined, 1);
    }
}

// ---- Recording the environment ------------------------------------------------------------------

TEST_F(MainWindowTest, RecordingTheEnvironmentListsTheOptionsAndEveryMeasurement)
{
    // The settings are read when the window first opens (the macro
    // commands before it would work on the record without them).
    ASSERT_EQ(open(), -1);
    click(IDOK);
    // -1 addresses every measurement, so this has to come before the two that are switched on;
    // after them it would switch them off again.
    ASSERT_EQ(VtBlbEnableMeas(-1, 0), 0);
    ASSERT_EQ(VtBlbEnableMeas(0, 1), 0);  // AREA
    ASSERT_EQ(VtBlbEnableMeas(30, 1), 0); // IOD
    // The bounds also test how numbers are written: 12 and 5000 are expected without decimals, and
    // 2.5 with no more digits than it needs.
    ASSERT_EQ(VtBlbSetFilterRange(0, 12.0f, 5000.0f), 0);
    ASSERT_EQ(VtBlbSetFilterRange(30, 0.0f, 2.5f), 0);
    ASSERT_EQ(open(), -1);
    click(blobtest::kAutoBright);
    if (!checked(blobtest::kMeasure))
        click(blobtest::kMeasure);
    if (!checked(blobtest::kFilter))
        click(blobtest::kFilter);
    if (checked(blobtest::kAccumulate))
        click(blobtest::kAccumulate);
    ResetStatementBuffer();
    SendMessage(dialog(), WM_COMMAND, MAKEWPARAM(116, 0), 0);

    // Written from the rules: the options in their order (the settings'
    // defaults for the ones not set above), then every measurement in id
    // order, enabled ones with their filter range.
    std::string expected;
    const std::pair<const char*, int> options[] = {{"AUTORANGE", 1}, {"BRIGHTOBJ", 1}, {"MEASUREOBJECTS", 1},
        {"ADDCOUNT", 1}, {"FILTEROBJECTS", 1}, {"LABELCOLOR", 1}, {"LABELMODE", 1}, {"OUTLINEMODE", 1},
        {"SMOOTHING", 0}, {"CLEANBORDER", 0}, {"FILLHOLES", 0}, {"CONVEX", 0}, {"MINAREA", 0}, {"8CONNECT", 0}};
    // The environment's attribute statements have no space after the comma, as in
    // "BLOB_AUTORANGE,1", whereas those recorded by the option boxes do. The comparison is exact,
    // so the difference matters.
    for (const auto& [name, value] : options)
        expected += std::string("\tret = VtBlbSetAttr(BLOB_") + name + "," + std::to_string(value) + ")\n";
    // The index is the measurement's id and its place in the keyword table at once: 0 is AREA and
    // 30 is IOD. A keyword moved in the table would change the expected text.
    for (int id = 0; id < 56; ++id) {
        const std::string name = std::string("BLBM_") + blobtest::kKeywords[id];
        if (id == 0)
            expected
                += "\tret = VtBlbEnableMeas(" + name + ", 1)\n\tret = VtBlbSetFilterRange(" + name + ", 12, 5000)\n";
        else if (id == 30)
            expected += "\tret = VtBlbEnableMeas(" + name + ", 1)\n\tret = VtBlbSetFilterRange(" + name + ", 0, 2.5)\n";
        else
            expected += "\tret = VtBlbEnableMeas(" + name + ", 0)\n";
    }
    EXPECT_EQ(RecordedText(), expected);
}

// The library's open upper bound is the largest single; written with the
// nine digits that fit it would round up past it and the replayed
// statement would overflow.
TEST_F(MainWindowTest, RegressionEnvironmentBoundOfTheLargestSingleReadsBackAsASingle)
{
    const float largest = std::numeric_limits<float>::max();
    ASSERT_EQ(VtBlbEnableMeas(-1, 0), 0);
    ASSERT_EQ(VtBlbEnableMeas(4, 1), 0);
    ASSERT_EQ(VtBlbSetFilterRange(4, -largest, largest), 0);
    ASSERT_EQ(open(), -1);
    ResetStatementBuffer();
    SendMessage(dialog(), WM_COMMAND, MAKEWPARAM(116, 0), 0);
    const std::string text = RecordedText();
    const std::string head = "\tret = VtBlbSetFilterRange(BLBM_CENTRX, ";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    // The length runs from the end of the head to the closing bracket, which leaves the two bounds
    // as "low, high" to be split at the comma.
    const std::string args = text.substr(at + head.size(), text.find(')', at) - at - head.size());
    const size_t comma = args.find(", ");
    ASSERT_NE(comma, std::string::npos) << args;
    for (const std::string& bound : {args.substr(0, comma), args.substr(comma + 2)}) {
        SCOPED_TRACE(bound);
        EXPECT_LE(bound.size(), 13u);
        // The text is read as a double first. 3.40282347E+38 is above the largest single, about
        // 3.40282346639E+38, but converting it to float would round it back to that value and hide
        // the excess. fabs lets the negative lower bound go through the same checks.
        const double read = std::strtod(bound.c_str(), nullptr);
        EXPECT_LE(std::fabs(read), static_cast<double>(largest)) << "fits a single";
        EXPECT_EQ(std::fabs(static_cast<float>(read)), largest) << "and is the largest one";
    }
}

// ---- A recorded session replayed ---------------------------------------------------------------

// The square's area is its 100 pixels, its centroid the mean of the pixel
// centres 20..29 (24.5), its mean intensity the 200 it was drawn with.
TEST_F(MainWindowTest, ASessionRecordedThroughTheWindowReplaysHeadlessToTheSameValues)
{
    // Every measurement, none filtering (the widest bounds there are).
    ASSERT_EQ(VtBlbEnableMeas(-1, 1), 0);
    // With these bounds no object can be filtered out, whatever ranges were set before, so the
    // number in range must equal the total.
    const float largest = std::numeric_limits<float>::max();
    for (int id = 0; id < 56; ++id)
        ASSERT_EQ(VtBlbSetFilterRange(id, -largest, largest), 0);
    ResetStatementBuffer();
    ASSERT_EQ(open(), -1);
    // The environment is recorded before anything else is done in the window. The replay then
    // begins by setting the same options and filter ranges, and does not depend on the defaults of
    // the run it happens in.
    SendMessage(dialog(), WM_COMMAND, MAKEWPARAM(116, 0), 0);
    click(blobtest::kAutoBright);
    click(blobtest::kCount);
    ASSERT_EQ(controlText(blobtest::kTotal), "1");
    ASSERT_EQ(controlText(blobtest::kInRange), "1");
    float area = 0, x = 0, y = 0, mean = 0;
    // The ids 0, 4, 5 and 6 are AREA, CENTRX, CENTRY and DENSITY, the same four values the macro
    // prints by name after its own count.
    ASSERT_EQ(VtBlbData(0, 0, 0, &area), 0);
    ASSERT_EQ(VtBlbData(4, 0, 0, &x), 0);
    ASSERT_EQ(VtBlbData(5, 0, 0, &y), 0);
    ASSERT_EQ(VtBlbData(6, 0, 0, &mean), 0);
    EXPECT_FLOAT_EQ(area, 100.0f);
    EXPECT_FLOAT_EQ(x, 24.5f);
    EXPECT_FLOAT_EQ(y, 24.5f);
    EXPECT_FLOAT_EQ(mean, 200.0f);
    click(IDOK);

    const std::string recorded = RecordedText();
    ASSERT_NE(recorded.find("\tret = VtBlbCount()\n\tret = VtBlbUpdate(0)\n"), std::string::npos) << recorded;
    // The macro first draws the fixture's image again: px is a row with 200 at columns 20 to 29,
    // ground a row of zeros, and all 64 rows are written. A row that fails prints a line of its
    // own, which breaks the exact comparison of the output.
    std::string body
        = "Sub Replay()\r\n"
          " Dim doc As Long, h As Long, r As Long, i As Long, n As Long\r\n"
          " Dim px(0 To 63) As Integer, ground(0 To 63) As Integer\r\n"
          " Dim v As Single\r\n"
          " doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
          " For i = 20 To 29: px(i) = 200: Next i\r\n"
          " h = VtDocOpenAoi(-3, 2)\r\n"
          " For i = 0 To 63\r\n"
          "  If i >= 20 And i <= 29 Then r = VtDocPutLine(h, i, px(0), 0) Else r = VtDocPutLine(h, i, ground(0), 0)\r\n"
          "  If r <> 0 Then Print \"row \" & i & \" \" & r\r\n"
          " Next i\r\n"
          " r = VtDocCloseVri(h)\r\n";
    // Each recorded line is taken over with its line feed turned into the carriage return and line
    // feed used by the rest of the macro. The loop relies on the last statement ending in a line
    // feed too.
    for (size_t at = 0; at < recorded.size();) {
        const size_t end = recorded.find('\n', at);
        body += recorded.substr(at, end - at) + "\r\n";
        at = end + 1;
    }
    body += " Print \"count \" & ret\r\n"
            " r = VtBlbData(BLBM_AREA, 0, 0, v): Print \"area \" & v\r\n"
            " r = VtBlbData(BLBM_CENTRX, 0, 0, v): Print \"x \" & v\r\n"
            " r = VtBlbData(BLBM_CENTRY, 0, 0, v): Print \"y \" & v\r\n"
            " r = VtBlbData(BLBM_DENSITY, 0, 0, v): Print \"mean \" & v\r\n"
            "End Sub\r\n";
    // The last statement is VtBlbShow(0); the count's result is read again.
    const std::string counted = "\tret = VtBlbCount()\r\n";
    const size_t at = body.find(counted);
    ASSERT_NE(at, std::string::npos);
    // VtBlbUpdate and VtBlbShow assign ret again after the count, so the number of objects is
    // saved in n directly behind the count, and the print statement is changed to use n.
    body.insert(at + counted.size(), " n = ret\r\n");
    body.replace(
        body.find(" Print \"count \" & ret"), std::string(" Print \"count \" & ret").size(), " Print \"count \" & n");
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    // The macro must print the values checked in the window above. The count is 1 because
    // VtBlbCount returns the number of objects it found.
    EXPECT_EQ(o.out, "count 1\narea 100\nx 24.5\ny 24.5\nmean 200\n") << body << o.err;
}

} // namespace

namespace {

// A menu command of the window, as the menu sends it.
void menuCommand(HWND dialog, UINT id)
{
    // The id goes in the low word and 0 in the high word, as for a menu item. Pending messages are
    // handled before returning, so callers can read the controls and the recorded text straight
    // away.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    vtsys::harness::pumpPending();
}

bool fileExists(const std::string& path)
{
    // A path that does not exist makes stat fail and gives false; so does a folder of that name,
    // since only regular files count.
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// The outline and settings files of the File menu: the file dialog's name
// is written and read back, and the statements that do it again are
// recorded; a cancelled dialog does and records nothing.
TEST_F(MainWindowTest, TheFileMenuSavesAndLoadsOutlinesAndSettings)
{
    const std::string folder = batch_run::dataFolder() + "blob-filemenu";
    // The result is not looked at, because the folder may be there from an earlier run. The two
    // files are removed for the same reason: if one exists later, this test has written it.
    mkdir(folder.c_str(), 0700);
    const std::string outline = folder + "/square.out";
    const std::string settings = folder + "/options.env";
    unlink(outline.c_str());
    unlink(settings.c_str());
    std::string answer;
    // The answer is captured by reference, so changing the variable changes what the next file
    // dialog returns. An empty answer becomes an empty list of names, which is how a cancelled
    // dialog looks.
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        return answer.empty() ? std::vector<std::string> {} : std::vector<std::string> {answer};
    });
    ASSERT_EQ(open(), -1);
    click(blobtest::kAutoBright);
    click(blobtest::kCount);
    ASSERT_EQ(controlText(blobtest::kTotal), "1");

    ResetStatementBuffer();
    answer.clear();
    menuCommand(dialog(), 2001);
    EXPECT_FALSE(fileExists(outline));
    EXPECT_EQ(RecordedText(), "") << "cancelled";

    answer = outline;
    menuCommand(dialog(), 2001);
    EXPECT_TRUE(fileExists(outline));
    EXPECT_EQ(RecordedText(), "\tret = VtBlbSaveOutline(\"" + outline + "\")\n");

    // Clearing asks first, so a yes is prepared. The objects have to be gone before the outline is
    // loaded; otherwise a total of 1 would not show that the file brought the square back.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    click(blobtest::kClear);
    ASSERT_EQ(controlText(blobtest::kTotal), "0");
    ResetStatementBuffer();
    menuCommand(dialog(), 2002);
    EXPECT_EQ(controlText(blobtest::kTotal), "1") << "the square is back from its outline";
    EXPECT_EQ(RecordedText(), "\tret = VtBlbLoadOutline(\"" + outline + "\")\n");

    ResetStatementBuffer();
    answer = settings;
    menuCommand(dialog(), 2003);
    EXPECT_TRUE(fileExists(settings));
    // The answer is still the settings file, so the load reads what the save has just written. The
    // buffer is not reset between them, and both statements are compared together.
    menuCommand(dialog(), 2004);
    EXPECT_EQ(RecordedText(),
        "\tret = VtBlbSaveSetting(\"" + settings + "\")\n\tret = VtBlbLoadSetting(\"" + settings + "\")\n");
    unlink(outline.c_str());
    unlink(settings.c_str());
}
