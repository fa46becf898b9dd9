// What the model needs of the screen, reached through one port that the
// user interface installs when its image windows come up.  The model never
// calls the window layer (no message, painting, window menu or box; the
// test app_model_calls_no_window_layer reads the archive's calls): it says
// what changed as notices ("the pixels of view V changed", "the undo list
// of view V changed") and the user interface decides what to repaint or
// rebuild; it hands its questions and messages over as data for the user
// interface to ask.  What it asks of the application's requests goes
// through the requests' part of the port (ModelRequestPort).
//
// Until a port is installed (a model driven without windows) the views
// are left alone, notices go nowhere, statements go to the recorder at
// once and each question takes its box's default answer, its text written
// to standard error.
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

    // ---- Notices: what changed; the user interface decides what to repaint
    // The pixels of a view's image changed: the inclusive image rectangle,
    // or the whole picture for null.
    void (*viewChanged)(HWND view, const RECT* imageArea) = nullptr;
    // A view's image was replaced under it (undo, paste): its tools redraw.
    void (*viewReplaced)(HWND view) = nullptr;
    // Every image window's picture is to be drawn again (the repaint held
    // back during a macro has ended).
    void (*allViewsChanged)() = nullptr;
    // The undo states of the view's window changed (the Undo menu follows
    // the active window).
    void (*undoListChanged)(HWND view) = nullptr;
    // The view's window is to close (its image has no frame left).
    void (*closeView)(HWND view) = nullptr;
    // The view's window comes in front of the other image windows.
    void (*bringViewToFront)(HWND view) = nullptr;
    // A newer drag position waits in the view's queue: a mouse move with the
    // left button down and no release before it.
    bool (*dragPending)(HWND view) = nullptr;
    // A refused choice is told by the alert sound.
    void (*beep)() = nullptr;

    // ---- Program: what the main window does for the model
    // A statement for the macro being recorded and the audit log.
    void (*recordStatement)(const char* statement) = nullptr;
    // A macro's message to the user (the template prompt).
    void (*macroMessage)(const char* text) = nullptr;
    // Runs a macro of a file (either may be empty) once the current message
    // is done.
    void (*runScriptLater)(const std::string& file, const std::string& macro) = nullptr;
    // Closes the main window once the current message is done.
    void (*closeMainLater)() = nullptr;

    // ---- Questions
    // Shows the question to the user (owner may be 0); the MB_ answer.
    int (*ask)(HWND owner, const Question& question) = nullptr;
};

// What the model asks of the application's requests, which the requests
// layer serves (it installs this part).
struct ModelRequestPort {
    // Attaches the active window's area of interest to its image
    // (application request 71).
    void (*attachActiveAoi)() = nullptr;
    // The tools draw their overlays of the active window into a device
    // context (application request 46 with TE_DRAW_OVERLAY).
    void (*drawToolOverlays)(HDC dc) = nullptr;
};

// Replaces the port; a default-constructed one removes it.
void InstallModelPort(const ModelPort& port);
void InstallModelRequestPort(const ModelRequestPort& port);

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
// Notices; nothing without a port.
void ViewChanged(HWND view, const RECT* imageArea = nullptr);
void ViewReplaced(HWND view);
void AllViewsChanged();
void UndoListChanged(HWND view);
void CloseView(HWND view);
void BringViewToFront(HWND view);
// False without a port.
bool DragPending(HWND view);
void Beep();
// Without a port the statement goes to the recorder at once.
void SendStatement(const char* statement);
void SendMacroMessage(const char* text);
void RunScriptLater(const std::string& file, const std::string& macro);
void CloseMainLater();
// The requests' part; nothing without it.
void AttachActiveAoi();
void DrawToolOverlays(HDC dc);

#endif
