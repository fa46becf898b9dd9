#include "measoptions.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vtmsur {

namespace {

int inRange(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

bool isSwitch(int value)
{
    return value == 0 || value == 1;
}

} // namespace

uint32_t OptionColour(int index)
{
    return index >= 0 && index < 8 ? kColourTable[index] : kColourTable[0];
}

MeasurementOptions LoadOptions(const OptionStore& store)
{
    const MeasurementOptions d;
    MeasurementOptions o;
    o.constrainAngles = inRange(store.getInt("ConstrainAngles", 0), 0, 1, 0) == 1;
    o.dragUpdate = inRange(store.getInt("DragUpdate", 0), 0, 1, 0) == 1;
    // Missing: off; stored but neither 0 nor 1: on.
    const int stats = store.getInt("ShowFeatureStats", 0);
    o.showStatistics = isSwitch(stats) ? stats == 1 : true;
    o.showPrompts = inRange(store.getInt("ShowFeaturePrompts", 1), 0, 1, 1) == 1;
    o.thicknessMode = inRange(store.getInt("ThicknessMode", d.thicknessMode), 0, 2, d.thicknessMode);
    o.featureColour = inRange(store.getInt("FeatureColor", d.featureColour), 0, 7, d.featureColour);
    o.measureColour = inRange(store.getInt("MeasureColor", d.measureColour), 0, 7, d.measureColour);
    o.labelColour = inRange(store.getInt("LabelColor", d.labelColour), 0, 7, d.labelColour);
    o.digits = inRange(store.getInt("SignificantDigits", d.digits), 3, 20, d.digits);
    o.labelBits = inRange(store.getInt("DisplayType", d.labelBits), 0, 7, d.labelBits);
    o.lineWidth = inRange(store.getInt("LineWidth", d.lineWidth), 1, 99, d.lineWidth);
    o.showLayout = inRange(store.getInt("ShowFeatureLayout", 1), 0, 1, 1) == 1;
    o.passFailType = inRange(store.getInt("ToleranceType", d.passFailType), 0, 2, d.passFailType);
    o.defaultTolerancePercent = inRange(store.getInt("DftTolType", 0), 0, 1, 0) == 1;
    const double tolerance = store.getDouble("DftTolerance", d.defaultTolerance);
    o.defaultTolerance = tolerance > 1e-37 && tolerance < 1e37 ? tolerance : d.defaultTolerance;
    o.showFitPoints = inRange(store.getInt("ShowBFPoints", 0), 0, 1, 0) == 1;
    o.linePoints = inRange(store.getInt("LinePoints", d.linePoints), 2, 1000, d.linePoints);
    o.circlePoints = inRange(store.getInt("CirclePoints", d.circlePoints), 3, 20, d.circlePoints);
    o.arcPoints = inRange(store.getInt("ArcPoints", d.arcPoints), 3, 20, d.arcPoints);
    o.showCountOptions = store.getInt("ShowCountOptions", 1) != 0;
    o.keepMinimumSize = store.getInt("UseForAll", 1) != 0;
    if (o.keepMinimumSize)
        o.minimumSize = static_cast<uint16_t>(store.getInt("MinAreaInPixels", d.minimumSize));
    return o;
}

void SaveOptions(const MeasurementOptions& o, OptionStore& store)
{
    store.setInt("ToleranceType", o.passFailType);
    store.setInt("DftTolType", o.defaultTolerancePercent ? 1 : 0);
    store.setDouble("DftTolerance", o.defaultTolerance);
    store.setInt("ShowBFPoints", o.showFitPoints ? 1 : 0);
    store.setInt("LinePoints", o.linePoints);
    store.setInt("CirclePoints", o.circlePoints);
    store.setInt("ArcPoints", o.arcPoints);
    store.setInt("ShowCountOptions", o.showCountOptions ? 1 : 0);
    store.setInt("UseForAll", o.keepMinimumSize ? 1 : 0);
    store.setInt("MinAreaInPixels", o.minimumSize);
}

void SaveDisplayOptions(const MeasurementOptions& o, OptionStore& store, bool pageWindowMade)
{
    store.setInt("ShowFeaturePrompts", o.showPrompts ? 1 : 0);
    store.setInt("ShowFeatureLayout", o.showLayout ? 1 : 0);
    if (!pageWindowMade)
        return;
    store.setInt("ConstrainAngles", o.constrainAngles ? 1 : 0);
    store.setInt("DragUpdate", o.dragUpdate ? 1 : 0);
    store.setInt("ShowFeatureStats", o.showStatistics ? 1 : 0);
    store.setInt("ThicknessMode", o.thicknessMode);
    store.setInt("FeatureColor", o.featureColour);
    store.setInt("MeasureColor", o.measureColour);
    store.setInt("LabelColor", o.labelColour);
    store.setInt("SignificantDigits", o.digits);
    store.setInt("DisplayType", o.labelBits);
    store.setInt("LineWidth", o.lineWidth);
}

AttributeResult SetMeasurementAttribute(MeasurementOptions& o, int code, int value)
{
    const AttributeResult refused {-7, kRefreshNone};
    // A value in [low, high] stored into `field`, refused otherwise.
    const auto ranged = [&](int& field, int low, int high, unsigned refresh) {
        if (value < low || value > high)
            return refused;
        field = value;
        return AttributeResult {0, refresh | kRefreshPage};
    };
    const auto onOff = [&](bool& field, unsigned refresh) {
        field = value != 0;
        return AttributeResult {0, refresh | kRefreshPage};
    };
    switch (code) {
    case MEAS_STATS:
        return onOff(o.showStatistics, kRefreshFeatureTable);
    case MEAS_DISPCOLOR:
        return ranged(o.featureColour, 0, 7, kRefreshFeatureColour);
    case MEAS_LABELCOLOR:
        return ranged(o.labelColour, 0, 7, kRefreshLabelColour);
    case MEAS_THICKMODE:
        return ranged(o.thicknessMode, 0, 2, kRefreshThickness);
    case 9:
    case 11:
        return refused;
    case MEAS_ANGLE180:
        return onOff(o.constrainAngles, kRefreshAngleRule | kRefreshFeatures);
    case MEAS_MEASCOLOR:
        return ranged(o.measureColour, 0, 7, kRefreshMeasureColour);
    case MEAS_UPDATE:
        return onOff(o.dragUpdate, kRefreshNone);
    case MEAS_PROMPTS:
        return onOff(o.showPrompts, kRefreshNone);
    case MEAS_SHOWLAYOUT:
        return onOff(o.showLayout, kRefreshNone);
    case MEAS_DIGITS:
        return ranged(
            o.digits, 3, 20, kRefreshDigits | kRefreshLabels | kRefreshFeatureTable | kRefreshMeasurementTable);
    case MEAS_DISPLAYTYPE:
        o.labelBits = value & (kLabelName | kLabelValue | kLabelUnit);
        return {0, kRefreshLabels | kRefreshPage};
    case MEASSET_DISPLAYLINEWIDTH:
        return ranged(o.lineWidth, 1, 99, kRefreshLineWidth);
    default:
        break;
    }
    const int advanced = SetOptionAttribute(o, code, value);
    if (advanced == -7)
        return refused;
    if (advanced != 0)
        return {0, kRefreshNone};
    switch (code) {
    case MEAS_DISPBFPTS:
        return {0, kRefreshFitPoints | kRefreshFeatureTable | kRefreshMeasurementTable | kRefreshPage};
    case MEAS_PASSFAILTYPE:
        return {0, kRefreshFeatures | kRefreshMeasurementTable | kRefreshPage};
    default:
        return {0, kRefreshFeatures | kRefreshPage};
    }
}

bool AttributeLimits(int code, int& low, int& high)
{
    struct Limits {
        int code, low, high;
    };
    static constexpr Limits kLimits[] = {{MEAS_DISPCOLOR, 0, 7}, {MEAS_LABELCOLOR, 0, 7}, {MEAS_THICKMODE, 0, 2},
        {MEAS_MEASCOLOR, 0, 7}, {MEAS_MAXLINEPTS, 0, 1000}, {MEAS_MAXCIRCLEPTS, 0, 20}, {MEAS_MAXARCPTS, 0, 20},
        {MEAS_PASSFAILTYPE, 0, 2}, {MEAS_DIGITS, 3, 20}, {MEASSET_DISPLAYLINEWIDTH, 1, 99}};
    for (const Limits& l : kLimits)
        if (l.code == code) {
            low = l.low;
            high = l.high;
            return true;
        }
    return false;
}

bool GetMeasurementAttribute(const MeasurementOptions& o, int code, int& value)
{
    switch (code) {
    case MEAS_STATS:
        value = o.showStatistics ? 1 : 0;
        return true;
    case MEAS_DISPCOLOR:
        value = o.featureColour;
        return true;
    case MEAS_LABELCOLOR:
        value = o.labelColour;
        return true;
    case MEAS_THICKMODE:
        value = o.thicknessMode;
        return true;
    case MEAS_ANGLE180:
        value = o.constrainAngles ? 1 : 0;
        return true;
    case MEAS_MEASCOLOR:
        value = o.measureColour;
        return true;
    case MEAS_UPDATE:
        value = o.dragUpdate ? 1 : 0;
        return true;
    case MEAS_PROMPTS:
        value = o.showPrompts ? 1 : 0;
        return true;
    case MEAS_SHOWLAYOUT:
        value = o.showLayout ? 1 : 0;
        return true;
    case MEAS_DIGITS:
        value = o.digits;
        return true;
    case MEAS_DISPLAYTYPE:
        value = o.labelBits;
        return true;
    case MEASSET_DISPLAYLINEWIDTH:
        value = o.lineWidth;
        return true;
    default:
        return GetOptionAttribute(o, code, value);
    }
}

int SetOptionAttribute(MeasurementOptions& o, int code, int value)
{
    switch (code) {
    case MEAS_DISPBFPTS:
        o.showFitPoints = value != 0;
        return 0;
    case MEAS_MAXLINEPTS:
        if (value < 0 || value > 1000)
            return -7;
        o.linePoints = value;
        return 0;
    case MEAS_MAXCIRCLEPTS:
    case MEAS_MAXARCPTS:
        if (value < 0 || value > 20)
            return -7;
        (code == MEAS_MAXCIRCLEPTS ? o.circlePoints : o.arcPoints) = value;
        return 0;
    case MEAS_PASSFAILTYPE:
        if (value < 0 || value > 2)
            return -7;
        o.passFailType = value;
        return 0;
    case MEAS_DISPCOUNTOPTS:
        o.showCountOptions = value != 0;
        return 0;
    default:
        return -5;
    }
}

bool GetOptionAttribute(const MeasurementOptions& o, int code, int& value)
{
    switch (code) {
    case MEAS_DISPBFPTS:
        value = o.showFitPoints ? 1 : 0;
        return true;
    case MEAS_MAXLINEPTS:
        value = o.linePoints;
        return true;
    case MEAS_MAXCIRCLEPTS:
        value = o.circlePoints;
        return true;
    case MEAS_MAXARCPTS:
        value = o.arcPoints;
        return true;
    case MEAS_PASSFAILTYPE:
        value = o.passFailType;
        return true;
    case MEAS_DISPCOUNTOPTS:
        value = o.showCountOptions ? 1 : 0;
        return true;
    default:
        return false;
    }
}

void MeasurementEntry::SetTolerancePercent(double low, double high)
{
    lower = std::fabs(nominal) * low * 0.01;
    upper = std::fabs(nominal) * high * 0.01;
}

void MeasurementEntry::SetToleranceAbsolute(double low, double high)
{
    lower = low;
    upper = high;
}

bool MeasurementEntry::TestValue(double value)
{
    pass = nominal - lower <= value && value <= nominal + upper;
    return pass;
}

std::string DigitsOnly(std::string_view typed)
{
    std::string digits;
    for (char c : typed.substr(0, 100))
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

int SizeOfDigits(std::string_view digits)
{
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            continue;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<uint16_t>::max())
            value = std::numeric_limits<uint16_t>::max();
    }
    return static_cast<int>(value);
}

} // namespace vtmsur
