// The macro host on the real engine and declaration files: runs by name
// with output reaching the output window command, error reports, the
// stop command while a macro loops, the close query, the editor's text,
// where the engine is found, declaration retry passes and encoded files.
#include "vtbas32.h"

#include "engine_loader.h"

#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* callbackAddress);

namespace {

namespace harness = vtsys::harness;

constexpr UINT kStopNow = WM_USER + 1;    // the program's stop command
constexpr UINT kRunAnother = WM_USER + 2; // a second run while one runs
constexpr UINT kCloseNow = WM_USER + 3;   // the close query while one runs

struct Seen {
    std::string output;
    std::vector<LPARAM> macroRunning; // values of request 1013
    LONG nestedRun = 99;
    int mayClose = 99;
    int endWaits = 0;
} g;

int WINAPI progress(int, LPARAM, LPARAM, LPARAM)
{
    return 0;
}
ProgressCallback g_callback = &progress;

LRESULT CALLBACK fakeMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case MSG_MACRO_REQUEST:
        // Every command here is one of the library's own entry.
        return MacroExecFunction(window, static_cast<int>(reinterpret_cast<MacroRequest*>(lParam)->command & 0xFFFF),
            reinterpret_cast<MacroRequest*>(lParam), &g_callback);
    case MSG_MACRO_COMMAND: {
        const auto* args = reinterpret_cast<const MacroCommandArgs*>(lParam);
        if ((wParam & 0xFFFF) == 26230 && args->argCount > 0)
            g.output += reinterpret_cast<const char*>(args->values[0]);
        return 0;
    }
    case MSG_MACRO_MESSAGE:
        if (static_cast<LONG_PTR>(wParam) == -32000)
            ++g.endWaits;
        return 0;
    case MSG_APP_REQUEST:
        if (wParam == REQ_SET_RECORD_TARGET)
            g.macroRunning.push_back(lParam);
        if (wParam == REQ_REGISTER_CLIENT)
            return 7;
        return 0;
    case kStopNow:
        VtBasicControl(VTB_STOP, 0, nullptr);
        return 0;
    case kRunAnother:
        g.nestedRun = VtBasicRun(0, "Other");
        VtBasicControl(VTB_STOP, 0, nullptr);
        return 0;
    case kCloseNow:
        g.mayClose = 1;
        VtBasicClientProc(window, 7, 0, TE_QUERY_CLOSE_APP, 0, reinterpret_cast<LPARAM>(&g.mayClose));
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

std::string tempFolder()
{
    char pattern[] = "/tmp/vtbas32-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? std::string(made) + "/" : std::string("/tmp/");
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        g = Seen {};
        // The host is started once in a process and keeps the main window
        // it was started with: every test shares that one window.
        static HWND shared = [] {
            WNDCLASS wc {};
            wc.lpfnWndProc = fakeMain;
            wc.lpszClassName = "VtBasHostMain";
            RegisterClass(&wc);
            return CreateWindow(wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        }();
        main = shared;
        ASSERT_NE(main, nullptr);
        InitIpc(main, &progress);
        folder = tempFolder();
    }

    // Starts the host on the build's program folder (its declaration files)
    // and makes a script of the given text its current script.
    void start(const std::string& script, const std::string& base = VTBAS32_BIN_DIR)
    {
        ASSERT_EQ(VtBasicControl(VTB_INIT, reinterpret_cast<LONG_PTR>(main), const_cast<char*>(base.c_str())), 1);
        scriptPath = folder + "test.vtm";
        writeText(scriptPath, script);
        VtBasicControl(VTB_FILENAME, 1, scriptPath.data());
    }

    HWND main = nullptr;
    std::string folder;
    std::string scriptPath;
};

TEST_F(Host, runByNamePrintsIntoTheOutputWindowAndEndsTheRunningState)
{
    start("Option Explicit\r\nSub Main()\r\n Debug.Print \"hello\"; 1 + 1\r\n"
          " ret = VtOutput(\"direct\")\r\nEnd Sub\r\n");
    EXPECT_EQ(VtBasicRun(0, "Main"), 1);
    EXPECT_EQ(VtBasicLastRunStatus(), 0);
    EXPECT_EQ(g.output, "hello 2\r\ndirect");
    ASSERT_FALSE(g.macroRunning.empty());
    EXPECT_EQ(g.macroRunning.back(), 0);
    // No such macro: could not run.
    EXPECT_EQ(VtBasicRun(0, "Missing"), 0);
    EXPECT_EQ(VtBasicLastRunStatus(), 2);
}

TEST_F(Host, errorsAreReportedWithMessageFileAndLine)
{
    start("Sub Main()\n Dim a As Long\n a = 1 / 0\nEnd Sub\n");
    harness::clearShownMessageBoxes();
    EXPECT_EQ(VtBasicRun(0, "Main"), 1);
    EXPECT_EQ(VtBasicLastRunStatus(), 1);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    const std::string text = harness::shownMessageBoxes()[0].text;
    EXPECT_NE(text.find("\nFile: " + scriptPath + ", Line: 3"), std::string::npos) << text;
    EXPECT_EQ(text.find("\n"), text.find("\nFile: ")) << "the message comes first: " << text;

    // A script that does not compile cannot run; the error names its line.
    harness::clearShownMessageBoxes();
    writeText(scriptPath, "Sub Main()\n If\nEnd Sub\n");
    VtBasicControl(VTB_OPEN, 0, scriptPath.data());
    EXPECT_EQ(VtBasicRun(0, "Main"), 0);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("Line: 2"), std::string::npos);
}

// A loop that never calls DoEvents: the host still serves the program's
// messages, and the stop command among them ends the macro as a normal
// stop.
TEST_F(Host, stopCommandEndsAMacroThatNeverYields)
{
    start("Sub Main()\n Dim i As Long\n Do\n  i = (i + 1) Mod 7\n Loop\nEnd Sub\n");
    PostMessage(main, kStopNow, 0, 0);
    EXPECT_EQ(VtBasicRun(0, "Main"), 1);
    EXPECT_EQ(VtBasicLastRunStatus(), 0);
    ASSERT_FALSE(g.macroRunning.empty());
    EXPECT_EQ(g.macroRunning.back(), 0);
    // The next run is not stopped by the earlier command.
    writeText(scriptPath, "Sub Main()\n Print \"again\"\nEnd Sub\n");
    VtBasicControl(VTB_OPEN, 0, scriptPath.data());
    EXPECT_EQ(VtBasicRun(0, "Main"), 1);
    EXPECT_EQ(g.output, "again\r\n");
}

TEST_F(Host, aSecondRunWhileOneRunsIsRefused)
{
    start("Sub Main()\n Do\n Loop\nEnd Sub\nSub Other()\n Print \"other\"\nEnd Sub\n");
    PostMessage(main, kRunAnother, 0, 0);
    EXPECT_EQ(VtBasicRun(0, "Main"), 1);
    EXPECT_EQ(g.nestedRun, -1);
    EXPECT_EQ(g.output, "");
    EXPECT_EQ(VtBasicRun(0, "Other"), 1);
    EXPECT_EQ(g.output, "other\r\n");
}

TEST_F(Host, closingWhileAMacroRunsStopsItAndRefusesOnce)
{
    start("Sub Main()\n Do\n Loop\nEnd Sub\n");
    EXPECT_EQ(VtBasicControl(VTB_CLOSEQUERY, 0, nullptr), 1);
    PostMessage(main, kCloseNow, 0, 0);
    EXPECT_EQ(VtBasicRun(0, "Main"), 1);
    EXPECT_EQ(g.mayClose, 0);
    EXPECT_EQ(g.endWaits, 1);
    EXPECT_EQ(VtBasicControl(VTB_CLOSEQUERY, 0, nullptr), 1);
}

TEST_F(Host, recordedStatementsEditAndSaveTheCurrentScript)
{
    start("Sub First()\r\nEnd Sub\r\n");
    VtBasicControl(VTB_APPENDLINE, 0, const_cast<char*>("Sub Second()\r\n\tPrint 2\r\nEnd Sub\r\n"));
    EXPECT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 0);
    // An empty text changes nothing.
    VtBasicControl(VTB_APPENDLINE, 0, const_cast<char*>(""));
    EXPECT_EQ(VtBasicRun(0, "Second"), 1);
    EXPECT_EQ(g.output, " 2\r\n");
    EXPECT_EQ(readText(scriptPath), "Sub First()\r\nEnd Sub\r\n") << "not saved yet";
    EXPECT_EQ(VtBasicControl(VTB_SAVE, 2, nullptr), 1);
    EXPECT_EQ(readText(scriptPath), "Sub First()\r\nEnd Sub\r\nSub Second()\r\n\tPrint 2\r\nEnd Sub\r\n");
    char name[MAX_PATH] = {};
    VtBasicControl(VTB_FILENAME, 0, name);
    EXPECT_EQ(std::string(name), scriptPath);
}

// The engine is the one installed beside the host, never a file of the
// same name elsewhere: neither a folder named in the environment, nor the
// base folder, nor the working folder puts another engine in its place.
TEST(EngineLoad, onlyTheEngineOfTheProgramFolderIsUsed)
{
    const std::string bin = VTBAS32_BIN_DIR;
    const std::string elsewhere = tempFolder();
    writeText(elsewhere + "libvtbeng.so", readText(bin + "/libvtbeng.so"));
    setenv("VISTREL_BASIC_ENGINE", (elsewhere + "libvtbeng.so").c_str(), 1);
    setenv("LD_LIBRARY_PATH", elsewhere.c_str(), 1);
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(elsewhere.c_str()), 0);
    char path[4096] = {};
    const LONG length = VtBasicEnginePath(path, sizeof path);
    ASSERT_EQ(chdir(cwd), 0);
    unsetenv("VISTREL_BASIC_ENGINE");
    ASSERT_GT(length, 0);
    char real[4096] = {}, found[4096] = {};
    ASSERT_NE(realpath((bin + "/libvtbeng.so").c_str(), real), nullptr);
    ASSERT_NE(realpath(path, found), nullptr) << path;
    EXPECT_STREQ(found, real);
    // Only that file was mapped: the copy never entered the process.
    EXPECT_EQ(readText("/proc/self/maps").find(elsewhere), std::string::npos);
}

// A program folder whose engine is missing, is no shared object, or is a
// module of another kind gives a clear error naming the file; nothing
// else is tried in its place and nothing crashes.
struct BrokenEngineCase {
    const char* name;
    const char* content; // "" none, "garbage", "foreign" (a module that is no engine)
    const char* says;
};

class EngineLoadError : public ::testing::TestWithParam<BrokenEngineCase> { };

TEST_P(EngineLoadError, namesTheFileAndWhatIsWrong)
{
    const BrokenEngineCase& c = GetParam();
    const std::string folder = tempFolder();
    const std::string content = c.content;
    if (content == "garbage")
        writeText(folder + "libvtbeng.so", "\x7f" "ELF but nothing more");
    else if (content == "foreign")
        writeText(folder + "libvtbeng.so", readText(std::string(VTBAS32_BIN_DIR) + "/bengmod_tests.so"));
    // A good engine in the environment and in the working folder changes
    // nothing.
    setenv("VISTREL_BASIC_ENGINE", (std::string(VTBAS32_BIN_DIR) + "/libvtbeng.so").c_str(), 1);
    const vtbas::EngineModule m = vtbas::loadEngineFrom(folder);
    unsetenv("VISTREL_BASIC_ENGINE");
    EXPECT_EQ(m.entry, nullptr);
    EXPECT_EQ(m.handle, nullptr);
    EXPECT_NE(m.error.find(folder + "libvtbeng.so"), std::string::npos) << m.error;
    EXPECT_NE(m.error.find(c.says), std::string::npos) << m.error;
}

INSTANTIATE_TEST_SUITE_P(Folders, EngineLoadError,
    ::testing::Values(BrokenEngineCase {"missing", "", "is missing"},
        BrokenEngineCase {"not_a_shared_object", "garbage", "cannot be loaded"},
        BrokenEngineCase {"foreign_module", "foreign", "is not a BASIC engine"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineLoad, aRelativeOrEmptyFolderIsNeverSearched)
{
    for (const char* folder : {"", ".", "bin"}) {
        const vtbas::EngineModule m = vtbas::loadEngineFrom(folder);
        EXPECT_EQ(m.entry, nullptr) << folder;
        EXPECT_FALSE(m.error.empty()) << folder;
    }
    // The program folder itself loads.
    EXPECT_NE(vtbas::loadEngineFrom(VTBAS32_BIN_DIR).entry, nullptr);
}

// A declaration file that needs one loaded after it loads in a retry pass,
// without a message; one that never loads is named.
TEST_F(Host, declarationFilesLoadInRetryPasses)
{
    const std::string base = tempFolder();
    mkdir((base + "bas").c_str(), 0755);
    writeText(base + "bas/a_uses.bas", "Public Const Twice = Base * 2\n");
    writeText(base + "bas/b_base.bas", "Public Const Base = 21\n");
    harness::clearShownMessageBoxes();
    start("Sub Main()\n Print Twice\nEnd Sub\n", base);
    EXPECT_EQ(VtBasicRun(0, "Main"), 1);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
    EXPECT_EQ(g.output, " 42\r\n");
}

TEST_F(Host, aDeclarationFileThatNeverLoadsIsNamedAndNothingRuns)
{
    const std::string base = tempFolder();
    mkdir((base + "bas").c_str(), 0755);
    writeText(base + "bas/broken.bas", "Public Const = \n");
    harness::clearShownMessageBoxes();
    start("Sub Main()\n Print 1\nEnd Sub\n", base);
    EXPECT_EQ(VtBasicRun(0, "Main"), 0);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("broken.bas"), std::string::npos);
}

TEST_F(Host, selectSubFindsOnlySubHeaders)
{
    start("Function Target()\nEnd Function\n\nsub  target ()\nEnd Sub\n");
    // Nothing to observe but that it neither fails nor runs anything.
    VtBasicControl(VTB_SELECTSUB, 0, const_cast<char*>("Target"));
    VtBasicControl(VTB_SELECTSUB, 0, const_cast<char*>("Nothing"));
    EXPECT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 0);
}

// Written and read back with the same parameters, any text comes back byte
// for byte, around the first key positions and beyond.
TEST(EncodedFile, roundTripsEveryLength)
{
    for (int length = 0; length < 60; ++length) {
        std::string text;
        for (int i = 0; i < length; ++i)
            text += static_cast<char>((i * 37 + length) & 0xFF);
        std::vector<char> data(static_cast<size_t>(2 * length + 1)), back(static_cast<size_t>(2 * length + 1));
        const LONG n = VtBasicEncode(text.data(), length, data.data(), 1234u + static_cast<unsigned>(length));
        ASSERT_LE(n, 2 * length);
        const LONG m = VtBasicDecode(data.data(), n, back.data());
        ASSERT_EQ(m, length);
        EXPECT_EQ(std::string(back.data(), static_cast<size_t>(m)), text) << length;
        // Cut before a key byte: the reader stops inside the stored bytes.
        if (n > 0) {
            EXPECT_LE(VtBasicDecode(data.data(), n - 1, back.data()), length);
        }
    }
}

TEST_F(Host, encodedDeclarationFilesAreReadThroughTheDecoder)
{
    const std::string base = tempFolder();
    mkdir((base + "bas").c_str(), 0755);
    const std::string text = "Public Const Secret = 42\n";
    std::vector<char> data(text.size() * 2);
    const LONG n = VtBasicEncode(text.data(), static_cast<LONG>(text.size()), data.data(), 7);
    writeText(base + "bas/hidden.enc", std::string(data.data(), static_cast<size_t>(n)));
    harness::clearShownMessageBoxes();
    start("Sub Main()\n If Secret <> 42 Then Error 5\nEnd Sub\n", base);
    EXPECT_EQ(VtBasicRun(0, "Main"), 1);
    EXPECT_EQ(VtBasicLastRunStatus(), 0);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

} // namespace
