// The fill tool: its state, the colour model and the fills, and the
// functions its files call on one another.
//
// Files:
//   fill.cpp        the fill state, the dialog, the client procedure,
//                   FillImage, the solid fill, VtWsFill and VtWsFillPattern
//   fillpattern.cpp the hue/saturation/value model, the colourize, pattern
//                   and texture fills, the pattern image, the row walk
#ifndef VTFLT32_FILL_H
#define VTFLT32_FILL_H

#include "flt.h"
#include "vtimg/pixeltraits.h"

#include <algorithm>
#include <cstdint>

namespace flt {

// The top level of a fill into an image type: the type's top value, at
// least 255 (bilevel and floating-point images take 8-bit levels).
inline int TopOf(int type)
{
    return std::max(255, static_cast<int>(SampleTop(type)));
}

// Fill types (the radio buttons 700-704 less 700).
enum FillType : int { kFillColour = 0, kFillHue = 1, kFillTint = 2, kFillPattern = 3, kFillTexture = 4 };
// Colour sources (the swatches 710-713 less 710).
enum FillSource : int { kSourceForeground = 0, kSourceBackground = 1, kSourceWhite = 2, kSourceBlack = 3 };

// A paint colour as the main program gives it: red, green, blue (0-255),
// palette index, grey level (0-255), and a value the fill does not use.
struct PaintColour {
    int32_t red, green, blue, index, grey, extra;
};

// Hue, saturation and value of a colour in one model (8-bit: hue 0-252,
// 255 no hue; 16-bit: by the maximum level).
struct Hsv {
    int h, s, v;
};

// The pattern or texture image of a fill, loaded before the fill and
// released after it.
struct FillPattern {
    CORIMG image; // -1 when none is loaded
    int type;
    int width, height;
    CORAREA area;        // the whole image, read-only
    unsigned char* row;  // 6 x width + 6 bytes
    unsigned char* row2; // 2 x width + 2 bytes
    unsigned char palette[256][3];
    double min, max; // its intensity range
    int loaded;
};

// The state of a main window: a zero-filled configuration block of the
// window named "FILLENVPTRLO".
struct FillToolState {
    HWND app;
    HWND dialog;
    int clientSlot; // -1 while none
    UINT commandId; // the menu item that opened the tool (progress title)
    ProgressCallback progress;
    int source;
    int type;
    int transparency;
    int imageType; // of the active image
    PaintColour foreground, background;
    PaintColour colour; // the resolved fill colour
    Hsv hsv;            // its hue, saturation and value (8-bit model)
    FillPattern pattern;
    CORIMG swatch; // -1 while none
    CORAREA swatchArea;
    CORAREA target;  // the area of the running fill
    int settingText; // set while the dialog writes the transparency field itself
};

// ---- fill.cpp -----------------------------------------------------------------------

FillToolState* FindFillState(HWND app);
FillToolState* GetOrCreateFillState(HWND app);
void ReleaseFillState(HWND app);
// Corrects the fill type and source for an image type; true when either
// changed.
bool ValidateFillSettings(FillToolState& state, int imageType);
// Fills the active image (its AOI, or each frame of its range); 0, or the
// failure (the image is as before on failure).
int FillImage(HWND app, CORIMG image, ProgressCallback progress, FillToolState& state);

// ---- fillpattern.cpp ----------------------------------------------------------------

// The colour model.  `top` is the maximum level (255, 4095 or 65535).
Hsv RgbToHsv(int c0, int c1, int c2, int top);
void HsvToRgb(const Hsv& hsv, int top, int out[3]);
// Level conversion of the 8-bit model's values to a deeper range.
int ColourLevel(int level8, int top);

// One row of a fill: builds the new row (the area's full width from
// `left`) from the old one.  `y` is the image row.
using FillRowBuilder
    = void (*)(void* context, const unsigned char* oldRow, unsigned char* newRow, int y, int left, int width);
// Walks the rows of the bounds (inclusive, image coordinates) of an open
// area: the rows the area's shape covers, each rebuilt by `build` and
// written back through the shape.  A progress callback (or null) is asked
// with every row and a 1 stops the walk.  0, or a failure (the buffers).
int FillRows(
    HWND app, CORAREA area, const RECT& bounds, ProgressCallback progress, FillRowBuilder build, void* context);

// FillRows in bands of rows over the image libraries' threads, for a
// builder that only reads its context (the progress callback is still
// asked with every row, in order, on the calling thread).
int FillRowsShared(
    HWND app, CORAREA area, const RECT& bounds, ProgressCallback progress, FillRowBuilder build, const void* context);

bool LoadFillPattern(FillToolState& state);
void ReleaseFillPattern(FillToolState& state);
int ColourizeFill(FillToolState& state, CORAREA area, const RECT& bounds, ProgressCallback progress);
int PatternFill(FillToolState& state, CORAREA area, const RECT& bounds, ProgressCallback progress);

} // namespace flt

#endif // VTFLT32_FILL_H
