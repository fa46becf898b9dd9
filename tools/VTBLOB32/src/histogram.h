// The measurement histogram (dialog 1700) and the scattergram (dialog 1800):
// what the report objects call of them, and the table through which the
// tool's tests reach their inner parts.
#ifndef VTBLOB32_HISTOGRAM_H
#define VTBLOB32_HISTOGRAM_H

#include "blob.h"

#include "ksgrph32.h"

#include <cstddef>

// The plot data callbacks of the two graphs (GrPlotProc), exported for the
// graph library.
VT_EXPORT LONG CALLBACK GraphHistoProc(LONG code, HGRPLOT plot, GrPlotRequest* request);
VT_EXPORT LONG CALLBACK GraphScatterProc(LONG code, HGRPLOT plot, GrPlotRequest* request);
// The dialog procedures of the two windows.
VT_EXPORT INT_PTR CALLBACK dlgBlobHisto(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgBlobScatter(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace blob {

// ---- Report items ---------------------------------------------------------------

// Prepares the histogram's graph for the report item `name` ("BlbDistr",
// a space and a measurement's display name): when the name's measurement
// is found among the 56 display names and is enabled in the active record,
// it becomes xMeasurement until the item is done; a name without a suffix,
// or with the suffix "Chart", keeps the current choice.  A null name ends
// the item: the choice saved by the last call is put back and the window
// repainted when it changed.  Returns the graph, null while the histogram
// is closed (nothing is changed then).
HGRGRAPH HistogramReportItem(const char* name);
// The same for the scattergram ("BlbScatter", a space, the x name, ";" and
// the y name); both measurements must be found and enabled.
HGRGRAPH ScatterReportItem(const char* name);
// The item's name for the current choice ("BlbDistr <x name>", "BlbScatter
// <x name>;<y name>", of the active record or the default record) as
// zero-terminated text in shareable global memory (GMEM_MOVEABLE |
// GMEM_DDESHARE), which the caller frees; null when memory is short.
HGLOBAL HistogramItemName();
HGLOBAL ScatterItemName();

// ---- Bin counts -------------------------------------------------------------------------

// The record's histogram counts (histBins of them, xMeasurement over the
// in-range objects, restricted to classRange when its low is below its
// high): the record's cache (histCounts), computed again when it is missing
// or was made for other bins, another measurement, class range or record.
// Null without a valid set, for a bad measurement or bin count, or when
// memory is short.  The block stays the record's; it is valid until the
// next refresh or change of the histogram.
const LONG* HistogramCounts(CountState& record);

// ---- The inner parts, as the tests reach them ---------------------------------------

// The bin counts of `n` values into `bins` bins over [min, max] (the scale
// s = (bins - 1) / (max - min), 0 for an empty interval; bin trunc((v - min)
// x s), truncated toward zero; below bin 0 and from bin `bins` on a value
// goes to the first or last bin, or is skipped when `restricted`): the
// largest count, -1 for bins below 1 or a null output.
LONG HistogramBinCounts(const double* values, size_t n, int bins, double min, double max, bool restricted, LONG* out);

// BlobHistogramEntries(), defined in histogram.cpp.
struct HistogramEntries {
    LONG (*binCounts)(const double* values, size_t n, int bins, double min, double max, bool restricted, LONG* out);
    void (*openHistogram)();
    void (*openScattergram)();
    HGRGRAPH (*histogramGraph)(); // null while the window is closed
    HGRPLOT (*histogramPlot)();
    HGRGRAPH (*scattergramGraph)();
    HGRPLOT (*scattergramPlot)();
    HWND (*histogramWindow)();
    HWND (*scattergramWindow)();
    // A text of a graph (GRC_TITLE, GRC_XLABEL, GRC_YLABEL) into `out`.
    bool (*graphText)(HGRGRAPH graph, LONG code, char* out, size_t size);
    // The wanted tick intervals of an axis, -1 for a bad graph.
    int (*graphTicks)(HGRGRAPH graph, LONG axis);
    HGRGRAPH (*histogramReportItem)(const char* name);
    HGRGRAPH (*scatterReportItem)(const char* name);
    HGLOBAL (*histogramItemName)();
    HGLOBAL (*scatterItemName)();
    const LONG* (*histogramCounts)(CountState& record);
};

} // namespace blob

VT_EXPORT const blob::HistogramEntries* BlobHistogramEntries(void);

#endif // VTBLOB32_HISTOGRAM_H
