// The calibration tool loaded in the program with its interface entry
// started, as the tool's dialog and program tests begin.
#ifndef VTCAL32_TESTS_CALIBRATION_IN_PROGRAM_H
#define VTCAL32_TESTS_CALIBRATION_IN_PROGRAM_H

#include "tool_in_program.h"

#include "vtproto/toolproto.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

class CalibrationToolInProgram : public ToolInProgram {
protected:
    CalibrationToolInProgram()
        : ToolInProgram("VTCAL32")
    {
    }

    // Opens the tool `name` of the library and starts its interface entry
    // (call under ASSERT_NO_FATAL_FAILURE).
    void startTool(const char* name)
    {
        ASSERT_NO_FATAL_FAILURE(openTool(name));
        entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry(nullptr, frame, 0, 0, 0, -1, nullptr), 0);
    }

    InterfaceFunctionProc entry = nullptr;
};

// The fields (split at '|') of the lines of `out` that begin "cal|" and
// hold `count` fields after it, as a macro describing calibrations prints.
inline std::vector<std::vector<std::string>> CalLineFields(const std::string& out, std::size_t count)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("cal|", 0) != 0)
            continue;
        std::vector<std::string> f;
        std::istringstream parts(line.substr(4));
        for (std::string part; std::getline(parts, part, '|');)
            f.push_back(part);
        if (f.size() == count)
            lines.push_back(f);
    }
    return lines;
}

#endif // VTCAL32_TESTS_CALIBRATION_IN_PROGRAM_H
