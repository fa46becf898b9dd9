// What the parts of the FFT tool share: the spectrum record every spectrum
// image carries, the tool's state (held by the tool object), texts, and the
// entries by which each part serves the others.  Requests, recording and
// messages go through the tool kit (kspfx/host.h).
//
//   entry.cpp       the tool object and its entries: InterfaceFunction,
//                   MacroExecFunction, fftClientProc
//   tool.cpp        the shared helpers below
//   records.cpp     spectrum records and their tag, settings
//   transforms.cpp  forward transforms, loading, pairing, release
//   inverse.cpp     inverse transforms and filters
//   fftimages.cpp   frame copies and small image helpers the two share
//   window.cpp      the tool window, its option dialogs, the area dialog,
//                   the frequency readout and the stripe pattern
//   datafile.cpp    the Fourier data file
#ifndef VTFFT32_FFT_H
#define VTFFT32_FFT_H

#include "corimg.h"
#include "kspfx/host.h"
#include "vtmcall32.h"
#include "vtproto/toolproto.h"
#include "vtsys/wintypes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

namespace fft {

// Kinds of a spectrum image (and display kinds).
constexpr int kPhase = 1;
constexpr int kMagnitude = 2;
constexpr int kBoth = 4; // display kind: magnitude and phase, two windows

// Filter kinds: the ids of the tool window's radio buttons.
constexpr int kLowPass = 304;
constexpr int kHighPass = 305;
constexpr int kSpikeCut = 306;
constexpr int kSpikeBoost = 307;

// Cross-sections.
constexpr int kNotch = 0;
constexpr int kHanning = 4096;

// The help topic of the tool's windows (sent when a window opens, and the
// answer to the program's question of event 2041).
constexpr int kHelpContext = 90;

// The image tag that makes an image a spectrum: 4 bytes, the id of its
// record in the tool's table (never an address).
constexpr LONG kSpectrumTag = -920;

// The tool's options, and the copy of them every spectrum image carries.
struct SpectrumRecord {
    int kind = 0;        // kPhase or kMagnitude on a spectrum; 0 in the options
    int floatData = 0;   // 1: magnitude and phase images; 0: Fourier data
    CORIMG partner = -1; // the Fourier data, or the other floating-point image
    HWND sourceWindow = nullptr;
    HWND outputWindow = nullptr; // null: the inverse makes a new image
    int sourceType = 1;
    RECT area = {0, 0, 0, 0}; // {0, 0, w - 1, h - 1} of the area before padding
    HWND mainWindow = nullptr;
    int displayKind = kMagnitude; // kPhase, kMagnitude or kBoth
    int halfPlane = 1;
    int keepData = 1;
    int filterKind = kLowPass;
    int window = kNotch;
    int reserved = 0;
    int transition = 50; // percent, 0-50
    int symmetric = 1;
    int boost = 0;
    int expanded = 0; // the tool window shows its readout
    int keepZero = 0;
    int filterReadout = 1; // 1: filter period; 0: period under the cursor
    double gain = 70.0;
    int floatOutput = 0;
    HDC patternDC = nullptr;
    int patternOn = 0;
    int cursorInside = 0;
    double lastFrequency = -1.0;
    double lastAngle = -1.0;
    int logScale = 1;
    double aoiCentreX = 0.0, aoiCentreY = 0.0;
    double aoiRadiusX = 5.0, aoiRadiusY = 5.0;
    int aoiBox = 0;
};

// ---- Records (records.cpp) --------------------------------------------------
// The record of a spectrum image, or null when the image is not one.
SpectrumRecord* RecordOf(CORIMG image);
// A new record, a copy of `from`, kept in the tool's table; null when out of
// memory.
SpectrumRecord* NewRecord(const SpectrumRecord& from);
// Tags the image with the record's id; false when the tag cannot be set.
bool AttachRecord(CORIMG image, SpectrumRecord* record);
// Removes the tag (the record stays).
void DetachRecord(CORIMG image);
// Forgets and frees a record (null: nothing).
void FreeRecord(SpectrumRecord* record);
// Records alive (tests: nothing leaks).
int RecordCount();

// Settings of section "FFTLIB" in the program's INI file; read once at the
// first use, written at exit.
void ReadSettings(HWND app);
void WriteSettings(HWND app);

// ---- Tool state --------------------------------------------------------------
// The spectrum records of the images, by the id their tag holds.  Ids are
// never reused while the library is loaded.
struct RecordTable {
    std::unordered_map<DWORD, std::unique_ptr<SpectrumRecord>> byId;
    DWORD next = 1;
};
// The inverse dialog's spectrum while it is open.
struct InverseDialogState {
    SpectrumRecord* record = nullptr;
    CORIMG spectrum = -1;
};
// The new area dialog's spectrum size.
struct AoiDialogState {
    int width = 0, height = 0;
    bool centred = false; // low and high pass: the centre stays 0
};
// The readout's captions while the window exists.
struct ReadoutCaptions {
    std::string x, y, magnitude, angle;
};

struct ToolState {
    SpectrumRecord options;
    HWND dialog = nullptr; // the tool window while it is open
    int clientSlot = -1;
    HWND app = nullptr;
    ProgressCallback progress = nullptr;
    char folder[260] = "";
    char name[260] = "data";
    // During a forward transform or a load: the frames of the operation and
    // the image of the first frame per slot (magnitude, phase).
    int frameCount = 0;
    CORIMG slot[2] = {-1, -1};
    // Whether a slot image already has its window (the phase window of a
    // pair opens before the magnitude window).
    bool slotShown[2] = {false, false};
    RecordTable records;
    InverseDialogState inverse;
    AoiDialogState aoi;
    ReadoutCaptions captions;
};
// The state of the library's tool object.
ToolState& Tool();
// Back to the state of a freshly loaded library (tests).
void ResetTool();

constexpr int kMagnitudeSlot = 0;
constexpr int kPhaseSlot = 1;

// ---- Shared helpers (tool.cpp) ----------------------------------------------
HINSTANCE Module();
std::string Text(UINT id);

// The macro request of a command; a missing argument reads as 0.
struct Args {
    const MacroRequest* request;
    int count() const { return request ? std::clamp<int>(request->argCount, 0, MACRO_MAX_ARGS) : 0; }
    LONG_PTR at(int i) const { return i < count() ? request->values[i] : 0; }
    int i16(int i) const { return static_cast<SHORT>(at(i) & 0xFFFF); }
    // A text argument, "" when missing or not a text.
    std::string text(int i) const;
};

// The frames an operation on the image covers: its active frame range, or
// its current frame alone.
struct Frames {
    int first = 0;
    int count = 1;
    bool range = false;
};
Frames FramesOf(CORIMG image);

// ---- Spectra (transforms.cpp) --------------------------------------------------
// Each answers the result of its macro command.
int Forward(HWND app);
int Inverse(HWND app, SpectrumRecord* record, CORIMG spectrum);
int ApplyFilter(HWND app, SpectrumRecord* record, CORIMG spectrum);
int Load(HWND app, const std::string& path);
int Tag(HWND app, int partnerDoc, int kind, int sourceType);
// The record and image of the active window's spectrum; null when the
// active image is not one.
SpectrumRecord* ActiveSpectrum(HWND app, CORIMG* image);
// Spectrum width and height of a record's partner (image size for floating
// point, the library's size for Fourier data); false when unknown.
bool SpectrumSize(const SpectrumRecord& record, int* width, int* height);
// Tool event 2001: releases the closing image's record.
void ReleaseSpectrum(HWND app, CORIMG image);
// The tool window opens (code 100) as InterfaceFunction opens it.
void OpenToolWindow(HWND app);

// ---- Window (window.cpp) ----------------------------------------------------
// Creates the modeless tool window owned by the main window; null on failure.
HWND CreateToolWindow(HWND app);
void UpdateControls();
void UpdateFrame();
// Shows the frequency of a rectangle: its top-left corner in filter mode,
// its centre in point mode.
void ShowFrequency(SpectrumRecord* record, const RECT& rect, bool pointMode);
void ResetPattern(SpectrumRecord* record);
void ResetActivePattern(HWND app);
// The client procedure's window messages (WM_ENABLE, WM_PAINT,
// WM_MOUSEMOVE, WM_MDIACTIVATE of image windows).
LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The readout texts of a position of a w x h spectrum: X, Y, absolute value
// and angle labels (with their captions) as the tool window shows them.
struct Readout {
    std::string x, y, magnitude, angle;
    bool drawPattern = false; // a point with a defined period
    double period = 0.0, degrees = 0.0;
};
Readout FrequencyReadout(int width, int height, int x, int y, bool pointMode);
// The area of interest dialog's rectangle for a w x h spectrum.
RECT AoiDialogRect(int width, int height, double centreX, double centreY, double radiusX, double radiusY);

// ---- Data file (datafile.cpp) -----------------------------------------------
// Writes the Fourier data of a spectrum; 0, or negative when nothing was
// written (no partner, the file cannot be made, a frame cannot be read).
int SaveData(CORIMG spectrum, const SpectrumRecord& record, const std::string& path);
// Reads a data file into `record` (a fresh copy of the defaults): the data
// image (Fourier data) or the magnitude image (floating point, the phase
// image in record.partner), or -1 unreadable, -3 too new, -4 of the other
// precision, or the image core's code.
CORIMG LoadData(HWND app, SpectrumRecord& record, const std::string& path);

} // namespace fft

#endif // VTFFT32_FFT_H
