// The tool command stubs: what request reaches the main window, and the
// results without a main window or without the serving tool.
#include "vtmcall32.h"

#include "vtproto/appmsg.h"

#include "fake_main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

MacroRequest g_toolSeen {};
int g_requests = 0;
// The text of the first argument as the serving side read it, and what it
// writes back into it.
std::string g_firstText;
const char* g_answerText = nullptr;

LRESULT CALLBACK toolsMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_MACRO_REQUEST) {
        ++g_requests;
        const auto* request = reinterpret_cast<const MacroRequest*>(lParam);
        g_toolSeen = *request;
        char* text = MacroArgText(request, 0);
        g_firstText = text ? text : "<none>";
        if (text && g_answerText) {
            std::strcpy(text, g_answerText);
            return 0;
        }
        return MCR_NO_MODULE;
    }
    if (message == MSG_APP_REQUEST && wParam == REQ_LOAD_TOOL)
        return 0; // no capture library
    return DefWindowProc(window, message, wParam, lParam);
}

class ToolStubs : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = fakemain::createMainWindow(toolsMain, "VtMcallFakeMain");
        ASSERT_NE(main, nullptr);
        g_requests = 0;
    }
    void TearDown() override
    {
        CloseIpc();
        DestroyWindow(main);
    }
    HWND main = nullptr;
};

TEST_F(ToolStubs, WithoutAMainWindowNothingIsSent)
{
    LONG value = 5;
    EXPECT_EQ(VtPcTint(1), MCR_NO_MAIN_WINDOW);
    EXPECT_EQ(VtSCalGetLong(0, 12, &value), MCR_NO_MAIN_WINDOW);
    EXPECT_EQ(value, 5); // the stub itself writes nothing
    EXPECT_EQ(VtAcqShow(11, 0), MCR_NO_MAIN_WINDOW);
    EXPECT_EQ(VtAcqControl(48, 1, nullptr), MCR_NO_MAIN_WINDOW);
    EXPECT_EQ(g_requests, 0);
}

TEST_F(ToolStubs, RequestsNameTheToolAndCommand)
{
    ASSERT_EQ(InitIpc(main, nullptr), 1);
    const struct {
        LONG (*call)();
        const char* module;
        const char* procedure;
        DWORD command;
        SHORT args;
        LONG first;
    } cases[] = {
        {[] { return VtPcTint(2); }, "VTLUT32", "MacroExecFunction", 20590, 1, 2},
        {[] {
             LONG v;
             return VtSCalGetLong(0, 12, &v);
         },
            "VTCAL32", "MacroExecFunction", 5280, 3, 0},
        {[] { return VtLocZoomShow(1); }, "VTLOCZOOM32", "MacroExecFunction1", 10010, 1, 1},
    };
    for (const auto& c : cases) {
        g_requests = 0;
        EXPECT_EQ(c.call(), MCR_NO_MODULE) << c.module;
        ASSERT_EQ(g_requests, 1) << c.module;
        EXPECT_EQ(g_toolSeen.size, static_cast<DWORD>(MACRO_REQUEST_SIZE));
        EXPECT_EQ(std::string(g_toolSeen.module), c.module);
        EXPECT_EQ(std::string(g_toolSeen.procedure), c.procedure) << c.module;
        EXPECT_EQ(g_toolSeen.command, c.command) << c.module;
        EXPECT_EQ(g_toolSeen.argCount, c.args) << c.module;
        EXPECT_EQ(g_toolSeen.values[0], c.first) << c.module;
    }
}

TEST_F(ToolStubs, CaptureCallsNeedTheCaptureLibrary)
{
    ASSERT_EQ(InitIpc(main, nullptr), 1);
    EXPECT_EQ(VtAcqShow(11, 0), MCR_NO_MODULE);
    EXPECT_EQ(VtAcqControl(-32720, 1, nullptr), MCR_NO_MODULE);
    EXPECT_EQ(g_requests, 0);
}

// Every capture command: -1 while no main window is known (none is looked
// for), -3 when the main program cannot load the capture library.
TEST_F(ToolStubs, EveryCaptureCommandAsksForTheCaptureLibraryFirst)
{
    // clang-format off
    LONG (*const calls[])() = {
        [] { return VtAcqAverage(4, 4); },
        [] { return VtAcqSnap(1); },
        [] { return VtAcqTimed("/tmp", "cells", 1, 3, 500); },
        [] { return VtAcqMultiSnap(0, 2, 1); },
        [] { return VtAcqSettings("camera.set", 1); },
        [] { return VtAcqSelectDriver("Simulated", 0); },
    };
    // clang-format on
    for (auto call : calls)
        EXPECT_EQ(call(), MCR_NO_MAIN_WINDOW);
    ASSERT_EQ(InitIpc(main, nullptr), 1);
    for (auto call : calls)
        EXPECT_EQ(call(), MCR_NO_MODULE);
    EXPECT_EQ(g_requests, 0);
}

// The dye commands carry the name to the tool: an input text it reads, and
// for the choice the buffer it writes the chosen name into.
TEST_F(ToolStubs, DyeCommandsSendTheName)
{
    ASSERT_EQ(InitIpc(main, nullptr), 1);
    g_answerText = nullptr;
    EXPECT_EQ(VtDyeApply("FITC", 2, 1), MCR_NO_MODULE);
    ASSERT_EQ(g_requests, 1);
    EXPECT_EQ(g_firstText, "FITC");
    EXPECT_EQ(std::string(g_toolSeen.module), "VTDYE32");
    EXPECT_EQ(std::string(g_toolSeen.procedure), "MacroExecFunction1");
    EXPECT_EQ(g_toolSeen.command, 10070u);
    ASSERT_EQ(g_toolSeen.argCount, 3);
    EXPECT_EQ(g_toolSeen.flags[0], static_cast<DWORD>(MACRO_ARG_IN_TEXT));
    EXPECT_EQ(g_toolSeen.sizes[0], -1);
    EXPECT_EQ(g_toolSeen.values[1], 2);
    EXPECT_EQ(g_toolSeen.values[2], 1);
    EXPECT_EQ(g_toolSeen.flags[1], 0u);
    EXPECT_EQ(g_toolSeen.sizes[1], 0);

    char name[MAX_PATH] = "DAPI";
    g_answerText = "Cy5";
    EXPECT_EQ(VtDyeSelect(name), 0);
    g_answerText = nullptr;
    EXPECT_EQ(g_firstText, "DAPI");
    EXPECT_STREQ(name, "Cy5");
    EXPECT_EQ(g_toolSeen.command, 10010u);
    EXPECT_EQ(g_toolSeen.argCount, 1);
    // A plain value is no text.
    EXPECT_EQ(MacroArgText(&g_toolSeen, 1), nullptr);
    EXPECT_EQ(MacroArgText(nullptr, 0), nullptr);
}

TEST_F(ToolStubs, DyeCommandsRejectMissingNames)
{
    ASSERT_EQ(InitIpc(main, nullptr), 1);
    EXPECT_EQ(VtDyeSelect(nullptr), -7);
    EXPECT_EQ(VtDyeApply("", 2, 1), -7);
    EXPECT_EQ(g_requests, 0);
}

} // namespace
