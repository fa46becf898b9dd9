// The large filters in the program, as every tool library's tests drive it.
#pragma once

#include "tool_in_program.h"

namespace lrgtest {

class LrgToolInProgram : public ToolInProgram {
protected:
    LrgToolInProgram()
        : ToolInProgram("VtLrg32")
    {
    }
};

} // namespace lrgtest
