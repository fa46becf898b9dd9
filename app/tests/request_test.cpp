// Application requests answered by the main program core and the recording
// of statements into the audit log.
#include "app.h"
#include "vtproto/appmsg.h"
#include "ui/progress.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "vtproto/apprequest.h"
#include "model/settings.h"
#include "peer_process.h"
#include "test_paths.h"
#include "model/toolevent.h"
#include "model/toolmod.h"
#include "vtproto/exchange.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Calls the dispatcher directly with no window, so the caller counts as this process and an
// address in lParam is used as it stands. The refusal of foreign addresses needs a message sent
// through requestFrameProc instead.
LRESULT request(WPARAM code, LPARAM lParam)
{
    return DispatchAppRequest(nullptr, code, lParam);
}

// Gives the registration test a real procedure address to store; its answer is not checked
// anywhere.
int WINAPI silentClient(HWND, int, int, UINT, WPARAM, LPARAM)
{
    return 0;
}

// The process id in the name keeps runs going on at the same time apart. The result of mkdir is
// ignored, so a second call with the same name in one run gets the same folder back with its files
// still in it.
std::string tempFolder(const char* name)
{
    std::string base = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "/tmp";
    std::string folder = base + "/" + name + "-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    return folder;
}

TEST(AppRequest, InterfaceVersionHandshake)
{
    // Zero is answered with zero, and a nonzero argument, even a negative one, with the version
    // 41.
    EXPECT_EQ(request(REQ_INTERFACE_VERSION, 0), 0);
    EXPECT_EQ(request(REQ_INTERFACE_VERSION, 1), 41);
    EXPECT_EQ(request(REQ_INTERFACE_VERSION, -7), 41);
}

// Passes the receiving window on to the dispatcher, unlike request(). Other messages must reach
// DefWindowProc, or CreateWindow could not complete.
LRESULT CALLBACK requestFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_APP_REQUEST)
        return DispatchAppRequest(window, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

// Another process cannot mean an address of ours: the requests that carry
// one answer their failure value to it and touch nothing, and the program
// stays up; requests with plain values are still served.
TEST(AppRequest, AddressesFromAnotherProcessAreRefused)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = requestFrameProc;
    wc.lpszClassName = "VtAppRequestTestFrame";
    RegisterClass(&wc);
    HWND frame
        = CreateWindow("VtAppRequestTestFrame", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);

    char buffer[REQ_TEXT_BUFFER_SIZE];
    // The fill makes a stray write visible: the whole buffer is compared with it after each case.
    std::memset(buffer, 'x', sizeof buffer);
    // A valid address in this process, sent as decimal text. Were it wrongly used, the write would
    // succeed here and change the fill rather than crash.
    const std::string address = std::to_string(reinterpret_cast<intptr_t>(buffer));
    const struct {
        WPARAM code;
        std::string lParam;
        std::string answer;
    } cases[] = {
        {REQ_GET_PROFILE_PATH, address, "0\n"},
        {REQ_GET_PROFILE_PATH, "16", "0\n"}, // an address that crashes when written
        {REQ_GET_CAPTION, address, "0\n"},
        {REQ_GET_REGISTRY_KEY, address, "0\n"},
        {REQ_GET_VERSION, address, "0\n"},
        {REQ_STATUS_TEXT, "16", "0\n"},
        {REQ_REGISTER_CLIENT, address, "-1\n"},
        {REQ_FIND_MENU_COMMAND, address, "-1\n"},
        {REQ_DOC_ID_BY_TITLE, address, "65535\n"},
        {REQ_IMAGE_ATTR, address, std::to_string(ATTR_BAD_RECORD) + "\n"},
        {REQ_IMAGE_EXCHANGE, address, std::to_string(EXCHANGE_ERR_INVALID) + "\n"},
        {REQ_LOAD_FILE, address, "-1\n"},
        {REQ_GET_SHARED_BLOCK, address, "0\n"},
        {REQ_CALL_PROGRESS, "16", "0\n"},
        // Plain values are served.
        {REQ_INTERFACE_VERSION, "1", "41\n"},
        {REQ_GET_PROFILE_PATH, "0", "0\n"},
    };
    for (const auto& c : cases) {
        // Names the code and the argument on failure, since REQ_GET_PROFILE_PATH occurs in several
        // rows.
        SCOPED_TRACE(std::to_string(c.code) + " " + c.lParam);
        int status = -1;
        const std::string answer
            = runPeer("VtAppRequestTestFrame 0x1400 " + std::to_string(c.code) + " " + c.lParam, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(answer, c.answer);
        // The explicit length matters: the buffer holds no terminator while it is untouched.
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
    }
    // The same request from inside the process is served.
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(buffer)), 0);
    // The served request also returns 0, the same as a refusal, so only the text in the buffer
    // tells the two apart.
    EXPECT_EQ(std::string(buffer), GetProfilePath());
    DestroyWindow(frame);
}

TEST(AppRequest, UnknownCodesReturnZero)
{
    // 1234 is no usable address, so a code that wrongly treated its argument as a pointer would
    // most likely crash here.
    for (WPARAM code : {5u, 12u, 213u, 999u, 1007u, 5000u})
        EXPECT_EQ(request(code, 1234), 0) << code;
}

// The fixed part of the key up to its second backslash takes 26 characters, and the 60 letters N
// make it at least 86. After the cut 37 of them remain (26 + 37 = 63), with the terminator at
// index 63.
TEST(AppRequest, RegistryKeyIsCutTo63Characters)
{
    // A site name and version that make the key longer than it may be.
    const std::string folder = tempFolder("longname");
    // The settings are read from setup.ini in the current folder, which belongs to the whole
    // process. The old folder is kept so that it can be restored right after each read.
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    {
        // The inner block closes the stream, so the text is on disk before the settings are read.
        std::ofstream ini(folder + "/setup.ini");
        ini << "[Startup]\nAppName=" << std::string(60, 'N') << "\nAppVersion=10.20.30\n";
    }
    ASSERT_EQ(chdir(folder.c_str()), 0);
    ReadStartupSettings();
    ASSERT_EQ(chdir(cwd), 0);

    // The 16 spare bytes keep an overrun inside this array, where the check of index 64 can see
    // it.
    char buffer[REQ_REGISTRY_KEY_SIZE + 16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(request(REQ_GET_REGISTRY_KEY, reinterpret_cast<LPARAM>(buffer)), 1);
    EXPECT_EQ(std::strlen(buffer), 63u);
    EXPECT_EQ(std::string(buffer).rfind("Software\\Kestrane Systems\\NNNN", 0), 0u);
    EXPECT_EQ(buffer[64], 'x'); // nothing written past the 64-byte buffer
    EXPECT_EQ(request(REQ_GET_REGISTRY_KEY, 0), 0);

    // Back to the defaults for the other tests.
    {
        // Opening truncates the file, so the long name is gone and the bare section leaves each
        // value at its default.
        std::ofstream ini(folder + "/setup.ini");
        ini << "[Startup]\n";
    }
    ASSERT_EQ(chdir(folder.c_str()), 0);
    ReadStartupSettings();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(GetRegistrySubKey(), "Software\\Kestrane Systems\\Vistrel Prime 6.1\\32-Bit");
}

TEST(AppRequest, FoldersAndProfilePath)
{
    ResolveProgramPaths(testBinaryFolder());
    char buffer[REQ_TEXT_BUFFER_SIZE];
    request(REQ_GET_MODULE_FOLDER, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::string(buffer), testBinaryFolder());
    // The profile tools write is the user's own, in the user's
    // configuration folder: the program folder may not be writable.
    request(REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::string(buffer), std::string(std::getenv("XDG_CONFIG_HOME")) + "/VistrelPrime/vtwin32.ini");
}

TEST(AppRequest, RegisterAndUnregisterClients)
{
    // Emptying the table first makes slot 0 the one handed out, which the checks below rely on.
    ClearToolEventTable();
    ClientRegistration registration {CLIENT_TYPE_ALL, &silentClient};
    const LRESULT slot = request(REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration));
    ASSERT_EQ(slot, 0);
    EXPECT_NE(GetToolSlot(0)->procedure, nullptr);
    EXPECT_EQ(request(REQ_UNREGISTER_CLIENT, slot), 0);
    EXPECT_EQ(GetToolSlot(0)->procedure, nullptr);
    ClearToolEventTable();
}

TEST(AppRequest, ProgressCallbackAddress)
{
    EXPECT_EQ(request(REQ_GET_PROGRESS_CALLBACK, 0), reinterpret_cast<LRESULT>(&AppProgressCallback));
}

TEST(AppRequest, LoadToolTakesOnlyPlainModuleNames)
{
    ResolveProgramPaths(testBinaryFolder());
    const LRESULT module = request(REQ_LOAD_TOOL, reinterpret_cast<LPARAM>("VTTESTTOOL.DLL"));
    EXPECT_NE(module, 0);
    // The module is requested in capitals but found under its lower-case name.
    EXPECT_TRUE(IsModuleCached("vttesttool.dll"));
    // Parent, absolute and backslash paths are refused, as is an empty name; each answers 0.
    for (const char* bad : {"../bin/VTTESTTOOL.DLL", "/tmp/VTTESTTOOL.so", "sub\\VTTESTTOOL.DLL", ""})
        EXPECT_EQ(request(REQ_LOAD_TOOL, reinterpret_cast<LPARAM>(bad)), 0) << bad;
    UnloadAllTools();
    EXPECT_EQ(CachedModuleCount(), 0);
}

TEST(AppRequest, RecordingFlagAndScriptRunFlag)
{
    SetRecordingFlag(0);
    EXPECT_EQ(request(REQ_RECORDING, 0), 0);
    // A set request answers the previous value: setting 1 gives 0, then setting 0 gives 1 and
    // leaves the flag clear.
    EXPECT_EQ(request(REQ_SET_RECORDING, 1), 0);
    EXPECT_EQ(request(REQ_SET_RECORDING, 0), 1);
    EXPECT_EQ(request(REQ_SET_RECORD_TARGET, 1), 0);
    EXPECT_EQ(request(REQ_SET_RECORD_TARGET, 0), 1);
}

// The log settings and flags are global, so SetUp puts each into a known state and TearDown closes
// the log before its folder setting is cleared.
class AuditLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test: the day's log file must not carry another
        // test's lines into this one.
        const std::string name
            = std::string("auditlog-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = tempFolder(name.c_str());
        programSettings().prfMacroLogDirectory = folder;
        programSettings().prfMacroLogFile.clear();
        SetAuditLogging(true);
        SetScriptRunFlag(0);
        SetRecordingFlag(0);
    }
    void TearDown() override
    {
        // Also runs after a test that has closed the log itself.
        CloseAuditLog(1);
        programSettings().prfMacroLogDirectory.clear();
        SetAuditLogging(false);
    }
    // Reads the file through a stream of its own, so lines must have been flushed or the log
    // closed first. A file that cannot be opened gives an empty string.
    std::string readLog() const
    {
        std::ifstream in(AuditLogFileName(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder;
};

TEST_F(AuditLog, StatementsGetTimeAndResultAssignmentAndLongLinesAreCut)
{
    ASSERT_EQ(OpenAuditLog(1), 1);
    EXPECT_EQ(AuditLogFileName().rfind(folder + "/", 0), 0u);
    EXPECT_EQ(request(REQ_AUDIT_ON, 0), 1);
    const std::string longStatement(2000, 'a');
    // A second argument of 0 puts "ret = " before the statement; 1, as for the Dim below, logs it
    // unchanged.
    HandleMacroRecord(nullptr, 0, reinterpret_cast<LPARAM>("VtAppMove(1, 2)"));
    HandleMacroRecord(nullptr, 1, reinterpret_cast<LPARAM>("Dim a(3)"));
    HandleMacroRecord(nullptr, 0, reinterpret_cast<LPARAM>(longStatement.c_str()));
    // While a script runs, statements are not logged.
    SetScriptRunFlag(1);
    HandleMacroRecord(nullptr, 0, reinterpret_cast<LPARAM>("NotLogged()"));
    SetScriptRunFlag(0);
    FlushAuditLog();

    std::istringstream lines(readLog());
    std::string header, move, dim, big;
    std::getline(lines, header);
    std::getline(lines, move);
    std::getline(lines, dim);
    std::getline(lines, big);
    EXPECT_NE(header.find("login"), std::string::npos);
    // "yyyy/mm/dd hh:mm:ss.mmm " then the statement.
    ASSERT_GT(move.size(), 24u);
    EXPECT_EQ(move[4], '/');
    // The stamp fills 23 characters (10 for the date, a blank, 12 for the time), so the rest
    // starts at the blank. getline removes the LF but leaves the CR.
    EXPECT_EQ(move.substr(23), " ret = VtAppMove(1, 2)\r");
    EXPECT_EQ(dim.substr(23), " Dim a(3)\r");
    // The limit counts the stamp and prefix too: 23 + 7 for " ret = " leaves room for 991 of the
    // 2000 letters.
    EXPECT_EQ(big.size(), 1021u + 1u); // cut line plus the CR before the LF
    EXPECT_EQ(readLog().find("NotLogged"), std::string::npos);
}

TEST_F(AuditLog, ReopeningOnTheSameDayAppendsAndClosingMakesTheFileReadOnly)
{
    ASSERT_EQ(OpenAuditLog(1), 1);
    HandleMacroRecord(nullptr, 0, reinterpret_cast<LPARAM>("First()"));
    CloseAuditLog(1);
    struct stat st { };
    ASSERT_EQ(stat(AuditLogFileName().c_str(), &st), 0);
    EXPECT_FALSE(st.st_mode & S_IWUSR);

    // Closing also switches logging off, as the last check of this test shows, so it is turned on
    // again before reopening.
    SetAuditLogging(true);
    // Must succeed although the file was just made read-only.
    ASSERT_EQ(OpenAuditLog(1), 1);
    HandleMacroRecord(nullptr, 0, reinterpret_cast<LPARAM>("Second()"));
    CloseAuditLog(1);
    const std::string text = readLog();
    // Finding the first statement proves that reopening did not truncate the file.
    EXPECT_NE(text.find("First()"), std::string::npos);
    EXPECT_NE(text.find("Second()"), std::string::npos);
    EXPECT_NE(text.find("logout"), std::string::npos);
    EXPECT_EQ(request(REQ_AUDIT_ON, 0), 0);
}

} // namespace
