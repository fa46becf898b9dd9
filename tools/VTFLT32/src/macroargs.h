// The arguments of the filter tool's macro commands.  A slot the
// vocabulary marks `I` carries a 16-bit value in its low half (read
// unsigned: -1 arrives as 65535), `F` the bits of a single, `S` the address
// of a text.
#ifndef VTFLT32_MACROARGS_H
#define VTFLT32_MACROARGS_H

#include "vtflt32_macro.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace flt {

// A workspace command (VtWsFill, VtWsFillPattern) the main program passed on
// as its own argument block, as a request record kept in `storage`; any
// other call as it is (entry.cpp).
MacroCall AsRequest(const MacroCall& call, MacroRequest& storage);

inline bool hasSlot(const MacroCall& c, int i)
{
    return c.request && i >= 0 && i < c.request->argCount && i < MACRO_MAX_ARGS;
}

inline LONG_PTR slot(const MacroCall& c, int i)
{
    return hasSlot(c, i) ? c.request->values[i] : 0;
}

// An `I` argument read as unsigned 16 bits.
inline int argU16(const MacroCall& c, int i)
{
    return static_cast<int>(slot(c, i) & 0xFFFF);
}

// An `F` argument: the single's 32 bits.
inline float argFloat(const MacroCall& c, int i)
{
    const uint32_t bits = static_cast<uint32_t>(slot(c, i) & 0xFFFFFFFF);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A text argument (`S`), "" when the slot holds none: read within the
// slot's bytes and never beyond kLongestText bytes, so that a text too long
// for its field is seen as such (the callers refuse it) without reading
// further.
inline constexpr size_t kLongestText = 4096;
inline std::string argText(const MacroCall& c, int i)
{
    if (!hasSlot(c, i) || c.request->values[i] == 0 || (c.request->flags[i] & MACRO_ARG_TEXT) == 0)
        return {};
    size_t limit = kLongestText;
    if (c.request->sizes[i] > 0)
        limit = std::min(limit, static_cast<size_t>(c.request->sizes[i]));
    const char* p = reinterpret_cast<const char*>(c.request->values[i]);
    return std::string(p, strnlen(p, limit));
}

} // namespace flt

#endif // VTFLT32_MACROARGS_H
