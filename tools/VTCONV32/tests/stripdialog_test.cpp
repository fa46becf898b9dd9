// The test strip dialogs on records of the test's own: what OK accepts and
// which warning keeps the dialog open, the gamma range moved onto the gamma
// table, the channel boxes, fields that undo what is no number, the spin
// arrows with their limits, and the halftone dialog's lists, colours and
// dpi.  Expected texts and numbers come from the rules the dialogs follow
// (cell counts, ranges, the gamma table 10^((i - 50) / 50), the screen
// rulings dpi x 256 / step), never from a run of the dialogs.
#include "stripdialog_fixture.h"

#include <cstdio>

namespace stripdlgtest {
namespace {

using conv::TestStripRecord;

// Ids in the tool's string table, which tests turn into the expected message through text(id). The
// two literals below are compared as they stand, byte for byte, so this source's character set has
// to yield the same bytes as the message box text.
constexpr UINT kCellsWarning = 1039;
constexpr UINT kGammaWarning = 1040;
constexpr UINT kContrastWarning = 1041;
constexpr UINT kBrightnessWarning = 1042;
constexpr UINT kResizeWarning = 1043;
const char* const kDpiWarning = "中間調DPIは25～5000の範囲にして下さい";
const char* const kChannelWarning = "最低1ﾁｬﾝﾈﾙ選択して下さい";

// Picks the dialog template for a menu code. 206 is tested first because it would also satisfy the
// >= 203 test: 206 gives the halftone dialog, 203-205 the combined one, and 200-202 the simple
// one.
const char* templateOf(int kind)
{
    return kind == 206 ? "TSHalftoneDlg" : kind >= 203 ? "TestStripComboDlg" : "TestStripSimpleDlg";
}

// Sets only the kind, image type and title. The other fields keep the record's own initial values,
// and several cases below count on them, such as 2 columns and a contrast end of 75. runDialog
// adds the settings path and the caption.
TestStripRecord recordOf(int kind, int imageType = IMC_GRAY)
{
    TestStripRecord r;
    r.kind = kind;
    r.imageType = imageType;
    r.title = "strip";
    return r;
}

// What pressing OK did: the dialog still open afterwards, and the warnings
// shown.
struct OkOutcome {
    // Stays -1 until a dialog has run, so it can be mistaken neither for an accepted OK (1) nor
    // for a cancelled dialog (0).
    INT_PTR result = -1;
    // Sampled straight after OK, before runDialog's responder cancels a dialog that was refused.
    bool open = false;
    std::vector<std::string> warnings;
};

class StripDialogValidation : public StripDialogFixture {
protected:
    // Runs the record's dialog once, lets `fill` type into it and then presses OK. The record is
    // changed in place, so callers check their own `r` afterwards. `fill` may be empty, which
    // presses OK on the values as they were loaded.
    OkOutcome pressOk(TestStripRecord& r, const std::function<void(HWND)>& fill)
    {
        OkOutcome out;
        // The list of shown boxes builds up across dialogs, and tests call this in a loop; without
        // the clear, one case's warning would be counted again in the next.
        vtsys::harness::clearShownMessageBoxes();
        // The procedure has to match the template chosen by templateOf, since the two dialogs
        // reuse ids for different controls: 100 is the column count in one and the one-type button
        // in the other.
        DLGPROC proc = r.kind == 206 ? halftoneProc : stripProc;
        out.result = runDialog(templateOf(r.kind), proc, r, [&](HWND dialog) {
            if (fill)
                fill(dialog);
            press(dialog, IDOK);
            // Has to be read here: when this lambda returns, the responder presses Cancel on a
            // dialog that is still open, and afterwards both outcomes look closed.
            out.open = stillOpen(dialog);
        });
        out.warnings = warnings();
        return out;
    }

    // Accepted: closed with 1 and no warning; refused: warning `id` alone
    // and the dialog open until the test cancelled it.
    void expectAccepted(const OkOutcome& o)
    {
        EXPECT_EQ(o.result, 1);
        EXPECT_FALSE(o.open);
        // The streamed text is evaluated only when the expectation fails, that is when the list is
        // not empty, so front() is not called on an empty vector.
        EXPECT_TRUE(o.warnings.empty()) << o.warnings.front();
    }

    // The 0 does not come from the refused OK but from the Cancel that runDialog presses
    // afterwards to end the modal loop. The size is asserted before element 0 is read; a failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void expectRefused(const OkOutcome& o, const std::string& warning)
    {
        EXPECT_TRUE(o.open);
        EXPECT_EQ(o.result, 0);
        ASSERT_EQ(o.warnings.size(), 1u);
        EXPECT_EQ(o.warnings[0], warning);
    }
};

// Simple strips take 1-9 cells each way, combined strips 2-9 (a combined
// strip with one column has no second gamma to show).
TEST_F(StripDialogValidation, CellCountsPerKind)
{
    struct Case {
        int kind;
        const char* columns;
        const char* rows;
        bool accepted;
    };
    // Each limit is probed from both sides: 9 passes and 10 is refused, 1 passes for kinds 200 and
    // 201 and is refused for 203-205. The combined kinds are tried with the 1 in the columns, in
    // the rows and in both, so that each count is shown to be checked.
    const Case cases[] = {
        {200, "1", "1", true},
        {201, "9", "1", true},
        {202, "10", "2", false},
        {200, "0", "2", false},
        {200, "2", "10", false},
        {203, "1", "2", false},
        {204, "2", "1", false},
        {205, "1", "1", false},
        {203, "2", "2", true},
        {205, "9", "9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.columns + " x " + c.rows);
        TestStripRecord r = recordOf(c.kind);
        const OkOutcome o = pressOk(r, [&](HWND dialog) {
            typeInto(dialog, kColumns, c.columns);
            typeInto(dialog, kRows, c.rows);
        });
        if (c.accepted) {
            expectAccepted(o);
            // The record is compared only after an accepted OK; nothing is claimed here about what
            // it holds after a refusal.
            EXPECT_EQ(r.columns, std::atoi(c.columns));
            EXPECT_EQ(r.rows, std::atoi(c.rows));
        } else {
            expectRefused(o, text(kCellsWarning));
        }
    }
}

TEST_F(StripDialogValidation, ResizeWithinFiveToHundred)
{
    struct Case {
        int kind;
        const char* resize;
        bool accepted;
    };
    const Case cases[] = {
        {200, "4", false},
        {200, "5", true},
        {203, "100", true},
        {202, "101", false},
        {200, "0", false},
        {206, "4", false},
        {206, "5", true},
        {206, "100", true},
        {206, "101", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " resize " + c.resize);
        TestStripRecord r = recordOf(c.kind);
        // Gives the halftone cases a dpi inside 25-5000, so that the resize alone decides whether
        // OK is taken.
        r.outputDpi = 300;
        const OkOutcome o
            = pressOk(r, [&](HWND dialog) { typeInto(dialog, c.kind == 206 ? kHtResize : kResize, c.resize); });
        if (c.accepted) {
            expectAccepted(o);
            EXPECT_EQ(r.resize, std::atoi(c.resize));
        } else {
            expectRefused(o, text(kResizeWarning));
        }
    }
}

// Brightness and contrast at most 100 where the kind varies them; gamma
// within the gamma table's span (0.1 to 10).
TEST_F(StripDialogValidation, RangesPerKind)
{
    struct Case {
        int kind;
        int field;
        const char* value;
        UINT warning; // 0: accepted
    };
    // Only one field is typed per case and the rest keep valid starting values, so the warning can
    // be traced to that field. Kind 203 pairs gamma with brightness, 204 gamma with contrast and
    // 205 brightness with contrast, which is why the same second field gives different warnings.
    // The last two cases sit exactly on the ends of the gamma table: 10^(-50/50) = 0.1 and
    // 10^(50/50) = 10.
    const Case cases[] = {
        {201, kFirstFrom, "101", kBrightnessWarning},
        {201, kFirstTo, "100", 0},
        {202, kFirstTo, "101", kContrastWarning},
        {202, kFirstFrom, "0", 0},
        {203, kSecondFrom, "101", kBrightnessWarning},
        {204, kSecondTo, "101", kContrastWarning},
        {205, kFirstFrom, "101", kBrightnessWarning},
        {205, kSecondTo, "101", kContrastWarning},
        {200, kFirstFrom, "10.5", kGammaWarning},
        {200, kFirstTo, "0.05", kGammaWarning},
        {203, kFirstFrom, "11", kGammaWarning},
        {204, kFirstTo, "0.01", kGammaWarning},
        {200, kFirstFrom, "0.1", 0},
        {200, kFirstTo, "10", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " field " + std::to_string(c.field) + " = " + c.value);
        TestStripRecord r = recordOf(c.kind);
        const OkOutcome o = pressOk(r, [&](HWND dialog) { typeInto(dialog, c.field, c.value); });
        if (c.warning == 0)
            expectAccepted(o);
        else
            expectRefused(o, text(c.warning));
    }
}

// A typed gamma is replaced by the nearest entry of the gamma table, and
// the field shows the entry with four decimals when the dialog opens again.
TEST_F(StripDialogValidation, GammaMovesOntoTheTable)
{
    // 10^(4/50) = 1.20226 lies 0.0277 from 1.23, 10^(5/50) = 1.25893 lies
    // 0.0289 from it; 10^(20/50) = 2.51189 is the entry nearest 2.5.
    ASSERT_EQ(nearestTableGamma(12300), 12023);
    // gammaFrom and gammaTo are the record's values, gamma x 10000; shownFrom and shownTo are the
    // same entries as field text with four decimals.
    struct Case {
        int kind;
        const char* from;
        const char* to;
        int gammaFrom, gammaTo;
        const char* shownFrom;
        const char* shownTo;
    };
    // The second case runs downwards, from 1.23 to 1, and is still accepted: the ends need no
    // order. In the third, 9.7 lies 0.15 from 10^(49/50) = 9.5499 but 0.3 from 10, so it moves
    // down although 10 is the end of the table.
    const Case cases[] = {
        {200, "1.23", "2.5", 12023, 25119, "1.2023", "2.5119"},
        {203, "1.23", "1", 12023, 10000, "1.2023", "1.0000"},
        {204, "0.1", "9.7", 1000, nearestTableGamma(97000), "0.1000", "9.5499"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.from + " - " + c.to);
        TestStripRecord r = recordOf(c.kind);
        const OkOutcome o = pressOk(r, [&](HWND dialog) {
            typeInto(dialog, kFirstFrom, c.from);
            typeInto(dialog, kFirstTo, c.to);
        });
        expectAccepted(o);
        EXPECT_EQ(r.gammaFrom, c.gammaFrom);
        EXPECT_EQ(r.gammaTo, c.gammaTo);
        // The stored value has to be a table entry itself, so looking up its nearest entry must
        // give it back unchanged.
        EXPECT_EQ(r.gammaFrom, nearestTableGamma(c.gammaFrom));
        std::string from, to;
        // A second dialog on the same record, cancelled by the responder. The texts it shows can
        // come only from what the first OK stored, not from what was typed.
        runDialog(templateOf(c.kind), stripProc, r, [&](HWND dialog) {
            from = fieldText(dialog, kFirstFrom);
            to = fieldText(dialog, kFirstTo);
        });
        EXPECT_EQ(from, c.shownFrom);
        EXPECT_EQ(to, c.shownTo);
    }
}

// Colour images (palette, 24-bit, RGB36, RGB48) need a channel; on other
// images the channel group is disabled and the mask does not matter.
TEST_F(StripDialogValidation, ChannelsOnlyForColourImages)
{
    struct Case {
        int type;
        bool colour;
    };
    const Case cases[] = {
        {IMC_GRAY, false},
        {IMC_GRAY12, false},
        {IMC_GRAY16, false},
        {IMC_FLOAT, false},
        {IMC_PALETTE, true},
        {IMC_RGB, true},
        {IMC_RGB36, true},
        {IMC_RGB48, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        TestStripRecord r = recordOf(200, c.type);
        // An empty mask shows the rule from both sides: a colour image must refuse it, any of the
        // grey or float types must let it pass.
        r.channels = 0;
        std::vector<bool> groupEnabled;
        // The enabled states are collected before pressOk presses OK, while the dialog is certain
        // to be open.
        const OkOutcome o = pressOk(r, [&](HWND dialog) {
            for (int id : {kChannelGroup, kRed, kGreen, kBlue})
                groupEnabled.push_back(enabled(dialog, id));
        });
        EXPECT_EQ(groupEnabled, std::vector<bool>(4, c.colour));
        if (c.colour)
            expectRefused(o, kChannelWarning);
        else
            expectAccepted(o);
    }
}

TEST_F(StripDialogValidation, ChannelBoxesSetTheMask)
{
    // Red is bit 1, green 2 and blue 4. From 7, clicking red leaves 6; clicking green and blue
    // leaves 0; clicking green again gives 2. The masks are read from the record while the dialog
    // is open, so the test also requires each click to reach the record at once and not only on
    // OK.
    TestStripRecord r = recordOf(205, IMC_RGB);
    r.channels = 7;
    std::vector<int> masks;
    std::vector<std::string> shown;
    const INT_PTR result = runDialog(templateOf(205), stripProc, r, [&](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, kRed), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kBlue), BST_CHECKED);
        clickButton(dialog, kRed);
        masks.push_back(r.channels);
        clickButton(dialog, kGreen);
        clickButton(dialog, kBlue);
        masks.push_back(r.channels);
        press(dialog, IDOK); // no channel: refused
        // Copied between the two OKs, so the one warning is tied to the refused press. The refusal
        // must also leave the dialog usable, since the same dialog is then corrected and accepted.
        shown = warnings();
        EXPECT_TRUE(stillOpen(dialog));
        clickButton(dialog, kGreen);
        masks.push_back(r.channels);
        press(dialog, IDOK);
    });
    EXPECT_EQ(masks, (std::vector<int> {6, 0, 2}));
    EXPECT_EQ(shown, std::vector<std::string> {kChannelWarning});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(r.channels, 2);
}

// A text that is no number of the field's kind is undone with a beep and
// typing goes on after the restored text: integers for counts, resize,
// brightness and contrast, decimals for gamma.
TEST_F(StripDialogValidation, FieldsUndoWhatIsNoNumber)
{
    struct Case {
        int kind;
        int field;
        const char* typed;
        const char* shown;
        unsigned beeps;
    };
    // typeInto selects the whole text first, so the first key replaces it. With "-5" over "75",
    // the minus alone is no number, "75" is restored with the caret at its end, and the 5 makes
    // "755". With "7a5" only the a is undone, leaving "75". Gamma "1.5" must pass without a beep,
    // so the half-typed "1." has to count as a number, while a second point does not.
    const Case cases[] = {
        {200, kColumns, "x", "2", 1},
        {200, kColumns, "3", "3", 0},
        {200, kResize, "7a5", "75", 1},
        {201, kFirstFrom, "1.5", "15", 1},
        {200, kFirstFrom, "1.5", "1.5", 0},
        {200, kFirstFrom, "1.5.", "1.5", 1},
        {202, kFirstTo, "-5", "755", 1},
        {204, kSecondFrom, "6%0", "60", 1},
        {206, kDpi, "6o0", "60", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " field " + std::to_string(c.field) + " typed " + c.typed);
        TestStripRecord r = recordOf(c.kind);
        std::string shown;
        runDialog(templateOf(c.kind), c.kind == 206 ? halftoneProc : stripProc, r, [&](HWND dialog) {
            // Drops beeps from earlier cases and from opening the dialog, so that only the typing
            // is counted.
            vtsys::harness::clearBeeps();
            typeInto(dialog, c.field, c.typed);
            shown = fieldText(dialog, c.field);
            EXPECT_EQ(vtsys::harness::beepCount(), c.beeps);
        });
        EXPECT_EQ(shown, c.shown);
    }
}

// One click of an arrow steps by one (gamma: one entry of the table); a
// step past a limit beeps and keeps the limit.
TEST_F(StripDialogValidation, SpinsStepWithinTheirLimits)
{
    // `start` puts the record in the state to step from; `beeps` is 1 where the step would cross a
    // limit and 0 where it moves.
    struct Case {
        int kind;
        int spinId;
        int field;
        std::function<void(TestStripRecord&)> start;
        bool up;
        const char* shown;
        unsigned beeps;
    };
    const auto columns = [](int v) { return [v](TestStripRecord& r) { r.columns = v; }; };
    const auto rows = [](int v) { return [v](TestStripRecord& r) { r.rows = v; }; };
    const auto resize = [](int v) { return [v](TestStripRecord& r) { r.resize = v; }; };
    // The row spin of kind 203 stops at 1, although OK asks for at least 2 in a combined strip:
    // the arrows keep to the general limits and the rule per kind is applied on OK. Gamma steps by
    // table index, so 10000 (index 50) goes to index 51, shown as 1.0471, and the ends are 1000
    // and 100000.
    const Case cases[] = {
        {200, kColumnsSpin, kColumns, columns(2), true, "3", 0},
        {200, kColumnsSpin, kColumns, columns(9), true, "9", 1},
        {203, kRowsSpin, kRows, rows(1), false, "1", 1},
        {200, kResizeSpin, kResize, resize(50), false, "49", 0},
        {200, kResizeSpin, kResize, resize(100), true, "100", 1},
        {200, kResizeSpin, kResize, resize(5), false, "5", 1},
        {201, kFirstFromSpin, kFirstFrom, [](TestStripRecord& r) { r.brightnessFrom = 100; }, true, "100", 1},
        {202, kFirstToSpin, kFirstTo, [](TestStripRecord& r) { r.contrastTo = 0; }, false, "0", 1},
        {202, kFirstToSpin, kFirstTo, [](TestStripRecord& r) { r.contrastTo = 75; }, true, "76", 0},
        // 10^(1/50) = 1.047129, 10^(-1/50) = 0.954993.
        {200, kFirstFromSpin, kFirstFrom, [](TestStripRecord& r) { r.gammaFrom = 10000; }, true, "1.0471", 0},
        {200, kFirstToSpin, kFirstTo, [](TestStripRecord& r) { r.gammaTo = 10000; }, false, "0.9550", 0},
        {204, kFirstToSpin, kFirstTo, [](TestStripRecord& r) { r.gammaTo = 100000; }, true, "10.0000", 1},
        {200, kFirstFromSpin, kFirstFrom, [](TestStripRecord& r) { r.gammaFrom = 1000; }, false, "0.1000", 1},
        {203, kSecondFromSpin, kSecondFrom, [](TestStripRecord& r) { r.brightnessFrom = 50; }, true, "51", 0},
        {204, kSecondFromSpin, kSecondFrom, [](TestStripRecord& r) { r.contrastFrom = 50; }, false, "49", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " spin " + std::to_string(c.spinId) + (c.up ? " up" : " down"));
        TestStripRecord r = recordOf(c.kind);
        // Has to come before runDialog, because the dialog fills its fields from the record when
        // it opens.
        c.start(r);
        std::string shown;
        unsigned beeps = 0;
        runDialog(templateOf(c.kind), stripProc, r, [&](HWND dialog) {
            vtsys::harness::clearBeeps();
            spin(dialog, c.spinId, c.up);
            // Read before the lambda ends, so that nothing the closing Cancel does can enter the
            // count.
            beeps = vtsys::harness::beepCount();
            shown = fieldText(dialog, c.field);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(beeps, c.beeps);
    }
}

// The dialogs find the command's record through the main window's extra
// window word at offset 4 when none is passed.
TEST_F(StripDialogValidation, RecordThroughTheMainWindowWord)
{
    TestStripRecord r = recordOf(201);
    // 7 and 12 differ from the starting values 2 and 50, so a dialog that failed to find this
    // record could not show them by chance.
    r.columns = 7;
    r.brightnessFrom = 12;
    std::string columns, from, title;
    // The final `true` makes runDialog pass 0 as the dialog parameter and put the record's address
    // in the main window's word for the length of the call; the previous word is put back
    // afterwards.
    const INT_PTR result = runDialog(
        templateOf(201), stripProc, r,
        [&](HWND dialog) {
            columns = fieldText(dialog, kColumns);
            from = fieldText(dialog, kFirstFrom);
            char caption[64] = {};
            GetWindowText(dialog, caption, sizeof caption);
            title = caption;
            press(dialog, IDOK);
        },
        true);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(columns, "7");
    EXPECT_EQ(from, "12");
    // The caption comes from the record's `title`, set by recordOf, and not from `caption`, which
    // runDialog sets to "Strip test".
    EXPECT_EQ(title, "strip");
}

// ---- The halftone dialog -------------------------------------------------------------------------

// "%3d lpi" of dpi x 256 / step: the angled types 0 and 2 step by
// (cell / 2) x 362 over cells 6, 8, 12, 16, the others by cell x 256 over
// cells 4, 6, 8, 11.
std::vector<std::string> rulings(int type, int dpi)
{
    // Works the expected list out independently of the dialog. For type 0 at 600 dpi and cell 6
    // the step is 3 x 362 = 1086 and 600 x 256 / 1086 = 141.4, giving "141 lpi"; cell 12 gives
    // 70.7, cut to " 70 lpi". The division truncates, so rounding here would break the comparison.
    // Tests call it for types 0-4 only.
    const bool angled = type == 0 || type == 2;
    const std::vector<int> cells = angled ? std::vector<int> {6, 8, 12, 16} : std::vector<int> {4, 6, 8, 11};
    std::vector<std::string> out;
    for (int cell : cells) {
        const long step = angled ? static_cast<long>(cell / 2) * 362 : static_cast<long>(cell) * 256;
        char text[32];
        std::snprintf(text, sizeof text, "%3d lpi", static_cast<int>(static_cast<long>(dpi) * 256 / step));
        out.push_back(text);
    }
    return out;
}

class StripHalftoneDialog : public StripDialogFixture { };

TEST_F(StripHalftoneDialog, ListsFollowTheOption)
{
    // Pins the helper to figures worked out by hand before the test relies on it for the other
    // types.
    ASSERT_EQ(rulings(0, 600), (std::vector<std::string> {"141 lpi", "106 lpi", " 70 lpi", " 53 lpi"}));
    // One screen index per type, in type order. The dialog reads this setting itself when it
    // opens; the record is not given any screens here.
    store("HalfOpt", " 0 2 1 3 0 1");
    TestStripRecord r = recordOf(206);
    r.outputDpi = 600;
    r.halftoneOption = 100;
    r.halftoneType = 0;
    const INT_PTR result = runDialog("TSHalftoneDlg", halftoneProc, r, [&](HWND dialog) {
        // One type with all its screens.
        const std::vector<std::string> types = listItems(dialog, kTypeList);
        // ASSERT inside the lambda returns from the lambda only. The responder then cancels the
        // open dialog, so a failure here still ends the modal loop. The sixth type is counted but
        // its name is not compared.
        ASSERT_EQ(types.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 5),
            (std::vector<std::string> {
                "Angle Dot Screen", "Flat Dot Screen", "Angle Line Screen", "Horz Line Screen", "Vert Line Screen"}));
        EXPECT_EQ(r.typeNames, types);
        EXPECT_EQ(r.halftoneScreens, (std::vector<int> {0, 2, 1, 3, 0, 1}));
        EXPECT_EQ(listItems(dialog, kScreenList), rulings(0, 600));
        EXPECT_EQ(selectedRows(dialog, kTypeList), std::vector<int> {0});
        // With one type chosen, all four of its screens go into the strip, so the list shows them
        // all selected and is disabled; the stored screen of the type plays no part in this mode.
        EXPECT_EQ(selectedRows(dialog, kScreenList), (std::vector<int> {0, 1, 2, 3}));
        EXPECT_TRUE(enabled(dialog, kTypeList));
        EXPECT_FALSE(enabled(dialog, kScreenList));
        EXPECT_FALSE(enabled(dialog, kTypeCombo));

        // pickRow only adds row 3 to the selection of a multiple-selection list. That row 3 is
        // alone afterwards shows that the dialog dropped row 0 when it was notified. The combo and
        // the screen list have to follow the new type as well.
        pickRow(dialog, kTypeList, 3);
        EXPECT_EQ(r.halftoneType, 3);
        EXPECT_EQ(selectedRows(dialog, kTypeList), std::vector<int> {3});
        EXPECT_EQ(SendDlgItemMessage(dialog, kTypeCombo, CB_GETCURSEL, 0, 0), 3);
        EXPECT_EQ(listItems(dialog, kScreenList), rulings(3, 600));

        // Every type with its chosen screen.
        clickButton(dialog, kAllTypes);
        EXPECT_EQ(r.halftoneOption, 101);
        EXPECT_EQ(selectedRows(dialog, kTypeList), (std::vector<int> {0, 1, 2, 3, 4, 5}));
        EXPECT_FALSE(enabled(dialog, kTypeList));
        EXPECT_TRUE(enabled(dialog, kScreenList));
        EXPECT_TRUE(enabled(dialog, kTypeCombo));
        // Type 3 is still current and its stored screen is 3, so switching modes narrows the
        // selection from all four rows to that one.
        EXPECT_EQ(selectedRows(dialog, kScreenList), std::vector<int> {3});

        pickCombo(dialog, kTypeCombo, 2);
        EXPECT_EQ(listItems(dialog, kScreenList), rulings(2, 600));
        EXPECT_EQ(selectedRows(dialog, kScreenList), std::vector<int> {1});
        // Sets the screen of the type shown in the combo, type 2, from 1 to 3. This is the only
        // difference between the stored indices and those expected after OK.
        pickRow(dialog, kScreenList, 3);
        EXPECT_EQ(selectedRows(dialog, kScreenList), std::vector<int> {3});
        EXPECT_EQ(r.halftoneType, 3); // the combo shows a type, it does not choose one
        press(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(r.halftoneScreens, (std::vector<int> {0, 2, 3, 3, 0, 1}));
    // One cell per type, named by its chosen screen.
    ASSERT_EQ(r.screenNames.size(), 6u);
    // Each name has to be the ruling at that type's own index: type 1 with index 2, for example,
    // is named by the third of its four rulings. The sixth type is outside the formula and need
    // only have some name.
    for (int t = 0; t < 5; ++t)
        EXPECT_EQ(r.screenNames[t], rulings(t, 600)[r.halftoneScreens[t]]) << "type " << t;
    EXPECT_FALSE(r.screenNames[5].empty());
    // Option 101, every type, is stored as 1 and option 100 as 0.
    EXPECT_EQ(setting("VaryTypeOrScreen"), "1");
    EXPECT_EQ(setting("Halftone"), "3");
    // " %d" per type; the settings file gives values back without the
    // leading blank.
    EXPECT_EQ(setting("HalfOpt"), "0 2 3 3 0 1");
}

TEST_F(StripHalftoneDialog, OneTypeNamesItsFourScreens)
{
    // Comma and tab separate the numbers as well as blanks do, and the list is short: the three
    // missing types get screen 0. OK then writes all six back, separated by blanks.
    store("HalfOpt", "1,2\t3");
    TestStripRecord r = recordOf(206);
    r.outputDpi = 300;
    r.halftoneType = 4;
    const INT_PTR result = runDialog("TSHalftoneDlg", halftoneProc, r, [&](HWND dialog) {
        // A changed dpi renames the screens.
        typeInto(dialog, kDpi, "1200");
        // Type 4 at 1200 dpi steps by 1024, 1536, 2048 and 2816, which makes 300, 200, 150 and 109
        // lpi. The list has to be renewed by the typing itself, before OK.
        EXPECT_EQ(listItems(dialog, kScreenList), rulings(4, 1200));
        press(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(r.outputDpi, 1200);
    EXPECT_EQ(r.halftoneScreens, (std::vector<int> {1, 2, 3, 0, 0, 0}));
    // One type gives four cells, one per screen, so there are four names here against six when
    // every type is shown.
    EXPECT_EQ(r.screenNames, rulings(4, 1200));
    EXPECT_EQ(setting("VaryTypeOrScreen"), "0");
    EXPECT_EQ(setting("Halftone"), "4");
    EXPECT_EQ(setting("HalfOpt"), "1 2 3 0 0 0");
}

// Colour halftones are offered for colour images only.
TEST_F(StripHalftoneDialog, ColourOnlyForColourImages)
{
    struct Case {
        int type;
        bool offered;
    };
    const Case cases[]
        = {{IMC_GRAY, false}, {IMC_GRAY16, false}, {IMC_PALETTE, true}, {IMC_RGB, true}, {IMC_RGB48, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        TestStripRecord r = recordOf(206, c.type);
        r.outputDpi = 300;
        // The colour choice is held as the id of its button, 115 for colour and 116 for bilevel.
        // Every case starts with colour, which a grey image cannot keep.
        r.halftoneColour = 115;
        bool colourChecked = false, colourEnabled = false, bilevelEnabled = false;
        int afterClick = 0;
        runDialog("TSHalftoneDlg", halftoneProc, r, [&](HWND dialog) {
            colourChecked = IsDlgButtonChecked(dialog, kColour) == BST_CHECKED;
            colourEnabled = enabled(dialog, kColour);
            bilevelEnabled = enabled(dialog, kBilevel);
            // On grey images both buttons are disabled and nothing is clicked, so the 116 expected
            // below must have been set when the dialog opened; on colour images it comes from this
            // click.
            if (c.offered)
                clickButton(dialog, kBilevel);
            afterClick = r.halftoneColour;
        });
        EXPECT_EQ(colourChecked, c.offered);
        EXPECT_EQ(colourEnabled, c.offered);
        EXPECT_EQ(bilevelEnabled, c.offered);
        EXPECT_EQ(afterClick, 116);
    }
}

// The output dpi lies within 25-5000, as warning 1044 tells the user; the
// spin holds the same bounds.
TEST_F(StripHalftoneDialog, DpiWithinTheBoundTheWarningNames)
{
    struct TypedCase {
        const char* dpi;
        bool accepted;
    };
    for (const TypedCase& c : {TypedCase {"24", false}, TypedCase {"25", true}, TypedCase {"5000", true},
             TypedCase {"5001", false}, TypedCase {"9999", false}}) {
        SCOPED_TRACE(std::string("dpi ") + c.dpi);
        TestStripRecord r = recordOf(206);
        bool open = false;
        // Both the refused and the accepted cases compare the whole list of warnings, so it has to
        // start empty each time round.
        vtsys::harness::clearShownMessageBoxes();
        const INT_PTR result = runDialog("TSHalftoneDlg", halftoneProc, r, [&](HWND dialog) {
            typeInto(dialog, kDpi, c.dpi);
            press(dialog, IDOK);
            open = stillOpen(dialog);
        });
        // 0 is the result of the responder's Cancel after a refusal, as in expectRefused.
        EXPECT_EQ(result, c.accepted ? 1 : 0);
        EXPECT_EQ(open, !c.accepted);
        EXPECT_EQ(warnings(), c.accepted ? std::vector<std::string> {} : std::vector<std::string> {kDpiWarning});
    }

    struct SpinCase {
        int start;
        int spinId;
        bool up;
        const char* shown;
        unsigned beeps;
    };
    // 4999 stepping up to 5000 without a beep shows that the limit itself can be reached; only the
    // step beyond it beeps and leaves the value alone.
    for (const SpinCase& c : {SpinCase {5000, kDpiSpin, true, "5000", 1}, SpinCase {4999, kDpiSpin, true, "5000", 0},
             SpinCase {25, kDpiSpin, false, "25", 1}, SpinCase {300, kDpiSpin, false, "299", 0},
             SpinCase {100, kHtResizeSpin, true, "100", 1}, SpinCase {5, kHtResizeSpin, false, "5", 1}}) {
        SCOPED_TRACE("spin " + std::to_string(c.spinId) + " from " + std::to_string(c.start));
        TestStripRecord r = recordOf(206);
        // The field that is not being stepped gets a value well inside its range, so the outcome
        // depends on `start` alone.
        r.outputDpi = c.spinId == kDpiSpin ? c.start : 300;
        r.resize = c.spinId == kHtResizeSpin ? c.start : 50;
        std::string shown;
        unsigned beeps = 0;
        std::vector<std::string> screens;
        runDialog("TSHalftoneDlg", halftoneProc, r, [&](HWND dialog) {
            vtsys::harness::clearBeeps();
            spin(dialog, c.spinId, c.up);
            beeps = vtsys::harness::beepCount();
            shown = fieldText(dialog, c.spinId == kDpiSpin ? kDpi : kHtResize);
            screens = listItems(dialog, kScreenList);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(beeps, c.beeps);
        // The screen list has to match the dpi the field now shows, whether the step was taken or
        // stopped at the limit. At 299 dpi the first ruling is 299 x 256 / 1086 = 70.5, cut to "
        // 70 lpi".
        if (c.spinId == kDpiSpin) {
            EXPECT_EQ(screens, rulings(0, std::atoi(c.shown)));
        }
    }
}

} // namespace
} // namespace stripdlgtest
