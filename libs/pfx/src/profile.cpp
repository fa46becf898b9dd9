#include "kspfx/profile.h"

#include "kspfx/host.h"
#include "vtproto/apprequest.h"

#include <vtsys/winbase.h>

namespace pfx {

std::string ProfilePath(HWND mainWindow)
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    Request(mainWindow, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    path[sizeof path - 1] = '\0';
    return path;
}

bool WriteProfileInt(const std::string& ini, const char* section, const char* key, int value)
{
    return !ini.empty() && WritePrivateProfileString(section, key, std::to_string(value).c_str(), ini.c_str()) != FALSE;
}

} // namespace pfx
