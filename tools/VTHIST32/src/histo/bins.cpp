// The bins of a histogram: how many a pixel type has, the X value of each,
// the visible bin range and the range cursors, and the record's buffers.
#include "histo.h"

#include "opxcal.h"
#include "opxhst.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vthist {

// ---- Kinds ------------------------------------------------------------------

int ChannelsOf(LONG imageType)
{
    return imageType == IMC_RGB || imageType == IMC_RGB36 || imageType == IMC_RGB48 ? 3 : 1;
}

uint32_t LevelsOf(LONG imageType)
{
    switch (imageType) {
    case IMC_BILEVEL:
        return 2;
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_RGB:
        return 256;
    case IMC_GRAY12:
    case IMC_RGB36:
        return 4096;
    case IMC_GRAY16:
    case IMC_RGB48:
        return 65536;
    default:
        // Zero marks a type without integer levels. DefaultBinCount takes float images out before
        // asking here, so a 0 from it means an unknown type, and InitHistogramRecord turns that
        // into UnknownType.
        return 0;
    }
}

uint32_t DefaultBinCount(LONG imageType, CORIMG image)
{
    if (imageType != IMC_FLOAT)
        return LevelsOf(imageType);
    if (image < 0)
        return 65536;
    double range[2] = {0, 0};
    if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) != 0)
        return 65536;
    // The width in whole levels, compared as a double: a range too wide for
    // an integer (or not a number) needs the most bins.
    const double n = std::trunc(range[1] - range[0] + 1);
    // A range of 0 to 255.5 gives 256.5, cut to 256, and still fits the smallest size; 0 to 4096
    // gives 4097 and goes to 65536. Not-a-number fails both comparisons and so ends at 65536 too.
    if (n <= 256)
        return 256;
    return n < 4097 ? 4096 : 65536;
}

bool BinCountAllowed(LONG imageType, uint32_t bins)
{
    if (imageType == IMC_BILEVEL)
        return bins == 2;
    return bins >= kMinBins && bins <= kMaxBins;
}

const char* HistoFaultText(HistoFault fault)
{
    switch (fault) {
    case HistoFault::None:
        return "no fault";
    case HistoFault::NoImage:
        return "the histogram has no image";
    case HistoFault::UnknownType:
        return "the image's pixel type has no histogram";
    case HistoFault::BadBinCount:
        return "the bin count is not one this image's histogram can have (2 to 65536; a bilevel image 2)";
    case HistoFault::AreaNotOpened:
        return "the image's area of interest could not be opened: there is nothing to count";
    case HistoFault::NoMemory:
        return "there is not enough memory for the histogram's counts";
    case HistoFault::CountRefused:
        return "the histogram library could not count the image's area of interest";
    }
    // Reached only by a value outside the enumeration. The switch has no default label, so a
    // compiler can warn when a new fault lacks its text.
    return "unknown histogram fault";
}

// ---- The record -------------------------------------------------------------

namespace {

// The view of one channel inside a shared block, shared by Channel and PlainChannel. It borrows
// the memory: a span must not be kept across anything that replaces or frees the array, such as a
// change of the bin count.
std::span<const double> channelOf(const CoreArray& counts, uint32_t bins, int channels, int c)
{
    if (counts.empty() || bins == 0)
        return {};
    // An unknown channel falls back to channel 0 instead of giving an empty view, so callers may
    // pass a channel number left over from a colour image.
    if (c < 0 || c >= channels)
        c = 0;
    const size_t first = size_t(c) * bins;
    // With 256 bins, channel 2 starts at 512 and needs 768 values; a shorter array gives an empty
    // span, never a partial channel.
    if (first + bins > counts.size())
        return {};
    return {counts.data() + first, bins};
}

} // namespace

std::span<const double> HistogramRecord::Channel(int c) const
{
    return channelOf(counts, binCount, channels, c);
}

std::span<const double> HistogramRecord::PlainChannel(int c) const
{
    return channelOf(plainCounts.empty() ? counts : plainCounts, binCount, channels, c);
}

HistoFault InitHistogramRecord(HistogramRecord& record, CORIMG image)
{
    const LONG type = image < 0 ? -1 : CorImgTypeOf(image);
    if (type < 0)
        return HistoFault::NoImage;
    const uint32_t bins = DefaultBinCount(type, image);
    if (bins == 0)
        return HistoFault::UnknownType;
    const int channels = ChannelsOf(type);
    CoreArray counts, values;
    // Both arrays are built in locals and moved in only after the last possible failure, which is
    // what keeps the record unchanged on a fault.
    if (!counts.Allocate(size_t(bins) * size_t(channels)) || !values.Allocate(bins))
        return HistoFault::NoMemory;
    record.image = image;
    record.imageType = type;
    record.channels = channels;
    record.binCount = bins;
    record.counts = std::move(counts);
    record.binValues = std::move(values);
    // PlainChannel prefers the plain counts whenever they are not empty, so those of an earlier
    // image must go along with its counts.
    record.plainCounts.Free();
    record.statsChannel = 0;
    // Two cursors at 0 coincide, which makes the next ValidateHistogramScale give them their
    // default places.
    record.cursors = {};
    record.stats = {};
    record.rangeStats = {};
    LONG frame = -1;
    record.frame = CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame) == 0 ? frame : -1;
    return HistoFault::None;
}

// ---- Bin values -------------------------------------------------------------

namespace {

// The intensity range a float image's bins spread over: the image's own
// (image code 42) when it rises, else the counted area's lowest and
// highest value, as the histogram library takes them.
void floatRange(CORIMG image, CORAREA area, double& low, double& high)
{
    double range[2] = {0, 0};
    if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) != 0)
        range[0] = range[1] = 0;
    // The negated comparison also catches not-a-number. If the area gives no range either, low and
    // high stay as they are; equal ends make a step of 0, so every bin gets the same value.
    if (!(range[1] > range[0]) && area) {
        double own[2] = {0, 0};
        if (OpxHstFloatRange(area, own) == 0) {
            range[0] = own[0];
            range[1] = own[1];
        }
    }
    low = range[0];
    high = range[1];
}

} // namespace

void BuildBinValues(HistogramRecord& record, CORAREA area)
{
    const uint32_t n = record.binCount;
    if (n == 0 || record.binValues.size() < n)
        return;
    const bool left = record.labelPosition == LabelPosition::Left;
    // These starting values are already the bilevel axis: 0 and 1, whatever the label position.
    double step = 1, start = 0;
    // 65536 levels in 256 bins give a step of 256 and a first centre of 127.5, the middle of
    // levels 0 to 255. With more bins than levels the step is below 1 and the centre would be
    // negative, hence the floor at 0.
    auto integerAxis = [&](double levels) {
        step = levels / double(n);
        start = left ? 0 : std::max(step / 2 - 0.5, 0.0);
    };
    switch (record.imageType) {
    case IMC_BILEVEL:
        break;
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_RGB:
        integerAxis(256);
        break;
    case IMC_GRAY12:
    case IMC_RGB36:
        integerAxis(4096);
        break;
    case IMC_GRAY16:
    case IMC_RGB48:
        integerAxis(65536);
        break;
    case IMC_FLOAT: {
        double low = 0, high = 0;
        floatRange(record.image, area, low, high);
        step = (high - low) / double(n);
        // Float values are continuous, so the centre lacks the half level taken off for integers:
        // 0 to 1 in 4 bins starts at 0.125.
        start = left ? low : low + step / 2;
        break;
    }
    default:
        break;
    }
    double* v = record.binValues.data();
    v[0] = start;
    for (uint32_t i = 1; i < n; ++i)
        v[i] = v[i - 1] + step;

    if (record.intensityCalibration) {
        if (const OPXCAL cal = OpxCalGetIntensity(record.image)) {
            // The conversion writes into the bin values themselves, so the uncalibrated axis is
            // kept aside and put back if the call fails, whatever it had written by then.
            std::vector<double> in(v, v + n);
            if (OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, in.data(), LONG(n), v) != 0)
                std::copy(in.begin(), in.end(), v);
        }
    }
    // Has to come last, because the limits are checked against the final, possibly calibrated, bin
    // values.
    ValidateHistogramScale(record);
}

// ---- Visible range and cursors ----------------------------------------------

void ValidateHistogramScale(HistogramRecord& record)
{
    const int n = int(record.binCount);
    if (n <= 0 || record.binValues.size() < size_t(n))
        return;
    const double* v = record.binValues.data();
    const double first = v[0], last = v[n - 1];
    // The manual range must rise and lie within the first and last bin value. The initial 0 to 0
    // fails this, so a new record gets the full range here even with manual X off.
    const bool invalid = record.xHigh <= record.xLow || record.xHigh <= first || record.xHigh > last
        || record.xLow < first || record.xLow >= last;
    double low = first, high = last;
    if (record.manualX && !invalid) {
        low = record.xLow;
        high = record.xHigh;
    }
    if (invalid) {
        record.xLow = first;
        record.xHigh = last;
    }

    int firstVisible = 0;
    for (int i = 0; i < n; ++i)
        if (v[i] >= low) {
            // If only the last bin reaches the low end, the visible range starts at bin 0 instead,
            // so it does not shrink to that single bin.
            firstVisible = i < n - 1 ? i : 0;
            break;
        }
    int lastVisible = n - 1;
    for (int i = n - 1; i >= 0; --i)
        if (v[i] <= high) {
            lastVisible = i;
            break;
        }
    // A manual range between two bin values holds no bin: the bin at its
    // low end stays visible, so that first <= last always holds.
    if (lastVisible < firstVisible)
        lastVisible = firstVisible;
    record.cursors[kFirstVisible] = firstVisible;
    record.cursors[kLastVisible] = lastVisible;

    int32_t& c1 = record.cursors[kCursor1];
    int32_t& c2 = record.cursors[kCursor2];
    auto outside = [&](int32_t c) { return c > lastVisible || c < firstVisible; };
    // The default places lie a tenth of the visible range in from each end: for bins 0 to 255, h
    // is 256 / 10 = 25 and the cursors go to 25 and 230. Below ten visible bins h adds nothing and
    // they stand on the ends; with one visible bin they coincide.
    if (c1 == c2 || outside(c1) || outside(c2)) {
        const int h = firstVisible + (lastVisible - firstVisible + 1) / 10;
        c1 = h;
        c2 = lastVisible + firstVisible - h;
    }
}

std::array<int32_t, 2> SortCursorPair(const std::array<int32_t, 5>& cursors)
{
    // The answer is a sorted copy; the record's cursors keep their order, so cursor 1 may stand to
    // the right of cursor 2.
    return {std::min(cursors[kCursor1], cursors[kCursor2]), std::max(cursors[kCursor1], cursors[kCursor2])};
}

void MinMaxOfValues(std::span<const double> values, double& minimum, double& maximum)
{
    if (values.empty())
        return;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    minimum = *lo;
    maximum = *hi;
}

} // namespace vthist
