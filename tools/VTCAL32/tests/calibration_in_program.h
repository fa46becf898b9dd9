// The calibration tool loaded in the program with its interface entry
// started, as the tool's dialog and program tests begin.
#ifndef VTCAL32_TESTS_CALIBRATION_IN_PROGRAM_H
#define VTCAL32_TESTS_CALIBRATION_IN_PROGRAM_H

#include "tool_in_program.h"

#include "vtproto/toolproto.h"

#include <gtest/gtest.h>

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

#endif // VTCAL32_TESTS_CALIBRATION_IN_PROGRAM_H
