// The application request dispatcher.  It fetches the active image window
// once and hands the request to the family that owns its code; codes that
// no family owns return 0 and do nothing.
#include "requests/dispatch.h"
#include "vtproto/apprequest.h"

#include "app.h"
#include "model/exchange.h"
#include "ui/mainframe.h"
#include "ui/toolbar.h"
#include "vtproto/appmsg.h"
#include "progress.h"
#include "model/record.h"
#include "requests/handlers.h"
#include "requests/state.h"
#include "model/settings.h"
#include "ui/statusbar.h"
#include "toolevent.h"
#include "model/toolmod.h"
#include "vtproto/toolproto.h"

#include <algorithm>
#include <cstring>

LRESULT CopyRequestText(void* buffer, const std::string& text, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    char* out = static_cast<char*>(buffer);
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return 1;
}

LRESULT CopyRequestText(LPARAM buffer, const std::string& text, size_t size)
{
    return CopyRequestText(reinterpret_cast<void*>(buffer), text, size);
}

namespace {

// Requests 130 update the top-level menus 0-5.
constexpr int kCommandGroups = 6;

const char* textArgument(LPARAM lParam)
{
    return lParam ? reinterpret_cast<const char*>(lParam) : "";
}

} // namespace

// Tool protocol, tool event table, status texts, program folders and the
// process-wide values of the tools.
bool HandleProgramRequest(const RequestContext& ctx, WPARAM code, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (code) {
    case REQ_GET_PROFILE_PATH:
        CopyRequestText(lParam, GetProfilePath(), REQ_TEXT_BUFFER_SIZE);
        return true;
    case REQ_NOP:
        return true;
    case REQ_REGISTER_CLIENT: {
        if (!lParam) {
            result = -1;
            return true;
        }
        const auto* record = reinterpret_cast<const ClientRegistration*>(lParam);
        result = RegisterToolClient(ctx.active, record->type, record->procedure);
        return true;
    }
    case REQ_UNREGISTER_CLIENT:
        UnregisterToolClient(ctx.mainWindow, static_cast<int>(lParam));
        return true;
    case REQ_ACTIVE_WINDOW:
        result = reinterpret_cast<LRESULT>(ctx.active);
        return true;
    case REQ_STATUS_TEXT:
        SetStatusText(0, textArgument(lParam));
        return true;
    case REQ_STATUS_PANE3_TEXT:
        SetStatusText(3, textArgument(lParam));
        return true;
    case REQ_STATUS_PANE4_TEXT:
        SetStatusText(4, textArgument(lParam));
        return true;
    case REQ_SET_FG_PAINT:
    case REQ_SET_BG_PAINT: {
        if (!lParam)
            return true;
        auto& brush = code == REQ_SET_FG_PAINT ? programSettings().foreColor : programSettings().backColor;
        std::memcpy(brush.values.data(), reinterpret_cast<const int32_t*>(lParam), sizeof brush.values);
        // Tools that paint with the brushes follow the change.
        BroadcastToolEvent(ctx.active, 1, MSG_APP_REQUEST, code, lParam);
        return true;
    }
    case REQ_GET_FG_PAINT:
    case REQ_GET_BG_PAINT: {
        if (!lParam)
            return true;
        const auto& brush = code == REQ_GET_FG_PAINT ? programSettings().foreColor : programSettings().backColor;
        std::memcpy(reinterpret_cast<int32_t*>(lParam), brush.values.data(), sizeof brush.values);
        return true;
    }
    case REQ_GET_MODULE_FOLDER:
        CopyRequestText(lParam, GetProgramFolder(), REQ_TEXT_BUFFER_SIZE);
        return true;
    case REQ_NOTIFY_2012:
        result = BroadcastToolEvent(ctx.active, 1, TE_RELAY_A, REQ_NOTIFY_2012, lParam) ? 1 : 0;
        return true;
    case REQ_SET_FRONT_WINDOW: {
        HWND window = reinterpret_cast<HWND>(lParam);
        SetFrontToolWindow(window);
        if (window && !(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_TOPMOST))
            SetWindowPos(ctx.mainWindow, window, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        return true;
    }
    case REQ_AOI_TOOL:
        result = SelectAoiTool(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return true;
    case REQ_GET_CAPTION:
        CopyRequestText(lParam, GetAppName(), REQ_TEXT_BUFFER_SIZE);
        return true;
    case REQ_GET_PROGRESS_CALLBACK:
        result = reinterpret_cast<LRESULT>(GetProgressCallback() ? GetProgressCallback() : &AppProgressCallback);
        return true;
    case REQ_RELAY_EVENT_2013:
        result = BroadcastToolEvent(ctx.mainWindow, 1, TE_RELAY_B, REQ_RELAY_EVENT_2013, lParam) ? 1 : 0;
        return true;
    case REQ_SET_ACTIVE_SLOT: {
        const int slot = static_cast<int>(static_cast<uint16_t>(lParam));
        // Beyond the table: the tool selected on the tools toolbar takes the
        // first place back (its slot, -1 when it has none).
        SetActiveToolSlot(slot >= TOOL_EVENT_SLOTS ? CurrentAoiToolState() : slot);
        return true;
    }
    case REQ_RELAY_EVENT_2017:
        result = BroadcastToolEvent(ctx.mainWindow, 1, TE_RELAY_C, REQ_RELAY_EVENT_2017, lParam) ? 1 : 0;
        return true;
    case REQ_SPATIAL_CAL:
        // No calibration library is installed with this program.
        return true;
    case REQ_CLOSE_CAPTURE: {
        HWND capture = reinterpret_cast<HWND>(lParam);
        if (capture && IsWindow(capture))
            SendMessage(capture, MSG_APP_REQUEST, 96, 0);
        UnloadResidentTool();
        return true;
    }
    case REQ_INTERFACE_VERSION:
        result = lParam ? TOOL_INTERFACE_VERSION : 0;
        return true;
    case REQ_GET_REGISTRY_KEY:
        result = lParam ? CopyRequestText(lParam, GetRegistrySubKey(), REQ_REGISTRY_KEY_SIZE) : 0;
        return true;
    case REQ_REFRESH_TOOLBARS:
        if (HMENU bar = ctx.mainWindow ? GetMenu(ctx.mainWindow) : nullptr)
            for (int index = 0; index < kCommandGroups; ++index)
                if (HMENU popup = GetSubMenu(bar, index))
                    UpdateMenuPopup(popup, index);
        return true;
    case REQ_BROADCAST: {
        if (!lParam)
            return true;
        const auto* record = reinterpret_cast<const BroadcastRequest*>(lParam);
        result = BroadcastToolEvent(ctx.mainWindow, 1, static_cast<UINT>(static_cast<uint16_t>(record->event)),
                     record->wParam, record->lParam)
            ? 1
            : 0;
        return true;
    }
    case REQ_CALL_PROGRESS: {
        if (!lParam)
            return true;
        const auto* record = reinterpret_cast<const ProgressCallRequest*>(lParam);
        ProgressCallback callback = GetProgressCallback() ? GetProgressCallback() : &AppProgressCallback;
        result = callback(record->code, record->a, record->b, record->data);
        return true;
    }
    case REQ_LOAD_TOOL: {
        const char* name = lParam == -1 ? "kscapt32.dll" : reinterpret_cast<const char*>(lParam);
        result = name ? reinterpret_cast<LRESULT>(LoadToolModule(ctx.mainWindow, name)) : 0;
        return true;
    }
    case REQ_GET_SHARED_BLOCK:
        if (lParam)
            *reinterpret_cast<char**>(lParam) = SharedCommandBlock();
        return true;
    case REQ_GET_TOOL_FLAG:
        result = GetToolFlag();
        return true;
    case REQ_SET_TOOL_FLAG:
        SetToolFlag(lParam != 0);
        return true;
    case REQ_GET_FRAME_FLAG:
        result = GetFrameCreatedFlag();
        return true;
    case REQ_REFRESH_INFO:
        UpdateColourControls();
        return true;
    case REQ_NEXT_COUNTER:
        result = NextToolCounter();
        return true;
    case REQ_UPDATE_STATUS:
        UpdateStatusControls();
        BroadcastToolEvent(ctx.active, 1, TE_SEQUENCE_UPDATE, 0, lParam);
        return true;
    case REQ_SET_BUSY_CODE:
        SetBusyCode(static_cast<int>(lParam));
        return true;
    case REQ_GET_PORT_DRIVER:
        if (lParam)
            *reinterpret_cast<HANDLE*>(lParam) = GetPortDriverHandle();
        return true;
    case REQ_IMAGE_EXCHANGE:
        result = HandleImageExchangeRequest(ctx.mainWindow, code, lParam);
        return true;
    case REQ_VIEW_OP_BROADCAST:
        // The image windows keep no pending paste (placement is not part of
        // them), so only the frame tool of the active window is reset.
        if (ctx.active)
            SelectAoiFrameTool(ctx.active, -1);
        BroadcastToolEvent(ctx.mainWindow, 1, TE_IMAGE_CHANGED, static_cast<WPARAM>(lParam), 0);
        return true;
    default:
        return false;
    }
}

namespace {

// Requests whose argument is an address in the caller's process (a buffer,
// a record, a text or a procedure), with the answer each gives when it
// cannot be served.  Another process's address means nothing here: read, it
// crashes the program; written, it lets any program of the user place our
// data where it likes.  Such requests are served only from inside the
// process; a null argument is served as it is from inside.
struct AddressRequest {
    WPARAM code;
    LRESULT failure;
};
constexpr AddressRequest kAddressRequests[] = {
    {REQ_GET_PROFILE_PATH, 0},
    {REQ_SAVE_UNDO, 0},
    {REQ_REGISTER_CLIENT, -1},
    {REQ_SET_CLASS_LONG, 0},
    {REQ_ACTIVE_IMAGE_RECT, 0},
    {REQ_SAVE_UNDO_EX, 0},
    {REQ_LIST_IMAGES, 0},
    {REQ_WINDOW_TO_IMAGE_RECT, 0},
    {REQ_IMAGE_TO_WINDOW_RECT, 0},
    {REQ_STATUS_TEXT, 0},
    {REQ_STATUS_PANE3_TEXT, 0},
    {REQ_STATUS_PANE4_TEXT, 0},
    {REQ_WINDOW_OFFSETS, -1},
    {REQ_SET_FG_PAINT, 0},
    {REQ_SET_BG_PAINT, 0},
    {REQ_GET_FG_PAINT, 0},
    {REQ_GET_BG_PAINT, 0},
    {REQ_LOAD_FILE, -1},
    {REQ_LOAD_FILE_QUIET, -1},
    {REQ_OPEN_WINDOW_EX, 0},
    {REQ_VISIBLE_RECT, 0},
    {REQ_GET_MODULE_FOLDER, 0},
    {REQ_WINDOW_RECT, 0},
    {REQ_POINTS_TO_WINDOW, 0},
    {REQ_POINTS_TO_IMAGE, 0},
    {REQ_DOC_ID_BY_TITLE, 65535},
    {REQ_FIND_MENU_COMMAND, -1},
    {REQ_SET_AOI, 0},
    {REQ_SET_AOI_QUIET, 0},
    {REQ_SET_PRINT_SETTINGS, 0},
    {REQ_GET_PRINT_SETTINGS, 0},
    {REQ_SET_AOI_SHAPE, 0},
    {REQ_GET_AOI_SHAPE, 0},
    {REQ_OPEN_SCRIPT, 0},
    {REQ_GET_CAPTION, 0},
    {REQ_MACRO_FILE, 0},
    {REQ_MACRO_NAME, 0},
    {REQ_IMAGE_ATTR, ATTR_BAD_RECORD},
    {REQ_SPATIAL_CAL, 0},
    {REQ_OPEN_WINDOW_NAMED, 0},
    {REQ_RECORD_TARGET, 0},
    {REQ_GET_REGISTRY_KEY, 0},
    {REQ_BROADCAST, 0},
    {REQ_BEGIN_PASTE, 0},
    {REQ_CALL_PROGRESS, 0},
    {REQ_LOAD_TOOL, 0}, // -1 names the capture library and is served
    {REQ_GET_SHARED_BLOCK, 0},
    {REQ_GET_VERSION, 0},
    {REQ_GET_PROGRAM_PATH, 0},
    {REQ_GET_DATA_PATH, 0},
    {REQ_GET_UNTITLED_PREFIX, 0},
    {REQ_PASTE_PARAMS, 0},
    {REQ_READ_SETTING, 0},
    {REQ_WRITE_SETTING, 0},
    {REQ_FORMAT_TITLE, 0},
    {REQ_MACRO_PROMPT, 0},
    {REQ_FRAME_CHANGED, 0},
    {REQ_LOAD_SEQUENCE, -1},
    {REQ_SAVE_SEQUENCE, 0},
    {REQ_ADD_RECENT_FILE, 0},
    {REQ_LIST_IMAGES_EX, 0},
    {REQ_GET_PORT_DRIVER, 0},
    {REQ_ZOOM_MENU, 0},
    {REQ_ASSOCIATE_FILE, 0},
    {REQ_IMAGE_EXCHANGE, EXCHANGE_ERR_INVALID},
    {REQ_NEXT_UNTITLED_NAME, 0},
    {REQ_WINDOW_TEXT, 0},
    {REQ_SAVE_UNDO_KIND, 0},
    {REQ_SAVE_UNDO_DATA, 0},
    {REQ_MENU_ITEM_FIELD, 0},
};

const AddressRequest* addressRequest(WPARAM code, LPARAM lParam)
{
    if (lParam == 0 || (code == REQ_LOAD_TOOL && lParam == -1))
        return nullptr;
    for (const AddressRequest& request : kAddressRequests)
        if (request.code == code)
            return &request;
    return nullptr;
}

} // namespace

LRESULT DispatchAppRequest(HWND mainWindow, WPARAM code, LPARAM lParam)
{
    if (vtsysMessageSenderProcess() != 0)
        if (const AddressRequest* refused = addressRequest(code, lParam))
            return refused->failure;
    const RequestContext ctx {mainWindow, GetActiveImageWindow()};
    LRESULT result = 0;
    if (HandleProgramRequest(ctx, code, lParam, result) || HandleMacroRequest(ctx, code, lParam, result)
        || HandleSettingRequest(ctx, code, lParam, result) || HandleFileRequest(ctx, code, lParam, result)
        || HandleTitleMenuRequest(ctx, code, lParam, result) || HandleImageWindowRequest(ctx, code, lParam, result))
        return result;
    return 0;
}
