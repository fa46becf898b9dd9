// The main frame and its window procedure: routes the system's private
// messages, records window actions and runs the closing sequence.
#include "ui/mainframe.h"
#include "ui/state.h"

#include "appfw/app.h"
#include "model/programinfo.h"
#include "vtproto/appmsg.h"
#include "model/clipboard_image.h"
#include "ui/command.h"
#include "ui/fileopen.h"
#include "ui/macromsg.h"
#include "model/menu.h"
#include "model/menu_help.h"
#include "ui/macromenu.h"
#include "ui/menu_merge_dlg.h"
#include "ui/menu_select.h"
#include "model/record.h"
#include "model/script.h"
#include "requests/dispatch.h"
#include "vtproto/apprequest.h"
#include "model/settings.h"
#include "ui/signon.h"
#include "ui/statusbar.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "ui/toolbar.h"
#include "model/toolmod.h"
#include "vtproto/toolproto.h"
#include "vtbase/file.h"
#include "vtaoi32.h"
#include "corimg.h"
#include "ui/imagewin.h"
#include "ui/imagewin_classes.h"
#include "vtins32.h"
#include "vtmcall32.h"
#include "vtutil/placement.h"
#include "vtsys/shellapi.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

extern "C" void vtsysCancelModalWindows(void);

namespace {

constexpr UINT_PTR kTitleTimer = 1;
// Retries a close asked for by a signal while a modal box or dialog held the
// frame: the close runs once the program is back in its own loop.
constexpr UINT_PTR kSignalCloseTimer = 2;
constexpr int kStopAll = 0x8300;

FrameContext& frameState()
{
    return Ui().frame;
}

// A regular file that opens for reading (a pipe is not waited on).
bool fileOpens(const std::string& path)
{
    int fd = -1;
    if (vtbase::openRegularFile(path, vtbase::kLargestMenuFile, fd) != 0)
        return false;
    ::close(fd);
    return true;
}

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

} // namespace

void ChooseMenuFileAtStart(HWND frame)
{
    auto& settings = programSettings();
    // The menu file read last, unless the command line names one for this
    // run.
    if (!IsMenuFileFromCommandLine() && !settings.lastMenu.empty())
        SetMenuFileName(settings.lastMenu);
    const bool exists = fileOpens(menuFilePath(GetMenuFileName()));
    if (settings.promptForMenuOnStartup || !exists) {
        MenuChoice choice = ChooseMenuFile(frame, GetMenuFileName(), !exists, settings.promptForMenuOnStartup != 0);
        if (choice.ok && !choice.fileName.empty()) {
            SetMenuFileName(choice.fileName);
            settings.promptForMenuOnStartup = choice.promptOnStartup ? 1 : 0;
        }
    }
    // LastMenu names the menu file read last, chosen or not: a headless
    // start has nobody to choose, and its next start reads the same menu.
    if (!IsMenuFileFromCommandLine() && fileOpens(menuFilePath(GetMenuFileName())))
        settings.lastMenu = menuFileBaseName(GetMenuFileName());
}

namespace {

void recordWindowRect(HWND window, bool size)
{
    RECT r {};
    GetWindowRect(window, &r);
    if (size)
        RecordStatement("VtAppSize(%d, %d)", r.right - r.left + 1, r.bottom - r.top + 1);
    else
        RecordStatement("VtAppMove(%d, %d)", r.left, r.top);
}

constexpr UINT kItemRecordMacro = 750;
constexpr UINT kItemMacros = 751;
// The macro menu's items: one per macro of the current script, a separator
// and the run dialog.
constexpr UINT kFirstMacroItem = 5000;
constexpr UINT kLastMacroItem = 5102;

// Items that start a macro or a recording: greyed while a macro runs.
bool startsMacroOrRecording(UINT id)
{
    return id == kItemRecordMacro || id == kItemMacros || (id >= kFirstMacroItem && id <= kLastMacroItem);
}

void showMenuHelp(UINT id, UINT flags, HMENU menu)
{
    // Greyed while a macro runs (or waits at a breakpoint): the status bar
    // says why.
    if (!(flags & MF_POPUP) && flags != 0xFFFF && startsMacroOrRecording(id) && MacroRunActive()) {
        SetStatusText(0, LoadText(IDS_NOT_WHILE_MACRO_RUNS));
        return;
    }
    const MenuItemEntry* entry = findMenuEntry(id);
    const bool closing = flags == 0xFFFF && !menu;
    if (entry) {
        if (closing || (flags & MF_POPUP))
            return;
        // A greyed tool says why: its module is not there.
        if (entry->flags & MIF_UNAVAILABLE) {
            SetStatusText(0, LoadText(IDS_TOOL_NOT_INSTALLED));
            return;
        }
        if (!entry->module.empty() || entry->kind == MEK_HTMLHELP)
            return;
        if (!entry->text.empty())
            SetStatusText(0, entry->text.c_str());
        return;
    }
    if (closing)
        ControlIpc(1, 0, 0);
    else if (flags & MF_POPUP)
        SetStatusText(0, LoadText(IDS_CHOOSE_FROM_MENU));
    else
        SetStatusText(0, "  ");
}

constexpr int kSignalCloseTicksLimit = 20; // 5 seconds

// The signal-close timer: the close goes on once the frame is free again.
// A modal window that does not take the Escape answer (a loop of a tool
// that never ends, a dialog that refuses Cancel) does not keep the program
// up: after a bound the modified images are kept in the recovery folder and
// the program ends.
void keepModifiedImages(bool* allSaved);

void waitForModalEndAfterSignal(HWND window)
{
    if (IsWindowEnabled(window)) {
        KillTimer(window, kSignalCloseTimer);
        PostMessage(window, WM_CLOSE, 0, 0);
        return;
    }
    if (++frameState().signalCloseTicks < kSignalCloseTicksLimit) {
        vtsysCancelModalWindows();
        return;
    }
    KillTimer(window, kSignalCloseTimer);
    std::fprintf(stderr, "%s: a dialog did not close; the program ends.\n", GetAppName().c_str());
    bool allSaved = true;
    keepModifiedImages(&allSaved);
    std::fflush(stderr);
    _exit(allSaved ? 0 : 1);
}

} // namespace

bool TellToolsOfExit(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (frameState().toolsEnded)
        return false;
    frameState().toolsEnded = true;
    BroadcastToolEvent(window, 1, TE_APP_EXIT, wParam, lParam);
    return true;
}

void DestroyFrameAndTools(HWND frame)
{
    TellToolsOfExit(frame, 0, 0);
    // A tool's window still open (a result list a macro left open) is
    // destroyed with the frame: its procedure runs in the tool's code, so
    // the tools are unloaded only after it.
    DestroyWindow(frame);
    UnloadAllTools();
}

namespace {

LRESULT closeSequence(HWND window, WPARAM wParam, LPARAM lParam)
{
    int mayClose = 1;
    BroadcastToolEvent(window, 0, TE_QUERY_CLOSE_APP, 0, reinterpret_cast<LPARAM>(&mayClose));
    if (!mayClose || AskResidentToolToClose() || !ConfirmCanExit(window)) {
        // A macro that runs was asked to stop: the close follows its end.
        if (!mayClose && GetScriptRunFlag())
            NoteCloseDuringRun(IsCloseFromSignal());
        SetCloseFromSignal(false);
        return 0;
    }
    frameState().stopCode = kStopAll;
    TellToolsOfExit(window, wParam, lParam);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SetShuttingDown(true);
    RecordStatement("VtAppExit()");
    DestroyFrameAndTools(window);
    return 0;
}

// ---- Enabling the menu items when a menu opens -----------------------------------

constexpr UINT kItemReload = 112;
constexpr UINT kItemPaste = 3002;
constexpr UINT kItemNewFromClipboard = 3003;
constexpr UINT kItemInsertFrames = 3103;
constexpr UINT kItemAppendFrames = MENU_FRAMES_APPEND;
constexpr UINT kItemReportGenerator = 3009;
constexpr UINT kItemScreenCaptureOptions = 110;
// Any of these flags makes an item depend on the active image.
constexpr DWORD kImageDependentFlags = 0x76B0F;
// Tagged data block whose presence greys MIF_NO_TAG_920 items.
constexpr int kTagNoProcessing = -920;

void enableItem(HMENU menu, UINT id, bool enabled)
{
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

LONG imageLong(int image, int code)
{
    LONG value = 0;
    if (image < 0 || CorImgControl(image, code, 0, 0, &value) != 0)
        return 0;
    return value;
}

// More than one frame and a working frame range in use (of more than one
// frame when `rangeOfSeveral`).
bool frameRangeInUse(int image, bool rangeOfSeveral)
{
    if (imageLong(image, COR_CTL_FRAME_COUNT) <= 1)
        return false;
    COR_FRAME_RANGE range {};
    return CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on
        && (!rangeOfSeveral || range.count > 1);
}

bool isSequence(int image)
{
    return frameRangeInUse(image, true);
}

bool isImageOnClipboard()
{
    return IsImageOnClipboard();
}

// The commands of embedded objects: embedding needs the object linking of
// another system, so they stay in the menus, greyed, their menu help saying
// why.
constexpr UINT kObjectCommands[] = {57856, 32768, 32769};

bool fileExists(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether a menu item entry is enabled for the facts of the active window.
bool entryEnabled(const MenuItemEntry& entry, int image, DWORD typeBit, bool sequence, bool twoWindows, bool noImage)
{
    const DWORD flags = entry.flags;
    if (flags & MIF_UNAVAILABLE)
        return false;
    if (!(flags & kImageDependentFlags))
        return true;
    if (image < 0)
        return !noImage;
    if ((flags & MIF_TYPE_MASK) && !(flags & MIF_TYPE_MASK & typeBit))
        return false;
    if (flags & MIF_SEQUENCE_OR_TWO) {
        if (!sequence && !twoWindows)
            return false;
    } else {
        if ((flags & MIF_NEEDS_SEQUENCE) && !sequence)
            return false;
        if ((flags & MIF_NEEDS_TWO_IMAGES) && !twoWindows)
            return false;
    }
    if (flags & MIF_NO_TAG_920) {
        LONG size = 0;
        if (CorImgGetDataSize(image, kTagNoProcessing, &size) == 0 && size != 0)
            return false;
    }
    return true;
}

// Says once for each kind that a batch run refused another process's
// hand-over of a file or a macro.
void refuseHandOver(UINT message)
{
    static bool saidFile = false, saidScript = false;
    bool& said = message == MSG_OPEN_FILE_ATOM ? saidFile : saidScript;
    if (std::exchange(said, true))
        return;
    std::fprintf(stderr, "%s: a batch run opens no %s that another process hands over; refused.\n",
        GetAppName().c_str(), message == MSG_OPEN_FILE_ATOM ? "file" : "macro");
}

// The bars' docking sides, order, visibility and floating places.
constexpr const char* kDockStateSection = "DockState";

void saveFrameState(HWND window)
{
    // A batch run's frame is nobody's session: the user's bars, placement
    // and preferences stay as the user's own instance keeps them.
    if (IsBatchRun())
        return;
    if (auto* frame = dynamic_cast<appfw::FrameWnd*>(appfw::Window::fromHandle(window)))
        frame->saveBarState(kDockStateSection);
    SaveWindowPlacement(window, window, PREFERENCES_SECTION, "AppWinPos");
    SavePreferences(window);
}

} // namespace

void SetImageWindowHooks(ImageWindowHooks hooks)
{
    frameState().imageHooks = std::move(hooks);
}

bool RegisterMainFrameClass(HINSTANCE instance)
{
    // The frame serves the requests: what they ask of the user interface
    // is in place before the first one arrives.
    InstallRequestPort();
    WNDCLASS wc {};
    if (GetClassInfo(instance, MAIN_FRAME_CLASS, &wc) && wc.lpfnWndProc == appfw::frameworkWindowProc
        && wc.cbWndExtra == 20)
        return true;
    return appfw::registerFrameworkClass(instance, MAIN_FRAME_CLASS, 0, 20, nullptr,
        reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1)));
}

HWND CreateMainFrame(HINSTANCE instance)
{
    if (!RegisterMainFrameClass(instance))
        return nullptr;
    auto* mainFrame = new CMainFrame;
    // The title names the active image, whichever way it became active:
    // the frame adds the active image's title to the program's name.
    if (!mainFrame->createFrame(GetAppName(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | appfw::FWS_ADDTOTITLE)) {
        delete mainFrame;
        return nullptr;
    }
    HWND frame = mainFrame->hwnd();
    if (appfw::Application* application = appfw::app())
        application->setMainWindow(mainFrame);
    // The settings store asks the main window for its key, so the frame is
    // published before any setting is read.
    SetMainWindow(frame);
    auto& env = preferenceEnvironment();
    env.iniPath = GetSiteProfilePath();
    env.logsFolder = GetLogsFolder();
    // Recording into the toolbar's script writes it: it is the user's.
    env.toolbarScript = GetDefaultDataFolder() + "Scripts/VTToolbarFunctions.vtm";
    env.resolveDataFolders
        = [](const ProgramSettings& s) { ResolveDataFolders(s.prfSettingsFolderType, s.settingsFolder); };
    LoadMenuPromptSettings(frame);
    // The main menu file's changes reach the site's menu files before one
    // of them is read; a batch run, nobody's session, leaves that offer to
    // the user's own start.
    if (!IsBatchRun())
        CheckMenuUpdateAtStart(frame);
    ChooseMenuFileAtStart(frame);

    MenuEnvironment menuEnv = menuEnvironment();
    menuEnv.programFolder = GetProgramFolder();
    menuEnv.executableFolder = GetProgramFolder();
    menuEnv.isModuleLoaded = [](const std::string& module) { return IsModuleCached(module.c_str()); };
    setMenuEnvironment(menuEnv);
    HMENU bar = buildMenuBar(GetMenuFileName());
    if (bar) {
        // The column the menu file marks as the Window menu lists the image
        // windows; the frame numbers them itself (RebuildWindowMenu), so the
        // MDI client is given no window menu of its own to fill.
        mainFrame->mdiSetMenu(bar, nullptr);
        DrawMenuBar(frame);
    }
    SubclassMdiClient(mainFrame->mdiClient());
    LoadPreferences(frame);
    SetWindowText(frame, GetAppName().c_str());
    if (bar) {
        PostBuildMenuFixups(bar);
        // The menu file's item 756 becomes the macro Insert submenu.
        BuildMacroInsertMenu(frame, 756);
    }
    if (programSettings().prfMacroLogging)
        OpenAuditLog(1);
    // The skinned window style needs an outside control that this platform
    // does not have: the frame always runs unskinned.
    frameState().skinned = false;
    if (programSettings().prfDarkMode)
        PostMessage(frame, WM_COMMAND, MENU_VIEW_DARK_MODE, 0);

    DragAcceptFiles(frame, TRUE);
    BindStatusBar(frame);
    CreateStatusBar(frame);
    CreateToolsToolbar(frame);
    mainFrame->enableDocking(appfw::CBRS_ALIGN_ANY);
    mainFrame->loadBarState(kDockStateSection);
    mainFrame->recalcLayout();
    SetTimer(frame, kTitleTimer, 1000, nullptr);
    return frame;
}

namespace {

// The modified images of a close that nobody answers (a signal's) go to
// the recovery folder; *allSaved false when one could not be written.  The
// images of a batch run are its macro's, not the user's session: a stopped
// run keeps none of them there, and says so.
void keepModifiedImages(bool* allSaved)
{
    std::vector<RecoveryDocument> documents;
    if (frameState().imageHooks.modifiedDocuments)
        documents = frameState().imageHooks.modifiedDocuments();
    *allSaved = true;
    if (!IsBatchRun()) {
        SaveRecoveryDocuments(documents, allSaved);
        return;
    }
    for (const RecoveryDocument& document : documents)
        std::fprintf(stderr, "%s: the batch run was stopped; its modified image %s is not kept.\n",
            GetAppName().c_str(), document.title.c_str());
}

} // namespace

int ConfirmCanExit(HWND owner)
{
    if (!GetTransientToolIdle()) {
        ShowAppError(owner, "%s", LoadText(IDS_CLOSE_DIALOGS_FIRST));
        return 0;
    }
    if (IsCloseFromSignal()) {
        // Nobody answers a save prompt for a signal, on any screen: keep the modified images in a
        // recovery folder instead, and close only when all were written.
        bool allSaved = true;
        keepModifiedImages(&allSaved);
        if (!allSaved) {
            std::fprintf(
                stderr, "%s: not every modified image could be saved; the program stays open.\n", GetAppName().c_str());
            return 0;
        }
        if (frameState().imageHooks.discardAll)
            frameState().imageHooks.discardAll();
        return 1;
    }
    return frameState().imageHooks.closeAll ? (frameState().imageHooks.closeAll(owner) ? 1 : 0) : 1;
}

void UpdateMenuPopup(HMENU popup, int index)
{
    HWND main = GetMainWindow();
    HMENU menu = popup ? popup : (main ? GetMenu(main) : nullptr);
    if (!menu)
        return;
    HWND active = GetActiveImageWindow();
    const ImageWindowRecord* record = active ? GetImageWindowRecord(active) : nullptr;
    const int image = record ? record->image : -1;
    const DWORD typeBit = image >= 0 ? menuTypeFlagOfImageType(static_cast<int>(imageLong(image, COR_CTL_TYPE))) : 0;
    const bool sequence = image >= 0 && isSequence(image);
    const bool twoWindows = ListImageWindows(nullptr, nullptr, 0) >= 2;
    const bool playing = MacroRunActive();
    const bool noImage = image < 0 || playing;

    for (const MenuItemEntry& entry : menuItemTable().entries) {
        if (entry.columnIndex != index || !entry.commandId)
            continue;
        enableItem(menu, entry.commandId, entryEnabled(entry, image, typeBit, sequence, twoWindows, noImage));
    }

    if (image >= 0 || index != 0) {
        switch (index) {
        case 0:
            enableItem(menu, kItemReload, image >= 0 && !ImageTextAttribute(image, COR_CTL_FILE_NAME).empty());
            break;
        case 1: {
            const bool clipboardImage = isImageOnClipboard();
            enableItem(menu, kItemNewFromClipboard, clipboardImage);
            enableItem(menu, kItemPaste, clipboardImage && image >= 0);
            for (UINT id : kObjectCommands)
                enableItem(menu, id, false);
            if (image >= 0 && frameRangeInUse(image, false)) {
                const int command = FindMenuCommand("vtconv32.dll", 2);
                if (command >= 0)
                    enableItem(menu, static_cast<UINT>(command), false);
            }
            break;
        }
        case 2: {
            const bool framesToPaste = image >= 0 && IsVriOnClipboard();
            enableItem(menu, kItemInsertFrames, framesToPaste);
            enableItem(menu, kItemAppendFrames, framesToPaste);
            break;
        }
        case 5:
            enableItem(menu, kItemReportGenerator, fileExists(GetProgramFolder() + "vtrptgen32.exe"));
            break;
        default:
            break;
        }
    }

    const bool recording = GetRecordingFlag() != 0;
    const UINT state = GetMenuState(menu, kItemRecordMacro, MF_BYCOMMAND);
    if (state != static_cast<UINT>(-1))
        ModifyMenu(menu, kItemRecordMacro, MF_BYCOMMAND | MF_STRING | (state & MF_GRAYED), kItemRecordMacro,
            LoadText(recording ? IDS_STOP_RECORDING_ITEM : IDS_RECORD_MACRO_ITEM));
    enableItem(menu, kItemMacros, !recording && !playing);
    if (main)
        EnableMacroInsertMenu(main, recording ? TRUE : FALSE);
    // The screen-capture hot keys are not an option of this program: the
    // item stays greyed.
    enableItem(menu, kItemScreenCaptureOptions, false);
    enableItem(menu, kItemRecordMacro, !playing);
    for (UINT id = kFirstMacroItem; id <= kLastMacroItem; ++id)
        if (GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1))
            enableItem(menu, id, !playing);
    UpdateStatusControls();
}

int GetNestedLoopStopCode()
{
    return frameState().stopCode;
}
void SetNestedLoopStopCode(int code)
{
    frameState().stopCode = code;
}
bool IsNestedLoopRunning()
{
    return frameState().nestedDepth > 0;
}

int RunNestedMessageLoop(int runUntilQuit, int stopCode, int mode)
{
    ++frameState().nestedDepth;
    frameState().stopCode = 0;
    MSG msg {};
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        // The program's own pre-translation, as in its main loop.
        if (!CallMsgFilter(&msg, MSGF_USER)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (mode == 1 && msg.message == WM_LBUTTONUP)
            break;
        if (!runUntilQuit) {
            if (mode == 2 ? frameState().stopCode == kStopAll
                          : (frameState().stopCode == stopCode || frameState().stopCode == kStopAll))
                break;
        }
    }
    if (msg.message == WM_QUIT)
        PostQuitMessage(static_cast<int>(msg.wParam));
    --frameState().nestedDepth;
    frameState().stopCode = 0;
    return static_cast<int>(msg.wParam);
}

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
    MdiFrameWnd::recalcLayout(notify);
    HWND bar = GetStatusBarWindow();
    if (!bar || GetParent(bar) != m_hwnd)
        return;
    const int height = PositionStatusBar();
    if (!(GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE) || height <= 0)
        return;
    RECT area = m_clientArea;
    area.bottom = std::max(area.top, area.bottom - height);
    m_clientArea = area;
    if (m_mdiClient)
        MoveWindow(m_mdiClient, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

LRESULT CMainFrame::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = m_hwnd;
    switch (message) {
    case WM_MOVE:
        if (!IsIconic(window))
            recordWindowRect(window, false);
        break;
    case WM_SIZE:
        if (!IsIconic(window) && wParam == SIZE_RESTORED)
            recordWindowRect(window, true);
        // The framework's layout places the status bar and the MDI client.
        break;
    case WM_ACTIVATEAPP:
        // Also how the macro editor says that it wrote the current script.
        if (wParam)
            ReloadScriptAfterEditorSave();
        BroadcastToolEvent(window, 1, message, wParam, lParam);
        break;
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE:
        BroadcastToolEvent(window, 1, message, wParam, lParam);
        break;
    case WM_CLOSE:
        if (IsCloseFromSignal() && !IsWindowEnabled(window)) {
            // A box or dialog is up: answer it as Escape would (nobody is
            // there to), and close once the frame is free again.
            frameState().signalCloseTicks = 0;
            vtsysCancelModalWindows();
            SetTimer(window, kSignalCloseTimer, 250, nullptr);
            return 0;
        }
        return closeSequence(window, wParam, lParam);
    case WM_QUERYENDSESSION: {
        int mayEnd = 1;
        BroadcastToolEvent(window, 0, message, 0, reinterpret_cast<LPARAM>(&mayEnd));
        return mayEnd ? ConfirmCanExit(window) : 0;
    }
    case WM_ENDSESSION:
        // The tools write their settings; they stay loaded while their
        // windows are open, until the frame's own end.
        if (wParam)
            TellToolsOfExit(window, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
    case MSG_KEY_FORWARD:
        if (RunMacroForHotKey(static_cast<UINT>(wParam)))
            return 0;
        ShowContextHelp(static_cast<UINT>(wParam));
        return 0;
    case WM_COMMAND: {
        LRESULT result = 0;
        if (MainCommandDispatcher(window, wParam, lParam, &result))
            return result;
        if (HandleFrameworkFileCommand(LOWORD(wParam)))
            return 0;
        break;
    }
    case WM_SYSCOMMAND:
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
    case WM_INITMENUPOPUP:
        if (!HIWORD(lParam)) {
            UpdateMacroMenuPopup(reinterpret_cast<HMENU>(wParam));
            UpdateMenuPopup(reinterpret_cast<HMENU>(wParam), static_cast<int>(LOWORD(lParam)));
            if (reinterpret_cast<HMENU>(wParam) == GetWindowMenuPopup(GetMenu(window)))
                RebuildWindowMenu(window);
        }
        break;
    case WM_MENUSELECT:
        showMenuHelp(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == kTitleTimer)
            AlternateMainTitle();
        if (wParam == kSignalCloseTimer)
            waitForModalEndAfterSignal(window);
        return 0;
    case WM_DROPFILES:
        OpenDroppedFiles(reinterpret_cast<HANDLE>(wParam));
        return 0;
    case MSG_OPEN_FILE_ATOM:
    case MSG_OPEN_SCRIPT_ATOM:
        // A batch run takes no hand-over: it runs the macro of its own
        // command line (handed over from inside), and no later start is
        // sent to it.  Another process's files and macros are refused.
        if (IsBatchRun() && vtsysMessageSenderProcess() != 0) {
            refuseHandOver(message);
            return 0;
        }
        if (message == MSG_OPEN_FILE_ATOM && wParam == 0 && lParam == kOwnCommandLineFile)
            return vtsysMessageSenderProcess() == 0 ? OpenOwnCommandLineFile(window) : 0;
        if (message == MSG_OPEN_FILE_ATOM)
            return OpenFileFromAtom(window, static_cast<ATOM>(wParam));
        return OpenScriptFromAtoms(window, static_cast<ATOM>(wParam), static_cast<ATOM>(lParam));
    case MSG_APP_REQUEST:
        return DispatchAppRequest(window, wParam, lParam);
    case MSG_MACRO_RECORD:
        // The statement is an address of the sender: another process hands
        // its statements over through the shared block (WM_COMMAND 0x1500).
        if (lParam && vtsysMessageSenderProcess() != 0)
            return 0;
        return HandleMacroRecord(window, wParam, lParam);
    case MSG_TOOL_NOTIFY:
        PassMessageToTools(window, 1, message, wParam, lParam);
        return 0;
    case WM_RENDERFORMAT:
        RenderClipboardFormat(static_cast<UINT>(wParam));
        return 0;
    case WM_RENDERALLFORMATS:
        RenderAllClipboardFormats();
        return 0;
    case WM_DESTROYCLIPBOARD:
        ReleaseClipboardImage();
        return 0;
    case WM_DESTROY:
        // Other programs keep the standard formats of a copy made here.
        if (GetClipboardOwner() == window && HasClipboardImage())
            RenderAllClipboardFormats();
        // The next frame's tools are told of its end in their turn.
        frameState().toolsEnded = false;
        saveFrameState(window);
        // The areas of interest of a batch run are its own: the user's next
        // start finds the list the user's session left.
        if (!IsBatchRun())
            AoiSaveToFile(window);
        KillTimer(window, kTitleTimer);
        PostQuitMessage(0);
        return 0;
    default:
        if (IsMacroMessage(message))
            return HandleMacroMessage(window, message, wParam, lParam);
        break;
    }
    return MdiFrameWnd::windowProc(message, wParam, lParam);
}
