// The measurement table's rules without a window: the columns of each
// pass/fail type, the cells of an entry, the pass/fail test, what an edit
// changes, the defaults of a new entry, the stored widths and the recorded
// statements.  Numbers are written as the utility's ftoa writes them with a
// field of 9 (a budget of 7 digits, no leading zero before the separator).
#include "meastable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vtmsur;

// A horizontal line of 100 px (uncalibrated: its length is 100).
struct MeasurementTableLine : ::testing::Test {
    // Members are initialised in the order they are declared, so doc has to stand before line,
    // whose initialiser already calls doc.Add.
    MeasurementDocument doc;
    // Length 110 - 10 = 100, as both ends share y = 20. The pointer may be null, which is why
    // every test on this fixture asserts it before reading through it.
    MeasurementFeature* line = doc.Add(kKindLine, {{10, 20}, {110, 20}});
};

TEST(MeasurementTable, EachPassFailTypeShowsItsColumnsAndHeaders)
{
    struct Case {
        int type;
        int count;
        // 0 means the type has no pass/fail column; otherwise it is the last column, count - 1: 8
        // columns give 7, 7 columns give 6.
        int passFail;
        std::vector<std::string> headers; // columns 0 ... count - 1
    };
    const Case cases[] = {
        {MPF_NONE, 4, 0, {"", " 図形", " 測定項目", " 実測値"}},
        {MPF_TOLERANCES, 8, 7,
            {"", " 図形", " 測定項目", " 実測値", " 公称値", " 最小公差", " 最大公差", " 合格/不合格"}},
        {MPF_MINMAX, 7, 6, {"", " 図形", " 測定項目", " 実測値", " 最小値", " 最大値", " 合格/不合格"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(TableColumnCount(c.type), c.count);
        EXPECT_EQ(PassFailColumn(c.type), c.passFail);
        for (int column = 0; column < c.count; ++column)
            EXPECT_EQ(HeaderText(c.type, column), c.headers[static_cast<size_t>(column)]) << column;
        // The index count is one past the last column. It has to give an empty text, not a header
        // that belongs to another type.
        EXPECT_EQ(HeaderText(c.type, c.count), "");
    }
}

TEST_F(MeasurementTableLine, TheCellsOfAnEntryInEveryType)
{
    ASSERT_NE(line, nullptr);
    MeasurementEntry e;
    e.nominal = 100;
    e.lower = 1;
    e.upper = 2.5;
    // Sets e.pass as well as returning it. The length 100 lies between 100 - 1 = 99 and 100 + 2.5
    // = 102.5, so the pass/fail cells below read as passed.
    e.TestValue(line->values[MDATA_LEN]);
    struct Case {
        int type;
        std::vector<std::string> cells;
    };
    // One entry, two ways to show its limits. The tolerance type writes offsets from the nominal
    // value, with the lower one negated (1 becomes -1); the min/max type writes the limits
    // themselves, 99 and 102.5. The row number, here 3, is written without the blank that leads a
    // number cell.
    const Case cases[] = {
        {MPF_NONE, {"3", line->name, "長さ", line->ValueText(MDATA_LEN)}},
        {MPF_TOLERANCES, {"3", line->name, "長さ", line->ValueText(MDATA_LEN), " 100", " -1", " 2.5", "合格"}},
        {MPF_MINMAX, {"3", line->name, "長さ", line->ValueText(MDATA_LEN), " 99", " 102.5", "合格"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        for (size_t column = 0; column < c.cells.size(); ++column) {
            EXPECT_EQ(EntryCellText(*line, MDATA_LEN, e, c.type, 3, static_cast<int>(column)), c.cells[column])
                << column;
        }
        EXPECT_EQ(EntryCellText(*line, MDATA_LEN, e, c.type, 3, static_cast<int>(c.cells.size())), "");
    }
    // The cells above were compared with ValueText itself, so its real text is pinned here once.
    EXPECT_EQ(line->ValueText(MDATA_LEN), " 100");
}

TEST(MeasurementTable, NumbersAreWrittenInNineCharactersAfterABlank)
{
    struct Case {
        double value;
        bool comma;
        const char* text;
    };
    // Seven digits are kept, so 123456.789 is rounded to 123456.8. The zero before the separator
    // is dropped, also behind a minus sign, but a plain 0 keeps its digit. The flag changes only
    // the separator.
    const Case cases[] = {
        {10, false, " 10"},
        {9.5, false, " 9.5"},
        {0.001, false, " .001"},
        {-0.5, false, " -.5"},
        {123456.789, false, " 123456.8"},
        {2.25, true, " 2,25"},
        {0, false, " 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberCell(c.value, c.comma), c.text) << c.value;
}

TEST(MeasurementTable, PassFailCellTextAndColour)
{
    EXPECT_STREQ(PassFailText(true), "合格");
    EXPECT_STREQ(PassFailText(false), "不合格");
    EXPECT_EQ(PassFailColour(true), 0x00FF00u);
    EXPECT_EQ(PassFailColour(false), 0x0000FFu);
}

TEST(MeasurementTable, AnEntryPassesFromNominalLessLowerToNominalPlusUpper)
{
    // nominal 10, 0.5 below and 1 above: 9.5 <= value <= 11 passes.
    const struct {
        // Both limits belong to the passing range, so 9.5 and 11 pass while 9.49 and 11.01 fail.
        // -10 has the magnitude of the nominal value and must still fail: the sign counts.
        double value;
        bool pass;
    } cases[] = {{9.49, false}, {9.5, true}, {10, true}, {11, true}, {11.01, false}, {-10, false}};
    for (const auto& c : cases) {
        MeasurementEntry e;
        e.nominal = 10;
        e.lower = 0.5;
        e.upper = 1;
        // Has to run before e.pass is read, because this call sets it. The returned result and the
        // stored one must agree.
        EXPECT_EQ(e.TestValue(c.value), c.pass) << c.value;
        EXPECT_EQ(e.pass, c.pass) << c.value;
    }
}

TEST(MeasurementTable, OnlyNameCodeAndNumberCellsMayBeEdited)
{
    struct Case {
        int type, row, column;
        bool editable;
    };
    // Row 0 and column 0 are closed, and so is the pass/fail column, whose place depends on the
    // type: column 6 holds the upper tolerance in one type and the result in the other. Columns
    // past the last one shown are closed too.
    const Case cases[] = {
        {MPF_TOLERANCES, 0, 1, false}, // the header
        {MPF_TOLERANCES, 1, 0, false}, // the row number
        {MPF_TOLERANCES, 1, 1, true},
        {MPF_TOLERANCES, 1, 2, true},
        {MPF_TOLERANCES, 1, 3, true},
        {MPF_TOLERANCES, 1, 6, true},
        {MPF_TOLERANCES, 1, 7, false}, // pass/fail
        {MPF_MINMAX, 2, 5, true},
        {MPF_MINMAX, 2, 6, false},
        {MPF_MINMAX, 2, 7, false},
        {MPF_NONE, 1, 3, true},
        {MPF_NONE, 1, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellEditable(c.type, c.row, c.column), c.editable) << c.type << " " << c.row << " " << c.column;
}

TEST_F(MeasurementTableLine, TypingTheMinimumInMinMaxModeShowsItAndPassesFromIt)
{
    ASSERT_NE(line, nullptr);
    MeasurementEntry e;
    e.nominal = 10;
    e.lower = 2;
    e.upper = 2;
    double typed = 0;
    ASSERT_TRUE(TypedNumber("9.5", typed));
    // The typed minimum is stored as a distance from the nominal value: lower = 10 - 9.5 = 0.5.
    // The last argument is the measured value, tested again at once: 9.5 is on the limit and
    // passes. The maximum stays 10 + 2 = 12.
    ASSERT_TRUE(ApplyNumberEdit(e, MPF_MINMAX, 4, typed, 9.5));
    EXPECT_EQ(EntryCellText(*line, MDATA_LEN, e, MPF_MINMAX, 1, 4), " 9.5");
    EXPECT_EQ(EntryCellText(*line, MDATA_LEN, e, MPF_MINMAX, 1, 5), " 12");
    EXPECT_TRUE(e.pass);
    EXPECT_FALSE(e.TestValue(9.49));
    EXPECT_TRUE(e.TestValue(9.5));
    // The maximum: upper = typed - nominal.
    ASSERT_TRUE(ApplyNumberEdit(e, MPF_MINMAX, 5, 10.25, 10.3));
    // upper is now 10.25 - 10 = 0.25, so the measured 10.3 handed to the edit lies above the limit
    // and e.pass turns false.
    EXPECT_EQ(EntryCellText(*line, MDATA_LEN, e, MPF_MINMAX, 1, 5), " 10.25");
    EXPECT_FALSE(e.pass);
    // The measured value's column and the pass/fail column change nothing.
    const MeasurementEntry before = e;
    EXPECT_FALSE(ApplyNumberEdit(e, MPF_MINMAX, 3, 1, 1));
    EXPECT_FALSE(ApplyNumberEdit(e, MPF_MINMAX, 6, 1, 1));
    EXPECT_EQ(e.nominal, before.nominal);
    EXPECT_EQ(e.lower, before.lower);
    EXPECT_EQ(e.upper, before.upper);
}

TEST_F(MeasurementTableLine, ToleranceEditsSetNominalAndBothTolerances)
{
    ASSERT_NE(line, nullptr);
    MeasurementEntry e;
    struct Step {
        int column;
        double number;
        double value;
        double nominal, lower, upper;
        bool pass;
        const char* shown;
    };
    // The steps work on one entry, each building on the one before. With both tolerances 0 only
    // 100 passes, so 100.1 fails; upper 0.2 moves the limit to 100.2 and it passes. A typed -0.3
    // is stored as lower 0.3, which admits 99.7. A typed +0.3 is stored as -0.3, which puts the
    // minimum at 100.3, above the maximum of 100.2, so nothing can pass.
    const Step steps[] = {
        {4, 100, 100.1, 100, 0, 0, false, " 100"},
        {6, 0.2, 100.1, 100, 0, 0.2, true, " .2"},
        {5, -0.3, 99.7, 100, 0.3, 0.2, true, " -.3"},
        {5, 0.3, 99.7, 100, -0.3, 0.2, false, " .3"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.column);
        // A refused edit ends the test here, since the later steps count on the state this one
        // leaves.
        ASSERT_TRUE(ApplyNumberEdit(e, MPF_TOLERANCES, s.column, s.number, s.value));
        EXPECT_DOUBLE_EQ(e.nominal, s.nominal);
        EXPECT_DOUBLE_EQ(e.lower, s.lower);
        EXPECT_DOUBLE_EQ(e.upper, s.upper);
        EXPECT_EQ(e.pass, s.pass);
        EXPECT_EQ(EntryCellText(*line, MDATA_LEN, e, MPF_TOLERANCES, 1, s.column), s.shown);
    }
}

TEST(MeasurementTable, OnlyNumbersAreTakenFromNumericCells)
{
    const struct {
        // The whole text must be a number: "1.2.3" is refused, not cut to 1.2. Leading blanks, a
        // sign and an exponent are accepted. A decimal comma is refused in this call, although
        // NumberCell can write one.
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"9.5", true, 9.5}, {"  -2e3", true, -2000}, {"+.5", true, 0.5}, {"", false, 0}, {"abc", false, 0},
        {"1.2.3", false, 0}, {"1-2", false, 0}, {"9,5", false, 0}};
    for (const auto& c : cases) {
        // A marker that no accepted case yields; a refused text must leave it untouched.
        double v = -1;
        EXPECT_EQ(TypedNumber(c.text, v), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -1) << c.text;
    }
}

TEST_F(MeasurementTableLine, NewEntriesTakeTheValueAndTheDefaultTolerance)
{
    ASSERT_NE(line, nullptr);
    struct Case {
        bool percent;
        double tolerance;
        double lower, upper;
    };
    // With a nominal value of 100, a percentage and an absolute tolerance give the same number: 5
    // % of 100 is 5. These cases alone can't tell the two modes apart; the angle below does.
    const Case cases[] = {{false, 0.001, 0.001, 0.001}, {true, 5, 5, 5}, {true, 0.5, 0.5, 0.5}, {false, 3, 3, 3}};
    for (const Case& c : cases) {
        MeasurementOptions o;
        o.defaultTolerancePercent = c.percent;
        o.defaultTolerance = c.tolerance;
        const MeasurementEntry e = NewEntry(*line, MDATA_LEN, o);
        EXPECT_DOUBLE_EQ(e.nominal, 100);
        EXPECT_DOUBLE_EQ(e.lower, c.lower) << c.percent << " " << c.tolerance;
        EXPECT_DOUBLE_EQ(e.upper, c.upper);
        EXPECT_TRUE(e.pass);
    }
    // Percent of |nominal|: an angle of -45 degrees with 10 % is 4.5 each way.
    MeasurementEntry negative;
    negative.nominal = -45;
    MeasurementOptions o;
    o.defaultTolerancePercent = true;
    o.defaultTolerance = 10;
    // Reads the nominal value, so that is set first. 10 % of 45 is 4.5; taken from -45 with its
    // sign, the tolerances would be negative and the minimum, -40.5, would lie above the maximum,
    // -49.5.
    ApplyDefaultTolerance(negative, o);
    EXPECT_DOUBLE_EQ(negative.lower, 4.5);
    EXPECT_DOUBLE_EQ(negative.upper, 4.5);
}

TEST_F(MeasurementTableLine, TheValueNameListOffersTheFeaturesCodesAndAChoiceSetsANewEntry)
{
    ASSERT_NE(line, nullptr);
    const std::vector<int> codes = OfferedCodes(*line);
    ASSERT_FALSE(codes.empty());
    // A line has a length and no count or area.
    const int length = OfferedPosition(*line, MDATA_LEN);
    ASSERT_GE(length, 0);
    // -1 marks a code that the feature doesn't offer, so a result must be checked before it is
    // used as an index.
    EXPECT_EQ(OfferedPosition(*line, MDATA_COUNT), -1);
    EXPECT_EQ(OfferedPosition(*line, MDATA_AREA), -1);
    // The list: the names in the order of the positions, joined with "|".
    std::string joined;
    for (int code : codes)
        joined += (joined.empty() ? "" : "|") + std::string(MeasText(kTextValueName + code));
    EXPECT_EQ(OfferedCodeList(*line), joined);

    MeasurementOptions o;
    o.defaultTolerance = 2;
    // Code and nominal value start out different from what the choice must set, so that a call
    // without effect would show.
    int code = MDATA_POS;
    MeasurementEntry e;
    e.nominal = 7;
    // Takes a position in the offered list, not a code. On success it writes the code and refills
    // the entry from the feature: nominal 100, tolerance 2, tested again.
    ASSERT_TRUE(ApplyCodeEdit(*line, length, o, code, e));
    EXPECT_EQ(code, MDATA_LEN);
    EXPECT_DOUBLE_EQ(e.nominal, 100);
    EXPECT_DOUBLE_EQ(e.lower, 2);
    EXPECT_TRUE(e.pass);
    // A position past the list leaves the entry as it was.
    e.nominal = 7;
    // Valid positions end at size - 1. Both this one and the -1 below are refused with code and
    // entry unchanged, so the 7 set above survives.
    EXPECT_FALSE(ApplyCodeEdit(*line, static_cast<int>(codes.size()), o, code, e));
    EXPECT_FALSE(ApplyCodeEdit(*line, -1, o, code, e));
    EXPECT_EQ(code, MDATA_LEN);
    EXPECT_DOUBLE_EQ(e.nominal, 7);
}

TEST(MeasurementTable, StoredWidthsKeepTheUsableOnesAndResetTheOthers)
{
    struct Case {
        const char* name;
        ColumnWidths stored;
        ColumnWidths loaded;
        int reset;
    };
    // Widths from 0 to 999 are kept, 0 included. A negative width or one of 1000 and more is
    // replaced by the default of its own column: 20 for column 0, 120 for column 1, 80 for column
    // 7. The last number counts the replacements.
    const Case cases[] = {
        {"AllUsable", {30, 100, 110, 90, 70, 60, 50, 999}, {30, 100, 110, 90, 70, 60, 50, 999}, 0},
        {"OneOf1000", {30, 1000, 110, 90, 70, 60, 50, 40}, {30, 120, 110, 90, 70, 60, 50, 40}, 1},
        {"NegativeAndHuge", {-1, 100, 110, 90, 70, 60, 50, 123456}, {20, 100, 110, 90, 70, 60, 50, 80}, 2},
        {"Zero", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a count of 0 must really have been written by the call.
        int reset = -1;
        EXPECT_EQ(LoadedWidths(c.stored, &reset), c.loaded) << c.name;
        EXPECT_EQ(reset, c.reset) << c.name;
    }
}

TEST(MeasurementTable, WhatATypeSavesIsWhatItSetsUpAgain)
{
    // Column c keeps its width in entry c: the columns a type shows are
    // written, the others keep what they held.
    struct Case {
        int type;
        std::vector<int32_t> shown;
        ColumnWidths saved;
    };
    // The four-column type writes entries 0 to 3 and leaves 4 to 7 at their default of 80; the
    // seven-column type leaves just entry 7.
    const Case cases[] = {
        {MPF_NONE, {21, 22, 23, 24}, {21, 22, 23, 24, 80, 80, 80, 80}},
        {MPF_TOLERANCES, {21, 22, 23, 24, 25, 26, 27, 28}, {21, 22, 23, 24, 25, 26, 27, 28}},
        {MPF_MINMAX, {21, 22, 23, 24, 25, 26, 27}, {21, 22, 23, 24, 25, 26, 27, 80}},
    };
    for (const Case& c : cases) {
        ColumnWidths widths = kDefaultColumnWidths;
        SaveShownWidths(widths, c.type, c.shown);
        EXPECT_EQ(widths, c.saved) << c.type;
        const ColumnWidths again = LoadedWidths(widths);
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(again[i], c.shown[i]) << c.type << " column " << i;
    }
    // One pixel is 15 twips: 80 * 15 = 1200. Whole pixels come back unchanged from the round trip,
    // as 21 gives 315 and then 21 again.
    EXPECT_EQ(PixelsToTwips(80), 1200);
    EXPECT_EQ(TwipsToPixels(1200), 80);
    EXPECT_EQ(TwipsToPixels(PixelsToTwips(21)), 21);
}

TEST(MeasurementTable, TheStatementsOfTheTable)
{
    struct Case {
        int position, code;
        double nominal, lower, upper;
        const char* statement;
    };
    // Numbers follow the seven-digit rule of the cells but without the leading blank. In exponent
    // form the separator stays even with no digits after it, as in 1.e-9.
    const Case cases[] = {
        {0, MDATA_LEN, 100, 0.001, 0.001, "VtMeasAddMeasure(0, MDATA_LEN, 100, .001, .001)"},
        {3, MDATA_POS, 12.5, 0.5, 0.25, "VtMeasAddMeasure(3, MDATA_POS, 12.5, .5, .25)"},
        {1, MDATA_ANGLE, -45, 4.5, 4.5, "VtMeasAddMeasure(1, MDATA_ANGLE, -45, 4.5, 4.5)"},
        {12, MDATA_COUNT, 123456.789, 0, 1e-9, "VtMeasAddMeasure(12, MDATA_COUNT, 123456.8, 0, 1.e-9)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddMeasureStatement(c.position, c.code, c.nominal, c.lower, c.upper), c.statement);
    EXPECT_EQ(DelMeasureStatement(4), "VtMeasDelMeasure(4)");
    EXPECT_STREQ(CodeConstant(MDATA_PERPDIST), "MDATA_PERPDIST");
    // A code without a constant gives an empty string. A null pointer would fail here, since
    // EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(CodeConstant(16), "");
}

} // namespace
