// Counting: the image's area of interest through the histogram library,
// the calibrated re-binning, the cumulative view, and the histogram of an
// image without a window.
#include "histo.h"

#include "opxaoi.h"
#include "opxcal.h"
#include "opxhst.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace vthist {

namespace {

// An area of the image's current frame clipped to its area of interest,
// closed when it goes.
class ReadArea {
public:
    explicit ReadArea(CORIMG image)
        : m_area(OpxAoiOpenArea(image, 1, nullptr))
    {
    }
    ReadArea(const ReadArea&) = delete;
    ReadArea& operator=(const ReadArea&) = delete;
    ~ReadArea()
    {
        if (m_area)
            OpxAoiCloseArea(m_area);
    }
    CORAREA get() const { return m_area; }

private:
    CORAREA m_area;
};

// The histogram library's colour models (OPXOP32's OPX_MODEL_): 0 RGB,
// 1 HSI, 2 HSV, 3 YIQ.
constexpr int kLibraryRgb = 0;

// The library's colour model of the record: the record's model for a
// colour image, RGB for the others.
int libraryModel(const HistogramRecord& record)
{
    if (record.channels != 3 || record.colourModel < kColourRgb || record.colourModel > kColourYiq)
        return kLibraryRgb;
    return record.colourModel - kColourRgb;
}

void clearCounts(HistogramRecord& record)
{
    if (!record.counts.empty())
        std::fill(record.counts.data(), record.counts.data() + record.counts.size(), 0.0);
    if (!record.plainCounts.empty())
        std::fill(record.plainCounts.data(), record.plainCounts.data() + record.plainCounts.size(), 0.0);
}

// Keeps the counts as the plain counts and makes the counts their running
// sums, channel by channel.
bool makeCumulative(HistogramRecord& record)
{
    const size_t total = size_t(record.binCount) * size_t(record.channels);
    if (record.plainCounts.size() != total && !record.plainCounts.Allocate(total))
        return false;
    std::memcpy(record.plainCounts.data(), record.counts.data(), total * sizeof(double));
    for (int c = 0; c < record.channels; ++c) {
        double* k = record.counts.data() + size_t(c) * record.binCount;
        for (uint32_t i = 1; i < record.binCount; ++i)
            k[i] += k[i - 1];
    }
    return true;
}

// With manual Y, the Y range becomes the extremes of the statistics
// channel's displayed counts between the cursors.
void fitManualY(HistogramRecord& record)
{
    if (!record.manualY)
        return;
    const std::span<const double> k = record.Channel(record.statsChannel);
    const auto [a, b] = SortCursorPair(record.cursors);
    if (k.empty() || a < 0 || size_t(b) >= k.size())
        return;
    MinMaxOfValues(k.subspan(size_t(a), size_t(b - a + 1)), record.yLow, record.yHigh);
}

} // namespace

HistoFault ComputeHistogram(HistogramRecord& record)
{
    const size_t total = size_t(record.binCount) * size_t(record.channels);
    if (record.image < 0 || CorImgTypeOf(record.image) < 0) {
        clearCounts(record);
        return HistoFault::NoImage;
    }
    if (record.binCount == 0 || record.counts.size() < total || record.binValues.size() < record.binCount)
        return HistoFault::NoMemory;
    const auto started = std::chrono::steady_clock::now();

    HistoFault fault = HistoFault::None;
    {
        const ReadArea area(record.image);
        BuildBinValues(record, area.get());
        if (!area.get()) {
            fault = HistoFault::AreaNotOpened;
        } else if (OpxHstComputeDouble(area.get(), record.counts.data(), int(record.binCount), libraryModel(record))
            != 0) {
            fault = HistoFault::CountRefused;
        }
    }
    if (fault != HistoFault::None) {
        clearCounts(record);
    } else {
        if (record.intensityCalibration && OpxCalGetIntensity(record.image)) {
            RebinCalibrated(record);
            ValidateHistogramScale(record);
        }
        if (record.accumulate && !makeCumulative(record)) {
            // No room for the plain counts: the counts are shown as counted.
            record.accumulate = false;
            fault = HistoFault::NoMemory;
        }
    }

    if (record.firstCompute) {
        if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(300))
            record.waitCursor = false;
        record.firstCompute = false;
    }
    LONG frame = -1;
    record.frame = CorImgControl(record.image, COR_CTL_CURRENT_FRAME, 0, 0, &frame) == 0 ? frame : -1;
    return fault;
}

void RebinCalibrated(HistogramRecord& record)
{
    const uint32_t n = record.binCount;
    if (n < 2 || record.binValues.size() < n || record.counts.size() < size_t(n) * size_t(record.channels))
        return;
    double* v = record.binValues.data();
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (uint32_t i = 0; i < n; ++i)
        if (std::isfinite(v[i])) {
            lo = std::min(lo, v[i]);
            hi = std::max(hi, v[i]);
        }
    if (!(hi > lo))
        return;
    // A target that should be a whole bin number comes out of the
    // arithmetic a hair below it as often as not (a straight calibration
    // gives exactly i): truncating that would empty one bin and double the
    // next.  Positions within a millionth of a bin of the next whole number
    // count as that number.
    constexpr double kHair = 1e-6;
    std::vector<uint32_t> target(n);
    for (uint32_t i = 0; i < n; ++i) {
        const double t = std::floor((v[i] - lo) * double(n - 1) / (hi - lo) + kHair);
        // A value the calibration could not give (not finite) goes to the
        // end it lies towards; a count is never dropped.
        target[i] = !(t > 0) ? 0u : t >= double(n - 1) ? n - 1 : uint32_t(t);
    }
    std::vector<double> aside(n);
    for (int c = 0; c < record.channels; ++c) {
        double* k = record.counts.data() + size_t(c) * n;
        std::copy(k, k + n, aside.begin());
        std::fill(k, k + n, 0.0);
        for (uint32_t i = 0; i < n; ++i)
            k[target[i]] += aside[i];
    }
    for (uint32_t i = 0; i < n; ++i)
        v[i] = lo + double(i) * (hi - lo) / double(n - 1);
}

bool SetAccumulate(HistogramRecord& record, bool on)
{
    if (record.accumulate == on)
        return true;
    const size_t total = size_t(record.binCount) * size_t(record.channels);
    if (on) {
        if (record.counts.size() < total || !makeCumulative(record))
            return false;
    } else {
        if (record.plainCounts.size() == total && record.counts.size() >= total)
            std::memcpy(record.counts.data(), record.plainCounts.data(), total * sizeof(double));
        record.plainCounts.Free();
    }
    record.accumulate = on;
    fitManualY(record);
    return true;
}

int SetBinCount(HistogramRecord& record, uint32_t bins, LabelPosition position, HistoFault* fault)
{
    auto answer = [&](int result, HistoFault f) {
        if (fault)
            *fault = f;
        return result;
    };
    if (!BinCountAllowed(record.imageType, bins))
        return answer(0, HistoFault::BadBinCount);
    if (bins == record.binCount && position == record.labelPosition)
        return answer(0, HistoFault::None);
    if (bins != record.binCount) {
        CoreArray counts, values;
        if (!counts.Allocate(size_t(bins) * size_t(record.channels)) || !values.Allocate(bins))
            return answer(0, HistoFault::NoMemory);
        // Only now that the new arrays exist: a failure above keeps the
        // plain counts of a cumulative view with the counts they belong to.
        record.plainCounts.Free();
        record.counts = std::move(counts);
        record.binValues = std::move(values);
        record.binCount = bins;
    }
    record.labelPosition = position;
    const HistoFault f = ComputeHistogram(record);
    ComputeHistogramStats(record);
    return answer(1, f);
}

int QuickHistogram(CORIMG image, int item, int argument, std::vector<float>& out, HistoFault* fault)
{
    out.clear();
    auto answer = [&](int result, HistoFault f) {
        if (fault)
            *fault = f;
        return result;
    };
    const LONG type = image < 0 ? -1 : CorImgTypeOf(image);
    if (type < 0)
        return answer(-2, HistoFault::NoImage);
    const int channels = ChannelsOf(type);
    const ReadArea area(image);
    if (!area.get())
        return answer(-8, HistoFault::AreaNotOpened);

    long bins = 0;
    if ((item == 103 && argument >= 0 && argument <= 2) || argument == -1)
        bins = long(DefaultBinCount(type, image));
    else
        bins = long(int16_t(argument)) / channels;
    if (bins < 1 || bins > long(kMaxBins))
        return answer(-7, HistoFault::BadBinCount);

    std::vector<int> counts;
    try {
        counts.assign(size_t(bins) * size_t(channels), 0);
    } catch (const std::bad_alloc&) {
        return answer(-8, HistoFault::NoMemory);
    }
    if (OpxHstComputeInt(area.get(), counts.data(), int(bins), kLibraryRgb) != 0)
        return answer(-8, HistoFault::CountRefused);

    if (item == 104) {
        out.assign(counts.begin(), counts.end());
        return answer(0, HistoFault::None);
    }

    // Item 103: five values a channel in intensity units, bin b standing
    // for low + step x b.
    double range[2] = {0, 0};
    CorImgAreaInfo(area.get(), COR_CTL_INTENSITY_RANGE, 0, 0, range);
    const double low = range[0];
    const double step = bins > 1 ? (range[1] - range[0]) / double(bins - 1) : 0.0;
    auto fiveOf = [&](int c) {
        const int* k = counts.data() + size_t(c) * size_t(bins);
        double five[5] = {};
        OpxHstStatsInt(k, int(bins), five);
        double pixels = 0;
        for (long i = 0; i < bins; ++i)
            pixels += k[i];
        // mean, standard deviation, sum, minimum, maximum: the deviation
        // scales with the step; the sum of the values is the pixels' sum
        // of low + step x bin.
        out.push_back(float(low + step * five[OPXHST_FIVE_MEAN]));
        out.push_back(float(step * five[OPXHST_FIVE_STDDEV]));
        out.push_back(float(pixels * low + step * five[OPXHST_FIVE_SUM]));
        out.push_back(float(low + step * five[OPXHST_FIVE_MIN]));
        out.push_back(float(low + step * five[OPXHST_FIVE_MAX]));
    };
    if (channels == 3 && argument >= 0 && argument <= 2) {
        fiveOf(argument);
    } else {
        for (int c = 0; c < channels; ++c)
            fiveOf(c);
    }
    return answer(0, HistoFault::None);
}

} // namespace vthist
