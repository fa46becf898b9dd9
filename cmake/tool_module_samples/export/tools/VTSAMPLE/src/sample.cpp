// A tool module whose menu entry is exported outside the kit.
VT_EXPORT int WINAPI InterfaceFunction(
    HINSTANCE, HWND mainWindow, UINT, LPARAM, LPARAM, int code, ProgressCallback progress)
{
    return code == 1 && mainWindow && progress ? 0 : -1;
}
