// The model's part of the application context (context.h), grouped by
// concern.  Reached through Model(); never includes a user-interface header.
#ifndef VTWIN32_MODEL_STATE_H
#define VTWIN32_MODEL_STATE_H

#include "model/frame_scope.h"
#include "model/macroflags.h"
#include "model/menu.h"
#include "model/menu_help.h"
#include "model/port.h"
#include "model/programinfo.h"
#include "model/record_buffer.h"
#include "model/record_session.h"
#include "model/script.h"
#include "model/settings.h"
#include "model/toolevent.h"
#include "model/toolmod.h"
#include "corimg.h"
#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct ImageWindowRecord;

struct ReportContext {
    HWND reportMain = nullptr;
    LONG reportObject = 0;
};

struct UndoContext {
    // Frame states (kinds 2 and 3) of all windows together.
    int frameStates = 0;
};

struct MacroSession {
    int target = 0;
    int show = 0;
    HWND window = nullptr;
    HWND owner = nullptr;
    bool ending = false;
};

struct MacroSessionContext {
    MacroSession current;
    MacroEditorControl editor = nullptr; // null: the program's own editor
    MacroMenuRebuilder rebuildMenus = nullptr;
    bool unnamedTarget = false; // the target's file was named by RecordTargetQuestion
};

struct MenuContext {
    MenuItemTable table;
    MenuEnvironment env;
    bool envSet = false;
    int recentAnchor = 0;
    // -1 unknown, 0 not found, 1 found (the registry is read at most once).
    int imageDb = -1;
};

struct AuditLog {
    std::FILE* file = nullptr;
    std::string path;
    bool pendingFlush = false;
    // A full disk or a lost folder is told once per opening; the statements
    // go on being recorded meanwhile.
    bool failureReported = false;
};

struct RecordingContext {
    int recording = 0;
    int scriptRun = 0;
    int recordSuspended = 0;
    // Lines of the current script before the last ResetStatementBuffer.
    int recordedMark = 0;
    std::string recorded;
    std::string recordedMacroName;
    std::string runByNameMacro;
    AuditLog log;
};

struct RecordBufferContext {
    MacroRecordBuffer current {};
    MacroRecordBuffer toolbar {};
};

struct ToolModuleCacheEntry {
    HMODULE module = nullptr;
    std::string name;
};

struct ResidentTool {
    HMODULE module = nullptr;
    TwainHookProcType hook = nullptr;
    bool hookInstalled = false;
};

struct ToolModuleContext {
    std::array<ToolModuleCacheEntry, MODULE_CACHE_SIZE> cache;
    ResidentTool resident;
    int transientIdle = 1;
    int helpContextId = 0;
};

struct MenuHelpContext {
    HelpLauncher launcher;
    std::string profilePath;
};

struct ImageWindowContext {
    uint16_t documentIdCounter = 0;
    int imageWindowCount = 0;
    // Ids handed out to live records: a wrapped counter must not give an id
    // that an open window still answers to.
    std::map<const ImageWindowRecord*, uint16_t> assignedIds;
};

// An image offered to another process: its shared mapping and the image.
struct ImageExchange {
    HANDLE mapping = nullptr;
    DWORD size = 0; // header and one row
    CORIMG image = -1;
};

// The image the program offers on the clipboard, and what it rendered of it.
struct ClipboardContext {
    int image = -1;
    // The bitmaps and palettes rendered for the clipboard: the clipboard
    // does not delete GDI objects, their maker does once the clipboard lets
    // go.
    std::vector<HGDIOBJ> rendered;
};

// What the image set manager installs for the frame scopes.
struct FrameScopeContext {
    SetManagerGetProc setManagerGet = nullptr;
    PropertyPageRefreshProc pageRefresh = nullptr;
    // The time points of the last set looked at.
    std::vector<double> timePoints;
};

struct ToolEventContext {
    std::array<ToolSlot, TOOL_EVENT_SLOTS> slots {};
    int activeSlot = -1;
    HWND frontWindow = nullptr;
    bool shuttingDown = false;
};

struct ModelState {
    ProgramInfo program; // filled by the application at start
    ProgramSettings settings;
    PreferenceEnvironment preferences;
    ImageWindowContext imageWindows;
    UndoContext undo;
    RecordingContext recording;
    RecordBufferContext recordBuffers;
    MacroSessionContext session;
    ScriptContext script;
    MenuContext menus;
    MenuHelpContext menuHelp;
    ToolModuleContext toolModules;
    ReportContext report;
    std::map<uint32_t, ImageExchange> exchanges; // by exchange id
    ToolEventContext toolEvents;
    ClipboardContext clipboard;
    // The text of the last LoadText, valid until the next.
    char loadedText[160] = {};
    FrameScopeContext frameScope;
    MacroFlags macroFlags;
    ModelPort port;               // installed by the user interface
    ModelRequestPort requestPort; // installed by the requests
};

// The model's part of the current application context: the one the
// application bound, else the process's own.
ModelState& Model();
// The application binds its context's model state while it lives (null
// unbinds).
void BindModelState(ModelState* state);

#endif
