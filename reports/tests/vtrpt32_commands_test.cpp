// The report commands with the stand-in generator (vtrptgen32_test) in a
// second process, started by the library where it looks for the
// generator.  The test's main window plays the main program's part: the
// template flag, wait ids and the wait loop that the acknowledgement ends.
#include "vtrpt32.h"

#include "vtmcall32.h"
#include "vtproto/appmsg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// State the window procedure shares with the tests for the program's whole life. SetUp resets
// templateMode and recorded; the ids, the last stop and the wait count carry on from test to test.
struct Main {
    HWND window = nullptr;
    bool templateMode = false;
    // Ids count down from -2, so they are negative and none comes twice; mainProc knows a stop by
    // that sign.
    int nextId = -2;
    LONG_PTR stopped = 0;
    int waits = 0;
    std::vector<std::string> recorded;
    // A command posted to run while another waits, and what it answered.
    int laterCommand = 0;
    int laterResult = 1;
};
Main g_main;

// Builds the request with the file as its one argument, or with none when file is null. It holds
// the caller's pointer, not a copy, so the text must outlive the command.
MacroRequest requestWith(const char* file)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    std::strcpy(r.procedure, "MacroExecFunction");
    std::strcpy(r.module, "VTRPT32");
    if (file) {
        r.argCount = 1;
        r.values[0] = reinterpret_cast<LONG_PTR>(file);
        r.flags[0] = MACRO_ARG_IN_TEXT;
        r.sizes[0] = -1;
    }
    return r;
}

// Can nest: a command's wait pumps messages inside this call, and the WM_USER + 1 case of mainProc
// then calls run again with a request of its own.
int run(int command, const char* file = nullptr)
{
    MacroRequest r = requestWith(file);
    r.command = static_cast<DWORD>(command);
    return MacroExecFunction(g_main.window, command, &r, nullptr);
}

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case MSG_APP_REQUEST:
        return wParam == REQ_TEMPLATE_RUNNING ? (g_main.templateMode ? 1 : 0) : 0;
    case MSG_NEXT_UNIQUE_ID:
        // Hands out the present id, then steps on: the first call answers -2 and leaves -3, so the
        // id handed out last is nextId + 1.
        return g_main.nextId--;
    case MSG_MACRO_MESSAGE: {
        const auto signedParam = static_cast<LONG_PTR>(wParam);
        // A negative wParam with a zero lParam ends the wait of that id. It can come in while the
        // loop below is pumping, so the id is kept for the loop to compare.
        if (lParam == 0 && signedParam < 0) {
            g_main.stopped = signedParam;
            return 0;
        }
        if (wParam != 2)
            return 0;
        // The wait loop, bounded so that a broken test ends.
        ++g_main.waits;
        // Fixed before pumping, because a nested command could take a further id. With nextId at
        // -3 the wait is for -2.
        const LONG_PTR id = g_main.nextId + 1;
        const auto end = Clock::now() + std::chrono::seconds(30);
        // A stop that came before the loop began still ends it, and an older stop cannot, since
        // ids are not reused.
        while (g_main.stopped != id && Clock::now() < end) {
            MSG m;
            // The null window takes messages for every window of this thread. Without this pump
            // the posted acknowledgement would not be dispatched and the wait would run to its
            // bound.
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&m);
            usleep(1000);
        }
        return g_main.stopped == id ? 1 : 0;
    }
    case MSG_MACRO_RECORD:
        g_main.recorded.emplace_back(reinterpret_cast<const char*>(lParam));
        return 0;
    case WM_USER + 1:
        g_main.laterResult = run(g_main.laterCommand);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

std::string folder()
{
    const char* root = std::getenv("VT_TEST_ROOT");
    return root ? root : "/tmp";
}

// Path of a file in the test program's own folder: from /b/t/x it keeps "/b/t/". If the link
// cannot be read the path is empty, npos + 1 wraps to 0, and the bare name comes back.
std::string beside(const char* name)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// One object registered by this process, as the main program registers its own.
HGLOBAL handler(const RptObjRequest* r, HWND)
{
    if (r->request == RPTREQ_AVAILABLE)
        return reinterpret_cast<HGLOBAL>(1);
    // A caption is the requested name. The table data is 8 characters, 9 bytes with its
    // terminator, the size the dump test expects in the log.
    const char* text = r->format == CF_TEXT ? r->requestedName : "1\t2\r\n3\t4";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, std::strlen(text) + 1);
    std::strcpy(static_cast<char*>(GlobalLock(h)), text);
    GlobalUnlock(h);
    return h;
}

// Gives each test a log and a script of its own, while the main window and its one object are made
// by the first test and shared.
class ReportCommands : public testing::Test {
protected:
    void SetUp() override
    {
        static int n = 0;
        ++n;
        m_log = folder() + "/rptgen" + std::to_string(n) + ".log";
        m_script = folder() + "/rptgen" + std::to_string(n) + ".script";
        // The generator appends to its log, so one left by an earlier run would add its lines to
        // this test's.
        std::remove(m_log.c_str());
        setenv("VT_RPTGEN_LOG", m_log.c_str(), 1);
        setenv(RPT_GENERATOR_VARIABLE, beside("vtrptgen32_test").c_str(), 1);
        if (!g_main.window) {
            WNDCLASS wc {};
            wc.lpfnWndProc = mainProc;
            wc.lpszClassName = "VtRptTestMain";
            RegisterClass(&wc);
            g_main.window = CreateWindowEx(
                0, "VtRptTestMain", "main", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            RptRegisterApp(g_main.window);
            RptObjectDesc d {};
            d.itemCount = 1;
            std::strcpy(d.objectName, "Host");
            std::strcpy(d.items[0].name, "Table");
            std::strcpy(d.items[0].menuText, "M");
            std::strcpy(d.items[0].description, "L");
            d.items[0].kind = RPT_KIND_TABLE;
            m_host = RegisterRptObject(&d);
            ASSERT_GT(m_host, 0);
            RegisterRptObjectHandler(m_host, handler, nullptr, 0, 0);
        }
        g_main.templateMode = false;
        g_main.recorded.clear();
    }
    // Finds the processes by the "pid" lines of the log, since the library started them and not
    // the test. Some have ended by themselves, so kill's result is not looked at.
    void TearDown() override
    {
        // The generators this test started end with it.
        for (const std::string& line : lines())
            if (line.rfind("pid ", 0) == 0)
                kill(static_cast<pid_t>(std::stol(line.substr(4))), SIGKILL);
        waitUntil([] { return false; }, 600); // the server hears the ends
        unsetenv("VT_RPTGEN_SCRIPT");
    }
    // The other tests of the program start without this one's object (its
    // window stays: the acknowledgement window is made once per load).
    static void TearDownTestSuite() { UnregisterRptObject(m_host); }
    // Replaces the test's script. The stream closes on return, so the file is complete before the
    // next command starts a generator that reads it.
    void script(const std::vector<std::string>& commands)
    {
        std::ofstream out(m_script);
        for (const std::string& c : commands)
            out << c << "\n";
        setenv("VT_RPTGEN_SCRIPT", m_script.c_str(), 1);
    }
    // Reads the whole log afresh at each call. A log that does not exist yet gives an empty list,
    // just as one without lines does.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    // The log's lines that begin with the word.
    std::vector<std::string> logged(const std::string& word) const
    {
        // The added space keeps "serve" from finding "server gone". "action New missing.tpl" gives
        // "New missing.tpl"; the bare "crash" gives an empty text, as min(5, 6) keeps substr
        // within the line.
        std::vector<std::string> out;
        for (const std::string& line : lines())
            if (line.rfind(word + " ", 0) == 0 || line == word)
                out.push_back(line.substr(std::min(line.size(), word.size() + 1)));
        return out;
    }
    // Pumps while it polls, since the generator's transactions need this thread to dispatch
    // messages. The condition is tried before the time is.
    template<typename F> static bool waitUntil(F done, int ms = 10000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() > end)
                return false;
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&m);
            usleep(2000);
        }
        return true;
    }
    // Starts the generator through VtRptShow and waits for its acknowledgement.
    void startGenerator()
    {
        // Needs a script with "startack", or the command would wait for an acknowledgement that is
        // not sent. A failed ASSERT leaves this helper, not the calling test.
        ASSERT_EQ(run(RPT_CMD_SHOW), 0);
        ASSERT_EQ(logged("started"), std::vector<std::string> {"[]"});
    }
    std::string m_log, m_script;
    static inline LONG m_host = 0;
};

TEST_F(ReportCommands, WithoutAGeneratorEveryCommandAnswersMinusOneAtOnce)
{
    setenv(RPT_GENERATOR_VARIABLE, (folder() + "/no-such-generator").c_str(), 1);
    for (int command = RPT_CMD_SHOW; command <= RPT_CMD_PRINT; ++command) {
        const auto start = Clock::now();
        // The wait count must stay the same too: the command has to fail before it asks the main
        // window to wait.
        const int waitsBefore = g_main.waits;
        EXPECT_EQ(run(command, "a.rpt"), RPT_NOT_AVAILABLE) << command;
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << command;
        EXPECT_EQ(g_main.waits, waitsBefore) << command;
    }
    EXPECT_EQ(RptShow(), RPT_NOT_AVAILABLE);
    EXPECT_EQ(run(16006), RPT_UNKNOWN_COMMAND);
}

TEST_F(ReportCommands, OpenWhileNotRunningStartsItWithTheQuotedName)
{
    script({"connect", "startack", "serve 20000"});
    EXPECT_EQ(run(RPT_CMD_OPEN, "my report.rpt"), 0);
    EXPECT_EQ(logged("started"), std::vector<std::string> {"[my report.rpt]"}); // one argument: it was quoted
    EXPECT_TRUE(logged("action").empty());
    // Running now: Show sends nothing and answers the kept result.
    EXPECT_EQ(run(RPT_CMD_SHOW), 0);
    EXPECT_TRUE(logged("action").empty());
    // An action the generator fails.
    EXPECT_EQ(run(RPT_CMD_NEW, "missing.tpl"), RPT_ACTION_FAILED);
    EXPECT_EQ(logged("action"), std::vector<std::string> {"New missing.tpl"});
    // 16006 leaves no wait behind.
    EXPECT_EQ(run(16006), RPT_UNKNOWN_COMMAND);
    // A wait left behind by the unknown command would have this one refused as busy.
    EXPECT_EQ(run(RPT_CMD_PRINT), 0);
}

TEST_F(ReportCommands, CloseWhileNotRunningStartsWaitsThenSends)
{
    script({"connect", "startack", "serve 20000"});
    EXPECT_EQ(run(RPT_CMD_CLOSE), 0);
    EXPECT_EQ(logged("started"), std::vector<std::string> {"[]"});
    // Polled, so the check does not rest on the action being logged by the time the command
    // returns.
    EXPECT_TRUE(waitUntil([&] { return !logged("action").empty(); }));
    EXPECT_EQ(logged("action"), std::vector<std::string> {"Close"});
}

TEST_F(ReportCommands, SaveInTemplateModeSendsTheWordAloneAndLongActionsAreRefused)
{
    script({"connect", "startack", "serve 20000"});
    startGenerator();
    g_main.templateMode = true;
    EXPECT_EQ(run(RPT_CMD_SAVE, "b.rpt"), 0);
    g_main.templateMode = false;
    EXPECT_EQ(run(RPT_CMD_SAVE, "c.rpt"), 0);
    // "Open " and 280 characters make 285, which is refused; the log has no line for it.
    const std::string longName(280, 'n');
    EXPECT_EQ(run(RPT_CMD_OPEN, longName.c_str()), RPT_BAD_ARGUMENT);
    EXPECT_EQ(run(RPT_CMD_SAVE, std::string(274, 's').c_str()), 0); // "Save " and 274: 279 characters
    const std::vector<std::string> expected = {"Save", "Save c.rpt", "Save " + std::string(274, 's')};
    EXPECT_EQ(logged("action"), expected);
}

TEST_F(ReportCommands, ASecondCommandWhileOneWaitsIsRefused)
{
    // The generator takes the action and ends without acknowledging it:
    // the wait ends when its conversations do.
    script({"connect", "startack", "noack", "serve 1500", "exit"});
    // "startack" runs before "noack" and is not subject to it, so the start itself is
    // acknowledged.
    startGenerator();
    g_main.laterCommand = RPT_CMD_PRINT;
    // Posted ahead of the first command, it stays in the queue until that command's wait loop
    // dispatches it.
    PostMessage(g_main.window, WM_USER + 1, 0, 0);
    const auto start = Clock::now();
    EXPECT_EQ(run(RPT_CMD_PRINT), RPT_NOT_AVAILABLE);
    // Well under mainProc's bound of 30 seconds, so the wait was ended by a stop and did not run
    // out.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(g_main.laterResult, RPT_BUSY);
    EXPECT_EQ(logged("action"), std::vector<std::string> {"Print"});
}

TEST_F(ReportCommands, AGeneratorThatDiesWhileAnActionWaitsReleasesIt)
{
    script({"connect", "startack", "noack", "serve 800", "crash"});
    startGenerator();
    const auto start = Clock::now();
    // The crash leaves through _exit without DdeUninitialize, so the wait has to end without a
    // goodbye from the generator.
    EXPECT_EQ(run(RPT_CMD_PRINT), RPT_NOT_AVAILABLE);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(logged("crash").size(), 1u);
    // Not running any more: the next command starts it again.
    script({"connect", "startack", "serve 20000"});
    EXPECT_EQ(run(RPT_CMD_PRINT), 0);
    EXPECT_EQ(logged("started").size(), 2u);
}

TEST_F(ReportCommands, ADroppedAdviseLinkAnswersMinusOneAndLeavesNoWait)
{
    script({"connect", "startack", "unadvise", "serve 20000"});
    startGenerator();
    EXPECT_TRUE(waitUntil([&] { return !logged("unadvised").empty(); }));
    const auto start = Clock::now();
    EXPECT_EQ(run(RPT_CMD_PRINT), RPT_NOT_AVAILABLE);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(run(RPT_CMD_CLOSE), RPT_NOT_AVAILABLE); // not -9
    EXPECT_TRUE(logged("action").empty());
}

TEST_F(ReportCommands, TheGeneratorListsAndFetchesThisProcesssObjectsAndItsPokesRecord)
{
    const std::string dumpFolder = folder();
    script({"connect", "dump " + dumpFolder, "poke LDocument d\"q\".rpt", "poke Print", "serve 20000"});
    // The script has no "startack", so a VtRptShow that waits would sit there until its bound;
    // hence the direct call.
    EXPECT_EQ(RptShow(), 33); // started, no wait
    EXPECT_TRUE(waitUntil([&] { return logged("poked").size() == 2; }));
    EXPECT_EQ(logged("services"), std::vector<std::string> {"Host;"});
    EXPECT_EQ(logged("item"), std::vector<std::string> {"Host/Table 2 True Table 9"});
    std::ifstream in(dumpFolder + "/Host.Table.data", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), std::string("1\t2\r\n3\t4", 9));
    // Quotes within the name are doubled in the statement. "poke Print" has no text, so the item's
    // own name is sent as the data.
    const std::vector<std::string> expected = {"VtRptOpen(\"d\"\"q\"\".rpt\")", "VtRptPrint()"};
    EXPECT_EQ(g_main.recorded, expected);
}

} // namespace
