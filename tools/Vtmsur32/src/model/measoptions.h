// The options of the measurement tool that the advanced page and the
// attribute setter share: best-fit point limits, the pass/fail test with
// its default tolerance, the display of best-fit points and the spot-count
// dialog, kept in the settings section "Measurements" and read back with
// every out-of-range value replaced by its default.  Beside them: one row
// of the measurement table as the pass/fail test sees it, and the text
// rule of the spot count's minimum-size box.
#pragma once

#include <string>
#include <string_view>

namespace vtmsur {

// Attribute codes of VtMeasAttr for the options kept here.
enum OptionAttribute : int {
    MEAS_DISPBFPTS = 44,
    MEAS_MAXLINEPTS = 45,
    MEAS_MAXCIRCLEPTS = 46,
    MEAS_MAXARCPTS = 47,
    MEAS_PASSFAILTYPE = 48,
    MEAS_DISPCOUNTOPTS = 49,
};

// Pass/fail types.
enum PassFailType : int { MPF_NONE = 0, MPF_TOLERANCES = 1, MPF_MINMAX = 2 };

struct MeasurementOptions {
    int passFailType = MPF_TOLERANCES;
    bool defaultTolerancePercent = false;
    double defaultTolerance = 0.001;
    bool showFitPoints = false;
    int linePoints = 10;
    int circlePoints = 3;
    int arcPoints = 3;
    bool showCountOptions = true;
    bool keepMinimumSize = true;
    int minimumSize = 1; // pixels, 16-bit
};

// Reads a stored value of the settings: what the store gives for a key,
// `fallback` when it holds none.
struct OptionStore {
    virtual ~OptionStore() = default;
    virtual int getInt(const char* key, int fallback) const = 0;
    virtual double getDouble(const char* key, double fallback) const = 0;
    virtual void setInt(const char* key, int value) = 0;
    virtual void setDouble(const char* key, double value) = 0;
};

// The options as the store holds them, each value outside its range
// replaced by its default ("LinePoints" 2-1000, "CirclePoints" and
// "ArcPoints" 3-20, "ToleranceType" 0-2, "DftTolType" and "ShowBFPoints"
// 0 or 1, "DftTolerance" strictly between 1e-37 and 1e37); the minimum
// spot size is read only while it is kept ("UseForAll").
MeasurementOptions LoadOptions(const OptionStore& store);
void SaveOptions(const MeasurementOptions& options, OptionStore& store);

// The attribute setter's part for codes 44-49: 0, or -7 (options
// unchanged) for a value outside what the code accepts (45: 0-1000, 46
// and 47: 0-20, 48: 0-2; 44 and 49 take any value, non-zero as 1).  -5
// for a code that is not one of these.
int SetOptionAttribute(MeasurementOptions& options, int code, int value);
// The option of code 44-49 as VtMeasGet(1000 + code) reads it; false for
// another code.
bool GetOptionAttribute(const MeasurementOptions& options, int code, int& value);

// One row of the measurement table as the pass/fail test sees it.
struct MeasurementEntry {
    double nominal = 0;
    double lower = 0; // tolerance below the nominal
    double upper = 0; // tolerance above it
    bool pass = false;

    // Tolerances as percentages of |nominal|.
    void SetTolerancePercent(double low, double high);
    void SetToleranceAbsolute(double low, double high);
    // pass := nominal - lower <= value <= nominal + upper.
    bool TestValue(double value);
};

// The minimum-size box keeps only the digits of what is typed (at most 100
// characters): "1a2" leaves "12".
std::string DigitsOnly(std::string_view typed);
// The size the digits stand for, cut to the 16-bit size the count keeps
// (0 for no digits).
int SizeOfDigits(std::string_view digits);

} // namespace vtmsur
