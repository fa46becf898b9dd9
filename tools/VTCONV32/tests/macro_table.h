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

// Sub Make16: a new 16 x 1 16-bit grey image (into `doc`, which the macro
// declares) of the samples make16Samples gives, below 32768 for BASIC.
inline const char* kMake16 = "Sub Make16()\r\n"
                             " Dim h As Long, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                             " Dim row(0 To 15) As Integer\r\n"
                             " doc = VtWsCreate(16, 1, 72, IMC_GRAY16)\r\n"
                             " whole(2) = 16: whole(3) = 1\r\n"
                             " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                             " For x = 0 To 15\r\n"
                             "  row(x) = x * 1500 + (x Mod 3) * 7\r\n"
                             " Next x\r\n"
                             " r = VtDocPutLine(h, 0, row(0), 0)\r\n"
                             " r = VtDocCloseVri(h)\r\n"
                             "End Sub\r\n";

// Sub Dump: prints "px" and the 16 samples of row 0 of the active image
// (16-bit samples read as Integer: those above 32767 print negative).
inline const char* kDump = "Sub Dump()\r\n"
                           " Dim h As Long, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                           " Dim row(0 To 15) As Integer, s As String\r\n"
                           " whole(2) = 16: whole(3) = 1\r\n"
                           " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
                           " r = VtDocGetLine(h, 0, row(0))\r\n"
                           " s = \"px\"\r\n"
                           " For x = 0 To 15\r\n"
                           "  s = s & \" \" & CStr(row(x))\r\n"
                           " Next x\r\n"
                           " r = VtDocCloseVri(h)\r\n"
                           " Print s\r\n"
                           "End Sub\r\n";

inline int make16Sample(int x)
{
    return x * 1500 + (x % 3) * 7;
}

inline std::vector<int> make16Samples()
{
    std::vector<int> v;
    for (int x = 0; x < 16; ++x)
        v.push_back(make16Sample(x));
    return v;
}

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
