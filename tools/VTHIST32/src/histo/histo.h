// The histogram of one histogram window as data: the bins chosen for the
// image's pixel type, the X value of every bin, the counts per channel (and
// their running sums in the cumulative view), the statistics of a channel,
// the statistics between the two range cursors, the visible bin range and
// the re-binning onto a calibrated intensity axis.
//
// Everything here is plain data over the image core, the area-of-interest
// library, the calibration library and the histogram library: no window,
// no graph, no request to the main program.  The tool keeps one
// HistogramRecord in each of its windows and calls, in this order:
//
//     vthist::HistogramRecord rec;
//     if (vthist::InitHistogramRecord(rec, image) != vthist::HistoFault::None) ... // no window
//     const vthist::HistoFault f = vthist::ComputeHistogram(rec); // say HistoFaultText(f) when not None
//     vthist::ComputeHistogramStats(rec);
//
// The counts come from OPXHST32 (OpxHstComputeDouble) over the image's area
// of interest (OpxAoiOpenArea), the calibrated axis from OPXCAL32
// (OpxCalConvert) and the statistics from OPXHST32's histogram statistics
// (OpxHstPlaneStats).
#ifndef VTHIST32_HISTO_H
#define VTHIST32_HISTO_H

#include "corimg.h"
#include "graphwin/corearray.h"
#include "graphwin/valuestats.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vthist {

// ---- Kinds ------------------------------------------------------------------

// Colour models of the record: 1 RGB, 2 HSI, 3 HSV, 4 YIQ (CM_RGB ... CM_YIQ
// of the macro commands plus 1).
constexpr int kColourRgb = 1;
constexpr int kColourHsi = 2;
constexpr int kColourHsv = 3;
constexpr int kColourYiq = 4;

// Where a bin's X value stands: the centre of the bin or its left edge.
enum class LabelPosition : int32_t { Centre = 0, Left = 1 };

// What the window shows beside the graph: graph only, the statistics, or
// the range cursors with the area between them.
enum class DisplayMode : int16_t { GraphOnly = 0, Statistics = 1, Range = 2 };

// Bin counts a histogram may have: at least 2, at most 65536 per channel;
// a bilevel image exactly 2.
constexpr uint32_t kMinBins = 2;
constexpr uint32_t kMaxBins = 65536;

// 3 for the colour types (IMC_RGB, IMC_RGB36, IMC_RGB48), else 1.
int ChannelsOf(LONG imageType);

// The levels of an integer image type: bilevel 2; 8-bit grey, palette and
// RGB 256; 12-bit grey and RGB 36 4096; 16-bit grey and RGB 48 65536;
// float and other types 0.
uint32_t LevelsOf(LONG imageType);

// The bin count of a new histogram: bilevel 2; 8-bit grey, palette and RGB
// 256; 12-bit grey and RGB 36 4096; 16-bit grey and RGB 48 65536; float
// from the width of the image's intensity range (high - low + 1 up to 256
// gives 256, below 4097 gives 4096, else 65536; a negative handle 65536);
// other types 0.
uint32_t DefaultBinCount(LONG imageType, CORIMG image);

// Whether `bins` is a bin count a histogram of `imageType` may have.
bool BinCountAllowed(LONG imageType, uint32_t bins);

// ---- Answers ----------------------------------------------------------------

// Why a histogram could not be set up or counted.  None is success; every
// other answer comes with a text for the user (HistoFaultText), which the
// tool says on the error output or shows; the macro commands answer -6 for
// AreaNotOpened and NoImage.
enum class HistoFault {
    None = 0,
    NoImage,       // the record has no image (or the handle is not an image)
    UnknownType,   // the image's pixel type has no histogram
    BadBinCount,   // a bin count outside what the image's type allows
    AreaNotOpened, // the image's area of interest could not be opened
    NoMemory,      // the counts or the bin values could not be allocated
    CountRefused,  // OPXHST32 refused to count the area
};

// "the image's area of interest could not be opened", ...: words for the user.
const char* HistoFaultText(HistoFault fault);

// ---- Buffers ----------------------------------------------------------------

// Doubles in a block of the image core, movable, never copied.
using graphwin::CoreArray;

// ---- Statistics -------------------------------------------------------------

// Five doubles: the total of the counts, the lowest and the highest bin
// value with a count, the standard deviation and the mean of the bin
// values weighted by their counts.  All 0 when every count is 0.
using HistogramStats = graphwin::ValueStats;

// The statistics between the two range cursors, in the order the macro
// command HSTGET_RANGE gives them.  X1 is always the lower cursor.
struct HistogramRangeStats {
    double x1Value = 0; // bin value at X1
    double x2Value = 0; // bin value at X2
    double area = 0;    // sum of the counts from X1 to X2, both included
    double percent = 0; // area in percent of the total (100 when all are 0)
    double countX1 = 0; // count at X1
    double countX2 = 0; // count at X2
    int32_t x1Bin = 0;  // X1 bin index
    int32_t x2Bin = 0;  // X2 bin index
};

// The five cursor words: the two range cursors, the visible bin range and
// one spare.
enum CursorSlot : int { kCursor1 = 0, kCursor2 = 1, kFirstVisible = 2, kLastVisible = 3, kCursorSpare = 4 };

// ---- The record -------------------------------------------------------------

struct HistogramRecord {
    // The image counted, bound for the life of the window; -1 none.
    CORIMG image = -1;
    LONG imageType = -1;
    int channels = 1; // 3 for the colour types 3, 8 and 9

    // bin count values per channel, channel after channel (channel c at
    // c x bin count): the displayed counts, running sums while
    // accumulating.  binValues: the X value of each bin.
    uint32_t binCount = 0;
    CoreArray counts;
    CoreArray binValues;
    // The counts as counted, kept while accumulating; empty otherwise.
    CoreArray plainCounts;

    // Of the statistics channel.
    HistogramStats stats;
    HistogramRangeStats rangeStats;
    // The channel whose curve is drawn in front; 0 for one-channel images.
    int statsChannel = 0;

    int colourModel = kColourRgb;
    bool spatialCalibration = true;   // count calibrated area (SCAL)
    bool intensityCalibration = true; // calibrated X axis (ICAL)
    bool autoUpdate = false;          // AUTOUPDATE
    bool accumulate = false;          // cumulative view (ACCUMULATE)
    DisplayMode displayMode = DisplayMode::Range;
    bool tableView = false; // GRID
    int windowIndex = -1;

    // The manual axis ranges and whether they are in force.
    double xLow = 0;
    double xHigh = 0;
    double yLow = 0;
    double yHigh = 0;
    bool manualX = false;
    bool manualY = false;

    // kCursor1, kCursor2, kFirstVisible, kLastVisible, kCursorSpare.
    std::array<int32_t, 5> cursors {};
    LabelPosition labelPosition = LabelPosition::Centre;

    // The first computation is timed: when it takes less than 300 ms the
    // wait cursor is not shown for the later ones.
    bool firstCompute = true;
    bool waitCursor = true;
    // The image's current frame at the last computation; -1 unknown.
    LONG frame = -1;

    // Channel c of the displayed counts (channel 0 for one-channel images).
    std::span<const double> Channel(int c) const;
    // Channel c of the counts as counted (the plain counts while
    // accumulating).
    std::span<const double> PlainChannel(int c) const;
};

// ---- Operations -------------------------------------------------------------

// Takes `image` for the record: its type and channels, the default bin
// count and the arrays for it.  On a fault the record is left as it was.
HistoFault InitHistogramRecord(HistogramRecord& record, CORIMG image);

// The X value of every bin: by type a step (the type's range, or the float
// image's intensity range, over the bin count) and a start (the left edge,
// or the centre step / 2 - 0.5 of integer types, never below 0; bilevel
// 0, 1), then, with intensity calibration on and a calibration on the
// image, through the calibration.  Then ValidateHistogramScale.  `area`
// (when not null) is the area counted: a float image without a usable
// intensity range takes the area's own minimum and maximum, as the
// histogram library does.
void BuildBinValues(HistogramRecord& record, CORAREA area = nullptr);

// Recounts the image's area of interest on its current frame: bin values,
// counts per channel in the record's colour model, the calibrated
// re-binning, the running sums while accumulating.  An area that cannot be
// opened, or that the histogram library refuses, leaves all counts 0 and
// answers the fault: an empty histogram is never given as a result.
HistoFault ComputeHistogram(HistogramRecord& record);

// Moves the counts onto an even axis from the lowest to the highest bin
// value and makes the bin values that axis: bin i goes to bin
// floor((v[i] - lo) x (n - 1) / (hi - lo)), a position within a millionth
// of a bin below a whole number counting as that number (so that a
// straight calibration moves every count exactly); counts landing on one
// bin are added up.  Nothing changes when all bin values are equal.
void RebinCalibrated(HistogramRecord& record);

// The statistics and range statistics of the statistics channel into the
// record.
void ComputeHistogramStats(HistogramRecord& record);

// The same for any channel (0 for a channel the record does not have);
// both read the counts as counted, also while accumulating.
void ChannelStats(const HistogramRecord& record, int channel, HistogramStats& out);
void ChannelRangeStats(const HistogramRecord& record, int channel, HistogramRangeStats& out);

// Checks the manual X range (replacing a bad one by the full range of the
// bin values), sets the visible bin range and resets range cursors that
// coincide or lie outside it.
void ValidateHistogramScale(HistogramRecord& record);

// Changes the bin count and the label position and recomputes.  1 when
// something changed and the histogram was recomputed; 0 when nothing
// changed, the count is not allowed for the image's type (fault
// BadBinCount) or memory ran out (NoMemory; the old counts, bin values and
// bin count stay).  `fault`, when given, gets the reason of a 0, or the
// fault of the recomputation.
int SetBinCount(HistogramRecord& record, uint32_t bins, LabelPosition position, HistoFault* fault = nullptr);

// Switches the cumulative view on (the counts are kept as the plain counts
// and replaced by their running sums) or off (the plain counts come back);
// nothing when already in that state.  With manual Y the Y range becomes
// the extremes of the statistics channel's displayed counts between the
// cursors.  False only when the copy cannot be allocated (nothing changes).
bool SetAccumulate(HistogramRecord& record, bool on);

// The smallest and largest of `values`; nothing for an empty span.
void MinMaxOfValues(std::span<const double> values, double& minimum, double& maximum);

// The two range cursors in ascending order.
std::array<int32_t, 2> SortCursorPair(const std::array<int32_t, 5>& cursors);

// The histogram of an image without a window, for VtHstGet items 103
// (statistics) and 104 (values): counts over the image's area of interest
// with the default bins (item 103 with argument 0-2, or argument -1) or
// argument / channels bins per channel.  Item 104 gives all the counts,
// channel after channel; item 103 five values per channel (mean, standard
// deviation, sum, minimum, maximum in intensity units) or, for a colour
// image with argument 0-2, of that channel.  0, or -2 without an image, -8
// when no area opens (`fault` says which); `out` is empty on failure.
int QuickHistogram(CORIMG image, int item, int argument, std::vector<float>& out, HistoFault* fault = nullptr);

} // namespace vthist

#endif // VTHIST32_HISTO_H
