// A tool made on the kit as a newcomer makes one (tests/newtool: one
// vocabulary line, a tool object, the macro entry over the generated table,
// one handler): its command called from BASIC macros run headless through
// the program, and its statement reaching the program's recorder.
#include "batch_run.h"
#include "macro_cases.h"
#include "frame_fixture.h"
#include "model/record.h"
#include "model/toolmod.h"
#include "requests/dispatch.h"
#include "ui/macromsg.h"
#include "vtmcall32.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The declaration that the test tool's own vocabulary generated for the
// command, naming its stub library.
std::string declaration()
{
    std::ifstream in(VT_NEWTOOL_DECLARATIONS);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bas = text.str();
    std::string crlf;
    for (const char c : bas) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

TEST(NewTool, TheCommandAnswersTwiceItsValueAndRefusesANegativeOneOrWrongArguments)
{
    const std::string declared = declaration();
    ASSERT_NE(declared.find("Declare Function VtNewToolTwice"), std::string::npos) << declared;
    const macro_cases::Case cases[] = {
        {"NewToolValue", " Show \"twice\", VtNewToolTwice(21)\r\n", 0, "twice 42\n", ""},
        {"NewToolZero", " Show \"twice\", VtNewToolTwice(0)\r\n", 0, "twice 0\n", ""},
        {"NewToolLargest", " Show \"twice\", VtNewToolTwice(32767)\r\n", 0, "twice 65534\n", ""},
        {"NewToolTwoCalls", " Show \"a\", VtNewToolTwice(1)\r\n Show \"b\", VtNewToolTwice(100)\r\n", 0, "a 2\nb 200\n",
            ""},
        {"NewToolNegative", " Show \"twice\", VtNewToolTwice(-3)\r\n", 0, "twice -7\n",
            "VtNewToolTwice: the value -3 is negative"},
        {"NewToolTooMany", " Show \"twice\", VtNewToolTwice(1, 2)\r\n", 3, "",
            "Too many arguments to 'VtNewToolTwice'"},
        {"NewToolText", " Show \"twice\", VtNewToolTwice(\"x\")\r\n", 3, "", "Type mismatch"},
    };
    macro_cases::expectCases(cases, declared, "");
}

// The stub called as a macro calls it, through the program's dispatch of
// macro requests, while the program records.
class NewToolRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ASSERT_EQ(InitIpcPrivate(frame, nullptr), 1);
        SetMacroCommandHandler(&DispatchMacroCommand);
        stubs = LoadLibrary("VTNEWTOOLTESTCALL");
        ASSERT_NE(stubs, nullptr);
        twice = reinterpret_cast<LONG (*)(LONG)>(GetProcAddress(stubs, "VtNewToolTwice"));
        ASSERT_NE(twice, nullptr);
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }

    void TearDown() override
    {
        SetRecordingFlag(0);
        SetMacroCommandHandler(nullptr);
        CloseIpc();
        // The tool stays loaded after its command: the next test starts
        // with no tool in the program.
        UnloadAllTools();
        closeMainFrame(frame);
        if (stubs)
            FreeLibrary(stubs);
    }

    HWND frame = nullptr;
    HMODULE stubs = nullptr;
    LONG (*twice)(LONG) = nullptr;
};

TEST_F(NewToolRecording, TheCommandRecordsItsStatementAndARefusalRecordsNothing)
{
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(RecordedText(), "\tret = VtNewToolTwice(21)\n");
    EXPECT_EQ(twice(-3), -7);
    EXPECT_EQ(RecordedText(), "\tret = VtNewToolTwice(21)\n");
    EXPECT_EQ(twice(5), 10);
    EXPECT_EQ(RecordedText(), "\tret = VtNewToolTwice(21)\n\tret = VtNewToolTwice(5)\n");
}

// What the tool recorded runs again headless, as a recorded macro does.
TEST_F(NewToolRecording, TheRecordedStatementReplaysHeadless)
{
    EXPECT_EQ(twice(7), 14);
    std::string body = declaration() + "Sub NewToolReplay()\r\n";
    const std::string recorded = RecordedText();
    for (size_t at = 0; at < recorded.size();) {
        const size_t end = recorded.find('\n', at);
        body += recorded.substr(at, end - at) + "\r\n";
        at = end + 1;
    }
    body += " Show \"ret\", ret\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("NewToolReplay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "ret 14\n") << o.err;
}

} // namespace
