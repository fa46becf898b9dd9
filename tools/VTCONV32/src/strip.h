// Test strips: the record one strip command fills (from the settings and
// its dialog, or from the macro command's arguments), the environment of
// label font and halftone colours, and the builder that makes the strip.
//
//   stripdialogs.cpp  menu codes 200-206: settings, the three dialogs
//   stripcommands.cpp the macro commands VtWsTestStrips, VtWsTestStrips2,
//                     VtWsTestStripsHalftone; the environment
//   stripbuild.cpp    the strip image: layout, cells, labels, title
#ifndef VTCONV32_STRIP_H
#define VTCONV32_STRIP_H

#include "corimg.h"
#include "vtproto/toolproto.h"
#include "vtsys/wintypes.h"

#include <string>
#include <vector>

namespace conv {

// Strip kinds (the menu codes).
enum StripKind {
    kStripGamma = 200,
    kStripBrightness = 201,
    kStripContrast = 202,
    kStripGammaBrightness = 203,
    kStripGammaContrast = 204,
    kStripBrightnessContrast = 205,
    kStripHalftone = 206,
};

// Halftone options and colours.
constexpr int kHalftoneOneType = 100;  // one type with all its screens
constexpr int kHalftoneAllTypes = 101; // every type with its chosen screen
constexpr int kHalftoneColour = 115;
constexpr int kHalftoneBilevel = 116;

struct TestStripRecord {
    int kind = kStripGamma;
    int halftoneOption = kHalftoneOneType;
    int channels = 7;                      // kinds 200-205: bit 0 red, 1 green, 2 blue
    int halftoneColour = kHalftoneBilevel; // kind 206
    int columns = 2;
    int rows = 2;
    int resize = 50; // cell size, percent of the area (5-100)
    int imageType = IMC_GRAY;
    int gammaFrom = 10000; // gamma x 10000, a value of the gamma table
    int gammaTo = 20000;
    int brightnessFrom = 50, brightnessTo = 75;
    int contrastFrom = 50, contrastTo = 75;
    int outputDpi = 300;
    int halftoneType = 0;                 // option 100
    std::vector<int> halftoneScreens;     // one screen index per type
    std::vector<std::string> typeNames;   // one per halftone type
    std::vector<std::string> screenNames; // one per cell: the screens shown
    std::string title;
    std::string iniPath;
    std::string caption; // caption of message boxes
};

// The label font and the palette indices of the eight halftone colours
// (black, blue, green, cyan, red, magenta, yellow, white by
// 4 x red + 2 x green + blue), kept for one command.
struct StripEnvironment {
    HWND app = nullptr;
    HFONT font = nullptr;
    BYTE colourIndex[8] = {0, 3, 28, 31, 224, 227, 252, 255};
};

// Finds the main window's environment or makes one (with its bold label
// font); ReleaseStripEnvironment frees it with its font.
StripEnvironment* GetStripEnvironment(HWND app);
void ReleaseStripEnvironment(HWND app);

// Builds the strip of `record` from the area (the active image's rectangle
// left..right, top..bottom inclusive), records the command's statement
// once the strip is made, and answers the new image or -1 (warnings said
// under record.caption).
CORIMG BuildTestStrip(HWND app, CORAREA source, int left, int top, int right, int bottom, int kind,
    TestStripRecord& record, ProgressCallback progress, StripEnvironment* environment);

// ---- The builder's parts, reached by the tests through ConvStripTestEntries

// MulDiv as the strip's layout uses it: (a x b) / c in 64 bits, rounded to
// the nearest integer with halves away from zero; -1 when c is 0.
int StripMulDiv(long long a, long long b, long long c);

// Brightness (percent), contrast (display scale) and gamma (table index)
// of cell k at column c, row r.  A range over one cell, column or row is
// its first value.
struct CellDisplay {
    int brightness;
    int contrast;
    int gamma;
};
CellDisplay CellDisplayValues(const TestStripRecord& record, int cell, int column, int row);

// The label of cell k (column c, row r), and the one sample label whose
// extent sizes the layout of kinds 200-205.
std::string StripCellLabel(const TestStripRecord& record, int cell, int column, int row);
std::string StripSampleLabel(int kind);

// Width and height of a text in the environment's label font.
SIZE MeasureStripText(const std::string& text, const StripEnvironment* environment);

// The strip's geometry: cell M x N, slot S, cell offset X0 in its slot,
// band B under each row, title offset T0, strip W x H, and whether the
// cells keep their size in a wider slot (the source narrower than its
// label).
struct StripLayout {
    int cellWidth = 0, cellHeight = 0;
    int slot = 0, cellOffset = 0, band = 0;
    int titleOffset = 0;
    int width = 0, height = 0;
    bool labelBand = false;
    bool wideSlot = false;
};
// aw x ah the source, sourceDpi its x resolution in dpi (kind 206 only),
// title and label the measured extents of the title and the widest label.
StripLayout LayoutTestStrip(
    int kind, const TestStripRecord& record, int aw, int ah, int sourceDpi, SIZE title, SIZE label);

// The display table of an image as its display records make it (the
// image core's table followed by each channel's response), in the layout
// the row mappers take: 256 bytes a plane for 8-bit, palette and 24-bit
// images (three planes for the colour ones), the type's levels a plane for
// deep images.
std::vector<BYTE> StripDisplayTable(CORIMG image);

struct TestHook; // engine.h

// Failures the tests inject in the builder besides the engine's hook.
struct StripHook {
    bool failBuffer = false; // the row buffer cannot be had
    int failLabel = -1;      // the n-th label drawing (from 0) fails
};
StripHook& StripTestHook();

// The tests' table of the builder's parts.
struct StripTestEntries {
    CORIMG (*build)(HWND, CORAREA, int, int, int, int, int, TestStripRecord&, ProgressCallback, StripEnvironment*);
    CellDisplay (*cellDisplayValues)(const TestStripRecord&, int, int, int);
    SIZE (*measureText)(const std::string&, const StripEnvironment*);
    StripLayout (*layout)(int, const TestStripRecord&, int, int, int, SIZE, SIZE);
    std::vector<BYTE> (*displayTable)(CORIMG);
    StripEnvironment* (*getEnvironment)(HWND);
    void (*releaseEnvironment)(HWND);
    StripHook& (*stripHook)();
    TestHook& (*engineHook)();
    int (*mulDiv)(long long, long long, long long);
    std::string (*cellLabel)(const TestStripRecord&, int, int, int);
    std::string (*sampleLabel)(int);
};

} // namespace conv

VT_EXPORT const conv::StripTestEntries* ConvStripTestEntries(void);

#endif // VTCONV32_STRIP_H
