// The main program's own INI file, where tools keep the settings that live
// outside the settings store: its path, and whole numbers written into it.
#ifndef KSPFX_PROFILE_H
#define KSPFX_PROFILE_H

#include "vtproto/appmsg.h"

#include <string>

namespace pfx {

// The path of the main program's INI file (REQ_GET_PROFILE_PATH), empty
// without a main window or when the program gives none.
VTSYS_API std::string ProfilePath(HWND mainWindow);

// `value` as decimal text under `key` of `section` of the INI file `ini`:
// whether it was written (never without a path).
VTSYS_API bool WriteProfileInt(const std::string& ini, const char* section, const char* key, int value);

} // namespace pfx

#endif // KSPFX_PROFILE_H
