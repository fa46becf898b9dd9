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
    int channels = 7;           // kinds 200-205: bit 0 red, 1 green, 2 blue
    int halftoneColour = kHalftoneBilevel; // kind 206
    int columns = 2;
    int rows = 2;
    int resize = 50;            // cell size, percent of the area (5-100)
    int imageType = IMC_GRAY;
    int gammaFrom = 10000;      // gamma x 10000, a value of the gamma table
    int gammaTo = 20000;
    int brightnessFrom = 50, brightnessTo = 75;
    int contrastFrom = 50, contrastTo = 75;
    int outputDpi = 300;
    int halftoneType = 0;       // option 100
    std::vector<int> halftoneScreens;     // one screen index per type
    std::vector<std::string> typeNames;   // one per halftone type
    std::vector<std::string> screenNames; // one per cell: the screens shown
    std::string title;
    std::string iniPath;
    std::string caption;        // caption of message boxes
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

} // namespace conv

#endif // VTCONV32_STRIP_H
