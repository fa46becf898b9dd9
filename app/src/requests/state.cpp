// Program-wide values of the application requests.
#include "requests/state.h"

#include "model/bound_state.h"

namespace {

BoundState<RequestState> g_bound;

// The accessors below come through here on each call and keep no reference, so binding another
// state redirects the next call at once.
RequestState& values()
{
    return Requests();
}

} // namespace

RequestState& Requests()
{
    return g_bound.get();
}

void BindRequestState(RequestState* state)
{
    g_bound.bind(state);
}

int GetToolFlag()
{
    return values().toolFlag;
}
void SetToolFlag(int on)
{
    // Any non-zero value is stored as 1: after SetToolFlag(5), GetToolFlag returns 1.
    values().toolFlag = on != 0;
}
// Returned before the increment so that two tools never share a number.
LRESULT NextToolCounter()
{
    return values().counter++;
}
bool GetSyncView()
{
    return values().syncView;
}
void SetSyncView(bool on)
{
    values().syncView = on;
}

int GetBusyCode()
{
    return values().busyCode;
}
void SetBusyCode(int code)
{
    values().busyCode = code;
}

bool GetNoRecentFiles()
{
    return values().noRecent;
}
void SetNoRecentFiles(bool on)
{
    values().noRecent = on;
}

int GetFrameCreatedFlag()
{
    return values().frameCreated;
}
void SetFrameCreatedFlag(int value)
{
    values().frameCreated = value;
}

HANDLE GetPortDriverHandle()
{
    return values().portDriver;
}
void SetPortDriverHandle(HANDLE handle)
{
    values().portDriver = handle;
}

char* SharedCommandBlock()
{
    // Hands out the array itself, not a copy. The pointer belongs to the state current at this
    // call and does not follow a later binding.
    return values().sharedBlock;
}
