// The text of calibration files (*.cal, VtRef.cal): profile (INI) files
// whose spatial sections are "SPATIAL" (the one calibration of an image)
// or "SPATIAL1", "SPATIAL2", ... (a list), each with the keys CalibName,
// UnitName, PixPerUnit ("x, y"), Origin ("x, y"), AngleOffset, SystemCal
// and ReferenceCal.
//
// The file is read once and its sections are looked up in memory, by the
// rules the program's profile functions follow (names without regard to
// case, blanks around names and values dropped, ';' comments, one pair of
// quotes around a value dropped, the first section and key of a name
// counting), so a file of 10,000 calibrations is read in one pass.  It is
// written whole: the caller replaces the file with the text in one step.
#ifndef VTCAL32_CALFORMAT_H
#define VTCAL32_CALFORMAT_H

#include "opxcal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vtcal {

// One spatial section as read: what each key gave.  A key that is missing,
// empty or not the numbers it must hold leaves its `has` flag clear and
// the calibration keeps what the calibration library gives a new one.
struct SpatialSection {
    std::string section; // "SPATIAL" or "SPATIAL<n>"
    std::string name, unit;
    bool hasName = false, hasUnit = false;
    double pixelsPerUnit[2] = {1, 1};
    bool hasPixelsPerUnit = false;
    double origin[2] = {0, 0};
    bool hasOrigin = false;
    double angle = 0;
    bool hasAngle = false;
    int system = 0, reference = 0;
};

// What a calibration file holds of spatial calibrations.
struct SpatialFile {
    bool single = false; // the section "SPATIAL"; else numbered ones
    std::vector<SpatialSection> sections;
    // Values that could not be used, in words ("[SPATIAL2] PixPerUnit
    // \"0, 0\": ..."), in the order met.
    std::vector<std::string> problems;
};

// The sections of a profile file's text, parsed once.
class ProfileText {
public:
    explicit ProfileText(std::string_view text);
    // The value of key in section as the profile functions answer it into
    // a buffer of `bufferSize` bytes (cut to bufferSize - 1); empty when
    // either is missing.
    std::string value(std::string_view section, std::string_view key, size_t bufferSize = 128) const;
    bool hasSection(std::string_view section) const;
    // Whether the section holds the key (with any value, empty too).
    bool hasKey(std::string_view section, std::string_view key) const;

private:
    struct Section {
        std::vector<std::pair<std::string, std::string>> keys; // name (lower case), value
    };
    std::unordered_map<std::string, Section> m_sections; // by lower-case name; the first of a name
};

// The spatial sections of a calibration file's text: "SPATIAL" alone when
// it exists (with a non-empty PixPerUnit), else "SPATIAL1", "SPATIAL2", ...
// while the next one exists.  No section: `sections` is empty.
SpatialFile ReadSpatialSections(std::string_view text);
SpatialFile ReadSpatialSections(const ProfileText& profile);

// Puts the values a section gave into a calibration of the calibration
// library; a value the library refuses (0 pixels per unit) is added to
// `problems`.
void ApplySection(OPXCAL calibration, const SpatialSection& section, std::vector<std::string>* problems);

// A number as the files hold it: "%f" (six decimals) when that reads back
// as the same double, else the shortest text that does, so no value is
// lost through a save; never in the locale's form.
std::string FormatNumber(double value);

// A name or unit as one value line: line breaks become blanks, and quotes
// keep blanks at the ends (and quotes of its own there) through a reading.
std::string ValueText(std::string text);

// The decimal numbers of a value split at blanks, tabs and commas: true
// when its first `count` tokens are numbers (each token whole, finite).
bool ParseNumbers(std::string_view text, double* out, int count);

// One calibration to write.
struct SpatialOut {
    OPXCAL calibration = nullptr;
    bool system = false, reference = false;
};

// Writer flags: 1 every CalibName empty, 2 every SystemCal "0".
inline constexpr int kNoNames = 1;
inline constexpr int kNoSystem = 2;

// The text of the spatial sections: "SPATIAL" for `single` (one
// calibration), else numbered from 1.  Empty when there is nothing to write.
std::string SpatialSectionsText(const std::vector<SpatialOut>& calibrations, bool single, int flags);

// ---- The files themselves ----
// The largest calibration file read (a file of 10,000 calibrations holds
// about 2.5 MB).
inline constexpr uint64_t kLargestCalibrationFile = uint64_t(64) << 20;

// A file name as macros give it, with the folders of either system.
std::string CalibrationPath(std::string name);
// The file whole: 0, or the reason (an errno or a vtbase file code), with
// `why` the sentence that says it.
int ReadCalibrationFile(const std::string& path, std::string& text, std::string& why);
// Replaces the file with `text` in one step (a temporary file beside it,
// then a rename): the old file stays whole whatever fails.  A file that
// holds the text already is not written again.  0, or the errno with `why`.
int ReplaceCalibrationFile(const std::string& path, const std::string& text, std::string& why);

} // namespace vtcal

#endif // VTCAL32_CALFORMAT_H
