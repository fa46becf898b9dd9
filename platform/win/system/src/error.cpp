// The thread's last error, the version the system answers and the names of
// the machine and the user.
#include "vtsys/winbase.h"

#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {
thread_local DWORD t_lastError = 0;

// Copies text into a caller's buffer whose size travels through *size in the
// two conventions of GetComputerName (length without terminator on success)
// and GetUserName (length with it).
BOOL copyName(const std::string& text, LPSTR buffer, LPDWORD size, bool countTerminator, DWORD shortError)
{
    if (!size) {
        t_lastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        t_lastError = shortError;
        return FALSE;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *size = countTerminator ? needed : needed - 1;
    return TRUE;
}
} // namespace

VT_EXPORT DWORD GetLastError(void)
{
    return t_lastError;
}
VT_EXPORT void SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}

VT_EXPORT BOOL GetVersionEx(LPOSVERSIONINFO info)
{
    if (!info
        || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)
            && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEX))) {
        t_lastError = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    const DWORD size = info->dwOSVersionInfoSize;
    std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}

VT_EXPORT DWORD GetVersion(void)
{
    return 5u | (1u << 8) | (2600u << 16);
}

VT_EXPORT BOOL GetComputerName(LPSTR buffer, LPDWORD size)
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        std::strcpy(host, "localhost");
    return copyName(host, buffer, size, false, ERROR_BUFFER_OVERFLOW);
}

VT_EXPORT BOOL GetUserName(LPSTR buffer, LPDWORD size)
{
    std::string name;
    struct passwd pw;
    struct passwd* found = nullptr;
    char scratch[4096];
    if (getpwuid_r(geteuid(), &pw, scratch, sizeof scratch, &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    else if (const char* env = getenv("USER"))
        name = env;
    else
        name = std::to_string(geteuid());
    return copyName(name, buffer, size, true, ERROR_INSUFFICIENT_BUFFER);
}
