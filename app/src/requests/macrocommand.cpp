// The dispatcher of the main program's own macro commands and what their
// families share: the tool macro entries they hand commands to, the tool
// windows they open, and the reasons said for a refusal in a headless run.
#include "requests/macrocommand.h"
#include "requests/dispatch.h"
#include "requests/handlers.h"
#include "requests/state.h"

#include "model/programinfo.h"
#include "model/macroflags.h"
#include "model/imagewin.h"
#include "model/menu.h"
#include "model/toolmod.h"
#include "model/port.h"
#include "vtmcall32.h"

#include <cstdio>
#include <string>

namespace macrocmd {

CommandArgs::CommandArgs(LPARAM block)
{
    if (const auto* args = reinterpret_cast<const MacroCommandArgs*>(block)) {
        values = args->values;
        count = args->argCount < 0 ? 0 : args->argCount;
    }
}

int DocumentIdOf(HWND view)
{
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    return record ? record->docId : -1;
}

bool OpenToolMenuItem(HWND mainWindow, int toolId, int item)
{
    const char* module = ToolModuleName(toolId);
    const int id = module ? FindMenuCommand(module, item) : 0;
    if (id <= 0)
        return false;
    SendMessage(mainWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
    return true;
}

bool InTemplateMode()
{
    return GetTemplateMode() != 0;
}

LRESULT Refuse(LRESULT code, std::string why)
{
    Requests().refusal = std::move(why);
    return code;
}

} // namespace macrocmd

using namespace macrocmd;

namespace {

constexpr size_t kMostKeptModules = 100;

struct CommandName {
    UINT number;
    const char* name;
};
constexpr CommandName kCommandNames[] = {
#include "command_names.inc"
};

std::string commandName(UINT command)
{
    for (const CommandName& c : kCommandNames)
        if (c.number == command)
            return c.name;
    return "macro command " + std::to_string(command);
}

// Why the program refused a command, in words; null for the answers that
// are not failures of the command (-4 passes it on to a tool).
const char* refusalReason(UINT command, LRESULT result)
{
    // The workflow toolbar's -6 is about the toolbar, not an image.
    if (command == 32200 && result == kNoImage)
        return "no workflow toolbar is chosen (VtToolbarSelect names one)";
    switch (result) {
    case kNoImage:
        return "no image for it (no image window is open, the document id names none, or the image could not be "
               "made)";
    case kBadArgument:
        return "an argument is out of range";
    case kNoModule:
        return "the tool that serves it is not installed";
    case kNotSupported:
        return "not supported by this program";
    default:
        return nullptr;
    }
}

} // namespace

LRESULT CallToolMacroEntry(HWND mainWindow, int toolId, UINT command, LPARAM arguments, bool transient)
{
    const char* module = ToolModuleName(toolId);
    if (!module || !IsPlainModuleName(module))
        return kNoModule;
    std::vector<HMODULE>& kept = Requests().keptModules;
    HMODULE handle = transient ? nullptr : GetModuleHandle(module);
    bool loadedHere = false;
    if (!handle) {
        handle = LoadLibraryEx(module, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!handle)
            return kNoModule;
        loadedHere = true;
    }
    auto entry = reinterpret_cast<MacroExecFunctionProc>(GetProcAddress(handle, TOOL_EXPORT_MACRO_EXEC));
    if (!entry) {
        if (loadedHere)
            FreeLibrary(handle);
        return kUnknown;
    }
    bool keep = false;
    if (loadedHere && !transient && kept.size() < kMostKeptModules) {
        kept.push_back(handle);
        keep = true;
    }
    ProgressCallback callback = ToolProgressCallback();
    Requests().toolAnswered = true;
    const LRESULT result = entry(mainWindow, static_cast<int>(command), reinterpret_cast<void*>(arguments), &callback);
    if (loadedHere && !keep)
        FreeLibrary(handle);
    return result;
}

void ReleaseMacroCommandModules()
{
    for (HMODULE module : Requests().keptModules)
        FreeLibrary(module);
    Requests().keptModules.clear();
}

LRESULT DispatchMacroCommand(HWND mainWindow, UINT command, LPARAM arguments)
{
    Requests().toolAnswered = false;
    Requests().refusal.clear();
    const RequestHandler handler = FindMacroCommandHandler(command);
    const RequestContext ctx {mainWindow, GetActiveImageWindow()};
    const LRESULT result = handler ? handler(ctx, command, arguments) : kUnknown;
    // Headless nobody sees a refusal but in the result: it is said once on
    // the error output.  What a tool answered, the tool has said itself.
    const bool fromTool = Requests().toolAnswered;
    Requests().toolAnswered = false;
    const std::string own = std::move(Requests().refusal);
    Requests().refusal.clear();
    if (!fromTool && IsHeadless() && result < 0)
        if (const char* reason = own.empty() ? refusalReason(command, result) : own.c_str())
            std::fprintf(stderr, "%s: %s: %s (%ld)\n", GetAppName().c_str(), commandName(command).c_str(), reason,
                static_cast<long>(result));
    return result;
}
