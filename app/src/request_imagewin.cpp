// Requests on image windows.  No window is an image window yet, so each
// request takes the failure answer of its row; the answers are in one
// place so that the image windows only fill in the lookups.
#include "request_imagewin.h"

#include "appmsg.h"
#include "request.h"
#include "request_internal.h"

#include <cstdint>

ImageWindowRecord* findImageWindow(HWND /*view*/) { return nullptr; }

int imageWindowZoom(const ImageWindowRecord* /*record*/) { return 1; }

ImageWindowRecord* resolveImageWindow(HWND window, HWND active)
{
    return findImageWindow(window ? window : active);
}

bool HandleImageWindowRequest(const RequestContext& ctx, WPARAM code, LPARAM lParam, LRESULT& result)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    switch (code) {
    // Requests whose failure answer is -1: handles, ids and packed points.
    case REQ_ACTIVE_IMAGE:
    case REQ_SCREEN_TO_IMAGE:
    case REQ_UNDO_SLOT_STATE:
        result = activeRecord ? 0 : -1;
        return true;
    case REQ_WINDOW_OFFSETS:
        result = activeRecord ? 0 : -1;
        return true;
    case REQ_WINDOW_ZOOM:
    case REQ_WINDOW_IMAGE:
    case REQ_WINDOW_DOC_ID:
    case REQ_WINDOW_ORIGIN:
        result = resolveImageWindow(argument, ctx.active) ? 0 : -1;
        return true;
    case REQ_DOC_IMAGE:
        result = -1;
        return true;
    case REQ_DOC_ID_BY_TITLE:
        // Unsigned 16-bit: no window has the title.
        result = 0xFFFF;
        return true;

    // Counting requests: no image windows.
    case REQ_LIST_IMAGES:
        if (lParam)
            reinterpret_cast<ImageListRequest*>(lParam)->count = 0;
        result = 0;
        return true;
    case REQ_LIST_IMAGES_EX:
        if (lParam)
            reinterpret_cast<ImageListExRequest*>(lParam)->capacity = 0;
        result = 0;
        return true;

    // Records whose window field is written back: 0 stays 0 without an
    // active image window.
    case REQ_WINDOW_TO_IMAGE_RECT:
    case REQ_IMAGE_TO_WINDOW_RECT:
    case REQ_POINTS_TO_WINDOW:
    case REQ_POINTS_TO_IMAGE:
        result = 0;
        return true;

    // Everything else answers 0 and does nothing without an image window:
    // handles of new windows, undo, redraw, rectangles, AOI, paste,
    // geometry and the window's name.
    case REQ_SAVE_UNDO:
    case REQ_DISCARD_UNDO:
    case REQ_REDRAW_WINDOW:
    case REQ_REFRESH_WINDOW:
    case REQ_ACTIVE_IMAGE_RECT:
    case REQ_SAVE_UNDO_EX:
    case REQ_OPEN_IMAGE_WINDOW:
    case REQ_OPEN_WINDOW_EX:
    case REQ_OPEN_WINDOW_NAMED:
    case REQ_VISIBLE_RECT:
    case REQ_COPY_IMAGE:
    case REQ_WINDOW_RECT:
    case REQ_WINDOW_BY_DOC_ID:
    case REQ_SET_AOI:
    case REQ_GET_AOI:
    case REQ_MARK_WINDOW:
    case REQ_SET_AOI_QUIET:
    case REQ_SET_AOI_SHAPE:
    case REQ_SET_PRINT_SETTINGS:
    case REQ_GET_PRINT_SETTINGS:
    case REQ_VIEW_GEOMETRY:
    case REQ_FRAME_OF_VIEW:
    case REQ_BEGIN_PASTE:
    case REQ_CANCEL_PASTE:
    case REQ_ARRANGE:
    case REQ_PASTE_PARAMS:
    case REQ_FRAME_CHANGED:
    case REQ_CLEAR_UNDO:
    case REQ_ADD_RECENT_FILE:
    case REQ_REPAINT_ALL:
    case REQ_REFRESH_ALL:
    case REQ_CLEAR_ATTR:
    case REQ_WINDOW_TEXT:
    case REQ_SAVE_UNDO_KIND:
    case REQ_SAVE_UNDO_DATA:
    case REQ_UNDO_SLOT_VALID:
        result = 0;
        return true;
    case REQ_SET_FRAME_MODE:
        // The AOI frame outline belongs to the active image window.
        result = 1;
        return true;
    case REQ_ZOOM_MENU:
        result = activeRecord && lParam
                     ? ShowImageContextMenu(imageWindowZoom(activeRecord), *reinterpret_cast<const PopupRequest*>(lParam))
                     : 0;
        return true;
    case REQ_ZOOM_COMMAND: {
        // The request code itself is no zoom factor: the command is always
        // the 100 % one.
        const HWND view = argument ? argument : ctx.active;
        if (findImageWindow(view))
            PostMessage(view, WM_SYSCOMMAND, ZoomMenuCommand(static_cast<int>(code)), 0);
        result = 0;
        return true;
    }
    case REQ_IMAGE_FROM_BITMAP:
        // No image can be made from a bitmap without the image windows'
        // clipboard support.
        result = -1;
        return true;
    case REQ_SET_CLASS_LONG: {
        // Any window, not only image windows.
        struct ClassLongRequest {
            HWND window;
            int32_t index;
            LONG value;
            int32_t mode;
        };
        if (lParam) {
            const auto& request = *reinterpret_cast<const ClassLongRequest*>(lParam);
            if (request.mode == 1 && request.index != 1 && request.window && IsWindow(request.window))
                SetClassLongPtr(request.window, GCL_HICON, request.value);
        }
        result = 0;
        return true;
    }
    case REQ_GET_AOI_SHAPE:
        // Cleared before the window is looked up, so a caller without an
        // image window reads "no shape".
        if (lParam) {
            auto& request = *reinterpret_cast<AoiShapeRequest*>(lParam);
            request.shape = 0;
            request.count = 0;
            request.left = request.top = request.right = request.bottom = 0;
        }
        result = 0;
        return true;
    default:
        return false;
    }
}
