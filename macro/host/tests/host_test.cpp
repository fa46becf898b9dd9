// The macro host on the real engine and declaration files: runs by name
// with output reaching the output window command, error reports, the
// stop command while a macro loops, the close query, the editor's text,
// where the engine is found, declaration retry passes and encoded files.
#include "vtbas32.h"

#include "engine_loader.h"

#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    int scriptSaved = 0;           // WM_ACTIVATEAPP from the host after a save
    std::vector<WPARAM> commands;  // WM_COMMAND ids the button window received
    std::vector<int> runningLines; // the editor's running line at each output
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
        if ((wParam & 0xFFFF) == 26230 && args->argCount > 0) {
            // the length the macro library passes with the text, if any
            const char* text = reinterpret_cast<const char*>(args->values[0]);
            if (args->argCount > 1 && args->values[1] >= 0)
                g.output.append(text, static_cast<size_t>(args->values[1]));
            else
                g.output += text;
            if (HWND edit = VtBasicEditorControl())
                for (int line = 0; line < 50; ++line)
                    if (SendMessage(edit, CEM_GETLINEMARK, static_cast<WPARAM>(line), 0) & CEMARK_RUNNING)
                        g.runningLines.push_back(line + 1);
        }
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
        if (wParam == REQ_GET_REGISTRY_KEY && lParam) {
            // The program's settings key: the editor keeps its font and tabs there.
            std::strcpy(reinterpret_cast<char*>(lParam), "Software\\Vistrel\\HostTest");
            return 1;
        }
        return 0;
    case kStopNow:
        VtBasicControl(VTB_STOP, 0, nullptr);
        return 0;
    case kRunAnother:
        g.nestedRun = VtBasicRun(0, "Other");
        VtBasicControl(VTB_STOP, 0, nullptr);
        return 0;
    case WM_ACTIVATEAPP:
        ++g.scriptSaved;
        return 0;
    case WM_COMMAND:
        g.commands.push_back(wParam);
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

    // The host is started once in a process (VTB_INIT), as the program
    // starts it, and keeps its folder, its editor's modules and its font
    // from then on: each test runs in a process of its own (the binary run
    // again for this test alone), also when the binary runs whole.
    template<class Body> void inOwnProcess(Body body)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                body();
                std::fflush(stdout);
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "")
            << "the test failed in its own process: its failures are printed above";
    }

    HWND main = nullptr;
    std::string folder;
    std::string scriptPath;
};

TEST_F(Host, runByNamePrintsIntoTheOutputWindowAndEndsTheRunningState)
{
    inOwnProcess([&] {
        start("Option Explicit\r\nSub Main()\r\n Debug.Print \"hello\"; 1 + 1\r\n"
              " ret = VtOutput(\"direct\")\r\nEnd Sub\r\n");
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        EXPECT_EQ(VtBasicLastRunStatus(), 0);
        EXPECT_EQ(g.output, "hello 2 \r\ndirect");
        ASSERT_FALSE(g.macroRunning.empty());
        EXPECT_EQ(g.macroRunning.back(), 0);
        // No such macro: could not run.
        EXPECT_EQ(VtBasicRun(0, "Missing"), 0);
        EXPECT_EQ(VtBasicLastRunStatus(), 2);
    });
}

TEST_F(Host, printWritesTheWholeLineWithItsNulCharacters)
{
    inOwnProcess([&] {
        start("Option Explicit\r\nSub Main()\r\n Print \"a\" & Chr$(0) & \"b|end\"\r\n"
              " Debug.Print \"x\" & Chr$(0)\r\nEnd Sub\r\n");
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        EXPECT_EQ(g.output, std::string("a\0b|end\r\nx\0\r\n", 13));
    });
}

TEST_F(Host, errorsAreReportedWithMessageFileAndLine)
{
    inOwnProcess([&] {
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
    });
}

// A loop that never calls DoEvents: the host still serves the program's
// messages, and the stop command among them ends the macro as a normal
// stop.
TEST_F(Host, stopCommandEndsAMacroThatNeverYields)
{
    inOwnProcess([&] {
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
    });
}

TEST_F(Host, aSecondRunWhileOneRunsIsRefused)
{
    inOwnProcess([&] {
        start("Sub Main()\n Do\n Loop\nEnd Sub\nSub Other()\n Print \"other\"\nEnd Sub\n");
        PostMessage(main, kRunAnother, 0, 0);
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        EXPECT_EQ(g.nestedRun, -1);
        EXPECT_EQ(g.output, "");
        EXPECT_EQ(VtBasicRun(0, "Other"), 1);
        EXPECT_EQ(g.output, "other\r\n");
    });
}

TEST_F(Host, closingWhileAMacroRunsStopsItAndRefusesOnce)
{
    inOwnProcess([&] {
        start("Sub Main()\n Do\n Loop\nEnd Sub\n");
        EXPECT_EQ(VtBasicControl(VTB_CLOSEQUERY, 0, nullptr), 1);
        PostMessage(main, kCloseNow, 0, 0);
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        EXPECT_EQ(g.mayClose, 0);
        EXPECT_EQ(g.endWaits, 1);
        EXPECT_EQ(VtBasicControl(VTB_CLOSEQUERY, 0, nullptr), 1);
    });
}

TEST_F(Host, recordedStatementsEditAndSaveTheCurrentScript)
{
    inOwnProcess([&] {
        start("Sub First()\r\nEnd Sub\r\n");
        VtBasicControl(VTB_APPENDLINE, 0, const_cast<char*>("Sub Second()\r\n\tPrint 2\r\nEnd Sub\r\n"));
        EXPECT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 0);
        // An empty text changes nothing.
        VtBasicControl(VTB_APPENDLINE, 0, const_cast<char*>(""));
        EXPECT_EQ(VtBasicRun(0, "Second"), 1);
        EXPECT_EQ(g.output, " 2 \r\n");
        EXPECT_EQ(readText(scriptPath), "Sub First()\r\nEnd Sub\r\n") << "not saved yet";
        EXPECT_EQ(VtBasicControl(VTB_SAVE, 2, nullptr), 1);
        EXPECT_EQ(readText(scriptPath), "Sub First()\r\nEnd Sub\r\nSub Second()\r\n\tPrint 2\r\nEnd Sub\r\n");
        char name[MAX_PATH] = {};
        VtBasicControl(VTB_FILENAME, 0, name);
        EXPECT_EQ(std::string(name), scriptPath);
    });
}

// The engine is the one installed beside the host, never a file of the
// same name elsewhere: neither a file named in the environment nor one in
// the working folder takes its place.
TEST(EngineLoad, onlyTheEngineOfTheProgramFolderIsUsed)
{
    const std::string bin = VTBAS32_BIN_DIR;
    const std::string elsewhere = tempFolder();
    writeText(elsewhere + "libvtbeng.so", readText(bin + "/libvtbeng.so"));
    setenv("VISTREL_BASIC_ENGINE", (elsewhere + "libvtbeng.so").c_str(), 1);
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
        writeText(folder + "libvtbeng.so",
            "\x7f"
            "ELF but nothing more");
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
    inOwnProcess([&] {
        const std::string base = tempFolder();
        mkdir((base + "bas").c_str(), 0755);
        writeText(base + "bas/a_uses.bas", "Public Const Twice = Base * 2\n");
        writeText(base + "bas/b_base.bas", "Public Const Base = 21\n");
        harness::clearShownMessageBoxes();
        start("Sub Main()\n Print Twice\nEnd Sub\n", base);
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        EXPECT_TRUE(harness::shownMessageBoxes().empty());
        EXPECT_EQ(g.output, " 42 \r\n");
    });
}

TEST_F(Host, aDeclarationFileThatNeverLoadsIsNamedAndNothingRuns)
{
    inOwnProcess([&] {
        const std::string base = tempFolder();
        mkdir((base + "bas").c_str(), 0755);
        writeText(base + "bas/broken.bas", "Public Const = \n");
        harness::clearShownMessageBoxes();
        start("Sub Main()\n Print 1\nEnd Sub\n", base);
        EXPECT_EQ(VtBasicRun(0, "Main"), 0);
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
        EXPECT_NE(harness::shownMessageBoxes()[0].text.find("broken.bas"), std::string::npos);
    });
}

// ---- the editor window

// Menu commands of the editor frame.
constexpr UINT kSave = 32775, kClose = 32774, kRun = 32825;

std::string windowText(HWND window)
{
    char text[4096] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

std::pair<DWORD, DWORD> selection(HWND edit)
{
    DWORD start = 0, end = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

TEST_F(Host, theEditorShowsTheCurrentScriptAndTheUsersEditsRun)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n Print 1\r\nEnd Sub\r\n");
        HWND frame = VtBasicEditorWindow();
        HWND edit = VtBasicEditorControl();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(edit, nullptr);
        EXPECT_FALSE(IsWindowVisible(frame)) << "created hidden";
        EXPECT_EQ(windowText(edit), "Sub Main()\r\n Print 1\r\nEnd Sub\r\n");
        VtBasicControl(VTB_OPEN, 1, scriptPath.data());
        EXPECT_TRUE(IsWindowVisible(frame));
        EXPECT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 0);

        // The user types a statement at the start of line 2.
        SetFocus(edit);
        const LRESULT line2 = SendMessage(edit, EM_LINEINDEX, 1, 0);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(line2), line2);
        harness::typeText(" Print 7\r");
        harness::pumpPending();
        EXPECT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 1);
        // The caret is at the start of line 3, and the status bar says so.
        HWND status = GetDlgItem(frame, 0xE801);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(windowText(status), "     Ln 3, Col 1");
        // The run takes the edited text, unsaved.
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        EXPECT_EQ(g.output, " 7 \r\n 1 \r\n");
        EXPECT_EQ(readText(scriptPath), "Sub Main()\r\n Print 1\r\nEnd Sub\r\n");

        // Save from the editor's menu writes the file and tells the main
        // program that its current script was written.
        SendMessage(frame, WM_COMMAND, kSave, 0);
        EXPECT_EQ(readText(scriptPath), "Sub Main()\r\n Print 7\r\n Print 1\r\nEnd Sub\r\n");
        EXPECT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 0);
        EXPECT_EQ(g.scriptSaved, 1);
    });
}

// The caret's place is padded so that "Ln l, Col c" keeps its end in place.
TEST_F(Host, theStatusBarPadsTheCaretPlace)
{
    inOwnProcess([&] {
        std::string text;
        for (int i = 0; i < 120; ++i)
            text += "' line " + std::to_string(i) + "\r\n";
        text += "Sub Main()\r\n x = " + std::string(120, '1') + "\r\nEnd Sub\r\n";
        start(text);
        HWND edit = VtBasicEditorControl();
        HWND status = GetDlgItem(VtBasicEditorWindow(), 0xE801);
        struct Case {
            int line, column;
            const char* shown;
        };
        for (const Case& c : {Case {0, 0, "     Ln 1, Col 1"}, Case {120, 10, "  Ln 121, Col 11"},
                 Case {121, 13, "  Ln 122, Col 14"}, Case {121, 110, " Ln 122, Col 111"}}) {
            const LRESULT at = SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(c.line), 0) + c.column;
            SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
            // A key that moves nothing updates the status bar.
            SendMessage(edit, WM_KEYDOWN, VK_SHIFT, 0);
            EXPECT_EQ(windowText(status), c.shown);
        }
    });
}

TEST_F(Host, selectSubSelectsTheLineOfTheSubHeader)
{
    inOwnProcess([&] {
        start("Function Target()\nEnd Function\n\nsub  target ()\nEnd Sub\n");
        HWND edit = VtBasicEditorControl();
        VtBasicControl(VTB_OPEN, 1, scriptPath.data());
        VtBasicControl(VTB_SELECTSUB, 0, const_cast<char*>("Target"));
        const LRESULT from = SendMessage(edit, EM_LINEINDEX, 3, 0), to = SendMessage(edit, EM_LINEINDEX, 4, 0);
        EXPECT_EQ(selection(edit), std::make_pair(static_cast<DWORD>(from), static_cast<DWORD>(to)));
        // A name only a Function carries selects nothing new.
        SendMessage(edit, EM_SETSEL, 0, 0);
        VtBasicControl(VTB_SELECTSUB, 0, const_cast<char*>("Nothing"));
        EXPECT_EQ(selection(edit), std::make_pair(DWORD {0}, DWORD {0}));
        // Choosing changes nothing in the script.
        EXPECT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 0);
    });
}

TEST_F(Host, appendedStatementsAppearInTheEditorWithTheCaretAtTheEnd)
{
    inOwnProcess([&] {
        start("Sub First()\r\nEnd Sub\r\n");
        HWND edit = VtBasicEditorControl();
        VtBasicControl(VTB_APPENDLINE, 0, const_cast<char*>("Sub Second()\r\n\tPrint 2\r\nEnd Sub\r\n"));
        EXPECT_EQ(windowText(edit), "Sub First()\r\nEnd Sub\r\nSub Second()\r\n\tPrint 2\r\nEnd Sub\r\n");
        const DWORD end = static_cast<DWORD>(GetWindowTextLength(edit));
        EXPECT_EQ(selection(edit), std::make_pair(end, end));
        EXPECT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 0);
    });
}

TEST_F(Host, theCurrentScriptCannotBeClosedAndHidingAsksToSave)
{
    inOwnProcess([&] {
        start("Sub Main()\r\nEnd Sub\r\n");
        HWND frame = VtBasicEditorWindow();
        HWND edit = VtBasicEditorControl();
        VtBasicControl(VTB_OPEN, 1, scriptPath.data());
        harness::clearShownMessageBoxes();
        SendMessage(frame, WM_COMMAND, kClose, 0);
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
        EXPECT_NE(harness::shownMessageBoxes()[0].text.find("cannot be closed"), std::string::npos);
        EXPECT_EQ(windowText(edit), "Sub Main()\r\nEnd Sub\r\n");

        SetFocus(edit);
        harness::typeText("'");
        harness::pumpPending();
        ASSERT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 1);
        // Cancel keeps the editor up; No hides it and keeps the change.
        int answer = IDCANCEL;
        harness::setMessageBoxResponder([&](const harness::ShownMessageBox&) { return answer; });
        SendMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(IsWindowVisible(frame));
        answer = IDNO;
        SendMessage(frame, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindowVisible(frame));
        harness::setMessageBoxResponder(nullptr);
        EXPECT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 1);
        EXPECT_EQ(windowText(edit).front(), '\'');
        EXPECT_EQ(readText(scriptPath), "Sub Main()\r\nEnd Sub\r\n");
    });
}

TEST_F(Host, aButtonScriptEndsItsEditingWhenSavedOrClosed)
{
    inOwnProcess([&] {
        start("Sub Main()\r\nEnd Sub\r\n");
        HWND frame = VtBasicEditorWindow();
        const std::string button = folder + "button.vtm";
        writeText(button, "Sub Button()\r\nEnd Sub\r\n");
        ASSERT_EQ(VtBasicEditButtonFunction(button.c_str(), main, 2104, 2105), 1);
        EXPECT_TRUE(IsWindowVisible(frame));
        EXPECT_EQ(windowText(VtBasicEditorControl()), "Sub Button()\r\nEnd Sub\r\n");
        // Save all saves it, tells the button window and closes its module.
        SendMessage(frame, WM_COMMAND, 32777, 0);
        EXPECT_EQ(g.commands, std::vector<WPARAM> {2104});
        EXPECT_EQ(windowText(VtBasicEditorControl()), "Sub Main()\r\nEnd Sub\r\n") << "the current script again";

        // Hidden unmodified: cancelled.  A missing file: cancelled at once.
        g.commands.clear();
        ASSERT_EQ(VtBasicEditButtonFunction(button.c_str(), main, 2104, 2105), 1);
        SendMessage(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(g.commands, std::vector<WPARAM> {2105});
        g.commands.clear();
        EXPECT_EQ(VtBasicEditButtonFunction((folder + "missing.vtm").c_str(), main, 2104, 2105), 0);
        harness::pumpPending();
        EXPECT_EQ(g.commands, std::vector<WPARAM> {2105});
    });
}

TEST_F(Host, theSheetMenuListsNineModulesAndMarksModifiedOnes)
{
    inOwnProcess([&] {
        start("Sub Main()\r\nEnd Sub\r\n");
        for (int i = 0; i < 11; ++i) {
            const std::string path = folder + "m" + std::to_string(10 + i) + ".vtm";
            writeText(path, "' module\r\n");
            VtBasicControl(VTB_OPEN, 0, const_cast<char*>(path.c_str()));
        }
        HWND frame = VtBasicEditorWindow();
        HMENU sheet = GetSubMenu(GetMenu(frame), 5); // File, Edit, View, Macro, Debug, Sheet
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(GetMenuItemID(sheet, 0), 32840u);
        // The last module opened is shown; the user changes it.
        SetFocus(VtBasicEditorControl());
        harness::typeText("x");
        harness::pumpPending();
        SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sheet), 3);
        ASSERT_EQ(GetMenuItemCount(sheet), 5 + 9);
        char text[128] = {};
        GetMenuString(sheet, 32842, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "&1 test.vtm\tCtrl+1");
        GetMenuString(sheet, 32850, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "&9 m17.vtm\tCtrl+9");
        // Choosing item 2 shows that module.
        SendMessage(frame, WM_COMMAND, 32843, 0);
        EXPECT_EQ(windowText(VtBasicEditorControl()), "' module\r\n");
        EXPECT_NE(windowText(frame).find("m10.vtm"), std::string::npos);
        // Twelve loaded, the modified last one not among the first nine; close
        // all and open it again to see its mark.
        SendMessage(frame, WM_COMMAND, 32842, 0);
        SetFocus(VtBasicEditorControl());
        harness::typeText("y");
        harness::pumpPending();
        SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sheet), 3);
        GetMenuString(sheet, 32842, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "&1 test.vtm *\tCtrl+1");
    });
}

// Several declaration files that never load are listed in the load-error
// dialog (headless: on standard error too), and nothing runs.
TEST_F(Host, severalFailedDeclarationFilesAreListedInTheLoadErrorDialog)
{
    inOwnProcess([&] {
        const std::string base = tempFolder();
        mkdir((base + "bas").c_str(), 0755);
        writeText(base + "bas/broken1.bas", "Public Const = \n");
        writeText(base + "bas/broken2.bas", "Public Sub\n");
        std::vector<std::string> listed;
        std::string caption;
        harness::clearShownDialogs();
        harness::setDialogResponder([&](HWND dialog) {
            caption = windowText(dialog);
            HWND list = GetDlgItem(dialog, 1000);
            for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
                char item[1024] = {};
                SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                listed.emplace_back(item);
            }
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        harness::clearShownMessageBoxes();
        testing::internal::CaptureStderr();
        start("Sub Main()\n Print 1\nEnd Sub\n", base);
        EXPECT_EQ(VtBasicRun(0, "Main"), 0);
        const std::string errors = testing::internal::GetCapturedStderr();
        harness::setDialogResponder(nullptr);
        EXPECT_EQ(caption, "Basic Editor");
        EXPECT_EQ(listed, (std::vector<std::string> {base + "bas/broken1.bas", base + "bas/broken2.bas"}));
        EXPECT_TRUE(harness::shownMessageBoxes().empty());
        EXPECT_NE(errors.find("The following Basic modules failed to load:"), std::string::npos) << errors;
        EXPECT_NE(errors.find("broken2.bas"), std::string::npos) << errors;
        EXPECT_EQ(g.output, "");
    });
}

// F5 on a declaration file loads it as one (its errors are reported) and
// runs nothing; on a macro file it saves a modified module first and runs
// its Main.
TEST_F(Host, runFromTheEditorLoadsDeclarationFilesAndRunsMacroFiles)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n Print \"main\"\r\nEnd Sub\r\n");
        HWND frame = VtBasicEditorWindow();
        const std::string declarations = folder + "extra.bas";
        writeText(declarations, "Public Const Extra = \r\n");
        VtBasicControl(VTB_OPEN, 1, const_cast<char*>(declarations.c_str()));
        harness::clearShownMessageBoxes();
        SendMessage(frame, WM_COMMAND, kRun, 0);
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
        EXPECT_NE(harness::shownMessageBoxes()[0].text.find("extra.bas, Line: 1"), std::string::npos);
        EXPECT_EQ(g.output, "");

        SendMessage(frame, WM_COMMAND, 32842, 0); // module 1, the current script
        HWND edit = VtBasicEditorControl();
        SetFocus(edit);
        const LRESULT end = GetWindowTextLength(edit);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
        harness::typeText("' end");
        harness::pumpPending();
        SendMessage(frame, WM_COMMAND, kRun, 0);
        EXPECT_EQ(g.output, "main\r\n");
        EXPECT_EQ(readText(scriptPath), "Sub Main()\r\n Print \"main\"\r\nEnd Sub\r\n' end");
    });
}

// An error in a file the editor holds brings the editor up on its line.
TEST_F(Host, anErrorShowsTheEditorOnItsLine)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n Dim a As Long\r\n a = 1 / 0\r\nEnd Sub\r\n");
        harness::clearShownMessageBoxes();
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        EXPECT_TRUE(IsWindowVisible(VtBasicEditorWindow()));
        HWND edit = VtBasicEditorControl();
        const LRESULT from = SendMessage(edit, EM_LINEINDEX, 2, 0), to = SendMessage(edit, EM_LINEINDEX, 3, 0);
        EXPECT_EQ(selection(edit), std::make_pair(static_cast<DWORD>(from), static_cast<DWORD>(to)));
    });
}

// The keys the menu shows: Ctrl+S saves, Ctrl+2 shows module 2, F5 runs.
TEST_F(Host, theEditorsKeysCarryOutItsCommands)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n Print \"five\"\r\nEnd Sub\r\n");
        const std::string other = folder + "other.vtm";
        writeText(other, "' other\r\n");
        VtBasicControl(VTB_OPEN, 1, scriptPath.data());
        VtBasicControl(VTB_OPEN, 0, const_cast<char*>(other.c_str()));
        HWND edit = VtBasicEditorControl();
        auto press = [&](UINT key, bool ctrl) {
            SetFocus(edit);
            if (ctrl)
                harness::keyDown(VK_CONTROL);
            harness::keyDown(key);
            harness::keyUp(key);
            if (ctrl)
                harness::keyUp(VK_CONTROL);
            harness::pumpPending();
        };
        press('1', true);
        EXPECT_EQ(windowText(edit), "Sub Main()\r\n Print \"five\"\r\nEnd Sub\r\n");
        press('2', true);
        EXPECT_EQ(windowText(edit), "' other\r\n");
        SetFocus(edit);
        harness::typeText("' more");
        harness::pumpPending();
        press('S', true);
        EXPECT_EQ(readText(other), "' more' other\r\n");
        press('1', true);
        press(VK_F5, false);
        EXPECT_EQ(g.output, "five\r\n");
    });
}

// Save Encoded writes the shown module in the encoded form, which reads
// back to the same text.
TEST_F(Host, saveEncodedWritesTheModuleReadably)
{
    inOwnProcess([&] {
        const std::string text = "Sub Main()\r\n Print \"secret\"\r\nEnd Sub\r\n";
        start(text);
        const std::string target = folder + "saved.enc";
        harness::setFileDialogResponder(
            [&](const harness::ShownFileDialog&) { return std::vector<std::string> {target}; });
        SendMessage(VtBasicEditorWindow(), WM_COMMAND, 57666, 0);
        harness::setFileDialogResponder(nullptr);
        const std::string data = readText(target);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.find("secret"), std::string::npos);
        std::vector<char> back(data.size());
        const LONG n = VtBasicDecode(data.data(), static_cast<LONG>(data.size()), back.data());
        EXPECT_EQ(std::string(back.data(), static_cast<size_t>(n)), text);
    });
}

TEST_F(Host, editorFeaturesAreKnownByName)
{
    inOwnProcess([&] {
        start("Sub Main()\r\nEnd Sub\r\n");
        struct Case {
            const char* name;
            LONG value;
            LONG accepted;
        };
        for (const Case& c : {Case {"$Feature V80Compatible", 1, 1}, Case {"$Feature TabWidth", 4, 1},
                 Case {"$Feature TabWidth", 9, 0}, Case {"$Feature Unknown", 1, 0}}) {
            VtBasicFeature feature {c.name, c.value};
            EXPECT_EQ(VtBasicControl(VTB_PENDING, 0, reinterpret_cast<LPSTR>(&feature)), c.accepted) << c.name;
        }
        EXPECT_EQ(VtBasicControl(VTB_PENDING2, 0, const_cast<char*>("$Feature V80Compatible")), 1);
        EXPECT_EQ(VtBasicControl(VTB_PENDING2, 0, const_cast<char*>("Nothing")), 0);
        EXPECT_EQ(VtBasicControl(VTB_PENDING, 0, nullptr), 0);
    });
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
    inOwnProcess([&] {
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
    });
}

// ---- the editor's debugger and editing commands (headless: the debugger
// is off, so breakpoints are shown but a run ignores them)

constexpr UINT kToggleBreakpoint = 32833, kClearBreakpoints = 32834, kAddWatch = 32836, kStepInto = 32829;
constexpr UINT kViewImmediate = 32808, kViewWatch = 32809, kFind = 32799, kReplace = 32800, kFindNext = 32801;
constexpr UINT kIndent = 32796, kOutdent = 32797, kUndo = 32789, kRedo = 32790;

void caretTo(HWND edit, int line, int column = 0)
{
    const LRESULT at = SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0) + column;
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
}

unsigned marksOf(HWND edit, int line)
{
    return static_cast<unsigned>(SendMessage(edit, CEM_GETLINEMARK, static_cast<WPARAM>(line - 1), 0));
}

TEST_F(Host, breakpointsShowInTheMarginAndAHeadlessRunIgnoresThemOnStandardError)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n Print \"a\"\r\n Print \"b\"\r\nEnd Sub\r\n");
        HWND frame = VtBasicEditorWindow(), edit = VtBasicEditorControl();
        caretTo(edit, 2, 3);
        SendMessage(frame, WM_COMMAND, kToggleBreakpoint, 0);
        caretTo(edit, 3);
        SendMessage(frame, WM_COMMAND, kToggleBreakpoint, 0);
        EXPECT_EQ(marksOf(edit, 1), 0u);
        EXPECT_EQ(marksOf(edit, 2), unsigned(CEMARK_BREAKPOINT));
        EXPECT_EQ(marksOf(edit, 3), unsigned(CEMARK_BREAKPOINT));
        // F9 again on line 3 takes its breakpoint away.
        SetFocus(edit);
        harness::keyDown(VK_F9);
        harness::keyUp(VK_F9);
        harness::pumpPending();
        EXPECT_EQ(marksOf(edit, 3), 0u);

        testing::internal::CaptureStderr();
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g.output, "a\r\nb\r\n") << "the run went through";
        EXPECT_NE(err.find("breakpoint at line 2 of " + scriptPath + " is ignored"), std::string::npos) << err;
        EXPECT_EQ(err.find("line 3"), std::string::npos) << err;

        // Step commands say the debugger is off and run nothing.
        g.output.clear();
        testing::internal::CaptureStderr();
        SendMessage(frame, WM_COMMAND, kStepInto, 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("debugger is off"), std::string::npos);
        EXPECT_EQ(g.output, "");

        SendMessage(frame, WM_COMMAND, kClearBreakpoints, 0);
        EXPECT_EQ(marksOf(edit, 2), 0u);
        testing::internal::CaptureStderr();
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    });
}

TEST_F(Host, watchesAreAddedEditedAndDeleted)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n Dim total As Long\r\n total = 4\r\nEnd Sub\r\n");
        VtBasicControl(VTB_OPEN, 1, scriptPath.data());
        HWND frame = VtBasicEditorWindow(), edit = VtBasicEditorControl();
        HWND watch = GetDlgItem(frame, 103);
        ASSERT_NE(watch, nullptr);
        EXPECT_FALSE(IsWindowVisible(watch));
        // The word at the caret is offered; the dialog's OK takes it.
        caretTo(edit, 3, 3);
        SendMessage(frame, WM_COMMAND, kAddWatch, 0);
        EXPECT_TRUE(IsWindowVisible(watch)) << "the watch pane comes up";
        auto lines = [&] {
            std::vector<std::string> out;
            const int n = static_cast<int>(SendMessage(watch, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                char text[256] = {};
                SendMessage(watch, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                out.push_back(text);
            }
            return out;
        };
        // Not stopped: no value to show.
        EXPECT_EQ(lines(), (std::vector<std::string> {"total = <out of context>"}));
        // A second one typed into the dialog.
        harness::setDialogResponder([](HWND dialog) {
            SetDlgItemText(dialog, 1002, "total * 2");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessage(frame, WM_COMMAND, kAddWatch, 0);
        EXPECT_EQ(lines().size(), 2u);
        EXPECT_EQ(lines()[1], "total * 2 = <out of context>");
        // Return on the first edits it; Cancel keeps it.
        harness::setDialogResponder([](HWND dialog) {
            SetDlgItemText(dialog, 1002, "total + 1");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessage(watch, LB_SETCURSEL, 0, 0);
        SendMessage(watch, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(lines()[0], "total + 1 = <out of context>");
        harness::setDialogResponder([](HWND dialog) {
            SetDlgItemText(dialog, 1002, "changed");
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        SendMessage(watch, LB_SETCURSEL, 1, 0);
        SendMessage(watch, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(lines()[1], "total * 2 = <out of context>");
        harness::setDialogResponder(nullptr);
        // Del deletes the selected one.
        SendMessage(watch, LB_SETCURSEL, 0, 0);
        SendMessage(watch, WM_KEYDOWN, VK_DELETE, 0);
        EXPECT_EQ(lines(), (std::vector<std::string> {"total * 2 = <out of context>"}));
        SendMessage(watch, LB_SETCURSEL, 0, 0);
        SendMessage(watch, WM_KEYDOWN, VK_DELETE, 0);
        EXPECT_TRUE(lines().empty());
        SendMessage(frame, WM_COMMAND, kViewWatch, 0);
        EXPECT_FALSE(IsWindowVisible(watch));
    });
}

// The immediate window: "?expression" shows its value in the script's
// scope, a statement runs; DebugClear empties it.
TEST_F(Host, theImmediateWindowEvaluatesAndRunsInTheScriptsScope)
{
    inOwnProcess([&] {
        start("Const Factor = 6\r\nDim shared As Long\r\nSub Main()\r\nEnd Sub\r\n");
        VtBasicControl(VTB_OPEN, 1, scriptPath.data());
        HWND frame = VtBasicEditorWindow();
        SendMessage(frame, WM_COMMAND, kViewImmediate, 0);
        HWND immediate = GetDlgItem(frame, 102);
        ASSERT_NE(immediate, nullptr);
        EXPECT_TRUE(IsWindowVisible(immediate));
        auto enter = [&](const std::string& line) {
            SetFocus(immediate);
            const int length = GetWindowTextLength(immediate);
            SendMessage(immediate, EM_SETSEL, static_cast<WPARAM>(length), length);
            SendMessage(immediate, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
            SendMessage(immediate, WM_KEYDOWN, VK_RETURN, 0);
        };
        enter("?Factor * 7");
        enter("Print \"from immediate\" & (Factor + 1)");
        enter("?1 +");
        const std::string text = windowText(immediate);
        EXPECT_EQ(
            text.substr(0, text.find("?1 +")), "?Factor * 7\r\n42\r\nPrint \"from immediate\" & (Factor + 1)\r\n");
        EXPECT_GT(text.size(), text.find("?1 +\r\n") + 6) << "an error message follows the wrong line: " << text;
        EXPECT_EQ(g.output, "from immediate7\r\n");
        EXPECT_EQ(DebugClear(), 1);
        EXPECT_EQ(windowText(immediate), "");
        SendMessage(frame, WM_COMMAND, kViewImmediate, 0);
        EXPECT_FALSE(IsWindowVisible(immediate));
    });
}

TEST_F(Host, findReplaceIndentAndRedoEditTheText)
{
    inOwnProcess([&] {
        start("Sub Main()\r\nPrint \"one\"\r\nPrint \"two\"\r\nEnd Sub\r\n");
        HWND frame = VtBasicEditorWindow(), edit = VtBasicEditorControl();
        // Find: the next "print" after the caret, without regard to case; F3
        // goes on to the one after.
        harness::setDialogResponder([](HWND dialog) {
            SetDlgItemText(dialog, 1002, "print");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        caretTo(edit, 1);
        SendMessage(frame, WM_COMMAND, kFind, 0);
        const DWORD second = static_cast<DWORD>(SendMessage(edit, EM_LINEINDEX, 1, 0));
        EXPECT_EQ(selection(edit), std::make_pair(second, second + 5));
        SendMessage(frame, WM_COMMAND, kFindNext, 0);
        const DWORD third = static_cast<DWORD>(SendMessage(edit, EM_LINEINDEX, 2, 0));
        EXPECT_EQ(selection(edit), std::make_pair(third, third + 5));
        // Replace: every occurrence from the caret on, the new text holding the old.
        harness::setDialogResponder([](HWND dialog) {
            SetDlgItemText(dialog, 1002, "Print");
            SetDlgItemText(dialog, 1004, "Debug.Print");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        caretTo(edit, 1);
        SendMessage(frame, WM_COMMAND, kReplace, 0);
        harness::setDialogResponder(nullptr);
        EXPECT_EQ(windowText(edit), "Sub Main()\r\nDebug.Print \"one\"\r\nDebug.Print \"two\"\r\nEnd Sub\r\n");
        EXPECT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 1);
        // Indent and outdent the two middle lines.
        const LRESULT from = SendMessage(edit, EM_LINEINDEX, 1, 0), to = SendMessage(edit, EM_LINEINDEX, 3, 0);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(from), to);
        SendMessage(frame, WM_COMMAND, kIndent, 0);
        EXPECT_EQ(windowText(edit), "Sub Main()\r\n\tDebug.Print \"one\"\r\n\tDebug.Print \"two\"\r\nEnd Sub\r\n");
        SendMessage(frame, WM_COMMAND, kOutdent, 0);
        EXPECT_EQ(windowText(edit), "Sub Main()\r\nDebug.Print \"one\"\r\nDebug.Print \"two\"\r\nEnd Sub\r\n");
        SendMessage(frame, WM_COMMAND, kIndent, 0);
        // Undo takes the indent back; Redo does it again; a second Redo has nothing to redo.
        SendMessage(frame, WM_COMMAND, kUndo, 0);
        EXPECT_EQ(windowText(edit), "Sub Main()\r\nDebug.Print \"one\"\r\nDebug.Print \"two\"\r\nEnd Sub\r\n");
        SendMessage(frame, WM_COMMAND, kRedo, 0);
        EXPECT_EQ(windowText(edit), "Sub Main()\r\n\tDebug.Print \"one\"\r\n\tDebug.Print \"two\"\r\nEnd Sub\r\n");
        SendMessage(frame, WM_COMMAND, kRedo, 0);
        EXPECT_EQ(windowText(edit), "Sub Main()\r\n\tDebug.Print \"one\"\r\n\tDebug.Print \"two\"\r\nEnd Sub\r\n");
        // The edited text runs.
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        EXPECT_EQ(g.output, "one\r\ntwo\r\n");
    });
}

// Control code 10 with the tab width changes the editor's tabs at once.
TEST_F(Host, theTabWidthFeatureActsOnTheEditor)
{
    inOwnProcess([&] {
        start("Sub Main()\r\nEnd Sub\r\n");
        HWND edit = VtBasicEditorControl();
        VtBasicFeature feature {"$Feature TabWidth", 2};
        EXPECT_EQ(VtBasicControl(VTB_PENDING, 0, reinterpret_cast<LPSTR>(&feature)), 1);
        EXPECT_EQ(SendMessage(edit, CEM_GETTABWIDTH, 0, 0), 2);
        feature.value = 9;
        EXPECT_EQ(VtBasicControl(VTB_PENDING, 0, reinterpret_cast<LPSTR>(&feature)), 0);
        EXPECT_EQ(SendMessage(edit, CEM_GETTABWIDTH, 0, 0), 2);
        // The View menu's tab widths too (1 to 8).
        SendMessage(VtBasicEditorWindow(), WM_COMMAND, 32817 + 7, 0);
        EXPECT_EQ(SendMessage(edit, CEM_GETTABWIDTH, 0, 0), 8);
        feature.value = 4;
        VtBasicControl(VTB_PENDING, 0, reinterpret_cast<LPSTR>(&feature));
    });
}

// File New shows an empty module that a save writes beside the current
// script; Print sends the shown module to the printer (a PDF job here).
TEST_F(Host, fileNewMakesAnEmptyModuleAndPrintWritesAPrintJob)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n\tPrint \"x\"\r\nEnd Sub\r\n");
        HWND frame = VtBasicEditorWindow(), edit = VtBasicEditorControl();
        const std::string printDir = folder + "print";
        mkdir(printDir.c_str(), 0700);
        setenv("VISTREL_PRINTER", VTSYS_PDF_PRINTER_NAME, 1);
        setenv("VISTREL_PRINT_DIR", printDir.c_str(), 1);
        SendMessage(frame, WM_COMMAND, 32778, 0);
        unsetenv("VISTREL_PRINT_DIR");
        const std::string listing = [&] {
            std::string out;
            if (FILE* p = popen(("ls '" + printDir + "'").c_str(), "r")) {
                char buf[512];
                for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
                    out.append(buf, n);
                pclose(p);
            }
            return out;
        }();
        EXPECT_NE(listing.find(".pdf"), std::string::npos) << "one print job: " << listing;

        SendMessage(frame, WM_COMMAND, 32769, 0);
        EXPECT_EQ(windowText(edit), "");
        EXPECT_NE(windowText(frame).find("Untitled1.vtm"), std::string::npos) << windowText(frame);
        SetFocus(edit);
        harness::typeText("' new module");
        harness::pumpPending();
        SendMessage(frame, WM_COMMAND, kSave, 0);
        EXPECT_EQ(readText(folder + "Untitled1.vtm"), "' new module");
        // The current script is still there to go back to.
        SendMessage(frame, WM_COMMAND, kClose, 0);
        EXPECT_EQ(windowText(edit), "Sub Main()\r\n\tPrint \"x\"\r\nEnd Sub\r\n");
    });
}

// Show-code and trace runs (run modes 1 and 2) show the editor with the
// running line marked as the macro goes; a plain run marks nothing.
TEST_F(Host, showCodeAndTraceRunsMarkTheRunningLine)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n Print \"a\"\r\n x = 1\r\n Print \"b\"\r\nEnd Sub\r\n");
        HWND edit = VtBasicEditorControl();
        struct Case {
            LONG mode;
            std::vector<int> lines;
        };
        for (const Case& c : {Case {0, {}}, Case {1, {2, 4}}, Case {2, {2, 4}}}) {
            SCOPED_TRACE(c.mode);
            g.runningLines.clear();
            g.output.clear();
            VtBasicControl(VTB_RUNMODE, c.mode, nullptr);
            EXPECT_EQ(VtBasicRun(0, "Main"), 1);
            EXPECT_EQ(g.output, "a\r\nb\r\n");
            EXPECT_EQ(g.runningLines, c.lines);
            if (c.mode) {
                EXPECT_TRUE(IsWindowVisible(VtBasicEditorWindow())) << "the editor shows the code";
            }
            // Afterwards nothing is marked as running.
            for (int line = 0; line < 6; ++line)
                EXPECT_EQ(SendMessage(edit, CEM_GETLINEMARK, static_cast<WPARAM>(line), 0) & CEMARK_RUNNING, 0);
        }
        VtBasicControl(VTB_RUNMODE, 0, nullptr);
    });
}

// The font chosen with View Font is kept ("HaveFontData" and the font
// record "FontData" under "Macro Editor") and comes back at the first show
// of the editor.
TEST_F(Host, theEditorFontIsChosenKeptAndAppliedAtTheFirstShow)
{
    inOwnProcess([&] {
        start("Sub Main()\r\nEnd Sub\r\n");
        HWND frame = VtBasicEditorWindow(), edit = VtBasicEditorControl();
        LOGFONT saved {};
        saved.lfHeight = -17;
        std::strcpy(saved.lfFaceName, "DejaVu Sans Mono");
        HKEY root = OpenRootKey(main, 1, KEY_ALL_ACCESS);
        ASSERT_NE(root, nullptr);
        SetRegistryBinary("Macro Editor", "FontData", &saved, sizeof saved, root);
        SetRegistryInt("Macro Editor", "HaveFontData", 1, root);
        CloseRootKey(root);
        auto fontOf = [&] {
            LOGFONT lf {};
            HANDLE font = reinterpret_cast<HANDLE>(SendMessage(edit, WM_GETFONT, 0, 0));
            if (font)
                GetObject(font, sizeof lf, &lf);
            return std::make_pair(std::string(lf.lfFaceName), static_cast<int>(lf.lfHeight));
        };
        EXPECT_EQ(fontOf().first, "") << "not before the editor is shown";
        VtBasicControl(VTB_OPEN, 1, scriptPath.data());
        EXPECT_EQ(fontOf(), std::make_pair(std::string("DejaVu Sans Mono"), -17));

        // View Font: another one, used and kept.
        harness::setDialogResponder([](HWND dialog) {
            SetDlgItemText(dialog, 1002, "Liberation Mono");
            SetDlgItemText(dialog, 1004, "15");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessage(frame, WM_COMMAND, 32816, 0);
        EXPECT_EQ(fontOf(), std::make_pair(std::string("Liberation Mono"), -15));
        LOGFONT kept {};
        root = OpenRootKey(main, 1, KEY_ALL_ACCESS);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(GetRegistryInt("Macro Editor", "HaveFontData", 0, root), 1);
        EXPECT_EQ(GetRegistryBinary("Macro Editor", "FontData", &kept, sizeof kept, nullptr, 0, root), sizeof kept);
        CloseRootKey(root);
        EXPECT_STREQ(kept.lfFaceName, "Liberation Mono");
        EXPECT_EQ(kept.lfHeight, -15);

        // A size out of range is refused with a message; the font stays.
        harness::clearShownMessageBoxes();
        harness::setDialogResponder([](HWND dialog) {
            SetDlgItemText(dialog, 1002, "Tiny");
            SetDlgItemText(dialog, 1004, "2");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessage(frame, WM_COMMAND, 32816, 0);
        harness::setDialogResponder(nullptr);
        EXPECT_EQ(harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(fontOf().first, "Liberation Mono");
    });
}

// The saved font comes with the editor's first show whatever brings it up:
// here a show-code run, before the editor was ever opened.
TEST_F(Host, theSavedEditorFontComesWithAShowCodeRunsFirstShow)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n Print \"a\"\r\nEnd Sub\r\n");
        HWND edit = VtBasicEditorControl();
        LOGFONT saved {};
        saved.lfHeight = -19;
        std::strcpy(saved.lfFaceName, "DejaVu Sans Mono");
        HKEY root = OpenRootKey(main, 1, KEY_ALL_ACCESS);
        ASSERT_NE(root, nullptr);
        SetRegistryBinary("Macro Editor", "FontData", &saved, sizeof saved, root);
        SetRegistryInt("Macro Editor", "HaveFontData", 1, root);
        CloseRootKey(root);
        VtBasicControl(VTB_RUNMODE, 1, nullptr);
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        VtBasicControl(VTB_RUNMODE, 0, nullptr);
        EXPECT_EQ(g.output, "a\r\n");
        ASSERT_TRUE(IsWindowVisible(VtBasicEditorWindow())) << "the run showed the code";
        LOGFONT lf {};
        HANDLE font = reinterpret_cast<HANDLE>(SendMessage(edit, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << "the editor came up without the saved font";
        ASSERT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans Mono");
        EXPECT_EQ(lf.lfHeight, -19);
    });
}

// The loaded modules pane lists the modules of the shown script's engine:
// the declaration files and the script; Quick Watch shows the word at the
// caret with its value (none while no macro is stopped).
TEST_F(Host, loadedModulesAndQuickWatch)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n Dim speed As Long\r\nEnd Sub\r\n");
        VtBasicControl(VTB_OPEN, 1, scriptPath.data());
        EXPECT_EQ(VtBasicRun(0, "Main"), 1);
        HWND frame = VtBasicEditorWindow(), edit = VtBasicEditorControl();
        SendMessage(frame, WM_COMMAND, 32811, 0);
        HWND loaded = GetDlgItem(frame, 105);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(IsWindowVisible(loaded));
        std::vector<std::string> names;
        const int n = static_cast<int>(SendMessage(loaded, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[256] = {};
            SendMessage(loaded, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            names.push_back(text);
        }
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), "vtmcall32.bas") << "the declaration files first";
        EXPECT_EQ(names.back(), "test.vtm") << "the script last";

        harness::clearShownMessageBoxes();
        caretTo(edit, 2, 8);
        SendMessage(frame, WM_COMMAND, 32835, 0);
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(harness::shownMessageBoxes()[0].text, "speed = <out of context>");
    });
}

// Breakpoints move with their statements when lines are added or deleted
// above them; one on a deleted line goes away.
TEST_F(Host, breakpointsMoveWithTheTextAboveThem)
{
    inOwnProcess([&] {
        start("Sub Main()\r\n Print 1\r\n Print 2\r\n Print 3\r\nEnd Sub\r\n");
        HWND frame = VtBasicEditorWindow(), edit = VtBasicEditorControl();
        for (int line : {3, 4}) {
            caretTo(edit, line);
            SendMessage(frame, WM_COMMAND, kToggleBreakpoint, 0);
        }
        auto marked = [&] {
            std::vector<int> lines;
            for (int line = 1; line <= 8; ++line)
                if (marksOf(edit, line) & CEMARK_BREAKPOINT)
                    lines.push_back(line);
            return lines;
        };
        // A line typed in at the start of line 2: both move down.
        SetFocus(edit);
        caretTo(edit, 2);
        harness::typeText(" x = 0\r");
        harness::pumpPending();
        EXPECT_EQ(marked(), (std::vector<int> {4, 5}));
        // Typing within a line moves nothing.
        caretTo(edit, 1, 3);
        harness::typeText("x");
        harness::pumpPending();
        EXPECT_EQ(marked(), (std::vector<int> {4, 5}));
        // Line 4 deleted whole: its breakpoint goes, line 5's moves up.
        const LRESULT from = SendMessage(edit, EM_LINEINDEX, 3, 0), to = SendMessage(edit, EM_LINEINDEX, 4, 0);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(from), to);
        SendMessage(edit, WM_CLEAR, 0, 0);
        harness::pumpPending();
        EXPECT_EQ(marked(), (std::vector<int> {4}));
        EXPECT_EQ(windowText(edit), "Subx Main()\r\n x = 0\r\n Print 1\r\n Print 3\r\nEnd Sub\r\n");
        SendMessage(frame, WM_COMMAND, kClearBreakpoints, 0);
    });
}

} // namespace
