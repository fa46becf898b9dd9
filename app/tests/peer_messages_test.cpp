// The running program against a hostile process of the same user: every
// message the program handles, sent with the address 16 as its argument,
// a flood of queries whose replies are never read, and macro requests
// whose packet is shrunk while the program reads it.  The program stays
// up and answers the requests that come after.  wire_peer speaks the
// channel frame by frame, as any program can.
#include "app.h"
#include "batch_run.h"
#include "test_paths.h"

#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

#include <vtsys/winshare.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using batch_run::Process;

uint32_t publishedMainWindow()
{
    HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, APP_SHARED_HWND_NAME);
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

std::string freshFolder(const std::string& name)
{
    const char* base = std::getenv("VT_TEST_ROOT");
    const std::string folder = std::string(base && *base ? base : "/tmp") + "/" + name;
    std::filesystem::create_directories(folder);
    return folder;
}

std::string peer(std::vector<std::string> args, int* status = nullptr)
{
    Process p("wire_peer", std::move(args));
    const int rc = p.wait(120000);
    if (status)
        *status = rc;
    return p.output();
}

std::string number(uint64_t value)
{
    return std::to_string(value);
}

// The desktop window of the process that owns `window`.
uint32_t desktopOf(uint32_t window)
{
    return (window & ~0xFFFFFu) | 0xFFFFFu;
}

// An 8 x 8 colour image as a BMP file.
std::string writeImage(const std::string& path)
{
    const int side = 8, rowBytes = side * 3;
    std::string bmp = "BM";
    auto put32 = [&](uint32_t v) { bmp.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { bmp.append(reinterpret_cast<const char*>(&v), 2); };
    put32(54 + rowBytes * side);
    put32(0);
    put32(54);
    put32(40);
    put32(side);
    put32(side);
    put16(1);
    put16(24);
    put32(0);
    put32(rowBytes * side);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int i = 0; i < rowBytes * side; ++i)
        bmp += static_cast<char>(i * 7);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return {};
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
    return path;
}

class HostileProcess : public testing::Test {
protected:
    // What the program is started with besides the backend option.
    virtual std::vector<std::string> files() { return {}; }
    // The backend option: a program started with -S and -M beside it is a
    // batch run.
    virtual std::vector<std::string> backend() { return {"--headless"}; }
    // The program's limit of open descriptors; 0 leaves the test's own.
    virtual rlim_t descriptorLimit() { return 0; }

    void SetUp() override
    {
        const std::string folder = freshFolder("hostile-peer");
        std::vector<std::string> arguments = backend();
        for (const std::string& file : files())
            arguments.push_back(file);
        rlimit own {};
        getrlimit(RLIMIT_NOFILE, &own);
        if (descriptorLimit()) {
            rlimit lower = own;
            lower.rlim_cur = descriptorLimit();
            setrlimit(RLIMIT_NOFILE, &lower);
        }
        m_program = std::make_unique<Process>("VTWIN32", arguments,
            std::vector<std::string> {"HOME=" + freshFolder("hostile-peer/home"),
                "XDG_DATA_HOME=" + freshFolder("hostile-peer/data"),
                "XDG_CONFIG_HOME=" + freshFolder("hostile-peer/config")});
        setrlimit(RLIMIT_NOFILE, &own);
        for (int i = 0; i < 6000 && !m_main; ++i) {
            if (!m_program->running())
                break;
            m_main = publishedMainWindow();
            if (!m_main)
                usleep(10000);
        }
        ASSERT_NE(m_main, 0u) << m_program->output();
    }
    void TearDown() override
    {
        if (m_program && m_program->running()) {
            kill(m_program->pid(), SIGTERM);
            EXPECT_EQ(m_program->wait(), 0) << m_program->output();
        }
    }

    // The program still answers: its interface version, through the
    // channel as every tool asks it.
    void expectAnswering()
    {
        ASSERT_TRUE(m_program->running()) << m_program->output();
        EXPECT_EQ(
            peer({"send", number(m_main), number(MSG_APP_REQUEST), number(REQ_INTERFACE_VERSION), "1"}), "1 41 \n");
    }

    std::unique_ptr<Process> m_program;
    uint32_t m_main = 0;
};

TEST_F(HostileProcess, EveryMessageWithAnAddressIsMarshalledOrRefused)
{
    constexpr const char* kRefused = "2 0 \n";
    struct Case {
        UINT message;
        uint64_t wParam;
        const char* reply; // null: delivered, any result
    };
    const Case cases[] = {
        // System messages whose parameters are addresses: refused.
        {WM_CREATE, 0, kRefused},
        {WM_NCCREATE, 0, kRefused},
        {WM_DESTROY, 0, kRefused},
        {WM_WINDOWPOSCHANGING, 0, kRefused},
        {WM_WINDOWPOSCHANGED, 0, kRefused},
        {WM_GETMINMAXINFO, 0, kRefused},
        {WM_NCCALCSIZE, 1, kRefused},
        {WM_COPYDATA, 0, kRefused},
        {WM_HELP, 0, kRefused},
        {WM_NOTIFY, 1, kRefused},
        {WM_DRAWITEM, 1, kRefused},
        {WM_MEASUREITEM, 1, kRefused},
        {WM_DROPFILES, 16, kRefused},
        {WM_INITMENUPOPUP, 16, kRefused},
        {WM_MENUSELECT, 1, kRefused},
        {WM_TIMER, 1, kRefused},
        {WM_ERASEBKGND, 16, kRefused},
        {WM_STYLECHANGED, 1, kRefused},
        {WM_MDICREATE, 0, kRefused},
        // Values only: served.
        {WM_NULL, 0, "1 0 \n"},
        {WM_SIZE, 0, nullptr},
        {WM_MOVE, 0, nullptr},
        {WM_ENABLE, 1, nullptr},
        {WM_ACTIVATEAPP, 0, nullptr},
        {WM_SYSCOLORCHANGE, 0, nullptr},
        {WM_KEYDOWN, 'A', nullptr},
        {WM_MOUSEMOVE, 0, nullptr},
        {WM_COMMAND, 0, nullptr},
        {WM_SYSCOMMAND, 0, nullptr},
        {WM_GETTEXTLENGTH, 0, nullptr},
        // The program's own messages: their handlers refuse addresses.
        {MSG_OPEN_FILE_ATOM, 0, nullptr},
        {MSG_OPEN_SCRIPT_ATOM, 0, nullptr},
        {MSG_MACRO_RECORD, 1, "1 0 \n"},
        {MSG_MACRO_RECORD, 2, "1 0 \n"},
        {MSG_MACRO_COMMAND, 24000, "1 -4 \n"},
        {MSG_MACRO_MESSAGE, 1, "1 0 \n"},
        {MSG_MACRO_MESSAGE, 0x10 | 1, "1 0 \n"},
        {MSG_MACRO_MESSAGE, 0, "1 0 \n"},
        {MSG_MACRO_MESSAGE, 3, "1 0 \n"},
        {MSG_KEY_FORWARD, 'B', "1 0 \n"},
        {MSG_RUN_ON_UI_THREAD, 0, "1 0 \n"},
        {MSG_MACRO_REQUEST, 0, "1 -1000 \n"},
        {MSG_TOOL_NOTIFY, 0, "1 0 \n"},
        {MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, "1 0 \n"},
        {MSG_APP_REQUEST, REQ_STATUS_TEXT, "1 0 \n"},
        {MSG_APP_REQUEST, REQ_SET_FG_PAINT, "1 0 \n"},
        {MSG_APP_REQUEST, REQ_GET_CAPTION, "1 0 \n"},
        {MSG_APP_REQUEST, REQ_GET_PROGRESS_CALLBACK, "1 0 \n"},
        {MSG_APP_REQUEST, REQ_VIEW_GEOMETRY, "1 0 \n"},
        {MSG_APP_REQUEST, REQ_LOAD_TOOL, "1 0 \n"},
        {MSG_APP_REQUEST, REQ_INTERFACE_VERSION, "1 41 \n"},
    };
    // Recording, so that statements are taken (and addresses would be read).
    EXPECT_EQ(peer({"send", number(m_main), number(MSG_APP_REQUEST), number(REQ_SET_RECORDING), "1"}), "1 0 \n");
    for (const uint32_t window : {m_main, desktopOf(m_main)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("window " + number(window) + " message " + number(c.message) + " wParam " + number(c.wParam));
            int status = -1;
            const std::string reply
                = peer({"send", number(window), number(c.message), number(c.wParam), "16"}, &status);
            EXPECT_EQ(status, 0) << reply;
            ASSERT_TRUE(m_program->running()) << m_program->output();
            if (window != m_main && c.message >= WM_USER)
                EXPECT_EQ(reply.substr(0, 2), "1 ") << reply; // the desktop ignores them
            else if (c.reply)
                EXPECT_EQ(reply, c.reply);
            else
                EXPECT_EQ(reply.substr(0, 2), "1 ") << reply;
        }
        // The texts travel in the frame; the address 16 is not read.
        EXPECT_EQ(peer({"settext", number(window), "Renamed by a peer"}), "1 1 \n");
        EXPECT_EQ(peer({"send", number(window), number(WM_GETTEXT), "64", "16"}), "1 17 Renamed by a peer\n");
        EXPECT_EQ(peer({"send", number(window), number(WM_GETTEXT), "7", "16"}), "1 6 Rename\n");
        EXPECT_EQ(peer({"send", number(window), number(WM_GETTEXTLENGTH), "0", "16"}), "1 17 \n");
    }
    EXPECT_EQ(peer({"send", number(m_main), number(MSG_APP_REQUEST), number(REQ_SET_RECORDING), "0"}), "1 1 \n");
    // A macro-running flag switched from outside is switched back.
    EXPECT_EQ(peer({"send", number(m_main), number(MSG_MACRO_RUNNING), "0", "16"}), "1 0 \n");
    EXPECT_EQ(peer({"send", number(m_main), number(MSG_MACRO_RUNNING), "0", "0"}), "1 1 \n");
    expectAnswering();
}

// The program with an image file and an image of a macro, the tool dialogs
// that macros show and the macro editor: an interactive start (headless through its environment)
// that runs the macro and stays up.
class HostileProcessWithTools : public HostileProcess {
protected:
    std::vector<std::string> backend() override { return {}; }
    std::vector<std::string> files() override
    {
        const std::string folder = freshFolder("hostile-peer/tools");
        const std::string script = folder + "/tools.vtm";
        batch_run::writeText(script,
            "Sub Main()\r\n"
            " Dim doc As Long, r As Long\r\n"
            " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
            " r = VtAoiMultShow(1)\r\n"
            " r = VtBlbShow(1)\r\n"
            " r = VtFltShow(1)\r\n"
            " r = VtOpShow(1)\r\n"
            " r = VtFftShow(1)\r\n"
            " r = VtGalShow(1)\r\n"
            " r = VtLSFltShow(1)\r\n"
            " r = VtAoiExShow()\r\n"
            " r = VtOutputShow(1)\r\n"
            " r = VtBitShow(1)\r\n"
            " r = VtSortShow(1)\r\n"
            " r = VtRegShow(1)\r\n"
            " r = VtTagShow(1)\r\n"
            " Print \"tools shown\"\r\n"
            "End Sub\r\n");
        return {writeImage(folder + "/plate.bmp"), "-S", script, "-M", "Main"};
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HostileProcess::SetUp());
        ASSERT_TRUE(m_program->waitForOutput("tools shown", 60000)) << m_program->output();
        const std::string active
            = peer({"send", number(m_main), number(MSG_APP_REQUEST), number(REQ_ACTIVE_WINDOW), "0"});
        ASSERT_EQ(active.substr(0, 2), "1 ") << active;
        m_view = static_cast<uint32_t>(std::strtoul(active.c_str() + 2, nullptr, 10));
        ASSERT_NE(m_view, 0u) << active;
    }

    // Every window of the program (listed by id), the desktop first; the
    // number of its tool dialogs goes to m_dialogs.
    std::vector<uint32_t> everyWindow()
    {
        const uint32_t first = (m_main & ~0xFFFFFu) | 1;
        std::vector<uint32_t> all {desktopOf(m_main)};
        for (const std::string& line : lines(peer({"windows", number(first), number(first + 1999)})))
            all.push_back(static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10)));
        m_dialogs = 0;
        for (const std::string& line : lines(peer({"toplevel", number(m_main)})))
            m_dialogs += line.substr(line.find(' ') + 1) == "#32770" ? 1 : 0;
        return all;
    }

    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            out.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return out;
    }

    uint32_t m_view = 0;
    long m_dialogs = 0;
};

// The tool events' numbers with an address in lParam, to the image view:
// as tool events they would name the sender's memory.  Sent and posted.
TEST_F(HostileProcessWithTools, ToolEventNumbersFromAnotherProcessReachNoTool)
{
    for (const UINT message : {TE_QUERY_CLOSE_IMAGE, TE_QUERY_CLOSE_APP, TE_DOC_FILE_IO, TE_FILE_OPENED,
             TE_CAPTURE_PROPS, TE_UNDO_CALLBACK, TE_DRAW_OVERLAY}) {
        SCOPED_TRACE("message " + number(message));
        int status = -1;
        EXPECT_EQ(peer({"send", number(m_view), number(message), "0", "16"}, &status).substr(0, 2), "1 ");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(peer({"send", number(m_view), number(message), "16", "16"}, &status).substr(0, 2), "1 ");
        ASSERT_NO_FATAL_FAILURE(expectAnswering());
    }
}

// Every message number up to 0xFFFF, sent and posted with the address 16
// in both parameters, to every window of the program: the desktop, the
// frame, its bars and client, the image windows and views, every tool
// dialog and its controls, the macro editor.  One peer process per window,
// in eight shares that run beside each other, each with a program of its
// own.
class EveryWindow : public HostileProcessWithTools, public testing::WithParamInterface<int> { };

TEST_P(EveryWindow, TakesEveryMessageNumberWithAddresses)
{
    constexpr int kShares = 8;
    const std::vector<uint32_t> windows = everyWindow();
    ASSERT_NE(std::find(windows.begin(), windows.end(), m_main), windows.end());
    ASSERT_NE(std::find(windows.begin(), windows.end(), m_view), windows.end());
    EXPECT_GE(m_dialogs, 5) << "tool dialogs shown";
    long swept = 0;
    for (size_t i = static_cast<size_t>(GetParam()); i < windows.size(); i += kShares) {
        SCOPED_TRACE("window " + number(windows[i]));
        int status = -1;
        const std::string out = peer({"sweep", number(windows[i])}, &status);
        EXPECT_EQ(status, 0) << out << m_program->output();
        EXPECT_EQ(out, "sent 65532 posted 8188\n");
        ASSERT_NO_FATAL_FAILURE(expectAnswering());
        ++swept;
    }
    std::cout << "windows " << swept << " of " << windows.size() << "\n";
    // No post was dropped: each window had all of them.
    EXPECT_EQ(m_program->output().find("posts faster than"), std::string::npos) << m_program->output();
}

INSTANTIATE_TEST_SUITE_P(Share, EveryWindow, testing::Range(0, 8));

TEST_F(HostileProcess, APeerThatReadsNoRepliesIsDroppedAndTheProgramStaysUp)
{
    int status = -1;
    const std::string out = peer({"flood", number(m_main), "20000"}, &status);
    EXPECT_EQ(status, 0) << out;
    // The program stopped reading the flood when it dropped the peer.
    EXPECT_NE(out, "sent 20000\n");
    expectAnswering();
}

// The resident memory of a process in KiB (VmRSS), 0 when unknown.
long residentKiB(pid_t pid)
{
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

// Growth allowed while the flood is read: AddressSanitizer keeps freed
// blocks in quarantine and pads each, so its figure is larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kFloodGrowthKiB = 24 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long kFloodGrowthKiB = 24 * 1024;
#else
constexpr long kFloodGrowthKiB = 6 * 1024;
#endif
#else
constexpr long kFloodGrowthKiB = 6 * 1024;
#endif

TEST_F(HostileProcess, APeerThatPostsWithoutPauseIsHeldToABoundedQueue)
{
    // Each read of the channel takes a batch of posts while the program
    // handles one message at a time: without a bound, 200000 posts would
    // wait in its queue (over 10 MiB).  Measured from after a first
    // request, whose first use of the program's parts counts for nothing.
    expectAnswering();
    const long before = residentKiB(m_program->pid());
    int status = -1;
    const std::string out = peer({"postflood", number(m_main), "200000"}, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.substr(0, 7), "posted ") << out;
    const std::string warning = "posts faster than its messages are read";
    EXPECT_TRUE(m_program->waitForOutput(warning, 10000)) << m_program->output();
    expectAnswering();
    const long after = residentKiB(m_program->pid());
    std::cout << out << "resident " << before << " KiB before the flood, " << after << " KiB after\n";
    EXPECT_LT(after - before, kFloodGrowthKiB) << "resident " << before << " KiB before, " << after << " KiB after";
    // One line for the flood, not one per dropped post.
    const std::string& text = m_program->output();
    EXPECT_EQ(text.find(warning), text.rfind(warning)) << text;
}

// The processor time (user and system) a process has used, in ms.
long processorMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stol(field);
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// The program with few descriptors (256), so that peers can hold more
// connections than it has descriptors for.
class HostileProcessWithFewDescriptors : public HostileProcess {
protected:
    rlim_t descriptorLimit() override { return 256; }
};

TEST_F(HostileProcessWithFewDescriptors, PeersHoldingMoreConnectionsThanItTakesLeaveItResponsiveAndIdle)
{
    struct Case {
        int processes;
        long connectionsEach;
        bool answersMeanwhile; // a query of yet another process
    };
    // One process with far more connections than the program has
    // descriptors: held to the bound of one process, the program answers
    // others.  Twelve that each stay within that bound and together hold
    // more than the program has descriptors: held to the bound of all, new
    // connections are closed until theirs end.  Neither spins the program.
    for (const Case c : {Case {1, 2000, true}, Case {12, 30, false}}) {
        SCOPED_TRACE(number(c.processes) + " processes of " + number(c.connectionsEach) + " connections");
        std::vector<std::unique_ptr<Process>> holders;
        for (int i = 0; i < c.processes; ++i)
            holders.push_back(std::make_unique<Process>(
                "wire_peer", std::vector<std::string> {"hold", number(m_main), number(c.connectionsEach), "60"}));
        for (auto& holder : holders)
            ASSERT_TRUE(holder->waitForOutput("holding ", 60000)) << holder->output();
        const long before = processorMs(m_program->pid());
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 8; ++i) {
            const auto asked = std::chrono::steady_clock::now();
            if (c.answersMeanwhile)
                ASSERT_NO_FATAL_FAILURE(expectAnswering());
            else
                peer({"send", number(m_main), number(MSG_APP_REQUEST), number(REQ_INTERFACE_VERSION), "1"});
            EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1)) << "a query answered late";
            usleep(250000);
        }
        const long wallMs
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        const long usedMs = processorMs(m_program->pid()) - before;
        std::cout << "processor " << usedMs << " ms in " << wallMs << " ms\n";
        EXPECT_LT(usedMs, wallMs / 4) << "the program is busy while the connections wait";
        holders.clear(); // ends the holders: their connections close
        const auto asked = std::chrono::steady_clock::now();
        for (int i = 0; i < 100
             && peer({"send", number(m_main), number(MSG_APP_REQUEST), number(REQ_INTERFACE_VERSION), "1"})
                 != "1 41 \n";
             ++i)
            usleep(20000);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2)) << "no answer once they ended";
    }
    const std::string& text = m_program->output();
    EXPECT_NE(text.find("holds as many connections as one process may"), std::string::npos) << text;
    EXPECT_NE(text.find("other processes hold as many connections as are taken"), std::string::npos) << text;
    expectAnswering();
}

// A batch run takes no hand-over of files or macros from another process
// and no wait that only another process could end: its macro runs to its
// end, opens no file, and the run ends with status 0.
TEST(HostileProcessBesideABatchRun, HandOversAndWaitsOfAnotherProcessAreRefused)
{
    const std::string folder = freshFolder("hostile-peer/batch");
    const std::string image = writeImage(folder + "/plate.bmp");
    const std::string script = folder + "/batch.vtm";
    batch_run::writeText(script,
        "Sub Main()\r\n"
        " Dim i As Long, r As Long, d As Long\r\n"
        " Print \"started\"\r\n"
        " For i = 1 To 15\r\n"
        "  r = VtMacroWait(2)\r\n"
        " Next\r\n"
        " r = VtDocGet(1, -3, d)\r\n"
        " Print \"finished, active image \" & CStr(r)\r\n"
        "End Sub\r\n"
        "Sub Other()\r\n"
        " Print \"the other macro\"\r\n"
        "End Sub\r\n");
    Process program("VTWIN32", {"--headless", "-S", script, "-M", "Main"},
        {"HOME=" + freshFolder("hostile-peer/batch/home"), "XDG_DATA_HOME=" + freshFolder("hostile-peer/batch/data"),
            "XDG_CONFIG_HOME=" + freshFolder("hostile-peer/batch/config")});
    ASSERT_TRUE(program.waitForOutput("started", 60000)) << program.output();
    const std::string found = peer({"find", number(static_cast<uint64_t>(program.pid()))});
    const auto main = static_cast<uint32_t>(std::strtoul(found.c_str(), nullptr, 10));
    ASSERT_NE(main, 0u) << found;
    struct Case {
        UINT message;
        const char* first;  // text of the wParam atom, "-" for none
        const char* second; // text of the lParam atom
    };
    const Case handOvers[] = {
        {MSG_OPEN_SCRIPT_ATOM, "-", "-"},
        {MSG_OPEN_SCRIPT_ATOM, script.c_str(), "Other"},
        {MSG_OPEN_FILE_ATOM, image.c_str(), "-"},
    };
    for (const Case& c : handOvers) {
        SCOPED_TRACE(number(c.message) + " " + c.first + " " + c.second);
        EXPECT_EQ(peer({"handover", number(main), number(c.message), c.first, c.second}), "1 0 \n");
    }
    // A wait without a text (modes 0 and 2), sent and posted.
    for (const char* mode : {"0", "2"}) {
        EXPECT_EQ(peer({"send", number(main), number(MSG_MACRO_MESSAGE), mode, "0"}), "1 0 \n");
        int status = -1;
        peer({"post", number(main), number(MSG_MACRO_MESSAGE), mode, "0"}, &status);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(program.wait(60000), 0) << program.output();
    const std::string& text = program.output();
    EXPECT_NE(text.find("finished, active image -6"), std::string::npos) << text;
    EXPECT_EQ(text.find("the other macro"), std::string::npos) << text;
    EXPECT_NE(text.find("a batch run opens no macro that another process hands over; refused."), std::string::npos)
        << text;
    EXPECT_NE(text.find("a batch run opens no file that another process hands over; refused."), std::string::npos)
        << text;
}

TEST_F(HostileProcess, APacketShrunkDuringTheReadIsRefused)
{
    int status = -1;
    EXPECT_EQ(peer({"shrink", number(m_main), "300"}, &status), "done\n");
    EXPECT_EQ(status, 0);
    expectAnswering();
}

} // namespace
