// A table of macro cases, each run headless as a Sub of its own: the exit
// status, the whole output and a part of the error output it must give.
#pragma once

#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace macro_cases {

struct Case {
    const char* name;
    const char* lines;
    int status;
    const char* out;
    const char* err; // a part of the error output, or ""
};

// Runs each case as "Sub <name>()" with `head` (declarations, helpers)
// before it and `prelude` (its Dim lines) at its start.
template<size_t N>
void expectCases(const Case (&cases)[N], const std::string& head = "", const std::string& prelude = "")
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const batch_run::Outcome o
            = batch_run::runMacro(c.name, head + "Sub " + c.name + "()\r\n" + prelude + c.lines + "End Sub\r\n");
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.out, c.out) << o.err;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
}

} // namespace macro_cases
