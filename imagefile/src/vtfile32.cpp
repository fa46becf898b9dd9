// The image file library's start entry.
#include "vtfile32.h"

namespace {
HWND g_mainWindow = nullptr;
} // namespace

VT_EXPORT LONG InitializeStdFile(HWND mainWindow)
{
    if (!mainWindow)
        return 0;
    g_mainWindow = mainWindow;
    return 1;
}

VT_EXPORT HWND StdFileMainWindow(void)
{
    return g_mainWindow;
}
