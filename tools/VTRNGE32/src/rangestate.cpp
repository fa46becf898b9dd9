// The display range state and its operations on the image core.
#include "rangestate.h"

#include "kspfx/host.h"
#include "opxaoi.h"
#include "opxhst.h"
#include "vtproto/appmsg.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace rnge {

namespace {

// Empty until RangeTool sets it and again after the tool is gone, so every pointer in it needs a
// test before use.
Host g_host;
bool g_failAllocations = false;
// Never null: SetAreaHistogramForTest turns null back into the library's function.
AreaHistogramFn g_areaHistogram = &OpxHstAreaHistogram;

HWND mainWindow()
{
    return g_host.mainWindow ? g_host.mainWindow() : nullptr;
}

LRESULT appRequest(UINT code, LPARAM argument)
{
    HWND main = mainWindow();
    return main ? pfx::Request(main, code, argument) : 0;
}

// Falls back to 256 levels when the core reports none, so the result is at least 1 and a top level
// is never negative.
LONG levelsOf(int type)
{
    const LONG levels = CorImgTypeLevels(type);
    return levels > 0 ? levels : 256;
}

// The maximum level of the image: the type's top level.
int maxLevelOf(CORIMG image)
{
    return static_cast<int>(levelsOf(ImageType(image)) - 1);
}

// Every histogram plane of the area into `counts`, summed over the image's
// working frames when a range of several is on.
int areaHistogram(const RangeState& state, CORAREA area, std::vector<double>& counts)
{
    COR_FRAME_RANGE frames {0, 0, 0};
    const bool several
        = CorImgControl(state.image, COR_CTL_FRAME_RANGE, 0, 0, &frames) == 0 && frames.on != 0 && frames.count > 1;
    // The accumulate flag is masked out so that the counts are those of this area alone.
    if (!several)
        return g_areaHistogram(area, counts.data(), state.bins, state.histogramFlags & ~OPXHST_ACCUMULATE);
    std::vector<double> frame;
    try {
        frame.assign(counts.size(), 0.0);
    } catch (const std::bad_alloc&) {
        return COR_ERR_NO_MEMORY;
    }
    std::fill(counts.begin(), counts.end(), 0.0);
    for (LONG i = 0; i < frames.count; ++i) {
        // Each frame is opened on its own with no rectangle; the `area` passed in serves the
        // single-frame case only.
        CORAREA framed = OpxAoiOpenFrameArea(state.image, COR_ACCESS_READ, nullptr, static_cast<int>(frames.first + i));
        if (!framed)
            return COR_ERR_BAD_RECT;
        const int failed = g_areaHistogram(framed, frame.data(), state.bins, 0);
        // Closed before the result is tested, so a failed frame does not leave its area open.
        OpxAoiCloseArea(framed);
        if (failed != 0)
            return failed;
        for (size_t k = 0; k < counts.size(); ++k)
            counts[k] += frame[k];
    }
    return 0;
}

// Scales the image's display table to the height of the histogram plot, so that both can share one
// axis. The curves are zeroed first, so each early return leaves them flat rather than stale.
void computeCurves(RangeState& state)
{
    std::fill(state.curves.begin(), state.curves.end(), 0.0);
    if (!g_host.showCurves || !g_host.showCurves())
        return;
    if (state.type == IMC_BILEVEL || state.type == IMC_PALETTE)
        return;
    const LONG tableSize = levelsOf(state.type);
    const int channels = IsColour(state.type) ? 3 : 1;
    std::vector<BYTE> table(static_cast<size_t>(tableSize) * channels, 0);
    LONG bytes = 0;
    // The size is asked for before the table is fetched, so a table larger than the buffer is
    // never copied into it.
    if (CorImgControl(state.image, COR_CTL_TABLE_BYTES, 0, 0, &bytes) != 0 || bytes < 0
        || static_cast<size_t>(bytes) > table.size()
        || CorImgControl(state.image, COR_CTL_DISPLAY_TABLE, 0, 0, table.data()) != 0)
        return;
    double rangeLow = 0.0, rangeHigh = 0.0;
    ImageIntensityRange(state.image, rangeLow, rangeHigh);
    // The zoom ends may come in either order or lie outside the bins, and they are used as indexes
    // below.
    const int zl = std::clamp(std::min(state.zoomLow, state.zoomHigh), 0, state.bins - 1);
    const int zh = std::clamp(std::max(state.zoomLow, state.zoomHigh), 0, state.bins - 1);
    double top = 0.0;
    for (int c = 0; c < state.planes(); ++c) {
        double lo = 0.0, hi = 0.0;
        top = std::max(top, PlotRange(state.plane(c) + zl, zh - zl + 1, lo, hi));
    }
    if (top == 0.0)
        top = 1.0;
    // Table value 255 reaches the plot's top: with a top of 5100 the scale is 20, and table value
    // 128 is drawn at 2560.
    const double scale = top / 255.0;
    for (int c = 0; c < channels; ++c) {
        LONG index = 0;
        for (int i = 0; i < state.bins; ++i) {
            const double v = state.binValues[static_cast<size_t>(i)];
            if (state.type == IMC_FLOAT) {
                // Turns an intensity into a table index. For a range of 0.0 to 1.0 and 256
                // entries, 0.5 gives 127.5 and so entry 127. With an empty range the index stays
                // 0.
                const double step = (rangeHigh - rangeLow) / static_cast<double>(tableSize - 1);
                if (step != 0.0)
                    index = static_cast<LONG>((v - rangeLow) / step);
            } else {
                index = static_cast<LONG>(v);
            }
            if (index < 0)
                continue;
            // Needed for the last bin, whose value can lie one past the top: BinValues ends at
            // 65536 for levels 0 to 65535.
            const LONG at = std::min(index, tableSize - 1);
            state.curves[static_cast<size_t>(c) * state.bins + i]
                = table[static_cast<size_t>(c) * tableSize + at] * scale;
        }
    }
}

} // namespace

void SetHost(const Host& host)
{
    g_host = host;
}

// An image whose type cannot be read counts as IMC_GRAY, so callers get a usable type in every
// case.
int ImageType(CORIMG image)
{
    const LONG type = CorImgTypeOf(image);
    return type < 0 ? IMC_GRAY : static_cast<int>(type);
}

void ImageIntensityRange(CORIMG image, double& low, double& high)
{
    double range[2] = {0.0, 255.0};
    if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) != 0) {
        // Both ends are set again, so that nothing the failed call may have written is used.
        range[0] = 0.0;
        range[1] = static_cast<double>(maxLevelOf(image));
    }
    low = range[0];
    high = range[1];
}

void FailAllocationsForTest(bool fail)
{
    g_failAllocations = fail;
}

void SetAreaHistogramForTest(AreaHistogramFn histogram)
{
    g_areaHistogram = histogram ? histogram : &OpxHstAreaHistogram;
}

int RangeState::planes() const
{
    return IsColour(type) ? 3 : 1;
}

bool IsColour(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// Types with more than kMaxBins levels share bins, which is why levels and markers need
// converting.
int BinsOf(int type)
{
    return static_cast<int>(std::min<LONG>(levelsOf(type), kMaxBins));
}

// Gives the value at which each bin starts. For integer types the upper end is raised by one so
// that the steps come out whole: 256 bins over 0 to 255 step by 1, and 1024 bins over 0 to 65535
// step by 64.
std::vector<double> BinValues(int type, int bins, double low, double high)
{
    if (type != IMC_FLOAT)
        high += 1.0;
    std::vector<double> values(static_cast<size_t>(bins));
    for (int i = 0; i < bins; ++i)
        values[static_cast<size_t>(i)] = low + i * (high - low) / bins;
    // For these types the last entry is the upper end instead of a bin start: four floating-point
    // bins over 0.0 to 1.0 are 0, 0.25, 0.5 and 1.0.
    if (bins > 0 && (type == IMC_GRAY16 || type == IMC_RGB48 || type == IMC_FLOAT))
        values.back() = high;
    return values;
}

// Walks inwards from each end until 2 percent of the counts are passed. With a total of 1000 the
// threshold is 20, so counts starting 5, 10, 8 put `low` at bin 2. An empty histogram has
// threshold 0, stops both walks at once and yields all bins.
void BestFit(const double* counts, int bins, int& low, int& high)
{
    double total = 0.0;
    for (int i = 0; i < bins; ++i)
        total += counts[i];
    const double threshold = total * 0.02;
    low = 0;
    double s = 0.0;
    while (low < bins - 1) {
        s += counts[low];
        if (s >= threshold)
            break;
        ++low;
    }
    high = bins - 1;
    s = 0.0;
    while (high > 0) {
        s += counts[high];
        if (s >= threshold)
            break;
        --high;
    }
    // Keeps a minimum width: 2 bins of 256, 8 of 1024. If all pixels are in bin 100 of 256 the
    // result is 100 to 101; if they are in bin 255 the window moves back to 254 to 255. Below 128
    // bins there is no minimum.
    const int width = bins / 128;
    if (high - low + 1 < width) {
        high = low + width - 1;
        if (high >= bins) {
            high = bins - 1;
            low = bins - width;
        }
    }
}

// Returns a plot height that one tall peak does not dictate. It starts from the second highest
// inner value, so 3, 10, 100, 12, 4 gives 12 while max is 100. With n of 0 or less, min and max
// are left untouched.
double PlotRange(const double* values, int n, double& min, double& max)
{
    if (n <= 0)
        return 0.0;
    if (n == 1) {
        min = max = values[0];
        return values[0];
    }
    if (n == 2) {
        min = std::min(values[0], values[1]);
        max = std::max(values[0], values[1]);
        return max;
    }
    min = max = values[1];
    double second = values[1];
    // The end values are kept out of the ranking and weighed separately below.
    for (int i = 2; i <= n - 2; ++i) {
        const double v = values[i];
        if (v < min) {
            min = v;
        } else if (v > max) {
            second = max;
            max = v;
        } else if (v > second) {
            second = v;
        }
    }
    const double first = values[0];
    const double last = values[n - 1];
    min = std::min({min, first, last});
    max = std::max({max, first, last});
    double top = second;
    // An end value raises the top only when it is less than a quarter above the second highest; a
    // taller pile at an end is cut off in the plot.
    if (first > second && first < 1.25 * second)
        top = first;
    if (last > top && last < 1.25 * second)
        top = last;
    // When the highest value is close to the second there is no lone peak, so the plot shows
    // everything: with 12 as second, a maximum of 14 is returned because 15 exceeds it.
    if (1.25 * second > max)
        return max;
    return top;
}

// Takes the markers in either order and clamps them to the bins. Counts of 10, 20, 30, 40 with
// markers 1 and 2 give an area of 50 and 50 percent.
MarkerStats ComputeMarkerStats(const double* p, const double* binValues, int bins, int lo, int hi)
{
    MarkerStats m;
    if (bins <= 0)
        return m;
    if (lo > hi)
        std::swap(lo, hi);
    lo = std::clamp(lo, 0, bins - 1);
    hi = std::clamp(hi, 0, bins - 1);
    m.lowValue = binValues[lo];
    m.highValue = binValues[hi];
    m.lowCount = p[lo];
    m.highCount = p[hi];
    double inside = 0.0, outside = 0.0;
    for (int i = 0; i < bins; ++i)
        (i >= lo && i <= hi ? inside : outside) += p[i];
    m.area = inside;
    // A plane without counts reports 100 percent instead of dividing by zero.
    m.percent = inside + outside == 0.0 ? 100.0 : inside / (inside + outside) * 100.0;
    return m;
}

// Accepts crossed markers. With 1024 bins and a top level of 65535, marker 1023 gives exactly
// 65535 and marker 512 gives 32799, the fraction being cut off.
void LevelsFromMarkers(int type, int bins, int lowMarker, int highMarker, WORD& low, WORD& high)
{
    const long long top = levelsOf(type) - 1;
    // At least 1, so that a single bin does not divide by zero.
    const long long b = std::max(1, bins - 1);
    const long long lo = std::min(lowMarker, highMarker);
    const long long hi = std::max(lowMarker, highMarker);
    low = static_cast<WORD>(top * lo / b);
    high = static_cast<WORD>(top * hi / b);
}

// Goes from level to bin and from that bin's value to a position, cutting fractions twice. With
// 1024 bins over 0 to 65535, level 32799 falls in bin 511, whose value 32704 gives position 510.
// Exact levels therefore have to be kept apart from the markers.
int MarkerOfLevel(const RangeState& state, int level, int maxLevel)
{
    const int b = state.bins - 1;
    if (b <= 0 || maxLevel <= 0 || state.binValues.empty())
        return 0;
    const double span = state.maxBinValue - state.minBinValue;
    const double scale = span != 0.0 ? b / span : 0.0;
    const auto index = static_cast<WORD>(static_cast<long long>(level) * b / maxLevel);
    const int at = std::min<int>(index, b);
    return static_cast<int>((state.binValues[static_cast<size_t>(at)] - state.minBinValue) * scale);
}

// True only when the image has a range of its own. Otherwise the record is filled with the full
// range, or 0 to 255 without an image, so callers can use it either way.
bool DrGetRange(CORIMG image, COR_DISPLAY_RANGE& record)
{
    if (image >= 0 && CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &record) == 0 && record.noRange == 0)
        return true;
    const WORD words4 = image >= 0 ? record.outLow : 0;
    const WORD words5 = image >= 0 ? record.outHigh : 0;
    record = COR_DISPLAY_RANGE {0, static_cast<WORD>(image >= 0 ? maxLevelOf(image) : 255), 0, 1, words4, words5};
    return false;
}

// The core works in ten-thousandths, so 22000 becomes 2.2. No image gives 0.0; an image without a
// display record gives 1.0.
double DrGetGamma(CORIMG image)
{
    if (image < 0)
        return 0.0;
    COR_DISPLAY_RECORD* display = nullptr;
    if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &display) != 0 || !display)
        return 1.0;
    return CorImgIndexToGamma(display->gamma) / 10000.0;
}

int DrSetRange(HWND window, CORIMG image, int low, int high)
{
    if (image < 0 || high < low || low < 0 || high > maxLevelOf(image))
        return kRefused;
    COR_DISPLAY_RANGE record {};
    // Fetched first so that setting the levels does not drop the inversion that goes with an
    // existing range.
    DrGetRange(image, record);
    record.low = static_cast<WORD>(low);
    record.high = static_cast<WORD>(high);
    record.noRange = 0;
    const int failed = CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &record);
    if (failed != 0)
        return failed;
    // Has to precede the refresh request, because the refresh comes back to the task as a message
    // that this flag tells it to ignore.
    if (g_host.selfRefresh)
        g_host.selfRefresh();
    appRequest(REQ_REFRESH_WINDOW, reinterpret_cast<LPARAM>(appRequest(REQ_ACTIVE_WINDOW, 0)));
    if (window) {
        if (RangeState* state = g_host.stateOf ? g_host.stateOf(image) : nullptr) {
            // Curves only: a new display range alters the display table but not the pixel counts.
            DrComputeHistogram(*state, true);
            if (g_host.stateChanged)
                g_host.stateChanged(*state);
        }
        if (IsWindow(window)) {
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
        }
    }
    return 0;
}

bool DrSetGamma(HWND window, CORIMG image, double gamma)
{
    if (image < 0)
        return false;
    COR_DISPLAY_RECORD* display = nullptr;
    if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &display) != 0 || !display)
        return false;
    const auto index = static_cast<WORD>(CorImgGammaToIndex(static_cast<LONG>(gamma * 10000.0)));
    // Gammas that map to the same index change nothing on screen, so the redraw is skipped and the
    // call still succeeds.
    if (index != display->gamma) {
        display->gamma = index;
        CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
        if (window && IsWindow(window))
            InvalidateRect(window, nullptr, FALSE);
    }
    return true;
}

// Returns the inversion in force afterwards. Mode 2 toggles; other modes count as on when
// non-zero.
int DrSetInverted(HWND window, CORIMG image, int mode)
{
    if (image < 0)
        return 0;
    COR_DISPLAY_RANGE record {};
    const bool own = DrGetRange(image, record);
    const int current = record.inverted;
    const int wanted = mode == 2 ? (current ? 0 : 1) : mode;
    if ((wanted != 0) != (current != 0)) {
        record.inverted = static_cast<WORD>(wanted);
        record.noRange = 0;
        // Clearing noRange puts the record's levels in force, so an image without its own range
        // needs the full levels along with the flag.
        if (!own) {
            record.low = 0;
            record.high = static_cast<WORD>(maxLevelOf(image));
        }
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &record);
        if (window && IsWindow(window))
            InvalidateRect(window, nullptr, FALSE);
        return wanted;
    }
    return current;
}

void DrComputeBinValues(RangeState& state)
{
    double low = 0.0, high = 0.0;
    ImageIntensityRange(state.image, low, high);
    state.binValues = BinValues(state.type, state.bins, low, high);
    // MarkerOfLevel scales by these two ends; an empty vector would give end iterators, which must
    // not be read.
    const auto [lo, hi] = std::minmax_element(state.binValues.begin(), state.binValues.end());
    state.minBinValue = lo != state.binValues.end() ? *lo : 0.0;
    state.maxBinValue = hi != state.binValues.end() ? *hi : 0.0;
}

// Null means refused or out of memory. A state can come back together with an error code when only
// the first histogram count failed; its counts are then still zero.
std::unique_ptr<RangeState> DrMakeState(CORIMG image, HWND window, int* error)
{
    if (error)
        *error = 0;
    if (image < 0) {
        if (error)
            *error = kRefused;
        return nullptr;
    }
    std::unique_ptr<RangeState> state;
    try {
        if (g_failAllocations)
            throw std::bad_alloc();
        state = std::make_unique<RangeState>();
        state->image = image;
        state->window = window;
        state->type = ImageType(image);
        state->topLevel = static_cast<double>(levelsOf(state->type) - 1);
        state->bins = BinsOf(state->type);
        state->lowMarker = state->zoomLow = 0;
        state->highMarker = state->zoomHigh = state->bins - 1;
        // The planes lie one after another, each `bins` long.
        const size_t size = static_cast<size_t>(state->bins) * state->planes();
        state->histogram.assign(size, 0.0);
        state->curves.assign(size, 0.0);
        state->binValues.assign(static_cast<size_t>(state->bins), 0.0);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Vistrel Prime: display range: no memory for the display range of image %ld\n",
            static_cast<long>(image));
        if (error)
            *error = kNoMemory;
        return nullptr;
    }
    const int failed = DrRefresh(*state);
    if (failed != 0 && error)
        *error = failed;
    return state;
}

int DrComputeHistogram(RangeState& state, bool curvesOnly)
{
    appRequest(REQ_GET_AOI, 0);
    CORAREA area = OpxAoiOpenArea(state.image, COR_ACCESS_READ, nullptr);
    // Leaves before anything is changed, so counts, best fit and curves all keep their old values.
    if (!area) {
        std::fprintf(stderr, "Vistrel Prime: display range: the image's area cannot be read; the histogram stays\n");
        return COR_ERR_BAD_RECT;
    }
    RECT bounds {};
    if (CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &bounds) == 0)
        state.area = bounds;
    int failed = 0;
    if (!curvesOnly) {
        // Counted apart: a failure leaves the previous counts as they were.
        std::vector<double> counts;
        try {
            counts.assign(state.histogram.size(), 0.0);
            failed = areaHistogram(state, area, counts);
        } catch (const std::bad_alloc&) {
            failed = COR_ERR_NO_MEMORY;
        }
        if (failed == 0) {
            state.histogram.swap(counts);
            // Only the first plane decides the best fit, also for colour images.
            BestFit(state.histogram.data(), state.bins, state.bestLow, state.bestHigh);
        } else {
            std::fprintf(stderr,
                "Vistrel Prime: display range: the histogram cannot be computed (%d); the previous one stays\n",
                failed);
        }
    }
    // Done even after a failed count, since the curves also depend on the display table and the
    // zoom, and the previous counts still give them a scale.
    computeCurves(state);
    OpxAoiCloseArea(area);
    return failed;
}

// Needs current bin values, so DrComputeBinValues has to run first. The markers snap to bins,
// while displayLow and displayHigh take the image's exact levels.
void DrMarkersFromRange(RangeState& state)
{
    if (state.image < 0 || state.binValues.empty())
        return;
    const int m = maxLevelOf(state.image);
    COR_DISPLAY_RANGE record {};
    DrGetRange(state.image, record);
    const int b = state.bins - 1;
    state.lowMarker = std::max(0, MarkerOfLevel(state, record.low, m));
    state.highMarker = MarkerOfLevel(state, record.high, m);
    if (state.highMarker >= state.bins)
        state.highMarker = b;
    state.displayLow = record.low;
    state.displayHigh = record.high;
}

// Call it after the counts or the markers change. The channel is clamped to the image's planes, so
// channel 2 of a grey image reads plane 0.
void DrUpdateStatistics(RangeState& state, int channel)
{
    if (state.bins <= 0)
        return;
    channel = std::clamp(channel, 0, state.planes() - 1);
    const double* p = state.plane(channel);
    state.histogramStats.fill(0.0);
    OpxHstPlaneStats(p, state.binValues.data(), state.bins, state.histogramStats.data());
    state.markers = ComputeMarkerStats(p, state.binValues.data(), state.bins, state.lowMarker, state.highMarker);
}

int DrApplyMarkers(RangeState& state)
{
    WORD low = 0, high = 0;
    LevelsFromMarkers(state.type, state.bins, state.lowMarker, state.highMarker, low, high);
    // Set before the write because DrSetRange reports this state to the dialog during the call.
    state.displayLow = low;
    state.displayHigh = high;
    return DrSetRange(state.window, state.image, low, high);
}

// The state takes the levels only once the image has accepted them, and the markers stay put until
// DrMarkersFromRange is called.
int DrApplyLevels(RangeState& state, int low, int high)
{
    const int refused = DrSetRange(state.window, state.image, low, high);
    if (refused != 0)
        return refused;
    state.displayLow = static_cast<WORD>(low);
    state.displayHigh = static_cast<WORD>(high);
    return 0;
}

// The order matters: the curves and the markers need the bin values, and the statistics need both
// counts and markers. A failed count does not stop the rest, and its code is returned at the end.
int DrRefresh(RangeState& state, int channel)
{
    DrComputeBinValues(state);
    const int failed = DrComputeHistogram(state, false);
    DrMarkersFromRange(state);
    state.gamma = DrGetGamma(state.image);
    DrUpdateStatistics(state, channel);
    return failed;
}

// Records the image's range as two array assignments and the VtDrSet call that replays them. An
// image without its own range is recorded with its full levels.
void DrRecordRange(CORIMG image)
{
    HWND main = mainWindow();
    if (image < 0 || !main)
        return;
    COR_DISPLAY_RANGE record {};
    DrGetRange(image, record);
    char line[64];
    std::snprintf(line, sizeof line, "vtLArray(0) = %ld", static_cast<long>(record.low));
    pfx::Record(main, line, MACRO_KIND_PLAIN);
    std::snprintf(line, sizeof line, "vtLArray(1) = %ld", static_cast<long>(record.high));
    pfx::Record(main, line, MACRO_KIND_PLAIN);
    pfx::Record(main, "VtDrSet(DR_RANGE, 0, vtLArray(0))");
}

} // namespace rnge
