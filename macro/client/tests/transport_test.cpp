// Macro requests between processes: this test process plays the main
// program (a main window that loads tools and serves MSG_MACRO_REQUEST
// through CallMacroFunc), vtmacro is the other program that calls it.
#include "vtmcall32.h"

#include "vtproto/appmsg.h"
#include "vtsys/winshare.h"

#include "fake_main.h"
#include "serving_peer.h"

#include <vttest/serving_run.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using servingpeer::binaryFolder;

// What the main window answered and saw.
LRESULT g_version = 41;
std::vector<DWORD> g_packetIds;
std::string g_moduleFolder = "/opt/vistrel/prime/tools";

LRESULT CALLBACK mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case MSG_APP_REQUEST:
        if (wParam == REQ_INTERFACE_VERSION)
            return g_version;
        if (wParam == REQ_LOAD_TOOL) {
            // As the main program: module names of the tool folder only.
            const char* name = reinterpret_cast<const char*>(lParam);
            if (vtsysMessageSenderProcess() != 0 || !name || std::strpbrk(name, "/\\"))
                return 0;
            return reinterpret_cast<LRESULT>(LoadLibrary(name));
        }
        if (wParam == REQ_GET_MODULE_FOLDER && lParam && vtsysMessageSenderProcess() == 0) {
            std::snprintf(reinterpret_cast<char*>(lParam), REQ_TEXT_BUFFER_SIZE, "%s", g_moduleFolder.c_str());
            return 0;
        }
        return 0;
    case MSG_MACRO_REQUEST:
        if (vtsysMessageSenderProcess() != 0 && lParam)
            return 0;
        g_packetIds.push_back(static_cast<DWORD>(wParam));
        return CallMacroFunc(window, static_cast<DWORD>(wParam), reinterpret_cast<MacroRequest*>(lParam), nullptr);
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = fakemain::createMainWindow(mainProc, "VtMcallTransportMain");
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(InitIpc(main, nullptr), 1);
        g_version = 41;
        g_packetIds.clear();
    }
    void TearDown() override
    {
        CloseIpc();
        DestroyWindow(main);
    }

    // Runs vtmacro with the arguments while this process serves its
    // windows; its output lines.
    std::vector<std::string> vtmacro(const std::string& arguments)
    {
        const std::string out = vttest::runServing("'" + binaryFolder() + "vtmacro' " + arguments, 30);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The first result vtmacro printed.
    std::string result(const std::string& arguments)
    {
        for (const std::string& line : vtmacro(arguments))
            if (line.rfind("result ", 0) == 0)
                return line.substr(7);
        return "<none>";
    }

    HWND main = nullptr;
};

TEST_F(Transport, OutputsComeBackToTheOtherProcess)
{
    const auto lines = vtmacro("VTMCTESTTOOL MacroExecFunction 1 s:hello o:16 b:8 i:5");
    const std::vector<std::string> expected {
        "result 105", "out2 olleh", "block3 050000000a000000"}; // {length 5, 5 * 2}
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(g_packetIds.size(), 1u);
    EXPECT_NE(g_packetIds[0], 0u); // came as a packet, not as an address
}

TEST_F(Transport, OutputTextIsCutToTheDeclaredSizeAndTerminated)
{
    // The tool fills all 4 bytes without a terminator: the caller gets 3
    // and a NUL, and nothing past its buffer.
    const auto lines = vtmacro("VTMCTESTTOOL MacroExecFunction 2 o:4");
    const std::vector<std::string> expected {"result 2", "out1 xxx"};
    EXPECT_EQ(lines, expected);
}

TEST_F(Transport, RequestsThatAreRefused)
{
    const struct {
        const char* arguments;
        const char* result;
    } cases[] = {
        {"--record-size 512 VTMCTESTTOOL MacroExecFunction 4 i:1", "-1001"},
        {"--count 21 VTMCTESTTOOL MacroExecFunction 4 i:1", "-1001"},
        {"NOSUCH MacroExecFunction 4 i:1", "-3"},
        {"../bin/VTMCTESTTOOL MacroExecFunction 4 i:1", "-3"},
        {"VTMCTESTTOOL NoSuchMacroExecFunction 4 i:1", "-4"},
        // Exported by the tool, but not a macro entry; and a function of a
        // library that the tool uses.
        {"VTMCTESTTOOL InterfaceFunction 4 i:1", "-4"},
        {"VTMCTESTTOOL CallIpcEx 4 i:1", "-4"},
        // Sizes: -1 only on input texts; below -1 never.
        {"VTMCTESTTOOL MacroExecFunction 4 x:0x3000:-1", "-1000"},
        {"VTMCTESTTOOL MacroExecFunction 4 x:0x4000:-1", "-1000"},
        {"VTMCTESTTOOL MacroExecFunction 4 x:0x5000:-2", "-1000"},
        {"VTMCTESTTOOL MacroExecFunction 4 x:0x2000:-7", "-1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(result(c.arguments), c.result) << c.arguments;
    EXPECT_EQ(result("VTMCTESTTOOL MacroExecFunction 4 i:1 i:2 i:39"), "42"); // and it still serves
}

TEST_F(Transport, InsideTheMainProcessTheRecordIsUsedInPlace)
{
    char out[8];
    std::memset(out, '#', sizeof out);
    MacroRequest r {};
    r.values[0] = reinterpret_cast<LONG_PTR>("abc");
    r.flags[0] = MACRO_ARG_IN_TEXT;
    r.sizes[0] = -1; // passed as it is
    r.values[1] = reinterpret_cast<LONG_PTR>(out);
    r.flags[1] = MACRO_ARG_OUT_TEXT;
    r.sizes[1] = sizeof out;
    r.values[3] = 1;
    r.argCount = 4;
    r.size = MACRO_REQUEST_SIZE;
    EXPECT_EQ(SendNamedRequest(&r, 1, "MacroExecFunction", "VTMCTESTTOOL"), 101);
    EXPECT_STREQ(out, "cba");
    EXPECT_EQ(r.sizes[0], -1);
    EXPECT_EQ(g_packetIds, (std::vector<DWORD> {0u}));

    r.sizes[1] = -2;
    EXPECT_EQ(CallIpcEx(&r, 1), MCR_BAD_PACKET);
    r.sizes[1] = sizeof out;
    r.argCount = 21;
    EXPECT_EQ(CallIpcEx(&r, 1), MCR_BAD_RECORD);
    r.argCount = 4;
    r.size = 512;
    EXPECT_EQ(CallIpcEx(&r, 1), MCR_BAD_RECORD);
    EXPECT_EQ(g_packetIds.size(), 1u); // none of them was sent
}

TEST_F(Transport, NegativeCountMeansNoArguments)
{
    EXPECT_EQ(result("--count -3 VTMCTESTTOOL MacroExecFunction 3 i:1 i:2"), "0");
    EXPECT_EQ(result("VTMCTESTTOOL MacroExecFunction 3 i:1 i:2"), "2");
}

TEST_F(Transport, HandshakeAcceptsVersions41And15Only)
{
    const struct {
        LRESULT version;
        const char* result;
    } cases[] = {{41, "105"}, {15, "105"}, {40, "-1"}, {0, "-1"}};
    for (const auto& c : cases) {
        g_version = c.version;
        EXPECT_EQ(result("VTMCTESTTOOL MacroExecFunction 1 s:ab o:4 b:8 i:5"), c.result) << c.version;
    }
}

TEST_F(Transport, PacketIdsWrapToOneAndSkipNamesThatExist)
{
    EXPECT_EQ(result("--next-id 4294967295 --repeat 2 VTMCTESTTOOL MacroExecFunction 3"), "0");
    EXPECT_EQ(g_packetIds, (std::vector<DWORD> {4294967295u, 1u}));

    // A packet name that another process holds is passed over.
    g_packetIds.clear();
    HANDLE taken = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 600, "VT4IPCPacket_1");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(result("--next-id 4294967295 --repeat 2 VTMCTESTTOOL MacroExecFunction 3"), "0");
    EXPECT_EQ(g_packetIds, (std::vector<DWORD> {4294967295u, 2u}));
    CloseHandle(taken);
}

TEST_F(Transport, PacketLargerThanItsMappingIsRefusedAndTheProgramServesOn)
{
    EXPECT_EQ(result("--forge-oversize VTMCTESTTOOL MacroExecFunction 4"), "-1000");
    EXPECT_EQ(result("VTMCTESTTOOL MacroExecFunction 4 i:40 i:2"), "42");
}

TEST_F(Transport, LibraryEntryServesAnotherProcessWithinTheDeclaredSize)
{
    // Command 3130: the module folder, here into 8 bytes.
    const auto lines = vtmacro("VTMCALL32 MacroExecFunction 3130 o:8 i:0");
    const std::vector<std::string> expected {"result 0", "out1 /opt/vi"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(result("VTMCALL32 MacroExecFunction 3129"), "-5");
    EXPECT_EQ(result("VTMCALL32 MacroExecFunction 8090"), "-7"); // no point buffer
}

TEST_F(Transport, SeveralThreadsOfOneProcessSendAtOnce)
{
    // The first lookup of the main window, the packet ids and the copies
    // of the threads do not disturb each other.
    const auto lines = vtmacro("--threads 6 VTMCTESTTOOL MacroExecFunction 1");
    const std::vector<std::string> expected {
        "thread 0 ok", "thread 1 ok", "thread 2 ok", "thread 3 ok", "thread 4 ok", "thread 5 ok"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(g_packetIds.size(), 120u);
    std::sort(g_packetIds.begin(), g_packetIds.end());
    EXPECT_EQ(std::adjacent_find(g_packetIds.begin(), g_packetIds.end()), g_packetIds.end()); // all different
}

TEST_F(Transport, NoMainWindowAfterItClosed)
{
    CloseIpc();
    // One process: the first request looks and finds nothing, the second
    // within 500 ms does not look again.
    const auto lines = vtmacro("--repeat 2 VTMCTESTTOOL MacroExecFunction 3");
    const std::vector<std::string> expected {"result -1", "result -1"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(g_packetIds.empty());
}

// Another main program, played by vtmacro --serve; this process only
// starts the two programs.
TEST(TransportPeers, MainProgramThatEndsDuringARequestIsNoAnswer)
{
    const std::string folder = binaryFolder();
    std::FILE* server = popen(("'" + folder + "vtmacro' --serve").c_str(), "r");
    ASSERT_NE(server, nullptr);
    char line[64] = "";
    ASSERT_NE(std::fgets(line, sizeof line, server), nullptr);
    EXPECT_STREQ(line, "ready\n");
    std::FILE* client = popen(("'" + folder + "vtmacro' VTMCTESTTOOL MacroExecFunction 4 i:20 i:22 2>&1").c_str(), "r");
    ASSERT_NE(client, nullptr);
    ASSERT_NE(std::fgets(line, sizeof line, client), nullptr);
    EXPECT_STREQ(line, "result 42\n");
    pclose(client);
    // Command 5 ends the serving program: the caller hears -1, not 0.
    client = popen(("'" + folder + "vtmacro' VTMCTESTTOOL MacroExecFunction 5 2>&1").c_str(), "r");
    ASSERT_NE(client, nullptr);
    ASSERT_NE(std::fgets(line, sizeof line, client), nullptr);
    EXPECT_STREQ(line, "result -1\n");
    pclose(client);
    pclose(server);
}

} // namespace
