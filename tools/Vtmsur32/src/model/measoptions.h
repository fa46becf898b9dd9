// The options of the measurement tool that the options pages and the
// attribute setter share: the display and behaviour options of the options
// page (angle rule, updating while dragging, statistics table, prompts,
// thickness label, colours, digits, label contents, line width), best-fit
// point limits, the pass/fail test with its default tolerance, the display
// of best-fit points and the spot-count dialog, kept in the settings
// section "Measurements" and read back with every out-of-range value
// replaced by its default.  Beside them: one row
// of the measurement table as the pass/fail test sees it, and the text
// rule of the spot count's minimum-size box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtmsur {

// Attribute codes of VtMeasAttr for the options kept here.
enum OptionAttribute : int {
    MEAS_STATS = 0,
    MEAS_DISPCOLOR = 1,
    MEAS_LABELCOLOR = 2,
    MEAS_THICKMODE = 3,
    MEAS_ANGLE180 = 10,
    MEAS_MEASCOLOR = 40,
    MEAS_UPDATE = 41,
    MEAS_PROMPTS = 42,
    MEAS_SHOWLAYOUT = 43,
    MEAS_DISPBFPTS = 44,
    MEAS_MAXLINEPTS = 45,
    MEAS_MAXCIRCLEPTS = 46,
    MEAS_MAXARCPTS = 47,
    MEAS_PASSFAILTYPE = 48,
    MEAS_DISPCOUNTOPTS = 49,
    MEAS_DIGITS = 51, // recorded by no control: the digits edit records nothing
    MEAS_DISPLAYTYPE = 52,
    MEASSET_DISPLAYLINEWIDTH = 53,
};

// The bits of the label contents ("DisplayType").
enum LabelBits : int { kLabelName = 1, kLabelValue = 2, kLabelUnit = 4 };

// The eight colours of the colour boxes (index -> RGB colour reference).
inline constexpr uint32_t kColourTable[8]
    = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF, 0x000000};
// The colour of an index, red for one outside 0-7.
uint32_t OptionColour(int index);

// Pass/fail types.
enum PassFailType : int { MPF_NONE = 0, MPF_TOLERANCES = 1, MPF_MINMAX = 2 };

struct MeasurementOptions {
    // The options page.
    bool constrainAngles = false; // angles in 0-180 degrees
    bool dragUpdate = false;      // measurements follow a feature while it is dragged
    bool showStatistics = false;  // the statistics table of the features page
    bool showPrompts = true;      // a prompt when a feature is created
    int thicknessMode = 0;        // thickness label: 0 minimum, 1 maximum, 2 both
    int featureColour = 3;        // indexes into kColourTable
    int measureColour = 0;
    int labelColour = 1;
    int digits = 7; // significant digits, 3-20
    int labelBits = kLabelName;
    int lineWidth = 1;      // 1-99
    bool showLayout = true; // the stored layout in the loading prompt
    // The advanced options page.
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
// The options page's keys: "ConstrainAngles", "DragUpdate" 0 or 1
// (else 0), "ShowFeatureStats" 0 or 1 (0 when missing, 1 when out of
// range), "ShowFeaturePrompts" 0 or 1 (else 1), "ThicknessMode" 0-2
// (else 0), "FeatureColor" 0-7 (else 3), "MeasureColor" (else 0),
// "LabelColor" (else 1), "SignificantDigits" 3-20 (else 7), "DisplayType"
// 0-7 (else 1), "LineWidth" 1-99 (else 1); "ShowFeatureLayout" 0 or 1
// (else 1).
MeasurementOptions LoadOptions(const OptionStore& store);
// Everything but the options page's keys, which `SaveDisplayOptions`
// writes.
void SaveOptions(const MeasurementOptions& options, OptionStore& store);
// The options page's keys: "ShowFeaturePrompts" and "ShowFeatureLayout"
// always, the others only when `pageWindowMade` (the page's window was made
// in this run: what it shows is what the user chose).
void SaveDisplayOptions(const MeasurementOptions& options, OptionStore& store, bool pageWindowMade);

// What the tool must show again after an attribute changed.
enum AttributeRefresh : unsigned {
    kRefreshNone = 0,
    kRefreshFeatureTable = 1,     // the features page (rows and statistics)
    kRefreshMeasurementTable = 2, // the measurement table
    kRefreshFeatures = 4,         // the features recomputed
    kRefreshFitPoints = 8,        // best-fit points shown or hidden
    kRefreshFeatureColour = 16,
    kRefreshMeasureColour = 32,
    kRefreshLabelColour = 64,
    kRefreshLabels = 128, // labels written again (contents, digits)
    kRefreshLineWidth = 256,
    kRefreshAngleRule = 512,  // the documents take the angle rule
    kRefreshDigits = 1024,    // the documents take the digits
    kRefreshPage = 2048,      // the options pages show the options again
    kRefreshThickness = 4096, // the thickness features show the lines of the thickness label mode
};

struct AttributeResult {
    int result = 0; // 0, or -7 (options unchanged)
    unsigned refresh = kRefreshNone;
};

// VtMeasAttr's setter on the options: 0 and what must be shown again, or
// -7 with nothing changed for a value outside what the code accepts (1, 2
// and 40: 0-7; 3: 0-2; 45: 0-1000; 46 and 47: 0-20; 48: 0-2; 51: 3-20;
// 53: 1-99) and for codes 9 and 11.  The switches (0, 10, 41-44, 49) take
// any value, non-zero as 1; 52 keeps the three label bits of any value.
// Other codes change nothing and give 0.
AttributeResult SetMeasurementAttribute(MeasurementOptions& options, int code, int value);
// The values a ranged code takes; false for codes that take any value
// and for 9 and 11, which take none.
bool AttributeLimits(int code, int& low, int& high);
// The option of `code` as VtMeasGet(1000 + code) reads it; false for a code
// that is none of SetMeasurementAttribute's options.
bool GetMeasurementAttribute(const MeasurementOptions& options, int code, int& value);

// The part of SetMeasurementAttribute for codes 44-49: 0, or -7 (options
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
