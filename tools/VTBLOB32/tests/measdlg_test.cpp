// The measurement dialog (1040) and the label measurement choice (113) in
// the program: enabling measurements, editing filter ranges in the list and
// the two fields, what each change records, calibrated units, and the
// labels that follow a measurement switched off.
#include "measdlg_fixture.h"

#include <algorithm>

namespace {

using namespace measfx;

// None of the expectations below depend on values measured from these squares. They check ranges,
// enabled flags, control states and recorded statements, so the squares only have to give the tool
// objects to work on.
const std::vector<MeasSquare> kMeasSquares = {{5, 5, 10}, {25, 5, 6}, {5, 30, 8}, {30, 30, 4}};

// Each test starts with exactly three measurements enabled: area, perimeter and box width. The
// list counts of 3, and of 4 after one more is enabled, rest on this set, so adding a measurement
// here means changing those counts.
class MeasurementDialog : public MeasDialogFixture {
protected:
    void SetUp() override
    {
        MeasDialogFixture::SetUp();
        // A fatal failure inside openSquares returns only from that helper. The wrapper makes
        // SetUp stop as well, and the test body is then skipped instead of running on a
        // half-prepared record.
        ASSERT_NO_FATAL_FAILURE(openSquares(60, 50, kMeasSquares, {kMeasArea, kMeasPerimeter, kMeasBoxX}));
    }
};

TEST_F(MeasurementDialog, TheFilterListShowsTheEnabledMeasurementsInDisplayOrderWithTheirIds)
{
    std::vector<int> ids;
    std::vector<std::string> names;
    // The rows are copied into locals while the dialog is open, because its controls cannot be
    // read once it has closed.
    runMeasDialog([&](HWND dialog) {
        const int n = measItemCount(dialog, kMeasFilterList);
        for (int row = 0; row < n; ++row) {
            // The item data of a row is its measurement id, which lets a row be identified without
            // relying on its text or position.
            ids.push_back(static_cast<int>(SendDlgItemMessage(dialog, kMeasFilterList, LB_GETITEMDATA, row, 0)));
            names.push_back(measItemText(dialog, kMeasFilterList, row));
        }
        EXPECT_EQ(measItemCount(dialog, kMeasEnableList), 56);
        // The enabled rows of the measurement list are selected.
        EXPECT_EQ(SendDlgItemMessage(dialog, kMeasEnableList, LB_GETSELCOUNT, 0, 0), 3);
        // No row is current: the fields wait for one.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kMeasLowEdit)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kMeasSetRange)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kMeasMeasureNow)));
    });
    // The loop below indexes ids and names by the size of expected, so a wrong count has to end
    // the test here.
    ASSERT_EQ(ids.size(), 3u);
    // Display order is by name: 周囲長 (perimeter), 四角形の幅 (box width), 面積 (area) sort by their bytes.
    std::vector<std::pair<std::string, int>> expected
        = {{"面積", kMeasArea}, {"周囲長", kMeasPerimeter}, {"四角形の幅", kMeasBoxX}};
    // Pairs compare by name first, and std::string compares bytes as unsigned values. In UTF-8 the
    // names begin E5 91, E5 9B and E9, which gives perimeter, box width, area whatever their ids
    // are.
    std::sort(expected.begin(), expected.end());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ids[i], expected[i].second) << i;
        // rfind with position 0 can match only at the start, so this is a prefix test. The rest of
        // the row holds padding and the two range ends.
        EXPECT_EQ(names[i].rfind(expected[i].first, 0), 0u) << names[i];
    }
}

// The list shows each end in 10 characters with 7 significant digits, the
// exponent form where the digits need it: large values keep their
// magnitude and tiny ones are not shown as 0.
TEST_F(MeasurementDialog, TheFilterListKeepsSevenSignificantDigitsOfLargeAndTinyEnds)
{
    record->filterRange[kMeasArea][0] = 0.0000004f;
    // A float of this size holds whole numbers only, so the stored value is 12345679, which rounds
    // to 1.234568e+07 at seven digits.
    record->filterRange[kMeasArea][1] = 12345678.9f;
    record->filterRange[kMeasBoxX][0] = 2.5f;
    record->filterRange[kMeasBoxX][1] = 1000.0f;
    std::string area, box;
    runMeasDialog([&](HWND dialog) {
        area = measItemText(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasArea));
        box = measItemText(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasBoxX));
    });
    // Ten characters is a minimum width. 4e-07 gets five leading spaces, while 1.234568e+07 needs
    // twelve characters and is shown whole instead of being cut.
    EXPECT_EQ(area, "面積  \t     4e-07\t1.234568e+07");
    EXPECT_EQ(box, "四角形の幅\t       2.5\t      1000");
}

TEST_F(MeasurementDialog, SelectingARowWithoutEditingRecordsNothing)
{
    // Picking a row loads its range into the fields. Moving through three rows shows that this
    // loading is not taken for an edit when the next row is picked.
    runMeasDialog([&](HWND dialog) {
        measPickRow(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasArea));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kMeasLowEdit)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kMeasSetRange)));
        EXPECT_DOUBLE_EQ(measField(dialog, kMeasLowEdit), 0.0);
        EXPECT_DOUBLE_EQ(measField(dialog, kMeasHighEdit), 1e9);
        measPickRow(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasPerimeter));
        measPickRow(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasBoxX));
    });
    EXPECT_EQ(measCountOf(recorded(), "VtBlbSetFilterRange"), 0) << recorded();
    EXPECT_EQ(record->filterRange[kMeasArea][0], 0.0f);
    EXPECT_EQ(record->filterRange[kMeasArea][1], 1e9f);
}

// An edit left in the fields is committed when another row is picked: the
// range is stored and recorded once, whether the value was confirmed with
// Enter first or not.
TEST_F(MeasurementDialog, PickingAnotherRowCommitsTheEditedRowFirstAndRecordsItOnce)
{
    struct Case {
        bool confirm;
    };
    for (const Case c : {Case {false}, Case {true}}) {
        // The record outlives each dialog, so the second pass needs the range put back. Otherwise
        // it would start at 40 and typing 40 would change nothing.
        record->filterRange[kMeasArea][0] = 0.0f;
        record->filterRange[kMeasArea][1] = 1e9f;
        // Without emptying the buffer, the statement of the first pass would be counted again in
        // the second.
        ResetStatementBuffer();
        std::string areaRow;
        runMeasDialog([&](HWND dialog) {
            measPickRow(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasArea));
            if (c.confirm) {
                measType(dialog, kMeasLowEdit, "40");
            } else {
                double v = 40;
                // The value is placed in the field with no confirmation, so picking the perimeter
                // row is the step that has to commit it. The message takes a pointer to a double.
                SendDlgItemMessage(dialog, kMeasLowEdit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v));
            }
            measPickRow(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasPerimeter));
            // This is read after the other row was picked, so it shows that the commit also
            // rewrote the text of the row left behind.
            areaRow = measItemText(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasArea));
            // The row picked stays the selected one.
            EXPECT_EQ(SendDlgItemMessage(dialog, kMeasFilterList, LB_GETCURSEL, 0, 0),
                measRowOf(dialog, kMeasFilterList, kMeasPerimeter));
        });
        EXPECT_EQ(record->filterRange[kMeasArea][0], 40.0f) << c.confirm;
        EXPECT_EQ(record->filterRange[kMeasArea][1], 1e9f) << c.confirm;
        EXPECT_EQ(areaRow, "面積  \t        40\t     1e+09") << c.confirm;
        // This count takes in any arguments and the next one only the exact statement. Both being
        // 1 rules out a second statement with other values.
        EXPECT_EQ(measCountOf(recorded(), "VtBlbSetFilterRange("), 1) << recorded();
        EXPECT_EQ(measCountOf(recorded(), "VtBlbSetFilterRange(BLBM_AREA, 40, 1000000000)"), 1) << recorded();
    }
}

// The list and the fields speak micrometres; the store and the statement
// keep pixels (an area scales by the square of the pixel size).
TEST_F(MeasurementDialog, ACalibratedImageShowsCalibratedValuesAndRecordsPixelValues)
{
    // With a pixel size of 0.5, lengths scale by 0.5 and areas by 0.25. The area range 10 to 1000
    // is shown as 2.5 to 250, and the box width 4 to 20 as 2 to 10.
    ASSERT_NO_FATAL_FAILURE(calibrate(0.5));
    record->filterRange[kMeasArea][0] = 10.0f;
    record->filterRange[kMeasArea][1] = 1000.0f;
    record->filterRange[kMeasBoxX][0] = 4.0f;
    record->filterRange[kMeasBoxX][1] = 20.0f;
    std::string areaBefore, boxRow;
    double shownLow = 0, shownHigh = 0;
    runMeasDialog([&](HWND dialog) {
        areaBefore = measItemText(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasArea));
        boxRow = measItemText(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasBoxX));
        measPickRow(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasArea));
        shownLow = measField(dialog, kMeasLowEdit);
        shownHigh = measField(dialog, kMeasHighEdit);
        measType(dialog, kMeasLowEdit, "5");
    });
    EXPECT_EQ(areaBefore, "面積  \t       2.5\t       250");
    EXPECT_EQ(boxRow, "四角形の幅\t         2\t        10");
    EXPECT_DOUBLE_EQ(shownLow, 2.5);
    EXPECT_DOUBLE_EQ(shownHigh, 250.0);
    // The 5 typed is divided by 0.25 to give 20 pixels. The untouched high end must return from
    // 250 to exactly 1000, or an edit of one end would shift the other.
    EXPECT_EQ(record->filterRange[kMeasArea][0], 20.0f);
    EXPECT_EQ(record->filterRange[kMeasArea][1], 1000.0f);
    EXPECT_EQ(measCountOf(recorded(), "VtBlbSetFilterRange(BLBM_AREA, 20, 1000)"), 1) << recorded();
}

TEST_F(MeasurementDialog, TheFieldsLimitEachOther)
{
    runMeasDialog([&](HWND dialog) {
        // The range is changed with the dialog already open, so the limits below come out right
        // only if picking the row reads the record at that moment.
        record->filterRange[kMeasArea][0] = 10.0f;
        record->filterRange[kMeasArea][1] = 50.0f;
        measPickRow(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasArea));
        double limit = 0;
        // The lower end is the minimum of the high field and the upper end the maximum of the low
        // field, so neither field can pass the other.
        SendDlgItemMessage(dialog, kMeasHighEdit, KSM_GETMIN, 0, reinterpret_cast<LPARAM>(&limit));
        EXPECT_DOUBLE_EQ(limit, 10.0);
        SendDlgItemMessage(dialog, kMeasLowEdit, KSM_GETMAX, 0, reinterpret_cast<LPARAM>(&limit));
        EXPECT_DOUBLE_EQ(limit, 50.0);
        measType(dialog, kMeasHighEdit, "30");
        // No row is picked again here: confirming 30 in the high field must by itself lower the
        // maximum of the low field from 50 to 30.
        SendDlgItemMessage(dialog, kMeasLowEdit, KSM_GETMAX, 0, reinterpret_cast<LPARAM>(&limit));
        EXPECT_DOUBLE_EQ(limit, 30.0);
    });
    EXPECT_EQ(record->filterRange[kMeasArea][1], 30.0f);
}

TEST_F(MeasurementDialog, ClickingAMeasurementEnablesOrDisablesItAndRecordsIt)
{
    runMeasDialog([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, kMeasEnableList);
        const int n = measItemCount(dialog, kMeasEnableList);
        int row = -1;
        for (int r = 0; r < n; ++r)
            if (measItemText(dialog, kMeasEnableList, r) == "穴数") // holes
                row = r;
        // The row stays -1 if the name is not found. A failed assertion returns only from this
        // lambda, not from the test.
        ASSERT_GE(row, 0);
        // The measurement starts disabled, so it is switched on first and then off, leaving the
        // three that were enabled at the start.
        for (BOOL on : {TRUE, FALSE}) {
            // LB_SETSEL does not make the list box send LBN_SELCHANGE, so the notification a click
            // would cause is sent by hand below.
            SendMessage(list, LB_SETSEL, on, row);
            // The notification carries the control and the code but no row. The caret is put on
            // the row, as a real click would do.
            SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(row), 0);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kMeasEnableList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            EXPECT_EQ(record->measEnabled[OPXBLB_M_NUMHOLES], on ? 1 : 0);
            EXPECT_EQ(measRowOf(dialog, kMeasFilterList, OPXBLB_M_NUMHOLES) >= 0, on == TRUE);
            EXPECT_EQ(measItemCount(dialog, kMeasFilterList), on ? 4 : 3);
        }
    });
    const std::string text = recorded();
    const size_t on = text.find("VtBlbEnableMeas(BLBM_NUMHOLES, 1)");
    const size_t off = text.find("VtBlbEnableMeas(BLBM_NUMHOLES, 0)");
    // Both positions are checked before they are compared, since a missing second statement would
    // give npos and still pass the order test.
    ASSERT_NE(on, std::string::npos) << text;
    ASSERT_NE(off, std::string::npos) << text;
    EXPECT_LT(on, off);
}

TEST_F(MeasurementDialog, SelectAllAndDeselectAllSwitchEveryMeasurementAndRecordAll)
{
    runMeasDialog([&](HWND dialog) {
        measPress(dialog, kMeasSelectAll);
        EXPECT_EQ(measItemCount(dialog, kMeasFilterList), 56);
        EXPECT_EQ(SendDlgItemMessage(dialog, kMeasEnableList, LB_GETSELCOUNT, 0, 0), 56);
        for (int id = 0; id < blob::kMeas; ++id)
            EXPECT_EQ(record->measEnabled[id], 1) << id;
        measPress(dialog, kMeasDeselectAll);
        EXPECT_EQ(measItemCount(dialog, kMeasFilterList), 0);
        EXPECT_EQ(SendDlgItemMessage(dialog, kMeasEnableList, LB_GETSELCOUNT, 0, 0), 0);
    });
    for (int id = 0; id < blob::kMeas; ++id)
        EXPECT_EQ(record->measEnabled[id], 0) << id;
    const std::string text = recorded();
    EXPECT_LT(text.find("VtBlbEnableMeas(BLBM_ALL, 1)"), text.find("VtBlbEnableMeas(BLBM_ALL, 0)")) << text;
    // Each button records one statement for all measurements, so two presses give two statements
    // and not one for each of the 56.
    EXPECT_EQ(measCountOf(text, "VtBlbEnableMeas("), 2) << text;
}

TEST_F(MeasurementDialog, ResetRangesRestoresTheDefaultsAndRecordsNothing)
{
    record->filterRange[kMeasArea][0] = 77.0f;
    record->filterRange[OPXBLB_M_SRANGE][0] = 5.0f;
    // The library's own defaults, read as the tool reads them.
    float defaults[2] = {};
    // A newly created set has had no range changed, so it supplies the defaults to compare with.
    // It belongs to the test and is freed once they are read.
    const LONG probe = OpxBlbCreateSet();
    OpxBlbParam(probe, 9, kMeasBoxX, 0, defaults);
    OpxBlbFreeSet(probe);
    runMeasDialog([&](HWND dialog) {
        // A row is made current first, so that the reset has loaded fields and a selection to
        // clear.
        measPickRow(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, kMeasArea));
        measPress(dialog, kMeasResetRanges);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kMeasLowEdit)));
        EXPECT_EQ(SendDlgItemMessage(dialog, kMeasFilterList, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_DOUBLE_EQ(measField(dialog, kMeasLowEdit), 0.0);
        EXPECT_DOUBLE_EQ(measField(dialog, kMeasHighEdit), 0.0);
    });
    // The default low end of area is 10, not the 0 that the fixture starts with, so this tells a
    // reset from a range merely left alone.
    EXPECT_EQ(record->filterRange[kMeasArea][0], 10.0f);
    EXPECT_EQ(record->filterRange[OPXBLB_M_SRANGE][0], 1.0f);
    EXPECT_EQ(record->filterRange[OPXBLB_M_SRANGE][1], 16.0f);
    EXPECT_EQ(record->filterRange[kMeasBoxX][0], defaults[0]);
    EXPECT_EQ(record->filterRange[kMeasBoxX][1], defaults[1]);
    EXPECT_EQ(measCountOf(recorded(), "VtBlb"), 0) << recorded();
}

TEST_F(MeasurementDialog, MeasureNowAndFilterNowRecordTheirCommandAndClose)
{
    struct Case {
        int button;
        const char* statement;
    };
    for (const Case c : {Case {kMeasMeasureNow, "VtBlbMeasure()"}, Case {kMeasFilterNow, "VtBlbFilter()"}}) {
        // Each button gets its own dialog and an empty buffer, so the second count cannot include
        // the statement of the first.
        ResetStatementBuffer();
        runMeasDialog([&](HWND dialog) { measPress(dialog, c.button); });
        EXPECT_EQ(measCountOf(recorded(), c.statement), 1) << recorded();
    }
}

// Labels that show a measurement switched off show object numbers once the
// dialog closes.
TEST_F(MeasurementDialog, SwitchingOffTheLabelledMeasurementTurnsLabelsToNumbers)
{
    // Mode 3 labels objects with the measurement in labelMeasurement, and mode 1, expected at the
    // end, with their numbers.
    record->labelMode = 3;
    record->labelMeasurement = kMeasPerimeter;
    runMeasDialog([&](HWND dialog) {
        // Despite its name, this holds the number of rows and is the bound of the loop.
        const int row = static_cast<int>(SendDlgItemMessage(dialog, kMeasEnableList, LB_GETCOUNT, 0, 0));
        HWND list = GetDlgItem(dialog, kMeasEnableList);
        for (int r = 0; r < row; ++r)
            if (measItemText(dialog, kMeasEnableList, r) == "周囲長") {
                SendMessage(list, LB_SETSEL, FALSE, r);
                SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(r), 0);
                SendMessage(
                    dialog, WM_COMMAND, MAKEWPARAM(kMeasEnableList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            }
        EXPECT_EQ(record->labelMode, 3); // until the dialog closes
    });
    EXPECT_EQ(record->measEnabled[kMeasPerimeter], 0);
    EXPECT_EQ(record->labelMode, 1);
}

TEST_F(MeasurementDialog, KeepingTheLabelledMeasurementKeepsTheLabels)
{
    record->labelMode = 3;
    record->labelMeasurement = kMeasPerimeter;
    // With no callback nothing is changed in the dialog, which shows that closing it does not by
    // itself reset the label mode.
    runMeasDialog(nullptr);
    EXPECT_EQ(record->labelMode, 3);
    EXPECT_EQ(record->labelMeasurement, kMeasPerimeter);
}

TEST_F(MeasurementDialog, WithoutObjectsMeasuringAndFilteringAreOff)
{
    // The record is released before the dialog opens, and nothing below reads it again.
    releaseRecord();
    runMeasDialog([&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kMeasMeasureNow)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kMeasFilterNow)));
    });
}

// The label choice lists the enabled measurements; Cancel chooses nothing.
TEST_F(MeasurementDialog, TheLabelChoiceAnswersTheChosenIdAndCancelKeepsTheMeasurement)
{
    record->labelMeasurement = kMeasArea;
    std::vector<int> listed;
    const INT_PTR chosen = runLabelDialog([&](HWND dialog) {
        for (int row = 0; row < measItemCount(dialog, kMeasLabelList); ++row)
            listed.push_back(static_cast<int>(SendDlgItemMessage(dialog, kMeasLabelList, LB_GETITEMDATA, row, 0)));
        // The row picked differs from the stored area, so the answer cannot simply be the current
        // measurement handed back.
        measPickRow(dialog, kMeasLabelList, measRowOf(dialog, kMeasLabelList, kMeasBoxX));
        measPress(dialog, IDOK);
    });
    EXPECT_EQ(chosen, kMeasBoxX);
    // The list is in name order, so the ids are sorted before the comparison. The expected ids
    // must therefore be written in ascending order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<int> {kMeasArea, kMeasPerimeter, kMeasBoxX}));

    const INT_PTR cancelled = runLabelDialog([&](HWND dialog) {
        measPickRow(dialog, kMeasLabelList, measRowOf(dialog, kMeasLabelList, kMeasPerimeter));
        measPress(dialog, IDCANCEL);
    });
    // Ids start at 0, so a cancelled choice needs a negative answer to be told from a real one.
    EXPECT_EQ(cancelled, -1);
    // This holds after the earlier OK as well: the dialog only returns the chosen id, and storing
    // it is left to the caller.
    EXPECT_EQ(record->labelMeasurement, kMeasArea);
}

} // namespace
