// The text output of a graph window tool.
#include "graphwin/output.h"

#include "kspfx/cliptext.h"
#include "kspfx/kspfx.h"
#include "vtbase/safeappend.h"
#include "vtbase/safefile.h"
#include "vtutil/datafile.h"
#include "vtutil/files.h"

#include <vtsys/winbase.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace graphwin {

// Turns a tool's results into text, delivers that text to a file or the clipboard, and words the
// macro statement for a save. Callers build the whole text in memory first, from number lines,
// units and header lines, and then hand it over in one call. The calibration handles gathered by
// CalibrationOf serve both the unit texts and the header. Writing a file answers 0 or kFileError,
// the clipboard functions answer true or false.
std::string SaveFlagNames(unsigned flags)
{
    using namespace output_flags;
    std::string names = (flags & kStats) ? "+S_STATS" : "+S_DATA";
    static constexpr std::pair<unsigned, const char*> kNames[] = {{kAppend, "+S_APPEND"}, {kHeader, "+S_HEADER"},
        {kLegend, "+S_LEGEND"}, {kXAxis, "+S_X_AXIS"}, {kCoords, "+S_COORDS"}};
    for (const auto& [bit, name] : kNames)
        if (flags & bit)
            names += name;
    return names;
}

std::string FileSaveStatement(std::string_view prefix, const std::string& file, std::string names)
{
    // The list from SaveFlagNames starts with a plus sign, which becomes a space:
    // "+S_DATA+S_HEADER" turns into " S_DATA+S_HEADER", so two spaces follow the comma.
    if (!names.empty())
        names[0] = ' ';
    return std::string(prefix) + "Save(" + PfxMakeQuoteString(file.c_str()) + ", " + names + ")";
}

std::string Printed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char small[512];
    // The result is the full length needed, even if the text was cut: 511 characters fit here, 512
    // need the second pass.
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up the argument list, so it must be started again.
    va_start(args, format);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string FileNumber(double value, WORD commaFlag)
{
    char text[64];
    ftoa(value, text, static_cast<WORD>(9 | commaFlag));
    // The width is a minimum: shorter numbers are padded on the left, longer ones are kept whole.
    return Printed("%11s", text);
}

std::string NumberLine(std::initializer_list<double> values, WORD commaFlag)
{
    std::string line;
    for (const double v : values) {
        // The line is empty only before the first value, because FileNumber pads to 11 characters.
        // An empty list gives just the line end.
        if (!line.empty())
            line += '\t';
        line += FileNumber(v, commaFlag);
    }
    return line + "\r\n";
}

OutputCalibration CalibrationOf(CORIMG image, bool spatial, bool intensity)
{
    OutputCalibration c;
    // A negative image is not asked for its calibration.
    if (image >= 0) {
        if (spatial)
            c.spatial = OpxCalGetSpatial(image);
        if (intensity)
            c.intensity = OpxCalGetIntensity(image);
    }
    return c;
}

std::string SpatialUnit(OPXCAL spatial, const char* fallback)
{
    char unit[OPXCAL_TEXT_SIZE] = {};
    // The fallback is used without a calibration, after a non-zero answer and for an empty unit.
    if (spatial && OpxCalSpatialAttr(spatial, OPXCAL_SP_UNIT, 0, 0, unit) == 0 && unit[0])
        return unit;
    return fallback;
}

std::string IntensityUnit(OPXCAL intensity, const char* fallback)
{
    char unit[OPXCAL_TEXT_SIZE] = {};
    if (intensity && OpxCalIntensityAttr(intensity, OPXCAL_IN_UNIT, 0, 0, unit) == 0 && unit[0])
        return unit;
    return fallback;
}

std::string HeaderLines(HWND mainWindow, HWND imageWindow, const OutputCalibration& calibration)
{
    std::string text;
    // The utility library writes its header lines into a file: a file of
    // its own, read back.
    if (FILE* lines = std::tmpfile()) {
        // The library writes through the descriptor and so moves the file position to the end;
        // without the rewind below, the read would find nothing.
        const HFILE file = fileno(lines);
        FileTimeStamp(file);
        FileImageName(file, mainWindow, imageWindow);
        FileSpatialCalib(file, calibration.spatial);
        FileIntensCalib(file, calibration.intensity);
        std::rewind(lines);
        char piece[512];
        for (size_t n; (n = std::fread(piece, 1, sizeof piece, lines)) > 0;)
            text.append(piece, n);
        std::fclose(lines);
    }
    return text;
}

int WriteOutputFile(const std::string& file, unsigned flags, const std::string& text)
{
    if (file.empty())
        return kFileError;
    vtbase::SafeFile out;
    if (vtbase::openAfterExisting(out, file, (flags & output_flags::kAppend) != 0, "\r\n\r\n") != 0)
        return kFileError;
    out.write(text);
    // Success is reported only after the commit has answered 0.
    return out.commit() == 0 ? 0 : kFileError;
}

bool CopyOutputText(HWND mainWindow, const std::string& text)
{
    // Empty text is refused first, so the clipboard keeps its contents.
    return !text.empty() && pfx::putTextOnClipboard(mainWindow, text);
}

bool TransferClipboard()
{
    // A module already loaded in the process is used before one is loaded. A missing module or
    // entry point gives false.
    HMODULE grid = GetModuleHandle("KSGRID32");
    if (!grid)
        grid = LoadLibrary("KSGRID32");
    auto transfer = grid ? reinterpret_cast<LONG (*)()>(GetProcAddress(grid, "DDEclipboard")) : nullptr;
    return transfer && transfer() == 0;
}

} // namespace graphwin
