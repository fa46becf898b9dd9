// The intensity sections of calibration files: "INTENSITY" (the one
// calibration of an image) or "INTENSITY1", "INTENSITY2", ... (a list),
// each with the keys, in the order written:
//
//   ImageClass     the image type the calibration was made for
//   SystemCal      1 when it is the system calibration of its class
//   Name, UnitName texts
//   Type           0 free-form curve, 1 standard optical density,
//                  2 response table
//   InputRange     "low,high"
//   BlackIncident  "black,incident" (optical density only)
//   FitMode, Flags, NumPoints, Point0, Point1, ... ("input,output")
//                  (free-form curves only)
//   NumSamples     the number of samples of the calibration table
//   Response1, Response2, ...
//                  the table's values, each after one blank, lines of
//                  under 100 characters (response tables only)
//   ReferenceCal   1 for a calibration of the reference set
//
// A section exists for the reader while it has an ImageClass.  A value
// that is missing keeps what a new calibration of the calibration library
// has; a value that is there but cannot be used (not a number, refused by
// the library, a table longer than 4096 values, a curve with a point
// missing) is named in the file's problems so the caller can say it.
#ifndef VTCAL32_ICALFORMAT_H
#define VTCAL32_ICALFORMAT_H

#include "calformat.h"
#include "opxcal.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vtcal {

// The most values a response table read from a file holds.
inline constexpr size_t kLargestResponseTable = 4096;

// The values of one intensity calibration, as the calibration library
// holds them.
struct IntensityRecord {
    std::string name, unit;
    int type = 0;
    double low = 0, high = 255;
    double black = 0, incident = 255;
    int fitMode = 0, flags = 0;
    int imageClass = 1;
    int sampleCount = 256;
    std::vector<std::pair<double, double>> points; // (input, output)
    std::vector<double> table;
};

// One intensity section as read.  A `has` flag clear, a count of -1:
// the key was missing or could not be used.
struct IntensitySection {
    std::string section; // "INTENSITY" or "INTENSITY<n>"
    bool hasImageClass = false;
    int imageClass = 0;
    int system = 1, reference = 0;
    std::string name, unit;
    bool hasName = false, hasUnit = false;
    int type = 0;
    double range[2] = {0, 0};
    bool hasRange = false;
    double levels[2] = {0, 0}; // black, incident
    bool hasLevels = false;
    int fitMode = 2, flags = 0; // -1: not set
    int numPoints = 0;
    std::vector<std::pair<double, double>> points;
    bool pointsComplete = false; // all NumPoints points were read
    int numSamples = -1;         // -1: not set
    std::vector<double> table;   // the response table (used with 2 values or more)
};

struct IntensityFile {
    bool single = false; // the section "INTENSITY"; else numbered ones
    std::vector<IntensitySection> sections;
    // What could not be used, in words, in the order met.
    std::vector<std::string> problems;
};

// The intensity sections of a file: "INTENSITY" alone when it has an
// ImageClass, else "INTENSITY1", "INTENSITY2", ... up to the first without
// one.  No section: `sections` is empty.
IntensityFile ReadIntensitySections(const ProfileText& profile);
IntensityFile ReadIntensitySections(std::string_view text);

// The section's values put into a calibration of the library (a new one),
// in the order the reader sets them; a value the library refuses, or a
// text it cuts, is added to `problems`.
void ApplyIntensitySection(OPXCAL calibration, const IntensitySection& section, std::vector<std::string>* problems);

// The values of a calibration of the library; false when it is not one.
bool ReadIntensityValues(OPXCAL calibration, IntensityRecord& values);

// One calibration to write.
struct IntensityOut {
    IntensityRecord values;
    bool system = false, reference = false;
};

// The text of the intensity sections: "INTENSITY" for `single` (the first
// calibration only), else numbered from 1; the writer flags of calformat.h
// (kNoNames, kNoSystem).  Empty when there is nothing to write.
std::string IntensitySectionsText(const std::vector<IntensityOut>& calibrations, bool single, int flags);

// `text` (a file's) without its intensity sections, every other line kept
// byte for byte, with `sections` after it.
std::string ReplaceIntensitySections(const std::string& text, const std::string& sections);

// A number of the intensity sections: `digits` significant digits when
// that reads back as the same double, else the shortest text that does;
// never in the locale's form.
std::string IntensityNumber(double value, int digits);

} // namespace vtcal

#endif // VTCAL32_ICALFORMAT_H
