// Placing a paste or an overlay on the active image window: the source
// (the clipboard's image, a copy of another window for an overlay, or a
// bitmap handed in by a tool) follows a movable rectangle of the frame
// library as a live preview; a right click or Enter merges it, Esc or any
// other command abandons it.
//
//     ImageWindowRecord* record = GetImageWindowRecord(view);
//     if (PreparePasteDefault(record, false) >= 0)
//         ...               // the user drags; PasteClientProc does the rest
//     PasteFramesAt(view, 10, 20, LoadText(30134)); // a replayed VtWsPaste
//
// Only one placement exists in the whole program, so its state is one
// global record (Placement()).  While a placement is active its client
// procedure sits in the tool event table, bound to the target window: it
// sees the window's paint, mouse, key, scroll and command messages before
// and after the window handles them, and it is the only place that ends a
// placement interactively.  Every way out (merge, abort, cancel from a
// request) goes through EndPasteTracking and ReleasePasteResources, so the
// frame is back in mode 0 and kind 2 and nothing of the placement is left.
#ifndef VTWIN32_UI_PASTE_PLACE_H
#define VTWIN32_UI_PASTE_PLACE_H

#include "vtproto/apprequest.h"
#include "vtsys/windows.h"

#include <cstdint>

struct ImageWindowRecord;
struct PasteOptions;

// The callback of a tool that places a bitmap of its own (request 147):
// the rectangle and 1 when the user accepted (Enter and right click both
// give the frame rectangle in image coordinates), an empty rectangle and 0
// when the placement was abandoned.
using BitmapPlacementCallback = PastePlacementCallback;

// The placement in progress; zero or -1 throughout when there is none.
struct PlacementState {
    int clientSlot = -1;      // slot of PasteClientProc in the tool event table
    bool active = false;      // the slot is bound to the window
    bool overlayMode = false; // an overlay, not a paste, is placed
    uint16_t overlaySourceId = 0;
    bool bitmapMode = false; // request 147: the callback decides
    BitmapPlacementCallback callback = nullptr;
    int source = -1; // core image being pasted
    bool sourceTemporary = false;
    int sourceType = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    HBITMAP previewBitmap = nullptr;
    bool previewBitmapOwned = false;
    char undoText[260] = {};
    HWND window = nullptr;        // target view
    HDC windowDc = nullptr;       // kept while the rendering is prepared
    HBITMAP background = nullptr; // screen pixels under the preview
    RECT backgroundRect {};       // window coordinates, inclusive
    bool previewDrawn = false;
    bool buttonDown = false;
    bool suspended = false;  // rulers are being switched
    RECT lastPreviewRect {}; // window coordinates of the drawn preview
};

PlacementState& Placement();

// Starts pasting the clipboard's image onto the window of `record`; the
// client slot, or -1 (a message has been shown when the clipboard had no
// image).  With `keepFrame` the frame keeps its rectangle.
int PreparePasteImage(ImageWindowRecord* record, bool keepFrame, const char* undoText);
// PreparePasteImage with the word Paste as the undo text: command 3002.
int PreparePasteDefault(ImageWindowRecord* record, bool keepFrame);
// The AOI float commands 900-910: starts dragging a copy of the window's
// AOI when no placement is active, then sets the frame kind by command.
void PlacePasteRect(HWND window, int command);
// The non-interactive paste of a replayed VtWsPaste(x, y) or VtWsOverlayEx:
// 0 when the source was merged at (x, y), -1 when nothing happened.
int PasteFramesAt(HWND window, int x, int y, const char* undoText);
// Request 147: places the caller's bitmap (or, without one, the
// clipboard's image) on the active window and hands the place to
// `callback`.  The client slot, or -1 for image types 7 and above 9.
int BeginPaste(ImageWindowRecord* record, BitmapPlacementCallback callback, int reserved, HBITMAP bitmap);

// Merges at the frame rectangle and ends the placement; records the
// statement when `recordStatement` is set and the merge succeeded.  The
// merge's result: 0 merged, -1 not.
int FinishPaste(ImageWindowRecord* record, HWND window, int slot, bool redraw, bool recordStatement);
// Ends the placement without merging (the callback hears an empty
// rectangle in bitmap mode).
void AbortPaste(bool bitmapMode, HWND window, int slot);
// Requests 148 and 1015: ends a pending placement without merging.
void CancelPaste();
void EndPasteTracking(int slot, HWND window);
void ReleasePasteResources();

bool IsPlacementActive();
// The overlay dialog places an overlay of the window with `sourceDocId`.
void SetOverlayMode(bool on, uint16_t sourceDocId);
// The options in force: the overlay options in overlay mode, else the
// paste options.
PasteOptions& ActivePasteOptions();
// Erases and draws the preview again (the options changed); 0, or -1 when
// nothing was drawn.
int RedrawPastePreview();

// The placement's client procedure in the tool event table.
int WINAPI PasteClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);

// The window rectangle that shows the inclusive image rectangle `image`
// at the window's zoom: above zoom 1 the right and bottom grow by zoom - 1
// so the last image pixel is covered.
RECT PasteWindowRect(const ImageWindowRecord* record, const RECT& image);

#endif
