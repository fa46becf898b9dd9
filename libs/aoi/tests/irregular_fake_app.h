// The main program as the irregular tool's tests fake it: its requests for
// points answered at scale 1 (window and image coordinates the same), its
// main window and image view made from the window procedures a test gives,
// and an image's outline buffer.
#pragma once

#include "vtaoi32.h"

#include "corimg.h"
#include "vtproto/apprequest.h"
#include "vtsys/windows.h"

#include <cstdio>
#include <string>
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

// The requests every fake main program answers alike: the client number
// 5, `image` as the window's and the active image, the points at scale 1,
// and the profile path when `profile` is given; 0 to the rest.
inline LRESULT answerRequest(WPARAM request, LPARAM lParam, CORIMG image, const std::string* profile = nullptr)
{
    switch (request) {
    case REQ_REGISTER_CLIENT:
        return 5;
    case REQ_GET_PROFILE_PATH:
        if (profile)
            std::snprintf(reinterpret_cast<char*>(lParam), REQ_TEXT_BUFFER_SIZE, "%s", profile->c_str());
        return 0;
    case REQ_WINDOW_IMAGE:
    case REQ_ACTIVE_IMAGE:
        return image;
    case REQ_POINTS_TO_IMAGE:
    case REQ_POINTS_TO_WINDOW:
        return answerPoints(request, lParam);
    default:
        return 0;
    }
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
