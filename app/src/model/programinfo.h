// What every part of the program may read of the program itself: its
// names, folders and profile, the main window and the active image window,
// and whether anybody is at a screen.  The application fills it at start
// (app.h); the model and the user interface only read it.
#ifndef VTWIN32_MODEL_PROGRAMINFO_H
#define VTWIN32_MODEL_PROGRAMINFO_H

#include "vtsys/windows.h"

#include <string>

struct ProgramInfo {
    std::string appName = "Vistrel Prime";
    std::string appVersion = "6.1";
    std::string companyName = "Kestrane Systems, Inc.";
    std::string nameAndVersion = "Vistrel Prime 6.1";
    std::string registrySubKey;
    int menuLock = 1;
    int allowNewLook = 1;
    std::string programFolder;
    std::string siteProfilePath;
    std::string profilePath;
    std::string defaultDataFolder;
    std::string userDataFolder;
    std::string logsFolder;
    std::string menuFileName = "Complete.mnu";
    bool menuFileFromCommandLine = false;
    std::string helpFile;
    std::string supportHelpFile;
    bool firstIdle = true;
    bool exiting = false;
    HWND activeImage = nullptr; // view of the active image window
};

HINSTANCE AppInstance();
HWND GetMainWindow(); // 0 before the frame exists and after it is gone
void SetMainWindow(HWND window);
HWND GetActiveImageWindow();          // view window of the active image window, or 0
void SetActiveImageWindow(HWND view); // kept by the MDI activation of the image windows

const std::string& GetAppName(); // caption of the main window and of every message box
const std::string& GetAppVersion();
const std::string& GetCompanyName();
const std::string& GetNameAndVersion(); // "%s %s" of name and version
const std::string& GetRegistrySubKey(); // at most 63 characters
int GetMenuLock();
int GetAllowNewLook();

const std::string& GetProgramFolder(); // with a trailing '/'; also the tool folder
// The site's settings beside the program (program folder + "vtwin32.ini"):
// read, never written by the program.
const std::string& GetSiteProfilePath();
// The user's own "vtwin32.ini" in the user's configuration folder: what the
// program and its tools read and write as their private profile.
const std::string& GetProfilePath();
// The user's data folder of the default settings-folder type: "VistrelPrime"
// below the user's data home (DataHomeFolder), with a trailing '/'.
const std::string& GetDefaultDataFolder();
const std::string& GetUserDataFolder(); // trailing '/'
void SetUserDataFolder(const std::string& folder);
// Chooses the user data folder: the site's SettingsFolder when it names one
// (relative to the program folder), else by the settings-folder type: 2 the
// user's documents folder ($HOME/Documents) + the name and version, any
// other type the default data folder.  Nothing is created here: the files
// written there create their folders.
void ResolveDataFolders(int folderType, const std::string& siteFolder);
// Gives the user a profile of their own on first use: a copy of the site's,
// so that tools find the site's values there.  A process that keeps its
// settings in memory (a batch run) gets the copy in memory only.
void SeedUserProfile(bool keptInMemory);
const std::string& GetLogsFolder(); // the user data folder + "Logs"
// The folder where earlier versions kept the recovery folder and the logs:
// the user's data home + the name and version, with a trailing '/'.
std::string EarlierDataFolder();
// Moves what earlier versions kept in EarlierDataFolder (the recovered
// images, the audit logs) into the user data folder: entry by entry with a
// rename, only where the name is free; what cannot move stays where it is.
// The earlier folders are removed once they are empty.
void MoveEarlierUserData();
const std::string& GetMenuFileName(); // "Complete.mnu" unless -I names another
void SetMenuFileName(const std::string& name);
// True when the command line named the menu file (-I): that menu file is
// for this run only and is not remembered as the last menu.
bool IsMenuFileFromCommandLine();
const std::string& GetHelpFilePath();
const std::string& GetSupportHelpFilePath();

bool IsFirstIdle();
bool IsExiting();

// True when nobody is at a screen: no display is available, so dialogs and
// message boxes are answered with their defaults and a signal-initiated close
// saves modified images into a recovery folder instead of asking.
bool IsHeadless();

// The folder of the running executable, with a trailing '/'.
std::string ExecutableFolder();
// Fills the folders and files of the program from its folder.
void ResolveProgramPaths(const std::string& programFolder);
// Where the user's own program data lives: $XDG_DATA_HOME, else
// ~/.local/share, else /tmp (no trailing slash added).
std::string DataHomeFolder();

// True when the current close was started by a signal.
bool IsCloseFromSignal();
void SetCloseFromSignal(bool on);
// A stop signal (SIGTERM, SIGINT) arrived: the running operation's next
// progress step answers "cancelled".  Set from the signal thread.
void NoteStopSignal();
bool StopSignalReceived();
// The signal's cancel is over (a session that refused the close goes on).
void ClearStopSignal();
// An operation was cancelled by a stop signal: a batch run then ends as a
// macro that did not finish.
void NoteOperationStoppedBySignal();
bool OperationStoppedBySignal();

#endif
