// The sequence player's query entry: the frame range and current frame of
// the active image window, asked of the main window.  This layer does not
// link the image core, so the image's attributes come through the main
// program's attribute request.
#include "vtmotn.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

namespace {

HWND g_mainWindow = nullptr;

constexpr int32_t kCurrentFrame = 64; // image core: current frame (LONG)
constexpr int32_t kFrameRange = 70;   // image core: {first, count, on}

struct FrameRange {
    LONG first;
    LONG count;
    LONG on;
};

LRESULT request(WPARAM code, LPARAM argument)
{
    return SendMessage(g_mainWindow, MSG_APP_REQUEST, code, argument);
}

// The attribute `code` of `image` into `data`; false when the main program
// refused it.
bool attribute(LONG image, int32_t code, void* data)
{
    AttributeRequest r {};
    r.image = static_cast<int32_t>(image);
    r.code = code;
    r.data = data;
    return request(REQ_IMAGE_ATTR, reinterpret_cast<LPARAM>(&r)) >= 0;
}

} // namespace

VT_EXPORT void VtMotnSetMainWindow(HWND mainWindow)
{
    g_mainWindow = mainWindow;
}

VT_EXPORT LONG VtMotnGet(int code)
{
    if (code != MOTN_CURRENT_FRAME && code != MOTN_FIRST_FRAME && code != MOTN_LAST_FRAME && code != MOTN_RANGE_ON)
        return -1;
    if (!g_mainWindow || !IsWindow(g_mainWindow))
        return -1;
    const auto image = static_cast<LONG>(request(REQ_ACTIVE_IMAGE, 0));
    if (image < 0)
        return -1;
    if (code == MOTN_CURRENT_FRAME) {
        LONG frame = 0;
        return attribute(image, kCurrentFrame, &frame) && frame >= 0 ? frame : -1;
    }
    FrameRange range {0, 0, 0};
    if (!attribute(image, kFrameRange, &range))
        return -1;
    switch (code) {
    case MOTN_FIRST_FRAME:
        return range.first;
    case MOTN_LAST_FRAME:
        return range.first + (range.count > 0 ? range.count : 1) - 1;
    default:
        return range.on != 0 ? 1 : 0;
    }
}
