// A profile as text: the data file (one line per sample) and the statistics
// file (one line per channel), the same texts on the clipboard and, through
// the clipboard, to the data transfer, and the output commands that record
// what they did.
//
// Every number is ftoa's (flags 9, with the decimal comma when the system
// uses one) right-aligned in 11 characters; lines end with CR LF.  A data
// file is
//     [header block, "\r\n"]            with S_HEADER
//     [legend line]                     with S_LEGEND
//     [i x y distance] value [v1 v2]    one line per sample, the prefix by
//                                       S_X_AXIS and S_COORDS
// and a statistics file
//     [header block, "\r\n"] [legend]   as above
//     mean min max SD sum               one line per channel (range mode:
//     or x1 y1 x2 y2 area %             the values at and between the cursors)
// Appending to an existing file puts "\r\n\r\n" between the old content and
// the new block.
//
// Files are written whole to a temporary file beside the target and renamed
// over it (vtbase::SafeFile); an append copies the old content first, so a
// failed write leaves the old file as it was and a new file never half
// written.
#include "prof.h"

#include "graphwin/output.h"
#include "graphwin/recordtext.h"
#include "opxcal.h"
#include "opxhst.h"
#include "vtbase/file.h"
#include "vtproto/appmsg.h"
#include "vtutil/files.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vtprof {

namespace {

constexpr const char* kDataTitle = " ﾌﾟﾛﾌｧｲﾙﾃﾞｰﾀ";
constexpr const char* kStatsTitle = " ﾌﾟﾛﾌｧｲﾙ統計";
constexpr const char* kChannelCount = "ﾁｬﾝﾈﾙ数";
constexpr const char* kSampleCount = "ｻﾝﾌﾟﾙ数";
constexpr const char* kChannelNames = "# ﾁｬﾝﾈﾙ: ";
constexpr const char* kPixel = "ﾋﾟｸｾﾙ";
constexpr const char* kDistance = "距離";
constexpr const char* kGreyLevel = "ｸﾞﾚｲﾚﾍﾞﾙ";
constexpr const char* kArea = "面積";
constexpr const char* kMean = "平均:";
constexpr const char* kMinimum = "最小";
constexpr const char* kMaximum = "最大";
constexpr const char* kStdDev = "標準偏差:";
constexpr const char* kSum = "合計";

using graphwin::Printed;

// The parts of the output that depend on the task and the image.
class Writer : graphwin::RecordText<ProfileTask, ProfileWindow> {
public:
    Writer(const ProfileTask& task, ProfileWindow& record)
        : RecordText(task, record, record.profile)
        , m_r(record.profile)
        , m_spatial(m_calibration.spatial)
    {
        if (m_spatial) {
            double size = 0;
            if (OpxCalSpatialAttr(m_spatial, OPXCAL_SP_PIXEL_SIZE, 0, 0, &size) == 0 && size > 0)
                m_sx = size;
            if (OpxCalSpatialAttr(m_spatial, OPXCAL_SP_PIXEL_SIZE, 1, 0, &size) == 0 && size > 0)
                m_sy = size;
        }
    }

    std::string distanceUnit() const { return graphwin::SpatialUnit(m_spatial, kDistance); }
    std::string valueLabel() const { return graphwin::IntensityUnit(m_calibration.intensity, kGreyLevel); }

    // The header block with its title, and the empty line after it.
    std::string header(const char* title) const
    {
        char caption[REQ_TEXT_BUFFER_SIZE] = {};
        pfx::Request(m_window.mainWindow, REQ_GET_CAPTION, caption);
        std::string text = Printed("# %s%s\r\n\r\n", caption, title);
        text += graphwin::HeaderLines(m_window.mainWindow, m_window.imageWindow, m_calibration);
        text += Printed("# %s: %d%s", kChannelCount, m_r.channels, "\r\n");
        text += Printed("# %s: %d%s", kSampleCount, m_r.sampleCount, "\r\n");
        if (m_r.channels >= 3)
            text += std::string(kChannelNames) + graphwin::ModelChannelNames(m_r.colourModel) + "\r\n";
        return text + "\r\n";
    }

    std::string data(unsigned flags) const
    {
        std::string text;
        if (flags & kHeader)
            text += header(kDataTitle);
        const bool coords = (flags & kCoords) != 0, axis = (flags & kXAxis) != 0;
        if (flags & kLegend) {
            if (coords && axis)
                text += Printed("#%11s\t%11s\t%11s\t%11s\t", kPixel, "X", "Y", distanceUnit().c_str());
            else if (coords)
                text += Printed("%11s\t%11s\t", "X", "Y");
            else if (axis)
                text += Printed("#%11s\t%11s\t", kPixel, distanceUnit().c_str());
            text += Printed("%11s%s", valueLabel().c_str(), "\r\n");
        }
        const int n = m_r.sampleCount;
        const size_t count = static_cast<size_t>(n);
        for (size_t i = 0; i < count; ++i) {
            const double x = i < m_r.xPositions.size() ? m_r.xPositions[i] * m_sx : 0;
            const double y = i < m_r.yPositions.size() ? m_r.yPositions[i] * m_sy : 0;
            const double d = i < m_r.distances.size() ? m_r.distances[i] : 0;
            const int index = static_cast<int>(i) + 1;
            if (coords && axis)
                text += Printed("%11d\t%s\t%s\t%s\t", index, number(x).c_str(), number(y).c_str(), number(d).c_str());
            else if (coords)
                text += number(x) + "\t" + number(y) + "\t";
            else if (axis)
                text += Printed("%11d\t%s\t", index, number(d).c_str());
            text += number(value(0, i));
            if (m_r.channels >= 3)
                text += "\t" + number(value(1, i)) + "\t" + number(value(2, i));
            text += "\r\n";
        }
        return text;
    }

    std::string stats(unsigned flags) const
    {
        std::string text;
        if (flags & kHeader)
            text += header(kStatsTitle);
        const bool range = m_window.displayMode == 2;
        if (flags & kLegend) {
            if (range)
                text += Printed(
                    "%s#%11s\t%11s\t%11s\t%11s\t%11s\t%11s%s", "\r\n", "X1", "Y1", "X2", "Y2", kArea, "%", "\r\n\r\n");
            else
                text += Printed("\r\n#%11s\t%11s\t%11s\t%11s\t%11s\r\n\r\n", kMean, kMinimum, kMaximum, kStdDev, kSum);
        }
        const int channels = m_r.channels >= 3 ? 3 : 1;
        for (int c = 0; c < channels; ++c) {
            if (range) {
                ProfileRangeStats s {};
                ComputeRangeStats(m_r, c, s);
                if (channels == 1)
                    m_r.rangeStats = s;
                text += line({s.lowDistance, s.lowValue, s.highDistance, s.highValue, s.area, s.percent});
            } else {
                ProfileStats s = m_r.stats;
                if (channels == 3) {
                    s = {};
                    const std::span<const double> v = m_r.Channel(c);
                    if (!v.empty())
                        OpxHstArrayStats(v.data(), static_cast<int>(v.size()), &s.sum);
                }
                text += line({s.mean, s.minimum, s.maximum, s.stdDev, s.sum});
            }
        }
        return text;
    }

private:
    double value(int channel, size_t i) const
    {
        const size_t at = static_cast<size_t>(channel) * static_cast<size_t>(m_r.sampleCount) + i;
        return at < m_r.values.size() ? m_r.values[at] : 0;
    }

    ProfileRecord& m_r;
    OPXCAL m_spatial = 0;
    double m_sx = 1, m_sy = 1;
};

} // namespace

std::string ProfileDataText(const ProfileTask& task, ProfileWindow& record, unsigned flags)
{
    return Writer(task, record).data(flags);
}

std::string ProfileStatsText(const ProfileTask& task, ProfileWindow& record, unsigned flags)
{
    return Writer(task, record).stats(flags);
}

int WriteProfileData(const ProfileTask& task, const std::string& file, ProfileWindow& record, unsigned flags)
{
    return graphwin::WriteOutputFile(file, flags, ProfileDataText(task, record, flags));
}

int WriteProfileStats(const ProfileTask& task, const std::string& file, ProfileWindow& record, unsigned flags)
{
    return graphwin::WriteOutputFile(file, flags, ProfileStatsText(task, record, flags));
}

bool CopyProfileToClipboard(const ProfileTask& task, ProfileWindow& record, unsigned flags)
{
    return graphwin::CopyOutputText(record.mainWindow,
        (flags & kStats) ? ProfileStatsText(task, record, flags | kStats)
                         : ProfileDataText(task, record, flags | kData));
}

std::string SaveFlagText(unsigned flags, bool file)
{
    unsigned named = flags;
    if (!file)
        named &= ~static_cast<unsigned>(kAppend);
    // The statistics have no axis and no coordinates to name.
    if (flags & kStats)
        named &= ~static_cast<unsigned>(kXAxis | kCoords);
    return graphwin::SaveFlagNames(named);
}

int RunOutputCommand(ProfileTask& task, ProfileWindow& record, int command, const std::string& file)
{
    const unsigned outputBits = task.fileBits & (kHeader | kLegend | kXAxis | kCoords);
    unsigned flags = 0;
    int result = 0;
    std::string statement;
    if (command == 1101 || command == 1104 || command == 1105 || command == 1106) {
        const bool data = command == 1101 || command == 1104;
        flags = (data ? kData : kStats) | ((command == 1104 || command == 1106) ? static_cast<unsigned>(kAppend) : 0u)
            | outputBits;
        result = data ? WriteProfileData(task, file, record, flags) : WriteProfileStats(task, file, record, flags);
        statement = graphwin::FileSaveStatement("VtProf", file, SaveFlagText(flags, true));
    } else if (command == 1107) {
        result = CopyProfileToClipboard(task, record, 0) ? 0 : -1;
        statement = "VtProfSave(\"\", S_CLIPBOARD)";
    } else if (command == 1108) {
        flags = task.transferBits & static_cast<unsigned>(kStats | kHeader | kLegend | kXAxis | kCoords);
        result = CopyProfileToClipboard(task, record, flags) ? 0 : -1;
        if (result == 0) {
            result = graphwin::TransferClipboard() ? 0 : -1;
        }
        statement = "VtProfSave(\"\", S_DDE" + SaveFlagText(flags, false) + ")";
    } else {
        return MACRO_UNKNOWN_COMMAND;
    }
    // Only what was done is recorded: a file that could not be written
    // leaves nothing to repeat.
    if (result == 0)
        pfx::Record(record.mainWindow, statement);
    return result;
}

} // namespace vtprof
