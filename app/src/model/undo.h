// Undo states of image windows: up to four per window, newest in slot 0,
// shown by the user interface as the Undo submenu at the top of the Edit menu
// (commands 2001-2004).
//
// Kinds: 0/1 a rectangle saved by the image core (redoable); 2 a copy of
// frames; 3 removed frames; 4 inserted frames; 5 a state kept by a tool.
#ifndef VTWIN32_UNDO_H
#define VTWIN32_UNDO_H

#include "vtsys/windows.h"

struct ImageWindowRecord;

#define UNDO_COMMAND_FIRST 2001

int SaveUndoState(ImageWindowRecord* record, const RECT& area, int kind, const char* name);
int SaveFrameUndo(
    ImageWindowRecord* record, int kind, int copy, int firstFrame, int frameCount, const RECT* area, const char* text);
int SetToolUndo(ImageWindowRecord* record, int add, int toolSlot, int toolValue, const char* text);
void DiscardCurrentUndo(ImageWindowRecord* record);
int UndoCommand(int command, ImageWindowRecord* record);
int UndoSlotByMacro(HWND view, int slot, int expectedUndone);
int GetUndoSlotState(ImageWindowRecord* record, int slot);
int IsUndoSlotValid(HWND view, int slot);
void FreeAllUndo(ImageWindowRecord* record);
void RemoveAllFrameCopies(ImageWindowRecord* record);
void FreeAllUndoAllWindows();
void SetUndoBufferCount(int n);
void StoreUndoText(int slot, ImageWindowRecord* record, const char* text);
// Number of frame states (kinds 2 and 3) that exist across all windows.
int FrameUndoStateCount();

#endif
