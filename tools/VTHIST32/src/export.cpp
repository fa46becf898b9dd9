// A histogram as text: the data file (one line per bin) and the statistics
// file (one line per channel), the same texts on the clipboard and, through
// the clipboard, to the data transfer.
//
// Every number is ftoa's (9 significant digits, with the decimal comma when
// the system uses one) right-aligned in 11 characters; lines end with CR
// LF.  A data file is
//     [header block, "\r\n"]            with S_HEADER
//     [legend line]                     with S_LEGEND
//     [bin value "\t"] count [c1 c2]    one line per bin, the bin value
//                                       with S_X_AXIS
// and a statistics file
//     [header block, "\r\n"] [legend]   as above
//     mean min max SD sum               one line per channel (range mode:
//     or X1 X2 area %                   the values at and between the cursors)
// Appending to an existing file puts "\r\n\r\n" between the old content and
// the new block.
//
// Files are written whole to a temporary file beside the target and renamed
// over it (vtbase::SafeFile); an append copies the old content first, so a
// failed write leaves the old file as it was and a new file never half
// written.
#include "hist.h"

#include "kspfx/cliptext.h"
#include "opxcal.h"
#include "vtbase/safeappend.h"
#include "vtbase/safefile.h"
#include "vtutil/datafile.h"
#include "vtutil/files.h"

#include <vtsys/winbase.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace vthist {

namespace {

constexpr const char* kTitle = "Vistrel Prime ヒストグラム統計";
constexpr const char* kPixels = "ピクセル";
constexpr const char* kGreyLevel = "グレイレベル";

const char* channelNames(int model)
{
    switch (model) {
    case kColourHsi:
        return "Hue Saturation Intensity.";
    case kColourHsv:
        return "Hue Saturation Value";
    case kColourYiq:
        return "Y I Q";
    default:
        return "Red Green Blue";
    }
}

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(static_cast<size_t>(n));
    return out;
}

// The parts of the output that depend on the task and the image.
class Writer {
public:
    Writer(const HistoTask& task, const HistoWindow& record)
        : m_task(task)
        , m_window(record)
        , m_r(record.histo)
    {
        if (m_r.image >= 0) {
            if (m_r.spatialCalibration)
                m_spatial = OpxCalGetSpatial(m_r.image);
            if (m_r.intensityCalibration)
                m_intensity = OpxCalGetIntensity(m_r.image);
        }
    }

    std::string number(double value) const
    {
        char text[64];
        ftoa(value, text, static_cast<WORD>(9 | m_task.commaFlag));
        return printed("%11s", text);
    }

    std::string countLabel() const
    {
        char unit[OPXCAL_TEXT_SIZE] = {};
        if (m_spatial && OpxCalSpatialAttr(m_spatial, OPXCAL_SP_UNIT, 0, 0, unit) == 0 && unit[0])
            return unit;
        return kPixels;
    }

    std::string xLabel() const
    {
        char unit[OPXCAL_TEXT_SIZE] = {};
        if (m_intensity && OpxCalIntensityAttr(m_intensity, OPXCAL_IN_UNIT, 0, 0, unit) == 0 && unit[0])
            return unit;
        return kGreyLevel;
    }

    // The header block and the empty line after it.
    std::string header() const
    {
        std::string text = printed("# %s%s%s", kTitle, "\r\n", "\r\n");
        // The utility library writes its header lines into a file: a file
        // of its own, read back.
        if (FILE* lines = std::tmpfile()) {
            const HFILE file = fileno(lines);
            FileTimeStamp(file);
            FileImageName(file, m_window.mainWindow, m_window.imageWindow);
            FileSpatialCalib(file, m_spatial);
            FileIntensCalib(file, m_intensity);
            std::rewind(lines);
            char piece[512];
            for (size_t n; (n = std::fread(piece, 1, sizeof piece, lines)) > 0;)
                text.append(piece, n);
            std::fclose(lines);
        }
        text += printed("# Number Of Channels: %d\r\n", m_r.channels >= 3 ? 3 : 1);
        text += printed("# Number Of Samples: %u\r\n", m_r.binCount);
        if (m_r.channels >= 3)
            text += printed("# Channels: %s\r\n", channelNames(m_r.colourModel));
        return text + "\r\n";
    }

    std::string data(unsigned flags) const
    {
        std::string text;
        if (flags & kHeader)
            text += header();
        const bool axis = (flags & kXAxis) != 0;
        if (flags & kLegend) {
            if (axis)
                text += printed("#%11s\t", xLabel().c_str());
            text += printed("%11s\r\n", countLabel().c_str());
        }
        const size_t bins = m_r.binCount;
        const bool colour = m_r.channels >= 3;
        text.reserve(text.size() + bins * (axis ? 26 : 13) * (colour ? 2 : 1));
        for (size_t i = 0; i < bins; ++i) {
            if (axis)
                text += number(i < m_r.binValues.size() ? m_r.binValues[i] : 0) + "\t";
            text += number(count(0, i));
            if (colour)
                text += "\t" + number(count(1, i)) + "\t" + number(count(2, i));
            text += "\r\n";
        }
        return text;
    }

    std::string stats(unsigned flags) const
    {
        std::string text;
        if (flags & kHeader)
            text += header();
        const bool range = m_r.displayMode == DisplayMode::Range;
        if (flags & kLegend) {
            if (range)
                text += printed("\r\n#%11s\t%11s\t%11s\t%11s\r\n\r\n", "X1", "X2", "Area", "%");
            else
                text += printed("\r\n#%11s\t%11s\t%11s\t%11s\t%11s\r\n", "Mean", "Min", "Max", "Std.Dev", "Sum");
        }
        const int channels = m_r.channels >= 3 ? 3 : 1;
        for (int c = 0; c < channels; ++c) {
            if (range) {
                HistogramRangeStats s {};
                ChannelRangeStats(m_r, c, s);
                text += number(s.x1Value) + "\t" + number(s.x2Value) + "\t" + number(s.area) + "\t" + number(s.percent)
                    + "\r\n";
            } else {
                HistogramStats s {};
                ChannelStats(m_r, c, s);
                text += number(s.mean) + "\t" + number(s.minimum) + "\t" + number(s.maximum) + "\t" + number(s.stdDev)
                    + "\t" + number(s.sum) + "\r\n";
            }
        }
        return text;
    }

private:
    double count(int channel, size_t i) const
    {
        const size_t at = static_cast<size_t>(channel) * m_r.binCount + i;
        return at < m_r.counts.size() ? m_r.counts[at] : 0;
    }

    const HistoTask& m_task;
    const HistoWindow& m_window;
    const HistogramRecord& m_r;
    OPXCAL m_spatial = 0;
    OPXCAL m_intensity = 0;
};

// The text into `file`, after its old content and a blank line pair when
// appending to a file that exists: 0, or kFileError.
int writeWhole(const std::string& file, bool append, const std::string& text)
{
    if (file.empty())
        return kFileError;
    vtbase::SafeFile out;
    if (vtbase::openAfterExisting(out, file, append, "\r\n\r\n") != 0)
        return kFileError;
    out.write(text);
    return out.commit() == 0 ? 0 : kFileError;
}

} // namespace

std::string HistogramDataText(const HistoTask& task, const HistoWindow& record, unsigned flags)
{
    return Writer(task, record).data(flags);
}

std::string HistogramStatsText(const HistoTask& task, const HistoWindow& record, unsigned flags)
{
    return Writer(task, record).stats(flags);
}

int WriteHistogramData(const HistoTask& task, const std::string& file, const HistoWindow& record, unsigned flags)
{
    return writeWhole(file, (flags & kAppend) != 0, HistogramDataText(task, record, flags));
}

int WriteHistogramStats(const HistoTask& task, const std::string& file, const HistoWindow& record, unsigned flags)
{
    return writeWhole(file, (flags & kAppend) != 0, HistogramStatsText(task, record, flags));
}

bool CopyHistogramText(const HistoTask& task, const HistoWindow& record, unsigned flags)
{
    const std::string text
        = (flags & kStats) ? HistogramStatsText(task, record, flags) : HistogramDataText(task, record, flags);
    // Nothing to copy leaves the clipboard as it was.
    if (text.empty())
        return false;
    return pfx::putTextOnClipboard(record.mainWindow, text);
}

bool TransferClipboard()
{
    HMODULE grid = GetModuleHandle("KSGRID32");
    if (!grid)
        grid = LoadLibrary("KSGRID32");
    auto transfer = grid ? reinterpret_cast<LONG (*)()>(GetProcAddress(grid, "DDEclipboard")) : nullptr;
    return transfer && transfer() == 0;
}

} // namespace vthist
