// Program-wide values of the application requests.
#include "requests/state.h"

namespace {

int g_toolFlag = 0;
LRESULT g_counter = 0;
bool g_syncView = false;
int g_busyCode = 0;
bool g_noRecent = false;
int g_frameCreated = 0;
HANDLE g_portDriver = nullptr;
char g_sharedBlock[kSharedCommandBlockSize] = {};

} // namespace

int GetToolFlag()
{
    return g_toolFlag;
}
void SetToolFlag(int on)
{
    g_toolFlag = on != 0;
}
// Returned before the increment so that two tools never share a number.
LRESULT NextToolCounter()
{
    return g_counter++;
}
void ResetToolCounter()
{
    g_counter = 0;
}

bool GetSyncView()
{
    return g_syncView;
}
void SetSyncView(bool on)
{
    g_syncView = on;
}

int GetBusyCode()
{
    return g_busyCode;
}
void SetBusyCode(int code)
{
    g_busyCode = code;
}

bool GetNoRecentFiles()
{
    return g_noRecent;
}
void SetNoRecentFiles(bool on)
{
    g_noRecent = on;
}

int GetFrameCreatedFlag()
{
    return g_frameCreated;
}
void SetFrameCreatedFlag(int value)
{
    g_frameCreated = value;
}

HANDLE GetPortDriverHandle()
{
    return g_portDriver;
}
void SetPortDriverHandle(HANDLE handle)
{
    g_portDriver = handle;
}

char* SharedCommandBlock()
{
    return g_sharedBlock;
}
