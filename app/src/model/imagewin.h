// The record every image window carries in the first extra word of its
// view, and the document ids of the windows.  The windows themselves (the
// document, view and frame classes and their management) are the user
// interface's: ui/imagewin.h.
//
// An image window is an MDI child frame whose first child is the view; the
// view's class reserves 20 extra bytes and word 0 holds the record.
#ifndef VTWIN32_IMAGEWIN_H
#define VTWIN32_IMAGEWIN_H

#include "vtsys/windows.h"

#include <cstdint>

// ---- The record ---------------------------------------------------------------

// One undo state of a window (see undo.h for the kinds).
struct UndoSlot {
    int32_t kind = -1; // -1 empty
    int32_t undone = 0;
    char* menuText = nullptr; // allocated with CorImgAlloc, or null
    int32_t handle = -1;      // core undo state, copy image or tool slot
    int32_t firstFrame = 0;
    int32_t frameCount = 0;
    RECT area {}; // image pixels
    int32_t toolValue = 0;
};

#define IMAGEWIN_TITLE_MAX 264
#define IMAGEWIN_UNDO_SLOTS 4
#define IMAGEWIN_RULER_SIZE 32
#define IMAGEWIN_DOC_ID_MAX 32000

struct ImageWindowRecord {
    int32_t rulerWidth;
    int32_t rulerHeight;
    RECT rulerCornerRect;
    RECT horzRulerRect;
    RECT vertRulerRect;
    int32_t rulerUnits; // 0 cm, 1 inch, 2 pixels
    int32_t image;      // core image handle, -1 once closed
    int32_t zoom;
    // originX .. displayRect stay together in this order: tools read them
    // from the address of originX (application request 92).
    int32_t originX;
    int32_t originY;
    int32_t maxOriginX;
    int32_t maxOriginY;
    RECT displayRect;
    UndoSlot undoSlots[IMAGEWIN_UNDO_SLOTS];
    int32_t activationPending;
    uint16_t docId;
    uint32_t printBlock[18];
    int32_t aoiType; // 0 none, 1 rectangle, 2 ellipse, 3 irregular
    int32_t ellipseSet;
    int32_t rectSet;
    int32_t irregularSet;
    int32_t aoiStale;
    RECT ellipseRect;     // image pixels
    RECT aoiRect;         // image pixels
    RECT irregularBounds; // image pixels
    int32_t multiAoiIndex;
    LONG aoiShape; // OPXAOI32 shape, 0 none
    char title[IMAGEWIN_TITLE_MAX + 1];
    HWND view;
    int32_t panLastX;
    int32_t panLastY;
    int32_t opening;
};

// View messages.
#define VIEW_SHOW_FRAME 0x401
#define VIEW_REDRAW 0x403
#define VIEW_REFRESH 0x404
#define VIEW_FRAME_TO_AOI 0x6E5
#define VIEW_AOI_CLEARED 0x6E6
#define VIEW_FRAME_MOVED 0x6E7
#define VIEW_ACTIVATE_OTHER 0x7E8

// Record of a window, or null when it is not an image window.  Pair with
// ReleaseImageWindowRecord.
ImageWindowRecord* GetImageWindowRecord(HWND window);
inline void ReleaseImageWindowRecord(HWND)
{
}
// A new record (image -1, view null, opening 1); null after the out-of-memory
// message.  Counts the record.
ImageWindowRecord* AllocImageWindowRecord();
// Frees a record made by AllocImageWindowRecord and uncounts it.
void FreeImageWindowRecord(ImageWindowRecord* record);
void InitUndoSlots(ImageWindowRecord* record);

// Process-wide counters.
uint16_t GetDocumentIdCounter();
void SetDocumentIdCounter(uint16_t value);
int GetImageWindowCount();
// The id the next window takes: the counter, skipping ids of open windows
// (after a wrap past 32000).  Advances the counter.
uint16_t TakeNextDocumentId();
// Takes the next id for a record and keeps it reserved until the record is
// freed.
uint16_t AssignDocumentId(ImageWindowRecord* record);

#endif
