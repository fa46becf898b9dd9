// The area-of-interest commands (VtAoi...) on the active image window.
// After a command that changes the area the window's area is built again
// (request REQ_GET_AOI); the AOI manager's commands are its tool's.
#include "requests/dispatch.h"
#include "requests/handlers.h"
#include "requests/macrocommand.h"
#include "requests/uiport.h"

#include "model/aoistate.h"
#include "model/imagewin.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <cstdint>
#include <vector>

using namespace macrocmd;

namespace {

void rebuildAoi(const RequestContext& ctx)
{
    SendMessage(ctx.mainWindow, MSG_APP_REQUEST, REQ_GET_AOI, reinterpret_cast<LPARAM>(ctx.active));
}

// The rectangle at argument i: four 32-bit values, left top right bottom.
RECT rectArg(const CommandArgs& a, int i)
{
    RECT r {};
    if (const auto* v = reinterpret_cast<const int32_t*>(a.at(i)))
        r = RECT {v[0], v[1], v[2], v[3]};
    return r;
}

// VtAoiCreateBox, VtAoiCreateEllipse, VtAoiCreateIrregular, VtAoiMove,
// VtAoiValidate.
LRESULT shape(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    const CommandArgs a(lParam);
    switch (code) {
    case 2000: // VtAoiCreateBox
        ApplyRectAoi(ctx.active, rectArg(a, 0));
        break;
    case 2010: // VtAoiCreateEllipse
        ApplyEllipseAoi(ctx.active, rectArg(a, 0));
        break;
    case 2020: { // VtAoiCreateIrregular (points, count)
        // An outline of fewer than three points has no inside: refused,
        // and the window keeps the AOI it had.
        const auto* points = reinterpret_cast<const int32_t*>(a.at(0));
        const int count = a.i16(1);
        if (!points || count < 3)
            return kBadArgument;
        std::vector<POINT> list(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            list[static_cast<size_t>(i)] = POINT {points[2 * i], points[2 * i + 1]};
        if (ApplyIrregularAoi(ctx.active, list.data(), count) != 0)
            return kBadArgument;
        break;
    }
    case 2070: // VtAoiMove
        MoveWindowAoi(ctx.active, a.i16(0), a.i16(1));
        break;
    default: // VtAoiValidate
        break;
    }
    rebuildAoi(ctx);
    return 0;
}

// VtAoiShow (10): an AOI that lies wholly outside the visible part of the
// image moves so that its left-top corner is 10 pixels inside that part.
void bringAoiIntoView(HWND view)
{
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    RECT bounds {};
    switch (record->aoiType) {
    case 1:
        if (!record->rectSet)
            return;
        bounds = record->aoiRect;
        break;
    case 2:
        if (!record->ellipseSet)
            return;
        bounds = record->ellipseRect;
        break;
    case 3:
        if (!record->irregularSet)
            return;
        bounds = record->irregularBounds;
        break;
    default:
        return;
    }
    const RECT& shown = record->displayRect;
    const LONG left = record->originX, top = record->originY;
    const LONG right = left + uiPort().zoomUnscale(shown.right - shown.left, record->zoom);
    const LONG bottom = top + uiPort().zoomUnscale(shown.bottom - shown.top, record->zoom);
    const bool outside = bounds.right <= left || bounds.left >= right || bounds.bottom <= top || bounds.top >= bottom;
    if (outside)
        MoveWindowAoi(view, left + 10 - bounds.left, top + 10 - bounds.top);
}

// VtAoiShow: the kind of AOI frame.
LRESULT show(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    const int kind = CommandArgs(lParam).i16(0);
    if (kind == 10)
        bringAoiIntoView(ctx.active);
    else if (SelectAoiShape(ctx.active, kind) != 0)
        return kBadArgument; // no such frame: the AOI stays as it was
    rebuildAoi(ctx);
    return 0;
}

// VtAoiMultAppend, VtAoiMultShow.
LRESULT multiple(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!ctx.active)
        return kNoImage;
    return uiPort().multipleAoiByMacro(ctx.mainWindow, ctx.active, code == 2075, CommandArgs(lParam).at(0) != 0);
}

// VtAoiManager, VtAoiChangeName, VtAoiGet: the AOI manager's.  Its list
// is the program's, not an image's: the manager says itself which of its
// actions need an image window.
LRESULT manager(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    return CallToolMacroEntry(ctx.mainWindow, 0, static_cast<UINT>(code), lParam, false);
}

constexpr RequestEntry kAoiCommands[] = {
    {2000, &shape},    // VtAoiCreateBox
    {2010, &shape},    // VtAoiCreateEllipse
    {2020, &shape},    // VtAoiCreateIrregular
    {2040, &show},     // VtAoiShow
    {2050, &manager},  // VtAoiManager
    {2060, &manager},  // VtAoiChangeName
    {2070, &shape},    // VtAoiMove
    {2075, &multiple}, // VtAoiMultAppend
    {2076, &multiple}, // VtAoiMultShow
    {2077, &shape},    // VtAoiValidate
    {2080, &manager},  // VtAoiGet
};

} // namespace

constinit const std::span<const RequestEntry> AoiCommands = kAoiCommands;
