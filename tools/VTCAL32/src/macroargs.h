// What the spatial and intensity macro commands share to read their
// arguments and to say why a command refused.
#ifndef VTCAL32_MACROARGS_H
#define VTCAL32_MACROARGS_H

#include "kspfx/host.h"
#include "opxcal.h"
#include "vtcal32_macro.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace vtcal::macroargs {

// The command's name as the macro language spells it.
inline const char* nameOf(const MacroCall& call)
{
    for (const MacroHandlerEntry& e : vtcal32::kMacroExecFunctionHandlers)
        if (e.command == call.command)
            return e.name;
    return "VTCAL32";
}

// Says on the error output why the command refused; answers `code`.
inline LONG refuse(const MacroCall& call, LONG code, const std::string& why)
{
    return pfx::SayRefusal(nameOf(call), code, why);
}

inline bool hasArguments(const MacroCall& call, int count)
{
    return call.request && call.request->argCount >= count;
}

inline LONG value(const MacroCall& call, int i)
{
    return static_cast<LONG>(call.request->values[i]);
}

inline int16_t shortValue(const MacroCall& call, int i)
{
    return static_cast<int16_t>(call.request->values[i]);
}

// A single-precision argument (its bits in the slot), widened.
inline double single(const MacroCall& call, int i)
{
    return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(call.request->values[i])));
}

inline const char* text(const MacroCall& call, int i)
{
    return reinterpret_cast<const char*>(call.request->values[i]);
}

// The address argument `i` points to.
template<typename T> T* output(const MacroCall& call, int i)
{
    return reinterpret_cast<T*>(call.request->values[i]);
}

// Copies `s` into the output text argument `i` (at most its size).
inline void writeText(const MacroCall& call, int i, const std::string& s)
{
    char* out = output<char>(call, i);
    LONG size = call.request->sizes[i];
    if (size <= 0)
        size = OPXCAL_TEXT_SIZE;
    const size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

} // namespace vtcal::macroargs

#endif // VTCAL32_MACROARGS_H
