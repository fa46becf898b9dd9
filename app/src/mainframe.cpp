// The main frame and its window procedure: routes the system's private
// messages, records window actions and runs the closing sequence.
#include "mainframe.h"

#include "appfw/app.h"
#include "appmsg.h"
#include "command.h"
#include "fileopen.h"
#include "macromsg.h"
#include "menu.h"
#include "menu_help.h"
#include "menu_select.h"
#include "record.h"
#include "request.h"
#include "settings.h"
#include "signon.h"
#include "statusbar.h"
#include "strings_app.h"
#include "toolevent.h"
#include "toolbar.h"
#include "toolmod.h"
#include "toolproto.h"
#include "vtaoi32.h"
#include "vtmcall32.h"
#include "vtutil/placement.h"
#include "vtsys/shellapi.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>
#include <sys/stat.h>

extern "C" void vtsysCancelModalWindows(void);

namespace {

constexpr UINT_PTR kTitleTimer = 1;
// Retries a close asked for by a signal while a modal box or dialog held the
// frame: the close runs once the program is back in its own loop.
constexpr UINT_PTR kSignalCloseTimer = 2;
// Ends every nested loop that watches the stop code, whatever code that loop was started with.
constexpr int kStopAll = 0x8300;

// Empty until the image windows install their hooks, so each member is tested before it is called.
ImageWindowHooks g_imageHooks;
int g_nestedDepth = 0;
// Shared by all nesting depths: a nested loop clears it on entry and again on leaving.
int g_stopCode = 0;
bool g_skinned = false;

bool fileOpens(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Returns null when the menu file yields no bar. The About item goes to the end of the last
// column, and only if that column is a submenu; an empty bar is returned without it.
HMENU buildMenuBar(const std::string& menuFile)
{
    HMENU bar = MenuFileReader(menuFilePath(menuFile).c_str());
    if (!bar)
        return nullptr;
    const int count = GetMenuItemCount(bar);
    if (HMENU last = count > 0 ? GetSubMenu(bar, count - 1) : nullptr) {
        char text[200];
        snprintf(text, sizeof text, LoadText(IDS_ABOUT_ITEM), GetAppName().c_str());
        AppendMenu(last, MF_STRING, 704, text);
    }
    return bar;
}

// Asks when the preference wants it or the current menu file cannot be opened. A cancelled or
// empty choice leaves name and preferences as they were, so a missing file then also leaves the
// frame without a menu bar.
void chooseMenuFileAtStart(HWND frame)
{
    auto& settings = programSettings();
    std::string name = GetMenuFileName();
    const bool exists = fileOpens(menuFilePath(name));
    if (settings.promptForMenuOnStartup || !exists) {
        MenuChoice choice = ChooseMenuFile(frame, name, !exists, settings.promptForMenuOnStartup != 0);
        if (choice.ok && !choice.fileName.empty()) {
            SetMenuFileName(choice.fileName);
            settings.promptForMenuOnStartup = choice.promptOnStartup ? 1 : 0;
            settings.lastMenu = menuFileBaseName(choice.fileName);
        }
    }
}

void recordWindowRect(HWND window, bool size)
{
    // Reads the whole window's rectangle, since the parameters of WM_MOVE and WM_SIZE describe
    // only the client area.
    RECT r {};
    GetWindowRect(window, &r);
    if (size)
        RecordStatement("VtAppSize(%d, %d)", r.right - r.left + 1, r.bottom - r.top + 1);
    else
        RecordStatement("VtAppMove(%d, %d)", r.left, r.top);
}

void showMenuHelp(UINT id, UINT flags, HMENU menu)
{
    const MenuItemEntry* entry = findMenuEntry(id);
    // WM_MENUSELECT reports a closed menu as flags 0xFFFF with a null menu handle.
    const bool closing = flags == 0xFFFF && !menu;
    if (entry) {
        if (closing || (flags & MF_POPUP) || !entry->module.empty() || entry->kind == MEK_HTMLHELP)
            return;
        if (!entry->text.empty())
            SetStatusText(0, entry->text.c_str());
        return;
    }
    // Closing has to be tested before MF_POPUP: 0xFFFF contains that bit too, and a closed menu
    // would otherwise show the prompt for an open one.
    if (closing)
        ControlIpc(1, 0, 0);
    else if (flags & MF_POPUP)
        SetStatusText(0, LoadText(IDS_CHOOSE_FROM_MENU));
    else
        SetStatusText(0, "  ");
}

// Has two halves: up to the refusal check nothing is torn down and anyone may object; after it the
// close can no longer be stopped. Returns 0 either way, so WM_CLOSE does not reach the framework's
// default handling.
LRESULT closeSequence(HWND window, WPARAM wParam, LPARAM lParam)
{
    int mayClose = 1;
    BroadcastToolEvent(window, 0, TE_QUERY_CLOSE_APP, 0, reinterpret_cast<LPARAM>(&mayClose));
    // Tools are asked first and the images last, because ConfirmCanExit may already close or
    // discard images and should run only when nobody else objects. A refusal also drops the signal
    // mark, so a later close by the user is an ordinary one with prompts.
    if (!mayClose || AskResidentToolToClose() || !ConfirmCanExit(window)) {
        SetCloseFromSignal(false);
        return 0;
    }
    // Lets a nested loop that is dispatching this very message leave once the handler returns.
    g_stopCode = kStopAll;
    // Tools hear of the exit while they are still loaded, and they are unloaded while the frame
    // still exists. DestroyWindow comes last: its WM_DESTROY saves the frame's state and posts the
    // quit message.
    BroadcastToolEvent(window, 1, TE_APP_EXIT, wParam, lParam);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SetShuttingDown(true);
    UnloadAllTools();
    RecordStatement("VtAppExit()");
    DestroyWindow(window);
    return 0;
}

void saveFrameState(HWND window)
{
    SaveWindowPlacement(window, window, PREFERENCES_SECTION, "AppWinPos");
    SavePreferences(window);
}

} // namespace

void SetImageWindowHooks(ImageWindowHooks hooks)
{
    g_imageHooks = std::move(hooks);
}

bool RegisterMainFrameClass(HINSTANCE instance)
{
    WNDCLASS wc {};
    // A repeated call succeeds without registering again, provided the existing class has the
    // framework's window procedure and the same 20 extra bytes.
    if (GetClassInfo(instance, MAIN_FRAME_CLASS, &wc) && wc.lpfnWndProc == appfw::frameworkWindowProc
        && wc.cbWndExtra == 20)
        return true;
    // A class background may be a system colour index plus one in place of a real brush.
    return appfw::registerFrameworkClass(instance, MAIN_FRAME_CLASS, 0, 20, nullptr,
        reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1)));
}

// Builds the frame in a fixed order: window, settings paths, menu choice, menu bar, preferences,
// then the bars and the layout. Returns null when the class or the window cannot be made; a
// missing menu bar is not a failure.
HWND CreateMainFrame(HINSTANCE instance)
{
    if (!RegisterMainFrameClass(instance))
        return nullptr;
    auto* mainFrame = new CMainFrame;
    if (!mainFrame->createFrame(GetAppName(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN)) {
        delete mainFrame;
        return nullptr;
    }
    HWND frame = mainFrame->hwnd();
    if (appfw::Application* application = appfw::app())
        application->setMainWindow(mainFrame);
    // The settings store asks the main window for its key, so the frame is
    // published before any setting is read.
    SetMainWindow(frame);
    // A reference, so these paths take effect at once; they are set before the first settings are
    // loaded below.
    auto& env = preferenceEnvironment();
    env.iniPath = GetProfilePath();
    env.logsFolder = GetLogsFolder();
    LoadMenuPromptSettings(frame);
    chooseMenuFileAtStart(frame);

    // Works on a copy, which keeps the fields not set here; the changes count only after
    // setMenuEnvironment.
    MenuEnvironment menuEnv = menuEnvironment();
    menuEnv.programFolder = GetProgramFolder();
    menuEnv.executableFolder = GetProgramFolder();
    menuEnv.isModuleLoaded = [](const std::string& module) { return IsModuleCached(module.c_str()); };
    setMenuEnvironment(menuEnv);
    // The name is fetched again because the start-up choice may have replaced it.
    HMENU bar = buildMenuBar(GetMenuFileName());
    if (bar) {
        // The column the menu file marks as the Window menu lists the image
        // windows.
        mainFrame->mdiSetMenu(bar, menuItemTable().windowMenu);
        DrawMenuBar(frame);
    }
    LoadPreferences(frame);
    SetWindowText(frame, GetAppName().c_str());
    if (bar)
        PostBuildMenuFixups(bar);
    if (programSettings().prfMacroLogging)
        OpenAuditLog(1);
    // The skinned window style needs an outside control that this platform
    // does not have: the frame always runs unskinned.
    g_skinned = false;
    // Posted rather than sent, so the command runs from the message loop, after the status bar and
    // toolbar below exist.
    if (programSettings().prfDarkMode)
        PostMessage(frame, WM_COMMAND, 668, 0);

    DragAcceptFiles(frame, TRUE);
    BindStatusBar(frame);
    CreateStatusBar(frame);
    CreateToolsToolbar(frame);
    // Needs both bars in place, as it takes the status bar's height off the area of the MDI
    // client.
    mainFrame->recalcLayout();
    SetTimer(frame, kTitleTimer, 1000, nullptr);
    return frame;
}

// Returns 1 when the program may end, 0 when it must stay open. Serves both WM_CLOSE and the end
// of the session, and has side effects: on success the images may already be closed or discarded.
int ConfirmCanExit(HWND owner)
{
    if (!GetTransientToolIdle()) {
        ShowAppError(owner, "%s", LoadText(IDS_CLOSE_DIALOGS_FIRST));
        return 0;
    }
    // Both conditions are needed: a signal during a run with a screen still goes through the
    // normal closing of images, where the user can answer.
    if (IsCloseFromSignal() && IsHeadless()) {
        // Nobody can answer a save prompt: keep the modified images in a
        // recovery folder instead, and close only when all were written.
        std::vector<RecoveryDocument> documents;
        if (g_imageHooks.modifiedDocuments)
            documents = g_imageHooks.modifiedDocuments();
        bool allSaved = true;
        SaveRecoveryDocuments(documents, &allSaved);
        if (!allSaved) {
            std::fprintf(
                stderr, "%s: not every modified image could be saved; the program stays open.\n", GetAppName().c_str());
            return 0;
        }
        // Comes only after every document was written, since discarding drops the changes in
        // memory.
        if (g_imageHooks.discardAll)
            g_imageHooks.discardAll();
        return 1;
    }
    // Without image windows installed there is nothing to ask about, so the exit is allowed.
    return g_imageHooks.closeAll ? (g_imageHooks.closeAll(owner) ? 1 : 0) : 1;
}

int GetNestedLoopStopCode()
{
    return g_stopCode;
}
void SetNestedLoopStopCode(int code)
{
    // The loop compares the code only after it has handled a message, so a new code takes effect
    // at the end of the current one and does not wake a waiting loop.
    g_stopCode = code;
}
bool IsNestedLoopRunning()
{
    return g_nestedDepth > 0;
}

// Runs messages until a stop condition holds and returns the wParam of the last message. With
// stopCode 5, mode 0 ends on 5 or 0x8300, while mode 2 ends on 0x8300 alone. With stopCode 0
// outside mode 2, the cleared code already matches, so one message is handled unless its handler
// sets another code. A nonzero runUntilQuit ignores stop codes.
int RunNestedMessageLoop(int runUntilQuit, int stopCode, int mode)
{
    ++g_nestedDepth;
    g_stopCode = 0;
    MSG msg {};
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        // The resident hook comes first, then the front tool window's dialog keys; a message taken
        // by either must not be dispatched a second time.
        bool consumed = OfferToResidentHook(&msg) != 0;
        if (!consumed && GetFrontToolWindow() && IsDialogMessage(GetFrontToolWindow(), &msg))
            consumed = true;
        if (!consumed) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Checked even for a consumed message, so releasing the left button ends mode 1 whoever
        // handled it.
        if (mode == 1 && msg.message == WM_LBUTTONUP)
            break;
        if (!runUntilQuit) {
            if (mode == 2 ? g_stopCode == kStopAll : (g_stopCode == stopCode || g_stopCode == kStopAll))
                break;
        }
    }
    // GetMessage has removed the quit message from the queue; posting it again lets the enclosing
    // loop end as well, with the same exit code.
    if (msg.message == WM_QUIT)
        PostQuitMessage(static_cast<int>(msg.wParam));
    --g_nestedDepth;
    g_stopCode = 0;
    return static_cast<int>(msg.wParam);
}

// Called for every key the frame receives and acts on F1 alone. The context number comes from the
// program first, then from the active tool, which fills it in through the pointer; if both leave
// 0, the contents page opens.
int ShowContextHelp(UINT key)
{
    if (key != VK_F1)
        return 1;
    int id = GetHelpContextId();
    if (!id)
        SendToActiveSlot(GetMainWindow(), 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&id));
    if (id)
        showMainHelp(HH_CMD_CONTEXT, nullptr, static_cast<DWORD>(id));
    else
        showMainHelp(HH_CMD_CONTENTS, nullptr, 0);
    return 1;
}

CMainFrame::CMainFrame()
{
    // CreateMainFrame allocates the frame with new and deletes it only when creation fails;
    // afterwards its release is left to the framework.
    setAutoDelete(true);
}

bool CMainFrame::preCreateWindow(CREATESTRUCT& cs)
{
    // The frame's class is registered for the program's module, also when
    // no application object names an instance.
    if (!cs.hInstance)
        cs.hInstance = AppInstance();
    return MdiFrameWnd::preCreateWindow(cs);
}

void CMainFrame::recalcLayout(bool notify)
{
    // The base class must run first: it computes m_clientArea, from which the status bar's strip
    // is then cut.
    MdiFrameWnd::recalcLayout(notify);
    HWND bar = GetStatusBarWindow();
    if (!bar || GetParent(bar) != m_hwnd)
        return;
    const int height = PositionStatusBar();
    // Looks at the bar's own style bit, because IsWindowVisible would also say no while the frame
    // itself is still hidden.
    if (!(GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE) || height <= 0)
        return;
    RECT area = m_clientArea;
    // An area from 30 to 600 with a bar of 20 ends at 580. In a frame too low for the bar the
    // bottom stops at the top, so the MDI client's height does not become negative.
    area.bottom = std::max(area.top, area.bottom - height);
    m_clientArea = area;
    if (m_mdiClient)
        MoveWindow(m_mdiClient, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

// A case that breaks goes on to the framework's procedure at the end; a case that returns keeps
// the message from it.
LRESULT CMainFrame::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = m_hwnd;
    switch (message) {
    case WM_MOVE:
        if (!IsIconic(window))
            recordWindowRect(window, false);
        break;
    case WM_SIZE:
        // Maximising and minimising are left out here, as WM_SYSCOMMAND records them as statements
        // of their own.
        if (!IsIconic(window) && wParam == SIZE_RESTORED)
            recordWindowRect(window, true);
        // The framework's layout places the status bar and the MDI client.
        break;
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE:
    case WM_ACTIVATEAPP:
        BroadcastToolEvent(window, 1, message, wParam, lParam);
        break;
    case WM_CLOSE:
        if (IsCloseFromSignal() && !IsWindowEnabled(window)) {
            // A box or dialog is up: answer it as Escape would (nobody is
            // there to), and close once the frame is free again.
            vtsysCancelModalWindows();
            // Setting a timer with the same id replaces it, so repeated signals do not pile up
            // timers. The frame is then checked four times a second.
            SetTimer(window, kSignalCloseTimer, 250, nullptr);
            return 0;
        }
        return closeSequence(window, wParam, lParam);
    case WM_QUERYENDSESSION: {
        int mayEnd = 1;
        BroadcastToolEvent(window, 0, message, 0, reinterpret_cast<LPARAM>(&mayEnd));
        // A nonzero answer only permits the end of the session; tools are not unloaded until
        // WM_ENDSESSION confirms it.
        return mayEnd ? ConfirmCanExit(window) : 0;
    }
    case WM_ENDSESSION:
        // Zero means the session goes on after all, so the tools must stay loaded.
        if (wParam) {
            BroadcastToolEvent(window, 1, TE_APP_EXIT, wParam, lParam);
            UnloadAllTools();
        }
        return 0;
    case WM_KEYDOWN:
    case MSG_KEY_FORWARD:
        ShowContextHelp(static_cast<UINT>(wParam));
        return 0;
    case WM_COMMAND: {
        LRESULT result = 0;
        // The program's own commands take precedence, then the framework's file commands; what
        // neither handles falls through to the base class.
        if (MainCommandDispatcher(window, wParam, lParam, &result))
            return result;
        if (HandleFrameworkFileCommand(LOWORD(wParam)))
            return 0;
        break;
    }
    case WM_SYSCOMMAND:
        // The system uses the low four bits itself: maximising by a double click on the caption
        // arrives as 0xF032 and matches SC_MAXIMIZE, 0xF030, only after masking. The action itself
        // follows in the base class.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            RecordStatement("VtAppMinimize()");
            break;
        case SC_MAXIMIZE:
            RecordStatement("VtAppMaximize()");
            break;
        case SC_RESTORE:
            RecordStatement("VtAppRestore()");
            break;
        default:
            break;
        }
        break;
    case WM_MENUSELECT:
        showMenuHelp(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == kTitleTimer)
            AlternateMainTitle();
        if (wParam == kSignalCloseTimer && IsWindowEnabled(window)) {
            // Stopped before the close is posted, so that one attempt is made; if another dialog
            // is up by then, WM_CLOSE starts the timer again.
            KillTimer(window, kSignalCloseTimer);
            PostMessage(window, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_DROPFILES:
        OpenDroppedFiles(reinterpret_cast<HANDLE>(wParam));
        return 0;
    case MSG_OPEN_FILE_ATOM:
        return OpenFileFromAtom(window, static_cast<ATOM>(wParam));
    case MSG_OPEN_SCRIPT_ATOM:
        return OpenScriptFromAtoms(window, static_cast<ATOM>(wParam), static_cast<ATOM>(lParam));
    case MSG_APP_REQUEST:
        return DispatchAppRequest(window, wParam, lParam);
    case MSG_MACRO_RECORD:
        return HandleMacroRecord(window, wParam, lParam);
    case MSG_TOOL_NOTIFY:
        BroadcastToolEvent(window, 1, message, wParam, lParam);
        return 0;
    case WM_DESTROY:
        // The window still exists during WM_DESTROY, so its placement can be read; once the handle
        // is gone it could not be saved.
        saveFrameState(window);
        AoiSaveToFile(window);
        KillTimer(window, kTitleTimer);
        PostQuitMessage(0);
        return 0;
    default:
        // Reached only by messages without a case above, so those cases win over the macro
        // messages.
        if (IsMacroMessage(message))
            return HandleMacroMessage(window, message, wParam, lParam);
        break;
    }
    return MdiFrameWnd::windowProc(message, wParam, lParam);
}
