// The library's tool object and its entries, declared through the tool kit:
// process attach and detach, the tool protocol (InterfaceFunction), the
// macro commands 31000-31130 (MacroExecFunction) and the image-window client
// procedure that hands paints, the mouse and the main program's tool events
// to the drawings, dialogs and plots.
#include "draw.h"
#include "draw_pick.h"
#include "plot.h"
#include "state.h"
#include "tool.h"
#include "vtovrl32.h"
#include "vtovrl32_macro.h"
#include "vtmcall32_codes.h"

#include "kspfx/tool.h"

#include <cstdint>

using namespace vtovrl;

namespace vtovrl {

OverlayTool::~OverlayTool() = default;

OverlayTool& overlayTool()
{
    return pfx::The<OverlayTool>();
}

OverlayState& overlayState()
{
    return overlayTool().state;
}

} // namespace vtovrl

namespace {

// The relayed event of TE_RELAY_A: its 16-bit code in the first word, then
// its wParam and lParam (for TE_DRAW_OVERLAY the device context).
struct RelayRecord {
    LONG code;
    LONG wParam;
    LPARAM lParam;
};

int16_t i16(const MacroCall& call, int i)
{
    return static_cast<int16_t>(call.request->values[i]);
}

uint16_t u16(const MacroCall& call, int i)
{
    return static_cast<uint16_t>(call.request->values[i]);
}

template<typename T> T* address(const MacroCall& call, int i)
{
    return reinterpret_cast<T*>(call.request->values[i]);
}

const char* text(const MacroCall& call, int i)
{
    return MacroArgText(call.request, i);
}

// A request that carries fewer arguments than the command takes is refused
// before anything is read from it.
bool holds(const MacroCall& call, int count)
{
    return call.request && call.request->argCount >= count;
}

} // namespace

namespace vtovrl32 {

LONG serveVtPlotCreate(const MacroCall& call)
{
    if (!holds(call, 1))
        return MCR_BAD_ARGUMENT;
    if (!ensureReady())
        return 0;
    return _VtPlotCreate(nullptr, text(call, 0));
}

// The plot commands answer 0 whatever the export answered: their errors
// reach only direct callers.
LONG serveVtPlotData(const MacroCall& call)
{
    if (!holds(call, 5))
        return MCR_BAD_ARGUMENT;
    _VtPlotData(i16(call, 0), u16(call, 1), u16(call, 2), address<const void>(call, 3), u16(call, 4));
    return 0;
}

LONG serveVtPlotRange(const MacroCall& call)
{
    if (!holds(call, 5))
        return MCR_BAD_ARGUMENT;
    _VtPlotRange(i16(call, 0), u16(call, 1), u16(call, 2), u16(call, 3), address<const void>(call, 4));
    return 0;
}

LONG serveVtPlotSet(const MacroCall& call)
{
    if (!holds(call, 2))
        return MCR_BAD_ARGUMENT;
    _VtPlotSet(static_cast<SHORT>(u16(call, 0)), text(call, 1));
    return 0;
}

LONG serveVtPlotShow(const MacroCall& call)
{
    if (!holds(call, 2))
        return MCR_BAD_ARGUMENT;
    _VtPlotShow(static_cast<SHORT>(u16(call, 0)), u16(call, 1));
    return 0;
}

LONG serveVtPlotUpdate(const MacroCall& call)
{
    if (!holds(call, 1))
        return MCR_BAD_ARGUMENT;
    _VtPlotUpdate(static_cast<SHORT>(u16(call, 0)));
    return 0;
}

LONG serveVtPlotDestroy(const MacroCall& call)
{
    if (!holds(call, 1))
        return MCR_BAD_ARGUMENT;
    _VtPlotDestroy(static_cast<SHORT>(u16(call, 0)));
    return 0;
}

LONG serveVtDraw(const MacroCall& call)
{
    if (!holds(call, 3))
        return MCR_BAD_ARGUMENT;
    return _VtDraw(address<POINT>(call, 0), static_cast<SHORT>(u16(call, 1)), u16(call, 2));
}

LONG serveVtDrawText(const MacroCall& call)
{
    if (!holds(call, 3))
        return MCR_BAD_ARGUMENT;
    return _VtDrawText(text(call, 0), address<const POINT>(call, 1), u16(call, 2));
}

LONG serveVtDrawClear(const MacroCall& call)
{
    if (!holds(call, 1))
        return MCR_BAD_ARGUMENT;
    _VtDrawClear(static_cast<SHORT>(u16(call, 0)));
    return 0;
}

LONG serveVtGetLine(const MacroCall& call)
{
    if (!holds(call, 5))
        return MCR_BAD_ARGUMENT;
    return _VtGetLine(text(call, 0), address<POINT>(call, 1), address<SHORT>(call, 2), static_cast<SHORT>(u16(call, 3)),
        u16(call, 4));
}

LONG serveVtDrawClearDoc(const MacroCall& call)
{
    if (!holds(call, 1))
        return MCR_BAD_ARGUMENT;
    _VtDrawClearDoc(static_cast<SHORT>(u16(call, 0)));
    return 0;
}

// Answers what the export answers, so that a macro learns of an unknown id
// (-1) or attribute (-2) as a direct caller does.
LONG serveVtDrawGet(const MacroCall& call)
{
    if (!holds(call, 3))
        return MCR_BAD_ARGUMENT;
    return _VtDrawGet(i16(call, 0), static_cast<SHORT>(u16(call, 1)), address<void>(call, 2));
}

LONG serveVtDrawSet(const MacroCall& call)
{
    if (!holds(call, 3))
        return MCR_BAD_ARGUMENT;
    _VtDrawSet(i16(call, 0), static_cast<SHORT>(u16(call, 1)), address<const void>(call, 2));
    return 0;
}

} // namespace vtovrl32

namespace vtovrl {

void attachProcess(HINSTANCE instance)
{
    OverlayState& s = overlayState();
    s.attached = true;
    if (instance)
        s.instance = instance;
    s.pickCursor = LoadCursor(s.instance, "GETLINECUR");
    if (!s.pickCursor)
        s.pickCursor = LoadCursor(nullptr, IDC_SIZEALL);
    removeDrawings(nullptr, false);
    s.clientSlot = -1;
}

void detachProcess()
{
    OverlayState& s = overlayState();
    if (s.pickCursor)
        DestroyCursor(s.pickCursor);
    s.pickCursor = nullptr;
    forgetCurrentDrawing();
    releaseWhenIdle();
    s.attached = false;
}

} // namespace vtovrl

PFX_EXPORT(BOOL, DllMain, (HINSTANCE instance, DWORD reason, LPVOID reserved), (instance, reason, reserved), FALSE)
{
    (void)reserved;
    constexpr DWORD kProcessDetach = 0, kProcessAttach = 1;
    if (reason == kProcessAttach)
        attachProcess(instance);
    else if (reason == kProcessDetach)
        detachProcess();
    return TRUE;
}

int OverlayTool::menu(const pfx::MenuCall& call)
{
    vtovrl::setMainWindow(call.mainWindow);
    ensureReady();
    return -1;
}

LONG OverlayTool::beginCommand(const MacroCall& call)
{
    ensureAttached();
    vtovrl::setMainWindow(call.mainWindow);
    return 0;
}

namespace {

int clientEvent(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    OverlayState& s = overlayState();
    switch (event) {
    case WM_PAINT:
        return paintWindowDrawings(window, flag);
    case WM_SETCURSOR:
        return flag ? onSetCursor(window) : 0;
    case WM_MOUSEMOVE:
        return flag ? onMouseMove(window, lParam) : 0;
    case WM_LBUTTONDOWN:
        return flag ? onLeftDown(window, lParam) : 0;
    case WM_LBUTTONUP: {
        if (!flag)
            return 0;
        const bool wasDragging = drawState().dragging;
        const int handled = onLeftUp(window, lParam);
        if (wasDragging || !s.dialogs.imageClick)
            return handled;
        return s.dialogs.imageClick(window, wParam, lParam);
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return onRightButton();
    case TE_IMAGE_CLOSED:
        removeDrawings(window, false);
        return 0;
    case TE_SLOT_FREED:
        s.clientSlot = -1;
        return 0;
    case TE_APP_EXIT:
        forgetCurrentDrawing();
        removeDrawings(nullptr, false);
        if (s.dialogs.destroyAll)
            s.dialogs.destroyAll();
        destroyAllPlots();
        unregisterClient();
        return 0;
    case TE_RELAY_A: {
        const auto* relay = reinterpret_cast<const RelayRecord*>(lParam);
        if (relay && static_cast<WORD>(relay->code & 0xFFFF) == TE_DRAW_OVERLAY)
            return drawIntoDC(window, reinterpret_cast<HDC>(relay->lParam));
        return 0;
    }
    case TE_CLOSE_TOOLS:
        destroyAllPlots();
        return 0;
    default:
        return 0;
    }
}

} // namespace

int OverlayTool::event(HWND window, int, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    return clientEvent(window, flag, event, wParam, lParam);
}

PFX_INTERFACE_FUNCTION(OverlayTool)
PFX_MACRO_ENTRY(MacroExecFunction, OverlayTool, vtovrl32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(OverlayClientProc, OverlayTool)

PFX_EXPORT_VOID(OverlaySetPickSource, (const OverlayPickSource* source), (source))
{
    setPickSource(source);
}

PFX_EXPORT_VOID(OverlayResetState, (), ())
{
    OverlayState& s = overlayState();
    forgetCurrentDrawing();
    removeDrawings(nullptr, false);
    if (s.dialogs.destroyAll)
        s.dialogs.destroyAll();
    destroyAllPlots();
    DrawState& d = drawState();
    d.picking = false;
    d.cancel = false;
    d.nextId = 0;
    d.last = POINT {};
    s.clientSlot = -1;
    s.mainWindow = nullptr;
}
