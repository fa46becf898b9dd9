// The screen-capture tool's entries the main program calls.
#include "vtscd32.h"

#include "kspfx/export.h"
#include "vtsys/winshare.h"

namespace {

// The mapping stays open for the life of the process once made, so the
// state outlives a hook that is removed and installed again.
ScdSharedState* sharedState()
{
    static HANDLE mapping = nullptr;
    static ScdSharedState* state = nullptr;
    if (state)
        return state;
    mapping
        = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ScdSharedState), SCD_SHARED_NAME);
    if (!mapping)
        return nullptr;
    state = static_cast<ScdSharedState*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ScdSharedState)));
    if (!state) {
        CloseHandle(mapping);
        mapping = nullptr;
    }
    return state;
}

} // namespace

PFX_EXPORT(LONG, InstallFilterHook, (HWND mainWindow), (mainWindow), 0)
{
    ScdSharedState* state = sharedState();
    if (!state)
        return 0;
    state->mainWindow = vtHandleId(mainWindow);
    state->hookInstalled = 1;
    return 1;
}

PFX_EXPORT(LONG, RemoveFilterHook, (), (), 0)
{
    ScdSharedState* state = sharedState();
    if (!state || !state->hookInstalled)
        return 0;
    state->hookInstalled = 0;
    state->mainWindow = 0;
    return 1;
}

PFX_EXPORT(LONG, SCSetCaptOpts, (HWND mainWindow), (mainWindow), 0)
{
    (void)mainWindow;
    // Only the whole screen can be captured here: there is nothing to choose.
    return 0;
}

PFX_EXPORT(LONG, PrintScreen, (), (), -1000)
{
    return -1000;
}
