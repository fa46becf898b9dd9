// The tool's entries: InterfaceFunction (the menu items), MacroExecFunction
// (the filter and fill commands), RDilMacroExecFunction (restricted
// dilation) and OpsMacroExecFunction (image operations, background
// correction).
#include "flt.h"
#include "vtflt32_macro.h"

#include "ksedit.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>

namespace flt {

namespace {

bool versionAccepted(HWND app)
{
    const LRESULT version = AppRequest(app, REQ_INTERFACE_VERSION, TOOL_INTERFACE_VERSION);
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
        AppRequest(s.app, REQ_SET_ACTIVE_SLOT, s.clientSlot);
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
        Record(app, "VtFltShow(1)", MACRO_KIND_CONFIRM);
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

} // namespace flt

using namespace flt;

// The menu items' entry.  The tool's own callers come here and not to the
// exported InterfaceFunction, which the system's loader may bind to
// another tool library's.
int flt::OpenFromMenu(HWND mainWindow, UINT commandId, int code, ProgressCallback progress)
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

VT_EXPORT int WINAPI InterfaceFunction(
    HINSTANCE, HWND mainWindow, UINT commandId, LPARAM, LPARAM, int code, ProgressCallback progress)
{
    return OpenFromMenu(mainWindow, commandId, code, progress);
}

namespace {

// The main program passes its own workspace commands (VtWsFill,
// VtWsFillPattern) on as its argument block (MacroCommandArgs: the count
// in the first two bytes), where the macro client sends a request record
// (its first four bytes the record's size).  A block becomes a request
// here, so that no handler reads past it; the pattern's path is the one
// text among these commands.
bool fromArgumentBlock(const void* request)
{
    DWORD first = 0;
    std::memcpy(&first, request, sizeof first);
    return first != MACRO_REQUEST_SIZE && first <= MACRO_MAX_ARGS;
}

MacroRequest requestOf(const MacroCommandArgs& args, int number)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.argCount = static_cast<SHORT>(std::clamp<int>(args.argCount, 0, MACRO_MAX_ARGS));
    for (int i = 0; i < r.argCount; ++i)
        r.values[i] = args.values[i];
    if (number == 23145 && r.argCount > 0 && r.values[0]) {
        r.flags[0] = MACRO_ARG_IN_TEXT;
        r.sizes[0] = -1;
    }
    r.command = static_cast<DWORD>(number);
    return r;
}

} // namespace

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress)
{
    const int number = command & 0xFFFF;
    const bool filterCommand = number >= 10000 && number <= 10299;
    if (!filterCommand && number != 23140 && number != 23145)
        return -4;
    if (request && (number == 23140 || number == 23145) && fromArgumentBlock(request)) {
        MacroRequest converted = requestOf(*static_cast<const MacroCommandArgs*>(request), number);
        return static_cast<int>(vtflt32::dispatchMacroExecFunction(mainWindow, number, &converted, progress));
    }
    return static_cast<int>(vtflt32::dispatchMacroExecFunction(mainWindow, number, request, progress));
}

VT_EXPORT int WINAPI RDilMacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress)
{
    const int number = command & 0xFFFF;
    if (number != 32000 && number != 32010)
        return -4;
    return static_cast<int>(vtflt32::dispatchRDilMacroExecFunction(mainWindow, number, request, progress));
}

VT_EXPORT int WINAPI OpsMacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress)
{
    const int number = command & 0xFFFF;
    if (number < 15000 || number > 15070)
        return -5;
    return static_cast<int>(vtflt32::dispatchOpsMacroExecFunction(mainWindow, number, request, progress));
}

// The toolbar pictures of the operations and background buttons: the
// library carries no bitmaps, so code 1 answers two null pictures in the
// record's first two fields.
VT_EXPORT int WINAPI ResourceFunction(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int code, LPARAM record)
{
    if (code == 1 && record) {
        auto* fields = reinterpret_cast<LONG_PTR*>(record);
        fields[0] = 0;
        fields[1] = 0;
    }
    return 1;
}
