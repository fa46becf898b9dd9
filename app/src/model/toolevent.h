// The tool event table: 350 slots of client procedures through which tool
// windows follow the image windows and the program.
#ifndef VTWIN32_TOOLEVENT_H
#define VTWIN32_TOOLEVENT_H

#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

struct ToolSlot {
    HWND window = nullptr;              // bound window, 0 when unbound
    ToolClientProc procedure = nullptr; // null: free slot
    int type = 0;
};

int ClearToolEventTable();
int RegisterToolClient(HWND window, int type, ToolClientProc procedure);
int UnregisterToolClient(HWND ignored, int slot);
void SetToolSlotWindow(HWND window, int slot);
int BroadcastToolEvent(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam);
int SendToActiveSlot(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam);
int CallSlotClient(int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);

// The active slot (REQ_SET_ACTIVE_SLOT), initially -1.
int GetActiveToolSlot();
void SetActiveToolSlot(int slot);
// The tool window kept in front (REQ_SET_FRONT_WINDOW).
HWND GetFrontToolWindow();
void SetFrontToolWindow(HWND window);
// While set, no event is delivered and no registration is announced.
bool IsShuttingDown();
void SetShuttingDown(bool on);

// Read-only view of a slot (tests and diagnostics); null outside 0-349.
const ToolSlot* GetToolSlot(int slot);

#endif
