// The application object of the main program and its start-up machinery:
// the start-up file, display resources, the command line, the single
// instance, the recovery of unsaved images and the signals.  What the rest
// of the program reads of it (names, folders, the main window) is the
// program information, model/programinfo.h.
#ifndef VTWIN32_APP_H
#define VTWIN32_APP_H

#include "appfw/app.h"
#include "model/programinfo.h"
#include "ui/recovery.h"
#include "vtsys/windows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- Start-up steps ----------------------------------------------------------

// Reads "setup.ini" (current folder first, then the program folder) and sets
// name, version, company, menu lock and the registry sub-key.
void ReadStartupSettings();
// Copies the FFT library variant the profile selects (section "FFTLIB").
void ChooseFftLibrary();

// What the program keeps of the display from its start: the system font's
// average character width and line height, the work area, the frame
// metrics, the 3-3-2 and grey palettes, the GUI font and the brush of the
// dead space around images.
struct DisplayResources {
    int charWidth = 0;
    int lineHeight = 0; // height + external leading
    int workWidth = 0;
    int workHeight = 0;
    int frameX = 0; // SM_CXFRAME
    int frameY = 0; // SM_CYFRAME
    int scrollX = 0;
    int scrollY = 0;
    int captionHeight = 0; // SM_CYSIZE
    HPALETTE palette332 = nullptr;
    HPALETTE greyPalette = nullptr;
    HFONT guiFont = nullptr;
    HBRUSH deadSpaceBrush = nullptr; // none when "DEADSPACEBMP" is missing
};
const DisplayResources& GetDisplayResources();
// Reads the metrics and makes the palettes, font and brush; always 1.
int InitDisplayResources();
void FreeDisplayResources();
// Too few display colours (planes x bits below 8): one warning, at most at
// five starts over all (the preference "MessageCount" counts them).
// Returns 1 when it warned.
int CheckDisplayColours(HWND owner);
// "-I name" or "-Iname": the menu file to load instead of "Complete.mnu".
void ReadMenuFileOption(const std::vector<std::string>& words);

// Splits a command line: blanks and tabs separate words outside double
// quotes; quotes group and are removed.  At most `limit` words are kept;
// `total` receives how many there were.
std::vector<std::string> SplitCommandLine(const std::string& text, size_t limit, size_t* total = nullptr);
// Hands file names and a macro to the target main window as global atoms
// (MSG_OPEN_FILE_ATOM per file, one MSG_OPEN_SCRIPT_ATOM for -S/-M).
// Shows the overflow warning when there are more than 50 words.
void HandOverCommandLine(HWND target, const std::vector<std::string>& words);
// "--screen" or "--headless" among the words forces the presentation (the
// last one counts over VISTREL_BACKEND); they are removed from the words so
// that they never reach the hand-over as file names.  The choice, or "" when
// the words name none.
std::string TakeBackendOption(std::vector<std::string>& words);

#define EXIT_FILE_NOT_OPENED 2

// ---- Single instance -------------------------------------------------------

#define APP_SHARED_MUTEX_NAME "VT6AppSharedMutex"
#define APP_SHARED_HWND_NAME "VT6AppSharedHWND"

// Result of FindRunningInstance.
enum class InstanceCheck {
    First,    // no running instance; the start-up mutex is held until PublishMainWindow
    Running,  // another instance published its main window (out argument)
    TimedOut, // the start-up mutex was not obtained within the bound
    Failed    // mutex or shared memory unusable
};
// The wait for the start-up mutex is bounded by `waitMs` in total.
InstanceCheck FindRunningInstance(HWND* other, DWORD waitMs);
int PublishMainWindow(HWND window);
int WithdrawMainWindow();

// ---- Recovery of unsaved images --------------------------------------------

// ---- The application object -----------------------------------------------

struct AppOptions {
    std::string programFolder;    // empty: the folder of the executable
    DWORD instanceWaitMs = 60000; // bound of the single-instance wait
    bool handleSignals = false;   // SIGTERM / SIGINT close the main window
    // A headless run of the macro named by -S and -M: it runs in its own
    // process (no hand-over to a running instance, none taken over from
    // later starts) and the program ends when the macro ends.
    bool batch = false;
};

// The program's application object.  start() runs its life:
// initApplication (single instance, start-up file, paths, classes),
// initInstance (the frame and the libraries), the framework's message loop
// with onIdle and preTranslateMessage, and exitInstance (release in order).
// The exit code is 0 after a normal end or a hand-over to a running
// instance, 1 when start-up failed, else the code of WM_QUIT.
struct AppContext;

class CVtwinApp : public appfw::Application {
public:
    explicit CVtwinApp(AppOptions options);
    ~CVtwinApp() override;

    bool initApplication() override;
    bool initInstance() override;
    int exitInstance() override;
    // Idle processing: the first-idle actions and the audit-log flush.
    bool onIdle(LONG count) override;
    // Resident tool hooks and the front tool window's dialog keys come
    // before the frame's own translation.
    bool preTranslateMessage(MSG* msg) override;

    int exitMessage() const { return m_exitCode; }
    // The program's state, created with the application (context.h).
    AppContext& context() { return *m_context; }

private:
    // 1 to go on, 0 when start-up ended normally (the command line was
    // handed to a running instance), -1 on failure.
    int startApplication();
    bool startInstance();
    void releaseInstance();
    void registerDocumentTemplates();

    std::unique_ptr<AppContext> m_context;
    AppOptions m_options;
    int m_exitCode = 0;
    bool m_firstInstance = false;   // initApplication went on to initInstance
    bool m_instanceStarted = false; // the frame exists and the libraries were started
    bool m_instanceReady = false;   // initInstance succeeded: the loop runs
};

CVtwinApp* GetApp();

// Installs the handlers of SIGTERM and SIGINT: the first one closes the main
// window as the user would (posted from the message loop's side, never from
// the handler); a second one while closing ends the process at once.
void InstallSignalHandlers();
// Ends the thread that takes the signals, at the end of main.
void StopSignalHandlers();

#endif
