// A table of macro cases, each run headless as a Sub of its own: the exit
// status, the whole output and a part of the error output it must give.
#pragma once

#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace macro_cases {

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
