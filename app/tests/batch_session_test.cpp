// A batch run (VTWIN32 --headless -S FILE -M NAME) beside the instance the
// user runs: the running program stays the one other processes reach, its
// single-instance record and its settings stay as they were, and neither
// program writes user files into the program folder.  Every program here
// is a process of its own: the running instance, the batch run, vtmacro as
// a third process that sends a macro request, and a later plain start.
#include "app.h"
#include "frame_fixture.h"
#include "own_process.h"
#include "batch_run.h"
#include "model/settings.h"
#include "test_paths.h"
#include "ui/mainframe.h"

#include <vtsys/winreg.h>
#include <vtsys/winshare.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using batch_run::Process;

uint32_t sharedWindowId(const char* name)
{
    HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, name);
    if (!mapping)
        return 0;
    uint32_t id = 0;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof id)) {
        std::memcpy(&id, view, sizeof id);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return id;
}

constexpr const char* kMacroRecord = "VT4IPCSharedMem";

// Every value below the key, by path and name, with its type and bytes.
void collectValues(HKEY key, const std::string& path, std::map<std::string, std::string>& values)
{
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD nameSize = sizeof name, type = 0;
        BYTE data[4096];
        DWORD dataSize = sizeof data;
        if (RegEnumValue(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        values[path + "|" + name] = std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), dataSize);
    }
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyEx(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY child = nullptr;
        if (RegOpenKeyEx(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            collectValues(child, path + "\\" + name, values);
            RegCloseKey(child);
        }
    }
}

std::map<std::string, std::string> programSettingsSnapshot()
{
    std::map<std::string, std::string> values;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, GetRegistrySubKey().c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        collectValues(key, "", values);
        RegCloseKey(key);
    }
    return values;
}

std::string registryString(const char* name)
{
    std::map<std::string, std::string> values = programSettingsSnapshot();
    const auto it = values.find(std::string("\\") + PREFERENCES_SECTION + "|" + name);
    if (it == values.end())
        return {};
    std::string text = it->second.substr(it->second.find(':') + 1);
    return text.substr(0, text.find('\0'));
}

// What the program folder holds of user data: the state (absent, or size
// and modification time) of each name, so that a file written there shows.
std::map<std::string, std::string> programFolderUserFiles()
{
    std::map<std::string, std::string> state;
    for (const char* name : {"vtwin32.ini", ".vtwin32.ini.lock", "Documents and Settings", "Scripts"}) {
        struct stat st { };
        const std::string path = testBinaryFolder() + name;
        state[name] = stat(path.c_str(), &st) != 0 ? std::string("absent")
                                                   : std::to_string(st.st_size) + "@"
                + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return state;
}

std::string freshFolder(const std::string& name)
{
    const char* base = std::getenv("VT_TEST_ROOT");
    const std::string folder = std::string(base && *base ? base : "/tmp") + "/" + name;
    std::filesystem::create_directories(folder);
    return folder;
}

// Waits (bounded) until both shared records name a window.
bool waitForPublication(Process& first)
{
    for (int i = 0; i < 6000; ++i) {
        if (sharedWindowId(APP_SHARED_HWND_NAME) != 0 && sharedWindowId(kMacroRecord) != 0)
            return true;
        if (!first.running())
            return false;
        usleep(10000);
    }
    return false;
}

// Waits (bounded) until the program reached its first idle moment, the
// end of its start: it notes that start in the settings then.
bool waitForStartupDone(Process& first)
{
    for (int i = 0; i < 6000; ++i) {
        if (programSettingsSnapshot().count(std::string("\\") + PREFERENCES_SECTION + "|SkinSafeMode"))
            return true;
        if (!first.running())
            return false;
        usleep(10000);
    }
    return false;
}

// A macro request from vtmacro, a process of its own, to whatever main
// program the shared record names: its output ("result R", "out1 TEXT").
std::string requestCaptionFromAnotherProcess()
{
    Process peer("vtmacro", {"VTMCALL32", "MacroExecFunction", "3170", "o:256"});
    peer.wait();
    return peer.output();
}

TEST(BatchBesideRunningInstance, theRunningInstanceStaysReachableAndItsSessionUntouched)
{
    inOwnProcess([&] {
        const std::string folder = freshFolder("batch-beside");
        const std::string home = freshFolder("batch-beside/home");
        const std::string data = freshFolder("batch-beside/data");
        const std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + data};
        const auto programFolderBefore = programFolderUserFiles();

        Process first("VTWIN32", {"--headless"}, env);
        ASSERT_TRUE(waitForPublication(first)) << first.output();
        ASSERT_TRUE(waitForStartupDone(first)) << first.output();
        const uint32_t firstWindow = sharedWindowId(APP_SHARED_HWND_NAME);
        EXPECT_EQ(sharedWindowId(kMacroRecord), firstWindow);
        // The running instance's current script lives in the user's data
        // folder: the default script is made there at start.
        const std::string defaultScript = data + "/VistrelPrime/Scripts/Default.vtm";
        EXPECT_TRUE(std::filesystem::exists(defaultScript)) << first.output();
        EXPECT_EQ(registryString("CurrentScript"), defaultScript);
        ASSERT_EQ(requestCaptionFromAnotherProcess(), "result 0\nout1 Vistrel Prime\n");
        const auto settingsBefore = programSettingsSnapshot();

        // The batch run's macro asks its own program: its requests reach it
        // while the running instance keeps its record.
        const std::string script = folder + "/batch.vtm";
        std::ofstream(script, std::ios::binary) << "Sub Main()\r\n"
                                                   " Dim caption As String * 64\r\n"
                                                   " Print \"ret=\" & VtAppGet(11, 0, caption)\r\n"
                                                   "End Sub\r\n";
        Process batch("VTWIN32", {"--headless", "-S", script, "-M", "Main"}, env);
        EXPECT_EQ(batch.wait(), 0) << batch.output();
        EXPECT_EQ(batch.output().substr(0, 6), "ret=0\n") << batch.output();

        ASSERT_TRUE(first.running());
        EXPECT_EQ(sharedWindowId(kMacroRecord), firstWindow);
        EXPECT_EQ(sharedWindowId(APP_SHARED_HWND_NAME), firstWindow);
        EXPECT_EQ(requestCaptionFromAnotherProcess(), "result 0\nout1 Vistrel Prime\n");
        // Neither the bars, the window placement, the preferences nor the
        // current script of the user's session were written by the batch run.
        EXPECT_EQ(programSettingsSnapshot(), settingsBefore);
        EXPECT_EQ(registryString("CurrentScript"), defaultScript);

        // A plain start still hands its command line to the running instance.
        Process later("VTWIN32", {"--headless", folder + "/no such image.tif"}, env);
        EXPECT_EQ(later.wait(), 0) << later.output();
        EXPECT_TRUE(first.running());
        EXPECT_EQ(sharedWindowId(kMacroRecord), firstWindow);

        kill(first.pid(), SIGTERM);
        EXPECT_EQ(first.wait(), 0) << first.output();
        EXPECT_EQ(sharedWindowId(kMacroRecord), 0u);
        EXPECT_EQ(programFolderUserFiles(), programFolderBefore);
    });
}

TEST(BatchBesideRunningInstance, aBatchRunAloneIsNotPublishedAsTheSessionsProgram)
{
    inOwnProcess([&] {
        const std::string folder = freshFolder("batch-alone");
        const std::string script = folder + "/alone.vtm";
        // While the batch macro runs, the records name no program: another
        // start would become the user's instance, and requests from other
        // processes find nobody instead of a program about to end.
        std::ofstream(script, std::ios::binary) << "Sub Main()\r\n"
                                                   " Print \"running\"\r\n"
                                                   " Dim t As Double\r\n"
                                                   " t = Timer\r\n"
                                                   " Do While Timer - t < 3 And Timer >= t\r\n"
                                                   "  DoEvents\r\n"
                                                   " Loop\r\n"
                                                   "End Sub\r\n";
        const auto programFolderBefore = programFolderUserFiles();
        Process batch("VTWIN32", {"--headless", "-S", script, "-M", "Main"},
            {"XDG_DATA_HOME=" + freshFolder("batch-alone/data")});
        for (int i = 0; i < 3000 && batch.output().find("running") == std::string::npos && batch.running(); ++i)
            usleep(10000);
        ASSERT_NE(batch.output().find("running"), std::string::npos) << batch.output();
        EXPECT_EQ(sharedWindowId(kMacroRecord), 0u);
        EXPECT_EQ(sharedWindowId(APP_SHARED_HWND_NAME), 0u);
        EXPECT_EQ(requestCaptionFromAnotherProcess(), "result -1\nout1 \n");
        EXPECT_EQ(batch.wait(), 0) << batch.output();
        EXPECT_EQ(programSettingsSnapshot(), (std::map<std::string, std::string> {}));
        EXPECT_EQ(programFolderUserFiles(), programFolderBefore);
    });
}

// A batch run hands its own command line to its own frame, not through
// the session shared by the user's programs: a session it cannot write
// (here no file may grow past 1000 bytes, and the session's journal is
// larger) neither drops its macro and files silently nor ends it with 0.
TEST(BatchBesideRunningInstance, aSessionThatCannotBeWrittenKeepsTheBatchRunsCommandLine)
{
    inOwnProcess([&] {
        const std::string folder = freshFolder("batch-unwritable-session");
        const std::string script = folder + "/said.vtm";
        std::ofstream(script, std::ios::binary) << "Sub Main()\r\n Print \"ran\"\r\nEnd Sub\r\n";
        // This process writes the session first: its journal stays open here.
        const ATOM held = GlobalAddAtom("batch-unwritable-session");
        ASSERT_NE(held, 0);
        struct Case {
            const char* what;
            std::vector<std::string> args;
            int status;
            std::string out, said;
        };
        const std::string missing = folder + "/missing.tif";
        const Case cases[] = {
            {"the macro alone", {"--headless", "-S", script, "-M", "Main"}, 0, "ran\n", ""},
            {"an image that is not there, then the macro", {"--headless", missing, "-S", script, "-M", "Main"}, 2,
                "ran\n", "missing.tif"},
        };
        rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 1000;
        std::signal(SIGXFSZ, SIG_IGN);
        for (const Case& c : cases) {
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            const batch_run::Outcome o = batch_run::runProgram(
                c.args, -1, 30000, {"XDG_DATA_HOME=" + freshFolder("batch-unwritable-session/data")});
            setrlimit(RLIMIT_FSIZE, &old);
            EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.err;
            EXPECT_EQ(o.out, c.out) << c.what << "\n" << o.err;
            EXPECT_NE(o.err.find(c.said), std::string::npos) << c.what << "\n" << o.err;
        }
        GlobalDeleteAtom(held);
    });
}

// A new user with the default settings-folder type: the current script
// is made in the XDG data folder ($XDG_DATA_HOME, else ~/.local/share),
// and nothing is written into the program folder.
TEST(UserDataFolder, theDefaultTypeKeepsTheCurrentScriptInTheXdgDataFolder)
{
    const std::string home = freshFolder("default-type/home");
    const std::string data = freshFolder("default-type/data");
    const struct {
        std::string xdgDataHome, expected;
    } cases[] = {
        {data, data + "/VistrelPrime/Scripts/Default.vtm"},
        {"", home + "/.local/share/VistrelPrime/Scripts/Default.vtm"},
    };
    for (const auto& c : cases) {
        // A fresh user: no current script remembered from an earlier start,
        // and no note of a start done (what waitForStartupDone looks for).
        HKEY key = nullptr;
        const std::string preferences = GetRegistrySubKey() + "\\" + PREFERENCES_SECTION;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, preferences.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegDeleteValue(key, "CurrentScript");
            RegDeleteValue(key, "SkinSafeMode");
            RegCloseKey(key);
        }
        const auto programFolderBefore = programFolderUserFiles();
        Process first("VTWIN32", {"--headless"}, {"HOME=" + home, "XDG_DATA_HOME=" + c.xdgDataHome});
        ASSERT_TRUE(waitForStartupDone(first)) << first.output();
        kill(first.pid(), SIGTERM);
        EXPECT_EQ(first.wait(), 0) << first.output();
        EXPECT_TRUE(std::filesystem::exists(c.expected)) << c.expected << "\n" << first.output();
        EXPECT_EQ(registryString("CurrentScript"), c.expected);
        EXPECT_EQ(programFolderUserFiles(), programFolderBefore);
    }
}

TEST(UserDataFolder, theUsersDocumentsTypeKeepsTheCurrentScriptInTheDocumentsFolder)
{
    inOwnProcess([&] {
        const std::string home = freshFolder("documents-type/home");
        HKEY key = nullptr;
        const std::string preferences = GetRegistrySubKey() + "\\" + PREFERENCES_SECTION;
        ASSERT_EQ(RegCreateKeyEx(
                      HKEY_CURRENT_USER, preferences.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        const DWORD type = 2;
        RegSetValueEx(key, "PrfSettingsFolderType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof type);
        RegCloseKey(key);

        Process first(
            "VTWIN32", {"--headless"}, {"HOME=" + home, "XDG_DATA_HOME=" + freshFolder("documents-type/data")});
        ASSERT_TRUE(waitForStartupDone(first)) << first.output();
        kill(first.pid(), SIGTERM);
        EXPECT_EQ(first.wait(), 0) << first.output();
        const std::string script = home + "/Documents/" + GetNameAndVersion() + "/Scripts/Default.vtm";
        EXPECT_TRUE(std::filesystem::exists(script)) << first.output();
        EXPECT_EQ(registryString("CurrentScript"), script);
    });
}

// A site that keeps its users' files elsewhere names the folder in the
// program folder's INI file; a relative name is taken in the program folder.
TEST(UserDataFolder, aSiteSettingsFolderIsWhereTheFrameKeepsUserFiles)
{
    const std::string programFolder = freshFolder("site-program");
    std::ofstream(programFolder + "/vtwin32.ini") << "[" << PREFERENCES_SECTION << "]\nSettingsFolder=site data\n";
    ResolveProgramPaths(programFolder);
    programSettings() = ProgramSettings {};
    EXPECT_EQ(GetUserDataFolder(), GetDefaultDataFolder());
    HWND frame = CreateMainFrame(AppInstance());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(GetUserDataFolder(), programFolder + "/site data/");
    // The profile the program writes is never the site's.
    EXPECT_EQ(GetSiteProfilePath(), programFolder + "/vtwin32.ini");
    EXPECT_EQ(GetProfilePath(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/VistrelPrime/vtwin32.ini");

    destroyMainFrame(frame);
    programSettings() = ProgramSettings {};
    SetUserDataFolder(GetDefaultDataFolder());
    ResolveProgramPaths(testBinaryFolder());
    // The frame pointed the settings at this site's profile: a later read
    // must not take the site's folder.
    preferenceEnvironment().iniPath = GetSiteProfilePath();
}

} // namespace

namespace {

std::string fromAnotherProcess(const std::vector<std::string>& args)
{
    Process peer("vtmacro", args);
    peer.wait();
    return peer.output();
}

} // namespace

// Another process declares how much room each output has.  The program's
// own commands write a name or a text whole; what goes back is only the
// declared room (a text cut to it, with its terminator), and the argument
// that follows in the request is not touched.
TEST(PeerMacroCommands, regression_outputsStayWithinTheSizesTheSenderDeclared)
{
    inOwnProcess([&] {
        const std::string home = freshFolder("peer-outputs/home");
        const std::string data = freshFolder("peer-outputs/data");
        Process first("VTWIN32", {"--headless"}, {"HOME=" + home, "XDG_DATA_HOME=" + data});
        ASSERT_TRUE(waitForPublication(first)) << first.output();
        ASSERT_TRUE(waitForStartupDone(first)) << first.output();
        const std::vector<std::string> entry = {"VTMCALL32", "MacroExecFunction"};
        auto request = [&](std::vector<std::string> args) {
            args.insert(args.begin(), entry.begin(), entry.end());
            return fromAnotherProcess(args);
        };

        EXPECT_EQ(request({"32201", "s:lab-tools.vtm"}), "result 0\n");
        EXPECT_EQ(request({"32202", "i:1", "o:256"}), "result 0\nout2 lab-tools.vtm\n");
        EXPECT_EQ(request({"32202", "i:1", "o:4", "b:4"}), "result 0\nout2 lab\nblock3 00000000\n");

        ASSERT_EQ(request({"23110", "i:8", "i:8", "i:72", "i:1", "i:1"}).substr(0, 7), "result ");
        const std::string whole = request({"23160", "i:-3", "o:64", "i:0"});
        ASSERT_EQ(whole.substr(0, 14), "result 0\nout2 ") << whole;
        const std::string name = whole.substr(14, whole.size() - 15);
        ASSERT_GT(name.size(), 3u) << whole;
        EXPECT_EQ(request({"23160", "i:-3", "o:4", "i:0", "b:8"}),
            "result 0\nout2 " + name.substr(0, 3) + "\nblock4 0000000000000000\n");

        kill(first.pid(), SIGTERM);
        EXPECT_EQ(first.wait(), 0) << first.output();
    });
}
