// What the caliper's screen tests share: the folder their pictures are kept
// in, and macro commands served by the tool the program loaded.
#pragma once

#include "sampler_request.h"
#include "tool_screen.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace clprscreen {

// VT_SCREENSHOT_DIR, else clpr-screens under the build's bin folder; made
// when missing.
inline std::string PictureFolder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : toolscreen::binFolder() + "/clpr-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

// One argument of a macro command: a value, or a text or data with its
// flags and size.
struct Arg {
    Arg(LONG_PTR v = 0, DWORD f = 0, LONG s = 0)
        : value(v)
        , flags(f)
        , size(s)
    {
    }
    LONG_PTR value;
    DWORD flags;
    LONG size;
};

inline Arg Text(const char* t)
{
    return {reinterpret_cast<LONG_PTR>(t), MACRO_ARG_IN_TEXT, -1};
}

// The request served by the tool in `run`'s program; -99 when the tool
// has no macro entry.
inline LONG Serve(toolscreen::ToolScreenBase& run, MacroRequest& r)
{
    const auto exec = run.lookUp<MacroExecFunctionProc>("MacroExecFunction");
    ProgressCallback progress = nullptr;
    return exec ? exec(run.frame, static_cast<int>(r.command), &r, &progress) : -99;
}

// Macro command `number` with `args` served by the tool in `run`'s program.
inline LONG Command(toolscreen::ToolScreenBase& run, UINT number, std::initializer_list<Arg> args)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = number;
    for (const Arg& a : args) {
        r.values[r.argCount] = a.value;
        r.flags[r.argCount] = a.flags;
        r.sizes[r.argCount] = a.size;
        ++r.argCount;
    }
    return Serve(run, r);
}

} // namespace clprscreen
