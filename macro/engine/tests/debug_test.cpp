// The debugger of the engine: breakpoints, stepping into, over and out of
// a Sub call, the call stack, evaluation in the stopped frame's scope and
// the next statement.
#include "bapi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using vtbeng::Engine;
using vtbeng::Status;
using vtbeng::StepMode;
using vtbeng::Variant;

namespace {

// Line numbers are those of the text below (1-based).
constexpr const char* kProgram = "Dim total As Long\n"           // 1
                                 "Sub Main()\n"                  // 2
                                 "    Dim a As Long\n"           // 3
                                 "    a = 1\n"                   // 4
                                 "    Twice a\n"                 // 5
                                 "    a = a + 10\n"              // 6
                                 "    Print a & \",\" & total\n" // 7
                                 "End Sub\n"                     // 8
                                 "Sub Twice(ByRef x As Long)\n"  // 9
                                 "    Dim inner As String\n"     // 10
                                 "    inner = \"in\"\n"          // 11
                                 "    x = x * 2\n"               // 12
                                 "    total = total + x\n"       // 13
                                 "End Sub\n";                    // 14

// A run whose stops are answered by a script of actions: each stop records
// where it was and runs the next action (which may set the step mode).
struct Debugged {
    Engine engine;
    std::string out;
    std::vector<std::string> stops; // "module:line@depth"
    std::vector<std::function<bool()>> actions;
    size_t next = 0;

    Debugged()
    {
        vtbeng::HostCallbacks cb;
        cb.output = [this](const std::string& s) { out += s + "\n"; };
        cb.step = [this](const std::string& module, int line) {
            stops.push_back(module + ":" + std::to_string(line) + "@" + std::to_string(engine.callDepth()));
            return next < actions.size() ? actions[next++]() : true;
        };
        engine.setCallbacks(cb);
        EXPECT_EQ(engine.loadModule("prog", kProgram), Status::Ok);
    }
    std::function<bool()> step(StepMode mode)
    {
        return [this, mode] {
            engine.setStepMode(mode);
            return true;
        };
    }
};

TEST(Debugger, breakpointStopsAtItsLineWithoutStepping)
{
    Debugged d;
    d.engine.setBreakpoint("PROG", 12, true); // module names match without regard to case
    EXPECT_EQ(d.engine.run("Main"), Status::Ok);
    EXPECT_EQ(d.stops, (std::vector<std::string> {"prog:12@2"}));
    EXPECT_EQ(d.out, "12,2\n");

    // Cleared, the run does not stop at all.
    d.stops.clear();
    d.engine.clearBreakpoints();
    EXPECT_EQ(d.engine.run("Main"), Status::Ok);
    EXPECT_TRUE(d.stops.empty());

    // A breakpoint on a line without a statement never stops.
    d.engine.setBreakpoint("prog", 1, true);
    d.engine.setBreakpoint("prog", 10, true);
    EXPECT_EQ(d.engine.run("Main"), Status::Ok);
    EXPECT_TRUE(d.stops.empty());
}

TEST(Debugger, stepOverIntoAndOutOfASubCall)
{
    struct Case {
        const char* name;
        StepMode mode;
        int breakLine;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        // over the call: the next statement of Main
        {"over", StepMode::Over, 5, {"prog:5@1", "prog:6@1"}},
        // into the call: its Sub line, then its first statement
        {"into", StepMode::Into, 5, {"prog:5@1", "prog:9@2", "prog:11@2"}},
        // out of the Sub: the statement after the call
        {"out", StepMode::Out, 11, {"prog:11@2", "prog:6@1"}},
        // over, inside the Sub: one line at a time
        {"over_inside", StepMode::Over, 11, {"prog:11@2", "prog:12@2", "prog:13@2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Debugged d;
        d.engine.setBreakpoint("prog", c.breakLine, true);
        for (size_t k = 1; k < c.want.size(); ++k)
            d.actions.push_back(d.step(c.mode));
        // after the last wanted stop: run on (only the breakpoint stops)
        d.actions.push_back(d.step(StepMode::Run));
        EXPECT_EQ(d.engine.run("Main"), Status::Ok);
        EXPECT_EQ(d.stops, c.want);
        EXPECT_EQ(d.out, "12,2\n");
    }
}

TEST(Debugger, stepIntoFromTheStartAndStopEndsTheRun)
{
    Debugged d;
    d.engine.setStepMode(StepMode::Into);
    d.actions = {d.step(StepMode::Over), d.step(StepMode::Over), [] { return false; }};
    EXPECT_EQ(d.engine.run("Main"), Status::Stopped);
    EXPECT_EQ(d.stops, (std::vector<std::string> {"prog:2@1", "prog:4@1", "prog:5@1"}));
    EXPECT_EQ(d.out, "");
    // The step ended with the run: the next run goes through.
    d.stops.clear();
    EXPECT_EQ(d.engine.run("Main"), Status::Ok);
    EXPECT_TRUE(d.stops.empty());
}

TEST(Debugger, callStackAndEvaluationInTheStoppedFrame)
{
    Debugged d;
    d.engine.setBreakpoint("prog", 13, true);
    std::vector<vtbeng::StackFrame> stack;
    Variant x, inner, a, total, sum;
    Status badName = Status::Ok, changed = Status::Ok;
    std::string badMessage;
    d.actions.push_back([&] {
        stack = d.engine.callStack();
        EXPECT_EQ(d.engine.evaluateIn(0, "x", x), Status::Ok);
        EXPECT_EQ(d.engine.evaluateIn(0, "inner & \"!\"", inner), Status::Ok);
        EXPECT_EQ(d.engine.evaluateIn(0, "total", total), Status::Ok);
        // the caller's frame: its own local
        EXPECT_EQ(d.engine.evaluateIn(1, "a + 100", a), Status::Ok);
        badName = d.engine.evaluateIn(0, "1 +", sum);
        badMessage = d.engine.lastError().message;
        // a statement changes the ByRef parameter, and so Main's a
        changed = d.engine.executeIn(0, "x = x + 1: total = 40");
        EXPECT_EQ(d.engine.evaluateIn(1, "a", sum), Status::Ok);
        return true;
    });
    EXPECT_EQ(d.engine.run("Main"), Status::Ok);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0].procedure, "Twice");
    EXPECT_EQ(stack[0].module, "prog");
    EXPECT_EQ(stack[0].line, 13);
    EXPECT_EQ(stack[1].procedure, "Main");
    EXPECT_EQ(stack[1].line, 5);
    EXPECT_EQ(x.toString(), "2");
    EXPECT_EQ(inner.toString(), "in!");
    EXPECT_EQ(total.toString(), "0");
    EXPECT_EQ(a.toString(), "102");
    EXPECT_EQ(badName, Status::CompileError);
    EXPECT_FALSE(badMessage.empty());
    EXPECT_EQ(changed, Status::Ok);
    EXPECT_EQ(sum.toString(), "3");
    // x was 3 when line 13 ran: total = 40 + 3; a = 3 + 10
    EXPECT_EQ(d.out, "13,43\n");
    EXPECT_EQ(d.engine.callDepth(), 0);
    EXPECT_TRUE(d.engine.callStack().empty());
}

TEST(Debugger, setNextStatementSkipsAndRepeats)
{
    Debugged d;
    d.engine.setBreakpoint("prog", 5, true);
    bool onSubLine = true, onEmptyLine = true, skipped = false;
    d.actions.push_back([&] {
        onSubLine = d.engine.setNextStatement(2);   // the Sub line
        onEmptyLine = d.engine.setNextStatement(3); // a Dim: no statement
        skipped = d.engine.setNextStatement(7);     // over the call and the addition
        EXPECT_EQ(d.engine.callStack().front().line, 7);
        return true;
    });
    EXPECT_EQ(d.engine.run("Main"), Status::Ok);
    EXPECT_FALSE(onSubLine);
    EXPECT_FALSE(onEmptyLine);
    EXPECT_TRUE(skipped);
    EXPECT_EQ(d.out, "1,0\n");
    EXPECT_EQ(d.stops, (std::vector<std::string> {"prog:5@1"}));

    // Back to an earlier line: the statement runs again.
    Debugged again;
    again.engine.setBreakpoint("prog", 7, true);
    bool back = false;
    again.actions.push_back([&] {
        back = again.engine.setNextStatement(6);
        return true;
    });
    EXPECT_EQ(again.engine.run("Main"), Status::Ok);
    EXPECT_TRUE(back);
    // a = 12 + 10; the breakpoint on line 7 stops once more
    EXPECT_EQ(again.out, "22,2\n");
    EXPECT_EQ(again.stops, (std::vector<std::string> {"prog:7@1", "prog:7@1"}));
    // Not stopped: nothing to move.
    EXPECT_FALSE(again.engine.setNextStatement(6));
}

TEST(Debugger, loadedModulesInLoadOrder)
{
    Debugged d;
    ASSERT_EQ(d.engine.loadModule("second.bas", "Sub Other()\nEnd Sub\n"), Status::Ok);
    Variant v;
    ASSERT_EQ(d.engine.evaluate("1", v), Status::Ok);
    EXPECT_EQ(d.engine.modules(), (std::vector<std::string> {"prog", "second.bas"}));
}

TEST(Debugger, throughTheEntryTable)
{
    const vtbeng::EngineEntry* entry = vtbengEntry();
    ASSERT_EQ(entry->version, vtbeng::kEngineEntryVersion);
    Engine* e = entry->create();
    std::vector<int> lines;
    vtbeng::HostCallbacks cb;
    cb.step = [&](const std::string&, int line) {
        lines.push_back(line);
        Variant v;
        EXPECT_EQ(entry->evaluateIn(*e, 0, "x * 3", v), Status::Ok);
        EXPECT_EQ(v.toString(), "21");
        EXPECT_EQ(entry->callStack(*e).size(), 1u);
        return true;
    };
    entry->setCallbacks(*e, cb);
    ASSERT_EQ(entry->loadModule(*e, "m", "Sub Main()\n Dim x\n x = 7\n x = 8\nEnd Sub\n"), Status::Ok);
    entry->setBreakpoint(*e, "m", 4, true);
    EXPECT_EQ(entry->run(*e, "Main", {}, nullptr), Status::Ok);
    EXPECT_EQ(lines, (std::vector<int> {4}));
    EXPECT_EQ(entry->modules(*e), (std::vector<std::string> {"m"}));
    entry->destroy(e);
}

// Arrays, records and Statics of the stopped procedure, and the private
// names of its module, are in scope too; a statement may change them.
TEST(Debugger, evaluationSeesArraysRecordsStaticsAndPrivateNames)
{
    Debugged d;
    ASSERT_EQ(d.engine.loadModule("shapes",
                  "Type Pt\n X As Long\n Y As Double\nEnd Type\n"
                  "Private hidden As String\n"
                  "Sub Shapes()\n" // 6
                  " Static calls As Integer\n"
                  " Dim a(2) As Long, p As Pt\n"
                  " hidden = \"h\": calls = calls + 1\n"
                  " a(2) = 7: p.Y = 2.5\n"
                  " Print a(2) & \",\" & p.Y & \",\" & hidden\n" // 11
                  "End Sub\n"),
        Status::Ok);
    d.engine.setBreakpoint("shapes", 11, true);
    std::vector<std::string> seen;
    d.actions.push_back([&] {
        for (const char* e : {"a(2) * 2", "UBound(a)", "p.Y + p.X", "calls", "hidden & \"!\""}) {
            Variant v;
            EXPECT_EQ(d.engine.evaluateIn(0, e, v), Status::Ok) << e << ": " << d.engine.lastError().message;
            seen.push_back(v.toString());
        }
        EXPECT_EQ(d.engine.executeIn(0, "a(2) = 9: p.Y = 0.5: hidden = \"set\""), Status::Ok)
            << d.engine.lastError().message;
        return true;
    });
    EXPECT_EQ(d.engine.run("Shapes"), Status::Ok);
    EXPECT_EQ(seen, (std::vector<std::string> {"14", "2", "2.5", "1", "h!"}));
    EXPECT_EQ(d.out, "9,0.5,set\n");
}

} // namespace

namespace {

// A statement run in the stopped frame (the immediate window) leaves the
// run where it stood: the step chosen after it goes on from the stop.
TEST(Debugger, aStepAfterAStatementRunWhileStoppedGoesOnFromTheStop)
{
    struct Case {
        const char* name;
        const char* statement;
        StepMode mode;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"into_after_assignment", "a = a + 1", StepMode::Into, {"prog:5@1", "prog:9@2", "prog:11@2"}},
        {"into_after_a_call", "Twice a", StepMode::Into, {"prog:5@1", "prog:9@2", "prog:11@2"}},
        {"into_after_print", "Print \"x\"", StepMode::Into, {"prog:5@1", "prog:9@2", "prog:11@2"}},
        {"over_after_assignment", "total = 5", StepMode::Over, {"prog:5@1", "prog:6@1", "prog:7@1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Debugged d;
        d.engine.setBreakpoint("prog", 5, true);
        Status ran = Status::RuntimeError;
        d.actions.push_back([&] {
            ran = d.engine.executeIn(0, c.statement);
            d.engine.setStepMode(c.mode);
            return true;
        });
        d.actions.push_back(d.step(c.mode));
        d.actions.push_back(d.step(StepMode::Run));
        EXPECT_EQ(d.engine.run("Main"), Status::Ok);
        EXPECT_EQ(ran, Status::Ok) << d.engine.lastError().message;
        EXPECT_EQ(d.stops, c.want);
    }
}

} // namespace
