// A table of macro cases, each run headless as a Sub of its own: the exit
// status, the whole output and a part of the error output it must give.
#pragma once

#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace macro_cases {

// BASIC helpers for a case's head: ShowMilli prints "label n", n a
// Single in thousandths; ShowText prints "label [text]", the text up to
// its first zero byte.
inline const std::string kShowHelpers = "Sub ShowMilli(ByVal label As String, ByVal v As Single)\r\n"
                                        " Print label & \" \" & CStr(CLng(v * 1000))\r\n"
                                        "End Sub\r\n"
                                        "Sub ShowText(ByVal label As String, ByVal t As String)\r\n"
                                        " If InStr(t, Chr(0)) > 0 Then t = Left(t, InStr(t, Chr(0)) - 1)\r\n"
                                        " Print label & \" [\" & t & \"]\"\r\n"
                                        "End Sub\r\n";

struct Case {
    const char* name;
    std::string lines;
    int status;
    const char* out;
    const char* err; // a part of the error output, or ""
};

// Runs one case as "Sub <name>()" with `head` (declarations, helpers)
// before it and `prelude` (its Dim lines) at its start, the program's
// environment given `env` besides.
inline void expectCase(const Case& c, const std::string& head = "", const std::string& prelude = "",
    const std::vector<std::string>& env = {})
{
    SCOPED_TRACE(c.name);
    const batch_run::Outcome o
        = batch_run::runMacro(c.name, head + "Sub " + c.name + "()\r\n" + prelude + c.lines + "End Sub\r\n", env);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(o.out, c.out) << o.err;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
}

// Each case of `cases` (an array or a vector of them) by expectCase.
template<typename Cases>
void expectCases(const Cases& cases, const std::string& head = "", const std::string& prelude = "")
{
    for (const Case& c : cases)
        expectCase(c, head, prelude);
}

} // namespace macro_cases
