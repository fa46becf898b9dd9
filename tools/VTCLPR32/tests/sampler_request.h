// A line sampler asked for as a macro asks for it, for the tests in the
// program, on the screen and the benchmarks.
#pragma once

#include "vtmcall32.h"

#include <cstdint>

namespace clprtest {

// The number of VtClprCreateSampler.
inline constexpr int kCreateSamplerCommand = 10020;

// VtClprCreateSampler(CLPR_LINE, name, points, 2): a line sampler from
// (points[0], points[1]) to (points[2], points[3]) in image pixels.  The
// request points at `name` and `points`, which outlive it.
inline MacroRequest LineSamplerRequest(const char* name, const int32_t (&points)[4])
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = kCreateSamplerCommand;
    r.argCount = 4;
    r.values[0] = 0;
    r.values[1] = reinterpret_cast<LONG_PTR>(name);
    r.flags[1] = MACRO_ARG_IN_TEXT;
    r.sizes[1] = -1;
    r.values[2] = reinterpret_cast<LONG_PTR>(points);
    r.flags[2] = MACRO_ARG_IN;
    r.sizes[2] = sizeof points;
    r.values[3] = 2;
    return r;
}

} // namespace clprtest
