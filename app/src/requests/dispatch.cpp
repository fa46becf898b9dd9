// The application request dispatcher.  Every family lists its codes with
// their handlers in one table; the dispatcher looks the code up in the
// tables, fetches the active image window once and calls the handler.
// Codes that no family owns return 0 and do nothing.  Menu commands go
// the same way through their own families, by id or range of ids.
#include "requests/dispatch.h"
#include "requests/handlers.h"
#include "requests/menucommand.h"
#include "requests/uiport.h"

#include "model/programinfo.h"
#include "model/toolevent.h"
#include "model/toolmod.h"
#include "vtproto/exchange.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// The families in the order they are searched: a code listed by two
// families belongs to the first.
std::vector<RequestEntry> buildIndex(const std::vector<std::span<const RequestEntry>>& families)
{
    std::vector<RequestEntry> index;
    for (const std::span<const RequestEntry> family : families)
        for (const RequestEntry& entry : family)
            if (std::none_of(index.begin(), index.end(), [&](const RequestEntry& e) { return e.code == entry.code; }))
                index.push_back(entry);
    std::sort(index.begin(), index.end(), [](const RequestEntry& a, const RequestEntry& b) { return a.code < b.code; });
    return index;
}

RequestHandler findHandler(const std::vector<RequestEntry>& index, WPARAM code)
{
    const auto it = std::lower_bound(
        index.begin(), index.end(), code, [](const RequestEntry& e, WPARAM c) { return e.code < c; });
    return it != index.end() && it->code == code ? it->handler : nullptr;
}

} // namespace

std::vector<std::span<const RequestEntry>> RequestFamilies()
{
    return {ProgramRequests, MacroRequests, SettingRequests, FileRequests, TitleMenuRequests, AoiRequests,
        ImageWindowRequests, PasteRequests};
}

RequestHandler FindRequestHandler(WPARAM code)
{
    // Built on first use from constant tables, never changed afterwards.
    static const std::vector<RequestEntry> index = buildIndex(RequestFamilies());
    return findHandler(index, code);
}

std::vector<std::span<const RequestEntry>> MacroCommandFamilies()
{
    return {
        WorkspaceCommands, AoiCommands, PaintCommands, ToolbarCommands, WindowCommands, ProgramCommands, PasteCommands};
}

RequestHandler FindMacroCommandHandler(WPARAM command)
{
    static const std::vector<RequestEntry> index = buildIndex(MacroCommandFamilies());
    return findHandler(index, command);
}

namespace {

// The menu families as one index sorted by first id; a range that meets one
// already taken (by an earlier family) is left out.
std::vector<MenuCommandEntry> buildMenuIndex(const MenuCommandFamilies& families)
{
    std::vector<MenuCommandEntry> index;
    for (const std::span<const MenuCommandEntry> family : families)
        for (const MenuCommandEntry& entry : family)
            if (std::none_of(index.begin(), index.end(),
                    [&](const MenuCommandEntry& e) { return entry.first <= e.last && e.first <= entry.last; }))
                index.push_back(entry);
    std::sort(index.begin(), index.end(),
        [](const MenuCommandEntry& a, const MenuCommandEntry& b) { return a.first < b.first; });
    return index;
}

} // namespace

MenuCommandFamilies AllMenuCommandFamilies()
{
    MenuCommandFamilies families {ProgramMenuCommands};
    for (const std::span<const MenuCommandEntry> family : uiPort().menuCommandFamilies())
        families.push_back(family);
    return families;
}

MenuCommandHandler FindMenuCommandHandler(UINT id)
{
    // Built again when the user interface installs other families.
    static std::vector<MenuCommandEntry> index;
    static MenuCommandFamilies (*builtFor)() = nullptr;
    if (builtFor != uiPort().menuCommandFamilies || index.empty()) {
        index = buildMenuIndex(AllMenuCommandFamilies());
        builtFor = uiPort().menuCommandFamilies;
    }
    const auto it = std::upper_bound(
        index.begin(), index.end(), id, [](UINT i, const MenuCommandEntry& e) { return i < e.first; });
    if (it == index.begin())
        return nullptr;
    const MenuCommandEntry& entry = *(it - 1);
    return id <= entry.last ? entry.handler : nullptr;
}

int DispatchMenuCommand(HWND mainWindow, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    const UINT id = LOWORD(wParam);
    // Tools see every command first; without an image window they hear it
    // from the main window.
    HWND from = GetActiveImageWindow() ? GetActiveImageWindow() : mainWindow;
    BroadcastToolEvent(from, 1, WM_COMMAND, wParam, 0);
    if (const MenuCommandHandler handler = FindMenuCommandHandler(id)) {
        const MenuCommandContext ctx {mainWindow, GetActiveImageWindow(), wParam};
        if (handler(ctx, id, lParam, result))
            return 1;
    }
    return ExecuteMenuItem(mainWindow, id, lParam) ? 1 : 0;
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

// Requests whose answer is an address of ours (the progress callback, a
// window's view geometry record): meaningless to another process and a map
// of our code and data for it.  It gets the failure value instead.
constexpr AddressRequest kAddressAnswers[] = {
    {REQ_GET_PROGRESS_CALLBACK, 0},
    {REQ_VIEW_GEOMETRY, 0},
};

const AddressRequest* addressAnswer(WPARAM code)
{
    for (const AddressRequest& request : kAddressAnswers)
        if (request.code == code)
            return &request;
    return nullptr;
}

} // namespace

LRESULT DispatchAppRequest(HWND mainWindow, WPARAM code, LPARAM lParam)
{
    if (vtsysMessageSenderProcess() != 0) {
        if (const AddressRequest* refused = addressRequest(code, lParam))
            return refused->failure;
        if (const AddressRequest* refused = addressAnswer(code))
            return refused->failure;
    }
    const RequestHandler handler = FindRequestHandler(code);
    if (!handler)
        return 0;
    const RequestContext ctx {mainWindow, GetActiveImageWindow()};
    return handler(ctx, code, lParam);
}
