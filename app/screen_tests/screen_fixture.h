// Helpers shared by the tests of the main program on the screen.
#pragma once

#include "app.h"
#include "model/settings.h"
#include "test_paths.h"

#include "vtsys/windows.h"
#include "vtutil/settings.h"

#include <gtest/gtest.h>

// The settings of a user who chose the full menu once, so that the program
// starts without the menu chooser (a dialog nobody answers here).  Resolves
// the program's paths beside the test program and reads the start-up
// settings first.  Call it under ASSERT_NO_FATAL_FAILURE.
inline void rememberCompleteMenu()
{
    ResolveProgramPaths(testBinaryFolder());
    ReadStartupSettings();
    HKEY root = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, GetRegistrySubKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                  KEY_ALL_ACCESS, nullptr, &root, &disposition),
        ERROR_SUCCESS);
    SetRegistryInt(PREFERENCES_SECTION, "PromptForMenuOnStartup", 0, root);
    SetRegistryString(PREFERENCES_SECTION, "LastMenu", "Complete.mnu", root);
    RegCloseKey(root);
}
