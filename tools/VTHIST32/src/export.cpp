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

#include "graphwin/output.h"
#include "graphwin/recordtext.h"

#include <string>

namespace vthist {

namespace {

constexpr const char* kTitle = "Vistrel Prime ヒストグラム統計";
constexpr const char* kPixels = "ピクセル";
constexpr const char* kGreyLevel = "グレイレベル";

// The histogram's files end the HSI channels' names with a full stop.
const char* channelNames(int model)
{
    return model == kColourHsi ? "Hue Saturation Intensity." : graphwin::ModelChannelNames(model);
}

using graphwin::Printed;

// The parts of the output that depend on the task and the image.
class Writer : graphwin::RecordText<HistoTask, HistoWindow> {
public:
    Writer(const HistoTask& task, const HistoWindow& record)
        : RecordText(task, record, record.histo)
        , m_r(record.histo)
    {
    }

    std::string countLabel() const { return graphwin::SpatialUnit(m_calibration.spatial, kPixels); }
    std::string xLabel() const { return graphwin::IntensityUnit(m_calibration.intensity, kGreyLevel); }

    // The header block and the empty line after it.
    std::string header() const
    {
        std::string text = Printed("# %s%s%s", kTitle, "\r\n", "\r\n");
        text += graphwin::HeaderLines(m_window.mainWindow, m_window.imageWindow, m_calibration);
        text += Printed("# Number Of Channels: %d\r\n", m_r.channels >= 3 ? 3 : 1);
        text += Printed("# Number Of Samples: %u\r\n", m_r.binCount);
        if (m_r.channels >= 3)
            text += Printed("# Channels: %s\r\n", channelNames(m_r.colourModel));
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
                text += Printed("#%11s\t", xLabel().c_str());
            text += Printed("%11s\r\n", countLabel().c_str());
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
                text += Printed("\r\n#%11s\t%11s\t%11s\t%11s\r\n\r\n", "X1", "X2", "Area", "%");
            else
                text += Printed("\r\n#%11s\t%11s\t%11s\t%11s\t%11s\r\n", "Mean", "Min", "Max", "Std.Dev", "Sum");
        }
        const int channels = m_r.channels >= 3 ? 3 : 1;
        for (int c = 0; c < channels; ++c) {
            if (range) {
                HistogramRangeStats s {};
                ChannelRangeStats(m_r, c, s);
                text += line({s.x1Value, s.x2Value, s.area, s.percent});
            } else {
                HistogramStats s {};
                ChannelStats(m_r, c, s);
                text += line({s.mean, s.minimum, s.maximum, s.stdDev, s.sum});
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

    const HistogramRecord& m_r;
};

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
    return graphwin::WriteOutputFile(file, flags, HistogramDataText(task, record, flags));
}

int WriteHistogramStats(const HistoTask& task, const std::string& file, const HistoWindow& record, unsigned flags)
{
    return graphwin::WriteOutputFile(file, flags, HistogramStatsText(task, record, flags));
}

bool CopyHistogramText(const HistoTask& task, const HistoWindow& record, unsigned flags)
{
    return graphwin::CopyOutputText(record.mainWindow,
        (flags & kStats) ? HistogramStatsText(task, record, flags) : HistogramDataText(task, record, flags));
}

bool TransferClipboard()
{
    return graphwin::TransferClipboard();
}

} // namespace vthist
