// The conversion tool in the program, as every tool library's tests drive it.
#pragma once

#include "tool_in_program.h"

namespace convtest {

class ConvToolInProgram : public ToolInProgram {
protected:
    ConvToolInProgram()
        : ToolInProgram("VTCONV32")
    {
    }
};

} // namespace convtest
