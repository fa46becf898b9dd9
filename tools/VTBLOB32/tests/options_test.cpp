// The counting options dialog of the Count/Size tool in the program: the
// dialog driven through its controls (the dialog procedure the tool exports,
// and the Options button of the tool's main window), what it keeps on
// Cancel, the statements it records on OK, the colour choice with the
// custom colours it shares with the segmentation tool, and its sample area.
#include "options_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace optfx;

// ---- The dialog on its own ------------------------------------------------------------

TEST_F(CountOptions, CancelAfterChangingTheConnectivityKeepsIt)
{
    // A fatal assertion inside start() only returns from start(), so the wrapper is what ends the
    // test when the tool fails to load. SetUp has removed the stored options, so the tool starts
    // here with its defaults.
    ASSERT_NO_FATAL_FAILURE(start());
    // Both flags start as the opposite of the value expected after the first two runs, so a drive
    // that was never called fails the checks instead of passing them.
    bool before8 = true, after8 = true;
    EXPECT_EQ(runOptions([&](HWND d) {
        before8 = checked(d, kOptConnect8);
        click(d, kOptConnect8);
        press(d, IDCANCEL);
    }),
        0);
    EXPECT_FALSE(before8); // "Connect8" is 0 by default
    // The tool stays loaded between runs, so a second dialog shows what the first one left behind.
    // A click that outlived Cancel would appear here as Connect8 checked.
    EXPECT_EQ(runOptions([&](HWND d) {
        after8 = checked(d, kOptConnect8);
        EXPECT_TRUE(checked(d, kOptConnect4));
        press(d, IDCANCEL);
    }),
        0);
    EXPECT_FALSE(after8);
    // The buffer was last reset at the end of start(), so this covers both cancelled runs.
    EXPECT_TRUE(recorded().empty());

    // OK keeps it and says so.
    EXPECT_EQ(runOptions([&](HWND d) {
        click(d, kOptConnect8);
        press(d, IDOK);
    }),
        1);
    EXPECT_EQ(recorded(), (std::vector<std::string> {"VtBlbSetAttr(BLOB_8CONNECT,1)"}));
    // Opening once more shows that OK stored the value as well as recording it; this run ends in
    // Cancel so that looking changes nothing.
    EXPECT_EQ(runOptions([&](HWND d) {
        after8 = checked(d, kOptConnect8);
        press(d, IDCANCEL);
    }),
        0);
    EXPECT_TRUE(after8);
}

TEST_F(CountOptions, ClosingTheWindowIsACancel)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(runOptions([&](HWND d) {
        // One check box and one list are changed, so both ways of editing are shown to be dropped
        // when the window is closed.
        click(d, kOptFillHoles);
        choose(d, kOptOutline, 3);
        // WM_CLOSE goes to the dialog itself, without any button command, and must still give the
        // result 0 that IDCANCEL gives.
        SendMessage(d, WM_CLOSE, 0, 0);
        vtsys::harness::pumpPending();
    }),
        0);
    // Neither start value is an expected one: -1 is no list entry, and the box is expected to be
    // clear.
    int outline = -1;
    bool fill = true;
    runOptions([&](HWND d) {
        outline = selection(d, kOptOutline);
        fill = checked(d, kOptFillHoles);
        // OK rather than Cancel: had the closed dialog left a changed value waiting to be
        // compared, this OK would record a statement and the last check would fail.
        press(d, IDOK);
    });
    EXPECT_EQ(outline, 1); // "dispmode" 1 by default
    EXPECT_FALSE(fill);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(CountOptions, LabelModeThreeWithTheMeasurementChoiceCancelledRecordsOnlyTheMode)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(runOptions([&](HWND d) {
        // Picking entry 3 can open the measurement choice on top of this dialog. runOptions passes
        // no nested drive, so answerWith cancels any dialog whose title is not the options
        // caption.
        choose(d, kOptLabelMode, 3);
        press(d, IDOK);
    }),
        1);
    // The mode is kept although the measurement was cancelled, and no BLOB_LABELMEAS line follows
    // it. There is no VtBlbUpdate line either: runOptions calls the exported procedure directly,
    // and the tests that expect an update go through the main window.
    EXPECT_EQ(recorded(), (std::vector<std::string> {"VtBlbSetAttr(BLOB_LABELMODE,3)"}));
    // Whatever nested dialog came up for the choice was cancelled.
    for (const std::string& title : nestedDialogs())
        EXPECT_NE(title, kOptCaption);
}

// Every value changed at once: one statement each, in the fixed order.
TEST_F(CountOptions, OkRecordsTheChangedValuesInOrder)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(runOptions([&](HWND d) {
        // The controls are worked in exactly the reverse of the order expected below, so
        // statements written in the order of the clicks would fail the comparison.
        click(d, kOptConnect8);
        // This box is the one recorded as BLOB_MINAREA, with 1 for checked.
        click(d, kOptPreFilter);
        click(d, kOptConvex);
        click(d, kOptFillHoles);
        choose(d, kOptBorder, 3); // code 4
        // The smoothing value is typed rather than set by message, so the field's own input
        // handling is part of what is tested.
        typeSmoothing(d, 37);
        choose(d, kOptOutline, 4);
        choose(d, kOptLabelMode, 2);
        choose(d, kOptLabelColour, 5);
        press(d, IDOK);
    }),
        1);
    // The whole vector is compared, so an extra, missing or swapped statement fails. The last
    // line, BLOB_8CONNECT, belongs to the first click.
    const std::vector<std::string> expected = {
        "VtBlbSetAttr(BLOB_LABELCOLOR,5)",
        "VtBlbSetAttr(BLOB_LABELMODE,2)",
        "VtBlbSetAttr(BLOB_OUTLINEMODE,4)",
        "VtBlbSetAttr(BLOB_SMOOTHING,37)",
        "VtBlbSetAttr(BLOB_CLEANBORDER,4)",
        "VtBlbSetAttr(BLOB_FILLHOLES,1)",
        "VtBlbSetAttr(BLOB_CONVEX,1)",
        "VtBlbSetAttr(BLOB_MINAREA,1)",
        "VtBlbSetAttr(BLOB_8CONNECT,1)",
    };
    EXPECT_EQ(recorded(), expected);
}

// A value changed and changed back is no change; the codes of the border
// entries are the table's, not their positions.
TEST_F(CountOptions, OnlyValuesThatDifferAtOkAreRecorded)
{
    // Pairs a position in the border list with the statement it must cause. Positions 4 to 7 carry
    // the codes 16, 8, 64 and 32, so a code worked out by doubling per position (8, 16, 32, 64)
    // would be wrong for all four.
    struct Case {
        int entry;
        const char* statement; // null: nothing
    };
    // Entry 3 with its code 4 is left to the test of the recording order. Entry 0 is the default
    // here, so choosing it records nothing.
    const Case cases[] = {
        {0, nullptr},
        {1, "VtBlbSetAttr(BLOB_CLEANBORDER,1)"},
        {2, "VtBlbSetAttr(BLOB_CLEANBORDER,2)"},
        {4, "VtBlbSetAttr(BLOB_CLEANBORDER,16)"},
        {5, "VtBlbSetAttr(BLOB_CLEANBORDER,8)"},
        {6, "VtBlbSetAttr(BLOB_CLEANBORDER,64)"},
        {7, "VtBlbSetAttr(BLOB_CLEANBORDER,32)"},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    // The tool is started once for all cases and keeps its settings from one dialog to the next,
    // which is why each pass must end with the border back at entry 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Drops the BLOB_CLEANBORDER,0 statement that the previous pass recorded when it restored
        // the border.
        ResetStatementBuffer();
        runOptions([&](HWND d) {
            // Two clicks return the box to its state at opening, and the outline goes to 3 and
            // back to its default 1. Statements written at each change, not by comparison at OK,
            // would show up here.
            click(d, kOptFillHoles);
            click(d, kOptFillHoles);
            choose(d, kOptOutline, 3);
            choose(d, kOptOutline, 1);
            choose(d, kOptBorder, c.entry);
            press(d, IDOK);
        });
        std::vector<std::string> expected;
        if (c.statement)
            expected.emplace_back(c.statement);
        EXPECT_EQ(recorded(), expected);
        // Back to "none" for the next case, recorded as such.
        runOptions([&](HWND d) {
            choose(d, kOptBorder, 0);
            press(d, IDOK);
        });
    }
}

TEST_F(CountOptions, ABorderCodeOutsideTheListShowsTheFirstEntryAndIsKept)
{
    // 3 is none of the codes in the list (0, 1, 2, 4, 8, 16, 32, 64), so no entry matches it.
    // start() writes the setting before it launches the tool, because the tool reads its settings
    // at that point.
    ASSERT_NO_FATAL_FAILURE(start({{"clean", 3}}));
    int shown = -1;
    runOptions([&](HWND d) {
        shown = selection(d, kOptBorder);
        press(d, IDOK);
    });
    // The list falls back to position 0, but this is only what is shown: OK with the list
    // untouched must not replace the 3 by the code of entry 0.
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(recorded().empty()); // still 3
    // The list already stands at entry 0, so only the CBN_SELCHANGE that choose() sends tells the
    // dialog of a choice. That is enough to turn 3 into 0, and the difference is recorded.
    runOptions([&](HWND d) {
        choose(d, kOptBorder, 0);
        press(d, IDOK);
    });
    EXPECT_EQ(recorded(), (std::vector<std::string> {"VtBlbSetAttr(BLOB_CLEANBORDER,0)"}));
}

TEST_F(CountOptions, TheControlsShowTheStoredSettings)
{
    ASSERT_NO_FATAL_FAILURE(start({{"dispmode", 6}, {"labels", 2}, {"labelcolor", 9}, {"clean", 64}, {"smoothing", 12},
        {"fillholes", 1}, {"minarea", 1}, {"convex", 1}, {"Connect8", 1}}));
    // The settings with a known default are stored with another value, so a control that ignored
    // its setting would show the wrong state.
    runOptions([&](HWND d) {
        EXPECT_EQ(selection(d, kOptOutline), 6);
        EXPECT_EQ(selection(d, kOptLabelMode), 2);
        EXPECT_EQ(selection(d, kOptLabelColour), 9);
        // The stored 64 is a code, not a position: the entry that carries it is number 6.
        EXPECT_EQ(selection(d, kOptBorder), 6);
        EXPECT_EQ(smoothingShown(d), 12);
        EXPECT_TRUE(checked(d, kOptFillHoles));
        EXPECT_TRUE(checked(d, kOptPreFilter));
        EXPECT_TRUE(checked(d, kOptConvex));
        // The two connectivity buttons are checked as a pair: one set, the other clear.
        EXPECT_TRUE(checked(d, kOptConnect8));
        EXPECT_FALSE(checked(d, kOptConnect4));
        // The counts fix the length of the lists. The stored label colour 9 is thus the last of
        // its 10 entries, and the border list has the positions 0 to 7.
        EXPECT_EQ(listCount(d, kOptOutline), 8);
        EXPECT_EQ(listCount(d, kOptLabelMode), 4);
        EXPECT_EQ(listCount(d, kOptLabelColour), 10);
        EXPECT_EQ(listCount(d, kOptBorder), 8);
        EXPECT_EQ(listText(d, kOptBorder, 1), "全ての境界");
        press(d, IDCANCEL);
    });
}

TEST_F(CountOptions, NoRangesBecomeOneRange)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // -1 is also what a combo box returns on error or with no selection, so a missing list cannot
    // pass for the expected 1 and 0.
    int ranges = -1, selected = -1;
    runOptions([&](HWND d) {
        ranges = listCount(d, kOptRanges);
        selected = selection(d, kOptRanges);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(ranges, 1);
    EXPECT_EQ(selected, 0);
}

// ---- The colour choice ---------------------------------------------------------------------

TEST_F(CountOptions, TheColourDialogStartsAtTheRangeColourWithTheSharedCustomColours)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Stored as the segmentation tool stores them: red, green, blue, 0.
    std::vector<uint8_t> stored(64, 0xFF);
    // An entry takes four bytes and there are 16 of them, 64 bytes in all. With the fourth byte
    // cleared and the rest left at 0xFF, the entries not set below are white.
    for (int i = 0; i < 16; ++i)
        stored[static_cast<size_t>(4 * i + 3)] = 0;
    // Entry 0 lies at bytes 0 to 2 and entry 15 at 4 * 15 = 60, so the first and the last entry
    // are both checked, each with three different components to reveal a swapped order.
    stored[0] = 1, stored[1] = 2, stored[2] = 3;
    stored[60] = 200, stored[61] = 100, stored[62] = 50;
    writeCustomColours(stored);

    std::vector<vtsys::harness::ShownColorDialog> shown;
    vtsys::harness::setColorDialogResponder(
        [&](const vtsys::harness::ShownColorDialog& s, COLORREF& colour, std::array<COLORREF, 16>& custom) {
            // A copy is kept because the checks run after the dialog has closed. Returning true
            // stands for OK in the colour dialog, with the choice passed back through the two
            // references.
            shown.push_back(s);
            colour = RGB(0, 0, 200);
            custom[5] = RGB(9, 8, 7);
            return true;
        });
    runOptions([&](HWND d) {
        press(d, kOptChooseColour);
        press(d, IDOK);
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].initial, RGB(255, 0, 0)); // range 1 starts with palette entry 0
    EXPECT_EQ(shown[0].custom[0], RGB(1, 2, 3));
    EXPECT_EQ(shown[0].custom[15], RGB(200, 100, 50));
    EXPECT_EQ(shown[0].custom[1], RGB(255, 255, 255));

    // Custom entry 5 starts at byte 4 * 5 = 20; the other 60 bytes must come back unchanged.
    // readCustomColours offers a buffer of 80 bytes and cuts it to the size returned, so the
    // comparison also covers the length.
    std::vector<uint8_t> expected = stored;
    expected[20] = 9, expected[21] = 8, expected[22] = 7, expected[23] = 0;
    EXPECT_EQ(readCustomColours(), expected);

    // The colour stays with OK and starts the next choice; Cancel of the
    // options takes a colour chosen back.
    vtsys::harness::setColorDialogResponder(
        [&](const vtsys::harness::ShownColorDialog& s, COLORREF& colour, std::array<COLORREF, 16>&) {
            // Appends to the same vector, so these two runs become entries 1 and 2 beside the
            // first run's entry 0.
            shown.push_back(s);
            colour = RGB(10, 200, 10);
            return true;
        });
    runOptions([&](HWND d) {
        press(d, kOptChooseColour);
        press(d, IDCANCEL);
    });
    runOptions([&](HWND d) {
        press(d, kOptChooseColour);
        press(d, IDCANCEL);
    });
    // Entry 1 starts at RGB(0, 0, 200), so the OK of the first run kept its colour. Entry 2 starts
    // there too and not at RGB(10, 200, 10), so the Cancel between them dropped the later choice.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].initial, RGB(0, 0, 200));
    EXPECT_EQ(shown[2].initial, RGB(0, 0, 200));
    // A range colour is no attribute of the dialog's statements.
    EXPECT_TRUE(recorded().empty());
}

TEST_F(CountOptions, CustomColoursStoredShortOrMissingAreWhite)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The bytes as stored and the first two custom colours the colour dialog must then be given.
    struct Case {
        std::vector<uint8_t> stored; // empty: none stored
        COLORREF first, second;
    };
    // The short value ends inside entry 1: bytes 4 and 5 give red 40 and green 50, and the absent
    // blue byte counts as 255, hence RGB(40, 50, 255).
    const Case cases[] = {
        {{}, RGB(255, 255, 255), RGB(255, 255, 255)},
        {{10, 20, 30, 0, 40, 50}, RGB(10, 20, 30), RGB(40, 50, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.size());
        // Without this the case with nothing stored could find a value left by earlier steps.
        deleteCustomColours();
        if (!c.stored.empty())
            writeCustomColours(c.stored);
        // Starts as all zeros, which is black and matches no expected colour, so a colour dialog
        // that never opened is noticed.
        std::array<COLORREF, 16> seen {};
        vtsys::harness::setColorDialogResponder(
            [&](const vtsys::harness::ShownColorDialog& s, COLORREF&, std::array<COLORREF, 16>&) {
                seen = s.custom;
                // False cancels the colour dialog; only what it was offered matters here.
                return false;
            });
        runOptions([&](HWND d) {
            press(d, kOptChooseColour);
            press(d, IDCANCEL);
        });
        EXPECT_EQ(seen[0], c.first);
        EXPECT_EQ(seen[1], c.second);
        EXPECT_EQ(seen[15], RGB(255, 255, 255));
    }
}

// ---- The sample area -------------------------------------------------------------------------

TEST_F(CountOptions, TheSampleBackgroundFollowsTheDarkChoice)
{
    ASSERT_NO_FATAL_FAILURE(start());
    COLORREF light = 0, dark = 0, frameColour = 0;
    runOptions([&](HWND d) {
        // setDarkSample clicks only if the box differs from the wanted state, so the test does not
        // depend on how the dialog opens.
        setDarkSample(d, false);
        // The point must lie inside the one-pixel inset and clear of the drawn objects, or it
        // would not show the background.
        light = samplePixel(d, 3, 3);
        setDarkSample(d, true);
        dark = samplePixel(d, 3, 3);
        frameColour = samplePixel(d, 0, 0);
        press(d, IDCANCEL);
    });
    // 224 is 0xE0 and 64 is 0x40, the same two greys that sampleCounts takes as background; a
    // change of either colour has to be made in both places.
    EXPECT_EQ(light, RGB(224, 224, 224));
    EXPECT_EQ(dark, RGB(64, 64, 64));
    EXPECT_NE(frameColour, dark); // the area is inset by one pixel
}

// What each option does to the picture, counted in pixels of the range's
// colour and of the label colour.
TEST_F(CountOptions, TheSampleShowsTheOptions)
{
    // Labels off and outline mode 3 give plain filled objects, the baseline for the comparisons
    // below.
    ASSERT_NO_FATAL_FAILURE(start({{"labels", 0}, {"dispmode", 3}}));
    // Red is the colour a range has by default, and cyan is entry 4 of the label colours, chosen
    // near the end. The counts match exact colours, so a pixel of any mixed shade is not counted.
    const COLORREF red = RGB(255, 0, 0), cyan = RGB(0, 255, 255);
    runOptions([&](HWND d) {
        setDarkSample(d, true);
        const SampleCounts filled = sampleCounts(d, red, cyan);
        EXPECT_GT(filled.object, 0);
        EXPECT_EQ(filled.label, 0);
        EXPECT_GT(filled.background, filled.object);

        // Each option is switched on, measured and switched back before the next, so that a
        // difference from the baseline comes from that option alone.
        click(d, kOptFillHoles);
        const SampleCounts holesFilled = sampleCounts(d, red, cyan);
        EXPECT_GT(holesFilled.object, filled.object);
        click(d, kOptFillHoles);

        click(d, kOptConvex);
        EXPECT_GT(sampleCounts(d, red, cyan).object, filled.object);
        click(d, kOptConvex);

        choose(d, kOptBorder, 1); // every border object loses its fill
        EXPECT_LT(sampleCounts(d, red, cyan).object, filled.object);
        choose(d, kOptBorder, 0);

        choose(d, kOptOutline, 1);
        const SampleCounts outlined = sampleCounts(d, red, cyan);
        // Outlines leave far less of the object colour than filled shapes, but not none: an empty
        // sample would satisfy the first check and is caught by the second.
        EXPECT_LT(outlined.object, filled.object);
        EXPECT_GT(outlined.object, 0);
        choose(d, kOptOutline, 2); // the holes are outlined too
        EXPECT_GT(sampleCounts(d, red, cyan).object, outlined.object);
        choose(d, kOptOutline, 6); // filled as 3
        EXPECT_EQ(sampleCounts(d, red, cyan).object, filled.object);

        // The colour is set before the labels are turned on, so that the labels are drawn in the
        // cyan being counted.
        choose(d, kOptLabelColour, 4);
        choose(d, kOptLabelMode, 1);
        EXPECT_GT(sampleCounts(d, red, cyan).label, 0);
        press(d, IDCANCEL);
    });
}

TEST_F(CountOptions, TheSampleIsFilledInTheChosenRangeColour)
{
    ASSERT_NO_FATAL_FAILURE(start({{"dispmode", 3}}));
    const COLORREF chosen = RGB(0, 0, 200);
    vtsys::harness::setColorDialogResponder(
        [&](const vtsys::harness::ShownColorDialog&, COLORREF& colour, std::array<COLORREF, 16>&) {
            colour = chosen;
            return true;
        });
    runOptions([&](HWND d) {
        // The object colour is passed for both arguments because labels are of no interest here;
        // only the object count is read.
        const int before = sampleCounts(d, chosen, chosen).object;
        press(d, kOptChooseColour);
        const SampleCounts after = sampleCounts(d, chosen, chosen);
        EXPECT_EQ(before, 0);
        EXPECT_GT(after.object, 0);
        // No red may be left while the dialog is still open: the sample follows the colour choice
        // at once and does not wait for OK.
        EXPECT_EQ(sampleCounts(d, RGB(255, 0, 0), RGB(255, 0, 0)).object, 0);
        press(d, IDCANCEL);
    });
}

// ---- Opened from the main window -------------------------------------------------------------

// The background of the sample at opening, from the active image's record.
TEST_F(CountOptions, TheSampleBackgroundStartsFromTheImageRecord)
{
    // The rule these cases fix: with a fixed range, or with objects present, the middle of the
    // range decides, and 128 or more gives dark. With an automatic range and no objects, the
    // bright setting decides.
    struct Case {
        const char* what;
        bool record, objects;
        LONG autoRange, bright;
        float low, high;
        bool dark;
    };
    // Without a record first: a record's settings stay in the tool's own
    // record once the dialog has shown them.
    const Case cases[] = {
        {"no record, bright setting", false, false, 1, 1, 0.0f, 0.0f, true},
        {"fixed range above the middle", true, false, 0, 0, 150.0f, 250.0f, true},
        {"fixed range below the middle", true, false, 0, 1, 10.0f, 60.0f, false},
        {"midpoint exactly 128", true, false, 0, 0, 100.0f, 156.0f, true},
        {"objects, automatic range, dark range", true, true, 1, 1, 0.0f, 40.0f, false},
        {"no objects, automatic, bright", true, false, 1, 1, 0.0f, 40.0f, true},
        {"no objects, automatic, dark", true, false, 1, 0, 200.0f, 250.0f, false},
    };
    // Gives the case without a record its bright setting; it opens dark for that reason.
    ASSERT_NO_FATAL_FAILURE(start({{"bright", 1}}));
    ASSERT_NO_FATAL_FAILURE(requireMainWindow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // attachImageRecord overwrites the fixture's pointer, so the previous record and its set
        // have to be released first. On the first pass there is none and the call returns at once.
        detachImageRecord();
        if (c.record) {
            CountState* r = attachImageRecord();
            ASSERT_NE(r, nullptr);
            // For the fixed ranges 150 to 250 has its middle at 200 (dark), 10 to 60 at 35 (light)
            // and 100 to 156 at exactly 128 (dark). The bright flag is set against the outcome in
            // these cases, so it cannot be what decided.
            r->autoRange = c.autoRange;
            r->brightObjects = c.bright;
            r->currentRange = 0;
            r->rangeCount = 1;
            r->ranges[0].low[0] = c.low;
            r->ranges[0].high[0] = c.high;
            // The record is allocated zeroed, so sets[0] stays 0 unless a set is created. An empty
            // set is enough to count as objects: the range 0 to 40, middle 20, then gives light
            // although bright is 1. detachImageRecord frees the set.
            if (c.objects)
                r->sets[0] = OpxBlbCreateSet();
        }
        // Starts as the opposite of the expected state, so a dialog that never opened fails the
        // check.
        bool dark = !c.dark;
        COLORREF pixel = 0;
        openFromMainWindow([&](HWND d) {
            dark = checked(d, kOptDarkSample);
            pixel = samplePixel(d, 3, 3);
            press(d, IDCANCEL);
        });
        // The check box and the painted pixel are compared separately, since one could be right
        // without the other.
        EXPECT_EQ(dark, c.dark);
        EXPECT_EQ(pixel, c.dark ? RGB(64, 64, 64) : RGB(224, 224, 224));
    }
}

// What the open-options operation records after the dialog's own statements.
TEST_F(CountOptions, TheUpdateStatementFollowsWhatChanged)
{
    // What is done in the dialog and all that must be recorded for it. A changed outline or label
    // mode ends in VtBlbUpdate(1), also when a colour changed with it; colours alone end in
    // VtBlbUpdate(0); filling holes adds no update.
    struct Case {
        const char* what;
        std::function<void(HWND)> change;
        std::vector<std::string> statements;
        COLORREF start = RGB(255, 0, 0); // the range's colour at opening
    };
    const Case cases[] = {
        {"nothing", [](HWND) {}, {}},
        {"outline mode", [](HWND d) { choose(d, kOptOutline, 3); },
            {"VtBlbSetAttr(BLOB_OUTLINEMODE,3)", "VtBlbUpdate(1)"}},
        {"label mode", [](HWND d) { choose(d, kOptLabelMode, 2); },
            {"VtBlbSetAttr(BLOB_LABELMODE,2)", "VtBlbUpdate(1)"}},
        {"outline mode and a range colour",
            [](HWND d) {
                choose(d, kOptOutline, 2);
                press(d, kOptChooseColour);
            },
            {"VtBlbSetAttr(BLOB_OUTLINEMODE,2)", "VtBlbUpdate(1)"}},
        {"only a range colour", [](HWND d) { press(d, kOptChooseColour); }, {"VtBlbUpdate(0)"}},
        {"label colour", [](HWND d) { choose(d, kOptLabelColour, 6); },
            {"VtBlbSetAttr(BLOB_LABELCOLOR,6)", "VtBlbUpdate(0)"}},
        {"label colour and a range colour",
            [](HWND d) {
                choose(d, kOptLabelColour, 2);
                press(d, kOptChooseColour);
            },
            {"VtBlbSetAttr(BLOB_LABELCOLOR,2)", "VtBlbUpdate(0)"}},
        {"fill holes only", [](HWND d) { click(d, kOptFillHoles); }, {"VtBlbSetAttr(BLOB_FILLHOLES,1)"}},
        // Neither colour is in the palette: they differ all the same.
        {"a colour outside the palette for another", [](HWND d) { press(d, kOptChooseColour); }, {"VtBlbUpdate(0)"},
            RGB(1, 2, 250)},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(requireMainWindow());
    int pick = 0;
    // Each colour chosen differs from the one before, also outside the palette.
    vtsys::harness::setColorDialogResponder(
        [&](const vtsys::harness::ShownColorDialog&, COLORREF& colour, std::array<COLORREF, 16>&) {
            // The counter makes the picks RGB(3, 100, 7), RGB(6, 100, 7) and so on. The step of 3
            // has to stay below 256, which the few cases here do not approach.
            ++pick;
            colour = RGB(3 * pick, 100, 7);
            return true;
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        detachImageRecord();
        // A new record for each case gives the changes a known starting point, whatever the case
        // before left in the settings.
        CountState* r = attachImageRecord();
        ASSERT_NE(r, nullptr);
        r->rangeCount = 1;
        // The starting modes and label colour must differ from what the cases choose; an equal
        // value would be no change and would record nothing.
        r->outlineMode = 1;
        r->labelMode = 1;
        r->labelColor = 0;
        r->ranges[0].colour[0] = GetBValue(c.start); // stored blue, green, red
        r->ranges[0].colour[1] = GetGValue(c.start);
        r->ranges[0].colour[2] = GetRValue(c.start);
        ResetStatementBuffer();
        openFromMainWindow([&](HWND d) {
            c.change(d);
            press(d, IDOK);
        });
        EXPECT_EQ(recorded(), c.statements);
    }
}

TEST_F(CountOptions, OkCopiesTheSettingsIntoTheImageRecordAndCancelDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(requireMainWindow());
    CountState* r = attachImageRecord();
    ASSERT_NE(r, nullptr);
    r->rangeCount = 2;
    r->labelMode = 3;
    r->labelMeasurement = 7;
    r->outlineMode = 3;
    // A code outside the list, as in the test with 3 stored: the list shows entry 0 for it, and
    // the record must still hold 3 after OK.
    r->cleanBorder = 3;
    std::strcpy(r->ranges[0].name, "Nuclei");
    std::string first;
    bool mainEnabled = true;
    openFromMainWindow([&](HWND d) {
        // Asked while the dialog is open. mainWindow() passes over a window with the options
        // caption, so the dialog itself cannot be taken for the main window.
        mainEnabled = IsWindowEnabled(mainWindow()) != FALSE;
        first = listText(d, kOptRanges, 0);
        EXPECT_EQ(selection(d, kOptOutline), 3);
        EXPECT_EQ(selection(d, kOptBorder), 0);
        click(d, kOptConnect8);
        choose(d, kOptOutline, 7);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(first, "Nuclei"); // the ranges come with the settings
    EXPECT_FALSE(mainEnabled);  // the main window waits for the dialog
    EXPECT_TRUE(IsWindowEnabled(mainWindow()));
    // Read straight from the attached record, which shows that the cancelled changes did not reach
    // it.
    EXPECT_EQ(r->connect8, 0);
    EXPECT_EQ(r->outlineMode, 3);
    EXPECT_TRUE(recorded().empty());

    // Label mode chosen again as 3, the measurement choice cancelled: the
    // measurement stays and no statement is recorded for it.
    openFromMainWindow([&](HWND d) {
        click(d, kOptConnect8);
        // Going to 0 first makes the return to 3 a real change of the list. The measurement choice
        // is cancelled because no nested drive is passed.
        choose(d, kOptLabelMode, 0);
        choose(d, kOptLabelMode, 3);
        press(d, IDOK);
    });
    EXPECT_EQ(r->connect8, 1);
    EXPECT_EQ(r->labelMode, 3);
    EXPECT_EQ(r->labelMeasurement, 7);
    EXPECT_EQ(r->cleanBorder, 3);
    EXPECT_EQ(r->rangeCount, 2);
    // The mode ends where it began and the measurement was not replaced, so connectivity is the
    // only difference, and it asks for no update.
    EXPECT_EQ(recorded(), (std::vector<std::string> {"VtBlbSetAttr(BLOB_8CONNECT,1)"}));
}

// A name that fills its field of the record has no terminator there.
TEST_F(CountOptions, ARangeNameFillingItsFieldIsShownWithoutWhatFollows)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(requireMainWindow());
    CountState* r = attachImageRecord();
    ASSERT_NE(r, nullptr);
    // Fills the field to its last byte, so a reader that relies on a terminator would run on into
    // the flag set next.
    std::memset(r->ranges[0].name, 'A', sizeof r->ranges[0].name);
    r->ranges[0].flag = 0x42424242; // what lies behind the name
    std::string shown;
    openFromMainWindow([&](HWND d) {
        shown = listText(d, kOptRanges, 0);
        press(d, IDCANCEL);
    });
    // Comparing the whole string checks both ends: the last character must not be cut off and
    // nothing from behind the field may be added.
    EXPECT_EQ(shown, std::string(sizeof r->ranges[0].name, 'A'));
}

// The measurement chosen for label mode 3 is recorded after the mode; a
// measurement changed alone asks for a full update.
TEST_F(CountOptions, AMeasurementChosenForTheLabelsIsRecorded)
{
    // The label mode the record starts with decides whether a mode statement comes before the
    // measurement.
    struct Case {
        const char* what;
        LONG labelMode;
        std::vector<std::string> statements;
    };
    const LONG perimeter = OPXBLB_M_PERIMETER;
    const std::string meas = "VtBlbSetAttr(BLOB_LABELMEAS," + std::to_string(perimeter) + ")";
    const Case cases[] = {
        {"mode changed to 3", 1, {"VtBlbSetAttr(BLOB_LABELMODE,3)", meas, "VtBlbUpdate(1)"}},
        {"mode 3 chosen again", 3, {meas, "VtBlbUpdate(1)"}},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(requireMainWindow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        detachImageRecord();
        CountState* r = attachImageRecord();
        ASSERT_NE(r, nullptr);
        r->labelMode = c.labelMode;
        r->labelMeasurement = OPXBLB_M_AREA;
        // Both measurements are enabled in the record: the one in use and the one the nested drive
        // looks for.
        r->measEnabled[OPXBLB_M_AREA] = 1;
        r->measEnabled[perimeter] = 1;
        ResetStatementBuffer();
        openFromMainWindow(
            [&](HWND d) {
                // With mode 3 already selected the list is moved to 0 first, so that picking 3 is
                // a change here as well.
                if (c.labelMode == 3)
                    choose(d, kOptLabelMode, 0);
                choose(d, kOptLabelMode, 3);
                press(d, IDOK);
            },
            [&](HWND choice) {
                // The row of the perimeter, whatever the display order.
                HWND list = GetDlgItem(choice, 3033);
                // Rows are matched by their item data, which holds the measurement number. If no
                // row matches, the selection stays as it was and the check of labelMeasurement
                // fails.
                const auto rows = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
                for (int row = 0; row < rows; ++row)
                    if (SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) == perimeter)
                        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
                SendMessage(choice, WM_COMMAND, IDOK, 0);
            });
        // Exactly one: picking entry 3 opens the choice once, and the detour through entry 0 opens
        // none.
        EXPECT_EQ(nestedDialogs().size(), 1u);
        // The number must reach the image's record as well as the recorded statement.
        EXPECT_EQ(r->labelMeasurement, perimeter);
        EXPECT_EQ(recorded(), c.statements);
    }
}

} // namespace
