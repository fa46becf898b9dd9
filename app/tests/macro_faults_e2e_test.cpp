// Macros that misbehave, as a batch run meets them (VTWIN32 --headless -S
// FILE -M Main): a jump into a For loop is refused at load with its line; a
// fault inside a declared C function ends the program with exit code 3 and
// the macro's file and line and the function's name on standard error; a
// declared module named relative to the current folder is refused; a
// declared function of Longs answers, or fails with its line; a long
// chain of operators and a 100,000-line macro file load and run.
#include "macro_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class MacroFaults : public MacroFolderTest {
protected:
    MacroFaults()
        : MacroFolderTest("faults")
    {
    }
    // Runs Main of a macro file of the given text, from the test's folder.
    batch_run::Outcome run(const std::string& name, const std::string& text)
    {
        const fs::path script = dir / name;
        std::ofstream(script, std::ios::binary) << text;
        return runMain(script);
    }
};

TEST_F(MacroFaults, aJumpIntoAForLoopFailsAtLoadWithItsLine)
{
    const batch_run::Outcome b = run("goto.vtm",
        "Option Explicit\r\n"
        "Sub Main()\r\n"
        " Dim i As Long\r\n"
        " Debug.Print \"started\"\r\n"
        " GoTo Inside\r\n"
        " For i = 1 To 3\r\n"
        "Inside:\r\n"
        "  Debug.Print i\r\n"
        " Next\r\n"
        "End Sub\r\n");
    EXPECT_NE(b.status, 0);
    EXPECT_EQ(b.out, ""); // nothing ran: the file did not load
    EXPECT_NE(b.err.find("Cannot jump into a For loop from outside it (label inside)"), std::string::npos) << b.err;
    EXPECT_NE(b.err.find("goto.vtm, Line: 5"), std::string::npos) << b.err;
}

TEST_F(MacroFaults, aFaultInsideADeclaredFunctionEndsTheProgramWithItsLine)
{
    const batch_run::Outcome b = run("strlen.vtm",
        "Option Explicit\r\n"
        "Declare Function strlen Lib \"libc.so.6\" (ByVal p As Long) As Long\r\n"
        "Declare Function StrLenOf Lib \"libc.so.6\" Alias \"strlen\" (ByVal s As String) As Long\r\n"
        "Sub Main()\r\n"
        " On Error Resume Next\r\n"
        " Debug.Print StrLenOf(\"abc\")\r\n"
        " Debug.Print strlen(0)\r\n"
        " Debug.Print \"after\"\r\n"
        "End Sub\r\n");
    EXPECT_EQ(b.status, 3) << b.err;
    EXPECT_EQ(b.out,
        " 3 \n"); // a number prints with its sign place and a blank; what ran before the fault, and nothing after it
    EXPECT_NE(b.err.find("strlen.vtm(7): Segmentation fault inside the declared function strlen of libc.so.6"),
        std::string::npos)
        << b.err;
}

// A C function of Long arguments, called from typed code of a batch run:
// the C library's answers for good arguments (abs, toupper of the C
// standard), and for a number too large for a Long, a text that is no
// number, too few and too many arguments the run's error with its line.
TEST_F(MacroFaults, aDeclaredFunctionOfLongsAnswersOrFailsWithItsLine)
{
    struct Case {
        const char* body;
        const char* out;   // standard output
        const char* error; // on standard error when the run fails, else empty
    };
    const Case cases[] = {
        {" Debug.Print abs(-5); toupper(97); abs(-2147483647)", " 5  65  2147483647 \n", ""},
        {" Dim i As Long, s As Long\r\n For i = -3 To 3\r\n  If abs(i) > 1 Then s = s + abs(i)\r\n Next\r\n"
         " Debug.Print s",
            " 10 \n", ""},
        {" Debug.Print abs(3000000000#)", "", "Overflow"},
        {" Debug.Print abs(\"x\")", "", "Type mismatch"},
        {" Debug.Print abs()", "", "Argument not optional: 'v' of 'abs'"},
        {" Debug.Print abs(1, 2)", "", "Too many arguments to 'abs'"},
    };
    for (const Case& c : cases) {
        const batch_run::Outcome b = run("abs.vtm",
            std::string("Option Explicit\r\n"
                        "Declare Function abs Lib \"libc.so.6\" (ByVal v As Long) As Long\r\n"
                        "Declare Function toupper Lib \"libc.so.6\" (ByVal c As Long) As Long\r\n"
                        "Sub Main()\r\n")
                + c.body + "\r\nEnd Sub\r\n");
        EXPECT_EQ(b.out, c.out) << c.body;
        if (*c.error) {
            EXPECT_EQ(b.status, 3) << c.body;
            EXPECT_NE(b.err.find(c.error), std::string::npos) << c.body << ": " << b.err;
            EXPECT_NE(b.err.find("abs.vtm, Line: 5"), std::string::npos) << c.body << ": " << b.err;
        } else {
            EXPECT_EQ(b.status, 0) << c.body << ": " << b.err;
        }
    }
}

TEST_F(MacroFaults, aDeclaredModuleIsNeverTakenFromTheCurrentFolder)
{
    // a module of that name in the current folder is not what the name means
    const std::string libc = "/lib/x86_64-linux-gnu/libc.so.6";
    if (fs::exists(libc))
        fs::copy_file(libc, dir / "libc.so.6");
    struct Case {
        const char* lib;
        const char* expected; // on standard error, or the output
        bool runs;
    };
    const Case cases[] = {
        {"./libc.so.6", "is named relative to the current folder", false},
        {"sub/libc.so.6", "is named relative to the current folder", false},
        {"libc.so.6", " 3 \n", true},                       // a bare name: the system's libraries
        {"/lib/x86_64-linux-gnu/libc.so.6", " 3 \n", true}, // a full path
        {"no_such_module_here", "Cannot load the module no_such_module_here", false},
    };
    for (const Case& c : cases) {
        const batch_run::Outcome b = run("lib.vtm",
            std::string("Option Explicit\r\n"
                        "Declare Function StrLenOf Lib \"")
                + c.lib
                + "\" Alias \"strlen\" (ByVal s As String) As Long\r\n"
                  "Sub Main()\r\n"
                  " Debug.Print StrLenOf(\"abc\")\r\n"
                  "End Sub\r\n");
        if (c.runs) {
            if (c.lib[0] == '/' && !fs::exists(c.lib))
                continue;
            EXPECT_EQ(b.status, 0) << c.lib << ": " << b.err;
            EXPECT_EQ(b.out, c.expected) << c.lib;
        } else {
            EXPECT_NE(b.status, 0) << c.lib;
            EXPECT_EQ(b.out, "") << c.lib;
            EXPECT_NE(b.err.find(c.expected), std::string::npos) << c.lib << ": " << b.err;
            EXPECT_NE(b.err.find("Line: 4"), std::string::npos) << c.lib << ": " << b.err;
        }
    }
}

TEST_F(MacroFaults, longChainsAndLongFilesLoadAndRun)
{
    // 998 terms of one sum: a flat chain, not nesting
    std::string sum = "1&";
    for (int i = 1; i < 998; ++i)
        sum += " + 1";
    batch_run::Outcome b = run("sum.vtm",
        "Option Explicit\r\nSub Main()\r\n Dim x As Long\r\n x = " + sum + "\r\n Debug.Print x\r\nEnd Sub\r\n");
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out, " 998 \n");

    // 100,000 lines of recorded-looking macros, a Sub line every 15 lines
    std::string text = "Option Explicit\r\nDim Count As Long\r\n";
    int lines = 1, subs = 0;
    while (lines < 100000) {
        const std::string n = std::to_string(subs++);
        text += "Sub Macro" + n + "()\r\n' description " + n + "\r\n\tDim x As Long, s As String\r\n\tx = " + n
            + " * 2 + 1\r\n\ts = \"image\" & x\r\n\tIf x > 3 Then\r\n\t\tx = x - 1\r\n\tEnd If\r\n\tHelper" + n
            + " x\r\nEnd Sub\r\nSub Helper" + n
            + "(ByVal y As Long)\r\n\ty = y \\ 2\r\n\tCount = Count + 1\r\nEnd Sub\r\n\r\n";
        lines += 15;
    }
    text += "Sub Main()\r\n Macro0\r\n Macro" + std::to_string(subs - 1) + "\r\n Debug.Print Count\r\nEnd Sub\r\n";
    b = run("long.vtm", text);
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out, " 2 \n");
}

} // namespace
