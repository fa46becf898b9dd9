// Requests of the program: tool protocol, tool event table, status texts,
// program folders and the process-wide values of the tools.
#include "requests/handlers.h"
#include "requests/uiport.h"
#include "vtproto/apprequest.h"

#include "model/programinfo.h"
#include "model/exchange.h"
#include "vtproto/appmsg.h"
#include "model/port.h"
#include "model/record.h"
#include "requests/state.h"
#include "model/settings.h"
#include "model/toolevent.h"
#include "model/toolmod.h"
#include "opxcal.h"
#include "vtproto/toolproto.h"

#include <algorithm>
#include <cstring>

namespace {

// Requests 130 update the top-level menus 0-5.
constexpr int kCommandGroups = 6;

// A request with lParam 0 yields an empty string, so the three status text handlers hand the port
// a real string even then. Otherwise the caller's own buffer is passed on without a copy.
const char* textArgument(LPARAM lParam)
{
    return lParam ? reinterpret_cast<const char*>(lParam) : "";
}

LRESULT handleGetProfilePath(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // The request carries a bare pointer and no length, so the size is a convention: the caller's
    // buffer is taken to hold REQ_TEXT_BUFFER_SIZE bytes. The other folder and caption handlers
    // rely on the same rule.
    CopyRequestText(lParam, GetProfilePath(), REQ_TEXT_BUFFER_SIZE);
    return 0;
}

LRESULT handleNop(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return 0;
}

LRESULT handleRegisterClient(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    // A missing record answers -1, unlike handleSetPaint or handleBroadcast, which answer 0
    // without their argument.
    if (!lParam)
        return -1;
    const auto* record = reinterpret_cast<const ClientRegistration*>(lParam);
    // The client is registered with the active image window, while handleUnregisterClient passes
    // the main window. The record is read only during this call.
    return RegisterToolClient(ctx.active, record->type, record->procedure);
}

LRESULT handleUnregisterClient(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    // Here lParam is a plain number, not a pointer to a record as in the registration.
    UnregisterToolClient(ctx.mainWindow, static_cast<int>(lParam));
    return 0;
}

LRESULT handleActiveWindow(const RequestContext& ctx, WPARAM /*code*/, LPARAM /*lParam*/)
{
    // With no active image window the handle is null and the caller reads 0.
    return reinterpret_cast<LRESULT>(ctx.active);
}

LRESULT handleStatusText(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    uiPort().setStatusText(0, textArgument(lParam));
    return 0;
}

LRESULT handleStatusPane3Text(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    uiPort().setStatusText(3, textArgument(lParam));
    return 0;
}

LRESULT handleStatusPane4Text(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    uiPort().setStatusText(4, textArgument(lParam));
    return 0;
}

// Serves both paint setters, and the request code alone picks the brush. A code other than
// REQ_SET_FG_PAINT means the background, so a further table entry for this function would change
// the back colour.
LRESULT handleSetPaint(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    if (!lParam)
        return 0;
    auto& brush = code == REQ_SET_FG_PAINT ? programSettings().foreColor : programSettings().backColor;
    // The length comes from the brush, so the caller's array must hold at least as many 32-bit
    // values. The copy comes before the broadcast: a tool that asks for the paint while it hears
    // the event already gets the new values.
    std::memcpy(brush.values.data(), reinterpret_cast<const int32_t*>(lParam), sizeof brush.values);
    // Tools that paint with the brushes follow the change.
    BroadcastToolEvent(ctx.active, 1, MSG_APP_REQUEST, code, lParam);
    return 0;
}

LRESULT handleGetPaint(const RequestContext& /*ctx*/, WPARAM code, LPARAM lParam)
{
    if (!lParam)
        return 0;
    const auto& brush = code == REQ_GET_FG_PAINT ? programSettings().foreColor : programSettings().backColor;
    // The mirror of handleSetPaint: the whole brush is written, so the caller's array must have
    // room for all its values.
    std::memcpy(reinterpret_cast<int32_t*>(lParam), brush.values.data(), sizeof brush.values);
    return 0;
}

LRESULT handleGetModuleFolder(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // The same folder that handleGetProgramPath in settings.cpp answers under its own id; a change
    // to one should keep the other in step.
    CopyRequestText(lParam, GetProgramFolder(), REQ_TEXT_BUFFER_SIZE);
    return 0;
}

LRESULT handleNotify2012(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    // Tools receive TE_RELAY_A as the event, with the request's own code as wParam and the
    // caller's lParam untouched. The broadcast starts from the active window, whereas the two
    // relays further down start from the main window.
    return BroadcastToolEvent(ctx.active, 1, TE_RELAY_A, REQ_NOTIFY_2012, lParam) ? 1 : 0;
}

LRESULT handleSetFrontWindow(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    HWND window = reinterpret_cast<HWND>(lParam);
    SetFrontToolWindow(window);
    // The main window is placed directly behind the tool window, keeping its size, position and
    // activation. A topmost window stays above an ordinary frame anyway, so no reordering is
    // needed for it. A null window is still recorded above but moves nothing.
    if (window && !(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_TOPMOST))
        SetWindowPos(ctx.mainWindow, window, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    return 0;
}

LRESULT handleAoiTool(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // Both halves are sign-extended, so negative arguments survive the packing: lParam 0x0003FFFF
    // gives -1 and 3.
    return uiPort().selectAoiTool(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
}

LRESULT handleGetCaption(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    CopyRequestText(lParam, GetAppName(), REQ_TEXT_BUFFER_SIZE);
    return 0;
}

LRESULT handleGetProgressCallback(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return reinterpret_cast<LRESULT>(ToolProgressCallback());
}

LRESULT handleRelayEvent2013(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    return BroadcastToolEvent(ctx.mainWindow, 1, TE_RELAY_B, REQ_RELAY_EVENT_2013, lParam) ? 1 : 0;
}

LRESULT handleSetActiveSlot(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // Only the low 16 bits count, without a sign: lParam -1 becomes 65535, so a caller cannot pass
    // a negative slot. A -1 reaches SetActiveToolSlot only from the toolbar's state.
    const int slot = static_cast<int>(static_cast<uint16_t>(lParam));
    // Beyond the table: the tool selected on the tools toolbar takes the
    // first place back (its slot, -1 when it has none).
    SetActiveToolSlot(slot >= TOOL_EVENT_SLOTS ? uiPort().currentAoiToolState() : slot);
    return 0;
}

LRESULT handleRelayEvent2017(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    return BroadcastToolEvent(ctx.mainWindow, 1, TE_RELAY_C, REQ_RELAY_EVENT_2017, lParam) ? 1 : 0;
}

// A reader or tool offers a spatial calibration it made: the calibration
// tool answers an equal one it already keeps, or the one offered.  Without
// the tool loaded there is none to answer, and the offered one stays.
LRESULT handleSpatialCal(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    using ScanProc = OPXCAL(WINAPI*)(OPXCAL);
    // GetModuleHandle finds the module only if it is already loaded, and it neither loads it nor
    // adds a reference. The handle is therefore used at once and not kept.
    HMODULE module = GetModuleHandle("VTCAL32");
    if (!module || !lParam)
        return lParam;
    // Where the module has no such export, the offered calibration goes back unchanged, just as
    // without the module.
    auto scan = reinterpret_cast<ScanProc>(GetProcAddress(module, "ScanSCal"));
    return scan ? reinterpret_cast<LRESULT>(scan(reinterpret_cast<OPXCAL>(lParam))) : lParam;
}

LRESULT handleCloseCapture(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    HWND capture = reinterpret_cast<HWND>(lParam);
    // The handle comes from the caller and its window may be gone by now, hence IsWindow.
    // SendMessage returns only after the window has handled the request, so that work is over
    // before the tool is unloaded.
    if (capture && IsWindow(capture))
        SendMessage(capture, MSG_APP_REQUEST, 96, 0);
    // Runs even when no capture window was given or it no longer exists.
    UnloadResidentTool();
    return 0;
}

LRESULT handleInterfaceVersion(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // The argument is only tested, not read through: any nonzero value gets the version, and 0
    // gets 0.
    return lParam ? TOOL_INTERFACE_VERSION : 0;
}

LRESULT handleGetRegistryKey(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // Unlike the folder handlers, this one returns what the copy reports, and it has a size limit
    // of its own.
    return lParam ? CopyRequestText(lParam, GetRegistrySubKey(), REQ_REGISTRY_KEY_SIZE) : 0;
}

LRESULT handleRefreshToolbars(const RequestContext& ctx, WPARAM /*code*/, LPARAM /*lParam*/)
{
    // The loop asks for the popups at positions 0 to 5. GetSubMenu gives null for a position that
    // is absent or opens no submenu, and that one is skipped. The position is also the group
    // number the port receives.
    if (HMENU bar = ctx.mainWindow ? GetMenu(ctx.mainWindow) : nullptr)
        for (int index = 0; index < kCommandGroups; ++index)
            if (HMENU popup = GetSubMenu(bar, index))
                uiPort().updateMenuPopup(popup, index);
    return 0;
}

LRESULT handleBroadcast(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    if (!lParam)
        return 0;
    const auto* record = reinterpret_cast<const BroadcastRequest*>(lParam);
    // The event keeps its low 16 bits with no sign extension, so -1 would go out as 0xFFFF and not
    // as 0xFFFFFFFF.
    const UINT event = static_cast<UINT>(static_cast<uint16_t>(record->event));
    const LRESULT answer = BroadcastToolEvent(ctx.mainWindow, 1, event, record->wParam, record->lParam) ? 1 : 0;
    // A tool changed what the active image shows (a calibration attached,
    // the system calibration set): the status bar names it now, not at the
    // window's next activation.
    const HWND active = GetActiveImageWindow();
    // The active window is asked for after the broadcast instead of taken from ctx, since a tool
    // may have switched windows meanwhile. An lParam of 0 in the record matches whichever image is
    // active; otherwise it must be that window's handle, and news about a background image leaves
    // the status bar alone.
    if (event == TE_ACTIVE_INFO_CHANGED && active
        && (record->lParam == 0 || reinterpret_cast<HWND>(record->lParam) == active))
        uiPort().showCalibrationStatus(active);
    return answer;
}

LRESULT handleCallProgress(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if (!lParam)
        return 0;
    const auto* record = reinterpret_cast<const ProgressCallRequest*>(lParam);
    ProgressCallback callback = ToolProgressCallback();
    // Calls the same callback that handleGetProgressCallback hands out, so a tool can report
    // progress by request without keeping the pointer. The callback's answer becomes the request's
    // answer.
    return callback(record->code, record->a, record->b, record->data);
}

LRESULT handleLoadTool(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    // The value -1 must be tested before the cast, because it stands for a fixed module name and
    // is no address. A null name loads nothing and answers 0.
    const char* name = lParam == -1 ? "kscapt32.dll" : reinterpret_cast<const char*>(lParam);
    return name ? reinterpret_cast<LRESULT>(LoadToolModule(ctx.mainWindow, name)) : 0;
}

LRESULT handleGetSharedBlock(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // The caller passes the address of a pointer and receives the block's own address, not a copy,
    // so writes through it change the shared block. The answer is 0 either way.
    if (lParam)
        *reinterpret_cast<char**>(lParam) = SharedCommandBlock();
    return 0;
}

LRESULT handleGetToolFlag(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return GetToolFlag();
}

LRESULT handleSetToolFlag(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    SetToolFlag(lParam != 0);
    return 0;
}

LRESULT handleGetFrameFlag(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return GetFrameCreatedFlag();
}

LRESULT handleRefreshInfo(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    uiPort().updateColourControls();
    return 0;
}

LRESULT handleNextCounter(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return NextToolCounter();
}

LRESULT handleUpdateStatus(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    // The controls are refreshed before the tools hear the event. The caller's lParam is forwarded
    // as it came.
    uiPort().updateStatusControls();
    BroadcastToolEvent(ctx.active, 1, TE_SEQUENCE_UPDATE, 0, lParam);
    return 0;
}

LRESULT handleSetBusyCode(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    SetBusyCode(static_cast<int>(lParam));
    return 0;
}

LRESULT handleGetPortDriver(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // The handle is delivered through the caller's variable; the returned 0 says nothing about
    // whether there is one.
    if (lParam)
        *reinterpret_cast<HANDLE*>(lParam) = GetPortDriverHandle();
    return 0;
}

LRESULT handleImageExchange(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    return HandleImageExchangeRequest(ctx.mainWindow, code, lParam);
}

LRESULT handleViewOpBroadcast(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    // A pending paste ends without merging before the frame tool of the
    // active window is reset.
    uiPort().cancelPaste();
    // Without an active window only this reset is left out; the paste is still cancelled and the
    // tools are still told.
    if (ctx.active)
        uiPort().selectAoiFrameTool(ctx.active, -1);
    // Sent last, so the tools hear of the change after the paste and the frame tool are settled.
    // The request's lParam travels as the event's wParam, and the event's lParam is 0.
    BroadcastToolEvent(ctx.mainWindow, 1, TE_IMAGE_CHANGED, static_cast<WPARAM>(lParam), 0);
    return 0;
}

// Pairs each request id with its handler. The two paint functions appear twice because each tells
// foreground from background by the code it receives.
const RequestEntry kProgramRequests[] = {
    {REQ_GET_PROFILE_PATH, &handleGetProfilePath},
    {REQ_NOP, &handleNop},
    {REQ_REGISTER_CLIENT, &handleRegisterClient},
    {REQ_UNREGISTER_CLIENT, &handleUnregisterClient},
    {REQ_ACTIVE_WINDOW, &handleActiveWindow},
    {REQ_STATUS_TEXT, &handleStatusText},
    {REQ_STATUS_PANE3_TEXT, &handleStatusPane3Text},
    {REQ_STATUS_PANE4_TEXT, &handleStatusPane4Text},
    {REQ_SET_FG_PAINT, &handleSetPaint},
    {REQ_SET_BG_PAINT, &handleSetPaint},
    {REQ_GET_FG_PAINT, &handleGetPaint},
    {REQ_GET_BG_PAINT, &handleGetPaint},
    {REQ_GET_MODULE_FOLDER, &handleGetModuleFolder},
    {REQ_NOTIFY_2012, &handleNotify2012},
    {REQ_SET_FRONT_WINDOW, &handleSetFrontWindow},
    {REQ_AOI_TOOL, &handleAoiTool},
    {REQ_GET_CAPTION, &handleGetCaption},
    {REQ_GET_PROGRESS_CALLBACK, &handleGetProgressCallback},
    {REQ_RELAY_EVENT_2013, &handleRelayEvent2013},
    {REQ_SET_ACTIVE_SLOT, &handleSetActiveSlot},
    {REQ_RELAY_EVENT_2017, &handleRelayEvent2017},
    {REQ_SPATIAL_CAL, &handleSpatialCal},
    {REQ_CLOSE_CAPTURE, &handleCloseCapture},
    {REQ_INTERFACE_VERSION, &handleInterfaceVersion},
    {REQ_GET_REGISTRY_KEY, &handleGetRegistryKey},
    {REQ_REFRESH_TOOLBARS, &handleRefreshToolbars},
    {REQ_BROADCAST, &handleBroadcast},
    {REQ_CALL_PROGRESS, &handleCallProgress},
    {REQ_LOAD_TOOL, &handleLoadTool},
    {REQ_GET_SHARED_BLOCK, &handleGetSharedBlock},
    {REQ_GET_TOOL_FLAG, &handleGetToolFlag},
    {REQ_SET_TOOL_FLAG, &handleSetToolFlag},
    {REQ_GET_FRAME_FLAG, &handleGetFrameFlag},
    {REQ_REFRESH_INFO, &handleRefreshInfo},
    {REQ_NEXT_COUNTER, &handleNextCounter},
    {REQ_UPDATE_STATUS, &handleUpdateStatus},
    {REQ_SET_BUSY_CODE, &handleSetBusyCode},
    {REQ_GET_PORT_DRIVER, &handleGetPortDriver},
    {REQ_IMAGE_EXCHANGE, &handleImageExchange},
    {REQ_VIEW_OP_BROADCAST, &handleViewOpBroadcast},
};

} // namespace

// constinit makes the compiler insist on constant initialization, so code that runs during another
// file's static initialization already finds the table filled. The span only points at the array
// above, which lives as long as the program.
constinit const std::span<const RequestEntry> ProgramRequests = kProgramRequests;
