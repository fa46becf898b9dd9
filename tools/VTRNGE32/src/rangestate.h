// The display range of an image: its per-image state (the histogram into at
// most 4096 bins, the best-fit range, the two markers and the statistics
// between them) and the operations that write the range, the gamma and the
// inversion into the image core.  Pixels never change; the image core keeps
// the range, gamma and inversion, and the state is rebuilt from them.
#ifndef VTRNGE32_RANGESTATE_H
#define VTRNGE32_RANGESTATE_H

#include "corimg.h"

#include <vtsys/winuser.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace rnge {

// What the operations answer besides 0: a refused range or argument, and
// no memory for a state (the macro library's codes).
inline constexpr int kRefused = -7;
inline constexpr int kNoMemory = -8;

inline constexpr int kMaxBins = 4096;

// Marker statistics: intensities at the two markers, the pixels between
// them (the area), their percentage of all pixels, and the counts of the
// two markers' bins.
struct MarkerStats {
    double lowValue = 0.0;
    double highValue = 0.0;
    double area = 0.0;
    double percent = 0.0;
    double lowCount = 0.0;
    double highCount = 0.0;
};

struct RangeState {
    CORIMG image = -1;
    HWND window = nullptr;
    int type = IMC_GRAY;
    int bins = 0;
    // bins counts per plane: three planes (red, green, blue) for 24-, 36-
    // and 48-bit colour, one otherwise.
    std::vector<double> histogram;
    // The display table sampled at the bins, scaled to the histogram's top
    // (same size as the histogram; all 0 while the curves are not shown).
    std::vector<double> curves;
    // The intensity at the start of each bin.
    std::vector<double> binValues;
    // OpxHstPlaneStats' record of the statistics plane (mean at 4).
    std::array<double, 8> histogramStats {};
    int histogramFlags = 1;
    int lowMarker = 0;
    int highMarker = 0;
    int zoomLow = 0;
    int zoomHigh = 0;
    double minBinValue = 0.0;
    double maxBinValue = 0.0;
    MarkerStats markers;
    double gamma = 1.0;
    int bestLow = 0;
    int bestHigh = 0;
    RECT area {};
    // Levels of the type minus 1.
    double topLevel = 255.0;
    // The display range last written, in levels.
    WORD displayLow = 0;
    WORD displayHigh = 255;

    int planes() const;
    const double* plane(int channel) const { return histogram.data() + static_cast<size_t>(channel) * bins; }
};

// ---- Arithmetic of a state (no image core) ----

bool IsColour(int type);
// The image's type (IMC_GRAY when it has none), and its intensity range
// (0 to its top level when it has none).
int ImageType(CORIMG image);
void ImageIntensityRange(CORIMG image, double& low, double& high);
// Bins of an image type: its levels, at most 4096.
int BinsOf(int type);
// The intensity at the start of each of `bins` bins over the intensity
// range low .. high: high raised by 1 except for floating point; for 16-bit
// grey, 48-bit colour and floating point the last one is that (raised) high.
std::vector<double> BinValues(int type, int bins, double low, double high);
// The best-fit range of `bins` counts: 2 % of the total cut from either end,
// at least bins / 128 wide.
void BestFit(const double* counts, int bins, int& low, int& high);
// The range and the top of a plot of `n` values: a single spike more than
// 25 % above every other value does not set the top.
double PlotRange(const double* values, int n, double& min, double& max);
// Marker statistics of plane `p` with markers lo, hi (either order).
MarkerStats ComputeMarkerStats(const double* p, const double* binValues, int bins, int lo, int hi);
// Levels of markers in ascending order: (levels - 1) x marker div (bins - 1).
void LevelsFromMarkers(int type, int bins, int lowMarker, int highMarker, WORD& low, WORD& high);
// The marker of a display level (maximum level m): the bin whose start value
// holds it on the bin grid.
int MarkerOfLevel(const RangeState& state, int level, int maxLevel);

// ---- Operations on the image core ----

// The display-range record; true when the image has its own range, false
// when the defaults (0 .. maximum level, normal, default flag) were filled in.
bool DrGetRange(CORIMG image, COR_DISPLAY_RANGE& record);
// The display gamma; 0 for a negative handle.
double DrGetGamma(CORIMG image);
// Writes low .. high (levels); kRefused (nothing written) for a negative
// handle, high < low or high above the type's top level, 0 otherwise.
// `window` (may be null) is redrawn and the image's state's curves follow.
int DrSetRange(HWND window, CORIMG image, int low, int high);
// Writes the display gamma; false for a negative handle.
bool DrSetGamma(HWND window, CORIMG image, double gamma);
// mode 0 normal, 1 inverted, 2 toggle: the inversion now in force.
int DrSetInverted(HWND window, CORIMG image, int mode);

// A new state for `image` shown in `window`, filled from the image core;
// null (with *error the reason, kNoMemory or a histogram's error) when it
// cannot be made.
std::unique_ptr<RangeState> DrMakeState(CORIMG image, HWND window, int* error = nullptr);
// The bin values of the image's present intensity range.
void DrComputeBinValues(RangeState& state);
// The histogram (unless curvesOnly), its best fit and the curves.  On a
// failing histogram the previous counts and best fit stay and the error is
// answered (and said on the error output).
int DrComputeHistogram(RangeState& state, bool curvesOnly);
// Markers placed on the image's present display range.
void DrMarkersFromRange(RangeState& state);
// Histogram statistics of `channel` and the marker statistics.
void DrUpdateStatistics(RangeState& state, int channel = 0);
// The markers as levels, written.
int DrApplyMarkers(RangeState& state);
// low .. high (levels) kept in the state and written.
int DrApplyLevels(RangeState& state, int low, int high);
// Everything of a state again from the image core: bin values, histogram,
// markers, gamma, statistics.
int DrRefresh(RangeState& state, int channel = 0);
// Records the range statements of the image's present range.
void DrRecordRange(CORIMG image);

// The hooks the operations need from the tool: the self-refresh flag set
// before they ask for a redraw, the curves' setting, and the state of an
// image (null when none); set by the tool, empty in tests of the core.
struct Host {
    HWND (*mainWindow)() = nullptr;
    void (*selfRefresh)() = nullptr;
    bool (*showCurves)() = nullptr;
    RangeState* (*stateOf)(CORIMG image) = nullptr;
    void (*stateChanged)(RangeState& state) = nullptr;
};
void SetHost(const Host& host);

// Test seams: allocations of new states fail while set; the area
// histogram is computed by `histogram` (null: the histogram library's).
void FailAllocationsForTest(bool fail);
using AreaHistogramFn = int (*)(CORAREA area, double* counts, int bins, int flags);
void SetAreaHistogramForTest(AreaHistogramFn histogram);

} // namespace rnge

#endif // VTRNGE32_RANGESTATE_H
