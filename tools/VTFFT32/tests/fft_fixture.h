// The FFT tool in the program, as every tool library's tests drive it.
#pragma once

#include "tool_in_program.h"

namespace ffttest {

class FftToolInProgram : public ToolInProgram {
protected:
    FftToolInProgram()
        : ToolInProgram("VTFFT32")
    {
    }
};

} // namespace ffttest
