// The application object: start of the process and of the instance, the
// single-instance test, idle processing and the order of release at exit.
#include "app.h"
#include "context.h"
#include "ui/imagewin.h"

#include "vtproto/appmsg.h"
#include "model/clipboard_image.h"
#include "model/exchange.h"
#include "ksedit.h"
#include "ksgrid32.h"
#include "ui/mainframe.h"
#include "ui/progress.h"
#include "model/record.h"
#include "model/script.h"
#include "ui/command.h"
#include "ui/macromenu.h"
#include "ui/spinclass.h"
#include "ui/model_port.h"
#include "ui/output.h"
#include "ui/macromsg.h"
#include "model/settings.h"
#include "ui/signon.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "model/toolmod.h"
#include "vtproto/toolproto.h"
#include "vtaoi32.h"
#include "vtbas32.h"
#include "vtfile32.h"
#include "vtmcall32.h"
#include "vtrpt32.h"
#include "opxaoi.h"
#include "model/render.h"
#include "requests/dispatch.h"
#include "requests/state.h"
#include "ui/toolbar.h"
#include "tvichw32.h"
#include "vtutil/display.h"
#include "vtutil/placement.h"
#include "vtutil/settings.h"
#include "vtutil/sharedmem.h"
#include "vtbase/file.h"

#include <vtsys/winreg.h>
#include <vtsys/winshare.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

extern "C" int vtsysIsHeadless(void);
extern "C" const char* vtsysRuntimeFolderProblem(void);

namespace {

StartupState& app()
{
    return Program().startup;
}

ProgramInfo& info()
{
    return Model().program;
}

// Outside the application context on purpose: the signal thread reads the
// signal flags for the whole life of the process, before the application
// exists and after it is gone.

std::atomic<bool> g_signalPending {false};
std::atomic<int> g_signalsTaken {0};
std::atomic<bool> g_signalThreadStop {false};
// Never destroyed: a program that ends by exit() elsewhere leaves it running.
std::thread* g_signalThread = nullptr;

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

std::string profileText(const std::string& file, const char* section, const char* key, const char* def, int size)
{
    std::string out(static_cast<size_t>(size) + 1, '\0');
    const DWORD n = GetPrivateProfileString(section, key, def, out.data(), static_cast<DWORD>(size + 1), file.c_str());
    out.resize(std::min<size_t>(n, static_cast<size_t>(size)));
    return out;
}

bool fileExists(const std::string& path)
{
    return vtbase::fileExists(path);
}

} // namespace

// ---- Start-up steps ----------------------------------------------------------

const DisplayResources& GetDisplayResources()
{
    return Program().display;
}

int InitDisplayResources()
{
    FreeDisplayResources();
    DisplayResources d;
    if (HDC screen = GetDC(nullptr)) {
        TEXTMETRIC metrics {};
        if (GetTextMetrics(screen, &metrics)) {
            d.charWidth = metrics.tmAveCharWidth;
            d.lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
        }
        ReleaseDC(nullptr, screen);
    }
    RECT work {};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    d.workWidth = work.right - work.left;
    d.workHeight = work.bottom - work.top;
    d.frameX = GetSystemMetrics(SM_CXFRAME);
    d.frameY = GetSystemMetrics(SM_CYFRAME);
    d.scrollX = d.scrollY = GetSystemMetrics(SM_CXVSCROLL);
    d.captionHeight = GetSystemMetrics(SM_CYSIZE);
    DWORD major = 0, minor = 0, build = 0;
    if (GetWindowsVersion(&major, &minor, &build) == VT_WINVER_8001) {
        d.frameX = d.frameY = major < 8 ? 1 : 6;
        d.captionHeight += major < 8 ? 6 : 4;
    }
    const int style = GetGuiStyle();
    if (style == 1) {
        d.frameX += 2;
        d.frameY += 2;
    }
    d.palette332 = Create332Palette();
    d.greyPalette = CreateGrayPalette();
    LOGFONT font {};
    if (GetObject(GetStockObject(style == 0 ? ANSI_VAR_FONT : DEFAULT_GUI_FONT), sizeof font, &font))
        d.guiFont = CreateFontIndirect(&font);
    if (HBITMAP pattern = VtCntlLoadBitmap(nullptr, "DEADSPACEBMP")) {
        d.deadSpaceBrush = CreatePatternBrush(pattern);
        DeleteObject(pattern);
    }
    Program().display = d;
    return 1;
}

void FreeDisplayResources()
{
    if (Program().display.palette332)
        DeleteObject(Program().display.palette332);
    if (Program().display.greyPalette)
        DeleteObject(Program().display.greyPalette);
    if (Program().display.guiFont)
        DeleteObject(Program().display.guiFont);
    if (Program().display.deadSpaceBrush)
        DeleteObject(Program().display.deadSpaceBrush);
    Program().display = DisplayResources {};
}

int CheckDisplayColours(HWND owner)
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 0;
    const int colourBits = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    ProgramSettings& settings = programSettings();
    if (colourBits >= 8 || settings.messageCount >= 5)
        return 0;
    ++settings.messageCount;
    std::string text = LoadText(IDS_LOW_COLOURS_1);
    for (UINT id : {IDS_LOW_COLOURS_2, IDS_LOW_COLOURS_3, IDS_LOW_COLOURS_4})
        text += LoadText(id);
    ShowAppError(owner, "%s", text.c_str());
    return 1;
}

void ReadStartupSettings()
{
    char cwd[MAX_PATH] = {};
    GetCurrentDirectory(sizeof cwd, cwd);
    std::string folder = withSlash(cwd);
    if (!fileExists(folder + "setup.ini"))
        folder = GetProgramFolder();
    const std::string setup = folder + "setup.ini";
    const char* section = "Startup";
    info().menuLock = static_cast<int>(GetPrivateProfileInt(section, "MenuLock", 1, setup.c_str()));
    info().appName = profileText(setup, section, "AppName", "Vistrel Prime", 63);
    if (info().menuLock == 0)
        info().appName = profileText(folder + "VTWin32.Ini", "Vistrel Prime", "AppName", info().appName.c_str(), 63);
    info().appVersion = profileText(setup, section, "AppVersion", "6.1", 10);
    info().companyName = profileText(setup, section, "CompanyName", "Kestrane Systems, Inc.", 25);
    info().allowNewLook = static_cast<int>(GetPrivateProfileInt(section, "AllowNewLook", 1, setup.c_str()));
    info().nameAndVersion = info().appName + " " + info().appVersion;
    info().registrySubKey.clear();
    GetRegistrySubKey();
}

void ChooseFftLibrary()
{
    // The site's switch of the FFT library variant, in the program folder
    // as the libraries it copies.
    const std::string& ini = GetSiteProfilePath();
    if (GetPrivateProfileInt("FFTLIB", "SwitchMode", 0, ini.c_str()) != 1)
        return;
    WritePrivateProfileString("FFTLIB", "SwitchMode", "0", ini.c_str());
    const int mode = static_cast<int>(GetPrivateProfileInt("FFTLIB", "Mode", 1, ini.c_str()));
    const char* source = mode == 1 ? "OPXFFF32.dll" : mode == 0 ? "OPXFFI32.dll" : nullptr;
    if (!source)
        return;
    // The FFT library variants are not part of this platform; when they are
    // missing the copy is skipped and the program goes on.
    const std::string from = GetProgramFolder() + source;
    if (fileExists(from))
        CopyFile(from.c_str(), (GetProgramFolder() + "OPXFFT32.dll").c_str(), FALSE);
}

void ReadMenuFileOption(const std::vector<std::string>& words)
{
    info().menuFileFromCommandLine = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() < 2 || (w[0] != '-' && w[0] != '/') || (w[1] != 'I' && w[1] != 'i'))
            continue;
        if (w.size() > 2) {
            SetMenuFileName(w.substr(2));
            info().menuFileFromCommandLine = true;
        } else if (i + 1 < words.size() && !words[i + 1].empty() && words[i + 1][0] != '-' && words[i + 1][0] != '/') {
            SetMenuFileName(words[i + 1]);
            info().menuFileFromCommandLine = true;
        }
    }
}

std::vector<std::string> SplitCommandLine(const std::string& text, size_t limit, size_t* total)
{
    std::vector<std::string> words;
    size_t count = 0;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    auto finish = [&] {
        if (inWord) {
            if (words.size() < limit)
                words.push_back(word);
            ++count;
        }
        word.clear();
        inWord = false;
    };
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            finish();
        } else {
            word += c;
            inWord = true;
        }
    }
    finish();
    if (total)
        *total = count;
    return words;
}

void HandOverCommandLine(HWND target, const std::vector<std::string>& allWords)
{
    constexpr size_t kMaxWords = 50;
    std::vector<std::string> words = allWords;
    if (words.size() > kMaxWords) {
        words.resize(kMaxWords);
        std::string text = LoadText(IDS_TOO_MANY_PARAMS);
        text += " " + GetAppName() + "\n" + LoadText(IDS_PARAMS_MAXIMUM) + " 50\n" + LoadText(IDS_PARAMS_ONLY_ABOVE);
        const std::string caption = GetAppName() + LoadText(IDS_PARAMS_OVERFLOW);
        MessageBox(GetMainWindow(), text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
    }
    // This program's own window takes its command line directly; another
    // instance's through the session's atoms, which a session that cannot
    // be written (a full disk, a file size limit) refuses: that is said.
    const bool own = target == GetMainWindow();
    const auto cannotHandOver = [](const std::string& what) {
        const std::string text = "\"" + what + "\" cannot be handed over to the running " + GetAppName()
            + ": its session cannot be written.";
        MessageBox(nullptr, text.c_str(), GetAppName().c_str(), MB_OK | MB_ICONHAND);
    };
    std::string macroName;
    std::string macroFile;
    bool dropRest = false;
    for (size_t i = 0; i < words.size() && !dropRest; ++i) {
        const std::string& w = words[i];
        // A word that starts with '/' is a switch only in its short form
        // ("/S"); longer ones are absolute paths of this platform.
        if (!w.empty() && (w[0] == '-' || (w[0] == '/' && w.size() == 2))) {
            const char option = w.size() == 2 ? static_cast<char>(std::toupper(static_cast<unsigned char>(w[1]))) : 0;
            if ((option == 'M' || option == 'S') && i + 1 < words.size())
                (option == 'M' ? macroName : macroFile) = words[++i];
            else if (option == 'I' && i + 1 < words.size() && !words[i + 1].empty() && words[i + 1][0] != '-'
                && words[i + 1][0] != '/')
                ++i; // the menu file of -I is not an image to open
            continue;
        }
        if (own) {
            NoteCommandLineFile(w);
            if (!PostOwnCommandLineFile(target, w)) {
                ReportCommandLineFile(w, false);
                dropRest = true;
            }
            continue;
        }
        const ATOM atom = GlobalAddAtom(w.c_str());
        if (!atom)
            cannotHandOver(w);
        if (!atom || !PostMessage(target, MSG_OPEN_FILE_ATOM, atom, 0)) {
            if (atom)
                GlobalDeleteAtom(atom);
            dropRest = true;
        }
    }
    if (macroName.empty() && macroFile.empty())
        return;
    if (own) {
        if (!PostScriptRequest(target, macroFile, macroName)) {
            std::fprintf(stderr, "%s: the macro \"%s\" of \"%s\" cannot be run: the program's queue is full.\n",
                GetAppName().c_str(), macroName.c_str(), macroFile.c_str());
            if (IsBatchRun())
                PostQuitMessage(kExitMacroFailed);
        }
        return;
    }
    const ATOM fileAtom = macroFile.empty() ? 0 : GlobalAddAtom(macroFile.c_str());
    const ATOM nameAtom = macroName.empty() ? 0 : GlobalAddAtom(macroName.c_str());
    const bool taken = (macroFile.empty() || fileAtom) && (macroName.empty() || nameAtom);
    if (!taken)
        cannotHandOver(macroFile.empty() ? macroName : macroFile);
    if (!taken || !PostMessage(target, MSG_OPEN_SCRIPT_ATOM, fileAtom, nameAtom)) {
        if (fileAtom)
            GlobalDeleteAtom(fileAtom);
        if (nameAtom)
            GlobalDeleteAtom(nameAtom);
    }
}

std::string TakeBackendOption(std::vector<std::string>& words)
{
    std::string choice;
    std::vector<std::string> kept;
    for (std::string& w : words) {
        if (w == "--screen" || w == "--headless")
            choice = w.substr(2);
        else
            kept.push_back(std::move(w));
    }
    words = std::move(kept);
    return choice;
}

// ---- Single instance ---------------------------------------------------------

InstanceCheck FindRunningInstance(HWND* other, DWORD waitMs)
{
    *other = nullptr;
    HANDLE mutex = OpenMutex(MUTEX_ALL_ACCESS, FALSE, APP_SHARED_MUTEX_NAME);
    if (!mutex)
        mutex = CreateMutex(nullptr, FALSE, APP_SHARED_MUTEX_NAME);
    if (!mutex)
        return InstanceCheck::Failed;
    app().startupMutex = mutex;

    // The first instance holds the mutex from this test until its window is
    // published.  Wait in rounds, but never longer than the bound: a first
    // instance that hangs must not hang every later start.
    DWORD waited = 0;
    for (;;) {
        const DWORD round = std::min<DWORD>(20000, waitMs - waited);
        const DWORD r = WaitForSingleObject(mutex, round);
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED)
            break;
        if (r == WAIT_FAILED)
            return InstanceCheck::Failed;
        waited += round;
        if (waited >= waitMs)
            return InstanceCheck::TimedOut;
    }

    HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, APP_SHARED_HWND_NAME);
    if (!mapping)
        return InstanceCheck::First;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4);
    uint32_t id = 0;
    if (view) {
        std::memcpy(&id, view, sizeof id);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    ReleaseMutex(mutex);
    if (!view)
        return InstanceCheck::Failed;
    *other = vtHandleFromId<HWND>(id);
    return id ? InstanceCheck::Running : InstanceCheck::First;
}

int PublishMainWindow(HWND window)
{
    if (!app().sharedWindow)
        app().sharedWindow
            = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 32, APP_SHARED_HWND_NAME);
    if (app().sharedWindow && !app().sharedView)
        app().sharedView = MapViewOfFile(app().sharedWindow, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (app().sharedView) {
        app().publishedId = vtHandleId(window);
        std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(app().sharedView)).store(app().publishedId);
    }
    if (app().startupMutex)
        ReleaseMutex(app().startupMutex);
    return app().sharedView != nullptr;
}

int WithdrawMainWindow()
{
    if (app().sharedView) {
        // Only the window this process wrote is taken back: a record that
        // names another instance by now stays as it is.
        uint32_t expected = app().publishedId;
        std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(app().sharedView)).compare_exchange_strong(expected, 0);
        app().publishedId = 0;
        UnmapViewOfFile(app().sharedView);
        app().sharedView = nullptr;
    }
    if (app().sharedWindow) {
        CloseHandle(app().sharedWindow);
        app().sharedWindow = nullptr;
    }
    if (app().startupMutex) {
        CloseHandle(app().startupMutex);
        app().startupMutex = nullptr;
    }
    return 1;
}

// ---- Signals -------------------------------------------------------------------

void InstallSignalHandlers()
{
    // A write beyond the file size limit (ulimit -f) fails with EFBIG, which
    // every writer reports as a failed save; the signal the limit raises
    // would by default end the program with all that it had not saved.
    std::signal(SIGXFSZ, SIG_IGN);
    // The signals are taken by one waiting thread, never by a handler that
    // interrupts the user-interface thread: the close itself runs in the
    // message loop like a click on the close box.  Blocked here, before any
    // other thread exists, so that every thread inherits the mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    g_signalThread = new std::thread([set] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) != 0)
                continue;
            if (g_signalThreadStop.load())
                return;
            // A second signal ends the program at once, also when the
            // first one's close was refused (an image that could not be
            // kept, a tool that said no).
            if (g_signalsTaken.fetch_add(1) > 0)
                _exit(128 + sig);
            NoteStopSignal();
            SetCloseFromSignal(true);
            HWND main = GetMainWindow();
            if (main)
                PostMessage(main, WM_CLOSE, 0, 0);
            else
                g_signalPending.store(true);
        }
    });
}

void StopSignalHandlers()
{
    // The thread ends on a signal it waits for, sent to it alone, so that
    // the program ends with its user-interface thread only.
    if (!g_signalThread || !g_signalThread->joinable())
        return;
    g_signalThreadStop.store(true);
    pthread_kill(g_signalThread->native_handle(), SIGTERM);
    g_signalThread->join();
}

// ---- The application object ----------------------------------------------------

CVtwinApp* GetApp()
{
    return dynamic_cast<CVtwinApp*>(appfw::Application::instance());
}

CVtwinApp::CVtwinApp(AppOptions options)
    : m_context(std::make_unique<AppContext>())
    , m_options(std::move(options))
{
    if (GetApp() == this) {
        BindModelState(&m_context->model);
        BindUiState(&m_context->ui);
        BindRequestState(&m_context->requests);
        // What the model asks of the screen goes to the user interface
        // from the first message box of the start on.
        InstallUserInterfacePort();
    }
}

CVtwinApp::~CVtwinApp()
{
    if (GetApp() == this) {
        BindRequestState(nullptr);
        BindUiState(nullptr);
        BindModelState(nullptr);
    }
}

int CVtwinApp::startApplication()
{
    RegisterAppStrings();
    ResolveProgramPaths(m_options.programFolder.empty() ? ExecutableFolder() : m_options.programFolder);
    HWND other = nullptr;
    const InstanceCheck check
        = m_options.batch ? InstanceCheck::First : FindRunningInstance(&other, m_options.instanceWaitMs);
    switch (check) {
    case InstanceCheck::Failed:
        // Without its runtime folder the program cannot tell whether it
        // runs already: say why instead of ending silently.
        if (const char* problem = vtsysRuntimeFolderProblem()) {
            ReadStartupSettings();
            MessageBox(nullptr, problem, GetAppName().c_str(), MB_OK | MB_ICONHAND);
        }
        return -1;
    case InstanceCheck::TimedOut: {
        ReadStartupSettings();
        char text[300];
        snprintf(text, sizeof text, LoadText(IDS_INSTANCE_BUSY), GetAppName().c_str());
        std::fprintf(stderr, "%s\n", text);
        WithdrawMainWindow();
        return -1;
    }
    case InstanceCheck::Running:
        if (IsWindowVisible(other))
            ShowWindow(other, SW_RESTORE);
        BringWindowToTop(other);
        SetForegroundWindow(other);
        ReadStartupSettings();
        HandOverCommandLine(other, args());
        WithdrawMainWindow();
        return 0;
    case InstanceCheck::First:
        break;
    }
    ReadStartupSettings();
    // The framework's own values (the bar state among them) live below the
    // program's key.
    if (registryKey().empty()) {
        char key[200];
        snprintf(key, sizeof key, "Kestrane Systems\\%s\\%d-Bit\\MFC Keys", GetNameAndVersion().c_str(), 32);
        setRegistryKey(key);
    }
    if (!InitDisplayResources())
        return -1;
    LoadNIMBRASpin();
    LoadKSEdit();
    ChooseFftLibrary();
    setAppName(GetAppName());
    if (!Application::initApplication() || !RegisterMainFrameClass(AppInstance()))
        return -1;
    RegisterClipboardImageFormats();
    return 1;
}

bool CVtwinApp::startInstance()
{
    if (!InitDisplayUtils())
        return false;
    ResetStatementBuffer();
    setAppName(GetAppName());
    setProfileName("vtwin32.ini");
    SeedUserProfile(m_options.batch);
    ReadMenuFileOption(args());
    // The frame's start (the menu update offer) already knows a batch run.
    SetBatchRun(m_options.batch);
    HWND frame = CreateMainFrame(AppInstance());
    if (!frame)
        return false;
    m_instanceStarted = true;
    registerDocumentTemplates();
    // A batch run is not the instance that later starts hand over to.
    if (!m_options.batch)
        PublishMainWindow(frame);
    // The user's data is in one folder: what an earlier version kept in a
    // second one moves there (a batch run, nobody's session, leaves it).
    if (!m_options.batch)
        MoveEarlierUserData();
    CheckDisplayColours(frame);
    ClearToolEventTable();
    ShowSignOn(2000, 0);
    SetProgressCallback(&AppProgressCallback);
    // Sets an option of the area library; the answer is of no use here.
    OpxAoiGetInfo(nullptr, AOI_INFO_OPTION, 1, 1, nullptr);
    // A batch run serves its own macro only: other processes keep reaching
    // the instance the user runs.
    if (m_options.batch)
        InitIpcPrivate(frame, &AppProgressCallback);
    else
        InitIpc(frame, &AppProgressCallback);
    SetMacroCommandHandler(&DispatchMacroCommand);
    SetOutputToStdout(vtsysIsHeadless() != 0);
    PreloadTools();
    AutoStartTools(frame);
    RegisterReportObjects(frame);
    InitializeStdFile(frame);
    AoiInit(frame, GetAoiToolbar());
    ResetStatementBuffer();
    SetBatchRun(m_options.batch);
    SetMacroMenuRebuilder(&RebuildMacroMenu);
    InitScripts(frame);
    AoiRestoreFromFile(frame);
    InstallKeyboardHook(frame);
    SetPortDriverHandle(OpenTVicHW());
    CloseSignOn();
    DDEstart(AppInstance(), GetProfilePath().c_str());

    std::vector<std::string> handOver;
    for (const std::string& word : args())
        handOver.push_back(word);
    if (!handOver.empty())
        HandOverCommandLine(frame, handOver);

    char placement[200] = {};
    if (HKEY root = OpenRootKey(frame, 1, KEY_READ)) {
        GetRegistryString(PREFERENCES_SECTION, "AppWinPos", "", placement, sizeof placement, root);
        CloseRootKey(root);
    }
    if (placement[0]) {
        RestoreWindowPlacement(frame, frame, PREFERENCES_SECTION, "AppWinPos");
    } else {
        RECT work {};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        SetWindowPos(frame, HWND_TOP, 0, 0, work.right - work.left, work.bottom - work.top, SWP_NOREDRAW);
    }
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    SetFocus(frame);
    AddStartupStatusControls(frame, AppInstance());
    fedisableexcept(FE_ALL_EXCEPT);
    char welcome[300];
    snprintf(welcome, sizeof welcome, "%s %s", LoadText(IDS_WELCOME), GetAppName().c_str());
    SetStatusText(0, welcome);

    if (g_signalPending.exchange(false))
        PostMessage(frame, WM_CLOSE, 0, 0);
    return true;
}

bool CVtwinApp::initApplication()
{
    const int start = startApplication();
    m_firstInstance = start > 0;
    if (start <= 0) {
        m_exitCode = start == 0 ? 0 : 1;
        return false;
    }
    return true;
}

bool CVtwinApp::initInstance()
{
    if (!startInstance()) {
        m_exitCode = 1;
        return false;
    }
    m_instanceReady = true;
    return true;
}

bool CVtwinApp::onIdle(LONG count)
{
    if (count == 0)
        Application::onIdle(count);
    if (count == 0 && info().firstIdle) {
        info().firstIdle = false;
        HWND main = GetMainWindow();
        // The workflow toolbar chosen to come up with the program (not in a
        // batch run, which shows no windows of its own).
        if (!m_options.batch && programSettings().loadToolbarOnStartup && !programSettings().currentToolbar.empty())
            PostMessage(main, WM_COMMAND, 664, 0);
        BroadcastToolEvent(main, 1, TE_STARTUP_DONE, 0, 0);
        HKEY root = m_options.batch ? nullptr : OpenRootKey(main, 1, KEY_ALL_ACCESS);
        if (root) {
            SetRegistryInt(PREFERENCES_SECTION, "SkinSafeMode", 0, root);
            CloseRootKey(root);
        }
    }
    // The tools toolbar's buttons follow the active image (one closed,
    // another type chosen) at idle time.
    if (count == 0)
        UpdateAoiToolbar();
    FlushAuditLog();
    return false;
}

bool CVtwinApp::preTranslateMessage(MSG* msg)
{
    if (OfferToResidentHook(msg))
        return true;
    if (GetFrontToolWindow() && IsDialogMessage(GetFrontToolWindow(), msg))
        return true;
    return Application::preTranslateMessage(msg);
}

int CVtwinApp::exitInstance()
{
    // A hand-over or a failed start-up before the instance began has
    // nothing to release.
    if (!m_firstInstance)
        return m_exitCode;
    if (m_instanceReady)
        m_exitCode = quitCode();
    releaseInstance();
    if (m_exitCode == 0 && vtsysIsHeadless() && CommandLineFileFailures() > 0)
        m_exitCode = EXIT_FILE_NOT_OPENED;
    // A batch run whose operation a stop signal cancelled did not finish,
    // whatever ended the message loop last.
    if (m_exitCode == 0 && IsBatchRun() && OperationStoppedBySignal())
        m_exitCode = kExitMacroFailed;
    return m_exitCode;
}

void CVtwinApp::releaseInstance()
{
    if (HasClipboardImage())
        ReleaseClipboardImage();
    info().exiting = true;
    if (m_instanceStarted) {
        ExitScripts();
        ResetOutput();
    }
    if (HWND main = GetMainWindow(); main && IsWindow(main)) {
        // A run that did not close the frame (the end of a headless run, a
        // quit from a macro) still lets the tools write their settings, and
        // their windows go before their code.
        if (m_instanceStarted)
            DestroyFrameAndTools(main);
        else
            DestroyWindow(main);
    }
    if (m_instanceStarted) {
        ReleaseAllImageExchanges();
        FreeDisplayResources();
        CloseIpc();
        UndoKeyboardHook();
        ClearToolEventTable();
        DDEend();
        UnregisterReportObjects();
        // The modules macro commands loaded go last: a tool that a command
        // opened a window of hears of the exit, and its client procedure
        // and report objects leave the program's tables, before its code.
        ReleaseMacroCommandModules();
    }
    SetMainWindow(nullptr);
    WithdrawMainWindow();
    CloseAuditLog(1);
    if (m_instanceStarted) {
        CloseTVicHW32(GetPortDriverHandle());
        SetPortDriverHandle(nullptr);
    }
    CloseDisplayUtils();
}

void CVtwinApp::registerDocumentTemplates()
{
    // The image windows keep their own template: the framework's File New
    // must not open an empty child window.
    RegisterImageDocumentTemplates();
}
