// What the measurement tool's screen tests share: the folder their
// pictures go to and a macro command served by the tool in the program.
#pragma once

#include "tool_screen.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace measscreenkit {

// build/bin/meas-screens, or VT_SCREENSHOT_DIR.
inline std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : toolscreen::binFolder() + "/meas-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

// The command `number` with its values (numbers or addresses) and, when
// given, `out` as the output argument after them; -99 when the tool is not
// loaded.
inline LONG command(toolscreen::ToolScreenBase& run, UINT number, std::initializer_list<LONG_PTR> values,
    void* out = nullptr, LONG outSize = 0)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = number;
    for (LONG_PTR v : values)
        r.values[r.argCount++] = v;
    if (out) {
        r.values[r.argCount] = reinterpret_cast<LONG_PTR>(out);
        r.flags[r.argCount] = MACRO_ARG_OUT;
        r.sizes[r.argCount] = outSize;
        ++r.argCount;
    }
    const auto exec = run.lookUp<MacroExecFunctionProc>("MacroExecFunction");
    ProgressCallback progress = nullptr;
    return exec ? exec(run.frame, static_cast<int>(number), &r, &progress) : -99;
}

} // namespace measscreenkit
