// Tool libraries: the table of tool ids, the cache of loaded modules, the
// loader and the execution of menu items.
#ifndef VTWIN32_TOOLMOD_H
#define VTWIN32_TOOLMOD_H

#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

#include <string>

struct ToolModuleRow {
    const char* module; // null ends the table
    int toolId;
};
// 33 rows in search order, then an end row.
extern const ToolModuleRow ToolModuleTable[];
// The module of a tool id, or null.
const char* ToolModuleName(int toolId);

#define MODULE_CACHE_SIZE 350
#define MODULE_NAME_MAX 127

// A module name the loader accepts: a plain file name without '/', '\\' or
// "..", not empty, at most MODULE_NAME_MAX characters after cutting.
bool IsPlainModuleName(const std::string& name);

HMODULE LoadToolModule(HWND mainWindow, const char* name);
// True when the module is loaded or loads from the tool folder; says
// nothing to the user either way.
bool IsToolModuleAvailable(const char* name);
int ExecuteMenuItem(HWND mainWindow, UINT commandId, LPARAM parameter);
void AutoStartTools(HWND mainWindow);
void PreloadTools();
int AskResidentToolToClose();
void UnloadResidentTool();
void UnloadAllTools();

// FindMenuEntryByCommand, FindMenuCommand and IsModulePresent work on the
// menu item table and live with it (menu.h).

// 1 normally, 0 while a transient tool's InterfaceFunction runs.
int GetTransientToolIdle();
// The current help context id (0 when none).
int GetHelpContextId();
void SetHelpContextId(int id);

// Number of used entries of the module cache (tests and diagnostics).
int CachedModuleCount();
bool IsModuleCached(const char* name);
HMODULE ResidentToolModule();

// Offers a message to the resident tool's hook procedure; 1 when consumed.
int OfferToResidentHook(const MSG* message);

#endif
