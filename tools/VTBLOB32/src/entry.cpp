// The tool's entries: InterfaceFunction (the menu item and start-up) and
// MacroExecFunction (the macro commands).
#include "blob.h"
#include "vtblob32_macro.h"

#include "vtutil/settings.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

namespace blob {

namespace {

// The client procedure, the library version check and the default colours:
// once, on the first menu command or the first macro command.
void registerClient()
{
    Tool& t = tool();
    if (t.slot != -1)
        return;
    ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &BlobClientProc};
    const LRESULT slot = request(REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration));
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
    const LRESULT version = request(REQ_INTERFACE_VERSION, TOOL_INTERFACE_VERSION);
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

using namespace blob;

VT_EXPORT int WINAPI InterfaceFunction(
    HINSTANCE, HWND mainWindow, UINT, LPARAM, LPARAM, int code, ProgressCallback progress)
{
    return OpenFromMenu(mainWindow, code, progress);
}

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress)
{
    Tool& t = tool();
    useMainWindow(mainWindow);
    if (t.slot == -1) {
        registerClient();
        giveDefaultColours();
        startOnce();
        t.decimalComma = IsCommaDecimalPt(mainWindow) ? 2048 : 0;
        checkLibraryVersion();
    }
    if (progress && *progress)
        t.progress = *progress;
    // A number the tool does not serve answers 0.
    bool served = false;
    for (const MacroHandlerEntry& e : vtblob32::kMacroExecFunctionHandlers)
        served = served || e.command == command;
    if (!served)
        return 0;
    return static_cast<int>(
        dispatchMacroCommand(vtblob32::kMacroExecFunctionHandlers, mainWindow, command, request, progress));
}
