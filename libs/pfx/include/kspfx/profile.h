// The main program's own INI file, where tools keep the settings that live
// outside the settings store.
#ifndef KSPFX_PROFILE_H
#define KSPFX_PROFILE_H

#include "vtproto/appmsg.h"

#include <string>

namespace pfx {

// The path of the main program's INI file (REQ_GET_PROFILE_PATH), empty
// without a main window or when the program gives none.
VTSYS_API std::string ProfilePath(HWND mainWindow);

} // namespace pfx

#endif // KSPFX_PROFILE_H
