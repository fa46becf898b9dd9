// Plot windows: one graph of the graph control per window, whose data the
// macro hands over as arrays and whose look it sets with keyword texts.
//
//     MacroPlot* p = createPlot(owner, mainWindow, "Profile");
//     setPlotData(*p, 1, PLOT_DOUBLE, values, 100);   // y; x becomes 1..100
//     applyPlotSettings(*p, "title=Counts, grid=off, line, x tics=5");  // 4
//     writePlotDataFile(*p, "/tmp/graph.dat", false, false);
//
// The graph control holds no data: it asks the callback of this library,
// which finds the plot window through the graph's caller slot 0 (the plot
// id, since a pointer is wider than the slot) and the plot place through
// the plot's caller word 0, and copies the place's request record.  The
// record's x and y sources point into arrays the plot window owns.
//
// A plot window holds one plot; the places for more stay empty.  The
// point count never exceeds the values held by either axis's array: values
// given with a longer count (or another type) than an axis's array holds
// free both arrays, and the axis without an array reads as 0 until it is
// given again (or as 1, 2, 3, ... when the macro never gave it).
#ifndef VTOVRL32_PLOT_H
#define VTOVRL32_PLOT_H

#include "ksgrph32.h"
#include "vtsys/windows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtovrl {

// Value types of the data and range arguments.
enum PlotValueType : unsigned {
    PLOT_SHORT = 0,
    PLOT_USHORT = 1,
    PLOT_LONG = 2,
    PLOT_ULONG = 3,
    PLOT_FLOAT = 4,
    PLOT_DOUBLE = 5,
    PLOT_GENERATED = 0x8000, // start and step in the first two values
};

// Range modes per axis.
enum PlotRangeMode : unsigned {
    RANGE_FIXED = 0,
    RANGE_FREE = 1,
    RANGE_FIXED_MIN = 2,
    RANGE_FIXED_MAX = 3,
};

constexpr int kPlotPlaces = 20;
constexpr size_t kTitleChars = 63;
constexpr size_t kBlockChars = 127;
// Settings texts longer than this are refused; macros' texts of any
// practical length are applied whole.
constexpr size_t kSettingsChars = 65535;

// Results of the data file writer.
constexpr LONG kFileNotWritten = -992;

struct AxisRange {
    unsigned mode = RANGE_FREE;
    double fixed[2] = {0, 0};
};

// One place for a plot: the record the graph control reads and the arrays
// its sources point into (index 0 x, 1 y).
struct PlotPlace {
    GrPlotRequest data {};
    std::vector<unsigned char> values[2];
    AxisRange range[2];
};

struct MacroPlot {
    int16_t id = 0;
    HWND owner = nullptr;
    HWND mainWindow = nullptr;
    LONG spare = 0;
    HWND window = nullptr;
    HGRGRAPH graph = nullptr;
    HGRPLOT plots[kPlotPlaces] {};
    int plotCount = 0;
    int activePlot = 0;
    GrGraph graphSettings {};
    GrPlot plotSettings {};
    PlotPlace places[kPlotPlaces];
    std::string title;
    RECT lastClient {};
    bool given[2] = {false, false};
    bool sharedX = true;
};

// The data of a new plot place: ten generated points, ranges 0 to 100.
void firstDataBlock(GrPlotRequest& r);
// Points of a request record (16 bits extended by the high word).
long pointCount(const GrPlotRequest& r);
void setPointCount(GrPlotRequest& r, long n);
// Value i of a source as the data text and the graph read it.
double sourceValue(const GrDataSource& s, long i);
// Bytes per value of a type; 0 for an unknown one.
unsigned valueSize(unsigned type);

// ---- The plot windows list (plot.cpp) ----------------------------------

// A new plot window (not shown), first in the list; null on failure.
MacroPlot* createPlot(HWND owner, HWND mainWindow, const char* title);
MacroPlot* findPlot(int16_t id);
// Unlinks and frees the plot window (destroying its window first).
void freePlot(MacroPlot* plot);
// Every plot window, at the closing of the tools and at the program's exit.
void destroyAllPlots();
// Whether a plot window is open (the client procedure stays registered
// for it, so that the program's exit frees it).
bool anyPlot();
// The data callback handed to the graph control.
LONG CALLBACK plotDataProc(LONG code, HGRPLOT plot, GrPlotRequest* request);

// ---- Data, ranges and settings (plot_data.cpp) --------------------------

// 0; -7 an axis other than 0 and 1, a null data address with values to
// read, or a value that is not a number; -8 out of memory.
LONG setPlotData(MacroPlot& plot, unsigned axis, unsigned type, const void* data, long count);
// 0; -7 an axis other than 0 and 1, a mode above 3, null values for a mode
// that reads some, or a limit that is not a number.
LONG setPlotRange(MacroPlot& plot, unsigned axis, unsigned type, unsigned mode, const void* values);
// The number of settings applied; -2 for a text longer than kSettingsChars.
LONG applyPlotSettings(MacroPlot& plot, const char* text);

// The data text of the active plot: a header with the axis labels and one
// line of x and y per point, CR LF after each line.
std::string plotDataText(MacroPlot& plot, bool commaDecimal);
// Writes (or appends to) the data file through a temporary file renamed
// over it; 0, or kFileNotWritten with the file as it was.
LONG writePlotDataFile(MacroPlot& plot, const std::string& path, bool append, bool commaDecimal);

} // namespace vtovrl

#endif // VTOVRL32_PLOT_H
