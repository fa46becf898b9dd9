// Values of macros as a batch run shows them: VTWIN32 --headless -S FILE
// -M Main in a process of its own, the bytes it writes on standard output.
// Print writes whole strings (NUL characters included), a failed
// assignment under On Error Resume Next keeps the old value, an assigned
// array is a copy and Currency sums are exact.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using batch_run::Outcome;

// Runs the macro Main of a script in a batch run (killed after 60 s).
Outcome runMain(const std::string& name, const std::string& text)
{
    const std::string script = batch_run::dataFolder() + name + ".vtm";
    batch_run::writeText(script, text);
    return batch_run::runProgram({"--headless", "-S", script, "-M", "Main"}, -1, 60000);
}

struct MacroCase {
    const char* name;
    const char* body; // the statements of Sub Main
    std::string expected;
};

void PrintTo(const MacroCase& c, std::ostream* os)
{
    *os << c.name;
}

class MacroValues : public ::testing::TestWithParam<MacroCase> { };

TEST_P(MacroValues, batchRunPrintsWhatTheLanguageDefines)
{
    const MacroCase& c = GetParam();
    const Outcome o = runMain(c.name, std::string("Sub Main()\r\n") + c.body + "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, c.expected) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, MacroValues,
    ::testing::Values(MacroCase {"nul_characters",
                          " Dim s As String\r\n"
                          " Print \"a\" & Chr$(0) & \"b|end\"\r\n"
                          " s = \"ab\" & Chr$(0) & \"cd\"\r\n"
                          " Print s & \"|end\"\r\n",
                          std::string("a\0b|end\nab\0cd|end\n", 18)},
        MacroCase {"failed_assignment_keeps_the_value",
            " Dim i As Integer, b As Byte\r\n"
            " i = 7: b = 9\r\n"
            " On Error Resume Next\r\n"
            " i = 40000: b = CByte(300)\r\n"
            " Print \"i=\" & i & \" b=\" & b & \" err=\" & Err.Number\r\n",
            "i=7 b=9 err=6\n"},
        MacroCase {"array_assignment_copies",
            " Dim a(2) As Long, w\r\n"
            " a(0) = 1\r\n"
            " w = a: w(0) = 5\r\n"
            " Print \"a=\" & a(0) & \" w=\" & w(0)\r\n",
            "a=1 w=5\n"},
        MacroCase {"currency_sums_are_exact",
            " Dim c As Currency, k As Integer\r\n"
            " For k = 1 To 10: c = c + 0.1: Next\r\n"
            " Print c = 1\r\n",
            "True\n"}),
    [](const auto& i) { return std::string(i.param.name); });

// A fixed-length string filled by a command holds the command's text and
// its terminator: what the macro prints after it still arrives.
TEST(MacroValuesCaption, textAfterAFilledFixedStringIsPrinted)
{
    const Outcome o = runMain("caption",
        "Sub Main()\r\n"
        " Dim caption As String * 64, ret As Long\r\n"
        " ret = VtAppGet(11, 0, caption)\r\n"
        " Print \"caption \" & Trim$(caption) & \" ret=\" & ret & \"|end\"\r\n"
        " Print \"ret \" & ret\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    const size_t second = o.out.find("\nret ");
    ASSERT_NE(second, std::string::npos) << o.out;
    const std::string ret = o.out.substr(second + 5, o.out.size() - second - 6);
    EXPECT_EQ(o.out.compare(0, 8, "caption "), 0) << o.out;
    EXPECT_NE(o.out.find(" ret=" + ret + "|end\n"), std::string::npos) << o.out;
}

} // namespace
