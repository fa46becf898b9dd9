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

} // namespace

MeasurementOptions LoadOptions(const OptionStore& store)
{
    const MeasurementOptions d;
    MeasurementOptions o;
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
