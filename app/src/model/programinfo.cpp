/*
 * Hands out the program's names, folders, profile paths, windows and run state, mostly from one
 * record inside the model. The folder and help file getters need no set-up call: the first one
 * used resolves the whole set of paths from the executable's folder. ResolveDataFolders may then
 * replace the user data folder, which the logs folder follows and MoveEarlierUserData fills, so
 * choose that folder before moving anything. Window and signal flags that other threads touch are
 * kept apart as atomics.
 */
#include "model/programinfo.h"
#include "model/state.h"

#include "vtbase/file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <dirent.h>
#include <sys/stat.h>

namespace {

ProgramInfo& app()
{
    return Model().program;
}

// Outside the model's state on purpose: the signal thread reads the main
// window and the close flag for the whole life of the process.
std::atomic<HWND> g_mainWindow {nullptr};
std::atomic<bool> g_closeFromSignal {false};
std::atomic<bool> g_stopSignal {false};
// ClearStopSignal leaves this one raised, so a batch run can still tell at its end that an
// operation was cut short.
std::atomic<bool> g_operationStopped {false};

// An empty folder stays empty, since adding a slash would turn it into the root. A trailing
// backslash counts as a separator too.
std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

bool fileExists(const std::string& path)
{
    return vtbase::fileExists(path);
}

void makeRegistrySubKey()
{
    char key[256];
    snprintf(key, sizeof key, "Software\\Kestrane Systems\\%s %s\\%d-Bit", app().appName.c_str(),
        app().appVersion.c_str(), 32);
    app().registrySubKey = key;
    // The default name and version give a key of 50 characters, so only longer names are cut here.
    if (app().registrySubKey.size() > 63)
        app().registrySubKey.resize(63);
}

} // namespace

HINSTANCE AppInstance()
{
    return GetModuleHandle(nullptr);
}
HWND GetMainWindow()
{
    return g_mainWindow.load();
}
void SetMainWindow(HWND window)
{
    g_mainWindow.store(window);
}
HWND GetActiveImageWindow()
{
    return app().activeImage;
}
void SetActiveImageWindow(HWND view)
{
    app().activeImage = view;
}

const std::string& GetAppName()
{
    return app().appName;
}
const std::string& GetAppVersion()
{
    return app().appVersion;
}
const std::string& GetCompanyName()
{
    return app().companyName;
}
const std::string& GetNameAndVersion()
{
    return app().nameAndVersion;
}
// Built on the first call and then kept; a later change of name or version would not alter it.
const std::string& GetRegistrySubKey()
{
    if (app().registrySubKey.empty())
        makeRegistrySubKey();
    return app().registrySubKey;
}
int GetMenuLock()
{
    return app().menuLock;
}
int GetAllowNewLook()
{
    return app().allowNewLook;
}

// An empty program folder marks the paths as unresolved. ExecutableFolder returns at least "./",
// so one call is enough to fill them.
const std::string& GetProgramFolder()
{
    if (app().programFolder.empty())
        ResolveProgramPaths(ExecutableFolder());
    return app().programFolder;
}
const std::string& GetSiteProfilePath()
{
    // Called for its side effect: it fills the path returned below.
    GetProgramFolder();
    return app().siteProfilePath;
}
const std::string& GetProfilePath()
{
    GetProgramFolder();
    return app().profilePath;
}
const std::string& GetDefaultDataFolder()
{
    GetProgramFolder();
    return app().defaultDataFolder;
}
const std::string& GetUserDataFolder()
{
    GetProgramFolder();
    return app().userDataFolder;
}
void SetUserDataFolder(const std::string& folder)
{
    app().userDataFolder = withSlash(folder);
}
// Rebuilt at each call, so it follows a later SetUserDataFolder. The result has no trailing slash.
const std::string& GetLogsFolder()
{
    // The user's own data folder: an installation keeps the program folder
    // read-only.
    app().logsFolder = GetUserDataFolder() + "Logs";
    return app().logsFolder;
}

std::string EarlierDataFolder()
{
    return withSlash(DataHomeFolder()) + GetNameAndVersion() + "/";
}

void MoveEarlierUserData()
{
    const std::string earlier = EarlierDataFolder();
    // With both folders the same, every entry would collide with itself and be reported as left
    // behind.
    if (earlier == GetUserDataFolder())
        return;
    for (const char* part : {"Recovery", "Logs"}) {
        const std::string from = earlier + part;
        const std::string to = GetUserDataFolder() + part;
        DIR* folder = opendir(from.c_str());
        if (!folder)
            continue;
        // Creates the parents one by one: for "/home/u/data/Logs" it tries "/home", "/home/u" and
        // "/home/u/data". Searching from 1 skips the root slash, and mkdir simply fails on folders
        // that exist.
        for (size_t at = to.find('/', 1); at != std::string::npos; at = to.find('/', at + 1))
            mkdir(to.substr(0, at).c_str(), 0700);
        // The loop stops at the last slash, so the final folder needs its own call.
        mkdir(to.c_str(), 0700);
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Never over an entry of that name: the older one stays.
            if (!MoveFileEx((from + "/" + name).c_str(), (to + "/" + name).c_str(), 0))
                std::fprintf(stderr, "%s: %s/%s stays where it is (%s).\n", GetAppName().c_str(), from.c_str(),
                    name.c_str(), std::strerror(errno));
        }
        closedir(folder);
        // rmdir refuses a folder that still has entries, so whatever could not move is kept.
        rmdir(from.c_str());
    }
    rmdir(earlier.c_str());
}
const std::string& GetMenuFileName()
{
    return app().menuFileName;
}
void SetMenuFileName(const std::string& name)
{
    // Leaves room for the terminator in a MAX_PATH buffer.
    app().menuFileName = name.substr(0, MAX_PATH - 1);
}
bool IsMenuFileFromCommandLine()
{
    return app().menuFileFromCommandLine;
}
const std::string& GetHelpFilePath()
{
    GetProgramFolder();
    return app().helpFile;
}
const std::string& GetSupportHelpFilePath()
{
    GetProgramFolder();
    return app().supportHelpFile;
}

bool IsFirstIdle()
{
    return app().firstIdle;
}
bool IsExiting()
{
    return app().exiting;
}

// The first setting that decides wins: the override, then the Qt platform, then the displays. An
// empty variable counts as unset.
bool IsHeadless()
{
    // "0" means a screen is present; any other text, even "no", means headless.
    if (const char* forced = std::getenv("VISTREL_HEADLESS"); forced && *forced)
        return std::strcmp(forced, "0") != 0;
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    // These Qt platforms show no windows, so they count as headless even when DISPLAY is set.
    if (qpa && (std::strcmp(qpa, "offscreen") == 0 || std::strcmp(qpa, "minimal") == 0))
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wl && *wl);
}

void ResolveProgramPaths(const std::string& programFolder)
{
    app().programFolder = withSlash(programFolder);
    const std::string& f = app().programFolder;
    app().siteProfilePath = f + "vtwin32.ini";
    // The folder that holds the user's settings (GetWindowsDirectory
    // answers it), not the program's folder, which an installation keeps
    // read-only.
    char config[MAX_PATH] = {};
    GetWindowsDirectory(config, sizeof config);
    app().profilePath = withSlash(config) + "vtwin32.ini";
    app().defaultDataFolder = withSlash(DataHomeFolder()) + "VistrelPrime/";
    // A folder chosen earlier survives a later resolve.
    if (app().userDataFolder.empty())
        app().userDataFolder = app().defaultDataFolder;
    app().helpFile = f + "Help/VistrelPrimeSuite6.chm";
    app().supportHelpFile = f + "Help/Support6.chm";
}

void ResolveDataFolders(int folderType, const std::string& siteFolder)
{
    if (!siteFolder.empty()) {
        const std::string folder = withSlash(siteFolder);
        // A relative "Settings" with the program in "/opt/app/" becomes "/opt/app/Settings/".
        SetUserDataFolder(folder[0] == '/' ? folder : GetProgramFolder() + folder);
        return;
    }
    // Without a usable HOME, type 2 falls through to the default folder.
    if (folderType == 2) {
        if (const char* home = std::getenv("HOME"); home && *home) {
            SetUserDataFolder(withSlash(home) + "Documents/" + GetNameAndVersion());
            return;
        }
    }
    SetUserDataFolder(GetDefaultDataFolder());
}

void SeedUserProfile(bool keptInMemory)
{
    const std::string& user = GetProfilePath();
    const std::string& site = GetSiteProfilePath();
    if (fileExists(user) || !fileExists(site))
        return;
    if (!keptInMemory) {
        // TRUE makes the copy fail if the file exists, so a profile created since the check above
        // is not overwritten.
        CopyFile(site.c_str(), user.c_str(), TRUE);
        return;
    }
    // Section by section through the profile functions, which keep the
    // copy in memory: the user's folder gets no file.
    std::vector<char> names(32768);
    const DWORD size = GetPrivateProfileSectionNames(names.data(), static_cast<DWORD>(names.size()), site.c_str());
    std::vector<char> lines(32768);
    // The names lie end to end, each with its terminator, and an empty name ends the list. For "A"
    // and "BC" the offset goes 0, 2, 5 and stops.
    for (DWORD at = 0; at < size && names[at];) {
        const char* name = names.data() + at;
        // The section arrives as a list of terminated "key=value" strings, the same form the write
        // call takes, so it passes on unchanged.
        const DWORD n = GetPrivateProfileSection(name, lines.data(), static_cast<DWORD>(lines.size()), site.c_str());
        if (n > 0)
            WritePrivateProfileSection(name, lines.data(), user.c_str());
        at += static_cast<DWORD>(std::strlen(name)) + 1;
    }
}

std::string DataHomeFolder()
{
    // The value is returned as it is set, perhaps with a trailing slash, so callers here pass it
    // through withSlash.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share";
    return "/tmp";
}

bool IsCloseFromSignal()
{
    return g_closeFromSignal.load();
}
void SetCloseFromSignal(bool on)
{
    g_closeFromSignal.store(on);
}

void NoteStopSignal()
{
    g_stopSignal.store(true);
}
bool StopSignalReceived()
{
    return g_stopSignal.load();
}
void ClearStopSignal()
{
    g_stopSignal.store(false);
}
void NoteOperationStoppedBySignal()
{
    g_operationStopped.store(true);
}
bool OperationStoppedBySignal()
{
    return g_operationStopped.load();
}

std::string ExecutableFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileName(nullptr, path, sizeof path);
    std::string s = path;
    const size_t slash = s.find_last_of("/\\");
    // Cutting after the separator keeps it: "/opt/app/prog" gives "/opt/app/". A path without one,
    // or an empty one, gives the current folder.
    return slash == std::string::npos ? std::string("./") : s.substr(0, slash + 1);
}
