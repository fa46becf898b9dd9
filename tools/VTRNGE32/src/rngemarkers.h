// The display range dialog's arithmetic, apart from any window: where the
// two markers lie over the histogram, which of them the pointer is on,
// how a drag moves them, how typed intensities become levels and markers,
// and the zoom window.  Markers are bin indices, not necessarily ordered;
// the zoom window zl .. zh is the range of bins the graph shows.
#ifndef VTRNGE32_RNGEMARKERS_H
#define VTRNGE32_RNGEMARKERS_H

namespace rnge {

// The rectangle the histogram is drawn in (left, top, right, bottom).
struct PlotRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Where a marker on bin `bin` is drawn: the x of its line pair (magenta
// at x - 1, yellow at x + 2), even, plus 1 for the low marker.  False
// when the zoom window is empty (zh <= zl): nothing is drawn.
bool MarkerScreenX(int bin, int zl, int zh, const PlotRect& plot, bool lowMarker, int& x);

// What the pointer is on.
enum class Hit { None = 0, Low = 1, High = 2, Between = 3 };

struct HitResult {
    Hit hit = Hit::None;
    int p0 = 0, p1 = 0; // the low and high marker in pixels from the plot's left
    double scale = 0.0; // pixels per bin
};

// The hit test: `x` the pointer in pixels from the plot's left, `aboveTop`
// whether it is above the plot's top.  Within 5 pixels of the low marker
// (first) or of the high marker, or strictly between them.  Nothing when
// the zoom window is empty or the plot has no width.
HitResult HitTest(int x, bool aboveTop, int low, int high, int zl, int zh, int plotWidth);

// A drag begun at pointer x (plot pixels) in `hit`: the offset from the
// pointer to the low marker (only in Between) and the pointer's confining
// rectangle narrowed from `clip` so that neither marker can leave the
// plot while both move.
struct DragStart {
    int offset = 0;
    PlotRect clip;
};
DragStart BeginDrag(const HitResult& hit, int x, const PlotRect& clip);

// The markers after the pointer moved to x (plot pixels) in a drag
// begun as `hit` with `offset`: the moved marker on the bin under the
// pointer, clipped to the zoom window; Between moves the low marker there
// and keeps the high marker at its distance (clipped as well).
void DragMarkers(const HitResult& hit, int x, int offset, int zl, int zh, int& low, int& high);

// Two typed intensities in ascending order; whether they were swapped.
bool OrderPair(double& first, double& second);

// An intensity as a level: truncate((value - rangeLow) x topLevel /
// (rangeHigh - rangeLow)); rangeLow's level (0) for an empty range.
int IntensityToLevel(double value, double rangeLow, double rangeHigh, double topLevel);

// A level as a marker: truncate(level x (bins - 1) / topLevel).
int LevelToMarker(int level, int bins, double topLevel);

// A marker as a level: (levels - 1) x marker div (bins - 1).
int MarkerToLevel(int marker, int levels, int bins);

// Zoom to the markers: the zoom window is the markers in ascending order;
// false (nothing changes) when they are on one bin.
bool ZoomToMarkers(int low, int high, int& zl, int& zh);

// The zoom window widened to include both markers; whether it widened.
bool WidenZoom(int low, int high, int& zl, int& zh);

} // namespace rnge

#endif // VTRNGE32_RNGEMARKERS_H
