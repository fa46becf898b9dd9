// A table of macro cases run as one BASIC macro headless through the
// program: each case is a Sub of its own that prints "[name]", then
// "r <code>" or, for a new image window, "r new" and a line "px v v ..." of
// the window's samples; the codes are checked, and the samples against
// numpy over the source's samples.
#pragma once

#include "batch_run.h"
#include "conv_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace convtest {

struct MacroCase {
    std::string name;
    std::string body;          // the statements of the case's Sub
    std::string result;        // "new" for a new image window, else the code
    std::string expected = ""; // numpy over the source's samples `a`; "" not read
};

// The numbers after the first two characters of the line ("px").
inline std::vector<int> numbersAfter(const std::string& line)
{
    std::istringstream px(line.size() > 2 ? line.substr(2) : std::string());
    std::vector<int> got;
    for (int v = 0; px >> v;)
        got.push_back(v);
    return got;
}

// How the cases run: the Subs they call, the name of the Sub that calls
// them in turn, and what each case's Sub starts with.
struct MacroTable {
    std::string helpers;
    std::string main;
    std::string prelude = "";
};

// Runs the cases and checks each; numpy answers the expected samples over
// `samples`.  The run's outcome, for the checks of its error output.
inline batch_run::Outcome runMacroTable(
    const MacroTable& table, const std::vector<MacroCase>& cases, const std::vector<int>& samples = {})
{
    std::vector<std::pair<std::vector<int>, std::string>> questions;
    for (const MacroCase& c : cases)
        if (!c.expected.empty())
            questions.emplace_back(samples, c.expected);
    const auto computed = questions.empty() ? std::vector<std::vector<int>> {} : oracle(questions);
    EXPECT_EQ(computed.size(), questions.size());

    std::string script = table.helpers;
    std::string main = "Sub " + table.main + "()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub + "()\r\n" + table.prelude + " Print \"[" + cases[i].name + "]\"\r\n" + cases[i].body
            + "End Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro(table.main, script + main + "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    size_t next = 0;
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t answer = next;
        if (!c.expected.empty())
            ++next;
        const std::string head = "[" + c.name + "]\n";
        const size_t from = o.out.find(head);
        if (from == std::string::npos) {
            ADD_FAILURE() << "the case printed nothing\n" << o.out << o.err;
            continue;
        }
        std::istringstream lines(o.out.substr(from + head.size()));
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, "r " + c.result) << o.err;
        if (c.result != "new")
            continue;
        std::getline(lines, line);
        if (line.rfind("px", 0) != 0) {
            ADD_FAILURE() << "no samples of the new image: " << line;
            continue;
        }
        if (!c.expected.empty() && answer < computed.size()) {
            EXPECT_EQ(numbersAfter(line), computed[answer]);
        }
    }
    return o;
}

} // namespace convtest
