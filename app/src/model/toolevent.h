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
// Passes a window message that a window procedure is handling on to the
// tools, with its own parameters, as BroadcastToolEvent does; a message of
// another process reaches no tool (0).  Tool events come from this process
// only: another process's message may carry a tool event's number, and its
// parameters are the sender's, addresses of nothing here.
int PassMessageToTools(HWND window, int flag, UINT message, WPARAM wParam, LPARAM lParam);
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
