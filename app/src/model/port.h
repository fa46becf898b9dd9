// What the model needs of the screen, reached through one port that the
// user interface installs when its image windows come up.  The model never
// calls a window function of the user interface: it names the views to
// repaint or retitle here, and hands its questions and messages over as
// data for the user interface to ask.
//
// Until a port is installed (a model driven without windows) the views
// are left alone and each question takes its box's default answer, its
// text written to standard error.
#ifndef VTWIN32_MODEL_PORT_H
#define VTWIN32_MODEL_PORT_H

#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

#include <string>
#include <vector>

struct ImageWindowRecord;

// A message box the model wants shown: its text, caption and MB_ style.
struct Question {
    std::string text;
    std::string caption;
    UINT style = MB_OK;
};

struct ModelPort {
    // ---- Views
    // Selects the AOI tool of a shape (1 rectangle, 2 ellipse, 3 irregular,
    // 4 multiple) on the tools toolbar and in the active image window;
    // state 0 releases it, -1/-1 runs the AOI command.
    void (*selectAoiTool)(int shape, int state) = nullptr;
    // The main window's caption with " - text" after the program name; the
    // next alternation of the caption starts with the marked title again.
    void (*showMainTitle)(const char* text) = nullptr;
    // The window rectangle of an image rectangle under the window's zoom
    // and scroll position.
    void (*imageToWindowRect)(const ImageWindowRecord* record, int left, int top, int right, int bottom, RECT* out)
        = nullptr;
    // Opens an untitled image window that takes the core image.
    void (*openResultWindow)(int image) = nullptr;
    // The caption and sequence display of a window after its frames or
    // undo list changed.
    void (*retitleSequence)(HWND view) = nullptr;
    void (*refreshSequence)(HWND view) = nullptr;
    // The views of the open image windows in window order.
    std::vector<HWND> (*imageViews)() = nullptr;
    // The progress callback the model hands to tools and the core: the
    // status bar's display.
    ProgressCallback (*progress)() = nullptr;

    // ---- Questions
    // Shows the question to the user (owner may be 0); the MB_ answer.
    int (*ask)(HWND owner, const Question& question) = nullptr;
};

// Replaces the port; a default-constructed one removes it.
void InstallModelPort(const ModelPort& port);

// The model's side of the port.
void ShowAoiTool(int shape, int state);
void ShowMainTitle(const char* text);
// RECT {} without a port.
void WindowRectOfImage(const ImageWindowRecord* record, int left, int top, int right, int bottom, RECT* out);
// False when no window took the image (the caller still owns it).
bool OpenResultWindow(int image);
void RetitleSequence(HWND view);
void RefreshSequence(HWND view);
std::vector<HWND> ImageViews();
// Without a port, one that shows nothing and never cancels.
ProgressCallback ToolProgressCallback();
int Ask(HWND owner, const Question& question);

#endif
