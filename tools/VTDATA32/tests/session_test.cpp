// The collector as a tool of the program: its entries' answers, the tool
// events it serves, the statements its commands record, and a recorded
// session replayed headless to the same table.
#include "batch_run.h"
#include "collector_fixture.h"

#include "model/record.h"
#include "model/toolevent.h"

namespace collectortest {
namespace {

class Session : public CollectorInProgram { };

TEST_F(Session, InterfaceFunctionStartsTheTaskForItsCodesOnly)
{
    const auto start = tool<InterfaceFunctionProc>("InterfaceFunction");
    struct Case {
        int code;
        int answer;
    };
    for (const Case c : {Case {1, 0}, Case {2, 0}, Case {-1, 0}, Case {0, -1}, Case {3, -1}, Case {1001, -1}})
        EXPECT_EQ(start(nullptr, frame, 0, 0, 0, c.code, nullptr), c.answer) << c.code;
    for (const char* name : {"SaveImageData", "GetImageDataInfo", "Task1ClientProc", "MacroExecFunction"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
}

TEST_F(Session, ToolEventsHelpTopicAndExitEndTheTask)
{
    // User columns are numbered on from 1 through the process.
    const LONG first = VtDcAddCol("c");
    ASSERT_GE(first, 1);
    ASSERT_EQ(VtDcAddCol("d"), first + 1);
    int topic = 77;
    BroadcastToolEvent(frame, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic));
    EXPECT_EQ(topic, 0) << "no help topic of its own";
    BroadcastToolEvent(frame, 1, TE_CLOSE_TOOLS, 0, 0);
    EXPECT_EQ(get(108), 2) << "closing the tools keeps the columns";
    BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
    EXPECT_EQ(get(108), 0) << "a new task after the exit: no user column";
}

TEST_F(Session, CommandsRecordTheirStatements)
{
    registerFake({descriptor(1, "A", "Alpha \"quoted\"")});
    struct Case {
        std::function<void()> call;
        const char* recorded; // "": nothing
    };
    const Case cases[] = {
        {[] { VtDcSelect("Fake", "A", 2); }, "VtDcSelect(\"Fake\", \"A\", 2)"},
        {[] { VtDcSelect("Fake", "A", 2); }, ""}, // already a column
        {[] { VtDcSelect("UserDefModuleID", "x:a\"b", 0); }, "VtDcSelect(\"UserDefModuleID\", \"x:a\"\"b\", 0)"},
        {[] { VtDcUpdate(0); }, "VtDcSet(DC_AUTO, 0)\n\tret = VtDcUpdate(DC_FETCH)"},
        {[] { VtDcUpdate(2); }, "VtDcUpdate(DC_RESETLAST)"},
        {[] { VtDcUpdate(1); }, "VtDcUpdate(DC_RESET)"},
        {[] { VtDcUpdate(3); }, ""},
        {[] { VtDcUnSelect("Fake", "A", 2); }, "VtDcUnSelect(\"Fake\", \"A\", 2)"},
        {[] { VtDcSetVarName("Fake", "A", 2, "v"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        ResetStatementBuffer();
        c.call();
        const std::string text = RecordedText();
        if (*c.recorded)
            EXPECT_NE(text.find(c.recorded), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("VtDc"), std::string::npos) << text;
    }
}

// A source that withdraws a measurement it never registered (as one that
// withdraws each of its registrations, two of them the same entry) leaves
// nothing behind: a later registration under another case of the name is
// the source's own, and statements name it as registered.
TEST_F(Session, AWithdrawalOfAnUnknownMeasurementRegistersNothing)
{
    const DataCollectorMeasDesc unknown = descriptor(1, "a", "never registered");
    reg("Fake", "Fake", &unknown, 1, nullptr);
    registerFake({descriptor(1, "A", "Alpha")});
    ResetStatementBuffer();
    ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    const std::string text = RecordedText();
    EXPECT_NE(text.find("VtDcSelect(\"Fake\", \"A\", 0)"), std::string::npos) << text;
}

TEST_F(Session, ARecordedSessionReplaysHeadlessToTheSameTable)
{
    openImage(8, 6, 5);
    ResetStatementBuffer();
    ASSERT_EQ(VtDcSelect("Image", "FrameVal", 0), 0);
    ASSERT_EQ(VtDcSelect("Image", "Info", 0), 0);
    ASSERT_EQ(VtDcSet(12, 1), 0); // DC_BREAK: set by macros only, recorded by the options page
    ASSERT_EQ(VtDcUpdate(0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    ASSERT_EQ(VtDcUpdate(2), 0);
    const std::string recorded = RecordedText();
    const std::string here = "rows " + std::to_string(get(100, -1)) + "\nblocks " + std::to_string(get(102))
        + "\ncolumns " + std::to_string(get(101)) + "\n";
    EXPECT_EQ(get(102), 2);
    EXPECT_EQ(get(101), 2);
    const batch_run::Outcome o = batch_run::runMacro("Main",
        "Sub Main()\r\n Dim ret As Long, n As Long\r\n n = VtWsCreate(8, 6, 72, IMC_GRAY)\r\n ret = VtDcSet(12, 1)\r\n"
            + batch_run::macroLines(recorded)
            + " ret = VtDcGet(100, -1, n): Print \"rows \" & CStr(n)\r\n"
              " ret = VtDcGet(102, 0, n): Print \"blocks \" & CStr(n)\r\n"
              " ret = VtDcGet(101, 0, n): Print \"columns \" & CStr(n)\r\nEnd Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, here) << recorded << o.err;
}

} // namespace
} // namespace collectortest
