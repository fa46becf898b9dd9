// Dynamic data exchange entry points.  No transport exists on this platform
// yet, so an instance can never be initialised and every later call fails
// the way calls on an uninitialised instance fail.
#include "vtsys/winbase.h"

VT_EXPORT UINT DdeInitialize(LPDWORD pidInst, PFNCALLBACK, DWORD, DWORD)
{
    if (pidInst)
        *pidInst = 0;
    return DMLERR_DLL_NOT_INITIALIZED;
}
VT_EXPORT BOOL DdeUninitialize(DWORD)
{
    return FALSE;
}
VT_EXPORT UINT DdeGetLastError(DWORD)
{
    return DMLERR_DLL_NOT_INITIALIZED;
}
VT_EXPORT HCONV DdeConnect(DWORD, HSZ, HSZ, PCONVCONTEXT)
{
    return nullptr;
}
VT_EXPORT BOOL DdeDisconnect(HCONV)
{
    return FALSE;
}
VT_EXPORT HSZ DdeCreateStringHandle(DWORD, LPCSTR, int)
{
    return nullptr;
}
VT_EXPORT BOOL DdeFreeStringHandle(DWORD, HSZ)
{
    return FALSE;
}
VT_EXPORT DWORD DdeQueryString(DWORD, HSZ, LPSTR psz, DWORD cchMax, int)
{
    if (psz && cchMax > 0)
        psz[0] = '\0';
    return 0;
}
VT_EXPORT HDDEDATA DdeClientTransaction(LPBYTE, DWORD, HCONV, HSZ, UINT, UINT, DWORD, LPDWORD pdwResult)
{
    if (pdwResult)
        *pdwResult = 0;
    return nullptr;
}
VT_EXPORT HDDEDATA DdeCreateDataHandle(DWORD, LPBYTE, DWORD, DWORD, HSZ, UINT, UINT)
{
    return nullptr;
}
VT_EXPORT LPBYTE DdeAccessData(HDDEDATA, LPDWORD pcbDataSize)
{
    if (pcbDataSize)
        *pcbDataSize = 0;
    return nullptr;
}
VT_EXPORT BOOL DdeUnaccessData(HDDEDATA)
{
    return FALSE;
}
VT_EXPORT DWORD DdeGetData(HDDEDATA, LPBYTE, DWORD, DWORD)
{
    return 0;
}
VT_EXPORT BOOL DdeFreeDataHandle(HDDEDATA)
{
    return FALSE;
}
VT_EXPORT HDDEDATA DdeNameService(DWORD, HSZ, HSZ, UINT)
{
    return nullptr;
}
VT_EXPORT BOOL DdeSetUserHandle(HCONV, DWORD, DWORD_PTR)
{
    return FALSE;
}
VT_EXPORT BOOL DdePostAdvise(DWORD, HSZ, HSZ)
{
    return FALSE;
}
VT_EXPORT UINT DdeQueryConvInfo(HCONV, DWORD, PCONVINFO)
{
    return 0;
}
