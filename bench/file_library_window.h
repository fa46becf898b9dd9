// What the file-format benchmarks share: a main window that answers the
// program's requests with nothing, and the file library started on it.
#pragma once

#include "vtfile32.h"
#include "vtfile32_load.h"
#include "vtproto/appmsg.h"
#include "vtsys/windows.h"

#include <cstdio>
#include <string>

namespace benchfile {

inline LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST)
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The main window with the file library started on it, or null (the
// caller says which bench could not start).
inline HWND startFileLibrary()
{
    WNDCLASS wc {};
    wc.lpfnWndProc = mainProc;
    wc.lpszClassName = "FileBenchMain";
    RegisterClass(&wc);
    HWND main = CreateWindow(
        "FileBenchMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    return main && InitializeStdFile(main) ? main : nullptr;
}

// The whole file at `path` read in the format `formatIndex` (every frame)
// as the program opens it; the new image, or negative when it failed.
inline LONG loadWhole(HWND main, const std::string& path, int formatIndex)
{
    LoadRequest request {};
    InitLoadRequest(main, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FormatIndex = formatIndex;
    request.FirstFrame = 0;
    request.FrameCount = -2;
    return LoadImageFile(main, &request, -1, nullptr);
}

} // namespace benchfile
