// The image file library's start entry.
#include "stdfile_internal.h"
#include "vtfile32.h"

#include "corffl.h"

namespace {
HWND g_mainWindow = nullptr;
} // namespace

VT_EXPORT LONG InitializeStdFile(HWND mainWindow)
{
    if (!mainWindow)
        return 0;
    g_mainWindow = mainWindow;
    stdfile::buildRegistry(mainWindow);
    if (stdfile::formatCount() == 0) {
        MessageBeep(0);
        return 0;
    }
    // TIFF, the program's own format, is the likeliest first file: its
    // module loads meanwhile.
    CorFflLoadModuleAhead("pxftif32.dll");
    return 1;
}

VT_EXPORT HWND StdFileMainWindow(void)
{
    return g_mainWindow;
}
