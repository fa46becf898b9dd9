// Requests on the program's settings, folders, preferences and registry
// values under the program's key.
#include "model/imagewin.h"
#include "model/programinfo.h"
#include "vtproto/appmsg.h"
#include "model/menu.h"
#include "vtproto/apprequest.h"
#include "requests/handlers.h"
#include "requests/uiport.h"
#include "requests/state.h"
#include "model/settings.h"

#include "vtutil/settings.h"

#include <cstdio>
#include <cstring>

namespace {

// Bits of the tiling preferences.
constexpr int kTileResetZoom = 1;
constexpr int kTileReorder = 2;
constexpr int kTileSameSize = 4;
constexpr int kTileCompact = 8;
constexpr int kDarkModeCommand = 668;

LRESULT tileOptions()
{
    const ProgramSettings& s = programSettings();
    int bits = 0;
    if (s.prfTileResetZoom)
        bits |= kTileResetZoom;
    if (s.prfTileReorder)
        bits |= kTileReorder;
    if (s.prfTileSameSize) {
        bits |= kTileSameSize;
        if (s.prfTileCompact)
            bits |= kTileCompact;
    }
    return bits;
}

LRESULT setTileOptions(LPARAM bits)
{
    if ((bits & kTileCompact) && !(bits & kTileSameSize))
        return -7;
    ProgramSettings& s = programSettings();
    s.prfTileResetZoom = (bits & kTileResetZoom) != 0;
    s.prfTileReorder = (bits & kTileReorder) != 0;
    s.prfTileSameSize = (bits & kTileSameSize) != 0;
    s.prfTileCompact = (bits & kTileCompact) != 0;
    return 0;
}

// Reads or writes one registry value below the program's key.
LRESULT settingValue(HWND mainWindow, LPARAM lParam, bool write)
{
    if (!lParam)
        return 0;
    auto& request = *reinterpret_cast<SettingRequest*>(lParam);
    HKEY root = OpenRootKey(mainWindow, 1, KEY_ALL_ACCESS);
    if (!root)
        return 0;
    const char* section = request.section ? request.section : PREFERENCES_SECTION;
    const char* name = request.valueName ? request.valueName : "";
    if (write) {
        if (request.isText)
            SetRegistryString(section, name, request.text ? request.text : "", root);
        else
            SetRegistryInt(section, name, request.value, root);
    } else if (request.isText) {
        if (request.text)
            GetRegistryString(section, name, request.defaultText ? request.defaultText : "", request.text,
                REQ_TEXT_BUFFER_SIZE, root);
    } else {
        request.value = GetRegistryInt(section, name, request.defaultValue, root);
    }
    CloseRootKey(root);
    return 1;
}

} // namespace

namespace {

LRESULT handleGetTileOptions(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return tileOptions();
}

LRESULT handleSetTileOptions(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    return setTileOptions(lParam);
}

// The paste options as five 32-bit values: operation (0 read, 1 write),
// blend preview, blend apply, source percent, apply type.  They are the
// options the next paste uses (the overlay options are their own).
LRESULT handlePasteParams(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if (lParam <= 0)
        return 0;
    auto* record = reinterpret_cast<int32_t*>(lParam);
    PasteOptions& options = programSettings().pasteOptions;
    int32_t* fields[] = {&options.blendPreview, &options.blendApply, &options.sourcePercent, &options.applyType};
    for (int i = 0; i < 4; ++i) {
        if (record[0] != 0)
            *fields[i] = record[i + 1];
        else
            record[i + 1] = *fields[i];
    }
    return 0;
}

LRESULT handleGetVersion(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    CopyRequestText(lParam, APP_VERSION_TEXT, sizeof APP_VERSION_TEXT);
    return 0;
}

LRESULT handleGetProgramPath(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    CopyRequestText(lParam, GetProgramFolder(), REQ_TEXT_BUFFER_SIZE);
    return 0;
}

LRESULT handleGetDataPath(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    CopyRequestText(lParam, GetUserDataFolder(), REQ_TEXT_BUFFER_SIZE);
    return 0;
}

LRESULT handleGetMenuOptions(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return static_cast<LRESULT>(menuItemTable().hintsValue);
}

LRESULT handleGetUntitledPrefix(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    CopyRequestText(lParam, programSettings().prfWsPrefix, REQ_TEXT_BUFFER_SIZE);
    return 0;
}

LRESULT handleReadSetting(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    return settingValue(ctx.mainWindow, lParam, false);
}

LRESULT handleWriteSetting(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    return settingValue(ctx.mainWindow, lParam, true);
}

LRESULT handleImageDbPresent(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return imageDatabaseRegistryResult();
}

LRESULT handleGetSyncView(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return GetSyncView() ? 1 : 0;
}

LRESULT handleSetSyncView(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if ((lParam != 0) != GetSyncView())
        SetSyncView(lParam != 0);
    return 0;
}

LRESULT handleGetDarkMode(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return programSettings().prfDarkMode;
}

LRESULT handleSetDarkMode(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    const bool wanted = lParam != 0;
    if (wanted == (programSettings().prfDarkMode != 0))
        return 0;
    // The frame's dark-mode command switches the display; where it does
    // not answer, the preference still follows the request.
    if (ctx.mainWindow)
        SendMessage(ctx.mainWindow, WM_COMMAND, kDarkModeCommand, 0);
    if (wanted != (programSettings().prfDarkMode != 0))
        programSettings().prfDarkMode = wanted ? 1 : 0;
    return 0;
}

LRESULT handleUndoEnabled(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    return (lParam ? programSettings().prfFrameUndoBuffers : programSettings().prfUndoBuffers) ? 1 : 0;
}

LRESULT handleSetNoRecent(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    SetNoRecentFiles(lParam != 0);
    return 0;
}

LRESULT handleNextUntitledName(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // The name the next untitled image window gets: the prefix and the
    // document id counter of the image windows.
    uint16_t number = 0;
    const char* composed = uiPort().nextUntitledName(nullptr, &number);
    if (lParam) {
        char* buffer = reinterpret_cast<char*>(lParam);
        CopyRequestText(buffer, programSettings().prfWsPrefix, REQ_TEXT_BUFFER_SIZE);
        std::memcpy(buffer + REQ_TEXT_BUFFER_SIZE, &number, sizeof number);
    }
    return reinterpret_cast<LRESULT>(composed);
}

const RequestEntry kSettingRequests[] = {
    {REQ_GET_TILE_OPTIONS, &handleGetTileOptions},
    {REQ_SET_TILE_OPTIONS, &handleSetTileOptions},
    {REQ_GET_VERSION, &handleGetVersion},
    {REQ_GET_PROGRAM_PATH, &handleGetProgramPath},
    {REQ_GET_DATA_PATH, &handleGetDataPath},
    {REQ_GET_MENU_OPTIONS, &handleGetMenuOptions},
    {REQ_GET_UNTITLED_PREFIX, &handleGetUntitledPrefix},
    {REQ_READ_SETTING, &handleReadSetting},
    {REQ_WRITE_SETTING, &handleWriteSetting},
    {REQ_IMAGE_DB_PRESENT, &handleImageDbPresent},
    {REQ_GET_SYNC_VIEW, &handleGetSyncView},
    {REQ_SET_SYNC_VIEW, &handleSetSyncView},
    {REQ_GET_DARK_MODE, &handleGetDarkMode},
    {REQ_SET_DARK_MODE, &handleSetDarkMode},
    {REQ_UNDO_ENABLED, &handleUndoEnabled},
    {REQ_SET_NO_RECENT, &handleSetNoRecent},
    {REQ_NEXT_UNTITLED_NAME, &handleNextUntitledName},
    {REQ_PASTE_PARAMS, &handlePasteParams},
};

} // namespace

constinit const std::span<const RequestEntry> SettingRequests = kSettingRequests;
