// The options as the settings store gives them back (out-of-range values
// replaced by their defaults), the attribute setter's limits, the
// pass/fail test of a measurement row and the minimum-size box's text.
#include "measoptions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace vtmsur;

// A settings store of the keys a test sets.
struct FakeStore : OptionStore {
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
};

TEST(MeasurementOptions, StoredValuesOutsideTheirRangeLoadAsTheDefaults)
{
    struct Case {
        const char* key;
        double stored;
        int MeasurementOptions::*field;
        int expected;
    };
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
    for (const Case c : {Case {0, 0.001}, Case {1e-38, 0.001}, Case {1e37, 0.001}, Case {-5, 0.001}, Case {2.5, 2.5}}) {
        FakeStore store;
        store.keys["DftTolerance"] = c.stored;
        EXPECT_EQ(LoadOptions(store).defaultTolerance, c.expected) << c.stored;
    }
    // The minimum size is read only while it is kept for later counts.
    FakeStore kept;
    kept.keys["MinAreaInPixels"] = 12;
    EXPECT_EQ(LoadOptions(kept).minimumSize, 12);
    kept.keys["UseForAll"] = 0;
    EXPECT_EQ(LoadOptions(kept).minimumSize, 1);
    // What is saved loads as it was.
    MeasurementOptions o;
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
    struct Case {
        int code;
        int value;
        int answer;
        int readBack; // through GetOptionAttribute
    };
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
    for (const Case c : {Case {"1a2", "12", 12}, Case {"", "", 0}, Case {"abc", "", 0}, Case {"007", "007", 7},
             Case {" 3 4 ", "34", 34}, Case {"999999", "999999", 65535}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(DigitsOnly(c.typed), c.kept);
        EXPECT_EQ(SizeOfDigits(DigitsOnly(c.typed)), c.size);
    }
    // At most 100 characters are looked at.
    EXPECT_EQ(DigitsOnly(std::string(100, 'x') + "5"), "");
}

} // namespace
