#include "kspfx/profile.h"

#include "kspfx/host.h"
#include "vtproto/apprequest.h"

namespace pfx {

std::string ProfilePath(HWND mainWindow)
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    Request(mainWindow, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    path[sizeof path - 1] = '\0';
    return path;
}

} // namespace pfx
