// The caliper tool opened in the program's frame (in-process), entered
// with no task left from another test, and its task dropped at the end.
#pragma once

#include "tool_in_program.h"

#include "clpr.h"

#include <gtest/gtest.h>

namespace clprtest {

class CaliperInProgram : public ToolInProgram {
protected:
    CaliperInProgram()
        : ToolInProgram("VTCLPR32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("Caliper"));
        clpr::Tool().dropTask();
        clpr::Tool().Enter(frame, nullptr);
    }
    void TearDown() override
    {
        clpr::Tool().dropTask();
        closeTool();
    }
};

} // namespace clprtest
