// Macro messages of the main window.
#include "ui/macromsg.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "model/script.h"
#include "vtproto/appmsg.h"
#include "ui/mainframe.h"
#include "ui/progress.h"
#include "model/toolevent.h"
#include "vtmcall32.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kStopAll = 0x8300;
constexpr int kMessageDialog = 1996;
constexpr int kMessageText = 1995;
constexpr int kFirstId = -2;
constexpr int kLastId = -30000;

MacroMessageContext& macroMessages()
{
    return Ui().macroMessages;
}

const VtDlgItem kMessageItems[] = {
    {kMessageText, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 7, 186, 48},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 72, 60, 56, 14},
};
const VtDlgTemplate kMessageTemplate = {
    nullptr,
    kMessageDialog,
    "",
    WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    200,
    80,
    kMessageItems,
    2,
    "MS Sans Serif",
    8,
};

// The value seen by the call is restored afterwards, so that nested macro
// calls leave the flag set for the outer one, also when the inner one fails.
class RunningScope {
public:
    RunningScope()
        : m_previous(GetMacroRunningFlag())
    {
        SetMacroRunningFlag(1);
    }
    ~RunningScope() { SetMacroRunningFlag(m_previous); }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    int m_previous;
};

ProgressCallback* progressAddress()
{
    ProgressCallback& callback = macroMessages().progressCallback;
    callback = GetProgressCallback() ? GetProgressCallback() : &AppProgressCallback;
    return &callback;
}

// The bits of a macro's message box and the box styles they ask for.
struct BoxStyleBit {
    WPARAM bit;
    UINT style;
};
constexpr BoxStyleBit kBoxStyleBits[] = {
    {0x10, MB_YESNO},
    {0x20, MB_OKCANCEL},
    {0x40, MB_YESNOCANCEL},
    {0x100, MB_ICONSTOP},
    {0x200, MB_ICONEXCLAMATION},
    {0x400, MB_ICONQUESTION},
    {0x800, MB_DEFBUTTON2},
    {0x1000, MB_DEFBUTTON3},
};

UINT boxStyle(WPARAM bits)
{
    UINT style = 0;
    for (const BoxStyleBit& b : kBoxStyleBits)
        if (bits & b.bit)
            style |= b.style;
    return style;
}

INT_PTR CALLBACK modalMessageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, kMessageText, reinterpret_cast<const char*>(lParam));
        SetWindowText(dialog, GetAppName().c_str());
        RestoreWindowPlacement(dialog, GetMainWindow(), nullptr, "MacroMsgWinPos");
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            SaveWindowPlacement(dialog, GetMainWindow(), nullptr, "MacroMsgWinPos");
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK waitWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, kMessageText, reinterpret_cast<const char*>(lParam));
        SetWindowText(dialog, GetAppName().c_str());
        return TRUE;
    case WM_ACTIVATE:
        SetFrontToolWindow(LOWORD(wParam) != WA_INACTIVE ? dialog : nullptr);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            SetNestedLoopStopCode(kStopAll);
            macroMessages().waitResult = -12;
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY: {
        SaveWindowPlacement(dialog, GetMainWindow(), nullptr, "MacroResumeWinPos");
        if (GetFrontToolWindow() == dialog)
            SetFrontToolWindow(nullptr);
        if (macroMessages().messageWindow == dialog)
            macroMessages().messageWindow = nullptr;
        if (HWND main = GetMainWindow())
            SendMessage(main, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-32000), 0);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

HWND createWaitWindow(HWND mainWindow, const char* text)
{
    HWND window = CreateDialogIndirectParam(
        AppInstance(), &kMessageTemplate, mainWindow, &waitWindowProc, reinterpret_cast<LPARAM>(text));
    if (!window)
        return nullptr;
    RECT main {}, own {};
    GetWindowRect(mainWindow, &main);
    GetWindowRect(window, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    int x = main.right - 11 - width, y = main.bottom - 11 - height;
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - width));
    y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - height));
    SetWindowPos(window, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RestoreWindowPlacement(window, mainWindow, nullptr, "MacroResumeWinPos");
    ShowWindow(window, SW_SHOW);
    return window;
}

LRESULT macroMessage(HWND mainWindow, WPARAM wParam, LPARAM lParam)
{
    const auto signedParam = static_cast<LONG_PTR>(wParam);
    const bool endsWait = lParam == 0 && signedParam < 0;
    // Another process can end a wait, never start one nor show a message:
    // a wait it started would hold the running macro until some process
    // ended it (a batch run has nobody else), and its text would be an
    // address of the sender.  The wait id the macro took stays its own.
    if (!endsWait && vtsysMessageSenderProcess() != 0)
        return 0;
    const int waitId = macroMessages().waitId;
    macroMessages().waitId = -1;
    if (endsWait) {
        if (IsNestedLoopRunning())
            SetNestedLoopStopCode(signedParam == -1 ? kStopAll : static_cast<int>(signedParam & 0xFFFF));
        return 0;
    }
    const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    const int mode = static_cast<int>(wParam & 0xF);
    const WPARAM style = wParam & ~static_cast<WPARAM>(0xF);
    if (mode == 1) {
        if (style) {
            const int answer = MessageBox(mainWindow, text, GetAppName().c_str(), boxStyle(style));
            return answer == IDOK || answer == IDYES ? 1 : answer == IDCANCEL ? 2 : 0;
        }
        DialogBoxIndirectParam(
            AppInstance(), &kMessageTemplate, mainWindow, &modalMessageProc, reinterpret_cast<LPARAM>(text));
        return 0;
    }
    // A wait replaces the ones still queued.
    MSG stale;
    while (PeekMessage(&stale, mainWindow, MSG_MACRO_MESSAGE, MSG_MACRO_MESSAGE, PM_REMOVE)) { }
    if (macroMessages().messageWindow)
        return 0;
    // A headless batch run has nobody to read the window or click: a wait
    // for the user's OK (mode 0 with a text) or for a click (mode 3) would
    // never end.  The text goes to the error output and the wait ends as
    // the window's button ends it.  (A wait without a text is ended by
    // another party and still waits.)
    if (IsBatchRun() && IsHeadless() && ((mode == 0 && *text) || mode == 3)) {
        if (*text)
            std::fprintf(stderr, "%s: %s\n", GetAppName().c_str(), text);
        return mode == 3 ? -12 : 0;
    }
    if (mode != 2 && *text)
        macroMessages().messageWindow = createWaitWindow(mainWindow, text);
    int loopMode = 0;
    if (mode == 3) {
        macroMessages().waitResult = -6;
        loopMode = 1;
    } else if (mode == 0) {
        loopMode = 2;
    }
    macroMessages().clickWait = mode == 3;
    // Stop codes are 16 bits wide (a stop value passes its low 16 bits), so
    // the id is compared in that width; no id reaches 0x8300 (-32000).
    RunNestedMessageLoop(0, waitId & 0xFFFF, loopMode);
    macroMessages().clickWait = false;
    LRESULT result = 1;
    if (macroMessages().messageWindow) {
        HWND window = macroMessages().messageWindow;
        macroMessages().messageWindow = nullptr;
        DestroyWindow(window);
        result = 0;
    }
    return mode == 3 ? macroMessages().waitResult : result;
}

// A request of this process to the client library's entry for a command
// that the entry would only hand back to this window: served here at once,
// with the arguments as the entry would pass them.  Requests of other
// processes, and every other request, go through the library as before.
bool serveOwnCommand(HWND mainWindow, const MacroRequest& request, LRESULT* answer)
{
    constexpr char kClientModule[] = "VTMCALL32";
    constexpr char kClientEntry[] = "MacroExecFunction";
    if (request.size != MACRO_REQUEST_SIZE || request.argCount > MACRO_MAX_ARGS
        || std::strncmp(request.module, kClientModule, sizeof request.module) != 0
        || std::strncmp(request.procedure, kClientEntry, sizeof request.procedure) != 0)
        return false;
    const auto command = static_cast<WORD>(request.command & 0xFFFF);
    MacroCommandArgs args {};
    if (!VtMcallForwardedCommand(&request, command, &args))
        return false;
    const MacroCommandHandler handler = macroMessages().commandHandler;
    *answer = handler ? handler(mainWindow, command, reinterpret_cast<LPARAM>(&args)) : MCR_NO_PROCEDURE;
    // The program says why it refused a command; only a command nobody
    // serves (-4) is left for the macro's side to say.
    if (*answer < 0 && *answer != MCR_NO_PROCEDURE)
        VtMcallNoteFailureSaid();
    return true;
}

} // namespace

bool IsWaitingForImagePick()
{
    return macroMessages().clickWait;
}

void AnswerImagePick(int docId)
{
    macroMessages().waitResult = docId;
    macroMessages().clickWait = false;
}

LRESULT HandleMacroMessage(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case MSG_MACRO_COMMAND: {
        // The argument list is an address of this process: another process
        // sends its command as a macro request, which arrives here again
        // from inside (VTMCALL32's entry).
        if (vtsysMessageSenderProcess() != 0)
            return -4;
        RunningScope running;
        return macroMessages().commandHandler
            ? macroMessages().commandHandler(mainWindow, static_cast<UINT>(wParam & 0xFFFF), lParam)
            : -4;
    }
    case MSG_MACRO_MESSAGE:
        return macroMessage(mainWindow, wParam, lParam);
    case MSG_NEXT_UNIQUE_ID: {
        const int id = macroMessages().counter;
        macroMessages().waitId = id;
        macroMessages().counter = id - 1 < kLastId ? kFirstId : id - 1;
        return id;
    }
    case MSG_RUN_ON_UI_THREAD: {
        // The record names an address to call: only callers inside this
        // process can mean one.
        if (vtsysMessageSenderProcess() != 0 || !lParam)
            return 0;
        const auto* call = reinterpret_cast<const UiThreadCall*>(lParam);
        if (!call->procedure)
            return 0;
        RunningScope running;
        return call->procedure(mainWindow, wParam, call->userData, progressAddress());
    }
    case MSG_MACRO_REQUEST: {
        // A request record of this process is an address; another process
        // names its request by packet id only.
        if (vtsysMessageSenderProcess() != 0 && lParam)
            return MCR_BAD_PACKET;
        // A stop signal cancelled an operation of the batch run's macro:
        // what the macro would do after it (saving a half-done result) is
        // not done; the macro ends at its next check.
        if (OperationStoppedBySignal() && IsBatchRun()) {
            static bool said = false;
            if (!said) {
                said = true;
                std::fprintf(stderr, "%s: stopped by a signal: the macro's further commands are not run.\n",
                    GetAppName().c_str());
            }
            return -1;
        }
        RunningScope running;
        if (wParam == 0)
            if (const auto* request = reinterpret_cast<const MacroRequest*>(lParam))
                if (LRESULT answer = 0; serveOwnCommand(mainWindow, *request, &answer))
                    return answer;
        return CallMacroFunc(
            mainWindow, static_cast<DWORD>(wParam), reinterpret_cast<MacroRequest*>(lParam), progressAddress());
    }
    case MSG_MACRO_RUNNING: {
        const int previous = SetMacroRunningFlag(lParam ? 1 : 0);
        return previous;
    }
    default:
        return 0;
    }
}

void SetMacroCommandHandler(MacroCommandHandler handler)
{
    macroMessages().commandHandler = handler;
}
HWND GetMacroMessageWindow()
{
    return macroMessages().messageWindow;
}
