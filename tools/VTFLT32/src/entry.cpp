// The tool object and the tool's entries, declared through the tool kit:
// InterfaceFunction (the menu items), MacroExecFunction (the filter and
// fill commands), RDilMacroExecFunction (restricted dilation),
// OpsMacroExecFunction (image operations, background correction) and
// ResourceFunction, the commands served through the generated tables.
#include "flt.h"
#include "kspfx/host.h"
#include "tool.h"
#include "vtflt32_macro.h"

#include "kspfx/tool.h"

#include "ksedit.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace flt {

namespace {

bool versionAccepted(HWND app)
{
    const LRESULT version = pfx::Request(app, REQ_INTERFACE_VERSION, TOOL_INTERFACE_VERSION);
    if (version == 41 || version == 15)
        return true;
    Message(app, app, 10678, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void registerClient(FilterToolState& s)
{
    if (s.clientSlot != -1)
        return;
    s.clientSlot = RegisterClient(s.app, &filterClientProc);
    if (s.clientSlot != -1)
        pfx::Request(s.app, REQ_SET_ACTIVE_SLOT, s.clientSlot);
}

int openSheet(HWND app, ProgressCallback progress)
{
    FilterToolState* s = GetOrCreateFilterState(app);
    if (!s)
        return -1;
    s->progress = progress;
    s->instance = Module();
    if (s->sheet && IsWindow(s->sheet)) {
        SetActiveWindow(s->sheet);
    } else {
        ReadFilterSettings(*s, s->current, app);
        if (!CreateFilterSheet(app, s->instance, *s))
            return -1;
        pfx::Record(app, "VtFltShow(1)", MACRO_KIND_CONFIRM);
        s->sheetOpened = 1;
    }
    if (s->sheet) {
        InvalidateRect(s->sheet, nullptr, TRUE);
        UpdateWindow(s->sheet);
    }
    registerClient(*s);
    return -1;
}

} // namespace

// The menu items' entry.  The tool's own callers come here and not to the
// exported InterfaceFunction, which the system's loader may bind to
// another tool library's.
int OpenFromMenu(HWND mainWindow, UINT commandId, int code, ProgressCallback progress)
{
    if (!versionAccepted(mainWindow))
        return -1;
    // The numeric fields of every window the tool opens.
    LoadKSEdit();
    switch (code) {
    case 1:
        return OpenFillTool(mainWindow, commandId, progress);
    case kSheetCode:
        return openSheet(mainWindow, progress);
    case 101:
    case 102:
        return OpenOpsTool(mainWindow, code, progress);
    case 103:
        return OpenRstrDilateTool(mainWindow, progress);
    default:
        return -1;
    }
}

// The library's tool object: the menu items, the filter and fill commands
// and the tool-wide state (tool.h).  The commands of the other two macro
// entries are served by objects of their own (RDilEntry, OpsEntry): the
// entry a command came through decides which numbers it serves.
class FiltersTool : public pfx::Tool {
public:
    ToolObject state;

    int menu(const pfx::MenuCall& call) override
    {
        return OpenFromMenu(call.mainWindow, call.menuCommand, call.code, call.progress);
    }
    // A number outside the filter and fill commands answers -4.
    LONG beginCommand(const MacroCall& call) override
    {
        const int number = call.command;
        const bool served = (number >= 10000 && number <= 10299) || number == 23140 || number == 23145;
        return served ? 0 : -4;
    }
};

// Restricted dilation: a number other than its two answers -4.
class RDilEntry : public pfx::Tool {
public:
    LONG beginCommand(const MacroCall& call) override
    {
        return call.command == 32000 || call.command == 32010 ? 0 : -4;
    }
};

// Image operations and background correction: a number outside 15000-15070
// answers -5.
class OpsEntry : public pfx::Tool {
public:
    LONG beginCommand(const MacroCall& call) override
    {
        return call.command >= 15000 && call.command <= 15070 ? 0 : -5;
    }
};

ToolObject& Tool()
{
    return pfx::The<FiltersTool>().state;
}

void CountSaid()
{
    pfx::The<FiltersTool>().countSaid();
}

bool SaidInCommand()
{
    return pfx::The<FiltersTool>().saidInCommand();
}

namespace {

// The main program passes its own workspace commands (VtWsFill,
// VtWsFillPattern) on as its argument block (MacroCommandArgs: the count
// in the first two bytes), where the macro client sends a request record
// (its first four bytes the record's size).
bool fromArgumentBlock(const void* request)
{
    DWORD first = 0;
    std::memcpy(&first, request, sizeof first);
    return first != MACRO_REQUEST_SIZE && first <= MACRO_MAX_ARGS;
}

} // namespace

MacroCall AsRequest(const MacroCall& call, MacroRequest& storage)
{
    if (!call.request || !fromArgumentBlock(call.request))
        return call;
    // A block becomes a request here, so that no handler reads past it; the
    // pattern's path is the one text among these commands.
    const auto& args = *reinterpret_cast<const MacroCommandArgs*>(call.request);
    storage = MacroRequest {};
    storage.size = MACRO_REQUEST_SIZE;
    storage.argCount = static_cast<SHORT>(std::clamp<int>(args.argCount, 0, MACRO_MAX_ARGS));
    for (int i = 0; i < storage.argCount; ++i)
        storage.values[i] = args.values[i];
    if (call.command == 23145 && storage.argCount > 0 && storage.values[0]) {
        storage.flags[0] = MACRO_ARG_IN_TEXT;
        storage.sizes[0] = -1;
    }
    storage.command = static_cast<DWORD>(call.command);
    return MacroCall {call.mainWindow, call.command, &storage, call.progress};
}

} // namespace flt

using flt::FiltersTool;
using flt::OpsEntry;
using flt::RDilEntry;

PFX_INTERFACE_FUNCTION(FiltersTool)
PFX_MACRO_ENTRY(MacroExecFunction, FiltersTool, vtflt32::kMacroExecFunctionHandlers)
PFX_MACRO_ENTRY(RDilMacroExecFunction, RDilEntry, vtflt32::kRDilMacroExecFunctionHandlers)
PFX_MACRO_ENTRY(OpsMacroExecFunction, OpsEntry, vtflt32::kOpsMacroExecFunctionHandlers)
// The toolbar pictures of the operations and background buttons: the
// library carries no bitmaps, so code 1 answers two null pictures in the
// record's first two fields (the kit's default).
PFX_RESOURCE_FUNCTION(FiltersTool)
