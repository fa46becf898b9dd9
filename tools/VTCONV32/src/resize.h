// Resizing: the record the Resize dialog and the command share, the
// conversions between sizes, units and percentages the dialog shows, the
// resampling of an area or of every frame of its frame range, and the
// spatial calibration scaled to the new image.
#ifndef VTCONV32_RESIZE_H
#define VTCONV32_RESIZE_H

#include "engine.h"
#include "tool.h"

#include <string>

extern "C" {
VT_EXPORT INT_PTR CALLBACK SelectSize(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}

namespace conv {

enum ResizeUnit { kCentimetres = 0, kInches = 1, kPixels = 2 };

// The largest side of an image the transform library makes.
constexpr long kLargestSide = 65535;

struct ResizeRecord {
    int code = 0;
    int unit = kPixels;
    int width = 0, height = 0; // of the area, in pixels
    int imageType = 0;
    long pixelsPerMetre = 0;
    int dpi = 72;
    // Thousandths of the unit (centimetres, inches) or pixels.
    long newWidth = 0, newHeight = 0;
    int widthPercent = 100, heightPercent = 100;
    double widthExact = 100.0, heightExact = 100.0;
    int distort = 0;
    int smooth = 0;
    std::string caption;
    std::string menuText;
};

// Dots per inch of a resolution in pixels per metre, rounded; an image
// without a resolution counts as 72 dpi so that lengths stay finite.
int DpiOf(long pixelsPerMetre);

// The system's length unit: inches when iMeasure of the Windows profile's
// section intl is 1, else centimetres.  Without the entry the locale's
// measurement system decides.
int SystemUnit();

// The size shown for a percentage of the area's width (or height) in the
// record's unit: thousandths of the unit or pixels, at least 1.
long SizeFromPercent(const ResizeRecord& r, bool height, double percent);
// The percentage a size value of the record's unit stands for.
double PercentFromSize(const ResizeRecord& r, bool height, long value);
// "%ld" for pixels, "%d.%03d" for the lengths.
std::string ShowSize(int unit, long value);
// A typed size: an integer for pixels, a decimal (scaled by 1000) for the
// lengths; false when the text is no such number.
bool ReadSize(int unit, const std::string& text, long& value);
// Percentage rounded half up.
int RoundPercent(double exact);

// The new size in pixels the record asks for: the pixel values for pixels,
// else the area's size by the integer percentages, rounded.
void NewPixelSize(const ResizeRecord& r, long& width, long& height);
// The checks of OK: 0 when the size can be made, else the text id of the
// warning (1012 width, 1013 height over the limit, 1014 below 1 x 1).
UINT CheckNewSize(long width, long height);

// The settings of section XFORMLIB read into the record (unit, smooth,
// distort); Orient is read and not used.
void ReadResizeSettings(HWND app, ResizeRecord& r);
void WriteResizeSettings(HWND app, const ResizeRecord& r);

// Resizes the area to width x height: the area itself when its image's
// frame range is off or is frame 0 alone, else frame by frame over the
// range (the area's rectangle clipped to the area of interest on each
// frame).  The new image carries the source's properties, each frame's
// properties and the scaled calibration.  `record` (callback and text) is
// passed to the transform library for one frame; several frames report
// through its callback.  Nothing is left behind on failure.
CORIMG ResizeArea(HWND app, CORAREA area, int width, int height, int smooth, const ProgressRecord* record);

// N gets S's properties and S's spatial calibration scaled by the change of
// size, under a name that says by how much.
void ScaleCalibration(HWND app, CORIMG made, CORIMG source);
// The name of the scaled calibration: the old name with " <percent>%"
// appended; a percentage this tool appended before is replaced by the
// percentage of the first calibration.  At most 127 bytes, the suffix kept.
std::string ScaledCalibrationName(const std::string& name, double factor, const std::string* base, double* total);

// What the tests reach inside the library.
struct ResizeTestEntries {
    TestHook& (*hook)();
    int (*systemUnit)();
    long (*sizeFromPercent)(const ResizeRecord&, bool, double);
    double (*percentFromSize)(const ResizeRecord&, bool, long);
    std::string (*showSize)(int, long);
    bool (*readSize)(int, const std::string&, long&);
    UINT (*checkNewSize)(long, long);
    CORIMG (*resizeArea)(HWND, CORAREA, int, int, int, const ProgressRecord*);
};

} // namespace conv

VT_EXPORT const conv::ResizeTestEntries* ConvResizeTestEntries();

#endif // VTCONV32_RESIZE_H
