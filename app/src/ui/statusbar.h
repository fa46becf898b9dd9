// The main window's status bar and title.
//
// The bar (`CVtStatusBar`, child id 961 of the main frame) has eight panes
// addressed by slot: slot 0 the main message, slots 1..6 the information
// panes (cursor position, pixel value, AOI extent, image/AOI size,
// intensity and spatial calibration unit), slot 7 the small embedded
// buttons.  Every function finds the bar below the main window it was bound
// to and does nothing without one.
#ifndef VTWIN_STATUSBAR_H
#define VTWIN_STATUSBAR_H

#include "vtsys/windows.h"

#include <functional>
#include <string>

#define STATUS_BAR_ID 961
#define STATUS_SLOT_COUNT 8
#define STATUS_MAX_CONTROLS 10

// Commands of the bar's right-click menu (one per information pane) and of
// the progress Cancel button.
#define IDM_STATUS_PANE_FIRST 20000
#define IDM_STATUS_PANE_LAST 20005
#define IDC_STATUS_CANCEL 2

// Start-up controls of the bar and their commands to the main window.
#define IDC_STATUS_CURRENT_FRAME 1083
#define IDC_STATUS_FRAME_RANGE 1084
#define IDC_STATUS_COLOUR_GAP 1168
#define IDC_STATUS_COLOUR_INDICATOR 1167

// Messages of the bitmap buttons embedded in the bar.
#define BTN_SETSTATE 0x0401 // wParam: state
#define BTN_GETSTATE 0x0402
#define BTN_SETAVAILABLE 0x0403 // wParam: available flag
#define BTN_GETAVAILABLE 0x0404

// What the bar asks of the rest of the program.  Every member may be left
// empty: the bar then takes "no" (no macro, no recording, no active image,
// tool not present).
struct StatusBarServices {
    std::function<bool()> isRecording;
    std::function<bool()> isMacroRunning;
    std::function<bool()> macroStopRequested;
    std::function<void()> requestMacroStop;
    std::function<HWND()> activeImageWindow;
    // Frame count of the active image, its apply-to-range flag and its
    // image type (IMC_ code); false when there is no active image.
    std::function<bool(int* frames, int* applyToRange, int* imageType)> activeImageState;
    // True while the File Open command opens several files (text updates
    // are held back until the last one).
    std::function<bool()> textUpdatesSuppressed;
    // The application name, the caption of the main window.
    std::function<std::string()> caption;
};

StatusBarServices& statusBarServices();

// Binds the status functions to the main window whose bar they use.
void BindStatusBar(HWND mainWindow);
HWND GetStatusBarWindow();

// Creates the bar as child 961 of `frame` with its eight panes and places it
// along the bottom of the frame's client area.  Returns the bar or null.
HWND CreateStatusBar(HWND frame);
// Places the bar along the bottom of its parent; returns its height.
int PositionStatusBar();

void InitStatusLayout();
void SetStatusText(int slot, const char* text);
void SetStatusTip(int controlIndex, UINT stringId);
HWND AddStatusButton(HWND owner, int controlId, HINSTANCE instance, int bitmap1, int bitmap2, int bitmap3);
HWND AddStatusStateButton(HWND owner, int controlId, HINSTANCE instance, int bitmapCount, const int* bitmapIds);
void ShowStatusPane(int slot, int shown);
void RepaintStatusBar();
void BeginStatusProgress(int minimum, int maximum);
int StepStatusProgress(int value);
void EndStatusProgress();
void UpdateStatusControls();
void UpdateColourControls();
void AlternateMainTitle();

// Adds the start-up controls in their fixed order (current frame, frame
// range, gap, colour indicator) with their tips, then updates them.
void AddStartupStatusControls(HWND mainWindow, HINSTANCE instance);

// Read-only views for the preference pages and tests.
std::string GetStatusText(int slot);
int GetStatusPaneWidth(int slot);
bool IsStatusPaneShown(int slot);

// The main window's caption with " - text" after the program name (none for
// null).
void SetMainTitle(const char* text);
// The next alternation of the caption starts with the marked title again.
void ResetMainTitleAlternation();

#endif // VTWIN_STATUSBAR_H
