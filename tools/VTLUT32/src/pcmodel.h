// Pseudo-colour: grey display levels between a lower and an upper limit cut
// into up to 256 divisions, each drawn in its own colour, the colours spread
// from a start to an end colour (in RGB or along the hue circle).  The model
// record every pseudo-colour dialog and command works on, the display table
// it makes for the image (pctable.h attaches it), the pseudo-colour files
// (the last accepted pseudo-colour lives in "last.psc" in the user's data
// folder) and the macro commands 20500-20699 with the frame tints.
#ifndef VTLUT32_PCMODEL_H
#define VTLUT32_PCMODEL_H

#include "corimg.h"
#include "macrodispatch.h"
#include "vtsys/windows.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtlut {

constexpr int kMaxDivisions = 256;
// Spreads 0-7 are fixed, 8-11 the user's own (settings "Custom1".."Custom4").
constexpr int kSpreadCount = 12;
constexpr int kFirstCustomSpread = 8;
// Interpolations of a spread.
enum Interpolation : int16_t {
    kSpreadRgb = 0,     // linear in red, green and blue
    kSpreadHueDown = 1, // along the hue circle downwards (clockwise to the user)
    kSpreadHueUp = 2,   // along the hue circle upwards
};
// Colours are 32-bit values with red in the low byte, then green and blue.
constexpr uint32_t kDefaultStartColour = 0x0000FA; // red 250
constexpr uint32_t kDefaultEndColour = 0xFA0000;   // blue 250
constexpr int kDefaultDivisions = 32;
// The settings section of pseudo-colour.
inline constexpr const char* kPseudoColorSection = "PseudoColor";

// The working record of one pseudo-colour dialog or command.  A plain
// record: a copy shares the palette handle, which only the owner (the one
// made by NewPseudoColorState) deletes.
struct PseudoColorState {
    // N, 0..256; 0 means no pseudo-colour.
    int16_t divisions;
    // L and U: the first and last coloured display level, 0..255.
    int16_t lower;
    int16_t upper;
    // boundaries[k] (k < N) is the last display level of division k+1;
    // boundaries[N-1] equals U and the sequence never decreases.
    std::array<int16_t, kMaxDivisions> boundaries;
    // The colour of division k+1 at index k.
    std::array<uint8_t, kMaxDivisions> red;
    std::array<uint8_t, kMaxDivisions> green;
    std::array<uint8_t, kMaxDivisions> blue;
    int16_t spread;
    int16_t interpolation;
    uint32_t startColour;
    uint32_t endColour;
    // x positions of the area graph's divisions.
    std::array<int16_t, kMaxDivisions> midpoints;
    // Filled by the area statistics.
    std::array<double, kMaxDivisions> areas;
    std::array<double, kMaxDivisions> percentages;
    double minimum, maximum, mean, deviation, total;
    // The division palette, rebuilt whenever the colours change.
    HPALETTE palette;
    HWND mainWindow;
    // 1 when the image carried a pseudo-colour table as the dialog opened.
    int32_t hadTable;
    // The 1-based division selected in the dialog.
    int32_t currentDivision;
    int32_t imageType;
    // Intensity per display level, intensity of level 0 and of level 255.
    double scale;
    double offset;
    double maximumValue;
    // 1 when the image's display range is in use, and its limits in raw
    // pixel values.
    int32_t rangeInUse;
    int32_t rangeLow, rangeHigh;
};

// A zero-filled state that deletes its palette when it goes.
struct PseudoColorStateDeleter {
    void operator()(PseudoColorState* state) const;
};
using PseudoColorStatePtr = std::unique_ptr<PseudoColorState, PseudoColorStateDeleter>;
// Null without memory.
PseudoColorStatePtr NewPseudoColorState(HWND mainWindow);

// ---- The model ----

// Recomputes the boundaries and colours of all divisions from the count,
// the limits, the spread's colours and interpolation, and replaces the
// palette.  `setFirstColour` matters for one division only: it then takes
// the start colour.  Nothing changes but the first colour (made black) and
// the palette (the default one) for 0 divisions.
void SpreadDivisions(PseudoColorState& state, bool setFirstColour);
// Repairs the boundaries after the limits of one division were written
// directly (1-based; -1 when L and U were set).
void NormalizeDivisions(PseudoColorState& state, int division);
// The spread's number, start and end colour and interpolation into the
// state (8-11 from the settings of state.mainWindow; any other number is
// kept with the colours of spread 0).
void SelectColorSpread(int spread, PseudoColorState& state);
// The start colour, end colour and interpolation of a custom spread
// (8-11) as the settings of `mainWindow` hold them.
void ReadCustomSpread(HWND mainWindow, int spread, uint32_t& start, uint32_t& end, int16_t& interpolation);
// Stores a custom spread (8-11) in the settings; false for other numbers.
bool WriteCustomSpread(HWND mainWindow, int spread, uint32_t start, uint32_t end, int interpolation);
// 32 divisions over 0..255 with spread 0, current division 1.
void InitPseudoColorDefaults(PseudoColorState& state);
// The preferred division count (setting "NumberOfDivisions", 32 by default)
// and its store.
int PreferredDivisionCount(HWND mainWindow);
void StorePreferredDivisionCount(HWND mainWindow, int divisions);

// The 768-byte display table of the state: red[256], green[256], blue[256]
// by display level, levels outside L..U grey.
void BuildPseudoColorTable(const PseudoColorState& state, uint8_t* table);
// The 1-based division that colours display level `level`, 0 outside L..U
// or without divisions.
int DivisionOfLevel(const PseudoColorState& state, int level);
// Shows the state on the active image of `mainWindow`: its table filled
// (made and attached when the image has none) and the window redrawn.  0
// (also for 0 divisions, which leaves the image alone), or -1 when no table
// could be made.
int ApplyPseudoColor(HWND mainWindow, PseudoColorState& state);

// New palettes owned by the caller: the 256 levels with L..U in their
// division's colour, and the 236-entry default palette.
HPALETTE CreateDivisionPalette(const PseudoColorState& state);
HPALETTE CreateDefaultPalette();
// The default palette's entries: 27 greys, then the points of the grid of
// 7 reds, 8 greens and 4 blues less the 15 the system keeps.
constexpr size_t kDefaultPaletteEntries = 236;
std::vector<PALETTEENTRY> DefaultPaletteEntries();
// Replaces the state's palette (the old one is deleted).
void ReplaceStatePalette(PseudoColorState& state, HPALETTE palette);

// ---- Pseudo-colour files ----

// A file is 44 + 5N bytes; one whose signature lacks "3.0" (an older file)
// ends after the colours, at 32 + 5N bytes.
constexpr size_t kPscHeaderBytes = 32;
inline constexpr char kPscSignature[] = "VTWIN 3.0 PSEUDOCOLOR FILE";
constexpr size_t kPscSignatureBytes = sizeof kPscSignature - 1;
constexpr size_t PscFileBytes(int divisions)
{
    return 44 + 5 * static_cast<size_t>(divisions);
}

// Why a file was refused.
enum class PscReadError {
    None,
    Truncated,        // the file ends before its fields do
    NoDivisions,      // the count is 0
    TooManyDivisions, // the count is outside 0..256
};
const char* PscReadErrorText(PscReadError error);
// The bytes of a pseudo-colour file into the model fields of `state`
// (count, limits, boundaries, colours, spread); nothing is changed when the
// bytes are refused.  The palette is not touched.
PscReadError DecodePscFile(const uint8_t* data, size_t size, PseudoColorState& state);
// The state's first N boundaries and colours and its spread as a file.
std::vector<uint8_t> EncodePscFile(const PseudoColorState& state);

// The file at `path` into the state, its palette rebuilt: 0, or a negative
// file code (kLutOpenError, kLutReadError) with the state unchanged, said
// for `command` as the LUT files say theirs.
int LoadPscFile(const std::string& path, PseudoColorState& state, const char* command = "VtPcLoad");
// The state into the file at `path`, through a temporary file renamed over
// it: 0, or kLutCreateError with an existing file left as it was.
int SavePscFile(const std::string& path, const PseudoColorState& state, const char* command = "VtPcSave");
// "last.psc" in the user's data folder of `mainWindow`.
std::string LastPscPath(HWND mainWindow);
bool LastPscExists(HWND mainWindow);
// "last.psc" read and written as above; a missing "last.psc" is not said
// (it is normal before the first pseudo-colour was accepted).
int LoadLastPsc(HWND mainWindow, PseudoColorState& state);
int SaveLastPsc(HWND mainWindow, const PseudoColorState& state);

// ---- Macro commands and frame tints ----

// Commands 20500-20699 (VtPcLoad ... VtPcApplyDyeTint); other numbers -5.
LONG PseudoColorMacroExecFunction(const MacroCall& call);
// The frames a tint of `image` acts on (frames of the current frame's dye,
// or of its wavelength, or the frame range, or the current frame).
std::vector<int> SelectTintFrames(CORIMG image, int frameCount);
// A frame's tint table as VtPcTint makes it: 1, 2, 3 a red, green or blue
// ramp, 300-800 the ramp of that wavelength's colour.  False for other
// values.
bool MakeTintTable(int tint, uint8_t* table);
// A dye's ramp: entry i of channel c is i x c / 255.
void MakeDyeTintTable(uint32_t colour, uint8_t* table);

} // namespace vtlut

#endif // VTLUT32_PCMODEL_H
