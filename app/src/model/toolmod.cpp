// Tool libraries: loading by module name, the module cache, running menu
// items and the resident acquisition tool.
//
// Module names come from menu files and from requests of other libraries,
// so the loader accepts only plain file names: a name with a folder part
// could make the program load a library from anywhere.  The system's module
// loader then finds the name in the tool folder (the program folder).
#include "model/toolmod.h"
#include "model/state.h"

#include "model/programinfo.h"
#include "vtproto/appmsg.h"
#include "model/menu.h"
#include "model/menu_help.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "model/imagewin.h"
#include "model/clipboard_image.h"
#include "model/port.h"

#include "corimg.h"
#include "opxaoi.h"

#include <array>
#include <cstring>
#include <string>
#include <strings.h>

const ToolModuleRow ToolModuleTable[] = {
    {"VTAOI32.DLL", 0},
    {"VTFILE32.DLL", 1},
    {"VTBEDT32.DLL", 2},
    {"VTBLOB32.DLL", 3},
    {"VTCAL32.DLL", 5},
    {"KSCAPT32.DLL", 6},
    {"VTCOLR32.DLL", 7},
    {"VTPICK32.DLL", 8},
    {"VTSEG32.DLL", 9},
    {"VTLUT32.DLL", 10},
    {"VTCONV32.DLL", 11},
    {"VTFFT32.DLL", 12},
    {"VTFLT32.DLL", 14},
    {"VTFLT32.DLL", 13},
    {"VTGALI32.DLL", 15},
    {"VTHIST32.DLL", 16},
    {"VTLUT32.DLL", 17},
    {"VTMEAS32.DLL", 18},
    {"VTFLT32.DLL", 19},
    {"VTPRT32.DLL", 22},
    {"VTPROF32.DLL", 20},
    {"VTLUT32.DLL", 23},
    {"VTREG32.DLL", 21},
    {"VTSCAN32.DLL", 24},
    {"VTFILE32.DLL", 26},
    {"VTSTAG32.DLL", 25},
    {"VTCONV32.DLL", 27},
    {"VTCONV32.DLL", 28},
    {"VTANOT32.DLL", 33},
    {"VTOVRL32.DLL", 31},
    {"VTMTAG32.DLL", 32},
    {"VTSORT32.DLL", 4},
    {"VTFLT32.DLL", 34},
    {nullptr, -1},
};

namespace {

ToolModuleContext& modules()
{
    return Model().toolModules;
}

std::string cutName(const char* name)
{
    std::string s = name ? name : "";
    if (s.size() > MODULE_NAME_MAX)
        s.resize(MODULE_NAME_MAX);
    return s;
}

// Message text id for a failed load.
UINT loadErrorText(DWORD error)
{
    switch (error) {
    case 1157:
        error = 2;
        break;
    case 1114:
        error = 8;
        break;
    case 31:
        error = 21;
        break;
    // The module loader reports a library that is not in the tool folder
    // this way; to the user it is a missing module.
    case ERROR_MOD_NOT_FOUND:
        error = 2;
        break;
    default:
        break;
    }
    switch (error) {
    case 0:
    case 8:
        return IDS_NOT_ENOUGH_MEMORY;
    case 2:
    case 3:
    case 11:
    case 20:
        return IDS_PLUGIN_MISSING;
    case 21:
        return IDS_PLUGIN_WRONG_WINDOWS;
    default:
        return IDS_PLUGIN_LOAD_FAILED;
    }
}

void showModuleMessage(HWND owner, UINT textId, const std::string& name)
{
    char message[400];
    snprintf(message, sizeof message, LoadText(textId), GetAppName().c_str());
    std::string text = std::string(message) + "\n" + name;
    const std::string caption = LoadText(IDS_PLUGIN_LOAD_ERROR);
    Ask(owner, {text, caption, MB_OK | MB_ICONWARNING | MB_TASKMODAL});
}

// Loads a plain module name from the tool folder; shows the loader's
// message on failure when `report` is set.
HMODULE loadPlain(HWND owner, const std::string& name, bool report)
{
    if (!IsPlainModuleName(name)) {
        if (report)
            showModuleMessage(owner, IDS_PLUGIN_LOAD_FAILED, name);
        return nullptr;
    }
    SetLastError(0);
    HMODULE module = LoadLibraryEx(name.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module && report)
        showModuleMessage(owner, loadErrorText(GetLastError()), name);
    return module;
}

int findCached(const std::string& name)
{
    for (size_t i = 0; i < modules().cache.size(); ++i)
        if (modules().cache[i].module && strcasecmp(modules().cache[i].name.c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

HMODULE loadCached(HWND owner, const char* rawName, bool report)
{
    const std::string name = cutName(rawName);
    const int hit = findCached(name);
    if (hit >= 0)
        return modules().cache[hit].module;
    HMODULE module = loadPlain(owner, name, report);
    if (!module)
        return nullptr;
    for (auto& entry : modules().cache)
        if (!entry.module) {
            entry.module = module;
            entry.name = name;
            break;
        }
    return module;
}

} // namespace

bool IsToolModuleAvailable(const char* name)
{
    if (!name || !IsPlainModuleName(name))
        return false;
    if (GetModuleHandle(name))
        return true;
    HMODULE module = loadPlain(nullptr, name, false);
    if (!module)
        return false;
    FreeLibrary(module);
    return true;
}

namespace {

InterfaceFunctionProc interfaceOf(HMODULE module)
{
    return reinterpret_cast<InterfaceFunctionProc>(GetProcAddress(module, TOOL_EXPORT_INTERFACE));
}

ProgressCallback progress()
{
    return ToolProgressCallback();
}

int runResident(HWND mainWindow, UINT commandId, const MenuItemEntry& entry)
{
    if (modules().resident.module) {
        if (InterfaceFunctionProc fn = interfaceOf(modules().resident.module))
            fn(AppInstance(), mainWindow, commandId, 0, 0, TOOL_CODE_REACTIVATE, progress());
        return 1;
    }
    modules().resident.module = LoadToolModule(mainWindow, entry.module.c_str());
    if (!modules().resident.module)
        return 0;
    InterfaceFunctionProc fn = interfaceOf(modules().resident.module);
    if (!modules().resident.hookInstalled) {
        modules().resident.hookInstalled = true;
        modules().resident.hook
            = reinterpret_cast<TwainHookProcType>(GetProcAddress(modules().resident.module, TOOL_EXPORT_TWAIN_HOOK));
    }
    if (fn && modules().resident.hook) {
        const int result = fn(AppInstance(), mainWindow, commandId, 0, 0, entry.number, progress());
        if (result < 1)
            UnloadResidentTool();
        return result >= 0 ? 1 : 0;
    }
    UnloadResidentTool();
    Beep();
    return 0;
}

// Puts a copy of a result image on the clipboard as every copy does: the
// clipboard image, rendered on demand in the standard formats.
void copyResultToClipboard(HWND /*mainWindow*/, int image)
{
    CopyImageAreaToClipboard(image);
}

// The part of the view that shows the area's pixels changed.
void repaintArea(HWND view, CORAREA area)
{
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    RECT pixels {};
    if (!record || CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &pixels) != 0)
        return;
    ViewChanged(view, &pixels);
}

int runTransient(HWND mainWindow, UINT commandId, const MenuItemEntry& entry)
{
    // A transient tool works on the active image: it gets a read-write area
    // of it clipped to the window's area of interest.
    HWND view = GetActiveImageWindow();
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    const int image = record ? record->image : -1;
    LONG wasModified = 0;
    CORAREA area = 0;
    if (image >= 0) {
        CorImgControl(image, COR_CTL_MODIFIED, 0, 0, &wasModified);
        // The window's area of interest attached to its image.
        AttachActiveAoi();
        area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        if (area)
            CorImgAreaInfo(area, COR_CTL_AREA_SET_CHANGED, 0, 0, nullptr);
    }
    auto releaseArea = [&area]() {
        if (area)
            OpxAoiCloseArea(area);
        area = 0;
    };

    const std::string name = cutName(entry.module.c_str());
    HMODULE module = loadPlain(mainWindow, name, true);
    if (!module) {
        releaseArea();
        return 0;
    }
    InterfaceFunctionProc fn = interfaceOf(module);
    if (!fn) {
        FreeLibrary(module);
        releaseArea();
        showModuleMessage(mainWindow, IDS_PLUGIN_NOT_PROPER, name);
        return 0;
    }
    modules().helpContextId = 0;
    modules().transientIdle = 0;
    const int result
        = fn(AppInstance(), mainWindow, commandId, reinterpret_cast<LPARAM>(area), 0, entry.number, progress());
    FreeLibrary(module);
    modules().transientIdle = 1;
    modules().helpContextId = 0;

    LONG changed = 0;
    if (area)
        CorImgAreaInfo(area, COR_CTL_AREA_CHANGED, 0, 0, &changed);
    if (!changed && wasModified && image >= 0)
        CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    if ((entry.flags & MIF_OPENS_RESULT) && result >= 0) {
        if (!OpenResultWindow(result))
            CorImgFree(result);
    } else if ((entry.flags & MIF_COPIES_RESULT) && result >= 0) {
        copyResultToClipboard(mainWindow, result);
        CorImgFree(result);
    } else if (changed && area && view && IsWindow(view)) {
        repaintArea(view, area);
    }
    releaseArea();
    return 1;
}

} // namespace

const char* ToolModuleName(int toolId)
{
    for (const ToolModuleRow* row = ToolModuleTable; row->module; ++row)
        if (row->toolId == toolId)
            return row->module;
    return nullptr;
}

bool IsPlainModuleName(const std::string& name)
{
    if (name.empty() || name.size() > MODULE_NAME_MAX)
        return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    if (name.find("..") != std::string::npos || name.find(':') != std::string::npos)
        return false;
    return true;
}

HMODULE LoadToolModule(HWND mainWindow, const char* name)
{
    return loadCached(mainWindow, name, true);
}

int ExecuteMenuItem(HWND mainWindow, UINT commandId, LPARAM)
{
    int index = -1;
    int keepLoaded = 0;
    FindMenuEntryByCommand(commandId, &index, &keepLoaded);
    auto& entries = menuItemTable().entries;
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return 0;
    const MenuItemEntry entry = entries[index]; // the call may rebuild the table

    switch (entry.kind) {
    case MEK_WINHELP:
    case MEK_HTMLHELP:
        ExecuteHelpEntry(entry);
        return 1;
    case MEK_MACRO:
        if (entry.target.empty())
            break;
        RunScriptLater(entry.module, entry.target);
        return 1;
    default:
        break;
    }
    if (entry.module.empty())
        return 0;
    if (entry.flags & MIF_KEEP_LOADED) {
        HMODULE module = LoadToolModule(mainWindow, entry.module.c_str());
        if (!module)
            return 0;
        InterfaceFunctionProc fn = interfaceOf(module);
        if (!fn) {
            showModuleMessage(mainWindow, IDS_PLUGIN_NOT_PROPER, cutName(entry.module.c_str()));
            return 0;
        }
        fn(AppInstance(), mainWindow, commandId, 0, 0, entry.number, progress());
        return 1;
    }
    if (entry.flags & MIF_ACQUIRE_SLOT)
        return runResident(mainWindow, commandId, entry);
    return runTransient(mainWindow, commandId, entry);
}

void AutoStartTools(HWND mainWindow)
{
    for (size_t i = 0; i < menuItemTable().entries.size(); ++i) {
        auto& entry = menuItemTable().entries[i];
        if ((entry.flags & (MIF_AUTOSTART | MIF_UNAVAILABLE)) != MIF_AUTOSTART)
            continue;
        const int number = entry.number;
        const UINT command = entry.commandId;
        entry.number = TOOL_CODE_AUTOSTART;
        ExecuteMenuItem(mainWindow, command, 0);
        if (i < menuItemTable().entries.size())
            menuItemTable().entries[i].number = number;
    }
}

void PreloadTools()
{
    for (auto& entry : modules().cache)
        entry = ToolModuleCacheEntry {};
    // Both stay loaded until exit.  The lookup-table tool is optional in a
    // site's installation, so its absence is not reported here; its menu
    // items report it when chosen.
    loadCached(GetMainWindow(), "vtmcall32.dll", true);
    loadCached(GetMainWindow(), "vtlut32.dll", false);
}

int AskResidentToolToClose()
{
    if (!modules().resident.module)
        return 0;
    InterfaceFunctionProc fn = interfaceOf(modules().resident.module);
    if (!fn)
        return 0;
    fn(AppInstance(), GetMainWindow(), TOOL_COMMAND_CLOSE, 0, 0, TOOL_CODE_CLOSE_RESIDENT, nullptr);
    return 1;
}

void UnloadResidentTool()
{
    if (!modules().resident.module)
        return;
    for (auto& entry : modules().cache)
        if (entry.module == modules().resident.module)
            entry = ToolModuleCacheEntry {};
    modules().resident.hook = nullptr;
    FreeLibrary(modules().resident.module);
    modules().resident = ResidentTool {};
}

void UnloadAllTools()
{
    UnloadResidentTool();
    for (auto& entry : modules().cache)
        if (entry.module) {
            FreeLibrary(entry.module);
            entry = ToolModuleCacheEntry {};
        }
}

int GetTransientToolIdle()
{
    return modules().transientIdle;
}
int GetHelpContextId()
{
    return modules().helpContextId;
}
void SetHelpContextId(int id)
{
    modules().helpContextId = id;
}

int CachedModuleCount()
{
    int n = 0;
    for (const auto& entry : modules().cache)
        n += entry.module ? 1 : 0;
    return n;
}

bool IsModuleCached(const char* name)
{
    return findCached(cutName(name)) >= 0;
}
HMODULE ResidentToolModule()
{
    return modules().resident.module;
}

// The acquisition hook of the message loops.
int OfferToResidentHook(const MSG* message)
{
    if (!modules().resident.hookInstalled)
        return 0;
    return modules().resident.hook ? modules().resident.hook(message) : 0;
}
