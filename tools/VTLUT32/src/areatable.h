// The area statistics of pseudo-colour divisions as numbers and as text:
// the areas the divisions cover, summed from a histogram of the image's
// area of interest; the tab-separated area table (".pc") written to files,
// the clipboard and spreadsheets; and the flag texts of the VtPcSaveData
// statements that repeat an output.  Nothing here touches a window, an
// image or a file.
#ifndef VTLUT32_AREATABLE_H
#define VTLUT32_AREATABLE_H

#include <array>
#include <cstdint>
#include <string>

namespace vtlut {

inline constexpr int kAreaDivisions = 256;

// The output options of an area table, tool-wide: a line of column titles,
// a first column with the division number, two closing lines of
// statistics.
struct AreaOutputOptions {
    bool header = true;
    bool divisionNumbers = true;
    bool statistics = false;
};

// The bits of VtPcSaveData's flags (the macro language's constants).
enum SaveDataFlag : int {
    kSaveAppend = 0x0001,    // S_APPEND
    kSaveStats = 0x0002,     // S_STATS
    kSaveClipboard = 0x0010, // S_CLIPBOARD
    kSaveHeader = 0x0100,    // S_HEADER
    kSaveXAxis = 0x0400,     // S_X_AXIS
    kSaveDde = 0x1000,       // S_DDE
};

// The options the flags ask for.
AreaOutputOptions OptionsFromFlags(int flags);

// The divisions of a pseudo-colour: `count` divisions over the display
// levels lower..upper; boundaries[k] is the last level of division k + 1
// (boundary count - 1 is `upper`; the sequence never decreases).
struct DivisionLimits {
    int count = 0;
    int lower = 0;
    int upper = 255;
    const int16_t* boundaries = nullptr;

    // The first and last display level of division i (1-based).  An empty
    // division (its boundary equal to the one before) has its first level
    // one above its last.
    int firstLevel(int i) const { return i == 1 ? lower : boundaries[i - 2] + 1; }
    int lastLevel(int i) const { return boundaries[i - 1]; }
};

// The areas of the divisions and their statistics.
struct DivisionAreas {
    std::array<double, kAreaDivisions> area {};
    std::array<double, kAreaDivisions> percent {};
    double minimum = 0, maximum = 0, mean = 0, stdDev = 0, total = 0;
};

// How the histogram's bins stand for pixel values.
struct HistogramScale {
    // Whether the image is shown through a display range: the bins are then
    // raw values (bin b holds the values from b x step), and the division
    // boundaries map onto rangeLow..rangeHigh.  Otherwise bin d is display
    // level d.
    bool rangeInUse = false;
    int rangeLow = 0, rangeHigh = 255;
    int step = 1;
    // The calibrated area of one pixel (1 uncalibrated).
    double pixelArea = 1.0;
};

// The areas of the divisions from `binCount` pixel counts:
//  - without a display range, division j sums the bins of its levels
//    (firstLevel..lastLevel); pixels outside lower..upper count nowhere;
//  - with a display range the bins are walked upwards, moving on to the
//    next division (one per bin at most) when a bin's value passes the
//    current division's limit rangeLow + boundary x (rangeHigh - rangeLow)
//    / 255; the last division takes every bin after that, and every bin
//    counts in the total (with one division, the bins above its limit in
//    the total only).
// The counts are summed first and each sum is then multiplied by the pixel
// area; the total is the summed count times the pixel area.  Percentages
// are of the total (0 when the total is 0); mean and standard deviation are
// over the divisions (all statistics 0 without divisions).
DivisionAreas SumDivisionAreas(
    const double* bins, int binCount, const DivisionLimits& divisions, const HistogramScale& scale);

// The area table text: lines end with CR LF, fields are separated by tabs,
// numbers are right-aligned in fields of 10.  Limits are display levels;
// areas are written as integers (truncated), percentages and statistics as
// ftoa text of width 10 (with a decimal comma when `decimalComma`).
std::string AreaTableText(
    const DivisionLimits& divisions, const DivisionAreas& areas, const AreaOutputOptions& options, bool decimalComma);

// The flag text of the VtPcSaveData statement that saves (or appends) a
// table with these options: "S_APPEND + S_HEADER + S_X_AXIS + S_STATS" as
// far as they are on, "0" with none.
std::string SaveFlagText(bool append, const AreaOutputOptions& options);
// The flag text of a copy to the clipboard (first "S_CLIPBOARD") or a
// transfer to a spreadsheet (first "S_DDE"): the first flag, then " +
// S_HEADER", " + S_X_AXIS" and " + S_STATS" for the options that are on.
std::string TransferFlagText(const char* first, const AreaOutputOptions& options);
// "VtPcSaveData(\"path\", flags)".
std::string SaveDataStatement(const std::string& path, const std::string& flagText);

} // namespace vtlut

#endif // VTLUT32_AREATABLE_H
