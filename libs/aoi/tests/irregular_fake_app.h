// The main program as the irregular tool's tests fake it: its requests for
// points answered at scale 1 (window and image coordinates the same), its
// main window and image view made from the window procedures a test gives,
// and an image's outline buffer.
#pragma once

#include "vtaoi32.h"

#include "corimg.h"
#include "vtproto/apprequest.h"
#include "vtsys/windows.h"

#include <vector>

namespace irregfake {

// REQ_POINTS_TO_IMAGE / REQ_POINTS_TO_WINDOW: the points copied across.
inline LRESULT answerPoints(WPARAM request, LPARAM lParam)
{
    auto* r = reinterpret_cast<PointListRequest*>(lParam);
    for (int i = 0; i < r->count; ++i) {
        if (request == REQ_POINTS_TO_IMAGE)
            r->imagePoints[i] = r->windowPoints[i];
        else
            r->windowPoints[i] = r->imagePoints[i];
    }
    return 0;
}

// Registers the main window's class and the image view's, and makes the
// (hidden) main window.
inline HWND makeMainWindow(
    const char* mainClass, WNDPROC mainProc, const char* viewClass, WNDPROC viewProc, HCURSOR viewCursor = nullptr)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = mainProc;
    wc.lpszClassName = mainClass;
    RegisterClass(&wc);
    wc.lpfnWndProc = viewProc;
    wc.lpszClassName = viewClass;
    wc.hCursor = viewCursor;
    RegisterClass(&wc);
    return CreateWindowEx(0, mainClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// The image's outline points kept in `points` (sized by the caller).
inline void attachOutline(CORIMG image, std::vector<POINT>& points)
{
    POINT* address = points.data();
    CorImgSetLocalData(image, &address, sizeof address, AOI_TAG_OUTLINE_POINTS, -1);
}

} // namespace irregfake
