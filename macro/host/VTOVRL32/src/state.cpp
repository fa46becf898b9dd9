// The ready check and the release when idle of the library's shared state.
#include "state.h"

#include "draw.h"
#include "plot.h"
#include "vtovrl32.h"

#include <dlfcn.h>

#include <cstdint>

VT_EXPORT LONG VtAppGet(LONG attribute, LONG parameter, void* out);

namespace vtovrl {

namespace {

constexpr LONG kAppMainWindow = 4;

// Once the main program holds the address of the client procedure (and
// plot windows, dialogs and drawings hold the library's code and data),
// the library stays loaded until the process ends: an unload would leave
// the program calling into freed code.
void stayLoaded()
{
    static bool pinned = false;
    if (pinned)
        return;
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&OverlayClientProc), &info) && info.dli_fname)
        pinned = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

} // namespace

void ensureAttached()
{
    if (!overlayState().attached)
        attachProcess(nullptr);
}

void setMainWindow(HWND window)
{
    if (window)
        overlayState().mainWindow = window;
}

HWND mainWindow()
{
    OverlayState& s = overlayState();
    if (!s.mainWindow) {
        uint32_t id = 0;
        if (VtAppGet(kAppMainWindow, 0, &id) == 0 && id != 0)
            s.mainWindow = vtHandleFromId<HWND>(id);
    }
    return s.mainWindow;
}

bool ensureReady()
{
    ensureAttached();
    OverlayState& s = overlayState();
    if (!mainWindow())
        return false;
    if (s.clientSlot == -1) {
        stayLoaded();
        // Type 1, as the main program serves it: the events of every image
        // window reach the procedure.
        ClientRegistration registration {1, &OverlayClientProc};
        s.clientSlot = static_cast<int>(pfx::Request(mainWindow(), REQ_REGISTER_CLIENT, &registration));
    }
    return true;
}

bool anyDialog()
{
    const DialogHooks& d = overlayState().dialogs;
    return d.any && d.any();
}

void unregisterClient()
{
    OverlayState& s = overlayState();
    if (s.mainWindow && s.clientSlot != -1) {
        const int slot = s.clientSlot;
        pfx::Request(mainWindow(), REQ_UNREGISTER_CLIENT, slot);
        // The main program answers with TE_SLOT_FREED; a main program that
        // does not still leaves the slot free.
        s.clientSlot = -1;
    }
}

void releaseWhenIdle()
{
    if (anyDialog() || anyDrawing() || currentDrawing() || anyPlot())
        return;
    unregisterClient();
}

void setDialogHooks(const DialogHooks& hooks)
{
    overlayState().dialogs = hooks;
}

} // namespace vtovrl
