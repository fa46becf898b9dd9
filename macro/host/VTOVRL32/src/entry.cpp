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

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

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

// Argument i of the request as an export's parameter of type T takes it:
// a text, an address, or a 16-bit number from the low half of the value.
template<typename T> T argumentAs(const MacroCall& call, int i)
{
    if constexpr (std::is_same_v<T, const char*>)
        return text(call, i);
    else if constexpr (std::is_pointer_v<T>)
        return address<std::remove_pointer_t<T>>(call, i);
    else if constexpr (std::is_same_v<T, SHORT>)
        return i16(call, i);
    else {
        static_assert(std::is_same_v<T, WORD>, "a parameter the macro commands do not pass");
        return u16(call, i);
    }
}

template<typename R, typename... A, size_t... I>
R callWithArguments(R (*exported)(A...), const MacroCall& call, std::index_sequence<I...>)
{
    return exported(argumentAs<A>(call, static_cast<int>(I))...);
}

// The command of an export: the request's arguments, one for each of the
// export's parameters, passed on; what the export answers is the command's
// answer.
template<typename R, typename... A> LONG answerOf(R (*exported)(A...), const MacroCall& call)
{
    if (!holds(call, static_cast<int>(sizeof...(A))))
        return MCR_BAD_ARGUMENT;
    return callWithArguments(exported, call, std::index_sequence_for<A...> {});
}

// The same for a command that answers 0 whatever the export answered (its
// errors reach only direct callers).
template<typename R, typename... A> LONG answerZeroOf(R (*exported)(A...), const MacroCall& call)
{
    if (!holds(call, static_cast<int>(sizeof...(A))))
        return MCR_BAD_ARGUMENT;
    callWithArguments(exported, call, std::index_sequence_for<A...> {});
    return 0;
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

// The plot commands, and the drawings' clear and set, answer 0 whatever
// the export answered: their errors reach only direct callers.
LONG serveVtPlotData(const MacroCall& call)
{
    return answerZeroOf(_VtPlotData, call);
}

LONG serveVtPlotRange(const MacroCall& call)
{
    return answerZeroOf(_VtPlotRange, call);
}

LONG serveVtPlotSet(const MacroCall& call)
{
    return answerZeroOf(_VtPlotSet, call);
}

LONG serveVtPlotShow(const MacroCall& call)
{
    return answerZeroOf(_VtPlotShow, call);
}

LONG serveVtPlotUpdate(const MacroCall& call)
{
    return answerZeroOf(_VtPlotUpdate, call);
}

LONG serveVtPlotDestroy(const MacroCall& call)
{
    return answerZeroOf(_VtPlotDestroy, call);
}

LONG serveVtDraw(const MacroCall& call)
{
    return answerOf(_VtDraw, call);
}

LONG serveVtDrawText(const MacroCall& call)
{
    return answerOf(_VtDrawText, call);
}

LONG serveVtDrawClear(const MacroCall& call)
{
    return answerZeroOf(_VtDrawClear, call);
}

LONG serveVtGetLine(const MacroCall& call)
{
    return answerOf(_VtGetLine, call);
}

LONG serveVtDrawClearDoc(const MacroCall& call)
{
    return answerZeroOf(_VtDrawClearDoc, call);
}

// Answers what the export answers, so that a macro learns of an unknown id
// (-1) or attribute (-2) as a direct caller does.
LONG serveVtDrawGet(const MacroCall& call)
{
    return answerOf(_VtDrawGet, call);
}

LONG serveVtDrawSet(const MacroCall& call)
{
    return answerZeroOf(_VtDrawSet, call);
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
