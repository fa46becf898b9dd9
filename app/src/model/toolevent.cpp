// The tool event table.  Procedures may register, unregister or change the
// active slot while they are called, so every pass re-reads the slot it is
// about to call instead of iterating over a snapshot.
#include "model/toolevent.h"
#include "model/state.h"

#include <array>
#include <optional>

namespace {

ToolEventContext& events()
{
    return Model().toolEvents;
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < TOOL_EVENT_SLOTS;
}
bool used(int slot)
{
    return validSlot(slot) && events().slots[slot].procedure != nullptr;
}

int call(int slot, HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    ToolClientProc proc = events().slots[slot].procedure;
    return proc ? proc(window, slot, flag, event, wParam, lParam) : 0;
}

bool isMouseOrCursor(UINT event)
{
    return event == WM_SETCURSOR || (event >= 0x0201 && event <= 0x020D);
}

// Types that receive the events of their own bound window.
bool firstPassType(int type)
{
    return type != 1 && type != 2;
}
// Types that follow activation and receive everyone's events.
bool secondPassType(int type)
{
    return type != 0 && type != 10;
}

} // namespace

int ClearToolEventTable()
{
    events().slots.fill(ToolSlot {});
    return 1;
}

int RegisterToolClient(HWND window, int type, ToolClientProc procedure)
{
    if (!procedure)
        return -1;
    if (window && !events().shuttingDown) {
        const WPARAM announce = (type != 0 && type != 2) ? 1 : 0;
        for (int i = 0; i < TOOL_EVENT_SLOTS; ++i)
            if (used(i) && firstPassType(events().slots[i].type) && events().slots[i].window == window)
                call(i, window, 1, TE_CLIENT_REGISTERING, announce, 0);
        for (int i = 0; i < TOOL_EVENT_SLOTS; ++i)
            if (used(i) && secondPassType(events().slots[i].type))
                call(i, window, 1, TE_CLIENT_REGISTERING, announce, 0);
    }
    int slot = -1;
    for (int i = 0; i < TOOL_EVENT_SLOTS; ++i)
        if (!events().slots[i].procedure) {
            slot = i;
            break;
        }
    if (slot < 0)
        return -1;
    events().slots[slot] = ToolSlot {type == 1 ? nullptr : window, procedure, type};

    if (type == 1) {
        HWND active = GetActiveImageWindow();
        if (active && !events().shuttingDown) {
            for (int i = 0; i < TOOL_EVENT_SLOTS; ++i)
                if (used(i) && firstPassType(events().slots[i].type) && events().slots[i].window == active)
                    call(i, active, 1, TE_WINDOW_ACTIVATED, 1, 0);
            for (int i = 0; i < TOOL_EVENT_SLOTS; ++i)
                if (used(i) && secondPassType(events().slots[i].type)) {
                    events().slots[i].window = active;
                    call(i, active, 1, TE_SLOT_BOUND, static_cast<WPARAM>(events().slots[i].type), 0);
                }
        }
    } else {
        call(slot, events().slots[slot].window, 1, TE_SLOT_BOUND, static_cast<WPARAM>(type), 0);
    }
    return slot;
}

int UnregisterToolClient(HWND, int slot)
{
    if (!used(slot))
        return 0;
    call(slot, events().slots[slot].window, 1, TE_SLOT_FREED, events().slots[slot].type == 1 ? 1 : 0, 0);
    events().slots[slot] = ToolSlot {};
    return 1;
}

void SetToolSlotWindow(HWND window, int slot)
{
    if (used(slot))
        events().slots[slot].window = window;
}

int BroadcastToolEvent(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // One context for the whole broadcast; its slots are read again before
    // each call, since a procedure may change them.
    ToolEventContext& ev = events();
    if (!window || ev.shuttingDown)
        return 0;
    bool activePriority = true;
    if ((event == TE_ACTIVE_INFO_CHANGED || event == TE_DOC_INFO_CHANGED)
        && (lParam == 0 || reinterpret_cast<HWND>(lParam) == GetActiveImageWindow())) {
        // The title and the information window are refreshed by the image
        // windows' own handlers of these events.
        if (event == TE_ACTIVE_INFO_CHANGED)
            activePriority = false;
    }

    int excluded = -1;
    if (activePriority && isMouseOrCursor(event) && used(ev.activeSlot)) {
        if (call(ev.activeSlot, window, flag, event, wParam, lParam) == 1)
            return 1;
        excluded = ev.activeSlot;
    }
    const bool isQuery = event == TE_QUERY_CLOSE_IMAGE || event == TE_QUERY_CLOSE_APP;
    int handled = 0;
    // Calls one slot; answers the broadcast's result when that call ends it:
    // a slot that handles a mouse event the active slot passed on, or a
    // query that a slot refused.
    auto deliver = [&](int i) -> std::optional<int> {
        if (call(i, window, flag, event, wParam, lParam) == 1) {
            handled = 1;
            if (excluded >= 0)
                return 1;
        }
        if (isQuery && lParam && *reinterpret_cast<int*>(lParam) == 0)
            return 0;
        return std::nullopt;
    };

    for (int i = 0; i < TOOL_EVENT_SLOTS; ++i) {
        if (i == excluded || !ev.slots[i].procedure || !firstPassType(ev.slots[i].type))
            continue;
        if (event != WM_MDIACTIVATE && ev.slots[i].window != window)
            continue;
        if (const std::optional<int> result = deliver(i))
            return *result;
    }
    for (int i = 0; i < TOOL_EVENT_SLOTS; ++i) {
        if (i == excluded || !ev.slots[i].procedure || !secondPassType(ev.slots[i].type))
            continue;
        if (event == WM_MDIACTIVATE || event == TE_WINDOW_ACTIVATED) {
            ev.slots[i].window = window;
            if (wParam == 1) {
                if (event == TE_WINDOW_ACTIVATED)
                    call(i, window, 1, TE_SLOT_BOUND, static_cast<WPARAM>(ev.slots[i].type), 0);
                else
                    call(i, window, 1, TE_SLOT_BOUND, 1, lParam);
            } else {
                call(i, window, 1, event, wParam, lParam);
                if (ev.slots[i].procedure)
                    ev.slots[i].window = nullptr;
            }
            continue;
        }
        if (const std::optional<int> result = deliver(i))
            return *result;
    }
    return handled;
}

int PassMessageToTools(HWND window, int flag, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (vtsysMessageSenderProcess() != 0)
        return 0;
    return BroadcastToolEvent(window, flag, message, wParam, lParam);
}

int SendToActiveSlot(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    if (!events().frontWindow || !used(events().activeSlot) || events().shuttingDown)
        return 0;
    return call(events().activeSlot, window, flag, event, wParam, lParam);
}

int CallSlotClient(int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    if (!used(slot))
        return 0;
    return call(slot, events().slots[slot].window, flag, event, wParam, lParam);
}

int GetActiveToolSlot()
{
    return events().activeSlot;
}
void SetActiveToolSlot(int slot)
{
    events().activeSlot = slot;
}
HWND GetFrontToolWindow()
{
    return events().frontWindow;
}
void SetFrontToolWindow(HWND window)
{
    events().frontWindow = window;
}
bool IsShuttingDown()
{
    return events().shuttingDown;
}
void SetShuttingDown(bool on)
{
    events().shuttingDown = on;
}

const ToolSlot* GetToolSlot(int slot)
{
    return validSlot(slot) ? &events().slots[slot] : nullptr;
}
