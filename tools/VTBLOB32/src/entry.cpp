// The tool object and its entries: InterfaceFunction (the menu item and
// start-up), MacroExecFunction (the macro commands, through the generated
// table) and the client procedure BlobClientProc, declared through the tool
// kit.
#include "blob.h"
#include "macroargs.h"

#include "kspfx/tool.h"
#include "vtblob32_macro.h"

#include "vtutil/settings.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

namespace blob {

// The library's tool object: the tool's state, the menu item, the macro
// commands' first use and the client procedure's events.
class CountSizeTool : public pfx::Tool {
public:
    blob::Tool state;

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    // Command numbers the tool does not serve answer 0.
    LONG unknownCommand(const MacroCall&) override { return 0; }
    LONG endCommand(const MacroCall& call, const char* name, LONG result) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;
};

Tool& tool()
{
    return pfx::The<CountSizeTool>().state;
}

void countSaidFailure()
{
    pfx::The<CountSizeTool>().countSaid();
}

bool templateMode()
{
    return pfx::The<CountSizeTool>().templateMode();
}

namespace {

// The client procedure, the library version check and the default colours:
// once, on the first menu command or the first macro command.
void registerClient()
{
    Tool& t = tool();
    if (t.slot != -1)
        return;
    ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &BlobClientProc};
    const LRESULT slot = pfx::Request(tool().app, REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration));
    t.slot = slot >= 0 && slot < TOOL_EVENT_SLOTS ? static_cast<int>(slot) : -1;
}

void checkLibraryVersion()
{
    if (OpxBlbParam(0, 20, 0, 0, nullptr) <= 0)
        messageBox(tool().app, 20003, MB_OK | MB_ICONSTOP);
}

void startOnce()
{
    Tool& t = tool();
    if (!t.startedOnce) {
        buildMeasTables();
        applySettingDefaults();
        resetFilterRanges(defaults());
        t.startedOnce = true;
    }
    // Each registration remembers its own success and is tried again on
    // the next call when it gave no handle.
    RegisterReportObjects();
    RegisterDataCollectorSets();
}

void useMainWindow(HWND mainWindow)
{
    Tool& t = tool();
    t.app = mainWindow;
    if (!t.instance)
        t.instance = reinterpret_cast<HINSTANCE>(GetModuleHandle("VTBLOB32"));
}

} // namespace

} // namespace blob

// The menu item's entry, also reached by VtBlbShow.  The tool's own call
// goes here and not to the exported InterfaceFunction: every tool library
// exports one, and the system's loader may bind a call by that name to
// another library's (the file library's, which the program loads first).
int blob::OpenFromMenu(HWND mainWindow, int code, ProgressCallback progress)
{
    // The instance handed in is the main program's: the tool's texts are
    // read from its own module (useMainWindow).
    Tool& t = tool();
    useMainWindow(mainWindow);
    const LRESULT version = pfx::Request(tool().app, REQ_INTERFACE_VERSION, TOOL_INTERFACE_VERSION);
    if (version != 41 && version != 15) {
        messageBox(mainWindow, 20287, MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    t.decimalComma = IsCommaDecimalPt(mainWindow) ? 2048 : 0;
    startOnce();
    if (code == TOOL_CODE_AUTOSTART)
        return 1;
    if (code != kMainWindowCode)
        return -1;
    if (t.slot == -1) {
        registerClient();
        readSettings();
        giveDefaultColours();
        checkLibraryVersion();
    }
    if (t.mainWindow) {
        SetActiveWindow(t.mainWindow);
        return -1;
    }
    t.progress = progress;
    OpenMainWindow();
    return -1;
}

namespace blob {

int CountSizeTool::menu(const pfx::MenuCall& call)
{
    return OpenFromMenu(call.mainWindow, call.code, call.progress);
}

LONG CountSizeTool::beginCommand(const MacroCall& call)
{
    blob::Tool& t = state;
    useMainWindow(call.mainWindow);
    if (t.slot == -1) {
        registerClient();
        giveDefaultColours();
        startOnce();
        t.decimalComma = IsCommaDecimalPt(call.mainWindow) ? 2048 : 0;
        checkLibraryVersion();
    }
    if (call.progress && *call.progress)
        t.progress = *call.progress;
    return 0;
}

// A command that found no image window says so, unless it said why
// already: a macro reads only the number.
LONG CountSizeTool::endCommand(const MacroCall&, const char* name, LONG result)
{
    if (result == kNoWindow && !saidInCommand())
        return sayFailure(name, result, "no image window is active");
    return result;
}

int CountSizeTool::event(HWND window, int, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    return ClientEvent(window, flag, event, wParam, lParam);
}

} // namespace blob

using blob::CountSizeTool;

PFX_INTERFACE_FUNCTION(CountSizeTool)
PFX_MACRO_ENTRY(MacroExecFunction, CountSizeTool, vtblob32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(BlobClientProc, CountSizeTool)
