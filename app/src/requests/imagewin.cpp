// Requests on image windows.  A window argument of 0 stands for the active
// image window; a window without a record is no image window, and the
// request then takes the failure answer of its row (-1 for handles, ids and
// packed points, 0 otherwise).
#include "requests/imagewin.h"

#include "model/aoistate.h"
#include "app.h"
#include "vtproto/appmsg.h"
#include "model/imagewin.h"
#include "vtproto/apprequest.h"
#include "requests/handlers.h"
#include "model/settings.h"
#include "toolevent.h"
#include "model/undo.h"
#include "ui/zoom.h"

#include "corimg.h"
#include "vtfrmwk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

ImageWindowRecord* findImageWindow(HWND view)
{
    return view ? GetImageWindowRecord(view) : nullptr;
}

int imageWindowZoom(const ImageWindowRecord* record)
{
    return record ? record->zoom : 1;
}

ImageWindowRecord* resolveImageWindow(HWND window, HWND active)
{
    return findImageWindow(window ? window : active);
}

namespace {

// REQ_SAVE_UNDO and REQ_SAVE_UNDO_EX.
struct SaveUndoRequest {
    const char* operation;
    RECT area;
    HWND window;
};

// REQ_WINDOW_TO_IMAGE_RECT and REQ_IMAGE_TO_WINDOW_RECT.
struct RectConversionRequest {
    HWND window;
    RECT windowRect;
    RECT imageRect;
};

// REQ_WINDOW_RECT.
struct WindowRectRequest {
    HWND window;
    RECT rect;
};

// REQ_SAVE_UNDO_KIND.
struct FrameUndoRequest {
    HWND window;
    int32_t kind; // 1 removed frames, 2 changed frames, 3 inserted frames
    const char* text;
    int32_t copy;
    int32_t firstFrame;
    int32_t frameCount;
    RECT* area;
};

// REQ_SAVE_UNDO_DATA.
struct ToolUndoRequest {
    HWND window;
    int32_t add;
    int32_t toolSlot;
    int32_t toolValue;
    const char* text;
};

// REQ_FRAME_CHANGED.
struct FrameChangedRequest {
    HWND window;
};

template<class T> T* recordArg(LPARAM lParam)
{
    return reinterpret_cast<T*>(lParam);
}

LRESULT packPoint(LONG x, LONG y)
{
    return static_cast<LRESULT>(
        static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF)));
}

// The AOI bounds of the window: 1 when it has an AOI, 0 and the whole image
// when it has none.
int aoiBounds(const ImageWindowRecord& r, RECT& out)
{
    if (r.aoiType == 1 && r.rectSet) {
        out = r.aoiRect;
        return 1;
    }
    if (r.aoiType == 2 && r.ellipseSet) {
        out = r.ellipseRect;
        return 1;
    }
    if ((r.aoiType == 3 || r.aoiType == 4) && r.irregularSet) {
        out = r.irregularBounds;
        return 1;
    }
    out = RECT {};
    if (r.image >= 0)
        CorImgControl(r.image, COR_CTL_RECT, 0, 0, &out);
    return 0;
}

// A handle the image core does not know opens no window.
bool validImage(int image)
{
    LONG type = 0;
    return image >= 0 && CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) == 0;
}

HWND openWindow(const OpenWindowRequest& request)
{
    if (!validImage(request.image))
        return nullptr;
    if (request.mode == 1 && request.image >= 0) {
        char name[COR_MAX_PATH] = {};
        CorImgControl(request.image, COR_CTL_FILE_NAME, 0, sizeof name, name);
        AddRecentFile(name, request.image);
    }
    return OpenImageWindow(nullptr, request.image, request.title, 0);
}

HWND windowByDocId(LPARAM lParam, HWND active)
{
    if (static_cast<int32_t>(lParam) == -1)
        return active;
    HWND found = nullptr;
    FindWindowByDocId(&found, static_cast<int16_t>(lParam));
    return found;
}

} // namespace

bool HandleImageWindowRequest(const RequestContext& ctx, WPARAM code, LPARAM lParam, LRESULT& result)
{
    if (HandleAoiRequest(ctx, code, lParam, result))
        return true;
    const HWND argument = reinterpret_cast<HWND>(lParam);
    const HWND target = argument ? argument : ctx.active;
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    result = 0;
    switch (code) {
    case REQ_SAVE_UNDO:
    case REQ_SAVE_UNDO_EX: {
        if (!lParam)
            return true;
        const auto& request = *recordArg<const SaveUndoRequest>(lParam);
        if (ImageWindowRecord* record = resolveImageWindow(request.window, ctx.active))
            SaveUndoState(record, request.area, code == REQ_SAVE_UNDO ? 1 : 0, request.operation);
        return true;
    }
    case REQ_DISCARD_UNDO:
        if (ImageWindowRecord* record = findImageWindow(target))
            DiscardCurrentUndo(record);
        return true;
    case REQ_ACTIVE_IMAGE:
        result = activeRecord ? activeRecord->image : -1;
        return true;
    case REQ_REDRAW_WINDOW:
        if (activeRecord && findImageWindow(target)) {
            if (!GetUpdateRect(target, nullptr, FALSE))
                InvalidateRect(target, nullptr, FALSE);
            SendMessage(target, VIEW_REDRAW, 0, 0);
        }
        return true;
    case REQ_REFRESH_WINDOW:
        if (activeRecord && findImageWindow(target))
            SendMessage(target, VIEW_REFRESH, 0, 0);
        return true;
    case REQ_SCREEN_TO_IMAGE: {
        result = -1;
        if (!activeRecord)
            return true;
        const POINT screen {static_cast<LONG>(lParam & 0xFFFF), static_cast<LONG>((lParam >> 16) & 0xFFFF)};
        RECT area {};
        GetImageAreaScreenRect(activeRecord, ctx.active, &area);
        if (!PtInRect(&area, screen))
            return true;
        POINT client = screen;
        ScreenToClient(ctx.active, &client);
        POINT image {};
        WindowToImagePoint(activeRecord, &client, &image);
        result = packPoint(image.x, image.y);
        return true;
    }
    case REQ_ACTIVE_IMAGE_RECT:
        if (activeRecord && lParam)
            aoiBounds(*activeRecord, *recordArg<RECT>(lParam));
        return true;
    case REQ_LIST_IMAGES: {
        auto* list = recordArg<ImageListRequest>(lParam);
        const int n = ListImageWindows(
            list ? list->image : nullptr, list ? list->window : nullptr, list ? IMAGE_LIST_CAPACITY : 0);
        if (list)
            list->count = std::min(n, IMAGE_LIST_CAPACITY);
        result = n;
        return true;
    }
    case REQ_LIST_IMAGES_EX: {
        if (!lParam)
            return true;
        auto& list = *recordArg<ImageListExRequest>(lParam);
        const int capacity = std::max(0, list.capacity);
        const int n = ListImageWindows(list.images, list.windows, capacity);
        list.capacity = std::min(n, capacity);
        result = n;
        return true;
    }
    case REQ_OPEN_IMAGE_WINDOW:
        if (validImage(static_cast<int>(lParam)))
            result = reinterpret_cast<LRESULT>(OpenImageWindow(nullptr, static_cast<int>(lParam), nullptr, 0));
        return true;
    case REQ_OPEN_WINDOW_EX:
    case REQ_OPEN_WINDOW_NAMED:
        if (lParam)
            result = reinterpret_cast<LRESULT>(openWindow(*recordArg<const OpenWindowRequest>(lParam)));
        return true;
    case REQ_WINDOW_TO_IMAGE_RECT:
    case REQ_IMAGE_TO_WINDOW_RECT: {
        if (!lParam)
            return true;
        auto& request = *recordArg<RectConversionRequest>(lParam);
        const HWND view = request.window ? request.window : ctx.active;
        ImageWindowRecord* record = findImageWindow(view);
        if (!record)
            return true;
        request.window = view;
        if (code == REQ_WINDOW_TO_IMAGE_RECT) {
            const RECT& w = request.windowRect;
            WindowToImageRect(record, w.left, w.top, w.right, w.bottom, &request.imageRect);
        } else {
            const RECT& i = request.imageRect;
            ImageToWindowRect(record, i.left, i.top, i.right, i.bottom, &request.windowRect);
        }
        return true;
    }
    case REQ_POINTS_TO_WINDOW:
    case REQ_POINTS_TO_IMAGE: {
        if (!lParam)
            return true;
        auto& request = *recordArg<PointListRequest>(lParam);
        const HWND view = request.window ? request.window : ctx.active;
        if (!findImageWindow(view))
            return true;
        request.window = view;
        if (code == REQ_POINTS_TO_WINDOW)
            ImageToWindowPoints(view, request.imagePoints, request.windowPoints, request.count);
        else
            WindowToImagePoints(view, request.windowPoints, request.imagePoints, request.count);
        return true;
    }
    case REQ_WINDOW_ZOOM: {
        ImageWindowRecord* record = findImageWindow(target);
        result = record ? record->zoom : -1;
        return true;
    }
    case REQ_WINDOW_IMAGE: {
        ImageWindowRecord* record = findImageWindow(target);
        result = record ? record->image : -1;
        return true;
    }
    case REQ_WINDOW_DOC_ID: {
        ImageWindowRecord* record = findImageWindow(target);
        result = record ? static_cast<LRESULT>(record->docId) : -1;
        return true;
    }
    case REQ_WINDOW_ORIGIN: {
        ImageWindowRecord* record = findImageWindow(target);
        result = record ? packPoint(record->originX, record->originY) : -1;
        return true;
    }
    case REQ_UNDO_SLOT_STATE:
        result = activeRecord ? GetUndoSlotState(activeRecord, static_cast<int>(lParam)) : -1;
        return true;
    case REQ_WINDOW_OFFSETS:
        result = -1;
        if (activeRecord && lParam) {
            const RECT& d = activeRecord->displayRect;
            const int32_t values[4] = {d.left, d.top, d.right, d.bottom};
            std::memcpy(recordArg<int32_t>(lParam), values, sizeof values);
            result = 0;
        }
        return true;
    case REQ_VISIBLE_RECT:
        if (activeRecord && lParam)
            GetActiveVisibleRect(recordArg<RECT>(lParam));
        return true;
    case REQ_SET_FRAME_MODE:
        if (activeRecord) {
            VtFrmHide(ctx.active);
            VtFrmSetKind(ctx.active, static_cast<int>(lParam));
            VtFrmShow(ctx.active);
        }
        result = 1;
        return true;
    case REQ_WINDOW_RECT: {
        if (!lParam)
            return true;
        auto& request = *recordArg<WindowRectRequest>(lParam);
        if (ImageWindowRecord* record = resolveImageWindow(request.window, ctx.active))
            result = aoiBounds(*record, request.rect);
        return true;
    }
    case REQ_DOC_ID_BY_TITLE: {
        int16_t id = -1;
        if (lParam)
            FindDocIdByName(&id, recordArg<const char>(lParam));
        result = static_cast<uint16_t>(id);
        return true;
    }
    case REQ_WINDOW_BY_DOC_ID:
        result = reinterpret_cast<LRESULT>(windowByDocId(lParam, ctx.active));
        return true;
    case REQ_DOC_IMAGE: {
        ImageWindowRecord* record = findImageWindow(windowByDocId(lParam, ctx.active));
        result = record ? record->image : -1;
        return true;
    }
    case REQ_SET_PRINT_SETTINGS:
        if (activeRecord && lParam)
            std::memcpy(activeRecord->printBlock, recordArg<const uint32_t>(lParam), sizeof activeRecord->printBlock);
        return true;
    case REQ_GET_PRINT_SETTINGS:
        if (activeRecord && lParam)
            std::memcpy(recordArg<uint32_t>(lParam), activeRecord->printBlock, sizeof activeRecord->printBlock);
        return true;
    case REQ_VIEW_GEOMETRY: {
        ImageWindowRecord* record = findImageWindow(target);
        result = record ? reinterpret_cast<LRESULT>(&record->originX) : 0;
        return true;
    }
    case REQ_FRAME_OF_VIEW:
        result = argument && findImageWindow(argument) ? reinterpret_cast<LRESULT>(FindFrameOfView(argument)) : 0;
        return true;
    case REQ_ARRANGE:
        ArrangeImageWindows();
        return true;
    case REQ_FRAME_CHANGED: {
        const HWND window = lParam ? recordArg<const FrameChangedRequest>(lParam)->window : nullptr;
        BroadcastToolEvent(ctx.active, 0, TE_FRAME_CHANGED, REQ_FRAME_CHANGED, lParam);
        if (!findImageWindow(window))
            return true;
        if (VtFrmIsVisible(window))
            VtFrmUpdate(window, 0);
        if (window == ctx.active) {
            POINT cursor {};
            GetCursorPos(&cursor);
            ScreenToClient(window, &cursor);
            ShowPixelStatus(window, &cursor);
        }
        InvalidateRect(window, nullptr, FALSE);
        SetSequenceTitle(window, 1);
        return true;
    }
    case REQ_CLEAR_UNDO:
        if (ImageWindowRecord* record = findImageWindow(argument)) {
            FreeAllUndo(record);
            RefreshSequenceWindow(argument);
        }
        return true;
    case REQ_ADD_RECENT_FILE:
        if (lParam)
            AddRecentFile(recordArg<const char>(lParam), -1);
        return true;
    case REQ_REPAINT_ALL: {
        const int32_t saved = programSettings().prfRepaintBackground;
        programSettings().prfRepaintBackground = 1;
        RepaintAllImageWindows();
        programSettings().prfRepaintBackground = saved;
        return true;
    }
    case REQ_REFRESH_ALL:
        UpdateAllImageWindows();
        return true;
    case REQ_WINDOW_TEXT: {
        if (!lParam)
            return true;
        auto& request = *recordArg<WindowTextRequest>(lParam);
        if (!findImageWindow(request.window))
            return true;
        if (request.set)
            SetWindowName(request.window, request.name);
        else
            GetWindowName(request.window, request.name, request.size);
        result = 1;
        return true;
    }
    case REQ_SAVE_UNDO_KIND: {
        if (!lParam)
            return true;
        const auto& request = *recordArg<const FrameUndoRequest>(lParam);
        static constexpr int kUndoKinds[] = {3, 2, 4};
        if (request.kind < 1 || request.kind > 3)
            return true;
        if (ImageWindowRecord* record = resolveImageWindow(request.window, ctx.active))
            result = SaveFrameUndo(record, kUndoKinds[request.kind - 1], request.copy, request.firstFrame,
                         request.frameCount, request.area, request.text)
                    == 0
                ? 1
                : 0;
        return true;
    }
    case REQ_SAVE_UNDO_DATA: {
        if (!lParam)
            return true;
        const auto& request = *recordArg<const ToolUndoRequest>(lParam);
        if (ImageWindowRecord* record = resolveImageWindow(request.window, ctx.active))
            result = SetToolUndo(record, request.add, request.toolSlot, request.toolValue, request.text) == 0 ? 1 : 0;
        return true;
    }
    case REQ_UNDO_SLOT_VALID:
        result = IsUndoSlotValid(ctx.active, static_cast<int>(lParam));
        return true;
    case REQ_COPY_IMAGE:
    case REQ_BEGIN_PASTE:
    case REQ_CANCEL_PASTE:
    case REQ_PASTE_PARAMS:
        // Clipboard and paste placement are not part of the image windows
        // yet: nothing is copied or placed.
        return true;
    case REQ_ZOOM_MENU:
        result = activeRecord && lParam
            ? ShowImageContextMenu(imageWindowZoom(activeRecord), *reinterpret_cast<const PopupRequest*>(lParam))
            : 0;
        return true;
    case REQ_ZOOM_COMMAND:
        // The request code itself is no zoom factor: the command is always
        // the 100 % one.
        if (findImageWindow(target))
            PostMessage(target, WM_SYSCOMMAND, ZoomMenuCommand(static_cast<int>(code)), 0);
        return true;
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
            const auto& request = *recordArg<const ClassLongRequest>(lParam);
            if (request.mode == 1 && request.index != 1 && request.window && IsWindow(request.window))
                SetClassLongPtr(request.window, GCL_HICON, request.value);
        }
        return true;
    }
    default:
        return false;
    }
}
