// The main menu's commands that need no screen of their own: leaving the
// program, closing the tools, the help, printing through the print tool,
// screen capture, the area-of-interest manager, the report generator,
// running and inserting macros, and undo.
#include "requests/menucommand.h"

#include "model/imagewin.h"
#include "model/menu.h"
#include "model/menu_help.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/render.h"
#include "model/script.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "model/toolmod.h"
#include "model/undo.h"
#include "vtaoi32.h"
#include "vtins32.h"
#include "vtproto/toolproto.h"
#include "vtscd32.h"
#include "vtutil/errors.h"

namespace {

constexpr int kPrintToolId = 22;
constexpr int kCaptureOptionsHelp = 219;
constexpr UINT IDS_START_RECORDING_FIRST = 30092;

// The close message goes to the main window synchronously, so its own close handling runs before
// this returns. As in the other handlers here, 1 says the command is dealt with.
int exitProgram(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    SendMessage(ctx.mainWindow, WM_CLOSE, 0, 0);
    return 1;
}

// Answering 1 claims the id; a 0 would pass it on to the menu item table, as undo does without an
// image.
int nothing(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    return 1;
}

int closeTools(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    RecordStatement("VtAppCloseTools()");
    BroadcastToolEvent(ctx.mainWindow, 1, TE_CLOSE_TOOLS, 0, 0);
    return 1;
}

int help(const MenuCommandContext&, UINT id, LPARAM, LRESULT*)
{
    // The table sends a range of ids here: the contents id opens the contents, any other the
    // index, and the keys id also hands the index the keyword "keys".
    if (id == MENU_HELP_CONTENTS)
        showMainHelp(HH_CMD_CONTENTS, nullptr, 0);
    else
        showMainHelp(HH_CMD_INDEX, id == MENU_HELP_KEYS ? "keys" : nullptr, 0);
    return 1;
}

int captureOptions(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    // F1 inside the dialog finds its help.
    SetHelpContextId(kCaptureOptionsHelp);
    SCSetCaptOpts(ctx.mainWindow);
    // Cleared once the dialog call returns, or F1 elsewhere would still find the capture help.
    SetHelpContextId(0);
    return 1;
}

int printScreen(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    PrintScreen();
    return 1;
}

// The print tool's first menu command, with the command's lParam.
int print(const MenuCommandContext& ctx, UINT, LPARAM lParam, LRESULT*)
{
    // Without an image window nothing is printed, yet the command still counts as handled.
    if (!ctx.active)
        return 1;
    const char* module = ToolModuleName(kPrintToolId);
    // A missing print tool gives -1, so the test for a positive id below skips it like a menu item
    // that was not found.
    const int command = module ? FindMenuCommand(module, 0) : -1;
    if (command > 0)
        ExecuteMenuItem(ctx.mainWindow, static_cast<UINT>(command), lParam);
    return 1;
}

int aoiManager(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    AoiManager(ctx.mainWindow);
    return 1;
}

int reportGenerator(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    ShowReportGenerator();
    return 1;
}

int runMacro(const MenuCommandContext&, UINT id, LPARAM, LRESULT*)
{
    // Macros count from 1 and menu ids from MENU_MACRO_RUN_FIRST: the first id runs macro 1, the
    // id four above it macro 5.
    RunMacroNumber(static_cast<int>(id - MENU_MACRO_RUN_FIRST) + 1);
    return 1;
}

int insertMacroCommand(const MenuCommandContext& ctx, UINT id, LPARAM, LRESULT*)
{
    // A statement can only be inserted while a recording runs; otherwise the user is told to start
    // one.
    if (GetRecordingFlag())
        MacroInsertCommand(ctx.mainWindow, id);
    else
        MessageBox(
            ctx.mainWindow, LoadText(IDS_START_RECORDING_FIRST), GetAppName().c_str(), MB_OK | MB_ICONINFORMATION);
    return 1;
}

// Without an active window the id goes on to the menu item table.
int undo(const MenuCommandContext& ctx, UINT id, LPARAM, LRESULT*)
{
    ImageWindowRecord* record = ctx.active ? GetImageWindowRecord(ctx.active) : nullptr;
    if (!record)
        return 0;
    int changed = 0;
    {
        // The block ends the wait cursor as soon as the undo is done, before the redraw.
        vtutil::WaitCursor wait;
        changed = UndoCommand(static_cast<int>(id), record);
    }
    ReleaseImageWindowRecord(ctx.active);
    // An undo that changed nothing leaves the view undrawn.
    if (changed)
        SendMessage(ctx.active, VIEW_REDRAW, 0, 0);
    return 1;
}

// Each row holds the first and last id of a range and its handler; a single command repeats its
// id. Handlers serving a range tell its commands apart by the id they are passed.
constexpr MenuCommandEntry kProgramMenuCommands[] = {
    {MENU_FILE_CAPTURE_OPTIONS, MENU_FILE_CAPTURE_OPTIONS, &captureOptions},
    {MENU_FILE_EXIT, MENU_FILE_EXIT, &exitProgram},
    {MENU_FILE_PRINT, MENU_FILE_PRINT, &print},
    {MENU_FILE_PRINT_SCREEN, MENU_FILE_PRINT_SCREEN, &printScreen},
    {MENU_WINDOW_NOTHING, MENU_WINDOW_NOTHING, &nothing},
    {MENU_WINDOW_CLOSE_TOOLS, MENU_WINDOW_CLOSE_TOOLS, &closeTools},
    {MENU_HELP_INDEX, MENU_HELP_CONTENTS, &help},
    {MENU_AOI_MANAGER, MENU_AOI_MANAGER, &aoiManager},
    {MENU_EDIT_UNDO_FIRST, MENU_EDIT_UNDO_LAST, &undo},
    {MENU_EDIT_REPORT, MENU_EDIT_REPORT, &reportGenerator},
    {MENU_MACRO_RUN_FIRST, MENU_MACRO_RUN_LAST, &runMacro},
    {MENU_MACRO_INSERT_FIRST, MENU_MACRO_INSERT_LAST, &insertMacroCommand},
};

} // namespace

// Constant initialization makes the span usable by other files' static initializers, whatever
// their order.
constinit const std::span<const MenuCommandEntry> ProgramMenuCommands = kProgramMenuCommands;
