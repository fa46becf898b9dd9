// The area-of-interest requests.  The outline tracker sends request 66 while
// the user draws or drags the AOI; what the user did is recorded so that a
// drag replays as a move and a new outline as a create statement.
#include "requests/imagewin.h"
#include "requests/state.h"

#include "model/aoistate.h"
#include "vtproto/appmsg.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "vtproto/apprequest.h"
#include "requests/handlers.h"
#include "requests/uiport.h"
#include "model/toolevent.h"

#include "corimg.h"
#include "opxaoi.h"
#include "vtaoi32.h"
#include "vtfrmwk.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Serves the requests that set, read and invalidate the area of interest of image windows, and
// records the user's outlines as macro statements. REQ_SET_AOI without a rectangle starts a drag:
// beginDrag notes the view, the type and the starting coordinates in the shared request state. The
// same request with a rectangle ends it: setAoi updates the window, compares with the noted start
// to choose a move or a create statement, and tells the tools. Quiet updates in between change the
// window and status only. REQ_GET_AOI builds a shape from the window's outline and keeps it in the
// window record until it is marked stale.
constexpr int kDragMoves = 2;
constexpr int kPointsPerLine = 10;

RequestState& aoiState()
{
    return Requests();
}

// The window record keeps shapes as 32-bit ids; this turns one back into the handle that the Opx
// calls take. getAoi makes the ids with vtHandleId.
AOISHAPE shapeOf(LONG id)
{
    return vtHandleFromId<AOISHAPE>(static_cast<uint32_t>(id));
}

// The text may be a temporary of the caller, which works because SendMessage returns only after
// the statement has been handled.
void recordLine(HWND mainWindow, WPARAM kind, const std::string& text)
{
    SendMessage(mainWindow, MSG_MACRO_RECORD, kind, reinterpret_cast<LPARAM>(text.c_str()));
}

void beginDrag(const RequestContext& ctx)
{
    // 1 stands for a drag that is no move. The cases below replace it with what the tool or the
    // window's mode reports; only kDragMoves lets the end be recorded as VtAoiMove.
    aoiState().aoiMoveState = 1;
    aoiState().dragView = ctx.active;
    aoiState().dragAoiType = GetWindowAoiType(ctx.active);
    switch (aoiState().dragAoiType) {
    case 2: {
        aoiState().aoiMoveState = AoiEllipse(ctx.mainWindow, nullptr, AOI_CMD_DRAGSTATE, nullptr);
        const RECT r = GetWindowEllipse(ctx.active);
        aoiState().dragStart[0] = r.left, aoiState().dragStart[1] = r.top, aoiState().dragStart[2] = r.right,
        aoiState().dragStart[3] = r.bottom;
        break;
    }
    case 1: {
        if (VtFrmGetMode(ctx.active) == kDragMoves)
            aoiState().aoiMoveState = kDragMoves;
        const RECT r = GetWindowAoiRect(ctx.active);
        aoiState().dragStart[0] = r.left, aoiState().dragStart[1] = r.top, aoiState().dragStart[2] = r.right,
        aoiState().dragStart[3] = r.bottom;
        break;
    }
    case 3: {
        aoiState().aoiMoveState = AoiIrregular(ctx.mainWindow, nullptr, AOI_CMD_DRAGSTATE, nullptr);
        int count = 0;
        const POINT* points = GetIrregularPoints(ctx.active, &count);
        if (points && count >= 1) {
            // An irregular outline has no rectangle here, so its first and last points are kept.
            // recordIrregular measures the move from the first.
            aoiState().dragStart[0] = points[0].x, aoiState().dragStart[1] = points[0].y;
            aoiState().dragStart[2] = points[count - 1].x, aoiState().dragStart[3] = points[count - 1].y;
        }
        break;
    }
    default:
        break;
    }
    // The start is announced with a zero last argument, while setAoi passes the rectangle's
    // address at the end, so tools can tell the two apart.
    BroadcastToolEvent(ctx.active, 1, TE_AOI_CHANGED, REQ_SET_AOI, 0);
}

void recordBox(HWND mainWindow, const RECT& r, bool ellipse)
{
    // A move must also have kept its size. From (10, 20, 110, 70) to (15, 18, 115, 68) both are
    // 100 by 50, so VtAoiMove(5, -2) is recorded; a changed width or height gives a create
    // statement.
    const bool moved = aoiState().aoiMoveState == kDragMoves
        && r.right - r.left == aoiState().dragStart[2] - aoiState().dragStart[0]
        && r.bottom - r.top == aoiState().dragStart[3] - aoiState().dragStart[1];
    if (moved) {
        recordLine(mainWindow, MACRO_KIND_RESULT,
            "VtAoiMove(" + std::to_string(r.left - aoiState().dragStart[0]) + ", "
                + std::to_string(r.top - aoiState().dragStart[1]) + ")");
        return;
    }
    // The four assignments have to come before the create statement, which takes its rectangle
    // from vtRect when the macro is replayed.
    recordLine(mainWindow, MACRO_KIND_PLAIN, "vtRect.left = " + std::to_string(r.left));
    recordLine(mainWindow, MACRO_KIND_PLAIN, "vtRect.top = " + std::to_string(r.top));
    recordLine(mainWindow, MACRO_KIND_PLAIN, "vtRect.right = " + std::to_string(r.right));
    recordLine(mainWindow, MACRO_KIND_PLAIN, "vtRect.bottom = " + std::to_string(r.bottom));
    recordLine(mainWindow, MACRO_KIND_RESULT, ellipse ? "VtAoiCreateEllipse(vtRect)" : "VtAoiCreateBox(vtRect)");
}

// False when the window has no points: then nothing further happens.
bool recordIrregular(HWND mainWindow, HWND view)
{
    int count = 0;
    const POINT* points = GetIrregularPoints(view, &count);
    if (!points || count <= 0)
        return false;
    // A move shifts all points alike, so the shift of the first one describes the whole outline.
    if (aoiState().aoiMoveState == kDragMoves) {
        recordLine(mainWindow, MACRO_KIND_RESULT,
            "VtAoiMove(" + std::to_string(points[0].x - aoiState().dragStart[0]) + ", "
                + std::to_string(points[0].y - aoiState().dragStart[1]) + ")");
        return true;
    }
    std::string line = "VtListPts(Pts(0), \"";
    for (int i = 0; i < count; ++i) {
        line += std::to_string(points[i].x) + " " + std::to_string(points[i].y) + " ";
        // A statement ends after ten points or at the last one. 23 points give VtListPts with 10,
        // then VtMorePts with 10 and with 3; exactly 10 points give one statement, because both
        // conditions hold at once.
        if ((i + 1) % kPointsPerLine == 0 || i + 1 == count) {
            line += "\")";
            recordLine(mainWindow, MACRO_KIND_RESULT, line);
            line = "VtMorePts(\"";
        }
    }
    recordLine(mainWindow, MACRO_KIND_RESULT, "VtAoiCreateIrregular(Pts(0), " + std::to_string(count) + ")");
    return true;
}

// lParam must point to a rectangle. It is copied at once, so the caller may pass a local.
void setAoi(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    const int type = GetWindowAoiType(ctx.active);
    if (code == REQ_SET_AOI_QUIET && type == 4)
        return;
    const RECT r = *reinterpret_cast<const RECT*>(lParam);
    // The noted start is valid only for the view and type it was taken from. With another window
    // or type the state falls back to 1, and a create statement is recorded instead of a move from
    // unrelated coordinates.
    if (ctx.active != aoiState().dragView || type != aoiState().dragAoiType)
        aoiState().aoiMoveState = 1;
    switch (type) {
    case 2:
        SetWindowEllipse(ctx.active, r);
        break;
    case 1:
        SetWindowRect(ctx.active, r);
        break;
    // The rectangle isn't used for this type; the bounds follow from the window's own points,
    // which is why handleSetAoi can pass an empty one.
    case 3:
        UpdateIrregularBounds(ctx.active);
        break;
    default:
        break;
    }
    if (code == REQ_SET_AOI && GetRecordingFlag()) {
        if (type == 1 || type == 2) {
            recordBox(ctx.mainWindow, r, type == 2);
        } else if (type == 3 && !recordIrregular(ctx.mainWindow, ctx.active)) {
            return;
        }
    }
    ImageWindowRecord* record = findImageWindow(ctx.active);
    uiPort().showAoiStatus(record);
    if (code == REQ_SET_AOI) {
        BroadcastToolEvent(ctx.active, 1, TE_AOI_CHANGED, REQ_SET_AOI, lParam);
        // Reset only after the recording has read it, so that the next outline isn't taken for a
        // move unless a new drag says so.
        aoiState().aoiMoveState = 1;
    }
}

// Returns the id of the window's shape and attaches that shape to its image, or 0 without an area.
LONG getAoi(HWND view, ImageWindowRecord* record)
{
    // A combined area goes before the single outline and skips the cached shape altogether.
    if (LONG combined = BuildWindowAoi(view))
        return combined;
    const int type = record->aoiType;
    if (type == 0)
        return 0;
    const LONG wantedKind = type == 1 ? AOI_KIND_RECT : type == 2 ? AOI_KIND_ELLIPSE : AOI_KIND_POLYGON;
    // The cached shape is used again only if it isn't stale and its kind still fits the window's
    // type; a rectangle kept from before a switch to the ellipse is rebuilt.
    if (record->aoiShape && !record->aoiStale
        && OpxAoiGetInfo(shapeOf(record->aoiShape), AOI_INFO_KIND, 0, 0, nullptr) == wantedKind) {
        OpxAoiSetImageAoi(record->image, shapeOf(record->aoiShape));
        return record->aoiShape;
    }
    if (record->aoiShape)
        OpxAoiFree(shapeOf(record->aoiShape));
    // The id and the image's area are cleared before the new shape is made, so the early return
    // for missing points leaves no reference to the freed shape.
    record->aoiShape = 0;
    OpxAoiSetImageAoi(record->image, nullptr);
    AOISHAPE shape = nullptr;
    if (type == 1) {
        const RECT r = GetWindowAoiRect(view);
        shape = OpxAoiCreate(&r, 0, AOI_KIND_RECT);
    } else if (type == 2) {
        const OPXAOI_ELLIPSE ellipse = EllipseShapeRecord(record->ellipseRect);
        shape = OpxAoiCreate(&ellipse, 0, AOI_KIND_ELLIPSE);
    } else {
        int count = 0;
        const POINT* points = GetIrregularPoints(view, &count);
        if (!points)
            return 0;
        shape = OpxAoiCreate(points, count, AOI_KIND_POLYGON);
    }
    // The record holds the new shape from here on, and a later rebuild frees it. Callers get the
    // id only, so one kept across a rebuild no longer names a living shape.
    record->aoiShape = static_cast<LONG>(vtHandleId(shape));
    OpxAoiSetImageAoi(record->image, shape);
    record->aoiStale = 0;
    return record->aoiShape;
}

void setAoiShape(HWND view, const AoiShapeRequest& request)
{
    const RECT r {request.left, request.top, request.right, request.bottom};
    switch (request.shape) {
    case 1:
        SetWindowRect(view, r);
        break;
    case 2:
        SetWindowEllipse(view, r);
        break;
    case 3:
        // For an irregular area the request's rectangle is ignored; only its points and count
        // matter.
        UpdateIrregularBounds(view);
        SetIrregularPoints(view, request.points, request.count);
        break;
    default:
        break;
    }
}

// The caller has already cleared the shape, count and rectangle, so a window without an area or
// without points reads as shape 0.
void getAoiShape(HWND view, ImageWindowRecord* record, AoiShapeRequest& request)
{
    const int type = record->aoiType;
    switch (type) {
    case 1: {
        request.shape = 1;
        const RECT r = GetWindowAoiRect(view);
        request.left = r.left, request.top = r.top, request.right = r.right, request.bottom = r.bottom;
        break;
    }
    case 2: {
        request.shape = 2;
        const RECT r = record->ellipseRect;
        request.left = r.left, request.top = r.top, request.right = r.right, request.bottom = r.bottom;
        break;
    }
    case 3:
    // Type 4 is reported as shape 3 too, since both keep their outline as points.
    case 4: {
        int count = 0;
        const POINT* points = GetIrregularPoints(view, &count);
        if (!points || count == 0)
            break;
        request.shape = 3;
        // Starting from the first point rather than from zero keeps the origin out of the bounds.
        // Points (5, 9), (2, 12) and (8, 3) give left 2, top 3, right 8, bottom 12; right and
        // bottom are the largest coordinates themselves, not one past them.
        RECT b {points[0].x, points[0].y, points[0].x, points[0].y};
        for (int i = 0; i < count; ++i) {
            b.left = std::min(b.left, points[i].x);
            b.right = std::max(b.right, points[i].x);
            b.top = std::min(b.top, points[i].y);
            b.bottom = std::max(b.bottom, points[i].y);
        }
        request.left = b.left, request.top = b.top, request.right = b.right, request.bottom = b.bottom;
        // With a null points field the caller gets just the count and bounds, and can ask again
        // with a buffer. The buffer must have room for all points, as count is only an output
        // here.
        if (request.points)
            std::copy(points, points + count, request.points);
        request.count = static_cast<int16_t>(count);
        break;
    }
    default:
        break;
    }
}

} // namespace

int GetAoiMoveState()
{
    return aoiState().aoiMoveState;
}

namespace {

// A rectangle updates the area and a null argument to REQ_SET_AOI starts a drag. A quiet request
// without one matters only for the irregular type.
LRESULT handleSetAoi(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!findImageWindow(ctx.active))
        return 0;
    if (lParam) {
        setAoi(ctx, code, lParam);
    } else if (code == REQ_SET_AOI) {
        beginDrag(ctx);
    } else if (GetWindowAoiType(ctx.active) == 3) {
        // The irregular tool's quiet update while it traces: the window's
        // area and status follow the points placed so far.
        const RECT none {};
        setAoi(ctx, code, reinterpret_cast<LPARAM>(&none));
    }
    return 0;
}

LRESULT handleGetAoi(const RequestContext& ctx, WPARAM /*code*/, LPARAM /*lParam*/)
{
    LRESULT result = 0;
    if (ImageWindowRecord* record = findImageWindow(ctx.active))
        result = getAoi(ctx.active, record);
    return result;
}

LRESULT handleMarkWindow(const RequestContext& ctx, WPARAM /*code*/, LPARAM /*lParam*/)
{
    // The shape isn't freed here; the next REQ_GET_AOI sees the mark and rebuilds it.
    if (ImageWindowRecord* record = findImageWindow(ctx.active))
        record->aoiStale = 1;
    return 0;
}

LRESULT handleSetAoiShape(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    // The active window must be an image window even when the request names another one.
    if (!lParam || !findImageWindow(ctx.active))
        return 0;
    const auto& request = *reinterpret_cast<const AoiShapeRequest*>(lParam);
    if (findImageWindow(request.window ? request.window : ctx.active))
        setAoiShape(request.window ? request.window : ctx.active, request);
    return 0;
}

LRESULT handleGetAoiShape(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    if (!lParam)
        return 0;
    auto& request = *reinterpret_cast<AoiShapeRequest*>(lParam);
    request.shape = 0;
    request.count = 0;
    request.left = request.top = request.right = request.bottom = 0;
    if (!findImageWindow(ctx.active))
        return 0;
    const HWND view = request.window ? request.window : ctx.active;
    if (ImageWindowRecord* record = findImageWindow(view)) {
        // The view is written back, so a caller who left the window null learns which one was
        // read.
        request.window = view;
        getAoiShape(view, record, request);
    }
    return 0;
}

LRESULT handleClearAttr(const RequestContext& ctx, WPARAM /*code*/, LPARAM /*lParam*/)
{
    ImageWindowRecord* record = findImageWindow(ctx.active);
    if (!record || record->image < 0)
        return 0;
    LONG size = 0;
    if (CorImgGetDataSize(record->image, TAG_AOI_POINT_BUFFER, &size) == 0) {
        void* buffer = nullptr;
        // The tag's data is itself a pointer to a buffer. The size is checked before reading,
        // because the value is copied into a variable of exactly that size.
        if (size == static_cast<LONG>(sizeof buffer) && CorImgGetData(record->image, TAG_AOI_POINT_BUFFER, &buffer) == 0
            && buffer)
            CorImgFreeMem(buffer);
        // The tag goes even if nothing was freed; left in place after the free, it would hold a
        // dangling pointer.
        CorImgDeleteData(record->image, TAG_AOI_POINT_BUFFER);
    }
    return 0;
}

// Both set requests share a handler, which tells them apart by the code it is given.
const RequestEntry kAoiRequests[] = {
    {REQ_SET_AOI, &handleSetAoi},
    {REQ_SET_AOI_QUIET, &handleSetAoi},
    {REQ_GET_AOI, &handleGetAoi},
    {REQ_MARK_WINDOW, &handleMarkWindow},
    {REQ_SET_AOI_SHAPE, &handleSetAoiShape},
    {REQ_GET_AOI_SHAPE, &handleGetAoiShape},
    {REQ_CLEAR_ATTR, &handleClearAttr},
};

} // namespace

// constinit has the span filled at compile time, so the dispatcher can build its index from it
// whatever the order of static initialisation.
constinit const std::span<const RequestEntry> AoiRequests = kAoiRequests;
