// Requests on image windows.  A window argument of 0 stands for the active
// image window; a window without a record is no image window, and the
// request then takes the failure answer of its row (-1 for handles, ids and
// packed points, 0 otherwise).
#include "requests/imagewin.h"

#include "model/aoistate.h"
#include "model/clipboard_image.h"
#include "model/imagewin.h"
#include "model/programinfo.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "requests/handlers.h"
#include "requests/uiport.h"
#include "model/settings.h"
#include "model/toolevent.h"
#include "model/undo.h"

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
        uiPort().addRecentFile(name, request.image);
    }
    return uiPort().openImageWindow(nullptr, request.image, request.title, 0);
}

HWND windowByDocId(LPARAM lParam, HWND active)
{
    if (static_cast<int32_t>(lParam) == -1)
        return active;
    HWND found = nullptr;
    uiPort().findWindowByDocId(&found, static_cast<int16_t>(lParam));
    return found;
}

} // namespace

namespace {

LRESULT handleSaveUndo(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!lParam)
        return 0;
    const auto& request = *recordArg<const SaveUndoRequest>(lParam);
    if (ImageWindowRecord* record = resolveImageWindow(request.window, ctx.active))
        SaveUndoState(record, request.area, code == REQ_SAVE_UNDO ? 1 : 0, request.operation);
    return 0;
}

LRESULT handleDiscardUndo(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    const HWND target = argument ? argument : ctx.active;
    if (ImageWindowRecord* record = findImageWindow(target))
        DiscardCurrentUndo(record);
    return 0;
}

LRESULT handleActiveImage(const RequestContext& ctx, WPARAM /*code*/, LPARAM /*lParam*/)
{
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    return activeRecord ? activeRecord->image : -1;
}

LRESULT handleRedrawWindow(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    const HWND target = argument ? argument : ctx.active;
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    if (activeRecord && findImageWindow(target)) {
        if (!GetUpdateRect(target, nullptr, FALSE))
            InvalidateRect(target, nullptr, FALSE);
        SendMessage(target, VIEW_REDRAW, 0, 0);
    }
    return 0;
}

LRESULT handleRefreshWindow(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    const HWND target = argument ? argument : ctx.active;
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    if (activeRecord && findImageWindow(target))
        SendMessage(target, VIEW_REFRESH, 0, 0);
    return 0;
}

LRESULT handleScreenToImage(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    LRESULT result = -1;
    if (!activeRecord)
        return result;
    const POINT screen {static_cast<LONG>(lParam & 0xFFFF), static_cast<LONG>((lParam >> 16) & 0xFFFF)};
    RECT area {};
    uiPort().imageAreaScreenRect(activeRecord, ctx.active, &area);
    if (!PtInRect(&area, screen))
        return result;
    POINT client = screen;
    ScreenToClient(ctx.active, &client);
    POINT image {};
    uiPort().windowToImagePoint(activeRecord, &client, &image);
    return packPoint(image.x, image.y);
}

LRESULT handleActiveImageRect(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    if (activeRecord && lParam)
        aoiBounds(*activeRecord, *recordArg<RECT>(lParam));
    return 0;
}

LRESULT handleListImages(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    auto* list = recordArg<ImageListRequest>(lParam);
    const int n = uiPort().listImageWindows(
        list ? list->image : nullptr, list ? list->window : nullptr, list ? IMAGE_LIST_CAPACITY : 0);
    if (list)
        list->count = std::min(n, IMAGE_LIST_CAPACITY);
    return n;
}

LRESULT handleListImagesEx(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if (!lParam)
        return 0;
    auto& list = *recordArg<ImageListExRequest>(lParam);
    const int capacity = std::max(0, list.capacity);
    const int n = uiPort().listImageWindows(list.images, list.windows, capacity);
    list.capacity = std::min(n, capacity);
    return n;
}

LRESULT handleOpenImageWindow(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    LRESULT result = 0;
    if (validImage(static_cast<int>(lParam)))
        result = reinterpret_cast<LRESULT>(uiPort().openImageWindow(nullptr, static_cast<int>(lParam), nullptr, 0));
    return result;
}

LRESULT handleOpenWindow(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    LRESULT result = 0;
    if (lParam)
        result = reinterpret_cast<LRESULT>(openWindow(*recordArg<const OpenWindowRequest>(lParam)));
    return result;
}

LRESULT handleConvertRect(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!lParam)
        return 0;
    auto& request = *recordArg<RectConversionRequest>(lParam);
    const HWND view = request.window ? request.window : ctx.active;
    ImageWindowRecord* record = findImageWindow(view);
    if (!record)
        return 0;
    request.window = view;
    if (code == REQ_WINDOW_TO_IMAGE_RECT) {
        const RECT& w = request.windowRect;
        uiPort().windowToImageRect(record, w.left, w.top, w.right, w.bottom, &request.imageRect);
    } else {
        const RECT& i = request.imageRect;
        uiPort().imageToWindowRect(record, i.left, i.top, i.right, i.bottom, &request.windowRect);
    }
    return 0;
}

LRESULT handleConvertPoints(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!lParam)
        return 0;
    auto& request = *recordArg<PointListRequest>(lParam);
    const HWND view = request.window ? request.window : ctx.active;
    if (!findImageWindow(view))
        return 0;
    request.window = view;
    if (code == REQ_POINTS_TO_WINDOW)
        uiPort().imageToWindowPoints(view, request.imagePoints, request.windowPoints, request.count);
    else
        uiPort().windowToImagePoints(view, request.windowPoints, request.imagePoints, request.count);
    return 0;
}

LRESULT handleWindowZoom(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    const HWND target = argument ? argument : ctx.active;
    ImageWindowRecord* record = findImageWindow(target);
    return record ? record->zoom : -1;
}

LRESULT handleWindowImage(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    const HWND target = argument ? argument : ctx.active;
    ImageWindowRecord* record = findImageWindow(target);
    return record ? record->image : -1;
}

LRESULT handleWindowDocId(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    const HWND target = argument ? argument : ctx.active;
    ImageWindowRecord* record = findImageWindow(target);
    return record ? static_cast<LRESULT>(record->docId) : -1;
}

LRESULT handleWindowOrigin(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    const HWND target = argument ? argument : ctx.active;
    ImageWindowRecord* record = findImageWindow(target);
    return record ? packPoint(record->originX, record->originY) : -1;
}

LRESULT handleUndoSlotState(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    return activeRecord ? GetUndoSlotState(activeRecord, static_cast<int>(lParam)) : -1;
}

LRESULT handleWindowOffsets(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    LRESULT result = -1;
    if (activeRecord && lParam) {
        const RECT& d = activeRecord->displayRect;
        const int32_t values[4] = {d.left, d.top, d.right, d.bottom};
        std::memcpy(recordArg<int32_t>(lParam), values, sizeof values);
        result = 0;
    }
    return result;
}

LRESULT handleVisibleRect(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    if (activeRecord && lParam)
        uiPort().activeVisibleRect(recordArg<RECT>(lParam));
    return 0;
}

LRESULT handleSetFrameMode(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    if (activeRecord) {
        VtFrmHide(ctx.active);
        VtFrmSetKind(ctx.active, static_cast<int>(lParam));
        VtFrmShow(ctx.active);
    }
    return 1;
}

LRESULT handleWindowRect(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    LRESULT result = 0;
    if (!lParam)
        return result;
    auto& request = *recordArg<WindowRectRequest>(lParam);
    if (ImageWindowRecord* record = resolveImageWindow(request.window, ctx.active))
        result = aoiBounds(*record, request.rect);
    return result;
}

LRESULT handleDocIdByTitle(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    int16_t id = -1;
    if (lParam)
        uiPort().findDocIdByName(&id, recordArg<const char>(lParam));
    return static_cast<uint16_t>(id);
}

LRESULT handleWindowByDocId(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    return reinterpret_cast<LRESULT>(windowByDocId(lParam, ctx.active));
}

LRESULT handleDocImage(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    ImageWindowRecord* record = findImageWindow(windowByDocId(lParam, ctx.active));
    return record ? record->image : -1;
}

LRESULT handleSetPrintSettings(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    if (activeRecord && lParam)
        std::memcpy(activeRecord->printBlock, recordArg<const uint32_t>(lParam), sizeof activeRecord->printBlock);
    return 0;
}

LRESULT handleGetPrintSettings(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    if (activeRecord && lParam)
        std::memcpy(recordArg<uint32_t>(lParam), activeRecord->printBlock, sizeof activeRecord->printBlock);
    return 0;
}

LRESULT handleViewGeometry(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    const HWND target = argument ? argument : ctx.active;
    ImageWindowRecord* record = findImageWindow(target);
    return record ? reinterpret_cast<LRESULT>(&record->originX) : 0;
}

LRESULT handleFrameOfView(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    return argument && findImageWindow(argument) ? reinterpret_cast<LRESULT>(uiPort().findFrameOfView(argument)) : 0;
}

LRESULT handleArrange(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    uiPort().arrangeImageWindows();
    return 0;
}

LRESULT handleFrameChanged(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    const HWND window = lParam ? recordArg<const FrameChangedRequest>(lParam)->window : nullptr;
    BroadcastToolEvent(ctx.active, 0, TE_FRAME_CHANGED, REQ_FRAME_CHANGED, lParam);
    if (!findImageWindow(window))
        return 0;
    if (VtFrmIsVisible(window))
        VtFrmUpdate(window, 0);
    if (window == ctx.active) {
        POINT cursor {};
        GetCursorPos(&cursor);
        ScreenToClient(window, &cursor);
        uiPort().showPixelStatus(window, &cursor);
    }
    InvalidateRect(window, nullptr, FALSE);
    uiPort().setSequenceTitle(window, 1);
    return 0;
}

LRESULT handleClearUndo(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    if (ImageWindowRecord* record = findImageWindow(argument)) {
        FreeAllUndo(record);
        uiPort().refreshSequenceWindow(argument);
    }
    return 0;
}

LRESULT handleAddRecentFile(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if (lParam)
        uiPort().addRecentFile(recordArg<const char>(lParam), -1);
    return 0;
}

LRESULT handleRepaintAll(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    const int32_t saved = programSettings().prfRepaintBackground;
    programSettings().prfRepaintBackground = 1;
    uiPort().repaintAllImageWindows();
    programSettings().prfRepaintBackground = saved;
    return 0;
}

LRESULT handleRefreshAll(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    uiPort().updateAllImageWindows();
    return 0;
}

LRESULT handleWindowText(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if (!lParam)
        return 0;
    auto& request = *recordArg<WindowTextRequest>(lParam);
    if (!findImageWindow(request.window))
        return 0;
    if (request.set)
        uiPort().setWindowName(request.window, request.name);
    else
        uiPort().getWindowName(request.window, request.name, request.size);
    return 1;
}

LRESULT handleSaveUndoKind(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    LRESULT result = 0;
    if (!lParam)
        return result;
    const auto& request = *recordArg<const FrameUndoRequest>(lParam);
    static constexpr int kUndoKinds[] = {3, 2, 4};
    if (request.kind < 1 || request.kind > 3)
        return result;
    if (ImageWindowRecord* record = resolveImageWindow(request.window, ctx.active))
        result = SaveFrameUndo(record, kUndoKinds[request.kind - 1], request.copy, request.firstFrame,
                     request.frameCount, request.area, request.text)
                == 0
            ? 1
            : 0;
    return result;
}

LRESULT handleSaveUndoData(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    LRESULT result = 0;
    if (!lParam)
        return result;
    const auto& request = *recordArg<const ToolUndoRequest>(lParam);
    if (ImageWindowRecord* record = resolveImageWindow(request.window, ctx.active))
        result = SetToolUndo(record, request.add, request.toolSlot, request.toolValue, request.text) == 0 ? 1 : 0;
    return result;
}

LRESULT handleUndoSlotValid(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    return IsUndoSlotValid(ctx.active, static_cast<int>(lParam));
}

LRESULT handleZoomMenu(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    ImageWindowRecord* activeRecord = findImageWindow(ctx.active);
    return activeRecord && lParam
        ? ShowImageContextMenu(imageWindowZoom(activeRecord), *reinterpret_cast<const PopupRequest*>(lParam))
        : 0;
}

LRESULT handleZoomCommand(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    const HWND argument = reinterpret_cast<HWND>(lParam);
    const HWND target = argument ? argument : ctx.active;
    // The request code itself is no zoom factor: the command is always
    // the 100 % one.
    if (findImageWindow(target))
        PostMessage(target, WM_SYSCOMMAND, ZoomMenuCommand(static_cast<int>(code)), 0);
    return 0;
}

// Request 42: lParam is the core image copied whole.
LRESULT handleCopyImage(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    return CopyImageAreaToClipboard(static_cast<int>(lParam));
}

// Request 1006: lParam is the bitmap.
LRESULT handleImageFromBitmap(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    return CreateImageFromBitmap(reinterpret_cast<HBITMAP>(lParam));
}

LRESULT handleSetClassLong(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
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
    return 0;
}

const RequestEntry kImageWindowRequests[] = {
    {REQ_SAVE_UNDO, &handleSaveUndo},
    {REQ_SAVE_UNDO_EX, &handleSaveUndo},
    {REQ_DISCARD_UNDO, &handleDiscardUndo},
    {REQ_ACTIVE_IMAGE, &handleActiveImage},
    {REQ_REDRAW_WINDOW, &handleRedrawWindow},
    {REQ_REFRESH_WINDOW, &handleRefreshWindow},
    {REQ_SCREEN_TO_IMAGE, &handleScreenToImage},
    {REQ_ACTIVE_IMAGE_RECT, &handleActiveImageRect},
    {REQ_LIST_IMAGES, &handleListImages},
    {REQ_LIST_IMAGES_EX, &handleListImagesEx},
    {REQ_OPEN_IMAGE_WINDOW, &handleOpenImageWindow},
    {REQ_OPEN_WINDOW_EX, &handleOpenWindow},
    {REQ_OPEN_WINDOW_NAMED, &handleOpenWindow},
    {REQ_WINDOW_TO_IMAGE_RECT, &handleConvertRect},
    {REQ_IMAGE_TO_WINDOW_RECT, &handleConvertRect},
    {REQ_POINTS_TO_WINDOW, &handleConvertPoints},
    {REQ_POINTS_TO_IMAGE, &handleConvertPoints},
    {REQ_WINDOW_ZOOM, &handleWindowZoom},
    {REQ_WINDOW_IMAGE, &handleWindowImage},
    {REQ_WINDOW_DOC_ID, &handleWindowDocId},
    {REQ_WINDOW_ORIGIN, &handleWindowOrigin},
    {REQ_UNDO_SLOT_STATE, &handleUndoSlotState},
    {REQ_WINDOW_OFFSETS, &handleWindowOffsets},
    {REQ_VISIBLE_RECT, &handleVisibleRect},
    {REQ_SET_FRAME_MODE, &handleSetFrameMode},
    {REQ_WINDOW_RECT, &handleWindowRect},
    {REQ_DOC_ID_BY_TITLE, &handleDocIdByTitle},
    {REQ_WINDOW_BY_DOC_ID, &handleWindowByDocId},
    {REQ_DOC_IMAGE, &handleDocImage},
    {REQ_SET_PRINT_SETTINGS, &handleSetPrintSettings},
    {REQ_GET_PRINT_SETTINGS, &handleGetPrintSettings},
    {REQ_VIEW_GEOMETRY, &handleViewGeometry},
    {REQ_FRAME_OF_VIEW, &handleFrameOfView},
    {REQ_ARRANGE, &handleArrange},
    {REQ_FRAME_CHANGED, &handleFrameChanged},
    {REQ_CLEAR_UNDO, &handleClearUndo},
    {REQ_ADD_RECENT_FILE, &handleAddRecentFile},
    {REQ_REPAINT_ALL, &handleRepaintAll},
    {REQ_REFRESH_ALL, &handleRefreshAll},
    {REQ_WINDOW_TEXT, &handleWindowText},
    {REQ_SAVE_UNDO_KIND, &handleSaveUndoKind},
    {REQ_SAVE_UNDO_DATA, &handleSaveUndoData},
    {REQ_UNDO_SLOT_VALID, &handleUndoSlotValid},
    {REQ_COPY_IMAGE, &handleCopyImage},
    {REQ_ZOOM_MENU, &handleZoomMenu},
    {REQ_ZOOM_COMMAND, &handleZoomCommand},
    {REQ_IMAGE_FROM_BITMAP, &handleImageFromBitmap},
    {REQ_SET_CLASS_LONG, &handleSetClassLong},
};

} // namespace

constinit const std::span<const RequestEntry> ImageWindowRequests = kImageWindowRequests;
