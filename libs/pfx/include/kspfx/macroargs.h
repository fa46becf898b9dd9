// A macro command's arguments beyond the dispatch's typed readers: an
// argument's whole value (an output variable's address), an answer
// written into the output variable of an argument when it has room, and
// the command's name for what is said of it.
#ifndef KSPFX_MACROARGS_H
#define KSPFX_MACROARGS_H

#include "kspfx/host.h"
#include "macrodispatch.h"
#include "vtmcall32_codes.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace pfx {

// Argument i's whole value; 0 when the request carries fewer arguments.
inline LONG_PTR ArgValue(const MacroCall& call, int i)
{
    return call.request && call.request->argCount > i ? call.request->values[i] : 0;
}

// `value` (`bytes` long) written into the output variable of argument i
// when it holds that many bytes; false, said on the error output in
// `command`'s name, when there is no variable or it is too small.
inline bool WriteArgOutput(const MacroCall& call, int i, const void* value, size_t bytes, const char* command)
{
    auto* out = reinterpret_cast<void*>(ArgValue(call, i));
    if (!out) {
        SayRefusal(command, MCR_BAD_ARGUMENT, "no output variable is given");
        return false;
    }
    const LONG room = call.request->sizes[i];
    if (room > 0 && static_cast<size_t>(room) < bytes) {
        SayRefusal(command, MCR_DOES_NOT_FIT,
            "the output holds " + std::to_string(room) + " bytes, the answer needs " + std::to_string(bytes));
        return false;
    }
    std::memcpy(out, value, bytes);
    return true;
}

// The name of command number `command` in a tool's handler table, or
// `fallback` for a number the table does not hold.
template<size_t N> const char* CommandName(const MacroHandlerEntry (&table)[N], int command, const char* fallback)
{
    for (const MacroHandlerEntry& e : table)
        if (static_cast<int>(e.command) == command)
            return e.name;
    return fallback;
}

} // namespace pfx

#endif // KSPFX_MACROARGS_H
