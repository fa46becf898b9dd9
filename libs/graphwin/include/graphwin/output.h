// The text output of a graph window tool (its data and statistics files,
// the same texts on the clipboard and through it to the data transfer):
// the numbers as the files write them, the image's calibrations and their
// units, the header lines of the utility library, the file written whole,
// and the flag names of the save statements that repeat an output.
#ifndef GRAPHWIN_OUTPUT_H
#define GRAPHWIN_OUTPUT_H

#include "corimg.h"
#include "opxcal.h"

#include <vtsys/windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace graphwin {

// The flags of the tools' save commands and output commands (S_APPEND ...
// S_PRINTER of the macro language), for `using namespace` in a tool.
namespace output_flags {
enum : unsigned {
    kAppend = 0x1,
    kStats = 0x2,
    kData = 0x4,
    kStatsFile = 0x8, // the statistics (or the range values) to a file
    kClipboard = 0x10,
    kTable = 0x40,
    kGraph = 0x80,
    kHeader = 0x100,
    kLegend = 0x200,
    kXAxis = 0x400,
    kCoords = 0x800,
    kDde = 0x1000,
    kPrinter = 0x4000,
};
} // namespace output_flags

// The flag names of a recorded save statement: "+S_STATS" or "+S_DATA",
// then "+S_APPEND", "+S_HEADER", "+S_LEGEND", "+S_X_AXIS" and "+S_COORDS"
// where `flags` has them.
std::string SaveFlagNames(unsigned flags);
// The statement that repeats a save into `file` with the flag `names`
// (their first "+" a space): <prefix>Save("file",  S_DATA+S_HEADER).
std::string FileSaveStatement(std::string_view prefix, const std::string& file, std::string names);

// The answer of a file that cannot be written.
inline constexpr int kFileError = -992;

// printf into a string of any length.
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ftoa's nine significant digits (`commaFlag` 0x800 for the decimal
// comma) right-aligned in 11 characters.
std::string FileNumber(double value, WORD commaFlag);
// A line of such numbers, a tab between two, ended by CR LF.
std::string NumberLine(std::initializer_list<double> values, WORD commaFlag);

// The calibrations the output names: the image's spatial and intensity
// calibration where the record has them switched on (0 where off or
// missing).
struct OutputCalibration {
    OPXCAL spatial = 0;
    OPXCAL intensity = 0;
};
OutputCalibration CalibrationOf(CORIMG image, bool spatial, bool intensity);
// The calibration's unit, or `fallback` without one.
std::string SpatialUnit(OPXCAL spatial, const char* fallback);
std::string IntensityUnit(OPXCAL intensity, const char* fallback);

// The utility library's header lines: time stamp, image name, spatial and
// intensity calibration.
std::string HeaderLines(HWND mainWindow, HWND imageWindow, const OutputCalibration& calibration);

// `text` into `file` whole, after its old content and a blank line pair
// when `flags` has kAppend and the file exists (through a temporary file
// renamed over it, so a failed write leaves the old file as it was): 0, or
// kFileError when it cannot be written.
int WriteOutputFile(const std::string& file, unsigned flags, const std::string& text);

// `text` onto the clipboard; false when there is nothing to put there (the
// clipboard keeps what it held) or the clipboard could not be had.
bool CopyOutputText(HWND mainWindow, const std::string& text);

// The clipboard's text sent to the spreadsheet program (the grid library's
// transfer); false when no program took it.
bool TransferClipboard();

} // namespace graphwin

#endif // GRAPHWIN_OUTPUT_H
