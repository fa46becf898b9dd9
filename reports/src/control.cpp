// The report generator's control: starting vtrptgen32, sending it report
// actions through the advise item "Report Action", the acknowledgement
// window it posts MSG_REPORT_ACK to, and the six report macro commands.
//
// A command that sent an action waits in the main program's wait loop
// (MSG_NEXT_UNIQUE_ID, then MSG_MACRO_MESSAGE with wParam 2) until the
// generator acknowledges it.  The wait also ends, with RPT_NOT_AVAILABLE,
// when the generator's conversations with the server all end (it exited
// without acknowledging) or when a started generator has not connected
// within kStartBoundMs.  With no generator installed a command answers
// RPT_NOT_AVAILABLE at once and the output window says so once.
#include "report_state.h"

#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtrpt32_macro.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int vtsysIsHeadless(void);

namespace vtrpt32 {

namespace {

constexpr int kAckDialog = 100;
constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartBoundMs = 20000;
constexpr char kNotInstalled[] = "The report generator is not installed.\r\n";

const VtDlgTemplate kAckTemplate = {nullptr, kAckDialog, "Macro Acknowledge",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 100, 40, nullptr, 0, "MS Sans Serif", 8};

bool connected()
{
    return state().slots[0] != nullptr;
}

// The generator's program: the variable's value, or vtrptgen32 in this
// library's folder.
std::string generatorPath()
{
    if (const char* named = std::getenv(RPT_GENERATOR_VARIABLE); named && *named)
        return named;
    char path[MAX_PATH * 4] = "";
    GetModuleFileName(vtsysModuleFromAddress(reinterpret_cast<const void*>(&generatorPath)), path, sizeof path);
    std::string folder(path);
    const size_t slash = folder.find_last_of("/\\");
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return folder + "vtrptgen32";
}

// Said once per load, on the output window, which opens on the screen so
// that the user sees it (headless: standard output).
void sayNotInstalled()
{
    State& s = state();
    if (s.saidNotInstalled)
        return;
    s.saidNotInstalled = true;
    if (!vtsysIsHeadless())
        VtOutputShow(1);
    VtOutput(kNotInstalled);
}

// Starts the program; false (and said) when it is not installed or does
// not start.
bool launch(const std::string& argument)
{
    const std::string program = generatorPath();
    if (access(program.c_str(), X_OK) != 0) {
        sayNotInstalled();
        return false;
    }
    std::string line = "\"" + program + "\"";
    if (!argument.empty())
        line += " " + argument;
    state().acknowledged = false;
    if (KsWinExec(line.c_str(), SW_SHOWNORMAL) <= 31) {
        sayNotInstalled();
        return false;
    }
    return true;
}

// Runs the main program's wait loop until the acknowledgement (or a
// release) ends it.  Nothing to wait in without a wait window.
LRESULT waitForAck()
{
    State& s = state();
    HWND w = s.waitWindow;
    if (!w)
        return 0;
    s.ackId = static_cast<WORD>(SendMessage(w, MSG_NEXT_UNIQUE_ID, 0, 0));
    return SendMessage(w, MSG_MACRO_MESSAGE, 2, 0);
}

LONG sendAction(const char* argument, const char* word, bool templateMode)
{
    State& s = state();
    if (!s.advise) {
        s.kept = RPT_NOT_AVAILABLE;
        s.waitWindow = nullptr;
        return 0;
    }
    std::string text = word;
    if (argument && *argument && !templateMode)
        text += std::string(" ") + argument;
    if (text.size() > RPT_MAX_ACTION) {
        s.kept = RPT_BAD_ARGUMENT;
        s.waitWindow = nullptr;
        return 0;
    }
    s.kept = 0;
    HSZ topic = KsDdeCreateStringHandle(s.serverInstance, "Data Servers", CP_WINANSI);
    HSZ item = KsDdeCreateStringHandle(s.serverInstance, "Report Action", CP_WINANSI);
    s.action = text;
    const BOOL posted = KsDdePostAdvise(s.serverInstance, topic, item);
    KsDdeFreeStringHandle(s.serverInstance, topic);
    KsDdeFreeStringHandle(s.serverInstance, item);
    waitForAck();
    s.waitWindow = nullptr;
    return posted;
}

// Starts the generator, or with it running sends Open or Show.  Answers
// false when a start failed; *result gets what the caller answers.
bool start(const char* argument, bool show, LONG* result)
{
    State& s = state();
    *result = 0;
    if (connected()) {
        if (argument && *argument && argument[0] != '"' && argument[1] != '"') {
            *result = sendAction(argument, "Open", false);
            return true;
        }
        s.waitWindow = nullptr;
        *result = show ? sendAction(nullptr, "Show", false) : 1;
        return true;
    }
    if (!launch(argument ? argument : "")) {
        s.waitWindow = nullptr;
        *result = RPT_NOT_AVAILABLE;
        return false;
    }
    if (show) {
        *result = 33;
        return true;
    }
    if (s.acknowledged) {
        *result = 1;
        return true;
    }
    // Bounded: a generator that never connects ends the wait.
    s.startPending = true;
    if (s.ackWindow)
        SetTimer(s.ackWindow, kStartTimer, kStartBoundMs, nullptr);
    *result = static_cast<LONG>(waitForAck());
    if (s.ackWindow)
        KillTimer(s.ackWindow, kStartTimer);
    s.startPending = false;
    s.waitWindow = nullptr;
    return true;
}

const char* textArgument(const MacroRequest* request)
{
    if (!request || request->argCount < 1 || !(request->flags[0] & MACRO_ARG_TEXT))
        return nullptr;
    return reinterpret_cast<const char*>(request->values[0]);
}

LONG actionCommand(const MacroCall& call, const char* word, bool withFile)
{
    const State& s = state();
    const bool templateMode = (SendMessage(call.mainWindow, MSG_APP_REQUEST, REQ_TEMPLATE_RUNNING, 0) & 0xFFFF) != 0;
    const char* file = withFile ? textArgument(call.request) : nullptr;
    // After a start the wait window is clear: the action goes without a
    // second wait.
    sendAction(file, word, templateMode);
    return s.kept;
}

} // namespace

void releaseWait()
{
    State& s = state();
    if (s.ackId && s.waitWindow) {
        const WORD id = s.ackId;
        s.ackId = 0;
        SendMessage(
            s.waitWindow, MSG_MACRO_MESSAGE, static_cast<WPARAM>(static_cast<LONG_PTR>(static_cast<SHORT>(id))), 0);
    }
    s.ackId = 0;
}

void generatorGone()
{
    State& s = state();
    s.advise = false;
    if (s.ackId) {
        s.kept = RPT_NOT_AVAILABLE;
        releaseWait();
        s.waitWindow = nullptr;
    }
}

LONG serveVtRptShow(const MacroCall&)
{
    State& s = state();
    LONG result = 0;
    if (!start("\"\"", false, &result))
        return RPT_NOT_AVAILABLE;
    s.waitWindow = nullptr;
    return s.kept;
}

LONG serveVtRptNew(const MacroCall& call)
{
    return actionCommand(call, "New", true);
}
LONG serveVtRptOpen(const MacroCall& call)
{
    return actionCommand(call, "Open", true);
}
LONG serveVtRptClose(const MacroCall& call)
{
    return actionCommand(call, "Close", false);
}
LONG serveVtRptSave(const MacroCall& call)
{
    return actionCommand(call, "Save", true);
}
LONG serveVtRptPrint(const MacroCall& call)
{
    return actionCommand(call, "Print", false);
}

} // namespace vtrpt32

using namespace vtrpt32;

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress)
{
    State& s = state();
    const int code = command & 0xFFFF;
    if (s.waitWindow)
        return RPT_BUSY;
    if (code < RPT_CMD_SHOW || code > RPT_CMD_PRINT)
        return RPT_UNKNOWN_COMMAND;
    s.waitWindow = mainWindow;
    const auto* r = static_cast<const MacroRequest*>(request);
    if (code != RPT_CMD_SHOW && !connected()) {
        const char* file = textArgument(r);
        LONG result = 0;
        if ((code == RPT_CMD_NEW || code == RPT_CMD_OPEN) && file && *file) {
            const std::string name = file[0] == '"' ? std::string(file) : "\"" + std::string(file) + "\"";
            if (name.size() > RPT_MAX_ACTION) {
                s.waitWindow = nullptr;
                return RPT_BAD_ARGUMENT;
            }
            const bool started = start(name.c_str(), false, &result);
            s.waitWindow = nullptr;
            return started ? 0 : RPT_NOT_AVAILABLE;
        }
        if (!start("\"\"", false, &result)) {
            s.waitWindow = nullptr;
            return RPT_NOT_AVAILABLE;
        }
        if (!connected()) {
            s.waitWindow = nullptr;
            return RPT_NOT_AVAILABLE;
        }
    }
    const LONG result = static_cast<LONG>(vtrpt32::dispatchMacroExecFunction(mainWindow, code, request, progress));
    s.waitWindow = nullptr;
    return static_cast<int>(result);
}

VT_EXPORT INT_PTR CALLBACK MacroAckDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    State& s = state();
    if (message == WM_TIMER && wParam == kStartTimer) {
        // The started generator never connected.
        KillTimer(dialog, kStartTimer);
        if (s.startPending && !connected()) {
            s.kept = RPT_NOT_AVAILABLE;
            releaseWait();
        }
        return TRUE;
    }
    if (message != MSG_REPORT_ACK)
        return FALSE;
    s.kept = wParam ? 0 : RPT_ACTION_FAILED;
    releaseWait();
    s.acknowledged = true;
    s.waitWindow = nullptr;
    return TRUE;
}

VT_EXPORT LONG_PTR RptRegisterApp(HWND mainWindow)
{
    State& s = state();
    {
        Guard g;
        if (!g.owns() || !mainWindow)
            return 0;
        if (std::find(s.apps.begin(), s.apps.end(), mainWindow) == s.apps.end()) {
            if (s.apps.size() >= kMaxApps)
                return 0;
            s.apps.push_back(mainWindow);
        }
    }
    if (s.ackWindowMade)
        return 1;
    s.ackWindowMade = true;
    s.ackWindow = CreateDialogIndirectParam(vtsysModuleFromAddress(reinterpret_cast<const void*>(&MacroAckDlgProc)),
        &kAckTemplate, mainWindow, MacroAckDlgProc, 0);
    return reinterpret_cast<LONG_PTR>(s.ackWindow);
}

VT_EXPORT LONG_PTR RptUnregisterApp(HWND mainWindow)
{
    State& s = state();
    {
        Guard g;
        if (!g.owns())
            return 0;
        // A window that was never registered (or is gone already) changes
        // nothing: the servers and every object stay for the windows that are.
        const auto at = std::find(s.apps.begin(), s.apps.end(), mainWindow);
        if (!mainWindow || at == s.apps.end())
            return static_cast<LONG_PTR>(s.apps.size());
        s.apps.erase(at);
        if (!s.apps.empty())
            return static_cast<LONG_PTR>(s.apps.size());
    }
    shutdownServers();
    HWND ack = s.ackWindow;
    s.ackWindow = nullptr;
    // The next application window registered makes it again.
    s.ackWindowMade = false;
    return ack ? DestroyWindow(ack) : 0;
}

VT_EXPORT LONG RptShow(void)
{
    State& s = state();
    if (connected()) {
        s.waitWindow = nullptr;
        return sendAction(nullptr, "Show", false);
    }
    return launch("") ? 33 : RPT_NOT_AVAILABLE;
}

VT_EXPORT LONG RptShowDocument(const char* document)
{
    LONG result = 0;
    start(document, true, &result);
    return result;
}

VT_EXPORT int WINAPI InterfaceFunction(HINSTANCE, HWND mainWindow, UINT, LPARAM, LPARAM, int code, ProgressCallback)
{
    if (code != -1)
        return 0;
    if (!state().ackWindow)
        RptRegisterApp(mainWindow);
    return 1;
}
