// The options as the settings store gives them back (out-of-range values
// replaced by their defaults), the attribute setter's limits, the
// pass/fail test of a measurement row and the minimum-size box's text.
#include "measoptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

namespace {

using namespace vtmsur;

// A settings store of the keys a test sets.
struct FakeStore : OptionStore {
    // Integers and reals share one map of doubles, so a test can put any number under a key, and
    // two stores can be compared whole with ==.
    std::map<std::string, double> keys;
    int getInt(const char* key, int fallback) const override
    {
        // A key the test never set gives the caller's fallback, which is how a missing setting is
        // played. A stored real read as an integer loses its fraction.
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
};

TEST(MeasurementOptions, StoredValuesOutsideTheirRangeLoadAsTheDefaults)
{
    // The pointer to member lets each row name the option it checks, so one loop serves options
    // held in different fields.
    struct Case {
        const char* key;
        double stored;
        int MeasurementOptions::*field;
        int expected;
    };
    // Both sides of a limit are tried: line points of 1 and 1001 give 10, while 2 and 1000 stay. A
    // value out of range is not moved to the nearest limit, since 1001 gives the default 10 and
    // not 1000.
    const Case cases[] = {
        {"LinePoints", 1, &MeasurementOptions::linePoints, 10},
        {"LinePoints", 1001, &MeasurementOptions::linePoints, 10},
        {"LinePoints", 2, &MeasurementOptions::linePoints, 2},
        {"LinePoints", 1000, &MeasurementOptions::linePoints, 1000},
        {"CirclePoints", 21, &MeasurementOptions::circlePoints, 3},
        {"CirclePoints", 2, &MeasurementOptions::circlePoints, 3},
        {"CirclePoints", 20, &MeasurementOptions::circlePoints, 20},
        {"ArcPoints", 21, &MeasurementOptions::arcPoints, 3},
        {"ArcPoints", 4, &MeasurementOptions::arcPoints, 4},
        {"ToleranceType", 3, &MeasurementOptions::passFailType, 1},
        {"ToleranceType", -1, &MeasurementOptions::passFailType, 1},
        {"ToleranceType", 2, &MeasurementOptions::passFailType, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        // A new store for each row holds that single key, so no earlier row can influence the
        // result.
        FakeStore store;
        store.keys[c.key] = c.stored;
        EXPECT_EQ(LoadOptions(store).*c.field, c.expected);
    }
}

TEST(MeasurementOptions, TheDefaultToleranceAndTheKeptSize)
{
    struct Case {
        double stored;
        double expected;
    };
    // Zero, a tiny positive number, a huge one and a negative one all fall back to 0.001, so the
    // lower limit lies above 1e-38 and not at zero. The comparison can be exact because an
    // accepted value such as 2.5 must come through unchanged.
    for (const Case c : {Case {0, 0.001}, Case {1e-38, 0.001}, Case {1e37, 0.001}, Case {-5, 0.001}, Case {2.5, 2.5}}) {
        FakeStore store;
        store.keys["DftTolerance"] = c.stored;
        EXPECT_EQ(LoadOptions(store).defaultTolerance, c.expected) << c.stored;
    }
    // The minimum size is read only while it is kept for later counts.
    FakeStore kept;
    // UseForAll is not in the store yet, and the 12 is still read: a missing flag counts as on.
    kept.keys["MinAreaInPixels"] = 12;
    EXPECT_EQ(LoadOptions(kept).minimumSize, 12);
    // The 12 is still stored, but with the flag at 0 it is passed over and the size is 1.
    kept.keys["UseForAll"] = 0;
    EXPECT_EQ(LoadOptions(kept).minimumSize, 1);
    // What is saved loads as it was.
    MeasurementOptions o;
    // 55 and 7 are in range and differ from the defaults 10 and 3, so a key that was not saved
    // would show up as a default after loading.
    o.linePoints = 55;
    o.arcPoints = 7;
    o.defaultTolerancePercent = true;
    FakeStore saved;
    SaveOptions(o, saved);
    const MeasurementOptions back = LoadOptions(saved);
    EXPECT_EQ(back.linePoints, 55);
    EXPECT_EQ(back.arcPoints, 7);
    EXPECT_TRUE(back.defaultTolerancePercent);
}

TEST(MeasurementOptions, TheAttributeSetterTakesWhatEachCodeAccepts)
{
    // An answer of 0 means accepted, -7 a value the code does not take, and -5 a code this setter
    // does not know.
    struct Case {
        int code;
        int value;
        int answer;
        int readBack; // through GetOptionAttribute
    };
    // The setter accepts 0 for the line points, although the loader above already replaces a
    // stored 1. Refused rows read back the default because the options must stay untouched.
    // Switches take any number and keep 0 or 1, so 7 and -3 both read back as 1.
    const Case cases[] = {
        {MEAS_MAXLINEPTS, 100, 0, 100},
        {MEAS_MAXLINEPTS, 0, 0, 0},
        {MEAS_MAXLINEPTS, 1001, -7, 10},
        {MEAS_MAXLINEPTS, -1, -7, 10},
        {MEAS_MAXCIRCLEPTS, 20, 0, 20},
        {MEAS_MAXCIRCLEPTS, 21, -7, 3},
        {MEAS_MAXARCPTS, 21, -7, 3},
        {MEAS_PASSFAILTYPE, 2, 0, 2},
        {MEAS_PASSFAILTYPE, 3, -7, 1},
        {MEAS_DISPBFPTS, 7, 0, 1},
        {MEAS_DISPCOUNTOPTS, 0, 0, 0},
        {MEAS_DISPCOUNTOPTS, -3, 0, 1},
        {43, 1, -5, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.value));
        MeasurementOptions o;
        EXPECT_EQ(SetOptionAttribute(o, c.code, c.value), c.answer);
        // The -99 shows whether the getter wrote anything. For the unknown code 43 it must leave
        // the variable alone, so -99 is the expected reading there.
        int v = -99;
        GetOptionAttribute(o, c.code, v);
        EXPECT_EQ(v, c.readBack);
    }
}

TEST(MeasurementOptions, ToleranceRowsPassBetweenTheirBounds)
{
    struct Case {
        double nominal, low, high;
        bool percent;
        double value;
        bool pass;
    };
    // The percentage is taken of the nominal's magnitude: 5 % of -10 is 0.5 to either side. Taken
    // with its sign, the lower bound would be -9.5 and the upper -10.5, and no value could pass.
    // Both bounds belong to the passing range.
    const Case cases[] = {
        // −10 ± 5 %: −10.5 .. −9.5.
        {-10, 5, 5, true, -10.5, true},
        {-10, 5, 5, true, -9.5, true},
        {-10, 5, 5, true, -10, true},
        {-10, 5, 5, true, -10.51, false},
        {-10, 5, 5, true, -9.49, false},
        // 0 %: the nominal alone.
        {4, 0, 0, true, 4, true},
        {4, 0, 0, true, 4.0001, false},
        // Absolute: 1 below, 2 above.
        {100, 1, 2, false, 99, true},
        {100, 1, 2, false, 102, true},
        {100, 1, 2, false, 102.01, false},
        {100, 1, 2, false, 98.99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nominal) + " " + std::to_string(c.value));
        MeasurementEntry e;
        e.nominal = c.nominal;
        if (c.percent)
            e.SetTolerancePercent(c.low, c.high);
        else
            e.SetToleranceAbsolute(c.low, c.high);
        // TestValue answers and also leaves its verdict in the entry's pass field, so the two must
        // agree.
        EXPECT_EQ(e.TestValue(c.value), c.pass);
        EXPECT_EQ(e.pass, c.pass);
    }
}

TEST(MeasurementOptions, TheMinimumSizeBoxKeepsOnlyDigits)
{
    struct Case {
        const char* typed;
        const char* kept;
        int size;
    };
    // The kept text and the size are separate results. Leading zeros stay in the text "007" while
    // the size is 7, text without digits counts as 0, and "999999" stays as typed while its size
    // stops at 65535.
    for (const Case c : {Case {"1a2", "12", 12}, Case {"", "", 0}, Case {"abc", "", 0}, Case {"007", "007", 7},
             Case {" 3 4 ", "34", 34}, Case {"999999", "999999", 65535}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(DigitsOnly(c.typed), c.kept);
        EXPECT_EQ(SizeOfDigits(DigitsOnly(c.typed)), c.size);
    }
    // At most 100 characters are looked at.
    EXPECT_EQ(DigitsOnly(std::string(100, 'x') + "5"), "");
}

TEST(MeasurementOptions, TheOptionsPageKeysLoadWithTheirDefaultsForWhatIsOutOfRange)
{
    // Each row ties a store key to the attribute code that reads the same option, so a wrong
    // pairing in the loader or in the getter fails here too.
    struct Case {
        const char* key;
        double stored; // NAN: missing
        int expected;  // the option read back through its attribute code
        int code;
    };
    const double missing = NAN;
    // Missing and out of range are separate cases and need not give the same result:
    // ShowFeatureStats is 0 when missing but 1 when it holds 5 or -1. For SignificantDigits both
    // lead to 7, with 3 and 20 as the outermost values kept.
    const Case cases[] = {
        // The colours: 0-7, else feature 3 (yellow), measurement 0, label 1.
        {"FeatureColor", 9, 3, MEAS_DISPCOLOR},
        {"FeatureColor", -1, 3, MEAS_DISPCOLOR},
        {"FeatureColor", 7, 7, MEAS_DISPCOLOR},
        {"FeatureColor", missing, 3, MEAS_DISPCOLOR},
        {"MeasureColor", 8, 0, MEAS_MEASCOLOR},
        {"MeasureColor", 5, 5, MEAS_MEASCOLOR},
        {"MeasureColor", missing, 0, MEAS_MEASCOLOR},
        {"LabelColor", 8, 1, MEAS_LABELCOLOR},
        {"LabelColor", 0, 0, MEAS_LABELCOLOR},
        {"LabelColor", missing, 1, MEAS_LABELCOLOR},
        // Switches: 0 or 1, else the default.
        {"ConstrainAngles", 2, 0, MEAS_ANGLE180},
        {"ConstrainAngles", 1, 1, MEAS_ANGLE180},
        {"DragUpdate", -1, 0, MEAS_UPDATE},
        {"DragUpdate", 1, 1, MEAS_UPDATE},
        {"ShowFeaturePrompts", 2, 1, MEAS_PROMPTS},
        {"ShowFeaturePrompts", 0, 0, MEAS_PROMPTS},
        {"ShowFeaturePrompts", missing, 1, MEAS_PROMPTS},
        // The statistics table: off when missing, on when out of range.
        {"ShowFeatureStats", missing, 0, MEAS_STATS},
        {"ShowFeatureStats", 5, 1, MEAS_STATS},
        {"ShowFeatureStats", -1, 1, MEAS_STATS},
        {"ShowFeatureStats", 0, 0, MEAS_STATS},
        {"ThicknessMode", 3, 0, MEAS_THICKMODE},
        {"ThicknessMode", 2, 2, MEAS_THICKMODE},
        {"SignificantDigits", 2, 7, 51},
        {"SignificantDigits", 21, 7, 51},
        {"SignificantDigits", 3, 3, 51},
        {"SignificantDigits", 20, 20, 51},
        {"SignificantDigits", missing, 7, 51},
        {"DisplayType", 8, 1, MEAS_DISPLAYTYPE},
        {"DisplayType", -1, 1, MEAS_DISPLAYTYPE},
        {"DisplayType", 0, 0, MEAS_DISPLAYTYPE},
        {"DisplayType", 7, 7, MEAS_DISPLAYTYPE},
        {"LineWidth", 0, 1, MEASSET_DISPLAYLINEWIDTH},
        {"LineWidth", 100, 1, MEASSET_DISPLAYLINEWIDTH},
        {"LineWidth", 99, 99, MEASSET_DISPLAYLINEWIDTH},
        {"ShowFeatureLayout", 3, 1, MEAS_SHOWLAYOUT},
        {"ShowFeatureLayout", 0, 0, MEAS_SHOWLAYOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        FakeStore store;
        // NAN is unequal to everything, itself included, so the test needs isnan. The key is left
        // out altogether, because a stored NAN would reach the integer conversion in getInt, which
        // has no defined result for it.
        if (!std::isnan(c.stored))
            store.keys[c.key] = c.stored;
        int value = -99;
        ASSERT_TRUE(GetMeasurementAttribute(LoadOptions(store), c.code, value));
        EXPECT_EQ(value, c.expected);
    }
}

TEST(MeasurementOptions, ThePromptsAreSavedAlwaysTheOtherPageKeysOnlyWithThePageWindow)
{
    // The prompts, colour, digits, line width, thickness mode and statistics are set away from
    // their defaults, so a key missing from the saved set would be noticed when it is loaded back.
    MeasurementOptions o;
    o.showPrompts = false;
    o.featureColour = 5;
    o.digits = 12;
    o.labelBits = 6;
    o.lineWidth = 4;
    o.thicknessMode = 2;
    o.showStatistics = true;
    FakeStore without;
    SaveDisplayOptions(o, without, false);
    // The count has to come before the value is looked at: operator[] on a map inserts a missing
    // key with 0, which would satisfy the next line even if nothing had been saved.
    EXPECT_EQ(without.keys.count("ShowFeaturePrompts"), 1u);
    EXPECT_EQ(without.keys["ShowFeaturePrompts"], 0);
    for (const char* key : {"ConstrainAngles", "DragUpdate", "ShowFeatureStats", "ThicknessMode", "FeatureColor",
             "MeasureColor", "LabelColor", "SignificantDigits", "DisplayType", "LineWidth"})
        EXPECT_EQ(without.keys.count(key), 0u) << key;

    // A second, empty store is used, so what loads back can only come from the save with the page
    // window.
    FakeStore with;
    SaveDisplayOptions(o, with, true);
    const MeasurementOptions back = LoadOptions(with);
    EXPECT_FALSE(back.showPrompts);
    EXPECT_EQ(back.featureColour, 5);
    EXPECT_EQ(back.digits, 12);
    EXPECT_EQ(back.labelBits, 6);
    EXPECT_EQ(back.lineWidth, 4);
    EXPECT_EQ(back.thicknessMode, 2);
    EXPECT_TRUE(back.showStatistics);
}

TEST(MeasurementOptions, TheColourIndexesGiveTheEightColours)
{
    // Colour references: red is the low byte.
    const uint32_t expected[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF, 0x000000};
    // With red in the low byte, index 3 is 0x00FFFF, red plus green, which is the yellow that the
    // feature colour defaults to.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(OptionColour(i), expected[i]) << i;
    // An index on either side of the table gives the colour of index 0, red.
    EXPECT_EQ(OptionColour(8), 0x0000FFu);
    EXPECT_EQ(OptionColour(-1), 0x0000FFu);
}

TEST(MeasurementOptions, SetMeasurementAttributeAcceptsWhatEachCodeTakesAndChangesNothingElse)
{
    // The refresh column names one bit that has to be set. Further bits may be set as well, so a
    // change can ask for more than its row lists.
    struct Case {
        int code;
        int value;
        int answer;
        int readBack;     // through GetMeasurementAttribute; the default when refused
        unsigned refresh; // a bit the change must ask for (0: none asked)
    };
    // The display type is masked, not refused: 13 is binary 1101, its low three bits are 101, and
    // 5 is kept, whereas a stored 8 loads as the default 1. The two accepted rows of code 51 look
    // for different bits, one for each table that a change of digits must redraw.
    const Case cases[] = {
        {MEAS_STATS, 5, 0, 1, kRefreshFeatureTable},
        {MEAS_STATS, 0, 0, 0, kRefreshFeatureTable},
        {MEAS_DISPCOLOR, 7, 0, 7, kRefreshFeatureColour},
        {MEAS_DISPCOLOR, 8, -7, 3, 0},
        {MEAS_DISPCOLOR, -1, -7, 3, 0},
        {MEAS_LABELCOLOR, 0, 0, 0, kRefreshLabelColour},
        {MEAS_LABELCOLOR, 8, -7, 1, 0},
        {MEAS_MEASCOLOR, 8, -7, 0, 0},
        {MEAS_MEASCOLOR, 6, 0, 6, kRefreshMeasureColour},
        {MEAS_THICKMODE, 2, 0, 2, kRefreshThickness},
        {MEAS_THICKMODE, 3, -7, 0, 0},
        {MEAS_THICKMODE, -1, -7, 0, 0},
        {MEAS_ANGLE180, -4, 0, 1, kRefreshAngleRule},
        {MEAS_UPDATE, 9, 0, 1, kRefreshPage},
        {MEAS_PROMPTS, 0, 0, 0, kRefreshPage},
        {MEAS_SHOWLAYOUT, 0, 0, 0, kRefreshPage},
        {MEAS_DISPBFPTS, 3, 0, 1, kRefreshFitPoints},
        {MEAS_MAXLINEPTS, 1000, 0, 1000, kRefreshFeatures},
        {MEAS_MAXLINEPTS, 1001, -7, 10, 0},
        {MEAS_MAXCIRCLEPTS, 21, -7, 3, 0},
        {MEAS_MAXARCPTS, 0, 0, 0, kRefreshFeatures},
        {MEAS_PASSFAILTYPE, 2, 0, 2, kRefreshMeasurementTable},
        {MEAS_PASSFAILTYPE, 3, -7, 1, 0},
        {MEAS_DISPCOUNTOPTS, 0, 0, 0, kRefreshFeatures},
        {51, 2, -7, 7, 0},
        {51, 21, -7, 7, 0},
        {51, 20, 0, 20, kRefreshMeasurementTable},
        {51, 3, 0, 3, kRefreshFeatureTable},
        {MEAS_DISPLAYTYPE, 6, 0, 6, kRefreshLabels},
        {MEAS_DISPLAYTYPE, 0, 0, 0, kRefreshLabels},
        {MEAS_DISPLAYTYPE, 13, 0, 5, kRefreshLabels}, // the three bits of it
        {MEASSET_DISPLAYLINEWIDTH, 99, 0, 99, kRefreshLineWidth},
        {MEASSET_DISPLAYLINEWIDTH, 0, -7, 1, 0},
        {MEASSET_DISPLAYLINEWIDTH, 100, -7, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.value));
        MeasurementOptions o;
        const AttributeResult r = SetMeasurementAttribute(o, c.code, c.value);
        EXPECT_EQ(r.result, c.answer);
        // A refused value must not ask for any redrawing, as nothing has changed.
        if (c.answer != 0) {
            EXPECT_EQ(r.refresh, 0u);
        } else if (c.refresh) {
            EXPECT_NE(r.refresh & c.refresh, 0u);
        }
        // The getter must know every code in the list and overwrite the -99, even after a refusal,
        // when it gives the default.
        int v = -99;
        EXPECT_TRUE(GetMeasurementAttribute(o, c.code, v));
        EXPECT_EQ(v, c.readBack);
    }
}

TEST(MeasurementOptions, CodesNineAndElevenAreRefusedAndUnknownCodesChangeNothing)
{
    // These two codes fail both ways: setting answers -7 even for 0, and reading returns false.
    for (int code : {9, 11}) {
        MeasurementOptions o;
        EXPECT_EQ(SetMeasurementAttribute(o, code, 0).result, -7) << code;
        int v = 0;
        EXPECT_FALSE(GetMeasurementAttribute(o, code, v)) << code;
    }
    // Every option as it was: saved before and after give the same keys.
    for (int code : {4, 12, 50, 60, 999, -1}) {
        // An unknown code answers 0 here, as an accepted one does, whereas SetOptionAttribute
        // answers -5 for code 43. A caller cannot tell from the result that nothing was set.
        MeasurementOptions o;
        const AttributeResult r = SetMeasurementAttribute(o, code, 1);
        EXPECT_EQ(r.result, 0) << code;
        EXPECT_EQ(r.refresh, 0u) << code;
        FakeStore before, after;
        // Both save functions are needed to cover the options, and the true adds the page keys. A
        // new option is covered by this comparison once one of the two functions writes it.
        SaveOptions(MeasurementOptions {}, before);
        SaveDisplayOptions(MeasurementOptions {}, before, true);
        SaveOptions(o, after);
        SaveDisplayOptions(o, after, true);
        EXPECT_EQ(before.keys, after.keys) << code;
    }
}

} // namespace
