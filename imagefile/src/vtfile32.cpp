// The image file library's start entry and the entries whose readers and
// writers are not part of this installation yet.
#include "vtfile32.h"

#include <cstring>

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

VT_EXPORT LONG StdFileLoad(HWND, LPCSTR, LONG, ProgressCallback)
{
    return STDFILE_NOT_SUPPORTED;
}

VT_EXPORT LONG StdFileLoadInVri(HWND, LPCSTR, LONG, LONG, ProgressCallback)
{
    return STDFILE_NOT_SUPPORTED;
}

VT_EXPORT LONG StdFilePut(HWND, LONG, LONG, const LONG*, ProgressCallback)
{
    return STDFILE_NOT_SUPPORTED;
}

VT_EXPORT LONG StdFileExport(HWND, LONG, LONG, const LONG*, ProgressCallback)
{
    return STDFILE_NOT_SUPPORTED;
}

VT_EXPORT LONG StdFileImport(HWND, ProgressCallback)
{
    return STDFILE_NOT_SUPPORTED;
}

VT_EXPORT HGLOBAL StdFileMultiSelectEx(HWND)
{
    return nullptr; // as if the user cancelled
}

VT_EXPORT LONG StdFileCountFilesInList(HGLOBAL list)
{
    if (!list)
        return 0;
    const char* p = static_cast<const char*>(GlobalLock(list));
    if (!p)
        return 0;
    LONG count = 0;
    for (; *p; p += std::strlen(p) + 1)
        ++count;
    GlobalUnlock(list);
    return count;
}

VT_EXPORT LONG StdFileGetFileNameFromList(HGLOBAL list, LONG index, LPSTR buffer)
{
    if (!list || index < 0 || !buffer)
        return 0;
    const char* p = static_cast<const char*>(GlobalLock(list));
    if (!p)
        return 0;
    for (LONG i = 0; *p && i < index; ++i)
        p += std::strlen(p) + 1;
    LONG found = 0;
    if (*p) {
        std::strncpy(buffer, p, MAX_PATH - 1);
        buffer[MAX_PATH - 1] = '\0';
        found = 1;
    }
    GlobalUnlock(list);
    return found;
}
