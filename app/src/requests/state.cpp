// Program-wide values of the application requests.
#include "requests/state.h"

namespace {

// The state of the running application while one is bound; the process's
// own otherwise (parts driven without an application, the tests).
RequestState* g_bound = nullptr;

RequestState& values()
{
    return Requests();
}

} // namespace

RequestState& Requests()
{
    if (g_bound)
        return *g_bound;
    static RequestState processRequests;
    return processRequests;
}

void BindRequestState(RequestState* state)
{
    g_bound = state;
}

int GetToolFlag()
{
    return values().toolFlag;
}
void SetToolFlag(int on)
{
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
    return values().sharedBlock;
}
