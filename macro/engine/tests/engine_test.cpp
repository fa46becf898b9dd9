// The host interface of the BASIC engine: errors with module and line,
// limits, break and step, declared C functions, loading rules and
// re-entrant runs.
#include "bapi.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <thread>

using vtbeng::Engine;
using vtbeng::Status;
using vtbeng::Variant;

namespace {

// Inherits the constructors of TestHost, so a test can start its engine with defaults or pass
// Options. What the BASIC code prints is gathered in h.out, which grows over several runs until a
// test clears it.
struct Host : TestHost {
    using TestHost::TestHost;
    Status load(const std::string& name, const std::string& text) { return engine.loadModule(name, text); }
};

// ---- errors carry module, line and message

struct ErrorCase {
    // Becomes the last part of the test name, so it has to be unique in the list and may hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    const char* text;
    // The status of whichever step fails first, load or run. The test does not tell the two apart,
    // so a CompileError may come from either.
    Status status;
    // Counted from 1 within the case's own text, with blank lines and comment lines included.
    int line;
    // Only a part of the expected message, since the test searches for it. The engine may add
    // details around it.
    const char* message;
};

class Errors : public ::testing::TestWithParam<ErrorCase> { };

TEST_P(Errors, reportModuleLineAndMessage)
{
    const ErrorCase& c = GetParam();
    Host h;
    // A healthy module goes in first, so that an error has two modules it could name. Reporting
    // the first one, or counting lines on across both texts, would fail the checks below.
    ASSERT_EQ(h.load("first.bas", "Sub FirstSub()\n Print 1\nEnd Sub\n"), Status::Ok);
    Status st = h.load("second.bas", c.text);
    // Runs only what loaded. After a failed load lastError() must stay as the load left it,
    // because the checks below read it.
    if (st == Status::Ok)
        st = h.engine.run("Main");
    EXPECT_EQ(st, c.status) << h.engine.lastError().text();
    EXPECT_EQ(h.engine.lastError().module, "second.bas");
    EXPECT_EQ(h.engine.lastError().line, c.line) << h.engine.lastError().text();
    EXPECT_NE(h.engine.lastError().message.find(c.message), std::string::npos) << h.engine.lastError().text();
}

// Several cases pin down which line is blamed. In missing_end it is the fourth, where 'End Sub'
// stands in place of 'End If', not the second with the open If. In endless_recursion it is the
// call inside F, not the Print in Main that started it. In type_mismatch an empty third line moves
// the error to the fourth. The huge_ cases ask for sizes that must be refused as ordinary errors:
// huge_array wants 2000000001 Doubles of 8 bytes, about 16 GB.
INSTANTIATE_TEST_SUITE_P(Cases, Errors,
    ::testing::Values(ErrorCase {"integer_overflow", "Sub Main()\n Dim i As Integer\n i = 32767\n i = i + 1\nEnd Sub\n",
                          Status::RuntimeError, 4, "Overflow"},
        ErrorCase {"integer_literal_overflow", "Sub Main()\n Dim i As Integer\n i = 32767 + 1\nEnd Sub\n",
            Status::RuntimeError, 3, "Overflow"},
        ErrorCase {"long_overflow", "Sub Main()\n Dim l As Long\n l = 2147483647\n l = l + 1\nEnd Sub\n",
            Status::RuntimeError, 4, "Overflow"},
        ErrorCase {"division_by_zero", "Sub Main()\n Dim x As Double\n x = 1 / x\nEnd Sub\n", Status::RuntimeError, 3,
            "Division by zero"},
        ErrorCase {"subscript", "Sub Main()\n Dim a(3)\n a(4) = 1\nEnd Sub\n", Status::RuntimeError, 3,
            "Subscript out of range"},
        ErrorCase {"type_mismatch", "Sub Main()\n Dim l As Long\n\n l = \"abc\"\nEnd Sub\n", Status::RuntimeError, 4,
            "Type mismatch"},
        ErrorCase {"error_on_line_12",
            "' second module\n\nSub Helper(x)\n x = x + 1\nEnd Sub\n\nSub Main()\n Dim v\n v = 1\n Helper v\n ' a "
            "comment\n Err.Raise 5, , \"raised on twelve\"\nEnd Sub\n",
            Status::RuntimeError, 12, "raised on twelve"},
        ErrorCase {
            "syntax", "Sub Main()\n Dim x\n x = (1 +\nEnd Sub\n", Status::CompileError, 3, "Expected an expression"},
        ErrorCase {
            "missing_end", "Sub Main()\n If 1 Then\n  x = 1\nEnd Sub\n", Status::CompileError, 4, "Expected 'End If'"},
        ErrorCase {"undefined_sub", "Sub Main()\n\n NoSuchSub 1, 2\nEnd Sub\n", Status::CompileError, 3,
            "Sub or Function not defined: 'NoSuchSub'"},
        ErrorCase {"option_explicit", "Option Explicit\nSub Main()\n Dim a\n a = b\nEnd Sub\n", Status::CompileError, 4,
            "Variable not defined: 'b'"},
        ErrorCase {"unterminated_string", "Sub Main()\n Print \"abc\nEnd Sub\n", Status::CompileError, 2,
            "Unterminated string"},
        ErrorCase {"endless_recursion",
            "Function F(n As Long) As Long\n F = F(n + 1)\nEnd Function\nSub Main()\n Print F(1)\nEnd Sub\n",
            Status::RuntimeError, 2, "Out of stack space"},
        ErrorCase {"huge_string",
            "Sub Main()\n Dim s As String\n s = \"0123456789\"\n Do\n  s = s & s\n Loop\nEnd Sub\n",
            Status::RuntimeError, 5, "Out of string space"},
        ErrorCase {"huge_space", "Sub Main()\n Dim s As String\n s = Space(2000000000)\nEnd Sub\n",
            Status::RuntimeError, 3, "Out of string space"},
        ErrorCase {"huge_array", "Sub Main()\n Dim n As Long\n n = 2000000000\n ReDim a(n) As Double\nEnd Sub\n",
            Status::RuntimeError, 4, "Out of memory"},
        ErrorCase {"huge_dim", "Sub Main()\n Dim a(100000, 100000) As Long\nEnd Sub\n", Status::RuntimeError, 2,
            "Out of memory"},
        ErrorCase {"resume_without_error", "Sub Main()\n\n Resume Next\nEnd Sub\n", Status::RuntimeError, 3,
            "Resume without error"},
        ErrorCase {"mid_of_an_expression", "Sub Main()\n Dim s As String\n Mid(s & \"x\", 1) = \"y\"\nEnd Sub\n",
            Status::CompileError, 3, "Mid needs a String variable to change"},
        ErrorCase {"mid_of_a_number", "Sub Main()\n Dim n As Long\n Mid(n, 1) = \"y\"\nEnd Sub\n", Status::CompileError,
            3, "Mid needs a String variable to change"},
        ErrorCase {"get_into_an_expression", "Sub Main()\n Dim n As Long\n\n Get #1, , n + 1\nEnd Sub\n",
            Status::CompileError, 4, "Expected a variable to read into"},
        ErrorCase {"put_to_a_closed_file", "Sub Main()\n Put #3, , 1&\nEnd Sub\n", Status::RuntimeError, 2,
            "Bad file name or number"}),
    [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

// The register stack takes memory as deep as a run goes: recursion still
// reaches the call depth limit (Main and 3999 calls of F) and fails there
// with "Out of stack space", a procedure with many registers fails where
// the registers run out, and an engine that ran deep runs again.
TEST(BasicEngine, deepRecursionStopsAtTheSameDepthAsItGrows)
{
    Host h;
    // F stores its argument before it calls itself, so deepest ends as the number of the last call
    // that got in. Neither F nor Wide has a handler, so the error unwinds to Main, whose On Error
    // Resume Next goes on with the Print. Wide declares 70 Variants besides its array and String,
    // which makes each call costly in registers. Setting deepest back to 0 makes the second result
    // depend on Wide alone.
    ASSERT_EQ(
        h.load("deep.bas",
            "Dim deepest As Long\n"
            "Sub F(ByVal n As Long)\n deepest = n\n F n + 1\nEnd Sub\n"
            "Sub Wide(ByVal n As Long)\n"
            " Dim a(1 To 1) As Long, s As String, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10\n"
            " Dim w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10\n"
            " Dim y1, y2, y3, y4, y5, y6, y7, y8, y9, y10, z1, z2, z3, z4, z5, z6, z7, z8, z9, z10\n"
            " Dim u1, u2, u3, u4, u5, u6, u7, u8, u9, u10, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10\n"
            " s = String(10, \"x\")\n deepest = n\n Wide n + 1\nEnd Sub\n"
            "Sub Main()\n On Error Resume Next\n F 1\n Print Err.Number & \" \" & Err.Description & \" \" & deepest\n"
            " Err.Clear\n deepest = 0\n Wide 1\n Print Err.Number & \" \" & (deepest > 100 And deepest < 3999)\nEnd "
            "Sub\n"),
        Status::Ok)
        << h.engine.lastError().text();
    // The second round uses the same engine after it has been at its deepest, and must give
    // exactly the same depth and text.
    for (int round = 0; round < 2; ++round) {
        h.out.clear();
        ASSERT_EQ(h.engine.run("Main"), Status::Ok) << h.engine.lastError().text();
        // Main plus 3999 calls of F make 4000 levels, so the call with n = 4000 fails before it
        // can store its number. The True says that Wide got past 100 calls but stopped short of
        // 3999, which means something other than the call depth ended it.
        EXPECT_EQ(h.out, "28 Out of stack space 3999\n28 True\n");
    }
}

TEST(BasicEngine, errorInACalledModuleNamesThatModuleAndLine)
{
    Host h;
    // The empty second line puts the division on the third line of lib.bas. The failing call in
    // main.bas is also on its third line, so it is the module name that tells the two places
    // apart.
    ASSERT_EQ(h.load("lib.bas", "Function Ratio(a As Long, b As Long) As Long\n\n Ratio = a \\ b\nEnd Function\n"),
        Status::Ok)
        << h.engine.lastError().text();
    ASSERT_EQ(h.load("main.bas", "Sub Main()\n Print Ratio(6, 3)\n Print Ratio(1, 0)\nEnd Sub\n"), Status::Ok);
    EXPECT_EQ(h.engine.run("Main"), Status::RuntimeError);
    EXPECT_EQ(h.engine.lastError().module, "lib.bas");
    EXPECT_EQ(h.engine.lastError().line, 3);
    EXPECT_EQ(h.engine.lastError().text(), "lib.bas(3): Division by zero");
    EXPECT_EQ(h.out, " 2 \n");
}

TEST(BasicEngine, regression_overflow_16bit_after_handler_keeps_integer)
{
    // a failed conversion leaves the variable a valid Integer
    Host h;
    // 40000 is above the Integer maximum of 32767, so the assignment fails and Resume Next steps
    // over it. The variable keeps its starting 0, and 0 + 1 prints as 1.
    ASSERT_EQ(h.load("m", "Sub Main()\n Dim i As Integer\n On Error Resume Next\n i = 40000\n Print i + 1\nEnd Sub\n"),
        Status::Ok);
    ASSERT_EQ(h.engine.run("Main"), Status::Ok) << h.engine.lastError().text();
    EXPECT_EQ(h.out, " 1 \n");
}

// ---- declared C functions

TEST(BasicDeclare, singleArrivesWithItsExactBits)
{
    Host h;
    // Two routes lead to the C function. Bits passes on a Single handed in by the host, while
    // Tenth makes its own from the literal 0.1, which has to be narrowed to Single on assignment.
    ASSERT_EQ(h.load("m",
                  "Declare Function BengSingleBits Lib \"bengmod_tests\" (ByVal f As Single) As Long\n"
                  "Function Bits(ByVal f As Single) As Long\n Bits = BengSingleBits(f)\nEnd Function\n"
                  "Function Tenth() As Long\n Dim s As Single\n s = 0.1\n Tenth = BengSingleBits(s)\nEnd Function\n"),
        Status::Ok)
        << h.engine.lastError().text();
    // The values are ones where a detour through another format would show: 0.1 has no exact
    // binary form, 3.4028235e38 is the largest finite float, 1e-45 rounds to the smallest denormal
    // with the bit pattern 1, and 16777217 lies just past the range where a float holds every
    // integer.
    for (float f : {0.1f, -2.5f, 3.4028235e38f, 1e-45f, 16777217.0f}) {
        Variant arg;
        arg.type = Variant::Single;
        arg.d = f;
        Variant r;
        ASSERT_EQ(h.engine.run("Bits", {arg}, &r), Status::Ok) << h.engine.lastError().text();
        int32_t bits;
        // Copying the bytes reads the pattern without breaking the aliasing rules. Comparing
        // integers then demands that all 32 bits agree.
        std::memcpy(&bits, &f, 4);
        EXPECT_EQ(r.i, bits) << f;
    }
    Variant r;
    ASSERT_EQ(h.engine.run("Tenth", {}, &r), Status::Ok);
    // The C++ literal 0.1f is the reference: the BASIC assignment must round to the same nearest
    // float.
    float tenth = 0.1f;
    int32_t bits;
    std::memcpy(&bits, &tenth, 4);
    EXPECT_EQ(r.i, bits);
}

TEST(BasicDeclare, longArrayElementIsTwentyFourContiguousBytes)
{
    Host h;
    // The parameter p has no ByVal, so the C side gets the address of p(0) and walks on from
    // there. That works only if the elements lie side by side as 4-byte integers. Dim p(5) has the
    // indexes 0 to 5, hence the count of 6.
    ASSERT_EQ(h.load("m",
                  "Declare Function BengSumLongs Lib \"bengmod_tests\" (p As Long, ByVal n As Long) As Long\n"
                  "Declare Sub BengFillLongs Lib \"bengmod_tests\" (p As Long, ByVal n As Long)\n"
                  "Sub Main()\n Dim p(5) As Long, i As Integer\n BengFillLongs p(0), 6\n"
                  " For i = 0 To 5: Print p(i);: Next\n Print\n Print BengSumLongs(p(0), 6)\nEnd Sub\n"),
        Status::Ok)
        << h.engine.lastError().text();
    ASSERT_EQ(h.engine.run("Main"), Status::Ok) << h.engine.lastError().text();
    // A positive number prints with a blank before and a space after it, which gives two spaces
    // between neighbours. The 210 is 10 + 20 + 30 + 40 + 50 + 60, read back by the second C
    // function from the same memory.
    EXPECT_EQ(h.out, " 10  20  30  40  50  60 \n 210 \n");
}

// Declared functions of int32 parameters and an int32 or no result, of
// every count: each argument arrives in its place, converted by the rules
// of ByVal (Integer, Byte and Boolean widened, a Double rounded half to
// even, a numeric String read), and the result comes back.
TEST(BasicDeclare, int32ArgumentsArriveInTheirPlacesAndTheResultReturns)
{
    // Alias lets several BASIC names reach one C function under different signatures. BengOneI,
    // BengOneY and BengOneB all call BengOne but convert their argument to Integer, Byte or
    // Boolean first, and BengYes takes the 42 of BengNone as a Boolean, so it prints True.
    const std::string decls
        = "Declare Function BengNone Lib \"bengmod_tests\" () As Long\n"
          "Declare Function BengOne Lib \"bengmod_tests\" (ByVal a As Long) As Long\n"
          "Declare Function BengOneI Lib \"bengmod_tests\" Alias \"BengOne\" (ByVal a As Integer) "
          "As Long\n"
          "Declare Function BengOneY Lib \"bengmod_tests\" Alias \"BengOne\" (ByVal a As Byte) "
          "As Long\n"
          "Declare Function BengOneB Lib \"bengmod_tests\" Alias \"BengOne\" (ByVal a As Boolean) "
          "As Long\n"
          "Declare Function BengYes Lib \"bengmod_tests\" Alias \"BengNone\" () As Boolean\n"
          "Declare Function BengAdd Lib \"bengmod_tests\" (ByVal a As Long, ByVal b As Long) As Long\n"
          "Declare Function BengThree Lib \"bengmod_tests\" (ByVal a As Long, ByVal b As Long, "
          "ByVal c As Long) As Long\n"
          "Declare Function BengFour Lib \"bengmod_tests\" (ByVal a As Long, ByVal b As Long, "
          "ByVal c As Long, ByVal d As Long) As Long\n"
          "Declare Function BengFive Lib \"bengmod_tests\" (ByVal a As Long, ByVal b As Long, "
          "ByVal c As Long, ByVal d As Long, ByVal e As Long) As Long\n"
          "Declare Sub BengNote Lib \"bengmod_tests\" (ByVal a As Long, ByVal b As Long)\n"
          "Declare Function BengNoted Lib \"bengmod_tests\" () As Long\n";
    struct Case {
        const char* body;
        const char* out; // the output, or "" for an error
        // The expected error number. 0 means that the run must succeed, and is the default so that
        // such cases need only two values.
        int error = 0;
    };
    // Results depend on the position of each argument: 1, 2, 3 gives 123 and -1, 0, 9 gives -100 +
    // 0 + 9 = -91, so swapped arguments would show. BengOneY(200) must give -200, because a Byte
    // is unsigned; widened with a sign, 200 would arrive as -56. True arrives as -1 and comes back
    // as 1. 2.5 and 3.5 go to 2 and 4, the even neighbours. The last three cases fail in the
    // conversion: 3000000000 does not fit a Long, 40000 does not fit an Integer, and "x" is no
    // number.
    const Case cases[] = {
        {" Print BengNone()", " 42 \n"},
        {" Print BengOne(7); BengOne(-2147483647)", "-7  2147483647 \n"},
        {" Print BengAdd(-3, -4); BengAdd(2147483646, 1)", "-7  2147483647 \n"},
        {" Print BengThree(1, 2, 3); BengThree(-1, 0, 9)", " 123 -91 \n"},
        {" Print BengFour(1, 2, 3, 4); BengFour(4, 3, 2, 1)", " 1234  4321 \n"},
        {" Print BengFive(1, 2, 3, 4, 5)", " 12345 \n"},
        {" Dim i As Integer\n i = -5\n Print BengOneI(i); BengOneI(32767)", " 5 -32767 \n"},
        {" Print BengOneY(200); BengOneB(True); BengOneB(False)", "-200  1  0 \n"},
        {" Print BengYes()", "True\n"},
        {" BengNote 10, 3\n Print BengNoted()\n BengNote -1, 2147483647\n Print BengNoted()", " 7 \n-2147483648 \n"},
        {" Print BengOne(2.5); BengOne(3.5); BengOne(\"12\")", "-2 -4 -12 \n"},
        {" Dim s As Long, k As Long\n For k = 1 To 1000\n  s = BengAdd(s, k)\n Next\n Print s", " 500500 \n"},
        {" Print BengOne(3000000000#)", "", 6},
        {" Print BengOneI(40000)", "", 6},
        {" Print BengOne(\"x\")", "", 13},
    };
    for (const Case& c : cases) {
        // A new host for each case keeps output and error state from leaking into the next one.
        TestHost h;
        ASSERT_EQ(h.engine.loadModule("m", decls + "Sub Main()\n" + c.body + "\nEnd Sub\n"), Status::Ok)
            << c.body << ": " << h.engine.lastError().text();
        const Status st = h.engine.run("Main");
        if (c.error) {
            EXPECT_EQ(st, Status::RuntimeError) << c.body;
            // Compares the number, not the wording, of the error.
            EXPECT_EQ(h.engine.lastError().code, c.error) << c.body;
        } else {
            EXPECT_EQ(st, Status::Ok) << c.body << ": " << h.engine.lastError().text();
            EXPECT_EQ(h.out, c.out) << c.body;
        }
    }
}

TEST(BasicDeclare, missingModuleAndEntryAreErrorsAtTheCall)
{
    Host h;
    // Loading must succeed although neither name can be resolved: no_such_module is no library,
    // and bengmod_tests has no entry Nope2. Libraries and entries are thus looked up when the call
    // runs, and a macro that never makes the call is not disturbed.
    ASSERT_EQ(h.load("m",
                  "Declare Function Nope Lib \"no_such_module\" () As Long\n"
                  "Declare Function Nope2 Lib \"bengmod_tests\" () As Long\n"
                  "Sub A()\n Print Nope()\nEnd Sub\nSub B()\n Print Nope2()\nEnd Sub\n"),
        Status::Ok);
    EXPECT_EQ(h.engine.run("A"), Status::RuntimeError);
    EXPECT_EQ(h.engine.lastError().line, 4);
    EXPECT_NE(h.engine.lastError().message.find("no_such_module"), std::string::npos);
    // Runs on the engine that has just failed in A, so the checks below also show that the error
    // of B replaces the earlier one.
    EXPECT_EQ(h.engine.run("B"), Status::RuntimeError);
    EXPECT_EQ(h.engine.lastError().line, 7);
    EXPECT_NE(h.engine.lastError().message.find("Nope2"), std::string::npos);
}

// The C side of the re-entrant test: calls back into the engine.
Engine* g_engine = nullptr;
// Gathers the engine's current line after each nested run, each followed by a semicolon. The test
// reads it once Main has ended.
std::string g_nested;
// A plain C function pointer cannot carry captured variables, so the engine and the log are
// reached through globals. g_engine has to be set before any macro calls BengCallHost.
extern "C" int32_t hostCallback(int32_t v)
{
    Variant r;
    // Enters the engine a second time while Main is still waiting inside its declared call, on the
    // same thread.
    Status st = g_engine->run("Twice", {Variant::fromLong(v)}, &r);
    // -100 travels back through the C function into Main's Print, so a failed nested run shows up
    // as a wrong number in the output.
    if (st != Status::Ok)
        return -100;
    g_nested += std::to_string(g_engine->currentLine()) + ";";
    return r.i;
}

TEST(BasicDeclare, subRunsReentrantlyWhileAMacroWaitsInADeclaredCall)
{
    Host h;
    // Opens the library by its full path to reach BengSetCallback from C++. dlopen gives one
    // shared image per file within a process, so the callback stored here is also the one that the
    // engine's own calls into that file find.
    void* mod = dlopen((std::string(VTBENG_MODULE_DIR) + "/bengmod_tests.so").c_str(), RTLD_NOW);
    ASSERT_NE(mod, nullptr);
    auto setCb = reinterpret_cast<void (*)(int32_t(*)(int32_t))>(dlsym(mod, "BengSetCallback"));
    ASSERT_NE(setCb, nullptr);
    setCb(hostCallback);
    g_engine = &h.engine;
    ASSERT_EQ(h.load("m",
                  "Declare Function BengCallHost Lib \"bengmod_tests\" (ByVal v As Long) As Long\n"
                  "Function Twice(ByVal n As Long) As Long\n Print \"nested\"; n\n Twice = n * 2\nEnd Function\n"
                  "Sub Main()\n Dim k As Long, s As String\n s = \"kept\"\n For k = 1 To 3\n"
                  "  Print BengCallHost(k); s\n Next\nEnd Sub\n"),
        Status::Ok)
        << h.engine.lastError().text();
    ASSERT_EQ(h.engine.run("Main"), Status::Ok) << h.engine.lastError().text();
    // For k = 1 the nested Twice prints its line first and returns 2, then Main finishes its own
    // Print with 2 and "kept". That k counts on and s keeps its text shows that the nested run
    // left Main's variables alone.
    EXPECT_EQ(h.out, "nested 1 \n 2 kept\nnested 2 \n 4 kept\nnested 3 \n 6 kept\n");
    // after the nested run the macro's own line is current again
    EXPECT_EQ(g_nested, "10;10;10;");
    // Takes the callback out before the handle is closed, since setCb points into the library and
    // must not be called after dlclose has unloaded it.
    setCb(nullptr);
    dlclose(mod);
}

// ---- break, step, limits

TEST(BasicControl, breakFromAnotherThreadEndsAnEndlessLoopSilently)
{
    Host h;
    // Setting i back to 0 after 1000000 keeps it within a Long. Without that the loop would end in
    // an Overflow error, not run until the break.
    ASSERT_EQ(h.load("m",
                  "Sub Main()\n Dim i As Long\n Print \"start\"\n Do\n  i = i + 1\n  If i > 1000000 Then i = 0\n "
                  "Loop\nEnd Sub\n"),
        Status::Ok);
    // The wait gives the macro time to print and enter its loop, so the request meets a running
    // macro.
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        h.engine.requestBreak();
    });
    Status st = h.engine.run("Main");
    // The thread holds h by reference, so it has to end before h goes away. Joining at once also
    // keeps it clear of the checks.
    t.join();
    EXPECT_EQ(st, Status::Stopped);
    // A break is the host's own wish and not an error, so it has a status of its own and leaves no
    // message to show.
    EXPECT_TRUE(h.engine.lastError().message.empty());
    EXPECT_EQ(h.out, "start\n");
    // the engine runs again afterwards
    ASSERT_EQ(h.load("n", "Sub Again()\n Print \"again\"\nEnd Sub\n"), Status::Ok);
    EXPECT_EQ(h.engine.run("Again"), Status::Ok) << h.engine.lastError().text();
    EXPECT_EQ(h.out, "start\nagain\n");
}

TEST(BasicControl, breakFromTheYieldCallbackEndsTheMacro)
{
    Host h;
    int yields = 0;
    vtbeng::HostCallbacks cb;
    cb.yield = [&] {
        // Asks for the break exactly once. The final count of 5 shows that the macro did not reach
        // another yield after the request.
        if (++yields == 5)
            h.engine.requestBreak();
    };
    h.engine.setCallbacks(cb);
    ASSERT_EQ(h.load("m", "Sub Main()\n While True\n  DoEvents\n Wend\nEnd Sub\n"), Status::Ok);
    EXPECT_EQ(h.engine.run("Main"), Status::Stopped);
    EXPECT_EQ(yields, 5);
}

// A loop that never calls DoEvents still hands the host its thread now and
// then, so the host can serve its own stop command; the time limit only
// keeps the test from hanging when it does not.
TEST(BasicControl, busyLoopWithoutDoEventsStillYieldsToTheHost)
{
    vtbeng::Options opt;
    opt.timeLimitSeconds = 5;
    // Yields are due every 0.01 seconds, so the third comes after some 30 ms, far below the limit
    // of 5 seconds. The status tells the outcomes apart: Stopped for the host's break, Limit if no
    // yield came.
    opt.yieldInterval = 0.01;
    Host h(opt);
    int yields = 0;
    vtbeng::HostCallbacks cb;
    cb.yield = [&] {
        if (++yields == 3)
            h.engine.requestBreak();
    };
    h.engine.setCallbacks(cb);
    // Mod 1000 keeps the counter small, so the loop can never end by overflow.
    ASSERT_EQ(h.load("m", "Sub Main()\n Dim i As Long\n Do\n  i = (i + 1) Mod 1000\n Loop\nEnd Sub\n"), Status::Ok);
    EXPECT_EQ(h.engine.run("Main"), Status::Stopped) << h.engine.lastError().text();
    EXPECT_EQ(yields, 3);
    // Without an interval only DoEvents yields.
    opt.yieldInterval = 0;
    // With no yields the callback can no longer stop the loop, so the time limit has to. 0.2
    // seconds would have held about twenty of the former intervals, enough for a stray yield to
    // show.
    opt.timeLimitSeconds = 0.2;
    // Options can be changed between runs; the loaded module stays and Main runs again under the
    // new ones.
    h.engine.setOptions(opt);
    yields = 0;
    EXPECT_EQ(h.engine.run("Main"), Status::Limit);
    EXPECT_EQ(yields, 0);
}

// The table of the C entry reaches the same engine as the class.
TEST(BasicLoad, cEntryTableRunsAMacro)
{
    const vtbeng::EngineEntry* entry = vtbengEntry();
    ASSERT_NE(entry, nullptr);
    // Checked before the table is used further, because the layout of its function pointers is
    // only known to match for the same version.
    EXPECT_EQ(entry->version, vtbeng::kEngineEntryVersion);
    Engine* e = entry->create();
    ASSERT_NE(e, nullptr);
    std::string out;
    vtbeng::HostCallbacks cb;
    // Writes to a local string by reference, so that string has to live until the engine is
    // destroyed at the end of the test.
    cb.output = [&](const std::string& s) { out += s + "\n"; };
    entry->setCallbacks(*e, cb);
    ASSERT_EQ(entry->loadModule(*e, "m", "Function Twice(x As Long) As Long\n Print x\n Twice = 2 * x\nEnd Function\n"),
        Status::Ok);
    Variant result;
    EXPECT_EQ(entry->run(*e, "Twice", {Variant::fromLong(21)}, &result), Status::Ok);
    EXPECT_EQ(result.i, 42);
    EXPECT_EQ(out, " 21 \n"); // a positive number prints with its sign blank and a space after it
    // A bare statement runs without a procedure around it, and an error it raises comes back as a
    // status in the same way as from run.
    EXPECT_EQ(entry->execute(*e, "Error 5"), Status::RuntimeError);
    EXPECT_NE(entry->lastError(*e).message, "");
    // An engine made by create() goes back through the same table and is not deleted by the
    // caller. Nothing may use e after this.
    entry->destroy(e);
}

TEST(BasicControl, stepVisitsEachLineAndCanStop)
{
    Host h;
    std::vector<int> lines;
    vtbeng::HostCallbacks cb;
    // Returning true lets the macro go on, false stops it. The fiftieth call is the first to
    // return false, since the line is added before the size is compared.
    cb.step = [&](const std::string& module, int line) {
        EXPECT_EQ(module, h.engine.currentModule());
        EXPECT_EQ(h.engine.currentLine(), line);
        lines.push_back(line);
        return lines.size() < 50;
    };
    h.engine.setCallbacks(cb);
    ASSERT_EQ(
        h.load("m",
            "Sub Main()\n Dim a As Long\n a = 1\n a = a + 1\n Sub2\nEnd Sub\nSub Sub2()\n Dim b\n b = 2\nEnd Sub\n"),
        Status::Ok);
    h.engine.setStepping(true);
    EXPECT_EQ(h.engine.run("Main"), Status::Ok);
    // The Sub and End Sub lines count as stops, while the two Dim lines, 2 and 8, do not. The call
    // on 5 leads into Sub2 at 7 and through 9 and 10, and only then does Main reach its End Sub at
    // 6.
    std::vector<int> want = {1, 3, 4, 5, 7, 9, 10, 6};
    EXPECT_EQ(lines, want);
    ASSERT_EQ(h.load("loop", "Sub Forever()\n Do\n Loop\nEnd Sub\n"), Status::Ok);
    lines.clear();
    EXPECT_EQ(h.engine.run("Forever"), Status::Stopped);
    // Stepping is still on from the first run. The empty loop would never end by itself, so
    // exactly 50 entries show that the run stopped at the first false.
    EXPECT_EQ(lines.size(), 50u);
}

TEST(BasicControl, instructionLimitEndsAnEndlessLoop)
{
    vtbeng::Options opt;
    // Small enough to be reached quickly. Hitting it gives Status::Limit, which is neither a
    // runtime error nor a break by the host.
    opt.instructionLimit = 100000;
    Host h(opt);
    ASSERT_EQ(h.load("m", "Sub Main()\n Do\n Loop\nEnd Sub\n"), Status::Ok);
    EXPECT_EQ(h.engine.run("Main"), Status::Limit);
    EXPECT_NE(h.engine.lastError().message.find("Instruction limit"), std::string::npos);
}

// Every kind of loop counts against the limit: For loops over Long,
// Integer and Double counters with and without Step, and a loop of calls.
TEST(BasicControl, instructionLimitEndsEveryKindOfLongLoop)
{
    // Each program needs far more steps than the limit allows. An Integer counter cannot pass
    // 32767, so the third one repeats its For loop of 30000 turns inside an endless Do. In the
    // last one F(0) returns 1 each time, so s stays small and no overflow can end the loop early.
    const char* programs[] = {
        "Sub Main()\n Dim i As Long\n For i = 1 To 2000000000\n Next\nEnd Sub\n",
        "Sub Main()\n Dim i As Long\n For i = 2000000000 To 1 Step -1\n Next\nEnd Sub\n",
        "Sub Main()\n Dim i As Integer, k As Long\n Do\n  For i = 1 To 30000\n  Next\n Loop\nEnd Sub\n",
        "Sub Main()\n Dim d As Double\n For d = 0 To 1E+300 Step 0.5\n Next\nEnd Sub\n",
        ("Function F(ByVal x As Long) As Long\n F = x + 1\nEnd Function\n"
         "Sub Main()\n Dim i As Long, s As Long\n For i = 1 To 2000000000\n  s = F(0)\n Next\nEnd Sub\n"),
    };
    for (const char* text : programs) {
        vtbeng::Options opt;
        opt.instructionLimit = 100000;
        Host h(opt);
        ASSERT_EQ(h.load("m", text), Status::Ok) << text;
        EXPECT_EQ(h.engine.run("Main"), Status::Limit) << text;
    }
}

TEST(BasicControl, timeLimitEndsAnEndlessRecursionFreeLoop)
{
    vtbeng::Options opt;
    opt.timeLimitSeconds = 0.05;
    Host h(opt);
    // Left$ cuts the text to 10 characters on each turn, so the string never grows and the loop
    // cannot end with an error about string space.
    ASSERT_EQ(
        h.load("m", "Sub Main()\n Dim s As String\n Do\n  s = Left$(s & \"ab\", 10)\n Loop\nEnd Sub\n"), Status::Ok);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(h.engine.run("Main"), Status::Limit);
    // A wide bound, a hundred times the limit of 0.05 seconds, so that a slow machine does not
    // fail the test. The steady clock is not moved by changes of the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // Time and instruction limits share Status::Limit, and only the message tells which one was
    // hit.
    EXPECT_NE(h.engine.lastError().message.find("Time limit"), std::string::npos);
}

TEST(BasicControl, filesAndModuleSearchCanBeTurnedOff)
{
    vtbeng::Options opt;
    opt.fileAccess = false;
    opt.moduleSearch = false;
    Host h(opt);
    // The module loads with both options off, since neither the Declare nor the Kill is refused
    // before it runs.
    ASSERT_EQ(h.load("m",
                  "Declare Function BengAdd Lib \"bengmod_tests\" (ByVal a As Long, ByVal b As Long) As Long\n"
                  "Sub Files()\n Kill \"/tmp/nothing-here\"\nEnd Sub\nSub Calls()\n Print BengAdd(1, 2)\nEnd Sub\n"),
        Status::Ok);
    EXPECT_EQ(h.engine.run("Files"), Status::RuntimeError);
    // The refusal speaks of permission and not of whether the file exists, so the macro learns
    // nothing about the disk.
    EXPECT_EQ(h.engine.lastError().text(), "m(3): Permission denied: file access is off");
    EXPECT_EQ(h.engine.run("Calls"), Status::RuntimeError);
    EXPECT_EQ(h.engine.lastError().line, 6);
    EXPECT_EQ(h.engine.lastError().code, 48);
}

// ---- loading

TEST(BasicLoad, declarationsAreSharedAndAFailedLoadCanBeRetried)
{
    Host h;
    const char* user = "Sub Main()\n Print Twice(LIMIT); Counter\nEnd Sub\n";
    const char* decls2 = "Const LIMIT = BASE_VALUE * 2\nGlobal Counter As Long\n";
    // Loaded too early on purpose: LIMIT needs BASE_VALUE, which no module has declared yet.
    EXPECT_EQ(h.load("decls2.bas", decls2), Status::CompileError);
    EXPECT_EQ(h.engine.lastError().line, 1);
    EXPECT_NE(h.engine.lastError().message.find("BASE_VALUE"), std::string::npos);
    // Despite its name Twice does not double here. It is an alias of BengAdd with b left at its
    // default 0, so Twice(42) is 42 + 0.
    ASSERT_EQ(h.load("decls1.bas",
                  "Const BASE_VALUE = 21\nDeclare Function Twice Lib \"bengmod_tests\" Alias \"BengAdd\" (ByVal a As "
                  "Long, Optional ByVal b As Long = 0) As Long\n"),
        Status::Ok)
        << h.engine.lastError().text();
    // The same name and text as in the failed load. Success shows that the failure left no
    // half-declared LIMIT or Counter behind to clash with.
    ASSERT_EQ(h.load("decls2.bas", decls2), Status::Ok) << h.engine.lastError().text() << h.engine.lastError().line;
    ASSERT_EQ(h.load("user.bas", user), Status::Ok) << h.engine.lastError().text();
    ASSERT_EQ(h.engine.run("Main"), Status::Ok) << h.engine.lastError().text();
    // LIMIT is 21 * 2 = 42, and Counter, a Global from another module, still has its starting 0.
    EXPECT_EQ(h.out, " 42  0 \n");
}

TEST(BasicLoad, encodedModulesAreReadThroughTheHost)
{
    Host h;
    vtbeng::HostCallbacks cb;
    std::string asked;
    // The test sets its own output callback along with readContent, so that the text printed by
    // Hidden still ends up in h.out.
    cb.output = [&](const std::string& s) { h.out += s + "\n"; };
    cb.readContent = [&](const std::string& name, std::string& text) {
        asked = name;
        // Returning false says that the host has no such content, which loadFile turns into
        // Status::NotFound, as the last check shows.
        if (name != "*secret.enc")
            return false;
        text = "Sub Hidden()\n Print \"decoded\"\nEnd Sub\n";
        return true;
    };
    h.engine.setCallbacks(cb);
    ASSERT_EQ(h.engine.loadFile("*secret.enc"), Status::Ok) << h.engine.lastError().text();
    EXPECT_EQ(asked, "*secret.enc");
    // The callback is asked for the name with its star, but the module is registered without it.
    EXPECT_TRUE(h.engine.hasModule("secret.enc"));
    ASSERT_EQ(h.engine.run("Hidden"), Status::Ok);
    EXPECT_EQ(h.out, "decoded\n");
    EXPECT_EQ(h.engine.loadFile("*other.enc"), Status::NotFound);
}

TEST(BasicLoad, executeAndEvaluateSeeTheLoadedModules)
{
    Host h;
    ASSERT_EQ(h.load("m", "Global Total As Long\nFunction Sq(x)\n Sq = x * x\nEnd Function\n"), Status::Ok);
    // Sq(4) + 1 is 17. The value must outlast this call, because the evaluate below reads the same
    // Global.
    ASSERT_EQ(h.engine.execute("Total = Sq(4) + 1: Print Total"), Status::Ok) << h.engine.lastError().text();
    Variant v;
    // Multiplication binds tighter than &, so 17 * 2 is worked out first and then joined with the
    // text to "34!".
    ASSERT_EQ(h.engine.evaluate("Total * 2 & \"!\"", v), Status::Ok) << h.engine.lastError().text();
    EXPECT_EQ(v.s, "34!");
    EXPECT_EQ(h.out, " 17 \n");
    EXPECT_EQ(h.engine.evaluate("1 +", v), Status::CompileError);
    EXPECT_EQ(h.engine.run("NoSuch"), Status::NotFound);
}

TEST(BasicLoad, hostFunctionsAndConstants)
{
    Host h;
    h.engine.registerConstant("VT_ANSWER", Variant::fromLong(42));
    // A host function reports failure by filling err. The engine then raises a runtime error with
    // that text at the calling line, and the empty Variant returned alongside is not printed.
    h.engine.registerFunction("HostJoin", [](const std::vector<Variant>& args, std::string& err) {
        if (args.size() != 2) {
            err = "HostJoin takes two arguments";
            return Variant();
        }
        return Variant::fromString(args[0].toString() + "+" + args[1].toString());
    });
    // The first call joins a string and a registered constant. The second passes one argument,
    // which loads without complaint because only the function itself checks the count when it
    // runs.
    ASSERT_EQ(h.load("m", "Sub Main()\n Print HostJoin(\"a\", VT_ANSWER)\n Print HostJoin(1)\nEnd Sub\n"), Status::Ok)
        << h.engine.lastError().text();
    EXPECT_EQ(h.engine.run("Main"), Status::RuntimeError);
    EXPECT_EQ(h.out, "a+42\n");
    EXPECT_EQ(h.engine.lastError().line, 3);
    EXPECT_EQ(h.engine.lastError().message, "HostJoin takes two arguments");
}

TEST(BasicLoad, runPassesArgumentsAndReturnsTheResult)
{
    Host h;
    ASSERT_EQ(h.load("m",
                  "Function Mix(a As Integer, ByVal b As String, Optional c As Double = 0.5) As String\n"
                  " Mix = b & (a + c)\nEnd Function\n"),
        Status::Ok);
    Variant r;
    // The lower-case name finds Mix, so procedure names ignore case. The third argument is left
    // out and c takes 0.5, giving 2 + 0.5 = 2.5; joined with & it has no sign blank, hence "x2.5".
    ASSERT_EQ(h.engine.run("mix", {Variant::fromLong(2), Variant::fromString("x")}, &r), Status::Ok)
        << h.engine.lastError().text();
    EXPECT_EQ(r.s, "x2.5");
    // 40000 fits the Long that the host passes but not the Integer parameter, so arguments from
    // the host obey the same range rule as an assignment in BASIC.
    EXPECT_EQ(h.engine.run("Mix", {Variant::fromLong(40000), Variant::fromString("x")}, &r), Status::RuntimeError);
    EXPECT_EQ(h.engine.lastError().message, "Overflow");
}

} // namespace
